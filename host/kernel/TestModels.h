// Small models for tests and the demonstration: each builder adds parts to a
// geometry manager through its operations manager and returns their IDs.
//
//   auto mgr = CreateGeometryManager();
//   std::int32_t box = testmodels::MakeBox(*mgr, L"Box1", {0, 0, 0}, {1, 2, 3});
//   testmodels::CLayeredBoard board = testmodels::MakeLayeredBoard(*mgr);
//
// Lengths are in the manager's model unit (millimetres by default).
#pragma once

#include "host/kernel/GeometryManager.h"

#include <cstdint>
#include <vector>

namespace testmodels {

// A solid box with one corner at `corner` and the opposite at corner + size.
std::int32_t MakeBox(IGeometryManager& mgr, const AString& name, const CPos3D& corner, const CVec3D& size);
// A solid cylinder along z standing on `baseCentre`.
std::int32_t MakeCylinder(IGeometryManager& mgr, const AString& name, const CPos3D& baseCentre, double radius,
                          double height);
// A rectangular sheet in the plane z = corner.z, spanning (width, height) in x and y.
std::int32_t MakeRectangle(IGeometryManager& mgr, const AString& name, const CPos3D& corner, double width,
                           double height);
// A circular sheet in the plane z = centre.z.
std::int32_t MakeCircle(IGeometryManager& mgr, const AString& name, const CPos3D& centre, double radius);
// An open (or closed) wire through the points.
std::int32_t MakePolyline(IGeometryManager& mgr, const AString& name, const std::vector<CPos3D>& points,
                          bool closed = false);

// A two-layer board: a substrate box with a drilled hole, a copper sheet on
// its top face and one on its bottom face, and a via cylinder filling the
// hole from the bottom copper to the top copper.
//
//   substrate  box (0, 0, 0) - (20, 10, 1.6), hole radius 0.5 at (10, 5)
//   top        rectangle (2, 2, 1.6) 16 x 6
//   bottom     rectangle (0, 0, 0) 20 x 10
//   via        cylinder at (10, 5, 0), radius 0.5, height 1.6
struct CLayeredBoard {
  std::int32_t substrate = -1;
  std::int32_t topCopper = -1;
  std::int32_t bottomCopper = -1;
  std::int32_t via = -1;
};
CLayeredBoard MakeLayeredBoard(IGeometryManager& mgr);

}  // namespace testmodels
