/*
 * Connects the list dialog's buttons to its active page: a button asks the page whether it may
 * act, and then calls the page's handler.
 */
#include "host/viewassets/ModuleListDlg.h"

void CModuleListDlgPage::OnSelectionChanged(bool anySelected) {
  m_LastNotice = anySelected;
  ++m_Notices;
}

CModuleListDlg::CModuleListDlg(IDesignInstance* instance, const std::vector<CModuleListDlgPage*>& pages,
                               int activePage)
    : CPropertySheet(L"List", nullptr, activePage < 0 ? 0u : static_cast<unsigned>(activePage)) {
  for (CModuleListDlgPage* page : pages) {
    if (!page) continue;
    page->SetListDlgInstance(instance);
    AddPage(page);
  }
}

bool CModuleListDlg::UserDelete() {
  CModuleListDlgPage* page = GetActiveListPage();
  if (!page || !page->IsDeleteEnabled()) return false;
  // The state holds until the function returns, so the handler runs under its own module's
  // resources; a page without one keeps the current state.
  AFX_MANAGE_STATE(page->GetModuleState() ? page->GetModuleState() : AfxGetModuleState());
  page->OnDeleteButton();
  return true;
}

bool CModuleListDlg::UserProperties() {
  CModuleListDlgPage* page = GetActiveListPage();
  if (!page || !page->AnyItemSelected()) return false;
  AFX_MANAGE_STATE(page->GetModuleState() ? page->GetModuleState() : AfxGetModuleState());
  page->OnPropertiesButton();
  return true;
}
