// The job service's launch against a stand-in for mpirun that plays ranks
// which misbehave: garbage, a rank out of range, a bad host name, a rank
// that never greets. Only the proper greeting gets its job a run. The real
// mpirun paths are in kessel/solution/DistributedMpirun_test.cpp.
#include "host/engine/SimulationJobService.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "host/appframe/EngineManager.h"
#include "host/engine/EngineSettings.h"

namespace {

namespace fs = std::filesystem;

class JobManager : public EngineManager {
public:
  JobManager() : EngineManager(nullptr) {}

protected:
  EngineRun* CreateEngineRun(DesignInstanceBase*, const BaseSimulationSetup*) override {
    return new EngineRun(this, SolutionVariationKey());
  }
};

class JobService : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kessel-jobs-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path fake = dir / "fake-mpirun";
    std::ofstream(fake) << R"(#!/usr/bin/env python3
import socket, struct, sys, time
args = sys.argv[1:]
path = args[args.index('--distributed') + 1]
def rec(kind, payload):
    return struct.pack('<I', len(payload) + 1) + bytes([kind]) + payload
held = []
for data in [b'garbage!', rec(18, b'7\nhost\n123'), rec(18, b'1\nho st\n123'), rec(18, b'2\nhostB\n123'), b'']:
    s = socket.socket(socket.AF_UNIX)
    s.connect(path)
    s.sendall(data)
    held.append(s)
time.sleep(60)
)";
    fs::permissions(fake, fs::perms::owner_all);
    SetMpirunProgram(fake.string());
    SetEngineProgram("/bin/true");
    // Generous: the stand-in is a Python start-up, slow on a loaded machine;
    // the ranks that never greet properly wait this long in any case.
    service.SetConnectTimeoutMs(10000);
    service.SetGraceTimeMs(300);
  }
  void TearDown() override {
    SetMpirunProgram(std::string());
    SetEngineProgram(std::string());
    fs::remove_all(dir);
  }
  std::vector<SimulationJob*> MakeJobs(int n) {
    std::vector<SimulationJob*> jobs;
    for (int i = 0; i < n; ++i) {
      SimulationJob* job = service.CreateJob(AString::Formatted(L"job %d", i));
      job->SetLaunch(&manager, nullptr, AString::FromUtf8(dir.string()));
      job->GetNewTask()->AddTaskInfo(L"/p/x", 1, 3, L"Nominal", {5}, false, false, false);
      jobs.push_back(job);
    }
    return jobs;
  }

  fs::path dir;
  JobManager manager;
  SimulationJobService service;
};

TEST_F(JobService, OnlyAProperGreetingGetsItsJobARun) {
  std::vector<SimulationJob*> jobs = MakeJobs(4);
  std::map<long, long> results;
  EXPECT_FALSE(service.StartJobs(jobs, results));
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[jobs[2]->GetJobID()], k_JobStarted) << [&] {
    std::ifstream log(dir / "mpirun.log");
    return std::string(std::istreambuf_iterator<char>(log), {});
  }();
  for (int i : {0, 1, 3}) EXPECT_EQ(results[jobs[static_cast<size_t>(i)]->GetJobID()], k_JobNotConnected) << i;
  EXPECT_EQ(service.GetJobMachineName(jobs[2]->GetJobID()), L"hostB:2");
  EXPECT_EQ(service.GetJobMachineName(jobs[0]->GetJobID()), L"");
  EngineRun* run = manager.FindEngineRunByJobAndTaskID(jobs[2]->GetJobID(), jobs[2]->GetTask()->GetTaskID());
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->GetRunStatus(), kRunRunning);
  EXPECT_EQ(run->GetRemoteEngineName(), L"hostB:2");
  EXPECT_EQ(run->GetKey().GetSolutionID(), 5);
  // The stand-in's claimed process id is never taken: it is no child of the launch.
  EXPECT_TRUE(service.GetRankPids(jobs[2]->GetJobID()).empty());
  const pid_t launcher = service.GetLauncherPid(jobs[2]->GetJobID());
  ASSERT_GT(launcher, 0);
  std::vector<long> ids;
  for (SimulationJob* j : jobs) ids.push_back(j->GetJobID());
  service.ReleaseJobs(ids);
  EXPECT_TRUE(manager.GetTrackedRuns().empty());
  EXPECT_EQ(kill(launcher, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_EQ(service.FindJob(ids[0]), nullptr);
  EXPECT_FALSE(fs::exists(dir / "ranks.sock"));
}

TEST_F(JobService, AMissingLauncherFailsEveryJob) {
  SetMpirunProgram((dir / "no-such-mpirun").string());
  std::vector<SimulationJob*> jobs = MakeJobs(2);
  std::map<long, long> results;
  EXPECT_FALSE(service.StartJobs(jobs, results));
  for (SimulationJob* j : jobs) EXPECT_EQ(results[j->GetJobID()], k_JobLaunchFailed);
  EXPECT_TRUE(manager.GetTrackedRuns().empty());
}

}  // namespace
