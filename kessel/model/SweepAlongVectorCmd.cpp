/*
 * Sweeps the parts of a 3-D design along z by a stored length, leaving out the region. The
 * constructor derives the project and editor for the base command from the design instance, and
 * DoIt goes from the same instance through the design to its geometry manager. One parameter set
 * serves all sweeps, which run between a single BeginOperation and EndOperation. The instance is
 * not owned and copies share the pointer, so it must outlive them.
 */
#include "kessel/model/SweepAlongVectorCmd.h"

#include "EMCoreInterfaces/IEMDesign.h"
#include "geomkernel/OperationParameters.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignEditor.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/Modeler.h"
#include "host/kernel/GeometryManager.h"
#include "host/plinth/Assert.h"
#include "kessel/design/EMDesignBase.h"

namespace {

// The editor the instance's design is shown in (its current editor).
IEditor* EditorOf(IDesignInstance* instance) {
  IDesign* design = instance ? instance->GetIDesign() : nullptr;
  IDesignEditor* editor = design ? design->GetIDesignEditor() : nullptr;
  return editor ? editor->GetCurrentEditor() : nullptr;
}

EMDesignBase* DesignOf(IDesignInstance* instance) {
  // Null both for a missing instance and for a design that is not an EMDesignBase; DoIt treats the
  // two alike.
  return instance ? dynamic_cast<EMDesignBase*>(instance->GetIDesign()) : nullptr;
}

}  // namespace

CSweepAlongVectorCmd::CSweepAlongVectorCmd(const Value& sweep, IDesignInstance* instance)
    : QuorraCommand(instance ? instance->GetIProject() : nullptr,
                    instance ? instance->GetIDesignEditorInstance() : nullptr, EditorOf(instance)),
      m_Instance(instance),
      m_Sweep(sweep) {}

CSweepAlongVectorCmd::CSweepAlongVectorCmd(const CSweepAlongVectorCmd& other)
    : QuorraCommand(other), m_Instance(other.m_Instance), m_Sweep(other.m_Sweep) {}

CSweepAlongVectorCmd& CSweepAlongVectorCmd::operator=(const CSweepAlongVectorCmd& other) {
  QuorraCommand::operator=(other);
  m_Instance = other.m_Instance;
  m_Sweep = other.m_Sweep;
  return *this;
}

bool CSweepAlongVectorCmd::DoIt() {
  EMDesignBase* design = DesignOf(m_Instance);
  IGeometryManagerOwner* owner = design ? design->GetGeometryManagerOwner() : nullptr;
  IGeometryManager* geometry = owner ? owner->GetGeometryManager() : nullptr;
  // Without a geometry manager the command asserts and changes nothing, yet still reports success.
  if (!QUO_ASSERT(geometry)) return true;
  IGeomOperationsManager* ops = geometry->GetOperationsManager();
  IPartCollection* parts = geometry->GetPartCollection();
  if (!QUO_ASSERT(ops && parts)) return true;
  std::vector<IPart*> all;
  parts->GetAllParts(all);

  CVectorSweepParameters params(geometry, Units::kNoUnits, id::invalidID);
  params.SetDraftAngle(Value(AString(L"0deg"), Units::kNoUnits));
  params.SetSweepVectorX(Value(AString(L"0meter"), Units::kNoUnits));
  params.SetSweepVectorY(Value(AString(L"0meter"), Units::kNoUnits));
  // With x and y at zero, the length alone sets the vector: 1.6mm turns a 2 x 3 mm sheet into 9.6
  // cubic mm.
  params.SetSweepVectorZ(m_Sweep);

  geometry->BeginOperation(0, true);
  // IDs first: a sweep replaces the part's body, not the list of parts.
  std::vector<std::int32_t> ids;
  for (const IPart* p : all) ids.push_back(p->GetID());
  for (std::int32_t id : ids) {
    if (ops->IsRegionPart(id)) continue;
    // Only the profile changes from part to part; angle and vector stay as set above.
    params.SetProfileID(id);
    ops->SweepAlongVector(params);
  }
  geometry->EndOperation();
  return true;
}
