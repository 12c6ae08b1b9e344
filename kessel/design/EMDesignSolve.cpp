// The design's synchronous analyses for scripts.
#include <filesystem>
#include <memory>
#include <system_error>

#include "host/appframe/DesignInstance.h"
#include "host/appframe/EngineManager.h"
#include "host/appframe/Paravex.h"
#include "host/appframe/Project.h"
#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plugframe/SolveSetupModule.h"
#include "host/resultstore/SolutionManager.h"
#include "kessel/solvesetup/EMSolveSetup.h"
#include "host/viewkit/MessagePump.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDefaults.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/solution/SolveCommands.h"

namespace {

enum class Poll { k_Running, k_Done, k_Failed };

Poll Classify(RunStatusType status) {
  switch (status) {
    case kRunCompleted:
    case kRunDone: return Poll::k_Done;
    case kRunError:
    case kRunEngineError:
    case kRunEngineLost:
    case kRunStoppedByUser:
    case kRunFailed: return Poll::k_Failed;
    default: return Poll::k_Running;
  }
}

// Waits for the run's end status, handling the desktop's messages meanwhile
// (engine records arrive through them). The pump blocks until a message or
// the next timer tick: the wait takes no processor time.
// `withTimer`: a one-second timer guarantees a wake-up each second (Solve);
// without it the pump's own wait bounds the sleep (ApplyMeshOps).
QuorraCommandError WaitForRun(EngineManager* manager, long runID, AString& errorText, bool withTimer) {
  CMessagePump& pump = CMessagePump::Get();
  const unsigned timer = withTimer ? pump.SetTimer(1000) : 0;
  QuorraCommandError result = kCmdSuccess;
  RunStatusType status = kRunRunning;
  for (;;) {
    status = manager->GetSimulationRunStatus(runID);
    Poll p = Classify(status);
    if (p == Poll::k_Done) break;
    if (p == Poll::k_Failed) {
      errorText = manager->GetSimulationErrorText(runID);
      result = kCmdSimulationFailed;
      break;
    }
    pump.PumpMessage(1000);
  }
  if (timer) pump.KillTimer(timer);
  if (result != kCmdSuccess && errorText.empty()) errorText = LoadEMString(status == kRunStoppedByUser ? 18050 : 18049);
  return result;
}

}  // namespace

namespace {

// Steps shared by both analyses: the saved-project check, the results
// folder and the engine manager. 0 when the run may start.
//
// A project is saved once it has a folder (it was saved, or opened from its
// file): only a project never saved is refused (544). Its results folder is
// made here when it is missing (the project file was copied or moved alone,
// or the folder was deleted); one that cannot be made stops the run with
// the folder and the reason, in the answer and in the message window
// (30000/150 with the reason as its detail), as a run folder that cannot
// be made does. A results folder that holds the results of another project
// file (two files that name one project in one folder) is never solved
// into: the engine manager refuses the run where every run starts, and the
// command answers 547 with whose they are.
QuorraCommandError CheckCanStart(EMDesignBase& design, DesignInstanceBase* instance, EngineManager*& manager,
                                 AString& errorText) {
  IProject* project = instance ? instance->GetIProject() : nullptr;
  if (!project) {
    errorText = L"The design instance belongs to no project.";
    return kCmdFailure;
  }
  // Without product options the defaults hold, and they save before solving.
  EMDefaults* options = design.GetEMDefaults(nullptr);
  const bool saveBeforeSolving = options ? options->GetSaveBeforeSolving() : true;
  const AString results = GetProjectResultsDirectory(project);
  if (saveBeforeSolving && results.empty()) {
    errorText = LoadEMString(18048);
    return kCmdProjectNotSaved;
  }
  if (!results.empty()) {
    std::error_code ec;
    const std::filesystem::path folder(results.ToUtf8());
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
      const std::string why = ec ? ec.message() : std::string("a file of that name is in the way");
      errorText = L"The results folder '" + results + L"' cannot be made: " + AString::FromUtf8(why) + L".";
      QuorraMessage msg(QuorraMessage::k_Error, 30000, 150, 30020, 7, AString(), AString::FromUtf8(why), false);
      msg.AddArg(results, 0);
      if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(msg);
      return kCmdSimulationNotStarted;
    }
  }
  manager = dynamic_cast<EngineManager*>(design.GetIEngineManager());
  return kCmdSuccess;
}

}  // namespace

