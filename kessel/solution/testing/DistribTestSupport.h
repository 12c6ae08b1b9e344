// Test support for distributed solves: a primary run that records what the
// manager tells it, an engine manager that makes job runs (real ones for
// mpirun, or doubles without an engine), an in-process job service double,
// and a fixture around the analysis-run fixture with a machine pool. Only
// tests include this header.
#pragma once

#include <signal.h>

#include <functional>
#include <memory>
#include <tuple>

#include "host/engine/SimulationJobService.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/SettingsStore.h"
#include "kessel/solution/DistributedFreqSolveMgr.h"
#include "kessel/solution/testing/RunTestSupport.h"

namespace distribtest {

using runtest::fs::path;

// The primary run: never started, it records the manager's notifications.
class PrimaryRun : public runtest::TestRun {
public:
  using runtest::TestRun::TestRun;
  void NotifyDistributedSolveCompletion(bool success) override { completions.push_back(success); }
  void NotifyReadyToReleaseDistribSolveMgr(bool success) override {
    releases.push_back(success);
    if (onRelease) onRelease();
  }
  void NotifyDistributedFreqCompletion(double freq, const AString& text, bool more) override {
    results.emplace_back(freq, text, more);
  }
  void NotifyDistributedSolveDataUnlocked() override { ++unlocked; }
  void AbortAnalysisForDistributedSolve() override { ++aborted; }
  void CleanStopAnalysisForDistributedSolve() override { ++cleanStopped; }

