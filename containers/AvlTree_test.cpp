#include "containers/AvlTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"

namespace {

// Payload whose `sum` the update callback keeps equal to the sum of the
// values in the node's subtree: a wrong or missed callback shows as a bad sum.
struct Summed {
  int value = 0;
  long long sum = 0;
  Summed(int v = 0) : value(v) {}  // NOLINT: implicit on purpose for tables
  bool operator==(const Summed& o) const { return value == o.value; }
};
using SumTree = AvlTree<Summed>;

std::vector<int>* g_CallbackLog = nullptr;

void SumCallback(const SumTree::Iterator& it) {
  long long s = it->value;
  SumTree::Iterator l = it.GetLeftChild();
  SumTree::Iterator r = it.GetRightChild();
  if (l.m_CurrentNode) s += l->sum;
  if (r.m_CurrentNode) s += r->sum;
  it->sum = s;
  if (g_CallbackLog) g_CallbackLog->push_back(it->value);
}

struct CallbackLog {
  std::vector<int> log;
  CallbackLog() { g_CallbackLog = &log; }
  ~CallbackLog() { g_CallbackLog = nullptr; }
};

// Every node's subtree sum matches its subtree, and no update flag is left.
bool SumsHold(const AvlNode* n, long long& sum) {
  sum = 0;
  if (!n) return true;
  long long ls = 0;
  long long rs = 0;
  if (!SumsHold(n->GetLeft(), ls) || !SumsHold(n->GetRight(), rs)) return false;
  const Summed& d = static_cast<const SumTree::Node*>(n)->m_Data;
  sum = d.value + ls + rs;
  return d.sum == sum && !n->NeedsUpdate();
}

// Parent, side and sibling of every node agree with its parent's children.
bool RelationsHold(const AvlNode* n) {
  if (!n) return true;
  const AvlNode* l = n->GetLeft();
  const AvlNode* r = n->GetRight();
  for (const AvlNode* c : {l, r}) {
    if (c && (c->GetParent() != n || c->IsLeft() != (c == l))) return false;
  }
  if (l && l->GetSibling() != r) return false;
  if (r && r->GetSibling() != l) return false;
  return RelationsHold(l) && RelationsHold(r);
}

// The tree against the reference sequence: structure, order both ways,
// positions, indices and the callback-maintained sums.
void ExpectMatches(const SumTree& t, const std::vector<int>& ref) {
  ASSERT_TRUE(t.CheckTree());
  ASSERT_TRUE(RelationsHold(t.GetRootNode()));
  if (t.GetRootNode()) {
    ASSERT_EQ(t.GetRootNode()->GetSibling(), nullptr);
  }
  ASSERT_EQ(t.GetCount(), static_cast<int>(ref.size()));
  ASSERT_EQ(t.IsEmpty(), ref.empty());
  std::vector<int> fwd;
  for (const Summed& s : t) fwd.push_back(s.value);
  ASSERT_EQ(fwd, ref);
  if (!ref.empty()) {
    std::vector<int> back;
    for (SumTree::Iterator it = t.End() + (-1);; --it) {
      back.push_back(it->value);
      if (it == t.Begin()) break;
    }
    std::reverse(back.begin(), back.end());
    ASSERT_EQ(back, ref);
  }
  int k = 0;
  for (SumTree::Iterator it = t.Begin(); it != t.End(); ++it, ++k) ASSERT_EQ(it.GetIndex(), k);
  long long sum = 0;
  ASSERT_TRUE(SumsHold(t.GetRootNode(), sum));
}

TEST(AvlNode, FlagWordFieldsAreIndependent) {
  struct Case {
    bool is_left;
    int balance;
    std::int32_t count;
    bool update;
  };
  const Case cases[] = {
      {false, 0, 1, true},
      {true, -1, 2, false},
      {true, 1, 12345, true},
      {false, -2, AvlNode::k_MaxSubTreeCount, true},
      {true, 2, AvlNode::k_MaxSubTreeCount, false},
      {true, -2, 1 << 25, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.is_left << " " << c.balance << " " << c.count << " " << c.update);
    AvlNode n;
    n.SetFlagWord(0);
    n.SetSubTreeNodesCount(c.count);
    n.SetBalance(c.balance);
    n.SetIsLeft(c.is_left);
    if (c.update) n.SetNeedsUpdate();
    EXPECT_EQ(n.IsLeft(), c.is_left);
    EXPECT_EQ(n.GetBalance(), c.balance);
    EXPECT_EQ(n.GetSubTreeNodesCount(), c.count);
    EXPECT_EQ(n.NeedsUpdate(), c.update);
    // Rewriting one field leaves the others alone.
    n.SetBalance(-c.balance);
    EXPECT_EQ(n.GetSubTreeNodesCount(), c.count);
    EXPECT_EQ(n.IsLeft(), c.is_left);
    EXPECT_EQ(n.NeedsUpdate(), c.update);
  }
}

TEST(AvlNode, ResetAndFreedPatterns) {
  AvlNode n;
  EXPECT_EQ(n.GetFlagWord(), 0x80000010u);
  n.SetIsLeft(true);
  n.SetBalance(-1);
  n.SetSubTreeNodesCount(7);
  n.Reset();
  EXPECT_EQ(n.GetFlagWord(), 0x80000011u);  // m_IsLeft survives a reset
  n.MarkFreed();
  EXPECT_EQ(n.GetFlagWord(), 0xFFFCFC71u);
  EXPECT_TRUE(n.IsFreed());
  EXPECT_EQ(n.GetSubTreeNodesCount(), -12345);  // no live node has a negative count
  EXPECT_EQ(n.GetBalance(), 0);
  // The header is three links (first child, right child, parent)
  // and one 32-bit word on any pointer width.
  EXPECT_LE(sizeof(AvlNode), 4 * sizeof(void*));
}

// Seeded random edits checked against a std::vector after every step.
TEST(AvlTree, MatchesReferenceSequenceUnderRandomEdits) {
  for (unsigned seed : {1u, 7u, 2024u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    SumTree t(&SumCallback);
    std::vector<int> ref;
    int next_value = 0;
    for (int step = 0; step < 1500; ++step) {
      const int n = static_cast<int>(ref.size());
      const int op = static_cast<int>(rng() % 10);
      auto pick = [&](int bound) { return static_cast<int>(rng() % static_cast<unsigned>(bound)); };
      if (op <= 3 || n == 0) {
        // Insert before or after a random position (End included).
        const int k = pick(n + 1);
        const int v = next_value++;
        if (rng() % 2) {
          SumTree::Iterator it = t.InsertBefore(t.GetAt(k), v);
          ASSERT_EQ(it.GetIndex(), k);
          ref.insert(ref.begin() + k, v);
        } else {
          SumTree::Iterator it = t.InsertAfter(t.GetAt(k), v);
          const int at = (k == n) ? 0 : k + 1;  // after End is first
          ASSERT_EQ(it.GetIndex(), at);
          ref.insert(ref.begin() + at, v);
        }
      } else if (op <= 6) {
        const int k = pick(n);
        SumTree::Iterator next = t.Erase(t.GetAt(k));
        ref.erase(ref.begin() + k);
        if (k == n - 1) ASSERT_TRUE(next == t.End());
        else ASSERT_EQ(next->value, ref[k]);
      } else if (op == 7) {
        // Positional steps from a random position, both directions.
        const int k = pick(n);
        const int j = pick(2 * n + 1) - n;
        SumTree::Iterator it = t.GetAt(k) + j;
        if (k + j < 0 || k + j >= n) ASSERT_TRUE(it == t.End());
        else ASSERT_EQ(it->value, ref[k + j]);
        const int back = pick(n) + 1;
        SumTree::Iterator from_end = t.End() + (-back);
        ASSERT_EQ(from_end->value, ref[n - back]);
      } else if (op == 8) {
        t.Reverse(true);
        std::reverse(ref.begin(), ref.end());
      } else {
        SumTree copy(t);
        ASSERT_TRUE(copy == t);
        ExpectMatches(copy, ref);
        if (n > 0) {
          // The copy keeps the shape: same root position and balances.
          EXPECT_EQ(copy.GetRootNode()->GetIndex(), t.GetRootNode()->GetIndex());
          EXPECT_EQ(copy.GetRootNode()->GetBalance(), t.GetRootNode()->GetBalance());
          copy.Erase(copy.Begin());
          EXPECT_FALSE(copy == t);
        }
      }
      ExpectMatches(t, ref);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(AvlTree, BuildGivesBalancedTreeInOrder) {
  struct Case {
    int n;
    int root_index;
    int root_balance;
    int height;
  };
  const Case cases[] = {{0, -1, 0, 0}, {1, 0, 0, 1}, {2, 1, -1, 2}, {3, 1, 0, 2}, {7, 3, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    CallbackLog calls;
    SumTree t(&SumCallback);
    std::vector<Summed> elements;
    std::vector<int> ref;
    for (int i = 0; i < c.n; ++i) {
      elements.push_back(i);
      ref.push_back(i);
    }
    t.Build(elements);
    ExpectMatches(t, ref);
    EXPECT_EQ(static_cast<int>(calls.log.size()), c.n);  // every node once
    if (c.n == 0) continue;
    EXPECT_EQ(t.GetRootNode()->GetIndex(), c.root_index);
    EXPECT_EQ(t.GetRootNode()->GetBalance(), c.root_balance);
    EXPECT_EQ(t.GetRootNode()->GetHeight(), c.height);
    if (c.n == 2) {
      EXPECT_NE(t.GetRootNode()->GetLeft(), nullptr);
      EXPECT_EQ(t.GetRootNode()->GetRight(), nullptr);
    }
    if (c.n == 7) {
      EXPECT_EQ(calls.log, (std::vector<int>{0, 2, 1, 4, 6, 5, 3}));  // post-order
    }
  }
}

TEST(AvlTree, BuildLaysNodesOutInSequenceOrder) {
  AvlTree<int> t;
  std::vector<int> elements(1000);
  for (int i = 0; i < 1000; ++i) elements[i] = i;
  t.Build(elements);
  ASSERT_TRUE(t.IsInPoolOrder());
  const auto* first = static_cast<const AvlTree<int>::Node*>(t.GetFirstNode());
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(first[i].m_Data, i);
  // One more node comes from a second chunk.
  t.PushBack(1000);
  EXPECT_FALSE(t.IsInPoolOrder());
  EXPECT_TRUE(t.CheckTree());
}

TEST(AvlTree, CallbackRunsOnChangedPathChildrenFirst) {
  SumTree t(&SumCallback);
  std::vector<Summed> elements;
  for (int i = 0; i < 7; ++i) elements.push_back(i);
  t.Build(elements);
  CallbackLog calls;
  t.PushBack(Summed(7));  // no rotation: the path 7, 6, 5, 3
  EXPECT_EQ(calls.log, (std::vector<int>{7, 6, 5, 3}));
  calls.log.clear();
  t.PushBack(Summed(8));  // 6 tips to +2 and rotates under 5: 7 becomes the subtree root
  EXPECT_EQ(calls.log, (std::vector<int>{6, 8, 7, 5, 3}));
  calls.log.clear();
  t.Erase(t.GetAt(0));  // leaf 0 goes; only 1 and the root are refreshed
  EXPECT_EQ(calls.log, (std::vector<int>{1, 3}));
  long long sum = 0;
  EXPECT_TRUE(SumsHold(t.GetRootNode(), sum));
}

TEST(AvlTree, RemovalPromotesNeighbourFromTallerSide) {
  struct Case {
    int n;        // built from 0..n-1
    bool push;    // then one more appended
    int removed;  // the root's value
    int new_root;
  };
  // n=4: root 2 has balance -1: its predecessor 1 takes its place.
  // n=3: root 1 balanced: its successor 2. n=3 plus one: balance +1: successor.
  const Case cases[] = {{4, false, 2, 1}, {3, false, 1, 2}, {3, true, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    AvlTree<int> t;
    std::vector<int> elements;
    for (int i = 0; i < c.n; ++i) elements.push_back(i);
    t.Build(elements);
    if (c.push) t.PushBack(c.n);
    ASSERT_EQ(static_cast<AvlTree<int>::Node*>(t.GetRootNode())->m_Data, c.removed);
    t.Erase(t.GetAt(c.removed));
    EXPECT_TRUE(t.CheckTree());
    EXPECT_EQ(static_cast<AvlTree<int>::Node*>(t.GetRootNode())->m_Data, c.new_root);
  }
}

TEST(AvlTree, EndPositionArithmetic) {
  AvlTree<int> t;
  for (int i = 0; i < 5; ++i) t.PushBack(i);
  EXPECT_EQ(*(t.End() + (-1)), 4);
  EXPECT_EQ(*(t.End() - 5), 0);
  EXPECT_TRUE(t.Erase(t.End() + (-1)) == t.End());  // erasing the last gives End
  EXPECT_EQ(*(t.Begin() + 3), 3);
  EXPECT_TRUE(t.Begin() + 4 == t.End());
  EXPECT_TRUE(t.GetAt(3) + (-3) == t.Begin());
  EXPECT_TRUE(t.GetAt(1) < t.GetAt(2));
  AssertRecorder rec;
  EXPECT_TRUE(t.End() + 2 == t.End());
  EXPECT_TRUE(rec.Has("incr < 0"));
  EXPECT_TRUE(t.End() + (-9) == t.End());
  EXPECT_TRUE(rec.Has("ret.m_CurrentNode"));
}

TEST(AvlTree, RefusesForeignNodesAndBuildOnFilledTree) {
  AvlTree<int> a;
  AvlTree<int> b;
  for (int i = 0; i < 4; ++i) {
    a.PushBack(i);
    b.PushBack(10 + i);
  }
  AssertRecorder rec;
  a.EraseNode(b.GetAt(1).GetNode());
  EXPECT_TRUE(rec.Has("node->_getRoot() == m_RootNode"));
  EXPECT_EQ(a.GetCount(), 4);
  EXPECT_EQ(b.GetCount(), 4);
  EXPECT_TRUE(a.CheckTree() && b.CheckTree());
  std::vector<int> more{1, 2};
  a.Build(more);
  EXPECT_TRUE(rec.Has("IsEmpty()"));
  EXPECT_EQ(a.GetCount(), 4);
  a.Erase(b.Begin());
  EXPECT_TRUE(rec.Has("i.m_TreePtr == this"));
  EXPECT_EQ(a.GetCount(), 4);
}

TEST(AvlTree, CheckSubTreeReportsFirstFault) {
  AvlTree<int> t;
  for (int i = 0; i < 3; ++i) t.PushBack(i);
  t.GetRootNode()->SetBalance(1);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(t.CheckTree());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Height difference: 0 !=  balance:1\n");
  t.GetRootNode()->SetBalance(0);
  t.GetRootNode()->SetSubTreeNodesCount(5);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(t.CheckTree());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Count difference: 3 !=  balance:5\n");
  t.GetRootNode()->SetSubTreeNodesCount(3);
  EXPECT_TRUE(t.CheckTree());
}

TEST(AvlTree, DumpDrawsTreeSideways) {
  AvlTree<int> t;
  std::ostringstream empty;
  AvlNode::DumpSubTree(empty, t.GetRootNode());
  EXPECT_EQ(empty.str(), "\n------------------\n < Empty Tree >\n");
  for (int i = 0; i < 3; ++i) t.PushBack(i);
  std::ostringstream os;
  AvlNode::DumpSubTree(os, t.GetRootNode());
  auto addr = [&](int k) {
    std::ostringstream a;
    a << static_cast<const void*>(t.GetAt(k).GetNode());
    return a.str();
  };
  const std::string pad(10, ' ');
  EXPECT_EQ(os.str(), "\n------------------\n" + pad + " C=1 D=" + addr(2) + "\n _______/\n  C=3 D=" + addr(1) +
                          "\n ~~~~~~~\\\n" + pad + " C=1 D=" + addr(0) + "\n");
}

TEST(AvlTree, NodesComeFromDoublingPool) {
  AvlTree<int> t;
  for (int i = 0; i < 5; ++i) t.PushBack(i);
  const auto& pool = t.GetPool();
  EXPECT_EQ(pool.GetChunkCount(), 2);
  EXPECT_EQ(pool.GetChunkCapacity(0), 8);
  EXPECT_EQ(pool.GetChunkCapacity(1), 4);
  EXPECT_EQ(pool.GetUsedBlocks(), 5);
  void* freed = t.GetAt(2).GetNode();
  t.Erase(t.GetAt(2));
  EXPECT_EQ(pool.GetUsedBlocks(), 4);
  EXPECT_EQ(static_cast<void*>(t.InsertAfter(t.Begin(), 9).GetNode()), freed);
  AvlTree<int> copy(t);
  EXPECT_EQ(copy.GetPool().GetChunkCount(), 1);
  EXPECT_EQ(copy.GetPool().GetChunkCapacity(0), 5);  // first chunk as large as the source
  EXPECT_TRUE(copy == t);
}

TEST(AvlTree, LowerBoundOnSortedSequence) {
  AvlTree<int> t;
  std::vector<int> v;
  for (int i = 0; i < 100; ++i) v.push_back(2 * i);
  t.Build(v);
  auto less = [](int a, int b) { return a < b; };
  EXPECT_EQ(*t.LowerBound(10, less), 10);
  EXPECT_EQ(*t.LowerBound(11, less), 12);
  EXPECT_EQ(*t.LowerBound(-5, less), 0);
  EXPECT_TRUE(t.LowerBound(199, less) == t.End());
}

// Elements that own heap memory are destroyed on erase, clear and destruction
// (ASan reports any leak), and a copy is deep.
TEST(AvlTree, OwnsElementsCleanly) {
  AvlTree<std::string> t;
  for (int i = 0; i < 50; ++i) t.PushBack(std::string(40, static_cast<char>('a' + i % 26)));
  AvlTree<std::string> copy(t);
  for (int i = 0; i < 20; ++i) t.Erase(t.GetAt(i));
  EXPECT_EQ(t.GetCount(), 30);
  EXPECT_EQ(copy.GetCount(), 50);
  copy = t;
  EXPECT_TRUE(copy == t);
  t.Clear();
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_EQ(t.GetPool().GetUsedBlocks(), 0);
}

// The node's count checks report the texts of the count field they guard.
TEST(AvlNode, CountChecksReportTheirTexts) {
  AvlNode one;  // a fresh node is a tree of one
  AvlNode none;
  none.SetSubTreeNodesCount(0);
  struct Row {
    std::function<void()> provoke;
    const char* text;
  };
  const Row rows[] = {
      {[&] { EXPECT_EQ(one.GetNodeAt(1), nullptr); }, "j < m_SubTreeNodesCount"},
      {[&] { AvlNode::InvalidatePathToRoot(&none); }, "n->m_SubTreeNodesCount > 0"},
      {[&] { none.InvalidateSubTree(); }, "this->m_SubTreeNodesCount > 0"},
  };
  for (const Row& row : rows) {
    AssertRecorder rec;
    row.provoke();
    EXPECT_EQ(rec.Conditions(), std::vector<std::string>{row.text});
  }
  AssertRecorder rec;
  EXPECT_EQ(one.GetNodeAt(0), &one);
  EXPECT_EQ(rec.Count(), 0u);
}

}  // namespace
