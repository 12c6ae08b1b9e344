// PolyArc: intersection records with other shapes and with itself, and the
// points they give.
#include "math/geometry/PolyArcIntersection.h"

#include <algorithm>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/Circle.h"
#include "math/geometry/CircleSlice.h"
#include "math/geometry/Line.h"
#include "math/geometry/Triangle.h"

namespace geom {

void SortUniquePoints_G(std::vector<Point>& points) {
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
}

namespace {

using State = AvlPolyArcImplementation::Iterator;
using EdgeTree = AvlPolyArcImplementation::EdgeTree;

// An unfiltered iterator at the walk's current edge, so that the records'
// iterators step through the contour in sequence whatever box found them.
PolyArc::EdgeIterator AtEdge(const PolyArc::EdgeIterator& it) {
  const State& s = *it.m_ImplRefCounter;
  const auto* tree = static_cast<const EdgeTree*>(s.m_Iterator.m_TreePtr);
  return PolyArc::EdgeIterator(new State(s.m_ContainerPtr, EdgeTree::Iterator(tree, s.GetNode(), RangeFilter{})));
}

// One record per common piece of each edge that meets the shape's box.
template <class T, class Pieces>
std::vector<PolyArcIntersection> RecordsWith(const PolyArc& pa, const T& o, const Unit& accuracy, Pieces pieces) {
  std::vector<PolyArcIntersection> ret;
  if (pa.empty()) return ret;
  if (!pa.GetBBox().OverlapsWith(GetExpandedBoundingBox_T(o, accuracy))) return ret;
  const Box query = detail::ExactBox(o).GetExpanded(accuracy);
  const PolyArc::EdgeIterator end = pa.GetEdgesEnd();
  for (PolyArc::EdgeIterator it = pa.GetEdgesInBox(query); it != end; ++it) {
    const std::vector<Arc> parts = pieces(*it);
    if (parts.empty()) continue;
    const PolyArc::EdgeIterator at = AtEdge(it);
    for (const Arc& part : parts) ret.emplace_back(part, true, at, PolyArc::EdgeIterator());
  }
  return ret;
}

std::vector<Arc> ToArcs(const Arc::SegmentPair& pair) {
  std::vector<Arc> ret;
  if (pair.first.m_Success) ret.emplace_back(pair.first.m_Value, k_NullUnit);
  if (pair.second.m_Success) ret.emplace_back(pair.second.m_Value, k_NullUnit);
  return ret;
}

}  // namespace

std::vector<PolyArcIntersection> PolyArc::GetIntersections(const Point& o, const Unit& accuracy) const {
  return RecordsWith(*this, o, accuracy, [&](const Arc& edge) {
    const OptionalValue_T<Point> p = edge.GetProjectionOf(o, accuracy);
    return p.m_Success ? ToPointArcs_G({p.m_Value}) : std::vector<Arc>();
  });
}

std::vector<PolyArcIntersection> PolyArc::GetIntersections(const Segment& o, const Unit& accuracy) const {
  return RecordsWith(*this, o, accuracy, [&](const Arc& edge) { return ToArcs(edge.GetIntersectionsWith(o, accuracy)); });
}

std::vector<PolyArcIntersection> PolyArc::GetIntersections(const Line& o, const Unit& accuracy) const {
  if (empty()) return {};
  const Box grown = GetBBox().GetExpanded(accuracy);
  if (!grown.IntersectsWith(o, k_NullUnit)) return {};
  return GetIntersections(o.GetSegmentInBox(grown), accuracy);
}

std::vector<PolyArcIntersection> PolyArc::GetIntersections(const Circle& o, const Unit& accuracy) const {
  return RecordsWith(*this, o, accuracy,
                     [&](const Arc& edge) { return ToArcVector_G(edge.GetIntersectionsWith(o, accuracy)); });
}

std::vector<PolyArcIntersection> PolyArc::GetIntersections(const Triangle& o, const Unit& accuracy) const {
  return RecordsWith(*this, o, accuracy,
                     [&](const Arc& edge) { return ToArcVector_G(edge.GetIntersectionsWith(o, accuracy)); });
}

std::vector<PolyArcIntersection> PolyArc::GetIntersections(const Arc& o, const Unit& accuracy) const {
  return RecordsWith(*this, o, accuracy,
                     [&](const Arc& edge) { return ToArcVector_G(edge.GetIntersectionsWith(o, accuracy)); });
}

std::vector<PolyArcIntersection> PolyArc::GetIntersections(const Circumference& o, const Unit& accuracy) const {
  return RecordsWith(*this, o, accuracy,
                     [&](const Arc& edge) { return ToArcVector_G(edge.GetIntersectionsWith(o, accuracy)); });
}

std::vector<PolyArcIntersection> PolyArc::GetIntersections(const CircleSlice&, const Unit&) const { return {}; }

std::vector<PolyArcIntersection> PolyArc::GetIntersections(const PolyArc& o, const Unit& accuracy) const {
  std::vector<PolyArcIntersection> ret;
  if (empty() || o.empty()) return ret;
  if (!o.GetBBox().OverlapsWith(GetBBox().GetExpanded(accuracy))) return ret;
  const EdgeIterator end = GetEdgesEnd();
  for (EdgeIterator a = GetEdgesBegin(0, k_BigBox); a != end; ++a) {
    std::vector<PolyArcIntersection> theirs = o.GetIntersections(*a, accuracy);
    if (theirs.empty()) continue;
    const EdgeIterator at = AtEdge(a);
    for (const PolyArcIntersection& r : theirs) {
      // r's piece runs along the other contour's edge; seen from A it runs
      // along A, reversed when the two edges run opposite ways.
      const bool same = a->HasSameOrientationAs(*r.m_Edge);
      ret.emplace_back(same ? r.m_Arc : r.m_Arc.GetReversed(), same, at, r.m_Edge);
    }
  }
  return ret;
}

namespace {

// The position after `index` in a contour of n edges (wrapping when closed).
bool IsNextOf(std::int32_t index, std::int32_t other, std::int32_t n, bool closed) {
  if (index + 1 < n) return other == index + 1;
  return closed && other == 0;
}

}  // namespace

std::vector<PolyArcIntersection> PolyArc::GetSelfIntersections(const Unit& accuracy) const {
  std::vector<PolyArcIntersection> ret;
  if (empty()) return ret;
  const std::int32_t n = size();
  const bool closed = GetOpenClosed() == k_Closed;
  for (const PolyArcIntersection& r : GetIntersections(*this, accuracy)) {
    const std::int32_t i = r.m_Edge.GetIndex(), j = r.m_OtherEdge.GetIndex();
    if (!(i < j)) continue;
    if (r.m_Arc.IsPoint(k_NullUnit)) {
      const Point& p = r.m_Arc.GetStart();
      // The ordinary joint of neighbours: the second edge starts where the
      // first ends, and the closing pair meets at the first edge's start.
      if (IsNextOf(i, j, n, closed) && p.IsEqualTo(r.m_OtherEdge->GetStart(), accuracy)) continue;
      if (IsNextOf(j, i, n, closed) && p.IsEqualTo(r.m_Edge->GetStart(), accuracy)) continue;
    }
    ret.push_back(r);
  }
  return ret;
}

std::vector<Point> GetIntersectionPoints_G(const std::vector<PolyArcIntersection>& records) {
  std::vector<Point> points;
  points.reserve(records.size() * 2);
  for (const PolyArcIntersection& r : records) {
    points.push_back(r.m_Arc.GetStart());
    points.push_back(r.m_Arc.GetEnd());
  }
  SortUniquePoints_G(points);
  return points;
}

std::vector<Point> PolyArc::GetIntersectionPoints(const PolyArc& o, const Unit& accuracy) const {
  return GetIntersectionPoints_G(GetIntersections(o, accuracy));
}

std::vector<Point> PolyArc::GetSelfIntersectionPoints(const Unit& accuracy) const {
  if (!IsSelfIntersecting(accuracy)) return {};
  // The ends of the common pieces of GetSelfIntersections' records, found
  // pair by pair without the records: a contour that crosses itself
  // millions of times would hold a record, with two edge iterators of its
  // own, for every crossing seen from either edge.
  std::vector<Point> points;
  const EdgeTree& tree = m_ImplRefCounter->GetTree();
  const std::int32_t n = size();
  const bool closed = GetOpenClosed() == k_Closed;
  std::int32_t i = 0;
  for (AvlNode* na = tree.GetFirstNode(); na; na = na->GetNext(), ++i) {
    const Arc& a = static_cast<const EdgeTree::Node*>(na)->m_Data;
    const Box query = detail::ExactBox(a).GetExpanded(accuracy);
    const RangeFilter filter{query, 1};
    // The later edges that meet the grown box, as the box walk of the
    // records takes them.
    for (AvlNode* nb = EdgeTree::FindNext(filter, na); nb; nb = EdgeTree::FindNext(filter, nb)) {
      const Arc& b = static_cast<const EdgeTree::Node*>(nb)->m_Data;
      if (!b.GetBoundingBox().OverlapsWith(query) || !b.IntersectsWith(query, k_NullUnit)) continue;
      const std::int32_t j = nb->GetIndex();
      for (const Arc& piece : ToArcVector_G(b.GetIntersectionsWith(a, accuracy))) {
        if (piece.IsPoint(k_NullUnit)) {
          const Point& p = piece.GetStart();
          // The ordinary joint of neighbours.
          if (IsNextOf(i, j, n, closed) && p.IsEqualTo(b.GetStart(), accuracy)) continue;
          if (IsNextOf(j, i, n, closed) && p.IsEqualTo(a.GetStart(), accuracy)) continue;
        }
        points.push_back(piece.GetStart());
        points.push_back(piece.GetEnd());
      }
    }
  }
  SortUniquePoints_G(points);
  points = MergeCoincidentPoints_G(points, accuracy);
  SortUniquePoints_G(points);
  return points;
}

bool PolyArc::IsSelfIntersecting(const Unit& accuracy) const {
  if (size() < 2) return false;
  const EdgeTree& tree = m_ImplRefCounter->GetTree();
  const std::int32_t n = size();
  std::int32_t i = 0;
  for (AvlNode* na = tree.GetFirstNode(); na; na = na->GetNext(), ++i) {
    const Arc& a = static_cast<const EdgeTree::Node*>(na)->m_Data;
    if (a.IsPoint(accuracy)) continue;
    const Box box = a.GetBBox().GetExpanded(accuracy);
    const RangeFilter filter{box, 1};
    // Only later edges, and only subtrees whose boxes meet A's grown box.
    std::int32_t j = -1;
    for (AvlNode* nb = EdgeTree::FindNext(filter, na); nb; nb = EdgeTree::FindNext(filter, nb)) {
      const Arc& b = static_cast<const EdgeTree::Node*>(nb)->m_Data;
      if (!b.GetBBox().OverlapsWith(box)) continue;
      if (b.IsPoint(accuracy) || !a.IntersectsWith(b, accuracy)) continue;
      j = nb->GetIndex();
      const bool successor = j == i + 1;
      const bool closing = i == 0 && j == n - 1;
      for (const Arc& piece : ToArcVector_G(a.GetIntersectionsWith(b, accuracy))) {
        Point p;
        if (!piece.IsPoint(accuracy, &p)) return true;
        p = piece.GetStart();
        // Neighbours that cross at their joint at a very flat angle meet
        // again along the stretch where they run within the accuracy.
        const Point& joint = successor ? a.GetEnd() : a.GetStart();
        if ((successor || closing) && p != joint && MeetAsOneBetween_G(a, b, joint, p, accuracy)) continue;
        if (!a.IsEndPoint(p, accuracy) || !b.IsEndPoint(p, accuracy)) return true;
        if (!successor && !closing) return true;
        if (p == a.GetEnd() && !(successor && p == b.GetStart())) return true;
        if (p == b.GetEnd() && !(closing && p == a.GetStart())) return true;
      }
    }
  }
  return false;
}

}  // namespace geom
