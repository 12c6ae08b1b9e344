// PolygonProbeIndex: the point questions of one polygon asked at many points
// (is the point on the contour, its winding count in quarter turns, its
// relation to the polygon), answered through the polygon's edge boxes laid
// out flat: a grid of the boxes for the contour test, and the boxes in
// sequence order with the union of every run of 16 for the winding walk.
//
//   PolygonProbeIndex probes(polygon, polygon.GetEdges(), GetArcBoxes_G(polygon.GetEdges()), accuracy);
//   probes.GetRelationTo(p, accuracy);   // == polygon.GetRelationTo(p, accuracy)
//
// Every answer is the polygon's own, bit for bit: where the flat search cannot
// be sure of it (a box that touches the searched region's border, a point
// whose count is not settled at once, an accuracy above the one the index was
// built for, boxes that are not finite), the polygon's own function answers.
// No answer draws random numbers unless the polygon's own function would.
// The polygon must outlive the index.
#pragma once

#include <vector>

#include "math/geometry/BoxGrid.h"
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
    return (accuracy == m_Accuracy ? m_GrownBox : m_Polygon.GetBBox().GetExpanded(accuracy)).Contains(p);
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
  struct Sure {
    bool m_Known = false;
    bool m_Value = false;
  };
  Sure IsOnContourFlat(const Point& p, const Unit& accuracy) const;
  // The count, or not known (m_Known false) where the flat walk cannot be sure.
  bool QuadrantCountFlat(const Point& p, const Unit& accuracy, OptionalValue_T<int>* count) const;
  bool Serves(const Unit& accuracy) const { return m_Built && accuracy >= k_NullUnit && accuracy <= m_Accuracy; }

  const Polygon& m_Polygon;
  box_grid::WorkVector<Arc> m_Edges{box_grid::WorkMemory()};
  box_grid::WorkVector<box_grid::Bounds> m_Boxes{box_grid::WorkMemory()};   // exact
  box_grid::WorkVector<box_grid::Bounds> m_Blocks{box_grid::WorkMemory()};  // unions of 16 consecutive exact boxes
  box_grid::WorkVector<box_grid::Bounds> m_Grown{box_grid::WorkMemory()};   // exact, grown by the reach of a question
  box_grid::BoxGrid m_Grid;
  Unit m_Accuracy;
  Box m_GrownBox;  // the polygon's box grown by m_Accuracy
  bool m_Built = false;
};

}  // namespace geom
