// Checks whose condition text is part of the behaviour report that text even
// where a faster test stands in for the condition as written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/PolyArc.h"

namespace geom {
namespace {

TEST(ConditionTexts, FastChecksReportTheTextsTheyStandFor) {
  struct Row {
    const char* name;
    std::function<void()> provoke;
    const char* text;
  };
  const Row rows[] = {
      {"a contour of no vertices", [] { EXPECT_TRUE(PolyArc(k_Closed, std::vector<Point>{}).empty()); },
       "vertices.size() > 0"},
      {"an append to a sequence whose last joint is open",
       [] {
         std::vector<Arc> seq = {Arc(Point(0, 0), Point(1, 0)), Arc(Point(2, 0), Point(2, 1))};
         AppendToArcSequence_G(seq, Arc(Point(2, 1), Point(3, 1)));
         EXPECT_EQ(seq.size(), 3u);
       },
       "IsPolyArcSequence_G (to, k_Open)"},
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
