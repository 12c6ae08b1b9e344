/*
 * Spreads a check box value over the selected rows of a grid. It keeps its own list of those rows,
 * because the click that changes the value also changes the grid's selection. A mouse press
 * decides whether the list outlives the next selection change, and the cell change then copies the
 * value and selects the rows again. Disabled cells are held in both a list and a set, which must
 * change together.
 */
#include "kessel/design/EditObjectAttrByQuorraGridHelper.h"

#include <algorithm>
#include <vector>

#include "kessel/design/SmallDialogs.h"

EditObjectAttrByQuorraGridHelper::EditObjectAttrByQuorraGridHelper(CQuorraGrid* grid) : m_Grid(grid) {}

void EditObjectAttrByQuorraGridHelper::DisableCell(long row, long column) {
  // The set tells whether the cell is new, so a cell disabled twice still stands once in the list.
  if (m_DisabledSet.insert({row, column}).second) m_DisabledCells.emplace_back(row, column);
}

void EditObjectAttrByQuorraGridHelper::EnableCell(long row, long column) {
  if (m_DisabledSet.erase({row, column}) == 0) return;
  m_DisabledCells.remove(std::make_pair(row, column));
}

bool EditObjectAttrByQuorraGridHelper::InActiveSelection(long row) const {
  return std::find(m_ActiveSelection.begin(), m_ActiveSelection.end(), row) != m_ActiveSelection.end();
}

void EditObjectAttrByQuorraGridHelper::OnLButtonDown(long flag, long row, long column) {
  // Reset on each press, so a mark left by a click that changed no selection cannot hold back a
  // later change.
  m_KeepSelection = false;
  if (flag && m_Grid && m_Grid->GetColumnType(static_cast<int>(column)) == GRID_TYPE_CHECKBOX && InActiveSelection(row))
    m_KeepSelection = true;
}

bool EditObjectAttrByQuorraGridHelper::OnSelectionHasChanged(long row, long column) {
  // The mark serves one change: with rows 2, 3 and 5 active and a click on the box in row 3, the
  // list keeps all three, and the next change reads the grid again.
  if (m_KeepSelection) {
    m_KeepSelection = false;
  } else if (m_Grid) {
    long count = m_Grid->GetRowSelectionCount();
    std::vector<long> rows(static_cast<size_t>(std::max(count, 0L)));
    long n = count > 0 ? m_Grid->GetSelectedRows(rows.data()) : 0;
    m_ActiveSelection.assign(rows.begin(), rows.begin() + std::min(n, count));
  }
  return !m_ActiveSelection.empty();
}

void EditObjectAttrByQuorraGridHelper::SynchronizeValueOnActiveSelection(long row, long column) {
  if (!m_Grid || m_Grid->GetColumnType(static_cast<int>(column)) != GRID_TYPE_CHECKBOX) return;
  int col = static_cast<int>(column);
  int value = m_Grid->GetCheckValue(row, col);
  for (long r : m_ActiveSelection) {
    // A disabled cell keeps its value, but its row is selected again like the others.
    if (!IsCellDisabled(r, column)) m_Grid->SetCheckValue(r, col, value);
    m_Grid->SelectAdditionalRow(r);
  }
}

void EditObjectAttrByQuorraGridHelper::OnDeselectAll() {
  if (m_Grid)
    for (long r : m_Grid->GetSelectedRows()) m_Grid->DeSelectRow(r);
  m_ActiveSelection.clear();
}

bool EditObjectAttrByQuorraGridHelper::OnSelectByName(long column) {
  if (!m_Grid) return !m_ActiveSelection.empty();
  int col = static_cast<int>(column);
  std::vector<AString> names;
  long rows = m_Grid->GetNumRows();
  names.reserve(static_cast<size_t>(rows));
  for (long r = 0; r < rows; ++r) names.push_back(m_Grid->GetCellText(r, col));
  CSelectByNameDlg dlg(nullptr);
  if (dlg.DoModal() != IDOK) return !m_ActiveSelection.empty();
  std::vector<AString> matches;
  dlg.GetSelectedItemsFromList(names, matches);
  m_ActiveSelection.clear();
  size_t cursor = 0;
  for (long r = 0; r < rows; ++r) {
    // One pass is enough as long as the matches come in row order: for names Box1, Cyl1, Box2 and
    // matches Box1, Box2, rows 0 and 2 are selected and row 1 is deselected. Each match is used up
    // by one row.
    if (cursor < matches.size() && names[static_cast<size_t>(r)].CompareNoCase(matches[cursor]) == 0) {
      m_Grid->SelectAdditionalRow(r);
      m_ActiveSelection.push_back(r);
      ++cursor;
    } else {
      m_Grid->DeSelectRow(r);
    }
  }
  return !m_ActiveSelection.empty();
}
