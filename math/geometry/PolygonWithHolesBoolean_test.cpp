// Booleans of polygons with holes and of sets, the single-set merge, and
// their properties over seeded random sets of arc regions with holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "host/plinth/Assert.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Circumference.h"
#include "math/geometry/Line.h"
#include "math/geometry/PolyArcIntersection.h"
#include "math/geometry/PolyArcIntersectionGraph.h"
#include "math/geometry/PolyArcIntersectionGraph2.h"
#include "math/geometry/SegmentChains.h"

namespace geom {
namespace {

const Unit kAcc = 1e-9;

Polygon Rect(double x0, double y0, double w, double h) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}}, true);
}
Polygon Square(double x0, double y0, double side) { return Rect(x0, y0, side, side); }
Polygon Disc(double x, double y, double r) { return Polygon(Circle(Point(x, y), r)); }

PolygonWithHoles Region(const Polygon& outline, const std::vector<Polygon>& holes = {}) {
  PolygonWithHoles pwh(outline, PolygonCollection());
  for (const Polygon& h : holes) pwh.AddHole(h);
  return pwh;
}

double AreaOf(const PolygonWithHolesCollection& c) { return c.GetArea().GetValue(); }

// Every outline and hole counter-clockwise, every hole within its outline
// (touching it at most), and the elements apart: merging them changes no area.
void ExpectValidSet(const PolygonWithHolesCollection& c, const Unit& accuracy) {
  for (const PolygonWithHoles& e : c) {
    EXPECT_GT(e.GetOutline().GetPolyArc().GetSignedArea().GetValue(), 0.0);
    for (const Polygon& h : e.GetHoles()) {
      EXPECT_GT(h.GetPolyArc().GetSignedArea().GetValue(), 0.0);
      EXPECT_NE(e.GetOutline().GetRelationTo(h, accuracy), k_NoIntersection);
      EXPECT_NE(e.GetOutline().GetRelationTo(h, accuracy), k_ThisInsideOther);
    }
  }
  const double area = c.GetArea().GetValue();
  EXPECT_NEAR(c.Merge(accuracy).GetArea().GetValue(), area, 1e-9 * (1 + area));
}

TEST(PolygonWithHolesGraph, HolesEnterReversedAndCrossingsHaveTwoWaysInAndOut) {
  // A square with a hole crossed by a square that also crosses the hole.
  const PolygonWithHoles a = Region(Square(0, 0, 10), {Square(3, 3, 4)});
  const PolygonWithHoles b = Region(Square(5, 5, 10));
  PolyArcIntersectionGraph g(a, b, kAcc);
  int outline = 0;
  for (const PolyArcIntersectionGraphEdge& e : g.GetEdges()) {
    EXPECT_TRUE(e.m_InsideOther == k_EdgeInside || e.m_InsideOther == k_EdgeOutside);
    if (e.m_Operand == 0) ++outline;
  }
  // 4 + 2 cuts of the outline, 4 + 2 of the hole.
  EXPECT_EQ(outline, 12);
  // The hole's edges run clockwise: the edge along its bottom runs right to left.
  bool reversed_bottom = false;
  for (const PolyArcIntersectionGraphEdge& e : g.GetEdges()) {
    if (e.m_Operand == 0 && e.m_Arc.GetStart() == Point(7, 3) && e.m_Arc.GetEnd() == Point(3, 3)) reversed_bottom = true;
  }
  EXPECT_TRUE(reversed_bottom);
  int crossings = 0;
  for (const PolyArcIntersectionGraphVertex& v : g.GetVertices()) {
    if (v.m_LeavingEdges.size() == 2) {
      EXPECT_EQ(v.m_EnteringEdges.size(), 2u);
      ++crossings;
    }
  }
  EXPECT_EQ(crossings, 4);
  // An operation code outside 0 to 3 selects no edge.
  AssertRecorder asserts;
  EXPECT_TRUE(g.Extract(static_cast<BooleanOperation>(7)).empty());
  EXPECT_TRUE(asserts.Has("!\"This should never happen!\""));
}

