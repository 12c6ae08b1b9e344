// Design-level header commands.
//
// ClearLinkedDataCommand: an undoable, scriptable design command that tells
// the data-link layer to clear the linked data of a whole design instance
// (script "ClearLinkedData", no arguments; undo text "Clear Linked Data").
// It only attaches a DataLinkCmdInfo under info number 45500 with every
// element edited; the data-link layer and the design's solution module react
// to that record after the command.
//
//   executor.Execute(std::make_unique<ClearLinkedDataCommand>(instance));   // an IDesignInstance*
//
// DesignLevelCommandForProjectEdit: a carrier command that lets a design take
// part in the undo history of a project-level edit (an edit of project
// variables). It does nothing by itself and is never recorded in a script;
// its creator gives it the design's undo manager and attaches the edit's
// change record.
#pragma once

#include <vector>

#include "host/viewkit/QuorraCommand.h"

class IDesignInstance;
class UndoManager;

class ClearLinkedDataCommand : public QuorraCommand {
public:
  // The command works in the instance's project and design editor instance.
  explicit ClearLinkedDataCommand(const IDesignInstance* instance);
  ClearLinkedDataCommand(IProject* project, IDesignEditorInstance* editorInstance);
  ClearLinkedDataCommand(const ClearLinkedDataCommand& other);
  ClearLinkedDataCommand& operator=(const ClearLinkedDataCommand& other);

  // Attaches DataLinkCmdInfo(1, 4) with all elements (-2) edited under 45500.
  bool DoIt() override;
  AString GetUndoString() const override { return m_UndoText; }
  AString GetScriptCommand() const override { return L"ClearLinkedData"; }
  // The command takes no script arguments.
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override {}

private:
  AString m_UndoText;
};

class DesignLevelCommandForProjectEdit : public QuorraCommand {
public:
  // Undoable and marking the project modified, as every design edit.
  DesignLevelCommandForProjectEdit(IProject* project, IDesignEditorInstance* editorInstance, IEditor* editor);

  bool DoIt() override { return true; }
  // Empty: the command is never recorded in a script.
  AString GetScriptCommand() const override { return AString(); }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override {}

  // The design's undo manager (not owned), whose operation the creator opens
  // and closes around the project edit.
  void SetUndoManager(UndoManager* undoManager) { m_UndoManager = undoManager; }
  UndoManager* GetUndoManager() const { return m_UndoManager; }
  // The creator's setting (1 while the command carries a project edit).
  void SetProjectEditSetting(int value) { m_ProjectEditSetting = value; }
  int GetProjectEditSetting() const { return m_ProjectEditSetting; }

private:
  UndoManager* m_UndoManager = nullptr;
  int m_ProjectEditSetting = 0;
};
