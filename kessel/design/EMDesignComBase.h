// EMDesignComBase: the script back end of an EM design.
//
// A product's script object for a design forwards each script call to one of
// these static operations with the design instance (or the design) and the
// script's arguments: texts as AString, lists and records as VARIANT (read
// through ScriptArgInfo), results through out-pointers. Every call ends with
// ComReturn on the instance's desktop, so the desktop keeps the last error:
//
//   long status = 0;
//   QuorraCommandError code = EMDesignComBase::Solve(instance, Variant::MakeArray({L"Setup1"}), &status);
//   if (code != 0) print(desktop->GetLastScriptErrorText());
//
// Codes: 0 success, 515 failure, 516 report not created, 518 file cannot be
// opened, 531 paste failed, 536 module or editor not found, 538 solution
// manager missing, 539 simulation failed, 540 setup already being simulated,
// 544 project not saved. No call throws or posts a message (but the overwrite
// refusal of the exports); bad arguments (wrong VARIANT kinds, a null
// instance or out-pointer) give 515 with a text and change nothing. Commands
// go to the design's executor, which owns them from then on.
#pragma once

#include <map>

#include "host/mfc/Variant.h"
#include "host/plinth/AString.h"
#include "host/viewkit/QuorraCommandError.h"

class CDesignSettingsData;
class CG3dDesignSettingsData;
class DesignInstanceBase;
class EMDesignBase;
class EMDesignInstanceBase;
class IDesktop;

class EMDesignComBase {
public:
  EMDesignComBase() = default;
  EMDesignComBase(const EMDesignComBase&) = default;
  // Holds no data: assignment does nothing.
  EMDesignComBase& operator=(const EMDesignComBase&) { return *this; }

  // ---- modules and editors
  static QuorraCommandError GetModule(DesignInstanceBase* instance, const AString& moduleName, IDispatch** out);
  static QuorraCommandError SetActiveEditor(DesignInstanceBase* instance, const AString& editorName, IDispatch** out);
  // Renames the design when `oldName` is its name (else succeeds doing nothing).
  static QuorraCommandError RenameDesignInstance(DesignInstanceBase* instance, const AString& oldName,
                                                 const AString& newName);

  // ---- reports and simulations
  static QuorraCommandError CreateReport(DesignInstanceBase* instance, const VARIANT& args);
  // Aborts (abort != 0) or cleanly stops the run; always 0.
  static QuorraCommandError StopSimLink(DesignInstanceBase* instance, long runID, int abort);
  static QuorraCommandError ExportReport(DesignInstanceBase* instance, const AString& reportName,
                                         const AString& fileName);

  // ---- datasets
  static QuorraCommandError AddDataset(DesignInstanceBase* instance, const VARIANT& args, AString* outName);
  static QuorraCommandError EditDataset(DesignInstanceBase* instance, const VARIANT& oldArgs, const VARIANT& newArgs,
                                        AString* outName);
  static QuorraCommandError DeleteDataset(DesignInstanceBase* instance, const AString& name);

  // ---- properties and variables (PropChangeCommand playback)
  static QuorraCommandError ChangeProperty(DesignInstanceBase* instance, const VARIANT& args);
  // The same with the elements of the record renamed by `renames` (old -> new).
  static QuorraCommandError ChangeProperty(DesignInstanceBase* instance, const VARIANT& args,
                                           const std::map<AString, AString>& renames);
  static QuorraCommandError GetVariableValue(DesignInstanceBase* instance, const AString& name, AString* out);
  static QuorraCommandError SetVariableValue(DesignInstanceBase* instance, const AString& name, const AString& value);
  static QuorraCommandError GetVariables(DesignInstanceBase* instance, VARIANT* out);
  static QuorraCommandError GetPropertyValue(DesignInstanceBase* instance, const AString& tab, const AString& server,
                                             const AString& property, AString* out);
  static QuorraCommandError SetPropertyValue(DesignInstanceBase* instance, const AString& tab, const AString& server,
                                             const AString& property, const AString& value);
  static QuorraCommandError GetProperties(DesignInstanceBase* instance, const AString& tab, const AString& server,
                                          VARIANT* out);

