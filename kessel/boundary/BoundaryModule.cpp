/*
 * Keeps a boundary store, its UI objects and the per-instance folders in step, and passes
 * validation, update, reading and writing on to the store. The store arrives through SetManager;
 * before that, store operations do nothing or answer a neutral value. AddBoundary and
 * DeleteBoundary change the store alone, and the UI side follows in DoSynchronize, which uses
 * revision counters to decide whether objects must be made or deleted. A registered UI object sits
 * both in the inherited assignable registry and in the ordered list here, so it has to come and go
 * through AddUIBoundary and RemoveUIBoundary.
 */
#include "kessel/boundary/BoundaryModule.h"

#include <algorithm>

#include "geometry3dutils/EntityIDList.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/VariableList.h"
#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "kessel/KesselInit.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Value.h"
#include "host/viewkit/QuorraCommand.h"
#include "host/viewkit/StringLoading.h"
#include "kessel/boundary/BoundaryCmdTarget.h"
#include "kessel/boundary/BoundaryCommands.h"
#include "kessel/boundary/BoundaryDefaults.h"
#include "kessel/boundary/BoundaryFolder.h"
#include "kessel/boundary/BoundaryNameDefaults.h"
#include "kessel/boundary/UIBoundary.h"

// The static flag lives inside the expansion, so each place of use has its own. A failed check is
// reported but the macro does not leave the function, so code after it still has to cope with the
// bad value.
#define BOUNDARY_MODULE_CHECK(cond)                                           \
  do {                                                                        \
    static bool s_silenced = false;                                           \
    if (!(cond)) ProcessAssertFailure_G("BoundaryModule", __LINE__, #cond, &s_silenced); \
  } while (0)

CBoundaryModule::CBoundaryModule(DesignBase* design, IGeometry3D* geometry, int value)
    : ModuleBase(design, kModuleNumber, kModuleName), CAssignableModule(design, geometry), m_Value(value) {
  m_EditState.ClearSavedState();
}

CBoundaryModule::~CBoundaryModule() {
  // Folders and UI objects still registered go with the module (their
  // boundaries go with the store just after). The instances' trees are not
  // touched: they may be gone already.
  for (FolderMap* map : {&m_BoundaryFolders, &m_ExcitationFolders}) {
    for (auto& [instance, folder] : *map) delete folder;
    map->clear();
  }
  // DeleteUIBoundary erases from m_UIBoundaries, so the loop walks a copy. Called from the
  // destructor, it runs this class's version even when a product overrides it.
  for (CUIBoundary* ui : std::vector<CUIBoundary*>(m_UIBoundaries.begin(), m_UIBoundaries.end())) DeleteUIBoundary(ui);
  // The store goes after the UI objects, so the boundaries they point to still exist while the
  // objects are destroyed.
  mBoundaryMgr.reset();
}

// ---- store and objects

void CBoundaryModule::SetManager(CBoundaryMgr* store) {
  std::unique_ptr<CBoundaryMgr> owned(store);
  BOUNDARY_MODULE_CHECK(mBoundaryMgr == NULL);
  if (mBoundaryMgr) return;  // the second store is freed; the first stays
  mBoundaryMgr = std::move(owned);
  BuildStandardBaseNames();
}

// The standard name is known only to a type's UI object, so a throwaway boundary and UI object are
// made per type and asked for it. CreateUIBoundary is virtual, so this must run on a fully
// constructed product module. A type without a UI object gets no entry and later answers an empty
// name.
void CBoundaryModule::BuildStandardBaseNames() {
  m_StandardBaseNames.clear();
  if (!mBoundaryMgr) return;
  std::vector<AString> typeNames;
  mBoundaryMgr->GetAllTypeNames(typeNames);
  for (const AString& typeName : typeNames) {
    std::unique_ptr<CBoundary> b(
        mBoundaryMgr->CreateBoundary(mBoundaryMgr->GetTypeFromName(typeName), nullptr, AString()));
    if (!b) continue;
    // Declared after the boundary, so it is destroyed first and never outlives the boundary it was
    // made from.
    std::unique_ptr<CUIBoundary> ui(CreateUIBoundary(b.get(), false));
    if (ui) m_StandardBaseNames[typeName] = ui->GetStandardBaseName();
  }
}

void CBoundaryModule::AddBoundary(CBoundary* boundary, CBoundaryListDelta* delta) {
  CBoundary* theBnd = boundary;
  BOUNDARY_MODULE_CHECK(theBnd);
  if (theBnd && mBoundaryMgr) mBoundaryMgr->AddBoundary(theBnd, delta);
}

void CBoundaryModule::DeleteBoundary(CBoundary* boundary, CBoundaryListDelta* delta) {
  if (boundary && mBoundaryMgr) mBoundaryMgr->RemoveBoundary(boundary, delta);
}

void CBoundaryModule::ReprioritizeBnds(const std::list<const CBoundary*>& order, CBoundaryListDelta* delta) {
  if (!mBoundaryMgr) return;
  std::vector<CBoundary*> v;
  // The store's call takes mutable pointers, hence the cast; the sequence of the list is kept.
  for (const CBoundary* b : order) v.push_back(const_cast<CBoundary*>(b));
  mBoundaryMgr->ReprioritizeBoundaries(v, delta);
}

// The list passes to this method: it is deleted here when there is no store, else handed on to the
// store's factory, so the caller must not use it as its own afterwards.
CBoundary* CBoundaryModule::CreateBoundary(int type, const AString& baseName, CEntityIDList* list) {
  if (!mBoundaryMgr) {
    delete list;
    return nullptr;
  }
  // Null and empty differ: null means the current selection, while an empty list is used as it is.
  // Without a geometry interface the new list stays empty.
  if (!list) {
    list = new CEntityIDList;
    if (IGeometry3D* geometry = GetIGeometry3D()) {
      Geometry3DSelection selected;
      geometry->GetSelectedEntities(selected);
      AddGeometry3DSelection(*list, selected);
    }
  }
  CBoundary* boundary = mBoundaryMgr->CreateBoundary(type, list, baseName, false);
  if (!boundary) return nullptr;
  // User defaults may hold expressions of design variables.
  std::unique_ptr<VariableNameSpace> scope = MakeVariableNameSpace();
  // This UI object serves only to reach the defaults of its type and is freed at the end of the
  // block. Where CreateUIBoundary answers null, the defaults are skipped and the boundary is still
  // returned.
  if (std::unique_ptr<CUIBoundary> ui{CreateUIBoundary(boundary, false)}) {
    if (std::unique_ptr<CBoundaryDefaults> defaults = ui->GetBoundaryDefaults()) defaults->LoadDefaultData(boundary);
  }
  // An existing boundary of the type hands its shared settings to the new one. This follows the
  // user defaults, so where both set the same value the existing boundary wins. The first of the
  // type has no such source and keeps its defaults.
  std::vector<std::int32_t> sameType;
  mBoundaryMgr->GetBoundaryIDsOfType(sameType, type);
  if (!sameType.empty())
    if (CBoundary* first = mBoundaryMgr->FindBoundary(sameType.front()))
      first->GetBoundDataForEdit()->UpdateSameTypeBoundary(boundary, nullptr);
  return boundary;
}

// Without a design the name space is returned unfilled rather than null, so callers can hold it
// without a test.
std::unique_ptr<VariableNameSpace> CBoundaryModule::MakeVariableNameSpace() const {
  auto scope = std::make_unique<VariableNameSpace>(1, 1, 0);
  if (const DesignBase* design = ModuleBase::GetDesign()) design->SetupVariableNameSpace(*scope, AreDatasetsAllowed());
  return scope;
}

void CBoundaryModule::DeleteUIBoundary(CUIBoundary* ui) {
  BOUNDARY_MODULE_CHECK(ui);
  if (!ui) return;
  // The position map is keyed by the object's address, so the object has to leave the lists before
  // its memory is freed.
  RemoveUIBoundary(ui);
  delete ui;
}

std::unique_ptr<QuorraCommand> CBoundaryModule::CreateDeleteBoundariesCommand(IDesignInstance* instance,
                                                                              bool excitations) {
  return std::make_unique<CDeleteAllBoundariesCommand>(instance, this, excitations);
}

std::unique_ptr<QuorraCommand> CBoundaryModule::CreateDeleteBoundariesCommand(IDesignInstance* instance,
                                                                              const std::vector<AString>& names) {
  return std::make_unique<CDeleteBoundariesCommand>(instance, names, this);
}

// The registry holds assignables, so the cast also gives null for a name that belongs to an
// assignable of another kind. The three look-ups below work the same way.
const CUIBoundary* CBoundaryModule::GetUIBoundaryByName(const AString& name) const {
  return dynamic_cast<const CUIBoundary*>(GetUIAssignableByName(name));
}
CUIBoundary* CBoundaryModule::GetUIBoundaryByNameForEdit(const AString& name) {
  return dynamic_cast<CUIBoundary*>(GetUIAssignableByNameForEdit(name));
}
const CUIBoundary* CBoundaryModule::GetUIBoundaryByID(long id) const {
  return dynamic_cast<const CUIBoundary*>(GetUIAssignableByID(id));
}
CUIBoundary* CBoundaryModule::GetUIBoundaryByIDForEdit(long id) {
  return dynamic_cast<CUIBoundary*>(GetUIAssignableByIDForEdit(id));
}

void CBoundaryModule::AddUIBoundary(CUIBoundary* uiBnd) {
  AddUIAssignable(uiBnd);
  BOUNDARY_MODULE_CHECK(uiBnd);
  // A second add of the same object leaves the list as it is, so no object is visited twice in a
  // pass.
  if (!uiBnd || m_UIPositions.count(uiBnd)) return;
  m_UIBoundaries.push_back(uiBnd);
  // List iterators stay valid while other elements come and go, so the stored position lets
  // RemoveUIBoundary erase without searching the list.
  m_UIPositions[uiBnd] = std::prev(m_UIBoundaries.end());
}

void CBoundaryModule::RemoveUIBoundary(CUIBoundary* uiBnd) {
  RemoveUIAssignable(uiBnd);
  BOUNDARY_MODULE_CHECK(uiBnd);
  auto it = m_UIPositions.find(uiBnd);
  if (it == m_UIPositions.end()) return;
  // The list entry goes first because its iterator is held in the map entry erased next.
  m_UIBoundaries.erase(it->second);
  m_UIPositions.erase(it);
}

// ---- base names

AString CBoundaryModule::GetBndStandardBaseName(const AString& typeName) const {
  if (typeName.empty()) return AString();
  auto it = m_StandardBaseNames.find(typeName);
  return it == m_StandardBaseNames.end() ? AString() : it->second;
}

// A name the user defined for the type wins; if that is empty, the standard name collected by
// BuildStandardBaseNames is used. A type with neither gives an empty string.
AString CBoundaryModule::GetBaseNameForBndType(int type) const {
  if (!mBoundaryMgr) return AString();
  CBoundaryNameDefaults defaults(mBoundaryMgr->GetNameDefaultsKey());
  AString typeName = mBoundaryMgr->GetTypeName(type);
  AString base = defaults.GetUserDefinedBndName(typeName);
  return base.empty() ? GetBndStandardBaseName(typeName) : base;
}

AString CBoundaryModule::GetBoundaryBaseName(const CBoundary* boundary) const {
  if (!mBoundaryMgr || !boundary || !boundary->GetBoundData()) return AString();
  return GetBaseNameForBndType(boundary->GetBoundData()->GetType());
}

// ---- folders and instances

BoundaryFolder* CBoundaryModule::FindBoundaryFolder(IDesignInstance* instance) const {
  auto it = m_BoundaryFolders.find(instance);
  return it == m_BoundaryFolders.end() ? nullptr : it->second;
}

BoundaryFolder* CBoundaryModule::FindExcitationFolder(IDesignInstance* instance) const {
  auto it = m_ExcitationFolders.find(instance);
  return it == m_ExcitationFolders.end() ? nullptr : it->second;
}

bool CBoundaryModule::GetCommandTargets(IDesignInstance* instance, std::vector<CCmdTarget*>& targets) const {
  for (BoundaryFolder* folder : {FindBoundaryFolder(instance), FindExcitationFolder(instance)})
    if (folder && folder->GetCmdTarget()) targets.push_back(folder->GetCmdTarget());
  return true;
}

IPropServer* CBoundaryModule::GetIPropServer(const AString& name) { return GetUIBoundaryByNameForEdit(name); }

// Names are added to what the set already holds, and a dataset used by several values appears
// once.
void CBoundaryModule::GetReferencedDatasets(std::set<AString>& datasets) const {
  if (!mBoundaryMgr) return;
  std::vector<Value*> values;
  mBoundaryMgr->GetValues(values);
  for (const Value* v : values)
    if (v) v->GetReferencedDatasets(datasets);
}

const CBoundaryModule::FolderMap* CBoundaryModule::FoldersOf(const CUIBoundary* ui) const {
  // Without folders (no instance, or a product without a tree) the boundary
  // need not be read: this runs twice per object after every command.
  if (m_BoundaryFolders.empty() && m_ExcitationFolders.empty()) return nullptr;
  const CBoundData* data = ui ? ui->GetBoundData() : nullptr;
  if (!data) return nullptr;
  return data->IsExcitation() ? &m_ExcitationFolders : &m_BoundaryFolders;
}

void CBoundaryModule::SynchronizeDerivedData(CUIBoundary* uiBnd) {
  BOUNDARY_MODULE_CHECK(uiBnd);
  if (const FolderMap* map = FoldersOf(uiBnd))
    for (const auto& [instance, folder] : *map)
      if (folder) folder->SynchronizeFolder(uiBnd);
}

void CBoundaryModule::RemoveInvalidChildBnd(CUIBoundary* uiBnd) {
  BOUNDARY_MODULE_CHECK(uiBnd);
  if (const FolderMap* map = FoldersOf(uiBnd))
    for (const auto& [instance, folder] : *map)
      if (folder) folder->RemoveInvalidChildItem(uiBnd);
}

void CBoundaryModule::OnAddInstance(IDesignInstance* instance) {
  if (instance) {
    // False comes first, so the folder for boundaries is added to the instance's tree before the
    // one for excitations.
    for (bool excitations : {false, true}) {
      FolderMap& map = excitations ? m_ExcitationFolders : m_BoundaryFolders;
      // A repeated call for the same instance makes no second folder. A null answer from
      // CreateBoundaryFolder leaves no entry, so a later call asks again.
      if (map.count(instance)) continue;
      if (BoundaryFolder* folder = CreateBoundaryFolder(instance, excitations)) {
        // The tree gets the folder only if the instance is an item, but the map records it either
        // way, and it is through the map that the folder is later deleted.
        if (auto* item = dynamic_cast<IItem*>(instance)) item->AddChildItem(folder);
        map[instance] = folder;
      }
    }
  }
  // The folder steps of DoSynchronize do not depend on the revisions, so a new folder is offered
  // the existing boundaries even when none were added or removed.
  DoSynchronize(nullptr);
}

void CBoundaryModule::OnRemoveInstance(IDesignInstance* instance) {
  for (FolderMap* map : {&m_BoundaryFolders, &m_ExcitationFolders}) {
    auto it = map->find(instance);
    if (it == map->end()) continue;
    // The folder is taken out of the instance's tree before it is deleted; otherwise the tree
    // would keep a dangling child.
    if (auto* item = dynamic_cast<IItem*>(instance)) item->RemoveChildItem(it->second);
    delete it->second;
    map->erase(it);
  }
}

void CBoundaryModule::SelectBoundary(long id, bool select) {
  CUIBoundary* ui = GetUIBoundaryByIDForEdit(id);
  if (!ui) return;
  ui->SetIsSelected(select, true);
}

void CBoundaryModule::OnDeselectAll() {
  // IDs are gathered first so that the list is not being walked while SelectBoundary runs, which a
  // product may override.
  std::vector<long> selected;
  for (const CUIBoundary* ui : m_UIBoundaries)
    if (ui->IsSelected() && ui->GetBoundary()) selected.push_back(ui->GetBoundary()->GetID());
  for (long id : selected) SelectBoundary(id, false);
}

// ---- host module operations

bool CBoundaryModule::DoesValidate(AString& caption) const {
  caption = i18n::LoadAString(18033);
  return true;
}

bool CBoundaryModule::DoValidate(const VariableValues* values, IProgressMonitor* monitor) {
  return mBoundaryMgr ? mBoundaryMgr->Validate(values, monitor, 0, 100) : true;
}

bool CBoundaryModule::DoUpdate(QuorraCommand* cmd) { return mBoundaryMgr ? mBoundaryMgr->Update(cmd) : true; }

void CBoundaryModule::DoSynchronize(QuorraCommand* cmd) {
  IGeometry3D* geometry = GetIGeometry3D();
  // This stands before the store test, so it runs without a store too. Entities of selected
  // boundaries are highlighted at the end of the pass.
  if (geometry) geometry->HighlightEntities({}, true);
  if (!mBoundaryMgr) return;
  // Objects are made and deleted only when boundaries or objects came or
  // went (or changed IDs) since the last pass: a command that changed neither
  // costs no look-up per boundary.
  auto membersChanged = [this] {
    return mBoundaryMgr->GetMembershipRevision() != m_SyncedStoreRevision ||
           GetRegistryRevision() != m_SyncedRegistryRevision;
  };
  // Every stored boundary gets its object (a stale object of the same ID is
  // replaced below).
  if (membersChanged()) {
    for (CBoundary* b : mBoundaryMgr->GetBoundaries()) {
      const CUIBoundary* ui = GetUIBoundaryByID(b->GetID());
      // Comparing pointers catches a reused ID: if ID 7 now names another boundary in the store,
      // the object found for 7 still points to the old one, so a new object is made.
      if (!ui || ui->GetBoundary() != b) CreateUIBoundary(b, true);
    }
  }
  // The copy is taken after the objects are made, so it includes them, and the deletions below can
  // change the list without disturbing these loops.
  std::vector<CUIBoundary*> all(m_UIBoundaries.begin(), m_UIBoundaries.end());
  const std::uint64_t listedAsAll = GetRegistryRevision();
  // Invalid items are removed for the whole set before any object is synchronised, hence two
  // loops.
  for (CUIBoundary* ui : all) RemoveInvalidChildBnd(ui);
  for (CUIBoundary* ui : all) SynchronizeDerivedData(ui);
  // The recorded revisions are still those of the last pass, so a change found by the first test
  // is found again here, along with changes made since.
  if (membersChanged()) {
    for (CUIBoundary* ui : all) {
      const CBoundary* b = ui->GetBoundary();
      // An object goes when it has no boundary, when the store no longer knows the ID, or when the
      // ID now leads to a different boundary.
      if (!b || mBoundaryMgr->FindBoundary(b->GetID()) != b) DeleteUIBoundary(ui);
    }
  }
  // Recorded after the making and deleting, so the pass's own changes do not force the next one to
  // look again.
  m_SyncedStoreRevision = mBoundaryMgr->GetMembershipRevision();
  m_SyncedRegistryRevision = GetRegistryRevision();
  // With no object made or deleted since, the objects are still those of
  // `all`, in order: walk the array, asking for the objects a few steps
  // ahead early.
  if (GetRegistryRevision() == listedAsAll) {
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < all.size(); ++i) {
      // With 20 objects, step 0 asks for object 8 and step 11 for object 19; the last eight steps
      // have nothing left to ask for.
      if (i + kAhead < all.size()) {
        __builtin_prefetch(all[i + kAhead]);
        // The CUIAssignable part can start at a different address from the object itself, so it is
        // asked for separately.
        __builtin_prefetch(static_cast<CUIAssignable*>(all[i + kAhead]));
      }
      CUIBoundary* ui = all[i];
      if (ui->IsSelected() && geometry && ui->GetBoundary())
        geometry->HighlightEntities(ToGeometry3DSelection(ui->GetBoundary()->GetEntityIDList()), false);
      // The command may be null here, as when OnAddInstance starts the pass.
      ui->ClearVisCacheIfNeeded(cmd);
      ui->RefreshVisualization();
    }
    return;
  }
  // Objects were made or deleted after the copy, so `all` may hold freed pointers; the list itself
  // is current.
  for (CUIBoundary* ui : m_UIBoundaries) {
    if (ui->IsSelected() && geometry && ui->GetBoundary())
      geometry->HighlightEntities(ToGeometry3DSelection(ui->GetBoundary()->GetEntityIDList()), false);
    ui->ClearVisCacheIfNeeded(cmd);
    ui->RefreshVisualization();
  }
}

