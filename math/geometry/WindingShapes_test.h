// The reference's shapes (WindingReference_test.h) as the library's polygons
// and back, and as text for a failing case's trace; shapes with arcs, the
// seeded generators of arc cases, the check of one Boolean against the
// reference, and the shrinking of a failing case to a small one. Results are
// read back through the library's own arcs (ArcRegionReference_test.h).
#pragma once

#include <gtest/gtest-spi.h>

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <optional>
#include <random>
#include <sstream>
#include <type_traits>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcRegionReference_test.h"
#include "math/geometry/Circumference.h"
#include "math/geometry/Placement_test.h"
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
// counter-clockwise, false keeps the way it runs (a repair's input). The
// vertices placed `at` (placement::Placement).
inline Polygon Raw(const Contour& c, bool orient, const placement::Placement& at = {}) {
  return Polygon(placement::Place(c, at), orient);
}

inline PolygonWithHoles ToPwh(const Shape& s, bool orient, const placement::Placement& at = {}) {
  PolygonWithHoles pwh(Raw(s.outline, orient, at), PolygonCollection());
  for (const Contour& h : s.holes) pwh.AddHole(Raw(h, orient, at));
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

// "(x,y)(x,y)...", "(x,y)(x,y)... hole (x,y)..." and "{...} {...} ".
inline std::string Describe(const Contour& c) {
  std::ostringstream o;
  for (const P& p : c) o << "(" << p.x << "," << p.y << ")";
  return o.str();
}
inline std::string Describe(const Shape& s) { return DescribeRegion(s); }
inline std::string Describe(const std::vector<Shape>& set) { return DescribeRegions(set); }

// ---------------------------------------------------------------------------
// Shapes with arcs.

// The library's edge for a reference edge from a to b. A half circle over a
// diameter gets the height of exactly half its chord, other arcs the height
// of their turn (2 r sin^2 (turn / 4)), so that edges built from the same
// numbers are the same edges.
inline Arc ToArc(const P& a, const P& b, const Bend& k) {
  const Point pa(a.x, a.y), pb(b.x, b.y);
  if (!k.arc) return Arc(pa, pb);
  if (a.x == b.x && a.y == b.y)
    return Arc(Circumference(Point(k.centre.x, k.centre.y), k.r),
               Azimuth(k_Radians, std::atan2(a.y - k.centre.y, a.x - k.centre.x)), k.ccw ? k_CCW : k_CW);
  double h;
  if ((a.x + b.x) / 2 == k.centre.x && (a.y + b.y) / 2 == k.centre.y) {
    h = std::hypot(b.x - a.x, b.y - a.y) / 2;
  } else {
    const double q = std::sin(std::fabs(Sweep(a, b, k)) / 4);
    h = 2 * k.r * q * q;
  }
  return Arc(Segment(pa, pb), Unit(k.ccw ? -h : h));
}

inline Polygon ToPolygon(const ArcContour& c) {
  std::vector<Arc> edges;
  for (size_t i = 0; i < c.v.size(); ++i) edges.push_back(ToArc(c.v[i], c.v[(i + 1) % c.v.size()], c.bend[i]));
  return Polygon(edges, true);
}

// A library result read back into the reference.
inline ArcSet CurvedSetOf(const PolygonWithHolesCollection& c) { return CurvedSet(arc_reference::SetOf(c)); }

// C++ that builds the library's values bit for bit, for a failing case's
// report.
inline std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
inline std::string CppOf(const Arc& e) {
  const std::string chord = "Segment(Point(" + Num(e.GetStart().m_X) + ", " + Num(e.GetStart().m_Y) + "), Point(" +
                            Num(e.GetEnd().m_X) + ", " + Num(e.GetEnd().m_Y) + "))";
  if (e.GetHeight() == k_NullUnit) return "Arc(" + chord + ", Unit(0))";
  std::string o = "Arc(" + chord + ", Unit(" + Num(e.GetHeight().GetValue()) + ")";
  if (e.GetCenterAzimuth().GetValue() != 0) o += ", Azimuth(k_Radians, " + Num(e.GetCenterAzimuth().GetValue()) + ")";
  return o + ")";
}
inline std::string CppOf(const Polygon& p) {
  std::string o = "Polygon(std::vector<Arc>{";
  const std::vector<Arc> edges = p.GetEdges();
  for (size_t i = 0; i < edges.size(); ++i) o += (i ? ",\n      " : "") + CppOf(edges[i]);
  return o + "}, false)";
}
inline std::string CppOf(const PolygonWithHoles& e) {
  std::string o = "PolygonWithHoles(" + CppOf(e.GetOutline()) + ",\n    PolygonCollection(std::vector<Polygon>{";
  bool first = true;
  for (const Polygon& h : e.GetHoles()) {
    o += (first ? "" : ",\n    ") + CppOf(h);
    first = false;
  }
  return o + "}))";
}
inline std::string CppOf(const PolygonWithHolesCollection& c) {
  std::string o = "PolygonWithHolesCollection(std::vector<PolygonWithHoles>{\n    ";
  bool first = true;
  for (const PolygonWithHoles& e : c) {
    o += (first ? "" : ",\n    ") + CppOf(e);
    first = false;
  }
  return o + "})";
}

// ---------------------------------------------------------------------------
// Operand forms: which of the library's calls an operation goes through.

enum Form { kPolygons, kPolygonsWithHoles, kSets, kWithHolesAndPolygon, kSetAndWithHoles, kSetAndPolygon, kFormCount };
inline const char* const kFormNames[] = {"Polygon with Polygon",
                                         "PolygonWithHoles with PolygonWithHoles",
                                         "PolygonWithHolesCollection with PolygonWithHolesCollection",
                                         "PolygonWithHoles with Polygon",
                                         "PolygonWithHolesCollection with PolygonWithHoles",
                                         "PolygonWithHolesCollection with Polygon"};
inline const char* const kCallNames[2][4] = {{"Unite", "Intersect", "SymmetricDifference", "Subtract"},
                                             {"Unite", "Intersect", "SymmetricDifference", "Difference"}};

inline bool IsOneElement(const PolygonWithHolesCollection& c) { return c.size() == 1; }
inline bool IsOnePolygon(const PolygonWithHolesCollection& c) { return c.size() == 1 && !c.begin()->HasHoles(); }

inline bool FormFits(int form, const PolygonWithHolesCollection& a, const PolygonWithHolesCollection& b) {
  switch (form) {
    case kPolygons: return IsOnePolygon(a) && IsOnePolygon(b);
    case kPolygonsWithHoles: return IsOneElement(a) && IsOneElement(b);
    case kWithHolesAndPolygon: return IsOneElement(a) && IsOnePolygon(b);
    case kSetAndWithHoles: return IsOneElement(b);
    case kSetAndPolygon: return IsOnePolygon(b);
    default: return true;
  }
}

template <class A, class B>
PolygonWithHolesCollection Apply(const A& a, const B& b, int op, const Unit& acc) {
  switch (op) {
    case 0: return a.Unite(b, acc);
    case 1: return a.Intersect(b, acc);
    case 2: return a.SymmetricDifference(b, acc);
    default:
      if constexpr (std::is_same_v<A, Polygon>)
        return a.Subtract(b, acc);
      else
        return a.Difference(b, acc);
  }
}

inline PolygonWithHolesCollection RunForm(const PolygonWithHolesCollection& a, const PolygonWithHolesCollection& b,
                                          int op, int form, const Unit& acc) {
  switch (form) {
    case kPolygons: return Apply(a.begin()->GetOutline(), b.begin()->GetOutline(), op, acc);
    case kPolygonsWithHoles: return Apply(*a.begin(), *b.begin(), op, acc);
    case kWithHolesAndPolygon: return Apply(*a.begin(), b.begin()->GetOutline(), op, acc);
    case kSetAndWithHoles: return Apply(a, *b.begin(), op, acc);
    case kSetAndPolygon: return Apply(a, b.begin()->GetOutline(), op, acc);
    default: return Apply(a, b, op, acc);
  }
}

// The C++ of operand `c` in the form it takes as the first (or second)
// operand of `form`, and of the call.
inline std::string CppOfOperand(const PolygonWithHolesCollection& c, int form, bool first) {
  const bool polygon = form == kPolygons || (!first && (form == kWithHolesAndPolygon || form == kSetAndPolygon));
  const bool single =
      form == kPolygonsWithHoles || (first && form == kWithHolesAndPolygon) || (!first && form == kSetAndWithHoles);
  if (polygon) return "const Polygon " + std::string(first ? "a" : "b") + " = " + CppOf(c.begin()->GetOutline()) + ";";
  if (single) return "const PolygonWithHoles " + std::string(first ? "a" : "b") + " = " + CppOf(*c.begin()) + ";";
  return "const PolygonWithHolesCollection " + std::string(first ? "a" : "b") + " = " + CppOf(c) + ";";
}

// ---------------------------------------------------------------------------
// The verdict on one Boolean result against the reference.

struct Verdict {
  std::string symptom;  // empty when the region is right
  std::vector<std::string> reports;
  std::string detail;
  double expected_area = 0, got_area = 0;
  bool Failed() const { return !symptom.empty() || !reports.empty(); }
  // What kind of failure this is: the symptom and the first report's text.
  std::string Signature() const {
    std::string s = symptom;
    if (!reports.empty()) s += std::string(s.empty() ? "" : " + ") + "report \"" + reports.front() + "\"";
    return s;
  }
};

// The result `r` of operation `op` on the regions `a` and `b` at accuracy
// `acc` (the library's operands and result placed `at`, the regions and
// everything below in the generator's terms): no report (`reports`), every contour counter-clockwise, the area of
// the reference within 20 accuracies times the operands' perimeters (plus
// 1e-10 of the squared scale for rounding), both as the result's contours
// enclose it and as its GetArea() tells, the elements' areas adding up to
// the area of their union (no two overlap), and at `samples` seeded points
// farther than the margin from every boundary (20 accuracies, at least 1e-9
// of the coordinates' scale), exactly one element holds a point the
// operation keeps and none holds any other.
inline Verdict Judge(const ArcSet& a, const ArcSet& b, const PolygonWithHolesCollection& r, int op, double acc,
                     int samples, unsigned seed, const std::vector<std::string>& reports,
                     const placement::Placement& at = {}) {
  acc /= at.step;
  Verdict v;
  v.reports = reports;
  ArcSet both = a;
  both.insert(both.end(), b.begin(), b.end());
  const double scale = Scale(both);
  const double margin = std::max(20 * acc, 1e-9 * scale);
  const double tol = 20 * acc * Perimeter(both) + 1e-10 * scale * scale;
  v.expected_area = ReferenceArea(a, b, [op](bool in_a, bool in_b) { return Keeps(op, in_a, in_b); });
  v.got_area = placement::BackArea(r.GetArea().GetValue(), at);
  std::ostringstream detail;
  detail << std::setprecision(10);
  // The result's contours read back: each element's area and their
  // union's, by the reference.
  const ArcSet got = CurvedSet(placement::BackSet(r, at));
  double elements_area = 0;
  for (const ArcShape& e : got) elements_area += ReferenceArea(ArcSet{e});
  bool clockwise = false;
  for (const PolygonWithHoles& e : r) {
    clockwise = clockwise || !(e.GetOutline().GetPolyArc().GetSignedArea().GetValue() > 0);
    for (const Polygon& h : e.GetHoles()) clockwise = clockwise || !(h.GetPolyArc().GetSignedArea().GetValue() > 0);
  }
  const double union_area = got.empty() ? 0 : ReferenceArea(got);
  bool overlap = elements_area > union_area + tol;
  bool wrong = std::fabs(union_area - v.expected_area) > tol;
  const bool misread = std::fabs(v.got_area - elements_area) > tol;
  detail << "area got " << v.got_area << ", expected " << v.expected_area << " (tolerance " << tol << ")";
  if (overlap) detail << "; the elements' areas add up to " << elements_area << ", their union " << union_area;
  else if (misread) detail << "; the result's contours enclose " << elements_area;
  // Sample points.
  const PiecedSet pa(a), pb(b), pg(got);
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const ArcShape& s : both)
    for (const Piece& p : Pieces(s.outline)) {
      x0 = std::min({x0, p.a.x, p.b.x, p.arc ? p.c.x - p.r : p.a.x});
      x1 = std::max({x1, p.a.x, p.b.x, p.arc ? p.c.x + p.r : p.a.x});
      y0 = std::min({y0, p.a.y, p.b.y});
      y1 = std::max({y1, p.a.y, p.b.y});
    }
  const double grow = 0.05 * std::max(x1 - x0, y1 - y0);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> ux(x0 - grow, x1 + grow), uy(y0 - grow, y1 + grow);
  bool point_reported = false;
  for (int k = 0; k < samples; ++k) {
    const double x = ux(rng), y = uy(rng);
    if (pa.DistanceToBoundary(x, y) < margin || pb.DistanceToBoundary(x, y) < margin ||
        pg.DistanceToBoundary(x, y) < margin)
      continue;
    const bool keep = Keeps(op, pa.InSet(x, y), pb.InSet(x, y));
    const int holding = pg.Holding(x, y);
    if (holding == (keep ? 1 : 0)) continue;
    if (holding > 1)
      overlap = true;
    else
      wrong = true;
    if (!point_reported) {
      detail << "; the point (" << Num(x) << ", " << Num(y) << "): expected " << (keep ? "inside" : "outside")
             << ", got " << holding << " element(s) holding it";
      point_reported = true;
    }
  }
  if (overlap)
    v.symptom = "overlapping elements";
  else if (wrong)
    v.symptom = "wrong region";
  else if (misread)
    v.symptom = "GetArea differs from the contours' area";
  else if (clockwise)
    v.symptom = "clockwise contour";
  v.detail = detail.str();
  return v;
}

