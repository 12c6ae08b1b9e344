/*
 * Turns the unknown names of a parsed expression into variables holding 0. The work runs in two
 * passes, first checking and collecting the names, then creating them, so a refusal leaves both
 * variable lists and the record of created names unchanged.
 */
#include "host/appframe/AutoVariableCreator.h"

#include "host/appframe/DesignEditor.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/Project.h"
#include "host/appframe/VariableList.h"

bool AutoVariableCreator::AcceptParsedValue(const Value& parsed, AString& error) {
  const VariableNameSpace* scope = VariableNameSpace::GetCurrent();
  IDesignMgr* manager = m_Project ? m_Project->GetDesignMgr() : nullptr;
  IDesignEditor* editor = m_Editor ? m_Editor->GetIDesignEditor() : nullptr;
  // Check every name first, so that a refused text makes no variable.
  std::vector<AString> missing;
  for (const AString& name : parsed.GetVariableNames()) {
    if (name == L"pi" || (scope && scope->IsKnownVariable(name))) continue;
    const bool project = !name.empty() && name[0] == L'$';
    // `$w` needs a project kind other than 0 and a design manager, `w` a design kind other than 0
    // and an editor.
    if (project ? (m_ProjectKind == 0 || !manager) : (m_DesignKind == 0 || !editor)) {
      error = AString::Formatted(project ? L"Project variable %s cannot be made here." : L"Variable %s cannot be made here.",
                                 name);
      return false;
    }
    missing.push_back(name);
  }
  for (const AString& name : missing) {
    const Value zero(0.0, parsed.GetUnits());
    if (name[0] == L'$')
      manager->GetProjectVariables().SetVariable(name, zero);
    else
      editor->GetLocalVariables().SetVariable(name, zero);
    m_Created.push_back(name);
  }
  return true;
}