  std::vector<bool> completions, releases;
  std::vector<std::tuple<double, AString, bool>> results;
  int unlocked = 0, aborted = 0, cleanStopped = 0;
  std::function<void()> onRelease;
};

// A job run without an engine: the test plays the engine's part.
class FakeJobRun : public CDistributedFreqJobRun {
public:
  using CDistributedFreqJobRun::CDistributedFreqJobRun;
  bool StartAnalysis() override {
    StartNextRun();
    return true;
  }
  void StartNextRun() override {
    std::vector<std::pair<std::string, std::string>> args;
    GetTaskArguments(args);
    std::string task;
    for (const auto& [k, v] : args)
      if (k == "task") task = v;
    tasks.push_back(task);
    CDistributedFreqJobRun::StartNextRun();
  }
  // The engine ends its task with `code` (through the engine callbacks).
  int Finish(int code) {
    SetEngineReportedEnd(true);
    return GetEngineCallbacks()->SimulationDone(code);
  }
  // The engine vanishes.
  void Lose() {
    SetRunStatus(kRunEngineLost);
    GetEngineManager()->AnalysisIsDone(this);
  }
  std::vector<std::string> tasks;  // the task indexes handed over, in order
};

class DistribManager : public FieldEngineManager {
public:
  explicit DistribManager(FactoryBase* f) : FieldEngineManager(f) {}
  bool AddProfileItem(DesignInstanceBase*, long, long, const AString&, const CProfileUpdate& update, int probType,
                      long*) override {
    profile.emplace_back(update, probType);
    return true;
  }
  // Each job run the job service starts is started here; `onRunStart`,
  // when set, runs right after (while the jobs are still being started).
  bool Simulate(EngineRun* run, IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys, bool a,
                bool b, bool c, bool d, id::Experiment e, const AString& t, long x, long y) override {
    const bool ok = FieldEngineManager::Simulate(run, instance, keys, a, b, c, d, e, t, x, y);
    if (onRunStart) onRunStart();
    return ok;
  }
  using FieldEngineManager::Simulate;
  std::vector<std::pair<CProfileUpdate, int>> profile;
  bool fakeRuns = true;
  std::function<void()> onRunStart;

protected:
  EngineRun* CreateEngineRun(DesignInstanceBase*, const BaseSimulationSetup*) override {
    if (fakeRuns) return new FakeJobRun(this, GetFactory());
    return new CDistributedFreqJobRun(this, GetFactory());
  }
};

// Starts jobs in process: each job whose code is 5004 (the default) gets a
// run without an engine; machine names are "host<i>" by start order.
class FakeJobService : public SimulationJobService {
public:
  bool StartJobs(const std::vector<SimulationJob*>& jobs, std::map<long, long>& results) override {
    bool all = true;
    for (SimulationJob* job : jobs) {
      const int index = started++;
      const long code = codes.count(index) ? codes[index] : k_JobStarted;
      machines[job->GetJobID()] = AString::Formatted(L"host%d", index);
      results[job->GetJobID()] = code;
      if (code != k_JobStarted) {
        all = false;
        continue;
      }
      EngineManager* m = job->GetEngineManager();
      std::unique_ptr<EngineRun> run(m->CreateJobEngineRun(job->GetDesignInstance()));
      run->SetJobID(job->GetJobID());
      run->SetTaskID(job->GetNewTask()->GetTaskID());
      run->SetRemoteEngineName(machines[job->GetJobID()]);
      run->SetSolverDesignDataPath(job->GetWorkDirectory());
      std::vector<SolutionVariationKey> keys{SolutionVariationKey(job->GetTask()->GetSetupID(), L"", -1, -1)};
      if (m->Simulate(run.get(), static_cast<IDesignInstance*>(job->GetDesignInstance()), keys, false, false, false,
                      false, 0, AString(), -1, -1))
        runs.push_back(static_cast<FakeJobRun*>(run.release()));
    }
    return all;
  }
  AString GetLastStartError() const override { return lastError; }
  AString GetJobMachineName(long jobID) const override {
    auto it = machines.find(jobID);
    return it == machines.end() ? AString() : it->second;
  }
  void ReleaseJobs(const std::vector<long>& jobIDs) override {
    released.insert(released.end(), jobIDs.begin(), jobIDs.end());
    for (long id : jobIDs)
      if (SimulationJob* job = FindJob(id))
        if (EngineManager* m = job->GetEngineManager())
          if (EngineRun* run = RunOfJob(*m, id)) m->CleanupTracking(run);
    SimulationJobService::ReleaseJobs(jobIDs);
  }
  FakeJobRun* RunOfJob(EngineManager& m, long jobID) {
    SimulationJob* job = FindJob(jobID);
    return job && job->GetTask()
               ? dynamic_cast<FakeJobRun*>(m.FindEngineRunByJobAndTaskID(jobID, job->GetTask()->GetTaskID()))
               : nullptr;
  }
  std::map<int, long> codes;
  AString lastError;  // why jobs did not start, as the service says it
  std::map<long, AString> machines;
  std::vector<FakeJobRun*> runs;
  std::vector<long> released;
  int started = 0;
};

// The analysis-run fixture with a pool of machines, the distributed
// manager's engine manager and a primary run.
class DistribFixture : public runtest::RunFixture {
protected:
  void SetUp() override {
    runtest::RunFixture::SetUp();
    distrib = std::make_unique<DistribManager>(&factory);
    distrib->SetEngineGraceTimeMs(500);
    primary = std::make_unique<PrimaryRun>(distrib.get());
    primary->SetDesignInstance(instance);
    // A store of its own: test processes run side by side and must not see
    // each other's machine counts in the shared desktop settings file.
    settings = std::make_unique<SettingsStore>(desktop.GetTempDirectory() + L"/distrib-settings.txt");
    desktop.SetSettingsStore(settings.get());
    SetMachines(4);
    desktop.SetSimulationJobManager(&jobs);
  }
  void TearDown() override {
    desktop.SetSimulationJobManager(nullptr);
    desktop.SetSettingsStore(nullptr);
    primary.reset();
    distrib.reset();
    runtest::RunFixture::TearDown();
  }
  void SetMachines(int n) {
    SettingsStore& store = desktop.GetSettingsStore();
    store.WriteInt(0, L"MachineConfiguration", L"MachineCount", n);
    store.WriteInt(0, L"MachineConfiguration", L"Mode", 2);
  }
  // A fresh temporary folder of a distributed solve (inside the desktop's).
  AString MakeTempDir() {
    const AString base = LongFileName::MakeItDirectory(desktop.GetTempDirectory());
    LFN_CreateDirectoryAndParents(base);
    return QuotMakeUniqueDirectory(base);
  }
  std::unique_ptr<CDistributedFreqSolveMgr> MakeFreqMgr(const std::vector<double>& freqs, bool allAtOnce,
                                                        const AString& tempDir) {
    std::vector<bool> flags(freqs.size(), true), save(freqs.size(), false);
    return std::make_unique<CDistributedFreqSolveMgr>(instance, primary.get(), tempDir, AString(), freqs, flags, save,
                                                      0, 0, L"Setup1", 1, 7, L"engine text", 42, 0, L"var", allAtOnce,
                                                      0);
  }

  FakeJobService jobs;
  std::unique_ptr<SettingsStore> settings;
  std::unique_ptr<DistribManager> distrib;
  std::unique_ptr<PrimaryRun> primary;
};

}  // namespace distribtest
