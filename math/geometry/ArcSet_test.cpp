#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>

#include "containers/RangeAvlTree.h"
#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/ArcSet.h"

namespace geom {
namespace {

const Point kO(0, 0);

Arc CcwArc(const Point& c, double r, double a, double b) {
  return Arc(Circumference(c, r), Azimuth(k_Degrees, a), Azimuth(k_Degrees, b), k_CCW);
}

// A closed contour through the points with random bulges (seeded).
std::vector<Arc> RandomContour(std::mt19937& rng, const Point& centre, double radius, int n) {
  std::uniform_real_distribution<double> jitter(0.75, 1.0), bulge(-0.25, 0.25);
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * k_Pi * i / n;
    const double r = radius * jitter(rng);
    pts.emplace_back(centre.m_X + r * std::cos(a), centre.m_Y + r * std::sin(a));
  }
  std::vector<Arc> arcs;
  for (int i = 0; i < n; ++i) {
    const Segment chord(pts[i], pts[(i + 1) % n]);
    arcs.emplace_back(chord, chord.GetLength() * bulge(rng));
  }
  return arcs;
}

TEST(ArcSet, SplitOneArc) {
  const Arc upper = CcwArc(kO, 1, 0, 180);
  const Arc full(Circumference(kO, 1), k_Azimuth_0, k_CCW);
  EXPECT_EQ(upper.Split(std::vector<Point>{}), std::vector<Arc>{upper});
  EXPECT_EQ(upper.Split(std::vector<Point>{upper.GetStart(), upper.GetEnd()}), std::vector<Arc>{upper});
  EXPECT_EQ(upper.Split(std::vector<Point>{Point(0, -1)}), std::vector<Arc>{upper});  // outside the span
  EXPECT_EQ(full.Split(std::vector<Point>{}), std::vector<Arc>{full});

  // Two points in the span, given out of order: three pieces in order along it.
  const Point top(0, 1), left(-std::sqrt(0.5), std::sqrt(0.5));
  const std::vector<Arc> pieces = upper.Split(std::vector<Point>{left, top});
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_TRUE(IsPolyArcSequence_G(pieces, k_Open));
  EXPECT_EQ(pieces[0].GetEnd(), top);
  EXPECT_EQ(pieces[1].GetEnd(), left);
  double total = 0;
  for (const Arc& a : pieces) total += a.GetLength().GetValue();
  EXPECT_NEAR(total, k_Pi, 1e-12);

  // With an accuracy: a full circle is halved when points are given, even far ones.
  const std::vector<Arc> halves = full.Split(std::vector<Point>{Point(5, 5)}, 1e-9);
  ASSERT_EQ(halves.size(), 2u);
  EXPECT_TRUE(IsPolyArcSequence_G(halves, k_Closed));
  EXPECT_EQ(halves[0].GetEnd(), Point(-1, 0));
  // A point near the arc (within the accuracy) cuts it there, as given.
  const Point near_top(1e-10, 1 + 1e-10);
  const std::vector<Arc> cut = upper.Split(std::vector<Point>{near_top}, 1e-9);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0].GetEnd(), near_top);
  EXPECT_EQ(upper.Split(std::vector<Point>{Point(0, 1.1)}, 1e-9), std::vector<Arc>{upper});
}

