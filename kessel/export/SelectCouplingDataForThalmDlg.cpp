/*
 * Lets the user choose a setup, a solution and variable values for a thermal or stress link, then
 * writes them to a coupling file. The constructor collects variations, variables and the solutions
 * usable for each link, and OkToRunDialog tells from these whether there is anything to show.
 * OnInitDialog fills the controls and starts a chain in which the setup selects the solution and
 * the solution loads the sweep points and units. Grid edits are checked cell by cell against
 * m_RowTexts, which holds the last accepted text of each row. OnOK gathers this state, and
 * m_ParameterMode decides whether the grid's values or the variables themselves go into the file.
 */
#include "kessel/export/SelectCouplingDataForThalmDlg.h"

#include <list>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignEditor.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/Project.h"
#include "host/appframe/VariableList.h"
#include "host/mfc/ModalDriver.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Units.h"
#include "host/plinth/VariableValues.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/FileTypes.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMDesignInstanceBase.h"
#include "kessel/solution/SolutionCleanupDialog.h"
#include "kessel/solution/SolutionModule.h"

namespace {

// Item data of the link-type entries: two thermal links and a stress link.
constexpr int k_StressLink = 2;
// OnInitDialog stores each position as item data, so the stress text must stay at index 2 to match
// k_StressLink.
const wchar_t* const k_LinkTypeTexts[] = {L"THALM Thermal", L"THALM Thermal (Flow)", L"THALM Stress"};

EMDesignBase* DesignOf(const EMDesignInstanceBase* instance) { return instance ? instance->GetEMDesign() : nullptr; }

// The global desktop is used only when there is no instance. The result can be null, so callers
// must check it.
QuorraMessageManager* Messages(const EMDesignInstanceBase* instance) {
  IDesktop* desktop = instance ? instance->GetIDesktop() : GetGlobalIDesktop();
  return desktop ? desktop->GetMessageManager() : nullptr;
}

// A text message through the desktop's message manager.
void ShowText(const EMDesignInstanceBase* instance, const AString& text, unsigned style) {
  // Without a desktop or a message manager the text still reaches the user through a plain message
  // box with the same style.
  QuorraMessage m(QuorraMessage::k_Error, 0, 0, 0, 0, AString(), AString(), false);
  m.SetMessageText(text);
  if (QuorraMessageManager* mm = Messages(instance))
    mm->AskUser(m, style);
  else
    AfxMessageBox(text, style);
}

}  // namespace

