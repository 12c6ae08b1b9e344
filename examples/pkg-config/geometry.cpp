// geometry: the 2-D geometry library through pkg-config, no CMake needed.
//
//   c++ geometry.cpp $(pkg-config --cflags --libs kessel) \
//       -Wl,-rpath,$(pkg-config --variable=libdir kessel) -o geometry
//   ./geometry
//
// Two crossing segments, a rotation, and the nearest of a set of points; exits
// 0 when every answer is the exact one the library promises, 1 otherwise.

#include <cstdio>
#include <vector>

#include "containers/RangeAvlTree.h"
#include "math/geometry/Box.h"
#include "math/geometry/PointSearch.h"
#include "math/geometry/Segment.h"
#include "math/geometry/Transformation.h"

using namespace geom;

int main() {
  int failures = 0;
  auto check = [&](bool ok, const char* what) {
    std::printf("%-50s %s\n", what, ok ? "ok" : "WRONG");
    if (!ok) ++failures;
  };

  // The diagonals of the square [0, 2] x [0, 2] cross at (1, 1).
  Segment d1(Point(0, 0), Point(2, 2)), d2(Point(0, 2), Point(2, 0));
  OptionalValue_T<Segment> x = d1.GetIntersectionWith(d2, 1e-9);
  check(x.m_Success && x.m_Value.IsPoint(0) && x.m_Value.GetStart() == Point(1, 1),
        "diagonals cross at (1, 1)");

  // Quarter turns are exact: no rounding at multiples of 90 degrees.
  Transformation turn(k_Degree_90, Point(1, 1));
  check(turn.TransformPoint(Point(2, 1)) == Point(1, 2), "quarter turn about (1, 1) maps (2, 1) to (1, 2)");

  // Boxes that only touch overlap.
  check(Box(0, 0, 2, 1).OverlapsWith(Box(2, 0, 3, 1)), "touching boxes overlap");

  // The nearest snap point within 0.5 of (2.9, 0.2).
  PointTree snap(std::vector<Point>{Point(0, 0), Point(3, 0), Point(3, 4)}, false);
  OptionalValue_T<Point> near = FindNearestInTree(Point(2.9, 0.2), snap, 0.5);
  check(near.m_Success && near.m_Value == Point(3, 0), "nearest snap point is (3, 0)");

  return failures ? 1 : 0;
}
