/*
 * Checks the headless controls from both sides: direct calls on a control, and simulated user
 * actions on a dialog built from a small in-memory template. The fixture registers a module
 * holding that template before each test, so a dialog can be made by number alone. The dialog
 * records the notifications that reach its handlers, and tests compare this log with the expected
 * sequence. Refused user actions show up in a process-wide failure list instead, which is why the
 * fixture empties it before and after each test.
 */
#include "host/mfc/Wnd.h"

#include <gtest/gtest.h>

#include "host/mfc/Dialog.h"
#include "host/mfc/ModalDriver.h"
#include "host/mfc/ResourceModule.h"

namespace {

// The three radio ids must stay consecutive and in this order, because GetCheckedRadioButton is
// asked about them as a range from kRadioA to kRadioC.
constexpr int kEdit = 10, kCheck = 11, kRadioA = 12, kRadioB = 13, kRadioC = 14, kPush = 15, kCombo = 16,
              kSortedCombo = 17, kList = 18, kMultiList = 19, kStatic = 20, kHidden = 21, kDisabled = 22;

// After the text come x, y, width, height, the style bits and a hidden flag, which kHidden alone
// sets. WS_GROUP stands only on kRadioA: it opens the group that kRadioB and kRadioC continue, so
// clicking one clears the others. Styles matter to the tests: CBS_SORT makes one combo sort and
// LBS_EXTENDEDSEL makes one list multiple-selection.
const DlgItemResource kItems[] = {
    {kEdit, int(WndKind::Edit), L"", 7, 7, 50, 12},
    {kCheck, int(WndKind::Button), L"Include", 7, 22, 50, 10, BS_AUTOCHECKBOX},
    {kRadioA, int(WndKind::Button), L"XY", 7, 34, 20, 10, BS_AUTORADIOBUTTON | WS_GROUP},
    {kRadioB, int(WndKind::Button), L"YZ", 30, 34, 20, 10, BS_AUTORADIOBUTTON},
    {kRadioC, int(WndKind::Button), L"ZX", 53, 34, 20, 10, BS_AUTORADIOBUTTON},
    {kPush, int(WndKind::Button), L"Select", 7, 46, 40, 14},
    {kCombo, int(WndKind::ComboBox), L"", 7, 62, 60, 40, CBS_DROPDOWNLIST},
    {kSortedCombo, int(WndKind::ComboBox), L"", 70, 62, 60, 40, CBS_DROPDOWNLIST | CBS_SORT},
    {kList, int(WndKind::ListBox), L"", 7, 80, 60, 40},
    {kMultiList, int(WndKind::ListBox), L"", 70, 80, 60, 40, LBS_EXTENDEDSEL},
    {kStatic, int(WndKind::Static), L"Length:", 7, 124, 40, 8},
    {kHidden, int(WndKind::Button), L"Hidden", 7, 134, 40, 14, 0, true},
    {kDisabled, int(WndKind::Button), L"Disabled", 50, 134, 40, 14, WS_DISABLED},
    {IDOK, int(WndKind::Button), L"OK", 100, 150, 40, 14, BS_DEFPUSHBUTTON},
    {IDCANCEL, int(WndKind::Button), L"Cancel", 150, 150, 40, 14},
};
// CEvents passes the same 9100 to CDialog, so the two numbers must change together.
const DialogResource kDialogs[] = {{9100, L"Controls", 200, 170, kItems}};
const CResourceModule kModule{"wnd-test", {}, kDialogs};

class Controls : public ::testing::Test {
protected:
  void SetUp() override {
    // Must run before a test body constructs CEvents, whose template lives in kModule. The
    // assertions stop the test here if registration or linking fails.
    ASSERT_TRUE(AfxInitExtensionModule(m_Record, &kModule));
    ASSERT_NE(CDynLinkLibrary::Link(m_Record, false), nullptr);
    ClearUiFailures();
  }
  void TearDown() override {
    // SetUp does not keep the pointer it gets from Link, so this call on the same record is the
    // only cleanup the fixture does for it.
    AfxTermExtensionModule(m_Record, true);
    ClearUiFailures();
  }
  // The failures of a block of user actions (each failure must name the control).
  AFX_EXTENSION_MODULE m_Record;
};

// A dialog that logs each mapped notification as an (id, code) pair in order of arrival. Its
// controls can be used right after construction; the tests never run it modally.
class CEvents : public CDialog {
public:
  CEvents() : CDialog(9100) {
    // Codes are plain numbers reused between control kinds, so the list names one per value:
    // CBN_SELCHANGE and LBN_SELCHANGE are both 1, and mapping the first also logs list box
    // selections. The static, hidden and disabled controls are not mapped, so nothing they send
    // would enter the log.
    for (int id : {kEdit, kCheck, kRadioA, kRadioB, kRadioC, kPush, kCombo, kSortedCombo, kList, kMultiList})
      for (unsigned code : {BN_CLICKED, EN_CHANGE, EN_KILLFOCUS, CBN_SELCHANGE, CBN_KILLFOCUS, LBN_DBLCLK, BN_DOUBLECLICKED})
        MapNotify(id, code, [this, id, code] { m_Log.push_back({id, code}); });
  }
  std::vector<std::pair<int, unsigned>> m_Log;
};

TEST_F(Controls, TemplateBuildsEveryControlWithItsKindTextAndState) {
  CEvents d;
  struct Case {
    int id;
    WndKind kind;
    const wchar_t* text;
    bool visible, enabled;
  } cases[] = {
      {kEdit, WndKind::Edit, L"", true, true},        {kCheck, WndKind::Button, L"Include", true, true},
      {kPush, WndKind::Button, L"Select", true, true}, {kCombo, WndKind::ComboBox, L"", true, true},
      {kList, WndKind::ListBox, L"", true, true},      {kStatic, WndKind::Static, L"Length:", true, true},
      {kHidden, WndKind::Button, L"Hidden", false, true}, {kDisabled, WndKind::Button, L"Disabled", true, false},
  };
  // The trace adds the control id to a failure message, since the assertions are shared by all
  // rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CWnd* w = d.GetDlgItem(c.id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetKind(), c.kind);
    EXPECT_EQ(w->GetWindowText(), c.text);
    EXPECT_EQ(w->IsWindowVisible(), c.visible);
    EXPECT_EQ(w->IsWindowEnabled(), c.enabled);
    EXPECT_EQ(w->GetDlgCtrlID(), c.id);
    EXPECT_EQ(w->GetParent(), &d);
  }
  EXPECT_EQ(d.GetDlgItem(999), nullptr);
  EXPECT_EQ(d.GetWindowText(), L"Controls");
  CRect r;
  d.GetDlgItem(kEdit)->GetWindowRect(&r);
  // Template position and size become edges without scaling: 7 + 50 = 57 on the right and 7 + 12 =
  // 19 at the bottom.
  EXPECT_EQ(r, CRect(7, 7, 57, 19));
}

