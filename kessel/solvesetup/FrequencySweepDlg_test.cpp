// The "Edit Sweep" dialog and its point list, driven as a user would: typing
// into edits, choosing in lists, clicking buttons and grid cells.
#include "kessel/solvesetup/FrequencySweepDlg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <random>

#include "host/appframe/QuorraApp.h"
#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/SettingsStore.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/DesktopMessageService.h"
#include "kessel/KesselInit.h"
#include "kessel/solvesetup/SolveSetupDefaults.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"

namespace {

namespace fs = std::filesystem;
using Service = CDesktopMessageService;

const FloatValue GHz(double n) { return FloatValue(n * 1e9, Units::kGigaHertz); }

// Each test gets its own settings file, desktop and bench, opens the dialog through Open, and then
// acts as the user by control id. The results are read from the controls, from the message log or
// from the sweep itself.
class SweepDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep test processes that run side by side from sharing one
    // settings file. The folder is emptied first, because a reused id could bring back an old one.
    dir = fs::path(::testing::TempDir()) / ("sweepdlg-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    store = std::make_unique<SettingsStore>(AString((dir / "desktop-settings.txt").string()));
    desktop.SetSettingsStore(store.get());
    InitializeKessel(&app);
    desktop.SetMessageManager(app.GetMessageManager());
    SetGlobalIDesktop(&desktop);
    bench = std::make_unique<setuptest::SetupTestBench>();
    setup = bench->AddSetup(L"Setup1");
    sweep = bench->AddSweep(setup, L"Sweep1");
    // The starting sweep that many tests count on: 1 to 2 GHz by 0.25 GHz, so the start edit reads
    // 1 and the range holds five points.
    sweep->SetLinearStep(GHz(1), GHz(2), GHz(0.25), false, false);
    // The log and the list of message boxes are kept per process, not per fixture, so what an
    // earlier test showed has to be cleared here.
    Service::ClearLog();
    ClearShownMessageBoxes();
  }
  // The dialog goes before the bench, because it holds the bench's sweep and instance as plain
  // pointers. The global desktop and application are unset because both objects are fixture
  // members and die with it. Releasing the defaults makes the next test load them from its own
  // settings file.
  void TearDown() override {
    dlg.reset();
    bench.reset();
    CFrequencySweepDefaults::ReleaseDefaults();
    SetGlobalIDesktop(nullptr);
    InitializeKessel(nullptr);
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    fs::remove_all(dir, ec);
  }

  // Opens the dialog (modeless, so the test is the user) on `s`.
  CFrequencySweepDlg& Open(CFrequencySweep* s) {
    dlg = std::make_unique<CFrequencySweepDlg>(s, bench->instance, L"EmProduct\\FrequencySweep", nullptr);
    EXPECT_TRUE(dlg->Create());
    return *dlg;
  }
  bool Visible(int id) { return dlg->GetDlgItem(id)->IsWindowVisible(); }
  bool Enabled(int id) { return dlg->GetDlgItem(id)->IsWindowEnabled(); }
  AString Text(int id) { return dlg->GetDlgItemText(id); }
  // Numbers of the messages shown by the message service, by kind of call.
  std::vector<int> Shown(Service::Call call) {
    // One call can carry several messages, so the numbers are flattened in the order shown.
    // Comparing the result with a one-element list therefore also proves that no second message of
    // that kind was shown.
    std::vector<int> out;
    for (const auto& e : Service::GetLog())
      if (e.call == call)
        for (const QuorraMessage& m : e.messages) out.push_back(m.GetNumber());
    return out;
  }
  // Column 0 holds the row number, column 1 the frequency with its unit, and column 2 the
  // save-fields check box.
  std::vector<AString> Column(int col) {
    std::vector<AString> out;
    for (long r = 0; r < dlg->GetGrid().GetNumRows(); ++r) out.push_back(dlg->GetGrid().GetCellText(r, col));
    return out;
  }
  // Packs the sweep's stored form into one text, so comparing two of them catches a change in any
  // stored value. The cast is needed because the exchange method serves both directions and is not
  // const.
  AString StoredSweep(const CSolutionSweep* s) {
    io::CBlock b(L"Sweep");
    const_cast<CSolutionSweep*>(s)->DoDataExchange(b, false);
    return b.Pack();
  }

