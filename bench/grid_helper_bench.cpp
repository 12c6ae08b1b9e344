// Multi-row grid editing: spreading a check value over 10^3 to 10^5 selected
// rows with a tenth of them disabled, against what a caller would write
// without the helper: a vector of the selected rows and a std::set of the
// disabled cells, looked up per row (both leave the same values in the grid,
// checked); and select-by-name over 10^5 names against a loop of glibc's
// fnmatch(FNM_CASEFOLD) on the same names as narrow strings.
#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <algorithm>
#include <set>
#include <random>
#include <string>
#include <vector>

#include "bench/PeerRatio.h"
#include "kessel/design/EditObjectAttrByQuorraGridHelper.h"
#include "kessel/design/SmallDialogs.h"

namespace {

// Leaves every row selected, with the check value in column 1. The row index doubles as the
// argument to SelectAdditionalRow, so the grid has to be empty on entry.
void FillGrid(CQuorraGrid& grid, long rows) {
  grid.InsertColumn(-1, L"Name");
  grid.InsertColumn(-1, L"Visible", GRID_TYPE_CHECKBOX);
  for (long r = 0; r < rows; ++r) {
    grid.AddRow();
    grid.SelectAdditionalRow(r);
  }
}

// Row 1 is the source of each spread. Rows 0, 10, 20 and so on have their check cell disabled, 100
// of them at 1000 rows; this setup stays outside the timed loop.
void BM_SpreadOurs(benchmark::State& state) {
  long rows = state.range(0);
  CQuorraGrid grid;
  FillGrid(grid, rows);
  EditObjectAttrByQuorraGridHelper helper(&grid);
  helper.OnSelectionHasChanged(0, 1);
  for (long r = 0; r < rows; r += 10) helper.DisableCell(r, 1);
  int value = 0;
  for (auto _ : state) {
    // Alternating 1 and 0 makes each pass spread a value that differs from the previous one.
    value = 1 - value;
    grid.SetCheckValue(1, 1, value);
    helper.SynchronizeValueOnActiveSelection(1, 1);
  }
  // Samples one disabled row (0), which must still hold 0, and one enabled row (2), which must
  // hold the last value spread.
  if (grid.GetCheckValue(0, 1) != 0 || grid.GetCheckValue(2, 1) != value) state.SkipWithError("wrong spread");
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_SpreadSet(benchmark::State& state) {
  long rows = state.range(0);
  CQuorraGrid grid;
  FillGrid(grid, rows);
  std::vector<long> active;
  for (long r = 0; r < rows; ++r) active.push_back(r);
  // Keyed by (row, column), so each row of the timed loop costs one ordered lookup.
  std::set<std::pair<long, long>> disabled;
  for (long r = 0; r < rows; r += 10) disabled.emplace(r, 1);
  int value = 0;
  for (auto _ : state) {
    value = 1 - value;
    grid.SetCheckValue(1, 1, value);
    int v = grid.GetCheckValue(1, 1);
    for (long r : active) {
      if (!disabled.count({r, 1L})) grid.SetCheckValue(r, 1, v);
      // Runs for disabled rows too, so a pass makes one selection call per row.
      grid.SelectAdditionalRow(r);
    }
  }
  if (grid.GetCheckValue(0, 1) != 0 || grid.GetCheckValue(2, 1) != value) state.SkipWithError("wrong spread");
  state.SetItemsProcessed(state.iterations() * rows);
}

// Both vectors hold the same names at the same index.
struct Names {
  std::vector<AString> wide;
  std::vector<std::string> narrow;
};

// Filled on the first call and then shared; the fixed seed gives the same names in each run.
const Names& MakeNames() {
  static Names n;
  if (!n.wide.empty()) return n;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, 99999);
  const char* kinds[] = {"Box", "Cylinder", "Port", "Sheet", "Via"};
  for (int i = 0; i < 100000; ++i) {
    n.narrow.push_back(std::string(kinds[i % 5]) + std::to_string(pick(rng)));
    n.wide.emplace_back(n.narrow.back());
  }
  return n;
}

class CTyped : public CSelectByNameDlg {
public:
  explicit CTyped(const AString& pattern) : CSelectByNameDlg(nullptr) {
    // The text must be set before UpdateData(true), which carries control contents into the
    // dialog's members.
    SetControlText(k_NameEditID, pattern);
    UpdateData(true);
  }
};

void BM_SelectByNameOurs(benchmark::State& state) {
  const Names& n = MakeNames();
  CTyped dlg(L"port*7?");
  std::vector<AString> out;
  for (auto _ : state) {
    dlg.GetSelectedItemsFromList(n.wide, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(n.wide.size()));
}

// With case folded, "Port4172" matches: the star takes "41" and the question mark "2". "Port7"
// does not, as nothing follows the 7.
void BM_SelectByNameFnmatch(benchmark::State& state) {
  const Names& n = MakeNames();
  std::vector<std::string> out;
  for (auto _ : state) {
    // Clearing keeps the vector's capacity, so later passes reuse its storage.
    out.clear();
    for (const std::string& s : n.narrow)
      if (fnmatch("port*7?", s.c_str(), FNM_CASEFOLD) == 0) out.push_back(s);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(n.narrow.size()));
}

BENCHMARK(BM_SpreadOurs)->Name("SpreadCheck:Ours")->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_SpreadSet)->Name("SpreadCheck:std::set")->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_SelectByNameOurs)->Name("SelectByName:Ours");
BENCHMARK(BM_SelectByNameFnmatch)->Name("SelectByName:fnmatch");

}  // namespace

KESSEL_BENCH_MAIN();