TEST(PolygonWithHolesBoolean, FourOperationsOnRegionsWithHoles) {
  const PolygonWithHoles a = Region(Square(0, 0, 10), {Square(3, 3, 4)});  // 84
  const PolygonWithHoles b = Region(Square(5, 5, 10));                     // 100
  // Common part: [5,10]^2 less [5,7]^2 = 25 - 4 = 21.
  const struct {
    const char* name;
    PolygonWithHolesCollection result;
    double area;
    int holes;
  } rows[] = {
      {"union", a.Unite(b, kAcc), 84 + 100 - 21, 1},
      {"intersection", a.Intersect(b, kAcc), 21, 0},
      {"difference", a.Difference(b, kAcc), 84 - 21, 0},
      {"reverse difference", b.Difference(a, kAcc), 100 - 21, 0},
      // The overlap less the hole's part and the rest of the hole: two holes
      // around the island where b fills a's hole.
      {"symmetric difference", a.SymmetricDifference(b, kAcc), 84 + 100 - 42, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(AreaOf(row.result), row.area, 1e-9);
    EXPECT_EQ(row.result.GetHoleCount(), row.holes);
    ExpectValidSet(row.result, kAcc);
  }
  // The polygon forms take the polygon as a region without holes.
  EXPECT_NEAR(AreaOf(a.Intersect(Square(5, 5, 10), kAcc)), 21, 1e-9);
  EXPECT_NEAR(AreaOf(a.Unite(Square(5, 5, 10), kAcc)), 163, 1e-9);
}

TEST(PolygonWithHolesBoolean, NestedApartAndEmptyOperandsNeedNoGraph) {
  const PolygonWithHoles outer = Region(Square(0, 0, 10));
  const PolygonWithHoles inner = Region(Square(2, 2, 3));
  const PolygonWithHoles far = Region(Square(20, 0, 1));
  const PolygonWithHoles none;
  EXPECT_EQ(inner.Intersect(outer, kAcc).front(), inner);
  EXPECT_TRUE(inner.Difference(outer, kAcc).empty());
  const PolygonWithHolesCollection ring = outer.Difference(inner, kAcc);
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring.front().GetHoleCount(), 1);
  EXPECT_NEAR(AreaOf(ring), 91, 1e-9);
  EXPECT_NEAR(AreaOf(outer.SymmetricDifference(inner, kAcc)), 91, 1e-9);
  // Apart: the pair, in operand order.
  const PolygonWithHolesCollection pair = outer.SymmetricDifference(far, kAcc);
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(pair.front(), outer);
  EXPECT_EQ(outer.Unite(far, kAcc).size(), 2u);
  // Empty operands: X xor empty = {X}, never an empty element.
  for (const PolygonWithHolesCollection& c :
       {outer.SymmetricDifference(none, kAcc), none.SymmetricDifference(outer, kAcc), outer.Unite(none, kAcc),
        none.Unite(outer, kAcc), outer.Difference(none, kAcc)}) {
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c.front(), outer);
  }
  EXPECT_TRUE(none.Difference(outer, kAcc).empty());
  EXPECT_TRUE(none.Intersect(outer, kAcc).empty());
}

TEST(PolygonWithHolesBoolean, ClipToBoxKeepsHolesInThePiece) {
  const PolygonWithHoles a = Region(Square(0, 0, 10), {Square(1, 1, 2), Square(6, 6, 2)});
  EXPECT_EQ(a.ClipToBox(Box(-1, -1, 11, 11), kAcc).front(), a);
  EXPECT_TRUE(a.ClipToBox(Box(20, 20, 30, 30), kAcc).empty());
  const PolygonWithHolesCollection low = a.ClipToBox(Box(-1, -1, 11, 5), kAcc);
  EXPECT_NEAR(AreaOf(low), 50 - 4, 1e-9);
  EXPECT_EQ(low.GetHoleCount(), 1);
}

// The single-set merge (rows of its edge cases).
TEST(PolygonSetMerge, Table) {
  const Polygon big = Square(0, 0, 10);
  const struct {
    const char* name;
    std::vector<Polygon> polygons;
    size_t elements;
    int holes;
    double area;
  } rows[] = {
      {"empty", {}, 0, 0, 0},
      {"one", {big}, 1, 0, 100},
      {"identical", {big, big}, 1, 0, 100},
      {"nested", {big, Square(2, 2, 3)}, 1, 0, 100},
      {"full side", {Square(0, 0, 1), Square(1, 0, 1)}, 1, 0, 2},
      {"part of a side", {Square(0, 0, 2), Square(2, 1, 2)}, 1, 0, 8},
      {"overlapping", {Square(0, 0, 2), Square(1, 1, 2)}, 1, 0, 7},
      {"four round a hole", {Rect(0, 0, 3, 1), Rect(2, 1, 1, 2), Rect(0, 2, 2, 1), Rect(0, 1, 1, 1)}, 1, 1, 8},
  };
  // Each row also among 40 discs far away, so that the large sets' flat
  // build meets the same cases.
  std::vector<Polygon> far;
  for (int k = 0; k < 40; ++k) far.push_back(Disc(1000 + 3 * k, 1000, 1));
  for (const auto& row : rows) {
    for (const bool padded : {false, true}) {
      SCOPED_TRACE(testing::Message() << row.name << (padded ? ", padded" : ""));
      std::vector<Polygon> polygons = row.polygons;
      if (padded) polygons.insert(polygons.size() % 2 ? polygons.begin() : polygons.end(), far.begin(), far.end());
      AssertRecorder asserts;
      const PolygonWithHolesCollection m = PolygonCollection(polygons).Merge(kAcc);
      EXPECT_EQ(asserts.Count(), 0u);
      EXPECT_EQ(m.size(), row.elements + (padded ? far.size() : 0));
      EXPECT_EQ(m.GetHoleCount(), row.holes);
      EXPECT_NEAR(AreaOf(m), row.area + (padded ? 40 * k_Pi : 0), 1e-8);
      ExpectValidSet(m, kAcc);
    }
  }
  // Two unit discs one apart: twice the disc less their lens.
  const PolygonWithHolesCollection lens = Region(Disc(0, 0, 1)).Intersect(Region(Disc(1, 0, 1)), kAcc);
  const double expected = 2 * k_Pi - AreaOf(lens);
  EXPECT_NEAR(AreaOf(PolygonCollection(std::vector<Polygon>{Disc(0, 0, 1), Disc(1, 0, 1)}).Merge(kAcc)), expected,
              1e-9);
}

