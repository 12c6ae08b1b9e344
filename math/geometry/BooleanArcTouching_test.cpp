// The four Boolean operations of shapes with arcs that share arcs or touch:
// a disc filling the round notch it made, a disc whose small hole touches
// its rim against that hole, a notched disc and a triangle at the notch,
// discs with holes tangent outside at a vertex. Operands are built with the
// library's own calls (circles from their diameters, arcs from chords and
// centres) and made valid by its repair, as a user would. Each result is
// checked in every operand form (polygons, polygons with holes, sets), both
// ways round, at accuracies from the operands' own epsilon up to 1e-6 of
// their size: its area against the closed form, and at sample points off
// every boundary against membership in the operands' discs and straight
// contours (a winding count, WindingReference_test.h). No assertion report
// is allowed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcSet.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolyArcIntersection.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHoles.h"
#include "math/geometry/PolygonWithHolesCollection.h"
#include "math/geometry/WindingReference_test.h"
#include "math/geometry/WindingShapes_test.h"

namespace geom {
namespace {

const double kPi = std::acos(-1.0);
const char* const kOpNames[] = {"union", "intersection", "symmetric difference", "difference"};
const char* const kFormNames[] = {"polygons", "polygons with holes", "sets"};

using Membership = std::function<bool(double, double)>;

// An operand: the set the repair made, and which points it holds.
struct Operand {
  PolygonWithHolesCollection set;
  Membership holds;
  double area;
};

bool Keeps(int op, bool in_a, bool in_b) {
  switch (op) {
    case 0: return in_a || in_b;
    case 1: return in_a && in_b;
    case 2: return in_a != in_b;
    default: return in_a && !in_b;
  }
}

bool InDisc(double x, double y, const Point& c, double r) {
  const double dx = x - c.m_X, dy = y - c.m_Y;
  return dx * dx + dy * dy < r * r;
}

// The area of the part of a disc of radius r beyond a chord at distance d
// from its centre.
double CircularSegment(double r, double d) { return r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d); }

// A disc as n counter-clockwise arcs, the first starting at angle t0.
Polygon DiscOfArcs(const Point& c, double r, int n, double t0) {
  std::vector<Point> v;
  for (int k = 0; k < n; ++k) {
    const double t = t0 + 2 * kPi * k / n;
    v.emplace_back(c.m_X + r * std::cos(t), c.m_Y + r * std::sin(t));
  }
  std::vector<Arc> edges;
  for (int k = 0; k < n; ++k) edges.emplace_back(Segment(v[k], v[(k + 1) % n]), k_CCW, c);
  return Polygon(edges, false);
}

// The disc on the diameter from s to t as its two counter-clockwise halves.
Polygon DiscOfHalves(const Point& s, const Point& t) {
  const Point c = Circle(s, t).GetCenter();
  return Polygon(std::vector<Arc>{Arc(Segment(s, t), k_CCW, c), Arc(Segment(t, s), k_CCW, c)}, false);
}

PolygonWithHolesCollection Repaired(const Polygon& outline, const std::vector<Polygon>& holes, const Unit& accuracy) {
  return PolygonWithHoles(outline, PolygonCollection(holes)).MakePolygonsWithHoles(accuracy);
}

// Operation `op` on a and b as polygons (form 0: their first outlines),
// polygons with holes (1: their first elements) or sets (2).
PolygonWithHolesCollection Run(int form, int op, const PolygonWithHolesCollection& a,
                               const PolygonWithHolesCollection& b, const Unit& acc) {
  return winding_reference::RunForm(a, b, op, form, acc);
}

// Whether the element holds the point: inside its outline and in none of
// its holes, each contour asked on its own (a region's point index would be
// built for every result, far dearer than the few points asked here).
// -1 when a count is undecided (the point level with a vertex).
int Holds(const PolygonWithHoles& e, const Point& p, const Unit& acc) {
  const OptionalValue_T<int> outline = e.GetOutline().GetPolyArc().GetQuadrantCount(p, acc);
  if (!outline.m_Success) return -1;
  if (outline.m_Value != 4) return 0;
  for (const Polygon& h : e.GetHoles()) {
    const OptionalValue_T<int> hole = h.GetPolyArc().GetQuadrantCount(p, acc);
    if (!hole.m_Success) return -1;
    if (hole.m_Value != 0) return 0;
  }
  return 1;
}

bool IsOneElement(const PolygonWithHolesCollection& c) { return c.size() == 1; }
bool IsOnePolygon(const PolygonWithHolesCollection& c) { return c.size() == 1 && !c.begin()->HasHoles(); }

// Every operation on a and b in every form that fits them, at accuracy acc:
// no report, the area of the closed form (the operands' areas and that of
// their common part), outlines counter-clockwise, and at seeded points whose
// memberships do not change within a small step, exactly one element holding
// each point the operation keeps and none holding any other.
void ExpectOperations(const Operand& a, const Operand& b, double common, const Unit& acc, unsigned seed) {
  const Box box = a.set.GetBBox().GetUnion(b.set.GetBBox());
  const double size = std::max(
      {std::fabs(box.GetMinX()), std::fabs(box.GetMaxX()), std::fabs(box.GetMinY()), std::fabs(box.GetMaxY())});
  // The accuracy may move every boundary by itself.
  const double perimeter = 2 * (box.GetXRange().GetLength() + box.GetYRange().GetLength()) * 4;
  const double tolerance = 1e-9 * size * size + perimeter * acc.GetValue();
  const double areas[4] = {a.area + b.area - common, common, a.area + b.area - 2 * common, a.area - common};
  for (int form = 0; form < 3; ++form) {
    if (form == 0 && !(IsOnePolygon(a.set) && IsOnePolygon(b.set))) continue;
    if (form == 1 && !(IsOneElement(a.set) && IsOneElement(b.set))) continue;
    for (int op = 0; op < 4; ++op) {
      SCOPED_TRACE(std::string(kOpNames[op]) + " of " + kFormNames[form]);
      AssertRecorder rec;
      const PolygonWithHolesCollection r = Run(form, op, a.set, b.set, acc);
      EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
      EXPECT_NEAR(r.GetArea().GetValue(), areas[op], tolerance);
      for (const PolygonWithHoles& e : r) {
        EXPECT_GT(e.GetOutline().GetPolyArc().GetSignedArea().GetValue(), 0);
        // A contour passes a point where the region touches itself as a
        // vertex, where it is cut into loops: none touches itself.
        EXPECT_FALSE(e.GetOutline().GetPolyArc().IsSelfIntersecting(acc));
        for (const Polygon& h : e.GetHoles()) EXPECT_FALSE(h.GetPolyArc().IsSelfIntersecting(acc));
      }
      std::mt19937 rng(seed);
      std::uniform_real_distribution<double> x(box.GetMinX() - 1, box.GetMaxX() + 1);
      std::uniform_real_distribution<double> y(box.GetMinY() - 1, box.GetMaxY() + 1);
      const double step = 1e-3 * size;
      int wrong = 0;
      for (int k = 0; k < 150; ++k) {
        const double px = x(rng), py = y(rng);
        const bool in_a = a.holds(px, py), in_b = b.holds(px, py);
        bool clear = true;
        for (int d = 0; d < 8 && clear; ++d) {
          const double qx = px + step * std::cos(d * kPi / 4), qy = py + step * std::sin(d * kPi / 4);
          clear = a.holds(qx, qy) == in_a && b.holds(qx, qy) == in_b;
        }
        if (!clear) continue;
        int holding = 0;
        bool decided = true;
        for (const PolygonWithHoles& e : r) {
          const int h = Holds(e, Point(px, py), acc);
          decided = decided && h >= 0;
          holding += h > 0;
        }
        if (!decided) continue;
        if (holding != (Keeps(op, in_a, in_b) ? 1 : 0) && ++wrong <= 3)
          ADD_FAILURE() << holding << " elements hold (" << px << ", " << py << ")";
      }
    }
  }
}

// The accuracies asked: the operands' own epsilon, then up to 1e-6 of
// their size.
std::vector<Unit> Accuracies(const PolygonWithHolesCollection& a, const PolygonWithHolesCollection& b,
                             const std::vector<double>& factors = {1e-12, 1e-9, 1e-6}) {
  const Unit eps = a.GetEpsilon() > b.GetEpsilon() ? a.GetEpsilon() : b.GetEpsilon();
  const Box box = a.GetBBox().GetUnion(b.GetBBox());
  const double size = std::max(
      {std::fabs(box.GetMinX()), std::fabs(box.GetMaxX()), std::fabs(box.GetMinY()), std::fabs(box.GetMaxY())});
  std::vector<Unit> ret{eps};
  for (double f : factors)
    if (Unit(f * size) > eps) ret.emplace_back(f * size);
  return ret;
}

void ExpectBothWays(const Operand& a, const Operand& b, double common, const Unit& acc, unsigned seed) {
  {
    SCOPED_TRACE("first with second");
    ExpectOperations(a, b, common, acc, seed);
  }
  SCOPED_TRACE("second with first");
  ExpectOperations(b, a, common, acc, seed);
}

// The quadrilateral (11,0) (12,0) (12,12) (0,12) with the disc on the
// diameter (3,6)-(9,6) as a hole, which crosses the side from (0,12) to
// (11,0): the repair makes the hole a round notch in the outline. The disc
// fills the notch: the two share the notch's arc and nothing else.
TEST(BooleanArcTouching, DiscFillingItsRoundNotch) {
  const std::vector<Point> quad{{11, 0}, {12, 0}, {12, 12}, {0, 12}};
  const Polygon disc(Circle(Point(3, 6), Point(9, 6)));
  const Point c(6, 6);
  const double r = 3;
  // The side's line 12 x + 11 y = 132 runs at 6 / sqrt(265) from the centre,
  // which lies on the quadrilateral's side of it.
  const double beyond = CircularSegment(r, 6 / std::sqrt(265.0));
  const winding_reference::Contour q{{11, 0}, {12, 0}, {12, 12}, {0, 12}};
  const Operand b{PolygonWithHolesCollection(disc), [&](double x, double y) { return InDisc(x, y, c, r); },
                  kPi * r * r};
  const PolygonWithHolesCollection plain(PolygonWithHoles(Polygon(quad, true), PolygonCollection()));
  for (const Unit& acc : Accuracies(plain, b.set)) {
    SCOPED_TRACE(testing::Message() << "accuracy " << acc.GetValue());
    const Operand a{Repaired(Polygon(quad, true), {disc}, acc),
                    [&](double x, double y) { return winding_reference::Winding(q, x, y) != 0 && !InDisc(x, y, c, r); },
                    78 - (kPi * r * r - beyond)};
    ASSERT_TRUE(IsOnePolygon(a.set)) << "the repair made no notch";
    ExpectBothWays(a, b, 0, acc, 1);
  }
}

// The disc of radius about 4 on the diameter from (7,0) to
// (8.5689,7.8446), with a hole of radius about 0.5 on the diameter from
// (7,0) an eighth of the way along: the hole touches the rim at (7,0).
struct TouchingHole {
  Point p{7, 0}, q{8.5689, 7.8446};
  Point h = p + (q - p) * (1.0 / 8);
  Circle disc{p, q};
  Circle hole{p, h};
  bool InDisc(double x, double y) const { return geom::InDisc(x, y, disc.GetCenter(), disc.GetRadius().GetValue()); }
  bool InHole(double x, double y) const { return geom::InDisc(x, y, hole.GetCenter(), hole.GetRadius().GetValue()); }
  double DiscArea() const { return kPi * disc.GetRadius().GetSquare().GetValue(); }
  double HoleArea() const { return kPi * hole.GetRadius().GetSquare().GetValue(); }
  // The disc with the hole as a notch, its two outline vertices 3e-8 apart
  // round (7,0): what the repair once made of the hole as two halves, when
  // the tangent circles' touch came out as two crossings that far apart. A
  // user's shape may still hold it.
  Polygon Notched() const {
    const Point n1(6.999999985388202, 2.9223225441203959e-09), n2(7.000000014611798, -2.9223221000311861e-09);
    const Point m(7.1961124999999999, 0.98057499999999997);
    return Polygon(
        std::vector<Arc>{Arc(Segment(n1, m), Unit(0.49999685335987737)), Arc(Segment(m, n2), Unit(0.49999685335987726)),
                         Arc(Segment(n2, q), Unit(-3.9999748790330827)),
                         Arc(Segment(q, n1), Unit(-3.9999748790330827))},
        false);
  }
};

// The hole as one full circle, or as two halves starting at the touch point
// (rounding puts their circles a hair across each other), stays through
// the repair a hole that touches the outline; the notch an earlier repair
// made of it is asked as well. Each against the disc the hole leaves.
TEST(BooleanArcTouching, DiscWhoseHoleTouchesItsRimAgainstThatHole) {
  const TouchingHole t;
  for (const int form : {0, 1, 2}) {
    SCOPED_TRACE(form == 0 ? "hole of one circle" : form == 1 ? "hole of two halves" : "the notch");
    const Polygon outline = form == 1 ? DiscOfHalves(t.p, t.q) : Polygon(t.disc);
    const Polygon hole = form == 1 ? DiscOfHalves(t.p, t.h) : Polygon(t.hole);
    const Operand b{PolygonWithHolesCollection(hole), [&](double x, double y) { return t.InHole(x, y); }, t.HoleArea()};
    const PolygonWithHolesCollection plain(outline);
    for (const Unit& acc : Accuracies(plain, b.set)) {
      // The notch's mouth, 3e-8 wide, closes at a coarser accuracy.
      if (form == 2 && acc > Unit(1e-8)) continue;
      SCOPED_TRACE(testing::Message() << "accuracy " << acc.GetValue());
      const Operand a{form == 2 ? PolygonWithHolesCollection(t.Notched()) : Repaired(outline, {hole}, acc),
                      [&](double x, double y) { return t.InDisc(x, y) && !t.InHole(x, y); },
                      t.DiscArea() - t.HoleArea()};
      ASSERT_EQ(a.set.size(), 1u);
      ExpectBothWays(a, b, 0, acc, 2);
    }
  }
}

// The triangle (7,0) (2,1) (3,0), whose side from (7,0) runs along the
// disc's tangent there, and the disc whose hole touches its rim at (7,0):
// as the notch (its two vertices 3e-8 apart at the triangle's vertex), and
// as the repair makes it of the hole as two halves.
TEST(BooleanArcTouching, NotchedDiscAndTriangleAtTheNotch) {
  const TouchingHole t;
  const winding_reference::Contour tri{{7, 0}, {2, 1}, {3, 0}};
  const Operand a{PolygonWithHolesCollection(Polygon(std::vector<Point>{{7, 0}, {2, 1}, {3, 0}}, true)),
                  [&](double x, double y) { return winding_reference::Winding(tri, x, y) != 0; }, 2};
  const PolygonWithHolesCollection plain(DiscOfHalves(t.p, t.q));
  for (const bool notch : {true, false}) {
    SCOPED_TRACE(notch ? "the notch" : "through the repair");
    for (const Unit& acc : Accuracies(plain, a.set)) {
      // The notch's mouth, 3e-8 wide, closes at a coarser accuracy.
      if (notch && acc > Unit(1e-8)) continue;
      SCOPED_TRACE(testing::Message() << "accuracy " << acc.GetValue());
      const Operand b{notch ? PolygonWithHolesCollection(t.Notched())
                            : Repaired(DiscOfHalves(t.p, t.q), {DiscOfHalves(t.p, t.h)}, acc),
                      [&](double x, double y) { return t.InDisc(x, y) && !t.InHole(x, y); },
                      t.DiscArea() - t.HoleArea()};
      ASSERT_EQ(b.set.size(), 1u);
      ExpectBothWays(a, b, 0, acc, 3);
    }
  }
}

// A disc of n arcs with two small holes, and a disc of m arcs outside it,
// tangent at the first disc's vertex k.
struct TangentCase {
  int n;
  double t0, radius;
  int k, m;
  double other_radius;
};

TEST(BooleanArcTouching, DiscWithHolesAndDiscTangentOutsideAtAVertex) {
  const Point c(7, 7);
  const TangentCase cases[] = {
      {4, 5.1281327852112657, 4.7769304604547536, 2, 4, 1.017205183384212},
      {5, 1.1386169258424141, 2.6122530594788507, 1, 4, 3.0413985370272609},
      {4, 2.9949961348167089, 4.2390918924394434, 2, 5, 1.4331376061879295},
      {2, 1.3802449167421744, 3.5174995255449875, 1, 3, 1.4734652911227606},
  };
  for (const TangentCase& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.n << " arcs from " << tc.t0 << ", radius " << tc.radius << ", vertex " << tc.k
                                    << ", " << tc.m << " arcs of radius " << tc.other_radius);
    const Polygon outline = DiscOfArcs(c, tc.radius, tc.n, tc.t0);
    const Point v = outline.GetEdges()[static_cast<size_t>(tc.k)].GetStart();
    const Point c2 = c + (v - c) * ((tc.radius + tc.other_radius) / tc.radius);
    const double tk = tc.t0 + 2 * kPi * tc.k / tc.n;
    const Point h1 = c + Vector(0.3 * tc.radius, 0), h2 = c - Vector(0.3 * tc.radius, 0);
    const double hr = 0.2 * tc.radius;
    const std::vector<Polygon> holes{DiscOfArcs(h1, hr, 2, 1.0), DiscOfArcs(h2, hr, 3, 2.0)};
    const Operand b{PolygonWithHolesCollection(DiscOfArcs(c2, tc.other_radius, tc.m, tk + kPi)),
                    [&](double x, double y) { return InDisc(x, y, c2, tc.other_radius); },
                    kPi * tc.other_radius * tc.other_radius};
    const PolygonWithHolesCollection plain(outline);
    for (const Unit& acc : Accuracies(plain, b.set, {1e-9, 1e-6})) {
      SCOPED_TRACE(testing::Message() << "accuracy " << acc.GetValue());
      const Operand a{Repaired(outline, holes, acc),
                      [&](double x, double y) {
                        return InDisc(x, y, c, tc.radius) && !InDisc(x, y, h1, hr) && !InDisc(x, y, h2, hr);
                      },
                      kPi * (tc.radius * tc.radius - 2 * hr * hr)};
      ASSERT_EQ(a.set.size(), 1u);
      ExpectBothWays(a, b, 0, acc, 4);
    }
  }
}

