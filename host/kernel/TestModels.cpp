/*
 * Builds test parts by forwarding to the operations manager, which creates each part and returns
 * its ID. The sheet and cylinder builders fix the axis argument to 2, the z axis. The board
 * builder combines them: it cuts the substrate first, then adds the copper parts, and looks parts
 * up by ID at the end to set materials.
 */
#include "host/kernel/TestModels.h"

namespace testmodels {

std::int32_t MakeBox(IGeometryManager& mgr, const AString& name, const CPos3D& corner, const CVec3D& size) {
  return mgr.GetOperationsManager()->CreateBox(name, corner, size);
}

std::int32_t MakeCylinder(IGeometryManager& mgr, const AString& name, const CPos3D& baseCentre, double radius,
                          double height) {
  // The axis index follows the base point here, whereas the sheet calls take it before their
  // position.
  return mgr.GetOperationsManager()->CreateCylinder(name, baseCentre, 2, radius, height);
}

std::int32_t MakeRectangle(IGeometryManager& mgr, const AString& name, const CPos3D& corner, double width,
                           double height) {
  return mgr.GetOperationsManager()->CreateRectangle(name, 2, corner, width, height);
}

std::int32_t MakeCircle(IGeometryManager& mgr, const AString& name, const CPos3D& centre, double radius) {
  return mgr.GetOperationsManager()->CreateCircle(name, 2, centre, radius);
}

std::int32_t MakePolyline(IGeometryManager& mgr, const AString& name, const std::vector<CPos3D>& points,
                          bool closed) {
  return mgr.GetOperationsManager()->CreatePolyline(name, points, closed);
}

CLayeredBoard MakeLayeredBoard(IGeometryManager& mgr) {
  IGeomOperationsManager* ops = mgr.GetOperationsManager();
  CLayeredBoard b;
  b.substrate = MakeBox(mgr, L"Substrate", {0, 0, 0}, {20, 10, 1.6});
  // Drill the hole with a throw-away cylinder, then fill it with the via.
  const std::int32_t drill = MakeCylinder(mgr, L"Drill", {10, 5, 0}, 0.5, 1.6);
  // The drill is as tall as the substrate, 1.6, so the hole runs right through from z = 0 to z =
  // 1.6.
  ops->BooleanParts(1, b.substrate, {drill}, false);
  // Spans x 2 to 18 and y 2 to 8, leaving a margin of 2 on every side.
  b.topCopper = MakeRectangle(mgr, L"TopCopper", {2, 2, 1.6}, 16, 6);
  b.bottomCopper = MakeRectangle(mgr, L"BottomCopper", {0, 0, 0}, 20, 10);
  b.via = MakeCylinder(mgr, L"Via", {10, 5, 0}, 0.5, 1.6);
  // A null part is skipped, so its ID is still returned but no material is set.
  if (IPart* p = ops->GetPart(b.substrate)) p->SetMaterialName(L"FR4_epoxy");
  for (std::int32_t id : {b.topCopper, b.bottomCopper, b.via})
    if (IPart* p = ops->GetPart(id)) p->SetMaterialName(L"copper");
  return b;
}

}  // namespace testmodels
