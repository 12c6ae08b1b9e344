#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "host/plinth/Assert.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {
namespace {

Polygon Rect(double x0, double y0, double w, double h) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}}, true);
}
Polygon Square(double x0, double y0, double side) { return Rect(x0, y0, side, side); }

PolygonWithHoles WithHoles(const Polygon& outline, const std::vector<Polygon>& holes) {
  PolygonWithHoles pwh(outline, PolygonCollection());
  for (const Polygon& h : holes) pwh.AddHole(h);
  return pwh;
}

size_t CountEdge(const std::vector<Arc>& edges, const Arc& e) {
  return static_cast<size_t>(std::count(edges.begin(), edges.end(), e));
}

TEST(PolygonJoin, OneHoleIsReachedThroughACutAtItsNearestPoint) {
  EXPECT_EQ(PolygonWithHoles(Square(0, 0, 10), PolygonCollection()).ToPolygon(), Square(0, 0, 10));

  // The hole [6, 8] x [4, 6] is nearest to the outline's right side at
  // x = 10 between y 4 and 6: the cut runs along y = 4 (the first nearest
  // pair), splitting the right side, and ends at the hole's vertex (8, 4).
  const PolygonWithHoles pwh = WithHoles(Square(0, 0, 10), {Square(6, 4, 2)});
  const Polygon joined = pwh.ToPolygon();
  EXPECT_DOUBLE_EQ(joined.GetArea().GetValue(), 96.0);
  const std::vector<Arc> edges = joined.GetEdges();
  EXPECT_EQ(edges.size(), 4u + 1 + 2 + 4u);  // outline, split, two cuts, hole
  const Segment cut = [&] {
    for (const Arc& e : edges) {
      if (CountEdge(edges, e.GetReversed()) == 1 && e.GetHeight() == k_NullUnit) return e.GetStartEndSegment();
    }
    return Segment();
  }();
  EXPECT_NEAR(cut.GetLength().GetValue(), 2.0, 1e-12);
  // The hole runs against the outline.
  for (const Arc& h : Square(6, 4, 2).GetEdges()) EXPECT_EQ(CountEdge(edges, h.GetReversed()), 1u);
}

TEST(PolygonJoin, TwoHolesJoinNearestFirstAndCircles) {
  // The hole near the left side first, then the second one reaches the
  // nearest point of the contour so far: the first hole.
  const PolygonWithHoles pwh = WithHoles(Square(0, 0, 20), {Square(8, 9, 2), Square(1, 9, 2)});
  const Polygon joined = pwh.ToPolygon();
  EXPECT_DOUBLE_EQ(joined.GetArea().GetValue(), 400.0 - 8.0);
  EXPECT_EQ(joined.GetVertexCount(), 4 + 4 + 4 + 4 + 1);  // two cuts of two edges, one split outline side
  std::vector<Polygon> voids{Square(8, 9, 2), Square(1, 9, 2)};
  const Polygon same = JoinVoids_G(Square(0, 0, 20), voids);
  EXPECT_EQ(same, joined);
  EXPECT_TRUE(voids.empty());

  // A circular hole: its one edge split at the nearest point.
  const PolygonWithHoles disc = WithHoles(Square(0, 0, 10), {Polygon(Circle(Point(5, 5), 2))});
  EXPECT_NEAR(disc.ToPolygon().GetArea().GetValue(), 100 - 4 * M_PI, 1e-9);

  AssertRecorder rec;
  std::vector<Polygon> none;
  EXPECT_EQ(JoinVoids_G(Square(0, 0, 1), none), Square(0, 0, 1));
  EXPECT_TRUE(rec.Has("!voidsvector.empty()"));
}

// A circular hole joined through a cut ending just past its start is left
// as a tiny arc and a nearly full one over a chord of about 1e-5. Far from
// the origin that chord's direction, and so the centre rebuilt from it, is
// known only to about 1e-8, many times the contour's epsilon: a later hole
// whose nearest point lies on that big arc must still find it there.
TEST(PolygonJoin, HoleReachesAnArcLeftNearlyFullByAnEarlierCut) {
  const Point c(674.93, 15.36);
  const double r = 1.5846;
  // A rectangle with its corner at the given distance beyond the circle
  // along the angle, lying away from the circle: the corner is its nearest
  // point to the circle.
  auto beyond = [&](double angle, double sx, double sy, double w, double h) {
    const double x = c.GetX() + (r + 0.5) * std::cos(angle), y = c.GetY() + (r + 0.5) * std::sin(angle);
    return Rect(sx > 0 ? x : x - w, sy > 0 ? y : y - h, w, h);
  };
  const Polygon near_outline = beyond(-1e-5, 1, -1, 1, 16.8 - 1.0);  // joined first, down to y = 1
  const Polygon above = beyond(1.616, -1, 1, 1, 1);                     // reaches the nearly full arc
  const Polygon disc(Circle(c, r));
  const PolygonWithHoles pwh = WithHoles(Rect(0, 0, 1000, 1000), {above, disc, near_outline});
  AssertRecorder rec;
  const Polygon joined = pwh.ToPolygon();
  EXPECT_FALSE(rec.Has("aItr != poly_arc_vector.end()"));
  EXPECT_NEAR(joined.GetArea().GetValue(), pwh.GetArea().GetValue(), 1e-9 * 1e6);
  // the outline and the first rectangle each with a side split, three cuts,
  // the second rectangle, the disc split twice
  EXPECT_EQ(joined.GetVertexCount(), 4 + 1 + 2 * 3 + 4 + 1 + 4 + 3);
}

