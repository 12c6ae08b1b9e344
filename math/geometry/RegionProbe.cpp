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
    : m_Accuracy(accuracy.GetValue()), m_Outline(outline), m_Holes(holes) {
  m_OutlineData = m_Outline.GetPolyArc().GetImplementation().m_DataPtr;
  m_HolesStore = m_Holes.empty() ? nullptr : m_Holes.GetStoreId();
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
  const double a = m_Accuracy;
  if (!(a >= 0) || !IsFinite(a) || outline.empty()) return false;
  const auto& impl = outline.GetPolyArc().GetImplementation();
  if (impl.IsNull() || impl->GetMode() != k_Closed) return false;
  const std::span<const Arc> edges = impl->GetEdgeSpan();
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

void RegionProbe::BuildCells(std::span<const Arc> outline) {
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
  const double rounding = m_Level - m_Accuracy;
  // An edge farther than this from a cell's bounds stays out of it.
  const double clear = m_Reach + rounding;
  m_NearMargin = clear;
  m_NearTolerance = m_Level + rounding;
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
  // The listed cells' edges: every (cell, edge) pair where the edge marked
  // the cell; edges numbered outline first, then hole after hole.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> near;
  auto mark_edge = [&](const Arc& e, std::uint32_t contour) {
    const std::uint32_t id = static_cast<std::uint32_t>(m_NearEdges.size());
    m_NearEdges.push_back(MakeNearEdge(e, contour, rounding));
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
        if (!(apart && IsFinite(radius) && IsFinite(length) && radius * 1e-13 < rounding)) {
          reached[static_cast<size_t>(y) * columns + static_cast<size_t>(x)] = 1;
          near.emplace_back(static_cast<std::uint32_t>(static_cast<size_t>(y) * columns + static_cast<size_t>(x)), id);
        }
      }
    }
    return true;
  };
  // The eighths of the cells a point level with a vertex lands in (see
  // NearCell): outline vertices across the whole grid, hole vertices across
  // the hole's box and the band.
  std::vector<std::uint8_t> eighth_columns(columns * rows, 0), eighth_rows(columns * rows, 0);
  double flag_budget = 64.0 * static_cast<double>(columns * rows);
  bool flagged_all = true;
  // Flags [lo, hi] of the value along `along` in the cells whose other
  // coordinate reaches [from, to] (along `across`).
  auto flag = [&](bool vertical, double lo, double hi, double from, double to) {
    const Bin& along = vertical ? m_CellColumns : m_CellRows;
    const Bin& across = vertical ? m_CellRows : m_CellColumns;
    std::vector<std::uint8_t>& masks = vertical ? eighth_columns : eighth_rows;
    const std::int32_t a0 = along.Of(lo), a1 = along.Of(hi), c0 = across.Of(from), c1 = across.Of(to);
    flag_budget -= static_cast<double>(a1 - a0 + 1) * static_cast<double>(c1 - c0 + 1);
    if (flag_budget < 0) {
      flagged_all = false;
      return;
    }
    for (std::int32_t a = a0; a <= a1; ++a) {
      const int e0 = a == a0 ? EighthOf(along, lo, a) : 0, e1 = a == a1 ? EighthOf(along, hi, a) : 7;
      const auto bits = static_cast<std::uint8_t>((0xFFu >> (7 - e1)) & (0xFFu << e0));
      for (std::int32_t c = c0; c <= c1; ++c) {
        const size_t cell = vertical ? static_cast<size_t>(c) * columns + static_cast<size_t>(a)
                                     : static_cast<size_t>(a) * columns + static_cast<size_t>(c);
        masks[cell] |= bits;
      }
    }
  };
  m_NearEdges.clear();
  for (const Arc& e : outline) {
    const Point v = e.GetStart();
    flag(true, v.m_X - m_Level, v.m_X + m_Level, -INFINITY, INFINITY);
    flag(false, v.m_Y - m_Level, v.m_Y + m_Level, -INFINITY, INFINITY);
    if (!mark_edge(e, 0)) return;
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
      if (!mark_edge(e, static_cast<std::uint32_t>(h + 1))) return;
      const Point v = e.GetStart();
      flag(true, v.m_X - band, v.m_X + band, hb[2] - band, hb[3] + band);
      flag(false, v.m_Y - band, v.m_Y + band, hb[0] - band, hb[1] + band);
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
        if (outline.size() > k_MaxCountedEdges || !SettledInside(m_Outline, p, Unit(m_Accuracy), inside)) continue;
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
              !SettledInside(*holes[h], p, Unit(m_Accuracy), in_hole)) {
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
  if (flagged_all) ListCells(near, holes, eighth_columns, eighth_rows);
}

