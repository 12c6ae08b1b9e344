// CQuorraGrid: the host's grid control, headless. Rows of cells under titled
// columns; cells hold text, a check box, a combo choice or a button; each row
// carries a long of row data that follows it through moves and sorts.
// CQuorraSortableGridCtrl adds sorting by a clicked column header.
//
//   CQuorraSortableGridCtrl m_Grid;              // a dialog member
//   DDX_Control(dx, 5038, m_Grid);               // the template's grid
//   m_Grid.SetNumColumns(2);                     // or columns from the template
//   long row = m_Grid.AddRow();
//   m_Grid.SetCellText(row, 0, L"Port1");
//   m_Grid.SetRowData(row, 17);
//   m_Grid.OnClickInColumnHeader(0);             // sorts ascending, then descending
//
// Rows and columns count from 0. An index out of range is a no-op for setters
// (answering false) and an empty or zero answer for getters; nothing crashes.
//
// Events go to the parent's event sink (CWnd::MapEvent) by the grid's dispatch
// ids: GRID_EVENT_CELL_CHANGED (row, column), GRID_EVENT_DELETE_KEY (row,
// column), GRID_EVENT_BUTTON_CLICKED (row, column), GRID_EVENT_SELECTION_CHANGED
// (row, column), GRID_EVENT_ROW_DROPPED (from, to), GRID_EVENT_LBUTTON_DOWN
// (flag, row, column, x, y), GRID_EVENT_CELL_HAS_CHANGED (row, column) and
// GRID_EVENT_HEADER_CLICKED (column). The User* calls fire them as a user's
// actions would.
//
// Template initialisation data (the grid item's text in a DialogResource):
// columns separated by '|', each "Title:kind" with kind text, check, combo,
// button, color or mixed (a plain "Title" is a text column).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/mfc/Wnd.h"

// Column and cell types (GetColumnType, SetCellType).
inline constexpr int GRID_TYPE_TEXT = 0;
inline constexpr int GRID_TYPE_CHECKBOX = 1;
inline constexpr int GRID_TYPE_BUTTON = 2;
inline constexpr int GRID_TYPE_COLOR = 3;
inline constexpr int GRID_TYPE_MIXED = 4;
inline constexpr int GRID_TYPE_COMBO = 6;

// Event dispatch ids.
inline constexpr int GRID_EVENT_CELL_CHANGED = 1;
inline constexpr int GRID_EVENT_DELETE_KEY = 2;
inline constexpr int GRID_EVENT_BUTTON_CLICKED = 3;
inline constexpr int GRID_EVENT_SELECTION_CHANGED = 4;
inline constexpr int GRID_EVENT_ROW_DROPPED = 5;
inline constexpr int GRID_EVENT_LBUTTON_DOWN = 10;
inline constexpr int GRID_EVENT_CELL_HAS_CHANGED = 11;
inline constexpr int GRID_EVENT_HEADER_CLICKED = 12;

class CQuorraGrid : public CWnd {
public:
  CQuorraGrid();
  ~CQuorraGrid() override;
  WndKind GetKind() const override { return WndKind::Grid; }
  // The template's initialisation data (see the header) defines the columns.
  void SetWindowText(const AString& initData) override;

  // ---- Columns ----
  int GetNumColumns() const { return static_cast<int>(m_Columns.size()); }
  // Sets the column count; new columns are text columns with empty titles.
  void SetNumColumns(int count);
  // Inserts a column at `col` (-1: at the end); answers its index, or -1.
  int InsertColumn(int col, const AString& title, int type = GRID_TYPE_TEXT);
  bool DeleteColumn(int col);
  bool ResetColumnTitle(int col, const AString& title);
  AString GetColumnTitle(int col) const;
  int GetColumnType(int col) const;
  bool SetColumnType(int col, int type);
  // A text column's sub-type (how its texts compare and show).
  bool SetTextColumnType(int col, int textType);
  int GetTextColumnType(int col) const;
  bool SetColumnWidth(int col, int width);
  int GetColumnWidth(int col) const;
  // The width that shows the title and every text of the column (7 pixels a
  // character plus a margin of 10).
  int GetIdealColumnWidth(int col) const;
  // Spreads the client width over the first `count` columns, less the margin.
  void FitColumnsInClientRect(int count, int margin);
  bool HideColumn(int col, bool hide = true);
  bool IsColumnHidden(int col) const;
  bool SetColumnReadOnly(int col, bool readOnly = true);
  bool IsColumnReadOnly(int col) const;
  // Enables or disables every cell of a column.
  bool EnableColumn(int col, bool enable = true);
  bool SetColumnBkColor(int col, unsigned long color);
  unsigned long GetColumnBkColor(int col) const;
  bool SetColumnData(int col, long data);
  long GetColumnData(int col) const;

