// The text form of blocks: files, Pack/Unpack and token streams.
// The syntax is described in docs/block-format.md.
#pragma once

#include "host/plinth/Block.h"

namespace io {

// Writes one block (with its name) as UTF-8 text.
std::string WriteBlockText(const CBlock& block);
// Parses one block from UTF-8 text. Answers 0, or a negative ReadError with a
// message naming the line in `error`; `out` is untouched on failure.
ReadError ReadBlockText(std::string_view text, CBlock& out, AString* error = nullptr);

// Block files.
bool WriteBlockFile(const AString& path, const CBlock& block, AString* error = nullptr);
ReadError ReadBlockFile(const AString& path, CBlock& out, AString* error = nullptr);

}  // namespace io
