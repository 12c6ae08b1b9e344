/*
 * Runs the dialogs that add traces, edit an expression and choose a trace's sweep points, and
 * registers the factories that make this UI and the host's report manager. The dialogs get
 * solutions, sweeps and titles through the owner, whose customizer, when there is one, takes
 * precedence over the stored sweep data. The add dialog hands its traces to the owner's setup
 * manager while it is open; the other two give their result back only on OK. Typed sweep choices
 * in both places go through BuildSubSweeps.
 */
#include "host/postplinth/ReportSetupUI.h"

#include <algorithm>
#include <cmath>

#include "host/mfc/Dialog.h"
#include "host/plinth/VariableValues.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"

const GUID IID_IReportSetupUIFactory = {0x3c0d5e11, 0x7a41, 0x4f2b, {0x8e, 0x61, 0x2a, 0x90, 0x13, 0x5c, 0x77, 0x02}};

IFactory* GetTsDllFactoryInterface(const AString& libraryName, const GUID& iid) {
  return DoGetDllFactoryInterface(libraryName, iid, GetGlobalIDesktop());
}

IReportSetupUIFactory* GetReportSetupUIFactory() {
  // The cast yields null both when nothing is found and when the factory is of another type, so
  // callers have to handle null.
  return dynamic_cast<IReportSetupUIFactory*>(GetTsDllFactoryInterface(L"reportsetupui", IID_IReportSetupUIFactory));
}

IReportManagerFactory* GetReportManagerFactory() {
  return dynamic_cast<IReportManagerFactory*>(GetTsDllFactoryInterface(L"reportkern", IID_IReportManagerFactory));
}

namespace {

constexpr int kComponentLabel = 1000, kReportTypeList = 1001, kContextList = 1002, kExpressionEdit = 1003,
              kSweepEdit = 1004, kNewTraceButton = 1005;

// The tolerance is relative, to absorb rounding when a shown value is typed back. Near 1e9 the
// bound is 0.001, so a difference of 0.0005 still matches; 0 and 1e-15 differ, as the bound there
// is 1e-27. The exact comparison first also settles two zeros.
bool SameValue(double a, double b) {
  if (a == b) return true;
  return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

// The value text a sweep choice shows.
AString ValueText(const Value& v) { return v.GetValueText(true); }

// The sub-sweeps of `sweeps` for the typed choice `text` (name='value'
// pairs). A named variable takes that value (it must be in its sweep); an
// unnamed one keeps its choice in `current` when given, else a primary sweep
// takes all its values and another its first. False with `error` for a text
// that does not parse, a name that is no sweep or a value not in its sweep.
bool BuildSubSweeps(const std::vector<SweepValues>& sweeps, const AString& text,
                    const std::vector<SubSweepDefinition>* current, std::vector<SubSweepDefinition>& out,
                    AString& error) {
  std::vector<std::pair<AString, AString>> pairs;
  if (!VariableValues::ParseVariationKey(text.Trimmed(), pairs, &error)) {
    if (error.IsEmpty()) error = AString::Formatted(L"'%s' is not a list of name='value' pairs.", text);
    return false;
  }
  // All names are checked before any value is read, so a misspelt variable is reported instead of
  // being silently left out of the choice.
  for (const auto& p : pairs) {
    bool known = false;
    for (const SweepValues& s : sweeps) known = known || s.m_Variable == p.first;
    if (!known) {
      error = AString::Formatted(L"'%s' is not a sweep of this report.", p.first);
      return false;
    }
  }
  // Built aside, so `out` is untouched on failure. The result has one entry per sweep in the order
  // of `sweeps`, whatever order the text uses; a variable found only in `current` drops out.
  std::vector<SubSweepDefinition> result;
  for (const SweepValues& s : sweeps) {
    SubSweepDefinition d;
    d.m_Variable = s.m_Variable;
    auto named = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == s.m_Variable; });
    if (named != pairs.end()) {
      // Parsing starts from the units of the column's first value. An empty column starts without
      // units and ends in the "has no value" error below, as there is nothing to match.
      Value v(s.m_Values.empty() ? Units::kNoUnits : s.m_Values.front().GetUnits());
      AString why;
      if (!v.SetValueText(named->second, &why) || !v.IsValid()) {
        error = AString::Formatted(L"'%s' is not a value of %s: %s", named->second, s.m_Variable, why);
        return false;
      }
      auto it = std::find_if(s.m_Values.begin(), s.m_Values.end(),
                             [&](const Value& sv) { return SameValue(sv.GetValue(), v.GetValue()); });
      if (it == s.m_Values.end()) {
        error = AString::Formatted(L"%s has no value %s.", s.m_Variable, named->second);
        return false;
      }
      // Stores the column's own value and not the parsed one, which may differ by rounding. Kind
      // and mode keep their defaults, so naming a primary sweep narrows it to this single value.
      d.m_Selected = {*it};
    } else if (const SubSweepDefinition* keep = [&]() -> const SubSweepDefinition* {
                 // Null, for no current choice or none for this variable, sends the sweep on to
                 // the default rules below.
                 if (!current) return nullptr;
                 for (const SubSweepDefinition& c : *current)
                   if (c.m_Variable == s.m_Variable) return &c;
                 return nullptr;
               }()) {
      // The whole earlier choice is taken over with its kind and mode, so a selection of several
      // values survives although the text cannot express it.
      d = *keep;
    } else if (s.m_Primary) {
      // With a primary Freq and a Phi of 0 and 1.5708, a text naming neither selects the whole
      // Freq column here and only 0 for Phi in the next branch.
      d.m_Kind = rep::kSubSweepRegularAll;
      d.m_SelectionMode = rep::kSelectAll;
      d.m_Selected = s.m_Values;
    } else if (!s.m_Values.empty()) {
      d.m_Selected = {s.m_Values.front()};
    }
    // Added even when an empty column left nothing selected, so no sweep is missing from the
    // result.
    result.push_back(std::move(d));
  }
  out = std::move(result);
  return true;
}

