// Boolean operations of shapes bounded by arcs: discs whose circles cross,
// contours of one circle split at different points, shapes sharing part of
// a rim. Every operation in every operand form (Polygon, PolygonWithHoles,
// PolygonWithHolesCollection), at accuracies from the operands' own epsilon
// up to 1e-6 of the coordinates, is checked against areas in closed form and
// at sample points against the winding reference, the arcs read back
// through their ends and heights (ArcRegionReference_test.h); no assertion
// report may come.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcRegionReference_test.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {
namespace {

constexpr double kPi = std::numbers::pi;

// Operands

// A disc as n equal counter-clockwise arcs, the first vertex at angle t0
// (radians); n = 1 gives one full circle starting there.
Polygon Disc(const Point& c, double r, int n, double t0) {
  if (n == 1) return Polygon(Arc(Circumference(c, r), Azimuth(k_Radians, t0), k_CCW));
  std::vector<Point> v;
  for (int k = 0; k < n; ++k) {
    const double t = t0 + 2 * kPi * k / n;
    v.emplace_back(c.m_X + r * std::cos(t), c.m_Y + r * std::sin(t));
  }
  // The sagitta of a counter-clockwise arc of the circle over 2 pi / n.
  const Unit h = -r * (1 - std::cos(kPi / n));
  std::vector<Arc> edges;
  for (int k = 0; k < n; ++k) edges.emplace_back(Segment(v[k], v[(k + 1) % n]), h);
  return Polygon(edges, false);
}

// The disc on the diameter p-q as two counter-clockwise half circles.
Polygon Halves(const Point& p, const Point& q) {
  const Unit h = -(q - p).GetLength() * 0.5;
  return Polygon(std::vector<Arc>{Arc(Segment(p, q), h), Arc(Segment(q, p), h)}, false);
}

// The area two discs share: the lens of circles (r1, r2) at distance d.
double LensArea(double r1, double r2, double d) {
  if (d >= r1 + r2) return 0;
  if (d <= std::fabs(r1 - r2)) return kPi * std::min(r1, r2) * std::min(r1, r2);
  const double a1 = std::acos((d * d + r1 * r1 - r2 * r2) / (2 * d * r1));
  const double a2 = std::acos((d * d + r2 * r2 - r1 * r1) / (2 * d * r2));
  const double k = std::sqrt((-d + r1 + r2) * (d + r1 - r2) * (d - r1 + r2) * (d + r1 + r2));
  return r1 * r1 * a1 + r2 * r2 * a2 - k / 2;
}

// Operations and forms

enum Op { kUnion, kIntersection, kSymmetricDifference, kDifference };
const char* const kOpNames[] = {"Unite", "Intersect", "SymmetricDifference", "Difference"};
enum Form { kPolygons, kPolygonsWithHoles, kSets };
const char* const kFormNames[] = {"Polygon", "PolygonWithHoles", "PolygonWithHolesCollection"};

bool Keeps(int op, bool in_a, bool in_b) {
  switch (op) {
    case kUnion: return in_a || in_b;
    case kIntersection: return in_a && in_b;
    case kSymmetricDifference: return in_a != in_b;
    default: return in_a && !in_b;
  }
}

// The area op keeps, from the operands' areas and the area they share.
double KeptArea(int op, double a, double b, double shared) {
  switch (op) {
    case kUnion: return a + b - shared;
    case kIntersection: return shared;
    case kSymmetricDifference: return a + b - 2 * shared;
    default: return a - shared;
  }
}

PolygonWithHolesCollection Run(const PolygonWithHoles& a, const PolygonWithHoles& b, int op, int form,
                               const Unit& accuracy) {
  if (form == kPolygons) {
    const Polygon& pa = a.GetPolygon();
    const Polygon& pb = b.GetPolygon();
    switch (op) {
      case kUnion: return pa.Unite(pb, accuracy);
      case kIntersection: return pa.Intersect(pb, accuracy);
      case kSymmetricDifference: return pa.SymmetricDifference(pb, accuracy);
      default: return pa.Subtract(pb, accuracy);
    }
  }
  if (form == kPolygonsWithHoles) {
    switch (op) {
      case kUnion: return a.Unite(b, accuracy);
      case kIntersection: return a.Intersect(b, accuracy);
      case kSymmetricDifference: return a.SymmetricDifference(b, accuracy);
      default: return a.Difference(b, accuracy);
    }
  }
  const PolygonWithHolesCollection sa(a), sb(b);
  switch (op) {
    case kUnion: return sa.Unite(sb, accuracy);
    case kIntersection: return sa.Intersect(sb, accuracy);
    case kSymmetricDifference: return sa.SymmetricDifference(sb, accuracy);
    default: return sa.Difference(sb, accuracy);
  }
}

PolygonWithHoles Region(const Polygon& outline, const std::vector<Polygon>& holes = {}) {
  PolygonWithHoles pwh(outline, PolygonCollection());
  for (const Polygon& h : holes) pwh.AddHole(h);
  return pwh;
}

// The accuracies every case is run at, relative to the coordinates' size:
// 0 stands for the operands' own epsilon ("equal up to rounding").
const double kRelativeAccuracies[] = {0, 3e-9, 1e-9, 1e-8, 1e-7, 1e-6};

Unit AccuracyFor(double relative, double scale, const PolygonWithHoles& a, const PolygonWithHoles& b) {
  if (relative == 0) return std::max(a.GetPolygon().GetEpsilon(), b.GetPolygon().GetEpsilon());
  return relative * scale;
}

// One operation of a and b against the reference: no report, the area in
// closed form (`expected_area`, within the accuracy's reach along the
// boundaries), and at `samples` seeded points away from every boundary
// exactly one result element holding each point the operation keeps and
// none holding any other. Returns whether all held.
bool ExpectOperation(const PolygonWithHoles& a, const PolygonWithHoles& b, int op, int form, const Unit& accuracy,
                     double expected_area, double boundary_length, const Box& sample_box, int samples, unsigned seed) {
  std::ostringstream what;
  what << kFormNames[form] << "::" << kOpNames[op] << " at accuracy " << accuracy.GetValue();
  SCOPED_TRACE(what.str());
  bool ok = true;
  AssertRecorder rec;
  const PolygonWithHolesCollection r = Run(a, b, op, form, accuracy);
  if (rec.Count() != 0) {
    ADD_FAILURE() << "assertion report \"" << rec.Conditions().front() << "\"";
    ok = false;
  }
  const double scale = std::max(sample_box.GetWidth(), sample_box.GetHeight());
  const double area_tol = 1e-9 * scale * scale + 10 * accuracy.GetValue() * boundary_length;
  const double area = r.GetArea().GetValue();
  if (!(std::fabs(area - expected_area) <= area_tol)) {
    ADD_FAILURE() << "area " << area << " for " << expected_area << " (" << r.size() << " elements)";
    ok = false;
  }
  // The operands and the result read back through their arcs' ends and
  // heights alone, asked through the winding reference.
  auto pieced = [](const arc_reference::Set& s) { return arc_reference::PiecedSet(arc_reference::CurvedSet(s)); };
  const arc_reference::PiecedSet sa = pieced({arc_reference::RegionOf(a)}), sb = pieced({arc_reference::RegionOf(b)}),
                                 got = pieced(arc_reference::SetOf(r));
  const double margin = 10 * accuracy.GetValue() + 1e-9 * scale;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> ux(sample_box.GetXRange().GetMin(), sample_box.GetXRange().GetMax());
  std::uniform_real_distribution<double> uy(sample_box.GetYRange().GetMin(), sample_box.GetYRange().GetMax());
  for (int k = 0; k < samples && ok; ++k) {
    const double x = ux(rng), y = uy(rng);
    if (sa.DistanceToBoundary(x, y) < margin || sb.DistanceToBoundary(x, y) < margin ||
        got.DistanceToBoundary(x, y) < margin)
      continue;
    const int holding = got.Holding(x, y);
    const int expected = Keeps(op, sa.InSet(x, y), sb.InSet(x, y)) ? 1 : 0;
    if (holding != expected) {
      ADD_FAILURE() << "(" << x << ", " << y << ") lies in " << holding << " result elements, expected " << expected;
      ok = false;
    }
  }
  return ok;
}

// Every operation in every form (polygons only without holes) at every
// accuracy of the table; `shared` is the area a and b share.
bool ExpectAllOperations(const PolygonWithHoles& a, const PolygonWithHoles& b, double area_a, double area_b,
                         double shared, double scale, int samples, unsigned seed) {
  bool ok = true;
  double boundary_length = 0;
  for (const PolygonWithHoles* p : {&a, &b})
    for (const Arc& e : p->GetEdges()) boundary_length += e.GetLength().GetValue();
  const Box box = a.GetBBox().GetUnion(b.GetBBox()).GetScaledAboutCenter(1.1);
  for (double relative : kRelativeAccuracies) {
    const Unit accuracy = AccuracyFor(relative, scale, a, b);
    for (int form = kPolygons; form <= kSets; ++form) {
      if (form == kPolygons && (a.HasHoles() || b.HasHoles())) continue;
      for (int op = kUnion; op <= kDifference; ++op)
        ok = ExpectOperation(a, b, op, form, accuracy, KeptArea(op, area_a, area_b, shared), boundary_length, box,
                             samples, seed++) &&
             ok;
    }
  }
  return ok;
}

Point Scaled(double x, double y, double scale) { return Point(x * scale, y * scale); }

const double kScales[] = {1.0, 1e-3};

// Discs whose circles cross, each as two half circles on a diameter: the
// halves of one contour are merged into a full circle and cut in two again
// where the other circle crosses, and the crossings were lost on one operand
// where the cut's half circles came out with radii some 1e-8 off.
TEST(BooleanArcCrossing, CrossingDiscsOfHalfCircles) {
  struct Case {
    const char* name;
    Point a1, a2, b1, b2;
  };
  const Case cases[] = {
      {"intersection answered the second disc whole", {0, 7}, {7, 6}, {4.5, 8.5}, {8, 8}},
      {"intersection empty, union both discs whole", {6, 9}, {15, 15}, {8.5, 11}, {4, 8}},
  };
  for (double scale : kScales) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", scale " + std::to_string(scale));
      const Point a1 = Scaled(c.a1.m_X, c.a1.m_Y, scale), a2 = Scaled(c.a2.m_X, c.a2.m_Y, scale);
      const Point b1 = Scaled(c.b1.m_X, c.b1.m_Y, scale), b2 = Scaled(c.b2.m_X, c.b2.m_Y, scale);
      const double ra = (a2 - a1).GetLength().GetValue() / 2, rb = (b2 - b1).GetLength().GetValue() / 2;
      const double d = (GetMiddlePoint_G(a1, a2) - GetMiddlePoint_G(b1, b2)).GetLength().GetValue();
      ExpectAllOperations(Region(Halves(a1, a2)), Region(Halves(b1, b2)), kPi * ra * ra, kPi * rb * rb,
                          LensArea(ra, rb, d), scale, 200, 1);
    }
  }
}

