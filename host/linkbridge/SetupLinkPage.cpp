/*
 * Passes the dialog's choices on to its link pages and gathers their answers. Each operation walks
 * the sheet's pages in order and skips those that are not a SetupLinkPage.
 */
#include "host/linkbridge/SetupLinkPage.h"

SetupLinkDialog* SetupLinkPage::GetLinkDialog() const { return dynamic_cast<SetupLinkDialog*>(GetSheet()); }

void SetupLinkPage::OnSetViewMode(bool viewOnly) {
  for (int id : GetChildIDs())
    if (IsEnableStateControlledByViewMode(static_cast<unsigned>(id)))
      if (CWnd* c = GetDlgItem(id)) c->EnableWindow(!viewOnly);
}

void SetupLinkDialog::ChooseSourceDesign(const AString& design) {
  // The link is updated before the pages are told, so a page that reads GetCurrentLink sees the
  // new design.
  m_Link.SetPartnerDesign(design);
  for (int i = 0; i < GetPageCount(); ++i)
    if (auto* p = dynamic_cast<SetupLinkPage*>(GetPage(i))) p->OnDesignChanged();
}

void SetupLinkDialog::ChooseSolution(const AString& solution) {
  m_Link.SetSolution(solution);
  for (int i = 0; i < GetPageCount(); ++i)
    if (auto* p = dynamic_cast<SetupLinkPage*>(GetPage(i))) p->OnSolutionChanged();
}

bool SetupLinkDialog::ValidateAndApply() {
  // Pages before the refusing one have already applied their data; later ones are not asked.
  for (int i = 0; i < GetPageCount(); ++i)
    if (auto* p = dynamic_cast<SetupLinkPage*>(GetPage(i)); p && !p->OnValidateAndApply()) return false;
  return true;
}

void SetupLinkDialog::SetViewMode(bool viewOnly) {
  m_ViewOnly = viewOnly;
  for (int i = 0; i < GetPageCount(); ++i)
    if (auto* p = dynamic_cast<SetupLinkPage*>(GetPage(i))) p->OnSetViewMode(viewOnly);
}
