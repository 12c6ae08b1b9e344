// Headless windows and controls: CWnd and the standard controls (edit, button,
// static, combo box, list box), each a value record that a dialog keeps by its
// control id. Nothing is drawn; what a user would see is state a test can read,
// and what a user would do is a User* call that fires the notification the
// control's parent would get.
//
//   CComboBox units;                       // a member of a dialog
//   DDX_Control(dx, 5157, units);          // bound to control 5157
//   units.AddString(L"mm");
//   units.SelectString(-1, L"mm");         // 0
//   dialog.UserSelect(5157, L"mil");       // the user picks: CBN_SELCHANGE
//
// Out-of-range indices answer CB_ERR / LB_ERR (-1) and change nothing; a User*
// call on a missing, hidden or disabled control fails with a clear message
// (ReportUiFailure) and answers false.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/mfc/Rect.h"
#include "host/plinth/AString.h"

using HWND = struct HWND__*;
using HBITMAP = struct HBITMAP__*;
using DWORD_PTR = std::uintptr_t;

// Window styles (the values of the platform, so that templates read as usual).
inline constexpr unsigned WS_VISIBLE = 0x10000000;
inline constexpr unsigned WS_DISABLED = 0x08000000;
inline constexpr unsigned WS_GROUP = 0x00020000;
inline constexpr unsigned WS_TABSTOP = 0x00010000;
inline constexpr unsigned WS_CLIPCHILDREN = 0x02000000;
inline constexpr unsigned WS_THICKFRAME = 0x00040000;

inline constexpr unsigned BS_PUSHBUTTON = 0x0;
inline constexpr unsigned BS_DEFPUSHBUTTON = 0x1;
inline constexpr unsigned BS_CHECKBOX = 0x2;
inline constexpr unsigned BS_AUTOCHECKBOX = 0x3;
inline constexpr unsigned BS_RADIOBUTTON = 0x4;
inline constexpr unsigned BS_3STATE = 0x5;
inline constexpr unsigned BS_AUTO3STATE = 0x6;
inline constexpr unsigned BS_GROUPBOX = 0x7;
inline constexpr unsigned BS_AUTORADIOBUTTON = 0x9;
inline constexpr unsigned BS_OWNERDRAW = 0xB;
inline constexpr unsigned BS_TYPEMASK = 0xF;
inline constexpr unsigned BS_BITMAP = 0x80;

inline constexpr unsigned ES_MULTILINE = 0x4;
inline constexpr unsigned ES_READONLY = 0x800;
inline constexpr unsigned ES_NUMBER = 0x2000;

inline constexpr unsigned CBS_DROPDOWN = 0x2;
inline constexpr unsigned CBS_DROPDOWNLIST = 0x3;
inline constexpr unsigned CBS_SORT = 0x100;

inline constexpr unsigned LBS_SORT = 0x2;
inline constexpr unsigned LBS_MULTIPLESEL = 0x8;
inline constexpr unsigned LBS_EXTENDEDSEL = 0x800;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;

inline constexpr int CB_ERR = -1;
inline constexpr int LB_ERR = -1;

// Notification codes a control sends its parent (by control id and code).
inline constexpr unsigned BN_CLICKED = 0;
inline constexpr unsigned BN_DOUBLECLICKED = 5;
inline constexpr unsigned STN_CLICKED = 0;
inline constexpr unsigned EN_SETFOCUS = 0x100;
inline constexpr unsigned EN_KILLFOCUS = 0x200;
inline constexpr unsigned EN_CHANGE = 0x300;
inline constexpr unsigned CBN_SELCHANGE = 1;
inline constexpr unsigned CBN_DBLCLK = 2;
inline constexpr unsigned CBN_SETFOCUS = 3;
inline constexpr unsigned CBN_KILLFOCUS = 4;
inline constexpr unsigned CBN_EDITCHANGE = 5;
inline constexpr unsigned LBN_SELCHANGE = 1;
inline constexpr unsigned LBN_DBLCLK = 2;
inline constexpr unsigned LBN_SETFOCUS = 4;
inline constexpr unsigned LBN_KILLFOCUS = 5;

