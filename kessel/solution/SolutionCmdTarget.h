// CSolutionCmdTarget: the menu target of a design instance's results folder.
// The product's target derives from it and binds its menu command ids to the
// protected handlers (reports, clean-up of solutions).
//
//   class CMyResultsTarget : public CSolutionCmdTarget {
//   public:
//     CMyResultsTarget() {
//       MapCommand(ID_CLEANUP, [this](unsigned) { OnCleanupSolutions(); });
//       MapUpdate(ID_CLEANUP, ...);
//     }
//   };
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

  // ---- handlers (public so that products and tests can call them)
  // A new report under the folder, with the design's variables in scope.
  void OnCreateReport();
  // Removes every report of the instance, with the design's variables in scope.
  void OnDeleteAllReports();
  // "Clean Up Solutions" on the instance's design and its solution module.
  void OnCleanupSolutions();
  // The design's output-variable editing, for no particular solution.
  void OnCreateOutputVariables();
  // The design's solution browser for the instance (nothing without a design).
  void OnBrowseSolutions();
  // Brings the reports of an EM design up to date.
  void OnUpdateReports();
  // Opens, in the instance's order, every report view not yet open for the
  // instance; when one was opened, the reports are brought up to date.
  void OnOpenAllReports();
  // Enabled when the solution manager has solutions to report on (the check
  // "mSolutionMgr" without a manager).
  void OnUpdateCreateReport(CCmdUI* cmdUI);
  // Enabled while the instance has reports.
  void OnUpdateDeleteAllReports(CCmdUI* cmdUI);
  void OnUpdateOpenAllReports(CCmdUI* cmdUI);
  void OnUpdateUpdateReports(CCmdUI* cmdUI);

private:
  DesignInstanceBase* m_Instance = nullptr;
  CSolutionFolder* m_Folder = nullptr;
  CSolutionModule* m_Module = nullptr;
  const CSolveSetupMgr* m_SetupMgr = nullptr;
};
