/*
 * Runs two small dialogs, one that picks items from a list and one that filters names by a typed
 * pattern. The list opens with nothing selected and OK disabled; each selection change then
 * updates OK and the stored indices together. The size at opening is recorded as the lower limit
 * for resizing, and the resizer places the controls again at each new size. The pattern reaches
 * the filter through the data exchange, so until that has run the filter changes nothing.
 */
#include "kessel/design/SmallDialogs.h"

QuickReportDialog::QuickReportDialog(const std::vector<AString>& names, CWnd* parent)
    : CDialog(k_TemplateID, parent), m_Names(names) {
  MapNotify(k_ListID, LBN_SELCHANGE, &QuickReportDialog::OnSelChange);
}

int QuickReportDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  const CRect all(100, 100, 100, 100);
  // Emptied first, so that running the initialisation again does not add the same controls twice.
  m_Resizer.Reset();
  m_Resizer.Add(GetDlgItem(k_ListID), 15, all, AString());
  m_Resizer.Add(GetDlgItem(IDOK), 520, all, AString());
  m_Resizer.Add(GetDlgItem(IDCANCEL), 520, all, AString());
  if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(k_ListID))) {
    list->ResetContent();
    for (const AString& name : m_Names) {
      int i = list->AddString(name);
      list->SetSel(i, false);
    }
  }
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(false);
  // Measured before the user can resize, because these numbers become the smallest size allowed.
  CRect r;
  GetWindowRect(&r);
  m_MinWidth = r.Width();
  m_MinHeight = r.Height();
  m_Resizer.Layout(r.Width(), r.Height());
  return 1;
}

void QuickReportDialog::OnSelChange() {
  auto* list = dynamic_cast<CListBox*>(GetDlgItem(k_ListID));
  if (!list) return;
  std::vector<int> selected = list->GetSelItems();
  // This test must come before the move below, which takes the contents out of `selected`.
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(!selected.empty());
  m_Selection = std::move(selected);
}

void QuickReportDialog::OnSize(unsigned type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  m_Resizer.Layout(cx, cy);
}

void QuickReportDialog::OnGetMinMaxInfo(MINMAXINFO* info) {
  if (!info) return;
  info->ptMinTrackSize.x = m_MinWidth;
  info->ptMinTrackSize.y = m_MinHeight;
}

CSelectByNameDlg::CSelectByNameDlg(CWnd* parent) : CDialog(k_TemplateID, parent) {}

void CSelectByNameDlg::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, k_NameEditID, m_Name); }

void CSelectByNameDlg::GetSelectedItemsFromList(const std::vector<AString>& names, std::vector<AString>& out) const {
  // Returning before the clear is what keeps the caller's list when no pattern was typed.
  if (m_Name.IsEmpty()) return;
  out.clear();
  for (const AString& name : names)
    if (name.WildcardMatch(m_Name)) out.push_back(name);
}
