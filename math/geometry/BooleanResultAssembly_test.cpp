// Which outline of a Boolean result a hole goes to: the one that really
// encloses it, never one that only touches it at a vertex or whose box
// happens to hold the hole's box. A hole may touch its own outline, also on
// the outline's box. Checked against the winding reference
// (WindingReference_test.h, arcs as ArcRegionReference_test.h gives them): areas, and at
// sampled points exactly one element holding a point the operation keeps and
// none holding any other, so elements that overlap fail too. No assertion
// report is allowed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcRegionReference_test.h"
#include "math/geometry/DiscCases_test.h"
#include "math/geometry/PolyArcIntersectionGraph.h"
#include "math/geometry/PolygonWithHolesCollection.h"
#include "math/geometry/WindingShapes_test.h"

namespace geom {
namespace {

using namespace arc_reference;
using winding_reference::Keeps;
using winding_reference::kOpNames;

Loop Straight(const std::vector<P>& v) {
  Loop l;
  for (const P& p : v) l.edges.push_back({p.x, p.y, 0});
  return l;
}

// The sets of the found case: A one triangle, B a triangle that crosses it
// and one that touches it only at A's vertex (13, 15). The symmetric
// difference has a hole where A and B's first triangle overlap; the hole
// touches its outline at three points, one of them on the outline's box.
const Region kA{Straight({{13, 15}, {15, 0}, {15, 12}}), {}};
const Region kB1{Straight({{13, 14}, {1.9230769230769234, 18.615384615384613}, {15, 11}}), {}};
const Region kB2{Straight({{11, 18}, {13, 15}, {24.076923076923077, 10.384615384615387}}), {}};
// The same with B's second element a disc of four arcs touching A at
// (13, 15) from outside, its box holding the hole's.
const Region kB2Disc{DiscLoop({25, 31}, {13, 15}, 4), {}};

// One way to run an operation: which operand is `this`, and in what form
// the other goes.
enum Form { k_Sets, k_SetsSwapped, k_SetWithRegion, k_SetWithPolygon, k_SetWithPolygons, k_Merged };
const char* const kFormNames[] = {
    "A op B as sets",  "B op A as sets", "set B op region A", "set B op polygon A", "set A op polygon collection B",
    "merge of A and B"};

// The result of op, and whether A is the operation's first operand.
PolygonWithHolesCollection Run(Form form, const Set& a, const Set& b, int op, const Unit& acc, bool& a_first) {
  const PolygonWithHolesCollection sa = ToSet(a), sb = ToSet(b);
  auto apply = [op, &acc](const PolygonWithHolesCollection& x, const auto& y) {
    switch (op) {
      case 0: return x.Unite(y, acc);
      case 1: return x.Intersect(y, acc);
      case 2: return x.SymmetricDifference(y, acc);
      default: return x.Difference(y, acc);
    }
  };
  a_first = true;
  switch (form) {
    case k_Sets: return apply(sa, sb);
    case k_SetsSwapped: a_first = false; return apply(sb, sa);
    case k_SetWithRegion: a_first = false; return apply(sb, sa.front());
    case k_SetWithPolygon: a_first = false; return apply(sb, sa.front().GetOutline());
    case k_SetWithPolygons: {
      std::vector<Polygon> polygons;
      for (const PolygonWithHoles& e : sb) polygons.push_back(e.GetOutline());
      return apply(sa, PolygonCollection(polygons));
    }
    default: {
      PolygonWithHolesCollection all = sa;
      all.Append(sb);
      return all.Merge(acc);
    }
  }
}

// The largest coordinate of the sets, for accuracies relative to it.
double Magnitude(const Set& s) {
  double m = 0;
  for (const Region& r : s) {
    for (const Edge& e : r.outline.edges) m = std::max({m, std::fabs(e.x), std::fabs(e.y)});
    for (const Loop& h : r.holes)
      for (const Edge& e : h.edges) m = std::max({m, std::fabs(e.x), std::fabs(e.y)});
  }
  return m;
}

// Accuracies from the operands' own epsilon up to 1e-6 of their coordinates.
std::vector<Unit> Accuracies(const Set& a, const Set& b) {
  const Unit eps = std::max(ToSet(a).GetEpsilon(), ToSet(b).GetEpsilon());
  const double m = std::max(Magnitude(a), Magnitude(b));
  std::vector<Unit> ret{eps};
  for (const double k : {1e-10, 1e-9, 1e-8, 1e-7, 1e-6})
    if (Unit(k * m) > eps) ret.push_back(Unit(k * m));
  return ret;
}

// The reference's areas of a and b: [op][0] with A first, [op][1] with B
// first.
struct Areas {
  double area[4][2];
};
Areas ReferenceAreas(const Set& a, const Set& b) {
  Areas r;
  for (int op = 0; op < 4; ++op) {
    r.area[op][0] = ReferenceArea(a, b, [op](bool x, bool y) { return Keeps(op, x, y); });
    r.area[op][1] = ReferenceArea(a, b, [op](bool x, bool y) { return Keeps(op, y, x); });
  }
  return r;
}

// op of a and b in `form` against the reference: no report, the reference's
// area, and sampled points (a few given ones first).
void ExpectOperation(Form form, const Set& a, const Set& b, const Areas& areas, int op, const Unit& acc,
                     const std::vector<P>& points, int samples, unsigned seed) {
  if (form == k_Merged && op != 0) return;
  SCOPED_TRACE(testing::Message() << kFormNames[form] << ", " << kOpNames[op] << ", accuracy " << acc.GetValue());
  AssertRecorder rec;
  bool a_first = true;
  const PolygonWithHolesCollection r = Run(form, a, b, op, acc, a_first);
  EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
  auto keep = [&](bool in_a, bool in_b) { return a_first ? Keeps(op, in_a, in_b) : Keeps(op, in_b, in_a); };
  const double expected = areas.area[op][a_first ? 0 : 1];
  EXPECT_NEAR(r.GetArea().GetValue(), expected, 1e-9 * (1 + expected) + 100 * acc.GetValue());
  const PiecedSet pa(CurvedSet(a)), pb(CurvedSet(b)), got(CurvedSet(SetOf(r)));
  auto in_region = [&](double x, double y) { return keep(pa.InSet(x, y), pb.InSet(x, y)); };
  for (const P& p : points)
    EXPECT_EQ(got.Holding(p.x, p.y), in_region(p.x, p.y) ? 1 : 0) << "at (" << p.x << ", " << p.y << ")";
  Box box = ToSet(a).GetBBox().GetUnion(ToSet(b).GetBBox());
  ExpectSampledRegion(a, b, r, in_region, box.GetExpanded(0.5), 1e-4, samples, seed);
}

TEST(BooleanHoleOwner, SetsTouchingAtAVertexEveryFormAndAccuracy) {
  struct Case {
    const char* name;
    Set a, b;
  };
  const Case cases[] = {
      {"B's second triangle touches A at a vertex", {kA}, {kB1, kB2}},
      {"B's second element a disc of arcs touching A at a vertex", {kA}, {kB1, kB2Disc}},
  };
  // Inside both operands: in no element of the symmetric difference.
  const std::vector<P> points{{13.9703, 12.3055}, {14.5, 11.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Areas areas = ReferenceAreas(c.a, c.b);
    for (const Unit& acc : Accuracies(c.a, c.b)) {
      for (int form = k_Sets; form <= k_Merged; ++form) {
        for (int op = 0; op < 4; ++op)
          ExpectOperation(static_cast<Form>(form), c.a, c.b, areas, op, acc, points, 300, 5);
      }
    }
  }
}

// A set and a polygon collection whose polygons' union comes out with a box
// a rounding larger than theirs (a disc of four arcs made one circle), at
// the operands' own epsilon: the union's epsilon is no fault of the caller's
// and brings no report.
TEST(BooleanSetForms, PolygonCollectionOperandAtTheOperandsOwnEpsilon) {
  const Set a{{Straight({{3, 11}, {2, 3}, {3, 8}}), {}}};
  const double h = -0.87867965644035728;
  const Loop disc{{{3, 11, h},
                   {6.1405911547367795, 13.852487896344014, h},
                   {3.2881032583927645, 16.993079051080795, h},
                   {0.14751210365598499, 14.14059115473678, h}}};
  const Set b{{Straight({{3, 8}, {6, 8}, {6, 11}}), {}}, {disc, {}}};
  const Areas areas = ReferenceAreas(a, b);
  const Unit eps = Accuracies(a, b).front();
  for (int op = 0; op < 4; ++op) ExpectOperation(k_SetWithPolygons, a, b, areas, op, eps, {}, 200, 9);
}

// The loops that the symmetric difference of the found case traces, as the
// assembly gets them, in every order: the hole goes to the outline around
// it, not to the triangle whose box holds the hole's.
TEST(BooleanHoleOwner, AssemblyGivesTheHoleToItsOutlineInAnyOrder) {
  auto loop = [](const std::vector<Point>& v) { return Polygon(v, false).GetPolyArc(); };
  const PolyArc outline = loop({{1.9230769230769234, 18.615384615384613},
                                {13.409863945578232, 11.926020408163264},
                                {15, 0},
                                {15, 12},
                                {13, 15},
                                {13.166666666666666, 13.75},
                                {13, 14}});
  const PolyArc triangle = loop({{11, 18}, {13, 15}, {24.076923076923077, 10.384615384615387}});
  const PolyArc hole = loop({{13.166666666666666, 13.75}, {15, 11}, {13.409863945578232, 11.926020408163264}});
  ASSERT_GT(outline.GetSignedArea().GetValue(), 0);
  ASSERT_LT(hole.GetSignedArea().GetValue(), 0);
  std::vector<int> order{0, 1, 2};
  const PolyArc* loops[] = {&outline, &triangle, &hole};
  do {
    SCOPED_TRACE(testing::Message() << "order " << order[0] << order[1] << order[2]);
    std::vector<PolyArc> in;
    for (const int k : order) in.push_back(*loops[k]);
    AssertRecorder rec;
    bool orphaned = false;
    const PolygonWithHolesCollection r = AssembleLoops_G(in, 1e-9, &orphaned);
    EXPECT_FALSE(orphaned);
    EXPECT_EQ(rec.Count(), 0u);
    ASSERT_EQ(r.size(), 2u);
    for (const PolygonWithHoles& e : r) {
      const bool is_outline = e.GetOutline().GetVertexCount() == 7;
      EXPECT_EQ(e.GetHoleCount(), is_outline ? 1 : 0);
      EXPECT_NEAR(e.GetArea().GetValue(), is_outline ? 21.3248 : 12.0, 1e-4);
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

// Loops whose outlines share area are told: two equal outlines, an outline
// inside another outside its holes; an island in a hole and outlines that
// touch at a corner are not.
TEST(BooleanResultOverlap, AssemblyTellsOutlinesThatShareArea) {
  auto loop = [](const std::vector<Point>& v) { return Polygon(v, false).GetPolyArc(); };
  const PolyArc big = loop({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const PolyArc hole = loop({{2, 2}, {2, 8}, {8, 8}, {8, 2}});  // clockwise
  const PolyArc island = loop({{3, 3}, {7, 3}, {7, 7}, {3, 7}});
  const PolyArc corner = loop({{10, 10}, {12, 10}, {12, 12}, {10, 12}});
  struct Case {
    const char* name;
    std::vector<PolyArc> loops;
    bool overlapping;
  };
  const Case cases[] = {
      {"two equal outlines", {big, big}, true},
      {"an outline inside another without a hole", {big, island}, true},
      {"an island in a hole", {big, hole, island}, false},
      {"the island first", {island, hole, big}, false},
      {"outlines touching at a corner", {big, corner}, false},
      {"an island in a hole, and an outline inside the island",
       {big, hole, island, loop({{4, 4}, {6, 4}, {6, 6}})},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder rec;
    bool orphaned = false, overlapping = !c.overlapping;
    AssembleLoops_G(c.loops, 1e-9, &orphaned, &overlapping);
    EXPECT_EQ(overlapping, c.overlapping);
    EXPECT_FALSE(orphaned);
    EXPECT_EQ(rec.Count(), 0u);
  }
}

// One disc as seven arcs and as eight (one circle split at other points):
// the graph's walks give both discs whole, which share all their area; the
// union and the intersection are the disc once, without a report.
TEST(BooleanResultOverlap, OneCircleSplitElsewhereIsOneDisc) {
  const double ha = -0.17894006813740032, hb = -0.13754262271443682;
  const Loop a{{{5.7723419548522834, 7.8800453370356216, ha},
                {4.926548067182404, 6.5597501715352164, ha},
                {5.4314525302843375, 5.0752913113429852, ha},
                {6.9068519852682444, 4.5444965556259982, ha},
                {8.2417405498671137, 5.3670651816789512, ha},
                {8.4309199081736796, 6.9235862367418708, ha},
                {7.3319341448274598, 8.0419676191091725, ha}}};
  const Loop b{{{6.5132662189082193, 4.5467309118726096, hb},
                {7.8431573650732513, 4.9261142503101034, hb},
                {8.5152678814881533, 6.1347538292816903, hb},
                {8.1358845430506594, 7.4646449754467223, hb},
                {6.9272449640790725, 8.1367554918616243, hb},
                {5.5973538179140405, 7.7573721534241304, hb},
                {4.9252433014991386, 6.5487325744525435, hb},
                {5.3046266399366324, 5.2188414282875115, hb}}};
  const Set sa{{a, {}}}, sb{{b, {}}};
  const double disc = ReferenceArea(sa, sb, [](bool x, bool y) { return x && y; });
  const Polygon pa = ToPolygon(a), pb = ToPolygon(b);
  const PolygonWithHoles ra(pa, PolygonCollection()), rb(pb, PolygonCollection());
  for (const Unit& acc : Accuracies(sa, sb)) {
    for (int op = 0; op < 2; ++op) {
      SCOPED_TRACE(testing::Message() << kOpNames[op] << ", accuracy " << acc.GetValue());
      AssertRecorder rec;
      const PolygonWithHolesCollection results[] = {op == 0 ? pa.Unite(pb, acc) : pa.Intersect(pb, acc),
                                                    op == 0 ? ra.Unite(rb, acc) : ra.Intersect(rb, acc)};
      EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
      for (const PolygonWithHolesCollection& r : results) {
        EXPECT_EQ(r.size(), 1u);
        EXPECT_NEAR(r.GetArea().GetValue(), disc, 1e-9 + 100 * acc.GetValue());
      }
    }
  }
}

// The reference's areas of contours of chords and heights against closed
// forms, so that its exact slabs can be trusted where the library is checked
// against them.
TEST(ArcRegionReference, AreasInClosedForm) {
  Loop c1, c2;
  c1.circle = c2.circle = true;
  c1.centre = {0, 0};
  c2.centre = {3, 0};
  c1.radius = c2.radius = 2;
  const double lens = 2 * 4 * std::acos(3.0 / 4) - 1.5 * std::sqrt(16 - 9.0);
  auto first = [](bool a, bool) { return a; };
  EXPECT_NEAR(ReferenceArea({{c1, {}}}, {}, first), 4 * kRefPi, 1e-13);
  EXPECT_NEAR(ReferenceArea({{c1, {}}}, {{c2, {}}}, [](bool a, bool b) { return a && b; }), lens, 1e-13);
  EXPECT_NEAR(ReferenceArea({{c1, {}}}, {{c2, {}}}, [](bool a, bool b) { return a != b; }), 8 * kRefPi - 2 * lens,
              1e-12);
  for (const int n : {2, 3, 4, 5, 8}) {
    SCOPED_TRACE(testing::Message() << n << " arcs");
    EXPECT_NEAR(ReferenceArea({{DiscLoop({1, 1}, {3.5, 1}, n), {}}}, {}, first), 6.25 * kRefPi, 1e-13);
    EXPECT_NEAR(ReferenceArea({{DiscLoop({1, 1}, {3.5, 1}, n), {DiscLoop({1.5, 1}, {1.5, 3}, n)}}}, {}, first),
                2.25 * kRefPi, 1e-13);
  }
  // Half a disc, and the larger part of a disc cut by a chord of 2 at
  // height 3 (radius 5/3).
  Loop half = Straight({{0, 0}, {4, 0}}), big = Straight({{0, 0}, {2, 0}});
  half.edges[0].h = -2;
  big.edges[0].h = -3;
  const double r = 5.0 / 3;
  EXPECT_NEAR(ReferenceArea({{half, {}}}, {}, first), 2 * kRefPi, 1e-13);
  EXPECT_NEAR(ReferenceArea({{big, {}}}, {}, first), r * r * (kRefPi - std::asin(1 / r)) + (3 - r), 1e-13);
}

// Seeded sets of triangles, triangles with a side bulged outward and discs
// of two to four arcs on a small grid, the second set's elements often
// placed with a vertex on a vertex of the first's, so that elements of one
// operand touch the other only at a point while others cross it; elements of
// one set touch each other at most at points.
struct TouchingSets {
  std::mt19937 rng;
  bool arcs = true;

  double Coord() { return std::uniform_int_distribution<int>(0, 12)(rng); }
  P Point() { return {Coord(), Coord()}; }
  // A counter-clockwise triangle with first vertex v, or nothing when
  // degenerate; one side bulged outward now and then.
  bool Triangle(const P& v, Loop& out) {
    P b = Point(), c = Point();
    const double turn = Side(v, b, c.x, c.y);
    if (turn == 0) return false;
    if (turn < 0) std::swap(b, c);
    out = Straight({v, b, c});
    if (arcs && rng() % 4 == 0) {
      Edge& e = out.edges[rng() % 3];
      const P& next = VertexAfter(out, static_cast<size_t>(&e - out.edges.data()));
      // Outward is right of a counter-clockwise side: a negative height.
      e.h = -std::hypot(next.x - e.x, next.y - e.y) * (rng() % 2 ? 0.5 : 0.25);
    }
    return true;
  }
  // A disc of 2 to 4 arcs through v.
  Loop DiscThrough(const P& v) {
    const double r = std::uniform_int_distribution<int>(1, 4)(rng);
    const double t = std::uniform_real_distribution<double>(0, 2 * kRefPi)(rng);
    return DiscLoop({v.x + r * std::cos(t), v.y + r * std::sin(t)}, v, std::uniform_int_distribution<int>(2, 4)(rng));
  }
  Region Shape(const P& v) {
    Loop l;
    if (arcs && rng() % 4 == 0) return {DiscThrough(v), {}};
    while (!Triangle(v, l)) {}
    return {l, {}};
  }
  // Up to `count` elements that share no area; each after the first tries
  // to start at a vertex of `near` (the other set's or its own).
  Set Make(int count, const Set& near) {
    Set s;
    for (int tries = 0; tries < 20 && static_cast<int>(s.size()) < count; ++tries) {
      P v = Point();
      const Set& from = !near.empty() && rng() % 3 != 0 ? near : s;
      if (!from.empty()) {
        const Loop& o = from[rng() % from.size()].outline;
        if (!o.edges.empty()) {
          const Edge& e = o.edges[rng() % o.edges.size()];
          v = {e.x, e.y};
        }
      }
      const Region r = Shape(v);
      if (std::none_of(s.begin(), s.end(), [&](const Region& e) { return ShareArea(e, r); })) s.push_back(r);
    }
    return s;
  }
};

// The seeded sets through every form and operation, at accuracies from the
// operands' epsilon up; KESSEL_BOOLEAN_CASES=<n> runs n cases.
void CheckTouchingSets(unsigned seed, bool arcs, int cases) {
  if (const char* env = std::getenv("KESSEL_BOOLEAN_CASES")) cases = std::atoi(env);
  TouchingSets g{std::mt19937(seed), arcs};
  for (int n = 0; n < cases; ++n) {
    const Set a = g.Make(2, {});
    const Set b = g.Make(3, a);
    if (a.empty() || b.empty()) continue;
    SCOPED_TRACE(testing::Message() << "case " << n << ": A = " << Describe(a) << "B = " << Describe(b));
    const Areas areas = ReferenceAreas(a, b);
    const std::vector<Unit> accuracies = Accuracies(a, b);
    const Unit acc = accuracies[static_cast<size_t>(n) % accuracies.size()];
    // Both sets both ways, and one more form in turn.
    int other = k_SetWithRegion + n % (k_Merged - k_SetWithRegion + 1);
    if ((other == k_SetWithRegion || other == k_SetWithPolygon) && a.size() != 1) other = k_SetWithPolygons;
    for (const int form : {static_cast<int>(k_Sets), static_cast<int>(k_SetsSwapped), other}) {
      for (int op = 0; op < 4; ++op)
        ExpectOperation(static_cast<Form>(form), a, b, areas, op, acc, {}, 40, static_cast<unsigned>(n));
    }
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(BooleanHoleOwner, SeededTrianglesTouchingAtVertices) { CheckTouchingSets(72031, false, 40); }

// With arcs: bulged sides and discs, two discs often through one vertex.
TEST(BooleanHoleOwner, SeededArcShapesTouchingAtVertices) { CheckTouchingSets(72031, true, 40); }

}  // namespace
}  // namespace geom
