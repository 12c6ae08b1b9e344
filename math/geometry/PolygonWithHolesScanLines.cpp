// Segment clips, scan lines and discretisation of polygons with holes: the
// ends of the pieces inside the outline and inside the holes are the cut
// points; each stretch between two of them is inside the region when its
// midpoint is.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "host/plinth/Assert.h"
#include "math/geometry/GeomException.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Line.h"
#include "math/geometry/PolyArcIntersection.h"
#include "math/geometry/PolygonClipDetail.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {

namespace {

// The pieces of an arc inside the region: stretches along the arc between
// the sorted cut points, a full circle cut from its start closing at its
// start again.
std::vector<Arc> ArcPiecesFromCutPoints(const PolygonWithHoles& pwh, const Arc& a, const std::vector<Point>& cuts,
                                        const Unit& accuracy) {
  std::vector<Point> unique =
      clip_detail::CutPoints([&](const Point& q) { return pwh.IntersectsWith(q, accuracy); }, a, cuts);
  if (unique.empty()) return {};
  std::stable_sort(unique.begin(), unique.end(), ArcPointOrder(a));
  EraseAdjacentEqualPoints_T(unique, accuracy);
  const bool closing = a.IsFullCircle() && unique.front() == a.GetStart();
  if (closing) unique.push_back(unique.front());
  const int direction = a.GetOrientation();
  const Point centre = a.GetCenter();
  std::vector<Arc> out;
  bool last_inside = false;
  for (size_t i = 0; i + 1 < unique.size(); ++i) {
    // From the start round to the start again: the whole circle.
    const Arc piece = unique[i] == unique[i + 1] && closing ? a : Arc(Segment(unique[i], unique[i + 1]), direction, centre);
    if (pwh.IntersectsWith(piece.GetMidPoint(), accuracy)) {
      out.push_back(piece);
      last_inside = true;
    } else {
      if (!last_inside) out.emplace_back(Segment(unique[i], unique[i]), k_NullUnit);
      last_inside = false;
    }
  }
  if (!last_inside && !closing) out.emplace_back(Segment(unique.back(), unique.back()), k_NullUnit);
  if (closing) {
    // The first point also ends the last stretch: a touching point there is
    // one only when no inside piece starts or ends there.
    const Arc dot(Segment(unique.front(), unique.front()), k_NullUnit);
    const bool bounds_piece = std::any_of(out.begin(), out.end(), [&](const Arc& x) {
      return x != dot && (x.GetStart() == unique.front() || x.GetEnd() == unique.front());
    });
    if (bounds_piece) out.erase(std::remove(out.begin(), out.end(), dot), out.end());
    else if (out.empty()) out.push_back(dot);
  }
  return out;
}

// Each piece's start, and its end unless it is the start.
template <class Pieces>
std::vector<Point> PieceEnds(const Pieces& pieces) {
  std::vector<Point> cuts;
  cuts.reserve(2 * pieces.size());
  for (const Arc& p : pieces) {
    cuts.push_back(p.GetStart());
    if (p.GetEnd() != p.GetStart()) cuts.push_back(p.GetEnd());
  }
  return cuts;
}

// The set that the collection clips walk: made valid first when elements
// overlap, so that overlapping elements do not give overlapping pieces.
PolygonWithHolesCollection ClipSet(const PolygonWithHolesCollection& set, const Unit& accuracy, bool any_size) {
  if ((any_size || set.size() > 1) && set.IsSelfIntersecting(accuracy)) return set.MakePolygonsWithHoles(accuracy);
  return set;
}

}  // namespace

std::vector<Arc> PolygonWithHoles::ClipArc(const Arc& a, const Unit& accuracy) const {
  if (std::optional<std::vector<Arc>> done = clip_detail::ClipArcWithoutCuts(*this, a, accuracy))
    return std::move(*done);
  std::vector<Arc> pieces = m_Polygon.ClipArc(a, accuracy);
  const std::vector<Arc> in_holes = m_Holes.ClipArc(a, accuracy);
  pieces.insert(pieces.end(), in_holes.begin(), in_holes.end());
  return ArcPiecesFromCutPoints(*this, a, PieceEnds(pieces), accuracy);
}

