/*
 * Fills a grid with one kind of boundary and makes the view's selection follow the highlighted
 * rows. OnInitDialog sets up columns and rows; selection events and header clicks then go through
 * one routine that copies the row states to the UI boundaries, and the two buttons act on the
 * selected rows. Each row carries its boundary's name as text and its ID as row data: names serve
 * to select and to build commands, IDs to match rows with boundaries after a command or an edit.
 */
#include "kessel/boundary/BoundaryListPage.h"

#include <algorithm>

#include "host/appframe/DesignBase.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/Project.h"
#include "host/viewassets/PropServer.h"
#include "host/viewkit/Desktop.h"
#include "kessel/boundary/BoundaryCmdInfo.h"
#include "kessel/boundary/BoundaryModule.h"
#include "kessel/boundary/UIBoundary.h"

CBoundaryListPage::CBoundaryListPage(CBoundaryModule* module, bool excitations, int propertyTab)
    : CModuleListDlgPage(k_TemplateID, excitations ? 18039 : 18032),
      m_Excitations(excitations),
      m_Module(module),
      m_PropertyTab(propertyTab) {
  MapEvent(k_GridID, GRID_EVENT_SELECTION_CHANGED, &CBoundaryListPage::OnBndSelectionChanged);
  MapEvent(k_GridID, GRID_EVENT_HEADER_CLICKED, &CBoundaryListPage::OnClickInColumnHeader);
  // The page's rows select in the view: what was selected goes for the time
  // of the page and comes back on OK.
  if (m_Module)
    for (auto it = m_Module->GetFirstUIBoundaryForEdit(); it != m_Module->GetLastUIBoundaryForEdit(); ++it)
      if ((*it)->GetIsSelected()) {
        // Only the first selected one found is remembered and deselected.
        m_PreviouslySelected = *it;
        m_PreviouslySelected->SetIsSelected(false, true);
        break;
      }
}

void CBoundaryListPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, k_GridID, m_Grid);
}

int CBoundaryListPage::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches m_Grid to its control; the grid must not be
  // used before that.
  CPropertyPage::OnInitDialog();
  // Three columns are ensured first so that column 2 exists to be deleted. From then on the column
  // count alone tells whether descriptions are shown, and later uses of column 2 ask
  // HasDescriptionColumn.
  if (m_Grid.GetNumColumns() < 3) m_Grid.SetNumColumns(3);
  if (m_Module && !m_Module->NeedDescriptionColumnForListPage()) m_Grid.DeleteColumn(2);
  ModifyStyle(0, WS_CLIPCHILDREN);
  m_Grid.SelectRowsWhenClickInCell(true);
  m_Grid.AutoSelectRow(0);
  m_Grid.MakeReadOnly(1);
  m_Grid.SetColumnWidth(0, 100);
  m_Grid.SetTextColumnType(0, 1);
  m_Grid.SetColumnData(0, 0);
  m_Grid.SetColumnWidth(1, 100);
  m_Grid.SetColumnData(1, 0);
  if (HasDescriptionColumn()) {
    m_Grid.SetColumnWidth(2, 200);
    m_Grid.SetColumnData(2, 0);
    m_Grid.SetColumnSortable(2, false);
  }
  m_Grid.DeleteAllRows();
  if (m_Module && m_Module->GetManager()) {
    for (const CBoundary* b : m_Module->GetManager()->GetBoundaries()) {
      const CUIBoundary* ui = m_Module->GetUIBoundaryByID(b->GetID());
      // A boundary without a UI object or data gets no row, nor does one of the other kind.
      if (!ui || !b->GetBoundData() || b->GetBoundData()->IsExcitation() != m_Excitations) continue;
      long row = m_Grid.AddRow();
      // The ID stays the same when the boundary is renamed, so the buttons can match the row with
      // it later.
      m_Grid.SetRowData(row, b->GetID());
      m_Grid.SetCellText(row, 0, b->GetName());
      m_Grid.SetCellText(row, 1, ui->GetBoundaryTypeName());
      if (HasDescriptionColumn()) m_Grid.SetCellText(row, 2, ui->GetDescription());
    }
  }
  if (m_Grid.GetNumRows() > 0) m_Grid.SelectRow(0);
  return 0;
}

AFX_MODULE_STATE* CBoundaryListPage::GetModuleState() const { return m_Module ? m_Module->GetModuleState() : nullptr; }

bool CBoundaryListPage::AnyItemSelected() const { return m_Grid.GetRowSelectionCount() > 0; }
bool CBoundaryListPage::IsFindEnabled() const { return m_Grid.GetNumRows() > 0; }

void CBoundaryListPage::GetAllNames(std::vector<AString>& names) const {
  for (long row = 0; row < m_Grid.GetNumRows(); ++row) names.push_back(m_Grid.GetCellText(row, 0));
}

void CBoundaryListPage::SelectItemByNames(const std::vector<AString>& names) {
  m_Grid.ClearHighlight();
  if (names.empty()) return;
  for (long row = 0; row < m_Grid.GetNumRows(); ++row)
    if (std::find(names.begin(), names.end(), m_Grid.GetCellText(row, 0)) != names.end())
      m_Grid.SelectAdditionalRow(row);
  SetUIBoundarySelectionStateToMatchGrid();
}

