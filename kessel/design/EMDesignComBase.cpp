/*
 * Carries out script calls on an EM design. A typical operation finds the design behind the
 * instance, turns down a missing design or result pointer, reads VARIANT arguments through
 * ScriptArgInfo, and then calls the design, plays back a property script or hands a command to the
 * design's executor. The outcome goes to ComReturn together with the desktop. Settings are changed
 * on a clone of the live object, and a command takes the clone over once it has been filled. No
 * state is kept here between calls; the helpers at the top share the error answers, the argument
 * reading and the analysis sequence.
 */
#include "kessel/design/EMDesignComBase.h"

#include <algorithm>
#include <list>
#include <memory>

#include "geomkernel/UndoManager.h"
#include "host/appframe/DesignInstanceCommands.h"
#include "host/kernel/GeometryManager.h"
#include "host/linkbridge/DataLinkPartnerInfo.h"
#include "host/plinth/Assert.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/Utf8.h"
#include "host/plugframe/SolveSetupModule.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewassets/PropServer.h"
#include "host/viewkit/ComReturn.h"
#include "host/viewkit/ScriptArgInfo.h"
#include "kessel/KesselInit.h"
#include "kessel/design/DesignSettingsData.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMDesignInstanceBase.h"
#include "kessel/design/VariationDataToDelete.h"
#include "kessel/model/SetDesignSettingsCmds.h"
#include "kessel/solution/DeleteVariationCmd.h"
#include "kessel/solution/SolutionModule.h"
#include "kessel/solvesetup/EMSolveSetup.h"

