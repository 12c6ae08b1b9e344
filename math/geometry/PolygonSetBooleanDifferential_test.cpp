// The four Booleans of sets of arc regions with holes, and the merge of a
// whole set, against CGAL's General_polygon_set_2 over circle-segment curves
// (join, intersection, symmetric_difference, difference, and the join of all
// regions), on seeded random pairs of sets that cross, share sides, nest in
// each other's regions and holes, or touch.
//
// CGAL is given each edge as the exact arc through our start, GetMidPoint and
// end (doubles), so its edges differ from ours by rounding only. Areas must
// agree within the accuracy times the sum of the operands' perimeters.
// Outline and hole counts are compared for crossing sets only, and not for
// the symmetric difference: shared sides and touching points are ties where
// either side may split or join loops at a point.
//
// The disc cases (DiscCases_test.h), each operand a set of its region and a
// disc beside the case (the two such discs crossing each other), go through
// every operation as sets either way, as a set with a region, a polygon or a
// polygon collection, and through the merge of both sets, at accuracies from
// the operands' epsilon up to 1e-6 of their coordinates: areas and sampled
// points against CGAL's regions (testing/CgalRegionCheck.h), and no report.
// KESSEL_BOOLEAN_CASES=<n> runs n cases of each kind.
#if defined(KESSEL_HAVE_CGAL)

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <list>
#include <random>
#include <string>

#include "host/plinth/Assert.h"
#include "math/geometry/DiscCases_test.h"
#include "math/geometry/PolyArcIntersectionGraph.h"
#include "math/geometry/PolygonSetSamples.h"
#include "math/geometry/testing/CgalArcPolygons.h"
#include "math/geometry/testing/CgalRegionCheck.h"

