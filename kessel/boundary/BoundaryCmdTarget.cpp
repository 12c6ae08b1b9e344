/*
 * Turns user actions on boundaries into dialogs and commands that the design executes. A new
 * boundary is created, named and parked in the module's saved edit state;
 * ShowDialogAndEditBoundary picks it up there, validates it, runs the dialog and builds an add,
 * group or edit command. Messages raised on the way wait in the module until ShowQueuedMessages is
 * called, so the handlers call it after validation and execution.
 */
#include "kessel/boundary/BoundaryCmdTarget.h"

#include "geometry3dutils/EntityIDList.h"
#include "host/appframe/VariableList.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/Project.h"
#include "host/plinth/Assert.h"
#include "host/viewassets/ItemBase.h"
#include "host/viewassets/ModuleListDlg.h"
#include "host/viewkit/Desktop.h"
#include "kessel/boundary/BoundaryCommands.h"
#include "kessel/boundary/BoundaryDialogs.h"
#include "kessel/boundary/VisOptionsDlg.h"
#include "kessel/boundary/BoundaryFolder.h"
#include "kessel/boundary/BoundaryModule.h"
#include "kessel/boundary/UIBoundary.h"

namespace {

// Takes the command over. A null command or a missing design answers false, so callers can pass on
// a factory's result without testing it.
bool Execute(CBoundaryModule* module, std::unique_ptr<QuorraCommand> cmd) {
  DesignBase* design = module ? module->GetDesign() : nullptr;
  return cmd && design && design->ExecCommand(std::move(cmd));
}

// The caller owns the list, which is empty when there is no geometry or nothing is selected. The
// module must not be null.
CEntityIDList* SelectionList(CBoundaryModule* module) {
  auto* list = new CEntityIDList;
  if (IGeometry3D* g = module->GetIGeometry3D()) {
    Geometry3DSelection selected;
    g->GetSelectedEntities(selected);
    AddGeometry3DSelection(*list, selected);
  }
  return list;
}

}  // namespace

IDesignInstance* BoundaryCmdTarget::GetDesignInstance() const {
  // The folder's instance takes precedence; m_Instance serves only when there is no folder.
  return m_Folder ? m_Folder->GetDesignInstance() : m_Instance;
}

void BoundaryCmdTarget::AssignBoundary(int type, int relatedType) {
  if (!m_Module || !m_Module->GetManagerForEdit()) return;
  CBoundaryMgr* store = m_Module->GetManagerForEdit();
  CBoundary* boundary = m_Module->CreateBoundary(type, AString(), nullptr);
  // The first boundary of a type can take over settings from the related type. With no boundary of
  // this type and related IDs 4 and 7, boundary 4 updates the new one; once the type is in use, or
  // with a negative relatedType, nothing is taken over.
  if (boundary && relatedType >= 0) {
    std::vector<std::int32_t> same, related;
    store->GetBoundaryIDsOfType(same, type);
    store->GetBoundaryIDsOfType(related, relatedType);
    if (same.empty() && !related.empty())
      if (CBoundary* first = store->FindBoundary(related.front()))
        first->GetBoundDataForEdit()->UpdateSameTypeBoundary(boundary, nullptr);
  }
  if (!boundary) {
    m_Module->ShowQueuedMessages(GetDesignInstance());
    return;
  }
  store->AssignUniqueName(boundary, m_Module->GetBoundaryBaseName(boundary));
  m_Module->GetSavedBoundaryEditState().ClearSavedState();
  // The flag marks the boundary as new, which makes the dialog function add it instead of editing
  // a stored one.
  m_Module->GetSavedBoundaryEditState().SetSavedBoundary(boundary, true);
  ShowDialogAndEditBoundary(m_Module, GetDesignInstance());
}

