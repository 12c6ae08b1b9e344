/*
 * Carries one EM solve from its start to the reports and messages at its end, and holds the
 * command that lets a data-link partner request a solve. At completion a run tells its link pipes
 * first, then the host framework, then either the distributed solve that registered its job or the
 * design's reports. The flag mLinkRequestReturned governs the pipes: once it is set the run
 * deletes them, before that it only tells them of a failure. A clean stop is described by reading
 * the run's own input back and checking it against the results the engine reported.
 */
#include "kessel/solution/EMEngineRun.h"

#include <sys/stat.h>

#include <set>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/Project.h"
#include "host/linkbridge/DataLinkCBPipe.h"
#include "host/plinth/Assert.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/NamePaths.h"
#include "host/plinth/TokenStream.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDefaults.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMDesignInstanceBase.h"
#include "kessel/solution/DistributedSolveMgr.h"
#include "kessel/solution/EMEngineManager.h"
#include "kessel/solution/FieldEngineManager.h"
#include "kessel/solution/SampleEngineData.h"
#include "kessel/solution/SolveCommands.h"

// ---- EMEngineRun ---------------------------------------------------------------------

EMEngineRun::EMEngineRun(EngineManager* manager, DesignInstanceBase* instance, IDesktop* desktop,
                         const SolutionVariationKey& key)
    : EngineRunWFileXfer(manager, instance, desktop, key) {}

EMEngineRun::EMEngineRun(EngineManager* manager, const SolutionVariationKey& key) : EngineRunWFileXfer(manager, key) {}

EMEngineRun::~EMEngineRun() {
  // Pipes still held are settled here, while the run's error text can still be read for those that
  // must hear of a failure.
  UnsetSimLinkCBs();
  mSimLinkCBs.clear();
}

bool EMEngineRun::StartAnalysis() {
  if (EngineRunWFileXfer::StartAnalysis()) return true;
  // The solver input's own reason beats the general one.
  EMEngineManager* manager = GetEMManager();
  // The manager keeps only the reason of its latest PrepareSolverData call, so it is taken over
  // just when this run's text is exactly the general sentence; a more specific text set elsewhere
  // stays.
  if (manager && !manager->GetLastSolverInputError().empty() &&
      GetErrorText() == AString(L"The solver input could not be prepared."))
    SetErrorText(manager->GetLastSolverInputError());
  return false;
}

EMEngineManager* EMEngineRun::GetEMManager() const { return dynamic_cast<EMEngineManager*>(GetEngineManager()); }

// The match goes by setup, not by solution: each solution of a setup that this run solves counts,
// whether the setup comes from the run's main key, its key list or the variations on remote
// engines. An unknown name gives false.
bool EMEngineRun::IsSolutionPartOfRun(const AString& solutionName) const {
  const DesignInstanceBase* instance = GetDesignInstance();
  const DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
  const ISolutionMgr* solutions = design ? design->GetISolutionMgr() : nullptr;
  const ISolution* solution = solutions ? solutions->FindSolution(solutionName, nullptr, nullptr) : nullptr;
  if (!solution) return false;
  const long setup = solution->GetSetupID();
  if (setup == GetKey().GetSetupID()) return true;
  for (const SolutionVariationKey& k : GetKeys())
    if (k.GetSetupID() == setup) return true;
  for (const SolutionVariationKey& k : GetRemoteEngineVariations())
    if (k.GetSetupID() == setup) return true;
  return false;
}

bool EMEngineRun::SimulateLink(AString& text, DataLinkCBPipe* pipe) {
  // With two or more pipes the request is refused and the pipes held stay as they are; the new one
  // is not taken.
  if (mSimLinkCBs.size() > 1) return false;
  // Must come before the flag is cleared: a pipe of a request already returned is deleted here,
  // whereas with the flag cleared first it would be told that its request failed.
  UnsetSimLinkCBs();
  mSimLinkCBs.push_back(pipe);
  mLinkRequestReturned = false;
  return NotifyEngineSimLinkRequest();
}