namespace geom {
namespace {

using namespace cgal;
using Result = cgal::Summary;

Result SummariseOurs(const PolygonWithHolesCollection& c) {
  return Result{c.GetArea().GetValue(), c.size(), c.GetHoleCount()};
}

Result Cgal(const PolygonWithHolesCollection& a, const PolygonWithHolesCollection& b, BooleanOperation op) {
  CSet set = ToCgalSet(a);
  const CSet other = ToCgalSet(b);
  switch (op) {
    case k_Union: set.join(other); break;
    case k_Intersection: set.intersection(other); break;
    case k_SymmetricDifference: set.symmetric_difference(other); break;
    default: set.difference(other); break;
  }
  return Summarise(set);
}

PolygonWithHolesCollection Ours(const PolygonWithHolesCollection& a, const PolygonWithHolesCollection& b,
                                BooleanOperation op, const Unit& accuracy) {
  switch (op) {
    case k_Union: return a.Unite(b, accuracy);
    case k_Intersection: return a.Intersect(b, accuracy);
    case k_SymmetricDifference: return a.SymmetricDifference(b, accuracy);
    default: return a.Difference(b, accuracy);
  }
}

double Perimeter(const PolygonWithHolesCollection& c) {
  double p = 0;
  for (const Arc& e : c.GetEdges()) p += e.GetLength().GetValue();
  return p;
}

TEST(PolygonSetBooleanDifferential, AreasAndCountsAgreeWithCgal) {
  std::mt19937 rng(3620);
  const Unit accuracy = 1e-9;
  const BooleanOperation ops[] = {k_Union, k_Intersection, k_SymmetricDifference, k_Difference};
  const char* op_names[] = {"union", "intersection", "symmetric difference", "difference"};
  int compared_counts = 0;
  for (int i = 0; i < 12; ++i) {
    const set_samples::SetPair pair = set_samples::MakeSetPair(rng, i % set_samples::k_KindCount);
    SCOPED_TRACE(testing::Message() << "pair " << i << ", " << set_samples::KindName(pair.kind));
    ASSERT_FALSE(pair.a.empty());
    const double bound = accuracy.GetValue() * (Perimeter(pair.a) + Perimeter(pair.b)) + 1e-12;
    AssertRecorder rec;
    for (const BooleanOperation op : ops) {
      SCOPED_TRACE(op_names[op]);
      const Result ours = SummariseOurs(Ours(pair.a, pair.b, op, accuracy));
      const Result peer = Cgal(pair.a, pair.b, op);
      EXPECT_NEAR(ours.area, peer.area, bound);
      if (pair.kind == set_samples::k_Crossing && op != k_SymmetricDifference) {
        ++compared_counts;
        EXPECT_EQ(ours.outlines, peer.outlines);
        EXPECT_EQ(ours.holes, peer.holes);
      }
    }
    // The merge of both sets at once against CGAL's join of all regions.
    PolygonWithHolesCollection both = pair.a;
    both.Append(pair.b);
    const Result merged = SummariseOurs(both.Merge(accuracy));
    std::vector<CPolygonWithHoles> regions = ToCgalRegions(pair.a);
    const std::vector<CPolygonWithHoles> more = ToCgalRegions(pair.b);
    regions.insert(regions.end(), more.begin(), more.end());
    CSet all;
    all.join(regions.begin(), regions.end());
    const Result peer = Summarise(all);
    EXPECT_NEAR(merged.area, peer.area, bound);
    if (pair.kind == set_samples::k_Crossing) {
      EXPECT_EQ(merged.outlines, peer.outlines);
      EXPECT_EQ(merged.holes, peer.holes);
    }
    EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Reports()[0].condition : "");
  }
  EXPECT_GT(compared_counts, 0);
}

// How the set form runs: sets either way, a set with the other operand's
// region, polygon or polygon collection, or the merge of both sets.
enum SetForm { k_Sets, k_SetsSwapped, k_WithRegion, k_WithPolygon, k_WithPolygons, k_MergedSets };
const char* const kSetFormNames[] = {
    "A op B as sets",  "B op A as sets", "set A op region B", "set A op polygon B", "set A op polygon collection B",
    "merge of A and B"};

template <class Other>
PolygonWithHolesCollection Apply(const PolygonWithHolesCollection& x, const Other& y, int op, const Unit& accuracy) {
  switch (op) {
    case k_Union: return x.Unite(y, accuracy);
    case k_Intersection: return x.Intersect(y, accuracy);
    case k_SymmetricDifference: return x.SymmetricDifference(y, accuracy);
    default: return x.Difference(y, accuracy);
  }
}

void ExpectDiscSetsAgreeWithCgal(int kind, unsigned seed, int ci_cases) {
  arc_reference::DiscCaseWalk walk(kind, seed);
  const char* op_names[] = {"union", "intersection", "symmetric difference", "difference"};
  const char* env = std::getenv("KESSEL_BOOLEAN_CASES");
  const int cases = env ? std::atoi(env) : ci_cases;
  for (int n = 0; n < cases; ++n) {
    const arc_reference::DiscCase c = walk.Next();
    const auto [beside_a, beside_b] = walk.Cases().Beside(c.scale);
    arc_reference::Set set_a = c.a, set_b = c.b;
    set_a.push_back(beside_a);
    set_b.push_back(beside_b);
    SCOPED_TRACE(testing::Message() << arc_reference::DiscKindName(kind) << " case " << n << " (" << c.what << "): A = "
                                    << arc_reference::Describe(set_a) << "B = " << arc_reference::Describe(set_b));
    const PolygonWithHolesCollection sa = arc_reference::ToSet(set_a), sb = arc_reference::ToSet(set_b);
    const PolygonWithHoles b = arc_reference::ToRegion(c.b.front());
    const Unit eps = std::max(sa.GetEpsilon(), sb.GetEpsilon());
    const double m = Magnitude(sa, sb);
    std::vector<Unit> accuracies{eps};
    for (const double k : {1e-10, 1e-9, 1e-8, 1e-7, 1e-6})
      if (Unit(k * m) > eps) accuracies.push_back(Unit(k * m));
    const Unit accuracy = accuracies[static_cast<size_t>(n) % accuracies.size()];
    SCOPED_TRACE(testing::Message() << "accuracy " << accuracy.GetValue());
    arc_reference::Set operands = set_a;
    operands.insert(operands.end(), set_b.begin(), set_b.end());
    const CSet ca = ToCgalSet(sa), cb = ToCgalSet(sb), cb_alone = ToCgalSet(PolygonWithHolesCollection(b));
    const double perimeters = cgal::Perimeter(sa) + cgal::Perimeter(sb);
    const Box box = sa.GetBBox().GetUnion(sb.GetBBox());
    for (int op = 0; op < 4; ++op) {
      SCOPED_TRACE(op_names[op]);
      const CgalAnswer a_b(Boolean(ca, cb, op), operands, box, m, 60, static_cast<unsigned>(n));
      const CgalAnswer b_a(Boolean(cb, ca, op), operands, box, m, 60, static_cast<unsigned>(n));
      const CgalAnswer a_alone_b(Boolean(ca, cb_alone, op), operands, box, m, 60, static_cast<unsigned>(n));
      for (int form = k_Sets; form <= k_MergedSets; ++form) {
        if (form == k_MergedSets && op != k_Union) continue;
        if ((form == k_WithPolygon || form == k_WithPolygons) && b.HasHoles()) continue;
        SCOPED_TRACE(kSetFormNames[form]);
        AssertRecorder rec;
        PolygonWithHolesCollection got;
        const CgalAnswer* peer = &a_b;
        switch (form) {
          case k_Sets: got = Apply(sa, sb, op, accuracy); break;
          case k_SetsSwapped:
            got = Apply(sb, sa, op, accuracy);
            peer = &b_a;
            break;
          case k_WithRegion:
            got = Apply(sa, b, op, accuracy);
            peer = &a_alone_b;
            break;
          case k_WithPolygon:
            got = Apply(sa, b.GetOutline(), op, accuracy);
            peer = &a_alone_b;
            break;
          case k_WithPolygons: {
            std::vector<Polygon> polygons;
            for (const PolygonWithHoles& e : sb) polygons.push_back(e.GetOutline());
            got = Apply(sa, PolygonCollection(polygons), op, accuracy);
            break;
          }
          default: {
            PolygonWithHolesCollection both = sa;
            both.Append(sb);
            got = both.Merge(accuracy);
            break;
          }
        }
        EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Reports()[0].condition : "");
        ExpectAgreesWithCgal(*peer, got, accuracy, perimeters, m);
      }
    }
    if (walk.StopsAfter(n)) return;
  }
}

