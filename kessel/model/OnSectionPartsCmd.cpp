/*
 * Converts the parts of a pasted 3-D model into flat sheets, in place and within one geometry
 * operation. DoIt first rebuilds the section's coordinate system in the target and keeps it in
 * m_CoordSys, which the later steps read; null there means the global system and switches the
 * moves off. Each part is then kept, cut or deleted, and what results is shifted and turned into
 * the global system before the turns into the design plane follow. The split at X = 0 comes last
 * because it needs the sheets in their final place.
 */
#include "kessel/model/OnSectionPartsCmd.h"

#include <cmath>
#include <limits>
#include <string>

#include "EMCoreInterfaces/IEMDesign.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignEditor.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/Modeler.h"
#include "host/kernel/GeometryManager.h"
#include "host/plinth/Assert.h"
#include "host/plinth/Units.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/model/Create2DDesignParameters.h"

namespace {

// A value counts as zero below the smallest normal double.
constexpr double k_Zero = std::numeric_limits<double>::min();
// Points lie on the section plane within this [model units].
constexpr double k_OnPlane = 1e-10;

// Null at any step gives null, so the constructor can use this on a missing target.
IEditor* EditorOf(IDesignInstance* instance) {
  IDesign* design = instance ? instance->GetIDesign() : nullptr;
  IDesignEditor* editor = design ? design->GetIDesignEditor() : nullptr;
  return editor ? editor->GetCurrentEditor() : nullptr;
}

// The modeler's geometry manager comes first; the owner is asked when there is no modeler or it
// has no manager. A design that is not an EMDesignBase gives null.
IGeometryManager* TargetGeometry(IDesignInstance* instance) {
  auto* design = instance ? dynamic_cast<EMDesignBase*>(instance->GetIDesign()) : nullptr;
  if (!design) return nullptr;
  if (I3DModeler* modeler = design->GetModeler())
    if (IGeometryManager* g = modeler->GetGeometryManager()) return g;
  IGeometryManagerOwner* owner = design->GetGeometryManagerOwner();
  return owner ? owner->GetGeometryManager() : nullptr;
}

// The limit is about 2.2e-308, so this tests for true zero, of either sign, and not for rounding
// residue: 1e-17 still counts as a move or a turn.
bool IsZero(const Value& v) { return std::fabs(v.GetValue()) < k_Zero; }

// A value of the source design as a plain number of its unit: no expression
// may refer to a variable of the source design in the target.
Value Evaluated(const Value& v, const IGeometryManager& source) {
  // The copy is evaluated in place if it can be, so that 0.5mm*2 arrives as a plain 1 mm.
  // Otherwise the source computes the number, and a value without a unit of its own gets the
  // source's model unit.
  Value out = v;
  if (out.ReplaceWithEvaluatedValueBase()) return out;
  const int unit = v.GetExplicitUnits() != Units::kNoUnits ? v.GetExplicitUnits() : source.GetModelUnits();
  return Value(source.EvaluateValue(v), unit);
}

}  // namespace

COnSectionPartsCmd::COnSectionPartsCmd(const CCreate2DDesignParameters& params, const IGeometryManager* source,
                                       IDesignInstance* target)
    : QuorraCommand(target ? target->GetIProject() : nullptr, target ? target->GetIDesignEditorInstance() : nullptr,
                    EditorOf(target)),
      m_Target(target),
      m_Params(&params),
      m_Source(source) {}

