/*
 * Fills three modal dialogs from the boundary module and turns their controls back into an answer
 * on OK. The first two hand their answer over through getters, while the base-name dialog writes
 * to its name-defaults object, at once on a revert and otherwise on OK. Grid rows carry no
 * pointers: the text of one cell ties a row to its boundary or type and is looked up again when
 * needed. CReprioritizeBndsDlg also drives the selection in the view, so its DoModal ends by
 * putting the earlier selection back.
 */
#include "kessel/boundary/BoundaryDialogs.h"

#include <algorithm>

#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/viewkit/StringLoading.h"
#include "kessel/KesselInit.h"
#include "kessel/boundary/BoundaryModule.h"
#include "kessel/boundary/BoundaryNameDefaults.h"
#include "kessel/boundary/UIBoundary.h"

// ---- CBndReassignDlg ----------------------------------------------------------

CBndReassignDlg::CBndReassignDlg(CBoundaryModule* module, bool excitations, CWnd* parent)
    : CDialog(k_TemplateID, parent), m_Module(module), m_Excitations(excitations) {
  MapNotify(k_ListID, LBN_DBLCLK, &CBndReassignDlg::OnDblclkBoundaryList);
}

void CBndReassignDlg::SetText(const AString& caption, const AString& prompt) {
  m_Caption = caption;
  m_Prompt = prompt;
}

// The filter is read while OnInitDialog fills the list, so it has to be set before DoModal.
void CBndReassignDlg::SetBoundaryFilter(const std::vector<int>& types, bool include) {
  if (types.empty() && include) {
    // One static flag serves all dialogs of this class. After the report the empty list is still
    // stored, and AddToBoundList takes it as no filter at all.
    static bool silenced = false;
    ProcessAssertFailure_G("BndReassignDlg", 96, "!\"filter type not in use!\"", &silenced);
  }
  m_FilterTypes = types;
  m_Include = include;
}

// The kind is tested first, so a filter cannot bring in an excitation when boundaries are asked
// for. With the types {3}, an entry of type 3 is listed if m_Include is true and left out if it is
// false; an entry of type 4 goes the other way round.
bool CBndReassignDlg::AddToBoundList(const CUIBoundary* ui) const {
  const CBoundData* data = ui ? ui->GetBoundData() : nullptr;
  if (!data || data->IsExcitation() != m_Excitations) return false;
  if (m_FilterTypes.empty()) return true;
  const bool listed = std::find(m_FilterTypes.begin(), m_FilterTypes.end(), data->GetType()) != m_FilterTypes.end();
  return m_Include ? listed : !listed;
}

int CBndReassignDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_Caption.IsEmpty()) SetWindowText(m_Caption);
  if (!m_Prompt.IsEmpty()) SetDlgItemText(k_PromptID, m_Prompt);
  auto* list = dynamic_cast<CListBox*>(GetDlgItem(k_ListID));
  if (!list || !m_Module) return 1;
  list->ResetContent();
  for (auto it = m_Module->GetFirstUIBoundaryForEdit(); it != m_Module->GetLastUIBoundaryForEdit(); ++it) {
    CUIBoundary* ui = *it;
    if (!AddToBoundList(ui)) continue;
    // In a sorting list box AddString returns the sorted position, not the last one, so the
    // pointer has to go to the returned index.
    int index = list->AddString(ui->GetBoundary()->GetName());
    list->SetItemDataPtr(index, ui);
  }
  // With the first entry selected, OK without a click still gives an answer.
  if (list->GetCount() > 0) list->SetCurSel(0);
  return 1;
}

void CBndReassignDlg::SaveSelection() {
  // Cleared first, so an earlier answer does not survive when nothing is selected and GetCurSel
  // gives a negative index.
  m_Selected = nullptr;
  auto* list = dynamic_cast<CListBox*>(GetDlgItem(k_ListID));
  if (!list) return;
  int index = list->GetCurSel();
  if (index >= 0) m_Selected = static_cast<CUIBoundary*>(list->GetItemDataPtr(index));
}

void CBndReassignDlg::OnOK() {
  SaveSelection();
  CDialog::OnOK();
}

void CBndReassignDlg::OnDblclkBoundaryList() { OnOK(); }

// ---- CReprioritizeBndsDlg -----------------------------------------------------

