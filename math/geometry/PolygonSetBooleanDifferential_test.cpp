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

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/General_polygon_set_2.h>
#include <CGAL/Gps_circle_segment_traits_2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <random>

#include "host/plinth/Assert.h"
#include "math/geometry/PolyArcIntersectionGraph.h"
#include "math/geometry/PolygonSetSamples.h"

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
    // A full circle has no three distinct points: it goes as its circle.
    const double r = e.IsFullCircle() ? e.GetRadius().GetValue() : 0;
    const CCurve curve =
        e.GetHeight() == k_NullUnit ? CCurve(K::Segment_2(ToCgal(e.GetStart()), ToCgal(e.GetEnd())))
        : e.IsFullCircle()
            ? CCurve(K::Circle_2(ToCgal(e.GetCenter()), K::FT(r) * K::FT(r),
                                 e.GetOrientation() == k_CCW ? CGAL::COUNTERCLOCKWISE : CGAL::CLOCKWISE))
            : CCurve(ToCgal(e.GetStart()), ToCgal(e.GetMidPoint()), ToCgal(e.GetEnd()));
    std::list<boost::variant<Traits::Point_2, CXCurve>> parts;
    traits.make_x_monotone_2_object()(curve, std::back_inserter(parts));
    for (const auto& part : parts) {
      if (const CXCurve* x = boost::get<CXCurve>(&part)) out.push_back(*x);
    }
  }
  return out;
}

// Each region as CGAL's polygon with holes (the holes clockwise), all of
// them in one set.
std::vector<CPolygonWithHoles> ToCgalRegions(const PolygonWithHolesCollection& set) {
  std::vector<CPolygonWithHoles> out;
  for (const PolygonWithHoles& e : set) {
    std::vector<CPolygon> holes;
    for (const Polygon& h : e.GetHoles()) {
      CPolygon ch = ToCgal(h);
      ch.reverse_orientation();
      holes.push_back(ch);
    }
    out.emplace_back(ToCgal(e.GetPolygon()), holes.begin(), holes.end());
  }
  return out;
}

CSet ToCgal(const PolygonWithHolesCollection& set) {
  const std::vector<CPolygonWithHoles> regions = ToCgalRegions(set);
  CSet s;
  s.join(regions.begin(), regions.end());
  return s;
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

Result Summary(const CSet& set) {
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

Result Summary(const PolygonWithHolesCollection& c) { return Result{c.GetArea().GetValue(), c.size(), c.GetHoleCount()}; }

Result Cgal(const PolygonWithHolesCollection& a, const PolygonWithHolesCollection& b, BooleanOperation op) {
  CSet set = ToCgal(a);
  const CSet other = ToCgal(b);
  switch (op) {
    case k_Union: set.join(other); break;
    case k_Intersection: set.intersection(other); break;
    case k_SymmetricDifference: set.symmetric_difference(other); break;
    default: set.difference(other); break;
  }
  return Summary(set);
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
      const Result ours = Summary(Ours(pair.a, pair.b, op, accuracy));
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
    const Result merged = Summary(both.Merge(accuracy));
    std::vector<CPolygonWithHoles> regions = ToCgalRegions(pair.a);
    const std::vector<CPolygonWithHoles> more = ToCgalRegions(pair.b);
    regions.insert(regions.end(), more.begin(), more.end());
    CSet all;
    all.join(regions.begin(), regions.end());
    const Result peer = Summary(all);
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
