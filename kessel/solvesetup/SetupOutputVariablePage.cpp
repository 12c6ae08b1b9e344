/*
 * Edits a list of output expressions in a grid, on a working copy of the caller's cache.
 * Initialize must come first, since it takes the copy and the helpers that the rest relies on.
 * Activating the page checks the items and fills the grid, the button and cell handlers change
 * items and rows together, and leaving the page writes the copy back. The page also answers the
 * report dialogs, which refer to an item by its trace ID and add items through AddTraces. Row
 * number and item index must stay equal throughout.
 */
#include "kessel/solvesetup/SetupOutputVariablePage.h"

#include <algorithm>

#include "host/appframe/DesignInstance.h"
#include "host/appframe/MessageHandler.h"
#include "host/plinth/Assert.h"
#include "host/plinth/Id.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/VariableValues.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewassets/PropEditHandler.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/solvesetup/AdaptiveConvergenceDialog.h"
#include "plinthutils/BaseMath.h"

namespace {

constexpr int kGrid = 4034, kAdd = 4035, kRemove = 4036, kRemoveAll = 4037, kEdit = 4038, kNoSolution = 4039;
constexpr int kGroup = 5188, kConstantRadio = 5189, kStepsRadio = 5190, kUnitList = 5191, kDeltaEdit = 5192,
              kStepsEdit = 5193;
constexpr int kTitleCol = 0, kExpressionCol = 1, kContextCol = 2, kIntrinsicsCol = 3, kConvergenceCol = 4;
constexpr wchar_t kCacheKey[] = L"ExpressionCache";

// A name as the cache stores it: every character that is not an ASCII
// letter or digit becomes "_".
AString SanitisedName(const AString& text) {
  // For example "dB(S11)" becomes "dB_S11_". Different texts can end up the same, so callers still
  // have to check the result for duplicates.
  std::wstring s = text.str();
  for (wchar_t& c : s)
    if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))) c = L'_';
  return AString(s);
}

// `number` in `units` as a Value of that unit.
Value NumberIn(double number, int units) { return Value(Units::ConvertToSI(number, units), units); }

// A copy of `context` marked as the expression cache's.
SimValueContext CacheContext(const SimValueContext& context) {
  // The mark goes on a copy, so the context stored in an item never carries it.
  SimValueContext c = context;
  c.SetValue(kCacheKey, Value(1.0, Units::kNoUnits));
  return c;
}

}  // namespace

CSetupOutputVariablePage::CSetupOutputVariablePage() : CPropertyPage(IDD) {
  MapNotify(kAdd, BN_CLICKED, &CSetupOutputVariablePage::OnAdd);
  MapNotify(kEdit, BN_CLICKED, &CSetupOutputVariablePage::OnEdit);
  MapNotify(kRemove, BN_CLICKED, &CSetupOutputVariablePage::OnRemove);
  MapNotify(kRemoveAll, BN_CLICKED, &CSetupOutputVariablePage::OnRemoveAll);
  // Both radios lead to SyncControls, which first reads the new choice from the dialog and then
  // enables the matching fields.
  MapNotify(kConstantRadio, BN_CLICKED, &CSetupOutputVariablePage::SyncControls);
  MapNotify(kStepsRadio, BN_CLICKED, &CSetupOutputVariablePage::SyncControls);
  // The unit handler takes a typed delta and a unit change as they come.
  MapNotify(kUnitList, CBN_SELCHANGE, [this] {
    // The handler exists only when the time step is shown, hence the test here and in the next
    // route.
    if (m_UnitHandler) m_UnitHandler->HandlePropertyControlEdits(nullptr);
  });
  MapNotify(kDeltaEdit, EN_KILLFOCUS, [this] {
    if (m_UnitHandler) m_UnitHandler->HandlePropertyControlEdits(nullptr);
  });
  MapEvent(kGrid, GRID_EVENT_SELECTION_CHANGED, &CSetupOutputVariablePage::OnSelectionHasChanged);
  MapEvent(kGrid, GRID_EVENT_CELL_HAS_CHANGED, &CSetupOutputVariablePage::OnCellHasChanged);
  // This grid reports a press of a button cell as a button event of its own.
  MapEvent(kGrid, GRID_EVENT_BUTTON_CLICKED, &CSetupOutputVariablePage::OnCellHasChanged);
}

CSetupOutputVariablePage::~CSetupOutputVariablePage() = default;

void CSetupOutputVariablePage::Initialize(ExpressionCache& cache, IMessageHandler* messageHandler,
                                          IDesignInstance* instance, long solutionID,
                                          IExpressionCacheScriptHelper* scriptHelper, long optionFlags) {
  m_ScriptHelper = scriptHelper;
  m_MessageHandler = messageHandler;
  m_SolutionID = solutionID;
  m_Options = optionFlags;
  m_Instance = instance;
  // The pointer is kept until OnKillActive writes through it, so the caller's cache must outlive
  // the page.
  m_CallerCache = &cache;
  // All edits go to this copy; the caller sees none of them until the page is left successfully.
  m_Cache = cache;
  // The option can only switch the relative default on. It changes the working copy, so it reaches
  // the caller on write-back even if the user edits nothing.
  if (m_Options & kRelativeConvergenceByDefault) m_Cache.mUseRelativeConvergence = 1;
  EMDesignBase* design = GetDesign();
  m_Outputs.SetList(design ? &design->GetOutputVariables() : nullptr);
  IReportSetupUIFactory* factory = GetReportSetupUIFactory();
  m_ReportSetupUI = factory ? factory->CreateReportSetupUI(this) : nullptr;
}

