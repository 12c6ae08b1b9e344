#include "host/engine/SimulationJobService.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/appframe/DesignInstance.h"
#include "host/appframe/EngineManager.h"
#include "host/engine/EngineProcess.h"
#include "host/engine/EngineProtocol.h"
#include "host/engine/EngineSettings.h"
#include "host/plinth/FileNames.h"
#include "host/resultstore/SolutionVariationKey.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A rank's greeting "rank\nhost\npid": false for anything else.
bool ParseHello(const std::string& payload, int ranks, int& rank, std::string& host, pid_t& pid) {
  const size_t a = payload.find('\n');
  const size_t b = a == std::string::npos ? a : payload.find('\n', a + 1);
  if (b == std::string::npos || payload.find('\n', b + 1) != std::string::npos) return false;
  const std::string r = payload.substr(0, a), p = payload.substr(b + 1);
  host = payload.substr(a + 1, b - a - 1);
  if (r.empty() || r.size() > 6 || p.empty() || p.size() > 9 || host.empty() || host.size() > 255) return false;
  for (char c : r + p)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_') return false;
  rank = std::stoi(r);
  pid = static_cast<pid_t>(std::stol(p));
  return rank >= 0 && rank < ranks && pid > 1;
}

// True when the process is gone or only its zombie is left.
bool HasEnded(pid_t pid) {
  if (kill(pid, 0) != 0) return errno == ESRCH;
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!f) return true;
  char buf[512];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  const char* close = std::strrchr(buf, ')');
  return close && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X');
}

pid_t ParentOf(pid_t pid) {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!f) return -1;
  char buf[1024];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  // "pid (comm) state ppid ...": the name may hold spaces and parentheses.
  const char* close = std::strrchr(buf, ')');
  int ppid = -1;
  char state = 0;
  if (!close || std::sscanf(close + 1, " %c %d", &state, &ppid) != 2) return -1;
  return ppid;
}

// The rank process (a child of mpirun) that the process at the other end of
// a socket belongs to, found through the socket's peer credentials, never
// through what the peer says: only a process of our own launch is ever
// signalled. -1 when there is none.
pid_t RankProcessOf(int fd, pid_t mpirun) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.pid <= 1) return -1;
  pid_t p = cred.pid;
  for (int depth = 0; depth < 6 && p > 1; ++depth) {
    const pid_t parent = ParentOf(p);
    if (parent == mpirun) return p;
    p = parent;
  }
  return -1;
}

}  // namespace

// ---- tasks and jobs --------------------------------------------------------------

void SimulationTask::AddTaskInfo(const AString& projectPath, long instanceID, long setupID, const AString& variation,
                                 const std::vector<long>& solutionIDs, bool, bool, bool) {
  m_ProjectPath = projectPath;
  m_InstanceID = instanceID;
  m_SetupID = setupID;
  m_Variation = variation;
  m_SolutionIDs = solutionIDs;
}

SimulationTask* SimulationJob::GetNewTask() {
  if (!m_Task) m_Task = std::make_unique<SimulationTask>(m_ID);
  return m_Task.get();
}

// ---- the service -----------------------------------------------------------------

struct SimulationJobService::Rank {
  int rank = -1;
  AString machine;
  pid_t pid = -1;
};

struct SimulationJobService::Launch {
  pid_t mpirun = -1;
  bool reaped = false;
  EngineManager* manager = nullptr;
  std::vector<long> jobIDs;       // jobs still held, in rank order
  std::map<long, Rank> ranks;     // by job id: the ranks that connected
  std::vector<pid_t> rankPids;    // every rank that greeted
};

SimulationJobService::SimulationJobService() = default;

SimulationJobService::~SimulationJobService() {
  for (auto& l : m_Launches) EndLaunch(*l, true);
}

SimulationJob* SimulationJobService::CreateJob(const AString& name) {
  const long id = m_NextJobID++;
  auto job = std::make_unique<SimulationJob>(id, name);
  SimulationJob* raw = job.get();
  m_Jobs.emplace(id, std::move(job));
  return raw;
}

SimulationJob* SimulationJobService::FindJob(long jobID) const {
  auto it = m_Jobs.find(jobID);
  return it == m_Jobs.end() ? nullptr : it->second.get();
}

SimulationJobService::Launch* SimulationJobService::LaunchOf(long jobID) const {
  for (const auto& l : m_Launches)
    if (std::find(l->jobIDs.begin(), l->jobIDs.end(), jobID) != l->jobIDs.end()) return l.get();
  return nullptr;
}

AString SimulationJobService::GetJobMachineName(long jobID) const {
  const Launch* l = LaunchOf(jobID);
  if (!l) return AString();
  auto it = l->ranks.find(jobID);
  return it == l->ranks.end() ? AString() : it->second.machine;
}

pid_t SimulationJobService::GetLauncherPid(long jobID) const {
  const Launch* l = LaunchOf(jobID);
  return l ? l->mpirun : -1;
}

