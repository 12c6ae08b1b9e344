// Distributed solves, in the same run:
//  - FileTransfer: 100 MB written by an engine process into a desktop file
//    through file transfer (records of at most 8192 bytes, the pump, the
//    run's file-transfer callback, the desktop's writes) against `dd bs=8k`
//    moving the same file through a plain pipe into a read-and-write loop.
//    Both are timed by the wall clock from the start of the process to the
//    last byte on disk (UseManualTime); the two copies are compared.
//  - Scheduler: 10^4 frequency tasks on 100 jobs of the in-process double
//    (job runs without engines; every task completes at once), the manager's
//    bookkeeping alone. Reported, no peer.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "PeerRatio.h"
#include "host/engine/EngineSettings.h"
#include "host/engine/SimulationJobService.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/SettingsStore.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/MessagePump.h"
#include "kessel/solution/DistributedFreqSolveMgr.h"
#include "kessel/solution/FieldEngineManager.h"

// Handed to posix_spawnp so that dd inherits this process's environment; POSIX leaves the
// declaration to the program.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 104,857,600 bytes, a whole number of 1 MiB blocks, so the shift back by 20 in Scratch gives
// exactly 100 blocks.
constexpr size_t kBytes = 100u << 20;

// Kept at namespace scope for the exit handler in Scratch, whose lambda captures nothing. The
// local static there is destroyed before that handler runs, because its initialisation ends after
// the handler is registered; this one was constructed before main and outlives it.
fs::path s_ScratchDir;

// Makes the working directory and the source file on the first call and returns the same path
// afterwards. The process ID in the name keeps concurrent bench processes apart.
fs::path Scratch() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("kessel-distrib-bench-" + std::to_string(getpid()));
    fs::create_directories(d / "results");
    s_ScratchDir = d;
    // The error_code overload keeps a failed removal from throwing during exit.
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(s_ScratchDir, ec);
    });
    std::ofstream out(d / "source.bin", std::ios::binary);
    // The fixed seed gives the same bytes in every process, and random content makes a lost,
    // repeated or shifted block show up in SameFiles.
    std::mt19937 rng(116);
    std::string block(1 << 20, '\0');
    for (size_t m = 0; m < kBytes >> 20; ++m) {
      for (char& c : block) c = static_cast<char>(rng());
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return d;
  }();
  return dir;
}

// Compares block by block without loading whole files. A missing copy reads zero bytes, so it
// differs from the non-empty source in the first round.
bool SameFiles(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::string bx(1 << 20, '\0'), by(1 << 20, '\0');
  for (;;) {
    x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
    y.read(by.data(), static_cast<std::streamsize>(by.size()));
    // Only the first gcount bytes are compared: after a short last read the rest of each buffer
    // still holds the previous block.
    if (x.gcount() != y.gcount() || bx.compare(0, static_cast<size_t>(x.gcount()), by, 0, static_cast<size_t>(y.gcount())) != 0)
      return false;
    if (x.gcount() == 0) return true;
  }
}

class XferRun : public FieldEngineRun {
public:
  explicit XferRun(FieldEngineManager* m) : FieldEngineRun(m, SolutionVariationKey()) {}
  bool NeedEndOfRunMessage() const override { return false; }
};

class XferManager : public FieldEngineManager {
public:
  XferManager() : FieldEngineManager(nullptr) {}
  EngineRun* CreateEngineRun() override { return new XferRun(this); }
};

