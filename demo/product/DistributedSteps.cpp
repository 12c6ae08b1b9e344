/*
 * Runs one distributed solve of six frequencies on local slots, with one task made to fail once,
 * and checks that it is retried and the whole still succeeds. The factory's design installs an
 * engine manager that makes the job runs and prints profile items. The solve manager starts the
 * jobs, while the step pumps messages until PrimaryRun has been told that the manager may be
 * released. Settings and engine arguments must be in place before the solve starts and are taken
 * back afterwards.
 */
#include "demo/product/DistributedSteps.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "demo/product/EngineStepDesign.h"
#include "demo/product/StepFiles.h"
#include "demo/product/StepRunFolder.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/Project.h"
#include "host/engine/EngineSettings.h"
#include "host/engine/SimulationJobService.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/SettingsStore.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/MessagePump.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDefaults.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMDesignInstanceBase.h"
#include "kessel/solution/DistributedFreqSolveMgr.h"
#include "kessel/solution/FieldEngineManager.h"

namespace fs = std::filesystem;

namespace {

// The product's engine manager: job runs of distributed solves, and the
// profile items printed as they are issued.
class DistribEngineManager : public FieldEngineManager {
public:
  DistribEngineManager(FactoryBase* f, std::ostream& out) : FieldEngineManager(f), m_Out(out) {}
  // Prints the item and keeps nothing. Names that begin with "Distributed Frequency" are printed
  // as headings, and the others are indented below them.
  bool AddProfileItem(DesignInstanceBase*, long, long, const AString&, const CProfileUpdate& update, int,
                      long*) override {
    const CProfileTask& t = update.GetTask();
    if (t.GetName().StartsWith(L"Distributed Frequency"))
      m_Out << "  profile: " << t.GetName().ToUtf8() << " (" << t.GetInfo().ToUtf8() << ")\n";
    else
      m_Out << "  profile:   " << t.GetName().ToUtf8() << (t.GetInfo().empty() ? "" : ": " + t.GetInfo().ToUtf8())
            << "\n";
    return true;
  }

protected:
  EngineRun* CreateEngineRun(DesignInstanceBase*, const BaseSimulationSetup*) override {
    return new CDistributedFreqJobRun(this, GetFactory());
  }

private:
  std::ostream& m_Out;
};

// The primary run of the sweep: it hears the outcome.
class PrimaryRun : public FieldEngineRun {
public:
  PrimaryRun(FieldEngineManager* m, std::ostream& out) : FieldEngineRun(m, SolutionVariationKey()), m_Out(out) {}
  // Counts as well as prints, so that an outcome reported twice is noticed by the check for
  // exactly one at the end.
  void NotifyDistributedSolveCompletion(bool success) override {
    ++told;
    m_Out << "  primary run told: distributed solve " << (success ? "succeeded" : "failed") << "\n";
  }
  // Only sets flags. The solve manager is not destroyed inside this call but later by the step,
  // once the pump loop has seen released. The parameter hides the field of the same name, hence
  // this->.
  void NotifyReadyToReleaseDistribSolveMgr(bool success) override {
    released = true;
    this->success = success;
  }
  bool released = false;
  bool success = false;
  int told = 0;  // the outcomes heard: one per solve

private:
  std::ostream& m_Out;
};

class DistribDesign : public EngineStepDesign {
public:
  DistribDesign(FactoryBase* f, IProject* p, const AString& name, std::ostream& out) : EngineStepDesign(f, p, name) {
    // Gives this design the printing engine manager, which the step later fetches through
    // GetIEngineManager.
    SetEngineManager(std::make_unique<DistribEngineManager>(f, out));
  }
};

class DistribInstance : public EngineStepInstance<DistribDesign> {
public:
  using EngineStepInstance::EngineStepInstance;
  // The primary run brings the solver input; the ranks read only "ref.data".
  bool FillSimulationData(SimulationDataBase*) override { return false; }
};

class DistribFactory : public FactoryBase {
public:
  explicit DistribFactory(std::ostream& out) : FactoryBase(L"SampleBoard"), m_Out(out) {}
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<DistribDesign>(this, p, name, m_Out);
  }

private:
  std::ostream& m_Out;
};

}  // namespace