// A disc of five arcs with a hole tangent to its rim at the disc's first
// vertex (the hole's halves start there), against that hole drawn as its
// own disc from other points. The hole's arc through the vertex and the
// rim's arc from it meet only there, a rounding apart from tangent; that
// touch was missed, the hole's disc was taken to hold the whole outline,
// and the union of the sets came out 13.63 for 62.30.
TEST(BooleanArcTouching, DiscWhoseHoleTouchesItsRimAtAVertexAgainstThatHole) {
  const Point v(3.768284657374299, 5.4283615340581228);
  const std::vector<Point> rim{v,
                               {5.9797932186672407, 5.0156966677236809},
                               {10.1065578178038, 9.7731821131887813},
                               {5.3490723723386981, 13.899946712325342},
                               {1.2223077732021386, 9.1424612668602414}};
  const double heights[] = {-0.14440028196501226, -1.30434288471531, -1.3043428847153105, -1.30434288471531,
                            -0.61106713033187299};
  std::vector<Arc> edges;
  for (size_t k = 0; k < rim.size(); ++k) edges.emplace_back(Segment(rim[k], rim[(k + 1) % 5]), Unit(heights[k]));
  const Polygon outline(edges, false);
  const Arc hole_half(
      Segment(Point(4.9463060943830897, 9.3750912983792158), Point(4.3638323876870073, 5.2506022155933625)),
      Unit(-2.0827077215137488));
  const Point hc = hole_half.GetCenter();
  const double hr = hole_half.GetRadius().GetValue();
  const Point oc = outline.GetEdges().front().GetCenter();
  const double orad = outline.GetEdges().front().GetRadius().GetValue();
  // The hole as two halves from the vertex, and as the other operand two
  // halves from elsewhere on the same circle.
  const Point far = hc + (hc - v);
  const Polygon hole(std::vector<Arc>{Arc(Segment(v, far), k_CCW, hc), Arc(Segment(far, v), k_CCW, hc)}, false);
  const Polygon other(
      std::vector<Arc>{hole_half, Arc(Segment(hole_half.GetEnd(), hole_half.GetStart()), hole_half.GetHeight())},
      false);
  const Operand a{PolygonWithHolesCollection(PolygonWithHoles(outline, PolygonCollection(std::vector<Polygon>{hole}))),
                  [&](double x, double y) { return InDisc(x, y, oc, orad) && !InDisc(x, y, hc, hr); },
                  kPi * (orad * orad - hr * hr)};
  const Operand b{PolygonWithHolesCollection(other), [&](double x, double y) { return InDisc(x, y, hc, hr); },
                  kPi * hr * hr};
  ASSERT_NEAR(outline.GetArea().GetValue(), kPi * orad * orad, 1e-9);
  for (const Unit& acc : Accuracies(a.set, b.set)) {
    SCOPED_TRACE(testing::Message() << "accuracy " << acc.GetValue());
    ExpectBothWays(a, b, 0, acc, 7);
  }
  {
    SCOPED_TRACE("accuracy 3.0888906670255275e-12");
    ExpectBothWays(a, b, 0, Unit(3.0888906670255275e-12), 7);
  }
}

