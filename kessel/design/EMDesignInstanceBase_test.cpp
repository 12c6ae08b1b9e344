/*
 * Exercises EMDesignInstanceBase through a test design and instance that live in a project, with a
 * fake solution module supplying the results folder. The tests follow an instance from its title
 * and new reports through the remembered plot setting and its menu target to block round trips,
 * undo and updates after a parametric analysis. Message boxes, the process environment and the
 * global desktop outlive a single test, so the code clears or restores them around its checks.
 */
#include "kessel/design/EMDesignInstanceBase.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "host/mfc/Dialog.h"
#include "host/plinth/Assert.h"
#include "host/plinth/SettingsStore.h"
#include "kessel/design/testing/DesignTestSupport.h"

using namespace designtest;

namespace {

// The project's design manager holds the design and the design holds the instance, so both
// pointers are borrowed. Members are destroyed in reverse order, so the factory outlives the
// project whose design it created.
class InstanceTest : public ::testing::Test {
protected:
  void SetUp() override {
    design = static_cast<TestDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
    inst = static_cast<TestInstance*>(design->AddInstance(design->CreateDesignInstance(L"D")));
    solutions = static_cast<FakeSolutionModule*>(design->GetSolutionModule());
    // Ties the instance to the fixture's own tree item, so that a test can look for placed reports
    // among the children of `results`.
    solutions->folders[inst] = &results;
    // Shown boxes are recorded outside the fixture; one left by an earlier test would upset the
    // exact count checked below.
    ClearShownMessageBoxes();
  }
  TestFactory factory;
  QuorraProject project{L"P"};
  TestDesign* design = nullptr;
  TestInstance* inst = nullptr;
  FakeSolutionModule* solutions = nullptr;
  CTreeItem results{L"Results"};
};

TEST_F(InstanceTest, TitleSaysSolvedOnlyInPostProcessingMode) {
  EXPECT_EQ(inst->GetEMDesign(), design);
  EXPECT_EQ(inst->GetStatusStringForTitle(), L"");
  design->modeler.mode = I3DModeler::k_PostProcessingMode;
  EXPECT_EQ(inst->GetStatusStringForTitle(), L"SOLVED");
}

TEST_F(InstanceTest, NewReportRefusedForUnsavedUnsolvedDesign) {
  struct Case {
    const char* what;
    bool modified;
    bool solved;
    bool created;
  };
  // The solved case has to stay last: its solution is added to the shared design and not removed,
  // so a later "unsolved" row would in fact be solved.
  const Case cases[] = {
      {"saved, unsolved", false, false, true},
      {"unsaved, unsolved: refused", true, false, false},
      {"unsaved, solved", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearShownMessageBoxes();
    project.SetModified(c.modified);
    if (c.solved) design->GetSolutionManager()->AddSolution(L"Setup1 : LastAdaptive", 26);
    IReport* r = inst->CreateNewReport(nullptr);
    EXPECT_EQ(r != nullptr, c.created);
    if (c.created) {
      EXPECT_TRUE(GetShownMessageBoxes().empty());
    } else {
      // An ASSERT, because the next check indexes element 0 and must not run on an empty list.
      ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
      EXPECT_EQ(GetShownMessageBoxes()[0].text,
                L"The design has unsaved changes.  You must first save the design or perform a simulation before a "
                L"report can be created.");
    }
  }
}

TEST_F(InstanceTest, UsePlotV2ReadsTheEnvironmentOnce) {
  struct Case {
    const char* value;  // null: unset
    bool expected;
  };
  // The text counts by its integer value: "yes" has no leading digits and gives 0, as does "00",
  // so both mean false, while "7" and "-1" are not 0 and mean true.
  const Case cases[] = {{nullptr, true}, {"1", true}, {"0", false}, {"yes", false}, {"7", true}, {"-1", true}, {"00", false}};
  const char* saved = std::getenv("QUORRA_USE_PLOT2DV2");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv or
  // unsetenv has run.
  std::string keep = saved ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      setenv("QUORRA_USE_PLOT2DV2", c.value, 1);
    else
      unsetenv("QUORRA_USE_PLOT2DV2");
    // Without this each pass after the first would get the answer remembered from the pass before.
    EMDesignInstanceBase::ForgetPlotV2Setting();
    EXPECT_EQ(inst->UsePlotV2WithReporterV2(), c.expected);
    // A later change of the environment changes nothing.
    setenv("QUORRA_USE_PLOT2DV2", c.expected ? "0" : "1", 1);
    // The variable now holds the opposite setting: for "0" it was changed to "1", yet the answer
    // must remain false. A second read of the environment would show up here.
    EXPECT_EQ(inst->UsePlotV2WithReporterV2(), c.expected);
  }
  if (saved)
    setenv("QUORRA_USE_PLOT2DV2", keep.c_str(), 1);
  else
    unsetenv("QUORRA_USE_PLOT2DV2");
  // Drops the answer of the last case, so that later callers in this process read the restored
  // environment.
  EMDesignInstanceBase::ForgetPlotV2Setting();
}

TEST_F(InstanceTest, CommandTargetIsMadeOnce) {
  std::vector<CCmdTarget*> targets;
  EXPECT_FALSE(inst->GetResultsFolderCommandTargetsFromProduct(targets));
  EXPECT_FALSE(inst->GetResultsFolderCommandTargetsFromProduct(targets));
  // Both calls append, so the list grows to two entries, but they are the same object and the
  // module was asked to make only one. The false result therefore does not mean that nothing was
  // appended.
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0], targets[1]);
  EXPECT_EQ(solutions->targetsMade, 1);
  EXPECT_EQ(inst->GetSolutionCmdTarget()->GetDesignInstance(), inst);
  EXPECT_EQ(inst->GetSolutionCmdTarget()->GetModule(), solutions);
}