std::vector<pid_t> SimulationJobService::GetRankPids(long jobID) const {
  const Launch* l = LaunchOf(jobID);
  return l ? l->rankPids : std::vector<pid_t>();
}

bool SimulationJobService::StartJobs(const std::vector<SimulationJob*>& jobs, std::map<long, long>& results) {
  if (jobs.empty()) return true;
  for (SimulationJob* j : jobs)
    if (j) results[j->GetJobID()] = k_JobLaunchFailed;
  SimulationJob* first = jobs.front();
  if (!first || !first->GetEngineManager() || first->GetWorkDirectory().empty()) return false;
  EngineManager* manager = first->GetEngineManager();
  const int n = static_cast<int>(jobs.size());

  // The socket the ranks call back on, only for this user.
  const std::string socketPath = (LongFileName::MakeItDirectory(first->GetWorkDirectory()) + L"ranks.sock").ToUtf8();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener < 0) return false;
  unlink(socketPath.c_str());
  // Made private before listen(): until then no one can connect. The mode is
  // set on the socket file, never through the process-wide umask.
  const bool bound = bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     chmod(socketPath.c_str(), 0600) == 0;
  if (!bound || listen(listener, n + 4) != 0) {
    close(listener);
    unlink(socketPath.c_str());
    return false;
  }
  auto closeListener = [&] {
    close(listener);
    unlink(socketPath.c_str());
  };

  const std::string program = GetEngineProgram();
  if (program.empty()) {
    closeListener();
    return false;
  }
  std::vector<std::string> args{GetMpirunProgram()};
  for (const std::string& a : GetMpirunArguments()) args.push_back(a);
  args.insert(args.end(), {"-np", std::to_string(n), program, "--distributed", socketPath, "--run-dir",
                           first->GetWorkDirectory().ToUtf8()});
  for (const std::string& a : GetEngineExtraArguments()) args.push_back(a);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // mpirun's own output goes to a log beside the socket.
  const std::string logPath = (LongFileName::MakeItDirectory(first->GetWorkDirectory()) + L"mpirun.log").ToUtf8();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  SetChildSpawnAttributes(&attr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    closeListener();
    return false;
  }
  auto launch = std::make_unique<Launch>();
  launch->mpirun = pid;
  launch->manager = manager;

  // Ranks connect and greet; one that has not within the time limit, or
  // that says anything but a proper greeting, gets no job.
  struct Pending {
    int fd;
    engine::RecordReader reader;
  };
  std::vector<Pending> pending;
  std::map<int, std::pair<int, Rank>> greeted;  // by rank: fd and who
  const Clock::time_point start = Clock::now();
  while (static_cast<int>(greeted.size()) < n) {
    const long long left = m_ConnectTimeoutMs - MsSince(start);
    if (left <= 0) break;
    if (!launch->reaped) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) launch->reaped = true;
    }
    if (launch->reaped && pending.empty()) {
      // mpirun is gone: whoever connected is all there will be; late
      // connections still queued on the socket are taken below.
      pollfd p{listener, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) break;
    }
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    for (const Pending& p : pending) fds.push_back({p.fd, POLLIN, 0});
    poll(fds.data(), fds.size(), static_cast<int>(std::min<long long>(left, 50)));
    if (fds[0].revents & POLLIN) {
      for (;;) {
        const int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (c < 0) break;
        pending.push_back({c, {}});
      }
    }
    for (size_t i = 0; i < pending.size();) {
      Pending& p = pending[i];
      char buf[512];
      const ssize_t got = read(p.fd, buf, sizeof buf);
      bool drop = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
      if (got > 0) p.reader.Feed(buf, static_cast<size_t>(got));
      engine::Record r;
      std::string error;
      const engine::RecordReader::Result res = drop ? engine::RecordReader::k_NeedMore : p.reader.Next(r, error);
      if (res == engine::RecordReader::k_Damaged || p.reader.Pending() > 1024) drop = true;
      if (res == engine::RecordReader::k_Record) {
        int rank = -1;
        std::string host;
        pid_t rankPid = -1;
        if (r.kind == engine::k_Hello && p.reader.Pending() == 0 && ParseHello(r.payload, n, rank, host, rankPid) &&
            !greeted.count(rank)) {
          Rank who;
          who.rank = rank;
          who.machine = AString::FromUtf8(host + ":" + std::to_string(rank));
          who.pid = RankProcessOf(p.fd, pid);
          greeted.emplace(rank, std::make_pair(p.fd, who));
          if (who.pid > 1) launch->rankPids.push_back(who.pid);
          pending.erase(pending.begin() + static_cast<long>(i));
          continue;
        }
        drop = true;
      }
      if (drop) {
        close(p.fd);
        pending.erase(pending.begin() + static_cast<long>(i));
        continue;
      }
      ++i;
    }
  }
  for (Pending& p : pending) close(p.fd);
  closeListener();

  // Every job whose rank greeted gets the product's run, which adopts the
  // connection and is handed the job's task.
  bool all = true;
  for (int i = 0; i < n; ++i) {
    SimulationJob* job = jobs[static_cast<size_t>(i)];
    if (!job) {
      all = false;
      continue;
    }
    launch->jobIDs.push_back(job->GetJobID());
    auto g = greeted.find(i);
    if (g == greeted.end()) {
      results[job->GetJobID()] = k_JobNotConnected;
      all = false;
      continue;
    }
    const int fd = g->second.first;
    const Rank& who = g->second.second;
    std::unique_ptr<EngineRun> run(manager->CreateJobEngineRun(job->GetDesignInstance()));
    if (!run) {
      close(fd);
      all = false;
      continue;
    }
    SimulationTask* task = job->GetNewTask();
    const long solution = task->GetSolutionIDs().empty() ? id::invalidID : task->GetSolutionIDs().front();
    run->SetJobID(job->GetJobID());
    run->SetTaskID(task->GetTaskID());
    run->SetRemoteEngineName(who.machine);
    run->SetSolverDesignDataPath(job->GetWorkDirectory());
    run->AdoptEngine(CEngineProcess::Adopt(fd, who.pid));
    launch->ranks[job->GetJobID()] = who;
    std::vector<SolutionVariationKey> keys{
        SolutionVariationKey(task->GetSetupID(), task->GetVariation(), solution, id::invalidID)};
    if (!manager->Simulate(run.get(), static_cast<IDesignInstance*>(job->GetDesignInstance()), keys, false, false,
                           false, false, 0, AString(), id::invalidID, id::invalidID)) {
      all = false;
      continue;
    }
    run.release();
    results[job->GetJobID()] = k_JobStarted;
  }
  for (auto& [rank, g] : greeted)
    if (rank >= n) close(g.first);
  if (launch->ranks.empty()) {
    EndLaunch(*launch, true);
    return false;
  }
  m_Launches.push_back(std::move(launch));
  return all;
}

