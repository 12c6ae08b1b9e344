// The four Booleans of arc polygons against CGAL's General_polygon_set_2 over
// circle-segment curves, on seeded random pairs that cross, nest, share an
// edge either way or touch at a vertex.
//
// CGAL is given each edge as the exact arc through our start, GetMidPoint and
// end (doubles), so its edges differ from ours by rounding only. Areas must
// agree within accuracy x the operands' perimeters. Outline and hole counts
// are compared for crossing and nested pairs only: shared edges and touching
// vertices are ties, where either side may split or join loops at a point.
// The symmetric difference of crossing pairs is a tie at every crossing (the
// two sides' pieces touch there), so its counts are not compared either.
//
// Discs of one to eight arcs (DiscCases_test.h: crossing, tangent, one circle
// split elsewhere, in holes and round notches, arcs shared either way) go
// through every operation as polygons and as polygons with holes, either
// operand first, at accuracies from the operands' epsilon up to 1e-6 of
// their coordinates: areas and sampled points against CGAL's regions
// (testing/CgalRegionCheck.h), and no report. KESSEL_BOOLEAN_CASES=<n> runs
// n cases of each kind.
#if defined(KESSEL_HAVE_CGAL)

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <list>
#include <random>
#include <string>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcPolygonSamples.h"
#include "math/geometry/DiscCases_test.h"
#include "math/geometry/Placement_test.h"
#include "math/geometry/PolyArcIntersectionGraph.h"
#include "math/geometry/testing/CgalArcPolygons.h"
#include "math/geometry/testing/CgalRegionCheck.h"

