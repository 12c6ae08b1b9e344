// Arc sets: splitting arcs at points, snapping sets together, crossings of
// sets, the mutual splitting of two sets, chaining, and the parity test.
#include "math/geometry/ArcSet.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <type_traits>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/BoxGrid.h"
#include "math/geometry/PointSearch.h"
#include "math/geometry/SegmentChains.h"
#include "math/geometry/Triangle.h"

namespace geom {

using box_grid::Bounds;
using box_grid::BoxGrid;
using box_grid::GetBounds;
using box_grid::IsUsable;
using box_grid::Meet;
using box_grid::RoundingBound;

namespace {

bool IsFinite(const Point& p) { return std::isfinite(p.m_X) && std::isfinite(p.m_Y); }

// How far to grow an arc's exact box so that it holds everything the tolerant
// tests may count as meeting the arc: twice the accuracy plus rounding.
Box GrownBox(const Box& exact, const Unit& accuracy) {
  if (exact.IsEmpty()) return exact;
  return exact.GetExpanded(accuracy.GetAbs() * 2.0 + exact.GetEpsilon() * 4.0);
}

Box GrownBox(const Arc& a, const Unit& accuracy) { return GrownBox(a.GetBBox(), accuracy); }

// The pairs of boxes that overlap, by a sort and sweep along x: (i, j) with i
// from `a` and j from `b`, or, when `b` is null, i < j within `a`. Sorted
// lexicographically, so callers visit them in the order of a double loop.
// Boxes that are empty or not finite are compared with every other box.
template <class Boxes>
std::vector<std::pair<size_t, size_t>> GetOverlappingPairsBySweep(const Boxes& a,
                                                                  std::type_identity_t<const Boxes*> b) {
  struct Item {
    double m_MinX;
    int m_Set;
    size_t m_Index;
  };
  std::vector<Item> items;
  std::vector<std::pair<size_t, size_t>> pairs;
  std::vector<size_t> odd[2];
  const Boxes* sets[2] = {&a, b ? b : &a};
  const int set_count = b ? 2 : 1;
  for (int s = 0; s < set_count; ++s)
    for (size_t i = 0; i < sets[s]->size(); ++i) {
      const Box& box = (*sets[s])[i];
      if (IsUsable(box)) items.push_back({box.GetMinX(), s, i});
      else odd[s].push_back(i);
    }
  std::sort(items.begin(), items.end(), [](const Item& x, const Item& y) {
    if (x.m_MinX != y.m_MinX) return x.m_MinX < y.m_MinX;
    if (x.m_Set != y.m_Set) return x.m_Set < y.m_Set;
    return x.m_Index < y.m_Index;
  });
  auto add = [&](int set, size_t i, size_t j) {
    if (!b) pairs.emplace_back(std::min(i, j), std::max(i, j));
    else if (set == 0) pairs.emplace_back(i, j);
    else pairs.emplace_back(j, i);
  };
  std::vector<size_t> active[2];
  for (const Item& item : items) {
    const Box& box = (*sets[item.m_Set])[item.m_Index];
    for (int s = 0; s < set_count; ++s) {
      std::vector<size_t>& list = active[s];
      size_t kept = 0;
      for (size_t k = 0; k < list.size(); ++k) {
        const Box& other = (*sets[s])[list[k]];
        if (other.GetMaxX() < item.m_MinX) continue;  // left behind for good
        list[kept++] = list[k];
        if (b && s == item.m_Set) continue;
        if (other.GetMinY() <= box.GetMaxY() && box.GetMinY() <= other.GetMaxY()) add(item.m_Set, item.m_Index, list[k]);
      }
      list.resize(kept);
    }
    active[item.m_Set].push_back(item.m_Index);
  }
  // The odd ones against everything.
  for (int s = 0; s < set_count; ++s)
    for (size_t i : odd[s]) {
      const Boxes& others = b ? *sets[1 - s] : a;
      for (size_t j = 0; j < others.size(); ++j) {
        if (!b && j == i) continue;
        add(s, i, j);
      }
    }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

// GetOverlappingPairs through a grid of the second set (or of `a` itself):
// a pair is taken in the one cell that holds the lower left corner of the
// two boxes' common part. Fails when a box is not usable, there are too many
// for the grid's indices, or the grid cannot be built.
template <class Boxes>
OptionalValue_T<std::vector<std::pair<size_t, size_t>>> GetOverlappingPairsByGrid(const Boxes& a,
                                                                                   std::type_identity_t<const Boxes*> b) {
  using Pairs = std::vector<std::pair<size_t, size_t>>;
  const Boxes& binned = b ? *b : a;
  Pairs pairs;
  if (binned.empty() || a.empty()) return OptionalValue_T<Pairs>(true, pairs);
  if (binned.size() > (1u << 28) || a.size() > (1u << 28)) return {};
  box_grid::WorkVector<Bounds> queries(box_grid::WorkMemory()), items(box_grid::WorkMemory());
  queries.reserve(a.size());
  for (const Box& q : a) {
    if (!IsUsable(q)) return {};
    queries.push_back(GetBounds(q));
  }
  if (b) {
    items.reserve(b->size());
    for (const Box& o : *b) {
      if (!IsUsable(o)) return {};
      items.push_back(GetBounds(o));
    }
  }
  const box_grid::WorkVector<Bounds>& binned_bounds = b ? items : queries;
  const BoxGrid grid(binned_bounds);
  if (!grid.IsBuilt()) return {};
  for (size_t i = 0; i < queries.size(); ++i) {
    const Bounds& q = queries[i];
    grid.ForEachInCells(q, [&](size_t j, long x, long y) {
      if (!b && j <= i) return;
      const Bounds& o = binned_bounds[j];
      if (!Meet(q, o)) return;
      if (grid.CellX(std::max(q.m_MinX, o.m_MinX)) != x || grid.CellY(std::max(q.m_MinY, o.m_MinY)) != y) return;
      pairs.emplace_back(i, j);
    });
  }
  std::sort(pairs.begin(), pairs.end());
  return OptionalValue_T<Pairs>(true, pairs);
}

template <class Boxes>
std::vector<std::pair<size_t, size_t>> GetOverlappingPairs(const Boxes& a, std::type_identity_t<const Boxes*> b) {
  OptionalValue_T<std::vector<std::pair<size_t, size_t>>> by_grid = GetOverlappingPairsByGrid(a, b);
  if (by_grid.m_Success) return std::move(by_grid.m_Value);
  return GetOverlappingPairsBySweep(a, b);
}

box_grid::WorkVector<Box> GrownBoxes(const std::vector<Arc>& arcs, const Unit& accuracy) {
  box_grid::WorkVector<Box> boxes(box_grid::WorkMemory());
  boxes.reserve(arcs.size());
  for (const Arc& a : arcs) boxes.push_back(GrownBox(a, accuracy));
  return boxes;
}

// Points sorted by x for box queries that hand back the points in their
// original order (so results match a walk over the whole list).
class PointIndex {
public:
  explicit PointIndex(const std::vector<Point>& points) : m_Points(points) {
    for (size_t i = 0; i < points.size(); ++i) {
      if (IsFinite(points[i])) m_ByX.emplace_back(points[i].m_X, i);
      else m_Odd.push_back(i);
    }
    std::sort(m_ByX.begin(), m_ByX.end());
    BuildGrid();
  }
  // The points inside the box (and the non-finite ones), in list order.
  std::vector<size_t> FindIn(const Box& box) const {
    std::vector<size_t> ids;
    AppendIn(box, ids);
    return ids;
  }
  // FindIn's answer appended to ids (a buffer kept across queries).
  void AppendIn(const Box& box, std::vector<size_t>& ids) const {
    const size_t first = ids.size();
    AppendTo_T(ids, m_Odd);
    if (IsUsable(box)) {
      const double min_x = box.GetMinX(), max_x = box.GetMaxX();
      if (!m_Start.empty()) {
        // The same points as the x walk below (same tests), found cell by
        // cell: the cell of a coordinate never decreases as it grows.
        const size_t x0 = Cell(min_x, m_X0, m_NX), x1 = Cell(max_x, m_X0, m_NX);
        const size_t y0 = Cell(box.GetMinY(), m_Y0, m_NY), y1 = Cell(box.GetMaxY(), m_Y0, m_NY);
        for (size_t y = y0; y <= y1; ++y)
          for (size_t x = x0; x <= x1; ++x) {
            const size_t c = y * m_NX + x;
            for (size_t k = m_Start[c]; k < m_Start[c + 1]; ++k) {
              const size_t i = m_Items[k];
              const Point& p = m_Points[i];
              if (p.m_X >= min_x && p.m_X <= max_x && box.GetYRange().Contains(p.m_Y)) ids.push_back(i);
            }
          }
      } else {
        auto it = std::lower_bound(m_ByX.begin(), m_ByX.end(), std::make_pair(min_x, size_t{0}));
        for (; it != m_ByX.end() && it->first <= max_x; ++it)
          if (box.GetYRange().Contains(m_Points[it->second].m_Y)) ids.push_back(it->second);
      }
    } else if (!box.IsEmpty()) {
      for (const auto& e : m_ByX) ids.push_back(e.second);
    }
    std::sort(ids.begin() + static_cast<std::ptrdiff_t>(first), ids.end());
  }
  // Whether some point may lie with its x in [lo, hi] (always when a point
  // is not finite).
  bool MayHaveXIn(double lo, double hi) const {
    if (!m_Odd.empty()) return true;
    const auto it = std::lower_bound(m_ByX.begin(), m_ByX.end(), std::make_pair(lo, size_t{0}));
    return it != m_ByX.end() && it->first <= hi;
  }
  void PointsIn(const Box& box, std::vector<Point>& out, std::vector<size_t>& ids) const {
    out.clear();
    ids.clear();
    AppendIn(box, ids);
    for (size_t i : ids) out.push_back(m_Points[i]);
  }

private:
  // Many points are also binned on a grid of about two per cell: a walk
  // along x alone meets every point level with the box.
  void BuildGrid() {
    const size_t n = m_ByX.size();
    if (n < 64) return;
    double min_y = m_Points[m_ByX.front().second].m_Y, max_y = min_y;
    for (const auto& e : m_ByX) {
      min_y = std::min(min_y, m_Points[e.second].m_Y);
      max_y = std::max(max_y, m_Points[e.second].m_Y);
    }
    const double width = m_ByX.back().first - m_ByX.front().first, height = max_y - min_y;
    const double cells = static_cast<double>(n) / 2;
    double cell = std::sqrt(width * height / cells);
    cell = std::max(cell, std::max(width, height) / cells);
    if (!std::isfinite(cell) || !(cell > 0) || !std::isfinite(1 / cell)) return;
    m_X0 = m_ByX.front().first;
    m_Y0 = min_y;
    m_Inverse = 1 / cell;
    m_NX = static_cast<size_t>(std::min(std::floor(width * m_Inverse) + 1, cells + 1));
    m_NY = static_cast<size_t>(std::min(std::floor(height * m_Inverse) + 1, cells + 1));
    if (static_cast<double>(m_NX) * static_cast<double>(m_NY) > 4 * cells + 64) return;
    m_Start.assign(m_NX * m_NY + 1, 0);
    for (const auto& e : m_ByX) ++m_Start[CellOf(m_Points[e.second]) + 1];
    for (size_t c = 1; c < m_Start.size(); ++c) m_Start[c] += m_Start[c - 1];
    m_Items.resize(n);
    std::vector<size_t> fill(m_Start.begin(), m_Start.end() - 1);
    for (const auto& e : m_ByX) m_Items[fill[CellOf(m_Points[e.second])]++] = e.second;
  }
  // The floor of (v - origin) / cell clamped to [0, count - 1] (not a
  // number gives 0).
  size_t Cell(double v, double origin, size_t count) const {
    const double t = (v - origin) * m_Inverse;
    if (!(t >= 1)) return 0;
    if (t >= static_cast<double>(count)) return count - 1;
    return static_cast<size_t>(t);
  }
  size_t CellOf(const Point& p) const { return Cell(p.m_Y, m_Y0, m_NY) * m_NX + Cell(p.m_X, m_X0, m_NX); }

  const std::vector<Point>& m_Points;
  std::vector<std::pair<double, size_t>> m_ByX;
  std::vector<size_t> m_Odd;
  double m_X0 = 0, m_Y0 = 0, m_Inverse = 1;
  size_t m_NX = 0, m_NY = 0;
  std::vector<size_t> m_Start, m_Items;
};

// A chord key that is the same for a chord and its reverse.
std::pair<Point, Point> ChordKey(const Arc& a) {
  const Point& s = a.GetStart();
  const Point& e = a.GetEnd();
  return e < s ? std::make_pair(e, s) : std::make_pair(s, e);
}

bool HasFiniteChord(const Arc& a) { return IsFinite(a.GetStart()) && IsFinite(a.GetEnd()); }

std::vector<Arc> SegmentsToArcs(const std::vector<Segment>& segments) {
  std::vector<Arc> ret;
  ret.reserve(segments.size());
  for (const Segment& s : segments) ret.emplace_back(s);
  return ret;
}

}  // namespace

// Boxes and the parity test

Box GetBox_G(const std::vector<Arc>& arcs) {
  Box box;
  for (const Arc& a : arcs) box = box.IsEmpty() ? a.GetBBox() : box.GetUnion(a.GetBBox());
  return box;
}

std::vector<Box> GetArcBoxes_G(const std::vector<Arc>& arcs) {
  std::vector<Box> boxes;
  boxes.reserve(arcs.size());
  for (const Arc& a : arcs) boxes.push_back(a.GetBBox());
  return boxes;
}

std::vector<bool> GetPointsNearArcs_G(const std::vector<Point>& points, const std::vector<Arc>& arcs,
                                      const Unit& accuracy) {
  return GetPointsNearArcs_G(points, GetArcBoxes_G(arcs), accuracy);
}

std::vector<bool> GetPointsNearArcs_G(const std::vector<Point>& points, const std::vector<Box>& arc_boxes,
                                      const Unit& accuracy) {
  // Each box grown by at least twice the accuracy and four of its epsilons,
  // binned on a grid; each point looks in its own cell.
  std::vector<bool> ret(points.size(), true);
  const double reach = 2 * std::fabs(accuracy.GetValue());
  std::vector<Bounds> grown;
  grown.reserve(arc_boxes.size());
  for (const Box& b : arc_boxes) {
    if (!IsUsable(b)) return ret;  // an odd arc: no point is certainly off it
    const Bounds e = GetBounds(b);
    const double m =
        reach + RoundingBound(std::fabs(e.m_MinX) + std::fabs(e.m_MaxX) + std::fabs(e.m_MinY) + std::fabs(e.m_MaxY));
    grown.push_back({e.m_MinX - m, e.m_MaxX + m, e.m_MinY - m, e.m_MaxY + m});
  }
  if (grown.empty()) return std::vector<bool>(points.size(), false);
  const BoxGrid grid(grown);
  if (!grid.IsBuilt()) return ret;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    if (!IsFinite(p)) continue;
    bool near = false;
    grid.ForEachInCell(grid.CellX(p.m_X), grid.CellY(p.m_Y), [&](size_t j) {
      const Bounds& g = grown[j];
      near = near || (g.m_MinX <= p.m_X && p.m_X <= g.m_MaxX && g.m_MinY <= p.m_Y && p.m_Y <= g.m_MaxY);
    });
    ret[i] = near;
  }
  return ret;
}

namespace {

// The crossings of one arc with the probe segment: 0, 1 or 2, or -1 when
// the probe touches the arc in a way that says nothing.
int CountProbeCrossings(const Arc& a, const Segment& s, const Unit& accuracy) {
  if (!a.IntersectsWith(s, accuracy)) return 0;
  if (a.IntersectsWith(s.GetStart(), accuracy) || a.IntersectsWith(s.GetEnd(), accuracy)) return -1;
  if (s.IntersectsWith(a.GetStart(), accuracy) || s.IntersectsWith(a.GetEnd(), accuracy)) return -1;
  const Arc::SegmentPair x = a.GetIntersectionsWith(s, accuracy);
  if (!x.first.m_Success) return 0;
  if (x.second.m_Success) return 2;
  if (!x.first.m_Value.IsPoint(accuracy)) return -1;
  const Line line = s.GetLine();
  return line.IntersectsWith(a.GetStartEndSegment(), k_NullUnit) ? 1 : -1;
}

// Four times the winding number of the closed arcs around p, from their quadrant counts,
// tried in a few turned frames when an end lies on an axis through p.
OptionalValue_T<int> GetWindingNumber(const std::vector<Arc>& arcs, const Point& p) {
  static const double k_Turns[] = {0.0, 0.3819660112501051, 1.1755705045849463, 2.0943951023931953, 2.718281828459045};
  for (double turn : k_Turns) {
    int sum = 0;
    bool decided = true;
    for (const Arc& a : arcs) {
      const Arc moved = turn == 0.0 ? a : a.GetRotated(p, Angle(k_Radians, turn));
      // Exact counts: p lies off the contour, so only an end exactly on an
      // axis through p leaves a count open (and a turned frame avoids it).
      const OptionalValue_T<int> q = moved.GetQuadrantCrossingsAround(p, k_NullUnit);
      if (!q.m_Success) {
        decided = false;
        break;
      }
      sum += q.m_Value;
    }
    if (decided) return sum;
  }
  return {};
}

}  // namespace

bool IsPointInsideArcContour_G(const std::vector<Arc>& arcs, const Point& p, const Unit& accuracy) {
  QUO_ASSERT_TEXT(!IntersectStlAndObject_T(arcs, p, accuracy), "!IntersectStlAndObject_T (arcs, p, accuracy)");
  if (arcs.empty()) return false;
  const Box b = GetBox_G(arcs).GetExpanded(accuracy);
  if (!b.Contains(p)) return false;
  const double grow = std::max(b.GetWidth(), b.GetHeight());
  const Box probe_area = b.GetExpanded(grow).GetScaledAboutCenter(3.0);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const Point q = probe_area.GetRandomPoint();
    if (b.Contains(q)) continue;
    const Segment probe(p, q);
    int count = 0;
    bool decided = true;
    for (const Arc& a : arcs) {
      const int c = CountProbeCrossings(a, probe, accuracy);
      if (c < 0) {
        decided = false;
        break;
      }
      count += c;
    }
    if (decided) return count % 2 == 1;
  }
  // No probe decided (p lies level with many vertices, or on the contour):
  // the winding number decides instead of a fixed answer.
  const OptionalValue_T<int> winding = GetWindingNumber(arcs, p);
  if (winding.m_Success) return winding.m_Value != 0;
  QUO_ASSERT_TEXT(false, "There is something to do here!");
  return false;
}

