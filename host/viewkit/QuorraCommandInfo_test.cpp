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

TEST(QuorraCommandInfo, ListsAgreeWithPlainVectors) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    QuorraCommandInfo a(1, 0), b(2, 0);
    std::vector<int> refNew, refEdited, refOtherNew;
    for (int step = 0; step < 300; ++step) {
      // Mostly small numbers (repeats); now and then "every element".
      const int id = rng() % 50 == 0 ? QuorraCommandInfo::k_AllElements : static_cast<int>(rng() % 60);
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
    for (int id = -3; id < 62; ++id) EXPECT_EQ(copy->IsNewElement(id), Lists(refNew, id)) << id;
    EXPECT_EQ(a.HasElements(), !refNew.empty() || !refEdited.empty());
  }
}

}  // namespace
