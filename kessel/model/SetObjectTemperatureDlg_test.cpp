// The "Temperature of Objects" dialog driven through its grid and controls.
#include "kessel/model/SetObjectTemperatureDlg.h"

#include <gtest/gtest.h>

#include "host/appframe/QuorraApp.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/Material.h"
#include "host/plinth/MessageManager.h"
#include "host/testing/ScopedModalDriver.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/design/DesignSettingsData.h"
#include "kessel/model/testing/ModelTestSupport.h"

namespace {

using modeltest::ModelDesign;

// Reports temperature dependence as supported; the fixture then requires UpdateTemperatureSettings
// to leave a settings object for the dialog to edit.
class TemperatureSettings : public CG3dDesignSettingsData {
public:
  bool SupportsTemperatureDependence() const override { return true; }
};

// Builds a board of four parts, of which the dialog should list two. Tests store temperatures
// before Run, drive the dialog inside it, and check the settings or dlg afterwards.
class TemperatureDlg : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    design = static_cast<ModelDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Board")));
    instance = design->AddInstance(design->CreateDesignInstance(L"Board"));
    IGeometryManager& g = *design->geometry;
    sub = testmodels::MakeBox(g, L"Sub", {0, 0, 0}, {4, 2, 1});
    via = testmodels::MakeBox(g, L"Via", {0, 0, 1}, {1, 1, 1});
    const std::int32_t pad = testmodels::MakeRectangle(g, L"Pad", {0, 0, 2}, 1, 1);  // a sheet
    testmodels::MakeBox(g, L"Air", {0, 0, 3}, {1, 1, 1});                            // no material
    g.GetPartCollection()->GetPart(sub)->SetMaterialName(L"FR4");
    g.GetPartCollection()->GetPart(via)->SetMaterialName(L"copper");
    g.GetPartCollection()->GetPart(pad)->SetMaterialName(L"copper");
    CMaterial& fr4 = project.GetMaterialManager()->AddMaterial(L"FR4");
    auto thermal = std::make_unique<CMatThermalModifierData>();
    // This modifier is what makes FR4 depend on temperature; copper is added without one, so the
    // two rows cover both cases.
    thermal->SetModifier(CMatProperty::k_Conductivity, 0, Value(L"1/2", Units::kNoUnits));
    fr4.SetMaterialModifierData(0, std::move(thermal));
    project.GetMaterialManager()->AddMaterial(L"copper");
    settings.UpdateTemperatureSettings();
    ASSERT_NE(settings.GetTemperatureSettings(), nullptr);
    settings.GetTemperatureSettings()->m_IncludeTemperatureDependence = true;
    // The record of shown boxes lives outside the fixture, and a test that expects exactly one
    // must not count those of an earlier test.
    ClearShownMessageBoxes();
  }
  void TearDown() override { InitializeKessel(nullptr); }
  std::map<std::int32_t, Value>& Temps() { return settings.GetTemperatureSettings()->m_Temperatures; }
  // Runs the dialog; `act` drives it and must end it.
  // (With `driver`, the dialog's answer goes to it; later answers, material
  // picks, may be added to it while the dialog runs.)
  int Run(std::function<void(CSetObjectTemperatureDlg&)> act, CModalDriver* driver = nullptr) {
    // Held in a member rather than a local, so a test can still ask the dialog for its results
    // after DoModal has returned.
    dlg = std::make_unique<CSetObjectTemperatureDlg>(&settings, instance, nullptr);
    std::unique_ptr<ScopedModalDriver> own;
    // Without a driver from the caller a local one is made; own keeps it alive until DoModal
    // returns.
    if (!driver) driver = (own = std::make_unique<ScopedModalDriver>()).get();
    // Registered before DoModal, which blocks until the dialog ends. The handler runs inside this
    // call, so it can capture act by reference.
    driver->OnDialog(18120, [&](CDialog& d) { act(static_cast<CSetObjectTemperatureDlg&>(d)); });
    return dlg->DoModal();
  }

  QuorraApp app;
  modeltest::ModelFactory factory;
  QuorraProject project{L"Temperatures"};
  ModelDesign* design = nullptr;
  DesignInstanceBase* instance = nullptr;
  std::int32_t sub = -1, via = -1;
  TemperatureSettings settings;
  // Declared after settings, so it is destroyed before the settings it points to.
  std::unique_ptr<CSetObjectTemperatureDlg> dlg;
};

