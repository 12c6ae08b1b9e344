// The undoable commands that change boundaries and excitations: assign (add)
// boundaries, add a group, edit, reassign, rename, reprioritise, delete some
// and delete all of one kind.
//
// Each command is built with the design instance and the boundary module and
// handed to the project's command executor, which owns it from then on. Each
// records its script line (read by the executor before DoIt), an undo text,
// its undo data (snapshots of changed boundaries, list deltas) and a
// boundary change record (CBoundaryCmdInfo under info number 3) that the
// solution module reads. Undo and redo are the executor's: the commands
// restore through what they saved.
//
//   auto cmd = std::make_unique<CRenameBoundaryCommand>(instance, L"Port1", L"Feed", &module);
//   design.ExecCommand(std::move(cmd));      // records RenameBoundary("Port1", "Feed")
//
// Names given to the edit, reassign, rename and delete commands must name
// boundaries of the store; a name that does not (a stale or replayed line)
// refuses the command with 515 and changes nothing. Boundaries handed to a
// command belong to it until it is done (then to the store); a command
// refused or destroyed before it ran frees them.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "host/viewkit/QuorraCommand.h"
#include "kessel/boundary/Boundary.h"

class CBoundaryCmdInfo;
class CBoundaryModule;
class CEntityIDList;
class IDesignInstance;

// What the boundary commands share: the instance, the module, the undo text.
class CBoundaryCommandBase : public QuorraCommand {
public:
  CBoundaryCommandBase(IDesignInstance* instance, CBoundaryModule* module);
  CBoundaryCommandBase(const CBoundaryCommandBase&) = default;

  AString GetUndoString() const override { return m_UndoText; }
  CBoundaryModule* GetModule() const { return m_Module; }
  IDesignInstance* GetDesignInstance() const { return m_Instance; }

protected:
  // The UI boundary type name of a boundary (of the store's boundary of that
  // name when there is one, else of a temporary UI object).
  AString TypeNameOf(const CBoundary* boundary) const;
  AString TypeNameOf(const AString& name) const;
  // The store's boundary of that name (exact, through the module's UI
  // object, then case-insensitively through the store), or null.
  CBoundary* FindBoundary(const AString& name) const;
  // Refuses with 515 and the store's "no boundary of that name" text.
  bool RefuseMissing(const AString& name);
  void GeometryBracketStart();
  void GeometryBracketEnd();
  // Port and special-change flags of an affected boundary.
  void SetAffectedFlags(CBoundaryCmdInfo* info, const CBoundary* boundary) const;

  IDesignInstance* m_Instance;
  CBoundaryModule* m_Module;
  AString m_UndoText;
};

class CAddBoundariesCommand : public CBoundaryCommandBase {
public:
  // Takes the boundaries.
  CAddBoundariesCommand(IDesignInstance* instance, std::list<CBoundary*> boundaries, CBoundaryModule* module,
                        bool assignUniqueNames);
  ~CAddBoundariesCommand() override;
  bool DoIt() override;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  AString GetScriptCommand() const override = 0;
  virtual void* GetDataLinkCmdHelper() const { return nullptr; }
  virtual void SetCmdInfoFlags(CBoundaryCmdInfo* info);
  const std::list<CBoundary*>& GetBoundaries() const { return m_Boundaries; }

protected:
  std::list<CBoundary*> m_Boundaries;
  bool m_AssignUniqueNames;
  bool m_Done = false;
};

class CAddBoundaryGroupCommand : public CAddBoundariesCommand {
public:
  // Takes the group boundary and the members.
  CAddBoundaryGroupCommand(IDesignInstance* instance, CBoundary* group, std::list<CBoundary*> members,
                           CBoundaryModule* module, bool assignUniqueNames);
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  AString GetUndoString() const override = 0;
  const CBoundary* GetGroupBoundary() const { return m_Group.get(); }

private:
  std::unique_ptr<CBoundary> m_Group;
};

