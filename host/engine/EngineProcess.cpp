#include "host/engine/EngineProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/engine/Pidfd.h"
#include "host/viewkit/MessagePump.h"

extern char** environ;

namespace {

// A descriptor above the ones a child gets at fixed numbers, close-on-exec
// (the child must hold no copy of the desktop's ends: it would never see
// them close). `fd` is closed either way; -1 with errno when no copy could be
// made.
int MoveHigh(int fd) {
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  const int saved = errno;
  close(fd);
  errno = saved;
  return high;
}

// Writes all of `data`; SIGPIPE of a closed pipe is held back and dropped,
// so that a vanished engine cannot end the desktop.
bool WriteAll(int fd, const std::string& data) {
  sigset_t pipeSet, old;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
  size_t done = 0;
  bool ok = true;
  bool sawPipe = false;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The engine is behind in reading: wait a little for room, not forever.
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 5000) > 0 && !(p.revents & (POLLERR | POLLHUP))) continue;
    }
    if (n < 0 && errno == EPIPE) sawPipe = true;
    ok = false;
    break;
  }
  if (sawPipe) {
    timespec zero{0, 0};
    sigtimedwait(&pipeSet, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

// Whether a process of the group still runs. A member that has ended but
// waits for a parent that never reaps it (an orphan under an init that does
// not reap) counts as gone: it runs nothing and holds nothing open.
bool GroupRuns(pid_t group) {
  if (group <= 0) return false;
  if (kill(-group, 0) != 0 && errno == ESRCH) return false;
  DIR* proc = opendir("/proc");
  if (!proc) return true;
  bool runs = false;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    char path[300], buf[512];
    std::snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
    FILE* f = std::fopen(path, "r");
    if (!f) continue;
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    // "pid (comm) state ppid pgrp ...": the name may hold anything, so the
    // fields are read after its last ')'.
    const char* close = std::strrchr(buf, ')');
    char state = 0;
    int ppid = 0, pgrp = 0;
    if (!close || std::sscanf(close + 1, " %c %d %d", &state, &ppid, &pgrp) != 3) continue;
    if (pgrp == group && state != 'Z' && state != 'X') {
      runs = true;
      break;
    }
  }
  closedir(proc);
  return runs;
}

// Waits up to `ms` for every process of the group to end.
bool WaitForGroup(pid_t group, int ms) {
  IPumpClock& clock = GetPumpClock();
  const std::int64_t end = clock.NowMs() + ms;
  for (;;) {
    if (!GroupRuns(group)) return true;
    if (clock.NowMs() >= end) return false;
    clock.SleepMs(5);
  }
}

// How long the members of a group may take to go after SIGKILL [ms].
constexpr int k_KillWaitMs = 2000;

}  // namespace

int SetChildSpawnAttributes(posix_spawnattr_t* attr, const char** failedCall) {
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  sigemptyset(&empty);
  int rc = 0;
  auto step = [&](int result, const char* call) {
    if (rc != 0 || result == 0) return;
    rc = result;
    if (failedCall) *failedCall = call;
  };
  step(posix_spawnattr_setsigdefault(attr, &defaults), "posix_spawnattr_setsigdefault");
  step(posix_spawnattr_setsigmask(attr, &empty), "posix_spawnattr_setsigmask");
  step(posix_spawnattr_setpgroup(attr, 0), "posix_spawnattr_setpgroup");
  step(posix_spawnattr_setflags(attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK),
       "posix_spawnattr_setflags");
  return rc;
}