// What OnGetMinMaxInfo fills: the tracking limits of a resizable window.
struct MINMAXINFO {
  CPoint ptReserved;
  CPoint ptMaxSize;
  CPoint ptMaxPosition;
  CPoint ptMinTrackSize;
  CPoint ptMaxTrackSize;
};
inline constexpr unsigned SIZE_RESTORED = 0;

// The kinds of window this layer knows (what a dialog template item makes).
enum class WndKind { Window, Static, GroupBox, Edit, Button, ComboBox, ListBox, Grid, Dialog, Sheet };

// A failed simulated user action or a scripted answer gone wrong: goes to the
// installed modal driver (which fails the test), else to standard error. Every
// failure is also kept (GetUiFailures) until cleared.
void ReportUiFailure(const AString& what);
const std::vector<AString>& GetUiFailures();
void ClearUiFailures();

class CWnd {
public:
  CWnd() = default;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  virtual WndKind GetKind() const { return WndKind::Window; }
  // "edit 5081", "dialog 18011 \"Select By Name\"": how failures name it.
  virtual AString Describe() const;

  // ---- Creation and identity ----
  // Makes this object a child control `id` of `parent` (not owned by it). A
  // control of that id that the parent made before (from its template or on
  // demand) hands its state (text, style, items, check...) to this object and
  // goes. False for a null parent or when another object already holds the id.
  bool SubclassDlgItem(int id, CWnd* parent);
  bool Create(CWnd* parent, int id, unsigned style = WS_VISIBLE, const CRect& rect = CRect());
  // The window exists from creation until DestroyWindow (its state stays).
  HWND GetSafeHwnd() const { return m_hWnd; }
  virtual bool DestroyWindow();
  int GetDlgCtrlID() const { return m_ID; }
  virtual CWnd* GetParent() const { return m_pParent; }
  // A child control, or null.
  virtual CWnd* GetDlgItem(int id) const;
  // The ids of the child controls, ascending.
  std::vector<int> GetChildIDs() const;

  // ---- Text, visibility, enabling, style ----
  virtual void SetWindowText(const AString& text) { m_Text = text; }
  virtual AString GetWindowText() const { return m_Text; }
  void GetWindowText(AString& out) const { out = GetWindowText(); }
  int GetWindowTextLength() const { return GetWindowText().GetLength(); }
  // Answers whether it was visible before.
  bool ShowWindow(int cmd);
  bool IsWindowVisible() const { return m_Visible; }
  // Answers whether it was disabled before.
  bool EnableWindow(bool enable = true);
  bool IsWindowEnabled() const { return m_Enabled; }
  unsigned GetStyle() const { return m_Style; }
  bool ModifyStyle(unsigned remove, unsigned add);

  // ---- Focus ----
  // Answers the window that had the focus (may be null).
  CWnd* SetFocus();
  static CWnd* GetFocus();

  // ---- Geometry (pixels; the client area is the window's own size) ----
  void MoveWindow(int x, int y, int cx, int cy, bool repaint = true);
  void MoveWindow(const CRect& rect, bool repaint = true);
  void GetWindowRect(CRect* rect) const;
  void GetClientRect(CRect* rect) const;
  // Repaint requests, counted (a test can see that a control was redrawn).
  void Invalidate(bool erase = true) { ++m_Repaints; }
  void RedrawWindow() { ++m_Repaints; }
  void UpdateWindow() {}
  int GetRepaintCount() const { return m_Repaints; }

  // ---- Window messages (override to handle) ----
  virtual void OnSize(unsigned type, int cx, int cy) {}
  virtual void OnGetMinMaxInfo(MINMAXINFO* info) {}
  virtual void OnShowWindow(bool show, unsigned status) {}

  // ---- Notifications (the message map) ----
  using Handler = std::function<void()>;
  // `handler` runs when child `id` sends `code` (BN_CLICKED, EN_CHANGE...).
  void MapNotify(int id, unsigned code, Handler handler);
  template <class T>
  void MapNotify(int id, unsigned code, void (T::*fn)()) {
    T* self = static_cast<T*>(this);
    MapNotify(id, code, [self, fn] { (self->*fn)(); });
  }
  // A child's notification: the mapped handler, else OnUnmappedNotify. Answers
  // whether something handled it.
  virtual bool OnCmdMsg(int id, unsigned code);
  // Sends `code` from this control to its parent.
  bool NotifyParent(unsigned code);

