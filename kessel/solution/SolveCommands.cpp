#include "kessel/solution/SolveCommands.h"

#include "EMCoreInterfaces/IEMDesign.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/KeptModuleBlocks.h"
#include "host/plugframe/SolveSetupModule.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/StringLoading.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/solution/FieldEngineManager.h"

namespace {

// Why `name` names no setup of the instance's design. A setup the project
// file holds in a setup block that could not be read is not in the design's
// setup module, whose block is kept as it was read: that is said, with the
// design, the block and why it could not be read.
AString MissingSetupText(const IDesignInstance* instance, const AString& name) {
  const auto* design = dynamic_cast<const DesignBase*>(instance ? instance->GetIDesign() : nullptr);
  if (design)
    for (const KeptModuleBlock& k : GetKeptModuleBlocks_G(*design)) {
      const io::CBlock* setups = k.kept.FindBlock(L"SolveSetups");
      if (!setups) continue;
      for (const auto& item : *setups)
        if (item->AsBlock() && QuorraNameServer::CompareNames(item->GetName(), name) == 0) {
          const AString why = k.why.empty() ? L"error " + AString(static_cast<int>(k.result)) + L"." : k.why;
          return AString::Formatted(
              L"Solve setup %s could not be read from the project file (design '%s', block '%s'): %s The block is "
              L"kept as it was read; no setup in it can be solved until it can be read.",
              name, design->GetName(), k.module, why);
        }
    }
  return AString::Formatted(L"Solve setup %s does not exist.", name);
}

// Resolves each name (515 naming it when it names no setup, or when its setup
// block could not be read) and checks that none is being simulated (540 naming
// the first that is). Answers the keys.
bool CheckSetups(QuorraCommand& cmd, const IDesignInstance* instance, EngineManager* manager,
                 const std::vector<AString>& names, std::vector<SolutionVariationKey>& keys) {
  AString missing;
  if (!MakeSolveKeys(instance, names, keys, missing)) {
    cmd.SetErrorInfo(kCmdFailure, MissingSetupText(instance, missing));
    return false;
  }
  for (size_t i = 0; i < keys.size(); ++i)
    if (manager->IsSimulating(instance, keys[i].GetSetupID())) {
      AString text;
      i18n::Format(text, 18036, names[i]);
      cmd.SetErrorInfo(kCmdSetupBeingSimulated, text);
      return false;
    }
  return true;
}

// A run refused where it starts (its project's results folder is another
// project file's) says why by its id: the command answers that nothing was
// started, and why.
void TakeStartRefusal(QuorraCommand& cmd, const EngineManager& manager, long runID) {
  const AString why = runID == id::invalidID ? AString() : manager.GetSimulationErrorText(runID);
  if (!why.empty()) cmd.SetErrorInfo(kCmdSimulationNotStarted, why);
}

}  // namespace

bool FindSolveSetupID(const IDesignInstance* instance, const AString& name, long& setupID) {
  IDesign* design = instance ? instance->GetIDesign() : nullptr;
  const DesignBase* base = dynamic_cast<const DesignBase*>(design);
  const ISolutionMgr* solutions = base ? base->GetISolutionMgr() : nullptr;
  if (const ISimulationSetup* setup = solutions ? solutions->FindSimulationSetup(name, nullptr, nullptr) : nullptr) {
    setupID = setup->GetID();
    return true;
  }
  EMDesignBase* em = dynamic_cast<EMDesignBase*>(design);
  CSolveSetupModule* module = em ? em->GetSolveSetupModule() : nullptr;
  const CSolveSetup* setup = module ? module->GetManager()->GetSetup(name) : nullptr;
  if (!setup || setup->GetName() != name) return false;
  setupID = setup->GetID();
  return true;
}

bool MakeSolveKeys(const IDesignInstance* instance, const std::vector<AString>& setupNames,
                   std::vector<SolutionVariationKey>& keys, AString& missing) {
  keys.clear();
  const AString variation = instance ? instance->GetCurrentVariationKey() : AString();
  for (const AString& name : setupNames) {
    long setupID = id::invalidID;
    if (!FindSolveSetupID(instance, name, setupID)) {
      missing = name;
      keys.clear();
      return false;
    }
    keys.emplace_back(setupID, variation, id::invalidID, id::invalidID);
  }
  return true;
}

// ---- CSolveBatchAsynchCmd ----------------------------------------------------------

CSolveBatchAsynchCmd::CSolveBatchAsynchCmd(DesignInstanceBase* instance, EngineManager* manager,
                                           const std::vector<AString>& setupNames)
    : NonUndoableCommand(instance ? instance->GetIProject() : nullptr,
                         instance ? instance->GetIDesignEditorInstance() : nullptr),
      mInstance(instance),
      mEngineManager(manager),
      mSetupNames(setupNames) {
  SetModifiesProject(false);
}

bool CSolveBatchAsynchCmd::DoIt() {
  DesignBase* design = mInstance ? mInstance->GetDesignBase() : nullptr;
  CFactoryModuleStateScope state(design ? design->GetFactory() : nullptr);
  if (!mEngineManager) {
    SetErrorInfo(kCmdSolutionMgrMissing, LoadEMString(18037));
    return false;
  }
  std::vector<SolutionVariationKey> keys;
  if (!CheckSetups(*this, mInstance, mEngineManager, mSetupNames, keys)) return false;
  mRunID = id::invalidID;  // a copied command's id is no answer of this start
  if (mEngineManager->Simulate(mInstance, keys, false, false, mRunID, false, 0, AString(), id::invalidID,
                               id::invalidID))
    return true;
  TakeStartRefusal(*this, *mEngineManager, mRunID);
  return false;
}

void CSolveBatchAsynchCmd::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(mSetupNames, AString());
}

// ---- CApplyMeshOpsCmd -------------------------------------------------------------------

CApplyMeshOpsCmd::CApplyMeshOpsCmd(IDesignInstance* instance, const std::vector<AString>& setupNames)
    : NonUndoableCommand(instance ? instance->GetIProject() : nullptr,
                         instance ? instance->GetIDesignEditorInstance() : nullptr),
      mInstance(instance),
      mSetupNames(setupNames) {
  SetModifiesProject(false);
}

bool CApplyMeshOpsCmd::DoIt() {
  IDesign* design = mInstance ? mInstance->GetIDesign() : nullptr;
  DesignBase* base = dynamic_cast<DesignBase*>(design);
  EMDesignBase* em = dynamic_cast<EMDesignBase*>(design);
  EngineManager* manager = base ? dynamic_cast<EngineManager*>(base->GetIEngineManager()) : nullptr;
  // Without the field interface nothing could take the request either.
  IFieldEngineManager* field = em ? em->GetFieldEngineManager() : nullptr;
  if (!manager || !field) {
    SetErrorInfo(kCmdSolutionMgrMissing, LoadEMString(18037));
    return false;
  }
  std::vector<SolutionVariationKey> keys;
  if (!CheckSetups(*this, mInstance, manager, mSetupNames, keys)) return false;
  mRunID = id::invalidID;
  if (field->ApplyMeshOps(mInstance, keys, mRunID)) return true;
  TakeStartRefusal(*this, *manager, mRunID);
  return false;
}

void CApplyMeshOpsCmd::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(mSetupNames, AString());
}