// A disc with a hole of two arcs, and a disc of two arcs inside the hole
// that touches its rim at the hole's vertex: the crossings of the two circles
// come out a little over the accuracy from that vertex, and the hole and the
// inner disc must still be cut at the same points.
TEST(BooleanArcTouching, DiscTouchingTheRimOfAHoleFromInside) {
  const Point c(7.3870188666422836, 5.0568799990463678);
  const double radius = 4.6051058261594449, r = 2.6416380757621747, r2 = 2.0749716586193911;
  const double ta = 3.5390771530357124;
  const Point touch(c.m_X + r * std::cos(ta), c.m_Y + r * std::sin(ta));
  const Point c2 = c + (touch - c) * ((r - r2) / r);
  const Polygon outline(Circle(c, Unit(radius)));
  const Polygon hole = DiscOfArcs(c, r, 2, ta);
  const Operand b{PolygonWithHolesCollection(DiscOfArcs(c2, r2, 2, ta + 1.3)),
                  [&](double x, double y) { return InDisc(x, y, c2, r2); }, kPi * r2 * r2};
  std::vector<Unit> accuracies = Accuracies(PolygonWithHolesCollection(outline), b.set);
  accuracies.emplace_back(6.447587436475443e-08);
  for (const Unit& acc : accuracies) {
    SCOPED_TRACE(testing::Message() << "accuracy " << acc.GetValue());
    const Operand a{Repaired(outline, {hole}, acc),
                    [&](double x, double y) { return InDisc(x, y, c, radius) && !InDisc(x, y, c, r); },
                    kPi * (radius * radius - r * r)};
    ASSERT_EQ(a.set.size(), 1u);
    ExpectBothWays(a, b, 0, acc, 5);
  }
}

