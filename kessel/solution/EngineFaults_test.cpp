// The engine process where it is weak: the files it writes only where it
// may (no link planted at a name it could be expected to use is followed), a
// rank that cannot start its worker (the system's calls made to fail), a
// failing read of a sweep's folder, and
// where its errors go (the desktop's answer and message window, never the
// desktop's standard error). All with the real engine program.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "host/testing/ProcessState.h"
#include "kessel/solution/testing/RunTestSupport.h"

namespace enginefaults {
namespace {

using runtest::RunFixture;
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// An engine process started by the test: its id and the read end of a pipe
// holding its standard error.
struct Engine {
  pid_t pid = -1;
  int err = -1;
};

// Starts the engine program with `args`: standard input and output on
// /dev/null, standard error on a pipe, no other descriptor. `inChild` runs
// in the child just before the program (async-signal-safe calls only); it
// answers 0, or an error number that ends the child with code 126.
template <class InChild>
Engine StartEngine(const std::vector<std::string>& args, InChild inChild) {
  std::vector<std::string> all{KESSEL_ENGINE_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return {};
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(err[1], 2);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    if (inChild() != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(err[1]);
  close(null);
  if (pid < 0) {
    close(err[0]);
    return {};
  }
  return {pid, err[0]};
}

// Waits for the engine's end (at most `ms`; then it is killed): its exit
// code (128 + the signal when killed) and what it wrote on standard error.
std::pair<int, std::string> EndOf(Engine& e, int ms = 30000) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{e.err, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0) {
      kill(e.pid, SIGKILL);
      text += "[killed: no end in time]";
      break;
    }
    char buf[4096];
    const ssize_t n = read(e.err, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(e.err);
  int status = 0;
  while (waitpid(e.pid, &status, 0) < 0 && errno == EINTR) {
  }
  e.pid = -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text};
}

class EngineRank : public ::testing::Test {
protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("kessel-rank-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "run");
    // The socket's name must fit 107 bytes whatever $TMPDIR is: it goes to
    // a short folder of its own, as the desktop's do.
    char folder[] = "/tmp/kessel-rank-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr) << std::strerror(errno);
    socketDir = folder;
    socketPath = (socketDir / "sock").string();
  }
  void TearDown() override {
    if (engine.pid > 0) {
      kill(engine.pid, SIGKILL);
      EndOf(engine, 5000);
    }
    for (const fs::path& p : planted) fs::remove(p);
    std::error_code ec;
    fs::remove_all(root, ec);
    if (!socketDir.empty()) fs::remove_all(socketDir, ec);
  }
  fs::path root;
  fs::path socketDir;
  std::string socketPath;
  Engine engine;
  std::vector<fs::path> planted;
};

// The desktop's side of one rank's socket, played by the test: the file
// transfer answers, and each file the rank writes kept by its path.
struct DesktopSide {
  explicit DesktopSide(std::unique_ptr<CEngineProcess> c) : channel(std::move(c)) {}
  std::unique_ptr<CEngineProcess> channel;
  std::map<std::string, std::string> written;
  std::vector<std::string> messages;
  std::string openPath;

  // The next record of the rank (null when none came within `ms`).
  std::optional<engine::Record> Next(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (!pending.empty()) {
        engine::Record r = std::move(pending.front());
        pending.erase(pending.begin());
        return r;
      }
      std::string error;
      if (channel->ReadRecords(pending, error) != CEngineProcess::k_Open && pending.empty()) return std::nullopt;
      if (!pending.empty()) continue;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{channel->GetRecordFd(), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left.count()));
    }
  }
  void Reply(int result, int value) {
    channel->Send(engine::k_FileReply, engine::EncodeInt32(result) + engine::EncodeInt32(value));
  }
  // Serves the task on hand until its end: reads are refused (no
  // "ref.data" here), writes kept. False when the rank fell silent.
  bool ServeTask() {
    for (;;) {
      std::optional<engine::Record> r = Next(20000);
      if (!r) return false;
      switch (r->kind) {
        case engine::k_FileOpen: {
          const bool write = engine::DecodeInt32(r->payload.substr(0, 4)) == 1;
          openPath = r->payload.substr(4);
          if (write) written[openPath];
          Reply(write ? 0 : 1, 7);
          break;
        }
        case engine::k_FileWrite:
          written[openPath] += r->payload.substr(4);
          Reply(0, static_cast<int>(r->payload.size() - 4));
          break;
        case engine::k_FileClose:
          Reply(0, 0);
          break;
        case engine::k_Message:
          messages.push_back(r->payload);  // the packed message holds its text
          break;
        case engine::k_Done:
          channel->Send(engine::k_DoneAnswer, engine::EncodeInt32(0));
          return true;
        default:
          break;
      }
    }
  }

private:
  std::vector<engine::Record> pending;
};

// A rank's result of a step-mode task reaches the desktop's file through
// file transfer; a link another user planted in the shared temporary folder
// at a name the rank could be expected to use (one made of its process id)
// is not followed: the file it points to keeps its content, and the rank
// writes no file of its own there.
TEST_F(EngineRank, AStepResultGoesToTheDesktopPastLinksPlantedInTheTemporaryFolder) {
  const fs::path victim = root / "someone-elses-file";
  std::ofstream(victim) << "not the engine's to replace\n";
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
  ASSERT_EQ(listen(listener, 1), 0);

  engine = StartEngine({"--distributed", socketPath, "--slot", "0", "--run-dir", (root / "run").string()},
                       [] { return 0; });
  ASSERT_GT(engine.pid, 0);
  pollfd p{listener, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 20000), 1) << "the rank never connected";
  const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  ASSERT_GE(fd, 0);
  DesktopSide desktop(CEngineProcess::Adopt(fd, engine.pid));
  ASSERT_TRUE(desktop.channel);
  std::optional<engine::Record> hello = desktop.Next(20000);
  ASSERT_TRUE(hello && hello->kind == engine::k_Hello);
  const std::string worker = hello->payload.substr(hello->payload.rfind('\n') + 1);

