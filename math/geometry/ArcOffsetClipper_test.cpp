// Offsets and thick lines against Clipper 1's ClipperOffset, both run on the
// shapes discretised at chord error e: areas agree within perimeter x 3e and
// the outlines lie within 3e plus Clipper's grid step of each other.
#ifdef KESSEL_HAVE_CLIPPER

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <random>

#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/ArcOffset.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/PolyArcIntersection.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHolesCollection.h"
#include "math/geometry/Placement_test.h"

namespace geom {
namespace {

constexpr double k_Scale = 1e6;  // Clipper's grid step is 1e-6
constexpr double k_Error = 1e-3;

std::vector<Point> Discretize(const std::vector<Arc>& arcs, bool closed) {
  std::vector<Point> pts;
  for (size_t i = 0; i < arcs.size(); ++i) {
    const bool last = !closed && i + 1 == arcs.size();
    if (arcs[i].GetHeight() == k_NullUnit) {
      pts.push_back(arcs[i].GetStart());
      if (last) pts.push_back(arcs[i].GetEnd());
    } else {
      arcs[i].DiscretizeByError(k_Error, last, 100000, pts);
    }
  }
  return pts;
}

ClipperLib::Path ToClipper(const std::vector<Point>& pts) {
  ClipperLib::Path path;
  for (const Point& p : pts)
    path.emplace_back(std::llround(p.m_X * k_Scale), std::llround(p.m_Y * k_Scale));
  return path;
}

std::vector<Point> FromClipper(const ClipperLib::Path& path) {
  std::vector<Point> pts;
  for (const auto& p : path) pts.emplace_back(p.X / k_Scale, p.Y / k_Scale);
  return pts;
}

double PolygonArea(const std::vector<Point>& pts) {
  double a = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Point& p = pts[i];
    const Point& q = pts[(i + 1) % pts.size()];
    a += p.m_X * q.m_Y - q.m_X * p.m_Y;
  }
  return a / 2;
}

double Perimeter(const std::vector<Point>& pts) {
  double l = 0;
  for (size_t i = 0; i < pts.size(); ++i) l += (pts[(i + 1) % pts.size()] - pts[i]).GetLength().GetValue();
  return l;
}

// The largest distance from a vertex of a to the closed polyline b.
double DirectedHausdorff(const std::vector<Point>& a, const std::vector<Point>& b) {
  double worst = 0;
  for (const Point& p : a) {
    Unit best = k_InfiniteUnit;
    for (size_t i = 0; i < b.size(); ++i) best = Segment(b[i], b[(i + 1) % b.size()]).GetDistanceTo(p, best);
    worst = std::max(worst, best.GetValue());
  }
  return worst;
}

void ExpectSameRegion(const std::vector<Point>& ours, const ClipperLib::Paths& theirs) {
  ASSERT_EQ(theirs.size(), 1u);
  const std::vector<Point> peer = FromClipper(theirs[0]);
  const double perimeter = Perimeter(ours);
  EXPECT_NEAR(std::abs(PolygonArea(ours)), std::abs(PolygonArea(peer)), perimeter * 3 * k_Error);
  const double bound = 3 * k_Error + 1 / k_Scale;
  EXPECT_LE(DirectedHausdorff(ours, peer), bound);
  EXPECT_LE(DirectedHausdorff(peer, ours), bound);
}

// A convex contour: vertices on a circle, every edge bulging outwards.
std::vector<Arc> RandomConvex(std::mt19937& rng) {
  std::uniform_real_distribution<double> gap(0.3, 1.0), bulge(0.0, 0.2);
  std::vector<double> angles{0};
  while (angles.back() < 2 * k_Pi - 1.0) angles.push_back(angles.back() + gap(rng));
  std::vector<Point> pts;
  for (double a : angles) pts.emplace_back(5 * std::cos(a), 5 * std::sin(a));
  std::vector<Arc> arcs;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Segment chord(pts[i], pts[(i + 1) % pts.size()]);
    arcs.emplace_back(chord, -(chord.GetLength() * bulge(rng)));
  }
  return arcs;
}

// n vertices around the origin at the radii radius_of(i) (drawn in vertex
// order), joined by edges bulging up to max_bulge x their chord either way.
template <class RadiusOf>
std::vector<Arc> StarContour(std::mt19937& rng, int n, RadiusOf radius_of, double max_bulge) {
  std::uniform_real_distribution<double> bulge(-max_bulge, max_bulge);
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * k_Pi * i / n;
    const double r = radius_of(i);
    pts.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  std::vector<Arc> arcs;
  for (int i = 0; i < n; ++i) {
    const Segment chord(pts[i], pts[(i + 1) % n]);
    arcs.emplace_back(chord, chord.GetLength() * bulge(rng));
  }
  return arcs;
}

// A star-shaped contour with gentle bulges both ways.
std::vector<Arc> RandomStar(std::mt19937& rng) {
  std::uniform_real_distribution<double> radius(4, 6);
  return StarContour(rng, 12, [&](int) { return radius(rng); }, 0.05);
}

ClipperLib::Paths ClipperOffsetOf(const std::vector<Point>& pts, ClipperLib::JoinType join, ClipperLib::EndType end,
                                  double delta) {
  ClipperLib::ClipperOffset offset(2.0, k_Error * k_Scale);
  offset.AddPath(ToClipper(pts), join, end);
  ClipperLib::Paths solution;
  offset.Execute(solution, delta * k_Scale);
  return solution;
}

TEST(ArcOffsetDifferential, ClosedContoursWithRoundJoints) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> outward(0.1, 1.0), small(-0.15, 0.15);
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE(round);
    const bool convex = round % 2 == 0;
    const std::vector<Arc> contour = convex ? RandomConvex(rng) : RandomStar(rng);
    double d = convex ? outward(rng) : small(rng);
    if (d == 0) d = 0.1;
    std::vector<Arc> ours;
    ASSERT_TRUE(OffsetPolyArc_G(PolyArc(k_Closed, contour), d, 1e-9, 0, 0.0, ours));
    ExpectSameRegion(Discretize(ours, true),
                     ClipperOffsetOf(Discretize(contour, true), ClipperLib::jtRound, ClipperLib::etClosedPolygon, d));
  }
}

