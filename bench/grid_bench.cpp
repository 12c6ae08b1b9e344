// The sortable grid against a std::vector of the same rows: fill 10^4 and
// 10^5 rows (a name, a number text and row data each), sort by the name
// column, select every tenth row and read the selection back.
//
// The peer is what a dialog would write without the grid: a vector of row
// structs, sorted with std::sort on the same order (names compared ignoring
// ASCII case) and selected by a flag. Both sides produce the same row data in
// the same order, which the setup checks before timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench/PeerRatio.h"
#include "host/mfc/QuorraGrid.h"

namespace {

struct Input {
  std::vector<AString> names;
  std::vector<AString> values;
};

const Input& MakeInput(long n) {
  static std::map<long, Input> cache;
  Input& in = cache[n];
  if (!in.names.empty()) return in;
  std::mt19937 rng(static_cast<unsigned>(n));
  std::uniform_int_distribution<int> pick(0, 999999);
  const wchar_t* kinds[] = {L"Port", L"port", L"Radiation", L"PerfE", L"Lumped"};
  for (long i = 0; i < n; ++i) {
    in.names.push_back(AString::Formatted(L"%s%d", AString(kinds[i % 5]), pick(rng)));
    in.values.push_back(AString::Formatted(L"%g", pick(rng) * 0.001));
  }
  return in;
}

wchar_t Fold(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool NameLess(const std::wstring& x, const std::wstring& y) {
  size_t n = std::min(x.size(), y.size());
  for (size_t i = 0; i < n; ++i) {
    wchar_t cx = Fold(x[i]), cy = Fold(y[i]);
    if (cx != cy) return cx < cy;
  }
  return x.size() < y.size();
}

struct PeerRow {
  std::wstring name;
  std::wstring value;
  long data = 0;
  bool selected = false;
};

std::vector<long> RunOurs(const Input& in) {
  CQuorraSortableGridCtrl grid;
  grid.SetNumColumns(2);
  long n = static_cast<long>(in.names.size());
  for (long i = 0; i < n; ++i) {
    long r = grid.AddRow();
    grid.SetCellText(r, 0, in.names[i]);
    grid.SetCellText(r, 1, in.values[i]);
    grid.SetRowData(r, i);
  }
  grid.OnClickInColumnHeader(0);
  for (long r = 0; r < n; r += 10) grid.SelectAdditionalRow(r);
  std::vector<long> out;
  for (long r : grid.GetSelectedRows()) out.push_back(grid.GetRowData(r));
  return out;
}

std::vector<long> RunPeer(const Input& in) {
  std::vector<PeerRow> rows;
  long n = static_cast<long>(in.names.size());
  for (long i = 0; i < n; ++i) rows.push_back(PeerRow{in.names[i].str(), in.values[i].str(), i, false});
  // std::sort is not stable; the data breaks ties so that both orders agree.
  std::sort(rows.begin(), rows.end(), [](const PeerRow& a, const PeerRow& b) {
    if (NameLess(a.name, b.name)) return true;
    if (NameLess(b.name, a.name)) return false;
    return a.data < b.data;
  });
  for (long r = 0; r < n; r += 10) rows[static_cast<size_t>(r)].selected = true;
  std::vector<long> out;
  for (const PeerRow& r : rows)
    if (r.selected) out.push_back(r.data);
  return out;
}

void BM_GridOurs(benchmark::State& state) {
  const Input& in = MakeInput(state.range(0));
  if (RunOurs(in) != RunPeer(in)) {
    state.SkipWithError("the grid and the vector disagree");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(RunOurs(in));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GridVector(benchmark::State& state) {
  const Input& in = MakeInput(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(RunPeer(in));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_GridOurs)->Name("GridFillSortSelect:Ours")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridVector)->Name("GridFillSortSelect:std::vector")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

KESSEL_BENCH_MAIN();