void BM_FileTransfer_Ours(benchmark::State& state) {
  const fs::path dir = Scratch();
  SetEngineProgram(KESSEL_ENGINE_PATH);
  SetEngineExtraArguments({"--send-file", (dir / "source.bin").string(), "ours.bin"});
  for (auto _ : state) {
    XferManager manager;
    auto* run = static_cast<XferRun*>(manager.CreateEngineRun());
    run->SetSolverDesignDataPath(AString::FromUtf8(dir.string()));
    // The ID is taken before the run starts, and the waiting loop polls by it instead of through
    // the run pointer.
    const long id = run->GetRunID();
    const auto start = Clock::now();
    // A refused run is still owned here and has to be deleted; once accepted it is left to the
    // manager.
    if (!manager.Simulate(run, nullptr, {}, false, false, true, false, 0, AString(), -1, -1)) {
      state.SkipWithError("the run was refused");
      delete run;
      return;
    }
    while (!IsEndStatus(manager.GetSimulationRunStatus(id))) CMessagePump::Get().PumpMessage(1000);
    // Time is recorded before the files are compared, so reading 200 MB back does not count.
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (manager.GetSimulationRunStatus(id) != kRunDone || !SameFiles(dir / "source.bin", dir / "results" / "ours.bin"))
      state.SkipWithError("the file did not arrive whole");
  }
  // The arguments are set outside the manager and would otherwise carry over to engines started
  // later.
  SetEngineExtraArguments({});
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_FileTransfer_DdPipe(benchmark::State& state) {
  const fs::path dir = Scratch();
  const std::string in = "if=" + (dir / "source.bin").string();
  const fs::path out = dir / "results" / "peer.bin";
  for (auto _ : state) {
    const auto start = Clock::now();
    int fds[2];
    // Close-on-exec keeps the original pipe descriptors out of dd, which gets only the duplicate
    // on its standard output.
    if (pipe2(fds, O_CLOEXEC) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<char*> argv{const_cast<char*>("dd"), const_cast<char*>(in.c_str()), const_cast<char*>("bs=8k"),
                            const_cast<char*>("status=none"), nullptr};
    pid_t pid = -1;
    // Returns an error number instead of setting errno, so zero is the only success.
    const int rc = posix_spawnp(&pid, "dd", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read would never see end of file after dd exits.
    close(fds[1]);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    char buf[8192];
    bool ok = rc == 0 && fd >= 0;
    // Short reads are normal on a pipe and are written at their own length; a short write ends the
    // loop as a failure.
    for (ssize_t got; ok && (got = read(fds[0], buf, sizeof buf)) > 0;)
      ok = write(fd, buf, static_cast<size_t>(got)) == got;
    // Closed before waiting: if the loop stopped early, dd then fails on its next write instead of
    // blocking on a full pipe and hanging waitpid.
    close(fds[0]);
    if (fd >= 0) close(fd);
    int status = 0;
    // Skipped when the spawn failed, since a pid of -1 would wait for any child.
    if (rc == 0) waitpid(pid, &status, 0);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!ok || !SameFiles(dir / "source.bin", out)) state.SkipWithError("the file did not arrive whole");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// ---- the scheduler on the in-process double

class JobRun : public CDistributedFreqJobRun {
public:
  using CDistributedFreqJobRun::CDistributedFreqJobRun;
  // Starts the next run without launching a process; the run then stays running until BM_Scheduler
  // reports its end.
  bool StartAnalysis() override {
    StartNextRun();
    return true;
  }
};

class JobManager : public FieldEngineManager {
public:
  JobManager() : FieldEngineManager(nullptr) {}

protected:
  // StartJobs casts its runs to JobRun, so this type must match.
  EngineRun* CreateEngineRun(DesignInstanceBase*, const BaseSimulationSetup*) override { return new JobRun(this, nullptr); }
};

class InProcessJobs : public SimulationJobService {
public:
  bool StartJobs(const std::vector<SimulationJob*>& jobs, std::map<long, long>& results) override {
    for (SimulationJob* job : jobs) {
      EngineManager* m = job->GetEngineManager();
      EngineRun* run = m->CreateJobEngineRun(nullptr);
      run->SetJobID(job->GetJobID());
      run->SetTaskID(job->GetNewTask()->GetTaskID());
      if (m->Simulate(run, nullptr, {SolutionVariationKey(1, L"", -1, -1)}, false, false, false, false, 0, AString(),
                      -1, -1))
        runs.push_back(static_cast<JobRun*>(run));
      results[job->GetJobID()] = k_JobStarted;
    }
    return true;
  }
  void ReleaseJobs(const std::vector<long>& ids) override {
    for (JobRun* r : runs) r->GetEngineManager()->CleanupTracking(r);
    runs.clear();
    SimulationJobService::ReleaseJobs(ids);
  }
  std::vector<JobRun*> runs;
};

class Primary : public FieldEngineRun {
public:
  explicit Primary(FieldEngineManager* m) : FieldEngineRun(m, SolutionVariationKey()) {}
  // Records the outcome; released ends the loop in BM_Scheduler.
  void NotifyReadyToReleaseDistribSolveMgr(bool s) override { released = true, success = s; }
  bool released = false, success = false;
};

void BM_Scheduler(benchmark::State& state) {
  QuorraDesktop* desktop = dynamic_cast<QuorraDesktop*>(GetGlobalIDesktop());
  const fs::path dir = Scratch();
  desktop->SetTempDirectory(AString::FromUtf8((dir / "tmp").string()));
  SettingsStore& store = desktop->GetSettingsStore();
  store.WriteInt(0, L"MachineConfiguration", L"Mode", 2);
  store.WriteInt(0, L"MachineConfiguration", L"MachineCount", 100);
  std::vector<double> freqs;
  // 1e9 up to 1.9999e9 in steps of 1e5, about 100 tasks for each of the 100 jobs.
  for (int i = 0; i < 10000; ++i) freqs.push_back(1e9 + i * 1e5);
  for (auto _ : state) {
    InProcessJobs jobs;
    desktop->SetSimulationJobManager(&jobs);
    JobManager manager;
    Primary primary(&manager);
    const AString base = LongFileName::MakeItDirectory(desktop->GetTempDirectory());
    LFN_CreateDirectoryAndParents(base);
    CDistributedFreqSolveMgr mgr(nullptr, &primary, QuotMakeUniqueDirectory(base), AString(), freqs,
                                 std::vector<bool>(freqs.size(), true), std::vector<bool>(freqs.size(), false), 0, 0,
                                 L"Setup1", 1, 1, AString(), 1, 0, L"", true, 0);
    const auto start = Clock::now();
    mgr.StartSolve();
    // Every job finishes its task at once, round after round.
    while (!primary.released) {
      bool any = false;
      for (JobRun* r : jobs.runs) {
        if (r->GetRunStatus() != kRunRunning) continue;
        any = true;
        r->SetEngineReportedEnd(true);
        r->GetEngineCallbacks()->SimulationDone(0);
      }
      // With nothing running, no callback can release the primary, so stop here and let the check
      // below report it.
      if (!any) break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!primary.success || mgr.GetTasksLeft() != 0) state.SkipWithError("the sweep did not complete");
    // Detached before jobs, a local of this iteration, goes out of scope.
    desktop->SetSimulationJobManager(nullptr);
  }
  // Removes the machine settings so they do not outlast this benchmark.
  store.DeleteSection(0, L"MachineConfiguration");
}

}  // namespace

// Manual time is needed because each iteration also does untimed work, such as comparing files.
BENCHMARK(BM_FileTransfer_Ours)->Name("FileTransfer100MB:Ours")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileTransfer_DdPipe)->Name("FileTransfer100MB:dd bs=8k pipe")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Scheduler)->Name("Scheduler10k@100jobs")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
KESSEL_BENCH_MAIN();
