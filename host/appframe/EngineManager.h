// The engine framework of the host: an engine manager starts analyses of a
// design on solver engines, tracks its runs by run id, and finishes them.
// Every run is a separate engine process (host/engine) whose records reach
// the run through the desktop's message pump (WM_ENGINE_RECORD), so the
// library sees them on its own thread, one at a time.
//
//   class CMyRun : public EngineRun {                 // the product's run
//     bool PrepareAnalysis() override;                // writes the solver input
//     IEngineCallbacks* GetEngineCallbacks() override { return &m_Callbacks; }
//   };
//   class CMyManager : public EngineManager {
//     EngineRun* CreateEngineRun() override { return new CMyRun(this, SolutionVariationKey()); }
//   };
//   long runID = id::invalidID;
//   manager.Simulate(instance, keys, false, false, runID, false, 0, L"", id::invalidID, id::invalidID);
//   while (!IsEndStatus(manager.GetSimulationRunStatus(runID))) CMessagePump::Get().PumpMessage(1000);
//
// A run's life: CreateEngineRun (owned by the caller) -> Simulate (the
// results-folder check of every run; owned by the manager from a true answer
// on; status 3) -> StartAnalysis
// (PrepareAnalysis, then the engine process) -> engine records -> the done
// record (or the process's end, or an abort) -> AnalysisIsDone: the end
// status, OnAnalysisEnd, NotifyClientsOnCompletion, PostEndOfRunMessage,
// CleanupTracking (the engine is ended and reaped; the run's final status,
// error text and code stay queryable by run id). A finished run object is deleted at the
// next safe point: never while one of its own records is being handled, nor
// while it is being started (a stop that reaches the manager from inside
// PrepareAnalysis ends the run there, and no engine starts for it).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/IDServer.h"
#include "host/resultstore/SolutionVariationKey.h"

class CEngineProcess;
class CProfileUpdate;
class DesignInstanceBase;
class EngineManager;
class FactoryBase;
class IDesign;
class IDesignInstance;
class IDesktop;
class IProject;
class BaseSimulationSetup;
namespace engine {
struct Record;
}

namespace id {
// A parametric experiment (0: the nominal analysis).
using Experiment = long;
}  // namespace id

class IEngineManager {
public:
  virtual ~IEngineManager() = default;
  // An interface of the manager by id, converted to that exact type (32: the
  // field engine manager); null when it has none.
  virtual void* GetInterface(int id) = 0;
};

// Run states.
enum RunStatusType : int {
  kRunCompleted = 0,        // ended (a distributed job: created, no task yet)
  kRunNotResponding = 1,    // the engine stopped answering
  kRunQueued = 2,
  kRunRunning = 3,
  kRunError = 4,            // failed (older engines)
  kRunEngineError = 6,      // the engine reported an error
  kRunWaiting = 7,          // waiting for its next task, engine still there
  kRunDone = 8,             // finished successfully
  kRunEngineLost = 9,       // the engine went away (crash, failed to start a job)
  kRunStoppedByUser = 10,
  kRunFailed = 11,
};
// True for the states in which a run has ended.
bool IsEndStatus(RunStatusType status);

// Told when a run it was given to has ended.
class ISimulationCallback {
public:
  virtual ~ISimulationCallback() = default;
  virtual void NotifyOnCompletion(IDesignInstance* instance, const SolutionVariationKey& key, RunStatusType status,
                                  long engineRunID, void* data) = 0;
};

// The engine's callback object, supplied by the product's run: the engine
// records of a run arrive here, one call per record.
class IEngineCallbacks {
public:
  virtual ~IEngineCallbacks() = default;
  virtual void SetProgress(double fraction) = 0;
  virtual void SetMajorMessage(const AString& text) = 0;
  virtual void SendQuorraMessage(const AString& packedMessage) = 0;
  // Puts the message's text into the packed message.
  virtual void GetQuorraMessageText(AString& packedMessage) = 0;
  virtual void ValidateLink(const AString& packedLink, bool& valid) = 0;
  // The engine's end with its code; 1 holds the end back (the engine asks again).
  virtual int SimulationDone(int engineCode) = 0;
};

