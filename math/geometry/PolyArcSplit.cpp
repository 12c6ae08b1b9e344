// PolyArc: cutting edges at points, and the shortest connections from a
// contour to other shapes.
#include <algorithm>
#include <map>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/Circle.h"
#include "math/geometry/CircleSlice.h"
#include "math/geometry/Line.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/SegmentChains.h"
#include "math/geometry/Triangle.h"

namespace geom {

// Cuts a contour's edges at given points, finds the shortest connection from a contour or a circle
// slice to another shape, and clips a segment to a slice. Splitting rebuilds the edge list in
// order and makes a new contour of the same mode from it. The distance overloads share one walk
// over the edges, which carries the best segment so far as its bound and narrows the filter box as
// that segment gets shorter. A result no nearer than the caller's bound leaves that bound as the
// answer.
PolyArc PolyArc::SplitEdges(const std::map<EdgeIterator, std::vector<Point>>& splits) const {
  if (splits.empty()) return *this;
  const std::vector<Arc> edges = GetEdges();
  QUO_ASSERT_TEXT(IsPolyArcSequence_G(edges, GetOpenClosed()), "IsPolyArcSequence_G (pa.GetEdges(), pa.GetOpenClosed())");
  // The map is ordered by sequence position, so positions find the entries.
  std::map<std::int32_t, const std::vector<Point>*> by_position;
  // The pointers refer to vectors owned by the caller's map, which outlives this call, so no
  // points are copied. Points under an index past the last edge are never looked up.
  for (const auto& [it, points] : splits) by_position[it.GetIndex()] = &points;
  std::vector<Arc> arcs;
  // An edge cut at k inner points gives k + 1 arcs, so this leaves room for two cuts on each
  // listed edge; more cuts only make the vector grow.
  arcs.reserve(edges.size() + splits.size() * 2);
  for (size_t i = 0; i < edges.size(); ++i) {
    const Arc& edge = edges[i];
    QUO_ASSERT_TEXT(arcs.empty() || arcs.back().GetEnd() == edge.GetStart(),
                    "arcs.empty() || arcs.back().GetEnd() == edge.GetStart()");
    const auto found = by_position.find(static_cast<std::int32_t>(i));
    if (found == by_position.end()) {
      arcs.push_back(edge);
      continue;
    }
    const std::vector<Arc> splitted = edge.Split(*found->second);
    // The pieces must join, and start and end at exactly the edge's own points: a rounded end
    // would open a gap to the neighbouring edge.
    QUO_ASSERT_TEXT(IsPolyArcSequence_G(splitted, k_Open), "IsPolyArcSequence_G (splitted, k_Open)");
    QUO_ASSERT_TEXT(splitted.front().GetStart() == edge.GetStart(), "splitted.front().GetStart() == edge.GetStart()");
    QUO_ASSERT_TEXT(splitted.back().GetEnd() == edge.GetEnd(), "splitted.back().GetEnd() == edge.GetEnd()");
    QUO_ASSERT_TEXT(arcs.empty() || arcs.back().GetEnd() == splitted.front().GetStart(),
                    "arcs.empty() || arcs.back().GetEnd() == splitted.front().GetStart()");
    AppendTo_T(arcs, splitted);
    QUO_ASSERT_TEXT(IsPolyArcSequence_G(arcs, k_Open), "IsPolyArcSequence_G (arcs, k_Open)");
    QUO_ASSERT_TEXT(arcs.back().GetEnd() == edge.GetEnd(), "arcs.back().GetEnd() == edge.GetEnd()");
  }
  return PolyArc(GetOpenClosed(), arcs);
}

namespace {

// The edge's connection to T; a slice or another contour is asked about the
// edge instead, with the bound and the answer reversed so that the segment
// runs from the edge.
template <class T>
DistanceSegment EdgeDistanceSegment(const Arc& edge, const T& o, const DistanceSegment& s) {
  if constexpr (std::is_same_v<T, CircleSlice> || std::is_same_v<T, PolyArc>)
    return o.GetDistanceSegmentTo(edge, s.GetReversed()).GetReversed();
  else return edge.GetDistanceSegmentTo(o, s);
}

template <class T>
DistanceSegment DistanceSegmentImpl(const PolyArc& pa, const T& o, const DistanceSegment& cur_distance) {
  const Unit d0 = cur_distance.GetLength();
  QUO_ASSERT_TEXT(d0 >= k_NullUnit, "len >= k_NullUnit");
  // A bound of zero cannot be beaten. If the contour's box grown by the bound misses the shape's
  // box, no edge can be nearer than the bound either.
  if (d0 == k_NullUnit || !GetExpandedBBox_T(pa, d0).OverlapsWith(detail::QuickBox(o))) return cur_distance;
  DistanceSegment s = cur_distance;
  const Box exact = detail::ExactBox(o);
  // Cut down to the contour's box, which holds every edge: the box of a line
  // reaches k_InfiniteUnit, and edge tests against it would overflow.
  const Box contour = pa.GetBBox();
  const Box query = exact.GetExpanded(s.GetLength()) & contour;
  if (query.IsEmpty()) return cur_distance;
  for (PolyArc::EdgeWalk it(pa, 1, query); !it.AtEnd(); it.Next()) {
    // The best segment so far goes in as the bound, so an edge that is no nearer hands it back and
    // s never gets longer.
    const DistanceSegment n = EdgeDistanceSegment(*it, o, s);
    QUO_ASSERT_TEXT(n.GetLength() <= s.GetLength() && n.GetLength() >= Unit(0),
                    "new_dist <= dist && new_dist >= Unit (0)");
    s = n;
    if (s.GetLength() == k_NullUnit) break;
    // Narrowing the filter skips edges that can no longer win. With a shape at x 10 to 11, a
    // contour at x 0 to 2 and a best length of 8, the box covers x 2 to 19, cut to x = 2: only
    // edges reaching that side remain.
    it.SetFilterBox(exact.GetExpanded(s.GetLength()) & contour);
  }
  return s;
}

}  // namespace

DistanceSegment PolyArc::GetDistanceSegmentTo(const Segment& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment PolyArc::GetDistanceSegmentTo(const Line& o, const DistanceSegment& d) const {
  // A slanted line's box covers nearly everything, so the box test in the shared walk would not
  // reject it. Measuring the line against the contour's box does; an empty contour has no box to
  // measure.
  if (!empty() && GetBBox().GetDistanceTo(o, d.GetLength()) == d.GetLength()) return d;
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment PolyArc::GetDistanceSegmentTo(const Box& o, const DistanceSegment& d) const {
  if (o.IsEmpty()) return d;
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment PolyArc::GetDistanceSegmentTo(const Triangle& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment PolyArc::GetDistanceSegmentTo(const Circle& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment PolyArc::GetDistanceSegmentTo(const Circumference& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment PolyArc::GetDistanceSegmentTo(const Arc& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment PolyArc::GetDistanceSegmentTo(const CircleSlice& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}
// This nests two walks: each edge visited here is passed to the other contour's Arc overload,
// which walks its own edges under the same bound.
DistanceSegment PolyArc::GetDistanceSegmentTo(const PolyArc& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}

// Circle slices

DistanceSegment CircleSlice::GetDistanceSegmentTo(const Arc& b, const DistanceSegment& cur_distance) const {
  const Unit d = cur_distance.GetLength();
  if (d == k_NullUnit || !GetExpandedBoundingBox_T(*this, d).OverlapsWith(b.GetBoundingBox())) return cur_distance;
  // An arc wholly inside touches neither chord nor arc of the slice, so without this test it would
  // get a positive distance to the boundary.
  if (GetRelationTo(b, k_NullUnit) == k_OtherInsideThis) return DistanceSegment(b.GetStart());
  const DistanceSegment to_chord =
      b.GetDistanceSegmentTo(GetStartEndSegment(), cur_distance.GetReversed()).GetReversed();
  // The chord's result is the bound for the curved side, so the nearer of the two is returned.
  return GetArc().GetDistanceSegmentTo(b, to_chord);
}

// Collects the points where s meets the boundary and the ends of s that lie in the slice, sorts
// them along s, and keeps the stretch whose midpoint is inside. A segment that only touches the
// slice gives a zero-length result.
OptionalValue_T<Segment> CircleSlice::GetIntersectionWith(const Segment& s, const Unit& a) const {
  if (!GetBoundingBox().OverlapsWith(GetExpandedBoundingBox_T(s, a.GetAbs()))) return {};
  Segment chord;
  if (IsSegment(a, &chord)) return chord.GetIntersectionWith(s, a);
  std::vector<Point> crossings;
  auto collect = [&](const OptionalValue_T<Segment>& x) {
    if (!x.m_Success) return;
    crossings.push_back(x.m_Value.GetStart());
    if (!x.m_Value.GetEnd().IsEqualTo(x.m_Value.GetStart(), a)) crossings.push_back(x.m_Value.GetEnd());
  };
  const Arc::SegmentPair on_arc = GetArc().GetIntersectionsWith(s, a);
  collect(on_arc.first);
  collect(on_arc.second);
  collect(GetStartEndSegment().GetIntersectionWith(s, a));
  std::vector<Point> points;
  if (IntersectsWith(s.GetStart(), a)) points.push_back(s.GetStart());
  if (s.GetEnd() != s.GetStart() && IntersectsWith(s.GetEnd(), a)) points.push_back(s.GetEnd());
  if (points.empty() && crossings.empty()) return {};
  AppendTo_T(points, crossings);
  std::sort(points.begin(), points.end(), SegmentPointOrder(s));
  // Points within the accuracy of each other are merged, as when s passes through a corner and
  // meets both arc and chord there.
  EraseAdjacentEqualPoints_T(points, a);
  // The slice is convex: at most one piece that is more than a point.
  std::vector<Segment> pieces;
  bool previous_inside = false;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Segment piece(points[i], points[i + 1]);
    const bool inside = IntersectsWith(piece.GetMidPoint(), a);
    if (inside) pieces.push_back(piece);
    else if (!previous_inside) pieces.emplace_back(points[i]);
    previous_inside = inside;
  }
  // The loop records a point only together with the piece after it, so the last point is added
  // here unless the piece before it already ends there.
  if (!points.empty() && (points.size() == 1 || !previous_inside)) pieces.emplace_back(points.back());
  for (const Segment& p : pieces)
    if (!p.IsPoint(k_NullUnit)) return p;
  if (pieces.empty()) return {};
  return pieces.front();
}

}  // namespace geom
