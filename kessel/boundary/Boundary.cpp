/*
 * Keeps a boundary's name and ID, its entity list and the per-type data it owns working as one
 * object. Operations treat the list here and pass the type-specific part on to the data. The store
 * is reached through the data, so a boundary without data has no store either; identity changes
 * instead go to the store recorded in m_IndexedBy.
 */
#include "kessel/boundary/Boundary.h"

#include <set>

#include "host/appframe/Geometry3DCopyContext.h"
#include "host/kernel/GeometryManager.h"
#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Value.h"
#include "host/viewkit/QuorraCommand.h"
#include "kessel/KesselInit.h"
#include "kessel/boundary/BoundaryMgr.h"

CBoundary::CBoundary(CBoundData* data, CEntityIDList* list) : CAssignable(list), m_Data(data) {
  if (m_Data) m_Data->SetOwner(this);
  ReadUndoableFromStorage();
}

CBoundary::~CBoundary() {
  // A store still listing this boundary would keep a dangling pointer.
  QUO_ASSERT_TEXT(m_IndexedBy == nullptr, "boundary destroyed while in its store");
  // Released in the body, so the data goes while its owner is still a complete CBoundary.
  m_Data.reset();
}

std::unique_ptr<MUndoableObject> CBoundary::Clone() const { return CloneBoundary(); }

std::unique_ptr<CBoundary> CBoundary::CloneBoundary() const {
  std::unique_ptr<CBoundData> data = m_Data ? m_Data->Clone() : nullptr;
  std::unique_ptr<CEntityIDList> list = GetEntityIDList().Clone();
  // The constructor adopts both released objects and links the cloned data to the copy. The copy's
  // m_IndexedBy stays null, so setting the shared name and ID below cannot touch a store's index.
  auto copy = std::make_unique<CBoundary>(data.release(), list.release());
  copy->SetName(GetName());
  copy->SetID(GetID());
  copy->m_ExchangeDataWhenScripting = m_ExchangeDataWhenScripting;
  copy->m_ExchangeAssignmentWhenScripting = m_ExchangeAssignmentWhenScripting;
  return copy;
}

bool CBoundary::AssignFrom(const MUndoableObject* other) {
  auto b = dynamic_cast<const CBoundary*>(other);
  // An object of another class answers false; assigning a boundary to itself answers true and
  // copies nothing.
  if (!b || b == this) return b == this;
  SetName(b->GetName());
  // The values are copied into the existing data object, which is not replaced. When one side has
  // no data, this step is skipped and the rest is still copied.
  if (m_Data && b->m_Data) m_Data->AssignFrom(*b->m_Data);
  GetEntityIDListForEdit().Copy(&b->GetEntityIDList());
  // Linked again after the copy, so the owner is this boundary whatever the data's assignment did.
  if (m_Data) m_Data->SetOwner(this);
  return true;
}

void CBoundary::SetBoundData(CBoundData* data) { m_Data.reset(data); }

bool CBoundary::IsNameUnique() {
  CBoundaryMgr* store = GetBoundaryMgr();
  // Without a store uniqueness can't be decided, and the answer is false, which makes Validate
  // fail too.
  if (!QUO_ASSERT_TEXT(store != nullptr, "GetBoundaryMgr()")) return false;
  return store->IsNameAvailable(GetName(), GetID(), true);
}

bool CBoundary::ValidateAssignment(const VariableValues* values, int flags, const CEntityIDList* list) {
  if (!m_Data) return false;
  return m_Data->ValidateAssignment(list ? *list : GetEntityIDList(), values, flags);
}

bool CBoundary::Validate(const VariableValues* values, int flags) {
  bool nameOK = IsNameUnique();
  // This note is only formatted, not posted: its text is handed to the data check as context for
  // that check.
  QuorraMessage context(QuorraMessage::k_Note, 5, 10080, 0, 6, L"", L"", false);
  AString contextText;
  if (QuorraMessageManager* mm = GetAppMessageManager()) contextText = mm->FormatQuorraMessage(context);
  CBoundaryMgr* store = GetBoundaryMgr();
  if (store && !store->CheckData(m_Data.get(), contextText)) return false;
  // Values and assignment are both checked before the results are combined, so one failure doesn't
  // hide the messages of the other. A single && chain would stop at the first.
  bool valuesOK = m_Data && m_Data->ValidateValues(values, flags);
  bool assignmentOK = ValidateAssignment(values, flags, nullptr);
  return nameOK && valuesOK && assignmentOK;
}

void CBoundary::RemapIDs(const IGeometry3DIDMap* map, bool flag) {
  if (m_Data) m_Data->RemapIDs(map, flag);
  GetEntityIDListForEdit().RemapIDs(map);
}

void CBoundary::GetValues(std::vector<Value*>& values) {
  if (m_Data) m_Data->GetValues(values);
}

void CBoundary::ExportToSolver(CSolverAssignable* target) const {
  CBoundaryMgr* store = GetBoundaryMgr();
  ExportToSolverAssignable(store ? store->GetGeometryManager() : nullptr, target);
  if (m_Data) m_Data->WriteSolverData(target);
}

void CBoundary::CollectDatasetsForCopy(CGeometry3DCopyContext* context) {
  if (!context) return;
  std::vector<Value*> values;
  GetValues(values);
  // The set merges names across values: a dataset used by three values is registered once per
  // call.
  std::set<AString> datasets;
  for (const Value* v : values)
    if (v) v->GetReferencedDatasets(datasets);
  for (const AString& name : datasets) context->RegisterDataset(name);
}

void CBoundary::PostBoundaryMessage(int severity, int library, int number, int code, bool keepCase) const {
  AString singular = L"Boundary", plural = L"Boundaries";
  // The general words set above stand in when there is no store or no data to name the type.
  if (CBoundaryMgr* store = GetBoundaryMgr(); store && m_Data) store->GetTypeWords(m_Data->GetType(), singular, plural);
  QuorraMessage msg(severity, library, number, code, 6, L"", L"", false);
  msg.AddArg(keepCase ? singular : singular.Lower(), 0);
  msg.AddArg(GetName(), 1);
  if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(msg);
}

void CBoundary::OnIdentityChanged(std::int32_t oldID, const AString& oldName) {
  // The object already carries its new identity, so the old ID and name are passed along for
  // finding its index entry.
  if (m_IndexedBy) m_IndexedBy->IndexRename(this, oldID, oldName);
}
