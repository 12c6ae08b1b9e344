/*
 * Carries out changes to a design's boundaries as undoable commands. A command is built with its
 * input, can write itself as script arguments, and changes the store when it is run. A run finds
 * and checks its boundaries, records the old state for undo, makes the change and reports it in an
 * info record. Adding, deleting and reordering alter the store's list and so also record a list
 * delta; edit, rename and reassign change one boundary in place. Checks that can refuse a command
 * come before its first change.
 */
#include "kessel/boundary/BoundaryCommands.h"

#include "geometry3dutils/EntityIDList.h"
#include "host/appframe/DesignInstance.h"
#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "kessel/KesselInit.h"
#include "host/plinth/QuorraMessage.h"
#include "host/viewkit/StringLoading.h"
#include "kessel/boundary/BoundaryModule.h"
#include "kessel/boundary/UIBoundary.h"

// Reports a failed condition and carries on, so code that cannot continue must test again and
// return. Each place of use has its own static flag. The condition's source text goes into the
// report, so renaming a local such as mNewData or tmp_bnd changes that text.
#define BOUNDARY_CMD_CHECK(cond)                                                         \
  do {                                                                                   \
    static bool s_silenced = false;                                                      \
    if (!(cond)) ProcessAssertFailure_G("BoundaryCommands", __LINE__, #cond, &s_silenced); \
  } while (0)

namespace {

// Used while the base class is being constructed, before a constructor body could check the
// instance, so null has to be handled here.
IProject* ProjectOf(IDesignInstance* instance) { return instance ? instance->GetIProject() : nullptr; }
IDesignEditorInstance* EditorOf(IDesignInstance* instance) {
  return instance ? instance->GetIDesignEditorInstance() : nullptr;
}

AString Formatted(unsigned id, const AString& arg) {
  AString text;
  i18n::Format(text, id, arg);
  return text;
}

}  // namespace

// ---- shared

CBoundaryCommandBase::CBoundaryCommandBase(IDesignInstance* instance, CBoundaryModule* module)
    : QuorraCommand(ProjectOf(instance), EditorOf(instance), AString(CBoundaryModule::kModuleName)),
      m_Instance(instance),
      m_Module(module) {}

// Asks the module's UI boundary only if it wraps this very object; a matching ID is not enough,
// since a boundary that is not in the store could carry the ID of another. Otherwise a temporary
// UI boundary is made to get the type name and freed on return. Without a boundary or module the
// name is empty, and the undo texts are built with that.
AString CBoundaryCommandBase::TypeNameOf(const CBoundary* boundary) const {
  if (!boundary || !m_Module) return AString();
  if (const CUIBoundary* ui = m_Module->GetUIBoundaryByID(boundary->GetID()); ui && ui->GetBoundary() == boundary)
    return ui->GetBoundaryTypeName();
  std::unique_ptr<CUIBoundary> temp(m_Module->CreateUIBoundary(const_cast<CBoundary*>(boundary), false));
  return temp ? temp->GetBoundaryTypeName() : AString();
}

AString CBoundaryCommandBase::TypeNameOf(const AString& name) const {
  return TypeNameOf(FindBoundary(name));
}

// The store is the fallback for a boundary that has no UI boundary. A missing module also gives
// null, and callers lean on this: once a boundary is found, they use m_Module without another
// check.
CBoundary* CBoundaryCommandBase::FindBoundary(const AString& name) const {
  if (!m_Module) return nullptr;
  if (CUIBoundary* ui = m_Module->GetUIBoundaryByNameForEdit(name)) return ui->GetBoundaryForEdit();
  const CBoundaryMgr* store = m_Module->GetManager();
  return store ? store->FindBoundaryByName(name) : nullptr;
}

// Returns false so that DoIt can return the result directly. The text is formatted into the
// command's error info and not posted here; without a message manager it is empty. The type words
// have defaults in case there is no store to ask. For the name Nope, argument 0 is Boundary and
// argument 1 is Nope, giving: There is no Boundary named 'Nope'.
bool CBoundaryCommandBase::RefuseMissing(const AString& name) {
  AString singular(L"Boundary"), plural(L"Boundaries");
  if (m_Module && m_Module->GetManager()) m_Module->GetManager()->GetTypeWordsForName(name, singular, plural);
  QuorraMessage msg(QuorraMessage::k_Error, 5, 10036, 5024, 6, L"", L"", false);
  msg.AddArg(singular, 0);
  msg.AddArg(name, 1);
  AString text;
  if (QuorraMessageManager* mm = GetAppMessageManager()) text = mm->FormatQuorraMessage(msg);
  SetErrorInfo(kCmdFailure, text);
  return false;
}

// Must be paired with GeometryBracketEnd. The DoIt methods make their early returns before this
// call, so none of those returns leaves the geometry command open.
void CBoundaryCommandBase::GeometryBracketStart() {
  if (IGeometry3D* g = m_Module ? m_Module->GetIGeometry3D() : nullptr) g->StartCommand(this);
}

void CBoundaryCommandBase::GeometryBracketEnd() {
  if (IGeometry3D* g = m_Module ? m_Module->GetIGeometry3D() : nullptr) {
    // Comes before EndCommand so that the selection change still belongs to the bracket.
    g->SelectEntities({}, true, true);
    g->EndCommand(this);
  }
}

// Sets flags but does not clear them, so a command can call it for each of several boundaries: one
// port among five leaves mPortChanged true.
void CBoundaryCommandBase::SetAffectedFlags(CBoundaryCmdInfo* info, const CBoundary* boundary) const {
  const CBoundaryMgr* store = m_Module ? m_Module->GetManager() : nullptr;
  if (!info || !store || !boundary) return;
  if (store->IsPort(boundary)) info->mPortChanged = true;
  if (store->IsSpecialChange(boundary)) info->mSpecialChange = true;
}

// ---- add boundaries

CAddBoundariesCommand::CAddBoundariesCommand(IDesignInstance* instance, std::list<CBoundary*> boundaries,
                                             CBoundaryModule* module, bool assignUniqueNames)
    : CBoundaryCommandBase(instance, module), m_Boundaries(std::move(boundaries)), m_AssignUniqueNames(assignUniqueNames) {
  // Reads the member, because the parameter has been moved from by now. The first boundary gives
  // the type word for the whole list.
  m_UndoText = Formatted(18023, m_Boundaries.empty() ? AString() : TypeNameOf(m_Boundaries.front()));
}

CAddBoundariesCommand::~CAddBoundariesCommand() {
  // Until the boundaries are added the command owns them, so one that is refused or dropped frees
  // them here. Afterwards deleting them would free them twice.
  if (!m_Done)
    for (CBoundary* b : m_Boundaries) delete b;
}

void CAddBoundariesCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  for (CBoundary* b : m_Boundaries) args.emplace_back(*b);
}

