// BoundaryComBase: the base of a product's script object for the boundary
// module of one design instance. Its operations assign, edit, reassign,
// rename, reprioritise, delete and list boundaries and excitations; each
// change builds the same undoable command as the menus and dialogs and hands
// it to the design's command executor.
//
//   class CMyBoundaryScript : public BoundaryComBase {
//   public:
//     QuorraCommandError AssignWavePort(ScriptArgInfo& arg, AString& error) {
//       return DoAssignBoundary(kWavePort, arg, error);
//     }
//   };
//   script.DoInit(instance, &module);
//
// Results: 0 success; 515 for a failure of this back end (no boundary of the
// name, validation, group counts or duplicate names, not a type); the
// argument record's code when script data cannot be read or exported; the
// command's code when the executor refuses it. Everything a failing call
// made is freed before it returns.
#pragma once

#include <cstdint>
#include <set>

#include "host/mfc/Variant.h"
#include "host/plinth/AString.h"
#include "host/viewkit/QuorraCommandError.h"
#include "host/viewkit/ScriptArgInfo.h"

class CBoundary;
class CBoundaryModule;
class IDesignInstance;
class IDesktop;
class QuorraCommand;

class BoundaryComBase {
public:
  BoundaryComBase() = default;
  BoundaryComBase(const BoundaryComBase&) = default;
  BoundaryComBase& operator=(const BoundaryComBase&) = default;
  virtual ~BoundaryComBase() = default;

  void DoInit(IDesignInstance* instance, CBoundaryModule* module);
  IDesktop* GetIDesktop() const { return m_Desktop; }
  CBoundaryModule* GetModule() const { return m_Module; }
  IDesignInstance* GetIDesignInstance() const { return m_Instance; }

  // Runs the command through the design's executor (which owns it); the
  // command's code and text when it is refused.
  QuorraCommandError ExecCommand(std::unique_ptr<QuorraCommand> cmd, AString& error);
  QuorraCommandError DoAssignBoundary(int type, ScriptArgInfo& arg, AString& error);
  QuorraCommandError DoAssignBoundaryGroup(int type, ScriptArgInfo& names, ScriptArgInfo& arg, AString& error);
  QuorraCommandError DoEditBoundary(const AString& name, ScriptArgInfo& arg, AString& error);
  QuorraCommandError DoReassignBoundary(ScriptArgInfo& arg, AString& error);
  QuorraCommandError DoRenameBoundary(const AString& oldName, const AString& newName, AString& error);
  QuorraCommandError DoDeleteBoundaries(ScriptArgInfo& names, AString& error);
  QuorraCommandError DoDeleteAllBoundaries(AString& error);
  QuorraCommandError DoDeleteAllExcitations(AString& error);
  // Elements: the names in the new order, highest priority first.
  QuorraCommandError DoReprioritizeBoundary(ScriptArgInfo& order, AString& error);
  long DoGetNumBoundaries(bool excitations) const;
  long DoGetNumBoundariesOfType(bool excitations, const AString& typeName, long* count) const;
  void DoGetBoundaries(bool excitations, Variant* out) const;
  long DoGetBoundariesOfType(bool excitations, const AString& typeName, Variant* out) const;
  QuorraCommandError DoGetBoundaryAssignment(const AString& name, const std::set<int>& kinds, Variant* out,
                                             AString& error) const;
  void BringDependentMaterialsIntoProject(const CBoundary& boundary) const;

private:
  // A valid type number of the store for the name, or below -2.
  int ResolveType(const AString& typeName) const;
  int ModelNumber() const;

  IDesktop* m_Desktop = nullptr;
  CBoundaryModule* m_Module = nullptr;
  IDesignInstance* m_Instance = nullptr;
};
