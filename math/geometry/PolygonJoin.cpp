// Single contours: holes (or other polygons) joined to a contour through
// cuts, pairs of coincident straight edges from the nearest point of the
// contour built so far to the nearest point of the joined contour and back.
//
// The contour grows only by the cuts and the joined contours, so the nearest
// pair of each waiting contour is kept and updated against what each join
// adds, instead of being searched again over the whole contour; the edges
// are kept in a vector and the polygon is built once at the end.
#include <algorithm>

#include "host/plinth/Assert.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {

namespace {

struct Waiting {
  std::vector<Arc> m_Edges;
  PolyArc m_Contour;
  DistanceSegment m_Best{k_InfiniteUnit};  // from the contour built so far to it
};

// The nearest pair from the arcs (a straight cut or a joined contour) to a
// waiting contour, when strictly shorter than its best.
void Improve(Waiting& w, const PolyArc& added) {
  const DistanceSegment d = added.GetDistanceSegmentTo(w.m_Contour, w.m_Best);
  if (d < w.m_Best) w.m_Best = d;
}
void Improve(Waiting& w, const Segment& cut) {
  const DistanceSegment d = w.m_Contour.GetDistanceSegmentTo(cut, w.m_Best.GetReversed()).GetReversed();
  if (d < w.m_Best) w.m_Best = d;
}

// Splits `e` at `p` into two arcs; false (reported) when that fails.
bool SplitAt(const Arc& e, const Point& p, Arc& first, Arc& second) {
  const std::vector<Arc> pieces = e.Split(std::vector<Point>{p});
  if (!QUO_ASSERT_TEXT(pieces.size() == 2, "arc_vec.size() == 2")) return false;
  first = pieces[0];
  second = pieces[1];
  return true;
}

// The joined contour run from V round to V: reversed for a hole, in its own
// direction for a polygon. Empty (reported) when V is on no edge.
std::vector<Arc> RunFrom(const std::vector<Arc>& w, const Point& v, const Unit& eps, bool reversed, Point& v_at) {
  const size_t m = w.size();
  std::vector<Arc> run;
  if (reversed) {
    for (size_t k = m; k-- > 0;) {
      const Arc& e = w[k];
      Arc head, tail;  // for a split: head from the start to V, tail from V on
      bool split = false;
      if (!e.GetStart().IsEqualTo(v, eps)) {
        if (e.GetEnd().IsEqualTo(v, eps) || !e.IntersectsWith(v, eps)) continue;
        if (!SplitAt(e, v, head, tail)) return {};
        split = true;
      }
      v_at = split ? head.GetEnd() : e.GetStart();
      if (split) run.push_back(head.GetReversed());
      if (m > 1) {
        for (size_t i = k; i-- > 0;) run.push_back(w[i].GetReversed());
        for (size_t i = m; --i > k;) run.push_back(w[i].GetReversed());
      }
      run.push_back(split ? tail.GetReversed() : e.GetReversed());
      return run;
    }
    QUO_ASSERT_TEXT(false, "vItr != poly_arc_vector.rend()");
    return {};
  }
  for (size_t k = 0; k < m; ++k) {
    const Arc& e = w[k];
    Arc head, tail;
    bool split = false;
    if (!e.GetEnd().IsEqualTo(v, eps)) {
      if (e.GetStart().IsEqualTo(v, eps) || !e.IntersectsWith(v, eps)) continue;
      if (!SplitAt(e, v, head, tail)) return {};
      split = true;
    }
    v_at = split ? tail.GetStart() : e.GetEnd();
    if (split) run.push_back(tail);
    for (size_t i = k + 1; i < m; ++i) run.push_back(w[i]);
    for (size_t i = 0; i < k; ++i) run.push_back(w[i]);
    run.push_back(split ? head : e);
    return run;
  }
  QUO_ASSERT_TEXT(false, "vItr != poly1_arc_vector.end()");
  return {};
}

// Joins the waiting contours one by one, nearest first.
Polygon JoinAll(const Polygon& contour, std::vector<Polygon>& others, bool reversed) {
  std::vector<Arc> edges = contour.GetEdges();
  Box box = contour.GetBBox();
  std::vector<Waiting> waiting;
  waiting.reserve(others.size());
  for (const Polygon& o : others) {
    Waiting w{o.GetEdges(), o.GetPolyArc(), DistanceSegment(k_InfiniteUnit)};
    Improve(w, contour.GetPolyArc());
    waiting.push_back(std::move(w));
  }
  while (!waiting.empty()) {
    size_t best = 0;
    for (size_t i = 1; i < waiting.size(); ++i) {
      if (waiting[i].m_Best < waiting[best].m_Best) best = i;
    }
    const Unit eps = box.GetEpsilon();
    const Point p = waiting[best].m_Best.GetSegment().GetStart();
    const Point v = waiting[best].m_Best.GetSegment().GetEnd();
    // Where P lies on the contour built so far.
    size_t at = edges.size();
    Arc head, tail;
    bool split = false;
    for (size_t i = 0; i < edges.size(); ++i) {
      const Arc& e = edges[i];
      if (e.GetStart().IsEqualTo(p, eps)) {
        at = i;
        break;
      }
      if (!e.GetEnd().IsEqualTo(p, eps) && e.IntersectsWith(p, eps)) {
        if (!SplitAt(e, p, head, tail)) return contour;
        at = i;
        split = true;
        break;
      }
    }
    if (!QUO_ASSERT_TEXT(at < edges.size(), reversed ? "aItr != poly_arc_vector.end()" : "aItr != poly1_arc_vector.end()"))
      return contour;
    const Point p_at = split ? head.GetEnd() : edges[at].GetStart();
    Point v_at;
    const std::vector<Arc> run = RunFrom(waiting[best].m_Edges, v, eps, reversed, v_at);
    if (run.empty()) return contour;

    std::vector<Arc> joined;
    joined.reserve(edges.size() + run.size() + 3);
    joined.insert(joined.end(), edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(at));
    if (split) joined.push_back(head);
    joined.emplace_back(p_at, v_at);
    joined.insert(joined.end(), run.begin(), run.end());
    joined.emplace_back(v_at, p_at);
    joined.push_back(split ? tail : edges[at]);
    joined.insert(joined.end(), edges.begin() + static_cast<std::ptrdiff_t>(at) + 1, edges.end());
    edges.swap(joined);
    box.Unite(waiting[best].m_Contour.GetBBox());

    const Waiting chosen = std::move(waiting[best]);
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(best));
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(best));
    const Segment cut(p_at, v_at);
    for (Waiting& w : waiting) {
      Improve(w, chosen.m_Contour);
      Improve(w, cut);
    }
  }
  return Polygon(edges, true);
}

}  // namespace

