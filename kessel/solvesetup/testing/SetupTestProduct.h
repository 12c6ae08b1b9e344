// A product module for the tests of the setup and sweep commands: a setup
// that owns sweeps and may carry a mesh link, the setup module that makes it,
// the product's sweep commands, a linked-data manager that records what it
// is asked, and an EM design with its instance in a project. Only tests
// include this header.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "host/appframe/Project.h"
#include "host/linkbridge/DataLinkCmdHelper.h"
#include "host/linkbridge/LinkableDesignData.h"
#include "host/linkbridge/LinkedDataManager.h"
#include "host/plugframe/SolveSetupModule.h"
#include "kessel/design/testing/DesignTestSupport.h"
#include "kessel/solvesetup/FrequencySweep.h"
#include "kessel/solvesetup/SweepCommands.h"
#include "kessel/solvesetup/SweepListDelta.h"
#include "kessel/solvesetup/SweepSetup.h"

namespace setuptest {

// A plain (non-frequency) sweep of the product.
class PlainTestSweep : public CSolutionSweep {
public:
  PlainTestSweep() : CSolutionSweep(Units::kFrequency, false) {}
  PlainTestSweep(const PlainTestSweep&) = default;
  std::unique_ptr<MUndoableObject> Clone() const override {
    return std::unique_ptr<MUndoableObject>(new PlainTestSweep(*this));
  }
  bool RequiresResolve(CSolutionSweep*) override { return false; }
  bool CheckStartValue(double) override { return true; }
};

// The product's setup: the library's setup with stored sweeps, with a mesh
// link, holding plain sweeps beside frequency sweeps ("Kind" 'Frequency' or
// 'Plain' per stored sweep). Its snapshots hold the settings only; the sweep
// list is edited by list deltas.
class TestSetup : public CSweepSetup, public LinkableDesignData {
public:
  TestSetup() = default;
  TestSetup(const TestSetup& o) : CSweepSetup(o), LinkableDesignData(o) {}
  AString GetSetupTypeName() const override { return L"Driven"; }
  int GetSolveSetupType() const override { return 7; }
  std::unique_ptr<MUndoableObject> Clone() const override { return std::unique_ptr<MUndoableObject>(new TestSetup(*this)); }

  void GetLinks(std::vector<DataLink*>& links) override {
    if (HasMeshLink()) links.push_back(&GetMeshLinkData().m_Link);
  }
  std::int32_t GetSetupIDOfLink(std::int32_t) const override { return GetID(); }

protected:
  void WriteSweepKind(const CSolutionSweep& s, io::CBlock& one) const override {
    one << io::CBlock_named_value(L"Kind", io::CBlock_value(s.IsFrequencyType() ? L"Frequency" : L"Plain"));
  }
  std::unique_ptr<CSolutionSweep> NewSweep(const io::CBlock& one) const override {
    AString kind;
    io::DoDataExchange(const_cast<io::CBlock&>(one), true, L"Kind", kind);
    if (kind == L"Frequency") return std::make_unique<CFrequencySweep>();
    return std::make_unique<PlainTestSweep>();
  }
};

class TestSetupModule : public CSolveSetupModule, public LinkableModule {
public:
  explicit TestSetupModule(DesignBase* d) : CSolveSetupModule(d) {}
  std::unique_ptr<CSolveSetup> CreateSetup(const AString& type) const override {
    if (type != L"Driven") return nullptr;
    return std::make_unique<TestSetup>();
  }
  // The helper that sets up the partner of a setup's mesh link (kept by the
  // module, the latest one per setup); none for a setup without a link.
  DataLinkCmdHelper* GetDataLinkCmdHelper(LinkableDesignData* data, IDesignInstance* instance) const override {
    auto* setup = dynamic_cast<TestSetup*>(data);
    if (!setup || !setup->HasMeshLink()) return nullptr;
    DataLink& link = setup->GetMeshLinkData().m_Link;
    auto& helper = m_Helpers[setup];
    helper = std::make_unique<DataLinkCmdHelper>(&link, link.GetPartnerDesign(), nullptr, instance);
    return helper.get();
  }

private:
  mutable std::map<const TestSetup*, std::unique_ptr<DataLinkCmdHelper>> m_Helpers;
};

// The product's sweep commands.
class TestInsertSweepCmd : public CInsertSolutionSweepCommand {
public:
  using CInsertSolutionSweepCommand::CInsertSolutionSweepCommand;
  bool InsertSweepIntoSetup() override {
    auto* setup = dynamic_cast<TestSetup*>(FindSetup(GetSetupName()));
    if (!setup) return false;
    GetSweep()->SetSolveSetup(setup);
    return AddSweepUndoable(this, *setup->GetSweeps(), std::unique_ptr<CSolutionSweep>(GetSweep())) != nullptr;
  }
};

class TestDeleteSweepCmd : public CDeleteSolutionSweepCommand {
public:
  using CDeleteSolutionSweepCommand::CDeleteSolutionSweepCommand;
  bool RemoveSweepFromSetup() override {
    auto* setup = dynamic_cast<EMSolveSetupSweepsAccess*>(GetSweep()->GetSolveSetup());
    return setup && setup->GetSweeps() && RemoveSweepUndoable(this, *setup->GetSweeps(), GetSweep());
  }
};

class TestPasteSweepCmd : public CPasteSolutionSweepCommand {
public:
  using CPasteSolutionSweepCommand::CPasteSolutionSweepCommand;
  std::vector<bool> kindsAsked;
  bool refuseCreate = false;
  CSolutionSweep* CreateSweep(bool frequency) override {
    kindsAsked.push_back(frequency);
    if (refuseCreate) return nullptr;
    if (frequency) return new CFrequencySweep();
    return new PlainTestSweep();
  }
  bool AddSweepToSetup(EMSolveSetupSweepsAccess* setup, CSolutionSweep* sweep) override {
    sweep->SetSolveSetup(setup);
    return AddSweepUndoable(this, *setup->GetSweeps(), std::unique_ptr<CSolutionSweep>(sweep)) != nullptr;
  }
};

// A linked-data manager that hands out IDs from 100 and keeps the links of
// each setup as it is told.
class FakeLinkedDataMgr : public ILinkedDataManager {
public:
  std::int32_t next = 100;
  std::map<std::int32_t, std::set<std::int32_t>> linksOfSetup;
  std::set<std::pair<std::int32_t, std::int32_t>> withData;
  int processed = 0;
  std::int32_t GetNewLinkID() override { return next++; }
  void GetLinkIDsOfSetup(std::set<std::int32_t>& ids, std::int32_t setupID) const override {
    auto it = linksOfSetup.find(setupID);
    if (it != linksOfSetup.end()) ids.insert(it->second.begin(), it->second.end());
  }
  bool HasLinkedData(std::int32_t linkID, std::int32_t setupID) const override {
    if (linkID == id::invalidID && setupID == id::invalidID) return !withData.empty();
    return withData.count({linkID, setupID}) != 0;
  }
  void ProcessCommand(QuorraCommand*) override { ++processed; }
};

class SetupTestDesign;

class SetupTestInstance : public EMDesignInstanceBase {
public:
  SetupTestInstance(SetupTestDesign* d, const AString& name) : EMDesignInstanceBase(name, name, nullptr, 0), design(d) {}
  DesignBase* GetDesignBase() const override;
  bool FillSimulationData(SimulationDataBase*) override { return true; }
  AString GetInstanceBlockName() const override { return AString(L"SetupTestInstance"); }
  SetupTestDesign* design;
};

class SetupTestDesign : public EMDesignBase {
public:
  SetupTestDesign(FactoryBase* f, IProject* p, const AString& name) : EMDesignBase(f, p, name), options(L"SetupTest\\Options") {
    SetSolutionManager(std::make_unique<BaseSolutionManager>());
    setups = static_cast<TestSetupModule*>(AddModule(std::make_unique<TestSetupModule>(this)));
  }
  EMDefaults* GetEMDefaults(IDesktop*) override { return &options; }
  CSolveSetupModule* GetSolveSetupModule() override { return setups; }
  CDesignDataMgr* GetDesignDataMgrForEdit() override { return &data; }
  int GetVariableEditImpact(const VariableValues&) override { return 0; }
  IGeometryManagerOwner* GetGeometryManagerOwner() override { return nullptr; }
  I3DModeler* GetModeler() const override { return &modeler; }
  IFieldsPostProcessor* GetFieldsPostProcessor() const override { return nullptr; }
  AString GetDesignTypeName() const override { return AString(L"Setup test 3D"); }
  std::unique_ptr<DesignInstanceBase> CreateDesignInstance(const AString& name) override {
    return std::make_unique<SetupTestInstance>(this, name);
  }
  ILinkedDataManager* GetLinkedDataMgr() override { return linkedData; }

