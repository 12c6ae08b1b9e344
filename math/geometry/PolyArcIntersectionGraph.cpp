#include "math/geometry/PolyArcIntersectionGraph.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "host/plinth/Assert.h"
#include "host/plinth/ChunkCache.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/ArcSet.h"
#include "math/geometry/BoxGrid.h"
#include "math/geometry/GeomException.h"
#include "math/geometry/PolyArcIntersectionGraphDetail.h"
#include "math/geometry/PolygonOffset.h"
#include "math/geometry/PolygonProbeIndex.h"

namespace geom {

// The point questions of a set of regions with holes, asked at every piece of
// the other operand's boundary: each element's outline through its own
// probe index, the holes near the point through the hole collection's box
// walk. The answers are those of the set's relation to a point (2 strictly
// inside an element, 3 on a contour of one and inside none, 0 otherwise).
class RegionSetProbe {
  // The contour test first: a point on a full-circle contour may otherwise
  // count as inside.
  static IntersectionType RelationOfContour(const Polygon& g, const Point& p, const Unit& accuracy) {
    if (g.GetPolyArc().IsPointOnContour(p, accuracy)) return k_Intersecting;
    return g.GetRelationTo(p, accuracy);
  }

public:
  // The elements' boxes are binned on a grid, so that a point question
  // visits only the elements near the point (a walk over the whole set per
  // point would make a graph of two large sets quadratic).
  RegionSetProbe(const PolygonWithHolesCollection& set, const Unit& accuracy) : m_Set(set), m_Accuracy(accuracy) {
    m_Elements.reserve(set.size());
    m_Probes.reserve(set.size());
    std::vector<box_grid::Bounds> bounds;
    bounds.reserve(set.size());
    for (PolygonWithHolesCollection::Iterator it = set.begin(); it != set.end(); ++it) {
      const Polygon& outline = it->GetPolygon();
      const std::vector<Arc> edges = outline.GetEdges();
      m_Elements.push_back(&*it);
      m_Probes.push_back(std::make_unique<PolygonProbeIndex>(outline, edges, GetArcBoxes_G(edges), accuracy));
      const Box b = it->GetBBox();
      if (!box_grid::IsUsable(b)) continue;
      const box_grid::Bounds e = box_grid::GetBounds(b);
      const double m = accuracy.GetValue() + box_grid::RoundingBound(std::fabs(e.m_MinX) + std::fabs(e.m_MaxX) +
                                                                     std::fabs(e.m_MinY) + std::fabs(e.m_MaxY));
      bounds.push_back({e.m_MinX - m, e.m_MaxX + m, e.m_MinY - m, e.m_MaxY + m});
    }
    if (bounds.size() == m_Elements.size() && std::isfinite(accuracy.GetValue())) {
      m_Grid = box_grid::BoxGrid(bounds);
      m_Gridded = m_Grid.IsBuilt();
    }
    if (!m_Gridded) return;
    // An element apart from all others: its grown box meets no other's.
    m_Bounds = std::move(bounds);
    m_Apart.assign(m_Bounds.size(), 1);
    for (size_t k = 0; k < m_Bounds.size(); ++k) {
      m_Grid.ForEachInCells(m_Bounds[k], [&](size_t j, long, long) {
        if (j != k && box_grid::Meet(m_Bounds[k], m_Bounds[j])) m_Apart[k] = 0;
      });
    }
  }

  // Whether a point lies within the accuracy of any contour of the set that
  // GetRelationTo looks at: when not, GetRelationTo answers inside or
  // outside, never k_Intersecting.
  bool IsNearContour(const Point& p, const Unit& accuracy) const {
    if (m_Set.empty()) return false;
    const Box near = p.GetBBox().GetExpanded(accuracy);
    if (!m_Set.GetBBox().OverlapsWith(near)) return false;
    bool on = false;
    const bool bounded = accuracy == m_Accuracy;
    auto visit = [&](size_t k) {
      if (on || !m_Elements[k]->GetBBox().OverlapsWith(near)) return;
      if (bounded && IsSurelyFar(k, p)) return;
      if (m_Probes[k]->IsPointOnContour(p, accuracy)) {
        on = true;
        return;
      }
      for (const Polygon& h : m_Elements[k]->GetHoles()) {
        if (h.GetBBox().OverlapsWith(near) && h.GetPolyArc().IsPointOnContour(p, accuracy)) {
          on = true;
          return;
        }
      }
    };
    if (m_Gridded && box_grid::IsUsable(near)) {
      m_Grid.ForEachInCells(box_grid::GetBounds(near), [&](size_t k, long, long) { visit(k); });
    } else {
      for (size_t k = 0; k < m_Elements.size() && !on; ++k) visit(k);
    }
    return on;
  }

  // Whether the point lies far beyond the accuracy from every contour of
  // element k: from each edge's circle, or its line where the accuracy takes
  // it as straight, farther than three times the accuracy (the point tests
  // compare coordinates within it), with room for any rounding. The edges'
  // circles and lines are found when the element is first asked about.
  bool IsSurelyFar(size_t k, const Point& p) const {
    if (m_ReachFirst.empty()) m_ReachFirst.assign(m_Elements.size() + 1, -1);
    if (m_ReachFirst[k] == -1) {
      m_ReachFirst[k] = static_cast<long>(m_Reach.size());
      bool usable = true;
      for (const Arc& a : m_Elements[k]->GetEdges()) {
        Reach r;
        const Point s = a.GetStart(), e = a.GetEnd();
        if (a.IsSegment(m_Accuracy)) {
          const double dx = e.m_X - s.m_X, dy = e.m_Y - s.m_Y, n = std::sqrt(dx * dx + dy * dy);
          r = n > 0 ? Reach{true, s.m_X, s.m_Y, -dy / n, dx / n} : Reach{false, s.m_X, s.m_Y, 0, 0};
        } else {
          const Point c = a.GetCenter();
          r = Reach{false, c.m_X, c.m_Y, a.GetRadius().GetValue(), 0};
        }
        usable = usable && std::isfinite(r.m_X) && std::isfinite(r.m_Y) && std::isfinite(r.m_A) && std::isfinite(r.m_B);
        m_Reach.push_back(r);
      }
      if (!usable) m_Reach.resize(static_cast<size_t>(m_ReachFirst[k]));
      m_ReachCount.resize(m_Elements.size(), 0);
      m_ReachCount[k] = m_Reach.size() - static_cast<size_t>(m_ReachFirst[k]);
      if (!usable) m_ReachFirst[k] = -2;
    }
    if (m_ReachFirst[k] < 0 || !std::isfinite(p.m_X) || !std::isfinite(p.m_Y)) return false;
    const double reach = 3 * std::fabs(m_Accuracy.GetValue());
    const Reach* r = m_Reach.data() + m_ReachFirst[k];
    for (size_t i = 0; i < m_ReachCount[k]; ++i, ++r) {
      const double dx = p.m_X - r->m_X, dy = p.m_Y - r->m_Y;
      const double d = r->m_Line ? std::fabs(dx * r->m_A + dy * r->m_B) : std::fabs(std::sqrt(dx * dx + dy * dy) - r->m_A);
      const double margin = box_grid::RoundingBound(std::fabs(p.m_X) + std::fabs(p.m_Y) + std::fabs(r->m_X) +
                                                    std::fabs(r->m_Y) + (r->m_Line ? 0 : std::fabs(r->m_A)));
      if (!(d > reach + margin)) return false;
    }
    return true;
  }

  // Whether exactly one element's grown box holds the point, and that
  // element lies apart from all others: near the point the set is that
  // element alone, and only its contours pass there.
  bool IsAloneAt(const Point& p) const {
    if (!m_Gridded || !std::isfinite(p.m_X) || !std::isfinite(p.m_Y)) return false;
    int count = 0;
    bool apart = false;
    m_Grid.ForEachInCell(m_Grid.CellX(p.m_X), m_Grid.CellY(p.m_Y), [&](size_t k) {
      const box_grid::Bounds& b = m_Bounds[k];
      if (p.m_X < b.m_MinX || p.m_X > b.m_MaxX || p.m_Y < b.m_MinY || p.m_Y > b.m_MaxY) return;
      ++count;
      apart = m_Apart[k] != 0;
    });
    return count == 1 && apart;
  }

