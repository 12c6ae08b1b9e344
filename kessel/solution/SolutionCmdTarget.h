// CSolutionCmdTarget: the menu target of a design instance's results folder.
#pragma once

#include "host/mfc/CmdTarget.h"

class CSolutionFolder;
class CSolutionModule;
class CSolveSetupMgr;
class DesignInstanceBase;

class CSolutionCmdTarget : public CCmdTarget {
public:
  CSolutionCmdTarget() = default;
  // Borrowed: the instance, its results folder (may be null), the solution
  // module and the solve-setup manager.
  virtual void Init(DesignInstanceBase* instance, CSolutionFolder* folder, CSolutionModule* module,
                    const CSolveSetupMgr* setupMgr) {
    m_Instance = instance;
    m_Folder = folder;
    m_Module = module;
    m_SetupMgr = setupMgr;
  }
  DesignInstanceBase* GetDesignInstance() const { return m_Instance; }
  CSolutionModule* GetModule() const { return m_Module; }
  CSolutionFolder* GetFolder() const { return m_Folder; }
  const CSolveSetupMgr* GetSolveSetupMgr() const { return m_SetupMgr; }

private:
  DesignInstanceBase* m_Instance = nullptr;
  CSolutionFolder* m_Folder = nullptr;
  CSolutionModule* m_Module = nullptr;
  const CSolveSetupMgr* m_SetupMgr = nullptr;
};
