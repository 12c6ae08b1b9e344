// Runs one case pasted from a long-run report (case.inc: the operands and
// `const PolygonWithHolesCollection r = ...;`) and prints the result: each
// contour's edges, its area, and where its edges meet each other.
//   scripts/longrun/probe.sh case.inc
#include <cstdio>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcSet.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolygonWithHolesCollection.h"

using namespace geom;

static void Print(const char* what, const Polygon& p, const Unit& acc) {
  const std::vector<Arc> edges = p.GetEdges();
  // Seventeen significant digits let a double be read back unchanged, so the printed values can
  // serve as exact input again.
  std::printf("  %s: %zu edges, signed area %.17g%s\n", what, edges.size(), p.GetPolyArc().GetSignedArea().GetValue(),
              p.IsSelfIntersecting(acc) ? ", SELF-INTERSECTING" : "");
  for (const Arc& e : edges)
    std::printf("    (%.17g, %.17g) -> (%.17g, %.17g) h %.17g\n", e.GetStart().m_X, e.GetStart().m_Y, e.GetEnd().m_X,
                e.GetEnd().m_Y, e.GetHeight().GetValue());
  if (p.IsSelfIntersecting(acc))
    for (const Point& q : p.GetPolyArc().GetSelfIntersectionPoints(acc))
      std::printf("    meets itself at (%.17g, %.17g)\n", q.m_X, q.m_Y);
}

int main() {
  // Must stand before the included case, whose statements run inside main, so that reports raised
  // while r is computed are kept for the last loop.
  AssertRecorder rec;
#include "case.inc"
  const Unit acc = ACCURACY;
  std::printf("result: %zu element(s), area %.17g, holes %zu\n", r.size(), r.GetArea().GetValue(),
              static_cast<size_t>(r.GetHoleCount()));
  int i = 0;
  for (const PolygonWithHoles& pwh : r) {
    std::printf("element %d\n", i++);
    Print("outline", pwh.GetOutline(), acc);
    for (size_t h = 0; h < pwh.GetHoles().size(); ++h) Print("hole", pwh.GetHoles()[h], acc);
    // Works on the edges of the element rather than of one contour as Print does. Only the start
    // of each part is printed, so a shared stretch shows up as a single point.
    for (const Arc& part : GetSelfIntersections_G(pwh.GetEdges(), acc))
      std::printf("  edges meet at (%.17g, %.17g)\n", part.GetStart().m_X, part.GetStart().m_Y);
  }
  // Comes last so that it also lists reports raised by the area and intersection calls above.
  for (size_t k = 0; k < rec.Count(); ++k) std::printf("report: %s\n", rec.Reports()[k].condition.c_str());
  return 0;
}
