#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"

namespace geom {
namespace {

void ExpectNear(const Point& a, const Point& b, double tol) {
  EXPECT_NEAR(a.m_X, b.m_X, tol);
  EXPECT_NEAR(a.m_Y, b.m_Y, tol);
}

// The counter-clockwise quarter of the unit circle from (1, 0) to (0, 1).
const Arc kQuarter(Segment(Point(1, 0), Point(0, 1)), k_CCW, Point(0, 0));

TEST(ArcDiscretize, ByCount) {
  std::vector<Point> pts;
  kQuarter.DiscretizeByCount(1, false, pts);
  EXPECT_EQ(pts, std::vector<Point>{Point(1, 0)});
  pts.clear();
  kQuarter.DiscretizeByCount(2, true, pts);
  EXPECT_EQ(pts, (std::vector<Point>{Point(1, 0), Point(0, 1)}));
  pts.clear();
  kQuarter.DiscretizeByCount(3, true, pts);
  ASSERT_EQ(pts.size(), 3u);
  ExpectNear(pts[1], kQuarter.GetMidPoint(), 1e-15);
  pts.clear();
  kQuarter.DiscretizeByCount(5, true, pts);
  ASSERT_EQ(pts.size(), 5u);
  for (int i = 1; i < 4; ++i) {
    const double a = 22.5 * i * k_Pi / 180;
    ExpectNear(pts[i], Point(std::cos(a), std::sin(a)), 1e-15);
  }
  EXPECT_EQ(pts.back(), Point(0, 1));  // the stored end, exactly
  // A clockwise arc walks clockwise, on the arc, not on its complement.
  pts.clear();
  kQuarter.GetReversed().DiscretizeByCount(3, true, pts);
  ExpectNear(pts[1], Point(std::sqrt(0.5), std::sqrt(0.5)), 1e-15);
  // A full circle: the start and three quarter points; with the end the start repeats.
  const Arc full(Circumference(Point(0, 0), 1), k_Azimuth_0, k_CCW);
  pts.clear();
  full.DiscretizeByCount(4, false, pts);
  ASSERT_EQ(pts.size(), 4u);
  ExpectNear(pts[2], Point(-1, 0), 1e-15);
  pts.clear();
  full.DiscretizeByCount(5, true, pts);
  EXPECT_EQ(pts.back(), pts.front());
  // Straight arcs go along their chord by count.
  pts.clear();
  Arc(Point(0, 0), Point(4, 0)).DiscretizeByCount(5, true, pts);
  EXPECT_EQ(pts.size(), 5u);
  EXPECT_EQ(pts[2], Point(2, 0));
}

TEST(ArcDiscretize, NegativeCountAppendsNothing) {
  IgnoreAllAsserts_G(true);
  std::vector<Point> pts{Point(9, 9)};
  for (int count : {0, -1, INT_MIN}) {
    kQuarter.DiscretizeByCount(count, true, pts);
    kQuarter.DiscretizeByCount(count, false, pts);
  }
  IgnoreAllAsserts_G(false);
  EXPECT_EQ(pts, std::vector<Point>{Point(9, 9)});
}

TEST(ArcDiscretize, ByErrorAndByAngleCountRules) {
  // The quarter needs ceil(90 / step) steps.
  const double e30 = 1 - std::cos(k_Pi / 12);  // the error of a 30 degree step
  struct Case {
    const char* name;
    bool by_error;
    double value;  // the error, or the angle in degrees
    bool last;
    int points;
  };
  const Case cases[] = {
      {"error 30 deg step", true, e30 * (1 + 1e-9), true, 4},
      {"error a hair below", true, e30 * (1 - 1e-9), true, 5},
      {"error without end", true, e30 * (1 + 1e-9), false, 3},
      {"error: height within", true, 0.3, true, 2},   // h = 1 - sqrt(0.5) < 0.3
      {"error: radius within", true, 1.5, false, 1},
      {"angle 30", false, 30 * (1 + 1e-12), true, 4},
      {"angle 100", false, 100, true, 2},
      {"angle 20", false, 20, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = [&](int max_count) {
      return c.by_error ? kQuarter.DiscretizeByError(c.value, c.last, max_count)
                        : kQuarter.DiscretizeByAngle(Angle(k_Degrees, c.value), c.last, max_count);
    };
    const std::vector<Point> pts = run(1000);
    EXPECT_EQ(static_cast<int>(pts.size()), c.points);
    EXPECT_EQ(pts.front(), kQuarter.GetStart());
    if (c.last) {
      EXPECT_EQ(pts.back(), kQuarter.GetEnd());
    }
    // max_count exact succeeds; one short throws, appending nothing.
    if (c.points > 2) {
      EXPECT_EQ(static_cast<int>(run(c.points).size()), c.points);
      std::vector<Point> kept{Point(7, 7)};
      EXPECT_THROW(c.by_error ? kQuarter.DiscretizeByError(c.value, c.last, c.points - 1, kept)
                              : kQuarter.DiscretizeByAngle(Angle(k_Degrees, c.value), c.last, c.points - 1, kept),
                   Exception);
      EXPECT_EQ(kept, std::vector<Point>{Point(7, 7)});
    }
  }
  // The step angle equal to the arc's angle gives only the ends.
  const Arc half(Segment(Point(1, 0), Point(-1, 0)), -1.0);
  EXPECT_EQ(half.DiscretizeByError(1.0, true, 10).size(), 2u);
  EXPECT_EQ(half.DiscretizeByError(0.999, true, 10).size(), 3u);
  // Straight arcs give their ends only in the error and angle forms.
  EXPECT_EQ(Arc(Point(0, 0), Point(4, 0)).DiscretizeByAngle(k_Degree_30, true, 2).size(), 2u);
}

// Every bad parameter throws 2 before the first point is appended: an error
// that is not positive, an angle that is not positive or NaN, and a step so
// small that the count is infinite or beyond an int.
TEST(ArcDiscretize, BadParametersThrowBeforeAppending) {
  IgnoreAllAsserts_G(true);
  const std::vector<Point> before{Point(1, 2), Point(3, 4)};
  std::vector<Point> pts = before;
  for (double error : {0.0, -1.0, double(NAN), 1e-40}) {
    SCOPED_TRACE(error);
    EXPECT_THROW(kQuarter.DiscretizeByError(error, true, INT_MAX, pts), Exception);
    EXPECT_EQ(pts, before);
  }
  for (double angle : {0.0, -1.0, double(NAN), 1e-300, 1e-12}) {
    SCOPED_TRACE(angle);
    EXPECT_THROW(kQuarter.DiscretizeByAngle(Angle(k_Radians, angle), true, INT_MAX, pts), Exception);
    EXPECT_EQ(pts, before);
  }
  IgnoreAllAsserts_G(false);
  AssertRecorder rec;
  try {
    kQuarter.DiscretizeByError(0.0, true, 10, pts);
  } catch (Exception e) {
    EXPECT_EQ(e, 2);
  }
  EXPECT_EQ(rec.Conditions(), std::vector<std::string>{"error > k_NullUnit"});
}

TEST(ArcDiscretize, ToSegmentsBudgets) {
  const double e30 = 1 - std::cos(k_Pi / 12) * (1 - 1e-12);  // three steps
  EXPECT_EQ(kQuarter.ToSegments(e30, 3).size(), 3u);
  EXPECT_THROW(kQuarter.ToSegments(e30, 2), Exception);
  // An arc written as its chord yields its one segment whatever the budget
  // (a budget of 0 is reported as a caller's mistake).
  IgnoreAllAsserts_G(true);
  EXPECT_EQ(Arc(Point(0, 0), Point(1, 0)).ToSegments(0.1, 0).size(), 1u);
  IgnoreAllAsserts_G(false);
  EXPECT_TRUE(ArcsToSegments_G({}, 0.1, 0).empty());
  EXPECT_THROW(ArcsToSegments_G({}, 0.1, -1), Exception);
  const std::vector<Arc> arcs{kQuarter, Arc(Point(0, 1), Point(0, 2))};
  EXPECT_EQ(ArcsToSegments_G(arcs, e30, 4).size(), 4u);
  // The straight arc that exhausts the budget throws too.
  IgnoreAllAsserts_G(true);
  EXPECT_THROW(ArcsToSegments_G(arcs, e30, 3), Exception);
  IgnoreAllAsserts_G(false);
}

}  // namespace
}  // namespace geom