std::unique_ptr<CEngineProcess> CEngineProcess::Start(const std::string& program, const std::vector<std::string>& args,
                                                      std::string& error) {
  if (program.empty()) {
    error = "no engine program is set";
    return nullptr;
  }
  int toEngine[2], fromEngine[2];
  if (pipe2(toEngine, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  if (pipe2(fromEngine, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    close(toEngine[0]);
    close(toEngine[1]);
    return nullptr;
  }
  // Every end is moved (the failed ones are -1): none may stay low.
  int moveError = 0;
  for (int* fd : {&toEngine[0], &toEngine[1], &fromEngine[0], &fromEngine[1]}) {
    *fd = MoveHigh(*fd);
    if (*fd < 0 && moveError == 0) moveError = errno;
  }
  auto closeAll = [&] {
    for (int fd : {toEngine[0], toEngine[1], fromEngine[0], fromEngine[1]})
      if (fd >= 0) close(fd);
  };
  if (moveError != 0) {
    closeAll();
    error = std::string("cannot move the engine's pipes above descriptor 10: ") + std::strerror(moveError);
    return nullptr;
  }

  // Every step of the start is checked: a child started without its pipes,
  // its own group or its signal state would fail later and for another
  // reason.
  std::string why;
  auto check = [&why](int rc, const char* call) {
    if (rc == 0) return true;
    why = std::string(call) + ": " + std::strerror(rc);
    return false;
  };
  posix_spawn_file_actions_t actions;
  if (!check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init")) {
    closeAll();
    error = "cannot prepare the start of the engine program '" + program + "': " + why;
    return nullptr;
  }
  posix_spawnattr_t attr;
  if (!check(posix_spawnattr_init(&attr), "posix_spawnattr_init")) {
    posix_spawn_file_actions_destroy(&actions);
    closeAll();
    error = "cannot prepare the start of the engine program '" + program + "': " + why;
    return nullptr;
  }
  const bool prepared =
      check(posix_spawn_file_actions_adddup2(&actions, toEngine[0], engine::k_EngineReadFd),
            "posix_spawn_file_actions_adddup2") &&
      check(posix_spawn_file_actions_adddup2(&actions, fromEngine[1], engine::k_EngineWriteFd),
            "posix_spawn_file_actions_adddup2") &&
      [&] {
        const char* call = nullptr;
        const int rc = SetChildSpawnAttributes(&attr, &call);
        return check(rc, call);
      }();

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int rc = prepared ? posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ) : 0;
  // Destroying what init made has no failure of its own to report.
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(toEngine[0]);
  close(fromEngine[1]);
  if (!prepared || rc != 0) {
    close(toEngine[1]);
    close(fromEngine[0]);
    error = prepared ? "cannot start the engine program '" + program + "': " + std::strerror(rc)
                     : "cannot prepare the start of the engine program '" + program + "': " + why;
    return nullptr;
  }
  std::unique_ptr<CEngineProcess> p(new CEngineProcess);
  p->m_Pid = pid;
  p->m_ToEngine = toEngine[1];
  p->m_FromEngine = fromEngine[0];
  // The desktop never blocks on an engine: a pipe that cannot be made
  // non-blocking ends the engine at once.
  for (int fd : {fromEngine[0], toEngine[1]}) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
      error = std::string("cannot make the engine's pipes non-blocking: ") + std::strerror(errno);
      p->Terminate(0);
      return nullptr;
    }
  }
  return p;
}