// Cut points a little off the circle (as crossings found within an accuracy
// are) leave every piece on the arc's own circle: a short piece whose ends lie
// at unequal distances from the centre stays curved, and nothing is reported.
TEST(ArcSet, SplitPiecesKeepTheirCircle) {
  const Arc upper = CcwArc(kO, 1, 0, 180);
  const Arc full(Circumference(kO, 1), k_Azimuth_0, k_CCW);
  auto at = [](double degrees, double r) {
    return Point(r * std::cos(degrees * k_Pi / 180), r * std::sin(degrees * k_Pi / 180));
  };
  // 1.7 degrees apart: a chord of 0.0297 with a sagitta of 1.1e-4.
  struct Case {
    const char* name;
    Arc arc;
    std::vector<Point> points;
    double accuracy;  // < 0: the form without accuracy
    size_t pieces;
  };
  const Case cases[] = {
      {"end off outwards", upper, {at(60, 1), at(61.7, 1 + 1e-4)}, -1, 3},
      {"end off inwards", upper, {at(60, 1), at(61.7, 1 - 1e-4)}, -1, 3},
      {"both off", upper, {at(60, 1 - 1e-4), at(61.7, 1 + 1e-4)}, -1, 3},
      {"full circle, end off", full, {at(60, 1), at(61.7, 1 + 1e-4)}, -1, 3},
      {"within the accuracy", upper, {at(60, 1), at(61.7, 1 + 0.99e-4)}, 1e-4, 3},
      {"full circle within the accuracy", full, {at(60, 1), at(61.7, 1 + 0.99e-4)}, 1e-4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder asserts;
    const std::vector<Arc> pieces = c.accuracy < 0 ? c.arc.Split(c.points) : c.arc.Split(c.points, c.accuracy);
    EXPECT_EQ(asserts.Count(), 0u);
    ASSERT_EQ(pieces.size(), c.pieces);
    EXPECT_TRUE(IsPolyArcSequence_G(pieces, c.arc.IsFullCircle() ? k_Closed : k_Open));
    for (const Arc& piece : pieces) {
      EXPECT_EQ(piece.GetOrientation(), k_CCW);
      EXPECT_NEAR(piece.GetRadius().GetValue(), 1.0, 1e-9);
    }
  }
}

TEST(ArcSet, SplitAtTreePoints) {
  const Arc upper = CcwArc(kO, 1, 0, 180);
  const PointTree on(std::vector<Point>{Point(0, 1), Point(7, 7)}, false);
  const OptionalValue_T<std::vector<Arc>> cut = upper.SplitAtPoints(on, 1e-9);
  ASSERT_TRUE(cut.m_Success);
  ASSERT_EQ(cut.m_Value.size(), 2u);
  EXPECT_EQ(cut.m_Value[0].GetEnd(), Point(0, 1));
  const PointTree off(std::vector<Point>{Point(0, -1), Point(1, 0)}, false);
  const OptionalValue_T<std::vector<Arc>> none = upper.SplitAtPoints(off, 1e-9);
  EXPECT_FALSE(none.m_Success);
  EXPECT_EQ(none.m_Value, std::vector<Arc>{upper});
}

// A nearly straight arc (its centre some 1e9 chords away) cut at its own
// start and at a point a few accuracies along: round so far a centre both
// points take the same angle, and the start, sorted after the other point,
// was cut in again (a piece back to the start, then the arc once more).
TEST(ArcSet, SplitANearlyStraightArcAtItsStartAndAPointBeside) {
  const Point start(0x1.f4p+9, 0x1.f44p+9), beside(0x1.f40000000757fp+9, 0x1.f43fffffffc2fp+9);
  const Arc flat(Segment(start, Point(0x1.f4175e37530b6p+9, 0x1.f43e7acaeed85p+9)), Unit(0x1.4c715bd75344p-40));
  const PointTree points(std::vector<Point>{start, beside}, false);
  AssertRecorder asserts;
  const OptionalValue_T<std::vector<Arc>> cut = flat.SplitAtPoints(points, 2.2e-10);
  ASSERT_TRUE(cut.m_Success);
  ASSERT_EQ(cut.m_Value.size(), 2u);
  EXPECT_EQ(cut.m_Value[0].GetStart(), start);
  EXPECT_EQ(cut.m_Value[0].GetEnd(), beside);
  EXPECT_EQ(cut.m_Value[1].GetEnd(), flat.GetEnd());
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST(ArcSet, NormalizeMakesNearlyEqualEndsAndHeightsEqual) {
  const Arc a(Segment(Point(0, 0), Point(1, 0)), 0.2);
  const Arc b(Segment(Point(1 + 4e-10, 0), Point(2, 1)), -0.1);
  bool changed = false;
  const std::vector<Arc> n = NormalizeArcSet_G({a, b}, 1e-9, &changed);
  EXPECT_TRUE(changed);
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0].GetEnd(), n[1].GetStart());
  EXPECT_EQ(n[0].GetEnd(), Point(1 + 2e-10, 0));
  // Heights over one chord (either way round) that differ within the accuracy
  // take the first one's.
  const Arc c(Segment(Point(0, 0), Point(1, 0)), 0.2 + 5e-10);
  changed = false;
  const std::vector<Arc> h = NormalizeArcSet_G({a, c.GetReversed()}, 1e-9, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(h[1], a.GetReversed());
  changed = false;
  EXPECT_EQ(NormalizeArcSet_G({a, Arc(Segment(Point(3, 0), Point(4, 0)), 0.1)}, 1e-9, &changed).size(), 2u);
  EXPECT_FALSE(changed);
}

TEST(ArcSet, InnerCrossings) {
  const std::vector<Arc> square = {Arc(Point(0, 0), Point(1, 0)), Arc(Point(1, 0), Point(1, 1)),
                                   Arc(Point(1, 1), Point(0, 1)), Arc(Point(0, 1), Point(0, 0))};
  EXPECT_FALSE(HasInnerCrossings_G(square, 1e-9));
  EXPECT_TRUE(GetSelfIntersections_G(square, 1e-9).empty());
  const std::vector<Arc> eight = {Arc(Point(0, 0), Point(1, 1)), Arc(Point(1, 1), Point(1, 0)),
                                  Arc(Point(1, 0), Point(0, 1)), Arc(Point(0, 1), Point(0, 0))};
  EXPECT_TRUE(HasInnerCrossings_G(eight, 1e-9));
  bool changed = false;
  const std::vector<Arc> split = SplitArcSetAtCrossings_G(eight, 1e-9, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(split.size(), 6u);
  EXPECT_TRUE(IsPolyArcSequence_G(split, k_Closed));
  EXPECT_FALSE(HasInnerCrossings_G(split, 1e-9));
}

TEST(ArcSet, SplitTwoSetsMutually) {
  std::vector<Arc> a = {Arc(Point(0, 0), Point(2, 2))};
  std::vector<Arc> b = {CcwArc(Point(2, 0), 1.5, 90, 180)};
  bool changed = false;
  SplitArcSetsMutually_G(a, b, 1e-9, &changed);
  EXPECT_TRUE(changed);
  // The line crosses the arc twice: both become vertices of both sets.
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(a[0].GetEnd(), b[1].GetEnd());
  EXPECT_EQ(a[1].GetEnd(), b[0].GetEnd());
  EXPECT_TRUE(IsPolyArcSequence_G(a, k_Open));
  EXPECT_TRUE(IsPolyArcSequence_G(b, k_Open));

  std::vector<Arc> c = {Arc(Point(10, 0), Point(11, 0)), Arc(Point(11, 0), Point(11, 0))};
  std::vector<Arc> d = {CcwArc(kO, 1, 0, 90)};
  const std::vector<Arc> d_before = d;
  changed = false;
  SplitArcSetsMutually_G(c, d, 1e-9, &changed);
  EXPECT_EQ(c, std::vector<Arc>{Arc(Point(10, 0), Point(11, 0))});  // only the point arc went
  EXPECT_EQ(d, d_before);
  // Taking a point arc out of the first set is a change, even when the
  // second set keeps all of its own.
  EXPECT_TRUE(changed);

  // Ends that meet within the accuracy are snapped together: a change, even
  // without any cut or point arc.
  std::vector<Arc> e = {Arc(Point(20, 0), Point(21, 0))};
  std::vector<Arc> f = {Arc(Point(21 + 4e-10, 0), Point(22, 1))};
  changed = false;
  SplitArcSetsMutually_G(e, f, 1e-9, &changed);
  ASSERT_EQ(e.size(), 1u);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(e[0].GetEnd(), f[0].GetStart());
  EXPECT_TRUE(changed);
}

// After mutual splitting, two arcs of the two sets meet only at exactly equal
// end points: no crossing, overlap or near miss is left inside an arc.
TEST(ArcSet, MutualSplitLeavesOnlyCommonEndPoints) {
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> shift(-0.6, 0.6);
  const double accuracy = 1e-9;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    std::vector<Arc> a = RandomContour(rng, kO, 1.0, 9);
    std::vector<Arc> b = RandomContour(rng, Point(shift(rng), shift(rng)), 1.0, 7);
    // Some shared geometry: one edge of b equal to one of a, nearly.
    b.push_back(Arc(a[2].GetStartEndSegment() + Vector(1e-11, 0), a[2].GetHeight()));
    SplitArcSetsMutually_G(a, b, accuracy);
    for (const Arc& x : a) {
      for (const Arc& y : b) {
        if (!x.IntersectsWith(y, accuracy)) continue;
        for (const Arc& part : ToArcVector_G(x.GetIntersectionsWith(y, accuracy))) {
          Point p;
          if (x.IsEqualTo(y, accuracy) || x.IsEqualTo(y.GetReversed(), accuracy)) {
            // A shared edge is the same edge in both sets, exactly.
            EXPECT_TRUE(x == y || x == y.GetReversed());
            continue;
          }
          ASSERT_TRUE(part.IsPoint(accuracy, &p));
          EXPECT_TRUE(x.IsEndPoint(p, 0) || y.IsEndPoint(p, 0));
          const bool common = (p == x.GetStart() || p == x.GetEnd()) && (p == y.GetStart() || p == y.GetEnd());
          EXPECT_TRUE(common) << std::setprecision(17) << "x " << x.GetStart().m_X << "," << x.GetStart().m_Y << " "
                              << x.GetEnd().m_X << "," << x.GetEnd().m_Y << " h " << x.GetHeight().GetValue() << "\ny "
                              << y.GetStart().m_X << "," << y.GetStart().m_Y << " " << y.GetEnd().m_X << ","
                              << y.GetEnd().m_Y << " h " << y.GetHeight().GetValue() << "\np " << p.m_X << ","
                              << p.m_Y;
        }
      }
    }
    EXPECT_TRUE(IsPolyArcSequence_G(a, k_Closed));
  }
}

// The plain forms, comparing every pair, that the indexed operations must match.
namespace plain {

// Folds the pair (a, b), when close, into the meeting points.
void AddPair(std::vector<Point>& ret, const Point& a, const Point& b, const Unit& acc) {
  if (!(acc.GetSquare() >= a.GetDistanceSquareTo(b))) return;
  const Point m = GetMiddlePoint_G(a, b);
  bool merged = false;
  for (Point& r : ret)
    if (acc.GetSquare() >= r.GetDistanceSquareTo(m)) {
      r = GetMiddlePoint_G(r, m);
      merged = true;
    }
  if (!merged) ret.push_back(m);
}

std::vector<Point> CoincidentPoints(const std::vector<Point>& p1, const std::vector<Point>& p2, const Unit& acc) {
  std::vector<Point> ret;
  for (const Point& a : p1)
    for (const Point& b : p2) AddPair(ret, a, b, acc);
  return ret;
}

std::vector<Point> CoincidentPointsInOne(const std::vector<Point>& pts, const Unit& acc) {
  std::vector<Point> ret;
  for (size_t i = 0; i < pts.size(); ++i)
    for (size_t j = i + 1; j < pts.size(); ++j) AddPair(ret, pts[i], pts[j], acc);
  return ret;
}

std::vector<Point> MergePoints(const std::vector<Point>& pts, const Unit& acc) {
  std::vector<Point> ret;
  bool any = false;
  for (const Point& p : pts) {
    bool merged = false;
    for (Point& r : ret)
      if (acc.GetSquare() >= r.GetDistanceSquareTo(p)) {
        r = GetMiddlePoint_G(r, p);
        merged = any = true;
        break;
      }
    if (!merged) ret.push_back(p);
  }
  return any ? MergePoints(ret, acc) : ret;
}

std::vector<Arc> SnapToPoints(const std::vector<Arc>& arcs, const std::vector<Point>& pts, const Unit& acc) {
  if (pts.empty()) return arcs;
  std::vector<Arc> ret;
  for (const Arc& a : arcs) ret.push_back(a.SnapToPoints(pts, acc));
  return ret;
}

std::vector<Arc> SnapToArcs(const std::vector<Arc>& arcs, const std::vector<Arc>& others, const Unit& acc) {
  std::vector<Arc> ret;
  for (const Arc& a : arcs) ret.push_back(a.SnapToArcs(others, acc));
  return ret;
}

std::vector<Arc> SplitAtPoints(const std::vector<Arc>& arcs, const std::vector<Point>& pts, const Unit& acc) {
  if (pts.empty()) return arcs;
  const Box all = GetBox_G(pts).GetExpanded(acc);
  std::vector<Arc> ret;
  for (const Arc& a : arcs) {
    if (!a.GetBBox().OverlapsWith(all)) ret.push_back(a);
    else AppendTo_T(ret, a.Split(pts, acc));
  }
  return ret;
}

std::vector<Arc> Normalize(const std::vector<Arc>& arcs, const Unit& acc) {
  const std::vector<Arc> snapped =
      SnapToPoints(arcs, CoincidentPointsInOne(GetArcEndPoints_G(arcs, true), acc), acc);
  std::vector<Arc> ret;
  for (const Arc& a : snapped) ret.push_back(a.SnapToArcs(ret, acc));
  return ret;
}

void SnapMutually(std::vector<Arc>& a, std::vector<Arc>& b, const Unit& acc) {
  const std::vector<Point> m = CoincidentPoints(GetSortedArcEndPoints_G(a), GetSortedArcEndPoints_G(b), acc);
  if (!m.empty()) {
    a = SnapToPoints(a, m, acc);
    b = SnapToPoints(b, m, acc);
  }
  a = SnapToArcs(a, b, acc);
}

void SplitMutually(std::vector<Arc>& a, std::vector<Arc>& b, const Unit& acc) {
  SnapMutually(a, b, acc);
  std::vector<Arc> parts;
  // The ends of two arcs that meet (for a full circle its start and the
  // point opposite), lying on the other arc away from the ends of their parts.
  std::vector<Point> on_other;
  for (const Arc& x : a) {
    for (const Arc& y : b) {
      const std::vector<Arc> xy = ToArcVector_G(x.GetIntersectionsWith(y, acc));
      AppendTo_T(parts, xy);
      if (xy.empty()) continue;
      for (const auto& [e, other] : {std::pair(&x, &y), std::pair(&y, &x)}) {
        const Point opposite = e->IsFullCircle() ? e->GetStart() + (e->GetCenter() - e->GetStart()) * 2.0 : e->GetEnd();
        for (const Point& p : {e->GetStart(), opposite}) {
          if (other->GetDistanceTo(p, acc * 2.0) > acc) continue;
          bool known = false;
          for (const Arc& part : xy)
            known = known || p.GetDistanceSquareTo(part.GetStart()) <= acc.GetSquare() ||
                    p.GetDistanceSquareTo(part.GetEnd()) <= acc.GetSquare();
          if (!known) on_other.push_back(p);
        }
      }
    }
  }
  bool cut = false;
  if (!parts.empty()) {
    std::vector<Point> ends = GetArcEndPoints_G(parts, true);
    if (!on_other.empty()) {
      AppendTo_T(ends, on_other);
      std::sort(ends.begin(), ends.end());
      ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    }
    const std::vector<Point> pts = MergePoints(ends, acc);
    const std::vector<Arc> a0 = a, b0 = b;
    a = SplitAtPoints(SnapToPoints(a, pts, acc), pts, acc);
    b = SplitAtPoints(SnapToPoints(b, pts, acc), pts, acc);
    cut = a != a0 || b != b0;
  }
  if (cut) SnapMutually(a, b, acc);
  a = RemovePointArcs_G(a);
  b = RemovePointArcs_G(b);
}

}  // namespace plain

TEST(ArcSet, IndexedFormsMatchThePlainForms) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    // Clustered points: many pairs within the accuracy, chains of them too.
    std::vector<Point> p1, p2;
    for (int i = 0; i < 150; ++i) {
      const Point c(std::round(u(rng) * 8) / 8, std::round(u(rng) * 8) / 8);
      p1.push_back(c + Vector(u(rng) * 0.01, u(rng) * 0.01));
      p2.push_back(c + Vector(u(rng) * 0.01, u(rng) * 0.01));
    }
    const Unit acc(0.012);
    EXPECT_EQ(GetCoincidentPoints_G(p1, p2, acc), plain::CoincidentPoints(p1, p2, acc));
    EXPECT_EQ(MergeCoincidentPoints_G(p1, acc), plain::MergePoints(p1, acc));
    std::vector<Point> all = p1;
    AppendTo_T(all, p2);
    EXPECT_EQ(GetCoincidentPoints_G(all, acc), plain::CoincidentPointsInOne(all, acc));

    std::vector<Arc> a = RandomContour(rng, kO, 1.0, 25);
    std::vector<Arc> b = RandomContour(rng, Point(u(rng) * 0.5, u(rng) * 0.5), 1.0, 31);
    b.push_back(Arc(a[3].GetStartEndSegment().GetReversed() + Vector(0, 1e-10), -a[3].GetHeight()));
    std::vector<Arc> a2 = a, b2 = b;
    SplitArcSetsMutually_G(a, b, 1e-9);
    plain::SplitMutually(a2, b2, 1e-9);
    EXPECT_EQ(a, a2);
    EXPECT_EQ(b, b2);
    // Normalising at a coarse accuracy moves many ends and heights.
    EXPECT_EQ(NormalizeArcSet_G(b, 0.05), plain::Normalize(b, 0.05));
  }
}

