// The script lines the model's commands record, played back on a copy of the
// design (a second project built the same way) through the script back end:
// the copy ends in the same state as the original, field by field.
#include <gtest/gtest.h>

#include <map>

#include "geomkernel/UndoManager.h"
#include "host/appframe/QuorraApp.h"
#include "host/kernel/TestModels.h"
#include "host/viewkit/ScriptArgInfo.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDesignComBase.h"
#include "kessel/model/CreateDesignCmd.h"
#include "kessel/model/SetDesignSettingsCmds.h"
#include "kessel/model/testing/ModelTestSupport.h"

namespace {

using modeltest::ModelDesign;

class ProductSettings : public CG3dDesignSettingsData {
public:
  bool SupportsMaterialOverride() const override { return true; }
  bool SupportsTemperatureDependence() const override { return true; }

protected:
  std::unique_ptr<CDesignSettingsData> MakeEmpty() const override { return std::make_unique<ProductSettings>(); }
};

class Factory2D : public FactoryBase {
public:
  Factory2D() : FactoryBase(L"Replay2DProduct") { GetGlobalIDesktop()->AddFactory(this); }
  ~Factory2D() override { GetGlobalIDesktop()->RemoveFactory(this); }
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<ModelDesign>(this, p, name, L"Test 2D");
  }
};

// One part as a user would compare it.
struct PartState {
  std::int32_t id;
  BodyKind kind;
  double size;  // volume of a solid, area of a sheet [mm^3, mm^2]
  int faces;
  AString material;
  friend bool operator==(const PartState&, const PartState&) = default;
};

std::map<AString, PartState> PartsOf(IGeometryManager& g) {
  std::map<AString, PartState> out;
  std::vector<IPart*> parts;
  g.GetPartCollection()->GetAllParts(parts);
  for (IPart* p : parts) {
    PartState s{p->GetID(), k_UnknownBody, 0.0, 0, p->GetMaterialName()};
    if (IBody* b = p->GetBody()) {
      s.kind = b->GetBodyKind();
      s.size = s.kind == k_SolidBody ? b->GetVolume() : b->GetArea();
      std::vector<std::int32_t> faces;
      b->GetFaceIDs(faces);
      s.faces = static_cast<int>(faces.size());
    }
    out[p->GetName()] = s;
  }
  return out;
}

// A board with its settings in a project of its own.
struct Board {
  explicit Board(const wchar_t* projectName) : project(projectName) {
    design = static_cast<ModelDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Board")));
    instance = design->AddInstance(design->CreateDesignInstance(L"Board"));
    IGeometryManager& g = *design->geometry;
    sub = testmodels::MakeBox(g, L"Substrate", {0, 0, -1}, {20, 10, 1.6});
    via = testmodels::MakeBox(g, L"Via", {2, 2, -1}, {1, 1, 1.6});
    testmodels::MakeBox(g, L"Lid", {0, 0, 2}, {20, 10, 1});
    g.GetPartCollection()->GetPart(sub)->SetMaterialName(L"FR4");
    g.GetPartCollection()->GetPart(via)->SetMaterialName(L"copper");
    settings.SetContext(design->geometry.get(), 0, nullptr);
    settings.UpdateTemperatureSettings();
    project.GetCommandExecutor().ClearHistory();
    project.GetCommandExecutor().GetScriptRecorder().Clear();
  }
  const std::vector<ScriptLine>& Lines() { return project.GetCommandExecutor().GetScriptRecorder().GetLines(); }
  // The settings in their stored form.
  AString SettingsText() const {
    io::CBlock b(settings.GetItemName());
    settings.Write(b);
    return b.Pack();
  }

  modeltest::ModelFactory factory;
  QuorraProject project;
  ModelDesign* design = nullptr;
  DesignInstanceBase* instance = nullptr;
  std::int32_t sub = id::invalidID, via = id::invalidID;
  ProductSettings settings;
};

class ScriptReplay : public ::testing::Test {
protected:
  void SetUp() override { InitializeKessel(&app); }
  void TearDown() override {
    original.reset();
    copy.reset();
    InitializeKessel(nullptr);
  }

  // Runs a command on the original as the design does (kernel undo bound).
  void Run(std::unique_ptr<QuorraCommand> cmd) {
    CUndoManager adapter;
    adapter.SetCommand(cmd.get());
    IUndoManager* previous = original->design->geometry->SetUndoManager(&adapter);
    EXPECT_TRUE(original->project.ExecuteCommand(std::move(cmd)));
    original->design->geometry->SetUndoManager(previous);
  }

