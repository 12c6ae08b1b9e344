// The desktop's simulation-job service: distributed solves run one job per
// machine, each job working on one task at a time.
//
// Jobs start through Open MPI's mpirun, the launcher users already run on
// their clusters, one rank per job: StartJobs runs, for every job it is
// given, its own `mpirun -np 1 <engine> --distributed <socket> --slot <i>
// --run-dir <folder>` (an argument vector, no shell; i is the job's place in
// the list), so that one rank that dies (and mpirun ending its job for it)
// costs only that job's machine. Each rank connects back over its
// job's Unix socket, greets with its rank (0), host and process id, and then
// speaks the engine record protocol over the socket
// (host/engine/EngineProtocol.h). The socket is made where its name fits
// the 107 bytes a socket's name may have whatever the work folder's path:
// in a new folder (mode 0700; the socket 0600) of its own inside a folder of
// the user's alone, "$XDG_RUNTIME_DIR/kessel" when that runtime folder is the
// user's alone, else "/tmp/kessel-<uid>", or, when another user made that
// first or it is a link, a new "/tmp/kessel-<uid>-XXXXXX" itself (in the
// work folder only when none can be had). Each folder is checked as it was
// opened (never by its name again) and the new one made inside it; a socket
// that did not come to be in the new folder, held open meanwhile, is
// refused. Socket and folder are removed as soon as the rank has greeted or
// its launch has failed.
// For every rank that connected in time the job's engine manager makes the
// product's run (CreateJobEngineRun), which adopts the connection and gets
// the job's task; the job's result is 5004. A rank that has not connected
// within the time limit, or a launch that fails, gives its job another code
// (5005, 5006), and GetLastStartError says why.
//
//   SimulationJobService& service = *desktop->GetSimulationJobManager();
//   SimulationJob* job = service.CreateJob(L"Distributed P : D : S : 0");
//   job->SetLaunch(engineManager, instance, workDir);
//   job->GetNewTask()->AddTaskInfo(projectPath, instanceID, setupID, L"Nominal", {solutionID}, false, false, false);
//   std::map<long, long> results;
//   bool all = service.StartJobs({job}, results);      // results[job id] == 5004
//   if (!all) report(service.GetLastStartError());      // e.g. the launcher is missing
//   ...
//   service.ReleaseJobs({job->GetJobID()});             // ends the rank and its mpirun
//
// A job's mpirun that ends while its job is still held (its rank killed, a
// machine lost) is reaped at once from the desktop's message pump: no
// zombie is left until the job is released.
//
// Ending: ReleaseJobs ends the runs of the jobs, tells each rank to leave and
// waits a grace time for its mpirun to end; then SIGTERM (mpirun passes it on
// to its rank), SIGKILL, and mpirun is reaped. The rank process itself is
// held from its greeting on (a pidfd), so it is signalled only while it is
// that very process, never a later one that got its number; the job's run
// gets a copy of that hold, through which it pauses (SIGTSTP) and resumes
// (SIGCONT) the rank (EngineManager::SuspendSimulations). Aborting
// (AbortLaunch) does the same at once. The sample engine ends a rank's
// worker with the rank (parent-death signal).
//
// The mpirun program and its extra arguments are host settings
// (EngineSettings.h), never project data.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/plinth/AString.h"

class DesignInstanceBase;
class EngineManager;

inline constexpr long k_JobStarted = 5004;
inline constexpr long k_JobNotConnected = 5005;
inline constexpr long k_JobLaunchFailed = 5006;

class SimulationTask {
public:
  explicit SimulationTask(long id) : m_ID(id) {}
  long GetTaskID() const { return m_ID; }
  // What the task solves.
  void AddTaskInfo(const AString& projectPath, long instanceID, long setupID, const AString& variation,
                   const std::vector<long>& solutionIDs, bool, bool, bool);
  const AString& GetProjectPath() const { return m_ProjectPath; }
  long GetInstanceID() const { return m_InstanceID; }
  long GetSetupID() const { return m_SetupID; }
  const AString& GetVariation() const { return m_Variation; }
  const std::vector<long>& GetSolutionIDs() const { return m_SolutionIDs; }

private:
  long m_ID;
  AString m_ProjectPath;
  long m_InstanceID = -1;
  long m_SetupID = -1;
  AString m_Variation;
  std::vector<long> m_SolutionIDs;
};

