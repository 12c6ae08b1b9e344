/*
 * Carries out insert, paste, edit, delete, revert and copy of solve setups as commands on the
 * module's manager. Insert, paste, edit and delete check their input, change the setups through
 * undo records and then file a CSolveSetupCmdInfo under the module's info key. Revert files such a
 * record without touching a setup. Copy writes a clipboard block under names that paste uses to
 * find it again, and paste reads it in its constructor, before DoIt. Insert and paste both give
 * their setup away through InsertSetup, so DoIt works once per command object.
 */
#include "host/plugframe/SolveSetupCommands.h"

#include <algorithm>

#include "host/appframe/DesignInstance.h"
#include "host/plinth/Assert.h"
#include "host/plugframe/SolveSetupModule.h"
#include "host/viewkit/Clipboard.h"
#include "host/viewkit/ListDeltaState.h"

// ---- CSolveSetupCommand ------------------------------------------------------

CSolveSetupCommand::CSolveSetupCommand(IDesignInstance* instance, CSolveSetupModule* module, const AString& cmdName)
    : QuorraCommand(instance ? instance->GetIProject() : nullptr,
                    instance ? instance->GetIDesignEditorInstance() : nullptr,
                    module ? module->GetName() : AString()),
      m_Instance(instance),
      m_Module(module),
      m_CmdName(cmdName),
      m_UndoPrefix(cmdName) {}

CSolveSetupMgr* CSolveSetupCommand::GetSetupMgr() const { return m_Module ? m_Module->GetManager() : nullptr; }

AString CSolveSetupCommand::GetUndoString() const {
  if (m_UndoSuffix.empty()) return m_UndoPrefix;
  return m_UndoPrefix + L" " + m_UndoSuffix;
}

// The suffix follows the command name directly, without the space that the undo text puts between
// its parts.
AString CSolveSetupCommand::GetScriptCommand() const { return AString::Formatted(L"%s%s", m_CmdName, m_NameSuffix); }

// Each concrete command calls this from its constructor, so the texts are ready before DoIt; paste
// does so before it has read the clipboard.
void CSolveSetupCommand::SetupUndoAndCmdStrings() {
  SetUndoStringPrefix();
  SetUndoStringSuffix();
  SetCmdNameSuffix();
}

int CSolveSetupCommand::GetInfoKey() const { return m_Module ? m_Module->GetDependencyObject()->GetInfoKey() : -1; }

// Callers give up the record they pass in. The answer is the one AddInfo hands back, or null when
// that is of another type.
CSolveSetupCmdInfo* CSolveSetupCommand::AddSetupInfo(std::unique_ptr<CSolveSetupCmdInfo> info) {
  return dynamic_cast<CSolveSetupCmdInfo*>(AddInfo(GetInfoKey(), std::move(info)));
}

// Without a module nothing is written, and the argument wraps an empty block.
ScriptArgInfo CSolveSetupCommand::MakeSetupArg(const CSolveSetup& setup) const {
  io::CBlock block;
  if (m_Module) m_Module->WriteSetup(setup, block);
  // A script names setups; their IDs are the manager's business.
  block.RemoveItems(L"ID");
  return ScriptArgInfo(block);
}

