// Sweep points against numpy, run through Debian's python3 (python3-numpy):
// linear count against linspace, linear step against start + arange(count) *
// step, log scale against logspace. The counts are each rule restated in
// Python and must agree exactly; linear points must agree to the bit (numpy
// pins the last point of linspace to stop, within 2 ulp of ours); log points
// within 1e-14 relative, since logspace steps its exponent as i * step + a
// where we use a + i * (b - a) / n.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/plinth/Assert.h"
#include "host/plinth/LogScaleValues.h"
#include "kessel/solvesetup/SolutionSweep.h"
#include "kessel/solvesetup/SolveSetupDoubles_test.h"

namespace {

// Debian's interpreter: the one python3-numpy installs into (a python3 found
// first on PATH may be another build without numpy).
const char* const kPython = "/usr/bin/python3";

FloatValue FV(const char* text) {
  FloatValue f;
  EXPECT_TRUE(f.SetValueText(AString(text))) << text;
  return f;
}

std::string Hex(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", x);
  return std::string("float.fromhex('") + buf + "')";
}

enum Kind { kLinearCount, kLinearStep, kLog10, kLog2 };

struct Case {
  std::string what;
  Kind kind;
  double start, stop, step;  // step: the step, count or samples per decade
  std::vector<double> ours;
};

// Our points of a case, through the sweep (or the host for base 2).
std::vector<double> OurPoints(Kind kind, const FloatValue& start, const FloatValue& stop, double arg) {
  std::vector<double> out;
  PlainSweep s;
  std::vector<FloatValue> v;
  switch (kind) {
    case kLinearCount:
      s.SetLinearCount(start, stop, static_cast<int>(arg));
      s.GetSweepValues(v);
      break;
    case kLinearStep:
      s.SetLinearStep(start, stop, FloatValue(arg));
      s.GetSweepValues(v);
      break;
    case kLog10:
      s.SetLogScale(start, stop, static_cast<int>(arg));
      v = s.GetValueList();
      break;
    case kLog2:
      core::GetLogScaleValues(out, 2.0, start.GetValue(), stop.GetValue(), static_cast<int>(arg), 0);
      return out;
  }
  for (const FloatValue& f : v) out.push_back(f.GetValue());
  return out;
}

const char* const kScript = R"PY(
import math, sys
import numpy as np

def linear_step_count(start, stop, step):
    if step == 0: return 0
    q = (stop - start) / step
    f = math.floor(q)
    return int(f + 2 if q - f > 0.5 else f + 1)

def log_count(log, start, stop, spd):
    if start <= 0 or stop <= 0: return 0, 0, 0, 0
    a, b = log(start), log(stop)
    n = int((b - a) * spd + 0.5)
    return (n + 1 if n > 0 else (1 if n < 0 else 0)), n, a, b

def out(values):
    print(len(values))
    for v in values: print(float(v).hex())

for kind, start, stop, arg in CASES:
    if kind == 0:
        count = int(arg)
        out(np.linspace(start, stop, count) if count > 0 else [])
    elif kind == 1:
        count = linear_step_count(start, stop, arg)
        out(start + np.arange(max(count, 0), dtype=np.float64) * arg)
    else:
        base = 10.0 if kind == 2 else 2.0
        count, n, a, b = log_count(math.log10 if kind == 2 else math.log2, start, stop, arg)
        if n > 0: out(np.logspace(a, b, n + 1, base=base))
        elif n < 0: out([base ** b])
        else: out([])
)PY";