  // Members are destroyed in reverse order, so the desktop goes before the settings store and the
  // application whose pointers it was given.
  QuorraApp app;
  fs::path dir;
  std::unique_ptr<SettingsStore> store;
  QuorraDesktop desktop;
  std::unique_ptr<setuptest::SetupTestBench> bench;
  // The setup and the sweep belong to the bench; these are plain pointers into it and are not
  // valid after it is reset.
  setuptest::TestSetup* setup = nullptr;
  CFrequencySweep* sweep = nullptr;
  std::unique_ptr<CFrequencySweepDlg> dlg;
};

TEST_F(SweepDlgTest, ControlsFollowTheSetupType) {
  Open(sweep);
  EXPECT_EQ(Text(5111), L"1");
  EXPECT_EQ(dlg->GetDlgItemText(5112), L"GHz");
  struct Case {
    const wchar_t* type;
    std::vector<int> shown, hidden;
    const wchar_t* label;
  };
  const Case cases[] = {
      {L"LinearStep", {5110, 5111, 5112, 5117, 5120, 5121, 5125, 5123}, {5114, 5122, 5143, 5124, 5126, 5127}, L"Step Size"},
      {L"SinglePoints", {5113, 5114, 5115, 5124, 5126, 5127}, {5111, 5117, 5119, 5120, 5122, 5143, 5125, 5123}, L""},
      {L"LinearCount", {5111, 5117, 5122, 5125}, {5114, 5120, 5121, 5143, 5124}, L"Count"},
      {L"LogScale", {5111, 5117, 5143, 5125}, {5114, 5120, 5122, 5124}, L"Samples"},
  };
  // All four types run in one dialog, so each row also tests the switch from the row before. For
  // example, 5114 is shown by SinglePoints and must be hidden again by LinearCount.
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.type).ToUtf8());
    ASSERT_TRUE(dlg->UserSelect(5109, c.type));
    for (int id : c.shown) EXPECT_TRUE(Visible(id)) << id;
    for (int id : c.hidden) EXPECT_FALSE(Visible(id)) << id;
    EXPECT_EQ(Text(5119), c.label);
    const bool single = AString(c.type) == L"SinglePoints";
    EXPECT_EQ(dlg->IsListMode(), single);
    // Only single points have their own save-fields check, so that column is hidden while the grid
    // lists generated points.
    EXPECT_EQ(dlg->GetGrid().IsColumnHidden(2), !single);
  }
}

TEST_F(SweepDlgTest, ControlsFollowTheSweepType) {
  Open(sweep);
  ASSERT_TRUE(dlg->UserSelect(5107, L"Fast"));
  EXPECT_EQ(dlg->GetCheck(5123), 1);
  EXPECT_EQ(Text(5123), L"Save Fields");
  EXPECT_TRUE(Visible(5166));
  EXPECT_TRUE(Enabled(5136));
  EXPECT_FALSE(Enabled(5131));

  ASSERT_TRUE(dlg->UserSelect(5107, L"Interpolating"));
  EXPECT_FALSE(Visible(5123));
  // Fast had ticked this box, so the switch must clear it as well as hide it. Otherwise a setting
  // the user cannot see would stay on.
  EXPECT_EQ(dlg->GetCheck(5123), 0);
  EXPECT_FALSE(Visible(5166));
  for (int id : {5151, 5130, 5131, 5132, 5133, 5134}) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_EQ(sweep->GetSweepType(), Interpolating);  // set at once

  // Ticked here so that the switch to Discrete has something to clear; without this click the
  // check for 0 below would prove nothing.
  ASSERT_TRUE(dlg->UserClick(5136));
  ASSERT_TRUE(dlg->UserSelect(5107, L"Discrete"));
  EXPECT_FALSE(Enabled(5136));
  EXPECT_EQ(dlg->GetCheck(5136), 0);
  EXPECT_EQ(Text(5123), L"Save Fields (All Frequencies)");
  EXPECT_FALSE(Enabled(5131));
}

