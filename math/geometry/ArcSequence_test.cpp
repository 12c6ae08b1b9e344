#include "math/geometry/ArcSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/PolyArc.h"

namespace geom {
namespace {

Arc OnCircle(const Point& c, double r, double from_deg, double to_deg, int dir) {
  return Arc(Circumference(c, r), Azimuth(k_Degrees, from_deg), Azimuth(k_Degrees, to_deg), dir);
}

void ExpectNear(const Point& a, const Point& b, double tol) {
  EXPECT_NEAR(a.m_X, b.m_X, tol);
  EXPECT_NEAR(a.m_Y, b.m_Y, tol);
}

TEST(ArcSequence, SequenceRule) {
  const Arc circle(Circumference(Point(0, 0), 1), k_Azimuth_0, k_CCW);
  const Arc straight(Point(0, 0), Point(1, 0));
  EXPECT_TRUE(IsPolyArcSequence_G({}, k_Open));
  EXPECT_TRUE(IsPolyArcSequence_G({}, k_Closed));
  EXPECT_TRUE(IsPolyArcSequence_G({circle}, k_Closed));
  EXPECT_TRUE(IsPolyArcSequence_G({straight}, k_Open));
  EXPECT_FALSE(IsPolyArcSequence_G({straight}, k_Closed));
  // Ends one ulp apart are not joined.
  const Arc next(Point(std::nextafter(1.0, 2.0), 0), Point(1, 1));
  EXPECT_FALSE(IsPolyArcSequence_G({straight, next}, k_Open));
  EXPECT_TRUE(IsPolyArcSequence_G({straight, Arc(Point(1, 0), Point(1, 1))}, k_Open));
}

TEST(ArcSequence, AppendClosesGaps) {
  std::vector<Arc> seq;
  const Arc first(Segment(Point(0, 0), Point(2, 0)), Unit(-0.5));
  AppendToArcSequence_G(seq, first);
  EXPECT_EQ(seq, std::vector<Arc>{first});
  AppendToArcSequence_G(seq, Arc(Point(5, 5)));  // a point arc is never appended
  EXPECT_EQ(seq.size(), 1u);
  // A small gap: the start moves onto the last end, end and height stay.
  AppendToArcSequence_G(seq, Arc(Segment(Point(2.001, 0), Point(3, 1)), Unit(0.25)));
  EXPECT_EQ(seq.back(), Arc(Segment(Point(2, 0), Point(3, 1)), Unit(0.25)));
  // A full circle after a gap is moved whole.
  const Arc circle(Segment(Point(3.5, 1), Point(3.5, 1)), Unit(-2), k_Azimuth_90);
  AppendToArcSequence_G(seq, std::vector<Arc>{circle});
  EXPECT_EQ(seq.back(), Arc(Segment(Point(3, 1), Point(3, 1)), Unit(-2), k_Azimuth_90));
  EXPECT_TRUE(IsPolyArcSequence_G(seq, k_Open));
}

// The append checks that it is given a joined sequence, where it extends it:
// a sequence whose last joint is broken is reported, and the arc still goes on.
TEST(ArcSequence, AppendChecksTheJointItExtends) {
  const Arc a(Point(0, 0), Point(1, 0));
  const Arc b(Point(1, 0), Point(1, 1));
  const Arc apart(Point(2, 0), Point(2, 1));
  const Arc next(Point(1, 1), Point(0, 1));
  {
    AssertRecorder rec;
    std::vector<Arc> joined = {a, b};
    AppendToArcSequence_G(joined, next);
    std::vector<Arc> empty;
    AppendToArcSequence_G(empty, next);
    std::vector<Arc> one = {apart};
    AppendToArcSequence_G(one, next);
    EXPECT_EQ(rec.Count(), 0u);
  }
  AssertRecorder rec;
  std::vector<Arc> broken = {a, apart};
  AppendToArcSequence_G(broken, next);
  EXPECT_EQ(rec.Conditions(), std::vector<std::string>{"IsPolyArcSequence_G (to, k_Open)"});
  ASSERT_EQ(broken.size(), 3u);
  EXPECT_EQ(broken.back().GetStart(), apart.GetEnd());
  // The vector form checks before each arc it appends.
  rec.Reset();
  std::vector<Arc> broken2 = {a, apart};
  AppendToArcSequence_G(broken2, std::vector<Arc>{Arc(Point(2, 1), Point(3, 1)), Arc(Point(3, 1), Point(3, 2))});
  EXPECT_EQ(rec.Count(), 1u);
}

TEST(ArcSequence, PointArcsAndEndPoints) {
  const std::vector<Arc> arcs = {Arc(Point(0, 0), Point(1, 0)), Arc(Point(1, 0)), Arc(Point(1, 0), Point(1, 1)),
                                 Arc(Circumference(Point(1, 2), 1), k_Azimuth_270, k_CCW)};
  bool removed = false;
  const std::vector<Arc> clean = RemovePointArcs_G(arcs, &removed);
  EXPECT_TRUE(removed);
  EXPECT_EQ(clean, (std::vector<Arc>{arcs[0], arcs[2], arcs[3]}));
  RemovePointArcs_G(clean, &removed);
  EXPECT_FALSE(removed);
  // The full circle gives its start once.
  EXPECT_EQ(GetEndPointsOfArcs_G(clean), (std::vector<Point>{Point(0, 0), Point(1, 0), Point(1, 0), Point(1, 1),
                                                             clean[2].GetStart()}));
  EXPECT_EQ(ToPointArcs_G({Point(1, 2), Point(3, 4)}), (std::vector<Arc>{Arc(Point(1, 2)), Arc(Point(3, 4))}));
}

TEST(ArcMerge, MergeArcsTable) {
  const Arc q1 = OnCircle(Point(0, 0), 1, 0, 90, k_CCW);
  const Arc q2 = OnCircle(Point(0, 0), 1, 90, 180, k_CCW);
  const Arc h1 = OnCircle(Point(0, 0), 1, 0, 180, k_CCW);
  const Arc h2 = OnCircle(Point(0, 0), 1, 180, 360, k_CCW);
  // A straight side 2.2e-4 long rising to the start of an arc of 1.3e-3,
  // far from the origin, at an accuracy of 2.9e-6: the arc through the
  // side's start and the arc's middle passes both middles within it but
  // cuts the corner by 6.8e-6 (the quick refusals leave it, their margins
  // growing with the coordinates).
  const Point corner(128744.8040358818, 117327.82459723714);
  const Arc side(Point(128744.8040358818, 117327.82437930065), corner);
  const Arc rim(Segment(corner, Point(128744.80330081024, 117327.82565480305)), Unit(-0.00015816875526050044));
  // An arc 1e-8 long bowed by 5e-19 (its centre 30 away), closed by its
  // chord at an accuracy of 2e-19: a lens, whose chord's middle lies on the
  // circle only to the rounding round that far centre.
  const Point lens_start(0x1.7fffffffffffap-21, 0x1.20d377779da54p-21), lens_end(0x1.8000000000008p-21, 0x1.26984b68fa154p-21);
  const Arc bow(Segment(lens_start, lens_end), Unit(-0x1.1ed2039a8b955p-61));
  struct Case {
    const char* name;
    Arc a1, a2;
    double accuracy;
    bool merged;
    Arc expected;  // compared within 1e-9
  };
  const Case cases[] = {
      {"collinear straight", Arc(Point(0, 0), Point(1, 0)), Arc(Point(1, 0), Point(3, 0)), 1e-9, true,
       Arc(Point(0, 0), Point(3, 0))},
      {"right angle", Arc(Point(0, 0), Point(1, 0)), Arc(Point(1, 0), Point(1, 1)), 0.01, false, Arc()},
      {"halves of a semicircle", q1, q2, 1e-9, true, Arc(Segment(Point(1, 0), Point(-1, 0)), Unit(-1))},
      {"other radius", q1, OnCircle(Point(0, -1), 2, 90, 135, k_CCW), 0.01, false, Arc()},
      {"tiny follower", q1, Arc(Point(0, 1), Point(-0.0005, 1)), 0.001, true,
       Arc(Segment(Point(1, 0), Point(-0.0005, 1)), q1.GetHeight())},
      {"tiny leader", Arc(Point(1.0005, 0), Point(1, 0)), q1, 0.001, true,
       Arc(Segment(Point(1.0005, 0), Point(0, 1)), q1.GetHeight())},
      {"loop on one circle", h1, h2, 1e-9, true, Arc(Segment(Point(1, 0), Point(1, 0)), Unit(-2), k_Azimuth_180)},
      {"straight follower off the circle", q1, Arc(Point(0, 1), Point(-1, 1)), 0.01, false, Arc()},
      {"short side cutting a corner", side, rim, 2.9144180251880897e-06, false, Arc()},
      {"arc and its way back", q1, q1.GetReversed(), 1e-9, false, Arc()},
      {"nearly straight arc closed by its chord", bow, Arc(lens_end, lens_start), 2.1e-19, false, Arc()},
      {"loop on one circle the other way", h2.GetReversed(), h1.GetReversed(), 1e-9, true,
       Arc(Segment(Point(1, 0), Point(1, 0)), Unit(2), k_Azimuth_180)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.a1.GetEnd(), c.a2.GetStart());
    const OptionalValue_T<Arc> m = MergeArcs_G(c.a1, c.a2, c.accuracy);
    ASSERT_EQ(m.m_Success, c.merged);
    if (!c.merged) continue;
    EXPECT_EQ(m.m_Value.GetStart(), c.a1.GetStart());
    EXPECT_EQ(m.m_Value.GetEnd(), c.a2.GetEnd());
    EXPECT_NEAR(m.m_Value.GetHeight().GetValue(), c.expected.GetHeight().GetValue(), 1e-9);
    if (c.expected.IsFullCircle()) {
      EXPECT_NEAR(m.m_Value.GetCenterAzimuth().GetDegrees(), c.expected.GetCenterAzimuth().GetDegrees(), 1e-9);
    }
  }
  AssertRecorder rec;
  MergeArcs_G(q1, q1, 0.01);
  EXPECT_TRUE(rec.Has("a1.GetEnd() == a2.GetStart()"));
}

// A short arc after a long one of the same circle: the merged arc keeps
// the circle to the rounding of the coordinates, not of the short arc's
// length (a repaired hole's piece of 5e-3 beside one of 2.5 once tilted it
// by 3e-12, and the outline tangent to the hole then crossed it twice).
TEST(ArcMerge, ShortArcBesideALongOneKeepsTheCircle) {
  const Arc a1(Segment(Point(10.321092065469145, 6.1396372394212868), Point(10.747118818306532, 8.6087774165461521)),
               Unit(-0.33568997380181986));
  const Arc a2(Segment(Point(10.747118818306532, 8.6087774165461521), Point(10.745373022496011, 8.6135049878361194)),
               Unit(-1.267036622842093e-06));
  const Unit acc(2.6416277440819277e-12);
  const Circumference circle = a1.GetCircumference();
  for (const bool long_first : {true, false}) {
    SCOPED_TRACE(long_first ? "long first" : "short first");
    const OptionalValue_T<Arc> m =
        long_first ? MergeArcs_G(a1, a2, acc) : MergeArcs_G(a2.GetReversed(), a1.GetReversed(), acc);
    ASSERT_TRUE(m.m_Success);
    const Circumference merged = m.m_Value.GetCircumference();
    EXPECT_LT((merged.GetCenter() - circle.GetCenter()).GetLength().GetValue(), 2e-13);
    EXPECT_NEAR(merged.GetRadius().GetValue(), circle.GetRadius().GetValue(), 2e-13);
  }
}

TEST(ArcMerge, QuickTurnTestRefusesOnlyWhatCannotMerge) {
  // Pieces of one arc whose middles were pushed off by up to half the
  // accuracy still merge, over many lengths and curvatures; a joint that
  // turns by more than the pieces could bend within the accuracy does not.
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int merged = 0;
  for (int i = 0; i < 400; ++i) {
    const double acc = std::pow(10.0, -10 + 6 * u(rng));
    const double r = std::pow(10.0, -1 + 3 * u(rng));
    const double from = 360 * u(rng), span = 5 + 170 * u(rng), cut = 0.1 + 0.8 * u(rng);
    const int dir = u(rng) < 0.5 ? k_CCW : k_CW;
    const double sign = dir == k_CCW ? 1 : -1;
    const Arc whole = OnCircle(Point(0, 0), r, from, from + sign * span, dir);
    const Arc p1 = OnCircle(Point(0, 0), r, from, from + sign * span * cut, dir);
    const Arc p2 = OnCircle(Point(0, 0), r, from + sign * span * cut, from + sign * span, dir);
    const Arc a1(Segment(whole.GetStart(), p1.GetEnd()), p1.GetHeight() + Unit(acc * (u(rng) - 0.5)));
    const Arc a2(Segment(p1.GetEnd(), whole.GetEnd()), p2.GetHeight() + Unit(acc * (u(rng) - 0.5)));
    SCOPED_TRACE(testing::Message() << "case " << i << " acc " << acc << " r " << r);
    if (MergeArcs_G(a1, a2, acc).m_Success) ++merged;
    // A kink of ten times the bendable angle at the joint.
    const double kink = 40 * acc * (1 / a1.GetLength().GetValue() + 1 / a2.GetLength().GetValue());
    if (kink > 0.5) continue;
    const Arc bent(Segment(p1.GetEnd(), whole.GetEnd()), a2.GetHeight() + Unit(kink * a2.GetLength().GetValue()));
    EXPECT_FALSE(MergeArcs_G(a1, bent, acc).m_Success);
  }
  EXPECT_EQ(merged, 400);
}

// Two arcs that go most of the way round the unit circle between (cos 10,
// sin 10) and (cos 10, -sin 10) (degrees), each bending through a point of
// the circle at its middle, joined at a point pushed off the circle: the arc
// through the ends and a middle is the unit circle, and passes both pieces'
// middles, but the pieces leave it by more than half the accuracy at their
// quarters, so they do not merge. With the joint on the circle they do.
TEST(ArcMerge, PiecesOffTheMergedCircleAtTheirQuartersDoNotMerge) {
  const Unit acc(1e-3);
  const auto at = [](double deg) { return Point(std::cos(deg * k_Pi / 180), std::sin(deg * k_Pi / 180)); };
  // The point of the unit circle between the azimuths lo and hi equally far
  // from a and b.
  const auto between = [&](const Point& a, const Point& b, double lo, double hi) {
    for (int k = 0; k < 200; ++k) {
      const double mid = (lo + hi) / 2;
      const Point p = at(mid);
      ((p - a).GetLength() < (p - b).GetLength() ? lo : hi) = mid;
    }
    return at((lo + hi) / 2);
  };
  const Point start = at(10), end = at(350);
  for (const double off : {0.0, 1.6e-3, -1.6e-3}) {
    for (const int dir : {k_CCW, k_CW}) {
      SCOPED_TRACE(testing::Message() << "joint " << off << " off the circle, " << (dir == k_CCW ? "ccw" : "cw"));
      const Point joint(-(1 + off), 0);
      Arc a1(start, between(start, joint, 10, 180), joint);
      Arc a2(joint, between(joint, end, 180, 350), end);
      if (dir == k_CW) {
        const Arc first = a2.GetReversed();
        a2 = a1.GetReversed();
        a1 = first;
      }
      ASSERT_EQ(a1.GetOrientation(), dir);
      ASSERT_EQ(a1.GetEnd(), a2.GetStart());
      const double worst_middle =
          std::max(std::fabs(a1.GetMidPoint().ToVector().GetLength().GetValue() - 1),
                   std::fabs(a2.GetMidPoint().ToVector().GetLength().GetValue() - 1));
      EXPECT_LT(worst_middle, 1e-12);
      double worst_quarter = 0;
      for (const Arc* piece : {&a1, &a2})
        for (const double rate : {0.25, 0.75})
          worst_quarter =
              std::max(worst_quarter, std::fabs(piece->GetPointAtRate(rate).ToVector().GetLength().GetValue() - 1));
      AssertRecorder asserts;
      const OptionalValue_T<Arc> m = MergeArcs_G(a1, a2, acc);
      EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
      if (off == 0) {
        ASSERT_TRUE(m.m_Success);
        EXPECT_NEAR(m.m_Value.GetRadius().GetValue(), 1, 1e-12);
      } else {
        EXPECT_GT(worst_quarter, acc.GetValue() * 0.5);
        EXPECT_FALSE(m.m_Success);
      }
    }
  }
}

TEST(ArcMerge, CircleCutInEightSimplifiesToOneCircle) {
  std::vector<Arc> eight;
  for (int k = 0; k < 8; ++k) eight.push_back(OnCircle(Point(0, 0), 1, 45 * k, 45 * (k + 1), k_CCW));
  ASSERT_TRUE(IsPolyArcSequence_G(eight, k_Closed));
  AssertRecorder rec;
  const OptionalValue_T<std::vector<Arc>> s = SimplifyArcSequence_G(eight, k_Closed, 1e-9);
  EXPECT_EQ(rec.Count(), 0u);
  EXPECT_TRUE(s.m_Success);
  ASSERT_EQ(s.m_Value.size(), 1u);
  const Arc& circle = s.m_Value.front();
  EXPECT_TRUE(circle.IsFullCircle());
  EXPECT_EQ(circle.GetStart(), eight.front().GetStart());
  EXPECT_EQ(circle.GetOrientation(), k_CCW);
  EXPECT_NEAR(circle.GetRadius().GetValue(), 1, 1e-12);
  ExpectNear(circle.GetCenter(), Point(0, 0), 1e-12);
  // The reversed circle simplifies the same way, clockwise.
  const OptionalValue_T<std::vector<Arc>> reversed =
      SimplifyArcSequence_G(ReversePolyArcSequence_G(eight), k_Closed, 1e-9);
  ASSERT_EQ(reversed.m_Value.size(), 1u);
  EXPECT_EQ(reversed.m_Value.front().GetOrientation(), k_CW);
}

TEST(ArcMerge, SimplifyOpenSequences) {
  const std::vector<Arc> three = {Arc(Point(0, 0), Point(1, 0)), Arc(Point(1, 0), Point(2, 0)),
                                  Arc(Point(2, 0), Point(5, 0))};
  const OptionalValue_T<std::vector<Arc>> s = SimplifyArcSequence_G(three, k_Open, 1e-9);
  EXPECT_TRUE(s.m_Success);
  EXPECT_EQ(s.m_Value, std::vector<Arc>{Arc(Point(0, 0), Point(5, 0))});
  const OptionalValue_T<std::vector<Arc>> one = SimplifyArcSequence_G({three[0]}, k_Open, 1e-9);
  EXPECT_FALSE(one.m_Success);
  EXPECT_EQ(one.m_Value, std::vector<Arc>{three[0]});
  const OptionalValue_T<std::vector<Arc>> negative = SimplifyArcSequence_G(three, k_Open, -1);
  EXPECT_FALSE(negative.m_Success);
  EXPECT_EQ(negative.m_Value, three);
  // A loop closed only within the accuracy inside an open sequence is not
  // merged: the arc after it must stay joined.
  const Arc h1 = OnCircle(Point(0, 0), 1, 0, 180, k_CCW);
  const Arc h2(Segment(Point(-1, 0), Point(1, 1e-7)), h1.GetHeight());
  const std::vector<Arc> loop = {h1, h2, Arc(Point(1, 1e-7), Point(2, 1e-7))};
  AssertRecorder rec;
  const OptionalValue_T<std::vector<Arc>> kept = SimplifyArcSequence_G(loop, k_Open, 1e-6);
  EXPECT_EQ(rec.Count(), 0u);
  EXPECT_TRUE(IsPolyArcSequence_G(kept.m_Value, k_Open));
  EXPECT_EQ(kept.m_Value.back().GetEnd(), Point(2, 1e-7));
}

TEST(ArcMerge, TinyArcs) {
  const Arc q1 = OnCircle(Point(0, 0), 1, 0, 90, k_CCW);
  const Arc tiny(Point(0, 1), Point(-0.0005, 1));
  const Arc after(Point(-0.0005, 1), Point(-3, 1));
  const std::vector<Arc> arcs = {q1, tiny, after};
  EXPECT_TRUE(HasTinyArc_G(arcs, 0.001));
  EXPECT_FALSE(HasTinyArc_G(arcs, 0.0001));
  const OptionalValue_T<std::vector<Arc>> m = MergeTinyArcs_G(arcs, k_Open, 0.001);
  EXPECT_TRUE(m.m_Success);
  ASSERT_EQ(m.m_Value.size(), 2u);
  EXPECT_TRUE(IsPolyArcSequence_G(m.m_Value, k_Open));
  EXPECT_FALSE(HasTinyArc_G(m.m_Value, 0.001));
  const OptionalValue_T<std::vector<Arc>> none = MergeTinyArcs_G({q1, Arc(Point(0, 1), Point(-3, 1))}, k_Open, 0.001);
  EXPECT_FALSE(none.m_Success);
}

TEST(ArcMerge, ContourMerging) {
  const PolyArc square(k_Closed, std::vector<Point>{{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  const PolyArc split_side(k_Closed, std::vector<Point>{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}});
  const PolyArc one_edge(k_Open, Segment(Point(0, 0), Point(1, 0)));
  EXPECT_FALSE(CanMergeConsecutiveArcs_G(one_edge, 1e-9));
  EXPECT_FALSE(CanMergeConsecutiveArcs_G(square, 1e-9));
  EXPECT_TRUE(CanMergeConsecutiveArcs_G(split_side, 1e-9));
  // The split found only across the closing joint.
  const PolyArc split_at_start(k_Closed, std::vector<Point>{{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
  EXPECT_TRUE(CanMergeConsecutiveArcs_G(split_at_start, 1e-9));
  // Open: the last and the first edge are not neighbours.
  EXPECT_FALSE(CanMergeConsecutiveArcs_G(
      PolyArc(k_Open, std::vector<Point>{{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}, {1, 0}}), 1e-9));

  for (const PolyArc& c : {split_side, split_at_start}) {
    const OptionalValue_T<PolyArc> merged = c.GetMergedArcs(1e-9);
    EXPECT_TRUE(merged.m_Success);
    EXPECT_EQ(merged.m_Value.size(), 4);
    EXPECT_EQ(merged.m_Value.GetOpenClosed(), k_Closed);
    EXPECT_DOUBLE_EQ(merged.m_Value.GetSignedArea().GetValue(), 4);
    const OptionalValue_T<PolyArc> united = c.GetUnited(1e-9);
    EXPECT_TRUE(united.m_Success);
    EXPECT_EQ(united.m_Value, merged.m_Value);
  }
  const OptionalValue_T<PolyArc> none = square.GetMergedArcs(1e-9);
  EXPECT_FALSE(none.m_Success);
  EXPECT_EQ(none.m_Value, square);
}

TEST(ArcMerge, UnitedReportsAFailedMerge) {
  // The first two edges merge alone (a loop closed within the accuracy), but
  // not inside the contour: the edge after them would come loose. Nothing is
  // united, and the answer must say so and keep the contour.
  const Arc h1 = OnCircle(Point(0, 0), 1, 0, 180, k_CCW);
  const Arc h2(Segment(Point(-1, 0), Point(1, 1e-7)), h1.GetHeight());
  const PolyArc contour(k_Open, std::vector<Arc>{h1, h2, Arc(Point(1, 1e-7), Point(2, 1e-7))});
  ASSERT_TRUE(CanMergeConsecutiveArcs_G(contour, 1e-6));
  AssertRecorder rec;
  const OptionalValue_T<PolyArc> united = contour.GetUnited(1e-6);
  EXPECT_FALSE(united.m_Success);
  EXPECT_EQ(united.m_Value, contour);
  EXPECT_TRUE(rec.Has("united.m_Success"));
  const OptionalValue_T<PolyArc> merged = contour.GetMergedArcs(1e-6);
  EXPECT_FALSE(merged.m_Success);
  EXPECT_EQ(merged.m_Value, contour);
}

TEST(ArcMerge, CleanArcSequence) {
  // A tiny piece in the middle, and the two far ends nearly meeting.
  const Arc q1 = OnCircle(Point(0, 0), 1, 0, 90, k_CCW);
  const std::vector<Arc> dirty = {q1, Arc(Point(0, 1), Point(-0.0005, 1)), Arc(Point(-0.0005, 1), Point(-1, 0)),
                                  Arc(Point(-1, 0), Point(1, 0.0001))};
  std::vector<Arc> arcs = dirty;
  bool changed = false;
  CleanArcSequence_G(arcs, 0.001, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(arcs.size(), 3u);
  EXPECT_TRUE(IsPolyArcSequence_G(arcs, k_Open));
  EXPECT_EQ(arcs.front().GetStart(), arcs.back().GetEnd());
  EXPECT_FALSE(HasTinyArc_G(arcs, 0.001));
  // Clean input stays as it is.
  std::vector<Arc> clean = arcs;
  CleanArcSequence_G(clean, 0.001, &changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(clean, arcs);
}

}  // namespace
}  // namespace geom