// Gives null both when there is no instance and when the design is of another type, so each caller
// has to test the result.
EMDesignBase* CSetupOutputVariablePage::GetDesign() const {
  return m_Instance ? dynamic_cast<EMDesignBase*>(m_Instance->GetIDesign()) : nullptr;
}

BaseSolutionManager* CSetupOutputVariablePage::GetISolutionManagerForReports() {
  EMDesignBase* d = GetDesign();
  return d ? d->GetSolutionManager() : nullptr;
}

const BaseSolutionManager* CSetupOutputVariablePage::GetISolutionManagerForReports() const {
  EMDesignBase* d = GetDesign();
  return d ? d->GetSolutionManager() : nullptr;
}

ISolutionMgr* CSetupOutputVariablePage::GetISolutionMgrForReportSetupUI() { return GetISolutionManagerForReports(); }

IProductSolutionMgrForReportSetupUI* CSetupOutputVariablePage::GetIProductSolutionMgrForReportSetupUI() {
  return m_ScriptHelper ? m_ScriptHelper->GetProductSolutionMgr() : nullptr;
}

// This is the instance the page was opened with, whereas GetDesignID uses the design's first
// instance; the two can differ.
long CSetupOutputVariablePage::GetDesignInstanceID() const {
  auto* base = dynamic_cast<const DesignInstanceBase*>(m_Instance);
  return base ? static_cast<long>(base->GetInstanceID()) : -1;
}

long CSetupOutputVariablePage::GetDesignID() const {
  // The design is known to reports by its first instance.
  EMDesignBase* d = GetDesign();
  if (!d) return -1;
  std::vector<IDesignInstance*> instances;
  d->GetInstances(instances);
  auto* first = instances.empty() ? nullptr : dynamic_cast<const DesignInstanceBase*>(instances.front());
  return first ? static_cast<long>(first->GetInstanceID()) : -1;
}

IReportManager* CSetupOutputVariablePage::GetReportManager() {
  // Made on first use and then kept. If the factory is missing nothing is stored, so the next call
  // tries, and asserts, again.
  if (!m_ReportManager) {
    IReportManagerFactory* factory = GetReportManagerFactory();
    if (!QUO_ASSERT_TEXT(factory, "mRptMgrFactory")) return nullptr;
    m_ReportManager = factory->CreateReportManager(this);
  }
  return m_ReportManager.get();
}

SimValueContext CSetupOutputVariablePage::DefaultContext() { return SimValueContext(3, 0, 2, 0, 1.0, 1.0, 0.0, 0.0); }

void CSetupOutputVariablePage::PostError(int number, int helpId, const AString& argument) {
  // Without a handler the message is dropped, but the callers still remove the item or restore the
  // cell.
  if (!m_MessageHandler) return;
  QuorraMessage msg(QuorraMessage::k_Error, 30000, number, helpId, 6, AString(), AString(), false);
  msg.AddArg(argument, 0);
  m_MessageHandler->AddQuorraMessage(msg);
}

// ---- Dialog ----

void CSetupOutputVariablePage::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kGrid, m_Grid);
  DDX_Control(dx, kGroup, m_TimeStepGroup);
  DDX_Control(dx, kConstantRadio, m_ConstantRadio);
  DDX_Control(dx, kStepsRadio, m_StepsRadio);
  DDX_Control(dx, kDeltaEdit, m_DeltaEdit);
  DDX_Control(dx, kUnitList, m_DeltaUnits);
  DDX_Control(dx, kStepsEdit, m_StepsEdit);
  // The step count and the radio choice are exchanged directly with the working copy, so every
  // UpdateData(true) changes it. The constant delta is not exchanged here; the unit handler reads
  // it when the page is left.
  DDX_Text(dx, kStepsEdit, m_Cache.mNumberSolveSteps);
  // Index 0 is the constant time step and 1 the number of steps, which is what SyncControls tests.
  DDX_Radio(dx, kConstantRadio, m_Cache.mUsingNumSolveSteps);
}

