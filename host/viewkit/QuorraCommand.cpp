/*
 * Holds what one edit needs to be undone, redone and followed by the project's modules. BeginDo
 * opens recording; while it is open, the Add calls append snapshots and deltas to m_Steps, the one
 * list that undo, redo and rollback walk. Undo also stores the state that redo returns to, so redo
 * depends on an undo before it. Change records live apart from the steps, in maps by number or by
 * design instance and number, and are accepted whether or not the command is recording.
 */
#include "host/viewkit/QuorraCommand.h"
#include "host/appframe/Project.h"
#include "host/viewkit/CommandExecutor.h"
#include "host/viewkit/ProjectModule.h"

QuorraCommand::QuorraCommand(IProject* project, IDesignEditorInstance* editorInstance, IEditor* editor)
    : m_Project(project), m_EditorInstance(editorInstance), m_Editor(editor) {}

QuorraCommand::QuorraCommand(IProject* project, IDesignEditorInstance* editorInstance, const AString& moduleName)
    : m_Project(project), m_EditorInstance(editorInstance), m_ModuleName(moduleName) {}

// Members not listed take their default initialisers: the copy gets its own life token, starts at
// k_New with recording off, and holds no change records or recorded script. A new context member
// has to be added here and in operator= to be copied.
QuorraCommand::QuorraCommand(const QuorraCommand& other)
    : IQuorraCommand(other),
      m_Project(other.m_Project),
      m_EditorInstance(other.m_EditorInstance),
      m_Editor(other.m_Editor),
      m_ModuleName(other.m_ModuleName),
      m_ErrorCode(other.m_ErrorCode),
      m_ErrorText(other.m_ErrorText),
      m_IsUndoable(other.m_IsUndoable),
      m_ModifiesProject(other.m_ModifiesProject) {}

QuorraCommand& QuorraCommand::operator=(const QuorraCommand& other) {
  if (this == &other) return *this;
  // Only the context is copied; what this command saved stays its own.
  m_Project = other.m_Project;
  m_EditorInstance = other.m_EditorInstance;
  m_Editor = other.m_Editor;
  m_ModuleName = other.m_ModuleName;
  m_ErrorCode = other.m_ErrorCode;
  m_ErrorText = other.m_ErrorText;
  m_IsUndoable = other.m_IsUndoable;
  m_ModifiesProject = other.m_ModifiesProject;
  return *this;
}

// Empties the vector by hand because its own destructor does not promise an order.
QuorraCommand::~QuorraCommand() {
  // Later steps may refer to objects that earlier deltas own: free from the last.
  while (!m_Steps.empty()) m_Steps.pop_back();
}

bool QuorraCommand::AddObjectToUndo(Undoable* obj) {
  if (!obj || !m_Recording || !m_IsUndoable) return false;
  if (HasSnapshotOf(obj)) return false;
  std::unique_ptr<UndoableSnapshot> snap = obj->MakeSnapshotForUndo();
  if (!snap) return false;
  UndoStep step;
  step.object = obj;
  step.before = std::move(snap);
  // The set is filled before the step is stored, so a throw from Insert leaves m_Steps untouched.
  m_SavedObjects.Insert(obj);
  try {
    m_Steps.push_back(std::move(step));
  } catch (...) {
    // Otherwise the set would name an object without a step, and a later call would answer false
    // with nothing saved for undo.
    m_SavedObjects.Erase(obj);
    throw;
  }
  return true;
}

bool QuorraCommand::AddDeltaState(std::unique_ptr<QuorraDeltaState> delta) {
  if (!delta || !m_Recording || !m_IsUndoable) return false;
  UndoStep step;
  step.delta = std::move(delta);
  m_Steps.push_back(std::move(step));
  return true;
}

// Compares the new delta with each one held, so the cost grows with the square of the count: 1000
// distinct deltas take 499,500 comparisons.
bool QuorraCommand::AddDeltaStateIfUnique(std::unique_ptr<QuorraDeltaState> delta) {
  if (!delta) return false;
  for (const auto& s : m_Steps)
    if (s.delta && s.delta->IsEquivalent(*delta)) return false;
  return AddDeltaState(std::move(delta));
}

// On a merge the passed record is freed when the call ends, so callers must go on with the
// returned pointer, not one they kept to their own record.
QuorraCommandInfo* QuorraCommand::AddInfo(int number, std::unique_ptr<QuorraCommandInfo> info) {
  if (!info) return GetInfo(number);
  auto it = m_Infos.find(number);
  if (it != m_Infos.end() && it->second.get() != info.get()) {
    it->second->MergeInfo(*info);
    return it->second.get();
  }
  QuorraCommandInfo* raw = info.get();
  m_Infos[number] = std::move(info);
  return raw;
}

// Merges in the opposite direction to AddInfo, so the new record's IDs come first: edited IDs 1, 2
// held and 2, 3 passed in give 2, 3, 1. Pointers to the replaced record are dead afterwards.
QuorraCommandInfo* QuorraCommand::ReplaceInfo(int number, std::unique_ptr<QuorraCommandInfo> info) {
  if (!info) return GetInfo(number);
  auto it = m_Infos.find(number);
  if (it != m_Infos.end() && it->second.get() != info.get()) info->MergeInfo(*it->second);
  QuorraCommandInfo* raw = info.get();
  m_Infos[number] = std::move(info);
  return raw;
}

QuorraCommandInfo* QuorraCommand::GetInfo(int number) {
  // Uses find because operator[] would leave a null entry, which the next AddInfo for that number
  // would try to merge into.
  auto it = m_Infos.find(number);
  return it == m_Infos.end() ? nullptr : it->second.get();
}

