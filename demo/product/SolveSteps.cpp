/*
 * Runs two setups of a small board design through the engine and checks what comes out on disk.
 * RunSolveStep builds the project, design and instance, then starts the solve by setup name; the
 * design's engine manager answers with a SampleRun. That run copies the setup IDs of its keys into
 * the instance, whose FillSimulationData turns them into solver input. Design and solution manager
 * must therefore know a setup under the same ID. Afterwards the step reads back the profile
 * summaries and the per-frequency result files, and the first failure makes it answer false.
 */
#include "demo/product/SolveSteps.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "demo/engine/SampleSimData.h"
#include "demo/product/EngineStepDesign.h"
#include "demo/product/StepRunFolder.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/Project.h"
#include "host/plinth/BlockText.h"
#include "host/plinth/MessageManager.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDefaults.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMDesignComBase.h"
#include "kessel/design/EMDesignInstanceBase.h"
#include "kessel/solution/EMProgressCBInterface.h"
#include "kessel/solution/FieldEngineManager.h"

namespace fs = std::filesystem;

namespace {

// ---- The product's engine run: it writes the sample solver input and takes
// the engine's records through its callback object.
class SolveFactory;

// Passes engine callbacks to the base class and adds just the module state, which it takes from
// the factory. SampleRun holds it by value, so it lives exactly as long as its run.
class SampleCallbacks : public EMEngineCallbacks {
public:
  SampleCallbacks(EMEngineRun* run, FactoryBase* factory) : EMEngineCallbacks(run), m_Factory(factory) {}
  // Without a factory this answers null rather than dereferencing it.
  AFX_MODULE_STATE* GetModuleState() override { return m_Factory ? m_Factory->GetModuleState() : nullptr; }

private:
  FactoryBase* m_Factory;
};

class SampleRun : public FieldEngineRun {
public:
  // The run starts with a default key; PrepareAnalysis later reads the real ones through GetKeys.
  // Handing `this` to the member is possible here because the base class is already constructed
  // when m_Callbacks is initialised.
  SampleRun(FieldEngineManager* m, FactoryBase* f) : FieldEngineRun(m, SolutionVariationKey()), m_Callbacks(this, f) {}
  bool PrepareAnalysis() override;
  IEngineCallbacks* GetEngineCallbacks() override { return &m_Callbacks; }
  // The same object as GetEngineCallbacks returns, seen through its other interface. The run keeps
  // ownership of it.
  EMProgressCBInterface* GetProgressInterface() override { return &m_Callbacks; }

private:
  SampleCallbacks m_Callbacks;
};

class SampleEngineManager : public FieldEngineManager {
public:
  explicit SampleEngineManager(FactoryBase* f) : FieldEngineManager(f) {}

protected:
  // This override is what makes the manager's runs SampleRun objects, and so brings
  // PrepareAnalysis below into play.
  EngineRun* CreateEngineRun() override { return new SampleRun(this, GetFactory()); }
};

// ---- The product's design: setups with one sweep each, two boundaries.
class SolveDesign : public EngineStepDesign {
public:
  SolveDesign(FactoryBase* f, IProject* p, const AString& name) : EngineStepDesign(f, p, name) {
    SetEngineManager(std::make_unique<SampleEngineManager>(f));
  }
  // Records the setup twice under one ID: in m_Setups for the solver input and in the solution
  // manager for the solve. A repeated ID replaces the entry in m_Setups. The sweep name also
  // matters later, since RunSolveStep looks for results in a folder called Sweep1.
  void AddSetup(const AString& name, long id, double start, double stop, int points) {
    CSolverSweep sweep(true);
    sweep.SetName(L"Sweep1");
    sweep.SetID(1);
    sweep.SetLinearCount(start, stop, points);
    m_Setups[id] = {name, id, {sweep}};
    GetSolutionManager()->AddSimulationSetup(name, id);
  }
  // Null for an unknown ID. The pointer refers into the map, so it stays valid while other setups
  // are added.
  const sample::SampleSetupData* FindSetup(long id) const {
    auto it = m_Setups.find(id);
    return it == m_Setups.end() ? nullptr : &it->second;
  }

private:
  std::map<long, sample::SampleSetupData> m_Setups;
};

class SolveInstance : public EngineStepInstance<SolveDesign> {
public:
  using EngineStepInstance::EngineStepInstance;
  // The setups of the run being prepared.
  std::vector<long> requested;
  // Fills the solver input from the design and from `requested`, which SampleRun::PrepareAnalysis
  // must have set beforehand. Data of another type than CSampleSimData is refused with false.
  bool FillSimulationData(SimulationDataBase* base) override {
    auto* data = dynamic_cast<sample::CSampleSimData*>(base);
    if (!data) return false;
    data->mDesignName = m_Design->GetName();
    data->SetServerInfo(true, AString(), L"SampleBoard 1.0", AString());
    // An ID that the design does not know is left out without failing the preparation.
    for (long id : requested)
      if (const sample::SampleSetupData* s = m_Design->FindSetup(id)) data->mSetups.push_back(*s);
    CSolverAssignable* ground = data->mBoundaries.CreateBoundary(L"PerfectE", L"GroundPlane");
    // Only the middle list is filled: 3 and 4 for this boundary, 7 for the port. The IDs are set
    // before the boundary is added.
    ground->SetEntityIDs({}, {3, 4}, {});
    data->mBoundaries.AddBoundary(ground);
    CSolverAssignable* port = data->mBoundaries.CreateBoundary(L"WavePort", L"Port1");
    port->SetEntityIDs({}, {7}, {});
    data->mBoundaries.AddBoundary(port);
    return true;
  }
};

// Chooses the setups, has the manager prepare their data and tells the run where that data lies.
// The answer is that of PrepareSolverData.
bool SampleRun::PrepareAnalysis() {
  if (auto* inst = dynamic_cast<SolveInstance*>(GetDesignInstance())) {
    // The instance outlives a single run, so IDs left from an earlier one would otherwise be
    // solved again.
    inst->requested.clear();
    for (const SolutionVariationKey& k : GetKeys()) inst->requested.push_back(k.GetSetupID());
  }
  sample::CSampleSimData data;
  AString dir;
  const bool ok = GetEMManager()->PrepareSolverData(GetDesignInstance(), data, dir);
  // The path is set even when the preparation failed. `data` itself ends with this method, so the
  // directory is what the run keeps of it.
  SetSolverDesignDataPath(dir);
  return ok;
}

class SolveFactory : public FactoryBase {
public:
  SolveFactory() : FactoryBase(L"SampleBoard") {}
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<SolveDesign>(this, p, name);
  }
};

}  // namespace

