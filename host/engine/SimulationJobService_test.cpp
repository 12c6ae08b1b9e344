// The job service's launches against a stand-in for mpirun that plays one
// rank per launch, misbehaving as told for its slot: garbage, a rank out of
// range, a bad host name, a rank that never greets. Only the proper greeting
// gets its job a run. The real mpirun paths are in
// kessel/solution/DistributedMpirun_test.cpp.
#include "host/engine/SimulationJobService.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "host/appframe/EngineManager.h"
#include "host/engine/EngineProcess.h"
#include "host/engine/EngineSettings.h"
#include "host/engine/Pidfd.h"

extern char** environ;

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

// The stand-in: `mpirun [..] -np 1 <engine> --distributed SOCKET --slot I
// --run-dir DIR`; line I of DIR/plays says what its rank does. Whatever
// holds a connection leaves when the desktop closes it.
constexpr const char* k_FakeMpirun = R"(#!/usr/bin/env python3
import os, socket, struct, sys
args = sys.argv[1:]
path = args[args.index('--distributed') + 1]
slot = int(args[args.index('--slot') + 1])
plays = open(os.path.join(args[args.index('--run-dir') + 1], 'plays')).read().split('\n')
play = plays[slot].split(':')
def rec(kind, payload):
    return struct.pack('<I', len(payload) + 1) + bytes([kind]) + payload
def hello(rank, host):
    return rec(18, ('%d\n%s\n123' % (rank, host)).encode())
def connect(data):
    s = socket.socket(socket.AF_UNIX)
    s.connect(path)
    s.sendall(data)
    return s
def until_closed(s, seconds=None):
    s.settimeout(seconds)
    try:
        while s.recv(4096):
            pass
    except OSError:
        pass
what = play[0]
if what == 'garbage':
    until_closed(connect(b'garbage!'))
elif what == 'badrank':
    until_closed(connect(hello(7, 'host')))
elif what == 'badhost':
    until_closed(connect(hello(0, 'ho st')))
elif what == 'silent':
    connect(b'').close()
elif what == 'hello':
    until_closed(connect(hello(0, play[1])))
elif what == 'mode':
    # What anyone else on the machine would meet while the rank may connect:
    # the modes of the socket and of its folder, the folder's owner and the
    # socket's path, written into the run folder before the greeting.
    folder = os.lstat(os.path.dirname(path))
    open(os.path.join(args[args.index('--run-dir') + 1], 'mode'), 'w').write('%o %o %d %s' % (
        os.stat(path).st_mode & 0o7777, folder.st_mode & 0o7777, folder.st_uid, path))
    until_closed(connect(hello(0, play[1])))
elif what == 'saywhy':
    # A launcher that explains itself at length, then gives up.
    sys.stderr.write('noise ' * 400 + '\nengine: the run folder is not there\n\tsee above\n')
    sys.exit(3)
elif what == 'rank1then0':
    # Rank 1 first: refused, the desktop closes it; then rank 0.
    until_closed(connect(hello(1, play[1])), 5)
    until_closed(connect(hello(0, play[2])))
elif what == 'child':
    # The rank is a child of this mpirun; it leaves when its connection closes.
    pid = os.fork()
    if pid == 0:
        until_closed(connect(hello(0, play[1])))
        os._exit(0)
    os.waitpid(pid, 0)
    while True:
        os.pause()
)";

