/*
 * Starts engine processes for analyses, follows them through records read from a pipe, and keeps
 * the outcome of each run under its id. Simulate takes a run into m_Runs and starts it;
 * OnPipeReadable posts the records as messages and HandleRecord acts on them; AnalysisIsDone ends
 * the run. A finished run moves to m_Retired and is deleted only when m_HandlingDepth is back at
 * 0, because its own methods may still be on the call stack. Everything depends on the message
 * pump, so a caller that waits has to keep pumping.
 */
#include "host/appframe/EngineManager.h"

#include <sys/stat.h>

#include <algorithm>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/Project.h"
#include "host/engine/EngineProcess.h"
#include "host/engine/EngineSettings.h"
#include "host/plinth/NamePaths.h"
#include "host/plinth/ProfileUpdate.h"
#include "host/plinth/QuorraMessage.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/MessagePump.h"

namespace {
// One listener serves the progress displays of all runs, which is why each call passes the run id.
CRunProgressDisplay::Listener s_ProgressListener;
// The error text of a run the user stopped: why it ended, whatever the
// engine said before.
const wchar_t k_StoppedByUserText[] = L"Simulation terminated by user.";

// Whether a run of the instance may write where its engine writes, its
// project's results folder: the folder must be the project's own
// (ClaimResultsFolder_G), never one that holds another project file's
// results or whose owner cannot be told. A refusal goes to the desktop's
// message window, whichever way the run was asked for, and into `why`.
bool ResultsFolderIsOwn(const DesignInstanceBase* instance, AString& why) {
  // Without an instance or a project there is no project folder to claim, so the run is allowed.
  const IProject* project = instance ? instance->GetIProject() : nullptr;
  if (!project || ClaimResultsFolder_G(*project, why) == ResultsFolderClaim::k_Ours) return true;
  PostProjectMessage(instance->GetIDesktop(), QuorraMessage::k_Error, project->GetName(), why);
  return false;
}
}

// kRunCompleted counts as an end here, although AnalysisIsDone replaces it with kRunDone or
// kRunEngineError.
bool IsEndStatus(RunStatusType status) {
  switch (status) {
    case kRunCompleted:
    case kRunError:
    case kRunEngineError:
    case kRunDone:
    case kRunEngineLost:
    case kRunStoppedByUser:
    case kRunFailed: return true;
    default: return false;
  }
}

// ---- CRunProgressDisplay ------------------------------------------------------

void CRunProgressDisplay::SetProgressValue(double fraction, const AString& text) {
  m_Value = fraction;
  m_History.push_back(fraction);
  if (s_ProgressListener) s_ProgressListener(m_RunID, m_Value, m_Major);
}

void CRunProgressDisplay::SetMajorText(const AString& text) {
  m_Major = text;
  if (s_ProgressListener) s_ProgressListener(m_RunID, m_Value, m_Major);
}

// Returns the previous listener so that the caller can put it back afterwards.
CRunProgressDisplay::Listener CRunProgressDisplay::SetListener(Listener listener) {
  Listener old = std::move(s_ProgressListener);
  s_ProgressListener = std::move(listener);
  return old;
}

// ---- EngineRun ----------------------------------------------------------------------

EngineRun::EngineRun(EngineManager* manager, DesignInstanceBase* instance, IDesktop* desktop,
                     const SolutionVariationKey& key)
    : m_Manager(manager),
      m_RunID(manager ? manager->FetchNextUniqueID() : id::invalidID),
      m_Instance(instance),
      m_Desktop(desktop),
      m_Key(key),
      m_Keys{key},
      m_Progress(m_RunID) {}

EngineRun::EngineRun(EngineManager* manager, const SolutionVariationKey& key)
    : EngineRun(manager, nullptr, nullptr, key) {}

// Does nothing more if the engine was already shut down, since ShutDownEngine clears each handle
// it releases.
EngineRun::~EngineRun() { ShutDownEngine(true); }

IDesktop* EngineRun::GetDesktop() const {
  if (m_Instance) return m_Instance->GetIDesktop();
  return m_Desktop ? m_Desktop : GetGlobalIDesktop();
}

// m_Key follows the first key and falls back to a default key when the list is empty.
void EngineRun::SetKeys(const std::vector<SolutionVariationKey>& keys) {
  m_Keys = keys;
  m_Key = keys.empty() ? SolutionVariationKey() : keys.front();
}

// The project's results folder comes first. Without one, a run folder "/tmp/r" gives
// "/tmp/r/results", and with neither the answer is empty.
AString EngineRun::GetResultsDirectory() const {
  AString dir = m_Instance ? GetProjectResultsDirectory(m_Instance->GetIProject()) : AString();
  if (dir.empty() && !m_SolverDesignData.empty()) {
    dir = m_SolverDesignData;
    if (!dir.EndsWith(L"/")) dir += L"/";
    dir += L"results";
  }
  return dir;
}

