// Parts of a design block that did not read whole, kept as they were read,
// and the items of its parts that their readers did not take.
//
// When a module answers ReadData with a negative ReadError or 1 (something
// left out), DesignBase::ReadModuleItem keeps the module's block as it was
// read, with what the module wrote right after that read. While the module
// still writes that (it was not edited), DesignBase::WriteModuleItem writes
// the kept block in its place, so a save loses nothing the file held. The
// design's "Variables" and "IndexedVariables" blocks (a variable that does
// not read, one given twice) and an instance block that does not read are
// kept the same way; the good variables are read all the same.
//
// A part that reads whole may still hold items its reader does not take (an
// unknown key, a key given twice: ItemsNotTaken.h): those of a module block,
// of the "Instances" block and of each instance block are kept and written
// back at the end of that part's block, edited or not.
//
//   for (const KeptModuleBlock& k : GetKeptModuleBlocks_G(design))
//     Say(L"block '" + k.module + L"' could not be read: " + k.why);
//   for (const KeptPartItems& p : GetKeptPartItems_G(design))
//     for (const AString& note : p.items.Describe(nullptr)) Say(p.part + L": " + note);
//
// A module tells why its last read failed through GetInterface with
// k_ReadErrorTextInterfaceID: a `const AString*` (null: no reason known).
//
// A module that read whole but keeps items deeper in its block that their
// readers did not take (and writes them back itself, CKeptItems) says so
// through GetInterface with k_ReadNotesInterfaceID: a
// `const std::vector<ModuleReadNote>*` of its last read (null or empty:
// nothing to say). The open's answer gives each after the module's block:
// "Design 'D1': block 'AnalysisSetup' (line 12): setup 'Setup1' (line 14): 'X'
// is not known to this version; ...".
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/ItemsNotTaken.h"

class DesignBase;
class DesignInstanceBase;

inline constexpr int k_ReadErrorTextInterfaceID = 0x4b52;
inline constexpr int k_ReadNotesInterfaceID = 0x4b4e;

struct ModuleReadNote {
  AString where;             // the part of the module's block ("setup 'Setup1'"); may be empty
  const io::CBlock* block;   // that part's block in the block read (for its line), or null
  AString text;              // CKeptItems::Describe's note, or any other
};

struct KeptModuleBlock {
  AString module;            // the block's name: the module's, "Variables", or the instance's block name
  const io::CBlock* source;  // the block read (valid while the tree read lives)
  io::CBlock kept;
  io::CBlock written;  // what the part wrote right after the read
  io::ReadError result;
  AString why;
  // The instance whose block it is; null for a module or variables block.
  const DesignInstanceBase* instance = nullptr;
  // One text per item that was not read (the variables blocks), else empty.
  std::vector<AString> problems;
};

// The items of one part that its reader did not take.
struct KeptPartItems {
  AString part;                        // the block's name: the module's, "Instances", or the instance's block name
  const DesignInstanceBase* instance;  // the instance whose block it is, else null
  const io::CBlock* source;            // the block read (valid while the tree read lives)
  CKeptItems items;
  // What a module said of its read (k_ReadNotesInterfaceID); the blocks are
  // valid while the tree read lives.
  std::vector<ModuleReadNote> notes;
};

// The design's kept blocks (of its last read); empty when it has none.
const std::vector<KeptModuleBlock>& GetKeptModuleBlocks_G(const DesignBase& design);
// The design's kept items not taken (of its last read); empty when none.
const std::vector<KeptPartItems>& GetKeptPartItems_G(const DesignBase& design);
// The parts whose kept block an edit has replaced ("Counter", "Variables",
// "instance 'Design1'"): a save writes their new data, and what the file held
// but was not read is not in it.
std::vector<AString> GetEditedKeptModules_G(const DesignBase& design);
// Forgets the kept blocks that an edit replaced, once the design was saved
// with the edits: that file no longer holds them.
void ForgetEditedKeptModules_G(const DesignBase& design);