// ---------------------------------------------------------------------------
// Generated arc cases. Each shape is given by a few numbers, so that a
// failing case can be shrunk by rounding them and by dropping parts.

// A circle cut into n equal arcs, the first vertex at angle `phase`: vertex
// j (taken modulo n, so that every use of one vertex is the same point).
inline P OnCircle(double cx, double cy, double r, double phase, int n, int j) {
  const int m = ((j % n) + n) % n;
  const double t = phase + m * (2 * kRefPi / n);
  return {cx + r * std::cos(t), cy + r * std::sin(t)};
}

struct LoopRecipe {
  enum Kind { kDisc, kDiameter, kSegment, kSector, kAnnulus, kRoundRect, kPolygon };
  Kind kind = kDisc;
  // kDisc: cx cy r phase (n arcs, 1 a whole circle); kDiameter: x0 y0 x1 y1
  // (two half circles over that diameter); kSegment, kSector: cx cy r phase
  // (the arcs k0 .. k1 - 1 of the circle in n, closed by the chord or
  // through the centre); kAnnulus: cx cy r phase R (between the arcs k0 ..
  // k1 - 1 at radius R and the same arcs of radius r, run backwards);
  // kRoundRect: x0 y0 x1 y1 rho; kPolygon: the vertices' x y.
  std::vector<double> p;
  int n = 1, k0 = 0, k1 = 0;
};
struct ShapeRecipe {
  LoopRecipe outline;
  std::vector<LoopRecipe> holes;
};
struct OperandRecipe {
  std::vector<ShapeRecipe> shapes;
  bool repair = false;  // made valid by the library's repair before use
};

