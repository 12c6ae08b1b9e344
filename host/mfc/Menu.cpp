#include "host/mfc/Menu.h"

#include <map>
#include <memory>
#include <vector>

namespace {

struct MenuItem {
  unsigned flags = 0;
  unsigned id = 0;
  AString text;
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

MenuData* Find(HMENU h) {
  auto it = Menus().find(h);
  return it == Menus().end() ? nullptr : it->second.get();
}

HMENU Make(bool popup) {
  auto data = std::make_unique<MenuData>();
  data->popup = popup;
  HMENU h = reinterpret_cast<HMENU>(data.get());
  Menus()[h] = std::move(data);
  return h;
}

void Destroy(HMENU h) {
  auto it = Menus().find(h);
  if (it == Menus().end()) return;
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
  for (const auto& [handle, data] : Menus())
    for (const auto& item : data->items)
      if (item.popup == h) return true;
  return false;
}

}  // namespace

CMenu::~CMenu() { DestroyMenu(); }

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
  item.flags = flags;
  if (flags & MF_POPUP) {
    HMENU sub = reinterpret_cast<HMENU>(idOrPopup);
    if (!IsMenu(sub) || Contains(sub, m_hMenu) || IsOwnedPopup(sub)) return false;
    item.popup = sub;
  } else {
    item.id = static_cast<unsigned>(idOrPopup);
  }
  if (!(flags & MF_SEPARATOR)) item.text = text;
  d->items.push_back(std::move(item));
  return true;
}

int CMenu::GetMenuItemCount() const {
  MenuData* d = Find(m_hMenu);
  return d ? static_cast<int>(d->items.size()) : -1;
}

unsigned CMenu::GetMenuItemID(int pos) const {
  MenuData* d = Find(m_hMenu);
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
