/*
 * Resolves variable names for the design, with local variables hiding indexed ones of the same
 * name.
 */
#include "host/appframe/DesignEditor.h"

const Value* CDesignEditor::FindVariable(const AString& name) const {
  if (const Value* v = m_Local.FindVariable(name)) return v;
  return m_Indexed.FindVariable(name);
}

void CDesignEditor::GetVariableNames(std::vector<AString>& out) const {
  m_Local.GetVariableNames(out);
  m_Indexed.GetVariableNames(out);
}