  // ---- undo, redo, paste
  static QuorraCommandError Undo(DesignInstanceBase* instance);
  static QuorraCommandError Redo(DesignInstanceBase* instance);
  static QuorraCommandError Paste(DesignInstanceBase* instance, const AString& packed);

  // ---- output variables
  static QuorraCommandError DoesOutputVariableExist(DesignInstanceBase* instance, const AString& name, int* out);
  // The names of the design's output variables as an array; 0 without ComReturn.
  static QuorraCommandError GetOutputVariables(DesignInstanceBase* instance, VARIANT* out);

  // ---- data links
  // The packed partner record (EMDesignBase::GetConfigurable) of the
  // instance's design for `name`, or an empty text; always 0.
  static QuorraCommandError GetConfigurableData(EMDesignInstanceBase* instance, const AString& name, AString* out);

  // ---- design settings
  static QuorraCommandError SetDesignSettingsData(CDesignSettingsData* live, DesignInstanceBase* instance,
                                                  const VARIANT& args);
  static QuorraCommandError SetAllowMaterialOverride(CDesignSettingsData* live, DesignInstanceBase* instance, int flag);
  static QuorraCommandError SetObjectTemperatureData(const VARIANT& args, CG3dDesignSettingsData* live,
                                                     DesignInstanceBase* instance);

  // ---- solutions
  static QuorraCommandError DeleteVariation(EMDesignBase* design, IDesktop* desktop, const VARIANT& variations,
                                            const VARIANT& sweepValues, int allSolutions, int fieldsAndMeshes,
                                            int fieldsOnly, int linkedData);
  static QuorraCommandError DeleteVariation(EMDesignBase* design, IDesktop* desktop, const VARIANT& variations,
                                            int allSolutions, int fieldsAndMeshes, int fieldsOnly, int linkedData);

  // ---- exports of solve data. An existing file without `overwrite`
  // posts message (0, 24464) with the refusal text and answers 0, writing
  // nothing.
  // The mesh statistics of a setup and variation (empty: the instance's
  // current one); `problemType` a name of the design's display items
  // (empty: none).
  static QuorraCommandError ExportMeshStats(DesignInstanceBase* instance, const AString& setupName,
                                            const AString& variation, const AString& fileName, int overwrite,
                                            const AString& problemType);
  // The run profile of a setup summed into one CSV row per variation:
  // "Setup1" or "Nominal:Setup1" (the instance's current variation), or
  // "Paravex:Study1" (every variation of the study, its setups summed).
  // header == 1 writes the header line first.
  static QuorraCommandError ExportProfileFields(DesignInstanceBase* instance, const AString& setupText,
                                                const AString& fileName, int header, int overwrite,
                                                const AString& unused);
  // The path of a setup's profile file in the project's results.
  static AString GetSetupProfilePath(DesignInstanceBase* instance, const AString& setupName);

  // ---- analyses: wait for the run's end (EMDesignBase::Solve); status 0,
  // or -1 with the code and text of the failure.
  static QuorraCommandError ApplyMeshOps(DesignInstanceBase* instance, const VARIANT& setupNames, long* status);
  static QuorraCommandError Solve(DesignInstanceBase* instance, const VARIANT& setupNames, long* status);
  // Whether the setup named before any ":" exists and is enabled.
  static bool IsSetupEnabledForAnalysis(DesignInstanceBase* instance, const AString& setupText);
  // Starts the analysis of an enabled setup without waiting; a disabled one
  // succeeds without analysing.
  static QuorraCommandError DoAnalyzeSingleSolveSetup(DesignInstanceBase* instance, const AString& setupText);
};