  IntersectionType GetRelationTo(const Point& p, const Unit& accuracy) const {
    if (m_Set.empty()) return k_NoIntersection;
    const Box near = p.GetBBox().GetExpanded(accuracy);
    if (!m_Set.GetBBox().OverlapsWith(near)) return k_NoIntersection;
    bool on_contour = false, inside = false;
    auto visit = [&](size_t k) {
      if (inside || !m_Elements[k]->GetBBox().OverlapsWith(near)) return;
      switch (ElementRelation(k, p, near, accuracy)) {
        case k_OtherInsideThis: inside = true; break;
        case k_Intersecting: on_contour = true; break;
        default: break;
      }
    };
    if (m_Gridded && box_grid::IsUsable(near)) {
      m_Grid.ForEachInCells(box_grid::GetBounds(near), [&](size_t k, long, long) { visit(k); });
    } else {
      for (size_t k = 0; k < m_Elements.size() && !inside; ++k) visit(k);
    }
    if (inside) return k_OtherInsideThis;
    return on_contour ? k_Intersecting : k_NoIntersection;
  }

private:
  IntersectionType ElementRelation(size_t k, const Point& p, const Box& near, const Unit& accuracy) const {
    const PolygonWithHoles& element = *m_Elements[k];
    const IntersectionType outline = m_Probes[k]->GetRelationTo(p, accuracy);
    if (outline != k_OtherInsideThis) return outline == k_Intersecting ? k_Intersecting : k_NoIntersection;
    const PolygonCollection& holes = element.GetHoles();
    if (holes.empty()) return k_OtherInsideThis;
    // By the holes' boxes alone: the element test of a box walk may miss a
    // hole whose contour only grazes the small box around the point.
    for (const Polygon& h : holes) {
      if (!h.GetBBox().OverlapsWith(near)) continue;
      switch (RelationOfContour(h, p, accuracy)) {
        case k_Intersecting: return k_Intersecting;
        case k_OtherInsideThis: return k_NoIntersection;
        default: break;
      }
    }
    return k_OtherInsideThis;
  }

