// The 2-D/3-D design pastes of EMDesignBase on the real kernel: a copied
// design pasted and reshaped by the section or sweep command, the kernel undo
// adapter in place only while the command runs, and the reshaping undone and
// redone through the project's executor body by body.
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/appframe/QuorraApp.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/Assert.h"
#include "kessel/KesselInit.h"
#include "kessel/model/Create2DDesignParameters.h"
#include "kessel/model/testing/ModelTestSupport.h"

namespace {

using modeltest::Bodies;
using modeltest::CurrentUndoManager;
using modeltest::ModelDesign;

class DesignPastes : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    source = Add(L"Source", &sourceInstance);
    target = Add(L"Target", &targetInstance);
  }
  void TearDown() override { InitializeKessel(nullptr); }
  ModelDesign* Add(const AString& name, DesignInstanceBase** instance) {
    auto* d = static_cast<ModelDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, name)));
    *instance = d->AddInstance(d->CreateDesignInstance(name));
    return d;
  }
  io::CBlock CopyOfSource() {
    io::CBlock block(L"Design");
    EXPECT_TRUE(source->CopyDesign(block));
    return block;
  }
  // Undo and redo of the last command, several times, body by body.
  void ExpectUndoRedo(const std::map<std::int32_t, modeltest::BodyState>& before,
                      const std::map<std::int32_t, modeltest::BodyState>& after) {
    IGeometryManager& g = *target->geometry;
    for (int round = 0; round < 4; ++round) {
      ASSERT_TRUE(project.Undo());
      EXPECT_EQ(Bodies(g), before) << "round " << round;
      ASSERT_TRUE(project.Redo());
      EXPECT_EQ(Bodies(g), after) << "round " << round;
    }
  }

  QuorraApp app;
  modeltest::ModelFactory factory;
  QuorraProject project{L"Pastes"};
  ModelDesign* source = nullptr;
  ModelDesign* target = nullptr;
  DesignInstanceBase* sourceInstance = nullptr;
  DesignInstanceBase* targetInstance = nullptr;
};

