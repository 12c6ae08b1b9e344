/*
 * Keeps a tree of windows and controls in memory and plays user input against it. A parent finds
 * its children by id in one map and owns some of them in a second; a control object of a dialog
 * class can replace an owned one by taking over its state. The User functions run on the parent:
 * they look up a usable child, change its state, then send a notification that comes back to the
 * parent's handler maps. Input that a user couldn't give is recorded as a failure and answered
 * with false. Focus and the failure list are shared by all windows of the process.
 */
#include "host/mfc/Wnd.h"

#include <algorithm>
#include <cstdio>

#include "host/mfc/ModalDriver.h"
#include "host/mfc/QuorraGrid.h"

namespace {

// One focus for the whole process, held as a raw pointer that owns nothing. Code that destroys,
// closes or disables a window has to clear it, or it would go on naming that window.
CWnd*& FocusWnd() {
  static CWnd* s_Focus = nullptr;
  return s_Focus;
}

std::vector<AString>& Failures() {
  static std::vector<AString> s_Failures;
  return s_Failures;
}

const char* KindName(WndKind kind) {
  switch (kind) {
    case WndKind::Static: return "static";
    case WndKind::GroupBox: return "group box";
    case WndKind::Edit: return "edit";
    case WndKind::Button: return "button";
    case WndKind::ComboBox: return "combo box";
    case WndKind::ListBox: return "list box";
    case WndKind::Grid: return "grid";
    case WndKind::Dialog: return "dialog";
    case WndKind::Sheet: return "property sheet";
    case WndKind::Window: break;
  }
  return "window";
}

}  // namespace

void ReportUiFailure(const AString& what) {
  // The failure is recorded before it is passed on, so GetUiFailures lists it whether a modal
  // driver takes it or it goes to stderr.
  Failures().push_back(what);
  if (CModalDriver* d = CModalDriver::GetCurrent()) {
    d->Fail(what);
    return;
  }
  std::fprintf(stderr, "ui: %s\n", what.ToUtf8().c_str());
}

const std::vector<AString>& GetUiFailures() { return Failures(); }
void ClearUiFailures() { Failures().clear(); }

// ---- CWnd -------------------------------------------------------------------

CWnd::~CWnd() {
  if (FocusWnd() == this) FocusWnd() = nullptr;
  // Children are cut loose before the owned ones are destroyed. Otherwise the destructor of each
  // would call DetachChild on this half-destroyed parent, and a control that is a member of some
  // other object would keep a dangling m_pParent.
  for (auto& [id, child] : m_Children)
    if (child) child->m_pParent = nullptr;
  m_Children.clear();
  m_OwnedChildren.clear();
  if (m_pParent) m_pParent->DetachChild(this);
}

AString CWnd::Describe() const { return AString::Formatted(L"%s %d", KindName(GetKind()), m_ID); }

void CWnd::DetachChild(CWnd* child) {
  auto it = m_Children.find(child->m_ID);
  // The pointer is compared as well as the id, so a child that has been replaced can't remove its
  // successor from the map.
  if (it != m_Children.end() && it->second == child) m_Children.erase(it);
}

// Attaches this object to an id of the parent. If the parent owns a control there, this object
// inherits its state and the old one is destroyed; if the id is free, it is simply claimed. It
// fails when another object that the parent doesn't own already holds the id.
bool CWnd::SubclassDlgItem(int id, CWnd* parent) {
  if (!parent || parent == this) return false;
  // Data exchange repeats its DDX_Control calls, so attaching again to the same place succeeds
  // without touching the state.
  if (m_pParent == parent && m_ID == id) return true;
  auto it = parent->m_Children.find(id);
  if (it != parent->m_Children.end()) {
    auto owned = parent->m_OwnedChildren.find(id);
    if (owned == parent->m_OwnedChildren.end() || owned->second.get() != it->second) return false;
    // State and focus must move over before the owned entry is erased, since that erase destroys
    // the old control.
    TakeStateFrom(*it->second);
    if (FocusWnd() == it->second) FocusWnd() = this;
    // With no parent set, the old control's destructor skips DetachChild.
    it->second->m_pParent = nullptr;
    parent->m_Children.erase(it);
    parent->m_OwnedChildren.erase(owned);
  }
  // Leaves any earlier place first. DetachChild looks the object up by m_ID, so this has to happen
  // before m_ID changes.
  if (m_pParent) m_pParent->DetachChild(this);
  m_ID = id;
  m_pParent = parent;
  parent->m_Children[id] = this;
  SetCreated(true);
  return true;
}

