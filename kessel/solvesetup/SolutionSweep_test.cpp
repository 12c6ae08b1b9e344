/*
 * Checks sweeps of a solve setup from their points to their stored form: which values each setup
 * type generates, which messages validation posts, what survives writing and reading, and how a
 * list finds sweeps by name or ID. In the table tests a case's lambda configures a fresh sweep and
 * one shared loop checks it. Message tests share the fixture's application: Own gives the sweep
 * its name and setup, IsValid posts to the message window, and Take reads and empties it. Own has
 * to run before validation, because Take expects both names in each message. Asserts that a test
 * provokes are muted or recorded around the call.
 */
#include "kessel/solvesetup/SolutionSweep.h"

#include <gtest/gtest.h>

#include <climits>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>

#include "host/appframe/QuorraApp.h"
#include "host/plinth/Assert.h"
#include "host/servicekit/SolveSetup.h"
#include "kessel/KesselInit.h"
#include "kessel/solution/SolverSweep.h"
#include "host/viewkit/Clipboard.h"
#include "kessel/solvesetup/FrequencySweep.h"
#include "kessel/solvesetup/LinkableSetupCommands.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"
#include "kessel/solvesetup/SolveSetupDoubles_test.h"

namespace {

// Parses a number with its unit. The value is held in SI and the unit beside it, so "500MHz" gives
// 5e8 with kMegaHertz. A text that fails to parse marks the test as failed but does not stop it;
// the FloatValue is returned all the same.
FloatValue FV(const wchar_t* text) {
  FloatValue f;
  EXPECT_TRUE(f.SetValueText(text)) << AString(text).ToUtf8();
  return f;
}

// The least a concrete setup needs: a name for the messages to quote. Clone gives no object and
// DoDataExchange moves no data, so this class serves only tests that neither copy nor store the
// setup; those use setuptest::TestSetup.
class NamedSetup : public CSolveSetup {
public:
  NamedSetup() { SetName(L"Setup1"); }
  AString GetSetupTypeName() const override { return L"Test"; }
  std::unique_ptr<MUndoableObject> Clone() const override { return nullptr; }
  io::ReadError DoDataExchange(io::CBlock&, bool) override { return 0; }
};

// A message reduced to what the tables compare. Arguments 0 and 1 are left out because Take has
// already checked them against the setup's and the sweep's name.
struct Msg {
  int number, help, severity;
  std::vector<AString> extra;  // arguments from 2 on
  // Vectors of Msg are compared with this, so an expected list also fixes the order of the
  // messages and how often each is posted.
  bool operator==(const Msg& o) const {
    return number == o.number && help == o.help && severity == o.severity && extra == o.extra;
  }
};
// GoogleTest finds this by argument lookup and uses it when a comparison fails; without it a Msg
// would be printed as raw bytes.
void PrintTo(const Msg& m, std::ostream* os) {
  *os << m.number << "/" << m.help << " sev " << m.severity;
  for (const AString& a : m.extra) *os << " '" << a.ToUtf8() << "'";
}

class SweepTest : public ::testing::Test {
protected:
  // The module gets a pointer to the fixture's own application, so TearDown has to withdraw it
  // before m_App is destroyed.
  void SetUp() override { InitializeKessel(&m_App); }
  void TearDown() override { InitializeKessel(nullptr); }

  // The messages posted since the last call; checks arguments 0 and 1.
  std::vector<Msg> Take() {
    std::vector<Msg> out;
    for (const auto& e : m_App.GetMessageManager()->GetMessageWindow()) {
      const QuorraMessage& m = e.message;
      EXPECT_EQ(m.GetLibrary(), 30000);
      EXPECT_EQ(m.GetArg(0), AString(L"Setup1"));
      EXPECT_EQ(m.GetArg(1), AString(L"Sweep1"));
      // The start of the range is capped at the number of arguments. A message with fewer than two
      // would otherwise put the begin iterator past the end; with the cap it just gives an empty
      // list.
      std::vector<AString> extra(m.GetArgs().begin() + std::min<size_t>(2, m.GetArgs().size()), m.GetArgs().end());
      out.push_back({m.GetNumber(), m.GetHelpId(), m.GetSeverity(), extra});
    }
    // Emptying the window is what lets one test run many cases on the same application: each case
    // sees its own messages and none of the case before.
    m_App.GetMessageManager()->ClearMessageWindow();
    return out;
  }
  template <class S>
  void Own(S& s) {
    // The name has to be the one Take compares with argument 1. The setup is passed as a pointer
    // to a fixture member, which outlives a sweep local to the test body.
    s.SetName(L"Sweep1");
    s.SetSolveSetup(&m_Setup);
  }

  QuorraApp m_App;
  NamedSetup m_Setup;
};

// Each constant reads number, help ID, severity, then the arguments from 2 on. Help IDs repeat
// between numbers (119 and 129 both use 30015), so only number and help ID together tell messages
// apart. Severity 0 leaves a sweep valid, as the k128 case below shows.
const Msg k119{119, 30015, 1, {}};
const Msg k120{120, 30016, 1, {}};
// The argument is the limit that was broken, and it varies for one number: 121 names 2147483647
// when the count does not fit an int, 10000000 when a plain sweep would make too many points, and
// 10000 for a frequency sweep.
const Msg k121Max{121, 30017, 1, {L"2147483647"}};
const Msg k121Freq{121, 30017, 1, {L"10000"}};
const Msg k123Max{123, 30019, 1, {L"2147483647"}};
const Msg k125{125, 30011, 1, {}};
const Msg k126{126, 30012, 1, {}};
const Msg k127{127, 30013, 0, {}};
const Msg k128{128, 30014, 0, {}};
const Msg k129{129, 30015, 1, {}};

TEST(CSolutionSweep, LinearStepCountTable) {
  struct Case {
    const char* what;
    double start, stop, step;
    int count;
  };
  // The expected count is the quotient q = (stop - start) / step brought to a whole number, plus
  // one for the start. For 0 to 10 by 4, q = 2.5 becomes 2 and the count is 3. For 1 to 10 GHz by
  // 4 Hz, q = 2.25e9 exceeds INT_MAX, so the result is held there. A step of 0 gives 0 instead of
  // a division, and 10 to 0 by 1 gives -10 + 1 = -9.
  const Case cases[] = {
      {"q = 3.33", 0, 10, 3, 4},
      {"q = 2.5 rounds down", 0, 10, 4, 3},
      {"q = 2", 0, 10, 5, 3},
      {"step 0", 0, 10, 0, 0},
      {"exactly half a step, in GHz", 1e9, 2.25e9, 0.5e9, 3},
      {"q beyond 2^31 saturates", 1e9, 1e10, 4, INT_MAX},
      {"reversed range: negative", 10, 0, 1, -9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CSolutionSweep::GetLinearStepCount(c.start, c.stop, c.step), c.count);
  }
}

// One sweep object goes through all the setup types in turn, so each setter must also replace what
// the type before it left behind.
TEST_F(SweepTest, PointsOfEveryType) {
  PlainSweep s;
  std::vector<FloatValue> v;
  // 1 GHz / 250 MHz = 4 intervals, hence 5 points. The points of a linear sweep are computed
  // numbers and carry no unit, unlike the log points further down, which take the unit of the
  // start.
  s.SetLinearStep(FV(L"1GHz"), FV(L"2GHz"), FV(L"250MHz"));
  s.GetSweepValues(v);
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[1].GetValue(), 1.25e9);
  EXPECT_EQ(v[1].GetUnits(), Units::kNoUnits);

