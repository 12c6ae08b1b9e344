// Offsets and thick lines against Clipper 1's ClipperOffset, both run on the
// shapes discretised at chord error e: areas agree within perimeter x 3e and
// the outlines lie within 3e plus Clipper's grid step of each other.
#ifdef KESSEL_HAVE_CLIPPER

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <random>

#include "math/geometry/Arc.h"
#include "math/geometry/ArcOffset.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHolesCollection.h"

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

}  // namespace
}  // namespace geom

#endif  // KESSEL_HAVE_CLIPPER
