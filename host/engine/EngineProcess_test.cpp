#include "host/engine/EngineProcess.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "host/engine/EngineProtocol.h"
#include "host/engine/Pidfd.h"
#include "host/testing/ProcessState.h"

namespace {

using hosttest::ProcessEnded;
using hosttest::ProcessState;

bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ProcessEnded(pid)) {
    if (std::chrono::steady_clock::now() > end) return false;
    usleep(10000);
  }
  return true;
}

// Reads until the engine's end of the pipe is no longer open (at most 5 s).
CEngineProcess::ReadState ReadToTheEnd(CEngineProcess& p, std::vector<engine::Record>& records, std::string& error) {
  CEngineProcess::ReadState state = CEngineProcess::k_Open;
  for (int i = 0; i < 500 && state == CEngineProcess::k_Open; ++i) {
    state = p.ReadRecords(records, error);
    if (state == CEngineProcess::k_Open) usleep(10000);
  }
  return state;
}

// Reads records until one arrives (at most 5 s).
std::vector<engine::Record> AwaitRecord(CEngineProcess& p) {
  std::vector<engine::Record> records;
  std::string error;
  for (int i = 0; i < 500 && records.empty(); ++i)
    if (p.ReadRecords(records, error) == CEngineProcess::k_Open && records.empty()) usleep(10000);
  return records;
}

TEST(RecordReader, SplitsRecordsAcrossFeeds) {
  std::string bytes;
  engine::AppendRecord(bytes, engine::k_Progress, engine::EncodeDouble(0.5));
  engine::AppendRecord(bytes, engine::k_MajorText, "Solving Setup1");
  engine::AppendRecord(bytes, engine::k_Done, engine::EncodeInt32(-27));
  engine::RecordReader reader;
  std::vector<engine::Record> got;
  std::string error;
  // One byte at a time: records come out whole and in order.
  for (char c : bytes) {
    reader.Feed(&c, 1);
    engine::Record r;
    while (reader.Next(r, error) == engine::RecordReader::k_Record) got.push_back(r);
  }
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(engine::DecodeDouble(got[0].payload), 0.5);
  EXPECT_EQ(got[1].payload, "Solving Setup1");
  EXPECT_EQ(engine::DecodeInt32(got[2].payload), -27);
  EXPECT_EQ(reader.Pending(), 0u);
}

TEST(RecordReader, RefusesDamagedRecords) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"zero length", std::string("\0\0\0\0", 4)},
      {"too long", std::string("\xff\xff\xff\x7f", 4) + "x"},
      {"unknown kind", std::string("\x01\0\0\0\xc8", 5)},
      {"progress of 3 bytes", std::string("\x04\0\0\0\x01xyz", 8)},
      {"done of 8 bytes", std::string("\x09\0\0\0\x06", 5) + std::string(8, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::RecordReader reader;
    reader.Feed(c.bytes.data(), c.bytes.size());
    engine::Record r;
    std::string error;
    EXPECT_EQ(reader.Next(r, error), engine::RecordReader::k_Damaged);
    EXPECT_FALSE(error.empty());
    // Everything after a damaged record is refused too.
    std::string good = engine::EncodeRecord(engine::k_MajorText, "x");
    reader.Feed(good.data(), good.size());
    EXPECT_EQ(reader.Next(r, error), engine::RecordReader::k_Damaged);
  }
}

TEST(CEngineProcess, MissingProgramIsAClearError) {
  std::string error;
  EXPECT_EQ(CEngineProcess::Start("/nonexistent/kessel-engine", {}, error), nullptr);
  EXPECT_NE(error.find("/nonexistent/kessel-engine"), std::string::npos) << error;
  EXPECT_EQ(CEngineProcess::Start("", {}, error), nullptr);
}

