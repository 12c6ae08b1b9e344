/*
 * Checks the sheet through the callbacks its pages receive and the record they edit. Each page
 * writes tags such as "init1" to a log shared by the fixture, so a test can compare the exact
 * order of calls. In the modal tests the lambda given to OnSheet plays the user while DoModal
 * runs, and the expectations after DoModal check what is left once the sheet has closed. The last
 * test runs a sheet modeless and needs no driver.
 */
#include "host/mfc/PropertySheet.h"

#include <gtest/gtest.h>

#include "host/testing/ScopedModalDriver.h"

namespace {

// A page editing one integer of the caller's record; it logs its calls and
// refuses to apply a negative value.
class CNumberPage : public CPropertyPage {
public:
  CNumberPage(unsigned id, int& target, std::vector<std::string>& log)
      : CPropertyPage(id), m_Target(target), m_Value(target), m_Log(log) {}
  int OnInitDialog() override {
    m_Log.push_back(Tag("init"));
    // Reloaded at each initialisation, so a later run starts from what the record holds then.
    m_Value = m_Target;
    return CPropertyPage::OnInitDialog();
  }
  // Control 10 is the one the tests type into. Text that is no integer fails in this exchange,
  // which makes OnKillActive refuse.
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 10, m_Value); }
  int OnSetActive() override {
    m_Log.push_back(Tag("set"));
    return CPropertyPage::OnSetActive();
  }
  int OnKillActive() override {
    m_Log.push_back(Tag("kill"));
    return CPropertyPage::OnKillActive();
  }
  int OnApply() override {
    m_Log.push_back(Tag("apply"));
    // A negative number is a valid integer, so it gets past OnKillActive and is refused only here;
    // the tests can thus tell the two refusals apart.
    if (m_Value < 0) return 0;
    m_Target = m_Value;
    return 1;
  }
  void OnReset() override { m_Log.push_back(Tag("reset")); }
  // Template ID 901 gives the suffix 1, so its first call is logged as "init1".
  std::string Tag(const char* what) const { return std::string(what) + std::to_string(GetTemplateID() - 900); }
  int& m_Target;
  int m_Value;
  std::vector<std::string>& m_Log;
};

struct Record {
  int a = 1, b = 2, c = 3;
};

class Sheet : public ::testing::Test {
protected:
  void SetUp() override { ClearShownMessageBoxes(); }
  // Order matters: the pages hold references to rec and log, and the sheet, declared last, is
  // destroyed first, while the pages its destructor touches still exist.
  Record rec;
  std::vector<std::string> log;
  CNumberPage p1{901, rec.a, log}, p2{902, rec.b, log}, p3{903, rec.c, log};
  CPropertySheet sheet{L"Setup"};
  void AddAll() {
    sheet.AddPage(&p1);
    sheet.AddPage(&p2);
    sheet.AddPage(&p3);
  }
};