  // Plays one recorded line on the copy through the script back end, as a
  // script calling the design would. The 2-D design a "Create2DDesign" line
  // makes is handed back in `made`.
  bool Replay(const ScriptLine& line, IDesignInstance** made = nullptr) {
    const auto variant = [&](size_t i) {
      Variant v;
      EXPECT_TRUE(line.args.at(i).ExportVariant(v, false));
      return v;
    };
    if (line.command == L"SetDesignSettings") {
      EXPECT_EQ(line.args.size(), 1u);
      return EMDesignComBase::SetDesignSettingsData(&copy->settings, copy->instance, variant(0)) == kCmdSuccess;
    }
    if (line.command == L"SetObjectTemperature") {
      EXPECT_EQ(line.args.size(), 1u);
      return EMDesignComBase::SetObjectTemperatureData(variant(0), &copy->settings, copy->instance) == kCmdSuccess;
    }
    if (line.command == L"Create2DDesign") {
      EXPECT_EQ(line.args.size(), 1u);
      CCreate2DDesignParameters params;
      if (!ScriptArgInfo(variant(0), AString()).GetData(params)) return false;
      auto cmd = std::make_unique<CCreate2DDesignCmd>(copy->instance, L"Test 2D", params);
      if (!cmd->DoSetupForCreateDesign(L"Create2DDesign")) return false;
      if (made) *made = cmd->GetTargetDesignInstance();
      return copy->project.ExecuteCommand(std::move(cmd));
    }
    ADD_FAILURE() << "no replay for " << line.command.ToUtf8();
    return false;
  }
  void ExpectSameState() {
    EXPECT_EQ(copy->SettingsText(), original->SettingsText());
    EXPECT_EQ(PartsOf(*copy->design->geometry), PartsOf(*original->design->geometry));
  }

  QuorraApp app;
  Factory2D factory2D;
  std::unique_ptr<Board> original = std::make_unique<Board>(L"Original");
  std::unique_ptr<Board> copy = std::make_unique<Board>(L"Copy");
};

// Settings and temperatures: each line, played on the copy, gives the same
// settings and model; the copy records the same line again.
TEST_F(ScriptReplay, SettingsAndTemperatureLinesGiveTheSameState) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<QuorraCommand>(Board&)> make;
    const wchar_t* command;
  };
  const std::vector<Case> cases = {
      {"material override on", [](Board& b) {
         auto next = std::make_unique<ProductSettings>();
         next->CopySettingsFrom(&b.settings);
         next->SetAllowMaterialOverride(true);
         return std::make_unique<CSetEMDesignSettingsCmd>(b.instance, next.release(), &b.settings);
       }, L"SetDesignSettings"},
      {"temperatures of two bodies", [](Board& b) {
         auto next = std::make_unique<ProductSettings>();
         next->CopySettingsFrom(&b.settings);
         next->GetTemperatureSettings()->m_IncludeTemperatureDependence = true;
         next->GetTemperatureSettings()->SetTemperature(b.sub, Value(L"80cel", Units::kNoUnits));
         next->GetTemperatureSettings()->SetTemperature(b.via, Value(L"300kel", Units::kNoUnits));
         return std::make_unique<CSetObjectTemperatureCmd>(b.instance, next.release(), &b.settings);
       }, L"SetObjectTemperature"},
      {"one temperature changed again", [](Board& b) {
         auto next = std::make_unique<ProductSettings>();
         next->CopySettingsFrom(&b.settings);
         next->GetTemperatureSettings()->SetTemperature(b.sub, Value(L"95.5cel", Units::kNoUnits));
         return std::make_unique<CSetObjectTemperatureCmd>(b.instance, next.release(), &b.settings);
       }, L"SetObjectTemperature"},
      {"material override off", [](Board& b) {
         auto next = std::make_unique<ProductSettings>();
         next->CopySettingsFrom(&b.settings);
         next->SetAllowMaterialOverride(false);
         return std::make_unique<CSetEMDesignSettingsCmd>(b.instance, next.release(), &b.settings);
       }, L"SetDesignSettings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AString before = original->SettingsText();
    Run(c.make(*original));
    ASSERT_NE(original->SettingsText(), before) << "the command changed the settings";
    ASSERT_FALSE(original->Lines().empty());
    const ScriptLine line = original->Lines().back();
    EXPECT_EQ(line.command, AString(c.command));
    ASSERT_TRUE(Replay(line)) << copy->project.GetCommandExecutor().GetLastErrorText().ToUtf8();
    ExpectSameState();
    ASSERT_FALSE(copy->Lines().empty());
    EXPECT_EQ(copy->Lines().back().GetText(), line.GetText());
  }
  // Undone on both sides, the two stay equal.
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_TRUE(original->project.Undo());
    ASSERT_TRUE(copy->project.Undo());
    ExpectSameState();
  }
}

