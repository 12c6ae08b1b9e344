// AutoVariableCreator: the value parser a dialog installs while the user types
// expressions (Value::SetValueParser): a name the current variable scope does
// not know becomes a new variable, "$name" of the project, any other of the
// design, with the value 0 in the typed value's unit. A scope that admits no
// variables of that kind refuses the text.
//
//   VariableNameSpace ns(1, 1, 0);
//   design->SetupVariableNameSpace(ns, false);
//   AutoVariableCreator creator(ns.GetDesignVarsKind(), ns.GetProjectVarsKind(), project, editorInstance, L"");
//   IValueParser* before = Value::SetValueParser(&creator);
//   ... the dialog ...
//   Value::SetValueParser(before);
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Value.h"

class IDesignEditorInstance;
class IProject;

class AutoVariableCreator : public IValueParser {
public:
  // `project` and `editor` are borrowed (may be null: no variable of that
  // kind is made). `name` is the property being edited (for messages).
  AutoVariableCreator(int designVarsKind, int projectVarsKind, IProject* project, IDesignEditorInstance* editor,
                      const AString& name)
      : m_DesignKind(designVarsKind), m_ProjectKind(projectVarsKind), m_Project(project), m_Editor(editor),
        m_Name(name) {}

  bool AcceptParsedValue(const Value& parsed, AString& error) override;
  // The variables made so far, in order.
  const std::vector<AString>& GetCreatedVariables() const { return m_Created; }

private:
  int m_DesignKind, m_ProjectKind;
  IProject* m_Project;
  IDesignEditorInstance* m_Editor;
  AString m_Name;
  std::vector<AString> m_Created;
};
