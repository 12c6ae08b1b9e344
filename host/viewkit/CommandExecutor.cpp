/*
 * Runs one command at a time and files it by outcome: undoable successes go on the undo stack,
 * while other successes and refused commands each have a single slot that the next one replaces.
 * Execute, Undo and Redo share one running flag, so a call made while another is active is
 * refused. Each leaves its result in the same last code and text. Undo and Redo pass ownership
 * between the two stacks, and modules are told through copies of the module list.
 */
#include "host/viewkit/CommandExecutor.h"

#include <algorithm>
#include <exception>
#include <string>

#include "host/plinth/Block.h"
#include "host/viewkit/ProjectModule.h"

namespace {

// Clears a flag when the scope ends, however it ends.
struct RunningGuard {
  bool& flag;
  explicit RunningGuard(bool& f) : flag(f) { flag = true; }
  ~RunningGuard() { flag = false; }
};

// Gives texts such as: command "Feed". If a text getter throws, the plain word "command" is used,
// so failure reporting can name a command that is itself throwing.
AString CommandLabel_G(const QuorraCommand& cmd) {
  AString name;
  try {
    name = cmd.GetUndoString();
    if (name.empty()) name = cmd.GetScriptCommand();
  } catch (...) {
  }
  return name.empty() ? AString(L"command") : AString(L"command \"") + name + L"\"";
}

// The text of the exception being handled.
AString CurrentExceptionText_G() {
  // A bare rethrow sorts the active exception by type. Call this only from inside a catch block,
  // because with no exception active the rethrow ends the process.
  try {
    throw;
  } catch (const std::exception& e) {
    return AString(e.what());
  } catch (io::ReadError e) {
    return AString::Formatted(L"a required value was missing or damaged (read error %d)", e);
  } catch (...) {
    return AString(L"an unknown error");
  }
}

}  // namespace

QuorraCommandExecutor::QuorraCommandExecutor() = default;

// Goes through ClearHistory because a vector's own destruction does not promise the newest-first
// order.
QuorraCommandExecutor::~QuorraCommandExecutor() { ClearHistory(); }

void QuorraCommandExecutor::ClearHistory() {
  // Newest first: a later command may refer to objects an earlier one owns.
  m_LastFailed.reset();
  m_LastNonUndoable.reset();
  while (!m_Redo.empty()) m_Redo.erase(m_Redo.begin());  // the oldest undone is the newest done
  while (!m_Undo.empty()) m_Undo.pop_back();
  // This pointer does not own its command, which was held by one of the containers just emptied.
  m_LastCommand = nullptr;
}

// Returns false so that callers can record the reason and leave in one statement.
bool QuorraCommandExecutor::Fail(QuorraCommandError code, const AString& text) {
  m_LastErrorCode = code;
  m_LastErrorText = text;
  return false;
}

void QuorraCommandExecutor::AddModule(IProjectModule* module) {
  if (module && std::find(m_Modules.begin(), m_Modules.end(), module) == m_Modules.end()) m_Modules.push_back(module);
}

void QuorraCommandExecutor::RemoveModule(IProjectModule* module) {
  m_Modules.erase(std::remove(m_Modules.begin(), m_Modules.end(), module), m_Modules.end());
}

void QuorraCommandExecutor::SynchronizeModules(QuorraCommand* cmd) {
  // A module may remove itself (or another) while synchronising: walk a copy.
  std::vector<IProjectModule*> modules = m_Modules;
  // The lookup skips a module that an earlier one removed during this walk. A module added during
  // the walk is first called next time.
  for (IProjectModule* m : modules)
    if (std::find(m_Modules.begin(), m_Modules.end(), m) != m_Modules.end()) m->DoSynchronize(cmd);
}

