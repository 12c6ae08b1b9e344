// CEngineProcess: one solver engine as a separate process, started with
// posix_spawn (an argument vector, no shell) in a process group of its own,
// talking over a pipe pair in the record protocol of EngineProtocol.h. The
// engine keeps the desktop's standard input, output and error: what it has
// to say goes over its pipe as records (the sample engine writes on standard
// error only when it has no pipe, run by hand); what does land there (a
// crash report of the engine's runtime) is not lost.
//
//   std::string error;
//   auto p = CEngineProcess::Start(program, {"--data", dataFile}, error);
//   if (!p) report(error);                         // e.g. the program is missing
//   std::vector<engine::Record> records;
//   if (p->ReadRecords(records, error) == CEngineProcess::k_Damaged) ...
//   p->Send(engine::k_DoneAnswer, engine::EncodeInt32(0));
//   p->Shutdown(2000);                             // ends and reaps it
//
// Ending: Shutdown closes the desktop's ends, waits a grace time for the
// process to leave by itself, then sends SIGTERM to its group, waits the grace
// time again and sends SIGKILL; the process is always reaped (no zombie).
// Terminate skips the first wait. Either one ends the whole process group:
// helpers the engine started that outlive it get the same SIGTERM, grace
// time and SIGKILL, and both return once none of them runs any more.
// Pause stops the group (SIGSTOP) and Resume continues it (SIGCONT); ending
// a paused engine continues it first, so that it can leave. An adopted rank
// is no child of ours: it is paused only when it is held by a pidfd, by
// SIGTSTP through that pidfd (the rank stops the work it owns, or stops
// itself), and continued by SIGCONT the same way. The destructor shuts down what is still
// running. Times go through the pump clock (GetPumpClock), so tests can skip
// the grace time.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "host/engine/EngineProtocol.h"

// Spawn attributes of every child the desktop starts: its own process group
// (so that an abort reaches whatever the child starts) and default signal
// handling and mask. Answers 0, or the error number of the first setting that
// failed, whose call is named in `failedCall` when given (the child must not
// be started then: it would run outside its group or with the desktop's
// signal state).
int SetChildSpawnAttributes(posix_spawnattr_t* attr, const char** failedCall = nullptr);

class CEngineProcess {
public:
  enum ReadState { k_Open, k_Closed, k_Damaged };

  // The engine program, started with `args` after the program path; null
  // with `error` when it could not be started.
  static std::unique_ptr<CEngineProcess> Start(const std::string& program, const std::vector<std::string>& args,
                                               std::string& error);
  // An engine that is no child of ours (a rank started by mpirun) talking
  // over a connected socket `fd`, which the object takes over; `pid` is the
  // rank's process as found from the socket, never waited for. `pidfd`, when
  // given (not taken over: the object keeps its own copy), holds that
  // process: the only way it is ever signalled from here (pause, resume).
  static std::unique_ptr<CEngineProcess> Adopt(int fd, pid_t pid, int pidfd = -1);
  ~CEngineProcess();
  CEngineProcess(const CEngineProcess&) = delete;
  CEngineProcess& operator=(const CEngineProcess&) = delete;

  pid_t GetPid() const { return m_Pid; }
  // True for an adopted engine (no child process of ours).
  bool IsAdopted() const { return m_Adopted; }
  // The descriptor the engine's records arrive on (non-blocking); -1 once closed.
  int GetRecordFd() const { return m_FromEngine; }
  // Reads what has arrived and appends every whole record. k_Closed when the
  // engine closed its end (records before it are still appended), k_Damaged
  // (with `error`) for a record that breaks the protocol.
  ReadState ReadRecords(std::vector<engine::Record>& out, std::string& error);
  // Sends one record; false when the engine's end is closed or full.
  bool Send(std::uint8_t kind, const std::string& payload);

  void Shutdown(int graceMs);
  void Terminate(int graceMs);
  // Stops / continues the engine's process group (an adopted rank: through
  // its pidfd); false for an ended engine, an adopted one not held, or when
  // the signal could not be sent.
  bool CanPause() const;
  bool Pause();
  bool Resume();
  bool IsPaused() const { return m_Paused; }
  // Reaps the process when it has ended (without waiting); true once reaped.
  bool TryReap();
  bool IsReaped() const { return m_Reaped; }
  // The wait status of the reaped process; meaningful only while
  // IsExitStatusKnown.
  int GetWaitStatus() const { return m_WaitStatus; }
  // False when the process was gone without its status reaching us (it was
  // reaped elsewhere: ECHILD); its end is unknown then, never a clean exit.
  bool IsExitStatusKnown() const { return m_Reaped && m_StatusKnown; }
  // "exit code 3", "signal 9 (Killed)", "running" or, when the status was
  // lost, "exit status unknown: ...".
  std::string DescribeExit() const;

private:
  CEngineProcess() = default;
  void CloseFds();
  // Waits up to `ms` for the process to end; true when reaped.
  bool WaitFor(int ms);
  // Records the outcome of a waitpid on the engine: its status, or none when
  // the process was no longer ours to wait for.
  void NoteReaped(bool statusKnown, int status);
  // Ends what is left of the process group once the engine is reaped:
  // SIGTERM, the grace time, SIGKILL, and a bounded wait for the members.
  void EndGroup(int graceMs);

  pid_t m_Pid = -1;
  bool m_Adopted = false;
  int m_Pidfd = -1;  // an adopted rank's, when held
  int m_ToEngine = -1;
  int m_FromEngine = -1;
  bool m_Reaped = false;
  bool m_Paused = false;
  bool m_GroupEnded = false;
  int m_WaitStatus = 0;
  bool m_StatusKnown = false;
  engine::RecordReader m_Reader;
};