SelectCouplingDataForThalmDlg::SelectCouplingDataForThalmDlg(const EMDesignInstanceBase* instance,
                                                             bool integrationMode, CWnd* parent)
    : CDialog(IDD, parent),
      m_Instance(instance),
      m_IntegrationMode(integrationMode),
      // The manager only shows and reads cells; it never changes the instance.
      m_GridHandlers(&m_Grid, instance ? instance->GetIProject() : nullptr,
                     const_cast<EMDesignInstanceBase*>(instance)) {
  MapNotify(IDC_SETUP, CBN_SELCHANGE, &SelectCouplingDataForThalmDlg::OnSelectSetup);
  MapNotify(IDC_SOLUTION, CBN_SELCHANGE, &SelectCouplingDataForThalmDlg::OnSelectSolution);
  MapNotify(IDC_SELECT_VARIATION, BN_CLICKED, &SelectCouplingDataForThalmDlg::OnSelectVariation);
  // Both radio buttons share one handler, which reads the resulting mode from the controls instead
  // of relying on which one was clicked.
  MapNotify(IDC_ALLOW_OVERRIDE, BN_CLICKED, &SelectCouplingDataForThalmDlg::OnVariationSelectionPreference);
  MapNotify(IDC_FIX_VALUES, BN_CLICKED, &SelectCouplingDataForThalmDlg::OnVariationSelectionPreference);
  MapEvent(IDC_GRID, GRID_EVENT_CELL_CHANGED, &SelectCouplingDataForThalmDlg::OnCellHasChanged);

  EMDesignBase* design = DesignOf(instance);
  CSolutionModule* module = GetModule();
  // Without a design nothing is collected. Both solution maps stay empty and OkToRunDialog then
  // answers false.
  if (!design) return;
  const CVariableList& locals = design->GetDesignEditor().GetLocalVariables();
  const CVariableList& post = design->GetDesignEditor().GetIndexedVariables();
  // Variations matter only when the design has local variables. Otherwise the list stays empty,
  // and OnInitDialog disables the variation button and both radio buttons.
  if (!locals.empty() && module) {
    VariableValues current;
    instance->GetInstanceVariableValues(current, false);
    module->GetSolvedVariations(false, m_Variations);
    VariableNameSpace ns(1, 1, 0);
    design->SetupVariableNameSpace(ns, false);
    bool haveCurrent = false;
    std::vector<AString> kept;
    for (const AString& key : m_Variations) {
      // A key is kept only if it resolves to exactly as many variables as the design has now. With
      // three local variables, a key that yields two is dropped, and so is one that fails with a
      // negative result.
      VariableValues values;
      if (VariableValues::ResolveVariationKey(key, design->GetDesignEditor().GetVariableServer(), values) !=
          static_cast<int>(locals.size()))
        continue;
      kept.push_back(key);
      if (key == instance->GetCurrentVariationKey()) haveCurrent = true;
    }
    m_Variations = std::move(kept);
    // The current variation is offered even if it has not been solved, so the list has at least
    // one entry after this branch.
    if (!haveCurrent) m_Variations.push_back(instance->GetCurrentVariationKey());
  }
  // The rows: design variables, then post-processing ones (which win a name).
  m_VariableStore.reserve(locals.size() + post.size());
  // Rows hold indexes while the store is being filled. Pointers are taken only once both loops are
  // done, because a growing vector may move its elements.
  std::map<std::wstring, std::pair<size_t, bool>> rows;
  for (const Variable& v : locals.GetEntries()) {
    m_VariableStore.push_back(v);
    rows[v.GetName().str()] = {m_VariableStore.size() - 1, false};
  }
  for (const Variable& v : post.GetEntries()) {
    m_VariableStore.push_back(v);
    // Assigning through the name replaces an earlier entry, so a design variable of the same name
    // stays in the store but no row refers to it.
    rows[v.GetName().str()] = {m_VariableStore.size() - 1, true};
  }
  // From here on m_Variables points into m_VariableStore, so nothing may be added to or removed
  // from the store.
  for (const auto& [name, row] : rows) m_Variables[name] = {&m_VariableStore[row.first], row.second};
  // Setups with solutions for either link.
  if (module) {
    std::vector<const ISimulationSetup*> setups;
    if (const ISolutionMgr* mgr = design->GetISolutionMgr()) mgr->GetSimulationSetups(setups);
    for (const ISimulationSetup* setup : setups) {
      std::vector<ISolution*> thermal, stress;
      module->GetISolutionListForThalmLink(setup, thermal, stress);
      // A setup is entered only if it has at least one solution, so an empty map means the link
      // has nothing to offer. OnInitDialog and OkToRunDialog both rely on that.
      if (!thermal.empty()) m_ThermalSolutions[setup].assign(thermal.begin(), thermal.end());
      if (!stress.empty()) m_StressSolutions[setup].assign(stress.begin(), stress.end());
    }
  }
}

CSolutionModule* SelectCouplingDataForThalmDlg::GetModule() const {
  EMDesignBase* design = DesignOf(m_Instance);
  return design ? design->GetSolutionModule() : nullptr;
}

// To be asked before the dialog is shown: with both maps empty OnInitDialog would delete all three
// link types and leave nothing to choose.
bool SelectCouplingDataForThalmDlg::OkToRunDialog() const {
  if (!m_ThermalSolutions.empty() || !m_StressSolutions.empty()) return true;
  ShowText(m_Instance, LoadEMString(18068), MB_OK);
  return false;
}

// Goes by item data, not position, because entries may have been deleted: with stress solutions
// only, the stress entry sits at position 0 but still carries 2. Both thermal entries give the
// same key, and so does having no selection.
AString SelectCouplingDataForThalmDlg::GetLinkTypeKey() const {
  const int sel = m_LinkTypeCombo.GetCurSel();
  const long data = sel >= 0 ? static_cast<long>(m_LinkTypeCombo.GetItemData(sel)) : 0;
  return data == k_StressLink ? AString(k_ThalmStressKey) : AString(k_ThalmThermalKey);
}

