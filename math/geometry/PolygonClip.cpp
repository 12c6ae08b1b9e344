// Clipping by a polygon: the parts of points, segments, lines, arcs, circles
// and contours that lie inside (on the outline counts as inside), the inside
// parts of horizontal scan lines, and the axis-parallel rectangle test.
//
// A shape is cut where it meets the outline; between two consecutive cuts the
// midpoint decides whether the piece is inside. A cut that touches the
// polygon without a piece inside on either side comes back as a zero-length
// piece (start = end).

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/Line.h"
#include "math/geometry/PolyArcIntersection.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonClipDetail.h"
#include "math/geometry/SegmentChains.h"

namespace geom {

namespace {

// The start of every record's piece, and its end unless the piece is a point
// within the accuracy.
std::vector<Point> PieceEnds(const std::vector<PolyArcIntersection>& records, const Unit& accuracy) {
  std::vector<Point> pts;
  pts.reserve(records.size() * 2);
  for (const PolyArcIntersection& r : records) {
    pts.push_back(r.m_Arc.GetStart());
    if (!r.m_Arc.IsPoint(accuracy)) pts.push_back(r.m_Arc.GetEnd());
  }
  return pts;
}

}  // namespace

std::vector<Segment> ClipSegmentAtPoints_G(const Polygon& polygon, const Segment& s, const std::vector<Point>& points,
                                           const Unit& accuracy) {
  return clip_detail::ClipSegmentAtCuts([&](const Point& q) { return polygon.IsPointInside(q, accuracy); }, s, points,
                                        accuracy);
}

std::vector<Arc> ClipArcAtPoints_G(const Polygon& polygon, const Arc& a, const std::vector<Point>& points,
                                   const Unit& accuracy) {
  const auto inside = [&](const Point& q) { return polygon.IsPointInside(q, accuracy); };
  std::vector<Point> p = clip_detail::CutPoints(inside, a, points);
  if (p.empty()) return {};
  std::sort(p.begin(), p.end(), ArcPointOrder(a));
  EraseAdjacentEqualPoints_T(p, accuracy);
  // A full circle cut from its start closes at its start again.
  const bool closing = a.IsFullCircle() && p.front() == a.GetStart();
  if (closing) p.push_back(a.GetStart());
  const int direction = a.GetOrientation();
  const Point centre = a.GetCenter();
  std::vector<Arc> out = clip_detail::WalkCuts<Arc>(
      inside, p,
      [&](const Point& s, const Point& e) {
        // From the start round to the start again: the whole circle.
        if (s == e && closing) return a;
        return Arc(Segment(s, e), direction, centre);
      },
      [](const Point& s) { return Arc(s); });
  if (closing) {
    // The walk closes where it began: the first point also ends the last
    // piece. A zero-length piece there is a touching point only when no
    // inside piece starts or ends there, and then one is enough.
    const Arc dot(p.front());
    const bool bounds_piece = std::any_of(out.begin(), out.end(), [&](const Arc& x) {
      return x != dot && (x.GetStart() == p.front() || x.GetEnd() == p.front());
    });
    if (bounds_piece) {
      out.erase(std::remove(out.begin(), out.end(), dot), out.end());
    } else if (out.size() > 1 && out.front() == dot && out.back() == dot) {
      out.pop_back();
    }
  }
  return out;
}

std::vector<Point> Polygon::ClipPoint(const Point& p, const Unit& accuracy) const {
  if (IsPointInside(p, accuracy)) return {p};
  return {};
}

std::vector<Segment> Polygon::ClipSegment(const Segment& s, const Unit& accuracy) const {
  if (empty() || !GetBBox().OverlapsWith(GetExpandedBoundingBox_T(s, accuracy))) return {};
  std::vector<Point> pts;
  for (const PolyArcIntersection& r : m_PolyArc.GetIntersections(s, accuracy)) {
    Segment piece = r.m_Arc.GetStartEndSegment();
    QUO_ASSERT_TEXT(r.m_Arc.IsSegment(accuracy, &piece), "pai->m_Arc.IsSegment (accuracy, &segment)");
    clip_detail::AppendCutEnds(piece, accuracy, pts);
  }
  return ClipSegmentAtPoints_G(*this, s, pts, accuracy);
}

std::vector<Segment> Polygon::ClipLine(const Line& line, const Unit& accuracy) const {
  return clip_detail::ClipLineInBox(*this, line, accuracy);
}

std::vector<Arc> Polygon::ClipArc(const Arc& a, const Unit& accuracy) const {
  if (std::optional<std::vector<Arc>> done = clip_detail::ClipArcWithoutCuts(*this, a, accuracy))
    return std::move(*done);
  return ClipArcAtPoints_G(*this, a, PieceEnds(m_PolyArc.GetIntersections(a, accuracy), accuracy), accuracy);
}

std::vector<ArcOrCircumference> Polygon::ClipCircumference(const Circumference& c, const Unit& accuracy) const {
  if (empty() || !GetBBox().OverlapsWith(c.GetBBox().GetExpanded(accuracy))) return {};
  const std::vector<PolyArcIntersection> records = m_PolyArc.GetIntersections(c, accuracy);
  if (!records.empty() && !c.IsPoint(accuracy)) {
    const std::vector<Point> pts = PieceEnds(records, accuracy);
    // The counter-clockwise full circle from the first cut point.
    const Point& start = pts.front();
    const Arc full(Segment(start, start), -(c.GetRadius() * 2.0), (c.GetCenter() - start).GetAzimuth());
    std::vector<ArcOrCircumference> out;
    for (const Arc& piece : ClipArcAtPoints_G(*this, full, pts, accuracy)) out.emplace_back(piece);
    return out;
  }
  const Point leftmost(c.GetCenter().m_X - c.GetRadius().GetValue(), c.GetCenter().m_Y);
  if (IsPointInside(leftmost, accuracy)) return {ArcOrCircumference(c)};
  return {};
}

std::vector<PolyArcIntersection> Polygon::ClipPolyArc(const PolyArc& q, const Unit& accuracy) const {
  std::vector<PolyArcIntersection> out;
  if (empty() || q.empty() || !GetBBox().OverlapsWith(q.GetBBox())) return out;
  for (PolyArc::EdgeIterator e = q.GetEdgesInBox(GetBBox()); e != q.GetEdgesEnd(); ++e)
    for (const Arc& piece : ClipArc(*e, accuracy)) out.emplace_back(piece, true, PolyArc::EdgeIterator(), e);
  return out;
}

std::vector<Segment> Polygon::GetScanLineSegments(double y0, const Unit& scan_step, const Box& query,
                                                  int max_count) const {
  QUO_ASSERT(scan_step > k_NullUnit);
  QUO_ASSERT(max_count > 0);
  std::vector<Segment> out;
  if (empty() || !(scan_step > k_NullUnit) || !std::isfinite(y0)) return out;
  Box b = GetBBox().GetExpanded(scan_step);
  if (!b.OverlapsWith(query)) return out;
  b = b & query;
  const Unit accuracy = b.GetEpsilon();
  const double step = scan_step.GetValue();
  // Lines lie on the grid y0 + k * step. Besides the lines through the
  // polygon's height, up to three fall in the margin of the grown box; more
  // than that beyond the budget means the step is too small to scan (or to
  // advance at all at this y).
  const double k0 = std::round(Unit(b.GetMinY() - y0).RoundTo(scan_step).GetValue() / step);
  const double budget = static_cast<double>(std::max(max_count, 0)) + 3.0;
  if (!std::isfinite(k0) || !((b.GetMaxY() - (y0 + k0 * step)) / step <= budget + 1.0)) throw k_LimitExceeded;
  out.reserve(static_cast<size_t>(std::clamp(GetVertexCount(), 0, std::max(max_count, 0))));
  double lines = 0;
  for (double k = k0;; k += 1.0) {
    const double y = y0 + k * step;
    if (!(y < b.GetMaxY())) break;
    if (++lines > budget) throw k_LimitExceeded;
    const std::vector<Segment> found = ClipSegment(Segment(Point(b.GetMinX(), y), Point(b.GetMaxX(), y)), accuracy);
    if (out.size() + found.size() > static_cast<size_t>(std::max(max_count, 0))) throw k_LimitExceeded;
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

bool Polygon::IsBox(Box* out) const {
  if (empty()) {
    if (out) *out = Box();
    return true;
  }
  Segment s;
  if (IsSegment(k_NullUnit, &s)) {
    if (s.GetStart().m_X != s.GetEnd().m_X && s.GetStart().m_Y != s.GetEnd().m_Y) return false;
    if (out) *out = GetBBox();
    return true;
  }
  if (size() != 4 || m_PolyArc.HasArcEdges()) return false;
  const Box box = GetBBox();
  std::vector<Point> vertices = GetVertices();
  std::vector<Point> corners = box.GetCorners(k_CCW);
  std::sort(vertices.begin(), vertices.end());
  std::sort(corners.begin(), corners.end());
  if (vertices != corners) return false;
  if (out) *out = box;
  return true;
}

}  // namespace geom