namespace {

// Accepts a null instance, so the error helpers below can be called before anything has been
// checked; ComReturn then receives a null desktop.
IDesktop* DesktopOf(DesignInstanceBase* instance) { return instance ? instance->GetIDesktop() : nullptr; }

// Null has two meanings here: no instance was given, or the instance's design is not an
// EMDesignBase. NoDesign tells the two apart by looking at the instance again.
EMDesignBase* DesignOf(DesignInstanceBase* instance) {
  return instance ? dynamic_cast<EMDesignBase*>(instance->GetDesignBase()) : nullptr;
}

// Picks its text by the instance alone, so callers may use it after any failed design lookup
// without saying which step failed.
QuorraCommandError NoDesign(DesignInstanceBase* instance) {
  return ComReturn(DesktopOf(instance), kCmdFailure,
                   instance ? L"The design instance has no EM design." : L"No design instance was given.");
}

// Answers a null out-pointer. Callers test for this before they dereference the pointer or bind it
// to a reference parameter.
QuorraCommandError NoOut(DesignInstanceBase* instance) {
  return ComReturn(DesktopOf(instance), kCmdFailure, L"The call has no place for its result.");
}

// A catalogue message of severity 1 formatted into text (not posted).
AString CatalogueText(int library, int number, const AString& argument) {
  QuorraMessage msg(QuorraMessage::k_Error, library, number, 0, 6, AString(), AString(), false);
  msg.AddArg(argument, 0);
  QuorraMessageManager* mm = GetAppMessageManager();
  // Without an application message manager the text is empty, and the caller still reports its own
  // error code.
  return mm ? mm->FormatQuorraMessage(msg) : AString();
}

// The design's pending message as text (released and cleared).
AString TakeHandlerText(DesignBase* design) {
  // The text stays empty when there is no design, no handler, no pending message or no message
  // manager, so callers must be ready to report a code without words.
  AString text;
  CMessageHandler* handler = design ? design->GetIMessageHandler() : nullptr;
  if (!handler) return text;
  if (const QuorraMessage* msg = handler->GetPendingMessage())
    if (QuorraMessageManager* mm = GetAppMessageManager()) text = mm->FormatQuorraMessage(*msg);
  // Clearing comes after formatting because msg points at the handler's own pending message. It
  // happens even when nothing could be formatted, so a stale message is not picked up by a later
  // call.
  handler->Clear();
  return text;
}

// Hands the command to the design: 0, or the command's code and text.
QuorraCommandError CommandResult(DesignBase* design, IDesktop* desktop, std::unique_ptr<QuorraCommand> cmd) {
  // The pointer is taken before the move, since cmd is empty afterwards. It is read only on the
  // refused path; after a success the command belongs to the executor and is not touched here
  // again.
  QuorraCommand* raw = cmd.get();  // a refused command stays with the executor until the next one
  if (design->ExecCommand(std::move(cmd))) return ComReturn(desktop, kCmdSuccess);
  // A refused command may still carry the success code. Passing that on would report a failure as
  // a success, so it is replaced by kCmdFailure.
  const QuorraCommandError code = raw->GetErrorCode() != kCmdSuccess ? raw->GetErrorCode() : kCmdFailure;
  return ComReturn(desktop, code, raw->GetErrorText());
}

// Turns the code and text of a playback call into the script answer. The text is passed on only
// with a failure code; whatever a successful playback wrote into it is dropped.
QuorraCommandError PlaybackResult(IDesktop* desktop, int code, const AString& text) {
  return code == kCmdSuccess ? ComReturn(desktop, kCmdSuccess) : ComReturn(desktop, code, text);
}

// Installs a kernel undo adapter bound to a command as the geometry
// manager's undo manager, and puts the previous one back however the scope
// is left (a throw included).
class KernelUndoScope {
public:
  // The adapter is bound to the command before it is installed, so the geometry manager does not
  // see an adapter without a command. A null geometry manager makes the whole scope do nothing.
  KernelUndoScope(IGeometryManager* geometry, QuorraCommand* cmd) : m_Geometry(geometry) {
    m_Adapter.SetCommand(cmd);
    if (m_Geometry) m_Previous = m_Geometry->SetUndoManager(&m_Adapter);
  }
  // The destructor body runs before the members are destroyed, so the previous manager is back in
  // place while m_Adapter still exists and the geometry manager is not left with a dangling
  // pointer.
  ~KernelUndoScope() {
    if (m_Geometry) m_Geometry->SetUndoManager(m_Previous);
  }
  // A copy would restore the previous manager a second time and might do so too early, so copying
  // is ruled out.
  KernelUndoScope(const KernelUndoScope&) = delete;
  KernelUndoScope& operator=(const KernelUndoScope&) = delete;

private:
  IGeometryManager* m_Geometry;
  // Whatever SetUndoManager returned on installation. It may be null, and is handed back
  // unchanged.
  IUndoManager* m_Previous = nullptr;
  CUndoManager m_Adapter;
};

// The setup-name list of a script's VARIANT (a text or an array of texts).
bool ReadNames(const VARIANT& v, std::vector<AString>& names, AString& error) {
  // An empty VARIANT counts as an omitted argument: the call succeeds and names stays as the
  // caller passed it. Callers that need at least one name must check for that themselves.
  if (v.IsEmpty()) return true;
  ScriptArgInfo arg(v, AString());
  // Both the parsing of the VARIANT and its conversion to texts have to succeed; either failure
  // gives the same message, which quotes the value received.
  if (arg.GetErrorCode() != kCmdSuccess || !arg.GetData(names)) {
    error = L"A list of texts was expected, not " + v.ToDisplayText() + L".";
    return false;
  }
  return true;
}

// The argument of ChangeProperty: a record "AllTabs", or its elements as an
// array (the positional form, which carries no name).
ScriptArgInfo ReadAllTabs(const VARIANT& args) {
  ScriptArgInfo arg(args, AString());
  // The positional form has no name of its own, so the record name is supplied here. An array that
  // failed to parse is left alone and keeps its error code for the playback to see.
  if (args.IsArray() && arg.GetErrorCode() == kCmdSuccess) arg.SetName(L"AllTabs");
  return arg;
}

// Shared body of Solve and ApplyMeshOps. The status is 0 on success and -1 on a failure found
// after the pointer checks; with a missing design it is not written at all.
QuorraCommandError RunAnalysis(DesignInstanceBase* instance, const VARIANT& setupNames, long* status, bool solve) {
  IDesktop* desktop = DesktopOf(instance);
  EMDesignBase* design = DesignOf(instance);
  if (!design) return NoDesign(instance);
  if (!status) return NoOut(instance);
  *status = 0;
  // Stays empty when the script passes an empty VARIANT, and the design then receives an empty
  // list of setups.
  std::vector<AString> names;
  AString text;
  if (!ReadNames(setupNames, names, text)) {
    *status = -1;
    return ComReturn(desktop, kCmdFailure, text);
  }
  // The text is still empty at this point because ReadNames fills it only on failure, so what is
  // reported below comes from the design.
  const QuorraCommandError code = solve ? design->Solve(instance, names, text) : design->ApplyMeshOps(instance, names, text);
  if (code == kCmdSuccess) return ComReturn(desktop, kCmdSuccess);
  *status = -1;
  return ComReturn(desktop, code, text);
}

}  // namespace

