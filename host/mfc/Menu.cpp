/*
 * Keeps menus as plain data in one process-wide map from handle to item list, and a CMenu reaches
 * its data by looking up the handle it holds. A popup item stores just a handle, so a menu bar is
 * a tree of map entries, and destroying, copying, searching and building all recurse along those
 * handles. The tree stays sound because a popup gets at most one parent and may not contain the
 * menu it is added to. Code that changes items has to keep both rules, or a popup could be
 * destroyed twice or a search could run forever.
 */
#include "host/mfc/Menu.h"

#include "host/mfc/ResourceModule.h"

#include <map>
#include <memory>
#include <vector>

namespace {

struct MenuItem {
  unsigned flags = 0;
  unsigned id = 0;
  AString text;
  // Copying a MenuItem copies this handle and not the popup behind it, so a second tree needs Copy
  // to get popups of its own.
  HMENU popup = nullptr;
};

struct MenuData {
  bool popup = false;
  std::vector<MenuItem> items;
};

// Live menus by handle. The handle is the address of the menu's data.
std::map<HMENU, std::unique_ptr<MenuData>>& Menus() {
  static std::map<HMENU, std::unique_ptr<MenuData>> menus;
  return menus;
}

// A handle is only used as a key here and is not dereferenced, so a null or destroyed one gives
// null.
MenuData* Find(HMENU h) {
  auto it = Menus().find(h);
  return it == Menus().end() ? nullptr : it->second.get();
}

HMENU Make(bool popup) {
  auto data = std::make_unique<MenuData>();
  data->popup = popup;
  // The data sits on the heap, so moving the unique_ptr into the map leaves its address, and with
  // it the handle, unchanged.
  HMENU h = reinterpret_cast<HMENU>(data.get());
  Menus()[h] = std::move(data);
  return h;
}

void Destroy(HMENU h) {
  auto it = Menus().find(h);
  if (it == Menus().end()) return;
  // The entry leaves the map before its popups are destroyed. The local pointer keeps the item
  // list alive for the loop while the recursive calls erase further entries.
  std::unique_ptr<MenuData> data = std::move(it->second);
  Menus().erase(it);
  for (const auto& item : data->items)
    if (item.popup) Destroy(item.popup);
}

// True when `inner` is `outer` or one of its popups (appending would make a cycle).
bool Contains(HMENU outer, HMENU inner) {
  if (outer == inner) return true;
  MenuData* d = Find(outer);
  if (!d) return false;
  for (const auto& item : d->items)
    if (item.popup && Contains(item.popup, inner)) return true;
  return false;
}

bool IsOwnedPopup(HMENU h) {
  // Items have no link back to a parent, so this scans the items of all live menus.
  for (const auto& [handle, data] : Menus())
    for (const auto& item : data->items)
      if (item.popup == h) return true;
  return false;
}

// The item AppendMenu and InsertMenu put into `menu`: a command id, or with
// MF_POPUP a popup handle. False when the popup is no menu, holds `menu`
// (a cycle) or belongs to a menu already.
bool MakeMenuItem(HMENU menu, unsigned flags, std::uintptr_t idOrPopup, const AString& text, MenuItem& item) {
  item.flags = flags;
  if (flags & MF_POPUP) {
    HMENU sub = reinterpret_cast<HMENU>(idOrPopup);
    // The null and liveness test comes first. If menu A holds popup B, adding A to B is refused
    // because Contains(A, B) is true; adding B to a third menu is refused because A already owns
    // it.
    if (!CMenu::IsMenu(sub) || Contains(sub, menu) || IsOwnedPopup(sub)) return false;
    item.popup = sub;
  } else {
    item.id = static_cast<unsigned>(idOrPopup);
  }
  if (!(flags & MF_SEPARATOR)) item.text = text;
  return true;
}

}  // namespace

CMenu::~CMenu() {
  // Wrappers handed out by GetSubMenu let go of their popups first, since those belong to the menu
  // tree. After that a view just forgets its handle, while any other object destroys its menu.
  for (auto& m : m_SubMenus) m->Detach();
  if (m_bSubMenuView)
    Detach();
  else
    DestroyMenu();
}

bool CMenu::CreateMenu() {
  if (m_hMenu) return false;
  m_hMenu = Make(false);
  return true;
}

bool CMenu::CreatePopupMenu() {
  if (m_hMenu) return false;
  m_hMenu = Make(true);
  return true;
}

bool CMenu::DestroyMenu() {
  if (!m_hMenu) return false;
  // A popup owned by a parent menu goes with the parent.
  if (!IsOwnedPopup(m_hMenu)) Destroy(m_hMenu);
  // The handle is dropped in both cases, so a popup that has a parent lives on in the map although
  // this object no longer refers to it.
  m_hMenu = nullptr;
  return true;
}

