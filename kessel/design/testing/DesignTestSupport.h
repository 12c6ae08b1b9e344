// Test doubles shared by the design tests: a product factory, an EM design
// with a modeler, a design-data manager, options and modules, and an
// instance. Only tests include this header.
#pragma once

#include <algorithm>
#include <stdexcept>

#include "host/appframe/DesignManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/Project.h"
#include "host/plugframe/BaseModule.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"
#include "kessel/design/EMDefaults.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMDesignInstanceBase.h"
#include "kessel/solution/SolutionCmdTarget.h"
#include "kessel/solution/SolutionModule.h"

namespace designtest {

// A modeler that keeps its items as plain numbers.
class FakeModeler : public I3DModeler {
public:
  std::vector<long> items;
  int mode = k_ModellingMode;
  // Makes PasteItems fail whatever the block holds, for tests of a failed paste.
  bool refusePaste = false;
  IGeometryManager* geometry = nullptr;
  void CollectItems(ModelerItemList& out) const override { out.insert(out.end(), items.begin(), items.end()); }
  // Writes the list it is given, not the modeler's own items, so a caller can write just a part of
  // them.
  void WriteItems(const ModelerItemList& list, io::CBlock& block) const override {
    io::CBlock_vec v(L"Items");
    for (long i : list) v << io::CBlock_value(i);
    block << v;
  }
  // The numbers are read into a local list first, so a missing or unreadable "Items" vector leaves
  // the modeler as it was. Pasted numbers go to the end, and ones already present are added again.
  bool PasteItems(const io::CBlock& block) override {
    const io::CBlock_vec* v = block.FindVec(L"Items");
    std::vector<long> read;
    if (refusePaste || !v || !v->QueryValues(read)) return false;
    items.insert(items.end(), read.begin(), read.end());
    return true;
  }
  void SetEditorMode(int m) override { mode = m; }
  int GetEditorMode() const override { return mode; }
  // Report geometries evaluated at points.
  std::vector<long> pointGeometries;
  // With the list empty, as it is by default, no geometry takes points.
  bool GeometryTakesPoints(long id) const override {
    return std::find(pointGeometries.begin(), pointGeometries.end(), id) != pointGeometries.end();
  }
  IGeometryManager* GetGeometryManager() const override { return geometry; }
};

// Stores one number, the material, and lets a test choose the outcome of writing and of the second
// reading step.
class FakeDataMgr : public CDesignDataMgr {
public:
  int material = 7;
  CDesignSettingsData* settings = nullptr;  // not owned
  CDesignSettingsData* GetDesignSettingsData() override { return settings; }
  // When set, WriteData gives false before it has added anything to the block.
  bool failWrite = false;
  io::ReadError afterResult = io::k_Read;
  bool WriteData(io::CBlock& block) const override {
    if (failWrite) return false;
    block << io::CBlock_named_value(L"Material", io::CBlock_value(material));
    return true;
  }
  // Checks only that the entry is there; the material itself is taken over in ReadAfterModules, so
  // it still has its old value while the modules are read.
  io::ReadError ReadBeforeModules(const io::CBlock& block) override {
    return block.FindNamedValue(L"Material") ? io::k_Read : io::k_BadValue;
  }
  io::ReadError ReadAfterModules(const io::CBlock& block) override {
    // The exchange call takes a block it may change, as it serves both directions. The flag `true`
    // makes it read here, so the cast is needed only to fit the signature.
    io::CBlock& b = const_cast<io::CBlock&>(block);
    io::ReadError r = io::DoDataExchange(b, true, L"Material", material);
    // A negative result is an error and goes out first; otherwise the test's chosen result is
    // returned, even though the material has been read by then.
    return r < 0 ? r : afterResult;
  }
};

// A module that stores one number; copies itself with its design.
class ValueModule : public BaseModule {
public:
  explicit ValueModule(DesignBase* d, const AString& name = L"Values") : BaseModule(d, 40, name) {}
  int value = 0;
  bool WriteData(io::CBlock& b, const CDataExchangeContext&) const override {
    b << io::CBlock_named_value(L"Value", io::CBlock_value(value));
    return true;
  }
  // The number goes through a local, so a missing, non-integer or unreadable entry gives
  // k_BadValue and leaves `value` as it was.
  io::ReadError ReadData(const io::CBlock& b, const CDataExchangeContext&, IDesignManagerPasteContext*) override {
    const io::CBlock_named_value* nv = b.FindNamedValue(L"Value");
    int v = 0;
    if (!nv || !nv->GetValue().IsInt() || !nv->GetValue().GetInt(v)) return io::k_BadValue;
    value = v;
    return io::k_Read;
  }
  // The copy is built for the new design under the same module name, which is how TestDesign's
  // copy constructor finds it again.
  std::unique_ptr<IBaseModule> CloneForDesign(DesignBase* d) const override {
    auto m = std::make_unique<ValueModule>(d, GetModuleName());
    m->value = value;
    return m;
  }
};

class FakeSolutionModule : public CSolutionModule {
public:
  // Folders by instance, filled in by the test and not owned; an instance that is not listed has a
  // null folder.
  std::map<IDesignInstance*, IItem*> folders;
  int targetsMade = 0;
  int definitionUpdates = 0;
  bool copyWithDesign = true;
  // A null manager is accepted and simply not set.
  explicit FakeSolutionModule(DesignBase* d, BaseSolutionManager* mgr) : CSolutionModule(d, nullptr, 0) {
    if (mgr) SetManager(mgr);
  }
  IItem* GetFolder(IDesignInstance* inst) override {
    auto it = folders.find(inst);
    return it == folders.end() ? nullptr : it->second;
  }
  std::unique_ptr<CSolutionCmdTarget> CreateCmdTarget() override {
    ++targetsMade;
    return std::make_unique<CSolutionCmdTarget>();
  }
  void UpdateDefinition(int, long) override { ++definitionUpdates; }
  // A null result means the module is not copied with its design. The clone takes the manager of
  // the new design, not of the old one, and starts with empty folders and zero counters.
  std::unique_ptr<IBaseModule> CloneForDesign(DesignBase* d) const override {
    if (!copyWithDesign) return nullptr;
    return std::make_unique<FakeSolutionModule>(d, d->GetSolutionManager());
  }
};

// A solution manager whose write throws.
class ThrowingSolutionManager : public BaseSolutionManager {
public:
  // Stands for running out of memory in the middle of a save, so callers can be tested against an
  // exception and not just a false result.
  bool WriteModule(io::CBlock&, ReadMethod) const override { throw std::bad_alloc(); }
  // Overridden so that the copy throws too; a plain base copy would write normally.
  std::unique_ptr<BaseSolutionManager> Clone() const override { return std::make_unique<ThrowingSolutionManager>(*this); }
};

class TestDesign;

class TestInstance : public EMDesignInstanceBase {
public:
  TestInstance(TestDesign* d, const AString& name);
  DesignBase* GetDesignBase() const override;
  bool FillSimulationData(SimulationDataBase*) override { return true; }
  AString GetInstanceBlockName() const override { return AString(L"TestInstance"); }
  // Borrowed: the instance keeps a plain pointer to the design it was created for, which must
  // outlive it.
  TestDesign* design;
};

class TestDesign : public EMDesignBase {
public:
  TestDesign(FactoryBase* f, IProject* p, const AString& name) : EMDesignBase(f, p, name), options(L"TestProduct\\Options") {
    // The manager has to be set first, because the solution module below is built with the pointer
    // GetSolutionManager returns.
    SetSolutionManager(std::make_unique<BaseSolutionManager>());
    values = static_cast<ValueModule*>(AddModule(std::make_unique<ValueModule>(this)));
    auto sm = std::make_unique<FakeSolutionModule>(this, GetSolutionManager());
    // Registered while `sm` still holds the module; after the move in the next line sm.get() would
    // be null.
    SetSolutionModule(sm.get());
    AddModule(std::move(sm));
  }
  // The interfaces are virtual bases, so this most derived class has to copy them itself; a copy
  // call inside EMDesignBase would be ignored for them. The options are built anew from the same
  // key path instead of being copied.
  TestDesign(const TestDesign& o) : IDesign(o), IEMDesign(o), ILinkedDesign(o), IGeometry3DEMDesign(o), IFieldsPostEMDesign(o),
                                    EMDesignBase(o), options(o.options.GetKeyPath()), modeler(o.modeler),
                                    data(o.data), postProcessing(o.postProcessing) {
    // Looked up by name in the new design, since the source's pointer would lead to the source's
    // module.
    values = static_cast<ValueModule*>(GetModule(L"Values"));
  }

