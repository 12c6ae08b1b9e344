/*
 * Answers questions about the values, variables, materials and assignment of one boundary, and
 * posts messages when a check fails. Variable queries start from GetValues: names are gathered
 * from the values and then, where objects are needed, looked up in variable servers. Solver type,
 * geometry and supported entity kinds come from m_Store, while m_Owner posts most messages and
 * supplies the name or id; both are tested for null before use.
 */
#include "kessel/boundary/BoundData.h"

#include <algorithm>

#include "geometry3dutils/EntityIDList.h"
#include "host/appframe/Geometry3DCopyContext.h"
#include "host/appframe/VariableList.h"
#include "host/kernel/GeometryManager.h"
#include "host/plinth/Id.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Units.h"
#include "host/plinth/Value.h"
#include "host/viewkit/QuorraCommand.h"
#include "kessel/KesselInit.h"
#include "kessel/boundary/Boundary.h"
#include "kessel/boundary/BoundaryMgr.h"
#include "kessel/design/EMUtilities.h"

AString CBoundData::GetSolverTypeName() const {
  AString name;
  if (m_Store) m_Store->GetSolverTypeName(name, this);
  return name;
}

const IGeometryManager* CBoundData::GetGeometryManager() const {
  return m_Store ? m_Store->GetGeometryManager() : nullptr;
}

// Adds to what the caller already has in `names`: existing entries stay, and a name is appended
// once, at its first use. Null values are skipped.
void CBoundData::GetReferencedVariableNames(std::vector<AString>& names) {
  std::vector<Value*> values;
  GetValues(values);
  for (const Value* v : values) {
    if (!v) continue;
    for (const AString& n : v->GetVariableNames())
      if (std::none_of(names.begin(), names.end(), [&](const AString& x) { return x == n; })) names.push_back(n);
  }
}

void CBoundData::GetReferencedVariables(std::vector<const Variable*>& variables, const IVariableServer* source) {
  std::vector<AString> names;
  GetReferencedVariableNames(names);
  std::vector<const IVariableServer*> servers;
  // A given source is searched alone; the servers of the current name space serve only when there
  // is none. With neither, no variable is found.
  if (source) servers.push_back(source);
  else if (const VariableNameSpace* ns = VariableNameSpace::GetCurrent()) servers = ns->GetVariableServers();
  for (const AString& name : names)
    for (const IVariableServer* server : servers) {
      const Variable* v = server ? server->FindVariableObject(name) : nullptr;
      if (!v) continue;
      if (std::find(variables.begin(), variables.end(), v) == variables.end()) variables.push_back(v);
      // The first server that knows the name wins, so the order of the servers decides between
      // variables of the same name. A name that no server knows is left out silently.
      break;
    }
}

bool CBoundData::IsVariableUsed(const Variable* variable) {
  return variable && IsVariableUsed(variable->GetName());
}

void CBoundData::AddVariablesToCopyContext(CGeometry3DCopyContext* context) {
  if (!context) return;
  std::vector<const Variable*> variables;
  GetReferencedVariables(variables, context->m_VariableSource);
  for (const Variable* v : variables) context->AddVariable(v);
}

bool CBoundData::IsVariableUsed(const AString& name) {
  std::vector<AString> names;
  GetReferencedVariableNames(names);
  // Case is ignored here, so a variable used as "Width" is also found as "width".
  return std::any_of(names.begin(), names.end(), [&](const AString& n) { return n.CompareNoCase(name) == 0; });
}

bool CBoundData::IsMaterialUsed(const AString& name) const {
  MaterialNameSet names;
  GetDependentMaterials(names);
  return names.count(name) != 0;
}

bool CBoundData::CheckValueUnitType(const Value& value, int unitType, int library, int number, int code,
                                    bool report) const {
  // Only a constant that names its own unit can carry a wrong one.
  if (!value.IsConstant() || value.GetExplicitUnits() == 90) return true;
  // A zero passes whatever unit it names, and no message is posted for it.
  if (value.GetValue() == 0) return true;
  if (Units::GetUnitKind(value.GetExplicitUnits()) == unitType) return true;
  // `report` governs only the message; the result is false either way.
  if (report && m_Owner) m_Owner->PostBoundaryMessage(QuorraMessage::k_Warning, library, number, code, true);
  return false;
}

