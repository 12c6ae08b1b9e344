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
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Block files (UTF-8). Writing goes through CReplacingFile (ReplacingFile.h):
// a temporary file beside the target, synced, then renamed over it, so a
// failed write leaves an existing file as it was; a read-only file is not
// replaced, the old file's mode is kept and a link is written through to its
// target. A block nested deeper than k_MaxBlockDepth is refused, since it
// could not be read back. Reading takes the whole file at once (a large one is mapped, not
// copied, and its pages are given back as the reading passes them); a file
// that cannot be opened gives k_CannotOpen, damaged text k_BadValue; the message names the
// file and the line.
bool WriteBlockFile(const AString& path, const CBlock& block, AString* error = nullptr);
ReadError ReadBlockFile(const AString& path, CBlock& out, AString* error = nullptr);

// A text in the quoted form of block text ('...' with escapes), and back:
// `pos` is at the opening quote and moves past the closing one; false (pos and
// out untouched) when there is no complete quoted text there.
void AppendQuotedText_G(std::string& out, const AString& text);
bool ParseQuotedText_G(std::string_view text, size_t& pos, AString& out);

// Reads a whole file into `out`; false (with a message naming the file and
// the system's reason of the call that failed) when it cannot be opened or
// read. A file that gives more than k_MaxUnsizedReadBytes past the size the
// system gave for it (a device or pipe that never ends) is refused.
inline constexpr size_t k_MaxUnsizedReadBytes = size_t{256} << 20;
bool ReadWholeFile_G(const AString& path, std::string& out, AString* error = nullptr);

// Text made once for CBlockTextWriter to copy into many lines. It is kept
// with zero bytes after it, so that a short piece is copied by one move of a
// fixed size.
class CBlockTextPiece {
public:
  std::string_view GetText() const { return {m_Text.data(), m_Size}; }
  // Bytes readable past the end of the text.
  static constexpr size_t k_Padding = 32;

protected:
  CBlockTextPiece() = default;
  // Formats the text with `put` (which answers its end), given room for `room` bytes.
  template <class Put>
  void Make(size_t room, const Put& put) {
    m_Text.assign(room + k_Padding, '\0');
    m_Size = static_cast<size_t>(put(m_Text.data()) - m_Text.data());
    m_Text.resize(m_Size + k_Padding);  // what follows the text stays zero
  }

private:
  std::string m_Text;
  size_t m_Size = 0;
};

// A key a writer writes many times (a literal such as L"ID"), in its block
// text form made once, so that each line copies it instead of measuring and
// checking the name again:
//
//   static const io::CBlockTextKey k_ID(L"ID");
//   w.Int(k_ID, id);                    // ID=7, as w.Int(L"ID", id)
class CBlockTextKey : public CBlockTextPiece {
public:
  explicit CBlockTextKey(std::wstring_view key);
};

// A text value many lines repeat (a type name), in its block text form made
// once, so that each line copies it instead of quoting the text again.
class CBlockTextQuoted : public CBlockTextPiece {
public:
  explicit CBlockTextQuoted(const AString& text);
};

// One line of a block that CBlockTextWriter::Block writes whole: key=integer,
// key='text' or key(integers, ...). It refers to its key and values, which
// must live until the block is written.
//
//   static const io::CBlockTextKey k_ID(L"ID"), k_Name(L"Name");
//   const io::CBlockTextLine lines[] = {io::CBlockTextLine::Int(k_ID, id),
//                                       io::CBlockTextLine::Text(k_Name, name)};
//   w.Block(name, lines);               // $begin 'Port 1' ... $end 'Port 1'
class CBlockTextLine {
public:
  CBlockTextLine() = default;
  static CBlockTextLine Int(const CBlockTextKey& key, long long value) { return {key, nullptr, value, 20, k_Int}; }
  static CBlockTextLine Text(const CBlockTextKey& key, const AString& value) {
    return {key, &value, 0, k_MaxQuotedChar * value.size() + 2, k_Text};
  }
  static CBlockTextLine Text(const CBlockTextKey& key, const CBlockTextQuoted& value) {
    return {key, &value, 0, value.GetText().size(), k_Quoted};
  }
  // "-2147483648, " is 13 bytes.
  static CBlockTextLine IntFunc(const CBlockTextKey& key, const std::int32_t* values, size_t count) {
    return {key, values, static_cast<long long>(count), 13 * count + 1, k_IntFunc};
  }

private:
  friend class CBlockTextWriter;
  // The longest text of one character in quotes: \u{ffffffff}.
  static constexpr size_t k_MaxQuotedChar = 12;
  enum Kind : unsigned char { k_Int, k_Text, k_Quoted, k_IntFunc };
  CBlockTextLine(const CBlockTextKey& key, const void* data, long long number, size_t valueRoom, Kind kind)
      : m_Key(&key), m_Data(data), m_Number(number), m_Room(3 + valueRoom), m_Kind(kind) {}
  // Left unset in arrays that are filled before use.
  const CBlockTextKey* m_Key;
  const void* m_Data;  // the AString, the CBlockTextQuoted or the first integer of a list
  long long m_Number;  // the integer, or the count of a list
  size_t m_Room;       // the longest text of the line but its indent and key
  Kind m_Kind;
};