  // ---- Control events (the event sink map) ----
  // Controls with events of their own (grids) send them by dispatch id with
  // long arguments.
  using EventHandler = std::function<void(const std::vector<long>& args)>;
  void MapEvent(int id, int event, EventHandler handler);
  // A member function taking up to five longs (missing arguments are 0).
  template <class T, class R, class... L>
  void MapEvent(int id, int event, R (T::*fn)(L...)) {
    T* self = static_cast<T*>(this);
    MapEvent(id, event, [self, fn](const std::vector<long>& a) {
      CallWithLongs(self, fn, a, std::index_sequence_for<L...>{});
    });
  }
  // The mapped handler of child `id`'s event; false when none.
  virtual bool OnEventMsg(int id, int event, const std::vector<long>& args);

  // ---- The user, in tests ----
  // Each acts on child `id` as a user would and fires what the user's action
  // fires; false (and a reported failure) when the control is missing, hidden,
  // disabled or of the wrong kind, or the item is not there.
  // Types into an edit (or an editable combo): the text, EN_CHANGE (CBN_EDITCHANGE).
  bool UserType(int id, const AString& text);
  // Clicks a button: a check box toggles (three-state boxes cycle), a radio
  // button is checked and the others of its group cleared; BN_CLICKED.
  bool UserClick(int id);
  // Sets a check box to a state by clicking it as often as needed.
  bool UserSetCheck(int id, int state);
  // Picks an item of a combo or list box by its exact text (ignoring case) or
  // by index: the selection, then CBN_SELCHANGE / LBN_SELCHANGE.
  bool UserSelect(int id, const AString& text);
  bool UserSelectIndex(int id, int index);
  // Selects exactly these items of a multiple-selection list box; LBN_SELCHANGE.
  bool UserSelectItems(int id, const std::vector<int>& indices);
  // Moves the focus away from the control: EN_KILLFOCUS / CBN_KILLFOCUS / LBN_KILLFOCUS.
  bool UserLeave(int id);
  // Double click: BN_DOUBLECLICKED / LBN_DBLCLK / CBN_DBLCLK.
  bool UserDoubleClick(int id);
  // The user drags this window's frame to a size: limited by OnGetMinMaxInfo's
  // tracking sizes, then OnSize. False for a negative size.
  bool UserResize(int cx, int cy);

protected:
  // Copies the user-visible state of `from` (a control this one replaces).
  virtual void TakeStateFrom(CWnd& from);
  // Whether User* calls may act on the children now (false once a modal
  // dialog has been ended and its run is only unwinding).
  virtual bool AcceptsInput() const { return true; }
  // A notification nobody mapped; false here.
  virtual bool OnUnmappedNotify(int id, unsigned code) { return false; }
  // Makes an owned child control of a kind on demand (dialogs do).
  void AdoptChild(std::unique_ptr<CWnd> child, int id);
  void SetCreated(bool created);
  // The control a User* call may act on, or null after reporting why.
  CWnd* UsableChild(int id, const char* action) const;

  int m_ID = 0;
  CWnd* m_pParent = nullptr;
  HWND m_hWnd = nullptr;
  AString m_Text;
  unsigned m_Style = WS_VISIBLE;
  bool m_Visible = true;
  bool m_Enabled = true;
  CRect m_Rect;
  int m_Repaints = 0;

private:
  template <class T, class F, size_t... I>
  static void CallWithLongs(T* self, F fn, const std::vector<long>& a, std::index_sequence<I...>) {
    (self->*fn)((I < a.size() ? a[I] : 0L)...);
  }
  friend class CDialog;
  void DetachChild(CWnd* child);
  std::map<int, CWnd*> m_Children;
  std::map<int, std::unique_ptr<CWnd>> m_OwnedChildren;
  std::map<std::pair<int, unsigned>, Handler> m_Handlers;
  std::map<std::pair<int, int>, EventHandler> m_EventHandlers;
};