// The rectangle (1,1)-(13,9) with a disc hole crossing its top side, which
// the repair makes a round notch, and a smaller disc inside the notch's
// circle touching the notch from inside. The union keeps both whole,
// touching at one point: a disc whose edges' middles lie on the other
// element's contour (a whole circle halved opposite the touch) was taken
// to share its area.
TEST(BooleanArcTouching, DiscTouchingARoundNotchFromInside) {
  const Point c(6.5225837773575055, 7.7801666799087092);
  const double r = 3.19604509790372, r2 = 1.1715827537698302;
  const winding_reference::Contour rect{{1, 1}, {13, 1}, {13, 9}, {1, 9}};
  const Polygon outline(std::vector<Point>{{1, 1}, {13, 1}, {13, 9}, {1, 9}}, true);
  const Polygon hole(Circle(c, Unit(r)));
  // The notch's circle runs 1.22 above the top side.
  const double notch = kPi * r * r - CircularSegment(r, 9 - c.m_Y);
  struct Case {
    double ta;     // the touch point's angle on the notch's circle
    int arcs;      // the disc's arcs (1: a whole circle)
    double start;  // the disc's first vertex, from the touch point
  };
  for (const Case k : {Case{-0.134, 2, 0}, Case{-0.134, 1, 0}, Case{-0.9, 5, 0}, Case{0.5, 5, kPi}}) {
    const Point touch(c.m_X + r * std::cos(k.ta), c.m_Y + r * std::sin(k.ta));
    const Point c2 = c + (touch - c) * ((r - r2) / r);
    SCOPED_TRACE(testing::Message() << "touch at " << k.ta << ", disc of " << k.arcs << " arcs from " << k.start);
    const Polygon disc = k.arcs == 1 ? Polygon(Circle(c2, Unit(r2))) : DiscOfArcs(c2, r2, k.arcs, k.ta + k.start);
    const Operand b{PolygonWithHolesCollection(disc), [&](double x, double y) { return InDisc(x, y, c2, r2); },
                    kPi * r2 * r2};
    for (const Unit& acc : Accuracies(PolygonWithHolesCollection(outline), b.set)) {
      SCOPED_TRACE(testing::Message() << "accuracy " << acc.GetValue());
      const Operand a{
          Repaired(outline, {hole}, acc),
          [&](double x, double y) { return winding_reference::Winding(rect, x, y) != 0 && !InDisc(x, y, c, r); },
          96 - notch};
      ASSERT_TRUE(IsOnePolygon(a.set)) << "the repair made no notch";
      ExpectBothWays(a, b, 0, acc, 6);
    }
  }
}

