// CMenu: a headless menu (MFC's menu object over a menu handle).
//
// A CMenu starts without a menu. CreateMenu / CreatePopupMenu make one; items
// are appended with AppendMenu; a popup item refers to another menu's handle,
// which the parent then owns (destroying the parent destroys it, as in Win32).
// The destructor destroys the attached menu; Detach hands the handle on.
//
//   CMenu m;
//   m.CreatePopupMenu();
//   m.AppendMenu(MF_STRING, 32001, L"Assign &Radiation");
//   m.AppendMenu(MF_SEPARATOR);
//   m.GetMenuItemCount();        // 2
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/plinth/AString.h"

using HMENU = struct HMENU__*;

inline constexpr unsigned MF_STRING = 0x0000;
inline constexpr unsigned MF_GRAYED = 0x0001;
inline constexpr unsigned MF_DISABLED = 0x0002;
inline constexpr unsigned MF_CHECKED = 0x0008;
inline constexpr unsigned MF_POPUP = 0x0010;
inline constexpr unsigned MF_SEPARATOR = 0x0800;
inline constexpr unsigned MF_BYPOSITION = 0x0400;
inline constexpr unsigned MF_BYCOMMAND = 0x0000;
inline constexpr unsigned MF_ENABLED = 0x0000;
inline constexpr unsigned MF_UNCHECKED = 0x0000;

class CMenu {
public:
  CMenu() = default;
  ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;

  // False when this object already holds a menu.
  bool CreateMenu();
  bool CreatePopupMenu();
  // Destroys the menu and its popups; false without a menu.
  bool DestroyMenu();
  bool Attach(HMENU menu);
  HMENU Detach();
  HMENU GetSafeHmenu() const { return m_hMenu; }
  static bool IsMenu(HMENU menu);

  // `idOrPopup` is the command id, or with MF_POPUP the popup's handle (a
  // handle that is not a live menu, or this menu itself, is refused).
  bool AppendMenu(unsigned flags, std::uintptr_t idOrPopup = 0, const AString& text = AString());
  // -1 without a menu.
  int GetMenuItemCount() const;
  // The command id; -1 for a popup or a bad position (unsigned, as in Win32).
  unsigned GetMenuItemID(int pos) const;
  // The text of an item (empty for a separator or a bad position).
  AString GetMenuString(int pos) const;
  unsigned GetMenuState(int pos) const;
  // The handle of a popup item, or null.
  HMENU GetSubMenuHandle(int pos) const;

  // Builds the menu of a menu resource (found along the resource chain):
  // a menu bar whose popups are the resource's popups. False when this object
  // holds a menu already or no module has the id.
  bool LoadMenu(unsigned resourceID);
  // The popup at `pos` as a menu object owned by this one (valid while this
  // object lives and the popup stays), or null.
  CMenu* GetSubMenu(int pos);
  // Inserts before `position` (MF_BYPOSITION; -1 or the count appends) or
  // before the item of command id `position` (MF_BYCOMMAND). False for a bad
  // position or popup.
  bool InsertMenu(unsigned position, unsigned flags, std::uintptr_t idOrPopup = 0, const AString& text = AString());
  // Deletes an item (a popup with its menu) by position or command id (the
  // first such item, popups searched too). False when there is none.
  bool DeleteMenu(unsigned position, unsigned flags);
  // Sets MF_GRAYED / MF_DISABLED / MF_CHECKED of an item; answers the previous
  // state bits, or -1 (as unsigned) when there is no such item.
  unsigned EnableMenuItem(unsigned position, unsigned flags);
  unsigned CheckMenuItem(unsigned position, unsigned flags);
  // The position of the item of a command id in this menu (not its popups), or -1.
  int FindMenuItemPosition(unsigned id) const;

private:
  std::vector<std::unique_ptr<CMenu>> m_SubMenus;
  bool m_bSubMenuView = false;  // a GetSubMenu view: never destroys the popup
};

// Copies the items of `source` (with `firstSubMenu`, of its first popup, the
// usual shape of a menu resource) into `base` before `position`, which then
// stands after the last inserted item. Popups are copied with their items.
// False when either menu is missing.
bool InsertMenuItemsIntoBaseMenu(CMenu& base, CMenu& source, int& position, bool firstSubMenu);
