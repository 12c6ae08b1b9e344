// Change records against a plain model: a vector searched from the front.
#include "host/viewkit/QuorraCommandInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

void AddOnce(std::vector<int>& v, int id) {
  if (std::find(v.begin(), v.end(), id) == v.end()) v.push_back(id);
}

bool Lists(const std::vector<int>& v, int id) {
  return std::find(v.begin(), v.end(), id) != v.end() ||
         std::find(v.begin(), v.end(), QuorraCommandInfo::k_AllElements) != v.end();
}

// How the IDs of a run are drawn: small repeated numbers, numbers spread so
// widely that the early ones lie far beyond what a short list keeps as bits
// and move over as the lists grow, and numbers climbing in steps of one word.
struct IDRun {
  const char* name;
  int steps;
  int (*draw)(std::mt19937& rng, int step);
};

const IDRun k_Runs[] = {
    {"small", 300, [](std::mt19937& rng, int) { return static_cast<int>(rng() % 60); }},
    {"spread", 3000,
     [](std::mt19937& rng, int) {
       const unsigned r = rng() % 100;
       if (r < 3) return -1 - static_cast<int>(rng() % 5);         // negative numbers
       if (r < 6) return 1'000'000'000 + static_cast<int>(rng() % 5);  // far out
       return static_cast<int>(rng() % 40'000);
     }},
    {"climbing", 3000, [](std::mt19937& rng, int step) { return 64 * step + static_cast<int>(rng() % 3) - 1; }},
};

TEST(QuorraCommandInfo, ListsAgreeWithPlainVectors) {
  for (const IDRun& run : k_Runs)
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(testing::Message() << run.name << " seed " << seed);
    std::mt19937 rng(seed);
    QuorraCommandInfo a(1, 0), b(2, 0);
    std::vector<int> refNew, refEdited, refOtherNew;
    for (int step = 0; step < run.steps; ++step) {
      // Now and then "every element".
      const int id = rng() % 50 == 0 ? QuorraCommandInfo::k_AllElements : run.draw(rng, step);
      switch (rng() % 4) {
        case 0: a.AddNewElement(id); AddOnce(refNew, id); break;
        case 1: a.AddEditedElement(id); AddOnce(refEdited, id); break;
        case 2: b.AddNewElement(id); AddOnce(refOtherNew, id); break;
        default:
          EXPECT_EQ(a.IsNewElement(id), Lists(refNew, id));
          EXPECT_EQ(a.IsEditedElement(id), Lists(refEdited, id));
          EXPECT_FALSE(a.IsDeletedElement(id));
      }
    }
    EXPECT_EQ(a.GetNewElements(), refNew);
    EXPECT_EQ(a.GetEditedElements(), refEdited);

    // A clone keeps answering like the original; merging unites in order.
    std::unique_ptr<QuorraCommandInfo> copy = a.CloneInfo();
    copy->MergeInfo(b);
    for (int id : refOtherNew) AddOnce(refNew, id);
    EXPECT_EQ(copy->GetNewElements(), refNew);
    EXPECT_EQ(copy->GetInfoType(), 3);
    std::vector<int> probes = refNew;
    for (int id = -3; id < 62; ++id) probes.push_back(id);
    for (int id : refOtherNew) probes.push_back(id + 1);
    for (int id : probes) EXPECT_EQ(copy->IsNewElement(id), Lists(refNew, id)) << id;
    EXPECT_EQ(a.HasElements(), !refNew.empty() || !refEdited.empty());
  }
}

}  // namespace