// The contours of two touching operands split at their crossings stay
// valid: no cut within the accuracy of a vertex or of another cut (a piece
// of no length reads as a crossing), and the validity check can tell the
// touching points apart without a report.
TEST(BooleanArcTouching, TouchingContoursSplitAtTheirCrossings) {
  const TouchingHole t;
  for (const double acc : {1e-9, 1e-11}) {
    SCOPED_TRACE(acc);
    PolygonWithHoles a(t.Notched(), PolygonCollection());
    PolygonWithHoles b(DiscOfHalves(t.p, t.h), PolygonCollection());
    AssertRecorder rec;
    SplitPolygonsWithHolesAtCrossings_G(a, b, acc);
    EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
    for (const PolygonWithHoles* s : {&a, &b}) {
      for (const Arc& e : s->GetEdges()) EXPECT_FALSE(e.IsPoint(acc));
      EXPECT_TRUE(IsGoodPolygonContour_G(s->GetOutline().GetPolyArc(), acc));
    }
    EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
  }
}

// Two arc sets that run together along a stretch, or touch where their
// circles are tangent, come out of the mutual split cut at the same points:
// a vertex of one on the other (a full circle's start, the point where a
// full circle is halved, the touch point of tangent circles) cuts both.
TEST(BooleanArcTouching, MutualSplitCutsBothSetsAtTheSamePoints) {
  struct Case {
    const char* name;
    std::vector<Arc> a, b;
  };
  const Polygon quad(std::vector<Point>{{11, 0}, {12, 0}, {12, 12}, {0, 12}}, true);
  const Polygon disc(Circle(Point(3, 6), Point(9, 6)));
  const PolygonWithHolesCollection notched = Repaired(quad, {disc}, 1e-9);
  const Polygon tangent_a = DiscOfArcs(Point(7, 7), 2.6122530594788507, 5, 1.1386169258424141);
  const Point v = tangent_a.GetEdges()[1].GetStart();
  const Point c2 = Point(7, 7) + (v - Point(7, 7)) * ((2.6122530594788507 + 3.0413985370272609) / 2.6122530594788507);
  const Case cases[] = {
      {"a notch and the disc that fills it",
       notched.begin()->GetOutline().MergeConsecutiveArcs(5e-10).m_Value.GetEdges(), disc.GetEdges()},
      {"discs tangent at a vertex, each one full circle", tangent_a.MergeConsecutiveArcs(5e-10).m_Value.GetEdges(),
       DiscOfArcs(c2, 3.0413985370272609, 4, 1.1386169258424141 + 2 * kPi / 5 + kPi)
           .MergeConsecutiveArcs(5e-10)
           .m_Value.GetEdges()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Arc> a = c.a, b = c.b;
    SplitArcSetsMutually_G(a, b, 1e-9);
    // Every piece of one set that runs along the other has a piece of the
    // other with the same ends, the same way or the other.
    for (const auto& [x, y] : {std::pair(&a, &b), std::pair(&b, &a)}) {
      for (const Arc& e : *x) {
        // Along the other set: its middle on one of the other's pieces.
        Unit nearest(1);
        for (const Arc& f : *y) nearest = f.GetDistanceTo(e.GetMidPoint(), nearest);
        if (nearest > Unit(1e-9)) continue;
        bool same = false;
        for (const Arc& f : *y)
          same = same || f.GetStartEndSegment() == e.GetStartEndSegment() ||
                 f.GetStartEndSegment() == e.GetStartEndSegment().GetReversed();
        EXPECT_TRUE(same) << "a piece from (" << e.GetStart().m_X << ", " << e.GetStart().m_Y << ") to ("
                          << e.GetEnd().m_X << ", " << e.GetEnd().m_Y << ") has no partner";
      }
    }
  }
}

// A full circle cut at points is halved on its own circle: points of the
// circle stay within rounding of the pieces.
TEST(BooleanArcTouching, FullCircleCutIntoHalvesOnItsCircle) {
  const Point c(7, 7);
  const double r = 2.6122530594788507;
  const Arc circle = DiscOfArcs(c, r, 5, 1.1386169258424141).MergeConsecutiveArcs(5e-10).m_Value.GetEdges().front();
  ASSERT_TRUE(circle.IsFullCircle());
  const Point far(c.m_X + 10, c.m_Y + 10);
  const std::vector<Arc> pieces = circle.Split({far}, Unit(1e-9));
  ASSERT_EQ(pieces.size(), 2u);
  for (int k = 0; k < 64; ++k) {
    const Point on(c.m_X + r * std::cos(k * kPi / 32), c.m_Y + r * std::sin(k * kPi / 32));
    Unit best(1);
    for (const Arc& e : pieces) best = e.GetDistanceTo(on, best);
    EXPECT_LT(best.GetValue(), 1e-13 * r) << "at angle " << k * 180.0 / 32;
  }
}

// One disc inside another (or the same disc twice) whose boundaries coincide
// or touch at a vertex: every form of the union gives the outer disc as one
// element. The union of two polygons with holes merges them as a set first,
// and that merge asked only points inside the set's box exactly: a point of
// the boundary computed a rounding off the box's side read as outside every
// other element, so both operands came back whole, overlapping.
TEST(BooleanArcTouching, UnionOfADiscWithADiscInsideTouchingIt) {
  struct Case {
    const char* name;
    double scale;
    Polygon outer, inner;
    double area;  // of the outer disc, at scale 1
  };
  std::vector<Case> cases;
  for (const double s : {1.0, 1e-3}) {
    const Point c(7.4635385165642224 * s, 6.8498294373324775 * s);
    const double r = 3.6621866383909174;
    const Polygon whole(Circle(c, Unit(r * s)));
    const Polygon halves = DiscOfHalves(Point(-1.5 * s, 8 * s), Point(16 * s, 8 * s));
    cases.push_back({"the same disc twice, a whole circle", s, whole, whole, kPi * r * r});
    cases.push_back({"the same disc twice, as two halves", s, halves, halves, kPi * 8.75 * 8.75});
    cases.push_back({"the same disc, a whole circle and two halves", s, whole,
                     DiscOfHalves(Point(c.m_X - r * s, c.m_Y), Point(c.m_X + r * s, c.m_Y)), kPi * r * r});
    // The disc of radius 3 about (9, 6) as six arcs and that of radius 2
    // about (9, 5) as three, both from their lowest point (9, 3).
    cases.push_back({"a disc inside touching at a common vertex", s,
                     DiscOfArcs(Point(9 * s, 6 * s), 3 * s, 6, -kPi / 2),
                     DiscOfArcs(Point(9 * s, 5 * s), 2 * s, 3, -kPi / 2), kPi * 9});
  }
  // The same two discs with the vertices a generated run found them at.
  cases.push_back(
      {"a disc inside touching at a common vertex, as found", 1.0,
       Polygon(
           std::vector<Arc>{
               Arc(Segment(Point(9, 3), Point(11.598076211353316, 4.4999999999999982)), Unit(-0.40192378864668366)),
               Arc(Segment(Point(11.598076211353316, 4.4999999999999982),
                           Point(11.598076211353316, 7.4999999999999982)),
                   Unit(-0.40192378864668421)),
               Arc(Segment(Point(11.598076211353316, 7.4999999999999982), Point(9.0000000000000018, 9)),
                   Unit(-0.40192378864668421)),
               Arc(Segment(Point(9.0000000000000018, 9), Point(6.401923788646684, 7.4999999999999991)),
                   Unit(-0.40192378864668488)),
               Arc(Segment(Point(6.401923788646684, 7.4999999999999991), Point(6.4019237886466822, 4.5000000000000027)),
                   Unit(-0.4019237886466831)),
               Arc(Segment(Point(6.4019237886466822, 4.5000000000000027), Point(9, 3)), Unit(-0.40192378864668488))},
           false),
       Polygon(
           std::vector<Arc>{
               Arc(Segment(Point(9, 3), Point(10.732050807568879, 5.9999999999999982)), Unit(-0.99999999999999911)),
               Arc(Segment(Point(10.732050807568879, 5.9999999999999982), Point(7.2679491924311224, 6)),
                   Unit(-1.0000000000000009)),
               Arc(Segment(Point(7.2679491924311224, 6), Point(9, 3)), Unit(-0.99999999999999933))},
           false),
       kPi * 9});
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.name << " at scale " << k.scale);
    const PolygonWithHoles outer(k.outer, PolygonCollection()), inner(k.inner, PolygonCollection());
    const double area = k.area * k.scale * k.scale;
    for (const Unit& acc : Accuracies(PolygonWithHolesCollection(outer), PolygonWithHolesCollection(inner))) {
      SCOPED_TRACE(testing::Message() << "accuracy " << acc.GetValue());
      const double tolerance = 1e-9 * area + 8 * kPi * std::sqrt(area / kPi) * acc.GetValue();
      const std::pair<const char*, std::function<PolygonWithHolesCollection()>> forms[] = {
          {"outer with inner", [&] { return outer.Unite(inner, acc); }},
          {"inner with outer", [&] { return inner.Unite(outer, acc); }},
          {"outer with the inner polygon", [&] { return outer.Unite(k.inner, acc); }},
          {"inner with the outer polygon", [&] { return inner.Unite(k.outer, acc); }},
          {"polygons", [&] { return k.outer.Unite(k.inner, acc); }},
          {"sets", [&] { return PolygonWithHolesCollection(outer).Unite(PolygonWithHolesCollection(inner), acc); }},
      };
      for (const auto& [form, unite] : forms) {
        SCOPED_TRACE(form);
        AssertRecorder rec;
        const PolygonWithHolesCollection r = unite();
        EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
        EXPECT_EQ(r.size(), 1u);
        EXPECT_NEAR(r.GetArea().GetValue(), area, tolerance);
      }
    }
  }
  // The same disc with a round hole twice: the merge of polygons with holes.
  for (const double s : {1.0, 1e-3}) {
    SCOPED_TRACE(testing::Message() << "the same disc with a hole twice at scale " << s);
    const Point c(7.4635385165642224 * s, 6.8498294373324775 * s);
    const double r = 3.6621866383909174, r2 = 1.3;
    const PolygonWithHoles ring(Polygon(Circle(c, Unit(r * s))),
                                PolygonCollection(std::vector<Polygon>{Polygon(Circle(c, Unit(r2 * s)))}));
    const double area = kPi * (r * r - r2 * r2) * s * s;
    for (const Unit& acc : Accuracies(PolygonWithHolesCollection(ring), PolygonWithHolesCollection(ring))) {
      SCOPED_TRACE(testing::Message() << "accuracy " << acc.GetValue());
      const double tolerance = 1e-9 * area + 8 * kPi * r * s * acc.GetValue();
      AssertRecorder rec;
      const PolygonWithHolesCollection r1 = ring.Unite(ring, acc);
      EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
      ASSERT_EQ(r1.size(), 1u);
      EXPECT_EQ(r1.begin()->GetHoles().size(), 1u);
      EXPECT_NEAR(r1.GetArea().GetValue(), area, tolerance);
    }
  }
}

