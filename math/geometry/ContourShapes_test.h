// Small contours shared by the tests of crossings, splitting and validity.
#pragma once

#include <vector>

#include "math/geometry/PolyArc.h"

namespace geom::contour_shapes {

inline PolyArc Contour(std::vector<Point> vertices, int mode = k_Closed) { return PolyArc(mode, vertices); }

inline PolyArc Square(double x, double y, double s) {
  return Contour({Point(x, y), Point(x + s, y), Point(x + s, y + s), Point(x, y + s)});
}

// Four straight edges crossing in the middle at (1, 1); the lobe on the right
// runs clockwise.
inline PolyArc FigureEight() { return Contour({Point(0, 0), Point(2, 2), Point(2, 0), Point(0, 2)}); }

// The same with the crossing as a vertex of both crossing edges.
inline PolyArc SplitFigureEight() {
  return Contour({Point(0, 0), Point(1, 1), Point(2, 2), Point(2, 0), Point(1, 1), Point(0, 2)});
}

// Two counter-clockwise unit squares meeting at the corner (1, 1), traced as
// one contour through that corner.
inline PolyArc CornerSquares() {
  return Contour({Point(0, 0), Point(1, 0), Point(1, 1), Point(2, 1), Point(2, 2), Point(1, 2), Point(1, 1),
                  Point(0, 1)});
}

}  // namespace geom::contour_shapes