// A cut ending nearly opposite a circular hole's start splits it into two
// nearly half circles, their centres off the chord by some 4e-4: far from
// the origin that distance, rebuilt from the chord, is known only to about
// 1e-9, above the contour's epsilon. A later hole whose nearest point lies
// on such a half must still find it there.
TEST(PolygonJoin, HoleReachesANearlyHalfCircleLeftByAnEarlierCut) {
  const Point c(2354.1380429561036, 439.67366066322995);
  const double r = 1.48663799849302;
  // A 1 by h rectangle with its corner 0.5 beyond the circle along the
  // angle, lying to the left and up or down: the corner is its nearest
  // point to the circle.
  auto beyond_left = [&](double angle, double sy, double h) {
    const double x = c.GetX() + (r + 0.5) * std::cos(angle), y = c.GetY() + (r + 0.5) * std::sin(angle);
    return Rect(x - 1, sy > 0 ? y : y - h, 1, h);
  };
  const Polygon near_outline = beyond_left(3.1409972431236577, -1, 438.6748435282168);  // joined first, down to y = 1
  const Polygon above = beyond_left(1.6233126745734106, 1, 1);                          // reaches the upper half
  const Polygon disc(Circle(c, r));
  const PolygonWithHoles pwh = WithHoles(Rect(0, 0, 3170, 3170), {above, disc, near_outline});
  AssertRecorder rec;
  const Polygon joined = pwh.ToPolygon();
  EXPECT_FALSE(rec.Has("aItr != poly_arc_vector.end()"));
  EXPECT_NEAR(joined.GetArea().GetValue(), pwh.GetArea().GetValue(), 1e-9 * 3170 * 3170);
  // the outline and the first rectangle each with a side split, three cuts,
  // the second rectangle, the disc split twice
  EXPECT_EQ(joined.GetVertexCount(), 4 + 1 + 2 * 3 + 4 + 1 + 4 + 3);
}

TEST(PolygonJoin, CollectionsJoinTheirElementsKeepingTheirDirection) {
  EXPECT_TRUE(PolygonWithHolesCollection().ToPolygon().empty());
  const PolygonWithHolesCollection one(WithHoles(Square(0, 0, 10), {Square(4, 4, 2)}));
  EXPECT_EQ(one.ToPolygon(), one.front().ToPolygon());
  PolygonWithHolesCollection two(WithHoles(Square(0, 0, 10), {Square(4, 4, 2)}));
  two.AddPolygonWithHoles(PolygonWithHoles(Square(13, 0, 2), PolygonCollection()));
  const Polygon joined = two.ToPolygon();
  EXPECT_DOUBLE_EQ(joined.GetArea().GetValue(), 100.0 - 4.0 + 4.0);
  const std::vector<Arc> edges = joined.GetEdges();
  for (const Arc& e : Square(13, 0, 2).GetEdges()) {
    if (e.GetStart().GetX() == 13 && e.GetEnd().GetX() == 13) continue;  // the side the cut splits
    EXPECT_EQ(CountEdge(edges, e), 1u);
  }

  const OptionalValue_T<PolygonCollection> outlines = PolygonWithHolesCollection().GetHolelessOutlines();
  EXPECT_TRUE(outlines.m_Success);
  EXPECT_TRUE(outlines.m_Value.empty());
  EXPECT_FALSE(two.GetHolelessOutlines().m_Success);
}

