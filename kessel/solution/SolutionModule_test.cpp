/*
 * Checks how a solution module turns a command's change records into hook calls, and how it builds
 * the command's own solution record. A recording subclass writes each hook call into a string, so
 * a case compares both which hooks ran and in what order. The table-driven test fills a fresh
 * command, runs DoUpdate, clears the string and then runs DoSynchronize on the same command. The
 * second test works on the records themselves: what the AddCommandInfo calls leave under key 6,
 * and how the presence of a record under 26 changes an answer.
 */
#include "kessel/solution/SolutionModule.h"

#include <gtest/gtest.h>

#include <string>

#include "host/kernel/GeometryCommandInfo.h"
#include "host/linkbridge/DataLinkCmdInfo.h"
#include "host/plinth/Assert.h"
#include "host/plugframe/MeshSetupCmdInfo.h"
#include "host/resultstore/SolutionCmdInfo.h"
#include "host/servicekit/SolveSetup.h"
#include "kessel/boundary/BoundaryCmdInfo.h"
#include "kessel/design/testing/DesignTestSupport.h"

namespace {

// Writes every hook call into one line of text.
class RecordingModule : public CSolutionModule {
public:
  // No SetManager call here, so the routing under test has to work without a solution manager.
  explicit RecordingModule(DesignBase* d) : CSolutionModule(d, nullptr, 0) {}
  std::string calls;
  // What SyncSolutionState answers. While it is false, "views(changed)" can come only from a
  // boundary record.
  bool stateChanged = false;
  IItem* GetFolder(IDesignInstance*) override { return nullptr; }
  std::unique_ptr<CSolutionCmdTarget> CreateCmdTarget() override { return nullptr; }
  void UpdateDefinition(int, long) override {}
  // Puts a space before every entry but the first, so the expected texts need no leading or
  // trailing blank.
  void Add(const std::string& s) { calls += (calls.empty() ? "" : " ") + s; }
  void OnSetupInserted(long id, QuorraCommand*) override { Add("inserted(" + std::to_string(id) + ")"); }
  void OnSetupDeleted(long id, QuorraCommand*) override { Add("deleted(" + std::to_string(id) + ")"); }
  void OnSetupEdited(long id, QuorraCommand*) override { Add("edited(" + std::to_string(id) + ")"); }
  void OnMeshInvalidated(QuorraCommand*) override { Add("mesh"); }
  void OnSolutionsInvalidated(QuorraCommand*, long id) override { Add("solutions(" + std::to_string(id) + ")"); }
  void OnSourcesChanged(QuorraCommand*, long id) override { Add("sources(" + std::to_string(id) + ")"); }
  bool SyncSolutionState(QuorraCommand*) override {
    Add("state");
    return stateChanged;
  }
  void SyncSolutionViews(bool changed, QuorraCommand*) override { Add(changed ? "views(changed)" : "views"); }
  void OnSetupSynchronized(long id, QuorraCommand*) override { Add("synced(" + std::to_string(id) + ")"); }
};

class Cmd : public QuorraCommand {
public:
  Cmd() : QuorraCommand(nullptr, nullptr) {}
  bool DoIt() override { return true; }
  // False stands for an undo: DoSynchronize then skips the inserted setups and takes the edited
  // ones, while DoUpdate routes the records just the same.
  bool IsDo() const override { return done; }
  bool done = true;
};

// Makes a setup record from its change bits, sub-type bits and ID lists. The key it is filed under
// (4) is given separately, in AddInfo.
std::unique_ptr<QuorraCommandInfo> Info(int type, int sub, std::vector<int> newIDs = {}, std::vector<int> deleted = {},
                                        std::vector<int> edited = {}) {
  auto i = std::make_unique<CSolveSetupCmdInfo>(type, sub);
  for (int id : newIDs) i->AddNewElement(id);
  for (int id : deleted) i->AddDeletedElement(id);
  for (int id : edited) i->AddEditedElement(id);
  return i;
}

TEST(CSolutionModule, RoutesChangeRecordsToTheHooks) {
  struct Case {
    const char* what;
    std::function<void(Cmd&)> fill;
    const char* update;
    const char* synchronize;
  };
  // Sub-type bits are tested in order and the first match wins: 0x10 | 8 with 3 and 4 added and 1
  // deleted gives only the two insert calls. An ID of -1 in the expected text is id::invalidID,
  // meaning every setup.
  const std::vector<Case> cases = {
      {"no records", [](Cmd&) {}, "", "state views"},
      {"setups added and deleted: only the added",
       [](Cmd& c) { c.AddInfo(4, Info(1, 0x10 | 8, {3, 4}, {1})); }, "inserted(3) inserted(4)",
       "synced(3) synced(4) state views"},
      {"undo of an insert", [](Cmd& c) { c.done = false; c.AddInfo(4, Info(1, 0x10, {3})); }, "inserted(3)",
       "state views"},
      {"undo of an insert that also edits",
       [](Cmd& c) { c.done = false; c.AddInfo(4, Info(1, 0x10 | 4, {3}, {}, {2})); }, "inserted(3)",
       "synced(2) state views"},
      {"setup edited with linked data and reset",
       [](Cmd& c) {
         auto i = Info(1, 4, {}, {}, {2, 5});
         // The cast is sound because Info always makes a CSolveSetupCmdInfo. Both flags are
         // handled per edited setup, so sources and solutions follow each ID instead of coming
         // once at the end.
         static_cast<CSolveSetupCmdInfo*>(i.get())->mLinkedDataFlag = 1;
         static_cast<CSolveSetupCmdInfo*>(i.get())->mResetFlag = 1;
         c.AddInfo(4, std::move(i));
       },
       "edited(2) sources(2) solutions(2) edited(5) sources(5) solutions(5)", "synced(2) synced(5) state views"},
      {"setups deleted", [](Cmd& c) { c.AddInfo(4, Info(1, 8, {}, {7})); }, "deleted(7)", "state views"},
      {"boundary third flag without change bit",
       [](Cmd& c) {
         // Change bits 2 leave bit 0 clear, so DoUpdate calls no hook; the third flag alone still
         // marks the views as changed.
         auto b = std::make_unique<CBoundaryCmdInfo>(2, 4);
         b->mOtherChange = true;
         c.AddInfo(3, std::move(b));
       },
       "", "state views(changed)"},
      {"boundary excitation change",
       [](Cmd& c) {
         // Bit 0 is set and the first flag is not, so the second flag decides and OnSourcesChanged
         // runs in place of OnSolutionsInvalidated.
         auto b = std::make_unique<CBoundaryCmdInfo>(1, 4);
         b->mPortChanged = true;
         c.AddInfo(3, std::move(b));
       },
       "sources(-1)", "state views(changed)"},
      {"boundary mesh change",
       [](Cmd& c) {
         auto b = std::make_unique<CBoundaryCmdInfo>(1, 4);
         b->mSpecialChange = true;
         c.AddInfo(3, std::move(b));
       },
       "mesh", "state views(changed)"},
      {"geometry with bodies", [](Cmd& c) {
         auto g = std::make_unique<IGeometryQuorraCommandInfo>();
         // One edited body is enough to choose the mesh hook over the solutions hook.
         g->AddEditedElement(5);
         c.AddInfo(10, std::move(g));
       }, "mesh", "state views"},
      {"general change", [](Cmd& c) { c.AddInfo(1, std::make_unique<QuorraCommandInfo>(1, 4)); }, "solutions(-1)",
       "state views"},
      {"general record that keeps solutions", [](Cmd& c) { c.AddInfo(1, std::make_unique<QuorraCommandInfo>(2, 4)); },
       "", "state views"},
      {"mesh operations", [](Cmd& c) { c.AddInfo(12, std::make_unique<IMeshSetupCmdInfo>(true)); }, "mesh",
       "state views"},
  };
  // Declared before the project so that it is destroyed after it.
  designtest::TestFactory factory;
  QuorraProject project(L"P");
  DesignBase* design = project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new module per case starts with an empty call text and a change count of zero.
    RecordingModule m(design);
    Cmd cmd;
    c.fill(cmd);
    EXPECT_TRUE(m.DoUpdate(&cmd));
    EXPECT_EQ(m.calls, c.update);
    m.calls.clear();
    m.DoSynchronize(&cmd);
    EXPECT_EQ(m.calls, c.synchronize);
    // DoSynchronize counts one design change even for no records or an undo; DoUpdate adds none.
    EXPECT_EQ(m.GetDesignChangeCount(), 1);
  }
}

