/*
 * Prepares and supervises EM solves on top of the host's engine framework. PrepareToSolve settles
 * unsaved edits, and PrepareSolverData writes the input of one run into a folder of its own; a
 * failure there can leave a reason that the run picks up for its error text. Data-link requests
 * either reach a run that is already going or start a new one. Callbacks of distributed tasks are
 * kept as bare pointers by job and task, so whoever registers one must clear it before it dies.
 */
#include "kessel/solution/EMEngineManager.h"

#include <cstdlib>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/Project.h"
#include "host/appframe/RefFilesTransfer.h"
#include "host/linkbridge/DataLinkCBPipe.h"
#include "host/plinth/Assert.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/SettingsStore.h"
#include "host/plinth/TokenStream.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/MessagePump.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDefaults.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMDesignInstanceBase.h"
#include "kessel/solution/EMEngineRun.h"
#include "kessel/solution/SimulationDataBase.h"

namespace {

// `reason` (the system's error) goes with the message as its detail.
void PostSolverInputError(int number, int helpID, const AString& argument, const AString& reason) {
  QuorraMessage msg(QuorraMessage::k_Error, 30000, number, helpID, 7, AString(), reason, false);
  msg.AddArg(argument, 0);
  if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(msg);
}

}  // namespace

EMEngineManager::EMEngineManager(FactoryBase* factory) : EngineManagerWFileXfer(factory) {}

EMEngineManager::~EMEngineManager() { mAnalyzeCallbacks.clear(); }

bool EMEngineManager::PrepareToSolve(IDesign* design) {
  EMDesignBase* em = dynamic_cast<EMDesignBase*>(design);
  if (!em) return true;
  EMDefaults* options = em->GetEMDefaults(nullptr);
  const bool saveBeforeSolving = options ? options->GetSaveBeforeSolving() : true;
  if (saveBeforeSolving) {
    IProject* project = em->GetIProject();
    if (QUO_ASSERT_TEXT(project != nullptr, "proj != 0") && project->NeedsSaving(0)) {
      if (!project->MustConfirmSave()) {
        // A save is no permission to solve: the run that follows still has
        // to pass the results-folder check where every run starts.
        if (!project->SaveProject()) return false;
      } else {
        QuorraMessage question(QuorraMessage::k_Question, 5, 10204, 5290, 6, AString(), AString(), false);
        // The style 52 is Yes/No (4) plus the warning icon (48), and 6 is the Yes button; every
        // other answer stops the solve before InitSolutionFileManager runs.
        if (em->GetIDesktop()->GetMessageManager()->AskUser(question, 52, 0, 1) != 6) return false;
      }
    }
  }
  em->InitSolutionFileManager();
  return true;
}

int EMEngineManager::GetNumProcessorsSpecifiedForSolve(const IDesign* design, bool distributed) const {
  const EMDesignBase* em = dynamic_cast<const EMDesignBase*>(design);
  if (!em) return 1;
  EMDefaults* options = const_cast<EMDesignBase*>(em)->GetEMDefaults(nullptr);
  EMDefaults defaults(AString{});
  if (!options) options = &defaults;
  int n = distributed ? options->GetNumberOfProcessorsDistributed() : options->GetNumberOfProcessors();
  // A set variable wins over the options even when it holds no number: atoi turns "abc" into 0,
  // and the return below lifts 0 or a negative count to 1.
  if (const char* env = std::getenv(distributed ? "QUORRA_NUM_PROCESSORS_DISTRIBUTED" : "QUORRA_NUM_PROCESSORS"))
    n = std::atoi(env);
  return n < 1 ? 1 : n;
}

AString EMEngineManager::GetSolverDataRoot(const IDesignInstance* instance) {
  IDesktop* desktop = instance ? instance->GetIDesktop() : nullptr;
  if (!desktop) desktop = GetGlobalIDesktop();
  return LongFileName::MakeItDirectory(desktop->GetTempDirectory());
}

