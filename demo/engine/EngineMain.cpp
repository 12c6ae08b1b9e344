// kessel-engine: the sample solver engine. The desktop starts it for every
// analysis run (host/engine) with the run's folder; it reads the sample
// product's "design.data" and "ref.data", solves each setup's sweep points
// (a made-up but deterministic S11 per frequency), reports progress, a major
// text per setup and a message per frequency over its record pipe, writes
// one result file per frequency into the results folder, and tells its end.
//
// Results: each file is written whole under a temporary name, then renamed
// and reported (k_Result); a sweep folder holds "INCOMPLETE" while its
// points are being written, so a run that is killed half way leaves its
// partial results marked. Before its first point a sweep's folder is cleared
// of the results of earlier runs (a sweep of fewer points leaves no old
// points behind). A sweep's folder never takes the name of one of the files
// the engine writes beside it in its setup's folder
// (sample::SweepFolderName). A file or folder that cannot be written fails
// its point with the reason, and the run ends with code 22. A clean stop (k_CleanStop) ends the run after the point
// on hand with code 13.
//
//   kessel-engine --run-dir DIR --results DIR --run-id N [--mesh-ops-only]
//
// The desktop starts it with its record pipe on descriptors 3 and 4; its
// errors go there (the desktop's message window and answer), never to
// standard error, which it shares with the desktop. Run by hand (no pipe or
// socket on descriptor 4) it cannot report to anyone: without arguments it
// prints its usage, an error (an unknown argument, a missing run folder,
// damaged solver input) goes to standard error, one line, and it exits with
// code 3; when nothing went wrong it says once that it has no desktop to
// report to, and exits with code 3.
//
// Test options: --code N (the end code, default 0), --delay-ms N (per
// point), --crash-after K, --hang-after K, --exit-without-done,
// --garbage-after K (a damaged record), --ignore-term, --flood N (N progress
// records, then the end), --report-result PATH (reports a result file it
// never wrote), --leave-when-held (leaves when its end is held back), --fetch PATH (reads a desktop file through file
// transfer; a relative path is inside the run folder), --put NAME (writes a
// file of that name into the results folder through file transfer),
// --send-file SRC NAME (copies the local file SRC through file transfer to
// NAME in the results folder; in a distributed rank to NAME in the run
// folder after every task), --folder-read-error N (every read of a sweep's
// folder for old results fails with error number N).
//
// Distributed jobs: started by mpirun as
//
//   kessel-engine --distributed SOCKET --slot N --run-dir DIR [options]
//
// one rank per mpirun job; every rank keeps a worker process in a process
// group of its own (so that a crash of the worker is the rank's lost
// connection, not an error of the mpirun job, and so that the rank can stop
// and continue it: SIGTSTP / SIGCONT to the rank), both ending with their
// parent (parent-death signal), which
// connects to the desktop's socket, greets with its rank, host and process
// id, and then serves tasks until told to stop: for each task it fetches
// "ref.data" through file transfer, sends profile updates, solves its
// frequency, in step mode writes "matrix_<n>.dat" (a "soln" block) through
// file transfer straight from memory (no file of its own on the way), and
// reports the end of the task. Options by task index:
// --fail-task N (ends every try with code 22), --fail-task-once N (the first
// try only, across ranks), --crash-task N, --hang-task N; --crash-rank R
// crashes the rank of slot R (the job's place among those started together)
// at its first task, --garbage-task N sends a damaged record (the first try
// only), --silent-rank R: the rank of slot R never connects. A rank that
// cannot start its worker (or a worker that cannot set itself up) says why
// on standard error, mpirun's output, and exits with code 7.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <deque>
#include <map>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/engine/SampleSimData.h"
#include "host/appframe/RefFilesTransfer.h"
#include "host/engine/EngineProtocol.h"
#include "host/plinth/NamePaths.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/ReplacingFile.h"
#include "host/plinth/TokenStream.h"
#include "host/resultstore/ConvergenceData.h"
#include "host/resultstore/ProfileData.h"

