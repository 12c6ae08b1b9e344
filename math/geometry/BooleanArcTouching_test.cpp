// Exploration (temporary).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "host/plinth/Assert.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolyArcIntersectionGraph.h"
#include "math/geometry/PolyArcIntersection.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHoles.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {
namespace {

const char* kOps[] = {"unite", "intersect", "symdiff", "difference"};

void Dump(const char* what, const PolygonWithHolesCollection& c) {
  std::printf("  %s: %zu elements, area %.6f\n", what, c.size(), c.GetArea().GetValue());
  for (const PolygonWithHoles& e : c) {
    std::printf("    outline %d edges area %.6f, %d holes\n", e.GetOutline().GetVertexCount(),
                e.GetOutline().GetArea().GetValue(), static_cast<int>(e.GetHoles().size()));
  }
}

void RunAll(const char* name, const PolygonWithHolesCollection& a, const PolygonWithHolesCollection& b, double acc) {
  std::printf("%s acc %g: A %.6f (%zu), B %.6f (%zu)\n", name, acc, a.GetArea().GetValue(), a.size(),
              b.GetArea().GetValue(), b.size());
  for (int op = 0; op < 4; ++op) {
    for (int form = 0; form < 3; ++form) {
      AssertRecorder rec;
      PolygonWithHolesCollection r;
      if (form == 0) {
        if (a.size() != 1 || b.size() != 1 || a.begin()->HasHoles() || b.begin()->HasHoles()) continue;
        const Polygon& pa = a.begin()->GetOutline();
        const Polygon& pb = b.begin()->GetOutline();
        r = op == 0 ? pa.Unite(pb, acc) : op == 1 ? pa.Intersect(pb, acc) : op == 2 ? pa.SymmetricDifference(pb, acc) : pa.Subtract(pb, acc);
      } else if (form == 1) {
        if (a.size() != 1 || b.size() != 1) continue;
        const PolygonWithHoles& pa = *a.begin();
        const PolygonWithHoles& pb = *b.begin();
        r = op == 0 ? pa.Unite(pb, acc) : op == 1 ? pa.Intersect(pb, acc) : op == 2 ? pa.SymmetricDifference(pb, acc) : pa.Difference(pb, acc);
      } else {
        r = op == 0 ? a.Unite(b, acc) : op == 1 ? a.Intersect(b, acc) : op == 2 ? a.SymmetricDifference(b, acc) : a.Difference(b, acc);
      }
      char label[64];
      std::snprintf(label, sizeof label, "%s form %d", kOps[op], form);
      Dump(label, r);
      for (const std::string& c : rec.Conditions()) std::printf("    REPORT %s\n", c.c_str());
    }
  }
}

TEST(BooleanArcTouchingExplore, Notch) {
  for (double acc : {1e-15, 1e-12, 1e-9, 1e-6}) {
    const Polygon outline(std::vector<Point>{{11, 0}, {12, 0}, {12, 12}, {0, 12}}, true);
    const Polygon disc(Circle(Point(3, 6), Point(9, 6)));
    const double a = std::max(acc, outline.GetEpsilon().GetValue());
    const PolygonWithHolesCollection notched =
        PolygonWithHoles(outline, PolygonCollection(std::vector<Polygon>{disc})).MakePolygonsWithHoles(a);
    RunAll("notch", notched, PolygonWithHolesCollection(disc), a);
  }
}

TEST(BooleanArcTouchingExplore, NotchedDiscUnion) {
  const Point p(7, 0), q(8.5689, 7.8446);
  const Circle big(p, q);
  const Vector dir = (q - p) * (1.0 / (q - p).GetLength().GetValue());
  const Circle small(p, p + dir);
  std::printf("big r %.12f centre %.9f %.9f; small r %.12f\n", big.GetRadius().GetValue(), big.GetCenter().m_X,
              big.GetCenter().m_Y, small.GetRadius().GetValue());
  const Polygon tri(std::vector<Point>{{7, 0}, {2, 1}, {3, 0}}, true);
  for (double acc : {1e-15, 1e-12, 1e-9, 1e-6}) {
    const double a = std::max(acc, Polygon(big).GetEpsilon().GetValue());
    const PolygonWithHolesCollection notched =
        PolygonWithHoles(Polygon(big), PolygonCollection(std::vector<Polygon>{Polygon(small)})).MakePolygonsWithHoles(a);
    for (const PolygonWithHoles& e : notched) {
      for (const Arc& arc : e.GetOutline().GetEdges())
        std::printf("   edge (%.12f,%.12f)-(%.12f,%.12f) h %.12f\n", arc.GetStart().m_X, arc.GetStart().m_Y,
                    arc.GetEnd().m_X, arc.GetEnd().m_Y, arc.GetHeight().GetValue());
    }
    RunAll("notched disc vs triangle", PolygonWithHolesCollection(tri), notched, a);
    RunAll("notched disc vs hole", notched, PolygonWithHolesCollection(Polygon(small)), a);
  }
}

}  // namespace
}  // namespace geom
namespace geom {
namespace {
TEST(BooleanArcTouchingExplore, NotchIntersectPolygon) {
  const Polygon outline(std::vector<Point>{{11, 0}, {12, 0}, {12, 12}, {0, 12}}, true);
  const Polygon disc(Circle(Point(3, 6), Point(9, 6)));
  const double a = outline.GetEpsilon().GetValue();
  const PolygonWithHolesCollection notched =
      PolygonWithHoles(outline, PolygonCollection(std::vector<Polygon>{disc})).MakePolygonsWithHoles(a);
  const Polygon& pa = notched.begin()->GetOutline();
  for (const Arc& arc : pa.GetEdges())
    std::printf("   edge (%.17g,%.17g)-(%.17g,%.17g) h %.17g\n", arc.GetStart().m_X, arc.GetStart().m_Y,
                arc.GetEnd().m_X, arc.GetEnd().m_Y, arc.GetHeight().GetValue());
  for (const Arc& arc : disc.GetEdges())
    std::printf("   disc edge (%.17g,%.17g)-(%.17g,%.17g) h %.17g\n", arc.GetStart().m_X, arc.GetStart().m_Y,
                arc.GetEnd().m_X, arc.GetEnd().m_Y, arc.GetHeight().GetValue());
  std::printf("relation %d\n", static_cast<int>(pa.GetRelationTo(disc, a)));
  PolyArcIntersectionGraph g(pa, disc, a);
  for (const auto& e : g.GetEdges())
    std::printf("  op %d class %d (%.17g,%.17g)-(%.17g,%.17g) h %.17g\n", e.m_Operand, e.m_InsideOther, e.m_Arc.GetStart().m_X,
                e.m_Arc.GetStart().m_Y, e.m_Arc.GetEnd().m_X, e.m_Arc.GetEnd().m_Y, e.m_Arc.GetHeight().GetValue());
  Dump("intersect", pa.Intersect(disc, a));
}
}  // namespace
}  // namespace geom
namespace geom {
namespace {
TEST(BooleanArcTouchingExplore, NotchVariants) {
  const Point p(7, 0), q(8.5689, 7.8446);
  const Circle big(p, q);
  const Point c = big.GetCenter();
  const double R = big.GetRadius().GetValue();
  const Vector dq = q - p;
  const double len = dq.GetLength().GetValue();
  std::vector<std::pair<const char*, Circle>> smalls = {
      {"diam p..p+dq/8", Circle(p, p + dq * (1.0 / 8))},
      {"diam p..p+unit", Circle(p, p + dq * (1.0 / len))},
      {"centre p+(c-p)/R*0.5 r .5", Circle(p + (c - p) * (0.5 / R), 0.5)},
      {"centre c+(p-c)*(R-.5)/R r .5", Circle(c + (p - c) * ((R - 0.5) / R), 0.5)},
      {"diam p..p+(c-p)/R", Circle(p, p + (c - p) * (1.0 / R))},
      {"diam p..p+(c-p)/4", Circle(p, p + (c - p) * (1.0 / 4))},
  };
  auto halves = [](const Point& s, const Point& t) {
    const Point m = Circle(s, t).GetCenter();
    return Polygon(std::vector<Arc>{Arc(Segment(s, t), k_CCW, m), Arc(Segment(t, s), k_CCW, m)}, false);
  };
  for (int mode = 0; mode < 4; ++mode)
  for (const auto& [name, small] : smalls) {
    const double a = Polygon(big).GetEpsilon().GetValue();
    const Polygon outer = mode & 1 ? halves(p, q) : Polygon(big);
    const Point s0 = small.GetCenter() + (p - c) * (small.GetRadius().GetValue() / R);
    const Point s1 = small.GetCenter() - (p - c) * (small.GetRadius().GetValue() / R);
    const Polygon inner = mode & 2 ? halves(s0, s1) : Polygon(small);
    std::printf("mode %d ", mode);
    const PolygonWithHolesCollection notched =
        PolygonWithHoles(outer, PolygonCollection(std::vector<Polygon>{inner})).MakePolygonsWithHoles(a);
    std::printf("%s: %zu elements, area %.9f\n", name, notched.size(), notched.GetArea().GetValue());
    for (const PolygonWithHoles& e : notched) {
      std::printf("  holes %zu\n", e.GetHoles().size());
      for (const Arc& arc : e.GetOutline().GetEdges())
        std::printf("   edge (%.17g,%.17g)-(%.17g,%.17g) h %.17g\n", arc.GetStart().m_X, arc.GetStart().m_Y,
                    arc.GetEnd().m_X, arc.GetEnd().m_Y, arc.GetHeight().GetValue());
    }
  }
}
}  // namespace
}  // namespace geom
namespace geom {
namespace {
Polygon Halves(const Point& s, const Point& t) {
  const Point m = Circle(s, t).GetCenter();
  return Polygon(std::vector<Arc>{Arc(Segment(s, t), k_CCW, m), Arc(Segment(t, s), k_CCW, m)}, false);
}
TEST(BooleanArcTouchingExplore, NotchedUnion2) {
  const Point p(7, 0), q(8.5689, 7.8446);
  const Point h = p + (q - p) * (1.0 / 8);
  const Polygon tri(std::vector<Point>{{7, 0}, {2, 1}, {3, 0}}, true);
  for (double acc : {1e-15, 1e-12, 1e-9, 1e-6}) {
    const double a = std::max(acc, Halves(p, q).GetEpsilon().GetValue());
    for (int hole_mode = 0; hole_mode < 2; ++hole_mode) {
      const Polygon hole = hole_mode ? Halves(p, h) : Polygon(Circle(p, h));
      const PolygonWithHolesCollection notched =
          PolygonWithHoles(Halves(p, q), PolygonCollection(std::vector<Polygon>{hole})).MakePolygonsWithHoles(a);
      std::printf("hole mode %d\n", hole_mode);
      RunAll("triangle vs notched disc", PolygonWithHolesCollection(tri), notched, a);
      RunAll("notched disc vs hole", notched, PolygonWithHolesCollection(hole), a);
    }
  }
}
}  // namespace
}  // namespace geom
namespace geom {
namespace {
void DumpGraph(PolyArcIntersectionGraph& g) {
  for (const auto& e : g.GetEdges())
    std::printf("  op %d class %d (%.17g,%.17g)-(%.17g,%.17g) h %.17g\n", e.m_Operand, e.m_InsideOther, e.m_Arc.GetStart().m_X,
                e.m_Arc.GetStart().m_Y, e.m_Arc.GetEnd().m_X, e.m_Arc.GetEnd().m_Y, e.m_Arc.GetHeight().GetValue());
}
TEST(BooleanArcTouchingExplore, TouchingHoleGraph) {
  const Point p(7, 0), q(8.5689, 7.8446);
  const Point h = p + (q - p) * (1.0 / 8);
  const double a = getenv("ACC") ? atof(getenv("ACC")) : Halves(p, q).GetEpsilon().GetValue();
  const BooleanOperation op = static_cast<BooleanOperation>(getenv("OP") ? atoi(getenv("OP")) : 1);
  const Polygon hole(Circle(p, h));
  const PolygonWithHolesCollection notched =
      PolygonWithHoles(Halves(p, q), PolygonCollection(std::vector<Polygon>{hole})).MakePolygonsWithHoles(a);
  const PolygonWithHoles& A = *notched.begin();
  for (const Arc& arc : A.GetEdges())
    std::printf("   A edge (%.17g,%.17g)-(%.17g,%.17g) h %.17g\n", arc.GetStart().m_X, arc.GetStart().m_Y,
                arc.GetEnd().m_X, arc.GetEnd().m_Y, arc.GetHeight().GetValue());
  PolyArcIntersectionGraph g(A, PolygonWithHoles(hole, PolygonCollection()), a);
  DumpGraph(g);
  AssertRecorder rec;
  Dump("result", g.Extract(op));
  DumpGraph(g);
  for (const std::string& c : rec.Conditions()) std::printf("    REPORT %s\n", c.c_str());
}
}  // namespace
}  // namespace geom
namespace geom {
namespace {
TEST(BooleanArcTouchingExplore, QuadrantsReport) {
  const Point p(7, 0), q(8.5689, 7.8446);
  const Point h = p + (q - p) * (1.0 / 8);
  const double a = getenv("ACC") ? atof(getenv("ACC")) : 1e-9;
  const Polygon hole = Halves(p, h);
  const PolygonWithHolesCollection notched =
      PolygonWithHoles(Halves(p, q), PolygonCollection(std::vector<Polygon>{hole})).MakePolygonsWithHoles(a);
  PolygonWithHoles A = *notched.begin(), B(hole, PolygonCollection());
  for (const Arc& arc : A.GetEdges())
    std::printf("   A edge (%.17g,%.17g)-(%.17g,%.17g) h %.17g\n", arc.GetStart().m_X, arc.GetStart().m_Y,
                arc.GetEnd().m_X, arc.GetEnd().m_Y, arc.GetHeight().GetValue());
  for (const Arc& arc : B.GetEdges())
    std::printf("   B edge (%.17g,%.17g)-(%.17g,%.17g) h %.17g\n", arc.GetStart().m_X, arc.GetStart().m_Y,
                arc.GetEnd().m_X, arc.GetEnd().m_Y, arc.GetHeight().GetValue());
  AssertRecorder rec;
  std::printf("A good %d B good %d\n", IsGoodPolygonContour_G(A.GetOutline().GetPolyArc(), a), IsGoodPolygonContour_G(B.GetOutline().GetPolyArc(), a));
  for (const std::string& c : rec.Conditions()) std::printf("    REPORT %s\n", c.c_str());
  rec.Reset();
  SplitPolygonsWithHolesAtCrossings_G(A, B, a);
  for (const Arc& arc : A.GetEdges())
    std::printf("   A' edge (%.17g,%.17g)-(%.17g,%.17g) h %.17g\n", arc.GetStart().m_X, arc.GetStart().m_Y,
                arc.GetEnd().m_X, arc.GetEnd().m_Y, arc.GetHeight().GetValue());
  for (const Arc& arc : B.GetEdges())
    std::printf("   B' edge (%.17g,%.17g)-(%.17g,%.17g) h %.17g\n", arc.GetStart().m_X, arc.GetStart().m_Y,
                arc.GetEnd().m_X, arc.GetEnd().m_Y, arc.GetHeight().GetValue());
  for (const std::string& c : rec.Conditions()) std::printf("    REPORT %s\n", c.c_str());
  rec.Reset();
  for (const PolygonWithHoles* x : {&A, &B}) {
    PolyArc qq = x->GetOutline().GetPolyArc();
    qq.SplitAtSelfIntersections(a);
    qq = qq.SnapToArcs(qq.GetEdges(), a);
    const Unit tol = (qq.GetEpsilon() > a ? qq.GetEpsilon() : Unit(a)) * 10.0;
    for (const Point& pt : GetIntersectionPoints_G(qq.GetSelfIntersections(tol))) {
      const bool ok = IsSimpleTouchingPoint_G(pt, qq, tol);
      for (int dir = 0; dir < 16; ++dir) {
        for (double len = tol.GetValue(); len < 1e-3; len *= 2) {
          const Point pr = pt + Vector(Azimuth(k_Radians, dir * 0.39269908169872414), Unit(len));
          if (pr.IsEqualTo(pt, tol) || qq.IsPointOnContour(pr, tol)) continue;
          const OptionalValue_T<int> qc = qq.GetQuadrantCount(pr, tol);
          std::printf("    dir %d len %g: %d %d\n", dir, len, qc.m_Success, qc.m_Value);
          break;
        }
      }
      std::printf("  point (%.17g,%.17g) simple %d reports %zu\n", pt.m_X, pt.m_Y, ok, rec.Count());
    }
    for (const Arc& arc : qq.GetEdges())
      std::printf("   q edge (%.17g,%.17g)-(%.17g,%.17g) h %.17g\n", arc.GetStart().m_X, arc.GetStart().m_Y,
                  arc.GetEnd().m_X, arc.GetEnd().m_Y, arc.GetHeight().GetValue());
  }
}
}  // namespace
}  // namespace geom
