// PolyArc: edge queries (intersection, distance, point lists) and the
// winding count in quarter turns.
#include <cmath>

#include "host/plinth/Assert.h"
#include "math/geometry/Circle.h"
#include "math/geometry/CircleSlice.h"
#include "math/geometry/Line.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/Triangle.h"

namespace geom {

namespace {

// The edge-level questions; the slice and another contour are asked about the
// edge instead.
template <class T>
bool EdgeMeets(const Arc& edge, const T& o, const Unit& a) {
  if constexpr (std::is_same_v<T, CircleSlice> || std::is_same_v<T, PolyArc>) return o.IntersectsWith(edge, a);
  else return edge.IntersectsWith(o, a);
}

template <class T>
Unit EdgeDistance(const Arc& edge, const T& o, const Unit& d) {
  if constexpr (std::is_same_v<T, CircleSlice> || std::is_same_v<T, PolyArc>) return o.GetDistanceTo(edge, d);
  else return edge.GetDistanceTo(o, d);
}

// Every edge lies in the contour's box, so a query box cut down to it passes
// the same edges. The cut keeps the boxes of unbounded objects (a line's box
// reaches k_InfiniteUnit) out of the edge tests, whose squared lengths would
// overflow and miss edges the object crosses. The contour's box is computed
// and may fall short of a circular edge's true extreme by a rounding: cut
// exactly, a small box around a point at the bottom of a circle loses the
// strip where the circle runs and lies wholly inside the disc, and the edge
// walk passes the edge over. So the cut leaves a margin well above rounding.
Box QueryBox(const PolyArc& pa, const Box& around) {
  const Box b = pa.GetBBox();
  if (b.IsEmpty()) return b;
  const double magnitude = std::fabs(b.GetXRange().GetMin()) + std::fabs(b.GetXRange().GetMax()) +
                           std::fabs(b.GetYRange().GetMin()) + std::fabs(b.GetYRange().GetMax());
  if (!std::isfinite(magnitude)) return around & b;
  return around & b.GetExpanded(Unit(magnitude * 1e-12 + 1e-290));
}

template <class T>
bool IntersectsImpl(const PolyArc& pa, const T& o, const Unit& a) {
  QUO_ASSERT_TEXT(a >= 0, "accuracy >= 0");
  if (pa.empty()) return false;
  if (!pa.GetBBox().OverlapsWith(GetExpandedBoundingBox_T(o, a))) return false;
  const Box query = QueryBox(pa, detail::ExactBox(o).GetExpanded(a));
  if (query.IsEmpty()) return false;
  for (PolyArc::EdgeWalk it(pa, 1, query); !it.AtEnd(); it.Next()) {
    if (EdgeMeets(*it, o, a)) return true;
  }
  return false;
}

template <class T>
Unit DistanceImpl(const PolyArc& pa, const T& o, const Unit& d0) {
  QUO_ASSERT_TEXT(d0 >= k_NullUnit, "cur_distance >= k_NullUnit");
  if (pa.empty()) return d0;
  if (d0 == k_NullUnit || !GetExpandedBBox_T(pa, d0).OverlapsWith(detail::QuickBox(o))) return d0;
  Unit d = d0;
  const Box exact = detail::ExactBox(o);
  const Box query = QueryBox(pa, exact.GetExpanded(d));
  if (query.IsEmpty()) return d0;
  for (PolyArc::EdgeWalk it(pa, 1, query); !it.AtEnd(); it.Next()) {
    const Unit n = EdgeDistance(*it, o, d);
    QUO_ASSERT_TEXT(n <= d && n >= Unit(0), "new_dist <= dist && new_dist >= Unit (0)");
    if (n != d) {
      d = n;
      if (n == k_NullUnit) break;
      it.SetFilterBox(QueryBox(pa, exact.GetExpanded(n)));
    }
  }
  return d;
}

}  // namespace

bool PolyArc::IsPointOnContour(const Point& p, const Unit& accuracy) const { return IntersectsImpl(*this, p, accuracy); }
bool PolyArc::IntersectsWith(const Segment& o, const Unit& a) const { return IntersectsImpl(*this, o, a); }
bool PolyArc::IntersectsWith(const Line& o, const Unit& a) const {
  if (empty() || !GetBBox().IntersectsWith(o, a)) return false;
  return IntersectsImpl(*this, o, a);
}
bool PolyArc::IntersectsWith(const Box& o, const Unit& a) const {
  if (empty() || o.IsEmpty()) return false;
  return IntersectsImpl(*this, o, a);
}
bool PolyArc::IntersectsWith(const Triangle& o, const Unit& a) const { return IntersectsImpl(*this, o, a); }
bool PolyArc::IntersectsWith(const Circle& o, const Unit& a) const { return IntersectsImpl(*this, o, a); }
bool PolyArc::IntersectsWith(const Circumference& o, const Unit& a) const { return IntersectsImpl(*this, o, a); }
bool PolyArc::IntersectsWith(const Arc& o, const Unit& a) const { return IntersectsImpl(*this, o, a); }
bool PolyArc::IntersectsWith(const CircleSlice& o, const Unit& a) const { return IntersectsImpl(*this, o, a); }
bool PolyArc::IntersectsWith(const PolyArc& o, const Unit& a) const { return IntersectsImpl(*this, o, a); }

Unit PolyArc::GetDistanceTo(const Point& o, const Unit& d) const { return DistanceImpl(*this, o, d); }
Unit PolyArc::GetDistanceTo(const Segment& o, const Unit& d) const { return DistanceImpl(*this, o, d); }
Unit PolyArc::GetDistanceTo(const Line& o, const Unit& d) const {
  if (!empty() && GetBBox().GetDistanceTo(o, d) == d) return d;
  return DistanceImpl(*this, o, d);
}
Unit PolyArc::GetDistanceTo(const Box& o, const Unit& d) const { return DistanceImpl(*this, o, d); }
Unit PolyArc::GetDistanceTo(const Triangle& o, const Unit& d) const { return DistanceImpl(*this, o, d); }
Unit PolyArc::GetDistanceTo(const Circle& o, const Unit& d) const { return DistanceImpl(*this, o, d); }
Unit PolyArc::GetDistanceTo(const Circumference& o, const Unit& d) const { return DistanceImpl(*this, o, d); }
Unit PolyArc::GetDistanceTo(const Arc& o, const Unit& d) const { return DistanceImpl(*this, o, d); }
Unit PolyArc::GetDistanceTo(const CircleSlice& o, const Unit& d) const { return DistanceImpl(*this, o, d); }
Unit PolyArc::GetDistanceTo(const PolyArc& o, const Unit& d) const { return DistanceImpl(*this, o, d); }

DistanceSegment PolyArc::GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const {
  const Unit d0 = cur_distance.GetLength();
  QUO_ASSERT_TEXT(d0 >= k_NullUnit, "len >= k_NullUnit");
  if (d0 == k_NullUnit || !GetExpandedBBox_T(*this, d0).OverlapsWith(GetBox_G(p))) return cur_distance;
  DistanceSegment s = cur_distance;
  const Box exact = p.GetBBox();
  const EdgeIterator end = GetEdgesEnd();
  for (EdgeIterator it = GetEdgesInBox(exact.GetExpanded(s.GetLength())); it != end; ++it) {
    s = it->GetDistanceSegmentTo(p, s);
    if (s.GetLength() == k_NullUnit) break;
    it.SetFilterBox(exact.GetExpanded(s.GetLength()));
  }
  return s;
}

Point PolyArc::GetNearestPointTo(const Point& p) const {
  return GetDistanceSegmentTo(p, DistanceSegment(k_InfiniteUnit)).GetSegment().GetStart();
}

std::vector<Point> PolyArc::GetVertices() const {
  std::vector<Point> ret;
  if (empty()) return ret;
  ret.reserve(GetVertexCount());
  m_ImplRefCounter->ForEachEdge([&](const Arc& e) { ret.push_back(e.GetStart()); });
  if (GetOpenClosed() == k_Open) ret.push_back(GetLastVertex());
  return ret;
}

namespace {

// Each edge gives its start and inner points within what is left of the
// budget; the next point past the budget throws before it is added.
template <class PerEdge>
std::vector<Point> DiscretizeEdges(const PolyArc& pa, bool close, int max_count, PerEdge per_edge) {
  std::vector<Point> points;
  if (!QUO_ASSERT_TEXT(!pa.empty(), "!empty()")) return points;
  if (max_count < 0) throw k_LimitExceeded;
  points.reserve(pa.size());
  for (const Arc& e : pa.GetEdges()) {
    const long long left = static_cast<long long>(max_count) - static_cast<long long>(points.size());
    if (left < 1) throw k_LimitExceeded;
    per_edge(e, static_cast<int>(left), points);
  }
  if (pa.GetOpenClosed() == k_Closed && close && !points.empty() && points.back() != points.front()) {
    if (static_cast<long long>(points.size()) + 1 > max_count) throw k_LimitExceeded;
    points.push_back(points.front());
  }
  return points;
}

}  // namespace

std::vector<Point> PolyArc::DiscretizeByError(const Unit& error, bool close, int max_count) const {
  return DiscretizeEdges(*this, close, max_count, [&](const Arc& e, int left, std::vector<Point>& pts) {
    e.DiscretizeByError(error, false, left, pts);
  });
}

std::vector<Point> PolyArc::DiscretizeByAngle(const Angle& angle_step, bool close, int max_count) const {
  QUO_ASSERT(angle_step > k_Degree_0 && angle_step <= k_Degree_360);
  return DiscretizeEdges(*this, close, max_count, [&](const Arc& e, int left, std::vector<Point>& pts) {
    e.DiscretizeByAngle(angle_step, false, left, pts);
  });
}

// Winding count

OptionalValue_T<int> PolyArc::GetQuadrantCount(const Point& p, const Unit& accuracy) const {
  QUO_ASSERT(accuracy >= 0);
  const OptionalValue_T<int> undecided(false, 0);
  if (!QUO_ASSERT(!empty())) return undecided;
  if (accuracy > k_NullUnit && GetBBox().GetExpanded(accuracy).GetQuadrantFromPoint(p, nullptr))
    return OptionalValue_T<int>(0);
  int q = (GetFirstVertex() - p).GetStrictQuadrant(accuracy);
  if (q == -1) return undecided;
  const Unit shrink = -accuracy;
  int count = 0;
  // Runs of edges whose boxes stay inside the current quadrant make no turn
  // and are skipped whole through the subtree boxes.
  for (EdgeWalk it(*this, base::k_SkipInside, Box(q, p).GetExpanded(shrink)); !it.AtEnd(); it.Next()) {
    const OptionalValue_T<int> c = it->GetQuadrantCrossingsAround(p, accuracy);
    if (!c.m_Success) return undecided;
    count += c.m_Value;
    q = (it->GetEnd() - p).GetStrictQuadrant(accuracy);
    if (q == -1) return undecided;
    it.SetFilterBox(Box(q, p).GetExpanded(shrink));
  }
  return OptionalValue_T<int>(count);
}

}  // namespace geom
