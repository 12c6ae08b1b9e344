#include "math/geometry/PieceWindings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace geom {

namespace {

constexpr int k_Unsure = INT_MIN;

// Points of a cell tried in turn as its reference: away from its borders and
// from each other, so that a piece end or a touch near one is missed by the
// next.
constexpr double k_Fractions[][2] = {{0.5, 0.5}, {0.31, 0.67}, {0.73, 0.29}, {0.61, 0.83}, {0.19, 0.23}, {0.87, 0.55}};

// Signed crossings of the segment a-b with the straight piece s-e: +1 when
// a lies right of s-e and b left of it (the winding number on the piece's
// left is one more), k_Unsure when a point lies within the tolerance of the
// other segment's line where the two may meet.
int StraightCrossings(double sx, double sy, double ex, double ey, double ax, double ay, double bx, double by,
                      double tolerance) {
  const double dx = ex - sx, dy = ey - sy;
  const double l = std::hypot(dx, dy);
  if (l == 0) {
    const bool near = std::hypot(ax - sx, ay - sy) <= tolerance || std::hypot(bx - sx, by - sy) <= tolerance;
    return near ? k_Unsure : 0;
  }
  const double oa = (dx * (ay - sy) - dy * (ax - sx)) / l;
  const double ob = (dx * (by - sy) - dy * (bx - sx)) / l;
  if ((oa > tolerance && ob > tolerance) || (oa < -tolerance && ob < -tolerance)) return 0;
  const double ux = bx - ax, uy = by - ay;
  const double m = std::hypot(ux, uy);
  if (m == 0) return std::fabs(oa) <= tolerance ? k_Unsure : 0;
  const double os = (ux * (sy - ay) - uy * (sx - ax)) / m;
  const double oe = (ux * (ey - ay) - uy * (ex - ax)) / m;
  if ((os > tolerance && oe > tolerance) || (os < -tolerance && oe < -tolerance)) return 0;
  if (std::fabs(oa) <= tolerance || std::fabs(ob) <= tolerance || std::fabs(os) <= tolerance ||
      std::fabs(oe) <= tolerance)
    return k_Unsure;
  return oa < 0 ? 1 : -1;
}

}  // namespace

PieceWindings::PieceWindings(std::span<const std::pair<Arc, size_t>> pieces) : m_Pieces(pieces) {
  if (pieces.empty() || pieces.size() > std::numeric_limits<unsigned>::max() / 2) return;
  m_Bounds.reserve(pieces.size());
  double magnitude = 0;
  for (const auto& [a, k] : pieces) {
    const Box b = a.GetBBox();
    if (!box_grid::IsUsable(b)) return;
    const box_grid::Bounds e = box_grid::GetBounds(b);
    magnitude =
        std::max({magnitude, std::fabs(e.m_MinX), std::fabs(e.m_MaxX), std::fabs(e.m_MinY), std::fabs(e.m_MaxY)});
    m_Bounds.push_back(e);
  }
  // Far above the rounding of the few operations behind each test.
  m_Tolerance = magnitude * 1e-11 + 1e-290;
  if (!std::isfinite(m_Tolerance)) return;
  m_Geometry.reserve(pieces.size());
  for (const auto& [a, k] : pieces) {
    Piece p{};
    p.m_SX = a.GetStart().m_X;
    p.m_SY = a.GetStart().m_Y;
    p.m_EX = a.GetEnd().m_X;
    p.m_EY = a.GetEnd().m_Y;
    // An arc within half the tolerance of its chord crosses a segment whose
    // ends lie farther than the tolerance from it as the chord does.
    if (std::fabs(a.GetHeight().GetValue()) > m_Tolerance / 2) {
      const Point c = a.GetCenter();
      p.m_CX = c.m_X;
      p.m_CY = c.m_Y;
      p.m_Radius = a.GetRadius().GetValue();
      p.m_Tolerance =
          m_Tolerance + 16 * std::numeric_limits<double>::epsilon() * (p.m_Radius + std::hypot(c.m_X, c.m_Y));
      p.m_Side = a.IsFullCircle() ? 0 : (a.GetHeight() < k_NullUnit ? -1 : 1);
      if (!std::isfinite(p.m_CX) || !std::isfinite(p.m_CY) || !std::isfinite(p.m_Radius) ||
          !std::isfinite(p.m_Tolerance) || !(p.m_Radius > 0))
        return;
    }
    m_Geometry.push_back(p);
  }
  m_Grid = box_grid::BoxGrid(m_Bounds);
}

int PieceWindings::Crossings(const Piece& p, double ax, double ay, double bx, double by) const {
  if (p.m_Radius == 0) return StraightCrossings(p.m_SX, p.m_SY, p.m_EX, p.m_EY, ax, ay, bx, by, m_Tolerance);
  // The arc and its chord back bound the part of the disc on the arc's side
  // of the chord (the whole disc for a whole circle), wound round once, the
  // arc's way: the arc's crossings are that loop's winding change from a to
  // b and the chord's crossings.
  const double l = std::hypot(p.m_EX - p.m_SX, p.m_EY - p.m_SY);
  auto inside = [&](double x, double y) {
    const double dc = std::hypot(x - p.m_CX, y - p.m_CY) - p.m_Radius;
    if (dc > p.m_Tolerance) return 0;
    if (p.m_Side == 0) return dc < -p.m_Tolerance ? 1 : k_Unsure;
    const double s = p.m_Side * ((p.m_EX - p.m_SX) * (y - p.m_SY) - (p.m_EY - p.m_SY) * (x - p.m_SX)) / l;
    if (s < -m_Tolerance) return 0;
    return dc < -p.m_Tolerance && s > m_Tolerance ? 1 : k_Unsure;
  };
  const int in_a = inside(ax, ay), in_b = inside(bx, by);
  if (in_a == k_Unsure || in_b == k_Unsure) return k_Unsure;
  // A clockwise arc (bulging left) winds its loop clockwise.
  const int loop = p.m_Side > 0 ? in_a - in_b : in_b - in_a;
  if (p.m_Side == 0) return loop;
  const int chord = StraightCrossings(p.m_SX, p.m_SY, p.m_EX, p.m_EY, ax, ay, bx, by, m_Tolerance);
  return chord == k_Unsure ? k_Unsure : loop + chord;
}

