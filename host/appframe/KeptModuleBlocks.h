// Module blocks of a design that did not read whole, kept as they were read.
//
// When a module answers ReadData with a negative ReadError or 1 (something
// left out), DesignBase::ReadModuleItem keeps the module's block as it was
// read, with what the module wrote right after that read. While the module
// still writes that (it was not edited), DesignBase::WriteModuleItem writes
// the kept block in its place, so a save loses nothing the file held.
//
//   for (const KeptModuleBlock& k : GetKeptModuleBlocks_G(design))
//     Say(L"block '" + k.module + L"' could not be read: " + k.why);
//
// A module tells why its last read failed through GetInterface with
// k_ReadErrorTextInterfaceID: a `const AString*` (null: no reason known).
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

class DesignBase;

inline constexpr int k_ReadErrorTextInterfaceID = 0x4b52;

// A module that reads blocks inside its own (setups, sweeps) keeps the items
// of those that it does not read (keys a newer version wrote, a key given
// again) and writes them back as they were read; its read answers 0 all the
// same, since nothing is lost. It tells of them through GetInterface with
// k_ItemsNotReadInterfaceID: a `const std::vector<AString>*` of its last read,
// one line each that names the inner block ("setup 'Setup1': 'Key' is not
// known to this version; ..."). The design manager adds them to what an open
// or a paste says.
inline constexpr int k_ItemsNotReadInterfaceID = 0x4b53;

struct KeptModuleBlock {
  AString module;
  const io::CBlock* source;  // the block read (valid while the tree read lives)
  io::CBlock kept;
  io::CBlock written;  // what the module wrote right after the read
  io::ReadError result;
  AString why;
};

// The design's kept module blocks (of its last read); empty when it has none.
const std::vector<KeptModuleBlock>& GetKeptModuleBlocks_G(const DesignBase& design);
// The modules whose kept block an edit has replaced: a save writes their new
// data, and what the file held but was not read is not in it.
std::vector<AString> GetEditedKeptModules_G(const DesignBase& design);
// Forgets the kept blocks that an edit replaced, once the design was saved
// with the edits: that file no longer holds them.
void ForgetEditedKeptModules_G(const DesignBase& design);