// A triangle in a disc's round notch, its corner in the notch's mouth
// (1.5e-7 wide) and 6.7e-9 from one tip: the two only touch there. The
// corner's side and the tip's arc met at a flat angle and read as apart, so
// the triangle seemed to hold the disc at its tip, and the difference came
// out as the triangle with the disc as a hole (area -72.5).
TEST(BooleanArcTouching, TriangleInARoundNotchWithItsCornerInTheMouth) {
  const Polygon a(
      std::vector<Point>{{2.6390401076608603, 10.524285762895159}, {1, 10}, {1.5000000000000002, 9.4914347250096025}},
      false);
  const Polygon b(
      std::vector<Arc>{
          Arc(Segment(Point(2.6390400499233579, 10.52428570148011), Point(1.1471896697294275, 7.093941429182423)),
              Unit(-0.32521867578723862)),
          Arc(Segment(Point(1.1471896697294275, 7.093941429182423), Point(9.1244275194919737, 1.7584651973943624)),
              Unit(-2.7704336353066266)),
          Arc(Segment(Point(9.1244275194919737, 1.7584651973943624), Point(9.7564665526272272, 11.334693943213509)),
              Unit(-2.7704336353066266)),
          Arc(Segment(Point(9.7564665526272272, 11.334693943213509), Point(2.6390401653983644, 10.524285824310205)),
              Unit(-1.3132698221383352)),
          Arc(Segment(Point(2.6390401653983644, 10.524285824310205), Point(2.6390400499233579, 10.52428570148011)),
              Unit(5.4536539693113317))},
      false);
  const Unit acc(1.2269900793876685e-08);
  const double area_a = a.GetArea().GetValue(), area_b = b.GetArea().GetValue();
  ASSERT_GT(area_b, 70);
  const PolygonWithHolesCollection sa(a), sb(b);
  const double tolerance = 1e-9 * area_b;
  for (int form = 0; form < 3; ++form) {
    for (const bool swap : {false, true}) {
      const double areas[4] = {area_a + area_b, 0, area_a + area_b, swap ? area_b : area_a};
      for (int op = 0; op < 4; ++op) {
        SCOPED_TRACE(std::string(kOpNames[op]) + " of " + kFormNames[form] + (swap ? ", the disc first" : ""));
        AssertRecorder rec;
        const PolygonWithHolesCollection r = swap ? geom::Run(form, op, sb, sa, acc) : geom::Run(form, op, sa, sb, acc);
        EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
        EXPECT_NEAR(r.GetArea().GetValue(), areas[op], tolerance);
        for (const PolygonWithHoles& e : r)
          EXPECT_GT(e.GetOutline().GetPolyArc().GetSignedArea().GetValue(), e.GetHoles().GetArea().GetValue());
      }
    }
  }
}