bool COnSectionPartsCmd::DoIt() {
  IGeometryManager* target = TargetGeometry(m_Target);
  if (!QUO_ASSERT(target)) return true;
  IGeomOperationsManager* ops = target->GetOperationsManager();
  if (!QUO_ASSERT(ops)) return true;
  // The checks above return before the operation is opened. Nothing between here and EndOperation
  // may return, or the operation would stay open.
  target->BeginOperation(0, true);

  // Must precede the transformation and the loop, which both depend on m_CoordSys.
  m_CoordSys = GetOrCreateCoordSystem(*target);
  // Made without a part: the same translation serves all results, and its part ID is filled in for
  // each one.
  CTranslateParameters translate(target, Units::kNoUnits, id::invalidID);
  Value angles[3] = {Value(0.0, Units::kRadian), Value(0.0, Units::kRadian), Value(0.0, Units::kRadian)};
  if (m_CoordSys) GetTransformationFromRelativeCS(translate, angles[0], angles[1], angles[2]);
  ICoordinateSystem* global = target->GetGlobalCoordinateSystem();

  std::vector<IPart*> all;
  ops->GetAllParts(all);
  // IDs are collected up front because the loop deletes and creates parts. Pointers could dangle,
  // and a fresh section would be visited and cut again.
  std::vector<std::int32_t> ids;
  for (const IPart* p : all) ids.push_back(p->GetID());
  const std::vector<std::unique_ptr<CRotateParameters>> rotations = GetRotationParameters(*target);
  const bool aboutZ = m_Params->GetTargetDesignPlane() == ICoordinateSystem::ZX;

  for (std::int32_t id : ids) {
    IPart* part = ops->GetPart(id);
    if (!part) continue;
    // A region is not cut, moved or deleted here; it is at most trimmed.
    if (ops->IsRegionPart(id)) {
      if (aboutZ) TrimRegion(*part);
      continue;
    }
    IBody* body = part->GetBody();
    if (!body) continue;
    // These defaults, delete and no result, are what a body that is neither sheet nor solid ends
    // up with.
    bool deleteSource = true;
    std::int32_t result = id::invalidID;
    switch (body->GetBodyKind()) {
      case k_SheetBody:
        HandleSheetBody(*target, *part, deleteSource);
        // A sheet that stays is its own result and so is moved and turned like a new section.
        if (!deleteSource) result = id;
        break;
      case k_SolidBody: {
        CSectionToParameters section(target, id, m_Params->GetSectionPlane());
        // The section plane is taken in the working system, so that is switched for this one call
        // and set back to global at once.
        if (m_CoordSys) target->SetWorkingCoordinateSystem(m_CoordSys);
        const std::int32_t made = ops->Section(section);
        if (m_CoordSys) target->SetWorkingCoordinateSystem(global);
        if (made != id::invalidID) {
          IPart* sheet = ops->GetPart(made);
          IBody* sheetBody = sheet ? sheet->GetBody() : nullptr;
          // A section that yields anything but a sheet is dropped, and the solid then leaves
          // nothing behind.
          if (sheetBody && sheetBody->GetBodyKind() == k_SheetBody) result = made;
          else ops->DeletePart(made);
        }
        break;
      }
      default:
        break;
    }
    // Read before the deletion, after which part must not be used. The result gets the name
    // afterwards, so the two parts do not hold it at once.
    const AString name = part->GetName();
    const unsigned char flags = part->GetFlags();
    if (deleteSource) ops->DeletePart(id);
    if (result != id::invalidID && result != id) {
      if (IPart* r = ops->GetPart(result)) {
        r->SetName(name);
        r->SetFlags(flags);
      }
    }
    // The order is fixed: the turns into the design plane are about global axes and fit only once
    // the part has left the section system. Both calls ignore an invalid ID.
    PutPartsOnPlaneInGlobalCS(*target, result, translate, angles);
    RotatePart(*ops, result, rotations);
  }
  if (aboutZ) SplitGeometry(*target, ICoordinateSystem::YZ);
  target->EndOperation();
  return true;
}