  // ---- Rows ----
  long GetNumRows() const { return static_cast<long>(m_Rows.size()); }
  // Appends a row; answers its index.
  long AddRow();
  // Inserts before `row` (GetNumRows(): at the end); answers it, or -1.
  long InsertRow(long row);
  bool DeleteRow(long row);
  void DeleteAllRows();
  bool SetRowData(long row, long data);
  // A row's background colour (RGB as 0x00BBGGRR; white by default).
  bool SetRowBkColor(long row, unsigned long color);
  unsigned long GetRowBkColor(long row) const;
  // 0 for a bad row.
  long GetRowData(long row) const;
  // The first row whose data is `data`, or -1.
  long FindRowByData(long data) const;
  // Moves a row (its cells, data and selection) to position `to`; `notify`
  // fires GRID_EVENT_ROW_DROPPED.
  bool MoveRow(long from, long to, bool notify = false);
  void SetShowRowNumber(bool show) { m_ShowRowNumber = show; }
  bool GetShowRowNumber() const { return m_ShowRowNumber; }
  // Whether the user may drag rows, and whether the grid asks first (then a
  // drag only fires GRID_EVENT_ROW_DROPPED and the parent moves the row).
  void SetCanMoveRows(bool can) { m_CanMoveRows = can; }
  bool GetCanMoveRows() const { return m_CanMoveRows; }
  void SetAskBeforeMoveRow(bool ask) { m_AskBeforeMove = ask; }
  // The left margin: row titles (or numbers) in a band of its own width.
  bool SetRowTitle(long row, const AString& title);
  AString GetRowTitle(long row) const;
  void ShowLeftMargin(bool show = true) { m_ShowLeftMargin = show; }
  bool IsLeftMarginShown() const { return m_ShowLeftMargin; }
  void SetLeftMarginSize(int width) { m_LeftMarginSize = width < 0 ? 0 : width; }
  int GetLeftMarginSize() const { return m_LeftMarginSize; }

  // ---- Cells ----
  bool SetCellText(long row, int col, const AString& text);
  AString GetCellText(long row, int col) const;
  // Check boxes: 0 or 1 (a text cell answers whether its text is "True" / "1").
  bool SetCheckValue(long row, int col, int value);
  int GetCheckValue(long row, int col) const;
  // The cell's type: its own when set, else the column's.
  int GetCellType(long row, int col) const;
  bool SetCellType(long row, int col, int type);
  // A combo cell: its choices and the chosen one (its text).
  bool SetComboCell(long row, int col, const std::vector<AString>& choices, const AString& selected);
  std::vector<AString> GetComboChoices(long row, int col) const;
  bool EnableCell(long row, int col, bool enable = true);
  bool IsCellEnabled(long row, int col) const;
  // Read-only: the whole grid (MakeReadOnly), a column, or a disabled cell.
  void MakeReadOnly(int readOnly = 1) { m_ReadOnly = readOnly != 0; }
  bool IsReadOnly() const { return m_ReadOnly; }
  bool IsCellEditable(long row, int col) const;

  // ---- Selection ----
  void SetMultipleSelection(bool multi) { m_Multi = multi; }
  bool GetMultipleSelection() const { return m_Multi; }
  void SelectRowsWhenClickInCell(bool select = true) { m_SelectRowsOnClick = select; }
  void AutoSelectRow(int autoSelect) { m_AutoSelect = autoSelect != 0; }
  // Selects `row` alone.
  bool SelectRow(long row);
  // Adds `row` to the selection (single selection: replaces it).
  bool SelectAdditionalRow(long row);
  bool DeSelectRow(long row);
  void DeselectAllRows();
  void ClearHighlight() { DeselectAllRows(); }
  bool IsRowSelected(long row) const;
  long GetRowSelectionCount() const;
  // Writes the selected rows ascending into `rows` (room for
  // GetRowSelectionCount()); answers how many.
  long GetSelectedRows(long* rows) const;
  std::vector<long> GetSelectedRows() const;
  // The current cell (-1 when none).
  long GetCurrentRow() const { return m_CurRow; }
  int GetCurrentColumn() const { return m_CurCol; }