// Writes block text piece by piece, without building the blocks first: the
// very text AppendBlockText writes for the block the same calls would build.
// Large outputs (a solver input of 10^5 boundaries) go out in chunks and
// never exist as a tree or as one string.
//
//   io::CBlockTextWriter w([&](std::string_view text) { file.write(text); });
//   w.BeginBlock(L"Port");
//   w.Text(L"Name", name);              // Name='Port 1'
//   w.Int(L"Modes", 2);                 // Modes=2
//   w.IntFunc(L"Faces", ids.data(), ids.size());   // Faces(3, 4)
//   w.Item(someBlockItem);              // any item, a block with all it holds
//   w.EndBlock();                       // $end 'Port'
//   w.Flush();
class CBlockTextWriter {
public:
  using TextSink = std::function<void(std::string_view)>;
  // Hands text to `sink` in chunks of about `chunk` bytes; `indent` tabs
  // before every line.
  explicit CBlockTextWriter(TextSink sink, int indent = 0, size_t chunk = 256 * 1024);
  // Appends to `out`.
  explicit CBlockTextWriter(std::string& out, int indent = 0);
  // Flushes what is left (the open blocks stay open).
  ~CBlockTextWriter();
  CBlockTextWriter(const CBlockTextWriter&) = delete;
  CBlockTextWriter& operator=(const CBlockTextWriter&) = delete;

  void BeginBlock(const AString& name);
  // Ends the innermost open block; nothing when none is open.
  void EndBlock();
  int GetOpenBlocks() const { return static_cast<int>(m_Depth); }

  // One line each: name=value (a key is written as block text writes item
  // names: bare when it is a plain name, quoted otherwise).
  void Int(std::wstring_view key, long long value);
  void Double(std::wstring_view key, double value);
  void Bool(std::wstring_view key, bool value);
  void Text(std::wstring_view key, const AString& value);
  void Value(std::wstring_view key, const CBlock_value& value);
  // key(v1, v2, ...), integers.
  void IntFunc(std::wstring_view key, const std::int32_t* values, size_t count);
  // The same with a key made once.
  void Int(const CBlockTextKey& key, long long value);
  void Text(const CBlockTextKey& key, const AString& value);
  void IntFunc(const CBlockTextKey& key, const std::int32_t* values, size_t count);
  // A whole block of one-line items at once: the very text of BeginBlock(name),
  // the lines in their order and EndBlock(), measured first and formatted in
  // one piece (a Text line of the name itself reuses its formatted text).
  void Block(const AString& name, std::span<const CBlockTextLine> lines);
  // Any item (a block with its whole content) at the current level.
  void Item(const CBlock_item& item);
  // Text written unchanged (no indentation).
  void Raw(std::string_view text);

  // Hands everything buffered to the sink.
  void Flush();

  // Room for `n` more bytes at the end of the buffer; write there and pass the
  // end to Commit before asking again.
  char* Room(size_t n);
  void Commit(char* end) { m_Len = static_cast<size_t>(end - m_Buf.get()); }

private:
  void Grow(size_t n);
  int Level() const { return m_Indent + static_cast<int>(m_Depth); }
  // The indented key and `separator`, with room for `valueRoom` more bytes
  // after it.
  char* Key(std::wstring_view key, size_t valueRoom, char separator = '=');
  char* Key(const CBlockTextKey& key, size_t valueRoom, char separator = '=');
  // The rest of a line after its key.
  void EndInt(char* p, long long value);
  void EndText(char* p, const AString& value);
  void EndIntList(char* p, const std::int32_t* values, size_t count);

  TextSink m_Sink;
  int m_Indent;
  size_t m_Chunk;
  std::unique_ptr<char[]> m_Buf;
  size_t m_Cap = 0;
  size_t m_Len = 0;
  // The quoted names of the open blocks, for their "$end" lines; entries past
  // the depth keep their storage for the next blocks.
  std::vector<std::string> m_Names;
  size_t m_Depth = 0;
};

// Items read from a large text are kept in shared slabs of memory, each
// given back when its last item is deleted: the number of slabs alive now
// (for tests and memory diagnostics).
size_t CountItemSlabs_G();

// Number of block levels of `block` (1 for a block without sub-blocks),
// counting no further than `limit` + 1.
int BlockDepth_G(const CBlock& block, int limit = k_MaxBlockDepth);

}  // namespace io
