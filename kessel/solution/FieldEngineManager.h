// FieldEngineManager: the engine manager of field-solver designs. Besides
// the general Simulate path it starts special runs through its
// IFieldEngineManager interface (ids 31 and 32): mesh operations only (the
// script command "ApplyMeshOps"), the user interface's mesh, and SPICE
// models. Each is a FieldEngineRun of the product's CreateEngineRun.
//
//   IFieldEngineManager* fem = design->GetFieldEngineManager();   // id 32
//   long runID = id::invalidID;
//   if (fem && fem->ApplyMeshOps(instance, keys, runID)) ... poll runID ...
#pragma once

#include "kessel/solution/EMEngineManager.h"
#include "kessel/solution/EMEngineRun.h"

class ISolution;
class VariableValues;

class IFieldEngineManager {
public:
  virtual ~IFieldEngineManager() = default;
  virtual bool MakeUIMesh(IDesignInstance* instance, const VariableValues& values, ISimulationCallback* callback,
                          long& runID) = 0;
  virtual bool ConfigureSolutionFields(IDesignInstance* instance, const AString& variation, ISolution* solution,
                                       double value, ISimulationCallback* callback, long& runID) = 0;
  // A run that applies the setups' mesh operations only.
  virtual bool ApplyMeshOps(IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys, long& runID) = 0;
};

class FieldEngineManager : public EMEngineManager, public IFieldEngineManager {
public:
  explicit FieldEngineManager(FactoryBase* factory) : EMEngineManager(factory) {}

  // 31 and 32: the IFieldEngineManager part; anything else null.
  void* GetInterface(int id) override;

  bool ApplyMeshOps(IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys, long& runID) override;
  bool MakeUIMesh(IDesignInstance* instance, const VariableValues& values, ISimulationCallback* callback,
                  long& runID) override;
  // Nothing here: false.
  bool ConfigureSolutionFields(IDesignInstance* instance, const AString& variation, ISolution* solution, double value,
                               ISimulationCallback* callback, long& runID) override {
    return false;
  }
  bool DoSpiceOutput(IDesignInstance* instance, const AString& variation, long setupID, bool enforcePassivity,
                     bool useCommonGround, bool hspice, bool pspice, bool spectre, bool stateSpace,
                     double errorTolerance, int maxPoles, const AString& baseFileName, ISimulationCallback* callback,
                     long& runID);

private:
  // A new FieldEngineRun (null when the product makes none or another kind,
  // which is then deleted); its id goes to `runID`.
  std::unique_ptr<FieldEngineRun> NewFieldRun(long& runID);
  bool Start(std::unique_ptr<FieldEngineRun> run, IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys);
};
