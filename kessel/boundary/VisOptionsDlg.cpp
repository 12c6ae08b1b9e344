/*
 * Shows a module's objects as grid rows and passes grid events on to the objects' view flags and
 * view selection. Objects are looked up again by name at each step, so the first grid column is
 * the key between a row and its object. Selection runs from names to rows to view, or from
 * selected rows to view, and ends in SelectAssignablesInView. A tick takes two events: the mouse
 * press records the selected rows, then the cell change applies the new value to them.
 * OnInitDialog must record the view selection before it selects a row, because DoModal restores
 * that record after the dialog closes.
 */
#include "kessel/boundary/VisOptionsDlg.h"

#include <algorithm>

#include "kessel/boundary/AssignableModule.h"
#include "kessel/boundary/BoundaryModule.h"
#include "kessel/boundary/UIBoundary.h"
#include "kessel/design/SmallDialogs.h"

namespace {

bool Contains(const std::vector<AString>& names, const AString& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The items of a menu and its popups: does any carry the command?
bool MenuHasCommand(CMenu& menu, unsigned id) {
  // The search goes depth first, so an entry inside a nested popup is found too; an empty menu
  // gives false.
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    if (menu.GetMenuItemID(i) == id) return true;
    if (CMenu* sub = menu.GetSubMenu(i); sub && MenuHasCommand(*sub, id)) return true;
  }
  return false;
}

}  // namespace

CAssignableVisOptionsDlg::CAssignableVisOptionsDlg(CAssignableModule* module, CWnd* parent)
    : CDialog(k_TemplateID, parent), m_Module(module) {
  // The menu entries are mapped as if they were buttons sending BN_CLICKED. UserChooseSelectMenu
  // relies on this when it sends a menu command through OnCmdMsg.
  MapNotify(k_DeselectAllID, BN_CLICKED, &CAssignableVisOptionsDlg::OnDeselectAll);
  MapNotify(static_cast<int>(k_SelectAll), BN_CLICKED, &CAssignableVisOptionsDlg::OnAssignableVisSelectAll);
  MapNotify(static_cast<int>(k_SelectByName), BN_CLICKED, &CAssignableVisOptionsDlg::OnAssignableVisSelectByName);
  MapEvent(k_GridID, GRID_EVENT_CELL_CHANGED, &CAssignableVisOptionsDlg::OnCellChanged);
  // The row list sent with the event is dropped, because the handler reads the selected rows from
  // the grid itself.
  MapEvent(k_GridID, GRID_EVENT_SELECTION_CHANGED,
           [this](const std::vector<long>&) { OnGridCtrlSelectionHasChanged(); });
  MapEvent(k_GridID, GRID_EVENT_LBUTTON_DOWN, &CAssignableVisOptionsDlg::OnLButtonDownAssignableVisGridctrl);
  MapEvent(k_GridID, GRID_EVENT_HEADER_CLICKED, &CAssignableVisOptionsDlg::OnClickInColumnHeaderAssignableVisGridctrl);
}

CAssignableVisOptionsDlg::~CAssignableVisOptionsDlg() = default;

void CAssignableVisOptionsDlg::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, k_GridID, m_Grid); }

std::vector<AString> CAssignableVisOptionsDlg::AllNames() const {
  std::vector<AString> names;
  if (!m_Module) return names;
  for (auto it = m_Module->GetFirstUIAssignable(); it != m_Module->GetLastUIAssignable(); ++it)
    names.push_back((*it)->GetName());
  return names;
}

int CAssignableVisOptionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (AString title = GetDialogTitle(); !title.IsEmpty()) SetWindowText(title);
  if (AString text = GetVisStaticText(); !text.IsEmpty()) SetDlgItemText(k_GroupID, text);
  // The vector column goes before the grid is filled, since FillGridCtrl decides from the column
  // count whether to write a fourth cell. Columns are counted from 0, so index 3 exists only when
  // the count exceeds 3.
  if (!NeedViewVectorColumn() && m_Grid.GetNumColumns() > 3) m_Grid.DeleteColumn(3);
  // This record must be taken before AutoSelectRow below: a selected row can replace the view
  // selection through OnGridCtrlSelectionHasChanged. Names are stored instead of pointers, so the
  // restore looks the objects up afresh.
  m_SelectedAtOpening.clear();
  if (m_Module)
    for (auto it = m_Module->GetFirstUIAssignable(); it != m_Module->GetLastUIAssignable(); ++it)
      if ((*it)->GetIsSelected()) m_SelectedAtOpening.push_back((*it)->GetName());
  m_Grid.SetColumnReadOnly(0, true);
  m_Grid.FitColumnsInClientRect(m_Grid.GetNumColumns(), 10);
  FillGridCtrl();
  m_Grid.AutoSelectRow(0);
  // The "Select" button drops down its menu.
  m_SelectMenu = GetButtonMenu();
  // A derived class may supply its own menu; otherwise the resource menu is loaded. The old menu
  // is destroyed first so that the dialog can be opened again. If loading fails, m_SelectMenu
  // stays null and UserChooseSelectMenu reports a failure.
  if (!m_SelectMenu) {
    m_ResourceMenu.DestroyMenu();
    if (m_ResourceMenu.LoadMenu(k_MenuID)) m_SelectMenu = &m_ResourceMenu;
  }
  return 1;
}