Polygon JoinVoids_G(const Polygon& contour, std::vector<Polygon>& voids) {
  if (!QUO_ASSERT_TEXT(!voids.empty(), "!voidsvector.empty()")) return contour;
  return JoinAll(contour, voids, true);
}

Polygon JoinPolygons_G(const Polygon& contour, std::vector<Polygon>& polygons) {
  if (!QUO_ASSERT_TEXT(!polygons.empty(), "!polyvector.empty()")) return contour;
  return JoinAll(contour, polygons, false);
}

Polygon PolygonWithHoles::ToPolygon() const {
  if (!HasHoles()) return m_Polygon;
  std::vector<Polygon> holes = m_Holes.GetPolygons();
  return JoinVoids_G(m_Polygon, holes);
}

Polygon PolygonWithHolesCollection::ToPolygon() const {
  if (empty()) return Polygon();
  Iterator it = begin();
  const Polygon first = it->ToPolygon();
  std::vector<Polygon> rest;
  for (++it; it != end(); ++it) rest.push_back(it->ToPolygon());
  if (rest.empty()) return first;
  return JoinPolygons_G(first, rest);
}

OptionalValue_T<PolygonCollection> PolygonWithHolesCollection::GetHolelessOutlines() const {
  std::vector<Polygon> outlines;
  for (const PolygonWithHoles& e : *this) {
    if (e.HasHoles()) return OptionalValue_T<PolygonCollection>(false, PolygonCollection());
    outlines.push_back(e.GetPolygon());
  }
  return OptionalValue_T<PolygonCollection>(true, PolygonCollection(outlines));
}

}  // namespace geom