// Splitting one arc

namespace {

// Arc::GetRateOf(p, k_NullUnit) with what depends on the arc alone (its
// centre, the radii to its ends, its start azimuth and angle) found once:
// the same steps in the same order, so the same rates to the last bit.
class RateOnArc {
public:
  explicit RateOnArc(const Arc& arc) : m_Arc(arc), m_Straight(arc.IsSegment(k_NullUnit)) {
    if (m_Straight) return;
    m_Center = arc.GetCenter();
    if (arc.GetStart() != m_Center) m_ToStart.emplace(m_Center, arc.GetStart());
    if (arc.GetEnd() != m_Center) m_ToEnd.emplace(m_Center, arc.GetEnd());
    m_StartAzimuth = arc.GetStartRadiusAzimuth();
    m_Orientation = arc.GetOrientation();
    m_Angle = arc.GetAngle();
  }
  double operator()(const Point& p) const {
    if (p.IsEqualTo(m_Arc.GetStart(), k_NullUnit)) return 0.0;
    if (p.IsEqualTo(m_Arc.GetEnd(), k_NullUnit)) return 1.0;
    if (m_Straight) return m_Arc.GetStartEndSegment().GetOffsetOf(p);
    const Point& c = m_Center;
    if (p.IsEqualTo(c, k_NullUnit)) return 0.0;
    if (m_ToStart && m_ToStart->Contains(p, k_NullUnit) &&
        (p - c).GetScalarProductWith(m_Arc.GetStart() - c) > k_NullArea)
      return 0.0;
    if (m_ToEnd && m_ToEnd->Contains(p, k_NullUnit) && (p - c).GetScalarProductWith(m_Arc.GetEnd() - c) > k_NullArea)
      return 1.0;
    return m_StartAzimuth.GetAngleTo((p - c).GetAzimuth(), m_Orientation).GetRatio(m_Angle);
  }

private:
  const Arc& m_Arc;
  bool m_Straight;
  Point m_Center;
  std::optional<Line> m_ToStart, m_ToEnd;
  Azimuth m_StartAzimuth;
  int m_Orientation = 0;
  Angle m_Angle;
};

// The cut points in order along the arc, framed by its start and end, exact
// repeats removed.
std::vector<Point> FramedCutPoints(const Arc& arc, std::vector<Point> inner) {
  // The arc's own ends frame the points already. Left among them, an end
  // would be sorted by its rate like any other point: a point a hair from
  // it can round to the same rate and come first, and the end would then
  // be cut in again after it (a piece back to the start).
  inner.erase(std::remove_if(inner.begin(), inner.end(),
                             [&](const Point& p) { return p == arc.GetStart() || p == arc.GetEnd(); }),
              inner.end());
  if (inner.size() > 1) {
    // Each point's rate is found once. The sort sees the same comparisons
    // as one by ArcPointOrder, so equal rates end in the same order.
    const RateOnArc rate(arc);
    std::vector<std::pair<double, Point>> keyed;
    keyed.reserve(inner.size());
    for (const Point& p : inner) {
      const double r = rate(p);
      QUO_ASSERT_TEXT(0.0 <= r, "0.0 <= ra1");
      keyed.emplace_back(r, p);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (size_t i = 0; i < keyed.size(); ++i) inner[i] = keyed[i].second;
  }
  std::vector<Point> ends;
  ends.reserve(inner.size() + 2);
  ends.push_back(arc.GetStart());
  AppendTo_T(ends, inner);
  ends.push_back(arc.GetEnd());
  EraseAdjacentDuplicatePoints_T(ends);
  return ends;
}

// The piece of the arc's circle from a to b in the arc's direction, built
// with the arc's own radius. Cut points found within an accuracy lie a little
// off the circle; a piece rebuilt around the centre alone would take their
// unequal distances from it as a fault and come out straight.
//
// The height is r + d for the piece on the far side of the centre and
// (c/2)^2 / (r + d) for the near one (r - d without the cancellation), d
// being the centre's distance to the chord, measured from the centre itself:
// r - sqrt(r^2 - c^2/4) keeps only half the digits near a half circle (the
// square root of a difference near 0). Where an end lies off the circle
// (beyond the rounding of the radius and of the places), the piece keeps the
// radius, d = sqrt((r - c/2)(r + c/2)), as long as that moves its middle by
// no more than the ends are off; else (near a half circle, where an end
// 1e-6 off moved the middle by the root of that times the radius, some
// 3e-3) its centre is the circle's centre moved onto the chord's bisector,
// r its distance from the ends.
Arc PieceOnCircle(const Point& a, const Point& b, int dir, const Point& center, const Unit& radius) {
  const double cx = b.m_X - a.m_X, cy = b.m_Y - a.m_Y;
  const double c2 = cx * cx + cy * cy;
  const double r = radius.GetValue();
  if (c2 == 0 || !(r > 0) || !std::isfinite(r)) return Arc(Segment(a, b), radius, dir, false);
  const double c = std::sqrt(c2);
  // Positive when the centre lies left of a -> b.
  const double left = (cx * (center.m_Y - a.m_Y) - cy * (center.m_X - a.m_X)) / c;
  // The piece runs on the near side of the centre when it turns towards it.
  const bool near_side = dir == k_CCW ? left >= 0 : left <= 0;
  const double ra = std::hypot(a.m_X - center.m_X, a.m_Y - center.m_Y);
  const double rb = std::hypot(b.m_X - center.m_X, b.m_Y - center.m_Y);
  // Rounding of the radius and of the ends' places: points of the circle
  // near 1000 lie some 1e-13 off a circle of radius 0.5, and taken for
  // points off it, the halves of a full circle came out 3e-7 off it.
  const double rounding =
      1e-13 * r + 16 * DBL_EPSILON *
                      (std::max(std::fabs(center.m_X), std::fabs(center.m_Y)) +
                       std::max({std::fabs(a.m_X), std::fabs(a.m_Y), std::fabs(b.m_X), std::fabs(b.m_Y)}));
  double d = std::fabs(left), rp = r;
  if (std::fabs(ra - r) <= rounding && std::fabs(rb - r) <= rounding) {
    d = std::min(d, r);
  } else {
    const double half = std::min(0.5 * c, r);
    const double kept = std::sqrt((r - half) * (r + half));
    if (std::fabs(kept - d) <= std::max(std::fabs(ra - r), std::fabs(rb - r)))
      d = kept;
    else
      rp = std::hypot(d, 0.5 * c);
  }
  const double h = near_side ? 0.25 * c2 / (rp + d) : rp + d;
  return Arc(Segment(a, b), Unit(dir == k_CCW ? -h : h));
}

}  // namespace

std::vector<Arc> Arc::Split(const std::vector<Point>& points) const {
  if (points.empty()) return {*this};
  if (m_Height == k_NullUnit) return SegmentsToArcs(m_Chord.Split(points));
  const Point center = GetCenter();
  const int dir = GetOrientation();
  std::vector<Point> inner;
  inner.reserve(points.size() + 2);
  for (const Point& p : points)
    if (IsFullCircle() || IsInAngularSpan_G(p, center, GetStart(), GetEnd(), dir)) inner.push_back(p);
  const std::vector<Point> ends = FramedCutPoints(*this, inner);
  if (ends.size() <= 2) return {*this};
  QUO_ASSERT_TEXT(ends.front() == GetStart() && ends.back() == GetEnd(),
                  "ends.front() == GetStart() && ends.back() == GetEnd()");
  const Unit radius = GetRadius();
  std::vector<Arc> ret;
  ret.reserve(ends.size() - 1);
  for (size_t j = 0; j + 1 < ends.size(); ++j) {
    const Arc a = PieceOnCircle(ends[j], ends[j + 1], dir, center, radius);
    QUO_ASSERT_TEXT(a.GetStart() == ends[j] && a.GetEnd() == ends[j + 1],
                    "a.GetStart() == ends[j] && a.GetEnd() == ends[j+1]");
    ret.push_back(a);
  }
  QUO_ASSERT_TEXT(ret.front().GetStart() == GetStart(), "ret.front().GetStart() == GetStart()");
  QUO_ASSERT_TEXT(ret.back().GetEnd() == GetEnd(), "ret.back().GetEnd() == GetEnd()");
  return ret;
}

namespace {

// The pieces between consecutive framed points, on the arc's circle (its
// radius) in its direction; a piece within the accuracy of straight becomes
// straight. The cut at points reports a whole circle among the pieces with
// its own text.
std::vector<Arc> MakePieces(const Arc& arc, const std::vector<Point>& ends, const Unit& accuracy,
                            const char* circle_text = "!a.IsCircumference(NULL)") {
  QUO_ASSERT_TEXT(ends.front() == arc.GetStart() && ends.back() == arc.GetEnd(),
                  "ends.front() == GetStart() && ends.back() == GetEnd()");
  const Point center = arc.GetCenter();
  const int dir = arc.GetOrientation();
  const Unit radius = arc.GetRadius();
  std::vector<Arc> ret;
  ret.reserve(ends.size() - 1);
  for (size_t j = 0; j + 1 < ends.size(); ++j) {
    Arc a = PieceOnCircle(ends[j], ends[j + 1], dir, center, radius);
    if (a.GetHeight().GetAbs() <= accuracy) a = Arc(Segment(ends[j], ends[j + 1]));
    QUO_ASSERT_TEXT(a.GetStart() == ends[j] && a.GetEnd() == ends[j + 1],
                    "a.GetStart() == ends[j] && a.GetEnd() == ends[j+1]");
    QUO_ASSERT_TEXT(!a.IsCircumference(nullptr), circle_text);
    ret.push_back(a);
  }
  QUO_ASSERT_TEXT(ret.front().GetStart() == arc.GetStart(), "ret.front().GetStart() == GetStart()");
  QUO_ASSERT_TEXT(ret.back().GetEnd() == arc.GetEnd(), "ret.back().GetEnd() == GetEnd()");
  QUO_ASSERT_TEXT(IsPolyArcSequence_G(ret, k_Open), "IsPolyArcSequence_G (ret, k_Open)");
  return ret;
}

// GetDistanceTo(p, bound) <= accuracy && IsInSpan(p, k_NullUnit) of a
// curved arc short of a full circle, its box and circle found once: the
// same steps in the same order as those calls take, so the same answers.
class NearAndInSpan {
public:
  NearAndInSpan(const Arc& arc, const Unit& bound, const Unit& accuracy)
      : m_Arc(arc),
        m_Bound(bound),
        m_Accuracy(accuracy),
        m_Box(GetExpandedBoundingBox_T(arc, bound)),
        m_Circle(arc.GetCircumference()),
        m_Dir(arc.GetOrientation()) {
    QUO_ASSERT(bound >= k_NullUnit);
  }
  bool operator()(const Point& p) const { return Distance(p) <= m_Accuracy && InSpan(p); }

private:
  bool InSpan(const Point& p) const {
    if (m_Arc.IsEndPoint(p, k_NullUnit)) return true;
    const Point& c = m_Circle.GetCenter();
    if (p.IsInsideCircle(c, k_NullUnit)) return true;
    return IsInAngularSpan_G(p, c, m_Arc.GetStart(), m_Arc.GetEnd(), m_Dir);
  }
  Unit Distance(const Point& p) const {
    if (m_Bound == k_NullUnit) return m_Bound;
    if (m_Arc.IsEndPoint(p, k_NullUnit)) return k_NullUnit;
    if (!m_Box.Contains(p)) return m_Bound;
    if (InSpan(p)) {
      const Unit d = GetArcCircleOffset_G(m_Arc, p).m_Distance.GetAbs();
      return d < m_Bound ? d : m_Bound;
    }
    return m_Arc.GetEnd().GetDistanceTo(p, m_Arc.GetStart().GetDistanceTo(p, m_Bound));
  }
  const Arc& m_Arc;
  Unit m_Bound, m_Accuracy;
  Box m_Box;
  Circumference m_Circle;
  int m_Dir;
};

}  // namespace

std::vector<Arc> Arc::Split(const std::vector<Point>& points, const Unit& accuracy) const {
  if (points.empty()) return {*this};
  if (IsSegment(accuracy)) return SegmentsToArcs(m_Chord.Split(points, accuracy));
  if (IsFullCircle()) {
    Point opposite = GetStart() + (GetCenter() - GetStart()) * 2.0;
    const OptionalValue_T<Point> near = Point::FindNearestInList(opposite, points, accuracy);
    if (near.m_Success) opposite = near.m_Value;
    const int dir = GetOrientation();
    const Point center = GetCenter();
    // The halves on the circle itself: a half's height found from the chord
    // alone (r + sqrt(r² - c²/4)) is off by the root of a rounding, which
    // moves the half's circle by about 1e-8 of the radius.
    const Unit radius = GetRadius();
    std::vector<Arc> ret = PieceOnCircle(GetStart(), opposite, dir, center, radius).Split(points, accuracy);
    AppendTo_T(ret, PieceOnCircle(opposite, GetStart(), dir, center, radius).Split(points, accuracy));
    QUO_ASSERT_TEXT(IsPolyArcSequence_G(ret, k_Closed), "IsPolyArcSequence_G (ret, k_Closed)");
    return ret;
  }
  const Unit bound = accuracy + accuracy.GetEpsilon();
  std::vector<Point> inner;
  inner.reserve(points.size() + 2);
  if (!IsSegment(k_NullUnit) && GetStart() != GetEnd()) {
    const NearAndInSpan keep(*this, bound, accuracy);
    for (const Point& p : points)
      if (keep(p)) inner.push_back(p);
  } else {
    for (const Point& p : points)
      if (GetDistanceTo(p, bound) <= accuracy && IsInSpan(p, k_NullUnit)) inner.push_back(p);
  }
  const std::vector<Point> ends = FramedCutPoints(*this, inner);
  if (ends.size() <= 2) return {*this};
  return MakePieces(*this, ends, accuracy);
}

OptionalValue_T<std::vector<Arc>> Arc::SplitAtPoints(const PointTree& tree, const Unit& accuracy,
                                                     bool straighten) const {
  const Box grown = GetBBox().GetExpanded(accuracy);
  if (!grown.OverlapsWith(tree.GetBBox()) || !IntersectsAnyPointOf(tree, accuracy))
    return OptionalValue_T<std::vector<Arc>>(false, {*this});
  if (IsSegment(k_NullUnit)) {
    const OptionalValue_T<std::vector<Segment>> s = m_Chord.SplitAtPoints(tree, accuracy);
    if (!s.m_Success) return OptionalValue_T<std::vector<Arc>>(false, {*this});
    return OptionalValue_T<std::vector<Arc>>(true, SegmentsToArcs(s.m_Value));
  }
  const Unit bound = accuracy + accuracy.GetEpsilon();
  std::vector<Point> inner;
  for (auto it = tree.BeginInBox(grown, 1); it != tree.End(); ++it) {
    const Point& p = *it;
    if (!grown.Contains(p) || !IntersectsWith(p, accuracy)) continue;
    if (GetDistanceTo(p, bound) > accuracy || !IsInSpan(p, accuracy * 2.0)) continue;
    inner.push_back(p);
  }
  const std::vector<Point> ends = FramedCutPoints(*this, inner);
  if (ends.size() <= 2) return OptionalValue_T<std::vector<Arc>>(false, {*this});
  std::vector<Arc> pieces = MakePieces(*this, ends, straighten ? accuracy : k_NullUnit, "!a.IsCircumference (NULL)");
  const bool cut = !(pieces.size() == 1 && pieces.front() == *this);
  return OptionalValue_T<std::vector<Arc>>(cut, cut ? pieces : std::vector<Arc>{*this});
}

// End points and snapping

std::vector<Point> GetArcEndPoints_G(const std::vector<Arc>& arcs, bool unique) {
  std::vector<Point> ret;
  ret.reserve(arcs.size() * 2);
  if (unique) {
    // In a chain most ends are the next arc's start: those are left out
    // before the sort, which does not change the distinct points.
    std::vector<Point> odd;
    for (size_t i = 0; i < arcs.size(); ++i) {
      for (const Point* p : {&arcs[i].GetStart(), &arcs[i].GetEnd()}) {
        if (!IsFinite(*p)) odd.push_back(*p);
        else if (p == &arcs[i].GetStart() || *p != arcs[i + 1 < arcs.size() ? i + 1 : 0].GetStart()) ret.push_back(*p);
      }
    }
    std::sort(ret.begin(), ret.end());
    EraseAdjacentDuplicatePoints_T(ret);
    AppendTo_T(ret, odd);
    return ret;
  }
  for (const Arc& a : arcs) {
    ret.push_back(a.GetStart());
    ret.push_back(a.GetEnd());
  }
  return ret;
}

std::vector<Point> GetSortedArcEndPoints_G(const std::vector<Arc>& arcs) { return GetArcEndPoints_G(arcs, true); }

namespace {

// Whether no indexed point can lie within `reach` plus rounding of p in x.
bool IsFarInX(const PointIndex& index, const Point& p, double reach) {
  if (!IsFinite(p)) return false;
  const double margin = reach + RoundingBound(std::fabs(p.m_X) + std::fabs(p.m_Y));
  return !index.MayHaveXIn(p.m_X - margin, p.m_X + margin);
}

// Each arc's ends moved onto the nearest indexed point within the accuracy,
// in place; `boxes`, when given, holds the arcs' exact boxes and is kept in
// step with the arcs that move.
void SnapArcsToPointsInPlace(std::vector<Arc>& arcs, const std::vector<Point>& points, const PointIndex& index,
                             const Unit& accuracy, bool* changed, std::vector<Box>* boxes) {
  const Unit reach = accuracy.GetAbs() * 2.0;
  std::vector<size_t> ids;
  std::vector<Point> near;
  // In a chain an arc starts where the one before ended: the answer for
  // that point is kept for the next arc.
  Point last_end;
  bool last_end_far = false, last_known = false;
  for (size_t k = 0; k < arcs.size(); ++k) {
    Arc& a = arcs[k];
    const bool start_far = last_known && a.GetStart() == last_end ? last_end_far
                                                                   : IsFarInX(index, a.GetStart(), reach.GetValue());
    last_known = false;
    if (start_far) {
      last_end = a.GetEnd();
      last_end_far = IsFarInX(index, last_end, reach.GetValue());
      last_known = true;
      if (last_end_far) continue;
    }
    // Only points near an end can take it; the others are left out of the
    // search, which does not change its answer.
    const Box near_start = a.GetStart().GetBBox().GetExpanded(reach + a.GetStart().GetEpsilon());
    const Box near_end = a.GetEnd().GetBBox().GetExpanded(reach + a.GetEnd().GetEpsilon());
    ids.clear();
    index.AppendIn(near_start, ids);
    index.AppendIn(near_end, ids);
    if (ids.empty()) continue;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    near.clear();
    bool start_there = false, end_there = false;
    for (size_t i : ids) {
      near.push_back(points[i]);
      start_there = start_there || points[i] == a.GetStart();
      end_there = end_there || points[i] == a.GetEnd();
    }
    // Both ends are points of the list themselves: the nearest point to each
    // is at distance 0, so snapping would move nothing.
    if (start_there && end_there && accuracy >= k_NullUnit) continue;
    bool moved = false;
    const Arc snapped = a.SnapToPoints(near, accuracy, &moved);
    if (!moved) continue;
    a = snapped;
    if (boxes) (*boxes)[k] = a.GetBBox();
    if (changed) *changed = true;
  }
}

}  // namespace

std::vector<Arc> SnapArcsToPoints_G(const std::vector<Arc>& arcs, const std::vector<Point>& points,
                                    const Unit& accuracy, bool* changed) {
  std::vector<Arc> ret = arcs;
  if (points.empty()) return ret;
  SnapArcsToPointsInPlace(ret, points, PointIndex(points), accuracy, changed, nullptr);
  return ret;
}

namespace {

// Arcs grouped by chord (either direction), for the snapping of heights:
// a hash of the chords' exact end points, each group a chain through the
// arcs in the order they were added (no list allocated per chord).
class ChordIndex {
public:
  void Reserve(size_t n) {
    m_Arcs.reserve(n);
    m_Next.reserve(n);
    m_Chains.reserve(n);
    Rehash(n);
  }
  void Add(const Arc& a) {
    if (!HasFiniteChord(a)) return;
    const size_t k = m_Arcs.size();
    m_Arcs.push_back(a);
    m_Next.push_back(k_None);
    if (2 * (m_Chains.size() + 1) > m_Slots.size()) Rehash(2 * m_Chains.size() + 2);
    size_t& slot = m_Slots[FindSlot(ChordKey(a))];
    if (slot == k_None) {
      slot = m_Chains.size();
      m_Chains.push_back(Chain{k, k});
      return;
    }
    Chain& chain = m_Chains[slot];
    m_Next[chain.m_Last] = k;
    chain.m_Last = k;
  }
  // The arcs over the arc's chord or its reverse, in the order they were
  // added, into `out`; false when there are none.
  bool Find(const Arc& a, std::vector<Arc>& out) const {
    if (m_Chains.empty() || !HasFiniteChord(a)) return false;
    const size_t slot = m_Slots[FindSlot(ChordKey(a))];
    if (slot == k_None) return false;
    out.clear();
    for (size_t k = m_Chains[slot].m_First; k != k_None; k = m_Next[k]) out.push_back(m_Arcs[k]);
    return true;
  }

private:
  static constexpr size_t k_None = ~size_t{0};
  struct Chain {
    size_t m_First, m_Last;
  };
  // Equal points hash equally (+0.0 and -0.0 alike: adding 0.0 makes both +0.0).
  static std::uint64_t Bits(double v) {
    v += 0.0;
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
  }
  static size_t Hash(const std::pair<Point, Point>& k) {
    std::uint64_t h = Bits(k.first.m_X);
    for (const double v : {k.first.m_Y, k.second.m_X, k.second.m_Y}) h = (h ^ Bits(v)) * 0x9E3779B97F4A7C15ull + (h >> 29);
    return static_cast<size_t>(h ^ (h >> 32));
  }
  // The position of the key in the open-addressed table of chains: the one
  // holding its chain's index, or the free one where it would go. Keys
  // compare as points do.
  size_t FindSlot(const std::pair<Point, Point>& key) const {
    const size_t mask = m_Slots.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      const size_t v = m_Slots[i];
      if (v == k_None || ChordKey(m_Arcs[m_Chains[v].m_First]) == key) return i;
    }
  }
  void Rehash(size_t expected) {
    size_t capacity = 16;
    while (capacity < 2 * expected + 2) capacity <<= 1;
    if (capacity <= m_Slots.size()) return;
    m_Slots.assign(capacity, k_None);
    const size_t mask = capacity - 1;
    for (size_t c = 0; c < m_Chains.size(); ++c) {
      size_t i = Hash(ChordKey(m_Arcs[m_Chains[c].m_First])) & mask;
      while (m_Slots[i] != k_None) i = (i + 1) & mask;
      m_Slots[i] = c;
    }
  }
  std::vector<size_t> m_Slots;
  std::vector<Chain> m_Chains;
  std::vector<Arc> m_Arcs;
  std::vector<size_t> m_Next;
};

Arc SnapToIndexed(const Arc& a, const ChordIndex& index, const Unit& accuracy, bool* changed) {
  thread_local std::vector<Arc> same;
  if (!index.Find(a, same)) return a;
  bool replaced = false;
  const Arc ret = a.SnapToArcs(same, accuracy, &replaced);
  if (replaced && changed) *changed = true;
  return ret;
}

}  // namespace

