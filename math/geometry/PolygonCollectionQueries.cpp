// The questions a polygon collection answers about other geometry: box
// pre-tests, then mode-1 walks over the shape's box, polygon by polygon.
#include <algorithm>

#include "math/geometry/PolygonCollection.h"
#include "math/geometry/PolygonSetDetail.h"

namespace geom {

namespace {

template <class G>
bool FirstTest(const PolygonCollection& pc, const G& g, const Unit& a) {
  if constexpr (std::is_same_v<G, Line>) return pc.GetBBox().IntersectsWith(g, a);
  else return !detail::IsEmptyShape(g);
}

template <class G>
Box ShapeBox(const G& g) {
  if constexpr (std::is_same_v<G, Line>) return GetBox_G(g);
  else return detail::ExactBox(g);
}

template <class G>
Box GrownShapeBox(const G& g, const Unit& by) {
  Box b = ShapeBox(g);
  if (!b.IsEmpty()) b.Expand(by);
  return b;
}

}  // namespace

template <class G>
bool PolygonCollection::IntersectsWith(const G& g, const Unit& a) const {
  if (empty() || !FirstTest(*this, g, a)) return false;
  const Box gb = GrownShapeBox(g, a);
  if (!GetBBox().OverlapsWith(gb)) return false;
  for (Iterator it = BeginInBox(1, gb); it != end(); ++it) {
    if (detail::PolygonMeets(*it, g, a)) return true;
  }
  return false;
}

template <class G>
DistanceSegment PolygonCollection::GetDistanceSegmentTo(const G& g, const DistanceSegment& s) const {
  const Unit len = s.GetLength();
  QUO_ASSERT_TEXT(len >= k_NullUnit, "cur_len >= k_NullUnit");
  if (empty() || len == k_NullUnit || !GetBBox().GetExpanded(len).OverlapsWith(ShapeBox(g))) return s;
  DistanceSegment best = s;
  for (Iterator it = BeginInBox(1, GrownShapeBox(g, len)); it != end(); ++it) {
    const DistanceSegment d = detail::PolygonDistanceSegment(*it, g, best);
    QUO_ASSERT_TEXT(d <= best && d.GetLength() >= Unit(0), "new_dist <= sdist && new_dist.GetLength() >= Unit (0)");
    if (d == best) continue;
    best = d;
    if (best.GetLength() == k_NullUnit) break;
    it.SetQueryBox(GrownShapeBox(g, best.GetLength()));
  }
  return best;
}

template <class G>
Unit PolygonCollection::GetDistanceTo(const G& g, const Unit& b) const {
  QUO_ASSERT_TEXT(b >= k_NullUnit, "cur_distance >= k_NullUnit");
  if (empty() || b == k_NullUnit || !GetBBox().GetExpanded(b).OverlapsWith(ShapeBox(g))) return b;
  Unit dist = b;
  for (Iterator it = BeginInBox(1, GrownShapeBox(g, dist)); it != end(); ++it) {
    const Unit d = it->GetDistanceTo(g, dist);
    QUO_ASSERT_TEXT(d <= dist && d >= Unit(0), "new_dist <= dist && new_dist >= Unit (0)");
    if (d == dist) continue;
    dist = d;
    if (dist == k_NullUnit) break;
    it.SetQueryBox(GrownShapeBox(g, dist));
  }
  return dist;
}

template <class G>
IntersectionType PolygonCollection::GetRelationTo(const G& g, const Unit& a) const {
  if (empty() || detail::IsEmptyShape(g)) return k_NoIntersection;
  const Box box = GetBBox();
  const Box exact = GetExpandedBBox_T(g, a);
  if (!box.OverlapsWith(GetExpandedBoundingBox_T(g, a)) || !box.OverlapsWith(exact)) return k_NoIntersection;
  detail::RelationFold fold;
  for (Iterator it = BeginInBox(1, exact); it != end(); ++it) {
    const IntersectionType r = it->GetRelationTo(g, a);
    if (fold.Settles(r)) return r;
  }
  return fold.Result(size());
}

#define KESSEL_PC_FAMILY(G)                                                                                     \
  template bool PolygonCollection::IntersectsWith<G>(const G&, const Unit&) const;                            \
  template DistanceSegment PolygonCollection::GetDistanceSegmentTo<G>(const G&, const DistanceSegment&) const; \
  template Unit PolygonCollection::GetDistanceTo<G>(const G&, const Unit&) const;
#define KESSEL_PC_RELATION(G) \
  template IntersectionType PolygonCollection::GetRelationTo<G>(const G&, const Unit&) const;

KESSEL_PC_FAMILY(Point)
KESSEL_PC_FAMILY(Segment)
KESSEL_PC_FAMILY(Line)
KESSEL_PC_FAMILY(Box)
KESSEL_PC_FAMILY(Triangle)
KESSEL_PC_FAMILY(Arc)
KESSEL_PC_FAMILY(Circle)
KESSEL_PC_FAMILY(Circumference)
KESSEL_PC_FAMILY(CircleSlice)
KESSEL_PC_FAMILY(PolyArc)
KESSEL_PC_FAMILY(Polygon)
KESSEL_PC_RELATION(Point)
KESSEL_PC_RELATION(Segment)
KESSEL_PC_RELATION(Box)
KESSEL_PC_RELATION(Triangle)
KESSEL_PC_RELATION(Arc)
KESSEL_PC_RELATION(Circle)
KESSEL_PC_RELATION(Circumference)
KESSEL_PC_RELATION(CircleSlice)
KESSEL_PC_RELATION(PolyArc)
KESSEL_PC_RELATION(Polygon)
#undef KESSEL_PC_FAMILY
#undef KESSEL_PC_RELATION

// Collection against collection

bool PolygonCollection::IntersectsWith(const PolygonCollection& o, const Unit& a) const {
  return detail::SetIntersectsSet(*this, o, a);
}

IntersectionType PolygonCollection::GetRelationTo(const PolygonCollection& o, const Unit& a) const {
  return detail::SetRelationToSet(*this, o, a);
}

Unit PolygonCollection::GetDistanceTo(const PolygonCollection& o, const Unit& b) const {
  return detail::SetDistanceToSet(*this, o, b);
}

DistanceSegment PolygonCollection::GetDistanceSegmentTo(const PolygonCollection& o, const DistanceSegment& s) const {
  const Unit len = s.GetLength();
  QUO_ASSERT_TEXT(len >= k_NullUnit, "cur_len >= k_NullUnit");
  if (empty() || o.empty() || len == k_NullUnit || !GetBBox().GetExpanded(len).OverlapsWith(o.GetBBox())) return s;
  DistanceSegment best = s;
  for (const Polygon& q : o) {
    const DistanceSegment d = GetDistanceSegmentTo(q, best);
    QUO_ASSERT_TEXT(d <= best, "new_dist <= dist");
    if (d == best) continue;
    best = d;
    if (best.GetLength() == k_NullUnit) break;
  }
  return best;
}

// Points

PolygonCollection::Iterator PolygonCollection::FindNearest(const Point& p) const {
  if (!QUO_ASSERT(!empty())) return end();
  Unit dist = k_InfiniteUnit;
  Iterator best = begin();
  for (Iterator it = BeginInBox(1, k_BigBox); it != end(); ++it) {
    const Unit d = it->GetDistanceTo(p, dist);
    QUO_ASSERT_TEXT(d <= dist && d >= Unit(0), "new_dist <= dist && new_dist >= Unit (0)");
    if (d == dist) continue;
    dist = d;
    best = it;
    if (dist == k_NullUnit) break;
    it.SetQueryBox(p.GetBBox().GetExpanded(dist));
  }
  return best;
}

Point PolygonCollection::GetNearestPointTo(const Point& p) const {
  const DistanceSegment start(k_InfiniteUnit);
  if (!QUO_ASSERT(!empty())) return start.GetSegment().GetStart();
  return GetDistanceSegmentTo(p, start).GetSegment().GetStart();
}

PolygonCollection::Iterator PolygonCollection::FindPolygonContaining(const Point& p, const Unit& a) const {
  if (!QUO_ASSERT(!empty())) return end();
  for (Iterator it = BeginInBox(1, p.GetBBox().GetExpanded(a)); it != end(); ++it) {
    if (it->IsPointInside(p, a)) return it;
  }
  return end();
}

int PolygonCollection::ClassifyPointExcept(Iterator except, const Point& p, const Unit& a) const {
  if (!GetBBox().Contains(p)) return k_NoIntersection;
  bool on_contour = false;
  for (Iterator it = BeginInBox(1, p.GetBBox().GetExpanded(a)); it != end(); ++it) {
    if (it == except) continue;
    switch (it->GetRelationTo(p, a)) {
      case k_OtherInsideThis: return k_OtherInsideThis;
      case k_Intersecting: on_contour = true; break;
      case k_NoIntersection: break;
      default: QUO_ASSERT(!"There is something to do here!"); return k_NoIntersection;
    }
  }
  return on_contour ? k_Intersecting : k_NoIntersection;
}

std::vector<Point> PolygonCollection::GetIntersectionPoints(const PolygonCollection& o, const Unit& a) const {
  std::vector<Point> ret;
  if (!IntersectsWith(o, a)) return ret;
  for (Iterator q = BeginInBox(1, o.GetBBox().GetExpanded(a)); q != end(); ++q) {
    for (Iterator p = o.BeginInBox(1, q->GetBBox().GetExpanded(a)); p != o.end(); ++p) {
      const std::vector<Point> pts = q->GetIntersectionPoints(*p, a);
      ret.insert(ret.end(), pts.begin(), pts.end());
    }
  }
  SortUniquePoints_G(ret);
  return ret;
}

std::vector<Point> PolygonCollection::GetIntersectionPoints(const Unit& a) const {
  std::vector<Point> ret;
  for (Iterator r = begin(); r != end(); ++r) {
    const std::vector<Point> own = r->GetSelfIntersectionPoints(a);
    ret.insert(ret.end(), own.begin(), own.end());
    // The polygons after r near it: a mode-1 walk from r's place, so each
    // pair is met once without visiting far polygons.
    Iterator p = r.Refiltered(1, r->GetBBox().GetExpanded(a));
    for (++p; p != end(); ++p) {
      const std::vector<Point> pts = r->GetIntersectionPoints(*p, a);
      ret.insert(ret.end(), pts.begin(), pts.end());
    }
  }
  SortUniquePoints_G(ret);
  ret = MergeCoincidentPoints_G(ret, a);
  SortUniquePoints_G(ret);
  return ret;
}

std::vector<Point> PolygonCollection::GetIntersectionPoints(const Point& p, const Unit& a) const {
  if (IntersectsWith(p, a)) return {p};
  return {};
}

bool PolygonCollection::IsSelfIntersecting(const Unit& a) const {
  QUO_ASSERT_TEXT(a >= GetEpsilon(), "accuracy >= GetEpsilon()");
  PolygonCollection scratch;
  for (const Polygon& p : *this) {
    if (p.IsSelfIntersecting(a) || scratch.IntersectsWith(p, a)) return true;
    scratch.AddPolygon(p);
  }
  return false;
}

}  // namespace geom