void CAddBoundariesCommand::SetCmdInfoFlags(CBoundaryCmdInfo* info) {
  info->SetInfoTypeFlags(1);
  info->SetInfoSubTypeFlags(0x10);
}

bool CAddBoundariesCommand::DoIt() {
  if (m_Boundaries.empty() || !m_Module || !m_Module->GetManagerForEdit()) return false;
  CBoundaryMgr* store = m_Module->GetManagerForEdit();
  AString base = m_Module->GetBoundaryBaseName(m_Boundaries.front());
  // One delta serves the whole list, so it is made before the first AddBoundary and handed over
  // after the last.
  std::unique_ptr<CBoundaryListDelta> delta = store->CreateListDelta(true, true);
  GeometryBracketStart();
  auto info = std::make_unique<CBoundaryCmdInfo>();
  SetCmdInfoFlags(info.get());
  for (CBoundary* b : m_Boundaries) {
    // Names are given one at a time, with the earlier boundaries already added, so that
    // AssignUniqueName can take the names just given into account.
    if (m_AssignUniqueNames) store->AssignUniqueName(b, base);
    AddObjectToUndo(b);
    m_Module->AddBoundary(b, delta.get());
    info->AddNewElement(b->GetID());
    SetAffectedFlags(info.get(), b);
  }
  m_Done = true;  // the store (and the delta on undo) owns them now
  AddDeltaState(std::move(delta));
  ReplaceInfo(kBoundaryInfoNumber, std::move(info));
  GeometryBracketEnd();
  return true;
}

