#include "math/geometry/PolygonProbeIndex.h"

#include <algorithm>
#include <cmath>

namespace geom {

namespace {

bool IsUsableAccuracy(const Unit& accuracy) {
  const double a = accuracy.GetValue();
  return a >= 0 && std::isfinite(a);
}

// The edges given are the polygon's: as many, starting at its first vertex.
bool AreThePolygonsEdges(const Polygon& polygon, const std::vector<Arc>& edges) {
  return !polygon.empty() && !edges.empty() && static_cast<size_t>(polygon.GetPolyArc().size()) == edges.size() &&
         edges.front().GetStart() == polygon.GetFirstVertex();
}

}  // namespace

PolygonProbeIndex::PolygonProbeIndex(const Polygon& polygon, const std::vector<Arc>& edges,
                                     const std::vector<Box>& boxes, const Unit& accuracy)
    : m_Polygon(polygon), m_Accuracy(accuracy), m_GrownBox(polygon.GetBBox().GetExpanded(accuracy)) {
  if (!polygon.empty()) m_Edges = polygon.GetPolyArc().GetImplementation()->GetEdgeSpan();
  if (!AreThePolygonsEdges(polygon, edges) || !IsUsableAccuracy(accuracy)) return;
  m_Probe = ContourProbe(Edges(), boxes, accuracy);
}

bool PolygonProbeIndex::IsPointOnContour(const Point& p, const Unit& accuracy) const {
  const ContourProbe::Sure on = m_Probe.IsOnContour(m_Polygon.GetPolyArc(), Edges(), p, accuracy);
  return on.m_Known ? on.m_Value : m_Polygon.GetPolyArc().IsPointOnContour(p, accuracy);
}

OptionalValue_T<int> PolygonProbeIndex::GetQuadrantCount(const Point& p, const Unit& accuracy) const {
  OptionalValue_T<int> count;
  if (m_Probe.GetQuadrantCount(m_Polygon.GetPolyArc(), Edges(), p, accuracy, &count)) return count;
  return m_Polygon.GetPolyArc().GetQuadrantCount(p, accuracy);
}

IntersectionType PolygonProbeIndex::GetRelationTo(const Point& p, const Unit& accuracy) const {
  if (m_Polygon.empty()) return k_NoIntersection;
  const Box box = m_Polygon.GetBBox();
  if (!box.OverlapsWith(GetExpandedBoundingBox_T(p, accuracy)) || !box.OverlapsWith(GetExpandedBBox_T(p, accuracy)))
    return k_NoIntersection;
  if (IsPointOnContour(p, accuracy)) return k_Intersecting;
  return GetRelationOffContour(p, accuracy);
}

IntersectionType PolygonProbeIndex::GetRelationOffContour(const Point& p, const Unit& accuracy) const {
  if (m_Polygon.empty()) return k_NoIntersection;
  const Box box = m_Polygon.GetBBox();
  if (!box.OverlapsWith(GetExpandedBoundingBox_T(p, accuracy)) || !box.OverlapsWith(GetExpandedBBox_T(p, accuracy)))
    return k_NoIntersection;
  if (!(accuracy >= k_NullUnit)) return m_Polygon.GetRelationTo(p, accuracy);
  // Polygon::IsPointInside past its contour test: a count that is settled at
  // once answers; anything else (a second count, random trials) is left to
  // the polygon itself.
  if (!box.GetExpanded(accuracy).Contains(p)) return k_NoIntersection;
  OptionalValue_T<int> count;
  if (m_Probe.GetQuadrantCount(m_Polygon.GetPolyArc(), Edges(), p, accuracy, &count) && count.m_Success &&
      count.m_Value % 4 == 0)
    return count.m_Value != 0 ? k_OtherInsideThis : k_NoIntersection;
  return m_Polygon.GetRelationTo(p, accuracy);
}

}  // namespace geom
