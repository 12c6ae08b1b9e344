/*
 * Drives the boundary dialog through a scripted modal loop and checks what reaches the boundary
 * under edit, the store and the message list. Each test builds one or more sheets over a UI
 * boundary, registers a handler with ScopedModalDriver and then calls DoModal, which runs the
 * handler while the dialog is open. The handler must therefore be registered first. A small
 * product page with one text control stands for the pages a real boundary type would supply.
 */
#include "kessel/boundary/BoundDataDlg.h"

#include <gtest/gtest.h>

#include "host/plinth/MessageManager.h"
#include "host/testing/ScopedModalDriver.h"
#include "kessel/boundary/testing/SettingsFile.h"
#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "kessel/boundary/testing/TestMessages.h"

using namespace bndtest;

namespace {

constexpr int kResistanceEdit = 7001;

// A product page: the resistance as text; "bad" is refused, with a message
// only when asked (a product check may refuse silently).
class CResistancePage : public CBoundDataDlgPage {
public:
  // Resource and title numbers are 0, so the title is set directly; the wizard test reads it back
  // as part of the tab text.
  explicit CResistancePage(const wchar_t* title, bool postMessage = true)
      : CBoundDataDlgPage(0, 0), m_Post(postMessage) {
    SetTitle(title);
  }
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kResistanceEdit, m_Text); }
  void SaveBoundaryDataToDialog(const CBoundary* b) override {
    if (auto* d = b ? dynamic_cast<const CTestBoundData*>(b->GetBoundData()) : nullptr) m_Text = d->m_Resistance.GetText();
  }
  // Runs before the check in DoApply, so "bad" is written to the boundary too and only then
  // refused.
  void SaveDialogDataToBoundary() override {
    if (auto* d = dynamic_cast<CTestBoundData*>(GetEditedBoundary()->GetBoundDataForEdit())) d->m_Resistance = Value(m_Text, 90);
    ++m_Saves;
  }
  // The two ways of refusing differ only in the message: with m_Post false nothing is queued, and
  // the false result alone has to keep the page.
  bool IsDialogDataValid() override {
    if (m_Text != L"bad") return true;
    if (m_Post) GetEditedBoundary()->PostBoundaryMessage(1, 5, 10030, 5024, false);
    return false;
  }
  AString m_Text;
  bool m_Post;
  int m_Saves = 0;
};

// Members are destroyed in reverse order: the UI boundary goes before the boundary it edits, and
// both go before the module fixture they came from.
struct BoundDialog : ::testing::Test {
  MessageCapture messages;
  SettingsFile settings;
  CModuleFixture f;
  std::unique_ptr<CBoundary> edited;
  std::unique_ptr<CUIBoundary> ui;
  void SetUp() override {
    // The fixture owns the returned boundary. Its resistance is set to 50 below, the value the
    // tests start from.
    edited.reset(f.Store().CreateBoundary(
        kImpedance, new CEntityIDList(CModuleFixture::FacesList({f.Faces(f.board.substrate)[0]})), L"Imped"));
    ASSERT_NE(edited, nullptr);
    dynamic_cast<CTestBoundData*>(edited->GetBoundDataForEdit())->m_Resistance = Value(L"50", 90);
    ui.reset(f.module->CreateUIBoundary(edited.get(), false));
    // Drops whatever was shown during set-up, so that Shown() counts the test's own messages.
    GetAppMessageManager()->ClearShownMessages();
  }
  const CTestBoundData& Data() const { return *dynamic_cast<const CTestBoundData*>(edited->GetBoundData()); }
  size_t Shown() const { return GetAppMessageManager()->GetShownMessages().size(); }
};

