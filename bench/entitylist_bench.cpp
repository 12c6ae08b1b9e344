// Entity-ID lists, undo snapshots and change records at 10^3, 10^4 and 10^5
// faces / objects. These have no outside peer; what matters is that they grow
// linearly: the summary prints, per case, how much longer 10x the size takes.
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "bench/PeerRatio.h"
#include "geometry3dutils/EntityIDList.h"
#include "host/viewkit/CommandExecutor.h"
#include "host/viewkit/QuorraCommand.h"

namespace {

// The heap starts out as a long-running application's does. glibc adapts its
// thresholds to the largest block freed so far, so a fresh process hands
// every few hundred kilobytes back to the system at the end of an iteration
// and faults them in again in the next: a case run alone would then time the
// system's page handling at 10^4 and not at 10^3, and its growth figures
// would depend on which cases ran before it. One large block freed up front
// raises the thresholds as the heap of any application that has loaded a
// project has.
const bool g_HeapPrimed = [] {
  void* block = std::malloc(std::size_t{16} << 20);
  benchmark::DoNotOptimize(block);
  std::free(block);
  return true;
}();

// Face numbers 0, 3, 6, ... in a fixed random order, as a model hands them out.
std::vector<std::int32_t> Faces(std::int64_t n, unsigned seed) {
  std::vector<std::int32_t> f(static_cast<size_t>(n));
  for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<std::int32_t>(3 * i);
  std::shuffle(f.begin(), f.end(), std::mt19937(seed));
  return f;
}

void BM_ListAdd(benchmark::State& state) {
  const std::vector<std::int32_t> faces = Faces(state.range(0), 1);
  for (auto _ : state) {
    CEntityIDList list;
    for (std::int32_t f : faces) list.AddFaceID(f);
    benchmark::DoNotOptimize(list.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ListRead(benchmark::State& state) {
  CEntityIDList source;
  for (std::int32_t f : Faces(state.range(0), 1)) source.AddFaceID(f);
  io::CBlock block(L"Boundary");
  source.WriteToBlock(block, false, nullptr);
  for (auto _ : state) {
    CEntityIDList list;
    list.ReadFromBlock(block, false, nullptr);
    if (list.GetCount() != source.GetCount()) {
      state.SkipWithError("read lost IDs");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ListCompare(benchmark::State& state) {
  CEntityIDList a, b;
  for (std::int32_t f : Faces(state.range(0), 1)) a.AddFaceID(f);
  for (std::int32_t f : Faces(state.range(0), 2)) b.AddFaceID(f);  // same faces, other order
  for (auto _ : state) {
    if (!a.IsEqual(&b)) {
      state.SkipWithError("lists differ");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// What a boundary assignment costs end to end: build the list, then compare
// it with the stored one.
void BM_ListAddCompare(benchmark::State& state) {
  const std::vector<std::int32_t> faces = Faces(state.range(0), 1);
  CEntityIDList stored;
  for (std::int32_t f : Faces(state.range(0), 2)) stored.AddFaceID(f);
  for (auto _ : state) {
    CEntityIDList list;
    for (std::int32_t f : faces) list.AddFaceID(f);
    if (!list.IsEqual(&stored)) {
      state.SkipWithError("lists differ");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

class Item : public MUndoableObject {
public:
  explicit Item(int v) : m_Value(v) {}
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<Item>(*this); }
  bool AssignFrom(const MUndoableObject* o) override {
    auto p = dynamic_cast<const Item*>(o);
    if (!p) return false;
    m_Value = p->m_Value;
    return true;
  }
  int m_Value;
};

// One command that saves every item (twice: the second call must be a no-op),
// changes it and records it as edited.
class TouchAll : public QuorraCommand {
public:
  explicit TouchAll(std::vector<Item>& items) : QuorraCommand(nullptr, nullptr), m_Items(items) {}
  bool DoIt() override {
    auto info = std::make_unique<QuorraCommandInfo>(1, 0);
    for (Item& i : m_Items) {
      AddObjectToUndo(&i);
      i.m_Value += 1;
      AddObjectToUndo(&i);
      info->AddEditedElement(i.m_Value);
    }
    AddInfo(3, std::move(info));
    return true;
  }

private:
  std::vector<Item>& m_Items;
};

void BM_CommandSnapshots(benchmark::State& state) {
  std::vector<Item> items;
  for (int i = 0; i < state.range(0); ++i) items.emplace_back(i);
  for (auto _ : state) {
    QuorraCommandExecutor executor;
    const bool ok = executor.Execute(std::make_unique<TouchAll>(items)) && executor.Undo() &&
                    items.back().m_Value == state.range(0) - 1;
    if (!ok) {
      state.SkipWithError("command or its undo failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Change records: every ID added to two records (with repeats), then merged.
void BM_ChangeRecords(benchmark::State& state) {
  const std::vector<std::int32_t> ids = Faces(state.range(0), 3);
  for (auto _ : state) {
    QuorraCommandInfo a(1, 0), b(2, 0);
    for (std::int32_t id : ids) {
      a.AddEditedElement(id);
      a.AddEditedElement(id / 2);
      b.AddNewElement(id);
    }
    a.MergeInfo(b);
    benchmark::DoNotOptimize(a.GetEditedElements().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ListAdd)->Name("EntityListAdd:Ours") SIZES;
BENCHMARK(BM_ListRead)->Name("EntityListRead:Ours") SIZES;
BENCHMARK(BM_ListCompare)->Name("EntityListCompare:Ours")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListAddCompare)->Name("EntityListAddCompare:Ours") SIZES;
BENCHMARK(BM_CommandSnapshots)->Name("CommandSnapshots:Ours") SIZES;
BENCHMARK(BM_ChangeRecords)->Name("ChangeRecords:Ours") SIZES;

KESSEL_BENCH_MAIN();
