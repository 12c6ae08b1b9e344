// The board design of the demo steps that run the engine: the product's
// options and a solution manager, and nothing to model, set up or
// post-process. Each step gives it its own engine manager and instance.
#pragma once

#include <memory>

#include "host/resultstore/SolutionManager.h"
#include "kessel/design/EMDefaults.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMDesignInstanceBase.h"

class EngineStepDesign : public EMDesignBase {
public:
  EngineStepDesign(FactoryBase* f, IProject* p, const AString& name)
      : EMDesignBase(f, p, name), m_Options(L"SampleProduct\\Options") {
    SetSolutionManager(std::make_unique<BaseSolutionManager>());
  }
  EMDefaults* GetEMDefaults(IDesktop*) override { return &m_Options; }
  CSolveSetupModule* GetSolveSetupModule() override { return nullptr; }
  CDesignDataMgr* GetDesignDataMgrForEdit() override { return nullptr; }
  int GetVariableEditImpact(const VariableValues&) override { return 1; }
  IGeometryManagerOwner* GetGeometryManagerOwner() override { return nullptr; }
  I3DModeler* GetModeler() const override { return nullptr; }
  IFieldsPostProcessor* GetFieldsPostProcessor() const override { return nullptr; }
  AString GetDesignTypeName() const override { return AString(L"Sample 3D board"); }

private:
  EMDefaults m_Options;
};

// An instance ("BoardInstance") of the step's design `Design`; the step says
// what it hands the solver.
template <class Design>
class EngineStepInstance : public EMDesignInstanceBase {
public:
  EngineStepInstance(Design* d, const AString& name) : EMDesignInstanceBase(name, name, nullptr, 0), m_Design(d) {}
  DesignBase* GetDesignBase() const override { return m_Design; }
  AString GetInstanceBlockName() const override { return AString(L"BoardInstance"); }

protected:
  Design* m_Design;
};
