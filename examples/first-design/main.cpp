// first-design: the least a product module writes to keep one EM design in a
// project: derive the design and its instance, register a factory that makes
// the design, create it, save the project, reopen it and compare.
//
//   first-design [FILE]      (default: first-design.kproj)
//
// Exits 0 when the reopened design stores exactly what the saved one did, 1
// (with the reason on stderr) otherwise. docs/first-design.md walks through it.

#include <cstdio>
#include <memory>

#include "host/appframe/DesignDataMgr.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/EngineManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/Modeler.h"
#include "host/appframe/Project.h"
#include "host/appframe/QuorraApp.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDefaults.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMDesignInstanceBase.h"

namespace {

// The product's own data in the design block: here one text.
class AntennaData : public CDesignDataMgr {
public:
  AString feed = L"coaxial";
  bool WriteData(io::CBlock& block) const override {
    block << io::CBlock_named_value(L"Feed", io::CBlock_value(feed));
    return true;
  }
  io::ReadError ReadBeforeModules(const io::CBlock& block) override {
    return io::DoDataExchange(const_cast<io::CBlock&>(block), true, L"Feed", feed) == io::k_Read ? io::k_Read
                                                                                               : io::k_BadValue;
  }
  io::ReadError ReadAfterModules(const io::CBlock&) override { return io::k_Read; }
};

// The design's 3-D modeler. This design has no model yet: its modeler keeps
// only the editor mode (modelling or post-processing) that the library asks
// of every design. A product's modeler holds the parts and stores them.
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

class AntennaDesign;

// One instance of the design (the host shows and solves instances).
class AntennaInstance : public EMDesignInstanceBase {
public:
  AntennaInstance(AntennaDesign* design, const AString& name)
      : EMDesignInstanceBase(name, name, nullptr, 0), m_Design(design) {}
  DesignBase* GetDesignBase() const override;
  bool FillSimulationData(SimulationDataBase*) override { return true; }
  AString GetInstanceBlockName() const override { return L"AntennaInstance"; }

private:
  AntennaDesign* m_Design;
};

// The design: what the library leaves to the product. This one has no 3-D
// parts, no setups and no solver; a real product returns its modules here.
class AntennaDesign : public EMDesignBase {
public:
  AntennaDesign(FactoryBase* factory, IProject* project, const AString& name)
      : EMDesignBase(factory, project, name), m_Options(L"FirstDesign\\Options") {
    SetSolutionManager(std::make_unique<BaseSolutionManager>());
  }
  EMDefaults* GetEMDefaults(IDesktop*) override { return &m_Options; }
  CSolveSetupModule* GetSolveSetupModule() override { return nullptr; }
  CDesignDataMgr* GetDesignDataMgrForEdit() override { return &m_Data; }
  int GetVariableEditImpact(const VariableValues&) override { return 1; }
  IGeometryManagerOwner* GetGeometryManagerOwner() override { return nullptr; }
  I3DModeler* GetModeler() const override { return const_cast<EmptyModeler*>(&m_Modeler); }
  IFieldsPostProcessor* GetFieldsPostProcessor() const override { return nullptr; }
  AString GetDesignTypeName() const override { return L"First antenna"; }
  std::unique_ptr<DesignInstanceBase> CreateDesignInstance(const AString& name) override {
    return std::make_unique<AntennaInstance>(this, name);
  }
  AntennaData& Data() { return m_Data; }

private:
  EMDefaults m_Options;
  AntennaData m_Data;
  EmptyModeler m_Modeler;
};

DesignBase* AntennaInstance::GetDesignBase() const { return m_Design; }

// The factory makes the design, and is how a reopened project finds the
// product that made it: it registers with the desktop for its lifetime.
class AntennaFactory : public FactoryBase {
public:
  AntennaFactory() : FactoryBase(L"FirstAntenna") { GetGlobalIDesktop()->AddFactory(this); }
  ~AntennaFactory() override { GetGlobalIDesktop()->RemoveFactory(this); }
  AntennaFactory(const AntennaFactory&) = delete;
  AntennaFactory& operator=(const AntennaFactory&) = delete;
  std::unique_ptr<DesignBase> CreateDesign(IProject* project, const AString& name) override {
    return std::make_unique<AntennaDesign>(this, project, name);
  }
};

// What a design keeps in the project file, apart from its name.
io::CBlock Stored(AntennaDesign& d) {
  io::CBlock block(L"Design");
  d.WriteItem(block, false, CDataExchangeContext(kReadMethodCopy));
  block.RemoveItems(L"Name");
  return block;
}

int Fail(const char* what, const AString& why = AString()) {
  std::fprintf(stderr, "first-design: %s%s%s\n", what, why.empty() ? "" : ": ", why.ToUtf8().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const AString path = argc > 1 ? AString(argv[1]) : AString("first-design.kproj");

  // Start the library as the host does: once per process, with the host's
  // application object.
  QuorraApp app;
  InitKesselDLL();
  if (!InitializeKessel(&app)) return Fail("InitializeKessel failed");
  AntennaFactory factory;

  // Create: a project with one design, a variable and an instance. The name
  // holds until the project is saved: it is then named after its file.
  QuorraProject project(L"FirstProject");
  auto* design = static_cast<AntennaDesign*>(
      project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Dipole")));
  if (!design) return Fail("the design could not be added to the project");
  design->GetDesignEditor().GetLocalVariables().SetVariable(L"arm", Value(L"37.5mm", Units::kNoUnits));
  design->Data().feed = L"balun";
  design->AddInstance(design->CreateDesignInstance(L"Dipole"));

  // Save, then reopen into a fresh project.
  AString error;
  if (!project.Save(path, &error)) return Fail("cannot save the project", error);
  QuorraProject reopened(L"Reopened");
  if (reopened.Open(path, &error) < 0) return Fail("cannot reopen the project", error);
  auto* back = static_cast<AntennaDesign*>(reopened.GetDesignMgr()->FindDesign(L"Dipole"));
  if (!back) return Fail("the reopened project has no design \"Dipole\"");

  // Compare: the same stored form, the same variable, the same product data.
  const Value* arm = back->GetDesignEditor().GetLocalVariables().FindVariable(L"arm");
  if (!(Stored(*design) == Stored(*back))) return Fail("the reopened design stores something else");
  if (!arm || arm->GetText() != L"37.5mm" || back->Data().feed != L"balun")
    return Fail("the reopened design lost its variable or its data");
  std::printf("%s: design \"%s\" (%s), arm = %s, feed %s, %d instance(s): reopened equal\n", path.ToUtf8().c_str(),
              back->GetName().ToUtf8().c_str(), back->GetDesignTypeName().ToUtf8().c_str(),
              arm->GetText().ToUtf8().c_str(), back->Data().feed.ToUtf8().c_str(),
              static_cast<int>(back->GetNumInstances()));
  // Named after its file, the project has a results folder of that file's.
  std::printf("project \"%s\", results folder %s\n", reopened.GetName().ToUtf8().c_str(),
              GetProjectResultsDirectory(&reopened).ToUtf8().c_str());
  return 0;
}
