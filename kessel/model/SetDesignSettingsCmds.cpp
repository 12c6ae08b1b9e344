/*
 * Applies edited design settings to the live ones as undoable commands, and for object
 * temperatures also gives kernel parts new materials. Both DoIt methods go through one helper that
 * compares, saves and copies. When it reports that nothing was copied, the command takes itself
 * out of the undo history but still succeeds. Part materials follow only after the settings were
 * copied. The script arguments are built from the new settings, not the live ones, so they don't
 * depend on whether the command has run.
 */
#include "kessel/model/SetDesignSettingsCmds.h"

#include "EMCoreInterfaces/IEMDesign.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/Modeler.h"
#include "host/appframe/Project.h"
#include "host/kernel/GeometryManager.h"
#include "host/viewkit/ScriptArgInfo.h"
#include "kessel/design/EMDesignBase.h"

namespace {

// The live settings take the new ones, saved for undo first and announced to
// the modules through the command's boundary record. False when there was
// nothing to copy (no settings, or equal ones and no other change).
bool CopyIntoLive(QuorraCommand& cmd, const CDesignSettingsData* next, CDesignSettingsData* live,
                  bool otherChanges) {
  if (!live || !next) return false;
  // A pending material change lets equal settings through: they are still saved and copied, and
  // the true result is what makes the caller go on to the materials.
  if (live->IsEqual(next) && !otherChanges) return false;
  // This must come before the copy, since it is given both the old and the new settings. The undo
  // save on the next line must also see the live object while it still holds its old values.
  next->UpdateCommandInfo(&cmd, live, next);
  cmd.AddObjectToUndo(live);
  live->CopySettingsFrom(next);
  return true;
}

// A command that changed nothing leaves the undo history as it was and the
// project unmodified.
void KeepOffTheHistory(QuorraCommand& cmd) {
  cmd.SetUndoable(false);
  cmd.SetModifiesProject(false);
}

}  // namespace

CSetEMDesignSettingsCmd::CSetEMDesignSettingsCmd(IDesignInstance* instance, const CDesignSettingsData* newSettings,
                                                 CDesignSettingsData* liveSettings)
    : QuorraCommand(instance ? instance->GetIProject() : nullptr,
                    instance ? instance->GetIDesignEditorInstance() : nullptr),
      m_Instance(instance),
      m_New(newSettings),
      m_Live(liveSettings) {}

bool CSetEMDesignSettingsCmd::DoIt() {
  if (!CopyIntoLive(*this, m_New.get(), m_Live, false)) KeepOffTheHistory(*this);
  return true;
}

void CSetEMDesignSettingsCmd::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  if (!m_New) return;
  // The block form through a copy: writing in script form flips a flag.
  std::unique_ptr<MUndoableObject> copy = m_New->Clone();
  if (auto* settings = dynamic_cast<CDesignSettingsData*>(copy.get())) args.push_back(ScriptArgInfo(*settings));
}

CSetObjectTemperatureCmd::CSetObjectTemperatureCmd(IDesignInstance* instance,
                                                   const CG3dDesignSettingsData* newSettings,
                                                   CG3dDesignSettingsData* liveSettings,
                                                   const std::map<long, AString>& materials)
    : QuorraCommand(instance ? instance->GetIProject() : nullptr,
                    instance ? instance->GetIDesignEditorInstance() : nullptr),
      m_Instance(instance),
      m_New(newSettings),
      m_Live(liveSettings),
      m_Materials(materials) {}

CSetObjectTemperatureCmd::CSetObjectTemperatureCmd(IDesignInstance* instance,
                                                   const CG3dDesignSettingsData* newSettings,
                                                   CG3dDesignSettingsData* liveSettings)
    : CSetObjectTemperatureCmd(instance, newSettings, liveSettings, {}) {}

bool CSetObjectTemperatureCmd::DoIt() {
  // Missing live or new settings end the command here even when materials were given, so materials
  // are not changed on their own in that case.
  if (!CopyIntoLive(*this, m_New.get(), m_Live, !m_Materials.empty())) {
    KeepOffTheHistory(*this);
    return true;
  }
  if (!m_Materials.empty()) ApplyMaterialChanges();
  return true;
}

void CSetObjectTemperatureCmd::ApplyMaterialChanges() {
  auto* design = m_Instance ? dynamic_cast<EMDesignBase*>(m_Instance->GetIDesign()) : nullptr;
  I3DModeler* modeler = design ? design->GetModeler() : nullptr;
  IGeometryManager* geometry = modeler ? modeler->GetGeometryManager() : nullptr;
  IGeomOperationsManager* ops = geometry ? geometry->GetOperationsManager() : nullptr;
  IProject* project = m_Instance->GetIProject();
  // Leaving before BeginOperation keeps it paired with EndOperation. The whole map is then applied
  // inside one kernel operation.
  if (!ops) return;
  geometry->BeginOperation(0, true);
  for (const auto& [id, name] : m_Materials) {
    IPart* part = ops->GetPart(static_cast<std::int32_t>(id));
    const bool provided = project && project->BringMaterialIntoProject(name);
    // A body ID that no longer finds a part, an empty name or a material the project can't provide
    // skips this entry; the remaining entries are still applied.
    if (part && !name.empty() && provided) part->SetMaterialName(name);
  }
  geometry->EndOperation();
}

void CSetObjectTemperatureCmd::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  CTemperatureSettings* temperatures = m_New ? m_New->GetTemperatureSettings() : nullptr;
  if (!temperatures) return;
  io::CBlock block(L"TemperatureSettings");
  // The form flag belongs to the settings object the command keeps, so its earlier value is put
  // back after the write and later uses find it as it was.
  const bool scripting = temperatures->IsInScripting();
  temperatures->SetIsInScripting(true);
  temperatures->Write(block);
  temperatures->SetIsInScripting(scripting);
  args.push_back(ScriptArgInfo(block));
}