TEST(PolygonSetMerge, HolesFilledByOtherElements) {
  const PolygonWithHoles frame = Region(Square(0, 0, 10), {Square(3, 3, 4)});
  // Alone, and among 40 discs far away (the large sets' flat build).
  for (const size_t extra : {size_t{0}, size_t{40}}) {
    SCOPED_TRACE(extra);
    auto with_far = [extra](std::vector<PolygonWithHoles> v) {
      for (size_t k = 0; k < extra; ++k) v.push_back(Region(Disc(1000 + 3.0 * static_cast<double>(k), 1000, 1)));
      return PolygonWithHolesCollection(v);
    };
    const double far_area = static_cast<double>(extra) * k_Pi;
    // The hole filled whole: the outline alone.
    const PolygonWithHolesCollection m1 = with_far({frame, Region(Square(3, 3, 4))}).Merge(kAcc);
    ASSERT_EQ(m1.size(), 1u + extra);
    EXPECT_EQ(m1.GetHoleCount(), 0);
    EXPECT_NEAR(AreaOf(m1), 100 + far_area, 1e-8);
    // Half of it filled: the other half stays a hole.
    const PolygonWithHolesCollection m2 = with_far({frame, Region(Rect(3, 3, 2, 4))}).Merge(kAcc);
    ASSERT_EQ(m2.size(), 1u + extra);
    EXPECT_EQ(m2.GetHoleCount(), 1);
    EXPECT_NEAR(AreaOf(m2), 92 + far_area, 1e-8);
    ExpectValidSet(m2, kAcc);
  }
  // Corner touch: two outlines (each walk is cut where it passes a vertex twice).
  const PolygonWithHolesCollection m3 =
      PolygonCollection(std::vector<Polygon>{Square(0, 0, 1), Square(1, 1, 1)}).Merge(kAcc);
  EXPECT_EQ(m3.size(), 2u);
  EXPECT_NEAR(AreaOf(m3), 2, 1e-12);
}

TEST(PolygonSetBoolean, CollectionRows) {
  const PolygonWithHolesCollection a(std::vector<PolygonWithHoles>{Region(Square(0, 0, 2)), Region(Square(10, 0, 2))});
  const PolygonWithHolesCollection b(std::vector<PolygonWithHoles>{Region(Square(20, 0, 2)), Region(Square(30, 0, 2))});
  // All apart: the union holds every element; nothing in common.
  EXPECT_EQ(a.Unite(b, kAcc).size(), 4u);
  EXPECT_TRUE(a.Intersect(b, kAcc).empty());
  EXPECT_EQ(a.Difference(b, kAcc).size(), 2u);
  EXPECT_EQ(a.SymmetricDifference(b, kAcc).size(), 4u);
  // B covers one element of A: A - B keeps only the other.
  const PolygonWithHolesCollection cover(Region(Square(-1, -1, 4)));
  const PolygonWithHolesCollection d = a.Difference(cover, kAcc);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d.front(), Region(Square(10, 0, 2)));
  // Crossing parts go through the graph; the rest is copied.
  const PolygonWithHolesCollection c(Region(Rect(1, 0.5, 10, 1)));
  EXPECT_NEAR(AreaOf(a.Unite(c, kAcc)), 4 + 4 + 10 - 2 * 1, 1e-9);
  EXPECT_NEAR(AreaOf(a.Intersect(c, kAcc)), 2, 1e-9);
  EXPECT_NEAR(AreaOf(a.SymmetricDifference(c, kAcc)), 8 + 10 - 4, 1e-9);
  EXPECT_NEAR(AreaOf(a.Difference(c, kAcc)), 6, 1e-9);
  // A set of one unites through the element's own union.
  EXPECT_EQ(PolygonWithHolesCollection(Region(Square(0, 0, 2))).Unite(Region(Square(1, 0, 2)), kAcc).size(), 1u);
  // Folds skip empty elements; the common part of one element is itself.
  const std::vector<PolygonWithHoles> with_empty{PolygonWithHoles(), Region(Square(0, 0, 4)), Region(Square(2, 2, 4))};
  EXPECT_NEAR(AreaOf(PolygonWithHolesCollection().UniteEach(with_empty, kAcc)), 28, 1e-9);
  EXPECT_NEAR(AreaOf(PolygonWithHolesCollection().IntersectAll(with_empty, kAcc)), 4, 1e-9);
  EXPECT_EQ(PolygonWithHolesCollection().IntersectAll(std::vector<PolygonWithHoles>{Region(Square(0, 0, 1))}, kAcc).size(),
            1u);
  EXPECT_TRUE(PolygonWithHolesCollection()
                  .GetPolygonsOverlap(std::vector<Polygon>{Square(0, 0, 1), Square(5, 0, 1)}, kAcc)
                  .empty());
  EXPECT_FALSE(a.IsSelfIntersecting(kAcc));
  PolygonWithHolesCollection overlapping = a;
  overlapping.AddPolygonWithHoles(Region(Square(1, 1, 2)));
  EXPECT_TRUE(overlapping.IsSelfIntersecting(kAcc));
}

