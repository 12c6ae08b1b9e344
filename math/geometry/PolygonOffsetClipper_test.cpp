// Polygon offsets against Clipper 1, over random contours and polygons with
// holes (straight edges and arcs), outward and inward, at the origin and
// near (1000, 1000), at accuracies from the shape's own epsilon up to 1e-6 of
// its size. The references are built on the shape at the origin, finely
// discretised, on a Clipper grid scaled to the shape; ours are discretised
// and moved back. What must hold:
// - round joints: the round offset (Clipper's round offset) within the
//   discretisation and the accuracy times the perimeter, by area and by the
//   area of the symmetric difference;
// - bevel and mitre joints: between the bevel region and the unlimited-mitre
//   region (built here from the edges' swept strips and the corner
//   triangles or kites); outward offsets hold their input, inward ones lie
//   within it;
// - every offset is built (its flag stays set) and no internal check fires.
#ifdef KESSEL_HAVE_CLIPPER

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>

#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/ArcOffset.h"
#include "math/geometry/Circumference.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonOffset.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {
namespace {

using ClipperLib::Path;
using ClipperLib::Paths;

// A shape as its closed contours, each run with the region on its left
// (outline counter-clockwise, holes clockwise).
struct Shape {
  std::vector<std::vector<Arc>> contours;
  std::string name;
};

// The frame of one case: references are made on the grid scale / size, on
// the shape at the origin; ours are moved back by `shift`.
struct Grid {
  double scale = 1;
  Vector shift;
  double error = 0;  // chord error of the discretisation
};

Path ToPath(const std::vector<Point>& pts, const Grid& g) {
  Path path;
  path.reserve(pts.size());
  for (const Point& p : pts)
    path.emplace_back(std::llround((p.m_X - g.shift.GetX()) * g.scale), std::llround((p.m_Y - g.shift.GetY()) * g.scale));
  return path;
}

std::vector<Point> Discretize(const std::vector<Arc>& arcs, double error) {
  std::vector<Point> pts;
  for (const Arc& a : arcs) {
    if (a.GetHeight() == k_NullUnit)
      pts.push_back(a.GetStart());
    else
      a.DiscretizeByError(error, false, 1000000, pts);
  }
  return pts;
}

// The region of a polygon with holes, outline counter-clockwise and holes
// clockwise (non-zero fill).
void AddRegion(const PolygonWithHoles& p, const Grid& g, Paths& out) {
  if (p.GetOutline().empty()) return;
  out.push_back(ToPath(Discretize(p.GetOutline().GetEdges(), g.error), g));
  if (ClipperLib::Area(out.back()) < 0) ClipperLib::ReversePath(out.back());
  for (const Polygon& h : p.GetHoles().GetPolygons()) {
    out.push_back(ToPath(Discretize(h.GetEdges(), g.error), g));
    if (ClipperLib::Area(out.back()) > 0) ClipperLib::ReversePath(out.back());
  }
}

Paths ShapePaths(const Shape& s, const Grid& g) {
  Paths out;
  for (const auto& c : s.contours) out.push_back(ToPath(Discretize(c, g.error), g));
  return out;
}

double AreaOf(const Paths& paths, const Grid& g) {
  double a = 0;
  for (const Path& p : paths) a += ClipperLib::Area(p);
  return a / (g.scale * g.scale);
}

Paths Boolean(ClipperLib::ClipType op, const Paths& a, const Paths& b) {
  ClipperLib::Clipper c;
  c.AddPaths(a, ClipperLib::ptSubject, true);
  if (!b.empty()) c.AddPaths(b, ClipperLib::ptClip, true);
  Paths out;
  c.Execute(op, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return out;
}

// Area of a \ b.
double Outside(const Paths& a, const Paths& b, const Grid& g) {
  return AreaOf(Boolean(ClipperLib::ctDifference, a, b), g);
}

// The strips swept by the shape's edges towards `side` (+1 outward, -1
// inward), each edge's points moved along its own normal, and, at the
// corners that open on that side, the triangles of a bevel or the kites of
// an unlimited mitre, from the edges' exact tangents there.
Paths Swept(const Shape& shape, double d, int side, bool kites, const Grid& g) {
  // The normal to the right of a direction, turned to the side.
  auto normal = [side](const Vector& t) {
    const double l = t.GetLength().GetValue();
    return Vector(side * t.GetY() / l, -side * t.GetX() / l);
  };
  std::vector<std::vector<Point>> pieces;
  for (const auto& contour : shape.contours) {
    for (size_t i = 0; i < contour.size(); ++i) {
      const Arc& a = contour[i];
      std::vector<Point> strip;
      if (a.GetHeight() == k_NullUnit) {
        const Vector n = normal(a.GetEndTangent()) * d;
        strip = {a.GetStart(), a.GetEnd(), a.GetEnd() + n, a.GetStart() + n};
      } else {
        std::vector<Point> pts;
        a.DiscretizeByError(g.error, true, 1000000, pts);
        // To the right of a counter-clockwise arc lies the side away from
        // its centre.
        const Point c = a.GetCenter();
        const double r = a.GetRadius().GetValue();
        const double away = (a.IsCCW() ? 1.0 : -1.0) * side;
        std::vector<Point> moved;
        for (auto it = pts.rbegin(); it != pts.rend(); ++it) moved.push_back(*it + (*it - c) * (away * d / r));
        if (away * d < -r) {
          // Moved past the centre: the normals cross there, and the strip
          // is the pie slice over the arc and the opposite sector beyond
          // the centre, given apart (a bow-tie crossing itself at the centre
          // is not reliably filled).
          pts.insert(pts.begin(), c);
          pieces.push_back(pts);
          moved.insert(moved.begin(), c);
          strip = moved;
        } else {
          strip = pts;
          strip.insert(strip.end(), moved.begin(), moved.end());
        }
      }
      pieces.push_back(strip);
      const Arc& b = contour[(i + 1) % contour.size()];
      const Vector t1 = a.GetEndTangent(), t2 = b.GetStartTangent();
      const double turn = t1.GetCrossProduct(t2).GetValue();
      if (!(turn * side > 0) && !(turn == 0 && t1.GetScalarProductWith(t2).GetValue() < 0)) continue;
      const Vector n1 = normal(t1), n2 = normal(t2);
      const Point& v = a.GetEnd();
      const double c = 1 + n1.GetScalarProductWith(n2).GetValue();
      if (kites && c > 1e-9)
        pieces.push_back({v, v + n1 * d, v + (n1 + n2) * (d / c), v + n2 * d});
      else
        pieces.push_back({v, v + n1 * d, v + n2 * d});
    }
  }
  Paths out;
  for (const auto& p : pieces) {
    out.push_back(ToPath(p, g));
    // Orientation of each piece does not matter to the union.
    if (ClipperLib::Area(out.back()) < 0) ClipperLib::ReversePath(out.back());
  }
  return out;
}

// The bevel region and the unlimited-mitre region of the shape: every
// bevel, chamfer or mitre offset lies between them.
void JointBounds(const Shape& s, const Paths& shape, double d, bool outward, const Grid& g, Paths& lower,
                 Paths& upper) {
  const int side = outward ? 1 : -1;
  const Paths bevel = Swept(s, d, side, false, g);
  const Paths mitre = Swept(s, d, side, true, g);
  if (outward) {
    lower = Boolean(ClipperLib::ctUnion, shape, bevel);
    upper = Boolean(ClipperLib::ctUnion, shape, mitre);
  } else {
    lower = Boolean(ClipperLib::ctDifference, shape, mitre);
    upper = Boolean(ClipperLib::ctDifference, shape, bevel);
  }
}

Paths RoundOffset(const Paths& shape, double d, const Grid& g) {
  ClipperLib::ClipperOffset offset(2.0, g.error * g.scale);
  offset.AddPaths(shape, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  Paths out;
  offset.Execute(out, d * g.scale);
  return out;
}

double PerimeterOf(const Paths& paths, const Grid& g) {
  double l = 0;
  for (const Path& p : paths)
    for (size_t i = 0; i < p.size(); ++i) {
      const auto& a = p[i];
      const auto& b = p[(i + 1) % p.size()];
      l += std::hypot(static_cast<double>(b.X - a.X), static_cast<double>(b.Y - a.Y));
    }
  return l / g.scale;
}

// Shapes. n vertices around c at the radii radius_of(i), each edge straight
// or bulging by up to max_bulge of its chord either way.
template <class RadiusOf>
std::vector<Arc> Star(std::mt19937& rng, const Point& c, int n, RadiusOf radius_of, double max_bulge, bool ccw) {
  std::uniform_real_distribution<double> bulge(-max_bulge, max_bulge), coin(0, 1), phase(0, 2 * k_Pi);
  const double a0 = phase(rng);
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) {
    const double a = a0 + 2 * k_Pi * i / n;
    const double r = radius_of(i);
    pts.push_back(c + Vector(r * std::cos(a), r * std::sin(a)));
  }
  if (!ccw) std::reverse(pts.begin(), pts.end());
  std::vector<Arc> arcs;
  for (int i = 0; i < n; ++i) {
    const Segment chord(pts[i], pts[(i + 1) % n]);
    arcs.emplace_back(chord, coin(rng) < 0.5 ? k_NullUnit : chord.GetLength() * bulge(rng));
  }
  return arcs;
}

// A ring of radii r and q < r around c with a slit of half-width w on +x.
std::vector<Arc> CRing(const Point& c, double r, double q, double w) {
  const double ao = std::asin(w / r) * 180 / k_Pi, ai = std::asin(w / q) * 180 / k_Pi;
  const Arc outer(Circumference(c, r), Azimuth(k_Degrees, ao), Azimuth(k_Degrees, 360 - ao), k_CCW);
  const Arc inner(Circumference(c, q), Azimuth(k_Degrees, 360 - ai), Azimuth(k_Degrees, ai), k_CW);
  std::vector<Arc> e{outer, Arc(outer.GetEnd(), inner.GetStart()), inner, Arc(inner.GetEnd(), outer.GetStart())};
  return e;
}

Shape RandomShape(std::mt19937& rng, double size, const Point& c, int kind) {
  std::uniform_real_distribution<double> u(0, 1);
  std::uniform_int_distribution<int> vertices(5, 15);
  const double r = size / 2;
  switch (kind) {
    case 0: {  // a star, convex or not
      const double low = u(rng) < 0.5 ? 0.85 : 0.4;
      return {{Star(rng, c, vertices(rng), [&](int) { return r * (low + (1 - low) * u(rng)); }, 0.2, true)}, "star"};
    }
    case 1: {  // a star with a hole
      std::vector<Arc> outline = Star(rng, c, vertices(rng), [&](int) { return r * (0.8 + 0.2 * u(rng)); }, 0.1, true);
      std::vector<Arc> hole = Star(rng, c, vertices(rng), [&](int) { return r * (0.25 + 0.2 * u(rng)); }, 0.1, false);
      return {{outline, hole}, "star with a hole"};
    }
    case 3: {  // a non-convex 15-gon of straight edges, some corners cut by an edge a few accuracies long
      const std::vector<Arc> star = Star(rng, c, 15, [&](int) { return r * (0.4 + 0.6 * u(rng)); }, 0.0, true);
      std::vector<Point> pts;
      for (const Arc& a : star) {
        pts.push_back(a.GetStart());
        if (u(rng) < 0.3) {
          const double l = size * std::pow(10.0, -8.5 + 2 * u(rng));
          const double turn = 0.1 * (2 * u(rng) - 1);
          const Vector t = (a.GetEnd() - a.GetStart()) / a.GetStartEndSegment().GetLength().GetValue();
          pts.push_back(a.GetStart() + Vector(t.GetX() * std::cos(turn) - t.GetY() * std::sin(turn),
                                              t.GetX() * std::sin(turn) + t.GetY() * std::cos(turn)) *
                                           l);
        }
      }
      std::vector<Arc> edges;
      for (size_t i = 0; i < pts.size(); ++i) edges.emplace_back(pts[i], pts[(i + 1) % pts.size()]);
      return {{edges}, "15-gon with short edges"};
    }
    default: {  // a C-shaped ring
      const double inner = r * (0.3 + 0.5 * u(rng));
      return {{CRing(c, r, inner, std::min(r - inner, inner) * (0.1 + 0.4 * u(rng)))}, "C-ring"};
    }
  }
}

struct Joint {
  int type;
  double parameter;  // in multiples of the distance for the limited mitre
  const char* name;
};

// What the random cases draw from: shapes of `kinds` (star, star with a
// hole, C-ring, 3 the 15-gon; -1 any of the first three), sizes log-uniform in [10^lg_size,
// 10^(lg_size + lg_range)], offsets of `by` times the size (outward and
// inward; at most the outward share of `outward_only`) and the given joints.
struct Draw {
  int kinds = -1;
  double lg_size = -4, lg_range = 5;
  double by_low = 0.02, by_span = 0.5;
  bool outward_only = false;
  double lg_accuracy_low = -100;  // accuracy at least size x 10^this
};

// One offset to check: the shape (moved to `at`), its size, the side, the
// distance, the joint and the accuracy.
struct Case {
  Shape shape;
  Point at;
  double size = 1;
  bool outward = true;
  double by = 0;
  Joint joint{0, 0, "round"};
  double accuracy = 0;
};

// Offsets the case's shape and checks the region against the references.
void CheckCase(const Case& c) {
  const Shape& shape = c.shape;
  const bool outward = c.outward;
  const double by = c.by, acc = c.accuracy, size = c.size;
  const Joint& joint = c.joint;
  std::vector<Polygon> contours;
  for (const auto& k : shape.contours) contours.emplace_back(k, true);
  const PolygonWithHoles input(contours.front(),
                               PolygonCollection(std::vector<Polygon>(contours.begin() + 1, contours.end())));
  const double parameter = joint.type == 2 && joint.parameter > 0 ? joint.parameter * by : joint.parameter;
  bool ok = false;
  PolygonWithHolesCollection ours;
  if (shape.contours.size() == 1 && outward) {
    ours =
        PolygonWithHolesCollection(input.GetOutline().OffsetOutward(by, acc, true, false, joint.type, parameter, &ok));
  } else if (shape.contours.size() == 1) {
    ours = input.GetOutline().OffsetInward(by, acc, true, joint.type, parameter, &ok);
  } else if (outward) {
    ours = input.OffsetOutward(by, acc, joint.type, parameter, &ok);
  } else {
    ours = input.OffsetInward(by, acc, joint.type, parameter, &ok);
  }
  EXPECT_TRUE(ok);
  Grid g;
  g.scale = 1e9 / size;
  g.shift = c.at - Point(0, 0);
  g.error = size * 1e-5;
  const Paths reference_shape = ShapePaths(shape, g);
  Paths got;
  for (const PolygonWithHoles& p : ours) AddRegion(p, g, got);
  const double length = PerimeterOf(reference_shape, g) + PerimeterOf(got, g);
  // The discretisations (chords within e of the arcs, Clipper's round
  // joints within e) and the accuracy, along both outlines.
  const double tolerance = length * (4 * g.error + acc);
  if (joint.type == 0) {
    const Paths round = RoundOffset(reference_shape, outward ? by : -by, g);
    EXPECT_NEAR(AreaOf(got, g), AreaOf(round, g), tolerance);
    EXPECT_LE(AreaOf(Boolean(ClipperLib::ctXor, got, round), g), tolerance);
  } else {
    Paths lower, upper;
    JointBounds(shape, reference_shape, by, outward, g, lower, upper);
    EXPECT_LE(Outside(lower, got, g), tolerance);
    EXPECT_LE(Outside(got, upper, g), tolerance);
  }
  if (outward)
    EXPECT_LE(Outside(reference_shape, got, g), tolerance);
  else
    EXPECT_LE(Outside(got, reference_shape, g), tolerance);
}

// Runs `rounds` random cases of the given joints; with `only`, just those
// rounds of the sequence.
void RunCases(unsigned seed, int rounds, const std::vector<Joint>& joints, const Draw& draw = Draw(),
              const std::vector<int>& only = {}) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  for (int round = 0; round < rounds; ++round) {
    Case c;
    c.size = std::pow(10.0, draw.lg_size + draw.lg_range * u(rng));
    const bool far = round % 2 == 1;
    c.at = far ? Point(1000 + u(rng), 1000 + u(rng)) : Point(0, 0);
    const int kind = draw.kinds < 0 ? static_cast<int>(u(rng) * 3) % 3 : draw.kinds;
    // A star whose bulging edges cross each other at a sharp vertex has no
    // one region to offset: it is drawn again.
    do c.shape = RandomShape(rng, c.size, c.at, kind);
    while (std::any_of(c.shape.contours.begin(), c.shape.contours.end(), [](const std::vector<Arc>& k) {
      const PolyArc contour(k_Closed, k);
      return contour.IsSelfIntersecting(contour.GetEpsilon());
    }));
    c.outward = draw.outward_only || u(rng) < 0.5;
    c.joint = joints[static_cast<size_t>(u(rng) * joints.size()) % joints.size()];
    c.by = c.size * (draw.by_low + (c.outward ? draw.by_span : 0.6 * draw.by_span) * u(rng));
    const double eps = PolyArc(k_Closed, c.shape.contours.front()).GetEpsilon().GetValue();
    const double least = std::max(eps, c.size * std::pow(10.0, draw.lg_accuracy_low));
    c.accuracy = least * std::pow(std::max(1.0, 1e-6 * c.size / least), u(rng));
    if (!only.empty() && std::find(only.begin(), only.end(), round) == only.end()) continue;
    SCOPED_TRACE(testing::Message() << "round " << round << ": " << c.shape.name << " of size " << c.size << " at ("
                                    << c.at.m_X << ", " << c.at.m_Y << "), " << (c.outward ? "outward" : "inward")
                                    << " by " << c.by << ", " << c.joint.name << ", accuracy " << c.accuracy);
    CheckCase(c);
  }
}

TEST(PolygonOffsetDifferential, RoundJoints) { RunCases(8111, 120, {{0, 0, "round"}}); }

const std::vector<Joint> k_SharpJoints = {{1, 0, "bevel"},
                                          {2, -1, "unlimited mitre"},
                                          {2, 0, "mitre limited to 0"},
                                          {2, 1.5, "mitre limited to 1.5 by"},
                                          {3, 0.12, "chamfer 0.12"},
                                          {3, 0.6, "chamfer 0.6"}};

TEST(PolygonOffsetDifferential, BevelChamferAndMitreJoints) { RunCases(7115, 120, k_SharpJoints); }

// Rounds of longer runs of the two tests above that found the rarer faults:
// a polygon with a hole grown round; a convex arc grown far, whose offset
// fans out of its neighbour's strip before it meets the neighbour's piece
// (no trim there); short edges whose pieces pass each other at an inner
// corner next to a grown concave arc (joined through the corner, not by a
// gap whose repair cut a piece away); a hole shrunk past an arc; a straight
// edge whose offset reaches past the end of its short straight neighbour's
// strip (no trim there either).
TEST(PolygonOffsetDifferential, RoundsOfLongerRuns) {
  RunCases(8111, 2264, {{0, 0, "round"}}, Draw(), {247, 2263});
  RunCases(7115, 5548, k_SharpJoints, Draw(), {1072, 2566, 2602, 2730, 4320, 5547});
}

// Offsets past the radius of an arc they consume, each joint, at the origin
// and far from it: the unit square whose top side is a concave arc of
// radius 0.6, grown by 0.7 (the arc's fan is part of the region); the unit
// square with a half disc of radius 0.1 on its top, shrunk by 0.2 (the
// neighbours' pieces part where the half disc was, and the region rises
// between them to the circles round its ends); a 10 x 4 rectangle with
// corners of radius 1, shrunk by 1.2 (the neighbours' pieces cross: the
// sharp rectangle); a disc whose every edge is consumed, grown (no piece of
// its own is left: the fans and the joints are the offset).
TEST(PolygonOffsetDifferential, OffsetsPastTheArcsTheyConsume) {
  std::vector<Arc> notched = {Arc(Point(0, 0), Point(1, 0)), Arc(Point(1, 0), Point(1, 1)),
                              Arc(Segment(Point(1, 1), Point(0, 1)), 0.6, k_CW, false), Arc(Point(0, 1), Point(0, 0))};
  std::vector<Arc> bumped = {
      Arc(Point(0, 0), Point(1, 0)),   Arc(Point(1, 0), Point(1, 1)),
      Arc(Point(1, 1), Point(0.6, 1)), Arc(Segment(Point(0.6, 1), Point(0.4, 1)), 0.1, k_CCW, false),
      Arc(Point(0.4, 1), Point(0, 1)), Arc(Point(0, 1), Point(0, 0))};
  std::vector<Arc> rounded = {
      Arc(Point(1, 0), Point(9, 0)),   Arc(Segment(Point(9, 0), Point(10, 1)), 1.0, k_CCW, false),
      Arc(Point(10, 1), Point(10, 3)), Arc(Segment(Point(10, 3), Point(9, 4)), 1.0, k_CCW, false),
      Arc(Point(9, 4), Point(1, 4)),   Arc(Segment(Point(1, 4), Point(0, 3)), 1.0, k_CCW, false),
      Arc(Point(0, 3), Point(0, 1)),   Arc(Segment(Point(0, 1), Point(1, 0)), 1.0, k_CCW, false)};
  // A disc of radius 1 cut into 120 concave arcs of radius 0.04: grown past
  // 0.04, every edge is consumed.
  std::vector<Point> rim;
  for (int i = 0; i < 120; ++i) rim.emplace_back(std::cos(2 * k_Pi * i / 120), std::sin(2 * k_Pi * i / 120));
  std::vector<Arc> scalloped;
  for (int i = 0; i < 120; ++i) scalloped.emplace_back(Segment(rim[i], rim[(i + 1) % 120]), 0.04, k_CW, false);
  struct Row {
    const char* name;
    const std::vector<Arc>& edges;
    double size;
    bool outward;
    double by;
  };
  const Row rows[] = {{"square with a concave top", notched, 1, true, 0.7},
                      {"square with a half disc on top", bumped, 1, false, 0.2},
                      {"rounded rectangle", rounded, 10, false, 1.2},
                      {"disc of concave scallops", scalloped, 2, true, 0.06},
                      {"disc of concave scallops", scalloped, 2, true, 0.3}};
  std::vector<Joint> joints = k_SharpJoints;
  joints.insert(joints.begin(), Joint{0, 0, "round"});
  for (const Row& row : rows) {
    for (const Vector& shift : {Vector(0, 0), Vector(1000, 1000)}) {
      for (const Joint& joint : joints) {
        Case c;
        c.shape.contours.assign(1, {});
        for (const Arc& a : row.edges) c.shape.contours[0].push_back(a + shift);
        c.shape.name = row.name;
        c.at = Point(0, 0) + shift;
        c.size = row.size;
        c.outward = row.outward;
        c.by = row.by;
        c.joint = joint;
        for (const double accuracy :
             {PolyArc(k_Closed, c.shape.contours[0]).GetEpsilon().GetValue(), 1e-6 * row.size}) {
          c.accuracy = accuracy;
          SCOPED_TRACE(testing::Message() << row.name << " at (" << c.at.m_X << ", " << c.at.m_Y << "), " << joint.name
                                          << ", accuracy " << accuracy);
          CheckCase(c);
        }
      }
    }
  }
}

// The region of a counter-clockwise contour of straight edges through `pts`
// grown by d with mitres limited to `limit`: the polygon, each edge's strip,
// and at each corner that opens outward (a left turn, or a turn straight
// back) the limited mitre's polygon. With H = d and K the sine of half the
// angle between the incoming edge and the reversed outgoing one: the whole
// kite when its tip (H / K from the vertex) lies within the limit; the bevel
// when K H exceeds the limit; otherwise both strips' ends carried on along
// their edges by (limit - K H) / cos, and by the limit where the edge turns
// straight back (K = 0).
Paths LimitedMitreGrown(const std::vector<Point>& pts, double d, double limit, const Grid& g) {
  std::vector<std::vector<Point>> pieces{pts};
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const Point& a = pts[i];
    const Point& v = pts[(i + 1) % n];
    const Point& b = pts[(i + 2) % n];
    const Vector t1 = (v - a) / (v - a).GetLength().GetValue(), t2 = (b - v) / (b - v).GetLength().GetValue();
    const Vector n1(t1.GetY() * d, -t1.GetX() * d), n2(t2.GetY() * d, -t2.GetX() * d);
    pieces.push_back({a, v, v + n1, a + n1});
    const double turn = t1.GetCrossProduct(t2).GetValue();
    if (!(turn > 0) && !(turn == 0 && t1.GetScalarProductWith(t2).GetValue() < 0)) continue;
    const Point p = v + n1, q = v + n2;
    const Vector u = -t2;
    const double phi = std::acos(std::clamp(t1.GetScalarProductWith(u).GetValue(), -1.0, 1.0));
    const double k = std::sin(phi / 2);
    double e = limit;
    if (k >= 0.0001) {
      if (limit >= d / k) {
        pieces.push_back({v, p, v + (n1 + n2) * (1 / (1 + n1.GetScalarProductWith(n2).GetValue() / (d * d))), q});
        continue;
      }
      if (limit < k * d) {
        pieces.push_back({v, p, q});
        continue;
      }
      e = (limit - k * d) / std::cos(phi / 2);
    }
    pieces.push_back({v, p, p + t1 * e, q + u * e, q});
  }
  Paths out;
  for (const auto& piece : pieces) {
    out.push_back(ToPath(piece, g));
    if (ClipperLib::Area(out.back()) < 0) ClipperLib::ReversePath(out.back());
  }
  return Boolean(ClipperLib::ctUnion, out, {});
}