namespace {

// The manager's next ID as it was before and after a command gave out IDs, so
// that undo leaves the manager exactly as it found it.
class NextIDDelta : public QuorraDeltaState {
public:
  // The later value is read from the manager here, so this object must be made after the IDs are
  // given out, with `before` saved ahead of that. With 5 before and 6 after, undo sets 5 and redo
  // sets 6.
  NextIDDelta(CSolveSetupMgr& mgr, std::int32_t before) : m_Mgr(mgr), m_Before(before), m_After(mgr.GetNextID()) {}
  bool UndoIt() override {
    QuorraDeltaState::UndoIt();
    m_Mgr.SetNextID(m_Before);
    return true;
  }
  bool RedoIt() override {
    QuorraDeltaState::RedoIt();
    m_Mgr.SetNextID(m_After);
    return true;
  }

private:
  CSolveSetupMgr& m_Mgr;
  std::int32_t m_Before;
  std::int32_t m_After;
};

// Hands a setup to the manager as an undoable list insertion.
void InsertSetup(QuorraCommand& cmd, CSolveSetupMgr& mgr, std::unique_ptr<CSolveSetup> setup) {
  // Must be read before PrepareSetup, which may give the setup an ID and move the counter.
  const std::int32_t nextID = mgr.GetNextID();
  mgr.PrepareSetup(setup.get());
  cmd.AddDeltaState(std::make_unique<NextIDDelta>(mgr, nextID));
  auto delta = std::make_unique<QuorraListDeltaState<CSolveSetup>>(mgr.GetSetupList());
  // Ownership passes to the list record here. A caller that needs the setup afterwards must have
  // kept its own plain pointer.
  delta->Add(setup.release());
  cmd.AddDeltaState(std::move(delta));
}

AString NoSetupText(const AString& name) { return AString::Formatted(L"There is no setup named '%s'.", name); }

}  // namespace

// ---- insert ------------------------------------------------------------------

CInsertSolveSetupCommand::CInsertSolveSetupCommand(IDesignInstance* instance, CSolveSetupModule* module,
                                                   CSolveSetup* newSetup)
    : CSolveSetupCommand(instance, module, L"Insert"), m_Setup(newSetup), m_Owned(newSetup) {
  SetupUndoAndCmdStrings();
}

bool CInsertSolveSetupCommand::DoIt() {
  CSolveSetupMgr* mgr = GetSetupMgr();
  // m_Owned is empty when no setup was given and also after a first run, so a second DoIt stops
  // here.
  if (!mgr || !m_Owned) return false;
  // Only an unnamed setup is given a name. One that the caller chose is refused when taken, not
  // altered.
  if (m_Setup->GetName().empty()) m_Setup->SetName(mgr->GetUniqueName(L"Setup", kUniqueIndexAlways));
  if (!mgr->IsNameUnique(m_Setup->GetName())) {
    SetErrorInfo(kCmdFailure, AString::Formatted(L"A setup named '%s' exists already.", m_Setup->GetName()));
    return false;
  }
  InsertSetup(*this, *mgr, std::move(m_Owned));
  auto info = std::make_unique<CSolveSetupCmdInfo>(1, 16);
  // The record is filled after the insertion because the setup's ID is settled only by then.
  info->AddNewElement(m_Setup->GetID());
  AddSetupInfo(std::move(info));
  return true;
}

// Uses m_Setup, which still points at the setup after DoIt has moved m_Owned into the list.
void CInsertSolveSetupCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  if (m_Setup) args.push_back(MakeSetupArg(*m_Setup));
}

// ---- paste -------------------------------------------------------------------

CPasteSolveSetupCommand::CPasteSolveSetupCommand(IDesignInstance* instance, CSolveSetupModule* module)
    : CSolveSetupCommand(instance, module, L"Paste") {
  SetupUndoAndCmdStrings();
  io::CBlock clip;
  if (!module) {
    m_ReadError = L"There is no setup module.";
    return;
  }
  // A constructor cannot answer failure, so the reason is kept in m_ReadError for DoIt to report.
  if (!CQuorraClipboard::ReadFromWinClipboardData(clip, &m_ReadError)) return;
  CSolveSetupClipboard names(true);
  AString setupName;
  io::DoDataExchange(clip, true, names.GetSolveSetupName(), setupName);
  // The setup is found in two steps: the clipboard's name item says, for example, Setup1, and then
  // the block called Setup1 is looked up. A clipboard whose top block has another name is taken as
  // holding no setup.
  const io::CBlock* setupBlock = clip.GetName() == names.GetTopLevelBlockName() ? clip.FindBlock(setupName) : nullptr;
  if (setupName.empty() || !setupBlock) {
    m_ReadError = L"The clipboard holds no setup.";
    return;
  }
  m_Owned = module->ReadSetup(*setupBlock, &m_ReadError);
  m_Setup = m_Owned.get();
}

