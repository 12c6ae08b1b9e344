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

#include "host/plinth/AString.h"

using HMENU = struct HMENU__*;

inline constexpr unsigned MF_STRING = 0x0000;
inline constexpr unsigned MF_GRAYED = 0x0001;
inline constexpr unsigned MF_DISABLED = 0x0002;
inline constexpr unsigned MF_CHECKED = 0x0008;
inline constexpr unsigned MF_POPUP = 0x0010;
inline constexpr unsigned MF_SEPARATOR = 0x0800;
inline constexpr unsigned MF_BYPOSITION = 0x0400;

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
};