  // ---- Sort picture ----
  // The column whose header shows the sort arrow (-1: none) and its direction.
  int GetSortColumn() const { return m_SortColumn; }
  bool IsSortAscending() const { return m_SortAscending; }
  void UnsetSortPicture(int col);
  // Sorts rows by a column (stable). Texts compare as numbers when both parse
  // as numbers, otherwise ignoring ASCII case; check boxes by value.
  void SortByColumn(int col, bool ascending);

  // ---- The user, in tests (each fires its events; false and a reported
  // failure when the grid is hidden or disabled or the cell cannot take it) ----
  bool UserClickCell(long row, int col, bool additional = false);
  bool UserSelectRows(const std::vector<long>& rows);
  bool UserEditCell(long row, int col, const AString& text);
  bool UserToggleCheck(long row, int col);
  bool UserClickButtonCell(long row, int col);
  bool UserClickHeader(int col);
  bool UserDragRow(long from, long to);
  bool UserPressDelete();

  // Sends an event to the parent's event sink; answers whether it was handled.
  bool FireEvent(int event, std::initializer_list<long> args);

protected:
  void TakeStateFrom(CWnd& from) override;
  // An unhandled header click (the sortable grid sorts).
  virtual void OnUnhandledHeaderClick(int col) {}

  // A cell. Its text lives in the grid's text pool: `len` characters at
  // offset `at`, in room of `cap` bytes. A text whose characters all fit in
  // 8 bits takes one byte a character, any other four (kWide), so a grid of
  // Latin-1 texts keeps a quarter of the memory. Filling a grid allocates no
  // string per cell and a refilled cell reuses its room. Combo choices, which
  // few cells have, live beside the table (kChoices).
  struct Cell {
    std::uint32_t at = 0;
    std::uint32_t len = 0;
    std::uint32_t cap = 0;
    std::int8_t check = 0;
    std::int8_t type = -1;  // -1: the column's
    bool enabled = true;
    std::uint8_t flags = 0;
  };
  static constexpr std::uint8_t kWide = 1;
  static constexpr std::uint8_t kChoices = 2;
  // Bytes in blocks of 64 KB that never move, addressed by a 32-bit offset
  // (block number, place in the block); a text longer than a block gets
  // whole blocks of its own in one piece. Room is handed out in order and
  // given back only as a whole (Clear), or by the grid's compaction.
  class TextPool {
  public:
    static constexpr unsigned kShift = 16;
    static constexpr size_t kBlock = size_t{1} << kShift;
    // Room for `bytes` bytes aligned to `align` (1 or 4); its offset.
    // Throws std::length_error past 4 GB.
    std::uint32_t Allocate(size_t bytes, size_t align);
    unsigned char* At(std::uint32_t at) { return m_Blocks[at >> kShift] + (at & (kBlock - 1)); }
    const unsigned char* At(std::uint32_t at) const { return m_Blocks[at >> kShift] + (at & (kBlock - 1)); }
    void Clear();
    size_t Allocated() const { return m_Allocated; }