// Seeded random sets of arc regions with holes: two sets of separate regions,
// each a disc or a rectangle with a disc or square hole.
PolygonWithHolesCollection RandomSet(std::mt19937& rng, int count, bool disc_holes = true) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Polygon> shapes;
  for (int i = 0; i < count; ++i) {
    const double x = 20 * u(rng), y = 20 * u(rng), r = 2 + 3 * u(rng);
    const Polygon outline = rng() % 2 ? Disc(x, y, r) : Rect(x - r, y - 0.8 * r, 2 * r, 1.6 * r);
    shapes.push_back(outline);
  }
  // Overlapping shapes fused first, so the set's elements lie apart.
  PolygonWithHolesCollection set = PolygonCollection(shapes).Merge(kAcc);
  std::vector<PolygonWithHoles> out;
  for (const PolygonWithHoles& e : set) {
    PolygonWithHoles with = e;
    const Box b = e.GetBBox();
    const Point c = b.GetCenter();
    const double s = 0.15 * std::min(b.GetXRange().GetLength(), b.GetYRange().GetLength());
    const Polygon hole = rng() % 2 && disc_holes ? Disc(c.GetX(), c.GetY(), s) : Square(c.GetX() - s, c.GetY() - s, 2 * s);
    if (e.GetHoleCount() == 0 && e.ClassifyPoint(c, kAcc) == k_OtherInsideThis &&
        e.GetOutline().GetRelationTo(hole, kAcc) == k_OtherInsideThis)
      with.AddHole(hole);
    out.push_back(with);
  }
  return PolygonWithHolesCollection(out);
}

TEST(PolygonSetBoolean, PropertiesOverSeededRandomSets) {
  // Joining the holes of these sets to their outlines (a cut may start on an
  // outline's arc) reports nothing.
  AssertRecorder reports;
  std::mt19937 rng(3612);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const PolygonWithHolesCollection a = RandomSet(rng, 4);
    const PolygonWithHolesCollection b = RandomSet(rng, 4);
    ASSERT_FALSE(a.IsSelfIntersecting(kAcc));
    ASSERT_FALSE(b.IsSelfIntersecting(kAcc));
    const double aa = AreaOf(a), ab = AreaOf(b);
    const PolygonWithHolesCollection u = a.Unite(b, kAcc);
    const PolygonWithHolesCollection n = a.Intersect(b, kAcc);
    const PolygonWithHolesCollection x = a.SymmetricDifference(b, kAcc);
    const PolygonWithHolesCollection d = a.Difference(b, kAcc);
    for (const PolygonWithHolesCollection* r : {&u, &n, &x, &d}) ExpectValidSet(*r, kAcc);
    const double tol = 1e-7 * (aa + ab + 1);
    EXPECT_NEAR(AreaOf(u) + AreaOf(n), aa + ab, tol);
    EXPECT_NEAR(AreaOf(d), aa - AreaOf(n), tol);
    EXPECT_NEAR(AreaOf(x), AreaOf(u) - AreaOf(n), tol);
    // Merging both sets at once is the fold of the unions.
    PolygonWithHolesCollection both = a;
    both.Append(b);
    EXPECT_NEAR(AreaOf(both.Merge(kAcc)), AreaOf(u), tol);
    EXPECT_NEAR(AreaOf(PolygonWithHolesCollection().UniteEach(both, kAcc)), AreaOf(u), tol);
    // Single contours keep the area.
    EXPECT_NEAR(u.ToPolygon().GetArea().GetValue(), AreaOf(u), tol);
  }
  EXPECT_EQ(reports.Conditions(), std::vector<std::string>{});
}

// A circle's box and the points computed on it differ from the exact circle
// by roundings: a point at the bottom of a hole circle is still on it, and a
// box touching the circle's own box at an extreme still meets it.
TEST(PolygonSetBoolean, PointsAndBoxesAtACirclesExtremesMeetIt) {
  // A disc with a circular hole: the hole's halves, split against its copy,
  // are classified by their midpoints at the top and bottom of the circle.
  const PolygonWithHoles ring =
      Region(Disc(14.395477822925559, 8.0748278445999127, 4.798680592539398), {Disc(16.07501603031439, 8.0748278445999127, 0.71980208888091097)});
  const double area = ring.GetArea().GetValue();
  EXPECT_NEAR(AreaOf(ring.Intersect(ring, kAcc)), area, 1e-9);
  EXPECT_NEAR(AreaOf(ring.Unite(ring, kAcc)), area, 1e-9);
  EXPECT_NEAR(AreaOf(ring.Difference(ring, kAcc)), 0, 1e-9);
  const Polygon& hole = *ring.GetHoles().begin();
  const Arc lower(Segment(Point(16.794818119195302, 8.0748278445999127), Point(15.35521394143348, 8.0748278445999127)),
                  Unit(0.71980208888091113));
  EXPECT_TRUE(hole.GetPolyArc().IsPointOnContour(lower.GetMidPoint(), kAcc));

  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  int misses = 0;
  for (int i = 0; i < 200; ++i) {
    const Polygon disc = Disc(100 * u(rng), 100 * u(rng), 0.1 + 5 * u(rng));
    const Box b = disc.GetBBox();
    const double x = b.GetCenter().GetX(), y = b.GetCenter().GetY();
    const double x0 = b.GetXRange().GetMin(), x1 = b.GetXRange().GetMax();
    const double y0 = b.GetYRange().GetMin(), y1 = b.GetYRange().GetMax();
    for (const Box& touching : {Box(x - 0.01, y0 - 1, x + 0.01, y0), Box(x - 0.01, y1, x + 0.01, y1 + 1),
                                Box(x0 - 1, y - 0.01, x0, y + 0.01), Box(x1, y - 0.01, x1 + 1, y + 0.01)})
      misses += !disc.IntersectsWith(touching, k_NullUnit);
    // The same box inside a hole: the walk over the holes must visit it.
    PolygonCollection holes;
    holes.AddPolygon(disc);
    int found = 0;
    for (auto it = holes.BeginInBox(1, Box(x - 0.01, y0, x + 0.01, y0 + 0.01)); it != holes.end(); ++it) ++found;
    misses += found != 1;
  }
  EXPECT_EQ(misses, 0);
}