// Solids with a material are listed; every row's temperature is stored on OK
// ("22cel" for a material that does not depend on temperature).
TEST_F(TemperatureDlg, ListsSolidsWithMaterialAndStoresEveryRow) {
  ASSERT_EQ(Run([&](CSetObjectTemperatureDlg& d) {
              CQuorraGrid& grid = d.GetGrid();
              // Four parts, two rows: Pad has a material but is a sheet, and Air is a solid
              // without a material.
              ASSERT_EQ(grid.GetNumRows(), 2);
              EXPECT_EQ(grid.GetCellText(0, 0), AString(L"Sub"));
              EXPECT_EQ(grid.GetCellText(1, 0), AString(L"Via"));
              // Column 2 is the dependence check, 3 the number and 4 its unit. Nothing is stored
              // for Sub yet, so it starts at 22 cel.
              EXPECT_EQ(grid.GetCheckValue(0, 2), 1);
              EXPECT_EQ(grid.GetCellText(0, 3), AString(L"22"));
              EXPECT_EQ(grid.GetCellText(0, 4), AString(L"cel"));
              EXPECT_EQ(grid.GetCheckValue(1, 2), 0);
              EXPECT_EQ(grid.GetCellText(1, 3), AString());
              EXPECT_FALSE(grid.IsCellEnabled(1, 3));
              EXPECT_FALSE(d.GetDlgItem(5175)->IsWindowEnabled()) << "nothing selected yet";
              // Selecting Via too lets the later click on 5175 show that a selected row without
              // dependence is passed over.
              ASSERT_TRUE(grid.UserSelectRows({0, 1}));
              EXPECT_TRUE(d.GetDlgItem(5175)->IsWindowEnabled());
              // A temperature the controls cannot give is refused with a
              // warning through the desktop's message handler.
              auto* mm = GetGlobalIDesktop()->GetMessageManager();
              mm->ClearShownMessages();
              // Three ways to fail: no number, a length unit, a malformed number. Row 0 keeps its
              // 22 after each.
              for (const wchar_t* bad : {L"abc", L"3mm", L"1.2.3"}) {
                SCOPED_TRACE(AString(bad).ToUtf8());
                EXPECT_TRUE(d.UserType(5178, bad));
                EXPECT_TRUE(d.UserClick(5175));
                EXPECT_EQ(grid.GetCellText(0, 3), AString(L"22"));
                ASSERT_FALSE(mm->GetShownMessages().empty());
                EXPECT_EQ(mm->GetShownMessages().back().icon, static_cast<unsigned>(MB_ICONWARNING));
              }
              EXPECT_EQ(mm->GetShownMessages().size(), 3u);
              // "313.15kel" typed with its unit: leaving the edit moves the unit
              // into the list.
              EXPECT_TRUE(d.UserType(5178, L"313.15kel"));
              EXPECT_TRUE(d.UserLeave(5178));
              EXPECT_EQ(d.GetControlText(5178), AString(L"313.15"));
              EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(5179))->GetSelectedText(), AString(L"kel"));
              // The edit takes a bare number next, so its unit comes from the list, which still
              // holds the kel of the previous entry.
              EXPECT_TRUE(d.UserSelect(5179, L"cel"));
              EXPECT_TRUE(d.UserType(5178, L"40"));
              EXPECT_TRUE(d.UserClick(5175));
              EXPECT_EQ(grid.GetCellText(0, 3), AString(L"40"));
              EXPECT_EQ(grid.GetCellText(1, 3), AString()) << "only dependent rows take it";
              d.UserClick(IDOK);
            }),
            IDOK);
  ASSERT_EQ(Temps().size(), 2u);
  // GetValue gives kelvin, so 40 cel is compared as 313.15, with a tolerance for rounding in the
  // conversion.
  EXPECT_NEAR(Temps().at(sub).GetValue(), 40 + 273.15, 1e-9);
  EXPECT_EQ(Temps().at(via).GetText(), AString(L"22cel"));
}

TEST_F(TemperatureDlg, EmptyTemperatureKeepsTheDialogOpenWith175) {
  ASSERT_EQ(Run([&](CSetObjectTemperatureDlg& d) {
              // Row 0 is Sub, which depends on temperature, so OK needs a value in this cell.
              ASSERT_TRUE(d.GetGrid().UserEditCell(0, 3, L""));
              d.UserClick(IDOK);
              EXPECT_TRUE(d.IsOpen());
              const auto& shown = GetGlobalIDesktop()->GetMessageManager()->GetShownMessages();
              ASSERT_FALSE(shown.empty());
              ASSERT_EQ(shown.back().messages.size(), 1u);
              EXPECT_EQ(shown.back().messages[0].GetLibrary(), 30000);
              EXPECT_EQ(shown.back().messages[0].GetNumber(), 175);
              // OK did not end the dialog, so the test has to, or DoModal would not return.
              d.UserClick(IDCANCEL);
            }),
            IDCANCEL);
}