// Follows the current selection of the link-type combo, so that combo must be filled and selected
// before this is called.
const SelectCouplingDataForThalmDlg::SolutionMap& SelectCouplingDataForThalmDlg::GetLinkSolutions() const {
  return GetLinkTypeKey() == AString(k_ThalmStressKey) ? m_StressSolutions : m_ThermalSolutions;
}

void SelectCouplingDataForThalmDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_SOLUTION, m_SolutionCombo);
  DDX_Control(dx, IDC_SETUP, m_SetupCombo);
  DDX_Control(dx, IDC_START, m_StartCombo);
  DDX_Control(dx, IDC_STOP, m_StopCombo);
  DDX_Control(dx, IDC_LINK_TYPE, m_LinkTypeCombo);
  DDX_Control(dx, IDC_GRID, m_Grid);
  // The radio group 5198 (0: overridable) / 5197 (1: fixed).
  if (dx->m_bSaveAndValidate) {
    // If neither button is checked the mode keeps its previous value.
    if (GetCheck(IDC_ALLOW_OVERRIDE)) m_ParameterMode = 0;
    else if (GetCheck(IDC_FIX_VALUES)) m_ParameterMode = 1;
  } else {
    // The first two arguments are the ends of the id range to clear, so the lower id, 5197, comes
    // first. Any mode other than 0 is shown as fixed.
    CheckRadioButton(IDC_FIX_VALUES, IDC_ALLOW_OVERRIDE, m_ParameterMode == 0 ? IDC_ALLOW_OVERRIDE : IDC_FIX_VALUES);
  }
}