void EngineRun::GetEngineArguments(std::vector<std::string>& args) const {
  args.push_back("--run-dir");
  args.push_back(m_SolverDesignData.ToUtf8());
  args.push_back("--results");
  args.push_back(GetResultsDirectory().ToUtf8());
  args.push_back("--run-id");
  args.push_back(std::to_string(m_RunID));
}

void EngineRun::AdoptEngine(std::unique_ptr<CEngineProcess> engine) { m_Process = std::move(engine); }

// Remote variations take precedence: the first of them describes the task, and m_Key does so only
// when there are none.
void EngineRun::GetTaskArguments(std::vector<std::pair<std::string, std::string>>& args) const {
  const SolutionVariationKey& key = m_RemoteVariations.empty() ? m_Key : m_RemoteVariations.front();
  args.emplace_back("setup", std::to_string(key.GetSetupID()));
  args.emplace_back("variation", key.GetDesignVariationKey().ToUtf8());
  args.emplace_back("solution", std::to_string(key.GetSolutionID()));
}

// Clears the end marks of the previous task before sending the next. If m_EngineReportedEnd stayed
// set, AnalysisIsDone could take a later failure for the regular end of a task.
void EngineRun::StartNextRun() {
  m_NextTaskPending = false;
  m_EngineReportedEnd = false;
  m_DoneReceived = false;
  if (m_Finished) return;
  m_Status = kRunRunning;
  if (!m_Process) return;
  std::vector<std::pair<std::string, std::string>> args;
  GetTaskArguments(args);
  std::string payload;
  // Each argument becomes a line such as "setup=3". A name may not contain '=', but a value may (a
  // variation like x='1mm'), so the first '=' on a line is the separator.
  for (const auto& [k, v] : args) {
    // One line per argument: a line feed inside a value would forge another.
    if (k.find_first_of("=\n") != std::string::npos || v.find('\n') != std::string::npos) continue;
    payload += k + "=" + v + "\n";
  }
  m_Process->Send(engine::k_Task, payload);
}

// Takes one of two paths: an engine adopted earlier is listened to and given its task, otherwise
// the input is prepared and a new process started. False means no engine is running and
// m_ErrorText says why; Simulate then ends the run.
bool EngineRun::StartAnalysis() {
  m_StartDesktop = GetDesktop();
  if (m_Process) {
    // A rank that is already running: listen to it and hand it its task.
    m_EngineStarted = true;
    // Listening starts before the task is sent, so the engine's answers have a reader from the
    // start.
    m_SourceID = CMessagePump::Get().AddSource(m_Process->GetRecordFd(), [this] { OnPipeReadable(); });
    StartNextRun();
    return true;
  }
  const bool prepared = PrepareAnalysis();
  // A stop that came while the input was being prepared (a message pumped,
  // a callback) has ended the run: its reason stands and no engine starts.
  if (m_Finished) return true;
  if (!prepared) {
    // A reason already set while preparing is more exact, so the general text is used only when
    // there is none.
    if (m_ErrorText.empty()) m_ErrorText = L"The solver input could not be prepared.";
    return false;
  }
  std::vector<std::string> args;
  GetEngineArguments(args);
  for (const std::string& a : GetEngineExtraArguments()) args.push_back(a);
  std::string error;
  m_Process = CEngineProcess::Start(GetEngineProgram(), args, error);
  if (!m_Process) {
    m_ErrorText = AString::FromUtf8("The engine could not be started: " + error);
    return false;
  }
  m_EngineStarted = true;
  m_SourceID = CMessagePump::Get().AddSource(m_Process->GetRecordFd(), [this] { OnPipeReadable(); });
  return true;
}

void EngineRun::NotifyClientsOnCompletion() {
  if (ISimulationCallback* cb = GetSimulationCallback())
    cb->NotifyOnCompletion(m_Instance, m_Key, m_Status, m_RunID, nullptr);
}

// The timer, the pipe source and the pending messages go before the process does. Each of them
// leads back to this run, and a message left in the queue would run on a destroyed object. A
// second call finds the handles cleared and does nothing to the engine.
void EngineRun::ShutDownEngine(bool kill) {
  CMessagePump& pump = CMessagePump::Get();
  if (m_CleanStopTimer != 0) {
    pump.KillTimer(m_CleanStopTimer);
    m_CleanStopTimer = 0;
  }
  if (m_SourceID != 0) {
    pump.RemoveSource(m_SourceID);
    m_SourceID = 0;
  }
  pump.RemoveMessagesOf(this);
  if (!m_Process) return;
  const int grace = m_Manager ? m_Manager->GetEngineGraceTimeMs() : 2000;
  if (kill) m_Process->Terminate(grace);
  else m_Process->Shutdown(grace);
  m_Process.reset();
}