// Settles every held pipe and empties the list. After the request was returned the run owns the
// pipes and deletes them; before that it passes them its error text and drops its pointers without
// deleting. More than one pipe is expected only after the return, hence the check.
void EMEngineRun::UnsetSimLinkCBs() {
  if (!mLinkRequestReturned && mSimLinkCBs.size() > 1)
    QUO_ASSERT_TEXT(false, "Should only failed on requesting a SimLink on the first attempt");
  for (DataLinkCBPipe*& pipe : mSimLinkCBs) {
    if (!pipe) continue;
    if (mLinkRequestReturned) {
      delete pipe;
      pipe = nullptr;
    } else {
      pipe->SimLinkRequestFailed(GetErrorText());
    }
  }
  mSimLinkCBs.clear();
}

// Gives the pipes back without telling or deleting them, so that the destructor finds none.
// EMEngineManager::SimulateLink uses it when a new run is refused and the caller keeps its pipe.
std::vector<DataLinkCBPipe*> EMEngineRun::TakeSimLinkCBs() {
  std::vector<DataLinkCBPipe*> out = std::move(mSimLinkCBs);
  mSimLinkCBs.clear();
  return out;
}

void EMEngineRun::NotifyClientsOnCompletion() {
  if (mLinkRequestReturned) {
    // Partners receive the run status as a number, except that a special completion is sent as 12.
    // The pipes stay in the list afterwards; UnsetSimLinkCBs deletes them later.
    const int code = GetSpecialCompletion() ? 12 : static_cast<int>(GetRunStatus());
    for (DataLinkCBPipe* pipe : mSimLinkCBs)
      if (pipe) pipe->SimLinkDone(code, AString());
  } else if (mSimLinkCBs.size() > 1) {
    QUO_ASSERT_TEXT(false, "Should only failed on requesting a SimLink on the first attempt");
  }
  EngineRunWFileXfer::NotifyClientsOnCompletion();
  if (IsJobRun()) {
    // A task of a distributed job: the manager that registered the job hears it.
    if (EMEngineManager* m = GetEMManager())
      if (ISimulationCallback* cb = m->GetAnalyzeCallback(GetJobID(), GetTaskID()))
        cb->NotifyOnCompletion(GetDesignInstance(), GetKey(), GetRunStatus(), GetRunID(), nullptr);
    // Job runs leave before the report update, so a single finished task of a distributed solve
    // does not refresh the design's reports from here.
    return;
  }
  UpdateReportsOnCompletion();
}

namespace {
// The distributed solve a job run serves; null for other runs.
CDistributedSolveMgr* SweepOf(const EMEngineRun& run) {
  // Null also when the manager is not an EM manager, or when the callback registered for the task
  // is missing or of another type.
  EMEngineManager* m = run.IsJobRun() ? run.GetEMManager() : nullptr;
  return m ? dynamic_cast<CDistributedSolveMgr*>(m->GetAnalyzeCallback(run.GetJobID(), run.GetTaskID())) : nullptr;
}
}  // namespace

bool EMEngineRun::HasCleanStop() const {
  if (!IsJobRun()) return EngineRunWFileXfer::HasCleanStop();
  // A job run can stop cleanly only while it is unfinished and a distributed solve is there to be
  // told; OnCleanStop tests the same conditions again.
  return !IsFinished() && SweepOf(*this) != nullptr;
}

void EMEngineRun::OnCleanStop() {
  if (!IsJobRun()) {
    EngineRunWFileXfer::OnCleanStop();
    return;
  }
  CDistributedSolveMgr* sweep = SweepOf(*this);
  if (!sweep || IsFinished() || IsCleanStopRequested()) return;
  // Marked before the distributed solve is told, so that a second request arriving during or after
  // the call returns at the test above.
  MarkCleanStopRequested();
  sweep->NotifyOnCleanStopRequest();
}