inline const char* LoopKindName(LoopRecipe::Kind k) {
  static const char* const names[] = {"disc",           "diameter disc",     "circular segment", "sector",
                                      "annular sector", "rounded rectangle", "polygon"};
  return names[k];
}

// The loop as a reference contour, coordinates times `scale`; nothing when
// its numbers make no proper loop.
inline std::optional<ArcContour> BuildLoop(const LoopRecipe& l, double scale) {
  const std::vector<double>& p = l.p;
  ArcContour c;
  auto arc_to = [&c](const P& from, P centre, double r, bool ccw) {
    c.v.push_back(from);
    c.bend.push_back({true, centre, r, ccw});
  };
  auto line_from = [&c](const P& from) {
    c.v.push_back(from);
    c.bend.push_back({});
  };
  switch (l.kind) {
    case LoopRecipe::kDisc: {
      if (p.size() != 4 || !(p[2] > 0) || l.n < 1) return std::nullopt;
      const P m{p[0] * scale, p[1] * scale};
      const double r = p[2] * scale;
      for (int j = 0; j < l.n; ++j) arc_to(OnCircle(m.x, m.y, r, p[3], l.n, j), m, r, true);
      return c;
    }
    case LoopRecipe::kDiameter: {
      if (p.size() != 4 || (p[0] == p[2] && p[1] == p[3])) return std::nullopt;
      const P a{p[0] * scale, p[1] * scale}, b{p[2] * scale, p[3] * scale};
      const P m{(a.x + b.x) / 2, (a.y + b.y) / 2};
      const double r = std::hypot(b.x - a.x, b.y - a.y) / 2;
      arc_to(a, m, r, true);
      arc_to(b, m, r, true);
      return c;
    }
    case LoopRecipe::kSegment:
    case LoopRecipe::kSector:
    case LoopRecipe::kAnnulus: {
      const size_t want = l.kind == LoopRecipe::kAnnulus ? 5 : 4;
      if (p.size() != want || !(p[2] > 0) || l.n < 2 || l.k1 <= l.k0 || l.k1 - l.k0 >= l.n) return std::nullopt;
      const P m{p[0] * scale, p[1] * scale};
      const double r = p[2] * scale;
      if (l.kind == LoopRecipe::kAnnulus) {
        const double R = p[4] * scale;
        if (!(R > r)) return std::nullopt;
        for (int j = l.k0; j < l.k1; ++j) arc_to(OnCircle(m.x, m.y, R, p[3], l.n, j), m, R, true);
        line_from(OnCircle(m.x, m.y, R, p[3], l.n, l.k1));
        for (int j = l.k1; j > l.k0; --j) arc_to(OnCircle(m.x, m.y, r, p[3], l.n, j), m, r, false);
        line_from(OnCircle(m.x, m.y, r, p[3], l.n, l.k0));
        return c;
      }
      for (int j = l.k0; j < l.k1; ++j) arc_to(OnCircle(m.x, m.y, r, p[3], l.n, j), m, r, true);
      line_from(OnCircle(m.x, m.y, r, p[3], l.n, l.k1));
      if (l.kind == LoopRecipe::kSector) line_from(m);
      return c;
    }
    case LoopRecipe::kRoundRect: {
      if (p.size() != 5) return std::nullopt;
      const double x0 = p[0] * scale, y0 = p[1] * scale, x1 = p[2] * scale, y1 = p[3] * scale, q = p[4] * scale;
      if (!(x1 > x0 && y1 > y0 && q >= 0 && 2 * q <= std::min(x1 - x0, y1 - y0))) return std::nullopt;
      if (q == 0) {
        for (const P& v : {P{x0, y0}, P{x1, y0}, P{x1, y1}, P{x0, y1}}) line_from(v);
        return c;
      }
      // Corners counter-clockwise from the bottom right; a side of no length
      // leaves its two arcs meeting.
      const P corners[4][3] = {{{x1 - q, y0}, {x1 - q, y0 + q}, {x1, y0 + q}},
                               {{x1, y1 - q}, {x1 - q, y1 - q}, {x1 - q, y1}},
                               {{x0 + q, y1}, {x0 + q, y1 - q}, {x0, y1 - q}},
                               {{x0, y0 + q}, {x0 + q, y0 + q}, {x0 + q, y0}}};
      for (int k = 0; k < 4; ++k) {
        arc_to(corners[k][0], corners[k][1], q, true);
        const P& end = corners[k][2];
        const P& next = corners[(k + 1) % 4][0];
        if (end.x != next.x || end.y != next.y) line_from(end);
      }
      return c;
    }
    case LoopRecipe::kPolygon: {
      if (p.size() < 6 || p.size() % 2) return std::nullopt;
      for (size_t i = 0; i < p.size(); i += 2) line_from({p[i] * scale, p[i + 1] * scale});
      double area2 = 0;
      for (size_t i = 0; i < c.v.size(); ++i) {
        const P& a = c.v[i];
        const P& b = c.v[(i + 1) % c.v.size()];
        if (a.x == b.x && a.y == b.y) return std::nullopt;
        area2 += a.x * b.y - a.y * b.x;
      }
      if (area2 == 0) return std::nullopt;
      return c;
    }
  }
  return std::nullopt;
}

inline std::string Describe(const LoopRecipe& l) {
  std::ostringstream o;
  o << LoopKindName(l.kind) << " {";
  for (size_t i = 0; i < l.p.size(); ++i) o << (i ? ", " : "") << Num(l.p[i]);
  o << "}";
  if (l.kind == LoopRecipe::kDisc) o << " in " << l.n << (l.n == 1 ? " whole circle" : " arcs");
  if (l.kind == LoopRecipe::kSegment || l.kind == LoopRecipe::kSector || l.kind == LoopRecipe::kAnnulus)
    o << " arcs " << l.k0 << ".." << l.k1 << " of " << l.n;
  return o.str();
}
inline std::string DescribeOperand(const OperandRecipe& s) {
  return DescribeRegions(s.shapes) + (s.repair ? "(through the repair)" : "");
}

// The kinds of generated case.
enum CaseKind { kCrossing, kTangent, kSameCircle, kSharedArcs, kInHole, kNotch, kRoundRects, kArcSets, kCaseKindCount };
inline const char* const kCaseKindNames[] = {"crossing discs",
                                             "tangent discs",
                                             "the same circle split elsewhere",
                                             "arcs shared the same or the opposite way",
                                             "a disc and a hole",
                                             "a notch through the repair",
                                             "rounded rectangles",
                                             "sets with arcs"};

struct CaseRecipe {
  int kind = kCrossing;
  OperandRecipe a, b;
  int form = kSets;
  bool at_epsilon = false;  // the accuracy is the operands' own GetEpsilon()
  double acc_exp = -9;      // else 10^acc_exp times the coordinates' scale
  double scale = 1;         // 1, or 1e-3: millimetres
  placement::Placement place;  // where the library's operands lie
};

