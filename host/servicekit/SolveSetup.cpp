#include "host/servicekit/SolveSetup.h"

#include "host/plinth/MessageManager.h"
#include "host/viewkit/Desktop.h"

bool CSolveSetup::Assign(const MUndoableObject* other) {
  const auto* setup = dynamic_cast<const CSolveSetup*>(other);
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
  if (!o) return;
  mLinkedDataFlag |= o->mLinkedDataFlag;
  mResetFlag |= o->mResetFlag;
  if (o->m_SweepInfo) {
    if (m_SweepInfo)
      m_SweepInfo->MergeInfo(*o->m_SweepInfo);
    else
      m_SweepInfo = o->m_SweepInfo->CloneInfo();
  }
}

std::unique_ptr<QuorraCommandInfo> CSolveSetupCmdInfo::CloneInfo() const {
  return std::unique_ptr<QuorraCommandInfo>(new CSolveSetupCmdInfo(*this));
}