void CBoundaryListPage::OnClickInColumnHeader(long col) {
  m_Grid.OnClickInColumnHeader(col);
  // After sorting, a row index can stand for another boundary, so the view is set again from the
  // rows as they now are.
  SetUIBoundarySelectionStateToMatchGrid();
}

void CBoundaryListPage::OnBndSelectionChanged(long, long) {
  SetUIBoundarySelectionStateToMatchGrid();
  // The argument turns false once no row is left selected.
  OnSelectionChanged(AnyItemSelected());
}

// Unselected rows are visited too, so a boundary whose row lost the highlight is deselected in the
// view. The lookup uses the text in column 0, which must therefore follow each rename; a row with
// an unknown name is skipped. Boundaries without a row here keep their state.
void CBoundaryListPage::SetUIBoundarySelectionStateToMatchGrid() {
  if (!m_Module) return;
  for (long row = 0; row < m_Grid.GetNumRows(); ++row)
    if (CUIBoundary* ui = m_Module->GetUIBoundaryByNameForEdit(m_Grid.GetCellText(row, 0)))
      ui->SetIsSelected(m_Grid.IsRowSelected(row), true);
}

void CBoundaryListPage::OnSize(unsigned type, int cx, int cy) {
  CPropertyPage::OnSize(type, cx, cy);
  // A size message can come before the control exists, and the first one has no earlier size to
  // compare with; in both cases the size is only recorded.
  if (GetDlgItem(k_GridID) && (m_LastWidth || m_LastHeight)) {
    CRect rect;
    m_Grid.GetWindowRect(&rect);
    const int dx = cx - m_LastWidth, dy = cy - m_LastHeight;
    m_Grid.MoveWindow(rect.left, rect.top, std::max(0, rect.Width() + dx), std::max(0, rect.Height() + dy));
    // This column takes the whole change in width: when the page goes from 400 to 450, dx is 50
    // and a column 200 wide becomes 250. Shrinking stops at 0.
    if (HasDescriptionColumn()) m_Grid.SetColumnWidth(2, std::max(0, m_Grid.GetColumnWidth(2) + dx));
  }
  m_LastWidth = cx;
  m_LastHeight = cy;
}

void CBoundaryListPage::OnOK() {
  CPropertyPage::OnOK();
  if (!m_Module) return;
  // The remembered pointer is compared, not read through. UI boundaries of both kinds are visited,
  // so when nothing was remembered all end up deselected.
  for (auto it = m_Module->GetFirstUIBoundaryForEdit(); it != m_Module->GetLastUIBoundaryForEdit(); ++it)
    (*it)->SetIsSelected(*it == m_PreviouslySelected, true);
}

void CBoundaryListPage::OnDeleteButton() {
  if (!m_Module || !m_Module->GetDesign()) return;
  std::vector<AString> names;
  // Read before ClearHighlight, which takes the selection away.
  for (long row : m_Grid.GetSelectedRows()) names.push_back(m_Grid.GetCellText(row, 0));
  m_Grid.ClearHighlight();
  DesignBase* design = m_Module->GetDesign();
  if (!design->ExecCommand(m_Module->CreateDeleteBoundariesCommand(GetListDlgInstance(), names))) return;
  // The rows of exactly the boundaries the command deleted go.
  IProject* project = design->GetIProject();
  // A missing project, command or info leaves the grid unchanged.
  const QuorraCommand* cmd = project ? project->GetCommandExecutor().GetLastCommand() : nullptr;
  const QuorraCommandInfo* info = cmd ? cmd->GetInfo(kBoundaryInfoNumber) : nullptr;
  if (!info) return;
  // From the bottom up, because deleting a row moves those below it: with rows 1 and 3 to delete,
  // 3 goes first and 1 keeps its index.
  for (long row = m_Grid.GetNumRows() - 1; row >= 0; --row)
    if (info->IsDeletedElement(static_cast<int>(m_Grid.GetRowData(row)))) m_Grid.DeleteRow(row);
}

void CBoundaryListPage::OnPropertiesButton() {
  if (!m_Module) return;
  IDesignInstance* instance = GetListDlgInstance();
  // The instance's own desktop comes first; the global one serves when there is no instance or it
  // has none.
  IDesktop* desktop = instance && instance->GetIDesktop() ? instance->GetIDesktop() : GetGlobalIDesktop();
  IPropEditor* editor = desktop ? desktop->GetPropEditor() : nullptr;
  if (!editor) return;
  editor->SetPropOwner(m_Module->GetPropOwner(), instance ? instance->GetIDesignEditorInstance() : nullptr);
  // Taken once, so that both loops work on the same rows.
  std::vector<long> rows = m_Grid.GetSelectedRows();
  for (long row : rows)
    if (CUIBoundary* ui = m_Module->GetUIBoundaryByNameForEdit(m_Grid.GetCellText(row, 0))) ui->AddToPropEditor(*editor);
  if (!ShowPropEditor(*editor, m_PropertyTab)) return;
  for (long row : rows) {
    // Looked up by ID because the user may have changed the name while column 0 still holds the
    // old one. Writing the new name back keeps later lookups by name working.
    const CUIBoundary* ui = m_Module->GetUIBoundaryByID(m_Grid.GetRowData(row));
    if (!ui || !ui->GetBoundary()) continue;
    m_Grid.SetCellText(row, 0, ui->GetBoundary()->GetName());
    if (HasDescriptionColumn()) m_Grid.SetCellText(row, 2, ui->GetDescription());
  }
}
