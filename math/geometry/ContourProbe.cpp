#include "math/geometry/ContourProbe.h"

#include <algorithm>
#include <cmath>

#include "math/geometry/PolyArc.h"

namespace geom {

using box_grid::Bounds;
using box_grid::GetBounds;
using box_grid::IsUsable;
using box_grid::Meet;

namespace {

constexpr size_t k_Run = 16;

bool IsFinite(const Point& p) { return std::isfinite(p.m_X) && std::isfinite(p.m_Y); }

// `inner` lies strictly inside `outer` (Box::GetRelationTo with accuracy 0
// answering k_ThisInsideOther, for finite boxes).
bool IsStrictlyInside(const Bounds& inner, const Bounds& outer) {
  return outer.m_MinX < inner.m_MinX && outer.m_MinY < inner.m_MinY && outer.m_MaxX > inner.m_MaxX &&
         outer.m_MaxY > inner.m_MaxY;
}

// `inner` lies inside `outer`, bounds included ((outer & inner) == inner).
bool IsInside(const Bounds& inner, const Bounds& outer) {
  return outer.m_MinX <= inner.m_MinX && outer.m_MinY <= inner.m_MinY && outer.m_MaxX >= inner.m_MaxX &&
         outer.m_MaxY >= inner.m_MaxY;
}

Bounds Union(const Bounds& a, const Bounds& b) {
  return {std::min(a.m_MinX, b.m_MinX), std::max(a.m_MaxX, b.m_MaxX), std::min(a.m_MinY, b.m_MinY),
          std::max(a.m_MaxY, b.m_MaxY)};
}

}  // namespace

ContourProbe::ContourProbe(std::span<const Arc> edges, std::span<const Box> boxes, const Unit& accuracy)
    : m_Accuracy(accuracy) {
  const double a = accuracy.GetValue();
  if (edges.empty() || boxes.size() != edges.size() || !(a >= 0) || !std::isfinite(a)) return;
  m_Boxes.reserve(boxes.size());
  m_Grown.reserve(boxes.size());
  m_Blocks.reserve(boxes.size() / k_Run + 1);
  // Every edge that a contour test within the accuracy may find is listed
  // in the grid cells of the question's box: each box grown by twice the
  // accuracy and more than any rounding.
  for (size_t k = 0; k < boxes.size(); ++k) {
    const Box& b = boxes[k];
    if (!IsUsable(b)) return;
    const Bounds e = GetBounds(b);
    m_Boxes.push_back(e);
    m_Box.Unite(b);
    const double m = 2 * a + box_grid::RoundingBound(std::fabs(e.m_MinX) + std::fabs(e.m_MaxX) +
                                                     std::fabs(e.m_MinY) + std::fabs(e.m_MaxY));
    m_Grown.push_back({e.m_MinX - m, e.m_MaxX + m, e.m_MinY - m, e.m_MaxY + m});
    if (k % k_Run == 0) m_Blocks.push_back(e);
    else m_Blocks.back() = Union(m_Blocks.back(), e);
  }
  m_Grid = box_grid::BoxGrid(m_Grown);
  m_Built = m_Grid.IsBuilt();
}

// The contour test walks the edges whose exact box meets the question's box
// (a subtree whose box misses it is passed over whole) and asks each that
// passes the per-edge filter whether it meets the point. An edge whose exact
// box meets the question's box is always asked; one whose box misses it by
// more than the reach cannot meet the point; one in between may or may not be
// asked, depending on the shape of the edge tree: if it meets the point, the
// contour's own walk answers.
ContourProbe::Sure ContourProbe::IsOnContour(const PolyArc& contour, std::span<const Arc> edges, const Point& p,
                                             const Unit& accuracy) const {
  if (!Serves(accuracy) || !IsFinite(p) || edges.size() != m_Boxes.size()) return {};
  // Most points have no edge within reach: settled from the grid alone.
  const double a = accuracy.GetValue();
  const Bounds around{p.m_X - a, p.m_X + a, p.m_Y - a, p.m_Y + a};
  bool any = false;
  m_Grid.ForEachInCells(around, [&](size_t k, long, long) { any = any || Meet(m_Grown[k], around); });
  if (!any) return {true, false};
  if (!m_Box.OverlapsWith(GetExpandedBoundingBox_T(p, accuracy))) return {true, false};
  const Box query = detail::ExactBox(p).GetExpanded(accuracy);
  if (!IsUsable(query)) return {};
  const Bounds q = GetBounds(query);
  bool found = false, unsure = false;
  m_Grid.ForEachInCells(q, [&](size_t k, long, long) {
    if (found || !Meet(m_Grown[k], q)) return;
    const Arc& e = edges[k];
    // The contour's own tests, the box test (the dearer one) last.
    if (!e.GetBoundingBox().OverlapsWith(query) || !e.IntersectsWith(p, accuracy) || !e.IntersectsWith(query, k_NullUnit))
      return;
    if (Meet(m_Boxes[k], q)) found = true;
    else unsure = true;
  });
  if (found) return {true, true};
  if (unsure) return {};
  return {true, false};
}

// The winding walk of the contour visits, in sequence order, every edge
// whose exact box is not strictly inside the quadrant (shrunk by the
// accuracy) where the previous visited edge ended; the edge tree passes over
// runs whose boxes lie inside it with their bounds. The flat walk does the
// same over runs of 16 edges, and hands over to the contour's own walk at an
// edge whose box touches the quadrant's border from inside, which the tree
// may pass over or visit.
bool ContourProbe::GetQuadrantCount(const PolyArc& contour, std::span<const Arc> edges, const Point& p,
                                    const Unit& accuracy, OptionalValue_T<int>* count) const {
  if (!Serves(accuracy) || !IsFinite(p) || edges.size() != m_Boxes.size()) return false;
  const OptionalValue_T<int> undecided(false, 0);
  if (accuracy > k_NullUnit && m_Box.GetExpanded(accuracy).GetQuadrantFromPoint(p, nullptr)) {
    *count = OptionalValue_T<int>(0);
    return true;
  }
  int q = (contour.GetFirstVertex() - p).GetStrictQuadrant(accuracy);
  if (q == -1) {
    *count = undecided;
    return true;
  }
  const Unit shrink = -accuracy;
  Box filter = Box(q, p).GetExpanded(shrink);
  if (!IsUsable(filter)) return false;
  Bounds f = GetBounds(filter);
  int total = 0;
  const size_t n = edges.size();
  for (size_t run = 0; run * k_Run < n; ++run) {
    if (IsStrictlyInside(m_Blocks[run], f)) continue;
    for (size_t k = run * k_Run, end = std::min(n, k + k_Run); k < end; ++k) {
      const Bounds& b = m_Boxes[k];
      if (IsStrictlyInside(b, f)) continue;
      if (IsInside(b, f)) return false;
      // Visited: no subtree around it lies inside the quadrant, and its quick
      // box, which holds the exact box, is not inside either.
      const Arc& e = edges[k];
      if (!IsInside(b, GetBounds(e.GetBoundingBox()))) return false;
      const OptionalValue_T<int> c = e.GetQuadrantCrossingsAround(p, accuracy);
      if (!c.m_Success) {
        *count = undecided;
        return true;
      }
      total += c.m_Value;
      q = (e.GetEnd() - p).GetStrictQuadrant(accuracy);
      if (q == -1) {
        *count = undecided;
        return true;
      }
      filter = Box(q, p).GetExpanded(shrink);
      if (!IsUsable(filter)) return false;
      f = GetBounds(filter);
    }
  }
  *count = OptionalValue_T<int>(total);
  return true;
}

}  // namespace geom
