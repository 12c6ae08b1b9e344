// The "Boundaries" and "Excitations" folders of a design instance's project
// tree and the items of their boundaries.
//
// BoundaryFolder holds one BoundaryItem per UI boundary of its kind; a
// boundary group's item holds the items of its members one level deeper
// (CBoundaryFolderUtil is the nesting shared by folders and group items).
// The module asks each folder to follow each UI boundary after every command
// (SynchronizeFolder), so items follow the module's order. Items select,
// rename, delete and edit their boundary through the module's commands.
//
//   auto* folder = new CMyFolder(&module, new CMyCmdTarget, instance, 0, /*excitations=*/false);
//   folder->SynchronizeFolder(ui);         // item made (or dropped when its boundary is gone)
//   folder->FindItem(ui)->OnRenameItem(L"Feed");
//
// The folder owns its command target and its items; the module owns the folder.
#pragma once

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/appframe/DesignInstance.h"

class BoundaryCmdTarget;
class BoundaryItem;
class CBoundaryModule;
class CUIBoundary;

class CBoundaryFolderUtil {
public:
  CBoundaryFolderUtil(IDesignInstance* instance, int level) : m_Instance(instance), m_Level(level) {}
  CBoundaryFolderUtil(const CBoundaryFolderUtil&) = delete;
  CBoundaryFolderUtil& operator=(const CBoundaryFolderUtil&) = delete;
  virtual ~CBoundaryFolderUtil();

  // The item of a UI boundary (the product's class; a group item is also a
  // CBoundaryFolderUtil). The caller owns it.
  virtual BoundaryItem* CreateItem(CUIBoundary* ui) = 0;
  // Whether the UI boundary belongs directly under this node.
  virtual bool IsMyChild(CUIBoundary* ui) const = 0;

  // The item of the UI boundary here or in a group below, or null.
  BoundaryItem* FindItem(const CUIBoundary* ui) const;
  // Inserts the UI boundary's item under `parent` (a folder or group item;
  // else "pFolder" is reported), its group's item first when missing.
  BoundaryItem* InsertItem(CUIBoundary* ui, IItem* parent);
  bool RemoveItem(CUIBoundary* ui);
  bool RemoveInvalidChildItem(CUIBoundary* ui);
  void RemoveAllSubItems();
  void GetSubItemNames(std::vector<AString>& names) const;
  const std::list<IItem*>& GetSubItems() const { return m_SubItems; }
  int GetLevel() const { return m_Level; }
  IDesignInstance* GetDesignInstance() const { return m_Instance; }

protected:
  BoundaryItem* IsDirectChildItem(const CUIBoundary* ui) const;
  void AddSubItem(IItem* item);
  void RemoveSubItem(IItem* item);
  // The tree item this node is (the folder or the group item itself).
  virtual IItem* AsTreeItem() = 0;

private:
  std::list<IItem*> m_SubItems;
  // Indexes over the sub-items, so that following every UI boundary after
  // every command stays linear: where each item stands, the item of each UI
  // boundary, and the group items (searched below) in order.
  std::unordered_map<const IItem*, std::list<IItem*>::iterator> m_Positions;
  std::unordered_map<const CUIBoundary*, BoundaryItem*> m_ByUI;
  std::list<CBoundaryFolderUtil*> m_Groups;
  IDesignInstance* m_Instance;
  int m_Level;
};

class BoundaryFolder : public CTreeItem, public CBoundaryFolderUtil {
public:
  // Takes the command target and binds it to the module and to this folder.
  BoundaryFolder(CBoundaryModule* module, BoundaryCmdTarget* target, IDesignInstance* instance, int flags,
                 bool excitations);
  ~BoundaryFolder() override;

  AString GetItemName() const override;
  CBoundaryModule* GetModule() const { return m_Module; }
  BoundaryCmdTarget* GetCmdTarget() const { return m_Target.get(); }
  bool GetIsExcitationFolder() const { return m_Excitations; }
  void Enable(bool on) { m_Enabled = on; }
  bool IsEnabled() const { return m_Enabled; }

  // The item of the UI boundary while its boundary is stored, else none.
  virtual void SynchronizeFolder(CUIBoundary* ui);
  // Top-level boundaries belong to the folder.
  bool IsMyChild(CUIBoundary* ui) const override;
  BoundaryItem* CreateItem(CUIBoundary* ui) override;
  int GetRefreshCount() const { return m_Refreshes; }
  // Opens the design's list dialog on the folder's page (1 boundaries,
  // 2 excitations).
  virtual void OnDoubleClickItem();

protected:
  IItem* AsTreeItem() override { return this; }

private:
  CBoundaryModule* m_Module;
  std::unique_ptr<BoundaryCmdTarget> m_Target;
  bool m_Excitations;
  bool m_Enabled = true;
  int m_Refreshes = 0;
};

class BoundaryItem : public CTreeItem {
public:
  BoundaryItem(CUIBoundary* ui, CBoundaryModule* module, IDesignInstance* instance);

  AString GetItemName() const override;
  const CUIBoundary* GetUIBoundary() const { return m_UI; }
  CUIBoundary* GetUIBoundaryForEdit() { return m_UI; }
  CBoundaryModule* GetBoundaryModule() const { return m_Module; }

  // Opens the boundary dialog on a copy of the boundary.
  virtual void OnDoubleClickItem();
  virtual void OnSelectItem();
  virtual void OnDeselectItem();
  virtual bool CanDeleteItem() const { return true; }
  // The module's delete command for this boundary.
  virtual bool OnDeleteItem();
  virtual bool CanRenameItem() const { return true; }
  // The rename command (old name, new name) when the store accepts the
  // name; otherwise the store's messages are shown and false.
  virtual bool OnRenameItem(const AString& newName);

private:
  CUIBoundary* m_UI;
  CBoundaryModule* m_Module;
  IDesignInstance* m_Instance;
};
