// The undoable commands that change a design's settings.
//
// CSetEMDesignSettingsCmd (script "SetDesignSettings", one argument: the new
// settings block; undo text "Set Design Settings") copies new settings into
// the design's live settings. CSetObjectTemperatureCmd (script
// "SetObjectTemperature", its argument the "TemperatureSettings" block; undo
// text "Set Object Temperature") does the same for a 3-D design's settings
// and also gives objects new materials.
//
//   auto edit = live->Clone();                        // edited by a sheet or a script
//   ...
//   executor.Execute(std::make_unique<CSetEMDesignSettingsCmd>(instance, edit.release(), live));
//
// Both take over the new settings (deleted with the command) and change the
// live settings (not owned), saved for undo first. Settings equal to the live
// ones (and no material change) record nothing for undo. Material changes
// go through the geometry kernel: bind a CUndoManager to the command while it
// runs so that undo takes them back.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "host/viewkit/QuorraCommand.h"
#include "kessel/design/DesignSettingsData.h"

class IDesignInstance;

class CSetEMDesignSettingsCmd : public QuorraCommand {
public:
  // Takes over `newSettings`.
  CSetEMDesignSettingsCmd(IDesignInstance* instance, const CDesignSettingsData* newSettings,
                          CDesignSettingsData* liveSettings);

  // Always true.
  bool DoIt() override;
  AString GetUndoString() const override { return L"Set Design Settings"; }
  AString GetScriptCommand() const override { return L"SetDesignSettings"; }
  // One argument: the new settings' block.
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

private:

  IDesignInstance* m_Instance;
  std::unique_ptr<const CDesignSettingsData> m_New;
  CDesignSettingsData* m_Live;
};

class CSetObjectTemperatureCmd : public QuorraCommand {
public:
  // Takes over `newSettings`; `materials`: body ID to new material name.
  CSetObjectTemperatureCmd(IDesignInstance* instance, const CG3dDesignSettingsData* newSettings,
                           CG3dDesignSettingsData* liveSettings, const std::map<long, AString>& materials);
  CSetObjectTemperatureCmd(IDesignInstance* instance, const CG3dDesignSettingsData* newSettings,
                           CG3dDesignSettingsData* liveSettings);

  // Always true.
  bool DoIt() override;
  AString GetUndoString() const override { return L"Set Object Temperature"; }
  AString GetScriptCommand() const override { return L"SetObjectTemperature"; }
  // The "TemperatureSettings" block in script form (bodies by name), when
  // the new settings have temperature settings.
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

private:
  void ApplyMaterialChanges();

  IDesignInstance* m_Instance;
  std::unique_ptr<const CG3dDesignSettingsData> m_New;
  CG3dDesignSettingsData* m_Live;
  std::map<long, AString> m_Materials;
};