  private:
    std::vector<std::unique_ptr<unsigned char[]>> m_Owned;
    std::vector<unsigned char*> m_Blocks;  // by block number
    size_t m_Used = 0;                     // in the last block
    size_t m_Allocated = 0;
  };
  // The cells of all rows, a slot of one row's cells at a time, in chunks of
  // whole rows: adding rows never moves a cell, sorting or moving rows only
  // moves the row records, and a deleted row's slot is reused by the next
  // new row. What belongs to a row but few rows have (a title, a combo
  // cell's choices) is kept here by slot too.
  class CellTable {
  public:
    // Empties the table for rows of `columns` cells.
    void Reset(size_t columns);
    // A slot of empty cells (a freed one first).
    size_t NewSlot();
    // Empties the slot's cells (their texts keep their room) and keeps it for
    // the next new row.
    void FreeSlot(size_t slot);
    // New column c takes old column from[c] (-1: empty); slots keep their
    // numbers.
    void RemapColumns(const std::vector<int>& from);
    // Slots handed out so far (free ones included).
    size_t UsedSlots() const { return m_Used; }
    size_t Columns() const { return m_Columns; }
    Cell* Slot(size_t slot) { return m_Chunks[slot >> m_ChunkShift].get() + (slot & m_ChunkMask) * m_Columns; }
    const Cell* Slot(size_t slot) const {
      return m_Chunks[slot >> m_ChunkShift].get() + (slot & m_ChunkMask) * m_Columns;
    }
    // A combo cell's choices (nullptr: none).
    const std::vector<AString>* Choices(size_t slot, size_t col) const;
    void SetChoices(size_t slot, size_t col, const std::vector<AString>& choices);
    // A row's title (nullptr: none); an empty title removes it.
    const AString* Title(size_t slot) const;
    void SetTitle(size_t slot, const AString& title);

  private:
    size_t m_Columns = 0;
    size_t m_RowsPerChunk = 1;  // a power of two
    unsigned m_ChunkShift = 0;
    size_t m_ChunkMask = 0;
    size_t m_Used = 0;
    std::vector<std::unique_ptr<Cell[]>> m_Chunks;
    std::vector<size_t> m_Free;
    std::unordered_map<size_t, std::vector<AString>> m_Choices;  // by slot * columns + column
    std::vector<std::unique_ptr<AString>> m_Titles;               // by slot, as far as any has one
  };
  // A row record: 16 bytes, so that sorting and moving rows stay cheap.
  struct Row {
    std::uint32_t slot : 31 = 0;
    std::uint32_t selected : 1 = 0;
    std::uint32_t bkColor = 0xFFFFFF;
    long data = 0;
  };
  struct Column {
    AString title;
    int type = GRID_TYPE_TEXT;
    int textType = 0;
    int width = 80;
    bool hidden = false;
    bool readOnly = false;
    unsigned long bkColor = 0xFFFFFF;
    long data = 0;
  };
  bool ValidRow(long row) const { return row >= 0 && row < GetNumRows(); }
  bool ValidCol(int col) const { return col >= 0 && col < GetNumColumns(); }
  Cell* CellAt(long row, int col);
  const Cell* CellAt(long row, int col) const;
  bool UsableForUser(const char* action) const;
  // New column c takes old column from[c] (-1: empty).
  void RemapColumns(const std::vector<int>& from);
  // Writes a cell's text, in its own room when it fits.
  void SetText(Cell& cell, std::wstring_view text);
  // A cell's text as a string.
  std::wstring TextOf(const Cell& cell) const;
  // Copies every text into a fresh pool, dropping room no cell uses.
  void CompactTexts();

  std::vector<Column> m_Columns;
  std::vector<Row> m_Rows;
  CellTable m_Cells;
  TextPool m_Texts;
  size_t m_WastedText = 0;  // pool bytes no cell holds any more
  bool m_ShowRowNumber = true;
  bool m_ShowLeftMargin = true;
  int m_LeftMarginSize = 40;
  bool m_CanMoveRows = false;
  bool m_AskBeforeMove = false;
  bool m_ReadOnly = false;
  bool m_Multi = true;
  bool m_SelectRowsOnClick = false;
  bool m_AutoSelect = true;
  long m_CurRow = -1;
  int m_CurCol = -1;
  int m_SortColumn = -1;
  bool m_SortAscending = true;
};

// The sortable grid: a header click sorts by that column, ascending first and
// then alternating on each click of the same column.
class CQuorraSortableGridCtrl : public CQuorraGrid {
public:
  // The grid's own header handler: sorts by `col` in the next direction.
  void OnClickInColumnHeader(long col);
  // The direction the next click on `col` sorts in.
  bool NextSortAscending(int col) const;
  // A column that is not sortable ignores header clicks (all are at first).
  void SetColumnSortable(int col, bool sortable);
  bool IsColumnSortable(int col) const;

protected:
  void OnUnhandledHeaderClick(int col) override { OnClickInColumnHeader(col); }
  void TakeStateFrom(CWnd& from) override;

private:
  int m_LastClicked = -1;
  bool m_LastAscending = false;
  std::vector<int> m_Unsortable;
};
