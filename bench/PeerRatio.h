// Prints, after the usual table, the ratio of each peer's time to ours.
//
// Benchmarks are named "<Case>:<Impl>[/args]"; the implementation named "Ours"
// is the reference of its case and arguments:
//
//   BENCHMARK(BM_FindOurs)->Name("AvlFind:Ours")->Arg(1000000);
//   BENCHMARK(BM_FindSet)->Name("AvlFind:std::set")->Arg(1000000);
//   KESSEL_BENCH_MAIN();
//
// A ratio above 1 means ours is faster than that peer. Every run repeats each
// case three times with the cases of all sides interleaved at random
// (WithRunDefaults; options on the command line override), and the medians
// are compared. Ratios are of CPU time:
// every case runs on one thread, and on a machine shared with other work the
// wall-clock time also counts the time the benchmark was not running. A peer
// timed by itself (UseManualTime, e.g. in another process) is compared by the
// time it reported.
//
// A case of ours run at several sizes (one numeric argument) also gets a
// growth line: how much longer each larger size took, against how much larger
// it is (linear work grows by the same factor); so does each peer run at
// several sizes ("<Case>:<Peer>"), to set the two side by side, and each
// peer's ratio gets a line of how it moves from size to size (a ratio that
// grows means ours gains ground as the data grows). A run named
// "<Case>@<Label>" (a straw reference such as a naive walk) gets a growth line
// and no ratio.
//
// Colour codes are written only when standard output is a terminal, so that
// a redirected run reads as plain text.
//
// Every benchmark works in a settings folder of its own (KESSEL_SETTINGS_DIR
// set to a fresh temporary folder named by the process id, removed at the
// end), so that nothing it stores reaches the user's real settings.
//
// SettleHeap belongs in the untimed teardown of a case that frees many small
// heap blocks (node containers): glibc only merges such freed blocks when a
// later request of a kilobyte or more comes, so without it the cleanup of one
// case (some 150 ms for the nodes of a million-element std::set) is paid
// inside the timed loop of whichever case allocates next.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// Points KESSEL_SETTINGS_DIR at a fresh folder for the life of the object.
class PrivateSettingsFolder {
public:
  PrivateSettingsFolder()
      : m_Dir(std::filesystem::temp_directory_path() / ("kessel-bench-settings-" + std::to_string(getpid()))) {
    std::error_code ec;
    std::filesystem::remove_all(m_Dir, ec);
    std::filesystem::create_directories(m_Dir, ec);
    setenv("KESSEL_SETTINGS_DIR", m_Dir.c_str(), 1);
  }
  ~PrivateSettingsFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_Dir, ec);
  }
  PrivateSettingsFolder(const PrivateSettingsFolder&) = delete;
  PrivateSettingsFolder& operator=(const PrivateSettingsFolder&) = delete;

private:
  std::filesystem::path m_Dir;
};

inline void SettleHeap() {
  // A request above the small-block sizes makes glibc merge the freed small
  // blocks now; the block itself goes straight back.
  void* block = std::malloc(4096);
  benchmark::DoNotOptimize(block);
  std::free(block);
}
// For Benchmark::Teardown, which runs after the case's own locals are gone.
inline void SettleHeapAfterRun(const benchmark::State&) { SettleHeap(); }

class PeerRatioReporter : public benchmark::ConsoleReporter {
public:
  PeerRatioReporter() : ConsoleReporter(StdoutIsColourTerminal() ? OO_ColorTabular : OO_Tabular) {}