// Uses a combo with no parent, since items and selection need none. Its default style lacks
// CBS_SORT, so AddString appends.
TEST_F(Controls, ComboBoxOperationsAndTheirAnswersOutOfRange) {
  CComboBox cb;
  struct Step {
    const char* what;
    std::function<int()> op;
    int expected;
  };
  // The lambdas run in the loop below, in list order, on one shared combo, so each step relies on
  // the state left by those before it. The three inserts give mil, mm, in. Deleting item 0 later
  // leaves mm, in: the selection moves from 2 to 1 and the data 42 set on item 1 is found at 0.
  std::vector<Step> steps = {
      {"add", [&] { return cb.AddString(L"mm"); }, 0},
      {"add", [&] { return cb.AddString(L"in"); }, 1},
      {"insert at 0", [&] { return cb.InsertString(0, L"mil"); }, 0},
      {"insert past the end", [&] { return cb.InsertString(9, L"x"); }, CB_ERR},
      {"count", [&] { return cb.GetCount(); }, 3},
      {"no selection yet", [&] { return cb.GetCurSel(); }, CB_ERR},
      {"select 2", [&] { return cb.SetCurSel(2); }, 2},
      {"selected text", [&] { return cb.GetSelectedText() == L"in" ? 1 : 0; }, 1},
      {"select out of range clears", [&] { return cb.SetCurSel(7); }, CB_ERR},
      {"selection cleared", [&] { return cb.GetCurSel(); }, CB_ERR},
      {"find prefix ignoring case", [&] { return cb.FindString(-1, L"M"); }, 0},
      {"find prefix after 0", [&] { return cb.FindString(0, L"m"); }, 1},
      {"find exact", [&] { return cb.FindStringExact(-1, L"MM"); }, 1},
      {"find exact missing", [&] { return cb.FindStringExact(-1, L"m"); }, CB_ERR},
      {"select string", [&] { return cb.SelectString(-1, L"mi"); }, 0},
      {"select missing string keeps selection", [&] { return cb.SelectString(-1, L"q") == CB_ERR ? cb.GetCurSel() : 99; }, 0},
      {"item data", [&] { return cb.SetItemData(1, 42); }, 0},
      {"item data back", [&] { return int(cb.GetItemData(1)); }, 42},
      {"item data out of range", [&] { return cb.SetItemData(5, 1); }, CB_ERR},
      {"item data read out of range", [&] { return int(cb.GetItemData(-2)); }, CB_ERR},
      {"text out of range", [&] { AString t = L"kept"; return cb.GetLBText(3, t) == CB_ERR && t == L"kept" ? 1 : 0; }, 1},
      {"delete before the selection moves it", [&] { cb.SetCurSel(2); cb.DeleteString(0); return cb.GetCurSel(); }, 1},
      {"data follows its item", [&] { return int(cb.GetItemData(0)); }, 42},
      {"delete out of range", [&] { return cb.DeleteString(2); }, CB_ERR},
      {"delete the selected clears it", [&] { cb.DeleteString(1); return cb.GetCurSel(); }, CB_ERR},
      {"reset", [&] { cb.ResetContent(); return cb.GetCount(); }, 0},
      {"find in empty", [&] { return cb.FindString(-1, L""); }, CB_ERR},
  };
  // EXPECT lets the run go on after a mismatch, so one broken step can make later ones fail too;
  // look at the first failure.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.op(), s.expected);
  }
}

