#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Line.h"
#include "math/geometry/PolyArcIntersection.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {
namespace {

// The square from (0, 0) to (2, 2), counter-clockwise.
Polygon Square() { return Polygon(std::vector<Point>{Point(0, 0), Point(2, 0), Point(2, 2), Point(0, 2)}, false); }

// An L: the square with its top-right quarter cut away.
Polygon Ell() {
  return Polygon(std::vector<Point>{Point(0, 0), Point(2, 0), Point(2, 1), Point(1, 1), Point(1, 2), Point(0, 2)}, false);
}

TEST(PolygonClip, ClipPoint) {
  EXPECT_EQ(Square().ClipPoint(Point(1, 1), 0), std::vector<Point>{Point(1, 1)});
  EXPECT_EQ(Square().ClipPoint(Point(2, 1), 0), std::vector<Point>{Point(2, 1)});  // on the outline
  EXPECT_TRUE(Square().ClipPoint(Point(3, 1), 0).empty());
  EXPECT_TRUE(Polygon().ClipPoint(Point(0, 0), 1).empty());
}

TEST(PolygonClip, ClipSegmentTable) {
  const Unit acc = 1e-9;
  const struct {
    const char* name;
    Polygon polygon;
    Segment s;
    std::vector<Segment> pieces;
  } cases[] = {
      {"through two opposite sides", Square(), Segment(Point(-1, 1), Point(3, 1)), {Segment(Point(0, 1), Point(2, 1))}},
      {"reversed direction", Square(), Segment(Point(3, 1), Point(-1, 1)), {Segment(Point(2, 1), Point(0, 1))}},
      {"wholly inside", Square(), Segment(Point(0.5, 0.5), Point(1.5, 1)), {Segment(Point(0.5, 0.5), Point(1.5, 1))}},
      {"from inside out", Square(), Segment(Point(1, 1), Point(1, 5)), {Segment(Point(1, 1), Point(1, 2))}},
      {"touching a corner from outside", Square(), Segment(Point(3, 1), Point(1, 3)), {Segment(Point(2, 2), Point(2, 2))}},
      {"outside", Square(), Segment(Point(3, 0), Point(3, 2)), {}},
      {"along a side", Square(), Segment(Point(-1, 0), Point(3, 0)), {Segment(Point(0, 0), Point(2, 0))}},
      {"in, out and in again", Ell(), Segment(Point(-1, 1.5), Point(3, 1.5)), {Segment(Point(0, 1.5), Point(1, 1.5))}},
      {"through the notch's corner", Ell(), Segment(Point(0.5, 1.5), Point(1.5, 0.5)),
       {Segment(Point(0.5, 1.5), Point(1, 1)), Segment(Point(1, 1), Point(1.5, 0.5))}},
      {"two pieces", Ell(), Segment(Point(1.5, -1), Point(1.5, 3)), {Segment(Point(1.5, 0), Point(1.5, 1))}},
      {"empty polygon", Polygon(), Segment(Point(0, 0), Point(1, 1)), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Segment> got = c.polygon.ClipSegment(c.s, acc);
    ASSERT_EQ(got.size(), c.pieces.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i].IsEqualTo(c.pieces[i], acc)) << i;
  }
}

TEST(PolygonClip, ClipSegmentAtPoints) {
  // Two touching points outside: one zero-length piece at each.
  const std::vector<Segment> touching =
      ClipSegmentAtPoints_G(Square(), Segment(Point(-1, 2), Point(3, 2)), {Point(0, 2), Point(2, 2)}, 0);
  ASSERT_EQ(touching.size(), 1u);  // the side itself lies on the outline: inside
  EXPECT_EQ(touching[0], Segment(Point(0, 2), Point(2, 2)));
  const std::vector<Segment> corners =
      ClipSegmentAtPoints_G(Ell(), Segment(Point(0.5, 2.5), Point(3.5, -0.5)), {Point(1, 2), Point(2, 1)}, 1e-9);
  // Enters nowhere: the line passes the two outer corners of the notch.
  ASSERT_EQ(corners.size(), 2u);
  EXPECT_EQ(corners[0], Segment(Point(1, 2), Point(1, 2)));
  EXPECT_EQ(corners[1], Segment(Point(2, 1), Point(2, 1)));
  EXPECT_TRUE(ClipSegmentAtPoints_G(Square(), Segment(Point(3, 3), Point(4, 4)), {}, 0).empty());
}

TEST(PolygonClip, ClipLine) {
  const std::vector<Segment> d = Square().ClipLine(Line(Point(0, 0), Point(1, 1)), 1e-9);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_TRUE(d[0].IsEqualTo(Segment(Point(0, 0), Point(2, 2)), 1e-9));
  EXPECT_TRUE(Square().ClipLine(Line(Point(0, 5), Point(1, 5)), 1e-9).empty());
  EXPECT_TRUE(Polygon().ClipLine(Line(Point(0, 0), Point(1, 1)), 1e-9).empty());
}

// A line that runs along an edge just outside it, within the accuracy, meets
// the outline there: the stretch looked at is the line within the shape's
// box grown by the accuracy, for a polygon, a region and a set of regions.
TEST(PolygonClip, ClipLineAlongAnEdgeWithinTheAccuracy) {
  const Unit acc = 0.01;
  const Line above(Point(0, 2.005), Point(1, 2.005));
  const PolygonWithHoles region(Square(), PolygonCollection());
  const PolygonWithHolesCollection regions(std::vector<PolygonWithHoles>{region});
  const std::vector<std::vector<Segment>> clips = {Square().ClipLine(above, acc), region.ClipLine(above, acc),
                                                   regions.ClipLine(above, acc)};
  for (const std::vector<Segment>& clip : clips) {
    ASSERT_EQ(clip.size(), 1u);
    EXPECT_NEAR(clip[0].GetLength().GetValue(), 2.0, 2 * acc.GetValue());
    EXPECT_NEAR(clip[0].GetStart().m_Y, 2.0, acc.GetValue());
    EXPECT_NEAR(clip[0].GetEnd().m_Y, 2.0, acc.GetValue());
  }
  EXPECT_TRUE(Square().ClipLine(Line(Point(0, 2.02), Point(1, 2.02)), acc).empty());
}

TEST(PolygonClip, ClipArc) {
  const Unit acc = 1e-9;
  // A half circle of radius 1 about (2, 1) bulging out to the right: only its
  // end points touch the square.
  const Arc out_right(Segment(Point(2, 0), Point(2, 2)), Unit(-1));
  const std::vector<Arc> touch = Square().ClipArc(out_right, acc);
  ASSERT_EQ(touch.size(), 2u);
  EXPECT_TRUE(touch[0].IsPoint(acc));
  EXPECT_TRUE(touch[1].IsPoint(acc));
  // The same half circle bulging inwards lies inside.
  const Arc in_left(Segment(Point(2, 0), Point(2, 2)), Unit(1));
  const std::vector<Arc> inside = Square().ClipArc(in_left, acc);
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_TRUE(inside[0].IsEqualTo(in_left, acc));
  // An arc about the square's centre of radius 1.2 crossing the top side
  // twice: the two pieces below y = 2 stay.
  const Circumference ring(Point(1, 1), 1.2);
  const Arc upper(ring, Azimuth(k_Degrees, 0), Azimuth(k_Degrees, 180), k_CCW);
  const std::vector<Arc> cut = Square().ClipArc(upper, acc);
  ASSERT_EQ(cut.size(), 2u);
  for (const Arc& a : cut) {
    EXPECT_LE(a.GetBBox().GetMaxY(), 2 + acc.GetValue());
    EXPECT_EQ(a.GetOrientation(), k_CCW);
    EXPECT_TRUE(a.GetCenter().IsEqualTo(Point(1, 1), 1e-9));
  }
  const double rise = std::sqrt(1.2 * 1.2 - 1.0);
  EXPECT_TRUE(cut[0].GetStart().IsEqualTo(Point(2, 1 + rise), 1e-9));
  EXPECT_TRUE(cut[0].GetEnd().IsEqualTo(Point(1 + rise, 2), 1e-9));
  EXPECT_TRUE(cut[1].GetStart().IsEqualTo(Point(1 - rise, 2), 1e-9));
  EXPECT_TRUE(cut[1].GetEnd().IsEqualTo(Point(0, 1 + rise), 1e-9));
  // A straight arc is clipped as its segment.
  const std::vector<Arc> straight = Square().ClipArc(Arc(Point(-1, 1), Point(3, 1)), acc);
  ASSERT_EQ(straight.size(), 1u);
  EXPECT_EQ(straight[0], Arc(Point(0, 1), Point(2, 1)));
  EXPECT_TRUE(Square().ClipArc(Arc(Segment(Point(5, 5), Point(6, 5)), Unit(0.3)), acc).empty());
}

TEST(PolygonClip, ClipFullCircleArc) {
  const Unit acc = 1e-9;
  // A full circle about (2, 1) of radius 0.5 starting inside the square: the
  // left half stays as one piece that passes through the start.
  const Point start(1.5, 1);
  const Arc circle(Segment(start, start), Unit(-1), Azimuth(k_Degrees, 0));
  const std::vector<Arc> pieces = Square().ClipArc(circle, acc);
  ASSERT_EQ(pieces.size(), 2u);
  double angle = 0;
  for (const Arc& a : pieces) angle += std::fabs(a.GetAngle().GetDegrees());
  EXPECT_NEAR(angle, 180, 1e-6);
  for (const Arc& a : pieces) EXPECT_LE(a.GetBBox().GetMaxX(), 2 + 1e-9);
}

TEST(PolygonClip, ClipCircumference) {
  const Unit acc = 1e-9;
  const std::vector<ArcOrCircumference> inside = Square().ClipCircumference(Circumference(Point(1, 1), 0.5), acc);
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_FALSE(inside[0].HoldsArc());
  EXPECT_EQ(inside[0].GetCircumference(), Circumference(Point(1, 1), 0.5));
  EXPECT_TRUE(Square().ClipCircumference(Circumference(Point(5, 5), 0.5), acc).empty());
  // Round the square, touching nothing: outside, so nothing.
  EXPECT_TRUE(Square().ClipCircumference(Circumference(Point(1, 1), 2), acc).empty());

  // Crossing the right side: the arc left of x = 2, counter-clockwise.
  const std::vector<ArcOrCircumference> half = Square().ClipCircumference(Circumference(Point(2, 1), 0.5), acc);
  ASSERT_EQ(half.size(), 1u);
  ASSERT_TRUE(half[0].HoldsArc());
  const Arc& a = half[0].GetArc();
  EXPECT_EQ(a.GetOrientation(), k_CCW);
  EXPECT_NEAR(a.GetAngle().GetDegrees(), 180, 1e-6);
  EXPECT_TRUE(a.GetMidPoint().IsEqualTo(Point(1.5, 1), 1e-9));

  // Touching the square's corner from outside: one zero-length piece.
  const double r = std::sqrt(2.0);
  const std::vector<ArcOrCircumference> touch = Square().ClipCircumference(Circumference(Point(3, 3), r), 1e-9);
  ASSERT_EQ(touch.size(), 1u);
  EXPECT_TRUE(touch[0].IsPoint(1e-9));
  EXPECT_TRUE(touch[0].GetStart().IsEqualTo(Point(2, 2), 1e-6));
}

TEST(PolygonClip, ClipPolyArc) {
  const PolyArc q(k_Open, std::vector<Point>{Point(-1, 1), Point(1, 1), Point(1, 3), Point(5, 3)});
  const std::vector<PolyArcIntersection> r = Square().ClipPolyArc(q, 1e-9);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].m_Arc, Arc(Point(0, 1), Point(1, 1)));
  EXPECT_EQ(r[1].m_Arc, Arc(Point(1, 1), Point(1, 2)));
  EXPECT_EQ(r[0].m_OtherEdge.GetIndex(), 0);
  EXPECT_EQ(r[1].m_OtherEdge.GetIndex(), 1);
  EXPECT_FALSE(r[0].m_Edge.IsDereferenceable());
  EXPECT_TRUE(r[0].m_SameOrientation);
  EXPECT_TRUE(Square().ClipPolyArc(PolyArc(k_Open, std::vector<Point>{Point(5, 5), Point(6, 6)}), 1e-9).empty());
}