class CStatic : public CWnd {
public:
  WndKind GetKind() const override { return WndKind::Static; }
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const { return m_Bitmap; }

protected:
  void TakeStateFrom(CWnd& from) override;

private:
  HBITMAP m_Bitmap = nullptr;
};

class CEdit : public CWnd {
public:
  CEdit() { m_Style = WS_VISIBLE | WS_TABSTOP; }
  WndKind GetKind() const override { return WndKind::Edit; }
  bool SetReadOnly(bool readOnly = true) { return ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0); }
  bool IsReadOnly() const { return (m_Style & ES_READONLY) != 0; }
  // 0: no limit. Typed text beyond the limit is cut (UserType).
  void SetLimitText(int max) { m_Limit = max < 0 ? 0 : max; }
  int GetLimitText() const { return m_Limit; }
  // The selection, as character positions (end -1: to the end).
  void SetSel(int start, int end);
  void GetSel(int& start, int& end) const;
  void ReplaceSel(const AString& text);
  void SetWindowText(const AString& text) override;

protected:
  void TakeStateFrom(CWnd& from) override;

private:
  int m_Limit = 0;
  int m_SelStart = 0;
  int m_SelEnd = 0;
};

// A push button, check box, radio button, group box or owner-drawn button,
// chosen by its style (BS_*).
class CButton : public CWnd {
public:
  CButton() { m_Style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON; }
  WndKind GetKind() const override {
    return (m_Style & BS_TYPEMASK) == BS_GROUPBOX ? WndKind::GroupBox : WndKind::Button;
  }
  AString Describe() const override;
  unsigned GetButtonStyle() const { return m_Style & 0xFF; }
  void SetButtonStyle(unsigned style) { m_Style = (m_Style & ~0xFFu) | (style & 0xFF); }
  bool IsCheckBox() const;
  bool IsRadioButton() const;
  bool IsThreeState() const;
  bool IsOwnerDrawn() const { return (m_Style & BS_TYPEMASK) == BS_OWNERDRAW; }
  // BST_*; push buttons answer BST_UNCHECKED.
  int GetCheck() const { return m_Check; }
  void SetCheck(int state) { m_Check = state; }
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const { return m_Bitmap; }

  // Owner-drawn buttons: Paint asks DrawItem to draw (records what it drew).
  struct DRAWITEMSTRUCT {
    int CtlID = 0;
    CRect rcItem;
    bool selected = false;
    bool disabled = false;
  };
  virtual void DrawItem(DRAWITEMSTRUCT* draw) {}
  void Paint();

protected:
  void TakeStateFrom(CWnd& from) override;

private:
  int m_Check = BST_UNCHECKED;
  HBITMAP m_Bitmap = nullptr;
};

// Items with text and item data; the common part of combo and list boxes.
class CListItems {
public:
  int GetCount() const { return static_cast<int>(m_Items.size()); }
  // Appends (in sorted order when the box sorts: ASCII case folded, stable).
  int AddString(const AString& text);
  // At `index` (-1: at the end); CB_ERR past the end.
  int InsertString(int index, const AString& text);
  // Answers the count left, or CB_ERR.
  int DeleteString(int index);
  void ResetContent();
  // The length of the text written to `out`, or CB_ERR (out unchanged).
  int GetText(int index, AString& out) const;
  int GetTextLen(int index) const;
  // First item after `startAfter` (-1: from the start, wrapping round) whose
  // text begins with `prefix` / equals `text`, ignoring case; CB_ERR when none.
  int FindString(int startAfter, const AString& prefix) const;
  int FindStringExact(int startAfter, const AString& text) const;
  // CB_ERR for a bad index.
  int SetItemData(int index, DWORD_PTR data);
  // CB_ERR (as DWORD_PTR) for a bad index.
  DWORD_PTR GetItemData(int index) const;
  int SetItemDataPtr(int index, void* p) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(p)); }
  void* GetItemDataPtr(int index) const;
  bool Sorts() const { return m_Sorted; }
  void SetSorted(bool sorted) { m_Sorted = sorted; }

