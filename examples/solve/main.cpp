// solve: the least product that solves. A design with a setup, a frequency
// sweep and a port is saved and solved through the script back end
// ("Solve") on kessel-engine, the stand-in solver engine installed with the
// library, with its progress printed; the results are read back from the
// results folder. Then the same sweep is solved again, distributed over
// mpirun on two local machines, and once more, stopped cleanly by the user
// after its first point: it ends as stopped and names the points it did not
// solve.
//
//   solve [FOLDER]      (default: solve-out)
//
// FOLDER must be missing, empty, or one that an earlier run of this program
// made: then only what that run wrote is removed. A folder that holds
// anything else is refused, and nothing in it is touched.
//
// Exits 0 when both solves succeed with every frequency's result and the
// stopped sweep ends as stopped, 1 (with the reason on stderr) otherwise.
// A sweep of one point (the count given to AddSetup) is solved locally only:
// a distributed sweep needs two or more points.
// docs/solving.md walks through it.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/appframe/DesignDataMgr.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/EngineManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/Modeler.h"
#include "host/appframe/Project.h"
#include "host/appframe/QuorraApp.h"
#include "host/engine/EngineSettings.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/SettingsStore.h"
#include "host/plugframe/SolveSetupModule.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/MessagePump.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDefaults.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMDesignComBase.h"
#include "kessel/design/EMDesignInstanceBase.h"
#include "kessel/solution/DistributedFreqSolveMgr.h"
#include "kessel/solution/EMProgressCBInterface.h"
#include "kessel/solution/FieldEngineManager.h"
#include "kessel/solution/SampleEngineData.h"
#include "kessel/solvesetup/SweepSetup.h"

namespace fs = std::filesystem;

namespace {

// ---- 1. The setups: the library's setup with stored sweeps, made by the
// product's setup module (the project file keeps the module's setups).
class PatchSetupModule : public CSolveSetupModule {
public:
  using CSolveSetupModule::CSolveSetupModule;
  std::unique_ptr<CSolveSetup> CreateSetup(const AString& type) const override {
    return type == CSweepSetup::k_TypeName ? std::make_unique<CSweepSetup>() : nullptr;
  }
};

// ---- 2. The port: the product keeps its ports in its own data (a name and
// the faces it sits on) and hands them to the solver as solver boundaries.
class PatchData : public CDesignDataMgr {
public:
  AString portName = L"Port1";
  int portFace = 7;
  bool WriteData(io::CBlock& block) const override {
    block << io::CBlock_named_value(L"PortName", io::CBlock_value(portName));
    block << io::CBlock_named_value(L"PortFace", io::CBlock_value(static_cast<long long>(portFace)));
    return true;
  }
  io::ReadError ReadBeforeModules(const io::CBlock& block) override {
    io::CBlock& b = const_cast<io::CBlock&>(block);
    return io::DoDataExchange(b, true, L"PortName", portName) == io::k_Read &&
                   io::DoDataExchange(b, true, L"PortFace", portFace) == io::k_Read
               ? io::k_Read
               : io::k_BadValue;
  }
  io::ReadError ReadAfterModules(const io::CBlock&) override { return io::k_Read; }
};

// ---- 3. The engine side: the run writes the solver input and takes the
// engine's records; the manager makes runs: local ones (CreateEngineRun) and
// the runs of the jobs of a distributed solve (CreateJobEngineRun).
class PatchRun : public FieldEngineRun {
public:
  PatchRun(FieldEngineManager* m, FactoryBase* f) : FieldEngineRun(m, SolutionVariationKey()), m_Callbacks(this, f) {}
  bool PrepareAnalysis() override;
  IEngineCallbacks* GetEngineCallbacks() override { return &m_Callbacks; }
  EMProgressCBInterface* GetProgressInterface() override { return &m_Callbacks; }

private:
  class Callbacks : public EMEngineCallbacks {
  public:
    Callbacks(EMEngineRun* run, FactoryBase* f) : EMEngineCallbacks(run), m_Factory(f) {}
    AFX_MODULE_STATE* GetModuleState() override { return m_Factory->GetModuleState(); }