TEST(ArcOffsetDifferential, ThickLinesWithMitreJointsAndEachCap) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> length(3, 6), turn(10, 85);
  const ClipperLib::EndType ends[] = {ClipperLib::etOpenButt, ClipperLib::etOpenSquare, ClipperLib::etOpenRound};
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const double w = 1.0;
    // Turns alternate in sign so the band never overlaps itself.
    std::vector<Point> pts{Point(0, 0)};
    double heading = 0;
    for (int i = 0; i < 4; ++i) {
      const double l = length(rng) * w;
      pts.push_back(pts.back() + Vector(l * std::cos(heading), l * std::sin(heading)));
      heading += (i % 2 ? -1 : 1) * turn(rng) * k_Pi / 180;
    }
    std::vector<Arc> line;
    for (size_t i = 0; i + 1 < pts.size(); ++i) line.emplace_back(pts[i], pts[i + 1]);
    const int cap = round % 3;
    std::vector<Arc> ours;
    ASSERT_TRUE(ComputeThickLineArcs_G(line, w, 1e-9, 2, cap, ours));  // internal 2: mitre
    ClipperLib::ClipperOffset offset(1.5, k_Error * k_Scale);
    offset.AddPath(ToClipper(pts), ClipperLib::jtMiter, ends[cap]);
    ClipperLib::Paths solution;
    offset.Execute(solution, w / 2 * k_Scale);
    ExpectSameRegion(Discretize(ours, true), solution);
  }
}

// Spikes of radius 6 between notches of radius 2: outward offsets fill the
// notches (the raw offset crosses itself), inward ones thin the spikes.
std::vector<Arc> RandomSpiky(std::mt19937& rng) {
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  return StarContour(rng, 16, [&](int i) { return (i % 2 ? 2.0 : 6.0) + jitter(rng); }, 0.05);
}

double Area(const PolygonWithHoles& p) {
  double a = p.GetOutline().GetArea().GetValue();
  for (const Polygon& h : p.GetHoles().GetPolygons()) a -= h.GetArea().GetValue();
  return a;
}

double Length(const Polygon& p) { return p.GetPolyArc().GetLength().GetValue(); }

TEST(ArcOffsetDifferential, PolygonOffsetsMadeValid) {
  std::mt19937 rng(811);
  std::uniform_real_distribution<double> outward(0.8, 2.0), inward(0.3, 1.2);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const Polygon polygon(RandomSpiky(rng), true);
    const bool grow = round % 2 == 0;
    const double d = grow ? outward(rng) : inward(rng);
    double ours = 0, length = Length(polygon);
    if (grow) {
      const PolygonWithHoles grown = polygon.OffsetOutward(d, 1e-9, true, false, 0, 0.0);
      ours = Area(grown);
      length += Length(grown.GetOutline());
    } else {
      const PolygonWithHolesCollection shrunk = polygon.OffsetInward(d, 1e-9, true, 0, 0.0);
      for (size_t i = 0; i < shrunk.size(); ++i) {
        ours += Area(shrunk[i]);
        length += Length(shrunk[i].GetOutline());
      }
    }
    const ClipperLib::Paths theirs = ClipperOffsetOf(Discretize(polygon.GetEdges(), true), ClipperLib::jtRound,
                                                     ClipperLib::etClosedPolygon, grow ? d : -d);
    double peer = 0;
    for (const ClipperLib::Path& path : theirs) peer += PolygonArea(FromClipper(path));
    EXPECT_NEAR(ours, peer, length * 3 * k_Error);
  }
}


// One-sided bands against the union of their pieces, discretised: the quads
// between neighbouring normals of length w on the arc's right (a normal past
// the arc's centre crosses the others there, so such a quad is cut into its
// two triangles at the centre), and for end types 1 and 2 the squares or
// quarter discs of radius w behind the start and ahead of the end.
ClipperLib::Path Positive(const std::vector<Point>& pts) {
  ClipperLib::Path path = ToClipper(pts);
  if (!ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
  return path;
}

ClipperLib::Paths OneSidedReference(const Arc& arc, double w, int end_type) {
  const int n = 400;
  std::vector<Point> pts;
  arc.DiscretizeByCount(n, true, pts);
  const bool straight = arc.GetHeight() == k_NullUnit;
  const Point c = straight ? Point() : arc.GetCenter();
  auto normal = [&](size_t i) {
    if (straight) return arc.GetStartTangent().GetNormalWithLength(-w);  // to the right
    const Vector towards = c - pts[i];
    return arc.IsCCW() ? (-towards).GetWithLength(w) : towards.GetWithLength(w);
  };
  ClipperLib::Paths pieces;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const Point a = pts[i], b = pts[i + 1], fa = a + normal(i), fb = b + normal(i + 1);
    const bool past_centre = !straight && !arc.IsCCW() && w > arc.GetRadius().GetValue();
    if (past_centre) {
      pieces.push_back(Positive({a, b, c}));
      pieces.push_back(Positive({c, fb, fa}));
    } else {
      pieces.push_back(Positive({a, b, fb, fa}));
    }
  }
  if (end_type != 0) {
    const Point a = arc.GetStart(), b = arc.GetEnd();
    const Vector ts = arc.GetStartTangent().GetWithLength(w), te = arc.GetEndTangent().GetWithLength(w);
    const Vector ns = normal(0), ne = normal(pts.size() - 1);
    if (end_type == 1) {
      pieces.push_back(Positive({a, a - ts, a - ts + ns, a + ns}));
      pieces.push_back(Positive({b, b + te, b + te + ne, b + ne}));
    } else {
      std::vector<Point> qs{a}, qe{b};
      for (int k = 0; k <= 100; ++k) {
        const double t = k_Pi / 2 * k / 100;
        qs.push_back(a - ts * std::cos(t) + ns * std::sin(t));
        qe.push_back(b + te * std::cos(t) + ne * std::sin(t));
      }
      pieces.push_back(Positive(qs));
      pieces.push_back(Positive(qe));
    }
  }
  ClipperLib::Clipper clipper;
  clipper.AddPaths(pieces, ClipperLib::ptSubject, true);
  ClipperLib::Paths united;
  clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return united;
}

double PathsArea(const ClipperLib::Paths& paths) {
  double a = 0;
  for (const ClipperLib::Path& p : paths) a += ClipperLib::Area(p);
  return a / (k_Scale * k_Scale);
}