bool CWnd::Create(CWnd* parent, int id, unsigned style, const CRect& rect) {
  // A taken id is refused here. SubclassDlgItem would otherwise take over the existing control and
  // overwrite the style and rectangle set below.
  if (!parent || parent->m_Children.count(id)) return false;
  m_Style = style;
  m_Visible = (style & WS_VISIBLE) != 0;
  m_Enabled = (style & WS_DISABLED) == 0;
  m_Rect = rect;
  return SubclassDlgItem(id, parent);
}

void CWnd::AdoptChild(std::unique_ptr<CWnd> child, int id) {
  CWnd* raw = child.get();
  raw->m_ID = id;
  raw->m_pParent = this;
  raw->SetCreated(true);
  m_Children[id] = raw;
  // If the id already had an owned child, that child dies here. Its destructor finds the new
  // pointer in m_Children and leaves the entry in place.
  m_OwnedChildren[id] = std::move(child);
}

// The handle is the object's own address, so it is unique among live windows, and being non-null
// means the window counts as created.
void CWnd::SetCreated(bool created) { m_hWnd = created ? reinterpret_cast<HWND>(this) : nullptr; }

// Closes the window but keeps the C++ objects and the child map, so members and texts can still be
// read afterwards. A second call returns false and doesn't visit the children again.
bool CWnd::DestroyWindow() {
  if (!m_hWnd) return false;
  if (FocusWnd() == this) FocusWnd() = nullptr;
  SetCreated(false);
  for (auto& [id, child] : m_Children) child->DestroyWindow();
  return true;
}

CWnd* CWnd::GetDlgItem(int id) const {
  auto it = m_Children.find(id);
  return it == m_Children.end() ? nullptr : it->second;
}

std::vector<int> CWnd::GetChildIDs() const {
  std::vector<int> ids;
  for (const auto& [id, child] : m_Children) ids.push_back(id);
  return ids;
}

bool CWnd::ShowWindow(int cmd) {
  bool was = m_Visible;
  m_Visible = cmd != SW_HIDE;
  // The flag and the style bit hold the same fact and must change together, because ModifyStyle
  // recomputes the flag from the style.
  if (m_Visible)
    m_Style |= WS_VISIBLE;
  else
    m_Style &= ~WS_VISIBLE;
  return was;
}

bool CWnd::EnableWindow(bool enable) {
  // As in Win32, the result tells whether the window was disabled before the call, not whether the
  // call worked.
  bool wasDisabled = !m_Enabled;
  m_Enabled = enable;
  if (enable)
    m_Style &= ~WS_DISABLED;
  else
    m_Style |= WS_DISABLED;
  if (!enable && FocusWnd() == this) FocusWnd() = nullptr;
  return wasDisabled;
}

bool CWnd::ModifyStyle(unsigned remove, unsigned add) {
  unsigned before = m_Style;
  // Removal comes first, so a bit named in both arguments ends up set. With style 0b0110, remove
  // 0b0011 and add 0b0001 give 0b0101.
  m_Style = (m_Style & ~remove) | add;
  m_Visible = (m_Style & WS_VISIBLE) != 0;
  m_Enabled = (m_Style & WS_DISABLED) == 0;
  return before != m_Style;
}

CWnd* CWnd::SetFocus() {
  CWnd* before = FocusWnd();
  FocusWnd() = this;
  return before;
}

CWnd* CWnd::GetFocus() { return FocusWnd(); }

void CWnd::MoveWindow(int x, int y, int cx, int cy, bool repaint) { MoveWindow(CRect(x, y, x + cx, y + cy), repaint); }

void CWnd::MoveWindow(const CRect& rect, bool repaint) {
  m_Rect = rect;
  if (repaint) ++m_Repaints;
}

void CWnd::GetWindowRect(CRect* rect) const {
  if (rect) *rect = m_Rect;
}

void CWnd::GetClientRect(CRect* rect) const {
  // Client coordinates start at 0,0, and no border or caption is subtracted: a window from 10,20
  // to 70,32 reports 0,0,60,12.
  if (rect) *rect = CRect(0, 0, m_Rect.Width(), m_Rect.Height());
}

// One handler per id and code: mapping the same pair again replaces the earlier one, and an empty
// handler makes it count as unmapped.
void CWnd::MapNotify(int id, unsigned code, Handler handler) { m_Handlers[{id, code}] = std::move(handler); }

