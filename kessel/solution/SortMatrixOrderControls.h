// Start-up shared by the one-group "Reorder Matrix" dialog and each page of
// the sheet: both windows hold the same grid, arrows and bitmaps.
#pragma once

#include "kessel/solution/SortMatrixOrderDialog.h"

class SortOrderMgr;

// Fills the grid with the manager's order of the handler's group and shows
// both arrows with their bitmaps, disabled until a row is selected.
inline void ShowSortMatrixOrderControls(SortMatrixOrderHandler& handler, SortOrderMgr* manager,
                                        SortMatrixOrderHandler::SortButton& up, CBitmap& upBitmap,
                                        SortMatrixOrderHandler::SortButton& down, CBitmap& downBitmap) {
  handler.FillGrid(manager);
  upBitmap.LoadBitmap(18061);
  downBitmap.LoadBitmap(18062);
  up.EnableWindow(false);
  down.EnableWindow(false);
}
