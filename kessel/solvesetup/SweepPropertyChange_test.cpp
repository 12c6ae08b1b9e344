/*
 * Checks the number conversion by itself, then applies single property changes to fresh sweeps and
 * compares the answer, the resulting type and the number of points. Changes that are refused or
 * ignored must also leave the sweep's stored form identical. A last test covers single points,
 * which have no range to regenerate.
 */
#include "kessel/solvesetup/SweepPropertyChange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kessel/solvesetup/FrequencySweep.h"

namespace {

TEST(SweepPropertyChange, CountsTruncateSaturateAndRefuseNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(PropertyCountFromNumber(2.9), 2);
  EXPECT_EQ(PropertyCountFromNumber(-2.9), -2);
  EXPECT_EQ(PropertyCountFromNumber(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(PropertyCountFromNumber(inf), std::numeric_limits<int>::max());
  EXPECT_EQ(PropertyCountFromNumber(-inf), std::numeric_limits<int>::min());
  EXPECT_EQ(PropertyCountFromNumber(std::nan("")), std::nullopt);
}

// One row of the table: the sweep type to start from, the change applied, and what must hold
// afterwards.
struct Case {
  const char* what;
  SweepSetupType type;  // before
  const wchar_t* name;
  const wchar_t* text;
  double number;
  SweepPropertyResult result;
  SweepSetupType typeAfter;
  size_t points;  // after
};

TEST(SweepPropertyChange, RulesPerProperty) {
  const double nan = std::nan("");
  // The point counts follow from a range of 1 to 2 GHz: a 0.5 GHz step gives 1, 1.5 and 2, so 3
  // points, and moving the stop to 2.5 GHz adds a fourth. At 2 samples per decade, log10(2) * 2 is
  // about 0.6, which rounds to one interval and so 2 points.
  const std::vector<Case> cases = {
      {"Count 2.9 gives 2 points", LinearStep, L"Count", L"2.9", 2.9, SweepPropertyResult::kChanged, LinearCount, 2},
      {"Step Size of a linear-count sweep", LinearCount, L"Step Size", L"0.5GHz", 0.5, SweepPropertyResult::kChanged,
       LinearStep, 3},
      {"Stop of a linear-step sweep", LinearStep, L"Stop", L"2.5GHz", 2.5, SweepPropertyResult::kChanged, LinearStep, 4},
      {"Start as a bare number", LinearCount, L"Start", L"1.5e9", 1.5e9, SweepPropertyResult::kChanged, LinearCount, 5},
      {"Samples Per Decade", LinearStep, L"Samples Per Decade", L"2", 2, SweepPropertyResult::kChanged, LogScale, 2},
      {"a text that does not read", LinearStep, L"Stop", L"2.5Gfoo", nan, SweepPropertyResult::kRefused, LinearStep, 3},
      {"a NaN count", LinearStep, L"Count", L"nan", nan, SweepPropertyResult::kRefused, LinearStep, 3},
      {"names are exact", LinearStep, L"count", L"4", 4, SweepPropertyResult::kIgnored, LinearStep, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFrequencySweep s;
    const FloatValue one(1e9, Units::kGigaHertz), two(2e9, Units::kGigaHertz);
    // Any type other than LinearStep starts as a linear count of 5, so a row with another starting
    // type needs its own branch here.
    if (c.type == LinearStep) s.SetLinearStep(one, two, FloatValue(0.5e9, Units::kGigaHertz));
    else s.SetLinearCount(one, two, 5);
    // The sweep is written out before the change, as the reference for rows that must not alter
    // it.
    io::CBlock before(L"s");
    s.DoDataExchange(before, false);
    EXPECT_EQ(ApplySweepPropertyChange(s, c.name, c.text, c.number, false), c.result);
    EXPECT_EQ(s.GetSetupType(), c.typeAfter);
    std::vector<FloatValue> points;
    s.GetSweepValues(points);
    EXPECT_EQ(points.size(), c.points);
    // Equal type and point count could still hide a moved start or stop, so the packed blocks are
    // compared as well.
    if (c.result != SweepPropertyResult::kChanged) {
      io::CBlock after(L"s");
      s.DoDataExchange(after, false);
      EXPECT_EQ(after.Pack(), before.Pack());
    }
  }
}

TEST(SweepPropertyChange, SinglePointsKeepTheirPoints) {
  CFrequencySweep s;
  s.SetSinglePoints({FloatValue(1e9, Units::kGigaHertz), FloatValue(3e9, Units::kGigaHertz)}, {false, false});
  // The text is readable, so the change is accepted, yet both listed points must remain.
  EXPECT_EQ(ApplySweepPropertyChange(s, L"Start", L"2GHz", 2, false), SweepPropertyResult::kChanged);
  EXPECT_EQ(s.GetValueList().size(), 2u);
  // Empty text and a zero number do not matter here, since this property looks only at the check
  // state.
  EXPECT_EQ(ApplySweepPropertyChange(s, L"Enabled", L"", 0, false), SweepPropertyResult::kChanged);
  EXPECT_FALSE(s.IsEnabled());
}

}  // namespace