ICoordinateSystem* COnSectionPartsCmd::GetOrCreateCoordSystem(IGeometryManager& target) {
  if (!m_Source) return nullptr;
  const AString& wanted = m_Params->GetCoordinateSystem();
  const ICoordinateSystem* sourceGlobal = m_Source->GetGlobalCoordinateSystem();
  // The chain from the chosen system towards the global one.
  std::vector<const ICoordinateSystem*> chain;
  // Walks outwards through the reference systems. For CS2 defined in CS1 the chain is CS2, CS1;
  // the global system is left out, so choosing it gives an empty chain and null.
  for (const ICoordinateSystem* cs = m_Source->GetCoordinateSystem(m_Source->GetCoordinateSystemID(wanted));
       cs && cs != sourceGlobal && !cs->IsGlobal(); cs = cs->GetReferenceCS())
    chain.push_back(cs);
  if (chain.empty()) return nullptr;

  IGeomOperationsManager* ops = target.GetOperationsManager();
  ICoordinateSystem* global = target.GetGlobalCoordinateSystem();
  // Backwards, so that a system's reference is in the target before the system itself: CS1, then
  // CS2.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const ICoordinateSystem* src = *it;
    // Only the name is compared; an existing system is used with the definition it has.
    if (ops->GetCoordinateSystem(target.GetCoordinateSystemID(src->GetName()))) continue;  // reused
    auto* op = dynamic_cast<const IRelativeCSOperation*>(src->GetOperation());
    io::CBlock stored;
    if (!op || !op->GetParameters(stored)) continue;
    CRelativeCSParameters read(nullptr, Units::kNoUnits);
    if (read.Read(stored) < 0) continue;
    CRelativeCSParameters params(&target, Units::kNoUnits);
    params.SetOrigin(Evaluated(read.GetOrigin(0), *m_Source), Evaluated(read.GetOrigin(1), *m_Source),
                     Evaluated(read.GetOrigin(2), *m_Source));
    params.SetXAxis(Evaluated(read.GetXAxis(0), *m_Source), Evaluated(read.GetXAxis(1), *m_Source),
                    Evaluated(read.GetXAxis(2), *m_Source));
    params.SetYAxis(Evaluated(read.GetYAxis(0), *m_Source), Evaluated(read.GetYAxis(1), *m_Source),
                    Evaluated(read.GetYAxis(2), *m_Source));
    const ICoordinateSystem* reference = op->GetReferenceCS();
    ICoordinateSystem* inTarget =
        reference ? ops->GetCoordinateSystem(target.GetCoordinateSystemID(reference->GetName())) : nullptr;
    // A new relative system is defined in the working one, so the reference's counterpart is made
    // current for the creation. Without a counterpart the global system serves.
    target.SetWorkingCoordinateSystem(inTarget ? inTarget : global);
    const std::int32_t made = ops->CreateRelativeCS(params);
    target.SetWorkingCoordinateSystem(global);
    // The name is the link for all lookups here: the next system in the chain finds its reference
    // by it, and so does the final return.
    if (ICoordinateSystem* cs = ops->GetCoordinateSystem(made)) cs->SetName(src->GetName());
  }
  return ops->GetCoordinateSystem(target.GetCoordinateSystemID(wanted));
}

void COnSectionPartsCmd::GetTransformationFromRelativeCS(CTranslateParameters& translate, Value& angleX, Value& angleY,
                                                         Value& angleZ) const {
  if (!m_CoordSys) return;
  const CTransf3D t = m_CoordSys->GetTransform();
  const int unit = m_Source ? m_Source->GetModelUnits() : Units::kMillimeter;
  const CVec3D move = t.GetTranslation();
  // The value takes an SI number together with its display unit. A system at z = 6 mm gives
  // ConvertToSI(-6, mm) = -0.006, shown in mm.
  translate.SetTranslateVectorX(Value(Units::ConvertToSI(-move.x, unit), unit));
  translate.SetTranslateVectorY(Value(Units::ConvertToSI(-move.y, unit), unit));
  translate.SetTranslateVectorZ(Value(Units::ConvertToSI(-move.z, unit), unit));
  // Without a rotation the angles stay zero; negating them gives -0.0, which IsZero still accepts
  // as zero.
  double ax = 0, ay = 0, az = 0;
  if (t.HasRotation()) t.GetRotationAngles(ax, ay, az);
  angleX = Value(-ax, Units::kRadian);
  angleY = Value(-ay, Units::kRadian);
  angleZ = Value(-az, Units::kRadian);
}