TEST(SweepPointsAgainstNumpy, CountsAndPointsAgree) {
  if (access(kPython, X_OK) != 0) GTEST_FAIL() << kPython << " is missing: run scripts/setup.sh (python3-numpy)";
  struct Range {
    const char* what;
    Kind kind;
    const char *start, *stop;
    double arg;
  };
  const Range ranges[] = {
      {"count: 500MHz to 2GHz, 151", kLinearCount, "500MHz", "2GHz", 151},
      {"count: 1 MHz to 1 GHz, 1000", kLinearCount, "1e6", "1e9", 1000},
      {"count: start = stop", kLinearCount, "1GHz", "1GHz", 5},
      {"count: narrow, 1 mHz around 1 GHz", kLinearCount, "1e9", "1000000000.001", 11},
      {"count: wide, 1 Hz to 1 PHz", kLinearCount, "1", "1e15", 10001},
      {"count: one point", kLinearCount, "3GHz", "4GHz", 1},
      {"step: 500MHz to 2GHz by 10MHz", kLinearStep, "500MHz", "2GHz", 1e7},
      {"step: 1 MHz to 1 GHz by 1 MHz", kLinearStep, "1e6", "1e9", 1e6},
      {"step: half a step rounds down", kLinearStep, "0", "10", 4},
      {"step: start = stop", kLinearStep, "2GHz", "2GHz", 1e6},
      {"step: narrow, 0.1 mHz", kLinearStep, "1e9", "1000000000.001", 1e-4},
      {"step: wide, 0 to 1 THz by 0.3 GHz", kLinearStep, "0", "1THz", 3e8},
      {"log: 1e6 to 1e9 at 2 per decade", kLog10, "1e6", "1e9", 2},
      {"log: 500MHz to 2GHz at 10 per decade", kLog10, "500MHz", "2GHz", 10},
      {"log: narrow, 1 GHz to 1.001 GHz at 10000", kLog10, "1GHz", "1.001GHz", 10000},
      {"log: wide, 1 mHz to 1 PHz at 20", kLog10, "1e-3", "1e15", 20},
      {"log: start = stop", kLog10, "1GHz", "1GHz", 10},
      {"log: stop below start", kLog10, "1GHz", "1MHz", 3},
      {"log2: octaves 1 to 1024", kLog2, "1", "1024", 1},
      {"log2: 1 kHz to 3 GHz at 3 per octave", kLog2, "1e3", "3e9", 3},
  };
  AssertRecorder asserts;  // a log scale of no points reports "nSize > 0"
  std::vector<Case> cases;
  std::ostringstream table;
  table << "CASES = [\n";
  for (const Range& s : ranges) {
    const FloatValue start = FV(s.start), stop = FV(s.stop);
    cases.push_back({s.what, s.kind, start.GetValue(), stop.GetValue(), s.arg, OurPoints(s.kind, start, stop, s.arg)});
    table << "  (" << static_cast<int>(s.kind) << ", " << Hex(start.GetValue()) << ", " << Hex(stop.GetValue())
          << ", " << Hex(s.arg) << "),\n";
  }
  table << "]\n";

  const std::filesystem::path script =
      std::filesystem::path(::testing::TempDir()) / ("sweep-numpy-" + std::to_string(getpid()) + ".py");
  {
    std::ofstream f(script);
    f << table.str() << kScript;
  }
  const std::string command = std::string(kPython) + " '" + script.string() + "' 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  const int status = pclose(p);
  std::filesystem::remove(script);
  ASSERT_EQ(status, 0) << output;

  std::istringstream in(output);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t count = 0;
    ASSERT_TRUE(in >> count) << output;
    std::vector<double> theirs(count);
    for (double& x : theirs) {
      std::string hex;
      ASSERT_TRUE(in >> hex);
      x = std::strtod(hex.c_str(), nullptr);
    }
    ASSERT_EQ(c.ours.size(), count);
    for (size_t i = 0; i < count; ++i) {
      const double a = c.ours[i], b = theirs[i];
      if (c.kind == kLog10 || c.kind == kLog2) {
        EXPECT_LE(std::fabs(a - b), 1e-14 * std::fabs(b)) << "point " << i << ": " << a << " vs " << b;
      } else if (c.kind == kLinearCount && i + 1 == count && count > 1) {
        // numpy sets the last point to stop itself.
        EXPECT_EQ(b, c.stop);
        EXPECT_LE(std::fabs(a - b), 2 * (std::nextafter(std::fabs(b), INFINITY) - std::fabs(b)));
      } else {
        EXPECT_EQ(a, b) << "point " << i;
      }
    }
  }
}

}  // namespace