// A op A, and the hole-free pieces, over sets with square and round holes.
TEST(PolygonSetBoolean, SelfOperationsAndPiecesKeepTheArea) {
  std::mt19937 rng(3613);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const PolygonWithHolesCollection a = RandomSet(rng, 4);
    const double aa = AreaOf(a), tol = 1e-7 * (aa + 1);
    EXPECT_NEAR(AreaOf(a.Unite(a, kAcc)), aa, tol);
    EXPECT_NEAR(AreaOf(a.Intersect(a, kAcc)), aa, tol);
    EXPECT_NEAR(AreaOf(a.Difference(a, kAcc)), 0, tol);
    double pieces = 0;
    for (const Polygon& p : a.SplitIntoHolelessPolygons()) pieces += p.GetArea().GetValue();
    EXPECT_NEAR(pieces, aa, tol);
  }
}

TEST(PolygonSetBoolean, ManyOverlappingShapesUniteLikeTheirMerge) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> u(0, 1);
  // Discs; discs among tapered traces with round caps (straight sides, half
  // circles) and squares sharing sides; discs among traces of one width, free
  // or on a lattice where they share straight sides and cap centres.
  for (const int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind == 0 ? "discs" : kind == 1 ? "tapered traces" : "traces of one width");
    std::vector<Polygon> shapes;
    for (int i = 0; i < 60; ++i) {
      const double x = 30 * u(rng), y = 30 * u(rng);
      if (kind == 0 || i % 3 == 0) shapes.push_back(Disc(x, y, 1 + 3 * u(rng)));
      else if (kind == 1 && i % 3 == 1)
        shapes.push_back(GetThickSegmentPolygon_G(Segment(Point(x, y), Point(x + 12 * u(rng) - 6, y + 12 * u(rng) - 6)),
                                                  Unit(1 + u(rng)), false, Unit(1 + u(rng)), false));
      else if (kind == 1) shapes.push_back(Square(std::floor(x / 3) * 3, std::floor(y / 3) * 3, 3));
      else if (i % 3 == 1)
        shapes.push_back(GetThickSegmentPolygon_G(Segment(Point(x, y), Point(x + 12 * u(rng) - 6, y + 12 * u(rng) - 6)),
                                                  Unit(2), false, Unit(2), false));
      else {
        const double x0 = std::floor(x / 4) * 4, y0 = std::floor(y / 2) * 2;
        shapes.push_back(GetThickSegmentPolygon_G(Segment(Point(x0, y0), Point(x0 + 4, y0)), Unit(2), false, Unit(2), false));
      }
    }
    // One flat graph over the whole set, against the union of its halves
    // (each merged by halves down to pairs).
    AssertRecorder asserts;
    const PolygonWithHolesCollection merged = PolygonCollection(shapes).Merge(kAcc);
    const std::vector<Polygon> low(shapes.begin(), shapes.begin() + 30), high(shapes.begin() + 30, shapes.end());
    const PolygonWithHolesCollection united = PolygonWithHolesCollection()
                                                  .UnitePolygons(low, kAcc)
                                                  .Unite(PolygonWithHolesCollection().UnitePolygons(high, kAcc), kAcc);
    EXPECT_EQ(asserts.Count(), 0u);
    ExpectValidSet(merged, kAcc);
    ExpectValidSet(united, kAcc);
    EXPECT_NEAR(AreaOf(merged), AreaOf(united), 1e-8 * AreaOf(united));
    EXPECT_EQ(merged.size(), united.size());
    EXPECT_EQ(merged.GetHoleCount(), united.GetHoleCount());
  }
}