const QuorraCommandInfo* QuorraCommand::GetInfo(int number) const {
  auto it = m_Infos.find(number);
  return it == m_Infos.end() ? nullptr : it->second.get();
}

QuorraCommandInfo* QuorraCommand::AddInfoForDesignInstance(const IDesignInstance* instance, int number,
                                                           std::unique_ptr<QuorraCommandInfo> info) {
  if (!info) return GetInfoForDesignInstance(instance, number);
  // The instance serves only as a key and is never dereferenced here. These records are not
  // visible to GetInfo under the same number.
  auto key = std::make_pair(instance, number);
  auto it = m_InstanceInfos.find(key);
  if (it != m_InstanceInfos.end()) {
    it->second->MergeInfo(*info);
    return it->second.get();
  }
  QuorraCommandInfo* raw = info.get();
  m_InstanceInfos[key] = std::move(info);
  return raw;
}

QuorraCommandInfo* QuorraCommand::GetInfoForDesignInstance(const IDesignInstance* instance, int number) {
  auto it = m_InstanceInfos.find(std::make_pair(instance, number));
  return it == m_InstanceInfos.end() ? nullptr : it->second.get();
}

// Undo first records every object's current state (for redo), then runs the
// deltas backwards and finally puts the objects back to their first snapshot.
// Restoring objects last means an object whose snapshot also covers what a
// delta changed ends exactly in its saved state. Redo mirrors it: deltas
// forwards, then the objects to the state undo started from.
bool QuorraCommand::UndoIt() {
  bool ok = true;
  // Must come before the deltas run, since they may change the same objects and redo would then
  // return to a half-undone state. Each undo replaces the snapshots of the one before.
  for (auto& s : m_Steps)
    if (s.object) s.after = s.object->MakeSnapshotForUndo();
  // The call stands left of && so that an earlier failure does not skip it: if the second of three
  // deltas fails, all three still run and the result is false.
  for (auto it = m_Steps.rbegin(); it != m_Steps.rend(); ++it)
    if (it->delta) ok = it->delta->UndoIt() && ok;
  // Every object is restored, even one that looks unchanged: an object's
  // comparison may not cover all of its state.
  for (auto it = m_Steps.rbegin(); it != m_Steps.rend(); ++it)
    if (it->object) ok = it->object->AssignForUndoFrom(*it->before) && ok;
  // Set even when a step failed, and only after the steps, which therefore still run under the
  // previous phase.
  m_Phase = Phase::k_Undo;
  return ok;
}

bool QuorraCommand::RedoIt() {
  bool ok = true;
  for (auto& s : m_Steps)
    if (s.delta) ok = s.delta->RedoIt() && ok;
  // An object has no `after` until undo has run, or if no snapshot could be made then. It is
  // passed over without counting as a failure.
  for (auto& s : m_Steps)
    if (s.object && s.after) ok = s.object->AssignForUndoFrom(*s.after) && ok;
  m_Phase = Phase::k_Redo;
  return ok;
}

AString QuorraCommand::GetUndoString() const {
  return GetScriptCommand();
}

void QuorraCommand::SetErrorInfo(QuorraCommandError code, const AString& text) {
  m_ErrorCode = code;
  m_ErrorText = text;
}

// A step holds either an object or a delta, so this count and GetNumDeltaStates add up to the
// number of steps.
size_t QuorraCommand::GetNumSnapshots() const {
  size_t n = 0;
  for (const auto& s : m_Steps)
    if (s.object) ++n;
  return n;
}

size_t QuorraCommand::GetNumDeltaStates() const {
  size_t n = 0;
  for (const auto& s : m_Steps)
    if (s.delta) ++n;
  return n;
}

bool QuorraCommand::HasSnapshotOf(const Undoable* obj) const {
  return m_SavedObjects.Contains(obj);
}

// Steps already held are not cleared, so a second run would add to those of the first.
void QuorraCommand::BeginDo() {
  m_Phase = Phase::k_Do;
  m_Recording = true;
}

// Recording stops first, so that an Add call made while steps are being restored is refused and
// cannot grow m_Steps under the loops in UndoIt. The qualified call bypasses an override in a
// derived class. The steps stay held, and the phase ends as k_Undo.
bool QuorraCommand::RollBack() {
  m_Recording = false;
  return QuorraCommand::UndoIt();
}

void QuorraCommand::SetRecordedScript(AString command, std::vector<ScriptArgInfo> args) {
  m_RecordedCommand = std::move(command);
  m_RecordedArgs = std::move(args);
}

// With undo off, AddObjectToUndo and AddDeltaState refuse everything, so RollBack has no steps to
// restore after a failing DoIt. Change records are still kept for the modules.
NonUndoableCommand::NonUndoableCommand(IProject* project, IDesignEditorInstance* editorInstance, IEditor* editor)
    : QuorraCommand(project, editorInstance, editor) {
  SetUndoable(false);
  SetModifiesProject(true);
}

NonUndoableCommand::NonUndoableCommand(IProject* project, IDesignEditorInstance* editorInstance,
                                       const AString& moduleName)
    : QuorraCommand(project, editorInstance, moduleName) {
  SetUndoable(false);
  SetModifiesProject(true);
}

// A module that fails does not stop the others from being told. Without a project there is nobody
// to tell, which counts as success.
bool QuorraCommand::Update() {
  if (!m_Project) return true;
  bool ok = true;
  for (IProjectModule* m : m_Project->GetCommandExecutor().GetModules())
    if (m && !m->DoUpdate(this)) ok = false;
  return ok;
}