bool CPasteSolveSetupCommand::DoIt() {
  CSolveSetupMgr* mgr = GetSetupMgr();
  if (!mgr || !m_Owned) {
    // The constructor's stored error surfaces here, as the command's own result.
    if (!m_ReadError.empty()) SetErrorInfo(kCmdFailure, m_ReadError);
    return false;
  }
  // Unlike insert, paste does not refuse a taken name: a free one is kept, and a taken one is made
  // unique.
  m_Setup->SetName(mgr->GetUniqueName(m_Setup->GetName(), kUniqueIndexWhenTaken));
  // The ID from the clipboard may belong to a setup that this manager still holds, so it is
  // cleared before InsertSetup prepares the pasted one.
  m_Setup->SetID(id::invalidID);
  InsertSetup(*this, *mgr, std::move(m_Owned));
  auto info = std::make_unique<CSolveSetupCmdInfo>(1, 16);
  info->AddNewElement(m_Setup->GetID());
  AddSetupInfo(std::move(info));
  return true;
}

// ---- edit --------------------------------------------------------------------

CEditSolveSetupCommand::CEditSolveSetupCommand(IDesignInstance* instance, CSolveSetupModule* module,
                                               const AString& setupName, CSolveSetup* editedCopy)
    : CSolveSetupCommand(instance, module, L"Edit"), m_SetupName(setupName), m_Edited(editedCopy) {
  SetupUndoAndCmdStrings();
}

bool CEditSolveSetupCommand::DoIt() {
  CSolveSetupMgr* mgr = GetSetupMgr();
  CSolveSetup* setup = mgr ? mgr->GetSetup(m_SetupName) : nullptr;
  if (!setup || !m_Edited) {
    SetErrorInfo(kCmdFailure, NoSetupText(m_SetupName));
    return false;
  }
  const AString& newName = m_Edited->GetName();
  if (newName.empty()) {
    SetErrorInfo(kCmdFailure, L"A setup needs a name.");
    return false;
  }
  CSolveSetup* holder = mgr->GetSetup(newName);
  // Finding the edited setup itself under the new name is fine, as that is an edit without a
  // rename; only a different holder blocks it.
  if (holder && holder != setup) {
    SetErrorInfo(kCmdFailure, AString::Formatted(L"A setup named '%s' exists already.", newName));
    return false;
  }
  // Has to come before CopyFrom, while the setup still holds the values that undo must bring back.
  AddObjectToUndo(setup);
  auto info = std::make_unique<CSolveSetupCmdInfo>();
  // Compares the setup with the edited copy to fill the record, so it too must run before CopyFrom
  // makes the two alike.
  setup->SetupHasChanged(m_Edited.get(), info.get());
  // The default type is used only when the comparison set none; the subtype flag below is added
  // either way.
  if (info->GetInfoType() == 0) info->SetInfoTypeFlags(2);
  info->SetInfoSubTypeFlags(4);
  info->AddEditedElement(setup->GetID());
  // The copy names the setup's manager as its own; the ID stays the setup's.
  if (!setup->CopyFrom(m_Edited.get())) return false;
  setup->SetManager(mgr);
  AddSetupInfo(std::move(info));
  return true;
}

// The first argument is the name the setup was looked up by, the second its full edited content. A
// rename from Setup1 to Setup2 therefore lists Setup1 first and carries Setup2 inside the block.
void CEditSolveSetupCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(m_SetupName, AString());
  if (m_Edited) args.push_back(MakeSetupArg(*m_Edited));
}

// ---- delete ------------------------------------------------------------------

CDeleteSolveSetupCommand::CDeleteSolveSetupCommand(IDesignInstance* instance, CSolveSetupModule* module,
                                                   const std::vector<AString>& names)
    : CSolveSetupCommand(instance, module, L"Delete"), m_Names(names) {
  SetupUndoAndCmdStrings();
}