RegionProbe::NearEdge RegionProbe::MakeNearEdge(const Arc& e, std::uint32_t contour, double rounding) const {
  NearEdge n{};
  n.m_SX = e.GetStart().m_X, n.m_SY = e.GetStart().m_Y, n.m_EX = e.GetEnd().m_X, n.m_EY = e.GetEnd().m_Y;
  n.m_Contour = contour;
  n.m_Length = std::hypot(n.m_EX - n.m_SX, n.m_EY - n.m_SY);
  n.m_Listable = IsFinite(n.m_Length);
  if (e.GetHeight() != k_NullUnit) {
    const Circumference c = e.GetCircumference();
    n.m_CX = c.GetCenter().m_X, n.m_CY = c.GetCenter().m_Y, n.m_Radius = c.GetRadius().GetValue();
    // A whole circle, or an arc whose chord and bulge are both clear of the
    // tolerance (so that the side of its chord tells a point of the circle
    // on the arc from one off it). Circles far larger than the region are
    // too rough to trust.
    if (e.IsCircumference()) {
      n.m_MidSide = 0;
    } else {
      const Point m = e.GetMidPoint();
      const double side =
          n.m_Length > 0 ? ((n.m_EX - n.m_SX) * (m.m_Y - n.m_SY) - (n.m_EY - n.m_SY) * (m.m_X - n.m_SX)) / n.m_Length : 0;
      n.m_MidSide = side > 0 ? 1 : -1;
      n.m_Listable = n.m_Listable && n.m_Length > 4 * m_NearTolerance && std::fabs(side) > 4 * m_NearTolerance;
    }
    n.m_Listable = n.m_Listable && IsFinite(n.m_Radius) && n.m_Radius > 0 && IsFinite(n.m_CX) && IsFinite(n.m_CY) &&
                   n.m_Radius * 1e-13 < rounding;
  }
  return n;
}

void RegionProbe::RefPoint(std::int32_t column, std::int32_t row, int which, double& x, double& y) const {
  static constexpr double k_X[k_RefPoints] = {0.5, 0.25, 0.75, 0.25, 0.75, 0.5, 0.5, 0.25, 0.75};
  static constexpr double k_Y[k_RefPoints] = {0.5, 0.25, 0.25, 0.75, 0.75, 0.25, 0.75, 0.5, 0.5};
  x = m_CellColumns.m_Min + (column + k_X[which]) / m_CellColumns.m_Inverse;
  y = m_CellRows.m_Min + (row + k_Y[which]) / m_CellRows.m_Inverse;
}

bool RegionProbe::InsideContour(std::uint32_t contour, const std::vector<const Polygon*>& holes, double x, double y,
                                bool& inside) const {
  const Point p(x, y);
  const Polygon& c = contour == 0 ? m_Outline : *holes[contour - 1];
  if (static_cast<size_t>(c.GetPolyArc().size()) <= k_MaxCountedEdges) return SettledInside(c, p, Unit(m_Accuracy), inside);
  if (contour != 0) return false;
  const Answer a = LocateByEdges(p);
  if (a == k_NotKnown) return false;
  inside = a != k_Outside;
  return true;
}