int SelectCouplingDataForThalmDlg::OnInitDialog() {
  // The base call runs the data exchange that binds the control members, so no combo or grid may
  // be used before it.
  CDialog::OnInitDialog();
  ModifyStyle(0, WS_THICKFRAME);
  // Texts that the dialog resource already supplies are kept, and only an empty list is filled.
  if (m_LinkTypeCombo.GetCount() == 0)
    for (const wchar_t* text : k_LinkTypeTexts) m_LinkTypeCombo.AddString(text);
  // Set while all entries are still in place, so each keeps its number when the deletions below
  // shift positions.
  for (int i = 0; i < 3 && i < m_LinkTypeCombo.GetCount(); ++i) m_LinkTypeCombo.SetItemData(i, i);
  // Deletion runs from the highest index down. Removing entry 0 first would move the others, and
  // the next index would hit the wrong one.
  if (m_StressSolutions.empty()) m_LinkTypeCombo.DeleteString(2);
  if (m_ThermalSolutions.empty()) {
    m_LinkTypeCombo.DeleteString(1);
    m_LinkTypeCombo.DeleteString(0);
  }
  // Must come before the setups are listed, because GetLinkSolutions reads this selection.
  m_LinkTypeCombo.SetCurSel(0);

  for (const auto& [setup, solutions] : GetLinkSolutions()) {
    const int at = m_SetupCombo.AddString(setup->GetName());
    m_SetupCombo.SetItemDataPtr(at, const_cast<ISimulationSetup*>(setup));
  }
  m_SetupCombo.SetCurSel(0);
  // Selecting an entry from code sends no CBN_SELCHANGE, so the handler is called directly to fill
  // the solutions.
  OnSelectSetup();

  m_Grid.DeleteAllRows();
  m_GridHandlers.RemoveAllHandlers();
  m_RowTexts.clear();
  for (const auto& [name, entry] : m_Variables) {
    const long row = m_Grid.AddRow();
    const Value& value = entry.first->GetValue();
    m_Grid.SetCellText(row, k_NameColumn, AString(name));
    ShowRowValue(row, value);
    // Read back from the grid after the value has been shown, so a rejected edit restores the text
    // exactly as the grid displays it.
    m_RowTexts.push_back(m_Grid.GetCellText(row, k_ValueColumn));
    m_Grid.SetCheckValue(row, k_PostColumn, entry.second ? 1 : 0);
    // A value that depends on other variables is not edited here, so its whole row is disabled.
    // OnSelectVariation passes over the same rows.
    if (!value.IsConstant())
      for (int c = 0; c < m_Grid.GetNumColumns(); ++c) m_Grid.EnableCell(row, c, false);
  }
  m_Grid.EnableColumn(k_NameColumn, false);
  m_Grid.EnableColumn(k_PostColumn, false);
  for (int c = 0; c < m_Grid.GetNumColumns(); ++c) m_Grid.SetColumnWidth(c, m_Grid.GetIdealColumnWidth(c) + 4);

  if (m_Variations.empty())
    for (int id : {IDC_SELECT_VARIATION, IDC_FIX_VALUES, IDC_ALLOW_OVERRIDE})
      if (CWnd* w = GetDlgItem(id)) w->EnableWindow(false);

  for (int id : {IDC_START, IDC_STOP, IDC_START_LABEL, IDC_STOP_LABEL, IDC_INTEGRATION_GROUP})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(m_IntegrationMode ? SW_SHOW : SW_HIDE);
  // Without the integration fields, the controls below move up into their place. If the
  // integration group starts at 100 and the variation group at 180, d is 80: a variation group 200
  // high then starts at 100 with height 280, and its bottom edge stays at 380.
  if (!m_IntegrationMode) {
    CWnd* integration = GetDlgItem(IDC_INTEGRATION_GROUP);
    CWnd* variation = GetDlgItem(IDC_VARIATION_GROUP);
    if (integration && variation) {
      CRect gi, gv;
      integration->GetWindowRect(&gi);
      variation->GetWindowRect(&gv);
      const int d = gv.top - gi.top;
      for (int id : {IDC_VARIATION_GROUP, IDC_GRID})
        if (CWnd* w = GetDlgItem(id)) {
          CRect r;
          w->GetWindowRect(&r);
          w->MoveWindow(r.left, r.top - d, r.Width(), r.Height() + d);
        }
      // These three keep their height and only move, unlike the group and the grid, which also
      // take up the freed space.
      for (int id : {IDC_SELECT_VARIATION, IDC_FIX_VALUES, IDC_ALLOW_OVERRIDE})
        if (CWnd* w = GetDlgItem(id)) {
          CRect r;
          w->GetWindowRect(&r);
          w->MoveWindow(r.left, r.top - d, r.Width(), r.Height());
        }
    }
  }
  UpdateData(false);
  // The controls are registered only after the shift above, when they have reached their final
  // places. The reset keeps a second initialisation from adding them twice.
  m_Resizer.Reset();
  m_Resizer.Add(GetDlgItem(IDC_GRID), 15, CRect(100, 100, 100, 100), L"grid");
  m_Resizer.Add(GetDlgItem(IDC_VARIATION_GROUP), 15, CRect(100, 100, 100, 100), L"groupbox");
  m_Resizer.Add(GetDlgItem(IDC_SELECT_VARIATION), 2, CRect(100, 100, 100, 100), L"sel");
  m_Resizer.Add(GetDlgItem(IDOK), 520, CRect(100, 100, 100, 100), L"ok");
  m_Resizer.Add(GetDlgItem(IDCANCEL), 520, CRect(100, 100, 100, 100), L"cancel");
  // The size at opening becomes the smallest size the user can drag the window to, through
  // OnGetMinMaxInfo.
  CRect me;
  GetWindowRect(&me);
  m_MinSize[0] = me.Width();
  m_MinSize[1] = me.Height();
  return 1;
}

void SelectCouplingDataForThalmDlg::ShowRowValue(long row, const Value& value) {
  // The kind the value measures: that of its unit, else of what it evaluates
  // to (a variable's value may carry its unit in its text only).
  int kind = Units::GetUnitKind(value.GetUnits());
  double si = 0;
  int evaluated = Units::kNoUnit;
  // The evaluated kind is accepted only if its default unit is a known one. Otherwise the row
  // stays without a unit kind.
  if (kind == Units::kNoUnit && value.Evaluate(si, nullptr, nullptr, &evaluated) && Units::GetUnitDef(Units::GetDefaultUnits(evaluated)))
    kind = evaluated;
  m_GridHandlers.AddHandler(row, k_ValueColumn, k_UnitColumn, kind, value);
  // Works through the handler added just before, so the two calls cannot be swapped.
  m_GridHandlers.HandlePropertyControlEdits(row, k_ValueColumn);
}