std::vector<ArcOrCircumference> PolygonWithHoles::ClipCircumference(const Circumference& c,
                                                                    const Unit& accuracy) const {
  if (empty()) return {};
  switch (GetRelationTo(Circle(c.GetCenter(), c.GetRadius()), accuracy)) {
    case k_NoIntersection:
    case k_ThisInsideOther: return {};
    case k_OtherInsideThis: return {ArcOrCircumference(c)};
    default: break;
  }
  std::vector<ArcOrCircumference> pieces = m_Polygon.ClipCircumference(c, accuracy);
  const std::vector<ArcOrCircumference> in_holes = m_Holes.ClipCircumference(c, accuracy);
  pieces.insert(pieces.end(), in_holes.begin(), in_holes.end());
  std::vector<Point> cuts;
  for (const ArcOrCircumference& p : pieces) {
    Arc arc;
    if (!p.IsArc(accuracy, &arc)) continue;
    cuts.push_back(arc.GetStart());
    if (arc.GetEnd() != arc.GetStart()) cuts.push_back(arc.GetEnd());
  }
  // A circle that meets the contours only as whole circles, or not at all
  // (a disc round the whole region counts as crossing it), has no point to
  // start from: its leftmost point says whether it lies in the region. Only
  // whole-circle pieces are a surprise worth reporting.
  if (cuts.empty()) {
    QUO_ASSERT_TEXT(pieces.empty(), "!ends.empty()");
    const Point leftmost(c.GetCenter().m_X - c.GetRadius().GetValue(), c.GetCenter().m_Y);
    if (IntersectsWith(leftmost, accuracy)) return {ArcOrCircumference(c)};
    return {};
  }
  const Point start = cuts.front();
  // The counter-clockwise full circle from the first cut point.
  const Arc full(Segment(start, start), -(c.GetRadius() * 2.0), (c.GetCenter() - start).GetAzimuth());
  std::vector<ArcOrCircumference> out;
  for (const Arc& piece : ArcPiecesFromCutPoints(*this, full, cuts, accuracy)) out.emplace_back(piece);
  return out;
}

std::vector<PolyArcIntersection> PolygonWithHoles::ClipPolyArc(const PolyArc& q, const Unit& accuracy) const {
  std::vector<PolyArcIntersection> out;
  if (empty() || q.empty()) return out;
  const Box grown = GetBBox().GetExpanded(accuracy);
  if (!q.GetBBox().GetExpanded(accuracy).OverlapsWith(GetBBox())) return out;
  for (PolyArc::EdgeIterator e = q.GetEdgesInBox(grown); e != q.GetEdgesEnd(); ++e) {
    for (const Arc& piece : ClipArc(*e, accuracy)) out.emplace_back(piece, true, PolyArc::EdgeIterator(), e);
  }
  return out;
}

std::vector<Segment> PolygonWithHolesCollection::ClipSegment(const Segment& s, const Unit& accuracy) const {
  const Box sb = GetExpandedBBox_T(s, accuracy);
  if (empty() || !GetBBox().OverlapsWith(sb)) return {};
  const PolygonWithHolesCollection set = ClipSet(*this, accuracy, false);
  std::vector<Segment> out;
  for (Iterator it = set.BeginInBox(1, sb); it != set.end(); ++it) {
    const std::vector<Segment> pieces = it->ClipSegment(s, accuracy);
    out.insert(out.end(), pieces.begin(), pieces.end());
  }
  const SegmentPointOrder order(s);
  std::stable_sort(out.begin(), out.end(),
                   [&](const Segment& x, const Segment& y) { return order(x.GetStart(), y.GetStart()); });
  return out;
}

std::vector<Segment> PolygonWithHolesCollection::ClipLine(const Line& line, const Unit& accuracy) const {
  return clip_detail::ClipLineInBox(*this, line, accuracy);
}

std::vector<Arc> PolygonWithHolesCollection::ClipArc(const Arc& a, const Unit& accuracy) const {
  if (empty()) return {};
  const Box exact = GetExpandedBBox_T(a, accuracy);
  if (!GetBBox().OverlapsWith(GetExpandedBoundingBox_T(a, accuracy)) || !GetBBox().OverlapsWith(exact)) return {};
  const PolygonWithHolesCollection set = ClipSet(*this, accuracy, true);
  std::vector<Arc> out;
  for (Iterator it = set.BeginInBox(1, exact); it != set.end(); ++it) {
    const std::vector<Arc> pieces = it->ClipArc(a, accuracy);
    out.insert(out.end(), pieces.begin(), pieces.end());
  }
  const ArcPointOrder order(a);
  std::stable_sort(out.begin(), out.end(), [&](const Arc& x, const Arc& y) { return order(x.GetStart(), y.GetStart()); });
  return out;
}

