// Validation, updates after commands, project-variable edits and report
// updates of an EM design.
#include <gtest/gtest.h>

#include "host/appframe/Paravex.h"
#include "host/appframe/QuorraApp.h"
#include "host/appframe/ReportCommands.h"
#include "host/plinth/Assert.h"
#include "host/viewassets/PropServer.h"
#include "host/viewkit/CommandExecutor.h"
#include "host/viewkit/ProjectEditInfos.h"
#include "kessel/KesselInit.h"
#include "kessel/design/ClearLinkedDataCommand.h"
#include "kessel/design/EMDesignComBase.h"
#include "kessel/design/testing/DesignTestSupport.h"

using namespace designtest;

namespace {

// Checks validation, report updates and project-variable edits on a design whose data manager and
// parametric module are counting doubles. Edits made through SetVariableValue end up in the
// project's command executor; a test fetches the command with Last and feeds it to the design by
// hand, so each reaction can be seen alone. The public fields set the answers the doubles give,
// and their counters and lists show who was asked with what. The desktop starts without new
// reports, which makes report updates visible in the older derived-data manager.
class ValidatingData : public FakeDataMgr {
public:
  bool HasDataToValidate() const override { return true; }
  bool Validate(const VariableValues*, IProgressMonitor*) override {
    ++validations;
    return valid;
  }
  int validations = 0;
  bool valid = true;
};

// Derives from both types because the design finds it among its modules by casting to IParavex and
// casts it back to IBaseModule before passing it on.
class ParavexModule : public BaseModule, public IParavex {
public:
  explicit ParavexModule(DesignBase* d) : BaseModule(d, 43, L"Optimetrics") {}
  void GetListOfSetupsToAnalyze(std::vector<AString>& out) const override { out = studies; }
  bool ValidateModule(const VariableValues*, IProgressMonitor*) override {
    ++validations;
    return valid;
  }
  bool DoUpdate(QuorraCommand* cmd) override {
    // Records design-level commands alone; others are accepted without a trace. Types and subtypes
    // are appended, so their size counts the commands, while the property list keeps just the
    // latest.
    if (auto* d = dynamic_cast<DesignLevelCommandForProjectEdit*>(cmd))
      if (auto* i = dynamic_cast<PropertyCommandInfo*>(d->GetInfo(PropertyCommandInfo::k_Kind))) {
        designLevelTypes.push_back(i->GetInfoType());
        designLevelSubTypes.push_back(i->GetInfoSubType());
        designLevelProps = i->GetChangedProps();
      }
    return true;
  }
  std::vector<AString> studies;
  int validations = 0;
  bool valid = true;
  std::vector<int> designLevelTypes, designLevelSubTypes;
  std::vector<AString> designLevelProps;
};

// Puts the counting data manager and a chosen edit impact into the design. The values of the last
// impact question are copied, so a test can read them after the call.
class UpdateDesign : public TestDesign {
public:
  using TestDesign::TestDesign;
  CDesignDataMgr* GetDesignDataMgrForEdit() override { return &validating; }
  int GetVariableEditImpact(const VariableValues& v) override {
    lastImpactValues = v;
    return impact;
  }
  ValidatingData validating;
  int impact = 0;
  VariableValues lastImpactValues;
};

class DesignUpdates : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    // The global pointer refers to a fixture member; TearDown clears it before that member is
    // destroyed.
    SetGlobalIDesktop(&desktop);
    desktop.SetSupportsNewReports(false);
    // Built directly instead of through the factory, so that the design is an UpdateDesign. The
    // project owns it after the move, and the fixture keeps the plain pointer it gets back.
    auto d = std::make_unique<UpdateDesign>(&factory, &project, L"D");
    design = static_cast<UpdateDesign*>(project.GetDesignMgr()->AddDesign(std::move(d)));
    paravex = static_cast<ParavexModule*>(design->AddModule(std::make_unique<ParavexModule>(design)));
    instance = static_cast<TestInstance*>(design->AddInstance(std::make_unique<TestInstance>(design, L"D")));
    // One project variable, marked by the $, and one local to the design, so that tests can edit
    // either level.
    project.GetDesignMgr()->GetProjectVariables().SetVariable(L"$len", Value(L"10mm", Units::kNoUnits));
    design->GetDesignEditor().GetLocalVariables().SetVariable(L"w", Value(L"2mm", Units::kNoUnits));
  }
  void TearDown() override {
    SetGlobalIDesktop(nullptr);
    InitializeKessel(nullptr);
  }
  // The executor owns the command, so the pointer is good only as long as its history keeps it.
  QuorraCommand* Last() { return project.GetCommandExecutor().GetLastCommand(); }

  QuorraApp app;
  QuorraDesktop desktop;
  TestFactory factory;
  QuorraProject project{L"P", AString(), &desktop};
  UpdateDesign* design = nullptr;
  ParavexModule* paravex = nullptr;
  TestInstance* instance = nullptr;
};

