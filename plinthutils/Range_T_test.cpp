/*
 * Checks a numeric interval with inclusive bounds, whose empty state reads back as reversed raw
 * bounds, min 1 and max 0. The cases go from construction and ordering, through combining two
 * ranges, to mapping values between them. The last two declare an AssertRecorder before misusing a
 * range, so the failed condition can be matched by its text.
 */
#include "plinthutils/Range_T.h"

#include <gtest/gtest.h>

#include "host/plinth/Assert.h"

namespace {

using R = Range_T<double>;

TEST(Range_T, EmptySingleAndOrdering) {
  const R e;
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_EQ(e.GetRawMin(), 1.0);
  EXPECT_EQ(e.GetRawMax(), 0.0);
  EXPECT_EQ(R(3, 1), R(1, 3));
  double v = 0;
  EXPECT_TRUE(R(2.5).IsSingle(&v));
  EXPECT_EQ(v, 2.5);
  EXPECT_FALSE(e.IsSingle());
  EXPECT_FALSE(e.Contains(0.5));
  EXPECT_TRUE(R(1, 3).Contains(3));
  // The sign tells where the value lies, not the range: 0 is below [1, 3] and gives -1.
  EXPECT_EQ(R(1, 3).Compare(0), -1);
  EXPECT_EQ(R(1, 3).Compare(4), 1);
  EXPECT_EQ(R(1, 3).Compare(3), 0);
  // Order: non-empty before empty, then by min, then by max; empties unordered.
  EXPECT_TRUE(R(5, 6) < e);
  EXPECT_FALSE(e < R(5, 6));
  EXPECT_FALSE(e < e);
  EXPECT_TRUE(R(1, 5) < R(2, 3));
  EXPECT_TRUE(R(1, 3) < R(1, 5));
  EXPECT_NE(e, R(1));
}

TEST(Range_T, Combination) {
  const R a(0, 2), b(2, 5), c(3, 4), e;
  EXPECT_TRUE(a.Overlaps(b));  // touching bounds overlap
  EXPECT_FALSE(a.Overlaps(c));
  EXPECT_FALSE(a.Overlaps(e));
  EXPECT_EQ(a.GetIntersection(b), R(2));
  EXPECT_TRUE(a.GetIntersection(c).IsEmpty());
  EXPECT_EQ(a.GetUnion(c), R(0, 4));
  EXPECT_EQ(e.GetUnion(c), c);
  EXPECT_EQ(c.GetUnion(e), c);
  EXPECT_EQ(a.GetUnion(-1.0), R(-1, 2));
  EXPECT_EQ(a.GetExpanded(1), R(-1, 3));
  // Moving each bound inwards by 2 turns 0 and 2 into 2 and 0.
  EXPECT_EQ(a.GetExpanded(-2), R(0, 2));  // crossing bounds are reordered
  EXPECT_EQ(a.GetGap(c), R(2, 3));
  EXPECT_EQ(c.GetGap(a), R(2, 3));
  EXPECT_EQ(a.GetGap(b), R(2));
  EXPECT_TRUE(a.GetGap(R(1, 4)).IsEmpty());
  EXPECT_EQ(R(1).GetCenter(), 1.0);
  EXPECT_EQ(R(1, 2).GetCenter(), 1.5);
}

TEST(Range_T, ParametersAndMapping) {
  const R from(10, 20), to(0, 100);
  EXPECT_EQ(from.GetParameter(15), 0.5);
  EXPECT_EQ(to.GetValueAt(0.25), 25.0);
  EXPECT_EQ(R(7).GetValueAt(0.3), 7.0);
  // 12 lies (12 - 10) / 10 = 0.2 along the source, which is 20 in [0, 100].
  EXPECT_EQ(from.GetMappedValue(12, to), 20.0);
  // Lengths scale by 100 / 10 and ignore the offsets.
  EXPECT_EQ(from.GetScaledLength(2, to), 20.0);
}

TEST(Range_T, DegenerateSourcesDoNotDivideByZero) {
  AssertRecorder rec;
  EXPECT_EQ(R(3).GetParameter(3), 0.0);
  EXPECT_TRUE(rec.Has("!IsEmpty() && !IsSingle()"));
  rec.Reset();
  // With a zero source length there is no ratio, so the length comes back unscaled.
  EXPECT_EQ(R(3).GetScaledLength(2, R(0, 100)), 2.0);
  EXPECT_TRUE(rec.Has("from != T(0)"));
}

TEST(Range_T, EmptyAccessorsReport) {
  AssertRecorder rec;
  const R e;
  e.GetMin();
  e.GetLength();
  EXPECT_EQ(rec.Count(), 2u);
  EXPECT_TRUE(rec.Has("!IsEmpty()"));
}

}  // namespace
