/*
 * Runs the dialog that deletes solution data of chosen variations, and the grid dialog in which
 * those variations are picked. UpdateData reads the radio groups into zero-based choices, from
 * which the click handlers enable or disable the dependent controls. The two pickers fill
 * m_SelectedVariations and m_SelectedSweepPoints, which the dialog keeps between openings of a
 * picker. OnDelete turns the choices into one VariationDataToDelete and has the design execute a
 * CDeleteVariationCmd with it.
 */
#include "kessel/solution/SolutionCleanupDialog.h"

#include <initializer_list>
#include <list>

#include "host/appframe/DesignInstance.h"
#include "host/appframe/Project.h"
#include "host/plinth/Assert.h"
#include "host/plinth/Units.h"
#include "host/plinth/VariableValues.h"
#include "host/viewkit/CommandExecutor.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/VariationDataToDelete.h"
#include "kessel/solution/DeleteVariationCmd.h"
#include "kessel/solution/SelectSweepPointsDlg.h"
#include "kessel/solution/SolutionModule.h"

namespace {

// A radio group given by its buttons (their ids are not consecutive).
void ExchangeRadio(CDataExchange* dx, CDialog& dlg, std::initializer_list<int> ids, int& value, bool save) {
  // The value is a position within ids, not an id. Saving yields the first checked button, or -1
  // when none is checked; loading a value outside the list, such as -1, unchecks them all.
  int index = 0;
  if (save) {
    int checked = -1;
    for (int id : ids) {
      if (dlg.GetCheck(id) == 1 && checked < 0) checked = index;
      ++index;
    }
    value = checked;
    return;
  }
  for (int id : ids) dlg.SetCheck(id, index++ == value ? 1 : 0);
}

constexpr int kSolutionRadios[] = {CSolutionCleanupDialog::k_LinkedDataOnly, CSolutionCleanupDialog::k_FieldsOnly,
                                   CSolutionCleanupDialog::k_FieldsAndMeshes, CSolutionCleanupDialog::k_AllSolutions};
constexpr int kVariationRadios[] = {CSolutionCleanupDialog::k_AllExceptCurrent,
                                    CSolutionCleanupDialog::k_AllVariations,
                                    CSolutionCleanupDialog::k_SelectVariations};

// The radios of a group do not have consecutive ids: a click leaves only the
// clicked one of its group checked.
template <size_t N>
void CheckOnly(CDialog& dlg, const int (&group)[N], int clicked) {
  for (int id : group) dlg.SetCheck(id, id == clicked ? 1 : 0);
}

void Enable(CDialog& dlg, int id, bool enable) {
  if (CWnd* w = dlg.GetDlgItem(id)) w->EnableWindow(enable);
}

}  // namespace

CSolutionCleanupDialog::CSolutionCleanupDialog(EMDesignBase* design, CSolutionModule* module, CWnd* parent)
    : CDialog(k_TemplateID, parent), m_Design(design), m_Module(module) {
  QUO_ASSERT_TEXT(m_Design != nullptr, "mDesign != 0");
  // OnDelete ends the dialog itself, which lets it keep the dialog open when no variation has been
  // picked.
  MapNotify(IDOK, BN_CLICKED, [this] { OnDelete(); });
  MapNotify(k_VariationsButton, BN_CLICKED, [this] { OnButtonSelectVariations(); });
  // The radios are put right before the handler runs, because the handler reads them back through
  // UpdateData(true). If the old button were still checked, ExchangeRadio would take whichever
  // checked one comes first, possibly the old one.
  MapNotify(k_AllExceptCurrent, BN_CLICKED, [this] {
    CheckOnly(*this, kVariationRadios, k_AllExceptCurrent);
    OnNonCurrentVariations();
  });
  MapNotify(k_AllVariations, BN_CLICKED, [this] {
    CheckOnly(*this, kVariationRadios, k_AllVariations);
    OnAllVariations();
  });
  MapNotify(k_SelectVariations, BN_CLICKED, [this] {
    CheckOnly(*this, kVariationRadios, k_SelectVariations);
    OnRadioSelectVariations();
  });
  for (int id : kSolutionRadios)
    MapNotify(id, BN_CLICKED, [this, id] {
      CheckOnly(*this, kSolutionRadios, id);
      OnChangeSolnOption();
    });
  MapNotify(k_SweepPointsButton, BN_CLICKED, [this] { OnSelectSweepPoints(); });
  for (int id : {k_AllSweepPoints, k_SelectSweepPoints})
    MapNotify(id, BN_CLICKED, [this] { OnSelectSweepPointOption(); });
}

void CSolutionCleanupDialog::DoDataExchange(CDataExchange* dx) {
  const bool save = dx->m_bSaveAndValidate;
  DDX_Check(dx, k_IncludeLinkedData, m_IncludeLinkedData);
  // The order here gives the choice numbers tested elsewhere: 0 linked data only, 1 fields only, 2
  // fields and meshes, 3 all solutions.
  ExchangeRadio(dx, *this, {k_LinkedDataOnly, k_FieldsOnly, k_FieldsAndMeshes, k_AllSolutions}, m_SolutionChoice,
                save);
  ExchangeRadio(dx, *this, {k_AllExceptCurrent, k_AllVariations, k_SelectVariations}, m_VariationChoice, save);
  ExchangeRadio(dx, *this, {k_AllSweepPoints, k_SelectSweepPoints}, m_SweepPointChoice, save);
}

