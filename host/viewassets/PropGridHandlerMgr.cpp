#include "host/viewassets/PropGridHandlerMgr.h"

#include "host/plinth/Units.h"

void CPropGridHandlerMgr::AddHandler(long row, int valueCol, int unitCol, int unitKind, const Value& value) {
  if (!m_Grid || row < 0 || row >= m_Grid->GetNumRows()) return;
  const Handler h{valueCol, unitCol, unitKind};
  m_Handlers[row] = h;
  Show(row, h, value);
}

void CPropGridHandlerMgr::Show(long row, const Handler& h, const Value& value) {
  // The unit the text names, else the value's own, else the kind's default.
  int units = value.GetExplicitUnits();
  if (Units::GetUnitKind(units) != h.unitKind) units = value.GetUnits();
  if (Units::GetUnitKind(units) != h.unitKind) units = Units::GetDefaultUnits(h.unitKind);
  Value shown(value);
  if (value.IsConstant()) shown.ConvertToUnits(units);
  m_Grid->SetCellText(row, h.valueCol, value.IsConstant() ? shown.GetValueText(false) : value.GetText());
  std::vector<AString> names;
  for (int u : Units::GetUnitsOfKind(h.unitKind)) names.push_back(Units::GetUnitString(u));
  m_Grid->SetCellType(row, h.unitCol, GRID_TYPE_COMBO);
  m_Grid->SetComboCell(row, h.unitCol, names, Units::GetUnitString(units));
}

bool CPropGridHandlerMgr::GetValue(long row, Value& out, AString& error) const {
  auto it = m_Handlers.find(row);
  if (it == m_Handlers.end() || !m_Grid) {
    error = L"The row has no value.";
    return false;
  }
  const Handler& h = it->second;
  const AString text = m_Grid->GetCellText(row, h.valueCol).Trimmed();
  const AString unitName = m_Grid->GetCellText(row, h.unitCol);
  const int units = unitName.empty() ? Units::GetDefaultUnits(h.unitKind) : Units::GetFullUnitType(unitName);
  if (text.empty()) {
    error = L"Please enter a value.";
    return false;
  }
  Value v(text, units);
  double si = 0;
  int kind = 0;
  AString why;
  if (!v.IsValid() || !v.Evaluate(si, nullptr, &why, &kind) || (kind != h.unitKind && kind != Units::kNoUnit)) {
    error = L"'" + text + L"' is not a valid value." + (why.empty() ? AString() : L" " + why);
    return false;
  }
  out = v;
  return true;
}

bool CPropGridHandlerMgr::HandlePropertyControlEdits(long row, int col) {
  auto it = m_Handlers.find(row);
  if (it == m_Handlers.end() || (col != it->second.valueCol && col != it->second.unitCol)) return false;
  Value v;
  AString error;
  if (!GetValue(row, v, error)) return false;
  Show(row, it->second, v);
  return true;
}
