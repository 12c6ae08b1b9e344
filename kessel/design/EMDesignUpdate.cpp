// The design's validation, update and synchronisation after commands, the
// warnings before project-variable edits, and report updates.
#include <memory>

#include "host/appframe/AutoVariableCreator.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/Paravex.h"
#include "host/kernel/GeometryManager.h"
#include "host/appframe/ReportCommands.h"
#include "host/plinth/Assert.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewassets/PropServer.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/ProgressMonitor.h"
#include "host/viewkit/ProjectEditInfos.h"
#include "kessel/KesselInit.h"
#include "kessel/design/ClearLinkedDataCommand.h"
#include "kessel/design/DesignSettingsData.h"
#include "kessel/model/SetDesignSettingsCmds.h"
#include "kessel/model/SetObjectTemperatureDlg.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMDesignInstanceBase.h"
#include "kessel/solution/SolutionModule.h"

namespace {
// Spreads commands and variable edits over the design's parties: its data manager, the host's base
// class, the parametric module and the reports. Validate, Update and Synchronize ask each party in
// turn and join the answers at the end, so one refusal does not silence the rest. A
// project-variable edit that is done is turned into a design-level command inside one undo
// operation, while report updates can be held back as a single pending command and replayed later.
// The object-temperature action edits a clone of the settings in a dialog and commits it through
// an undoable command.
IBaseModule* AsModule(IParavex* paravex) { return dynamic_cast<IBaseModule*>(paravex); }
}  // namespace

// The three answers are stored before they are joined: chaining the calls with && would skip the
// later parties after the first failure. A missing data manager, or one with nothing to validate,
// counts as valid.
bool EMDesignBase::Validate(DesignInstanceBase* instance, IProgressMonitor* monitor) {
  bool a = true;
  CDesignDataMgr* data = GetDesignDataMgrForEdit();
  if (data && data->HasDataToValidate()) a = data->Validate(nullptr, monitor);
  const bool b = DesignBase::Validate(instance, monitor);
  const bool c = DependencyValidateAction::ValidateModule(AsModule(GetParavexModule()), nullptr, monitor);
  return a && b && c;
}

// Asks the same parties as the overload above, but hands them the caller's variable values. The
// progress text is set just when there is a monitor and the data manager has something to check.
bool EMDesignBase::Validate(VariableValues* values, IProgressMonitor* monitor) {
  bool a = true;
  CDesignDataMgr* data = GetDesignDataMgrForEdit();
  if (data && data->HasDataToValidate()) {
    if (monitor) monitor->SetText(LoadEMString(18104));
    a = data->Validate(values, monitor);
  }
  const bool b = DesignBase::Validate(values, monitor);
  const bool c = DependencyValidateAction::ValidateModule(AsModule(GetParavexModule()), values, monitor);
  return a && b && c;
}

// A missing solution manager trips the check and skips the output variables, but does not turn the
// result false; the base class, the module and the data manager decide that.
bool EMDesignBase::Update(QuorraCommand* cmd, DependencyObject* dependency) {
  bool result = DesignBase::Update(cmd, dependency);
  BaseSolutionManager* mgr = GetSolutionManager();
  if (QUO_ASSERT_TEXT(mgr, "mSolutionMgr") && mgr->AreOldReportStructuresSupported()) mgr->UpdateOutputVariables(cmd);
  if (!DependencyUpdateAction::UpdateModule(AsModule(GetParavexModule()), cmd)) result = false;
  // The call stands left of && on purpose: with the operands swapped, an earlier failure would
  // keep the data manager from seeing the command.
  if (CDesignDataMgr* data = GetDesignDataMgrForEdit()) return data->Update(cmd) && result;
  return result;
}

