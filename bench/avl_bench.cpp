// AvlTree against std::set (and a sorted std::vector for positional access) on
// 10^6 integer elements kept in sorted order. The AVL tree is a sequence, so
// "find" descends by comparing elements (LowerBound) and "insert" puts each
// key at its lower bound.
#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "bench/PeerRatio.h"
#include "containers/AvlTree.h"

namespace {

constexpr int k_N = 1000000;

const std::vector<int>& Keys() {  // 0, 2, 4, ... in random order
  static const std::vector<int> keys = [] {
    std::vector<int> k(k_N);
    for (int i = 0; i < k_N; ++i) k[i] = 2 * i;
    std::shuffle(k.begin(), k.end(), std::mt19937(42));
    return k;
  }();
  return keys;
}

const std::vector<int>& Probes() {  // the same keys in another order
  static const std::vector<int> probes = [] {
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
    for (int& x : p) x = static_cast<int>(rng() % k_N);
    return p;
  }();
  return pos;
}

const auto k_Less = [](int a, int b) { return a < b; };

void FillTree(AvlTree<int>& t) {
  for (int k : Keys()) t.InsertBefore(t.LowerBound(k, k_Less), k);
}

void FillSet(std::set<int>& s) {
  for (int k : Keys()) s.insert(k);
}

void BM_InsertOurs(benchmark::State& state) {
  for (auto _ : state) {
    auto* t = new AvlTree<int>;
    FillTree(*t);
    benchmark::DoNotOptimize(t->GetCount());
    state.PauseTiming();
    delete t;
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
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_FindOurs(benchmark::State& state) {
  AvlTree<int> t;
  FillTree(t);
  const std::vector<int>& probes = Probes();
  std::size_t i = 0;
  for (auto _ : state) {
    const int k = probes[i];
    if (++i == probes.size()) i = 0;
    AvlTree<int>::Iterator it = t.LowerBound(k, k_Less);
    benchmark::DoNotOptimize(it.m_CurrentNode);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FindSet(benchmark::State& state) {
  std::set<int> s;
  FillSet(s);
  const std::vector<int>& probes = Probes();
  std::size_t i = 0;
  for (auto _ : state) {
    const int k = probes[i];
    if (++i == probes.size()) i = 0;
    auto it = s.find(k);
    benchmark::DoNotOptimize(it);
  }
  state.SetItemsProcessed(state.iterations());
}

// Both containers filled from sorted input: our balanced Build against
// std::set's hinted insertion at the end.
void BM_FindBuiltOurs(benchmark::State& state) {
  std::vector<int> sorted = Keys();
  std::sort(sorted.begin(), sorted.end());
  AvlTree<int> t;
  t.Build(sorted);
  const std::vector<int>& probes = Probes();
  std::size_t i = 0;
  for (auto _ : state) {
    const int k = probes[i];
    if (++i == probes.size()) i = 0;
    benchmark::DoNotOptimize(t.LowerBound(k, k_Less).m_CurrentNode);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FindBuiltSet(benchmark::State& state) {
  std::vector<int> sorted = Keys();
  std::sort(sorted.begin(), sorted.end());
  std::set<int> s;
  for (int k : sorted) s.insert(s.end(), k);
  const std::vector<int>& probes = Probes();
  std::size_t i = 0;
  for (auto _ : state) {
    const int k = probes[i];
    if (++i == probes.size()) i = 0;
    auto it = s.find(k);
    benchmark::DoNotOptimize(it);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EraseOurs(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto* t = new AvlTree<int>;
    FillTree(*t);
    state.ResumeTiming();
    for (int k : Probes()) t->Erase(t->LowerBound(k, k_Less));
    benchmark::DoNotOptimize(t->GetCount());
    state.PauseTiming();
    delete t;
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
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_N);
}

void BM_AtOurs(benchmark::State& state) {
  AvlTree<int> t;
  FillTree(t);
  const std::vector<int>& pos = Positions();
  std::size_t i = 0;
  for (auto _ : state) {
    const int k = pos[i];
    if (++i == pos.size()) i = 0;
    benchmark::DoNotOptimize(*t.GetAt(k));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AtSet(benchmark::State& state) {
  std::set<int> s;
  FillSet(s);
  const std::vector<int>& pos = Positions();
  std::size_t i = 0;
  for (auto _ : state) {
    const int k = pos[i];
    if (++i == pos.size()) i = 0;
    benchmark::DoNotOptimize(*std::next(s.begin(), k));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AtVector(benchmark::State& state) {
  std::vector<int> v = Keys();
  std::sort(v.begin(), v.end());
  const std::vector<int>& pos = Positions();
  std::size_t i = 0;
  for (auto _ : state) {
    const int k = pos[i];
    if (++i == pos.size()) i = 0;
    benchmark::DoNotOptimize(v[k]);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_WalkOurs(benchmark::State& state) {
  AvlTree<int> t;
  FillTree(t);
  for (auto _ : state) {
    long long sum = 0;
    for (int x : t) sum += x;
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

BENCHMARK(BM_InsertOurs)->Name("AvlInsert1e6:Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSet)->Name("AvlInsert1e6:std::set")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindOurs)->Name("AvlFind1e6:Ours");
BENCHMARK(BM_FindSet)->Name("AvlFind1e6:std::set");
BENCHMARK(BM_FindBuiltOurs)->Name("AvlFindSortedBuilt1e6:Ours");
BENCHMARK(BM_FindBuiltSet)->Name("AvlFindSortedBuilt1e6:std::set");
BENCHMARK(BM_EraseOurs)->Name("AvlErase1e6:Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraseSet)->Name("AvlErase1e6:std::set")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtOurs)->Name("AvlAt1e6:Ours");
BENCHMARK(BM_AtVector)->Name("AvlAt1e6:sorted std::vector");
BENCHMARK(BM_AtSet)->Name("AvlAt1e6:std::set+std::next")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkOurs)->Name("AvlWalk1e6:Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkSet)->Name("AvlWalk1e6:std::set")->Unit(benchmark::kMillisecond);

KESSEL_BENCH_MAIN();
