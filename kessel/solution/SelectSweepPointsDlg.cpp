/*
 * Lets the user split a list of sweep points between two grids and hands back the ones in the
 * second. The constructor fills m_SweepPoints from the module, and a grid row carries an index
 * into that vector as its row data, so sorting or moving rows does not lose the point.
 * OnInitDialog deals the rows out and Move shifts them between grids. After construction, only
 * OnOK writes m_PointsToDelete, so cancelling keeps the selection passed in.
 */
#include "kessel/solution/SelectSweepPointsDlg.h"

#include "host/plinth/Assert.h"
#include "host/plinth/Units.h"
#include "host/plinth/Value.h"
#include "kessel/solution/SolutionModule.h"

namespace {

constexpr int kPointTextType = 2;

}  // namespace

SelectSweepPointsDlg::SelectSweepPointsDlg(const CSolutionModule* module, bool fieldsOnly,
                                           const std::vector<AString>& variations,
                                           const std::vector<double>& selection, CWnd* parent)
    : CDialog(k_TemplateID, parent), m_PointsToDelete(selection), m_Module(module) {
  // A null module leaves the list and the intrinsic name empty.
  if (m_Module) m_Module->ListSweepPoints(fieldsOnly, variations, m_IntrinsicName, m_SweepPoints);
  MapNotify(k_Add, BN_CLICKED, [this] { Move(m_Available, m_ToDelete); });
  MapNotify(k_Remove, BN_CLICKED, [this] { Move(m_ToDelete, m_Available); });
  for (int grid : {k_Available, k_ToDelete}) {
    CQuorraSortableGridCtrl& g = grid == k_Available ? m_Available : m_ToDelete;
    MapEvent(grid, GRID_EVENT_HEADER_CLICKED,
             [&g](const std::vector<long>& args) { g.OnClickInColumnHeader(args.empty() ? 0 : args[0]); });
    MapEvent(grid, GRID_EVENT_SELECTION_CHANGED,
             [this, grid](const std::vector<long>&) { OnSelectionChanged(grid == k_Available); });
  }
}

void SelectSweepPointsDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, k_Available, m_Available);
  DDX_Control(dx, k_ToDelete, m_ToDelete);
}

long SelectSweepPointsDlg::AddPointRow(CQuorraGrid& grid, long index) {
  const long row = grid.AddRow();
  // The text is formatted in m_Units, so m_Units must be settled before the first row is added.
  grid.SetCellText(row, 0, Value(m_SweepPoints[static_cast<size_t>(index)], m_Units).GetValueText(true));
  grid.SetRowData(row, index);
  return row;
}

int SelectSweepPointsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ModifyStyle(0, WS_THICKFRAME);
  m_Resizer.Reset();
  m_Resizer.Add(&m_Available, 77, CRect(40, 40, 40, 40));
  m_Resizer.Add(&m_ToDelete, 46, CRect(60, 100, 100, 100));
  m_Resizer.Add(GetDlgItem(IDOK), 520, CRect(100, 100, 100, 100));
  m_Resizer.Add(GetDlgItem(k_Remove), 640, CRect(100, 60, 100, 100));
  m_Resizer.Add(GetDlgItem(k_Add), 640, CRect(100, 25, 100, 100));
  CRect window;
  GetWindowRect(&window);
  // The opening size becomes the smallest size the user can drag to, and a nonzero width tells
  // OnSize that the layout is ready.
  m_InitialWidth = window.Width();
  m_InitialHeight = window.Height();
  m_Resizer.Layout(m_InitialWidth, m_InitialHeight);

  for (CQuorraGrid* g : {static_cast<CQuorraGrid*>(&m_Available), static_cast<CQuorraGrid*>(&m_ToDelete)}) {
    g->MakeReadOnly(1);
    g->SetTextColumnType(0, kPointTextType);
  }

  int units = 90;
  if (!Value::GetIntrinsicVariable(m_IntrinsicName, units)) {
    QUO_ASSERT_TEXT(false, "0");
    units = 90;
  }
  // The first and last points stand for the range when a scale is picked: frequencies from 1e9 to
  // 3.5e9 are shown in GHz.
  if (!m_SweepPoints.empty()) units = Units::GetNiceScaleUnits(units, m_SweepPoints.front(), m_SweepPoints.back());
  m_Units = units;

  for (size_t i = 0; i < m_SweepPoints.size(); ++i) {
    bool chosen = false;
    // The comparison is exact. A selected 2e9 that is listed twice puts both rows in the second
    // grid, and a value that is not listed gets no row.
    for (double p : m_PointsToDelete) chosen = chosen || p == m_SweepPoints[i];
    AddPointRow(chosen ? static_cast<CQuorraGrid&>(m_ToDelete) : m_Available, static_cast<long>(i));
  }
  GetDlgItem(k_Add)->EnableWindow(false);
  GetDlgItem(k_Remove)->EnableWindow(false);
  for (CQuorraSortableGridCtrl* g : {&m_Available, &m_ToDelete}) {
    g->OnClickInColumnHeader(0);
    g->FitColumnsInClientRect(g->GetNumColumns(), 60);
  }
  return 1;
}

void SelectSweepPointsDlg::Move(CQuorraGrid& from, CQuorraGrid& to) {
  std::vector<long> rows = from.GetSelectedRows();
  // Goes from the last selected row to the first, because a deletion shifts the rows below it:
  // with rows 0 and 2, deleting 0 first would leave 2 pointing at the wrong row. The points
  // therefore arrive in reverse order.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const long index = from.GetRowData(*it);
    from.DeleteRow(*it);
    if (index >= 0 && static_cast<size_t>(index) < m_SweepPoints.size()) AddPointRow(to, index);
  }
  GetDlgItem(k_Add)->EnableWindow(false);
  GetDlgItem(k_Remove)->EnableWindow(false);
}

void SelectSweepPointsDlg::OnSelectionChanged(bool inAvailable) {
  CQuorraGrid& own = inAvailable ? static_cast<CQuorraGrid&>(m_Available) : m_ToDelete;
  CQuorraGrid& other = inAvailable ? static_cast<CQuorraGrid&>(m_ToDelete) : m_Available;
  // At most one grid keeps a selection, so the enabled button shows the one direction a move can
  // take.
  other.DeselectAllRows();
  GetDlgItem(inAvailable ? k_Remove : k_Add)->EnableWindow(false);
  GetDlgItem(inAvailable ? k_Add : k_Remove)->EnableWindow(own.GetRowSelectionCount() > 0);
}

void SelectSweepPointsDlg::OnOK() {
  m_PointsToDelete.clear();
  // Rows are read in their current grid order, after sorting and moves.
  for (long r = 0; r < m_ToDelete.GetNumRows(); ++r) {
    const long index = m_ToDelete.GetRowData(r);
    if (index >= 0 && static_cast<size_t>(index) < m_SweepPoints.size())
      m_PointsToDelete.push_back(m_SweepPoints[static_cast<size_t>(index)]);
  }
  EndDialog(IDOK);
}

void SelectSweepPointsDlg::OnSize(unsigned type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (m_InitialWidth > 0) m_Resizer.Layout(cx, cy);
}

void SelectSweepPointsDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  if (info && m_InitialWidth > 0) {
    info->ptMinTrackSize.x = m_InitialWidth;
    info->ptMinTrackSize.y = m_InitialHeight;
  }
}