// The owner's solution manager and the solutions its dialogs offer.
struct OwnerSolutions {
  // The customizer filters last, after the manager's solutions are collected, and is asked even
  // when there is no manager and the list is empty.
  explicit OwnerSolutions(IReportSetupUIOwner* owner) {
    mgr = owner ? dynamic_cast<BaseSolutionManager*>(owner->GetISolutionMgrForReportSetupUI()) : nullptr;
    if (mgr) {
      std::vector<const ISolution*> all;
      mgr->GetSolutions(all);
      for (const ISolution* s : all) ids.push_back(s->GetID());
    }
    if (IReportSetupUICustomizer* c = owner ? owner->GetIReportSetupUICustomizer() : nullptr)
      c->FilterApplicableSolutions(ids);
  }
  // Must apply the same test as FirstID, since the add dialog pairs the two results. With ids 4
  // and 9 and sweep data only for 9, this returns the data of 9 and FirstID returns 9.
  const SolutionSweepData* First() const {
    for (long id : ids)
      if (const SolutionSweepData* d = mgr ? mgr->GetSweepData(id) : nullptr) return d;
    return nullptr;
  }
  long FirstID() const {
    for (long id : ids)
      if (mgr && mgr->GetSweepData(id)) return id;
    return -1;
  }
  BaseSolutionManager* mgr = nullptr;
  std::vector<long> ids;
};

// `owner` must not be null. A customizer replaces the stored sweeps entirely, even when `data` is
// null; with neither, the result is empty.
void GetOwnerSweeps(IReportSetupUIOwner* owner, std::vector<SweepValues>& sweeps, unsigned type, long solution,
                    const SimValueContext& context, const SolutionSweepData* data) {
  sweeps.clear();
  if (IReportSetupUICustomizer* c = owner->GetIReportSetupUICustomizer())
    c->GetSweeps(sweeps, type, solution, context, data);
  else if (data)
    data->FillSweeps(sweeps, type, context);
}

// The add dialog: builds traces and hands them to the owner as they are made.
class CReportSetupAddDialog : public CDialog {
public:
  CReportSetupAddDialog(IReportSetupUIOwner* owner, CWnd* parent)
      : CDialog(kAddTracesDialogID, parent), m_Owner(owner), m_Solutions(owner) {
    // Contexts belong to a report type, so a new type selection has to refill their list.
    MapNotify(kReportTypeList, CBN_SELCHANGE, &CReportSetupAddDialog::FillContexts);
    MapNotify(kNewTraceButton, BN_CLICKED, &CReportSetupAddDialog::OnNewTraces);
  }

