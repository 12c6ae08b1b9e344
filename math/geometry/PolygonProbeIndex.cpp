/*
 * Answers point questions in two tiers: a flat probe over the polygon's edges is tried first, and
 * the polygon's contour answers whatever the probe leaves undecided. The constructor picks the
 * probe or leaves it unbuilt, and fixes the box that the relation queries use to reject distant
 * points. A relation query then goes from box to contour test to winding count.
 */
#include "math/geometry/PolygonProbeIndex.h"

#include <algorithm>
#include <cmath>

#include "math/geometry/PointInPolygon.h"

namespace geom {

namespace {

bool IsUsableAccuracy(const Unit& accuracy) {
  const double a = accuracy.GetValue();
  // NaN fails the comparison and infinity fails isfinite; zero passes.
  return a >= 0 && std::isfinite(a);
}

// The edges given are the polygon's: as many, starting at its first vertex.
bool AreThePolygonsEdges(const Polygon& polygon, const std::vector<Arc>& edges) {
  // Emptiness is tested first because front() needs an element. A square's edges rotated by one
  // match in count but start at (4, 0) instead of (0, 0), so they are refused.
  return !polygon.empty() && !edges.empty() && static_cast<size_t>(polygon.GetPolyArc().size()) == edges.size() &&
         edges.front().GetStart() == polygon.GetFirstVertex();
}

}  // namespace

PolygonProbeIndex::PolygonProbeIndex(const Polygon& polygon, const std::vector<Arc>& edges,
                                     const std::vector<Box>& boxes, const Unit& accuracy)
    : m_Polygon(polygon), m_Accuracy(accuracy) {
  // Must precede the probe's construction, which reads Edges().
  if (!polygon.empty()) m_Edges = polygon.GetPolyArc().GetImplementation()->GetEdgeSpan();
  if (AreThePolygonsEdges(polygon, edges) && IsUsableAccuracy(accuracy)) m_Probe = ContourProbe(Edges(), boxes, accuracy);
  m_Box = m_Probe.IsBuilt() ? m_Probe.GetBox() : polygon.GetBBox();
  m_GrownBox = m_Box.GetExpanded(accuracy);
}

bool PolygonProbeIndex::IsPointOnContour(const Point& p, const Unit& accuracy) const {
  // An unset m_Known means undecided, not off the contour.
  const ContourProbe::Sure on = m_Probe.IsOnContour(m_Polygon.GetPolyArc(), Edges(), p, accuracy);
  return on.m_Known ? on.m_Value : m_Polygon.GetPolyArc().IsPointOnContour(p, accuracy);
}

OptionalValue_T<int> PolygonProbeIndex::GetQuadrantCount(const Point& p, const Unit& accuracy) const {
  OptionalValue_T<int> count;
  // The returned bool says whether the walk settled the question; count carries its own success
  // flag.
  if (m_Probe.GetQuadrantCount(m_Polygon.GetPolyArc(), Edges(), p, accuracy, &count)) return count;
  return m_Polygon.GetPolyArc().GetQuadrantCount(p, accuracy);
}

IntersectionType PolygonProbeIndex::GetRelationTo(const Point& p, const Unit& accuracy) const {
  if (m_Polygon.empty()) return k_NoIntersection;
  const Box& box = m_Box;
  // With a square spanning 0 to 4 and accuracy 1e-6, (5, 2) stops here.
  if (!box.OverlapsWith(GetExpandedBoundingBox_T(p, accuracy)) || !box.OverlapsWith(GetExpandedBBox_T(p, accuracy)))
    return k_NoIntersection;
  if (IsPointOnContour(p, accuracy)) return k_Intersecting;
  return GetRelationOffContour(p, accuracy);
}

// Repeats the box rejection because callers may come here directly.
IntersectionType PolygonProbeIndex::GetRelationOffContour(const Point& p, const Unit& accuracy) const {
  if (m_Polygon.empty()) return k_NoIntersection;
  const Box& box = m_Box;
  if (!box.OverlapsWith(GetExpandedBoundingBox_T(p, accuracy)) || !box.OverlapsWith(GetExpandedBBox_T(p, accuracy)))
    return k_NoIntersection;
  if (!(accuracy >= k_NullUnit)) return m_Polygon.GetRelationTo(p, accuracy);
  // Polygon::IsPointInside past its contour test, every count through this
  // index (the polygon's own count where the flat walk is not sure): asking
  // the polygon would build its own probe and edge tree beside this one.
  if (!box.GetExpanded(accuracy).Contains(p)) return k_NoIntersection;
  // The lambda takes its own point and accuracy, so recounts elsewhere also use the index.
  const bool inside = IsInsideOffContour_T(
      box, p, accuracy, [this](const Point& q, const Unit& a) { return GetQuadrantCount(q, a); });
  return inside ? k_OtherInsideThis : k_NoIntersection;
}

}  // namespace geom
