#include "host/plugframe/SolveSetupModule.h"

#include <algorithm>
#include <vector>

#include "host/appframe/KeptModuleBlocks.h"

CSolveSetupModule::CSolveSetupModule(DesignBase* design, const AString& name)
    : BaseModule(design, k_ModuleID, name) {}

bool CSolveSetupModule::WriteSetup(const CSolveSetup& setup, io::CBlock& block) const {
  block = io::CBlock(setup.GetName());
  block << io::CBlock_named_value(L"SetupType", io::CBlock_value(setup.GetSetupTypeName()));
  block << io::CBlock_named_value(L"ID", io::CBlock_value(static_cast<long long>(setup.GetID())));
  // The setup's exchange writes into the block; it is not changed by writing.
  const_cast<CSolveSetup&>(setup).DoDataExchange(block, false);
  return true;
}

std::unique_ptr<CSolveSetup> CSolveSetupModule::ReadSetup(const io::CBlock& block, AString* error) const {
  auto fail = [&](const AString& why) -> std::unique_ptr<CSolveSetup> {
    if (error) *error = why;
    return nullptr;
  };
  AString type;
  io::CBlock& b = const_cast<io::CBlock&>(block);
  if (io::DoDataExchange(b, true, L"SetupType", type) != io::k_Read)
    return fail(AString::Formatted(L"The setup block '%s' names no setup type.", block.GetName()));
  std::unique_ptr<CSolveSetup> setup = CreateSetup(type);
  if (!setup) return fail(AString::Formatted(L"Unknown setup type '%s' of setup '%s'.", type, block.GetName()));
  setup->SetDefaults();
  std::int32_t id = id::invalidID;
  if (io::DoDataExchange(b, true, L"ID", id) < 0) return fail(AString::Formatted(L"The setup '%s' has a damaged ID.", block.GetName()));
  if (setup->DoDataExchange(b, true) < 0)
    return fail(AString::Formatted(L"The setup block '%s' is damaged.", block.GetName()));
  setup->SetName(block.GetName());
  setup->SetID(id);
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

void* CSolveSetupModule::GetInterface(int id) {
  return id == k_ReadErrorTextInterfaceID ? &m_ReadError : BaseModule::GetInterface(id);
}

io::ReadError CSolveSetupModule::ReadData(const io::CBlock& block, const CDataExchangeContext& /*ctx*/,
                                          IDesignManagerPasteContext* /*pasteContext*/) {
  m_ReadError.clear();
  auto fail = [&](const AString& why) {
    m_ReadError = why;
    return io::k_BadValue;
  };
  io::CBlock& b = const_cast<io::CBlock&>(block);
  std::int32_t next = 1;
  if (io::DoDataExchange(b, true, L"NextUniqueID", next) < 0) return fail(L"The next unique ID is damaged.");
  const io::CBlock* setups = block.FindBlock(L"SolveSetups");
  std::vector<std::unique_ptr<CSolveSetup>> read;
  if (setups) {
    for (const auto& item : *setups) {
      const io::CBlock* sb = item->AsBlock();
      if (!sb) return fail(L"The setups block holds '" + item->GetName() + L"', which is not a setup.");
      AString why;
      std::unique_ptr<CSolveSetup> s = ReadSetup(*sb, &why);
      if (!s) return fail(why);
      // Two setups of one name or one ID would make look-ups ambiguous.
      for (const auto& other : read)
        if (QuorraNameServer::CompareNames(other->GetName(), s->GetName()) == 0 ||
            (s->GetID() != id::invalidID && other->GetID() == s->GetID()))
          return fail(L"The setups '" + other->GetName() + L"' and '" + s->GetName() +
                      L"' share a name or an ID.");
      read.push_back(std::move(s));
    }
  }
  m_Manager.Clear();
  m_SelectedID = id::invalidID;
  for (auto& s : read) m_Manager.AddSetup(std::move(s));
  m_Manager.SetNextID(std::max(next, m_Manager.GetNextID()));
  return setups ? io::k_Read : io::k_Missing;
}