  private:
    FactoryBase* m_Factory;
  };
  Callbacks m_Callbacks;
};

class PatchEngineManager : public FieldEngineManager {
public:
  explicit PatchEngineManager(FactoryBase* f) : FieldEngineManager(f) {}

protected:
  EngineRun* CreateEngineRun() override { return new PatchRun(this, GetFactory()); }
  EngineRun* CreateJobEngineRun(DesignInstanceBase*) override { return new CDistributedFreqJobRun(this, GetFactory()); }
};

// An empty 3-D model: this design has no parts (examples/first-design).
class EmptyModeler : public I3DModeler {
public:
  void CollectItems(ModelerItemList&) const override {}
  void WriteItems(const ModelerItemList&, io::CBlock&) const override {}
  bool PasteItems(const io::CBlock&) override { return true; }
  void SetEditorMode(int mode) override { m_Mode = mode; }
  int GetEditorMode() const override { return m_Mode; }
  IGeometryManager* GetGeometryManager() const override { return nullptr; }

private:
  int m_Mode = k_ModellingMode;
};

// ---- 4. The design: a setup module, a solution manager, an engine manager.
class PatchDesign : public EMDesignBase {
public:
  PatchDesign(FactoryBase* f, IProject* p, const AString& name)
      : EMDesignBase(f, p, name), m_Options(L"SolveExample\\Options") {
    SetSolutionManager(std::make_unique<BaseSolutionManager>());
    SetEngineManager(std::make_unique<PatchEngineManager>(f));
    m_Setups = static_cast<PatchSetupModule*>(AddModule(std::make_unique<PatchSetupModule>(this)));
  }
  // A setup with one linear sweep; the solution manager learns its name so
  // that "Solve" finds it.
  CSweepSetup* AddSetup(const AString& name, const AString& sweepName, double start, double stop, int count) {
    auto setup = std::make_unique<CSweepSetup>();
    setup->SetName(name);
    auto sweep = std::make_unique<CFrequencySweep>();
    sweep->SetName(sweepName);
    sweep->SetLinearCount(FloatValue(start, Units::kGigaHertz), FloatValue(stop, Units::kGigaHertz), count, false,
                          false);
    setup->AddSweep(std::move(sweep));
    auto* kept = static_cast<CSweepSetup*>(m_Setups->GetManager()->AddSetup(std::move(setup)));
    if (kept) GetSolutionManager()->AddSimulationSetup(kept->GetName(), kept->GetID());
    return kept;
  }
  EMDefaults* GetEMDefaults(IDesktop*) override { return &m_Options; }
  CSolveSetupModule* GetSolveSetupModule() override { return m_Setups; }
  CDesignDataMgr* GetDesignDataMgrForEdit() override { return &m_Data; }
  int GetVariableEditImpact(const VariableValues&) override { return 1; }
  IGeometryManagerOwner* GetGeometryManagerOwner() override { return nullptr; }
  I3DModeler* GetModeler() const override { return const_cast<EmptyModeler*>(&m_Modeler); }
  IFieldsPostProcessor* GetFieldsPostProcessor() const override { return nullptr; }
  AString GetDesignTypeName() const override { return L"Patch antenna"; }
  std::unique_ptr<DesignInstanceBase> CreateDesignInstance(const AString& name) override;
  const PatchData& Data() const { return m_Data; }

private:
  EMDefaults m_Options;
  PatchData m_Data;
  EmptyModeler m_Modeler;
  PatchSetupModule* m_Setups = nullptr;
};

// ---- 5. The instance fills the solver input kessel-engine reads.
class PatchInstance : public EMDesignInstanceBase {
public:
  PatchInstance(PatchDesign* d, const AString& name) : EMDesignInstanceBase(name, name, nullptr, 0), m_Design(d) {}
  DesignBase* GetDesignBase() const override { return m_Design; }
  AString GetInstanceBlockName() const override { return L"PatchInstance"; }
  // The setups of the run being prepared (PatchRun::PrepareAnalysis).
  std::vector<long> requested;
  bool FillSimulationData(SimulationDataBase* base) override {
    auto* data = dynamic_cast<sample::CSampleSimData*>(base);
    if (!data) return false;
    data->mDesignName = m_Design->GetName();
    for (long id : requested) {
      auto* setup = dynamic_cast<CSweepSetup*>(m_Design->GetSolveSetupModule()->GetManager()->GetSetupByID(id));
      if (!setup) return false;
      sample::SampleSetupData s{setup->GetName(), id, {}};
      for (size_t i = 0; i < setup->Sweeps().GetCount(); ++i) {
        CSolverSweep sweep(true);
        setup->Sweeps().GetSweep(i)->FillSolverSweep(&sweep);
        s.sweeps.push_back(sweep);
      }
      data->mSetups.push_back(std::move(s));
    }
    CSolverAssignable* port = data->mBoundaries.CreateBoundary(L"WavePort", m_Design->Data().portName);
    if (!port) return false;
    port->SetEntityIDs({}, {m_Design->Data().portFace}, {});
    data->mBoundaries.AddBoundary(port);
    return true;
  }

private:
  PatchDesign* m_Design;
};

std::unique_ptr<DesignInstanceBase> PatchDesign::CreateDesignInstance(const AString& name) {
  return std::make_unique<PatchInstance>(this, name);
}

bool PatchRun::PrepareAnalysis() {
  if (auto* instance = dynamic_cast<PatchInstance*>(GetDesignInstance())) {
    instance->requested.clear();
    for (const SolutionVariationKey& k : GetKeys()) instance->requested.push_back(k.GetSetupID());
  }
  sample::CSampleSimData data;
  AString dir;
  const bool ok = GetEMManager()->PrepareSolverData(GetDesignInstance(), data, dir);
  SetSolverDesignDataPath(dir);
  return ok;
}

class PatchFactory : public FactoryBase {
public:
  PatchFactory() : FactoryBase(L"SolveExample") { GetGlobalIDesktop()->AddFactory(this); }
  ~PatchFactory() override { GetGlobalIDesktop()->RemoveFactory(this); }
  PatchFactory(const PatchFactory&) = delete;
  PatchFactory& operator=(const PatchFactory&) = delete;
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<PatchDesign>(this, p, name);
  }
};