void SimulationJobService::ReleaseJobs(const std::vector<long>& jobIDs) {
  for (long jobID : jobIDs) {
    Launch* l = LaunchOf(jobID);
    SimulationJob* job = FindJob(jobID);
    if (l && job && job->GetTask() && l->manager) {
      if (EngineRun* run = l->manager->FindEngineRunByJobAndTaskID(jobID, job->GetTask()->GetTaskID())) {
        if (CEngineProcess* p = run->GetEngineProcess()) p->Send(engine::k_Stop, std::string());
        l->manager->CleanupTracking(run);
      }
    }
    if (l) {
      l->jobIDs.erase(std::remove(l->jobIDs.begin(), l->jobIDs.end(), jobID), l->jobIDs.end());
      if (l->jobIDs.empty()) {
        EndLaunch(*l, false);
        m_Launches.erase(std::find_if(m_Launches.begin(), m_Launches.end(),
                                      [&](const auto& x) { return x.get() == l; }));
      }
    }
    m_Jobs.erase(jobID);
  }
}

void SimulationJobService::AbortLaunch(long jobID) {
  Launch* l = LaunchOf(jobID);
  if (l) EndLaunch(*l, true);
}

void SimulationJobService::EndLaunch(Launch& launch, bool abort) {
  auto waitFor = [&](int ms) {
    const Clock::time_point start = Clock::now();
    for (;;) {
      int status = 0;
      const pid_t r = waitpid(launch.mpirun, &status, WNOHANG);
      if (r == launch.mpirun || (r < 0 && errno == ECHILD)) return launch.reaped = true;
      if (MsSince(start) >= ms) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  if (launch.mpirun > 0 && !launch.reaped) {
    if (abort || !waitFor(m_GraceMs)) {
      // mpirun passes SIGTERM on to its ranks.
      kill(launch.mpirun, SIGTERM);
      if (!waitFor(m_GraceMs)) {
        kill(launch.mpirun, SIGKILL);
        int status = 0;
        while (waitpid(launch.mpirun, &status, 0) < 0 && errno == EINTR) {
        }
        launch.reaped = true;
      }
    }
  }
  // Each rank leads its own process group (with whatever it started):
  // whatever is left of them goes too.
  for (pid_t p : launch.rankPids)
    if (p > 1 && kill(-p, 0) == 0) kill(-p, SIGKILL);
  // They are mpirun's children, not ours: wait until they have ended (their
  // parent's parent reaps what is left).
  const Clock::time_point start = Clock::now();
  for (pid_t p : launch.rankPids)
    while (p > 1 && !HasEnded(p) && MsSince(start) < m_GraceMs) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  launch.rankPids.clear();
}

SimulationJobService& GetSimulationJobService() {
  static SimulationJobService service;
  return service;
}