TEST_F(Controls, SortedComboInsertsInOrderAndShowsItsSelection) {
  CEvents d;
  auto* cb = static_cast<CComboBox*>(d.GetDlgItem(kSortedCombo));
  ASSERT_TRUE(cb->Sorts());
  for (const wchar_t* t : {L"cel", L"Kel", L"fah", L"abs"}) cb->AddString(t);
  std::vector<AString> order;
  for (int i = 0; i < cb->GetCount(); ++i) {
    AString t;
    cb->GetLBText(i, t);
    order.push_back(t);
  }
  // Case folding decides the place of Kel: by raw character codes its capital K would sort before
  // every lower-case item.
  EXPECT_EQ(order, (std::vector<AString>{L"abs", L"cel", L"fah", L"Kel"}));
  EXPECT_EQ(cb->InsertString(0, L"zzz"), 0);  // InsertString never sorts
  // With zzz in front the items are zzz, abs, cel, fah, Kel, so index 2 is cel and the text KEL,
  // matched ignoring case, selects index 4.
  cb->SetCurSel(2);
  EXPECT_EQ(cb->GetWindowText(), L"cel");
  cb->SetWindowText(L"KEL");  // a drop-down list selects by text
  EXPECT_EQ(cb->GetCurSel(), 4);
}

TEST_F(Controls, ListBoxSingleAndMultipleSelection) {
  CEvents d;
  auto* single = static_cast<CListBox*>(d.GetDlgItem(kList));
  auto* multi = static_cast<CListBox*>(d.GetDlgItem(kMultiList));
  // Neither list has LBS_SORT, so the items keep this order; a sorting list would put S12 at index
  // 1, and the text step below expects it at 2.
  for (CListBox* lb : {single, multi})
    for (const wchar_t* t : {L"S11", L"S21", L"S12"}) lb->AddString(t);
  struct Step {
    const char* what;
    std::function<int()> op;
    int expected;
  };
  // SetSel answers 0 for success, not the index, so both multi select steps expect 0. The bounded
  // step packs two results into one number: one index written, times 10, plus the index 0 gives
  // 10. Had nothing been written, the -5 would show.
  std::vector<Step> steps = {
      {"single select", [&] { return single->SetCurSel(1); }, 1},
      {"single cur", [&] { return single->GetCurSel(); }, 1},
      {"single has no SetSel", [&] { return single->SetSel(0); }, LB_ERR},
      {"single has no sel count", [&] { return single->GetSelCount(); }, LB_ERR},
      {"single out of range clears", [&] { single->SetCurSel(3); return single->GetCurSel(); }, LB_ERR},
      {"multi SetCurSel refused", [&] { return multi->SetCurSel(0); }, LB_ERR},
      {"multi select 0", [&] { return multi->SetSel(0); }, 0},
      {"multi select 2", [&] { return multi->SetSel(2); }, 0},
      {"multi out of range", [&] { return multi->SetSel(3); }, LB_ERR},
      {"multi count", [&] { return multi->GetSelCount(); }, 2},
      {"multi GetSel", [&] { return multi->GetSel(2); }, 1},
      {"multi GetSel out of range", [&] { return multi->GetSel(-1); }, LB_ERR},
      {"multi caret", [&] { return multi->GetCurSel(); }, 0},
      {"multi items", [&] { return multi->GetSelItems() == std::vector<int>{0, 2} ? 1 : 0; }, 1},
      {"multi items bounded", [&] { int out[1] = {-5}; return multi->GetSelItems(1, out) * 10 + out[0]; }, 10},
      {"multi clear all", [&] { multi->SetSel(-1, false); return multi->GetSelCount(); }, 0},
      {"text", [&] { AString t; single->GetText(2, t); return t == L"S12" ? 1 : 0; }, 1},
      {"text length out of range", [&] { return single->GetTextLen(5); }, LB_ERR},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.op(), s.expected);
  }
}

