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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "host/appframe/DesignInstance.h"
#include "host/appframe/EngineManager.h"
#include "host/engine/EngineProcess.h"
#include "host/engine/EngineProtocol.h"
#include "host/engine/EngineSettings.h"
#include "host/engine/Pidfd.h"
#include "host/plinth/FileNames.h"
#include "host/resultstore/SolutionVariationKey.h"
#include "host/viewkit/MessagePump.h"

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

// The rank process (mpirun's child) that the process at the other end of a
// socket belongs to, found through the socket's peer credentials, never
// through what the peer says, and held by a pidfd from then on: a signal
// through it reaches that very process or nothing, never a later process
// that got its number. -1 when there is none. `mpirun` must not be reaped
// yet (then its number is still its own).
int HoldRankProcess(int fd, pid_t mpirun, pid_t& rank) {
  rank = -1;
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.pid <= 1) return -1;
  pid_t p = cred.pid;
  pid_t candidate = -1;
  for (int depth = 0; depth < 6 && p > 1 && candidate < 0; ++depth) {
    const pid_t parent = ParentOf(p);
    if (parent == mpirun) candidate = p;
    p = parent;
  }
  if (candidate <= 1) return -1;
  const int pidfd = PidfdOpen(candidate);
  if (pidfd < 0) return -1;
  // Held now: if it is still mpirun's child, it is the rank and not a
  // process that took the number in between.
  if (ParentOf(candidate) != mpirun) {
    close(pidfd);
    return -1;
  }
  rank = candidate;
  return pidfd;
}