// Mutual snapping (which changes something or not, as expected) and mutual
// splitting of two closed contours give the plain forms' results.
void ExpectSnapAndSplitAsPlain(const std::vector<Arc>& a, const std::vector<Arc>& b, double acc, bool changes) {
  ASSERT_TRUE(IsPolyArcSequence_G(a, k_Closed));
  ASSERT_TRUE(IsPolyArcSequence_G(b, k_Closed));
  std::vector<Arc> a1 = a, b1 = b, a2 = a, b2 = b;
  bool changed = false;
  SnapArcSetsMutually_G(a1, b1, acc, &changed);
  plain::SnapMutually(a2, b2, acc);
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(b1, b2);
  EXPECT_EQ(changed, changes);
  a1 = a, b1 = b, a2 = a, b2 = b;
  SplitArcSetsMutually_G(a1, b1, acc);
  plain::SplitMutually(a2, b2, acc);
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(b1, b2);
}

// Two closed contours, a vertex of the second moved next to one of the first:
// snapping and splitting give the plain forms' results whether the vertices
// coincide, lie within the accuracy, just outside it or far apart.
TEST(ArcSet, ClosedContoursWithNearVerticesMatchThePlainForms) {
  std::mt19937 rng(515);
  const double acc = 1e-6;
  for (double offset : {0.0, 0.5 * acc, 0.99 * acc, 1.5 * acc, 2.5 * acc, 1e-3}) {
    SCOPED_TRACE(offset);
    const std::vector<Arc> a = RandomContour(rng, kO, 1.0, 12);
    std::vector<Arc> b = RandomContour(rng, Point(0.3, 0.2), 1.0, 10);
    const Point v = a[5].GetStart() + Vector(offset * 0.6, offset * 0.8);
    b[3] = Arc(Segment(b[3].GetStart(), v), b[3].GetHeight());
    b[4] = Arc(Segment(v, b[4].GetEnd()), b[4].GetHeight());
    ExpectSnapAndSplitAsPlain(a, b, acc, offset > 0 && offset < acc);
  }
}