namespace {

// One thing a run was to solve: a sweep's frequency point [Hz], or (a
// mesh-operations run) a setup's mesh operations; and the result file that
// holds it, relative to the results folder.
struct RunPoint {
  AString setup;
  AString sweep;
  double freq = 0;
  // Looked up by exact match among the reported results, so its spelling must agree with the
  // engine's to the last character.
  std::string result;
};

// The points of the run's input in the engine's order; false when the
// input is not kessel-engine's (or is gone).
bool ReadRunPoints(const AString& runDir, bool meshOpsOnly, std::vector<RunPoint>& points) {
  if (runDir.empty()) return false;
  io::CToken_istream in(LongFileName::MakeItDirectory(runDir) + L"design.data");
  io::CBlock block(L"SimData");
  sample::CSampleSimData data;
  // A file that cannot be opened, has no readable SimData block or holds data of another kind
  // gives false with no points added.
  if (!in.is_open() || in.ReadBlock(block, nullptr) < 0 || data.Read(block) < 0) return false;
  const AString design = NameAsPathPart_G(data.mDesignName) + L"/";
  for (const sample::SampleSetupData& s : data.mSetups) {
    const AString setup = design + NameAsPathPart_G(s.name) + L"/";
    if (meshOpsOnly) {
      points.push_back({s.name, AString(), 0, (setup + sample::k_MeshOpsResult).ToUtf8()});
      continue;
    }
    for (const CSolverSweep& w : s.sweeps) {
      std::vector<double> freqs;
      w.GetValues(freqs);
      // The file number is the index within its own sweep and starts again at 0 for the next one:
      // the third frequency of a sweep is freq_2.result in that sweep's folder, below the folders
      // of the design and the setup.
      for (size_t i = 0; i < freqs.size(); ++i)
        points.push_back({s.name, w.GetName(), freqs[i],
                          (setup + sample::SweepFolderName(w.GetName()) + AString::Formatted(L"/freq_%d.result", static_cast<long>(i)))
                              .ToUtf8()});
    }
  }
  return true;
}

// The names of the setups the run solves, in its order.
AString SetupNamesOf(const EMEngineRun& run) {
  const DesignInstanceBase* instance = run.GetDesignInstance();
  const DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
  const ISolutionMgr* solutions = design ? design->GetISolutionMgr() : nullptr;
  std::vector<const ISimulationSetup*> setups;
  if (solutions) solutions->GetSimulationSetups(setups);
  AString names;
  for (const SolutionVariationKey& k : run.GetKeys()) {
    // Stands in when the design no longer lists the setup, or when there is no design: a key with
    // setup 7 then reads "setup 7". Each key adds one entry, so a setup solved for two variations
    // is named twice.
    AString name = AString::Formatted(L"setup %d", k.GetSetupID());
    for (const ISimulationSetup* s : setups)
      if (s && s->GetID() == k.GetSetupID()) name = s->GetName();
    names += (names.empty() ? L"" : L", ") + name;
  }
  return names;
}

}  // namespace

// Builds the sentence in three steps: read the points from the input file, mark those solved, then
// list the others up to a limit. When the input cannot be read, only the setups are named, and
// whether the engine had started decides the wording.
AString EMEngineRun::DescribeCleanStop() const {
  const AString head = L"Simulation stopped cleanly by the user";
  const auto* field = dynamic_cast<const FieldEngineRun*>(this);
  const bool meshOps = field && field->GetApplyMeshOpsOnly();
  std::vector<RunPoint> points;
  if (!ReadRunPoints(GetSolverDesignDataPath(), meshOps, points)) {
    if (!HasEngineStarted()) return head + L" before its engine started; nothing was solved (" + SetupNamesOf(*this) + L").";
    return head + L" before all its points were solved (" + SetupNamesOf(*this) + L").";
  }
  // A point is solved when the engine reported its result and it is there.
  const std::set<std::string> reported(GetReportedResults().begin(), GetReportedResults().end());
  std::string dir = GetResultsDirectory().ToUtf8();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::vector<bool> solved(points.size(), false);
  size_t left = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    struct stat st{};
    // Both tests are needed: a file from an earlier run may lie at the same path without having
    // been reported, and a reported file may have been removed since. Without a results folder no
    // point counts as solved.
    solved[i] = !dir.empty() && reported.count(points[i].result) != 0 &&
                stat((dir + points[i].result).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (!solved[i]) ++left;
  }
  if (left == 0) return head + L" before the run was finished; all its points were solved.";
  // Named in the engine's order: a setup of which nothing was solved as a
  // whole, else each sweep with its frequencies; a long list by its first
  // points and a count of the rest.
  constexpr size_t k_Named = 20;
  // Example: Setup1 with 30 points and Setup2 with 5, none solved. Setup1 is named whole and
  // brings the count to 30, which is past 20, so Setup2 is passed over; with 35 left the text ends
  // in "and 5 more".
  size_t named = 0;                  // the points the list names, a setup named whole with all its points
  // One past the last index, so lastNamed + 1 == i cannot hold for the first named point and
  // points[lastNamed] is not read out of range.
  size_t lastNamed = points.size();  // none yet
  AString list;
  // No increment here: both branches below move i to setupEnd, the first point of the next setup.
  for (size_t i = 0; i < points.size();) {
    size_t setupEnd = i;
    bool anySolved = false;
    for (; setupEnd < points.size() && points[setupEnd].setup == points[i].setup; ++setupEnd)
      if (solved[setupEnd]) anySolved = true;
    if (!anySolved && !meshOps) {
      if (named < k_Named) {
        list += (list.empty() ? L"" : L"; ") + points[i].setup +
                AString::Formatted(L" (all its %d points)", static_cast<long>(setupEnd - i));
        named += setupEnd - i;
      }
      i = setupEnd;
      continue;
    }
    for (; i < setupEnd; ++i) {
      // Points past the limit are skipped but still walked over, so that i reaches the next setup;
      // a partly solved setup with 25 open points names 20 and leaves 5 to the count.
      if (solved[i] || named >= k_Named) continue;
      ++named;
      // Points of one sweep in a row share its name.
      const bool sameSweep = lastNamed + 1 == i && points[lastNamed].setup == points[i].setup &&
                             points[lastNamed].sweep == points[i].sweep;
      // Remembers the index, not the list position: if points 1 and 2 are open, 2 adds only its
      // frequency, but if 2 is solved, point 3 repeats the setup and sweep names.
      lastNamed = i;
      if (meshOps) list += (list.empty() ? L"" : L", ") + points[i].setup;
      else if (sameSweep) list += L", " + AString::FromDouble(points[i].freq) + L" Hz";
      else list += (list.empty() ? L"" : L"; ") + points[i].setup + L" : " + points[i].sweep + L" at " +
                   AString::FromDouble(points[i].freq) + L" Hz";
    }
  }
  // The rest: what the list does not name.
  if (left > named) list += AString::Formatted(L" and %d more", static_cast<long>(left - named));
  if (meshOps)
    return head + AString::Formatted(L" before the mesh operations of all its setups were applied; %d %s not applied: ",
                                     static_cast<long>(left), AString(left == 1 ? L"setup was" : L"setups were")) +
           list + L".";
  return head + AString::Formatted(L" before all its points were solved; %d %s not solved: ", static_cast<long>(left),
                                   AString(left == 1 ? L"point was" : L"points were")) +
         list + L".";
}

