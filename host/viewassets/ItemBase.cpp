/*
 * Keeps a tree of project items in memory together with the window that shows it; refreshing only
 * updates counters and stored text. There are two structures: each CItemBase has its own child
 * list and parent link, and the window has a node per shown item with its parent, children and
 * text. InsertItem and RemoveItem change both, while AddChildItem and RemoveChildItem change only
 * the items' side. Neither side owns the other, so each destructor clears the links that point
 * back to it. The User methods first check that the item is shown, then pass the action to the
 * item's own handler.
 */
#include "host/viewassets/ItemBase.h"

#include <algorithm>
#include <cstdint>

#include "host/mfc/Menu.h"
#include "host/mfc/Wnd.h"

// The handle is the resource number itself, cast to a pointer type, which is how GetIconResourceID
// can turn it back; no icon is loaded.
HICON AfxLoadIcon(unsigned resourceID) { return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(resourceID)); }
unsigned GetIconResourceID(HICON icon) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(icon)); }

// ---- CItemBase ----------------------------------------------------------------

CItemBase::CItemBase(IDesignInstance* instance, int itemFlags) : m_Instance(instance), m_ItemFlags(itemFlags) {}

// Window, parent and children are left out: those links match entries that name the original, not
// the copy.
CItemBase::CItemBase(const CItemBase& other) : IItem(other), m_Instance(other.m_Instance), m_ItemFlags(other.m_ItemFlags) {}

// The target keeps its own place in the tree; only the instance and the flags change.
CItemBase& CItemBase::operator=(const CItemBase& other) {
  m_Instance = other.m_Instance;
  m_ItemFlags = other.m_ItemFlags;
  return *this;
}

CItemBase::~CItemBase() {
  // This also drops the nodes of everything below the item, and unlinks it from the parent the
  // window knew. The next line covers a parent link that is still set after that.
  if (m_Window) m_Window->RemoveItem(this);
  if (m_Parent) m_Parent->RemoveChildItem(this);
  // Children are not deleted. Clearing their link keeps a child that is destroyed later from
  // calling into this dead parent.
  for (IItem* c : m_Children)
    if (auto* ci = dynamic_cast<CItemBase*>(c); ci && ci->m_Parent == this) ci->m_Parent = nullptr;
}

void CItemBase::Refresh(IProjectWindow* window) {
  if (!window) return;
  window->RefreshItem(this);
  window->RefreshItemText(this);
}

void CItemBase::GetChildItems(std::vector<IItem*>& out) const { out.insert(out.end(), m_Children.begin(), m_Children.end()); }

bool CItemBase::AddChildItem(IItem* child) {
  if (!child || child == this || std::find(m_Children.begin(), m_Children.end(), child) != m_Children.end()) return false;
  m_Children.push_back(child);
  if (auto* ci = dynamic_cast<CItemBase*>(child)) ci->m_Parent = this;
  return true;
}

bool CItemBase::RemoveChildItem(IItem* child) {
  auto it = std::find(m_Children.begin(), m_Children.end(), child);
  if (it == m_Children.end()) return false;
  m_Children.erase(it);
  // A child that has since been added to another parent keeps that newer link.
  if (auto* ci = dynamic_cast<CItemBase*>(child); ci && ci->m_Parent == this) ci->m_Parent = nullptr;
  return true;
}

// ---- CProjectWindow -------------------------------------------------------------

CProjectWindow::~CProjectWindow() {
  // Items may outlive the window; one still pointing here would call RemoveItem on a destroyed
  // window from its destructor.
  for (auto& [item, node] : m_Nodes)
    if (auto* ci = dynamic_cast<CItemBase*>(const_cast<IItem*>(item)); ci && ci->m_Window == this) ci->m_Window = nullptr;
}

CProjectWindow::Node* CProjectWindow::NodeOf(const IItem* item) {
  auto it = m_Nodes.find(item);
  return it == m_Nodes.end() ? nullptr : &it->second;
}

const CProjectWindow::Node* CProjectWindow::NodeOf(const IItem* item) const {
  auto it = m_Nodes.find(item);
  return it == m_Nodes.end() ? nullptr : &it->second;
}