// Sets that share ends: along a common edge whose heights differ by less
// than the accuracy (or by more), and with another end crowding a shared one.
TEST(ArcSet, SetsSharingEndsMatchThePlainForms) {
  std::mt19937 rng(616);
  const double acc = 1e-6;
  struct Case {
    double height_change;  // of the common edge, in accuracies
    double crowd;          // distance of an extra vertex from a shared end, 0 for none
  };
  for (const Case c : {Case{0.3, 0}, Case{0, 0}, Case{3, 0}, Case{0.3, 1.5 * acc}, Case{0.3, 1e-3}}) {
    SCOPED_TRACE(testing::Message() << c.height_change << " " << c.crowd);
    const std::vector<Arc> a = RandomContour(rng, kO, 1.0, 12);
    const Point p = a[7].GetEnd(), q = a[7].GetStart(), r(2, 2);
    std::vector<Arc> b = {Arc(Segment(p, q), -a[7].GetHeight() + c.height_change * acc), Arc(q, r), Arc(r, p)};
    if (c.crowd > 0) {
      // A vertex of b next to the shared end q.
      const Point s = q + Vector(c.crowd, 0);
      b = {b[0], Arc(q, s), Arc(s, r), b[2]};
    }
    ExpectSnapAndSplitAsPlain(a, b, acc, c.height_change > 0 && c.height_change < 1);
  }
}

