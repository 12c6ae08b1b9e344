// Seeded random pairs of sets of arc regions with holes, for the set
// Boolean tests, their differentials and the benchmark: crossing sets (discs
// and rectangles with round or square holes), sets on an integer grid whose
// sides coincide, sets nested in each other's regions and holes, and sets
// that touch from outside.
#pragma once

#include <algorithm>
#include <random>
#include <vector>

#include "math/geometry/Circle.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom::set_samples {

enum Kind { k_Crossing = 0, k_SharedEdges = 1, k_Nested = 2, k_Touching = 3, k_KindCount = 4 };

inline const char* KindName(int kind) {
  static const char* const names[] = {"crossing", "shared edges", "nested", "touching"};
  return names[kind];
}

struct SetPair {
  PolygonWithHolesCollection a, b;
  int kind = k_Crossing;
};

inline Polygon Rect(double x0, double y0, double w, double h) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}}, true);
}
inline Polygon Disc(double x, double y, double r) { return Polygon(Circle(Point(x, y), r)); }

// The shapes merged into separate regions, then a hole (a disc or a square
// about the centre of its box) put into every region that holds it.
inline PolygonWithHolesCollection WithHoles(const std::vector<Polygon>& shapes, std::mt19937& rng, double scale,
                                            const Unit& accuracy) {
  const PolygonWithHolesCollection merged = PolygonCollection(shapes).Merge(accuracy);
  std::vector<PolygonWithHoles> out;
  for (const PolygonWithHoles& e : merged) {
    PolygonWithHoles with = e;
    const Box b = e.GetBBox();
    const Point c = b.GetCenter();
    const double s = scale * std::min(b.GetWidth(), b.GetHeight());
    const Polygon hole =
        rng() % 2 ? Disc(c.GetX(), c.GetY(), s) : Rect(c.GetX() - s, c.GetY() - s, 2 * s, 2 * s);
    if (e.GetHoleCount() == 0 && e.GetOutline().GetRelationTo(hole, accuracy) == k_OtherInsideThis) with.AddHole(hole);
    out.push_back(with);
  }
  return PolygonWithHolesCollection(out);
}

// count discs and rectangles of size about 2 to 5 over a square of `side`.
inline PolygonWithHolesCollection RandomSet(std::mt19937& rng, int count, double side, const Unit& accuracy) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Polygon> shapes;
  for (int i = 0; i < count; ++i) {
    const double x = side * u(rng), y = side * u(rng), r = 2 + 3 * u(rng);
    shapes.push_back(rng() % 2 ? Disc(x, y, r) : Rect(x - r, y - 0.8 * r, 2 * r, 1.6 * r));
  }
  return WithHoles(shapes, rng, 0.15, accuracy);
}

// Rectangles with integer corners: two such sets share sides where they meet.
inline PolygonWithHolesCollection GridSet(std::mt19937& rng, int count, int side, const Unit& accuracy) {
  std::uniform_int_distribution<int> pos(0, side), size(2, 5);
  std::vector<Polygon> shapes;
  for (int i = 0; i < count; ++i) shapes.push_back(Rect(pos(rng), pos(rng), size(rng), size(rng)));
  return WithHoles(shapes, rng, 0.2, accuracy);
}

inline SetPair MakeSetPair(std::mt19937& rng, int kind, int count = 4, const Unit& accuracy = 1e-9) {
  SetPair pair;
  pair.kind = kind;
  switch (kind) {
    case k_SharedEdges:
      pair.a = GridSet(rng, count, 12, accuracy);
      pair.b = GridSet(rng, count, 12, accuracy);
      break;
    case k_Nested: {
      // Discs about the middle of every region: in the region or in its hole.
      pair.a = RandomSet(rng, count, 20, accuracy);
      std::uniform_real_distribution<double> u(0.05, 0.3);
      std::vector<Polygon> inner;
      for (const PolygonWithHoles& e : pair.a) {
        const Box b = e.GetBBox();
        const double r = u(rng) * std::min(b.GetWidth(), b.GetHeight());
        const Point c = b.GetCenter() + Vector(r * 0.3, 0);
        const Polygon d = Disc(c.GetX(), c.GetY(), r);
        if (e.GetOutline().GetRelationTo(d, accuracy) == k_OtherInsideThis) inner.push_back(d);
      }
      pair.b = PolygonCollection(inner).Merge(accuracy);
      break;
    }
    case k_Touching: {
      pair.a = RandomSet(rng, count, 20, accuracy);
      const Box b = pair.a.GetBBox();
      // The copy's leftmost points lie on the original's rightmost ones.
      pair.b = pair.a.GetTranslated(Vector(b.GetWidth(), 0));
      break;
    }
    default:
      pair.a = RandomSet(rng, count, 20, accuracy);
      pair.b = RandomSet(rng, count, 20, accuracy);
      break;
  }
  return pair;
}

}  // namespace geom::set_samples