// The outline must enclose the band once: its signed area is the band's area
// (a crossing outline counts overlaps twice or lobes negatively), and it
// differs from the reference by a thin seam only.
void ExpectOneSidedBand(const Arc& arc, double w, int end_type, const std::vector<Arc>& ours) {
  const std::vector<Point> pts = Discretize(ours, true);
  const ClipperLib::Paths reference = OneSidedReference(arc, w, end_type);
  const double tol = Perimeter(pts) * 3 * k_Error;
  const double expected = PathsArea(reference);
  EXPECT_NEAR(PolyArc(k_Closed, ours).GetSignedArea().GetValue(), expected, tol);
  ClipperLib::Clipper clipper;
  clipper.AddPath(ToClipper(pts), ClipperLib::ptSubject, true);
  clipper.AddPaths(reference, ClipperLib::ptClip, true);
  ClipperLib::Paths xored;
  clipper.Execute(ClipperLib::ctXor, xored, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  EXPECT_LE(std::abs(PathsArea(xored)), tol);
}

TEST(ArcOffsetDifferential, OneSidedBands) {
  struct Case {
    const char* name;
    double radius, from, to;  // degrees; from > to runs clockwise
    double width;
    int end_type;
    double accuracy = 1e-9;
  };
  const Case cases[] = {
      {"concave side, flat ends, wider than the radius", 1, 90, 0, 1.5, 0},
      {"concave side, flat ends, twice the radius and more", 1, 90, 0, 2.5, 0},
      {"concave side, flat ends, past half a circle", 1, 250, 0, 1.6, 0},
      {"concave side, flat ends, past half a circle, far side shorter", 1, 300, 0, 1.3, 0},
      {"concave side, flat ends, past half a circle, far side longer", 1, 250, 0, 2.5, 0},
      {"concave side, flat ends, half a circle", 1, 180, 0, 1.8, 0},
      {"concave side, flat ends, narrower than the radius", 1, 120, 0, 0.7, 0},
      {"convex side, round ends overlapping", 0.3, 0, 300, 0.5, 2},
      {"convex side, square ends overlapping", 0.3, 0, 300, 0.5, 1},
      {"convex side, round ends overlapping the band", 1, 0, 340, 0.6, 2},
      {"concave side, round ends overlapping", 1, 340, 0, 0.4, 2},
      {"convex side, round ends apart", 1, 0, 200, 0.5, 2},
      {"concave side, square ends, wider than the radius", 1, 90, 0, 1.5, 1},
      {"concave side, round ends, wider than the radius", 1, 90, 0, 1.5, 2},
      {"concave side, square ends, twice the radius and more", 1, 90, 0, 2.5, 1},
      {"concave side, round ends, twice the radius and more", 1, 90, 0, 2.5, 2},
      {"concave side, square ends, half a circle", 1, 180, 0, 1.8, 1},
      {"concave side, round ends, half a circle", 1, 180, 0, 1.8, 2},
      {"concave side, square ends, past half a circle", 1, 250, 0, 1.6, 1},
      {"concave side, round ends, past half a circle", 1, 250, 0, 1.6, 2},
      {"concave side, square ends, past half a circle, far side shorter", 1, 300, 0, 1.3, 1},
      {"concave side, round ends, past half a circle, far side shorter", 1, 300, 0, 1.3, 2},
      {"concave side, square ends, past half a circle, far side longer", 1, 250, 0, 2.5, 1},
      {"concave side, round ends, past half a circle, far side longer", 1, 250, 0, 2.5, 2},
      {"concave side, square ends, nearly a whole circle", 0.3, 350, 0, 0.5, 1},
      {"concave side, round ends, nearly a whole circle", 0.3, 350, 0, 0.5, 2},
      {"concave side, round ends, a small arc, three times the radius", 0.5, 40, 10, 1.6, 2},
      // The far sector reaches out past both ends' pieces.
      {"concave side, square ends, far side out past the ends", 1, 300, 0, 3, 1},
      {"concave side, round ends, far side out past the ends", 1, 300, 0, 3, 2},
      {"concave side, square ends, nearly a whole circle, far side out past the ends", 0.3, 350, 0, 1.2, 1},
      {"concave side, round ends, nearly a whole circle, far side out past the ends", 0.3, 350, 0, 1.2, 2},
      {"concave side, square ends, as wide as the radius", 1, 120, 0, 1, 1},
      {"concave side, round ends, as wide as the radius", 1, 120, 0, 1, 2},
      {"concave side, square ends, an accuracy wider than the radius", 1, 200, 0, 1 + 1.5e-9, 1},
      {"concave side, round ends, an accuracy wider than the radius", 1, 200, 0, 1 + 1.5e-9, 2},
      // The far side's arc within two accuracies of the centre, and a short
      // arc whose far side's ends lie that close together.
      {"concave side, square ends, past half a circle, a hair wider than the radius", 1, 313, 0, 1 + 1.2e-9, 1},
      {"concave side, round ends, past half a circle, a hair wider than the radius", 1, 313, 0, 1 + 1.2e-9, 2},
      {"concave side, square ends, a short arc a hair wider than the radius", 1, 0.5, 0, 1 + 1e-7, 1},
      {"concave side, round ends, a short arc a hair wider than the radius", 1, 0.5, 0, 1 + 1e-7, 2},
      // The far side's arc within the accuracy of the arc's own circle.
      {"concave side, square ends, twice the radius within the accuracy", 1, 335, 0, 2 - 8.7e-7, 1, 1e-6},
      {"concave side, round ends, twice the radius within the accuracy", 1, 335, 0, 2 - 8.7e-7, 2, 1e-6},
  };
  for (const Vector shift : {Vector(0, 0), Vector(1000, 1000)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << " at " << shift.m_X);
      const Point centre = Point(0, 0) + shift;
      const int turn = c.from < c.to ? k_CCW : k_CW;
      const Arc arc(Circumference(centre, c.radius), Azimuth(k_Degrees, c.from), Azimuth(k_Degrees, c.to), turn);
      std::vector<Arc> ours;
      ASSERT_TRUE(ComputeOneSidedThickArc_G(arc, c.width, c.accuracy, c.end_type, ours));
      ASSERT_TRUE(IsPolyArcSequence_G(ours, k_Closed));
      // Touching itself (where sectors meet, or along the cut to a hole) is
      // fine; crossing is not.
      EXPECT_TRUE(IsGoodPolygonContour_G(ours, c.accuracy));
      ExpectOneSidedBand(arc, c.width, c.end_type, ours);
    }
  }
}

TEST(ArcOffsetDifferential, RandomOneSidedBands) {
  std::mt19937 rng(600);
  const int rounds = 60;
  std::uniform_real_distribution<double> unit(0, 1);
  int ends_past_centre[2] = {0, 0};  // at the origin, far from it
  for (int round = 0; round < rounds; ++round) {
    const double r = 0.2 + unit(rng) * 2;
    const double from = unit(rng) * 360, sweep = 5 + unit(rng) * 350;
    const bool ccw = round % 2 == 0;
    const double w = r * (0.05 + unit(rng) * 2.5);
    const int end_type = static_cast<int>(rng() % 3);
    const Point centre = round % 4 < 2 ? Point(0, 0) : Point(1000 + unit(rng), 1000 + unit(rng));
    const Arc arc(Circumference(centre, r), Azimuth(k_Degrees, from),
                  Azimuth(k_Degrees, ccw ? from + sweep : from - sweep), ccw ? k_CCW : k_CW);
    SCOPED_TRACE(::testing::Message() << "round " << round << ": r " << r << ", from " << from << ", sweep " << sweep
                                      << (ccw ? " ccw" : " cw") << ", width " << w << ", end type " << end_type);
    // Bands whose square or round ends lie past the centre (no offset by the
    // whole width there) must be among the draws.
    if (!ccw && w > r && end_type != 0) ++ends_past_centre[round % 4 < 2 ? 0 : 1];
    std::vector<Arc> ours;
    ASSERT_TRUE(ComputeOneSidedThickArc_G(arc, w, 1e-9, end_type, ours));
    ASSERT_TRUE(IsPolyArcSequence_G(ours, k_Closed));
    EXPECT_TRUE(IsGoodPolygonContour_G(ours, 1e-9));
    ExpectOneSidedBand(arc, w, end_type, ours);
  }
  EXPECT_GE(ends_past_centre[0], rounds / 20);
  EXPECT_GE(ends_past_centre[1], rounds / 20);
}