// Discs of equal arcs that start at one common vertex and cross there: the
// graph's working copies merge each into one full circle from that vertex,
// and the two full circles, alike in chord and height, were taken for one
// circle by the snapping of heights (the intersection one disc whole).
TEST(BooleanArcCrossing, DiscsFromACommonVertex) {
  struct Vertex {
    double x, y, h;  // the vertex and the height of the arc from it to the next
  };
  struct Case {
    const char* name;
    std::vector<Vertex> a, b;
  };
  const double h = -0.99999999999999978, h3 = -0.50000000000000011, h4 = -0.29289321881345248;
  const Case cases[] = {
      {"r 2, three arcs each, through (1, 4)",
       {{1, 4, h}, {2.5304122923323007, 7.1077062627407681, h}, {-0.9261464248673521, 6.8792290547941342, h}},
       {{1, 4, h}, {-2.3687000405811771, 3.1926215035137635, h}, {0.014860268135777011, 0.67893093888391287, h}}},
      {"r 2, three arcs each, through (0, 12)",
       {{0, 12, -1}, {2.2984075311244672, 14.59177985578836, -1}, {-1.0953434305672554, 15.286369238097443, -1}},
       {{0, 12, h}, {-3.1420232369123058, 13.4586603369884, h}, {-2.8342485257808785, 10.008258226047131, h}}},
      {"r 1, three arcs against four, through (10, 2)",
       {{10, 2, h3}, {9.7410155032604209, 3.7125790581601041, h3}, {8.3873707812743312, 2.6320023757172479, h3}},
       {{10, 2, h4},
        {9.1675730425357518, 0.85673040778352894, h4},
        {10.310842634752223, 0.02430345031928105, h4},
        {11.143269592216472, 1.1675730425357522, h4}}},
  };
  // The contour of the vertices, and its circle: the centre is the
  // vertices' mean (they are spread evenly round it).
  auto make = [](const std::vector<Vertex>& v, double scale, Point* centre, double* radius) {
    std::vector<Arc> edges;
    double cx = 0, cy = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      const Vertex& n = v[(i + 1) % v.size()];
      edges.emplace_back(Segment(Scaled(v[i].x, v[i].y, scale), Scaled(n.x, n.y, scale)), v[i].h * scale);
      cx += v[i].x / v.size();
      cy += v[i].y / v.size();
    }
    *centre = Scaled(cx, cy, scale);
    *radius = std::hypot(v[0].x - cx, v[0].y - cy) * scale;
    return Polygon(edges, false);
  };
  for (double scale : kScales) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", scale " + std::to_string(scale));
      Point ca, cb;
      double ra = 0, rb = 0;
      const Polygon a = make(c.a, scale, &ca, &ra), b = make(c.b, scale, &cb, &rb);
      ExpectAllOperations(Region(a), Region(b), kPi * ra * ra, kPi * rb * rb,
                          LensArea(ra, rb, (ca - cb).GetLength().GetValue()), scale, 60, 6);
    }
  }
}

