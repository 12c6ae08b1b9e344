// Self-intersection removal, outer-boundary tracing and polygon offsets.
#include "math/geometry/PolygonOffset.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <list>
#include <map>
#include <span>
#include <unordered_map>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcOffset.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/ArcSet.h"
#include "math/geometry/BoxGrid.h"
#include "math/geometry/Circle.h"
#include "math/geometry/GeomException.h"
#include "math/geometry/PieceWindings.h"
#include "math/geometry/PolyArcIntersection.h"

namespace geom {

// Sector tests and curvature

double GetArcCurvature_G(const Arc& arc, const Unit& accuracy) {
  const double h = arc.GetHeight().GetValue();
  const double c = arc.GetStartEndSegment().GetLength().GetValue();
  const double d = 4.0 * h * h + c * c;
  const double a = accuracy.GetValue();
  if (a * a > d || d == 0.0) return 0.0;
  return 8.0 * h / d;
}

bool IsArcInCcwSector_G(const Arc& arc1, const Arc& arc2, const Arc& arc3, const Unit& accuracy) {
  QUO_ASSERT_TEXT(arc1.GetStart().IsEqualTo(arc2.GetStart(), k_NullUnit),
                  "arc1.GetStart().IsEqualTo(arc2.GetStart(), 0)");
  QUO_ASSERT_TEXT(arc1.GetStart().IsEqualTo(arc3.GetStart(), k_NullUnit),
                  "arc1.GetStart().IsEqualTo(arc3.GetStart(), 0)");
  const Vector t1 = arc1.GetStartTangent();
  const Vector t2 = arc2.GetStartTangent();
  const Vector t3 = arc3.GetStartTangent();
  // A pair leaving in the same direction: parallel within the accuracy and
  // not opposed.
  auto same_way = [&accuracy](const Vector& a, const Vector& b) {
    if (a.IsNull() || b.IsNull()) return false;
    return a.IsParallel(b, accuracy) && !(a.GetScalarProductWith(b) < k_NullArea);
  };
  const bool p12 = same_way(t1, t2);
  const bool p13 = same_way(t1, t3);
  const bool p23 = same_way(t2, t3);
  const double k1 = GetArcCurvature_G(arc1, accuracy);
  const double k2 = GetArcCurvature_G(arc2, accuracy);
  const double k3 = GetArcCurvature_G(arc3, accuracy);
  // Counter-clockwise from arc1 come first the arcs bending less to the right
  // than arc1 (nearest first), then those bending more (most first).
  if (p12 && p13 && p23) return k2 > k3 ? (k1 > k2 || k1 < k3) : (k2 < k1 && k1 < k3);
  if (p23) return k3 < k2;
  if (p13) return k3 > k1;
  if (p12) return k1 > k2;
  if (t1.IsNull() || t2.IsNull() || t3.IsNull()) return false;
  return t1.GetAngleTo(t3, k_CCW) > t1.GetAngleTo(t2, k_CCW);
}

Angle GetStartTurnAngle_G(const Arc& arc, const Azimuth& reference) {
  QUO_ASSERT_TEXT(!arc.IsPoint(k_NullUnit), "!arc.IsPoint(0, NULL)");
  return reference.GetAngleTo(arc.GetStartAzimuth(), k_CCW);
}

// Outer boundary tracing

Arc SelectStartArc_G(std::vector<Arc>& arcs) {
  QUO_ASSERT_TEXT(!arcs.empty(), "!arcs.empty()");
  if (arcs.empty()) return Arc();
  const Azimuth down(k_Degrees, 270);
  Point best_point(k_InfiniteUnit, k_InfiniteUnit);
  Angle best_angle = k_Angle_0;
  Arc best_arc;
  auto best_i = arcs.end();
  for (auto it = arcs.begin(); it != arcs.end(); ++it) {
    const bool start_smaller = !(it->GetEnd() < it->GetStart());
    const Point candidate = start_smaller ? it->GetStart() : it->GetEnd();
    if (best_point < candidate) continue;
    const Arc oriented = start_smaller ? *it : it->GetReversed();
    if (oriented.IsPoint(k_NullUnit)) continue;
    const Angle angle = GetStartTurnAngle_G(oriented, down);
    if (candidate < best_point || angle < best_angle) {
      best_point = candidate;
      best_angle = angle;
      best_arc = oriented;
      best_i = it;
    }
    if (oriented.IsFullCircle()) {
      const Arc reversed = oriented.GetReversed();
      const Angle reversed_angle = GetStartTurnAngle_G(reversed, down);
      if (reversed_angle < best_angle) {
        best_point = candidate;
        best_angle = reversed_angle;
        best_arc = reversed;
        best_i = it;
      }
    }
  }
  if (!QUO_ASSERT_TEXT(best_i != arcs.end(), "best_i != arcs.end()")) return Arc();
  arcs.erase(best_i);
  return best_arc;
}

OptionalValue_T<Arc> SelectNextArc_G(const Point& point, const Azimuth& reference, std::vector<Arc>& arcs) {
  OptionalValue_T<Arc> ret;
  Angle best_angle(k_Degrees, 720);
  auto best_i = arcs.end();
  for (auto it = arcs.begin(); it != arcs.end(); ++it) {
    if (it->IsPoint(k_NullUnit)) continue;
    for (const bool reversed : {false, true}) {
      const Arc a = reversed ? it->GetReversed() : *it;
      if (a.GetStart() != point) continue;
      const Angle angle = GetStartTurnAngle_G(a, reference);
      if (angle < best_angle) {
        best_angle = angle;
        best_i = it;
        ret.SetValue(a);
      }
    }
  }
  if (best_i != arcs.end()) arcs.erase(best_i);
  return ret;
}

std::vector<Arc> MakeGoodPolygonContour_G(const std::vector<Arc>& sequence, const Unit& accuracy) {
  QUO_ASSERT_TEXT(!sequence.empty(), "!sequence.empty()");
  QUO_ASSERT_TEXT(IsPolyArcSequence_G(sequence, k_Closed), "IsPolyArcSequence_G (sequence, k_Closed)");
  std::vector<Arc> split = SplitArcSetAtCrossings_G(RemovePointArcs_G(sequence), accuracy);
  const std::vector<Arc> cleaned = RemovePointArcs_G(split);
  std::vector<Arc> set = NormalizeArcSet_G(cleaned, accuracy);
  // Normalising may collapse short arcs into points; they lead nowhere.
  set = RemovePointArcs_G(set);
  if (set.empty()) return cleaned.empty() ? std::vector<Arc>() : std::vector<Arc>{cleaned.front()};
  std::vector<Arc> ret;
  ret.reserve(set.size());
  ret.push_back(SelectStartArc_G(set));
  // Every step removes an arc from the set, so the walk ends.
  while (!set.empty()) {
    const Arc& last = ret.back();
    const OptionalValue_T<Arc> next = SelectNextArc_G(last.GetEnd(), last.GetEndAzimuth() + k_Angle_180, set);
    if (!next.m_Success) break;
    ret.push_back(next.m_Value);
  }
  QUO_ASSERT_TEXT(IsPolyArcSequence_G(ret, k_Closed), "IsPolyArcSequence_G (ret, k_Closed)");
  QUO_ASSERT_TEXT(IsGoodPolygonContour_G(ret, accuracy), "IsGoodPolygonContour_G (ret, accuracy)");
  return ret;
}

// Loops to polygons

void SplitLoopsByOrientation_G(const std::vector<PolyArc>& loops, const Unit& accuracy,
                               std::vector<Polygon>& outlines, std::vector<Polygon>& holes) {
  const Area least = accuracy.GetSquare();
  for (const PolyArc& loop : loops) {
    const Area area = loop.GetSignedArea();
    if (area.GetAbs() < least) continue;
    try {
      if (area > k_Area_0)
        outlines.push_back(Polygon(loop, false));
      else
        holes.push_back(Polygon(loop.GetReversed(), false));
    } catch (const Exception&) {
      QUO_ASSERT_TEXT(false, "!\"Couldn't make polygon!\"");
    }
  }
}

namespace {

// Whether outline j lies in outline i: i's box (grown by 100 x the accuracy)
// holds j's box, and the middle of j's first edge is inside i.
bool LiesIn(const Polygon& j, const Polygon& i, const Unit& accuracy) {
  const Box grown = i.GetBBox().GetExpanded(accuracy * 100.0);
  if (grown.GetRelationTo(j.GetBBox(), k_NullUnit) != k_OtherInsideThis) return false;
  const Arc first = *j.GetPolyArc().GetEdgesBegin(0, k_BigBox);
  return i.GetRelationTo(first.GetMidPoint(), accuracy) == k_OtherInsideThis;
}

}  // namespace

void MakeOuterPolygons_G(const std::vector<Polygon>& outlines, const Unit& accuracy, bool largest_only,
                         std::vector<PolygonWithHoles>& out) {
  if (outlines.empty()) return;
  if (outlines.size() == 1) {
    out.emplace_back(outlines.front(), PolygonCollection());
    return;
  }
  if (largest_only) {
    // Polygon areas throughout: the first outline's own area is the value to
    // beat, so a smaller later piece never wins over it.
    size_t best = 0;
    Area best_area = outlines.front().GetArea();
    for (size_t i = 1; i < outlines.size(); ++i) {
      const Area area = outlines[i].GetArea();
      if (area > best_area) {
        best = i;
        best_area = area;
      }
    }
    out.emplace_back(outlines[best], PolygonCollection());
    return;
  }
  for (size_t j = 0; j < outlines.size(); ++j) {
    bool nested = false;
    for (size_t i = 0; i < outlines.size() && !nested; ++i) nested = i != j && LiesIn(outlines[j], outlines[i], accuracy);
    if (!nested) out.emplace_back(outlines[j], PolygonCollection());
  }
}

void AttachHoles_G(std::vector<PolygonWithHoles>& polygons, const std::vector<Polygon>& holes,
                   const Unit& accuracy, std::vector<Polygon>* untaken) {
  for (const Polygon& hole : holes) {
    if (hole.empty()) continue;
    const Box hole_box = hole.GetBBox();
    const Point probe = (*hole.GetPolyArc().GetEdgesBegin(0, k_BigBox)).GetMidPoint();
    bool taken = false;
    for (PolygonWithHoles& p : polygons) {
      const Box grown = p.GetOutline().GetBBox().GetExpanded(accuracy * 100.0);
      if (grown.GetRelationTo(hole_box, k_NullUnit) != k_OtherInsideThis) continue;
      if (p.ClassifyPoint(probe, accuracy) != k_OtherInsideThis) continue;
      p.AddHole(hole);
      taken = true;
      break;
    }
    if (!taken && untaken) untaken->push_back(hole);
  }
}

namespace {

// Clockwise loops that no outline holds enclose regions of their own (stored
// reversed, they already run counter-clockwise): the outermost of them become
// polygons, and the polygons lying inside one of them become its holes.
void AddClockwiseRegions(std::vector<PolygonWithHoles>& polygons, const std::vector<Polygon>& loops,
                         const Unit& accuracy) {
  std::vector<PolygonWithHoles> regions;
  MakeOuterPolygons_G(loops, accuracy, false, regions);
  std::vector<PolygonWithHoles> kept;
  kept.reserve(polygons.size() + regions.size());
  for (PolygonWithHoles& p : polygons) {
    auto around = std::find_if(regions.begin(), regions.end(), [&](const PolygonWithHoles& r) {
      return LiesIn(p.GetOutline(), r.GetOutline(), accuracy);
    });
    if (around == regions.end())
      kept.push_back(std::move(p));
    else
      around->AddHole(p.GetOutline());
  }
  kept.insert(kept.end(), regions.begin(), regions.end());
  polygons = std::move(kept);
}

}  // namespace

// Re-linking the pieces of a contour cut at its crossings

namespace {

using PieceList = std::list<Arc>;
using PieceIt = PieceList::iterator;

bool HasPointExactly(const PointTree& tree, const Point& p) {
  for (auto it = tree.BeginInBox(Box(p, k_NullUnit), 1); it != tree.End(); ++it)
    if (*it == p) return true;
  return false;
}

PieceIt PrevCyclic(PieceList& list, PieceIt it) {
  if (it == list.begin()) it = list.end();
  return std::prev(it);
}

// The pieces left on the list by their start and end points, each point's
// in list order (the list only loses pieces, so their order stays), so that
// a search for the pieces at a point looks at those alone.
class PieceIndex {
public:
  explicit PieceIndex(PieceList& list) : m_List(list) {
    for (PieceIt it = list.begin(); it != list.end(); ++it, ++m_Count) {
      m_Order.emplace(&*it, m_Count);
      m_Starts[it->GetStart()].push_back(it);
      m_Ends[it->GetEnd()].push_back(it);
    }
  }
  // Before the piece leaves the list.
  void Erase(PieceIt it) {
    for (auto* index : {&m_Starts, &m_Ends}) {
      const auto at = index->find(index == &m_Starts ? it->GetStart() : it->GetEnd());
      std::erase(at->second, it);
      if (at->second.empty()) index->erase(at);
    }
    m_Order.erase(&*it);
  }
  // The last piece before `before` in list order, cyclically (from its
  // predecessor back to the first, then from the last back to its
  // successor) that starts (or ends) at p, `before` itself excluded; the
  // end when there is none. `before` may be the end: then the last.
  PieceIt FindBefore(PieceIt before, const Point& p, bool starting) const {
    const auto& index = starting ? m_Starts : m_Ends;
    const auto at = index.find(p);
    if (at == index.end()) return m_List.end();
    const size_t limit = before == m_List.end() ? m_Count : m_Order.at(&*before);
    PieceIt best_before = m_List.end(), best_after = m_List.end();
    size_t order_before = 0, order_after = 0;
    for (const PieceIt it : at->second) {
      if (it == before) continue;
      const size_t o = m_Order.at(&*it);
      if (o < limit && (best_before == m_List.end() || o > order_before)) {
        best_before = it;
        order_before = o;
      } else if (o > limit && (best_after == m_List.end() || o > order_after)) {
        best_after = it;
        order_after = o;
      }
    }
    return best_before != m_List.end() ? best_before : best_after;
  }

private:
  PieceList& m_List;
  size_t m_Count = 0;
  std::unordered_map<const Arc*, size_t> m_Order;
  std::map<Point, std::vector<PieceIt>> m_Starts, m_Ends;
};

// The piece that starts exactly at p: the pieces before l from l's
// predecessor back to the first, then from the last back to l's successor,
// and l itself last. The end when there is none.
PieceIt FindStartingAt(PieceList& list, const PieceIndex& index, PieceIt l, const Point& p) {
  const PieceIt it = index.FindBefore(l, p, true);
  if (it != list.end()) return it;
  if (l != list.end() && l->GetStart() == p) return l;
  return list.end();
}

// At a point E where two pieces l (the natural successor of the current edge
// e) and F leave, whether to go on with l (the two paths only touch at E) or
// with F (they cross, so the loop turns onto the other path). Paths that
// arrive along the same edges are compared where they come together.
bool KeepNaturalSuccessor(PieceList& list, const PieceIndex& index, const std::vector<Arc>& loop, PieceIt l, PieceIt f,
                          const Unit& accuracy) {
  const Arc& e = loop.back();
  const Point at = f->GetStart();
  const bool g = IsArcInCcwSector_G(e.GetReversed(), *l, *f, accuracy);
  // The other piece B arriving at E: F's predecessor, else the nearest piece
  // before it that ends at E.
  PieceIt b = index.FindBefore(f, at, false);
  if (b == list.end()) return true;
  // Step both arriving paths back while they run along the same edges: A
  // through the loop and then the list's last pieces, B through the list.
  Arc a = e;
  Arc x = *f;
  size_t loop_pos = loop.size() - 1;
  PieceIt a_list = list.end();
  const size_t bound = loop.size() + list.size();
  for (size_t steps = 0; a == *b; ++steps) {
    if (steps > bound) return true;
    x = a;
    if (loop_pos > 0) {
      a = loop[--loop_pos];
    } else {
      if (a_list == list.begin()) return true;
      a = *--a_list;
    }
    b = PrevCyclic(list, b);
    if (b == a_list || b == f) return true;
    // Paths that stop being contiguous cannot be compared any further.
    if (a.GetEnd() != x.GetStart() || b->GetEnd() != x.GetStart()) return true;
  }
  const bool k = IsArcInCcwSector_G(a.GetReversed(), b->GetReversed(), x, accuracy);
  return k != g;
}

}  // namespace

bool Polygon::RemoveSelfIntersections(std::list<Arc>& pieces, int count, const PointTree& points,
                                      const Unit& accuracy, std::vector<PolyArc>& loops) {
  (void)count;
  // Point pieces lead nowhere; dropping them first keeps them out of the
  // searches as well.
  pieces.remove_if([](const Arc& a) { return a.IsPoint(k_NullUnit); });
  PieceIndex index(pieces);
  bool short_edge = false;
  while (!pieces.empty()) {
    std::vector<Arc> loop{pieces.front()};
    index.Erase(pieces.begin());
    pieces.pop_front();
    const Point start = loop.back().GetStart();
    if (loop.back().IsPoint(accuracy)) short_edge = true;
    bool closed = loop.back().GetEnd() == start;
    PieceIt l = pieces.begin();
    // Every step takes one piece off the list, so this ends.
    while (!closed && !pieces.empty()) {
      if (l == pieces.end()) l = pieces.begin();
      const Point at = loop.back().GetEnd();
      PieceIt next = l;
      if (HasPointExactly(points, at) || l->GetStart() != at) {
        const PieceIt f = FindStartingAt(pieces, index, l, at);
        if (f == pieces.end()) {
          QUO_ASSERT_TEXT(false, "!\"Failed to re-link in Polygon::RemoveSelfIntersections\"");
          return false;
        }
        if (l->GetStart() != at)
          next = f;
        else if (f != l && !l->IsEqualTo(*f, k_NullUnit))
          next = KeepNaturalSuccessor(pieces, index, loop, l, f, accuracy) ? l : f;
      }
      loop.push_back(*next);
      if (next->IsPoint(accuracy)) short_edge = true;
      closed = next->GetEnd() == start;
      index.Erase(next);
      l = pieces.erase(next);
    }
    // A loop that never came back to its start is not a region: the pieces
    // could not be re-linked.
    if (!closed) {
      QUO_ASSERT_TEXT(false, "!\"Failed to re-link in Polygon::RemoveSelfIntersections\"");
      return false;
    }
    QUO_ASSERT_TEXT(IsPolyArcSequence_G(loop, k_Closed), "IsPolyArcSequence_G(loop, k_Closed)");
    if (short_edge) {
      const OptionalValue_T<std::vector<Arc>> simplified = SimplifyArcSequence_G(loop, k_Closed, accuracy);
      if (simplified.m_Success && !simplified.m_Value.empty()) {
        loops.emplace_back(k_Closed, simplified.m_Value);
        continue;
      }
    }
    loops.emplace_back(k_Closed, loop);
  }
  return true;
}

// The region a self-crossing contour encloses by the non-zero winding rule,
// and that of shapes made of several such contours

namespace {

// The region's contours cut at every crossing, with what each contour
// stands for: the outline or a hole of one shape.
struct CutContours {
  std::vector<PolyArc> contours;
  std::vector<Box> boxes;
  box_grid::BoxGrid grid;  // of `boxes`
  const std::vector<WindingShapeContour>* roles = nullptr;
  unsigned keep = k_KeepFirst;
  // Where the contours were cut, and the points where more than one edge
  // starts, in order: between two of them a run of one contour's pieces has
  // the same windings on its left all along.
  std::vector<Point> breaks;
  // Within which pieces meet where they cross each other away from the cuts
  // (CutAtOwnCrossings): the roundings of the contours' coordinates.
  Unit GetOwnCrossingTolerance() const {
    Box all;
    for (const Box& b : boxes) all.Unite(b);
    return all.GetEpsilon() * 16.0;
  }
};

// Where the winding numbers of the contours just left of the middle of
// `piece` (one of their pieces) are probed: a point near enough that no
// other piece lies between, far enough to be decided exactly. False when
// the piece has no such side.
struct ProbeFrame {
  Point mid;
  Vector unit, left;
  double step = 0;
};

// Probes level with a vertex or on a contour are not decided; a few others
// nearby (still nearer to the piece than to any other) are tried.
constexpr double k_ProbeTries[][2] = {{1.0, 0.0}, {0.8, 0.29}, {0.6, -0.41}, {0.45, 0.13}, {0.7, -0.17}};
constexpr int k_ProbeTryCount = static_cast<int>(std::size(k_ProbeTries));

bool GetProbeFrame(const Arc& piece, const std::vector<Arc>& others, const std::vector<Box>& boxes,
                   const box_grid::BoxGrid& grid, size_t self, std::vector<unsigned>& near_pieces, ProbeFrame& f) {
  f.mid = piece.GetMidPoint();
  // Along the chord is also the tangent at the middle of an arc.
  Vector along(piece.GetStart(), piece.GetEnd());
  double reach = along.GetLength().GetValue() / 4;
  if (along.IsNull()) {
    along = -piece.GetStartTangent();
    reach = piece.GetRadius().GetValue() / 4;
  }
  if (along.IsNull() || !(reach > 0)) return false;
  if (piece.GetHeight() != k_NullUnit) reach = std::min(reach, piece.GetRadius().GetValue() / 4);
  f.unit = along / along.GetLength().GetValue();
  f.left = Vector(-f.unit.GetY(), f.unit.GetX());
  // The nearest other piece bounds the step off the piece.
  Unit nearest = reach;
  const Point& mid = f.mid;
  const Box near(mid.GetX() - reach, mid.GetY() - reach, mid.GetX() + reach, mid.GetY() + reach);
  grid.CollectNear(near, static_cast<unsigned>(others.size()), near_pieces);
  for (const unsigned i : near_pieces) {
    if (i == self || !boxes[i].OverlapsWith(near)) continue;
    nearest = others[i].GetDistanceTo(mid, nearest);
  }
  f.step = nearest.GetValue() / 2;
  return f.step > 0;
}

Point GetProbePoint(const ProbeFrame& f, int t) {
  return f.mid + f.left * (f.step * k_ProbeTries[t][0]) + f.unit * (f.step * k_ProbeTries[t][1]);
}

// The winding numbers of the contours at a point, counted by the contours
// themselves. Only the contours whose boxes hold the point are asked (the
// others wind 0 round it). False when the count is not decided there.
bool CountWindingsAt(const CutContours& cut, const Point& probe, std::vector<unsigned>& near_contours,
                     std::vector<std::pair<size_t, int>>& windings) {
  windings.clear();
  cut.grid.CollectNear(Box(probe.GetX(), probe.GetY(), probe.GetX(), probe.GetY()),
                       static_cast<unsigned>(cut.contours.size()), near_contours);
  for (const unsigned k : near_contours) {
    if (!cut.boxes[k].Contains(probe)) continue;
    const OptionalValue_T<int> count = cut.contours[k].GetQuadrantCount(probe, k_NullUnit);
    if (!count.m_Success || count.m_Value % 4 != 0) return false;
    if (count.m_Value != 0) windings.emplace_back(k, count.m_Value / 4);
  }
  return true;
}

// The winding numbers of the contours just left of the middle of `piece`,
// each probe counted by the contours. False when no probe could be decided.
bool WindingsLeftOf(const CutContours& cut, const Arc& piece, const std::vector<Arc>& others,
                    const std::vector<Box>& boxes, const box_grid::BoxGrid& grid, size_t self,
                    std::vector<unsigned>& near_pieces, std::vector<unsigned>& near_contours,
                    std::vector<std::pair<size_t, int>>& windings) {
  ProbeFrame f;
  if (!GetProbeFrame(piece, others, boxes, grid, self, near_pieces, f)) return false;
  for (int t = 0; t < k_ProbeTryCount; ++t)
    if (CountWindingsAt(cut, GetProbePoint(f, t), near_contours, windings)) return true;
  return false;
}

// The windings left of each probed piece, one list after the other.
struct ProbedWindings {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> range;  // first entry, count
  std::vector<std::pair<size_t, int>> entries;
  template <class It>
  void Set(size_t probe, It begin, It end) {
    range[probe] = {static_cast<std::uint32_t>(entries.size()), static_cast<std::uint32_t>(end - begin)};
    for (It it = begin; it != end; ++it) entries.emplace_back(it->first, it->second);
  }
  void Get(size_t probe, std::vector<std::pair<size_t, int>>& out) const {
    const auto first = entries.begin() + range[probe].first;
    out.assign(first, first + range[probe].second);
  }
};

// Below this many probes each is counted by the contours themselves.
constexpr size_t k_ProbesForCrossings = 8;

// The windings left of each probed piece (an index into `arcs`). Counted by
// the contours, each probe walks every edge that passes round it: for a
// contour cut at many crossings that is most of them, for each of its many
// runs. So the probes are settled together through the crossings of the
// pieces near them (PieceWindings), try after try, and only the few left
// are counted by the contours. False when some piece has no probe that
// could be decided.
bool ProbeWindings(const CutContours& cut, const std::vector<std::pair<Arc, size_t>>& pieces,
                   const std::vector<size_t>& probed, const std::vector<Arc>& arcs, const std::vector<Box>& boxes,
                   const box_grid::BoxGrid& grid, ProbedWindings& out) {
  out.range.assign(probed.size(), {0, 0});
  out.entries.clear();
  std::vector<char> done(probed.size(), 0);
  std::vector<unsigned> near_pieces, near_contours;
  std::vector<std::pair<size_t, int>> windings;
  if (probed.size() >= k_ProbesForCrossings) {
    const PieceWindings field(pieces);
    if (field.IsBuilt()) {
      const auto exact = [&](const Point& p, PieceWindings::Windings& w) {
        return CountWindingsAt(cut, p, near_contours, w);
      };
      std::vector<Point> points;
      std::vector<std::uint32_t> which;
      PieceWindings::Answers answers;
      for (int t = 0; t < k_ProbeTryCount; ++t) {
        points.clear();
        which.clear();
        for (size_t r = 0; r < probed.size(); ++r) {
          if (done[r]) continue;
          ProbeFrame f;
          if (!GetProbeFrame(arcs[probed[r]], arcs, boxes, grid, probed[r], near_pieces, f)) return false;
          points.push_back(GetProbePoint(f, t));
          which.push_back(static_cast<std::uint32_t>(r));
        }
        if (points.empty()) break;
        field.Find(points, exact, answers);
        for (size_t j = 0; j < points.size(); ++j) {
          if (!answers.settled[j]) continue;
          done[which[j]] = 1;
          out.Set(which[j], answers.entries.begin() + answers.start[j], answers.entries.begin() + answers.start[j + 1]);
        }
      }
    }
  }
  for (size_t r = 0; r < probed.size(); ++r) {
    if (done[r]) continue;
    if (!WindingsLeftOf(cut, arcs[probed[r]], arcs, boxes, grid, probed[r], near_pieces, near_contours, windings))
      return false;
    out.Set(r, windings.begin(), windings.end());
  }
  return true;
}

// Whether windings (contour, winding number; the others 0) put a point in
// the region: `keep` decides by the operands the point lies in (in some
// shape's outline and in none of its holes).
bool IsInRegion(const std::vector<WindingShapeContour>& roles, unsigned keep,
                const std::vector<std::pair<size_t, int>>& windings) {
  bool in[2] = {false, false};
  for (const auto& [k, w] : windings) {
    const WindingShapeContour& r = roles[k];
    if ((r.m_Positive ? !(w > 0) : w == 0) || r.m_Hole || in[r.m_Operand & 1]) continue;
    bool in_hole = false;
    for (const auto& [j, v] : windings) in_hole = in_hole || (v != 0 && roles[j].m_Hole && roles[j].m_Shape == r.m_Shape);
    in[r.m_Operand & 1] = !in_hole;
  }
  return (keep >> (2 * in[0] + in[1])) & 1u;
}

// Pieces that run along the same curve, either way, are one piece of the
// region's boundary: `net` tells, for each contour, how many more of its
// pieces run like `arc` than against it.
struct SharedPiece {
  Arc arc;
  std::vector<std::pair<size_t, int>> net;
  size_t piece;  // the first of the pieces grouped here
  bool alone;    // no other piece is grouped with it
};

void AddNet(std::vector<std::pair<size_t, int>>& net, size_t contour, int n) {
  for (auto& e : net)
    if (e.first == contour) {
      e.second += n;
      return;
    }
  net.emplace_back(contour, n);
}

std::vector<SharedPiece> GroupCoincidentPieces(const std::vector<std::pair<Arc, size_t>>& pieces,
                                               const Unit& accuracy) {
  // Each piece oriented from its smaller end point, so that the two ways
  // along one curve sort together.
  struct Oriented {
    Arc arc;
    int way;
    size_t contour;
    size_t piece;
  };
  std::vector<Oriented> oriented;
  oriented.reserve(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    const auto& [a, k] = pieces[i];
    if (a.GetEnd() < a.GetStart())
      oriented.push_back({a.GetReversed(), -1, k, i});
    else
      oriented.push_back({a, 1, k, i});
  }
  std::sort(oriented.begin(), oriented.end(), [](const Oriented& a, const Oriented& b) {
    if (a.arc.GetStart() != b.arc.GetStart()) return a.arc.GetStart() < b.arc.GetStart();
    return a.arc.GetEnd() < b.arc.GetEnd();
  });
  // Most pieces have a curve of their own: reserved once, the list holds
  // no growth's slack at its largest (the boundary's peak of memory).
  std::vector<SharedPiece> ret;
  ret.reserve(oriented.size());
  size_t run = 0;
  for (size_t i = 0; i < oriented.size(); ++i) {
    const Oriented& o = oriented[i];
    if (i == 0 || o.arc.GetStart() != oriented[i - 1].arc.GetStart() || o.arc.GetEnd() != oriented[i - 1].arc.GetEnd())
      run = ret.size();
    bool found = false;
    for (size_t j = run; j < ret.size() && !found; ++j) {
      if (ret[j].arc.IsEqualTo(o.arc, accuracy)) {
        AddNet(ret[j].net, o.contour, o.way);
        found = true;
      } else if (o.arc.IsFullCircle() && ret[j].arc.IsEqualTo(o.arc.GetReversed(), accuracy)) {
        AddNet(ret[j].net, o.contour, -o.way);
        found = true;
      }
      if (found) ret[j].alone = false;
    }
    if (!found) ret.push_back({o.arc, {{o.contour, o.way}}, o.piece, true});
  }
  return ret;
}

// A loop that passes a point twice (an outline and a hole touching there,
// or two holes) is cut there into two loops that touch at the point, until
// no loop passes a point twice: every loop then bounds one simple contour.
void SplitAtRepeatedVertices(std::vector<Arc> loop, std::vector<PolyArc>& loops) {
  std::vector<std::vector<Arc>> pending{std::move(loop)};
  std::vector<std::pair<Point, size_t>> starts;
  while (!pending.empty()) {
    std::vector<Arc> l = std::move(pending.back());
    pending.pop_back();
    starts.clear();
    for (size_t i = 0; i < l.size(); ++i) starts.emplace_back(l[i].GetStart(), i);
    std::sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) {
      return a.first < b.first || (a.first == b.first && a.second < b.second);
    });
    size_t first = 0, second = 0;
    for (size_t k = 1; k < starts.size() && second == 0; ++k) {
      if (starts[k].first != starts[k - 1].first) continue;
      first = starts[k - 1].second;
      second = starts[k].second;
    }
    if (second == 0) {
      loops.emplace_back(k_Closed, l);
      continue;
    }
    // The pieces from the first pass through the point to the second, and
    // the rest: both start and end there.
    std::vector<Arc> a(l.begin() + static_cast<long>(first), l.begin() + static_cast<long>(second));
    std::vector<Arc> b(l.begin() + static_cast<long>(second), l.end());
    b.insert(b.end(), l.begin(), l.begin() + static_cast<long>(first));
    pending.push_back(std::move(a));
    pending.push_back(std::move(b));
  }
}

