/*
 * Moves and stretches registered windows as the layout size changes, working from the rectangles
 * stored at the base size so that rounding does not build up over repeated calls.
 */
#include "host/mfc/DlgItemResizer.h"

void CDlgItemResizer::Reset() {
  m_Items.clear();
  m_HasBase = false;
  m_Base = CSize{};
}

bool CDlgItemResizer::Add(CWnd* wnd, unsigned flags, const CRect& percents, const AString& name) {
  if (!wnd) return false;
  Item item;
  item.wnd = wnd;
  item.flags = flags;
  item.percents = percents;
  item.name = name;
  wnd->GetWindowRect(&item.original);
  m_Items.push_back(item);
  return true;
}

void CDlgItemResizer::Layout(int cx, int cy) {
  ++m_Layouts;
  if (!m_HasBase) {
    m_Base = CSize{cx, cy};
    m_HasBase = true;
    // Windows may have moved since Add, so their rectangles are read again to match the base.
    for (Item& i : m_Items) i.wnd->GetWindowRect(&i.original);
    return;
  }
  int dx = cx - m_Base.cx, dy = cy - m_Base.cy;
  for (const Item& i : m_Items) {
    CRect r = i.original;
    if (i.flags & k_MoveRight) {
      // With dx 50, percents 50 (left) and 100 (right) shift the edges by 25 and 50.
      r.left += dx * i.percents.left / 100;
      r.right += dx * i.percents.right / 100;
    } else if (i.flags & k_StretchWidth) {
      r.right += dx * i.percents.right / 100;
    }
    if (i.flags & k_StretchHeight) {
      r.bottom += dy * i.percents.bottom / 100;
    } else if (i.flags & k_MoveDown) {
      r.top += dy * i.percents.top / 100;
      r.bottom += dy * i.percents.bottom / 100;
    }
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    i.wnd->MoveWindow(r);
  }
}