bool RunDistributedSolveStep(std::ostream& out, const char* outDir) {
  const StepRunFolder folder(out, outDir, "distributed");
  if (!folder) return false;
  const fs::path& root = folder.Root();
  QuorraDesktop* desktop = folder.Desktop();
  // Three local slots of the distributed pool; the machine configuration is
  // put back as it was afterwards.
  // The step's own settings store (beside its output), so that the user's
  // settings are neither needed nor changed.
  SettingsStore store(AString::FromUtf8((root / "step-settings.txt").string()));
  // The desktop keeps a pointer to a local object. Restore is declared after the store and
  // therefore runs before the store is destroyed, so the pointer is withdrawn in time.
  desktop->SetSettingsStore(&store);
  const AString section = L"MachineConfiguration";
  store.WriteInt(0, section, L"Mode", 2);
  store.WriteInt(0, section, L"MachineCount", 3);
  // The first argument lets mpirun start more processes than it counts slots for, and the other
  // two leave them unbound from particular cores.
  std::vector<std::string> mpirunArgs{"--oversubscribe", "--bind-to", "none"};
  // Open MPI refuses to start as root without this argument.
  if (geteuid() == 0) mpirunArgs.push_back("--allow-run-as-root");
  SetMpirunArguments(mpirunArgs);
  // The third frequency fails on its first machine: it is retried on another.
  SetEngineExtraArguments({"--fail-task-once", "2"});
  // Put back on every way out (the objects made below go first).
  struct Restore {
    QuorraDesktop* desktop;
    ~Restore() {
      SetEngineExtraArguments({});
      SetMpirunArguments({});
      desktop->SetSettingsStore(nullptr);
    }
  } restore{desktop};

  DistribFactory factory(out);
  QuorraProject project(L"Antenna", AString(), desktop);
  // The design is held here and not added to the project, so it must be released before the
  // project is.
  auto design = std::make_unique<DistribDesign>(&factory, &project, L"Patch", out);
  auto* instance =
      static_cast<DistribInstance*>(design->AddInstance(std::make_unique<DistribInstance>(design.get(), L"Patch")));
  // A failed save is kept in ok: the solve is then not started, but the report is still printed.
  bool ok = project.Save(AString::FromUtf8((root / "Antenna.kproj").string()));
  auto* manager = dynamic_cast<FieldEngineManager*>(design->GetIEngineManager());
  PrimaryRun primary(manager, out);
  primary.SetDesignInstance(instance);
  const fs::path input = root / "primary-input";
  std::error_code ec;
  fs::create_directories(input, ec);
  std::string why;
  if (ec) {
    out << "  cannot create the folder " << input.string() << ": " << ec.message() << "\n";
    return false;
  }
  // A reference file with an empty block is enough here. It has to exist, and its folder be known
  // to the primary run, before it is copied for the distributed solve.
  if (!WriteTextFile_G(input / "ref.data", "$begin 'RefFiles'\n$end 'RefFiles'\n", why)) {
    out << "  " << why << "\n";
    return false;
  }
  primary.SetSolverDesignDataPath(AString::FromUtf8(input.string()));

  const AString base = LongFileName::MakeItDirectory(desktop->GetTempDirectory());
  LFN_CreateDirectoryAndParents(base);
  // The path is kept so that the step can check, after the manager is gone, that the folder went
  // with it.
  const AString temp = QuotMakeUniqueDirectory(base);
  // Tasks count from 0, so the argument 2 given to --fail-task-once above means 2.45 GHz. The two
  // flag vectors below hold one entry per frequency and must change with this list.
  const std::vector<double> freqs{1e9, 2e9, 2.45e9, 3e9, 4e9, 5e9};
  auto mgr = std::make_unique<CDistributedFreqSolveMgr>(instance, &primary, temp, AString(), freqs,
                                                        std::vector<bool>(6, true), std::vector<bool>(6, false), 0, 0,
                                                        L"Setup1", 1, 1, AString(), 1, 0, L"Nominal", true, 0);
  // The message window may already hold older messages; only those from this index on belong to
  // this step.
  const size_t messagesBefore = GetAppMessageManager()->GetMessageWindow().size();
  // The failure's own words (error 30000/152), the step's last line.
  auto sayErrors = [&] {
    const auto& window = GetAppMessageManager()->GetMessageWindow();
    for (size_t i = messagesBefore; i < window.size(); ++i)
      if (window[i].message.GetLibrary() == 30000 && window[i].message.GetNumber() == 152)
        out << "  " << window[i].text.ToUtf8() << "\n";
  };
  ok = ok && mgr->CopyRefDataFileForNonPrimaryDistribSolve();
  out << "  6 frequencies (1 to 5 GHz), all at once, on 3 local mpirun slots\n";
  // The reference file is copied before this call, and if the copy or the save failed the solve is
  // not started at all.
  const bool started = ok && mgr->StartSolve();
  ok = started;
  for (const auto& [id, job] : mgr->GetJobInfoMap())
    out << "  job " << id << " \"" << GetSimulationJobService().FindJob(id)->GetName().ToUtf8() << "\" on "
        << GetSimulationJobService().GetJobMachineName(id).ToUtf8() << ": " << job.mTaskName.ToUtf8() << "\n";
  out << "  queued:";
  for (const AString& t : mgr->GetQueuedTasknames()) out << " " << t.ToUtf8();
  out << "\n";
  // The outcome arrives while messages are being pumped, so the step has to pump and not just
  // sleep. The loop gives up after 60000 ms.
  IPumpClock& clock = GetPumpClock();
  const std::int64_t end = clock.NowMs() + 60000;
  while (ok && !primary.released && clock.NowMs() < end) CMessagePump::Get().PumpMessage(20);
  // A solve that never started is not reported as a timeout; its own error is printed at the end.
  if (started && !primary.released) {
    out << "  the distributed solve did not end in time\n";
    ok = false;
  }
  const auto& window = GetAppMessageManager()->GetMessageWindow();
  // Counts this step's retry messages. One failure was forced, so exactly one is expected: none
  // would mean the failure did not happen, and more would mean another task failed too.
  size_t retries = 0;
  for (size_t i = messagesBefore; i < window.size(); ++i)
    if (window[i].message.GetLibrary() == 30000 && window[i].message.GetNumber() == 155) {
      ++retries;
      out << "  retry: " << window[i].text.ToUtf8() << "\n";
    }
  out << "  tasks left " << mgr->GetTasksLeft() << ", retries " << retries << ", final status "
      << (primary.success ? "success" : "failure") << "\n";
  if (primary.told != 1) out << "  the primary run heard the outcome " << primary.told << " times, not once\n";
  ok = ok && primary.success && retries == 1 && mgr->GetTasksLeft() == 0 && primary.told == 1;
  // The manager was given the instance and the primary run, so it goes before both. The folder
  // check comes after this because it tests what the release leaves on disk.
  mgr.reset();
  out << "  manager released; temporary folder " << (LFN_Exists(temp) ? "left behind" : "removed") << "\n";
  ok = ok && !LFN_Exists(temp);
  if (!started) sayErrors();

  SetEngineExtraArguments({});
  SetMpirunArguments({});
  // The design is released while the settings store is still set. Restore then repeats the
  // clearing on return, which changes nothing more.
  design.reset();
  desktop->SetSettingsStore(nullptr);
  return ok;
}