class JobService : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kessel-jobs-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path fake = dir / "fake-mpirun";
    std::ofstream(fake) << k_FakeMpirun;
    fs::permissions(fake, fs::perms::owner_all);
    SetMpirunProgram(fake.string());
    SetEngineProgram("/bin/true");
    // Far more than any start takes: every launch here settles by an event
    // (a greeting, or the stand-in leaving), never by the time running out.
    service.SetConnectTimeoutMs(120000);
    service.SetGraceTimeMs(300);
  }
  void TearDown() override {
    SetMpirunProgram(std::string());
    SetEngineProgram(std::string());
    fs::remove_all(dir);
  }
  // One job per play (see the stand-in), working in `work` (`dir` when empty).
  std::vector<SimulationJob*> MakeJobs(const std::vector<std::string>& plays, fs::path work = {}) {
    if (work.empty()) work = dir;
    std::ofstream out(work / "plays");
    std::vector<SimulationJob*> jobs;
    for (size_t i = 0; i < plays.size(); ++i) {
      out << plays[i] << "\n";
      SimulationJob* job = service.CreateJob(AString::Formatted(L"job %d", static_cast<int>(i)));
      job->SetLaunch(&manager, nullptr, AString::FromUtf8(work.string()));
      job->GetNewTask()->AddTaskInfo(L"/p/x", 1, 3, L"Nominal", {5}, false, false, false);
      jobs.push_back(job);
    }
    return jobs;
  }
  std::string Logs() {
    std::string all;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().string().ends_with(".log")) {
        std::ifstream log(e.path());
        all += e.path().filename().string() + ":\n" + std::string(std::istreambuf_iterator<char>(log), {});
      }
    return all;
  }
  static std::vector<long> Ids(const std::vector<SimulationJob*>& jobs) {
    std::vector<long> ids;
    for (SimulationJob* j : jobs) ids.push_back(j->GetJobID());
    return ids;
  }

  fs::path dir;
  JobManager manager;
  SimulationJobService service;
};

TEST_F(JobService, OnlyAProperGreetingGetsItsJobARun) {
  std::vector<SimulationJob*> jobs = MakeJobs({"garbage", "badrank", "badhost", "hello:hostB", "silent"});
  std::map<long, long> results;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(service.StartJobs(jobs, results));
  // Settled by the launches' own ends, not by the time limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[jobs[3]->GetJobID()], k_JobStarted) << Logs();
  for (int i : {0, 1, 2, 4}) EXPECT_EQ(results[jobs[static_cast<size_t>(i)]->GetJobID()], k_JobNotConnected) << i;
  // Each job that got nothing says so, with where mpirun's words are.
  const std::string why = service.GetLastStartError().ToUtf8();
  for (const char* name : {"'job 0'", "'job 1'", "'job 2'", "'job 4'"})
    EXPECT_NE(why.find(std::string("The engine of job ") + name + " ended before it connected (mpirun: exit code 0"),
              std::string::npos)
        << why;
  EXPECT_EQ(why.find("'job 3'"), std::string::npos) << why;
  EXPECT_EQ(service.GetJobMachineName(jobs[3]->GetJobID()), L"hostB:3");
  EXPECT_EQ(service.GetJobMachineName(jobs[0]->GetJobID()), L"");
  EngineRun* run = manager.FindEngineRunByJobAndTaskID(jobs[3]->GetJobID(), jobs[3]->GetTask()->GetTaskID());
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->GetRunStatus(), kRunRunning);
  EXPECT_EQ(run->GetRemoteEngineName(), L"hostB:3");
  EXPECT_EQ(run->GetKey().GetSolutionID(), 5);
  // The stand-in greets for itself: no child of its launch, so no rank
  // process to hold (the claimed process id is never taken).
  EXPECT_TRUE(service.GetRankPids(jobs[3]->GetJobID()).empty());
  const pid_t launcher = service.GetLauncherPid(jobs[3]->GetJobID());
  ASSERT_GT(launcher, 0);
  const std::vector<long> ids = Ids(jobs);
  service.ReleaseJobs(ids);
  EXPECT_TRUE(manager.GetTrackedRuns().empty());
  EXPECT_EQ(kill(launcher, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_EQ(service.FindJob(ids[0]), nullptr);
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_FALSE(e.path().string().ends_with(".sock")) << e.path();
}

// A launch has one rank, rank 0: a greeting as rank 1 is refused even when
// it comes first, and the job runs on the machine of the rank 0 after it.
// The run folder goes with the run, so the reason carries the end of
// mpirun's words itself: the last lines, on one line, not the whole log.
TEST_F(JobService, ALauncherThatEndsEarlyIsQuotedInTheReason) {
  std::vector<SimulationJob*> jobs = MakeJobs({"saywhy"});
  std::map<long, long> results;
  EXPECT_FALSE(service.StartJobs(jobs, results));
  EXPECT_EQ(results[jobs[0]->GetJobID()], k_JobNotConnected);
  const std::string why = service.GetLastStartError().ToUtf8();
  EXPECT_NE(why.find("ended before it connected (mpirun: exit code 3; its output is in '"), std::string::npos) << why;
  EXPECT_NE(why.find("; it ends: '"), std::string::npos) << why;
  EXPECT_NE(why.find("engine: the run folder is not there  see above')."), std::string::npos) << why;
  EXPECT_LT(why.size(), 1000u) << why;
  EXPECT_EQ(why.find('\n'), std::string::npos) << why;
}

// A launcher whose status someone else took (here: SIGCHLD ignored, so the
// system reaps it) ended for a reason nobody knows: never a clean exit.
TEST_F(JobService, ALauncherReapedElsewhereHasAnUnknownStatus) {
  std::vector<SimulationJob*> jobs = MakeJobs({"saywhy"});
  std::map<long, long> results;
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGCHLD, &ignore, &old), 0);
  const bool started = service.StartJobs(jobs, results);
  sigaction(SIGCHLD, &old, nullptr);
  EXPECT_FALSE(started);
  const std::string why = service.GetLastStartError().ToUtf8();
  EXPECT_NE(why.find("ended before it connected (mpirun: exit status unknown"), std::string::npos) << why;
  EXPECT_EQ(why.find("exit code"), std::string::npos) << why;
}