// A case made into the reference's regions and the library's operands.
struct BuiltCase {
  ArcSet a, b;                        // in the generator's terms
  PolygonWithHolesCollection la, lb;  // placed
  double acc = 0;                     // the library's, placed
  placement::Placement place;
  std::vector<std::string> repair_reports;
};

inline std::optional<ArcSet> BuildOperandRef(const OperandRecipe& s, double scale) {
  ArcSet set;
  for (const ShapeRecipe& sh : s.shapes) {
    std::optional<ArcContour> o = BuildLoop(sh.outline, scale);
    if (!o) return std::nullopt;
    ArcShape shape{*o, {}};
    for (const LoopRecipe& h : sh.holes) {
      std::optional<ArcContour> hc = BuildLoop(h, scale);
      if (!hc) return std::nullopt;
      shape.holes.push_back(*hc);
    }
    set.push_back(shape);
  }
  if (set.empty()) return std::nullopt;
  return set;
}

// Whether the elements of an operand overlap (share more than a rounding
// of area), so that only the repair makes a valid set of them.
inline bool ElementsOverlap(const OperandRecipe& o) {
  const std::optional<ArcSet> ref = BuildOperandRef(o, 1);
  if (!ref || ref->size() < 2) return false;
  double sum = 0;
  for (const ArcShape& s : *ref) sum += ReferenceArea(ArcSet{s});
  return sum > ReferenceArea(*ref) + 1e-9;
}

inline std::optional<BuiltCase> Build(const CaseRecipe& c) {
  std::optional<ArcSet> a = BuildOperandRef(c.a, c.scale), b = BuildOperandRef(c.b, c.scale);
  if (!a || !b) return std::nullopt;
  BuiltCase out;
  out.a = *a;
  out.b = *b;
  ArcSet both = out.a;
  both.insert(both.end(), out.b.begin(), out.b.end());
  out.place = c.place;
  const PolygonWithHolesCollection ra = arc_reference::ToSet(placement::Place(out.a, c.place)),
                                   rb = arc_reference::ToSet(placement::Place(out.b, c.place));
  const double epsilon = std::max(ra.GetEpsilon().GetValue(), rb.GetEpsilon().GetValue());
  // Far from the origin an accuracy relative to the shapes' size, no finer
  // than the operands' epsilon.
  out.acc = c.at_epsilon       ? epsilon
            : c.place.IsHome() ? std::pow(10.0, c.acc_exp) * Scale(both)
                               : std::max(epsilon, std::pow(10.0, c.acc_exp) * Scale(both) * c.place.step);
  AssertRecorder rec;
  out.la = c.a.repair ? ra.MakePolygonsWithHoles(out.acc) : ra;
  out.lb = c.b.repair ? rb.MakePolygonsWithHoles(out.acc) : rb;
  out.repair_reports = rec.Conditions();
  if (out.la.empty() || out.lb.empty()) return std::nullopt;
  // The repair's result may reach a little farther from the origin than
  // its input: far from it, an accuracy clamped to the operands' epsilon
  // follows.
  if (c.at_epsilon || !c.place.IsHome())
    out.acc = std::max(c.at_epsilon ? 0.0 : out.acc,
                       std::max(out.la.GetEpsilon().GetValue(), out.lb.GetEpsilon().GetValue()));
  if (!FormFits(c.form, out.la, out.lb)) return std::nullopt;
  return out;
}

// The check of a repaired operand against its reference: the repair
// itself must give the region.
inline Verdict JudgeRepair(const ArcSet& ref, const PolygonWithHolesCollection& got, double acc, unsigned seed,
                           const std::vector<std::string>& reports, const placement::Placement& at) {
  // The union with an empty set: the region itself.
  return Judge(ref, ArcSet{}, got, 0, acc, 48, seed, reports, at);
}

// One operation of a case: its verdict, or nothing when the case does not
// build. `which` 0 judges the operation; 1 and 2 the repair of a or b.
inline std::optional<Verdict> Evaluate(const CaseRecipe& c, int op, int which, int samples, unsigned seed) {
  std::optional<BuiltCase> built = Build(c);
  if (!built) return std::nullopt;
  if (which == 1 || which == 2) {
    const bool first = which == 1;
    if (!(first ? c.a.repair : c.b.repair)) return std::nullopt;
    return JudgeRepair(first ? built->a : built->b, first ? built->la : built->lb, built->acc, seed,
                       built->repair_reports, built->place);
  }
  AssertRecorder rec;
  const PolygonWithHolesCollection r = RunForm(built->la, built->lb, op, c.form, Unit(built->acc));
  return Judge(built->a, built->b, r, op, built->acc, samples, seed, rec.Conditions(), built->place);
}

// ---------------------------------------------------------------------------
// The generators: centres near (7, 7), radii 1 to 6, so that coordinates lie
// within about 0 to 15 (times the case's scale).

struct ArcCaseGenerator {
  std::mt19937_64 rng;