TEST_F(BoundDialog, OnePageShowsInTheWrapperWithValidationOn) {
  // The page is declared before the sheet and so outlives it, as the sheet works with the caller's
  // page object and does not own it.
  CResistancePage page(L"General", false);
  // Asks for a wizard on purpose: with one page and no defaults page, DoModal must turn wizard
  // mode off and use the wrapper.
  CBoundDataDlg sheet(ui.get(), f.instance, 18032, true);
  sheet.DontAddDefaultsPage();
  sheet.InsertPage(&page, -1);
  ScopedModalDriver driver;
  driver.OnDialog(CBoundDataDlgPageWrapperDlg::k_TemplateID, [&](CDialog& d) {
    auto& wrapper = static_cast<CBoundDataDlgPageWrapperDlg&>(d);
    EXPECT_EQ(wrapper.GetPage(), &page);
    EXPECT_EQ(d.GetWindowText().ToUtf8(), "Boundaries");
    EXPECT_FALSE(sheet.GetDoWizard());
    EXPECT_FALSE(sheet.GetSkipValidation());
    EXPECT_EQ(page.GetControlText(kResistanceEdit).ToUtf8(), "50");
    // A product check that refuses without a message still keeps the page.
    page.SetControlText(kResistanceEdit, L"bad");
    // OnOK gets 0 from the page's OnKillActive and returns without ending the dialog.
    d.UserClick(IDOK);
    EXPECT_TRUE(d.IsOpen());
    page.SetControlText(kResistanceEdit, L"75");
    d.UserClick(IDOK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(Data().m_Resistance.GetText().ToUtf8(), "75");
}

// Pages evaluate what the user typed against the sheet's variable values:
// those of the instance's current variation, read again on every call.
TEST_F(BoundDialog, VariableValuesFollowTheInstancesVariation) {
  // The design's own value is 50, so r*2 gives 100. Overriding r in the instance with 75 must give
  // 150 from the same sheet, which shows that the values are not kept from the first call.
  f.design->GetDesignEditor().GetLocalVariables().SetVariable(L"r", Value(L"50", Units::kNoUnits));
  CBoundDataDlg sheet(ui.get(), f.instance, 18032, false);
  auto twice = [&] {
    double si = 0;
    EXPECT_TRUE(Value(L"r*2", Units::kNoUnits).Evaluate(si, &sheet.GetVariableValues()));
    return si;
  };
  EXPECT_EQ(twice(), 100);
  f.instance->SetInstanceVariable(L"r", Value(L"75", Units::kNoUnits));
  EXPECT_EQ(twice(), 150);
  f.instance->SetInstanceVariable(L"r", Value(L"60", Units::kNoUnits));
  EXPECT_EQ(sheet.GetVariableValues().GetVariable(L"r")->GetText().ToUtf8(), "60");
  // Without an instance the values are cleared and not refilled, so none are left.
  CBoundDataDlg none(ui.get(), nullptr, 18032, false);
  EXPECT_EQ(none.GetVariableValues().size(), 0u);
}

TEST_F(BoundDialog, AWizardOfThreePagesAndBackWithoutMessages) {
  CResistancePage a(L"One"), b(L"Two"), c(L"Three");
  CBoundDataDlg sheet(ui.get(), f.instance, 18032, true);
  sheet.InsertPage(&a, -1);
  sheet.InsertPage(&c, -1);
  sheet.InsertPage(&b, 1);  // inserted second, the others keep their order
  ASSERT_EQ(sheet.GetPageCount(), 3);  // a wizard has no defaults page
  EXPECT_EQ(sheet.GetPage(1), &b);
  EXPECT_EQ(sheet.GetPage(2), &c);
  ScopedModalDriver driver;
  driver.OnSheet([&](CPropertySheet& s) {
    // The buttons follow the page index: Next alone on page 0, Back and Next on page 1, Back and
    // Finish on page 2.
    EXPECT_EQ(s.GetWizardButtons(), PSWIZB_NEXT);
    EXPECT_EQ(sheet.GetPageTabText(&a).ToUtf8(), "Boundaries : One");
    ASSERT_TRUE(s.PressButton(PSBTN_NEXT));
    EXPECT_EQ(s.GetWizardButtons(), PSWIZB_BACK | PSWIZB_NEXT);
    ASSERT_TRUE(s.PressButton(PSBTN_NEXT));
    EXPECT_EQ(s.GetWizardButtons(), PSWIZB_BACK | PSWIZB_FINISH);
    // Back with invalid data: no validation, no message shown.
    c.SetControlText(kResistanceEdit, L"bad");
    ASSERT_TRUE(s.PressButton(PSBTN_BACK));
    EXPECT_EQ(s.GetActiveIndex(), 1);
    EXPECT_EQ(Shown(), 0u);
    // Page Two checks its own text, still "50", so Next succeeds. Page Three keeps "bad" in its
    // control from before, which is what Finish then refuses.
    ASSERT_TRUE(s.PressButton(PSBTN_NEXT));
    // Finish validates: refused with the page's message.
    EXPECT_FALSE(s.PressButton(PSBTN_FINISH));
    EXPECT_EQ(Shown(), 1u);
    c.SetControlText(kResistanceEdit, L"60");
    ASSERT_TRUE(s.PressButton(PSBTN_FINISH));
  });
  // Finish ends the sheet with its own code and not IDOK; DoModal accepts either as a confirmed
  // edit.
  EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
  EXPECT_EQ(ID_WIZFINISH, 12325);
  EXPECT_EQ(Data().m_Resistance.GetText().ToUtf8(), "60");
}

TEST_F(BoundDialog, APickEndsWithTenAndReopensAtTheSamePageAndPlace) {
  CBoundaryEditState& state = f.module->GetSavedBoundaryEditState();
  // The saved state belongs to the module, which is how the position and page survive the first
  // sheet.
  state.SetSavedBoundary(edited.get(), true);
  const CRect where(40, 30, 600, 500);
  {
    CResistancePage page(L"General");
    CBoundDataDlg sheet(ui.get(), f.instance, 18032, false);
    sheet.InsertPage(&page, -1);
    ScopedModalDriver driver;
    driver.OnSheet([&](CPropertySheet& s) {
      ASSERT_EQ(s.GetPageCount(), 2);  // with the defaults page
      // Page 1 is the defaults page. Its index is valid again in the second sheet only because
      // DoModal adds that page before it looks at the saved index.
      ASSERT_TRUE(s.SetActivePage(1));
      s.MoveWindow(where);
      sheet.SaveStateAndExit(true);
    });
    // The module's constant and the sheet's must agree, since the sheet ends with its own and the
    // caller compares with the module's.
    EXPECT_EQ(sheet.DoModal(), CBoundaryModule::k_RETCONTINUE);
    EXPECT_EQ(state.GetActiveDlgPage(), 1);
  }
  // A new page and a new sheet, so nothing but the module's edit state can bring back the page and
  // the place.
  CResistancePage page(L"General");
  CBoundDataDlg sheet(ui.get(), f.instance, 18032, false);
  sheet.InsertPage(&page, -1);
  ScopedModalDriver driver;
  driver.OnSheet([&](CPropertySheet& s) {
    EXPECT_EQ(s.GetActiveIndex(), 1);
    CRect now;
    s.GetWindowRect(&now);
    EXPECT_EQ(now, where);
    EXPECT_EQ(state.GetActiveDlgPage(), -1);  // the dialog part was taken
    s.PressButton(PSBTN_CANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  state.ClearSavedState();
}

TEST_F(BoundDialog, TheDefaultsButtonAndPage) {
  // The stored default of 33 differs from the boundary's 50, so finding 33 shows that it was
  // loaded. UseStandardDefaults is 0 to make the user's value count.
  settings.Store().WriteString(0, L"TestProduct\\Defaults\\Impedance", L"R", L"33");
  settings.Store().WriteInt(0, L"TestProduct\\Defaults\\Impedance", L"UseStandardDefaults", 0);
  CResistancePage page(L"General");
  CBoundDataDlg sheet(ui.get(), f.instance, 18032, false);
  sheet.InsertPage(&page, -1);
  ScopedModalDriver driver;
  driver.OnSheet([&](CPropertySheet& s) {
    page.OnDefaultsButton();
    EXPECT_EQ(page.GetControlText(kResistanceEdit).ToUtf8(), "33");
    EXPECT_EQ(Data().m_Resistance.GetText().ToUtf8(), "33");  // the boundary follows at once
    page.SetControlText(kResistanceEdit, L"12");
    // Leaving the first page applies it, which puts 12 into the boundary; the Save button then
    // stores the boundary's value.
    ASSERT_TRUE(s.SetActivePage(1));
    CBoundaryDefaultsPage& defaults = sheet.GetDefaultsPage();
    EXPECT_EQ(defaults.GetTitle().ToUtf8(), "Defaults");
    defaults.UserClick(CBoundaryDefaultsPage::k_SaveID);
    // Cancel does not take back the saved defaults: they were written when the button was clicked.
    s.PressButton(PSBTN_CANCEL);
  });
  sheet.DoModal();
  EXPECT_EQ(settings.Store().ReadString(0, L"TestProduct\\Defaults\\Impedance", L"R", L"").ToUtf8(), "12");
}

TEST_F(BoundDialog, OkOnABoundaryDeletedMeanwhileIsRefusedAndCancelChangesNothing) {
  // An existing boundary, edited as a copy.
  AString e;
  // Uses face 1, as the fixture's own boundary was made on face 0.
  ScriptArgInfo arg = f.Arg(kImpedance, L"Skin", CModuleFixture::FacesList({f.Faces(f.board.substrate)[1]}));
  ASSERT_EQ(f.script.DoAssignBoundary(kImpedance, arg, e), kCmdSuccess);
  CBoundary* stored = f.Store().FindBoundaryByName(L"Skin");
  CBoundaryEditState& state = f.module->GetSavedBoundaryEditState();
  std::unique_ptr<CBoundary> copy = stored->CloneBoundary();
  // False marks the boundary as existing, which rules out the wizard in the three-argument
  // constructor and turns on the store lookup after OK.
  state.SetSavedBoundary(copy.get(), false);
  std::unique_ptr<CUIBoundary> copyUI(f.module->CreateUIBoundary(copy.get(), false));
  {
    CResistancePage page(L"General");
    CBoundDataDlg sheet(copyUI.get(), f.instance, 18032);
    EXPECT_FALSE(sheet.GetDoWizard());  // an existing boundary never gets the wizard
    sheet.InsertPage(&page, -1);
    ScopedModalDriver driver;
    driver.OnSheet([&](CPropertySheet& s) {
      page.SetControlText(kResistanceEdit, L"99");
      s.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // Reads the stored boundary and not the copy, because the dialog works on the copy alone.
    EXPECT_EQ(dynamic_cast<const CTestBoundData*>(stored->GetBoundData())->m_Resistance.GetText().ToUtf8(), "50");
  }
  // Takes the boundary out of the store while the test still owns the copy, so the ID lookup after
  // OK finds nothing. `stored` is not used from here on.
  ASSERT_EQ(f.script.DoDeleteAllBoundaries(e), kCmdSuccess);
  messages.Clear();
  CResistancePage page(L"General");
  CBoundDataDlg sheet(copyUI.get(), f.instance, 18032, false);
  sheet.InsertPage(&page, -1);
  ScopedModalDriver driver;
  // The page's data is valid, so the sheet itself ends with OK; the Cancel expected below comes
  // from the store lookup in DoModal.
  driver.OnSheet([](CPropertySheet& s) { s.PressButton(PSBTN_OK); });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  bool shown10036 = false;
  // Messages are grouped by the box that showed them, so the search goes through each box and
  // matches library and number together.
  for (const auto& box : GetAppMessageManager()->GetShownMessages())
    for (const QuorraMessage& m : box.messages) shown10036 = shown10036 || (m.GetLibrary() == 5 && m.GetNumber() == 10036);
  EXPECT_TRUE(shown10036);
  copyUI.reset();
  state.ClearSavedState();
}

}  // namespace