// The result pointer is written even when the module is not found, and is then null. Only the
// instance is needed, so this also works when its design is not an EM design.
QuorraCommandError EMDesignComBase::GetModule(DesignInstanceBase* instance, const AString& moduleName, IDispatch** out) {
  if (!instance) return NoDesign(instance);
  if (!out) return NoOut(instance);
  *out = instance->GetModuleIDispatch(moduleName);
  if (*out) return ComReturn(DesktopOf(instance), kCmdSuccess);
  return ComReturn(DesktopOf(instance), kCmdModuleNotFound, CatalogueText(0, 24662, moduleName));
}

// Looks the editor up by name and hands out its dispatch interface for this instance. An unknown
// editor and an editor without a dispatch interface get the same answer, with a null result.
QuorraCommandError EMDesignComBase::SetActiveEditor(DesignInstanceBase* instance, const AString& editorName,
                                                    IDispatch** out) {
  DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
  if (!design) return NoDesign(instance);
  if (!out) return NoOut(instance);
  *out = nullptr;
  if (IEditor* editor = design->GetEditorByName(editorName)) *out = editor->GetIDispatch(instance);
  if (*out) return ComReturn(DesktopOf(instance), kCmdSuccess);
  return ComReturn(DesktopOf(instance), kCmdModuleNotFound, CatalogueText(0, 24661, editorName));
}

QuorraCommandError EMDesignComBase::RenameDesignInstance(DesignInstanceBase* instance, const AString& oldName,
                                                         const AString& newName) {
  DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
  if (!design) return NoDesign(instance);
  IDesktop* desktop = DesktopOf(instance);
  // A script may name a design other than this one. That is not treated as an error: the call
  // succeeds and nothing is renamed.
  if (design->GetName() != oldName) return ComReturn(desktop, kCmdSuccess);
  // The new name is checked before any command is built. The reason for a refusal is taken out of
  // the design's message handler, so it reaches the script as error text instead of staying
  // pending.
  if (!instance->IsDesignNameValid(newName)) return ComReturn(desktop, kCmdFailure, TakeHandlerText(design));
  return CommandResult(design, desktop, std::make_unique<RenameDesignInstanceCmd>(design->GetIProject(), instance, newName));
}

// Creates a report from the script's arguments in the solution module's folder. The variable name
// space is set up before the arguments are read and lives until the method returns.
QuorraCommandError EMDesignComBase::CreateReport(DesignInstanceBase* instance, const VARIANT& args) {
  EMDesignBase* design = DesignOf(instance);
  if (!design) return NoDesign(instance);
  IDesktop* desktop = DesktopOf(instance);
  VariableNameSpace ns(1, 1, 0);
  design->SetupVariableNameSpace(ns, design->AllowUseOfDatasetsInDesignProperties());
  CSolutionModule* module = design->GetSolutionModule();
  // Without a solution module the folder is null, and the report creation is still called with it.
  IItem* folder = module ? module->GetFolder(instance) : nullptr;
  ScriptArgInfo arguments(args, AString());
  // Three outcomes are told apart: 0 is success, -1 takes its code and text from the argument
  // reader, and any other value is answered with kCmdReportNotCreated.
  const int result = instance->DoCreateNewReportFromScript(folder, arguments);
  if (result == 0) return ComReturn(desktop, kCmdSuccess);
  if (result == -1)
    return ComReturn(desktop, arguments.GetErrorCode() != kCmdSuccess ? arguments.GetErrorCode() : kCmdFailure,
                     arguments.GetErrorText());
  return ComReturn(desktop, kCmdReportNotCreated);
}

// A missing instance, design or EngineManager means there is nothing to stop, and the call still
// succeeds. The result therefore does not tell the script whether a run was really stopped.
QuorraCommandError EMDesignComBase::StopSimLink(DesignInstanceBase* instance, long runID, int abort) {
  DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
  auto* manager = design ? dynamic_cast<EngineManager*>(design->GetIEngineManager()) : nullptr;
  if (manager) {
    // Without the abort flag the user asked for a clean stop: the point on
    // hand is finished and kept.
    if (abort != 0)
      manager->AbortSimulations(runID);
    else
      manager->CleanStopSimulation(runID);
  }
  return ComReturn(DesktopOf(instance), kCmdSuccess);
}

