// PolygonProbeIndex: the point questions of one polygon asked at many points
// (is the point on the contour, its winding count in quarter turns, its
// relation to the polygon), answered through the polygon's edge boxes laid
// out flat (a ContourProbe over the polygon's edges).
//
//   PolygonProbeIndex probes(polygon, polygon.GetEdges(), GetArcBoxes_G(polygon.GetEdges()), accuracy);
//   probes.GetRelationTo(p, accuracy);   // == polygon.GetRelationTo(p, accuracy)
//
// Every answer is the polygon's own, bit for bit: where the flat search cannot
// be sure of it (a box that touches the searched region's border, an
// accuracy above the one the index was built for, boxes that are not finite),
// the contour's own function answers; a point whose count is not settled at
// once goes through the polygon's own steps (a second count, random trials),
// each count again through the index. No answer draws random numbers unless
// the polygon's own function would. Questions the flat search settles build
// none of the polygon's own indexes (its edge tree, its probe).
// The polygon must outlive the index and keep its contour: the index reads
// the edges in the polygon's own store.
#pragma once

#include <span>
#include <vector>

#include "math/geometry/ContourProbe.h"
#include "math/geometry/Polygon.h"

namespace geom {

class PolygonProbeIndex {
public:
  // `edges` are the polygon's edges in sequence order and `boxes` their exact
  // boxes (Arc::GetBBox); `accuracy` is the largest accuracy of the questions
  // the flat search answers.
  PolygonProbeIndex(const Polygon& polygon, const std::vector<Arc>& edges, const std::vector<Box>& boxes,
                    const Unit& accuracy);

  const Polygon& GetPolygon() const { return m_Polygon; }
  // Whether the polygon's box grown by the accuracy holds the point.
  bool IsInGrownBox(const Point& p, const Unit& accuracy) const {
    return (accuracy == m_Accuracy ? m_GrownBox : m_Box.GetExpanded(accuracy)).Contains(p);
  }
  // PolyArc::IsPointOnContour of the polygon's contour.
  bool IsPointOnContour(const Point& p, const Unit& accuracy) const;
  // PolyArc::GetQuadrantCount of the polygon's contour.
  OptionalValue_T<int> GetQuadrantCount(const Point& p, const Unit& accuracy) const;
  // Polygon::GetRelationTo of a point.
  IntersectionType GetRelationTo(const Point& p, const Unit& accuracy) const;
  // The same for a point whose IsPointOnContour(p, accuracy) is known to be
  // false.
  IntersectionType GetRelationOffContour(const Point& p, const Unit& accuracy) const;

private:
  std::span<const Arc> Edges() const { return m_Edges; }

  const Polygon& m_Polygon;
  // The polygon's own edge store, read in place: a copy of a large contour
  // would be a fresh block faulted in page by page for every index.
  std::span<const Arc> m_Edges;
  ContourProbe m_Probe;
  Unit m_Accuracy;
  // The polygon's box, the probe's where it is built (the same box): asking
  // the polygon would build its whole edge tree, which the flat search does
  // without.
  Box m_Box;
  Box m_GrownBox;  // m_Box grown by m_Accuracy
};

}  // namespace geom