// The turns are applied in list order and carry no part yet. An empty list means that the section
// plane already is the design plane.
std::vector<std::unique_ptr<CRotateParameters>> COnSectionPartsCmd::GetRotationParameters(
    IGeometryManager& target) const {
  std::vector<std::unique_ptr<CRotateParameters>> out;
  auto add = [&](int axis, const wchar_t* angle) {
    auto r = std::make_unique<CRotateParameters>(&target, Units::kNoUnits, id::invalidID);
    r->SetRotateAxis(axis);
    r->SetAngle(Value(AString(angle), Units::kNoUnits));
    out.push_back(std::move(r));
  };
  const int section = m_Params->GetSectionPlane();
  switch (m_Params->GetTargetDesignPlane()) {
    case ICoordinateSystem::XY:
      if (section == ICoordinateSystem::YZ) {
        // About Y by 90 takes z to x, then about Z by 90 takes x to y and y to -x. A point (0, 3,
        // 4) becomes (4, 3, 0), then (-3, 4, 0).
        add(1, L"90deg");
        add(2, L"90deg");
      } else if (section == ICoordinateSystem::ZX) {
        // Takes z to y: (2, 0, 5) becomes (2, 5, 0).
        add(0, L"-90deg");
      }
      break;
    case ICoordinateSystem::ZX:
      // About X by 90 takes y to z, so (2, 3, 0) becomes (2, 0, 3); about Z by -90 takes y to x,
      // so (0, 3, 4) becomes (3, 0, 4).
      if (section == ICoordinateSystem::XY) add(0, L"90deg");
      else if (section == ICoordinateSystem::YZ) add(2, L"-90deg");
      break;
    default:
      QUO_ASSERT_TEXT(false, "0");
      break;
  }
  return out;
}

// The normal is given in the section system's own axes. Any value other than YZ and ZX counts as
// XY.
CVec3D COnSectionPartsCmd::GetNormalOfSectionPlane() const {
  switch (m_Params->GetSectionPlane()) {
    case ICoordinateSystem::YZ: return {1, 0, 0};
    case ICoordinateSystem::ZX: return {0, 1, 0};
    default: return {0, 0, 1};
  }
}

void COnSectionPartsCmd::HandleSheetBody(IGeometryManager& target, const IPart& part, bool& deleteSource) const {
  IBody* body = part.GetBody();
  if (!body) return;
  const CPlane3D plane(CPos3D(0, 0, 0), GetNormalOfSectionPlane());
  // The sheet stays unless a check below objects, and the first objection ends the search. A sheet
  // for which the topology lists no faces therefore stays.
  deleteSource = false;
  IGeomTopology* topology = target.GetTopology(nullptr);
  std::vector<std::int32_t> faces;
  if (!topology || !topology->GetFaceIDs(part.GetID(), faces)) {
    deleteSource = true;
    return;
  }
  const CTransf3D toSection = m_CoordSys ? m_CoordSys->GetTransform() : CTransf3D();
  for (std::int32_t face : faces) {
    if (!topology->IsPlanarFace(face)) {
      deleteSource = true;
      return;
    }
    // Planarity is established above, so the four parameter corners are enough to tell whether the
    // face lies in the plane. A tilted face may touch it with some corners but not with all.
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, {0.0, 1.0}, {1.0, 0.0}, {1.0, 1.0}}) {
      CPos3D p;
      if (!topology->EvaluateFacePoint(face, u, v, p)) {
        deleteSource = true;
        return;
      }
      // The plane is the section system's: the point in that system.
      if (m_CoordSys) p = toSection.TransformInverse(p);
      // The limit is tight: a sheet 1e-10 off the plane stays, one 2e-10 off goes.
      if (!plane.IsOnPlane(p, k_OnPlane)) {
        deleteSource = true;
        return;
      }
    }
  }
}