TEST_F(SweepDlgTest, CountAndStepCarryOverBetweenLinearTypes) {
  Open(sweep);
  // 1-2 GHz by 0.25 GHz: 5 points.
  ASSERT_TRUE(dlg->UserSelect(5109, L"LinearCount"));
  // The range of 1 GHz over the step of 0.25 GHz gives 4 intervals, and one more point closes the
  // range.
  EXPECT_EQ(Text(5122), L"5");
  // From a count of 3: the step is half the range.
  ASSERT_TRUE(dlg->UserType(5122, L"3"));
  ASSERT_TRUE(dlg->UserSelect(5109, L"LinearStep"));
  // A count of 3 has 2 intervals, so the step is (2 - 1) / 2 GHz.
  EXPECT_EQ(Text(5120), L"0.5");
  EXPECT_EQ(Text(5121), L"GHz");
  // Step 0 keeps the count.
  ASSERT_TRUE(dlg->UserType(5120, L"0"));
  ASSERT_TRUE(dlg->UserSelect(5109, L"LinearCount"));
  EXPECT_EQ(Text(5122), L"3");
  // Count 1 keeps the step.
  ASSERT_TRUE(dlg->UserType(5122, L"1"));
  ASSERT_TRUE(dlg->UserSelect(5109, L"LinearStep"));
  EXPECT_EQ(Text(5120), L"0");
  // A step so small that the count overflows: the count saturates, and OK
  // reports it (too many points) rather than taking a wrapped number.
  ASSERT_TRUE(dlg->UserType(5120, L"1e-300"));
  // The range over this step is about 1e300 intervals, far beyond a 32-bit integer, so the count
  // stops at the largest one, 2147483647.
  ASSERT_TRUE(dlg->UserSelect(5109, L"LinearCount"));
  EXPECT_EQ(Text(5122), L"2147483647");
  const AString before = StoredSweep(sweep);
  // From here the dialog works on a clone, as a caller does that needs the original untouched. The
  // huge count is typed directly, so the OK check does not depend on the conversion above.
  auto copy = std::unique_ptr<CFrequencySweep>(static_cast<CFrequencySweep*>(sweep->Clone().release()));
  dlg.reset();
  Open(copy.get());
  ASSERT_TRUE(dlg->UserSelect(5109, L"LinearCount"));
  ASSERT_TRUE(dlg->UserType(5122, L"2147483647"));
  ASSERT_TRUE(dlg->UserClick(IDOK));
  EXPECT_TRUE(dlg->IsOpen());
  // The sweep's count check (123) says why; it may say it for each check that sees it.
  const std::vector<int> shown = Shown(Service::Call::k_ShowPosted);
  // An empty list would let the loop below pass without checking a single number.
  ASSERT_FALSE(shown.empty());
  for (int n : shown) EXPECT_EQ(n, 123);
  EXPECT_EQ(StoredSweep(sweep), before);
}

TEST_F(SweepDlgTest, DcExtrapolationPutsZeroIntoStartAndBack) {
  sweep->SetSweepType(Fast);
  // Differs from the sweep's start of 1 GHz on purpose: unticking must bring back the minimum
  // solved frequency, 0.5, and not the old start.
  sweep->SetMinSolvedFreq(FloatValue(0.5e9, Units::kGigaHertz));
  Open(sweep);
  ASSERT_TRUE(dlg->UserClick(5136));
  EXPECT_EQ(Text(5111), L"0");
  EXPECT_FALSE(Enabled(5111));
  EXPECT_FALSE(Visible(5112));  // hidden, not merely disabled
  EXPECT_TRUE(Enabled(5138));
  ASSERT_TRUE(dlg->UserClick(5136));
  EXPECT_EQ(Text(5111), L"0.5");
  EXPECT_TRUE(Visible(5112));
  EXPECT_FALSE(Enabled(5138));
}