int CSetupOutputVariablePage::OnInitDialog() {
  // The base call attaches the control members through DoDataExchange, so it must come before the
  // resizer and the unit handler use them.
  CDialog::OnInitDialog();
  CRect rect;
  GetWindowRect(&rect);
  // The size the page opens with becomes the smallest size that OnGetMinMaxInfo allows.
  m_MinWidth = rect.Width();
  m_MinHeight = rect.Height();

  m_Resizer.Reset();
  const CRect all(100, 100, 100, 100);
  m_Resizer.Add(&m_Grid, 15, all, AString());
  for (CWnd* w : std::initializer_list<CWnd*>{&m_TimeStepGroup, &m_ConstantRadio, &m_StepsRadio, &m_DeltaEdit,
                                               &m_StepsEdit, &m_DeltaUnits})
    m_Resizer.Add(w, 8, all, AString());
  for (int id : {kAdd, kEdit, kRemove, kRemoveAll}) m_Resizer.Add(GetDlgItem(id), 520, all, AString());

  if (m_Options & kShowTimeStep) {
    m_TimeStepGroup.SetWindowText(L"Evaluation Time Step");
    IProject* project = m_Instance ? m_Instance->GetIProject() : nullptr;
    m_UnitHandler = std::make_unique<CPropEditHandler>(&m_DeltaUnits, &m_DeltaEdit, 6, project, m_Instance, nullptr,
                                                       true, false, false);
    // Shows the cached delta in the edit box and unit list that the handler was just given.
    m_UnitHandler->UpdatePropertyControls(m_Cache.mConstantDelta);
  } else {
    // No unit handler is made on this path, and its absence is what makes OnKillActive leave the
    // cached delta as it was.
    for (CWnd* w : std::initializer_list<CWnd*>{&m_TimeStepGroup, &m_ConstantRadio, &m_StepsRadio, &m_DeltaEdit,
                                                 &m_StepsEdit, &m_DeltaUnits})
      w->ShowWindow(SW_HIDE);
  }
  return 1;
}

void CSetupOutputVariablePage::OnSize(unsigned type, int cx, int cy) {
  CPropertyPage::OnSize(type, cx, cy);
  // A size message can arrive before the grid is attached to its window; there is nothing to lay
  // out then.
  if (m_Grid.GetSafeHwnd()) {
    m_Resizer.Layout(cx, cy);
    // Columns are fitted after the layout, because they depend on the grid's new width.
    m_Grid.FitColumnsInClientRect(m_Grid.GetNumColumns(), 30);
  }
}

void CSetupOutputVariablePage::OnGetMinMaxInfo(MINMAXINFO* info) {
  if (!info) return;
  info->ptMinTrackSize.x = m_MinWidth;
  info->ptMinTrackSize.y = m_MinHeight;
}

void CSetupOutputVariablePage::SyncControls() {
  // The controls are read first, so the choices below follow the radio the user has just clicked.
  UpdateData(true);
  // Without a solution the note takes the place of the grid and the four buttons; with one it is
  // the other way round.
  const bool noSolution = m_SolutionID == id::invalidID;
  if (CWnd* note = GetDlgItem(kNoSolution)) note->ShowWindow(noSolution ? SW_SHOW : SW_HIDE);
  m_Grid.ShowWindow(noSolution ? SW_HIDE : SW_SHOW);
  for (int id : {kAdd, kEdit, kRemove, kRemoveAll})
    if (CWnd* b = GetDlgItem(id)) b->ShowWindow(noSolution ? SW_HIDE : SW_SHOW);
  if (!noSolution) {
    const bool selected = SelectedRow() >= 0;
    GetDlgItem(kRemove)->EnableWindow(selected);
    GetDlgItem(kEdit)->EnableWindow(selected);
    // Remove All depends on the number of rows, not on the selection, so handlers that add or
    // delete rows have to call this method afterwards.
    GetDlgItem(kRemoveAll)->EnableWindow(m_Grid.GetNumRows() > 0);
  }
  // Only the fields of the chosen way to give the time step accept input: delta and unit for the
  // constant step, the count otherwise.
  const bool constant = m_Cache.mUsingNumSolveSteps == 0;
  m_DeltaEdit.EnableWindow(constant);
  m_DeltaUnits.EnableWindow(constant);
  m_StepsEdit.EnableWindow(!constant);
}

void CSetupOutputVariablePage::OnSelectionHasChanged(long, long) { SyncControls(); }

long CSetupOutputVariablePage::SelectedRow() const {
  // With several rows selected, the first one reported is the one that Edit and Remove act on; -1
  // means no selection.
  std::vector<long> rows = m_Grid.GetSelectedRows();
  return rows.empty() ? -1 : rows.front();
}

// ---- Activation ----

int CSetupOutputVariablePage::OnSetActive() {
  // For an invalid solution the items are neither checked nor shown, so none of them is dropped
  // and they go back to the caller unchanged.
  if (m_SolutionID != id::invalidID) FillGrid();
  SyncControls();
  return CPropertyPage::OnSetActive();
}

void CSetupOutputVariablePage::ApplyColumnStates() {
  m_Grid.EnableColumn(kIntrinsicsCol, true);
  // Hiding and enabling follow separate options, so the convergence column can be visible but
  // closed to editing.
  m_Grid.HideColumn(kConvergenceCol, (m_Options & kShowConvergence) == 0);
  m_Grid.EnableColumn(kConvergenceCol, (m_Options & kEnableConvergence) != 0);
}