// Splits the file name into a path without extension and a bare extension, since the instance
// takes them separately. For example, "out/plot.csv" is passed on as "out/plot" and "csv".
QuorraCommandError EMDesignComBase::ExportReport(DesignInstanceBase* instance, const AString& reportName,
                                                 const AString& fileName) {
  if (!instance) return NoDesign(instance);
  const AString ext = LongFileName::DotExt(fileName);
  // ReverseFind gives a negative index when there is no slash, and dir is then empty. Otherwise
  // Left(slash + 1) keeps the slash, so dir + name needs no separator: in "out/plot.csv" the slash
  // is at 3 and dir is "out/".
  const int slash = fileName.ReverseFind(L'/');
  const AString dir = slash >= 0 ? fileName.Left(slash + 1) : AString();
  const AString name = LongFileName(fileName).NameWOExt();
  AString why;
  // The extension still has its dot here, and Mid(1) drops it. An empty extension is passed as it
  // is, so there is no attempt to cut a character from an empty text.
  if (!instance->ExportReport(reportName, dir + name, ext.empty() ? ext : ext.Mid(1), &why))
    return ComReturn(DesktopOf(instance), kCmdFailure, why);
  return ComReturn(DesktopOf(instance), kCmdSuccess);
}

// ---- datasets

QuorraCommandError EMDesignComBase::AddDataset(DesignInstanceBase* instance, const VARIANT& args, AString* outName) {
  DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
  // The dataset calls go through the design editor, so a design without one is answered in the
  // same way as a missing design.
  if (!design || !design->GetIDesignEditor()) return NoDesign(instance);
  AString name, text;
  const int code = design->GetIDesignEditor()->AddDataset(name, text, ScriptArgInfo(args, AString()),
                                                          instance->GetIDesignEditorInstance());
  // The name is filled in by the editor and copied out before the result is examined, so it is
  // written on failure too. A null outName is allowed and means the script does not want the name.
  if (outName) *outName = name;
  return PlaybackResult(DesktopOf(instance), code, text);
}

QuorraCommandError EMDesignComBase::EditDataset(DesignInstanceBase* instance, const VARIANT& oldArgs,
                                                const VARIANT& newArgs, AString* outName) {
  DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
  if (!design || !design->GetIDesignEditor()) return NoDesign(instance);
  AString name, text;
  // Two separate records are passed: the first is read from oldArgs and the second from newArgs.
  // Their order matters, as both have the same type and a swap would compile.
  const int code = design->GetIDesignEditor()->EditDataset(name, text, ScriptArgInfo(oldArgs, AString()),
                                                           ScriptArgInfo(newArgs, AString()),
                                                           instance->GetIDesignEditorInstance());
  return PlaybackResult(DesktopOf(instance), code, text);
}

QuorraCommandError EMDesignComBase::DeleteDataset(DesignInstanceBase* instance, const AString& name) {
  DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
  if (!design || !design->GetIDesignEditor()) return NoDesign(instance);
  AString text;
  // The name goes on as given: a narrowing round trip would lose characters
  // outside the code page and reach another dataset, or none.
  const int code = design->GetIDesignEditor()->DeleteDataset(text, name, instance->GetIDesignEditorInstance());
  return PlaybackResult(DesktopOf(instance), code, text);
}

// ---- properties and variables

QuorraCommandError EMDesignComBase::ChangeProperty(DesignInstanceBase* instance, const VARIANT& args) {
  // Only the instance is checked, not its design: the playback works on the instance's project and
  // design editor instance.
  if (!instance) return NoDesign(instance);
  AString text;
  const int code = PropChangeCommand::DoScriptPlayback(ReadAllTabs(args), text, instance->GetIProject(),
                                                       instance->GetIDesignEditorInstance(), nullptr, nullptr);
  return PlaybackResult(DesktopOf(instance), code, text);
}

QuorraCommandError EMDesignComBase::ChangeProperty(DesignInstanceBase* instance, const VARIANT& args,
                                                   const std::map<AString, AString>& renames) {
  if (!instance) return NoDesign(instance);
  ScriptArgInfo original = ReadAllTabs(args);
  ScriptArgInfo copy = original;
  // The copy is emptied and then refilled in the original order, so the script's own record is not
  // altered and the elements are not doubled.
  copy.ClearData();
  for (const ScriptArgInfo& element : original.GetElements()) {
    ScriptArgInfo e = element;
    // Each element is looked up once under its original name, so renames do not chain. With A to B
    // and B to C in the map, an element A becomes B, not C. Only the direct elements of the record
    // are looked at; names nested deeper stay as they are.
    if (auto it = renames.find(e.GetName()); it != renames.end()) e.SetName(it->second);
    copy.AddElement(e);
  }
  AString text;
  const int code = PropChangeCommand::DoScriptPlayback(copy, text, instance->GetIProject(),
                                                       instance->GetIDesignEditorInstance(), nullptr, nullptr);
  return PlaybackResult(DesktopOf(instance), code, text);
}