CReprioritizeBndsDlg::CReprioritizeBndsDlg(CBoundaryModule* module, CWnd* parent)
    : CDialog(k_TemplateID, parent), m_Module(module) {
  MapEvent(k_GridID, GRID_EVENT_ROW_DROPPED, &CReprioritizeBndsDlg::OnDragAndDropRow);
  MapEvent(k_GridID, GRID_EVENT_SELECTION_CHANGED,
           [this](const std::vector<long>&) { OnSelectionChanged(); });
}

// Decides the row colour here, while drops are limited by GetPriorityLevel; a subclass that
// changes one has to keep the other in step.
bool CReprioritizeBndsDlg::IsOfHigherPriority(const CBoundary* boundary) const {
  return boundary && boundary->GetBoundData() && boundary->GetBoundData()->IsPort();
}

int CReprioritizeBndsDlg::GetPriorityLevel(const CBoundary* boundary) const {
  return boundary && boundary->GetBoundData() ? boundary->GetBoundData()->GetPriorityLevel() : 1;
}

// Appends in the order of the store, which becomes the order of the rows, so row 0 is the lowest
// priority.
void CReprioritizeBndsDlg::ModifyListForDialog(std::vector<const CBoundary*>& list) {
  if (!m_Module || !m_Module->GetManager()) return;
  for (const CBoundary* b : m_Module->GetManager()->GetBoundaries())
    if (b->GetBoundData() && !b->GetBoundData()->IsExcitation()) list.push_back(b);
}

// Finds the boundary by the name in column 1, so the answer stays right after rows have moved. It
// is null without a store or a boundary of that name, and callers have to allow for that.
const CBoundary* CReprioritizeBndsDlg::BoundaryOfRow(long row) const {
  const CBoundaryMgr* store = m_Module ? m_Module->GetManager() : nullptr;
  return store ? store->FindBoundaryByName(m_Grid.GetCellText(row, 1)) : nullptr;
}

void CReprioritizeBndsDlg::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, k_GridID, m_Grid); }

int CReprioritizeBndsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_Module) return 1;
  // The view's selection goes for the time of the dialog: the grid's rows
  // select in the view.
  m_SelectedAtOpening.clear();
  for (auto it = m_Module->GetFirstUIBoundaryForEdit(); it != m_Module->GetLastUIBoundaryForEdit(); ++it)
    if ((*it)->GetIsSelected()) {
      // Kept by name, since OnDestroy compares names to restore the selection.
      m_SelectedAtOpening.push_back((*it)->GetBoundary()->GetName());
      (*it)->SetIsSelected(false, true);
    }

  if (m_Grid.GetNumColumns() < 3) m_Grid.SetNumColumns(3);
  // Column 1 above all must not be edited, because BoundaryOfRow depends on its text.
  for (int col = 0; col < 3; ++col) m_Grid.SetColumnReadOnly(col, true);
  m_Grid.SelectRowsWhenClickInCell(true);
  m_Grid.AutoSelectRow(0);
  m_Grid.FitColumnsInClientRect(m_Grid.GetNumColumns(), 0);
  m_Grid.SetCanMoveRows(true);
  m_Grid.SetAskBeforeMoveRow(true);
  m_Grid.DeleteAllRows();

  std::vector<const CBoundary*> shown;
  ModifyListForDialog(shown);
  for (const CBoundary* b : shown) {
    long row = m_Grid.AddRow();
    m_Grid.SetCellText(row, 1, b->GetName());
    const CUIBoundary* ui = m_Module->GetUIBoundaryByID(b->GetID());
    m_Grid.SetCellText(row, 2, ui ? ui->GetBoundaryTypeName() : AString());
    if (IsOfHigherPriority(b)) m_Grid.SetRowBkColor(row, k_HigherPriorityColor);
  }
  SetPriorityText();
  return 1;
}

void CReprioritizeBndsDlg::SetPriorityText() {
  const long n = m_Grid.GetNumRows();
  for (long row = 0; row < n; ++row) {
    AString text;
    if (row == 0 && n >= 2)
      text = AString::Formatted(i18n::LoadAString(18021), 1);
    else if (row == n - 1 && n > 1)
      text = AString::Formatted(i18n::LoadAString(18020), static_cast<int>(n));
    else
      text = AString::Formatted(L"%d", static_cast<int>(row + 1));
    m_Grid.SetCellText(row, 0, text);
  }
}

