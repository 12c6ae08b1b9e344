// The model module of a 3-D EM design (module name "ModelSetup", number 2):
// the thin layer between the host's module framework and the design's 3-D
// geometry. It passes project data, validation, update and synchronisation
// through to the geometry, puts one "Model" item under every design instance
// in the project tree (right-click menu: "&List...", "&Assign Material..."),
// and supplies the "Model" page of the design's list dialog.
//
//   auto module = std::make_unique<CGeometry3DModule>(&design, &geometry);
//   module->OnAddInstance(instance);          // the "Model" item appears
//   std::vector<CModuleListDlgPage*> pages;
//   module->GetListDlgPages(pages);           // the same page every time
//
// The module owns its tree items (and each item its command target) and the
// list page; the geometry is the design's. Items leave the tree when their
// instance goes, and at the latest when the module goes.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "host/appframe/DataExchangeContext.h"
#include "host/mfc/CmdTarget.h"
#include "host/plugframe/BaseModule.h"
#include "host/viewassets/ItemBase.h"

class CGeometry3DModule;
class CGeometryPropertyListPage;
class CModelItem;
class IDesign;
class IGeometry3D;
class IProgressMonitor;
class VariableValues;

// The menu target of a "Model" item: list and assign material.
class CModelCmdTarget : public CCmdTarget {
public:
  static constexpr unsigned k_ListCommand = 52007;
  static constexpr unsigned k_MaterialCommand = 52008;

  CModelCmdTarget();
  CGeometry3DModule* GetModule() const { return m_Module; }
  CModelItem* GetFolder() const { return m_Folder; }
  void SetModule(CGeometry3DModule* module) { m_Module = module; }
  void SetFolder(CModelItem* folder) { m_Folder = folder; }

  // Shows the design's list dialog for the item's instance.
  void OnModelList();
  // Lets the user give a material to the selected bodies.
  void OnModelMaterial();
  // Enabled as soon as a selected body's part can take a material.
  void OnUpdateModelMaterial(CCmdUI* cmdUI);

private:
  CGeometry3DModule* m_Module = nullptr;
  CModelItem* m_Folder = nullptr;
};

// The "Model" item of one design instance.
class CModelItem : public CItemBase {
public:
  static constexpr unsigned k_MenuID = 18016;
  static constexpr unsigned k_IconID = 18013;

  // Takes over `target` and makes it serve this item and the module.
  CModelItem(CGeometry3DModule* module, IDesignInstance* instance, int flags, IGeometry3D* geometry,
             CModelCmdTarget* target);
  ~CModelItem() override;
  // The item owns its command target: copies would share it.
  CModelItem(const CModelItem&) = delete;
  CModelItem& operator=(const CModelItem&) = delete;

  // "Model".
  AString GetItemText() const override;
  HICON GetItemIcon() const override;
  void OnDoubleClickItem() override;
  void OnSelectItem() override;
  // Merges menu 18016 into `menu` at `position`; "Error" when it cannot load.
  bool InsertRightClickMenuItems(CMenu& menu, int& position) override;

  CGeometry3DModule* GetModule() const { return m_Module; }
  CModelCmdTarget* GetCmdTarget() const { return m_Target.get(); }
  IGeometry3D* GetIGeometry3D() const { return m_Geometry; }

private:
  CGeometry3DModule* m_Module;
  std::unique_ptr<CModelCmdTarget> m_Target;
  IGeometry3D* m_Geometry;
};

class CGeometry3DModule : public ModuleBase {
public:
  static constexpr int k_ModuleNumber = 2;

  // `design` and `geometry` are borrowed (the design owns both).
  CGeometry3DModule(DesignBase* design, IGeometry3D* geometry);
  // Removes every item it still has from the tree and deletes it.
  ~CGeometry3DModule() override;
  // The module owns its items and page: no copies.
  CGeometry3DModule(const CGeometry3DModule&) = delete;
  CGeometry3DModule& operator=(const CGeometry3DModule&) = delete;

  IGeometry3D* GetIGeometry3D() const { return m_Geometry; }
  IDesign* GetIDesign() const;

  // ---- Project data: the geometry's own; the module writes nothing itself.
  io::ReadError ReadData(const io::CBlock& block, const CDataExchangeContext& ctx,
                         IDesignManagerPasteContext* pasteContext) override;
  bool WriteData(io::CBlock& block, const CDataExchangeContext& ctx) const override;
  // The superseded forms: a consistency report ("0"), then -1 / false.
  io::ReadError ReadData(const io::CBlock& block, ReadMethod method, IDesignManagerPasteContext* pasteContext);
  bool WriteData(io::CBlock& block, ReadMethod method) const;

  // ---- The geometry's checks
  bool DoValidate(const VariableValues* values, IProgressMonitor* monitor);
  bool DoUpdate(QuorraCommand* cmd) override;
  void DoSynchronize(QuorraCommand* cmd) override;
  // "3D Model": the caption under which the module validates.
  bool DoesValidate(AString& text) const;

  // ---- Tree items, menus and the list page
  void OnAddInstance(IDesignInstance* instance);
  void OnRemoveInstance(IDesignInstance* instance);
  // Appends the instance's item's command target; always true.
  bool GetCommandTargets(IDesignInstance* instance, std::vector<CCmdTarget*>& targets) const;
  bool InsertMenuA() { return true; }
  void OnClearHistoryCommand() {}
  void* GetIDispatch() const { return nullptr; }
  void OnDeselectAll() {}
  // The "Model" page with a fresh list of all parts (made on first use).
  void GetListDlgPages(std::vector<CModuleListDlgPage*>& pages) override;

  // The item of an instance, or null.
  CModelItem* GetModelItem(IDesignInstance* instance) const;
  size_t GetNumItems() const { return m_Items.size(); }
  CGeometryPropertyListPage* GetListPage() const { return m_ListPage.get(); }

protected:
  virtual CModelItem* CreateModelItem(IDesignInstance* instance);
  using ItemMap = std::map<IDesignInstance*, CModelItem*>;
  ItemMap::const_iterator GetFirstFolder() const { return m_Items.begin(); }
  ItemMap::const_iterator GetLastFolder() const { return m_Items.end(); }

private:
  static void RemoveFromTree(CModelItem* item);

  IGeometry3D* m_Geometry;
  ItemMap m_Items;
  std::unique_ptr<CGeometryPropertyListPage> m_ListPage;
};
