/*
 * Keeps two maps keyed by row, one for value-and-unit rows and one for button rows; adding to one
 * erases the row from the other, so a row is in at most one. The cells themselves hold the value:
 * GetValue parses them on each call, and HandlePropertyControlEdits passes the result to Show,
 * which writes both cells again. A button press goes to the row's client, whose new state
 * ShowButton then writes to the cell.
 */
#include "host/viewassets/PropGridHandlerMgr.h"

#include "host/plinth/Units.h"
#include "host/viewassets/ButtonPropClient.h"
#include "host/viewassets/PropList.h"

void CPropGridHandlerMgr::AddHandler(long row, int valueCol, int unitCol, int unitKind, const Value& value) {
  if (!m_Grid || row < 0 || row >= m_Grid->GetNumRows()) return;
  const Handler h{valueCol, unitCol, unitKind};
  m_Buttons.erase(row);
  m_Handlers[row] = h;
  Show(row, h, value);
}

void CPropGridHandlerMgr::Show(long row, const Handler& h, const Value& value) {
  // The unit the text names, else the value's own, else the kind's default.
  int units = value.GetExplicitUnits();
  if (Units::GetUnitKind(units) != h.unitKind) units = value.GetUnits();
  if (Units::GetUnitKind(units) != h.unitKind) units = Units::GetDefaultUnits(h.unitKind);
  Value shown(value);
  // The number must agree with the unit cell, so a constant is converted, on a copy, to the unit
  // picked above. An expression keeps its text.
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
  // An empty unit cell counts as the default unit of the row's kind.
  const int units = unitName.empty() ? Units::GetDefaultUnits(h.unitKind) : Units::GetFullUnitType(unitName);
  if (text.empty()) {
    error = L"Please enter a value.";
    return false;
  }
  Value v(text, units);
  double si = 0;
  int kind = 0;
  AString why;
  // Evaluation is needed to learn the kind of the result; the number in si is not used. A result
  // of another kind is refused, where CPropEditHandler would take it as typed, but one without a
  // unit passes.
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
  // On a refusal the cells keep what was typed. The error text is dropped here; a caller that
  // wants to show it calls GetValue itself.
  if (!GetValue(row, v, error)) return false;
  Show(row, it->second, v);
  return true;
}

void CPropGridHandlerMgr::AddButtonHandler(long row, int col, std::shared_ptr<IButtonPropClient> client,
                                           const AString& name) {
  if (!m_Grid || row < 0 || row >= m_Grid->GetNumRows() || !client) return;
  // From here on GetValue and HandlePropertyControlEdits refuse the row.
  m_Handlers.erase(row);
  const Button& b = m_Buttons[row] = Button{col, std::move(client), name};
  ShowButton(row, b);
}

void CPropGridHandlerMgr::ShowButton(long row, const Button& b) {
  m_Grid->SetCellType(row, b.col, GRID_TYPE_BUTTON);
  // A client that shows no text gets an empty cell, which also clears a value shown there before.
  m_Grid->SetCellText(row, b.col, b.client->ShowsButtonText() ? b.client->GetButtonText() : AString());
  m_Grid->EnableCell(row, b.col, b.client->IsButtonEnabled());
}

IButtonPropClient* CPropGridHandlerMgr::GetButtonClient(long row) const {
  auto it = m_Buttons.find(row);
  return it == m_Buttons.end() ? nullptr : it->second.client.get();
}

bool CPropGridHandlerMgr::HandleButtonClick(long row, int col) {
  auto it = m_Buttons.find(row);
  if (it == m_Buttons.end() || it->second.col != col || !m_Grid) return false;
  // Copies are kept so that a client that changed before a cancel is put back.
  const std::shared_ptr<IButtonPropClient> client = it->second.client;
  // Only a client that supports undo is cloned; otherwise before stays null and nothing is put
  // back after a cancel.
  std::unique_ptr<IButtonPropClient> before = client->SupportsUndoRedo() ? client->CloneData() : nullptr;
  // This property lends the client the name and the cell's text for the press. It ends with this
  // call, so a client must not keep the pointer.
  Property prop(it->second.name, PropKind::k_Button, m_Grid->GetCellText(row, col), PropFlagSet{8});
  prop.SetButtonClient(client);
  IButtonPropClient* chosen = client->OnButtonPressed(&prop);
  if (!chosen) {
    if (before) client->AssignData(before.get());
    return false;
  }
  // The client may answer with itself, changed in place, or with another object, whose data is
  // then copied in. The registered client stays the same object either way.
  if (chosen != client.get()) client->AssignData(chosen);
  ShowButton(row, it->second);
  return true;
}
