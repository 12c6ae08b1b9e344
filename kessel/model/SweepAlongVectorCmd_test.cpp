// Sheets pasted from a 2-D design swept into solids on the real kernel, with
// undo and redo through the project's executor.
#include "kessel/model/SweepAlongVectorCmd.h"

#include <gtest/gtest.h>

#include <map>

#include "geomkernel/OperationParameters.h"
#include "host/appframe/QuorraApp.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/Assert.h"
#include "kessel/KesselInit.h"
#include "kessel/model/testing/ModelTestSupport.h"

namespace {

using modeltest::CurrentUndoManager;
using modeltest::ModelDesign;
using modeltest::ModelFactory;
using modeltest::Shape;

std::map<std::int32_t, Shape> Shapes(IGeometryManager& mgr) { return modeltest::Shapes(mgr); }

class SweepAlongVector : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    design = static_cast<ModelDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Board3D")));
    ASSERT_NE(design, nullptr);
    instance = design->AddInstance(design->CreateDesignInstance(L"Board3D"));
    IGeometryManager& g = *design->geometry;
    pad = testmodels::MakeRectangle(g, L"Pad", {0, 0, 0}, 2, 3);
    trace = testmodels::MakeRectangle(g, L"Trace", {4, 0, 0}, 5, 0.5);
    CRegionParameters reg(&g, Units::kMillimeter);
    const Value one(L"1mm", 90);
    reg.SetPaddings(1, one, 1, one, 1, one, 1, one, 1, one, 1, one);
    region = g.GetOperationsManager()->CreateRegion(reg);
    ASSERT_NE(region, id::invalidID);
  }
  void TearDown() override { InitializeKessel(nullptr); }

  QuorraApp app;
  ModelFactory factory;
  QuorraProject project{L"Sweep"};
  ModelDesign* design = nullptr;
  DesignInstanceBase* instance = nullptr;
  std::int32_t pad = id::invalidID, trace = id::invalidID, region = id::invalidID;
};

TEST_F(SweepAlongVector, PastedSheetsBecomeSolidsAndUndoBringsThemBack) {
  IGeometryManager& g = *design->geometry;
  const std::map<std::int32_t, Shape> sheets = Shapes(g);
  ASSERT_EQ(sheets.at(pad).kind, k_SheetBody);
  IUndoManager* before = CurrentUndoManager(g);
  AssertRecorder asserts;

  // An empty model pasted: the sweep works on the sheets already there.
  EXPECT_TRUE(design->Paste2DXYDesignDataInto3D(instance, modeltest::EmptyModelBlock(), Value(L"1.6mm", 90)));
  EXPECT_EQ(CurrentUndoManager(g), before) << "the previous undo manager is back";
  EXPECT_EQ(asserts.Count(), 0u);

  const std::map<std::int32_t, Shape> solids = Shapes(g);
  // Volume = sheet area x length [mm^3], to the kernel's rounding.
  EXPECT_EQ(solids.at(pad).kind, k_SolidBody);
  EXPECT_NEAR(solids.at(pad).size, 2 * 3 * 1.6, 1e-9);
  EXPECT_NEAR(solids.at(trace).size, 5 * 0.5 * 1.6, 1e-9);
  EXPECT_EQ(solids.at(region), sheets.at(region)) << "the region is not swept";

  // One command, recorded with no arguments; undo and redo, several times.
  const std::vector<AString> lines = project.GetCommandExecutor().GetScriptRecorder().GetTexts();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().Find(L"SweepAlongVector"), -1) << lines.back().ToUtf8();
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(project.Undo());
    EXPECT_EQ(Shapes(g), sheets);
    ASSERT_TRUE(project.Redo());
    EXPECT_EQ(Shapes(g), solids);
  }
}

TEST_F(SweepAlongVector, CommandCopiesItsLengthAndHasNoScriptArguments) {
  CSweepAlongVectorCmd cmd(Value(L"2mm", 90), instance);
  CSweepAlongVectorCmd copy(cmd);
  EXPECT_EQ(copy.GetSweep().GetText(), AString(L"2mm"));
  EXPECT_EQ(copy.GetUndoString(), AString(L"Sweep Along Vector"));
  EXPECT_EQ(copy.GetScriptCommand(), AString(L"SweepAlongVector"));
  std::vector<ScriptArgInfo> args;
  copy.GetScriptArguments(args);
  EXPECT_TRUE(args.empty());
}

// A zero length is the kernel's to refuse: the command runs, each sheet's
// sweep is refused by the parameter check, and nothing changes.
TEST_F(SweepAlongVector, ZeroLengthIsLeftToTheKernel) {
  IGeometryManager& g = *design->geometry;
  const std::map<std::int32_t, Shape> sheets = Shapes(g);
  EXPECT_TRUE(design->Paste2DXYDesignDataInto3D(instance, modeltest::EmptyModelBlock(), Value(L"0mm", 90)));
  EXPECT_EQ(Shapes(g), sheets);
}

}  // namespace