bool CDeleteSolveSetupCommand::DoIt() {
  CSolveSetupMgr* mgr = GetSetupMgr();
  if (!mgr) return false;
  // All names are looked up before anything is removed, so one unknown name leaves every setup in
  // place.
  std::vector<CSolveSetup*> setups;
  for (const AString& name : m_Names) {
    CSolveSetup* s = mgr->GetSetup(name);
    if (!s) {
      SetErrorInfo(kCmdFailure, NoSetupText(name));
      return false;
    }
    // A setup named twice is taken once; otherwise it would be removed and reported twice.
    if (std::find(setups.begin(), setups.end(), s) == setups.end()) setups.push_back(s);
  }
  auto delta = std::make_unique<QuorraListDeltaState<CSolveSetup>>(mgr->GetSetupList());
  auto info = std::make_unique<CSolveSetupCmdInfo>(1, 8);
  for (CSolveSetup* s : setups) {
    // The ID is read while the setup is still in the list, before the removal is recorded.
    info->AddDeletedElement(s->GetID());
    delta->Remove(s);
  }
  AddDeltaState(std::move(delta));
  AddSetupInfo(std::move(info));
  return true;
}

void CDeleteSolveSetupCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  // The whole list goes out as one argument, with the names as they were given, repeats included.
  args.emplace_back(m_Names, AString());
}

// ---- revert to initial -------------------------------------------------------

CRevertToInitialCommand::CRevertToInitialCommand(IDesignInstance* instance, CSolveSetupModule* module,
                                                 const AString& setupName)
    : CSolveSetupCommand(instance, module, L"Revert"), m_SetupName(setupName) {
  SetupUndoAndCmdStrings();
}

bool CRevertToInitialCommand::DoIt() {
  CSolveSetupMgr* mgr = GetSetupMgr();
  if (!mgr) return false;
  auto info = std::make_unique<CSolveSetupCmdInfo>(1, 2);
  // The revert is carried by this flag and the listed IDs alone; no setup is changed here and no
  // undo record is added.
  info->mResetFlag = 1;
  // An empty name stands for every setup. With no setups at all the command still succeeds, with
  // no IDs in its record.
  if (m_SetupName.empty()) {
    for (const CSolveSetup* s : mgr->GetSetups()) info->AddEditedElement(s->GetID());
  } else if (const CSolveSetup* s = mgr->GetSetup(m_SetupName)) {
    info->AddEditedElement(s->GetID());
  } else {
    SetErrorInfo(kCmdFailure, NoSetupText(m_SetupName));
    return false;
  }
  AddSetupInfo(std::move(info));
  return true;
}

void CRevertToInitialCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  // Leaving the argument out matches DoIt, where the empty name means all setups.
  if (!m_SetupName.empty()) args.emplace_back(m_SetupName, AString());
}

// ---- copy --------------------------------------------------------------------

CCopySolveSetupCommand::CCopySolveSetupCommand(IDesignInstance* instance, CSolveSetupModule* module,
                                               const AString& setupName, bool cut)
    : CSolveSetupCommand(instance, module, L"Copy"), m_SetupName(setupName), m_Cut(cut) {
  // Copying changes the clipboard and not the design, so there is nothing to undo and the project
  // does not count as modified.
  SetUndoable(false);
  SetModifiesProject(false);
  SetupUndoAndCmdStrings();
}

bool CCopySolveSetupCommand::DoIt() {
  CSolveSetupMgr* mgr = GetSetupMgr();
  const CSolveSetup* setup = mgr ? mgr->GetSetup(m_SetupName) : nullptr;
  if (!setup) {
    SetErrorInfo(kCmdFailure, NoSetupText(m_SetupName));
    return false;
  }
  CSolveSetupClipboard names(true);
  io::CBlock clip(names.GetTopLevelBlockName());
  clip << io::CBlock_named_value(names.GetSolveSetupTypeName(), io::CBlock_value(setup->GetSetupTypeName()));
  clip << io::CBlock_named_value(names.GetSolveSetupName(), io::CBlock_value(setup->GetName()));
  io::CBlock setupBlock;
  // The module is present at this point, since the setup was found through its manager. Paste
  // later looks this block up by the setup name written above.
  GetModule()->WriteSetup(*setup, setupBlock);
  clip << std::move(setupBlock);
  CQuorraClipboard::WriteToWinClipboard(clip, true);
  return true;
}

void CCopySolveSetupCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(m_SetupName, AString());
}