TEST_F(DesignUpdates, ValidateAsksAllThreePartiesEvenAfterAFailure) {
  EXPECT_TRUE(design->Validate(instance, nullptr));
  design->validating.valid = false;
  EXPECT_FALSE(design->Validate(instance, nullptr));
  // The cast picks the variable-values overload; a bare nullptr would fit both Validate methods
  // and not compile.
  EXPECT_FALSE(design->Validate(static_cast<VariableValues*>(nullptr), nullptr));
  // Three calls, two of them refused by this manager, and still three validations on both sides: a
  // refusal does not end the round.
  EXPECT_EQ(design->validating.validations, 3);
  EXPECT_EQ(paravex->validations, 3);
  design->validating.valid = true;
  // The reverse case: the data manager agrees and the module alone makes the result false.
  paravex->valid = false;
  EXPECT_FALSE(design->Validate(instance, nullptr));

  // Analyse-all: no setup module, so only the parametric studies count.
  EXPECT_FALSE(design->OkToAnalyzeAllNominal());
  EXPECT_FALSE(design->OkToAnalyzeAll());
  paravex->studies = {L"ParametricSetup1"};
  EXPECT_TRUE(design->OkToAnalyzeAll());
}

TEST_F(DesignUpdates, DeferredReportUpdatesKeepTheLastCommandAndReplayItOnce) {
  ASSERT_EQ(EMDesignComBase::SetVariableValue(instance, L"w", L"3mm"), 0);
  QuorraCommand* first = Last();
  ASSERT_EQ(EMDesignComBase::SetVariableValue(instance, L"w", L"4mm"), 0);
  QuorraCommand* second = Last();
  // A starting count, since the two edits above may already have left updates; the checks below
  // look only at the difference.
  const size_t before = design->GetDerivedDataManager().GetEditUpdates().size();

  design->SetEnableUpdateReports(false);
  design->SynchronizeTracesAndUpdateReports(first);
  design->SynchronizeTracesAndUpdateReports(second);
  EXPECT_EQ(design->GetDeferredCommand(), second);
  EXPECT_EQ(design->GetDerivedDataManager().GetEditUpdates().size(), before);
  design->SetEnableUpdateReports(true);
  // Two commands were held back but one update is added, for the second: the first was replaced,
  // not queued.
  ASSERT_EQ(design->GetDerivedDataManager().GetEditUpdates().size(), before + 1);
  EXPECT_EQ(design->GetDerivedDataManager().GetEditUpdates().back(), second);
  EXPECT_EQ(design->GetDeferredCommand(), nullptr);
  // Enabling again must replay nothing, because the pending command was cleared at the first
  // replay.
  design->SetEnableUpdateReports(true);
  EXPECT_EQ(design->GetDerivedDataManager().GetEditUpdates().size(), before + 1);

  // A deferred command that the executor frees meanwhile is dropped, not
  // replayed (it would be freed memory).
  design->SetEnableUpdateReports(false);
  design->SynchronizeTracesAndUpdateReports(second);
  // Dropping the history frees the command, and the design then reports no deferred command
  // although none was replayed.
  project.GetCommandExecutor().ClearHistory();
  EXPECT_EQ(design->GetDeferredCommand(), nullptr);
  design->SetEnableUpdateReports(true);
  EXPECT_EQ(design->GetDerivedDataManager().GetEditUpdates().size(), before + 1);

  // Forcing an update updates everything with the older reports only.
  design->ForceCentralizedUpdateReports(true);
  EXPECT_EQ(design->GetDerivedDataManager().GetFullUpdates(), 1);
  desktop.SetSupportsNewReports(true);
  design->ForceCentralizedUpdateReports(true);
  EXPECT_EQ(design->GetDerivedDataManager().GetFullUpdates(), 1);
}

