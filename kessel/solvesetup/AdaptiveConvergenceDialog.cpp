/*
 * Moves the convergence choice of one expression from public members into controls and back. The
 * delta value has two editing paths, chosen once in OnInitDialog by the value's unit type: a plain
 * number exchanged through m_PlainDelta, or a CPropEditHandler in m_Units that works the edit and
 * the unit list. From then on, whether m_Units is null tells which path is in use. m_DeltaValue is
 * written back by OnOK alone, after the input was accepted, whereas the other settings follow the
 * controls on each option click.
 */
#include "kessel/solvesetup/AdaptiveConvergenceDialog.h"

#include "host/viewassets/PropEditHandler.h"

namespace {
constexpr int kUse = 4041, kAbsolute = 4042, kRelative = 4043, kDeltaEdit = 4044, kPercentEdit = 4045,
              kPercentLabel = 4046, kUnitList = 5194;
}  // namespace

CAdaptiveConvergenceDialog::CAdaptiveConvergenceDialog(CWnd* parent) : CDialog(IDD, parent) {
  for (int id : {kUse, kAbsolute, kRelative}) MapNotify(id, BN_CLICKED, &CAdaptiveConvergenceDialog::OnConvergenceOption);
  MapNotify(kUnitList, CBN_SELCHANGE, &CAdaptiveConvergenceDialog::OnDeltaCtrls);
  MapNotify(kDeltaEdit, EN_KILLFOCUS, &CAdaptiveConvergenceDialog::OnDeltaCtrls);
}

CAdaptiveConvergenceDialog::~CAdaptiveConvergenceDialog() = default;

void CAdaptiveConvergenceDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, kUse, m_UseForConvergence);
  DDX_Radio(dx, kAbsolute, m_Relative);
  DDX_Text(dx, kPercentEdit, m_PercentDelta);
  // With a unit the handler owns edit 4044.
  if (!m_Units) DDX_Text(dx, kDeltaEdit, m_PlainDelta);
}

int CAdaptiveConvergenceDialog::OnInitDialog() {
  const int result = CDialog::OnInitDialog();
  // The base call has filled the controls while m_Units was still null, so the edit holds
  // m_PlainDelta's initial 0 until one of these branches puts the real delta there.
  if (m_DeltaValue.GetUnitType() == Units::kNoUnit) {
    m_PlainDelta = m_DeltaValue.GetValue();
    UpdateData(false);
  } else {
    m_Units = std::make_unique<CPropEditHandler>(GetDlgItem(kUnitList), GetDlgItem(kDeltaEdit),
                                                 m_DeltaValue.GetUnitType(), m_Project, m_Instance, nullptr, true,
                                                 false, false);
    m_Units->UpdatePropertyControls(m_DeltaValue);
  }
  EnableByRules();
  return result;
}

void CAdaptiveConvergenceDialog::EnableByRules() {
  // Reads the controls first, so the rules see the click just made and not the members' old
  // values.
  if (!UpdateData(true)) return;
  const bool use = m_UseForConvergence != 0;
  auto enable = [&](int id, bool on) {
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(on);
  };
  enable(kAbsolute, use);
  enable(kRelative, use);
  // m_Relative is the index within the radio group that starts at kAbsolute: 0 opens the delta
  // edit and unit list, 1 the percent edit and label.
  enable(kDeltaEdit, use && m_Relative == 0);
  enable(kUnitList, use && m_Relative == 0);
  enable(kPercentEdit, use && m_Relative == 1);
  enable(kPercentLabel, use && m_Relative == 1);
  if (CWnd* list = GetDlgItem(kUnitList)) list->ShowWindow(m_DeltaValue.GetUnitType() != Units::kNoUnit ? SW_SHOW : SW_HIDE);
}

void CAdaptiveConvergenceDialog::OnConvergenceOption() { EnableByRules(); }

void CAdaptiveConvergenceDialog::OnDeltaCtrls() {
  if (m_Units) m_Units->HandlePropertyControlEdits(nullptr);
}

void CAdaptiveConvergenceDialog::OnOK() {
  if (!UpdateData(true)) return;
  if (m_Units) {
    // Parsed into a local that starts with the old units, so a refused entry leaves m_DeltaValue
    // as it was.
    Value v(m_DeltaValue.GetUnits());
    if (!m_Units->GetPropertyValueFromControls(v, false)) {
      // A limit that is not a value of the unit's kind: the dialog stays open.
      AfxMessageBox(L"Please enter a valid value.", MB_OK);
      return;
    }
    m_DeltaValue = v;
  } else {
    m_DeltaValue = Value(m_PlainDelta, m_DeltaValue.GetUnits());
  }
  EndDialog(IDOK);
}