bool EMEngineManager::PrepareSolverData(const IDesignInstance* instance, SimulationDataBase& data,
                                        AString& tempDir) const {
  // Cleared first, so that a reason left by an earlier run cannot pass for this one's; the refused
  // fill below relies on it to end with an empty text.
  mLastSolverInputError.clear();
  const AString base = GetSolverDataRoot(instance);
  AString reason;
  if (!LFN_MakePrivateDirectory(base, reason)) {
    FailSolverInput(150, 30020, base, reason);
    return false;
  }
  tempDir = QuotMakeUniqueDirectory(base, &reason);
  if (tempDir.empty() || !LFN_IsDirectory(tempDir)) {
    if (tempDir.empty()) tempDir = base;
    FailSolverInput(150, 30020, tempDir, reason);
    return false;
  }
  // Whatever fails from here on leaves nothing of the run behind.
  const AString runDir = tempDir;
  // Deletes by the copy in runDir, and only inside base; tempDir still names the folder after it
  // is gone.
  auto fail = [&] {
    LFN_DeleteDirectoryInside(runDir, base);
    return false;
  };
  const AString refDir = LongFileName::MakeItDirectory(tempDir + L"ref");
  CDataExchangeContext context(1, AString(), AString());
  context.SetRefFilesDirectory(refDir);
  context.SetCacheFilesDirectory(tempDir);
  data.SetDataExchangeContext(context);

  EMDesignInstanceBase* em = dynamic_cast<EMDesignInstanceBase*>(const_cast<IDesignInstance*>(instance));
  // A null instance fails here too, since the cast gives null. No message is posted on this path,
  // so the run keeps its general error text.
  if (!em || !em->FillSimulationData(&data)) return fail();

  const AString designData = tempDir + L"design.data";
  {
    io::CToken_ostream out(designData, 256);
    out << data;
    bool good = out.good();
    // The state is read before closing, and close() stands first in the condition: the file is
    // closed even after a failed write, and an error that shows only while closing still counts.
    good = out.close() && good;
    if (!good) {
      FailSolverInput(108, 30004, designData, out.GetError());
      return fail();
    }
  }
  const AString refData = tempDir + L"ref.data";
  {
    // The empty file is created and closed in its own block before the transfer below adds the
    // referenced files to it.
    io::CToken_ostream out(refData, 32);
    if (!out.close()) {
      FailSolverInput(108, 30004, refData, out.GetError());
      return fail();
    }
  }
  // The engine must not start without the files the design references.
  CRefFilesTransfer transfer(refData, refDir);
  if (!transfer.AppendRefFilesToProjectFile(&reason)) {
    FailSolverInput(108, 30004, refData, reason);
    return fail();
  }
  transfer.CleanRefFilesDirectory();
  return true;
}

void EMEngineManager::FailSolverInput(int number, int helpID, const AString& path, const AString& reason) const {
  PostSolverInputError(number, helpID, path, reason);
  // With the reason "disk full" the text becomes "The solver input could not be prepared: disk
  // full"; without a reason the path takes its place.
  mLastSolverInputError = AString::FromUtf8("The solver input could not be prepared: ") +
                          (reason.empty() ? path : reason);
}

int EMEngineManager::GetNumDistribMachines() const {
  // The machine configuration lives in the desktop settings: an override
  // (active, with a mode), else a mode per product.
  SettingsStore& store = GetDesktop()->GetSettingsStore();
  const AString section = L"MachineConfiguration";
  int mode = -1;
  if (store.ReadBool(0, section, L"OverrideActive", false)) mode = store.ReadInt(0, section, L"OverrideMode", -1);
  if (mode == -1) {
    // An override of -1 counts as none. The product's own key is tried first, then the plain Mode
    // key, then 0. With Mode_RunProduct at 2 and MachineCount at 4 the result is 4, while an
    // active override of 0 gives 0.
    const AString product = GetFactory() ? GetFactory()->GetFactoryName() : AString();
    mode = store.ReadInt(0, section, L"Mode_" + product, store.ReadInt(0, section, L"Mode", 0));
  }
  return mode == 2 ? store.ReadInt(0, section, L"MachineCount", 0) : 0;
}

// Takes messages out of the queue until none is left that the desktop allows. In the restricted
// case only paint, engine-record and timer messages are taken, asked for in that order on each
// turn, so other messages stay queued during a wait.
void EMEngineManager::HandleWindowMessages() {
  CMessagePump& pump = CMessagePump::Get();
  const bool full = GetDesktop()->AllowsFullMessagePump();
  for (;;) {
    MSG msg;
    bool got = false;
    if (full) {
      got = pump.PeekMessage(msg, 0, 0, true);
    } else {
      got = pump.PeekMessage(msg, WM_PAINT, WM_PAINT, true) ||
            pump.PeekMessage(msg, WM_ENGINE_RECORD, WM_ENGINE_RECORD, true) ||
            pump.PeekMessage(msg, WM_TIMER, WM_TIMER, true);
    }
    if (!got) return;
    pump.TranslateMessage(msg);
    pump.DispatchMessage(msg);
  }
}