TEST_F(TemperatureDlg, ExcludedDependenceStoresOnlyTheFlag) {
  // Stored for Sub alone. If OK wrote the rows as usual, Via would add a second entry, so a size
  // of 1 with the text 50cel shows that the map was left alone.
  Temps()[sub] = Value(L"50cel", Units::kNoUnits);
  ASSERT_EQ(Run([&](CSetObjectTemperatureDlg& d) {
              ASSERT_TRUE(d.UserClick(5181));
              EXPECT_FALSE(d.GetGrid().IsWindowEnabled());
              EXPECT_FALSE(d.GetDlgItem(5152)->IsWindowEnabled());
              d.UserClick(IDOK);
            }),
            IDOK);
  EXPECT_FALSE(settings.GetTemperatureSettings()->m_IncludeTemperatureDependence);
  ASSERT_EQ(Temps().size(), 1u);
  EXPECT_EQ(Temps().at(sub).GetText(), AString(L"50cel"));
}

TEST_F(TemperatureDlg, SelectByNameAndNotFound) {
  Run([&](CSetObjectTemperatureDlg& d) {
    // A lower-case v* finds Via in row 1: the pattern takes a wildcard and ignores case.
    d.UserType(5174, L"v*");
    d.UserClick(5152);
    EXPECT_EQ(d.GetGrid().GetSelectedRows(), std::vector<long>{1});
    EXPECT_TRUE(GetShownMessageBoxes().empty());
    // No listed name begins with Q. The failed search also drops the selection of Via, which in
    // turn disables 5175.
    d.UserType(5174, L"Q*");
    d.UserClick(5152);
    ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
    EXPECT_EQ(GetShownMessageBoxes()[0].text, AString(L"not found"));
    EXPECT_TRUE(d.GetGrid().GetSelectedRows().empty());
    EXPECT_FALSE(d.GetDlgItem(5175)->IsWindowEnabled());
    d.UserClick(IDCANCEL);
  });
}

// The same material picked again (in another case) is no change; another one
// is, and the row's dependence follows the new material.
TEST_F(TemperatureDlg, MaterialCellEditsRecordRealChangesOnly) {
  // One driver answers both the dialog and the material picker opened from it, so it is made here
  // and passed to Run.
  ScopedModalDriver picks;
  ASSERT_EQ(Run([&](CSetObjectTemperatureDlg& d) {
              CQuorraGrid& grid = d.GetGrid();
              for (const wchar_t* pick : {L"fr4", L"copper"}) {
                SCOPED_TRACE(AString(pick).ToUtf8());
                grid.FireEvent(GRID_EVENT_LBUTTON_DOWN, {1, 0, 1, 0, 0});
                EXPECT_EQ(grid.GetComboChoices(0, 1).size(), 2u);
                // Queued before the edit, because choosing "Edit..." opens the picker, which needs
                // its answer waiting.
                picks.PickMaterial(pick);
                ASSERT_TRUE(grid.UserEditCell(0, 1, L"Edit..."));
                EXPECT_EQ(grid.GetCellText(0, 1), AString(pick));
              }
              EXPECT_EQ(grid.GetCheckValue(0, 2), 0) << "copper does not depend on temperature";
              EXPECT_EQ(grid.GetCellText(0, 3), AString());
              d.UserClick(IDOK);
            }, &picks),
            IDOK);
  // Keyed by part ID with the new name as the value: Sub ends on copper, and Via, whose cell was
  // not edited, has no entry.
  EXPECT_EQ(dlg->GetEditedMaterials(), (std::map<long, AString>{{sub, L"copper"}}));
}

TEST_F(TemperatureDlg, SortingKeepsTemperaturesWithTheirRows) {
  // Made last, yet listed first: rows follow the names, not the order of creation.
  const std::int32_t sub2 = testmodels::MakeBox(*design->geometry, L"Core", {0, 0, 5}, {1, 1, 1});
  design->geometry->GetPartCollection()->GetPart(sub2)->SetMaterialName(L"FR4");
  Temps()[sub] = Value(L"30cel", Units::kNoUnits);
  Temps()[sub2] = Value(L"60cel", Units::kNoUnits);
  Run([&](CSetObjectTemperatureDlg& d) {
    CQuorraGrid& grid = d.GetGrid();
    ASSERT_EQ(grid.GetNumRows(), 3);  // Core, Sub, Via
    EXPECT_EQ(grid.GetCellText(0, 3), AString(L"60"));
    // The list opens in ascending order, so the first click on the name header reverses it: Core
    // with its 60 goes from row 0 to row 2.
    ASSERT_TRUE(grid.UserClickHeader(0));  // descending now
    EXPECT_EQ(grid.GetCellText(0, 0), AString(L"Via"));
    EXPECT_EQ(grid.GetCellText(1, 0), AString(L"Sub"));
    EXPECT_EQ(grid.GetCellText(1, 3), AString(L"30"));
    EXPECT_EQ(grid.GetCellText(2, 3), AString(L"60"));
    d.UserClick(IDCANCEL);
  });
}

}  // namespace