void RegionProbe::ListCells(std::vector<std::pair<std::uint32_t, std::uint32_t>>& near,
                            const std::vector<const Polygon*>& holes, const std::vector<std::uint8_t>& level_columns,
                            const std::vector<std::uint8_t>& level_rows) {
  const size_t columns = static_cast<size_t>(m_CellColumns.m_Count), rows = static_cast<size_t>(m_CellRows.m_Count);
  if (m_NearEdges.size() >= k_NoEdge || !(m_CellColumns.m_Inverse > 0) || !(m_CellRows.m_Inverse > 0)) {
    m_NearEdges.clear();
    return;
  }
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  m_NearRowStart.assign(rows, 0);
  size_t next = 0;  // into near
  for (size_t y = 0; y < rows; ++y) {
    m_NearRowStart[y] = static_cast<std::uint32_t>(m_NearCells.size());
    std::uint32_t rank = 0;
    for (size_t x = 0; x < columns && rank < 256u - k_ListedCell; ++x) {
      const size_t cell = y * columns + x;
      const size_t first = next;
      while (next < near.size() && near[next].first == cell) ++next;
      if (m_Cells[cell] != k_NotKnown) continue;
      const size_t count = next - first;
      if (count > static_cast<size_t>(k_MaxListedEdges)) continue;
      NearCell record{};
      record.m_LevelColumns = level_columns[cell];
      record.m_LevelRows = level_rows[cell];
      if (record.m_LevelColumns == 0xFF || record.m_LevelRows == 0xFF) continue;
      std::fill(std::begin(record.m_Edges), std::end(record.m_Edges), k_NoEdge);
      bool listable = true;
      for (size_t k = 0; k < count; ++k) {
        const std::uint32_t id = near[first + k].second;
        listable = listable && m_NearEdges[id].m_Listable;
        record.m_Edges[k] = static_cast<std::uint16_t>(id);
      }
      if (!listable) continue;
      // The first reference point clear of the near edges whose every
      // contour answers surely.
      bool found = false;
      for (int which = 0; which < k_RefPoints && !found; ++which) {
        double rx, ry;
        RefPoint(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), which, rx, ry);
        bool clear = true;
        for (size_t k = 0; k < count && clear; ++k) clear = IsFarFrom(m_NearEdges[record.m_Edges[k]], rx, ry, 0);
        if (!clear) continue;
        std::uint8_t states = 0;
        bool sure = true, outline_listed = false;
        for (size_t k = 0; k < count && sure; ++k) {
          const std::uint32_t contour = m_NearEdges[record.m_Edges[k]].m_Contour;
          outline_listed = outline_listed || contour == 0;
          bool inside = false;
          sure = InsideContour(contour, holes, rx, ry, inside);
          if (inside) states |= static_cast<std::uint8_t>(1u << k);
        }
        if (sure && !outline_listed) {
          bool inside = false;
          sure = InsideContour(0, holes, rx, ry, inside);
          if (inside) states |= 8;
        }
        // The holes whose contours stay away from the cell: one holding the
        // reference point holds the whole cell.
        if (sure && !m_CellStart.empty()) {
          const size_t hole_cell = static_cast<size_t>(m_Rows.Of(ry)) * m_Columns.m_Count + m_Columns.Of(rx);
          for (std::uint32_t i = m_CellStart[hole_cell], end = m_CellStart[hole_cell + 1]; i < end && sure; ++i) {
            const std::uint32_t h = m_CellHoles[i];
            const double* b = &m_HoleBoxes[4 * static_cast<size_t>(h)];
            if (rx < b[0] || rx > b[1] || ry < b[2] || ry > b[3]) continue;
            bool listed = false;
            for (size_t k = 0; k < count; ++k) listed = listed || m_NearEdges[record.m_Edges[k]].m_Contour == h + 1;
            if (listed) continue;
            bool inside = false;
            sure = InsideContour(h + 1, holes, rx, ry, inside);
            if (inside) states |= 16;
          }
        }
        if (!sure) continue;
        record.m_Ref = static_cast<std::uint8_t>(which);
        record.m_States = states;
        found = true;
      }
      if (!found) continue;
      m_NearCells.push_back(record);
      m_Cells[cell] = static_cast<std::uint8_t>(k_ListedCell + rank++);
    }
    while (next < near.size() && near[next].first < (y + 1) * columns) ++next;
  }
  if (m_NearCells.empty()) {
    m_NearRowStart.clear();
    m_NearEdges.clear();
  }
  m_NearCells.shrink_to_fit();
}

