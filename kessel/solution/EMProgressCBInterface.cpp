/*
 * Takes what a running engine reports and applies it to mEngineRun, which may be null. Progress
 * and status text go to the run's progress display, then to the pipes of data-link requests that
 * come from other applications. Messages are unpacked, kept as the run's error text when they are
 * errors, and posted to the desktop. The final callback turns the engine's code into run status
 * and error data before the engine manager ends the run.
 */
#include "kessel/solution/EMProgressCBInterface.h"

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/Project.h"
#include "host/linkbridge/DataLinkCBPipe.h"
#include "host/mfc/ResourceModule.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/servicekit/DataLink.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/solution/EMEngineManager.h"
#include "kessel/solution/EMEngineRun.h"

namespace {

// Project files of this application.
const wchar_t* const kProjectExtension = L".kproj";

// Makes an MFC module state current for one scope and puts the previous one back on every return
// path. A null state switches nothing.
class ModuleStateScope {
public:
  explicit ModuleStateScope(AFX_MODULE_STATE* state)
      : m_Switched(state != nullptr), m_Previous(state ? AfxSetModuleState(state) : nullptr) {}
  ~ModuleStateScope() {
    if (m_Switched) AfxSetModuleState(m_Previous);
  }
  ModuleStateScope(const ModuleStateScope&) = delete;
  ModuleStateScope& operator=(const ModuleStateScope&) = delete;

private:
  // Kept apart from m_Previous, because a null m_Previous alone could not tell a skipped switch
  // from a previous state that was null.
  bool m_Switched;
  AFX_MODULE_STATE* m_Previous;
};

// Gives an empty name when the run, its instance or its design is missing, so callers can format
// the result unchecked.
AString DesignNameOf(const EMEngineRun* run) {
  const DesignInstanceBase* instance = run ? run->GetDesignInstance() : nullptr;
  const IDesign* design = instance ? instance->GetIDesign() : nullptr;
  return design ? design->GetName() : AString();
}

// The run must not be null. The desktop message holds only a pointer to msg. Without a design
// instance it names no project or editor and goes to the run's own desktop.
void PostToDesktop(EMEngineRun* run, const QuorraMessage& msg) {
  DesignInstanceBase* instance = run->GetDesignInstance();
  DesktopMessage dm;
  dm.message = &msg;
  if (instance) {
    dm.project = instance->GetIProject();
    dm.editorInstance = instance->GetIDesignEditorInstance();
  }
  IDesktop* desktop = instance ? instance->GetIDesktop() : run->GetDesktop();
  if (desktop) desktop->AddDesktopMessage(dm);
}

}  // namespace

// A pipe without a request yields false, so it counts as another application's and still receives
// progress.
bool EMProgressCBInterface::IsPipeOfSameApplication(const DataLinkCBPipe* pipe) const {
  const DataLinkRequest* request = pipe ? pipe->GetLinkRequest() : nullptr;
  if (!request) return false;
  return LongFileName::DotExt(request->partnerProjectPath) == kProjectExtension;
}

// Appends without clearing and returns the total size: with one pipe already in the list and a run
// holding three, one of them from a .kproj project, the result is 3.
int EMProgressCBInterface::GetCBPipeForProgressReport(std::vector<DataLinkCBPipe*>& pipes) const {
  if (!mEngineRun) return static_cast<int>(pipes.size());
  std::vector<DataLinkCBPipe*> all;
  mEngineRun->GetSimLinkCBs(all);
  for (DataLinkCBPipe* p : all)
    if (p && !IsPipeOfSameApplication(p)) pipes.push_back(p);
  return static_cast<int>(pipes.size());
}

void EMProgressCBInterface::DoSetProgress(double fraction) {
  ModuleStateScope state(GetModuleState());
  if (!mEngineRun) return;
  mEngineRun->SetEngineActivity(true);
  mEngineRun->GetProgressDisplay().SetProgressValue(fraction, AString());
  std::vector<DataLinkCBPipe*> pipes;
  GetCBPipeForProgressReport(pipes);
  for (DataLinkCBPipe* p : pipes) p->SetProgress(fraction);
}

void EMProgressCBInterface::DoSetMajorMessage(const AString& text) {
  ModuleStateScope state(GetModuleState());
  if (!mEngineRun) return;
  mEngineRun->SetEngineActivity(true);
  const DesignInstanceBase* instance = mEngineRun->GetDesignInstance();
  const IProject* project = instance ? instance->GetIProject() : nullptr;
  // Missing names leave their separators in place, so a run without an instance shows " -  - "
  // before the text.
  const AString shown = AString::Formatted(L"%s - %s - %s", project ? project->GetName() : AString(),
                                           DesignNameOf(mEngineRun), text);
  mEngineRun->GetProgressDisplay().SetMajorText(shown);
  std::vector<DataLinkCBPipe*> pipes;
  GetCBPipeForProgressReport(pipes);
  // This run's major text becomes the minor message on the requester's side.
  for (DataLinkCBPipe* p : pipes) p->SetMinorMessage(shown);
}

