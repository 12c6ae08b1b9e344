/*
 * Connects a boundary to the property editor, the selection and the drawing. A property edit is
 * applied to a clone and checked there; the real boundary changes only after the undo record and
 * the command's boundary info are filled in. The drawing side reads that kind of info to see
 * whether its cached drawing is out of date.
 */
#include "kessel/boundary/UIBoundary.h"

#include "host/plinth/Assert.h"
#include "host/plinth/NameServer.h"
#include "host/plugframe/BaseModule.h"
#include "host/viewkit/QuorraCommand.h"
#include "host/viewkit/StringLoading.h"
#include "kessel/boundary/BoundaryCommands.h"
#include "kessel/boundary/BoundaryDefaults.h"
#include "kessel/boundary/BoundaryModule.h"

CUIBoundary::CUIBoundary(CBoundary* boundary, CBoundaryModule* module)
    : CUIAssignable(boundary, module), m_Boundary(boundary), m_BoundaryModule(module) {}

CBoundaryModule* CUIBoundary::GetBoundaryModule() const { return m_BoundaryModule; }
const CBoundary* CUIBoundary::GetBoundary() const { return m_Boundary; }
CBoundary* CUIBoundary::GetBoundaryForEdit() { return m_Boundary; }
const CBoundData* CUIBoundary::GetBoundData() const {
  const CBoundary* b = GetBoundary();
  return b ? b->GetBoundData() : nullptr;
}
CBoundData* CUIBoundary::GetBoundDataForEdit() {
  CBoundary* b = GetBoundaryForEdit();
  return b ? b->GetBoundDataForEdit() : nullptr;
}

const CUIBoundary* CUIBoundary::GetParent() const {
  const CBoundData* data = GetBoundData();
  CBoundaryModule* module = GetBoundaryModule();
  // The parent is kept as an id in the data and looked up in the module on each call, so no
  // pointer to it can go stale here.
  if (!data || !module || data->GetParentBndID() == id::invalidID) return nullptr;
  return module->GetUIBoundaryByID(data->GetParentBndID());
}

CUIBoundary* CUIBoundary::GetParentForEdit() { return const_cast<CUIBoundary*>(GetParent()); }

// A boundary without a parent is at level 1. Otherwise it is one more than the level in its data,
// so a data level of 1 gives 2.
int CUIBoundary::GetLevel() const {
  const CBoundData* data = GetBoundData();
  if (!data || data->GetParentBndID() == id::invalidID) return 1;
  return data->GetLevel() + 1;
}

// ---- properties

bool CUIBoundary::AddToPropEditor(IPropEditor& editor) { return editor.AddPropServer(this, GetPropTabType()); }

bool CUIBoundary::DoesPropExist(const AString& name) const {
  return name.CompareNoCase(AString(L"Name")) == 0 || name.CompareNoCase(AString(L"Type")) == 0;
}

bool CUIBoundary::GetAllProps(PropList& list, IDesignEditorInstance*, int tab) {
  const CBoundary* b = GetBoundary();
  if (tab != GetPropTabType() || !b) return false;
  list.AddTextProp(L"Name", b->GetName(), PropFlagSet{8});
  const CBoundaryMgr* store = b->GetBoundaryMgr();
  // The type's name comes from the store; without a store or data the property is still listed,
  // with an empty text.
  list.AddTextProp(L"Type", store && b->GetBoundData() ? store->GetTypeName(b->GetBoundData()->GetType()) : AString(),
                   PropFlagSet{3, 8});
  return true;
}

bool CUIBoundary::MatchProp(const Property& prop, int tab, PropFlagSet& flags) {
  if (tab != GetPropTabType() || prop.GetName().CompareNoCase(AString(L"Name")) != 0) return false;
  const CBoundary* b = GetBoundary();
  // A different value only sets the flag. The result is still true, since it tells that the
  // property is known here.
  if (!b || prop.GetValue() != b->GetName()) flags.Add(PropFlag::k_Differs);
  return true;
}

// Only the name can be changed; for "Type" the answer is false, and the target stays as it was.
bool CUIBoundary::ChangeProp(const Property* prop, CBoundary* target) const {
  if (!prop || !target || prop->GetName().CompareNoCase(AString(L"Name")) != 0) return false;
  target->SetName(prop->GetValue());
  return true;
}