// What the stand-in playing "mode" saw of its job's socket.
struct SocketSeen {
  std::string socketMode, folderMode;
  uid_t folderOwner = 0;
  std::string path;
};
SocketSeen ReadSocketSeen(const fs::path& work) {
  SocketSeen seen;
  std::ifstream in(work / "mode");
  in >> seen.socketMode >> seen.folderMode >> seen.folderOwner >> seen.path;
  return seen;
}

// An environment variable set (or unset, for null) until the end of a scope.
class EnvSet {
public:
  EnvSet(const char* name, const char* value) : m_Name(name) {
    if (const char* old = std::getenv(name)) m_Old = old;
    m_Had = std::getenv(name) != nullptr;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvSet() {
    if (m_Had)
      setenv(m_Name.c_str(), m_Old.c_str(), 1);
    else
      unsetenv(m_Name.c_str());
  }
  EnvSet(const EnvSet&) = delete;
  EnvSet& operator=(const EnvSet&) = delete;

private:
  std::string m_Name, m_Old;
  bool m_Had = false;
};

// The socket a rank connects to is the user's alone: no one else on the
// machine may connect to the desktop and speak for a rank. It is there only
// until the rank has greeted.
TEST_F(JobService, TheJobSocketIsForItsUserOnly) {
  std::vector<SimulationJob*> jobs = MakeJobs({"mode:hostM"});
  std::map<long, long> results;
  ASSERT_TRUE(service.StartJobs(jobs, results)) << service.GetLastStartError().ToUtf8() << Logs();
  const SocketSeen seen = ReadSocketSeen(dir);
  EXPECT_EQ(seen.socketMode, "600");
  EXPECT_EQ(seen.folderMode, "700");
  EXPECT_EQ(seen.folderOwner, geteuid());
  ASSERT_FALSE(seen.path.empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status(seen.path)));
  EXPECT_FALSE(fs::exists(fs::path(seen.path).parent_path()));
  service.ReleaseJobs(Ids(jobs));
}