TEST_F(Controls, EditButtonAndStaticOperations) {
  CEdit e;
  e.SetWindowText(L"12mm");
  // Selects the characters 0 and 1, so ReplaceSel swaps only "12" and leaves "mm" in place.
  e.SetSel(0, 2);
  e.ReplaceSel(L"3.5");
  EXPECT_EQ(e.GetWindowText(), L"3.5mm");
  int a = 0, b = 0;
  // An end past the text is cut to its length: "3.5mm" has 5 characters, so 99 becomes 5.
  e.SetSel(4, 99);
  e.GetSel(a, b);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 5);
  e.SetReadOnly();
  EXPECT_TRUE(e.IsReadOnly());
  CButton check;
  check.SetButtonStyle(BS_AUTO3STATE);
  EXPECT_TRUE(check.IsCheckBox());
  EXPECT_TRUE(check.IsThreeState());
  check.SetCheck(BST_INDETERMINATE);
  EXPECT_EQ(check.GetCheck(), BST_INDETERMINATE);
  CBitmap bmp;
  EXPECT_FALSE(bmp.LoadBitmap(0));
  // The handle stays null until a load succeeds, and id 0 was refused.
  EXPECT_EQ(static_cast<HBITMAP>(bmp), nullptr);
  EXPECT_TRUE(bmp.LoadBitmap(18020, 12, 9));
  CStatic s;
  // The handle is the address of the CBitmap object itself, so bmp must outlive any use of it; s
  // is declared later and is therefore destroyed first.
  s.SetBitmap(bmp);
  EXPECT_EQ(s.GetBitmap(), bmp.GetSafeHandle());
  EXPECT_EQ(bmp.GetBitmapDimension().cx, 12);
  struct Drawn : CButton {
    void DrawItem(DRAWITEMSTRUCT* d) override { draws.push_back(d->CtlID); }
    std::vector<int> draws;
  } owner;
  owner.SetButtonStyle(BS_OWNERDRAW);
  CEvents parent;
  // The template has no control 4054, so there is no earlier state to take over and owner keeps
  // the BS_OWNERDRAW style set above. The binding also supplies the CtlID that DrawItem records.
  owner.SubclassDlgItem(4054, &parent);
  owner.Paint();
  EXPECT_EQ(owner.draws, std::vector<int>{4054});
}

