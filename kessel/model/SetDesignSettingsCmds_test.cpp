// Design settings and object temperatures changed through the executor:
// undo and redo field by field, script lines, material changes on the
// real kernel.
#include "kessel/model/SetDesignSettingsCmds.h"

#include <gtest/gtest.h>

#include <functional>

#include "geomkernel/UndoManager.h"
#include "host/appframe/DataExchangeContext.h"
#include "host/appframe/QuorraApp.h"
#include "host/kernel/TestModels.h"
#include "kessel/KesselInit.h"
#include "kessel/model/testing/ModelTestSupport.h"

namespace {

using modeltest::ModelDesign;

// Settings with material override and temperature dependence both switched on as capabilities, so
// that the tests can edit either. MakeEmpty returns this same class, because an object of the base
// class would lose the two overrides.
class ProductSettings : public CG3dDesignSettingsData {
public:
  bool SupportsMaterialOverride() const override { return true; }
  bool SupportsTemperatureDependence() const override { return true; }

protected:
  std::unique_ptr<CDesignSettingsData> MakeEmpty() const override { return std::make_unique<ProductSettings>(); }
};

// Returns the concrete class, so a test can edit the copy through its setters and then release it
// into a command, which becomes its owner.
std::unique_ptr<ProductSettings> Copy(const ProductSettings& s) {
  auto c = std::make_unique<ProductSettings>();
  c->CopySettingsFrom(&s);
  return c;
}

// Each test gets a fresh project with one design holding a unit box of copper named "Via". The
// live settings are a member of the fixture and not the design's own, so the commands are handed
// their address.
class SettingsCmds : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    design = static_cast<ModelDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Board")));
    ASSERT_NE(design, nullptr);
    instance = design->AddInstance(design->CreateDesignInstance(L"Board"));
    via = testmodels::MakeBox(*design->geometry, L"Via", {0, 0, 0}, {1, 1, 1});
    design->geometry->GetPartCollection()->GetPart(via)->SetMaterialName(L"copper");
    live.SetContext(design->geometry.get(), 0, nullptr);
  }
  void TearDown() override { InitializeKessel(nullptr); }
  // Runs the command with the kernel undo adapter bound, as the design does.
  void Run(std::unique_ptr<QuorraCommand> cmd) {
    // The adapter keeps a plain pointer to the command. Moving the unique_ptr into the executor
    // changes the owner but not the object's address, so the pointer still fits while the command
    // runs.
    CUndoManager adapter;
    adapter.SetCommand(cmd.get());
    // The adapter is a local, so the geometry manager must get its previous undo manager back
    // before this method returns, or it would keep a pointer to a destroyed object.
    IUndoManager* previous = design->geometry->SetUndoManager(&adapter);
    EXPECT_TRUE(project.ExecuteCommand(std::move(cmd)));
    design->geometry->SetUndoManager(previous);
  }
  AString Material() { return design->geometry->GetPartCollection()->GetPart(via)->GetMaterialName(); }
  // An empty string stands for no recorded line, so a search in it fails as a normal test failure
  // instead of calling back() on an empty vector.
  AString LastLine() {
    const std::vector<AString> lines = project.GetCommandExecutor().GetScriptRecorder().GetTexts();
    return lines.empty() ? AString() : lines.back();
  }

  QuorraApp app;
  modeltest::ModelFactory factory;
  QuorraProject project{L"Settings"};
  ModelDesign* design = nullptr;
  DesignInstanceBase* instance = nullptr;
  std::int32_t via = id::invalidID;
  ProductSettings live;
};

TEST_F(SettingsCmds, DesignSettingsUndoAndRedo) {
  auto edited = Copy(live);
  edited->SetAllowMaterialOverride(true);
  Run(std::make_unique<CSetEMDesignSettingsCmd>(instance, edited.release(), &live));
  EXPECT_TRUE(live.GetAllowMaterialOverride());
  EXPECT_NE(LastLine().Find(L"SetDesignSettings"), -1) << LastLine().ToUtf8();
  // Repeating the pair shows that an undo still restores the old value after a redo. The loop ends
  // on a redo, so the override is on when it leaves.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(project.Undo());
    EXPECT_FALSE(live.GetAllowMaterialOverride());
    ASSERT_TRUE(project.Redo());
    EXPECT_TRUE(live.GetAllowMaterialOverride());
  }
  // Unchanged settings (or none) leave the undo history and the redo history
  // as they were; the temperature command alike, unless it changes materials.
  ASSERT_TRUE(project.Undo());
  // With the change undone, one redo step is waiting. The three commands that follow have equal,
  // missing and again equal settings, so neither count may move; a recorded command would normally
  // clear the redo step.
  const size_t undo = project.GetCommandExecutor().GetUndoCount();
  Run(std::make_unique<CSetEMDesignSettingsCmd>(instance, Copy(live).release(), &live));
  Run(std::make_unique<CSetEMDesignSettingsCmd>(instance, nullptr, &live));
  Run(std::make_unique<CSetObjectTemperatureCmd>(instance, Copy(live).release(), &live));
  EXPECT_EQ(project.GetCommandExecutor().GetUndoCount(), undo);
  EXPECT_EQ(project.GetCommandExecutor().GetRedoCount(), 1u);
  ASSERT_TRUE(project.Redo());
  EXPECT_TRUE(live.GetAllowMaterialOverride());
  // The same settings with a material change still run and can be undone.
  Run(std::make_unique<CSetObjectTemperatureCmd>(instance, Copy(live).release(), &live,
                                                 std::map<long, AString>{{via, L"aluminum"}}));
  EXPECT_EQ(Material(), AString(L"aluminum"));
  // One step comes from the redo and one from the material change: with a starting count of 0, the
  // redo gives 1 and the aluminum command 2.
  EXPECT_EQ(project.GetCommandExecutor().GetUndoCount(), undo + 2);
  ASSERT_TRUE(project.Undo());
  EXPECT_EQ(Material(), AString(L"copper"));
}

