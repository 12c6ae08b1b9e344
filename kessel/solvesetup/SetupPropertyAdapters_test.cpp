/*
 * Tests the property servers on a small project. PropBench builds a setup with one sweep, puts a
 * server for each on a property editor and lets edits run as commands on the project's executor.
 * Most tests edit through the editor or call a server directly, then compare the sweep, the setup
 * or the stored project with what is expected. Stored states taken before and after an edit show
 * that undo and redo restore everything, not just the edited value.
 */
#include "kessel/solvesetup/SetupPropertyAdapters.h"

#include <gtest/gtest.h>

#include "host/mfc/Menu.h"
#include "host/plinth/Assert.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"

namespace {

using setuptest::SetupTestBench;
using setuptest::TestSetup;

// The smallest concrete sweep server: it supplies the two pure virtual tab methods and a switch
// for the read-only hook.
class TestUISweep : public CUISolutionSweep {
public:
  using CUISolutionSweep::CUISolutionSweep;
  AString title = L"Sweep";
  // Set by a test to make "Start" read-only without another derived class.
  bool startReadOnly = false;
  AString GetPropTabName() const override { return title; }
  // Differs from the setup server's tab 4, so UserChangeProp can address either server by tab id.
  int GetPropTabID(int) const override { return 5; }

protected:
  bool IsStartPropReadOnly() const override { return startReadOnly; }
};

class TestUISetup : public CUIAdaptiveSetup {
public:
  using CUIAdaptiveSetup::CUIAdaptiveSetup;
  int GetPropTabID(int) const override { return 4; }
};

// A setup with a sweep, their servers on a property editor that runs on the
// project's executor.
struct PropBench : SetupTestBench {
  // The order of these members matters: each initializer uses the ones above it, and members are
  // initialized in the order of declaration.
  TestSetup* setup = AddSetup(L"Setup1");
  CFrequencySweep* sweep = AddSweep(setup, L"Sweep1");
  TestUISweep uiSweep{sweep, Module()};
  TestUISetup uiSetup{setup};
  CPropEditor editor;
  PropBench() {
    // Gives the editor the executor and project on which its edits become commands, which the
    // tests then undo and redo.
    editor.SetExecutor(&Executor(), &project);
    uiSweep.AddToPropEditor(editor);
    uiSetup.AddToPropEditor(editor);
  }
  // The list is local, so each call shows only what this server adds for this tab.
  std::vector<AString> Names(IPropServer& s, int tab) {
    PropList l;
    s.GetAllProps(l, nullptr, tab);
    return l.GetNames();
  }
  // Counts the points really made rather than reading the stored count, so a type change that
  // leaves the two apart would show.
  size_t Points() const {
    std::vector<FloatValue> p;
    sweep->GetSweepValues(p);
    return p.size();
  }
};

TEST(CUISolutionSweep, PropertiesPerSweepType) {
  struct Case {
    const char* what;
    std::function<void(CFrequencySweep&)> set;
    std::vector<AString> names;
  };
  // The number is in hertz and the unit is for showing: 1e9 with kGigaHertz is 1 GHz.
  const FloatValue a(1e9, Units::kGigaHertz), z(2e9, Units::kGigaHertz);
  const std::vector<Case> cases = {
      {"LinearStep", [&](CFrequencySweep& s) { s.SetLinearStep(a, z, FloatValue(2.5e8, Units::kGigaHertz)); },
       {L"Name", L"Enabled", L"Start", L"Stop", L"Step Size"}},
      {"LinearCount", [&](CFrequencySweep& s) { s.SetLinearCount(a, z, 4); }, {L"Name", L"Enabled", L"Start", L"Stop", L"Count"}},
      {"LogScale", [&](CFrequencySweep& s) { s.SetLogScale(a, z, 3); },
       {L"Name", L"Enabled", L"Start", L"Stop", L"Samples Per Decade"}},
      {"SinglePoints", [&](CFrequencySweep& s) { s.SetSinglePoints({a, z}, {false, false}); }, {L"Name", L"Enabled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new bench for each case, so no type inherits values from the one before.
    PropBench b;
    c.set(*b.sweep);
    EXPECT_EQ(b.Names(b.uiSweep, 5), c.names);
  }
  PropBench b;
  // Only "Start" is switched; "Stop" stays editable, which shows that the hooks work one by one.
  b.uiSweep.startReadOnly = true;
  PropList l;
  b.uiSweep.GetAllProps(l, nullptr, 5);
  EXPECT_TRUE(l.Find(L"Start")->IsReadOnly());
  EXPECT_TRUE(l.Find(L"Name")->IsReadOnly());
  EXPECT_FALSE(l.Find(L"Stop")->IsReadOnly());
  EXPECT_TRUE(b.uiSweep.DoesPropExist(L"samples per decade"));
  EXPECT_FALSE(b.uiSweep.DoesPropExist(L"Passes"));
  // The three parts come from the module, the setup and the sweep.
  EXPECT_EQ(b.uiSweep.GetUniqueNameForServer(), L"AnalysisSetup:Setup1:Sweep1");
}

TEST(CUISolutionSweep, ChangesRunAsUndoablePropertyCommands) {
  struct Case {
    const char* what;
    const wchar_t* name;
    const wchar_t* value;
    SweepSetupType type;
    size_t points;
    bool pointsFlag;
  };
  const std::vector<Case> cases = {
      {"Count 2.9 gives 2 points", L"Count", L"2.9", LinearCount, 2, true},
      {"Stop", L"Stop", L"3GHz", LinearCount, 5, true},
      {"Enabled", L"Enabled", L"False", LinearCount, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PropBench b;
    b.sweep->SetLinearCount(FloatValue(1e9, Units::kGigaHertz), FloatValue(2e9, Units::kGigaHertz), 5, false, false);
    // The whole stored project is compared, so a side effect left behind by undo would be seen
    // too.
    const AString before = b.Stored();
    ASSERT_TRUE(b.editor.UserChangeProp(5, c.name, c.value)) << b.Executor().GetLastErrorText().ToUtf8();
    EXPECT_EQ(b.sweep->GetSetupType(), c.type);
    EXPECT_EQ(b.Points(), c.points);
    const QuorraCommand* done = b.Executor().GetLastCommand();
    EXPECT_EQ(done->GetRecordedScriptCommand(), L"ChangeProperty");
    const auto* info = dynamic_cast<const PropertyCommandInfo*>(done->GetInfo(PropertyCommandInfo::k_Kind));
    ASSERT_NE(info, nullptr);
    // The record is there for every property command; only its bit 1 tells whether the points
    // changed. "Enabled" leaves it clear.
    EXPECT_EQ((info->GetPropertyFlags() & 1) != 0, c.pointsFlag);
    const AString after = b.Stored();
    // Without this check the undo comparison below would also pass for an edit that did nothing.
    EXPECT_NE(after, before);
    ASSERT_TRUE(b.project.Undo());
    EXPECT_EQ(b.Stored(), before);
    ASSERT_TRUE(b.project.Redo());
    EXPECT_EQ(b.Stored(), after);
  }
}

TEST(CUISolutionSweep, StepSizeOfALinearCountSweepMakesItALinearStep) {
  // The grid shows no "Step Size" for a linear-count sweep; a script may still set it.
  PropBench b;
  b.sweep->SetLinearCount(FloatValue(1e9, Units::kGigaHertz), FloatValue(2e9, Units::kGigaHertz), 5, false, false);
  // From 1 GHz to 2 GHz by 0.5 GHz gives 1, 1.5 and 2 GHz, hence 3 points. Had the unmarked "Stop"
  // been applied, 1 GHz to 9 GHz would give 17.
  const std::vector<PropChange> changes{
      PropChange(Property(L"Step Size", PropKind::k_Number, L"0.5GHz", PropFlagSet{8}), PropChange::k_Changed),
      PropChange(Property(L"Stop", PropKind::k_Number, L"9GHz", PropFlagSet{8}), 0)};  // not marked: ignored
  // The null command shows that a change works without undo or a place for errors.
  EXPECT_TRUE(b.uiSweep.ChangeAllProps(changes, nullptr, 5));
  EXPECT_EQ(b.sweep->GetSetupType(), LinearStep);
  EXPECT_EQ(b.Points(), 3u);
}

TEST(CUISolutionSweep, TextsThatDoNotReadChangeNothing) {
  // Three ways to fail: no number at all, a text that spells NaN, and a number followed by a unit
  // that does not exist.
  for (const wchar_t* bad : {L"abc", L"nan", L"2GHzz"}) {
    SCOPED_TRACE(AString(bad).ToUtf8());
    PropBench b;
    b.sweep->SetLinearCount(FloatValue(1e9, Units::kGigaHertz), FloatValue(2e9, Units::kGigaHertz), 5, false, false);
    const AString before = b.Stored();
    EXPECT_FALSE(b.editor.UserChangeProp(5, L"Count", bad));
    EXPECT_FALSE(b.editor.UserChangeProp(5, L"Stop", bad));
    EXPECT_EQ(b.Executor().GetLastErrorCode(), 515);
    EXPECT_EQ(b.Stored(), before);
    // A refused edit must not leave an empty step that the user would have to undo.
    EXPECT_EQ(b.Executor().GetUndoCount(), 0u);
  }
}

TEST(CUISolutionSweep, MatchPropMarksDifferences) {
  PropBench b;
  b.sweep->SetLinearCount(FloatValue(1e9, Units::kGigaHertz), FloatValue(2e9, Units::kGigaHertz), 5, false, false);
  PropFlagSet flags;
  // 5 equals the sweep's count, so the property is matched and the flag stays out; the 7 below is
  // matched as well but marked.
  Property count(L"Count", PropKind::k_Number, L"5", PropFlagSet{8});
  EXPECT_TRUE(b.uiSweep.MatchProp(count, 5, flags));
  EXPECT_FALSE(flags.Contains(PropFlag::k_Differs));
  Property other(L"Count", PropKind::k_Number, L"7", PropFlagSet{8});
  EXPECT_TRUE(b.uiSweep.MatchProp(other, 5, flags));
  EXPECT_TRUE(flags.Contains(PropFlag::k_Differs));
  PropFlagSet none;
  // The name differs from sweep to sweep and is read-only, so it takes no part in matching even
  // when the text is equal.
  EXPECT_FALSE(b.uiSweep.MatchProp(Property(L"Name", PropKind::k_Text, L"Sweep1", PropFlagSet{}), 5, none));
  b.uiSweep.startReadOnly = true;
  EXPECT_FALSE(b.uiSweep.MatchProp(Property(L"Start", PropKind::k_Number, L"1", PropFlagSet{}), 5, none));
}

TEST(CUIAdaptiveSetup, PassesAndRefinement) {
  PropBench b;
  EXPECT_EQ(b.Names(b.uiSetup, 4), (std::vector<AString>{L"Enabled", L"Passes", L"Percent Refinement"}));
  // 9 is no tab of this server, so the list stays empty.
  EXPECT_TRUE(b.Names(b.uiSetup, 9).empty());
  const AString before = b.Stored();
  // 8.7 passes become 8, by the same cutting as for a sweep's count.
  ASSERT_TRUE(b.editor.UserChangeProp(4, L"Passes", L"8.7"));
  EXPECT_EQ(b.setup->GetMaximumPasses(), 8);
  ASSERT_TRUE(b.project.Undo());
  EXPECT_EQ(b.Stored(), before);
  // 1e300 is far beyond int and must saturate; a plain conversion of such a number would be
  // undefined.
  ASSERT_TRUE(b.editor.UserChangeProp(4, L"Passes", L"1e300"));
  EXPECT_EQ(b.setup->GetMaximumPasses(), std::numeric_limits<int>::max());
  EXPECT_FALSE(b.editor.UserChangeProp(4, L"Percent Refinement", L"lots"));
  ASSERT_TRUE(b.editor.UserChangeProp(4, L"Enabled", L"False"));
  EXPECT_FALSE(b.setup->IsEnabled());

  // Several setups selected: the second one's passes differ from the shown value.
  auto* second = b.AddSetup(L"Setup2");
  second->SetMaximumPasses(3);
  TestUISetup ui2(second);
  PropFlagSet flags;
  EXPECT_TRUE(ui2.MatchProp(Property(L"Passes", PropKind::k_Number, L"6", PropFlagSet{8}), 4, flags));
  EXPECT_TRUE(flags.Contains(PropFlag::k_Differs));
  PropFlagSet same;
  // A second, empty set is needed because MatchProp only adds the flag and `flags` already holds
  // it.
  EXPECT_TRUE(ui2.MatchProp(Property(L"Passes", PropKind::k_Number, L"3", PropFlagSet{8}), 4, same));
  EXPECT_FALSE(same.Contains(PropFlag::k_Differs));
  EXPECT_FALSE(ui2.MatchProp(Property(L"Passes", PropKind::k_Number, L"3", PropFlagSet{8}), 9, same));

  // A setup without adaptive passes still shows "Enabled", but neither of the two numbers.
  class NoPasses : public TestSetup {
  public:
    bool UsesAdaptivePasses() const override { return false; }
  } plain;
  TestUISetup ui3(&plain);
  EXPECT_EQ(b.Names(ui3, 4), std::vector<AString>{L"Enabled"});
}

TEST(UIEMSolveSetup, MenuKeepsTheEntryThatApplies) {
  PropBench b;
  // Makes a new menu for each half of the test, since AdjustMenuForEnableState deletes an entry
  // for good.
  auto menuWith = [] {
    auto m = std::make_unique<CMenu>();
    m->CreatePopupMenu();
    m->AppendMenu(MF_STRING, 101, L"Enable");
    m->AppendMenu(MF_STRING, 102, L"Disable");
    return m;
  };
  auto m = menuWith();
  b.uiSetup.AdjustMenuForEnableState(*m, 101, 102);
  ASSERT_EQ(m->GetMenuItemCount(), 1);
  // The setup is enabled, so the entry left is the one that disables it.
  EXPECT_EQ(m->GetMenuItemID(0), 102u);
  b.setup->SetEnabled(false);
  auto n = menuWith();
  b.uiSetup.AdjustMenuForEnableState(*n, 101, 102);
  EXPECT_EQ(n->GetMenuItemID(0), 101u);
}

TEST(CUISweepsContainer, ListsServersInOrder) {
  PropBench b;
  CUISweepsContainer c;
  // Allocated with new because DeleteUISweep destroys the server; one on the stack must not be
  // given to it.
  auto* s1 = new TestUISweep(b.sweep, b.Module());
  auto* other = b.AddSweep(b.setup, L"Sweep2");
  auto* s2 = new TestUISweep(other, b.Module());
  c.AddUISweep(s1);
  c.AddUISweep(nullptr);
  c.AddUISweep(s2);
  EXPECT_EQ(c.size(), 2u);
  EXPECT_EQ(c.GetUISweep(other), s2);
  // The ignored null was not stored, and both listed servers have a sweep, so nothing answers to
  // null.
  EXPECT_EQ(c.GetUISweep(nullptr), nullptr);
  auto next = c.DeleteUISweep(c.GetFirstUISweepForEdit());
  EXPECT_EQ(*next, s2);
  EXPECT_EQ(c.DeleteUISweep(c.GetLastUISweepForEdit()), c.GetLastUISweepForEdit());
  // `next` is still valid after the first deletion, as list iterators survive the removal of other
  // entries.
  c.DeleteUISweep(next);
  EXPECT_EQ(c.size(), 0u);
}

TEST(CUISolutionSweep, WithoutASweepReportsAndChangesNothing) {
  // Collects the reported assertions, so the expected ones can be looked up by their text
  // afterwards.
  AssertRecorder asserts;
  TestUISweep none(nullptr, nullptr);
  PropList l;
  EXPECT_FALSE(none.ChangeAllProps({}, nullptr, 5));
  PropFlagSet f;
  EXPECT_FALSE(none.MatchProp(Property(), 5, f));
  EXPECT_TRUE(asserts.Has("0"));
}

}  // namespace