// A socket's name holds at most 107 bytes, and the work folder lies under
// $TMPDIR, of any length: the job's socket is made in a short folder of the
// user's alone, the runtime folder when that is the user's alone and short,
// else one of the user's in /tmp. The launch starts from a work folder far
// longer than a socket's name, and nothing of the socket is left once the
// rank has greeted.
TEST_F(JobService, AJobStartsWhateverTheLengthOfTheWorkFolder) {
  // Short paths of its own, whatever the length of the test's $TMPDIR.
  const fs::path base = "/tmp/kessel-long-jobs-" + std::to_string(getpid());
  fs::remove_all(base);
  struct Remove {
    fs::path folder;
    ~Remove() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } remove{base};
  const fs::path tmpdir = base / std::string(100 - base.string().size() - 1, 't');
  ASSERT_EQ(tmpdir.string().size(), 100u);
  const fs::path work = tmpdir / ("kessel-" + std::to_string(geteuid())) / "run-abcdef";
  fs::create_directories(work);
  const fs::path privateRuntime = base / "run-user";
  const fs::path openRuntime = base / "run-open";
  const fs::path longRuntime = tmpdir / "run-user";
  for (const fs::path& d : {privateRuntime, openRuntime, longRuntime}) fs::create_directories(d);
  fs::permissions(privateRuntime, fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(longRuntime, fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(openRuntime,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  fs::perm_options::replace);
  const std::string inTmp = "/tmp/kessel-" + std::to_string(geteuid()) + "/";
  const struct {
    const char* what;
    const char* runtime;  // $XDG_RUNTIME_DIR (null: not set)
    std::string under;    // where the socket is made
  } cases[] = {
      {"no runtime folder", nullptr, inTmp},
      {"a private runtime folder", privateRuntime.c_str(), (privateRuntime / "kessel").string() + "/"},
      {"a runtime folder others may enter", openRuntime.c_str(), inTmp},
      {"a runtime folder of a long path", longRuntime.c_str(), inTmp},
      {"a relative runtime folder", "run-user", inTmp},
  };
  const EnvSet longTmp("TMPDIR", tmpdir.c_str());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const EnvSet runtime("XDG_RUNTIME_DIR", c.runtime);
    fs::remove(work / "mode");
    std::vector<SimulationJob*> jobs = MakeJobs({"mode:hostL"}, work);
    std::map<long, long> results;
    EXPECT_TRUE(service.StartJobs(jobs, results)) << service.GetLastStartError().ToUtf8() << Logs();
    EXPECT_EQ(results[jobs[0]->GetJobID()], k_JobStarted);
    const SocketSeen seen = ReadSocketSeen(work);
    EXPECT_LT(seen.path.size(), 108u) << seen.path;
    EXPECT_TRUE(seen.path.starts_with(c.under)) << seen.path;
    EXPECT_EQ(seen.socketMode, "600");
    EXPECT_EQ(seen.folderMode, "700");
    EXPECT_EQ(seen.folderOwner, geteuid());
    EXPECT_FALSE(fs::exists(fs::symlink_status(seen.path))) << seen.path;
    EXPECT_FALSE(fs::exists(fs::path(seen.path).parent_path())) << seen.path;
    service.ReleaseJobs(Ids(jobs));
  }
  for (const auto& e : fs::directory_iterator(work)) EXPECT_FALSE(e.path().string().ends_with(".sock")) << e.path();
}

// Short folders of a test's own, with a stand-in for /tmp (sticky, open to
// all) that the service makes the user's socket folder in, and a work folder
// under a $TMPDIR too long for a socket: a start that falls back to the work
// folder fails.
class SocketFolders {
public:
  explicit SocketFolders(SimulationJobService& service)
      : base("/tmp/kessel-sockdirs-" + std::to_string(getpid())),
        shared(base / "tmp"),
        own(shared / ("kessel-" + std::to_string(geteuid()))),
        tmpdir(base / std::string(100 - base.string().size() - 1, 't')),
        work(tmpdir / "run-abcdef"),
        m_Service(service) {
    std::error_code ec;
    fs::remove_all(base, ec);
    fs::create_directories(work);
    fs::create_directories(shared);
    ResetShared();
    service.SetSharedTempFolderForTesting(shared.string());
  }
  ~SocketFolders() {
    m_Service.SetSharedTempFolderForTesting(std::string());
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  // The stand-in for /tmp as a system keeps it, with nothing in it.
  void ResetShared() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(shared)) fs::remove_all(e.path(), ec);
    (void)!::chown(shared.c_str(), geteuid(), getegid());
    ::chmod(shared.c_str(), 01777);
  }
  // A folder of mode 0700 at `path`, of the user `uid`.
  static void MakeFolder(const fs::path& path, uid_t uid) {
    fs::create_directories(path);
    ::chmod(path.c_str(), 0700);
    (void)!::chown(path.c_str(), uid, uid);
  }
  std::vector<std::string> SharedNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(shared)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  const fs::path base, shared, own, tmpdir, work;

private:
  SimulationJobService& m_Service;
};