  double U(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  int I(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  bool Chance(double p) { return U(0, 1) < p; }
  double Angle() { return U(0, 2 * kRefPi); }

  LoopRecipe Disc(double cx, double cy, double r, double phase, int n) {
    return {LoopRecipe::kDisc, {cx, cy, r, phase}, n};
  }
  LoopRecipe RandomDisc(double cx, double cy, double r) { return Disc(cx, cy, r, Angle(), I(1, 8)); }
  LoopRecipe Arcs(LoopRecipe::Kind kind, const LoopRecipe& disc, int n, int k0, int k1, double R = 0) {
    LoopRecipe l{kind, {disc.p[0], disc.p[1], disc.p[2], disc.p[3]}, n, k0, k1};
    if (kind == LoopRecipe::kAnnulus) l.p.push_back(R);
    return l;
  }
  static ShapeRecipe Alone(const LoopRecipe& l) { return {l, {}}; }
  static OperandRecipe One(const ShapeRecipe& s, bool repair = false) { return {{s}, repair}; }

  // Two discs whose circles cross, as n arcs each or over whole-number
  // diameters.
  CaseRecipe Crossing() {
    CaseRecipe c;
    if (Chance(0.3)) {
      for (;;) {
        const double a[4] = {double(I(0, 15)), double(I(0, 15)), double(I(0, 15)), double(I(0, 15))};
        const double b[4] = {double(I(0, 15)), double(I(0, 15)), double(I(0, 15)), double(I(0, 15))};
        const double ra = std::hypot(a[2] - a[0], a[3] - a[1]) / 2, rb = std::hypot(b[2] - b[0], b[3] - b[1]) / 2;
        const double d = std::hypot((a[0] + a[2] - b[0] - b[2]) / 2, (a[1] + a[3] - b[1] - b[3]) / 2);
        if (ra < 1 || rb < 1 || ra > 8 || rb > 8 || !(d > std::fabs(ra - rb) + 0.05 && d < ra + rb - 0.05)) continue;
        c.a = One(Alone({LoopRecipe::kDiameter, {a[0], a[1], a[2], a[3]}}));
        c.b = One(Alone({LoopRecipe::kDiameter, {b[0], b[1], b[2], b[3]}}));
        return c;
      }
    }
    const double r1 = U(1, 6), r2 = U(1, 6);
    const double lo = std::max(std::fabs(r1 - r2) + 0.05, 0.05), hi = r1 + r2 - 0.05;
    const double d = U(lo, hi), t = Angle();
    const double cx = 7 + U(-1, 1), cy = 7 + U(-1, 1);
    c.a = One(Alone(RandomDisc(cx - d / 2 * std::cos(t), cy - d / 2 * std::sin(t), r1)));
    c.b = One(Alone(RandomDisc(cx + d / 2 * std::cos(t), cy + d / 2 * std::sin(t), r2)));
    return c;
  }

  // Discs tangent outside or inside, at a vertex of one or both or between;
  // along an axis with whole numbers (tangent exactly) or in any direction.
  CaseRecipe Tangent() {
    CaseRecipe c;
    const bool axis = Chance(0.5);
    const double r1 = axis ? I(1, 6) : U(1, 6);
    double r2 = axis ? I(1, 6) : U(1, 6);
    const bool outside = Chance(0.6);
    if (!outside && std::fabs(r1 - r2) < 0.5) r2 = r1 > 3 ? r1 - 1 : r1 + 1;
    // B's centre lies along u from A's, at r1 + r2 (outside) or r1 - r2
    // (inside: behind A's centre when B is the larger); the circles touch
    // at A's centre plus r1 u.
    const double d = outside ? r1 + r2 : r1 - r2;
    const double t = axis ? I(0, 3) * kRefPi / 2 : Angle();
    const double ux = axis ? std::round(std::cos(t)) : std::cos(t), uy = axis ? std::round(std::sin(t)) : std::sin(t);
    const double cx = axis ? I(5, 9) : 7 + U(-1, 1), cy = axis ? I(5, 9) : 7 + U(-1, 1);
    const double pa = Chance(0.5) ? t : Angle(), pb = Chance(0.5) ? (outside ? t + kRefPi : t) : Angle();
    c.a = One(Alone(Disc(cx, cy, r1, pa, I(1, 8))));
    c.b = One(Alone(Disc(cx + d * ux, cy + d * uy, r2, pb, I(1, 8))));
    return c;
  }

  // One circle split at other points: discs of other arc counts and first
  // vertices, diameters of whole numbers in other directions, a segment or
  // sector of the circle, a notched copy.
  CaseRecipe SameCircle() {
    CaseRecipe c;
    const int pick = I(0, 3);
    if (pick == 1) {
      // Whole-number vectors of one length: (a, b) with a^2 + b^2 = L^2.
      static const int kVectors[][3] = {{5, 3, 4},   {5, 4, 3},   {5, 5, 0},   {5, 0, 5},   {10, 6, 8},  {10, 8, 6},
                                        {10, 10, 0}, {10, 0, 10}, {13, 5, 12}, {13, 12, 5}, {13, 13, 0}, {13, 0, 13},
                                        {17, 8, 15}, {17, 15, 8}, {17, 17, 0}, {17, 0, 17}};
      const int lengths[] = {5, 10, 13, 17};
      const int L = lengths[I(0, 3)];
      std::vector<std::pair<int, int>> vs;
      for (const auto& v : kVectors)
        if (v[0] == L)
          for (int sx : {-1, 1})
            for (int sy : {-1, 1}) vs.push_back({sx * v[1], sy * v[2]});
      const auto va = vs[static_cast<size_t>(I(0, int(vs.size()) - 1))];
      const auto vb = vs[static_cast<size_t>(I(0, int(vs.size()) - 1))];
      const double mx = 7.5 + I(-1, 1) * 0.5, my = 7.5 + I(-1, 1) * 0.5;
      c.a = One(Alone({LoopRecipe::kDiameter,
                       {mx - va.first / 2.0, my - va.second / 2.0, mx + va.first / 2.0, my + va.second / 2.0}}));
      c.b = One(Alone({LoopRecipe::kDiameter,
                       {mx - vb.first / 2.0, my - vb.second / 2.0, mx + vb.first / 2.0, my + vb.second / 2.0}}));
      return c;
    }
    const double cx = 7 + U(-1, 1), cy = 7 + U(-1, 1), r = U(1, 6);
    const LoopRecipe a = RandomDisc(cx, cy, r);
    c.a = One(Alone(a));
    if (pick == 0) {
      c.b = One(Alone(RandomDisc(cx, cy, r)));
    } else if (pick == 2) {
      const LoopRecipe b = RandomDisc(cx, cy, r);
      const int n = I(3, 8), k0 = I(0, n - 1), k1 = k0 + I(1, n - 1);
      c.b = One(Alone(Arcs(Chance(0.5) ? LoopRecipe::kSegment : LoopRecipe::kSector, b, n, k0, k1)));
    } else {
      // A notched copy: a disc hole across the rim, made a notch by the repair.
      const double t = Angle(), rh = U(0.3, 0.6) * r, off = r + U(-0.7, 0.3) * rh;
      ShapeRecipe notched{RandomDisc(cx, cy, r), {RandomDisc(cx + off * std::cos(t), cy + off * std::sin(t), rh)}};
      c.b = One(notched, true);
    }
    return c;
  }

  // Arcs of one circle, cut the same way, shared by both operands: the same
  // way (two segments, sectors or the disc) or the opposite way (an annular
  // sector outside them).
  CaseRecipe SharedArcs() {
    CaseRecipe c;
    const double cx = 7 + U(-1, 1), cy = 7 + U(-1, 1), r = U(1, 5);
    const int n = I(2, 8);
    const LoopRecipe disc = Disc(cx, cy, r, Angle(), n);
    auto part = [&](LoopRecipe::Kind kind) {
      const int k0 = I(0, n - 1), k1 = k0 + I(1, n - 1);
      return kind == LoopRecipe::kDisc ? disc : Arcs(kind, disc, n, k0, k1, r + U(0.5, 3));
    };
    const LoopRecipe::Kind same[] = {LoopRecipe::kDisc, LoopRecipe::kSegment, LoopRecipe::kSector};
    c.a = One(Alone(part(same[I(0, 2)])));
    c.b = One(Alone(part(Chance(0.5) ? LoopRecipe::kAnnulus : same[I(0, 2)])));
    return c;
  }

  // A disc or rounded rectangle with disc holes inside it, against the hole
  // itself, a disc inside the hole touching its rim, a disc across the
  // hole's rim, a disc over the hole and the outline, or the outline.
  CaseRecipe InHole() {
    CaseRecipe c;
    ShapeRecipe a;
    double cx = 7 + U(-1, 1), cy = 7 + U(-1, 1), room;
    if (Chance(0.6)) {
      const double R = U(4, 6.5);
      a.outline = RandomDisc(cx, cy, R);
      room = R;
    } else {
      const double w = U(4, 6.5), h = U(4, 6.5);
      a.outline = {LoopRecipe::kRoundRect, {cx - w, cy - h, cx + w, cy + h, U(0, 0.9) * std::min(w, h)}};
      room = std::min(w, h) * 0.7;
    }
    const double rh = U(0.8, 0.45 * room);
    const double t = Angle(), off = U(0, room - rh - 0.2);
    const double hx = cx + off * std::cos(t), hy = cy + off * std::sin(t);
    const LoopRecipe hole = RandomDisc(hx, hy, rh);
    a.holes.push_back(hole);
    c.a = One(a);
    switch (I(0, 4)) {
      case 0: c.b = One(Alone(hole)); break;
      case 1: {
        const double ri = U(0.2, 0.8) * rh, u = Angle();
        c.b = One(Alone(RandomDisc(hx + (rh - ri) * std::cos(u), hy + (rh - ri) * std::sin(u), ri)));
        break;
      }
      case 2: {
        const double rb = U(0.3, 1.2) * rh, u = Angle(), d = rh + U(-0.8, 0.8) * rb;
        c.b = One(Alone(RandomDisc(hx + d * std::cos(u), hy + d * std::sin(u), rb)));
        break;
      }
      case 3: c.b = One(Alone(RandomDisc(hx, hy, U(1.2 * rh, room + 2)))); break;
      default: c.b = One(Alone(a.outline)); break;
    }
    return c;
  }

  // An outline with a disc hole across its rim or touching it from inside,
  // made a notch by the repair, against that disc, a disc across it, or a
  // triangle at the notch.
  CaseRecipe Notch() {
    CaseRecipe c;
    const double cx = 7 + U(-1, 1), cy = 7 + U(-1, 1);
    ShapeRecipe a;
    double R;
    const int outline = I(0, 2);
    if (outline == 0) {
      R = U(3, 6);
      a.outline = RandomDisc(cx, cy, R);
    } else if (outline == 1) {
      R = U(3, 6);
      a.outline = {LoopRecipe::kRoundRect, {cx - R, cy - R, cx + R, cy + R, U(0, 1) * R}};
    } else {
      R = U(3, 6);
      a.outline = {LoopRecipe::kPolygon, {cx - R, cy - R, cx + R, cy - R * U(0.5, 1), cx + R * U(-0.5, 0.5), cy + R}};
    }
    const double rh = U(0.1, 0.5) * R, t = Angle();
    // Touching the rim from inside (on a disc), or across it.
    const bool touching = outline == 0 && Chance(0.4);
    const double off = touching ? R - rh : R + U(-0.8, 0.8) * rh;
    const double hx = cx + off * std::cos(t), hy = cy + off * std::sin(t);
    const LoopRecipe hole = Disc(hx, hy, rh, touching && Chance(0.5) ? t : Angle(), I(1, 8));
    a.holes.push_back(hole);
    c.a = One(a, true);
    switch (I(0, 2)) {
      case 0: c.b = One(Alone(hole)); break;
      case 1: {
        const double rb = U(0.3, 1.5) * rh, u = Angle(), d = rh + U(-0.8, 0.8) * rb;
        c.b = One(Alone(RandomDisc(hx + d * std::cos(u), hy + d * std::sin(u), rb)));
        break;
      }
      default: {
        // A triangle with a vertex at the notch's outer point.
        const double px = cx + (off + rh) * std::cos(t), py = cy + (off + rh) * std::sin(t);
        const double s = U(1, 4), u = t + U(-1, 1);
        c.b = One(Alone({LoopRecipe::kPolygon,
                         {px, py, px + s * std::cos(u), py + s * std::sin(u), px + s * std::cos(u + 0.6),
                          py + s * std::sin(u + 0.6)}}));
        break;
      }
    }
    return c;
  }

  // Rounded rectangles (arcs meeting straight sides) against each other or
  // discs: crossing, sharing a side or a corner arc.
  CaseRecipe RoundRects() {
    CaseRecipe c;
    auto rect = [&](double cx, double cy) {
      const double w = U(1, 5), h = U(1, 5);
      return LoopRecipe{LoopRecipe::kRoundRect, {cx - w, cy - h, cx + w, cy + h, U(0, 1) * std::min(w, h)}};
    };
    const LoopRecipe a = rect(7 + U(-2, 2), 7 + U(-2, 2));
    c.a = One(Alone(a));
    switch (I(0, 2)) {
      case 0: c.b = One(Alone(rect(7 + U(-2, 2), 7 + U(-2, 2)))); break;
      case 1: {
        // The same corner radius and x range, shifted up: the sides and
        // corner arcs lie on each other's.
        LoopRecipe b = a;
        const double dy = U(0.2, 1) * (a.p[3] - a.p[1]);
        b.p[1] += dy;
        b.p[3] += dy;
        if (Chance(0.5)) b.p[3] = a.p[3] + U(0, 2);
        c.b = One(Alone(b));
        break;
      }
      default: {
        // A disc round a corner arc's centre.
        const double q = a.p[4];
        const double x = Chance(0.5) ? a.p[0] + q : a.p[2] - q, y = Chance(0.5) ? a.p[1] + q : a.p[3] - q;
        c.b = One(Alone(RandomDisc(x, y, q > 0.1 && Chance(0.5) ? q : U(0.5, 3))));
        break;
      }
    }
    return c;
  }

  // Sets of two or three shapes with arcs: apart, touching, or a disc in
  // another element's hole; overlapping ones go through the repair.
  CaseRecipe Sets() {
    CaseRecipe c;
    auto random_shape = [&]() -> ShapeRecipe {
      const double cx = U(2, 12), cy = U(2, 12);
      if (Chance(0.25)) {
        const double R = U(2, 4);
        return {RandomDisc(cx, cy, R), {RandomDisc(cx + U(-0.3, 0.3), cy + U(-0.3, 0.3), U(0.5, 0.5 * R))}};
      }
      if (Chance(0.3)) {
        const double w = U(1, 3), h = U(1, 3);
        return Alone({LoopRecipe::kRoundRect, {cx - w, cy - h, cx + w, cy + h, U(0, 1) * std::min(w, h)}});
      }
      return Alone(RandomDisc(cx, cy, U(1, 4)));
    };
    auto random_set = [&](int lo, int hi) {
      OperandRecipe o;
      const int n = I(lo, hi);
      for (int k = 0; k < n; ++k) o.shapes.push_back(random_shape());
      if (Chance(0.3) && !o.shapes.front().outline.p.empty()) {
        // A disc in the first shape's hole, or touching the first outline.
        const ShapeRecipe& f = o.shapes.front();
        if (!f.holes.empty()) {
          const LoopRecipe& h = f.holes.front();
          o.shapes.push_back(Alone(RandomDisc(h.p[0], h.p[1], U(0.2, 0.9) * h.p[2])));
        } else if (f.outline.kind == LoopRecipe::kDisc) {
          const double t = Angle(), r = U(0.5, 2), d = f.outline.p[2] + r;
          o.shapes.push_back(Alone(RandomDisc(f.outline.p[0] + d * std::cos(t), f.outline.p[1] + d * std::sin(t), r)));
        }
      }
      // Elements must not overlap: when they do, the repair unites them.
      o.repair = ElementsOverlap(o);
      return o;
    };
    c.a = random_set(2, 3);
    c.b = Chance(0.5) ? random_set(1, 3) : One(random_shape());
    return c;
  }

  // A case of the kind, with a random accuracy, scale and operand form.
  CaseRecipe Make(int kind) {
    CaseRecipe c;
    switch (kind) {
      case kCrossing: c = Crossing(); break;
      case kTangent: c = Tangent(); break;
      case kSameCircle: c = SameCircle(); break;
      case kSharedArcs: c = SharedArcs(); break;
      case kInHole: c = InHole(); break;
      case kNotch: c = Notch(); break;
      case kRoundRects: c = RoundRects(); break;
      default: c = Sets(); break;
    }
    c.kind = kind;
    if (Chance(0.5)) std::swap(c.a, c.b);
    c.at_epsilon = Chance(0.25);
    c.acc_exp = U(-12, -6);
    c.scale = Chance(0.25) ? 1e-3 : 1;
    c.form = I(0, kFormCount - 1);
    // Half the cases far from the origin (drawn last, so that the cases at
    // home are those made before), mostly at the operands' epsilon.
    if (Chance(0.5)) {
      c.place = placement::FarPlacement(rng, placement::kFarOffsets[I(0, 2)], 15, Chance(0.5));
      c.scale = 1;
      c.at_epsilon = Chance(0.6);
    }
    return c;
  }
};

// ---------------------------------------------------------------------------
// Shrinking: simpler cases of the same kind of failure.

inline std::vector<double> Roundings(double v) {
  std::vector<double> out;
  for (const double step : {1.0, 0.5, 0.1, 0.01, 0.001, 1e-4, 1e-5, 1e-6}) {
    const double r = std::round(v / step) * step;
    if (r != v && std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  }
  return out;
}

inline std::vector<CaseRecipe> SimplerCases(const CaseRecipe& c) {
  std::vector<CaseRecipe> out;
  // Fewer elements and holes.
  for (int side = 0; side < 2; ++side) {
    const OperandRecipe& o = side ? c.b : c.a;
    for (size_t i = 0; i < o.shapes.size() && o.shapes.size() > 1; ++i) {
      CaseRecipe d = c;
      OperandRecipe& od = side ? d.b : d.a;
      od.shapes.erase(od.shapes.begin() + static_cast<long>(i));
      out.push_back(d);
    }
    for (size_t i = 0; i < o.shapes.size(); ++i)
      for (size_t j = 0; j < o.shapes[i].holes.size(); ++j) {
        CaseRecipe d = c;
        OperandRecipe& od = side ? d.b : d.a;
        od.shapes[i].holes.erase(od.shapes[i].holes.begin() + static_cast<long>(j));
        out.push_back(d);
      }
  }
  // Simpler forms, whole coordinates, a round accuracy.
  static const int kSimpler[kFormCount][3] = {{-1, -1, -1}, {0, -1, -1}, {1, 4, 5}, {0, -1, -1}, {1, 3, 5}, {3, 0, -1}};
  for (const int f : kSimpler[c.form])
    if (f >= 0) {
      CaseRecipe d = c;
      d.form = f;
      out.push_back(d);
    }
  if (c.scale != 1) {
    CaseRecipe d = c;
    d.scale = 1;
    out.push_back(d);
  }
  if (!c.place.IsHome()) {
    CaseRecipe d = c;
    d.place = {};
    out.push_back(d);
  }
  if (!c.at_epsilon) {
    for (const double e : {-9.0, std::floor(c.acc_exp), std::ceil(c.acc_exp)})
      if (e != c.acc_exp) {
        CaseRecipe d = c;
        d.acc_exp = e;
        out.push_back(d);
      }
  }
  // Fewer arcs.
  auto loops = [](CaseRecipe& d) {
    std::vector<LoopRecipe*> v;
    for (OperandRecipe* o : {&d.a, &d.b})
      for (ShapeRecipe& s : o->shapes) {
        v.push_back(&s.outline);
        for (LoopRecipe& h : s.holes) v.push_back(&h);
      }
    return v;
  };
  {
    CaseRecipe probe = c;
    const size_t count = loops(probe).size();
    for (size_t i = 0; i < count; ++i) {
      const LoopRecipe& l = *loops(probe)[i];
      if (l.kind != LoopRecipe::kDisc) continue;
      for (const int n : {1, 2, 4, l.n - 1})
        if (n >= 1 && n < l.n) {
          CaseRecipe d = c;
          loops(d)[i]->n = n;
          out.push_back(d);
        }
    }
  }
  // Rounder numbers, every occurrence of a value at once (shared centres
  // and radii stay shared).
  std::vector<double> values;
  {
    CaseRecipe probe = c;
    for (LoopRecipe* l : loops(probe))
      for (const double v : l->p)
        if (std::find(values.begin(), values.end(), v) == values.end()) values.push_back(v);
  }
  for (const double v : values)
    for (const double r : Roundings(v)) {
      CaseRecipe d = c;
      for (LoopRecipe* l : loops(d))
        for (double& x : l->p)
          if (x == v) x = r;
      // Rounder numbers may make elements that touched overlap: such a set
      // is no valid operand without the repair, and no simpler case.
      if ((!d.a.repair && ElementsOverlap(d.a)) || (!d.b.repair && ElementsOverlap(d.b))) continue;
      out.push_back(d);
    }
  return out;
}

// The smallest case found from `c` for which `still_fails` holds, trying
// at most `budget` candidates.
inline CaseRecipe Shrink(CaseRecipe c, const std::function<bool(const CaseRecipe&)>& still_fails, int budget) {
  bool progress = true;
  while (progress && budget > 0) {
    progress = false;
    for (const CaseRecipe& d : SimplerCases(c)) {
      if (--budget < 0) break;
      if (still_fails(d)) {
        c = d;
        progress = true;
        break;
      }
    }
  }
  return c;
}

// ... that still fails operation `op` (or the repair `which`) with `signature`.
inline CaseRecipe Shrink(const CaseRecipe& c, int op, int which, const std::string& signature, int budget) {
  return Shrink(
      c,
      [&](const CaseRecipe& d) {
        const std::optional<Verdict> v = Evaluate(d, op, which, 256, 1);
        return v && v->Failed() && v->Signature() == signature;
      },
      budget);
}

// A failing case as text: how it was made, the C++ of the library's
// operands and call, the accuracy, expected against got, the reports.
inline std::string ReportCase(const CaseRecipe& c, int op, int which, const Verdict& v) {
  std::ostringstream o;
  o << "kind: " << kCaseKindNames[c.kind] << "\n";
  const std::optional<BuiltCase> b = Build(c);
  if (op < 0)
    o << "operation: each of the four, operands " << kFormNames[c.form] << "\n";
  else if (which == 0)
    o << "operation: " << kOpNames[op] << ", operands " << kFormNames[c.form] << "\n";
  else
    o << "operation: the repair (MakePolygonsWithHoles) of operand " << (which == 1 ? "a" : "b") << "\n";
  o << "accuracy: " << (b ? Num(b->acc) : "?") << " ("
    << (c.at_epsilon ? std::string("the operands' GetEpsilon()") : "1e" + Num(c.acc_exp) + " of the coordinates")
    << "), scale " << Num(c.scale) << ", placed " << c.place.Describe() << "\n";
  if (v.Failed()) {
    o << "symptom: " << v.Signature() << "\n";
    o << "expected vs got: " << v.detail << "\n";
  }
  for (const std::string& r : v.reports) o << "report: " << r << "\n";
  o << "made from: a = " << DescribeOperand(c.a) << "\n           b = " << DescribeOperand(c.b) << "\n";
  if (b) {
    if (which == 0) {
      o << "  " << CppOfOperand(b->la, c.form, true) << "\n  " << CppOfOperand(b->lb, c.form, false) << "\n";
      if (op >= 0)
        o << "  const PolygonWithHolesCollection r = a." << kCallNames[c.form == kPolygons ? 0 : 1][op] << "(b, Unit("
          << Num(b->acc) << "));\n";
    } else {
      const ArcSet& ref = which == 1 ? b->a : b->b;
      o << "  const PolygonWithHolesCollection raw = " << CppOf(arc_reference::ToSet(placement::Place(ref, c.place)))
        << ";\n";
      o << "  const PolygonWithHolesCollection r = raw.MakePolygonsWithHoles(Unit(" << Num(b->acc) << "));\n";
    }
  }
  return o.str();
}

// ---------------------------------------------------------------------------
// Running generated cases.

// The run's seed and count: the test's own, or KESSEL_PROPERTY_SEED and
// KESSEL_PROPERTY_COUNT for a long run, which goes on after a failure and
// reports each kind of failure once, shrunk.
struct PropertyRun {
  unsigned long long seed;
  int count;
  bool long_mode;
  std::string env_seed;  // as given, for the report
  // How to run case i again.
  std::string Rerun(int i) const {
    return "KESSEL_PROPERTY_SEED=" + (env_seed.empty() ? std::string("0") : env_seed) +
           " KESSEL_PROPERTY_COUNT=" + std::to_string(i + 1) + " runs it again (as case " + std::to_string(i) + ")";
  }
};
inline PropertyRun GetPropertyRun(unsigned long long ci_seed, int ci_count) {
  const char* seed = std::getenv("KESSEL_PROPERTY_SEED");
  const char* count = std::getenv("KESSEL_PROPERTY_COUNT");
  PropertyRun run{ci_seed, ci_count, false, ""};
  if (seed && *seed) {
    run.env_seed = seed;
    run.seed = std::strtoull(seed, nullptr, 10) * 7919 + ci_seed;
  }
  if (count && *count) {
    run.count = std::max(1, std::atoi(count));
    run.long_mode = true;
  }
  return run;
}

// Runs `check(i)` for the run's cases i, whose failures are the test's own
// EXPECTs. Without a long run the first failing case stops the run, its
// failures reported as they came. With one each case's failures are caught,
// and each kind of failure (`kind_of(i)` and the first failure's text, its
// numbers blanked) is reported once, as it first came (with the case's
// traces), with the number of cases that showed it.
inline std::string BlankNumbers(const std::string& text) {
  std::string o;
  for (size_t i = 0; i < text.size();) {
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    const bool starts = digit || ((text[i] == '-' || text[i] == '.') && i + 1 < text.size() &&
                                  std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0);
    if (!starts) {
      o += text[i++];
      continue;
    }
    o += '#';
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) != 0 || text[i] == '.' ||
                               text[i] == 'e' || text[i] == '-' || text[i] == '+'))
      ++i;
  }
  return o;
}
inline void RunCases(const PropertyRun& run, const std::function<std::string(int)>& kind_of,
                     const std::function<void(int)>& check) {
  if (!run.long_mode) {
    for (int i = 0; i < run.count; ++i) {
      check(i);
      if (::testing::Test::HasFailure()) return;
    }
    return;
  }
  struct Seen {
    std::string key, first;
    long long count = 0;
  };
  std::vector<Seen> seen;
  for (int i = 0; i < run.count; ++i) {
    ::testing::TestPartResultArray results;
    {
      ::testing::ScopedFakeTestPartResultReporter catcher(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      check(i);
    }
    if (results.size() == 0) continue;
    const std::string message = results.GetTestPartResult(0).message();
    const std::string what = message.substr(0, message.find("Google Test trace:"));
    const std::string key = kind_of(i) + " | " + BlankNumbers(what.substr(0, 300));
    auto it = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.key == key; });
    if (it == seen.end()) {
      seen.push_back({key, run.Rerun(i) + "\n" + message, 0});
      it = seen.end() - 1;
    }
    ++it->count;
  }
  for (const Seen& s : seen) {
    std::printf("GRID-FAILURE %s\n%lld of %d cases; %s\n", s.key.c_str(), s.count, run.count, s.first.c_str());
    std::fflush(stdout);
    ADD_FAILURE() << "GRID-FAILURE " << s.key << "\n" << s.count << " of " << run.count << " cases; " << s.first;
  }
}