TEST_F(Sheet, ActivationOrderAndAPageNeverShownKeepsItsData) {
  AddAll();
  ScopedModalDriver driver;
  driver.OnSheet([&](CPropertySheet& s) {
    EXPECT_EQ(p1.GetParent(), &s);
    s.GetActivePage()->SetControlText(10, L"10");
    EXPECT_TRUE(s.SetActivePage(1));
    s.GetActivePage()->SetControlText(10, L"20");
    EXPECT_TRUE(s.SetActivePage(0));
    EXPECT_TRUE(s.PressButton(PSBTN_OK));
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(sheet.GetActivationLog(), (std::vector<int>{0, 1, 0}));
  // Coming back to page 1 adds "set1" without a second "init1". OK leaves the active page once,
  // then applies the shown pages in tab order.
  EXPECT_EQ(log, (std::vector<std::string>{"init1", "set1", "kill1", "init2", "set2", "kill2", "set1", "kill1",
                                           "apply1", "apply2"}));
  EXPECT_EQ(rec.a, 10);
  EXPECT_EQ(rec.b, 20);
  EXPECT_EQ(rec.c, 3);  // page 3 was never shown: not read, not applied
  EXPECT_FALSE(p3.WasShown());
}

TEST_F(Sheet, CancelChangesNothing) {
  AddAll();
  ScopedModalDriver driver;
  driver.OnSheet([&](CPropertySheet& s) {
    s.GetActivePage()->SetControlText(10, L"77");
    s.SetActivePage(2);
    s.GetActivePage()->SetControlText(10, L"88");
    EXPECT_TRUE(s.PressButton(PSBTN_CANCEL));
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  // Leaving page 1 read 77 into its m_Value, but the record is written only by OnApply, which
  // Cancel does not call.
  EXPECT_EQ(rec.a, 1);
  EXPECT_EQ(rec.c, 3);
  // Resets run in tab order and page 2 was never shown, so page 3 comes last.
  EXPECT_EQ(log.back(), "reset3");
}

TEST_F(Sheet, ApplyOnARefusingPageKeepsTheSheetOpen) {
  AddAll();
  ScopedModalDriver driver;
  driver.OnSheet([&](CPropertySheet& s) {
    s.SetActivePage(1);
    s.GetActivePage()->SetControlText(10, L"-5");  // page 2 refuses to apply
    // Leaving succeeds, since -5 is an integer.
    s.SetActivePage(2);
    s.GetActivePage()->SetControlText(10, L"30");
    // Page 1 applies, page 2 refuses and page 3 is not reached, so rec.c is still 3 at this point.
    EXPECT_FALSE(s.PressButton(PSBTN_APPLYNOW));
    EXPECT_TRUE(s.IsOpen());
    EXPECT_EQ(s.GetActivePage(), &p2);  // the refusing page comes forward
    EXPECT_FALSE(s.PressButton(PSBTN_OK));
    s.GetActivePage()->SetControlText(10, L"abc");  // a bad number: OnKillActive refuses
    EXPECT_FALSE(s.PressButton(PSBTN_OK));
    EXPECT_FALSE(s.SetActivePage(0));
    EXPECT_EQ(GetShownMessageBoxes().back().text, L"Please enter an integer.");
    s.GetActivePage()->SetControlText(10, L"5");
    // Page 3 applies too, although page 2 is active: its 30 was read when the first Apply Now ran
    // its OnKillActive.
    EXPECT_TRUE(s.PressButton(PSBTN_APPLYNOW));
    EXPECT_EQ(rec.b, 5);
    EXPECT_TRUE(s.PressButton(PSBTN_CANCEL));  // applied values stay applied
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(rec.a, 1);
  EXPECT_EQ(rec.b, 5);
  EXPECT_EQ(rec.c, 30);
}

TEST_F(Sheet, WizardMovesByItsPagesAndFinishes) {
  struct CSkip : CNumberPage {
    using CNumberPage::CNumberPage;
    // The answer is a template ID, not an index: 903 belongs to p3, which sits at index 2 of this
    // wizard.
    long OnWizardNext() override { return 903; }  // jump over page 2
  } skip(904, rec.a, log);
  CPropertySheet wizard(L"Wizard");
  wizard.SetWizardMode();
  wizard.AddPage(&skip);
  wizard.AddPage(&p2);
  wizard.AddPage(&p3);
  ScopedModalDriver driver;
  driver.OnSheet([&](CPropertySheet& s) {
    EXPECT_FALSE(s.PressButton(PSBTN_BACK));  // nothing before the first page
    EXPECT_TRUE(s.PressButton(PSBTN_NEXT));
    EXPECT_EQ(s.GetActivePage(), &p3);
    EXPECT_FALSE(s.PressButton(PSBTN_NEXT));  // nothing after the last
    // From index 2 the default answer moves to index 1, the page that Next jumped over, hence the
    // log 0, 2, 1.
    EXPECT_TRUE(s.PressButton(PSBTN_BACK));
    EXPECT_EQ(s.GetActivePage(), &p2);
    EXPECT_TRUE(s.PressButton(PSBTN_FINISH));
  });
  EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
  EXPECT_EQ(wizard.GetActivationLog(), (std::vector<int>{0, 2, 1}));
}

TEST_F(Sheet, StartPageRemovalAndModelessUse) {
  // Start page 2 is out of range once only two pages have been added.
  CPropertySheet modeless(L"Modeless", nullptr, 2);
  modeless.AddPage(&p1);
  modeless.AddPage(&p3);
  modeless.AddPage(&p3);  // added once only
  EXPECT_EQ(modeless.GetPageCount(), 2);
  ASSERT_TRUE(modeless.Create());
  EXPECT_EQ(modeless.GetActiveIndex(), 0);  // a start page past the end falls back to the first
  EXPECT_TRUE(modeless.RemovePage(0));
  // p3 moved from index 1 to 0 when p1 went, and was activated there.
  EXPECT_EQ(modeless.GetActivePage(), &p3);
  EXPECT_FALSE(modeless.RemovePage(5));
  EXPECT_TRUE(modeless.PressButton(PSBTN_OK));
  // Without a modal run, the OK press itself closes the sheet; the result can still be read
  // afterwards.
  EXPECT_FALSE(modeless.IsOpen());
  EXPECT_EQ(modeless.GetEndResult(), IDOK);
  // Removal cleared this link, as the sheet itself still exists here.
  EXPECT_EQ(p1.GetSheet(), nullptr);
}

}  // namespace