// Without a store the list of kinds stays empty, so no kind is supported.
bool CBoundData::IsEntityKindSupported(const int* kind) const {
  if (!kind) return false;
  std::vector<int> kinds;
  if (m_Store) m_Store->GetAssignableKinds(kinds);
  return std::find(kinds.begin(), kinds.end(), *kind) != kinds.end();
}

bool CBoundData::ValidateAssignment(const CEntityIDList& list, const VariableValues* values, int flags) {
  auto post = [&](int severity, int number, int code) {
    if (m_Owner) m_Owner->PostBoundaryMessage(severity, 5, number, code, true);
  };
  // A boundary that takes no assignment is valid only with an empty list; one that needs an
  // assignment fails on an empty list before any geometry is looked up.
  if (!RequiresAssignment()) {
    if (list.IsEmpty()) return true;
    post(QuorraMessage::k_Error, 10206, 5293);
    return false;
  }
  if (list.IsEmpty()) {
    post(QuorraMessage::k_Error, 10026, 5238);
    return false;
  }
  bool result = true;
  bool unresolved = false, unusable = false;
  const IGeometryManager* mgr = GetGeometryManager();
  IGeometryModel* model = mgr ? mgr->GetGeometryModel(values) : nullptr;
  // The loop goes on after a failure, so each entity of an unsupported kind gets its own message,
  // while lost and invalid bodies are only noted here and reported once each afterwards.
  for (const auto& entity : list) {
    int kind = entity->GetType();
    if (!IsEntityKindSupported(&kind)) {
      QuorraMessage msg(QuorraMessage::k_Error, 5, 10203, 5035, 6, L"", L"", false);
      msg.AddArg(m_Owner ? m_Owner->GetName() : AString(), 0);
      msg.AddArg(EntityIDTypeName(kind), 1);
      if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(msg);
      result = false;
    }
    // Faces and edges are traced to the body they belong to. Any other kind keeps the invalid id,
    // as does every entity when there is no model, and so counts as unresolved.
    std::int32_t bodyID = id::invalidID;
    if (model) {
      if (kind == kBodyEntityID) bodyID = entity->GetID();
      else if (kind == kFaceEntityID) bodyID = model->GetBodyIDOfFace(entity->GetID());
      else if (kind == kEdgeEntityID) bodyID = model->GetBodyIDOfEdge(entity->GetID());
    }
    IBody* body = (model && bodyID != id::invalidID) ? model->GetBody(bodyID) : nullptr;
    if (!body) unresolved = true;
    else if (!body->IsValid()) unusable = true;
  }
  if (unusable) {
    post(QuorraMessage::k_Error, 10035, 5023);
    result = false;
  }
  if (unresolved) {
    post(QuorraMessage::k_Error, 10041, 5025);
    result = false;
  }
  return result;
}

bool CBoundData::UpdateAfterDatasetEdit(QuorraCommand* cmd) {
  // Runs after every command for every boundary: collect the values only
  // when dataset edits are checked at all.
  if (!m_Store || !m_Store->ChecksDatasetEdits()) return false;
  // Most commands edit no dataset: then no value can be affected, and the
  // values need not be collected (this runs for every boundary).
  std::vector<Value*> values;
  // Without a dataset edit in the command the vector stays empty, and the check below runs on no
  // values.
  if (cmd && cmd->GetInfo(id::kDesignDataset)) GetValues(values);
  if (!IsAffectedByDatasetEdit(std::vector<const Value*>(values.begin(), values.end()), cmd)) return false;
  CBoundaryCmdInfo* info = CBoundaryMgr::GetBoundaryCmdInfo(cmd);
  if (!info) return false;
  // The flag is 1 when the edit affects solutions and 2 when it does not.
  info->SetInfoTypeFlags(DatasetEditAffectsSolutions(cmd) ? 1 : 2);
  info->SetInfoSubTypeFlags(4);
  if (m_Owner) info->AddEditedElement(m_Owner->GetID());
  return true;
}
