/*
 * Tries CSolverSweep from three sides: the static linear step count, the setters, and reading and
 * writing through io::CBlock. The setter tests compare count, start, stop, step and generated
 * values after each call. The block tests write a sweep, pass it through text and read it into a
 * second sweep, or use Parse to build blocks with bad or absent keys. Where Read must refuse a
 * block, the tests also check which members it has already changed.
 */
#include "kessel/solution/SolverSweep.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/BlockText.h"

namespace {

TEST(CSolverSweep, LinearStepCountTable) {
  struct Case {
    const char* what;
    // Stop comes before start here, in the argument order of GetLinearStepCount.
    double stop, start, step;
    int count;
  };
  // The count is q = (stop - start) / step, rounded to a whole number, plus one for the start
  // point. So 10 / 3 = 3.33 gives 3 + 1 = 4, 13 / 5 = 2.6 gives 3 + 1 = 4, and 10 / 4 = 2.5 gives
  // 2 + 1 = 3. The sign is kept: (0 - 10) / 1 + 1 = -9.
  const Case cases[] = {
      {"1 to 10 GHz by 1 GHz", 1e10, 1e9, 1e9, 10},
      {"q = 2.5: exactly half a step rounds down", 1, 0, 0.4, 3},
      {"q = 3.33", 10, 0, 3, 4},
      {"q = 2.5 again", 10, 0, 4, 3},
      {"q = 2", 10, 0, 5, 3},
      {"q = 2.6 rounds up", 13, 0, 5, 4},
      {"step 0", 10, 0, 0, 0},
      {"start = stop", 5, 5, 1, 1},
      {"reversed range: negative count", 0, 10, 1, -9},
      {"negative step over a reversed range", 0, 10, -2, 6},
      {"1 to 10 GHz by 4 Hz: q beyond 2^31 saturates", 1e10, 1e9, 4, INT_MAX},
      {"q far below -2^31 saturates", 0, 1e10, 1, INT_MIN},
      {"not a number gives 0", NAN, 0, 1, 0},
      {"infinite range saturates", INFINITY, 0, 1, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CSolverSweep::GetLinearStepCount(c.stop, c.start, c.step), c.count);
  }
  // The unbounded count is what a check compares with its maximum.
  EXPECT_EQ(CSolverSweep::GetLinearStepCountUnbounded(1e10, 1e9, 4), 2250000001.0);
}

TEST(CSolverSweep, SettersFollowTheirTypes) {
  CSolverSweep s(true);
  EXPECT_EQ(s.GetCount(), 10);
  EXPECT_EQ(s.GetStartValue(), 1e9);

  // One point leaves no interval to divide, so the step is 0 and the start is the one value made,
  // although stop is 2e9.
  s.SetLinearCount(1e9, 2e9, 1);
  EXPECT_EQ(s.GetStepSize(), 0.0);
  std::vector<double> v;
  s.GetValues(v);
  EXPECT_EQ(v, std::vector<double>{1e9});

  s.SetValueList({3e9});
  EXPECT_EQ(s.GetStartValue(), 3e9);
  EXPECT_EQ(s.GetStopValue(), 3e9);
  EXPECT_EQ(s.GetCount(), 1);
  s.SetValueList({});
  EXPECT_EQ(s.GetCount(), 0);
  EXPECT_EQ(s.GetStartValue(), 3e9) << "an empty list keeps start and stop";

  // From 1e6 to 1e9 is three decades; two samples in each make 6 intervals and so 7 points. The
  // ends are compared exactly, so they must carry no rounding from the logarithm.
  s.SetLogScale(1e6, 1e9, 2);
  EXPECT_EQ(s.GetCount(), 7);
  ASSERT_EQ(s.GetValueList().size(), 7u);
  EXPECT_EQ(s.GetValueList().front(), 1e6);
  EXPECT_EQ(s.GetValueList().back(), 1e9);
  // The list still holds the seven values of the call before, so this also checks that they are
  // dropped.
  s.SetLogScale(1e6, 1e9, 0);
  EXPECT_EQ(s.GetCount(), 0);
  EXPECT_TRUE(s.GetValueList().empty());
}

// A log scale that starts at DC (0) or below has no logarithm: no points, no
// conversion of an infinite count.
TEST(CSolverSweep, LogScaleWithoutLogarithmMakesNoPoints) {
  // Each pair is start, stop. Besides a start of 0 or below, a stop of 0, a NaN and an infinite
  // stop must end the same way.
  const double ranges[][2] = {{0, 1e9}, {-1, 1e9}, {1e6, 0}, {NAN, 1e9}, {1e6, INFINITY}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(r[0]);
    CSolverSweep s(true);
    s.SetLogScale(r[0], r[1], 10);
    EXPECT_EQ(s.GetCount(), 0);
    std::vector<double> v;
    s.GetValues(v);
    EXPECT_TRUE(v.empty());
  }
}

// A block "S" holding the items of `body` (block text, one item a line).
io::CBlock Parse(const char* body) {
  // The body goes between the begin and end lines of the block text, so callers write just the
  // items.
  const AString text = AString("$begin 'S'\n") + AString(body) + AString("\n$end 'S'\n");
  io::CBlock b;
  EXPECT_EQ(io::CBlock::Unpack(text, b), 0) << body;
  return b;
}

TEST(CSolverSweep, EveryTypeRoundTripsToTheLastBit) {
  std::vector<CSolverSweep> sweeps(4, CSolverSweep(true));
  // 0.1 and 0.7 have no exact binary form, so text with too few digits would read back as
  // different doubles. The list below adds 1.0 / 3 and a very small value for the same reason.
  sweeps[0].SetLinearStep(0.1, 0.7, 0.1);
  sweeps[1].SetValueList({1.0 / 3, 2e9 + 0.5, 1e-300});
  sweeps[2].SetLinearCount(5e8, 2e9, 101);
  sweeps[3].SetLogScale(1.5e6, 2.5e9, 3);
  for (CSolverSweep& s : sweeps) {
    SCOPED_TRACE(s.GetSetupType());
    // The quotes inside the name must survive the quoting of the text form.
    s.SetName(L"Sweep \"1\"");
    s.SetID(7);
    io::CBlock b(L"Sweep");
    ASSERT_TRUE(s.Write(b));
    // Through the text form, as the solver input is written and read.
    io::CBlock text;
    ASSERT_EQ(io::CBlock::Unpack(b.Pack(), text), 0);
    CSolverSweep back(false);
    EXPECT_EQ(back.Read(text), 0);
    EXPECT_EQ(back.GetName(), s.GetName());
    EXPECT_EQ(back.GetID(), 7);
    EXPECT_EQ(back.GetSetupType(), s.GetSetupType());
    EXPECT_EQ(back.GetStartValue(), s.GetStartValue());
    EXPECT_EQ(back.GetStopValue(), s.GetStopValue());
    EXPECT_EQ(back.GetCount(), s.GetCount());
    EXPECT_EQ(back.GetStepSize(), s.GetStepSize()) << "the step of a count is recomputed";
    std::vector<double> a, c;
    s.GetValues(a);
    back.GetValues(c);
    EXPECT_EQ(a, c);
  }
}

TEST(CSolverSweep, WritesOnlyTheKeysOfItsType) {
  CSolverSweep s(true);
  s.SetLinearCount(1, 2, 3);
  io::CBlock b(L"S");
  s.Write(b);
  EXPECT_TRUE(b.FindNamedValue(L"Count"));
  EXPECT_FALSE(b.FindNamedValue(L"StepSize"));
  EXPECT_FALSE(b.FindNamedValue(L"SamplesPerDecade"));
  EXPECT_FALSE(b.FindItem(L"ValueList"));
}

TEST(CSolverSweep, UnknownSetupTypeIsReportedAndRefused) {
  // The recorder has to exist before Read, or the assertion would not be caught in it.
  AssertRecorder asserts;
  CSolverSweep s(true);
  io::CBlock b = Parse("Name='x'\nID=4\nSetupType=5\nStartValue=1.0");
  // Read takes name, ID and type first and refuses afterwards, so those three have changed when it
  // returns -1, while the block's start value of 1.0 is not used.
  EXPECT_EQ(s.Read(b), -1);
  EXPECT_TRUE(asserts.Has("Unexpected setup type in I/O"));
  EXPECT_EQ(s.GetName(), AString(L"x"));
  EXPECT_EQ(s.GetID(), 4);
  EXPECT_EQ(s.GetSetupType(), 5);
  EXPECT_EQ(s.GetStartValue(), 1e9) << "no value of the type is read";
}

TEST(CSolverSweep, DamagedOrHugeBlocksAreRefusedWithoutAllocating) {
  {
    // 2e9 samples per decade: counted, not made.
    CSolverSweep s(true);
    // Three decades of 2e9 samples come to about 6e9 points, more than a 32-bit int can count.
    io::CBlock b = Parse("SetupType=3\nStartValue=1e6\nStopValue=1e9\nSamplesPerDecade=2000000000");
    EXPECT_EQ(s.Read(b), -1);
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_TRUE(s.GetValueList().empty());
  }
  {
    CSolverSweep s(true);
    // Text stands where a number is expected: Read must fail and leave the default start in place.
    io::CBlock b = Parse("SetupType=0\nStartValue='one'");
    EXPECT_LT(s.Read(b), 0);
    EXPECT_EQ(s.GetStartValue(), 1e9);
  }
  {
    // Missing keys keep the members, as the setter's arguments.
    CSolverSweep s(true);
    io::CBlock b = Parse("SetupType=2\nCount=3");
    EXPECT_EQ(s.Read(b), 0);
    EXPECT_EQ(s.GetStartValue(), 1e9);
    EXPECT_EQ(s.GetStopValue(), 1e10);
    // The step follows from the kept range and the count read: (1e10 - 1e9) / (3 - 1) = 4.5e9.
    EXPECT_EQ(s.GetStepSize(), 4.5e9);
  }
}

}  // namespace