// The points where more than one edge of the contours starts, in order: a
// contour passes them twice (the way through a vanished edge's fan, a whole
// circle among other edges), or two contours share them.
std::vector<Point> RepeatedStarts(const std::vector<PolyArc>& contours) {
  std::vector<Point> starts;
  for (const PolyArc& c : contours)
    for (PolyArc::EdgeIterator it = c.GetEdgesBegin(0, k_BigBox); it != c.GetEdgesEnd(); ++it)
      starts.push_back(it->GetStart());
  std::sort(starts.begin(), starts.end());
  std::vector<Point> ret;
  for (size_t i = 1; i < starts.size(); ++i)
    if (starts[i] == starts[i - 1] && (ret.empty() || ret.back() != starts[i])) ret.push_back(starts[i]);
  return ret;
}

// Where the boundary does not link up at a point, the windings probed on a
// piece ending there do not hold all along it (or along the run it shares
// them with): another piece crosses it where neither was cut (see
// CutAtOwnCrossings). Those crossings, away from the pieces' ends, of the
// pieces of every run that reaches such a point.
void FindMissedCrossings(std::vector<Point> unlinked, const std::vector<SharedPiece>& shared,
                         const std::vector<size_t>& run_of, const std::vector<Arc>& arcs,
                         const std::vector<Box>& boxes, const box_grid::BoxGrid& grid, const Unit& tight,
                         std::vector<Point>& missed) {
  std::sort(unlinked.begin(), unlinked.end());
  const auto at_unlinked = [&](const Point& p) { return std::binary_search(unlinked.begin(), unlinked.end(), p); };
  std::vector<size_t> runs;
  for (const SharedPiece& s : shared)
    if (at_unlinked(s.arc.GetStart()) || at_unlinked(s.arc.GetEnd())) runs.push_back(run_of[s.piece]);
  std::sort(runs.begin(), runs.end());
  runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
  std::vector<unsigned> near;
  for (size_t i = 0; i < shared.size(); ++i) {
    if (!std::binary_search(runs.begin(), runs.end(), run_of[shared[i].piece])) continue;
    const Arc& a = arcs[i];
    const Box grown = boxes[i].GetExpanded(tight);
    grid.CollectNear(grown, static_cast<unsigned>(arcs.size()), near);
    for (const unsigned j : near) {
      if (j == i || !boxes[j].OverlapsWith(grown)) continue;
      const Arc& b = arcs[j];
      for (const Arc& x : ToArcVector_G(a.GetIntersectionsWith(b, tight)))
        for (const Point& p : {x.GetStart(), x.GetEnd()}) {
          bool at_end = false;
          for (const Point& q : {a.GetStart(), a.GetEnd(), b.GetStart(), b.GetEnd()}) at_end = at_end || p.IsEqualTo(q, tight);
          if (!at_end) missed.push_back(p);
        }
    }
  }
  std::sort(missed.begin(), missed.end());
  missed.erase(std::unique(missed.begin(), missed.end()), missed.end());
}