TEST_F(Controls, UserActionsFireTheirNotifications) {
  CEvents d;
  // Filling the boxes in code sends no notification; the log checked below starts with the typed
  // text.
  auto* cb = static_cast<CComboBox*>(d.GetDlgItem(kCombo));
  cb->AddString(L"GHz");
  cb->AddString(L"MHz");
  static_cast<CListBox*>(d.GetDlgItem(kMultiList))->AddString(L"a");
  static_cast<CListBox*>(d.GetDlgItem(kMultiList))->AddString(L"b");
  EXPECT_TRUE(d.UserType(kEdit, L"2.4"));
  EXPECT_TRUE(d.UserLeave(kEdit));
  EXPECT_TRUE(d.UserClick(kCheck));
  EXPECT_TRUE(d.UserClick(kRadioB));
  EXPECT_TRUE(d.UserSelect(kCombo, L"mhz"));
  EXPECT_TRUE(d.UserSelectItems(kMultiList, {0, 1}));
  EXPECT_TRUE(d.UserDoubleClick(kMultiList));
  EXPECT_TRUE(d.UserClick(kPush));
  using P = std::pair<int, unsigned>;
  // Compares the whole log, so a missing, extra or reordered notification fails. Each action here
  // adds exactly one entry, the radio click and the double click included.
  EXPECT_EQ(d.m_Log, (std::vector<P>{{kEdit, EN_CHANGE},
                                     {kEdit, EN_KILLFOCUS},
                                     {kCheck, BN_CLICKED},
                                     {kRadioB, BN_CLICKED},
                                     {kCombo, CBN_SELCHANGE},
                                     {kMultiList, LBN_SELCHANGE},
                                     {kMultiList, LBN_DBLCLK},
                                     {kPush, BN_CLICKED}}));
  EXPECT_EQ(d.GetControlText(kEdit), L"2.4");
  EXPECT_EQ(d.GetCheck(kCheck), 1);
  EXPECT_EQ(d.GetCheckedRadioButton(kRadioA, kRadioC), kRadioB);
  // A second click within the group shows the exclusion: kRadioC becomes checked and kRadioB,
  // checked until now, is cleared.
  EXPECT_TRUE(d.UserClick(kRadioC));
  EXPECT_EQ(d.GetCheckedRadioButton(kRadioA, kRadioC), kRadioC);
  EXPECT_EQ(d.GetCheck(kRadioB), 0);
  EXPECT_EQ(cb->GetCurSel(), 1);
  EXPECT_TRUE(GetUiFailures().empty());
}

// Every refused action must answer false, report exactly one failure with the expected wording and
// send no logged notification. The boxes are left empty on purpose: the out-of-range case expects
// "has 0 items".
TEST_F(Controls, UserActionsThatCannotHappenFailNamingTheControl) {
  CEvents d;
  struct Case {
    const char* what;
    std::function<bool()> act;
    const wchar_t* mentions;
  } cases[] = {
      {"missing id", [&] { return d.UserClick(999); }, L"no such control"},
      {"hidden", [&] { return d.UserClick(kHidden); }, L"hidden"},
      {"disabled", [&] { return d.UserClick(kDisabled); }, L"disabled"},
      {"type into a button", [&] { return d.UserType(kPush, L"x"); }, L"takes no typing"},
      {"select missing item", [&] { return d.UserSelect(kCombo, L"THz"); }, L"no such item"},
      {"select index out of range", [&] { return d.UserSelectIndex(kList, 3); }, L"has 0 items"},
      {"several in a single list", [&] { return d.UserSelectItems(kList, {0}); }, L"takes one"},
      {"click a list", [&] { return d.UserClick(kList); }, L"not a button"},
      {"three states on a two-state box", [&] { return d.UserSetCheck(kCheck, 2); }, L"state 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Failures pile up until cleared, so without this the count of one below would include earlier
    // cases.
    ClearUiFailures();
    EXPECT_FALSE(c.act());
    // Has to be an ASSERT, because the next line reads element 0. Find answers a position, or -1
    // when the text is absent.
    ASSERT_EQ(GetUiFailures().size(), 1u);
    EXPECT_GE(GetUiFailures()[0].Find(c.mentions), 0) << GetUiFailures()[0].ToUtf8();
  }
  // Also shows that UserSetCheck turns down an unreachable state before clicking: kCheck is
  // mapped, so even one click would have logged BN_CLICKED.
  EXPECT_TRUE(d.m_Log.empty());
}

TEST_F(Controls, MemberControlTakesOverTheTemplateControl) {
  CEvents d;
  // Gives the template control a text and a disabled state that differ from its defaults, so the
  // checks on member can only pass if both were handed over.
  d.SetControlText(kEdit, L"before");
  d.GetDlgItem(kEdit)->EnableWindow(false);
  CEdit member;
  ASSERT_TRUE(member.SubclassDlgItem(kEdit, &d));
  EXPECT_EQ(d.GetDlgItem(kEdit), &member);
  EXPECT_EQ(member.GetWindowText(), L"before");
  EXPECT_FALSE(member.IsWindowEnabled());
  CEdit second;
  EXPECT_FALSE(second.SubclassDlgItem(kEdit, &d));  // the id is taken
  {
    // The inner block ends the life of temp while d goes on. The parent keeps a plain pointer to a
    // child it does not own, so the entry has to go with the object or GetDlgItem would return a
    // dangling pointer.
    CComboBox temp;
    ASSERT_TRUE(temp.Create(&d, 4444));
    EXPECT_EQ(d.GetDlgItem(4444), &temp);
  }
  EXPECT_EQ(d.GetDlgItem(4444), nullptr);  // a control that goes leaves its parent
}

}  // namespace
