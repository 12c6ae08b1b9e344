// A 2-D design made from a plane section of a 3-D design, through the
// project's design manager and the real kernel.
#include "kessel/model/CreateDesignCmd.h"

#include <gtest/gtest.h>

#include "host/appframe/QuorraApp.h"
#include "host/kernel/TestModels.h"
#include "host/linkbridge/DataLinkInternalApp.h"
#include "host/viewkit/ScriptArgInfo.h"
#include "kessel/KesselInit.h"
#include "kessel/model/testing/ModelTestSupport.h"

namespace {

using modeltest::ModelDesign;

// A product that makes 2-D designs of the type "Test 2D".
class Factory2D : public FactoryBase {
public:
  // Registration lasts exactly as long as the object: the constructor adds the factory to the
  // global desktop and the destructor takes it out, so no pointer to a dead factory stays behind
  // for the next test.
  Factory2D() : FactoryBase(L"Test2DProduct") { GetGlobalIDesktop()->AddFactory(this); }
  ~Factory2D() override { GetGlobalIDesktop()->RemoveFactory(this); }
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    // The type text has to match the one the test hands to the command, "Test 2D".
    return std::make_unique<ModelDesign>(this, p, name, L"Test 2D");
  }
};

// A product whose designs are no EM designs.
class PlainDesign : public DesignBase {
public:
  // Derives from DesignBase and not from EMDesignBase, so the command's dynamic_cast yields null
  // for it and the insert is rolled back.
  PlainDesign(FactoryBase* f, IProject* p, const AString& name) : DesignBase(f, p, name) {}
  AString GetDesignTypeName() const override { return L"Plain"; }
};
class PlainFactory : public FactoryBase {
public:
  PlainFactory() : FactoryBase(L"PlainProduct") { GetGlobalIDesktop()->AddFactory(this); }
  ~PlainFactory() override { GetGlobalIDesktop()->RemoveFactory(this); }
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<PlainDesign>(this, p, name);
  }
};

class CreateDesign : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    source = static_cast<ModelDesign*>(project.GetDesignMgr()->AddDesign(factory3D.CreateDesign(&project, L"Board")));
    // A fatal failure here makes gtest skip the test body, so the tests can use source without a
    // check of their own.
    ASSERT_NE(source, nullptr);
    instance = source->AddInstance(source->CreateDesignInstance(L"Board"));
    // Corner and size: z runs from -1 to 0.6, so the XY plane at z = 0 cuts the box. The lid runs
    // from z = 2 to 3 and misses it.
    testmodels::MakeBox(*source->geometry, L"Substrate", {0, 0, -1}, {20, 10, 1.6});
    testmodels::MakeBox(*source->geometry, L"Lid", {0, 0, 2}, {20, 10, 1});  // above the plane
    params.SetCoordinateSystem(L"Global");
    params.SetSectionPlane(0);
    params.SetTargetDesignPlane(0);
  }
  // Runs before the fixture's members are destroyed, so app and project still exist during this
  // call.
  void TearDown() override { InitializeKessel(nullptr); }

  // Members are destroyed in reverse order: the project with its designs goes before the factories
  // that made them, and app goes last. Keep this order.
  QuorraApp app;
  modeltest::ModelFactory factory3D;
  Factory2D factory2D;
  PlainFactory plainFactory;
  QuorraProject project{L"Create"};
  ModelDesign* source = nullptr;
  DesignInstanceBase* instance = nullptr;
  CCreate2DDesignParameters params;
};

TEST_F(CreateDesign, SectionOfTheBoardBecomesANewDesignWithoutUndoHistory) {
  CCreate2DDesignCmd cmd(instance, L"Test 2D", params);
  ASSERT_TRUE(cmd.DoSetupForCreateDesign(L"Create2DDesign"));
  EXPECT_EQ(DataLinkInternalApp::GetCurrent(), nullptr) << "the scope closed";
  ASSERT_NE(cmd.GetTargetDesignInstance(), nullptr);
  auto* made = dynamic_cast<ModelDesign*>(cmd.GetTargetDesignInstance()->GetIDesign());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetDesignTypeName(), AString(L"Test 2D"));
  EXPECT_NE(made, source);
  // The substrate's section (20 x 10) under its name; the lid is gone.
  IPart* sheet = made->geometry->GetPartCollection()->FindPartByName(L"Substrate");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetBody()->GetBodyKind(), k_SheetBody);
  EXPECT_NEAR(sheet->GetBody()->GetArea(), 200.0, 1e-9 * 200);
  EXPECT_EQ(made->geometry->GetPartCollection()->FindPartByName(L"Lid"), nullptr);
  // A design whose mode was never set holds -1, so 0 shows that the paste did set it.
  EXPECT_EQ(made->geometryMode, 0);
  EXPECT_EQ(made->boxes.finished, 1);
  // Holds because the cleanup resets the history after the paste; a reset before it would leave
  // the section command undoable.
  EXPECT_FALSE(project.GetCommandExecutor().CanUndo()) << "the creation cannot be undone";
  // The source is untouched.
  EXPECT_EQ(source->geometry->GetPartCollection()->GetNumParts(), 2);

  // Script form: "Create2DDesign" with the parameters block.
  EXPECT_EQ(cmd.GetScriptCommand(), AString(L"Create2DDesign"));
  std::vector<ScriptArgInfo> args;
  cmd.GetScriptArguments(args);
  ASSERT_EQ(args.size(), 1u);
  EXPECT_TRUE(cmd.DoIt());
}

TEST_F(CreateDesign, NoEMDesignOfTheTypeGivesFalseAndNoTarget) {
  // Both types end in the same branch of the initial setup, which returns before the target is
  // assigned.
  for (const wchar_t* type : {L"Plain", L"No such type"}) {
    SCOPED_TRACE(AString(type).ToUtf8());
    CCreate2DDesignCmd cmd(instance, type, params);
    EXPECT_FALSE(cmd.DoSetupForCreateDesign(L"Create2DDesign"));
    EXPECT_EQ(cmd.GetTargetDesignInstance(), nullptr);
    std::vector<DesignBase*> designs;
    project.GetDesignMgr()->GetDesigns(designs);
    // The one design left is the source "Board"; the command compares the design lists from before
    // and after the insert and removes what is new.
    EXPECT_EQ(designs.size(), 1u) << "no stray design is left in the project";
  }
}

}  // namespace