// "Create2DDesign" carries the section parameters: played on the copy it
// makes the same 2-D design (same sheets, IDs, areas, faces), whose section
// records the same "Section" line.
TEST_F(ScriptReplay, Create2DDesignLineMakesTheSame2DDesign) {
  const struct {
    const wchar_t* cs;
    int plane, mode;
  } cases[] = {{L"Global", 0, 0}, {L"Global", 1, 0}, {L"Global", 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plane);
    CCreate2DDesignParameters params;
    params.SetCoordinateSystem(c.cs);
    params.SetSectionPlane(c.plane);
    params.SetTargetDesignPlane(c.mode);
    auto cmd = std::make_unique<CCreate2DDesignCmd>(original->instance, L"Test 2D", params);
    ASSERT_TRUE(cmd->DoSetupForCreateDesign(L"Create2DDesign"));
    IDesignInstance* made = cmd->GetTargetDesignInstance();
    // The product runs the command once the design is made, so that the
    // script holds the line.
    ASSERT_TRUE(original->project.ExecuteCommand(std::move(cmd)));
    const std::vector<ScriptLine> lines = original->Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].command, AString(L"Section"));
    const ScriptLine line = lines.back();
    ASSERT_EQ(line.command, AString(L"Create2DDesign"));

    IDesignInstance* replayed = nullptr;
    ASSERT_TRUE(Replay(line, &replayed));
    ASSERT_NE(replayed, nullptr);
    auto* a = dynamic_cast<ModelDesign*>(made->GetIDesign());
    auto* b = dynamic_cast<ModelDesign*>(replayed->GetIDesign());
    ASSERT_TRUE(a && b);
    const auto sheets = PartsOf(*a->geometry);
    EXPECT_FALSE(sheets.empty());
    EXPECT_EQ(sheets.count(L"Lid"), c.plane == 0 ? 0u : 1u) << "the lid lies above the XY plane only";
    EXPECT_EQ(PartsOf(*b->geometry), sheets);
    EXPECT_EQ(b->geometryMode, a->geometryMode);
    EXPECT_EQ(b->geometryMode, c.mode);
    ExpectSameState();  // the sources are untouched
    const std::vector<ScriptLine> copied = copy->Lines();
    ASSERT_GE(copied.size(), 2u);
    EXPECT_EQ(copied[copied.size() - 2].GetText(), lines[lines.size() - 2].GetText());
    EXPECT_EQ(copied.back().GetText(), line.GetText());
  }
}

// A damaged argument is refused by the back end and changes nothing.
TEST_F(ScriptReplay, DamagedArgumentsChangeNothing) {
  const AString settings = copy->SettingsText();
  const auto parts = PartsOf(*copy->design->geometry);
  io::CBlock bad(L"TemperatureSettings");
  bad << io::CBlock_named_value(L"IncludeTemperatureDependence", L"perhaps");
  ScriptLine line{AString(), L"SetObjectTemperature", {ScriptArgInfo(bad)}};
  EXPECT_FALSE(Replay(line));
  io::CBlock noSection(L"Parameters");
  noSection << io::CBlock_named_value(L"CoordinateSystem", L"Global");
  line = ScriptLine{AString(), L"Create2DDesign", {ScriptArgInfo(noSection)}};
  EXPECT_FALSE(Replay(line));
  std::vector<DesignBase*> designs;
  copy->project.GetDesignMgr()->GetDesigns(designs);
  EXPECT_EQ(designs.size(), 1u);
  EXPECT_EQ(copy->SettingsText(), settings);
  EXPECT_EQ(PartsOf(*copy->design->geometry), parts);
}

}  // namespace