  int OnInitDialog() override {
    CDialog::OnInitDialog();
    IReportSetupUICustomizer* c = m_Owner->GetIReportSetupUICustomizer();
    SetWindowText(c ? c->GetTitleForRptSetupDlg() : AString(L"Report"));
    EnsureControl(kComponentLabel, WndKind::Static)->SetWindowText(c ? c->GetComponentTitle() : AString(L"Y"));
    EnsureControl(kExpressionEdit, WndKind::Edit);
    EnsureControl(kSweepEdit, WndKind::Edit);
    EnsureControl(kNewTraceButton, WndKind::Button)->SetWindowText(L"New Trace(s)");
    EnsureControl(IDCANCEL, WndKind::Button)->SetWindowText(L"Close");
    auto* types = dynamic_cast<CComboBox*>(EnsureControl(kReportTypeList, WndKind::ComboBox));
    m_Data = m_Solutions.First();
    m_SolutionID = m_Solutions.FirstID();
    IProductSolutionMgrForReportSetupUI* product = m_Owner->GetIProductSolutionMgrForReportSetupUI();
    if (types && m_Data) {
      for (unsigned t : m_Data->GetReportTypes()) {
        AString name = product ? product->GetReportTypeDisplayName(t) : AString();
        // A product's display name wins over the stored one. The type number goes in as item data
        // at the index AddString returns, so SelectedType does not depend on the text shown.
        int i = types->AddString(name.IsEmpty() ? m_Data->GetReportTypeName(t) : name);
        types->SetItemData(i, t);
      }
      types->SetCurSel(0);
    }
    // Has to follow SetCurSel, because FillContexts reads the selected type.
    FillContexts();
    return 1;
  }

private:
  unsigned SelectedType() const {
    auto* types = dynamic_cast<CComboBox*>(GetDlgItem(kReportTypeList));
    if (!types || types->GetCurSel() < 0) return rep::kNoReportType;
    return static_cast<unsigned>(types->GetItemData(types->GetCurSel()));
  }

  void FillContexts() {
    auto* contexts = dynamic_cast<CComboBox*>(EnsureControl(kContextList, WndKind::ComboBox));
    if (!contexts) return;
    contexts->ResetContent();
    if (m_Data)
      for (const AString& n : m_Data->GetContextNames(SelectedType())) contexts->AddString(n);
    // Selects "None", which GetContextNames puts first for a known type.
    contexts->SetCurSel(0);
  }

  // Every check comes before AddTraces, so a refused entry shows its message and leaves the dialog
  // open with nothing added.
  void OnNewTraces() {
    IReportSetupMgrForReportSetupUI* mgr = m_Owner->GetReportSetupMgr();
    const unsigned type = SelectedType();
    if (!mgr || !m_Data || type == rep::kNoReportType) {
      AfxMessageBox(L"There is no solution to add traces from.", MB_OK | MB_ICONERROR);
      return;
    }
    TracesInfo info;
    info.m_Definition.m_DesignID = mgr->GetDesignID();
    info.m_Definition.m_SolutionID = m_SolutionID;
    // `rt` and `context` are copies. The context must be set back into `rt`, and `rt` into the
    // definition, or the chosen type and context would be lost.
    ReportTypeSolutionDefinition rt = info.m_Definition.GetReportTypeSolutionDefinition();
    rt.m_ReportType = type;
    SimValueContext context = rt.GetSimValueContext();
    const long contextID = m_Data->GetContextID(GetControlText(kContextList), type, 1);
    // Flag 1 makes "None" answer 0, while the context marks no geometry with -1. A context stored
    // with id 12 passes through as 12.
    context.m_GeometryID = contextID == 0 ? -1 : contextID;
    rt.SetSimValueContext(context);
    info.m_Definition.SetReportTypeSolutionDefinition(rt);

    TraceComponent component;
    IReportSetupUICustomizer* c = m_Owner->GetIReportSetupUICustomizer();
    component.m_Name = c ? c->GetComponentTitle() : AString(L"Y");
    // "S11; ;S21" gives two expressions, the blank piece being skipped. Validation receives the
    // definition, so type and context must already be set in it.
    for (const AString& e : GetControlText(kExpressionEdit).TokenizeString(L";")) {
      AString expr = e.Trimmed();
      if (expr.IsEmpty()) continue;
      AString why;
      if (!mgr->ValidateExpression(expr, info.m_Definition, why)) {
        AfxMessageBox(why.IsEmpty() ? AString::Formatted(L"'%s' is not a valid expression.", expr) : why,
                      MB_OK | MB_ICONERROR);
        return;
      }
      component.m_Expressions.push_back(expr);
    }
    if (component.m_Expressions.empty()) {
      AfxMessageBox(L"Enter an expression.", MB_OK | MB_ICONERROR);
      return;
    }
    std::vector<SweepValues> sweeps;
    GetOwnerSweeps(m_Owner, sweeps, type, m_SolutionID, context, m_Data);
    AString why;
    // A new trace has no earlier choice to keep, hence the null: unnamed sweeps take their
    // defaults.
    if (!BuildSubSweeps(sweeps, GetControlText(kSweepEdit), nullptr, info.m_SubSweeps, why)) {
      AfxMessageBox(why, MB_OK | MB_ICONERROR);
      return;
    }
    info.m_Components.push_back(std::move(component));
    std::vector<long> ids;
    mgr->AddTraces(ids, info);
    ++m_Added;
  }

