// Segment clips, scan lines and discretisation of polygons with holes: the
// ends of the pieces inside the outline and inside the holes are the cut
// points; each stretch between two of them is inside the region when its
// midpoint is.
#include <algorithm>
#include <cmath>

#include "host/plinth/Assert.h"
#include "math/geometry/GeomException.h"
#include "math/geometry/Line.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {

namespace {

std::vector<Segment> PiecesFromCutPoints(const PolygonWithHoles& pwh, const Segment& s, std::vector<Point> cuts,
                                         const Unit& accuracy) {
  std::vector<Point> pts;
  pts.reserve(cuts.size() + 2);
  if (pwh.IntersectsWith(s.GetStart(), accuracy)) pts.push_back(s.GetStart());
  if (s.GetEnd() != s.GetStart() && pwh.IntersectsWith(s.GetEnd(), accuracy)) pts.push_back(s.GetEnd());
  if (pts.empty() && cuts.empty()) return {};
  pts.insert(pts.end(), cuts.begin(), cuts.end());
  std::stable_sort(pts.begin(), pts.end(), SegmentPointOrder(s));
  std::vector<Point> unique;
  unique.reserve(pts.size());
  for (const Point& p : pts) {
    if (unique.empty() || !unique.back().IsEqualTo(p, accuracy)) unique.push_back(p);
  }
  std::vector<Segment> out;
  bool last_inside = false;
  for (size_t i = 0; i + 1 < unique.size(); ++i) {
    const Segment piece(unique[i], unique[i + 1]);
    if (pwh.IntersectsWith(piece.GetMidPoint(), accuracy)) {
      out.push_back(piece);
      last_inside = true;
    } else {
      if (!last_inside) out.emplace_back(unique[i], unique[i]);
      last_inside = false;
    }
  }
  if (!last_inside) out.emplace_back(unique.back(), unique.back());
  return out;
}

}  // namespace

std::vector<Segment> PolygonWithHoles::ClipSegment(const Segment& s, const Unit& accuracy) const {
  if (empty() || !s.GetBBox().GetExpanded(accuracy).OverlapsWith(GetBBox())) return {};
  std::vector<Segment> pieces = m_Polygon.ClipSegment(s, accuracy);
  for (const Polygon& h : m_Holes) {
    const std::vector<Segment> in_hole = h.ClipSegment(s, accuracy);
    pieces.insert(pieces.end(), in_hole.begin(), in_hole.end());
  }
  std::vector<Point> cuts;
  cuts.reserve(2 * pieces.size());
  for (const Segment& p : pieces) {
    cuts.push_back(p.GetStart());
    if (!p.GetEnd().IsEqualTo(p.GetStart(), accuracy)) cuts.push_back(p.GetEnd());
  }
  return PiecesFromCutPoints(*this, s, cuts, accuracy);
}

std::vector<Segment> PolygonWithHoles::ClipLine(const Line& line, const Unit& accuracy) const {
  if (empty()) return {};
  const Box box = GetBBox().GetExpanded(accuracy);
  if (!box.IntersectsWith(line, k_NullUnit)) return {};
  return ClipSegment(line.GetSegmentInBox(box), accuracy);
}

std::vector<Segment> PolygonWithHoles::GetScanLineSegments(const Unit& offset, const Unit& scan_step,
                                                           const Box& region, int max_count) const {
  // A step that is not positive would never advance: no lines.
  if (!QUO_ASSERT(scan_step > k_NullUnit) || !QUO_ASSERT(max_count > 0)) return {};
  std::vector<Segment> out;
  if (empty() || !std::isfinite(offset.GetValue())) return out;
  Box b = GetBBox().GetExpanded(scan_step);
  if (!b.OverlapsWith(region)) return out;
  b = b & region;
  const Unit accuracy = GetEpsilon();
  const double step = scan_step.GetValue();
  const double y0 = offset.GetValue();
  const double k0 = std::round(Unit(b.GetMinY() - y0).RoundTo(scan_step).GetValue() / step);
  // Lines through the window, and a few in its margin; more than that beyond
  // the budget means the step is too small to scan.
  const double budget = static_cast<double>(max_count) + 3.0;
  if (!std::isfinite(k0) || !((b.GetMaxY() - (y0 + k0 * step)) / step <= budget + 1.0)) throw k_LimitExceeded;
  out.reserve(static_cast<size_t>(std::clamp(GetVertexCount(), 0, max_count)));
  for (double k = k0;; k += 1.0) {
    const double y = y0 + k * step;
    if (!(y < b.GetMaxY())) break;
    const std::vector<Segment> found = ClipSegment(Segment(Point(b.GetMinX(), y), Point(b.GetMaxX(), y)), accuracy);
    if (out.size() + found.size() > static_cast<size_t>(max_count)) throw k_LimitExceeded;
    out.insert(out.end(), found.begin(), found.end());
  }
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
  for (const PolygonWithHoles& e : *this) {
    const int left = max_count - static_cast<int>(out.size());
    if (left <= 0) throw k_LimitExceeded;
    const std::vector<Segment> part = e.GetScanLineSegments(offset, scan_step, region, left);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

}  // namespace geom
