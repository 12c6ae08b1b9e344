// Distributed frequency solves through real Open MPI mpirun ranks of the
// sample engine (one mpirun per job, several local slots, oversubscribed),
// with the failure table driven by the engine's options, ranks and mpiruns
// killed, and a missing launcher. After every solve the manager is released
// and no rank, no mpirun and no temporary folder may be left; whatever a
// test left running anyway is ended when it ends, failed or not.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "host/engine/EngineProcess.h"
#include "host/engine/EngineSettings.h"
#include "host/engine/Pidfd.h"
#include "host/testing/ProcessState.h"
#include "host/plinth/Assert.h"
#include "kessel/solution/DistributedFreqSolveMgr.h"
#include "kessel/solution/testing/DistribTestSupport.h"

namespace {

using namespace distribtest;
using hosttest::ProcessState;
namespace fs = std::filesystem;

// Gone: no such process, or only its zombie is left (reaped by init).
bool ProcessGone(pid_t pid) {
  if (kill(pid, 0) != 0) return errno == ESRCH;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// Empty when the process is gone, also when it ends while being read (the
// read then fails with ESRCH, which the stream reports by throwing).
std::string ReadProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  try {
    return std::string(std::istreambuf_iterator<char>(in), {});
  } catch (const std::exception&) {
    return {};
  }
}

// The running processes (no zombies) whose command line names `text`.
std::vector<pid_t> ProcessesNaming(const std::string& text) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    if (pid != getpid() && ReadProcFile(pid, "cmdline").find(text) != std::string::npos && !ProcessGone(pid))
      out.push_back(pid);
  }
  return out;
}

// True once `pid`, a child of this process, has been reaped: no zombie of
// it is left (looked at without reaping it here).
bool Reaped(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD;
}

// The children of a process.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadProcFile(std::stoi(name), "stat");
    const size_t close = stat.rfind(')');
    int ppid = -1;
    char state = 0;
    if (close != std::string::npos && std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 &&
        ppid == parent)
      out.push_back(std::stoi(name));
  }
  return out;
}

// A process held by its pidfd: waited for, or killed, as that very process.
class Held {
public:
  explicit Held(pid_t pid) : m_Fd(PidfdOpen(pid)) {}
  ~Held() {
    if (m_Fd >= 0) close(m_Fd);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  bool Valid() const { return m_Fd >= 0; }
  bool WaitEnded(int ms) const {
    pollfd p{m_Fd, POLLIN, 0};
    return m_Fd >= 0 && poll(&p, 1, ms) == 1;
  }
  void Kill() const {
    if (m_Fd >= 0) PidfdSendSignal(m_Fd, SIGKILL);
  }

private:
  int m_Fd;
};

std::string Sha256(const fs::path& file) {
  const std::string cmd = "sha256sum '" + file.string() + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  char buf[128] = {};
  const size_t n = std::fread(buf, 1, 64, p);
  pclose(p);
  return std::string(buf, n);
}

class DistribMpirun : public DistribFixture {
protected:
  void SetUp() override {
    DistribFixture::SetUp();
    desktop.SetSimulationJobManager(nullptr);  // the real service: mpirun
    distrib->fakeRuns = false;
    SetMpirunArguments({"--oversubscribe", "--allow-run-as-root", "--bind-to", "none"});
    GetSimulationJobService().SetConnectTimeoutMs(20000);
    GetSimulationJobService().SetGraceTimeMs(1000);
    // The primary run's solver input, whose "ref.data" the ranks fetch.
    const fs::path input = root / "primary";
    fs::create_directories(input);
    std::ofstream(input / "ref.data") << "$begin 'RefFiles'\n$end 'RefFiles'\n";
    primary->SetSolverDesignDataPath(AString::FromUtf8(input.string()));
  }
  void TearDown() override {
    // Every process of this test names its folder (run folders, sockets):
    // whatever is still running was left by the test, failed or not, and is
    // ended here.
    std::vector<pid_t> left = ProcessesNaming(root.string());
    if (!left.empty()) ADD_FAILURE() << left.size() << " process(es) of the test left running, e.g. " << left[0];
    for (pid_t p : left) {
      Held held(p);
      // Held now: still ours if it still names the folder.
      if (!held.Valid() || ReadProcFile(p, "cmdline").find(root.string()) == std::string::npos) continue;
      held.Kill();
      held.WaitEnded(5000);
      waitpid(p, nullptr, WNOHANG);  // a launcher is our child
    }
    SetMpirunArguments({});
    SetMpirunProgram({});
    SetEngineExtraArguments({});
    GetSimulationJobService().SetConnectTimeoutMs(20000);
    DistribFixture::TearDown();
  }

