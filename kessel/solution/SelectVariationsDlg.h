// CSelectVariationsDlg: dialog 18012 "Select Variations", in which the user
// picks some of a design's variations (variation keys) from a list.
//
//   std::vector<AString> chosen;
//   CSelectVariationsDlg dlg(design, keys, chosen, parent, 0);
//   if (dlg.DoModal() == IDOK) Use(chosen);     // the selected keys, in list order
//
// On OK the selection is emptied and receives the keys of the selected rows;
// on Cancel it is left as it was.
#pragma once

#include <vector>

#include "host/mfc/Dialog.h"
#include "host/plinth/AString.h"

class IDesign;

class CSelectVariationsDlg : public CDialog {
public:
  static constexpr unsigned IDD = 18012;
  enum : int { IDC_VARIATIONS = 18014 };

  // `firstRow` is the row shown (and selected) first when there is one.
  CSelectVariationsDlg(IDesign* design, const std::vector<AString>& keys, std::vector<AString>& selection,
                       CWnd* parent, int firstRow);

  int OnInitDialog() override;
  void OnOK() override;

private:
  IDesign* m_Design;
  const std::vector<AString>& m_Keys;
  std::vector<AString>& m_Selection;
  int m_FirstRow;
  CListBox m_List;
};
