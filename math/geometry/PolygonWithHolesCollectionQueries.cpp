// The questions a polygon-with-holes collection answers: box pre-tests, then
// mode-1 walks, element by element (holes count as outside).
#include <optional>

#include "host/plinth/Assert.h"
#include "math/geometry/PolygonSetDetail.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {

namespace {

template <class G>
IntersectionType ElementRelation(const PolygonWithHoles& e, const G& g, const Unit& a) {
  if constexpr (std::is_same_v<G, Point>) return e.ClassifyPoint(g, a);
  else return e.GetRelationTo(g, a);
}

// The mode-1 walk over the box: each element that meets it answers.
template <class G>
IntersectionType WalkRelation(const PolygonWithHolesCollection& set, const G& g, const Box& exact, const Unit& a) {
  return detail::SetWalkRelation(set, exact, [&](const PolygonWithHoles& e) { return ElementRelation(e, g, a); });
}

// The relation of the point to the set, from the one grid cell that holds
// its box grown by the accuracy: the cell lists the elements the mode-1 walk
// would meet, in its order.
template <class Grid>
IntersectionType PointRelationInCell(const Grid& grid, int cell, const Point& g, const Box& exact, const Unit& a,
                                     size_t elements) {
  detail::RelationFold fold;
  const RangeFilter filter{exact, 1};
  const bool usable = a >= k_NullUnit;
  for (std::uint32_t i = grid.m_Start[static_cast<size_t>(cell)],
                     stop = grid.m_Start[static_cast<size_t>(cell) + 1];
       i < stop; ++i) {
    const auto& item = grid.m_Items[i];
    if (!item.m_Box.OverlapsWith(exact)) continue;
    const PolygonWithHoles& e = *item.m_Element;
    // The element's probe, kept in the grid once the element built it:
    // where it is sure, its answer is the element's own, and the
    // element is not read at all. Its settled cells are copied into
    // the item, so most points read neither the element nor the probe.
    const RegionProbe* probe = nullptr;
    RegionProbe::Answer located = RegionProbe::k_NotKnown;
    int box_cells = -1;  // the point's box in cells settled alike
    SettledCells kept;
    const void* source = nullptr;
    if (item.GetKept(kept, source) && usable && a.GetValue() <= kept.m_Accuracy) {
      probe = static_cast<const RegionProbe*>(source);
      const int at = kept.At(g.m_X, g.m_Y);
      if (at == SettledCells::k_Outside) continue;  // "no intersection": changes nothing
      if (at == SettledCells::k_Inside) {
        located = RegionProbe::k_Inside;
        box_cells = kept.BoxAt(exact.GetMinX(), exact.GetMinY(), exact.GetMaxX(), exact.GetMaxY());
      } else {
        located = probe->Locate(g);
      }
    }
    IntersectionType r;
    switch (located) {
      case RegionProbe::k_Outside: r = k_NoIntersection; break;
      case RegionProbe::k_Inside: r = k_OtherInsideThis; break;
      default:
        r = ElementRelation(e, g, a);
        if (!probe) {
          if (const RegionProbe* built = e.PeekProbe(a)) item.Keep(built->GetSettledCells(), built);
        }
        break;
    }
    // The walk's element test costs about as much as the answer, and
    // an element that answers "no intersection" changes nothing
    // whether the walk would have asked it or not: test only the others
    // (a point box the probe finds well inside the element meets it).
    if (r == k_NoIntersection) continue;
    const bool meets =
        (probe && located == RegionProbe::k_Inside &&
         (box_cells == SettledCells::k_Inside ||
          (box_cells < 0 && probe->LocateBox(exact.GetMinX(), exact.GetMinY(), exact.GetMaxX(),
                                             exact.GetMaxY()) == RegionProbe::k_Inside))) ||
        ElementPassesFilter_T(e, filter);
    if (!meets) continue;
    if (fold.Settles(r)) return r;
  }
  return fold.Result(elements);
}

}  // namespace

template <class G>
bool PolygonWithHolesCollection::IntersectsWith(const G& g, const Unit& a) const {
  return detail::SetIntersectsShape(*this, g, a, [&](const PolygonWithHoles& e) { return e.IntersectsWith(g, a); });
}

template <class G>
DistanceSegment PolygonWithHolesCollection::GetDistanceSegmentTo(const G& g, const DistanceSegment& s) const {
  return detail::SetDistanceSegmentToShape(*this, g, s, [&](const PolygonWithHoles& e, const DistanceSegment& bound) {
    return e.GetDistanceSegmentTo(g, bound);
  });
}

template <class G>
Unit PolygonWithHolesCollection::GetDistanceTo(const G& g, const Unit& b) const {
  return detail::SetDistanceToShape(*this, g, b);
}