std::unique_ptr<CEngineProcess> CEngineProcess::Adopt(int fd, pid_t pid, int pidfd) {
  if (fd < 0) return nullptr;
  int out = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  if (out < 0) {
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::unique_ptr<CEngineProcess> p(new CEngineProcess);
  p->m_Pid = pid;
  p->m_Adopted = true;
  p->m_FromEngine = fd;
  p->m_ToEngine = out;
  if (pidfd >= 0) p->m_Pidfd = fcntl(pidfd, F_DUPFD_CLOEXEC, 10);
  return p;
}

CEngineProcess::~CEngineProcess() {
  Shutdown(2000);
  if (m_Pidfd >= 0) close(m_Pidfd);
}

void CEngineProcess::CloseFds() {
  if (m_ToEngine >= 0) close(m_ToEngine);
  if (m_FromEngine >= 0) close(m_FromEngine);
  m_ToEngine = m_FromEngine = -1;
}

CEngineProcess::ReadState CEngineProcess::ReadRecords(std::vector<engine::Record>& out, std::string& error) {
  if (m_Reader.IsDamaged()) {
    engine::Record r;
    m_Reader.Next(r, error);
    return k_Damaged;
  }
  bool closed = m_FromEngine < 0;
  char buf[65536];
  while (!closed) {
    ssize_t n = read(m_FromEngine, buf, sizeof buf);
    if (n > 0) {
      m_Reader.Feed(buf, static_cast<size_t>(n));
      if (n < static_cast<ssize_t>(sizeof buf)) break;
      continue;
    }
    if (n == 0) {
      closed = true;
      break;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
    closed = true;
  }
  engine::Record r;
  for (;;) {
    engine::RecordReader::Result res = m_Reader.Next(r, error);
    if (res == engine::RecordReader::k_Record) {
      out.push_back(std::move(r));
      continue;
    }
    if (res == engine::RecordReader::k_Damaged) return k_Damaged;
    break;
  }
  if (closed) {
    if (m_Reader.Pending() != 0) {
      error = "the engine's last record is cut off";
      return k_Damaged;
    }
    return k_Closed;
  }
  return k_Open;
}

bool CEngineProcess::Send(std::uint8_t kind, const std::string& payload) {
  if (m_ToEngine < 0) return false;
  return WriteAll(m_ToEngine, engine::EncodeRecord(kind, payload));
}

void CEngineProcess::NoteReaped(bool statusKnown, int status) {
  m_Reaped = true;
  m_StatusKnown = statusKnown;
  m_WaitStatus = statusKnown ? status : 0;
}

bool CEngineProcess::TryReap() {
  if (m_Adopted) return m_Reaped = true;  // not ours to wait for
  if (m_Reaped || m_Pid <= 0) return m_Reaped;
  int status = 0;
  pid_t r;
  while ((r = waitpid(m_Pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  // ECHILD: someone else reaped it (or SIGCHLD is ignored): it is gone, but
  // how it ended did not reach us.
  if (r == m_Pid) NoteReaped(true, status);
  else if (r < 0 && errno == ECHILD) NoteReaped(false, 0);
  return m_Reaped;
}

bool CEngineProcess::WaitFor(int ms) {
  IPumpClock& clock = GetPumpClock();
  const std::int64_t end = clock.NowMs() + ms;
  for (;;) {
    if (TryReap()) return true;
    if (clock.NowMs() >= end) return false;
    clock.SleepMs(2);
  }
}

void CEngineProcess::Terminate(int graceMs) {
  CloseFds();
  if (m_Adopted) {
    // The launcher ends its ranks; a paused one must be able to hear it.
    if (m_Paused) Resume();
    return;
  }
  if (m_Pid <= 0) return;
  if (!m_Reaped && !TryReap()) {
    kill(-m_Pid, SIGTERM);
    kill(m_Pid, SIGTERM);
    // A stopped process takes SIGTERM only once it runs again.
    kill(-m_Pid, SIGCONT);
    m_Paused = false;
    if (!WaitFor(graceMs)) {
      kill(-m_Pid, SIGKILL);
      kill(m_Pid, SIGKILL);
      // After SIGKILL the process ends for certain: wait for it without a limit.
      int status = 0;
      pid_t r;
      while ((r = waitpid(m_Pid, &status, 0)) < 0 && errno == EINTR) {
      }
      NoteReaped(r == m_Pid, status);
    }
  }
  EndGroup(graceMs);
}

void CEngineProcess::EndGroup(int graceMs) {
  // Once only, right after the engine was reaped: later its number may name
  // another group.
  if (m_GroupEnded || !m_Reaped) return;
  m_GroupEnded = true;
  if (!GroupRuns(m_Pid)) return;
  kill(-m_Pid, SIGTERM);
  kill(-m_Pid, SIGCONT);
  if (WaitForGroup(m_Pid, graceMs)) return;
  kill(-m_Pid, SIGKILL);
  WaitForGroup(m_Pid, k_KillWaitMs);
}

void CEngineProcess::Shutdown(int graceMs) {
  if (m_Adopted) {
    // Continued before its channel closes, so that it reads what is
    // pending (a stop) and sees the close.
    if (m_Paused) Resume();
    CloseFds();
    return;
  }
  CloseFds();
  if (m_Pid <= 0) return;
  if (m_Paused) Resume();  // a stopped engine cannot leave by itself
  if (m_Reaped || WaitFor(graceMs)) {
    EndGroup(graceMs);
    return;
  }
  Terminate(graceMs);
}

bool CEngineProcess::CanPause() const {
  if (!m_Adopted) return m_Pid > 0 && !m_Reaped;
  if (m_Pidfd < 0) return false;
  pollfd p{m_Pidfd, POLLIN, 0};
  return poll(&p, 1, 0) == 0;  // readable once the rank has ended
}

bool CEngineProcess::Pause() {
  if (!CanPause()) return false;
  // A rank is stopped by the job-control signal, which it may take to stop
  // the work it owns; its whole group is not ours to signal.
  if ((m_Adopted ? PidfdSendSignal(m_Pidfd, SIGTSTP) : kill(-m_Pid, SIGSTOP)) != 0) return false;
  m_Paused = true;
  return true;
}

bool CEngineProcess::Resume() {
  if (!CanPause()) return false;
  if ((m_Adopted ? PidfdSendSignal(m_Pidfd, SIGCONT) : kill(-m_Pid, SIGCONT)) != 0) return false;
  m_Paused = false;
  return true;
}

std::string CEngineProcess::DescribeExit() const {
  if (!m_Reaped) return "running";
  if (m_Adopted) return "ended (no child of the desktop: exit status unknown)";
  if (!m_StatusKnown) return "exit status unknown: the process was reaped elsewhere";
  if (WIFEXITED(m_WaitStatus)) return "exit code " + std::to_string(WEXITSTATUS(m_WaitStatus));
  if (WIFSIGNALED(m_WaitStatus)) {
    int sig = WTERMSIG(m_WaitStatus);
    const char* name = strsignal(sig);
    return "signal " + std::to_string(sig) + (name ? std::string(" (") + name + ")" : std::string());
  }
  return "ended";
}