// Works on the boundary in the module's edit state and answers the dialog's code, or 0 when there
// was nothing to edit or validation refused. Accepting and cancelling clear that state;
// k_RETCONTINUE keeps it, so the same boundary is still there after the geometry action.
int BoundaryCmdTarget::ShowDialogAndEditBoundary(CBoundaryModule* module, IDesignInstance* instance) {
  if (!module) return 0;
  CBoundaryEditState& state = module->GetSavedBoundaryEditState();
  CBoundary* boundary = state.GetSavedBoundary();
  if (!boundary) return 0;
  const bool isNew = state.GetSavedBoundaryIsNew();
  // Read before the dialog, because the edit command is given the name from before the edit even
  // if the user renames the copy.
  const AString originalName = state.GetSavedBoundaryOriginalName();
  std::unique_ptr<CUIBoundary> ui(module->CreateUIBoundary(boundary, false));
  if (!ui) return 0;
  // An existing boundary is edited as a copy; the store keeps the original
  // until the edit command replaces it.
  auto discard = [&] {
    // Deletes only what the store doesn't hold. Comparing pointers is essential, as an edited copy
    // has the ID of its original: FindBoundary returns the original, the pointers differ, and the
    // copy is deleted.
    if (isNew || boundary != module->GetManager()->FindBoundary(boundary->GetID())) delete boundary;
    state.ClearSavedState();
  };

  bool accepted = true;
  // A boundary to be split is checked one entity at a time, so three faces mean three checks of a
  // one-entity list. Because accepted is tested first, the entities after a failure are not
  // checked.
  if (isNew && ui->DoesNeedSplit()) {
    for (const auto& e : boundary->GetEntityIDList()) {
      CEntityIDList one;
      one.AddEntityID(*e);
      accepted = accepted && boundary->ValidateAssignment(nullptr, 1, &one);
    }
  } else {
    accepted = boundary->ValidateAssignment(nullptr, 1, &boundary->GetEntityIDList());
  }
  if (!accepted) {
    module->ShowQueuedMessages(instance);
    discard();
    return 0;
  }

  // A new boundary has no UI object in the module yet, hence null; the later uses of existing all
  // test for it.
  CUIBoundary* existing = isNew ? nullptr : module->GetUIBoundaryByIDForEdit(boundary->GetID());
  if (existing) existing->SetIsBeingEdited(true);
  ui->SetVisualizeGeometry(true, true);
  // The dialog works on a copy of the global data, so cancelling leaves the manager's object as it
  // was. On acceptance the copy moves into the command.
  std::unique_ptr<CGlobalBoundData> globalCopy;
  if (const CGlobalBoundData* global = module->GetManager()->GetGlobalBoundData()) {
    globalCopy = global->Clone();
    globalCopy->AssignFrom(*global);
  }
  ui->SetGlobalBoundData(globalCopy.get());
  IEditor3D* editor = module->GetEditor3D();
  if (editor) editor->AddDrawing(ui.get(), 0, 1, 2);
  int code = 0;
  {
    // The name space has to last for the whole dialog, and the block ends it before any command is
    // built.
    std::unique_ptr<VariableNameSpace> scope = module->MakeVariableNameSpace();
    code = ui->RunEditDialog(instance);
  }
  // Removed whatever the dialog answered: the editor was given a bare pointer to ui, which is
  // destroyed when this function returns.
  if (editor) editor->RemoveDrawing(ui.get(), 0, 1);

  // Both codes count as acceptance and lead to a command.
  if (code == 1 || code == 12325) {
    std::unique_ptr<QuorraCommand> cmd;
    std::vector<std::int32_t> newIDs;
    if (isNew && ui->DoesNeedSplit()) {
      std::list<CBoundary*> parts;
      ui->SplitBoundary(parts);
      cmd = ui->CreateAddBoundaryGroupCommand(instance, boundary, parts, module);
      // Without a group command nobody has taken over the parts, so they are deleted here.
      if (!cmd)
        for (CBoundary* p : parts) delete p;
    } else if (isNew) {
      cmd = ui->CreateAddBoundaryCommand(instance, boundary);
    } else {
      cmd = ui->CreateEditBoundaryCommand(instance, originalName, boundary);
    }
    // The boundary has been handed on for the command, so the saved state drops its pointer before
    // Execute can replace or delete the object.
    state.ClearSavedState();
    // The cast gives null for a missing command as well as for one of another class; the global
    // data are then not attached.
    if (auto* bc = dynamic_cast<CBoundaryCommandBase*>(cmd.get()); bc && globalCopy)
      bc->SetGlobalBoundDataToApply(std::move(globalCopy));
    const bool ok = Execute(module, std::move(cmd));
    // A split adds several boundaries at once, so their IDs come from the change record of the
    // command just executed. If it lists 11 and 12, the overlap check runs twice. An edited
    // boundary is not checked here.
    if (ok && isNew && module->GetManager()) {
      if (const auto* info = dynamic_cast<const CBoundaryCmdInfo*>(
              module->GetDesign()->GetIProject()->GetCommandExecutor().GetLastCommand()->GetInfo(kBoundaryInfoNumber)))
        for (int id : info->GetNewElements())
          module->GetManagerForEdit()->CheckOverlaps(nullptr, id, nullptr, 0, 100);
    }
    if (existing) existing->SetIsBeingEdited(false);
    module->ShowQueuedMessages(instance);
  } else if (code == CBoundaryModule::k_RETCONTINUE) {
    // The copied global data are detached before the geometry action; edits to them are dropped,
    // since no command carries them.
    ui->SetGlobalBoundData(nullptr);
    ui->DoGeometryAction(instance);
  } else {
    // When the stored boundary's UI object is selected, the selection is left alone; otherwise the
    // temporary object is deselected.
    if (!(existing && existing->IsSelected())) ui->SetIsSelected(false, false);
    if (existing) existing->SetIsBeingEdited(false);
    ui->SetGlobalBoundData(nullptr);
    discard();
  }
  return code;
}