TEST(ArcSet, PointsNearArcs) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> turn(0, 2 * k_Pi);
  const std::vector<Arc> arcs = RandomContour(rng, kO, 1.0, 40);
  for (const double acc : {1e-9, 1e-3}) {
    SCOPED_TRACE(acc);
    // Around each arc's midpoint and end: on it, within the accuracy, just
    // beyond it and well off it, each in a random direction.
    std::vector<Point> points{kO, Point(5, 5)};
    for (const Arc& a : arcs)
      for (const Point& at : {a.GetMidPoint(), a.GetEnd()})
        for (const double off : {0.0, 0.7 * acc, 1.5 * acc, 0.05}) {
          const double t = turn(rng);
          points.push_back(at + Vector(off * std::cos(t), off * std::sin(t)));
        }
    const std::vector<bool> near = GetPointsNearArcs_G(points, arcs, acc);
    ASSERT_EQ(near.size(), points.size());
    EXPECT_FALSE(near[0]);  // the centre lies well inside
    EXPECT_FALSE(near[1]);
    int on = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      if (!IntersectStlAndObject_T(arcs, points[i], acc)) continue;
      ++on;
      EXPECT_TRUE(near[i]) << i;  // never a false "far"
    }
    EXPECT_GE(on, 160);
    EXPECT_EQ(GetPointsNearArcs_G(points, GetArcBoxes_G(arcs), acc), near);
  }
}