void EMEngineRun::OnAnalysisEnd() {
  // Only a clean stop by the user is described, and job runs are left out because each is just one
  // task of a distributed solve.
  if (IsJobRun() || GetRunStatus() != kRunStoppedByUser || GetUserStop() != UserStop::k_Clean) return;
  const AString text = DescribeCleanStop();
  SetErrorText(text);
  DesignInstanceBase* instance = GetDesignInstance();
  IDesign* design = instance ? instance->GetIDesign() : nullptr;
  QuorraMessage msg(QuorraMessage::k_Warning, 30000, 152, 0, 4,
                    AString::Formatted(L"Design %s", design ? design->GetName() : AString()), AString(), false);
  // PostEndOfRunMessage passes no error text for a run stopped by the user, so this warning is
  // what carries the description to the desktop.
  msg.AddArg(text, 0);
  DesktopMessage dm;
  dm.message = &msg;
  if (instance) {
    dm.project = instance->GetIProject();
    dm.editorInstance = instance->GetIDesignEditorInstance();
  }
  IDesktop* desktop = instance ? instance->GetIDesktop() : GetDesktop();
  if (desktop) desktop->AddDesktopMessage(dm);
}

void EMEngineRun::PostEndOfRunMessage() {
  if (!NeedEndOfRunMessage()) return;
  const RunStatusType status = GetRunStatus();
  // These numbers stand when no case below applies. A special completion is looked at last, so a
  // failing status or a user stop takes precedence over it.
  int number = 10134, help = 5156;
  bool failure = false;
  if (status == kRunNotResponding || status == kRunEngineLost) {
    number = 10130, help = 5152, failure = true;
  } else if (status == kRunFailed) {
    number = 10131, help = 5153, failure = true;
  } else if (status == kRunEngineError) {
    number = 10132, help = 5154, failure = true;
  } else if (status == kRunStoppedByUser) {
    number = 10133, help = 5155;
  } else if (GetSpecialCompletion()) {
    number = 10184, help = 5162, failure = true;
  }
  // A user stop is not counted as a failure, so with failures only it posts nothing here.
  if (GetFailuresOnly() && !failure) return;
  DesignInstanceBase* instance = GetDesignInstance();
  if (!instance) return;
  IDesign* design = instance->GetIDesign();
  const AString text = AString::Formatted(L"Design %s", design ? design->GetName() : AString());
  const int severity = (status == kRunWaiting || status == kRunDone) ? QuorraMessage::k_Note : QuorraMessage::k_Error;
  // A failed run says why (its error text) beside where it failed.
  QuorraMessage msg(severity, 5, number, help, 4, text, failure ? GetErrorText() : AString(), false);
  msg.AddArg(GetRemoteEngineName().empty() ? AString(L"Local Machine") : GetRemoteEngineName(), 0);
  DesktopMessage dm;
  dm.message = &msg;
  dm.project = instance->GetIProject();
  dm.editorInstance = instance->GetIDesignEditorInstance();
  if (IDesktop* desktop = instance->GetIDesktop()) desktop->AddDesktopMessage(dm);
}