namespace {

// Open addressing from pairs of 64-bit keys to indices, for the exact
// lookups below (no entry is ever removed).
class PairTable {
public:
  explicit PairTable(size_t expected) {
    size_t capacity = 16;
    while (capacity < 2 * expected + 2) capacity <<= 1;
    m_Slots.assign(capacity, -1);
    m_Keys.reserve(expected);
  }
  // The index stored for the key, or -1.
  long Find(std::uint64_t k1, std::uint64_t k2) const {
    for (size_t i = Slot(k1, k2);; i = (i + 1) & (m_Slots.size() - 1)) {
      const long v = m_Slots[i];
      if (v < 0) return -1;
      const auto& key = m_Keys[static_cast<size_t>(v)];
      if (key.first == k1 && key.second == k2) return v;
    }
  }
  // The index of the key, added as the next index when new.
  long Insert(std::uint64_t k1, std::uint64_t k2) {
    if (2 * (m_Keys.size() + 1) > m_Slots.size()) Grow();
    for (size_t i = Slot(k1, k2);; i = (i + 1) & (m_Slots.size() - 1)) {
      const long v = m_Slots[i];
      if (v < 0) {
        m_Slots[i] = static_cast<long>(m_Keys.size());
        m_Keys.emplace_back(k1, k2);
        return m_Slots[i];
      }
      const auto& key = m_Keys[static_cast<size_t>(v)];
      if (key.first == k1 && key.second == k2) return v;
    }
  }

private:
  size_t Slot(std::uint64_t k1, std::uint64_t k2) const {
    std::uint64_t h = k1 * 0x9E3779B97F4A7C15ull ^ (k2 + 0x632BE59BD9B4E019ull + (k1 << 6) + (k1 >> 2));
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<size_t>(h) & (m_Slots.size() - 1);
  }
  void Grow() {
    std::vector<long> slots(m_Slots.size() * 2, -1);
    m_Slots.swap(slots);
    for (size_t v = 0; v < m_Keys.size(); ++v) {
      size_t i = Slot(m_Keys[v].first, m_Keys[v].second);
      while (m_Slots[i] >= 0) i = (i + 1) & (m_Slots.size() - 1);
      m_Slots[i] = static_cast<long>(v);
    }
  }
  std::vector<long> m_Slots;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> m_Keys;
};

// The bits of a coordinate, the same for 0 and -0 (equal points, equal keys).
std::uint64_t KeyOf(double v) {
  const double normal = v + 0.0;
  std::uint64_t bits;
  std::memcpy(&bits, &normal, sizeof bits);
  return bits;
}

// The distinct end points of a set of arcs (in the order first met), with
// exact membership.
class EndSet {
public:
  explicit EndSet(const std::vector<Arc>& arcs) : m_Table(arcs.size() + 1) {
    m_Points.reserve(arcs.size() + 1);
    for (size_t i = 0; i < arcs.size(); ++i) {
      const Arc& a = arcs[i];
      Add(a.GetStart());
      // In a chain most ends are the next arc's start, added with it.
      if (a.GetEnd() != arcs[i + 1 < arcs.size() ? i + 1 : 0].GetStart()) Add(a.GetEnd());
    }
  }
  bool IsAllFinite() const { return m_AllFinite; }
  bool Contains(const Point& p) const {
    return IsFinite(p) && m_Table.Find(KeyOf(p.m_X), KeyOf(p.m_Y)) >= 0;
  }
  const std::vector<Point>& GetPoints() const { return m_Points; }

private:
  void Add(const Point& p) {
    if (!IsFinite(p)) m_AllFinite = false;
    else if (m_Table.Insert(KeyOf(p.m_X), KeyOf(p.m_Y)) == static_cast<long>(m_Points.size())) m_Points.push_back(p);
  }
  PairTable m_Table;
  std::vector<Point> m_Points;
  bool m_AllFinite = true;
};

// GetCoincidentPoints_G of the sorted distinct end points of two sets (as
// GetSortedArcEndPoints_G gives them). Only points within the accuracy of a
// point of the other set take part in it, and they take part in the same
// order without the others: cells of a hashed grid find them. Fails where
// the sets have points that are not finite, or the grid would not hold them.
OptionalValue_T<std::vector<Point>> GetCoincidentEnds(const EndSet& set1, const EndSet& set2,
                                                      const Unit& accuracy) {
  using Result = OptionalValue_T<std::vector<Point>>;
  const double a = std::fabs(accuracy.GetValue());
  if (!std::isfinite(a) || !set1.IsAllFinite() || !set2.IsAllFinite()) return {};
  const std::vector<Point>& pts1 = set1.GetPoints();
  const std::vector<Point>& pts2 = set2.GetPoints();
  if (pts1.empty() || pts2.empty()) return Result(true, {});
  // Wide enough for every pair within the accuracy, also where squares of
  // tiny distances vanish; cells about as wide as the points' spacing.
  const double w = std::max(2.0 * a, 1e-150);
  Box extent = GetBox_G(pts2);
  const double spread = std::max(extent.GetWidth(), extent.GetHeight());
  const double cell = std::max(2 * w, spread / static_cast<double>(pts2.size()));
  const double x0 = extent.GetXRange().GetRawMin(), y0 = extent.GetYRange().GetRawMin();
  const double inverse = 1 / cell;
  const double limit = 1e15;
  auto cell_of = [&](double v, double origin) { return std::floor((v - origin) * inverse); };
  auto key_of = [](double c) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(c)); };
  // Points of the second set by cell, chained.
  PairTable cells(pts2.size());
  std::vector<long> head, next(pts2.size(), -1);
  head.reserve(pts2.size());
  for (size_t j = 0; j < pts2.size(); ++j) {
    const double cx = cell_of(pts2[j].m_X, x0), cy = cell_of(pts2[j].m_Y, y0);
    if (!(std::fabs(cx) < limit && std::fabs(cy) < limit)) return {};
    const long c = cells.Insert(key_of(cx), key_of(cy));
    if (c == static_cast<long>(head.size())) head.push_back(-1);
    next[j] = head[static_cast<size_t>(c)];
    head[static_cast<size_t>(c)] = static_cast<long>(j);
  }
  const Area acc2 = accuracy.GetSquare();
  std::vector<char> near1(pts1.size(), 0), near2(pts2.size(), 0);
  for (size_t i = 0; i < pts1.size(); ++i) {
    const Point& p = pts1[i];
    const double cx0 = cell_of(p.m_X - w, x0), cx1 = cell_of(p.m_X + w, x0);
    const double cy0 = cell_of(p.m_Y - w, y0), cy1 = cell_of(p.m_Y + w, y0);
    if (!(std::fabs(cx0) < limit && std::fabs(cx1) < limit && std::fabs(cy0) < limit && std::fabs(cy1) < limit))
      return {};
    for (double cy = cy0; cy <= cy1; ++cy)
      for (double cx = cx0; cx <= cx1; ++cx) {
        const long c = cells.Find(key_of(cx), key_of(cy));
        if (c < 0) continue;
        for (long j = head[static_cast<size_t>(c)]; j >= 0; j = next[static_cast<size_t>(j)])
          if (acc2 >= p.GetDistanceSquareTo(pts2[static_cast<size_t>(j)])) near1[i] = near2[static_cast<size_t>(j)] = 1;
      }
  }
  std::vector<Point> kept1, kept2;
  for (size_t i = 0; i < pts1.size(); ++i)
    if (near1[i]) kept1.push_back(pts1[i]);
  if (kept1.empty()) return Result(true, {});
  for (size_t j = 0; j < pts2.size(); ++j)
    if (near2[j]) kept2.push_back(pts2[j]);
  std::sort(kept1.begin(), kept1.end());
  std::sort(kept2.begin(), kept2.end());
  return Result(true, GetCoincidentPoints_G(kept1, kept2, accuracy));
}

