// Checks whose condition text is part of the behaviour report that text even
// where a faster test stands in for the condition as written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolyArc.h"

namespace geom {
namespace {

TEST(ConditionTexts, FastChecksReportTheTextsTheyStandFor) {
  const PolyArc square(k_Closed, std::vector<Point>{Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1)});
  const Polygon polygon(square, true);
  struct Row {
    const char* name;
    std::function<void()> provoke;
    const char* text;
  };
  const Row rows[] = {
      {"a contour of no vertices", [] { EXPECT_TRUE(PolyArc(k_Closed, std::vector<Point>{}).empty()); },
       "vertices.size() > 0"},
      {"an edge walk with an unknown filter mode",
       [&] {
         int n = 0;
         for (auto i = square.GetEdgesBegin(7, Box(5, 5, 6, 6));
              i != square.GetEdgesEnd(); ++i)
           ++n;
         EXPECT_EQ(n, 4);  // treated as mode 2: no edge lies inside that box
       },
       "filter_mode == base::k_SkipInside"},
      {"the relation to a point with a negative accuracy",
       [&] { EXPECT_EQ(polygon.GetRelationTo(Point(0.5, 0.5), Unit(-1)), k_OtherInsideThis); }, "accuracy >= 0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AssertRecorder rec;
    row.provoke();
    EXPECT_EQ(rec.Conditions(), std::vector<std::string>{row.text});
  }
}

}  // namespace
}  // namespace geom