// Regions. Each offset and band is compared, as the region its outline winds
// round (non-zero), with the region its shape sweeps, both taken from the
// shapes discretised finely: Clipper's round offset, or the union of the
// edges' sweeps with a bevel or an unlimited mitre at each corner of the
// input (the corners the discretisation adds get bevels, a chord error off
// round). Bevel, chamfer and limited mitre joints lie between the two.

constexpr double k_Fine = 1e-4;     // chord error
constexpr double k_FineScale = 1e7;  // Clipper's grid step

struct FineVertex {
  Point p;
  bool corner;  // an end of an input edge
  Vector in;    // the tangent of the edge arriving at the point
  Vector out;   // and of the edge leaving it
};

// The tangent of an arc at one of its points.
Vector TangentAt(const Arc& a, const Point& p) {
  if (a.GetHeight() == k_NullUnit) return a.GetEndTangent();
  const Vector r = p - a.GetCenter();
  return a.IsCCW() ? Vector(-r.m_Y, r.m_X) : Vector(r.m_Y, -r.m_X);
}

std::vector<FineVertex> FineVertices(const std::vector<Arc>& arcs, bool closed) {
  std::vector<FineVertex> v;
  for (size_t i = 0; i < arcs.size(); ++i) {
    const Arc& a = arcs[i];
    std::vector<Point> pts;
    if (a.GetHeight() == k_NullUnit) pts.push_back(a.GetStart());
    else a.DiscretizeByError(k_Fine, false, 1000000, pts);
    const Arc& before = i > 0 ? arcs[i - 1] : (closed ? arcs.back() : a);
    v.push_back({pts[0], true, i > 0 || closed ? before.GetEndTangent() : a.GetStartTangent(), a.GetStartTangent()});
    for (size_t j = 1; j < pts.size(); ++j) v.push_back({pts[j], false, TangentAt(a, pts[j]), TangentAt(a, pts[j])});
  }
  if (!closed) v.push_back({arcs.back().GetEnd(), true, arcs.back().GetEndTangent(), arcs.back().GetEndTangent()});
  return v;
}

// Coordinates are taken relative to `origin`, so shapes far away keep the grid.
ClipperLib::IntPoint ToGrid(const Point& p, const Point& origin) {
  return {std::llround((p.m_X - origin.m_X) * k_FineScale), std::llround((p.m_Y - origin.m_Y) * k_FineScale)};
}