bool CMenu::Attach(HMENU menu) {
  if (m_hMenu || !IsMenu(menu)) return false;
  m_hMenu = menu;
  return true;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  m_hMenu = nullptr;
  return h;
}

bool CMenu::IsMenu(HMENU menu) { return menu && Find(menu) != nullptr; }

bool CMenu::AppendMenu(unsigned flags, std::uintptr_t idOrPopup, const AString& text) {
  MenuData* d = Find(m_hMenu);
  if (!d) return false;
  MenuItem item;
  if (!MakeMenuItem(m_hMenu, flags, idOrPopup, text, item)) return false;
  d->items.push_back(std::move(item));
  return true;
}

int CMenu::GetMenuItemCount() const {
  MenuData* d = Find(m_hMenu);
  return d ? static_cast<int>(d->items.size()) : -1;
}

unsigned CMenu::GetMenuItemID(int pos) const {
  MenuData* d = Find(m_hMenu);
  // The sign test has to come before the lookup, because the cast to size_t would turn a negative
  // position into a huge index.
  if (!d || pos < 0 || pos >= static_cast<int>(d->items.size())) return static_cast<unsigned>(-1);
  const MenuItem& item = d->items[static_cast<size_t>(pos)];
  return item.popup ? static_cast<unsigned>(-1) : item.id;
}

AString CMenu::GetMenuString(int pos) const {
  MenuData* d = Find(m_hMenu);
  if (!d || pos < 0 || pos >= static_cast<int>(d->items.size())) return AString();
  return d->items[static_cast<size_t>(pos)].text;
}

unsigned CMenu::GetMenuState(int pos) const {
  MenuData* d = Find(m_hMenu);
  if (!d || pos < 0 || pos >= static_cast<int>(d->items.size())) return static_cast<unsigned>(-1);
  return d->items[static_cast<size_t>(pos)].flags;
}

HMENU CMenu::GetSubMenuHandle(int pos) const {
  MenuData* d = Find(m_hMenu);
  if (!d || pos < 0 || pos >= static_cast<int>(d->items.size())) return nullptr;
  return d->items[static_cast<size_t>(pos)].popup;
}

namespace {

// The item at `position` of `flags`' kind: (menu data, index), searching
// popups for a command id.
std::pair<MenuData*, size_t> Locate(HMENU h, unsigned position, unsigned flags) {
  MenuData* d = Find(h);
  if (!d) return {nullptr, 0};
  if (flags & MF_BYPOSITION) {
    // By position, only this menu's own items count; popups are not entered.
    if (position >= d->items.size()) return {nullptr, 0};
    return {d, position};
  }
  // The menu's own items are checked before any popup is entered, so a command here wins over one
  // with the same id inside a popup that stands earlier. Popups and separators are skipped,
  // otherwise a search for id 0 could hit them.
  for (size_t i = 0; i < d->items.size(); ++i) {
    const MenuItem& item = d->items[i];
    if (!item.popup && !(item.flags & MF_SEPARATOR) && item.id == position) return {d, i};
  }
  for (const MenuItem& item : d->items)
    if (item.popup)
      if (auto found = Locate(item.popup, position, flags); found.first) return found;
  return {nullptr, 0};
}

// A deep copy of a menu's items into a new menu.
HMENU Copy(HMENU from) {
  MenuData* src = Find(from);
  // An unknown handle gives a new, empty popup, so the caller still gets a live menu.
  HMENU to = Make(src ? src->popup : true);
  if (!src) return to;
  // The vector copy still refers to the source's popups. Each handle is then replaced by a fresh
  // copy, so the two trees share nothing and can be destroyed separately.
  std::vector<MenuItem> items = src->items;
  for (MenuItem& item : items)
    if (item.popup) item.popup = Copy(item.popup);
  Find(to)->items = std::move(items);
  return to;
}

// Builds the items of a resource from `i` up to the matching end.
void Build(HMENU h, const MenuResource& r, size_t& i) {
  MenuData* d = Find(h);
  while (i < r.items.size()) {
    // The index is shared with the nested calls, so each call goes on where the inner one stopped.
    // For popup, command, end, command, the outer call takes entry 0, the inner one takes 1 and 2
    // and returns at the end mark, and entry 3 lands in the outer menu.
    const MenuItemResource& res = r.items[i++];
    if (res.end) return;
    MenuItem item;
    item.flags = res.flags;
    if (res.popup) {
      item.flags |= MF_POPUP;
      item.popup = Make(true);
      item.text = res.text ? res.text : L"";
      Build(item.popup, r, i);
      d = Find(h);
    } else if (!res.text && res.id == 0) {
      item.flags |= MF_SEPARATOR;
    } else {
      item.id = res.id;
      item.text = res.text ? res.text : L"";
    }
    d->items.push_back(std::move(item));
  }
}

}  // namespace

