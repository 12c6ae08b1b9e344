/*
 * Lets the user arrange the items of one group in a grid and turns the result into a
 * SortMatrixOrderCommand. SortMatrixOrderHandler does the editing: FillGrid loads the rows,
 * ChangeSortMode switches between sorted and user order, and GetSortOrder reads the result back.
 * Each row carries its item's id as row data, so the order survives sorting and moving. The dialog
 * forwards its button and grid events to the handler, and its OK button runs the command through
 * the project.
 */
#include "kessel/solution/SortMatrixOrderDialog.h"

#include <algorithm>

#include "host/appframe/DesignInstance.h"
#include "host/appframe/Project.h"
#include "host/plinth/Assert.h"
#include "host/plinth/Id.h"
#include "kessel/solution/SortMatrixOrderCommand.h"
#include "kessel/solution/SortMatrixOrderControls.h"
#include "kessel/solution/SortOrderMgr.h"

namespace {

constexpr int kNameTextType = 1;

}  // namespace

// ---- SortButton

void SortMatrixOrderHandler::SortButton::DrawItem(DRAWITEMSTRUCT* draw) {
  if (!draw || !m_Bitmap) return;
  const CSize size = m_Bitmap->GetBitmapDimension();
  m_Grayed = draw->disabled;
  // Nothing is drawn here; the store keeps the checkerboard's covered pixels
  // (one row per bitmap column) from the first grey drawing on.
  if (m_Grayed && m_Pixels.GetNumRows() == 0 && size.cx > 0 && size.cy > 0)
    m_Pixels = CMatrix_T<std::uint32_t>(static_cast<size_t>(size.cx), static_cast<size_t>(size.cy));
}

// ---- SortMatrixOrderHandler

SortMatrixOrderHandler::SortMatrixOrderHandler(CQuorraSortableGridCtrl* grid, const AString& columnTitle,
                                               const AString& group)
    : m_Grid(grid), m_ColumnTitle(columnTitle), m_Group(group) {}

SortMatrixOrderHandler::~SortMatrixOrderHandler() = default;

// Null windows are skipped, so a caller with just the two arrows can leave the extra ones out.
void SortMatrixOrderHandler::EnableWindows(bool enable, CWnd* up, CWnd* down, CWnd* extra1, CWnd* extra2) {
  for (CWnd* w : {up, down, extra1, extra2})
    if (w) w->EnableWindow(enable);
}

void SortMatrixOrderHandler::FillGrid(SortOrderMgr* manager) {
  if (!m_Grid) return;
  // Must be cleared before the sort further down: once it is set, OnColumnHeaderClick ignores
  // clicks in mode 0.
  m_Initialized = false;
  m_SortDirection = false;
  // Rows saved from an earlier fill would otherwise come back at the next switch to user order.
  m_SavedRows.clear();
  m_SavedSelection.clear();
  m_Grid->DeleteAllRows();
  if (m_Grid->GetNumColumns() == 0) m_Grid->InsertColumn(0, m_ColumnTitle);
  m_Grid->ResetColumnTitle(0, m_ColumnTitle);
  m_Grid->SetTextColumnType(0, kNameTextType);
  m_Grid->SetShowRowNumber(false);
  std::vector<long> ids;
  if (manager) manager->GetGroupIDs(ids, m_Group);
  QUO_ASSERT_TEXT(!ids.empty(), "0");
  // Without a manager the mode is 1 and the grid stays empty.
  m_Mode = manager && manager->IsSortInAlphaNumeric(m_Group) ? 0 : 1;
  auto addRow = [&](long id) {
    AString name;
    manager->GetIDName(id, name);
    const long row = m_Grid->AddRow();
    m_Grid->SetCellText(row, 0, name);
    m_Grid->SetRowData(row, id);
  };
  if (manager && m_Mode == 0) {
    for (long id : ids) addRow(id);
    // The rows were added in the order of the ids; this click sorts them and leaves
    // m_SortDirection true, which stands for ascending.
    OnColumnHeaderClick(0);
  } else if (manager) {
    // In user order the stored list decides both which rows appear and in what order.
    std::vector<long> stored;
    if (QUO_ASSERT_TEXT(manager->GetSortOrder(stored, m_Group), "0"))
      for (long id : stored) addRow(id);
  }
  m_Grid->MakeReadOnly(1);
  m_Grid->SetColumnWidth(0, 3 * m_Grid->GetIdealColumnWidth(0));
  m_Grid->SetCanMoveRows(m_Mode == 1);
  m_Grid->SetColumnBkColor(0, m_Mode == 1 ? k_UserColour : k_AlphaNumericColour);
  m_Grid->EnableWindow(m_Mode == 1);
  m_Initialized = true;
}