  std::unique_ptr<CDistributedFreqSolveMgr> Start(int freqs, bool allAtOnce, AString& temp) {
    temp = MakeTempDir();
    std::vector<double> f;
    for (int i = 0; i < freqs; ++i) f.push_back(1e9 + i * 0.5e9);
    auto mgr = MakeFreqMgr(f, allAtOnce, temp);
    mgr->CopyRefDataFileForNonPrimaryDistribSolve();
    return mgr;
  }
  // Pumps until `done` holds, at most `seconds`.
  bool PumpUntil(const std::function<bool()>& done, int seconds = 60) {
    IPumpClock& clock = GetPumpClock();
    const std::int64_t end = clock.NowMs() + seconds * 1000;
    while (!done() && clock.NowMs() < end) CMessagePump::Get().PumpMessage(20);
    return done();
  }
  bool PumpUntilReleased() {
    return PumpUntil([&] { return !primary->releases.empty(); });
  }
  // Releases the manager; then its ranks, mpirun and its folder are gone.
  void ReleaseAndCheck(std::unique_ptr<CDistributedFreqSolveMgr>& mgr, const AString& temp) {
    std::vector<pid_t> pids;
    for (const auto& [id, job] : mgr->GetJobInfoMap()) {
      const pid_t launcher = GetSimulationJobService().GetLauncherPid(id);
      if (launcher > 0) pids.push_back(launcher);
      for (pid_t p : GetSimulationJobService().GetRankPids(id)) pids.push_back(p);
    }
    EXPECT_FALSE(pids.empty());
    mgr.reset();
    for (pid_t p : pids) EXPECT_TRUE(ProcessGone(p)) << "process " << p << " is left";
    EXPECT_FALSE(fs::exists(temp.ToUtf8()));
    EXPECT_TRUE(distrib->GetTrackedRuns().empty());
  }
  std::vector<AString> Texts(int number) {
    std::vector<AString> out;
    // The window's line is the severity, then the text.
    for (const auto& e : Posted(30000, number)) {
      const int colon = e.text.Find(L": ");
      out.push_back(colon >= 0 ? e.text.Mid(colon + 2) : e.text);
    }
    return out;
  }
  size_t Headings() {
    size_t n = 0;
    for (const auto& [u, t] : distrib->profile) n += u.GetTask().GetName().StartsWith(L"Distributed Frequency") ? 1 : 0;
    return n;
  }
};

TEST_F(DistribMpirun, FourSlotsJobsTasksAndEachResultOnce) {
  AString temp;
  auto two = Start(2, true, temp);
  ASSERT_TRUE(two->StartSolve()) << "is Open MPI's mpirun installed (scripts/setup.sh)?";
  std::vector<AString> names;
  for (const auto& [id, job] : two->GetJobInfoMap()) names.push_back(GetSimulationJobService().FindJob(id)->GetName());
  EXPECT_EQ(names, (std::vector<AString>{L"Distributed Runs : Board : Setup1 : 0", L"Distributed Runs : Board : Setup1 : 1"}));
  const AString machine = GetSimulationJobService().GetJobMachineName(two->GetJobInfoMap().begin()->first);
  EXPECT_TRUE(machine.EndsWith(L":0")) << machine.ToUtf8();
  ASSERT_TRUE(PumpUntilReleased());
  EXPECT_EQ(primary->releases, std::vector<bool>{true});
  // The outcome is heard once, whichever way the last end arrives.
  EXPECT_EQ(primary->completions, std::vector<bool>{true});
  EXPECT_EQ(Headings(), 2u);
  ReleaseAndCheck(two, temp);

  primary->releases.clear();
  primary->completions.clear();
  distrib->profile.clear();
  auto ten = Start(10, true, temp);
  ASSERT_TRUE(ten->StartSolve());
  EXPECT_EQ(ten->GetJobInfoMap().size(), 4u);
  EXPECT_EQ(ten->GetNumQueuedTasks(), 6);
  ASSERT_TRUE(PumpUntilReleased());
  EXPECT_EQ(primary->releases, std::vector<bool>{true});
  EXPECT_EQ(primary->completions, std::vector<bool>{true});
  EXPECT_EQ(Headings(), 10u);
  EXPECT_EQ(ten->GetTasksLeft(), 0);
  EXPECT_DOUBLE_EQ(primary->GetProgressDisplay().GetProgressValue(), 100.0);
  EXPECT_TRUE(Texts(152).empty());
  ReleaseAndCheck(ten, temp);
}

struct FailureCase {
  const char* name;
  int freqs;
  bool allAtOnce;
  int machines;
  std::vector<std::string> engineArgs;
  bool success;
  const wchar_t* lastError;  // how one 30000/152 text starts (null: none posted)
  size_t retries;            // 30000/155
  size_t twoToOne;           // 30000/137
};

class DistribFailures : public DistribMpirun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DistribFailures, MessagesFinalStatusAndNothingLeft) {
  const FailureCase& c = GetParam();
  SetMachines(c.machines);
  SetEngineExtraArguments(c.engineArgs);
  AString temp;
  auto mgr = Start(c.freqs, c.allAtOnce, temp);
  mgr->StartSolve();
  ASSERT_TRUE(PumpUntilReleased());
  EXPECT_EQ(primary->releases, std::vector<bool>{c.success});
  const std::vector<AString> errors = Texts(152);
  if (c.lastError) {
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const AString& e) { return e.StartsWith(c.lastError); }));
  } else {
    EXPECT_TRUE(errors.empty()) << errors.front().ToUtf8();
  }
  EXPECT_EQ(Texts(155).size(), c.retries);
  EXPECT_EQ(Posted(30000, 137).size(), c.twoToOne);
  ReleaseAndCheck(mgr, temp);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DistribFailures,
    ::testing::Values(
        FailureCase{"retry_once", 3, true, 3, {"--fail-task-once", "1"}, true, nullptr, 1, 0},
        FailureCase{"required_after_retry", 3, true, 3, {"--fail-task", "1"}, false,
                    L"Retry of required task failed on machine '", 1, 0},
        FailureCase{"non_required_dropped", 3, false, 3, {"--fail-task", "2"}, true,
                    L"Failure simulating non required task on machine '", 1, 0},
        FailureCase{"crashed_rank", 3, true, 3, {"--crash-rank", "1"}, true, nullptr, 1, 0},
        FailureCase{"garbage_record", 3, true, 3, {"--garbage-task", "1"}, true, nullptr, 1, 0},
        FailureCase{"silent_rank", 3, true, 3, {"--silent-rank", "2"}, true, nullptr, 0, 0},
        FailureCase{"all_machines_lost", 4, false, 2, {"--crash-task", "1", "--crash-task", "2"}, false,
                    L"Simulation errors have eliminated all distributed solve machines", 2, 1}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(DistribMpirun, UserAbortWhileARankHangs) {
  SetMachines(2);
  SetEngineExtraArguments({"--hang-task", "0"});
  AString temp;
  auto mgr = Start(2, true, temp);
  ASSERT_TRUE(mgr->StartSolve());
  ASSERT_TRUE(PumpUntil([&] { return mgr->GetNumBusyJobs() == 1; }));
  mgr->NotifyOnAbortRequest();
  ASSERT_TRUE(PumpUntilReleased());
  EXPECT_EQ(primary->releases, std::vector<bool>{false});
  EXPECT_EQ(Texts(152), std::vector<AString>{L"Distributed solve run aborted by user or failed due to unsuccessful solve."});
  ReleaseAndCheck(mgr, temp);
}

// A clean stop right after the start: the two points on hand finish, the
// other four are not started, and the sweep ends as stopped, not solved.
TEST_F(DistribMpirun, CleanStopLetsRunningTasksFinish) {
  SetMachines(2);
  SetEngineExtraArguments({"--delay-ms", "300"});
  AString temp;
  auto mgr = Start(6, true, temp);
  ASSERT_TRUE(mgr->StartSolve());
  mgr->NotifyOnCleanStopRequest();
  ASSERT_TRUE(PumpUntilReleased());
  EXPECT_EQ(primary->releases, std::vector<bool>{false});
  EXPECT_EQ(Headings(), 2u);
  EXPECT_EQ(mgr->GetUnsolvedTasknames(), (std::vector<AString>{L"Freq_2", L"Freq_3", L"Freq_4", L"Freq_5"}));
  EXPECT_EQ(Texts(152).size(), 1u);
  ReleaseAndCheck(mgr, temp);
}

// Three machines, nine points, the engine manager's clean stop after two
// are solved: the three on hand finish (five solved), the four queued are
// not started, and the sweep ends as stopped: the primary run hears no
// success, and one warning names the four points that were not solved.
TEST_F(DistribMpirun, ACleanlyStoppedSweepSaysWhatWasNotSolved) {
  SetMachines(3);
  SetEngineExtraArguments({"--delay-ms", "200"});
  AString temp;
  auto mgr = Start(9, true, temp);
  ASSERT_TRUE(mgr->StartSolve());
  ASSERT_TRUE(PumpUntil([&] { return Headings() == 2; }));
  ASSERT_TRUE(distrib->CleanStopSimulations());
  EXPECT_EQ(mgr->GetNumQueuedTasks(), 0);
  ASSERT_TRUE(PumpUntilReleased());
  EXPECT_EQ(primary->releases, std::vector<bool>{false});
  EXPECT_TRUE(std::find(primary->completions.begin(), primary->completions.end(), true) == primary->completions.end());
  EXPECT_EQ(Headings(), 5u);
  EXPECT_TRUE(mgr->IsCleanStopRequested());
  EXPECT_EQ(mgr->GetUnsolvedTasknames(), (std::vector<AString>{L"Freq_5", L"Freq_6", L"Freq_7", L"Freq_8"}));
  // No result of them is waited for.
  EXPECT_EQ(mgr->GetTasksLeft(), 0);
  const std::vector<QuorraMessageManager::WindowEntry> posted = Posted(30000, 152);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message.GetSeverity(), QuorraMessage::k_Warning);
  EXPECT_EQ(Texts(152), std::vector<AString>{L"The distributed solve was stopped before all its tasks were solved; 4 "
                                             L"tasks were not solved: Freq_5 (3.5 GHz), Freq_6 (4 GHz), Freq_7 (4.5 "
                                             L"GHz), Freq_8 (5 GHz)."});
  EXPECT_TRUE(Posted(30000, 137).empty());
  ReleaseAndCheck(mgr, temp);
}

