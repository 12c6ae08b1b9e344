// Reports and output variables of a design over the solution manager's sweep
// data: report types in order, context variables, the default solution,
// contexts over three report types and "All", and the dialogs.
#include <gtest/gtest.h>

#include "host/appframe/QuorraApp.h"
#include "host/plinth/Assert.h"
#include "host/postplinth/ReportSetupDefs.h"
#include "host/testing/ScopedModalDriver.h"
#include "kessel/KesselInit.h"
#include "kessel/design/SimDataExtractor.h"
#include "kessel/design/ReportContextDlg.h"
#include "kessel/design/SmallDialogs.h"
#include "kessel/design/testing/DesignTestSupport.h"

using namespace designtest;

namespace {

class Reports : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    SetGlobalIDesktop(&desktop);
    design = static_cast<TestDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
    BaseSolutionManager* mgr = design->GetSolutionManager();
    adaptive = mgr->AddSolution(L"Setup1 : LastAdaptive", 26);
    sweep = mgr->AddSolution(L"Setup1 : Sweep", 26);
    SolutionSweepData data;
    data.AddReportType(1, L"Modal Solution Data");
    data.AddQuantity(1, L"S11");
    data.AddReportType(2, L"Far Fields");
    data.AddQuantity(2, L"GainTotal", true);
    data.AddContext(2, L"Sphere1", 12);
    data.AddContext(2, L"Sphere2", 13);
    data.AddReportType(3, L"Fields");
    data.AddQuantity(3, L"Mag_E", true);
    data.AddContext(3, L"Line1", 21);
    mgr->SetSweepData(adaptive, std::make_shared<SolutionSweepData>(data));
    SolutionSweepData modalOnly;
    modalOnly.AddReportType(1, L"Modal Solution Data");
    modalOnly.AddQuantity(1, L"S11");
    mgr->SetSweepData(sweep, std::make_shared<SolutionSweepData>(modalOnly));
    OutputVariable gain(1, L"Gain", L"GainTotal*2");
    gain.GetContexts() = {{L"Sphere1", 12}};
    design->GetOutputVariables() = {gain, OutputVariable(2, L"S11dB", L"dB(S11)"),
                                    OutputVariable(3, L"Mixed", L"S11+Mag_E"), OutputVariable(4, L"EField", L"Mag_E")};
  }
  void TearDown() override {
    SetGlobalIDesktop(nullptr);
    InitializeKessel(nullptr);
  }
  QuorraApp app;
  QuorraDesktop desktop;
  TestFactory factory;
  QuorraProject project{L"P", AString(), &desktop};
  TestDesign* design = nullptr;
  long adaptive = -1, sweep = -1;
};

TEST_F(Reports, ReportTypesAndContextVariables) {
  std::vector<std::pair<AString, unsigned>> types;
  design->GetReportTypes(types);
  const std::vector<std::pair<AString, unsigned>> expected{
      {L"Modal Solution Data", 1}, {L"Far Fields", 2}, {L"Fields", 3}};
  EXPECT_EQ(types, expected);

  EXPECT_TRUE(design->IsOutputVariableOfReportType(adaptive, L"s11db", 1, -2));
  EXPECT_FALSE(design->IsOutputVariableOfReportType(adaptive, L"S11dB", 2, -2));
  EXPECT_TRUE(design->IsOutputVariableOfReportType(adaptive, L"Gain", 2, 12));
  EXPECT_FALSE(design->IsOutputVariableOfReportType(adaptive, L"Gain", 2, 13)) << "not a context of Gain";
  EXPECT_FALSE(design->IsOutputVariableOfReportType(adaptive, L"EField", 3, 12)) << "a context of another type";
  EXPECT_FALSE(design->IsOutputVariableOfReportType(sweep, L"Gain", 2, -2)) << "the sweep has no far fields";

  unsigned type = 0;
  EXPECT_TRUE(design->GetOutputVariableReportType(adaptive, L"Gain", type));
  EXPECT_EQ(type, 2u);
  AssertRecorder capture;
  EXPECT_FALSE(design->GetOutputVariableReportType(adaptive, L"Mixed", type));
  EXPECT_EQ(type, 3u) << "the last type tried";
  EXPECT_TRUE(capture.Has("!\"GetOutputVariableReportType output variable matches no reports\""));
  capture.Reset();
  EXPECT_FALSE(design->GetOutputVariableReportType(adaptive, L"Nothing", type));
  EXPECT_EQ(capture.Count(), 0u);

  EXPECT_TRUE(design->IsOutputVariableOfReportType(2u, L"Gain"));
  EXPECT_FALSE(design->IsOutputVariableOfReportType(1u, L"Gain"));
  EXPECT_TRUE(design->DoesOutputVarExpressionRequireContext(L"Gain"));
  EXPECT_FALSE(design->DoesOutputVarExpressionRequireContext(L"S11dB"));
}

