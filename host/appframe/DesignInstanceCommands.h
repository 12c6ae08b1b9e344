// Commands and script services of design instances.
//
// RenameDesignInstanceCmd renames a design and those of its instances that
// carry the design's name (script "RenameDesignInstance", arguments: old and
// new name; undo gives the old names back).
//
// DesignInstanceComBase::Analyze starts the nominal analysis of a setup
// named in a script ("Setup1" or "Setup1 : LastAdaptive"), without waiting:
// 0 started, 515 with a text for a setup the design does not have, 547 when
// the engine manager did not start it.
#pragma once

#include "host/plinth/AString.h"
#include "host/viewkit/QuorraCommand.h"

class DesignInstanceBase;

class RenameDesignInstanceCmd : public QuorraCommand {
public:
  RenameDesignInstanceCmd(IProject* project, DesignInstanceBase* instance, const AString& newName);
  bool DoIt() override;
  AString GetUndoString() const override { return L"Rename Design"; }
  AString GetScriptCommand() const override { return L"RenameDesignInstance"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

private:
  DesignInstanceBase* m_Instance;
  AString m_OldName;
  AString m_NewName;
};

class DesignInstanceComBase {
public:
  static QuorraCommandError Analyze(DesignInstanceBase* instance, const AString& setupText);
};