  const PolygonWithHolesCollection& m_Set;
  std::vector<const PolygonWithHoles*> m_Elements;
  std::vector<std::unique_ptr<PolygonProbeIndex>> m_Probes;
  box_grid::BoxGrid m_Grid;
  bool m_Gridded = false;
  std::vector<box_grid::Bounds> m_Bounds;  // the grid's boxes, when gridded
  std::vector<char> m_Apart;
  // An edge's circle (centre, radius in m_A), or its line (a point, unit
  // normal in m_A, m_B).
  struct Reach {
    bool m_Line;
    double m_X, m_Y, m_A, m_B;
  };
  Unit m_Accuracy;
  mutable std::vector<Reach> m_Reach;
  mutable std::vector<long> m_ReachFirst;  // -1 not found yet, -2 not usable
  mutable std::vector<size_t> m_ReachCount;
};

// Edges and vertices

bool PolyArcIntersectionGraphEdge::IsUsable(BooleanOperation op, bool forward) const {
  if (m_Walk != 0) return (m_Walk > 0) == forward;
  switch (op) {
    case k_Union: return forward && m_InsideOther != k_EdgeInside;
    case k_Intersection: return forward && m_InsideOther != k_EdgeOutside;
    case k_SymmetricDifference:
      return forward ? m_InsideOther == k_EdgeOutside : m_InsideOther == k_EdgeInside;
    case k_Difference:
      return forward ? m_Operand == 0 && m_InsideOther != k_EdgeInside
                     : m_Operand == 1 && m_InsideOther != k_EdgeOutside;
    default:
      QUO_ASSERT(!"This should never happen!");
      return false;
  }
}

Arc PolyArcIntersectionGraphEdge::GetTraversalArc(BooleanOperation op) const {
  const bool forward = IsUsable(op, true);
  const bool backward = IsUsable(op, false);
  QUO_ASSERT(forward != backward);
  return backward ? m_Arc.GetReversed() : m_Arc;
}

PolyArcIntersectionGraphEdge* PolyArcIntersectionGraphVertex::FindNextEdge(BooleanOperation op) const {
  for (PolyArcIntersectionGraphEdge* g : m_LeavingEdges) {
    if (!QUO_ASSERT(g)) continue;
    if (!g->m_Visited && g->IsUsable(op, true)) return g;
  }
  for (PolyArcIntersectionGraphEdge* g : m_EnteringEdges) {
    if (!QUO_ASSERT(g)) continue;
    if (!g->m_Visited && g->IsUsable(op, false)) return g;
  }
  return nullptr;
}

// Build

namespace {
// How many edges ahead the linking and the walks ask for the vertices (and
// their edge lists) they are about to visit.
constexpr std::size_t k_LinkAhead = 16;

// Both cache lines of a vertex (its location and its two lists).
void PrefetchVertex(const PolyArcIntersectionGraphVertex* v) {
  __builtin_prefetch(v);
  __builtin_prefetch(&v->m_EnteringEdges);
}

// The edge lists of a vertex already at hand.
void PrefetchVertexLists(const PolyArcIntersectionGraphVertex* v) {
  __builtin_prefetch(v->m_LeavingEdges.data());
  __builtin_prefetch(v->m_EnteringEdges.data());
}
}  // namespace

PolyArcIntersectionGraph::PolyArcIntersectionGraph(const Unit& accuracy)
    : m_ListMemory(graph_detail::k_FirstListBytes, plinth::GetShelfMemoryResource()),
      m_Edges(&m_ListMemory),
      m_Vertices(&m_ListMemory),
      m_CalcAccuracy(accuracy) {}

PolyArcIntersectionGraph::PolyArcIntersectionGraph(const Polygon& first, const Polygon& second, const Unit& accuracy)
    : PolyArcIntersectionGraph(accuracy) {
  Build(first, second);
}

PolyArcIntersectionGraph::PolyArcIntersectionGraph(const PolygonWithHoles& first, const PolygonWithHoles& second,
                                                   const Unit& accuracy)
    : PolyArcIntersectionGraph(accuracy) {
  Build(PolygonWithHolesCollection(first), PolygonWithHolesCollection(second));
}

PolyArcIntersectionGraph::PolyArcIntersectionGraph(const PolygonWithHolesCollection& first,
                                                   const PolygonWithHolesCollection& second, const Unit& accuracy)
    : PolyArcIntersectionGraph(accuracy) {
  const Unit e1 = first.GetEpsilon(), e2 = second.GetEpsilon();
  QUO_ASSERT_TEXT(m_CalcAccuracy >= (e1 > e2 ? e1 : e2),
                  "m_CalcAccuracy >= base::GetMaxOf_T (pp1.GetEpsilon(), pp2.GetEpsilon())");
  Build(first, second);
}

PolyArcIntersectionGraph::~PolyArcIntersectionGraph() = default;

namespace {

// The relation of a point to the other operand, the answer of
// Polygon::GetRelationTo for a point, where the point's side may be carried
// along the boundary: after the split an edge meets the other boundary only
// at its ends, so an edge whose start lies strictly inside (or outside) ends
// on the same side unless its end lies on the other boundary. Only points on
// or next to the other boundary need the full winding count.
IntersectionType RelationAlong(const PolygonProbeIndex& other, const Point& p, const Unit& accuracy,
                               IntersectionType carried) {
  if (!other.IsInGrownBox(p, accuracy)) return k_NoIntersection;
  if (other.IsPointOnContour(p, accuracy)) return k_Intersecting;
  if (carried == k_NoIntersection || carried == k_OtherInsideThis) return carried;
  return other.GetRelationOffContour(p, accuracy);
}

// The orientation of a closed loop whose area is certainly larger than the
// threshold, found from the polygon of its chords: each arc adds or takes
// away a slice of at most max(chord, 2 |height|) |height| (a slice lies in a
// band as high as the arc and as wide as the chord or the circle);
// k_Unsettled where that does not settle it.
constexpr int k_Unsettled = -1;
int GetClearOrientation(const PolyArc& loop, const Area& threshold) {
  double twice = 0, magnitude = 0, slices = 0;
  const std::vector<Arc>& edges = loop.GetEdges();
  if (edges.empty()) return k_Unsettled;
  // Taken about the first vertex: products of whole coordinates would bury a
  // small loop far from the origin under their rounding.
  const Point o = edges.front().GetStart();
  for (const Arc& e : edges) {
    const Vector s = e.GetStart() - o;
    const Vector t = e.GetEnd() - o;
    twice += s.m_X * t.m_Y - t.m_X * s.m_Y;
    magnitude += std::fabs(s.m_X * t.m_Y) + std::fabs(t.m_X * s.m_Y);
    const double h = std::fabs(e.GetHeight().GetValue());
    slices += std::max(std::fabs(t.m_X - s.m_X) + std::fabs(t.m_Y - s.m_Y), 2 * h) * h;
  }
  if (!std::isfinite(twice) || !std::isfinite(magnitude) || !std::isfinite(slices)) return k_Unsettled;
  // Far above any rounding of the sums here and of the exact area.
  const double margin = (magnitude + slices) * 1e-9 + 1e-290;
  if (!(std::fabs(twice) / 2 - slices - margin > threshold.GetValue())) return k_Unsettled;
  return twice > 0 ? k_CCW : k_CW;
}

}  // namespace

int PolyArcIntersectionGraph::Classify(const Arc& arc, const PolygonProbeIndex& other,
                                       IntersectionType* carried) const {
  QUO_ASSERT_TEXT(!arc.IsPoint(0, nullptr), "!m_Arc.IsPoint(0, NULL)");
  const IntersectionType at_start = RelationAlong(other, arc.GetStart(), m_CalcAccuracy, *carried);
  IntersectionType r = at_start;
  // The side of the arc's end, for the next arc of the same boundary.
  *carried = at_start;
  if (r == k_Intersecting) {
    r = other.GetRelationTo(arc.GetEnd(), m_CalcAccuracy);
    *carried = r;
  }
  if (r == k_Intersecting) r = other.GetRelationTo(arc.GetMidPoint(), m_CalcAccuracy);
  switch (r) {
    case k_NoIntersection: return k_EdgeOutside;
    case k_OtherInsideThis: return k_EdgeInside;
    default: return k_CommonEdge;
  }
}

void PolyArcIntersectionGraph::Build(const Polygon& first, const Polygon& second) {
  const Unit half = m_CalcAccuracy * 0.5;
  m_Working[0] = first.MergeConsecutiveArcs(half).m_Value;
  m_Working[1] = second.MergeConsecutiveArcs(half).m_Value;
  std::vector<Arc> a1 = m_Working[0].GetEdges();
  std::vector<Arc> a2 = m_Working[1].GetEdges();
  QUO_ASSERT_TEXT(IsPolyArcSequence_G(a1, k_Closed), "IsPolyArcSequence_G (a1, k_Closed)");
  QUO_ASSERT_TEXT(IsPolyArcSequence_G(a2, k_Closed), "IsPolyArcSequence_G (a2, k_Closed)");
  // The working edges' boxes serve the split and the classification.
  std::vector<Box> boxes[2] = {GetArcBoxes_G(a1), GetArcBoxes_G(a2)};
  // The classification asks every operand about many points of the other's
  // boundary: each operand's edges and boxes as they are before the split.
  const PolygonProbeIndex probes[2] = {PolygonProbeIndex(m_Working[0], a1, boxes[0], m_CalcAccuracy),
                                       PolygonProbeIndex(m_Working[1], a2, boxes[1], m_CalcAccuracy)};
  // The probes keep their own copies of the boxes: the split takes these.
  SplitArcSetsMutually_G(a1, a2, std::move(boxes[0]), std::move(boxes[1]), m_CalcAccuracy);
  QUO_ASSERT_TEXT(IsPolyArcSequence_G(a1, k_Closed), "IsPolyArcSequence_G (a1, k_Closed)");
  QUO_ASSERT_TEXT(IsPolyArcSequence_G(a2, k_Closed), "IsPolyArcSequence_G (a2, k_Closed)");

  const std::vector<Arc>* lists[2] = {&a1, &a2};
  MakeEdgesAndVertices(lists, [&](int operand, const Arc& arc, IntersectionType* carried) {
    return Classify(arc, probes[1 - operand], carried);
  });
}

template <class Classifier>
void PolyArcIntersectionGraph::MakeEdgesAndVertices(const std::vector<Arc>* lists[2], const Classifier& classify) {
  m_Edges.reserve(lists[0]->size() + lists[1]->size());
  m_Common[0].reserve(lists[0]->size());
  m_Common[1].reserve(lists[1]->size());
  for (int operand = 0; operand < 2; ++operand) {
    const std::vector<Arc>& list = *lists[operand];
    IntersectionType carried = k_Intersecting;  // nothing known yet
    for (size_t k = 0; k < list.size(); ++k) {
      const Arc& arc = list[k];
      // A piece the split reduced to a point makes no edge.
      if (arc.IsPoint(0, nullptr)) continue;
      m_Edges.emplace_back(arc, operand, classify(operand, arc, &carried));
      if (m_Edges.back().m_InsideOther == k_CommonEdge) m_Common[operand].push_back(&m_Edges.back());
    }
  }
  // One vertex per distinct start, in point order; every edge linked to the
  // vertices at its ends, in edge order.
  std::pmr::vector<std::pair<Point, size_t>> by_start(&m_ListMemory);
  by_start.reserve(m_Edges.size());
  for (size_t i = 0; i < m_Edges.size(); ++i) by_start.emplace_back(m_Edges[i].m_Arc.GetStart(), i);
  std::sort(by_start.begin(), by_start.end(),
            [](const auto& x, const auto& y) {
              return x.first < y.first || (!(y.first < x.first) && x.second < y.second);
            });
  m_Vertices.reserve(by_start.size());
  std::pmr::vector<size_t> start_vertex(m_Edges.size(), &m_ListMemory);
  for (size_t k = 0; k < by_start.size(); ++k) {
    if (k == 0 || m_Vertices.back().m_Location != by_start[k].first)
      m_Vertices.emplace_back(by_start[k].first, &m_ListMemory);
    start_vertex[by_start[k].second] = m_Vertices.size() - 1;
  }
  for (size_t i = 0; i < m_Edges.size(); ++i) {
    // The vertices lie in point order, the edges in boundary order: every
    // edge's vertex is a jump through a large graph. Asked for well ahead, the
    // vertex is at hand when its edge comes.
    if (i + k_LinkAhead < m_Edges.size()) PrefetchVertex(&m_Vertices[start_vertex[i + k_LinkAhead]]);
    Edge& edge = m_Edges[i];
    Vertex* v1 = &m_Vertices[start_vertex[i]];
    // An edge mostly ends where the next edge of its boundary starts.
    const size_t next = i + 1 < m_Edges.size() && m_Edges[i + 1].m_Operand == edge.m_Operand ? i + 1 : i;
    Vertex* v2 = next != i && m_Edges[next].m_Arc.GetStart() == edge.m_Arc.GetEnd() ? &m_Vertices[start_vertex[next]]
                                                                                   : FindVertex(edge.m_Arc.GetEnd());
    // An end without a vertex leaves the edge out of the graph: it is never
    // linked, so no walk can take it.
    if (!QUO_ASSERT(v1 && v2)) continue;
    v1->m_LeavingEdges.push_back(&edge);
    v2->m_EnteringEdges.push_back(&edge);
    edge.m_StartVertex = v1;
    edge.m_EndVertex = v2;
  }
  if (m_OfSets) ClassifySetEdges();
  ReclassifyUnpairedCommonEdges(m_CalcAccuracy * 0.01);
  PairCommonEdges();
}

namespace {

// The group of each of the set's edges (`edge_count`, element by element)
// in which it is asked for touches with other contours of the set: the
// edges of the elements whose boxes (grown by the accuracy) meet another
// element's are one group; an element with holes apart from the others is
// a group of its own; the other edges are asked nothing (-1). Empty when
// no edge is asked.
std::vector<int> TouchGroups(const PolygonWithHolesCollection& set, size_t edge_count, const Unit& accuracy) {
  const std::vector<PolygonWithHoles> v = set.GetElements();
  std::vector<Box> boxes;
  boxes.reserve(v.size());
  for (const PolygonWithHoles& e : v) {
    const Box b = e.GetBBox();
    boxes.push_back(b.IsEmpty() ? b : b.GetExpanded(accuracy.GetAbs() * 2.0 + b.GetEpsilon() * 4.0));
  }
  // The pairs of boxes that meet, through a grid of them (a sweep along
  // one axis would compare every pair of long strips stacked across it).
  const box_grid::BoxGrid grid(box_grid::GetGridBounds(boxes));
  std::vector<char> meets(v.size(), 0);
  std::vector<unsigned> near;
  for (size_t i = 0; i < v.size(); ++i) {
    grid.CollectNear(boxes[i], static_cast<unsigned>(v.size()), near);
    for (const unsigned j : near)
      if (j > i && boxes[i].OverlapsWith(boxes[j])) meets[i] = meets[j] = 1;
  }
  std::vector<int> ret;
  ret.reserve(edge_count);
  bool any = false;
  for (size_t i = 0; i < v.size(); ++i) {
    const int group = meets[i] ? 0 : v[i].HasHoles() ? static_cast<int>(i) + 1 : -1;
    any = any || group >= 0;
    ret.insert(ret.end(), static_cast<size_t>(v[i].GetVertexCount()), group);
  }
  if (!any) return {};
  // Edges counted otherwise than they were listed: all are one group.
  if (ret.size() != edge_count) ret.assign(edge_count, 0);
  return ret;
}

}  // namespace

void PolyArcIntersectionGraph::Build(const PolygonWithHolesCollection& first,
                                     const PolygonWithHolesCollection& second) {
  m_OfSets = true;
  const Unit half = m_CalcAccuracy * 0.5;
  const PolygonWithHolesCollection* sets[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    // Element by element: consecutive arcs of every contour merged.
    std::vector<PolygonWithHoles> merged;
    merged.reserve(sets[i]->size());
    for (const PolygonWithHoles& e : *sets[i]) merged.push_back(e.MergeConsecutiveArcs(half).m_Value);
    m_WorkingSets[i] = PolygonWithHolesCollection(merged);
  }
  std::vector<Arc> a1 = m_WorkingSets[0].GetEdges();
  std::vector<Arc> a2 = m_WorkingSets[1].GetEdges();
  for (int i = 0; i < 2; ++i) m_SetProbes[i] = std::make_unique<RegionSetProbe>(m_WorkingSets[i], m_CalcAccuracy);
  // Elements of a set may touch each other, and holes their outline, away
  // from any vertex: a result's boundary passing such a point twice must
  // have a vertex there, where its walk is cut into simple loops.
  std::vector<Arc>* own[2] = {&a1, &a2};
  for (int i = 0; i < 2; ++i) {
    const std::vector<int> groups = TouchGroups(m_WorkingSets[i], own[i]->size(), m_CalcAccuracy);
    if (!groups.empty()) SplitArcSetAtTouches_G(*own[i], m_CalcAccuracy, &groups);
  }
  SplitArcSetsMutually_G(a1, a2, GetArcBoxes_G(a1), GetArcBoxes_G(a2), m_CalcAccuracy);
  const std::vector<Arc>* lists[2] = {&a1, &a2};
  // The pieces are classified once they are linked (ClassifySetEdges): the
  // edges meeting at a piece's start tell most sides without a winding count.
  MakeEdgesAndVertices(lists, [&](int, const Arc& arc, IntersectionType*) {
    QUO_ASSERT_TEXT(!arc.IsPoint(0, nullptr), "!m_Arc.IsPoint (0, NULL)");
    return static_cast<int>(k_EdgeOutside);
  });
}

namespace {

// The side of the other operand on which `piece` leaves a crossing where the
// other boundary comes in along `in` and goes on along `out` (the other
// operand's region on their left): 1 inside, 0 outside, -1 when the angles
// do not settle it clearly. Short edges and near tangents are left to the
// point tests: a snap moves an end by up to the accuracy, which turns a
// short edge's tangent, and arcs that touch may cross twice within it.
int SideLeavingCrossing(const Arc& in, const Arc& out, const Arc& piece, const Unit& accuracy) {
  const double shortest = 1000 * std::fabs(accuracy.GetValue());
  for (const Arc* a : {&in, &out, &piece}) {
    const Segment& c = a->GetStartEndSegment();
    const double dx = c.GetEnd().m_X - c.GetStart().m_X, dy = c.GetEnd().m_Y - c.GetStart().m_Y;
    if (!(dx * dx + dy * dy > shortest * shortest)) return -1;
  }
  // Unit directions: u along `out`, w back along `in`, d along the piece.
  auto unit = [](const Vector& v, double sign, double* x, double* y) {
    const double n = std::sqrt(v.m_X * v.m_X + v.m_Y * v.m_Y);
    *x = sign * v.m_X / n;
    *y = sign * v.m_Y / n;
    return std::isfinite(*x) && std::isfinite(*y);
  };
  // An arc's tangents are its chord turned by 2 atan(2 height / chord), at
  // the start one way and at the end the other (rational in t = 2 h / c).
  auto tangent = [](const Arc& a, bool at_start) {
    const double vx = a.GetEnd().m_X - a.GetStart().m_X, vy = a.GetEnd().m_Y - a.GetStart().m_Y;
    const double t = 2 * a.GetHeight().GetValue() / std::sqrt(vx * vx + vy * vy);
    const double p = 1 - t * t, q = at_start ? 2 * t : -2 * t;
    return Vector(p * vx - q * vy, p * vy + q * vx);
  };
  double ux, uy, wx, wy, dx, dy;
  if (!unit(tangent(out, true), 1, &ux, &uy) || !unit(tangent(in, false), -1, &wx, &wy) ||
      !unit(tangent(piece, true), 1, &dx, &dy))
    return -1;
  // Every two of the three directions at least this angle apart (cosine).
  const double k_Clear = std::cos(0.05);
  if (ux * wx + uy * wy > k_Clear || ux * dx + uy * dy > k_Clear || wx * dx + wy * dy > k_Clear) return -1;
  // The region is the sector turning counter-clockwise from u to w: d lies
  // in it when it turns less far from u than w does.
  const double sw = ux * wy - uy * wx, sd = ux * dy - uy * dx, dw = dx * wy - dy * wx;
  if (sw > 0) return sd > 0 && dw > 0 ? 1 : 0;
  if (sw < 0) return sd >= 0 || dw > 0 ? 1 : 0;
  return sd > 0 ? 1 : 0;
}

}  // namespace

void PolyArcIntersectionGraph::ClassifySetEdges() {
  const Unit& acc = m_CalcAccuracy;
  // The side of the other operand each piece was found on, where found for
  // all of it: the next piece of the same boundary starts on it unless its
  // start lies on the other boundary. -1 not known, -2 not classified yet.
  constexpr signed char k_Unknown = -1, k_Pending = -2;
  std::vector<signed char> side_of(m_Edges.size(), k_Pending);
  // Classifies piece i; false when it waits for the piece before it (the
  // first piece of a boundary waits for its last one).
  auto classify = [&](size_t i, bool may_wait) {
    Edge& e = m_Edges[i];
    const RegionSetProbe& other = *m_SetProbes[1 - e.m_Operand];
    int side = k_Unknown;
    if (const Vertex* v = e.m_StartVertex) {
      const Edge* own_in = nullptr;
      const Edge* other_in = nullptr;
      const Edge* other_out = nullptr;
      int own_ins = 0, own_outs = 0, other_ins = 0, other_outs = 0;
      for (const Edge* g : v->m_EnteringEdges) {
        if (g->m_Operand == e.m_Operand) own_in = g, ++own_ins;
        else other_in = g, ++other_ins;
      }
      for (const Edge* g : v->m_LeavingEdges) {
        if (g->m_Operand == e.m_Operand) ++own_outs;
        else other_out = g, ++other_outs;
      }
      if (own_ins == 1 && own_outs == 1) {
        if (other_ins == 0 && other_outs == 0) {
          // No crossing here: the side of the piece before, if its start
          // point lies off the other boundary.
          const int before = side_of[static_cast<size_t>(own_in - m_Edges.data())];
          if (before == k_Pending && may_wait && own_in != &e) return false;
          if (before >= 0 && !other.IsNearContour(v->m_Location, acc)) side = before;
        } else if (other_ins == 1 && other_outs == 1 && other.IsAloneAt(v->m_Location)) {
          // One contour of the other operand crosses here: the side this
          // piece leaves on holds along it, as long as its midpoint lies off
          // the other boundary (else the ends decide, as below).
          side = SideLeavingCrossing(other_in->m_Arc, other_out->m_Arc, e.m_Arc, acc);
          if (side >= 0 && other.IsNearContour(e.m_Arc.GetMidPoint(), acc)) side = k_Unknown;
        }
      }
    }
    IntersectionType r;
    if (side >= 0) {
      r = side ? k_OtherInsideThis : k_NoIntersection;
    } else {
      // The midpoint first: most pieces end at crossings, which lie on the
      // other boundary and settle nothing; only a midpoint on it asks the ends.
      r = other.GetRelationTo(e.m_Arc.GetMidPoint(), acc);
      if (r == k_OtherInsideThis || r == k_NoIntersection) side = r == k_OtherInsideThis ? 1 : 0;
      if (r == k_Intersecting) r = other.GetRelationTo(e.m_Arc.GetStart(), acc);
      if (r == k_Intersecting) r = other.GetRelationTo(e.m_Arc.GetEnd(), acc);
    }
    side_of[i] = static_cast<signed char>(side);
    switch (r) {
      case k_NoIntersection: e.m_InsideOther = k_EdgeOutside; break;
      case k_OtherInsideThis: e.m_InsideOther = k_EdgeInside; break;
      case k_Intersecting: e.m_InsideOther = k_CommonEdge; break;
      default: QUO_ASSERT(!"This should never happen!"); e.m_InsideOther = k_CommonEdge; break;
    }
    return true;
  };
  std::vector<size_t> waiting;
  for (size_t i = 0; i < m_Edges.size(); ++i)
    if (!classify(i, true)) waiting.push_back(i);
  for (const size_t i : waiting) classify(i, false);
  for (Edge& e : m_Edges)
    if (e.m_InsideOther == k_CommonEdge) m_Common[e.m_Operand].push_back(&e);
}

IntersectionType PolyArcIntersectionGraph::RelationOfOperand(int operand, const Point& p,
                                                             const Unit& accuracy) const {
  if (m_OfSets) return m_SetProbes[operand]->GetRelationTo(p, accuracy);
  return m_Working[operand].GetRelationTo(p, accuracy);
}

PolyArcIntersectionGraphVertex* PolyArcIntersectionGraph::FindVertex(const Point& p) {
  return graph_detail::FindVertexAt(m_Vertices, p);
}

// Pairing of common edges

// Each piece of a stretch two boundaries share may lie up to the accuracy
// off its own curve (a piece within the accuracy of its chord is made
// straight), so the two pieces of one stretch may differ by twice that.
Unit PolyArcIntersectionGraph::GetPairingAccuracy() const { return m_CalcAccuracy * 2.0; }

bool PolyArcIntersectionGraph::FindCommonPartner(Edge* edge, const std::vector<Edge*>& list) {
  QUO_ASSERT(edge->m_InsideOther == k_CommonEdge);
  edge->m_InsideOther = k_EdgeUnpaired;
  const Unit pairing = GetPairingAccuracy();
  for (const Edge* q : list) {
    if (q->m_Arc.IsEqualTo(edge->m_Arc, pairing) || q->m_Arc.GetReversed().IsEqualTo(edge->m_Arc, pairing)) {
      edge->m_InsideOther = k_CommonEdge;
      return true;
    }
  }
  return false;
}

void PolyArcIntersectionGraph::ReclassifyUnpairedCommonEdges(const Unit& mid_accuracy) {
  if (m_Common[0].size() == m_Common[1].size()) return;
  auto retest = [&](Edge* e, int other) {
    const IntersectionType r = RelationOfOperand(other, e->m_Arc.GetMidPoint(), mid_accuracy);
    if (r != k_Intersecting) e->m_InsideOther = r == k_OtherInsideThis ? k_EdgeInside : k_EdgeOutside;
  };
  std::vector<Edge*> paired;
  for (Edge* e : m_Common[0]) {
    if (FindCommonPartner(e, m_Common[1])) paired.push_back(e);
    else retest(e, 1);
  }
  for (Edge* e : m_Common[1]) {
    if (!FindCommonPartner(e, paired)) retest(e, 0);
  }
}

namespace graph_detail {

std::vector<std::pair<size_t, size_t>> CollectCommonPairs(
    const std::pmr::vector<PolyArcIntersectionGraphEdge>& edges,
    const std::pmr::vector<PolyArcIntersectionGraphVertex>& vertices) {
  std::vector<std::pair<size_t, size_t>> pairs;
  const PolyArcIntersectionGraphVertex* base = vertices.data();
  for (const PolyArcIntersectionGraphEdge& e : edges) {
    if (e.m_InsideOther != k_CommonEdge || !e.m_StartVertex || !e.m_EndVertex) continue;
    const size_t a = static_cast<size_t>(e.m_StartVertex - base);
    const size_t b = static_cast<size_t>(e.m_EndVertex - base);
    pairs.emplace_back(std::min(a, b), std::max(a, b));
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

bool AverageCoincidingEdges(PolyArcIntersectionGraphEdge& e1, PolyArcIntersectionGraphEdge& e2, const Unit& accuracy,
                            bool keep_identical) {
  const Segment& c1 = e1.m_Arc.GetStartEndSegment();
  const Segment& c2 = e2.m_Arc.GetStartEndSegment();
  const Unit h1 = e1.m_Arc.GetHeight();
  const Unit h2 = e2.m_Arc.GetHeight();
  if (c1 == c2 && (h2 - h1).GetAbs() <= accuracy) {
    QUO_ASSERT(e1.m_InsideOther == k_CommonEdge && e2.m_InsideOther == k_CommonEdge);
    if (!keep_identical || e1.m_Arc != e2.m_Arc) {
      const Arc m = e1.m_Arc.Interpolate(e2.m_Arc, 0.5);
      e1.m_Arc = m;
      e2.m_Arc = m;
    }
  } else if (c1 == c2.GetReversed() && (-h2 - h1).GetAbs() <= accuracy) {
    QUO_ASSERT(e1.m_InsideOther == k_CommonEdge && e2.m_InsideOther == k_CommonEdge);
    if (!keep_identical || e1.m_Arc != e2.m_Arc.GetReversed()) {
      const Arc m = e1.m_Arc.Interpolate(e2.m_Arc.GetReversed(), 0.5);
      e1.m_Arc = m;
      e2.m_Arc = m.GetReversed();
    }
  } else {
    return false;
  }
  e1.m_InsideOther = k_CommonEdge;
  e2.m_InsideOther = k_CommonEdge;
  return true;
}

}  // namespace graph_detail

bool PolyArcIntersectionGraph::TryPairCommonEdges(Edge& e1, Edge& e2) {
  return graph_detail::AverageCoincidingEdges(e1, e2, GetPairingAccuracy(), false);
}

bool PolyArcIntersectionGraph::PairCommonEdges() {
  bool paired = false;
  for (const auto& [ia, ib] : graph_detail::CollectCommonPairs(m_Edges, m_Vertices)) {
    std::vector<Edge*> lists[2];
    graph_detail::ForEachEdgeBetween(m_Vertices[ia], m_Vertices[ib],
                                     [&](Edge* e, bool) { lists[e->m_Operand].push_back(e); });
    for (Edge* e1 : lists[0]) {
      for (Edge* e2 : lists[1]) paired = TryPairCommonEdges(*e1, *e2) || paired;
    }
  }
  return paired;
}

// Extraction

void PolyArcIntersectionGraph::ClearVisited() {
  for (Edge& e : m_Edges) {
    e.m_Visited = false;
    e.m_Walk = 0;
  }
}

namespace {

// Whether op keeps a point that lies in the first operand or not, and in the
// second or not.
bool KeepsPoint(BooleanOperation op, bool in_first, bool in_second) {
  switch (op) {
    case k_Union: return in_first || in_second;
    case k_Intersection: return in_first && in_second;
    case k_SymmetricDifference: return in_first != in_second;
    case k_Difference: return in_first && !in_second;
    default: return false;
  }
}

}  // namespace

int PolyArcIntersectionGraph::ResolveCommonEdges(BooleanOperation op) {
  // Coinciding common edges (the pairing made their arcs one, the same way or
  // exactly reversed) are one piece of both boundaries. Every operand has its
  // region on the left of its edges (holes enter reversed): an operand's edge
  // running along the piece puts the operand on the piece's left, one running
  // against it on its right. The piece bounds op's result where op keeps the
  // points on one side and not those on the other; then one of its edges
  // stays, one that op walks with the kept side on its left, and all others
  // are dropped (marked visited). So a subtrahend whose outline is a hole of
  // the first operand leaves that hole once, and operands that share a side
  // from either side keep it once or not at all, whatever the operation.
  int count = 0;
  std::vector<Edge*> between, piece;
  std::vector<char> grouped;
  for (const auto& [ia, ib] : graph_detail::CollectCommonPairs(m_Edges, m_Vertices)) {
    between.clear();
    graph_detail::ForEachEdgeBetween(m_Vertices[ia], m_Vertices[ib], [&](Edge* e, bool) {
      if (e->m_InsideOther == k_CommonEdge) between.push_back(e);
    });
    grouped.assign(between.size(), 0);
    for (size_t i = 0; i < between.size(); ++i) {
      if (grouped[i]) continue;
      const Arc arc = between[i]->m_Arc;
      const Arc reversed = arc.GetReversed();
      // The edges along this piece, either way, and which operands run which way.
      piece.clear();
      bool along[2] = {false, false}, against[2] = {false, false};
      for (size_t j = i; j < between.size(); ++j) {
        if (grouped[j]) continue;
        const bool same = between[j]->m_Arc == arc;
        if (!same && between[j]->m_Arc != reversed) continue;
        grouped[j] = 1;
        piece.push_back(between[j]);
        (same ? along : against)[between[j]->m_Operand & 1] = true;
      }
      // Which operands hold the points on the piece's left and on its right.
      // An operand with edges one way only holds the side they face. One
      // with edges both ways (its boundary touches itself along the piece)
      // or none (its partner edges did not pair) holds both sides or
      // neither: the points next to the piece tell which.
      bool in_left[2], in_right[2];
      bool settled = true;
      for (int k = 0; k < 2; ++k) {
        in_left[k] = along[k];
        in_right[k] = against[k];
        if (along[k] != against[k]) continue;
        const int side = SideAlongPiece(k, arc);
        if (side < 0)
          settled = false;
        else
          in_left[k] = in_right[k] = side != 0;
      }
      Edge* kept = nullptr;
      if (!settled) {
        // As the edges say: an operand with edges both ways holds both
        // sides; edges of one operand alone cancel when opposite, and of
        // equal ones the first stays.
        if ((along[0] || against[0]) && (along[1] || against[1])) {
          in_left[0] = along[0];
          in_left[1] = along[1];
          in_right[0] = against[0];
          in_right[1] = against[1];
          settled = true;
        } else if (!(along[0] && against[0]) && !(along[1] && against[1])) {
          kept = piece.front();
        }
      }
      if (settled) {
        const bool left = KeepsPoint(op, in_left[0], in_left[1]);
        if (left != KeepsPoint(op, in_right[0], in_right[1])) {
          // The piece bounds the result: one edge stays, walked with the
          // kept side on its left, preferably one the operation walks that
          // way anyway (the symmetric difference walks no common edge, yet
          // keeps a piece where one operand's region is the same on both
          // sides of it).
          const Arc& way = left ? arc : reversed;
          for (Edge* e : piece) {
            if ((e->m_Arc == way && e->IsUsable(op, true)) || (e->m_Arc != way && e->IsUsable(op, false))) {
              kept = e;
              break;
            }
          }
          if (!kept) {
            kept = piece.front();
            piece.front()->m_Walk = piece.front()->m_Arc == way ? 1 : -1;
          }
        }
      }
      for (Edge* e : piece) {
        if (e == kept) continue;
        e->m_Visited = true;
        ++count;
      }
    }
  }
  return count;
}

int PolyArcIntersectionGraph::SideAlongPiece(int operand, const Arc& piece) const {
  // Two points off the piece's middle, one on either side, stepped out until
  // both lie farther than the accuracy from the operand's contours (nearer
  // points count as on them). Where the operand touches itself along the
  // piece, its two contours there run within the accuracy of each other
  // and part slowly (arcs that touch), so the first points clear of both
  // tell the side; should a contour through the piece's ends come between,
  // the two sides differ and nothing is told.
  const Point m = piece.GetMidPoint();
  Vector across;
  double length;
  if (piece.IsFullCircle()) {
    across = piece.GetCenter() - m;
    length = across.GetLength().GetValue();
  } else {
    const Vector chord = piece.GetEnd() - piece.GetStart();
    across = Vector(-chord.m_Y, chord.m_X);
    length = chord.GetLength().GetValue();
  }
  const double magnitude = std::fabs(m.m_X) + std::fabs(m.m_Y) + length;
  if (!(length > 0) || !std::isfinite(magnitude)) return -1;
  double d = 2 * std::fabs(m_CalcAccuracy.GetValue()) + 1e-12 * magnitude;
  for (int step = 0; step < 12; ++step, d *= 2) {
    const Vector offset = across * (d / length);
    const IntersectionType left = RelationOfOperand(operand, m + offset, m_CalcAccuracy);
    if (left == k_Intersecting) continue;
    const IntersectionType right = RelationOfOperand(operand, m - offset, m_CalcAccuracy);
    if (right == k_Intersecting) continue;
    if (left != right) return -1;
    return left == k_OtherInsideThis ? 1 : 0;
  }
  return -1;
}

bool PolyArcIntersectionGraph::TraceWalk(Vertex* start, BooleanOperation op, Loop& walk) {
  // The edges walked, for a dead end to give back; scratch kept between walks
  // (a graph has many short walks).
  thread_local std::vector<Edge*> edges;
  edges.clear();
  walk.m_Arcs.clear();
  walk.m_Ends.clear();
  Vertex* cur = start;
  walk.m_Start = static_cast<long>(start - m_Vertices.data());
  walk.m_IsClosed = false;
  while (true) {
    if (!QUO_ASSERT(cur)) break;
    Edge* edge = cur->FindNextEdge(op);
    if (!edge) break;
    QUO_ASSERT(edge->m_Arc.GetStart() == edge->m_StartVertex->m_Location &&
               edge->m_Arc.GetEnd() == edge->m_EndVertex->m_Location);
    edges.push_back(edge);
    // A walk mostly follows one boundary in edge order: the vertices some
    // edges ahead, and then their lists, are asked for before it gets there.
    const size_t at = static_cast<size_t>(edge - m_Edges.data());
    if (at + k_LinkAhead < m_Edges.size()) {
      if (const Vertex* v = m_Edges[at + k_LinkAhead].m_EndVertex) PrefetchVertex(v);
    }
    if (at + k_LinkAhead / 2 < m_Edges.size()) {
      if (const Vertex* v = m_Edges[at + k_LinkAhead / 2].m_EndVertex) PrefetchVertexLists(v);
    }
    Vertex* next = edge->m_StartVertex == cur ? edge->m_EndVertex : edge->m_StartVertex;
    const Arc arc = edge->GetTraversalArc(op);
    QUO_ASSERT_TEXT(walk.m_Arcs.empty() || walk.m_Arcs.back().GetEnd() == arc.GetStart(),
                    "ret.m_Arcs.empty() || ret.m_Arcs.back().GetEnd() == arc.GetStart()");
    walk.m_Arcs.push_back(arc);
    walk.m_Ends.push_back(next ? static_cast<long>(next - m_Vertices.data()) : -1);
    cur = next;
    edge->m_Visited = true;
  }
  if (cur == start) {
    walk.m_IsClosed = QUO_ASSERT_TEXT(IsPolyArcSequence_G(walk.m_Arcs, k_Closed), "IsPolyArcSequence_G (ret.m_Arcs, k_Closed)");
  } else {
    // A dead end: a later walk may take these edges again, except the one
    // this walk began with.
    m_DeadEnd = true;
    if (QUO_ASSERT(!edges.empty())) {
      for (Edge* e : edges) e->m_Visited = false;
      edges.front()->m_Visited = true;
    }
  }
  return walk.m_IsClosed;
}

PolyArcIntersectionGraphLoop PolyArcIntersectionGraph::TraceLoop(Vertex* start, BooleanOperation op) {
  // The walk grows in scratch kept between walks; the loop takes exact copies.
  thread_local Loop walk;
  TraceWalk(start, op, walk);
  Loop ret;
  ret.m_Arcs.assign(walk.m_Arcs.begin(), walk.m_Arcs.end());
  ret.m_Ends.assign(walk.m_Ends.begin(), walk.m_Ends.end());
  ret.m_Start = walk.m_Start;
  ret.m_IsClosed = walk.m_IsClosed;
  return ret;
}

std::vector<PolyArc> PolyArcIntersectionGraph::TraceLoops(BooleanOperation op) {
  // Every closed walk is cut into its contours as soon as it is found, right
  // from the scratch it grew in: a copy of the walk first would be one more
  // fresh block of a result's size, faulted in page by page.
  thread_local Loop walk;
  std::vector<PolyArc> ret;
  const size_t count = m_Vertices.size();
  for (size_t k = 0; k < count; ++k) {
    // Each vertex's lists lie elsewhere: asked for some vertices ahead.
    if (k + k_LinkAhead < count) PrefetchVertexLists(&m_Vertices[k + k_LinkAhead]);
    if (k + k_LinkAhead / 2 < count) {
      // And then the flags of the first edge leaving it.
      const Vertex& w = m_Vertices[k + k_LinkAhead / 2];
      if (!w.m_LeavingEdges.empty() && w.m_LeavingEdges.front()) __builtin_prefetch(&w.m_LeavingEdges.front()->m_InsideOther);
    }
    Vertex& v = m_Vertices[k];
    if (!v.FindNextEdge(op)) continue;
    if (TraceWalk(&v, op, walk)) AppendSimpleLoops_G(walk, static_cast<long>(count), m_CalcAccuracy, ret);
  }
  return ret;
}

void AppendSimpleLoops_G(PolyArcIntersectionGraphLoop&& loop, long vertex_count, const Unit& accuracy,
                         std::vector<PolyArc>& out) {
  AppendSimpleLoops_G(static_cast<const PolyArcIntersectionGraphLoop&>(loop), vertex_count, accuracy, out);
}

void AppendSimpleLoops_G(const PolyArcIntersectionGraphLoop& loop, long vertex_count, const Unit& accuracy,
                         std::vector<PolyArc>& out) {
  if (!IsPolyArcSequence_G(loop.m_Arcs, k_Closed)) return;
  // Each simple loop's contour is filled once, by the merge of its
  // consecutive arcs: a loop of a large result holds many megabytes, and
  // every copy of it would fault in fresh pages. Where nothing merges, the
  // merge's output holds the loop's arcs as they are.
  auto append = [&](const std::vector<Arc>& simple) {
    OptionalValue_T<std::vector<Arc>> merged = SimplifyArcSequence_G(simple, k_Closed, accuracy);
    out.emplace_back(k_Closed, std::move(merged.m_Value));
  };
  std::vector<std::vector<Arc>> cut;
  if (!CutWalkAtRepeatedVertices_G(loop.m_Arcs, loop.m_Start, loop.m_Ends, vertex_count, cut)) {
    append(loop.m_Arcs);
    return;
  }
  for (const std::vector<Arc>& simple : cut) append(simple);
}

std::vector<std::vector<Arc>> PolyArcIntersectionGraph::SplitAtRepeatedVertices(const std::vector<Arc>& arcs) {
  if (arcs.empty()) return {arcs};
  auto index_of = [this](const Point& p) -> long {
    const Vertex* v = FindVertex(p);
    return v ? static_cast<long>(v - m_Vertices.data()) : -1;
  };
  std::vector<long> ends;
  ends.reserve(arcs.size());
  for (const Arc& a : arcs) ends.push_back(index_of(a.GetEnd()));
  return SplitAtRepeatedVertices(arcs, index_of(arcs.front().GetStart()), ends);
}

std::vector<std::vector<Arc>> PolyArcIntersectionGraph::SplitAtRepeatedVertices(const std::vector<Arc>& arcs,
                                                                                long first,
                                                                                const std::vector<long>& ends) {
  return SplitWalkAtRepeatedVertices_G(arcs, first, ends, static_cast<long>(m_Vertices.size()));
}

std::vector<std::vector<Arc>> SplitWalkAtRepeatedVertices_G(const std::vector<Arc>& arcs, long first,
                                                            const std::vector<long>& ends, long vertex_count) {
  std::vector<std::vector<Arc>> loops;
  if (!CutWalkAtRepeatedVertices_G(arcs, first, ends, vertex_count, loops)) return {arcs};
  return loops;
}

bool CutWalkAtRepeatedVertices_G(const std::vector<Arc>& arcs, long first, const std::vector<long>& ends,
                                 long vertex_count, std::vector<std::vector<Arc>>& loops) {
  // A walk goes on through the vertices where loops of the result touch, so
  // it may pass a vertex more than once: one contour that touches itself.
  // Every return to a vertex of the open path so far closes a simple loop,
  // which is taken out of the path (a closed walk through the vertices
  // A B A C A gives A B A and A C A). The loops bound the same region; each
  // is simple, counter-clockwise for an outline and clockwise for a hole.
  std::vector<std::vector<Arc>>& ret = loops;
  ret.clear();
  const long count = vertex_count;
  if (first < 0 || first >= count || ends.size() != arcs.size()) return false;
  // The path index of the arc leaving a vertex. A graph has many walks, most
  // of them short: the table is kept between calls and only the entries a
  // walk set are cleared after it.
  thread_local std::vector<long> position;
  if (position.size() < static_cast<size_t>(count)) position.resize(static_cast<size_t>(count), -1);
  struct Clear {
    const std::vector<long>& ends;
    long first;
    long count;
    ~Clear() {
      position[static_cast<size_t>(first)] = -1;
      for (const long e : ends)
        if (e >= 0 && e < count) position[static_cast<size_t>(e)] = -1;
    }
  } clear{ends, first, count};
  // Most walks pass no vertex twice before they close: such a walk is its
  // own loop, found without building the path.
  {
    position[static_cast<size_t>(first)] = 0;
    bool simple = true;
    for (size_t i = 0; i < ends.size() && simple; ++i) {
      const long end = ends[i];
      if (end < 0 || end >= count) return false;
      if (i + 1 == ends.size()) simple = end == first;
      else if (position[static_cast<size_t>(end)] >= 0) simple = false;
      else position[static_cast<size_t>(end)] = static_cast<long>(i + 1);
    }
    if (simple) return false;
    position[static_cast<size_t>(first)] = -1;
    for (const long e : ends)
      if (e >= 0 && e < count) position[static_cast<size_t>(e)] = -1;
  }
  std::vector<Arc> path;
  path.reserve(arcs.size());
  std::vector<long> starts;  // the vertex each arc of the path starts from
  starts.reserve(arcs.size());
  position[static_cast<size_t>(first)] = 0;
  long cur = first;
  bool ok = true;
  for (size_t i = 0; i < arcs.size(); ++i) {
    path.push_back(arcs[i]);
    starts.push_back(cur);
    const long end = ends[i];
    if (end < 0 || end >= count) {
      ok = false;
      break;
    }
    cur = end;
    const long k = position[static_cast<size_t>(end)];
    if (k < 0) {
      position[static_cast<size_t>(end)] = static_cast<long>(path.size());
      continue;
    }
    for (size_t j = static_cast<size_t>(k) + 1; j < path.size(); ++j) position[static_cast<size_t>(starts[j])] = -1;
    ret.emplace_back(path.begin() + k, path.end());
    path.resize(static_cast<size_t>(k));
    starts.resize(static_cast<size_t>(k));
  }
  if (!ok || !path.empty()) {
    ret.clear();
    return false;
  }
  return true;
}

OptionalValue_T<PolygonWithHolesCollection> PolyArcIntersectionGraph::ExtractByWinding(BooleanOperation op) const {
  static constexpr unsigned k_Keep[] = {k_KeepEither, k_KeepBoth, k_KeepExactlyOne, k_KeepFirstOnly};
  OptionalValue_T<PolygonWithHolesCollection> ret = ExtractByWinding(k_Keep[static_cast<unsigned>(op) & 3u]);
  if (ret.m_Success || op != k_SymmetricDifference) return ret;
  // Where the boundary of the symmetric difference does not link up, its two
  // parts may: each operand less the other. They share no area, so the
  // result holds both (elements of the two may touch).
  OptionalValue_T<PolygonWithHolesCollection> second = ExtractByWinding(k_KeepSecondOnly);
  if (!second.m_Success) return ret;
  ret = ExtractByWinding(k_KeepFirstOnly);
  if (!ret.m_Success) return ret;
  for (const PolygonWithHoles& e : second.m_Value) ret.m_Value.AddPolygonWithHoles(e);
  return ret;
}

OptionalValue_T<PolygonWithHolesCollection> PolyArcIntersectionGraph::ExtractByWinding(unsigned keep) const {
  std::vector<PolyArc> contours;
  std::vector<WindingShapeContour> roles;
  size_t shape = 0;
  for (int operand = 0; operand < 2; ++operand) {
    if (!m_OfSets) {
      contours.push_back(m_Working[operand].GetPolyArc());
      roles.push_back({shape++, false, operand});
      continue;
    }
    for (const PolygonWithHoles& e : m_WorkingSets[operand]) {
      contours.push_back(e.GetPolygon().GetPolyArc());
      roles.push_back({shape, false, operand});
      for (const Polygon& h : e.GetHoles()) {
        contours.push_back(h.GetPolyArc());
        roles.push_back({shape, true, operand});
      }
      ++shape;
    }
  }
  return MakeWindingRegion_G(contours, roles, m_CalcAccuracy, keep);
}

PolygonWithHolesCollection PolyArcIntersectionGraph::Extract(BooleanOperation op) {
  PairCommonEdges();
  ClearVisited();
  ResolveCommonEdges(op);
  // A walk that ends where no edge goes on, or a hole of the result that no
  // outline holds, means the graph does not link up there (crossings a hair
  // apart cut the two boundaries into pieces in different orders, and the
  // pieces between them link nothing) or the walks went wrong: the edges of
  // such a walk would be lost from the result. The region by winding numbers
  // has no walks to lose.
  m_DeadEnd = false;
  bool orphaned = false, overlapping = false;
  PolygonWithHolesCollection ret = AssembleLoops_G(TraceLoops(op), m_CalcAccuracy, &orphaned, &overlapping);
  if (orphaned || overlapping || m_DeadEnd) {
    const OptionalValue_T<PolygonWithHolesCollection> exact = ExtractByWinding(op);
    if (exact.m_Success) return exact.m_Value;
    // Neither way gives the region: the walks' result, reported.
    if (orphaned) QUO_ASSERT_TEXT(false, "i != ret.end()");
    else if (overlapping)
      QUO_ASSERT_TEXT(false, "!overlapping || exact.m_Success");
    else QUO_ASSERT_TEXT(false, "!m_DeadEnd || exact.m_Success");
  }
  return ret;
}

namespace {

// Where a loop of a result lies against an outline of the same result: they
// do not cross but may touch, at vertices or where they run along each other,
// so the first point of the loop's edges that lies off the outline's contour
// (within the accuracy) tells; k_Intersecting when none does. Each edge is
// asked at its middle, then at its quarters: a loop that touches the outline
// at one point may have an edge's middle there (a disc of one whole circle
// touching the outline opposite its start).
IntersectionType LoopSide(const Polygon& loop, const Polygon& outline, const Unit& accuracy) {
  const PolyArc& contour = outline.GetPolyArc();
  for (const double rate : {0.5, 0.25, 0.75}) {
    for (PolyArc::EdgeIterator it = loop.GetPolyArc().GetEdgesBegin(0, k_BigBox); it != loop.GetPolyArc().GetEdgesEnd();
         ++it) {
      const Point probe = rate == 0.5 ? it->GetMidPoint() : it->GetPointAtRate(rate);
      // The contour first: a point on a full circle may otherwise count as
      // inside.
      if (contour.IsPointOnContour(probe, accuracy)) continue;
      const IntersectionType r = outline.GetRelationTo(probe, accuracy);
      if (r != k_Intersecting) return r;
    }
  }
  return k_Intersecting;
}

// The loop lies inside the outline: touching it does not count.
bool LoopLiesInside(const Polygon& loop, const Polygon& outline, const Unit& accuracy) {
  return LoopSide(loop, outline, accuracy) == k_OtherInsideThis;
}

// Some point of the loop lies outside the outline by more than the accuracy.
bool LoopOutside(const Polygon& loop, const Polygon& outline, const Unit& accuracy) {
  return LoopSide(loop, outline, accuracy) == k_NoIntersection;
}

// Whether elements of a result share area: an outline lies inside another
// outside all of its holes, or runs along it all the way. Elements of a
// right result touch at most at points, and an outline inside another is an
// island in one of its holes; loops of a result do not cross, so an outline
// inside another has its box inside the other's, and a point of it off the
// other's contour tells.
bool OutlinesOverlap(const std::vector<PolygonWithHoles>& v, const Unit& accuracy) {
  if (v.size() < 2) return false;
  std::vector<Box> boxes;
  boxes.reserve(v.size());
  for (const PolygonWithHoles& e : v) boxes.push_back(e.GetPolygon().GetBBox());
  const box_grid::BoxGrid grid(box_grid::GetGridBounds(boxes));
  std::vector<unsigned> near;
  for (size_t j = 0; j < v.size(); ++j) {
    const Polygon& inner = v[j].GetPolygon();
    grid.CollectNear(boxes[j], static_cast<unsigned>(v.size()), near);
    for (const unsigned i : near) {
      if (i == j) continue;
      const Unit eps = boxes[i].GetUnion(boxes[j]).GetEpsilon();
      if ((boxes[i].GetExpanded(eps) & boxes[j]) != boxes[j]) continue;
      const IntersectionType side = LoopSide(inner, v[i].GetPolygon(), accuracy);
      if (side == k_NoIntersection) continue;
      if (side == k_Intersecting) return true;
      bool in_hole = false;
      const PolygonCollection& holes = v[i].GetHoles();
      for (auto h = holes.BeginInBox(1, boxes[j]); h != holes.end() && !in_hole; ++h) {
        if ((h->GetBBox().GetExpanded(eps) & boxes[j]) != boxes[j]) continue;
        in_hole = LoopSide(inner, *h, accuracy) != k_NoIntersection;
      }
      if (!in_hole) return true;
    }
  }
  return false;
}

}  // namespace

PolygonWithHolesCollection AssembleLoops_G(const std::vector<PolyArc>& loops, const Unit& accuracy, bool* orphaned,
                                           bool* overlapping) {
  const Area threshold = accuracy * accuracy;
  std::vector<PolygonWithHoles> outlines;
  std::vector<Polygon> holes, flats;
  for (const PolyArc& loop : loops) {
    // Most loops are far larger than the threshold; their orientation shows
    // without the exact area.
    int orientation = GetClearOrientation(loop, threshold);
    if (orientation == k_Unsettled) {
      const Area area = loop.GetSignedArea();
      if ((area < k_Area_0 ? -area : area) < threshold) continue;
      // PolyArc::GetOrientation from the area already at hand.
      orientation = area > k_Area_0 ? k_CCW : area < k_Area_0 ? k_CW : 2;
    }
    try {
      if (orientation == k_CCW) outlines.emplace_back(Polygon(loop, false), PolygonCollection());
      else if (orientation == k_CW) holes.push_back(Polygon(loop.GetReversed(), false));
      else flats.push_back(Polygon(loop, false));
    } catch (const Exception&) {
      // Only this loop is lost: emptying the whole result here would turn a
      // union into a wrong answer reported only as an assertion.
      QUO_ASSERT(!"There is something to do here!");
    }
  }
  // The holes found for each outline are gathered and every outline takes
  // its holes at once: adding them one by one would copy the growing hole
  // set every time (its storage is shared), quadratic in the holes of one
  // outline, and a union of large sets has one outline with thousands. The
  // search still sees the holes found so far, as if they had been added: an
  // outline is passed over for a loop that lies inside one of them (an
  // island's hole belongs to the island, not to the outline around it).
  // Outlines near a hole come from a grid of their boxes, in the order they
  // were found; the cheap box tests go before the exact ones.
  // Each outline's boxes (with its holes and its outline alone) are found
  // once: the outlines stay as they are until every hole has its owner.
  // Without holes nothing is searched: a box asked of a large outline would
  // build its whole edge tree for nothing.
  std::vector<box_grid::Bounds> bounds;
  std::vector<Box> boxes, outline_boxes;
  const size_t searched = holes.empty() ? 0 : outlines.size();
  bounds.reserve(searched);
  boxes.reserve(searched);
  outline_boxes.reserve(searched);
  Box all;
  for (size_t i = 0; i < searched; ++i) {
    const PolygonWithHoles& e = outlines[i];
    const Box b = e.GetBBox();
    all = all.GetUnion(b);
    bounds.push_back(box_grid::GetBounds(b));
    boxes.push_back(b);
    outline_boxes.push_back(e.GetPolygon().GetBBox());
  }
  const box_grid::BoxGrid grid(holes.empty() ? std::span<const box_grid::Bounds>() : bounds);
  // The holes found for each outline (indices into `holes`, in the order
  // found). A loop lies inside one of them when the first of them (in that
  // order) whose relation to the loop's box is k_OtherInsideThis or
  // k_Intersecting answers k_OtherInsideThis, as a collection of them would
  // answer. Only holes whose boxes meet the loop's can answer so: a grid of
  // the holes' boxes (grown far beyond any rounding) finds them.
  std::vector<Box> hole_boxes;
  std::vector<box_grid::Bounds> hole_bounds;
  hole_boxes.reserve(holes.size());
  hole_bounds.reserve(holes.size());
  bool holes_usable = true;
  for (const Polygon& g : holes) {
    hole_boxes.push_back(g.GetBBox());
    holes_usable = holes_usable && box_grid::IsUsable(hole_boxes.back());
    if (!holes_usable) continue;
    const box_grid::Bounds b = box_grid::GetBounds(hole_boxes.back());
    const double m = 1e3 * box_grid::RoundingBound(std::fabs(b.m_MinX) + std::fabs(b.m_MaxX) + std::fabs(b.m_MinY) +
                                                  std::fabs(b.m_MaxY));
    hole_bounds.push_back({b.m_MinX - m, b.m_MaxX + m, b.m_MinY - m, b.m_MaxY + m});
  }
  const box_grid::BoxGrid hole_grid(holes_usable ? std::span<const box_grid::Bounds>(hole_bounds)
                                                 : std::span<const box_grid::Bounds>());
  std::vector<long> owner_of(holes.size(), -1);
  std::vector<std::vector<size_t>> found_for(outlines.size());
  std::vector<size_t> candidates;
  auto inside_found_hole = [&](size_t i, const Box& qbox) {
    if (found_for[i].empty()) return false;
    candidates.clear();
    if (hole_grid.IsBuilt() && box_grid::IsUsable(qbox)) {
      const box_grid::Bounds q = box_grid::GetBounds(qbox);
      hole_grid.ForEachInCells(q, [&](unsigned j, long, long) {
        if (owner_of[j] == static_cast<long>(i) && box_grid::Meet(hole_bounds[j], q)) candidates.push_back(j);
      });
      // Indices grow in the order found.
      std::sort(candidates.begin(), candidates.end());
      candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    } else {
      candidates = found_for[i];
    }
    for (const size_t j : candidates) {
      const IntersectionType r = holes[j].GetRelationTo(qbox, k_NullUnit);
      if (r == k_OtherInsideThis || r == k_Intersecting) return r == k_OtherInsideThis;
    }
    return false;
  };
  std::vector<unsigned> near;
  auto innermost = [&](size_t h, bool boxes_only) -> long {
    const Polygon& g = holes[h];
    const Box& qbox = hole_boxes[h];
    if (outlines.empty() || !all.OverlapsWith(qbox)) return -1;
    const Unit eps = all.GetUnion(qbox).GetEpsilon();
    // The second pass lets a hole poke out by up to the accuracy: a hole that
    // touches its outline where a cut moved the outline's piece of circle by
    // the accuracy (a hole tangent to the rim inside) is still its own.
    const Unit slack = eps * 100.0 > accuracy ? eps * 100.0 : accuracy;
    grid.CollectNear(qbox, static_cast<unsigned>(outlines.size()), near);
    // The outlines whose boxes hold the hole's box. A hole may touch its
    // outline, also where the outline's box ends: the boxes' bounds count
    // (and a rounding beyond them).
    size_t kept = 0;
    for (const unsigned i : near) {
      if (!boxes[i].OverlapsWith(qbox)) continue;
      const Box b = outline_boxes[i].GetExpanded(boxes_only ? slack : eps);
      if ((b & qbox) == qbox) near[kept++] = i;
    }
    near.resize(kept);
    long best = -1;
    for (const unsigned i : near) {
      const PolygonWithHoles& e = outlines[i];
      const Box& own = boxes[i];
      if (boxes_only) {
        // The outline meets the hole's box (what a box walk of the set
        // asks), and no point of the hole lies clearly outside it: a hole
        // that pokes out by a rounding still finds its outline, one that
        // only touches an outline does not take it.
        if ((own & qbox) != own && !e.IntersectsWith(qbox, k_NullUnit)) continue;
        if (LoopOutside(g, e.GetPolygon(), slack)) continue;
      } else if (near.size() > 1 && !LoopLiesInside(g, e.GetPolygon(), eps)) {
        // A hole of a result lies in some outline, whose box holds the
        // hole's: a single outline so found needs no test.
        continue;
      }
      if (inside_found_hole(i, qbox)) continue;
      if (best < 0 || (own & boxes[static_cast<size_t>(best)]) == own) best = static_cast<long>(i);
    }
    return best;
  };
  for (size_t h = 0; h < holes.size(); ++h) {
    long owner = innermost(h, false);
    if (owner < 0) owner = innermost(h, true);
    if (owner < 0) {
      if (orphaned) *orphaned = true;
      else QUO_ASSERT_TEXT(false, "i != ret.end()");
      continue;
    }
    found_for[static_cast<size_t>(owner)].push_back(h);
    owner_of[h] = owner;
  }
  for (size_t i = 0; i < outlines.size(); ++i) {
    if (found_for[i].empty()) continue;
    std::vector<Polygon> with = outlines[i].GetHoles().GetPolygons();
    with.reserve(with.size() + found_for[i].size());
    for (const size_t h : found_for[i]) with.push_back(holes[h]);
    outlines[i] = PolygonWithHoles(outlines[i].GetPolygon(), PolygonCollection(with));
  }
  if (overlapping) *overlapping = OutlinesOverlap(outlines, accuracy);
  PolygonWithHolesCollection ret(outlines);
  // Loops of zero area: holes where they meet an outline.
  std::unordered_map<const PolygonWithHoles*, PolygonCollection> found;
  auto add_holes = [&ret, &found]() {
    if (found.empty()) return;
    std::vector<PolygonWithHoles> members;
    members.reserve(ret.size());
    for (const PolygonWithHoles& e : ret) {
      const auto f = found.find(&e);
      if (f == found.end()) {
        members.push_back(e);
        continue;
      }
      std::vector<Polygon> all_holes = e.GetHoles().GetPolygons();
      for (const Polygon& h : f->second) all_holes.push_back(h);
      members.emplace_back(e.GetPolygon(), PolygonCollection(all_holes));
    }
    found.clear();
    ret = PolygonWithHolesCollection(members);
  };
  std::vector<Polygon> apart;
  for (const Polygon& g : flats) {
    const PolygonWithHolesCollection::Iterator it = ret.FindInnermostContaining(g, false);
    if (it != ret.end() && it->IntersectsWith(g, accuracy)) found[&*it].AddPolygon(g);
    else apart.push_back(g);
  }
  add_holes();
  for (const Polygon& g : apart) ret.AddPolygonWithHoles(PolygonWithHoles(g, PolygonCollection()));
  return ret;
}

}  // namespace geom