void SelectCouplingDataForThalmDlg::OnSelectSetup() {
  const int sel = m_SetupCombo.GetCurSel();
  if (sel < 0) return;
  auto* setup = static_cast<const ISimulationSetup*>(m_SetupCombo.GetItemDataPtr(sel));
  // Choosing the same setup again changes nothing, so the chosen solution and its points are kept.
  if (!setup || setup == m_Setup) return;
  m_Setup = setup;
  AString shown;
  // The name must be read before the list is cleared. If the new setup has a solution of the same
  // name it is selected again below, otherwise the first one is.
  if (m_SolutionCombo.GetCurSel() >= 0) m_SolutionCombo.GetLBText(m_SolutionCombo.GetCurSel(), shown);
  m_SolutionCombo.ResetContent();
  const SolutionMap& map = GetLinkSolutions();
  auto it = map.find(setup);
  // A setup missing from the current link's map leaves the list empty, and OnSelectSolution then
  // works with a null solution.
  if (it != map.end())
    for (const ISolution* s : it->second) {
      const int at = m_SolutionCombo.AddString(s->GetName());
      m_SolutionCombo.SetItemDataPtr(at, const_cast<ISolution*>(s));
    }
  const int again = shown.empty() ? -1 : m_SolutionCombo.FindStringExact(-1, shown);
  m_SolutionCombo.SetCurSel(again >= 0 ? again : 0);
  OnSelectSolution();
}

void SelectCouplingDataForThalmDlg::OnSelectSolution() {
  const int sel = m_SolutionCombo.GetCurSel();
  const ISolution* solution = sel >= 0 ? static_cast<const ISolution*>(m_SolutionCombo.GetItemDataPtr(sel)) : nullptr;
  if (solution == m_Solution) return;
  m_Solution = solution;
  // Cleared first, so that points of the previous solution cannot remain when there is no module
  // to ask.
  m_Points.clear();
  if (CSolutionModule* module = GetModule()) {
    std::list<double> points;
    module->GetSweepsForThalmLink(m_Solution, GetLinkTypeKey(), points, m_Units);
    m_Points.assign(points.begin(), points.end());
  }
  // The points are loaded in either mode because OnOK writes them. Only the start and stop lists
  // belong to integration.
  if (!m_IntegrationMode) return;
  const int full = Units::GetFullUnitType(m_Units, Units::kNoUnit);
  const int kind = Units::GetUnitDef(full) ? Units::GetUnitKind(full) : Units::kNoUnit;
  const int display = kind == Units::kTime ? Units::kSecond : kind == Units::kFrequency ? Units::kHertz : Units::kNoUnits;
  m_StartCombo.ResetContent();
  m_StopCombo.ResetContent();
  for (double p : m_Points) {
    const AString text = Value(Units::ConvertToSI(Units::ConvertFromSI(p, display), full), full).GetValueText(true);
    m_StartCombo.AddString(text);
    m_StopCombo.AddString(text);
  }
  // The whole range is preselected. With a single point both lists stand at 0, and with none both
  // have no selection; OnOK refuses either, since start must lie before stop.
  m_StartCombo.SetCurSel(0);
  m_StopCombo.SetCurSel(m_StopCombo.GetCount() - 1);
}

void SelectCouplingDataForThalmDlg::OnVariationSelectionPreference() {
  // Brings m_ParameterMode up to date from the radio buttons before it is used. The grid can be
  // edited only in mode 1, where OnOK takes its values.
  UpdateData(true);
  m_Grid.EnableWindow(m_ParameterMode == 1);
  if (CWnd* w = GetDlgItem(IDC_SELECT_VARIATION)) w->EnableWindow(m_ParameterMode == 1 && !m_Variations.empty());
}