// The boundary of the region linked into closed loops: counter-clockwise
// around the region, clockwise around what it leaves out. A piece bounds the
// region when exactly one side of it lies in it. At a point where several
// loops meet each loop keeps to the sector of the region it bounds, so no
// two loops cross. False when a piece's sides could not be decided or the
// boundary does not link up.
bool TraceRegionBoundary(const CutContours& cut, const Unit& accuracy, std::vector<PolyArc>& loops,
                         std::vector<Point>* missed) {
  std::vector<std::pair<Arc, size_t>> pieces;
  // Each piece's run (see CutContours::breaks); a closed contour's last run
  // goes on into its first.
  std::vector<size_t> run_of;
  size_t edge_count = 0;
  for (const PolyArc& c : cut.contours) edge_count += static_cast<size_t>(c.size());
  pieces.reserve(edge_count);
  run_of.reserve(edge_count);
  size_t runs = 0;
  const auto is_break = [&](const Point& p) {
    return std::binary_search(cut.breaks.begin(), cut.breaks.end(), p);
  };
  for (size_t k = 0; k < cut.contours.size(); ++k) {
    const size_t first_piece = pieces.size();
    const size_t first_run = runs;
    bool broken_at_start = true;
    for (PolyArc::EdgeIterator it = cut.contours[k].GetEdgesBegin(0, k_BigBox); it != cut.contours[k].GetEdgesEnd();
         ++it) {
      if (it->IsPoint(k_NullUnit)) continue;
      const bool starts_run = pieces.size() == first_piece || is_break(it->GetStart());
      if (pieces.size() == first_piece) broken_at_start = is_break(it->GetStart());
      if (starts_run) ++runs;
      pieces.emplace_back(*it, k);
      run_of.push_back(runs - 1);
    }
    if (!broken_at_start && runs > first_run + 1)
      for (size_t i = first_piece; i < pieces.size(); ++i)
        if (run_of[i] == runs - 1) run_of[i] = first_run;
  }
  const std::vector<SharedPiece> shared = GroupCoincidentPieces(pieces, accuracy);
  std::vector<Arc> arcs;
  std::vector<Box> boxes;
  std::vector<box_grid::Bounds> bounds;
  arcs.reserve(shared.size());
  boxes.reserve(shared.size());
  bounds.reserve(shared.size());
  bool usable = true;
  for (const SharedPiece& s : shared) {
    arcs.push_back(s.arc);
    boxes.push_back(s.arc.GetBBox());
    usable = usable && box_grid::IsUsable(boxes.back());
    if (usable) bounds.push_back(box_grid::GetBounds(boxes.back()));
  }
  // Without a grid every piece is looked at.
  const box_grid::BoxGrid grid(usable ? std::span<const box_grid::Bounds>(bounds) : std::span<const box_grid::Bounds>());
  std::vector<unsigned> near_pieces, near_contours;
  std::vector<std::pair<size_t, int>> left, right;
  // Pieces run as often one way as the other change no winding.
  auto changes_winding = [&](size_t i) {
    return !std::all_of(shared[i].net.begin(), shared[i].net.end(), [](const auto& e) { return e.second == 0; });
  };
  // A piece alone on its curve shares its run's windings: the same left
  // side as its contour's, or its right side when it runs against it. So
  // one piece of each run is probed, and every piece that others run along.
  std::vector<size_t> probed;
  std::vector<std::uint32_t> probe_of_run(runs, std::numeric_limits<std::uint32_t>::max());
  for (size_t i = 0; i < shared.size(); ++i) {
    if (!changes_winding(i)) continue;
    if (shared[i].alone) {
      std::uint32_t& p = probe_of_run[run_of[shared[i].piece]];
      if (p != std::numeric_limits<std::uint32_t>::max()) continue;
      p = static_cast<std::uint32_t>(probed.size());
    }
    probed.push_back(i);
  }
  // The windings left of each probed piece, where the pieces' own
  // crossings settle them; the others are counted by the contours.
  ProbedWindings windings_of;
  if (!ProbeWindings(cut, pieces, probed, arcs, boxes, grid, windings_of)) return false;
  // The boundary pieces, each run with the region on its left.
  std::vector<Arc> boundary;
  for (size_t i = 0, next_probe = 0; i < shared.size(); ++i) {
    if (!changes_winding(i)) continue;
    const bool shares_run = shared[i].alone;
    const size_t probe = shares_run ? probe_of_run[run_of[shared[i].piece]] : next_probe;
    if (probe == next_probe) ++next_probe;
    windings_of.Get(probe, left);
    if (probed[probe] != i) {
      // The probed piece's left side, as its contour runs, is the run's.
      const auto [c0, way0] = shared[probed[probe]].net.front();
      if (way0 < 0) AddNet(left, c0, 1);
      const auto [contour, way] = shared[i].net.front();
      if (way < 0) AddNet(left, contour, -1);
    }
    // Crossing a piece from its left to its right takes its runs off.
    right = left;
    for (const auto& [k, n] : shared[i].net) AddNet(right, k, -n);
    const bool in_left = IsInRegion(*cut.roles, cut.keep, left);
    if (in_left == IsInRegion(*cut.roles, cut.keep, right)) continue;
    boundary.push_back(in_left ? arcs[i] : arcs[i].GetReversed());
  }
  if (boundary.empty()) return true;
  // The pieces leaving each point.
  std::vector<size_t> by_start(boundary.size());
  for (size_t i = 0; i < by_start.size(); ++i) by_start[i] = i;
  std::sort(by_start.begin(), by_start.end(),
            [&](size_t a, size_t b) { return boundary[a].GetStart() < boundary[b].GetStart(); });
  auto leaving = [&](const Point& p) {
    auto lo = std::lower_bound(by_start.begin(), by_start.end(), p,
                               [&](size_t i, const Point& q) { return boundary[i].GetStart() < q; });
    auto hi = lo;
    while (hi != by_start.end() && boundary[*hi].GetStart() == p) ++hi;
    return std::make_pair(lo, hi);
  };
  // Each piece goes on with the piece that leaves its end first clockwise
  // from the way back along it: the one that bounds the same sector of the
  // region there. Every piece must be taken exactly once. The pieces that
  // end at one point choose among those leaving it, so a point is settled
  // on its own.
  std::vector<size_t> by_end(boundary.size());
  for (size_t i = 0; i < by_end.size(); ++i) by_end[i] = i;
  std::sort(by_end.begin(), by_end.end(),
            [&](size_t a, size_t b) { return boundary[a].GetEnd() < boundary[b].GetEnd(); });
  std::vector<size_t> next(boundary.size());
  std::vector<char> taken(boundary.size(), 0);
  // Directions count as the same within the accuracy over the pieces'
  // lengths (a snap turns a short piece that much), so that arcs touching
  // at the point are told apart by their bending. Pieces a hair long that
  // meet at small angles (crossings a hair apart, at a vertex on an edge at
  // a shallow angle) would then all be the same way and the choices clash:
  // at such a point their exact directions decide.
  auto link = [&](size_t first, size_t last, const Unit& same_way) {
    const auto [lo, hi] = leaving(boundary[by_end[first]].GetEnd());
    if (lo == hi) return false;
    bool clash = false;
    for (size_t k = first; k < last; ++k) {
      const size_t i = by_end[k];
      const Arc back = boundary[i].GetReversed();
      size_t best = *lo;
      for (auto it = lo + 1; it != hi; ++it)
        if (IsArcInCcwSector_G(back, boundary[best], boundary[*it], same_way)) best = *it;
      clash = clash || taken[best];
      taken[best] = 1;
      next[i] = best;
    }
    if (clash)
      for (auto it = lo; it != hi; ++it) taken[*it] = 0;
    return !clash;
  };
  std::vector<Point> unlinked;
  for (size_t first = 0, last = 0; first < by_end.size(); first = last) {
    const Point end = boundary[by_end[first]].GetEnd();
    for (last = first + 1; last < by_end.size() && boundary[by_end[last]].GetEnd() == end;) ++last;
    if (!link(first, last, accuracy) && !link(first, last, k_NullUnit)) unlinked.push_back(end);
  }
  if (!unlinked.empty()) {
    if (missed) FindMissedCrossings(unlinked, shared, run_of, arcs, boxes, grid, cut.GetOwnCrossingTolerance(), *missed);
    return false;
  }
  std::vector<char> used(boundary.size(), 0);
  for (size_t i = 0; i < boundary.size(); ++i) {
    if (used[i]) continue;
    std::vector<Arc> loop;
    for (size_t j = i; !used[j]; j = next[j]) {
      used[j] = 1;
      loop.push_back(boundary[j]);
    }
    SplitAtRepeatedVertices(std::move(loop), loops);
  }
  return true;
}

