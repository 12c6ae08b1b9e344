// SettledCells: the first look of a point question about a region, as plain
// data: a uniform grid of one byte a cell over a box, where a cell holding
// k_Outside or k_Inside settles every point that lands in it (RegionProbe
// builds the cells and answers the other points). Being plain data, a copy
// can be kept beside a caller's own records: the set's point grid keeps one
// in each of its items, so that most points are answered from the grid item
// and one cell byte, without reading the probe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace geom {

struct SettledCells {
  static constexpr std::uint8_t k_Outside = 1, k_Inside = 2;  // as RegionProbe::Answer

  // The cell `v` lands in, of `count` cells along an axis starting at `min`,
  // `inverse` cells a unit. Never decreases as v grows, so a box [lo, hi]
  // listed in the cells of lo to hi is listed in the cell of every point
  // inside it (truncation is the floor of the positive values that reach it).
  static std::int32_t Index(double v, double min, double inverse, std::int32_t count) {
    const double t = (v - min) * inverse;
    if (!(t > 0)) return 0;
    if (t >= count - 1) return count - 1;
    return static_cast<std::int32_t>(t);
  }

  // The box the cells cover; a point outside it lands in none.
  double m_MinX = 0, m_MinY = 0, m_MaxX = 0, m_MaxY = 0;
  double m_InverseX = 0, m_InverseY = 0;
  std::int32_t m_Columns = 0, m_Rows = 0;
  const std::uint8_t* m_Cells = nullptr;  // row after row; null: no cells
  double m_Accuracy = 0;                  // the answers hold for accuracies in [0, this]

  std::size_t CellOf(double px, double py) const {
    return static_cast<std::size_t>(Index(py, m_MinY, m_InverseY, m_Rows)) * static_cast<std::size_t>(m_Columns) +
           static_cast<std::size_t>(Index(px, m_MinX, m_InverseX, m_Columns));
  }
  // The byte of the cell the point lands in, or -1 (outside the box, or no cells).
  int At(double px, double py) const {
    if (!(px >= m_MinX && px <= m_MaxX && py >= m_MinY && py <= m_MaxY) || !m_Cells) return -1;
    return m_Cells[CellOf(px, py)];
  }
  // k_Outside or k_Inside when the box [x0, x1] x [y0, y1] lies within the
  // cells' box and every cell it reaches (at most 16) holds that answer;
  // else -1 (not settled here).
  int BoxAt(double x0, double y0, double x1, double y1) const {
    if (!(x0 <= x1) || !(y0 <= y1) || !m_Cells) return -1;
    if (x0 < m_MinX || x1 > m_MaxX || y0 < m_MinY || y1 > m_MaxY) return -1;
    const std::int32_t cx0 = Index(x0, m_MinX, m_InverseX, m_Columns), cx1 = Index(x1, m_MinX, m_InverseX, m_Columns);
    const std::int32_t cy0 = Index(y0, m_MinY, m_InverseY, m_Rows), cy1 = Index(y1, m_MinY, m_InverseY, m_Rows);
    if (static_cast<std::int64_t>(cx1 - cx0 + 1) * (cy1 - cy0 + 1) > 16) return -1;
    const std::uint8_t first = m_Cells[static_cast<std::size_t>(cy0) * static_cast<std::size_t>(m_Columns) +
                                       static_cast<std::size_t>(cx0)];
    if (first != k_Outside && first != k_Inside) return -1;
    for (std::int32_t y = cy0; y <= cy1; ++y) {
      for (std::int32_t x = cx0; x <= cx1; ++x) {
        if (m_Cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Columns) + static_cast<std::size_t>(x)] !=
            first)
          return -1;
      }
    }
    return first;
  }
};

}  // namespace geom
