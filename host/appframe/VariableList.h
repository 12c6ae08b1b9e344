// CVariableList: a design's (or project's) list of named variables with their
// property flags, and VariableNameSpace: the scope of variables that values
// may refer to while a design is read, written or pasted.
//
//   CVariableList vars;
//   vars.SetVariable(L"w", Value(L"2mm", Units::kNoUnits));
//   vars.SetVariable(L"hidden", Value(L"1", 90), CVariableList::k_HiddenFlag);
//   {
//     VariableNameSpace ns(1, 1, 0);
//     design.SetupVariableNameSpace(ns, false);
//     VariableNameSpace::GetCurrent();   // == &ns until the scope ends
//   }
//
// Names are case-sensitive and keep the order they were first set in.
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/UndoableObject.h"
#include "host/plinth/Variable.h"
#include "host/plinth/VariableValues.h"

// A command saves a variable list before it edits it (AddObjectToUndo): the
// snapshot is a copy of the entries.
class CVariableList : public IVariableServer, public Undoable {
public:
  CVariableList() = default;
  CVariableList(const CVariableList& other) : IVariableServer(other), Undoable(other), m_Entries(other.m_Entries) {}
  CVariableList& operator=(const CVariableList& other) {
    m_Entries = other.m_Entries;
    return *this;
  }
  std::unique_ptr<UndoableSnapshot> MakeSnapshotForUndo() const override;
  bool AssignForUndoFrom(const UndoableSnapshot& snapshot) override;
  bool IsEqualToSnapshot(const UndoableSnapshot& snapshot) const override;

  // Property flag bits of a variable (bit numbers as the property grid uses them).
  static constexpr unsigned k_ReadOnlyFlag = 1u << 1;
  static constexpr unsigned k_HiddenFlag = 1u << 5;

  using Entry = Variable;

  // Adds the variable, or replaces its value and flags where it stands.
  void SetVariable(const AString& name, const Value& value, unsigned flags = 0);
  bool RemoveVariable(const AString& name);
  const Entry* FindEntry(const AString& name) const;
  const std::vector<Entry>& GetEntries() const { return m_Entries; }
  size_t size() const { return m_Entries.size(); }
  bool empty() const { return m_Entries.empty(); }
  void clear() { m_Entries.clear(); }
  // True when the variable carries property flag number `bit` (0-31).
  bool HasPropertyFlag(const AString& name, int bit) const;

  // Appends every variable (flags dropped) to `values`, replacing same names.
  void CopyTo(VariableValues& values) const;

  const Value* FindVariable(const AString& name) const override;
  // Valid until the list changes.
  const Variable* FindVariableObject(const AString& name) const override { return FindEntry(name); }
  void GetVariableNames(std::vector<AString>& out) const override;

  // Block form: one function item per variable, Var('name', 'text', units, flags),
  // inside a sub-block named `key`. Reading replaces the list only when the
  // whole sub-block reads: 0, 2 (missing, list unchanged) or -1 (damaged, list
  // unchanged).
  void Write(io::CBlock& parent, const AString& key) const;
  io::ReadError Read(const io::CBlock& parent, const AString& key);
  // Reads what of the sub-block is good: every variable that reads and is not
  // given before (the first of a name is taken). One text per item that is
  // not read goes to `problems` ("variable 'v' (the 2nd item): its value
  // '2*w+' does not read: ..."). 0, 2 (missing, list unchanged), or 1 when
  // something was not read (the list then holds the good variables).
  io::ReadError ReadGood(const io::CBlock& parent, const AString& key, std::vector<AString>& problems);

  friend bool operator==(const CVariableList& a, const CVariableList& b);

private:
  std::vector<Entry> m_Entries;
};

// The variables that values may name while a design is read, written or
// pasted. Scopes nest; the innermost one alive is current.
class VariableNameSpace {
public:
  // The three numbers select the kinds of names the scope admits (design
  // variables, project variables, indexed variables); kept as given.
  VariableNameSpace(int designVars, int projectVars, int indexedVars);
  ~VariableNameSpace();
  VariableNameSpace(const VariableNameSpace&) = delete;
  VariableNameSpace& operator=(const VariableNameSpace&) = delete;

  // The innermost live scope, or null.
  static const VariableNameSpace* GetCurrent();

  void AddVariableServer(const IVariableServer* server);
  const std::vector<const IVariableServer*>& GetVariableServers() const { return m_Servers; }
  // A name known to any server of the scope.
  bool IsKnownVariable(const AString& name) const;
  void SetDatasetsAllowed(bool allowed) { m_DatasetsAllowed = allowed; }
  bool AreDatasetsAllowed() const { return m_DatasetsAllowed; }
  int GetDesignVarsKind() const { return m_Kinds[0]; }
  int GetProjectVarsKind() const { return m_Kinds[1]; }
  int GetIndexedVarsKind() const { return m_Kinds[2]; }

private:
  int m_Kinds[3];
  std::vector<const IVariableServer*> m_Servers;
  bool m_DatasetsAllowed = false;
  VariableNameSpace* m_Outer = nullptr;
};