void EMEngineManager::WaitForSimulationsToComplete() {
  IPumpClock& clock = GetPumpClock();
  const std::int64_t start = clock.NowMs();
  while (!GetTrackedRuns().empty()) {
    // Whole minutes by integer division: 119,999 ms still gives 1 and goes on, 120,000 ms gives 2
    // and ends the wait.
    const std::int64_t minutes = (clock.NowMs() - start) / 1000 / 60;
    if (minutes >= 2) break;
    clock.SleepMs(10);
    HandleWindowMessages();
  }
  // Runs still going are ended first, so that no engine calls back into a
  // run that is being cleaned up.
  for (EngineRun* run : GetTrackedRuns()) {
    run->ShutDownEngine(true);
    // A run whose status is final by now keeps its status and error text.
    if (!IsEndStatus(run->GetRunStatus())) {
      run->SetRunStatus(kRunEngineLost);
      // That is why it ended; an error the engine reported before is kept
      // beside it.
      const AString before = run->GetErrorText();
      run->SetErrorText(before.empty() ? AString(L"The engine did not finish within the waiting time.")
                                       : L"The engine did not finish within the waiting time (it reported: " + before +
                                             L").");
    }
    CleanupTracking(run);
  }
  DeleteRetiredRuns();
}

void EMEngineManager::RegisterAnalyzeCallback(long jobID, long taskID, ISimulationCallback* cb) {
  mAnalyzeCallbacks.emplace(std::make_pair(jobID, taskID), cb);
}

void EMEngineManager::ClearAnalyzeCallback(long jobID, long taskID) { mAnalyzeCallbacks.erase({jobID, taskID}); }

ISimulationCallback* EMEngineManager::GetAnalyzeCallback(long jobID, long taskID) const {
  auto it = mAnalyzeCallbacks.find({jobID, taskID});
  return it == mAnalyzeCallbacks.end() ? nullptr : it->second;
}

bool EMEngineManager::HaveRegisteredCallbackFor(const ISimulationCallback* cb) const {
  // A search by value: one callback may stand under several keys, and clearing one of them does
  // not make this false while another is left.
  for (const auto& [key, value] : mAnalyzeCallbacks)
    if (value == cb) return true;
  return false;
}

bool EMEngineManager::SimulateLink(long runID, AString& text, DataLinkCBPipe* pipe) {
  EMEngineRun* run = dynamic_cast<EMEngineRun*>(FindEngineRun(runID));
  if (!run) return false;
  bool ok = run->SimulateLink(text, pipe);
  // Marked after the request and whatever its result, since the run's SimulateLink clears the flag
  // on its way; from here on the run deletes its pipes itself.
  run->SetSimLinkRequestReturnedToTarget();
  return ok;
}

bool EMEngineManager::SimulateLink(long setupID, long keyID, IDesignInstance* instance, DataLinkCBPipe* pipe,
                                   long& runID) {
  std::unique_ptr<EngineRun> created(CreateEngineRun());
  EMEngineRun* run = dynamic_cast<EMEngineRun*>(created.get());
  if (!run) return false;
  std::vector<SolutionVariationKey> keys{
      SolutionVariationKey(setupID, instance ? instance->GetCurrentVariationKey() : AString(), keyID, id::invalidID)};
  // Handed out before the start, so that the caller can ask for the error text of a refused run by
  // its id.
  runID = run->GetRunID();
  const DataLinkRequest* request = pipe ? pipe->GetLinkRequest() : nullptr;
  SetNextSimulationServer(request ? request->serverName : AString());
  run->AddSimLinkCB(pipe);
  if (!Simulate(run, instance, keys, false, false, true, false, 0, AString(), id::invalidID, id::invalidID)) {
    // The caller keeps the pipe: the refused run must not hold it as well.
    run->TakeSimLinkCBs();
    // Reset, so that the server meant for this request does not carry over to a later simulation.
    SetNextSimulationServer(AString());
    return false;
  }
  created.release();
  return true;
}

bool EMEngineManager::AbortSimulations(bool& ok, long runID) { return EngineManager::AbortSimulations(runID); }

EngineRun* EMEngineManager::CreateEngineRun() {
  QUO_ASSERT_TEXT(false, "0");
  return nullptr;
}
