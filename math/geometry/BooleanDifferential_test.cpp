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
#if defined(KESSEL_HAVE_CGAL)

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <random>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcPolygonSamples.h"
#include "math/geometry/PolyArcIntersectionGraph.h"
#include "math/geometry/testing/CgalArcPolygons.h"

namespace geom {
namespace {

using namespace cgal;
using Result = cgal::Summary;

Result Cgal(const Polygon& a, const Polygon& b, BooleanOperation op) {
  CSet set(ToCgal(a));
  const CPolygon pb = ToCgal(b);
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

TEST(BooleanDifferential, AreasAndCountsAgreeWithCgal) {
  std::mt19937 rng(samples::k_PairSeed);
  const Unit accuracy = 1e-9;
  const BooleanOperation ops[] = {k_Union, k_Intersection, k_SymmetricDifference, k_Difference};
  const char* op_names[] = {"union", "intersection", "symmetric difference", "difference"};
  int compared_counts = 0;
  for (int i = 0; i < 24; ++i) {
    const samples::Pair pair = samples::MakePair(rng, i % samples::k_PairKindCount);
    SCOPED_TRACE(testing::Message() << "pair " << i << ", " << samples::PairKindName(pair.kind));
    const double bound = accuracy.GetValue() * (Perimeter(pair.a) + Perimeter(pair.b)) + 1e-12;
    AssertRecorder rec;
    for (const BooleanOperation op : ops) {
      SCOPED_TRACE(op_names[op]);
      const Result ours = Ours(pair.a, pair.b, op, accuracy);
      const Result peer = Cgal(pair.a, pair.b, op);
      EXPECT_NEAR(ours.area, peer.area, bound);
      const bool general = pair.kind == samples::k_Crossing || pair.kind == samples::k_Nested ||
                           pair.kind == samples::k_ManyCrossings;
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

}  // namespace
}  // namespace geom

#endif
