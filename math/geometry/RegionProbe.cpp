#include "math/geometry/RegionProbe.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "math/geometry/BoxGrid.h"

namespace geom {

namespace {

constexpr std::int32_t k_MaxCells = 1 << 20;
// Probes a value may replace (stale or for a larger accuracy) before it
// keeps answering through the region itself.
constexpr int k_MaxProbes = 4;

bool IsFinite(double v) { return std::isfinite(v); }

// One lock for every build: builds are rare, and the copies a probe keeps of
// the region's shared data must not race on their counters.
std::mutex& BuildMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

RegionProbe::RegionProbe(const Polygon& outline, const PolygonCollection& holes, const Unit& accuracy)
    : m_Outline(outline), m_Holes(holes), m_Accuracy(accuracy) {
  m_Built = Build(outline, holes);
  if (!m_Built) {
    m_Edges.clear();
    m_SlabEdges.clear();
    m_LevelFlags.clear();
    m_CellHoles.clear();
    m_Cells.clear();
  }
}

bool RegionProbe::Build(const Polygon& outline, const PolygonCollection& holes) {
  const double a = m_Accuracy.GetValue();
  if (!(a >= 0) || !IsFinite(a) || outline.empty()) return false;
  const auto& impl = outline.GetPolyArc().GetImplementation();
  if (impl.IsNull() || impl->GetMode() != k_Closed) return false;
  const std::vector<Arc>& edges = impl->GetEdgeVector();
  if (edges.empty() || edges.size() > (1u << 30) || holes.size() > (1u << 30)) return false;
  // The contour must close: every edge ends where the next one starts.
  for (size_t k = 0; k < edges.size(); ++k) {
    if (edges[k].GetEnd() != edges[(k + 1) % edges.size()].GetStart()) return false;
  }

  // Exact boxes, and the largest magnitude for the rounding allowance.
  std::vector<box_grid::Bounds> boxes;
  boxes.reserve(edges.size());
  double magnitude = 0;
  auto take = [&](const Box& b, std::vector<box_grid::Bounds>& to) {
    if (!box_grid::IsUsable(b)) return false;
    const box_grid::Bounds e = box_grid::GetBounds(b);
    magnitude = std::max({magnitude, std::fabs(e.m_MinX), std::fabs(e.m_MaxX), std::fabs(e.m_MinY),
                          std::fabs(e.m_MaxY)});
    to.push_back(e);
    return true;
  };
  for (const Arc& e : edges) {
    if (!take(e.GetBBox(), boxes)) return false;
  }
  std::vector<box_grid::Bounds> hole_boxes;
  hole_boxes.reserve(holes.size());
  for (const Polygon& h : holes) {
    if (!take(h.GetBBox(), hole_boxes)) return false;
  }
  const double rounding = box_grid::RoundingBound(8 * magnitude);
  m_Reach = 2 * a + rounding;
  m_Level = a + rounding;
  if (!IsFinite(m_Reach)) return false;

  // Outline edges and vertices.
  m_Edges.reserve(edges.size());
  m_VertexX.reserve(edges.size());
  m_MinX = m_MinY = INFINITY;
  m_MaxX = m_MaxY = -INFINITY;
  for (size_t k = 0; k < edges.size(); ++k) {
    const Arc& e = edges[k];
    const box_grid::Bounds& b = boxes[k];
    Edge x{};
    x.m_MinX = b.m_MinX - m_Reach;
    x.m_MaxX = b.m_MaxX + m_Reach;
    x.m_MinY = b.m_MinY - m_Reach;
    x.m_MaxY = b.m_MaxY + m_Reach;
    x.m_SX = e.GetStart().m_X;
    x.m_SY = e.GetStart().m_Y;
    x.m_EX = e.GetEnd().m_X;
    x.m_EY = e.GetEnd().m_Y;
    x.m_Straight = e.GetHeight() == k_NullUnit;
    if (x.m_Straight) x.m_Length = std::hypot(x.m_EX - x.m_SX, x.m_EY - x.m_SY);
    if (!IsFinite(x.m_SX) || !IsFinite(x.m_SY) || !IsFinite(x.m_EX) || !IsFinite(x.m_EY) || !IsFinite(x.m_Length))
      return false;
    m_MinX = std::min(m_MinX, x.m_MinX);
    m_MaxX = std::max(m_MaxX, x.m_MaxX);
    m_MinY = std::min(m_MinY, x.m_MinY);
    m_MaxY = std::max(m_MaxY, x.m_MaxY);
    m_Edges.push_back(x);
    m_VertexX.push_back(x.m_SX);
  }
  std::sort(m_VertexX.begin(), m_VertexX.end());

  // Slabs: about one per edge.
  const double height = m_MaxY - m_MinY;
  m_Slabs.m_Count = static_cast<std::int32_t>(std::min<size_t>(m_Edges.size(), k_MaxCells));
  m_Slabs.m_Min = m_MinY;
  m_Slabs.m_Inverse = height > 0 ? m_Slabs.m_Count / height : 0;
  if (!IsFinite(m_Slabs.m_Inverse)) return false;
  m_SlabStart.assign(static_cast<size_t>(m_Slabs.m_Count) + 1, 0);
  for (const Edge& e : m_Edges) {
    for (std::int32_t s = m_Slabs.Of(e.m_MinY), last = m_Slabs.Of(e.m_MaxY); s <= last; ++s) ++m_SlabStart[s + 1];
  }
  for (size_t s = 1; s < m_SlabStart.size(); ++s) m_SlabStart[s] += m_SlabStart[s - 1];
  m_SlabEdges.resize(m_SlabStart.back());
  {
    std::vector<std::uint32_t> fill(m_SlabStart.begin(), m_SlabStart.end() - 1);
    for (const Edge& e : m_Edges) {
      for (std::int32_t s = m_Slabs.Of(e.m_MinY), last = m_Slabs.Of(e.m_MaxY); s <= last; ++s)
        m_SlabEdges[fill[s]++] = e;
    }
  }
  m_Edges.clear();
  m_Edges.shrink_to_fit();

  // Cells along x flagged where a vertex lies level with them: most points
  // skip the search of the sorted x.
  m_LevelCells = {m_MinX, 0, static_cast<std::int32_t>(std::min<size_t>(2 * m_VertexX.size(), k_MaxCells))};
  const double width = m_MaxX - m_MinX;
  m_LevelCells.m_Inverse = width > 0 ? m_LevelCells.m_Count / width : 0;
  if (!IsFinite(m_LevelCells.m_Inverse)) return false;
  m_LevelFlags.assign(static_cast<size_t>(m_LevelCells.m_Count), 0);
  for (double x : m_VertexX) {
    for (std::int32_t c = m_LevelCells.Of(x - m_Level), last = m_LevelCells.Of(x + m_Level); c <= last; ++c)
      m_LevelFlags[c] = 1;
  }

  // Hole boxes on a grid of about two cells a hole, over the outline's box.
  if (!hole_boxes.empty()) {
    m_HoleBoxes.reserve(4 * hole_boxes.size());
    for (const box_grid::Bounds& b : hole_boxes) {
      m_HoleBoxes.insert(m_HoleBoxes.end(), {b.m_MinX - m_Reach, b.m_MaxX + m_Reach, b.m_MinY - m_Reach,
                                             b.m_MaxY + m_Reach});
    }
    const double cells = std::min<double>(2.0 * static_cast<double>(hole_boxes.size()), k_MaxCells);
    const double aspect = height > 0 && width > 0 ? width / height : 1;
    const double nx = std::clamp(std::round(std::sqrt(cells * aspect)), 1.0, cells);
    const double ny = std::clamp(std::round(cells / nx), 1.0, cells);
    m_Columns = {m_MinX, width > 0 ? nx / width : 0, static_cast<std::int32_t>(nx)};
    m_Rows = {m_MinY, height > 0 ? ny / height : 0, static_cast<std::int32_t>(ny)};
    if (!IsFinite(m_Columns.m_Inverse) || !IsFinite(m_Rows.m_Inverse)) return false;
    const size_t n_cells = static_cast<size_t>(m_Columns.m_Count) * static_cast<size_t>(m_Rows.m_Count);
    m_CellStart.assign(n_cells + 1, 0);
    auto for_cells = [&](size_t h, auto f) {
      const double* b = &m_HoleBoxes[4 * h];
      const std::int32_t x0 = m_Columns.Of(b[0]), x1 = m_Columns.Of(b[1]);
      const std::int32_t y0 = m_Rows.Of(b[2]), y1 = m_Rows.Of(b[3]);
      for (std::int32_t y = y0; y <= y1; ++y) {
        for (std::int32_t x = x0; x <= x1; ++x) f(static_cast<size_t>(y) * m_Columns.m_Count + x);
      }
    };
    for (size_t h = 0; h < hole_boxes.size(); ++h) for_cells(h, [&](size_t c) { ++m_CellStart[c + 1]; });
    for (size_t c = 1; c < m_CellStart.size(); ++c) m_CellStart[c] += m_CellStart[c - 1];
    m_CellHoles.resize(m_CellStart.back());
    std::vector<std::uint32_t> fill(m_CellStart.begin(), m_CellStart.end() - 1);
    for (size_t h = 0; h < hole_boxes.size(); ++h)
      for_cells(h, [&](size_t c) { m_CellHoles[fill[c]++] = static_cast<std::uint32_t>(h); });
  }
  // The cells are settled by the edges' own answers.
  m_Built = true;
  BuildCells(edges);
  return true;
}

namespace {

// Contours of more edges than this settle no cell by a count of their own
// (each count walks the contour).
constexpr size_t k_MaxCountedEdges = 256;

// The contour's quadrant count at p when it is settled (no vertex level
// with p, p off the contour): inside or not. Draws no random numbers.
bool SettledInside(const Polygon& contour, const Point& p, const Unit& accuracy, bool& inside) {
  const OptionalValue_T<int> q = contour.GetPolyArc().GetQuadrantCount(p, accuracy);
  if (!q.m_Success || q.m_Value % 4 != 0) return false;
  inside = q.m_Value != 0;
  return true;
}

}  // namespace

void RegionProbe::BuildCells(const std::vector<Arc>& outline) {
  std::vector<const Polygon*> holes;
  for (const Polygon& h : m_Holes) holes.push_back(&h);
  const double width = m_MaxX - m_MinX, height = m_MaxY - m_MinY;
  // About 64 cells an edge, and (up to 2^16 cells) small enough that the
  // average hole spans some 8 cells each way, so that its inside settles.
  size_t items = outline.size();
  double hole_sides = 0;
  for (size_t h = 0; h < holes.size(); ++h) {
    items += static_cast<size_t>(holes[h]->GetPolyArc().size());
    hole_sides += std::min(m_HoleBoxes[4 * h + 1] - m_HoleBoxes[4 * h], m_HoleBoxes[4 * h + 3] - m_HoleBoxes[4 * h + 2]);
  }
  double cells = 64.0 * static_cast<double>(items);
  if (hole_sides > 0) {
    const double side = hole_sides / static_cast<double>(holes.size()) / 8;
    cells = std::max(cells, std::min(width * height / (side * side), 65536.0));
  }
  cells = std::clamp(cells, 256.0, static_cast<double>(k_MaxCells));
  const double aspect = height > 0 && width > 0 ? width / height : 1;
  const double nx = std::clamp(std::round(std::sqrt(cells * aspect)), 1.0, cells);
  const double ny = std::clamp(std::round(cells / nx), 1.0, cells);
  m_CellColumns = {m_MinX, width > 0 ? nx / width : 0, static_cast<std::int32_t>(nx)};
  m_CellRows = {m_MinY, height > 0 ? ny / height : 0, static_cast<std::int32_t>(ny)};
  if (!IsFinite(m_CellColumns.m_Inverse) || !IsFinite(m_CellRows.m_Inverse)) return;
  const size_t columns = static_cast<size_t>(m_CellColumns.m_Count), rows = static_cast<size_t>(m_CellRows.m_Count);
  const double rounding = m_Level - m_Accuracy.GetValue();
  // An edge farther than this from a cell's bounds stays out of it.
  const double clear = m_Reach + rounding;
  // A cell's bounds, widened by the rounding so that they hold every point
  // that lands in it.
  auto bounds = [&](const Bin& bin, double max, std::int32_t k, double& lo, double& hi) {
    lo = bin.m_Inverse > 0 ? bin.m_Min + k / bin.m_Inverse : bin.m_Min;
    hi = bin.m_Inverse > 0 ? bin.m_Min + (k + 1) / bin.m_Inverse : max;
    lo -= rounding;
    hi += rounding;
  };
  // Every cell an edge comes near (within the clearance: its grown box, then
  // the edge's own line or circle), every cell level with an outline vertex
  // and every cell of a hole's box level with one of its vertices is left
  // to the edges. The bins never decrease, so every point inside a box
  // lands in a cell the box reached. (Long edges reach many cells: past a
  // budget the grid is given up and every point asks the edges.)
  std::vector<std::uint8_t> reached(columns * rows, 0), level_column(columns, 0), level_row(rows, 0);
  double budget = 16.0 * static_cast<double>(columns * rows);
  auto cell_range = [&](double x0, double x1, double y0, double y1, std::int32_t r[4]) {
    r[0] = m_CellColumns.Of(x0), r[1] = m_CellColumns.Of(x1), r[2] = m_CellRows.Of(y0), r[3] = m_CellRows.Of(y1);
    budget -= static_cast<double>(r[1] - r[0] + 1) * static_cast<double>(r[3] - r[2] + 1);
    return budget >= 0;
  };
  auto mark = [&](double x0, double x1, double y0, double y1) {
    std::int32_t r[4];
    if (!cell_range(x0, x1, y0, y1, r)) return false;
    for (std::int32_t y = r[2]; y <= r[3]; ++y) {
      for (std::int32_t x = r[0]; x <= r[1]; ++x) reached[static_cast<size_t>(y) * columns + static_cast<size_t>(x)] = 1;
    }
    return true;
  };
  auto mark_edge = [&](const Arc& e) {
    const Box b = e.GetBBox();
    std::int32_t r[4];
    if (!cell_range(b.GetMinX() - m_Reach, b.GetMaxX() + m_Reach, b.GetMinY() - m_Reach, b.GetMaxY() + m_Reach, r))
      return false;
    const bool straight = e.GetHeight() == k_NullUnit;
    const Point s = e.GetStart(), t = e.GetEnd();
    const double length = std::hypot(t.m_X - s.m_X, t.m_Y - s.m_Y);
    double cx = 0, cy = 0, radius = 0;
    if (!straight) {
      const Circumference c = e.GetCircumference();
      cx = c.GetCenter().m_X, cy = c.GetCenter().m_Y, radius = c.GetRadius().GetValue();
    }
    // Marked: every cell of the range the edge is not apart from.
    for (std::int32_t y = r[2]; y <= r[3]; ++y) {
      double y0, y1;
      bounds(m_CellRows, m_MaxY, y, y0, y1);
      for (std::int32_t x = r[0]; x <= r[1]; ++x) {
        double x0, x1;
        bounds(m_CellColumns, m_MaxX, x, x0, x1);
        bool apart = false;
        if (straight) {
          // All four corners on one side of the edge's line, farther than
          // the clearance.
          if (length > 0) {
            double lo = INFINITY, hi = -INFINITY;
            for (const double px : {x0, x1}) {
              for (const double py : {y0, y1}) {
                const double d = ((t.m_X - s.m_X) * (py - s.m_Y) - (t.m_Y - s.m_Y) * (px - s.m_X)) / length;
                lo = std::min(lo, d), hi = std::max(hi, d);
              }
            }
            apart = lo > clear || hi < -clear;
          }
        } else {
          // The cell lies inside or outside the whole circle's band.
          const double nx_ = std::max({x0 - cx, 0.0, cx - x1}), ny_ = std::max({y0 - cy, 0.0, cy - y1});
          const double fx = std::max(std::fabs(x0 - cx), std::fabs(x1 - cx));
          const double fy = std::max(std::fabs(y0 - cy), std::fabs(y1 - cy));
          apart = std::hypot(fx, fy) < radius - clear || std::hypot(nx_, ny_) > radius + clear;
        }
        // (A circle far larger than the region is too rough to trust.)
        if (!(apart && IsFinite(radius) && IsFinite(length) && radius * 1e-13 < rounding))
          reached[static_cast<size_t>(y) * columns + static_cast<size_t>(x)] = 1;
      }
    }
    return true;
  };
  for (const Arc& e : outline) {
    if (!mark_edge(e)) return;
    for (std::int32_t x = m_CellColumns.Of(e.GetStart().m_X - m_Level), end = m_CellColumns.Of(e.GetStart().m_X + m_Level);
         x <= end; ++x)
      level_column[static_cast<size_t>(x)] = 1;
    for (std::int32_t y = m_CellRows.Of(e.GetStart().m_Y - m_Level), end = m_CellRows.Of(e.GetStart().m_Y + m_Level);
         y <= end; ++y)
      level_row[static_cast<size_t>(y)] = 1;
  }
  // A hole is asked (by the region's own walks) only near its box; there,
  // points level with its vertices are left to it, with a band wide enough
  // for the corner of a query box grown by the accuracy.
  const double band = m_Reach + m_Level;
  for (size_t h = 0; h < holes.size(); ++h) {
    const double* hb = &m_HoleBoxes[4 * h];
    for (const Arc& e : holes[h]->GetEdges()) {
      if (!mark_edge(e)) return;
      const Point v = e.GetStart();
      if (!mark(v.m_X - band, v.m_X + band, hb[2] - band, hb[3] + band)) return;
      if (!mark(hb[0] - band, hb[1] + band, v.m_Y - band, v.m_Y + band)) return;
    }
  }
  // No contour passes through a cell left over: the answer at one point of
  // it (one that lands in it) is the answer of all of it.
  m_Cells.assign(columns * rows, k_NotKnown);
  for (size_t y = 0; y < rows; ++y) {
    const double py = m_CellRows.m_Inverse > 0 ? m_MinY + (static_cast<double>(y) + 0.5) / m_CellRows.m_Inverse : m_MinY;
    if (level_row[y] || m_CellRows.Of(py) != static_cast<std::int32_t>(y)) continue;
    for (size_t x = 0; x < columns; ++x) {
      if (reached[y * columns + x] || level_column[x]) continue;
      const double px =
          m_CellColumns.m_Inverse > 0 ? m_MinX + (static_cast<double>(x) + 0.5) / m_CellColumns.m_Inverse : m_MinX;
      if (m_CellColumns.Of(px) != static_cast<std::int32_t>(x)) continue;
      const Point p(px, py);
      Answer a = LocateByEdges(p);
      bool inside = a == k_NearHole;
      if (a == k_NotKnown) {
        if (outline.size() > k_MaxCountedEdges || !SettledInside(m_Outline, p, m_Accuracy, inside)) continue;
        a = inside ? k_NearHole : k_Outside;
      }
      if (a == k_NearHole) {
        // Inside the outline: outside the region in a hole whose box holds
        // the point, else inside.
        a = k_Inside;
        const size_t hole_cell =
            m_CellStart.empty() ? 0 : static_cast<size_t>(m_Rows.Of(py)) * m_Columns.m_Count + m_Columns.Of(px);
        const std::uint32_t first = m_CellStart.empty() ? 0 : m_CellStart[hole_cell];
        const std::uint32_t last = m_CellStart.empty() ? 0 : m_CellStart[hole_cell + 1];
        for (std::uint32_t i = first; i < last; ++i) {
          const std::uint32_t h = m_CellHoles[i];
          const double* b = &m_HoleBoxes[4 * static_cast<size_t>(h)];
          if (px < b[0] || px > b[1] || py < b[2] || py > b[3]) continue;
          bool in_hole = false;
          if (static_cast<size_t>(holes[h]->GetPolyArc().size()) > k_MaxCountedEdges ||
              !SettledInside(*holes[h], p, m_Accuracy, in_hole)) {
            a = k_NotKnown;
            break;
          }
          if (in_hole) {
            a = k_Outside;
            break;
          }
        }
      }
      if (a == k_Inside || a == k_Outside) m_Cells[y * columns + x] = static_cast<std::uint8_t>(a);
    }
  }
}

RegionProbe::Answer RegionProbe::LocateBox(double x0, double y0, double x1, double y1) const {
  if (!m_Built || !(x0 <= x1) || !(y0 <= y1)) return k_NotKnown;
  // Apart from the outline's box grown by the reach.
  if (x1 < m_MinX || x0 > m_MaxX || y1 < m_MinY || y0 > m_MaxY) return k_Outside;
  if (x0 < m_MinX || x1 > m_MaxX || y0 < m_MinY || y1 > m_MaxY || m_Cells.empty()) return k_NotKnown;
  // The box lies in the cells its corners land in; when all of them are
  // settled alike, no contour comes near it.
  const std::int32_t cx0 = m_CellColumns.Of(x0), cx1 = m_CellColumns.Of(x1);
  const std::int32_t cy0 = m_CellRows.Of(y0), cy1 = m_CellRows.Of(y1);
  if (static_cast<std::int64_t>(cx1 - cx0 + 1) * (cy1 - cy0 + 1) > 16) return k_NotKnown;
  const std::uint8_t first = m_Cells[CellOf(x0, y0)];
  if (first == k_NotKnown) return k_NotKnown;
  for (std::int32_t y = cy0; y <= cy1; ++y) {
    for (std::int32_t x = cx0; x <= cx1; ++x) {
      if (m_Cells[static_cast<size_t>(y) * static_cast<size_t>(m_CellColumns.m_Count) + static_cast<size_t>(x)] != first)
        return k_NotKnown;
    }
  }
  return static_cast<Answer>(first);
}

RegionProbe::Answer RegionProbe::LocateByEdges(const Point& p) const {
  const double px = p.m_X, py = p.m_Y;
  if (!m_Built || !IsFinite(px) || !IsFinite(py)) return k_NotKnown;
  // Outside the grown box: apart from the outline by more than the reach.
  if (px < m_MinX || px > m_MaxX || py < m_MinY || py > m_MaxY) return k_Outside;
  // A vertex level with the point in x: the contour's count is not settled
  // at once. (One level in y starts an edge of the point's slab whose grown
  // box holds the point's y: the walk below finds it.)
  if (m_LevelFlags[m_LevelCells.Of(px)]) {
    const auto it = std::lower_bound(m_VertexX.begin(), m_VertexX.end(), px - m_Level);
    if (it != m_VertexX.end() && *it <= px + m_Level) return k_NotKnown;
  }
  // The winding number: signed crossings of the rightward ray.
  int winding = 0;
  const std::int32_t slab = m_Slabs.Of(py);
  for (std::uint32_t i = m_SlabStart[slab], end = m_SlabStart[slab + 1]; i < end; ++i) {
    const Edge& e = m_SlabEdges[i];
    if (py < e.m_MinY || py > e.m_MaxY) continue;
    if (std::fabs(e.m_SY - py) <= m_Level) return k_NotKnown;
    if (px > e.m_MaxX) continue;
    // No vertex lies level with the point, so these are sure.
    const bool start_above = e.m_SY > py, end_above = e.m_EY > py;
    if (px < e.m_MinX) {
      if (start_above != end_above) winding += end_above ? 1 : -1;
      continue;
    }
    if (!e.m_Straight || start_above == end_above) return k_NotKnown;
    const double cross = (e.m_EX - e.m_SX) * (py - e.m_SY) - (e.m_EY - e.m_SY) * (px - e.m_SX);
    if (!(std::fabs(cross) > m_Reach * e.m_Length)) return k_NotKnown;
    if ((cross > 0) == end_above) winding += end_above ? 1 : -1;
  }
  if (winding == 0) return k_Outside;
  if (m_CellStart.empty()) return k_Inside;
  const size_t cell = static_cast<size_t>(m_Rows.Of(py)) * m_Columns.m_Count + m_Columns.Of(px);
  for (std::uint32_t i = m_CellStart[cell], end = m_CellStart[cell + 1]; i < end; ++i) {
    const double* b = &m_HoleBoxes[4 * static_cast<size_t>(m_CellHoles[i])];
    if (px >= b[0] && px <= b[1] && py >= b[2] && py <= b[3]) return k_NearHole;
  }
  return k_Inside;
}

// Slot

RegionProbeSlot::RegionProbeSlot(RegionProbeSlot&& o) noexcept
    : m_Node(o.m_Node.exchange(nullptr)), m_Questions(o.m_Questions.exchange(0)) {}

RegionProbeSlot& RegionProbeSlot::operator=(const RegionProbeSlot& o) {
  if (this != &o) Reset();
  return *this;
}

RegionProbeSlot& RegionProbeSlot::operator=(RegionProbeSlot&& o) noexcept {
  if (this == &o) return *this;
  Reset();
  m_Node.store(o.m_Node.exchange(nullptr));
  m_Questions.store(o.m_Questions.exchange(0));
  return *this;
}

void RegionProbeSlot::Reset() {
  Node* n = m_Node.exchange(nullptr);
  while (n) {
    Node* older = n->m_Older;
    delete n;
    n = older;
  }
  m_Questions.store(0, std::memory_order_relaxed);
}

const RegionProbe* RegionProbeSlot::Find(const Node* n, const Polygon& outline, const PolygonCollection& holes,
                                         const Unit& accuracy) const {
  if (n) {
    const bool same = n->m_Probe.IsFor(outline, holes);
    // Nothing better to build: the region cannot have one, the question's
    // accuracy is no larger (or unusable), or enough were built already.
    if (same && (!n->m_Probe.IsBuilt() || !(accuracy > n->m_Probe.GetAccuracy()))) return nullptr;
    if (n->m_Depth >= k_MaxProbes) return nullptr;
  } else {
    // A region asked a few times only never pays for a probe; a large one
    // waits for more questions.
    const size_t size = static_cast<size_t>(outline.GetPolyArc().size()) + holes.size();
    const std::int32_t after =
        k_ProbeAfterQuestions + static_cast<std::int32_t>(std::min<size_t>(size / 64, size_t{1} << 20));
    if (m_Questions.fetch_add(1, std::memory_order_relaxed) + 1 < after) return nullptr;
  }
  return Replace(outline, holes, accuracy);
}

const RegionProbe* RegionProbeSlot::Replace(const Polygon& outline, const PolygonCollection& holes,
                                            const Unit& accuracy) const {
  const double a = accuracy.GetValue();
  if (!(a >= 0) || !std::isfinite(a)) return nullptr;
  std::lock_guard<std::mutex> lock(BuildMutex());
  Node* current = m_Node.load(std::memory_order_acquire);
  if (current && current->m_Probe.Serves(accuracy) && current->m_Probe.IsFor(outline, holes))
    return &current->m_Probe;
  if (current && current->m_Depth >= k_MaxProbes) return nullptr;
  Node* built = new Node{RegionProbe(outline, holes, accuracy), current, current ? current->m_Depth + 1 : 1};
  m_Node.store(built, std::memory_order_release);
  return built->m_Probe.Serves(accuracy) ? &built->m_Probe : nullptr;
}

}  // namespace geom
