#include "kessel/solution/SolutionModule.h"

#include "host/plinth/Assert.h"
#include "kessel/solution/SolutionCmdTarget.h"

CSolutionModule::CSolutionModule(DesignBase* design, const CSolveSetupMgr* setupMgr, int)
    : BaseModule(design, k_ModuleID, AString(L"Solutions")), m_SetupMgr(setupMgr) {}

CSolutionModule::~CSolutionModule() = default;

const BaseSolutionManager* CSolutionModule::GetManager() const {
  QUO_ASSERT_TEXT(mSolutionMgr, "mSolutionMgr");
  return mSolutionMgr;
}

BaseSolutionManager* CSolutionModule::GetManagerForEdit() {
  QUO_ASSERT_TEXT(mSolutionMgr, "mSolutionMgr");
  return mSolutionMgr;
}

void CSolutionModule::SetManager(BaseSolutionManager* manager) {
  QUO_ASSERT_TEXT(mSolutionMgr == nullptr, "mSolutionMgr == NULL");
  mSolutionMgr = manager;
}