// One circle drawn twice, its contours split at different points (two half
// circles on different diameters, a full circle against halves, full
// circles starting at different points): the common arcs must pair up
// however they are cut. Both shapes are the one disc.
TEST(BooleanArcCrossing, OneCircleSplitAtOtherPoints) {
  struct Case {
    const char* name;
    std::function<Polygon(double)> a, b;
  };
  // Centre (7.5, 11), radius 8.5: the diameters (0, 7)-(15, 15) and (-1, 11)-(16, 11).
  const Case cases[] = {
      {"halves on two diameters", [](double s) { return Halves(Scaled(0, 7, s), Scaled(15, 15, s)); },
       [](double s) { return Halves(Scaled(-1, 11, s), Scaled(16, 11, s)); }},
      {"full circle against halves", [](double s) { return Disc(Scaled(7.5, 11, s), 8.5 * s, 1, 0.3); },
       [](double s) { return Halves(Scaled(0, 7, s), Scaled(15, 15, s)); }},
      {"halves against a full circle", [](double s) { return Halves(Scaled(-1, 11, s), Scaled(16, 11, s)); },
       [](double s) { return Disc(Scaled(7.5, 11, s), 8.5 * s, 1, 0); }},
      {"full circles from two starts", [](double s) { return Disc(Scaled(7.5, 11, s), 8.5 * s, 1, 1.0); },
       [](double s) { return Disc(Scaled(7.5, 11, s), 8.5 * s, 1, 2.5); }},
      {"three arcs against eight", [](double s) { return Disc(Scaled(7.5, 11, s), 8.5 * s, 3, 0.1); },
       [](double s) { return Disc(Scaled(7.5, 11, s), 8.5 * s, 8, 0.7); }},
  };
  for (double scale : kScales) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", scale " + std::to_string(scale));
      const double disc = kPi * 8.5 * 8.5 * scale * scale;
      ExpectAllOperations(Region(c.a(scale)), Region(c.b(scale)), disc, disc, disc, scale, 100, 2);
    }
  }
}