bool CWnd::OnCmdMsg(int id, unsigned code) {
  auto it = m_Handlers.find({id, code});
  if (it != m_Handlers.end() && it->second) {
    Handler h = it->second;  // the handler may remap itself
    h();
    return true;
  }
  return OnUnmappedNotify(id, code);
}

void CWnd::MapEvent(int id, int event, EventHandler handler) { m_EventHandlers[{id, event}] = std::move(handler); }

bool CWnd::OnEventMsg(int id, int event, const std::vector<long>& args) {
  auto it = m_EventHandlers.find({id, event});
  if (it == m_EventHandlers.end() || !it->second) return false;
  // Called through a copy, like the handlers in OnCmdMsg, so that remapping the event from inside
  // doesn't destroy the function being run. Unlike there, an unmapped event has no fallback and
  // just returns false.
  EventHandler h = it->second;
  h(args);
  return true;
}

bool CWnd::NotifyParent(unsigned code) { return m_pParent ? m_pParent->OnCmdMsg(m_ID, code) : false; }

void CWnd::TakeStateFrom(CWnd& from) {
  // Overrides call this first and then add what their own class holds. Handlers, children and the
  // repaint count stay behind. The text is read through GetWindowText because some controls derive
  // it from their selection.
  m_Text = from.GetWindowText();
  m_Style = from.m_Style;
  m_Visible = from.m_Visible;
  m_Enabled = from.m_Enabled;
  m_Rect = from.m_Rect;
}

CWnd* CWnd::UsableChild(int id, const char* action) const {
  // The gate for simulated input. The checks run from the window to the control, so the report
  // names the first obstacle: closed window, unknown id, then hidden or disabled control.
  if (!AcceptsInput()) {
    ReportUiFailure(AString::Formatted(L"cannot %s control %d: %s is already closed", action, id, Describe()));
    return nullptr;
  }
  CWnd* c = GetDlgItem(id);
  if (!c) {
    ReportUiFailure(AString::Formatted(L"cannot %s control %d: %s has no such control", action, id, Describe()));
    return nullptr;
  }
  if (!c->IsWindowVisible() || !c->IsWindowEnabled()) {
    ReportUiFailure(AString::Formatted(L"cannot %s %s of %s: it is %s", action, c->Describe(), Describe(),
                                       c->IsWindowVisible() ? L"disabled" : L"hidden"));
    return nullptr;
  }
  return c;
}

bool CWnd::UserType(int id, const AString& text) {
  CWnd* c = UsableChild(id, "type into");
  if (!c) return false;
  if (auto* e = dynamic_cast<CEdit*>(c)) {
    if (e->IsReadOnly()) {
      ReportUiFailure(AString::Formatted(L"cannot type into %s of %s: it is read-only", c->Describe(), Describe()));
      return false;
    }
    AString t = text;
    // Typing stops at the limit as in a real edit field: with a limit of 4, "12345" becomes
    // "1234". A limit of 0 means none. Setting the text from code doesn't apply the limit.
    if (e->GetLimitText() > 0 && t.GetLength() > e->GetLimitText()) t = t.Left(e->GetLimitText());
    c->SetFocus();
    e->SetWindowText(t);
    // The text is in place before the notification goes out, so a handler reading the control sees
    // the new value. The result stays true even if nobody handles it.
    c->NotifyParent(EN_CHANGE);
    return true;
  }
  if (auto* cb = dynamic_cast<CComboBox*>(c); cb && cb->IsEditable()) {
    c->SetFocus();
    cb->SetWindowText(text);
    c->NotifyParent(CBN_EDITCHANGE);
    return true;
  }
  if (c->GetKind() == WndKind::Window) {  // a control known only by id
    c->SetFocus();
    c->SetWindowText(text);
    c->NotifyParent(EN_CHANGE);
    return true;
  }
  ReportUiFailure(AString::Formatted(L"cannot type into %s of %s: it takes no typing", c->Describe(), Describe()));
  return false;
}