TEST(ArcSet, ChainArcs) {
  const std::vector<Arc> square = {Arc(Point(0, 0), Point(1, 0)), Arc(Point(1, 0), Point(1, 1)),
                                   Arc(Point(1, 1), Point(0, 1)), Arc(Point(0, 1), Point(0, 0))};
  // Shuffled, two reversed, one end off by less than the accuracy.
  const std::vector<Arc> shuffled = {square[2], square[0].GetReversed(), Arc(Point(1, 1e-10), Point(1, 1)),
                                     square[3].GetReversed()};
  const OptionalValue_T<std::vector<Arc>> chain = ChainArcs_G(shuffled, k_Closed, 1e-9);
  ASSERT_TRUE(chain.m_Success);
  EXPECT_EQ(chain.m_Value.size(), 4u);
  EXPECT_TRUE(IsPolyArcSequence_G(chain.m_Value, k_Closed));
  // An open request grows from both ends.
  const OptionalValue_T<std::vector<Arc>> open =
      ChainArcs_G({square[1], square[0], square[2]}, k_Open, 1e-9);
  ASSERT_TRUE(open.m_Success);
  EXPECT_TRUE(IsPolyArcSequence_G(open.m_Value, k_Open));
  EXPECT_FALSE(ChainArcs_G({square[0], square[2]}, k_Open, 1e-9).m_Success);
  EXPECT_FALSE(ChainArcs_G({square[0], square[1], square[2]}, k_Closed, 1e-9).m_Success);
}

}  // namespace
}  // namespace geom