namespace geom {
namespace {

using namespace cgal;
using Result = cgal::Summary;

// The operands moved by -origin, exactly.
Result Cgal(const Polygon& a, const Polygon& b, BooleanOperation op, const Point& origin) {
  CSet set(ToCgal(a, origin));
  const CPolygon pb = ToCgal(b, origin);
  switch (op) {
    case k_Union: set.join(pb); break;
    case k_Intersection: set.intersection(pb); break;
    case k_SymmetricDifference: set.symmetric_difference(pb); break;
    default: set.difference(pb); break;
  }
  return Summarise(set);
}

Result Ours(const Polygon& a, const Polygon& b, BooleanOperation op, const Unit& accuracy) {
  PolygonWithHolesCollection c;
  switch (op) {
    case k_Union: c = a.Unite(b, accuracy); break;
    case k_Intersection: c = a.Intersect(b, accuracy); break;
    case k_SymmetricDifference: c = a.SymmetricDifference(b, accuracy); break;
    default: c = a.Subtract(b, accuracy); break;
  }
  return Result{c.GetArea().GetValue(), c.size(), c.GetHoleCount()};
}

double Perimeter(const Polygon& p) { return p.GetPolyArc().GetLength().GetValue(); }

// Every other pair far from the origin (placement::PlacementOfCase), at the
// operands' own epsilon.
TEST(BooleanDifferential, AreasAndCountsAgreeWithCgal) {
  std::mt19937 rng(samples::k_PairSeed);
  const BooleanOperation ops[] = {k_Union, k_Intersection, k_SymmetricDifference, k_Difference};
  const char* op_names[] = {"union", "intersection", "symmetric difference", "difference"};
  int compared_counts = 0;
  for (int i = 0; i < 24; ++i) {
    const samples::Pair made = samples::MakePair(rng, i % samples::k_PairKindCount);
    const placement::Placement at = placement::PlacementOfCase(samples::k_PairSeed, i, 25);
    const samples::Pair pair{placement::Place(made.a, at), placement::Place(made.b, at), made.kind};
    const Unit accuracy = placement::AccuracyFor(at, Unit(1e-9), std::max(pair.a.GetEpsilon(), pair.b.GetEpsilon()));
    SCOPED_TRACE(testing::Message() << "pair " << i << ", " << samples::PairKindName(pair.kind) << ", placed "
                                    << at.Describe());
    // At the operands' epsilon, a few accuracies along their boundaries.
    const double bound = (at.IsHome() ? 1 : 4) * accuracy.GetValue() * (Perimeter(pair.a) + Perimeter(pair.b)) +
                         1e-12 * at.step * at.step;
    AssertRecorder rec;
    for (const BooleanOperation op : ops) {
      SCOPED_TRACE(op_names[op]);
      const Result ours = Ours(pair.a, pair.b, op, accuracy);
      const Result peer = Cgal(pair.a, pair.b, op, Point(at.ox, at.oy));
      EXPECT_NEAR(ours.area, peer.area, bound);
      const bool general =
          pair.kind == samples::k_Crossing || pair.kind == samples::k_Nested || pair.kind == samples::k_ManyCrossings;
      if (general && op != k_SymmetricDifference) {
        ++compared_counts;
        EXPECT_EQ(ours.outlines, peer.outlines);
        EXPECT_EQ(ours.holes, peer.holes);
      }
    }
    EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Reports()[0].condition : "");
  }
  EXPECT_GT(compared_counts, 20);
}

// Accuracies from the operands' own epsilon up to 1e-6 of `m`, their
// coordinates' magnitude (or their size, far from the origin).
std::vector<Unit> AccuraciesFor(const PolygonWithHolesCollection& a, const PolygonWithHolesCollection& b, double m) {
  const Unit eps = std::max(a.GetEpsilon(), b.GetEpsilon());
  std::vector<Unit> ret{eps};
  for (const double k : {1e-10, 1e-9, 1e-8, 1e-7, 1e-6})
    if (Unit(k * m) > eps) ret.push_back(Unit(k * m));
  return ret;
}

int CasesPerKind(int ci) {
  const char* env = std::getenv("KESSEL_BOOLEAN_CASES");
  return env ? std::atoi(env) : ci;
}

PolygonWithHolesCollection OursOf(const PolygonWithHoles& a, const PolygonWithHoles& b, int op, bool polygons,
                                  const Unit& accuracy) {
  if (polygons) {
    const Polygon& pa = a.GetOutline();
    const Polygon& pb = b.GetOutline();
    switch (op) {
      case k_Union: return pa.Unite(pb, accuracy);
      case k_Intersection: return pa.Intersect(pb, accuracy);
      case k_SymmetricDifference: return pa.SymmetricDifference(pb, accuracy);
      default: return pa.Subtract(pb, accuracy);
    }
  }
  switch (op) {
    case k_Union: return a.Unite(b, accuracy);
    case k_Intersection: return a.Intersect(b, accuracy);
    case k_SymmetricDifference: return a.SymmetricDifference(b, accuracy);
    default: return a.Difference(b, accuracy);
  }
}

// The cases of one kind, each at one of the accuracies in turn, through
// every operation as polygons (when neither has holes) and as polygons with
// holes, either operand first. Every other case is placed far from the
// origin (placement::PlacementOfCase), where the accuracies, margins and
// roundings go with the shapes' size.
void ExpectDiscsAgreeWithCgal(int kind, unsigned seed, int cases) {
  arc_reference::DiscCaseWalk walk(kind, seed);
  const char* op_names[] = {"union", "intersection", "symmetric difference", "difference"};
  for (int n = 0; n < CasesPerKind(cases); ++n) {
    const arc_reference::DiscCase made = walk.Next();
    const placement::Placement at = placement::PlacementOfCase(seed, n, 16);
    arc_reference::DiscCase c = made;
    for (arc_reference::Set* s : {&c.a, &c.b})
      for (arc_reference::Region& r : *s) {
        r.outline = placement::Place(r.outline, at);
        for (arc_reference::Loop& h : r.holes) h = placement::Place(h, at);
      }
    SCOPED_TRACE(testing::Message() << arc_reference::DiscKindName(kind) << " case " << n << " (" << c.what
                                    << "): A = " << arc_reference::Describe(made.a)
                                    << "B = " << arc_reference::Describe(made.b) << "placed " << at.Describe());
    const PolygonWithHoles a = arc_reference::ToRegion(c.a.front()), b = arc_reference::ToRegion(c.b.front());
    const PolygonWithHolesCollection sa(a), sb(b);
    const double m = at.IsHome() ? Magnitude(sa, sb) : 16 * at.step;
    const std::vector<Unit> accuracies = AccuraciesFor(sa, sb, m);
    const Unit accuracy = accuracies[static_cast<size_t>(n) % accuracies.size()];
    SCOPED_TRACE(testing::Message() << "accuracy " << accuracy.GetValue());
    arc_reference::Set operands = c.a;
    operands.insert(operands.end(), c.b.begin(), c.b.end());
    const Point origin(at.ox, at.oy);
    const CSet ca = ToCgalSet(sa, origin), cb = ToCgalSet(sb, origin);
    // At the operands' epsilon far from the origin, a few accuracies along
    // their boundaries.
    const double perimeters = (at.IsHome() ? 1 : 4) * (cgal::Perimeter(sa) + cgal::Perimeter(sb));
    const Box box = sa.GetBBox().GetUnion(sb.GetBBox());
    const bool polygons = !a.HasHoles() && !b.HasHoles();
    for (const bool a_first : {true, false}) {
      for (int op = 0; op < 4; ++op) {
        SCOPED_TRACE(testing::Message() << (a_first ? "A " : "B ") << op_names[op] << (a_first ? " B" : " A"));
        const CgalAnswer peer(a_first ? Boolean(ca, cb, op) : Boolean(cb, ca, op), operands, box, m, 60,
                              static_cast<unsigned>(n), origin);
        for (const bool as_polygons : {true, false}) {
          if (as_polygons && !polygons) continue;
          SCOPED_TRACE(as_polygons ? "as polygons" : "as polygons with holes");
          AssertRecorder rec;
          const PolygonWithHolesCollection got =
              a_first ? OursOf(a, b, op, as_polygons, accuracy) : OursOf(b, a, op, as_polygons, accuracy);
          EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Reports()[0].condition : "");
          ExpectAgreesWithCgal(peer, got, accuracy, perimeters, m);
        }
      }
    }
    if (walk.StopsAfter(n)) return;
  }
}

TEST(BooleanDifferentialArcs, CrossingDiscs) { ExpectDiscsAgreeWithCgal(arc_reference::k_DiscsCrossing, 7201, 8); }
TEST(BooleanDifferentialArcs, TangentDiscs) { ExpectDiscsAgreeWithCgal(arc_reference::k_DiscsTangent, 7202, 8); }
TEST(BooleanDifferentialArcs, OneCircleSplitElsewhere) {
  ExpectDiscsAgreeWithCgal(arc_reference::k_SameCircle, 7203, 8);
}
TEST(BooleanDifferentialArcs, DiscsInHoles) { ExpectDiscsAgreeWithCgal(arc_reference::k_DiscInHole, 7204, 8); }
TEST(BooleanDifferentialArcs, DiscsInRoundNotches) {
  ExpectDiscsAgreeWithCgal(arc_reference::k_DiscInNotch, 7205, 8);
}
TEST(BooleanDifferentialArcs, ArcsSharedEitherWay) { ExpectDiscsAgreeWithCgal(arc_reference::k_SharedArc, 7206, 8); }

}  // namespace
}  // namespace geom

#endif
