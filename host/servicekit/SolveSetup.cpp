/*
 * Keeps a design's solve setups as owned raw pointers, copies and checks single setups, and merges
 * the change records of setup commands. Ownership enters the manager through AddSetup and leaves
 * through RemoveSetup or Clear. PrepareSetup keeps the ID counter above the IDs it sees, and a
 * setup's messages go both to the desktop and to its own list.
 */
#include "host/servicekit/SolveSetup.h"

#include "host/plinth/MessageManager.h"
#include "host/viewkit/Desktop.h"

CSolveSetupMgr::~CSolveSetupMgr() { Clear(); }

void CSolveSetupMgr::Clear() {
  std::vector<CSolveSetup*> setups;
  // The member list is emptied before the first delete, so it never holds a pointer to a deleted
  // setup.
  setups.swap(m_Setups);
  for (CSolveSetup* s : setups) delete s;
  m_NextID = 1;
}

void CSolveSetupMgr::GetBoundaryNames(std::list<AString>& names) const {
  for (const CSolveSetup* s : m_Setups) names.push_back(s->GetName());
}

CSolveSetup* CSolveSetupMgr::GetSetup(const AString& name) const {
  for (CSolveSetup* s : m_Setups)
    if (CompareNames(s->GetName(), name) == 0) return s;
  return nullptr;
}

CSolveSetup* CSolveSetupMgr::GetSetupByID(std::int32_t id) const {
  for (CSolveSetup* s : m_Setups)
    if (s->GetID() == id) return s;
  return nullptr;
}

void CSolveSetupMgr::GetSetupNames(std::vector<AString>& names) const {
  for (const CSolveSetup* s : m_Setups) names.push_back(s->GetName());
}

void CSolveSetupMgr::PrepareSetup(CSolveSetup* setup) {
  if (!setup) return;
  if (setup->GetID() == id::invalidID) setup->SetID(GetNewID());
  else if (setup->GetID() >= m_NextID) m_NextID = setup->GetID() + 1;
  setup->SetManager(this);
}

CSolveSetup* CSolveSetupMgr::AddSetup(std::unique_ptr<CSolveSetup> setup) {
  if (!setup) return nullptr;
  PrepareSetup(setup.get());
  m_Setups.push_back(setup.get());
  // Ownership is given up only after push_back has succeeded; if it throws, the unique_ptr still
  // frees the setup.
  return setup.release();
}

std::unique_ptr<CSolveSetup> CSolveSetupMgr::RemoveSetup(CSolveSetup* setup) {
  for (auto it = m_Setups.begin(); it != m_Setups.end(); ++it) {
    // Setups match by address, not by name or ID. The one taken out keeps its ID and manager
    // pointer, so adding it again gives it the same ID.
    if (*it != setup) continue;
    m_Setups.erase(it);
    return std::unique_ptr<CSolveSetup>(setup);
  }
  return nullptr;
}

bool CSolveSetup::Assign(const MUndoableObject* other) {
  const auto* setup = dynamic_cast<const CSolveSetup*>(other);
  // CopyFrom is virtual, so a derived setup's own fields are copied here too; the ID follows only
  // if that succeeded.
  if (!setup || !CopyFrom(other)) return false;
  m_ID = setup->m_ID;
  return true;
}

bool CSolveSetup::IsValid(const VariableValues* /*values*/) {
  if (!m_Name.empty()) return true;
  AddQuorraMessage(QuorraMessage::k_Error, 5, 10019, 0, {L"solve setup", L"the name is empty."});
  return false;
}

bool CSolveSetup::CopyFrom(const MUndoableObject* source) {
  const auto* setup = dynamic_cast<const CSolveSetup*>(source);
  if (!setup) return false;
  m_Name = setup->m_Name;
  m_Manager = setup->m_Manager;
  return true;
}

void CSolveSetup::AddQuorraMessage(int severity, int library, int number, int helpId,
                                   const std::vector<AString>& arguments) {
  QuorraMessage msg(severity, library, number, helpId, 6, m_Name, AString(), false);
  for (size_t i = 0; i < arguments.size(); ++i) msg.AddArg(arguments[i], static_cast<int>(i));
  GetGlobalIDesktop()->GetMessageManager()->PostQuorraMessage(msg);
  // The move must come last, because posting still needs the message intact.
  m_Messages.push_back(std::move(msg));
}

CSolveSetupCmdInfo::CSolveSetupCmdInfo(const CSolveSetupCmdInfo& o)
    : QuorraCommandInfo(o),
      mLinkedDataFlag(o.mLinkedDataFlag),
      mResetFlag(o.mResetFlag),
      m_SweepInfo(o.m_SweepInfo ? o.m_SweepInfo->CloneInfo() : nullptr) {}

void CSolveSetupCmdInfo::MergeInfo(const QuorraCommandInfo& other) {
  QuorraCommandInfo::MergeInfo(other);
  const auto* o = dynamic_cast<const CSolveSetupCmdInfo*>(&other);
  // A plain QuorraCommandInfo adds only what the base merge takes from it.
  if (!o) return;
  mLinkedDataFlag |= o->mLinkedDataFlag;
  mResetFlag |= o->mResetFlag;
  if (o->m_SweepInfo) {
    // The other record is const and keeps its sweep record, so this one merges into its own or
    // takes a clone, never the pointer.
    if (m_SweepInfo)
      m_SweepInfo->MergeInfo(*o->m_SweepInfo);
    else
      m_SweepInfo = o->m_SweepInfo->CloneInfo();
  }
}

std::unique_ptr<QuorraCommandInfo> CSolveSetupCmdInfo::CloneInfo() const {
  // The copy constructor is protected, so std::make_unique could not call it.
  return std::unique_ptr<QuorraCommandInfo>(new CSolveSetupCmdInfo(*this));
}