TEST_F(SweepDlgTest, FastSweepWithFieldsAtManyPointsGivesANoticeAndCloses) {
  // Tests both sides of the limit: 100 points close silently, while 101 give notice 169 and still
  // close.
  for (int points : {100, 101}) {
    SCOPED_TRACE(points);
    Service::ClearLog();
    sweep->SetSweepType(Fast);
    sweep->SetLinearCount(GHz(1), GHz(2), points, true, true);
    Open(sweep);
    ASSERT_TRUE(dlg->UserClick(IDOK));
    EXPECT_FALSE(dlg->IsOpen());
    EXPECT_EQ(dlg->GetEndResult(), IDOK);
    EXPECT_EQ(Shown(Service::Call::k_ShowNow), points > 100 ? std::vector<int>{169} : std::vector<int>{});
    if (points > 100) {
      EXPECT_EQ(Service::GetLog().back().style, 0u);
    }
  }
}

TEST_F(SweepDlgTest, UnitWarningsStopTheFirstOkOnly) {
  Open(sweep);
  ASSERT_TRUE(dlg->UserType(5111, L"200km"));  // a start of another kind: warning 128
  ASSERT_TRUE(dlg->UserClick(IDOK));
  EXPECT_TRUE(dlg->IsOpen());
  EXPECT_EQ(Shown(Service::Call::k_ShowPosted), std::vector<int>{128});
  EXPECT_EQ(Service::GetLog().back().style, 48u);
  // Nothing was edited in between. The warning counts as seen, so the second OK accepts the same
  // text.
  ASSERT_TRUE(dlg->UserClick(IDOK));
  EXPECT_FALSE(dlg->IsOpen());
  // The sweep keeps the kilometres as typed; the value is not turned into a frequency unit.
  EXPECT_EQ(sweep->GetStartValue().GetUnits(), Units::GetFullUnitType(L"km"));
}

// Plays a product dialog that overrides the name hook, to show that the base class asks it on OK
// and keeps the sweep unchanged when it refuses.
class PickyDlg : public CFrequencySweepDlg {
public:
  using CFrequencySweepDlg::CFrequencySweepDlg;
  bool IsSweepNameValid(const AString& name) override { return name != L"Bad"; }
};

TEST_F(SweepDlgTest, ANameTheHookRefusesKeepsTheDialogOpen) {
  const AString before = StoredSweep(sweep);
  PickyDlg picky(sweep, bench->instance, L"EmProduct\\FrequencySweep", nullptr);
  ASSERT_TRUE(picky.Create());
  ASSERT_TRUE(picky.UserType(5104, L"Bad"));
  ASSERT_TRUE(picky.UserClick(IDOK));
  EXPECT_TRUE(picky.IsOpen());
  EXPECT_EQ(StoredSweep(sweep), before);
  ASSERT_TRUE(picky.UserType(5104, L"Good"));
  ASSERT_TRUE(picky.UserClick(IDOK));
  EXPECT_FALSE(picky.IsOpen());
  EXPECT_EQ(sweep->GetName(), L"Good");
}

