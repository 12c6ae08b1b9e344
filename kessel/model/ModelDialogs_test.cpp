// The model's dialogs driven through their controls: sweep length, Create 2D
// Design, the Design Settings sheet and its pages, the material-override
// dialog.
#include "kessel/model/ModelDialogs.h"

#include <gtest/gtest.h>

#include "geomkernel/OperationParameters.h"
#include "host/appframe/QuorraApp.h"
#include "host/plinth/Units.h"
#include "host/testing/ScopedModalDriver.h"
#include "kessel/KesselInit.h"
#include "kessel/design/DesignSettingsData.h"
#include "kessel/model/testing/ModelTestSupport.h"

namespace {

using modeltest::ModelDesign;

// The members are built before SetUp and destroyed after TearDown, so the app and the project
// still exist when InitializeKessel gets null. The design and the instance are plain pointers
// obtained through the project, and the fixture does not delete them.
class ModelDialogs : public ::testing::Test {
protected:
  // Shown message boxes are recorded outside the fixture, so a box left by an earlier test would
  // spoil the exact counts checked below.
  void SetUp() override {
    InitializeKessel(&app);
    design = static_cast<ModelDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Board")));
    instance = design->AddInstance(design->CreateDesignInstance(L"Board"));
    ClearShownMessageBoxes();
  }
  void TearDown() override { InitializeKessel(nullptr); }
  // Makes a system with its origin at z = 1 mm and unturned axes. The name can be given only once
  // the system exists; the result is null when none was made.
  ICoordinateSystem* MakeCS(const wchar_t* name) {
    IGeometryManager& g = *design->geometry;
    CRelativeCSParameters cs(&g, Units::kMillimeter);
    cs.SetOrigin(Value(L"0mm", 90), Value(L"0mm", 90), Value(L"1mm", 90));
    cs.SetXAxis(Value(L"1mm", 90), Value(L"0mm", 90), Value(L"0mm", 90));
    cs.SetYAxis(Value(L"0mm", 90), Value(L"1mm", 90), Value(L"0mm", 90));
    ICoordinateSystem* made = g.GetOperationsManager()->GetCoordinateSystem(g.GetOperationsManager()->CreateRelativeCS(cs));
    if (made) made->SetName(name);
    return made;
  }

  // The order matters: members are destroyed from the bottom up, so the project goes before the
  // factory that made its design and before the app.
  QuorraApp app;
  modeltest::ModelFactory factory;
  QuorraProject project{L"Dialogs"};
  ModelDesign* design = nullptr;
  DesignInstanceBase* instance = nullptr;
};

// Negative lengths and text that is no length keep the dialog open with the
// previous length and a message; zero closes.
TEST_F(ModelDialogs, SweepLength) {
  // Lengths are compared in metres. A bare number takes the chosen unit, so 3 with mil gives 3 *
  // 2.54e-5 = 7.62e-5, while a unit in the text wins: 1.5mm stays 0.0015 although mil is chosen.
  // Refused input leaves the starting 2mm, 0.002.
  const struct {
    const wchar_t* typed;
    const wchar_t* unit;
    bool closes;
    double si;  // the length after the dialog
  } cases[] = {
      {L"-1", L"mm", false, 0.002},
      {L"abc", L"mm", false, 0.002},
      {L"", L"mm", false, 0.002},
      {L"3cel", L"mm", false, 0.002},  // a value of another kind
      {L"0", L"mm", true, 0.0},
      {L"3", L"mil", true, 3 * 2.54e-5},
      {L"1.5mm", L"mil", true, 0.0015},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(AString(c.typed).ToUtf8());
    ClearShownMessageBoxes();
    CSweepAlongVectorDlg dlg(Value(L"2mm", 90), instance, nullptr);
    ScopedModalDriver driver;
    // The handler runs inside DoModal below, so it has to be registered first, and it can use the
    // case by reference.
    driver.OnDialog(18115, [&](CDialog& d) {
      EXPECT_EQ(d.GetControlText(5156), AString(L"2"));
      EXPECT_TRUE(d.UserSelect(5157, c.unit));
      EXPECT_TRUE(d.UserType(5156, c.typed));
      EXPECT_TRUE(d.UserClick(IDOK));
      if (!c.closes) {
        EXPECT_TRUE(d.IsOpen());
        // The refused cases all choose mm, the unit of the starting 2mm, so the restored number is
        // the same 2 that was read on opening.
        EXPECT_EQ(d.GetControlText(5156), AString(L"2")) << "the previous length is back";
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(5156));
        EXPECT_EQ(GetShownMessageBoxes().size(), 1u);
        // The refused OK left the dialog open; without this Cancel DoModal would not return.
        d.UserClick(IDCANCEL);
      }
    });
    const int result = dlg.DoModal();
    EXPECT_EQ(result, c.closes ? IDOK : IDCANCEL);
    EXPECT_NEAR(dlg.GetZLength().GetValue(), c.si, 1e-15);
    if (c.closes) {
      EXPECT_TRUE(GetShownMessageBoxes().empty());
    }
  }
}