// Three machines, three points, the rank of the second job never connects,
// and the user stops the sweep cleanly while the jobs are being started: the
// point of the job that did not start is not solved either. The two on hand
// finish, and the sweep ends as stopped, naming that point in one warning.
TEST_F(DistribMpirun, ACleanStopWhileTheJobsStartCountsAJobThatDidNotStart) {
  SetMachines(3);
  SetEngineExtraArguments({"--silent-rank", "1"});
  AString temp;
  auto mgr = Start(3, true, temp);
  int stops = 0;
  distrib->onRunStart = [&] {
    if (stops++ == 0) mgr->NotifyOnCleanStopRequest();
  };
  const bool started = mgr->StartSolve();
  distrib->onRunStart = nullptr;
  ASSERT_TRUE(started);
  ASSERT_EQ(stops, 2);  // two jobs started; the stop came with the first
  EXPECT_EQ(mgr->GetJobStatus(std::next(mgr->GetJobInfoMap().begin())->first), kRunEngineLost);
  ASSERT_TRUE(PumpUntilReleased());
  EXPECT_EQ(primary->releases, std::vector<bool>{false});
  EXPECT_EQ(primary->completions, std::vector<bool>{false});
  EXPECT_EQ(mgr->GetUnsolvedTasknames(), std::vector<AString>{L"Freq_1"});
  EXPECT_EQ(mgr->GetTasksLeft(), 0);
  EXPECT_EQ(Headings(), 2u);
  const std::vector<QuorraMessageManager::WindowEntry> posted = Posted(30000, 152);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message.GetSeverity(), QuorraMessage::k_Warning);
  EXPECT_EQ(Texts(152), std::vector<AString>{L"The distributed solve was stopped before all its tasks were solved; 1 "
                                             L"task was not solved: Freq_1 (1.5 GHz)."});
  ReleaseAndCheck(mgr, temp);
}