TEST_F(Reports, DefaultSolutionAndContextsOverThreeTypes) {
  BaseSimDataExtractor* modal = design->GetDefaultSolution(1, 0);
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(modal->GetSolutionID(), adaptive);
  EXPECT_EQ(design->GetDefaultSolution(1, 0), modal) << "one extractor per solution";
  EXPECT_EQ(design->GetDefaultSolution(9, 0), nullptr);

  OutputVariableNameMap contexts;
  design->GetContextsForOutputVariable(contexts, L"Gain", &EMOutputVariableHelper::AcceptAll);
  EXPECT_EQ(contexts, (OutputVariableNameMap{{L"Sphere1", 12}}));
  contexts.clear();
  design->GetContextsForOutputVariable(contexts, L"EField", &EMOutputVariableHelper::AcceptAll);
  EXPECT_EQ(contexts, (OutputVariableNameMap{{L"Line1", 21}}));
  contexts.clear();
  design->GetContextsForOutputVariable(contexts, L"S11dB", &EMOutputVariableHelper::AcceptAll);
  EXPECT_TRUE(contexts.empty()) << "the modal type has no contexts";
  contexts[L"kept"] = 1;
  design->GetContextsForOutputVariable(contexts, L"Gain", [](const EMOutputVariableHelper*, const AString&) { return false; });
  EXPECT_EQ(contexts, (OutputVariableNameMap{{L"kept", 1}}));
  EXPECT_EQ(EMDesignBase::GetNameForAllContexts(), L"All");
  EXPECT_EQ(EMDesignBase::GetIDForAllContexts(), -2);

  OutputVariableNameMap map{{L"x", 9}};
  design->GetOutputVariablesMap(map, [](const EMOutputVariableHelper*, const AString&) { return false; });
  EXPECT_EQ(map, (OutputVariableNameMap{{L"x", 9}}));
  design->GetOutputVariablesMap(map, &EMOutputVariableHelper::AcceptAll);
  EXPECT_EQ(map.size(), 5u);

  // Without the newer reports the queries report the check.
  desktop.SetSupportsNewReports(false);
  AssertRecorder capture;
  design->IsOutputVariableOfReportType(adaptive, L"Gain", 2, -2);
  EXPECT_TRUE(capture.Has("GetIDesignMgr()->GetIDesktop()->SupportsNewReports()"));
  std::vector<const OutputVariable*> vars;
  EXPECT_EQ(design->GetOutputVariablesUtil(vars), 4u);
}

TEST_F(Reports, DialogsOfTheReportSetup) {
  EXPECT_EQ(design->GetDialog(static_cast<EMDesignBase::DialogType>(5), nullptr, nullptr, nullptr, 0, 0, 0), nullptr);
  std::unique_ptr<IContextSubDialog> ctx(design->GetDialog(EMDesignBase::k_ReportContextDlg, nullptr, nullptr, nullptr, 0, 0, 101));
  EXPECT_NE(dynamic_cast<CDlgContext*>(ctx.get()), nullptr);
  std::unique_ptr<IContextSubDialog> all(design->GetDialog(EMDesignBase::k_AllContextsDlg, nullptr, nullptr, nullptr, 0, 0, 101));
  EXPECT_NE(dynamic_cast<CDlgAllContext*>(all.get()), nullptr);

  ScopedModalDriver driver;
  driver.AnswerDialog(QuickReportDialog::k_TemplateID, IDCANCEL);
  std::vector<int> selection{7};
  EXPECT_EQ(design->GetQuickReportCategories({L"S Parameters", L"Gain"}, selection), 0);
  EXPECT_EQ(selection, std::vector<int>{7});
}

}  // namespace