// The progress a run shows: a value and a major text.
class CRunProgressDisplay {
public:
  // Told of every change (the demo prints them): run id, value, major text.
  using Listener = std::function<void(long runID, double fraction, const AString& majorText)>;

  explicit CRunProgressDisplay(long runID) : m_RunID(runID) {}
  void SetProgressValue(double fraction, const AString& text);
  void SetMajorText(const AString& text);
  double GetProgressValue() const { return m_Value; }
  const AString& GetMajorText() const { return m_Major; }
  // Every value shown, in order.
  const std::vector<double>& GetProgressHistory() const { return m_History; }
  // Installs the process-wide listener; answers the one it replaces.
  static Listener SetListener(Listener listener);

private:
  long m_RunID;
  double m_Value = 0;
  AString m_Major;
  std::vector<double> m_History;
};

class EngineRun {
public:
  EngineRun(EngineManager* manager, DesignInstanceBase* instance, IDesktop* desktop, const SolutionVariationKey& key);
  EngineRun(EngineManager* manager, const SolutionVariationKey& key);
  virtual ~EngineRun();
  // A run owns its engine process and its pipes: it is not copied.
  EngineRun(const EngineRun&) = delete;
  EngineRun& operator=(const EngineRun&) = delete;

  EngineManager* GetEngineManager() const { return m_Manager; }
  long GetRunID() const { return m_RunID; }
  DesignInstanceBase* GetDesignInstance() const { return m_Instance; }
  void SetDesignInstance(DesignInstanceBase* instance) { m_Instance = instance; }
  // The instance's desktop, else the one given, else the global one.
  IDesktop* GetDesktop() const;
  RunStatusType GetRunStatus() const { return m_Status; }
  void SetRunStatus(RunStatusType status) { m_Status = status; }
  bool GetSpecialCompletion() const { return m_SpecialCompletion; }
  void SetSpecialCompletion(bool s) { m_SpecialCompletion = s; }
  // End messages for failures only.
  bool GetFailuresOnly() const { return m_FailuresOnly; }
  void SetFailuresOnly(bool f) { m_FailuresOnly = f; }
  const AString& GetRemoteEngineName() const { return m_RemoteEngineName; }
  void SetRemoteEngineName(const AString& name) { m_RemoteEngineName = name; }
  const AString& GetErrorText() const { return m_ErrorText; }
  void SetErrorText(const AString& text) { m_ErrorText = text; }
  int GetErrorCode() const { return m_ErrorCode; }
  void SetErrorCode(int code) { m_ErrorCode = code; }
  // The folder of the run's solver input ("design.data", "ref.data").
  const AString& GetSolverDesignDataPath() const { return m_SolverDesignData; }
  void SetSolverDesignDataPath(const AString& path) { m_SolverDesignData = path; }
  // The first key; all keys of the run in order.
  const SolutionVariationKey& GetKey() const { return m_Key; }
  const std::vector<SolutionVariationKey>& GetKeys() const { return m_Keys; }
  void SetKeys(const std::vector<SolutionVariationKey>& keys);
  // The further keys: variations that remote engines solve for this run.
  const std::vector<SolutionVariationKey>& GetRemoteEngineVariations() const { return m_RemoteVariations; }
  // Handing a job run new variations makes them its next task (StartNextRun).
  void SetRemoteEngineVariations(const std::vector<SolutionVariationKey>& keys) {
    m_RemoteVariations = keys;
    m_NextTaskPending = true;
  }
  long GetJobID() const { return m_JobID; }
  void SetJobID(long id) { m_JobID = id; }
  long GetTaskID() const { return m_TaskID; }
  void SetTaskID(long id) { m_TaskID = id; }
  CRunProgressDisplay& GetProgressDisplay() { return m_Progress; }
  // Set by every engine callback that shows the engine is alive.
  bool GetEngineActivity() const { return m_EngineActivity; }
  void SetEngineActivity(bool active) { m_EngineActivity = active; }
  // The desktop the run started under (its temporary folder holds the
  // run's input); null before StartAnalysis.
  IDesktop* GetDesktopAtStart() const { return m_StartDesktop; }
  // The engine process, null before the start and after the end.
  CEngineProcess* GetEngineProcess() const { return m_Process.get(); }
  bool IsFinished() const { return m_Finished; }
  // Whether an engine ever ran for this run (started or adopted); a run
  // stopped while it was being prepared has had none.
  bool HasEngineStarted() const { return m_EngineStarted; }
  // How the user ended the run: not at all, by a clean stop
  // (CleanStopSimulation, also when the manager then had to end an engine
  // that did not stop), or by an abort (AbortSimulations, StopSimulation).
  // An abort after a clean stop makes it an abort.
  enum class UserStop { k_None, k_Clean, k_Abort };
  UserStop GetUserStop() const { return m_UserStop; }