namespace {

struct Options {
  std::string runDir, results;
  long runID = 0;
  bool meshOpsOnly = false;
  int code = 0;
  int delayMs = 0;
  int crashAfter = -1, hangAfter = -1, garbageAfter = -1;
  bool exitWithoutDone = false;
  bool ignoreTerm = false;
  bool leaveWhenHeld = false;
  std::vector<std::string> reportResult;
  long flood = -1;
  std::vector<std::string> fetch, put;
  std::string sendSrc, sendName;
  std::string socket;
  std::vector<int> failTask, failTaskOnce, crashTask, hangTask;
  int crashRank = -1;
  std::vector<int> garbageTask;
  int silentRank = -1;
  int slot = -1;
};

const char k_Usage[] =
    "usage: kessel-engine --run-dir DIR --results DIR --run-id N [--mesh-ops-only] [test options]\n"
    "       kessel-engine --distributed SOCKET --slot N --run-dir DIR [test options]\n"
    "The desktop starts the engine for each analysis run, with its record pipe on descriptors 3 (in) and 4 (out).\n";

// Whether the engine has a desktop to report to: its record pipe on
// descriptor 4 (a rank: its socket, once connected). Its errors go there and
// nowhere else: the desktop's standard error, which the engine shares, is not
// the engine's to write on. Run by hand it has none, and standard error is
// where it says what is wrong.
bool s_HasDesktop = false;
// Set once the engine has said on standard error why it cannot go on (its
// usage, or an error): leaving for want of a desktop then needs no word more.
bool s_SaidWhy = false;

bool WriteAll(const std::string& data) {
  if (!s_HasDesktop) return false;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(engine::k_EngineWriteFd, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
  return true;
}

// Whether descriptor `fd` is a pipe or a socket, as the desktop's record
// channel is (a terminal or a file left open by a shell is none).
bool IsRecordChannel(int fd) {
  struct stat st{};
  return fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// Nobody to report to: run by hand, or the desktop has closed its end (it is
// done with the run, or gone). Run by hand the engine says so once, unless
// it has already said why it stops; a desktop that left hears nothing more,
// and its standard error is not written on.
[[noreturn]] void LeaveWithoutDesktop() {
  if (!s_HasDesktop && !s_SaidWhy)
    std::fprintf(stderr,
                 "kessel-engine: no desktop to report to: the desktop starts the engine with its record pipe on "
                 "descriptors %d (in) and %d (out).\n",
                 engine::k_EngineReadFd, engine::k_EngineWriteFd);
  _exit(3);
}

void Send(std::uint8_t kind, const std::string& payload) {
  if (!WriteAll(engine::EncodeRecord(kind, payload))) LeaveWithoutDesktop();
}

void SendMessage(int severity, const AString& text) {
  // Run by hand, an error goes to standard error: whoever runs the engine
  // sees why it stops.
  if (!s_HasDesktop && (severity == QuorraMessage::k_Error || severity == QuorraMessage::k_Fatal)) {
    std::fprintf(stderr, "kessel-engine: %s\n", text.ToUtf8().c_str());
    s_SaidWhy = true;
  }
  QuorraMessage msg(severity, 0, 0, 0, 4, AString(), AString(), false);
  msg.SetMessageText(text);
  Send(engine::k_Message, msg.Pack().ToUtf8());
}

// Run by hand, the usage goes to standard error; a desktop is told the
// reason by the message that follows.
void PrintUsageByHand() {
  if (s_HasDesktop) return;
  std::fputs(k_Usage, stderr);
  s_SaidWhy = true;
}

void SleepMs(int ms) {
  if (ms > 0) usleep(static_cast<useconds_t>(ms) * 1000);
}

// A record of the desktop that breaks the protocol (a clean stop with a
// payload, say): nothing after it can be trusted. The engine tells the
// desktop while it still listens, and leaves without an end, so that its run
// ends as lost with this reason beside it.
[[noreturn]] void RefuseDamagedRecord(const std::string& error) {
  SendMessage(QuorraMessage::k_Error,
              AString::FromUtf8("The engine refused a damaged record from the desktop: " + error + "."));
  _exit(4);
}

engine::RecordReader s_Reader;
// Records of the desktop that arrived while another kind was awaited (a
// distributed rank's next task may come before the answer to its last end).
std::deque<engine::Record> s_Held;

// Set once the desktop asked for a clean stop.
bool s_CleanStop = false;

// The next record the desktop sent. With `wait` it reads until one is whole
// (a closed desktop ends the engine: the run is over for it); without it,
// false when none has arrived.
bool NextFromDesktop(engine::Record& r, bool wait) {
  for (;;) {
    std::string error;
    engine::RecordReader::Result res = s_Reader.Next(r, error);
    if (res == engine::RecordReader::k_Damaged) RefuseDamagedRecord(error);
    if (res == engine::RecordReader::k_Record) return true;
    if (!wait) {
      pollfd p{engine::k_EngineReadFd, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return false;
    }
    char buf[65536];
    ssize_t n = read(engine::k_EngineReadFd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (wait) _exit(0);
      return false;  // a closed desktop shows at the next send
    }
    s_Reader.Feed(buf, static_cast<size_t>(n));
  }
}

// Takes in what the desktop has sent, without waiting: a clean stop
// (also one held while another record was awaited) is noted, every other
// record is held for Await.
void PollDesktop() {
  for (auto it = s_Held.begin(); it != s_Held.end();) {
    if (it->kind != engine::k_CleanStop) {
      ++it;
      continue;
    }
    s_CleanStop = true;
    it = s_Held.erase(it);
  }
  engine::Record r;
  while (NextFromDesktop(r, false)) {
    if (r.kind == engine::k_CleanStop) s_CleanStop = true;
    else if (s_Held.size() < 64) s_Held.push_back(std::move(r));
  }
}

// The next record of the desktop of one kind (others are held for later).
engine::Record Await(std::uint8_t kind) {
  for (auto it = s_Held.begin(); it != s_Held.end(); ++it)
    if (it->kind == kind) {
      engine::Record r = std::move(*it);
      s_Held.erase(it);
      return r;
    }
  for (;;) {
    engine::Record r;
    NextFromDesktop(r, true);
    if (r.kind == kind) return r;
    if (s_Held.size() < 64) s_Held.push_back(std::move(r));
  }
}

// One file-transfer request and its reply: result, value, bytes.
struct FileReply {
  int result;
  int value;
  std::string bytes;
};
FileReply FileRequest(std::uint8_t kind, const std::string& payload) {
  Send(kind, payload);
  engine::Record r = Await(engine::k_FileReply);
  if (r.payload.size() < 8) return {1, 0, {}};
  return {engine::DecodeInt32(r.payload.substr(0, 4)), engine::DecodeInt32(r.payload.substr(4, 4)), r.payload.substr(8)};
}

// Leave instead of asking again when the desktop holds the end back.
bool s_LeaveWhenHeld = false;

void TaskDone(int code);

const char k_IncompleteMarker[] = "INCOMPLETE";

// The sweep folder whose points are all written but whose mark stays until
// the run moves on or ends by itself: a desktop that aborts the run (and
// kills the engine) while it still writes the setup's profile must find the
// folder marked, as its answer says the run did not finish.
std::string s_PendingMark;

// Removes the pending mark; false with the reason.
bool ReleasePendingMark(std::string& error) {
  if (s_PendingMark.empty()) return true;
  const std::string mark = s_PendingMark + "/" + k_IncompleteMarker;
  s_PendingMark.clear();
  if (unlink(mark.c_str()) != 0 && errno != ENOENT) {
    error = "cannot remove the mark '" + mark + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

// The end of the run: its code, the desktop's answer, and out.
[[noreturn]] void Finish(int code) {
  std::string error;
  if (!ReleasePendingMark(error)) {
    SendMessage(QuorraMessage::k_Error, AString::FromUtf8(error));
    if (code == 0) code = 22;
  }
  TaskDone(code);
  _exit(0);
}

// Makes the folder and its parents; false with the reason.
bool MakeDirs(const std::string& path, std::string& error) {
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(0, i);
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
        error = "cannot create the folder '" + part + "': " + std::strerror(errno);
        return false;
      }
    }
  struct stat st{};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "'" + path + "' is not a folder";
    return false;
  }
  return true;
}

// Writes `content` whole to `path` (CReplacingFile: a work file beside it,
// synced, then renamed over it). False with the reason; nothing
// half-written is left under the name.
bool WriteWhole(const std::string& path, const std::string& content, std::string& error) {
  io::CReplacingFile file;
  std::string why;
  if (file.Open(AString::FromUtf8(path), why) && file.Write(content, why) && file.Commit(why)) return true;
  error = "cannot write '" + path + "': " + why;
  return false;
}

// A result file: written whole, then reported by its path inside the
// results folder.
bool WriteResult(const std::string& results, const std::string& relative, const std::string& content,
                 std::string& error) {
  if (!WriteWhole(results + "/" + relative, content, error)) return false;
  Send(engine::k_Result, relative);
  return true;
}

// Test option --folder-read-error N: every read of a sweep's folder for its
// old results fails with the error number N (0: the system's reads), as a
// failing file system would make it.
int s_FolderReadError = 0;

// The desktop finds the results under the same folder names.
std::string Safe(const AString& name) { return NameAsPathPart_G(name).ToUtf8(); }

// The result of a mesh-operations run, in its setup's folder.
// Removes the results of earlier runs from a sweep's folder (every
// "freq_<n>.result", and the work files ".freq_<n>.result.XXXXXX" of a run
// killed while writing one); false with the reason. Called once the folder
// is marked incomplete, so a run ended half way leaves it marked.
//
// A read of the folder that fails is no end of it: old results could stay
// and pass as the new run's, so the walk fails with the reason.
bool ClearOldResults(const std::string& sweepDir, std::string& error) {
  DIR* dir = opendir(sweepDir.c_str());
  if (!dir) {
    error = "cannot read the folder '" + sweepDir + "': " + std::strerror(errno);
    return false;
  }
  std::vector<std::string> old;
  for (;;) {
    errno = 0;
    dirent* e = s_FolderReadError != 0 ? (errno = s_FolderReadError, nullptr) : readdir(dir);
    if (!e) {
      if (errno == 0) break;
      error = "cannot read the folder '" + sweepDir + "': " + std::strerror(errno);
      closedir(dir);
      return false;
    }
    const std::string name = e->d_name;
    const std::string suffix = ".result";
    const bool result = name.rfind("freq_", 0) == 0 && name.size() > 5 + suffix.size() &&
                        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    const bool work = name.rfind(".freq_", 0) == 0 && name.find(".result.") != std::string::npos;
    if (result || work) old.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : old)
    if (unlink((sweepDir + "/" + name).c_str()) != 0 && errno != ENOENT) {
      error = "cannot remove the old result '" + sweepDir + "/" + name + "': " + std::strerror(errno);
      return false;
    }
  return true;
}

// The run profile of a solved setup: the mesh, then one adaptive pass per
// frequency point (times from the per-point delay, in whole seconds).
void WriteSetupProfile(const std::string& setupDir, const sample::SampleSetupData& s, int delayMs) {
  CProfileData data;
  CProfileGroup mesh{CProfileDataTask(L"Mesh Generation", L"  12345 Tetrahedra", true, true, 1, 1, 20480)};
  CProfileGroup passes;
  int n = 0;
  for (const CSolverSweep& w : s.sweeps) {
    std::vector<double> f;
    w.GetValues(f);
    for (size_t i = 0; i < f.size(); ++i, ++n)
      passes.emplace_back(AString::Formatted(L"Adaptive Pass %d", n + 1), AString(), true, true, delayMs / 1000,
                          delayMs / 1000, 40960 + 1024 * n);
  }
  data[1].emplace_back(0, mesh);
  data[2].emplace_back(0, passes);
  AString error;
  if (!CProfileData::WriteProfile(CProfileData::GetProfileFileName(AString::FromUtf8(setupDir)), AString(), data, error))
    SendMessage(QuorraMessage::k_Warning, L"The run profile was not written: " + error);
  // The adaptive passes: the mesh grows by 500 tetrahedra a pass and the
  // change of |S| halves.
  CConvergenceData convergence;
  for (int i = 0; i < n; ++i)
    convergence.push_back({i + 1, 12345 + 500 * i, i == 0 ? -1.0 : std::ldexp(0.1, 1 - i)});
  if (!CConvergenceData::WriteConvergence(CConvergenceData::GetConvergenceFileName(AString::FromUtf8(setupDir)),
                                          AString(), convergence, error))
    SendMessage(QuorraMessage::k_Warning, L"The convergence data was not written: " + error);
}

// False with the argument that is unknown or lacks its value in `bad`.
bool ParseArgs(int argc, char** argv, Options& o, std::string& bad) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--run-dir" && next(v)) o.runDir = v;
    else if (a == "--results" && next(v)) o.results = v;
    else if (a == "--run-id" && next(v)) o.runID = std::atol(v.c_str());
    else if (a == "--mesh-ops-only") o.meshOpsOnly = true;
    else if (a == "--ui-mesh") {
    } else if (a == "--spice" && next(v)) {
    } else if (a == "--code" && next(v)) o.code = std::atoi(v.c_str());
    else if (a == "--delay-ms" && next(v)) o.delayMs = std::atoi(v.c_str());
    else if (a == "--crash-after" && next(v)) o.crashAfter = std::atoi(v.c_str());
    else if (a == "--hang-after" && next(v)) o.hangAfter = std::atoi(v.c_str());
    else if (a == "--garbage-after" && next(v)) o.garbageAfter = std::atoi(v.c_str());
    else if (a == "--exit-without-done") o.exitWithoutDone = true;
    else if (a == "--ignore-term") o.ignoreTerm = true;
    else if (a == "--leave-when-held") o.leaveWhenHeld = true;
    else if (a == "--report-result" && next(v)) o.reportResult.push_back(v);
    else if (a == "--flood" && next(v)) o.flood = std::atol(v.c_str());
    else if (a == "--fetch" && next(v)) o.fetch.push_back(v);
    else if (a == "--put" && next(v)) o.put.push_back(v);
    else if (a == "--send-file" && next(o.sendSrc) && next(o.sendName)) {
    } else if (a == "--distributed" && next(v)) o.socket = v;
    else if (a == "--fail-task" && next(v)) o.failTask.push_back(std::atoi(v.c_str()));
    else if (a == "--fail-task-once" && next(v)) o.failTaskOnce.push_back(std::atoi(v.c_str()));
    else if (a == "--crash-task" && next(v)) o.crashTask.push_back(std::atoi(v.c_str()));
    else if (a == "--hang-task" && next(v)) o.hangTask.push_back(std::atoi(v.c_str()));
    else if (a == "--crash-rank" && next(v)) o.crashRank = std::atoi(v.c_str());
    else if (a == "--garbage-task" && next(v)) o.garbageTask.push_back(std::atoi(v.c_str()));
    else if (a == "--silent-rank" && next(v)) o.silentRank = std::atoi(v.c_str());
    else if (a == "--slot" && next(v)) o.slot = std::atoi(v.c_str());
    else if (a == "--folder-read-error" && next(v)) s_FolderReadError = std::atoi(v.c_str());
    else {
      bad = a;
      return false;
    }
  }
  return true;
}

// Called after every solved point: the failure options act here.
void AfterPoint(const Options& o, int solved) {
  if (solved == o.crashAfter) abort();
  if (solved == o.garbageAfter) WriteAll(std::string("\xff\xff\xff\x7f garbage", 13));
  if (solved == o.hangAfter)
    for (;;) pause();
}

// A point whose result could not be written: the reason goes to the
// desktop as an error and the run ends failed.
[[noreturn]] void FailPoint(const AString& point, const std::string& error) {
  SendMessage(QuorraMessage::k_Error, point + L" failed: " + AString::FromUtf8(error));
  Finish(22);
}

// True once the desktop asked for a clean stop (the point on hand is done).
bool StopCleanly() {
  PollDesktop();
  if (s_CleanStop) SendMessage(QuorraMessage::k_Note, L"Stopped cleanly at the request of the desktop.");
  return s_CleanStop;
}

// ---- file transfer with requests in flight: the desktop answers in order,
// so a window of requests keeps the channel busy in both directions.
constexpr int k_Window = 32;

// Sends bytes to the desktop path `dest` through file transfer, taking them
// from `next` (fills a buffer, answers the count, 0 at the end, or -1 with
// `why` set on a local failure); false on any refusal, with `why` naming the
// file and the reason.
template <class Next>
bool SendThrough(const std::string& dest, Next next, std::string& why) {
  FileReply open = FileRequest(engine::k_FileOpen, engine::EncodeInt32(1) + dest);
  if (open.result != 0) {
    why = "the desktop refused to make '" + dest + "' (" + std::to_string(open.result) + ")";
    return false;
  }
  const std::string handle = engine::EncodeInt32(open.value);
  int inFlight = 0;
  bool ok = true;
  std::string batch;
  char buf[8192];
  for (;;) {
    ssize_t n = next(buf, sizeof buf, why);
    if (n < 0) {
      // What was sent stays unfinished: the desktop's file is closed below
      // and the send is reported as failed.
      ok = false;
      n = 0;
    }
    if (n > 0) {
      engine::AppendRecord(batch, engine::k_FileWrite, handle + std::string(buf, static_cast<size_t>(n)));
      ++inFlight;
    }
    if (batch.size() > 60000 || (n == 0 && !batch.empty())) {
      if (!WriteAll(batch)) LeaveWithoutDesktop();
      batch.clear();
    }
    while (inFlight >= k_Window || (n == 0 && inFlight > 0)) {
      engine::Record r = Await(engine::k_FileReply);
      const bool written = r.payload.size() >= 8 && engine::DecodeInt32(r.payload.substr(0, 4)) == 0;
      if (ok && !written) why = "the desktop could not write '" + dest + "'";
      ok = ok && written;
      --inFlight;
    }
    if (n == 0) break;
  }
  FileReply close = FileRequest(engine::k_FileClose, handle);
  if (ok && close.result != 0) why = "the desktop could not finish '" + dest + "'";
  return ok && close.result == 0;
}

// Copies the local file `src` to the desktop path `dest` (a local failure's
// reason is the errno of the open or read that failed).
bool SendFile(const std::string& src, const std::string& dest, std::string& why) {
  int in;
  do in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  while (in < 0 && errno == EINTR);
  if (in < 0) {
    why = "cannot open '" + src + "': " + std::strerror(errno);
    return false;
  }
  const bool sent = SendThrough(
      dest,
      [&](char* buf, size_t size, std::string& error) -> ssize_t {
        for (;;) {
          const ssize_t n = ::read(in, buf, size);
          if (n >= 0) return n;
          if (errno == EINTR) continue;
          error = "cannot read '" + src + "': " + std::strerror(errno);
          return -1;
        }
      },
      why);
  ::close(in);
  return sent;
}

// Sends `text` as the desktop file `dest`. A rank's result goes this way
// straight from memory: a file of its own on the way, in a folder others may
// write (the temporary folder), could be a link planted there by another
// user, making the engine replace a file of their choosing.
bool SendText(const std::string& text, const std::string& dest, std::string& why) {
  size_t at = 0;
  return SendThrough(
      dest,
      [&](char* buf, size_t size, std::string&) -> ssize_t {
        const size_t n = std::min(size, text.size() - at);
        std::memcpy(buf, text.data() + at, n);
        at += n;
        return static_cast<ssize_t>(n);
      },
      why);
}

// Reads a desktop file whole; false when refused.
bool FetchFile(const std::string& path, std::string& content) {
  FileReply open = FileRequest(engine::k_FileOpen, engine::EncodeInt32(0) + path);
  // Another rank may be reading the same file (255): wait for it a little.
  for (int tries = 0; open.result == 255 && tries < 100; ++tries) {
    SleepMs(20);
    open = FileRequest(engine::k_FileOpen, engine::EncodeInt32(0) + path);
  }
  if (open.result != 0) return false;
  const std::string handle = engine::EncodeInt32(open.value);
  int inFlight = 0;
  bool more = true, ok = true;
  while (more || inFlight > 0) {
    std::string batch;
    while (more && inFlight < k_Window) {
      engine::AppendRecord(batch, engine::k_FileRead, handle);
      ++inFlight;
    }
    if (!batch.empty() && !WriteAll(batch)) LeaveWithoutDesktop();
    engine::Record r = Await(engine::k_FileReply);
    --inFlight;
    // Reads sent ahead past the end fail: only those before it count.
    if (!more) continue;
    if (r.payload.size() < 8 || engine::DecodeInt32(r.payload.substr(0, 4)) != 0) {
      ok = false;
      more = false;
      continue;
    }
    const int size = engine::DecodeInt32(r.payload.substr(4, 4));
    content += r.payload.substr(8);
    if (size < 8192) more = false;
  }
  FileRequest(engine::k_FileClose, handle);
  return ok;
}

void SendProfile(int kind, const AString& name, const AString& info, double real, double cpu, long memory,
                 bool times) {
  std::string text = "\n" + name.ToUtf8() + "\n" + info.ToUtf8() + "\n";
  if (times) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.6f\n%.6f\n%ld", real, cpu, memory);
    text += buf;
  } else {
    text += "\n";
  }
  Send(engine::k_Profile, engine::EncodeInt32(kind) + text);
}