CAddBoundaryGroupCommand::CAddBoundaryGroupCommand(IDesignInstance* instance, CBoundary* group,
                                                   std::list<CBoundary*> members, CBoundaryModule* module,
                                                   bool assignUniqueNames)
    : CAddBoundariesCommand(instance, std::move(members), module, assignUniqueNames), m_Group(group) {}

// Writes the member names first and the group second, the order in which DoAssignBoundaryGroup
// takes them. The names are read at the time of the call, not when the command is built.
void CAddBoundaryGroupCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  std::vector<AString> names;
  for (const CBoundary* b : m_Boundaries) names.push_back(b->GetName());
  args.emplace_back(names, AString());
  if (m_Group) args.emplace_back(*m_Group);
}

// ---- add one boundary

CAddBoundaryCommand::CAddBoundaryCommand(IDesignInstance* instance, CBoundary* boundary, CBoundaryModule* module)
    : CBoundaryCommandBase(instance, module), m_Boundary(boundary) {
  m_UndoText = Formatted(18023, TypeNameOf(m_Boundary));
}

CAddBoundaryCommand::~CAddBoundaryCommand() {
  if (!m_Done) delete m_Boundary;
}

// Before the run the command owns the old boundary and frees it; the comparison keeps a call with
// the same pointer from deleting the object it is about to hold. After the run the old one is no
// longer the command's to delete.
void CAddBoundaryCommand::SetBound(CBoundary* boundary) {
  if (!m_Done && boundary != m_Boundary) delete m_Boundary;
  m_Boundary = boundary;
}

void CAddBoundaryCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  if (m_Boundary) args.emplace_back(*m_Boundary);
}

void CAddBoundaryCommand::SetCmdInfoFlags(CBoundaryCmdInfo* info) {
  info->SetInfoTypeFlags(1);
  info->SetInfoSubTypeFlags(0x10);
}

// A false return leaves m_Done unset, so the boundary stays with the command and its destructor
// frees it.
bool CAddBoundaryCommand::DoAddBoundary() {
  if (!m_Boundary || !m_Module || !m_Module->GetManagerForEdit()) return false;
  AddObjectToUndo(m_Boundary);
  std::unique_ptr<CBoundaryListDelta> delta = m_Module->GetManagerForEdit()->CreateListDelta(true, true);
  GeometryBracketStart();
  m_Module->AddBoundary(m_Boundary, delta.get());
  m_Done = true;
  AddDeltaState(std::move(delta));
  auto info = std::make_unique<CBoundaryCmdInfo>();
  SetCmdInfoFlags(info.get());
  info->AddNewElement(m_Boundary->GetID());
  SetAffectedFlags(info.get(), m_Boundary);
  ReplaceInfo(kBoundaryInfoNumber, std::move(info));
  GeometryBracketEnd();
  return true;
}

// ---- edit

CEditBoundaryCommand::CEditBoundaryCommand(IDesignInstance* instance, const AString& name, CBoundary* edited,
                                           CBoundaryModule* module)
    : CBoundaryCommandBase(instance, module), m_Name(name), m_New(edited) {
  m_UndoText = Formatted(18028, TypeNameOf(name));
}

CEditBoundaryCommand::~CEditBoundaryCommand() = default;

// Writes the name, then the edited boundary without its assignment, which an edit does not script.
// The switch is put back because the same object is used again by DoIt. With no edited boundary
// only the name is written.
void CEditBoundaryCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  CBoundary* edited = m_New.get();
  BOUNDARY_CMD_CHECK(GetNewBoundary());
  args.emplace_back(m_Name, AString());
  if (!edited) return;
  bool was = edited->GetExchangeAssignmentWhenScripting();
  edited->SetExchangeAssignmentWhenScripting(false);
  args.emplace_back(*edited);
  edited->SetExchangeAssignmentWhenScripting(was);
}

