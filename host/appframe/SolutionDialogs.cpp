/*
 * Runs two dialogs: one edits a design's output variables, the other lists its solutions by
 * variation key. The editor works on a copy taken at construction; adding and deleting change that
 * copy and refill the list box, and only OnOK writes it back to the design. The browser reads the
 * solution manager once, when it opens.
 */
#include "host/appframe/SolutionDialogs.h"

#include <algorithm>

#include "host/appframe/DesignBase.h"
#include "host/resultstore/SolutionManager.h"

namespace {

// Accepts ASCII letters, digits and '_' alone: 'S11' passes, '1S' fails on its first character and
// 'S(1,1)' on the bracket.
bool IsPlainName(const AString& name) {
  if (name.empty()) return false;
  const wchar_t first = name[0];
  if (!((first >= L'A' && first <= L'Z') || (first >= L'a' && first <= L'z') || first == L'_')) return false;
  for (wchar_t c : name.str())
    if (!((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_')) return false;
  return true;
}

}  // namespace

// ---- COutputVariablesDlg

COutputVariablesDlg::COutputVariablesDlg(DesignBase* design, const ISolution* solution)
    : CDialog(k_TemplateID), m_Design(design), m_Solution(solution) {
  if (m_Design) m_Variables = m_Design->GetOutputVariables();
  MapNotify(k_AddButton, BN_CLICKED, [this] { OnAdd(); });
  MapNotify(k_DeleteButton, BN_CLICKED, [this] { OnDelete(); });
}

int COutputVariablesDlg::OnInitDialog() {
  EnsureControl(k_NameEdit, WndKind::Edit);
  EnsureControl(k_ExpressionEdit, WndKind::Edit);
  EnsureControl(k_AddButton, WndKind::Button);
  EnsureControl(k_DeleteButton, WndKind::Button);
  CDialog::OnInitDialog();
  FillList();
  return 1;
}

// Rows are added in the order of m_Variables, because OnDelete uses the selected row number
// directly as an index into it.
void COutputVariablesDlg::FillList() {
  m_List.ResetContent();
  for (const OutputVariable& v : m_Variables) m_List.AddString(v.GetName() + L" = " + v.GetExpression());
}

bool COutputVariablesDlg::OnAdd() {
  const AString name = GetDlgItemText(k_NameEdit).Trimmed();
  const AString expression = GetDlgItemText(k_ExpressionEdit).Trimmed();
  AString why;
  if (!IsPlainName(name))
    why = L"The output variable name '" + name + L"' is not valid: use letters, digits and '_', not starting with a digit.";
  else if (std::any_of(m_Variables.begin(), m_Variables.end(),
                       [&](const OutputVariable& v) { return v.GetName().CompareNoCase(name) == 0; }))
    why = L"An output variable named '" + name + L"' already exists.";
  else if (expression.empty())
    why = L"The output variable '" + name + L"' needs an expression.";
  if (!why.empty()) {
    AfxMessageBox(why, MB_OK | MB_ICONERROR);
    return false;
  }
  // The new id lies above those in the copy and in the design. With ids 1, 2 and 3 in the design,
  // deleting 3 here and then adding gives 4, so an id the design still holds is not given to
  // another variable.
  long id = 0;
  for (const OutputVariable& v : m_Variables) id = std::max(id, v.GetID());
  if (m_Design)
    for (const OutputVariable& v : m_Design->GetOutputVariables()) id = std::max(id, v.GetID());
  m_Variables.emplace_back(id + 1, name, expression);
  FillList();
  SetDlgItemText(k_NameEdit, AString());
  SetDlgItemText(k_ExpressionEdit, AString());
  return true;
}

void COutputVariablesDlg::OnDelete() {
  const int at = m_List.GetCurSel();
  // GetCurSel is negative when no row is selected.
  if (at < 0 || at >= static_cast<int>(m_Variables.size())) return;
  m_Variables.erase(m_Variables.begin() + at);
  FillList();
}

void COutputVariablesDlg::OnOK() {
  // A failed data exchange keeps the dialog open and the design unchanged.
  if (!UpdateData(true)) return;
  if (m_Design) m_Design->GetOutputVariables() = m_Variables;
  EndDialog(IDOK);
}

// ---- CBrowseSolutionsDlg

CBrowseSolutionsDlg::CBrowseSolutionsDlg(DesignBase* design, IDesignInstance* instance, const AString& moduleName)
    : CDialog(k_TemplateID), m_Design(design), m_Instance(instance), m_ModuleName(moduleName) {}

int CBrowseSolutionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_List.ResetContent();
  const BaseSolutionManager* mgr = m_Design ? m_Design->GetSolutionManager() : nullptr;
  if (!mgr) return 1;
  std::vector<const ISolution*> solutions;
  mgr->GetSolutions(solutions);
  for (const ISolution* s : solutions) {
    std::vector<AString> keys;
    mgr->GetVariationKeys(s->GetID(), keys);
    // One row per key, so a solution without variation keys does not appear.
    for (const AString& key : keys) m_List.AddString(s->GetName() + L": " + key);
  }
  return 1;
}