// Seeded random segments and arcs against an outline with a curved side and
// a notch: the clipped pieces lie inside and their total length matches the
// share of points along the shape that are inside.
TEST(PolygonClip, PiecesMatchSampledInside) {
  const Polygon shape(std::vector<Arc>{Arc(Point(0, 0), Point(3, 0)), Arc(Segment(Point(3, 0), Point(3, 3)), Unit(-0.8)),
                                       Arc(Point(3, 3), Point(1.5, 3)), Arc(Point(1.5, 3), Point(1.5, 1.5)),
                                       Arc(Point(1.5, 1.5), Point(0, 1.5)), Arc(Point(0, 1.5), Point(0, 0))},
                      false);
  std::mt19937 rng(12);
  std::uniform_real_distribution<double> coord(-1, 5), bulge(-1.5, 1.5);
  const int samples = 400;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const Point a(coord(rng), coord(rng)), b(coord(rng), coord(rng));
    const Arc arc(Segment(a, b), Unit(round % 2 ? bulge(rng) : 0.0));
    const double length = arc.GetLength().GetValue();
    int inside = 0;
    for (int i = 0; i < samples; ++i)
      inside += shape.IsPointInside(arc.GetPointAtRate((i + 0.5) / samples), 0);
    double clipped = 0;
    for (const Arc& piece : shape.ClipArc(arc, 1e-9)) {
      clipped += piece.GetLength().GetValue();
      EXPECT_TRUE(shape.IsPointInside(piece.GetMidPoint(), 1e-9));
      EXPECT_LE(arc.GetDistanceTo(piece.GetMidPoint(), k_InfiniteUnit).GetValue(), 1e-9);
    }
    EXPECT_NEAR(clipped, length * inside / samples, length * 4.0 / samples);
  }
}