void BoundaryCmdTarget::DoBoundaryReassign(CUIBoundary* ui) {
  if (!ui || !m_Module || !ui->GetBoundary()) return;
  // Held by a smart pointer until the new assignment passes, so a refusal frees the list;
  // release() below hands it to the command.
  std::unique_ptr<CEntityIDList> list(SelectionList(m_Module));
  CBoundary* boundary = ui->GetBoundaryForEdit();
  if (!boundary->ValidateAssignment(nullptr, 1, list.get())) {
    m_Module->ShowQueuedMessages(GetDesignInstance());
    return;
  }
  // Kept because the command may replace the boundary object; the overlap check afterwards needs
  // only the ID.
  const std::int32_t id = boundary->GetID();
  Execute(m_Module, std::make_unique<CReAssignBoundaryCommand>(GetDesignInstance(), boundary->GetName(),
                                                               list.release(), m_Module));
  if (m_Module->GetManagerForEdit()) m_Module->GetManagerForEdit()->CheckOverlaps(nullptr, id, nullptr, 0, 100);
  m_Module->ShowQueuedMessages(GetDesignInstance());
}

void BoundaryCmdTarget::OnList(int page) {
  DesignBase* design = m_Module ? m_Module->GetDesign() : nullptr;
  if (!design) {
    // Static, so the choice to silence this assertion holds for later calls too.
    static bool silenced = false;
    ProcessAssertFailure_G("BoundaryCmdTarget", 115, "design != 0", &silenced);
    return;
  }
  std::vector<CModuleListDlgPage*> pages;
  design->GetListDlgPages(pages);
  design->DisplayListDlg(GetDesignInstance(), pages, page, true);
}

void BoundaryCmdTarget::OnDeleteAll(bool excitations) {
  // The same handler serves boundaries and excitations; the module picks which to delete, and a
  // null command from it is simply not executed.
  if (m_Module) Execute(m_Module, m_Module->CreateDeleteBoundariesCommand(GetDesignInstance(), excitations));
}

void BoundaryCmdTarget::OnRclickSelect(CUIBoundary* ui) {
  if (!ui || !ui->GetBoundary() || !m_Module || !m_Module->GetIGeometry3D()) return;
  m_Module->GetIGeometry3D()->SelectEntities(ToGeometry3DSelection(ui->GetBoundary()->GetEntityIDList()), true, true);
}

bool BoundaryCmdTarget::OnUpdateZoomToBoundaryItem() const {
  IEditor3D* editor = m_Module ? m_Module->GetEditor3D() : nullptr;
  return editor && editor->IsZoomAvailable();
}

void BoundaryCmdTarget::OnUpdateZoomToBoundaryItem(CCmdUI* cmdUI) const {
  if (cmdUI) cmdUI->Enable(OnUpdateZoomToBoundaryItem());
}

// Uses the instance's desktop, or the global one when there is none. An item of another class
// fails the cast and gives null after the assertion, so callers must test the result.
BoundaryItem* BoundaryCmdTarget::GetSelectedItem() const {
  IDesignInstance* instance = GetDesignInstance();
  IDesktop* desktop = instance && instance->GetIDesktop() ? instance->GetIDesktop() : GetGlobalIDesktop();
  IProjectWindow* window = desktop ? desktop->GetProjectWindow() : nullptr;
  auto* selectedItem = window ? dynamic_cast<BoundaryItem*>(window->GetSelectedItem()) : nullptr;
  if (!selectedItem) {
    static bool silenced = false;
    ProcessAssertFailure_G("BoundaryCmdTarget", 64, "selectedItem", &silenced);
  }
  return selectedItem;
}

void BoundaryCmdTarget::OnRclickSelect() {
  if (BoundaryItem* item = GetSelectedItem()) OnRclickSelect(item->GetUIBoundaryForEdit());
}

void BoundaryCmdTarget::OnZoomToBoundaryItem() {
  BoundaryItem* item = GetSelectedItem();
  IEditor3D* editor = m_Module ? m_Module->GetEditor3D() : nullptr;
  // The item, its UI object and the editor are all required, as the UI object itself is the
  // drawing to zoom to.
  if (!item || !item->GetUIBoundaryForEdit() || !editor) return;
  std::vector<IDrawing3D*> drawings{item->GetUIBoundaryForEdit()};
  editor->ZoomToDrawings(drawings);
}

void BoundaryCmdTarget::OnReprioritize() {
  if (!m_Module) return;
  CReprioritizeBndsDlg dlg(m_Module, nullptr);
  // The dialog only yields an order; priorities change when the command runs, so cancelling leaves
  // them as they are.
  if (dlg.DoModal() != IDOK) return;
  std::list<const CBoundary*> order;
  dlg.GetReprioritizedList(order);
  Execute(m_Module, std::make_unique<CReprioritizeBndsCmd>(GetDesignInstance(), order, m_Module));
}

void BoundaryCmdTarget::OnVisOptions() {
  if (!m_Module) return;
  CBoundVisOptionsDlg dlg(m_Module, false, nullptr);
  dlg.DoModal();
}

// Like OnVisOptions it builds no command, so nothing here depends on how the dialog was closed.
void BoundaryCmdTarget::OnAssignDefaultBaseName() {
  if (!m_Module) return;
  CDefaultBndBaseNameDlg dlg(m_Module, nullptr);
  dlg.DoModal();
}