  EMDefaults options;
  mutable designtest::FakeModeler modeler;
  designtest::FakeDataMgr data;
  TestSetupModule* setups = nullptr;
  ILinkedDataManager* linkedData = nullptr;
};

inline DesignBase* SetupTestInstance::GetDesignBase() const { return design; }

class SetupTestFactory : public FactoryBase {
public:
  SetupTestFactory() : FactoryBase(L"SetupTestProduct") { GetGlobalIDesktop()->AddFactory(this); }
  ~SetupTestFactory() override { GetGlobalIDesktop()->RemoveFactory(this); }
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<SetupTestDesign>(this, p, name);
  }
};

// A project with one design and one instance.
struct SetupTestBench {
  SetupTestFactory factory;
  QuorraProject project{L"SetupTest"};
  SetupTestDesign* design = nullptr;
  IDesignInstance* instance = nullptr;
  FakeLinkedDataMgr links;

  SetupTestBench() {
    design = static_cast<SetupTestDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D1")));
    design->linkedData = &links;
    instance = design->AddInstance(design->CreateDesignInstance(L"D1"));
  }
  CSolveSetupModule* Module() const { return design->setups; }
  CSolveSetupMgr* Mgr() const { return design->setups->GetManager(); }
  TestSetup* Setup(const AString& name) const { return dynamic_cast<TestSetup*>(Mgr()->GetSetup(name)); }
  // Adds a setup directly (not through a command).
  TestSetup* AddSetup(const AString& name) {
    auto s = std::make_unique<TestSetup>();
    s->SetName(name);
    return static_cast<TestSetup*>(Mgr()->AddSetup(std::move(s)));
  }
  // A frequency sweep added directly to a setup.
  CFrequencySweep* AddSweep(TestSetup* setup, const AString& name) {
    auto s = std::make_unique<CFrequencySweep>();
    s->SetName(name);
    s->SetSolveSetup(setup);
    return static_cast<CFrequencySweep*>(setup->GetSweeps()->AddSweep(std::move(s)));
  }
  bool Exec(std::unique_ptr<QuorraCommand> cmd) { return design->ExecCommand(std::move(cmd)); }
  QuorraCommandExecutor& Executor() { return project.GetCommandExecutor(); }
  // The module's whole stored block: setups and their sweeps.
  AString Stored() const {
    io::CBlock b(L"AnalysisSetup");
    design->setups->WriteData(b, CDataExchangeContext());
    return b.Pack();
  }
};

}  // namespace setuptest