QuorraCommandError EMDesignComBase::GetVariableValue(DesignInstanceBase* instance, const AString& name, AString* out) {
  if (!instance) return NoDesign(instance);
  // This check must come before the playback, which receives *out by reference.
  if (!out) return NoOut(instance);
  AString text;
  // The playback writes the value straight into the caller's text, so the caller should look at
  // the returned code before using it.
  const int code = PropChangeCommand::DoScriptPlaybackGetVariableValue(name, *out, text, instance->GetIProject(),
                                                                       instance->GetIDesignEditorInstance());
  return PlaybackResult(DesktopOf(instance), code, text);
}

QuorraCommandError EMDesignComBase::SetVariableValue(DesignInstanceBase* instance, const AString& name,
                                                     const AString& value) {
  if (!instance) return NoDesign(instance);
  AString text;
  const int code = PropChangeCommand::DoScriptPlaybackSetVariableValue(name, value, text, instance->GetIProject(),
                                                                       instance->GetIDesignEditorInstance());
  return PlaybackResult(DesktopOf(instance), code, text);
}

QuorraCommandError EMDesignComBase::GetVariables(DesignInstanceBase* instance, VARIANT* out) {
  if (!instance) return NoDesign(instance);
  if (!out) return NoOut(instance);
  AString text;
  // The list is written directly into the caller's VARIANT; there is no intermediate copy that
  // would shield it from a failed playback.
  const int code = PropChangeCommand::DoScriptPlaybackGetVariables(*out, text, instance->GetIProject(),
                                                                   instance->GetIDesignEditorInstance());
  return PlaybackResult(DesktopOf(instance), code, text);
}

QuorraCommandError EMDesignComBase::GetPropertyValue(DesignInstanceBase* instance, const AString& tab,
                                                     const AString& server, const AString& property, AString* out) {
  if (!instance) return NoDesign(instance);
  if (!out) return NoOut(instance);
  AString text;
  // Tab, server and property together address one value. All three are texts, so the compiler
  // cannot catch a wrong order.
  const int code = PropChangeCommand::DoScriptPlaybackGetPropertyValue(
      tab, server, property, *out, text, instance->GetIProject(), instance->GetIDesignEditorInstance(), nullptr);
  return PlaybackResult(DesktopOf(instance), code, text);
}

QuorraCommandError EMDesignComBase::SetPropertyValue(DesignInstanceBase* instance, const AString& tab,
                                                     const AString& server, const AString& property,
                                                     const AString& value) {
  if (!instance) return NoDesign(instance);
  AString text;
  const int code = PropChangeCommand::DoScriptPlaybackSetPropertyValue(
      tab, server, property, value, text, instance->GetIProject(), instance->GetIDesignEditorInstance(), nullptr);
  return PlaybackResult(DesktopOf(instance), code, text);
}

QuorraCommandError EMDesignComBase::GetProperties(DesignInstanceBase* instance, const AString& tab,
                                                  const AString& server, VARIANT* out) {
  if (!instance) return NoDesign(instance);
  if (!out) return NoOut(instance);
  AString text;
  const int code = PropChangeCommand::DoScriptPlaybackGetProperties(tab, server, *out, text, instance->GetIProject(),
                                                                    instance->GetIDesignEditorInstance(), nullptr);
  return PlaybackResult(DesktopOf(instance), code, text);
}

// ---- undo, redo, paste

QuorraCommandError EMDesignComBase::Undo(DesignInstanceBase* instance) {
  DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
  if (!design) return NoDesign(instance);
  // The design reports only whether the undo worked, so a failure carries a code but no text. Redo
  // below behaves in the same way.
  return ComReturn(DesktopOf(instance), design->Undo() ? kCmdSuccess : kCmdFailure);
}