bool EngineRun::HasPauseResume() const {
  return m_Process && m_Process->CanPause() && !m_Finished;
}

void EngineRun::OnPause() {
  if (HasPauseResume()) m_Process->Pause();
}

void EngineRun::OnResume() {
  if (m_Process) m_Process->Resume();
}

bool EngineRun::IsPaused() const { return m_Process && m_Process->IsPaused(); }

// Job runs are left out, so CleanStopSimulation ends them through StopSimulation instead.
bool EngineRun::HasCleanStop() const { return m_Process && !m_Finished && !IsJobRun(); }

void EngineRun::OnCleanStop() {
  if (!HasCleanStop() || m_CleanStopRequested) return;
  // A paused engine could not hear the request.
  if (m_Process->IsPaused()) m_Process->Resume();
  // Stays false when the request could not be sent. CleanStopSimulation sees that and stops the
  // run the ordinary way.
  m_CleanStopRequested = m_Process->Send(engine::k_CleanStop, std::string());
}

// The status is set to an end status first, so AnalysisIsDone keeps kRunFailed. Shutting down also
// drops the records still queued from an engine that no longer keeps to the protocol.
void EngineRun::FailOnProtocol(const AString& why) {
  m_ErrorText = why;
  m_Status = kRunFailed;
  ShutDownEngine(true);
  if (m_Manager) m_Manager->AnalysisIsDone(this);
}