void CAssignableVisOptionsDlg::FillGridCtrl() {
  m_Grid.DeleteAllRows();
  if (!m_Module) return;
  const bool vectors = m_Grid.GetNumColumns() > 3;
  for (auto it = m_Module->GetFirstUIAssignable(); it != m_Module->GetLastUIAssignable(); ++it) {
    const CUIAssignable* ui = *it;
    long row = m_Grid.AddRow();
    m_Grid.SetCellText(row, 0, ui->GetName());
    m_Grid.SetCheckValue(row, 1, ui->GetVisualizeGeometry() ? 1 : 0);
    m_Grid.SetCheckValue(row, 2, ui->GetVisualizeName() ? 1 : 0);
    if (vectors) m_Grid.SetCheckValue(row, 3, ui->GetVisualizeVectors() ? 1 : 0);
  }
}

// Replaces the view selection instead of adding to it: everything is deselected first, then the
// named objects are selected. An empty list therefore clears the view, and a name without an
// object is skipped.
void CAssignableVisOptionsDlg::SelectAssignablesInView(const std::vector<AString>& names) {
  if (!m_Module) return;
  for (auto it = m_Module->GetFirstUIAssignableForEdit(); it != m_Module->GetLastUIAssignableForEdit(); ++it)
    (*it)->SetIsSelected(false, true);
  for (const AString& name : names)
    if (CUIAssignable* ui = m_Module->GetUIAssignableByNameForEdit(name)) ui->SetIsSelected(true, true);
}

void CAssignableVisOptionsDlg::SelectAssignablesInList(const std::vector<AString>& names) {
  for (long row = 0; row < m_Grid.GetNumRows(); ++row) {
    if (Contains(names, m_Grid.GetCellText(row, 0)))
      m_Grid.SelectAdditionalRow(row);
    else
      m_Grid.DeSelectRow(row);
  }
  // The view is set from the names themselves once the rows are done, so the result does not
  // depend on which events the row calls raise.
  SelectAssignablesInView(names);
}

void CAssignableVisOptionsDlg::OnDeselectAll() { SelectAssignablesInList({}); }
void CAssignableVisOptionsDlg::OnAssignableVisSelectAll() { SelectAssignablesInList(AllNames()); }

void CAssignableVisOptionsDlg::OnAssignableVisSelectByName() {
  std::vector<AString> all = AllNames();
  CSelectByNameDlg byName(this);
  // Leaving the name dialog without OK keeps the present selection. With OK, the chosen names
  // replace it, even when none was chosen.
  if (byName.DoModal() != IDOK) return;
  std::vector<AString> chosen;
  byName.GetSelectedItemsFromList(all, chosen);
  SelectAssignablesInList(chosen);
}

void CAssignableVisOptionsDlg::OnGridCtrlSelectionHasChanged() {
  std::vector<AString> names;
  for (long row : m_Grid.GetSelectedRows()) names.push_back(m_Grid.GetCellText(row, 0));
  SelectAssignablesInView(names);
}

void CAssignableVisOptionsDlg::OnLButtonDownAssignableVisGridctrl(long pressed, long row, long col) {
  // Only a press on a tick column of an existing row counts. A press on the name column (0) leaves
  // m_PressedNames as it was.
  if (!pressed || col < 1 || col > 3 || row < 0 || row >= m_Grid.GetNumRows()) return;
  // A press on an unselected row selects that row before the names are taken. With rows A and B
  // selected, a press on B records A and B, while a press on C records the selection as it stands
  // after SelectRow(C).
  if (!m_Grid.IsRowSelected(row)) m_Grid.SelectRow(row);
  m_PressedNames.clear();
  for (long r : m_Grid.GetSelectedRows()) m_PressedNames.push_back(m_Grid.GetCellText(r, 0));
}

void CAssignableVisOptionsDlg::ApplyColumn(CUIAssignable* ui, int col, bool ticked) {
  if (col == 1) {
    ui->SetVisualizeGeometry(ticked, false);
    // Shown again: the display list is rebuilt.
    if (ticked) ui->ClearVisCacheIfNeeded(nullptr);
  } else if (col == 2) {
    ui->SetVisualizeName(ticked);
  } else if (col == 3 && NeedViewVectorColumn()) {
    ui->SetVisualizeVectors(ticked);
  }
  // The refresh comes after the flag is set, so that the view is redrawn with the new value.
  ui->RefreshVisualization();
}

