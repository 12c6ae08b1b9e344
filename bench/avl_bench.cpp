// AvlTree against std::set on 10^6 integer elements kept in sorted order. The
// AVL tree is a sequence, so "find" descends by comparing elements
// (LowerBound) and "insert" puts each key at its lower bound. Our nodes come
// from a per-tree pool, so std::pmr::set on a pool resource is also measured
// (the fair peer for a pooled tree). Positional access is measured against the
// order-statistics tree of GNU pb_ds, the library a user would pick for it
// (and a sorted vector as the floor).
#include <algorithm>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <memory_resource>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "bench/PeerRatio.h"
#include "containers/AvlTree.h"

namespace {

// Measures insertion, lookup, erasure, positional access, index queries and in-order walks on a
// million ints. The inputs are shared lists with fixed seeds, each built once on first use, so
// competing containers get the same keys and queries in the same order. Lookup and walk cases fill
// their container before the loop and time only the queries, while insert and erase cases need a
// new container per iteration and pause the clock around the work that is not measured. Query
// results are added up and compared with a sum computed from the inputs alone, so a container that
// answers wrongly fails its run.
constexpr int k_N = 1000000;

const std::vector<int>& Keys() {  // 0, 2, 4, ... in random order
  static const std::vector<int> keys = [] {
    std::vector<int> k(k_N);
    // Doubling makes an element differ from its position (except at 0), so mixing up the two
    // changes the sum. The largest key is 1,999,998, well within int.
    for (int i = 0; i < k_N; ++i) k[i] = 2 * i;
    std::shuffle(k.begin(), k.end(), std::mt19937(42));
    return k;
  }();
  return keys;
}

const std::vector<int>& Probes() {  // the same keys in another order
  static const std::vector<int> probes = [] {
    // Reordering a copy keeps every probe present exactly once, which the lookups and erasures
    // rely on. Probing in insertion order instead would tend to follow the order in which nodes
    // were allocated.
    std::vector<int> p = Keys();
    std::shuffle(p.begin(), p.end(), std::mt19937(7));
    return p;
  }();
  return probes;
}

const std::vector<int>& Positions() {
  static const std::vector<int> pos = [] {
    std::vector<int> p(k_N);
    std::mt19937 rng(3);
    // Positions lie in 0 to k_N - 1 and are drawn independently, so unlike the probes some repeat
    // and others never occur. A draw of 3,000,007 gives position 7.
    for (int& x : p) x = static_cast<int>(rng() % k_N);
    return p;
  }();
  return pos;
}

// The same ascending order that std::less<int> gives the sets, so all sides hold the same
// sequence.
const auto k_Less = [](int a, int b) { return a < b; };

// Every side runs the whole query list per iteration and adds up what it
// found; the sum must be the one the plain answer gives.
long long ProbeSum() {  // every probe is found
  // The 0LL start value makes the accumulation run in long long; the total is 999,999,000,000, far
  // beyond a 32-bit int.
  static const long long sum = std::accumulate(Probes().begin(), Probes().end(), 0LL);
  return sum;
}
long long PositionSum() {  // element at position p is 2p
  static const long long sum = 2 * std::accumulate(Positions().begin(), Positions().end(), 0LL);
  return sum;
}
long long IndexSum() {
  // The expected index is the queried position itself: key 10 has 0, 2, 4, 6 and 8 before it, so
  // its index is 5.
  static const long long sum = std::accumulate(Positions().begin(), Positions().end(), 0LL);
  return sum;
}
// Comparing the sum also uses it, so the query loops that end here need no DoNotOptimize. An error
// marks the run as failed but does not itself leave the caller's loop.
void CheckSum(benchmark::State& state, long long got, long long expected) {
  if (got != expected) state.SkipWithError("wrong answers");
}

void FillTree(AvlTree<int>& t) {
  // The lower bound is the first element not less than k, so inserting before it keeps the
  // sequence sorted: with 2 and 8 present, 6 goes in front of 8. The tree does not search for the
  // place itself, so the descent is part of the measured insertion.
  for (int k : Keys()) t.InsertBefore(t.LowerBound(k, k_Less), k);
}

// Works for any container with insert(key), here both kinds of std set and the pb_ds tree. No hint
// is passed, so each insertion searches for its place.
template <class Set>
void FillSet(Set& s) {
  for (int k : Keys()) s.insert(k);
}

using OrderTree = __gnu_pbds::tree<int, __gnu_pbds::null_type, std::less<int>, __gnu_pbds::rb_tree_tag,
                                   __gnu_pbds::tree_order_statistics_node_update>;

// A pooled std::pmr::set with its own pool, as a user would set one up.
struct PoolSet {
  // Must stay declared before the set: members are destroyed in reverse order, so the set can
  // still return its nodes to the pool. The pool is unsynchronized, so one thread at a time may
  // use it.
  std::pmr::unsynchronized_pool_resource pool;
  std::pmr::set<int> set{&pool};
};

void BM_InsertOurs(benchmark::State& state) {
  for (auto _ : state) {
    // Allocated with new so that the destruction can be placed inside the pause below; a local
    // tree would be destroyed after timing had resumed.
    auto* t = new AvlTree<int>;
    FillTree(*t);
    benchmark::DoNotOptimize(t->GetCount());
    state.PauseTiming();
    delete t;
    SettleHeap();
    // The clock must be running again before the loop takes its next step, as the library stops it
    // itself at the end.
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_InsertSet(benchmark::State& state) {
  for (auto _ : state) {
    auto* s = new std::set<int>;
    FillSet(*s);
    benchmark::DoNotOptimize(s->size());
    state.PauseTiming();
    delete s;
    SettleHeap();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_InsertPmrSet(benchmark::State& state) {
  for (auto _ : state) {
    auto* p = new PoolSet;
    FillSet(p->set);
    benchmark::DoNotOptimize(p->set.size());
    state.PauseTiming();
    // Destroys the set and then its pool, both outside the timed part.
    delete p;
    SettleHeap();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_FindOurs(benchmark::State& state) {
  AvlTree<int> t;
  FillTree(t);
  const std::vector<int>& probes = Probes();
  for (auto _ : state) {
    long long sum = 0;
    // A missing key would yield the next larger element rather than an error; the sum check is
    // what exposes that.
    for (int k : probes) sum += *t.LowerBound(k, k_Less);
    CheckSum(state, sum, ProbeSum());
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_FindSet(benchmark::State& state) {
  std::set<int> s;
  FillSet(s);
  const std::vector<int>& probes = Probes();
  for (auto _ : state) {
    long long sum = 0;
    // Dereferencing is valid only because each probe is in the set; find would return end() for an
    // absent key.
    for (int k : probes) sum += *s.find(k);
    CheckSum(state, sum, ProbeSum());
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_FindPmrSet(benchmark::State& state) {
  PoolSet p;
  FillSet(p.set);
  const std::vector<int>& probes = Probes();
  for (auto _ : state) {
    long long sum = 0;
    for (int k : probes) sum += *p.set.find(k);
    CheckSum(state, sum, ProbeSum());
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

// Both containers filled from sorted input: our balanced Build against
// std::set's hinted insertion at the end.
void BM_FindBuiltOurs(benchmark::State& state) {
  std::vector<int> sorted = Keys();
  std::sort(sorted.begin(), sorted.end());
  AvlTree<int> t;
  // Same keys and probes as BM_FindOurs, so a difference between the two comes from how the tree
  // was built, not from the queries.
  t.Build(sorted);
  const std::vector<int>& probes = Probes();
  for (auto _ : state) {
    long long sum = 0;
    for (int k : probes) sum += *t.LowerBound(k, k_Less);
    CheckSum(state, sum, ProbeSum());
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_FindBuiltSet(benchmark::State& state) {
  std::vector<int> sorted = Keys();
  std::sort(sorted.begin(), sorted.end());
  std::set<int> s;
  // Each key exceeds all earlier ones, so end() is the exact place and the insertion takes
  // amortized constant time without a descent.
  for (int k : sorted) s.insert(s.end(), k);
  const std::vector<int>& probes = Probes();
  for (auto _ : state) {
    long long sum = 0;
    for (int k : probes) sum += *s.find(k);
    CheckSum(state, sum, ProbeSum());
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_EraseOurs(benchmark::State& state) {
  for (auto _ : state) {
    // Erasing empties the tree, so every iteration needs a full one; filling it stays outside the
    // measurement.
    state.PauseTiming();
    auto* t = new AvlTree<int>;
    FillTree(*t);
    state.ResumeTiming();
    // The search is timed along with the removal, matching the sets, whose erase by key also has
    // to find the node first.
    for (int k : Probes()) t->Erase(t->LowerBound(k, k_Less));
    benchmark::DoNotOptimize(t->GetCount());
    state.PauseTiming();
    delete t;
    SettleHeap();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_EraseSet(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto* s = new std::set<int>;
    FillSet(*s);
    state.ResumeTiming();
    for (int k : Probes()) s->erase(k);
    benchmark::DoNotOptimize(s->size());
    state.PauseTiming();
    delete s;
    SettleHeap();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_ErasePmrSet(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto* p = new PoolSet;
    FillSet(p->set);
    state.ResumeTiming();
    for (int k : Probes()) p->set.erase(k);
    benchmark::DoNotOptimize(p->set.size());
    state.PauseTiming();
    delete p;
    SettleHeap();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_AtOurs(benchmark::State& state) {
  AvlTree<int> t;
  FillTree(t);
  const std::vector<int>& pos = Positions();
  for (auto _ : state) {
    long long sum = 0;
    // Here k is a position, not a key: position 5 holds 10.
    for (int k : pos) sum += *t.GetAt(k);
    CheckSum(state, sum, PositionSum());
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_AtOrderTree(benchmark::State& state) {
  OrderTree s;
  FillSet(s);
  const std::vector<int>& pos = Positions();
  for (auto _ : state) {
    long long sum = 0;
    // find_by_order counts from zero and returns end() past the last element; positions below k_N
    // keep the dereference valid.
    for (int k : pos) sum += *s.find_by_order(static_cast<std::size_t>(k));
    CheckSum(state, sum, PositionSum());
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

// Index of an element: ours from the node, pb_ds by key.
void BM_IndexOurs(benchmark::State& state) {
  AvlTree<int> t;
  FillTree(t);
  std::vector<AvlTree<int>::Iterator> its;
  its.reserve(k_N);
  // The iterators are collected before timing, and the tree is not changed afterwards, so the loop
  // measures only the step from a node to its index.
  for (int p : Positions()) its.push_back(t.GetAt(p));
  for (auto _ : state) {
    long long sum = 0;
    for (const auto& it : its) sum += it.GetIndex();
    CheckSum(state, sum, IndexSum());
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_IndexOrderTree(benchmark::State& state) {
  OrderTree s;
  FillSet(s);
  std::vector<int> keys;
  keys.reserve(k_N);
  // Turns the same positions into keys before timing, so both index cases answer the same queries
  // and share one expected sum.
  for (int p : Positions()) keys.push_back(*s.find_by_order(static_cast<std::size_t>(p)));
  for (auto _ : state) {
    long long sum = 0;
    // order_of_key returns the number of strictly smaller keys, which for a key in the tree is its
    // zero-based position.
    for (int k : keys) sum += static_cast<long long>(s.order_of_key(k));
    CheckSum(state, sum, IndexSum());
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_AtVector(benchmark::State& state) {
  std::vector<int> v = Keys();
  std::sort(v.begin(), v.end());
  const std::vector<int>& pos = Positions();
  for (auto _ : state) {
    long long sum = 0;
    // Plain indexing with no search, so the cost is mainly that of the memory access.
    for (int k : pos) sum += v[static_cast<std::size_t>(k)];
    CheckSum(state, sum, PositionSum());
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_WalkOurs(benchmark::State& state) {
  AvlTree<int> t;
  FillTree(t);
  for (auto _ : state) {
    long long sum = 0;
    for (int x : t) sum += x;
    // This sum is not checked, so DoNotOptimize is what keeps the compiler from dropping the walk.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_WalkSet(benchmark::State& state) {
  std::set<int> s;
  FillSet(s);
  for (auto _ : state) {
    long long sum = 0;
    for (int x : s) sum += x;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

}  // namespace

// Cases that do the same work share the name before the colon and differ after it; a further
// container should follow that pattern. The teardown runs after the benchmark function has
// returned, when its local containers are already destroyed.
BENCHMARK(BM_InsertOurs)->Name("AvlInsert1e6:Ours")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_InsertSet)->Name("AvlInsert1e6:std::set")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_InsertPmrSet)->Name("AvlInsert1e6:std::pmr::set pooled")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_FindOurs)->Name("AvlFind1e6:Ours")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_FindSet)->Name("AvlFind1e6:std::set")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_FindPmrSet)->Name("AvlFind1e6:std::pmr::set pooled")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
// Named apart from AvlFind1e6 because the containers are filled from sorted input, though the
// probes are the same.
BENCHMARK(BM_FindBuiltOurs)->Name("AvlFindSortedBuilt1e6:Ours")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_FindBuiltSet)->Name("AvlFindSortedBuilt1e6:std::set")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_EraseOurs)->Name("AvlErase1e6:Ours")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_EraseSet)->Name("AvlErase1e6:std::set")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_ErasePmrSet)->Name("AvlErase1e6:std::pmr::set pooled")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_AtOurs)->Name("AvlAt1e6:Ours")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_AtOrderTree)->Name("AvlAt1e6:pb_ds order-statistics tree")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_AtVector)->Name("AvlAt1e6:sorted std::vector")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_IndexOurs)->Name("AvlIndex1e6:Ours")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_IndexOrderTree)->Name("AvlIndex1e6:pb_ds order-statistics tree")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_WalkOurs)->Name("AvlWalk1e6:Ours")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_WalkSet)->Name("AvlWalk1e6:std::set")->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);

KESSEL_BENCH_MAIN();