bool EMDesignBase::Synchronize(QuorraCommand* cmd) {
  // Design settings reach the model's own view of them.
  if (dynamic_cast<CSetEMDesignSettingsCmd*>(cmd))
    if (I3DModeler* modeler = GetModeler())
      if (IGeometryManager* geometry = modeler->GetGeometryManager())
        if (IGeometrySettingsClient* client = geometry->GetSettingsClient(0)) client->Update();
  // A null command is tolerated here and by the cast above; info then stays null and the loop
  // below leaves every instance alone.
  QuorraCommandInfo* info = cmd ? cmd->GetInfo(1) : nullptr;
  std::vector<IDesignInstance*> instances;
  GetInstances(instances);
  for (IDesignInstance* i : instances) {
    auto* em = dynamic_cast<EMDesignInstanceBase*>(i);
    // Bit 0 of the info type decides: type 3 passes (3 & 1 = 1), type 2 does not.
    if (!em || !info || !(info->GetInfoType() & 1)) continue;
    em->DestroyProductModuleMenu();
    IDesktop* desktop = GetIDesktop();
    // Done after the menu is destroyed, and for the active instance alone, since that is the one
    // the desktop shows.
    if (desktop && desktop->GetActiveDesignInstance() == i) desktop->RefreshUserInterface(i);
  }
  const bool s = DesignBase::Synchronize(cmd);
  SynchronizeTracesAndUpdateReports(cmd);
  const bool m = DependencySynchronizeAction::SynchronizeModule(AsModule(GetParavexModule()), cmd);
  // Both calls have run by now; this is just s && m.
  return m ? s : false;
}

// A paste is dealt with first and does not end the method. After that the command takes one of two
// routes: the base class handles it when it has no property record or is not being done, as after
// an undo; otherwise a design-level command carries the change.
void EMDesignBase::ProjectVariablesHaveChanged(QuorraCommand* cmd) {
  if (!cmd) return;
  if (auto* paste = dynamic_cast<PasteCommandInfo*>(cmd->GetInfo(PasteCommandInfo::k_Kind)); paste && paste->GetPasteFlag()) {
    std::vector<DesignInstanceBase*> instances;
    GetDesignInstances(instances);
    if (!QUO_ASSERT_TEXT(!instances.empty(), "0")) return;
    if (!QUO_ASSERT_TEXT(instances[0], "dinst")) return;
    VariableValues values;
    // The values come from the first instance and go to the geometry manager below, whose return
    // value is not used.
    instances[0]->GetInstanceVariableValues(values, true);
    if (I3DModeler* modeler = GetModeler())
      if (IGeometryManager* geometry = modeler->GetGeometryManager()) geometry->GetGeometryManagerInstance(&values);
  }
  auto* props = dynamic_cast<PropertyCommandInfo*>(cmd->GetInfo(PropertyCommandInfo::k_Kind));
  if (!props || !cmd->IsDo()) {
    DesignBase::ProjectVariablesHaveChanged(cmd);
    return;
  }
  std::vector<DesignInstanceBase*> instances;
  GetDesignInstances(instances);
  if (!QUO_ASSERT_TEXT(!instances.empty(), "0")) return;
  if (!QUO_ASSERT_TEXT(instances[0], "dinst")) return;
  // A fresh record is built because the new command takes ownership of it and its flags differ;
  // the original stays with the project's command.
  auto info = std::make_unique<PropertyCommandInfo>(props->GetPropertyFlags());
  info->ClearInfoTypeFlags(~0);
  // The type is cut down to one flag: 3 has bit 0 set and becomes 1, while 4 becomes 2.
  info->SetInfoTypeFlags((props->GetInfoType() & 1) ? 1 : 2);
  info->SetInfoSubTypeFlags(32);
  for (const AString& name : props->GetChangedProps()) info->AddChangedProp(name);
  // The same value goes to both helpers below, so an undo operation is closed exactly when one was
  // opened. An edit with no changed names opens none.
  const bool edited = !props->GetChangedProps().empty();
  std::unique_ptr<DesignLevelCommandForProjectEdit> cmd2 =
      CreateDesignLevelCommandForProjectEdit(instances[0]->GetIDesignEditorInstance(), edited);
  cmd2->AddInfo(PropertyCommandInfo::k_Kind, std::move(info));
  UpdateByDesignLevelCommandForProjectEdits(cmd2.get(), edited);
}