bool CWnd::UserClick(int id) {
  CWnd* c = UsableChild(id, "click");
  if (!c) return false;
  auto* b = dynamic_cast<CButton*>(c);
  if (!b || b->GetKind() == WndKind::GroupBox) {
    // Statics and controls of unknown kind pass the click on without taking focus. The comma
    // expression drops the handler's answer: the click counts as done whether or not it was
    // handled.
    if (c->GetKind() == WndKind::Window || c->GetKind() == WndKind::Static) return c->NotifyParent(BN_CLICKED), true;
    ReportUiFailure(AString::Formatted(L"cannot click %s of %s: it is not a button", c->Describe(), Describe()));
    return false;
  }
  c->SetFocus();
  if (b->IsRadioButton()) {
    // The group: consecutive radio buttons around this one, up to a WS_GROUP.
    std::vector<CButton*> group;
    auto radioAt = [this](int i) { auto* r = dynamic_cast<CButton*>(GetDlgItem(i)); return r && r->IsRadioButton() ? r : nullptr; };
    // Walks back to the first button of the group, then forward through it. With radio buttons 10,
    // 11 and 12, where 10 has WS_GROUP, a click on 12 steps back to 10, then sets 10 and 11
    // unchecked and 12 checked. Ids must be consecutive, as a gap ends the group.
    int first = id;
    while (!(radioAt(first)->GetStyle() & WS_GROUP) && radioAt(first - 1)) --first;
    for (int i = first; CButton* r = radioAt(i); ++i) {
      // The first button normally carries WS_GROUP itself, so only a later one with that bit marks
      // the next group.
      if (i != first && (r->GetStyle() & WS_GROUP)) break;
      r->SetCheck(r == b ? BST_CHECKED : BST_UNCHECKED);
    }
  } else if (b->IsCheckBox()) {
    // A plain box alternates between unchecked and checked; a three-state one goes unchecked,
    // checked, indeterminate and back to unchecked.
    int next = b->GetCheck() == BST_UNCHECKED ? BST_CHECKED
               : (b->GetCheck() == BST_CHECKED && b->IsThreeState()) ? BST_INDETERMINATE
                                                                      : BST_UNCHECKED;
    b->SetCheck(next);
  }
  b->NotifyParent(BN_CLICKED);
  return true;
}

bool CWnd::UserSetCheck(int id, int state) {
  CWnd* c = UsableChild(id, "check");
  if (!c) return false;
  auto* b = dynamic_cast<CButton*>(c);
  if (!b || !(b->IsCheckBox() || b->IsRadioButton())) {
    ReportUiFailure(AString::Formatted(L"cannot check %s of %s: it is not a check box", c->Describe(), Describe()));
    return false;
  }
  // A radio button can only be turned on, because a user turns it off by choosing another one.
  // State 2 needs a three-state box.
  if (state < 0 || state > (b->IsThreeState() ? 2 : 1) || (b->IsRadioButton() && state != BST_CHECKED)) {
    ReportUiFailure(AString::Formatted(L"cannot set %s of %s to state %d", c->Describe(), Describe(), state));
    return false;
  }
  // The state is reached by real clicks, so handlers hear each step: going from 0 to 2 sends
  // BN_CLICKED twice, and a box already in the wanted state sends nothing. The loop stops early if
  // a handler has hidden or disabled the control between clicks.
  for (int i = 0; i < 3 && b->GetCheck() != state; ++i)
    if (!UserClick(id)) return false;
  return true;
}

bool CWnd::UserSelect(int id, const AString& text) {
  CWnd* c = UsableChild(id, "select in");
  if (!c) return false;
  auto* items = dynamic_cast<CListItems*>(c);
  if (!items) {
    ReportUiFailure(AString::Formatted(L"cannot select in %s of %s: it has no items", c->Describe(), Describe()));
    return false;
  }
  // Matches the whole text ignoring case, so "MIL" selects "mil" but "mi" selects nothing. Among
  // duplicates the first one wins.
  int index = items->FindStringExact(-1, text);
  if (index < 0) {
    ReportUiFailure(AString::Formatted(L"cannot select \"%s\" in %s of %s: no such item", text, c->Describe(), Describe()));
    return false;
  }
  return UserSelectIndex(id, index);
}

bool CWnd::UserSelectIndex(int id, int index) {
  CWnd* c = UsableChild(id, "select in");
  if (!c) return false;
  c->SetFocus();
  if (auto* cb = dynamic_cast<CComboBox*>(c)) {
    if (cb->SetCurSel(index) == CB_ERR) {
      ReportUiFailure(AString::Formatted(L"cannot select item %d in %s of %s: it has %d items", index, c->Describe(),
                                         Describe(), cb->GetCount()));
      return false;
    }
    return c->NotifyParent(CBN_SELCHANGE), true;
  }
  if (auto* lb = dynamic_cast<CListBox*>(c)) {
    // The range is tested before anything changes, because SetSel reads -1 as "all items" and
    // would accept it.
    if (index < 0 || index >= lb->GetCount()) {
      ReportUiFailure(AString::Formatted(L"cannot select item %d in %s of %s: it has %d items", index, c->Describe(),
                                         Describe(), lb->GetCount()));
      return false;
    }
    if (lb->IsMultipleSel()) {
      // A plain click in a multiple-selection list replaces the selection, so the other items are
      // deselected first.
      lb->SetSel(-1, false);
      lb->SetSel(index, true);
    } else {
      lb->SetCurSel(index);
    }
    return c->NotifyParent(LBN_SELCHANGE), true;
  }
  ReportUiFailure(AString::Formatted(L"cannot select in %s of %s: it has no items", c->Describe(), Describe()));
  return false;
}

