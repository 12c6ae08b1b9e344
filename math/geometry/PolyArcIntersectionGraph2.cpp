#include "math/geometry/PolyArcIntersectionGraph2.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "containers/RangeAvlTree.h"
#include "host/plinth/Assert.h"
#include "host/plinth/ChunkCache.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/ArcSet.h"
#include "math/geometry/BoxGrid.h"
#include "math/geometry/PolyArcIntersectionGraphDetail.h"

namespace geom {

namespace {

void AppendToVector(std::vector<Arc>& to, const std::vector<Arc>& from) { to.insert(to.end(), from.begin(), from.end()); }

// A shape every point of which lies within m_Radius of the segment from m_P
// to m_Q: a disc (m_P == m_Q, one full-circle edge) or a thick trace with
// round caps (two straight sides, two half circles). The merge answers most
// point questions about it from the distance to that segment; m_Margin
// covers the rounding of that distance and how far the real edges lie from
// the ideal shape. m_Radius is negative for any other shape.
struct RoundShape {
  Point m_P, m_Q;
  double m_Radius = -1;
  double m_Margin = 0;
  // Q - P and 1 / |Q - P|^2 (zero for a disc).
  double m_Vx = 0, m_Vy = 0, m_InverseLengthSquare = 0;

  double GetDistance(const Point& p) const {
    const double wx = p.m_X - m_P.m_X, wy = p.m_Y - m_P.m_Y;
    if (m_InverseLengthSquare == 0) return std::hypot(wx, wy);
    const double t = std::clamp((wx * m_Vx + wy * m_Vy) * m_InverseLengthSquare, 0.0, 1.0);
    return std::hypot(wx - t * m_Vx, wy - t * m_Vy);
  }
};

double Distance(const Point& a, double x, double y) { return std::hypot(a.m_X - x, a.m_Y - y); }

// The round shape of a contour's edges, if they make one. A trace must match
// its ideal shape (the caps' centres and mean radius) to within a billionth
// of its coordinates' size, every end, cap centre and cap midpoint checked;
// the margin then allows four times the largest deviation found, since the
// real boundary lies within about twice that of the ideal one.
RoundShape GetRoundShape(const std::vector<Arc>& edges, const Unit& accuracy) {
  RoundShape s;
  if (edges.size() == 1 && edges.front().IsFullCircle()) {
    s.m_P = s.m_Q = edges.front().GetCenter();
    s.m_Radius = edges.front().GetRadius().GetValue();
    s.m_Margin = box_grid::RoundingBound(std::fabs(s.m_P.m_X) + std::fabs(s.m_P.m_Y) + s.m_Radius);
    return s;
  }
  if (edges.size() != 4) return s;
  auto straight = [&](size_t i) { return edges[i % 4].GetHeight() == k_NullUnit; };
  size_t k = 0;
  while (k < 2 && !(straight(k) && straight(k + 2) && !straight(k + 1) && !straight(k + 3))) ++k;
  if (k == 2) return s;
  // The walk: side k from the P cap to the Q cap, cap k + 1 round Q, side
  // k + 2 back, cap k + 3 round P.
  const Arc& side1 = edges[k];
  const Arc& cap_q = edges[k + 1];
  const Arc& side2 = edges[k + 2];
  const Arc& cap_p = edges[(k + 3) % 4];
  if (cap_q.IsFullCircle() || cap_p.IsFullCircle()) return s;
  const Point p = cap_p.GetCenter(), q = cap_q.GetCenter();
  const double rp = cap_p.GetRadius().GetValue(), rq = cap_q.GetRadius().GetValue();
  const double r = 0.5 * (rp + rq);
  const double vx = q.m_X - p.m_X, vy = q.m_Y - p.m_Y;
  const double length = std::hypot(vx, vy);
  const double magnitude = std::fabs(p.m_X) + std::fabs(p.m_Y) + std::fabs(q.m_X) + std::fabs(q.m_Y) + r;
  if (!std::isfinite(magnitude) || !(length > 0) || !(r > 4 * std::fabs(accuracy.GetValue()))) return s;
  const double ux = vx / length, uy = vy / length;
  // The side of the first straight edge: n points from the centre segment to it.
  const double sign = ux * (side1.GetStart().m_Y - p.m_Y) - uy * (side1.GetStart().m_X - p.m_X) >= 0 ? 1.0 : -1.0;
  const double nx = -uy * r * sign, ny = ux * r * sign;
  double dev = std::max(std::fabs(rp - r), std::fabs(rq - r));
  auto check = [&dev](const Point& a, double x, double y) { dev = std::max(dev, Distance(a, x, y)); };
  check(side1.GetStart(), p.m_X + nx, p.m_Y + ny);
  check(side1.GetEnd(), q.m_X + nx, q.m_Y + ny);
  check(cap_q.GetStart(), q.m_X + nx, q.m_Y + ny);
  check(cap_q.GetMidPoint(), q.m_X + ux * r, q.m_Y + uy * r);
  check(cap_q.GetEnd(), q.m_X - nx, q.m_Y - ny);
  check(side2.GetStart(), q.m_X - nx, q.m_Y - ny);
  check(side2.GetEnd(), p.m_X - nx, p.m_Y - ny);
  check(cap_p.GetStart(), p.m_X - nx, p.m_Y - ny);
  check(cap_p.GetMidPoint(), p.m_X - ux * r, p.m_Y - uy * r);
  check(cap_p.GetEnd(), p.m_X + nx, p.m_Y + ny);
  if (!(dev <= 1e-9 * magnitude)) return s;
  s.m_P = p;
  s.m_Q = q;
  s.m_Radius = r;
  s.m_Margin = box_grid::RoundingBound(magnitude) + 4 * dev;
  s.m_Vx = vx;
  s.m_Vy = vy;
  s.m_InverseLengthSquare = 1 / (vx * vx + vy * vy);
  if (!std::isfinite(s.m_InverseLengthSquare)) s.m_Radius = -1;
  return s;
}

// A point against every element of the set but the one under `except`, as
// ClassifyPointExcept answers it, but a point outside the set's box within
// the accuracy is still asked of the elements near it: a point computed on
// a boundary (an arc's middle, a merged circle's start) may fall a rounding
// outside the box, and would read as outside an element it lies on.
template <class Set, class Relation>
int ClassifyExcept(const Set& set, typename Set::Iterator except, const Point& p, const Unit& a,
                   const Relation& relation) {
  if (set.GetBBox().Contains(p)) return set.ClassifyPointExcept(except, p, a);
  bool on = false;
  for (auto it = set.BeginInBox(1, p.GetBBox().GetExpanded(a)); it != set.end(); ++it) {
    if (it == except) continue;
    const int r = relation(*it, p, a);
    if (r == k_OtherInsideThis) return r;
    on = on || r == k_Intersecting;
  }
  return on ? k_Intersecting : k_NoIntersection;
}

}  // namespace

PolyArcIntersectionGraph2::PolyArcIntersectionGraph2(const Unit& accuracy)
    : m_ListMemory(graph_detail::k_FirstListBytes, plinth::GetShelfMemoryResource()),
      m_Edges(&m_ListMemory),
      m_Vertices(&m_ListMemory),
      m_CalcAccuracy(accuracy) {}

PolyArcIntersectionGraph2::PolyArcIntersectionGraph2(const PolygonCollection& set, const Unit& accuracy)
    : PolyArcIntersectionGraph2(accuracy) {
  Build(set);
}

PolyArcIntersectionGraph2::PolyArcIntersectionGraph2(const PolygonWithHolesCollection& set, const Unit& accuracy)
    : PolyArcIntersectionGraph2(accuracy) {
  Build(set);
}

void PolyArcIntersectionGraph2::Build(const PolygonCollection& s) {
  const Unit& a = m_CalcAccuracy;
  if (s.size() > k_FlatBuildAbove) {
    BuildFlat(
        s, [](const Polygon& e, const Point& p, const Unit& acc) { return e.GetRelationTo(p, acc); },
        true);
    return;
  }
  const PolygonCollection s2 = s.MergeConsecutiveArcs(a).m_Value.CleanUpEdges(a).m_Value;
  // Every boundary cut where another's vertex lies on it, then at the
  // crossings of the set, end points snapped to them.
  std::vector<Point> p1 = s2.GetVertices();
  SortUniquePoints_G(p1);
  const PointTree t1(p1, true);
  const PolygonCollection s4 = s2.SplitAtPoints(t1, a).m_Value.SnapToPoints(t1, a).m_Value;
  const PointTree t2(s4.GetIntersectionPoints(a), true);
  const OptionalValue_T<PolygonCollection> s6 = s4.SnapToPoints(t2, a).m_Value.SplitAtPoints(t2, a);
  const PolygonCollection n = s6.m_Success ? s6.m_Value.SnapToPoints(t2, a).m_Value : s6.m_Value;
  MakeGraph(
      n, [](const Polygon& e) { return e.GetEdges(); },
      [&](PolygonCollection::Iterator it, const Arc& arc) {
        auto relation = [](const Polygon& e, const Point& p, const Unit& acc) { return e.GetRelationTo(p, acc); };
        int r = ClassifyExcept(n, it, arc.GetStart(), a, relation);
        if (r == k_Intersecting) r = ClassifyExcept(n, it, arc.GetEnd(), a, relation);
        if (r == k_Intersecting) r = ClassifyExcept(n, it, arc.GetMidPoint(), a, relation);
        return r;
      });
}

void PolyArcIntersectionGraph2::Build(const PolygonWithHolesCollection& s) {
  const OptionalValue_T<PolygonCollection> holeless = s.GetHolelessOutlines();
  if (holeless.m_Success) {
    Build(holeless.m_Value);
    return;
  }
  const Unit& a = m_CalcAccuracy;
  if (s.size() > k_FlatBuildAbove) {
    BuildFlat(
        s, [](const PolygonWithHoles& e, const Point& p, const Unit& acc) { return e.ClassifyPoint(p, acc); }, false);
    return;
  }
  const PolygonWithHolesCollection s2 = s.MergeConsecutiveArcs(a).m_Value.CleanUpEdges(a).m_Value;
  const PointTree t(s2.GetIntersectionPoints(a), true);
  const OptionalValue_T<PolygonWithHolesCollection> s4 = s2.SnapToPoints(t, a).m_Value.SplitAtPoints(t, a);
  const PolygonWithHolesCollection n = s4.m_Success ? s4.m_Value.SnapToPoints(t, a).m_Value : s4.m_Value;
  MakeGraph(
      n, [](const PolygonWithHoles& e) { return e.GetEdges(); },
      [&](PolygonWithHolesCollection::Iterator it, const Arc& arc) {
        return ClassifyExcept(n, it, arc.GetMidPoint(), a,
                              [](const PolygonWithHoles& e, const Point& p, const Unit& acc) {
                                return static_cast<int>(e.ClassifyPoint(p, acc));
                              });
      });
}

template <class Set, class EdgesOf, class Classify>
void PolyArcIntersectionGraph2::MakeGraph(const Set& set, const EdgesOf& edges_of, const Classify& classify) {
  const size_t count = static_cast<size_t>(std::max(0, set.GetVertexCount()));
  m_Edges.reserve(count);
  for (typename Set::Iterator it = set.BeginInBox(0, k_BigBox); it != set.end(); ++it) {
    for (const Arc& arc : edges_of(*it)) {
      if (arc.IsPoint(0, nullptr)) continue;
      const int r = classify(it, arc);
      if (r == k_OtherInsideThis) continue;
      m_Edges.emplace_back(arc, 0, r == k_Intersecting ? k_CommonEdge : k_EdgeOutside);
    }
  }
  LinkEdges();
}

void PolyArcIntersectionGraph2::LinkEdges() {
  // Every edge end with its place (2 k the start of edge k, 2 k + 1 its
  // end), in point order: one vertex per distinct point, in point order, and
  // each end's vertex found in the same pass instead of by a search over all
  // vertices per end. The work lists go back to the shelf at once.
  constexpr size_t k_None = ~size_t{0};
  std::pmr::vector<std::pair<Point, size_t>> ends(plinth::GetShelfMemoryResource());
  ends.reserve(2 * m_Edges.size());
  for (size_t k = 0; k < m_Edges.size(); ++k) {
    ends.emplace_back(m_Edges[k].m_Arc.GetStart(), 2 * k);
    ends.emplace_back(m_Edges[k].m_Arc.GetEnd(), 2 * k + 1);
  }
  std::sort(ends.begin(), ends.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  size_t distinct = 0;
  for (size_t k = 0; k < ends.size(); ++k) distinct += k == 0 || ends[k].first != ends[k - 1].first;
  m_Vertices.reserve(distinct);
  std::pmr::vector<size_t> vertex_of(ends.size(), k_None, plinth::GetShelfMemoryResource());
  for (size_t k = 0; k < ends.size(); ++k) {
    const Point& p = ends[k].first;
    if (k == 0 || p != ends[k - 1].first) m_Vertices.emplace_back(p, &m_ListMemory);
    // A point unequal to itself (not a number) has no vertex to be found.
    if (p == p) vertex_of[ends[k].second] = m_Vertices.size() - 1;
  }
  for (size_t k = 0; k < m_Edges.size(); ++k) {
    Edge& edge = m_Edges[k];
    Vertex* v1 = vertex_of[2 * k] == k_None ? nullptr : &m_Vertices[vertex_of[2 * k]];
    Vertex* v2 = vertex_of[2 * k + 1] == k_None ? nullptr : &m_Vertices[vertex_of[2 * k + 1]];
    // An end without a vertex leaves the edge out: no walk can take it.
    if (!QUO_ASSERT(v1 && v2)) continue;
    v1->m_LeavingEdges.push_back(&edge);
    v2->m_EnteringEdges.push_back(&edge);
    edge.m_StartVertex = v1;
    edge.m_EndVertex = v2;
  }
  AverageCommonEdges();
}

template <class Set, class Relation>
void PolyArcIntersectionGraph2::BuildFlat(const Set& elements, const Relation& relation, bool ends_first) {
  // The elements are read in place, in the set's order.
  using Element = std::decay_t<decltype(*elements.begin())>;
  const Unit& a = m_CalcAccuracy;
  std::vector<Element> working;
  working.reserve(elements.size());
  std::vector<Arc> arcs;
  // Discs and round-capped traces answer most point questions from the
  // distance to their centre point or segment; the general test takes the
  // points near their boundary.
  std::vector<RoundShape> round;
  round.reserve(elements.size());
  for (const Element& e : elements) {
    if (e.empty()) continue;
    working.push_back(e.MergeConsecutiveArcs(a).m_Value.CleanUpEdges(a).m_Value);
    const std::vector<Arc> edges = working.back().GetEdges();
    round.push_back(GetRoundShape(edges, a));
    AppendToVector(arcs, edges);
  }
  // End points within the accuracy made one, every edge cut at the crossings
  // of the whole list, and the cut ends snapped together again.
  arcs = NormalizeArcSet_G(arcs, a);
  bool cut = false;
  arcs = SplitArcSetAtCrossings_G(arcs, a, &cut);
  if (cut) arcs = NormalizeArcSet_G(arcs, a);
  arcs = RemovePointArcs_G(arcs);

  // Element boxes grown by the accuracy on a grid: the elements a point may
  // meet within the accuracy.
  std::vector<box_grid::Bounds> bounds;
  bounds.reserve(working.size());
  for (const Element& e : working) {
    const Box b = e.GetBBox();
    bounds.push_back(box_grid::GetBounds(b.GetExpanded(a.GetAbs() * 2.0 + b.GetEpsilon() * 4.0)));
  }
  const box_grid::BoxGrid grid(bounds);
  // Each element's pieces follow one another, a closed chain each, in the
  // elements' order: the owner of every piece, unless the chains do not
  // come out one per element.
  std::vector<unsigned> owners(arcs.size(), 0);
  bool owned = true;
  for (size_t k = 0, e = 0; owned && k <= arcs.size(); ++e) {
    if (k == arcs.size()) {
      owned = e == working.size();
      break;
    }
    const Point start = arcs[k].GetStart();
    size_t j = k;
    while (owned && arcs[j].GetEnd() != start) {
      owned = j + 1 < arcs.size() && arcs[j + 1].GetStart() == arcs[j].GetEnd();
      ++j;
    }
    owned = owned && e < working.size();
    for (size_t m = k; owned && m <= j; ++m) owners[m] = static_cast<unsigned>(e);
    k = j + 1;
  }
  // A point's side of the union of the elements other than the owner of the
  // piece it lies on: inside one of them, on the boundary of one of them,
  // else outside. Without owners, the owner is among those with the point on
  // their boundary, so it takes two of them.
  const int on_another = owned ? 1 : 2;
  auto side = [&](const Point& p, long owner) {
    int on = 0;
    bool inside = false;
    auto visit = [&](unsigned i) {
      if (inside || static_cast<long>(i) == owner) return;
      const box_grid::Bounds& b = bounds[i];
      if (p.m_X < b.m_MinX || p.m_X > b.m_MaxX || p.m_Y < b.m_MinY || p.m_Y > b.m_MaxY) return;
      const RoundShape& d = round[i];
      int r = -1;
      if (d.m_Radius > 0) {
        // Sure answers only, away from the accuracy's bounds by a margin.
        const double acc = std::fabs(a.GetValue());
        const double margin = d.m_Margin;
        const double dist = d.GetDistance(p);
        if (dist < d.m_Radius - 2 * acc - margin) r = k_OtherInsideThis;
        else if (dist > d.m_Radius + 2 * acc + margin) r = k_NoIntersection;
        else if (std::fabs(dist - d.m_Radius) < 0.5 * acc - margin) r = k_Intersecting;
      }
      if (r < 0) r = relation(working[i], p, a);
      switch (r) {
        case k_OtherInsideThis: inside = true; break;
        case k_Intersecting: ++on; break;
        default: break;
      }
    };
    if (grid.IsBuilt()) grid.ForEachInCell(grid.CellX(p.m_X), grid.CellY(p.m_Y), visit);
    else
      for (unsigned i = 0; i < working.size(); ++i) visit(i);
    if (inside) return static_cast<int>(k_OtherInsideThis);
    return static_cast<int>(on >= on_another ? k_Intersecting : k_NoIntersection);
  };
  m_Edges.reserve(arcs.size());
  for (size_t k = 0; k < arcs.size(); ++k) {
    const Arc& arc = arcs[k];
    if (arc.IsPoint(0, nullptr)) continue;
    const long owner = owned ? static_cast<long>(owners[k]) : -1;
    // The midpoint decides; where it lies on another boundary too, an end
    // that is no crossing may (most ends are crossings, on two boundaries).
    int r = side(arc.GetMidPoint(), owner);
    if (r == k_Intersecting && ends_first) {
      r = side(arc.GetStart(), owner);
      if (r == k_Intersecting) r = side(arc.GetEnd(), owner);
    }
    if (r == k_OtherInsideThis) continue;
    m_Edges.emplace_back(arc, 0, r == k_Intersecting ? k_CommonEdge : k_EdgeOutside);
  }
  LinkEdges();
}

PolyArcIntersectionGraphVertex* PolyArcIntersectionGraph2::FindVertex(const Point& p) {
  return graph_detail::FindVertexAt(m_Vertices, p);
}

void PolyArcIntersectionGraph2::EdgesBetween(size_t ia, size_t ib, bool common_only, std::vector<Edge*>& from_a,
                                             std::vector<Edge*>& from_b) {
  from_a.clear();
  from_b.clear();
  graph_detail::ForEachEdgeBetween(m_Vertices[ia], m_Vertices[ib], [&](Edge* e, bool from_b_side) {
    if (!common_only || e->m_InsideOther == k_CommonEdge) (from_b_side ? from_b : from_a).push_back(e);
  });
}

void PolyArcIntersectionGraph2::AverageCommonEdges() {
  std::vector<Edge*> from_a, from_b;
  for (const auto& [ia, ib] : graph_detail::CollectCommonPairs(m_Edges, m_Vertices)) {
    EdgesBetween(ia, ib, false, from_a, from_b);
    from_a.insert(from_a.end(), from_b.begin(), from_b.end());
    // Edges whose arcs are already one are left as they are (no mean taken).
    for (size_t i = 0; i < from_a.size(); ++i) {
      for (size_t j = i + 1; j < from_a.size(); ++j)
        graph_detail::AverageCoincidingEdges(*from_a[i], *from_a[j], m_CalcAccuracy, true);
    }
  }
}

void PolyArcIntersectionGraph2::ClearVisited() {
  for (Edge& e : m_Edges) e.m_Visited = false;
}

void PolyArcIntersectionGraph2::ResolveCommonEdges() {
  std::vector<Edge*> f, r;
  for (const auto& [ia, ib] : graph_detail::CollectCommonPairs(m_Edges, m_Vertices)) {
    EdgesBetween(ia, ib, true, f, r);
    if (ia == ib) r = f;
    // A stretch bounded from both sides lies inside the union.
    for (Edge* e : f) {
      if (e->m_Visited) continue;
      const Arc back = e->m_Arc.GetReversed();
      for (Edge* g : r) {
        if (g != e && !g->m_Visited && g->m_Arc == back) {
          e->m_Visited = g->m_Visited = true;
          break;
        }
      }
    }
    // Of a stretch bounded several times from one side, one copy stays.
    for (std::vector<Edge*>* list : {&f, &r}) {
      for (size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i]->m_Visited) continue;
        for (size_t j = i + 1; j < list->size(); ++j) {
          if (!(*list)[j]->m_Visited && (*list)[j]->m_Arc == (*list)[i]->m_Arc) (*list)[j]->m_Visited = true;
        }
      }
    }
  }
}

