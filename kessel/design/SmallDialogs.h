// Small shared dialogs that product libraries use in their own dialogs:
//
// QuickReportDialog lets the user pick several report quantities from a list
// ("Quick Report"); CSelectByNameDlg asks for a name pattern ('*' any run, '?'
// one character, ignoring case) and filters a list of names with it.
//
//   QuickReportDialog dlg(quantities, nullptr);
//   if (dlg.DoModal() == IDOK) for (int i : dlg.GetSelection()) ...
//
//   CSelectByNameDlg byName(nullptr);
//   if (byName.DoModal() == IDOK) byName.GetSelectedItemsFromList(names, matches);
#pragma once

#include <vector>

#include "host/mfc/Dialog.h"
#include "host/mfc/DlgItemResizer.h"
#include "host/plinth/AString.h"

class QuickReportDialog : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 18057;
  static constexpr int k_ListID = 4050;

  // `names` is borrowed and must outlive the dialog.
  QuickReportDialog(const std::vector<AString>& names, CWnd* parent);

  int OnInitDialog() override;
  // Selection change of the list: OK is enabled exactly when something is
  // selected; the selection becomes the selected items in list order.
  void OnSelChange();
  // A copy of the selected indices.
  std::vector<int> GetSelection() const { return m_Selection; }

  void OnSize(unsigned type, int cx, int cy) override;
  // The minimum tracking size is the size the dialog opened with.
  void OnGetMinMaxInfo(MINMAXINFO* info) override;
  int GetMinWidth() const { return m_MinWidth; }
  int GetMinHeight() const { return m_MinHeight; }

private:
  const std::vector<AString>& m_Names;
  std::vector<int> m_Selection;
  CDlgItemResizer m_Resizer;
  int m_MinWidth = 0;
  int m_MinHeight = 0;
};

class CSelectByNameDlg : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 18011;
  static constexpr int k_NameEditID = 5081;

  explicit CSelectByNameDlg(CWnd* parent);
  void DoDataExchange(CDataExchange* dx) override;
  AString GetNameString() const { return m_Name; }
  // With an empty typed name, `out` is left as it was. Otherwise `out` is
  // emptied and gets, in input order, every name that matches the typed text
  // as a pattern.
  void GetSelectedItemsFromList(const std::vector<AString>& names, std::vector<AString>& out) const;

private:
  AString m_Name;
};