// Runs the run's cases of the given kinds (case i of kind kinds[i % size]),
// every operation on each. Without a long run the first failing case is
// reported as made; with one, each kind of failure (case kind, operation,
// symptom and report) is shrunk and reported once, with the number of cases
// that showed it.
inline void CheckArcCases(const std::vector<int>& kinds, unsigned long long ci_seed, int ci_count, int samples) {
  const PropertyRun run = GetPropertyRun(ci_seed, ci_count);
  struct Seen {
    CaseRecipe recipe;
    int op = 0, which = 0;
    std::string signature;
    long long count = 0;
    unsigned long long first_index = 0;
    Verdict verdict;
  };
  std::vector<std::pair<std::string, Seen>> seen;
  for (int i = 0; i < run.count; ++i) {
    ArcCaseGenerator gen{std::mt19937_64(run.seed * 1000003ull + static_cast<unsigned long long>(i))};
    CaseRecipe recipe = gen.Make(kinds[static_cast<size_t>(i) % kinds.size()]);
    std::optional<BuiltCase> built = Build(recipe);
    if (!built) {
      recipe.form = kSets;
      built = Build(recipe);
    }
    if (!built) continue;  // the repair left an operand empty
    const unsigned point_seed = static_cast<unsigned>(run.seed + static_cast<unsigned long long>(i));
    auto record = [&](int op, int which, const Verdict& v) {
      const std::string where = which ? std::string("repair") : std::string(kOpNames[op]);
      const std::string key = std::string(kCaseKindNames[recipe.kind]) + " | " + where + " | " + v.Signature();
      if (!run.long_mode) {
        ADD_FAILURE() << "case " << i << " of the test's own seed fails (KESSEL_PROPERTY_COUNT=<n> runs more "
                      << "cases and shrinks what fails)\n"
                      << ReportCase(recipe, op, which, v);
        return true;
      }
      auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == key; });
      if (it == seen.end()) {
        seen.push_back({key, Seen{recipe, op, which, v.Signature(), 0, static_cast<unsigned long long>(i), v}});
        it = seen.end() - 1;
      }
      ++it->second.count;
      return false;
    };
    bool stop = false;
    bool repair_failed = false;
    for (int which = 1; which <= 2 && !stop; ++which) {
      if (!(which == 1 ? recipe.a.repair : recipe.b.repair)) continue;
      const Verdict v = JudgeRepair(which == 1 ? built->a : built->b, which == 1 ? built->la : built->lb, built->acc,
                                    point_seed, built->repair_reports, built->place);
      if (v.Failed()) {
        repair_failed = true;
        stop = record(0, which, v);
      }
    }
    for (int op = 0; op < 4 && !stop && !repair_failed; ++op) {
      AssertRecorder rec;
      const PolygonWithHolesCollection r = RunForm(built->la, built->lb, op, recipe.form, Unit(built->acc));
      const std::vector<std::string> reports = rec.Conditions();
      const Verdict v = Judge(built->a, built->b, r, op, built->acc, samples, point_seed, reports, built->place);
      if (v.Failed()) stop = record(op, 0, v);
    }
    if (stop) return;
  }
  for (auto& [key, s] : seen) {
    // Shrinking checks 256 points from seed 1; a failure only other points
    // show is reported as it came.
    const CaseRecipe small = Shrink(s.recipe, s.op, s.which, s.signature, 400);
    const std::optional<Verdict> v = Evaluate(small, s.op, s.which, 256, 1);
    const bool shrunk = v && v->Failed() && v->Signature() == s.signature;
    std::ostringstream o;
    o << "ARC-FAILURE " << key << "\n"
      << s.count << " failing case(s); " << run.Rerun(static_cast<int>(s.first_index)) << "\n"
      << ReportCase(shrunk ? small : s.recipe, s.op, s.which, shrunk ? *v : s.verdict);
    std::printf("%s\n", o.str().c_str());
    std::fflush(stdout);
    ADD_FAILURE() << o.str();
  }
}

}  // namespace geom::winding_reference
