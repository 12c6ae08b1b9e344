// Boolean operations of two polygons with holes, the clip to a box and the
// hole-free pieces. Empty, apart and nested operands are settled from their
// relation; crossing ones go through the intersection graph, whose holes
// enter reversed. The union first merges the pair as a set.
#include <algorithm>
#include <cmath>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcSet.h"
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

// A point of both regions farther than the accuracy from every contour of
// either: a result that leaves it out is wrong, whatever the accuracy
// allows. Looked for next to the contours: cut at their crossings, each
// edge of one runs wholly inside, outside or along the other, so where its
// middle lies inside the other, its own region lies next to it inside the
// other as well: points stepped from there by growing steps along the
// normal to its left (the region's side of an outline as stored, and of a
// hole's edge as handed out) are tried. The middle of the boxes' overlap is
// tried first.
bool IsDeepInBoth(const PolygonWithHoles& a, const PolygonWithHoles& b, const Point& p, const Unit& accuracy) {
  return a.ClassifyPoint(p, accuracy) == k_OtherInsideThis && b.ClassifyPoint(p, accuracy) == k_OtherInsideThis;
}

bool FindsDeepPointFrom(const std::vector<Arc>& from, const PolygonWithHoles& a, const PolygonWithHoles& b,
                        const PolygonWithHoles& in, const Unit& accuracy, double reach) {
  for (const Arc& e : from) {
    const Point m = e.GetMidPoint();
    if (in.ClassifyPoint(m, accuracy) != k_OtherInsideThis) continue;
    // The tangent at an arc's middle runs along its chord.
    const Vector along = e.IsFullCircle() ? -e.GetStartTangent() : e.GetEnd() - e.GetStart();
    if (along.IsNull()) continue;
    const Vector left = along.GetNormalWithLength(k_UnitOne);
    double t = std::max(accuracy.GetValue() * 2.0, reach * 1e-12);
    for (int step = 0; step < 64 && t > 0 && t <= reach; ++step, t *= 2.0)
      if (IsDeepInBoth(a, b, m + left * t, accuracy)) return true;
  }
  return false;
}

// Whether crossing operands share area that an empty intersection would
// lose: operands that only touch (along a stretch of edge, at a vertex or a
// point) share none, and their empty result is right. Asked only when the
// graph gave nothing, so its cost does not matter; it never answers yes
// without a point that proves it.
bool ShareArea(const PolygonWithHoles& a, const PolygonWithHoles& b, const Unit& accuracy) {
  const Box common = a.GetBBox() & b.GetBBox();
  if (common.IsEmpty()) return false;
  if (IsDeepInBoth(a, b, common.GetCenter(), accuracy)) return true;
  const double reach = std::hypot(common.GetXRange().GetLength(), common.GetYRange().GetLength());
  // The edges (holes reversed: the region on their left) cut where they
  // meet. Only the pieces are wanted, not contours: a cut that snaps a
  // vertex may leave a contour that is no longer simple (the tip of a
  // notch whose mouth is a few accuracies wide), which matters nothing here.
  std::vector<Arc> ea = a.GetEdges(), eb = b.GetEdges();
  SplitArcSetsMutually_G(ea, eb, accuracy);
  return FindsDeepPointFrom(ea, a, b, b, accuracy, reach) || FindsDeepPointFrom(eb, a, b, a, accuracy, reach);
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