  IReportSetupUIOwner* m_Owner;
  OwnerSolutions m_Solutions;
  const SolutionSweepData* m_Data = nullptr;
  long m_SolutionID = -1;
  int m_Added = 0;
};

// Edits one expression.
class CReportExpressionDialog : public CDialog {
public:
  CReportExpressionDialog(const AString& title, const AString& expression, CWnd* parent)
      : CDialog(kEditExpressionDialogID, parent), m_Title(title), m_Expression(expression) {}
  int OnInitDialog() override {
    CDialog::OnInitDialog();
    SetWindowText(m_Title);
    EnsureControl(kExpressionEdit, WndKind::Edit)->SetWindowText(m_Expression);
    return 1;
  }
  // m_Expression changes only here, so a cancelled dialog still holds the text it was opened with.
  void OnOK() override {
    AString text = GetControlText(kExpressionEdit).Trimmed();
    if (text.IsEmpty()) {
      AfxMessageBox(L"Enter an expression.", MB_OK | MB_ICONERROR);
      return;
    }
    m_Expression = text;
    EndDialog(IDOK);
  }
  AString m_Title;
  AString m_Expression;
};

// Picks one trace's sweep points.
class CReportSweepSelectionDialog : public CDialog {
public:
  CReportSweepSelectionDialog(std::vector<SweepValues> sweeps, std::vector<SubSweepDefinition> current,
                              CWnd* parent)
      : CDialog(kSweepSelectionDialogID, parent), m_Sweeps(std::move(sweeps)), m_Choice(std::move(current)) {}
  int OnInitDialog() override {
    CDialog::OnInitDialog();
    SetWindowText(L"Sweeps");
    AString text;
    for (const SubSweepDefinition& d : m_Choice) {
      bool primary = false;
      for (const SweepValues& s : m_Sweeps) primary = primary || (s.m_Variable == d.m_Variable && s.m_Primary);
      // Only single values of sweeps that are not primary can be written as name='value'. The
      // others are left out of the text and keep their choice on OK, and so does a variable whose
      // pair the user deletes.
      if (primary || d.m_Selected.size() != 1) continue;
      if (!text.IsEmpty()) text += L" ";
      text += d.m_Variable + L"='" + ValueText(d.m_Selected.front()) + L"'";
    }
    EnsureControl(kSweepEdit, WndKind::Edit)->SetWindowText(text);
    return 1;
  }
  void OnOK() override {
    AString why;
    std::vector<SubSweepDefinition> choice;
    // m_Choice is passed as the current choice and the result goes to a separate vector, so a
    // refused text leaves the earlier choice intact for the next try.
    if (!BuildSubSweeps(m_Sweeps, GetControlText(kSweepEdit), &m_Choice, choice, why)) {
      AfxMessageBox(why, MB_OK | MB_ICONERROR);
      return;
    }
    m_Choice = std::move(choice);
    EndDialog(IDOK);
  }
  std::vector<SweepValues> m_Sweeps;
  std::vector<SubSweepDefinition> m_Choice;
};