QuorraCommandError EMDesignComBase::Redo(DesignInstanceBase* instance) {
  DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
  if (!design) return NoDesign(instance);
  return ComReturn(DesktopOf(instance), design->Redo() ? kCmdSuccess : kCmdFailure);
}

QuorraCommandError EMDesignComBase::Paste(DesignInstanceBase* instance, const AString& packed) {
  EMDesignBase* design = DesignOf(instance);
  if (!design) return NoDesign(instance);
  // The design's own result code is passed through, so the script can see a more specific code
  // than a plain failure.
  return ComReturn(DesktopOf(instance), design->Paste(packed));
}

// ---- output variables

QuorraCommandError EMDesignComBase::DoesOutputVariableExist(DesignInstanceBase* instance, const AString& name, int* out) {
  EMDesignBase* design = DesignOf(instance);
  if (!design) return NoDesign(instance);
  if (!out) return NoOut(instance);
  std::vector<AString> names;
  design->GetOutputVariableNames(names, &EMOutputVariableHelper::AcceptAll);
  *out = std::find(names.begin(), names.end(), name) != names.end() ? 1 : 0;
  return ComReturn(DesktopOf(instance), kCmdSuccess);
}

QuorraCommandError EMDesignComBase::GetOutputVariables(DesignInstanceBase* instance, VARIANT* out) {
  EMDesignBase* design = DesignOf(instance);
  // A missing design or result pointer is answered with success and leaves the result as it was.
  // The desktop's last error is not touched on any path through this method.
  if (!design || !out) return kCmdSuccess;
  std::vector<const OutputVariable*> vars;
  design->GetOutputVariablesUtil(vars);
  // Only the names leave this method, never the variable pointers, so the script does not depend
  // on the lifetime of the design's objects.
  std::vector<AString> names;
  for (const OutputVariable* v : vars)
    if (v) names.push_back(v->GetName());
  ScriptArgInfo(names, AString()).ExportVariant(*out, true);
  return kCmdSuccess;
}

// ---- design settings

QuorraCommandError EMDesignComBase::SetDesignSettingsData(CDesignSettingsData* live, DesignInstanceBase* instance,
                                                          const VARIANT& args) {
  EMDesignBase* design = DesignOf(instance);
  if (!design || !live) return NoDesign(instance);
  IDesktop* desktop = DesktopOf(instance);
  std::unique_ptr<MUndoableObject> clone = live->Clone();
  // A typed view of the object owned by clone. It must not be deleted separately while clone still
  // holds it.
  auto* settings = dynamic_cast<CDesignSettingsData*>(clone.get());
  if (!settings) return ComReturn(desktop, kCmdFailure, L"The design settings cannot be copied.");
  ScriptArgInfo reader(args, AString());
  // The record is read on top of a copy of the current settings rather than into a fresh object,
  // so reading starts from the live values.
  if (!reader.GetData(*settings))
    return ComReturn(desktop, reader.GetErrorCode() != kCmdSuccess ? reader.GetErrorCode() : kCmdFailure,
                     reader.GetErrorText());
  // Validation has to come before the command is built, as this is the last point at which a bad
  // record can be dropped. The reason is fetched from the design's message handler.
  if (!settings->Validate()) return ComReturn(desktop, kCmdFailure, TakeHandlerText(design));
  clone.release();  // the command owns the settings from here on
  // The command gets both the new settings and the live object they are meant for. The settings
  // pointer is still valid here, because release gives up ownership without deleting.
  auto cmd = std::make_unique<CSetEMDesignSettingsCmd>(instance, settings, live);
  return ComReturn(desktop, design->ExecCommand(std::move(cmd)) ? kCmdSuccess : kCmdFailure);
}

QuorraCommandError EMDesignComBase::SetAllowMaterialOverride(CDesignSettingsData* live, DesignInstanceBase* instance,
                                                             int flag) {
  EMDesignBase* design = DesignOf(instance);
  if (!design || !live) return NoDesign(instance);
  std::unique_ptr<MUndoableObject> clone = live->Clone();
  auto* settings = dynamic_cast<CDesignSettingsData*>(clone.get());
  if (!settings) return ComReturn(DesktopOf(instance), kCmdFailure);
  // Any non-zero flag switches the override on, negative values included. Only the clone changes
  // here; the live settings wait for the command.
  settings->SetAllowMaterialOverride(flag != 0);
  clone.release();
  auto cmd = std::make_unique<CSetEMDesignSettingsCmd>(instance, settings, live);
  return ComReturn(DesktopOf(instance), design->ExecCommand(std::move(cmd)) ? kCmdSuccess : kCmdFailure);
}