void CSetupOutputVariablePage::FillGrid() {
  const BaseSolutionManager* mgr = GetISolutionManagerForReports();
  // Fetched again on each fill and before the loop, since the context lookup, the menus and the
  // sweeps below all read it.
  m_SweepData = mgr ? mgr->GetSweepData(m_SolutionID) : nullptr;
  // The helper is told the solution before it is asked for units; OnKillActive sets it back to the
  // invalid ID.
  if (m_ScriptHelper) m_ScriptHelper->SetSolutionID(static_cast<std::int32_t>(m_SolutionID));
  // Read before any rows are added or deleted, so that the same row can be selected again at the
  // end.
  const long selected = SelectedRow();
  EMDesignBase* design = GetDesign();

  size_t n = 0;
  // `n` moves on only when an item is kept. If the second of three items is erased at n = 1, the
  // third slides to index 1 and is handled next, in row 1.
  while (n < m_Cache.size()) {
    ExpressionCacheItem& item = m_Cache[n];
    if (item.mReportType == ExpressionCacheItem::k_UnknownReportType) {
      unsigned type = item.mReportType;
      // An item whose report type is still unknown must get one here, because contexts and sweeps
      // are looked up by type. If that fails, the item is reported and removed.
      if (!design || !design->GetOutputVariableReportType(m_SolutionID, item.mExpression, type)) {
        PostError(186, 30037, item.mTitle);
        m_Cache.erase(m_Cache.begin() + static_cast<long>(n));
        continue;
      }
      item.mReportType = type;
    }
    // An item without a script helper stays without a context; the code that reads contexts then
    // falls back to DefaultContext().
    if (!item.mContext && item.mScriptHelper) item.mContext = new SimValueContext(DefaultContext());
    // Only a named context is looked up; with an empty name the item keeps the geometry ID it has.
    if (!item.mContextName.IsEmpty()) {
      const long context =
          m_SweepData ? m_SweepData->GetContextID(item.mContextName, item.mReportType, 1) : id::invalidID;
      // Missing sweep data also ends here, so an item with a named context is then reported and
      // removed.
      if (context == id::invalidID) {
        PostError(187, 30036, item.mTitle);
        m_Cache.erase(m_Cache.begin() + static_cast<long>(n));
        continue;
      }
      if (item.mContext) item.mContext->m_GeometryID = context;
    }
    // Must come before ShowItem, which displays the rewritten intrinsics.
    NormaliseIntrinsics(item);
    // A limit without a unit takes the unit of its expression and keeps its number: 2 becomes 2 mm
    // for an expression in mm, not a converted amount.
    if (item.mMaxConvergeValue.GetUnits() == Units::kNoUnits && m_ScriptHelper) {
      ExpressionUnitRecord units;
      if (m_ScriptHelper->GetExpressionUnits(item, units) && units.units != Units::kNoUnits)
        item.mMaxConvergeValue = NumberIn(item.mMaxConvergeValue.GetValue(), units.units);
    }
    const long row = static_cast<long>(n);
    // Rows from an earlier fill are reused, and a row is added only once those run out; surplus
    // rows are deleted after the loop.
    if (row >= m_Grid.GetNumRows()) m_Grid.AddRow();
    ShowItem(row, item);
    ++n;
  }
  while (m_Grid.GetNumRows() > static_cast<long>(m_Cache.size())) m_Grid.DeleteRow(m_Grid.GetNumRows() - 1);
  ApplyColumnStates();
  m_Grid.FitColumnsInClientRect(m_Grid.GetNumColumns(), 30);
  // With no earlier selection the first row is chosen. If row 4 was selected and only three items
  // remain, no row is selected here.
  const long reselect = selected >= 0 ? selected : 0;
  if (reselect < static_cast<long>(m_Cache.size())) m_Grid.SelectRow(reselect);
}

void CSetupOutputVariablePage::ShowItem(long row, ExpressionCacheItem& item) {
  m_Grid.SetCellText(row, kTitleCol, item.mTitle);
  m_Grid.SetCellText(row, kExpressionCol, item.mExpression);
  // The expression cannot be typed over in the grid; it changes through OnEdit, which also checks
  // the units.
  m_Grid.EnableCell(row, kExpressionCol, false);
  AString text, menu;
  GetContexts(item, text, menu);
  // The menu is one comma-separated string; an empty one gives an empty choice list instead of
  // being split.
  m_Grid.SetComboCell(row, kContextCol, menu.IsEmpty() ? std::vector<AString>{} : menu.TokenizeString(L","), text);
  m_Grid.SetCellText(row, kContextCol, text);
  // "None" is only what the cell shows; the item itself keeps an empty string.
  m_Grid.SetCellText(row, kIntrinsicsCol, item.mIntrinsics.IsEmpty() ? AString(L"None") : item.mIntrinsics);
  m_Grid.SetCellText(row, kConvergenceCol, GetConvergenceText(item));
}

AString CSetupOutputVariablePage::GetConvergenceText(const ExpressionCacheItem& item) {
  // An item not used for convergence shows "None" even if it has limits. A relative limit of 2.5
  // shows as "2.5 %", and an absolute one as its value with unit.
  if (!item.mIsConvergence) return AString(L"None");
  if (item.mUseRelativeConvergence == 1) return AString::Formatted(L"%g %%", item.mMaxConvergenceDelta);
  return item.mMaxConvergeValue.GetValueText(true);
}