// The user's abort of a sweep through the engine manager, of every run or
// of one job's run: the sweep is aborted, and says so once, never as
// machines lost ("Only one machine is left ...", "Simulation errors have
// eliminated all distributed solve machines").
TEST_F(DistribMpirun, AUsersAbortThroughTheEngineManagerIsAnAbortOnce) {
  for (const bool everyRun : {true, false}) {
    SCOPED_TRACE(everyRun ? "every run" : "one job's run");
    SetMachines(3);
    SetEngineExtraArguments({"--delay-ms", "300"});
    primary->releases.clear();
    primary->aborted = 0;
    const size_t before152 = Texts(152).size();
    AString temp;
    auto mgr = Start(9, true, temp);
    ASSERT_TRUE(mgr->StartSolve());
    ASSERT_TRUE(PumpUntil([&] { return mgr->GetTasksLeft() == 7; }));
    if (everyRun) {
      distrib->AbortSimulations();
    } else {
      EMEngineRun* run = mgr->GetJobEngineRun(mgr->GetJobInfoMap().rbegin()->first);
      ASSERT_NE(run, nullptr);
      ASSERT_TRUE(distrib->AbortSimulations(run->GetRunID()));
    }
    ASSERT_TRUE(PumpUntilReleased());
    EXPECT_EQ(primary->releases, std::vector<bool>{false});
    EXPECT_EQ(primary->aborted, 1);
    EXPECT_TRUE(mgr->IsAborting());
    const std::vector<AString> errors = Texts(152);
    EXPECT_EQ(std::vector<AString>(errors.begin() + static_cast<long>(before152), errors.end()),
              std::vector<AString>{L"Distributed solve run aborted by user or failed due to unsuccessful solve."});
    EXPECT_TRUE(Posted(30000, 137).empty());
    EXPECT_TRUE(Texts(155).empty());
    EXPECT_EQ(mgr->GetNumBusyJobs(), 0);
    ReleaseAndCheck(mgr, temp);
  }
}

// A clean stop record with a payload breaks the protocol: the engine
// refuses it and says so, and its run is lost (its task tried again on
// another machine), never taken as a clean stop.
TEST_F(DistribMpirun, ACleanStopRecordWithAPayloadIsRefused) {
  SetMachines(2);
  SetEngineExtraArguments({"--delay-ms", "500"});
  AString temp;
  auto mgr = Start(4, true, temp);
  ASSERT_TRUE(mgr->StartSolve());
  ASSERT_TRUE(PumpUntil([&] { return mgr->GetNumBusyJobs() == 2; }));
  EMEngineRun* run = mgr->GetJobEngineRun(mgr->GetJobInfoMap().begin()->first);
  ASSERT_NE(run, nullptr);
  ASSERT_NE(run->GetEngineProcess(), nullptr);
  ASSERT_TRUE(run->GetEngineProcess()->Send(engine::k_CleanStop, "now"));
  ASSERT_TRUE(PumpUntilReleased());
  std::vector<AString> refusals;
  for (const auto& e : app.GetMessageManager()->GetMessageWindow())
    if (e.text.Find(L"The engine refused a damaged record from the desktop: record kind 22 with 3 payload bytes.") >= 0)
      refusals.push_back(e.text);
  EXPECT_EQ(refusals.size(), 1u);
  EXPECT_EQ(Texts(155).size(), 1u);
  EXPECT_EQ(primary->releases, std::vector<bool>{true});
  EXPECT_EQ(Headings(), 4u);
  EXPECT_FALSE(mgr->IsCleanStopRequested());
  ReleaseAndCheck(mgr, temp);
}

TEST_F(DistribMpirun, PrimaryRunErrorAbortsAndNothingCallsTheForgottenRun) {
  SetMachines(2);
  SetEngineExtraArguments({"--delay-ms", "300"});
  AString temp;
  auto mgr = Start(4, true, temp);
  ASSERT_TRUE(mgr->StartSolve());
  primary->SetRunStatus(kRunEngineError);
  mgr->NotifyOnPrimaryEngineError();
  ASSERT_TRUE(PumpUntil([&] { return mgr->GetNumBusyJobs() == 0; }));
  CMessagePump::Get().PumpMessage(50);
  EXPECT_TRUE(primary->releases.empty());
  EXPECT_TRUE(primary->completions.empty());
  ReleaseAndCheck(mgr, temp);
}