// The disc (c, R) less a round notch of radius r centred on its rim at
// angle t: the rim the long way round between the two circles' crossings,
// then the notch's arc back through the disc, clockwise.
Polygon NotchedDisc(const Point& c, double R, double r, double t) {
  const double alpha = std::acos((2 * R * R - r * r) / (2 * R * R));  // half the notch's angle seen from c
  const Point p_up = c + Vector(R * std::cos(t + alpha), R * std::sin(t + alpha));
  const Point p_dn = c + Vector(R * std::cos(t - alpha), R * std::sin(t - alpha));
  const Arc rim(Segment(p_up, p_dn), Unit(-R * (1 - std::cos(kPi - alpha))));
  // The notch's arc inside the disc spans 2 beta around the notch's centre,
  // beta the angle there between the line to c and a crossing.
  const double beta = std::acos(r / (2 * R));
  const Arc notch(Segment(p_dn, p_up), Unit(r * (1 - std::cos(beta))));
  return Polygon(std::vector<Arc>{rim, notch}, false);
}

// A notched disc inside the full circle of its own disc: they share the
// rim but for the notch. Every operation at every accuracy, for notches at
// several places and full circles starting at several points (in the notch
// and on the shared rim), near the origin and near 1000.
TEST(BooleanArcCrossing, NotchedDiscInItsFullCircle) {
  struct Case {
    double notch_angle, notch_radius, circle_start;
  };
  const Case cases[] = {{0, 1.5, 0}, {0.5, 1.5, 1}, {2, 0.5, 3.5}, {4, 3, 0}, {4, 3, 4}};
  for (double base : {7.0, 1000.0}) {
    for (const Case& c : cases) {
      std::ostringstream what;
      what << "notch at " << c.notch_angle << " radius " << c.notch_radius << ", circle from " << c.circle_start
           << ", centre (" << base << ", " << base << ")";
      SCOPED_TRACE(what.str());
      const double R = 5, scale = base;
      const Point centre(base, base);
      const double notched = kPi * R * R - LensArea(R, c.notch_radius, R);
      ExpectAllOperations(Region(NotchedDisc(centre, R, c.notch_radius, c.notch_angle)),
                          Region(Disc(centre, R, 1, c.circle_start)), notched, kPi * R * R, notched, scale, 60, 3);
    }
  }
}

