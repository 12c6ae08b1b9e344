// Polygons with holes as single contours: every hole joined to the outline
// through a cut, for formats (GDSII) whose polygons cannot carry holes.
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/PolygonWithHoles.h"

namespace geom {

namespace {

// Where the cut leaves the contour: the edges before it, and the edges from
// it on (the edge through the cut point split there). The cut point moves
// onto the vertex it meets within eps.
struct ContourCut {
  bool m_Found = false;
  Point m_At;
  std::vector<Arc> m_Before;
  std::vector<Arc> m_From;
};

ContourCut CutContourAt(const std::vector<Arc>& edges, const Point& p, const Unit& eps) {
  ContourCut cut;
  for (size_t k = 0; k < edges.size(); ++k) {
    const Arc& e = edges[k];
    if (e.GetStart().IsEqualTo(p, eps)) {
      cut.m_At = e.GetStart();
      cut.m_From.assign(edges.begin() + static_cast<std::ptrdiff_t>(k), edges.end());
      cut.m_Found = true;
      return cut;
    }
    if (!e.GetEnd().IsEqualTo(p, eps) && e.IntersectsWith(p, eps)) {
      const std::vector<Arc> pieces = e.Split(std::vector<Point>{p});
      if (!QUO_ASSERT_TEXT(pieces.size() == 2, "arc_vec.size() == 2")) return cut;
      cut.m_Before.push_back(pieces[0]);
      cut.m_At = pieces[0].GetEnd();
      cut.m_From.push_back(pieces[1]);
      cut.m_From.insert(cut.m_From.end(), edges.begin() + static_cast<std::ptrdiff_t>(k) + 1, edges.end());
      cut.m_Found = true;
      return cut;
    }
    cut.m_Before.push_back(e);
  }
  return cut;
}

// The void run backwards from v round to v again, or nothing when v lies on
// none of its edges. `at` becomes the exact start of the run.
std::vector<Arc> VoidRunBackwards(const std::vector<Arc>& edges, const Point& v, const Unit& eps, Point& at) {
  std::vector<Arc> run;
  const long n = static_cast<long>(edges.size());
  for (long j = n - 1; j >= 0; --j) {
    const Arc& e = edges[static_cast<size_t>(j)];
    Arc last;
    if (e.GetStart().IsEqualTo(v, eps)) {
      at = e.GetStart();
      last = e.GetReversed();
    } else if (!e.GetEnd().IsEqualTo(v, eps) && e.IntersectsWith(v, eps)) {
      const std::vector<Arc> pieces = e.Split(std::vector<Point>{v});
      if (!QUO_ASSERT_TEXT(pieces.size() == 2, "arc_vec.size() == 2")) return {};
      at = pieces[0].GetEnd();
      run.push_back(pieces[0].GetReversed());
      last = pieces[1].GetReversed();
    } else {
      continue;
    }
    if (n > 1) {
      for (long k = j - 1; k >= 0; --k) run.push_back(edges[static_cast<size_t>(k)].GetReversed());
      for (long k = n - 1; k > j; --k) run.push_back(edges[static_cast<size_t>(k)].GetReversed());
    }
    run.push_back(last);
    return run;
  }
  return {};
}

}  // namespace

Polygon JoinVoids_G(const Polygon& contour, std::vector<Polygon>& voids) {
  if (!QUO_ASSERT_TEXT(!voids.empty(), "!voidsvector.empty()")) return contour;
  Polygon cur = contour;
  while (!voids.empty()) {
    const Unit eps = cur.GetEpsilon();
    DistanceSegment best(k_InfiniteUnit);
    size_t chosen = 0;
    for (size_t i = 0; i < voids.size(); ++i) {
      const DistanceSegment d = cur.GetPolyArc().GetDistanceSegmentTo(voids[i].GetPolyArc(), best);
      if (d < best) {
        best = d;
        chosen = i;
      }
    }
    const ContourCut cut = CutContourAt(cur.GetEdges(), best.GetSegment().GetStart(), eps);
    if (!QUO_ASSERT_TEXT(cut.m_Found, "aItr != poly_arc_vector.end()")) return cur;
    Point v;
    const std::vector<Arc> run = VoidRunBackwards(voids[chosen].GetEdges(), best.GetSegment().GetEnd(), eps, v);
    if (!QUO_ASSERT_TEXT(!run.empty(), "vItr != poly_arc_vector.rend()")) return cur;
    std::vector<Arc> edges = cut.m_Before;
    edges.reserve(cut.m_Before.size() + run.size() + cut.m_From.size() + 2);
    edges.emplace_back(cut.m_At, v);
    edges.insert(edges.end(), run.begin(), run.end());
    edges.emplace_back(v, cut.m_At);
    edges.insert(edges.end(), cut.m_From.begin(), cut.m_From.end());
    cur = Polygon(edges, true);
    voids.erase(voids.begin() + static_cast<std::ptrdiff_t>(chosen));
  }
  return cur;
}

Polygon PolygonWithHoles::ToPolygon() const {
  if (!HasHoles()) return m_Polygon;
  std::vector<Polygon> holes = m_Holes.GetPolygons();
  return JoinVoids_G(m_Polygon, holes);
}

}  // namespace geom