ClipperLib::Path Oriented(ClipperLib::Path path) {
  if (!ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
  return path;
}

ClipperLib::Paths Combine(const ClipperLib::Paths& a, const ClipperLib::Paths& b, ClipperLib::ClipType type) {
  ClipperLib::Clipper c;
  c.AddPaths(a, ClipperLib::ptSubject, true);
  if (!b.empty()) c.AddPaths(b, ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  c.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return out;
}

double AreaOf(const ClipperLib::Paths& paths) {
  double a = 0;
  for (const ClipperLib::Path& p : paths) a += ClipperLib::Area(p);
  return a / (k_FineScale * k_FineScale);
}

// The region a closed outline winds round.
ClipperLib::Paths WoundRegion(const std::vector<Arc>& outline, const Point& origin) {
  ClipperLib::Path path;
  for (const FineVertex& v : FineVertices(outline, true)) path.push_back(ToGrid(v.p, origin));
  return Combine({path}, {}, ClipperLib::ctUnion);
}

// Round: the disc round the corner; sector: its sector between the normals
// on the corner's open side (what a round joint adds to the edges' sweeps).
enum class Corner { k_Bevel, k_Mitre, k_Round, k_Sector };

// The region swept by moving a closed contour by h to its right (with its
// inside), or an open line by h to both sides (with caps 0 flat, 1 square, 2
// round): the normals of the edges' points, a chord apart, and a bevel or an
// unlimited mitre at each input corner.
ClipperLib::Paths SweptRegion(const std::vector<Arc>& arcs, bool closed, double h, Corner corner, int cap,
                              const Point& origin) {
  const std::vector<FineVertex> v = FineVertices(arcs, closed);
  const size_t n = v.size();
  auto normal = [](const Vector& t) {
    const Vector u = t.GetWithLength(k_UnitOne);
    return Vector(u.m_Y, -u.m_X);
  };
  ClipperLib::Paths parts;
  auto add = [&](const std::vector<Point>& pts) {
    ClipperLib::Path path;
    for (const Point& p : pts) path.push_back(ToGrid(p, origin));
    // Normals that cross (an arc tighter than h) make two triangles of a
    // quad; a convex part is taken as it is.
    bool convex = true;
    int turn = 0;
    for (size_t i = 0; i < path.size() && convex; ++i) {
      const ClipperLib::IntPoint& a = path[i];
      const ClipperLib::IntPoint& b = path[(i + 1) % path.size()];
      const ClipperLib::IntPoint& c = path[(i + 2) % path.size()];
      const double cross = double(b.X - a.X) * double(c.Y - b.Y) - double(b.Y - a.Y) * double(c.X - b.X);
      const int sign = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
      if (sign != 0 && turn != 0 && sign != turn) convex = false;
      if (sign != 0) turn = sign;
    }
    if (convex) {
      if (ClipperLib::Area(path) != 0) parts.push_back(Oriented(path));
      return;
    }
    ClipperLib::Paths simple;
    ClipperLib::SimplifyPolygon(path, simple, ClipperLib::pftNonZero);
    for (ClipperLib::Path& q : simple) parts.push_back(Oriented(q));
  };
  if (closed) {
    std::vector<Point> inside;
    for (const FineVertex& x : v) inside.push_back(x.p);
    add(inside);
  }
  for (size_t i = 0; i < (closed ? n : n - 1); ++i) {
    const FineVertex& a = v[i];
    const FineVertex& b = v[(i + 1) % n];
    const Vector ma = normal(a.out) * h, mb = normal(b.in) * h;
    add({a.p + ma, b.p + mb, closed ? b.p : b.p - mb, closed ? a.p : a.p - ma});
  }
  for (size_t k = 0; k < n; ++k) {
    if (!v[k].corner || (!closed && (k == 0 || k == n - 1))) continue;
    const double turn = v[k].in.GetCrossProduct(v[k].out).GetValue();
    // A line that turns exactly back sweeps the whole disc round the corner.
    const bool reversal = turn == 0 && v[k].in.GetScalarProductWith(v[k].out).GetValue() < 0;
    if ((turn == 0 && !(reversal && corner == Corner::k_Round)) || (closed && turn < 0)) continue;
    // A left turn opens the right side, a right turn the left.
    const double side = turn > 0 ? 1.0 : -1.0;
    const Vector na = normal(v[k].in) * side, nb = normal(v[k].out) * side;
    const Point& c = v[k].p;
    const double cosine = na.GetScalarProductWith(nb).GetValue();
    if (corner == Corner::k_Round) {
      std::vector<Point> disc;
      for (int i = 0; i < 720; ++i) disc.push_back(c + Vector(std::cos(k_Pi * i / 360), std::sin(k_Pi * i / 360)) * h);
      add(disc);
    } else if (corner == Corner::k_Sector) {
      const double turn_angle = std::acos(std::clamp(cosine, -1.0, 1.0));
      std::vector<Point> sector{c};
      for (int i = 0; i <= 360; ++i) {
        const double a = turn_angle * i / 360;
        sector.push_back(c + (na * std::cos(a) + Vector(-na.m_Y, na.m_X) * (side * std::sin(a))) * h);
      }
      add(sector);
    } else if (corner == Corner::k_Mitre && 1 + cosine > 1e-9) {
      add({c, c + na * h, c + (na + nb) * (h / (1 + cosine)), c + nb * h});
    } else {
      add({c, c + na * h, c + nb * h});
    }
  }
  if (!closed && cap != 0) {
    // Behind the start (against its tangent) and beyond the end; a round
    // cap is the disc round the end (its half ahead of the end lies in the
    // end edge's sweep unless that edge is short or tighter than h).
    for (const auto& [c, t] : {std::make_pair(v[0].p, v[0].out.GetWithLength(k_UnitOne) * -1.0),
                               std::make_pair(v[n - 1].p, v[n - 1].in.GetWithLength(k_UnitOne))}) {
      const Vector nn = Vector(t.m_Y, -t.m_X) * h;
      if (cap == 1) {
        add({c + nn, c - nn, c - nn + t * h, c + nn + t * h});
      } else {
        std::vector<Point> disc;
        for (int i = 0; i < 720; ++i) {
          const double a = k_Pi * i / 360;
          disc.push_back(c + nn * std::cos(a) + t * (h * std::sin(a)));
        }
        add(disc);
      }
    }
  }
  return Combine(parts, {}, ClipperLib::ctUnion);
}

ClipperLib::Paths RoundRegion(const std::vector<Arc>& arcs, bool closed, double h, int cap, const Point& origin) {
  ClipperLib::Path path;
  for (const FineVertex& x : FineVertices(arcs, closed)) path.push_back(ToGrid(x.p, origin));
  const ClipperLib::EndType ends[] = {ClipperLib::etOpenButt, ClipperLib::etOpenSquare, ClipperLib::etOpenRound};
  ClipperLib::ClipperOffset offset(2.0, k_Fine * k_FineScale);
  offset.AddPath(closed ? Oriented(path) : path, ClipperLib::jtRound, closed ? ClipperLib::etClosedPolygon : ends[cap]);
  ClipperLib::Paths solution;
  offset.Execute(solution, h * k_FineScale);
  return Combine(solution, {}, ClipperLib::ctUnion);
}

double Outside(const ClipperLib::Paths& a, const ClipperLib::Paths& b) {
  return AreaOf(Combine(a, b, ClipperLib::ctDifference));
}

std::vector<Arc> Moved(const std::vector<Arc>& arcs, const Vector& by) {
  std::vector<Arc> ret;
  for (const Arc& a : arcs) ret.push_back(a + by);
  return ret;
}

struct RegionCase {
  const char* name;
  std::vector<Arc> shape;
  bool closed;         // a contour grown by h, else a centre line of width 2h
  double h;
  int joint;           // internal joint type (thick lines: 1 round, 2 mitre, 3 chamfer)
  double parameter;    // contours only
  int cap;             // thick lines only
};

// The outline's wound region against the swept regions: the round offset
// (contour joint 0, thick line caps of a single arc), or between the bevel
// and the unlimited mitre.
void ExpectSweptRegion(const RegionCase& c) {
  for (const Vector& shift : {Vector(0, 0), Vector(1000, 1000)}) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(shift.m_X);
    const Point origin = Point(0, 0) + shift;
    const std::vector<Arc> shape = Moved(c.shape, shift);
    const double accuracy = std::max(1e-9, PolyArc(c.closed ? k_Closed : k_Open, shape).GetEpsilon().GetValue());
    std::vector<Arc> ours;
    if (c.closed) {
      ASSERT_TRUE(OffsetPolyArc_G(PolyArc(k_Closed, shape), c.h, accuracy, c.joint, c.parameter, ours));
    } else {
      ASSERT_TRUE(ComputeThickLineArcs_G(shape, 2 * c.h, accuracy, c.joint, c.cap, ours));
    }
    ASSERT_TRUE(IsPolyArcSequence_G(ours, k_Closed));
    const ClipperLib::Paths region = WoundRegion(ours, origin);
    double length = 0;
    for (const Arc& a : ours) length += a.GetLength().GetValue();
    const double tolerance = 5 * k_Fine * length;
    if ((c.closed && c.joint == 0) || (!c.closed && c.joint == 1)) {
      // A round thick line is the round band of its filleted centre line.
      const ClipperLib::Paths round =
          c.closed ? RoundRegion(shape, true, c.h, 0, origin)
                   : SweptRegion(FilletArcSequence_G(shape, c.h * 5, c.h, k_Open), false, c.h, Corner::k_Round, c.cap,
                                 origin);
      EXPECT_NEAR(AreaOf(region), AreaOf(round), tolerance);
      EXPECT_LE(Outside(region, round) + Outside(round, region), tolerance);
    } else {
      const ClipperLib::Paths bevel = SweptRegion(shape, c.closed, c.h, Corner::k_Bevel, c.cap, origin);
      const ClipperLib::Paths mitre = SweptRegion(shape, c.closed, c.h, Corner::k_Mitre, c.cap, origin);
      EXPECT_LE(Outside(bevel, region), tolerance) << "area " << AreaOf(region) << " bevel " << AreaOf(bevel);
      EXPECT_LE(Outside(region, mitre), tolerance) << "area " << AreaOf(region) << " mitre " << AreaOf(mitre);
      if (c.closed && c.joint == 2 && c.parameter < 0) {
        EXPECT_NEAR(AreaOf(region), AreaOf(mitre), tolerance);
      }
    }
  }
}

std::vector<Arc> Straight(const std::vector<Point>& pts, bool closed) {
  std::vector<Arc> arcs;
  for (size_t i = 0; i + 1 < pts.size(); ++i) arcs.emplace_back(pts[i], pts[i + 1]);
  if (closed) arcs.emplace_back(pts.back(), pts.front());
  return arcs;
}

// The unit square whose top side is a concave arc of radius 0.6.
std::vector<Arc> NotchedSquare() {
  std::vector<Arc> arcs = Straight({Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1)}, true);
  arcs[2] = Arc(Segment(Point(1, 1), Point(0, 1)), 0.6, k_CW, false);
  return arcs;
}