bool RegionProbe::IsFarFrom(const NearEdge& e, double px, double py, double extra) const {
  const double margin = m_NearMargin + extra;
  if (e.m_Radius > 0) return std::fabs(std::hypot(px - e.m_CX, py - e.m_CY) - e.m_Radius) > margin;
  const double dx = e.m_EX - e.m_SX, dy = e.m_EY - e.m_SY;
  const double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - e.m_SX) * dx + (py - e.m_SY) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (e.m_SX + t * dx), py - (e.m_SY + t * dy)) > margin;
}

int RegionProbe::CrossingParity(const NearEdge& e, double ax, double ay, double bx, double by) const {
  const double tol = m_NearTolerance;
  const double dx = bx - ax, dy = by - ay;
  const double dl = std::hypot(dx, dy);
  if (dl == 0) return 0;
  if (e.m_Radius == 0) {
    if (e.m_Length == 0) return 0;  // a single point, far from both ends
    const double ex = e.m_EX - e.m_SX, ey = e.m_EY - e.m_SY;
    const double o1 = (ex * (ay - e.m_SY) - ey * (ax - e.m_SX)) / e.m_Length;
    const double o2 = (ex * (by - e.m_SY) - ey * (bx - e.m_SX)) / e.m_Length;
    if (std::fabs(o1) <= tol || std::fabs(o2) <= tol) return -1;
    if ((o1 > 0) == (o2 > 0)) return 0;
    const double o3 = (dx * (e.m_SY - ay) - dy * (e.m_SX - ax)) / dl;
    const double o4 = (dx * (e.m_EY - ay) - dy * (e.m_EX - ax)) / dl;
    if (std::fabs(o3) <= tol || std::fabs(o4) <= tol) return -1;
    return (o3 > 0) != (o4 > 0) ? 1 : 0;
  }
  // Whether a point of the circle lies on the arc: the side of its chord.
  auto on_arc = [&](double qx, double qy) {
    if (e.m_MidSide == 0) return 1;
    const double o = ((e.m_EX - e.m_SX) * (qy - e.m_SY) - (e.m_EY - e.m_SY) * (qx - e.m_SX)) / e.m_Length;
    if (std::fabs(o) <= tol) return -1;
    return (o > 0) == (e.m_MidSide > 0) ? 1 : 0;
  };
  const double r = e.m_Radius;
  const double ux = ax - e.m_CX, uy = ay - e.m_CY;
  const double fa = std::hypot(ux, uy) - r, fb = std::hypot(bx - e.m_CX, by - e.m_CY) - r;  // both clear of 0
  const double a = dx * dx + dy * dy, b = dx * ux + dy * uy;
  if ((fa < 0) != (fb < 0)) {
    // One crossing: the larger root when a lies inside, else the smaller.
    const double c = ux * ux + uy * uy - r * r;
    const double root = std::sqrt(std::max(0.0, b * b - a * c));
    const double t = fa < 0 ? (-b + root) / a : (-b - root) / a;
    return on_arc(ax + t * dx, ay + t * dy);
  }
  if (fa < 0) return 0;  // both inside the circle: the segment stays inside
  // Both outside: two crossings or none, about the point nearest the centre.
  const double t = -b / a;
  if (!(t > 0 && t < 1)) return 0;
  const double mx = ux + t * dx, my = uy + t * dy;
  const double dm = std::hypot(mx, my);
  if (dm >= r + tol) return 0;
  if (dm > r - tol) return -1;  // about tangent
  const double h = std::sqrt((r - dm) * (r + dm)) / dl;
  const int p1 = on_arc(ax + (t - h) * dx, ay + (t - h) * dy);
  const int p2 = on_arc(ax + (t + h) * dx, ay + (t + h) * dy);
  if (p1 < 0 || p2 < 0) return -1;
  return p1 ^ p2;
}