TEST(CEngineProcess, TerminateEndsAndReapsEvenWhenTermIsIgnored) {
  std::string error;
  // A process that ignores SIGTERM: the kill after the grace time ends it.
  // It says when its trap is set (a record on descriptor 4).
  auto p = CEngineProcess::Start(
      "/bin/sh", {"-c", "trap '' TERM; printf '\\003\\000\\000\\000\\002ok' >&4; while :; do sleep 1; done"}, error);
  ASSERT_NE(p, nullptr) << error;
  const pid_t pid = p->GetPid();
  std::vector<engine::Record> records;
  for (int i = 0; i < 500 && records.empty(); ++i)
    if (p->ReadRecords(records, error) == CEngineProcess::k_Open && records.empty()) usleep(10000);
  ASSERT_EQ(records.size(), 1u);
  const auto start = std::chrono::steady_clock::now();
  p->Terminate(200);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(p->IsReaped());
  EXPECT_NE(p->DescribeExit().find("signal 9"), std::string::npos) << p->DescribeExit();
  errno = 0;
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

// Shell text that starts `helper` in the background and sends its process
// id as a major-text record.
std::string StartHelperAndTellItsPid(const std::string& helper) {
  return helper + R"( & pid=$!; n=$(printf %s "$pid" | wc -c); )"
                  R"(printf "\\$(printf %03o $((n + 1)))\\000\\000\\000\\002%s" "$pid" >&4; )";
}

// An engine that starts a helper which ignores SIGTERM: ending the engine
// ends the helper as well, whether the engine is terminated or leaves by
// itself first.
TEST(CEngineProcess, EndingTheEngineEndsTheHelpersItStarted) {
  for (bool leavesItself : {false, true}) {
    SCOPED_TRACE(leavesItself ? "Shutdown after the engine left" : "Terminate");
    std::string error;
    // The helper's pid goes out as a major-text record; then the engine
    // either waits to be ended or leaves at once.
    const std::string script = StartHelperAndTellItsPid("(trap '' TERM; exec sleep 1000)") +
                               (leavesItself ? "exit 0" : "while :; do sleep 1; done");
    auto p = CEngineProcess::Start("/bin/sh", {"-c", script}, error);
    ASSERT_NE(p, nullptr) << error;
    std::vector<engine::Record> records = AwaitRecord(*p);
    ASSERT_EQ(records.size(), 1u);
    const pid_t helper = static_cast<pid_t>(std::stol(records[0].payload));
    ASSERT_GT(helper, 0);
    ASSERT_FALSE(ProcessEnded(helper));
    if (leavesItself) {
      ASSERT_TRUE(EndsWithin(p->GetPid(), std::chrono::seconds(5)));
      p->Shutdown(200);
    } else {
      p->Terminate(200);
    }
    EXPECT_TRUE(p->IsReaped());
    EXPECT_TRUE(EndsWithin(helper, std::chrono::seconds(2))) << "helper " << helper << " state " << ProcessState(helper);
    if (!ProcessEnded(helper)) kill(helper, SIGKILL);
  }
}

// Pause stops the whole group, Resume continues it, and a paused engine
// still ends when terminated.
TEST(CEngineProcess, PauseStopsTheGroupAndResumeContinuesIt) {
  std::string error;
  // The engine and its helper, both asleep (no fork under way that would
  // hold a stop back).
  auto p = CEngineProcess::Start("/bin/sh", {"-c", StartHelperAndTellItsPid("sleep 100") + "exec sleep 100"}, error);
  ASSERT_NE(p, nullptr) << error;
  std::vector<engine::Record> records = AwaitRecord(*p);
  ASSERT_EQ(records.size(), 1u);
  const pid_t helper = static_cast<pid_t>(std::stol(records[0].payload));
  const pid_t pid = p->GetPid();
  auto stateBecomes = [&](bool stopped) {
    for (int i = 0; i < 500; ++i) {
      if ((ProcessState(pid) == 'T') == stopped && (ProcessState(helper) == 'T') == stopped) return true;
      usleep(10000);
    }
    return false;
  };
  EXPECT_TRUE(p->Pause());
  EXPECT_TRUE(p->IsPaused());
  EXPECT_TRUE(stateBecomes(true));
  EXPECT_TRUE(p->Resume());
  EXPECT_FALSE(p->IsPaused());
  EXPECT_TRUE(stateBecomes(false));

  EXPECT_TRUE(p->Pause());
  ASSERT_TRUE(stateBecomes(true));
  const auto start = std::chrono::steady_clock::now();
  p->Terminate(2000);
  // SIGTERM reaches the stopped engine because it is continued: no wait for the kill.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_TRUE(p->IsReaped());
  EXPECT_NE(p->DescribeExit().find("signal 15"), std::string::npos) << p->DescribeExit();
  EXPECT_FALSE(p->Pause());
  EXPECT_FALSE(p->Resume());
}

// An adopted engine (no child of the object) is paused only through the
// pidfd it was given: SIGTSTP stops a process that takes no other action for
// it, SIGCONT continues it; once the process has ended, or without a pidfd,
// nothing is signalled. Closing a paused one continues it first, so that it
// can hear the close.
TEST(CEngineProcess, AnAdoptedEngineIsPausedOnlyThroughItsPidfd) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A group of its own whose parent is outside it: the kernel discards a
    // stop signal's default action in an orphaned group, and CTest may run
    // this test as the only member of one.
    setpgid(0, 0);
    // Waits for the desktop's end to close, then leaves.
    close(sv[0]);
    char c;
    while (read(sv[1], &c, 1) > 0 || errno == EINTR) {
    }
    _exit(0);
  }
  // The parent sets the group too: a stop sent before the child's own call
  // would otherwise reach it in the test's (possibly orphaned) group.
  setpgid(child, child);
  close(sv[1]);
  const int pidfd = PidfdOpen(child);
  ASSERT_GE(pidfd, 0);
  auto stateBecomes = [&](bool stopped) {
    for (int i = 0; i < 500; ++i) {
      if ((ProcessState(child) == 'T') == stopped) return true;
      usleep(10000);
    }
    return false;
  };
  auto unheld = CEngineProcess::Adopt(fcntl(sv[0], F_DUPFD_CLOEXEC, 0), child);
  ASSERT_NE(unheld, nullptr);
  EXPECT_FALSE(unheld->CanPause());
  EXPECT_FALSE(unheld->Pause());
  unheld.reset();

  auto p = CEngineProcess::Adopt(sv[0], child, pidfd);
  ASSERT_NE(p, nullptr);
  close(pidfd);  // the object holds its own copy
  ASSERT_TRUE(p->CanPause());
  EXPECT_TRUE(p->Pause());
  EXPECT_TRUE(p->IsPaused());
  EXPECT_TRUE(stateBecomes(true));
  EXPECT_TRUE(p->Resume());
  EXPECT_TRUE(stateBecomes(false));
  EXPECT_TRUE(p->Pause());
  ASSERT_TRUE(stateBecomes(true));
  // Closed while paused: continued, it sees the close and leaves.
  p->Shutdown(1000);
  EXPECT_FALSE(p->IsPaused());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Ended (and reaped): its number is no longer its own, and nothing is sent.
  EXPECT_FALSE(p->CanPause());
  EXPECT_FALSE(p->Pause());
  EXPECT_FALSE(p->Resume());
}