bool CUIBoundary::ChangeAllProps(const std::vector<PropChange>& changes, QuorraCommand* cmd, int tab) {
  CBoundary* boundary = GetBoundaryForEdit();
  CBoundaryModule* module = GetBoundaryModule();
  if (tab != GetPropTabType() || !boundary || !cmd) return false;
  // Working on a clone means that a refused edit leaves the boundary and the undo record
  // untouched.
  std::unique_ptr<CBoundary> clone = boundary->CloneBoundary();
  bool applied = false;
  for (const PropChange& change : changes)
    if (change.IsChanged()) applied = ChangeProp(&change.GetProperty(), clone.get()) || applied;
  if (!applied) return false;
  // The clone is checked as a member of the store (names against the others).
  if (!clone->Validate(nullptr, 1)) {
    if (module) module->ShowQueuedMessages(nullptr);
    return false;
  }
  // Has to come before AssignFrom, while the boundary still holds its old state.
  cmd->AddObjectToUndo(boundary);
  CBoundaryCmdInfo* info = CBoundaryMgr::GetBoundaryCmdInfo(cmd);
  AString oldName = boundary->GetName();
  // The product's edit command is built only to mark the record as an edit
  // of its type would; it owns (and frees) the copy it is given.
  if (std::unique_ptr<QuorraCommand> edit = CreateEditBoundaryCommand(nullptr, oldName, clone->CloneBoundary().release())) {
    if (auto* e = dynamic_cast<CEditBoundaryCommand*>(edit.get())) e->SetCmdInfoFlags(info, boundary);
  }
  info->SetInfoSubTypeFlags(0x2);
  // NeedClearCache looks for this id among the edited elements.
  info->AddEditedElement(boundary->GetID());
  boundary->AssignFrom(clone.get());
  return true;
}

// Built from the current name, so it changes when the boundary is renamed.
AString CUIBoundary::GetUniqueNameForServer() const {
  return BaseModule::FormatPropServerName(AString(CBoundaryModule::kModuleName), GetName());
}

// Appends one clone per assigned entity, and none for an empty assignment. The parts are not added
// to the store, and the caller has to take over the raw pointers.
void CUIBoundary::SplitBoundary(std::list<CBoundary*>& parts) const {
  const CBoundary* boundary = GetBoundary();
  if (!boundary) return;
  const CBoundaryMgr* store = boundary->GetBoundaryMgr();
  // A local name server, so that names can be reserved during the loop without adding anything to
  // the store.
  LocalNameServer names = store ? LocalNameServer(*store) : LocalNameServer();
  for (const auto& entity : boundary->GetEntityIDList()) {
    std::unique_ptr<CBoundary> part = boundary->CloneBoundary();
    auto list = new CEntityIDList;
    list->AddEntityID(*entity);
    part->SetAssignment(list);
    AString name = names.GetUniqueName(boundary->GetName(), kUniqueIndexWhenTaken);
    part->SetName(name);
    // The parts are not in the store, so without this the next one could be given the same name.
    names.AddName(name);
    parts.push_back(part.release());
  }
}

std::unique_ptr<QuorraCommand> CUIBoundary::CreateAddBoundaryGroupCommand(IDesignInstance*, const CBoundary*,
                                                                          const std::list<CBoundary*>&,
                                                                          CBoundaryModule*) {
  // Static, so what the assert report stores in it also holds for later calls; callers must expect
  // null.
  static bool silenced = false;
  ProcessAssertFailure_G("UIBoundary", 362, "0", &silenced);
  return nullptr;
}

// ---- drawing

void CUIBoundary::DeselectDrawing() {
  if (CBoundaryModule* module = GetBoundaryModule(); module && GetBoundary())
    module->SelectBoundary(GetBoundary()->GetID(), false);
}

AString CUIBoundary::GetDrawingCategoryName() const {
  const CBoundData* data = GetBoundData();
  // A boundary without data is listed with the non-excitations.
  return i18n::LoadAString(data && data->IsExcitation() ? 18039 : 18032);
}

// Excitations are drawn in a fixed red; the others, and a boundary without data, keep the base
// colour.
void CUIBoundary::GetVisColor(float* rgb) const {
  const CBoundData* data = GetBoundData();
  if (data && data->IsExcitation()) {
    rgb[0] = 0.886f;
    rgb[1] = 0.14f;
    rgb[2] = 0.14f;
  } else {
    CUIAssignable::GetVisColor(rgb);
  }
}

// Beyond the base's own reasons, the cache is out of date when the command made, deleted or edited
// this very boundary; changes to other boundaries don't count here.
bool CUIBoundary::NeedClearCache(QuorraCommand* cmd) const {
  if (CUIAssignable::NeedClearCache(cmd)) return true;
  const QuorraCommandInfo* info = cmd->GetInfo(kBoundaryInfoNumber);
  const CBoundary* b = GetBoundary();
  if (!info || !b) return false;
  int id = b->GetID();
  return info->IsNewElement(id) || info->IsDeletedElement(id) || info->IsEditedElement(id);
}
