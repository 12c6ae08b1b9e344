/*
 * Keeps one numbered, named entity list per assignment and copies it, resolved against the
 * geometry, into the solver's assignable.
 */
#include "kessel/boundary/Assignable.h"

#include <vector>

#include "kessel/model/GeomHelper.h"
#include "kessel/solution/SolverBoundaryMgr.h"

CAssignable::CAssignable(CEntityIDList* list) : m_Assignment(list ? list : new CEntityIDList) {}

CAssignable::~CAssignable() = default;

void CAssignable::SetID(std::int32_t id) {
  if (id == m_ID) return;
  std::int32_t old = m_ID;
  m_ID = id;
  // The hook runs once the member holds the new value, so it gets the old one: SetID(7) on ID 3
  // passes 3 while GetID() gives 7.
  OnIdentityChanged(old, m_Name);
}

void CAssignable::SetName(const AString& name) {
  if (name == m_Name) return;
  AString old = m_Name;
  m_Name = name;
  OnIdentityChanged(m_ID, old);
}

void CAssignable::SetAssignment(CEntityIDList* list) { m_Assignment.reset(list ? list : new CEntityIDList); }

void CAssignable::ExportToSolverAssignable(const IGeometryManager* manager, CSolverAssignable* target) const {
  if (!target) return;
  target->SetID(m_ID);
  target->SetName(m_Name);
  CGeomHelper helper(manager, nullptr);
  std::vector<std::int32_t> faces, bodies, edges;
  helper.GetFaceIDsOfEntityList(faces, *m_Assignment);
  helper.GetBodyIDsOfEntityList(bodies, *m_Assignment);
  // Only edges listed themselves are passed on; those of a listed face or body are not added.
  for (const auto& e : *m_Assignment)
    if (e->GetType() == kEdgeEntityID) edges.push_back(e->GetID());
  target->SetEntityIDs(edges, faces, bodies);
}