void GridTheContours(CutContours& cut) {
  std::vector<box_grid::Bounds> bounds;
  for (const Box& b : cut.boxes) {
    if (!box_grid::IsUsable(b)) {
      bounds.clear();
      break;
    }
    bounds.push_back(box_grid::GetBounds(b));
  }
  // Without a grid every contour is asked.
  cut.grid = bounds.size() == cut.boxes.size() ? box_grid::BoxGrid(bounds) : box_grid::BoxGrid();
}

// A crossing found within the accuracy cuts every piece that passes within
// the accuracy of it, so a piece cut there ends up to the accuracy off its
// own curve; where pieces run side by side for long, such a piece can cross
// another one away from their ends, where neither was cut, and the windings
// probed along it disagree at its ends (the boundary does not link up). Those
// crossings, found among the pieces themselves, cut just the pieces they lie
// on, where they lie: no piece moves, and each stays on its circle. False
// when the pieces cross nowhere but at their ends.
bool CutAtOwnCrossings(CutContours& cut, const std::vector<Point>& fresh) {
  if (fresh.empty()) return false;
  const Unit tight = cut.GetOwnCrossingTolerance();
  const PointTree tree(fresh, false);
  for (size_t k = 0; k < cut.contours.size(); ++k) {
    PolyArc& work = cut.contours[k];
    if (work.empty()) continue;
    const OptionalValue_T<PolyArc> split = work.SplitAtPoints(tree, tight, false);
    if (split.m_Success) work = split.m_Value;
    cut.boxes[k] = work.GetBBox();
  }
  cut.breaks.insert(cut.breaks.end(), fresh.begin(), fresh.end());
  std::sort(cut.breaks.begin(), cut.breaks.end());
  cut.breaks.erase(std::unique(cut.breaks.begin(), cut.breaks.end()), cut.breaks.end());
  GridTheContours(cut);
  return true;
}

