// The object-temperature menu action, the settings client told after a
// design-settings command, and the desktop's answer on reloading solution
// data after an undo.
#include <gtest/gtest.h>

#include "host/appframe/QuorraApp.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/Assert.h"
#include "host/plinth/Material.h"
#include "host/testing/ScopedModalDriver.h"
#include "host/viewkit/CommandExecutor.h"
#include "kessel/KesselInit.h"
#include "kessel/design/DesignSettingsData.h"
#include "kessel/model/SetDesignSettingsCmds.h"
#include "kessel/model/SetObjectTemperatureDlg.h"
#include "kessel/model/testing/ModelTestSupport.h"

namespace {

using modeltest::ModelDesign;

// Runs the object-temperature menu action on a small model design and checks what it leaves
// behind. The fixture builds one box of material FR4, gives the design a pointer to its own
// settings member, and the tests script the dialog through a modal driver, then read the
// temperature map back from those live settings. Two further tests hand commands straight to
// Synchronize to count client notifications, and ask the design for its reload answer under
// different desktop settings.
class TemperatureSettings : public CG3dDesignSettingsData {
public:
  bool SupportsTemperatureDependence() const override { return true; }

protected:
  // Creates the derived type, so that an object made here also answers true for temperature
  // dependence.
  std::unique_ptr<CDesignSettingsData> MakeEmpty() const override { return std::make_unique<TemperatureSettings>(); }
};

// Counts notifications, so a test can tell one Update from none or two.
class CountingClient : public IGeometrySettingsClient {
public:
  int updates = 0;
  void Update() override { ++updates; }
};

class TemperatureMenu : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    design = static_cast<ModelDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Board")));
    instance = design->AddInstance(design->CreateDesignInstance(L"Board"));
    IGeometryManager& g = *design->geometry;
    sub = testmodels::MakeBox(g, L"Sub", {0, 0, 0}, {4, 2, 1});
    // The part refers to its material by name, so this text and the one given to AddMaterial below
    // must match.
    g.GetPartCollection()->GetPart(sub)->SetMaterialName(L"FR4");
    CMaterial& fr4 = project.GetMaterialManager()->AddMaterial(L"FR4");
    auto thermal = std::make_unique<CMatThermalModifierData>();
    thermal->SetModifier(CMatProperty::k_Conductivity, 0, Value(L"1/2", Units::kNoUnits));
    fr4.SetMaterialModifierData(0, std::move(thermal));
    // As the design's host does: the settings know the model they name bodies of.
    settings.SetContext(design->geometry.get(), 0, project.GetMaterialManager());
    // A fatal failure here ends SetUp and keeps the test body from running; the next line
    // dereferences the same pointer.
    ASSERT_NE(settings.GetTemperatureSettings(), nullptr);
    settings.GetTemperatureSettings()->m_IncludeTemperatureDependence = true;
    design->data.settings = &settings;
  }
  // Runs before the fixture's members are destroyed, so Kessel lets go of the application while it
  // still exists.
  void TearDown() override { InitializeKessel(nullptr); }
  // Reads the live settings on each call, keyed by body id, so a test sees the map as it stands
  // after a command or an undo.
  std::map<std::int32_t, Value>& Temps() { return settings.GetTemperatureSettings()->m_Temperatures; }

  QuorraApp app;
  modeltest::ModelFactory factory;
  QuorraProject project{L"Temperatures"};
  ModelDesign* design = nullptr;
  DesignInstanceBase* instance = nullptr;
  std::int32_t sub = -1;
  TemperatureSettings settings;
};

