// Prints, after the usual table, the ratio of each peer's time to ours.
//
// Benchmarks are named "<Case>:<Impl>[/args]"; the implementation named "Ours"
// is the reference of its case and arguments:
//
//   BENCHMARK(BM_FindOurs)->Name("AvlFind:Ours")->Arg(1000000);
//   BENCHMARK(BM_FindSet)->Name("AvlFind:std::set")->Arg(1000000);
//   KESSEL_BENCH_MAIN();
//
// A ratio above 1 means ours is faster than that peer. With
// --benchmark_repetitions the medians are compared.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class PeerRatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // With repetitions the median stands for the case; otherwise the run.
      if (r.error_occurred) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type != Run::RT_Iteration && !median) continue;
      if (r.run_type == Run::RT_Iteration && r.repetitions > 1) continue;
      std::string name = r.benchmark_name();
      if (median) name = name.substr(0, name.rfind('_'));
      const std::size_t colon = name.find(':');
      if (colon == std::string::npos) continue;
      const std::size_t slash = name.find('/', colon);
      const std::string key = name.substr(0, colon) + (slash == std::string::npos ? "" : name.substr(slash));
      const std::string impl = name.substr(colon + 1, slash == std::string::npos ? std::string::npos : slash - colon - 1);
      Case& c = m_Cases[key];
      if (c.impls.empty()) m_Order.push_back(key);
      c.impls.push_back({impl, r.GetAdjustedRealTime()});
    }
  }

  void Finalize() override {
    std::printf("\nRatios (peer time / our time; above 1 means ours is faster):\n");
    for (const std::string& key : m_Order) {
      const Case& c = m_Cases[key];
      double ours = 0;
      for (const auto& [impl, t] : c.impls)
        if (impl == "Ours") ours = t;
      if (ours <= 0) continue;
      for (const auto& [impl, t] : c.impls) {
        if (impl == "Ours") continue;
        std::printf("  %-40s %-28s %8.3g\n", key.c_str(), impl.c_str(), t / ours);
      }
    }
    std::fflush(stdout);
    ConsoleReporter::Finalize();
  }

private:
  struct Case {
    std::vector<std::pair<std::string, double>> impls;
  };
  std::map<std::string, Case> m_Cases;
  std::vector<std::string> m_Order;
};

#define KESSEL_BENCH_MAIN()                              \
  int main(int argc, char** argv) {                      \
    benchmark::Initialize(&argc, argv);                  \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    PeerRatioReporter reporter;                          \
    benchmark::RunSpecifiedBenchmarks(&reporter);        \
    benchmark::Shutdown();                               \
    return 0;                                            \
  }