void CSetupOutputVariablePage::GetContexts(const ExpressionCacheItem& item, AString& text, AString& menu) {
  // The query runs on a marked copy of the item's context, or of the default one, so the item
  // itself is not altered.
  const SimValueContext context = CacheContext(item.mContext ? *item.mContext : DefaultContext());
  DesignSolutionDefinition definition;
  definition.m_DesignID = GetDesignID();
  definition.m_SolutionID = m_SolutionID;
  ReportTypeSolutionDefinition rt;
  rt.m_ReportType = item.mReportType;
  rt.SetSimValueContext(context);
  definition.SetReportTypeSolutionDefinition(rt);

  // One context-dependent quantity is enough to take "None" off the menu. If the quantities cannot
  // be found, this stays false and "None" is still offered.
  bool contextRequired = false;
  IReportManager* mgr = GetReportManager();
  const IPostprocessingExpInterrogator* interrogator = mgr ? mgr->GetPostprocessingExpInterrogator() : nullptr;
  std::vector<AString> quantities;
  if (interrogator && m_SweepData && interrogator->GetQuantities(item.mExpression, definition, quantities))
    for (const AString& q : quantities)
      if (m_SweepData->IsContextDependent(q)) {
        contextRequired = true;
        break;
      }

  menu.Empty();
  text = AString(L"None");
  // Without sweep data the caller gets the text "None" and an empty menu.
  if (!m_SweepData) return;
  for (const AString& name : m_SweepData->GetContextNames(item.mReportType)) {
    if (contextRequired && name.CompareNoCase(L"None") == 0) continue;
    if (!menu.IsEmpty()) menu += L",";
    menu += name;
  }
  // The text follows the geometry ID in the context, not the menu, so it can show a context that
  // the menu does not offer.
  const AString name = m_SweepData->GetContextName(context.m_GeometryID);
  if (!name.IsEmpty()) text = name;
}

// Rewrites the intrinsics to hold one value for each sweep that is not primary. Say Freq and Phase
// are such sweeps and the text sets Freq to 1GHz and Old to 3: Freq keeps its value, Phase gets
// the first value of its sweep, and Old is dropped.
void CSetupOutputVariablePage::NormaliseIntrinsics(ExpressionCacheItem& item) {
  VariableValues designVars;
  if (m_Instance) m_Instance->GetInstanceVariableValues(designVars, true);
  VariableValues resolved;
  // Text that cannot be resolved counts as empty, so each variable then starts from its first
  // sweep value.
  if (VariableValues::ResolveVariationKey(item.mIntrinsics, &designVars, resolved) < 0) resolved.clear();
  std::vector<SweepValues> sweeps;
  const SimValueContext context = item.mContext ? *item.mContext : DefaultContext();
  GetSweeps(sweeps, item.mReportType, m_SolutionID, context, m_SweepData ? m_SweepData->GetDesignDataExtractor() : nullptr);
  VariableValues values;
  for (size_t i = 0; i < sweeps.size(); ++i) {
    const SweepValues& s = sweeps[i];
    // The primary sweep gets no fixed value; GetTrace selects its whole range instead.
    if (m_ScriptHelper && m_ScriptHelper->IsPrimarySweep(s.m_Variable, static_cast<int>(i))) continue;
    if (const Value* v = resolved.GetVariable(s.m_Variable)) {
      values.SetVariable(s.m_Variable, *v);
    } else if (QUO_ASSERT_TEXT(!s.m_Values.empty(), "dcol != 0 && dcol->GetCount() > 0")) {
      values.SetVariable(s.m_Variable, Value(s.m_Values.front().GetValue(), Units::kNoUnits));
    }
  }
  item.mIntrinsics = values.GetVariationKey();
}

int CSetupOutputVariablePage::OnKillActive() {
  // Returning 0 keeps the page active, so the user can correct the input that could not be read.
  if (!UpdateData(true)) return 0;
  // Everything is read before the caller's cache is written.
  Value delta = m_Cache.mConstantDelta;
  // The delta is read into a local, and a bad entry returns before the caller's cache has been
  // touched.
  if (m_UnitHandler && !m_UnitHandler->GetPropertyValueFromControls(delta, true)) {
    if (m_MessageHandler)
      m_MessageHandler->AddErrorText(
          AString::Formatted(L"'%s' is not a valid time step.", m_DeltaEdit.GetWindowText()));
    return 0;
  }
  if (m_CallerCache) {
    *m_CallerCache = m_Cache;
    // Assigned after the copy, which would otherwise put the working copy's delta in place of the
    // one just read.
    if (m_UnitHandler) m_CallerCache->mConstantDelta = delta;
  }
  if (m_ScriptHelper) m_ScriptHelper->SetSolutionID(id::invalidID);
  return CPropertyPage::OnKillActive();
}

// ---- Buttons ----

void CSetupOutputVariablePage::OnAdd() {
  if (m_ReportSetupUI) m_ReportSetupUI->DoAddTracesDialog(this);
  // Rows appended by AddTraces affect which buttons can be used, so the states are worked out
  // again.
  SyncControls();
}