bool CWnd::UserSelectItems(int id, const std::vector<int>& indices) {
  CWnd* c = UsableChild(id, "select in");
  if (!c) return false;
  auto* lb = dynamic_cast<CListBox*>(c);
  if (!lb || !lb->IsMultipleSel()) {
    ReportUiFailure(AString::Formatted(L"cannot select several items in %s of %s: it takes one", c->Describe(), Describe()));
    return false;
  }
  // All indices are checked before the first change, so one bad index leaves the old selection
  // whole.
  for (int i : indices)
    if (i < 0 || i >= lb->GetCount()) {
      ReportUiFailure(AString::Formatted(L"cannot select item %d in %s of %s: it has %d items", i, c->Describe(),
                                         Describe(), lb->GetCount()));
      return false;
    }
  c->SetFocus();
  // The given items replace the selection, and one notification covers them together. An empty
  // list clears the selection and still notifies.
  lb->SetSel(-1, false);
  for (int i : indices) lb->SetSel(i, true);
  return c->NotifyParent(LBN_SELCHANGE), true;
}

bool CWnd::UserLeave(int id) {
  CWnd* c = UsableChild(id, "leave");
  if (!c) return false;
  // The notification codes differ by kind of control, and kinds other than combo and list boxes
  // use the edit code.
  unsigned code = c->GetKind() == WndKind::ComboBox ? CBN_KILLFOCUS
                  : c->GetKind() == WndKind::ListBox ? LBN_KILLFOCUS
                                                     : EN_KILLFOCUS;
  // Focus falls back to the parent window. A control that didn't have it still sends the
  // notification, which lets a script trigger leave handlers directly.
  if (FocusWnd() == c) FocusWnd() = this;
  return c->NotifyParent(code), true;
}

bool CWnd::UserDoubleClick(int id) {
  CWnd* c = UsableChild(id, "double-click");
  if (!c) return false;
  // Only the double-click code is sent, with no preceding click and no change of selection, so a
  // script selects the item first.
  unsigned code = c->GetKind() == WndKind::ComboBox ? CBN_DBLCLK
                  : c->GetKind() == WndKind::ListBox ? LBN_DBLCLK
                                                     : BN_DOUBLECLICKED;
  c->SetFocus();
  return c->NotifyParent(code), true;
}

bool CWnd::UserResize(int cx, int cy) {
  if (cx < 0 || cy < 0) {
    ReportUiFailure(AString::Formatted(L"cannot size %s to %d x %d", Describe(), cx, cy));
    return false;
  }
  MINMAXINFO info;
  OnGetMinMaxInfo(&info);
  // The window's own limits are applied as for a dragged border, and 0 means no limit. With a
  // minimum width of 200, a request for 100 gives 200. The maximum comes last, so it wins if the
  // two conflict.
  if (info.ptMinTrackSize.x > 0) cx = std::max(cx, info.ptMinTrackSize.x);
  if (info.ptMinTrackSize.y > 0) cy = std::max(cy, info.ptMinTrackSize.y);
  if (info.ptMaxTrackSize.x > 0) cx = std::min(cx, info.ptMaxTrackSize.x);
  if (info.ptMaxTrackSize.y > 0) cy = std::min(cy, info.ptMaxTrackSize.y);
  // The new rectangle is stored before OnSize runs, so layout code there can already read it.
  MoveWindow(m_Rect.left, m_Rect.top, cx, cy);
  OnSize(SIZE_RESTORED, cx, cy);
  return true;
}

// ---- CStatic, CEdit, CButton ---------------------------------------------------

HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  HBITMAP before = m_Bitmap;
  m_Bitmap = bitmap;
  return before;
}

void CStatic::TakeStateFrom(CWnd& from) {
  CWnd::TakeStateFrom(from);
  if (auto* s = dynamic_cast<CStatic*>(&from)) m_Bitmap = s->m_Bitmap;
}

