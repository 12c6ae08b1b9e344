// Where the blocks of a file begin, for messages about a block that a reader
// could not take ("block 'AnalysisSetup' (line 12) ...").
//
//   io::BlockLines lines;
//   io::CBlock root;
//   if (io::ReadBlockFile(path, root, &lines, &error) != io::k_Read) ...;
//   const io::CBlock* setups = root.FindBlock(L"AnalysisSetup");
//   std::uint32_t line = io::LineOfBlock_G(lines, setups);   // its "$begin" line
//
// The table is keyed by the blocks of the tree read; it holds while that tree
// is neither changed nor moved (moving the outer block keeps the inner ones).
#pragma once

#include <cstdint>
#include <unordered_map>

#include "host/plinth/Block.h"

namespace io {

using BlockLines = std::unordered_map<const CBlock*, std::uint32_t>;

// ReadBlockFile (BlockText.h) that also notes the line (1 for the first) of
// every block's "$begin" in `lines` (may be null).
ReadError ReadBlockFile(const AString& path, CBlock& out, BlockLines* lines, AString* error = nullptr);

// The line a block read began on; 0 for a block not in the table.
std::uint32_t LineOfBlock_G(const BlockLines& lines, const CBlock* block);

}  // namespace io
