// CSolveSetupCmdTarget: the menu command target of a design's solve-setup
// branch in the project tree. It knows the setup module and the design
// instance it works for, and finds the setup item the user selected.
// Products (through the library's EMSolveSetupCmdTarget) bind their menu
// commands to its handlers.
//
//   EMSolveSetupCmdTarget target;
//   target.Init(module, instance);
//   target.MapCommand(ID_SETUP_ENABLE, &EMSolveSetupCmdTarget::OnSolveSetupEnable);
#pragma once

#include "host/mfc/CmdTarget.h"

class CSolveSetupItem;
class CSolveSetupModule;
class IDesignInstance;
class ISimulationSetup;

class CSolveSetupCmdTarget : public CCmdTarget {
public:
  CSolveSetupCmdTarget() = default;
  ~CSolveSetupCmdTarget() override = default;

  // Both borrowed; either may be null (the handlers then do nothing).
  void Init(CSolveSetupModule* module, IDesignInstance* instance) {
    m_Module = module;
    m_Instance = instance;
  }
  CSolveSetupModule* GetModule() const { return m_Module; }
  IDesignInstance* GetDesignInstance() const { return m_Instance; }

  // The setup item selected in the desktop's project tree, or null (nothing
  // selected, or an item of another kind).
  CSolveSetupItem* GetSelectedItem() const;
  // The simulation setup of the selected setup; none here.
  virtual const ISimulationSetup* GetSelectedSimulationSetup() const { return nullptr; }

private:
  CSolveSetupModule* m_Module = nullptr;
  IDesignInstance* m_Instance = nullptr;
};