void CEdit::SetSel(int start, int end) {
  int n = GetWindowTextLength();
  // A negative or too large end means the end of the text, and reversed bounds are swapped. In
  // "Hello", SetSel(0, -1) gives 0 to 5 and SetSel(4, 1) gives 1 to 4.
  if (end < 0 || end > n) end = n;
  start = std::clamp(start, 0, n);
  m_SelStart = std::min(start, end);
  m_SelEnd = std::max(start, end);
}

void CEdit::GetSel(int& start, int& end) const {
  start = m_SelStart;
  end = m_SelEnd;
}

void CEdit::ReplaceSel(const AString& text) {
  // Replacing 1 to 2 of "2500" with "." gives "2.00" and puts the caret at 2, behind the inserted
  // text. With an empty selection this is a plain insertion.
  AString t = m_Text.Left(m_SelStart) + text + m_Text.Mid(m_SelEnd);
  m_Text = t;
  m_SelStart = m_SelEnd = m_SelStart + text.GetLength();
}

void CEdit::SetWindowText(const AString& text) {
  m_Text = text;
  // The old positions may lie beyond the new text, so the selection goes back to the start.
  m_SelStart = m_SelEnd = 0;
}

void CEdit::TakeStateFrom(CWnd& from) {
  CWnd::TakeStateFrom(from);
  if (auto* e = dynamic_cast<CEdit*>(&from)) m_Limit = e->m_Limit;
}

AString CButton::Describe() const {
  const wchar_t* what = IsRadioButton() ? L"radio button" : IsCheckBox() ? L"check box" : GetKind() == WndKind::GroupBox ? L"group box" : L"button";
  return AString::Formatted(L"%s %d", what, m_ID);
}

bool CButton::IsCheckBox() const {
  // Button types are numbers in the low bits, not separate flags, so the masked value is compared
  // as a whole. BS_GROUPBOX (7) contains the bit of BS_CHECKBOX (2) and would pass a simple bit
  // test.
  unsigned t = m_Style & BS_TYPEMASK;
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}

bool CButton::IsRadioButton() const {
  unsigned t = m_Style & BS_TYPEMASK;
  return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

bool CButton::IsThreeState() const {
  unsigned t = m_Style & BS_TYPEMASK;
  return t == BS_3STATE || t == BS_AUTO3STATE;
}

HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  HBITMAP before = m_Bitmap;
  m_Bitmap = bitmap;
  return before;
}

void CButton::Paint() {
  // Only owner-drawn buttons reach DrawItem, which gets the button's area from 0,0 together with
  // its disabled and checked state.
  if (!IsOwnerDrawn()) return;
  DRAWITEMSTRUCT d;
  d.CtlID = m_ID;
  GetClientRect(&d.rcItem);
  d.disabled = !m_Enabled;
  d.selected = m_Check == BST_CHECKED;
  DrawItem(&d);
}

void CButton::TakeStateFrom(CWnd& from) {
  // Saved now because the base call overwrites m_Style. A plain window knows nothing of button
  // types, so taking its style whole would turn a check box into a push button.
  unsigned ownStyle = m_Style;
  CWnd::TakeStateFrom(from);
  if (auto* b = dynamic_cast<CButton*>(&from)) {
    m_Check = b->m_Check;
    m_Bitmap = b->m_Bitmap;
  } else if (from.GetKind() == WndKind::Window) {
    m_Style = (m_Style & ~0xFFu) | (ownStyle & 0xFF);  // keep the kind this object was made as
  }
}

// ---- Items ---------------------------------------------------------------------

int CListItems::AddString(const AString& text) {
  int index = GetCount();
  if (m_Sorted) {
    // upper_bound places equal texts after the existing ones. Adding mm, mil and um returns 0, 0
    // and 2 and leaves mil, mm, um, so callers must use the returned index and not assume the end.
    auto it = std::upper_bound(m_Items.begin(), m_Items.end(), text,
                               [](const AString& t, const Item& i) { return t.CompareNoCase(i.text) < 0; });
    index = static_cast<int>(it - m_Items.begin());
  }
  m_Items.insert(m_Items.begin() + index, Item{text, 0, false});
  // Tells the derived control about the shift, so that a selection kept as an index still names
  // the same item.
  ItemInserted(index);
  return index;
}

int CListItems::InsertString(int index, const AString& text) {
  if (index < -1 || index > GetCount()) return CB_ERR;
  // The position is taken as given even in a sorted list, and -1 appends.
  if (index == -1) index = GetCount();
  m_Items.insert(m_Items.begin() + index, Item{text, 0, false});
  ItemInserted(index);
  return index;
}