// Operands that only touch (a shared stretch of edge, a vertex on an edge,
// corners, arcs, a piece in a hole touching it) cross by their relation but
// share no area: their intersection is empty, the other operations lose and
// add nothing, and nothing is reported, in every operand form and order.
TEST(PolygonWithHolesBoolean, OperandsThatOnlyTouchShareNothingAndReportNothing) {
  const Polygon diamond(std::vector<Point>{{8, 4}, {10, 2}, {12, 4}, {10, 6}}, true);
  struct Case {
    const char* name;
    PolygonWithHoles a, b;
  };
  const Case cases[] = {
      {"shared stretch of edge", Region(Square(0, 0, 8)), Region(Rect(8, 2, 4, 4))},
      {"whole edge shared", Region(Square(0, 0, 8)), Region(Rect(8, 0, 4, 8))},
      {"vertex on an edge", Region(Square(0, 0, 8)), Region(diamond)},
      {"corner on a corner", Region(Square(0, 0, 8)), Region(Square(8, 8, 4))},
      {"two discs", Region(Disc(0, 0, 4)), Region(Disc(8, 0, 4))},
      {"disc on an edge", Region(Square(0, 0, 8)), Region(Disc(12, 4, 4))},
      {"in a hole, a shared stretch", Region(Square(0, 0, 12), {Square(3, 3, 6)}), Region(Rect(3, 4, 3, 2))},
      {"in a round hole, a point", Region(Square(0, 0, 12), {Disc(6, 6, 3)}), Region(Disc(4, 6, 1))},
  };
  const PolygonWithHoles far = Region(Square(40, 0, 2));
  for (const Case& k : cases) {
    for (const bool swapped : {false, true}) {
      const PolygonWithHoles& x = swapped ? k.b : k.a;
      const PolygonWithHoles& y = swapped ? k.a : k.b;
      SCOPED_TRACE(std::string(k.name) + (swapped ? ", swapped" : ""));
      AssertRecorder asserts;
      const double ax = x.GetArea().GetValue(), ay = y.GetArea().GetValue();
      const PolygonWithHolesCollection cx(x), cy(y);
      const PolygonWithHolesCollection cx_far(std::vector<PolygonWithHoles>{x, far});
      EXPECT_TRUE(x.Intersect(y, kAcc).empty());
      EXPECT_TRUE(cx.Intersect(cy, kAcc).empty());
      EXPECT_TRUE(cx.Intersect(y, kAcc).empty());
      EXPECT_TRUE(cx_far.Intersect(cy, kAcc).empty());
      if (!y.HasHoles()) {
        EXPECT_TRUE(x.Intersect(y.GetOutline(), kAcc).empty());
        EXPECT_TRUE(cx.Intersect(y.GetOutline(), kAcc).empty());
        const PolygonCollection py(std::vector<Polygon>{y.GetOutline(), far.GetOutline()});
        EXPECT_NEAR(AreaOf(cx.Intersect(py, kAcc)), 0, 1e-9);
      }
      if (!x.HasHoles() && !y.HasHoles()) {
        EXPECT_TRUE(x.GetOutline().Intersect(y.GetOutline(), kAcc).empty());
      }
      EXPECT_NEAR(AreaOf(x.Difference(y, kAcc)), ax, 1e-9 * ax);
      EXPECT_NEAR(AreaOf(cx_far.Difference(cy, kAcc)), ax + 4, 1e-9 * ax);
      EXPECT_NEAR(AreaOf(x.Unite(y, kAcc)), ax + ay, 1e-9 * (ax + ay));
      EXPECT_NEAR(AreaOf(cx_far.Unite(cy, kAcc)), ax + ay + 4, 1e-9 * (ax + ay));
      EXPECT_NEAR(AreaOf(x.SymmetricDifference(y, kAcc)), ax + ay, 1e-9 * (ax + ay));
      EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
    }
  }
}

}  // namespace
}  // namespace geom