  // ---- the product's parts
  // Writes the run's input before the engine starts; false fails the run (set
  // the error text).
  virtual bool PrepareAnalysis() { return true; }
  // The engine's arguments: "--run-dir", the solver input folder, "--results",
  // the results folder, "--run-id", the id; the product appends its own.
  virtual void GetEngineArguments(std::vector<std::string>& args) const;
  // The callback object the engine's records go to (null: they are dropped,
  // and the done record ends the run by its code alone).
  virtual IEngineCallbacks* GetEngineCallbacks() { return nullptr; }
  // Told when the run has ended (null: nobody).
  virtual ISimulationCallback* GetSimulationCallback() const { return nullptr; }
  // Called once as the run ends (AnalysisIsDone), its end status set, before
  // its clients are told: the product's last word on its error text (a run
  // stopped by the user naming what it did not solve). Nothing here.
  virtual void OnAnalysisEnd() {}
  // PrepareAnalysis, then the engine process; false (with the error text set)
  // when either fails.
  virtual bool StartAnalysis();
  // Tells the simulation callback of the end.
  virtual void NotifyClientsOnCompletion();
  virtual void PostEndOfRunMessage() {}
  virtual bool AllowEngineTimeoutCheck() const { return true; }

  // ---- the run's own commands (the run's menu)
  // Pause and resume of the engine; false here (a run that offers them
  // answers whether it acted).
  virtual bool Pause() { return false; }
  virtual bool Resume() { return false; }
  // A local engine process can be stopped (SIGSTOP to its process group)
  // and continued (SIGCONT); an adopted rank only when held by its pidfd
  // (CEngineProcess::Pause).
  virtual bool HasPauseResume() const;
  virtual void OnPause();
  virtual void OnResume();
  bool IsPaused() const;
  // A clean stop asks the engine (k_CleanStop) to finish the point it is on,
  // keep its result and end; the manager falls back to ending the engine
  // when it does not (see EngineManager::CleanStopSimulation). A job run
  // has none here: its task is ended by whoever hands out the tasks (the
  // product's run, through MarkCleanStopRequested).
  virtual bool HasCleanStop() const;
  virtual void OnCleanStop();
  bool IsCleanStopRequested() const { return m_CleanStopRequested; }
  // Details of the run on demand; none here.
  virtual bool HasDetails() const { return false; }
  virtual void OnDetails() {}
  // Result files the engine reported (k_Result), relative to the results
  // folder, in order.
  const std::vector<std::string>& GetReportedResults() const { return m_ReportedResults; }

