// Exploration (temporary).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "host/plinth/Assert.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolyArcIntersectionGraph.h"
#include "math/geometry/PolyArcIntersection.h"
#include "math/geometry/ArcSet.h"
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

void RunAll(const char* name, const PolygonWithHolesCollection& a, const PolygonWithHolesCollection& b, double acc0) {
  const double acc = std::max({acc0, a.GetEpsilon().GetValue(), b.GetEpsilon().GetValue()});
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
namespace geom {
namespace {
TEST(BooleanArcTouchingExplore, TangentOutside) {
  for (double acc : {1e-15, 1e-12, 1e-9, 1e-6}) {
    for (int mode = 0; mode < 4; ++mode) {
      const Polygon outline = mode & 1 ? Polygon(Circle(Point(4, 7), Point(10, 7))) : Halves(Point(10, 7), Point(4, 7));
      const Polygon other = mode & 2 ? Polygon(Circle(Point(10, 7), Point(14, 7))) : Halves(Point(10, 7), Point(14, 7));
      const std::vector<Polygon> holes{Polygon(Circle(Point(5.5, 7), Point(6.5, 7))), Polygon(Circle(Point(8, 8), Point(8.5, 8.5)))};
      const double a = std::max(acc, outline.GetEpsilon().GetValue());
      const PolygonWithHolesCollection A = PolygonWithHoles(outline, PolygonCollection(holes)).MakePolygonsWithHoles(a);
      std::printf("mode %d ", mode);
      RunAll("disc with holes vs tangent disc", A, PolygonWithHolesCollection(other), a);
      RunAll("tangent disc vs disc with holes", PolygonWithHolesCollection(other), A, a);
    }
  }
}
}  // namespace
}  // namespace geom
namespace geom {
namespace {
Polygon DiscArcs(const Point& c, double r, int n, double angle0) {
  std::vector<Point> v;
  for (int k = 0; k < n; ++k) {
    const double t = angle0 + 2 * M_PI * k / n;
    v.emplace_back(c.m_X + r * std::cos(t), c.m_Y + r * std::sin(t));
  }
  std::vector<Arc> edges;
  for (int k = 0; k < n; ++k) edges.push_back(Arc(Segment(v[k], v[(k + 1) % n]), k_CCW, c));
  return Polygon(edges, false);
}
TEST(BooleanArcTouchingExplore, TangentSearch) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> U(0, 1);
  int bad = 0;
  for (int trial = 0; trial < 300 && bad < 10; ++trial) {
    const int n = 2 + static_cast<int>(U(rng) * 4);
    const double t0 = U(rng) * 2 * M_PI;
    const Point c(7, 7);
    const double R = 2 + U(rng) * 3, r2 = 1 + U(rng) * 3;
    const Polygon outline = DiscArcs(c, R, n, t0);
    const int k = static_cast<int>(U(rng) * n);
    const double tk = t0 + 2 * M_PI * k / n;
    const Point v = outline.GetEdges()[k].GetStart();
    const Point c2 = c + (v - c) * ((R + r2) / R);
    const int n2 = 2 + static_cast<int>(U(rng) * 4);
    const Polygon other = DiscArcs(c2, r2, n2, tk + M_PI);
    const std::vector<Polygon> holes{DiscArcs(c + Vector(0.3 * R, 0), 0.2 * R, 2, U(rng) * 6),
                                     DiscArcs(c - Vector(0.3 * R, 0), 0.2 * R, 3, U(rng) * 6)};
    const double acc = std::pow(10.0, -6 - U(rng) * 9);
    const PolygonWithHolesCollection A0 = PolygonWithHolesCollection(PolygonWithHoles(outline, PolygonCollection(holes)));
    const PolygonWithHolesCollection B0 = PolygonWithHolesCollection(other);
    const double a = std::max({acc, A0.GetEpsilon().GetValue(), B0.GetEpsilon().GetValue()});
    const PolygonWithHolesCollection A = A0.MakePolygonsWithHoles(a);
    const double ea = A.GetArea().GetValue(), eb = B0.GetArea().GetValue();
    const double expect[4] = {ea + eb, 0, ea + eb, ea};
    for (int op = 0; op < 4; ++op) {
      AssertRecorder rec;
      const PolygonWithHolesCollection r = op == 0 ? A.Unite(B0, a) : op == 1 ? A.Intersect(B0, a) : op == 2 ? A.SymmetricDifference(B0, a) : A.Difference(B0, a);
      const PolygonWithHoles& pa = *A.begin();
      const PolygonWithHolesCollection r1 = op == 0 ? pa.Unite(*B0.begin(), a) : op == 1 ? pa.Intersect(*B0.begin(), a) : op == 2 ? pa.SymmetricDifference(*B0.begin(), a) : pa.Difference(*B0.begin(), a);
      if (std::fabs(r.GetArea().GetValue() - expect[op]) > 1e-6 || std::fabs(r1.GetArea().GetValue() - expect[op]) > 1e-6 || rec.Count()) {
        ++bad;
        std::printf("trial %d n %d t0 %.17g R %.17g r2 %.17g k %d n2 %d acc %g op %s: got %.6f / %.6f for %.6f %s\n", trial, n, t0, R, r2, k, n2, a, kOps[op],
                    r.GetArea().GetValue(), r1.GetArea().GetValue(), expect[op], rec.Count() ? rec.Conditions().front().c_str() : "");
      }
    }
  }
}
}  // namespace
}  // namespace geom
namespace geom {
namespace {
TEST(BooleanArcTouchingExplore, TangentOne) {
  const int n = atoi(getenv("N")), k = atoi(getenv("K")), n2 = atoi(getenv("N2"));
  const double t0 = atof(getenv("T0")), R = atof(getenv("R")), r2 = atof(getenv("R2")), a = atof(getenv("ACC"));
  const BooleanOperation op = static_cast<BooleanOperation>(atoi(getenv("OP")));
  const Point c(7, 7);
  const Polygon outline = DiscArcs(c, R, n, t0);
  const double tk = t0 + 2 * M_PI * k / n;
  const Point v = outline.GetEdges()[k].GetStart();
  const Point c2 = c + (v - c) * ((R + r2) / R);
  const Polygon other = DiscArcs(c2, r2, n2, tk + M_PI);
  PolyArcIntersectionGraph g(outline, other, a);
  DumpGraph(g);
  AssertRecorder rec;
  Dump("result", g.Extract(op));
  for (const std::string& cnd : rec.Conditions()) std::printf("    REPORT %s\n", cnd.c_str());
  for (const auto& vx : g.GetVertices()) std::printf(" vertex (%.17g,%.17g) out %zu in %zu\n", vx.m_Location.m_X, vx.m_Location.m_Y, vx.m_LeavingEdges.size(), vx.m_EnteringEdges.size());
}
}  // namespace
}  // namespace geom
namespace geom {
namespace {
void PrintArcs(const char* w, const std::vector<Arc>& v) {
  for (const Arc& e : v) std::printf("  %s (%.17g,%.17g)-(%.17g,%.17g) h %.17g\n", w, e.GetStart().m_X, e.GetStart().m_Y, e.GetEnd().m_X, e.GetEnd().m_Y, e.GetHeight().GetValue());
}
TEST(BooleanArcTouchingExplore, TangentSplit) {
  const int n = atoi(getenv("N")), k = atoi(getenv("K")), n2 = atoi(getenv("N2"));
  const double t0 = atof(getenv("T0")), R = atof(getenv("R")), r2 = atof(getenv("R2")), a = atof(getenv("ACC"));
  const Point c(7, 7);
  const Polygon outline = DiscArcs(c, R, n, t0);
  const double tk = t0 + 2 * M_PI * k / n;
  const Point v = outline.GetEdges()[k].GetStart();
  const Point c2 = c + (v - c) * ((R + r2) / R);
  const Polygon other = DiscArcs(c2, r2, n2, tk + M_PI);
  std::vector<Arc> a1 = outline.MergeConsecutiveArcs(a * 0.5).m_Value.GetEdges();
  std::vector<Arc> a2 = other.MergeConsecutiveArcs(a * 0.5).m_Value.GetEdges();
  PrintArcs("a1", a1);
  PrintArcs("a2", a2);
  for (const Arc& x : a1) for (const Arc& y : a2) PrintArcs("part", ToArcVector_G(x.GetIntersectionsWith(y, a)));
  for (const Arc& x : a1) {
    const Point cc = x.GetCenter();
    std::printf("centre (%.17g,%.17g) r %.17g dist %.17g\n", cc.m_X, cc.m_Y, x.GetRadius().GetValue(), (x.GetStart() - cc).GetLength().GetValue());
    const Point opp = x.GetStart() + (cc - x.GetStart()) * 2.0;
    const Arc half(Segment(x.GetStart(), opp), x.GetOrientation(), cc);
    std::printf("half h %.17g\n", half.GetHeight().GetValue());
    for (const Point& q : {Point(5.0821369618032133,8.7736029469628249), Point(5.0821368808654412,8.7736028594417874)})
      std::printf(" dist to full %.3g to half %.3g\n", x.GetDistanceTo(q, Unit(1)).GetValue(), half.GetDistanceTo(q, Unit(1)).GetValue());
  }
  SplitArcSetsMutually_G(a1, a2, a);
  PrintArcs("a1'", a1);
  PrintArcs("a2'", a2);
}
}  // namespace
}  // namespace geom