// A point of `inner` off `outer`'s contour (within the accuracy) decides
// whether a loop that does not cross `outer` lies inside it.
bool LoopLiesIn(const Polygon& inner, const Polygon& outer, const Unit& accuracy) {
  if (outer.GetBBox().GetExpanded(accuracy * 100.0).GetRelationTo(inner.GetBBox(), k_NullUnit) != k_OtherInsideThis)
    return false;
  for (PolyArc::EdgeIterator it = inner.GetPolyArc().GetEdgesBegin(0, k_BigBox); it != inner.GetPolyArc().GetEdgesEnd();
       ++it) {
    const IntersectionType r = outer.GetRelationTo(it->GetMidPoint(), accuracy);
    if (r != k_Intersecting) return r == k_OtherInsideThis;
  }
  return false;
}

// The regions of the boundary loops: every counter-clockwise loop an
// outline, every clockwise one (reversed) a hole of the smallest outline
// around it. False when a hole lies in no outline.
bool AssembleRegion(const std::vector<PolyArc>& loops, const Unit& accuracy, std::vector<PolygonWithHoles>& polygons) {
  std::vector<Polygon> outlines, holes;
  SplitLoopsByOrientation_G(loops, accuracy, outlines, holes);
  std::vector<Area> areas;
  areas.reserve(outlines.size());
  for (const Polygon& o : outlines) areas.push_back(o.GetArea());
  std::vector<std::vector<Polygon>> holes_of(outlines.size());
  for (const Polygon& h : holes) {
    long owner = -1;
    for (size_t i = 0; i < outlines.size(); ++i) {
      if (owner >= 0 && !(areas[i] < areas[static_cast<size_t>(owner)])) continue;
      if (LoopLiesIn(h, outlines[i], accuracy)) owner = static_cast<long>(i);
    }
    if (owner < 0) return false;
    holes_of[static_cast<size_t>(owner)].push_back(h);
  }
  for (size_t i = 0; i < outlines.size(); ++i) polygons.emplace_back(outlines[i], PolygonCollection(holes_of[i]));
  return true;
}

}  // namespace