TEST_F(SweepDlgTest, SetAndUseDefaultsGoThroughTheSettingsFile) {
  Open(sweep);
  ASSERT_TRUE(dlg->UserSelect(5109, L"LinearCount"));
  ASSERT_TRUE(dlg->UserType(5111, L"3"));
  ASSERT_TRUE(dlg->UserType(5117, L"4"));
  ASSERT_TRUE(dlg->UserType(5122, L"11"));
  ASSERT_TRUE(dlg->UserClick(5152));
  // A second store opened on the same path reads the file itself, so this proves that the button
  // saved to disk and not just to memory.
  EXPECT_TRUE(SettingsStore(store->GetFilePath()).ValueExists(0, L"EmProduct\\FrequencySweep", L"SweepData"));
  dlg.reset();
  CFrequencySweepDefaults::ReleaseDefaults();  // a later session reads the file

  CFrequencySweep* other = bench->AddSweep(setup, L"Sweep2");
  Open(other);
  ASSERT_TRUE(dlg->UserType(5104, L"Typed"));
  ASSERT_TRUE(dlg->UserClick(5196));
  // Loading the defaults replaces the setup values but not the name the user has typed.
  EXPECT_EQ(Text(5104), L"Typed");
  EXPECT_EQ(dlg->GetDlgItemText(5109), L"LinearCount");
  EXPECT_EQ(Text(5111), L"3");
  EXPECT_EQ(Text(5122), L"11");
  // Read from the sweep with no OK clicked: Use Defaults writes into the sweep at once.
  EXPECT_EQ(other->GetCount(), 11);
}

TEST_F(SweepDlgTest, PointListInsertChangeAndDelete) {
  sweep->SetSinglePoints({GHz(1), GHz(3)}, {true, false});
  Open(sweep);
  CQuorraGrid& grid = dlg->GetGrid();
  EXPECT_EQ(Column(1), (std::vector<AString>{L"1GHz", L"3GHz"}));
  EXPECT_EQ(grid.GetCheckValue(0, 2), 1);

  ASSERT_TRUE(dlg->UserType(5114, L"2"));
  ASSERT_TRUE(dlg->UserClick(5124));
  // The new point lands between its neighbours, so the row after it is renumbered from 2 to 3.
  EXPECT_EQ(Column(0), (std::vector<AString>{L"1", L"2", L"3"}));
  EXPECT_EQ(Column(1), (std::vector<AString>{L"1GHz", L"2GHz", L"3GHz"}));
  EXPECT_EQ(grid.GetCheckValue(1, 2), 0);

  // Equal within 1e-14 of the larger: refused with 125, shown as an error.
  for (const wchar_t* dup : {L"2", L"2.000000000000001"}) {
    Service::ClearLog();
    // The second text differs from 2 by about 1e-15, a relative difference of 5e-16, so it counts
    // as the same point although the numbers are not equal.
    ASSERT_TRUE(dlg->UserType(5114, dup));
    ASSERT_TRUE(dlg->UserClick(5124));
    EXPECT_EQ(Shown(Service::Call::k_ShowNow), std::vector<int>{125});
    EXPECT_EQ(Service::GetLog().back().style, 16u);
    EXPECT_EQ(grid.GetNumRows(), 3);
  }

  // Change: one selected row and a value not in the list.
  ASSERT_TRUE(dlg->UserType(5114, L"2"));
  // Row 0 is selected but 2 is already listed, so Change stays disabled until another value is
  // typed.
  ASSERT_TRUE(grid.UserSelectRows({0}));
  EXPECT_FALSE(Enabled(5126));
  ASSERT_TRUE(dlg->UserType(5114, L"4"));
  EXPECT_TRUE(Enabled(5126));
  ASSERT_TRUE(grid.UserSelectRows({0, 1}));
  EXPECT_FALSE(Enabled(5126));
  ASSERT_TRUE(grid.UserSelectRows({0}));
  ASSERT_TRUE(dlg->UserClick(5126));
  // The selected 1GHz row became 4GHz and moved to the end, because the list stays sorted after a
  // change.
  EXPECT_EQ(Column(1), (std::vector<AString>{L"2GHz", L"3GHz", L"4GHz"}));
  // The 1GHz row was ticked and its 4GHz successor is not: Change does not carry the old tick
  // over.
  EXPECT_EQ(grid.GetCheckValue(2, 2), 0);

  // Delete rows 1 and 3: the former second row is left, numbered 1.
  ASSERT_TRUE(grid.UserSelectRows({0, 2}));
  ASSERT_TRUE(dlg->UserClick(5127));
  EXPECT_EQ(Column(0), std::vector<AString>{L"1"});
  EXPECT_EQ(Column(1), std::vector<AString>{L"3GHz"});
  EXPECT_FALSE(Enabled(5127));

  ASSERT_TRUE(dlg->UserClick(IDOK));
  EXPECT_FALSE(dlg->IsOpen());
  std::vector<FloatValue> points;
  sweep->GetSweepValues(points);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].GetValue(), 3e9);
}

