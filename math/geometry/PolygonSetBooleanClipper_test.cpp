// The four Booleans of sets of arc regions with holes against Clipper 1 on
// the discretised sets (chords within kError of the arcs, on Clipper's grid
// of 1e-6): areas agree within the discretisation bound, (kError + one grid
// step) times the sum of the operands' perimeters.
#if defined(KESSEL_HAVE_CLIPPER)

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <random>

#include "math/geometry/PolyArcIntersectionGraph.h"
#include "math/geometry/PolygonSetSamples.h"

namespace geom {
namespace {

// Clipper 1 works on integer coordinates, so lengths are multiplied by this going in and areas
// divided by its square coming out.
constexpr double kScale = 1e6;
constexpr double kError = 1e-3;

ClipperLib::Path Discretize(const Polygon& p, bool reversed) {
  std::vector<Point> pts;
  for (const Arc& e : p.GetEdges()) {
    // A straight edge has height zero and adds only its start. Its end comes from the next edge's
    // start, and the path is closed implicitly.
    if (e.GetHeight() == k_NullUnit) pts.push_back(e.GetStart());
    else e.DiscretizeByError(kError, false, 100000, pts);
  }
  ClipperLib::Path path;
  // Rounding to nearest moves a coordinate by at most half a grid step, where a plain cast would
  // cut towards zero: -0.0000007 becomes -1 and not 0.
  for (const Point& q : pts) path.emplace_back(std::llround(q.m_X * kScale), std::llround(q.m_Y * kScale));
  if (reversed) std::reverse(path.begin(), path.end());
  return path;
}

// Outlines counter-clockwise, holes clockwise: the non-zero rule gives the set.
ClipperLib::Paths Discretize(const PolygonWithHolesCollection& set) {
  ClipperLib::Paths out;
  for (const PolygonWithHoles& e : set) {
    out.push_back(Discretize(e.GetPolygon(), false));
    // Inside a hole the outline winds +1 and the reversed hole -1, which sums to 0 and so counts
    // as outside.
    for (const Polygon& h : e.GetHoles()) out.push_back(Discretize(h, true));
  }
  return out;
}

double ClipperArea(const PolygonWithHolesCollection& a, const PolygonWithHolesCollection& b, BooleanOperation op) {
  // Indexed by op, so the order must follow the values of BooleanOperation.
  const ClipperLib::ClipType types[] = {ClipperLib::ctUnion, ClipperLib::ctIntersection, ClipperLib::ctXor,
                                        ClipperLib::ctDifference};
  ClipperLib::Clipper clipper;
  clipper.AddPaths(Discretize(a), ClipperLib::ptSubject, true);
  clipper.AddPaths(Discretize(b), ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  clipper.Execute(types[op], out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0;
  // Clipper's area is signed and holes come out wound against their outlines, so the plain sum
  // subtracts them: 100 for an outline and -4 for its hole give 96.
  for (const ClipperLib::Path& path : out) area += ClipperLib::Area(path);
  return area / (kScale * kScale);
}

double Perimeter(const PolygonWithHolesCollection& c) {
  double p = 0;
  for (const Arc& e : c.GetEdges()) p += e.GetLength().GetValue();
  return p;
}

TEST(PolygonSetBooleanClipper, AreasAgreeOnTheDiscretisedSets) {
  // The fixed seed yields the same pairs on every run, so a failing pair number can be reproduced.
  std::mt19937 rng(3621);
  const Unit accuracy = 1e-9;
  const char* op_names[] = {"union", "intersection", "symmetric difference", "difference"};
  for (int i = 0; i < 16; ++i) {
    const set_samples::SetPair pair = set_samples::MakeSetPair(rng, i % set_samples::k_KindCount);
    SCOPED_TRACE(testing::Message() << "pair " << i << ", " << set_samples::KindName(pair.kind));
    // With perimeters adding up to 100 the bound is 0.001001 * 100 = 0.1001.
    const double bound = (kError + 1 / kScale) * (Perimeter(pair.a) + Perimeter(pair.b));
    // Indexed by op as well, so this order must stay in step with op_names and the table in
    // ClipperArea.
    const PolygonWithHolesCollection ours[] = {pair.a.Unite(pair.b, accuracy), pair.a.Intersect(pair.b, accuracy),
                                               pair.a.SymmetricDifference(pair.b, accuracy),
                                               pair.a.Difference(pair.b, accuracy)};
    for (const BooleanOperation op : {k_Union, k_Intersection, k_SymmetricDifference, k_Difference}) {
      SCOPED_TRACE(op_names[op]);
      EXPECT_NEAR(ours[op].GetArea().GetValue(), ClipperArea(pair.a, pair.b, op), bound);
    }
  }
}

}  // namespace
}  // namespace geom

#endif