// Each stage runs only if the one before succeeded. `folder` is declared first and so destroyed
// last, which keeps the run folders and message window in place until the design and project are
// gone.
bool RunSolveStep(std::ostream& out, const char* outDir) {
  const StepRunFolder folder(out, outDir, "solve");
  if (!folder) return false;
  const fs::path& root = folder.Root();
  QuorraDesktop* desktop = folder.Desktop();

  SolveFactory factory;
  QuorraProject project(L"Antenna", AString(), desktop);
  // Declared after the factory and the project it points to, so it is destroyed before them.
  auto design = std::make_unique<SolveDesign>(&factory, &project, L"Patch");
  design->AddSetup(L"Setup1", 1, 2e9, 6e9, 5);
  design->AddSetup(L"Setup2", 2, 8e9, 10e9, 3);
  // The cast relies on AddInstance returning the instance it was just given.
  auto* instance = static_cast<SolveInstance*>(design->AddInstance(std::make_unique<SolveInstance>(design.get(), L"Patch")));
  const fs::path projectFile = root / "Antenna.kproj";
  if (!project.Save(AString::FromUtf8(projectFile.string()))) {
    out << "  cannot save " << projectFile << "\n";
    return false;
  }
  out << "  project saved: " << projectFile.string() << "\n";

  // The listener holds `out` by reference and must not outlive this call. Hence nothing returns
  // between here and the restoring call below; failures only clear `ok`. Adding 0.5 rounds the
  // percentage: 0.256 becomes 26.1 and prints as 26%.
  CRunProgressDisplay::Listener old = CRunProgressDisplay::SetListener([&out](long id, double f, const AString& major) {
    out << "  [run " << id << "] " << static_cast<int>(f * 100 + 0.5) << "%  " << major.ToUtf8() << "\n";
  });
  AString error;
  out << "  script Solve([\"Setup1\", \"Setup2\"]): 5 and 3 frequencies on the sample engine\n";
  long status = 0;
  QuorraCommandError code =
      EMDesignComBase::Solve(instance, Variant::MakeArray({Variant(L"Setup1"), Variant(L"Setup2")}), &status);
  error = desktop->GetLastScriptErrorText();
  out << "  Solve answered " << code << ", status " << status << (error.empty() ? "" : " (" + error.ToUtf8() + ")") << "\n";
  bool ok = code == kCmdSuccess;
  for (const wchar_t* setup : {L"Setup1", L"Setup2"}) {
    if (!ok) break;
    const AString csv = AString::FromUtf8((root / (AString(setup).ToUtf8() + "-profile.csv")).string());
    code = EMDesignComBase::ExportProfileFields(instance, setup, csv, 1, 1, AString());
    if (code != kCmdSuccess) {
      out << "  no profile summary of " << AString(setup).ToUtf8() << ": " << desktop->GetLastScriptErrorText().ToUtf8() << "\n";
      ok = false;
      break;
    }
    std::string text, header, row;
    AString why;
    if (!io::ReadWholeFile_G(csv, text, &why)) {
      out << "  the profile summary of " << AString(setup).ToUtf8() << " was written but " << why.ToUtf8() << "\n";
      ok = false;
      break;
    }
    std::istringstream in(text);
    // A header alone is not enough: the summary must also have a first data row, the one printed
    // below.
    if (!std::getline(in, header) || !std::getline(in, row)) {
      out << "  the profile summary " << csv.ToUtf8() << " holds no row\n";
      ok = false;
      break;
    }
    out << "  profile summary of " << AString(setup).ToUtf8() << " (" << header << "): " << row << "\n";
  }
  if (ok) {
    out << "  ApplyMeshOps(\"Setup1\")\n";
    code = design->ApplyMeshOps(instance, {L"Setup1"}, error);
    out << "  ApplyMeshOps answered " << code << (error.empty() ? "" : " (" + error.ToUtf8() + ")") << "\n";
    ok = code == kCmdSuccess;
  }
  CRunProgressDisplay::SetListener(old);

  // The path follows the names given above: project file, design, setup and sweep. Only Setup1 is
  // checked here.
  const fs::path results = root / "Antenna.kresults" / "Patch" / "Setup1" / "Sweep1";
  // Five files, freq_0 to freq_4, to match the 5 points given to Setup1; changing that count means
  // changing this limit too.
  for (int i = 0; ok && i < 5; ++i) {
    const fs::path file = results / ("freq_" + std::to_string(i) + ".result");
    std::string text, line;
    AString why;
    if (!io::ReadWholeFile_G(AString::FromUtf8(file.string()), text, &why)) {
      out << "  no result: " << why.ToUtf8() << "\n";
      ok = false;
      break;
    }
    std::istringstream in(text);
    if (!std::getline(in, line)) {
      out << "  the result file " << file.string() << " is empty\n";
      ok = false;
      break;
    }
    out << "  result " << i << ": " << line << "\n";
  }
  if (ok) out << "  results in " << results.string() << "\n";
  return ok;
}