// Two triangles meeting at a vertex (the second of no width: a spike there
// and back), grown with mitres limited to twice the distance, at the origin
// and moved exactly far from it: the corner at the spike's tip turns
// straight back and opens on both sides, wherever the pieces' rounded ends
// make it turn a hair either way. The limited mitre carries the spike's
// strip on by the limit.
TEST(PolygonOffsetDifferential, ALimitedMitreWhereAContourTouchesItself) {
  const std::vector<Point> pts{{0.001220703125, 0},
                               {0.002197265625, 0.002685546875},
                               {0.001708984375, 0.002197265625},
                               {0.001220703125, 0},
                               {0.001708984375, 0.000244140625}};
  const double by = 0.0004375, limit = 0.000875, acc = 6.66e-10;
  Grid g;
  g.scale = 1e12;
  const Paths reference = LimitedMitreGrown(pts, by, limit, g);
  for (const Vector& shift : {Vector(0, 0), Vector(-3000, 700), Vector(1000, 1000)}) {
    SCOPED_TRACE(shift.GetX());
    std::vector<Point> moved = pts;
    for (Point& p : moved) p = p + shift;
    const Polygon polygon(moved, true);
    bool ok = false;
    const PolygonWithHoles grown = polygon.OffsetOutward(by, acc, true, false, 2, limit, &ok);
    EXPECT_TRUE(ok);
    g.shift = shift;
    Paths got;
    AddRegion(grown, g, got);
    const double tolerance = PerimeterOf(reference, g) * std::max(acc, polygon.GetEpsilon().GetValue());
    EXPECT_NEAR(AreaOf(got, g), AreaOf(reference, g), tolerance);
    EXPECT_LE(AreaOf(Boolean(ClipperLib::ctXor, got, reference), g), tolerance);
  }
}