std::vector<ArcOrCircumference> PolygonWithHolesCollection::ClipCircumference(const Circumference& c,
                                                                              const Unit& accuracy) const {
  if (empty()) return {};
  const Box cb = c.GetBBox().GetExpanded(accuracy);
  if (!cb.OverlapsWith(GetBBox())) return {};
  const PolygonWithHolesCollection set = ClipSet(*this, accuracy, true);
  switch (set.GetRelationTo(c, accuracy)) {
    case k_NoIntersection: return {};
    case k_OtherInsideThis: return {ArcOrCircumference(c)};
    default: break;
  }
  std::vector<ArcOrCircumference> out;
  for (Iterator it = set.BeginInBox(1, cb); it != set.end(); ++it) {
    const std::vector<ArcOrCircumference> pieces = it->ClipCircumference(c, accuracy);
    out.insert(out.end(), pieces.begin(), pieces.end());
  }
  return out;
}

std::vector<Segment> PolygonWithHoles::ClipSegment(const Segment& s, const Unit& accuracy) const {
  if (empty() || !s.GetBBox().GetExpanded(accuracy).OverlapsWith(GetBBox())) return {};
  std::vector<Segment> pieces = m_Polygon.ClipSegment(s, accuracy);
  for (const Polygon& h : m_Holes) {
    const std::vector<Segment> in_hole = h.ClipSegment(s, accuracy);
    pieces.insert(pieces.end(), in_hole.begin(), in_hole.end());
  }
  std::vector<Point> cuts;
  cuts.reserve(2 * pieces.size());
  for (const Segment& p : pieces) clip_detail::AppendCutEnds(p, accuracy, cuts);
  return clip_detail::ClipSegmentAtCuts([&](const Point& q) { return IntersectsWith(q, accuracy); }, s, cuts, accuracy);
}

std::vector<Segment> PolygonWithHoles::ClipLine(const Line& line, const Unit& accuracy) const {
  return clip_detail::ClipLineInBox(*this, line, accuracy);
}

namespace {

// The scan lines (as ranges of k, ends included, of the grid y0 + k * step)
// that meet the region's part inside the window; `parts` gets the number of
// connected parts. Each line strictly inside a part's height range meets it.
std::vector<std::pair<double, double>> LineRangesMeetingRegion(const PolygonWithHoles& pwh, const Box& window,
                                                               double y0, double step, size_t& parts) {
  std::vector<std::pair<double, double>> ranges;
  for (const PolygonWithHoles& piece : pwh.ClipToBox(window, pwh.GetEpsilon())) {
    const Box b = piece.GetBBox().GetExpanded(pwh.GetEpsilon());
    ranges.emplace_back(std::ceil((b.GetMinY() - y0) / step), std::floor((b.GetMaxY() - y0) / step));
  }
  parts = ranges.size();
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<double, double>> merged;
  for (const auto& r : ranges) {
    if (r.second < r.first) continue;
    if (!merged.empty() && r.first <= merged.back().second + 1.0)
      merged.back().second = std::max(merged.back().second, r.second);
    else
      merged.push_back(r);
  }
  return merged;
}

// Appends the scan-line pieces of one region to out. The limit is on all the
// pieces out holds: a line that adds nothing never breaks it, so only a piece
// that would really go beyond the limit throws.
void AppendScanLines(const PolygonWithHoles& pwh, const Unit& offset, const Unit& scan_step, const Box& region,
                     size_t limit, std::vector<Segment>& out) {
  if (pwh.empty() || !std::isfinite(offset.GetValue())) return;
  Box b = pwh.GetBBox().GetExpanded(scan_step);
  if (!b.OverlapsWith(region)) return;
  b = b & region;
  const Unit accuracy = pwh.GetEpsilon();
  const double step = scan_step.GetValue();
  const double y0 = offset.GetValue();
  const double top = b.GetMaxY();
  const double k0 = std::round(Unit(b.GetMinY() - y0).RoundTo(scan_step).GetValue() / step);
  // k1: the last line strictly below the window's top.
  double k1 = std::floor((top - y0) / step);
  // A grid too fine to count in doubles could never be walked.
  if (!std::isfinite(k0) || !std::isfinite(k1) || k1 + 1.0 == k1) throw k_LimitExceeded;
  for (int i = 0; i < 2 && !(y0 + k1 * step < top); ++i) k1 -= 1.0;
  if (y0 + (k1 + 1.0) * step < top) k1 += 1.0;
  auto scan = [&](double from, double to) {
    const double count = to - from + 1.0;
    for (double i = 0; i < count; i += 1.0) {
      const double y = y0 + (from + i) * step;
      const std::vector<Segment> found =
          pwh.ClipSegment(Segment(Point(b.GetMinX(), y), Point(b.GetMaxX(), y)), accuracy);
      if (out.size() + found.size() > limit) throw k_LimitExceeded;
      out.insert(out.end(), found.begin(), found.end());
    }
  };
  // Every line of the window, as long as their number stays near the count
  // left (a few run through the margin and meet nothing).
  const double left = static_cast<double>(limit - std::min(limit, out.size()));
  if (k1 - k0 + 1.0 <= left + 4.0) return scan(k0, k1);
  // More lines than that: only those meeting the region's part inside the
  // window can add pieces, and each one strictly inside a part's height range
  // adds at least one, so too many of them throw at once, and a step too
  // small for the window is never walked line by line.
  size_t parts = 0;
  const std::vector<std::pair<double, double>> ranges = LineRangesMeetingRegion(pwh, b, y0, step, parts);
  double meeting = 0;
  for (const auto& r : ranges) meeting += std::max(0.0, std::min(k1, r.second) - std::max(k0, r.first) + 1.0);
  if (meeting > left + 2.0 * static_cast<double>(parts)) throw k_LimitExceeded;
  for (const auto& r : ranges) scan(std::max(k0, r.first), std::min(k1, r.second));
}

}  // namespace