class CAddBoundaryCommand : public CBoundaryCommandBase {
public:
  // Takes the boundary.
  CAddBoundaryCommand(IDesignInstance* instance, CBoundary* boundary, CBoundaryModule* module);
  ~CAddBoundaryCommand() override;
  bool DoIt() override { return DoAddBoundary(); }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  AString GetScriptCommand() const override = 0;
  virtual void* GetDataLinkCmdHelper() const { return nullptr; }
  virtual void SetCmdInfoFlags(CBoundaryCmdInfo* info);
  // Replaces the boundary (the old one is freed unless the command is done).
  void SetBound(CBoundary* boundary);
  const CBoundary* GetBoundary() const { return m_Boundary; }

protected:
  bool DoAddBoundary();
  CBoundary* m_Boundary;
  bool m_Done = false;
};

class CEditBoundaryCommand : public CBoundaryCommandBase {
public:
  // Takes the edited copy.
  CEditBoundaryCommand(IDesignInstance* instance, const AString& name, CBoundary* edited, CBoundaryModule* module);
  ~CEditBoundaryCommand() override;
  bool DoIt() override;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  AString GetScriptCommand() const override = 0;
  virtual void* GetDataLinkCmdHelper() const { return nullptr; }
  // Marks the record as the edit of `old` into the new data.
  virtual void SetCmdInfoFlags(CBoundaryCmdInfo* info, const CBoundary* old);
  const AString& GetBoundaryName() const { return m_Name; }
  const CBoundary* GetNewBoundary() const { return m_New.get(); }

protected:
  AString m_Name;
  std::unique_ptr<CBoundary> m_New;
};

class CReAssignBoundaryCommand : public CBoundaryCommandBase {
public:
  // Takes the list.
  CReAssignBoundaryCommand(IDesignInstance* instance, const AString& name, CEntityIDList* list,
                           CBoundaryModule* module);
  ~CReAssignBoundaryCommand() override;
  bool DoIt() override;
  AString GetScriptCommand() const override { return L"ReassignBoundary"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

private:
  AString m_Name;
  std::unique_ptr<CEntityIDList> m_List;
};

class CRenameBoundaryCommand : public CBoundaryCommandBase {
public:
  CRenameBoundaryCommand(IDesignInstance* instance, const AString& oldName, const AString& newName,
                         CBoundaryModule* module);
  bool DoIt() override;
  AString GetScriptCommand() const override { return L"RenameBoundary"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  const AString& GetOldName() const { return m_OldName; }
  const AString& GetNewName() const { return m_NewName; }

private:
  AString m_NewName;
  AString m_OldName;
};

class CReprioritizeBndsCmd : public CBoundaryCommandBase {
public:
  // `order`: highest priority first (not owned).
  CReprioritizeBndsCmd(IDesignInstance* instance, std::list<const CBoundary*> order, CBoundaryModule* module);
  bool DoIt() override;
  AString GetScriptCommand() const override { return L"ReprioritizeBoundaries"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

private:
  std::list<const CBoundary*> m_Order;
  std::vector<AString> m_Names;  // as the command was made (recorded)
};

class CDeleteBoundariesCommand : public CBoundaryCommandBase {
public:
  CDeleteBoundariesCommand(IDesignInstance* instance, std::vector<AString> names, CBoundaryModule* module);
  bool DoIt() override;
  AString GetScriptCommand() const override { return L"DeleteBoundaries"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  virtual void SetCmdInfoFlags(CBoundaryCmdInfo* info);

private:
  std::vector<AString> m_Names;
};

class CDeleteAllBoundariesCommand : public CBoundaryCommandBase {
public:
  CDeleteAllBoundariesCommand(IDesignInstance* instance, CBoundaryModule* module, bool excitations);
  bool DoIt() override;
  AString GetScriptCommand() const override {
    return m_Excitations ? L"DeleteAllExcitations" : L"DeleteAllBoundaries";
  }
  virtual void SetCmdInfoFlags(CBoundaryCmdInfo* info);

private:
  bool m_Excitations;
};
