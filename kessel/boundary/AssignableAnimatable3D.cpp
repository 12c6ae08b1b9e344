/*
 * Makes one animation frame at a time for an assignment's drawing. The path runs from the UI
 * object to its module and on to the design or the geometry, and a missing link ends it with null
 * or false. CreateFrameData turns a context into a design variation, has the geometry model built
 * for it and hands a finished frame with its box to the frame data. The transform variables and
 * the design instance are asked of the design.
 */
#include "kessel/boundary/AssignableAnimatable3D.h"

#include <memory>
#include <vector>

#include "EMCoreInterfaces/IEMDesign.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/Geometry3D.h"
#include "host/appframe/VariableList.h"
#include "host/kernel/GeometryManager.h"
#include "host/plinth/Assert.h"
#include "kessel/boundary/AssignableModule.h"
#include "kessel/boundary/AssignmentDisplay.h"

CAssignableAnimatable3D::CAssignableAnimatable3D(CUIAssignable* ui) : m_AnimatedUI(ui) {
  static bool silenced = false;
  if (!ui) ProcessAssertFailure_G("AssignableAnimatable3D", __LINE__, "uiBnd", &silenced);
}

IGeometry3DEMDesign* CAssignableAnimatable3D::GetGeometry3DEMDesign(const CUIAssignable* ui) {
  CAssignableModule* module = ui ? ui->GetAssignableModule() : nullptr;
  DesignBase* design = module ? module->GetDesign() : nullptr;
  // The interface is asked by number: a design without it answers null.
  return design ? static_cast<IGeometry3DEMDesign*>(design->GetInterface(k_IGeometry3DEMDesignID)) : nullptr;
}

IDesignInstance* CAssignableAnimatable3D::GetIDesignInstance() const {
  CAssignableModule* module = m_AnimatedUI ? m_AnimatedUI->GetAssignableModule() : nullptr;
  DesignBase* design = module ? module->GetDesign() : nullptr;
  if (!design) return nullptr;
  std::vector<IDesignInstance*> instances;
  design->GetInstances(instances);
  return instances.empty() ? nullptr : instances.front();
}

bool CAssignableAnimatable3D::GetObjectTransformAnimationVariables(std::map<AString, Value>& vars,
                                                                   const IGeometry3DViewContext* view) const {
  IGeometry3DEMDesign* design = GetGeometry3DEMDesign(m_AnimatedUI);
  // A non-null design implies a non-null UI object, so the && also guards the GetObjectID call.
  return design && design->GetObjectTransformAnimationVariables(vars, m_AnimatedUI->GetObjectID(), view);
}

bool CAssignableAnimatable3D::CreateFrameData(const CAnimationContext& context, CFrame3DData* data) {
  // Each check that returns false comes before the first write to data, so a failed call leaves
  // its corners and frame as they were.
  if (!data || !m_AnimatedUI) return false;
  CAssignableModule* module = m_AnimatedUI->GetAssignableModule();
  IGeometry3D* geometry = module ? module->GetIGeometry3D() : nullptr;
  IGeometryManager* manager = geometry ? geometry->GetGeometryManager() : nullptr;
  if (!manager) return false;

  // The frame's values may name the design's variables: read them in its
  // name space.
  VariableNameSpace scope(1, 1, 0);
  if (DesignBase* design = module->GetDesign()) design->SetupVariableNameSpace(scope, false);

  VariableValues variation, intrinsics;
  if (!context.GetVariation(this, variation, intrinsics)) return false;
  // The model for this variation has to exist before the frame is made, since the frame's box is
  // taken at it.
  if (!manager->BuildGeometryModel(&variation)) return false;

  auto frame = std::make_unique<CAssignableFrame>(m_AnimatedUI, variation);
  // The box refers into the frame's own cache, so the corners are copied out before the frame is
  // given away.
  const CBox3D& box = frame->GetVisCache().GetAssignableBoundingBox();
  data->m_Min[0] = box.GetMin().x;
  data->m_Min[1] = box.GetMin().y;
  data->m_Min[2] = box.GetMin().z;
  data->m_Max[0] = box.GetMax().x;
  data->m_Max[1] = box.GetMax().y;
  data->m_Max[2] = box.GetMax().z;
  data->SetFrame(std::move(frame));
  return true;
}
