// The queries of a polygon with holes: the outline answers first, and the
// holes are asked only when the shape lies inside the outline or touches it.
#include "host/plinth/Assert.h"
#include "math/geometry/PolygonSetDetail.h"
#include "math/geometry/PolygonWithHoles.h"

namespace geom {

namespace {

// How the holes' relation to a shape inside the outline changes the answer.
IntersectionType RegionFromHoles(IntersectionType holes) {
  // The relation is read with the hole set as "this" and the shape as "other". A shape that covers
  // a hole or crosses its edge has part of itself in the hole, so it only intersects the region; a
  // shape held by the holes is apart from the region.
  switch (holes) {
    case k_NoIntersection: return k_OtherInsideThis;
    case k_ThisInsideOther:
    case k_Intersecting: return k_Intersecting;
    case k_OtherInsideThis: return k_NoIntersection;
    default:
      QUO_ASSERT(!"This should never happen!");
      return static_cast<IntersectionType>(4);
  }
}

// The distance queries take no accuracy argument, so their hole tests run at the coarser epsilon
// of the two operands.
template <class G>
Unit CombinedEpsilon(const PolygonWithHoles& pwh, const G& g) {
  const Unit own = pwh.GetEpsilon();
  const Unit other = g.GetEpsilon();
  return other > own ? other : own;
}

}  // namespace

template <class G>
bool PolygonWithHoles::IntersectsWith(const G& g, const Unit& a) const {
  if constexpr (std::is_same_v<G, Box>) {
    // A box the probe (if one was built, so the outline is not empty) finds
    // well inside or well apart: the walks of a set test every element box
    // against the query box so.
    const RegionProbe* probe = g.IsEmpty() ? nullptr : m_Probe.Peek(m_Polygon, m_Holes, a);
    // Only a sure answer returns here. With no probe, or any other location, the exact tests below
    // decide.
    if (probe) {
      switch (probe->LocateBox(g.GetMinX(), g.GetMinY(), g.GetMaxX(), g.GetMaxY())) {
        case RegionProbe::k_Inside: return true;
        case RegionProbe::k_Outside: return false;
        default: break;
      }
    }
  }
  if (empty() || detail::IsEmptyShape(g)) return false;
  const Box box = GetBBox();
  if (!box.OverlapsWith(GetExpandedBoundingBox_T(g, a)) || !box.OverlapsWith(GetExpandedBBox_T(g, a))) return false;
  if (!detail::PolygonMeets(m_Polygon, g, a)) return false;
  // Only a shape lying wholly in the holes misses the region. With outline 0..10 and hole 3..7, a
  // box 4..5 gives false, while a box 2..4 crosses the hole's edge and gives true.
  return !HasHoles() || m_Holes.GetRelationTo(g, a) != k_OtherInsideThis;
}

template <class G>
IntersectionType PolygonWithHoles::GetRelationTo(const G& g, const Unit& a) const {
  if (empty() || detail::IsEmptyShape(g)) return k_NoIntersection;
  const Box box = GetBBox().GetExpanded(a);
  if (!box.OverlapsWith(GetExpandedBoundingBox_T(g, k_NullUnit)) || !box.OverlapsWith(GetExpandedBBox_T(g, k_NullUnit)))
    return k_NoIntersection;
  const IntersectionType r = m_Polygon.GetRelationTo(g, a);
  // Holes matter only when the outline holds the shape. If the shape is apart from the outline,
  // crosses it or surrounds it, removing holes from the inside leaves that relation as it is.
  if (r != k_OtherInsideThis || !HasHoles()) return r;
  return RegionFromHoles(m_Holes.GetRelationTo(g, a));
}

// The region's probe answers where it is sure; a point near a hole has its
// outline settled and asks the holes, anything else asks the region.
IntersectionType PolygonWithHoles::ClassifyPoint(const Point& p, const Unit& a) const {
  if (const RegionProbe* probe = m_Probe.Get(m_Polygon, m_Holes, a)) {
    switch (probe->Locate(p)) {
      case RegionProbe::k_Outside: return k_NoIntersection;
      case RegionProbe::k_Inside: return k_OtherInsideThis;
      case RegionProbe::k_NearHole: return RegionFromHoles(m_Holes.GetRelationTo(p, a));
      case RegionProbe::k_NotKnown: break;
    }
  }
  // Reached when there is no probe or it can't tell; the full relation gives the same kind of
  // answer at a higher cost.
  return GetRelationTo(p, a);
}

// The bound b is the distance to beat: it comes back unchanged when either operand is empty, when
// the boxes are farther apart than b, or when b is already 0.
template <class G>
Unit PolygonWithHoles::GetDistanceTo(const G& g, const Unit& b) const {
  if (empty() || detail::IsEmptyShape(g)) return b;
  if (!detail::QuickBox(g).OverlapsWith(GetExpandedBBox_T(*this, b)) || b == k_NullUnit) return b;
  const Unit d = m_Polygon.GetDistanceTo(g, b);
  if (d != k_NullUnit || !HasHoles()) return d;
  // The shape touches or lies inside the outline: unless one hole holds it,
  // it reaches the region.
  const Unit eps = CombinedEpsilon(*this, g);
  // A hole that holds the whole shape also holds its reference point, so one lookup finds the only
  // candidate. If there is none, or the shape reaches out of it, the shape touches the region and
  // the distance is 0.
  const PolygonCollection::Iterator hole = m_Holes.FindPolygonContaining(detail::SetRefPoint(g), eps);
  if (hole == m_Holes.end() || hole->GetRelationTo(g, eps) != k_OtherInsideThis) return k_NullUnit;
  // Measured to the hole's contour, since the hole taken as an area contains the shape and would
  // give 0. For hole 3..7 and the point (4, 5), the nearest edge is x = 3, so the distance is 1 if
  // b is larger.
  if constexpr (std::is_same_v<G, Polygon>) return g.GetDistanceTo(hole->GetPolyArc(), b);
  else return hole->GetPolyArc().GetDistanceTo(g, b);
}

template <class G>
DistanceSegment PolygonWithHoles::GetDistanceSegmentTo(const G& g, const DistanceSegment& s) const {
  const Unit len = s.GetLength();
  if (empty() || detail::IsEmptyShape(g)) return s;
  if (!detail::QuickBox(g).OverlapsWith(GetExpandedBBox_T(*this, len)) || len == k_NullUnit) return s;
  const DistanceSegment ds = detail::PolygonDistanceSegment(m_Polygon, g, s);
  if (ds.GetLength() != k_NullUnit || !HasHoles()) return ds;
  const Unit eps = CombinedEpsilon(*this, g);
  const Point ref = detail::SetRefPoint(g);
  // The box walk only narrows the choice; the reference point then picks the hole. If no hole has
  // it, the zero-length segment found against the outline stands.
  for (PolygonCollection::Iterator it = m_Holes.BeginInBox(1, detail::ExactBox(g)); it != m_Holes.end(); ++it) {
    if (it->GetRelationTo(ref, eps) == k_NoIntersection) continue;
    // The caller's s is passed on as the bound, not ds: ds has length 0 here and would leave
    // nothing shorter to find.
    return detail::ContourDistanceSegment(it->GetPolyArc(), g, s);
  }
  return ds;
}

// The template bodies live in this source file, so a shape type used from elsewhere must be
// instantiated here or the link fails.
#define KESSEL_PWH_FAMILY(G)                                                                                   \
  template bool PolygonWithHoles::IntersectsWith<G>(const G&, const Unit&) const;                            \
  template Unit PolygonWithHoles::GetDistanceTo<G>(const G&, const Unit&) const;                             \
  template DistanceSegment PolygonWithHoles::GetDistanceSegmentTo<G>(const G&, const DistanceSegment&) const;
// Kept apart from the family list because the two lists differ: CircleSlice has the other queries
// but no relation.
#define KESSEL_PWH_RELATION(G) \
  template IntersectionType PolygonWithHoles::GetRelationTo<G>(const G&, const Unit&) const;

KESSEL_PWH_FAMILY(Point)
KESSEL_PWH_FAMILY(Segment)
KESSEL_PWH_FAMILY(Box)
KESSEL_PWH_FAMILY(Triangle)
KESSEL_PWH_FAMILY(Arc)
KESSEL_PWH_FAMILY(Circle)
KESSEL_PWH_FAMILY(Circumference)
KESSEL_PWH_FAMILY(CircleSlice)
KESSEL_PWH_FAMILY(PolyArc)
KESSEL_PWH_FAMILY(Polygon)
KESSEL_PWH_RELATION(Point)
KESSEL_PWH_RELATION(Segment)
KESSEL_PWH_RELATION(Box)
KESSEL_PWH_RELATION(Triangle)
KESSEL_PWH_RELATION(Arc)
KESSEL_PWH_RELATION(Circle)
KESSEL_PWH_RELATION(Circumference)
KESSEL_PWH_RELATION(PolyArc)
KESSEL_PWH_RELATION(Polygon)
#undef KESSEL_PWH_FAMILY
#undef KESSEL_PWH_RELATION

// Lines

bool PolygonWithHoles::IntersectsWith(const Line& l, const Unit& a) const { return m_Polygon.IntersectsWith(l, a); }
// A line has no ends, so it can't lie inside a bounded hole: if it meets a hole it also crosses
// the outline. The outline alone therefore answers for lines.
Unit PolygonWithHoles::GetDistanceTo(const Line& l, const Unit& b) const { return m_Polygon.GetDistanceTo(l, b); }
DistanceSegment PolygonWithHoles::GetDistanceSegmentTo(const Line& l, const DistanceSegment& s) const {
  return detail::PolygonDistanceSegment(m_Polygon, l, s);
}

// Polygon collections

bool PolygonWithHoles::IntersectsWith(const PolygonCollection& pc, const Unit& a) const {
  if (empty() || pc.empty() || !GetExpandedBBox_T(pc, a).OverlapsWith(GetBBox())) return false;
  QUO_ASSERT_TEXT(a >= GetEpsilon() && a >= pc.GetEpsilon(),
                  "accuracy >= base::GetMaxOf_T (GetEpsilon(), pc.GetEpsilon())");
  // The query box is grown by the accuracy so that elements just outside the bounding box, but
  // within a of it, are still tested.
  for (PolygonCollection::Iterator it = pc.BeginInBox(1, GetBBox().GetExpanded(a)); it != pc.end(); ++it) {
    if (IntersectsWith(*it, a)) return true;
  }
  return false;
}

IntersectionType PolygonWithHoles::GetRelationTo(const PolygonCollection& pc, const Unit& a) const {
  if (empty() || pc.empty() || !GetBBox().GetExpanded(a).OverlapsWith(pc.GetBBox())) return k_NoIntersection;
  // The set is asked about this outline, so the answer comes back with the roles swapped: "other
  // inside this" means the outline lies in the set. The default case is the set lying inside the
  // outline, where the holes decide.
  switch (pc.GetRelationTo(m_Polygon, a)) {
    case k_NoIntersection: return k_NoIntersection;
    case k_OtherInsideThis: return k_ThisInsideOther;
    case k_Intersecting: return k_Intersecting;
    default: break;
  }
  if (!HasHoles()) return k_OtherInsideThis;
  return RegionFromHoles(m_Holes.GetRelationTo(pc, a));
}

Unit PolygonWithHoles::GetDistanceTo(const PolygonCollection& pc, const Unit& b) const {
  if (empty() || pc.empty() || !GetBBox().GetExpanded(b).OverlapsWith(pc.GetBBox())) return b;
  Unit d = b;
  // Each result becomes the bound for the next element. If b is 10 and the first element is 4
  // away, later ones must beat 4.
  for (PolygonCollection::Iterator it = pc.BeginInBox(1, GetBBox().GetExpanded(d)); it != pc.end(); ++it) {
    d = GetDistanceTo(*it, d);
    if (d == k_NullUnit) break;
    // Shrinking the query box to the new bound lets the walk skip elements that can no longer
    // improve it.
    it.SetQueryBox(GetBBox().GetExpanded(d));
  }
  return d;
}

DistanceSegment PolygonWithHoles::GetDistanceSegmentTo(const PolygonCollection& pc, const DistanceSegment& s) const {
  if (empty() || pc.empty() || !GetBBox().GetExpanded(s.GetLength()).OverlapsWith(pc.GetBBox())) return s;
  DistanceSegment d = s;
  for (PolygonCollection::Iterator it = pc.BeginInBox(1, GetBBox().GetExpanded(d.GetLength())); it != pc.end();
       ++it) {
    d = GetDistanceSegmentTo(*it, d);
    if (d.GetLength() == k_NullUnit) break;
    it.SetQueryBox(GetBBox().GetExpanded(d.GetLength()));
  }
  return d;
}

// Polygons with holes

bool PolygonWithHoles::IntersectsWith(const PolygonWithHoles& o, const Unit& a) const {
  if (empty() || o.empty() || !GetBBox().OverlapsWith(o.GetBBox().GetExpanded(a))) return false;
  // Each region is tested against the other's outline, so a shape sitting in a hole of the other
  // is caught whichever way round they are.
  return IntersectsWith(o.m_Polygon, a) && o.IntersectsWith(m_Polygon, a);
}

IntersectionType PolygonWithHoles::GetRelationTo(const PolygonWithHoles& o, const Unit& a) const {
  if (empty() || o.empty() || !GetBBox().OverlapsWith(o.GetBBox().GetExpanded(a))) return k_NoIntersection;
  const IntersectionType r = m_Polygon.GetRelationTo(o.m_Polygon, a);
  if (r == k_NoIntersection || r == k_Intersecting) return r;
  if (r == k_ThisInsideOther) {
    if (!o.HasHoles()) return k_ThisInsideOther;
    // This call also takes account of this region's own holes: a hole of o that falls wholly
    // within one of them counts as no intersection, and so leaves this region inside o.
    switch (GetRelationTo(o.m_Holes, a)) {
      case k_NoIntersection: return k_ThisInsideOther;
      case k_ThisInsideOther: return k_NoIntersection;
      case k_OtherInsideThis:
      case k_Intersecting: return k_Intersecting;
      default: QUO_ASSERT(!"This should never happen!"); return static_cast<IntersectionType>(4);
    }
  }
  QUO_ASSERT_TEXT(r == k_OtherInsideThis, "this_p_other_p == k_OtherInsideThis");
  if (!HasHoles()) return k_OtherInsideThis;
  // The mirror of the case above, with o as "this": if o lies inside the holes, the regions are
  // apart.
  switch (o.GetRelationTo(m_Holes, a)) {
    case k_NoIntersection: return k_OtherInsideThis;
    case k_ThisInsideOther: return k_NoIntersection;
    case k_OtherInsideThis:
    case k_Intersecting: return k_Intersecting;
    default: QUO_ASSERT(!"This should never happen!"); return static_cast<IntersectionType>(4);
  }
}

Unit PolygonWithHoles::GetDistanceTo(const PolygonWithHoles& o, const Unit& b) const {
  if (empty() || o.empty() || b == k_NullUnit || !GetExpandedBBox_T(*this, b).OverlapsWith(o.GetBBox())) return b;
  const Unit d1 = GetDistanceTo(o.m_Polygon, b);
  // A zero d1 may only mean that this outline lies in a hole of o, which the first call can't see,
  // so o is asked too. For a square 4..5 in the hole 3..7 of o, d1 is 0 and d2 is 1; the larger is
  // the answer.
  const Unit d2 = d1 != k_NullUnit ? d1 : o.GetDistanceTo(m_Polygon, b);
  return d2 > d1 ? d2 : d1;
}

DistanceSegment PolygonWithHoles::GetDistanceSegmentTo(const PolygonWithHoles& o, const DistanceSegment& s) const {
  const Unit len = s.GetLength();
  if (empty() || o.empty() || len == k_NullUnit || !GetExpandedBBox_T(*this, len).OverlapsWith(o.GetBBox())) return s;
  const DistanceSegment d1 = GetDistanceSegmentTo(o.m_Polygon, s);
  // The call on o measures from o to this region, so the segment is reversed on the way in and
  // again on the way out to keep its ends in the caller's order.
  const DistanceSegment d2 =
      d1.GetLength() != k_NullUnit ? d1 : o.GetDistanceSegmentTo(m_Polygon, s.GetReversed()).GetReversed();
  return d1 < d2 ? d2 : d1;
}

}  // namespace geom