// SnapArcsToArcs_G in place, given which points are ends of each set. An
// arc can only take an arc over its own chord, whose ends are then ends of
// the other set too; only such arcs are indexed and looked up.
template <class IsArcEnd, class IsOtherEnd>
void SnapArcsToArcsInPlace(std::vector<Arc>& arcs, const std::vector<Arc>& others, IsArcEnd is_arc_end,
                           IsOtherEnd is_other_end, const Unit& accuracy, bool* changed,
                           std::vector<Box>* boxes = nullptr) {
  auto has_ends = [](const Arc& a, const auto& is_end) {
    return HasFiniteChord(a) && is_end(a.GetStart()) && is_end(a.GetEnd());
  };
  ChordIndex index;
  bool indexed = false;
  for (const Arc& o : others) {
    if (!has_ends(o, is_arc_end)) continue;
    index.Add(o);
    indexed = true;
  }
  if (!indexed) return;
  for (size_t k = 0; k < arcs.size(); ++k) {
    Arc& a = arcs[k];
    if (!has_ends(a, is_other_end)) continue;
    const Arc snapped = SnapToIndexed(a, index, accuracy, changed);
    if (snapped == a) continue;
    a = snapped;
    if (boxes) (*boxes)[k] = a.GetBBox();
  }
}