// A disc with a full-circle hole, and the hole's own circle drawn alone:
// the two touch along the whole circle and share no area.
struct HoleCase {
  const char* name;
  Point centre;
  double radius;
  int arcs;  // of the outline
  double start;
  Point hole_centre;
  double hole_radius, hole_start;
  int disc_arcs;  // of the hole's circle drawn alone; 1 a full circle
  double disc_start;
  bool disc_first;
};

void ExpectHoleAgainstItsCircle(const HoleCase& c) {
  const double base = c.centre.m_X;
  SCOPED_TRACE(std::string(c.name) + " near (" + std::to_string(base) + ", " + std::to_string(base) + ")" +
               (c.disc_first ? ", disc first" : ""));
  const PolygonWithHoles holed =
      Region(Disc(c.centre, c.radius, c.arcs, c.start), {Disc(c.hole_centre, c.hole_radius, 1, c.hole_start)});
  const PolygonWithHoles disc = Region(Disc(c.hole_centre, c.hole_radius, c.disc_arcs, c.disc_start));
  const double holed_area = kPi * (c.radius * c.radius - c.hole_radius * c.hole_radius);
  const double disc_area = kPi * c.hole_radius * c.hole_radius;
  if (c.disc_first)
    ExpectAllOperations(disc, holed, disc_area, holed_area, 0, base, 30, 5);
  else
    ExpectAllOperations(holed, disc, holed_area, disc_area, 0, base, 30, 4);
}

// The hole's circle drawn as the same full circle, from another start, as
// two halves, as three or eight arcs; near the origin and near 1000, either
// shape first.
TEST(BooleanArcCrossing, FullCircleHoleAgainstItsCircle) {
  const Point c7(7.6812, 7.3901), h7(8.1184, 7.3927), c1000(1000.6812, 1000.3901), h1000(1001.1184, 1000.3927);
  const HoleCase cases[] = {
      {"the same full circle", c7, 4.3174, 3, 0.51, h7, 3.4396, 0.9897, 1, 0.9897, false},
      {"a full circle from elsewhere", c1000, 4.3174, 3, 0.51, h1000, 3.4396, 0.9897, 1, 2.4, false},
      {"two halves", c1000, 4.3174, 3, 0.51, h1000, 3.4396, 0.9897, 2, 0.3, true},
      {"three arcs", c1000, 4.3174, 3, 0.51, h1000, 3.4396, 0.9897, 3, 1.7, false},
      {"eight arcs", c7, 4.3174, 3, 0.51, h7, 3.4396, 0.9897, 8, 2.2, true},
  };
  for (const HoleCase& c : cases) ExpectHoleAgainstItsCircle(c);
}