  static bool StdoutIsColourTerminal() {
    if (!isatty(STDOUT_FILENO)) return false;
    const char* term = std::getenv("TERM");
    return term && std::strcmp(term, "dumb") != 0;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // With repetitions the median stands for the case; otherwise the run.
      if (r.error_occurred) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type != Run::RT_Iteration && !median) continue;
      if (r.run_type == Run::RT_Iteration && r.repetitions > 1) continue;
      // The name without the run's settings ("iterations:30", "manual_time").
      const std::string& function = r.run_name.function_name;
      const std::string args = r.run_name.args.empty() ? "" : "/" + r.run_name.args;
      const std::string name = function + args;
      // A peer timed outside the process (manual time) has no CPU time here:
      // its own measured time stands for it.
      const double t = r.run_name.time_type == "manual_time" ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
      const std::size_t colon = function.find(':');
      if (colon == std::string::npos) {
        // "<Case>@<Label>": a reference for its growth only, in no ratio.
        if (function.find('@') != std::string::npos) AddGrowth(function, args, t);
        continue;
      }
      const std::string key = function.substr(0, colon) + args;
      const std::string impl = function.substr(colon + 1);
      Case& c = m_Cases[key];
      if (c.impls.empty()) m_Order.push_back(key);
      c.impls.push_back({impl, t});
      // Ours under the case's name, a peer under its full name.
      AddGrowth(impl == "Ours" ? name.substr(0, colon) : function, args, t);
    }
  }

  // "<Case>/<args>" keys by case; within a case, one-number arguments first,
  // by size, then any others by text.
  static bool SizeOrder(const std::string& a, const std::string& b) {
    auto key = [](const std::string& k) {
      const std::size_t slash = k.find('/');
      const std::string name = k.substr(0, slash);
      double size = 0;
      bool numeric = false;
      if (slash != std::string::npos) {
        char* end = nullptr;
        size = std::strtod(k.c_str() + slash + 1, &end);
        numeric = end && *end == '\0' && end != k.c_str() + slash + 1;
      }
      return std::make_tuple(name, !numeric, numeric ? size : 0.0, k);
    };
    return key(a) < key(b);
  }

  // A point of the growth line of `name` when the run has one numeric
  // argument (its size).
  void AddGrowth(const std::string& name, const std::string& args, double t) {
    if (args.size() <= 1 || args.find('/', 1) != std::string::npos) return;
    char* end = nullptr;
    const double size = std::strtod(args.c_str() + 1, &end);
    if (!end || *end != '\0' || !(size > 0)) return;
    Growth& g = m_Growth[name];
    if (g.points.empty()) m_GrowthOrder.push_back(name);
    g.points.push_back({size, t});
  }

  void Finalize() override {
    std::printf(
        "\nRatios (peer time / our time: CPU time, or the case's own clock where it is timed by hand\n"
        "(manual_time); above 1 means ours is faster):\n");
    // Random interleaving reports the cases in any order: by name, the sizes
    // of a case come together.
    std::sort(m_Order.begin(), m_Order.end(), SizeOrder);
    std::sort(m_GrowthOrder.begin(), m_GrowthOrder.end());
    // "<Case>" and peer -> (size, ratio), for the ratio lines below.
    std::map<std::pair<std::string, std::string>, std::vector<std::pair<double, double>>> moves;
    for (const std::string& key : m_Order) {
      const Case& c = m_Cases[key];
      double ours = 0;
      for (const auto& [impl, t] : c.impls)
        if (impl == "Ours") ours = t;
      if (ours <= 0) continue;
      const std::size_t slash = key.find('/');
      double size = 0;
      if (slash != std::string::npos) {
        char* end = nullptr;
        size = std::strtod(key.c_str() + slash + 1, &end);
        if (!end || *end != '\0') size = 0;
      }
      for (const auto& [impl, t] : c.impls) {
        if (impl == "Ours") continue;
        std::printf("  %-40s %-28s %8.3g\n", key.c_str(), impl.c_str(), t / ours);
        if (size > 0) moves[{key.substr(0, slash), impl}].push_back({size, t / ours});
      }
    }
    bool moves_header = false;
    for (auto& [name, points] : moves) {
      if (points.size() < 2) continue;
      if (!moves_header) {
        std::printf("\nRatio by size (peer/ours at each size; a ratio that grows means ours gains ground):\n");
        moves_header = true;
      }
      std::sort(points.begin(), points.end());
      for (std::size_t i = 1; i < points.size(); ++i) {
        const auto& [n0, r0] = points[i - 1];
        const auto& [n1, r1] = points[i];
        std::printf("  %-40s %-28s %10.0f -> %-10.0f ratio %.3g -> %.3g (x%.3g)\n", name.first.c_str(),
                    name.second.c_str(), n0, n1, r0, r1, r1 / r0);
      }
    }
    bool header = false;
    for (const std::string& name : m_GrowthOrder) {
      Growth& g = m_Growth[name];
      if (g.points.size() < 2) continue;
      // Random interleaving reports the sizes in any order.
      std::sort(g.points.begin(), g.points.end());
      if (!header) {
        std::printf("\nGrowth (size x k -> time x t; linear work has t close to k):\n");
        header = true;
      }
      for (std::size_t i = 1; i < g.points.size(); ++i) {
        const auto& [n0, t0] = g.points[i - 1];
        const auto& [n1, t1] = g.points[i];
        if (t0 <= 0) continue;
        std::printf("  %-40s %10.0f -> %-10.0f size x%-6.3g time x%.3g\n", name.c_str(), n0, n1, n1 / n0, t1 / t0);
      }
    }
    std::fflush(stdout);
    ConsoleReporter::Finalize();
  }

private:
  struct Case {
    std::vector<std::pair<std::string, double>> impls;
  };
  struct Growth {
    std::vector<std::pair<double, double>> points;  // size, time
  };
  std::map<std::string, Case> m_Cases;
  std::vector<std::string> m_Order;
  std::map<std::string, Growth> m_Growth;
  std::vector<std::string> m_GrowthOrder;
};

// The defaults of every benchmark run: the cases of all sides interleaved
// at random, three repetitions each, medians compared, and a settings folder
// of its own. Options given on the command line come later and win.
inline std::vector<char*> WithRunDefaults(int argc, char** argv) {
  static PrivateSettingsFolder settings;
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char repetitions[] = "--benchmark_repetitions=3";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + (argc > 0 ? 1 : 0), {interleave, repetitions, aggregates});
  args.push_back(nullptr);
  return args;
}

// A benchmark program's whole run: the defaults above, the options read,
// then `prepare` (when given; e.g. starting a peer and handing it its data),
// the cases, and the ratio report. A prepare that fails still lets the cases
// run (a peer's cases then say why they were skipped); the program's end
// code is 1 then.
inline int RunBenchmarks(int argc, char** argv, bool (*prepare)() = nullptr) {
  std::vector<char*> args = WithRunDefaults(argc, argv);
  argc = static_cast<int>(args.size()) - 1;
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const bool prepared = !prepare || prepare();
  PeerRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return prepared ? 0 : 1;
}

#define KESSEL_BENCH_MAIN() \
  int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