// Applies a temperature record by turning the script arguments into a data block and letting the
// settings read themselves from it. As with the other settings, the work is done on a clone until
// the command takes over.
QuorraCommandError EMDesignComBase::SetObjectTemperatureData(const VARIANT& args, CG3dDesignSettingsData* live,
                                                             DesignInstanceBase* instance) {
  EMDesignBase* design = DesignOf(instance);
  if (!design || !live) return NoDesign(instance);
  IDesktop* desktop = DesktopOf(instance);
  // A local object that stays alive for the whole method, so it covers both the reading of the
  // record and the execution of the command.
  VariableNameSpace ns(1, 1, 0);
  design->SetupVariableNameSpace(ns, false);
  io::CBlock block(L"TemperatureSettings");
  if (!ScriptArgInfo(args, AString()).ExportVariant(block, false)) return ComReturn(desktop, kCmdFailure);
  std::unique_ptr<MUndoableObject> clone = live->Clone();
  auto* settings = dynamic_cast<CG3dDesignSettingsData*>(clone.get());
  // Temperature settings can be absent even when the clone has the right type, so both are checked
  // before the pointer is used.
  if (!settings || !settings->GetTemperatureSettings()) return ComReturn(desktop, kCmdFailure);
  CTemperatureSettings* temps = settings->GetTemperatureSettings();
  // The scripting mark is set only around the data exchange. It must be taken off again because
  // this same clone goes into the command afterwards and would otherwise carry the mark along.
  temps->SetIsInScripting(true);
  const io::ReadError read = temps->DoDataExchange(block, true);
  temps->SetIsInScripting(false);
  // Only negative results count as errors; zero and positive values are accepted.
  if (read < 0) return ComReturn(desktop, kCmdFailure);
  clone.release();
  auto cmd = std::make_unique<CSetObjectTemperatureCmd>(instance, settings, live);
  // The undo scope needs the command's address, but the unique_ptr is moved away inside that
  // scope, so the plain pointer is saved first.
  QuorraCommand* raw = cmd.get();
  I3DModeler* modeler = design->GetModeler();
  bool done = false;
  {
    // While the command runs, the kernel's undo manager is an adapter bound to it. The inner block
    // ends right after execution, so the previous manager is back before the result is reported.
    // Without a modeler the scope does nothing and the command still runs.
    KernelUndoScope scope(modeler ? modeler->GetGeometryManager() : nullptr, raw);
    done = design->ExecCommand(std::move(cmd));
  }
  return ComReturn(desktop, done ? kCmdSuccess : kCmdFailure);
}

// ---- solutions

QuorraCommandError EMDesignComBase::DeleteVariation(EMDesignBase* design, IDesktop* desktop, const VARIANT& variations,
                                                    const VARIANT& sweepValues, int allSolutions, int fieldsAndMeshes,
                                                    int fieldsOnly, int linkedData) {
  if (!design) return ComReturn(desktop, kCmdFailure, L"No design was given.");
  std::vector<AString> names, sweeps;
  AString text;
  if (!ReadNames(variations, names, text) || !ReadNames(sweepValues, sweeps, text))
    return ComReturn(desktop, kCmdFailure, text);
  // The choices of what to delete exclude one another. This line refuses allSolutions with
  // fieldsAndMeshes, and the next refuses either of them with fieldsOnly: allSolutions = 1 with
  // fieldsOnly = 1 passes here and fails there. linkedData may go with any choice, and having none
  // set is let through.
  if (allSolutions && fieldsAndMeshes) return ComReturn(desktop, kCmdFailure);
  if ((allSolutions || fieldsAndMeshes) && fieldsOnly) return ComReturn(desktop, kCmdFailure);
  // ReadNames accepts an empty VARIANT, so an omitted variation list gets this far and is refused
  // here instead of being taken to mean every variation.
  if (names.empty()) return ComReturn(desktop, kCmdFailure);
  VariationDataToDelete data(std::list<AString>(names.begin(), names.end()), allSolutions != 0, fieldsAndMeshes != 0,
                             fieldsOnly != 0, linkedData != 0);
  // The sweep values are parsed before the command is created, because the command is built from
  // the finished data. A value that cannot be parsed therefore stops the call with nothing
  // deleted.
  if (!data.ParseSweepValues(sweeps)) return ComReturn(desktop, kCmdFailure);
  auto cmd = std::make_unique<CDeleteVariationCmd>(design->GetIProject(), design, design->GetSolutionModule(), data);
  return CommandResult(design, desktop, std::move(cmd));
}