std::vector<Segment> PolygonWithHoles::GetScanLineSegments(const Unit& offset, const Unit& scan_step,
                                                           const Box& region, int max_count) const {
  // A step that is not positive would never advance: no lines.
  if (!QUO_ASSERT(scan_step > k_NullUnit) || !QUO_ASSERT(max_count > 0)) return {};
  std::vector<Segment> out;
  out.reserve(static_cast<size_t>(std::clamp(GetVertexCount(), 0, max_count)));
  AppendScanLines(*this, offset, scan_step, region, static_cast<size_t>(max_count), out);
  return out;
}

namespace {

template <class F>
std::vector<std::vector<Point>> DiscretizeRegion(const PolygonWithHoles& pwh, int max_count, const F& contour) {
  std::vector<std::vector<Point>> out;
  if (pwh.empty()) return out;
  if (max_count < 0) throw k_LimitExceeded;
  out.push_back(contour(pwh.GetOutline().GetPolyArc(), max_count));
  int left = max_count - static_cast<int>(out.back().size());
  for (const Polygon& h : pwh.GetHoles()) {
    if (left < 0) throw k_LimitExceeded;
    std::vector<Point> points = contour(h.GetPolyArc(), left);
    QUO_ASSERT(!points.empty());
    std::reverse(points.begin(), points.end());
    left -= static_cast<int>(points.size());
    out.push_back(std::move(points));
  }
  return out;
}

}  // namespace

std::vector<std::vector<Point>> PolygonWithHoles::DiscretizeByError(const Unit& error, bool close,
                                                                    int max_count) const {
  return DiscretizeRegion(*this, max_count,
                          [&](const PolyArc& c, int count) { return c.DiscretizeByError(error, close, count); });
}

std::vector<std::vector<Point>> PolygonWithHoles::DiscretizeByAngle(const Angle& step, bool close,
                                                                    int max_count) const {
  return DiscretizeRegion(*this, max_count,
                          [&](const PolyArc& c, int count) { return c.DiscretizeByAngle(step, close, count); });
}

std::vector<Segment> PolygonWithHolesCollection::GetScanLineSegments(const Unit& offset, const Unit& scan_step,
                                                                     const Box& region, int max_count) const {
  if (!QUO_ASSERT(scan_step > k_NullUnit) || !QUO_ASSERT(max_count > 0)) return {};
  std::vector<Segment> out;
  for (const PolygonWithHoles& e : *this)
    AppendScanLines(e, offset, scan_step, region, static_cast<size_t>(max_count), out);
  return out;
}

}  // namespace geom
