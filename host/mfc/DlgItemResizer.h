// CDlgItemResizer: keeps a dialog's controls placed when the dialog is resized.
//
// Each registered control has anchor flags and four percentages (left, top,
// right, bottom: how much of the size change each edge follows, 100 by
// default). Layout(cx, cy) places the controls for a new client size from
// their rectangles at the first layout after registration:
//   k_StretchWidth (0x1)  the right edge follows the width change;
//   k_StretchHeight (0x2) the bottom edge follows the height change;
//   k_MoveDown (0x8)      the control moves with the height change (unless it
//                         stretches in height);
//   k_MoveRight (0x200)   the control moves with the width change.
// So 15 grows a grid both ways, 8 keeps a row of controls under it, and 520
// keeps buttons in the bottom-right corner. Every layout is counted.
//
//   m_Resizer.Reset();
//   m_Resizer.Add(GetDlgItem(4050), 15, CRect(100, 100, 100, 100), AString());
//   m_Resizer.Add(GetDlgItem(IDOK), 520, CRect(100, 100, 100, 100), AString());
//   m_Resizer.Layout(cx, cy);                    // from OnSize
#pragma once

#include <vector>

#include "host/mfc/Wnd.h"

class CDlgItemResizer {
public:
  static constexpr unsigned k_StretchWidth = 0x1;
  static constexpr unsigned k_StretchHeight = 0x2;
  static constexpr unsigned k_MoveDown = 0x8;
  static constexpr unsigned k_MoveRight = 0x200;

  struct Item {
    CWnd* wnd = nullptr;
    unsigned flags = 0;
    CRect percents;
    AString name;
    CRect original;
  };

  // Forgets every control and the base size.
  void Reset();
  // Registers a control (not owned; null is ignored and answers false).
  bool Add(CWnd* wnd, unsigned flags, const CRect& percents = CRect(100, 100, 100, 100), const AString& name = AString());
  // Places the controls for a client size; the first call only records it
  // as the base size (and the controls' rectangles).
  void Layout(int cx, int cy);
  const std::vector<Item>& GetItems() const { return m_Items; }
  int GetLayoutCount() const { return m_Layouts; }
  CSize GetBaseSize() const { return m_Base; }

private:
  std::vector<Item> m_Items;
  CSize m_Base;
  bool m_HasBase = false;
  int m_Layouts = 0;
};