  // Four points span three intervals: (2e9 - 5e8) / 3 = 5e8.
  s.SetLinearCount(FV(L"500MHz"), FV(L"2GHz"), 4);
  EXPECT_EQ(s.GetStepSize().GetValue(), 5e8);
  EXPECT_EQ(s.GetStepSize().GetUnits(), Units::kMegaHertz) << "the step keeps its unit";
  // Cleared so that the size checked next counts the points of this call alone.
  v.clear();
  s.GetSweepValues(v);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v.back().GetValue(), 2e9);
  // A single point has no interval to divide the range by, so the step has to come out as 0 and
  // not as infinity.
  s.SetLinearCount(FV(L"1GHz"), FV(L"2GHz"), 1);
  EXPECT_EQ(s.GetStepSize().GetValue(), 0.0);

  // 1 MHz to 1 GHz is three decades, so 3 * 2 + 1 = 7 points. Both ends are compared exactly:
  // rounding in the powers of ten must not move the first or the last point.
  s.SetLogScale(FV(L"1MHz"), FV(L"1GHz"), 2);
  EXPECT_EQ(s.GetCount(), 7);
  ASSERT_EQ(s.GetValueList().size(), 7u);
  EXPECT_EQ(s.GetValueList().front().GetValue(), 1e6);
  EXPECT_EQ(s.GetValueList().back().GetValue(), 1e9);
  EXPECT_EQ(s.GetValueList()[3].GetUnits(), Units::kMegaHertz) << "copies of the start";
  // Taken as a copy, because the next call builds the sweep's list anew. Setting the same log
  // scale twice must give the same numbers and must not add a second run of points.
  const std::vector<FloatValue> once = s.GetValueList();
  s.SetLogScale(FV(L"1MHz"), FV(L"1GHz"), 2);
  EXPECT_EQ(s.GetValueList().size(), once.size());
  for (size_t i = 0; i < once.size(); ++i) EXPECT_EQ(s.GetValueList()[i].GetValue(), once[i].GetValue());
  // One value is already in the vector, so appending 7 log points makes 8.
  v = {FV(L"5GHz")};
  s.GetSweepValues(v);
  EXPECT_EQ(v.size(), 8u) << "a log scale appends";

  // For single points, start and stop follow the first and last entry. An empty list has neither,
  // so the 3 GHz of the call before stays in both.
  s.SetSinglePoints({FV(L"3GHz")});
  EXPECT_EQ(s.GetStartValue().GetValue(), 3e9);
  EXPECT_EQ(s.GetStopValue().GetValue(), 3e9);
  s.SetSinglePoints({});
  EXPECT_EQ(s.GetCount(), 0);
  EXPECT_EQ(s.GetStartValue().GetValue(), 3e9);
  EXPECT_EQ(s.GetStopValue().GetValue(), 3e9);
  // The stop is the last entry, 2 GHz, and not the largest, 4 GHz; the list is not sorted.
  s.SetSinglePoints({FV(L"1GHz"), FV(L"4GHz"), FV(L"2GHz")});
  v = {FV(L"9GHz")};
  s.GetSweepValues(v);
  ASSERT_EQ(v.size(), 3u) << "single points replace";
  EXPECT_EQ(s.GetStopValue().GetValue(), 2e9);
}

TEST(CSolutionSweep, RemoveNearDuplicatesKeepsTheFirstOfEachGroup) {
  // Differences of 4e-15 and 5e-15 of the value count as equal, one of 2e-14 does not, so 1.0 +
  // 2e-14 stays. The first of each group survives in its original place, and -0.0 falls to the 0.0
  // before it.
  std::vector<double> v = {3.0, 1.0, 3.0 * (1 + 4e-15), 2.0, 1.0 + 2e-14, 1.0 - 5e-15, 0.0, -0.0, 2.0};
  CSolutionSweep::RemoveNearDuplicates(v);
  EXPECT_EQ(v, (std::vector<double>{3.0, 1.0, 2.0, 1.0 + 2e-14, 0.0}));
  // An ascending run with a near duplicate inside, then a step back.
  std::vector<double> w = {1.0, 1.0 * (1 + 4e-15), 2.0, 3.0, 2.0 * (1 + 1e-15), 0.5, 3.0, 4.0};
  CSolutionSweep::RemoveNearDuplicates(w);
  // The near copy of 2.0 comes after 3.0, and the second 3.0 comes after 0.5. Comparing only
  // neighbours, or only within an ascending run, would leave both in.
  EXPECT_EQ(w, (std::vector<double>{1.0, 2.0, 3.0, 0.5, 4.0}));
}

