// Script solves against a plain process start, in the same run:
//  - ScriptSolve: 100 EMDesignComBase::Solve calls of the engine's shortest
//    run (one setup, one frequency point): the results-folder check, the
//    solve command, the solver input, the engine process with its records
//    through the pump, the wait for the end, the clean-up;
//  - against the same engine program on the same solver input, started with
//    posix_spawn and reaped with waitpid, its record pipe drained and its
//    end answered (the engine waits for that answer before it exits).
// Both are timed by the wall clock (UseManualTime), since most of the work
// is in the engine process. The CPU time of the calling thread per solve is
// reported as "wait_cpu_s" for both sides (getrusage of the thread): for the
// peer the start, the drain and the wait; for ours also the solve command
// and the solver input it writes, so it bounds our waiting CPU from above.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "PeerRatio.h"
#include "demo/engine/SampleSimData.h"
#include "host/appframe/QuorraApp.h"
#include "host/engine/EngineProtocol.h"
#include "host/engine/EngineSettings.h"
#include "host/viewkit/MessagePump.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDesignComBase.h"
#include "kessel/design/testing/DesignTestSupport.h"
#include "kessel/solution/EMEngineRun.h"
#include "kessel/solution/EMProgressCBInterface.h"
#include "kessel/solution/FieldEngineManager.h"
#include "kessel/solution/testing/RunCallbacks.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kSolves = 100;

fs::path Root() {
  static const fs::path root = fs::temp_directory_path() / ("kessel-script-solve-bench-" + std::to_string(getpid()));
  return root;
}
// Where the solver input of the first run is kept for the peer.
fs::path PeerInput() { return Root() / "peer-input"; }

class BenchRun : public FieldEngineRun {
public:
  explicit BenchRun(FieldEngineManager* m) : FieldEngineRun(m, SolutionVariationKey()), callbacks(this) {}
  bool PrepareAnalysis() override;
  IEngineCallbacks* GetEngineCallbacks() override { return &callbacks; }
  EMProgressCBInterface* GetProgressInterface() override { return &callbacks; }
  runtest::TestCallbacks callbacks;
};

class BenchManager : public FieldEngineManager {
public:
  explicit BenchManager(FactoryBase* f) : FieldEngineManager(f) {}
  EngineRun* CreateEngineRun() override { return new BenchRun(this); }
};

class BenchDesign : public designtest::TestDesign {
public:
  BenchDesign(FactoryBase* f, IProject* p, const AString& name) : TestDesign(f, p, name) {
    SetEngineManager(std::make_unique<BenchManager>(f));
    CSolverSweep sweep(true);
    sweep.SetName(L"Sweep");
    sweep.SetID(1);
    sweep.SetLinearCount(5e9, 5e9, 1);
    setup = {L"Setup1", 1, {sweep}};
    GetSolutionManager()->AddSimulationSetup(L"Setup1", 1);
  }
  sample::SampleSetupData setup;
};

class BenchInstance : public EMDesignInstanceBase {
public:
  BenchInstance(BenchDesign* d, const AString& name) : EMDesignInstanceBase(name, name, nullptr, 0), design(d) {}
  DesignBase* GetDesignBase() const override { return design; }
  AString GetInstanceBlockName() const override { return AString(L"BenchInstance"); }
  bool FillSimulationData(SimulationDataBase* base) override {
    auto* data = dynamic_cast<sample::CSampleSimData*>(base);
    if (!data) return false;
    data->mDesignName = design->GetName();
    data->mSetups.push_back(design->setup);
    return true;
  }
  BenchDesign* design;
};

bool BenchRun::PrepareAnalysis() {
  sample::CSampleSimData data;
  AString dir;
  const bool ok = GetEMManager()->PrepareSolverData(GetDesignInstance(), data, dir);
  SetSolverDesignDataPath(dir);
  std::error_code ec;
  if (ok && !fs::exists(PeerInput(), ec))
    fs::copy(fs::path(dir.ToUtf8()), PeerInput(), fs::copy_options::recursive, ec);
  return ok;
}

class BenchFactory : public FactoryBase {
public:
  BenchFactory() : FactoryBase(L"BenchProduct") {}
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<BenchDesign>(this, p, name);
  }
};

