/*
 * Runs headless dialogs from opening to closing with scripted answers in place of a user.
 * CSettingsDlg covers data exchange, both the values that pass and those that are refused; CAskDlg
 * opens a nested dialog and a message box from its own buttons. A script queued on the driver runs
 * inside DoModal, after OnInitDialog has loaded the controls, so whatever holds only while the
 * dialog is open must be captured there. Shown boxes and UI failures are kept outside the dialogs,
 * so tests that count them clear them first.
 */
#include "host/mfc/Dialog.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "host/mfc/ModalDriver.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/testing/ScopedModalDriver.h"

namespace {

// A setup dialog: a name, a pass count, a delta, a check box, a radio group
// and a unit combo; OK copies them into the caller's record.
struct Settings {
  // The defaults pass the dialog's own checks (6 characters against a limit of 8, 6 passes within
  // 1 to 100), so in the refusal cases only the altered field can fail.
  AString name = L"Setup1";
  int passes = 6;
  double delta = 0.02;
  long steps = 10;
  int save = 1;
  int plane = 0;
  AString unit = L"mm";
};

// Edits land in m_Work; the caller's record changes only in OnOK, once the whole exchange has
// succeeded. m_S is a reference, so the record must outlive the dialog.
class CSettingsDlg : public CDialog {
public:
  explicit CSettingsDlg(Settings& s) : CDialog(9200), m_S(s), m_Work(s) {}
  int OnInitDialog() override {
    // The combo is bound and filled before the base call, because that call loads the members and
    // selects "mm" by text, which needs the items to be there.
    m_Units.SubclassDlgItem(105, this);
    for (const wchar_t* u : {L"mm", L"cm", L"mil"}) m_Units.AddString(u);
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 100, m_Work.name);
    // A DDV_ check applies to the control exchanged last, so it has to come straight after the
    // DDX_ call for the same field.
    DDV_MaxChars(dx, m_Work.name, 8);
    DDX_Text(dx, 101, m_Work.passes);
    DDV_MinMaxInt(dx, m_Work.passes, 1, 100);
    DDX_Text(dx, 102, m_Work.delta);
    DDX_Text(dx, 103, m_Work.steps);
    DDX_Check(dx, 104, m_Work.save);
    DDX_CBString(dx, 105, m_Work.unit);
    DDX_Radio(dx, 106, m_Work.plane);
  }
  void OnOK() override {
    // Returning here skips both the copy and EndDialog, so a refused value leaves the dialog open
    // and m_S untouched.
    if (!UpdateData(true)) return;
    m_S = m_Work;
    EndDialog(IDOK);
  }
  Settings& m_S;
  Settings m_Work;
  CComboBox m_Units;
};

class DataExchange : public ::testing::Test {
protected:
  void SetUp() override {
    ClearShownMessageBoxes();
    ClearUiFailures();
  }
};

TEST_F(DataExchange, GoodValuesCopyEveryField) {
  Settings s;
  ScopedModalDriver driver;
  driver.OnDialog(9200, [](CDialog& d) {
    EXPECT_EQ(d.GetControlText(100), L"Setup1");  // loaded before the user acts
    EXPECT_EQ(d.GetControlText(102), L"0.02");
    EXPECT_EQ(d.GetControlText(105), L"mm");
    d.SetControlText(100, L"Fast");
    // Blanks around a number are accepted: " 12 " is saved as 12.
    d.SetControlText(101, L" 12 ");
    d.SetControlText(102, L"1e-3");
    d.SetControlText(103, L"-4");
    d.SetCheck(104, 0);
    d.CheckRadioButton(106, 108, 108);
    EXPECT_TRUE(d.UserSelect(105, L"mil"));
    EXPECT_TRUE(d.UserClick(IDOK));
  });
  CSettingsDlg dlg(s);
  // The radio group has no template: three buttons made on demand are enough here.
  dlg.SetCheck(107, 0);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(s.name, L"Fast");
  EXPECT_EQ(s.passes, 12);
  EXPECT_EQ(s.delta, 1e-3);
  EXPECT_EQ(s.steps, -4);
  EXPECT_EQ(s.save, 0);
  EXPECT_EQ(s.unit, L"mil");
  EXPECT_TRUE(GetShownMessageBoxes().empty());
}

