// Boolean operations of sets of polygons with holes. Each set is split into
// the elements that meet the other operand and those that do not; only the
// meeting parts go through the intersection graph, the rest is copied. A
// large set is merged in one single-set graph, near-linear in its edges
// plus crossings; a few elements are united by halves, down to pairs.
#include <algorithm>

#include "host/plinth/Assert.h"
#include "math/geometry/BoxGrid.h"
#include "math/geometry/PolyArcIntersectionGraph.h"
#include "math/geometry/PolyArcIntersectionGraph2.h"
#include "math/geometry/PolygonOffset.h"

namespace geom {

namespace {

PolygonWithHolesCollection ByGraph(const PolygonWithHolesCollection& a, const PolygonWithHolesCollection& b,
                                   const Unit& accuracy, BooleanOperation op) {
  PolyArcIntersectionGraph graph(a, b, accuracy);
  return graph.Extract(op);
}

PolygonWithHoles Holeless(const Polygon& p) { return PolygonWithHoles(p, PolygonCollection()); }

// The accuracy for a set made on the way from the operands (a union of
// their pieces): its box may come out a rounding larger than theirs (arcs
// merged into one, a circle's box found from its centre), and so its epsilon
// a rounding above an accuracy that was the operands' own. Raised by such a
// rounding only; a caller's accuracy below the operands' epsilons is left
// for the graph's check to report.
Unit CoveringAccuracy(const Unit& accuracy, const PolygonWithHolesCollection& made) {
  const Unit eps = made.GetEpsilon();
  if (eps > accuracy && eps.GetValue() <= accuracy.GetValue() * (1 + 1e-9)) return eps;
  return accuracy;
}

// Both operands split at once (as each one's SplitByIntersection against the
// other): the pairs of elements whose grown boxes overlap come from a grid of
// the second operand's boxes, and each pair that can still tell something is
// tested once, for both sides.
std::pair<IntersectionSplit, IntersectionSplit> SplitBoth(const PolygonWithHolesCollection& a,
                                                          const PolygonWithHolesCollection& b, bool a_apart,
                                                          bool b_apart, const Unit& accuracy) {
  std::pair<IntersectionSplit, IntersectionSplit> ret;
  const std::vector<PolygonWithHoles> va = a.GetElements(), vb = b.GetElements();
  std::vector<char> meets_a(va.size(), 0), meets_b(vb.size(), 0);
  auto grown = [&accuracy](const PolygonWithHoles& e) {
    const Box box = e.GetBBox();
    return box.IsEmpty() ? box : box.GetExpanded(accuracy.GetAbs() * 2.0 + box.GetEpsilon() * 4.0);
  };
  std::vector<Box> boxes_b;
  boxes_b.reserve(vb.size());
  for (const PolygonWithHoles& f : vb) boxes_b.push_back(grown(f));
  const box_grid::BoxGrid grid(box_grid::GetGridBounds(boxes_b));
  // Outlines that cross meet (a point of both boundaries lies in both
  // regions, never in a hole): most pairs are settled by their outline
  // edges; the full test takes the rest (one inside the other, in a hole).
  struct Outline {
    std::vector<Arc> edges;
    std::vector<Box> boxes;
  };
  auto outlines_of = [&accuracy](const std::vector<PolygonWithHoles>& v) {
    std::vector<Outline> ret(v.size());
    for (size_t k = 0; k < v.size(); ++k) {
      ret[k].edges = v[k].GetPolygon().GetEdges();
      for (const Arc& e : ret[k].edges) {
        const Box box = e.GetBBox();
        ret[k].boxes.push_back(box.GetExpanded(accuracy.GetAbs() * 2.0 + box.GetEpsilon() * 4.0));
      }
    }
    return ret;
  };
  const std::vector<Outline> oa = outlines_of(va), ob = outlines_of(vb);
  auto outlines_cross = [&accuracy](const Outline& p, const Outline& q) {
    for (size_t i = 0; i < p.edges.size(); ++i)
      for (size_t j = 0; j < q.edges.size(); ++j)
        if (p.boxes[i].OverlapsWith(q.boxes[j]) && p.edges[i].IntersectsWith(q.edges[j], accuracy)) return true;
    return false;
  };
  std::vector<unsigned> near;
  bool any = false;
  for (size_t i = 0; i < va.size(); ++i) {
    const Box box = grown(va[i]);
    grid.CollectNear(box, static_cast<unsigned>(vb.size()), near);
    for (const unsigned j : near) {
      if ((meets_a[i] && meets_b[j]) || !box.OverlapsWith(boxes_b[j])) continue;
      if (!outlines_cross(oa[i], ob[j]) && !vb[j].IntersectsWith(va[i], accuracy)) continue;
      meets_a[i] = meets_b[j] = 1;
      any = true;
    }
  }
  if (!any) {
    if (a_apart) ret.first.m_NonIntersecting = a;
    if (b_apart) ret.second.m_NonIntersecting = b;
    return ret;
  }
  auto fill = [](const std::vector<PolygonWithHoles>& v, const std::vector<char>& meets, bool apart,
                 IntersectionSplit& split) {
    std::vector<PolygonWithHoles> in, out;
    for (size_t k = 0; k < v.size(); ++k) {
      if (meets[k]) in.push_back(v[k]);
      else if (apart) out.push_back(v[k]);
    }
    split.m_Intersecting = PolygonWithHolesCollection(in);
    split.m_NonIntersecting = PolygonWithHolesCollection(out);
  };
  fill(va, meets_a, a_apart, ret.first);
  fill(vb, meets_b, b_apart, ret.second);
  return ret;
}

}  // namespace

IntersectionSplit PolygonWithHolesCollection::SplitByIntersection(const PolygonWithHolesCollection& other,
                                                                  bool add_intersecting, bool add_non_intersecting,
                                                                  const Unit& accuracy) const {
  IntersectionSplit ret;
  if (!QUO_ASSERT(add_intersecting || add_non_intersecting)) return ret;
  if (add_non_intersecting && !IntersectsWith(other, accuracy)) {
    ret.m_NonIntersecting = *this;
    return ret;
  }
  std::vector<PolygonWithHoles> meeting, apart;
  for (const PolygonWithHoles& e : *this) {
    if (other.IntersectsWith(e, accuracy)) {
      if (add_intersecting) meeting.push_back(e);
    } else if (add_non_intersecting) {
      apart.push_back(e);
    }
  }
  ret.m_Intersecting = PolygonWithHolesCollection(meeting);
  ret.m_NonIntersecting = PolygonWithHolesCollection(apart);
  return ret;
}

PolygonWithHolesCollection PolygonWithHolesCollection::Unite(const PolygonWithHolesCollection& other,
                                                             const Unit& accuracy) const {
  const auto [a, b] = SplitBoth(*this, other, true, true, accuracy);
  PolygonWithHolesCollection ret;
  switch (a.m_Intersecting.GetRelationTo(b.m_Intersecting, accuracy)) {
    case k_NoIntersection:
      ret = a.m_Intersecting;
      ret.Append(b.m_Intersecting);
      break;
    case k_ThisInsideOther: ret = b.m_Intersecting; break;
    case k_OtherInsideThis: ret = a.m_Intersecting; break;
    case k_Intersecting:
      ret = ByGraph(a.m_Intersecting, b.m_Intersecting, accuracy, k_Union);
      QUO_ASSERT_TEXT(!ret.empty() || (a.m_Intersecting.GetArea() == k_Area_0 && b.m_Intersecting.GetArea() == k_Area_0),
                      "!ret.empty() || !this_split.m_Intersecting.GetArea() && !that_split.m_Intersecting.GetArea()");
      break;
    default: break;
  }
  ret.Append(a.m_NonIntersecting);
  ret.Append(b.m_NonIntersecting);
  return ret;
}

PolygonWithHolesCollection PolygonWithHolesCollection::Intersect(const PolygonWithHolesCollection& other,
                                                                 const Unit& accuracy) const {
  const auto [a, b] = SplitBoth(*this, other, false, false, accuracy);
  switch (a.m_Intersecting.GetRelationTo(b.m_Intersecting, accuracy)) {
    case k_NoIntersection:
      QUO_ASSERT_TEXT(a.m_Intersecting.empty() && b.m_Intersecting.empty(),
                      "this_split.m_Intersecting.empty() && that_split.m_Intersecting.empty()");
      return PolygonWithHolesCollection();
    case k_ThisInsideOther: return a.m_Intersecting;
    case k_OtherInsideThis: return b.m_Intersecting;
    case k_Intersecting: return ByGraph(a.m_Intersecting, b.m_Intersecting, accuracy, k_Intersection);
    default: return PolygonWithHolesCollection();
  }
}

PolygonWithHolesCollection PolygonWithHolesCollection::SymmetricDifference(const PolygonWithHolesCollection& other,
                                                                           const Unit& accuracy) const {
  const auto [a, b] = SplitBoth(*this, other, true, true, accuracy);
  PolygonWithHolesCollection ret = ByGraph(a.m_Intersecting, b.m_Intersecting, accuracy, k_SymmetricDifference);
  ret.Append(a.m_NonIntersecting);
  ret.Append(b.m_NonIntersecting);
  return ret;
}

PolygonWithHolesCollection PolygonWithHolesCollection::Difference(const PolygonWithHolesCollection& other,
                                                                  const Unit& accuracy) const {
  const auto [a, b] = SplitBoth(*this, other, true, false, accuracy);
  PolygonWithHolesCollection ret;
  switch (a.m_Intersecting.GetRelationTo(b.m_Intersecting, accuracy)) {
    case k_NoIntersection:
      // The split and the relation may disagree by a tolerance: the parts
      // then lie apart, and this one's part stays whole (dropping it would
      // lose its area).
      QUO_ASSERT_TEXT(a.m_Intersecting.empty() && b.m_Intersecting.empty(), "these.empty() && those.empty()");
      ret = a.m_Intersecting;
      break;
    case k_ThisInsideOther: break;
    case k_OtherInsideThis:
    case k_Intersecting: ret = ByGraph(a.m_Intersecting, b.m_Intersecting, accuracy, k_Difference); break;
    default: break;
  }
  ret.Append(a.m_NonIntersecting);
  return ret;
}

// Single operands

PolygonWithHolesCollection PolygonWithHolesCollection::Unite(const PolygonWithHoles& p, const Unit& accuracy) const {
  if (p.empty()) return *this;
  if (empty()) return PolygonWithHolesCollection(p);
  if (size() == 1) return front().Unite(p, accuracy);
  return Unite(PolygonWithHolesCollection(p), accuracy);
}

PolygonWithHolesCollection PolygonWithHolesCollection::Intersect(const PolygonWithHoles& p,
                                                                 const Unit& accuracy) const {
  return Intersect(PolygonWithHolesCollection(p), accuracy);
}

PolygonWithHolesCollection PolygonWithHolesCollection::SymmetricDifference(const PolygonWithHoles& p,
                                                                           const Unit& accuracy) const {
  return SymmetricDifference(PolygonWithHolesCollection(p), accuracy);
}

PolygonWithHolesCollection PolygonWithHolesCollection::Difference(const PolygonWithHoles& p,
                                                                  const Unit& accuracy) const {
  if (p.empty()) return *this;
  return Difference(PolygonWithHolesCollection(p), accuracy);
}

PolygonWithHolesCollection PolygonWithHolesCollection::Unite(const Polygon& p, const Unit& accuracy) const {
  if (p.empty()) return *this;
  return Unite(Holeless(p), accuracy);
}

PolygonWithHolesCollection PolygonWithHolesCollection::Intersect(const Polygon& p, const Unit& accuracy) const {
  return Intersect(Holeless(p), accuracy);
}

PolygonWithHolesCollection PolygonWithHolesCollection::SymmetricDifference(const Polygon& p,
                                                                           const Unit& accuracy) const {
  return SymmetricDifference(Holeless(p), accuracy);
}

PolygonWithHolesCollection PolygonWithHolesCollection::Difference(const Polygon& p, const Unit& accuracy) const {
  if (p.empty()) return *this;
  return Difference(Holeless(p), accuracy);
}

PolygonWithHolesCollection PolygonWithHolesCollection::Unite(const PolygonCollection& pc, const Unit& accuracy) const {
  if (pc.empty()) return *this;
  const PolygonWithHolesCollection united = UnitePolygons(pc, accuracy);
  return Unite(united, CoveringAccuracy(accuracy, united));
}

PolygonWithHolesCollection PolygonWithHolesCollection::Intersect(const PolygonCollection& pc,
                                                                 const Unit& accuracy) const {
  const PolygonWithHolesCollection united = UnitePolygons(pc, accuracy);
  return Intersect(united, CoveringAccuracy(accuracy, united));
}

PolygonWithHolesCollection PolygonWithHolesCollection::SymmetricDifference(const PolygonCollection& pc,
                                                                           const Unit& accuracy) const {
  const PolygonWithHolesCollection united = UnitePolygons(pc, accuracy);
  return SymmetricDifference(united, CoveringAccuracy(accuracy, united));
}

PolygonWithHolesCollection PolygonWithHolesCollection::Difference(const PolygonCollection& pc,
                                                                  const Unit& accuracy) const {
  if (pc.empty()) return *this;
  const PolygonWithHolesCollection united = UnitePolygons(pc, accuracy);
  return Difference(united, CoveringAccuracy(accuracy, united));
}

// Whole sets

void PolygonWithHolesCollection::Append(const PolygonWithHolesCollection& other) {
  if (size() < other.size()) {
    PolygonWithHolesCollection bigger = other;
    for (const PolygonWithHoles& e : *this) bigger.Base::Append(e);
    *this = bigger;
    return;
  }
  if (other.empty()) return;
  MakeUnique();
  for (const PolygonWithHoles& e : other) Base::Append(e);
}

namespace {

// The union of elements [first, last) of `v`, which the call may reorder:
// the elements are halved across the longer side of their boxes' centres,
// each half united on its own and the two results joined, so that only
// shapes near each other ever meet in a graph.
PolygonWithHolesCollection UniteRange(std::vector<PolygonWithHoles>& v, size_t first, size_t last,
                                      const Unit& accuracy) {
  const size_t n = last - first;
  if (n == 0) return PolygonWithHolesCollection();
  if (n == 1) return PolygonWithHolesCollection(v[first]);
  if (n == 2) return v[first].Unite(v[first + 1], accuracy);
  Box centres;
  for (size_t i = first; i < last; ++i) centres = centres.GetUnion(v[i].GetBBox().GetCenter().GetBBox());
  const bool by_x = centres.GetXRange().GetLength() >= centres.GetYRange().GetLength();
  const size_t mid = first + n / 2;
  std::nth_element(v.begin() + static_cast<std::ptrdiff_t>(first), v.begin() + static_cast<std::ptrdiff_t>(mid),
                   v.begin() + static_cast<std::ptrdiff_t>(last),
                   [by_x](const PolygonWithHoles& a, const PolygonWithHoles& b) {
                     const Point ca = a.GetBBox().GetCenter(), cb = b.GetBBox().GetCenter();
                     return by_x ? ca.GetX() < cb.GetX() : ca.GetY() < cb.GetY();
                   });
  const PolygonWithHolesCollection low = UniteRange(v, first, mid, accuracy);
  const PolygonWithHolesCollection high = UniteRange(v, mid, last, accuracy);
  // Both halves were made on the way: at the pieces' own epsilon, theirs may
  // come out a rounding above it.
  return low.Unite(high, CoveringAccuracy(CoveringAccuracy(accuracy, low), high));
}

// Many elements are merged in one flat graph (near-linear in edges plus
// crossings); a few by halves, down to pairs.
PolygonWithHolesCollection UniteAll(std::vector<PolygonWithHoles> v, const Unit& accuracy) {
  v.erase(std::remove_if(v.begin(), v.end(), [](const PolygonWithHoles& e) { return e.empty(); }), v.end());
  if (v.size() > PolyArcIntersectionGraph2::k_FlatBuildAbove) return PolygonWithHolesCollection(v).Merge(accuracy);
  return UniteRange(v, 0, v.size(), accuracy);
}

}  // namespace

PolygonWithHolesCollection PolygonWithHolesCollection::UniteEach(const PolygonWithHolesCollection& other,
                                                                 const Unit& accuracy) const {
  return UniteAll(other.GetElements(), accuracy);
}

PolygonWithHolesCollection PolygonWithHolesCollection::UniteEach(const std::vector<PolygonWithHoles>& other,
                                                                 const Unit& accuracy) const {
  return UniteAll(other, accuracy);
}

PolygonWithHolesCollection PolygonWithHolesCollection::UnitePolygons(const PolygonCollection& polygons,
                                                                     const Unit& accuracy) const {
  return UnitePolygons(polygons.GetPolygons(), accuracy);
}

PolygonWithHolesCollection PolygonWithHolesCollection::UnitePolygons(const std::vector<Polygon>& polygons,
                                                                     const Unit& accuracy) const {
  std::vector<PolygonWithHoles> v;
  v.reserve(polygons.size());
  for (const Polygon& p : polygons) v.push_back(Holeless(p));
  return UniteAll(v, accuracy);
}

PolygonWithHolesCollection PolygonWithHolesCollection::IntersectAll(const PolygonWithHolesCollection& other,
                                                                    const Unit& accuracy) const {
  return IntersectAll(other.GetElements(), accuracy);
}

PolygonWithHolesCollection PolygonWithHolesCollection::IntersectAll(const std::vector<PolygonWithHoles>& other,
                                                                    const Unit& accuracy) const {
  PolygonWithHolesCollection ret;
  bool first = true;
  for (const PolygonWithHoles& e : other) {
    if (e.empty()) continue;
    if (first) {
      ret = PolygonWithHolesCollection(e);
      first = false;
    } else {
      ret = ret.Intersect(e, accuracy);
    }
  }
  return ret;
}

PolygonWithHolesCollection PolygonWithHolesCollection::GetPolygonsOverlap(const PolygonCollection& polygons,
                                                                          const Unit& accuracy) const {
  if (!polygons.IsSelfIntersecting(accuracy)) return PolygonWithHolesCollection();
  std::vector<PolygonWithHoles> v;
  for (const Polygon& p : polygons) v.push_back(Holeless(p));
  return IntersectAll(v, accuracy);
}

PolygonWithHolesCollection PolygonWithHolesCollection::GetPolygonsOverlap(const std::vector<Polygon>& polygons,
                                                                          const Unit& accuracy) const {
  return GetPolygonsOverlap(PolygonCollection(polygons), accuracy);
}

PolygonWithHolesCollection PolygonWithHolesCollection::Merge(const Unit& accuracy) const {
  PolyArcIntersectionGraph2 graph(*this, accuracy);
  return graph.Extract();
}

PolygonWithHolesCollection PolygonCollection::Merge(const Unit& accuracy) const {
  PolyArcIntersectionGraph2 graph(*this, accuracy);
  return graph.Extract();
}

bool PolygonWithHolesCollection::IsSelfIntersecting(const Unit& accuracy) const {
  PolygonWithHolesCollection tester;
  for (const PolygonWithHoles& p : *this) {
    if (p.IsSelfIntersecting(accuracy) || tester.IntersectsWith(p, accuracy)) return true;
    QUO_ASSERT_TEXT(tester.AddPolygonWithHoles(p), "tester.AddPolygonWithHoles (*p)");
  }
  return false;
}

// Every element repaired on its own; pieces that meet are made one: the
// region of all the elements' contours at once (a point where some element's
// outline winds and none of its holes), each contour cut at every crossing.
// United one by one instead, pieces that touch at a point can leave the
// Boolean graph a hole whose outline it never traced.
PolygonWithHolesCollection PolygonWithHolesCollection::MakePolygonsWithHoles(const Unit& accuracy) const {
  QUO_ASSERT_TEXT(accuracy >= k_NullUnit, "accuracy >= 0");
  if (empty()) return PolygonWithHolesCollection();
  if (size() == 1) return front().MakePolygonsWithHoles(accuracy);
  std::vector<PolygonWithHoles> pieces;
  pieces.reserve(size());
  PolygonWithHolesCollection apart;
  bool meet = false;
  for (const PolygonWithHoles& e : *this) {
    for (const PolygonWithHoles& p : e.MakePolygonsWithHoles(accuracy)) {
      pieces.push_back(p);
      meet = meet || apart.IntersectsWith(p, accuracy);
      if (!meet) apart.AddPolygonWithHoles(p);
    }
  }
  if (!meet) return apart;
  std::vector<PolyArc> contours;
  std::vector<WindingShapeContour> roles;
  size_t shape = 0;
  for (const PolygonWithHoles& e : *this) {
    contours.push_back(e.GetPolygon().GetPolyArc());
    roles.push_back({shape, false});
    for (const Polygon& h : e.GetHoles()) {
      contours.push_back(h.GetPolyArc());
      roles.push_back({shape, true});
    }
    ++shape;
  }
  const OptionalValue_T<PolygonWithHolesCollection> region = MakeWindingRegion_G(contours, roles, accuracy);
  if (region.m_Success) return region.m_Value;
  return UniteEach(pieces, accuracy);
}

bool PolygonWithHolesCollection::SplitAtCrossings(PolygonWithHoles& q, const Unit& accuracy) {
  if (empty() || q.empty()) return false;
  PolygonWithHolesCollection copy = *this;
  copy.MakeUnique();
  bool changed = false;
  for (Iterator i = copy.BeginInBox(1, q.GetBBox().GetExpanded(accuracy)); i != copy.end(); ++i) {
    PolygonWithHoles e = *i;
    if (!SplitPolygonsWithHolesAtCrossings_G(e, q, accuracy)) continue;
    QUO_ASSERT_TEXT(copy.ModifyPolygonWithHoles(i, e), "collection.ModifyPolygonWithHoles (i, copy)");
    changed = true;
  }
  if (changed) *this = copy;
  return changed;
}

bool PolygonWithHolesCollection::SplitAtCrossings(PolygonWithHolesCollection& other, const Unit& accuracy) {
  if (empty() || other.empty()) return false;
  if (size() < other.size()) return other.SplitAtCrossings(*this, accuracy);
  PolygonWithHolesCollection mine = *this, theirs = other;
  mine.MakeUnique();
  theirs.MakeUnique();
  bool changed = false;
  for (Iterator i = theirs.BeginInBox(1, mine.GetBBox().GetExpanded(accuracy)); i != theirs.end(); ++i) {
    PolygonWithHoles e = *i;
    if (!mine.SplitAtCrossings(e, accuracy)) continue;
    QUO_ASSERT_TEXT(theirs.ModifyPolygonWithHoles(i, e), "p2.ModifyPolygonWithHoles (i, copy)");
    changed = true;
  }
  if (changed) {
    *this = mine;
    other = theirs;
  }
  return changed;
}

PolygonWithHolesCollection PolygonWithHolesCollection::ClipToBox(const Box& box, const Unit& accuracy) const {
  if (empty() || box.IsEmpty() || !GetBBox().GetExpanded(accuracy).OverlapsWith(box)) return PolygonWithHolesCollection();
  if (GetBBox().GetRelationTo(box, k_NullUnit) == k_ThisInsideOther) return *this;
  if (!IntersectsWith(box, accuracy)) return PolygonWithHolesCollection();
  return Intersect(Polygon(box, k_NullUnit), accuracy);
}

}  // namespace geom
