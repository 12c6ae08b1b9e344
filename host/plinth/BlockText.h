// The text form of blocks: block files and Pack/Unpack.
//
// One block is written as
//
//   $begin 'Port'
//   	Name='Port 1'
//   	Impedance=50.0
//   	Modes=2
//   	Active=true
//   	point(1.5, -2.0, h=0.5)
//   	ids[1, 2, 3]
//   	$begin 'outline'
//   	$end 'outline'
//   $end 'Port'
//
// The text reads back exactly what was written: names and texts of any
// characters, doubles to the last bit, and the kind of every value (a double
// 1.0 is written "1.0", an integer "1", a text "'1'", a bool "true"). The full
// syntax is in docs/block-format.md.
//
// Reading is strict: damaged or truncated text gives a negative ReadError and a
// message naming the line ("line 12: expected ')'"); the output block is then
// left exactly as it was.
//
//   std::string text = io::WriteBlockText(block);
//   io::CBlock back;
//   AString why;
//   if (io::ReadBlockText(text, back, &why) < 0) report(why);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/plinth/Block.h"

namespace io {

// Results of reading text (besides 0): the text is damaged (k_BadValue, -1), or
// a file could not be opened or read.
inline constexpr ReadError k_CannotOpen = -3;

// Blocks nested deeper than this (the outer block is level 1) are refused by
// the reader, so hostile input cannot exhaust the stack or the memory.
inline constexpr int k_MaxBlockDepth = 1000;

// Writes one block (with its name) as UTF-8 text, ending with a line end.
std::string WriteBlockText(const CBlock& block);
// Appends the text of `block` to `out`, each line indented by `indent` tabs.
void AppendBlockText(std::string& out, const CBlock& block, int indent = 0);

// Parses one block from UTF-8 text; white space and '#' comments may surround
// it, nothing else. Answers 0, or a negative ReadError with a message naming
// the line in `error`; `out` is untouched on failure. A leading UTF-8 byte
// order mark is skipped.
ReadError ReadBlockText(std::string_view text, CBlock& out, AString* error = nullptr);
// Parses one block that starts at `pos` (after optional white space and
// comments) and moves `pos` just past the name after its "$end". Line numbers in messages
// count from the start of `text`. On failure `pos` and `out` are untouched.
ReadError ReadBlockTextAt(std::string_view text, size_t& pos, CBlock& out, AString* error = nullptr);

// Block files (UTF-8). Writing goes to a temporary file beside the target that
// then replaces it, so a failed write leaves an existing file as it was; a
// block nested deeper than k_MaxBlockDepth is refused, since it could not be
// read back. Reading takes the whole file at once (a large one is mapped, not
// copied); a file that cannot be
// opened gives k_CannotOpen, damaged text k_BadValue; the message names the
// file and the line.
bool WriteBlockFile(const AString& path, const CBlock& block, AString* error = nullptr);
ReadError ReadBlockFile(const AString& path, CBlock& out, AString* error = nullptr);

// A text in the quoted form of block text ('...' with escapes), and back:
// `pos` is at the opening quote and moves past the closing one; false (pos and
// out untouched) when there is no complete quoted text there.
void AppendQuotedText_G(std::string& out, const AString& text);
bool ParseQuotedText_G(std::string_view text, size_t& pos, AString& out);

// Reads a whole file into `out`; false (with a message) when it cannot be
// opened or read.
bool ReadWholeFile_G(const AString& path, std::string& out, AString* error = nullptr);

// Number of block levels of `block` (1 for a block without sub-blocks),
// counting no further than `limit` + 1.
int BlockDepth_G(const CBlock& block, int limit = k_MaxBlockDepth);

}  // namespace io
