/*
 * Fills a list box with one row per key and, on OK, replaces the caller's selection with the keys
 * of the selected rows. Row i stands for m_Keys[i], so the list must keep insertion order. Both
 * vectors are held by reference and must outlive the dialog.
 */
#include "kessel/solution/SelectVariationsDlg.h"

CSelectVariationsDlg::CSelectVariationsDlg(IDesign* design, const std::vector<AString>& keys,
                                           std::vector<AString>& selection, CWnd* parent, int firstRow)
    : CDialog(IDD, parent), m_Design(design), m_Keys(keys), m_Selection(selection), m_FirstRow(firstRow) {}

int CSelectVariationsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_List.SubclassDlgItem(IDC_VARIATIONS, this);
  m_List.ResetContent();
  // Keys in the caller's order (an empty key is the nominal variation).
  for (const AString& key : m_Keys) m_List.AddString(key.empty() ? AString(L"Nominal") : key);
  // A row outside the list, such as -1, preselects nothing.
  if (m_FirstRow >= 0 && m_FirstRow < m_List.GetCount()) m_List.SetSel(m_FirstRow, true);
  return 1;
}

void CSelectVariationsDlg::OnOK() {
  m_Selection.clear();
  for (int i : m_List.GetSelItems())
    if (i >= 0 && i < static_cast<int>(m_Keys.size())) m_Selection.push_back(m_Keys[static_cast<size_t>(i)]);
  EndDialog(IDOK);
}