// Near (1e8, 1e8), where coordinates carry some 1e-5 only, at an accuracy of
// 1e-9: the square with a concave top grown by 0.7 and the square with a
// half disc on top shrunk by 0.2 give, with each joint, the regions they
// give at the origin, and no check fires.
TEST(PolygonOffsetDifferential, AnAccuracyFinerThanTheCoordinatesCarry) {
  const Vector shift(1e8, 1e8);
  auto at = [&shift](const Point& p) { return p + shift; };
  const std::vector<Arc> notched = {Arc(at(Point(0, 0)), at(Point(1, 0))), Arc(at(Point(1, 0)), at(Point(1, 1))),
                                    Arc(Segment(at(Point(1, 1)), at(Point(0, 1))), 0.6, k_CW, false),
                                    Arc(at(Point(0, 1)), at(Point(0, 0)))};
  const std::vector<Arc> bumped = {
      Arc(at(Point(0, 0)), at(Point(1, 0))),   Arc(at(Point(1, 0)), at(Point(1, 1))),
      Arc(at(Point(1, 1)), at(Point(0.6, 1))), Arc(Segment(at(Point(0.6, 1)), at(Point(0.4, 1))), 0.1, k_CCW, false),
      Arc(at(Point(0.4, 1)), at(Point(0, 1))), Arc(at(Point(0, 1)), at(Point(0, 0)))};
  std::vector<Joint> joints = k_SharpJoints;
  joints.insert(joints.begin(), Joint{0, 0, "round"});
  for (const bool outward : {true, false}) {
    for (const Joint& joint : joints) {
      SCOPED_TRACE(testing::Message() << (outward ? "grown, " : "shrunk, ") << joint.name);
      Case c;
      c.shape = {{outward ? notched : bumped},
                 outward ? "square with a concave top" : "square with a half disc on top"};
      c.at = at(Point(0, 0));
      c.outward = outward;
      c.by = outward ? 0.7 : 0.2;
      c.joint = joint;
      c.accuracy = 1e-9;
      CheckCase(c);
    }
  }
}

