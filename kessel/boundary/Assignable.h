// CAssignable: a named, numbered assignment of geometry entities, the part
// that every boundary and excitation shares.
//
//   CAssignable a(new CEntityIDList);     // adopts the list
//   a.GetEntityIDListForEdit().AddFaceID(12);
//   a.SetAssignment(nullptr);             // an empty list, never null
//
// The ID is unique within a design's boundary store (id::invalidID until the
// store gives one); the name is what the user sees. The assignable owns exactly
// one entity-ID list at all times.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry3dutils/EntityIDList.h"
#include "host/plinth/AString.h"
#include "host/plinth/Id.h"

class IGeometryManager;
class CSolverAssignable;

class CAssignable {
public:
  // Adopts `list`; a null list gives an empty one.
  explicit CAssignable(CEntityIDList* list = nullptr);
  CAssignable(const CAssignable&) = delete;
  CAssignable& operator=(const CAssignable&) = delete;
  virtual ~CAssignable();

  std::int32_t GetID() const { return m_ID; }
  void SetID(std::int32_t id);
  AString GetName() const { return m_Name; }
  const AString& GetNameRef() const { return m_Name; }
  void SetName(const AString& name);

  const CEntityIDList& GetEntityIDList() const { return *m_Assignment; }
  CEntityIDList& GetEntityIDListForEdit() { return *m_Assignment; }
  // Deletes the current list and adopts `list` (null: a new empty list).
  void SetAssignment(CEntityIDList* list);

  // Fills the solver-side assignable: this ID and name, the face IDs and the
  // owning body IDs of the assignment (as the geometry queries give them) and
  // the assigned edges in list order.
  void ExportToSolverAssignable(const IGeometryManager* manager, CSolverAssignable* target) const;

protected:
  // Called after SetID or SetName changed a value (a store that indexes its
  // boundaries by ID and name follows here).
  virtual void OnIdentityChanged(std::int32_t oldID, const AString& oldName) {}

private:
  std::int32_t m_ID = id::invalidID;
  AString m_Name;
  std::unique_ptr<CEntityIDList> m_Assignment;
};