class HostReportSetupUI : public IReportSetupUI {
public:
  explicit HostReportSetupUI(IReportSetupUIOwner* owner) : m_Owner(owner) {}

  // True means that the dialog ran, not that traces were added; closing it at once also gives
  // true.
  bool DoAddTracesDialog(CWnd* parent) override {
    if (!m_Owner) return false;
    CReportSetupAddDialog dlg(m_Owner, parent);
    return dlg.DoModal() != -1;
  }

  bool DoEditExpressionDialog(AString& expression, long, long, const AString& title, CWnd* parent) override {
    CReportExpressionDialog dlg(title, expression, parent);
    if (dlg.DoModal() != IDOK) return false;
    expression = dlg.m_Expression;
    return true;
  }

  bool DoSweepSelectionDialog(long traceID, long, std::unique_ptr<PointSetDefinition>& pointSet,
                              CWnd* parent) override {
    IReportSetupMgrForReportSetupUI* mgr = m_Owner ? m_Owner->GetReportSetupMgr() : nullptr;
    TraceDefinition trace;
    if (!mgr || !mgr->GetTrace(trace, traceID)) return false;
    OwnerSolutions solutions(m_Owner);
    const long solution = trace.m_Definition.m_SolutionID;
    // Uses the solution the trace itself names, not the first one with data as the add dialog
    // does. `data` may be null here; a customizer can still supply the sweeps.
    const SolutionSweepData* data = solutions.mgr ? solutions.mgr->GetSweepData(solution) : nullptr;
    const ReportTypeSolutionDefinition rt = trace.m_Definition.GetReportTypeSolutionDefinition();
    std::vector<SweepValues> sweeps;
    GetOwnerSweeps(m_Owner, sweeps, rt.m_ReportType, solution, rt.GetSimValueContext(), data);
    CReportSweepSelectionDialog dlg(sweeps, trace.m_PointSet.m_SubSweeps, parent);
    if (dlg.DoModal() != IDOK) return false;
    // The caller's point set is replaced only after OK; every earlier return leaves it as it was.
    auto set = std::make_unique<PointSetDefinition>();
    set->m_SubSweeps = dlg.m_Choice;
    pointSet = std::move(set);
    return true;
  }

private:
  IReportSetupUIOwner* m_Owner;
};

class HostReportSetupUIFactory : public IReportSetupUIFactory {
public:
  AString GetFactoryName() const override { return AString(L"reportsetupui"); }
  std::unique_ptr<IReportSetupUI> CreateReportSetupUI(IReportSetupUIOwner* owner) override {
    return CreateHostReportSetupUI(owner);
  }
};

class HostReportManagerFactory : public IReportManagerFactory {
public:
  AString GetFactoryName() const override { return AString(L"reportkern"); }
  std::unique_ptr<IReportManager> CreateReportManager(IReportManagerOwner* owner) override {
    return CreateHostReportManager(owner);
  }
};

// Registration hands out the addresses of these two objects, so they have static lifetime and stay
// valid for as long as they are registered.
HostReportSetupUIFactory g_SetupUIFactory;
HostReportManagerFactory g_ManagerFactory;

}  // namespace

std::unique_ptr<IReportSetupUI> CreateHostReportSetupUI(IReportSetupUIOwner* owner) {
  return std::make_unique<HostReportSetupUI>(owner);
}

// Names and ids must match those in GetReportSetupUIFactory and GetReportManagerFactory, and those
// in UnregisterReportComponents, or the lookup or removal would miss these entries.
void RegisterReportComponents() {
  RegisterDllFactoryInterface(L"reportsetupui", IID_IReportSetupUIFactory, &g_SetupUIFactory);
  RegisterDllFactoryInterface(L"reportkern", IID_IReportManagerFactory, &g_ManagerFactory);
}

void UnregisterReportComponents() {
  UnregisterDllFactoryInterface(L"reportsetupui", IID_IReportSetupUIFactory);
  UnregisterDllFactoryInterface(L"reportkern", IID_IReportManagerFactory);
}
