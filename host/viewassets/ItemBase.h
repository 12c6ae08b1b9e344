// CItemBase: an item of the project tree (the host's IItem base for product
// items), and IProjectWindow: the tree the desktop shows.
//
// An item says what the tree shows (GetItemText, GetItemIcon) and answers the
// user's actions on it (select, double click, delete, rename, right-click
// menu). The project window keeps the items (not owned) in a tree, children in
// order, and sends them those actions.
//
//   class CSweepItem : public CItemBase {
//   public:
//     CSweepItem(IDesignInstance* inst) : CItemBase(inst, 1) {}
//     AString GetItemText() const override { return L"Sweep1"; }
//   };
//   CSweepItem item(instance);
//   window.InsertItem(&item, &setupItem, 1);
//   window.UserRenameItem(&item, L"Sweep2");   // CanRenameItem, then OnRenameItem
//
// An item that goes leaves its window and its parent on its own.
#pragma once

#include <unordered_map>
#include <vector>

#include "host/appframe/DesignInstance.h"
#include "host/plinth/AString.h"

class CMenu;
class IProjectWindow;

using HICON = struct HICON__*;
// An icon resource as a handle (the id is kept; nothing is drawn).
HICON AfxLoadIcon(unsigned resourceID);
unsigned GetIconResourceID(HICON icon);

class CItemBase : public IItem {
public:
  CItemBase(IDesignInstance* instance, int itemFlags);
  // Copies the instance and the flags; the copy is in no tree.
  CItemBase(const CItemBase& other);
  CItemBase& operator=(const CItemBase& other);
  ~CItemBase() override;

  // ---- What the tree shows ----
  virtual AString GetItemText() const = 0;
  virtual HICON GetItemIcon() const { return nullptr; }
  // Children are ordered by this number, then by insertion.
  virtual int GetOrderNumber() const { return 0; }
  // An interface of the item by name, or null.
  virtual void* GetInterface(const AString& name) { return nullptr; }

  // ---- The user's actions ----
  virtual void OnDoubleClickItem() {}
  virtual void OnSelectItem() {}
  virtual void OnDeselectItem() {}
  virtual bool CanDeleteItem() const { return false; }
  // Deletes what the item stands for; true when done.
  virtual bool OnDeleteItem() { return false; }
  virtual bool CanRenameItem() const { return false; }
  virtual bool OnRenameItem(const AString& newName) { return false; }
  // Adds the item's right-click entries to `menu` at `position` (moved past
  // them); true when it added any.
  virtual bool InsertRightClickMenuItems(CMenu& menu, int& position) { return false; }
  // Asks the window to redraw the item (both refresh operations, in order).
  virtual void Refresh(IProjectWindow* window);

  IDesignInstance* GetDesignInstance() const { return m_Instance; }
  int GetItemFlags() const { return m_ItemFlags; }
  // The window that shows the item, or null.
  IProjectWindow* GetProjectWindow() const { return m_Window; }

  // ---- IItem ----
  AString GetItemName() const override { return GetItemText(); }
  IItem* GetParentItem() const override { return m_Parent; }
  void GetChildItems(std::vector<IItem*>& out) const override;
  bool AddChildItem(IItem* child) override;
  bool RemoveChildItem(IItem* child) override;

private:
  friend class CProjectWindow;
  IDesignInstance* m_Instance;
  int m_ItemFlags;
  IItem* m_Parent = nullptr;
  std::vector<IItem*> m_Children;
  IProjectWindow* m_Window = nullptr;
};

class IProjectWindow {
public:
  virtual ~IProjectWindow() = default;

  // Adds `item` (not owned) under `parent` (null: a top item) with the item
  // flags; false when it is shown already, null, or the parent is not shown.
  virtual bool InsertItem(IItem* item, IItem* parent, int flags = 1) = 0;
  // Takes the item and its subtree out of the tree (the objects stay).
  virtual bool RemoveItem(IItem* item) = 0;
  // The two refresh operations (the item's look; its text).
  virtual bool RefreshItem(IItem* item) = 0;
  virtual bool RefreshItemText(IItem* item) = 0;

  virtual bool ContainsItem(const IItem* item) const = 0;
  // Children of `parent` (null: the top items) in tree order.
  virtual std::vector<IItem*> GetChildren(const IItem* parent) const = 0;
  virtual IItem* GetParent(const IItem* item) const = 0;

  // Selection: selecting tells the items (OnDeselectItem, then OnSelectItem).
  virtual bool SelectItem(IItem* item, bool additional = false) = 0;
  virtual void DeselectAll() = 0;
  virtual IItem* GetSelectedItem() const = 0;
  virtual std::vector<IItem*> GetSelectedItems() const = 0;
};

// The desktop's project tree.
class CProjectWindow : public IProjectWindow {
public:
  CProjectWindow() = default;
  ~CProjectWindow() override;
  CProjectWindow(const CProjectWindow&) = delete;
  CProjectWindow& operator=(const CProjectWindow&) = delete;

  bool InsertItem(IItem* item, IItem* parent, int flags = 1) override;
  bool RemoveItem(IItem* item) override;
  bool RefreshItem(IItem* item) override;
  bool RefreshItemText(IItem* item) override;
  bool ContainsItem(const IItem* item) const override;
  std::vector<IItem*> GetChildren(const IItem* parent) const override;
  IItem* GetParent(const IItem* item) const override;
  bool SelectItem(IItem* item, bool additional = false) override;
  void DeselectAll() override;
  IItem* GetSelectedItem() const override;
  std::vector<IItem*> GetSelectedItems() const override;

  // The flags an item was inserted with (-1 when not shown).
  int GetInsertFlags(const IItem* item) const;
  // How often each refresh operation ran for an item.
  int GetRefreshCount(const IItem* item) const;
  int GetTextRefreshCount(const IItem* item) const;
  // The text the tree shows for an item as of its last insert or text refresh.
  AString GetShownText(const IItem* item) const;
  // The tree as indented lines ("Design1", "  Model", ...), for tests.
  std::vector<AString> Dump() const;

  // ---- The user, in tests (false, with a reported failure, when the item is
  // not shown or refuses) ----
  bool UserSelect(IItem* item, bool additional = false);
  bool UserDoubleClick(IItem* item);
  bool UserRename(IItem* item, const AString& newName);
  bool UserDelete(IItem* item);
  // Builds the item's right-click menu into `menu` (a popup made here).
  bool UserRightClick(IItem* item, CMenu& menu);

private:
  struct Node {
    IItem* parent = nullptr;
    std::vector<IItem*> children;
    int flags = 0;
    int refreshes = 0;
    int textRefreshes = 0;
    AString shownText;
    bool selected = false;
  };
  void Detach(IItem* item);
  void Place(std::vector<IItem*>& siblings, IItem* item) const;
  bool Usable(IItem* item, const char* action) const;
  Node* NodeOf(const IItem* item);
  const Node* NodeOf(const IItem* item) const;
  std::unordered_map<const IItem*, Node> m_Nodes;
  std::vector<IItem*> m_Top;
  std::vector<IItem*> m_Selected;
};