TEST_F(DesignUpdates, DoingAnAddReportUpdatesNoReportButUndoAndRedoDo) {
  // A reference, so the later checks see the entries added in between.
  auto& updates = design->GetDerivedDataManager().GetEditUpdates();
  ASSERT_TRUE(project.ExecuteCommand(std::make_unique<AddReportCmd>(instance, nullptr, std::make_unique<CReport>(L"S11", 1), false)));
  // The same pointer serves for all three calls: the command object stays in the history through
  // undo and redo.
  QuorraCommand* add = Last();
  design->SynchronizeTracesAndUpdateReports(add);
  EXPECT_TRUE(updates.empty());
  ASSERT_TRUE(project.Undo());
  design->SynchronizeTracesAndUpdateReports(add);
  ASSERT_TRUE(project.Redo());
  design->SynchronizeTracesAndUpdateReports(add);
  // One entry from the undo and one from the redo; the first call, with the command being done,
  // added none.
  EXPECT_EQ(updates.size(), 2u);
}

TEST_F(DesignUpdates, APropertyEditDoneGoesThroughADesignLevelCommandAndUndoneDoesNot) {
  ASSERT_EQ(EMDesignComBase::SetVariableValue(instance, L"$len", L"12mm"), 0);
  QuorraCommand* edit = Last();
  ASSERT_TRUE(edit->IsDo());
  // Counts calls to the base class's handling, which tells the two routes apart: unchanged for the
  // edit that is done, one more for the undone one.
  const int baseCalls = design->GetProjectVariableChangeCount();
  design->ProjectVariablesHaveChanged(edit);
  EXPECT_EQ(design->GetProjectVariableChangeCount(), baseCalls);
  ASSERT_EQ(paravex->designLevelTypes.size(), 1u);
  // The rebuilt record carries type 1 and subtype 32, and just the name that was edited.
  EXPECT_EQ(paravex->designLevelTypes[0], 1);
  EXPECT_EQ(paravex->designLevelSubTypes[0], 32);
  EXPECT_EQ(paravex->designLevelProps, std::vector<AString>{L"$len"});
  // One closed operation shows that the begin and the end of the undo operation were paired.
  EXPECT_EQ(design->GetUndoManager()->GetClosedOperations(), 1);

  // Undone: the host's own handling, no design-level command.
  ASSERT_EQ(EMDesignComBase::SetVariableValue(instance, L"$len", L"13mm"), 0);
  ASSERT_TRUE(project.Undo());
  // CanRedo confirms that the undo took place; the last command is then the undone one, whose IsDo
  // is false.
  QuorraCommand* undone = project.GetCommandExecutor().CanRedo() ? Last() : nullptr;
  ASSERT_NE(undone, nullptr);
  design->ProjectVariablesHaveChanged(undone);
  EXPECT_EQ(design->GetProjectVariableChangeCount(), baseCalls + 1);
  EXPECT_EQ(paravex->designLevelTypes.size(), 1u);

}

TEST_F(DesignUpdates, WarnOnProjectVariablesEditAlwaysSetsItsOutArgument) {
  VariableValues newValues;
  newValues.SetVariable(L"$len", Value(L"20mm", Units::kNoUnits));
  ProjectPropertyEditCommandInfo info(newValues);
  bool out = false;
  // Impact is 0 and there is no undo history, so neither question asks for a warning, yet the out
  // argument is set.
  EXPECT_FALSE(design->WarnOnProjectVariablesEdit(&info, out));
  EXPECT_TRUE(out);
  // The product sees the new project values and the design's variables.
  EXPECT_NE(design->lastImpactValues.FindVariable(L"$len"), nullptr);
  EXPECT_NE(design->lastImpactValues.FindVariable(L"w"), nullptr);

  // With undo history the edit would drop it: warn.
  ASSERT_EQ(EMDesignComBase::SetVariableValue(instance, L"w", L"3mm"), 0);
  out = false;
  EXPECT_TRUE(design->WarnOnProjectVariablesEdit(&info, out));
  EXPECT_TRUE(out);

  // Not a project-property record: the check "projInfo", out still true.
  AssertRecorder capture;
  QuorraCommandInfo plain;
  out = false;
  EXPECT_FALSE(design->WarnOnProjectVariablesEdit(&plain, out));
  EXPECT_TRUE(out);
  EXPECT_TRUE(capture.Has("projInfo"));

  // Kind 1 is true by the design's own rule; kind 2 falls through to the base class, which answers
  // false here.
  EXPECT_TRUE(design->WillDefChangeClearUndo(1, L"x", false));
  EXPECT_FALSE(design->WillDefChangeClearUndo(2, L"x", false));
}

}  // namespace