TEST_F(SweepDlgTest, RunsOfInsertsEditsAndDeletesKeepTheListSortedAndDuplicatesRefused) {
  // The list's numbers are kept beside it through inserts and deletes, and
  // read afresh after an edit in the grid: against a plain sorted model, each
  // step leaves the same rows, and every listed value is refused again.
  sweep->SetSinglePoints({GHz(5)}, {false});
  Open(sweep);
  CQuorraGrid& grid = dlg->GetGrid();
  std::vector<double> model = {5};
  // Turns the rows back into numbers in GHz; the parser stops at the unit. EXPECT is used because
  // ASSERT cannot return from a lambda that yields a value.
  auto listed = [&] {
    std::vector<double> out;
    for (const AString& t : Column(1)) {
      EXPECT_TRUE(t.str().ends_with(L"GHz")) << t;
      out.push_back(std::wcstod(t.str().c_str(), nullptr));
    }
    return out;
  };
  // A fixed seed with plain remainders gives the same run on every platform, which the standard
  // distributions do not promise, so a failing step can be repeated.
  std::mt19937 rng(5);
  for (int step = 0; step < 60; ++step) {
    SCOPED_TRACE(step);
    const int kind = static_cast<int>(rng() % 6);
    // Half of the kinds insert. A list of fewer than three rows also inserts, so deleting two rows
    // leaves at least one for the checks below.
    if (kind <= 2 || model.size() < 3) {
      // Quarter steps from 0.25 to 10 are exact in binary and in the %g text, so model and grid
      // can be compared for equality. Forty values over sixty steps also bring repeats, which the
      // dialog must refuse and the model skips.
      const double v = 0.25 * static_cast<double>(1 + rng() % 40);
      ASSERT_TRUE(dlg->UserType(5114, AString::Formatted(L"%g", v)));
      ASSERT_TRUE(dlg->UserClick(5124));
      if (std::find(model.begin(), model.end(), v) == model.end())
        model.insert(std::upper_bound(model.begin(), model.end(), v), v);
    } else if (kind == 3) {
      // Two rows deleted.
      const long a = static_cast<long>(rng() % model.size());
      long b = static_cast<long>(rng() % model.size());
      // Two different rows are needed, so an equal pick moves on by one and wraps: with five rows
      // and both picks 4, b becomes 0.
      if (b == a) b = (a + 1) % static_cast<long>(model.size());
      ASSERT_TRUE(grid.UserSelectRows({std::min(a, b), std::max(a, b)}));
      ASSERT_TRUE(dlg->UserClick(5127));
      // The higher row goes first; erasing the lower one first would shift the other index by one.
      model.erase(model.begin() + std::max(a, b));
      model.erase(model.begin() + std::min(a, b));
    } else {
      // A row changed to a value not listed yet: it moves to its place.
      double v = 0.125 + 0.25 * static_cast<double>(rng() % 40);
      while (std::find(model.begin(), model.end(), v) != model.end()) v += 0.25;
      const long r = static_cast<long>(rng() % model.size());
      ASSERT_TRUE(grid.UserSelectRows({r}));
      ASSERT_TRUE(dlg->UserType(5114, AString::Formatted(L"%g", v)));
      ASSERT_TRUE(dlg->UserClick(5126));
      model.erase(model.begin() + r);
      model.insert(std::upper_bound(model.begin(), model.end(), v), v);
    }
    ASSERT_EQ(listed(), model);
    // Every listed value is in the list, one more is not.
    const double probe = model[rng() % model.size()];
    // With exactly one row selected, Change is enabled only for a value not in the list. The
    // button thus shows the result of the duplicate test without altering the list.
    ASSERT_TRUE(grid.UserSelectRows({0}));
    ASSERT_TRUE(dlg->UserType(5114, AString::Formatted(L"%g", probe)));
    EXPECT_FALSE(Enabled(5126)) << probe;
    // Listed values are multiples of 0.125, which 11.0625 is not, so it can never be in the list.
    ASSERT_TRUE(dlg->UserType(5114, L"11.0625"));
    EXPECT_TRUE(Enabled(5126));
  }
}