template <class G>
IntersectionType PolygonWithHolesCollection::GetRelationTo(const G& g, const Unit& a) const {
  if constexpr (std::is_same_v<G, Box>) {
    if (g.IsEmpty()) return k_NoIntersection;
  }
  if constexpr (std::is_same_v<G, Point>) {
    // A set with a point grid is not empty, and the grid keeps the set's
    // box and its epsilon; a point's quick box is its exact box.
    if (const auto* grid = GetBuiltPointGrid()) {
      QUO_ASSERT_TEXT(a >= grid->m_Epsilon * 0.999, "accuracy >= pc.GetEpsilon() * 0.999");
      const Box exact = GetExpandedBBox_T(g, a);
      if (!grid->m_Bounds.OverlapsWith(exact)) return k_NoIntersection;
      const int cell = grid->CellOf(exact);
      if (cell >= 0) return PointRelationInCell(*grid, cell, g, exact, a, size());
      return WalkRelation(*this, g, exact, a);
    }
  }
  QUO_ASSERT_TEXT(a >= GetEpsilon() * 0.999, "accuracy >= pc.GetEpsilon() * 0.999");
  const std::optional<Box> exact = detail::SetRelationWalkBox(*this, g, a);
  if (!exact) return k_NoIntersection;
  if constexpr (std::is_same_v<G, Point>) {
    if (const auto* grid = GetPointGrid()) {
      const int cell = grid->CellOf(*exact);
      if (cell >= 0) return PointRelationInCell(*grid, cell, g, *exact, a, size());
    }
  }
  return WalkRelation(*this, g, *exact, a);
}

#define KESSEL_PWHC_FAMILY(G)                                                                                     \
  template bool PolygonWithHolesCollection::IntersectsWith<G>(const G&, const Unit&) const;                      \
  template DistanceSegment PolygonWithHolesCollection::GetDistanceSegmentTo<G>(const G&, const DistanceSegment&) \
      const;                                                                                                      \
  template Unit PolygonWithHolesCollection::GetDistanceTo<G>(const G&, const Unit&) const;
#define KESSEL_PWHC_RELATION(G) \
  template IntersectionType PolygonWithHolesCollection::GetRelationTo<G>(const G&, const Unit&) const;

KESSEL_SET_QUERY_SHAPES(KESSEL_PWHC_FAMILY)
KESSEL_PWHC_FAMILY(PolygonWithHoles)
KESSEL_PWHC_RELATION(Point)
KESSEL_PWHC_RELATION(Box)
KESSEL_PWHC_RELATION(Arc)
KESSEL_PWHC_RELATION(Circumference)
KESSEL_PWHC_RELATION(PolyArc)
KESSEL_PWHC_RELATION(Polygon)
KESSEL_PWHC_RELATION(PolygonCollection)
KESSEL_PWHC_RELATION(PolygonWithHoles)
#undef KESSEL_PWHC_FAMILY
#undef KESSEL_PWHC_RELATION

// Collection against collection

bool PolygonWithHolesCollection::IntersectsWith(const PolygonWithHolesCollection& o, const Unit& a) const {
  return detail::SetIntersectsSet(*this, o, a);
}

IntersectionType PolygonWithHolesCollection::GetRelationTo(const PolygonWithHolesCollection& o, const Unit& a) const {
  return detail::SetRelationToSet(*this, o, a);
}

Unit PolygonWithHolesCollection::GetDistanceTo(const PolygonWithHolesCollection& o, const Unit& b) const {
  return detail::SetDistanceToSet(*this, o, b);
}

DistanceSegment PolygonWithHolesCollection::GetDistanceSegmentTo(const PolygonWithHolesCollection& o,
                                                                 const DistanceSegment& s) const {
  return detail::SetDistanceSegmentToSet(*this, o, s);
}

// Points and containment

PolygonWithHolesCollection::Iterator PolygonWithHolesCollection::FindNearest(const Point& p) const {
  return detail::SetFindNearest(*this, p);
}

Point PolygonWithHolesCollection::GetNearestPointTo(const Point& p) const {
  return detail::SetNearestPointTo(*this, p);
}

PolygonWithHolesCollection::Iterator PolygonWithHolesCollection::FindPolygonWithHolesContaining(const Point& p,
                                                                                               const Unit& a) const {
  if (!QUO_ASSERT(!empty())) return end();
  // The walk's box is grown by the accuracy: the walk drops an element whose
  // hole holds the box, and a point on a hole's contour may round into the
  // hole, where the point's own box would lose it before the element is asked.
  for (Iterator it = BeginInBox(1, p.GetBBox().GetExpanded(a)); it != end(); ++it) {
    if (it->IntersectsWith(p, a)) return it;
  }
  return end();
}

PolygonWithHolesCollection::Iterator PolygonWithHolesCollection::FindInnermostContaining(const Polygon& polygon,
                                                                                         bool boxes_only) const {
  const Box qbox = polygon.GetBBox();
  if (empty() || !GetBBox().OverlapsWith(qbox)) return end();
  const Unit eps = GetBBox().GetUnion(qbox).GetEpsilon();
  Iterator best = end();
  for (Iterator it = BeginInBox(1, qbox); it != end(); ++it) {
    Box b = it->GetPolygon().GetBBox();
    if (boxes_only) b.Expand(eps * 100.0);
    if (b.GetRelationTo(qbox, k_NullUnit) != k_OtherInsideThis) continue;
    if (!boxes_only && it->GetPolygon().GetRelationTo(polygon, eps) != k_OtherInsideThis) continue;
    if (best == end()) {
      best = it;
      continue;
    }
    const Box own = it->GetBBox();
    if ((own & best->GetBBox()) == own) best = it;
  }
  return best;
}

int PolygonWithHolesCollection::ClassifyPointExcept(Iterator except, const Point& p, const Unit& a) const {
  return detail::SetClassifyPointExcept(*this, except, p, a,
                                        [&](const PolygonWithHoles& e) { return e.ClassifyPoint(p, a); });
}

std::vector<Point> PolygonWithHolesCollection::GetIntersectionPoints(const Point& p, const Unit& a) const {
  if (IntersectsWith(p, a)) return {p};
  return {};
}

}  // namespace geom
