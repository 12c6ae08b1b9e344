// EditObjectAttrByQuorraGridHelper: multi-row editing in a grid of object
// attributes. A click on a check box of a selected row sets that check box on
// every selected row (SynchronizeValueOnActiveSelection), cells can be kept
// out of it (DisableCell), and rows can be selected by a name pattern.
//
// The dialog that owns the grid forwards the grid's events:
//   mouse button down (event 10)   -> OnLButtonDown(flag, row, column)
//   selection changed (event 4)    -> OnSelectionHasChanged(row, column)
//   cell changed (event 1)         -> SynchronizeValueOnActiveSelection(row, column)
//
// A click on the check box of a row in the active selection keeps that
// selection through the selection change the click causes, so the new check
// value can spread over all of it.
#pragma once

#include <list>
#include <set>
#include <utility>

#include "host/mfc/QuorraGrid.h"

class EditObjectAttrByQuorraGridHelper {
public:
  // The grid is borrowed.
  explicit EditObjectAttrByQuorraGridHelper(CQuorraGrid* grid);
  EditObjectAttrByQuorraGridHelper(const EditObjectAttrByQuorraGridHelper& other) = default;
  EditObjectAttrByQuorraGridHelper& operator=(const EditObjectAttrByQuorraGridHelper& other) = default;
  virtual ~EditObjectAttrByQuorraGridHelper() = default;

  const std::list<long>& GetActiveSelection() const { return m_ActiveSelection; }

  // Keeps a cell out of the spreading (once); EnableCell takes it back in.
  void DisableCell(long row, long column);
  void EnableCell(long row, long column);
  bool IsCellDisabled(long row, long column) const { return m_DisabledSet.count({row, column}) != 0; }
  const std::list<std::pair<long, long>>& GetDisabledCells() const { return m_DisabledCells; }

  void OnLButtonDown(long flag, long row, long column);
  // Answers whether the active selection is not empty.
  bool OnSelectionHasChanged(long row, long column);
  void SynchronizeValueOnActiveSelection(long row, long column);
  void OnDeselectAll();
  // Shows "Select By Name" over the column's texts; answers whether the active
  // selection is not empty.
  bool OnSelectByName(long column);

private:
  bool InActiveSelection(long row) const;

  CQuorraGrid* m_Grid;
  std::list<long> m_ActiveSelection;
  bool m_KeepSelection = false;
  std::list<std::pair<long, long>> m_DisabledCells;
  // The same cells for look-ups, so spreading over many rows stays linear.
  std::set<std::pair<long, long>> m_DisabledSet;
};
