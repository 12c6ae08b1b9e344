// Boolean operations of two polygons with holes, the clip to a box and the
// hole-free pieces. Empty, apart and nested operands are settled from their
// relation; crossing ones go through the intersection graph, whose holes
// enter reversed. The union first merges the pair as a set.
#include "host/plinth/Assert.h"
#include "math/geometry/PolyArcIntersectionGraph.h"

namespace geom {

namespace {

PolygonWithHolesCollection Pair(const PolygonWithHoles& a, const PolygonWithHoles& b) {
  return PolygonWithHolesCollection(std::vector<PolygonWithHoles>{a, b});
}

PolygonWithHolesCollection ByGraph(const PolygonWithHoles& a, const PolygonWithHoles& b, const Unit& accuracy,
                                   BooleanOperation op) {
  PolyArcIntersectionGraph graph(a, b, accuracy);
  return graph.Extract(op);
}

PolygonWithHoles Holeless(const Polygon& p) { return PolygonWithHoles(p, PolygonCollection()); }

// Some point of `from`'s contours lies inside `in`, farther than the
// accuracy from its contours: next to that point `from`'s region lies in
// `in`'s, so the two share area. The ends and middles of the edges are
// asked; cut at the crossings, every edge runs wholly inside, outside or
// along the other's contours, so its middle tells.
bool ReachesInto(const PolygonWithHoles& from, const PolygonWithHoles& in, const Unit& accuracy) {
  for (const Arc& e : from.GetEdges())
    for (const Point& p : {e.GetStart(), e.GetMidPoint()})
      if (in.ClassifyPoint(p, accuracy) == k_OtherInsideThis) return true;
  return false;
}

// Whether crossing operands share area, for an intersection the graph gave
// empty: operands that only touch (a stretch of edge, a vertex, a point) do
// not, and their empty result is right. Asked only then, so its cost does
// not matter; the answer never says so for touching operands (every point
// it takes as shared lies clear of the other's contours).
bool ShareArea(const PolygonWithHoles& a, const PolygonWithHoles& b, const Unit& accuracy) {
  PolygonWithHoles ca = a, cb = b;
  SplitPolygonsWithHolesAtCrossings_G(ca, cb, accuracy);
  return ReachesInto(ca, cb, accuracy) || ReachesInto(cb, ca, accuracy);
}

}  // namespace

PolygonWithHolesCollection PolygonWithHoles::Unite(const PolygonWithHoles& other, const Unit& accuracy) const {
  // An empty operand adds nothing (the pair would carry an empty element).
  if (empty()) return PolygonWithHolesCollection(other);
  if (other.empty()) return PolygonWithHolesCollection(*this);
  {
    const PolygonWithHolesCollection ret2 = Pair(*this, other).Merge(accuracy);
    if (QUO_ASSERT(!ret2.empty())) return ret2;
  }
  if (!HasHoles() && !other.HasHoles()) return m_Polygon.Unite(other.m_Polygon, accuracy);
  switch (GetRelationTo(other, accuracy)) {
    case k_NoIntersection: return Pair(*this, other);
    case k_ThisInsideOther: return PolygonWithHolesCollection(other);
    case k_OtherInsideThis: return PolygonWithHolesCollection(*this);
    default: {
      const Area mine = GetArea(), theirs = other.GetArea();
      PolygonWithHolesCollection ret = ByGraph(*this, other, accuracy, k_Union);
      if (QUO_ASSERT(!ret.empty())) return ret;
      return PolygonWithHolesCollection(mine > theirs ? *this : other);
    }
  }
}

PolygonWithHolesCollection PolygonWithHoles::Intersect(const PolygonWithHoles& other, const Unit& accuracy) const {
  switch (GetRelationTo(other, accuracy)) {
    case k_NoIntersection: return PolygonWithHolesCollection();
    case k_ThisInsideOther: return PolygonWithHolesCollection(*this);
    case k_OtherInsideThis: return PolygonWithHolesCollection(other);
    default: {
      PolygonWithHolesCollection ret = ByGraph(*this, other, accuracy, k_Intersection);
      // Crossing by their relation, operands that only touch rightly give
      // nothing; an empty result is a fault only where they share area.
      QUO_ASSERT_TEXT(!ret.empty() || !ShareArea(*this, other, accuracy), "!ret.empty()");
      return ret;
    }
  }
}

PolygonWithHolesCollection PolygonWithHoles::SymmetricDifference(const PolygonWithHoles& other,
                                                                 const Unit& accuracy) const {
  // X xor empty = {X}: the pair collection would carry the empty element.
  if (empty()) return PolygonWithHolesCollection(other);
  if (other.empty()) return PolygonWithHolesCollection(*this);
  if (!IntersectsWith(other, accuracy)) return Pair(*this, other);
  return ByGraph(*this, other, accuracy, k_SymmetricDifference);
}

PolygonWithHolesCollection PolygonWithHoles::Difference(const PolygonWithHoles& other, const Unit& accuracy) const {
  switch (GetRelationTo(other, accuracy)) {
    case k_NoIntersection: return PolygonWithHolesCollection(*this);
    case k_ThisInsideOther: return PolygonWithHolesCollection();
    default: return ByGraph(*this, other, accuracy, k_Difference);
  }
}

PolygonWithHolesCollection PolygonWithHoles::Unite(const Polygon& other, const Unit& accuracy) const {
  return Unite(Holeless(other), accuracy);
}

PolygonWithHolesCollection PolygonWithHoles::Intersect(const Polygon& other, const Unit& accuracy) const {
  return Intersect(Holeless(other), accuracy);
}

PolygonWithHolesCollection PolygonWithHoles::SymmetricDifference(const Polygon& other, const Unit& accuracy) const {
  return SymmetricDifference(Holeless(other), accuracy);
}

PolygonWithHolesCollection PolygonWithHoles::Difference(const Polygon& other, const Unit& accuracy) const {
  return Difference(Holeless(other), accuracy);
}

PolygonWithHolesCollection PolygonWithHoles::ClipToBox(const Box& box, const Unit& accuracy) const {
  switch (GetBBox().GetRelationTo(box, accuracy)) {
    case k_NoIntersection: return PolygonWithHolesCollection();
    case k_ThisInsideOther: return PolygonWithHolesCollection(*this);
    default: return Intersect(Polygon(box, k_NullUnit), accuracy);
  }
}

namespace {

void SplitInto(const PolygonWithHoles& pwh, int depth, std::vector<Polygon>& out);

void SplitInto(const PolygonWithHolesCollection& c, int depth, std::vector<Polygon>& out) {
  for (const PolygonWithHoles& e : c) SplitInto(e, depth, out);
}

// Each cut passes through the middle of a hole's box and so through the
// hole; the depth bound only stops a hole the cut cannot open (degenerate
// data), whose piece is then given as its outline.
void SplitInto(const PolygonWithHoles& pwh, int depth, std::vector<Polygon>& out) {
  if (pwh.empty()) return;
  if (!pwh.HasHoles() || !QUO_ASSERT_TEXT(depth < 200, "hole-free pieces")) {
    out.push_back(pwh.GetPolygon());
    return;
  }
  const Box b = pwh.GetPolygon().GetBBox().GetScaledAboutCenter(1.1);
  // The cutting rectangles are larger than the region: their epsilon bounds both.
  const Unit eps = b.GetEpsilon();
  const double y = pwh.GetHoles().begin()->GetBBox().GetCenter().GetY();
  const double x0 = b.GetXRange().GetMin(), x1 = b.GetXRange().GetMax();
  SplitInto(pwh.Intersect(Polygon(Box(x0, b.GetYRange().GetMin(), x1, y), k_NullUnit), eps), depth + 1, out);
  SplitInto(pwh.Intersect(Polygon(Box(x0, y, x1, b.GetYRange().GetMax()), k_NullUnit), eps), depth + 1, out);
}

}  // namespace

std::vector<Polygon> PolygonWithHoles::SplitIntoHolelessPolygons() const {
  std::vector<Polygon> ret;
  SplitInto(*this, 0, ret);
  return ret;
}

std::vector<Polygon> PolygonWithHolesCollection::SplitIntoHolelessPolygons() const {
  std::vector<Polygon> ret;
  SplitInto(*this, 0, ret);
  return ret;
}

}  // namespace geom