void CSetupOutputVariablePage::OnEdit() {
  const long row = SelectedRow();
  // Edit also needs the report dialogs; without them the click does nothing.
  if (row < 0 || row >= static_cast<long>(m_Cache.size()) || !m_ReportSetupUI) return;
  ExpressionCacheItem& item = m_Cache[static_cast<size_t>(row)];
  // The dialog works on a local string, so cancelling leaves the item's expression as it was.
  AString expression = item.mExpression;
  if (!m_ReportSetupUI->DoEditExpressionDialog(expression, item.mTraceID, item.mTraceID, item.mTitle, this)) return;
  item.mExpression = expression;
  ExpressionUnitRecord units;
  // A limit in the old unit has no meaning for the new expression. It restarts at 1 in the new
  // unit and convergence is switched off, so the user has to choose it again.
  if (m_ScriptHelper && m_ScriptHelper->GetExpressionUnits(item, units) &&
      units.units != item.mMaxConvergeValue.GetUnits()) {
    item.mMaxConvergeValue = NumberIn(1.0, units.units);
    item.mIsConvergence = false;
  }
  // The changed expression gets a new trace ID, so lookups by the old ID no longer find this item.
  item.mTraceID = m_ScriptHelper ? m_ScriptHelper->GetNewTraceID() : id::invalidID;
  // Fills the whole grid again, which also renews the contexts and intrinsics that depend on the
  // expression. A fill can erase items, so `item` must not be used after this.
  OnSetActive();
}

void CSetupOutputVariablePage::OnRemove() {
  const long row = SelectedRow();
  if (row < 0 || row >= static_cast<long>(m_Cache.size())) return;
  // The row's own item: rows and items stay in step.
  m_Cache.erase(m_Cache.begin() + row);
  // Deleted together with the item; otherwise every later row would point at the wrong item.
  m_Grid.DeleteRow(row);
  SyncControls();
}

void CSetupOutputVariablePage::OnRemoveAll() {
  m_Cache.clear();
  m_Grid.DeleteAllRows();
  // With no rows left, this disables Edit, Remove and Remove All.
  SyncControls();
}

// ---- Cells ----

void CSetupOutputVariablePage::OnCellHasChanged(long row, long column) {
  if (row < 0 || row >= static_cast<long>(m_Cache.size())) return;
  ExpressionCacheItem& item = m_Cache[static_cast<size_t>(row)];
  switch (column) {
    case kTitleCol: {
      // The name is converted before it is checked, so typing "a b" clashes with another item
      // called "a_b".
      const AString name = SanitisedName(m_Grid.GetCellText(row, kTitleCol));
      AString reason;
      bool usedByOther = false;
      // The item's own row is skipped, so entering its present title again is not a clash.
      for (size_t i = 0; i < m_Cache.size(); ++i)
        if (static_cast<long>(i) != row && QuorraNameServer::CompareNames(m_Cache[i].mTitle, name) == 0)
          usedByOther = true;
      // Validity is tested before duplicates, so a bad name gives one message only. In both
      // failing cases the cell goes back to the stored title.
      if (!m_Cache.IsNameValid(name, reason)) {
        if (m_MessageHandler) m_MessageHandler->AddErrorText(reason);
        m_Grid.SetCellText(row, kTitleCol, item.mTitle);
      } else if (usedByOther) {
        PostError(185, 30035, name);
        m_Grid.SetCellText(row, kTitleCol, item.mTitle);
      } else {
        item.mTitle = name;
        // The cell shows the name as stored, so that it finds its item.
        m_Grid.SetCellText(row, kTitleCol, name);
      }
      break;
    }
    case kContextCol: {
      const AString name = m_Grid.GetCellText(row, kContextCol);
      const long context = m_SweepData ? m_SweepData->GetContextID(name, item.mReportType, 1) : id::invalidID;
      // An unknown context leaves the item alone, and the cell returns to the text of the context
      // it still has.
      if (context == id::invalidID) {
        AString text, menu;
        GetContexts(item, text, menu);
        m_Grid.SetCellText(row, kContextCol, text);
        break;
      }
      if (!item.mContext && item.mScriptHelper) item.mContext = new SimValueContext(DefaultContext());
      if (item.mContext) item.mContext->m_GeometryID = context;
      break;
    }
    case kIntrinsicsCol: {
      std::unique_ptr<PointSetDefinition> pointSet;
      // A cancelled dialog, or one that returns no point set, leaves cell and item unchanged.
      if (!m_ReportSetupUI || !m_ReportSetupUI->DoSweepSelectionDialog(item.mTraceID, item.mTraceID, pointSet, this) ||
          !pointSet)
        break;
      // Trimming removes the blank that IntrinsicsText leaves after the last pair.
      const AString text = IntrinsicsText(pointSet->m_SubSweeps).Trimmed();
      m_Grid.SetCellText(row, kIntrinsicsCol, text.IsEmpty() ? AString(L"None") : text);
      // The item stores the plain text, empty if nothing was chosen, while the cell shows "None"
      // for that case.
      item.mIntrinsics = text;
      item.mTraceID = m_ScriptHelper ? m_ScriptHelper->GetNewTraceID() : id::invalidID;
      break;
    }
    case kConvergenceCol: {
      // The dialog edits copies of the four convergence settings, and they return to the item only
      // on OK.
      CAdaptiveConvergenceDialog dlg(nullptr);
      dlg.m_UseForConvergence = item.mIsConvergence ? 1 : 0;
      dlg.m_Relative = item.mUseRelativeConvergence;
      dlg.m_PercentDelta = item.mMaxConvergenceDelta;
      dlg.m_DeltaValue = item.mMaxConvergeValue;
      dlg.m_Project = m_Instance ? m_Instance->GetIProject() : nullptr;
      dlg.m_Instance = m_Instance;
      if (dlg.DoModal() != IDOK) break;
      item.mIsConvergence = dlg.m_UseForConvergence != 0;
      item.mUseRelativeConvergence = dlg.m_Relative;
      item.mMaxConvergenceDelta = dlg.m_PercentDelta;
      item.mMaxConvergeValue = dlg.m_DeltaValue;
      m_Grid.SetCellText(row, kConvergenceCol, GetConvergenceText(item));
      break;
    }
    default:
      break;
  }
}