// Returns whether a warning is due. The out argument is set before the check, so it is true even
// when the record is of the wrong kind.
bool EMDesignBase::WarnOnProjectVariablesEdit(QuorraCommandInfo* info, bool& out) const {
  auto* proj = dynamic_cast<ProjectPropertyEditCommandInfo*>(info);
  out = true;
  if (!QUO_ASSERT_TEXT(proj, "projInfo")) return false;
  VariableValues values = proj->GetVariableValues();
  VariableValues design;
  GetVariables(design, false);
  // The design's variables are laid over the project's new values, so on an equal name the
  // design's value wins.
  for (const auto& [name, value] : design.GetVariables()) values.SetVariable(name, value);
  auto* self = const_cast<EMDesignBase*>(this);
  bool result = false;
  if (self->GetVariableEditImpact(values) == 1 && self->DoSolutionInvalidateWarning()) result = true;
  // Asked even when the first question already gave true; neither warning hides the other.
  if (self->DoClearUndoWarning()) result = true;
  return result;
}

void EMDesignBase::SynchronizeTracesAndUpdateReports(QuorraCommand* cmd) {
  // Doing an add-report command updates nothing, but its undo and redo pass this line, since IsDo
  // is false for them.
  if (dynamic_cast<AddReportCmd*>(cmd) && cmd->IsDo()) return;
  // While updates are off, each command replaces the one before, so just the last is kept.
  if (!m_EnableUpdateReports) {
    SetDeferredCommand(cmd);
    return;
  }
  SetEditMode();
  // Unlike the case above, a command arriving during an expression evaluation is not kept for
  // later.
  if (m_EvaluatingExpressionCache) return;
  IDesktop* desktop = GetIDesktop();
  if (desktop && desktop->SupportsNewReports()) {
    if (IDesignDerivedDataManager2* mgr = GetIDesignDerivedDataManager2()) mgr->CentralizedUpdate(cmd);
  } else {
    GetDerivedDataManager().CentralizedUpdateDerivedDataOnEdit(cmd);
  }
}

// The design does not own the command. The weak life token is stored with the pointer so that a
// command freed meanwhile can be recognised; the two must be set together.
void EMDesignBase::SetDeferredCommand(QuorraCommand* cmd) {
  m_DeferredCommand = cmd;
  m_DeferredLife = cmd ? cmd->GetLifeToken() : std::weak_ptr<const void>();
}

void EMDesignBase::SetEnableUpdateReports(bool enable) {
  m_EnableUpdateReports = enable;
  if (!enable) return;
  // A deferred command the executor has freed since (its history dropped)
  // is forgotten, never replayed.
  QuorraCommand* deferred = GetDeferredCommand();
  // Emptied before the replay, so enabling a second time finds nothing to run. The flag is already
  // true here, otherwise the replay would just defer the command again.
  SetDeferredCommand(nullptr);
  if (deferred) SynchronizeTracesAndUpdateReports(deferred);
}

// The argument is ignored. A missing desktop counts as one with the older reports, and only those
// get the full update.
void EMDesignBase::ForceCentralizedUpdateReports(bool) {
  SetEditMode();
  IDesktop* desktop = GetIDesktop();
  if (!desktop || !desktop->SupportsNewReports()) GetDerivedDataManager().Update(0, 0, 0);
}

// With beginUndo the operation is left open on return; the caller closes it by passing the same
// flag to UpdateByDesignLevelCommandForProjectEdits.
std::unique_ptr<DesignLevelCommandForProjectEdit> EMDesignBase::CreateDesignLevelCommandForProjectEdit(
    IDesignEditorInstance* editorInstance, bool beginUndo) {
  auto cmd = std::make_unique<DesignLevelCommandForProjectEdit>(GetIProject(), editorInstance,
                                                                GetDesignEditor().GetCurrentEditor());
  cmd->SetUndoManager(GetUndoManager());
  cmd->SetProjectEditSetting(1);
  if (beginUndo) GetUndoManager()->BeginOperation();
  return cmd;
}

