// The four Boolean operations of discs whose circles touch, at accuracies up
// to 1e-6 of the coordinates: there a vertex of one disc may lie within the
// accuracy of the other's circle but far along the tangent from where the
// circles touch (the circles stay within the accuracy of each other over a
// stretch of some sqrt(accuracy * radius)). The other's arc is cut at that
// vertex; its pieces must stay on their circle. Each result is checked in
// every operand form: its area against the closed form, every end and middle
// of its edges on one of the operands' circles within the accuracy, and no
// assertion report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHoles.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {
namespace {

const double kPi = std::acos(-1.0);
const char* const kOpNames[] = {"union", "intersection", "symmetric difference", "difference"};
const char* const kFormNames[] = {"polygons", "polygons with holes", "sets"};

struct Disc {
  Point center;
  double radius;
};

PolygonWithHolesCollection Run(int form, int op, const Polygon& a, const Polygon& b, const Unit& acc) {
  if (form == 0) {
    switch (op) {
      case 0: return a.Unite(b, acc);
      case 1: return a.Intersect(b, acc);
      case 2: return a.SymmetricDifference(b, acc);
      default: return a.Subtract(b, acc);
    }
  }
  if (form == 1) {
    const PolygonWithHoles pa(a, PolygonCollection()), pb(b, PolygonCollection());
    switch (op) {
      case 0: return pa.Unite(pb, acc);
      case 1: return pa.Intersect(pb, acc);
      case 2: return pa.SymmetricDifference(pb, acc);
      default: return pa.Difference(pb, acc);
    }
  }
  const PolygonWithHolesCollection sa(std::vector<PolygonWithHoles>{PolygonWithHoles(a, PolygonCollection())});
  const PolygonWithHolesCollection sb(std::vector<PolygonWithHoles>{PolygonWithHoles(b, PolygonCollection())});
  switch (op) {
    case 0: return sa.Unite(sb, acc);
    case 1: return sa.Intersect(sb, acc);
    case 2: return sa.SymmetricDifference(sb, acc);
    default: return sa.Difference(sb, acc);
  }
}

// How far p lies from the nearer of the two circles.
double OffCircles(const Point& p, const Disc& a, const Disc& b) {
  const double da = std::fabs(std::hypot(p.m_X - a.center.m_X, p.m_Y - a.center.m_Y) - a.radius);
  const double db = std::fabs(std::hypot(p.m_X - b.center.m_X, p.m_Y - b.center.m_Y) - b.radius);
  return std::min(da, db);
}

// Every operation on the discs a and b (their boundaries `ca` and `cb`) in
// every form: no report, the closed-form area (the discs' areas and that of
// their common part), and every edge's ends and middle on a circle.
void ExpectOperations(const Polygon& a, const Polygon& b, const Disc& ca, const Disc& cb, double common,
                      const Unit& acc) {
  const double area_a = kPi * ca.radius * ca.radius, area_b = kPi * cb.radius * cb.radius;
  const double areas[4] = {area_a + area_b - common, common, area_a + area_b - 2 * common, area_a - common};
  // Each boundary may move by the accuracy.
  const double perimeter = 2 * kPi * (ca.radius + cb.radius);
  const double tolerance = 4 * perimeter * acc.GetValue() + 1e-12 * (area_a + area_b);
  for (int form = 0; form < 3; ++form) {
    for (int op = 0; op < 4; ++op) {
      SCOPED_TRACE(std::string(kOpNames[op]) + " of " + kFormNames[form]);
      AssertRecorder rec;
      const PolygonWithHolesCollection r = Run(form, op, a, b, acc);
      EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
      EXPECT_NEAR(r.GetArea().GetValue(), areas[op], tolerance);
      double worst = 0;
      for (const PolygonWithHoles& e : r)
        for (const Arc& edge : e.GetEdges())
          for (const Point& p : {edge.GetStart(), edge.GetMidPoint(), edge.GetEnd()})
            worst = std::max(worst, OffCircles(p, ca, cb));
      EXPECT_LE(worst, 2 * acc.GetValue());
    }
  }
}

// The accuracies asked: the operands' own epsilon, then up to 1e-6 of the
// coordinates.
std::vector<Unit> Accuracies(const Polygon& a, const Polygon& b) {
  const Unit eps = a.GetEpsilon() > b.GetEpsilon() ? a.GetEpsilon() : b.GetEpsilon();
  const Box box = a.GetBBox().GetUnion(b.GetBBox());
  const double size = std::max(
      {std::fabs(box.GetMinX()), std::fabs(box.GetMaxX()), std::fabs(box.GetMinY()), std::fabs(box.GetMaxY())});
  std::vector<Unit> ret{eps};
  for (double f : {1e-10, 1e-9, 1e-8, 1e-7, 3e-7, 1e-6})
    if (Unit(f * size) > eps) ret.emplace_back(f * size);
  return ret;
}

// A whole circle as one arc from the point at angle t.
Polygon WholeCircle(const Disc& d, double t) {
  const Point s(d.center.m_X + d.radius * std::cos(t), d.center.m_Y + d.radius * std::sin(t));
  const Vector to_center = d.center - s;
  return Polygon(std::vector<Arc>{Arc(Segment(s, s), Unit(-2 * d.radius), to_center.GetAzimuth())}, false);
}

struct TangentCase {
  const char* name;
  Disc a, b;
  bool inside;  // b inside a, else outside
};

// Two whole circles that touch, a starting where they touch and b starting
// where it lies 0.9 of the accuracy off a's circle: a is cut there, far
// along the tangent from the touch.
TEST(BooleanArcTangent, WholeCirclesCutFarAlongTheTangent) {
  const TangentCase cases[] = {
      {"outside, equal radii", {Point(6, 7), 5}, {Point(16, 7), 5}, false},
      {"outside, small beside large", {Point(6, 7), 5}, {Point(12, 7), 1}, false},
      {"outside, large beside small", {Point(3, 4), 1}, {Point(10, 4), 6}, false},
      {"inside, half the radius", {Point(6, 7), 5}, {Point(8.5, 7), 2.5}, true},
      {"inside, nearly the radius", {Point(6, 7), 5}, {Point(6.5, 7), 4.5}, true},
  };
  for (const TangentCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The touch lies on the line of the centres, at angle 0 from a's centre.
    const Polygon a = WholeCircle(c.a, 0);
    for (const Unit& acc : Accuracies(a, WholeCircle(c.b, 0))) {
      SCOPED_TRACE("accuracy " + std::to_string(acc.GetValue()));
      // A point of b at distance t along from the touch lies about
      // t^2 (1/r_a +- 1/r_b) / 2 off a's circle.
      const double k = 0.5 * (c.inside ? 1 / c.b.radius - 1 / c.a.radius : 1 / c.a.radius + 1 / c.b.radius);
      const double t = std::sqrt(0.9 * acc.GetValue() / k);
      const double from_b = c.inside ? t / c.b.radius : kPi - t / c.b.radius;
      const Polygon b = WholeCircle(c.b, from_b);
      const double common = c.inside ? kPi * c.b.radius * c.b.radius : 0;
      ExpectOperations(a, b, c.a, c.b, common, acc);
    }
  }
}

// The first case as found: two equal circles touching from outside, b
// starting 3.2e-3 from the touch, within 2.1e-6 of a's circle. The
// difference came out larger than a itself.
TEST(BooleanArcTangent, EqualCirclesTouchingOutside) {
  const Polygon a = Polygon(
      std::vector<Arc>{Arc(Segment(Point(11, 7), Point(11, 7)), Unit(-10), Azimuth(k_Radians, 3.1415926535897931))},
      false);
  const Polygon b = Polygon(
      std::vector<Arc>{Arc(Segment(Point(11.000001007872553, 7.0031747006969542),
                               Point(11.000001007872553, 7.0031747006969542)),
                           Unit(-10), Azimuth(k_Radians, 6.2825503669975333))},
      false);
  const Disc ca{a.GetEdges().front().GetCenter(), 5}, cb{b.GetEdges().front().GetCenter(), 5};
  for (const Unit& acc : Accuracies(a, b)) {
    SCOPED_TRACE("accuracy " + std::to_string(acc.GetValue()));
    ExpectOperations(a, b, ca, cb, 0, acc);
  }
  SCOPED_TRACE("accuracy 2.1e-6");
  ExpectOperations(a, b, ca, cb, 0, Unit(2.0999999999999998e-06));
}

}  // namespace
}  // namespace geom