auto IsAmong(const EndSet& set) {
  return [&set](const Point& p) { return set.Contains(p); };
}

}  // namespace

std::vector<Arc> SnapArcsToArcs_G(const std::vector<Arc>& arcs, const std::vector<Arc>& others,
                                  const Unit& accuracy, bool* changed) {
  std::vector<Arc> ret = arcs;
  const EndSet arc_ends(arcs), other_ends(others);
  SnapArcsToArcsInPlace(ret, others, IsAmong(arc_ends), IsAmong(other_ends), accuracy, changed);
  return ret;
}

std::vector<Arc> SnapArcsToEachOther_G(const std::vector<Arc>& arcs, const Unit& accuracy, bool* changed) {
  ChordIndex index;
  index.Reserve(arcs.size());
  std::vector<Arc> ret;
  ret.reserve(arcs.size());
  for (const Arc& a : arcs) {
    ret.push_back(SnapToIndexed(a, index, accuracy, changed));
    index.Add(ret.back());
  }
  return ret;
}

std::vector<Arc> NormalizeArcSet_G(const std::vector<Arc>& arcs, const Unit& accuracy, bool* changed) {
  const std::vector<Point> ends = GetArcEndPoints_G(arcs, true);
  const std::vector<Point> meeting = GetCoincidentPoints_G(ends, accuracy);
  bool any = false;
  const std::vector<Arc> snapped = SnapArcsToPoints_G(arcs, meeting, accuracy, &any);
  std::vector<Arc> ret = SnapArcsToEachOther_G(snapped, accuracy, &any);
  if (any && changed) *changed = true;
  return ret;
}