TEST(ArcOffsetRegions, ChamfersAndVanishingEdges) {
  const std::vector<Arc> square = Straight({Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1)}, true);
  const std::vector<Arc> triangle = Straight({Point(0.31, 0.77), Point(-0.3, -0.02), Point(0.86, -0.35)}, true);
  const std::vector<Arc> quarter = {Arc(Segment(Point(1, 0), Point(0, 1)), 1.0, k_CCW, false)};
  const std::vector<Arc> back = Straight({Point(0, 0), Point(1, 0), Point(0.8, 0.1)}, false);
  const std::vector<Arc> ell = Straight({Point(0, 0), Point(1, 0), Point(1, 1)}, false);
  const RegionCase cases[] = {
      {"square chamfer 0.05", square, true, 0.1, 3, 0.05, 0},
      {"square chamfer 0.2", square, true, 0.1, 3, 0.2, 0},
      {"square chamfer 0.6", square, true, 0.1, 3, 0.6, 0},
      {"triangle chamfer 0.12", triangle, true, 0.04, 3, 0.12, 0},
      {"notched square round", NotchedSquare(), true, 0.7, 0, 0.0, 0},
      {"notched square bevel", NotchedSquare(), true, 0.7, 1, 0.0, 0},
      {"notched square mitre", NotchedSquare(), true, 0.7, 2, -1.0, 0},
      {"notched square chamfer", NotchedSquare(), true, 0.7, 3, 0.1, 0},
      {"quarter circle width 3 flat", quarter, false, 1.5, 2, 0.0, 0},
      {"quarter circle width 3 square", quarter, false, 1.5, 2, 0.0, 1},
      {"quarter circle width 3 round", quarter, false, 1.5, 2, 0.0, 2},
      {"back mitre", back, false, 0.1, 2, 0.0, 0},
      {"back chamfer", back, false, 0.1, 3, 0.0, 0},
      {"back square caps", back, false, 0.1, 2, 0.0, 1},
      {"back round", back, false, 0.1, 1, 0.0, 0},
      {"back round caps", back, false, 0.1, 1, 0.0, 2},
      {"ell round", ell, false, 0.1, 1, 0.0, 1},
      {"ell chamfer", ell, false, 0.1, 3, 0.0, 0},
  };
  for (const RegionCase& c : cases) ExpectSweptRegion(c);
}

// Seeded centre lines of segments and arcs, turning either way up to sharp
// corners, some arcs tighter than half the width, with each joint and cap.
TEST(ArcOffsetRegions, RandomThickLines) {
  std::mt19937 rng(1126);
  std::uniform_real_distribution<double> unit(0, 1);
  const int rounds = 36;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    const double w = 0.05 + 1.1 * unit(rng);
    std::vector<Arc> line;
    Point p(0, 0);
    double heading = 2 * k_Pi * unit(rng);
    const int pieces = 2 + round % 3;
    for (int i = 0; i < pieces; ++i) {
      // Half a piece (a filleted line's end arc) stays longer than half the
      // width: a flat cap then stays at the line's end.
      const double length = w + 0.05 + 1.2 * unit(rng);
      const Point q = p + Vector(std::cos(heading), std::sin(heading)) * length;
      const double bulge = unit(rng) < 0.5 ? 0.0 : 0.8 * unit(rng) - 0.4;
      line.emplace_back(Segment(p, q), length * bulge);
      heading = line.back().GetEndAzimuth().GetDegrees() * k_Pi / 180 + (unit(rng) - 0.5) * 2 * 2.6;
      p = q;
    }
    const int joints[] = {1, 2, 3};
    ExpectSweptRegion({"random line", line, false, w / 2, joints[round % 3], 0.0, (round / 3) % 3});
  }
}

// Seeded star contours whose edges bulge either way, some inward arcs
// tighter than the distance (their offsets vanish), grown with each joint.
TEST(ArcOffsetRegions, RandomGrownContours) {
  std::mt19937 rng(206);
  std::uniform_real_distribution<double> unit(0, 1);
  const int rounds = 24;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    const int n = 3 + round % 5;
    std::vector<Point> pts;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * k_Pi * (i + 0.5 * unit(rng)) / n;
      const double r = 1 + unit(rng);
      pts.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    std::vector<Arc> contour;
    for (int i = 0; i < n; ++i) {
      const Segment chord(pts[i], pts[(i + 1) % n]);
      // Inward bulges up to a third of the chord: radii down to about 0.6 of it.
      contour.emplace_back(chord, chord.GetLength() * (unit(rng) < 0.3 ? 0.0 : 0.45 * unit(rng) - 0.33));
    }
    const int joint = round % 4;
    const double parameter = joint == 2 ? -1.0 : (joint == 3 ? 0.2 : 0.0);
    ExpectSweptRegion({"random contour", contour, true, 0.1 + 0.9 * unit(rng), joint, parameter, 0});
  }
}

// Thick lines through the public call in five frames: as given, moved near
// (1000, 1000) and (1e5, -1e5), and scaled by 1e-6 and 1e4. Each outline is
// taken back to the frame the reference is drawn in (the line divided by its
// size, a power of two) and compared there, as the region it winds round,
// with the region the line sweeps: between the bevel and the unlimited mitre
// at each corner, or for round joints (public 3) the filleted centre line's
// sweep with the disc's sector at each corner and at most its whole disc. A
// round cap is the disc round the line's end.
const placement::Placement kFrames[] = {{0, 0, 1}, {1000, 1000, 1}, {1e5, -1e5, 1}, {0, 0, 1e-6}, {0, 0, 1e4}};

Arc PlacedArc(const Arc& a, const placement::Placement& at) {
  const Point s = at.PlacePoint({a.GetStart().m_X, a.GetStart().m_Y});
  const Point e = at.PlacePoint({a.GetEnd().m_X, a.GetEnd().m_Y});
  return Arc(Segment(s, e), a.GetHeight() * at.step);
}

Arc ArcTakenBack(const Arc& a, const placement::Placement& at) {
  const placement::P s = at.Back({a.GetStart().m_X, a.GetStart().m_Y});
  const placement::P e = at.Back({a.GetEnd().m_X, a.GetEnd().m_Y});
  return Arc(Segment(Point(s.x, s.y), Point(e.x, e.y)), a.GetHeight() / at.step);
}

struct PublicLineCase {
  const char* name;
  std::vector<Arc> line;
  double width;
  int joint;  // public: 0 mitre, 1 chamfer, 3 round
  int cap;
  double accuracy;
  double size = 1;  // a power of two: the line over it is about 1 to 10 across
};