void SortMatrixOrderHandler::ChangeSortMode(int mode, CWnd* up, CWnd* down, CWnd* extra1, CWnd* extra2) {
  // Choosing the current mode again must do nothing: a second pass through the alphanumeric branch
  // would save the sorted rows over the user's arrangement.
  if (mode == m_Mode || !m_Grid) return;
  if (mode == 1) {
    // Nothing is saved when the grid was opened in alphanumeric order. The sorted rows then stay
    // and become the starting point for the user's order.
    if (!m_SavedRows.empty()) {
      // Deleting from the last row upwards keeps the remaining row numbers valid.
      for (long r = m_Grid->GetNumRows() - 1; r >= 0; --r) m_Grid->DeleteRow(r);
      for (const auto& [id, text] : m_SavedRows) {
        const long row = m_Grid->AddRow();
        m_Grid->SetCellText(row, 0, text);
        m_Grid->SetRowData(row, id);
        // The selection was saved as ids, since a row number says nothing about the item once the
        // grid has been sorted.
        if (std::find(m_SavedSelection.begin(), m_SavedSelection.end(), id) != m_SavedSelection.end())
          m_Grid->SelectAdditionalRow(row);
      }
      m_Grid->UnsetSortPicture(0);
    }
    m_Grid->SetCanMoveRows(true);
    m_Grid->SetColumnBkColor(0, k_UserColour);
    EnableWindows(m_Grid->GetRowSelectionCount() > 0, up, down, extra1, extra2);
  } else {
    // The arrangement has to be saved before the sort below destroys it.
    m_SavedRows.clear();
    m_SavedSelection.clear();
    for (long r = 0; r < m_Grid->GetNumRows(); ++r) {
      m_SavedRows.emplace_back(m_Grid->GetRowData(r), m_Grid->GetCellText(r, 0));
      if (m_Grid->IsRowSelected(r)) m_SavedSelection.push_back(m_Grid->GetRowData(r));
    }
    // Sorting needs the user's mode; the new mode is stored afterwards.
    m_Mode = 1;
    OnColumnHeaderClick(0);
    // The grid toggles its direction with each click, so one click may end in descending order.
    // With the flag false, the first click makes it true and that is enough. With the flag true,
    // the first click gives false and the second brings it back to true, ascending.
    if (!m_SortDirection) OnColumnHeaderClick(0);
    m_Grid->SetCanMoveRows(false);
    m_Grid->SetColumnBkColor(0, k_AlphaNumericColour);
    EnableWindows(false, up, down, extra1, extra2);
  }
  m_Mode = mode;
  m_Grid->EnableWindow(mode == 1);
}

// The marker replaces what the vector held, while row ids are added to it, so callers should pass
// an empty vector.
void SortMatrixOrderHandler::GetSortOrder(std::vector<long>& order) const {
  if (m_Mode == 0) {
    order = SortOrderMgr::GetAlphaNumericMarker();
    return;
  }
  if (!m_Grid) return;
  for (long r = 0; r < m_Grid->GetNumRows(); ++r) order.push_back(m_Grid->GetRowData(r));
}

// m_Busy keeps selection events raised during the sort away from the arrow buttons.
// m_SortDirection is not read from the grid but counted here, so sorts have to come through this
// method.
void SortMatrixOrderHandler::OnColumnHeaderClick(long column) {
  if (!m_Grid || (m_Initialized && m_Mode == 0)) return;
  m_Busy = true;
  m_Grid->OnClickInColumnHeader(column);
  m_Busy = false;
  m_SortDirection = !m_SortDirection;
}

// A row dropped elsewhere breaks the sorted order, so the header must stop showing a sort mark.
void SortMatrixOrderHandler::OnRowDropped(long from, long to) {
  if (m_Grid && from != to) m_Grid->UnsetSortPicture(0);
}

void SortMatrixOrderHandler::OnSelectionChange(long previous, long current, CWnd* up, CWnd* down, CWnd* extra1,
                                               CWnd* extra2) {
  if (previous == current || m_Busy || !m_Grid) return;
  EnableWindows(m_Grid->GetRowSelectionCount() > 0, up, down, extra1, extra2);
}

void SortMatrixOrderHandler::MoveSelectionToTop() {
  if (!m_Grid) return;
  m_Busy = true;
  const std::vector<long> rows = m_Grid->GetSelectedRows();
  // Taking the rows from the top keeps the later row numbers valid. With rows 1 and 3 selected, 1
  // goes to 0, which shifts just rows 0 and 1; row 3 is still in place and goes to 1.
  for (size_t i = 0; i < rows.size(); ++i) {
    const long to = static_cast<long>(i);
    m_Grid->MoveRow(rows[i], to, true);
    // The moved rows end up selected at their new places, so the user can go on moving them.
    if (i == 0) m_Grid->SelectRow(to);
    else m_Grid->SelectAdditionalRow(to);
  }
  m_Busy = false;
}

