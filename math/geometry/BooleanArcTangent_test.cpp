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
#include <functional>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHoles.h"
#include "math/geometry/PolygonWithHolesCollection.h"
#include "math/geometry/WindingShapes_test.h"

namespace geom {
namespace {

const double kPi = std::acos(-1.0);
const char* const kOpNames[] = {"union", "intersection", "symmetric difference", "difference"};
const char* const kFormNames[] = {"polygons", "polygons with holes", "sets"};

struct Disc {
  Point center;
  double radius;
};

// Operation `op` on a and b as polygons (form 0: their outlines), polygons
// with holes (1) or sets (2).
PolygonWithHolesCollection RunOp(int form, int op, const PolygonWithHoles& a, const PolygonWithHoles& b,
                                 const Unit& acc) {
  return winding_reference::RunForm(PolygonWithHolesCollection(a), PolygonWithHolesCollection(b), op, form, acc);
}

PolygonWithHolesCollection RunOp(int form, int op, const Polygon& a, const Polygon& b, const Unit& acc) {
  return RunOp(form, op, PolygonWithHoles(a, PolygonCollection()), PolygonWithHoles(b, PolygonCollection()), acc);
}

// One result, with no report and the area expected.
PolygonWithHolesCollection ExpectCleanArea(const std::function<PolygonWithHolesCollection()>& run, double area,
                                           double tolerance) {
  AssertRecorder rec;
  PolygonWithHolesCollection r = run();
  EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
  EXPECT_NEAR(r.GetArea().GetValue(), area, tolerance);
  return r;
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
      const PolygonWithHolesCollection r =
          ExpectCleanArea([&] { return RunOp(form, op, a, b, acc); }, areas[op], tolerance);
      double worst = 0;
      for (const PolygonWithHoles& e : r)
        for (const Arc& edge : e.GetEdges())
          for (const Point& p : {edge.GetStart(), edge.GetMidPoint(), edge.GetEnd()})
            worst = std::max(worst, OffCircles(p, ca, cb));
      // Ends within the accuracy of both circles; an arc between them may
      // bulge a little beyond.
      EXPECT_LE(worst, 3 * acc.GetValue());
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

// A disc as two counter-clockwise arcs, a short one from angle t0 to t1 and
// the long rest.
Polygon DiscOfTwoArcs(const Disc& d, double t0, double t1) {
  const Point s(d.center.m_X + d.radius * std::cos(t0), d.center.m_Y + d.radius * std::sin(t0));
  const Point e(d.center.m_X + d.radius * std::cos(t1), d.center.m_Y + d.radius * std::sin(t1));
  return Polygon(std::vector<Arc>{Arc(Segment(s, e), k_CCW, d.center), Arc(Segment(e, s), k_CCW, d.center)}, false);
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
    // a as a whole circle from the touch, or as a long arc from
    // just before the touch round to a short one.
    for (int shape = 0; shape < 2; ++shape) {
      const Polygon a = shape == 0 ? WholeCircle(c.a, 0) : DiscOfTwoArcs(c.a, -0.08, -1e-3);
      SCOPED_TRACE(shape == 0 ? "a whole circle" : "a long arc and a short one");
      for (const Unit& acc : Accuracies(a, WholeCircle(c.b, 0))) {
        SCOPED_TRACE(testing::Message() << "accuracy " << acc.GetValue());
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
}

Disc CircleOf(const Polygon& p) {
  const Arc e = p.GetEdges().front();
  return Disc{e.GetCenter(), e.GetRadius().GetValue()};
}

// Discs whose circles touch, with a vertex of one within the given accuracy
// of the other's circle far from the touch, as the long runs found them:
// two equal circles touching outside, b starting 3.2e-3 from the touch
// (the difference came out larger than a itself), and a disc of five arcs
// inside a disc of two, touching at a vertex of a 8e-4 from b's (the
// intersection took in a bulge of 1.8e-3).
TEST(BooleanArcTangent, DiscsWithAVertexFarFromTheTouch) {
  struct Case {
    const char* name;
    Polygon a, b;
    bool inside;
    Unit accuracy;
  };
  const Case cases[] = {
      {"outside, equal whole circles",
       Polygon(std::vector<Arc>{Arc(Segment(Point(11, 7), Point(11, 7)), Unit(-10),
                                    Azimuth(k_Radians, 3.1415926535897931))},
               false),
       Polygon(std::vector<Arc>{Arc(Segment(Point(11.000001007872553, 7.0031747006969542),
                                            Point(11.000001007872553, 7.0031747006969542)),
                                    Unit(-10), Azimuth(k_Radians, 6.2825503669975333))},
               false),
       false, Unit(2.0999999999999998e-06)},
      {"inside, five arcs in two",
       Polygon(std::vector<Arc>{Arc(Segment(Point(7.6156136254205382, 7.3360653868848509),
                                            Point(11.132456037207563, -1.6781658089805775)),
                                    Unit(-4.8379888539003844)),
                                Arc(Segment(Point(11.132456037207563, -1.6781658089805775),
                                            Point(7.6156136254205382, 7.3360653868848509)),
                                    Unit(-4.8379888539003844))},
               false),
       Polygon(
           std::vector<Arc>{
               Arc(Segment(Point(7.6163836250618786, 7.336365721348951), Point(6.21325884898787, 5.1505120796745913)),
                   Unit(-0.42198035607095158)),
               Arc(Segment(Point(6.21325884898787, 5.1505120796745913), Point(7.8585397975343492, 3.1405951957204832)),
                   Unit(-0.42198035607095158)),
               Arc(Segment(Point(7.8585397975343492, 3.1405951957204832), Point(10.27850412085275, 4.0842518885489252)),
                   Unit(-0.42198035607095158)),
               Arc(Segment(Point(10.27850412085275, 4.0842518885489252), Point(10.128843375679182, 6.6773806823823305)),
                   Unit(-0.42198035607095158)),
               Arc(Segment(Point(10.128843375679182, 6.6773806823823305), Point(7.6163836250618786, 7.336365721348951)),
                   Unit(-0.42198035607095158))},
           false),
       true, Unit(1.4212023685214435e-07)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Disc ca = CircleOf(c.a), cb = CircleOf(c.b);
    const double common = c.inside ? kPi * cb.radius * cb.radius : 0;
    std::vector<Unit> accuracies = Accuracies(c.a, c.b);
    accuracies.push_back(c.accuracy);
    for (const Unit& acc : accuracies) {
      SCOPED_TRACE(testing::Message() << "accuracy " << acc.GetValue());
      ExpectOperations(c.a, c.b, ca, cb, common, acc);
    }
  }
}

// A notched disc of eight arcs against the whole circle it was cut from,
// which starts elsewhere: the notched disc's vertices lie within the
// accuracy of the circle, which is cut there. The difference left a lens
// of 1.3e-5 between the circle's half and an arc rebuilt through a vertex.
TEST(BooleanArcTangent, NotchedDiscAgainstItsCircle) {
  const Polygon a = Polygon(
      std::vector<Arc>{
          Arc(Segment(Point(3.8026741353608839, 6.9153617585152309), Point(3.8018353143149448, 6.9121070601897072)),
              Unit(-5.4745447721179983e-07)),
          Arc(Segment(Point(3.8018353143149448, 6.9121070601897072), Point(4.0723263722344498, 6.9097337578685334)),
              Unit(0.010606895967621589)),
          Arc(Segment(Point(4.0723263722344498, 6.9097337578685334), Point(3.959080406984167, 5.1868454715120444)),
              Unit(0.78128104174826496)),
          Arc(Segment(Point(3.959080406984167, 5.1868454715120444), Point(4.0777842705165295, 4.9604636220457152)),
              Unit(-0.0031683903698570557)),
          Arc(Segment(Point(4.0777842705165295, 4.9604636220457152), Point(5.654638241484772, 3.7726741353608837)),
              Unit(-0.1963425355866017)),
          Arc(Segment(Point(5.654638241484772, 3.7726741353608837), Point(7.6095363779542851, 4.0477842705165301)),
              Unit(-0.19634253558660181)),
          Arc(Segment(Point(7.6095363779542851, 4.0477842705165301), Point(8.7973258646391166, 5.6246382414847726)),
              Unit(-0.19634253558660164)),
          Arc(Segment(Point(8.7973258646391166, 5.6246382414847726), Point(8.5222157294834702, 7.5795363779542857)),
              Unit(-0.19634253558660181)),
          Arc(Segment(Point(8.5222157294834702, 7.5795363779542857), Point(6.9453617585152276, 8.7673258646391172)),
              Unit(-0.19634253558660164)),
          Arc(Segment(Point(6.9453617585152276, 8.7673258646391172), Point(4.9904636220457155, 8.4922157294834708)),
              Unit(-0.19634253558660161)),
          Arc(Segment(Point(4.9904636220457155, 8.4922157294834708), Point(3.8026741353608839, 6.9153617585152309)),
              Unit(-0.19634253558660128))},
      false);
  const Polygon b = Polygon(std::vector<Arc>{Arc(Segment(Point(5.584496278130235, 8.7481409761230076),
                                                         Point(5.584496278130235, 8.7481409761230076)),
                                                 Unit(-5.1587317331101366), Azimuth(k_Radians, 4.9934708303561379))},
                            false);
  // a lies in b: the union is b's disc, the intersection a itself.
  const Disc cb = CircleOf(b);
  const double area_a = a.GetArea().GetValue(), area_b = kPi * cb.radius * cb.radius;
  const double areas[4] = {area_b, area_a, area_b - area_a, 0};
  std::vector<Unit> accuracies = Accuracies(a, b);
  accuracies.emplace_back(8.8793658665550683e-09);
  for (const Unit& acc : accuracies) {
    SCOPED_TRACE(testing::Message() << "accuracy " << acc.GetValue());
    const double tolerance = 4 * 2 * kPi * cb.radius * 2 * acc.GetValue() + 1e-12 * area_b;
    for (int form = 0; form < 3; ++form) {
      for (int op = 0; op < 4; ++op) {
        SCOPED_TRACE(std::string(kOpNames[op]) + " of " + kFormNames[form]);
        ExpectCleanArea([&] { return RunOp(form, op, a, b, acc); }, areas[op], tolerance);
      }
    }
  }
}

// A whole circle inside another, touching it where the other starts, and
// starting itself 0.0116 along from there (1.5e-6 inside the other): cut at
// the touch, its short piece's circle is known to 1e-10 only, and the two
// came out meeting again 5.5e-12 from the touch, beyond the operands' own
// epsilon. The merge of polygons with holes then kept the inner circle for
// their union.
TEST(BooleanArcTangent, WholeCircleInsideAnotherTouchingWhereItStarts) {
  const Polygon a(std::vector<Arc>{Arc(Segment(Point(12.733329447430389, 5.8215494495298579),
                                               Point(12.733329447430389, 5.8215494495298579)),
                                       Unit(-9.5356900086180421), Azimuth(k_Radians, 2.7834073464102076))},
                  false);
  const Polygon b(std::vector<Arc>{Arc(
                      Segment(Point(12.72925616905327, 5.810708125608369), Point(12.72925616905327, 5.810708125608369)),
                      Unit(-10.677430401483699), Azimuth(k_Radians, 2.780978308435536))},
                  false);
  const Disc ca = CircleOf(a), cb = CircleOf(b);
  for (const Unit& acc : Accuracies(a, b)) {
    SCOPED_TRACE(testing::Message() << "accuracy " << acc.GetValue());
    ExpectOperations(a, b, ca, cb, kPi * ca.radius * ca.radius, acc);
  }
}

// A disc in a round hole, touching its rim from inside, the hole's start
// 6.8e-3 along from the touch and, at the coarse accuracy, within it of the
// disc's circle. Cut there, the hole's short piece came out straight (within
// the accuracy of its chord) and the disc's curved, 5.2e-6 apart: the two
// pieces of the one stretch paired with nothing, a walk ended nowhere and
// the difference reported "!m_DeadEnd || exact.m_Success".
TEST(BooleanArcTangent, DiscInAHoleTouchingItsRimFarFromTheHolesStart) {
  const PolygonWithHoles a(
      Polygon(std::vector<Arc>{Arc(
                  Segment(Point(8.2833969840715405, 5.9766812708211523), Point(8.2833969840715405, 5.9766812708211523)),
                  Unit(-2.1382319999999999), Azimuth(k_Radians, 2.8584073464102069))},
              false),
      PolygonCollection());
  const Box outline(2.5962687154859365, 0.37149055480336646, 11.334747181313258, 12.409711375306653);
  const Polygon hole(std::vector<Arc>{Arc(Segment(Point(7.6155337437248853, 7.2825702395068141),
                                                  Point(7.6155337437248853, 7.2825702395068141)),
                                          Unit(-2.6923133432147441), Azimuth(k_Radians, 4.368988716569973))},
                     false);
  const PolygonWithHoles b(Polygon(outline, Unit(3.6108093717174232)), PolygonCollection(std::vector<Polygon>{hole}));
  const double area_a = a.GetArea().GetValue(), area_b = b.GetArea().GetValue();
  const Unit acc(4.6785505760246773e-06);
  const double tolerance = 4 * acc.GetValue() * 2 * kPi * 1.35 + 1e-12 * area_b;
  for (const int form : {1, 2}) {
    for (const bool swap : {false, true}) {
      const double areas[4] = {area_a + area_b, 0, area_a + area_b, swap ? area_b : area_a};
      for (int op = 0; op < 4; ++op) {
        SCOPED_TRACE(std::string(kOpNames[op]) + " of " + kFormNames[form] + (swap ? ", the rectangle first" : ""));
        ExpectCleanArea([&] { return swap ? RunOp(form, op, b, a, acc) : RunOp(form, op, a, b, acc); }, areas[op],
                        tolerance);
      }
    }
  }
}

// A small disc against a disc whose hole touches its rim inside, the small
// one crossing both circles 1.9e-3 from the touch, where the sliver of the
// ring between them is 1e-6 wide: the piece of the small disc's circle
// across the sliver lies within the accuracy of both circles. The union's
// merge took that piece from the outline's walk over to the hole's, which
// then closed no outline ("i != ret.end()", and the merge was redone).
TEST(BooleanArcTangent, UnionAcrossTheSliverBesideATangentHole) {
  const PolygonWithHoles a(
      Polygon(std::vector<Arc>{Arc(
                  Segment(Point(5.1631784255060404, 9.2124648200152262), Point(5.1631784255060404, 9.2124648200152262)),
                  Unit(-0.91190552652076629), Azimuth(k_Radians, 1.8580456936390579))},
              false),
      PolygonCollection());
  const Point v(4.582752939877766, 9.574055286784688);
  const PolygonWithHoles b(
      Polygon(
          std::vector<Arc>{Arc(Segment(v, Point(7.7635931357794199, 10.718404275616047)), Unit(-8.7404598451622775)),
                           Arc(Segment(Point(7.7635931357794199, 10.718404275616047), v), Unit(-0.32685005029877989))},
          false),
      PolygonCollection(std::vector<Polygon>{Polygon(
          std::vector<Arc>{Arc(Segment(v, Point(4.1928448778335285, 8.9827619600303308)), Unit(-0.046379094631847945)),
                           Arc(Segment(Point(4.1928448778335285, 8.9827619600303308), v), Unit(-2.7041067699435368))},
          false)}));
  const Disc ca = CircleOf(a.GetOutline()), cb = CircleOf(b.GetOutline()), ch = CircleOf(b.GetHoles()[0]);
  // The part of a disc (r1) that a disc (r2) at distance d covers.
  auto lens = [](double r1, double r2, double d) {
    const double x = (d * d + r1 * r1 - r2 * r2) / (2 * d);
    auto segment = [](double r, double t) { return r * r * std::acos(t / r) - t * std::sqrt(r * r - t * t); };
    return segment(r1, x) + segment(r2, d - x);
  };
  auto apart = [](const Disc& p, const Disc& q) { return (p.center - q.center).GetLength().GetValue(); };
  const double common = lens(ca.radius, cb.radius, apart(ca, cb)) - lens(ca.radius, ch.radius, apart(ca, ch));
  const double area = kPi * (ca.radius * ca.radius + cb.radius * cb.radius - ch.radius * ch.radius) - common;
  const Unit acc(5.3629190899819194e-07);
  const std::pair<const char*, std::function<PolygonWithHolesCollection()>> forms[] = {
      {"a with b", [&] { return a.Unite(b, acc); }},
      {"b with a", [&] { return b.Unite(a, acc); }},
      {"the merge of both",
       [&] {
         return PolygonWithHolesCollection(std::vector<PolygonWithHoles>{a, b}).Merge(acc);
       }},
  };
  for (const auto& [form, unite] : forms) {
    SCOPED_TRACE(form);
    const PolygonWithHolesCollection r = ExpectCleanArea(unite, area, 1e-5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r.begin()->GetHoles().size(), 1u);
  }
}

}  // namespace
}  // namespace geom