bool PidfdEnded(int pidfd) {
  pollfd p{pidfd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

// The launcher as a path that can be run: a name with a slash as it is,
// else the first match on the PATH. Empty with `error` saying what was
// looked for where.
std::string FindLauncher(const std::string& name, std::string& error) {
  auto runnable = [](const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
  };
  if (name.empty()) {
    error = "No launcher of distributed jobs is set.";
    return {};
  }
  if (name.find('/') != std::string::npos) {
    if (runnable(name)) return name;
    struct stat st {};
    error = stat(name.c_str(), &st) != 0 ? "The launcher '" + name + "' was not found (no such file)."
                                          : "The launcher '" + name + "' is not a program that can be run.";
    return {};
  }
  std::string path;
  if (const char* env = std::getenv("PATH")) {
    path = env;
  } else {
    char buf[512] = {};
    confstr(_CS_PATH, buf, sizeof buf);
    path = buf;
  }
  for (size_t at = 0; at <= path.size();) {
    size_t colon = path.find(':', at);
    if (colon == std::string::npos) colon = path.size();
    const std::string dir = colon == at ? std::string(".") : path.substr(at, colon - at);
    if (runnable(dir + "/" + name)) return dir + "/" + name;
    at = colon + 1;
  }
  error = "The launcher '" + name + "' was not found on the PATH (" + path + ").";
  return {};
}

// `known` is false when mpirun was reaped elsewhere (ECHILD): its status is
// lost, and a lost status is never a clean exit.
std::string DescribeStatus(int status, bool known = true) {
  if (!known) return "exit status unknown: the process was reaped elsewhere";
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "ended";
}

// "; it ends: '...'" with the last lines of a launcher's log (at most
// k_OutputEndBytes, control characters shown as blanks), or nothing when the
// log is empty or cannot be read.
constexpr std::size_t k_OutputEndBytes = 600;
std::string OutputEnd(const std::string& logPath) {
  std::ifstream in(logPath, std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size <= 0) return {};
  const std::streamoff from = size > static_cast<std::streamoff>(k_OutputEndBytes)
                                  ? size - static_cast<std::streamoff>(k_OutputEndBytes)
                                  : 0;
  in.seekg(from);
  std::string text(static_cast<std::size_t>(size - from), '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return {};
  // Start at a line when the log was cut.
  if (from > 0) {
    const std::size_t nl = text.find('\n');
    if (nl != std::string::npos && nl + 1 < text.size()) text.erase(0, nl + 1);
  }
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  const std::size_t last = text.find_last_not_of(' ');
  if (last == std::string::npos) return {};
  text.erase(last + 1);
  text.erase(0, text.find_first_not_of(' '));
  return "; it ends: '" + text + "'";
}

// Descriptors closed at the end of a scope, but for those taken out.
struct FdsClosed {
  std::vector<int> fds;
  int Keep(int fd) {
    if (fd >= 0) fds.push_back(fd);
    return fd;
  }
  ~FdsClosed() {
    for (int fd : fds) close(fd);
  }
};

// Opens the folder `name` in the folder `at` (by its path `shown`, for the
// reasons), made (mode 0700) when `make` and missing, and checks what was
// opened, never the name again: a real folder (no link to one) of this
// user's. One that others may enter is narrowed to 0700 when `narrow`, else
// refused. -1 with `why`.
int OpenOwnFolder(int at, const std::string& name, const std::string& shown, bool make, bool narrow, std::string& why) {
  if (make && mkdirat(at, name.c_str(), 0700) != 0 && errno != EEXIST) {
    why = "cannot create the folder '" + shown + "': " + std::strerror(errno);
    return -1;
  }
  const int fd = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    why = errno == ELOOP || errno == ENOTDIR
              ? "'" + shown + "' is not a folder (a symbolic link or a file is in its place)"
              : "cannot open the folder '" + shown + "': " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    why = "cannot use the folder '" + shown + "': " + std::strerror(errno);
  } else if (st.st_uid != geteuid()) {
    why = "the folder '" + shown + "' belongs to user " + std::to_string(st.st_uid) + ", not to this user (" +
          std::to_string(geteuid()) + ")";
  } else if ((st.st_mode & 077) != 0 && !narrow) {
    why = "others may enter the folder '" + shown + "'";
  } else if ((st.st_mode & 077) != 0 && fchmod(fd, 0700) != 0) {
    why = "the folder '" + shown + "' is open to other users and cannot be narrowed: " + std::strerror(errno);
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

// Makes a new folder (mode 0700) "<prefix><6 characters>" in the folder
// `at` and opens it, checked as made: its name in `name`, -1 with errno.
int MakeNewFolder(int at, const std::string& prefix, std::string& name) {
  static const char k_Chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::minstd_rand pick(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix;
    for (int i = 0; i < 6; ++i) name += k_Chars[pick() % (sizeof k_Chars - 1)];
    if (mkdirat(at, name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    const int fd = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0) return fd;
    // Not the folder just made: whoever put it there keeps it.
    if (fd >= 0) close(fd);
    errno = EEXIST;
    return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

// A job socket's own folder, held open from its making to its removal, so
// that what is done in it by name can be checked against the folder made.
struct SimulationJobService::SocketFolder {
  int parentFd = -1;  // the folder it was made in
  int fd = -1;
  std::string name;  // its name in the parent
  std::string path;
  void Remove(const std::string& socketName) {
    if (fd < 0) return;
    unlinkat(fd, socketName.c_str(), 0);
    unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
    close(fd);
    close(parentFd);
    fd = parentFd = -1;
    path.clear();
  }
};

namespace {

// Where a job's socket `name` is made. A socket's name holds at most 107
// bytes, and the work folder lies in the desktop's temporary folder, under
// a $TMPDIR of any length: the socket goes to a new folder (mode 0700) of
// its own in a folder of this user's alone with a short path: the user's
// runtime folder ($XDG_RUNTIME_DIR, private by its standard, checked here)
// or else "<tmp>/kessel-<uid>" (never $TMPDIR, which may be as long), and
// when that one is refused (another user made it first, or it is a link) a
// new "<tmp>/kessel-<uid>-XXXXXX" itself. Every folder is checked as opened
// and the new one made relative to it, and a shared <tmp> must keep others
// from renaming what is in it (sticky), since the socket is reached by its
// name. Only when none of these can be had is the socket made in the work
// folder itself, as `inWorkFolder`. `folder` is the new folder (held open
// until removed with the socket), none for the work folder; `why` gathers
// what ruled the private folders out.
std::string SocketPathFor(const std::string& name, const std::string& inWorkFolder, const std::string& tmp,
                          SimulationJobService::SocketFolder& folder, std::string& why) {
  FdsClosed opened;
  constexpr std::size_t room = sizeof(sockaddr_un{}.sun_path);
  auto fits = [&](const std::string& parent, const std::string& prefix) {
    return parent.size() + 1 + prefix.size() + 6 + 1 + name.size() < room;
  };
  // The socket's folder made in `parent` (open as `parentFd`); false with
  // the reason in `why`.
  auto makeIn = [&](const std::string& parent, int parentFd, const std::string& prefix) {
    std::string made;
    const int fd = MakeNewFolder(parentFd, prefix, made);
    const int keptParent = fd < 0 ? -1 : fcntl(parentFd, F_DUPFD_CLOEXEC, 0);
    if (keptParent < 0) {
      why += " No folder can be made in '" + parent + "': " + std::strerror(errno) + ".";
      if (fd >= 0) {
        unlinkat(parentFd, made.c_str(), AT_REMOVEDIR);
        close(fd);
      }
      return false;
    }
    folder.parentFd = keptParent;
    folder.fd = fd;
    folder.name = made;
    folder.path = parent + "/" + made;
    return true;
  };
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0]) {
    std::string dir = runtime;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::string refused;
    int fd = -1;
    if (dir[0] != '/')
      refused = "it is no absolute path";
    else if (!fits(dir + "/kessel", "s-"))
      refused = "its path is too long";
    else
      fd = opened.Keep(OpenOwnFolder(AT_FDCWD, dir, dir, false, false, refused));
    const int own = fd < 0 ? -1 : opened.Keep(OpenOwnFolder(fd, "kessel", dir + "/kessel", true, true, refused));
    if (own < 0)
      why += " $XDG_RUNTIME_DIR ('" + dir + "') is no folder for sockets: " + refused + ".";
    else if (makeIn(dir + "/kessel", own, "s-"))
      return folder.path + "/" + name;
  }
  const std::string uid = std::to_string(geteuid());
  const int tmpFd = opened.Keep(open(tmp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (tmpFd < 0 || fstat(tmpFd, &st) != 0) {
    why += " No folder for sockets in '" + tmp + "': " + std::strerror(errno) + ".";
  } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !(st.st_mode & S_ISVTX) && st.st_uid != geteuid()) {
    why += " No folder for sockets in '" + tmp + "': others may rename what is in it (it is not sticky).";
  } else if (!fits(tmp + "/kessel-" + uid, "s-")) {
    why += " The folder '" + tmp + "' has too long a path itself.";
  } else {
    std::string refused;
    const int own = opened.Keep(OpenOwnFolder(tmpFd, "kessel-" + uid, tmp + "/kessel-" + uid, true, true, refused));
    if (own < 0) why += " No private folder for sockets: " + refused + ".";
    if (own >= 0 && makeIn(tmp + "/kessel-" + uid, own, "s-")) return folder.path + "/" + name;
    // A new folder of the user's own when that one is refused or full.
    if (makeIn(tmp, tmpFd, "kessel-" + uid + "-")) return folder.path + "/" + name;
  }
  return inWorkFolder;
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

// One job's launch: its own mpirun with one rank.
struct SimulationJobService::Launch {
  long jobID = -1;
  int slot = 0;
  pid_t mpirun = -1;
  bool reaped = false;
  int status = 0;  // mpirun's wait status once reaped
  bool statusKnown = false;  // false when another waiter took it (ECHILD)
  std::string socketPath, logPath;
  // The socket's name, and its own folder (removed with it); none when the
  // socket is in the work folder.
  std::string socketName;
  SocketFolder socketFolder;
  int listener = -1;
  struct Pending {
    int fd;
    engine::RecordReader reader;
  };
  std::vector<Pending> pending;  // connections that have not greeted yet
  int connection = -1;           // the greeted rank's, until its run adopts it
  AString machine;
  pid_t rankPid = -1;
  int rankPidfd = -1;
  // mpirun held while it runs: the pump reaps it as soon as it ends (a
  // killed rank ends its mpirun long before the job is released).
  int mpirunPidfd = -1;
  int reapSource = 0;

  bool TryReap() {
    if (reaped || mpirun <= 0) return true;
    const pid_t r = waitpid(mpirun, &status, WNOHANG);
    if (r == mpirun) statusKnown = true;
    if (r == mpirun || (r < 0 && errno == ECHILD)) reaped = true;
    return reaped;
  }
  // Once the rank has greeted (or the launch has failed) nothing more may
  // connect: the listener goes, and so do the socket and its folder.
  void CloseStartFds() {
    for (Pending& p : pending) close(p.fd);
    pending.clear();
    if (listener >= 0) {
      close(listener);
      if (socketFolder.fd < 0) unlink(socketPath.c_str());
    }
    listener = -1;
    socketFolder.Remove(socketName);
  }
  // Connections and greetings that have arrived; a proper greeting makes the
  // connection the rank's.
  void TakeGreetings() {
    for (;;) {
      const int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (c < 0) break;
      pending.push_back({c, {}});
    }
    for (size_t i = 0; i < pending.size() && connection < 0;) {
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
        pid_t claimed = -1;
        // One rank per launch: rank 0 is the only one there is.
        if (r.kind == engine::k_Hello && p.reader.Pending() == 0 && ParseHello(r.payload, 1, rank, host, claimed)) {
          connection = p.fd;
          machine = AString::FromUtf8(host + ":" + std::to_string(slot));
          if (!reaped) rankPidfd = HoldRankProcess(p.fd, mpirun, rankPid);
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
  // Nothing more can come: greeted, or mpirun is gone with nothing left to read.
  bool Settled() {
    if (connection >= 0) return true;
    if (!TryReap() || !pending.empty()) return false;
    pollfd p{listener, POLLIN, 0};
    return listener < 0 || poll(&p, 1, 0) <= 0;
  }
};

// The pump is made first, so that it outlives the service (which gives its
// sources back when it goes).
SimulationJobService::SimulationJobService() { CMessagePump::Get(); }

void SimulationJobService::WatchLauncher(Launch* l) {
  if (l->reaped || l->mpirun <= 0 || l->reapSource != 0) return;
  l->mpirunPidfd = PidfdOpen(l->mpirun);
  if (l->mpirunPidfd < 0) return;  // reaped when the job is released
  l->reapSource = CMessagePump::Get().AddSource(l->mpirunPidfd, [this, l] {
    if (l->TryReap()) UnwatchLauncher(l);
  });
}

void SimulationJobService::UnwatchLauncher(Launch* l) {
  if (l->reapSource != 0) CMessagePump::Get().RemoveSource(l->reapSource);
  l->reapSource = 0;
  if (l->mpirunPidfd >= 0) close(l->mpirunPidfd);
  l->mpirunPidfd = -1;
}

SimulationJobService::~SimulationJobService() {
  std::vector<Launch*> all;
  for (auto& l : m_Launches) all.push_back(l.get());
  EndLaunches(all, true);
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
    if (l->jobID == jobID) return l.get();
  return nullptr;
}

AString SimulationJobService::GetJobMachineName(long jobID) const {
  const Launch* l = LaunchOf(jobID);
  return l ? l->machine : AString();
}

pid_t SimulationJobService::GetLauncherPid(long jobID) const {
  const Launch* l = LaunchOf(jobID);
  return l ? l->mpirun : -1;
}

std::vector<pid_t> SimulationJobService::GetRankPids(long jobID) const {
  const Launch* l = LaunchOf(jobID);
  return l && l->rankPid > 1 ? std::vector<pid_t>{l->rankPid} : std::vector<pid_t>();
}

bool SimulationJobService::StartJobs(const std::vector<SimulationJob*>& jobs, std::map<long, long>& results) {
  m_LastStartError.clear();
  if (jobs.empty()) return true;
  for (SimulationJob* j : jobs)
    if (j) results[j->GetJobID()] = k_JobLaunchFailed;
  SimulationJob* first = jobs.front();
  if (!first || !first->GetEngineManager() || first->GetWorkDirectory().empty()) {
    m_LastStartError = L"The jobs have no engine manager or work folder.";
    return false;
  }
  EngineManager* manager = first->GetEngineManager();
  const AString workDir = LongFileName::MakeItDirectory(first->GetWorkDirectory());
  std::vector<std::string> reasons;
  auto fail = [&](const std::string& why) {
    m_LastStartError = AString::FromUtf8(why);
    return false;
  };

  const std::string program = GetEngineProgram();
  if (program.empty())
    return fail("No engine program is set (settings section \"Engine\", key \"Program\", or $KESSEL_ENGINE).");
  std::string error;
  const std::string launcher = FindLauncher(GetMpirunProgram(), error);
  if (launcher.empty()) return fail(error);

  // Every job its own socket (only for this user) and its own mpirun.
  std::vector<std::unique_ptr<Launch>> launches;
  for (size_t i = 0; i < jobs.size(); ++i) {
    SimulationJob* job = jobs[i];
    if (!job) continue;
    auto l = std::make_unique<Launch>();
    l->jobID = job->GetJobID();
    l->slot = static_cast<int>(i);
    const std::string name = (AString::Formatted(L"job-%d", job->GetJobID())).ToUtf8();
    const std::string base = workDir.ToUtf8() + name;
    l->logPath = base + "-mpirun.log";
    std::string whyNotPrivate;
    l->socketName = name + ".sock";
    l->socketPath =
        SocketPathFor(l->socketName, base + ".sock", m_SharedTempFolder.empty() ? "/tmp" : m_SharedTempFolder,
                      l->socketFolder, whyNotPrivate);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (l->socketPath.size() >= sizeof addr.sun_path) {
      reasons.push_back("The work folder's path is too long for a socket: '" + l->socketPath + "'." + whyNotPrivate);
      continue;
    }
    std::memcpy(addr.sun_path, l->socketPath.c_str(), l->socketPath.size() + 1);
    l->listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (l->socketFolder.fd < 0) unlink(l->socketPath.c_str());
    // Made private before listen(): until then no one can connect. The mode is
    // set on the socket file, never through the process-wide umask, which
    // another thread's new files would share for that moment. A socket is
    // made by its path: it must have come to be in the folder made for it
    // (held open), not in one put in that folder's place meanwhile.
    bool bound = l->listener >= 0 &&
                 (m_BindForTesting ? m_BindForTesting(l->listener, l->socketPath)
                                   : bind(l->listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr)) == 0;
    std::string why = bound ? std::string() : std::strerror(errno);
    if (bound && l->socketFolder.fd >= 0) {
      struct stat st {};
      bound = fstatat(l->socketFolder.fd, l->socketName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(st.st_mode);
      if (!bound) why = "it is not in the folder made for it, '" + l->socketFolder.path + "' (that name was replaced)";
    }
    if (bound) {
      bound = (l->socketFolder.fd >= 0 ? fchmodat(l->socketFolder.fd, l->socketName.c_str(), 0600, 0)
                                       : chmod(l->socketPath.c_str(), 0600)) == 0 &&
              listen(l->listener, 4) == 0;
      if (!bound) why = std::strerror(errno);
    }
    if (!bound) {
      reasons.push_back("The socket '" + l->socketPath + "' could not be made: " + why + ".");
      l->CloseStartFds();
      continue;
    }

    std::vector<std::string> args{launcher};
    for (const std::string& a : GetMpirunArguments()) args.push_back(a);
    args.insert(args.end(), {"-np", "1", program, "--distributed", l->socketPath, "--slot", std::to_string(i),
                             "--run-dir", first->GetWorkDirectory().ToUtf8()});
    for (const std::string& a : GetEngineExtraArguments()) args.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // mpirun's own output goes to a log beside the socket. Every step of
    // the preparation is checked: a launch prepared halfway would start
    // mpirun with the desktop's own descriptors or signal handling, or fail
    // unexplained.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    std::string step;
    int rc = posix_spawn_file_actions_init(&actions);
    const bool actionsMade = rc == 0;
    if (!actionsMade) step = "posix_spawn_file_actions_init";
    bool attrMade = false;
    if (rc == 0) {
      rc = posix_spawnattr_init(&attr);
      attrMade = rc == 0;
      if (!attrMade) step = "posix_spawnattr_init";
    }
    // Keeps the first failure and the call that had it.
    auto check = [&](int result, const char* call) {
      if (rc == 0 && result != 0) {
        rc = result;
        step = call;
      }
    };
    if (rc == 0) {
      check(posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0),
            "posix_spawn_file_actions_addopen");
      check(posix_spawn_file_actions_addopen(&actions, 1, l->logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
            "posix_spawn_file_actions_addopen");
      check(posix_spawn_file_actions_adddup2(&actions, 1, 2), "posix_spawn_file_actions_adddup2");
      const char* call = nullptr;
      const int attrRc = SetChildSpawnAttributes(&attr, &call);
      check(attrRc, call);
    }
    if (rc == 0) rc = posix_spawn(&l->mpirun, argv[0], &actions, &attr, argv.data(), environ);
    if (actionsMade) posix_spawn_file_actions_destroy(&actions);
    if (attrMade) posix_spawnattr_destroy(&attr);
    if (rc != 0) {
      reasons.push_back(step.empty() ? "The launcher '" + launcher + "' could not be started with its output to '" +
                                           l->logPath + "': " + std::strerror(rc) + "."
                                     : "The launch of '" + launcher + "' could not be prepared (" + step +
                                           "): " + std::strerror(rc) + ".");
      l->mpirun = -1;
      l->reaped = true;
      l->CloseStartFds();
      continue;
    }
    launches.push_back(std::move(l));
  }

  // Ranks connect and greet; one that has not within the time limit, or
  // that says anything but a proper greeting, gets no job. Waiting ends as
  // soon as every launch has greeted or its mpirun has gone.
  const Clock::time_point start = Clock::now();
  for (;;) {
    std::vector<pollfd> fds;
    for (auto& l : launches) {
      if (l->Settled()) continue;
      fds.push_back({l->listener, POLLIN, 0});
      for (const Launch::Pending& p : l->pending) fds.push_back({p.fd, POLLIN, 0});
    }
    const long long left = m_ConnectTimeoutMs - MsSince(start);
    if (fds.empty() || left <= 0) break;
    // mpirun's end is no event here: look again now and then.
    poll(fds.data(), fds.size(), static_cast<int>(std::min<long long>(left, 50)));
    for (auto& l : launches)
      if (l->connection < 0) l->TakeGreetings();
  }

  // Every job whose rank greeted gets the product's run, which adopts the
  // connection and is handed the job's task; the others end at once.
  std::vector<Launch*> failed;
  for (auto& l : launches) {
    l->CloseStartFds();
    SimulationJob* job = FindJob(l->jobID);
    if (l->connection < 0) {
      results[l->jobID] = k_JobNotConnected;
      const std::string name = job ? job->GetName().ToUtf8() : std::string();
      // The run folder (and the log in it) goes when the run ends, so the
      // message carries the end of mpirun's output itself.
      if (l->TryReap())
        reasons.push_back("The engine of job '" + name + "' ended before it connected (mpirun: " +
                          DescribeStatus(l->status, l->statusKnown) + "; its output is in '" + l->logPath + "'" +
                          OutputEnd(l->logPath) + ").");
      else
        reasons.push_back("The engine of job '" + name + "' did not connect within " +
                          std::to_string(m_ConnectTimeoutMs / 1000) + " s (mpirun's output is in '" + l->logPath +
                          "'" + OutputEnd(l->logPath) + ").");
      failed.push_back(l.get());
      continue;
    }
    const int fd = l->connection;
    l->connection = -1;
    std::unique_ptr<EngineRun> run(manager->CreateJobEngineRun(job->GetDesignInstance()));
    if (!run) {
      close(fd);
      reasons.push_back("The product made no run for job '" + job->GetName().ToUtf8() + "'.");
      failed.push_back(l.get());
      continue;
    }
    SimulationTask* task = job->GetNewTask();
    const long solution = task->GetSolutionIDs().empty() ? id::invalidID : task->GetSolutionIDs().front();
    run->SetJobID(job->GetJobID());
    run->SetTaskID(task->GetTaskID());
    run->SetRemoteEngineName(l->machine);
    run->SetSolverDesignDataPath(job->GetWorkDirectory());
    run->AdoptEngine(CEngineProcess::Adopt(fd, l->rankPid, l->rankPidfd));
    std::vector<SolutionVariationKey> keys{
        SolutionVariationKey(task->GetSetupID(), task->GetVariation(), solution, id::invalidID)};
    if (!manager->Simulate(run.get(), static_cast<IDesignInstance*>(job->GetDesignInstance()), keys, false, false,
                           false, false, 0, AString(), id::invalidID, id::invalidID)) {
      // A run refused where it starts says why by its id.
      const AString why = manager->GetSimulationErrorText(run->GetRunID());
      reasons.push_back("The run of job '" + job->GetName().ToUtf8() + "' could not be started" +
                        (why.empty() ? std::string(".") : ": " + why.ToUtf8()));
      failed.push_back(l.get());
      continue;
    }
    run.release();
    results[l->jobID] = k_JobStarted;
  }
  EndLaunches(failed, true);
  for (auto& l : launches) {
    if (std::find(failed.begin(), failed.end(), l.get()) != failed.end()) continue;
    WatchLauncher(l.get());
    m_Launches.push_back(std::move(l));
  }

  std::string why;
  for (const std::string& r : reasons) why += (why.empty() ? "" : " ") + r;
  m_LastStartError = AString::FromUtf8(why);
  for (SimulationJob* j : jobs)
    if (!j || results[j->GetJobID()] != k_JobStarted) return false;
  return true;
}

void SimulationJobService::ReleaseJobs(const std::vector<long>& jobIDs) {
  std::vector<Launch*> ending;
  for (long jobID : jobIDs) {
    Launch* l = LaunchOf(jobID);
    SimulationJob* job = FindJob(jobID);
    if (l && job && job->GetTask() && job->GetEngineManager()) {
      EngineManager* manager = job->GetEngineManager();
      if (EngineRun* run = manager->FindEngineRunByJobAndTaskID(jobID, job->GetTask()->GetTaskID())) {
        if (CEngineProcess* p = run->GetEngineProcess()) p->Send(engine::k_Stop, std::string());
        manager->CleanupTracking(run);
      }
    }
    if (l && std::find(ending.begin(), ending.end(), l) == ending.end()) ending.push_back(l);
  }
  // Told to leave together, they end together.
  EndLaunches(ending, false);
  for (Launch* l : ending)
    m_Launches.erase(
        std::find_if(m_Launches.begin(), m_Launches.end(), [&](const auto& x) { return x.get() == l; }));
  for (long jobID : jobIDs) m_Jobs.erase(jobID);
}

void SimulationJobService::AbortLaunch(long jobID) {
  if (Launch* l = LaunchOf(jobID)) EndLaunches({l}, true);
}

void SimulationJobService::EndLaunches(const std::vector<Launch*>& launches, bool abort) {
  auto allReaped = [&] {
    bool all = true;
    for (Launch* l : launches) all = l->TryReap() && all;
    return all;
  };
  auto waitAll = [&](int ms) {
    const Clock::time_point start = Clock::now();
    while (!allReaped()) {
      if (MsSince(start) >= ms) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  };
  for (Launch* l : launches) {
    UnwatchLauncher(l);
    l->CloseStartFds();
  }
  if (abort || !waitAll(m_GraceMs)) {
    // mpirun passes SIGTERM on to its rank.
    for (Launch* l : launches)
      if (!l->TryReap()) kill(l->mpirun, SIGTERM);
    if (!waitAll(m_GraceMs)) {
      for (Launch* l : launches) {
        if (l->TryReap()) continue;
        kill(l->mpirun, SIGKILL);
        if (l->rankPidfd >= 0) PidfdSendSignal(l->rankPidfd, SIGKILL);
        // After SIGKILL it ends for certain: wait without a limit.
        pid_t r;
        while ((r = waitpid(l->mpirun, &l->status, 0)) < 0 && errno == EINTR) {
        }
        l->statusKnown = r == l->mpirun;
        l->reaped = true;
      }
    }
  }
  // The rank is mpirun's child, not ours: whatever of it outlived mpirun is
  // ended through its pidfd (a rank that has gone is not there to signal,
  // whoever has its number now), and waited for until it has ended (its
  // parent's parent reaps it).
  const Clock::time_point start = Clock::now();
  for (Launch* l : launches) {
    if (l->rankPidfd < 0) continue;
    if (!PidfdEnded(l->rankPidfd)) PidfdSendSignal(l->rankPidfd, SIGKILL);
    pollfd p{l->rankPidfd, POLLIN, 0};
    const long long left = std::max<long long>(0, m_GraceMs - MsSince(start));
    while (poll(&p, 1, static_cast<int>(left)) < 0 && errno == EINTR) {
    }
    close(l->rankPidfd);
    l->rankPidfd = -1;
  }
}

SimulationJobService& GetSimulationJobService() {
  static SimulationJobService service;
  return service;
}