std::vector<Arc> SnapArcSetToArcSet_G(const std::vector<Arc>& a, const std::vector<Arc>& b, const Unit& accuracy,
                                      bool* changed) {
  const std::vector<Arc> to_points = SnapArcsToPoints_G(a, GetSortedArcEndPoints_G(b), accuracy, changed);
  return SnapArcsToArcs_G(to_points, b, accuracy, changed);
}

namespace {

// The starts of a closed chain of arcs binned by x in about as many slabs as
// there are arcs (counted, then filled): the arcs level with a point.
class StartSlabs {
public:
  StartSlabs(const std::vector<Arc>& arcs, double lo, double hi) : m_Arcs(arcs), m_Lo(lo) {
    m_Count = arcs.size() + 1;
    m_Inverse = hi > lo ? static_cast<double>(m_Count) / (hi - lo) : 0;
    m_First.assign(m_Count + 1, 0);
    m_Items.resize(arcs.size());
    for (const Arc& e : arcs) ++m_First[Slab(e.GetStart().m_X) + 1];
    for (size_t c = 1; c <= m_Count; ++c) m_First[c] += m_First[c - 1];
    std::vector<unsigned> fill(m_First.begin(), m_First.end() - 1);
    for (size_t i = 0; i < arcs.size(); ++i) m_Items[fill[Slab(arcs[i].GetStart().m_X)]++] = static_cast<unsigned>(i);
  }
  bool IsUsable() const { return std::isfinite(m_Inverse); }
  // Calls f(start) for the starts with x within reach of p's (and some more).
  template <class F>
  void ForEachNear(const Point& p, double reach, F&& f) const {
    for (size_t c = Slab(p.m_X - reach), last = Slab(p.m_X + reach); c <= last; ++c)
      for (unsigned k = m_First[c]; k < m_First[c + 1]; ++k) f(m_Arcs[m_Items[k]].GetStart());
  }

private:
  // Never decreasing in x.
  size_t Slab(double x) const {
    const double t = (x - m_Lo) * m_Inverse;
    if (!(t >= 1)) return 0;
    if (t >= static_cast<double>(m_Count - 1)) return m_Count - 1;
    return static_cast<size_t>(t);
  }
  const std::vector<Arc>& m_Arcs;
  double m_Lo, m_Inverse = 0;
  size_t m_Count = 1;
  std::vector<unsigned> m_First, m_Items;
};

// The ends that two closed chains share, when those are all the ends of one
// within the accuracy of the other's and no other end lies near a shared one
// (all finite). Then the meeting points of the two sets are the shared ends
// themselves, and snapping to them moves nothing. Ends within twice the
// accuracy plus rounding count as near. Fails where that is not so.
OptionalValue_T<std::vector<Point>> GetSharedEndsAlone(const std::vector<Arc>& a, const std::vector<Arc>& b,
                                                       const Unit& accuracy) {
  using Result = OptionalValue_T<std::vector<Point>>;
  const double acc = std::fabs(accuracy.GetValue());
  if (!std::isfinite(acc) || a.empty() || b.empty()) return {};
  double lo[2] = {a.front().GetStart().m_X, b.front().GetStart().m_X}, hi[2] = {lo[0], lo[1]}, size = 0;
  const std::vector<Arc>* sets[2] = {&a, &b};
  for (int s = 0; s < 2; ++s) {
    const std::vector<Arc>& set = *sets[s];
    size_t chain_start = 0;
    for (size_t i = 0; i < set.size(); ++i) {
      const Point& p = set[i].GetStart();
      if (!IsFinite(p)) return {};
      // Only closed chains, one after another (a set of several contours):
      // then the starts are all the ends.
      const bool joined = i + 1 < set.size() && set[i].GetEnd() == set[i + 1].GetStart();
      if (!joined) {
        if (set[i].GetEnd() != set[chain_start].GetStart()) return {};
        chain_start = i + 1;
      }
      size = std::max(size, std::max(std::fabs(p.m_X), std::fabs(p.m_Y)));
      lo[s] = std::min(lo[s], p.m_X);
      hi[s] = std::max(hi[s], p.m_X);
    }
  }
  // Far from overflow, so that a shared point is its own middle point.
  if (!(size < 1e300)) return {};
  const double reach = 2 * acc + RoundingBound(4 * size);
  auto near = [reach](const Point& p, const Point& q) {
    return std::fabs(q.m_X - p.m_X) <= reach && std::fabs(q.m_Y - p.m_Y) <= reach;
  };
  const StartSlabs in_b(b, lo[1], hi[1]);
  if (!in_b.IsUsable()) return {};
  std::vector<Point> shared;
  bool clean = true;
  for (const Arc& e : a) {
    const Point& p = e.GetStart();
    in_b.ForEachNear(p, reach, [&](const Point& q) {
      if (!near(p, q)) return;
      if (q != p) clean = false;
      else if (shared.empty() || shared.back() != p) shared.push_back(p);
    });
    if (!clean) return {};
  }
  if (shared.empty()) return Result(true, shared);
  std::sort(shared.begin(), shared.end());
  shared.erase(std::unique(shared.begin(), shared.end()), shared.end());
  // No other end of either set near a shared one.
  const StartSlabs in_a(a, lo[0], hi[0]);
  if (!in_a.IsUsable()) return {};
  for (const Point& p : shared) {
    auto alone = [&](const Point& q) {
      if (q != p && near(p, q)) clean = false;
    };
    in_a.ForEachNear(p, reach, alone);
    in_b.ForEachNear(p, reach, alone);
    if (!clean) return {};
  }
  return Result(true, shared);
}

// SnapArcSetsMutually_G keeping the arcs' exact boxes, when given, in step.
void SnapArcSetsMutuallyBoxed(std::vector<Arc>& a, std::vector<Arc>& b, const Unit& accuracy, bool* changed,
                              std::vector<Box>* boxes_a, std::vector<Box>* boxes_b) {
  // Mostly the sets share some ends (where they were cut) and have no other
  // ends near each other: only the arcs between shared ends can snap.
  const OptionalValue_T<std::vector<Point>> shared = GetSharedEndsAlone(a, b, accuracy);
  if (shared.m_Success) {
    if (shared.m_Value.empty()) return;
    auto is_shared = [&shared](const Point& p) {
      return std::binary_search(shared.m_Value.begin(), shared.m_Value.end(), p);
    };
    SnapArcsToArcsInPlace(a, b, is_shared, is_shared, accuracy, changed, boxes_a);
    return;
  }
  std::optional<EndSet> ends_a(std::in_place, a), ends_b(std::in_place, b);
  OptionalValue_T<std::vector<Point>> meeting = GetCoincidentEnds(*ends_a, *ends_b, accuracy);
  if (!meeting.m_Success)
    meeting.m_Value = GetCoincidentPoints_G(GetSortedArcEndPoints_G(a), GetSortedArcEndPoints_G(b), accuracy);
  if (!meeting.m_Value.empty()) {
    const PointIndex index(meeting.m_Value);
    bool moved_a = false, moved_b = false;
    SnapArcsToPointsInPlace(a, meeting.m_Value, index, accuracy, &moved_a, boxes_a);
    SnapArcsToPointsInPlace(b, meeting.m_Value, index, accuracy, &moved_b, boxes_b);
    if (moved_a) ends_a.emplace(a);
    if (moved_b) ends_b.emplace(b);
    if ((moved_a || moved_b) && changed) *changed = true;
  }
  SnapArcsToArcsInPlace(a, b, IsAmong(*ends_a), IsAmong(*ends_b), accuracy, changed, boxes_a);
}

}  // namespace