// A 2-D XY design's sheets pasted into a 3-D design and swept by 2 mm:
// volume = sheet area x 2 mm by the kernel's mass properties.
TEST_F(DesignPastes, TwoDimensionalSheetsPastedAndSweptIntoSolids) {
  testmodels::MakeRectangle(*source->geometry, L"Pad", {0, 0, 0}, 2, 3);
  testmodels::MakeRectangle(*source->geometry, L"Trace", {4, 1, 0}, 5, 0.5);
  IGeometryManager& g = *target->geometry;
  IUndoManager* before = CurrentUndoManager(g);

  ASSERT_TRUE(target->Paste2DXYDesignDataInto3D(targetInstance, CopyOfSource(), Value(L"2mm", 90)));
  EXPECT_EQ(CurrentUndoManager(g), before);
  EXPECT_EQ(target->geometryMode, -1) << "only the 3-D to 2-D paste sets a geometry mode";
  const auto swept = Bodies(g);
  ASSERT_EQ(swept.size(), 2u);
  IPartCollection& parts = *g.GetPartCollection();
  const struct {
    const wchar_t* name;
    double area;
  } cases[] = {{L"Pad", 6.0}, {L"Trace", 2.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(AString(c.name).ToUtf8());
    IPart* p = parts.FindPartByName(c.name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetBody()->GetBodyKind(), k_SolidBody);
    EXPECT_NEAR(p->GetBody()->GetVolume(), c.area * 2.0, 1e-9 * c.area * 2.0);
  }

  // Undo takes the sweep back to the pasted sheets.
  ASSERT_TRUE(project.Undo());
  const auto sheets = Bodies(g);
  for (const auto& [id, body] : sheets) EXPECT_EQ(body.kind, k_SheetBody);
  ASSERT_TRUE(project.Redo());
  EXPECT_EQ(Bodies(g), swept);
  ExpectUndoRedo(sheets, swept);
}

// The layered board pasted into a new design and sectioned, in the XY mode
// and "About Z": only sheets remain, on the design plane, and the geometry
// mode is set after the section.
TEST_F(DesignPastes, LayeredBoardPastedAndSectioned) {
  // Sections go through the origin: the board straddles each cut plane.
  testmodels::MakeBox(*source->geometry, L"Substrate", {-10, -5, -0.8}, {20, 10, 1.6});
  testmodels::MakeBox(*source->geometry, L"Core", {-4, -2, -0.4}, {8, 4, 0.8});
  const struct {
    int section, mode;
    double substrateArea;
  } cases[] = {{0, 0, 200.0}, {2, 2, 20 * 1.6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "section " << c.section << " mode " << c.mode);
    DesignInstanceBase* madeInstance = nullptr;
    ModelDesign* made = Add(project.GetDesignMgr()->GetUniqueDesignName(L"Made"), &madeInstance);
    IGeometryManager& g = *made->geometry;
    IUndoManager* before = CurrentUndoManager(g);
    CCreate2DDesignParameters params;
    params.SetCoordinateSystem(L"Global");
    params.SetSectionPlane(c.section);
    params.SetTargetDesignPlane(c.mode);
    ASSERT_TRUE(made->Paste3DDesignDataInto2D(madeInstance, CopyOfSource(), params, source->geometry.get()));
    EXPECT_EQ(CurrentUndoManager(g), before);
    EXPECT_EQ(made->geometryMode, c.mode);
    double area = 0;
    for (const auto& [id, body] : Bodies(g)) {
      EXPECT_EQ(body.kind, k_SheetBody);
      area += body.area;
    }
    // "About Z" splits at X = 0, so the halves add up to the whole.
    EXPECT_NEAR(area, c.substrateArea + (c.section == 0 ? 32.0 : 8 * 0.8), 1e-9 * c.substrateArea);
    const auto sectioned = Bodies(g);
    ASSERT_TRUE(project.Undo());
    const auto pasted = Bodies(g);
    for (const auto& [id, body] : pasted) EXPECT_EQ(body.kind, k_SolidBody);
    ASSERT_TRUE(project.Redo());
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(project.Undo());
      EXPECT_EQ(Bodies(g), pasted);
      ASSERT_TRUE(project.Redo());
      EXPECT_EQ(Bodies(g), sectioned);
    }
  }
}

// A block the modeler cannot paste answers false, records no command, sets no
// mode and leaves the target as it was.
TEST_F(DesignPastes, BlockThatIsNoDesignAnswersFalseAndChangesNothing) {
  testmodels::MakeRectangle(*target->geometry, L"Kept", {0, 0, 0}, 1, 1);
  const auto before = Bodies(*target->geometry);
  IUndoManager* undo = CurrentUndoManager(*target->geometry);
  io::CBlock notADesign(L"Something");
  notADesign << io::CBlock_named_value(L"Key", io::CBlock_value(1));
  CCreate2DDesignParameters params;
  EXPECT_FALSE(target->Paste3DDesignDataInto2D(targetInstance, notADesign, params, source->geometry.get()));
  EXPECT_FALSE(target->Paste2DXYDesignDataInto3D(targetInstance, notADesign, Value(L"2mm", 90)));
  EXPECT_EQ(Bodies(*target->geometry), before);
  EXPECT_EQ(target->geometryMode, -1);
  EXPECT_EQ(CurrentUndoManager(*target->geometry), undo);
  EXPECT_FALSE(project.GetCommandExecutor().CanUndo());
}

// A command that throws while the adapter is installed: the executor reports
// the failure, the answer is false, and the previous undo manager is back.
TEST_F(DesignPastes, ThrowingCommandLeavesThePreviousUndoManager) {
  struct Throwing : QuorraCommand {
    explicit Throwing(IProject* p) : QuorraCommand(p, nullptr) {}
    bool DoIt() override { throw std::runtime_error("kernel gone"); }
    AString GetScriptCommand() const override { return L"Throwing"; }
  };
  IUndoManager* before = CurrentUndoManager(*target->geometry);
  EXPECT_FALSE(target->ExecWithKernelUndo(std::make_unique<Throwing>(&project)));
  EXPECT_EQ(CurrentUndoManager(*target->geometry), before);
}

}  // namespace