int CSolutionCleanupDialog::OnInitDialog() {
  VariableValues variables;
  if (m_Design) m_Design->GetVariables(variables, true);
  Enable(*this, k_AllExceptCurrent, !variables.empty());
  const bool sweeps = m_Module && m_Module->SupportDeleteVariationsOfSpecificSweepPoint();
  for (int id : {k_SweepGroup, k_AllSweepPoints, k_SelectSweepPoints, k_SweepPointsButton})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(sweeps ? SW_SHOW : SW_HIDE);
  return CDialog::OnInitDialog();
}

void CSolutionCleanupDialog::EnableSolutionControls() {
  // Sweep points apply to fields (1) and to fields with meshes (2); OnDelete drops them for the
  // other choices.
  const bool perPoint = m_SolutionChoice == 1 || m_SolutionChoice == 2;
  // With choice 0 OnDelete sets the linked data flag regardless, so the check box has no say.
  Enable(*this, k_IncludeLinkedData, m_SolutionChoice != 0);
  Enable(*this, k_AllSweepPoints, perPoint);
  Enable(*this, k_SelectSweepPoints, perPoint);
  Enable(*this, k_SweepPointsButton, perPoint && m_SweepPointChoice == 1);
}

void CSolutionCleanupDialog::OnChangeSolnOption() {
  UpdateData(true);
  EnableSolutionControls();
}

void CSolutionCleanupDialog::OnNonCurrentVariations() {
  UpdateData(true);
  Enable(*this, k_VariationsButton, false);
}

void CSolutionCleanupDialog::OnAllVariations() {
  UpdateData(true);
  Enable(*this, k_VariationsButton, false);
}

void CSolutionCleanupDialog::OnRadioSelectVariations() {
  UpdateData(true);
  Enable(*this, k_VariationsButton, true);
}

void CSolutionCleanupDialog::OnButtonSelectVariations() {
  UpdateData(true);
  if (!m_Module) return;
  std::vector<AString> solved;
  m_Module->GetSolvedVariations(false, solved);
  // On OK the picker writes straight into m_SelectedVariations, so the result of DoModal is not
  // needed; on Cancel the earlier pick stands.
  CSelectVariationsDlg dlg(m_Design, solved, &m_SelectedVariations, this, 1);
  dlg.DoModal();
}

void CSolutionCleanupDialog::OnSelectSweepPointOption() {
  UpdateData(true);
  Enable(*this, k_SweepPointsButton, m_SweepPointChoice == 1);
  // Switching to picked points with none chosen yet opens the picker at once.
  if (m_SweepPointChoice != 1 || !m_SelectedSweepPoints.empty()) return;
  OnSelectSweepPoints();
  if (!m_SelectedSweepPoints.empty()) return;
  // Nothing was picked, whether through Cancel, an empty list or OK without rows, so the radio
  // goes back to 0 and UpdateData(false) shows it.
  m_SweepPointChoice = 0;
  Enable(*this, k_SweepPointsButton, false);
  UpdateData(false);
}

void CSolutionCleanupDialog::OnSelectSweepPoints() {
  UpdateData(true);
  if (!m_Module) return;
  // The constructor already fetches the points, so an empty list can be reported without showing
  // the dialog.
  SelectSweepPointsDlg dlg(m_Module, m_SolutionChoice == 1, m_SelectedVariations, m_SelectedSweepPoints, this);
  if (dlg.GetSweepPoints().empty()) {
    AfxMessageBox(LoadEMString(18067), MB_ICONERROR);
    return;
  }
  if (dlg.DoModal() != IDOK) return;
  // Values and units are taken together, as OnDelete converts the one with the other.
  m_SelectedSweepPoints = dlg.GetPointsToDelete();
  m_SweepPointUnits = dlg.GetUnits();
}