// An engine that writes half a record and leaves: the reader says the last
// record is cut off, never that the engine closed normally.
TEST(CEngineProcess, HalfARecordAtTheEndIsDamaged) {
  std::string error;
  auto p = CEngineProcess::Start("/bin/sh", {"-c", "printf '\\005\\000\\000\\000\\002ab' >&4"}, error);
  ASSERT_NE(p, nullptr) << error;
  std::vector<engine::Record> records;
  const CEngineProcess::ReadState state = ReadToTheEnd(*p, records, error);
  EXPECT_EQ(state, CEngineProcess::k_Damaged);
  EXPECT_NE(error.find("cut off"), std::string::npos) << error;
  EXPECT_TRUE(records.empty());
  p->Shutdown(1000);
}

TEST(CEngineProcess, ReadsRecordsUntilTheEngineCloses) {
  std::string error;
  // The child writes one major-text record on descriptor 4 and leaves.
  auto p = CEngineProcess::Start("/bin/sh", {"-c", "printf '\\003\\000\\000\\000\\002hi' >&4"}, error);
  ASSERT_NE(p, nullptr) << error;
  std::vector<engine::Record> records;
  const CEngineProcess::ReadState state = ReadToTheEnd(*p, records, error);
  EXPECT_EQ(state, CEngineProcess::k_Closed);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].payload, "hi");
  p->Shutdown(1000);
  EXPECT_EQ(p->DescribeExit(), "exit code 0");
  EXPECT_FALSE(p->Send(engine::k_DoneAnswer, engine::EncodeInt32(0)));  // closed: refused, no SIGPIPE
}