// ---- The report owner ----

AString CSetupOutputVariablePage::IntrinsicsText(const std::vector<SubSweepDefinition>& subSweeps) {
  AString text;
  for (size_t i = 0; i < subSweeps.size(); ++i) {
    const SubSweepDefinition& d = subSweeps[i];
    // The primary sweep is left out, as in NormaliseIntrinsics, because it is not held at a single
    // value.
    if (m_ScriptHelper && m_ScriptHelper->IsPrimarySweep(d.m_Variable, static_cast<int>(i))) continue;
    // Only a regular sweep with exactly one selected value can be written as a pair; others are
    // reported and skipped.
    if (!QUO_ASSERT_TEXT(d.IsRegular() && d.m_SelectionMode == rep::kSelectValues && d.m_Selected.size() == 1, "0"))
      continue;
    // Two sweeps give, for example, "Freq='1GHz' Phase='0deg' ", with a blank after each pair.
    text += d.m_Variable + L"='" + d.m_Selected.front().GetValueText(true) + L"' ";
  }
  return text;
}

bool CSetupOutputVariablePage::AddTraces(std::vector<long>&, const TracesInfo& info) {
  if (info.m_Components.empty()) return false;
  // Worked out once, since all components of the request share the same sweeps.
  const AString intrinsics = IntrinsicsText(info.m_SubSweeps);
  const ReportTypeSolutionDefinition rt = info.m_Definition.GetReportTypeSolutionDefinition();
  for (const TraceComponent& component : info.m_Components) {
    // An item holds a single expression, so a component with none or several is passed over.
    if (component.m_Expressions.size() != 1) continue;
    // New items start with the working copy's relative setting and percentage, including a default
    // switched on by Initialize.
    ExpressionCacheItem item(m_ScriptHelper, m_Cache.mUseRelativeConvergence, m_Cache.mMaxConvergenceDelta);
    item.mExpression = component.m_Expressions.front();
    if (m_ScriptHelper) item.mContext = new SimValueContext(rt.GetSimValueContext());
    item.mReportType = rt.m_ReportType;
    // The title comes from the expression and is made unique within the cache. Items are added one
    // at a time, so two equal expressions in one request also get different titles.
    item.mTitle = m_Cache.GetUniqueName(SanitisedName(item.mExpression), kUniqueIndexWhenTaken);
    item.mTraceID = m_ScriptHelper ? m_ScriptHelper->GetNewTraceID() : id::invalidID;
    item.mIntrinsics = intrinsics;
    ExpressionUnitRecord units;
    // The absolute limit starts at 1 in the expression's unit; if the unit is unknown, the item's
    // initial limit stays.
    if (m_ScriptHelper && m_ScriptHelper->GetExpressionUnits(item, units) && units.units != Units::kNoUnits)
      item.mMaxConvergeValue = NumberIn(1.0, units.units);
    // The item is moved into the cache, so the code below uses m_Cache.back() and not `item`.
    m_Cache.push_back(std::move(item));
    // Item and row are both appended at the end, which keeps their numbers equal provided they
    // were equal before.
    const long row = m_Grid.AddRow();
    ShowItem(row, m_Cache.back());
    ApplyColumnStates();
    m_Grid.SelectRow(row);
  }
  m_Grid.FitColumnsInClientRect(m_Grid.GetNumColumns(), 30);
  return false;
}

// The pointer leads into the cache, so it must not be kept across an insertion or removal.
ExpressionCacheItem* CSetupOutputVariablePage::ItemOfTrace(long traceID) {
  for (ExpressionCacheItem& item : m_Cache)
    if (item.mTraceID == traceID) return &item;
  return nullptr;
}