TEST_F(SweepTest, BaseSweepMessageSets) {
  // `make` gets a sweep that already has its name and setup. `valid` is the answer expected of
  // IsValid, and `messages` is the full list it must post, in order.
  struct Case {
    const char* what;
    std::function<void(PlainSweep&)> make;
    bool valid;
    std::vector<Msg> messages;
  };
  // Counts behind some cases: a step of -1 MHz from 2 to 1 GHz gives +1001 points, so 119 stays
  // out and only the order and the step are reported. 0 to 1e7 by 1 gives 10000001, one above what
  // a plain sweep makes. A linear count of 1 is refused with the same 123 as one that is too
  // large, but with 2147483647 as its argument.
  const std::vector<Case> cases = {
      {"defaults are valid", [](PlainSweep&) {}, true, {}},
      {"linear count of 1", [](PlainSweep& s) { s.SetLinearCount(FV(L"1GHz"), FV(L"2GHz"), 1); }, false, {k123Max}},
      {"single points 1, 2, 2, 3: 125 once",
       [](PlainSweep& s) { s.SetSinglePoints({FV(L"1GHz"), FV(L"2GHz"), FV(L"2GHz"), FV(L"3GHz")}); }, false, {k125}},
      {"single points 3, 2, 1: 126, no 125",
       [](PlainSweep& s) { s.SetSinglePoints({FV(L"3GHz"), FV(L"2GHz"), FV(L"1GHz")}); }, false, {k126}},
      {"no points", [](PlainSweep& s) { s.SetSinglePoints({}); }, false, {k119}},
      {"disabled with no points is valid",
       [](PlainSweep& s) {
         // The same empty list gives k119 in the case before; a disabled sweep passes without any
         // message.
         s.SetSinglePoints({});
         s.SetEnabled(false);
       },
       true, {}},
      {"zero step", [](PlainSweep& s) { s.SetLinearStep(FV(L"1GHz"), FV(L"2GHz"), FV(L"0Hz")); }, false, {k119}},
      {"negative step over a reversed range",
       [](PlainSweep& s) { s.SetLinearStep(FV(L"2GHz"), FV(L"1GHz"), FV(L"-1MHz")); }, false, {k126, k120}},
      {"1 to 10 GHz by 4 Hz: beyond 2^31 points",
       [](PlainSweep& s) { s.SetLinearStep(FV(L"1GHz"), FV(L"10GHz"), FV(L"4Hz")); }, false, {k121Max}},
      {"linear count 10^7 + 1: within 2^31 but more than a sweep makes",
       [](PlainSweep& s) { s.SetLinearCount(FV(L"1GHz"), FV(L"2GHz"), 10000001); }, false,
       {{123, 30019, 1, {L"10000000"}}}},
      {"linear count of exactly 10^7", [](PlainSweep& s) { s.SetLinearCount(FV(L"1GHz"), FV(L"2GHz"), 10000000); },
       true, {}},
      {"linear step of 10^7 + 1 points",
       [](PlainSweep& s) { s.SetLinearStep(FloatValue(0.0), FloatValue(1e7), FloatValue(1.0)); }, false,
       {{121, 30017, 1, {L"10000000"}}}},
      {"negative samples per decade (the stop alone is made)",
       [](PlainSweep& s) { s.SetLogScale(FV(L"1MHz"), FV(L"1GHz"), -1); }, false, {k129}},
      {"log scale from DC: no points",
       [](PlainSweep& s) {
         // Zero has no logarithm, so the setter may assert here. The switch is global: it is
         // turned back right after the call, so that asserts elsewhere are still seen.
         IgnoreAllAsserts_G(true);
         s.SetLogScale(FV(L"0Hz"), FV(L"1GHz"), 10);
         IgnoreAllAsserts_G(false);
       },
       false, {k119}},
      {"2e9 samples per decade: no points, 121",
       [](PlainSweep& s) { s.SetLogScale(FV(L"1MHz"), FV(L"1GHz"), 2000000000); }, false,
       {{121, 30017, 1, {L"10000000"}}}},
      {"a plain number and a length warn",
       [](PlainSweep& s) { s.SetLinearStep(FloatValue(1.0, Units::kNoUnits), FV(L"2km"), FloatValue(0.5, Units::kNoUnits)); },
       true, {k128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlainSweep s;
    Own(s);
    c.make(s);
    // IsValid has to come before Take, since it is what posts the messages. Its answer and the
    // list are checked apart because a warning such as k128 is posted while the sweep stays valid.
    EXPECT_EQ(s.IsValid(), c.valid);
    EXPECT_EQ(Take(), c.messages);
  }
  // A reversed range with negative samples reports both.
  PlainSweep s;
  Own(s);
  s.SetLogScale(FV(L"1GHz"), FV(L"1MHz"), -1);
  EXPECT_FALSE(s.IsValid());
  // The first fault does not end the check. The order of the range is reported before the samples
  // per decade.
  EXPECT_EQ(Take(), (std::vector<Msg>{k126, k129}));
}

// Long lists are scanned in blocks: a duplicate is found wherever it sits
// (first pair, block edges, the tail), ±0 are one number, and equal numbers
// whose unit kinds differ are no duplicate.
TEST_F(SweepTest, LongSinglePointListsFindEveryDuplicate) {
  // 3001 points reach past 2048, the highest block edge tried below, and leave a partly filled
  // block of 953 as the tail.
  const size_t n = 3001;
  std::vector<FloatValue> base;
  // These are whole numbers far below 2^53, so a double holds each one exactly. Duplicates can
  // then be made by copying or subtracting, with no rounding to blur them.
  for (size_t i = 0; i < n; ++i) base.emplace_back(1e9 + 1e6 * static_cast<double>(i), Units::kGigaHertz);
  for (size_t at : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{1023}, size_t{1024}, size_t{1025},
                    size_t{2047}, size_t{2048}, n - 2, n - 1}) {
    SCOPED_TRACE(at);
    std::vector<FloatValue> points = base;
    // The copy has the same value but is given in MHz next to a GHz neighbour. Units of one kind
    // still make a duplicate, and the odd unit marks the point for the check further down.
    points[at] = FloatValue(points[at - 1].GetValue(), Units::kMegaHertz);
    // Moves the rest down by 1 MHz so that the even spacing resumes after the pair: P, P, P + 1
    // MHz. The list never descends, so k125 is the only message due.
    for (size_t i = at + 1; i < n; ++i) points[i] = FloatValue(points[i].GetValue() - 1e6, Units::kGigaHertz);
    PlainSweep s;
    Own(s);
    s.SetSinglePoints(points);
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(Take(), (std::vector<Msg>{k125}));
    // Validation reports the duplicate but must not drop it, reorder the list or change a unit.
    ASSERT_EQ(s.GetValueList().size(), n);
    EXPECT_EQ(s.GetValueList()[at].GetUnits(), Units::kMegaHertz);
    EXPECT_TRUE(s.GetValueList() == points);
  }
  {
    SCOPED_TRACE("no duplicate");
    PlainSweep s;
    Own(s);
    s.SetSinglePoints(base);
    EXPECT_TRUE(s.IsValid());
    EXPECT_EQ(Take(), std::vector<Msg>{});
  }
  {
    SCOPED_TRACE("-0 after +0");
    // The two zeros compare equal although their sign bits differ, so a comparison of raw bits
    // would miss this pair. signbit is used below because == could not show that the sign was
    // kept.
    std::vector<FloatValue> points = {FloatValue(0.0, Units::kHertz), FloatValue(-0.0, Units::kHertz)};
    PlainSweep s;
    Own(s);
    s.SetSinglePoints(points);
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(Take(), (std::vector<Msg>{k125}));
    EXPECT_TRUE(std::signbit(s.GetValueList()[1].GetValue())) << "the number is kept to the bit";
  }
  {
    SCOPED_TRACE("equal numbers of other unit kinds");
    std::vector<FloatValue> points = base;
    // 1e9 in a length unit follows 1e9 in GHz. The numbers match but the kinds do not, so the
    // sweep is valid and the list of messages stays empty.
    points[1500] = FloatValue(points[1499].GetValue(), Units::GetDefaultUnits(Units::kLength));
    for (size_t i = 1501; i < n; ++i) points[i] = FloatValue(points[i].GetValue() - 1e6, Units::kGigaHertz);
    PlainSweep s;
    Own(s);
    s.SetSinglePoints(points);
    EXPECT_TRUE(s.IsValid());
    EXPECT_EQ(Take(), std::vector<Msg>{});
  }
}

TEST_F(SweepTest, FrequencySweepMessageSets) {
  const Msg k112{112, 30008, 1, {}};
  // The argument is the lowest start allowed without DC extrapolation, in Hz: 50 kHz falls below
  // 100000.
  const Msg k113{113, 30009, 1, {L"100000"}};
  const Msg k114{114, 30010, 1, {}};
  const Msg k115{115, 30011, 1, {}};
  const Msg k116{116, 30012, 1, {}};
  const Msg k118{118, 30014, 1, {}};
  struct Case {
    const char* what;
    std::function<void(CFrequencySweep&)> make;
    bool valid;
    std::vector<Msg> messages;
  };
  // A message listed twice is posted twice by a single IsValid call; the exact comparison fixes
  // that too. In the cases for 116 the stop has to lie at least 1000 Hz above the minimum solved
  // frequency: 500 Hz and 999 Hz are refused and exactly 1000 Hz passes.
  const std::vector<Case> cases = {
      {"defaults are valid", [](CFrequencySweep&) {}, true, {}},
      {"single points that interpolate: 118 twice",
       [](CFrequencySweep& s) {
         s.SetSinglePoints({FV(L"1GHz"), FV(L"2GHz")}, {true, false});
         s.SetSweepType(Interpolating);
       },
       false, {k118, k118}},
      {"DC extrapolation with start 0",
       [](CFrequencySweep& s) {
         s.SetSweepType(Interpolating);
         s.SetExtrapToDC(true);
         s.SetLinearStep(FV(L"0GHz"), FV(L"10GHz"), FV(L"1GHz"));
       },
       true, {}},
      {"start 50 kHz: 113 with 100000, twice",
       [](CFrequencySweep& s) { s.SetLinearStep(FV(L"50kHz"), FV(L"10GHz"), FV(L"1GHz")); }, false, {k113, k113}},
      {"DC with a start that is not 0",
       [](CFrequencySweep& s) {
         // The range is left at its default, whose start is not 0; that alone is what k112 objects
         // to.
         s.SetSweepType(Fast);
         s.SetExtrapToDC(true);
       },
       false, {k112, k112}},
      {"DC, stop 1.0005 MHz, minimum solved 1 MHz: 116",
       [](CFrequencySweep& s) {
         s.SetSweepType(Interpolating);
         s.SetExtrapToDC(true);
         s.SetMinSolvedFreq(FloatValue(1e6));
         s.SetLinearCount(FV(L"0Hz"), FloatValue(1.0005e6, Units::kMegaHertz), 11);
       },
       false, {k116}},
      {"DC, stop exactly 1000 Hz above the minimum solved: no 116",
       [](CFrequencySweep& s) {
         // 1001000 and 1000000 are both exact as doubles, so the difference is exactly 1000 and
         // the edge of the rule is tested without rounding.
         s.SetSweepType(Interpolating);
         s.SetExtrapToDC(true);
         s.SetMinSolvedFreq(FloatValue(1e6));
         s.SetLinearCount(FV(L"0Hz"), FloatValue(1.001e6, Units::kMegaHertz), 11);
       },
       true, {}},
      {"DC, stop 999 Hz above the minimum solved: 116",
       [](CFrequencySweep& s) {
         s.SetSweepType(Interpolating);
         s.SetExtrapToDC(true);
         s.SetMinSolvedFreq(FloatValue(1e6));
         s.SetLinearCount(FV(L"0Hz"), FloatValue(1.000999e6, Units::kMegaHertz), 11);
       },
       false, {k116}},
      {"the same with a discrete sweep: 115 and no 116",
       [](CFrequencySweep& s) {
         // No sweep type is set, so the default, Discrete, applies. Extrapolation to DC is refused
         // for that type as such, and the distance of the stop is then not reported, though it is
         // the same 500 Hz that gives 116 above.
         s.SetExtrapToDC(true);
         s.SetMinSolvedFreq(FloatValue(1e6));
         s.SetLinearCount(FV(L"0Hz"), FloatValue(1.0005e6, Units::kMegaHertz), 11);
       },
       false, {k115}},
      {"interpolating with save fields", [](CFrequencySweep& s) {
         s.SetSweepType(Interpolating);
         s.SetSaveFields(true);
       },
       false, {k114}},
      {"10001 points: 121 with 10000, twice",
       [](CFrequencySweep& s) { s.SetLinearStep(FV(L"1GHz"), FV(L"11GHz"), FV(L"1MHz"), false, false); }, false,
       {k121Freq, k121Freq}},
      {"log scale with DC extrapolation: start 0, no points",
       [](CFrequencySweep& s) {
         s.SetSweepType(Fast);
         s.SetExtrapToDC(true);
         IgnoreAllAsserts_G(true);
         s.SetLogScale(FV(L"0Hz"), FV(L"1GHz"), 10, false);
         IgnoreAllAsserts_G(false);
       },
       false, {k119, k119}},
      {"log scale above 10000 points: none made, 121",
       [](CFrequencySweep& s) { s.SetLogScale(FV(L"1MHz"), FV(L"1GHz"), 5000, false); }, false,
       {k121Freq, k121Freq}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFrequencySweep s;
    Own(s);
    c.make(s);
    EXPECT_EQ(s.IsValid(), c.valid);
    EXPECT_EQ(Take(), c.messages);
    // The case is picked by its text, so rewording its description would silently skip this check.
    // Three decades at 5000 ask for 15001 points; the list must be empty, not merely reported as
    // too long.
    if (std::strstr(c.what, "above 10000")) {
      EXPECT_TRUE(s.GetValueList().empty());
    }
  }
}

// The point limit of a frequency sweep (10000) holds exactly: the limit
// itself is valid and made; one more is refused, and nothing is allocated
// for it (a stored count of 2^31 - 1 would ask for 32 GB).
TEST_F(SweepTest, FrequencySweepPointLimitIsExact) {
  struct Case {
    const char* what;
    std::function<void(CFrequencySweep&)> make;
    // Number of the first message expected. The number depends on the setup type: a linear step or
    // a log scale over the limit gives 121, a linear count gives 123.
    int message;  // 0: valid
    // How many points, and how many save-fields flags, the sweep must hand out. Refused cases give
    // 0 and not a list cut to the limit.
    size_t points;
  };
  // How the edges are met: 9.999 GHz / 1 MHz + 1 = 10000, and 3 * 3333 + 1 = 10000. Three decades
  // cannot give 10001 with whole samples per decade, so the next log case is 3 * 3334 + 1 = 10003.
  const std::vector<Case> cases = {
      {"linear step of exactly 10000",
       [](CFrequencySweep& s) { s.SetLinearStep(FV(L"1GHz"), FV(L"10.999GHz"), FV(L"1MHz"), true, false); }, 0,
       10000},
      {"linear step of 10001",
       [](CFrequencySweep& s) { s.SetLinearStep(FV(L"1GHz"), FV(L"11GHz"), FV(L"1MHz"), true, false); }, 121, 0},
      {"linear count of exactly 10000",
       [](CFrequencySweep& s) { s.SetLinearCount(FV(L"1GHz"), FV(L"2GHz"), 10000, true, false); }, 0, 10000},
      {"linear count of 10001",
       [](CFrequencySweep& s) { s.SetLinearCount(FV(L"1GHz"), FV(L"2GHz"), 10001, true, false); }, 123, 0},
      {"linear count of 2^31 - 1",
       [](CFrequencySweep& s) { s.SetLinearCount(FV(L"1GHz"), FV(L"2GHz"), INT_MAX, true, false); }, 123, 0},
      {"log scale of exactly 10000 (3 decades at 3333)",
       [](CFrequencySweep& s) { s.SetLogScale(FV(L"1MHz"), FV(L"1GHz"), 3333, true); }, 0, 10000},
      {"log scale of 10003", [](CFrequencySweep& s) { s.SetLogScale(FV(L"1MHz"), FV(L"1GHz"), 3334, true); }, 121,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFrequencySweep s;
    Own(s);
    c.make(s);
    EXPECT_EQ(s.IsValid(), c.message == 0);
    // Kept in a variable because Take empties the window; a second call would find nothing.
    const std::vector<Msg> m = Take();
    if (c.message == 0) {
      EXPECT_EQ(m, std::vector<Msg>{});
    } else {
      ASSERT_FALSE(m.empty());
      // Only the first message is looked at, since IsValid can post the same one twice, as the
      // table above shows.
      EXPECT_EQ(m[0].number, c.message);
      EXPECT_EQ(m[0].extra, std::vector<AString>{L"10000"});
    }
    std::vector<FloatValue> points;
    // The points are asked for even after the sweep was refused, because callers can do so without
    // validating first. The flags that go with the points must shrink to none as well.
    s.GetSweepValues(points);
    EXPECT_EQ(points.size(), c.points);
    std::vector<bool> save;
    s.GetSaveFieldsList(save);
    EXPECT_EQ(save.size(), c.points);
    // With DC extrapolation the first solved point is looked for among the
    // points: none beyond the limit.
    s.SetExtrapToDC(true);
    // With a minimum of 0 the first point already qualifies, so the answer is the front of the
    // list, or 0.0 when there are no points.
    s.SetMinSolvedFreq(FloatValue(0.0));
    EXPECT_EQ(s.GetFirstSolvedValue().GetValue(), c.points ? points.front().GetValue() : 0.0);
  }
}

TEST_F(SweepTest, CheckInterpolationTable) {
  // k184 stands apart from the table: it is for a range of no width, checked at the end of the
  // test.
  const Msg k109{109, 30005, 1, {}}, k110{110, 30006, 1, {}}, k111{111, 30007, 1, {}}, k151{151, 30021, 1, {}},
      k184{184, 30034, 1, {}};
  struct Case {
    const char* what;
    FrequencySweepType type;
    double tol;
    int maxSolns, minSubranges, points;
    bool checkCount;
    std::vector<Msg> messages;
  };
  // n subranges need 2n + 1 solutions: 25 need 51, more than the 50 allowed. For INT_MAX subranges
  // that sum does not fit an int, so it must not be formed in one. 50 points for 50 solutions are
  // too few, while 101 are enough. In the last case the tolerance of 0 and the maximum of 2 give
  // k109 and k110, one subrange needs 3 solutions (k151), and 2 points give k111.
  const Case cases[] = {
      {"discrete: nothing checked", Discrete, 0, 0, 0, 2, true, {}},
      {"defaults, 101 points", Interpolating, 0.5, 50, 1, 101, true, {}},
      {"50 solutions, 50 points", Interpolating, 0.5, 50, 1, 50, true, {k111}},
      {"fast: no count check", Fast, 0.5, 50, 1, 50, true, {}},
      {"count not asked", Interpolating, 0.5, 50, 1, 50, false, {}},
      {"25 subranges need 51 solutions", Interpolating, 0.5, 50, 25, 101, true, {k151}},
      {"subranges 0", Interpolating, 0.5, 50, 0, 101, true, {k151}},
      {"huge subranges do not overflow", Interpolating, 0.5, 50, INT_MAX, 101, true, {k151}},
      {"everything wrong", Interpolating, 0, 2, 1, 2, true, {k109, k110, k151, k111}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFrequencySweep s;
    Own(s);
    s.SetSweepType(c.type);
    s.SetInterpTolerance(c.tol);
    s.SetInterpMaxSolns(c.maxSolns);
    s.SetInterpMinSubranges(c.minSubranges);
    s.SetLinearCount(FV(L"1GHz"), FV(L"2GHz"), c.points, false, false);
    // The answer must be true exactly when nothing is posted, so the expected value is taken from
    // the message list.
    EXPECT_EQ(s.CheckInterpolation(c.checkCount), c.messages.empty());
    EXPECT_EQ(Take(), c.messages);
  }
  CFrequencySweep same;
  Own(same);
  same.SetSweepType(Fast);
  // 1 GHz and 1000 MHz are one value in two units, so the range has no width. The rule holds for a
  // fast sweep too, and also when the count check is not asked for.
  same.SetLinearCount(FV(L"1GHz"), FV(L"1000MHz"), 11, false, false);
  EXPECT_FALSE(same.CheckInterpolation(false));
  EXPECT_EQ(Take(), std::vector<Msg>{k184});
}

// `a` keeps its default range and `b` is edited; the question is whether solutions made for one
// can serve the other.
TEST(CFrequencySweep, RequiresResolveTable) {
  struct Case {
    const char* what;
    FrequencySweepType a, b;
    std::function<void(CFrequencySweep&)> edit;
    bool resolve;
  };
  // Discrete and interpolating sweeps may change their points freely, while a change of type
  // always asks for a new solve. For a fast sweep the range and the minimum solved frequency
  // matter and the step does not. The last case relies on the default range being 1 to 10 GHz:
  // with another default it would count as a change of range.
  const std::vector<Case> cases = {
      {"discrete, other points", Discrete, Discrete,
       [](CFrequencySweep& s) { s.SetLinearCount(FV(L"1GHz"), FV(L"3GHz"), 5, false, false); }, false},
      {"interpolating, other points", Interpolating, Interpolating,
       [](CFrequencySweep& s) { s.SetLinearCount(FV(L"1GHz"), FV(L"3GHz"), 5, false, false); }, false},
      {"type changed", Discrete, Interpolating, [](CFrequencySweep&) {}, true},
      {"fast, other stop", Fast, Fast,
       [](CFrequencySweep& s) { s.SetLinearStep(FV(L"1GHz"), FV(L"9GHz"), FV(L"1GHz"), false, false); }, true},
      {"fast, other minimum solved frequency", Fast, Fast,
       [](CFrequencySweep& s) { s.SetMinSolvedFreq(FloatValue(2e5)); }, true},
      {"fast, same range, other step", Fast, Fast,
       [](CFrequencySweep& s) { s.SetLinearStep(FV(L"1GHz"), FV(L"10GHz"), FV(L"3GHz"), false, false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFrequencySweep a, b;
    a.SetSweepType(c.a);
    b.SetSweepType(c.b);
    c.edit(b);
    EXPECT_EQ(a.RequiresResolve(&b), c.resolve);
  }
  // Records asserts so that the test can look for them. Has matches the text of the condition, so
  // renaming the variable in that assert breaks this test. A sweep of another class answers false.
  AssertRecorder asserts;
  CFrequencySweep a;
  PlainSweep plain;
  EXPECT_FALSE(a.RequiresResolve(&plain));
  EXPECT_TRUE(asserts.Has("sweep != 0"));
}

// Every stored field equal, numbers to the last bit and units kept.
void ExpectSameSweep(const CFrequencySweep& a, const CFrequencySweep& b) {
  EXPECT_EQ(a.GetName(), b.GetName());
  EXPECT_EQ(a.GetSetupType(), b.GetSetupType());
  EXPECT_EQ(a.GetSweepType(), b.GetSweepType());
  EXPECT_EQ(a.IsEnabled(), b.IsEnabled());
  EXPECT_EQ(a.GetCount(), b.GetCount());
  EXPECT_EQ(a.GetSamplesPerDecade(), b.GetSamplesPerDecade());
  // The three getters share one signature, so pointers to them can sit in one list and go through
  // the same checks.
  for (auto get : {&CSolutionSweep::GetStartValue, &CSolutionSweep::GetStopValue, &CSolutionSweep::GetStepSize}) {
    const double x = (a.*get)().GetValue(), y = (b.*get)().GetValue();
    // Comparing bit patterns also tells -0 from +0, which == on doubles would let pass.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y)) << x << " " << y;
    EXPECT_EQ((a.*get)().GetUnits(), (b.*get)().GetUnits());
  }
  // A fatal failure leaves only this helper, and the calling test goes on. It is needed here
  // because the loop below indexes both lists by the size of the first.
  ASSERT_EQ(a.GetValueList().size(), b.GetValueList().size());
  for (size_t i = 0; i < a.GetValueList().size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.GetValueList()[i].GetValue()),
              std::bit_cast<std::uint64_t>(b.GetValueList()[i].GetValue()));
    EXPECT_EQ(a.GetValueList()[i].GetUnits(), b.GetValueList()[i].GetUnits());
  }
  std::vector<bool> fa, fb;
  a.GetSaveFieldsList(fa);
  b.GetSaveFieldsList(fb);
  EXPECT_EQ(fa, fb);
  EXPECT_EQ(a.GetGenerateFieldsForAllFreqs(), b.GetGenerateFieldsForAllFreqs());
  EXPECT_EQ(a.GetInterpTolerance(), b.GetInterpTolerance());
  EXPECT_EQ(a.GetInterpMaxSolns(), b.GetInterpMaxSolns());
  EXPECT_EQ(a.GetInterpMinSolns(), b.GetInterpMinSolns());
  EXPECT_EQ(a.GetInterpMinSubranges(), b.GetInterpMinSubranges());
  EXPECT_EQ(a.GetExtrapToDC(), b.GetExtrapToDC());
  EXPECT_EQ(a.GetMinSolvedFreq().GetValue(), b.GetMinSolvedFreq().GetValue());
}

// Sends a block through its packed form and back, so that a reader sees what a file would hold and
// not the values still in memory.
io::CBlock Through(const io::CBlock& b) {
  io::CBlock out;
  EXPECT_EQ(io::CBlock::Unpack(b.Pack(), out), 0);
  return out;
}

TEST(CFrequencySweep, EveryTypeRoundTripsWithItsKeysOnly) {
  struct Case {
    const char* what;
    std::function<void(CFrequencySweep&)> make;
    // Keys that must and must not appear. Each setup type and sweep type writes only the settings
    // it uses: a linear count stores no StepSize, and a fast sweep no InterpTolerance.
    std::vector<const wchar_t*> present, absent;
  };
  const std::vector<Case> cases = {
      {"linear step, interpolating",
       [](CFrequencySweep& s) {
         s.SetSweepType(Interpolating);
         // 0.1 + 0.2 is 0.30000000000000004 and needs 17 digits; a shorter text would read back as
         // another number.
         s.SetInterpTolerance(0.1 + 0.2);
         s.SetInterpMaxSolns(77);
         s.SetInterpMinSolns(3);
         s.SetInterpMinSubranges(2);
         // This step also needs its 17 digits to come back unchanged.
         s.SetLinearStep(FV(L"500MHz"), FV(L"2GHz"), FV(L"33.333333333333336MHz"), false, false);
       },
       {L"StartValue", L"StopValue", L"StepSize", L"SaveFields", L"InterpTolerance", L"InterpMinSubranges", L"ExtrapToDC", L"ID"},
       {L"Count", L"SamplesPerDecade", L"GenerateFieldsForAllFreqs", L"MinSolvedFreq"}},
      {"single points, discrete",
       [](CFrequencySweep& s) {
         // A computed number in plain SI (Hz) keeps every bit, as do typed texts.
         s.SetSinglePoints({FV(L"1.1GHz"), FloatValue(2e9 / 3, Units::kHertz), FV(L"0.1234567890123456789THz")},
                           {true, false, true});
       },
       {L"SaveFieldsList", L"Type"},
       {L"StartValue", L"SaveFields", L"InterpTolerance", L"GenerateFieldsForAllFreqs"}},
      {"linear count, fast, DC",
       [](CFrequencySweep& s) {
         s.SetSweepType(Fast);
         s.SetExtrapToDC(true);
         // Has no exact binary form, so this value too depends on enough digits being written.
         s.SetMinSolvedFreq(FloatValue(123456.789));
         s.SetLinearCount(FV(L"0Hz"), FV(L"2GHz"), 1001, true, true);
       },
       {L"Count", L"GenerateFieldsForAllFreqs", L"MinSolvedFreq"},
       {L"StepSize", L"InterpTolerance"}},
      {"log scale, disabled",
       [](CFrequencySweep& s) {
         s.SetEnabled(false);
         s.SetLogScale(FV(L"1.5MHz"), FV(L"2.5GHz"), 7, true);
       },
       {L"SamplesPerDecade", L"IsEnabled"},
       {L"StepSize", L"Count", L"ValueList"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFrequencySweep s;
    // The quotes and the space check that a name survives quoting in the packed text.
    s.SetName(L"Sweep 'one'");
    s.SetID(12);
    c.make(s);
    io::CBlock b(s.GetItemName());
    s.Write(b);
    for (const wchar_t* k : c.present) EXPECT_TRUE(b.FindItem(k)) << AString(k).ToUtf8();
    for (const wchar_t* k : c.absent) EXPECT_FALSE(b.FindItem(k)) << AString(k).ToUtf8();
    CFrequencySweep back;
    // Set by hand before reading, because ExpectSameSweep compares names as well. The ID is not
    // set: the 12 expected below has to come out of the block.
    back.SetName(s.GetName());
    EXPECT_EQ(back.Read(Through(b)), 0);
    EXPECT_EQ(back.GetID(), 12);
    ExpectSameSweep(s, back);
    // Packed text, as the clipboard and user defaults keep it.
    CFrequencySweep unpacked;
    // The same sweep again by its own Pack and Unpack, which must lose no more than the path
    // through a block does.
    unpacked.SetName(s.GetName());
    EXPECT_EQ(unpacked.Unpack(s.Pack()), 0);
    ExpectSameSweep(s, unpacked);
  }
}

TEST(CFrequencySweep, StoredFormDetails) {
  CFrequencySweep s;
  s.SetLinearStep(FV(L"1GHz"), FV(L"2GHz"), FV(L"500MHz"), true, false);
  io::CBlock b(L"S");
  s.Write(b);
  // Values are stored as text in the unit they were typed in, not as SI numbers, and the setup
  // type by its name.
  EXPECT_EQ(b.FindNamedValue(L"StartValue")->GetValue(), io::CBlock_value(L"1GHz"));
  EXPECT_EQ(b.FindNamedValue(L"StepSize")->GetValue(), io::CBlock_value(L"500MHz"));
  EXPECT_EQ(b.FindNamedValue(L"SetupType")->GetValue(), io::CBlock_value(L"LinearStep"));

  // Older files: "StartFreq"/"StopFreq" and "FrequencyList".
  io::CBlock old(L"S");
  old << io::CBlock_named_value(L"ID", io::CBlock_value(1));
  old << io::CBlock_named_value(L"SetupType", io::CBlock_value(L"LinearStep"));
  old << io::CBlock_named_value(L"StartFreq", io::CBlock_value(L"2GHz"));
  old << io::CBlock_named_value(L"StopFreq", io::CBlock_value(L"3GHz"));
  old << io::CBlock_named_value(L"StepSize", io::CBlock_value(L"100MHz"));
  old << io::CBlock_named_value(L"Type", io::CBlock_value(L"Discrete"));
  old << io::CBlock_named_value(L"SaveFields", io::CBlock_value(false));
  CFrequencySweep r;
  EXPECT_EQ(r.Read(old), 0);
  EXPECT_EQ(r.GetStartValue().GetValue(), 2e9);
  // 1 GHz / 100 MHz + 1 = 11. The count is not in the block and has to be worked out while
  // reading.
  EXPECT_EQ(r.GetCount(), 11);

  io::CBlock oldList(L"S");
  oldList << io::CBlock_named_value(L"ID", io::CBlock_value(1));
  oldList << io::CBlock_named_value(L"SetupType", io::CBlock_value(L"SinglePoints"));
  io::CBlock_func list(L"FrequencyList");
  list << io::CBlock_value(L"1GHz") << io::CBlock_value(L"1.5GHz") << io::CBlock_value(L"4GHz")
       << io::CBlock_value(L"5GHz") << io::CBlock_value(L"6GHz");
  oldList << list;
  oldList << io::CBlock_named_value(L"Type", io::CBlock_value(L"Discrete"));
  io::CBlock_func flags(L"SaveFieldsList");
  // Three flags for five points: the missing ones are filled up so that each point has a flag.
  flags << io::CBlock_value(true) << io::CBlock_value(false) << io::CBlock_value(true);
  oldList << flags;
  CFrequencySweep p;
  EXPECT_EQ(p.Read(oldList), 0);
  EXPECT_EQ(p.GetCount(), 5);
  std::vector<bool> f;
  p.GetSaveFieldsList(f);
  EXPECT_EQ(f, (std::vector<bool>{true, false, true, false, false})) << "padded with false";
  // A list longer than the points is cut.
  oldList.RemoveItems(L"SaveFieldsList");
  // The former list has to be removed first, or the block would hold two items of one name. The
  // sweep that reads it is the same `p`, so the second read must also replace the flags of the
  // first.
  io::CBlock_func longFlags(L"SaveFieldsList");
  for (int i = 0; i < 8; ++i) longFlags << io::CBlock_value(true);
  oldList << longFlags;
  EXPECT_EQ(p.Read(oldList), 0);
  f.clear();
  p.GetSaveFieldsList(f);
  EXPECT_EQ(f.size(), 5u);

  // The script form has no "ID" and reads none.
  CFrequencySweep sc;
  // An ID of 44 that must not reach the script. The reader starts with 5 and has to end with 5, so
  // a missing ID does not reset it.
  sc.SetID(44);
  sc.SetIsInScripting(true);
  io::CBlock script(L"S");
  sc.Write(script);
  EXPECT_FALSE(script.FindItem(L"ID"));
  CFrequencySweep sr;
  sr.SetID(5);
  sr.SetIsInScripting(true);
  EXPECT_EQ(sr.Read(script), 0);
  EXPECT_EQ(sr.GetID(), 5);
}

TEST(CFrequencySweep, DamagedBlocksAnswerNegativeAndStayWhole) {
  AssertRecorder asserts;
  struct Case {
    const char* what;
    // The key whose item is replaced in a block that is otherwise good.
    const wchar_t* key;
    io::CBlock_value value;
  };
  const Case cases[] = {
      {"setup type number outside the table", L"SetupType", io::CBlock_value(7)},
      {"setup type name not in the table", L"SetupType", io::CBlock_value(L"Spiral")},
      {"sweep type not in the table", L"Type", io::CBlock_value(L"Slow")},
      {"start that is no value", L"StartValue", io::CBlock_value(L"1 GHz GHz")},
      {"count of the wrong kind", L"Count", io::CBlock_value(L"many")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFrequencySweep good;
    good.SetLinearCount(FV(L"1GHz"), FV(L"2GHz"), 11, false, false);
    io::CBlock b(L"S");
    good.Write(b);
    // Only this one item changes, so a negative answer can come only from it. The good item must
    // go first, or it would stay in the block beside the damaged one.
    b.RemoveItems(c.key);
    b << io::CBlock_named_value(c.key, c.value);
    CFrequencySweep r;
    EXPECT_LT(r.Read(b), 0);
    // Even after a failed read the type must be one of the enumeration's values, because later
    // calls choose their behaviour by it.
    EXPECT_TRUE(r.GetSetupType() >= LinearStep && r.GetSetupType() <= LogScale);
  }
  EXPECT_TRUE(asserts.Has("!\"Unexpected setup type in I/O\""));

  // 2e9 samples per decade in a project: nothing made while it loads.
  io::CBlock huge(L"S");
  huge << io::CBlock_named_value(L"SetupType", io::CBlock_value(L"LogScale"));
  huge << io::CBlock_named_value(L"StartValue", io::CBlock_value(L"1MHz"));
  huge << io::CBlock_named_value(L"StopValue", io::CBlock_value(L"1GHz"));
  huge << io::CBlock_named_value(L"SamplesPerDecade", io::CBlock_value(2000000000));
  CFrequencySweep h;
  h.Read(huge);
  EXPECT_TRUE(h.GetValueList().empty());
  // 3 * 2000000000 + 1 does not fit an int, so the count is held at INT_MAX. It remains as a mark
  // that the sweep is too large, while the list of points stays empty.
  EXPECT_EQ(h.GetCount(), INT_MAX);
}

TEST(CFrequencySweep, FillSolverSweepAndCopy) {
  std::vector<std::function<void(CFrequencySweep&)>> makes = {
      [](CFrequencySweep& s) { s.SetLinearStep(FV(L"1GHz"), FV(L"2GHz"), FV(L"100MHz"), false, false); },
      [](CFrequencySweep& s) { s.SetSinglePoints({FV(L"1GHz"), FV(L"3GHz")}, {false, true}); },
      [](CFrequencySweep& s) { s.SetLinearCount(FV(L"500MHz"), FV(L"2GHz"), 31, true, false); },
      [](CFrequencySweep& s) { s.SetLogScale(FV(L"1MHz"), FV(L"1GHz"), 4, false); },
  };
  for (size_t i = 0; i < makes.size(); ++i) {
    SCOPED_TRACE(i);
    CFrequencySweep s;
    s.SetName(L"Sweep1");
    s.SetID(3);
    makes[i](s);
    CSolverSweep solver(true);
    s.FillSolverSweep(&solver);
    EXPECT_EQ(solver.GetName(), AString(L"Sweep1"));
    EXPECT_EQ(solver.GetID(), 3);
    EXPECT_EQ(solver.GetSetupType(), s.GetSetupType());
    EXPECT_EQ(solver.GetCount(), s.GetCount());
    std::vector<FloatValue> ours;
    s.GetSweepValues(ours);
    std::vector<double> theirs;
    solver.GetValues(theirs);
    ASSERT_EQ(ours.size(), theirs.size());
    // Compared without tolerance: the solver's points must be the same doubles as the sweep's own,
    // for each setup type.
    for (size_t k = 0; k < ours.size(); ++k) EXPECT_EQ(ours[k].GetValue(), theirs[k]);

    CFrequencySweep copy;
    // A different ID is set beforehand to show that CopyFrom takes over the name and all settings
    // but not the ID, by which a sweep is told apart in its list.
    copy.SetID(99);
    EXPECT_TRUE(copy.CopyFrom(&s));
    EXPECT_EQ(copy.GetID(), 99) << "a copy keeps its own ID";
    ExpectSameSweep(s, copy);
  }
  AssertRecorder asserts;
  CFrequencySweep f;
  PlainSweep p;
  // The source must be a frequency sweep as well; for another class the copy is refused with a
  // false answer and an assert.
  EXPECT_FALSE(f.CopyFrom(&p));
  EXPECT_TRUE(asserts.Has("theSweep"));
}

TEST(CSolutionSweepList, OwnsSweepsAndNamesThem) {
  CSolutionSweepList list;
  auto a = std::make_unique<CFrequencySweep>();
  a->SetName(L"Sweep1");
  a->SetID(4);
  list.AddSweep(std::move(a));
  // A null sweep adds nothing, which is why index 1 is still out of range below.
  EXPECT_EQ(list.AddSweep(nullptr), nullptr);
  // The name asked for is taken, so its trailing number is raised instead of a digit being added:
  // "Sweep2", not "Sweep11".
  EXPECT_EQ(list.GetUniqueName(L"Sweep1"), AString(L"Sweep2"));
  EXPECT_EQ(list.FindSweep(L"SWEEP1")->GetID(), 4);
  EXPECT_EQ(list.FindSweepByID(4), list.GetSweep(0));
  EXPECT_EQ(list.GetSweep(1), nullptr);
  EXPECT_NE(list.RemoveSweep(L"sweep1"), nullptr);
  EXPECT_EQ(list.GetCount(), 0u);
}

// The list answers names and IDs from an index; every way a listed sweep's
// name or ID can change must reach it. Each step is checked against a walk of
// the list (first holder in order, names without regard to ASCII case).
TEST(CSolutionSweepList, LookUpsFollowEveryChangeOfNameOrID) {
  CSolutionSweepList list;
  // Passes `at` on as given. The 9 used below is beyond the end at each of those calls and so
  // means append.
  auto add = [&](const wchar_t* name, std::int32_t id, size_t at) {
    auto s = std::make_unique<CFrequencySweep>();
    s->SetName(name);
    s->SetID(id);
    return list.InsertSweep(std::move(s), at);
  };
  // The same names served by listing them, as a name server without an index.
  struct Listed : QuorraNameServer {
    const CSolutionSweepList* list = nullptr;
    void GetBoundaryNames(std::list<AString>& names) const override { list->GetBoundaryNames(names); }
  } listed;
  listed.list = &list;
  // Repeats all look-ups after each step. The stems have and lack trailing digits and vary in
  // case, and the names include some that no sweep has, so "not found" is compared too.
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    for (const wchar_t* stem : {L"Sweep4", L"sweep", L"x", L"A", L"Z3"})
      EXPECT_EQ(list.GetUniqueName(stem), listed.GetUniqueName(stem)) << AString(stem).ToUtf8();
    for (const wchar_t* name : {L"A", L"b", L"X", L"q", L"Z", L"A1", L"x1"}) {
      // Stops at the first match, which is the rule the index must follow when several sweeps
      // share a name.
      CSolutionSweep* walked = nullptr;
      for (size_t i = 0; i < list.GetCount() && !walked; ++i)
        if (list.GetSweep(i)->GetName().CompareNoCase(name) == 0) walked = list.GetSweep(i);
      EXPECT_EQ(list.FindSweep(name), walked) << AString(name).ToUtf8();
    }
    // Covers the IDs set in this test as well as some that are never set, where both sides should
    // give null.
    for (std::int32_t id = 0; id < 12; ++id) {
      CSolutionSweep* walked = nullptr;
      for (size_t i = 0; i < list.GetCount() && !walked; ++i)
        if (list.GetSweep(i)->GetID() == id) walked = list.GetSweep(i);
      EXPECT_EQ(list.FindSweepByID(id), walked) << id;
    }
  };
  CSolutionSweep* a = add(L"A", 1, 0);
  CSolutionSweep* b = add(L"B", 2, 9);
  CSolutionSweep* c = add(L"C", 3, 9);
  // The numbers leave a gap at 3, vary in case and include one with a leading zero; these are the
  // spots where an index of used numbers could differ from a walk.
  for (const wchar_t* name : {L"Sweep1", L"sweep2", L"Sweep4", L"Sweep05", L"x1", L"A1"}) add(name, 0, 9);
  check("appended");
  // Position 4 holds "sweep2", so this frees number 2 and takes 3 in a single step.
  list.GetSweep(4)->SetName(L"Sweep3");
  check("an index filled by a rename");
  ASSERT_NE(list.RemoveSweep(L"SWEEP1"), nullptr);
  check("the first index freed");
  // The sweep is changed through its own pointer, not through the list, so the change has to reach
  // the list's index from the sweep.
  b->SetName(L"x");
  c->SetID(9);
  check("renamed and renumbered in place");
  // `a` and `b` now have one name apart from case. `a` stands in front, so it must answer,
  // although `b` had the name first.
  a->SetName(L"X");
  check("two sweeps of one name: the first in order answers");
  // Moves every other sweep back by one place, which an index that keeps positions has to follow.
  add(L"Z", 5, 0);
  check("inserted in front");
  CFrequencySweep source;
  source.SetName(L"q");
  // CopyFrom replaces the name with "q" as a side effect; the list's index has to learn of it as
  // it does of SetName.
  ASSERT_TRUE(c->CopyFrom(&source));
  check("copied over");
  io::CBlock block(L"S");
  // With false the sweep writes itself into the block. The ID is then exchanged for 7 and the
  // block read back with true, so the ID changes without a call to SetID from here.
  c->DoDataExchange(block, false);
  block.RemoveItems(L"ID");
  block << io::CBlock_named_value(L"ID", io::CBlock_value(7));
  EXPECT_GE(c->DoDataExchange(block, true), 0);
  EXPECT_EQ(c->GetID(), 7);
  check("read from a block");
  // Once "X" is out, the look-up has to fall back to `b`, the next holder of that name, and not
  // answer with null.
  std::unique_ptr<CSolutionSweep> taken = list.TakeSweep(a);
  ASSERT_NE(taken, nullptr);
  check("taken out");
  // Gives the removed sweep the name and ID of one still listed. Its changes must no longer reach
  // the list, or it could displace the real holder.
  taken->SetName(L"Z");
  taken->SetID(5);
  ASSERT_NE(list.FindSweep(L"z"), nullptr);
  EXPECT_NE(list.FindSweep(L"z"), taken.get());
  EXPECT_NE(list.FindSweepByID(5), taken.get());
  check("a sweep taken out is no longer the list's");
  add(L"A", 1, 1);
  check("a taken name comes back");
}

// Two sweeps of one setup whose names differ only in case ("A" and "a", as
// a hand-edited or damaged project can hold them): the later one gets a name
// of its own, so each can be found by name, and a warning says so.
struct SweepNames : ::testing::Test {
  QuorraApp app;
  void SetUp() override { InitializeKessel(&app); }
  void TearDown() override { InitializeKessel(nullptr); }
  // The block of a setup with sweeps "A" and "B", the second renamed `second`.
  static io::CBlock SetupBlock(setuptest::SetupTestBench& b, const AString& second) {
    setuptest::TestSetup* setup = b.AddSetup(L"Setup1");
    b.AddSweep(setup, L"A")->SetID(3);
    b.AddSweep(setup, L"B")->SetID(4);
    io::CBlock block;
    EXPECT_TRUE(b.Module()->WriteSetup(*setup, block));
    io::CBlock* sweeps = block.FindBlockForEdit(L"Sweeps");
    io::CBlock* renamed = sweeps ? sweeps->FindBlockForEdit(L"B") : nullptr;
    EXPECT_NE(renamed, nullptr);
    // EXPECT_NE does not stop the function, so the pointer still has to be checked before use.
    if (renamed) renamed->SetName(second);
    return block;
  }
  std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    for (const auto& e : app.GetMessageManager()->GetMessageWindow())
      if (e.message.GetSeverity() == QuorraMessage::k_Warning) out.push_back(e.text.ToUtf8());
    return out;
  }
  static std::vector<std::string> Names(const CSolutionSweepList& list) {
    std::vector<std::string> out;
    for (size_t i = 0; i < list.GetCount(); ++i) out.push_back(list.GetSweep(i)->GetName().ToUtf8());
    return out;
  }
};

TEST_F(SweepNames, ReadBlockRenamesTheLaterSweepOfATakenName) {
  struct Case {
    const wchar_t* second;
    std::vector<std::string> names;
    size_t warnings;
  };
  // The new name keeps the case of the later sweep and gets a number: "a" becomes "a1" and "A"
  // becomes "A1". The earlier sweep keeps its name. "b" clashes with nothing, so it stays and no
  // warning is posted.
  const Case cases[] = {
      {L"a", {"A", "a1"}, 1},
      {L"A", {"A", "A1"}, 1},
      {L"b", {"A", "b"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.second).ToUtf8());
    // The application lives through all the cases, so warnings of the case before would be counted
    // again.
    app.GetMessageManager()->ClearMessageWindow();
    setuptest::SetupTestBench b;
    const io::CBlock block = SetupBlock(b, c.second);
    setuptest::TestSetup read;
    read.SetName(L"Setup1");
    // The same function reads and writes, so it takes a block that is not const; the cast is for a
    // call that reads (true).
    EXPECT_GE(read.DoDataExchange(const_cast<io::CBlock&>(block), true), 0);
    const CSolutionSweepList& list = *read.GetSweeps();
    EXPECT_EQ(Names(list), c.names);
    ASSERT_EQ(list.GetCount(), 2u);
    // Each sweep is reached by its own name, and the IDs stay apart.
    EXPECT_EQ(list.FindSweep(AString::FromUtf8(c.names[1])), list.GetSweep(1));
    EXPECT_EQ(list.FindSweep(L"A"), list.GetSweep(0));
    EXPECT_NE(list.GetSweep(0)->GetID(), list.GetSweep(1)->GetID());
    const std::vector<std::string> warnings = Warnings();
    ASSERT_EQ(warnings.size(), c.warnings);
    if (c.warnings) {
      // The warning must name the setup and the sweep's new name, so that the user can find what
      // was renamed.
      EXPECT_NE(warnings[0].find("'Setup1'"), std::string::npos) << warnings[0];
      EXPECT_NE(warnings[0].find("'" + c.names[1] + "'"), std::string::npos) << warnings[0];
    }
  }
}

TEST_F(SweepNames, PastedSetupWithTwoSweepsOfOneNameKeepsBothReachable) {
  setuptest::SetupTestBench b;
  CSolveSetupClipboard names(true);
  // The clipboard form is a top block with the setup's type, its name and then the setup's own
  // block.
  io::CBlock clip(names.GetTopLevelBlockName());
  clip << io::CBlock_named_value(names.GetSolveSetupTypeName(), io::CBlock_value(L"Driven"));
  clip << io::CBlock_named_value(names.GetSolveSetupName(), io::CBlock_value(L"Setup1"));
  clip << SetupBlock(b, L"a");
  ASSERT_TRUE(CQuorraClipboard::WriteToWinClipboard(clip, true));
  ASSERT_TRUE(b.Exec(std::make_unique<PasteLinkableSolveSetupCmd>(b.instance, b.Module())));
  // SetupBlock left a "Setup1" in the project, so the pasted setup has to take the next free name.
  setuptest::TestSetup* pasted = b.Setup(L"Setup2");
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(Names(*pasted->GetSweeps()), (std::vector<std::string>{"A", "a1"}));
  EXPECT_EQ(pasted->GetSweeps()->FindSweep(L"a1"), pasted->GetSweeps()->GetSweep(1));
  ASSERT_EQ(Warnings().size(), 1u);
  // Undo takes the whole pasted setup away; redo brings both sweeps back.
  ASSERT_TRUE(b.project.Undo());
  EXPECT_EQ(b.Setup(L"Setup2"), nullptr);
  ASSERT_TRUE(b.project.Redo());
  ASSERT_NE(b.Setup(L"Setup2"), nullptr);
  // Redo must bring back the corrected names, not read the clash again as "A" and "a".
  EXPECT_EQ(Names(*b.Setup(L"Setup2")->GetSweeps()), (std::vector<std::string>{"A", "a1"}));
  // The clipboard is shared beyond this test, so nothing is left in it for the next one.
  CQuorraClipboard::Clear();
}

// A pasted setup whose sweeps hold the IDs at the top of the range, then a
// sweep without an ID: the new ID is one no sweep has, so each sweep is found
// by its own ID (the solution data of a sweep is keyed by it).
TEST_F(SweepNames, PastedSetupWithIDsAtTheTopOfTheRangeKeepsThemApart) {
  setuptest::SetupTestBench b;
  setuptest::TestSetup* setup = b.AddSetup(L"Setup1");
  // The two highest values of the ID's type and one sweep without an ID. Taking the highest ID
  // plus one would overflow, so a free number has to be found lower down.
  const std::int32_t ids[] = {2147483646, 2147483647, id::invalidID};
  for (int i = 0; i < 3; ++i) b.AddSweep(setup, AString(L"S") + AString(i))->SetID(ids[i]);
  io::CBlock block;
  ASSERT_TRUE(b.Module()->WriteSetup(*setup, block));
  // ASSERT_EQ returns from the enclosing function, which is allowed here because the lambda
  // returns nothing; the test itself goes on after such a failure.
  auto expectApart = [](const CSolutionSweepList& list, size_t count) {
    ASSERT_EQ(list.GetCount(), count);
    std::set<std::int32_t> seen;
    for (size_t i = 0; i < list.GetCount(); ++i) {
      const CSolutionSweep* s = list.GetSweep(i);
      EXPECT_NE(s->GetID(), id::invalidID) << s->GetName().ToUtf8();
      EXPECT_TRUE(seen.insert(s->GetID()).second) << "two sweeps of ID " << s->GetID();
      EXPECT_EQ(list.FindSweepByID(s->GetID()), s) << s->GetName().ToUtf8();
    }
    // IDs that were valid have to stay as they were; only the sweep without one may get a new
    // number.
    EXPECT_EQ(list.GetSweep(0)->GetID(), 2147483646);
    EXPECT_EQ(list.GetSweep(1)->GetID(), 2147483647);
  };

  // Read from its stored text, as a project file holds it.
  io::CBlock fromText;
  ASSERT_EQ(io::CBlock::Unpack(block.Pack(), fromText), io::k_Read);
  setuptest::TestSetup read;
  read.SetName(L"Setup1");
  EXPECT_GE(read.DoDataExchange(fromText, true), 0);
  expectApart(*read.GetSweeps(), 3);
  // One more without an ID, and one whose ID is taken, still find free ones.
  for (const std::int32_t id : {id::invalidID, 2147483647}) {
    auto more = std::make_unique<CFrequencySweep>();
    more->SetName(L"More");
    more->SetID(id);
    ASSERT_NE(read.GetSweeps()->AddSweep(std::move(more)), nullptr);
  }
  expectApart(*read.GetSweeps(), 5);

  // Pasted.
  CSolveSetupClipboard names(true);
  io::CBlock clip(names.GetTopLevelBlockName());
  clip << io::CBlock_named_value(names.GetSolveSetupTypeName(), io::CBlock_value(L"Driven"));
  clip << io::CBlock_named_value(names.GetSolveSetupName(), io::CBlock_value(L"Setup1"));
  clip << block;
  ASSERT_TRUE(CQuorraClipboard::WriteToWinClipboard(clip, true));
  ASSERT_TRUE(b.Exec(std::make_unique<PasteLinkableSolveSetupCmd>(b.instance, b.Module())));
  setuptest::TestSetup* pasted = b.Setup(L"Setup2");
  ASSERT_NE(pasted, nullptr);
  // The pasted setup keeps the same two top IDs although "Setup1" in this project has them too:
  // IDs need to differ only within one setup's list.
  expectApart(*pasted->GetSweeps(), 3);
  CQuorraClipboard::Clear();
}

}  // namespace