void SelectCouplingDataForThalmDlg::OnSelectVariation() {
  EMDesignBase* design = DesignOf(m_Instance);
  if (!design) return;
  std::vector<AString> chosen;
  CSelectVariationsDlg dlg(design, m_Variations, &chosen, this, 0);
  dlg.DoModal();
  // The choice is judged by the list, not by the dialog's result: an empty list leaves the grid as
  // it is.
  if (chosen.empty()) return;
  VariableNameSpace ns(1, 1, 0);
  design->SetupVariableNameSpace(ns, false);
  VariableValues values;
  // Only a failed resolution stops here. A key with fewer variables than the grid has rows will
  // do, since values are matched by name.
  if (VariableValues::ResolveVariationKey(chosen.front(), design->GetDesignEditor().GetVariableServer(), values) < 0)
    return;
  for (long row = 0; row < m_Grid.GetNumRows(); ++row) {
    const AString name = m_Grid.GetCellText(row, k_NameColumn);
    auto it = m_Variables.find(name.str());
    const Value* v = values.GetVariable(name);
    // A row keeps what it shows if the variation does not contain its variable or if the variable
    // is defined by an expression.
    if (!v || it == m_Variables.end() || !it->second.first->GetValue().IsConstant()) continue;
    ShowRowValue(row, *v);
    // Kept in step with the grid. Otherwise a later rejected edit would bring back the value from
    // before the variation was chosen.
    if (row < static_cast<long>(m_RowTexts.size())) m_RowTexts[row] = m_Grid.GetCellText(row, k_ValueColumn);
  }
  for (int c = 0; c < m_Grid.GetNumColumns(); ++c) m_Grid.SetColumnWidth(c, m_Grid.GetIdealColumnWidth(c) + 4);
}

bool SelectCouplingDataForThalmDlg::OnValidateCell(long row, long column, const AString& text) {
  // The text is parsed into a scratch value, so checking it changes neither the grid nor the
  // variables.
  Value v(Units::kNoUnits);
  AString error;
  if (v.SetValueText(text, Units::kNoUnits, &error)) return true;
  if (QuorraMessageManager* mm = Messages(m_Instance)) {
    // A message that is already queued is shown as it is, instead of adding a second one for the
    // same entry.
    if (!mm->HasQueuedMessages()) {
      QuorraMessage m(QuorraMessage::k_Error, 0, 0, 0, 0, AString(), AString(), false);
      m.SetMessageText(error.empty() ? AString::Formatted(L"'%s' is not a valid value.", text) : error);
      mm->PostQuorraMessage(m);
    }
    mm->ShowQueuedMessages(MB_ICONERROR, AString());
  }
  return false;
}

void SelectCouplingDataForThalmDlg::OnCellHasChanged(long row, long column) {
  // The last test also skips a row that OnInitDialog has added but not yet recorded in m_RowTexts.
  if (row < 0 || row >= m_Grid.GetNumRows() || row >= static_cast<long>(m_RowTexts.size())) return;
  if (column != k_ValueColumn && column != k_UnitColumn) return;
  const AString text = m_Grid.GetCellText(row, k_ValueColumn);
  // The first of two checks: here the text only has to parse. The value cell is checked after a
  // change of unit too, because the pair must still make sense together.
  if (!OnValidateCell(row, column, text)) {
    m_Grid.SetCellText(row, k_ValueColumn, m_RowTexts[row]);
    return;
  }
  // The row must read as a number of its kind in the unit it shows (a text
  // naming variables, or a unit of another kind, does not).
  Value read;
  AString error;
  if (!m_GridHandlers.GetValue(row, read, error)) {
    ShowText(m_Instance, error, MB_OK | MB_ICONERROR);
    m_Grid.SetCellText(row, k_ValueColumn, m_RowTexts[row]);
    return;
  }
  // A text naming its own unit moves that unit into the unit cell; a new
  // unit keeps the number.
  m_GridHandlers.HandlePropertyControlEdits(row, k_ValueColumn);
  // Recorded only after both checks have passed and the unit has been moved out, so the text to
  // restore is the one the cell finally shows.
  m_RowTexts[row] = m_Grid.GetCellText(row, k_ValueColumn);
}

void SelectCouplingDataForThalmDlg::OnSize(unsigned type, int cx, int cy) {
  ModifyStyle(0, WS_THICKFRAME);
  m_Resizer.Layout(cx, cy);
}

void SelectCouplingDataForThalmDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  if (info) info->ptMinTrackSize = CPoint{m_MinSize[0], m_MinSize[1]};
}

// Builds the path from the project's directory and its name without extension, then adds the
// project extension. Directory C:/work and name amp give C:\work\amp followed by that extension.
// Without a directory only the file name is returned, and without a project an empty text.
AString SelectCouplingDataForThalmDlg::GetProjectPath() const {
  IProject* project = m_Instance ? m_Instance->GetIProject() : nullptr;
  if (!project) return AString();
  const AString dir = project->GetDirectory();
  AString path = (dir.empty() ? AString() : LongFileName::MakeItDirectory(dir)) +
                 LongFileName(project->GetName()).NameWOExt() + GetFileExtension(k_FileTypeProject);
  path.Replace(L"/", L"\\");
  return path;
}