namespace geom {
namespace {

TEST(PolygonWithHolesClip, SegmentThroughAHoleGivesTwoPieces) {
  const PolygonWithHoles frame = Region(Square(0, 0, 10), {Square(4, 4, 2)});
  const std::vector<Segment> s = frame.ClipSegment(Segment(Point(-1, 5), Point(11, 5)), kAcc);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_TRUE(s[0].IsEqualTo(Segment(Point(0, 5), Point(4, 5)), 1e-12));
  EXPECT_TRUE(s[1].IsEqualTo(Segment(Point(6, 5), Point(10, 5)), 1e-12));
  // Inside whole: itself; far: nothing; a touch at a corner: one point piece.
  EXPECT_EQ(frame.ClipSegment(Segment(Point(1, 1), Point(2, 1)), kAcc).size(), 1u);
  EXPECT_TRUE(frame.ClipSegment(Segment(Point(20, 1), Point(22, 1)), kAcc).empty());
  const std::vector<Segment> touch = frame.ClipSegment(Segment(Point(9, 11), Point(11, 9)), kAcc);
  ASSERT_EQ(touch.size(), 1u);
  EXPECT_EQ(touch[0].GetStart(), touch[0].GetEnd());
  EXPECT_EQ(frame.ClipLine(Line(Point(0, 5), Point(1, 5)), kAcc).size(), 2u);
}

double LengthOf(const std::vector<Arc>& arcs) {
  double l = 0;
  for (const Arc& a : arcs) l += a.GetLength().GetValue();
  return l;
}

TEST(PolygonWithHolesClip, ArcsCirclesAndContoursThroughAHole) {
  AssertRecorder rec;
  // The square [0, 10]^2 with the round hole of radius 1 about (5, 5).
  const PolygonWithHoles frame = Region(Square(0, 0, 10), {Disc(5, 5, 1)});
  // The upper half of the circle of radius 3 about (5, 2): in and out of the
  // hole once (it crosses the hole's circle twice), so two pieces.
  const Circumference around(Point(5, 2), 3);
  const Arc upper(around, Azimuth(k_Degrees, 0), Azimuth(k_Degrees, 180), k_CCW);
  const std::vector<Arc> pieces = frame.ClipArc(upper, kAcc);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_TRUE(pieces.front().GetStart().IsEqualTo(upper.GetStart(), 1e-12));
  EXPECT_TRUE(pieces.back().GetEnd().IsEqualTo(upper.GetEnd(), 1e-12));
  // What the hole takes: the part of the arc within 1 of (5, 5).
  const std::vector<Arc> in_hole = Disc(5, 5, 1).ClipArc(upper, kAcc);
  EXPECT_NEAR(LengthOf(pieces), upper.GetLength().GetValue() - LengthOf(in_hole), 1e-9);
  // A straight arc is clipped as its chord: two pieces either side of the hole.
  EXPECT_EQ(frame.ClipArc(Arc(Point(-1, 5), Point(11, 5)), kAcc).size(), 2u);
  EXPECT_TRUE(frame.ClipArc(Arc(Segment(Point(20, 0), Point(22, 0)), Unit(-0.5)), kAcc).empty());

  // Circles: inside the region and no hole, whole; around everything or in
  // the hole, nothing; through the hole, arcs.
  const std::vector<ArcOrCircumference> whole = frame.ClipCircumference(Circumference(Point(2, 2), 1), kAcc);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_FALSE(whole[0].HoldsArc());
  EXPECT_TRUE(frame.ClipCircumference(Circumference(Point(5, 5), 20), kAcc).empty());
  EXPECT_TRUE(frame.ClipCircumference(Circumference(Point(5, 5), 0.5), kAcc).empty());
  const std::vector<ArcOrCircumference> cut = frame.ClipCircumference(around, kAcc);
  ASSERT_FALSE(cut.empty());
  double length = 0;
  for (const ArcOrCircumference& p : cut) {
    ASSERT_TRUE(p.HoldsArc());
    length += p.GetArc().GetLength().GetValue();
  }
  double hole_part = 0;
  for (const ArcOrCircumference& p : Disc(5, 5, 1).ClipCircumference(around, kAcc)) hole_part += p.GetArc().GetLength().GetValue();
  // The circle runs below the square's bottom too (y from -1 to 5).
  double outside = 0;
  for (const ArcOrCircumference& p : Rect(-5, -5, 20, 5).ClipCircumference(around, kAcc))
    outside += p.GetArc().GetLength().GetValue();
  EXPECT_NEAR(length, 2 * k_Pi * 3 - hole_part - outside, 1e-9);

  // A contour: one record per inside piece, each naming the edge it came from.
  const PolyArc path(k_Open, std::vector<Arc>{Arc(Point(-1, 5), Point(11, 5)), Arc(Point(11, 5), Point(11, 8))});
  const std::vector<PolyArcIntersection> records = frame.ClipPolyArc(path, kAcc);
  ASSERT_EQ(records.size(), 2u);
  for (const PolyArcIntersection& r : records) {
    EXPECT_TRUE(r.m_SameOrientation);
    EXPECT_EQ(*r.m_OtherEdge, path.GetEdges().front());
  }
  EXPECT_EQ(rec.Count(), 0u);
}

TEST(PolygonWithHolesClip, OverlappingElementsGiveNoPieceTwice) {
  // Two overlapping squares as one set: a segment across both comes back as
  // one piece, not as two overlapping ones; the same for a polygon set.
  const PolygonWithHolesCollection set(std::vector<PolygonWithHoles>{Region(Square(0, 0, 4)), Region(Square(2, 0, 4))});
  const Segment across(Point(-1, 1), Point(7, 1));
  const std::vector<Segment> pieces = set.ClipSegment(across, kAcc);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(pieces[0].IsEqualTo(Segment(Point(0, 1), Point(6, 1)), 1e-12));
  const PolygonCollection polygons(std::vector<Polygon>{Square(0, 0, 4), Square(2, 0, 4)});
  EXPECT_EQ(polygons.ClipSegment(across, kAcc).size(), 1u);
  EXPECT_EQ(set.ClipLine(Line(Point(0, 1), Point(1, 1)), kAcc).size(), 1u);
  const Arc bow(Segment(Point(-1, 1), Point(7, 1)), Unit(-0.5));
  EXPECT_EQ(set.ClipArc(bow, kAcc).size(), 1u);
  EXPECT_EQ(polygons.ClipArc(bow, kAcc).size(), 1u);
  // Apart elements: pieces ordered along the segment, whatever the set's order.
  const PolygonWithHolesCollection apart(std::vector<PolygonWithHoles>{Region(Square(5, 0, 1)), Region(Square(0, 0, 1))});
  const std::vector<Segment> ordered = apart.ClipSegment(Segment(Point(-1, 0.5), Point(7, 0.5)), kAcc);
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_LT(ordered[0].GetStart().m_X, ordered[1].GetStart().m_X);
  // A circle in one element whole; one around the set, nothing.
  EXPECT_EQ(set.ClipCircumference(Circumference(Point(3, 2), 1), kAcc).size(), 1u);
  EXPECT_TRUE(set.ClipCircumference(Circumference(Point(3, 2), 30), kAcc).empty());
  EXPECT_EQ(polygons.ClipCircumference(Circumference(Point(3, 2), 1), kAcc).size(), 1u);
}

TEST(PolygonWithHolesClip, ScanLinesLieOnTheGridAndRespectTheirLimits) {
  const PolygonWithHoles frame = Region(Square(0, 0, 10), {Square(4, 4, 2)});
  const std::vector<Segment> lines = frame.GetScanLineSegments(0.5, 1, Box(-5, -5, 15, 15), 100);
  // Lines at 0.5 .. 9.5; those at 4.5 and 5.5 are cut by the hole.
  EXPECT_EQ(lines.size(), 12u);
  for (const Segment& s : lines) {
    const double k = s.GetStart().m_Y - 0.5;
    EXPECT_EQ(k, std::round(k));
  }
  // A region missing the grown box: no lines.
  EXPECT_TRUE(frame.GetScanLineSegments(0, 1, Box(50, 50, 60, 60), 100).empty());
  try {
    frame.GetScanLineSegments(0.5, 1, Box(-5, -5, 15, 15), 5);
    ADD_FAILURE() << "no throw";
  } catch (Exception e) {
    EXPECT_EQ(e, k_LimitExceeded);
  }
  {
    AssertRecorder asserts;
    EXPECT_TRUE(frame.GetScanLineSegments(0, 0, Box(-5, -5, 15, 15), 100).empty());
    EXPECT_TRUE(frame.GetScanLineSegments(0, -1, Box(-5, -5, 15, 15), 100).empty());
    EXPECT_EQ(asserts.Count(), 2u);
  }
  const PolygonWithHolesCollection two(std::vector<PolygonWithHoles>{frame, Region(Square(20, 0, 2))});
  EXPECT_EQ(two.GetScanLineSegments(0.5, 1, Box(-5, -5, 25, 15), 100).size(), 14u);
}

// The count is on the pieces really added: an element or a line that adds
// nothing never breaks it, only a piece beyond it throws.
TEST(PolygonWithHolesClip, ScanLinesThrowOnlyForAPieceBeyondTheCount) {
  auto count = [](const auto& shape, const Box& region, int max_count) -> int {
    try {
      return static_cast<int>(shape.GetScanLineSegments(0.5, 1, region, max_count).size());
    } catch (Exception e) {
      EXPECT_EQ(e, k_LimitExceeded);
      return -1;
    }
  };
  const PolygonWithHolesCollection apart(
      std::vector<PolygonWithHoles>{Region(Square(0, 0, 10)), Region(Square(100, 100, 10))});
  // A wedge whose part inside the region is thin: most lines of the window
  // pass above it.
  const PolygonWithHoles wedge = Region(Polygon(std::vector<Point>{{0, 0}, {100, 0}, {0, 100}}, true));
  const PolygonWithHolesCollection wedges(std::vector<PolygonWithHoles>{wedge, Region(Square(300, 0, 5))});
  struct Case {
    const char* name;
    int got;
    int expected;  // -1: throws
  };
  const Case cases[] = {
      {"the second element outside the region", count(apart, Box(-5, -5, 20, 20), 10), 10},
      {"one piece too many", count(apart, Box(-5, -5, 20, 20), 9), -1},
      {"both elements, exactly the count", count(apart, Box(-5, -5, 120, 120), 20), 20},
      {"both elements, one short", count(apart, Box(-5, -5, 120, 120), 19), -1},
      {"a thin part of a tall window", count(wedge, Box(60, -5, 110, 110), 40), 40},
      {"a thin part of a tall window, one short", count(wedge, Box(60, -5, 110, 110), 39), -1},
      {"a thin part, then an element outside", count(wedges, Box(60, -5, 110, 110), 40), 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
  // The thin part's lines are those of the whole window.
  const std::vector<Segment> thin = wedge.GetScanLineSegments(0.5, 1, Box(60, -5, 110, 110), 40);
  const std::vector<Segment> all = wedge.GetScanLineSegments(0.5, 1, Box(60, -5, 110, 110), 1000);
  EXPECT_EQ(thin, all);
}

TEST(PolygonWithHolesClip, DiscretisedHolesRunReversed) {
  const PolygonWithHoles frame = Region(Square(0, 0, 10), {Disc(5, 5, 2)});
  const std::vector<std::vector<Point>> lists = frame.DiscretizeByError(0.01, false, 10000);
  ASSERT_EQ(lists.size(), 2u);
  double twice = 0;
  const std::vector<Point>& h = lists[1];
  for (size_t i = 0; i < h.size(); ++i) {
    const Point& p = h[i];
    const Point& q = h[(i + 1) % h.size()];
    twice += p.m_X * q.m_Y - q.m_X * p.m_Y;
  }
  EXPECT_LT(twice, 0);  // clockwise
  EXPECT_THROW(frame.DiscretizeByError(0.01, false, -1), Exception);
  EXPECT_THROW(frame.DiscretizeByError(0.01, false, 10), Exception);
}

// An empty intersection of operands that share area is still reported:
// squares 8e-200 wide overlapping in a quarter, whose graph gives nothing
// (their squared lengths underflow); the middle of the overlap lies deep in
// both. Should the graph one day give the overlap, nothing is reported.
TEST(PolygonWithHolesBoolean, AnEmptyIntersectionOfOperandsSharingAreaIsReported) {
  const double s = 1e-200;
  const PolygonWithHoles a = Region(Square(0, 0, 8 * s)), b = Region(Square(4 * s, 4 * s, 8 * s));
  const Unit accuracy = std::max(a.GetEpsilon(), b.GetEpsilon());
  ASSERT_EQ(a.GetRelationTo(b, accuracy), k_Intersecting);
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped" : "in order");
    AssertRecorder asserts;
    const PolygonWithHolesCollection r = swapped ? b.Intersect(a, accuracy) : a.Intersect(b, accuracy);
    EXPECT_EQ(asserts.Conditions(), r.empty() ? std::vector<std::string>{"!ret.empty()"} : std::vector<std::string>());
  }
}

}  // namespace
}  // namespace geom