  // Links at the names made of the worker's and the rank's process ids.
  for (const std::string& pid : {worker, std::to_string(engine.pid)}) {
    const fs::path link = fs::path("/tmp") / ("kessel-soln-" + pid);
    fs::remove(link);
    fs::create_symlink(victim, link);
    planted.push_back(link);
  }

  const std::string matrix = (root / "run" / "matrix_0.dat").string();
  ASSERT_TRUE(desktop.channel->Send(engine::k_Task, "task=0\nfreq=1000000000\nmatrix=matrix_0.dat\nallatonce=0\n"));
  ASSERT_TRUE(desktop.ServeTask());
  desktop.channel->Send(engine::k_Stop, "");
  const auto [code, said] = EndOf(engine);
  EXPECT_EQ(code, 0) << said;

  EXPECT_EQ(ReadAll(victim), "not the engine's to replace\n");
  for (const fs::path& link : planted) {
    EXPECT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(fs::read_symlink(link), victim) << link;
  }
  ASSERT_EQ(desktop.written.count(matrix), 1u);
  const std::string soln = desktop.written[matrix];
  EXPECT_NE(soln.find("soln"), std::string::npos) << soln;
  EXPECT_NE(soln.find("S11Re"), std::string::npos) << soln;
  EXPECT_EQ(desktop.written.size(), 1u);
  for (const std::string& m : desktop.messages) EXPECT_EQ(m.find("could not"), std::string::npos) << m;
}

// Makes one system call of this process (and of what it starts) fail with
// `err` whenever its argument `arg` is `value` (a seccomp filter: the call
// really fails, at the system, for the program exactly as it would when the
// system refused it); 0, or why the filter could not be set. Only native
// calls are made here, so the call number alone names the call.
int FailSystemCall(int nr, int arg, std::uint32_t value, int err) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const std::uint32_t low = 0;
#else
  const std::uint32_t low = 4;