// The current folder set until the end of a scope.
class InFolder {
public:
  explicit InFolder(const fs::path& folder) : m_Old(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(m_Old); }

private:
  fs::path m_Old;
};

// The socket goes only where no one else can reach it or put something in
// its place, and the start never falls back to the work folder (too long
// here) while a folder of the user's own can be had: a runtime folder that
// is a link, another user's, or given relative to the current folder is
// passed over, as is one whose socket would not fit a socket's name (107
// bytes and the closing zero: a path of 107 bytes fits, one of 108 does not);
// "<tmp>/kessel-<uid>" made first by another user, or a link, gives way to a
// new folder of the user's own in <tmp>, and one open to others is narrowed.
// A <tmp> where others may rename what is in it is not used.
TEST_F(JobService, TheSocketFolderIsOneNoOtherUserCanReachOrReplace) {
  SocketFolders f(service);
  const bool root = geteuid() == 0;
  const std::string own = f.own.string() + "/s-";
  const std::string fresh = f.own.string() + "-";
  const fs::path runtime = f.base / "run";
  const fs::path elsewhere = f.base / "elsewhere";
  // The runtime folder whose socket path has `bytes` bytes.
  auto runtimeOfLength = [&](const std::string& socketName, size_t bytes) {
    const size_t rest = std::string("/kessel/s-XXXXXX/").size() + socketName.size();
    const fs::path dir = f.base / std::string(bytes - rest - f.base.string().size() - 1, 'r');
    SocketFolders::MakeFolder(dir, geteuid());
    return dir.string();
  };
  struct Case {
    const char* what;
    bool needsRoot;
    // Sets the case up for a job's socket name: $XDG_RUNTIME_DIR (empty:
    // unset) and where the socket must be made (empty: nowhere).
    std::function<std::pair<std::string, std::string>(const std::string&)> setUp;
  };
  const Case cases[] = {
      {"a runtime folder that is a link to a private folder", false,
       [&](const std::string&) {
         SocketFolders::MakeFolder(runtime, geteuid());
         fs::create_directory_symlink(runtime, f.base / "run-link");
         return std::make_pair((f.base / "run-link").string(), own);
       }},
      {"a runtime folder of another user", true,
       [&](const std::string&) {
         SocketFolders::MakeFolder(f.base / "run-nobody", 65534);
         return std::make_pair((f.base / "run-nobody").string(), own);
       }},
      {"a relative runtime folder", false,
       [&](const std::string&) {
         SocketFolders::MakeFolder(runtime, geteuid());
         return std::make_pair(std::string("run"), own);
       }},
      {"a runtime folder whose socket path has 107 bytes", false,
       [&](const std::string& name) {
         const std::string dir = runtimeOfLength(name, 107);
         return std::make_pair(dir, dir + "/kessel/s-");
       }},
      {"a runtime folder whose socket path would have 108 bytes", false,
       [&](const std::string& name) { return std::make_pair(runtimeOfLength(name, 108), own); }},
      {"the folder in <tmp> open to others (narrowed)", false,
       [&](const std::string&) {
         SocketFolders::MakeFolder(f.own, geteuid());
         ::chmod(f.own.c_str(), 0777);
         return std::make_pair(std::string(), own);
       }},
      {"the folder in <tmp> made first by another user", true,
       [&](const std::string&) {
         SocketFolders::MakeFolder(f.own, 65534);
         return std::make_pair(std::string(), fresh);
       }},
      {"the folder in <tmp> a link to a private folder", false,
       [&](const std::string&) {
         SocketFolders::MakeFolder(elsewhere, geteuid());
         fs::create_directory_symlink(elsewhere, f.own);
         return std::make_pair(std::string(), fresh);
       }},
      {"a <tmp> where others may rename what is in it", true,
       [&](const std::string&) {
         ::chmod(f.shared.c_str(), 0777);
         (void)!::chown(f.shared.c_str(), 65534, 65534);
         return std::make_pair(std::string(), std::string());
       }},
  };
  const EnvSet longTmp("TMPDIR", f.tmpdir.c_str());
  const InFolder inBase(f.base);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !root) continue;
    f.ResetShared();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(f.base))
      if (e.path() != f.shared && e.path() != f.tmpdir) fs::remove_all(e.path(), ec);
    fs::remove(f.work / "mode");
    std::vector<SimulationJob*> jobs = MakeJobs({"mode:hostS"}, f.work);
    const auto [runtimeDir, under] = c.setUp("job-" + std::to_string(jobs[0]->GetJobID()) + ".sock");
    const EnvSet runtimeEnv("XDG_RUNTIME_DIR", runtimeDir.empty() ? nullptr : runtimeDir.c_str());
    const std::vector<std::string> sharedBefore = f.SharedNames();
    std::map<long, long> results;
    const bool started = service.StartJobs(jobs, results);
    const std::string why = service.GetLastStartError().ToUtf8();
    if (under.empty()) {
      EXPECT_FALSE(started);
      EXPECT_NE(why.find("The work folder's path is too long for a socket: '" + f.work.string()), std::string::npos)
          << why;
      EXPECT_NE(why.find("No folder for sockets in '" + f.shared.string() +
                         "': others may rename what is in it (it is not sticky)."),
                std::string::npos)
          << why;
    } else {
      EXPECT_TRUE(started) << why << Logs();
      const SocketSeen seen = ReadSocketSeen(f.work);
      EXPECT_TRUE(seen.path.starts_with(under)) << seen.path;
      EXPECT_LT(seen.path.size(), 108u) << seen.path;
      EXPECT_EQ(seen.socketMode, "600");
      EXPECT_EQ(seen.folderMode, "700");
      EXPECT_EQ(seen.folderOwner, geteuid());
      EXPECT_FALSE(fs::exists(fs::symlink_status(seen.path))) << seen.path;
      EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(seen.path).parent_path()))) << seen.path;
    }
    service.ReleaseJobs(Ids(jobs));
    // Nothing made in <tmp> is left, nor in a folder passed over.
    std::vector<std::string> sharedNow = f.SharedNames();
    if (sharedBefore.empty() && under == own)
      sharedNow.erase(std::remove(sharedNow.begin(), sharedNow.end(), f.own.filename().string()), sharedNow.end());
    EXPECT_EQ(sharedNow, sharedBefore);
    if (under == own) {
      struct stat st {};
      EXPECT_EQ(::lstat(f.own.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode) && (st.st_mode & 07777) == 0700 && st.st_uid == geteuid())
          << std::oct << st.st_mode;
      EXPECT_TRUE(fs::is_empty(f.own));
    }
    for (const fs::path& passed : {runtime, elsewhere, f.base / "run-nobody"})
      if (fs::is_directory(fs::symlink_status(passed))) {
        EXPECT_TRUE(fs::is_empty(passed)) << passed;
      }
  }
}

