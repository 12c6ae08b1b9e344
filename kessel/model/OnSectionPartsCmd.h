// COnSectionPartsCmd: turns the copy of a 3-D model that a new 2-D design
// received into a 2-D model (script "Section", no arguments; undo text
// "Section"). Every solid is replaced by its section with the chosen plane
// of the chosen coordinate system, a sheet that already lies in that plane
// stays (with its ID), everything else goes; the results are moved from the
// chosen coordinate system into the global one and turned so that the
// section plane becomes the design's plane (XY, or ZX for "About Z"). In
// "About Z" mode the region loses its padding towards -X and every other part
// that crosses X = 0 is split there.
//
//   CCreate2DDesignParameters p;              // "RelativeCS1", section plane ZX
//   auto cmd = std::make_unique<COnSectionPartsCmd>(p, sourceGeometry, target2D);
//   // run with a CUndoManager bound to it (EMDesignBase::Paste3DDesignDataInto2D)
//
// The parameters and the source geometry manager (not owned) must live while
// the command runs. Nothing is reported to the user: parts that cannot be
// made sheets are deleted, a failed section leaves no part.
#pragma once

#include <memory>
#include <vector>

#include "geomkernel/OperationParameters.h"
#include "host/plinth/Value.h"
#include "host/viewkit/QuorraCommand.h"

class CCreate2DDesignParameters;
class ICoordinateSystem;
class IDesignInstance;
class IGeometryManager;
class IGeomOperationsManager;
class IPart;

class COnSectionPartsCmd : public QuorraCommand {
public:
  COnSectionPartsCmd(const CCreate2DDesignParameters& params, const IGeometryManager* source, IDesignInstance* target);
  COnSectionPartsCmd(const COnSectionPartsCmd& other) = default;

  // Always true.
  bool DoIt() override;
  AString GetUndoString() const override { return L"Section"; }
  AString GetScriptCommand() const override { return L"Section"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override {}

private:
  // The section coordinate system brought into the target model (the chain of
  // relative systems it is defined in, outermost first, with numbers for
  // expressions; systems of the same name are reused). Null for the global
  // one or an unknown name.
  ICoordinateSystem* GetOrCreateCoordSystem(IGeometryManager& target);
  // The move from the section system to the global one: the negated
  // translation and rotation angles of its transform.
  void GetTransformationFromRelativeCS(CTranslateParameters& translate, Value& angleX, Value& angleY,
                                       Value& angleZ) const;
  // The rotations that turn the section plane into the design plane.
  std::vector<std::unique_ptr<CRotateParameters>> GetRotationParameters(IGeometryManager& target) const;
  CVec3D GetNormalOfSectionPlane() const;
  // Whether a sheet stays: every face planar and on the section plane (1e-10).
  void HandleSheetBody(IGeometryManager& target, const IPart& part, bool& deleteSource) const;
  void PutPartsOnPlaneInGlobalCS(IGeometryManager& target, std::int32_t part, CTranslateParameters& translate,
                                 const Value angles[3]);
  void RotatePart(IGeomOperationsManager& ops, std::int32_t part,
                  const std::vector<std::unique_ptr<CRotateParameters>>& rotations) const;
  void TrimRegion(IPart& region) const;
  void SplitGeometry(IGeometryManager& target, int plane) const;

  IDesignInstance* m_Target;
  const CCreate2DDesignParameters* m_Params;
  ICoordinateSystem* m_CoordSys = nullptr;
  const IGeometryManager* m_Source;
};
