// CSolutionModule: the design module named "Solutions". It holds the design's
// solution manager and the per-instance results folders, and reacts to the
// change records of finished commands. The product library derives the
// concrete module and supplies the operations that are pure here.
//
//   class CMySolutionModule : public CSolutionModule {
//   public:
//     explicit CMySolutionModule(DesignBase* d) : CSolutionModule(d, nullptr, 0) {
//       SetManager(d->GetSolutionManager());
//     }
//     ...
//   };
#pragma once

#include <memory>

#include "host/plugframe/BaseModule.h"

class BaseSolutionManager;
class CSolutionCmdTarget;
class CSolveSetupMgr;
class IDesignInstance;
class IItem;

class CSolutionModule : public BaseModule {
public:
  static constexpr int k_ModuleID = 6;

  // `setupMgr` (may be null) is the product's solve-setup manager, borrowed.
  CSolutionModule(DesignBase* design, const CSolveSetupMgr* setupMgr, int flags);
  ~CSolutionModule() override;

  DesignBase* GetDesign() const override { return BaseModule::GetDesign(); }
  // The solution manager (borrowed from the design); the check "mSolutionMgr"
  // reports a module without one.
  const BaseSolutionManager* GetManager() const;
  const CSolveSetupMgr* GetSolveSetupMgr() const { return m_SetupMgr; }

  void IncrementDesignChangeCount() { ++m_DesignChangeCount; }
  int GetDesignChangeCount() const { return m_DesignChangeCount; }
  // The order number of the instances' results folders in the project tree.
  int GetResultsFolderOrderNum() const { return m_ResultsFolderOrderNum; }
  void SetResultsFolderOrderNum(int n) { m_ResultsFolderOrderNum = n; }

  // The instance's results folder in the project tree; null when it has none.
  virtual IItem* GetFolder(IDesignInstance* instance) = 0;
  // A new menu target for an instance's results folder (owned by the caller).
  virtual std::unique_ptr<CSolutionCmdTarget> CreateCmdTarget() = 0;
  // Brings the solutions up to date after a definition changed (`setupID`
  // id::invalidID and `kind` 0: every setup).
  virtual void UpdateDefinition(int kind, long setupID) = 0;

protected:
  BaseSolutionManager* GetManagerForEdit();
  // Sets the manager once; the check "mSolutionMgr == NULL" reports a second
  // setting, which still replaces the first.
  void SetManager(BaseSolutionManager* manager);
  CSolutionModule(const CSolutionModule&) = default;

private:
  BaseSolutionManager* mSolutionMgr = nullptr;
  const CSolveSetupMgr* m_SetupMgr;
  int m_DesignChangeCount = 0;
  int m_ResultsFolderOrderNum = 0;
};