// The lines lie on the grid y0 + k * step whatever the query box.
TEST(PolygonClip, ScanLineGrid) {
  const Polygon sq(std::vector<Point>{Point(0.5, 0.5), Point(1.5, 0.5), Point(1.5, 1.5), Point(0.5, 1.5)}, false);
  const Box all(-10, -10, 10, 10);
  std::vector<Segment> s = sq.GetScanLineSegments(0, 1, all, 100);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(s[0].IsEqualTo(Segment(Point(0.5, 1), Point(1.5, 1)), 1e-12));

  s = sq.GetScanLineSegments(0.25, 0.5, all, 100);  // lines at 0.75 and 1.25
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].GetStart().m_Y, 0.75);
  EXPECT_EQ(s[1].GetStart().m_Y, 1.25);

  // A query box cutting the polygon moves neither the lines nor their grid.
  s = sq.GetScanLineSegments(0.25, 0.5, Box(1, 1, 3, 3), 100);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(s[0].IsEqualTo(Segment(Point(1, 1.25), Point(1.5, 1.25)), 1e-12));

  // Fine steps: every line through the polygon, on the grid.
  s = sq.GetScanLineSegments(-3, 0.01, all, 1000);
  ASSERT_EQ(s.size(), 101u);
  for (size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(s[i].GetStart().m_Y, -3 + (350.0 + i) * 0.01, 1e-12) << i;

  EXPECT_TRUE(sq.GetScanLineSegments(0, 1, Box(5, 5, 6, 6), 100).empty());
  EXPECT_TRUE(Polygon().GetScanLineSegments(0, 1, all, 100).empty());
}