PolyArcIntersectionGraphLoop PolyArcIntersectionGraph2::TraceLoop(Vertex* start) {
  Loop ret;
  std::vector<Edge*> edges;
  Vertex* cur = start;
  ret.m_Start = static_cast<long>(start - m_Vertices.data());
  while (true) {
    if (!QUO_ASSERT(cur)) break;
    // Where loops of the union touch, any edge leaving the vertex does;
    // an edge that only lies within the accuracy of another boundary
    // (common, with no partner) may also be a sliver of the inside, which
    // would take the walk across to another loop: it comes last.
    Edge* edge = nullptr;
    for (PolyArcIntersectionGraphEdge* g : cur->m_LeavingEdges) {
      if (!QUO_ASSERT(g) || g->m_Visited) continue;
      if (g->m_InsideOther != k_CommonEdge) {
        edge = g;
        break;
      }
      if (!edge) edge = g;
    }
    if (!edge) break;
    edges.push_back(edge);
    QUO_ASSERT_TEXT(ret.m_Arcs.empty() || ret.m_Arcs.back().GetEnd() == edge->m_Arc.GetStart(),
                    "ret.m_Arcs.empty() || ret.m_Arcs.back().GetEnd() == arc.GetStart()");
    ret.m_Arcs.push_back(edge->m_Arc);
    edge->m_Visited = true;
    cur = edge->m_EndVertex;
    ret.m_Ends.push_back(cur ? static_cast<long>(cur - m_Vertices.data()) : -1);
  }
  if (cur == start) {
    ret.m_IsClosed = QUO_ASSERT_TEXT(IsPolyArcSequence_G(ret.m_Arcs, k_Closed), "ok");
  } else if (QUO_ASSERT(!edges.empty())) {
    // A dead end: a later walk may take these edges again, except the first.
    for (Edge* e : edges) e->m_Visited = false;
    edges.front()->m_Visited = true;
  }
  return ret;
}