QuorraCommandError EMDesignComBase::DeleteVariation(EMDesignBase* design, IDesktop* desktop, const VARIANT& variations,
                                                    int allSolutions, int fieldsAndMeshes, int fieldsOnly,
                                                    int linkedData) {
  // The default VARIANT stands for omitted sweep values: ReadNames accepts it and leaves the sweep
  // list empty.
  return DeleteVariation(design, desktop, variations, VARIANT(), allSolutions, fieldsAndMeshes, fieldsOnly, linkedData);
}

// ---- analyses

QuorraCommandError EMDesignComBase::ApplyMeshOps(DesignInstanceBase* instance, const VARIANT& setupNames, long* status) {
  return RunAnalysis(instance, setupNames, status, false);
}

QuorraCommandError EMDesignComBase::Solve(DesignInstanceBase* instance, const VARIANT& setupNames, long* status) {
  return RunAnalysis(instance, setupNames, status, true);
}

bool EMDesignComBase::IsSetupEnabledForAnalysis(DesignInstanceBase* instance, const AString& setupText) {
  std::vector<AString> tokens = setupText.TokenizeString(L":");
  // Only the part before the first colon names the setup, so "Setup1 : LastAdaptive" is looked up
  // as "Setup1". A text that yields no tokens is used unchanged.
  const AString name = tokens.empty() ? setupText : tokens.front().Trimmed();
  EMDesignBase* design = DesignOf(instance);
  CSolveSetupModule* module = design ? design->GetSolveSetupModule() : nullptr;
  CSolveSetupMgr* mgr = module ? module->GetManager() : nullptr;
  if (!mgr) return false;
  // An unknown name and a setup of another type both end as a null pointer and so count as not
  // enabled. Callers that must tell "unknown" from "disabled" have to check existence first.
  auto* setup = dynamic_cast<EMSolveSetup*>(mgr->GetSetup(name));
  return setup && setup->IsEnabled();
}

QuorraCommandError EMDesignComBase::DoAnalyzeSingleSolveSetup(DesignInstanceBase* instance, const AString& setupText) {
  EMDesignBase* design = DesignOf(instance);
  if (!design) return NoDesign(instance);
  IDesktop* desktop = DesktopOf(instance);
  std::vector<AString> tokens = setupText.TokenizeString(L":");
  // A text without any token names no setup, so it is refused here; reading tokens.front() below
  // would otherwise be undefined.
  if (tokens.empty()) return ComReturn(desktop, kCmdFailure);
  const AString name = tokens.front().Trimmed();
  CSolutionModule* module = design->GetSolutionModule();
  const BaseSolutionManager* mgr = module ? module->GetManager() : nullptr;
  if (!QUO_ASSERT_TEXT(mgr, "mSolutionMgr")) return ComReturn(desktop, kCmdFailure);
  // Existence is checked before the enabled state because IsSetupEnabledForAnalysis also answers
  // false for an unknown name. In the reverse order a misspelt setup would be reported as success.
  if (!mgr->FindSimulationSetup(name, nullptr, nullptr))
    return ComReturn(desktop, kCmdFailure, CatalogueText(30000, 180, name));
  if (!IsSetupEnabledForAnalysis(instance, setupText)) return ComReturn(desktop, kCmdSuccess);
  // The full text is passed on, including anything after the colon; the trimmed name serves only
  // for the checks above.
  return DesignInstanceComBase::Analyze(instance, setupText);
}

QuorraCommandError EMDesignComBase::GetConfigurableData(EMDesignInstanceBase* instance, const AString& name,
                                                        AString* out) {
  if (!out) return NoOut(instance);
  // Cleared before the design is looked up, so the script finds an empty text, not an old value,
  // when the design is missing or there is no record for the name.
  out->clear();
  EMDesignBase* design = DesignOf(instance);
  if (!design) return NoDesign(instance);
  // The unique_ptr takes over the record returned by the design and frees it once it has been
  // packed. A null record is not an error: the text stays empty and the call succeeds.
  std::unique_ptr<DataLinkPartnerInfo> info(design->GetConfigurable(name, nullptr));
  if (info) *out = info->Pack();
  return ComReturn(DesktopOf(instance), kCmdSuccess);
}