QuorraCommandError EMDesignBase::Solve(DesignInstanceBase* instance, std::vector<AString> setupNames,
                                       AString& errorText) {
  EngineManager* manager = nullptr;
  QuorraCommandError code = CheckCanStart(*this, instance, manager, errorText);
  if (code != kCmdSuccess) return code;
  auto cmd = std::make_unique<CSolveBatchAsynchCmd>(instance, manager, setupNames);
  CSolveBatchAsynchCmd* raw = cmd.get();
  if (!instance->GetIProject()->ExecuteCommand(std::move(cmd))) {
    errorText = raw->GetErrorText();
    return raw->GetErrorCode();
  }
  return WaitForRun(manager, raw->GetRunID(), errorText, true);
}

QuorraCommandError EMDesignBase::ApplyMeshOps(DesignInstanceBase* instance, std::vector<AString> setupNames,
                                              AString& errorText) {
  EngineManager* manager = nullptr;
  QuorraCommandError code = CheckCanStart(*this, instance, manager, errorText);
  if (code != kCmdSuccess) return code;
  auto cmd = std::make_unique<CApplyMeshOpsCmd>(instance, setupNames);
  CApplyMeshOpsCmd* raw = cmd.get();
  if (!instance->GetIProject()->ExecuteCommand(std::move(cmd))) {
    errorText = raw->GetErrorText();
    return raw->GetErrorCode();
  }
  if (!manager) {
    errorText = LoadEMString(18037);
    return kCmdSolutionMgrMissing;
  }
  return WaitForRun(manager, raw->GetRunID(), errorText, false);
}

void EMDesignBase::OnAnalyzeSingleSetup(IDesignInstance* instance) {
  CSolveSetupModule* module = GetSolveSetupModule();
  CSolveSetup* selected = module ? module->GetSelectedSolveSetup() : nullptr;
  if (!QUO_ASSERT_TEXT(selected, "0")) return;
  ISolutionMgr* mgr = GetISolutionMgr();
  const ISimulationSetup* setup = mgr ? mgr->FindSimulationSetup(selected->GetName(), nullptr, nullptr) : nullptr;
  if (!QUO_ASSERT_TEXT(setup, "0")) return;
  auto* base = dynamic_cast<DesignInstanceBase*>(instance);
  if (base) base->SimulateSingleNominalSetup(setup->GetID(), nullptr, nullptr, false);
}

bool EMDesignBase::OkToAnalyzeAllNominal() const {
  // The module accessor is the product's and not const; asking it changes nothing.
  const CSolveSetupModule* module = const_cast<EMDesignBase*>(this)->GetSolveSetupModule();
  if (!module) return false;
  for (const CSolveSetup* s : module->GetManager()->GetSetups()) {
    const auto* em = dynamic_cast<const EMSolveSetup*>(s);
    if (em && em->IsEnabled()) return true;
  }
  return false;
}

bool EMDesignBase::OkToAnalyzeAll() const {
  if (OkToAnalyzeAllNominal()) return true;
  IParavex* paravex = GetParavexModule();
  if (!paravex) return false;
  std::vector<AString> studies;
  paravex->GetListOfSetupsToAnalyze(studies);
  return !studies.empty();
}

IParavex* EMDesignBase::GetParavexModule() const {
  std::vector<IBaseModule*> modules;
  GetModules(modules);
  for (IBaseModule* m : modules)
    if (auto* p = dynamic_cast<IParavex*>(m)) return p;
  return nullptr;
}
