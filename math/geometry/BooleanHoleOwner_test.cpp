// Which outline of a Boolean result a hole goes to: the one that really
// encloses it, never one that only touches it at a vertex or whose box
// happens to hold the hole's box. A hole may touch its own outline, also on
// the outline's box. Checked against the winding references
// (WindingReference_test.h, ArcRegionReference_test.h): areas, and at
// sampled points exactly one element holding a point the operation keeps and
// none holding any other, so elements that overlap fail too. No assertion
// report is allowed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcRegionReference_test.h"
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

// A disc as `arcs` equal counter-clockwise arcs, the first vertex at `first`
// on the circle round `centre`.
Loop Disc(const P& centre, const P& first, int arcs) {
  const double r = std::hypot(first.x - centre.x, first.y - centre.y);
  const double from = std::atan2(first.y - centre.y, first.x - centre.x);
  const double h = -r * (1 - std::cos(kPi / arcs));
  Loop l;
  l.edges.push_back({first.x, first.y, h});
  for (int k = 1; k < arcs; ++k) {
    const double t = from + 2 * kPi * k / arcs;
    l.edges.push_back({centre.x + r * std::cos(t), centre.y + r * std::sin(t), h});
  }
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
const Region kB2Disc{Disc({25, 31}, {13, 15}, 4), {}};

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
// first, and the bound on their error.
struct Areas {
  double area[4][2];
  double bound = 0;
};
Areas ReferenceAreas(const Set& a, const Set& b) {
  Areas r;
  for (int op = 0; op < 4; ++op) {
    r.area[op][0] = ReferenceArea(
        a, b, [op](bool x, bool y) { return Keeps(op, x, y); }, r.bound, 1024);
    r.area[op][1] = ReferenceArea(
        a, b, [op](bool x, bool y) { return Keeps(op, y, x); }, r.bound, 1024);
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
  EXPECT_NEAR(r.GetArea().GetValue(), expected, areas.bound + 1e-9 * expected + 100 * acc.GetValue());
  auto in_region = [&](double x, double y) { return keep(InSet(a, x, y), InSet(b, x, y)); };
  const Set got = SetOf(r);
  for (const P& p : points) {
    int holding = 0;
    for (const Region& e : got) holding += InRegion(e, p.x, p.y);
    EXPECT_EQ(holding, in_region(p.x, p.y) ? 1 : 0) << "at (" << p.x << ", " << p.y << ")";
  }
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

}  // namespace
}  // namespace geom