// Too many segments, or a step too small to scan, throws 2 and never loops.
TEST(PolygonClip, ScanLineOverrunThrows) {
  const Polygon sq(std::vector<Point>{Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1)}, false);
  const Box all(-10, -10, 10, 10);
  EXPECT_EQ(sq.GetScanLineSegments(0, 0.1, all, 11).size(), 11u);
  const struct {
    const char* name;
    Polygon polygon;
    double y0;
    double step;
    int max_count;
  } cases[] = {
      {"more segments than allowed", sq, 0, 0.1, 10},
      {"a step below half an ulp of y", sq.GetTranslated(Vector(0, 1e6)), 0, 1e-12, 1000},
      {"lines beside a far grid origin", sq, -1e300, 1e-300, 5},
      {"a fine step over a tall box", sq, 0, 1e-9, 1000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.polygon.GetScanLineSegments(c.y0, c.step, all.GetUnion(c.polygon.GetBBox()), c.max_count),
                 geom::Exception);
    try {
      c.polygon.GetScanLineSegments(c.y0, c.step, all.GetUnion(c.polygon.GetBBox()), c.max_count);
    } catch (geom::Exception e) {
      EXPECT_EQ(e, k_LimitExceeded);
    }
  }
  AssertRecorder asserts;
  EXPECT_TRUE(sq.GetScanLineSegments(0, 0, all, 10).empty());
  EXPECT_TRUE(asserts.Has("scan_step > k_NullUnit"));
}