// Inserts before the first sibling with a greater order number, so equal numbers stay in insertion
// order: a new 10 among 0, 10, 20 lands between the old 10 and the 20. Items that are not a
// CItemBase count as 0.
void CProjectWindow::Place(std::vector<IItem*>& siblings, IItem* item) const {
  auto order = [](const IItem* i) {
    auto* ci = dynamic_cast<const CItemBase*>(i);
    return ci ? ci->GetOrderNumber() : 0;
  };
  int mine = order(item);
  auto at = std::find_if(siblings.begin(), siblings.end(), [&](const IItem* s) { return order(s) > mine; });
  siblings.insert(at, item);
}

bool CProjectWindow::InsertItem(IItem* item, IItem* parent, int flags) {
  // An item can be shown only once, and its parent must be shown before it.
  if (!item || item == parent || NodeOf(item) || (parent && !NodeOf(parent))) return false;
  Node node;
  node.parent = parent;
  node.flags = flags;
  node.shownText = item->GetItemName();
  m_Nodes.emplace(item, std::move(node));
  Place(parent ? NodeOf(parent)->children : m_Top, item);
  // The answer is ignored because the item may already be in the parent's child list, which
  // AddChildItem refuses as a duplicate.
  if (parent) parent->AddChildItem(item);
  if (auto* ci = dynamic_cast<CItemBase*>(item)) ci->m_Window = this;
  return true;
}

// Drops the nodes of a whole subtree, children first, and deselects them without calling
// OnDeselectItem. The entry in the parent's list is left to RemoveItem, and the items below keep
// their links to each other.
void CProjectWindow::Detach(IItem* item) {
  Node* n = NodeOf(item);
  if (!n) return;
  for (IItem* c : std::vector<IItem*>(n->children)) Detach(c);
  n = NodeOf(item);
  std::erase(m_Selected, item);
  if (auto* ci = dynamic_cast<CItemBase*>(item); ci && ci->m_Window == this) ci->m_Window = nullptr;
  m_Nodes.erase(item);
}

bool CProjectWindow::RemoveItem(IItem* item) {
  Node* n = NodeOf(item);
  if (!n) return false;
  // Read before Detach, which erases the node that n points to.
  IItem* parent = n->parent;
  std::vector<IItem*>& siblings = parent ? NodeOf(parent)->children : m_Top;
  std::erase(siblings, item);
  Detach(item);
  if (parent) parent->RemoveChildItem(item);
  return true;
}

bool CProjectWindow::RefreshItem(IItem* item) {
  Node* n = NodeOf(item);
  if (!n) return false;
  ++n->refreshes;
  return true;
}

bool CProjectWindow::RefreshItemText(IItem* item) {
  Node* n = NodeOf(item);
  if (!n) return false;
  ++n->textRefreshes;
  // The window shows this stored copy, so a changed item name appears only after a text refresh.
  n->shownText = item->GetItemName();
  return true;
}

bool CProjectWindow::ContainsItem(const IItem* item) const { return NodeOf(item) != nullptr; }

std::vector<IItem*> CProjectWindow::GetChildren(const IItem* parent) const {
  // Null asks for the top level; an item that is not shown gives an empty list.
  if (!parent) return m_Top;
  const Node* n = NodeOf(parent);
  return n ? n->children : std::vector<IItem*>();
}

IItem* CProjectWindow::GetParent(const IItem* item) const {
  const Node* n = NodeOf(item);
  return n ? n->parent : nullptr;
}

bool CProjectWindow::SelectItem(IItem* item, bool additional) {
  if (!NodeOf(item)) return false;
  if (!additional) {
    // Loops over a copy because the body erases from m_Selected. Each item leaves the selection
    // before its handler runs, so the handler already sees it gone.
    for (IItem* s : std::vector<IItem*>(m_Selected))
      if (s != item) {
        std::erase(m_Selected, s);
        if (auto* ci = dynamic_cast<CItemBase*>(s)) ci->OnDeselectItem();
      }
  }
  // An item already selected keeps its position: adding A again to A, B leaves B as the answer of
  // GetSelectedItem. OnSelectItem is called even then.
  if (std::find(m_Selected.begin(), m_Selected.end(), item) == m_Selected.end()) m_Selected.push_back(item);
  if (auto* ci = dynamic_cast<CItemBase*>(item)) ci->OnSelectItem();
  return true;
}

