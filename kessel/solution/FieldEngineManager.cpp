/*
 * Starts the special runs of a field solver: mesh operations only, the user interface's mesh, and
 * SPICE output. Each entry point gets a run from NewFieldRun, sets its options, builds or passes
 * on the variation keys and hands everything to Start, which calls Simulate. Options must be set
 * before Start, because the run is given away there. The run ID is written before the start, so a
 * caller must go by the returned bool and not by the ID.
 */
#include "kessel/solution/FieldEngineManager.h"

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/plinth/VariableValues.h"
#include "host/resultstore/SolutionManager.h"

void* FieldEngineManager::GetInterface(int id) {
  // The cast selects the IFieldEngineManager part of the object, whose address may differ from
  // this; the caller gets a void pointer and can only cast it back to that type.
  if (id == 31 || id == 32) return static_cast<IFieldEngineManager*>(this);
  return nullptr;
}

std::unique_ptr<FieldEngineRun> FieldEngineManager::NewFieldRun(long& runID) {
  std::unique_ptr<EngineRun> run(CreateEngineRun());
  if (!run) return nullptr;
  FieldEngineRun* field = dynamic_cast<FieldEngineRun*>(run.get());
  if (!field) return nullptr;
  // Ownership moves only after the cast has succeeded; on the early returns the first pointer
  // still deletes the run, and runID stays untouched.
  run.release();
  runID = field->GetRunID();
  return std::unique_ptr<FieldEngineRun>(field);
}

bool FieldEngineManager::Start(std::unique_ptr<FieldEngineRun> run, IDesignInstance* instance,
                               const std::vector<SolutionVariationKey>& keys) {
  // An empty key list still replaces the run's keys.
  run->SetKeys(keys);
  if (!Simulate(run.get(), instance, keys, false, false, true, false, 0, AString(), id::invalidID, id::invalidID))
    return false;
  // After a successful Simulate the run must outlive this call, so it is let go; on failure it is
  // deleted here.
  run.release();
  return true;
}

bool FieldEngineManager::ApplyMeshOps(IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys,
                                      long& runID) {
  std::unique_ptr<FieldEngineRun> run = NewFieldRun(runID);
  if (!run) return false;
  run->SetApplyMeshOpsOnly(true);
  return Start(std::move(run), instance, keys);
}

bool FieldEngineManager::MakeUIMesh(IDesignInstance* instance, const VariableValues& values,
                                    ISimulationCallback* callback, long& runID) {
  std::unique_ptr<FieldEngineRun> run = NewFieldRun(runID);
  if (!run) return false;
  run->SetComputeUIMesh(true);
  run->SetSimulationCallback(callback);
  // Stays invalid when there is no instance, no DesignBase or no solution manager; the run is
  // started all the same.
  long entry = id::invalidID;
  if (const DesignBase* d = instance ? dynamic_cast<const DesignBase*>(instance->GetIDesign()) : nullptr)
    if (const BaseSolutionManager* sm = d->GetSolutionManager()) entry = sm->GetUIMeshEntryID();
  std::vector<SolutionVariationKey> keys{
      SolutionVariationKey(id::invalidID, values.GetVariationKey(true, nullptr, nullptr), id::invalidID, entry)};
  return Start(std::move(run), instance, keys);
}

bool FieldEngineManager::DoSpiceOutput(IDesignInstance* instance, const AString& variation, long setupID,
                                       bool enforcePassivity, bool useCommonGround, bool hspice, bool pspice,
                                       bool spectre, bool stateSpace, double errorTolerance, int maxPoles,
                                       const AString& baseFileName, ISimulationCallback* callback, long& runID) {
  std::unique_ptr<FieldEngineRun> run = NewFieldRun(runID);
  if (!run) return false;
  run->SetDoSpiceOutput(true);
  run->SetSpiceBaseFileName(baseFileName);
  run->SetSpiceErrorTolerance(errorTolerance);
  run->SetSpiceMaxPoles(maxPoles);
  run->SetSpiceEnforcePassivity(enforcePassivity);
  run->SetSpiceUseCommonGround(useCommonGround);
  run->SetSpiceDoHspice(hspice);
  run->SetSpiceDoPspice(pspice);
  run->SetSpiceDoSpectre(spectre);
  run->SetSpiceDoStateSpace(stateSpace);
  run->SetSimulationCallback(callback);
  long entry = id::invalidID;
  if (const DesignBase* d = instance ? dynamic_cast<const DesignBase*>(instance->GetIDesign()) : nullptr)
    if (const BaseSolutionManager* sm = d->GetSolutionManager()) entry = sm->FindSetupEntry(setupID);
  // A single key, so one call covers one variation of one setup.
  std::vector<SolutionVariationKey> keys{SolutionVariationKey(setupID, variation, id::invalidID, entry)};
  return Start(std::move(run), instance, keys);
}
