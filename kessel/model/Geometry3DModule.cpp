/*
 * Connects the host's module framework to a design's 3-D geometry: project data, validation,
 * update and synchronisation go straight through, with a neutral result when there is no geometry.
 * The module maps each design instance it is told of to a tree item, which it deletes when the
 * instance is removed or the module ends. An item owns a command target that points back, without
 * owning, at the item and the module; menu commands reach the geometry and the list dialog by that
 * way. The material command's state comes from the geometry's selection, turned into an entity-ID
 * list and resolved to parts.
 */
#include "kessel/model/Geometry3DModule.h"

#include "geometry3dutils/EntityIDList.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/Geometry3D.h"
#include "host/kernel/GeometryManager.h"
#include "host/mfc/Dialog.h"
#include "host/mfc/Menu.h"
#include "host/plinth/Assert.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/StringLoading.h"
#include "kessel/model/EntitySelection.h"
#include "kessel/model/GeomHelper.h"
#include "kessel/model/GeometryListPage.h"

namespace {

// The module state of the factory of the instance's design (null: unchanged).
FactoryBase* FactoryOf(IDesignInstance* instance) {
  // A null instance, a null design and a design that is no DesignBase all end as a null factory.
  auto* design = instance ? dynamic_cast<DesignBase*>(instance->GetIDesign()) : nullptr;
  return design ? design->GetFactory() : nullptr;
}

}  // namespace

// ---- entity-ID lists and the modeller's selection

Geometry3DSelection ToGeometry3DSelection(const CEntityIDList& list) {
  Geometry3DSelection out;
  for (const auto& e : list) out.push_back({e->GetType(), e->GetID()});
  return out;
}

// The list is not cleared first, so entries it already holds stay.
void AddGeometry3DSelection(CEntityIDList& list, const Geometry3DSelection& entities) {
  for (const Geometry3DEntity& e : entities) {
    switch (e.kind) {
      case kBodyEntityID: list.AddBodyID(e.id); break;
      case kFaceEntityID: list.AddFaceID(e.id); break;
      case kEdgeEntityID: list.AddEdgeID(e.id); break;
      case kVertexEntityID: list.AddVertexID(e.id); break;
      case kPlaneEntityID: list.AddPlaneID(e.id); break;
      case kPointEntityID: list.AddPointID(e.id); break;
      case kEntitylistEntityID: list.AddEntitylistID(e.id); break;
      // Kinds outside the seven above are dropped without a report, so the list may gain fewer
      // entries than were passed in.
      default: break;
    }
  }
}

// ---- CModelCmdTarget

CModelCmdTarget::CModelCmdTarget() {
  MapCommand(k_ListCommand, &CModelCmdTarget::OnModelList);
  MapCommand(k_MaterialCommand, &CModelCmdTarget::OnModelMaterial);
  MapUpdateCommand(k_MaterialCommand, &CModelCmdTarget::OnUpdateModelMaterial);
}

void CModelCmdTarget::OnModelList() {
  // Static, so the flag whose address goes to the report outlives the call and is shared by the
  // targets of all items.
  static bool silenced = false;
  DesignBase* design = m_Module ? m_Module->GetDesign() : nullptr;
  if (!design) {
    ProcessAssertFailure_G("ModelCmdTarget.cpp", 55, "design != 0", &silenced);
    return;
  }
  std::vector<CModuleListDlgPage*> pages;
  design->GetListDlgPages(pages);
  design->DisplayListDlg(m_Folder ? m_Folder->GetDesignInstance() : nullptr, pages, 0, true);
}

void CModelCmdTarget::OnModelMaterial() {
  IGeometry3D* geometry = m_Module ? m_Module->GetIGeometry3D() : nullptr;
  if (geometry) geometry->AssignMaterialToSelection(m_Folder ? m_Folder->GetDesignInstance() : nullptr);
}

