// Second routes through OCCT for checking and timing the kernel's own
// operations from outside (tests and benchmarks; nothing else calls them).
// Shapes are built here from the same numbers the test model is built from,
// without the kernel's parts, IDs or history.
//
//   kernelpeers::CCommonCuts peer({{{0, 0, -1}, {2, 3, 2}}});   // one box
//   double area = peer.Cut();                  // the cut with the XY plane
//   double again = kernelpeers::SectionAreaByWires(kernelpeers::Solid::Box({0, 0, -1}, {2, 3, 2}), 0);
#pragma once

#include <memory>
#include <vector>

#include "host/plinth/Geom3D.h"

namespace kernelpeers {

// A box (corner, size) or a cylinder along z (base centre, radius, height).
struct Solid {
  bool cylinder = false;
  CPos3D origin;
  CVec3D size;  // box: its size; cylinder: (radius, 0, height)
  static Solid Box(const CPos3D& corner, const CVec3D& size) { return {false, corner, size}; }
  static Solid Cylinder(const CPos3D& base, double radius, double height) {
    return {true, base, {radius, 0, height}};
  }
};

// The area of the section of a solid with the plane 0 XY, 1 YZ or 2 ZX
// through the origin, by OCCT's section: the section edges joined into wires,
// the wires made into faces, their area by the surface properties. Nested
// wires (holes) are not handled: the solids here are convex.
double SectionAreaByWires(const Solid& solid, int plane);

// The cuts of many solids with the XY plane through the origin by
// BRepAlgoAPI_Common with a plane face, as the kernel's section makes them;
// the shapes are built once, each Cut() cuts them all again.
class CCommonCuts {
public:
  explicit CCommonCuts(const std::vector<Solid>& solids);
  ~CCommonCuts();
  CCommonCuts(const CCommonCuts&) = delete;
  CCommonCuts& operator=(const CCommonCuts&) = delete;
  // The total area of the faces the cuts gave.
  double Cut() const;

private:
  struct Shapes;
  std::unique_ptr<Shapes> m_Shapes;
};

// The faces of many solids meshed by BRepMesh_IncrementalMesh one face at a
// time, as a display would mesh them; the shapes are built once.
//
//   kernelpeers::CFaceMeshes peer(solids);
//   peer.Clean();                                   // forget earlier meshes
//   size_t triangles = peer.Mesh(0.02, 15);         // every face again
class CFaceMeshes {
public:
  explicit CFaceMeshes(const std::vector<Solid>& solids);
  ~CFaceMeshes();
  CFaceMeshes(const CFaceMeshes&) = delete;
  CFaceMeshes& operator=(const CFaceMeshes&) = delete;
  size_t GetNumFaces() const;
  // Drops the meshes of every face.
  void Clean();
  // Meshes every face with the chord tolerance and the angle [deg]; answers
  // the number of triangles made.
  size_t Mesh(double surfaceTol, double normalTolDeg) const;

private:
  struct Shapes;
  std::unique_ptr<Shapes> m_Shapes;
};

}  // namespace kernelpeers
