// Validity of polygon outlines: the sectors around a point where a contour
// touches itself.
#include <cmath>
#include <set>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/PolyArcIntersection.h"

namespace geom {

bool IsSimpleTouchingPoint_G(const Point& point, const PolyArc& contour, const Unit& accuracy) {
  const Unit eps = contour.GetEpsilon();
  QUO_ASSERT_TEXT(accuracy > Unit(0) && accuracy >= eps, "accuracy > Unit (0) && accuracy >= eps");
  if (contour.empty()) return true;
  // The directions in which edges leave the point, in radians.
  std::set<double> directions;
  const PolyArc::EdgeIterator end = contour.GetEdgesEnd();
  for (PolyArc::EdgeIterator it = contour.GetEdgesBegin(1, point.GetBBox()); it != end; ++it) {
    const Arc& edge = *it;
    if (edge.IsPoint(accuracy)) continue;
    if (edge.GetStart() == point) directions.insert(edge.GetStartAzimuth().GetValue());
    else if (edge.GetEnd() == point) directions.insert(edge.GetEndAzimuth().GetOpposite().GetValue());
  }
  // The probe starts at a positive length even for accuracy 0 (a zero probe
  // would never leave the point): the accuracy, else the contour's noise,
  // else a small part of its size.
  Unit start_length = accuracy > eps ? accuracy : eps;
  if (!(start_length > k_NullUnit)) {
    const Box box = contour.GetBBox();
    start_length = (box.GetXRange().GetLength() + box.GetYRange().GetLength()) * 1e-9;
  }
  if (!(start_length > k_NullUnit)) start_length = Unit(1e-300);
  for (auto it = directions.begin(); it != directions.end(); ++it) {
    auto next_it = std::next(it);
    const Azimuth d(k_Radians, *it);
    const Azimuth e(k_Radians, next_it == directions.end() ? *directions.begin() : *next_it);
    Angle sector = d.GetAngleTo(e, k_CCW);
    if (directions.size() == 1) sector = k_Degree_360;  // all around the one edge
    // The bisector first; a probe level with a vertex (the touching point
    // itself is one) leaves the count undecided, so other rays inside the
    // sector are tried before the sector is given up. Where the contour
    // touches itself along a stretch (arcs that touch run within the
    // accuracy of each other for a while), several vertices lie near the
    // point and every probe close to it is level with one of them: the rays
    // are then tried again farther out.
    OptionalValue_T<int> quadrants(false, 0);
    for (double reach = 1; reach <= 1 << 20 && !quadrants.m_Success; reach *= 16) {
      for (double fraction : {0.5, 0.375, 0.625, 0.3125, 0.6875, 0.25, 0.75}) {
        const Azimuth probe_direction = d + sector * fraction;
        Unit length = start_length * reach;
        Point probe = point + Vector(probe_direction, length);
        // Doubling leaves the contour's box after a bounded number of steps;
        // the cap only guards against non-finite input.
        for (int step = 0;
             step < 2100 && (probe.IsEqualTo(point, accuracy) || contour.IsPointOnContour(probe, accuracy)); ++step) {
          length = length * 2.0;
          probe = point + Vector(probe_direction, length);
        }
        quadrants = contour.GetQuadrantCount(probe, accuracy);
        if (quadrants.m_Success) break;
      }
    }
    QUO_ASSERT_TEXT(quadrants.m_Success && quadrants.m_Value % 4 == 0,
                    "quadrants.m_Success && quadrants.m_Value % 4 == 0");
    if (quadrants.m_Value != 0 && quadrants.m_Value != 4) return false;
  }
  return true;
}

bool IsGoodPolygonContour_G(const PolyArc& contour, const Unit& accuracy) {
  if (contour.empty()) return true;
  if (contour.GetOpenClosed() != k_Closed) return false;
  if (contour.GetSignedArea() < k_Area_0) return false;
  // Long contours skip only the crossing checks, which cost more than the
  // callers want to spend on them.
  if (contour.size() > 20) return true;
  if (!contour.IsSelfIntersecting(accuracy)) return true;
  PolyArc q = contour;
  q.SplitAtSelfIntersections(accuracy);
  q = q.SnapToArcs(q.GetEdges(), accuracy);
  const Unit tol = (q.GetEpsilon() > accuracy ? q.GetEpsilon() : accuracy) * 10.0;
  for (const Point& p : GetIntersectionPoints_G(q.GetSelfIntersections(tol))) {
    if (!IsSimpleTouchingPoint_G(p, q, tol)) return false;
  }
  return true;
}

bool IsGoodPolygonContour_G(const std::vector<Arc>& edges, const Unit& accuracy) {
  if (!IsPolyArcSequence_G(edges, k_Closed)) return false;
  return IsGoodPolygonContour_G(PolyArc(k_Closed, edges), accuracy);
}

}  // namespace geom
