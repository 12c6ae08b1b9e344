// The reference's shapes (WindingReference_test.h) as the library's polygons
// and back, and as text for a failing case's trace.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "math/geometry/PolygonWithHolesCollection.h"
#include "math/geometry/WindingReference_test.h"

namespace geom::winding_reference {

// The four Booleans in the order the property tests number them, and
// whether operation `op` keeps a point that is (or is not) in either operand.
inline const char* const kOpNames[] = {"union", "intersection", "symmetric difference", "difference"};

inline bool Keeps(int op, bool a, bool b) {
  switch (op) {
    case 0: return a || b;
    case 1: return a && b;
    case 2: return a != b;
    default: return a && !b;
  }
}

// `orient` as Polygon's own constructor: true makes the contour
// counter-clockwise, false keeps the way it runs (a repair's input).
inline Polygon Raw(const Contour& c, bool orient) {
  std::vector<Point> pts;
  for (const P& p : c) pts.emplace_back(p.x, p.y);
  return Polygon(pts, orient);
}

inline PolygonWithHoles ToPwh(const Shape& s, bool orient) {
  PolygonWithHoles pwh(Raw(s.outline, orient), PolygonCollection());
  for (const Contour& h : s.holes) pwh.AddHole(Raw(h, orient));
  return pwh;
}

inline Contour Vertices(const Polygon& p) {
  Contour c;
  for (const Point& v : p.GetVertices()) c.push_back({v.GetX(), v.GetY()});
  return c;
}

inline Shape ShapeOf(const PolygonWithHoles& e) {
  Shape s{Vertices(e.GetOutline()), {}};
  for (const Polygon& h : e.GetHoles()) s.holes.push_back(Vertices(h));
  return s;
}

// "(x,y)(x,y)... hole (x,y)..."
inline std::string Describe(const Shape& s) {
  std::ostringstream o;
  auto put = [&o](const Contour& c) {
    for (const P& p : c) o << "(" << p.x << "," << p.y << ")";
  };
  put(s.outline);
  for (const Contour& h : s.holes) {
    o << " hole ";
    put(h);
  }
  return o.str();
}

}  // namespace geom::winding_reference