  EMDefaults* GetEMDefaults(IDesktop*) override { return &options; }
  CSolveSetupModule* GetSolveSetupModule() override { return nullptr; }
  CDesignDataMgr* GetDesignDataMgrForEdit() override { return &data; }
  int GetVariableEditImpact(const VariableValues&) override { return 0; }
  bool IsPostProcessingMode() const override { return postProcessing; }
  IGeometryManagerOwner* GetGeometryManagerOwner() override { return nullptr; }
  I3DModeler* GetModeler() const override { return &modeler; }
  IFieldsPostProcessor* GetFieldsPostProcessor() const override { return nullptr; }
  AString GetDesignTypeName() const override { return AString(L"Test 3D"); }
  std::unique_ptr<DesignInstanceBase> CreateDesignInstance(const AString& name) override {
    return std::make_unique<TestInstance>(this, name);
  }
  using EMDesignBase::SetDeferredCommand;

  EMDefaults options;
  // Mutable because GetModeler is const but hands out a modeler the caller may change.
  mutable FakeModeler modeler;
  FakeDataMgr data;
  bool postProcessing = false;
  ValueModule* values = nullptr;
};

inline TestInstance::TestInstance(TestDesign* d, const AString& name)
    : EMDesignInstanceBase(name, name, nullptr, 0), design(d) {}
// Defined here because turning a TestDesign pointer into a DesignBase pointer needs the complete
// class.
inline DesignBase* TestInstance::GetDesignBase() const { return design; }

class TestFactory : public FactoryBase {
public:
  // The factory is known to the global desktop for exactly its own lifetime; the destructor takes
  // it out so that no dangling pointer stays behind.
  TestFactory() : FactoryBase(L"TestProduct") { GetGlobalIDesktop()->AddFactory(this); }
  ~TestFactory() override { GetGlobalIDesktop()->RemoveFactory(this); }
  // The result is always a TestDesign, which lets tests cast the base pointer down without a
  // check.
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<TestDesign>(this, p, name);
  }
};

}  // namespace designtest