void SnapArcSetsMutually_G(std::vector<Arc>& a, std::vector<Arc>& b, const Unit& accuracy, bool* changed) {
  SnapArcSetsMutuallyBoxed(a, b, accuracy, changed, nullptr, nullptr);
}

// Crossings

std::vector<Arc> GetIntersectionsWithSet_G(const Arc& arc, const std::vector<Arc>& arcs, const Unit& accuracy) {
  std::vector<Arc> ret;
  for (const Arc& other : arcs) AppendTo_T(ret, ToArcVector_G(arc.GetIntersectionsWith(other, accuracy)));
  return ret;
}

namespace {

// Whether the part is anything but a point that is exactly an end of both arcs.
bool IsInnerCrossing(const Arc& part, const Arc& a1, const Arc& a2, const Unit& accuracy) {
  Point p;
  if (!part.IsPoint(accuracy, &p)) return true;
  return !a1.IsEndPoint(p, k_NullUnit) || !a2.IsEndPoint(p, k_NullUnit);
}

}  // namespace

bool HasInnerCrossings_G(const std::vector<Arc>& arcs, const Unit& accuracy) {
  if (arcs.size() < 2) return false;
  for (const auto& [i, j] : GetOverlappingPairs(GrownBoxes(arcs, accuracy), nullptr)) {
    if (!arcs[i].IntersectsWith(arcs[j], accuracy)) continue;
    for (const Arc& part : ToArcVector_G(arcs[i].GetIntersectionsWith(arcs[j], accuracy)))
      if (IsInnerCrossing(part, arcs[i], arcs[j], accuracy)) return true;
  }
  return false;
}

std::vector<Arc> GetSelfIntersections_G(const std::vector<Arc>& arcs, const Unit& accuracy) {
  std::vector<Arc> ret;
  if (arcs.size() < 2) return ret;
  // One pass over the pairs: the parts are gathered while looking for an
  // inner crossing (HasInnerCrossings_G's test), and dropped when none is.
  bool inner = false;
  for (const auto& [i, j] : GetOverlappingPairs(GrownBoxes(arcs, accuracy), nullptr)) {
    const std::vector<Arc> parts = ToArcVector_G(arcs[i].GetIntersectionsWith(arcs[j], accuracy));
    if (parts.empty()) continue;
    if (!inner && arcs[i].IntersectsWith(arcs[j], accuracy)) {
      for (const Arc& part : parts)
        if (IsInnerCrossing(part, arcs[i], arcs[j], accuracy)) inner = true;
    }
    AppendTo_T(ret, parts);
  }
  if (!inner) ret.clear();
  return ret;
}

// Splitting sets

namespace {

// SplitArcsAtPoints_G for points known to be there, given the arcs' exact
// boxes.
std::vector<Arc> SplitArcsAtIndexedPoints(const std::vector<Arc>& arcs, const std::vector<Box>& boxes,
                                          const std::vector<Point>& points, const PointIndex& index,
                                          const Unit& accuracy, bool* changed) {
  const Box all = GetBox_G(points).GetExpanded(accuracy);
  std::vector<Arc> ret;
  // Mostly each point cuts one arc in two.
  ret.reserve(arcs.size() + points.size() + 8);
  std::vector<Point> near;
  std::vector<size_t> ids;
  for (size_t k = 0; k < arcs.size(); ++k) {
    const Arc& a = arcs[k];
    if (!boxes[k].OverlapsWith(all)) {
      ret.push_back(a);
      continue;
    }
    // Points farther than the accuracy from the arc take no part in its cut,
    // so only those near its box are handed on. Some arcs change as soon as
    // any point is given (a full circle is halved, a nearly straight arc
    // straightened), so a far point stands in when none is near; any other
    // arc stays as it is then.
    const Box& box = boxes[k];
    const double margin =
        2 * std::fabs(accuracy.GetValue()) + RoundingBound(std::fabs(box.GetMinX()) + std::fabs(box.GetMaxX()) +
                                                            std::fabs(box.GetMinY()) + std::fabs(box.GetMaxY()));
    if (IsUsable(box) && !index.MayHaveXIn(box.GetMinX() - margin, box.GetMaxX() + margin)) near.clear();
    else index.PointsIn(GrownBox(box, accuracy), near, ids);
    if (near.empty()) {
      if (!a.IsFullCircle() && !a.IsSegment(accuracy)) {
        ret.push_back(a);
        continue;
      }
      near.push_back(points.front());
    }
    const std::vector<Arc> pieces = a.Split(near, accuracy);
    if (pieces.size() > 1 && changed) *changed = true;
    AppendTo_T(ret, pieces);
  }
  return ret;
}

box_grid::WorkVector<Box> GrownBoxes(const std::vector<Box>& exact, const Unit& accuracy) {
  box_grid::WorkVector<Box> boxes(box_grid::WorkMemory());
  boxes.reserve(exact.size());
  for (const Box& b : exact) boxes.push_back(GrownBox(b, accuracy));
  return boxes;
}

}  // namespace

std::vector<Arc> SplitArcsAtPoints_G(const std::vector<Arc>& arcs, const std::vector<Point>& points,
                                     const Unit& accuracy, bool* changed) {
  if (points.empty()) return arcs;
  return SplitArcsAtIndexedPoints(arcs, GetArcBoxes_G(arcs), points, PointIndex(points), accuracy, changed);
}

std::vector<Arc> SplitArcSetAtCrossings_G(const std::vector<Arc>& arcs, const Unit& accuracy, bool* changed) {
  const std::vector<Arc> parts = GetSelfIntersections_G(arcs, accuracy);
  const std::vector<Point> points = MergeCoincidentPoints_G(GetArcEndPoints_G(parts, true), accuracy);
  return SplitArcsAtPoints_G(arcs, points, accuracy, changed);
}

void SplitArcSetsMutually_G(std::vector<Arc>& a, std::vector<Arc>& b, const Unit& accuracy, bool* changed) {
  SplitArcSetsMutually_G(a, b, GetArcBoxes_G(a), GetArcBoxes_G(b), accuracy, changed);
}

namespace {

// The intersection parts of x and y appended to `parts`, and the ends of
// either that lie on the other away from those parts to `on_other`; whether
// the two meet at all. Where two arcs run together or touch, the parts found
// end at the cuts, but either arc may have a vertex on the other away from
// them: inside a stretch they share, or where tangent circles meet (their
// crossings are found a root of a rounding apart, on either side of the
// touch point). Its own end is such a vertex, and for a full circle its
// start and the point opposite, where the split halves it. The other arc is
// cut there as well, or the two come out cut into different pieces between
// the same points, which then pair with nothing.
bool AppendCuts(const Arc& x, const Arc& y, const Unit& accuracy, std::vector<Arc>& parts,
                std::vector<Point>& on_other) {
  const size_t before = parts.size();
  AppendTo_T(parts, ToArcVector_G(x.GetIntersectionsWith(y, accuracy)));
  if (parts.size() == before) return false;
  const Unit bound = accuracy * 2.0;
  for (const auto& [e, other] : {std::pair(&x, &y), std::pair(&y, &x)}) {
    const Point ends[2] = {e->GetStart(),
                           e->IsFullCircle() ? e->GetStart() + (e->GetCenter() - e->GetStart()) * 2.0 : e->GetEnd()};
    for (const Point& p : ends) {
      if (other->GetDistanceTo(p, bound) > accuracy) continue;
      // Known as a part's end: within the accuracy by distance, the test
      // by which the cut points are merged.
      const Area reach = accuracy.GetSquare();
      bool known = false;
      for (size_t k = before; k < parts.size() && !known; ++k)
        known =
            p.GetDistanceSquareTo(parts[k].GetStart()) <= reach || p.GetDistanceSquareTo(parts[k].GetEnd()) <= reach;
      if (!known) on_other.push_back(p);
    }
  }
  return true;
}

// The points where the arcs are cut: the parts' ends and the vertices on
// other arcs, those within the accuracy of each other merged.
std::vector<Point> GetCutPoints(const std::vector<Arc>& parts, const std::vector<Point>& on_other,
                                const Unit& accuracy) {
  std::vector<Point> ends = GetArcEndPoints_G(parts, true);
  if (!on_other.empty()) {
    AppendTo_T(ends, on_other);
    std::sort(ends.begin(), ends.end());
    EraseAdjacentDuplicatePoints_T(ends);
  }
  return MergeCoincidentPoints_G(ends, accuracy);
}

// Whether two curved arcs lie on circles that stay clearly more than the
// accuracy apart, one beside or inside the other (a hole's circle well
// inside its outline's): a quick answer before their crossings are sought.
bool CirclesClearlyApart(const Arc& x, const Arc& y, const Unit& accuracy) {
  if (x.IsSegment(k_NullUnit) || y.IsSegment(k_NullUnit)) return false;
  const Circumference cx = x.GetCircumference(), cy = y.GetCircumference();
  const double d = (cx.GetCenter() - cy.GetCenter()).GetLength().GetValue();
  const double rx = cx.GetRadius().GetValue(), ry = cy.GetRadius().GetValue();
  const double margin = 2 * std::fabs(accuracy.GetValue()) + 1e-9 * (rx + ry + d);
  return d > rx + ry + margin || d + std::min(rx, ry) + margin < std::max(rx, ry);
}

void ErasePointArcs(std::vector<Arc>& list, bool* any) {
  // In place: a copy of the list would fault in fresh pages for nothing
  // when, as mostly, no piece shrank to a point.
  const auto kept = std::remove_if(list.begin(), list.end(), [](const Arc& e) { return e.IsPoint(k_NullUnit); });
  *any = *any || kept != list.end();
  list.erase(kept, list.end());
}

}  // namespace