// Found by a generator of such pairs: drawn from different starts, one circle
// comes out a rounding inside the other (the arcs do not meet exactly), or
// points of a small circle near 1000 lie farther off it than a rounding of
// its radius.
TEST(BooleanArcCrossing, FullCircleHolesFoundByAGenerator) {
  const HoleCase cases[] = {
      {"a full circle from elsewhere in a disc of eight arcs",
       {7.450863845188711, 7.2612226739741992},
       4.0375512826767519,
       8,
       -1.4079707804910826,
       {8.9401242030569552, 7.2612226739741992},
       1.6404925434266839,
       4.4290441958611622,
       1,
       5.5644837223334189,
       false},
      {"eight arcs in a disc of two halves",
       {1000.7836484637899, 1000.6447671066622},
       2.4060131557139015,
       2,
       2.1133650054230926,
       {1001.5927545782602, 1000.6447671066622},
       0.87841862652344727,
       5.6168542222392785,
       8,
       -2.6988272319532771,
       true},
      {"a small full circle from elsewhere in a disc of four arcs",
       {1000.2987723389564, 1000.5268928251819},
       3.6269319074338586,
       4,
       -0.80503723230651258,
       {1002.2029248497244, 1000.5268928251819},
       0.55113099118896292,
       2.9175267651017771,
       1,
       4.8052445313746759,
       false},
      {"four arcs in a disc of three",
       {1000.7778886389405, 1000.5054585343862},
       2.8705257096056256,
       3,
       -2.0062637570900113,
       {1001.4314843345968, 1000.5054585343862},
       0.55696284465009094,
       0.46457364816787838,
       4,
       -1.6492505108662538,
       false},
  };
  for (const HoleCase& c : cases) ExpectHoleAgainstItsCircle(c);
}

// Seeded pairs of discs whose circles cross clearly: each disc of 2, 3, 4
// or 8 equal counter-clockwise arcs from a random first angle, radii 1 to 6,
// centres near (7, 7); every other pair in millimetres (coordinates near
// 7e-3). KESSEL_ARC_CROSSING_PAIRS sets the number of pairs per arc count
// for a long run (400 is the count the crossings were found wrong with).
TEST(BooleanArcCrossing, SeededCrossingDiscs) {
  const char* asked = std::getenv("KESSEL_ARC_CROSSING_PAIRS");
  const int pairs = asked ? std::max(1, std::atoi(asked)) : 3;
  std::mt19937 rng(20240721);
  std::uniform_real_distribution<double> unit(0, 1);
  int failed = 0;
  for (int arcs : {2, 3, 4, 8}) {
    for (int k = 0; k < pairs && failed < 5; ++k) {
      const double scale = k % 2 ? 1e-3 : 1.0;
      const double ra = 1 + 5 * unit(rng), rb = 1 + 5 * unit(rng);
      // Clearly crossing: the distance 1 % of the smaller radius away from
      // touching inside or outside.
      const double slack = 0.01 * std::min(ra, rb);
      const double d = std::fabs(ra - rb) + slack + (ra + rb - std::fabs(ra - rb) - 2 * slack) * unit(rng);
      const double phi = 2 * kPi * unit(rng);
      const double cx = 7 + unit(rng) - 0.5, cy = 7 + unit(rng) - 0.5;
      const double ta = 2 * kPi * unit(rng), tb = 2 * kPi * unit(rng);
      const Polygon a = Disc(Scaled(cx, cy, scale), ra * scale, arcs, ta);
      const Polygon b = Disc(Scaled(cx + d * std::cos(phi), cy + d * std::sin(phi), scale), rb * scale, arcs, tb);
      std::ostringstream what;
      what.precision(17);
      what << arcs << " arcs, pair " << k << ": centre (" << cx << ", " << cy << ") r " << ra << " from " << ta
           << ", other at distance " << d << " towards " << phi << " r " << rb << " from " << tb << ", scale " << scale;
      SCOPED_TRACE(what.str());
      const double s2 = scale * scale;
      if (!ExpectAllOperations(Region(a), Region(b), kPi * ra * ra * s2, kPi * rb * rb * s2, LensArea(ra, rb, d) * s2,
                               scale, 30, 100 + static_cast<unsigned>(k)))
        ++failed;
    }
  }
}

}  // namespace
}  // namespace geom