// Must run before AssignFrom, while old still has its former data. Solver-equivalent data gives
// subtype 2, with type 1 only for an excitation whose name solutions use; other data gives subtype
// 4, with type 1 if DiffersForSolver says so. An equivalent edit of a boundary that is no
// excitation thus gives type 2 and subtype 2. If either side lacks data, the flags are left as
// they are.
void CEditBoundaryCommand::SetCmdInfoFlags(CBoundaryCmdInfo* info, const CBoundary* old) {
  const CBoundData* oldData = old ? old->GetBoundData() : nullptr;
  const CBoundData* newData = m_New ? m_New->GetBoundData() : nullptr;
  if (!oldData || !newData) return;
  const CBoundaryMgr* store = m_Module ? m_Module->GetManager() : nullptr;
  if (newData->IsSolverEquivalent(*oldData)) {
    info->SetInfoSubTypeFlags(2);
    bool affects = oldData->IsExcitation() && store && store->IsNameUsedBySolutions(old);
    info->SetInfoTypeFlags(affects ? 1 : 2);
  } else {
    info->SetInfoSubTypeFlags(4);
    info->SetInfoTypeFlags(oldData->DiffersForSolver(*newData) ? 1 : 2);
  }
}

bool CEditBoundaryCommand::DoIt() {
  CBoundary* mNewData = m_New.get();
  BOUNDARY_CMD_CHECK(mNewData);
  if (!mNewData) return false;
  CBoundary* old = FindBoundary(m_Name);
  if (!old) return RefuseMissing(m_Name);
  // Has to come before AssignFrom, which overwrites the content that undo must bring back.
  AddObjectToUndo(old);
  auto info = std::make_unique<CBoundaryCmdInfo>();
  SetCmdInfoFlags(info.get(), old);
  old->AssignFrom(mNewData);
  info->AddEditedElement(old->GetID());
  ReplaceInfo(kBoundaryInfoNumber, std::move(info));
  // The edited boundary has been applied and is freed; a second run would stop at the null check
  // at the top.
  m_New.reset();
  return true;
}

// ---- reassign

CReAssignBoundaryCommand::CReAssignBoundaryCommand(IDesignInstance* instance, const AString& name,
                                                   CEntityIDList* list, CBoundaryModule* module)
    : CBoundaryCommandBase(instance, module), m_Name(name), m_List(list ? list : new CEntityIDList) {
  // A null list has been replaced by an empty one, so m_List becomes null only when DoIt gives it
  // away.
  m_UndoText = Formatted(18029, TypeNameOf(name));
}

CReAssignBoundaryCommand::~CReAssignBoundaryCommand() = default;

// Works on a clone, so the stored boundary is not touched. The clone gets its own copy of the list
// because SetAssignment takes the pointer over and DoIt still needs m_List. Data export is
// switched off, so the script carries the new assignment without the settings.
void CReAssignBoundaryCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  const CBoundary* b = FindBoundary(m_Name);
  if (!b || !m_List) return;
  std::unique_ptr<CBoundary> tmp_bnd = b->CloneBoundary();
  BOUNDARY_CMD_CHECK(tmp_bnd);
  if (!tmp_bnd) return;
  tmp_bnd->SetAssignment(new CEntityIDList(*m_List));
  tmp_bnd->SetExchangeDataWhenScripting(false);
  args.emplace_back(*tmp_bnd);
}

