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

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/General_polygon_set_2.h>
#include <CGAL/Gps_circle_segment_traits_2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <random>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcPolygonSamples.h"
#include "math/geometry/PolyArcIntersectionGraph.h"

namespace geom {
namespace {

using K = CGAL::Exact_predicates_exact_constructions_kernel;
using Traits = CGAL::Gps_circle_segment_traits_2<K>;
using CPolygon = Traits::General_polygon_2;
using CPolygonWithHoles = Traits::General_polygon_with_holes_2;
using CSet = CGAL::General_polygon_set_2<Traits>;
using CCurve = Traits::Curve_2;
using CXCurve = Traits::X_monotone_curve_2;

K::Point_2 ToCgal(const Point& p) { return K::Point_2(p.m_X, p.m_Y); }

CPolygon ToCgal(const Polygon& pg) {
  Traits traits;
  CPolygon out;
  for (const Arc& e : pg.GetEdges()) {
    const CCurve curve = e.GetHeight() == k_NullUnit
                             ? CCurve(K::Segment_2(ToCgal(e.GetStart()), ToCgal(e.GetEnd())))
                             : CCurve(ToCgal(e.GetStart()), ToCgal(e.GetMidPoint()), ToCgal(e.GetEnd()));
    std::list<boost::variant<Traits::Point_2, CXCurve>> parts;
    traits.make_x_monotone_2_object()(curve, std::back_inserter(parts));
    for (const auto& part : parts) {
      if (const CXCurve* x = boost::get<CXCurve>(&part)) out.push_back(*x);
    }
  }
  return out;
}

// The signed area: the chords' shoelace plus each arc's circular segment.
double Area(const CPolygon& pg) {
  double a = 0;
  for (auto c = pg.curves_begin(); c != pg.curves_end(); ++c) {
    const double x1 = CGAL::to_double(c->source().x()), y1 = CGAL::to_double(c->source().y());
    const double x2 = CGAL::to_double(c->target().x()), y2 = CGAL::to_double(c->target().y());
    a += (x1 * y2 - x2 * y1) / 2;
    if (!c->is_circular()) continue;
    const K::Circle_2 circle = c->supporting_circle();
    const double cx = CGAL::to_double(circle.center().x()), cy = CGAL::to_double(circle.center().y());
    const double r2 = CGAL::to_double(circle.squared_radius());
    double sweep = std::atan2(y2 - cy, x2 - cx) - std::atan2(y1 - cy, x1 - cx);
    const bool ccw = c->orientation() == CGAL::COUNTERCLOCKWISE;
    if (!ccw) sweep = -sweep;
    while (sweep <= 0) sweep += 2 * M_PI;
    while (sweep > 2 * M_PI) sweep -= 2 * M_PI;
    a += (ccw ? 1 : -1) * r2 / 2 * (sweep - std::sin(sweep));
  }
  return a;
}

struct Result {
  double area = 0;
  size_t outlines = 0;
  int holes = 0;
};

Result Cgal(const Polygon& a, const Polygon& b, BooleanOperation op) {
  CSet set(ToCgal(a));
  const CPolygon pb = ToCgal(b);
  switch (op) {
    case k_Union: set.join(pb); break;
    case k_Intersection: set.intersection(pb); break;
    case k_SymmetricDifference: set.symmetric_difference(pb); break;
    default: set.difference(pb); break;
  }
  std::list<CPolygonWithHoles> pwhs;
  set.polygons_with_holes(std::back_inserter(pwhs));
  Result r;
  for (const CPolygonWithHoles& pwh : pwhs) {
    ++r.outlines;
    r.area += Area(pwh.outer_boundary());
    for (auto h = pwh.holes_begin(); h != pwh.holes_end(); ++h) {
      ++r.holes;
      r.area -= std::fabs(Area(*h));
    }
  }
  return r;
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
