// A peer program (python3 with numpy, KLayout) kept running beside the
// benchmark and asked for one timed piece of work at a time, so that its
// runs interleave with ours as the benchmark library orders the cases,
// instead of all running in one burst before ours.
//
// The peer reads one request per line on its standard input and answers
// each with one line on its standard output (flushed); its standard error
// goes to ours. Closing its input ends it: the destructor does that and
// waits for it.
//
//   PeerProcess peer({"/usr/bin/python3", script_path});
//   std::string answer;
//   if (peer.Ask("run 1000", answer)) ...   // e.g. "0.00123" (seconds)
//
// A peer whose program is a Python script text of ours: RunScript writes it
// to a temporary file (removed when the peer ends) and starts the command
// with the file's path appended.
//
//   auto numpy = PeerProcess::RunScript({"/usr/bin/python3"}, kScript);
//
// A peer's benchmark case asks it once per iteration; the peer times the
// work itself and answers the seconds, which become the iteration's time
// (the case is registered with UseManualTime):
//
//   void BM_Peer(benchmark::State& state) { numpy->TimeEach(state, "time 1000", "numpy did not run"); }
#pragma once

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

class PeerProcess {
public:
  explicit PeerProcess(const std::vector<std::string>& argv) {
    // A peer that died must fail our write, not end this process.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawn(&m_Pid, args[0], &actions, nullptr, args.data(), environ) != 0) m_Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (m_Pid < 0) {
      close(in[1]);
      close(out[0]);
      return;
    }
    m_In = fdopen(in[1], "w");
    m_Out = fdopen(out[0], "r");
  }
  ~PeerProcess() {
    if (m_In) std::fclose(m_In);  // the peer's end of input: it leaves
    if (m_Out) {
      // Whatever it still says is dropped, so that it is never blocked on a
      // full pipe while we wait for it.
      char buf[4096];
      while (std::fgets(buf, sizeof buf, m_Out)) {
      }
      std::fclose(m_Out);
    }
    if (m_Pid > 0) {
      int status = 0;
      waitpid(m_Pid, &status, 0);
    }
    if (!m_Script.empty()) std::remove(m_Script.c_str());
  }
  // The file's name ends in ".py" (KLayout takes the language of a script
  // from its name).
  static std::unique_ptr<PeerProcess> RunScript(std::vector<std::string> command, const char* script) {
    char path[] = "/tmp/kessel-bench-peer-XXXXXX.py";
    const int fd = mkstemps(path, 3);
    FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
    const bool written = f && std::fputs(script, f) >= 0;
    if (f) std::fclose(f);
    if (!written) {
      if (fd >= 0) std::remove(path);
      return std::make_unique<PeerProcess>(std::vector<std::string>{"/nonexistent"});
    }
    command.push_back(path);
    auto peer = std::make_unique<PeerProcess>(command);
    peer->m_Script = path;
    return peer;
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool IsRunning() const { return m_In && m_Out; }

  // Sends one request line and reads the answer line (without its newline);
  // false when the peer is gone.
  bool Ask(const std::string& request, std::string& answer) {
    answer.clear();
    if (!IsRunning()) return false;
    if (std::fprintf(m_In, "%s\n", request.c_str()) < 0 || std::fflush(m_In) != 0) return Fail();
    char buf[4096];
    while (std::fgets(buf, sizeof buf, m_Out)) {
      answer += buf;
      if (!answer.empty() && answer.back() == '\n') {
        answer.pop_back();
        return true;
      }
    }
    return Fail();
  }

  // The timed loop of a peer's case: `request` once per iteration, its
  // answer (the seconds the peer took, by its own clock) the iteration's
  // manual time. A peer that is gone skips the case with `gone`; false then.
  bool TimeEach(benchmark::State& state, const std::string& request, const char* gone) {
    std::string answer;
    for (auto _ : state) {
      if (!Ask(request, answer)) {
        state.SkipWithError(gone);
        return false;
      }
      state.SetIterationTime(std::stod(answer));
    }
    return true;
  }

private:
  bool Fail() {
    if (m_In) std::fclose(m_In);
    m_In = nullptr;
    return false;
  }

  pid_t m_Pid = -1;
  std::string m_Script;  // removed at the end
  FILE* m_In = nullptr;
  FILE* m_Out = nullptr;
};