bool Has(const std::vector<int>& list, int v) {
  for (int x : list)
    if (x == v) return true;
  return false;
}

// The end of a task: the code, then the desktop's answer (1: held back,
// ask again; or leave, with --leave-when-held).
void TaskDone(int code) {
  for (;;) {
    Send(engine::k_Done, engine::EncodeInt32(code));
    engine::Record r = Await(engine::k_DoneAnswer);
    if (engine::DecodeInt32(r.payload) == 0) return;
    if (s_LeaveWhenHeld) _exit(0);
    SleepMs(50);
  }
}

// One rank's worker: connects, greets and serves tasks until told to stop.
[[noreturn]] void ServeRank(const Options& o) {
  const char* rankText = std::getenv("OMPI_COMM_WORLD_RANK");
  const int rank = rankText ? std::atoi(rankText) : 0;
  char host[256] = "localhost";
  gethostname(host, sizeof host - 1);
  for (char& c : host)
    if (c && !std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
  // The job's place among the jobs started together (each rank is rank 0
  // of its own mpirun): the failure options name ranks by it.
  const int slot = o.slot >= 0 ? o.slot : rank;
  if (slot == o.silentRank) _exit(0);
  // Until it is connected the worker has no desktop: what stops it goes to
  // its standard error (mpirun's output, which the desktop shows).
  auto cannot = [&](const std::string& what, int err) {
    std::fprintf(stderr, "kessel-engine: the worker of rank %d cannot %s: %s\n", rank, what.c_str(),
                 std::strerror(err));
    _exit(5);
  };
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (o.socket.size() >= sizeof addr.sun_path) cannot("use the socket '" + o.socket + "'", ENAMETOOLONG);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) cannot("make a socket", errno);
  std::memcpy(addr.sun_path, o.socket.c_str(), o.socket.size() + 1);
  bool connected = false;
  int why = 0;
  for (int i = 0; i < 200 && !connected; ++i) {
    connected = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    why = errno;
    if (!connected) SleepMs(50);
  }
  if (!connected) cannot("connect to the desktop's socket '" + o.socket + "'", why);
  if (dup2(fd, engine::k_EngineReadFd) < 0 || dup2(fd, engine::k_EngineWriteFd) < 0)
    cannot("put its socket on descriptors 3 and 4", errno);
  if (fd != engine::k_EngineReadFd && fd != engine::k_EngineWriteFd) close(fd);
  s_HasDesktop = true;
  Send(engine::k_Hello, std::to_string(rank) + "\n" + host + "\n" + std::to_string(getpid()));

  std::string dir = o.runDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  for (int tasks = 0;; ++tasks) {
    engine::Record r;
    bool have = false;
    while (!s_Held.empty()) {
      engine::Record any = std::move(s_Held.front());
      s_Held.pop_front();
      if (any.kind == engine::k_Stop) _exit(0);
      if (any.kind == engine::k_Task) {
        r = std::move(any);
        have = true;
        break;
      }
    }
    while (!have) {
      engine::Record any;
      std::string error;
      engine::RecordReader::Result res = s_Reader.Next(any, error);
      if (res == engine::RecordReader::k_Damaged) RefuseDamagedRecord(error);
      if (res == engine::RecordReader::k_Record) {
        if (any.kind == engine::k_Stop) _exit(0);
        if (any.kind != engine::k_Task) continue;
        r = any;
        have = true;
        break;
      }
      char buf[4096];
      ssize_t n = read(engine::k_EngineReadFd, buf, sizeof buf);
      if (n == 0) _exit(0);
      if (n < 0) {
        if (errno == EINTR) continue;
        _exit(0);
      }
      s_Reader.Feed(buf, static_cast<size_t>(n));
    }
    std::map<std::string, std::string> args;
    size_t pos = 0;
    while (pos < r.payload.size()) {
      size_t end = r.payload.find('\n', pos);
      if (end == std::string::npos) end = r.payload.size();
      const std::string line = r.payload.substr(pos, end - pos);
      const size_t eq = line.find('=');
      if (eq != std::string::npos) args[line.substr(0, eq)] = line.substr(eq + 1);
      pos = end + 1;
    }
    const int task = args.count("task") ? std::atoi(args["task"].c_str()) : -1;
    const double f = args.count("freq") ? std::strtod(args["freq"].c_str(), nullptr) : 0.0;
    const AString taskName = AString::FromUtf8("Freq_" + std::to_string(task));
    if (tasks == 0 && slot == o.crashRank) abort();
    SendProfile(1, taskName, AString::FromUtf8("Solving at " + args["freq"] + " Hz"), 0, 0, 0, false);
    Send(engine::k_MajorText, "Solving " + taskName.ToUtf8());
    std::string ref;
    const bool fetched = FetchFile(dir + "ref.data", ref);
    SleepMs(o.delayMs);
    if (Has(o.crashTask, task)) abort();
    if (Has(o.garbageTask, task) && open((dir + "garbage-once-" + std::to_string(task)).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600) >= 0) {
      WriteAll(std::string("\xff\xff\xff\x7f garbage", 13));
      char sink[256];
      while (read(engine::k_EngineReadFd, sink, sizeof sink) > 0) {
      }
      _exit(0);
    }
    if (Has(o.hangTask, task))
      for (;;) pause();
    bool fail = Has(o.failTask, task);
    if (!fail && Has(o.failTaskOnce, task)) {
      // Only the first try anywhere fails: the marker is made exclusively.
      const std::string marker = dir + "failed-once-" + std::to_string(task);
      const int m = open(marker.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
      if (m >= 0) {
        close(m);
        fail = true;
      }
    }
    if (fail) {
      SendMessage(QuorraMessage::k_Error, AString::FromUtf8("Task " + taskName.ToUtf8() + " failed on purpose."));
      TaskDone(22);
      continue;
    }
    Send(engine::k_Progress, engine::EncodeDouble(0.5));
    const double x = (f - 5e9) / 2e9;
    const double mag = 1.0 - 0.9 / (1.0 + x * x);
    const double re = mag * std::cos(x), im = mag * std::sin(x);
    SendProfile(0, AString(L"Matrix solve"), fetched ? AString(L"ref.data fetched") : AString(L"no ref.data"), 0.01,
                0.01, 2048, true);
    if (args["allatonce"] == "0" && !args["matrix"].empty() && args["matrix"].find('/') == std::string::npos) {
      io::CBlock soln(L"soln");
      double freq = f, sre = re, sim = im;
      io::DoDataExchange(soln, false, L"Freq", freq);
      io::DoDataExchange(soln, false, L"S11Re", sre);
      io::DoDataExchange(soln, false, L"S11Im", sim);
      io::CToken_ostring text;
      text << soln;
      std::string why;
      if (!SendText(text.utf8(), dir + args["matrix"], why))
        SendMessage(QuorraMessage::k_Error,
                    AString::FromUtf8("The result of " + taskName.ToUtf8() + " could not be sent: " + why));
    }
    if (std::string why; !o.sendSrc.empty() && !SendFile(o.sendSrc, dir + o.sendName + "_" + std::to_string(task), why))
      SendMessage(QuorraMessage::k_Error, AString::FromUtf8("Could not send '" + o.sendSrc + "': " + why));
    Send(engine::k_Progress, engine::EncodeDouble(1.0));
    SendMessage(QuorraMessage::k_Note, AString::Formatted(L"%s solved at %s Hz.", taskName, AString::FromDouble(f)));
    SendProfile(2, taskName, AString(L"Done"), 0.02, 0.02, 2048, true);
    TaskDone(o.code);
  }
}

// A rank or its worker that cannot set itself up says why on its standard
// error (mpirun's output, which the desktop shows when the job fails) and
// leaves with code 7, so that its mpirun job ends with an error.
[[noreturn]] void SetupFailed(const char* who, const char* what, int err) {
  std::fprintf(stderr, "kessel-engine: the %s cannot %s: %s\n", who, what, std::strerror(err));
  _exit(7);
}

// Ends this process with its parent: an engine never runs on outside the
// process that started it. The parent may have gone before the signal was
// asked for: then it is no longer `parent`, and the process leaves at once
// (code 6: nobody is left to hear it).
void EndWithParent(const char* who, pid_t parent) {
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) SetupFailed(who, "end with its parent (prctl)", errno);
  if (getppid() != parent || parent <= 1) _exit(6);
}