  // ---- distributed jobs
  // A run serving one job of a distributed solve (its job id is set). Such a
  // run keeps its engine (a rank) from task to task: the end of a task that
  // the engine reported itself notifies the run's clients but leaves the run
  // tracked, waiting for its next task; only a lost engine, an abort or
  // CleanupTracking ends it.
  bool IsJobRun() const { return m_JobID >= 0; }
  // The engine reported the end of its current task itself (its done record).
  bool GetEngineReportedEnd() const { return m_EngineReportedEnd; }
  void SetEngineReportedEnd(bool reported) { m_EngineReportedEnd = reported; }
  // Takes over an engine that is already running (a rank that connected);
  // StartAnalysis then only listens to it and hands it its first task.
  void AdoptEngine(std::unique_ptr<CEngineProcess> engine);
  // Hands a job run its next task: the task record with GetTaskArguments
  // goes to the engine, the run is running again (status 3).
  virtual void StartNextRun();
  // The task's arguments as key and value: "setup", "variation" and
  // "solution" of the first remote variation (else of the run's key); the
  // product appends its own.
  virtual void GetTaskArguments(std::vector<std::pair<std::string, std::string>>& args) const;
  // A profile update an engine sent; dropped here.
  virtual void HandleProfileUpdate(const CProfileUpdate& update) {}
  // A file-transfer request of the engine (EngineProtocol.h): fills the
  // reply and answers true when the run serves file transfer; false here.
  virtual bool HandleFileRecord(std::uint8_t kind, const std::string& payload, std::string& reply) { return false; }

  // ---- the framework's parts
  // Ends the engine (kill: at once, else after a grace time for it to leave)
  // and reaps it; drops its pending records. Idempotent.
  void ShutDownEngine(bool kill);
  // The results folder the engine writes into.
  AString GetResultsDirectory() const;

protected:
  // A clean stop that the run asked for in its own way (OnCleanStop): the
  // manager then waits for the run to end (and ends it after the wait).
  void MarkCleanStopRequested() { m_CleanStopRequested = true; }

private:
  friend class EngineManager;
  void OnPipeReadable();
  void HandleRecord(const engine::Record& record);
  void OnEngineClosed(const AString& why);
  // Handles, in order, every record the engine has sent so far (read and
  // queued, or waiting in the pipe) without waiting for more: a stop must
  // not drop an end the engine has already reported. Not while one of the
  // run's own records is being handled.
  void TakeInSentRecords();
  // Ends the run failed with `why` (a record that breaks the protocol).
  void FailOnProtocol(const AString& why);
  // The first reported result that is not a regular file in the results
  // folder; empty when all are there.
  std::string FindMissingResult() const;

  EngineManager* m_Manager;
  long m_RunID;
  DesignInstanceBase* m_Instance = nullptr;
  IDesktop* m_Desktop = nullptr;
  IDesktop* m_StartDesktop = nullptr;
  RunStatusType m_Status = kRunQueued;
  bool m_SpecialCompletion = false;
  bool m_FailuresOnly = false;
  AString m_RemoteEngineName;
  AString m_ErrorText;
  int m_ErrorCode = 0;
  AString m_SolverDesignData;
  SolutionVariationKey m_Key;
  std::vector<SolutionVariationKey> m_Keys;
  std::vector<SolutionVariationKey> m_RemoteVariations;
  long m_JobID = -1;
  long m_TaskID = -1;
  CRunProgressDisplay m_Progress;
  bool m_EngineActivity = false;
  bool m_Finished = false;
  bool m_DoneReceived = false;
  bool m_EngineReportedEnd = false;
  bool m_NextTaskPending = false;
  bool m_ChannelLost = false;
  bool m_CleanStopRequested = false;
  bool m_EngineStarted = false;
  bool m_HandlingRecord = false;
  UserStop m_UserStop = UserStop::k_None;
  unsigned m_CleanStopTimer = 0;
  std::vector<std::string> m_ReportedResults;
  std::unique_ptr<CEngineProcess> m_Process;
  int m_SourceID = 0;
};

class EngineManager : public IEngineManager, public QuorraIDServer {
public:
  explicit EngineManager(FactoryBase* factory);
  ~EngineManager() override;
  EngineManager(const EngineManager&) = delete;
  EngineManager& operator=(const EngineManager&) = delete;

  FactoryBase* GetFactory() const { return m_Factory; }
  // The global desktop.
  IDesktop* GetDesktop() const;
  void* GetInterface(int id) override { return nullptr; }

