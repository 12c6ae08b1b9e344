// ContourProbe: the flat search behind the point questions of one closed
// contour asked at many points (is the point on the contour, its winding
// count in quarter turns): the edges' exact boxes laid out flat, a grid of
// them for the contour test, and the boxes in sequence order with the union
// of every run of 16 for the winding walk.
//
// The probe holds no edges: every question is given the contour and its
// edges in sequence order (the ones the probe was built from). Each answer
// is either the contour's own, bit for bit, or "not known" where the flat
// search cannot be sure of it (a box that touches the searched region's
// border, a point whose count is not settled at once, an accuracy above the
// one the probe was built for, boxes that are not finite); the caller then
// asks the contour itself.
#pragma once

#include <span>
#include <vector>

#include "math/geometry/Arc.h"
#include "math/geometry/BoxGrid.h"
#include "math/geometry/OptionalValue.h"

namespace geom {

class PolyArc;

class ContourProbe {
public:
  struct Sure {
    bool m_Known = false;
    bool m_Value = false;
  };

  ContourProbe() = default;
  // `boxes` are the exact boxes (Arc::GetBBox) of `edges`, the contour's
  // edges in sequence order; `accuracy` is the largest accuracy of the
  // questions the probe answers. Not built (every answer unknown) for no
  // edges, a negative or non-finite accuracy, or boxes that are not finite.
  ContourProbe(std::span<const Arc> edges, std::span<const Box> boxes, const Unit& accuracy);

  bool IsBuilt() const { return m_Built; }
  // The contour's box (PolyArc::GetBBox), the union of the edges' boxes, once
  // built: the contour's own would need its whole edge tree.
  const Box& GetBox() const { return m_Box; }
  const Unit& GetAccuracy() const { return m_Accuracy; }
  bool Serves(const Unit& accuracy) const { return m_Built && accuracy >= k_NullUnit && accuracy <= m_Accuracy; }
  // PolyArc::IsPointOnContour, where the flat search is sure of it.
  Sure IsOnContour(const PolyArc& contour, std::span<const Arc> edges, const Point& p, const Unit& accuracy) const;
  // PolyArc::GetQuadrantCount into `count`; false where the flat walk
  // cannot be sure of it.
  bool GetQuadrantCount(const PolyArc& contour, std::span<const Arc> edges, const Point& p, const Unit& accuracy,
                        OptionalValue_T<int>* count) const;

private:
  box_grid::WorkVector<box_grid::Bounds> m_Boxes{box_grid::WorkMemory()};   // exact
  box_grid::WorkVector<box_grid::Bounds> m_Blocks{box_grid::WorkMemory()};  // unions of 16 consecutive exact boxes
  box_grid::WorkVector<box_grid::Bounds> m_Grown{box_grid::WorkMemory()};   // exact, grown by the reach of a question
  box_grid::BoxGrid m_Grid;
  Box m_Box;
  Unit m_Accuracy;
  bool m_Built = false;
};

}  // namespace geom