// Returns the full path of the first reported result that is not a regular file, or an empty
// string when all are there or none was reported.
std::string EngineRun::FindMissingResult() const {
  if (m_ReportedResults.empty()) return std::string();
  std::string dir = GetResultsDirectory().ToUtf8();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  for (const std::string& r : m_ReportedResults) {
    struct stat st{};
    if (stat((dir + r).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return dir + r;
  }
  return std::string();
}

namespace {
// A result path the engine may report: relative, inside the results folder.
bool IsResultPathInside(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return false;
  size_t pos = 0;
  // The comparison is <= so that a trailing slash is seen. For "mesh/" the second round starts at
  // 5, the length, finds an empty part and refuses the path; "mesh/a.dat" passes with the parts
  // "mesh" and "a.dat".
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(pos, end - pos);
    if (part.empty() || part == "." || part == "..") return false;
    pos = end + 1;
  }
  return true;
}
}  // namespace

// Reads what the pipe holds and posts each record as a message rather than handling it here. The
// messages are owned by this run, so ShutDownEngine can withdraw them. The end of the pipe is
// posted last, so every record read before it is handled first.
void EngineRun::OnPipeReadable() {
  if (!m_Process) return;
  std::vector<engine::Record> records;
  std::string error;
  CEngineProcess::ReadState state = m_Process->ReadRecords(records, error);
  CMessagePump& pump = CMessagePump::Get();
  // Captured separately because DeleteRetiredRuns, at the end of the handler, may delete this run,
  // after which m_Manager could not be read.
  EngineManager* manager = m_Manager;
  for (engine::Record& r : records)
    pump.PostMessage(WM_ENGINE_RECORD, [this, manager, rec = std::move(r)] {
      // While the depth is above 0 a run that ends is retired but not deleted, so `this` is still
      // valid when HandleRecord returns.
      ++manager->m_HandlingDepth;
      // Handlers can nest when a callback pumps messages. Only the outermost one clears the flag,
      // so TakeInSentRecords stays blocked until the first record is finished.
      const bool outer = !m_HandlingRecord;
      m_HandlingRecord = true;
      HandleRecord(rec);
      if (outer) m_HandlingRecord = false;
      --manager->m_HandlingDepth;
      manager->DeleteRetiredRuns();
    }, this);
  if (state == CEngineProcess::k_Open) return;
  // The pipe has ended: no more polling; its end is handled after the records.
  pump.RemoveSource(m_SourceID);
  m_SourceID = 0;
  AString why = state == CEngineProcess::k_Damaged ? AString::FromUtf8(error) : AString();
  pump.PostMessage(WM_ENGINE_RECORD, [this, manager, why, damaged = state == CEngineProcess::k_Damaged] {
    ++manager->m_HandlingDepth;
    if (damaged) {
      // A run that ended in the meantime keeps its outcome, and late damage on the pipe is
      // ignored.
      if (!m_Finished) FailOnProtocol(L"The engine sent a damaged record: " + why);
    } else {
      OnEngineClosed(why);
    }
    --manager->m_HandlingDepth;
    manager->DeleteRetiredRuns();
  }, this);
}

// Handles at once what the engine has sent so far, so that an end already on its way counts before
// a stop by the user. It does nothing inside a record handler, where later records would overtake
// the one still being handled.
void EngineRun::TakeInSentRecords() {
  if (m_HandlingRecord) return;
  CMessagePump& pump = CMessagePump::Get();
  MSG msg;
  // What was read already comes first, then what the pipe holds now.
  while (!m_Finished && pump.TakeMessageOf(this, WM_ENGINE_RECORD, msg)) pump.DispatchMessage(msg);
  // A source id of 0 means the pipe has ended or was never listened to, so there is nothing more
  // to read.
  if (m_Finished || m_SourceID == 0) return;
  OnPipeReadable();
  while (!m_Finished && pump.TakeMessageOf(this, WM_ENGINE_RECORD, msg)) pump.DispatchMessage(msg);
}

void EngineRun::OnEngineClosed(const AString&) {
  // Makes AnalysisIsDone finish a job run for good instead of keeping it for a next task.
  m_ChannelLost = true;
  // A job run's engine may leave between tasks only when told to.
  if (m_Finished || (m_DoneReceived && !IsJobRun())) return;
  // The engine left without telling its end: a crash, a kill, a lost machine.
  std::string how = "running";
  if (m_Process) {
    m_Process->Shutdown(m_Manager ? m_Manager->GetEngineGraceTimeMs() : 2000);
    how = m_Process->DescribeExit();
  }
  m_Status = kRunEngineLost;
  m_ErrorText = AString::FromUtf8("The engine process ended without reporting the end of the run (" + how + ").");
  if (m_Manager) m_Manager->AnalysisIsDone(this);
}

void EngineRun::HandleRecord(const engine::Record& record) {
  // Records may still arrive after the run has ended. They must not change an outcome that has
  // been reported.
  if (m_Finished) return;
  IEngineCallbacks* cb = GetEngineCallbacks();
  switch (record.kind) {
    case engine::k_Progress: {
      double f = engine::DecodeDouble(record.payload);
      // Written as a negated test so that a value that is not a number also becomes 0. Together
      // with the next line this keeps the fraction between 0 and 1.
      if (!(f >= 0)) f = 0;
      if (f > 1) f = 1;
      if (cb) cb->SetProgress(f);
      break;
    }
    case engine::k_MajorText:
      if (cb) cb->SetMajorMessage(AString::FromUtf8(record.payload));
      break;
    case engine::k_Message:
      if (cb) cb->SendQuorraMessage(AString::FromUtf8(record.payload));
      break;
    case engine::k_MessageText: {
      // The callback may replace the text in place. Without callbacks the engine gets its own text
      // back.
      AString packed = AString::FromUtf8(record.payload);
      if (cb) cb->GetQuorraMessageText(packed);
      if (m_Process) m_Process->Send(engine::k_MessageTextAnswer, packed.ToUtf8());
      break;
    }
    case engine::k_LinkCheck: {
      // Without callbacks a link counts as valid. The answer is a single byte, 1 or 0.
      bool valid = true;
      if (cb) cb->ValidateLink(AString::FromUtf8(record.payload), valid);
      if (m_Process) m_Process->Send(engine::k_LinkAnswer, std::string(1, valid ? '\1' : '\0'));
      break;
    }
    case engine::k_Result:
      if (!IsResultPathInside(record.payload)) {
        FailOnProtocol(AString::FromUtf8("The engine reported a result outside its results folder: '" +
                                         record.payload + "'."));
        break;
      }
      m_ReportedResults.push_back(record.payload);
      break;
    case engine::k_Done: {
      int code = engine::DecodeInt32(record.payload);
      int answer = 0;
      // Set before AnalysisIsDone can run, which uses it to tell the end of a job's task from the
      // loss of its engine.
      m_EngineReportedEnd = true;
      // A run that says it succeeded must have its results where it says.
      const std::string missing = (code == 0 || code == 27) ? FindMissingResult() : std::string();
      if (!missing.empty()) {
        if (m_Manager)
          m_Manager->SetErrorText(this, AString::FromUtf8("The engine reported the result '" + missing +
                                                          "', which is not there: its results are lost."));
        // A reported success with a missing file is treated as a failure from here on. Without
        // callbacks, code 0 becomes 22, is stored as the error code, and AnalysisIsDone turns the
        // running status into kRunEngineError.
        code = 22;
      }
      if (cb) {
        answer = cb->SimulationDone(code);
      } else if (m_Manager) {
        if (code == 13) {
          // This is an end status, so AnalysisIsDone leaves it alone. Any other code that is not 0
          // is stored as the error code, from which AnalysisIsDone derives the status.
          m_Status = kRunStoppedByUser;
          m_ErrorText = k_StoppedByUserText;
        } else if (code != 0) m_Manager->SetErrorCode(this, code);
        m_Manager->AnalysisIsDone(this);
      }
      // Only an answer of 0 marks the end as accepted. OnEngineClosed then takes the closing pipe
      // of a run that is not a job run as expected.
      if (answer == 0) m_DoneReceived = true;
      // The process may be gone already (the run ended): the engine then
      // sees its pipe close, which tells it the same.
      if (m_Process) m_Process->Send(engine::k_DoneAnswer, engine::EncodeInt32(answer));
      break;
    }
    case engine::k_Hello: break;  // a rank's greeting, already read by its launcher
    case engine::k_Profile: {
      CProfileUpdate update;
      // The payload starts with a four-byte integer that Unpack needs along with the rest, so
      // anything shorter is skipped.
      if (record.payload.size() >= 4 && update.Unpack(engine::DecodeInt32(record.payload), record.payload.substr(4)))
        HandleProfileUpdate(update);
      break;
    }
    case engine::k_FileOpen:
    case engine::k_FileRead:
    case engine::k_FileWrite:
    case engine::k_FileState:
    case engine::k_FileCount:
    case engine::k_FileClose:
    case engine::k_FileList: {
      std::string reply;
      if (!HandleFileRecord(record.kind, record.payload, reply))
        reply = engine::EncodeInt32(1) + engine::EncodeInt32(0);  // this run moves no files
      if (m_Process) m_Process->Send(engine::k_FileReply, reply);
      break;
    }
    default:
      // Records meant for the engine coming back: the engine broke the protocol.
      FailOnProtocol(AString::FromUtf8("The engine sent a record of kind " + std::to_string(record.kind) +
                                       " that only the desktop sends."));
      break;
  }
}

// ---- EngineManager --------------------------------------------------------------------

EngineManager::EngineManager(FactoryBase* factory) : QuorraIDServer(id::initialID, false, nullptr), m_Factory(factory) {}

EngineManager::~EngineManager() {
  // Runs end their engines as they go; none may call back into a manager
  // that is halfway gone, so their pending records go first.
  for (auto& r : m_Runs) r->ShutDownEngine(true);
  m_Runs.clear();
  m_Retired.clear();
}

IDesktop* EngineManager::GetDesktop() const { return GetGlobalIDesktop(); }

// Makes the run and hands it to the overload below, which takes ownership when it puts the run
// into m_Runs. runID is set before that call, so after a refusal the caller can still ask for the
// error text by id.
bool EngineManager::Simulate(IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys, bool a, bool b,
                             long& runID, bool c, id::Experiment experiment, const AString& text, long x, long y) {
  DesignInstanceBase* inst = dynamic_cast<DesignInstanceBase*>(instance);
  if (!inst) return false;
  if (!PrepareToSolve(inst->GetIDesign())) return false;
  std::unique_ptr<EngineRun> run(CreateEngineRun(inst, nullptr));
  if (!run) return false;
  runID = run->GetRunID();
  if (!Simulate(run.get(), instance, keys, a, b, false, c, experiment, text, x, y)) return false;
  // The other overload owns the run by now and may even have deleted it, if it ended while
  // starting. Only the pointer is given up here; it must not be followed.
  run.release();
  return true;
}

bool EngineManager::Simulate(EngineRun* run, IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys,
                             bool, bool, bool, bool, id::Experiment, const AString&, long, long) {
  DeleteRetiredRuns();
  if (!run) return false;
  DesignInstanceBase* inst = dynamic_cast<DesignInstanceBase*>(instance);
  // Every run starts here, however it was asked for, and after any save
  // before solving: this is the one place that keeps a run out of a results
  // folder that is not its project's.
  if (AString why; !ResultsFolderIsOwn(inst ? inst : run->GetDesignInstance(), why)) {
    // Recorded although the run never entered m_Runs, so that GetSimulationErrorText can tell why
    // it was refused. The caller still owns the run after this false.
    m_Finished[run->GetRunID()] = {kRunFailed, why, 0};
    return false;
  }
  if (inst) run->SetDesignInstance(inst);
  if (!keys.empty()) run->SetKeys(keys);
  if (!m_NextServer.empty()) {
    // The server chosen for the next run applies to one run only and is cleared once used.
    run->SetRemoteEngineName(m_NextServer);
    m_NextServer.clear();
  }
  m_Runs.emplace_back(run);
  run->SetRunStatus(kRunRunning);
  // The run may be stopped while it prepares (a message pumped meanwhile):
  // it must outlive its own start.
  ++m_HandlingDepth;
  const bool started = run->StartAnalysis();
  if (!started && !run->IsFinished()) {
    // A start that failed must not pass for a success: with no error code set, AnalysisIsDone
    // would turn kRunRunning or kRunCompleted into kRunDone.
    if (!IsEndStatus(run->GetRunStatus()) || run->GetRunStatus() == kRunCompleted) run->SetRunStatus(kRunFailed);
    AnalysisIsDone(run);
  }
  --m_HandlingDepth;
  DeleteRetiredRuns();
  // True means the run was accepted, even if it could not start. Its status and error text tell
  // how it ended.
  return true;
}

// Looks among the tracked runs first and then in the recorded outcomes. An unknown id gives
// kRunFailed, which is an end status, so WaitForRun cannot wait forever on one.
RunStatusType EngineManager::GetSimulationRunStatus(long runID) const {
  if (EngineRun* r = FindEngineRun(runID)) return r->GetRunStatus();
  auto it = m_Finished.find(runID);
  return it == m_Finished.end() ? kRunFailed : it->second.status;
}

AString EngineManager::GetSimulationErrorText(long runID) const {
  if (EngineRun* r = FindEngineRun(runID)) return r->GetErrorText();
  auto it = m_Finished.find(runID);
  return it == m_Finished.end() ? AString() : it->second.errorText;
}

int EngineManager::GetSimulationErrorCode(long runID) const {
  if (EngineRun* r = FindEngineRun(runID)) return r->GetErrorCode();
  auto it = m_Finished.find(runID);
  return it == m_Finished.end() ? 0 : it->second.errorCode;
}

void EngineManager::SetErrorText(EngineRun* run, const AString& text) {
  if (run) run->SetErrorText(text);
}

void EngineManager::SetErrorCode(EngineRun* run, int code) {
  if (run) run->SetErrorCode(code);
}

bool EngineManager::IsSimulating(const IDesignInstance* instance, long setupID) const {
  return GetSimulatingEngineID(instance, setupID) != id::invalidID;
}

bool EngineManager::IsSimulating(const IDesign* design) const {
  for (const auto& r : m_Runs)
    if (!r->IsFinished() && r->GetDesignInstance() && r->GetDesignInstance()->GetIDesign() == design) return true;
  return false;
}

// A run can carry several keys, and one key of the setup is enough. The answer is the first
// unfinished run that matches.
long EngineManager::GetSimulatingEngineID(const IDesignInstance* instance, long setupID) const {
  for (const auto& r : m_Runs) {
    if (r->IsFinished() || static_cast<const IDesignInstance*>(r->GetDesignInstance()) != instance) continue;
    for (const SolutionVariationKey& k : r->GetKeys())
      if (k.GetSetupID() == setupID) return r->GetRunID();
  }
  return id::invalidID;
}

EngineRun* EngineManager::FindEngineRun(long runID) const {
  for (const auto& r : m_Runs)
    if (r->GetRunID() == runID) return r.get();
  return nullptr;
}

EngineRun* EngineManager::FindEngineRunByJobAndTaskID(long jobID, long taskID) const {
  for (const auto& r : m_Runs)
    if (r->GetJobID() == jobID && r->GetTaskID() == taskID) return r.get();
  return nullptr;
}

std::vector<EngineRun*> EngineManager::GetTrackedRuns() const {
  std::vector<EngineRun*> out;
  for (const auto& r : m_Runs) out.push_back(r.get());
  return out;
}

// Settles the status, tells the clients and lets go of the run. A job run whose engine reported
// the end of a task over a live channel stays tracked, and its engine is kept for the next task.
void EngineManager::AnalysisIsDone(EngineRun* run) {
  if (!run || run->m_Finished) return;
  if (!IsEndStatus(run->GetRunStatus()) || run->GetRunStatus() == kRunCompleted)
    run->SetRunStatus(run->GetErrorCode() != 0 ? kRunEngineError : kRunDone);
  if (run->IsJobRun() && run->m_EngineReportedEnd && !run->m_ChannelLost &&
      run->GetRunStatus() != kRunStoppedByUser) {
    // One task of a job is over; its engine waits for the next one.
    ++m_HandlingDepth;
    run->NotifyClientsOnCompletion();
    if (!run->m_Finished) run->PostEndOfRunMessage();
    // The next task is sent only after the clients have been told of this one, since StartNextRun
    // sets the status back to running. Both checks are repeated because the notification may have
    // ended the run.
    if (!run->m_Finished && run->m_NextTaskPending) run->StartNextRun();
    --m_HandlingDepth;
    return;
  }
  // Set before the callbacks, so a nested call from one of them returns at the first test and the
  // clients are told once.
  run->m_Finished = true;
  run->OnAnalysisEnd();
  run->NotifyClientsOnCompletion();
  run->PostEndOfRunMessage();
  CleanupTracking(run);
}

// The outcome is copied to m_Finished before the run leaves m_Runs, so a query by id finds an
// answer in one place or the other. The run is retired and not deleted, as the caller may be one
// of its methods.
void EngineManager::CleanupTracking(EngineRun* run) {
  auto it = std::find_if(m_Runs.begin(), m_Runs.end(), [&](const auto& r) { return r.get() == run; });
  if (it == m_Runs.end()) return;
  run->m_Finished = true;
  run->ShutDownEngine(false);
  m_Finished[run->GetRunID()] = {run->GetRunStatus(), run->GetErrorText(), run->GetErrorCode()};
  m_Retired.push_back(std::move(*it));
  m_Runs.erase(it);
}

bool EngineManager::EndRunByUser(long runID, bool kill) {
  EngineRun* run = FindEngineRun(runID);
  if (!run || run->IsFinished()) return false;
  // The run stays until this is over, whatever its records do.
  ++m_HandlingDepth;
  // An end the engine reported before the stop counts: the run ends as the
  // engine said (after its last point: its results are whole). A job run's
  // tasks are its sweep's to account for.
  if (!run->IsJobRun()) run->TakeInSentRecords();
  const bool stopped = !run->IsFinished();
  if (stopped) {
    // A kill overrides an earlier clean stop, while a plain stop leaves k_Clean in place. A clean
    // stop whose wait ran out is thus still known as one.
    if (kill || run->m_UserStop == EngineRun::UserStop::k_None) run->m_UserStop = EngineRun::UserStop::k_Abort;
    if (kill) run->m_EngineReportedEnd = false;
    run->SetRunStatus(kRunStoppedByUser);
    run->SetErrorText(k_StoppedByUserText);
    run->ShutDownEngine(kill);
    AnalysisIsDone(run);
  }
  --m_HandlingDepth;
  DeleteRetiredRuns();
  // False also when the engine's own end arrived first; the run then keeps the result the engine
  // reported.
  return stopped;
}

bool EngineManager::AbortSimulations(long runID) { return EndRunByUser(runID, true); }

bool EngineManager::StopSimulation(long runID) { return EndRunByUser(runID, false); }

// Asks the engine to end by itself and sets a timer in case it does not. A repeated call answers
// true without a second timer, and a run that cannot be asked is stopped at once.
bool EngineManager::CleanStopSimulation(long runID) {
  EngineRun* run = FindEngineRun(runID);
  if (!run || run->IsFinished()) return false;
  if (run->m_UserStop == EngineRun::UserStop::k_None) run->m_UserStop = EngineRun::UserStop::k_Clean;
  if (run->IsCleanStopRequested()) return true;
  if (run->HasCleanStop()) run->OnCleanStop();
  if (!run->IsCleanStopRequested()) return StopSimulation(runID);
  // The engine ends after its point; one that does not is ended.
  run->m_CleanStopTimer = CMessagePump::Get().SetTimer(static_cast<unsigned>(m_CleanStopWaitMs), [this, runID] {
    // Looked up again by id, since the run may have ended and been deleted while the timer was
    // running.
    EngineRun* r = FindEngineRun(runID);
    if (!r) return;
    CMessagePump::Get().KillTimer(r->m_CleanStopTimer);
    // Cleared so that ShutDownEngine, reached through StopSimulation, does not kill the same timer
    // again.
    r->m_CleanStopTimer = 0;
    ++m_HandlingDepth;
    StopSimulation(runID);
    --m_HandlingDepth;
    DeleteRetiredRuns();
  });
  return true;
}

namespace {
// Collects ids and not pointers, because stopping one run changes m_Runs and may delete runs
// before their turn comes.
template <class Pred>
std::vector<long> RunIDsWhere(const std::vector<EngineRun*>& runs, Pred pred) {
  std::vector<long> ids;
  for (EngineRun* r : runs)
    if (!r->IsFinished() && pred(*r)) ids.push_back(r->GetRunID());
  return ids;
}
}  // namespace

bool EngineManager::CleanStopSimulations(const std::vector<long>& runIDs) {
  bool any = false;
  // The call stands to the left of || so that every run is asked, even after one has answered
  // true.
  for (long id : runIDs) any = CleanStopSimulation(id) || any;
  return any;
}

bool EngineManager::CleanStopSimulations() {
  return CleanStopSimulations(RunIDsWhere(GetTrackedRuns(), [](const EngineRun&) { return true; }));
}

bool EngineManager::CleanStopSimulations(const IDesignInstance* instance) {
  return CleanStopSimulations(RunIDsWhere(GetTrackedRuns(), [&](const EngineRun& r) {
    return static_cast<const IDesignInstance*>(r.GetDesignInstance()) == instance;
  }));
}

bool EngineManager::CleanStopSimulations(const IDesign* design) {
  return CleanStopSimulations(RunIDsWhere(GetTrackedRuns(), [&](const EngineRun& r) {
    return r.GetDesignInstance() && r.GetDesignInstance()->GetIDesign() == design;
  }));
}

bool EngineManager::CleanStopSimulations(const IDesignInstance* instance, long setupID) {
  return CleanStopSimulations(RunIDsWhere(GetTrackedRuns(), [&](const EngineRun& r) {
    if (static_cast<const IDesignInstance*>(r.GetDesignInstance()) != instance) return false;
    for (const SolutionVariationKey& k : r.GetKeys())
      if (k.GetSetupID() == setupID) return true;
    return false;
  }));
}

// id::invalidID stands for all runs. The answer is true when at least one of them is paused
// afterwards.
bool EngineManager::SuspendSimulations(long runID) {
  bool any = false;
  for (EngineRun* r : GetTrackedRuns()) {
    if (runID != id::invalidID && r->GetRunID() != runID) continue;
    if (r->IsFinished() || !r->HasPauseResume()) continue;
    any = (r->Pause() && r->IsPaused()) || any;
  }
  return any;
}

bool EngineManager::ResumeSimulations(long runID) {
  bool any = false;
  for (EngineRun* r : GetTrackedRuns()) {
    if (runID != id::invalidID && r->GetRunID() != runID) continue;
    if (r->IsFinished() || !r->IsPaused()) continue;
    any = (r->Resume() && !r->IsPaused()) || any;
  }
  return any;
}

bool EngineManager::IsSimulatingOnServer(const AString& server) const {
  return IsSimulatingOnServer(nullptr, server);
}

bool EngineManager::IsSimulatingOnServer(const IDesignInstance* instance, const AString& server) const {
  // An empty server name and "Local Machine" mean the same on both sides, so a run without a
  // remote name is found by either.
  const bool local = server.empty() || server == L"Local Machine";
  for (const auto& r : m_Runs) {
    if (r->IsFinished()) continue;
    if (instance && static_cast<const IDesignInstance*>(r->GetDesignInstance()) != instance) continue;
    const AString& name = r->GetRemoteEngineName();
    const bool runLocal = name.empty() || name == L"Local Machine";
    if (local ? runLocal : name == server) return true;
  }
  return false;
}

bool EngineManager::HaveQueuedSimulation() const {
  for (const auto& r : m_Runs)
    if (!r->IsFinished() && r->GetRunStatus() == kRunQueued) return true;
  return false;
}

// Pumping is what delivers the engine's records, so a wait that only slept would never see the run
// end.
RunStatusType EngineManager::WaitForRun(long runID) {
  CMessagePump& pump = CMessagePump::Get();
  while (!IsEndStatus(GetSimulationRunStatus(runID))) pump.PumpMessage(1000);
  return GetSimulationRunStatus(runID);
}

RunStatusType EngineManager::AnalyzeBlocking(IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys,
                                             AString& errorText) {
  long runID = id::invalidID;
  if (!Simulate(instance, keys, false, false, runID, false, 0, AString(), id::invalidID, id::invalidID)) {
    // A run refused where it starts says why by its id.
    errorText = runID == id::invalidID ? AString() : GetSimulationErrorText(runID);
    if (errorText.empty()) errorText = L"The analysis could not be started.";
    return kRunFailed;
  }
  const RunStatusType status = WaitForRun(runID);
  errorText = GetSimulationErrorText(runID);
  return status;
}

RunStatusType EngineManager::AnalyzeBlocking(IDesignInstance* instance, const SolutionVariationKey& key,
                                             AString& errorText) {
  return AnalyzeBlocking(instance, std::vector<SolutionVariationKey>{key}, errorText);
}

// Runs the keys one after another and stops at the first that does not end with kRunDone, leaving
// that run's error text. An empty list gives kRunDone.
RunStatusType EngineManager::AnalyzeBlockingAllKeys(IDesignInstance* instance,
                                                    const std::vector<SolutionVariationKey>& keys, AString& errorText) {
  RunStatusType status = kRunDone;
  for (const SolutionVariationKey& k : keys) {
    status = AnalyzeBlocking(instance, k, errorText);
    if (status != kRunDone) break;
  }
  return status;
}

void EngineManager::AbortSimulations() {
  std::vector<long> ids;
  // The ids are copied first, because each abort removes its run from m_Runs.
  for (const auto& r : m_Runs) ids.push_back(r->GetRunID());
  for (long id : ids) AbortSimulations(id);
}

// Called whenever a handler or a stop is over, but acts only at depth 0, where no method of a
// retired run is still executing. The list is moved out first, so m_Retired is already empty while
// the runs are destroyed.
void EngineManager::DeleteRetiredRuns() {
  if (m_HandlingDepth > 0) return;
  std::vector<std::unique_ptr<EngineRun>> retired = std::move(m_Retired);
  m_Retired.clear();
  retired.clear();
}

// A project "Amp" in "/work" gives "/work/" followed by the path part made from "Amp.kresults". A
// project without a directory gives an empty text, on which GetResultsDirectory falls back to the
// run's own folder.
AString GetProjectResultsDirectory(const IProject* project) {
  if (!project || project->GetDirectory().empty()) return AString();
  AString dir = project->GetDirectory();
  if (!dir.EndsWith(L"/")) dir += L"/";
  return dir + NameAsPathPart_G(project->GetName() + L".kresults");
}