// Small non-convex polygons grown by half their size, at accuracies of some
// 1e-8 to 1e-7 of it: a gap between two offset pieces at an inner corner
// must not be bridged the long way round.
TEST(PolygonOffsetDifferential, SmallPolygonsRoundJoints) {
  Draw draw;
  draw.kinds = 3;
  draw.lg_size = std::log10(4e-5);
  draw.lg_range = 0;
  draw.by_low = 0.4;
  draw.by_span = 0.1;
  draw.outward_only = true;
  draw.lg_accuracy_low = -7.6;
  RunCases(1519, 60, {{0, 0, "round"}}, draw);
}

// A star of n arcs round the origin (radius 100 waving by 3 % twenty times
// round), each bulging by up to 5 % of its chord.
std::vector<Arc> WavyStar(int n) {
  const double radius = 100;
  std::mt19937 rng(static_cast<unsigned>(n));
  std::uniform_real_distribution<double> noise(-1, 1);
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * k_Pi * i / n;
    const double r = radius * (1 + 0.03 * std::sin(20 * a));
    pts.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  std::vector<Arc> arcs;
  for (int i = 0; i < n; ++i) {
    const Segment chord(pts[i], pts[(i + 1) % n]);
    arcs.emplace_back(chord, chord.GetLength() * (0.05 * noise(rng)));
  }
  return arcs;
}