TEST(PolygonClip, ClipToBoxAndHoleFreePieces) {
  const PolygonWithHoles frame = WithHoles(Square(0, 0, 10), {Square(2, 2, 2), Square(6, 6, 2)});
  // Covering: unchanged; apart: nothing; cutting: holes included.
  const PolygonWithHolesCollection all = frame.ClipToBox(Box(-1, -1, 11, 11), 1e-9);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.front(), frame);
  EXPECT_TRUE(frame.ClipToBox(Box(20, 20, 30, 30), 1e-9).empty());
  const PolygonWithHolesCollection lower = frame.ClipToBox(Box(-1, -1, 11, 5), 1e-9);
  ASSERT_EQ(lower.size(), 1u);
  EXPECT_EQ(lower.front().GetHoleCount(), 1);
  EXPECT_DOUBLE_EQ(lower.GetArea().GetValue(), 50.0 - 4.0);
  // A box through a hole: the hole opens the piece's outline.
  const PolygonWithHolesCollection mid = frame.ClipToBox(Box(-1, -1, 11, 3), 1e-9);
  ASSERT_EQ(mid.size(), 1u);
  EXPECT_EQ(mid.front().GetHoleCount(), 0);
  EXPECT_DOUBLE_EQ(mid.GetArea().GetValue(), 30.0 - 2.0);
  // The halves of the box keep the area.
  const Box b = frame.GetBBox();
  const double y = b.GetCenter().GetY();
  const double halves = frame.ClipToBox(Box(-1, -1, 11, y), 1e-9).GetArea().GetValue() +
                        frame.ClipToBox(Box(-1, y, 11, 11), 1e-9).GetArea().GetValue();
  EXPECT_NEAR(halves, frame.GetArea().GetValue(), 1e-9);

  const std::vector<Polygon> pieces = frame.SplitIntoHolelessPolygons();
  ASSERT_GE(pieces.size(), 2u);
  double area = 0;
  for (const Polygon& p : pieces) area += p.GetArea().GetValue();
  EXPECT_NEAR(area, frame.GetArea().GetValue(), 1e-9);
  EXPECT_EQ(PolygonWithHoles(Square(0, 0, 1), PolygonCollection()).SplitIntoHolelessPolygons(),
            std::vector<Polygon>{Square(0, 0, 1)});
  EXPECT_TRUE(PolygonWithHoles().SplitIntoHolelessPolygons().empty());

  // Difference with a polygon: holes stay where the pieces are left.
  const PolygonWithHolesCollection left = frame.Difference(Rect(-1, 5, 12, 10), 1e-9);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.front().GetHoleCount(), 1);
  EXPECT_DOUBLE_EQ(left.GetArea().GetValue(), 50.0 - 4.0);
  EXPECT_EQ(frame.Difference(Polygon(), 1e-9).front(), frame);
  EXPECT_DOUBLE_EQ(frame.Difference(Square(5, -1, 0.5), 1e-9).GetArea().GetValue(), 92.0);
  EXPECT_DOUBLE_EQ(frame.Difference(Square(1, 1, 4), 1e-9).GetArea().GetValue(), 80.0);

  PolygonWithHolesCollection set(frame);
  set.AddPolygonWithHoles(PolygonWithHoles(Square(20, 0, 2), PolygonCollection()));
  EXPECT_NEAR(set.ClipToBox(Box(-1, -1, 30, 1), 1e-9).GetArea().GetValue(), 10.0 + 2.0, 1e-9);
}

// Seeded regions with arc and straight holes: the halves of a clip keep the
// area, the single contour keeps it, and so do the hole-free pieces.
TEST(PolygonClip, RandomRegionsKeepTheirArea) {
  std::mt19937 rng(36);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 8; ++round) {
    const double w = 20 + 30 * unit(rng), h = 20 + 30 * unit(rng);
    PolygonWithHoles pwh(Rect(0, 0, w, h), PolygonCollection());
    const int cols = 1 + static_cast<int>(rng() % 4), rows = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < cols; ++i) {
      for (int j = 0; j < rows; ++j) {
        const double cx = w * (i + 0.5) / cols, cy = h * (j + 0.5) / rows;
        const double r = std::min(w / cols, h / rows) * (0.1 + 0.3 * unit(rng));
        if (rng() % 2) pwh.AddHole(Polygon(Circle(Point(cx, cy), r)));
        else pwh.AddHole(Rect(cx - r, cy - r * 0.7, 2 * r, 1.4 * r));
      }
    }
    ASSERT_FALSE(pwh.IsSelfIntersecting(1e-9));
    const double area = pwh.GetArea().GetValue();
    const double y = h * (0.2 + 0.6 * unit(rng));
    const PolygonWithHolesCollection low = pwh.ClipToBox(Box(-1, -1, w + 1, y), 1e-9);
    const PolygonWithHolesCollection high = pwh.ClipToBox(Box(-1, y, w + 1, h + 1), 1e-9);
    EXPECT_NEAR(low.GetArea().GetValue() + high.GetArea().GetValue(), area, 1e-9 * w * h) << round;
    for (const PolygonWithHoles& e : low) EXPECT_FALSE(e.IsSelfIntersecting(1e-9)) << round;
    // A circle cut open at the join becomes pieces rebuilt from their chord,
    // the circle's radius and centre: every digit kept, near a half circle too.
    EXPECT_NEAR(pwh.ToPolygon().GetArea().GetValue(), area, 1e-9 * w * h) << round;
    double pieces = 0;
    for (const Polygon& p : pwh.SplitIntoHolelessPolygons()) pieces += p.GetArea().GetValue();
    EXPECT_NEAR(pieces, area, 1e-9 * w * h) << round;
  }
}

}  // namespace
}  // namespace geom
