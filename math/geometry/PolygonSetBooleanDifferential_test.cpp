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
#if defined(KESSEL_HAVE_CGAL)

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <random>

#include "host/plinth/Assert.h"
#include "math/geometry/PolyArcIntersectionGraph.h"
#include "math/geometry/PolygonSetSamples.h"
#include "math/geometry/testing/CgalArcPolygons.h"

namespace geom {
namespace {

using namespace cgal;
using Result = cgal::Summary;

Result SummariseOurs(const PolygonWithHolesCollection& c) { return Result{c.GetArea().GetValue(), c.size(), c.GetHoleCount()}; }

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

}  // namespace
}  // namespace geom

#endif