std::vector<PolyArc> PolyArcIntersectionGraph2::TraceLoops() {
  std::vector<Loop> loops;
  for (Vertex& v : m_Vertices) {
    const bool open = std::any_of(v.m_LeavingEdges.begin(), v.m_LeavingEdges.end(),
                                  [](PolyArcIntersectionGraphEdge* g) { return g && !g->m_Visited; });
    if (!open) continue;
    Loop loop = TraceLoop(&v);
    if (loop.m_IsClosed) loops.push_back(std::move(loop));
  }
  std::vector<PolyArc> ret;
  ret.reserve(loops.size());
  // Where boundaries of the union touch, a walk passes a vertex twice: cut
  // there, every outline and hole comes out simple.
  for (Loop& loop : loops)
    AppendSimpleLoops_G(std::move(loop), static_cast<long>(m_Vertices.size()), m_CalcAccuracy, ret);
  return ret;
}

PolygonWithHolesCollection PolyArcIntersectionGraph2::Extract() {
  AverageCommonEdges();
  ClearVisited();
  ResolveCommonEdges();
  const std::vector<PolyArc> loops = TraceLoops();
  for (const PolyArc& c : loops) QUO_ASSERT_TEXT(!c.empty(), "!c->empty()");
  return AssembleLoops_G(loops, m_CalcAccuracy);
}

}  // namespace geom