// An operand whose contours touch each other away from their vertices: two
// elements of a set, or a hole and its outline. Where the other operand
// joins the two sides elsewhere, the result's boundary passes the touch
// point twice and must be cut into loops there (an outline and a hole that
// touch, or two elements), not come out as one contour touching itself
// inside an edge.
TEST(BooleanArcTouching, ContoursOfOneOperandTouchingAwayFromTheirVertices) {
  using winding_reference::Contour;
  using winding_reference::Winding;
  struct Case {
    const char* name;
    Operand a, b;
    double common;
  };
  std::vector<Case> cases;
  {
    // A square and a diamond whose left vertex lies in the square's right
    // side; a rectangle across both above it.
    const Contour sq{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, dia{{2, 1}, {3, 0}, {4, 1}, {3, 2}},
        rect{{1, 1.5}, {3.5, 1.5}, {3.5, 3}, {1, 3}};
    const PolygonWithHolesCollection a(std::vector<PolygonWithHoles>{
        PolygonWithHoles(Polygon(std::vector<Point>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true), PolygonCollection()),
        PolygonWithHoles(Polygon(std::vector<Point>{{2, 1}, {3, 0}, {4, 1}, {3, 2}}, true), PolygonCollection())});
    cases.push_back(
        {"a square and a diamond touching at the diamond's vertex",
         {a, [=](double x, double y) { return Winding(sq, x, y) != 0 || Winding(dia, x, y) != 0; }, 6},
         {PolygonWithHolesCollection(Polygon(std::vector<Point>{{1, 1.5}, {3.5, 1.5}, {3.5, 3}, {1, 3}}, true)),
          [=](double x, double y) { return Winding(rect, x, y) != 0; }, 3.75},
         0.75});
  }
  {
    // Two discs of radius 2 tangent at (7, 5), each as arcs whose middle is
    // the touch point; a disc of radius 1.5 about (7, 7) across both.
    const Point c1(5, 5), c2(9, 5), c3(7, 7);
    const PolygonWithHolesCollection a(
        std::vector<PolygonWithHoles>{PolygonWithHoles(DiscOfArcs(c1, 2, 3, -kPi / 2), PolygonCollection()),
                                      PolygonWithHoles(DiscOfArcs(c2, 2, 4, kPi / 4 + 0.3), PolygonCollection())});
    // Each lens of the small disc with a big one: circles of radii 2 and
    // 1.5 whose centres lie sqrt(8) apart.
    const double d = std::sqrt(8.0), x = (d * d + 4 - 2.25) / (2 * d);
    const double lens = CircularSegment(2, x) + CircularSegment(1.5, d - x);
    cases.push_back({"two discs tangent inside their arcs",
                     {a, [=](double px, double py) { return InDisc(px, py, c1, 2) || InDisc(px, py, c2, 2); }, 8 * kPi},
                     {PolygonWithHolesCollection(DiscOfArcs(c3, 1.5, 2, 0.1)),
                      [=](double px, double py) { return InDisc(px, py, c3, 1.5); }, 2.25 * kPi},
                     2 * lens});
  }
  {
    // A square whose triangular hole touches its bottom side at (2, 0); a
    // thin rectangle from below through the side into the hole.
    const Contour sq{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, tri{{1, 1}, {2, 0}, {3, 1}},
        rect{{1.5, -1}, {1.8, -1}, {1.8, 1.5}, {1.5, 1.5}};
    const PolygonWithHoles a(
        Polygon(std::vector<Point>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true),
        PolygonCollection(std::vector<Polygon>{Polygon(std::vector<Point>{{1, 1}, {2, 0}, {3, 1}}, true)}));
    // The rectangle's part in the square, 0.45, less its part in the hole:
    // the triangle's left side x = 2 - y enters it at y = 0.2, and from
    // y = 0.5 the hole spans its width.
    const double common = 0.45 - (0.045 + 0.15);
    cases.push_back(
        {"a hole touching its outline at the hole's vertex",
         {PolygonWithHolesCollection(a),
          [=](double x, double y) { return Winding(sq, x, y) != 0 && Winding(tri, x, y) == 0; }, 15},
         {PolygonWithHolesCollection(Polygon(std::vector<Point>{{1.5, -1}, {1.8, -1}, {1.8, 1.5}, {1.5, 1.5}}, true)),
          [=](double x, double y) { return Winding(rect, x, y) != 0; }, 0.75},
         common});
  }
  {
    // A disc of radius 5 about (6, 6) whose round hole of radius 2 about
    // (9, 6) touches its rim from inside at (11, 6), inside an arc of each;
    // a rectangle across the touch point. Their common part is two horns
    // meeting there: circles tangent from inside are not apart for the touch
    // search.
    const Point c(6, 6), h(9, 6);
    const Contour rect{{10, 5}, {12, 5}, {12, 7}, {10, 7}};
    const PolygonWithHoles a(DiscOfArcs(c, 5, 3, kPi / 2),
                             PolygonCollection(std::vector<Polygon>{DiscOfArcs(h, 2, 2, kPi / 2)}));
    // The rectangle's part in the disc less its part in the hole: in each the
    // full height 2 up to where the circle is 1 from the centres' line, then
    // the circle's segment beyond that.
    const double in_disc = 2 * (std::sqrt(24.0) - 4) + CircularSegment(5, std::sqrt(24.0));
    const double in_hole = 2 * (std::sqrt(3.0) - 1) + CircularSegment(2, std::sqrt(3.0));
    cases.push_back({"a disc whose round hole touches its rim from inside, away from their vertices",
                     {PolygonWithHolesCollection(a),
                      [=](double x, double y) { return InDisc(x, y, c, 5) && !InDisc(x, y, h, 2); }, 21 * kPi},
                     {PolygonWithHolesCollection(Polygon(std::vector<Point>{{10, 5}, {12, 5}, {12, 7}, {10, 7}}, true)),
                      [=](double x, double y) { return Winding(rect, x, y) != 0; }, 4},
                     in_disc - in_hole});
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const Unit& acc : Accuracies(k.a.set, k.b.set)) {
      SCOPED_TRACE(testing::Message() << "accuracy " << acc.GetValue());
      ExpectBothWays(k.a, k.b, k.common, acc, 3);
    }
  }
}

// Far from the origin and 2.8e-3 across, at an accuracy of 2e-3 of that: a
// rectangle whose top is an arc, and inside it a shape with the same top
// (the arc cut in three) and the same upper sides, its right side 2.2e-4
// long beside the arc's end. Merging that side and the arc after it, the
// graph's preparation cut the corner by 6.8e-6 (their middles lay within
// the accuracy, the corner did not): the first shape's pieces there fell
// outside the second, their walk closed a sliver along the arc, and the
// sliver's two arcs of one circle, running opposite ways, were merged into
// the whole circle: a hole of no outline, reported ("i != ret.end()"). The
// second shape lies in the first, so every result is one of them, their
// difference or nothing, without holes.
TEST(BooleanArcTouching, ShapeSharingAnArcBesideAShortSideFarAway) {
  auto contour = [](const std::vector<std::array<double, 3>>& v) {
    std::vector<Arc> edges;
    for (size_t i = 0; i < v.size(); ++i) {
      const std::array<double, 3>& next = v[(i + 1) % v.size()];
      edges.emplace_back(Segment(Point(v[i][0], v[i][1]), Point(next[0], next[1])), Unit(v[i][2]));
    }
    return Polygon(edges, false);
  };
  // Each vertex with the height of the edge it starts.
  const Polygon outer = contour({{128744.80127780396, 117327.82310327463, 0},
                                 {128744.8040358818, 117327.82310327463, 0},
                                 {128744.8040358818, 117327.82459723714, -0.0012157346680625781},
                                 {128744.80127780396, 117327.82459723714, 0}});
  const Polygon inner = contour({{128744.80127780396, 117327.82423115795, 0},
                                 {128744.8040358818, 117327.82437930065, 0},
                                 {128744.8040358818, 117327.82459723714, -0.00015816875526050044},
                                 {128744.80330081024, 117327.82565480305, -0.00015816875526050044},
                                 {128744.80201287552, 117327.82565480305, -0.00015816875526050044},
                                 {128744.80127780396, 117327.82459723714, 0}});
  const Unit acc(5.8288360503761793e-06);
  const double a = outer.GetArea().GetValue(), b = inner.GetArea().GetValue();
  ASSERT_GT(a - b, 3e-6);
  // The accuracy along both contours.
  const double tolerance = acc.GetValue() * 0.02;
  const PolygonWithHolesCollection sa{PolygonWithHoles(outer, PolygonCollection())},
      sb{PolygonWithHoles(inner, PolygonCollection())};
  for (const bool swap : {false, true}) {
    const double areas[4] = {a, b, a - b, swap ? 0 : a - b};
    for (int form = 0; form < 3; ++form) {
      for (int op = 0; op < 4; ++op) {
        SCOPED_TRACE(std::string(kOpNames[op]) + " of " + kFormNames[form] + (swap ? ", the inner first" : ""));
        AssertRecorder rec;
        const PolygonWithHolesCollection r = swap ? geom::Run(form, op, sb, sa, acc) : geom::Run(form, op, sa, sb, acc);
        EXPECT_EQ(rec.Conditions(), std::vector<std::string>());
        EXPECT_NEAR(r.GetArea().GetValue(), areas[op], tolerance);
        EXPECT_EQ(r.GetHoleCount(), 0);
        EXPECT_EQ(r.size(), areas[op] > 0 ? 1u : 0u);
      }
    }
  }
}

}  // namespace
}  // namespace geom