bool CReAssignBoundaryCommand::DoIt() {
  CBoundary* b = FindBoundary(m_Name);
  if (!b) return RefuseMissing(m_Name);
  if (!m_List) return false;
  AddObjectToUndo(b);
  GeometryBracketStart();
  CBoundaryMgr* store = m_Module->GetManagerForEdit();
  std::unique_ptr<CBoundaryCmdInfo> info;
  // Compared before SetAssignment replaces the boundary's list. An equal list leaves info null:
  // the command still succeeds, but no change is reported and the data is not notified.
  if (!m_List->IsEqual(&b->GetEntityIDList())) {
    info = std::make_unique<CBoundaryCmdInfo>();
    info->SetInfoTypeFlags(store && store->ReassignAffectsSolutions(b) ? 1 : 2);
    info->SetInfoSubTypeFlags(4);
    SetAffectedFlags(info.get(), b);
  }
  // The boundary takes the list over, so it is released and not freed here.
  b->SetAssignment(m_List.release());
  if (info) {
    int value = 0;
    if (IGeometry3D* g = m_Module->GetIGeometry3D()) value = g->GetInstanceModelNumber(m_Instance);
    {
      // The helper lives only for this block, so it covers OnAssignmentChanged and is gone before
      // the record is filled. The data is notified after the new list is in place and can read it.
      // Without geometry the model number passed is 0.
      CBoundaryMgrTmpDataHelper guard(store, false, value, nullptr);
      if (CBoundData* data = b->GetBoundDataForEdit()) data->OnAssignmentChanged();
    }
    info->AddEditedElement(b->GetID());
    info->AddReassignedElement(b->GetID());
    ReplaceInfo(kBoundaryInfoNumber, std::move(info));
  }
  GeometryBracketEnd();
  return true;
}

// ---- rename

CRenameBoundaryCommand::CRenameBoundaryCommand(IDesignInstance* instance, const AString& oldName,
                                               const AString& newName, CBoundaryModule* module)
    : CBoundaryCommandBase(instance, module), m_NewName(newName), m_OldName(oldName) {
  m_UndoText = Formatted(18030, TypeNameOf(oldName));
}

void CRenameBoundaryCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(m_OldName, AString());
  args.emplace_back(m_NewName, AString());
}

bool CRenameBoundaryCommand::DoIt() {
  CBoundary* b = FindBoundary(m_OldName);
  if (!b) return RefuseMissing(m_OldName);
  // Recorded before SetName, so that undo can bring the old name back.
  AddObjectToUndo(b);
  b->SetName(m_NewName);
  const CBoundaryMgr* store = m_Module->GetManager();
  auto info = std::make_unique<CBoundaryCmdInfo>();
  info->SetInfoTypeFlags(store && store->IsNameUsedBySolutions(b) ? 1 : 2);
  info->SetInfoSubTypeFlags(2);
  info->AddEditedElement(b->GetID());
  ReplaceInfo(kBoundaryInfoNumber, std::move(info));
  return true;
}

// ---- reprioritise

CReprioritizeBndsCmd::CReprioritizeBndsCmd(IDesignInstance* instance, std::list<const CBoundary*> order,
                                           CBoundaryModule* module)
    : CBoundaryCommandBase(instance, module), m_Order(std::move(order)) {
  m_UndoText = i18n::LoadAString(18031);
  // The names are copied now, so the script arguments do not need the pointers later. A null entry
  // is left out here and makes DoIt refuse the order.
  for (const CBoundary* b : m_Order)
    if (b) m_Names.push_back(b->GetName());
}

void CReprioritizeBndsCmd::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(m_Names, AString(L"NewOrder"));
}

bool CReprioritizeBndsCmd::DoIt() {
  CBoundaryMgr* store = m_Module ? m_Module->GetManagerForEdit() : nullptr;
  if (!store) return false;
  // Only boundaries of the store can be reordered.
  for (const CBoundary* b : m_Order)
    if (!b || store->GetBoundaryIndex(b) < 0) {
      SetErrorInfo(kCmdFailure, AString(L"ReprioritizeBoundaries: the new order names a boundary the design does not hold."));
      return false;
    }
  // Made only after the whole order has been checked, so a refused order leaves the store as it
  // was. The module gets a copy of the list, and m_Order stays as given.
  std::unique_ptr<CBoundaryListDelta> delta = store->CreateListDelta(true, false);
  m_Module->ReprioritizeBnds(std::list<const CBoundary*>(m_Order), delta.get());
  AddDeltaState(std::move(delta));
  ReplaceInfo(kBoundaryInfoNumber, std::make_unique<CBoundaryCmdInfo>(1, 4));
  return true;
}

// ---- delete

CDeleteBoundariesCommand::CDeleteBoundariesCommand(IDesignInstance* instance, std::vector<AString> names,
                                                   CBoundaryModule* module)
    : CBoundaryCommandBase(instance, module), m_Names(std::move(names)) {
  // The type word appears only for a single name; several names may be of different types, so the
  // word is then empty.
  m_UndoText = Formatted(18024, m_Names.size() == 1 ? TypeNameOf(m_Names.front()) : AString());
}

void CDeleteBoundariesCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(m_Names, AString());
}

void CDeleteBoundariesCommand::SetCmdInfoFlags(CBoundaryCmdInfo* info) {
  info->SetInfoTypeFlags(1);
  info->SetInfoSubTypeFlags(8);
}

bool CDeleteBoundariesCommand::DoIt() {
  if (!m_Module || !m_Module->GetManagerForEdit()) return false;
  // Every name must name a boundary before anything changes.
  std::vector<CBoundary*> found;
  // Given Ground and Nope, this stops at Nope with Ground still in the store. A name given twice
  // puts the same pointer into the list twice.
  for (const AString& name : m_Names) {
    CBoundary* b = FindBoundary(name);
    if (!b) return RefuseMissing(name);
    found.push_back(b);
  }
  std::unique_ptr<CBoundaryListDelta> delta = m_Module->GetManagerForEdit()->CreateListDelta(true, true);
  auto info = std::make_unique<CBoundaryCmdInfo>();
  SetCmdInfoFlags(info.get());
  for (CBoundary* b : found) {
    // The first turn has taken the boundary out of the store, so on the second its index is below
    // 0 and it is neither deleted nor reported again.
    if (m_Module->GetManager()->GetBoundaryIndex(b) < 0) continue;  // named twice
    AddObjectToUndo(b);
    // The object has to outlive this call, because its ID and flags are read just below.
    m_Module->DeleteBoundary(b, delta.get());
    info->AddDeletedElement(b->GetID());
    SetAffectedFlags(info.get(), b);
  }
  AddDeltaState(std::move(delta));
  ReplaceInfo(kBoundaryInfoNumber, std::move(info));
  return true;
}

// ---- delete all of one kind

CDeleteAllBoundariesCommand::CDeleteAllBoundariesCommand(IDesignInstance* instance, CBoundaryModule* module,
                                                         bool excitations)
    : CBoundaryCommandBase(instance, module), m_Excitations(excitations) {
  m_UndoText = i18n::LoadAString(excitations ? 18026 : 18025);
}

void CDeleteAllBoundariesCommand::SetCmdInfoFlags(CBoundaryCmdInfo* info) {
  info->SetInfoTypeFlags(1);
  info->SetInfoSubTypeFlags(8);
}

// Finding nothing of the wanted kind is a success: the record then lists no elements and no delta
// is added.
bool CDeleteAllBoundariesCommand::DoIt() {
  if (!m_Module || !m_Module->GetManagerForEdit()) return false;
  std::unique_ptr<CBoundaryListDelta> delta = m_Module->GetManagerForEdit()->CreateListDelta(true, true);
  auto record = std::make_unique<CBoundaryCmdInfo>();
  SetCmdInfoFlags(record.get());
  // The command owns the record from here on and it is filled through the returned pointer, which
  // relies on ReplaceInfo returning the record just handed over.
  CBoundaryCmdInfo* info = static_cast<CBoundaryCmdInfo*>(ReplaceInfo(kBoundaryInfoNumber, std::move(record)));
  // Copies the pointers first, because deleting boundaries can change the module's range while the
  // loop runs.
  std::vector<CUIBoundary*> uis(m_Module->GetFirstUIBoundaryForEdit(), m_Module->GetLastUIBoundaryForEdit());
  bool any = false;
  for (CUIBoundary* ui : uis) {
    CBoundary* b = ui->GetBoundaryForEdit();
    // Skips a boundary without data, whose kind cannot be told, and those of the other kind. With
    // m_Excitations true, a design with a PerfE boundary and a wave port loses only the port.
    if (!b || !b->GetBoundData() || b->GetBoundData()->IsExcitation() != m_Excitations) continue;
    AddObjectToUndo(b);
    m_Module->DeleteBoundary(b, delta.get());
    info->AddDeletedElement(b->GetID());
    SetAffectedFlags(info, b);
    any = true;
  }
  if (any) AddDeltaState(std::move(delta));
  return true;
}