void EMProgressCBInterface::DoSendQuorraMessage(const AString& packedMessage) {
  ModuleStateScope state(GetModuleState());
  if (!mEngineRun) return;
  mEngineRun->SetEngineActivity(true);
  QuorraMessage msg;
  if (msg.Unpack(packedMessage) < 0) {
    // A message the desktop cannot read is still reported, as what it is.
    msg = QuorraMessage(QuorraMessage::k_Error, 30000, 130, 0, 4, AString(), AString(), false);
    msg.SetMessageText(L"The engine sent a message that could not be read.");
  }
  // Lowered before the severity test below, so a fatal message also becomes the run's error text.
  if (msg.GetSeverity() == QuorraMessage::k_Fatal) msg.SetSeverity(QuorraMessage::k_Error);
  QuorraMessageManager* mm = GetAppMessageManager();
  const AString text = mm ? mm->FormatQuorraMessage(msg) : msg.GetMessageText();
  const AString machine = mEngineRun->GetRemoteEngineName();
  // An empty name and "Local Machine" both mean a local engine.
  const bool remote = !machine.empty() && machine != L"Local Machine";
  const AString shown = remote ? L"Machine " + machine + L" : " + text : text;
  // Only an error can be why the run fails: a note ("... solved at 2e+09
  // Hz.") kept here would pass for the reason of a later abort or crash.
  if (msg.GetSeverity() == QuorraMessage::k_Error && !text.empty() && mEngineRun->GetEngineManager())
    mEngineRun->GetEngineManager()->SetErrorText(mEngineRun, shown);
  if (remote) {
    // A remote message is wrapped in a new one that keeps only its severity and formatted text;
    // the original's own number is not passed on.
    QuorraMessage out(msg.GetSeverity(), 30000, 130, 0, 4, AString::Formatted(L"Design %s", DesignNameOf(mEngineRun)),
                      AString(), false);
    out.AddArg(text, 0);
    out.AddArg(machine, 1);
    PostToDesktop(mEngineRun, out);
  } else {
    PostToDesktop(mEngineRun, msg);
  }
}

// Works in place: the message is repacked with its formatted text, or with its text unchanged when
// there is no message manager.
void EMProgressCBInterface::DoGetQuorraMessageText(AString& packedMessage) {
  ModuleStateScope state(GetModuleState());
  QuorraMessage msg;
  if (msg.Unpack(packedMessage) < 0) return;  // left as it came
  if (QuorraMessageManager* mm = GetAppMessageManager()) msg.SetMessageText(mm->FormatQuorraMessage(msg));
  packedMessage = msg.Pack();
}

// Stays true when there is no run. Otherwise an unreadable link, a link back to this run, or a
// refusal by one requester makes it false.
void EMProgressCBInterface::DoValidateLink(const AString& packedLink, bool& valid) {
  valid = true;
  if (!mEngineRun) return;
  io::CBlock block;
  DataLink link;
  if (io::CBlock::Unpack(packedLink, block) < 0 || link.DoDataExchange(block, true, nullptr, false) < 0) {
    valid = false;  // a link nobody can read is no valid caller
    return;
  }
  const DesignInstanceBase* instance = mEngineRun->GetDesignInstance();
  const IProject* project = instance ? instance->GetIProject() : nullptr;
  if (project) {
    const AString own = ProjectFilePath_G(*project);
    // All three must match; a link to another design of the same project goes on to the
    // requesters' check.
    if (LongFileName::SameFile(link.GetProject(), own) && link.GetPartnerDesign().EqualsNoCase(DesignNameOf(mEngineRun)) &&
        mEngineRun->IsSolutionPartOfRun(link.GetSolution())) {
      valid = false;  // the running simulation linking to itself
      return;
    }
  }
  std::vector<DataLinkCBPipe*> pipes;
  mEngineRun->GetSimLinkCBs(pipes);
  for (DataLinkCBPipe* p : pipes)
    if (p && !p->ValidateCaller(packedLink)) {
      valid = false;
      return;
    }
}

// Returns 1, with nothing recorded or ended, while a data-link request is still unanswered;
// otherwise 0, also without a run.
int EMProgressCBInterface::DoSimulationDone(int engineCode) {
  ModuleStateScope state(GetModuleState());
  EMEngineRun* run = mEngineRun;
  if (!run) return 0;
  if (run->HasSimLinkCB() && !run->IsSimLinkRequestReturnedToTarget()) return 1;
  run->SetEngineActivity(true);
  EngineManager* host = run->GetEngineManager();
  EMEngineManager* manager = run->GetEMManager();
  switch (engineCode) {
    case 27:
      run->SetSpecialCompletion(true);
      [[fallthrough]];
    case 0:
      // A user's stop keeps its error text and code even if the engine then finishes normally.
      if (run->GetRunStatus() != kRunStoppedByUser) {
        if (host) host->SetErrorText(run, AString());
        if (host) host->SetErrorCode(run, 0);
      }
      break;
    case 13:
      // Stopped at the user's request: that is why it ended, whatever the
      // engine said before.
      run->SetRunStatus(kRunStoppedByUser);
      if (host) host->SetErrorText(run, LoadEMString(18050));
      break;
    case 22:
    case 23:
      // These codes also mark the run as failed, while the default case records only the code: 5
      // leaves the status to what was set before.
      if (host) host->SetErrorCode(run, engineCode);
      run->SetRunStatus(kRunFailed);
      break;
    default:
      if (host) host->SetErrorCode(run, engineCode);
      break;
  }
  // Looked up, like the job ID, before AnalysisIsDone; after that call the run is not touched
  // again.
  IDistributedSimulationDone* distributed =
      manager ? dynamic_cast<IDistributedSimulationDone*>(manager->GetAnalyzeCallback(run->GetJobID(), run->GetTaskID()))
              : nullptr;
  const long jobID = run->GetJobID();
  if (host) host->AnalysisIsDone(run);
  if (distributed) distributed->NotifySimulationDoneComplete(jobID);
  return 0;
}
