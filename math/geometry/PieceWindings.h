// PieceWindings: the winding numbers of closed contours that are cut into
// pieces, asked at many points at once.
//
// A contour's own winding count walks every edge that passes round the point,
// which for a dense contour is a good part of all of them; asked once for
// every piece of a contour cut at thousands of crossings, that is the square
// of the pieces. Here the pieces are binned on a grid of cells about their
// own size, and the points are answered row by row: a reference point walks
// each row from left of every piece (where every winding is 0), cell by cell,
// and the winding changes by the pieces its step crosses, which lie in the
// two cells it joins; a point takes the windings of its cell's reference and
// the crossings of the few pieces of its cell between the two. A step that
// passes too near a piece's end or touches a piece to be sure of is tried
// from other points of the cell; a reference no step settles is settled by
// the caller's exact count, and a point too near a piece is left unsettled.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "math/geometry/Arc.h"
#include "math/geometry/BoxGrid.h"

namespace geom {

class PieceWindings {
public:
  // (contour, winding number) for every contour that winds round a point.
  using Windings = std::vector<std::pair<size_t, int>>;

  // `pieces`: every piece of the contours with its contour's index, each
  // running the way its contour does; they must outlive the object. Not
  // built when the pieces' boxes do not fit a grid.
  explicit PieceWindings(std::span<const std::pair<Arc, size_t>> pieces);

  bool IsBuilt() const { return m_Grid.IsBuilt(); }

  // The windings at each point: `settled[i]` is 1 and the windings of point
  // i are entries[start[i]] to entries[start[i + 1]] (nonzero ones), or
  // `settled[i]` is 0 (the point lies too near a piece to be sure of, or no
  // reference of its cell could be settled). `exact` settles a reference
  // point (false when it cannot).
  struct Answers {
    std::vector<char> settled;
    std::vector<std::uint32_t> start;
    std::vector<std::pair<std::uint32_t, int>> entries;
  };
  void Find(std::span<const Point> points, const std::function<bool(const Point&, Windings&)>& exact,
            Answers& answers) const;

private:
  struct Piece {
    double m_SX, m_SY, m_EX, m_EY;
    double m_CX, m_CY, m_Radius;  // m_Radius 0: straight (or nearly)
    double m_Tolerance;           // for the circle
    int m_Side;                   // which side of the chord the arc bulges to: +1 left, -1 right, 0 whole circle
  };
  // The change of the windings from a to b over the pieces listed in the
  // cells (x0, y) to (x1, y) (x0 <= x1, x0 may be -1, outside the grid):
  // false when a piece lies too near to be sure.
  bool AddCrossings(double ax, double ay, double bx, double by, long x0, long x1, long y, Windings& w) const;
  // Signed crossings of the segment a-b with the piece, or INT_MIN when too
  // near to call.
  int Crossings(const Piece& p, double ax, double ay, double bx, double by) const;

  std::span<const std::pair<Arc, size_t>> m_Pieces;
  std::vector<Piece> m_Geometry;
  std::vector<box_grid::Bounds> m_Bounds;
  box_grid::BoxGrid m_Grid;
  double m_Tolerance = 0;
};

}  // namespace geom