TEST(PolygonSetBooleanDifferentialArcs, CrossingDiscs) {
  ExpectDiscSetsAgreeWithCgal(arc_reference::k_DiscsCrossing, 7211, 6);
}
TEST(PolygonSetBooleanDifferentialArcs, TangentDiscs) {
  ExpectDiscSetsAgreeWithCgal(arc_reference::k_DiscsTangent, 7212, 6);
}
TEST(PolygonSetBooleanDifferentialArcs, OneCircleSplitElsewhere) {
  ExpectDiscSetsAgreeWithCgal(arc_reference::k_SameCircle, 7213, 6);
}
TEST(PolygonSetBooleanDifferentialArcs, DiscsInHoles) {
  ExpectDiscSetsAgreeWithCgal(arc_reference::k_DiscInHole, 7214, 6);
}
TEST(PolygonSetBooleanDifferentialArcs, DiscsInRoundNotches) {
  ExpectDiscSetsAgreeWithCgal(arc_reference::k_DiscInNotch, 7215, 6);
}
TEST(PolygonSetBooleanDifferentialArcs, ArcsSharedEitherWay) {
  ExpectDiscSetsAgreeWithCgal(arc_reference::k_SharedArc, 7216, 6);
}

}  // namespace
}  // namespace geom

#endif