OptionalValue_T<PolygonWithHolesCollection> MakeWindingRegion_G(const std::vector<PolyArc>& contours,
                                                               const std::vector<WindingShapeContour>& roles,
                                                               const Unit& accuracy, unsigned keep) {
  OptionalValue_T<PolygonWithHolesCollection> ret;
  if (contours.size() != roles.size()) return ret;
  CutContours cut;
  cut.roles = &roles;
  cut.keep = keep;
  std::vector<Polygon> polygons;
  for (const PolyArc& c : contours)
    if (!c.empty()) polygons.emplace_back(c, false);
  // Every crossing of the contours with themselves and with each other.
  const std::vector<Point> crossings = PolygonCollection(polygons).GetIntersectionPoints(accuracy);
  const PointTree tree(crossings, false);
  for (const PolyArc& c : contours) {
    PolyArc work = c;
    if (!crossings.empty() && !work.empty()) {
      const OptionalValue_T<PolyArc> snapped = work.SnapToPoints(tree, accuracy);
      if (snapped.m_Success) work = snapped.m_Value;
      // The pieces stay on their arcs' circles: a piece made straight moves
      // by up to the accuracy off its arc, onto a crossing of other pieces
      // it was not cut at, and then crosses them where no crossing was found
      // (the boundary's pieces no longer meet end to end).
      const OptionalValue_T<PolyArc> split = work.SplitAtPoints(tree, accuracy, false);
      if (split.m_Success) work = split.m_Value;
    }
    cut.boxes.push_back(work.empty() ? Box() : work.GetBBox());
    cut.contours.push_back(std::move(work));
  }
  // Runs of pieces between the cuts share their windings.
  cut.breaks = RepeatedStarts(cut.contours);
  cut.breaks.insert(cut.breaks.end(), crossings.begin(), crossings.end());
  std::sort(cut.breaks.begin(), cut.breaks.end());
  cut.breaks.erase(std::unique(cut.breaks.begin(), cut.breaks.end()), cut.breaks.end());
  GridTheContours(cut);
  std::vector<PolyArc> loops;
  std::vector<Point> missed;
  bool traced = TraceRegionBoundary(cut, accuracy, loops, &missed);
  if (!traced && CutAtOwnCrossings(cut, missed)) {
    loops.clear();
    traced = TraceRegionBoundary(cut, accuracy, loops, nullptr);
  }
  std::vector<PolygonWithHoles> region;
  if (!traced || !AssembleRegion(loops, accuracy, region)) return ret;
  ret.SetValue(PolygonWithHolesCollection(region));
  return ret;
}

