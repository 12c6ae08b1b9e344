/*
 * Checks how arcs behave under maps of the plane, grid rounding, quadrant counting and the helpers
 * that build, test and reverse arc and segment sequences. The map and quadrant tests are table
 * driven: a loop runs each row under a trace naming it, so a failure points to its row. Maps are
 * judged against the same map applied to plain points, which gives expected ends and centres
 * without hand-computed coordinates. Two constant arcs, a counter-clockwise quarter and a full
 * circle, serve as shared inputs and are never changed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/Line.h"
#include "math/geometry/SegmentChains.h"
#include "math/geometry/Transformation.h"

namespace geom {
namespace {

// The tolerance holds for each coordinate separately, so the distance between the points may reach
// tol times the square root of 2.
void ExpectNear(const Point& a, const Point& b, double tol) {
  EXPECT_NEAR(a.m_X, b.m_X, tol);
  EXPECT_NEAR(a.m_Y, b.m_Y, tol);
}

const Arc kQuarter(Segment(Point(1, 0), Point(0, 1)), k_CCW, Point(0, 0));
const Arc kFull(Circumference(Point(3, 1), 2), k_Azimuth_90, k_CCW);  // starts at (3, 3)

// Every map must carry the circle along: the centre goes where the map sends
// the old centre, the radius scales, and the turning direction follows the
// map's handedness.
TEST(ArcTransform, MapsMoveCentreRadiusAndDirection) {
  // One map in two forms, on arcs and on points; both must describe the same map, since the second
  // supplies the expected values. The scale is the factor's magnitude, 2.5 for a factor of -2.5,
  // because a radius has no sign.
  struct Case {
    const char* name;
    Arc (*map)(const Arc&);
    Point (*point_map)(const Point&);
    double scale;
    bool flips;
  };
  // Static, so that the lambdas below can name these objects without capturing them; a lambda with
  // a capture would not convert to the plain function pointers in Case.
  static const Line mirror(Point(0, 0), Point(1, 1));
  // Joins a mirror to a scaling by 2, hence the row's scale of 2 and flipped turn.
  static const Transformation t =
      Transformation(Line(Point(0, 2), Point(1, 3))).GetAppended(Transformation(2.0, Point(1, 1)));
  const Case cases[] = {
      {"translate", [](const Arc& a) { return a + Vector(2, -1); }, [](const Point& p) { return p + Vector(2, -1); }, 1,
       false},
      {"minus", [](const Arc& a) { return a - Vector(2, -1); }, [](const Point& p) { return p - Vector(2, -1); }, 1,
       false},
      {"scale 3", [](const Arc& a) { return a.GetScaled(Point(1, 2), 3.0); },
       [](const Point& p) { return p.GetScaled(Point(1, 2), 3.0); }, 3, false},
      // A point reflection keeps the turn; the full circle's centre must come
      // out on the other side of its start.
      {"scale -1", [](const Arc& a) { return a.GetScaled(Point(1, 2), -1.0); },
       [](const Point& p) { return p.GetScaled(Point(1, 2), -1.0); }, 1, false},
      {"scale -2.5", [](const Arc& a) { return a.GetScaled(Scaling{Point(-1, 0), -2.5}); },
       [](const Point& p) { return p.GetScaled(Point(-1, 0), -2.5); }, 2.5, false},
      {"rotate", [](const Arc& a) { return a.GetRotated(Point(1, 1), k_Degree_30); },
       [](const Point& p) { return p.GetRotated(Point(1, 1), k_Degree_30); }, 1, false},
      {"rotate inverse", [](const Arc& a) { return a.GetRotatedInverse(Rotation{Point(1, 1), k_Degree_30}); },
       [](const Point& p) { return p.GetRotated(Point(1, 1), -k_Degree_30); }, 1, false},
      {"mirror", [](const Arc& a) { return a.GetMirrored(mirror); },
       [](const Point& p) { return p.GetMirrored(mirror); }, 1, true},
      {"swap xy", [](const Arc& a) { return a.GetSwappedXY(); }, [](const Point& p) { return p.GetSwappedXY(); }, 1,
       true},
      {"transform", [](const Arc& a) { return a.GetTransformed(t); },
       [](const Point& p) { return p.GetTransformed(t); }, 2, true},
  };
  for (const Case& c : cases) {
    // The reversed quarter turns clockwise, so keeping or flipping the turn is tested from both
    // directions.
    for (const Arc& a : {kQuarter, kFull, kQuarter.GetReversed()}) {
      SCOPED_TRACE(std::string(c.name) + (a.IsFullCircle() ? " full" : " quarter"));
      const Arc m = c.map(a);
      ExpectNear(m.GetStart(), c.point_map(a.GetStart()), 1e-12);
      ExpectNear(m.GetEnd(), c.point_map(a.GetEnd()), 1e-12);
      // For a full circle this is the check that sees a wrong centre azimuth, as start and end
      // coincide. Scaling kFull by -1 about (1, 2) sends its start (3, 3) to (-1, 1) and its
      // centre (3, 1) to (-1, 3); with the azimuth left unturned the centre would come out at (-1,
      // -1).
      ExpectNear(m.GetCenter(), c.point_map(a.GetCenter()), 1e-12);
      EXPECT_NEAR(m.GetRadius().GetValue(), a.GetRadius().GetValue() * c.scale, 1e-12);
      EXPECT_EQ(m.IsCCW(), c.flips ? !a.IsCCW() : a.IsCCW());
      if (!a.IsFullCircle()) {
        // Chord and height already fix the centre here, so the azimuth must stay exactly 0 and not
        // pick up the map's rotation.
        EXPECT_EQ(m.GetCenterAzimuth(), k_Azimuth_0);
      }
    }
  }
}

TEST(ArcTransform, RoundTo) {
  EXPECT_EQ(kQuarter.RoundTo(0), kQuarter);
  // No value lies halfway between grid steps, so the result doesn't hang on a tie rule: the height
  // -0.76 is 1.52 steps of 0.5 and goes to two steps, -1.0.
  const Arc a(Segment(Point(0.26, 0.74), Point(2.01, -0.49)), Unit(-0.76));
  const Arc r = a.RoundTo(0.5);
  EXPECT_EQ(r, Arc(Segment(Point(0.5, 0.5), Point(2, -0.5)), Unit(-1.0)));
  // A full circle of diameter 4 (radius 2): the azimuth goes onto steps of
  // 2c/h = 0.25 rad, the angle one grid step spans at the radius.
  const Arc f(Segment(Point(1, 1)), Unit(4.0), Azimuth(k_Radians, 1.1));
  // 1.1 rad is 4.4 steps of 0.25, which rounds to 4 steps, 1.0 rad.
  EXPECT_NEAR(f.RoundTo(0.5).GetCenterAzimuth().GetValue(), 1.0, 1e-15);
  // The recorder must exist before the call with a negative step, which fails the assertion and
  // hands the arc back unchanged.
  AssertRecorder rec;
  EXPECT_EQ(kQuarter.RoundTo(-1), kQuarter);
  EXPECT_TRUE(rec.Has("c >= k_NullUnit"));
}

TEST(ArcQuadrants, CrossingsAroundOrigin) {
  const double s2 = std::sqrt(2.0);
  struct Case {
    const char* name;
    Arc arc;
    Point around;
    double accuracy;
    bool success;
    int value;
  };
  // Values are signed counts of axis crossings, positive counter-clockwise. An end on an axis or
  // an arc through the point gives no success and the value 0. A chord through the point does no
  // harm if the arc itself keeps away: that row runs 270 degrees round (1, -1), crossing the lower
  // and then the right half-axis, hence 2.
  const Case cases[] = {
      {"ccw over the top", Arc(Segment(Point(1, 1), Point(-1, 1)), k_CCW, Point(0, 0)), Point(0, 0), 0, true, 1},
      {"cw under the bottom", Arc(Segment(Point(1, 1), Point(-1, 1)), k_CW, Point(0, 0)), Point(0, 0), 0, true, -3},
      {"ccw full circle", Arc(Circumference(Point(0, 0), s2), k_Azimuth_45, k_CCW), Point(0, 0), 0, true, 4},
      {"cw full circle", Arc(Circumference(Point(0, 0), s2), k_Azimuth_45, k_CW), Point(0, 0), 1e-9, true, -4},
      {"full circle beside", Arc(Circumference(Point(5, 5), 1), k_Azimuth_45, k_CCW), Point(0, 0), 0.1, true, 0},
      {"end on an axis", Arc(Segment(Point(1, 0), Point(0, 1)), k_CCW, Point(0, 0)), Point(0, 0), 0, false, 0},
      {"through the point", Arc(Segment(Point(-1, -1), Point(1, 1)), k_NullUnit), Point(0, 0), 0, false, 0},
      {"chord through the point", Arc(Segment(Point(-1, -1), Point(1, 1)), k_CCW, Point(1, -1)), Point(0, 0), 0, true,
       2},
      // Shifted: the same crossings seen from (10, 20).
      {"around a point", Arc(Segment(Point(11, 21), Point(9, 21)), k_CW, Point(10, 20)), Point(10, 20), 1e-9, true,
       -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OptionalValue_T<int> q = c.arc.GetQuadrantCrossingsAround(c.around, c.accuracy);
    EXPECT_EQ(q.m_Success, c.success);
    EXPECT_EQ(q.m_Value, c.value);
    // The reversed arc turns the other way.
    const OptionalValue_T<int> r = c.arc.GetReversed().GetQuadrantCrossingsAround(c.around, c.accuracy);
    EXPECT_EQ(r.m_Success, c.success);
    EXPECT_EQ(r.m_Value, -c.value);
  }
}

TEST(ArcSequence, TestsAndBuilders) {
  const std::vector<Arc> square = ToArcSequence_G(
      ToSegmentVector_G({Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1), Point(0, 0)}));
  // Stops the test on a wrong size, since the lines below index into the vector.
  ASSERT_EQ(square.size(), 4u);
  EXPECT_EQ(square[1], Arc(Segment(Point(1, 0), Point(1, 1)), k_NullUnit));
  EXPECT_TRUE(IsPolyArcSequence_G(square, k_Closed));
  // An empty sequence counts as closed, and so does a lone full circle, whose end is its start.
  EXPECT_TRUE(IsPolyArcSequence_G({}, k_Closed));
  EXPECT_TRUE(IsPolyArcSequence_G({kFull}, k_Closed));
  EXPECT_TRUE(IsPolyArcSequence_G({kQuarter}, k_Open));
  EXPECT_FALSE(IsPolyArcSequence_G({kQuarter}, k_Closed));
  std::vector<Arc> broken = square;
  // Moves the start by the smallest double step above 1, to show that neighbours must meet
  // exactly, without tolerance.
  broken[2] = Arc(Segment(Point(1, std::nextafter(1.0, 2.0)), Point(0, 1)), k_NullUnit);
  EXPECT_FALSE(IsPolyArcSequence_G(broken, k_Open));

  // Reversal swaps the order and turns each arc round, so the height 0.2 becomes -0.2 and the
  // pieces still join.
  const std::vector<Arc> back = ReversePolyArcSequence_G({kQuarter, Arc(Segment(Point(0, 1), Point(-1, 1)), 0.2)});
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], Arc(Segment(Point(-1, 1), Point(0, 1)), -0.2));
  EXPECT_EQ(back[1], kQuarter.GetReversed());
  EXPECT_TRUE(IsPolyArcSequence_G(back, k_Open));

  const std::vector<Segment> segs = ReversePolySegmentSequence_G({Segment(Point(0, 0), Point(1, 0)),
                                                                  Segment(Point(1, 0), Point(1, 1))});
  EXPECT_EQ(segs, (std::vector<Segment>{Segment(Point(1, 1), Point(1, 0)), Segment(Point(1, 0), Point(0, 0))}));

  // Collecting stops at the first failed entry: a good arc after it is dropped, one before it is
  // kept.
  EXPECT_TRUE(ToArcVector_G({OptionalValue_T<Arc>(), OptionalValue_T<Arc>(kQuarter)}).empty());
  EXPECT_EQ(ToArcVector_G({OptionalValue_T<Arc>(kQuarter), OptionalValue_T<Arc>()}), std::vector<Arc>{kQuarter});
}

}  // namespace
}  // namespace geom