void CModelCmdTarget::OnUpdateModelMaterial(CCmdUI* cmdUI) {
  // Off first: every early return and a loop that finds nothing then leave the command disabled.
  cmdUI->Enable(false);
  IGeometry3D* geometry = m_Module ? m_Module->GetIGeometry3D() : nullptr;
  IGeometryManager* manager = geometry ? geometry->GetGeometryManager() : nullptr;
  if (!manager) return;
  Geometry3DSelection selected;
  geometry->GetSelectedEntities(selected);
  CEntityIDList list;
  // The extra kinds (planes, points, entity lists) name no body: the body
  // look-up below passes them over.
  AddGeometry3DSelection(list, selected);
  CGeomHelper helper(manager, nullptr);
  std::vector<std::int32_t> bodies;
  // Faces and the like are resolved to their bodies, so one selected face of a solid counts as the
  // solid.
  helper.GetBodyIDsOfEntityList(bodies, list);
  IPartCollection* parts = manager->GetPartCollection();
  for (std::int32_t id : bodies) {
    // Body IDs serve as part IDs here. One fitting part is enough: with a sheet and a solid
    // selected, the sheet fails, the solid passes and the command is enabled.
    if (parts && helper.CanTakeMaterial(parts->GetPart(id), false)) {
      cmdUI->Enable(true);
      return;
    }
  }
}

// ---- CModelItem

CModelItem::CModelItem(CGeometry3DModule* module, IDesignInstance* instance, int flags, IGeometry3D* geometry,
                       CModelCmdTarget* target)
    : CItemBase(instance, flags), m_Module(module), m_Target(target), m_Geometry(geometry) {
  if (m_Target) {
    m_Target->SetModule(module);
    m_Target->SetFolder(this);
  }
}

// The command target goes with the item, so a pointer from GetCmdTarget is good only while the
// item lives.
CModelItem::~CModelItem() = default;

AString CModelItem::GetItemText() const {
  // Must stand before the load, so that the string is looked up in the module state of the
  // design's factory.
  CFactoryModuleStateScope state(FactoryOf(GetDesignInstance()));
  return i18n::LoadAString(18041);
}

HICON CModelItem::GetItemIcon() const {
  CFactoryModuleStateScope state(FactoryOf(GetDesignInstance()));
  return AfxLoadIcon(k_IconID);
}

void CModelItem::OnDoubleClickItem() {
  // Shares the handler of the list menu command, so both ways open the same dialog.
  if (m_Target) m_Target->OnModelList();
}

void CModelItem::OnSelectItem() {
  if (m_Geometry) m_Geometry->OnModelItemSelected();
}

bool CModelItem::InsertRightClickMenuItems(CMenu& menu, int& position) {
  CFactoryModuleStateScope state(FactoryOf(GetDesignInstance()));
  CMenu loaded;
  if (!loaded.LoadMenu(k_MenuID)) {
    AfxMessageBox(L"Error", MB_OK);
    // Neither `menu` nor `position` has been changed at this point.
    return false;
  }
  return InsertMenuItemsIntoBaseMenu(menu, loaded, position, true);
}

// ---- CGeometry3DModule

CGeometry3DModule::CGeometry3DModule(DesignBase* design, IGeometry3D* geometry)
    : ModuleBase(design, k_ModuleNumber, L"ModelSetup"), m_Geometry(geometry) {}

CGeometry3DModule::~CGeometry3DModule() {
  // Items must not outlive the module they point at.
  // (Instances may be gone already: only the tree, which outlives designs, is
  // told.)
  for (auto& [instance, item] : m_Items) {
    // Out of the tree before the delete, because the tree holds a plain pointer to the item.
    RemoveFromTree(item);
    delete item;
  }
  m_Items.clear();
}

IDesign* CGeometry3DModule::GetIDesign() const { return GetDesign(); }

io::ReadError CGeometry3DModule::ReadData(const io::CBlock& block, const CDataExchangeContext& ctx,
                                          IDesignManagerPasteContext*) {
  // With no geometry there is nothing to read, and the block counts as read.
  return m_Geometry ? m_Geometry->ReadProjectData(block, ctx) : io::k_Read;
}

bool CGeometry3DModule::WriteData(io::CBlock& block, const CDataExchangeContext& ctx) const {
  return m_Geometry ? m_Geometry->WriteProjectData(block, ctx) : true;
}