#endif
  const std::uint32_t argAt = static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * arg) + low;
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argAt),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(err) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
    return errno;
  return 0;
}

// A rank that cannot set up the start of its worker (the system refuses its
// pause handler, the gate's pipe, or the worker's process) says why on its
// standard error and fails, so that its mpirun job ends with an error that
// names the reason.
TEST_F(EngineRank, ARankThatCannotStartItsWorkerSaysWhyAndFails) {
  const struct {
    const char* what;
    int call;  // made to fail (0: the worker's process is refused instead)
    int arg;
    std::uint32_t value;
    int err;
    std::string said;
  } cases[] = {
      {"sigaction", SYS_rt_sigaction, 0, SIGTSTP, EINVAL,
       "pass pauses on to its worker (sigaction): " + std::string(std::strerror(EINVAL))},
      {"pipe2", SYS_pipe2, 1, O_CLOEXEC, EMFILE,
       "make the gate of its worker (pipe2): " + std::string(std::strerror(EMFILE))},
      {"sigprocmask", SYS_rt_sigprocmask, 0, SIG_BLOCK, EINVAL,
       "hold pauses back while it starts its worker (sigprocmask): " + std::string(std::strerror(EINVAL))},
      // The rank itself is the one process its user may have (no limit of
      // processes holds for the superuser: the rank runs as nobody then).
      {"fork", 0, 0, 0, EAGAIN, "start its worker (fork): " + std::string(std::strerror(EAGAIN))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool becomeNobody = c.call == 0 && geteuid() == 0;
    engine = StartEngine({"--distributed", socketPath, "--slot", "0", "--run-dir", (root / "run").string()}, [&] {
      if (c.call != 0) return FailSystemCall(c.call, c.arg, c.value, c.err);
      const gid_t nobody = 65534;
      if (becomeNobody && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(65534) != 0)) return errno;
      // Set after the user is changed: a change of user over the limit would
      // refuse the program's start itself.
      const rlimit one{1, 1};
      return setrlimit(RLIMIT_NPROC, &one) != 0 ? errno : 0;
    });
    ASSERT_GT(engine.pid, 0);
    const auto [code, said] = EndOf(engine);
    EXPECT_EQ(code, 7) << said;
    EXPECT_NE(said.find("kessel-engine: the rank cannot " + c.said), std::string::npos) << said;
    EXPECT_EQ(Count(said, "kessel-engine:"), 1u) << said;
  }
}

// ---- with the desktop ---------------------------------------------------------------

// Standard error of this process, the desktop, caught in a file for the
// scope; what arrived is read once the engine that shares it has ended.
class CaughtStandardError {
public:
  explicit CaughtStandardError(const fs::path& file) : m_File(file) {
    std::fflush(stderr);
    m_Saved = fcntl(2, F_DUPFD_CLOEXEC, 10);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (m_Saved >= 0 && fd >= 0) dup2(fd, 2);
    if (fd >= 0) close(fd);
  }
  ~CaughtStandardError() { Restore(); }
  // Puts standard error back; what the scope wrote there.
  std::string Restore() {
    if (m_Saved >= 0) {
      std::fflush(stderr);
      dup2(m_Saved, 2);
      close(m_Saved);
      m_Saved = -1;
    }
    return ReadAll(m_File);
  }

private:
  fs::path m_File;
  int m_Saved = -1;
};

using EngineErrors = RunFixture;

bool WindowHas(QuorraApp& app, const std::string& part) {
  for (const auto& e : app.GetMessageManager()->GetMessageWindow())
    if (e.text.Find(AString::FromUtf8(part)) >= 0) return true;
  return false;
}