// The primary run of a distributed sweep: it hears how the solve ended.
class PrimaryRun : public FieldEngineRun {
public:
  explicit PrimaryRun(FieldEngineManager* m) : FieldEngineRun(m, SolutionVariationKey()) {}
  void NotifyReadyToReleaseDistribSolveMgr(bool ok) override {
    released = true;
    success = ok;
  }
  bool released = false;
  bool success = false;
};

int Fail(const std::string& what) {
  std::fprintf(stderr, "solve: %s\n", what.c_str());
  return 1;
}

// What this program writes into its folder: the mark that says it made the
// folder, then the settings, the run folders, the project, its results and
// the distributed solve's input.
const char* const k_Mark = "made-by-kessel-solve-example";
const char* const k_Outputs[] = {k_Mark, "settings.txt", "runs", "Patch.kproj", "Patch.kresults", "primary-input"};

// Makes `root` ready for a run: a missing folder is made; an empty one is
// taken; one that holds this program's mark and nothing but its outputs has
// those removed. Any other folder is refused untouched (an example never
// deletes what it did not make), with the reason in `why`.
bool PrepareFolder(const fs::path& root, std::string& why) {
  std::error_code ec;
  if (!fs::exists(fs::status(root, ec))) {
    if (fs::create_directories(root, ec) || fs::is_directory(root)) return true;
    why = "cannot make " + root.string() + ": " + ec.message();
    return false;
  }
  if (!fs::is_directory(fs::status(root, ec))) {
    why = root.string() + " is not a folder";
    return false;
  }
  std::vector<std::string> names;
  for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename().string());
  if (ec) {
    why = "cannot read " + root.string() + ": " + ec.message();
    return false;
  }
  // Without the mark nothing in the folder is ours, whatever its name.
  const bool marked = std::find(names.begin(), names.end(), k_Mark) != names.end();
  std::vector<std::string> others;
  for (const std::string& name : names)
    if (!marked || std::find(std::begin(k_Outputs), std::end(k_Outputs), name) == std::end(k_Outputs))
      others.push_back(name);
  if (!others.empty()) {
    std::string what = "'" + others.front() + "'";
    if (others.size() > 1) what += " and " + std::to_string(others.size() - 1) + " more";
    why = root.string() + " holds " + what + " that this program did not make; nothing in it was changed: give a new "
          "or empty folder";
    return false;
  }
  for (const char* o : k_Outputs) {
    fs::remove_all(root / o, ec);
    if (ec) {
      why = "cannot remove " + (root / o).string() + " of an earlier run: " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path root = fs::absolute(argc > 1 ? argv[1] : "solve-out");
  std::error_code ec;
  std::string why;
  if (!PrepareFolder(root, why)) return Fail(why);
  if (!(std::ofstream(root / k_Mark) << "examples/solve writes here; its next run removes only what it wrote\n"))
    return Fail("cannot write in " + root.string());

  // Settings of our own (made before the application, so that they outlive it).
  SettingsStore settings(AString::FromUtf8((root / "settings.txt").string()));
  QuorraApp app;
  InitKesselDLL();
  if (!InitializeKessel(&app)) return Fail("InitializeKessel failed");
  auto* desktop = dynamic_cast<QuorraDesktop*>(GetGlobalIDesktop());
  if (!desktop) return Fail("the desktop is not the host's own");
  // The engine program; KESSEL_ENGINE_PROGRAM comes from kessel::engine
  // (CMakeLists.txt). Run folders go below our folder, messages to the
  // application's message window, settings to a file of our own.
  SetEngineProgram(KESSEL_ENGINE_PROGRAM);
  desktop->SetTempDirectory(AString::FromUtf8((root / "runs").string()));
  desktop->SetMessageManager(GetAppMessageManager());
  desktop->SetSettingsStore(&settings);

  // Create and save: a design with a setup, its sweep and a port.
  PatchFactory factory;
  QuorraProject project(L"Patch", AString(), desktop);
  auto* design = static_cast<PatchDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Patch")));
  if (!design) return Fail("the design could not be added");
  CSweepSetup* setup = design->AddSetup(L"Setup1", L"Sweep1", 2e9, 6e9, 5);
  if (!setup) return Fail("the setup could not be added");
  auto* instance = static_cast<PatchInstance*>(design->AddInstance(design->CreateDesignInstance(L"Patch")));
  const fs::path file = root / "Patch.kproj";
  AString error;
  if (!project.Save(AString::FromUtf8(file.string()), &error)) return Fail("cannot save: " + error.ToUtf8());
  std::printf("saved %s\n", file.c_str());

  // Solve through the script back end, printing the run's progress.
  CRunProgressDisplay::Listener old = CRunProgressDisplay::SetListener([](long id, double f, const AString& text) {
    std::printf("  run %ld: %3d%% %s\n", id, static_cast<int>(f * 100 + 0.5), text.ToUtf8().c_str());
  });
  long status = 0;
  QuorraCommandError code = EMDesignComBase::Solve(instance, Variant::MakeArray({Variant(L"Setup1")}), &status);
  CRunProgressDisplay::SetListener(old);
  if (code != kCmdSuccess)
    return Fail("Solve answered " + std::to_string(code) + ": " + desktop->GetLastScriptErrorText().ToUtf8());

  // The results: <project>.kresults/<design>/<setup>/<sweep>/freq_<n>.result.
  const fs::path results =
      fs::path(GetProjectResultsDirectory(&project).ToUtf8()) / "Patch" / "Setup1" / "Sweep1";
  std::vector<double> freqs;
  CSolverSweep sweep(true);
  setup->Sweeps().GetSweep(0)->FillSolverSweep(&sweep);
  sweep.GetValues(freqs);
  for (size_t i = 0; i < freqs.size(); ++i) {
    std::ifstream in(results / ("freq_" + std::to_string(i) + ".result"));
    std::string line;
    if (!std::getline(in, line)) return Fail("no result for frequency " + std::to_string(i) + " in " + results.string());
    std::printf("  %s\n", line.c_str());
  }
  std::printf("solved: %zu frequencies in %s\n", freqs.size(), results.c_str());

  // A sweep of one point has nothing to spread over machines: the product
  // decides before it makes a distributed solve, and such a sweep is solved
  // locally (as above).
  if (freqs.size() < CDistributedFreqSolveMgr::k_MinDistributedFreqs) {
    std::printf("distributed: not done; a sweep of %zu frequency is solved locally (a distributed sweep needs two "
                "or more points)\n",
                freqs.size());
    desktop->SetSettingsStore(nullptr);
    desktop->SetMessageManager(nullptr);
    return 0;
  }

  // The same sweep, distributed: two local machines of the distributed pool
  // (the "MachineConfiguration" settings), one mpirun job per machine.
  settings.WriteInt(0, L"MachineConfiguration", L"Mode", 2);
  settings.WriteInt(0, L"MachineConfiguration", L"MachineCount", 2);
  std::vector<std::string> mpirun{"--oversubscribe", "--bind-to", "none"};
  if (geteuid() == 0) mpirun.push_back("--allow-run-as-root");   // Open MPI refuses root without it
  SetMpirunArguments(mpirun);
  auto* manager = dynamic_cast<FieldEngineManager*>(design->GetIEngineManager());
  PrimaryRun primary(manager);
  primary.SetDesignInstance(instance);
  const fs::path input = root / "primary-input";
  fs::create_directories(input, ec);
  std::ofstream(input / "ref.data") << "$begin 'RefFiles'\n$end 'RefFiles'\n";
  primary.SetSolverDesignDataPath(AString::FromUtf8(input.string()));
  const AString base = LongFileName::MakeItDirectory(desktop->GetTempDirectory());
  LFN_CreateDirectoryAndParents(base);
  const AString temp = QuotMakeUniqueDirectory(base);
  const size_t messagesBefore = GetAppMessageManager()->GetMessageWindow().size();
  auto distributed = std::make_unique<CDistributedFreqSolveMgr>(
      instance, &primary, temp, AString(), freqs, std::vector<bool>(freqs.size(), true),
      std::vector<bool>(freqs.size(), false), 0, 0, L"Setup1", setup->GetID(), 1, AString(), 1, 0, L"Nominal", true, 0);
  if (!distributed->StartSolve()) return Fail("the distributed solve did not start");
  IPumpClock& clock = GetPumpClock();
  const std::int64_t end = clock.NowMs() + 120000;
  while (!primary.released && clock.NowMs() < end) CMessagePump::Get().PumpMessage(20);
  const auto& window = GetAppMessageManager()->GetMessageWindow();
  for (size_t i = messagesBefore; i < window.size(); ++i) std::printf("  %s\n", window[i].text.ToUtf8().c_str());
  if (!primary.released) return Fail("the distributed solve did not end in time");
  if (!primary.success || distributed->GetTasksLeft() != 0) return Fail("the distributed solve failed");
  distributed.reset();   // ends the jobs and removes its temporary folder
  std::printf("distributed: %zu frequencies on 2 machines\n", freqs.size());

  // The same sweep once more, stopped cleanly by the user as soon as its
  // first point is solved: the points on hand finish with their results,
  // the others are not started, and the sweep ends as stopped: no success,
  // and the points it did not solve named (a warning says the same).
  PrimaryRun stoppedRun(manager);
  stoppedRun.SetDesignInstance(instance);
  stoppedRun.SetSolverDesignDataPath(AString::FromUtf8(input.string()));
  const size_t messagesBeforeStop = window.size();
  auto stopped = std::make_unique<CDistributedFreqSolveMgr>(
      instance, &stoppedRun, QuotMakeUniqueDirectory(base), AString(), freqs, std::vector<bool>(freqs.size(), true),
      std::vector<bool>(freqs.size(), false), 0, 0, L"Setup1", setup->GetID(), 1, AString(), 1, 0, L"Nominal", true, 0);
  if (!stopped->StartSolve()) return Fail("the sweep to stop did not start");
  const std::int64_t stopBy = clock.NowMs() + 120000;
  while (stopped->GetTasksLeft() == static_cast<int>(freqs.size()) && clock.NowMs() < stopBy)
    CMessagePump::Get().PumpMessage(20);
  manager->CleanStopSimulations();   // what the user's "Clean Stop" of the sweep's runs does
  while (!stoppedRun.released && clock.NowMs() < stopBy) CMessagePump::Get().PumpMessage(20);
  for (size_t i = messagesBeforeStop; i < window.size(); ++i) std::printf("  %s\n", window[i].text.ToUtf8().c_str());
  if (!stoppedRun.released) return Fail("the stopped sweep did not end in time");
  const std::vector<AString>& unsolved = stopped->GetUnsolvedTasknames();
  if (stoppedRun.success) return Fail("a sweep stopped before its end reported success");
  if (stopped->IsAborting() || unsolved.empty()) return Fail("the stopped sweep failed");
  std::string names;
  for (const AString& task : unsolved) names += (names.empty() ? "" : ", ") + stopped->DescribeTask(task).ToUtf8();
  std::printf("stopped: %zu of %zu frequencies solved; not solved: %s\n", freqs.size() - unsolved.size(),
              freqs.size(), names.c_str());
  stopped.reset();
  SetMpirunArguments({});
  desktop->SetSettingsStore(nullptr);
  desktop->SetMessageManager(nullptr);
  return 0;
}
