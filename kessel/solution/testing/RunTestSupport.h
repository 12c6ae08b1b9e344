// Test product for the analysis-run tests: a design with named setups and
// one sweep each, an instance that writes the sample solver input, a field
// run with the engine callbacks, and a manager that makes those runs. A
// fixture puts a desktop (with its own temporary folder), the application
// object and a saved project around them; project files of the test product
// are written and opened as a user's are, and a folder's files can be
// compared byte for byte. Only tests include this header.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "demo/engine/SampleSimData.h"
#include "host/appframe/QuorraApp.h"
#include "host/engine/EngineProcess.h"
#include "host/linkbridge/DataLinkCBPipe.h"
#include "host/engine/EngineSettings.h"
#include "host/plinth/MessageManager.h"
#include "host/viewkit/MessagePump.h"
#include "kessel/KesselInit.h"
#include "kessel/design/testing/DesignTestSupport.h"
#include "kessel/solution/EMEngineRun.h"
#include "kessel/solution/EMProgressCBInterface.h"
#include "kessel/solution/FieldEngineManager.h"
#include "kessel/solution/testing/RunCallbacks.h"

namespace runtest {

namespace fs = std::filesystem;

class TestManager;

class TestRun : public FieldEngineRun {
public:
  explicit TestRun(FieldEngineManager* m) : FieldEngineRun(m, SolutionVariationKey()), callbacks(this) {}
  bool PrepareAnalysis() override;
  // Counts the engine about to start on the design (RunDesign::engineStarts).
  void GetEngineArguments(std::vector<std::string>& args) const override;
  IEngineCallbacks* GetEngineCallbacks() override { return &callbacks; }
  EMProgressCBInterface* GetProgressInterface() override { return &callbacks; }
  TestCallbacks callbacks;
  // Expires when the run object is deleted: whether it outlived a call.
  std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

class TestManager : public FieldEngineManager {
public:
  explicit TestManager(FactoryBase* f) : FieldEngineManager(f) {}
  EngineRun* CreateEngineRun() override {
    ++created;
    return makeRuns ? new TestRun(this) : nullptr;
  }
  // Refuses every run when set (the run stays with the caller).
  bool Simulate(EngineRun* run, IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys, bool a,
                bool b, bool c, bool d, id::Experiment e, const AString& t, long x, long y) override {
    if (refuseRuns) return false;
    return FieldEngineManager::Simulate(run, instance, keys, a, b, c, d, e, t, x, y);
  }
  using FieldEngineManager::Simulate;
  using EMEngineManager::HandleWindowMessages;
  int created = 0;
  bool makeRuns = true;
  bool refuseRuns = false;
};

// A design whose setups each carry one sweep.
class RunDesign : public designtest::TestDesign {
public:
  RunDesign(FactoryBase* f, IProject* p, const AString& name) : TestDesign(f, p, name) {
    auto mgr = std::make_unique<TestManager>(f);
    manager = mgr.get();
    SetEngineManager(std::move(mgr));
  }
  // A setup with a linear-count sweep of `points` points from 1 GHz to 9 GHz.
  void AddSetup(const AString& name, long id, int points) {
    CSolverSweep sweep(true);
    sweep.SetName(L"Sweep");
    sweep.SetID(1);
    sweep.SetLinearCount(1e9, 9e9, points);
    setups[id] = {name, id, {sweep}};
    GetSolutionManager()->AddSimulationSetup(name, id);
  }
  // A design read from a file gets instances that write the solver input.
  std::unique_ptr<DesignInstanceBase> CreateDesignInstance(const AString& name) override;
  std::map<long, sample::SampleSetupData> setups;
  TestManager* manager = nullptr;
  bool refuseFill = false;
  bool damageInput = false;
  bool corruptInput = false;
  // A referenced external file of this many bytes (0: none).
  size_t refFileBytes = 0;
  // Runs while a run prepares, its input written (as a message the desktop
  // pumps meanwhile would): given the run.
  std::function<void(EngineRun&)> whilePreparing;
  // The engines its runs started (their arguments made just before).
  int engineStarts = 0;
};

// Writes the setups of the run's keys and two boundaries.
class RunInstance : public EMDesignInstanceBase {
public:
  RunInstance(RunDesign* d, const AString& name) : EMDesignInstanceBase(name, name, nullptr, 0), design(d) {}
  DesignBase* GetDesignBase() const override { return design; }
  AString GetInstanceBlockName() const override { return AString(L"RunInstance"); }
  bool FillSimulationData(SimulationDataBase* base) override {
    auto* data = dynamic_cast<sample::CSampleSimData*>(base);
    if (!data || design->refuseFill) return false;
    data->mDesignName = design->GetName();
    for (long id : requested)
      if (auto it = design->setups.find(id); it != design->setups.end()) data->mSetups.push_back(it->second);
    CSolverAssignable* e = data->mBoundaries.CreateBoundary(L"PerfectE", L"Ground");
    e->SetEntityIDs({}, {11, 12}, {});
    data->mBoundaries.AddBoundary(e);
    CSolverAssignable* p = data->mBoundaries.CreateBoundary(L"WavePort", L"Port1");
    p->SetEntityIDs({}, {21}, {});
    data->mBoundaries.AddBoundary(p);
    if (design->refFileBytes > 0) {
      const fs::path ref(base->GetDataExchangeContext().GetRefFilesDirectory().ToUtf8());
      fs::create_directories(ref);
      std::ofstream(ref / "dataset.txt") << std::string(design->refFileBytes, 'x');
    }
    if (design->damageInput) {
      // Writes a folder where the writer wants its file.
      fs::create_directories(fs::path(base->GetDataExchangeContext().GetCacheFilesDirectory().ToUtf8()) / "design.data");
    }
    return true;
  }
  RunDesign* design;
  std::vector<long> requested;
};

inline std::unique_ptr<DesignInstanceBase> RunDesign::CreateDesignInstance(const AString& name) {
  return std::make_unique<RunInstance>(this, name);
}

inline bool TestRun::PrepareAnalysis() {
  sample::CSampleSimData data;
  RunInstance* inst = dynamic_cast<RunInstance*>(GetDesignInstance());
  if (inst) {
    inst->requested.clear();
    for (const SolutionVariationKey& k : GetKeys()) inst->requested.push_back(k.GetSetupID());
  }
  AString dir;
  bool ok = GetEMManager()->PrepareSolverData(GetDesignInstance(), data, dir);
  SetSolverDesignDataPath(dir);  // set also on failure, so that the folder goes with the run
  if (inst && inst->design->whilePreparing) inst->design->whilePreparing(*this);
  if (ok && inst && inst->design->corruptInput) {
    std::ofstream out(fs::path(dir.ToUtf8()) / "design.data", std::ios::trunc);
    out << "SimData\n{ 'unterminated\n";
  }
  return ok;
}

inline void TestRun::GetEngineArguments(std::vector<std::string>& args) const {
  FieldEngineRun::GetEngineArguments(args);
  if (auto* inst = dynamic_cast<RunInstance*>(GetDesignInstance())) ++inst->design->engineStarts;
}

class RunFactory : public FactoryBase {
public:
  RunFactory() : FactoryBase(L"RunProduct") {}
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<RunDesign>(this, p, name);
  }
};

// A desktop with its own temporary folder, the application object, a saved
// project with one design ("Setup1" with 5 points, "Setup2" with 3) and its
// instance, and the sample engine.
class RunFixture : public ::testing::Test {
protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';  // a parameterised test's name
    root = fs::temp_directory_path() / ("kessel-runs-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(root);
    fs::create_directories(root / "project");
    desktop.SetTempDirectory(AString::FromUtf8((root / "tmp").string()));
    desktop.SetMessageManager(app.GetMessageManager());
    SetGlobalIDesktop(&desktop);
    InitializeKessel(&app);
    SetEngineProgram(KESSEL_ENGINE_PATH);
    SetEngineExtraArguments({});
    project = std::make_unique<QuorraProject>(L"Runs", AString(), &desktop);
    auto d = std::make_unique<RunDesign>(&factory, project.get(), L"Board");
    design = d.get();
    design->AddSetup(L"Setup1", 1, 5);
    design->AddSetup(L"Setup2", 2, 3);
    instance = static_cast<RunInstance*>(design->AddInstance(std::make_unique<RunInstance>(design, L"Board")));
    designHolder = std::move(d);
    ASSERT_TRUE(project->Save(AString::FromUtf8((root / "project" / "Runs.kproj").string())));
    manager = design->manager;
    manager->SetEngineGraceTimeMs(500);
  }
  void TearDown() override {
    designHolder.reset();
    project.reset();
    SetEngineExtraArguments({});
    InitializeKessel(nullptr);
    SetGlobalIDesktop(nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Pumps until the run has ended (at most `seconds`).
  RunStatusType WaitForEnd(long runID, int seconds = 30) {
    IPumpClock& clock = GetPumpClock();
    const std::int64_t end = clock.NowMs() + seconds * 1000;
    while (!IsEndStatus(manager->GetSimulationRunStatus(runID)) && clock.NowMs() < end)
      CMessagePump::Get().PumpMessage(100);
    return manager->GetSimulationRunStatus(runID);
  }
  // The window lines of messages of a library and number.
  std::vector<QuorraMessageManager::WindowEntry> Posted(int library, int number) {
    std::vector<QuorraMessageManager::WindowEntry> out;
    for (const auto& e : app.GetMessageManager()->GetMessageWindow())
      if (e.message.GetLibrary() == library && e.message.GetNumber() == number) out.push_back(e);
    return out;
  }
  long Start(const std::vector<AString>& setups) {
    std::vector<SolutionVariationKey> keys;
    AString missing;
    EXPECT_TRUE(MakeSolveKeysFor(setups, keys));
    long runID = id::invalidID;
    EXPECT_TRUE(manager->Simulate(instance, keys, false, false, runID, false, 0, AString(), -1, -1));
    return runID;
  }
  bool MakeSolveKeysFor(const std::vector<AString>& names, std::vector<SolutionVariationKey>& keys) {
    for (const AString& n : names) {
      const ISimulationSetup* s = design->GetSolutionManager()->FindSimulationSetup(n);
      if (!s) return false;
      keys.emplace_back(s->GetID(), instance->GetCurrentVariationKey(), -1, -1);
    }
    return true;
  }
  fs::path ResultsDir() const { return root / "project" / "Runs.kresults" / "Board"; }
  size_t CountEntries(const fs::path& dir) const {
    std::error_code ec;
    size_t n = 0;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
    return n;
  }

  fs::path root;
  QuorraApp app;
  QuorraDesktop desktop;
  RunFactory factory;
  std::unique_ptr<QuorraProject> project;
  std::unique_ptr<DesignBase> designHolder;
  RunDesign* design = nullptr;
  RunInstance* instance = nullptr;
  TestManager* manager = nullptr;
};

// A project of the test product opened from its file: its design "Design"
// with "Setup1", one sweep of `points` points (the test product's setups are
// not stored), and that design's instance.
struct OpenedProject {
  std::unique_ptr<QuorraProject> project;
  RunDesign* design = nullptr;
  DesignInstanceBase* instance = nullptr;
};

inline OpenedProject OpenRunProject(QuorraDesktop& desktop, const fs::path& file, int points) {
  OpenedProject o;
  o.project = std::make_unique<QuorraProject>(L"", AString(), &desktop);
  AString text;
  EXPECT_EQ(o.project->Open(AString::FromUtf8(file.string()), &text), io::k_Read) << text.ToUtf8();
  o.design = dynamic_cast<RunDesign*>(o.project->GetDesignMgr()->FindDesign(L"Design"));
  if (!o.design) return o;
  o.design->AddSetup(L"Setup1", 1, points);
  o.design->manager->SetEngineGraceTimeMs(500);
  std::vector<DesignInstanceBase*> instances;
  o.design->GetDesignInstances(instances);
  if (instances.size() == 1) o.instance = instances[0];
  return o;
}

// Writes a project file of the test product (one design) that names the
// project `storedName`, as a file saved under another name by an earlier
// version does, or a file copied with cp.
inline void WriteRunProject(QuorraDesktop& desktop, const fs::path& file, const std::string& storedName) {
  fs::create_directories(file.parent_path());
  {
    QuorraProject p(L"Any", AString(), &desktop);
    ASSERT_NE(p.GetDesignManager().InsertDesign(L"Test 3D"), nullptr);
    AString text;
    ASSERT_TRUE(p.Save(AString::FromUtf8(file.string()), &text)) << text.ToUtf8();
  }
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The project's name: the first "Name" at the top level.
  const size_t at = text.find("\n\tName='");
  ASSERT_NE(at, std::string::npos) << text;
  const size_t end = text.find("'\n", at + 8);
  text.replace(at + 8, end - (at + 8), storedName);
  std::ofstream(file, std::ios::trunc) << text;
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    if (e.path().extension() == ".kresults") fs::remove_all(e.path());
}

// The names of the entries of a folder (none for a folder that is not there).
inline std::set<std::string> EntryNames(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    names.insert(it->path().filename().string());
  return names;
}

// Every regular file below `dir` (its path relative to `dir`) with its
// bytes: two snapshots are equal when nothing below was written.
inline std::map<std::string, std::string> FolderSnapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    files[fs::relative(it->path(), dir, ec).string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// The partner's end of a data-link request that knows no reason of its own
// and records nothing: for tests that look at the run's side only.
class PartnerPipe : public DataLinkCBPipe {
public:
  const DataLinkRequest* GetLinkRequest() const override { return &m_Request; }
  void SimLinkDone(int, const AString&) override {}
  void SimLinkRequestFailed(const AString&) override {}
  void SetProgress(double) override {}
  void SetMinorMessage(const AString&) override {}
  bool ValidateCaller(const AString&) override { return true; }
  AString GetErrorMsgForSimLinkRequest() const override { return AString(); }

private:
  DataLinkRequest m_Request;
};

}  // namespace runtest
