/*
 * Checks the clean-up command from two sides: the script line it writes for each kind of request,
 * and what reaches the solution module when it is executed. The script cases need no project or
 * design, while the execution test runs through a real project's ExecuteCommand with a module that
 * only records. A last test covers how sweep point texts are added to the request.
 */
#include "kessel/solution/DeleteVariationCmd.h"

#include <gtest/gtest.h>

#include "host/plinth/Units.h"
#include "kessel/design/testing/DesignTestSupport.h"

namespace {

// Stands in for the product's solution module and keeps a copy of each request, so a test can see
// both whether and with what it was called.
class CleanupModule : public CSolutionModule {
public:
  explicit CleanupModule(DesignBase* d) : CSolutionModule(d, nullptr, 0) {}
  std::vector<VariationDataToDelete> deleted;
  IItem* GetFolder(IDesignInstance*) override { return nullptr; }
  std::unique_ptr<CSolutionCmdTarget> CreateCmdTarget() override { return nullptr; }
  void UpdateDefinition(int, long) override {}
  void DeleteVariationData(const VariationDataToDelete& d) override { deleted.push_back(d); }
};

// Joins name and arguments as a script call, for example DeleteLinkedDataVariation(["a"]), so one
// string comparison covers both.
std::string Line(const QuorraCommand& c) {
  std::string s = c.GetScriptCommand().ToUtf8() + "(";
  std::vector<ScriptArgInfo> args;
  c.GetScriptArguments(args);
  for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + args[i].GetScriptText().ToUtf8();
  return s + ")";
}

TEST(CDeleteVariationCmd, ScriptFormsByFlags) {
  struct Case {
    const char* what;
    VariationDataToDelete data;
    const char* line;
  };
  // The flags are, in order, all solutions, fields and meshes, fields only, linked data. The first
  // case also sets fields and meshes, to show that all solutions takes precedence.
  const std::vector<Case> cases = {
      {"all", VariationDataToDelete({L"a", L"b"}, true, true, false, true), "DeleteFullVariation([\"a\", \"b\"], true)"},
      {"fields with points", VariationDataToDelete({L"a"}, {1, 2.5}, Units::kGigaHertz, false, false, true, false),
       "DeleteFieldVariation([\"a\"], false, false, [\"1GHz\", \"2.5GHz\"])"},
      {"fields and meshes", VariationDataToDelete({L"a"}, false, true, false, true),
       "DeleteFieldVariation([\"a\"], true, true)"},
      {"linked data", VariationDataToDelete({L"a"}, false, false, false, true), "DeleteLinkedDataVariation([\"a\"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Null pointers will do, as the script text depends on the data alone and DoIt is not run.
    CDeleteVariationCmd cmd(nullptr, nullptr, nullptr, c.data);
    EXPECT_EQ(Line(cmd), c.line);
    EXPECT_FALSE(cmd.IsUndoable());
  }
}

TEST(CDeleteVariationCmd, HandsTheDataToTheModuleOrRefuses) {
  designtest::TestFactory factory;
  QuorraProject project(L"P");
  auto* design = static_cast<designtest::TestDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
  CleanupModule module(design);
  const VariationDataToDelete what({L"w='1mm'"}, true, false, false, false);

  // No instance: refused with a text, nothing deleted.
  EXPECT_FALSE(project.ExecuteCommand(std::make_unique<CDeleteVariationCmd>(&project, design, &module, what)));
  EXPECT_EQ(project.GetCommandExecutor().GetLastErrorText(), L"The design D has no instance.");
  EXPECT_TRUE(module.deleted.empty());

  // The instance is the one thing that was lacking, so the same request now goes through.
  design->AddInstance(design->CreateDesignInstance(L"D"));
  ASSERT_TRUE(project.ExecuteCommand(std::make_unique<CDeleteVariationCmd>(&project, design, &module, what)));
  ASSERT_EQ(module.deleted.size(), 1u);
  EXPECT_EQ(module.deleted[0].m_Variations, std::list<AString>{L"w='1mm'"});
  EXPECT_EQ(project.GetCommandExecutor().GetUndoCount(), 0u);
}

TEST(VariationDataToDelete, AddSweepPointTextsKeepsPointsBeforeAFailure) {
  VariationDataToDelete d({L"a"}, false, false, true, false);
  // 1GHz is taken, then 2MHz fails for its different unit; the call returns false but the 1 and
  // its unit remain.
  EXPECT_FALSE(d.AddSweepPointTexts({L"1GHz", L"2MHz"}));
  EXPECT_EQ(d.m_SweepValues, std::vector<double>{1});
  EXPECT_EQ(d.m_Unit, Units::kGigaHertz);
}

}  // namespace
