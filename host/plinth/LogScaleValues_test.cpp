/*
 * Runs a table of ranges through the counting and the appending function and checks that the two
 * agree, then compares one small base-2 range point by point. The vector of a table row already
 * holds one element, so a call that cleared it instead of appending would show in the size.
 */
#include "host/plinth/LogScaleValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(LogScaleValues, CountsAndPointsFollowTheRule) {
  struct Case {
    const char* what;
    double base, start, stop;
    int samples;
    std::int64_t count;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"3 decades at 2 per decade", 10, 1e6, 1e9, 2, 7},
      {"base-2 octaves, 1 to 8", 2, 1, 8, 1, 4},
      {"start = stop", 10, 1e9, 1e9, 5, 0},
      {"samples 0", 10, 1e6, 1e9, 0, 0},
      {"a part decade rounds: 0.3 decades at 2 is 1.1", 10, 1e6, 2e6, 2, 2},
      {"stop below start: the stop alone", 10, 1e9, 1e6, 2, 1},
      {"DC start", 10, 0, 1e9, 10, 0},
      {"negative stop", 10, 1e6, -1, 10, 0},
      {"infinite stop", 10, 1e6, inf, 10, 0},
      {"base 1", 1, 1e6, 1e9, 10, 0},
      {"base 0", 0, 1e6, 1e9, 10, 0},
      {"2e9 per decade over 3 decades: counted, not made", 10, 1e6, 1e9, 2000000000, 6000000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(core::GetLogScaleCount(c.base, c.start, c.stop, c.samples), c.count);
    std::vector<double> v{42.0};
    // With the cap of 1000, the last row (3 * 2000000000 + 1 = 6000000001 points) must append
    // nothing and answer 0.
    const std::int64_t made = core::GetLogScaleValues(v, c.base, c.start, c.stop, c.samples, 0, 1000);
    EXPECT_EQ(made, c.count <= 1000 ? c.count : 0);
    EXPECT_EQ(static_cast<std::int64_t>(v.size()), 1 + made) << "appends";
    // v[0] is the 42 put in beforehand. A single made point is the stop, so v[1] is the start only
    // from two points on.
    if (made > 1) {
      EXPECT_EQ(v[1], std::pow(c.base, c.base == 10 ? std::log10(c.start) : std::log2(c.start)));
    }
    if (made > 0) {
      EXPECT_EQ(v.back(), std::pow(c.base, c.base == 10 ? std::log10(c.stop) : std::log2(c.stop)));
    }
  }
  std::vector<double> oct;
  core::GetLogScaleValues(oct, 2.0, 1.0, 8.0, 1, 0);
  EXPECT_EQ(oct, (std::vector<double>{1, 2, 4, 8}));
}

}  // namespace