io::ReadError CGeometry3DModule::ReadData(const io::CBlock&, ReadMethod, IDesignManagerPasteContext*) {
  static bool silenced = false;
  ProcessAssertFailure_G("Geometry3DModule.h", 85, "0", &silenced);
  return static_cast<io::ReadError>(-1);
}

bool CGeometry3DModule::WriteData(io::CBlock&, ReadMethod) const {
  static bool silenced = false;
  ProcessAssertFailure_G("Geometry3DModule.h", 91, "0", &silenced);
  return false;
}

bool CGeometry3DModule::DoValidate(const VariableValues* values, IProgressMonitor* monitor) {
  return m_Geometry ? m_Geometry->Validate(values, monitor) : true;
}

bool CGeometry3DModule::DoUpdate(QuorraCommand* cmd) { return m_Geometry ? m_Geometry->Update(cmd) : true; }

void CGeometry3DModule::DoSynchronize(QuorraCommand* cmd) {
  if (m_Geometry) m_Geometry->Synchronize(cmd);
}

bool CGeometry3DModule::DoesValidate(AString& text) const {
  text = i18n::LoadAString(18040);
  return true;
}

// The caller owns the result. A derived module may supply another item, or null, which
// OnAddInstance allows for.
CModelItem* CGeometry3DModule::CreateModelItem(IDesignInstance* instance) {
  auto* target = new CModelCmdTarget;
  return new CModelItem(this, instance, 1, m_Geometry, target);
}

void CGeometry3DModule::OnAddInstance(IDesignInstance* instance) {
  // A repeated add has to stop here: a second item would overwrite the first one's pointer in the
  // map, leaving that item in the tree with no one to delete it.
  if (!instance || m_Items.count(instance)) return;
  CModelItem* item = CreateModelItem(instance);
  if (!item) return;
  IDesktop* desktop = instance->GetIDesktop();
  IProjectWindow* tree = desktop ? desktop->GetProjectWindow() : nullptr;
  // Under the instance in the shown tree (an instance the tree does not show
  // gets its item all the same; it shows when the tree takes it).
  if (tree) tree->InsertItem(item, dynamic_cast<IItem*>(instance), 1);
  // Stored even if no tree took the item, so that its removal still finds and deletes it.
  m_Items[instance] = item;
}

void CGeometry3DModule::OnRemoveInstance(IDesignInstance* instance) {
  auto it = m_Items.find(instance);
  if (it == m_Items.end()) return;
  RemoveFromTree(it->second);
  delete it->second;
  m_Items.erase(it);
}

void CGeometry3DModule::RemoveFromTree(CModelItem* item) {
  // The item itself names the window it sits in, so the destructor can use this after the
  // instances are gone.
  if (IProjectWindow* tree = item->GetProjectWindow()) tree->RemoveItem(item);
}

bool CGeometry3DModule::GetCommandTargets(IDesignInstance* instance, std::vector<CCmdTarget*>& targets) const {
  // Appends without clearing, so targets gathered earlier keep their places in front.
  if (CModelItem* item = GetModelItem(instance)) targets.push_back(item->GetCmdTarget());
  return true;
}

CModelItem* CGeometry3DModule::GetModelItem(IDesignInstance* instance) const {
  auto it = m_Items.find(instance);
  return it == m_Items.end() ? nullptr : it->second;
}

void CGeometry3DModule::GetListDlgPages(std::vector<CModuleListDlgPage*>& pages) {
  // Made once and kept, since callers hold a plain pointer to it: a new page on each call would
  // leave an open dialog with a dangling one.
  if (!m_ListPage) m_ListPage = std::make_unique<CGeometryPropertyListPage>(this);
  std::vector<IPart*> parts;
  IGeometryManager* manager = m_Geometry ? m_Geometry->GetGeometryManager() : nullptr;
  if (IGeomOperationsManager* ops = manager ? manager->GetOperationsManager() : nullptr) ops->GetAllParts(parts);
  // Set on every call, even with an empty list, so a module without geometry shows no parts
  // instead of those of an earlier call.
  m_ListPage->SetData(parts);
  pages.push_back(m_ListPage.get());
}