// The star offset by `by` (grown when positive) with round joints at the
// accuracy 1e-3 is built, fires no internal check, and is Clipper's round
// offset of the finely discretised star within the accuracy along the
// outline.
void CheckStarOffset(const std::vector<Arc>& arcs, double by) {
  const double accuracy = 1e-3;
  AssertRecorder rec;
  bool ok = false;
  const Polygon star(arcs, true);
  const PolygonWithHolesCollection ours =
      by > 0 ? PolygonWithHolesCollection(star.OffsetOutward(by, accuracy, true, false, 0, 0.0, &ok))
             : star.OffsetInward(-by, accuracy, true, 0, 0.0, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(rec.Count(), 0u) << ::testing::PrintToString(rec.Conditions());
  Grid g;
  g.scale = 1e6;
  g.error = 1e-4;
  Paths shape = ShapePaths({{arcs}, "star"}, g);
  Paths got;
  for (const PolygonWithHoles& p : ours) AddRegion(p, g, got);
  const Paths round = RoundOffset(shape, by, g);
  const double tolerance = PerimeterOf(shape, g) * (4 * g.error + accuracy);
  EXPECT_NEAR(AreaOf(got, g), AreaOf(round, g), tolerance);
  EXPECT_LE(AreaOf(Boolean(ClipperLib::ctXor, got, round), g), tolerance);
  // A sliver wound the wrong way is too thin to show in the areas, but it
  // is a hole or a piece of its own.
  EXPECT_EQ(got.size(), round.size());
}

// The star's raw round offset by `by` at 1e-3 is settled as the region it
// winds round positively, without the slow re-linking, its boundary keeps
// to the raw offset's curves (a straight edge of it runs along a straight
// piece of the raw offset: pieces of arcs made straight within the accuracy
// would not), and the offset is Clipper's (CheckStarOffset).
void CheckStarOffsetSettles(const std::vector<Arc>& arcs, double by) {
  const double accuracy = 1e-3;
  std::vector<Arc> raw;
  ASSERT_TRUE(OffsetPolyArc_G(Polygon(arcs, true).GetPolyArc(), by, accuracy, 0, 0.0, raw));
  WindingShapeContour positive;
  positive.m_Positive = true;
  const OptionalValue_T<PolygonWithHolesCollection> region =
      MakeWindingRegion_G({PolyArc(k_Closed, raw)}, {positive}, accuracy);
  EXPECT_TRUE(region.m_Success);
  std::vector<Segment> straight;
  for (const Arc& e : raw)
    if (e.GetHeight() == k_NullUnit) straight.push_back(e.GetStartEndSegment());
  size_t off_straight = 0;
  for (const PolygonWithHoles& p : region.m_Value) {
    std::vector<Arc> edges = p.GetOutline().GetEdges();
    for (const Polygon& h : p.GetHoles()) AppendTo_T(edges, h.GetEdges());
    for (const Arc& e : edges) {
      if (e.GetHeight() != k_NullUnit) continue;
      const bool along = std::any_of(straight.begin(), straight.end(), [&](const Segment& s) {
        return s.GetDistanceTo(e.GetMidPoint(), k_InfiniteUnit) <= accuracy * 2;
      });
      if (!along) ++off_straight;
    }
  }
  EXPECT_EQ(off_straight, 0u);
  CheckStarOffset(arcs, by);
}

// 4000 arcs (edges about 0.16 long) shrunk by 0.5: about one arc in ten is
// tighter than the distance and consumed, and many of their stand-ins are
// only a few accuracies across.
TEST(PolygonOffsetDifferential, ManyArcsConsumedAtTheAccuracysScale) { CheckStarOffset(WavyStar(4000), -0.5); }

// 10000 arcs (edges about 0.06 long) grown and shrunk by 0.5: most arcs that
// bulge towards the offset are consumed, side by side, and the joints round
// the ends of each such short edge lie on nearly the same circle. The raw
// offset's region is settled where the contour winds positively (no slow
// re-linking), and no segment piece ends off its segments.
void CheckConsumedSideBySide(double by) { CheckStarOffsetSettles(WavyStar(10000), by); }

TEST(PolygonOffsetDifferential, ConsumedArcsSideBySideGrown) { CheckConsumedSideBySide(0.5); }
TEST(PolygonOffsetDifferential, ConsumedArcsSideBySideShrunk) { CheckConsumedSideBySide(-0.5); }

// A piece of the benchmark's star of 10^5 edges (radius 1000, edges about
// 0.07 long): each edge's start and height, the end of the last, and a point
// inside that closes it.
std::vector<Arc> StarPiece(const std::vector<std::array<double, 3>>& edges, const Point& last, const Point& inside) {
  std::vector<Arc> arcs;
  for (size_t i = 0; i < edges.size(); ++i) {
    const Point end = i + 1 < edges.size() ? Point(edges[i + 1][0], edges[i + 1][1]) : last;
    arcs.emplace_back(Segment(Point(edges[i][0], edges[i][1]), end), edges[i][2]);
  }
  arcs.emplace_back(Segment(last, inside));
  arcs.emplace_back(Segment(inside, arcs.front().GetStart()));
  return arcs;
}

// Twenty edges where the star passes (-473, -892), grown by 0.5. Crossings a
// few accuracies apart snap two pieces of the offset's boundary to
// different points, leaving one end where no piece starts and a start a
// hair away: the region still links up.
TEST(PolygonOffsetDifferential, BoundaryEndsSnappedApartLinkUp) {
  const std::vector<Arc> arcs = StarPiece(
      {
          {-473.72318769628077, -891.99507065596993, -0.0012711857365377427},
          {-473.65046500953332, -891.9934289428179, -0.003008306135135216},
          {-473.57773703205561, -891.99176773623583, 0.0026883820301423166},
          {-473.50500379322034, -891.99008708470694, -0.0013784103799775768},
          {-473.43226532240027, -891.98838703674403, 0.0024648152901257533},
          {-473.3595216489677, -891.98666764088841, -0.0016847286746482582},
          {-473.2867728022926, -891.9849289457095, 0.0013470761142448196},
          {-473.21401881174756, -891.98317099980602, -0.0021299696915070112},
          {-473.14125970669977, -891.98139385180457, -0.0033554945338734772},
          {-473.06849551652016, -891.97959755036118, -0.0011961924845647453},
          {-472.99572627057478, -891.97778214415905, -7.6182701542265425e-05},
          {-472.92295199823008, -891.97594768191004, 0.0011633155062528656},
          {-472.8501727288504, -891.974094212355, -0.0022122955807513485},
          {-472.77738849180156, -891.97222178426159, -0.0024746984836677131},
          {-472.70459931644575, -891.9703304464266, 0.0030429510825538322},
          {-472.6318052321443, -891.9684202476742, 0.0021878212311713524},
          {-472.55900626825655, -891.96649123685665, 7.3191835892623142e-05},
          {-472.48620245414321, -891.96454346285373, 0.0032835145164816911},
          {-472.41339381915964, -891.96257697457315, 0.0029874616077831088},
          {-472.34058039266432, -891.96059182095109, 0.0014818197689447964},
      },
      Point(-472.26776220401024, -891.95858805094986), Point(-463.77415403330502, -874.63289891461716));
  CheckStarOffsetSettles(arcs, 0.5);
}

// Seven arcs, bulging 10-30 % of their chords either way, where a star of
// 30000 of them passes (94, 23), grown by 0.5: the joints' circles cross at
// small angles, and a piece of one between two crossings, made straight,
// would pass a hair from a crossing of others that its arc misses by just
// over the accuracy, and cross their pieces where no crossing was found:
// the region still links up.
TEST(PolygonOffsetDifferential, PiecesBetweenCrossingsKeepToTheirArcs) {
  const std::vector<Arc> arcs = StarPiece(
      {
          {94.212437206900859, 23.161717400078196, -0.0055904395943466691},
          {94.208935880675028, 23.181781313056948, -0.0051285262792727104},
          {94.20548106661424, 23.201857282950563, -0.0060987665107395707},
          {94.202072732285899, 23.221945334691831, -0.0040856085792810269},
          {94.198710844358743, 23.242045492969904, 0.0048540367663348011},
          {94.195395368603613, 23.262157782229487, -0.0044328666853322022},
          {94.192126269894118, 23.282282226669988, -0.0050236068745721897},
      },
      Point(94.188903512207347, 23.302418850244731), Point(84.781865459057315, 20.899750801222648));
  CheckStarOffsetSettles(arcs, 0.5);
}

// Nine arcs, bulging 10-30 % of their chords either way, where a star of
// 30000 of them passes (63, -80), grown by 0.5. Two pieces' circles cross at
// a small angle and run within the accuracy of each other for long; a
// crossing of two others, just over the accuracy off one of them, still
// cuts it, and its piece from there crosses its neighbour where neither was
// cut: the windings along them disagree, and the region still links up.
TEST(PolygonOffsetDifferential, PiecesThatCrossWhereNeitherWasCutLinkUp) {
  const std::vector<Arc> arcs = StarPiece(
      {
          {62.942220281909094, -80.273189121363799, -0.0048030919291439707},
          {62.96478420327184, -80.267338585917997, 0.006352749564199082},
          {62.987326589121224, -80.261454283133446, -0.0023580483512767214},
          {63.009847319863077, -80.25553609820345, -0.0037847904775934293},
          {63.032346276186701, -80.249583916903816, -0.0053464606228781578},
          {63.05482333906707, -80.243597625594873, 0.0023901974233661561},
          {63.077278389767237, -80.237577111223075, 0.0028116420705667725},
          {63.099711309841105, -80.231522261323065, 0.0053208136946211798},
          {63.122121981134917, -80.225432964019504, -0.0066361853529386299},
      },
      Point(63.144510285790403, -80.21930910802881), Point(56.729111648568029, -72.22462552521344));
  CheckStarOffsetSettles(arcs, 0.5);
}

// Ten edges where the star passes (105, -1021), most of them tighter than the
// distance, grown by 0.5: the raw contour winds a sliver inside the discs
// round them the wrong way, which is no hole of the offset.
TEST(PolygonOffsetDifferential, SliversInsideTheDiscsAreNoHoles) {
  CheckStarOffset(StarPiece(
                      {
                          {104.77376463812256, -1021.3358364643842, 0.0026191460805092418},
                          {104.8361784374349, -1021.3121208520899, 0.0027451749653428954},
                          {104.89858536565913, -1021.2883595200227, 0.0011442383768231772},
                          {104.9609854174502, -1021.2645524963407, 0.0023664872625032067},
                          {105.02337858747762, -1021.2406998092675, 0.0011077564718265313},
                          {105.08576487042194, -1021.2168014870941, -0.0031945499672703347},
                          {105.14814426098117, -1021.1928575581773, 0.00040432529388993477},
                          {105.21051675386339, -1021.1688680509403, 0.0032178366980261741},
                          {105.27288234379327, -1021.1448329938726, 0.0026428212918249046},
                          {105.33524102550837, -1021.1207524155299, -0.0015397012336044716},
                      },
                      Point(105.3975927937601, -1021.0966263445341), Point(103.0568, -1001.2758)),
                  0.5);
}

}  // namespace
}  // namespace geom

#endif  // KESSEL_HAVE_CLIPPER