// Radios 5159, 5160 and 5161 stand for section planes 0, 1 and 2; mode radio 5163 gives target
// plane 0 and 5164 gives 2.
TEST_F(ModelDialogs, Create2DDesignChoosesSystemPlaneAndMode) {
  MakeCS(L"GlobalX");
  MakeCS(L"Rel1");
  const struct {
    bool offer;
    int sectionRadio;  // control id
    int modeRadio;     // control id, 0: untouched
    int section, target;
  } cases[] = {
      {true, 5159, 5164, 0, 2},
      {true, 5160, 5163, 1, 0},
      {true, 5161, 5164, 2, 2},
      {false, 5161, 0, 2, 7},  // no mode option: the caller's plane stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sectionRadio);
    CCreate2DDesignParameters params;
    // 7 is none of the planes the mode radios give, so finding it afterwards proves that the
    // dialog left the target alone.
    params.SetTargetDesignPlane(7);
    CCreate2DDesignDlg dlg(params, c.offer, instance, nullptr);
    ScopedModalDriver driver;
    driver.OnDialog(18116, [&](CDialog& d) {
      // A failed ASSERT in here leaves the handler, not the test, which goes on after DoModal.
      auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(5158));
      ASSERT_NE(combo, nullptr);
      // Three entries: the global system and the two made above.
      ASSERT_EQ(combo->GetCount(), 3);
      // The working system ("Global") is chosen, not "GlobalX" that begins
      // with its name.
      EXPECT_EQ(combo->GetSelectedText(), AString(L"Global"));
      EXPECT_EQ(d.GetCheck(5159), 1) << "XY first";
      EXPECT_EQ(d.GetDlgItem(5164)->IsWindowVisible(), c.offer);
      EXPECT_EQ(d.GetDlgItem(5162)->IsWindowVisible(), c.offer);
      EXPECT_TRUE(d.UserSelect(5158, L"Rel1"));
      EXPECT_TRUE(d.UserClick(c.sectionRadio));
      if (c.modeRadio) {
        EXPECT_TRUE(d.UserClick(c.modeRadio));
      }
      EXPECT_TRUE(d.UserClick(IDOK));
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(params.GetCoordinateSystem(), AString(L"Rel1"));
    EXPECT_EQ(params.GetSectionPlane(), c.section);
    EXPECT_EQ(params.GetTargetDesignPlane(), c.target);
  }
}

// A design-data manager whose background check is scripted.
struct CheckingData : public designtest::FakeDataMgr {
  bool CheckBackgroundMaterial(const AString& name) const override {
    ++checks;
    return accept;
  }
  // Mutable because the check that counts its calls is const.
  mutable int checks = 0;
  bool accept = true;
};

class RecordingPage : public CSetMaterialOverridePage {
public:
  using CSetMaterialOverridePage::CSetMaterialOverridePage;
  // The sheet's state is taken before the base class runs, so nothing the base does can change the
  // answer. The flag starts false, so a page that is never initialised fails the test too.
  int OnInitDialog() override {
    initialisedBeforeSheet = !GetParentSheet()->IsInitialized();
    return CSetMaterialOverridePage::OnInitDialog();
  }
  bool initialisedBeforeSheet = false;
};

// Every page is initialised before the user sees the sheet; the background
// check runs only after that, and its question decides whether the page may
// be left.
TEST_F(ModelDialogs, DesignSettingsSheet) {
  CDesignSettingsData settings;
  settings.SetAllowMaterialOverride(true);
  CheckingData data;
  // Held by pointer so that the sheet can be ended by hand: locals die in reverse order, which
  // would destroy the pages, declared later, before the sheet that refers to them.
  auto sheet = std::make_unique<CEMDesignSettingsPropSheet>(&settings, instance);
  EXPECT_EQ(sheet->GetTitle(), AString(L"Design Settings"));
  CBackgroundDesignSettingPage background(sheet.get(), L"vacuum", &data);
  RecordingPage override(sheet.get());
  sheet->AddPage(&background);
  sheet->AddPage(&override);

  ScopedModalDriver driver;
  driver.OnSheet([&](CPropertySheet& s) {
    EXPECT_TRUE(override.WasShown());
    EXPECT_TRUE(override.initialisedBeforeSheet);
    EXPECT_EQ(s.GetActiveIndex(), 0) << "back on the page it opened on";
    EXPECT_EQ(data.checks, 0) << "no check while the pages were initialised";
    EXPECT_EQ(background.GetControlText(5167), AString(L"vacuum"));
    // The user picks a material, then leaves the page: the warning's question
    // answered No keeps the page, Yes lets it go.
    EXPECT_TRUE(background.UserClick(5167));
    EXPECT_EQ(background.GetControlText(5167), AString(L"air"));
    EXPECT_FALSE(s.SetActivePage(1));
    EXPECT_EQ(data.checks, 1);
    EXPECT_TRUE(s.SetActivePage(1));
    EXPECT_EQ(data.checks, 2);
    // The box mirrors the true set in the settings at the start, so the click below turns it off
    // and the settings must read false after OK.
    EXPECT_EQ(override.GetCheck(5153), 1);
    EXPECT_EQ(override.GetCheck(5155), 0) << "save as default starts unchecked";
    EXPECT_TRUE(override.UserClick(5153));
    EXPECT_TRUE(override.UserClick(5155));
    s.PressButton(PSBTN_OK);
  });
  // The pick and the two answers are queued before DoModal because the handler needs them while
  // the sheet is open. They are used in order: No meets the first attempt to leave the page, Yes
  // the second.
  driver.PickMaterial(L"air");
  driver.AnswerMessageBox(IDNO);
  driver.AnswerMessageBox(IDYES);
  ASSERT_EQ(sheet->DoModal(), IDOK);
  EXPECT_FALSE(sheet->HasHelpButton());
  EXPECT_FALSE(sheet->HasApplyButton());
  EXPECT_EQ(background.GetBackgroundMaterialName(), AString(L"air"));
  EXPECT_FALSE(settings.GetAllowMaterialOverride());
  EXPECT_TRUE(override.GetSaveAsDefault());
  EXPECT_NE(project.GetMaterialManager()->GetMaterial(L"air"), nullptr);
  // Ends the sheet while both of its pages still exist.
  sheet.reset();

  // A material the check refuses keeps the page without a question.
  data.accept = false;
  auto again = std::make_unique<CEMDesignSettingsPropSheet>(&settings, instance);
  CBackgroundDesignSettingPage page(again.get(), L"vacuum", &data);
  again->AddPage(&page);
  // No answer is queued this time, since a refusal asks nothing. The refusal also holds for OK and
  // for a material the user did not touch; Cancel is then the way out.
  driver.OnSheet([&](CPropertySheet& s) {
    EXPECT_FALSE(s.PressButton(PSBTN_OK));
    EXPECT_TRUE(s.IsOpen());
    s.PressButton(PSBTN_CANCEL);
  });
  EXPECT_EQ(again->DoModal(), IDCANCEL);
  again.reset();
}

// Round 0 starts with the override allowed and clicks it off, leaving the default box alone. Round
// 1 starts with it off and clicks both boxes on. Both results therefore equal typed == 1.
TEST_F(ModelDialogs, MaterialOverrideDialog) {
  for (int typed : {0, 1}) {
    SCOPED_TRACE(typed);
    CDesignSettingsData settings;
    settings.SetAllowMaterialOverride(!typed);
    CSetMaterialOverrideDlg dlg(&settings, nullptr);
    ScopedModalDriver driver;
    driver.OnDialog(18114, [&](CDialog& d) {
      EXPECT_EQ(d.GetCheck(5153), typed ? 0 : 1);
      EXPECT_EQ(d.GetCheck(5155), 0);
      d.UserClick(5153);
      if (typed) d.UserClick(5155);
      d.UserClick(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(settings.GetAllowMaterialOverride(), typed == 1);
    EXPECT_EQ(dlg.GetSaveAsDefault(), typed == 1);
  }
}

}  // namespace
