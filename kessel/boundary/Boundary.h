// CBoundary: one boundary condition or excitation of a 3-D design: a named,
// numbered assignment of geometry entities that owns its per-type data.
//
//   CBoundary* b = store.CreateBoundary(type, new CEntityIDList, L"PerfE");
//   b->GetEntityIDListForEdit().AddFaceID(face);
//   store.AddBoundary(b, delta);        // the store owns it from here
//   b->IsNameUnique();                  // posts 5/10001 or 5/10019 when not
//
// Boundaries and excitations are the same class: the data's IsExcitation and
// IsPort decide which one an object is. A boundary is an undoable object
// (its snapshot is a clone; restoring keeps the ID) and a block object whose
// block is named by the boundary's name (see DoDataExchange).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/plinth/Block.h"
#include "host/plinth/UndoableObject.h"
#include "kessel/boundary/Assignable.h"
#include "kessel/boundary/BoundData.h"

class CBoundaryMgr;
class IGeometry3DIDMap;
class QuorraCommand;
class Value;
class VariableValues;

class CBoundary : public MUndoableObject, public io::CStreamio_block_object, public CAssignable {
public:
  // Adopts `data` (its owner becomes this boundary) and `list` (null: empty).
  CBoundary(CBoundData* data, CEntityIDList* list);
  ~CBoundary() override;

  // MUndoableObject. Clone: a new boundary with a clone of the data and a copy
  // of the assignment, the same name and ID, registered nowhere. AssignFrom:
  // the other boundary's name, data values and assignment; the ID stays.
  std::unique_ptr<MUndoableObject> Clone() const override;
  std::unique_ptr<CBoundary> CloneBoundary() const;
  bool AssignFrom(const MUndoableObject* other) override;

  // Follows the command: drops entities a geometry change removed, lets the
  // data follow geometry and dataset edits, records what changed in the
  // command's boundary record. Answers true.
  virtual bool UpdateAfterCommand(QuorraCommand* cmd);
  // Name, product data check, values and assignment (all are run unless the
  // product's data check refuses).
  virtual bool Validate(const VariableValues* values, int flags);
  // The store's IsNameAvailable for this name and ID, reporting a clash.
  virtual bool IsNameUnique();
  // The data's ValidateAssignment with `list`, or with the own assignment.
  virtual bool ValidateAssignment(const VariableValues* values, int flags, const CEntityIDList* list);
  virtual void RemapIDs(const IGeometry3DIDMap* map, bool flag);
  virtual void GetValues(std::vector<Value*>& values);
  // The assignment (ExportToSolverAssignable with the store's geometry
  // manager), then the data's WriteSolverData.
  virtual void ExportToSolver(CSolverAssignable* target) const;

  // io: the block is named by the boundary's name.
  AString GetItemName() const override { return GetName(); }
  AString GetBlockName() const { return GetName(); }
  // Project form: "ID", "BoundType" (written only), the assignment lists, then
  // the data's keys. Script form: no ID and type, bodies by name, parent by
  // name; the two flags below leave out the assignment or the data. Answers
  // the boundary's read error: negative for a damaged block, 1 when invalid
  // entity IDs were dropped, 0 read.
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

  const CBoundData* GetBoundData() const { return m_Data.get(); }
  CBoundData* GetBoundDataForEdit() { return m_Data.get(); }
  // Deletes the current data and adopts `data` (the caller links its owner and store).
  void SetBoundData(CBoundData* data);

  bool GetExchangeDataWhenScripting() const { return m_ExchangeDataWhenScripting; }
  void SetExchangeDataWhenScripting(bool on) { m_ExchangeDataWhenScripting = on; }
  bool GetExchangeAssignmentWhenScripting() const { return m_ExchangeAssignmentWhenScripting; }
  void SetExchangeAssignmentWhenScripting(bool on) { m_ExchangeAssignmentWhenScripting = on; }

  // The data's store, or null.
  CBoundaryMgr* GetBoundaryMgr() const { return m_Data ? m_Data->GetBoundaryMgr() : nullptr; }

  // Posts a host message about this boundary: argument 0 the singular type
  // word of its type (lower case unless keepCase), 1 its name.
  void PostBoundaryMessage(int severity, int library, int number, int code, bool keepCase) const;
  // Registers with the copy context every dataset that the values (GetValues)
  // refer to. Null ignored.
  void CollectDatasetsForCopy(CGeometry3DCopyContext* context);

private:
  friend class CBoundaryMgr;
  void OnIdentityChanged(std::int32_t oldID, const AString& oldName) override;

  std::unique_ptr<CBoundData> m_Data;
  bool m_ExchangeDataWhenScripting = true;
  bool m_ExchangeAssignmentWhenScripting = true;
  // The store whose list holds this boundary (kept by the store's index).
  CBoundaryMgr* m_IndexedBy = nullptr;
};