// OK runs the command with kernel undo; a name typed in the dialog became a
// design variable; the previous value parser and undo manager are back.
TEST_F(TemperatureMenu, OkRunsTheCommandAndTypedNamesBecomeVariables) {
  IValueParser* parserBefore = Value::GetValueParser();
  ScopedModalDriver driver;
  // The handler runs inside DoModal, while the parser installed by the action is in force; that is
  // what lets unknown names turn into variables.
  driver.OnDialog(CSetObjectTemperatureDlg::k_TemplateID, [&](CDialog& d) {
    auto& dlg = static_cast<CSetObjectTemperatureDlg&>(d);
    // While the dialog is open, a typed name becomes a variable; a project
    // name too.
    Value typed(Units::kNoUnits);
    // One expression with two unknown names: Tamb must land among the design's local variables and
    // $Tref among the project's, as checked below.
    EXPECT_TRUE(typed.SetValueText(L"Tamb*2+$Tref"));
    ASSERT_TRUE(dlg.GetGrid().UserSelectRows({0}));
    EXPECT_TRUE(dlg.UserType(CSetObjectTemperatureDlg::k_ValueEditID, L"40"));
    EXPECT_TRUE(dlg.UserClick(CSetObjectTemperatureDlg::k_SetID));
    dlg.UserClick(IDOK);
  });
  design->OnSetObjectTemperature(instance);
  EXPECT_EQ(Value::GetValueParser(), parserBefore);
  EXPECT_EQ(design->geometry->GetUndoManager(), nullptr);
  EXPECT_NE(design->GetDesignEditor().GetLocalVariables().FindEntry(L"Tamb"), nullptr);
  EXPECT_NE(project.GetDesignMgr()->GetProjectVariables().FindEntry(L"$Tref"), nullptr);
  ASSERT_EQ(Temps().count(sub), 1u);
  // The 40 typed in the dialog is stored as 40 + 273.15 = 313.15, so the map holds kelvin for a
  // Celsius entry.
  EXPECT_NEAR(Temps().at(sub).GetValue(), 40 + 273.15, 1e-9);
  ASSERT_NE(dynamic_cast<CSetObjectTemperatureCmd*>(project.GetCommandExecutor().GetLastCommand()), nullptr);
  // One undo must take back the whole action: the map goes from one entry to none.
  ASSERT_TRUE(project.GetCommandExecutor().Undo());
  EXPECT_TRUE(Temps().empty());
}

TEST_F(TemperatureMenu, CancelAndWrongSettingsChangeNothing) {
  {
    ScopedModalDriver driver;
    driver.AnswerDialog(CSetObjectTemperatureDlg::k_TemplateID, IDCANCEL);
    design->OnSetObjectTemperature(instance);
  }
  // No last command means that Cancel left the action before anything was executed, not that a
  // command ran without effect.
  EXPECT_EQ(project.GetCommandExecutor().GetLastCommand(), nullptr);
  EXPECT_TRUE(Temps().empty());

  // The base settings type fails the action's cast to CG3dDesignSettingsData, so the action stops
  // at its check with the text "0".
  CDesignSettingsData plain;
  design->data.settings = &plain;
  AssertRecorder capture;
  design->OnSetObjectTemperature(instance);  // no dialog: the driver would fail an unscripted one
  EXPECT_TRUE(capture.Has("0"));
}

TEST_F(TemperatureMenu, DesignSettingsCommandUpdatesTheModelsSettingsClient) {
  CountingClient client;
  design->geometry->SetSettingsClient(0, &client);
  // Clone returns a pointer to a more general type; it is released and wrapped again as settings
  // data, so one smart pointer holds it at a time.
  auto edited = std::unique_ptr<CDesignSettingsData>(static_cast<CDesignSettingsData*>(settings.Clone().release()));
  CSetEMDesignSettingsCmd settingsCmd(instance, edited.release(), &settings);
  design->Synchronize(&settingsCmd);
  EXPECT_EQ(client.updates, 1);
  // This command is not a CSetEMDesignSettingsCmd, so Synchronize must leave the count at 1.
  CSetObjectTemperatureCmd temperatureCmd(instance, static_cast<CG3dDesignSettingsData*>(settings.Clone().release()),
                                          &settings);
  design->Synchronize(&temperatureCmd);
  EXPECT_EQ(client.updates, 1) << "only design-settings commands";
  // The client is a local of this test while the geometry outlives it, so the pointer is taken out
  // before the client goes.
  design->geometry->SetSettingsClient(0, nullptr);
}

TEST_F(TemperatureMenu, ReloadSolutionDataOnUndoAsksTheDesktop) {
  // Declared before the project that points to it, so it is destroyed after that project. The
  // fixture's own project is built without a desktop.
  QuorraDesktop desktop;
  QuorraProject own{L"Own", AString(), &desktop};
  auto* d = static_cast<ModelDesign*>(own.GetDesignMgr()->AddDesign(factory.CreateDesign(&own, L"D")));
  EXPECT_TRUE(d->ReloadSolutionDataOnUndo());
  // The setting is kept by product name; the design asks with the name from its factory, so both
  // must agree for the answer to change.
  desktop.SetReloadSolutionDataOnUndo(factory.GetProductName(), false);
  EXPECT_FALSE(d->ReloadSolutionDataOnUndo());
  desktop.SetReloadSolutionDataOnUndo(factory.GetProductName(), true);
  EXPECT_TRUE(d->ReloadSolutionDataOnUndo());
}

}  // namespace