bool PieceWindings::AddCrossings(double ax, double ay, double bx, double by, long x0, long x1, long y,
                                 Windings& w) const {
  const double t = m_Tolerance;
  const box_grid::Bounds seg{std::min(ax, bx) - t, std::max(ax, bx) + t, std::min(ay, by) - t, std::max(ay, by) + t};
  const long first = std::max(x0, 0L);
  for (long x = first; x <= x1; ++x) {
    bool sure = true;
    m_Grid.ForEachInCell(x, y, [&](unsigned k) {
      if (!sure) return;
      const box_grid::Bounds& b = m_Bounds[k];
      // Listed in the cell before too: counted there.
      if (x > first && m_Grid.CellX(b.m_MinX) < x) return;
      const Piece& p = m_Geometry[k];
      const double grow = p.m_Radius == 0 ? 0 : p.m_Tolerance;
      if (b.m_MinX - grow > seg.m_MaxX || b.m_MaxX + grow < seg.m_MinX || b.m_MinY - grow > seg.m_MaxY ||
          b.m_MaxY + grow < seg.m_MinY)
        return;
      const int c = Crossings(p, ax, ay, bx, by);
      if (c == k_Unsure) {
        sure = false;
        return;
      }
      if (c == 0) return;
      const size_t contour = m_Pieces[k].second;
      auto it = std::find_if(w.begin(), w.end(), [&](const auto& e) { return e.first == contour; });
      if (it == w.end())
        w.emplace_back(contour, c);
      else
        it->second += c;
    });
    if (!sure) return false;
  }
  return true;
}

void PieceWindings::Find(std::span<const Point> points, const std::function<bool(const Point&, Windings&)>& exact,
                         Answers& answers) const {
  answers.settled.assign(points.size(), 0);
  answers.start.assign(points.size() + 1, 0);
  answers.entries.clear();
  if (!IsBuilt() || points.empty()) return;
  struct Item {
    long y, x;
    std::uint32_t i;
  };
  std::vector<Item> items;
  items.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    if (!std::isfinite(p.m_X) || !std::isfinite(p.m_Y)) continue;
    items.push_back({m_Grid.CellY(p.m_Y), m_Grid.CellX(p.m_X), static_cast<std::uint32_t>(i)});
  }
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.y != b.y ? a.y < b.y : (a.x != b.x ? a.x < b.x : a.i < b.i); });
  struct Found {
    std::uint32_t point, contour;
    int winding;
  };
  std::vector<Found> found;
  Windings w, next;
  auto cell_empty = [&](long x, long y) {
    bool empty = true;
    if (x >= 0) m_Grid.ForEachInCell(x, y, [&](unsigned) { empty = false; });
    return empty;
  };
  for (size_t i = 0; i < items.size();) {
    const long y = items[i].y;
    // Left of every piece nothing winds round the reference.
    double rx = m_Grid.GetCellX(-1, 0.5), ry = m_Grid.GetCellY(y, 0.5);
    w.clear();
    bool known = true;
    long cx = -1;
    for (; i < items.size() && items[i].y == y; ++i) {
      const Item& item = items[i];
      while (cx < item.x) {
        const long to = cx + 1;
        bool stepped = false;
        if (known && cell_empty(cx, y) && cell_empty(to, y)) {
          rx = m_Grid.GetCellX(to, 0.5);
          ry = m_Grid.GetCellY(y, 0.5);
          stepped = true;
        }
        for (const auto& f : k_Fractions) {
          if (stepped || !known) break;
          const double tx = m_Grid.GetCellX(to, f[0]), ty = m_Grid.GetCellY(y, f[1]);
          next = w;
          if (!AddCrossings(rx, ry, tx, ty, cx, to, y, next)) continue;
          w.swap(next);
          rx = tx;
          ry = ty;
          stepped = true;
        }
        if (!stepped) {
          known = false;
          rx = m_Grid.GetCellX(to, 0.5);
          ry = m_Grid.GetCellY(y, 0.5);
          // Settled afresh only where a point needs it.
          for (const auto& f : k_Fractions) {
            if (to != item.x) break;
            const double tx = m_Grid.GetCellX(to, f[0]), ty = m_Grid.GetCellY(y, f[1]);
            w.clear();
            if (!exact(Point(tx, ty), w)) continue;
            rx = tx;
            ry = ty;
            known = true;
            break;
          }
        }
        cx = to;
      }
      if (!known) continue;
      const Point& p = points[item.i];
      next = w;
      if (!AddCrossings(rx, ry, p.m_X, p.m_Y, cx, cx, y, next)) continue;
      answers.settled[item.i] = 1;
      for (const auto& [k, n] : next)
        if (n != 0) found.push_back({item.i, static_cast<std::uint32_t>(k), n});
    }
  }
  for (const Found& f : found) ++answers.start[f.point + 1];
  for (size_t k = 1; k < answers.start.size(); ++k) answers.start[k] += answers.start[k - 1];
  answers.entries.resize(found.size());
  std::vector<std::uint32_t> fill(answers.start.begin(), answers.start.end() - 1);
  for (const Found& f : found) answers.entries[fill[f.point]++] = {f.contour, f.winding};
}

}  // namespace geom