TEST_F(DistribMpirun, StepModeResultFilesAreReadAndDeleted) {
  SetMachines(3);
  AString temp;
  auto mgr = Start(3, false, temp);
  ASSERT_TRUE(mgr->StartSolve());
  ASSERT_TRUE(PumpUntilReleased());
  EXPECT_EQ(primary->releases, std::vector<bool>{true});
  ASSERT_EQ(primary->results.size(), 3u);
  for (const auto& [freq, text, more] : primary->results) EXPECT_GE(text.Find(L"S11Re"), 0) << text.ToUtf8();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(fs::exists(fs::path(temp.ToUtf8()) / ("matrix_" + std::to_string(i) + ".dat")));
  ReleaseAndCheck(mgr, temp);
}

TEST_F(DistribMpirun, TenMegabytesWrittenByARankKeepTheirHash) {
  const fs::path src = root / "big.bin";
  {
    std::ofstream out(src, std::ios::binary);
    std::mt19937 rng(37);
    std::string block(1 << 20, '\0');
    for (int m = 0; m < 10; ++m) {
      for (char& ch : block) ch = static_cast<char>(rng());
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  SetMachines(1);
  SetEngineExtraArguments({"--send-file", src.string(), "big"});
  AString temp;
  auto mgr = Start(2, true, temp);
  ASSERT_TRUE(mgr->StartSolve());
  ASSERT_TRUE(PumpUntilReleased());
  const fs::path copy = fs::path(temp.ToUtf8()) / "big_0";
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(fs::file_size(copy), 10u << 20);
  EXPECT_EQ(Sha256(copy), Sha256(src));
  ReleaseAndCheck(mgr, temp);
}

// A job's engine writes through file transfer only into its run folder, the
// distributed solve's temporary folder: the project's results folder is no
// place it may write, also not by a path that leads there from its run
// folder. Its task still ends well, and the refusal is heard.
TEST_F(DistribMpirun, ARankNeverWritesIntoTheResultsFolderThroughFileTransfer) {
  const fs::path src = root / "from-rank.txt";
  std::ofstream(src) << "written by a rank\n";
  const fs::path results = root / "project" / "Runs.kresults";
  ASSERT_TRUE(fs::is_directory(results));
  const std::map<std::string, std::string> before = runtest::FolderSnapshot(results);
  SetMachines(1);
  const AString temp = MakeTempDir();
  const fs::path fromRunFolder = fs::relative(results, fs::path(temp.ToUtf8()));
  ASSERT_FALSE(fromRunFolder.empty());
  SetEngineExtraArguments({"--send-file", src.string(), (fromRunFolder / "escaped").string()});
  auto mgr = MakeFreqMgr({1e9, 1.5e9}, true, temp);
  mgr->CopyRefDataFileForNonPrimaryDistribSolve();
  ASSERT_TRUE(mgr->StartSolve());
  ASSERT_TRUE(PumpUntilReleased());
  EXPECT_EQ(primary->releases, std::vector<bool>{true});
  EXPECT_FALSE(fs::exists(results / "escaped_0"));
  EXPECT_FALSE(fs::exists(results / "escaped_1"));
  EXPECT_TRUE(runtest::FolderSnapshot(results) == before) << "a rank wrote into the results folder";
  size_t refused = 0;
  for (const auto& e : app.GetMessageManager()->GetMessageWindow())
    refused += e.text.Find(L"the desktop refused to make") >= 0 ? 1 : 0;
  EXPECT_EQ(refused, 2u) << "one refusal per task";
  ReleaseAndCheck(mgr, temp);
}

// A distributed solve's job runs are held to the check every run starts
// with, since they write where the project's runs write: a project file
// whose results folder holds another file's results (here another file took
// the folder after the solve's primary run had started) has no job run
// start, the solve fails and says why, and the folder is left as it was.
TEST_F(DistribMpirun, NoJobRunStartsInAResultsFolderOfAnotherProjectFile) {
  const fs::path project = root / "project";
  const fs::path results = project / "Runs.kresults";
  std::string record;
  {
    std::ifstream in(results / "%owner");
    record.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t at = record.find("ProjectFile='Runs.kproj'");
  ASSERT_NE(at, std::string::npos) << record;
  record.replace(at, std::string("ProjectFile='Runs.kproj'").size(), "ProjectFile='Other.kproj'");
  fs::copy_file(project / "Runs.kproj", project / "Other.kproj");
  std::ofstream(results / "%owner", std::ios::trunc) << record;
  const std::map<std::string, std::string> before = runtest::FolderSnapshot(results);
  SetMachines(2);
  AString temp;
  auto mgr = Start(2, true, temp);
  mgr->StartSolve();
  ASSERT_TRUE(PumpUntilReleased());
  EXPECT_EQ(primary->releases, std::vector<bool>{false});
  EXPECT_TRUE(distrib->GetTrackedRuns().empty()) << "a job's run was started";
  const std::string whose = "holds the results of the project file '" + (project / "Other.kproj").string() + "'";
  size_t refused = 0;
  for (const auto& e : app.GetMessageManager()->GetMessageWindow())
    refused += e.text.ToUtf8().find(whose) != std::string::npos ? 1 : 0;
  EXPECT_GE(refused, 1u) << "the refusal is not heard";
  EXPECT_TRUE(runtest::FolderSnapshot(results) == before) << "the other file's results were written";
  mgr.reset();
  EXPECT_FALSE(fs::exists(temp.ToUtf8()));
}

// A user's solve starts whatever the length of $TMPDIR. With no runtime
// folder the desktop's temporary folder is "$TMPDIR/kessel-<uid>": under a
// $TMPDIR of 100 characters no socket's name (107 bytes at most) fits in a
// run folder there.
TEST_F(DistribMpirun, ASolveStartsUnderATemporaryFolderOfAHundredCharacters) {
  std::string tmpdir = "/tmp/kessel-long-" + std::to_string(getpid()) + "-";
  tmpdir += std::string(100 - tmpdir.size(), 'x');
  fs::create_directories(tmpdir);
  struct Restore {
    std::string tmpdir;
    std::map<std::string, std::optional<std::string>> env;
    QuorraDesktop& desktop;
    AString temp;
    ~Restore() {
      for (const auto& [name, value] : env) value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
      desktop.SetTempDirectory(temp);
      std::error_code ec;
      fs::remove_all(tmpdir, ec);
    }
  } restore{tmpdir, {}, desktop, desktop.GetTempDirectory()};
  for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
    const char* value = std::getenv(name);
    restore.env[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  setenv("TMPDIR", tmpdir.c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");
  desktop.SetTempDirectory(AString());  // the desktop's own choice
  ASSERT_EQ(desktop.GetTempDirectory().ToUtf8(), tmpdir + "/kessel-" + std::to_string(geteuid()));

  SetMachines(2);
  AString temp;
  auto mgr = Start(3, true, temp);
  ASSERT_GE((temp + L"job-1.sock").ToUtf8().size(), 108u) << "a socket would fit in the run folder";
  ASSERT_TRUE(mgr->StartSolve()) << (Texts(152).empty() ? std::string() : Texts(152).back().ToUtf8());
  ASSERT_TRUE(PumpUntilReleased());
  EXPECT_EQ(primary->releases, std::vector<bool>{true});
  EXPECT_EQ(Headings(), 3u);
  ReleaseAndCheck(mgr, temp);
  EXPECT_TRUE(ProcessesNaming(tmpdir).empty());
}

// One rank killed (kill -9 of its mpirun's child) costs only its machine:
// the other jobs' mpiruns go on, the rank's worker ends with it instead of
// solving on outside mpirun, the lost task is retried on another machine,
// and every frequency's result comes once.
TEST_F(DistribMpirun, KillingOneRankCostsOnlyItsMachine) {
  SetMachines(3);
  // Long enough that the task is still in hand when the rank is killed.
  SetEngineExtraArguments({"--delay-ms", "1500"});
  AString temp;
  auto mgr = Start(6, true, temp);
  ASSERT_TRUE(mgr->StartSolve());
  std::vector<long> ids;
  for (const auto& [id, job] : mgr->GetJobInfoMap()) ids.push_back(id);
  ASSERT_EQ(ids.size(), 3u);
  SimulationJobService& service = GetSimulationJobService();
  const long victim = ids[1];
  const std::vector<pid_t> rank = service.GetRankPids(victim);
  ASSERT_EQ(rank.size(), 1u);
  const std::vector<pid_t> workers = ChildrenOf(rank[0]);
  ASSERT_EQ(workers.size(), 1u);
  Held worker(workers[0]);
  ASSERT_TRUE(worker.Valid());
  ASSERT_EQ(kill(rank[0], SIGKILL), 0);
  EXPECT_TRUE(worker.WaitEnded(10000)) << "the killed rank's worker runs on";
  ASSERT_TRUE(PumpUntil([&] { return Texts(155).size() == 1; }));
  for (long id : ids) {
    if (id == victim) continue;
    EXPECT_FALSE(ProcessGone(service.GetLauncherPid(id))) << "the mpirun of job " << id << " ended";
  }
  // The victim's mpirun ended with its rank: it is reaped while the sweep
  // goes on, not left a zombie until the manager is released.
  const pid_t victimLauncher = service.GetLauncherPid(victim);
  EXPECT_TRUE(PumpUntil([&] { return Reaped(victimLauncher); }, 20)) << "mpirun " << victimLauncher << " is a zombie";
  ASSERT_TRUE(PumpUntilReleased());
  EXPECT_EQ(primary->releases, std::vector<bool>{true});
  EXPECT_EQ(Texts(155).size(), 1u);
  EXPECT_TRUE(Texts(152).empty());
  std::multiset<AString> headings;
  for (const auto& [u, t] : distrib->profile)
    if (u.GetTask().GetName().StartsWith(L"Distributed Frequency")) headings.insert(u.GetTask().GetName());
  EXPECT_EQ(headings.size(), 6u);
  EXPECT_EQ(std::set<AString>(headings.begin(), headings.end()).size(), 6u);
  EXPECT_EQ(mgr->GetTasksLeft(), 0);
  ReleaseAndCheck(mgr, temp);
}

// A job's mpirun killed: its rank and the rank's worker end with it (no
// engine runs on outside mpirun), and the sweep finishes on the other.
TEST_F(DistribMpirun, AKilledMpirunTakesItsEngineAlong) {
  SetMachines(2);
  SetEngineExtraArguments({"--delay-ms", "1500"});
  AString temp;
  auto mgr = Start(4, true, temp);
  ASSERT_TRUE(mgr->StartSolve());
  const long victim = mgr->GetJobInfoMap().begin()->first;
  SimulationJobService& service = GetSimulationJobService();
  const std::vector<pid_t> rank = service.GetRankPids(victim);
  ASSERT_EQ(rank.size(), 1u);
  const std::vector<pid_t> workers = ChildrenOf(rank[0]);
  ASSERT_EQ(workers.size(), 1u);
  Held heldRank(rank[0]), heldWorker(workers[0]);
  ASSERT_TRUE(heldRank.Valid() && heldWorker.Valid());
  ASSERT_EQ(kill(service.GetLauncherPid(victim), SIGKILL), 0);
  EXPECT_TRUE(heldRank.WaitEnded(10000)) << "the rank outlived its mpirun";
  EXPECT_TRUE(heldWorker.WaitEnded(10000)) << "the worker outlived its rank";
  ASSERT_TRUE(PumpUntilReleased());
  EXPECT_EQ(primary->releases, std::vector<bool>{true});
  EXPECT_EQ(Headings(), 4u);
  ReleaseAndCheck(mgr, temp);
}

// Every job's rank and the rank's worker (its one child).
struct JobProcesses {
  pid_t mpirun, rank, worker;
};
std::vector<JobProcesses> ProcessesOfJobs(const CDistributedSolveMgr& mgr) {
  std::vector<JobProcesses> out;
  for (const auto& [id, job] : mgr.GetJobInfoMap()) {
    const std::vector<pid_t> rank = GetSimulationJobService().GetRankPids(id);
    const std::vector<pid_t> workers = rank.size() == 1 ? ChildrenOf(rank[0]) : std::vector<pid_t>();
    out.push_back({GetSimulationJobService().GetLauncherPid(id), rank.empty() ? -1 : rank[0],
                   workers.size() == 1 ? workers[0] : -1});
  }
  return out;
}

class DistribPause : public DistribMpirun {
protected:
  // Pumps until every worker is in `state` ('T' stopped), at most 10 s.
  bool WorkersIn(const std::vector<JobProcesses>& jobs, bool stopped) {
    return PumpUntil(
        [&] {
          for (const JobProcesses& j : jobs)
            if ((ProcessState(j.worker) == 'T') != stopped) return false;
          return true;
        },
        10);
  }
  std::multiset<AString> HeadingNames() {
    std::multiset<AString> out;
    for (const auto& [u, t] : distrib->profile)
      if (u.GetTask().GetName().StartsWith(L"Distributed Frequency")) out.insert(u.GetTask().GetName());
    return out;
  }
  // Pauses every run of the sweep through the engine manager; true when
  // every job run answers paused and every rank's worker has stopped while
  // the ranks and mpiruns run on.
  // (Call with ASSERT_NO_FATAL_FAILURE: a sweep that did not pause must not
  // be taken further.)
  void PauseSweep(CDistributedSolveMgr& mgr, const std::vector<JobProcesses>& jobs) {
    ASSERT_TRUE(distrib->SuspendSimulations());
    for (const auto& [id, job] : mgr.GetJobInfoMap()) {
      EMEngineRun* run = mgr.GetJobEngineRun(id);
      ASSERT_NE(run, nullptr);
      EXPECT_TRUE(run->IsPaused()) << "job " << id;
    }
    ASSERT_TRUE(WorkersIn(jobs, true)) << "a rank's worker runs on while paused";
    for (const JobProcesses& j : jobs) {
      EXPECT_NE(ProcessState(j.rank), 'T') << "the rank itself was stopped";
      EXPECT_NE(ProcessState(j.mpirun), 'T') << "mpirun was stopped";
    }
  }
};

// A paused sweep makes no progress for as long as it is paused, with its
// mpiruns and ranks alive; resumed, it finishes with every point once and
// leaves nothing running.
TEST_F(DistribPause, PausedSweepHoldsAndResumedFinishesEveryPointOnce) {
  SetMachines(2);
  SetEngineExtraArguments({"--delay-ms", "150"});
  AString temp;
  auto mgr = Start(6, true, temp);
  ASSERT_TRUE(mgr->StartSolve());
  ASSERT_TRUE(PumpUntil([&] { return mgr->GetNumBusyJobs() == 2; }));
  const std::vector<JobProcesses> jobs = ProcessesOfJobs(*mgr);
  ASSERT_EQ(jobs.size(), 2u);
  for (const JobProcesses& j : jobs) ASSERT_GT(j.worker, 1);
  ASSERT_NO_FATAL_FAILURE(PauseSweep(*mgr, jobs));
  // What the workers sent before they stopped is taken in; from then on
  // nothing more can come while they are stopped.
  CMessagePump::Get().PumpMessage(200);
  const size_t before = Headings();
  EXPECT_LT(before, 6u);
  // Many times a point's time: a sweep that ran on would have finished.
  PumpUntil([] { return false; }, 2);
  EXPECT_EQ(Headings(), before) << "results arrived while the sweep was paused";
  EXPECT_TRUE(primary->releases.empty());
  for (const JobProcesses& j : jobs) EXPECT_FALSE(ProcessGone(j.mpirun) || ProcessGone(j.rank));

  ASSERT_TRUE(distrib->ResumeSimulations());
  for (const auto& [id, job] : mgr->GetJobInfoMap()) EXPECT_FALSE(mgr->GetJobEngineRun(id)->IsPaused());
  ASSERT_TRUE(PumpUntilReleased());
  EXPECT_EQ(primary->releases, std::vector<bool>{true});
  const std::multiset<AString> headings = HeadingNames();
  EXPECT_EQ(headings.size(), 6u);
  EXPECT_EQ(std::set<AString>(headings.begin(), headings.end()).size(), 6u);
  EXPECT_EQ(mgr->GetTasksLeft(), 0);
  ReleaseAndCheck(mgr, temp);
  for (const JobProcesses& j : jobs) EXPECT_TRUE(ProcessGone(j.worker)) << "worker " << j.worker << " is left";
}

// A clean stop of a paused sweep through the engine manager (its job runs
// offer one now, instead of being stopped at once): the paused ranks go on,
// the points on hand finish with their results kept, no further point is
// started, and the sweep ends as stopped (no success; the points that were
// not solved named) with nothing left running.
TEST_F(DistribPause, CleanStopOfAPausedSweepKeepsThePointsOnHand) {
  SetMachines(2);
  SetEngineExtraArguments({"--delay-ms", "300"});
  AString temp;
  auto mgr = Start(6, false, temp);
  ASSERT_TRUE(mgr->StartSolve());
  ASSERT_TRUE(PumpUntil([&] { return mgr->GetNumBusyJobs() == 2; }));
  const std::vector<JobProcesses> jobs = ProcessesOfJobs(*mgr);
  ASSERT_EQ(jobs.size(), 2u);
  ASSERT_NO_FATAL_FAILURE(PauseSweep(*mgr, jobs));
  CMessagePump::Get().PumpMessage(100);
  const size_t done = primary->results.size();
  std::set<AString> onHand;
  for (const auto& [id, job] : mgr->GetJobInfoMap())
    if (!job.mAvailable) onHand.insert(job.mTaskName);
  ASSERT_FALSE(onHand.empty());
  for (const auto& [id, job] : mgr->GetJobInfoMap()) EXPECT_TRUE(mgr->GetJobEngineRun(id)->HasCleanStop());

  const size_t queued = static_cast<size_t>(mgr->GetNumQueuedTasks());
  ASSERT_TRUE(distrib->CleanStopSimulations());
  EXPECT_EQ(primary->cleanStopped, 1);
  EXPECT_EQ(mgr->GetNumQueuedTasks(), 0);
  ASSERT_TRUE(WorkersIn(jobs, false)) << "a paused rank was not continued for its point";
  ASSERT_TRUE(PumpUntilReleased());
  // Stopped, not solved: the points that were queued are named.
  EXPECT_EQ(primary->releases, std::vector<bool>{false});
  EXPECT_EQ(mgr->GetUnsolvedTasknames().size(), queued);
  EXPECT_EQ(done + onHand.size() + queued, 6u);
  // Every point on hand finished with its result; none beyond them.
  EXPECT_EQ(primary->results.size(), done + onHand.size());
  for (size_t i = done; i < primary->results.size(); ++i)
    EXPECT_GE(std::get<1>(primary->results[i]).Find(L"S11Re"), 0);
  EXPECT_LT(primary->results.size(), 6u);
  const std::multiset<AString> headings = HeadingNames();
  EXPECT_EQ(std::set<AString>(headings.begin(), headings.end()).size(), headings.size());
  const std::vector<AString> stopped = Texts(152);
  ASSERT_EQ(stopped.size(), 1u);
  for (const AString& task : mgr->GetUnsolvedTasknames()) EXPECT_GE(stopped[0].Find(task + L" ("), 0) << task.ToUtf8();
  ReleaseAndCheck(mgr, temp);
  for (const JobProcesses& j : jobs) EXPECT_TRUE(ProcessGone(j.worker)) << "worker " << j.worker << " is left";
}

// A launcher that is not there fails the start with the reason and where it
// was looked for, not with an assertion.
TEST_F(DistribMpirun, AMissingLauncherSaysSoAndWhereItWasLookedFor) {
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const std::string bin = (root / "bin").string();
  fs::create_directories(bin);
  struct Case {
    std::string launcher, searchPath, reason;
  };
  const Case cases[] = {
      {(root / "no-such-mpirun").string(), path,
       "The launcher '" + (root / "no-such-mpirun").string() + "' was not found (no such file)."},
      {"mpirun", bin, "The launcher 'mpirun' was not found on the PATH (" + bin + ")."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.launcher);
    AssertRecorder capture;
    SetMpirunProgram(c.launcher);
    setenv("PATH", c.searchPath.c_str(), 1);
    AString temp;
    auto mgr = Start(3, true, temp);
    const size_t before = Texts(152).size();
    primary->releases.clear();
    EXPECT_FALSE(mgr->StartSolve());
    setenv("PATH", path.c_str(), 1);
    SetMpirunProgram({});
    const std::vector<AString> errors = Texts(152);
    ASSERT_EQ(errors.size(), before + 1);
    EXPECT_EQ(errors.back().ToUtf8(), "The distributed simulation could not be started. " + c.reason);
    EXPECT_EQ(primary->releases, std::vector<bool>{false});
    EXPECT_EQ(capture.Count(), 0u) << capture.Conditions().front();
    mgr.reset();
    EXPECT_FALSE(fs::exists(temp.ToUtf8()));
  }
}

}  // namespace