RegionProbe::Answer RegionProbe::ListedAnswer(const NearCell& cell, double rx, double ry, double px, double py,
                                              double extra) const {
  // Every near edge clear of the point, each contour's side at the point
  // from its side at the reference point and the parity of its crossings.
  int parity[k_MaxListedEdges] = {0, 0, 0};
  for (int k = 0; k < k_MaxListedEdges && cell.m_Edges[k] != k_NoEdge; ++k) {
    const NearEdge& e = m_NearEdges[cell.m_Edges[k]];
    if (!IsFarFrom(e, px, py, extra)) return k_NotKnown;
    parity[k] = CrossingParity(e, rx, ry, px, py);
    if (parity[k] < 0) return k_NotKnown;
  }
  bool in_outline = (cell.m_States & 8) != 0, in_hole = (cell.m_States & 16) != 0;
  for (int k = 0; k < k_MaxListedEdges && cell.m_Edges[k] != k_NoEdge; ++k) {
    const std::uint32_t contour = m_NearEdges[cell.m_Edges[k]].m_Contour;
    bool first = true;  // the first slot of its contour adds the contour up
    for (int j = 0; j < k; ++j) first = first && m_NearEdges[cell.m_Edges[j]].m_Contour != contour;
    if (!first) continue;
    int flips = 0;
    for (int j = k; j < k_MaxListedEdges && cell.m_Edges[j] != k_NoEdge; ++j)
      if (m_NearEdges[cell.m_Edges[j]].m_Contour == contour) flips ^= parity[j];
    const bool inside = (((cell.m_States >> k) & 1) != 0) != (flips != 0);
    if (contour == 0) in_outline = inside;
    else in_hole = in_hole || inside;
  }
  return in_outline && !in_hole ? k_Inside : k_Outside;
}

RegionProbe::Answer RegionProbe::LocateListed(double px, double py, std::uint8_t code) const {
  const std::int32_t row = m_CellRows.Of(py), column = m_CellColumns.Of(px);
  const NearCell& cell = m_NearCells[m_NearRowStart[static_cast<size_t>(row)] + (code - k_ListedCell)];
  if ((cell.m_LevelColumns >> EighthOf(m_CellColumns, px, column)) & 1) return k_NotKnown;
  if ((cell.m_LevelRows >> EighthOf(m_CellRows, py, row)) & 1) return k_NotKnown;
  double rx, ry;
  RefPoint(column, row, cell.m_Ref, rx, ry);
  return ListedAnswer(cell, rx, ry, px, py, 0);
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
  if (first >= k_ListedCell && cx0 == cx1 && cy0 == cy1 && !m_NearCells.empty()) {
    // A box in one listed cell: its centre lands in the cell too; the
    // answer there holds for the whole box when every near edge lies
    // farther than the reach from all of it (the half diagonal more from
    // the centre).
    const double cx = x0 + (x1 - x0) / 2, cy = y0 + (y1 - y0) / 2;
    const NearCell& cell = m_NearCells[m_NearRowStart[static_cast<size_t>(cy0)] + (first - k_ListedCell)];
    // No corner (nor anything between) level with a vertex.
    for (int k = EighthOf(m_CellColumns, x0, cx0), end = EighthOf(m_CellColumns, x1, cx0); k <= end; ++k)
      if ((cell.m_LevelColumns >> k) & 1) return k_NotKnown;
    for (int k = EighthOf(m_CellRows, y0, cy0), end = EighthOf(m_CellRows, y1, cy0); k <= end; ++k)
      if ((cell.m_LevelRows >> k) & 1) return k_NotKnown;
    double rx, ry;
    RefPoint(cx0, cy0, cell.m_Ref, rx, ry);
    return ListedAnswer(cell, rx, ry, cx, cy, std::hypot(x1 - x0, y1 - y0) / 2);
  }
  if (first != k_Outside && first != k_Inside) return k_NotKnown;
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