// A run whose engine reports an error (damaged input, an unknown argument,
// results that cannot be written) answers it and shows it in the message
// window; the desktop's standard error gets none of it. Nor does an aborted
// engine that finds its desktop gone write there.
TEST_F(EngineErrors, GoToTheAnswerAndTheWindowNeverToTheDesktopsStandardError) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool corruptInput, resultsInTheWay;
    std::string error;
  } cases[] = {
      {"damaged solver input", {}, true, false, "could not be read"},
      {"an unknown argument", {"--bogus"}, false, false, "'--bogus'"},
      {"results that cannot be written", {}, false, true, std::strerror(ENOTDIR)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.GetMessageManager()->ClearMessageWindow();
    SetEngineExtraArguments(c.args);
    design->corruptInput = c.corruptInput;
    fs::remove_all(ResultsDir());
    if (c.resultsInTheWay) {
      fs::create_directories(ResultsDir().parent_path());
      std::ofstream(ResultsDir()) << "in the way";
    }
    AString error;
    std::string caught;
    {
      CaughtStandardError catcher(root / "stderr");
      EXPECT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSimulationFailed);
      caught = catcher.Restore();
    }
    EXPECT_GE(error.Find(AString::FromUtf8(c.error)), 0) << error.ToUtf8();
    EXPECT_TRUE(WindowHas(app, c.error));
    EXPECT_EQ(caught, "");
  }
  design->corruptInput = false;
  fs::remove_all(ResultsDir());

  // Aborted while it runs on, deaf to SIGTERM: its next report finds the
  // desktop's end closed, and it leaves without a word.
  SetEngineExtraArguments({"--delay-ms", "100", "--ignore-term"});
  manager->SetEngineGraceTimeMs(3000);
  CaughtStandardError catcher(root / "stderr");
  const long runID = Start({L"Setup1"});
  EngineRun* run = manager->FindEngineRun(runID);
  ASSERT_NE(run, nullptr);
  const pid_t pid = run->GetEngineProcess()->GetPid();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (run->GetProgressDisplay().GetProgressHistory().empty() && std::chrono::steady_clock::now() < end)
    CMessagePump::Get().PumpMessage(20);
  ASSERT_FALSE(run->GetProgressDisplay().GetProgressHistory().empty());
  EXPECT_TRUE(manager->AbortSimulations(runID));
  EXPECT_TRUE(IsEndStatus(WaitForEnd(runID)));
  EXPECT_TRUE(hosttest::ProcessEnded(pid));
  EXPECT_EQ(catcher.Restore(), "");
}

// A read of a sweep's folder that fails (the file system's error) is no end
// of the folder: the run fails with the folder and the reason, and the
// results of the earlier run stay marked incomplete, never passing as new.
// (The failure is the engine's test option: a real one cannot be made here.)
TEST_F(EngineErrors, AFailingReadOfASweepsFolderFailsTheRunAndKeepsItMarked) {
  AString error;
  ASSERT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSuccess) << error.ToUtf8();
  const fs::path sweep = ResultsDir() / "Setup1" / "Sweep";
  ASSERT_TRUE(fs::exists(sweep / "freq_4.result"));
  design->setups[1].sweeps[0].SetLinearCount(2e9, 4e9, 3);
  SetEngineExtraArguments({"--folder-read-error", std::to_string(EIO)});
  EXPECT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSimulationFailed);
  EXPECT_GE(error.Find(AString::FromUtf8("cannot read the folder '" + sweep.string() + "': " + std::strerror(EIO))), 0)
      << error.ToUtf8();
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(sweep)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"INCOMPLETE", "freq_0.result", "freq_1.result", "freq_2.result",
                                             "freq_3.result", "freq_4.result"}));
  // The first point of the old run is still the old one: nothing was solved.
  EXPECT_EQ(ReadAll(sweep / "freq_0.result").rfind("Freq 1000000000 Hz", 0), 0u);
}

}  // namespace
}  // namespace enginefaults
