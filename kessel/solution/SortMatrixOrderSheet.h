// SortMatrixOrderSheet: "Reorder Matrix" with one page per group of a
// SortOrderMgr (tabs in ascending case-insensitive order of the group
// names). OK records one SortMatrixOrderCommand holding every page's order,
// so one undo step covers all groups. A group missing from either title
// table gets no page and keeps its order.
//
//   SortMatrixOrderSheet sheet(&order, instance, columnTitles, tabTitles, L"Reorder Matrix", 0);
//   sheet.DoModal();
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "host/mfc/PropertySheet.h"
#include "kessel/solution/SortMatrixOrderDialog.h"

class IDesignInstance;
class SortOrderMgr;

class SortMatrixOrderPage : public CPropertyPage {
public:
  static constexpr unsigned k_TemplateID = 18060;

  // A page with no manager and empty texts.
  SortMatrixOrderPage();
  SortMatrixOrderPage(SortOrderMgr* manager, const AString& columnTitle, const AString& group);
  ~SortMatrixOrderPage() override;

  void DoDataExchange(CDataExchange* dx) override;
  int OnInitDialog() override;
  void OnSize(unsigned type, int cx, int cy) override;

  // The handler's order (the alphanumeric marker, or the rows' ids).
  void GetSortOrder(std::vector<long>& order) const { m_Handler.GetSortOrder(order); }
  // Fills the handler from the manager, as showing the page does; the sheet
  // runs it for every page so that pages never shown keep their group's order.
  void FillHandler();
  SortMatrixOrderHandler& GetHandler() { return m_Handler; }
  CQuorraSortableGridCtrl& GetGrid() { return m_Grid; }
  const AString& GetGroup() const { return m_Group; }

private:
  SortMatrixOrderHandler m_Handler;
  SortOrderMgr* m_Manager;
  AString m_Group;
  CDlgItemResizer m_Resizer;
  bool m_ResizerReady = false;
  CQuorraSortableGridCtrl m_Grid;
  SortMatrixOrderHandler::SortButton m_Up;
  SortMatrixOrderHandler::SortButton m_Down;
  CBitmap m_UpBitmap;
  CBitmap m_DownBitmap;
};

class SortMatrixOrderSheet : public CPropertySheet {
public:
  SortMatrixOrderSheet(SortOrderMgr* manager, IDesignInstance* instance,
                       const std::map<AString, AString>& columnTitles, const std::map<AString, AString>& tabTitles,
                       const AString& commandText, unsigned firstPage);
  // Not for use: a sheet without a manager (reported "0").
  SortMatrixOrderSheet(const char* caption, CWnd* parent, unsigned firstPage);
  ~SortMatrixOrderSheet() override;

  int DoModal() override;
  // The page of a group (exact name), or null.
  SortMatrixOrderPage* FindPage(const AString& group) const;

private:
  void ChangeSortOrder();

  std::map<AString, std::unique_ptr<SortMatrixOrderPage>> m_Pages;
  std::vector<AString> m_TabTitles;
  AString m_CommandText;
  SortOrderMgr* m_Manager = nullptr;
  IDesignInstance* m_Instance = nullptr;
};