// The engine's ends of the pipes are its own: the desktop's ends are never
// inherited, so an engine that reads its input to the end sees it end as
// soon as the desktop closes its side, and leaves by itself (no signal).
TEST(CEngineProcess, AnEngineReadingToTheEndLeavesWhenTheDesktopClosesItsSide) {
  std::string error;
  auto p = CEngineProcess::Start("/bin/sh", {"-c", "cat <&3 >/dev/null; exit 7"}, error);
  ASSERT_NE(p, nullptr) << error;
  EXPECT_TRUE(p->Send(engine::k_DoneAnswer, engine::EncodeInt32(0)));
  const auto start = std::chrono::steady_clock::now();
  p->Shutdown(5000);  // a leaked end would hold it until the SIGTERM after 5 s
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_TRUE(p->IsExitStatusKnown());
  EXPECT_EQ(p->DescribeExit(), "exit code 7");
}

// A status that someone else took (ECHILD) is unknown, never a clean exit.
TEST(CEngineProcess, AStatusReapedElsewhereIsUnknown) {
  std::string error;
  auto p = CEngineProcess::Start("/bin/sh", {"-c", "exit 0"}, error);
  ASSERT_NE(p, nullptr) << error;
  int status = 0;
  ASSERT_EQ(waitpid(p->GetPid(), &status, 0), p->GetPid());
  EXPECT_TRUE(p->TryReap());
  EXPECT_FALSE(p->IsExitStatusKnown());
  EXPECT_EQ(p->DescribeExit().find("exit code"), std::string::npos) << p->DescribeExit();
  EXPECT_NE(p->DescribeExit().find("unknown"), std::string::npos) << p->DescribeExit();
  p->Shutdown(200);
  EXPECT_NE(p->DescribeExit().find("unknown"), std::string::npos) << p->DescribeExit();
}

// No descriptor above 10 can be had (the limit is 10): the start fails with
// the reason, starts nothing and leaves no descriptor open. Run in a child
// process, whose descriptor limit may be lowered for good.
TEST(CEngineProcess, PipesThatCannotBeMovedHighFailTheStartWithTheReason) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (dup2(report[1], 9) != 9) _exit(10);
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != 9) close(fd);
    rlimit limit{10, 10};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(11);
    std::string why;
    auto p = CEngineProcess::Start("/bin/true", {}, why);
    int leaked = 0;
    for (int fd = 3; fd < 9; ++fd) leaked += fcntl(fd, F_GETFD) >= 0;
    const std::string line = why + "\n" + std::to_string(leaked) + "\n";
    if (write(9, line.data(), line.size()) < 0) _exit(12);
    _exit(p ? 13 : 0);
  }
  close(report[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) text.append(buf, static_cast<size_t>(n));
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_NE(text.find("cannot move the engine's pipes above descriptor 10: "), std::string::npos) << text;
  EXPECT_NE(text.find(std::strerror(EINVAL)), std::string::npos) << text;
  EXPECT_NE(text.find("\n0\n"), std::string::npos) << "descriptors left open: " << text;
}

}  // namespace