void EMEngineRun::UpdateReportsOnCompletion() {
  EMDesignInstanceBase* instance = dynamic_cast<EMDesignInstanceBase*>(GetDesignInstance());
  EMDesignBase* design = instance ? instance->GetEMDesign() : nullptr;
  if (!design) return;
  IDesktop* desktop = instance->GetIDesktop();
  if (!desktop || !desktop->CanUpdateReports()) return;
  EMDefaults* options = design->GetEMDefaults(nullptr);
  const int mode = options ? options->GetReportUpdateMode(design->GetProductName()) : 0;
  bool update = false;
  if (mode == EMDefaults::k_ReportUpdateOnCompletion) {
    EMEngineManager* manager = GetEMManager();
    // Waits for the last run: while the manager still simulates something of this design, or this
    // run is only waiting, the update is left to a later completion.
    update = GetRunStatus() != kRunWaiting && manager && !manager->IsSimulating(static_cast<const IDesign*>(design));
  } else if (mode == 4) {
    // This mode updates on each call, whatever the run's status and whether others are still
    // going.
    update = true;
  }
  if (!update) return;
  if (IDesignDerivedDataManager2* derived = design->GetIDesignDerivedDataManager2()) derived->CentralizedUpdate(nullptr);
}

// ---- FieldEngineRun -------------------------------------------------------------------

FieldEngineRun::FieldEngineRun(FieldEngineManager* manager, DesignInstanceBase* instance, IDesktop* desktop,
                               const SolutionVariationKey& key)
    : EMEngineRun(manager, instance, desktop, key) {}

FieldEngineRun::FieldEngineRun(FieldEngineManager* manager, const SolutionVariationKey& key)
    : EMEngineRun(manager, key) {}

FieldEngineRun::~FieldEngineRun() {
  // The engine may still read its input: it goes first.
  ShutDownEngine(true);
  const AString path = GetSolverDesignDataPath();
  // A job run of a distributed solve works in its manager's folder, which
  // the manager removes.
  if (path.empty() || IsJobRun()) return;
  // Only ever a folder that PrepareSolverData made inside the temporary folder.
  IDesktop* desktop = GetDesktopAtStart() ? GetDesktopAtStart() : GetGlobalIDesktop();
  LFN_DeleteDirectoryInside(LongFileName::MakeItDirectory(path),
                            LongFileName::MakeItDirectory(desktop->GetTempDirectory()));
}

void FieldEngineRun::GetEngineArguments(std::vector<std::string>& args) const {
  EMEngineRun::GetEngineArguments(args);
  if (mApplyMeshOpsOnly) args.push_back("--mesh-ops-only");
  if (mComputeUIMesh) args.push_back("--ui-mesh");
  if (mDoSpiceOutput) {
    // The file name is the value of --spice and must follow it directly.
    args.push_back("--spice");
    args.push_back(mSpiceBaseFileName.ToUtf8());
  }
}

// ---- NonBlockSimLinkCmd -----------------------------------------------------------------

namespace {
const ISolutionMgr* SolutionsOf(const IDesignInstance* instance) {
  const DesignBase* design = instance ? dynamic_cast<const DesignBase*>(instance->GetIDesign()) : nullptr;
  return design ? design->GetISolutionMgr() : nullptr;
}
}  // namespace