void COnSectionPartsCmd::PutPartsOnPlaneInGlobalCS(IGeometryManager& target, std::int32_t part,
                                                   CTranslateParameters& translate, const Value angles[3]) {
  if (!m_CoordSys || part == id::invalidID) return;
  IGeomOperationsManager* ops = target.GetOperationsManager();
  // Shift first, so that the section system's origin sits on the global origin before the part
  // turns about the global axes.
  if (!IsZero(translate.GetTranslateVectorX()) || !IsZero(translate.GetTranslateVectorY()) ||
      !IsZero(translate.GetTranslateVectorZ())) {
    translate.SetPartID(part);
    ops->Translate(translate);
  }
  CRotateParameters rotate(&target, Units::kNoUnits, part);
  // Z, Y, X with negated angles undoes a turn built up about X, then Y, then Z; another order
  // gives a different result as soon as two angles are not zero.
  for (int axis : {2, 1, 0}) {
    if (IsZero(angles[axis])) continue;
    rotate.SetRotateAxis(axis);
    rotate.SetAngle(angles[axis]);
    ops->Rotate(rotate);
  }
}

void COnSectionPartsCmd::RotatePart(IGeomOperationsManager& ops, std::int32_t part,
                                    const std::vector<std::unique_ptr<CRotateParameters>>& rotations) const {
  if (part == id::invalidID) return;
  for (const auto& r : rotations) {
    // The list is shared by all parts, so the part ID is overwritten before each use.
    r->SetPartID(part);
    ops.Rotate(*r);
  }
}

void COnSectionPartsCmd::TrimRegion(IPart& region) const {
  std::vector<IOperation*> history;
  region.GetOperationHistory(history);
  // The paddings belong to the operation that created the region, so it must be the sole entry in
  // the history; otherwise the region is left as it is.
  if (!QUO_ASSERT_TEXT(history.size() == 1, "0")) return;
  auto* op = dynamic_cast<IRegionOperation*>(history[0]);
  if (!QUO_ASSERT_TEXT(op, "0")) return;
  io::CBlock stored;
  if (!op->GetParameters(stored)) return;
  CRegionParameters params(nullptr, Units::kNoUnits);
  if (params.Read(stored) < 0) return;
  // The paddings are read and written as a full set, so that the other five and all six types pass
  // through unchanged.
  int types[6];
  Value pads[6];
  params.GetPaddings(types[0], pads[0], types[1], pads[1], types[2], pads[2], types[3], pads[3], types[4], pads[4],
                     types[5], pads[5]);
  pads[1].SetValue(0.0);  // -X
  params.SetPaddings(types[0], pads[0], types[1], pads[1], types[2], pads[2], types[3], pads[3], types[4], pads[4],
                     types[5], pads[5]);
  // Changing the operation in place keeps the region and its ID.
  op->SetParameters(params);
}

void COnSectionPartsCmd::SplitGeometry(IGeometryManager& target, int plane) const {
  IGeomOperationsManager* ops = target.GetOperationsManager();
  // The parts are listed anew because the loop in DoIt has replaced most solids by sheets with
  // other IDs.
  std::vector<IPart*> all;
  ops->GetAllParts(all);
  std::vector<std::int32_t> ids;
  for (IPart* p : all)
    if (p->GetBody() && !ops->IsRegionPart(p->GetID())) ids.push_back(p->GetID());
  if (ids.empty()) return;
  CSplitToParameters split(&target, id::invalidID);
  split.SetSplitPlane(plane);
  // Both halves are kept, and a part wholly on one side is left whole. A sheet from x = -1 to 2
  // with height 1 becomes two, of areas 1 and 2.
  split.SetWhichSide(CSplitToParameters::kBoth);
  split.SetSplitCrossingObjectsOnly(true);
  ops->Split(ids, split);
}