protected:
  struct Item {
    AString text;
    DWORD_PTR data = 0;
    bool selected = false;
  };
  int Find(int startAfter, const AString& text, bool exact) const;
  bool Valid(int index) const { return index >= 0 && index < GetCount(); }
  // Keeps the current selection on its item across inserts and deletes.
  virtual void ItemInserted(int index) {}
  virtual void ItemDeleted(int index) {}
  std::vector<Item> m_Items;
  bool m_Sorted = false;
};

class CComboBox : public CWnd, public CListItems {
public:
  CComboBox() { m_Style = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST; }
  WndKind GetKind() const override { return WndKind::ComboBox; }
  // Selected index, or CB_ERR when none.
  int GetCurSel() const { return m_Cur; }
  // Answers the index, or CB_ERR (-1 clears the selection and answers CB_ERR;
  // a bad index clears it too, as the platform does).
  int SetCurSel(int index);
  // Selects the first item whose text begins with `prefix`; its index or CB_ERR
  // (then the selection is unchanged).
  int SelectString(int startAfter, const AString& prefix);
  // Same as GetText: the platform's name for combo boxes.
  int GetLBText(int index, AString& out) const { return GetText(index, out); }
  int GetLBTextLen(int index) const { return GetTextLen(index); }
  // The selected item's text (empty when none).
  AString GetSelectedText() const;
  bool IsEditable() const { return (m_Style & 0x3) == CBS_DROPDOWN; }
  // A drop-down list shows its selected item; an editable combo its own text.
  AString GetWindowText() const override;
  void SetWindowText(const AString& text) override;
  void ResetContent() {
    CListItems::ResetContent();
    m_Cur = CB_ERR;
  }

protected:
  void TakeStateFrom(CWnd& from) override;
  void ItemInserted(int index) override;
  void ItemDeleted(int index) override;

private:
  int m_Cur = CB_ERR;
};

class CListBox : public CWnd, public CListItems {
public:
  CListBox() { m_Style = WS_VISIBLE | WS_TABSTOP; }
  WndKind GetKind() const override { return WndKind::ListBox; }
  bool IsMultipleSel() const { return (m_Style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
  // Single selection: the selected index or LB_ERR; SetCurSel as CComboBox.
  // Multiple selection: GetCurSel answers the caret (first selected) item.
  int GetCurSel() const;
  int SetCurSel(int index);
  int SelectString(int startAfter, const AString& prefix);
  // Multiple selection: selects or clears one item (-1: all). LB_ERR for a
  // bad index or a single-selection box.
  int SetSel(int index, bool select = true);
  // >0 selected, 0 not, LB_ERR for a bad index.
  int GetSel(int index) const;
  // The count of selected items (LB_ERR for a single-selection box).
  int GetSelCount() const;
  // Writes up to `maxItems` selected indices ascending; answers how many.
  int GetSelItems(int maxItems, int* out) const;
  std::vector<int> GetSelItems() const;
  void ResetContent() { CListItems::ResetContent(); }

protected:
  void TakeStateFrom(CWnd& from) override;
};

// A bitmap as a record: its resource id (or a made size) and its pixels are
// not kept. Owned by whoever holds the CBitmap.
class CBitmap {
public:
  CBitmap() = default;
  ~CBitmap() = default;
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;
  // Records the resource id (16 x 16 unless a size is given); false for id 0.
  bool LoadBitmap(unsigned resourceID, int width = 16, int height = 16);
  bool CreateBitmap(int width, int height);
  bool DeleteObject();
  unsigned GetResourceID() const { return m_ResourceID; }
  CSize GetBitmapDimension() const { return m_Size; }
  HBITMAP GetSafeHandle() const { return m_Loaded ? reinterpret_cast<HBITMAP>(const_cast<CBitmap*>(this)) : nullptr; }
  operator HBITMAP() const { return GetSafeHandle(); }

private:
  unsigned m_ResourceID = 0;
  CSize m_Size;
  bool m_Loaded = false;
};

// The readable name of a class ("QuickReportDialog"), for messages.
AString DemangledClassName(const std::type_info& type);

// Makes a child control of a kind (the factory dialogs use for template items
// and controls asked for before any object was bound).
std::unique_ptr<CWnd> MakeControl(WndKind kind);