TEST_F(InstanceTest, BlockUnderTheProductsKeyAndOldReportsIntoTheResultsFolder) {
  inst->SetInstanceVariable(L"w", Value(L"3mm", Units::kNoUnits));
  // Gives the instance a variable of its own, so that the comparison of variation keys after the
  // read has a stored value behind it.
  inst->AddReportToList(std::make_unique<CReport>(L"Plot1", 4));
  io::CBlock block(L"Instances");
  ASSERT_TRUE(inst->Write(block, kReadMethodProject));
  const io::CBlock* own = block.FindBlock(L"TestInstance");
  ASSERT_NE(own, nullptr);

  auto* desktop = static_cast<QuorraDesktop*>(GetGlobalIDesktop());
  // Placing reports in the results folder during a read is the path for desktops without the newer
  // reports. The desktop is global, so the setting is turned back on right after the read.
  desktop->SetSupportsNewReports(false);
  TestInstance back(design, L"X");
  // Must come before Read, which looks up the folder in order to place the reports in it.
  solutions->folders[&back] = &results;
  EXPECT_EQ(back.Read(*own), 0);
  desktop->SetSupportsNewReports(true);
  // The name from the block replaces the "X" given to the constructor.
  EXPECT_EQ(back.GetName(), L"D");
  EXPECT_EQ(back.GetCurrentVariationKey(), inst->GetCurrentVariationKey());
  ASSERT_EQ(back.GetReports().size(), 1u);
  EXPECT_EQ(static_cast<CReport*>(back.GetReports()[0].get())->GetPostReadCount(), 1);
  std::vector<IItem*> children;
  results.GetChildItems(children);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0]->GetItemName(), L"Plot1");
  // A damaged report list reads nothing.
  io::CBlock bad = *own;
  // Adds a report entry without any content to a copy of the block. Read must then answer a
  // negative error and leave the instance as it was, with its name "Y" and no reports.
  bad.FindBlockForEdit(L"Reports")->operator<<(io::CBlock_func(L"Report"));
  TestInstance none(design, L"Y");
  EXPECT_LT(none.Read(bad), 0);
  EXPECT_TRUE(none.GetReports().empty());
  EXPECT_EQ(none.GetName(), L"Y");
}