TEST_F(SettingsCmds, TemperaturesAndMaterialsUndoAndRedo) {
  auto edited = Copy(live);
  edited->GetTemperatureSettings()->m_IncludeTemperatureDependence = true;
  // The live settings have no entry for this body yet, so the command adds one instead of changing
  // one. Undo therefore has to remove it again.
  edited->GetTemperatureSettings()->SetTemperature(via, Value(L"80cel", 90));
  Run(std::make_unique<CSetObjectTemperatureCmd>(instance, edited.release(), &live,
                                                 std::map<long, AString>{{via, L"aluminum"}}));
  Value t;
  EXPECT_TRUE(live.GetTemperatureSettings()->GetTemperature(via, t));
  EXPECT_EQ(t.GetText(), AString(L"80cel"));
  EXPECT_EQ(Material(), AString(L"aluminum"));
  // The part's material name alone would not prove this: the command also has to make the material
  // available in the project before it renames the part's.
  EXPECT_NE(project.GetMaterialManager()->GetMaterial(L"aluminum"), nullptr) << "brought into the project";
  EXPECT_NE(LastLine().Find(L"SetObjectTemperature"), -1) << LastLine().ToUtf8();
  EXPECT_NE(LastLine().Find(L"Via"), -1) << "bodies by name: " << LastLine().ToUtf8();
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(project.Undo());
    // The lookup itself must fail after undo. An entry reset to some default temperature would not
    // count as the old state.
    EXPECT_FALSE(live.GetTemperatureSettings()->GetTemperature(via, t));
    EXPECT_EQ(Material(), AString(L"copper"));
    ASSERT_TRUE(project.Redo());
    EXPECT_TRUE(live.GetTemperatureSettings()->GetTemperature(via, t));
    EXPECT_EQ(Material(), AString(L"aluminum"));
  }
}

}  // namespace

namespace {

// Undo gives back the very design that was saved before a model command, and
// redo the one after it: the whole design compared as stored text (modules,
// kernel parts and their materials included), with the settings the command
// edits beside it.
TEST_F(SettingsCmds, UndoAndRedoRestoreTheWholeStoredDesign) {
  // The live settings are outside the design, so they are written to a block of their own and
  // joined to the design's text. A difference in either half makes the comparison fail.
  auto stored = [&] {
    io::CBlock b(L"Design");
    EXPECT_TRUE(design->WriteItem(b, false, CDataExchangeContext()));
    io::CBlock s(L"Settings");
    live.DoDataExchange(s, false);
    return b.Pack().ToUtf8() + "\n" + s.Pack().ToUtf8();
  };
  using Make = std::function<std::unique_ptr<QuorraCommand>()>;
  // Each case holds a function and not a finished command, because a command is used up by its run
  // and its edited copy has to start from the live settings of that moment.
  struct Case {
    const char* what;
    Make make;
  };
  const Case cases[] = {
      {"design settings",
       [&] {
         auto edited = Copy(live);
         // Flipping the current value, rather than setting a fixed one, makes the copy differ from
         // the live settings whatever they hold, so the command can't end as a change of nothing.
         edited->SetAllowMaterialOverride(!live.GetAllowMaterialOverride());
         return std::make_unique<CSetEMDesignSettingsCmd>(instance, edited.release(), &live);
       }},
      {"temperature and material",
       [&] {
         auto edited = Copy(live);
         edited->GetTemperatureSettings()->m_IncludeTemperatureDependence = true;
         edited->GetTemperatureSettings()->SetTemperature(via, Value(L"80cel", 90));
         return std::make_unique<CSetObjectTemperatureCmd>(instance, edited.release(), &live,
                                                           std::map<long, AString>{{via, L"aluminum"}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = stored();
    Run(c.make());
    const std::string after = stored();
    // Without a real difference here, the undo and redo comparisons below would pass even if
    // neither did anything.
    EXPECT_NE(after, before);
    ASSERT_TRUE(project.Undo());
    EXPECT_EQ(stored(), before);
    ASSERT_TRUE(project.Redo());
    EXPECT_EQ(stored(), after);
    // The second undo checks the way back from a redone state, and it also leaves the design as it
    // was, so the next case starts from the same text as this one.
    ASSERT_TRUE(project.Undo());
    EXPECT_EQ(stored(), before);
  }
}

}  // namespace