bool CMenu::LoadMenu(unsigned resourceID) {
  if (m_hMenu) return false;
  const MenuResource* r = AfxFindMenuResource(resourceID);
  if (!r) return false;
  // The menu is made only after the resource was found, so a failed load leaves this object empty
  // and usable for another try.
  m_hMenu = Make(false);
  size_t i = 0;
  Build(m_hMenu, *r, i);
  return true;
}

CMenu* CMenu::GetSubMenu(int pos) {
  HMENU h = GetSubMenuHandle(pos);
  if (!h) return nullptr;
  for (auto& m : m_SubMenus)
    if (m->m_hMenu == h) return m.get();
  // Drop wrappers of popups that went.
  std::erase_if(m_SubMenus, [](auto& m) {
    if (IsMenu(m->m_hMenu)) return false;
    m->Detach();
    return true;
  });
  auto m = std::make_unique<CMenu>();
  m->m_hMenu = h;
  // The mark makes the wrapper's destructor release the popup, which still belongs to its parent.
  m->m_bSubMenuView = true;
  m_SubMenus.push_back(std::move(m));
  return m_SubMenus.back().get();
}

bool CMenu::InsertMenu(unsigned position, unsigned flags, std::uintptr_t idOrPopup, const AString& text) {
  MenuData* d = Find(m_hMenu);
  if (!d) return false;
  // By position, the end is kept unless an existing item is named: with three items, 1 inserts
  // before the second, while 3 or -1 appends.
  size_t at = d->items.size();
  if (flags & MF_BYPOSITION) {
    if (position != static_cast<unsigned>(-1) && position < d->items.size()) at = position;
  } else {
    // Unlike DeleteMenu, this looks for the command in this menu only and not in its popups.
    int found = FindMenuItemPosition(position);
    if (found < 0) return false;
    at = static_cast<size_t>(found);
  }
  MenuItem item;
  // MF_BYPOSITION only tells how to read the position, so it is kept out of the item's stored
  // flags.
  if (!MakeMenuItem(m_hMenu, flags & ~MF_BYPOSITION, idOrPopup, text, item)) return false;
  d = Find(m_hMenu);
  d->items.insert(d->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  return true;
}

bool CMenu::DeleteMenu(unsigned position, unsigned flags) {
  auto [d, i] = Locate(m_hMenu, position, flags);
  if (!d) return false;
  // Read before the erase, since the handle goes with the item and the popup's data would
  // otherwise stay in the map.
  HMENU popup = d->items[i].popup;
  d->items.erase(d->items.begin() + static_cast<std::ptrdiff_t>(i));
  if (popup) Destroy(popup);
  return true;
}

unsigned CMenu::EnableMenuItem(unsigned position, unsigned flags) {
  auto [d, i] = Locate(m_hMenu, position, flags);
  if (!d) return static_cast<unsigned>(-1);
  unsigned before = d->items[i].flags & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together and the others are kept. An item with flags 0x9 (grayed and
  // checked) that is enabled with 0 answers 0x1 and is left with 0x8.
  d->items[i].flags = (d->items[i].flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return before;
}

unsigned CMenu::CheckMenuItem(unsigned position, unsigned flags) {
  auto [d, i] = Locate(m_hMenu, position, flags);
  if (!d) return static_cast<unsigned>(-1);
  unsigned before = d->items[i].flags & MF_CHECKED;
  d->items[i].flags = (d->items[i].flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return before;
}

int CMenu::FindMenuItemPosition(unsigned id) const {
  MenuData* d = Find(m_hMenu);
  if (!d) return -1;
  for (size_t i = 0; i < d->items.size(); ++i)
    if (!d->items[i].popup && !(d->items[i].flags & MF_SEPARATOR) && d->items[i].id == id) return static_cast<int>(i);
  return -1;
}

bool InsertMenuItemsIntoBaseMenu(CMenu& base, CMenu& source, int& position, bool firstSubMenu) {
  HMENU from = firstSubMenu ? source.GetSubMenuHandle(0) : source.GetSafeHmenu();
  MenuData* src = Find(from);
  if (!src || !Find(base.GetSafeHmenu())) return false;
  int count = base.GetMenuItemCount();
  // A position outside the menu means the end.
  if (position < 0 || position > count) position = count;
  // Working on a copy leaves the source untouched and also allows source and base to be the same
  // menu.
  std::vector<MenuItem> items = src->items;
  for (MenuItem& item : items) {
    if (item.popup) item.popup = Copy(item.popup);
    MenuData* d = Find(base.GetSafeHmenu());
    d->items.insert(d->items.begin() + position, std::move(item));
    // Moving on after each insert keeps the source's order: two items put in at 1 land at 1 and 2,
    // and the position ends at 3.
    ++position;
  }
  return true;
}