  // Whether a solve may start for the design (asks to save, say).
  virtual bool PrepareToSolve(IDesign* design) { return true; }
  // One run for the keys: PrepareToSolve, CreateEngineRun, the run-taking
  // Simulate. `runID` gets the new run's id (also when that run is refused
  // at its start). False when refused.
  virtual bool Simulate(IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys, bool, bool,
                        long& runID, bool, id::Experiment experiment, const AString&, long, long);
  // Starts a run made by CreateEngineRun: the manager owns it once this
  // answers true (a run that fails to start still answers true and ends
  // failed); on false the caller keeps it.
  // Every run of every kind starts here (the key-list Simulate after
  // PrepareToSolve and its save, the blocking forms, data-link, mesh-
  // operation, UI-mesh and SPICE runs, the runs of distributed jobs), and
  // here, before anything of it is prepared, a run of a project is refused
  // unless the project's results folder is the project's own
  // (ClaimResultsFolder_G: not another project file's, its owner readable):
  // false, no engine, nothing written; the reason goes to the desktop's
  // message window and stays the refused run id's error text (status 11,
  // GetSimulationErrorText), from which callers take their answer.
  virtual bool Simulate(EngineRun* run, IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys, bool,
                        bool, bool, bool, id::Experiment experiment, const AString&, long, long);

  // Status, error text and code of a tracked or finished run (or of one
  // refused at its start: 11 and the reason); an unknown id gives 11 and "".
  RunStatusType GetSimulationRunStatus(long runID) const;
  AString GetSimulationErrorText(long runID) const;
  int GetSimulationErrorCode(long runID) const;
  void SetErrorText(EngineRun* run, const AString& text);
  void SetErrorCode(EngineRun* run, int code);

  // A run still going that solves the setup for the instance.
  bool IsSimulating(const IDesignInstance* instance, long setupID) const;
  bool IsSimulating(const IDesign* design) const;
  long GetSimulatingEngineID(const IDesignInstance* instance, long setupID) const;
  bool HaveRunningSimulation() const { return !m_Runs.empty(); }
  EngineRun* FindEngineRun(long runID) const;
  EngineRun* FindEngineRunByJobAndTaskID(long jobID, long taskID) const;
  // The product's run for a job of a distributed solve (owned by the
  // caller until Simulate takes it); CreateEngineRun(instance, null) unless
  // the product makes job runs of their own kind here (a local analysis
  // comes through CreateEngineRun(instance, null) as well).
  virtual EngineRun* CreateJobEngineRun(DesignInstanceBase* instance) { return CreateEngineRun(instance, nullptr); }
  // The tracked runs (started, not yet cleaned up), in start order.
  std::vector<EngineRun*> GetTrackedRuns() const;