TEST(PolygonClip, IsBoxTable) {
  const struct {
    const char* name;
    Polygon polygon;
    bool is_box;
  } cases[] = {
      {"square", Square(), true},
      {"clockwise square", Polygon(Square().GetPolyArc().GetReversed(), false), true},
      {"empty", Polygon(), true},
      {"horizontal segment", Polygon(Arc(Point(0, 1), Point(3, 1))), true},
      {"slanted segment", Polygon(Arc(Point(0, 1), Point(3, 2))), false},
      {"diamond", Polygon(std::vector<Point>{Point(1, 0), Point(2, 1), Point(1, 2), Point(0, 1)}, false), false},
      {"L", Ell(), false},
      {"five vertices", Polygon(std::vector<Point>{Point(0, 0), Point(1, 0), Point(2, 0), Point(2, 2), Point(0, 2)}, false),
       false},
      {"arc side",
       Polygon(std::vector<Arc>{Arc(Point(0, 0), Point(2, 0)), Arc(Segment(Point(2, 0), Point(2, 2)), Unit(-0.1)),
                                Arc(Point(2, 2), Point(0, 2)), Arc(Point(0, 2), Point(0, 0))},
               false),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Box box(7, 7, 8, 8);
    EXPECT_EQ(c.polygon.IsBox(&box), c.is_box);
    if (c.is_box) {
      EXPECT_EQ(box, c.polygon.GetBBox());
    }
  }
}

// A quadrilateral a few thousandths across with one edge bowed by about a
// hundred-millionth, cut across that edge at mid-height: the two halves
// together must keep the whole area, with or without a grown box and at the
// polygon's own accuracy or a finer one.
TEST(PolygonClip, ClipToBoxAcrossANearlyStraightArc) {
  const Point v[] = {{-0x1.fb3ca1c6af055p-12, 0x1.388eddc13294p-7},
                     {-0x1.1e3f3c212aea3p-7, 0x1.735ceaf9cb04bp-13},
                     {-0x1.a0bcc05ded27ap-8, -0x1.0e53ce459ef0cp-13},
                     {0x1.597e9104fb922p-9, -0x1.33bfd88cf5c8p-7}};
  const Polygon poly(std::vector<Arc>{Arc(Segment(v[0], v[1])), Arc(Segment(v[1], v[2]), -0x1.7d8406228f924p-27),
                                      Arc(Segment(v[2], v[3])), Arc(Segment(v[3], v[0]))},
                     false);
  const Box bb = poly.GetBBox();
  const double mid = (bb.GetMinY() + bb.GetMaxY()) / 2;
  for (const Unit accuracy : {poly.GetEpsilon(), Unit(1e-9)}) {
    for (const double grow : {0.0, 1e-4}) {
      AssertRecorder asserts;
      const Box low(bb.GetMinX() - grow, bb.GetMinY() - grow, bb.GetMaxX() + grow, mid);
      const Box high(bb.GetMinX() - grow, mid, bb.GetMaxX() + grow, bb.GetMaxY() + grow);
      const PolygonWithHolesCollection a = poly.ClipToBox(low, accuracy), b = poly.ClipToBox(high, accuracy);
      EXPECT_FALSE(a.empty());
      EXPECT_FALSE(b.empty());
      EXPECT_NEAR((a.GetArea() + b.GetArea()).GetValue(), poly.GetArea().GetAbs().GetValue(),
                  1e-9 * poly.GetArea().GetAbs().GetValue())
          << "accuracy " << accuracy.GetValue() << " grow " << grow;
      EXPECT_EQ(asserts.Count(), 0u);
    }
  }
}

// A star of 13 nearly straight arcs (heights down to 1e-13 of the chord) cut
// in half across its longer side by boxes a little larger than the star: a
// cut point lies on an arc to far within the accuracy, and must be taken as
// on the contour, or the cut edge between two such points passes for
// outside and the halves come back empty.
TEST(PolygonClip, ClipToBoxOfAStarOfNearlyStraightArcs) {
  const double e[][5] = {
      {0x1.9fbc4fb2d5ae5p-15, 0x0p+0, 0x1.719d4523a9d5fp-15, 0x1.83fa25a1fb582p-16, 0x1.a5c0fabc54446p-44},
      {0x1.719d4523a9d5fp-15, 0x1.83fa25a1fb582p-16, 0x1.2b58b678822c5p-16, 0x1.b1ada6ba1d8d2p-16,
       0x1.2616037eafbe2p-27},
      {0x1.2b58b678822c5p-16, 0x1.b1ada6ba1d8d2p-16, 0x1.e05ba0eaaefc5p-19, 0x1.ee834f49b1944p-16,
       0x1.cd79f1c4299d7p-47},
      {0x1.e05ba0eaaefc5p-19, 0x1.ee834f49b1944p-16, -0x1.6f69d7a83ec26p-17, 0x1.e46512e76e397p-16,
       -0x1.f3ff79aa545f4p-45},
      {-0x1.6f69d7a83ec26p-17, 0x1.e46512e76e397p-16, -0x1.9ea6d6bdc1c45p-16, 0x1.6f596fe3e95f4p-16,
       -0x1.39452e1cc7b57p-41},
      {-0x1.9ea6d6bdc1c45p-16, 0x1.6f596fe3e95f4p-16, -0x1.22175a81c4561p-15, 0x1.1e01173a2695fp-17,
       0x1.6ddde54a505dap-37},
      {-0x1.22175a81c4561p-15, 0x1.1e01173a2695fp-17, -0x1.b4f84c5ea00f7p-16, -0x1.aed04af4bb8c3p-18,
       0x1.c7b110a933728p-41},
      {-0x1.b4f84c5ea00f7p-16, -0x1.aed04af4bb8c3p-18, -0x1.c3ee89f8b6b79p-16, -0x1.90606ae70528p-16,
       -0x1.5632a157e624fp-36},
      {-0x1.c3ee89f8b6b79p-16, -0x1.90606ae70528p-16, -0x1.8a8d071b0c465p-17, -0x1.041617ad6470fp-15,
       -0x1.ae0eafbedca5cp-40},
      {-0x1.8a8d071b0c465p-17, -0x1.041617ad6470fp-15, 0x1.6260c94a34f66p-18, -0x1.6cd21ca456e9ep-15,
       0x1.18157657b06eep-36},
      {0x1.6260c94a34f66p-18, -0x1.6cd21ca456e9ep-15, 0x1.cd57ddf0c85b7p-16, -0x1.4e2f7ecb0adb4p-15,
       0x1.2ae3495a8b624p-40},
      {0x1.cd57ddf0c85b7p-16, -0x1.4e2f7ecb0adb4p-15, 0x1.36e139289dd47p-15, -0x1.4653184109cadp-16,
       0x1.7a9b0c9e90052p-44},
      {0x1.36e139289dd47p-15, -0x1.4653184109cadp-16, 0x1.9fbc4fb2d5ae5p-15, 0x0p+0, 0x1.1e3e40ac05959p-42}};
  std::vector<Arc> edges;
  for (const auto& x : e) edges.emplace_back(Segment(Point(x[0], x[1]), Point(x[2], x[3])), Unit(x[4]));
  const Polygon star(PolyArc(k_Closed, edges), true);
  const Box bb = star.GetBBox();
  const double m = star.GetEpsilon().GetValue() * 16;
  const double xm = (bb.GetMinX() + bb.GetMaxX()) / 2;
  AssertRecorder asserts;
  double area = 0;
  for (const Box& half : {Box(bb.GetMinX() - m, bb.GetMinY() - m, xm, bb.GetMaxY() + m),
                          Box(xm, bb.GetMinY() - m, bb.GetMaxX() + m, bb.GetMaxY() + m)}) {
    const PolygonWithHolesCollection piece = star.ClipToBox(half, std::max(star.GetEpsilon(), half.GetEpsilon()));
    EXPECT_FALSE(piece.empty());
    area += piece.GetArea().GetValue();
  }
  EXPECT_NEAR(area, star.GetArea().GetValue(), 1e-9 * star.GetArea().GetValue());
  EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
}

// Slivers a few hundredths long, each with a vertex on the line between two
// boxes and a nearly straight arc (its centre some 1e9 chords away) leaving
// that vertex at a shallow angle to the line, cut by the boxes as the
// writer's halving does: the arc is cut a few accuracies from its vertex,
// nearer than an order by angle round the far centre can tell from the
// vertex. The two parts must keep the whole area, with no report.
TEST(PolygonClip, ClipToBoxesAtAVertexOfANearlyStraightArc) {
  struct Case {
    const char* name;
    Point v[3];
    double h[3];
    double x0, y0, x1, ym, y1;
  };
  const Case cases[] = {
      {"near 1000, arc leaving the vertex",
       {{0x1.f41891916082cp+9, 0x1.f44179b4fe08ap+9}, {0x1.f4p+9, 0x1.f44p+9}, {0x1.f4175e37530b6p+9, 0x1.f43e7acaeed85p+9}},
       {0, 0x1.4c715bd75344p-40, 0},
       0x1.f3fffffff85cfp+9, 0x1.f3fffffff85cfp+9, 0x1.f480000007a31p+9, 0x1.f44p+9, 0x1.f480000007a31p+9},
      {"near 1000, arc entering the vertex",
       {{0x1.f48p+9, 0x1.f44p+9}, {0x1.f47147cf8fe8dp+9, 0x1.f440fe18c666p+9}, {0x1.f4733667f4ce7p+9, 0x1.f43ef7f106de2p+9}},
       {0, 0, -0x1.5d11d862f8b4ap-40},
       0x1.f3fffffff85cfp+9, 0x1.f3fffffff85cfp+9, 0x1.f480000007a31p+9, 0x1.f44p+9, 0x1.f480000007a31p+9},
      {"a micrometre near 1.5",
       {{0x1.800003254e6e2p+0, 0x1.8000088021a82p+0}, {0x1.8p+0, 0x1.800008637bd06p+0}, {0x1.8000030cf6443p+0, 0x1.80000847f5d95p+0}},
       {0, -0x1.128011bd4dc91p-62, 0},
       0x1.7ffffffffa24p+0, 0x1.7ffffffffa24p+0, 0x1.800010c6fd7cbp+0, 0x1.800008637bd06p+0, 0x1.800010c6fd7cbp+0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Arc> edges;
    for (int k = 0; k < 3; ++k) edges.emplace_back(Segment(c.v[k], c.v[(k + 1) % 3]), Unit(c.h[k]));
    const Polygon sliver(PolyArc(k_Closed, edges), true);
    ASSERT_FALSE(sliver.IsSelfIntersecting(sliver.GetEpsilon()));
    AssertRecorder asserts;
    double area = 0, slack = 0;
    for (const Box& half : {Box(c.x0, c.y0, c.x1, c.ym), Box(c.x0, c.ym, c.x1, c.y1)}) {
      const Unit accuracy = std::max(sliver.GetEpsilon(), half.GetEpsilon());
      area += sliver.ClipToBox(half, accuracy).GetArea().GetValue();
      // The parts' edges may each lie up to the accuracy off.
      slack += accuracy.GetValue() * sliver.GetPolyArc().GetLength().GetValue();
    }
    EXPECT_NEAR(area, sliver.GetArea().GetValue(), slack);
    EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
  }
}

}  // namespace
}  // namespace geom
