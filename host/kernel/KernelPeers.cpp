/*
 * Measures plane cuts and face meshes of simple solids with plain OCCT calls, so that other
 * results can be compared and timed against them. Each Solid becomes a shape through one builder;
 * SectionAreaByWires then rebuilds the cut from its edges, while CCommonCuts and CFaceMeshes keep
 * the shapes made in their constructors and repeat only the operation. Triangulations live in the
 * shapes themselves, so Clean has to come before Mesh whenever the meshing must really run again.
 */
#include "host/kernel/KernelPeers.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>

namespace kernelpeers {

namespace {

TopoDS_Shape Build(const Solid& s) {
  if (s.cylinder)
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(s.origin.x, s.origin.y, s.origin.z), gp_Dir(0, 0, 1)), s.size.x,
                                    s.size.z)
        .Shape();
  return BRepPrimAPI_MakeBox(gp_Pnt(s.origin.x, s.origin.y, s.origin.z), s.size.x, s.size.y, s.size.z).Shape();
}

gp_Pln Plane(int plane) {
  const gp_Dir normal = plane == 1 ? gp_Dir(1, 0, 0) : plane == 2 ? gp_Dir(0, 1, 0) : gp_Dir(0, 0, 1);
  return gp_Pln(gp_Pnt(0, 0, 0), normal);
}

// A square face of the plane large enough to cut the solid whole.
TopoDS_Face Tool(const Solid& s, int plane) {
  // The square is centred on the global origin, not on the solid, so the origin's distances count
  // too. A box at (0, 0, -1) of size (2, 3, 2) gives 2.5 * (1 + 7 + 0.001) = 20.0025, well past
  // its farthest corner.
  const double half = 2.5 * (std::abs(s.origin.x) + std::abs(s.origin.y) + std::abs(s.origin.z) + s.size.x +
                             s.size.y + s.size.z + 1e-3);
  return BRepBuilderAPI_MakeFace(Plane(plane), -half, half, -half, half).Face();
}

double FaceArea(const TopoDS_Shape& faces) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(faces, props);
  return props.Mass();
}

}  // namespace

double SectionAreaByWires(const Solid& solid, int plane) {
  BRepAlgoAPI_Section section(Build(solid), Plane(plane), false);
  section.Approximation(false);
  section.Build();
  // -1 stands for a failed step here and below; an area cannot be negative, so callers can tell it
  // apart.
  if (!section.IsDone()) return -1;
  Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
  for (TopExp_Explorer e(section.Shape(), TopAbs_EDGE); e.More(); e.Next()) edges->Append(e.Current());
  Handle(TopTools_HSequenceOfShape) wires;
  // The section's edges are joined where their ends lie within 1e-7 of each other; they need not
  // share a vertex.
  ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, 1e-7, false, wires);
  double area = 0;
  for (int i = 1; i <= wires->Length(); ++i) {
    BRepBuilderAPI_MakeFace face(Plane(plane), TopoDS::Wire(wires->Value(i)));
    if (!face.IsDone()) return -1;
    area += FaceArea(face.Face());
  }
  return area;
}

struct CCommonCuts::Shapes {
  std::vector<TopoDS_Shape> solids;
  std::vector<TopoDS_Face> tools;
};

CCommonCuts::CCommonCuts(const std::vector<Solid>& solids) : m_Shapes(std::make_unique<Shapes>()) {
  for (const Solid& s : solids) {
    m_Shapes->solids.push_back(Build(s));
    // Solid i and tool i belong together, as Cut walks both lists with one index. Plane 0 fixes
    // these cuts to XY.
    m_Shapes->tools.push_back(Tool(s, 0));
  }
}

CCommonCuts::~CCommonCuts() = default;

double CCommonCuts::Cut() const {
  double area = 0;
  for (size_t i = 0; i < m_Shapes->solids.size(); ++i) {
    BRepAlgoAPI_Common common(m_Shapes->solids[i], m_Shapes->tools[i]);
    // A failed cut adds nothing to the sum, unlike the -1 of SectionAreaByWires.
    if (!common.IsDone()) continue;
    for (TopExp_Explorer e(common.Shape(), TopAbs_FACE); e.More(); e.Next()) area += FaceArea(e.Current());
  }
  return area;
}

struct CFaceMeshes::Shapes {
  std::vector<TopoDS_Shape> solids;
  std::vector<TopoDS_Face> faces;
};

CFaceMeshes::CFaceMeshes(const std::vector<Solid>& solids) : m_Shapes(std::make_unique<Shapes>()) {
  for (const Solid& s : solids) {
    m_Shapes->solids.push_back(Build(s));
    for (TopExp_Explorer e(m_Shapes->solids.back(), TopAbs_FACE); e.More(); e.Next())
      m_Shapes->faces.push_back(TopoDS::Face(e.Current()));
  }
}

CFaceMeshes::~CFaceMeshes() = default;

size_t CFaceMeshes::GetNumFaces() const { return m_Shapes->faces.size(); }

void CFaceMeshes::Clean() {
  // The faces kept for Mesh share their data with these solids, so cleaning the solids clears the
  // faces' meshes too.
  for (const TopoDS_Shape& s : m_Shapes->solids) BRepTools::Clean(s);
}

size_t CFaceMeshes::Mesh(double surfaceTol, double normalTolDeg) const {
  size_t triangles = 0;
  const double angle = normalTolDeg * M_PI / 180.0;
  for (const TopoDS_Face& f : m_Shapes->faces) {
    BRepMesh_IncrementalMesh mesh(f, surfaceTol, false, angle, false);
    TopLoc_Location loc;
    const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(f, loc);
    if (!tri.IsNull()) triangles += static_cast<size_t>(tri->NbTriangles());
  }
  return triangles;
}

}  // namespace kernelpeers