  // Ends a run: its end status (8, or 6 with an error code, unless set),
  // OnAnalysisEnd, NotifyClientsOnCompletion, PostEndOfRunMessage,
  // CleanupTracking. A job
  // run whose engine reported the end of its task stays tracked (see
  // IsJobRun) and gets its next task when one was handed to it meanwhile.
  virtual void AnalysisIsDone(EngineRun* run);
  // Ends the run's engine and stops tracking the run; its final state stays
  // queryable by run id.
  virtual void CleanupTracking(EngineRun* run);
  // Stops a run at once (status 10, error text "Simulation terminated by
  // user."): the engine is ended and reaped, the run ends. What the engine
  // had sent before is handled first: a run whose engine had already
  // reported its end (the abort came after its last point) ends as the
  // engine reported, and the abort answers false, as for an id that is not
  // running.
  virtual bool AbortSimulations(long runID);
  // Every run.
  virtual void AbortSimulations();
  // Stops a run: the engine is asked to leave (and killed only when it
  // outlasts the grace time), then the run ends with status 10 and the same
  // text as an abort (the product's run may name what was not solved when
  // the stop was a clean stop, OnAnalysisEnd). What the engine had sent is
  // handled first, as for an abort. False for an id that is not running.
  virtual bool StopSimulation(long runID);
  // Asks a run's engine to finish the point it is on and end (the run then
  // ends as the engine reports, its results kept; status 10 when points
  // were left). An engine that cannot be asked (none yet: the run is being
  // prepared), or that has not ended within the clean-stop wait, is ended
  // by StopSimulation; the run still counts as stopped cleanly
  // (GetUserStop). False for an id that is not running.
  virtual bool CleanStopSimulation(long runID);
  // Clean stops of every run; of the runs of an instance; of a design; of
  // an instance's setup; of the listed runs. Each answers whether it
  // stopped any.
  virtual bool CleanStopSimulations();
  virtual bool CleanStopSimulations(const IDesignInstance* instance);
  virtual bool CleanStopSimulations(const IDesign* design);
  virtual bool CleanStopSimulations(const IDesignInstance* instance, long setupID);
  virtual bool CleanStopSimulations(const std::vector<long>& runIDs);
  // Pauses / resumes a run (id::invalidID: every run that can). False when
  // none was paused or resumed.
  virtual bool SuspendSimulations(long runID = id::invalidID);
  virtual bool ResumeSimulations(long runID = id::invalidID);
  // A run still going on the named machine (empty or "Local Machine": this
  // one), of any design or of the instance.
  bool IsSimulatingOnServer(const AString& server) const;
  bool IsSimulatingOnServer(const IDesignInstance* instance, const AString& server) const;
  // A run that waits for its engine to start (status 2).
  bool HaveQueuedSimulation() const;
  // Starts a run for the keys and pumps the desktop's messages until it has
  // ended; answers its end status (11 with `errorText` when it could not
  // start: the reason of a run refused at its start). The one-key form and
  // every key of the list in one run.
  RunStatusType AnalyzeBlocking(IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys,
                                AString& errorText);
  RunStatusType AnalyzeBlocking(IDesignInstance* instance, const SolutionVariationKey& key, AString& errorText);
  // Each key in a run of its own, one after the other; the first status
  // that is not a success (8) ends the list and is answered.
  RunStatusType AnalyzeBlockingAllKeys(IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys,
                                       AString& errorText);
  // Pumps until the run has ended (its end status).
  RunStatusType WaitForRun(long runID);
  virtual void WaitForSimulationsToComplete() {}

  // The machine the next run goes to (empty: this one).
  void SetNextSimulationServer(const AString& server) { m_NextServer = server; }
  const AString& GetSimulationServer() const { return m_NextServer; }
  // How long an ending engine may take before it is killed [ms].
  void SetEngineGraceTimeMs(int ms) { m_GraceMs = ms; }
  int GetEngineGraceTimeMs() const { return m_GraceMs; }
  // How long an engine asked for a clean stop may take to end [ms].
  void SetCleanStopWaitMs(int ms) { m_CleanStopWaitMs = ms; }
  int GetCleanStopWaitMs() const { return m_CleanStopWaitMs; }
  // Deletes the runs that have finished, unless a record is being handled.
  void DeleteRetiredRuns();

protected:
  // The product's run for an instance and setup: CreateEngineRun() here.
  virtual EngineRun* CreateEngineRun(DesignInstanceBase* instance, const BaseSimulationSetup* setup) {
    return CreateEngineRun();
  }
  virtual EngineRun* CreateEngineRun() { return nullptr; }

private:
  friend class EngineRun;
  // AbortSimulations (kill: at once) and StopSimulation.
  bool EndRunByUser(long runID, bool kill);
  struct FinishedRun {
    RunStatusType status;
    AString errorText;
    int errorCode;
  };

  FactoryBase* m_Factory;
  std::vector<std::unique_ptr<EngineRun>> m_Runs;
  std::vector<std::unique_ptr<EngineRun>> m_Retired;
  std::map<long, FinishedRun> m_Finished;
  AString m_NextServer;
  int m_GraceMs = 2000;
  int m_CleanStopWaitMs = 120000;
  int m_HandlingDepth = 0;
};

// The folder an analysis of the project writes its results into: the
// project's folder and name with ".kresults"; empty for an unsaved project.
AString GetProjectResultsDirectory(const IProject* project);