// Reports an older project kept with its solutions become the instance's
// reports on read (after those of its block; a name it has is not taken
// twice), but only while the manager says older reports are supported.
TEST_F(InstanceTest, ReadTakesTheSolutionManagersOldReports) {
  inst->AddReportToList(std::make_unique<CReport>(L"Plot1", 4));
  io::CBlock block(L"Instances");
  ASSERT_TRUE(inst->Write(block, kReadMethodProject));
  const io::CBlock* own = block.FindBlock(L"TestInstance");
  ASSERT_NE(own, nullptr);
  BaseSolutionManager* mgr = design->GetSolutionManager();
  mgr->AddOldReportItem({L"S Parameters", 7});
  // Differs from the block's "Plot1" only in case and so counts as the same name: the expected
  // list keeps type 4, and type 9 appears nowhere.
  mgr->AddOldReportItem({L"PLOT1", 9});
  mgr->AddOldReportItem({L"", 2});  // no name: nothing to show

  auto* desktop = static_cast<QuorraDesktop*>(GetGlobalIDesktop());
  desktop->SetSupportsNewReports(false);
  struct Case {
    bool supported;
    std::vector<std::pair<std::string, unsigned>> reports;
  };
  const Case cases[] = {
      {false, {{"Plot1", 4}}},
      {true, {{"Plot1", 4}, {"S Parameters", 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.supported);
    mgr->SetOldReportStructuresSupported(c.supported);
    TestInstance back(design, L"X");
    // A new folder for each pass, so that the number of children comes from this read alone.
    CTreeItem folder(L"Results");
    solutions->folders[&back] = &folder;
    EXPECT_EQ(back.Read(*own), 0);
    std::vector<std::pair<std::string, unsigned>> got;
    for (const auto& r : back.GetReports()) {
      got.emplace_back(r->GetReportName().ToUtf8(), r->GetReportType());
      EXPECT_EQ(static_cast<CReport*>(r.get())->GetPostReadCount(), 1);
    }
    EXPECT_EQ(got, c.reports);
    std::vector<IItem*> children;
    folder.GetChildItems(children);
    EXPECT_EQ(children.size(), c.reports.size());
    // Both the instance and the folder end with this pass, so the map must not keep their
    // addresses.
    solutions->folders.erase(&back);
  }
  desktop->SetSupportsNewReports(true);
}

TEST_F(InstanceTest, AddReportRunsAnUndoableCommand) {
  auto* desktop = static_cast<QuorraDesktop*>(GetGlobalIDesktop());
  desktop->SetSupportsNewReports(false);
  // The instance takes ownership of the raw pointer, so the test does not delete it.
  inst->AddReport(new CReport(L"Old", 2));
  desktop->SetSupportsNewReports(true);
  ASSERT_EQ(inst->GetReports().size(), 1u);
  std::vector<IItem*> children;
  results.GetChildItems(children);
  EXPECT_EQ(children.size(), 1u);
  // Undo has to take the report out of both the instance's list and the results folder.
  ASSERT_TRUE(project.Undo());
  EXPECT_TRUE(inst->GetReports().empty());
  children.clear();
  results.GetChildItems(children);
  EXPECT_TRUE(children.empty());
  ASSERT_TRUE(project.Redo());
  EXPECT_EQ(inst->GetReports().size(), 1u);
  // With the newer reports the path is a caller's mistake (still run).
  AssertRecorder asserts;
  inst->AddReport(new CReport(L"New", 2));
  EXPECT_TRUE(asserts.Has("! GetIDesktop()->SupportsNewReports()"));
}

// Counts the update requests, which is how the parametric analysis test sees whether one was made.
class CountingDerivedData : public IDesignDerivedDataManager2 {
public:
  int updates = 0;
  void CentralizedUpdate(QuorraCommand*) override { ++updates; }
};

class UpdatingDesign : public TestDesign {
public:
  using TestDesign::TestDesign;
  IDesignDerivedDataManager2* GetIDesignDerivedDataManager2() override { return &ddm; }
  CountingDerivedData ddm;
};

TEST_F(InstanceTest, ReportsUpdateAfterParametricAnalysisOnlyOnCompletionMode) {
  SettingsStore store(AString(::testing::TempDir() + "instance-options.txt"));
  QuorraDesktop desktop;
  desktop.SetSettingsStore(&store);
  QuorraProject p(L"P", AString(), &desktop);
  // The design and instance are built directly on the stack, outside the project's manager, so
  // that the overridden derived data manager is the one asked and the options can be given a
  // desktop.
  UpdatingDesign d(&factory, &p, L"U");
  d.options.SetDesktop(&desktop);
  TestInstance i(&d, L"U");
  for (const wchar_t* mode : {L"Automatically", L"On Completion", L"Never"}) {
    SCOPED_TRACE(AString(mode).ToUtf8());
    // Writes the mode under the product's name at the options' key path, from where the options
    // read it through the desktop's store.
    store.WriteString(0, d.options.GetKeyPath(), L"TestProduct", mode);
    int before = d.ddm.updates;
    i.OnParavexAnalysisComplete(kRunCompleted, 0);
    // The counter runs on over the three modes, so each pass compares the difference: 1 for "On
    // Completion" and 0 for the other two.
    EXPECT_EQ(d.ddm.updates - before, AString(mode) == L"On Completion" ? 1 : 0);
  }
  std::remove((::testing::TempDir() + "instance-options.txt").c_str());
}

TEST_F(InstanceTest, SmallOperations) {
  // Records failed assertions by the text of their expression, so the obsolete call can be checked
  // without stopping the test.
  AssertRecorder asserts;
  inst->CentralizedUpdateReports(true);
  EXPECT_TRUE(asserts.Has("!\"This is obsolete in Centralized Update 2\""));
  solutions->SetResultsFolderOrderNum(3);
  EXPECT_EQ(inst->GetResultsFolderOrderNum(), 3);
  inst->GetProductModuleMenu().CreatePopupMenu();
  inst->DestroyProductModuleMenu();
  EXPECT_EQ(inst->GetProductModuleMenu().GetSafeHmenu(), nullptr);
  EXPECT_TRUE(inst->DoesTuningSupportBrowseMode());
  EXPECT_TRUE(inst->GetSupportsNonCachingGetMenu());
  unsigned type = 0;
  EXPECT_FALSE(inst->GetFixedReportTypeOnRead(type));
  EXPECT_EQ(inst->GetIDesignEditorInstance()->GetIDesignInstance(), inst);
  EXPECT_EQ(inst->GetIDesignEditorInstance()->GetIDesignEditor(), design->GetIDesignEditor());
}

}  // namespace