// A socket that cannot be bound, or that did not come to be in the folder
// made for it (another folder put in that one's place while it was bound),
// fails its job's start with the reason. The folder made for it goes after
// a failed bind; what was put in its place is left to whoever put it there
// (the folder moved away, found by no name of the service's, stays too).
TEST_F(JobService, ASocketNotMadeInItsOwnFolderFailsItsStartAndLeavesNothing) {
  SocketFolders f(service);
  const EnvSet noRuntime("XDG_RUNTIME_DIR", nullptr);
  auto bind = [](int fd, const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  };
  std::string boundAt;  // the socket's path, as the bind was asked
  const struct {
    const char* what;
    std::function<int(int, const std::string&)> bind;
    std::string reason;             // after "The socket '<path>' could not be made: "
    std::vector<std::string> left;  // in the user's folder in <tmp>
  } cases[] = {
      {"the bind fails",
       [&](int, const std::string& path) {
         boundAt = path;
         errno = EADDRINUSE;
         return -1;
       },
       std::string(std::strerror(EADDRINUSE)) + ".",
       {}},
      {"another folder in its place",
       [&](int fd, const std::string& path) {
         boundAt = path;
         const fs::path folder = fs::path(path).parent_path();
         fs::rename(folder, folder.string() + "-away");
         fs::create_directory(folder);
         return bind(fd, path);
       },
       "it is not in the folder made for it, '%' (that name was replaced).",
       {"%-away/", "%/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    f.ResetShared();
    service.SetSocketBindForTesting(c.bind);
    std::vector<SimulationJob*> jobs = MakeJobs({"hello:hostF"}, f.work);
    std::map<long, long> results;
    EXPECT_FALSE(service.StartJobs(jobs, results));
    service.SetSocketBindForTesting({});
    const std::string folder = fs::path(boundAt).parent_path().string();
    ASSERT_TRUE(boundAt.starts_with(f.own.string() + "/s-")) << boundAt;
    std::string reason = c.reason;
    if (const size_t at = reason.find('%'); at != std::string::npos) reason.replace(at, 1, folder);
    EXPECT_EQ(service.GetLastStartError().ToUtf8(), "The socket '" + boundAt + "' could not be made: " + reason);
    EXPECT_NE(results[jobs[0]->GetJobID()], k_JobStarted);
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(f.own))
      left.push_back(fs::relative(e.path(), f.own).string() + (e.is_directory() ? "/" : ""));
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected;
    for (std::string name : c.left) {
      name.replace(name.find('%'), 1, fs::path(folder).filename().string());
      expected.push_back(name);
    }
    if (!c.left.empty())
      expected.push_back(fs::path(folder).filename().string() + "/" + fs::path(boundAt).filename().string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    service.ReleaseJobs(Ids(jobs));
  }
}

// A launch that cannot be made says why and where: here mpirun's log
// cannot be opened (a folder has its name), for the first job only.
TEST_F(JobService, ALaunchThatCannotBeMadeSaysWhy) {
  std::vector<SimulationJob*> jobs = MakeJobs({"hello:h0", "hello:h1"});
  const fs::path log = dir / ("job-" + std::to_string(jobs[0]->GetJobID()) + "-mpirun.log");
  fs::create_directories(log);
  std::map<long, long> results;
  EXPECT_FALSE(service.StartJobs(jobs, results));
  EXPECT_EQ(results[jobs[0]->GetJobID()], k_JobLaunchFailed);
  EXPECT_EQ(results[jobs[1]->GetJobID()], k_JobStarted) << Logs();
  EXPECT_EQ(service.GetLastStartError().ToUtf8(), "The launcher '" + (dir / "fake-mpirun").string() +
                                                      "' could not be started with its output to '" + log.string() +
                                                      "': Is a directory.");
  EXPECT_EQ(service.GetLauncherPid(jobs[0]->GetJobID()), -1);
  service.ReleaseJobs(Ids(jobs));
  EXPECT_TRUE(manager.GetTrackedRuns().empty());
}

TEST_F(JobService, RankOneIsNoRankOfAOneRankLaunch) {
  std::vector<SimulationJob*> jobs = MakeJobs({"rank1then0:wrongHost:rightHost"});
  std::map<long, long> results;
  EXPECT_TRUE(service.StartJobs(jobs, results)) << service.GetLastStartError().ToUtf8() << Logs();
  EXPECT_EQ(results[jobs[0]->GetJobID()], k_JobStarted);
  EXPECT_EQ(service.GetJobMachineName(jobs[0]->GetJobID()), L"rightHost:0");
  EXPECT_TRUE(service.GetLastStartError().empty());
  service.ReleaseJobs(Ids(jobs));
}

TEST_F(JobService, AMissingLauncherSaysWhereItWasLookedFor) {
  const fs::path notAProgram = dir / "not-a-program";
  std::ofstream(notAProgram) << "text\n";
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  struct Case {
    std::string launcher, searchPath, expected;
  };
  const Case cases[] = {
      {(dir / "no-such-mpirun").string(), path,
       "The launcher '" + (dir / "no-such-mpirun").string() + "' was not found (no such file)."},
      {notAProgram.string(), path, "The launcher '" + notAProgram.string() + "' is not a program that can be run."},
      {"mpirun", (dir / "bin").string() + ":/nonexistent",
       "The launcher 'mpirun' was not found on the PATH (" + (dir / "bin").string() + ":/nonexistent)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.launcher);
    SetMpirunProgram(c.launcher);
    setenv("PATH", c.searchPath.c_str(), 1);
    std::vector<SimulationJob*> jobs = MakeJobs({"hello:h", "hello:h"});
    std::map<long, long> results;
    EXPECT_FALSE(service.StartJobs(jobs, results));
    setenv("PATH", path.c_str(), 1);
    for (SimulationJob* j : jobs) EXPECT_EQ(results[j->GetJobID()], k_JobLaunchFailed);
    EXPECT_EQ(service.GetLastStartError().ToUtf8(), c.expected);
    EXPECT_TRUE(manager.GetTrackedRuns().empty());
    service.ReleaseJobs(Ids(jobs));
  }
}

// A process that takes the number of a rank that has gone is no rank of
// ours: releasing the job must not touch it (nor its process group).
TEST_F(JobService, AReleaseNeverSignalsAProcessThatTookAGoneRanksNumber) {
  std::vector<SimulationJob*> jobs = MakeJobs({"child:hostC"});
  std::map<long, long> results;
  ASSERT_TRUE(service.StartJobs(jobs, results)) << service.GetLastStartError().ToUtf8() << Logs();
  const std::vector<pid_t> ranks = service.GetRankPids(jobs[0]->GetJobID());
  ASSERT_EQ(ranks.size(), 1u);
  const pid_t rank = ranks[0];
  const int held = PidfdOpen(rank);
  ASSERT_GE(held, 0) << std::strerror(errno) << " pid " << rank;
  // Its run gone, the rank leaves; its mpirun reaps it, freeing its number.
  EngineRun* run = manager.FindEngineRunByJobAndTaskID(jobs[0]->GetJobID(), jobs[0]->GetTask()->GetTaskID());
  ASSERT_NE(run, nullptr);
  manager.CleanupTracking(run);
  pollfd ended{held, POLLIN, 0};
  ASSERT_EQ(poll(&ended, 1, 30000), 1);
  close(held);
  for (int i = 0; i < 5000 && kill(rank, 0) == 0; ++i) usleep(1000);
  ASSERT_NE(kill(rank, 0), 0) << "the rank's number was not freed";

  // Another process, leading a process group of its own, gets that number.
  pid_t decoy = -1;
  for (int tries = 0; tries < 2000 && decoy != rank; ++tries) {
    if (decoy > 0) {
      kill(decoy, SIGKILL);
      waitpid(decoy, nullptr, 0);
      decoy = -1;
    }
    std::ofstream("/proc/sys/kernel/ns_last_pid") << rank - 1;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    char sleepArg[] = "60";
    char sleepProgram[] = "/bin/sleep";
    char* argv[] = {sleepProgram, sleepArg, nullptr};
    if (posix_spawn(&decoy, "/bin/sleep", nullptr, &attr, argv, environ) != 0) decoy = -1;
    posix_spawnattr_destroy(&attr);
  }
  if (decoy != rank) {
    if (decoy > 0) {
      kill(decoy, SIGKILL);
      waitpid(decoy, nullptr, 0);
    }
    service.ReleaseJobs(Ids(jobs));
    GTEST_SKIP() << "the rank's number could not be handed to another process";
  }
  service.ReleaseJobs(Ids(jobs));
  // Ended by our SIGTERM, sent after the release: any signal the release
  // had sent it would have come first and ended it.
  kill(decoy, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(decoy, &status, 0), decoy);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
      << "the release signalled the process that took the rank's number";
}

}  // namespace