TEST(CSolutionModule, SolutionRecordsOfSetups) {
  AssertRecorder asserts;
  designtest::TestFactory factory;
  QuorraProject project(L"P");
  RecordingModule m(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
  Cmd cmd;
  m.AddCommandInfoForNewSetup(3, &cmd);
  m.AddCommandInfoForDeletedSetup(4, &cmd);
  m.AddCommandInfoForEditedSetup(5, &cmd);  // no setup record: nothing copied
  const auto* info = dynamic_cast<const SolutionCmdInfo*>(cmd.GetInfo(6));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetInfoType(), 1);
  // Both calls went into one record, whose sub-type bits add up: 0x10 for the insert and 8 for the
  // delete.
  EXPECT_EQ(info->GetInfoSubType(), 0x10 | 8);
  EXPECT_EQ(info->GetNewElements(), std::vector<int>{3});
  EXPECT_EQ(info->GetDeletedElements(), std::vector<int>{4});
  EXPECT_TRUE(info->GetEditedElements().empty());
  cmd.AddInfo(4, Info(2, 4));
  m.AddCommandInfoForEditedSetup(5, &cmd);
  // The setup record's bits are merged into those already there: 1 | 2 = 3. The edited ID 5 comes
  // from the argument, as the setup record lists none. Reading through the earlier pointer relies
  // on the command keeping the same solution record.
  EXPECT_EQ(info->GetInfoType(), 3);
  EXPECT_EQ(info->GetEditedElements(), std::vector<int>{5});

  EXPECT_TRUE(m.UpdateSolutionDialog(nullptr));
  // The command now carries records under 4 and 6, and neither affects the answer.
  EXPECT_TRUE(m.UpdateSolutionDialog(&cmd));
  cmd.AddInfo(26, std::make_unique<QuorraCommandInfo>());
  EXPECT_FALSE(m.UpdateSolutionDialog(&cmd));

  // A plain record under 6 is reported and replaced.
  Cmd other;
  other.AddInfo(6, std::make_unique<QuorraCommandInfo>(1, 2));
  EXPECT_NE(m.GetOrCreateCmdInfo(&other), nullptr);
  EXPECT_TRUE(asserts.Has("theInfo != NULL"));
  EXPECT_EQ(other.GetInfo(6)->GetInfoSubType(), 2);
}

}  // namespace