TEST_F(SweepDlgTest, DisplayShowsTheGeneratedPoints) {
  Open(sweep);
  struct Case {
    const wchar_t* step;
    std::vector<AString> points;
  };
  // The last point is the one nearest the stop. Step 0.35 runs past it to 2.05, only 0.05 over.
  // Step 0.3 ends at 1.9, since 2.2 would be further off. Step 0.4 ends at 1.8, as 2.2 is no
  // nearer.
  const Case cases[] = {
      {L"0.3", {L"1GHz", L"1.3GHz", L"1.6GHz", L"1.9GHz"}},
      {L"0.35", {L"1GHz", L"1.35GHz", L"1.7GHz", L"2.05GHz"}},
      {L"0.4", {L"1GHz", L"1.4GHz", L"1.8GHz"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.step).ToUtf8());
    ASSERT_TRUE(dlg->UserType(5120, c.step));
    EXPECT_EQ(dlg->GetGrid().GetNumRows(), 0);  // a changed step empties the list
    ASSERT_TRUE(dlg->UserClick(5125));
    ASSERT_EQ(Column(1).size(), c.points.size());
    for (size_t i = 0; i < c.points.size(); ++i) {
      FloatValue got, want;
      // The cell text carries its own unit, so no default unit is given.
      ASSERT_TRUE(got.SetValueText(Column(1)[i], Units::kNoUnits));
      ASSERT_TRUE(want.SetValueText(c.points[i], Units::kNoUnits));
      EXPECT_NEAR(got.GetValue(), want.GetValue(), 1.0) << i;  // points add up step by step
    }
  }
  // Count 1: nothing; count 2: start and stop.
  ASSERT_TRUE(dlg->UserSelect(5109, L"LinearCount"));
  ASSERT_TRUE(dlg->UserType(5122, L"2"));
  ASSERT_TRUE(dlg->UserClick(5125));
  EXPECT_EQ(Column(1), (std::vector<AString>{L"1GHz", L"2GHz"}));
}

TEST_F(SweepDlgTest, DeletingEverySinglePointKeepsTheDialogOpen) {
  sweep->SetSinglePoints({GHz(1), GHz(3)}, {false, false});
  auto copy = std::unique_ptr<CFrequencySweep>(static_cast<CFrequencySweep*>(sweep->Clone().release()));
  Open(copy.get());
  ASSERT_TRUE(dlg->GetGrid().UserSelectRows({0, 1}));
  ASSERT_TRUE(dlg->UserClick(5127));
  ASSERT_TRUE(dlg->UserClick(IDOK));
  EXPECT_TRUE(dlg->IsOpen()) << "the emptied list is reported, not dropped";
  const std::vector<int> shown = Shown(Service::Call::k_ShowPosted);
  ASSERT_FALSE(shown.empty());
  for (int n : shown) EXPECT_EQ(n, 119);  // no points
}