// The whole chain: offsets and validity

namespace {

// The region of an offset's raw contour: where it winds positively round a
// point. Its loops turned inside out (a ring shrunk past half its width, a
// joint's swallowtail) enclose nothing, and the fans of vanished edges, wound
// on top of the pieces around them, count once. With `largest_only` the
// polygon of largest outline, with `no_holes` every polygon without its holes
// and none inside another's outline. Fails when the region cannot be settled.
OptionalValue_T<PolygonWithHolesCollection> OffsetRegion(const PolyArc& contour, const Unit& accuracy,
                                                         bool largest_only, bool no_holes, bool* changed) {
  OptionalValue_T<PolygonWithHolesCollection> ret;
  // A contour that passes a vertex twice (the way through a vanished edge's
  // fan, a whole circle among other edges) is no simple loop either, though
  // nothing crosses there.
  const bool cut = contour.IsSelfIntersecting(accuracy) || (contour.size() > 1 && !RepeatedStarts({contour}).empty());
  if (!cut) {
    // One simple loop: its own region when counter-clockwise, none when
    // turned inside out.
    const Area area = contour.GetSignedArea();
    if (!(area > k_Area_0) || area.GetAbs() < accuracy.GetSquare())
      ret.SetValue(PolygonWithHolesCollection());
    else
      ret.SetValue(PolygonWithHolesCollection(Polygon(contour, false)));
    return ret;
  }
  WindingShapeContour role;
  role.m_Positive = true;
  const OptionalValue_T<PolygonWithHolesCollection> region = MakeWindingRegion_G({contour}, {role}, accuracy);
  if (!region.m_Success) return ret;
  if (changed) *changed = true;
  std::vector<PolygonWithHoles> polygons(region.m_Value.begin(), region.m_Value.end());
  if (largest_only && polygons.size() > 1) {
    size_t best = 0;
    for (size_t i = 1; i < polygons.size(); ++i)
      if (polygons[i].GetOutline().GetArea() > polygons[best].GetOutline().GetArea()) best = i;
    polygons = {polygons[best]};
  }
  if (no_holes) {
    std::vector<Polygon> outlines;
    for (const PolygonWithHoles& p : polygons) outlines.push_back(p.GetOutline());
    polygons.clear();
    MakeOuterPolygons_G(outlines, accuracy, false, polygons);
  }
  ret.SetValue(PolygonWithHolesCollection(polygons));
  return ret;
}

}  // namespace

namespace {

// MakePolygonsWithHoles_G, or nothing when the contour's loops could not be
// re-linked.
OptionalValue_T<PolygonWithHolesCollection> RegionsOf(const PolyArc& contour, const Unit& accuracy, bool largest_only,
                                                      bool no_holes, bool* changed) {
  if (changed) *changed = false;
  if (contour.empty()) return PolygonWithHolesCollection();
  if (!largest_only && !no_holes) {
    // Every region the contour encloses, by the non-zero winding rule:
    // loops of one orientation nested in each other, or run along each
    // other, count once. The pieces are not cleaned up first: dropping one
    // of two pieces that run the same way would change the winding.
    PolyArc work = contour;
    const std::vector<Point> crossings = work.GetSelfIntersectionPoints(accuracy);
    // A whole circle among other edges passes its vertex twice, which the
    // crossing test does not see (neighbouring edges meet there anyway).
    bool circles = false;
    if (work.size() > 1)
      for (PolyArc::EdgeIterator it = work.GetEdgesBegin(0, k_BigBox); it != work.GetEdgesEnd() && !circles; ++it)
        circles = it->IsFullCircle();
    if (crossings.empty() && !circles) {
      const Area area = work.GetSignedArea();
      if (area.GetAbs() < accuracy.GetSquare()) return PolygonWithHolesCollection();
      if (changed) *changed = area < k_Area_0;
      return PolygonWithHolesCollection(Polygon(area < k_Area_0 ? work.GetReversed() : work, false));
    }
    const std::vector<WindingShapeContour> roles{{0, false}};
    const OptionalValue_T<PolygonWithHolesCollection> region = MakeWindingRegion_G({work}, roles, accuracy);
    if (region.m_Success) {
      if (changed) *changed = true;
      return region.m_Value;
    }
    // Not settled (a probe that could not be decided, a boundary that does
    // not link up): the loops of the re-linked contour below.
  }
  if (largest_only || no_holes) {
    const OptionalValue_T<PolygonWithHolesCollection> region =
        OffsetRegion(contour, accuracy, largest_only, no_holes, changed);
    if (region.m_Success) return region.m_Value;
  }
  PolyArc work = contour;
  const OptionalValue_T<PolyArc> cleaned = work.CleanUpEdges(accuracy);
  if (cleaned.m_Success) work = cleaned.m_Value;
  std::vector<PolyArc> loops;
  const std::vector<Point> crossings = work.GetSelfIntersectionPoints(accuracy);
  if (crossings.empty()) {
    loops.push_back(work);
  } else {
    const PointTree tree(crossings, false);
    const OptionalValue_T<PolyArc> snapped = work.SnapToPoints(tree, accuracy);
    if (snapped.m_Success) work = snapped.m_Value;
    const OptionalValue_T<PolyArc> split = work.SplitAtPoints(tree, accuracy);
    const std::vector<Arc> edges = (split.m_Success ? split.m_Value : work).GetEdges();
    std::list<Arc> pieces(edges.begin(), edges.end());
    if (!Polygon::RemoveSelfIntersections(pieces, static_cast<int>(edges.size()), tree, accuracy, loops)) return {};
    if (changed) *changed = true;
  }
  std::vector<Polygon> outlines, holes;
  SplitLoopsByOrientation_G(loops, accuracy, outlines, holes);
  if (changed && !holes.empty()) *changed = true;
  std::vector<PolygonWithHoles> polygons;
  MakeOuterPolygons_G(outlines, accuracy, largest_only, polygons);
  if (!no_holes) {
    std::vector<Polygon> untaken;
    AttachHoles_G(polygons, holes, accuracy, largest_only ? nullptr : &untaken);
    if (!untaken.empty()) AddClockwiseRegions(polygons, untaken, accuracy);
  }
  return PolygonWithHolesCollection(polygons);
}

}  // namespace

PolygonWithHolesCollection MakePolygonsWithHoles_G(const PolyArc& contour, const Unit& accuracy, bool largest_only,
                                                   bool no_holes, bool* changed) {
  const OptionalValue_T<PolygonWithHolesCollection> regions =
      RegionsOf(contour, accuracy, largest_only, no_holes, changed);
  // Loops that could not be re-linked: the contour as it is.
  if (!regions.m_Success) return PolygonWithHolesCollection(Polygon(contour, true));
  return regions.m_Value;
}

Unit GetAccuracyAboveNoise_G(const Unit& accuracy, std::initializer_list<Unit> epsilons) {
  Unit ret = accuracy;
  for (const Unit& e : epsilons) ret = std::max(ret, e);
  return ret;
}

PolygonWithHolesCollection Polygon::MakePolygonsWithHoles(const Unit& accuracy, bool largest_only, bool no_holes,
                                                          bool* changed) const {
  return MakePolygonsWithHoles_G(m_PolyArc, accuracy, largest_only, no_holes, changed);
}

namespace {

// A round offset is the union of the discs of radius `by` round the points
// of the contour (grown), or what those discs leave of the polygon (shrunk):
// every point of a hole of the one, and of a piece of the other, lies
// farther than `by` from the contour. Where arcs are consumed side by side,
// the raw contour's loops round their chords and the joints' circles can
// wind a sliver a few accuracies wide the wrong way, well inside those discs,
// which would come back as a hole of the grown offset or a piece of the
// shrunk one. Whether `part` is a true hole or piece: a point inside it, two
// accuracies in from the middle of its longest edge, lies farther than `by`
// from the contour. A part too thin to hold such a point lies within the
// accuracy of nothing.
bool LiesBeyondTheDiscs(const Polygon& part, const PolyArc& contour, const Unit& by, const Unit& accuracy) {
  // The longest edges first: a long edge of a true part lies on the discs'
  // boundary, where a short one can be a chord a hair inside them.
  std::vector<std::pair<double, Arc>> edges;
  for (PolyArc::EdgeIterator it = part.GetPolyArc().GetEdgesBegin(0, k_BigBox); it != part.GetPolyArc().GetEdgesEnd();
       ++it)
    // A whole circle has no chord: its own length stands in.
    edges.emplace_back(
        it->IsFullCircle() ? it->GetLength().GetValue() : Segment(it->GetStart(), it->GetEnd()).GetLength().GetValue(),
        *it);
  std::sort(edges.begin(), edges.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [length, edge] : edges) {
    if (!(length > 0)) break;
    // Along the chord is also the tangent at the middle of an arc.
    const Vector along = edge.IsFullCircle() ? edge.GetPart(0.5, 1).GetStartTangent() : edge.GetEnd() - edge.GetStart();
    const Vector across = Vector(-along.m_Y, along.m_X).GetWithLength(accuracy * 2.0);
    const Point mid = edge.GetMidPoint();
    for (const Point& probe : {mid + across, mid - across})
      if (part.GetRelationTo(probe, k_NullUnit) == k_OtherInsideThis && contour.GetDistanceTo(probe, by * 2.0) > by)
        return true;
  }
  return false;
}

}  // namespace

