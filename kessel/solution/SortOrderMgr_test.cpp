/*
 * Exercises the order manager through a fake product whose ids and names each test sets directly.
 * Orders enter through SetSortOrder or a parsed block, and the tests compare the stored lists or
 * the permutations, names and matrices derived from them. The table-driven tests build a new
 * manager for each case, so no order carries over from one to the next.
 */
#include "kessel/solution/SortOrderMgr.h"

#include <gtest/gtest.h>

#include "host/plinth/Assert.h"
#include "host/viewkit/QuorraCommand.h"

namespace {

// A product whose group "Ports" lists ids with names.
class FakeOrder : public SortOrderMgr {
public:
  FakeOrder() : SortOrderMgr(L"S") {}
  std::map<long, AString> names;
  std::vector<long> ids;  // the group's current ids, in the product's order
  int changed = 0;
  bool GetIDName(long id, AString& name) override {
    auto it = names.find(id);
    if (it == names.end()) return false;
    name = it->second;
    return true;
  }
  // Ignores the group name, so all groups share one id list. Read and UpdateSortOrder ask for no
  // names, which is why tests of those set only ids.
  void GetGroupIDs(std::vector<long>& out, const AString&) override { out = ids; }
  void OnSortOrderChanged(QuorraCommand*) override { ++changed; }
  void Set(std::vector<std::pair<long, const wchar_t*>> items) {
    names.clear();
    ids.clear();
    for (auto& [id, n] : items) {
      names[id] = n;
      ids.push_back(id);
    }
  }
};

// An absent group and a group with an empty order both come back empty.
std::vector<long> Stored(const SortOrderMgr& m, const AString& group) {
  std::vector<long> out;
  m.GetSortOrder(out, group);
  return out;
}

TEST(SortOrderMgr, ReadKeepsCurrentIdsOnceAndSkipsWhatIsNoOrder) {
  FakeOrder m;
  m.ids = {3, 7, 8};
  io::CBlock b;
  ASSERT_EQ(io::CBlock::Unpack(L"$begin 'x'\n\tPorts[7, 3, 7, 9]\n\tModes[-1]\n\tLone[42]\n\tName='not an order'\n"
                               L"\tTexts['a', 'b']\n\tports[3, 8]\n$end 'x'\n",
                               b),
            0);
  EXPECT_EQ(m.Read(b), 0);
  // The entry already present shows that group names are appended, not assigned.
  std::vector<AString> groups{L"first"};
  m.GetGroupNames(groups);
  EXPECT_EQ(groups, (std::vector<AString>{L"first", L"Lone", L"Modes", L"Ports"}));
  // The later "ports" replaced the value of "Ports" (one group, first spelling kept).
  EXPECT_EQ(Stored(m, L"PORTS"), (std::vector<long>{3, 8}));
  EXPECT_TRUE(m.IsSortInAlphaNumeric(L"modes"));
  // 42 is not a current id, yet it stays: lists of one value are not filtered.
  EXPECT_EQ(Stored(m, L"Lone"), std::vector<long>{42});

  io::CBlock again;
  ASSERT_EQ(io::CBlock::Unpack(L"$begin 'x'\n\tPorts[7, 3, 7, 9]\n$end 'x'\n", again), 0);
  m.Read(again);
  // Of 7, 3, 7, 9 the repeated 7 and the unlisted 9 go. The block replaces all orders, so Lone and
  // Modes are missing from the written form below.
  EXPECT_EQ(Stored(m, L"Ports"), (std::vector<long>{7, 3}));
  io::CBlock written;
  m.Write(written);
  EXPECT_EQ(written.Pack(), L"$begin ''\n\tPorts[7, 3]\n$end ''\n");
}

TEST(SortOrderMgr, AnAbsentGroupIsReportedAndAlphanumeric) {
  AssertRecorder asserts;
  FakeOrder m;
  EXPECT_TRUE(m.IsSortInAlphaNumeric(L"Nope"));
  EXPECT_TRUE(asserts.Has("0"));
}

TEST(SortOrderMgr, OrdersAreWholePermutations) {
  struct Case {
    const char* what;
    std::vector<long> stored;  // empty: alphanumeric
    std::vector<long> order;
    bool needed;
  };
  // Product order: 10 "P10", 2 "p2", 5 "P1", 9 "Q", 4 "P1" (a name twice).
  const std::vector<Case> cases = {
      {"alphanumeric: digit runs by value, case folded, equal names by position", {}, {2, 4, 1, 0, 3}, true},
      {"user order naming every id", {9, 4, 5, 2, 10}, {3, 4, 2, 1, 0}, true},
      {"a shorter user order: the rest follow alphanumerically", {9}, {3, 2, 4, 1, 0}, true},
      {"ids no longer listed and repeats are left out", {77, 9, 9, 10}, {3, 0, 2, 4, 1}, true},
      {"the product's own order", {10, 2, 5, 9, 4}, {0, 1, 2, 3, 4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeOrder m;
    m.Set({{10, L"P10"}, {2, L"p2"}, {5, L"P1"}, {9, L"Q"}, {4, L"P1"}});
    m.SetSortOrder(c.stored.empty() ? SortOrderMgr::GetAlphaNumericMarker() : c.stored, L"Ports");
    // The leading -5 must survive, since GetOrder appends to what the caller passes.
    std::vector<long> order{-5};
    EXPECT_EQ(m.GetOrder(order, L"Ports"), c.needed);
    std::vector<long> expected{-5};
    expected.insert(expected.end(), c.order.begin(), c.order.end());
    EXPECT_EQ(order, expected);
    std::map<long, int> positions;
    EXPECT_EQ(m.GetPositionMap(positions, L"Ports"), c.needed);
    if (c.needed) {
      ASSERT_EQ(positions.size(), 5u);
      // The map is the inverse of the order: in the first case position 2 comes first, so
      // positions[2] is 0.
      for (int k = 0; k < 5; ++k) EXPECT_EQ(positions[c.order[static_cast<size_t>(k)]], k);
    }
  }
}

TEST(SortOrderMgr, NamesAndMatricesFollowTheOrder) {
  FakeOrder m;
  m.Set({{1, L"A"}, {2, L"B"}, {3, L"C"}});
  m.SetSortOrder({3, 1}, L"Ports");  // C, A, then B
  std::vector<AString> names{L"A", L"B", L"C", L"Other"};
  EXPECT_TRUE(m.SortNames(names, L"Ports"));
  EXPECT_EQ(names, (std::vector<AString>{L"C", L"A", L"B"}));

  // One row and one column more than the group has items, to show that only the leading 3 by 3
  // block moves. Each element holds its own original indexes, so mat[0][1] must end as (2, 0).
  cmat mat(4, 4);
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 4; ++j) mat[i][j] = {double(i), double(j)};
  EXPECT_TRUE(m.ReorderMatrix(mat, L"Ports"));
  const long order[] = {2, 0, 1};
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = 0; j < 3; ++j) EXPECT_EQ(mat[i][j], std::complex<double>(double(order[i]), double(order[j])));
  EXPECT_EQ(mat[3][3], std::complex<double>(3, 3));
  // Row 0 took its first three values from row 2, but its fourth column lies outside the group and
  // keeps its own.
  EXPECT_EQ(mat[0][3], std::complex<double>(0, 3));

  // A matrix smaller than the group is refused, untouched.
  cmat small(2, 2, {1, 1});
  const cmat before = small;
  EXPECT_FALSE(m.ReorderMatrix(small, L"Ports"));
  EXPECT_EQ(small, before);

  // No reordering needed: everything untouched.
  m.SetSortOrder({1, 2, 3}, L"Ports");
  // The answer depends on the group's order against the product's, not on the names passed in, so
  // B, A stays as it is.
  std::vector<AString> same{L"B", L"A"};
  EXPECT_FALSE(m.SortNames(same, L"Ports"));
  EXPECT_EQ(same, (std::vector<AString>{L"B", L"A"}));
}

TEST(SortOrderMgr, UpdateSortOrderFollowsTheProductsItems) {
  struct Case {
    const char* what;
    std::vector<long> now;
    SortOrderMgr::IDChanges changes;
    std::vector<long> after;
  };
  // Each case starts from the stored order {3, 1, 2}, and the changes are listed as added,
  // deleted, changed. In the fourth, 3 has left and 5 has joined: 3 is erased, giving {1, 2}, and
  // 5 goes to the end.
  const std::vector<Case> cases = {
      {"nothing to do", {1, 2, 3}, {{}, {}, {}}, {3, 1, 2}},
      {"added", {1, 2, 3, 4}, {{4}, {}, {}}, {3, 1, 2, 4}},
      {"deleted", {1, 3}, {{}, {2}, {}}, {3, 1}},
      {"changed into the group and out of it", {1, 2, 5}, {{}, {}, {3, 5}}, {1, 2, 5}},
      {"an added id already listed: unchanged", {1, 2, 3}, {{1}, {}, {}}, {3, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeOrder m;
    m.ids = c.now;
    m.SetSortOrder({3, 1, 2}, L"Ports");
    // A concrete command is needed because a null one would skip the step that saves the store for
    // undo.
    class Cmd : public QuorraCommand {
    public:
      Cmd() : QuorraCommand(nullptr, nullptr) {}
      bool DoIt() override { return true; }
    } cmd;
    EXPECT_TRUE(m.UpdateSortOrder(&cmd, c.changes, L"Ports"));
    EXPECT_EQ(Stored(m, L"Ports"), c.after);
  }
  // An alphanumeric group stores nothing per item.
  FakeOrder alpha;
  alpha.ids = {1};
  alpha.SetSortOrder(SortOrderMgr::GetAlphaNumericMarker(), L"Ports");
  // The marker makes the method return before it compares any ids, so the added id 1 does not turn
  // the group into a user order.
  EXPECT_TRUE(alpha.UpdateSortOrder(nullptr, {{1}, {}, {}}, L"Ports"));
  EXPECT_TRUE(alpha.IsSortInAlphaNumeric(L"Ports"));
}

}  // namespace
