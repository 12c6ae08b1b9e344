/*
 * Fills the unit list once at construction, then carries a value between a Value object and the
 * two controls. The controls hold the state: no copy of the value is kept, so each read parses the
 * edit text again. Reading and handling edits both go through ReadControls, which settles whether
 * the typed unit or the chosen one counts.
 */
#include "host/viewassets/PropEditHandler.h"

#include "host/mfc/Wnd.h"
#include "host/viewassets/PropList.h"

CPropEditHandler::CPropEditHandler(CWnd* unitList, CWnd* edit, int unitType, IProject* project,
                                   IDesignInstance* instance, void*, bool allowExpressions, bool, bool)
    : m_UnitList(unitList),
      m_Combo(dynamic_cast<CComboBox*>(unitList)),
      m_Edit(edit),
      m_UnitType(unitType),
      m_Project(project),
      m_Instance(instance),
      m_AllowExpressions(allowExpressions) {
  // A null list, or a window that is no combo box, leaves m_Combo null; bare numbers are then read
  // without a unit.
  if (!m_Combo) return;
  m_Combo->ResetContent();
  if (unitType == Units::kNoUnit) return;
  for (int u : Units::GetUnitsOfKind(unitType)) m_Combo->AddString(Units::GetUnitString(u));
  SelectUnits(Units::GetDefaultUnits(unitType));
}

int CPropEditHandler::GetSelectedUnits() const {
  if (!m_Combo || m_Combo->GetCurSel() < 0) return -1;
  return Units::GetFullUnitType(m_Combo->GetSelectedText(), m_UnitType);
}

bool CPropEditHandler::SelectUnits(int units) {
  if (!m_Combo) return false;
  return m_Combo->SelectString(-1, Units::GetUnitString(units)) >= 0 &&
         m_Combo->GetSelectedText() == Units::GetUnitString(units);
}

void CPropEditHandler::UpdatePropertyControls(const Value& value) {
  if (!m_Edit) return;
  // A value without a unit, or with one of another kind, leaves the list's selection as it stands.
  const bool hasUnit = value.GetUnits() != Units::kNoUnits && value.GetUnitType() == m_UnitType;
  if (value.IsConstant()) {
    m_Edit->SetWindowText(value.GetValueText(false));
    if (hasUnit) SelectUnits(value.GetUnits());
    return;
  }
  m_Edit->SetWindowText(value.GetText());
  if (hasUnit) SelectUnits(value.GetUnits());
}

bool CPropEditHandler::ReadControls(Value& out) const {
  if (!m_Edit) return false;
  AString text = m_Edit->GetWindowText();
  text.Trim();
  if (text.empty()) return false;
  const bool offersUnits = m_Combo && m_Combo->GetCount() > 0;
  // Parsed without a unit first, so that GetExplicitUnits reports only one written in the text.
  // With MHz chosen, "1.5GHz" is returned as it is, while "2" names no unit and is parsed again
  // below as 2 MHz.
  Value typed(text, Units::kNoUnits);
  if (!typed.IsValid()) return false;
  if (!typed.IsConstant() && !m_AllowExpressions) return false;
  const int own = typed.GetExplicitUnits();
  if (own != Units::kNoUnits) {
    out = typed;
    return true;
  }
  if (!offersUnits) {
    out = typed;
    return true;
  }
  const int chosen = GetSelectedUnits();
  if (chosen < 0) return false;
  Value inUnits(text, chosen);
  if (!inUnits.IsValid()) return false;
  out = inUnits;
  return true;
}

bool CPropEditHandler::GetPropertyValueFromControls(Value& value, bool evaluate) const {
  Value read;
  if (!ReadControls(read)) return false;
  // Evaluation works on the local copy, so a failure here leaves the caller's value unchanged.
  if (evaluate && !read.IsConstant() && !read.ReplaceWithEvaluatedValueBase()) return false;
  value = read;
  return true;
}

bool CPropEditHandler::HandlePropertyControlEdits(void*) {
  Value read;
  if (!ReadControls(read)) return false;
  // A unit of the list's kind typed with the number moves into the list.
  if (read.IsConstant() && read.GetExplicitUnits() != Units::kNoUnits &&
      Units::GetUnitKind(read.GetExplicitUnits()) == m_UnitType && m_Combo && m_Combo->GetCount() > 0) {
    // List and text change together: with Hz chosen, "1.5GHz" becomes GHz and "1.5", because "1.5"
    // alone would next be read in Hz.
    SelectUnits(read.GetExplicitUnits());
    m_Edit->SetWindowText(read.GetValueText(false));
  }
  return true;
}