// A saved project with the one design, the desktop and the application.
struct World {
  World() {
    fs::create_directories(Root() / "project");
    desktop.SetTempDirectory(AString::FromUtf8((Root() / "tmp").string()));
    desktop.SetMessageManager(app.GetMessageManager());
    SetGlobalIDesktop(&desktop);
    InitializeKessel(&app);
    SetEngineProgram(KESSEL_ENGINE_PATH);
    SetEngineExtraArguments({});
    project = std::make_unique<QuorraProject>(L"Bench", AString(), &desktop);
    design = static_cast<BenchDesign*>(project->GetDesignMgr()->AddDesign(factory.CreateDesign(project.get(), L"Board")));
    instance = static_cast<BenchInstance*>(design->AddInstance(std::make_unique<BenchInstance>(design, L"Board")));
    saved = project->Save(AString::FromUtf8((Root() / "project" / "Bench.kproj").string()));
  }
  ~World() {
    project.reset();
    InitializeKessel(nullptr);
    SetGlobalIDesktop(nullptr);
    std::error_code ec;
    fs::remove_all(Root(), ec);
  }
  QuorraApp app;
  QuorraDesktop desktop;
  BenchFactory factory;
  std::unique_ptr<QuorraProject> project;
  BenchDesign* design = nullptr;
  BenchInstance* instance = nullptr;
  bool saved = false;
};

World& TheWorld() {
  static World world;
  return world;
}

double ThreadCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_ScriptSolve_Ours(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.saved) {
    state.SkipWithError("the project could not be saved");
    return;
  }
  const Variant names = Variant::MakeArray({Variant(L"Setup1")});
  double waitCpu = 0;
  for (auto _ : state) {
    const double cpu0 = ThreadCpuSeconds();
    const auto start = Clock::now();
    for (int i = 0; i < kSolves; ++i) {
      long status = 0;
      if (EMDesignComBase::Solve(w.instance, names, &status) != kCmdSuccess) {
        state.SkipWithError(("a solve failed: " + w.desktop.GetLastScriptErrorText().ToUtf8()).c_str());
        return;
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    waitCpu += ThreadCpuSeconds() - cpu0;
  }
  state.counters["wait_cpu_s"] = benchmark::Counter(waitCpu / static_cast<double>(state.iterations() * kSolves));
  state.SetItemsProcessed(state.iterations() * kSolves);
}

// The engine on the same input, started and reaped plainly: its record pipe
// on fd 4 drained, its end (a "done" record) answered on fd 3 as the engine's
// protocol asks, then waitpid. True when the engine reported code 0 and
// exited 0.
bool SpawnAndReap(const std::string& program, const std::string& runDir, const std::string& results) {
  int toEngine[2], fromEngine[2];
  if (pipe2(toEngine, O_CLOEXEC) != 0) return false;
  if (pipe2(fromEngine, O_CLOEXEC) != 0) {
    close(toEngine[0]);
    close(toEngine[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toEngine[0], engine::k_EngineReadFd);
  posix_spawn_file_actions_adddup2(&actions, fromEngine[1], engine::k_EngineWriteFd);
  std::vector<std::string> args{program, "--run-dir", runDir, "--results", results, "--run-id", "1"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(toEngine[0]);
  close(fromEngine[1]);
  bool done = false;
  if (rc == 0) {
    engine::RecordReader reader;
    char buf[65536];
    for (ssize_t n; (n = read(fromEngine[0], buf, sizeof buf)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      reader.Feed(buf, static_cast<size_t>(n));
      engine::Record r;
      std::string error;
      while (reader.Next(r, error) == engine::RecordReader::k_Record)
        if (r.kind == engine::k_Done) {
          done = engine::DecodeInt32(r.payload) == 0;
          const std::string answer = engine::EncodeRecord(engine::k_DoneAnswer, engine::EncodeInt32(0));
          if (write(toEngine[1], answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) done = false;
        }
    }
  }
  close(toEngine[1]);
  close(fromEngine[0]);
  if (rc != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return done && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ScriptSolve_PosixSpawn(benchmark::State& state) {
  World& w = TheWorld();
  // One solve of ours leaves the solver input for the peer.
  long status = 0;
  if (!fs::exists(PeerInput()) &&
      EMDesignComBase::Solve(w.instance, Variant::MakeArray({Variant(L"Setup1")}), &status) != kCmdSuccess) {
    state.SkipWithError("no solver input for the peer");
    return;
  }
  const std::string results = (Root() / "peer-results").string();
  fs::create_directories(results);
  double waitCpu = 0;
  for (auto _ : state) {
    const double cpu0 = ThreadCpuSeconds();
    const auto start = Clock::now();
    for (int i = 0; i < kSolves; ++i)
      if (!SpawnAndReap(KESSEL_ENGINE_PATH, PeerInput().string(), results)) {
        state.SkipWithError("the engine failed");
        return;
      }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    waitCpu += ThreadCpuSeconds() - cpu0;
  }
  state.counters["wait_cpu_s"] = benchmark::Counter(waitCpu / static_cast<double>(state.iterations() * kSolves));
  state.SetItemsProcessed(state.iterations() * kSolves);
}

}  // namespace

BENCHMARK(BM_ScriptSolve_Ours)->Name("ScriptSolve:Ours")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptSolve_PosixSpawn)->Name("ScriptSolve:posix_spawn")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

KESSEL_BENCH_MAIN();