// Takes over the pipe and resolves the name at once. A setup name fills only the setup ID, a
// solution name fills both the solution and the setup ID; a name that is not found is reported by
// the check and leaves the IDs at their initial values.
NonBlockSimLinkCmd::NonBlockSimLinkCmd(IDesignInstance* instance, const AString& name, DataLinkCBPipe* pipe,
                                       long& runID, bool bySetupName)
    : NonUndoableCommand(instance ? instance->GetIProject() : nullptr,
                         instance ? instance->GetIDesignEditorInstance() : nullptr),
      mInstance(instance),
      mRunID(runID),
      mPipe(pipe) {
  SetModifiesProject(false);
  const ISolutionMgr* solutions = SolutionsOf(instance);
  if (bySetupName) {
    long setupID = id::invalidID;
    if (QUO_ASSERT_TEXT(FindSolveSetupID(instance, name, setupID), "0")) mSetupID = setupID;
  } else {
    const ISolution* solution = solutions ? solutions->FindSolution(name, nullptr, nullptr) : nullptr;
    if (QUO_ASSERT_TEXT(solution != nullptr, "0")) {
      mKeyID = solution->GetID();
      mSetupID = solution->GetSetupID();
    }
  }
}

// The pipe is still set only if no run took it; DoIt nulls the pointer at each handover, or it
// would be deleted twice.
NonBlockSimLinkCmd::~NonBlockSimLinkCmd() { delete mPipe; }

// Joins a run that already solves this setup of the instance, else starts a new one. On success
// the run holds the pipe; on failure the command deletes it after composing the error text.
bool NonBlockSimLinkCmd::DoIt() {
  const DesignBase* design = mInstance ? dynamic_cast<const DesignBase*>(mInstance->GetIDesign()) : nullptr;
  EMEngineManager* manager = design ? dynamic_cast<EMEngineManager*>(design->GetIEngineManager()) : nullptr;
  if (manager) {
    const long running = manager->GetSimulatingEngineID(mInstance, mSetupID);
    if (running != id::invalidID) {
      if (EMEngineRun* run = dynamic_cast<EMEngineRun*>(manager->FindEngineRun(running))) {
        run->AddSimLinkCB(mPipe);
        mPipe = nullptr;
        mRunID = running;
        return true;
      }
    }
    // Cleared before the attempt, so that an ID present after a refusal can only be the one
    // SimulateLink gave to the refused run.
    mRunID = id::invalidID;
    if (manager->SimulateLink(mSetupID, mKeyID, mInstance, mPipe, mRunID)) {
      mPipe = nullptr;
      return true;
    }
  }
  // A run refused where it starts (its project's results folder is another
  // project file's) says why by its id: that is the reason the partner hears.
  AString reason = manager && mRunID != id::invalidID ? manager->GetSimulationErrorText(mRunID) : AString();
  // Reset after the reason was read, so that PostDoIt does not look for a run that never started.
  mRunID = id::invalidID;
  // The reason comes from the refused run if it has one, then from the pipe, then from a fixed
  // sentence; the pipe must therefore stay alive until the text is complete.
  if (reason.empty() && mPipe) reason = mPipe->GetErrorMsgForSimLinkRequest();
  if (reason.empty()) reason = L"Failed to start simulation.";
  QuorraMessage msg(QuorraMessage::k_Error, 30000, 197, 0, 6, AString(), AString(), false);
  msg.AddArg(design ? design->GetName() : AString(), 0);
  msg.AddArg(reason, 1);
  AString text = reason;
  if (QuorraMessageManager* mm = GetAppMessageManager()) text = mm->FormatQuorraMessage(msg);
  SetErrorInfo(kCmdSimulationNotStarted, text);
  delete mPipe;
  mPipe = nullptr;
  return false;
}

bool NonBlockSimLinkCmd::PostDoIt() {
  bool ok = NonUndoableCommand::PostDoIt();
  // From here on the run treats the pipe as its own: it reports the completion to it and deletes
  // it later. Nothing happens if the run can no longer be found by its ID.
  if (mRunID != id::invalidID) {
    const DesignBase* design = mInstance ? dynamic_cast<const DesignBase*>(mInstance->GetIDesign()) : nullptr;
    EngineManager* manager = design ? dynamic_cast<EngineManager*>(design->GetIEngineManager()) : nullptr;
    if (EMEngineRun* run = manager ? dynamic_cast<EMEngineRun*>(manager->FindEngineRun(mRunID)) : nullptr)
      run->SetSimLinkRequestReturnedToTarget();
  }
  return ok;
}
