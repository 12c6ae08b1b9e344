// SortMatrixOrderHandler: the editing of one group's matrix order in a
// one-column grid of the items' names: ascending alphanumeric order (rows
// fixed, grid grey and disabled) or the user's order (rows dragged, or moved
// to the top or bottom with two arrow buttons). Switching to alphanumeric
// and back restores the user's rows and selection.
//
// SortMatrixOrderDialog: "Reorder Matrix" for one group; OK hands one
// SortMatrixOrderCommand to the instance's project.
//
//   SortMatrixOrderDialog dlg(&order, instance, L"Port", L"Ports", L"Reorder Matrix", nullptr);
//   dlg.DoModal();
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/mfc/Dialog.h"
#include "host/mfc/DlgItemResizer.h"
#include "host/mfc/QuorraGrid.h"
#include "host/plinth/cmat.h"

class IDesignInstance;
class SortOrderMgr;

class SortMatrixOrderHandler {
public:
  // An owner-drawn arrow button showing a bitmap; when disabled every other
  // pixel (a checkerboard) is drawn in the button face colour, and the
  // pixels it covered come back when it is enabled again.
  class SortButton : public CButton {
  public:
    explicit SortButton(CBitmap* bitmap = nullptr) : m_Bitmap(bitmap) {}
    void SetBitmapSource(CBitmap* bitmap) { m_Bitmap = bitmap; }
    void DrawItem(DRAWITEMSTRUCT* draw) override;
    // The pixels saved while the button is drawn disabled (one row per
    // bitmap column); empty until first needed.
    const CMatrix_T<std::uint32_t>& GetPixelStore() const { return m_Pixels; }
    bool IsGrayedOnLastDraw() const { return m_Grayed; }

  private:
    CBitmap* m_Bitmap;
    CMatrix_T<std::uint32_t> m_Pixels;
    bool m_Grayed = false;
  };

  static constexpr unsigned long k_UserColour = 0xFFFFFF;
  static constexpr unsigned long k_AlphaNumericColour = 0xC0C0C0;

  SortMatrixOrderHandler(CQuorraSortableGridCtrl* grid, const AString& columnTitle, const AString& group);
  ~SortMatrixOrderHandler();

  // Fills the grid from the manager's order of the group (again from empty
  // when called once more).
  void FillGrid(SortOrderMgr* manager);
  void ChangeSortMode(int mode, CWnd* up, CWnd* down, CWnd* extra1 = nullptr, CWnd* extra2 = nullptr);
  // Mode 0: the alphanumeric marker; mode 1: the rows' ids, top to bottom (appended).
  void GetSortOrder(std::vector<long>& order) const;
  void OnColumnHeaderClick(long column);
  void OnRowDropped(long from, long to);
  void OnSelectionChange(long previous, long current, CWnd* up, CWnd* down, CWnd* extra1 = nullptr,
                         CWnd* extra2 = nullptr);
  void MoveSelectionToTop();
  void MoveSelectionToBottom();

  int& Mode() { return m_Mode; }
  int GetMode() const { return m_Mode; }
  bool IsInitialized() const { return m_Initialized; }
  const AString& GetGroup() const { return m_Group; }

private:
  static void EnableWindows(bool enable, CWnd* up, CWnd* down, CWnd* extra1, CWnd* extra2);

  int m_Mode = 0;
  CQuorraSortableGridCtrl* m_Grid;
  AString m_ColumnTitle;
  AString m_Group;
  bool m_Busy = false;
  bool m_Initialized = false;
  bool m_SortDirection = false;
  std::vector<std::pair<long, AString>> m_SavedRows;
  std::vector<long> m_SavedSelection;
};

class SortMatrixOrderDialog : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 18059;
  static constexpr int k_Grid = 4051, k_AlphaNumeric = 4052, k_UserOrder = 4053, k_Up = 4054, k_Down = 4055;

  SortMatrixOrderDialog(SortOrderMgr* manager, IDesignInstance* instance, const AString& columnTitle,
                        const AString& group, const AString& commandText, CWnd* parent = nullptr);
  ~SortMatrixOrderDialog() override;

  void DoDataExchange(CDataExchange* dx) override;
  int OnInitDialog() override;
  void OnOK() override;
  void OnSize(unsigned type, int cx, int cy) override;

  SortMatrixOrderHandler& GetHandler() { return m_Handler; }
  CQuorraSortableGridCtrl& GetGrid() { return m_Grid; }

private:
  SortOrderMgr* m_Manager;
  IDesignInstance* m_Instance;
  SortMatrixOrderHandler m_Handler;
  AString m_CommandText;
  CQuorraSortableGridCtrl m_Grid;
  SortMatrixOrderHandler::SortButton m_Up;
  SortMatrixOrderHandler::SortButton m_Down;
  CBitmap m_UpBitmap;
  CBitmap m_DownBitmap;
  CDlgItemResizer m_Resizer;
  bool m_ResizerReady = false;
};