class SimulationJob {
public:
  SimulationJob(long id, const AString& name) : m_ID(id), m_Name(name) {}
  long GetJobID() const { return m_ID; }
  const AString& GetName() const { return m_Name; }
  // The job's task, made at the first call.
  SimulationTask* GetNewTask();
  SimulationTask* GetTask() const { return m_Task.get(); }
  // Where the job's run comes from: the engine manager that makes it, the
  // design instance it solves, and the work folder (the run's solver-input
  // folder, where mpirun's log goes too).
  void SetLaunch(EngineManager* manager, DesignInstanceBase* instance, const AString& workDir) {
    m_Manager = manager;
    m_Instance = instance;
    m_WorkDir = workDir;
  }
  EngineManager* GetEngineManager() const { return m_Manager; }
  DesignInstanceBase* GetDesignInstance() const { return m_Instance; }
  const AString& GetWorkDirectory() const { return m_WorkDir; }

private:
  long m_ID;
  AString m_Name;
  std::unique_ptr<SimulationTask> m_Task;
  EngineManager* m_Manager = nullptr;
  DesignInstanceBase* m_Instance = nullptr;
  AString m_WorkDir;
};

class SimulationJobService {
public:
  SimulationJobService();
  virtual ~SimulationJobService();
  SimulationJobService(const SimulationJobService&) = delete;
  SimulationJobService& operator=(const SimulationJobService&) = delete;

  // A new job (owned by the service until ReleaseJobs).
  virtual SimulationJob* CreateJob(const AString& name);
  // Starts the jobs, each with its own mpirun (the first job's manager,
  // instance and work folder serve them all); `results` gets a code per job
  // id (5004 started). True when every job started.
  virtual bool StartJobs(const std::vector<SimulationJob*>& jobs, std::map<long, long>& results);
  // Why the last StartJobs left jobs unstarted (the launcher not found and
  // where it was looked for, a rank that did not connect, ...); empty when
  // every job started.
  virtual AString GetLastStartError() const { return m_LastStartError; }
  // The machine a job runs on: the host its rank reported and the job's
  // place in its StartJobs list ("host:slot"); empty for a job that has none.
  virtual AString GetJobMachineName(long jobID) const;
  // Ends the jobs (their runs, ranks and mpiruns) and forgets them.
  virtual void ReleaseJobs(const std::vector<long>& jobIDs);
  // Ends the launch of a job (its rank and mpirun) at once.
  virtual void AbortLaunch(long jobID);

  SimulationJob* FindJob(long jobID) const;
  // The processes of a job's launch: its mpirun and its rank (mpirun's
  // child, found from the socket's peer, never from what the rank says);
  // -1 / empty when unknown.
  pid_t GetLauncherPid(long jobID) const;
  std::vector<pid_t> GetRankPids(long jobID) const;

  // How long ranks may take to connect [ms] (default 20000), and how long an
  // ending launch may take before it is killed [ms] (default 3000).
  void SetConnectTimeoutMs(int ms) { m_ConnectTimeoutMs = ms; }
  void SetGraceTimeMs(int ms) { m_GraceMs = ms; }

  // Tests: the shared temporary folder in which the user's socket folder is
  // made ("/tmp" when empty), and what binds a job's socket to its path
  // (bind(2) when empty; 0, or -1 with errno).
  void SetSharedTempFolderForTesting(const std::string& folder) { m_SharedTempFolder = folder; }
  void SetSocketBindForTesting(std::function<int(int fd, const std::string& path)> bind) {
    m_BindForTesting = std::move(bind);
  }

  struct SocketFolder;

private:
  struct Launch;
  Launch* LaunchOf(long jobID) const;
  // Has the pump reap a launch's mpirun as soon as it ends / stops that.
  void WatchLauncher(Launch* launch);
  void UnwatchLauncher(Launch* launch);
  // Ends launches together: each is told nothing more, its mpirun gets the
  // grace time (none when aborting), then the signals; all are waited for.
  void EndLaunches(const std::vector<Launch*>& launches, bool abort);

  long m_NextJobID = 1;
  long m_NextTaskID = 1;
  std::map<long, std::unique_ptr<SimulationJob>> m_Jobs;
  std::vector<std::unique_ptr<Launch>> m_Launches;
  int m_ConnectTimeoutMs = 20000;
  int m_GraceMs = 3000;
  AString m_LastStartError;
  std::string m_SharedTempFolder;
  std::function<int(int, const std::string&)> m_BindForTesting;
};

// The desktop's service (one per process).
SimulationJobService& GetSimulationJobService();