void SelectCouplingDataForThalmDlg::OnOK() {
  // Fetches the radio button choice into m_ParameterMode, which the rest of this method depends
  // on.
  UpdateData(true);
  const AString link = GetLinkTypeKey();
  // Equal positions are refused as well, so an integration range spans at least two points.
  if (m_IntegrationMode && m_StartCombo.GetCurSel() >= m_StopCombo.GetCurSel()) {
    AfxMessageBox(LoadEMString(18097), MB_OK);
    return;
  }
  if (!m_Solution) {
    ShowText(m_Instance, LoadEMString(18068), MB_OK);
    return;
  }
  ThalmCouplingData data;
  data.m_ProjectPath = GetProjectPath();
  CFileDialog save(false, k_ThalmFileExtension, AString(), 0x2 | 0x4, k_ThalmFileFilter, nullptr);
  // Cancelling the file dialog leaves everything as it was, and the user can go on choosing.
  if (save.DoModal() != IDOK) return;
  EMDesignBase* design = DesignOf(m_Instance);
  data.m_SolutionLabel = AString::Formatted(L"%s:%s", design ? design->GetName() : AString(), m_Solution->GetName());
  data.m_ProductName = design && design->GetFactory() ? design->GetFactory()->GetFactoryName() : AString();
  data.m_ParameterMode = m_ParameterMode;
  data.m_LinkTypeKey = link;
  data.m_IntegrationMode = m_IntegrationMode;
  data.m_Points = m_Points;
  data.m_Units = m_Units;
  // These indexes have a meaning only in integration mode, since OnSelectSolution does not fill
  // the two lists otherwise.
  data.m_StartIndex = m_StartCombo.GetCurSel();
  data.m_StopIndex = m_StopCombo.GetCurSel();
  // The values the grid shows, for the variables of its rows.
  std::vector<Variable> shown;
  shown.reserve(m_Variables.size());
  // Mode 1 fixes the values, so they are written as one variation key built from the grid. In mode
  // 0 the variables themselves are passed on.
  if (m_ParameterMode == 1) {
    VariableValues values;
    for (long row = 0; row < m_Grid.GetNumRows(); ++row) {
      const AString name = m_Grid.GetCellText(row, k_NameColumn);
      auto it = m_Variables.find(name.str());
      if (it == m_Variables.end()) continue;
      // The number in the unit the row shows; a row that reads no value (a
      // variable defined by others, shown as its expression) keeps its own.
      Value v(Units::kNoUnits);
      AString error;
      if (!m_GridHandlers.GetValue(row, v, error)) v = it->second.first->GetValue();
      values.SetVariable(name, v);
    }
    data.m_VariationKey = values.GetVariationKey(true);
  } else {
    data.m_Variables = m_Variables;
  }
  if (CSolutionModule* module = GetModule()) {
    std::list<AString> volumes, surfaces;
    module->GetModelObjectsForThalmLink(link, volumes, surfaces);
    data.m_Volumes.insert(data.m_Volumes.end(), volumes.begin(), volumes.end());
    data.m_Surfaces.insert(data.m_Surfaces.end(), surfaces.begin(), surfaces.end());
    // Feedback belongs to one particular variation, so it is looked up only for a thermal link
    // with fixed values. The variation key must already have been built above.
    if (m_ParameterMode == 1 && link == AString(k_ThalmThermalKey))
      data.m_HasFeedback = module->GetThermalFeedbackDropboxPath(m_Solution, data.m_VariationKey, data.m_FeedbackDirectory);
  }
  std::string error;
  if (!WriteThalmCouplingFile(save.GetPathName(), data, error)) {
    ShowText(m_Instance,
             AString::Formatted(L"The coupling file %s was not written: %s", save.GetPathName(),
                                AString::FromUtf8(error)),
             MB_OK | MB_ICONERROR);
    return;
  }
  // Set only after a successful write, so a failed attempt leaves the name of the last good file
  // in place.
  m_LastFile = save.GetPathName();
}