// Describes an item as a report trace: its solution, type, context and expression, followed by a
// selection for each sweep variable. False means that no item has this trace ID.
bool CSetupOutputVariablePage::GetTrace(TraceDefinition& definition, long traceID) {
  ExpressionCacheItem* item = ItemOfTrace(traceID);
  if (!item) return false;
  const SimValueContext context = CacheContext(item->mContext ? *item->mContext : DefaultContext());
  definition.m_Definition.m_DesignID = GetDesignID();
  definition.m_Definition.m_SolutionID = m_SolutionID;
  ReportTypeSolutionDefinition rt;
  rt.m_ReportType = item->mReportType;
  rt.SetSimValueContext(context);
  definition.m_Definition.SetReportTypeSolutionDefinition(rt);
  definition.m_Components.push_back(item->mExpression);

  std::vector<SweepValues> sweeps;
  GetSweeps(sweeps, item->mReportType, m_SolutionID, context,
            m_SweepData ? m_SweepData->GetDesignDataExtractor() : nullptr);
  VariableValues designVars;
  if (m_Instance) m_Instance->GetInstanceVariableValues(designVars, true);
  VariableValues resolved;
  // Read in the same way as in NormaliseIntrinsics, so unreadable text leaves each sweep at its
  // default choice.
  if (VariableValues::ResolveVariationKey(item->mIntrinsics, &designVars, resolved) < 0) resolved.clear();
  std::vector<SubSweepDefinition> subSweeps;
  for (SweepValues& s : sweeps) {
    // Index 0 stands if the intrinsics do not name the variable or its value matches none in the
    // sweep. With values 0, 90 and 180 and an intrinsic of 90, the index becomes 1.
    s.m_Selected = 0;
    if (const Value* v = resolved.GetVariable(s.m_Variable))
      for (size_t i = 0; i < s.m_Values.size(); ++i)
        if (AreDoublesEqual_G(v->GetValue(), s.m_Values[i].GetValue(), 1e-14, 0)) {
          s.m_Selected = static_cast<int>(i);
          break;
        }
    SubSweepDefinition d;
    d.m_Variable = s.m_Variable;
    // The primary sweep passes on all its values, and any other passes on just the selected one.
    if (s.m_Primary) {
      d.m_Kind = rep::kSubSweepRegularAll;
      d.m_SelectionMode = rep::kSelectAll;
      d.m_Selected = s.m_Values;
    } else if (!s.m_Values.empty()) {
      d.m_Selected = {s.m_Values[static_cast<size_t>(s.m_Selected)]};
    }
    subSweeps.push_back(std::move(d));
  }
  // Without a report manager the point set is left as it came, and the call still succeeds.
  if (IReportManager* mgr = GetReportManager()) mgr->CreatePointsetDefinition(subSweeps, definition.m_PointSet);
  return true;
}

bool CSetupOutputVariablePage::GetReport(ReportDefinition& definition, long traceID) {
  // Reset before the lookup, so an unknown trace ID leaves a blank definition and not old
  // contents.
  definition = ReportDefinition();
  definition.m_Flag = 0;
  ExpressionCacheItem* item = ItemOfTrace(traceID);
  if (!item) return false;
  if (m_ScriptHelper) m_ScriptHelper->GetReportName(item->mReportType, definition.m_Name);
  definition.m_ReportType = item->mReportType;
  return true;
}

void CSetupOutputVariablePage::GetSelectedTraceIDs(std::map<unsigned, std::vector<long>>& ids) {
  const long row = SelectedRow();
  if (row < 0 || row >= static_cast<long>(m_Cache.size())) return;
  const ExpressionCacheItem& item = m_Cache[static_cast<size_t>(row)];
  // Any list already in the map for this report type is replaced. With no valid row selected the
  // map is not touched.
  ids[item.mReportType] = {item.mTraceID};
}

bool CSetupOutputVariablePage::CreateReportAndAddTraces(const ReportDefinition&, const TracesInfo&,
                                                        std::vector<long>&) {
  // This page only keeps a list of expressions and creates no reports, so a call here is reported
  // and refused.
  QUO_ASSERT_TEXT(false, "0");
  return false;
}

bool CSetupOutputVariablePage::ApplyContextAndSweepsToSelectedTraces(std::unique_ptr<DesignSolutionDefinition>,
                                                                     std::unique_ptr<PointSetDefinition>) {
  // Refused without any change; an item's sweeps are edited through its intrinsics cell.
  return false;
}

bool CSetupOutputVariablePage::CreatePointsetDefinition(const std::vector<SubSweepDefinition>& subSweeps,
                                                        PointSetDefinition& pointSet) {
  IReportManager* mgr = GetReportManager();
  // This and the three calls below pass the question to the report manager. Without one they
  // answer false, which a caller cannot tell from a real refusal.
  return mgr && mgr->CreatePointsetDefinition(subSweeps, pointSet);
}

bool CSetupOutputVariablePage::ValidateExpression(const AString& expression, const DesignSolutionDefinition& definition,
                                                  AString& error) {
  IReportManager* mgr = GetReportManager();
  return mgr && mgr->ValidateExpression(expression, definition, error);
}

bool CSetupOutputVariablePage::GetFirstNestedFunctionAndQuantityIfNested(const AString& expression, AString& function,
                                                                         AString& quantity) {
  IReportManager* mgr = GetReportManager();
  return mgr && mgr->GetFirstNestedFunctionAndQuantityIfNested(expression, function, quantity);
}

bool CSetupOutputVariablePage::IsContextValid(const DesignSolutionDefinition& definition) {
  IReportManager* mgr = GetReportManager();
  return mgr && mgr->IsContextValid(definition);
}

const IPostprocessingExpInterrogator* CSetupOutputVariablePage::GetPostprocessingExpInterrogator() {
  IReportManager* mgr = GetReportManager();
  // Null when there is no report manager, so callers must test it, as GetContexts does.
  return mgr ? mgr->GetPostprocessingExpInterrogator() : nullptr;
}

void CSetupOutputVariablePage::GetSweeps(std::vector<SweepValues>& sweeps, unsigned reportType, long,
                                         const SimValueContext& context, const IDesignDataExtractor* extractor) {
  // Cleared first, so without an extractor the list is empty: NormaliseIntrinsics then sets no
  // variables and GetTrace adds no sub-sweeps.
  sweeps.clear();
  // GetTrace passes a context that is already marked; marking it again only sets the same key to
  // the same value.
  if (extractor) extractor->FillSweeps(sweeps, reportType, CacheContext(context));
}
