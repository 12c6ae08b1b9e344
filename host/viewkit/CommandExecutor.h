// QuorraCommandExecutor: runs a project's commands and keeps their history.
//
//   QuorraCommandExecutor& ex = project.GetCommandExecutor();
//   auto cmd = std::make_unique<CRenameCmd>(&project, port, L"Feed");
//   CRenameCmd* raw = cmd.get();
//   if (!ex.Execute(std::move(cmd))) {
//     // raw is still alive: ex.GetLastFailedCommand() == raw
//     report(raw->GetErrorCode(), raw->GetErrorText());   // or ex.GetLastErrorCode()/Text()
//   }
//   ex.Undo();  ex.Redo();
//
// Execute runs, in this order: PreDoIt; GetScriptCommand and
// GetScriptArguments (read before DoIt, because DoIt may hand away what the
// arguments describe); DoIt; PostDoIt; every module's DoUpdate; every module's
// DoSynchronize. A command whose steps all succeed is recorded as a script line
// and kept: an undoable one on the undo history (the redo history is
// dropped), a non-undoable one as the last command. It answers true.
//
// A step answering false or throwing refuses the command: everything it saved
// is taken back (so the project is exactly as before), the modules are
// synchronised again when they had seen the change, and Execute answers false.
// The command's code and text then say why: its own SetErrorInfo, or 515 with
// a text naming the command when it set none or threw. Nothing throws out of
// the executor.
//
// Ownership: the executor owns every command handed to it, from the call on,
// whatever the outcome. Pointers the caller kept stay valid:
//   - a refused command: as GetLastFailedCommand(), until the next Execute;
//   - a non-undoable command: as GetLastCommand(), until the next Execute;
//   - an undoable command: while it is on the undo or redo history (it leaves
//     the redo history when a new undoable command is done).
// A command cannot be run while another one runs (a DoIt that calls Execute):
// the inner one is refused with 515.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "host/viewkit/QuorraCommand.h"
#include "host/viewkit/ScriptRecorder.h"

class IProjectModule;

class QuorraCommandExecutor {
public:
  QuorraCommandExecutor();
  ~QuorraCommandExecutor();
  QuorraCommandExecutor(const QuorraCommandExecutor&) = delete;
  QuorraCommandExecutor& operator=(const QuorraCommandExecutor&) = delete;

  bool Execute(std::unique_ptr<QuorraCommand> cmd);
  // The host style: `Execute(new CMyCmd(...))`; takes ownership of `cmd`.
  bool Execute(QuorraCommand* cmd) { return Execute(std::unique_ptr<QuorraCommand>(cmd)); }

  // Undo the last done command / redo the last undone one; the modules are
  // synchronised afterwards. False when there is nothing to undo or redo, a
  // command is running, or a step failed (code and text as for Execute; the
  // command still moves to the other history).
  bool Undo();
  bool Redo();
  bool CanUndo() const { return !m_Running && !m_Undo.empty(); }
  bool CanRedo() const { return !m_Running && !m_Redo.empty(); }
  // The undo texts of the next undo and redo (empty when none).
  AString GetUndoString() const;
  AString GetRedoString() const;
  size_t GetUndoCount() const { return m_Undo.size(); }
  size_t GetRedoCount() const { return m_Redo.size(); }
  // Drops both histories (and the last commands).
  void ClearHistory();

  // The last command done (undoable or not), or null.
  QuorraCommand* GetLastCommand() const { return m_LastCommand; }
  // The last refused command, or null; see Ownership above.
  QuorraCommand* GetLastFailedCommand() const { return m_LastFailed.get(); }
  // Result of the last Execute, Undo or Redo: 0 and empty on success.
  QuorraCommandError GetLastErrorCode() const { return m_LastErrorCode; }
  const AString& GetLastErrorText() const { return m_LastErrorText; }
  bool IsRunning() const { return m_Running; }

  // Modules told about every command (not owned; remove before destroying).
  void AddModule(IProjectModule* module);
  void RemoveModule(IProjectModule* module);
  const std::vector<IProjectModule*>& GetModules() const { return m_Modules; }

  // Script lines go to this executor's own recorder unless another is set
  // (null restores the own one).
  ScriptRecorder& GetScriptRecorder() { return m_ExternalRecorder ? *m_ExternalRecorder : m_Recorder; }
  void SetScriptRecorder(ScriptRecorder* recorder) { m_ExternalRecorder = recorder; }

  // Called after every command that was done and ModifiesProject(), and after
  // every undo and redo.
  void SetModifiedCallback(std::function<void()> callback) { m_OnModified = std::move(callback); }

private:
  bool Fail(QuorraCommandError code, const AString& text);
  // One undo (true) or redo (false) step.
  bool Step(bool undo);
  void SynchronizeModules(QuorraCommand* cmd);

  std::vector<std::unique_ptr<QuorraCommand>> m_Undo;
  std::vector<std::unique_ptr<QuorraCommand>> m_Redo;
  std::unique_ptr<QuorraCommand> m_LastNonUndoable;
  std::unique_ptr<QuorraCommand> m_LastFailed;
  QuorraCommand* m_LastCommand = nullptr;
  QuorraCommandError m_LastErrorCode = kCmdSuccess;
  AString m_LastErrorText;
  bool m_Running = false;
  std::vector<IProjectModule*> m_Modules;
  ScriptRecorder m_Recorder;
  ScriptRecorder* m_ExternalRecorder = nullptr;
  std::function<void()> m_OnModified;
};