void SortMatrixOrderHandler::MoveSelectionToBottom() {
  if (!m_Grid) return;
  m_Busy = true;
  const std::vector<long> rows = m_Grid->GetSelectedRows();
  long to = m_Grid->GetNumRows() - 1;
  // Works from the last selected row, the mirror image of the move to the top. In five rows with 1
  // and 3 selected, 3 goes to 4 and then 1 goes to 3. The decrement inside the condition lets the
  // unsigned index stop after 0, and an empty selection skips the loop.
  for (size_t k = rows.size(); k-- > 0; --to) {
    m_Grid->MoveRow(rows[k], to, true);
    if (k + 1 == rows.size()) m_Grid->SelectRow(to);
    else m_Grid->SelectAdditionalRow(to);
  }
  m_Busy = false;
}

// ---- SortMatrixOrderDialog

SortMatrixOrderDialog::SortMatrixOrderDialog(SortOrderMgr* manager, IDesignInstance* instance,
                                             const AString& columnTitle, const AString& group,
                                             const AString& commandText, CWnd* parent)
    : CDialog(k_TemplateID, parent),
      m_Manager(manager),
      m_Instance(instance),
      m_Handler(&m_Grid, columnTitle, group),
      m_CommandText(commandText),
      m_Up(&m_UpBitmap),
      m_Down(&m_DownBitmap) {
  // ChangeSortMode must run before UpdateData(true). The data exchange writes the radio choice
  // straight into the handler's mode, after which ChangeSortMode would see no change and return.
  MapNotify(k_AlphaNumeric, BN_CLICKED, [this] {
    m_Handler.ChangeSortMode(0, &m_Up, &m_Down);
    UpdateData(true);
  });
  MapNotify(k_UserOrder, BN_CLICKED, [this] {
    m_Handler.ChangeSortMode(1, &m_Up, &m_Down);
    UpdateData(true);
  });
  MapNotify(k_Up, BN_CLICKED, [this] { m_Handler.MoveSelectionToTop(); });
  MapNotify(k_Down, BN_CLICKED, [this] { m_Handler.MoveSelectionToBottom(); });
  MapEvent(k_Grid, GRID_EVENT_HEADER_CLICKED,
           [this](const std::vector<long>& a) { m_Handler.OnColumnHeaderClick(a.empty() ? 0 : a[0]); });
  MapEvent(k_Grid, GRID_EVENT_ROW_DROPPED, [this](const std::vector<long>& a) {
    if (a.size() >= 2 && a[0] != a[1]) m_Grid.UnsetSortPicture(0);
  });
  MapEvent(k_Grid, GRID_EVENT_SELECTION_CHANGED, [this](const std::vector<long>& a) {
    // Missing event values become -1 and -2. They differ on purpose, so that OnSelectionChange
    // does not take the event for an unchanged selection.
    m_Handler.OnSelectionChange(a.size() > 0 ? a[0] : -1, a.size() > 1 ? a[1] : -2, &m_Up, &m_Down);
  });
}

SortMatrixOrderDialog::~SortMatrixOrderDialog() = default;

void SortMatrixOrderDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, k_Grid, m_Grid);
  // The radio index is the handler's mode itself: 0 for alphanumeric, 1 for the user's order.
  DDX_Radio(dx, k_AlphaNumeric, m_Handler.Mode());
  DDX_Control(dx, k_Up, m_Up);
  DDX_Control(dx, k_Down, m_Down);
}

int SortMatrixOrderDialog::OnInitDialog() {
  ModifyStyle(0, WS_THICKFRAME);
  EnsureControls();
  UpdateData(false);  // binds the controls before they are registered
  m_Resizer.Reset();
  m_Resizer.Add(&m_Grid, 15);
  m_Resizer.Add(GetDlgItem(IDOK), 10);
  m_Resizer.Add(GetDlgItem(IDCANCEL), 10);
  m_Resizer.Add(&m_Down, 130);
  m_Resizer.Add(&m_Up, 130);
  CRect window;
  GetWindowRect(&window);
  m_Resizer.Layout(window.Width(), window.Height());
  // Size messages that arrive before this point find no controls registered, so OnSize leaves the
  // layout alone until the flag is set.
  m_ResizerReady = true;
  ShowSortMatrixOrderControls(m_Handler, m_Manager, m_Up, m_UpBitmap, m_Down, m_DownBitmap);
  // FillGrid has just determined the mode; this second exchange shows it in the radio buttons.
  UpdateData(false);
  return 1;
}

void SortMatrixOrderDialog::OnSize(unsigned type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  ModifyStyle(0, WS_THICKFRAME);
  if (m_ResizerReady) m_Resizer.Layout(cx, cy);
}

// The command is executed even when the order was not changed. Without an instance or project no
// command is run, but the dialog still closes with IDOK.
void SortMatrixOrderDialog::OnOK() {
  std::vector<long> order;
  m_Handler.GetSortOrder(order);
  IProject* project = m_Instance ? m_Instance->GetIProject() : nullptr;
  if (project)
    project->ExecuteCommand(std::make_unique<SortMatrixOrderCommand>(m_Manager, order, m_Handler.GetGroup(),
                                                                     m_Instance, m_CommandText));
  EndDialog(IDOK);
}