int CListItems::DeleteString(int index) {
  if (!Valid(index)) return CB_ERR;
  m_Items.erase(m_Items.begin() + index);
  ItemDeleted(index);
  return GetCount();
}

void CListItems::ResetContent() { m_Items.clear(); }

int CListItems::GetText(int index, AString& out) const {
  if (!Valid(index)) return CB_ERR;
  out = m_Items[index].text;
  return out.GetLength();
}

int CListItems::GetTextLen(int index) const { return Valid(index) ? m_Items[index].text.GetLength() : CB_ERR; }

int CListItems::Find(int startAfter, const AString& text, bool exact) const {
  int n = GetCount();
  if (n == 0) return CB_ERR;
  // The search begins after the given item and wraps round, so that item is tried last: with three
  // items and startAfter 1 the order is 2, 0, 1. A start of -1 covers the list from the top.
  int start = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
  AString lowered = text.Lower();
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    const AString& t = m_Items[i].text;
    if (exact ? t.CompareNoCase(text) == 0 : t.Lower().StartsWith(lowered)) return i;
  }
  return CB_ERR;
}

int CListItems::FindString(int startAfter, const AString& prefix) const { return Find(startAfter, prefix, false); }
int CListItems::FindStringExact(int startAfter, const AString& text) const { return Find(startAfter, text, true); }

int CListItems::SetItemData(int index, DWORD_PTR data) {
  if (!Valid(index)) return CB_ERR;
  m_Items[index].data = data;
  return 0;
}

DWORD_PTR CListItems::GetItemData(int index) const {
  // An invalid index gives CB_ERR cast to unsigned, which has all bits set. Data stored with that
  // same value can't be told apart from the error.
  return Valid(index) ? m_Items[index].data : static_cast<DWORD_PTR>(CB_ERR);
}

void* CListItems::GetItemDataPtr(int index) const {
  return Valid(index) ? reinterpret_cast<void*>(m_Items[index].data) : reinterpret_cast<void*>(static_cast<DWORD_PTR>(CB_ERR));
}

// ---- CComboBox -----------------------------------------------------------------

int CComboBox::SetCurSel(int index) {
  if (!Valid(index)) {
    // An invalid index, including -1, clears the selection and returns CB_ERR. An editable combo
    // box keeps its typed text in that case.
    m_Cur = CB_ERR;
    return CB_ERR;
  }
  m_Cur = index;
  if (IsEditable()) m_Text = m_Items[index].text;
  return index;
}

int CComboBox::SelectString(int startAfter, const AString& prefix) {
  int i = FindString(startAfter, prefix);
  return i == CB_ERR ? CB_ERR : SetCurSel(i);
}

AString CComboBox::GetSelectedText() const { return Valid(m_Cur) ? m_Items[m_Cur].text : AString(); }

// An editable combo box has a text of its own, which need not match an item; a drop-down list
// shows the selected item, or nothing without a selection.
AString CComboBox::GetWindowText() const { return IsEditable() ? m_Text : GetSelectedText(); }

void CComboBox::SetWindowText(const AString& text) {
  if (IsEditable()) {
    m_Text = text;
    return;
  }
  // A drop-down list shows only its items: the text selects an item.
  int i = FindStringExact(-1, text);
  // A text that matches no item gives -1 here, which leaves nothing selected.
  m_Cur = i;
}

void CComboBox::ItemInserted(int index) {
  // An item inserted at or before the selection moves it down one place: with 1 selected, an
  // insertion at 1 makes it 2. No selection is -1, which is below any index and stays as it is.
  if (m_Cur >= index) ++m_Cur;
}

void CComboBox::ItemDeleted(int index) {
  if (m_Cur == index)
    m_Cur = CB_ERR;
  else if (m_Cur > index)
    --m_Cur;
}

void CComboBox::TakeStateFrom(CWnd& from) {
  unsigned ownStyle = m_Style;
  CWnd::TakeStateFrom(from);
  if (auto* c = dynamic_cast<CComboBox*>(&from)) {
    m_Items = c->m_Items;
    m_Sorted = c->m_Sorted;
    m_Cur = c->m_Cur;
  } else if (from.GetKind() == WndKind::Window) {
    // The low two bits hold the combo box type. They are kept from this object when the source is
    // a plain window, which has no such type to hand over.
    m_Style = (m_Style & ~0x3u) | (ownStyle & 0x3);
  }
  // The style can switch sorting on but not off. Items already copied keep their order; only later
  // AddString calls are placed by it.
  if (m_Style & CBS_SORT) m_Sorted = true;
}