bool CBoundaryModule::WriteData(io::CBlock& block, const CDataExchangeContext& ctx) const {
  if (!mBoundaryMgr) return true;
  CBoundaryMgrTmpDataHelper guard(mBoundaryMgr.get(), ctx.GetReadMethod() == 0, 0, nullptr);
  // The exchange serves both directions, with false for writing, and k_Read is its success code in
  // both.
  return mBoundaryMgr->DoDataExchange(block, false) == io::k_Read;
}

io::ReadError CBoundaryModule::ReadData(const io::CBlock& block, const CDataExchangeContext& ctx,
                                       IDesignManagerPasteContext*) {
  if (!mBoundaryMgr) return io::k_Read;
  CBoundaryMgrTmpDataHelper guard(mBoundaryMgr.get(), ctx.GetReadMethod() == 0, 0, nullptr);
  // The exchange takes a block it may change, while the caller's is const, so it works on a copy.
  io::CBlock copy(block);
  return mBoundaryMgr->DoDataExchange(copy, true);
}

bool CBoundaryModule::GetLastMsgAndClearQueue(AString& text) {
  text.clear();
  QuorraMessageManager* mm = GetAppMessageManager();
  return mm && mm->GetLastMsgAndClearQueue(text);
}

void CBoundaryModule::ShowQueuedMessages(IDesignInstance*) {
  if (QuorraMessageManager* mm = GetAppMessageManager()) mm->ShowQueuedMessages(0, AString());
}