void ExpectSweptLineEverywhere(const PublicLineCase& c) {
  SCOPED_TRACE(c.name);
  std::vector<Arc> drawn;
  for (const Arc& a : c.line) drawn.push_back(ArcTakenBack(a, {0, 0, c.size}));
  const double w = c.width / c.size, h = w / 2;
  const Point home(0, 0);
  ClipperLib::Paths lower, upper;
  if (c.joint == 3) {
    const std::vector<Arc> filleted = FilletArcSequence_G(drawn, w * 2.5, w * 0.5, k_Open);
    lower = SweptRegion(filleted, false, h, Corner::k_Sector, c.cap, home);
    upper = SweptRegion(filleted, false, h, Corner::k_Round, c.cap, home);
  } else {
    lower = SweptRegion(drawn, false, h, Corner::k_Bevel, c.cap, home);
    upper = SweptRegion(drawn, false, h, Corner::k_Mitre, c.cap, home);
  }
  for (const placement::Placement& frame : kFrames) {
    SCOPED_TRACE(frame.Describe());
    const placement::Placement at{frame.ox, frame.oy, frame.step * c.size};
    std::vector<Arc> placed;
    for (const Arc& a : drawn) placed.push_back(PlacedArc(a, at));
    const double accuracy = std::max(c.accuracy * frame.step, PolyArc(k_Open, placed).GetEpsilon().GetValue());
    Polygon ours;
    ASSERT_TRUE(ComputeThickLinePolygonFast_G(placed, w * at.step, accuracy, c.joint, c.cap, ours));
    std::vector<Arc> back;
    double length = 0;
    for (const Arc& a : ours.GetEdges()) {
      back.push_back(ArcTakenBack(a, at));
      length += back.back().GetLength().GetValue();
    }
    const ClipperLib::Paths region = WoundRegion(back, home);
    const double tolerance = 5 * k_Fine * length;
    EXPECT_LE(Outside(lower, region), tolerance) << "area " << AreaOf(region) << ", at least " << AreaOf(lower);
    EXPECT_LE(Outside(region, upper), tolerance) << "area " << AreaOf(region) << ", at most " << AreaOf(upper);
  }
}

TEST(ArcOffsetRegions, ThickLinesInEveryFrame) {
  // The half circle of radius 1 over the top, from (1, 0) to (-1, 0).
  const std::vector<Arc> half = {Arc(Segment(Point(1, 0), Point(-1, 0)), -1.0)};
  // A leg and a short one back up at 153 degrees, on a grid of 2^-11.
  const double g = 0x1p-11;
  const std::vector<Arc> back = {Arc(Segment(Point(1 * g, 2 * g), Point(6 * g, 2 * g))),
                                 Arc(Segment(Point(6 * g, 2 * g), Point(5 * g, 2.5 * g)))};
  // Two arcs, the first tighter than half the width, at a near U-turn.
  const std::vector<Arc> bent = {
      Arc(Segment(Point(0.013413841384138415, 0.053655365536553659), Point(0.053655365536553659, 0.053655365536553659)),
          -0.014147410834833486),
      Arc(Segment(Point(0.053655365536553659, 0.053655365536553659), Point(0.080483048304830496, 0.020120762076207624)),
          -0.010568556741568277)};
  const PublicLineCase cases[] = {
      // Its side facing the centre vanishes; past the centre it sweeps the
      // half disc of radius w/2 - 1, which no joint's disc holds at an open end.
      {"half circle, round joints, flat caps, width 2.2", half, 2.2, 3, 0, 1e-9},
      {"half circle, round joints, flat caps, width 3", half, 3, 3, 0, 1e-9},
      {"half circle, round joints, square caps, width 3", half, 3, 3, 1, 1e-9},
      {"half circle, round joints, round caps, width 3", half, 3, 3, 2, 1e-9},
      // The short leg's band reaches past the first leg's end.
      {"short end edge, mitre, flat caps", back, 0.0035, 0, 0, 2.44e-09, g},
      {"short end edge, round joints, flat caps", back, 0.0035, 3, 0, 2.44e-09, g},
      {"short end edge, chamfer, flat caps", back, 0.0035, 1, 0, 2.44e-09, g},
      // The disc round the start reaches past the first arc's centre, beyond
      // its band.
      {"tight first arc, chamfer, round caps", bent, 0.05, 1, 2, 6.71e-12, 0x1p-8},
  };
  for (const PublicLineCase& c : cases) ExpectSweptLineEverywhere(c);
}

// Seeded lines whose ends are short edges (below half the width) or arcs
// tighter than half the width (the side facing the centre vanishes), with
// each public joint and cap, in every frame.
TEST(ArcOffsetRegions, RandomLinesWithShortAndTightEnds) {
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> unit(0, 1);
  const int joints[] = {0, 1, 3};
  for (int round = 0; round < 36; ++round) {
    SCOPED_TRACE(round);
    const double w = 1;
    std::vector<Arc> line;
    Point p(0, 0);
    double heading = 2 * k_Pi * unit(rng);
    const int pieces = 2 + round % 3;
    for (int i = 0; i < pieces; ++i) {
      const bool end = i == 0 || i + 1 == pieces;
      const int kind = end ? static_cast<int>(rng() % 3) : 2;  // 0 short, 1 tight, 2 ordinary
      const Vector dir(std::cos(heading), std::sin(heading));
      Point q;
      if (kind == 1) {
        const double r = w * (0.15 + 0.3 * unit(rng)), sweep = (0.5 + 4.5 * unit(rng)) * (unit(rng) < 0.5 ? 1 : -1);
        const Point c = p + Vector(-dir.m_Y, dir.m_X) * (sweep > 0 ? r : -r);
        q = c + (p - c).GetRotatedCCW(Angle(k_Radians, sweep));
      } else {
        q = p + dir * (w * (kind == 0 ? 0.05 + 0.4 * unit(rng) : 0.6 + 1.2 * unit(rng)));
      }
      if (kind == 1)
        line.emplace_back(Segment(p, q), Azimuth(k_Radians, heading));
      else
        line.emplace_back(Segment(p, q), (q - p).GetLength() * (unit(rng) < 0.6 ? 0.0 : 0.3 * unit(rng) - 0.15));
      p = q;
      heading = line.back().GetEndAzimuth().GetDegrees() * k_Pi / 180 + (unit(rng) - 0.5) * 2 * 2.6;
    }
    ExpectSweptLineEverywhere({"random line", line, w, joints[round % 3], (round / 3) % 3, 1e-9});
  }
}

// A centre line written as its start and then each arc's end and height.
struct LineVertex {
  double x, y, height;
};