void CAssignableVisOptionsDlg::OnCellChanged(long row, long col) {
  if (!m_Module || col < 1 || col > 3) return;
  // The clicked cell already holds its new value here; that value is copied to the recorded rows,
  // not toggled row by row. Ticks 1, 0, 0 with the first row just ticked become 1, 1, 1.
  const int ticked = m_Grid.GetCheckValue(row, static_cast<int>(col));
  // A change outside a mouse press (the keyboard) acts on its own row.
  if (m_PressedNames.empty()) m_PressedNames.push_back(m_Grid.GetCellText(row, 0));
  for (long r = 0; r < m_Grid.GetNumRows(); ++r) {
    const AString name = m_Grid.GetCellText(r, 0);
    if (!Contains(m_PressedNames, name)) continue;
    m_Grid.SetCheckValue(r, static_cast<int>(col), ticked);
    if (CUIAssignable* ui = m_Module->GetUIAssignableByNameForEdit(name))
      ApplyColumn(ui, static_cast<int>(col), ticked != 0);
  }
  // Puts the rows that were changed back as the selection, in the grid and in the view.
  SelectAssignablesInList(m_PressedNames);
}

void CAssignableVisOptionsDlg::OnClickInColumnHeaderAssignableVisGridctrl(long col) {
  if (!m_Module || col < 1 || col > 3 || m_Grid.GetNumRows() == 0 || col >= m_Grid.GetNumColumns()) return;
  // The first row decides for the whole column, and its value is copied, not inverted: ticks 1, 0,
  // 1 become 1, 1, 1, and 0, 1, 1 become 0, 0, 0. The check against GetNumColumns above keeps a
  // removed vector column out.
  const int ticked = m_Grid.GetCheckValue(0, static_cast<int>(col));
  for (long r = 0; r < m_Grid.GetNumRows(); ++r) {
    m_Grid.SetCheckValue(r, static_cast<int>(col), ticked);
    if (CUIAssignable* ui = m_Module->GetUIAssignableByNameForEdit(m_Grid.GetCellText(r, 0)))
      ApplyColumn(ui, static_cast<int>(col), ticked != 0);
  }
}

bool CAssignableVisOptionsDlg::UserChooseSelectMenu(unsigned commandID) {
  // The menu is asked first because a handler can be mapped for an entry the menu does not show,
  // such as the ports entry when the ports flag is off.
  if (!m_SelectMenu || !MenuHasCommand(*m_SelectMenu, commandID)) {
    ReportUiFailure(AString::Formatted(L"the Select menu of %s has no entry %d", GetDialogName(),
                                       static_cast<int>(commandID)));
    return false;
  }
  return OnCmdMsg(static_cast<int>(commandID), BN_CLICKED);
}

int CAssignableVisOptionsDlg::DoModal() {
  const int result = CDialog::DoModal();
  // Runs once the modal loop has ended, whatever the result. It restores the selection only;
  // changed view flags stay.
  OnDestroy();
  return result;
}

void CAssignableVisOptionsDlg::OnDestroy() { SelectAssignablesInView(m_SelectedAtOpening); }

// ---- CBoundVisOptionsDlg --------------------------------------------------------

CBoundVisOptionsDlg::CBoundVisOptionsDlg(CBoundaryModule* module, bool ports, CWnd* parent)
    : CAssignableVisOptionsDlg(module, parent), m_BoundaryModule(module), m_Ports(ports) {
  MapNotify(static_cast<int>(k_SelectAllBoundaries), BN_CLICKED, &CBoundVisOptionsDlg::OnBndVisSelectAllBnds);
  MapNotify(static_cast<int>(k_SelectAllExcitations), BN_CLICKED, &CBoundVisOptionsDlg::OnBndVisSelectAllExcitations);
  MapNotify(static_cast<int>(k_SelectAllPorts), BN_CLICKED, &CBoundVisOptionsDlg::OnBndVisSelectAllPorts);
}

CMenu* CBoundVisOptionsDlg::GetButtonMenu() {
  // Destroying the previous menu lets this run again at the next opening. The returned pointer
  // refers to a member, so it is valid as long as the dialog object and must not be deleted by the
  // caller.
  m_Menu.DestroyMenu();
  if (!m_Menu.LoadMenu(k_MenuID)) return nullptr;
  if (!m_Ports) m_Menu.DeleteMenu(k_SelectAllPorts, MF_BYCOMMAND);
  return &m_Menu;
}

void CBoundVisOptionsDlg::SelectBndsOfType(bool boundaries, bool excitations, bool ports) {
  std::vector<AString> names;
  if (m_BoundaryModule)
    for (auto it = m_BoundaryModule->GetFirstUIBoundary(); it != m_BoundaryModule->GetLastUIBoundary(); ++it) {
      const CBoundData* data = (*it)->GetBoundData();
      if (!data) continue;
      const bool excitation = data->IsExcitation();
      // The three flags are joined by "or", so a port is picked either through its own flag or
      // through the group it reports itself in. With (false, false, true), an excitation that is
      // no port is left out. Objects without data are skipped and thus end up deselected.
      if ((excitation && excitations) || (!excitation && boundaries) || (data->IsPort() && ports))
        names.push_back((*it)->GetBoundary()->GetName());
    }
  SelectAssignablesInList(names);
}
