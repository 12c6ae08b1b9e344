// Boolean operations of two polygons. The simple cases (an empty operand,
// disjoint or nested polygons) are settled from the relation of the two
// polygons; crossing or touching polygons go through the intersection graph.
#include "host/plinth/Assert.h"
#include "math/geometry/PolyArcIntersectionGraph.h"

namespace geom {

namespace {

PolygonWithHolesCollection One(const Polygon& p) { return PolygonWithHolesCollection(p); }

// Adds the second polygon without looking for overlap, so callers must have ruled it out first;
// otherwise the common region would be counted twice in the area.
PolygonWithHolesCollection Two(const Polygon& a, const Polygon& b) {
  PolygonWithHolesCollection ret(a);
  ret.AddPolygonWithHoles(PolygonWithHoles(b, PolygonCollection()));
  return ret;
}

// The hole must lie within the outline, which callers know from the relation. It keeps its own
// edge order and is not reversed.
PolygonWithHolesCollection WithHole(const Polygon& outline, const Polygon& hole) {
  PolygonWithHoles pwh(outline, PolygonCollection());
  pwh.AddHole(hole);
  return PolygonWithHolesCollection(pwh);
}

// Operand order matters for k_Difference, which takes b away from a. The graph is built for this
// one operation and dropped afterwards.
PolygonWithHolesCollection ByGraph(const Polygon& a, const Polygon& b, const Unit& accuracy, BooleanOperation op) {
  PolyArcIntersectionGraph graph(a, b, accuracy);
  return graph.Extract(op);
}

void CheckAccuracy(const Polygon& a, const Polygon& b, const Unit& accuracy) {
  const Unit ea = a.GetEpsilon(), eb = b.GetEpsilon();
  // The tests look this condition text up word for word, so it has to change together with them.
  QUO_ASSERT_TEXT(accuracy >= (ea > eb ? ea : eb), "accuracy >= base::GetMaxOf_T (GetEpsilon(), poly.GetEpsilon())");
}

}  // namespace

// Empty operands return before any relation is asked for. With both empty, the result is built
// from an empty polygon and must itself come out empty.
PolygonWithHolesCollection Polygon::Unite(const Polygon& poly, const Unit& accuracy) const {
  if (empty()) return One(poly);
  if (poly.empty()) return One(*this);
  switch (GetRelationTo(poly, accuracy)) {
    case k_NoIntersection:
      QUO_ASSERT_TEXT(!IntersectsWith(poly, accuracy), "!IntersectsWith (poly, accuracy)");
      return Two(*this, poly);
    case k_ThisInsideOther: return One(poly);
    case k_OtherInsideThis: return One(*this);
    default: {
      PolygonWithHolesCollection ret = ByGraph(*this, poly, accuracy, k_Union);
      QUO_ASSERT(!ret.empty());
      return ret;
    }
  }
}

PolygonWithHolesCollection Polygon::Intersect(const Polygon& poly, const Unit& accuracy) const {
  if (empty() || poly.empty()) return PolygonWithHolesCollection();
  CheckAccuracy(*this, poly, accuracy);
  switch (GetRelationTo(poly, accuracy)) {
    case k_NoIntersection: return PolygonWithHolesCollection();
    case k_ThisInsideOther: return One(*this);
    case k_OtherInsideThis: return One(poly);
    default: return ByGraph(*this, poly, accuracy, k_Intersection);
  }
}

// With one operand empty the answer is simply the other one, which Unite returns from its early
// exits, before the accuracy check here.
PolygonWithHolesCollection Polygon::SymmetricDifference(const Polygon& poly, const Unit& accuracy) const {
  if (empty() || poly.empty()) return Unite(poly, accuracy);
  CheckAccuracy(*this, poly, accuracy);
  switch (GetRelationTo(poly, accuracy)) {
    case k_NoIntersection:
      QUO_ASSERT_TEXT(!IntersectsWith(poly, accuracy), "!IntersectsWith (poly, accuracy)");
      return Two(*this, poly);
    // The enclosing polygon has to be the outline, so the operands swap places: a side 4 square
    // inside a side 6 square leaves 36 - 16 = 20.
    case k_ThisInsideOther: return WithHole(poly, *this);
    case k_OtherInsideThis: return WithHole(*this, poly);
    default: return ByGraph(*this, poly, accuracy, k_SymmetricDifference);
  }
}

// The two empty tests can't be merged as in Intersect: nothing minus something is nothing, but
// something minus nothing is this polygon.
PolygonWithHolesCollection Polygon::Subtract(const Polygon& poly, const Unit& accuracy) const {
  if (empty()) return PolygonWithHolesCollection();
  if (poly.empty()) return One(*this);
  CheckAccuracy(*this, poly, accuracy);
  switch (GetRelationTo(poly, accuracy)) {
    case k_NoIntersection: return One(*this);
    case k_ThisInsideOther: return PolygonWithHolesCollection();
    case k_OtherInsideThis: return WithHole(*this, poly);
    default: return ByGraph(*this, poly, accuracy, k_Difference);
  }
}

PolygonWithHolesCollection Polygon::ClipToBox(const Box& box, const Unit& accuracy) const {
  switch (GetBBox().GetRelationTo(box, accuracy)) {
    case k_NoIntersection: return PolygonWithHolesCollection();
    case k_ThisInsideOther: return One(*this);
    // Also reached when the box lies inside the polygon's bounding box. That says nothing about
    // the region itself, since an L-shaped polygon may leave the box partly or wholly uncovered,
    // so the full intersection decides.
    default: return Intersect(Polygon(box, k_NullUnit), accuracy);
  }
}

}  // namespace geom