void CBoundaryModule::GetDrawingCategories(std::vector<AString>& categories) const {
  categories.push_back(i18n::LoadAString(18032));
  categories.push_back(i18n::LoadAString(18039));
}

void CBoundaryModule::OnGeometryIDsChanged(CGeometryIDChangeContext* context, QuorraCommand* cmd) {
  if (!context || !mBoundaryMgr) return;
  CBoundaryCmdInfo* info = cmd ? CBoundaryMgr::GetBoundaryCmdInfo(cmd) : nullptr;
  bool changed = false;
  for (CBoundary* b : mBoundaryMgr->GetBoundaries()) {
    // The remapping is done on a copy and compared, so boundaries it does not affect get neither
    // an undo entry nor a new assignment.
    auto copy = std::make_unique<CEntityIDList>(b->GetEntityIDList());
    copy->RemapIDsAfterGeometryIDChange(context, true);
    if (copy->IsEqual(&b->GetEntityIDList())) continue;
    changed = true;
    if (cmd) {
      // Registered for undo while the boundary still has its old assignment. Without a command the
      // IDs are remapped all the same, with nothing recorded.
      cmd->AddObjectToUndo(b);
      info->AddEditedElement(b->GetID());
    }
    b->SetAssignment(copy.release());
  }
  if (changed && info) info->SetInfoTypeFlags(0x1);
}
