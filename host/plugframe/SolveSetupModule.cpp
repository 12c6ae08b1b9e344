/*
 * Converts the module's setups to their stored block and back. Writing puts out the ID counter and
 * then one block per setup; reading builds and checks every setup in a local list and replaces the
 * manager's contents only once all of them are good. A single setup goes through the same pair of
 * functions, and the reader calls the writer to find out which items of a block the setup really
 * took.
 */
#include "host/plugframe/SolveSetupModule.h"

#include <algorithm>
#include <vector>

#include "host/appframe/DesignManager.h"
#include "host/appframe/KeptModuleBlocks.h"

CSolveSetupModule::CSolveSetupModule(DesignBase* design, const AString& name)
    : BaseModule(design, k_ModuleID, name) {}

// Replaces whatever `block` held. ReadSetup compares its input with this output, so an item a
// setup reads but does not write back counts as not read.
bool CSolveSetupModule::WriteSetup(const CSolveSetup& setup, io::CBlock& block) const {
  block = io::CBlock(setup.GetName());
  block << io::CBlock_named_value(L"SetupType", io::CBlock_value(setup.GetSetupTypeName()));
  block << io::CBlock_named_value(L"ID", io::CBlock_value(static_cast<long long>(setup.GetID())));
  // The setup's exchange writes into the block; it is not changed by writing.
  const_cast<CSolveSetup&>(setup).DoDataExchange(block, false);
  // Clones are written because the setup keeps its own items for the next write.
  for (const auto& item : setup.GetItemsNotRead()) block.Append(item->Clone());
  return true;
}

std::unique_ptr<CSolveSetup> CSolveSetupModule::ReadSetup(const io::CBlock& block, AString* error,
                                                         std::vector<AString>* notes) const {
  auto fail = [&](const AString& why) -> std::unique_ptr<CSolveSetup> {
    if (error) *error = why;
    return nullptr;
  };
  AString type;
  io::CBlock& b = const_cast<io::CBlock&>(block);
  // The type is required, so a missing key fails here like a damaged one. The ID below fails only
  // on a negative result; when it is missing, the setup keeps the invalid ID.
  if (io::DoDataExchange(b, true, L"SetupType", type) != io::k_Read)
    return fail(AString::Formatted(L"The setup block '%s' names no setup type.", block.GetName()));
  std::unique_ptr<CSolveSetup> setup = CreateSetup(type);
  if (!setup) return fail(AString::Formatted(L"Unknown setup type '%s' of setup '%s'.", type, block.GetName()));
  // Defaults come before the exchange, so a key absent from the block leaves its default in place.
  setup->SetDefaults();
  std::int32_t id = id::invalidID;
  if (io::DoDataExchange(b, true, L"ID", id) < 0) return fail(AString::Formatted(L"The setup '%s' has a damaged ID.", block.GetName()));
  // Named first: what the setup says while it reads (a sweep renamed) names it.
  setup->SetName(block.GetName());
  setup->SetID(id);
  if (setup->DoDataExchange(b, true) < 0) {
    const AString more = setup->GetReadProblem();
    return fail(AString::Formatted(L"The setup block '%s' is damaged.", block.GetName()) +
                (more.empty() ? AString() : L" " + more));
  }
  // What the setup writes right after the read is what it took; the rest is
  // kept as it was read.
  io::CBlock written;
  // Must run before SetItemsNotRead below: the kept items would otherwise be written too and pass
  // for items the setup had taken.
  WriteSetup(*setup, written);
  io::CBlock notRead;
  const AString where = L"setup '" + block.GetName() + L"'";
  for (const ItemNotTaken& n : ItemsNotTaken_G(block, written)) {
    if (notes) notes->push_back(where + L": " + DescribeItemNotTaken_G(n, nullptr));
    notRead.Append(n.item->Clone());
  }
  setup->SetItemsNotRead(std::move(notRead));
  if (notes)
    for (const AString& inner : setup->GetInnerItemsNotReadNotes()) notes->push_back(where + L", " + inner);
  return setup;
}

bool CSolveSetupModule::WriteData(io::CBlock& block, const CDataExchangeContext& /*ctx*/) const {
  block << io::CBlock_named_value(L"NextUniqueID", io::CBlock_value(static_cast<long long>(m_Manager.GetNextID())));
  io::CBlock setups(L"SolveSetups");
  for (const CSolveSetup* s : m_Manager.GetSetups()) {
    io::CBlock one;
    if (!WriteSetup(*s, one)) return false;
    setups << std::move(one);
  }
  block << std::move(setups);
  return true;
}

// Hands out pointers to members, untyped: the caller must cast to the type that belongs to the ID.
// The next ReadData replaces what they point to.
void* CSolveSetupModule::GetInterface(int id) {
  if (id == k_ReadNotesInterfaceID) return &m_ReadNotes;
  return id == k_ReadErrorTextInterfaceID ? &m_ReadError : BaseModule::GetInterface(id);
}

// A failure returns before the manager is touched, leaving only the error text changed and the
// notes empty.
io::ReadError CSolveSetupModule::ReadData(const io::CBlock& block, const CDataExchangeContext& /*ctx*/,
                                          IDesignManagerPasteContext* /*pasteContext*/) {
  m_ReadError.clear();
  m_ReadNotes.clear();
  auto fail = [&](const AString& why) {
    m_ReadError = why;
    return io::k_BadValue;
  };
  io::CBlock& b = const_cast<io::CBlock&>(block);
  std::int32_t next = 1;
  if (io::DoDataExchange(b, true, L"NextUniqueID", next) < 0) return fail(L"The next unique ID is damaged.");
  const io::CBlock* setups = block.FindBlock(L"SolveSetups");
  std::vector<std::unique_ptr<CSolveSetup>> read;
  std::vector<AString> notes;
  if (setups) {
    for (const auto& item : *setups) {
      const io::CBlock* sb = item->AsBlock();
      if (!sb) return fail(L"The setups block holds '" + item->GetName() + L"', which is not a setup.");
      AString why;
      std::unique_ptr<CSolveSetup> s = ReadSetup(*sb, &why, &notes);
      if (!s) return fail(why);
      // Two setups of one name or one ID would make look-ups ambiguous.
      for (const auto& other : read)
        if (QuorraNameServer::CompareNames(other->GetName(), s->GetName()) == 0 ||
            (s->GetID() != id::invalidID && other->GetID() == s->GetID()))
          return fail(L"The setups '" + other->GetName() + L"' and '" + s->GetName() +
                      L"' share a name or an ID.");
      // Joins the list only after the comparison with all setups read before it. Invalid IDs are
      // exempt there, so several setups without an ID can be read together.
      read.push_back(std::move(s));
    }
  }
  // Nothing below can refuse the block any more. A block without "SolveSetups" also gets here, so
  // it empties the module and answers k_Missing.
  m_Manager.Clear();
  // The selection is held as an ID, which could otherwise match an unrelated setup among the new
  // ones.
  m_SelectedID = id::invalidID;
  for (auto& s : read) m_Manager.AddSetup(std::move(s));
  // Takes the larger counter: without the stored key `next` is 1, which must not pull the
  // manager's counter back to IDs already in use.
  m_Manager.SetNextID(std::max(next, m_Manager.GetNextID()));
  // Each note names its setup (and sweep) itself.
  for (AString& n : notes) m_ReadNotes.push_back(ModuleReadNote{AString(), nullptr, std::move(n)});
  return setups ? io::k_Read : io::k_Missing;
}
