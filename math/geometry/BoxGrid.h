// Boxes binned on a uniform grid, for the box searches of the arc-set and
// polygon algorithms (pairs of overlapping boxes, boxes near a point).
#pragma once

#include <algorithm>
#include <cmath>
#include <memory_resource>
#include <span>
#include <vector>

#include "host/plinth/ChunkCache.h"
#include "math/geometry/Box.h"

namespace geom::box_grid {

// Where the large work arrays of the box searches live: memory kept mapped
// between operations (the chunk shelf), so that searches over many boxes,
// repeated, do not fault in fresh pages each time.
inline std::pmr::memory_resource* WorkMemory() { return plinth::GetShelfMemoryResource(); }
template <class T>
using WorkVector = std::pmr::vector<T>;

// A bound above every rounding allowance (epsilon) of numbers of these
// magnitudes, widening a search box in the tolerant tests.
inline double RoundingBound(double magnitude_sum) { return magnitude_sum * 1e-9 + 1e-290; }

// Not empty, and every bound finite.
inline bool IsUsable(const Box& b) {
  return !b.IsEmpty() && std::isfinite(b.GetXRange().GetRawMin()) && std::isfinite(b.GetXRange().GetRawMax()) &&
         std::isfinite(b.GetYRange().GetRawMin()) && std::isfinite(b.GetYRange().GetRawMax());
}

// A usable box's bounds, read once.
struct Bounds {
  double m_MinX, m_MaxX, m_MinY, m_MaxY;
};

inline Bounds GetBounds(const Box& b) {
  return {b.GetXRange().GetRawMin(), b.GetXRange().GetRawMax(), b.GetYRange().GetRawMin(),
          b.GetYRange().GetRawMax()};
}

// The bounds of every box, for a grid of them; none when some box is not
// usable (a grid of none is not built, and its searches list every box).
inline std::vector<Bounds> GetGridBounds(const std::vector<Box>& boxes) {
  std::vector<Bounds> ret;
  ret.reserve(boxes.size());
  for (const Box& b : boxes) {
    if (!IsUsable(b)) return {};
    ret.push_back(GetBounds(b));
  }
  return ret;
}

inline bool Meet(const Bounds& p, const Bounds& q) {
  return p.m_MinX <= q.m_MaxX && q.m_MinX <= p.m_MaxX && p.m_MinY <= q.m_MaxY && q.m_MinY <= p.m_MaxY;
}

// Boxes binned on a uniform grid of cells about as large as the boxes
// themselves. Each box is listed in every cell its (closed) extent touches;
// the cell of a coordinate never decreases as the coordinate grows, so two
// boxes that meet share the cell of any common point.
class BoxGrid {
public:
  BoxGrid() = default;
  // Fails (IsBuilt false) when the boxes would fill too many cells.
  explicit BoxGrid(std::span<const Bounds> boxes) {
    if (boxes.empty()) return;
    double min_x = boxes[0].m_MinX, max_x = boxes[0].m_MaxX;
    double min_y = boxes[0].m_MinY, max_y = boxes[0].m_MaxY;
    double size_sum = 0;
    for (const Bounds& b : boxes) {
      min_x = std::min(min_x, b.m_MinX);
      max_x = std::max(max_x, b.m_MaxX);
      min_y = std::min(min_y, b.m_MinY);
      max_y = std::max(max_y, b.m_MaxY);
      size_sum += (b.m_MaxX - b.m_MinX) + (b.m_MaxY - b.m_MinY);
    }
    const double width = max_x - min_x, height = max_y - min_y;
    if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(size_sum)) return;
    const double n = static_cast<double>(boxes.size());
    const double max_cells = 4 * n + 64;
    double cell = size_sum / (2 * n);
    // Not more cells than about four per box.
    cell = std::max(cell, std::sqrt(width * height / max_cells));
    cell = std::max(cell, std::max(width, height) / max_cells);
    if (!(cell > 0)) cell = 1;
    m_X0 = min_x;
    m_Y0 = min_y;
    m_Inverse = 1 / cell;
    if (!std::isfinite(m_Inverse)) return;
    m_Nx = static_cast<long>(std::min(std::floor(width * m_Inverse) + 1, max_cells));
    m_Ny = static_cast<long>(std::min(std::floor(height * m_Inverse) + 1, max_cells));
    if (static_cast<double>(m_Nx) * static_cast<double>(m_Ny) > 4 * max_cells) return;
    // Counted, then filled: every cell's boxes in box order.
    m_Start.assign(static_cast<size_t>(m_Nx * m_Ny) + 1, 0);
    size_t entries = 0;
    for (const Bounds& b : boxes) {
      const long x0 = CellX(b.m_MinX), x1 = CellX(b.m_MaxX);
      const long y0 = CellY(b.m_MinY), y1 = CellY(b.m_MaxY);
      entries += static_cast<size_t>((x1 - x0 + 1) * (y1 - y0 + 1));
      if (entries > 16 * boxes.size() + 1024) return;
      for (long y = y0; y <= y1; ++y)
        for (long x = x0; x <= x1; ++x) ++m_Start[static_cast<size_t>(y * m_Nx + x) + 1];
    }
    for (size_t c = 1; c < m_Start.size(); ++c) m_Start[c] += m_Start[c - 1];
    m_Items.resize(entries);
    WorkVector<unsigned> fill(m_Start.begin(), m_Start.end() - 1, WorkMemory());
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Bounds& b = boxes[i];
      for (long y = CellY(b.m_MinY), y1 = CellY(b.m_MaxY); y <= y1; ++y)
        for (long x = CellX(b.m_MinX), x1 = CellX(b.m_MaxX); x <= x1; ++x)
          m_Items[fill[static_cast<size_t>(y * m_Nx + x)]++] = static_cast<unsigned>(i);
    }
    m_Built = true;
  }
  bool IsBuilt() const { return m_Built; }
  long GetColumns() const { return m_Nx; }
  long GetRows() const { return m_Ny; }
  // The point at fractions (fx, fy) across cell (x, y); x = -1 is a column
  // left of every box.
  double GetCellX(long x, double fx) const { return m_X0 + (static_cast<double>(x) + fx) / m_Inverse; }
  double GetCellY(long y, double fy) const { return m_Y0 + (static_cast<double>(y) + fy) / m_Inverse; }
  long CellX(double x) const { return Clamp((x - m_X0) * m_Inverse, m_Nx); }
  long CellY(double y) const { return Clamp((y - m_Y0) * m_Inverse, m_Ny); }
  // Calls f(box index) for every box listed in the cell.
  template <class F>
  void ForEachInCell(long x, long y, F&& f) const {
    const size_t c = static_cast<size_t>(y * m_Nx + x);
    for (unsigned k = m_Start[c], end = m_Start[c + 1]; k < end; ++k) f(m_Items[k]);
  }
  // Calls f(box index, cell x, cell y) for every box listed in a cell that
  // the query box touches (a box once per such cell).
  template <class F>
  void ForEachInCells(const Bounds& query, F&& f) const {
    const long x0 = CellX(query.m_MinX), x1 = CellX(query.m_MaxX);
    for (long y = CellY(query.m_MinY), y1 = CellY(query.m_MaxY); y <= y1; ++y)
      for (long x = x0; x <= x1; ++x) {
        const size_t c = static_cast<size_t>(y * m_Nx + x);
        for (unsigned k = m_Start[c], end = m_Start[c + 1]; k < end; ++k) f(m_Items[k], x, y);
      }
  }

  // The indices of the boxes listed in the cells the query box touches, each
  // once and ascending; every index below `count` when the grid is not built
  // or the box cannot be placed on it.
  template <class Vector>
  void CollectNear(const Box& query, unsigned count, Vector& out) const {
    out.clear();
    if (m_Built && IsUsable(query)) {
      ForEachInCells(GetBounds(query), [&](unsigned i, long, long) { out.push_back(i); });
      std::sort(out.begin(), out.end());
      out.erase(std::unique(out.begin(), out.end()), out.end());
    } else {
      for (unsigned i = 0; i < count; ++i) out.push_back(i);
    }
  }

private:
  // The floor of t clamped to [0, n - 1], without a floor call: the floor
  // is positive exactly from 1 on and above n - 1 exactly from n on, and
  // truncation is the floor of a positive number. Not a number gives 0.
  static long Clamp(double t, long n) {
    if (!(t >= 1)) return 0;
    if (t >= static_cast<double>(n)) return n - 1;
    return static_cast<long>(t);
  }
  bool m_Built = false;
  double m_X0 = 0, m_Y0 = 0, m_Inverse = 1;
  long m_Nx = 1, m_Ny = 1;
  WorkVector<unsigned> m_Start{WorkMemory()};
  WorkVector<unsigned> m_Items{WorkMemory()};
};

}  // namespace geom::box_grid