// ---- CListBox ------------------------------------------------------------------

int CListBox::GetCurSel() const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_Items[i].selected) return i;
  return LB_ERR;
}

int CListBox::SetCurSel(int index) {
  // Multiple-selection lists refuse this call and need SetSel. In a single-selection list the old
  // selection goes before the index is checked, so -1 clears it even though the result is LB_ERR.
  if (IsMultipleSel()) return LB_ERR;
  for (Item& i : m_Items) i.selected = false;
  if (!Valid(index)) return LB_ERR;
  m_Items[index].selected = true;
  return index;
}

int CListBox::SelectString(int startAfter, const AString& prefix) {
  int i = FindString(startAfter, prefix);
  if (i == LB_ERR) return LB_ERR;
  if (IsMultipleSel()) return SetSel(i, true) == LB_ERR ? LB_ERR : i;
  return SetCurSel(i);
}

int CListBox::SetSel(int index, bool select) {
  if (!IsMultipleSel()) return LB_ERR;
  // Index -1 addresses the whole list, which is how the User functions clear a selection before
  // setting a new one.
  if (index == -1) {
    for (Item& i : m_Items) i.selected = select;
    return 0;
  }
  if (!Valid(index)) return LB_ERR;
  m_Items[index].selected = select;
  return 0;
}

int CListBox::GetSel(int index) const { return Valid(index) ? (m_Items[index].selected ? 1 : 0) : LB_ERR; }

int CListBox::GetSelCount() const {
  if (!IsMultipleSel()) return LB_ERR;
  return static_cast<int>(std::count_if(m_Items.begin(), m_Items.end(), [](const Item& i) { return i.selected; }));
}

int CListBox::GetSelItems(int maxItems, int* out) const {
  int n = 0;
  // Stops at maxItems, so the caller's buffer needs room for just that many, and the result is the
  // number written, not the number selected.
  for (int i = 0; i < GetCount() && n < maxItems; ++i)
    if (m_Items[i].selected) out[n++] = i;
  return n;
}

std::vector<int> CListBox::GetSelItems() const {
  std::vector<int> out;
  for (int i = 0; i < GetCount(); ++i)
    if (m_Items[i].selected) out.push_back(i);
  return out;
}

void CListBox::TakeStateFrom(CWnd& from) {
  CWnd::TakeStateFrom(from);
  if (auto* l = dynamic_cast<CListBox*>(&from)) {
    // The selection needs no extra copy, since each item carries its own selected flag.
    m_Items = l->m_Items;
    m_Sorted = l->m_Sorted;
  }
  if (m_Style & LBS_SORT) m_Sorted = true;
}

// ---- CBitmap -------------------------------------------------------------------

bool CBitmap::LoadBitmap(unsigned resourceID, int width, int height) {
  // No picture is read: the id and the given size are recorded. A refused call leaves an earlier
  // bitmap as it was.
  if (resourceID == 0 || width <= 0 || height <= 0) return false;
  m_ResourceID = resourceID;
  m_Size = CSize{width, height};
  m_Loaded = true;
  return true;
}

bool CBitmap::CreateBitmap(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // Id 0 marks a bitmap that doesn't come from a resource; LoadBitmap refuses that id.
  m_ResourceID = 0;
  m_Size = CSize{width, height};
  m_Loaded = true;
  return true;
}

bool CBitmap::DeleteObject() {
  bool was = m_Loaded;
  m_Loaded = false;
  m_Size = CSize{};
  m_ResourceID = 0;
  return was;
}

// Creates the object that stands for a control until a dialog class attaches its own by
// SubclassDlgItem. Kinds with no class here become a plain CWnd, which the User functions treat
// leniently as a control known only by id.
std::unique_ptr<CWnd> MakeControl(WndKind kind) {
  switch (kind) {
    case WndKind::Static: return std::make_unique<CStatic>();
    case WndKind::GroupBox: {
      auto b = std::make_unique<CButton>();
      // A group box is a button by class, so only this style keeps UserClick from treating it as
      // one.
      b->SetButtonStyle(BS_GROUPBOX);
      return b;
    }
    case WndKind::Edit: return std::make_unique<CEdit>();
    case WndKind::Button: return std::make_unique<CButton>();
    case WndKind::ComboBox: return std::make_unique<CComboBox>();
    case WndKind::ListBox: return std::make_unique<CListBox>();
    case WndKind::Grid: return std::make_unique<CQuorraSortableGridCtrl>();
    default: return std::make_unique<CWnd>();
  }
}