void SplitArcSetsMutually_G(std::vector<Arc>& a, std::vector<Arc>& b, std::vector<Box> boxes_a,
                            std::vector<Box> boxes_b, const Unit& accuracy, bool* changed) {
  if (!QUO_ASSERT(boxes_a.size() == a.size() && boxes_b.size() == b.size())) {
    boxes_a = GetArcBoxes_G(a);
    boxes_b = GetArcBoxes_G(b);
  }
  bool any = false;
  // Each arc's exact box is found once and kept up to date while the arcs
  // are snapped; the pair search and the split use it.
  SnapArcSetsMutuallyBoxed(a, b, accuracy, &any, &boxes_a, &boxes_b);
  bool cut = false;
  std::vector<Arc> parts;
  std::vector<Point> vertices_on_other;
  const box_grid::WorkVector<Box> grown_b = GrownBoxes(boxes_b, accuracy);
  for (const auto& [i, j] : GetOverlappingPairs(GrownBoxes(boxes_a, accuracy), &grown_b))
    AppendCuts(a[i], b[j], accuracy, parts, vertices_on_other);
  if (!parts.empty()) {
    const std::vector<Point> points = GetCutPoints(parts, vertices_on_other, accuracy);
    const PointIndex index(points);
    SnapArcsToPointsInPlace(a, points, index, accuracy, &cut, &boxes_a);
    SnapArcsToPointsInPlace(b, points, index, accuracy, &cut, &boxes_b);
    a = SplitArcsAtIndexedPoints(a, boxes_a, points, index, accuracy, &cut);
    b = SplitArcsAtIndexedPoints(b, boxes_b, points, index, accuracy, &cut);
  }
  if (cut) SnapArcSetsMutually_G(a, b, accuracy, &any);
  ErasePointArcs(a, &any);
  ErasePointArcs(b, &any);
  if ((any || cut) && changed) *changed = true;
}

void SplitArcSetAtTouches_G(std::vector<Arc>& arcs, const Unit& accuracy, const std::vector<int>* groups,
                            bool* changed) {
  if (arcs.size() < 2) return;
  if (groups && groups->size() != arcs.size()) groups = nullptr;
  std::vector<Arc> parts, pair_parts;
  std::vector<Point> on_other, pair_on_other;
  auto ask = [&](const Arc& x, const Arc& y) {
    // Neighbours along a contour meet at their common end.
    if (x.GetEnd() == y.GetStart() || y.GetEnd() == x.GetStart()) return;
    if (CirclesClearlyApart(x, y, accuracy)) return;
    pair_parts.clear();
    pair_on_other.clear();
    if (!AppendCuts(x, y, accuracy, pair_parts, pair_on_other)) return;
    bool inner = !pair_on_other.empty();
    for (const Arc& part : pair_parts) inner = inner || IsInnerCrossing(part, x, y, accuracy);
    if (!inner) return;
    AppendTo_T(parts, pair_parts);
    AppendTo_T(on_other, pair_on_other);
  };
  // The arcs of group 0 (all of them without groups) go through the sweep
  // together; each other group, whose arcs follow each other (an element
  // with holes apart from the rest), asks its pairs whose boxes meet
  // directly while it is small.
  constexpr size_t k_AllPairsUpTo = 24;
  std::vector<size_t> swept, run;
  std::vector<Box> boxes;
  auto ask_all = [&](const std::vector<size_t>& ids) {
    if (ids.size() < 2) return;
    boxes.clear();
    for (const size_t k : ids) boxes.push_back(GrownBox(arcs[k], accuracy));
    if (ids.size() <= k_AllPairsUpTo) {
      for (size_t i = 0; i < ids.size(); ++i)
        for (size_t j = i + 1; j < ids.size(); ++j)
          if (boxes[i].OverlapsWith(boxes[j])) ask(arcs[ids[i]], arcs[ids[j]]);
      return;
    }
    box_grid::WorkVector<Box> grown(box_grid::WorkMemory());
    grown.assign(boxes.begin(), boxes.end());
    for (const auto& [i, j] : GetOverlappingPairs(grown, nullptr)) ask(arcs[ids[i]], arcs[ids[j]]);
  };
  for (size_t k = 0; k < arcs.size();) {
    const int g = groups ? (*groups)[k] : 0;
    if (g == 0) swept.push_back(k);
    if (g <= 0) {
      ++k;
      continue;
    }
    run.clear();
    for (; k < arcs.size() && (*groups)[k] == g; ++k) run.push_back(k);
    ask_all(run);
  }
  ask_all(swept);
  if (parts.empty()) return;
  const std::vector<Point> points = GetCutPoints(parts, on_other, accuracy);
  const PointIndex index(points);
  bool cut = false;
  boxes = GetArcBoxes_G(arcs);
  SnapArcsToPointsInPlace(arcs, points, index, accuracy, &cut, &boxes);
  arcs = SplitArcsAtIndexedPoints(arcs, boxes, points, index, accuracy, &cut);
  ErasePointArcs(arcs, &cut);
  if (cut && changed) *changed = true;
}

std::pair<std::vector<Point>, std::vector<Point>> GetMutualSplitPoints_G(const Arc& a1, const Arc& a2,
                                                                         const Unit& accuracy) {
  const std::vector<Arc> parts = ToArcVector_G(a1.GetIntersectionsWith(a2, accuracy));
  std::pair<std::vector<Point>, std::vector<Point>> ret;
  for (auto [arc, list] : {std::make_pair(&a1, &ret.first), std::make_pair(&a2, &ret.second)}) {
    list->push_back(arc->GetStart());
    list->push_back(arc->GetEnd());
    for (const Arc& part : parts) list->push_back(part.GetStart());
    std::sort(list->begin(), list->end(), ArcPointOrder(*arc));
    EraseAdjacentEqualPoints_T(*list, accuracy);
  }
  return ret;
}

// Chaining

OptionalValue_T<std::vector<Arc>> ChainArcs_G(const std::vector<Arc>& arcs, int open_closed, const Unit& accuracy) {
  if (IsPolyArcSequence_G(arcs, open_closed)) return OptionalValue_T<std::vector<Arc>>(true, arcs);
  std::vector<Arc> ret;
  ret.reserve(arcs.size());
  ret.push_back(arcs.back());
  ArcTree tree;
  for (size_t i = 0; i + 1 < arcs.size(); ++i) tree.Insert(arcs[i]);
  bool reversed_once = false;
  while (!tree.IsEmpty()) {
    const Point cur_vertex = ret.back().GetEnd();
    const Box query(cur_vertex, accuracy * 2.0);
    auto found = tree.End();
    for (auto it = tree.BeginInBox(query, 1); it != tree.End(); ++it) {
      if (it->IsEndPoint(cur_vertex, accuracy)) {
        found = it;
        break;
      }
    }
    if (found == tree.End()) {
      if (open_closed == k_Closed || reversed_once) return OptionalValue_T<std::vector<Arc>>(false, {});
      ret = ReversePolyArcSequence_G(ret);
      reversed_once = true;
      continue;
    }
    Arc next = *found;
    tree.Erase(found);
    if (!next.GetStart().IsEqualTo(cur_vertex, accuracy) || next.GetStart().GetDistanceSquareTo(cur_vertex) >
                                                                 next.GetEnd().GetDistanceSquareTo(cur_vertex))
      next = next.GetReversed();
    const Point joint = GetMiddlePoint_G(cur_vertex, next.GetStart());
    ret.back() = ret.back().SnapToPoint(joint, accuracy);
    next = next.SnapToPoint(joint, accuracy);
    QUO_ASSERT_TEXT(next.GetStart().IsEqualTo(cur_vertex, accuracy), "a.GetStart().IsEqualTo (cur_vertex, accuracy)");
    ret.push_back(next);
  }
  if (open_closed == k_Closed) {
    if (!ret.back().GetEnd().IsEqualTo(ret.front().GetStart(), accuracy))
      return OptionalValue_T<std::vector<Arc>>(false, {});
    const Point joint = GetMiddlePoint_G(ret.back().GetEnd(), ret.front().GetStart());
    ret.back() = ret.back().SnapToPoint(joint, accuracy);
    ret.front() = ret.front().SnapToPoint(joint, accuracy);
    QUO_ASSERT_TEXT(IsPolyArcSequence_G(ret, k_Closed), "IsPolyArcSequence_G (ret, k_Closed)");
  } else {
    QUO_ASSERT_TEXT(IsPolyArcSequence_G(ret, k_Open), "IsPolyArcSequence_G (ret, k_Open)");
  }
  return OptionalValue_T<std::vector<Arc>>(true, ret);
}

}  // namespace geom