// The rank's worker, whose process group (its own) the rank stops and
// continues; 0 until it is forked.
volatile sig_atomic_t s_Worker = 0;

// The desktop pauses a rank with SIGTSTP and continues it with SIGCONT,
// both sent to the rank itself: the rank passes them on to its worker's
// group, its own child's, so that the work stops while the rank (and with
// it mpirun's job) stays as it is. The two are held back from the fork until
// the worker's group is made and known (see RunRank), and each is handled
// with the other held back, so that they reach the worker in the order sent.
void PassOnToWorker(int sig) {
  const pid_t worker = s_Worker;
  if (worker > 0) kill(-worker, sig == SIGTSTP ? SIGSTOP : SIGCONT);
}

// The rank as mpirun sees it: it waits for its worker and leaves normally
// once the worker has ended, however the worker ended, so that one crashed
// worker does not end its mpirun job with an error (the desktop sees it as
// the rank's lost connection). A rank that cannot start its worker at all
// says why and fails (SetupFailed). It ends with mpirun, and its worker ends
// with it.
[[noreturn]] void RunRank(const Options& o) {
  EndWithParent("rank", getppid());
  const pid_t rank = getpid();
  // Taken before the worker can greet: the desktop may pause from then on.
  sigset_t pauseSignals, before;
  sigemptyset(&pauseSignals);
  sigaddset(&pauseSignals, SIGTSTP);
  sigaddset(&pauseSignals, SIGCONT);
  struct sigaction sa {};
  sa.sa_handler = PassOnToWorker;
  sa.sa_flags = SA_RESTART;
  sa.sa_mask = pauseSignals;
  if (sigaction(SIGTSTP, &sa, nullptr) != 0 || sigaction(SIGCONT, &sa, nullptr) != 0)
    SetupFailed("rank", "pass pauses on to its worker (sigaction)", errno);
  // The desktop may pause the rank as soon as the worker has greeted it. A
  // pause that came before the worker's group is made and known here would
  // reach nobody, and the worker would run on through it: so the worker
  // greets only once this side has passed the gate below, and the pause
  // signals are held back until then (a pause from elsewhere, mpirun's
  // terminal say, is passed on then).
  int gate[2];
  if (pipe2(gate, O_CLOEXEC) != 0) SetupFailed("rank", "make the gate of its worker (pipe2)", errno);
  if (sigprocmask(SIG_BLOCK, &pauseSignals, &before) != 0)
    SetupFailed("rank", "hold pauses back while it starts its worker (sigprocmask)", errno);
  const pid_t worker = fork();
  if (worker < 0) SetupFailed("rank", "start its worker (fork)", errno);
  if (worker == 0) {
    // A worker left with the rank's handlers, its mask or its group would
    // not stop when paused: it leaves instead (the rank sees it end).
    if (signal(SIGTSTP, SIG_DFL) == SIG_ERR || signal(SIGCONT, SIG_DFL) == SIG_ERR)
      SetupFailed("worker", "take the default pause handling (signal)", errno);
    if (sigprocmask(SIG_SETMASK, &before, nullptr) != 0)
      SetupFailed("worker", "take the signal mask it was started with (sigprocmask)", errno);
    if (setpgid(0, 0) != 0) SetupFailed("worker", "make its process group (setpgid)", errno);
    EndWithParent("worker", rank);
    close(gate[1]);
    char open = 0;
    while (read(gate[0], &open, 1) < 0 && errno == EINTR) {
    }
    close(gate[0]);
    ServeRank(o);
  }
  close(gate[0]);
  // Set on both sides, so that the group is the worker's whoever runs first
  // (the worker's own call decides: it leaves when it fails).
  setpgid(worker, worker);
  s_Worker = worker;
  if (sigprocmask(SIG_SETMASK, &before, nullptr) != 0)
    SetupFailed("rank", "let pauses through to its worker (sigprocmask)", errno);
  while (write(gate[1], "", 1) < 0 && errno == EINTR) {
  }
  close(gate[1]);
  // Waited for without reaping it: while its number is unreaped it cannot
  // name another group, so a pause that comes meanwhile reaches nothing else.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(worker), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  s_Worker = 0;
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  Options o;
  // A rank gets its desktop once it has connected.
  s_HasDesktop = IsRecordChannel(engine::k_EngineWriteFd);
  if (argc < 2 && !s_HasDesktop) {
    PrintUsageByHand();
    _exit(3);
  }
  std::string bad;
  if (!ParseArgs(argc, argv, o, bad)) {
    PrintUsageByHand();
    SendMessage(QuorraMessage::k_Error, AString::FromUtf8("The engine was started with an argument it does not know "
                                                          "or that lacks its value: '" + bad + "'."));
    Finish(22);
  }
  if (o.ignoreTerm) signal(SIGTERM, SIG_IGN);
  s_LeaveWhenHeld = o.leaveWhenHeld;
  if (!o.socket.empty()) {
    // Whatever a launcher left on descriptor 4 is no desktop: a rank's is the
    // socket it connects to.
    s_HasDesktop = false;
    RunRank(o);
  }
  if (!o.sendSrc.empty()) {
    std::string why;
    const bool sent = SendFile(o.sendSrc, o.results + "/" + o.sendName, why);
    SendMessage(sent ? QuorraMessage::k_Note : QuorraMessage::k_Error,
                AString::FromUtf8(sent ? "Sent '" + o.sendSrc + "'." : "Could not send '" + o.sendSrc + "': " + why));
    Finish(sent ? 0 : 22);
  }
  if (o.flood >= 0) {
    std::string batch;
    for (long i = 0; i < o.flood; ++i) {
      engine::AppendRecord(batch, engine::k_Progress, engine::EncodeDouble(static_cast<double>(i) / o.flood));
      if (batch.size() > 60000) {
        if (!WriteAll(batch)) LeaveWithoutDesktop();
        batch.clear();
      }
    }
    if (!WriteAll(batch)) LeaveWithoutDesktop();
    Finish(0);
  }

  if (o.runDir.empty()) {
    PrintUsageByHand();
    SendMessage(QuorraMessage::k_Error, L"The engine was started without its run folder (--run-dir).");
    Finish(22);
  }
  {
    struct stat st{};
    std::string why;
    if (stat(o.runDir.c_str(), &st) != 0) why = std::strerror(errno);
    else if (!S_ISDIR(st.st_mode)) why = "it is not a folder";
    if (!why.empty()) {
      SendMessage(QuorraMessage::k_Error,
                  AString::FromUtf8("The run folder '" + o.runDir + "' cannot be used: " + why));
      Finish(22);
    }
  }
  std::string dir = o.runDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const AString dataPath = AString::FromUtf8(dir + "design.data");
  sample::CSampleSimData data;
  {
    io::CToken_istream in(dataPath);
    io::CBlock block(L"SimData");
    AString error;
    if (!in.is_open() || in.ReadBlock(block, &error) < 0 || data.Read(block) < 0) {
      if (error.empty()) error = in.is_open() ? AString(L"damaged solver data") : in.GetOpenError();
      SendMessage(QuorraMessage::k_Error, L"The solver input '" + dataPath + L"' could not be read: " + error);
      Finish(22);
    }
    std::vector<CRefFilesTransfer::RefFile> refs;
    if (!CRefFilesTransfer::ReadRefFiles(AString::FromUtf8(dir + "ref.data"), refs, error)) {
      SendMessage(QuorraMessage::k_Error, L"The referenced files could not be read: " + error);
      Finish(22);
    }
  }

  size_t total = 0;
  for (const auto& s : data.mSetups) {
    if (o.meshOpsOnly) {
      ++total;
      continue;
    }
    for (const CSolverSweep& w : s.sweeps) {
      std::vector<double> f;
      w.GetValues(f);
      total += f.size();
    }
  }
  // Files of the desktop through file transfer.
  for (const std::string& f : o.fetch) {
    const std::string path = !f.empty() && f[0] == '/' ? f : dir + f;
    FileReply open = FileRequest(engine::k_FileOpen, engine::EncodeInt32(0) + path);
    if (open.result != 0) {
      SendMessage(QuorraMessage::k_Warning,
                  AString::FromUtf8("File transfer refused '" + path + "' (" + std::to_string(open.result) + ")."));
      continue;
    }
    std::string content;
    for (;;) {
      FileReply chunk = FileRequest(engine::k_FileRead, engine::EncodeInt32(open.value));
      if (chunk.result != 0 || chunk.value == 0) break;
      content += chunk.bytes;
      if (chunk.value < 8192) break;
    }
    FileRequest(engine::k_FileClose, engine::EncodeInt32(open.value));
    SendMessage(QuorraMessage::k_Note, AString::FromUtf8("Fetched '" + path + "': " + std::to_string(content.size()) +
                                                         " bytes through file transfer."));
  }
  for (const std::string& name : o.put) {
    const std::string path = o.results + "/" + name;
    FileReply open = FileRequest(engine::k_FileOpen, engine::EncodeInt32(1) + path);
    if (open.result != 0) {
      SendMessage(QuorraMessage::k_Warning,
                  AString::FromUtf8("File transfer refused '" + path + "' (" + std::to_string(open.result) + ")."));
      continue;
    }
    FileRequest(engine::k_FileWrite, engine::EncodeInt32(open.value) + "written through file transfer\n");
    FileRequest(engine::k_FileClose, engine::EncodeInt32(open.value));
  }

  const std::string resultsRoot = o.results.empty() ? std::string() : o.results + "/" + Safe(data.mDesignName);
  int solved = 0;
  for (const auto& s : data.mSetups) {
    const std::string setupDir = resultsRoot.empty() ? std::string() : resultsRoot + "/" + Safe(s.name);
    if (o.meshOpsOnly) {
      Send(engine::k_MajorText, (L"Applying mesh operations: " + s.name).ToUtf8());
      SleepMs(o.delayMs);
      ++solved;
      Send(engine::k_Progress, engine::EncodeDouble(static_cast<double>(solved) / static_cast<double>(total)));
      if (setupDir.empty()) SendMessage(QuorraMessage::k_Note, L"Mesh operations applied for " + s.name + L".");
      if (!setupDir.empty()) {
        char line[256];
        std::snprintf(line, sizeof line, "MeshOps %s boundaries %zu\n", s.name.ToUtf8().c_str(),
                      data.mBoundaries.GetBoundaries().size());
        std::string error;
        if (!MakeDirs(setupDir, error) ||
            !WriteResult(o.results,
                         Safe(data.mDesignName) + "/" + Safe(s.name) + "/" + AString(sample::k_MeshOpsResult).ToUtf8(),
                         line, error))
          FailPoint(L"Mesh operations for " + s.name, error);
        SendMessage(QuorraMessage::k_Note, L"Mesh operations applied for " + s.name + L".");
      }
      AfterPoint(o, solved);
      if (StopCleanly()) Finish(13);
      continue;
    }
    Send(engine::k_MajorText, (L"Solving " + s.name).ToUtf8());
    for (const CSolverSweep& w : s.sweeps) {
      std::vector<double> freqs;
      w.GetValues(freqs);
      const std::string sweepRel =
          setupDir.empty() ? std::string() : Safe(data.mDesignName) + "/" + Safe(s.name) + "/" + sample::SweepFolderName(w.GetName()).ToUtf8();
      const std::string sweepDir = sweepRel.empty() ? std::string() : o.results + "/" + sweepRel;
      const AString pointName = s.name + L" : " + w.GetName();
      if (!sweepDir.empty()) {
        // Marked until its last point is written and the run goes on past it.
        std::string error;
        if (!ReleasePendingMark(error)) FailPoint(pointName, error);
        if (!MakeDirs(sweepDir, error) ||
            !WriteWhole(sweepDir + "/" + k_IncompleteMarker,
                        "The results in this folder are incomplete: the run writing them has not finished.\n", error) ||
            !ClearOldResults(sweepDir, error))
          FailPoint(pointName, error);
      }
      for (size_t i = 0; i < freqs.size(); ++i) {
        SleepMs(o.delayMs);
        const double f = freqs[i];
        // A resonance at 5 GHz: |S11| dips there.
        const double x = (f - 5e9) / 2e9;
        const double mag = 1.0 - 0.9 / (1.0 + x * x);
        const double re = mag * std::cos(x), im = mag * std::sin(x);
        if (!sweepDir.empty()) {
          char name[64], line[160];
          std::snprintf(name, sizeof name, "/freq_%zu.result", i);
          std::snprintf(line, sizeof line, "Freq %.17g Hz S11 %.17g %.17g\n", f, re, im);
          std::string error;
          if (!WriteResult(o.results, sweepRel + name, line, error))
            FailPoint(pointName + L" at " + AString::FromDouble(f) + L" Hz", error);
        }
        ++solved;
        Send(engine::k_Progress, engine::EncodeDouble(static_cast<double>(solved) / static_cast<double>(total)));
        SendMessage(QuorraMessage::k_Note,
                    AString::Formatted(L"%s : %s solved at %s Hz.", s.name, w.GetName(), AString::FromDouble(f)));
        // The sweep is whole with its last point: a clean stop there ends
        // the run with the folder unmarked.
        if (i + 1 == freqs.size() && !sweepDir.empty()) s_PendingMark = sweepDir;
        AfterPoint(o, solved);
        if (StopCleanly()) Finish(13);
      }
      if (!sweepDir.empty()) s_PendingMark = sweepDir;
    }
    if (!setupDir.empty()) WriteSetupProfile(setupDir, s, o.delayMs);
  }
  if (total == 0) Send(engine::k_Progress, engine::EncodeDouble(1.0));
  for (const std::string& r : o.reportResult) Send(engine::k_Result, r);
  if (o.exitWithoutDone) return 0;
  Finish(o.code);
}