bool QuorraCommandExecutor::Execute(std::unique_ptr<QuorraCommand> cmd) {
  if (!cmd) return Fail(kCmdFailure, L"No command was given.");
  // Tested before the guard below is made; otherwise the inner call's guard would clear the outer
  // command's flag on its way out.
  if (m_Running) {
    cmd->SetErrorInfo(kCmdFailure, AString(L"The ") + CommandLabel_G(*cmd) +
                                       L" cannot run while another command is running.");
    QuorraCommandError code = cmd->GetErrorCode();
    AString text = cmd->GetErrorText();
    m_LastFailed = std::move(cmd);
    return Fail(code, text);
  }
  RunningGuard running(m_Running);
  m_LastFailed.reset();
  m_LastNonUndoable.reset();
  // The previous last command may have just been destroyed with the slot above, so the pointer
  // must not outlive it. It stays null if this command is refused.
  m_LastCommand = nullptr;

  // Stays valid after cmd is moved away below, since moving a unique_ptr changes the owner and not
  // the object.
  QuorraCommand* c = cmd.get();
  bool ok = false;
  bool threw = false;
  bool synchronised = false;
  AString why;
  c->BeginDo();
  try {
    ok = c->PreDoIt();
    if (ok) {
      AString scriptCommand = c->GetScriptCommand();
      std::vector<ScriptArgInfo> args;
      c->GetScriptArguments(args);
      c->SetRecordedScript(std::move(scriptCommand), std::move(args));
      ok = c->DoIt();
    }
    if (ok) ok = c->PostDoIt();
    if (ok) {
      std::vector<IProjectModule*> modules = m_Modules;
      for (IProjectModule* m : modules) m->DoUpdate(c);
      // Set before the call, so that a module throwing half-way through still gets the modules
      // synchronised again after the rollback.
      synchronised = true;
      SynchronizeModules(c);
    }
  } catch (...) {
    ok = false;
    threw = true;
    why = CurrentExceptionText_G();
  }
  // Reached after a throw as well, because the handler above swallows it; BeginDo is thus matched
  // before any rollback starts.
  c->EndDo();

  if (!ok) {
    // A throw reports its own text, for example: The command "Feed" stopped: an unknown error.
    // After a plain false, a code the command set itself is kept, and the general text is used
    // only if there is none.
    if (threw)
      c->SetErrorInfo(kCmdFailure, AString(L"The ") + CommandLabel_G(*c) + L" stopped: " + why + L".");
    else if (c->GetErrorCode() == kCmdSuccess)
      c->SetErrorInfo(kCmdFailure, AString(L"The ") + CommandLabel_G(*c) + L" failed.");
    try {
      c->RollBack();
      if (synchronised) SynchronizeModules(c);
    } catch (...) {
      // The command's own steps are written not to throw; a module that does
      // cannot be helped here, and the failure is already reported.
    }
    QuorraCommandError code = c->GetErrorCode();
    AString text = c->GetErrorText();
    m_LastFailed = std::move(cmd);
    return Fail(code, text);
  }

  // An empty script command means the command leaves no script line.
  if (!c->GetRecordedScriptCommand().empty()) {
    ScriptLine line;
    line.context = c->GetModuleName();
    line.command = c->GetRecordedScriptCommand();
    line.args = c->GetRecordedScriptArguments();
    GetScriptRecorder().Record(std::move(line));
  }
  m_LastCommand = c;
  bool modifies = c->ModifiesProject();
  // Only an undoable command drops the redo history; a non-undoable one leaves both stacks as they
  // are.
  if (c->IsUndoable()) {
    while (!m_Redo.empty()) m_Redo.erase(m_Redo.begin());
    m_Undo.push_back(std::move(cmd));
  } else {
    m_LastNonUndoable = std::move(cmd);
  }
  m_LastErrorCode = kCmdSuccess;
  m_LastErrorText.clear();
  // The running flag is still set here, so a callback that calls Execute, Undo or Redo is refused.
  if (modifies && m_OnModified) m_OnModified();
  return true;
}

bool QuorraCommandExecutor::Undo() { return Step(true); }

bool QuorraCommandExecutor::Redo() { return Step(false); }

// Undo and redo are one walk between the two stacks: the newest command of one
// runs backwards (undo) or forwards (redo) and then goes onto the other stack
// whatever happened, so the stacks stay in order.
bool QuorraCommandExecutor::Step(bool undo) {
  const AString what = undo ? AString(L"Undo") : AString(L"Redo");
  std::vector<std::unique_ptr<QuorraCommand>>& from = undo ? m_Undo : m_Redo;
  std::vector<std::unique_ptr<QuorraCommand>>& to = undo ? m_Redo : m_Undo;
  if (m_Running) return Fail(kCmdFailure, what + L" is not possible while a command is running.");
  if (from.empty()) return Fail(kCmdFailure, undo ? L"There is nothing to undo." : L"There is nothing to redo.");
  RunningGuard running(m_Running);
  // The back of either stack is the next to step. With A then B done, two undos leave redo as B,
  // A, so the first redo takes A and the original order returns.
  std::unique_ptr<QuorraCommand> cmd = std::move(from.back());
  from.pop_back();
  bool ok = false;
  AString why;
  try {
    ok = undo ? cmd->UndoIt() : cmd->RedoIt();
    // Runs even when the step answered false, since a partly done step may have changed the
    // project; a throw skips it.
    SynchronizeModules(cmd.get());
  } catch (...) {
    ok = false;
    why = CurrentExceptionText_G();
  }
  AString label = CommandLabel_G(*cmd);
  to.push_back(std::move(cmd));
  if (m_OnModified) m_OnModified();
  if (!ok)
    return Fail(kCmdFailure, what + L" of the " + label + L" did not complete" +
                                 (why.empty() ? AString(L".") : AString(L": ") + why + L"."));
  m_LastErrorCode = kCmdSuccess;
  m_LastErrorText.clear();
  return true;
}

AString QuorraCommandExecutor::GetUndoString() const {
  if (m_Undo.empty()) return AString();
  try {
    return m_Undo.back()->GetUndoString();
  } catch (...) {
    return AString();
  }
}

AString QuorraCommandExecutor::GetRedoString() const {
  if (m_Redo.empty()) return AString();
  try {
    // Redo shows the same text as undo, as one command serves both directions.
    return m_Redo.back()->GetUndoString();
  } catch (...) {
    return AString();
  }
}