void CProjectWindow::DeselectAll() {
  std::vector<IItem*> was;
  // Emptied first, so the handlers see no selection.
  was.swap(m_Selected);
  for (IItem* s : was)
    if (auto* ci = dynamic_cast<CItemBase*>(s)) ci->OnDeselectItem();
}

IItem* CProjectWindow::GetSelectedItem() const { return m_Selected.empty() ? nullptr : m_Selected.back(); }
std::vector<IItem*> CProjectWindow::GetSelectedItems() const { return m_Selected; }

int CProjectWindow::GetInsertFlags(const IItem* item) const {
  const Node* n = NodeOf(item);
  // -1 marks an item that is not shown, since 0 can be a real flags value.
  return n ? n->flags : -1;
}

int CProjectWindow::GetRefreshCount(const IItem* item) const {
  const Node* n = NodeOf(item);
  return n ? n->refreshes : 0;
}

int CProjectWindow::GetTextRefreshCount(const IItem* item) const {
  const Node* n = NodeOf(item);
  return n ? n->textRefreshes : 0;
}

AString CProjectWindow::GetShownText(const IItem* item) const {
  const Node* n = NodeOf(item);
  return n ? n->shownText : AString();
}

std::vector<AString> CProjectWindow::Dump() const {
  std::vector<AString> out;
  // The lambda takes itself as an argument in order to recurse. Each level indents by two spaces,
  // so depth 2 gives four. Every listed item has a node, so the lookup needs no null check.
  auto walk = [&](auto& self, const std::vector<IItem*>& items, int depth) -> void {
    for (IItem* i : items) {
      out.push_back(AString(static_cast<size_t>(depth * 2), L' ') + GetShownText(i));
      self(self, NodeOf(i)->children, depth + 1);
    }
  };
  walk(walk, m_Top, 0);
  return out;
}

bool CProjectWindow::Usable(IItem* item, const char* action) const {
  if (NodeOf(item)) return true;
  ReportUiFailure(AString::Formatted(L"cannot %s an item the project tree does not show", action));
  return false;
}

bool CProjectWindow::UserSelect(IItem* item, bool additional) { return Usable(item, "select") && SelectItem(item, additional); }

bool CProjectWindow::UserDoubleClick(IItem* item) {
  if (!Usable(item, "double-click")) return false;
  if (auto* ci = dynamic_cast<CItemBase*>(item)) ci->OnDoubleClickItem();
  return true;
}

bool CProjectWindow::UserRename(IItem* item, const AString& newName) {
  if (!Usable(item, "rename")) return false;
  auto* ci = dynamic_cast<CItemBase*>(item);
  if (!ci || !ci->CanRenameItem()) {
    ReportUiFailure(L"cannot rename \"" + item->GetItemName() + L"\": the item cannot be renamed");
    return false;
  }
  // A refusal by the item itself gives false without a reported failure, and the shown text stays
  // as it was.
  if (!ci->OnRenameItem(newName)) return false;
  RefreshItemText(item);
  return true;
}

bool CProjectWindow::UserDelete(IItem* item) {
  if (!Usable(item, "delete")) return false;
  auto* ci = dynamic_cast<CItemBase*>(item);
  if (!ci || !ci->CanDeleteItem()) {
    ReportUiFailure(L"cannot delete \"" + item->GetItemName() + L"\": the item cannot be deleted");
    return false;
  }
  // Removing the item is left to its handler. Nothing here touches the item afterwards, so the
  // handler may destroy it.
  return ci->OnDeleteItem();
}

bool CProjectWindow::UserRightClick(IItem* item, CMenu& menu) {
  if (!Usable(item, "right-click")) return false;
  if (!menu.GetSafeHmenu()) menu.CreatePopupMenu();
  // Starts after the entries the menu already has: with three present, the position is 3.
  int position = menu.GetMenuItemCount();
  auto* ci = dynamic_cast<CItemBase*>(item);
  return ci && ci->InsertRightClickMenuItems(menu, position);
}
