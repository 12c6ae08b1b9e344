// Analysis runs against plain peers, in the same run:
//  - EngineRecords: 10^5 progress records from the engine process to
//    EMProgressCBInterface::DoSetProgress (pipe, framing, the pump, the
//    run's dispatch, the progress display) against a plain pipe that moves
//    the same bytes from the same program to a read loop. Both are timed by
//    the wall clock from the start of the process to its end (UseManualTime),
//    since most of the work happens in the engine process.
//  - DesignDataWrite: "design.data" with 10^5 solver boundaries written
//    through the token stream (the solver input streams its boundaries as
//    text, in chunks) against fwrite of the very same text, the text of the
//    data's block; the file written is compared with it. Beside them, as
//    context, ours writing the text to /dev/null.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PeerRatio.h"
#include "demo/engine/SampleSimData.h"
#include "host/engine/EngineSettings.h"
#include "host/plinth/BlockText.h"
#include "host/plinth/TokenStream.h"
#include "host/viewkit/MessagePump.h"
#include "kessel/solution/EMProgressCBInterface.h"
#include "kessel/solution/FieldEngineManager.h"

extern char** environ;

namespace {

constexpr long kRecords = 100000;
constexpr int kBoundaries = 100000;

class Callbacks : public EMProgressCBInterface, public IEngineCallbacks {
public:
  explicit Callbacks(EMEngineRun* run) : EMProgressCBInterface(run) {}
  AFX_MODULE_STATE* GetModuleState() override { return nullptr; }
  void SetProgress(double f) override {
    DoSetProgress(f);
    ++count;
  }
  void SetMajorMessage(const AString& t) override { DoSetMajorMessage(t); }
  void SendQuorraMessage(const AString&) override {}
  void GetQuorraMessageText(AString&) override {}
  void ValidateLink(const AString&, bool& v) override { v = true; }
  int SimulationDone(int code) override { return DoSimulationDone(code); }
  long count = 0;
};

class BenchRun : public FieldEngineRun {
public:
  explicit BenchRun(FieldEngineManager* m) : FieldEngineRun(m, SolutionVariationKey()), callbacks(this) {}
  IEngineCallbacks* GetEngineCallbacks() override { return &callbacks; }
  Callbacks callbacks;
};

class BenchManager : public FieldEngineManager {
public:
  BenchManager() : FieldEngineManager(nullptr) {}
  EngineRun* CreateEngineRun() override { return new BenchRun(this); }
};

using Clock = std::chrono::steady_clock;

void BM_EngineRecords_Ours(benchmark::State& state) {
  SetEngineProgram(KESSEL_ENGINE_PATH);
  SetEngineExtraArguments({"--flood", std::to_string(kRecords)});
  for (auto _ : state) {
    BenchManager manager;
    auto* run = static_cast<BenchRun*>(manager.CreateEngineRun());
    const long id = run->GetRunID();
    const auto start = Clock::now();
    if (!manager.Simulate(run, nullptr, {}, false, false, true, false, 0, AString(), -1, -1)) {
      state.SkipWithError("the run was refused");
      delete run;
      return;
    }
    // The run lives until its end: count through the manager's view of it.
    long received = 0;
    while (!IsEndStatus(manager.GetSimulationRunStatus(id))) {
      CMessagePump::Get().PumpMessage(1000);
      if (BenchRun* r = static_cast<BenchRun*>(manager.FindEngineRun(id))) received = r->callbacks.count;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (manager.GetSimulationRunStatus(id) != kRunDone || received < kRecords - 1000)
      state.SkipWithError("the engine's records did not all arrive");
  }
  SetEngineExtraArguments({});
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_EngineRecords_PlainPipe(benchmark::State& state) {
  const std::string program = KESSEL_ENGINE_PATH;
  const std::string n = std::to_string(kRecords);
  for (auto _ : state) {
    const auto start = Clock::now();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 4);
    // No descriptor 3: the engine's wait for the desktop's answer ends at once.
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("--flood"),
                            const_cast<char*>(n.c_str()), nullptr};
    pid_t pid = -1;
    posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buf[65536];
    size_t bytes = 0;
    for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;) bytes += static_cast<size_t>(got);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    benchmark::DoNotOptimize(bytes);
    if (bytes < static_cast<size_t>(kRecords) * 13) state.SkipWithError("too few bytes");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

sample::CSampleSimData& BigData() {
  static sample::CSampleSimData data;
  if (data.mBoundaries.GetBoundaries().empty()) {
    data.mDesignName = L"Board";
    for (int i = 0; i < kBoundaries; ++i) {
      // The names are unique by construction: set directly.
      CSolverAssignable* b =
          data.mBoundaries.CreateBoundary(i % 10 == 0 ? sample::k_WavePort : sample::k_PerfectE, AString());
      b->SetName(AString(L"Boundary") + AString(i));
      b->SetEntityIDs({i}, {2 * i, 2 * i + 1}, {});
      data.mBoundaries.AddBoundary(b);
    }
  }
  return data;
}

std::string TempFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("kessel-bench-") + std::to_string(getpid()) + name))
      .string();
}

