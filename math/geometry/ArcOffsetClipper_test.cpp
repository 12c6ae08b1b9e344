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
#include "math/geometry/ArcSequence.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/PolyArcIntersection.h"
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
  };
  for (const Vector shift : {Vector(0, 0), Vector(1000, 1000)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << " at " << shift.m_X);
      const Point centre = Point(0, 0) + shift;
      const int turn = c.from < c.to ? k_CCW : k_CW;
      const Arc arc(Circumference(centre, c.radius), Azimuth(k_Degrees, c.from), Azimuth(k_Degrees, c.to), turn);
      std::vector<Arc> ours;
      ASSERT_TRUE(ComputeOneSidedThickArc_G(arc, c.width, 1e-9, c.end_type, ours));
      ASSERT_TRUE(IsPolyArcSequence_G(ours, k_Closed));
      // Touching itself (where sectors meet, or along the cut to a hole) is
      // fine; crossing is not.
      EXPECT_TRUE(IsGoodPolygonContour_G(ours, 1e-9));
      ExpectOneSidedBand(arc, c.width, c.end_type, ours);
    }
  }
}

TEST(ArcOffsetDifferential, RandomOneSidedBands) {
  std::mt19937 rng(600);
  const int rounds = 40;
  std::uniform_real_distribution<double> unit(0, 1);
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
    std::vector<Arc> ours;
    // Square and round ends need the offset by the whole width, which on the
    // concave side a band wider than the radius does not have.
    const bool offset_vanishes = !ccw && w >= r;
    if (!ComputeOneSidedThickArc_G(arc, w, 1e-9, end_type, ours)) {
      EXPECT_TRUE(end_type != 0 && offset_vanishes);
      continue;
    }
    ASSERT_TRUE(IsPolyArcSequence_G(ours, k_Closed));
    EXPECT_TRUE(IsGoodPolygonContour_G(ours, 1e-9));
    ExpectOneSidedBand(arc, w, end_type, ours);
  }
}
}  // namespace
}  // namespace geom

#endif  // KESSEL_HAVE_CLIPPER