void EMDesignBase::UpdateByDesignLevelCommandForProjectEdits(DesignLevelCommandForProjectEdit* cmd, bool endUndo) {
  if (!cmd) return;
  cmd->Update();
  // Closed between Update and PostDoIt, so what Update changes belongs to the undo operation and
  // what PostDoIt does falls outside it.
  if (endUndo) GetUndoManager()->EndOperation();
  cmd->PostDoIt();
  if (endUndo) ResetUndoRedo();
}

// Neither argument is used: whatever definition changed, the solution module gets the same call.
void EMDesignBase::UpdateDefinitionInDesign(int, const AString&) {
  if (!QUO_ASSERT_TEXT(mSolutionModule, "mSolutionModule")) return;
  mSolutionModule->UpdateDefinition(0, id::invalidID);
}

// Kind 1 clears the undo history whatever the base class says; for other kinds its answer stands.
bool EMDesignBase::WillDefChangeClearUndo(int kind, const AString& name, bool flag) const {
  return DesignBase::WillDefChangeClearUndo(kind, name, flag) || kind == 1;
}

// Without a design manager or a desktop there is no setting to ask, and the data is reloaded.
bool EMDesignBase::ReloadSolutionDataOnUndo() const {
  IDesignMgr* dm = GetIDesignMgr();
  IDesktop* desktop = dm ? dm->GetIDesktop() : nullptr;
  if (!desktop) return true;
  FactoryBase* factory = GetFactory();
  return desktop->ReloadSolutionDataOnUndo(factory ? factory->GetProductName() : AString());
}

namespace {

// Installs a value parser for the scope; the one before comes back however
// the scope ends.
class ValueParserScope {
public:
  // SetValueParser returns the parser it replaces, which is kept for the destructor.
  explicit ValueParserScope(IValueParser* parser) : m_Before(Value::SetValueParser(parser)) {}
  ~ValueParserScope() { Value::SetValueParser(m_Before); }
  // A copy would put the old parser back a second time, at the wrong moment.
  ValueParserScope(const ValueParserScope&) = delete;
  ValueParserScope& operator=(const ValueParserScope&) = delete;

private:
  IValueParser* m_Before;
};

}  // namespace

// The dialog works on a clone, so the live settings stay untouched until the command runs, and
// Cancel simply drops the clone.
void EMDesignBase::OnSetObjectTemperature(IDesignInstance* instance) {
  CDesignDataMgr* data = GetDesignDataMgrForEdit();
  auto* live = data ? dynamic_cast<CG3dDesignSettingsData*>(data->GetDesignSettingsData()) : nullptr;
  if (!QUO_ASSERT_TEXT(live, "0")) return;
  std::unique_ptr<MUndoableObject> copy = live->Clone();
  // For a moment both pointers hold the same object. If the cast fails, clone is empty and copy
  // still deletes it; if it succeeds, the release below ends the double ownership.
  std::unique_ptr<CG3dDesignSettingsData> clone(dynamic_cast<CG3dDesignSettingsData*>(copy.get()));
  if (!QUO_ASSERT_TEXT(clone, "0")) return;
  copy.release();
  std::map<long, AString> materials;
  {
    VariableNameSpace ns(1, 1, 0);
    SetupVariableNameSpace(ns, false);
    AutoVariableCreator creator(ns.GetDesignVarsKind(), ns.GetProjectVarsKind(), GetIProject(),
                                instance ? instance->GetIDesignEditorInstance() : nullptr, AString());
    // Declared after the creator, so on leaving the block the old parser is back before the
    // creator is destroyed.
    ValueParserScope parser(&creator);
    CSetObjectTemperatureDlg dlg(clone.get(), instance, nullptr);
    if (dlg.DoModal() != IDOK) return;
    // Copied out because the dialog ends with this block.
    materials = dlg.GetEditedMaterials();
  }
  // Runs after the block, with the dialog gone and the earlier parser restored. The clone is
  // handed over here, along with the live settings it is meant for.
  ExecWithKernelUndo(std::make_unique<CSetObjectTemperatureCmd>(instance, clone.release(), live, materials));
}