TEST_F(DataExchange, BadValueStopsOkWithThePromptAndLeavesDataUnchanged) {
  // The integer cases fail at different stages: "99999999999" does not fit an int and gets the
  // same prompt as "12x", while "0" converts and is then refused by the 1 to 100 range.
  // "ABCDEFGHI" is nine characters, one over the limit.
  struct Case {
    int id;
    const wchar_t* text;
    const wchar_t* prompt;
  } cases[] = {
      {101, L"12x", L"Please enter an integer."},
      {101, L"", L"Please enter an integer."},
      {101, L"99999999999", L"Please enter an integer."},
      {101, L"0", L"Please enter an integer between 1 and 100."},
      {102, L"1..2", L"Please enter a number."},
      {102, L"nan?", L"Please enter a number."},
      {100, L"ABCDEFGHI", L"Please enter no more than 8 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.text).ToUtf8());
    ClearShownMessageBoxes();
    Settings s;
    CSettingsDlg dlg(s);
    bool stayedOpen = false;
    CWnd* focus = nullptr;
    Settings workBefore;
    ScopedModalDriver driver;
    driver.OnDialog(9200, [&](CDialog& d) {
      d.SetControlText(100, L"Other");
      d.SetCheck(104, 0);
      d.SetControlText(c.id, c.text);
      // Setting a control does not touch the members, so this snapshot still holds the values from
      // before the save that OK starts.
      workBefore = dlg.m_Work;
      d.UserClick(IDOK);
      // Read inside the script, because the Cancel click below closes the dialog and sets its end
      // result.
      stayedOpen = d.IsOpen() && d.GetEndResult() == 0;
      focus = CWnd::GetFocus();
      // A script that returns with the dialog still open counts as a driver failure, so it has to
      // be ended here.
      d.UserClick(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
    EXPECT_EQ(GetShownMessageBoxes()[0].text, c.prompt);
    EXPECT_EQ(dlg.GetLastDataExchangePrompt(), c.prompt);
    // Fields read before the bad one were put back.
    EXPECT_EQ(dlg.m_Work.name, workBefore.name);
    EXPECT_EQ(dlg.m_Work.passes, workBefore.passes);
    EXPECT_EQ(s.name, L"Setup1");
    EXPECT_EQ(s.passes, 6);
    EXPECT_EQ(s.save, 1);
    // The focus went to the refused control.
    EXPECT_EQ(focus, dlg.GetDlgItem(c.id));
  }
}

TEST_F(DataExchange, ListAndComboIndexExchangeAndOldPageStyle) {
  struct CListDlg : CDialog {
    CListDlg() : CDialog(9201) {}
    void DoDataExchange(CDataExchange* dx) override {
      DDX_Control(dx, 1, m_List);
      DDX_LBIndex(dx, 1, m_Index);
      DDX_CBIndex(dx, 2, m_Combo);
      DDX_LBString(dx, 1, m_Text);
    }
    CListBox m_List;
    int m_Index = 1;
    int m_Combo = -1;
    AString m_Text;
  } d;
  d.m_List.AddString(L"a");  // before binding: an unbound object keeps its own items
  d.OnInitDialog();
  EXPECT_EQ(d.GetDlgItem(1), &d.m_List);
  d.m_List.AddString(L"b");
  d.m_Text = L"B";  // loading selects by text, after the index
  // Both loads lead to item 1: m_Index is still 1, and "B" finds "b".
  d.UpdateData(false);
  EXPECT_EQ(d.m_List.GetCurSel(), 1);
  d.m_List.SetCurSel(0);
  ASSERT_TRUE(d.UpdateData(true));
  EXPECT_EQ(d.m_Index, 0);
  EXPECT_EQ(d.m_Text, L"a");
  // Control 2 was made on demand and has no selection, so saving gives CB_ERR.
  EXPECT_EQ(d.m_Combo, CB_ERR);
}

// ---- The modal driver ----------------------------------------------------------

class CAskDlg : public CDialog {
public:
  explicit CAskDlg(unsigned id) : CDialog(id) {}
  // Button 50 opens a nested dialog, button 51 asks a question.
  int OnInitDialog() override {
    // The handler blocks until the inner dialog ends. m_Inner is read at the click, so it must be
    // set before button 50 is pressed.
    MapNotify(50, BN_CLICKED, [this] {
      CAskDlg inner(m_Inner);
      m_InnerResult = inner.DoModal();
    });
    MapNotify(51, BN_CLICKED, [this] { m_Answer = AfxMessageBox(L"Delete the sweep?", MB_YESNO | MB_ICONQUESTION); });
    SetControlText(50, L"Nested...");
    SetControlText(51, L"Ask");
    return CDialog::OnInitDialog();
  }
  unsigned m_Inner = 0;
  int m_InnerResult = 0;
  int m_Answer = 0;
};

TEST(ModalDriver, NestedModalsAndBoxesAreAnsweredInOrder) {
  ClearShownMessageBoxes();
  ScopedModalDriver driver;
  CAskDlg outer(9300);
  outer.m_Inner = 9301;
  // Click 50 runs the 9301 script while the 9300 script is still in progress; the box answer is
  // then used by click 51. The log therefore lists outer dialog, inner dialog, box.
  driver
      .OnDialog(9300,
                [](CDialog& d) {
                  d.UserClick(50);
                  d.UserClick(51);
                  d.UserClick(IDOK);
                })
      .OnDialog(9301, [](CDialog& d) { d.UserClick(IDCANCEL); })
      .AnswerMessageBox(IDNO, L"sweep");
  EXPECT_EQ(outer.DoModal(), IDOK);
  EXPECT_EQ(outer.m_InnerResult, IDCANCEL);
  EXPECT_EQ(outer.m_Answer, IDNO);
  ASSERT_EQ(driver.GetLog().size(), 3u);
  EXPECT_GE(driver.GetLog()[0].Find(L"CAskDlg"), 0);
  EXPECT_GE(driver.GetLog()[1].Find(L"9301"), 0);
  EXPECT_TRUE(driver.Verify());
  EXPECT_EQ(outer.GetSafeHwnd(), nullptr);  // closed
}

TEST(ModalDriver, UnscriptedModalFailsAtOnceWithItsName) {
  CModalDriver driver;
  std::vector<AString> failures;
  // Collecting the failures lets the test assert on their text.
  driver.SetFailureHandler([&](const AString& f) { failures.push_back(f); });
  CAskDlg d(9302);
  EXPECT_EQ(d.DoModal(), -1);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_GE(failures[0].Find(L"no answer scripted"), 0);
  EXPECT_GE(failures[0].Find(L"CAskDlg"), 0);
  EXPECT_GE(failures[0].Find(L"9302"), 0);
  EXPECT_FALSE(d.IsOpen());
  // An answer for another dialog, and an answer that leaves the dialog open.
  driver.AnswerDialog(9999, IDOK);
  EXPECT_EQ(d.DoModal(), -1);
  // The unmatched answer for 9999 does not block this one: the next run reaches it and fails with
  // "still open" instead.
  driver.OnDialog(9302, [](CDialog&) {});
  EXPECT_EQ(d.DoModal(), -1);
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_GE(failures[1].Find(L"answer for dialog 9999"), 0);
  EXPECT_GE(failures[2].Find(L"still open"), 0);
  // A question box nobody answered fails; a plain OK box does not.
  EXPECT_EQ(AfxMessageBox(L"Saved."), IDOK);
  EXPECT_EQ(failures.size(), 3u);
  // Even when reported as a failure, the box returns its default button, here the second of Yes
  // and No.
  EXPECT_EQ(AfxMessageBox(L"Overwrite?", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(failures.size(), 4u);
  EXPECT_FALSE(driver.Verify());
}

TEST(ModalDriver, AnswersLeftUnusedFailTheTest) {
  CModalDriver plain;
  plain.AnswerDialog(9400, IDOK).ChooseFile(L"/tmp/a.gds");
  AString report;
  EXPECT_FALSE(plain.Verify(&report));
  EXPECT_GE(report.Find(L"dialog 9400"), 0);
  EXPECT_GE(report.Find(L"file dialog"), 0);
  // The scoped driver checks for unused answers when it is destroyed, so it lives in an inner
  // block that ends while the macro is still capturing failures.
  EXPECT_NONFATAL_FAILURE(
      {
        ScopedModalDriver scoped;
        scoped.AnswerMessageBox(IDYES);
      },
      "modal answer never used: message box");
}

TEST(ModalDriver, FilesMaterialsAndAskUserGoThroughTheScript) {
  ScopedModalDriver driver;
  // An empty path stands for cancelling the file dialog.
  driver.ChooseFile(L"/work/out/layers").ChooseFile(L"").PickMaterial(L"copper").AnswerMessageBox(IDNO);
  CFileDialog save(false, L"map", L"", 0, L"Layer Map (*.map)|*.map||");
  EXPECT_EQ(save.DoModal(), IDOK);
  // The chosen path has no extension, so the default one, "map", is appended.
  EXPECT_EQ(save.GetPathName(), L"/work/out/layers.map");
  EXPECT_EQ(save.GetFileName(), L"layers.map");
  EXPECT_EQ(save.GetFileExt(), L"map");
  EXPECT_EQ(save.GetFileTitle(), L"layers");
  CFileDialog open(true);
  EXPECT_EQ(open.DoModal(), IDCANCEL);
  AString picked = L"vacuum";
  EXPECT_EQ(RunMaterialPicker(L"vacuum", picked), IDOK);
  EXPECT_EQ(picked, L"copper");
  QuorraMessageManager mm;
  QuorraMessage q(QuorraMessage::k_Question, 5, 10204, 5290, 6, L"", L"", false);
  EXPECT_EQ(mm.AskUser(q, 52, 0, 1), IDNO);
  EXPECT_TRUE(driver.Verify());
}

TEST(ModalDriver, WithoutADriverModalsCancel) {
  CAskDlg d(9500);
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  CFileDialog f(true);
  EXPECT_EQ(f.DoModal(), IDCANCEL);
}

TEST(ModalDriver, ModelessDialogStaysOpenUntilEnded) {
  CAskDlg d(9600);
  ASSERT_TRUE(d.Create());
  EXPECT_TRUE(d.IsOpen());
  EXPECT_NE(d.GetSafeHwnd(), nullptr);
  EXPECT_NE(d.GetDlgItem(50)->GetSafeHwnd(), nullptr);
  EXPECT_FALSE(d.Create());
  // Nothing maps this click, so it falls through to OnCancel, which ends the dialog with IDCANCEL.
  EXPECT_TRUE(d.UserClick(IDCANCEL));
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(d.GetEndResult(), IDCANCEL);
  // Closing clears the window handles, but the control objects stay reachable by id.
  EXPECT_EQ(d.GetDlgItem(50)->GetSafeHwnd(), nullptr);
}

}  // namespace
