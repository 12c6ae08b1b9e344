/*
 * Checks the lookup of problem types in both directions, and that refreshes are recorded, refused
 * dialogs are not, and records can be cleared.
 */
#include "host/appframe/DisplayItemsManager.h"

#include <gtest/gtest.h>

TEST(DisplayItemsManager, ProblemTypesByNameAndIndex) {
  DisplayItemsManager dim;
  dim.SetProblemTypes({L"Modal", L"Terminal"});
  EXPECT_EQ(dim.GetProblemType(L"terminal"), 1);
  EXPECT_EQ(dim.GetProblemType(L"MODAL"), 0);
  // An unknown name and an empty one both have to give -1.
  EXPECT_EQ(dim.GetProblemType(L"Eigen"), -1);
  EXPECT_EQ(dim.GetProblemType(L""), -1);
  EXPECT_EQ(dim.GetProblemTypeStr(1), AString(L"Terminal"));
  EXPECT_TRUE(dim.GetProblemTypeStr(-1).IsEmpty());
  // With two types the valid indexes are 0 and 1, so 2 is the first one past the end.
  EXPECT_TRUE(dim.GetProblemTypeStr(2).IsEmpty());
}

TEST(DisplayItemsManager, RecordsRefreshesAndViewDialogs) {
  DisplayItemsManager dim;
  SolutionVariationKey key(3, L"x='1mm'", id::invalidID, id::invalidID);
  dim.RefreshDisplayItem(L"Profile", key, -1);
  ASSERT_EQ(dim.GetRefreshes().size(), 1u);
  EXPECT_EQ(dim.GetRefreshes()[0].label, AString(L"Profile"));
  EXPECT_TRUE(dim.GetRefreshes()[0].key == key);
  // A call without an instance has to fail and leave no record.
  EXPECT_FALSE(dim.CreateViewDialog(nullptr, key, 7, true));
  EXPECT_TRUE(dim.GetViewDialogs().empty());
  dim.ClearRecords();
  EXPECT_TRUE(dim.GetRefreshes().empty());
}