// The line taken times `scale` and moved by `shift`.
std::vector<Arc> PlacedLine(const std::vector<LineVertex>& v, const Vector& shift, double scale) {
  std::vector<Arc> arcs;
  for (size_t i = 1; i < v.size(); ++i) {
    const Point p = Point(v[i - 1].x * scale, v[i - 1].y * scale) + shift;
    const Point q = Point(v[i].x * scale, v[i].y * scale) + shift;
    arcs.emplace_back(Segment(p, q), Unit(v[i].height * scale));
  }
  return arcs;
}

// Arcs placed by (shift, scale) taken back to where they came from.
std::vector<Arc> TakenBack(const std::vector<Arc>& arcs, const Vector& shift, double scale) {
  std::vector<Arc> ret;
  for (const Arc& a : arcs) ret.push_back((a - shift).GetScaled(Point(0, 0), 1 / scale));
  return ret;
}

// A round thick line with flat caps is one band wherever it lies and at
// whatever size: its centre line filleted as it is at home, swept round.
// Tried at home, near (1000, 1000) and (1e5, -1e5), and 1e-6 and 1e4 times
// as large (the accuracy with it), each result taken back home.
void ExpectOneRoundBand(const std::vector<LineVertex>& line, double width, double accuracy) {
  struct Frame {
    Vector shift;
    double scale;
  };
  const Frame frames[] = {
      {Vector(0, 0), 1}, {Vector(1000, 1000), 1}, {Vector(1e5, -1e5), 1}, {Vector(0, 0), 1e-6}, {Vector(0, 0), 1e4}};
  AssertRecorder asserts;
  const std::vector<Arc> filleted =
      FilletArcSequence_G(PlacedLine(line, Vector(0, 0), 1), width * 2.5, width * 0.5, k_Open);
  const ClipperLib::Paths band = SweptRegion(filleted, false, width / 2, Corner::k_Round, 0, Point(0, 0));
  for (const Frame& f : frames) {
    SCOPED_TRACE(testing::Message() << "shift " << f.shift.m_X << ", scale " << f.scale);
    Polygon p;
    ASSERT_TRUE(ComputeThickLinePolygonFast_G(PlacedLine(line, f.shift, f.scale), width * f.scale, accuracy * f.scale,
                                              3, 0, p));
    const std::vector<Arc> outline = TakenBack(p.GetEdges(), f.shift, f.scale);
    const ClipperLib::Paths region = WoundRegion(outline, Point(0, 0));
    double length = 0;
    for (const Arc& a : outline) length += a.GetLength().GetValue();
    const double tolerance = 5 * k_Fine * length;
    EXPECT_NEAR(AreaOf(region), AreaOf(band), tolerance);
    EXPECT_LE(Outside(region, band) + Outside(band, region), tolerance);
  }
  EXPECT_EQ(asserts.Count(), 0u) << (asserts.Count() ? asserts.Conditions().front() : "");
}

// Joints that turn by a rounding: smooth ones (where a fillet's tangent
// points meet, or its centre is the crossing of parallel lines) and ones
// that turn exactly back (where the side the corner opens to is rounding).
TEST(ArcOffsetRegions, RoundThickLinesAtEveryPlaceAndScale) {
  struct Case {
    const char* name;
    std::vector<LineVertex> line;
    double width, accuracy;
  };
  const Case cases[] = {
      {"arcs, then two segments in line",
       {{0, 0, 0},
        {-0.1935651143882407, -0.0081817919548763385, -0.032089814514909658},
        {-0.24209594348993577, -0.0037960363598012088, 0.009903524655851665},
        {-0.33246207415750917, 0.10165468733384002, 0},
        {-0.76425105824551576, 0.6055211306423518, 0}},
       0.20307797513925491,
       1.3043091171352458e-06},
      {"a tight arc smoothly into a segment",
       {{0, 0, 0},
        {-0.088743776210376671, -0.41976497820265035, 0},
        {-0.21316550829911449, -1.008289468464967, 0},
        {-1.2018631167802472, -1.2616751864310713, 0.36739694011574725},
        {-1.1323630803374154, -1.1652688323166736, 0.040581595787890286},
        {-0.41910704540475463, -1.3490449818698469, 0},
        {0.28928214748529957, -2.0169530862795875, 0}},
       0.81630109843567145,
       1.3088376269843746e-08},
      {"an S, then two segments in line",
       {{0, 0, 0},
        {-0.19327114413945792, 0.44980655402889569, -0.21608840739538945},
        {-0.35487065601630691, 0.69991012249131879, 0.110688818258947},
        {-0.046405054377957444, 1.0624770352278738, 0},
        {0.52404349362683922, 1.7329756834617083, 0}},
       0.46781343981689971,
       8.0008045910784765e-08},
      {"a segment exactly back over another", {{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, {0.5, 1, 0}}, 0.2, 1e-9},
      {"an arc turned back into a segment",
       {{0, 0, 0},
        {0.33740903143564327, -1.8359386949395053, 0.3848756134414647},
        {0.9238908219709332, -0.97957062787269145, 0}},
       0.63694161773976743,
       1e-9},
      {"a thin arc turned back into a segment",
       {{0, 0, 0},
        {0.80370282163240925, 0.70332681607006209, 0.33593926009810315},
        {0.10914069080670252, 1.000427404385638, 0}},
       0.073356110026187249,
       1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectOneRoundBand(c.line, c.width, c.accuracy);
  }
}

// Seeded centre lines of segments and arcs whose joints go on smoothly, turn
// back sharply either way, or turn exactly back.
TEST(ArcOffsetRegions, RandomRoundThickLinesAtEveryPlaceAndScale) {
  std::mt19937 rng(1126);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    const double w = 0.05 + 1.1 * unit(rng);
    std::vector<LineVertex> line{{0, 0, 0}};
    Point p(0, 0);
    double heading = 2 * k_Pi * unit(rng);
    const int pieces = 2 + round % 3;
    for (int i = 0; i < pieces; ++i) {
      // Half a piece stays longer than half the width (the flat caps stay
      // at the line's ends) and no arc is tighter than half the width.
      const double length = w + 0.05 + 1.2 * unit(rng);
      const Point q = p + Vector(std::cos(heading), std::sin(heading)) * length;
      const double bulge = unit(rng) < 0.3 ? 0.0 : 0.8 * unit(rng) - 0.4;
      line.push_back({q.m_X, q.m_Y, length * bulge});
      const double end = Arc(Segment(p, q), Unit(length * bulge)).GetEndAzimuth().GetDegrees() * k_Pi / 180;
      const double kind = unit(rng);
      const double side = unit(rng) < 0.5 ? -1 : 1;
      heading = end + (kind < 0.3 ? 0.0 : kind < 0.5 ? k_Pi : side * k_Pi * (0.8 + 0.2 * unit(rng)));
      p = q;
    }
    ExpectOneRoundBand(line, w, 1e-9);
  }
}

}  // namespace
}  // namespace geom

#endif  // KESSEL_HAVE_CLIPPER