void CSolutionCleanupDialog::OnDelete() {
  UpdateData(true);
  if (!m_Design || !m_Module) {
    EndDialog(IDOK);
    return;
  }
  // An empty pick is refused and the dialog stays open, so the user can pick or switch to another
  // option.
  if (m_VariationChoice == 2 && m_SelectedVariations.empty()) {
    AfxMessageBox(LoadEMString(18047), MB_ICONERROR);
    return;
  }
  std::vector<AString> variations;
  // The flag is true just for choice 0; for choice 2 the list fetched here is replaced by the
  // user's pick.
  m_Module->GetSolvedVariations(m_VariationChoice == 0, variations);
  if (m_VariationChoice == 2) variations = m_SelectedVariations;
  if (!variations.empty()) {
    // Points picked under choice 1 or 2 survive a switch to 0 or 3, where they do not apply, so
    // they are dropped here.
    if (m_SolutionChoice != 1 && m_SolutionChoice != 2) m_SelectedSweepPoints.clear();
    // The deletion data keeps its points as numbers in its units.
    std::vector<double> points;
    // For example, 2e9 Hz with GHz units becomes 2.
    for (double si : m_SelectedSweepPoints) points.push_back(Units::ConvertFromSI(si, m_SweepPointUnits));
    // Choices 3, 2 and 1 each set one of the first three flags. Choice 0 sets none of them and
    // forces the linked data flag, whatever the check box says.
    const VariationDataToDelete data(std::list<AString>(variations.begin(), variations.end()), points,
                                     m_SweepPointUnits, m_SolutionChoice == 3, m_SolutionChoice == 2,
                                     m_SolutionChoice == 1, m_IncludeLinkedData != 0 || m_SolutionChoice == 0);
    std::vector<DesignInstanceBase*> instances;
    m_Design->GetDesignInstances(instances);
    IProject* project = instances.empty() ? m_Design->GetIProject() : instances.front()->GetIProject();
    // A failed command shows its error text if there is one; the dialog then closes with IDOK all
    // the same.
    if (!m_Design->ExecCommand(std::make_unique<CDeleteVariationCmd>(project, m_Design, m_Module, data)) &&
        project) {
      const AString error = project->GetCommandExecutor().GetLastErrorText();
      if (!error.IsEmpty()) AfxMessageBox(error, MB_OK);
    }
  }
  EndDialog(IDOK);
}

// ---- Select Variations

CSelectVariationsDlg::CSelectVariationsDlg(IDesign* design, const std::vector<AString>& variations,
                                           std::vector<AString>* selection, CWnd* parent, int multipleSelection)
    : CDialog(k_TemplateID, parent),
      m_MultipleSelection(multipleSelection),
      m_Design(design),
      m_Variations(variations),
      m_Selection(selection) {
  MapEvent(k_Grid, GRID_EVENT_HEADER_CLICKED,
           [this](const std::vector<long>& args) { m_Grid.OnClickInColumnHeader(args.empty() ? 0 : args[0]); });
}

void CSelectVariationsDlg::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, k_Grid, m_Grid); }

int CSelectVariationsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_Grid.DeleteAllRows();
  if (m_Grid.GetNumColumns() == 0) m_Grid.InsertColumn(0, L"Variation");
  for (size_t i = 0; i < m_Variations.size(); ++i) {
    const long row = m_Grid.AddRow();
    m_Grid.SetCellText(row, 0, m_Variations[i]);
    // Row data keeps the index into m_Variations, since a click in the header can reorder the
    // rows; OnOK maps rows back through it.
    m_Grid.SetRowData(row, static_cast<long>(i));
  }
  m_Grid.FitColumnsInClientRect(m_Grid.GetNumColumns(), 60);
  m_Grid.SetMultipleSelection(m_MultipleSelection != 0);
  // Rows whose variation is already in the caller's selection open selected. The pointer may be
  // null: then nothing is preselected and OnOK stores nothing.
  if (m_Selection)
    for (long row = 0; row < m_Grid.GetNumRows(); ++row)
      for (const AString& chosen : *m_Selection)
        if (chosen == m_Variations[static_cast<size_t>(m_Grid.GetRowData(row))]) {
          m_MultipleSelection ? m_Grid.SelectAdditionalRow(row) : m_Grid.SelectRow(row);
          break;
        }
  m_Resizer.Reset();
  m_Resizer.Add(&m_Grid, 15, CRect(100, 100, 100, 100), L"Grid Control");
  m_Resizer.Add(GetDlgItem(IDOK), 8, CRect(100, 100, 100, 100), L"OK Button");
  GetWindowRect(&m_InitialRect);
  m_Resizer.Layout(m_InitialRect.Width(), m_InitialRect.Height());
  // Set last, because OnSize and OnGetMinMaxInfo may be called earlier, when the resizer and the
  // opening size are not filled in yet.
  m_Initialized = true;
  return 1;
}

void CSelectVariationsDlg::OnOK() {
  if (m_Selection) {
    m_Selection->clear();
    for (long row : m_Grid.GetSelectedRows()) {
      const long index = m_Grid.GetRowData(row);
      // An index out of range is reported and its row skipped, so it never reaches the vector.
      if (!QUO_ASSERT_TEXT(index >= 0 && static_cast<size_t>(index) < m_Variations.size(),
                           "initialRow < mVariations.size()"))
        continue;
      m_Selection->push_back(m_Variations[static_cast<size_t>(index)]);
    }
  }
  EndDialog(IDOK);
}

void CSelectVariationsDlg::OnSize(unsigned type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (!m_Initialized) return;
  m_Resizer.Layout(cx, cy);
  // The column is fitted after the layout, because its width follows the grid's new width.
  m_Grid.FitColumnsInClientRect(m_Grid.GetNumColumns(), 60);
}

void CSelectVariationsDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  if (info && m_Initialized) {
    info->ptMinTrackSize.x = m_InitialRect.Width();
    info->ptMinTrackSize.y = m_InitialRect.Height();
  }
}