void CReprioritizeBndsDlg::OnDragAndDropRow(long from, long to) {
  const CBoundary* dragged = BoundaryOfRow(from);
  const CBoundary* target = BoundaryOfRow(to);
  if (dragged && target && GetPriorityLevel(dragged) != GetPriorityLevel(target)) {
    // The drop stays inside the block of rows of the dragged row's level.
    const int level = GetPriorityLevel(dragged);
    // The first and last rows of the level are the limits, so the rows of a level are taken to lie
    // together. With levels 1, 1, 0, 0, dragging row 3 to row 0 gives first = 2 and last = 3, and
    // the clamp changes the target from 0 to 2.
    long first = -1, last = -1;
    for (long row = 0; row < m_Grid.GetNumRows(); ++row) {
      const CBoundary* b = BoundaryOfRow(row);
      if (!b || GetPriorityLevel(b) != level) continue;
      if (first < 0) first = row;
      last = row;
    }
    if (first >= 0) to = std::clamp(to, first, last);
  }
  // After the clamp the target can be the dragged row itself, and then nothing moves. After a move
  // the selection follows the row to its new place.
  if (to != from && m_Grid.MoveRow(from, to, false)) {
    m_Grid.DeSelectRow(from);
    m_Grid.SelectAdditionalRow(to);
  }
  // The texts belong to positions, not to boundaries, so they are written anew.
  SetPriorityText();
}

// The grid's selection replaces the one in the view: a boundary whose row is not selected is
// deselected.
void CReprioritizeBndsDlg::OnSelectionChanged() {
  if (!m_Module) return;
  std::vector<long> rows = m_Grid.GetSelectedRows();
  std::vector<std::int32_t> chosen;
  for (long row : rows)
    if (const CBoundary* b = BoundaryOfRow(row)) chosen.push_back(b->GetID());
  for (auto it = m_Module->GetFirstUIBoundaryForEdit(); it != m_Module->GetLastUIBoundaryForEdit(); ++it) {
    const bool select = std::find(chosen.begin(), chosen.end(), (*it)->GetBoundary()->GetID()) != chosen.end();
    (*it)->SetIsSelected(select, true);
  }
}

void CReprioritizeBndsDlg::OnOK() {
  m_Result.clear();
  // Row 0 is the lowest priority, so the walk from the bottom puts the highest first: rows A, B, C
  // yield C, B, A.
  for (long row = m_Grid.GetNumRows() - 1; row >= 0; --row)
    if (const CBoundary* b = BoundaryOfRow(row)) m_Result.push_back(b);
  ModifyListForModule(m_Result);
  CDialog::OnOK();
}

int CReprioritizeBndsDlg::DoModal() {
  const int result = CDialog::DoModal();
  // Runs after OK and Cancel alike; without it the view would keep the selection made through the
  // grid.
  OnDestroy();
  return result;
}

// Has to run once for each opening: it empties the saved names at the end, and a further call
// would then deselect everything.
void CReprioritizeBndsDlg::OnDestroy() {
  if (!m_Module) return;
  for (auto it = m_Module->GetFirstUIBoundaryForEdit(); it != m_Module->GetLastUIBoundaryForEdit(); ++it) {
    const AString name = (*it)->GetBoundary()->GetName();
    const bool select =
        std::find(m_SelectedAtOpening.begin(), m_SelectedAtOpening.end(), name) != m_SelectedAtOpening.end();
    if (select != (*it)->GetIsSelected()) (*it)->SetIsSelected(select, true);
  }
  m_SelectedAtOpening.clear();
}

// ---- CDefaultBndBaseNameDlg ---------------------------------------------------

CDefaultBndBaseNameDlg::CDefaultBndBaseNameDlg(CBoundaryModule* module, CWnd* parent)
    : CDialog(k_TemplateID, parent), m_Module(module) {
  if (m_Module && m_Module->GetManager())
    m_Defaults = std::make_unique<CBoundaryNameDefaults>(m_Module->GetManager()->GetNameDefaultsKey());
  MapNotify(k_RevertAllID, BN_CLICKED, &CDefaultBndBaseNameDlg::OnRevertAll);
  MapNotify(k_RevertSelectedID, BN_CLICKED, &CDefaultBndBaseNameDlg::OnRevertSelected);
  MapEvent(k_GridID, GRID_EVENT_CELL_CHANGED, &CDefaultBndBaseNameDlg::OnCellChanged);
}

// Defined here because unique_ptr needs the full CBoundaryNameDefaults to delete it, and the
// header only declares that class.
CDefaultBndBaseNameDlg::~CDefaultBndBaseNameDlg() = default;

AString CDefaultBndBaseNameDlg::StandardName(const AString& typeName) const {
  return m_Module ? m_Module->GetBndStandardBaseName(typeName) : AString();
}

void CDefaultBndBaseNameDlg::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, k_GridID, m_Grid); }

int CDefaultBndBaseNameDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_Module || !m_Module->GetManager() || !m_Defaults) {
    // Nothing to edit: the dialog does not open.
    EndDialog(IDCANCEL);
    return 0;
  }
  if (m_Grid.GetNumColumns() < 2) m_Grid.SetNumColumns(2);
  m_Grid.DeleteAllRows();
  std::vector<AString> typeNames;
  m_Module->GetManager()->GetAllTypeNames(typeNames);
  for (const AString& typeName : typeNames) {
    if (typeName.IsEmpty()) continue;
    // The user's name goes before the standard one; a type with neither gets no row.
    AString name = m_Defaults->GetUserDefinedBndName(typeName);
    if (name.IsEmpty()) name = StandardName(typeName);
    if (name.IsEmpty()) continue;
    long row = m_Grid.AddRow();
    m_Grid.SetCellText(row, 0, typeName);
    m_Grid.SetCellText(row, 1, name);
  }
  m_Grid.SetColumnReadOnly(0, true);
  return 1;
}

void CDefaultBndBaseNameDlg::OnCellChanged(long row, long) {
  if (!m_Module || !m_Module->GetManager()) return;
  const AString typeName = m_Grid.GetCellText(row, 0);
  const AString name = m_Grid.GetCellText(row, 1);
  AString corrected = name;
  // The length is looked at only for a valid name, so one that is both invalid and too long
  // becomes the standard name without message 106.
  if (name.IsEmpty() || !m_Module->GetManager()->IsNameValid(name, true)) {
    corrected = StandardName(typeName);
  } else if (name.GetLength() > k_MaxBaseNameLength) {
    QuorraMessage msg(QuorraMessage::k_Warning, 30000, 106, 30001, 6, L"", L"", false);
    msg.AddArg(name, 0);
    msg.AddArg(AString::Formatted(L"%d", k_MaxBaseNameLength), 1);
    if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(msg);
    corrected = name.Left(k_MaxBaseNameLength);
  }
  if (corrected == name) return;
  if (QuorraMessageManager* mm = GetAppMessageManager()) mm->ShowQueuedMessages(MB_ICONWARNING, AString());
  m_Grid.SetCellText(row, 1, corrected);
  m_Grid.SelectRow(row);
}

void CDefaultBndBaseNameDlg::OnRevertSelected() {
  std::vector<long> rows = m_Grid.GetSelectedRows();
  if (rows.empty()) {
    QuorraMessage msg(QuorraMessage::k_Warning, 30000, 107, 30001, 6, L"", L"", false);
    QuorraMessageManager* mm = GetAppMessageManager();
    AfxMessageBox(mm ? mm->FormatQuorraMessage(msg) : AString(), MB_ICONWARNING);
    return;
  }
  for (long row : rows) {
    const AString typeName = m_Grid.GetCellText(row, 0);
    // Takes effect at once, so Cancel does not bring the saved name back.
    if (m_Defaults) m_Defaults->DeleteEntryFromDefaults(typeName);
    m_Grid.SetCellText(row, 1, StandardName(typeName));
  }
}

void CDefaultBndBaseNameDlg::OnRevertAll() {
  if (m_Defaults && m_Module && m_Module->GetManager()) {
    std::vector<AString> typeNames;
    // The types come from the store and not from the grid, so types without a row are cleared too.
    m_Module->GetManager()->GetAllTypeNames(typeNames);
    m_Defaults->ClearUserDefaults(typeNames);
  }
  for (long row = 0; row < m_Grid.GetNumRows(); ++row)
    m_Grid.SetCellText(row, 1, StandardName(m_Grid.GetCellText(row, 0)));
}

void CDefaultBndBaseNameDlg::OnOK() {
  // The base class goes first, because names are saved only if the dialog has ended with IDOK.
  CDialog::OnOK();
  if (!m_Defaults || GetEndResult() != IDOK) return;
  for (long row = 0; row < m_Grid.GetNumRows(); ++row) {
    const AString typeName = m_Grid.GetCellText(row, 0);
    const AString name = m_Grid.GetCellText(row, 1);
    if (typeName.IsEmpty() || name.IsEmpty()) continue;
    // The standard name that is also the saved one need not be written again.
    if (name == StandardName(typeName) && name == m_Defaults->GetUserDefinedBndName(typeName)) continue;
    // A standard name that is not yet saved is written too: after a revert followed by OK, the
    // entry holds the standard name.
    m_Defaults->SaveUserDefaultBndName(typeName, name);
  }
}