// Both sides replace a file of the very size they write, as every write of
// the loop but the first one does anyway: the file is written once before
// the timing. A first write of 15 MB into pages the file did not hold costs
// from 2 ms to well over 50 ms of the writer's time on this virtual machine
// (memory the system had given back to the host, whose pages are mapped in
// again at their first use), so that whichever side happened to write first
// after a pause paid for it inside its timing. Replacing the file reuses the
// pages its old contents free.
template <class Write>
void TimeFileWrites(benchmark::State& state, const std::string& path, const Write& write) {
  if (!write()) {
    state.SkipWithError("write failed");
    return;
  }
  SettleHeap();
  for (auto _ : state) {
    if (!write()) state.SkipWithError("write failed");
  }
  std::error_code ec;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
}

void BM_DesignDataWrite_Ours(benchmark::State& state) {
  sample::CSampleSimData& data = BigData();
  const std::string path = TempFile("-ours.data");
  const AString name = AString::FromUtf8(path);
  TimeFileWrites(state, path, [&] {
    io::CToken_ostream out(name, 256);
    out << data;
    return out.close();
  });
  // The file must hold the very text of the data's block (what the peer writes).
  io::CBlock block(data.GetItemName());
  data.WriteToBlock(block);
  std::ifstream in(path, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (written != io::WriteBlockText(block)) state.SkipWithError("the file differs from the block's text");
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

// Written as a user of stdio saves a text made beforehand: opened for
// writing from empty, one fwrite, closed. Ours writes the same way (no
// temporary file, no fsync: the solver input goes to a fresh run folder), so
// both leave the same file behind with the same guarantees.
void BM_DesignDataWrite_Fwrite(benchmark::State& state) {
  sample::CSampleSimData& data = BigData();
  // The very text ours writes (the text of the data's block), made once
  // outside the timing.
  io::CBlock block(data.GetItemName());
  data.WriteToBlock(block);
  const std::string bytes = io::WriteBlockText(block);
  const std::string path = TempFile("-fwrite.data");
  TimeFileWrites(state, path, [&] {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && wrote;
  });
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

// Context, not a peer: ours writing the same text to /dev/null, the making of
// the text (and its chunks' system calls) without the file's pages. The rest
// of ours is the work the peer does.
void BM_DesignDataText(benchmark::State& state) {
  sample::CSampleSimData& data = BigData();
  SettleHeap();
  for (auto _ : state) {
    io::CToken_ostream out(AString(L"/dev/null"), 256);
    out << data;
    if (!out.close()) state.SkipWithError("write failed");
  }
}

}  // namespace

BENCHMARK(BM_EngineRecords_Ours)->Name("EngineRecords:Ours")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EngineRecords_PlainPipe)->Name("EngineRecords:plain pipe")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// The data and the checks free millions of small blocks outside the timing:
// SettleHeap merges them before each side's loop and after it, so that no
// side pays for them in its first timed write.
BENCHMARK(BM_DesignDataWrite_Ours)->Name("DesignDataWrite:Ours")->Unit(benchmark::kMillisecond)->Iterations(10)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_DesignDataWrite_Fwrite)->Name("DesignDataWrite:fwrite")->Unit(benchmark::kMillisecond)->Iterations(10)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_DesignDataText)->Name("DesignDataWrite@text only, to /dev/null")->Unit(benchmark::kMillisecond)->Iterations(10)->Teardown(SettleHeapAfterRun);
KESSEL_BENCH_MAIN();