TEST_F(SweepDlgTest, TextsThatAreNoValuesChangeNothing) {
  sweep->SetSweepType(Interpolating);  // the error tolerance edit is enabled
  const AString before = StoredSweep(sweep);
  Open(sweep);
  for (int edit : {5111, 5117, 5120}) {
    SCOPED_TRACE(edit);
    ClearShownMessageBoxes();
    ASSERT_TRUE(dlg->UserType(edit, L"1.2.3GHz"));
    ASSERT_TRUE(dlg->UserClick(IDOK));
    EXPECT_TRUE(dlg->IsOpen());
    EXPECT_EQ(GetShownMessageBoxes().size(), 1u);
    // Puts a readable value back, so the next refusal is caused by the next edit alone.
    ASSERT_TRUE(dlg->UserType(edit, L"1"));
  }
  ASSERT_TRUE(dlg->UserType(5133, L"lots"));  // a number member: the exchange refuses
  ASSERT_TRUE(dlg->UserClick(IDOK));
  EXPECT_TRUE(dlg->IsOpen());
  ASSERT_TRUE(dlg->UserType(5133, L"0"));
  // A unit list with nothing chosen: the number has no unit to be read in.
  static_cast<CComboBox*>(dlg->GetDlgItem(5112))->SetCurSel(-1);
  // The edits all hold readable numbers again, so the missing unit is the one thing left to
  // refuse.
  ASSERT_TRUE(dlg->UserClick(IDOK));
  EXPECT_TRUE(dlg->IsOpen());
  // The dialog was opened on the sweep itself, not on a clone, so this shows that the refused OKs
  // wrote nothing into it.
  EXPECT_EQ(StoredSweep(sweep), before);
}

TEST_F(SweepDlgTest, OkCommitsThroughTheEditCommandAndCancelChangesNothing) {
  QuorraCommandExecutor& ex = bench->Executor();
  const AString before = bench->Stored();
  const size_t undo = ex.GetUndoCount();

  // Cancel, also after a refused OK: nothing to undo, the sweep as it was.
  for (bool refuseFirst : {false, true}) {
    auto copy = std::unique_ptr<CFrequencySweep>(static_cast<CFrequencySweep*>(sweep->Clone().release()));
    Open(copy.get());
    if (refuseFirst) {
      ASSERT_TRUE(dlg->UserType(5117, L"x"));
      ASSERT_TRUE(dlg->UserClick(IDOK));
      ASSERT_TRUE(dlg->IsOpen());
    }
    ASSERT_TRUE(dlg->UserClick(IDCANCEL));
    EXPECT_EQ(dlg->GetEndResult(), IDCANCEL);
  }
  EXPECT_EQ(ex.GetUndoCount(), undo);
  EXPECT_EQ(bench->Stored(), before);

  // OK: the caller runs the edit command with the working copy.
  auto copy = std::unique_ptr<CFrequencySweep>(static_cast<CFrequencySweep*>(sweep->Clone().release()));
  Open(copy.get());
  ASSERT_TRUE(dlg->UserSelect(5109, L"LinearCount"));
  ASSERT_TRUE(dlg->UserType(5122, L"7"));
  ASSERT_TRUE(dlg->UserClick(IDOK));
  ASSERT_EQ(dlg->GetEndResult(), IDOK);
  // The command takes over the working copy through release, and the sweep pointer names the one
  // to be changed. The change becomes a single step that can be undone.
  ASSERT_TRUE(bench->Exec(std::make_unique<CEditSolutionSweepCommand>(bench->instance, bench->Module(), sweep,
                                                                      copy.release())));
  const AString after = bench->Stored();
  EXPECT_NE(after, before);
  // The sweep is read through the old pointer, which still leads to the edited sweep after the
  // command.
  EXPECT_EQ(sweep->GetCount(), 7);
  const QuorraCommand* done = ex.GetLastCommand();
  EXPECT_EQ(done->GetRecordedScriptCommand(), L"EditSweep");
  // Find gives a negative position when the text is absent, so this requires the setup type to
  // appear in the last recorded argument.
  EXPECT_GE(done->GetRecordedScriptArguments().back().GetScriptText().Find(L"\"LinearCount\""), 0);
  ASSERT_TRUE(ex.Undo());
  EXPECT_EQ(bench->Stored(), before);
  ASSERT_TRUE(ex.Redo());
  EXPECT_EQ(bench->Stored(), after);
}

}  // namespace