PolygonWithHoles Polygon::OffsetOutward(const Unit& by, const Unit& accuracy, bool make_valid, bool no_holes,
                                        int joint_type, double joint_parameter, bool* ok) const {
  if (ok) *ok = true;
  QUO_ASSERT_TEXT(by >= k_NullUnit && accuracy >= k_NullUnit, "by >= 0 && accuracy >= 0");
  const PolygonWithHoles itself(*this, PolygonCollection());
  if (!(by > k_NullUnit) || empty()) return itself;
  // The polygon itself stands in for an offset that could not be built; the
  // flag tells the caller it is no offset.
  auto failed = [&]() {
    if (ok) *ok = false;
    return itself;
  };
  // No finer than the coordinates of the grown region carry.
  const Unit acc = GetAccuracyAboveNoise_G(accuracy, {GetBBox().GetExpanded(by).GetEpsilon()});
  std::vector<Arc> edges;
  const bool built = OffsetPolyArc_G(m_PolyArc, by, acc, joint_type, joint_parameter, edges);
  if (edges.empty()) {
    // A point grows into the disc around it; nothing else loses every edge
    // outward.
    Point p;
    if ((*m_PolyArc.GetEdgesBegin(0, k_BigBox)).IsPoint(k_NullUnit, &p))
      return PolygonWithHoles(Polygon(Circle(p, by)), PolygonCollection());
    return failed();
  }
  if (!built) return failed();
  if (make_valid) {
    const OptionalValue_T<PolygonWithHolesCollection> valid =
        RegionsOf(PolyArc(k_Closed, edges), acc, true, no_holes, nullptr);
    if (!valid.m_Success || valid.m_Value.empty()) return failed();
    const PolygonWithHoles& grown = valid.m_Value.front();
    if (joint_type != 0 || grown.GetHoles().empty()) return grown;
    std::vector<Polygon> holes;
    for (const Polygon& h : grown.GetHoles())
      if (LiesBeyondTheDiscs(h, m_PolyArc, by, acc)) holes.push_back(h);
    return PolygonWithHoles(grown.GetOutline(), PolygonCollection(holes));
  }
  return PolygonWithHoles(Polygon(edges, false), PolygonCollection());
}

PolygonWithHolesCollection Polygon::OffsetInward(const Unit& by, const Unit& accuracy, bool make_valid,
                                                 int joint_type, double joint_parameter, bool* ok) const {
  if (ok) *ok = true;
  QUO_ASSERT_TEXT(by >= k_NullUnit && accuracy >= k_NullUnit, "by >= 0 && accuracy >= 0");
  if (empty()) return PolygonWithHolesCollection();
  if (!(by > k_NullUnit)) return PolygonWithHolesCollection(*this);
  if (by.GetValue() > GetBBox().GetExpanded(accuracy).GetMaxDimension()) return PolygonWithHolesCollection();
  // The polygon itself stands in for an offset that could not be built; the
  // flag tells the caller it is no offset.
  auto failed = [&]() {
    if (ok) *ok = false;
    return PolygonWithHolesCollection(*this);
  };
  // No finer than the polygon's coordinates carry.
  const Unit acc = GetAccuracyAboveNoise_G(accuracy, {GetEpsilon()});
  std::vector<Arc> edges;
  const bool built = OffsetPolyArc_G(m_PolyArc, -by, acc, joint_type, joint_parameter, edges);
  if (!built) {
    // Every edge vanishing (a circle shrunk past its radius) consumes the
    // polygon; it is not a failure.
    for (PolyArc::EdgeIterator it = m_PolyArc.GetEdgesBegin(0, k_BigBox); it != m_PolyArc.GetEdgesEnd(); ++it)
      if (GetOffsetArc_G(*it, -by, acc).m_Success) return failed();
    return PolygonWithHolesCollection();
  }
  if (!make_valid) return PolygonWithHolesCollection(Polygon(edges, true));
  const OptionalValue_T<PolygonWithHolesCollection> valid =
      RegionsOf(PolyArc(k_Closed, edges), acc, false, true, nullptr);
  if (!valid.m_Success) return failed();
  // A round offset keeps only the pieces beyond the discs round the contour,
  // a lone one too.
  if (joint_type != 0 || valid.m_Value.empty()) return valid.m_Value;
  std::vector<PolygonWithHoles> pieces;
  for (const PolygonWithHoles& p : valid.m_Value)
    if (LiesBeyondTheDiscs(p.GetOutline(), m_PolyArc, by, acc)) pieces.push_back(p);
  return PolygonWithHolesCollection(pieces);
}

namespace {

// The first edge from position i + 1 on (cyclically) that is not a point
// within the accuracy; at most one lap.
const Arc* NextNonPointEdge(const std::vector<Arc>& edges, size_t i, const Unit& accuracy) {
  const size_t n = edges.size();
  for (size_t j = 1; j <= n; ++j) {
    const Arc& a = edges[(i + j) % n];
    if (!a.IsPoint(accuracy)) return &a;
  }
  QUO_ASSERT_TEXT(false, "++j <= contour.size()");
  return nullptr;
}

}  // namespace

bool Polygon::IsGood(const Unit& accuracy) const {
  if (empty()) return true;
  if (m_PolyArc.GetOpenClosed() != k_Closed) return false;
  if (m_PolyArc.GetSignedArea() < k_Area_0) return false;
  QUO_ASSERT_TEXT(accuracy >= m_PolyArc.GetEpsilon(), "accuracy >= contour.GetEpsilon()");
  const std::vector<PolyArcIntersection> records = m_PolyArc.GetSelfIntersections(accuracy);
  if (records.empty()) return true;
  const std::vector<Arc> edges = m_PolyArc.GetEdges();
  for (const PolyArcIntersection& r : records) {
    Point p;
    if (!r.m_Arc.IsPoint(accuracy, &p)) continue;
    if (!r.m_Edge.IsDereferenceable() || !r.m_OtherEdge.IsDereferenceable()) continue;
    const Arc& e = *r.m_Edge;
    const Arc& g = *r.m_OtherEdge;
    if (e.IsPoint(accuracy) || g.IsPoint(accuracy)) continue;
    // A meeting inside an edge is a crossing or a touch off the vertices.
    if (!e.IsEndPoint(p, accuracy) || !g.IsEndPoint(p, accuracy)) return false;
    // Two passes through a common vertex are compared once, by the two
    // edges that arrive there; the other pairs at that vertex are accepted.
    if (!p.IsEqualTo(e.GetEnd(), accuracy) || !p.IsEqualTo(g.GetEnd(), accuracy)) continue;
    const Arc* h = NextNonPointEdge(edges, static_cast<size_t>(r.m_Edge.GetIndex()), accuracy);
    const Arc* l = NextNonPointEdge(edges, static_cast<size_t>(r.m_OtherEdge.GetIndex()), k_NullUnit);
    if (!h || !l) continue;
    // Seen from the direction back along e, the passes cross when the other
    // pass arrives and leaves on different sides of e's way on.
    const Azimuth back = e.GetEndAzimuth() + k_Angle_180;
    const double to_h = back.GetAngleTo(h->GetStartAzimuth(), k_CCW).GetValue();
    const double d1 = back.GetAngleTo(g.GetEndAzimuth() + k_Angle_180, k_CCW).GetValue() - to_h;
    const double d2 = back.GetAngleTo(l->GetStartAzimuth(), k_CCW).GetValue() - to_h;
    if (d1 != 0 && d2 != 0 && (d1 < 0) != (d2 < 0)) return false;
  }
  return true;
}

}  // namespace geom
