// Private to the kernel's .cpp files: the Open CASCADE side of bodies.
//
// A body's data (`CBodyData`) is its B-rep shape plus the numbering of its
// topology: faces, edges and vertices in the order Open CASCADE's explorer
// meets them, loops (the wires of each face, outer first) and coedges (each
// edge occurrence in a loop or free wire, in wire order), each with its ID.
// Body data is shared (`std::shared_ptr`) by the body and by every entity
// handle handed out, so handles never dangle.
#pragma once

#include "host/kernel/GeometryManager.h"
#include "host/kernel/KernelEntities.h"

// Open CASCADE headers are system headers of this folder (see CMakeLists.txt).
#include <BRepTools_History.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace hostkernel {

inline gp_Pnt ToOcc(const CPos3D& p) { return gp_Pnt(p.x, p.y, p.z); }
inline gp_Vec ToOcc(const CVec3D& v) { return gp_Vec(v.x, v.y, v.z); }
inline CPos3D FromOcc(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }
inline CVec3D FromOcc(const gp_Vec& v) { return {v.X(), v.Y(), v.Z()}; }
gp_Trsf ToOcc(const CTransf3D& t);

// Objects handed out in lists, owned by the kernel until the caller releases them.
class CLeasable {
public:
  virtual ~CLeasable() = default;
};

// What the kernel keeps for one geometry manager; two managers in one process
// share nothing. The manager and every body's data hold it, so an entity
// handle that outlives its manager can still be released.
struct CKernelState {
  // The highest ID ever given to an entity from outside (`SetID`), so that the
  // manager's ID server never hands it out again.
  std::int32_t highestSetID = 0;
  // Counts changes of any body's numbering, so the ID index knows when to rebuild.
  std::uint64_t generation = 0;
  // The objects handed out in lists and not yet released.
  std::unordered_map<CLeasable*, std::unique_ptr<CLeasable>> leases;

  void NoteSetID(std::int32_t id) {
    if (id > highestSetID) highestSetID = id;
    ++generation;
  }
};
using KernelStatePtr = std::shared_ptr<CKernelState>;

// Hands out IDs, unique within one geometry manager (the one `state` is of).
class CIdServer {
public:
  explicit CIdServer(const CKernelState& state) : m_State(&state) {}
  std::int32_t New() {
    if (m_Next <= m_State->highestSetID) m_Next = m_State->highestSetID + 1;
    return m_Next++;
  }
  // Makes sure later IDs stay above `id` (after IDs are set from outside).
  void Reserve(std::int32_t id) {
    if (id >= m_Next) m_Next = id + 1;
  }

private:
  const CKernelState* m_State;
  std::int32_t m_Next = 1;
};

// Told before and after every change of a model (the geometry manager's
// state implements it), so that the change can be recorded for undo. Calls
// nest; the outermost pair brackets one change.
class IModelChangeObserver {
public:
  virtual ~IModelChangeObserver() = default;
  virtual void BeginChange() = 0;
  virtual void EndChange() = 0;
};

// Brackets a change for the observer (none: nothing to tell).
class CChangeScope {
public:
  explicit CChangeScope(std::shared_ptr<IModelChangeObserver> observer) : m_Observer(std::move(observer)) {
    if (m_Observer) m_Observer->BeginChange();
  }
  ~CChangeScope() {
    if (m_Observer) m_Observer->EndChange();
  }
  CChangeScope(const CChangeScope&) = delete;
  CChangeScope& operator=(const CChangeScope&) = delete;

private:
  std::shared_ptr<IModelChangeObserver> m_Observer;
};

struct CLoopRec {
  int face = 0;  // 0-based face index
  TopoDS_Wire wire;
  bool outer = false;
  std::int32_t id = id::invalidID;
  std::vector<int> coedges;  // indices into CBodyData::coedges, in wire order
};

struct CCoEdgeRec {
  int loop = -1;  // index into CBodyData::loops; -1 for a free wire's coedge
  int freeWire = -1;  // index into CBodyData::freeWires for a free wire's coedge
  TopoDS_Edge edge;  // oriented as the wire uses it
  int edgeIndex = 0;  // 0-based index into the edge map
  std::int32_t id = id::invalidID;
};

// How far from the origin a body's points may lie, in model units: beyond it
// the model's tolerance is finer than the spacing of the coordinates.
inline constexpr double k_ModelExtent = 1e9;

class CBodyData {
public:
  // Takes the shape, normalises it (faces into shells, edges into wires) and
  // numbers its topology; all IDs start invalid. `state` is the manager's.
  CBodyData(const TopoDS_Shape& shape, KernelStatePtr state);

  KernelStatePtr state;
  TopoDS_Shape shape;
  std::int32_t id = id::invalidID;
  BodyKind kind = k_UnknownBody;

  TopTools_IndexedMapOfShape faceMap, edgeMap, vertexMap;
  std::vector<std::int32_t> faceIDs, edgeIDs, vertexIDs;
  std::vector<CLoopRec> loops;
  std::vector<std::vector<int>> faceLoops;  // per face: loop indices, outer first
  std::vector<TopoDS_Wire> freeWires;
  std::vector<CCoEdgeRec> coedges;
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;  // edge -> faces using it
  int lumps = 0, shells = 0;
  // The model whose part holds this data (unset for free bodies); IDs set
  // from outside are changes of that model.
  std::weak_ptr<IModelChangeObserver> owner;

  CKernelTopologyCounts Counts() const;
  TopoDS_Face Face(int i) const;   // 0-based
  TopoDS_Edge Edge(int i) const;   // 0-based, oriented forward
  TopoDS_Shape Vertex(int i) const;

  // Gives every entity whose ID is invalid (and the body, when `body`) a new ID.
  void AssignFreshIDs(CIdServer& ids, bool body);
  // Copies the IDs of `from`, a body with the same topology in the same order
  // (a moved or copied shape).
  bool CopyIDsByIndex(const CBodyData& from);
  // Copies IDs of entities that are the same shapes in `from` (pieces of a body).
  void CopyIDsByShape(const CBodyData& from);
  // Takes over the IDs of `from` through an operation's history (null: the
  // sub-shapes that survived unchanged keep theirs). One image of each
  // entity keeps its ID, the others get new ones; loops and coedges follow
  // their faces and edges. Records old to new in `map` when given.
  void CarryIDs(const CBodyData& from, const BRepTools_History* history, CIdServer& ids, CKernelIDMap* map);
  // Calls f on every entity ID (not the body's), for renumbering.
  template <class F>
  void ForEachEntityID(F&& f) {
    for (auto* v : {&faceIDs, &edgeIDs, &vertexIDs})
      for (auto& x : *v) f(x);
    for (auto& l : loops) f(l.id);
    for (auto& c : coedges) f(c.id);
  }
  // Every ID (body and entities) into `out` (for duplicate checks).
  void CollectIDs(std::vector<std::int32_t>& out) const;
};

using BodyDataPtr = std::shared_ptr<CBodyData>;

// The manager's registry takes ownership of a handed-out object; returning
// destroys it (false when it was not leased there).
void LeaseOut(CKernelState& state, CLeasable* obj);
bool ReturnLease(CKernelState& state, CLeasable* obj);

// Entity handles over body data (see KernelEntities.h). `leased` says whether
// the object lives in the lease registry (handed out in a list) or in a
// shared handle.
IEditableFace* NewFace(const BodyDataPtr& b, int index, bool leased);
IEditableEdge* NewEdge(const BodyDataPtr& b, int index, bool leased);
IEditableVertex* NewVertex(const BodyDataPtr& b, int index, bool leased);
ILoop* NewLoop(const BodyDataPtr& b, int index, bool leased);
ICoEdge* NewCoEdge(const BodyDataPtr& b, int index, bool leased);

class CPartImpl;

// A body: its data (replaced when an operation changes it) and its owner.
class CBodyImpl : public IBody, public CLeasable {
public:
  CBodyImpl(BodyDataPtr data, CPartImpl* part) : m_Data(std::move(data)), m_Part(part) {}

  const BodyDataPtr& Data() const { return m_Data; }
  void SetData(BodyDataPtr d) {
    m_Data = std::move(d);
    ++m_Data->state->generation;
  }
  CPartImpl* GetPart() const { return m_Part; }
  void SetPart(CPartImpl* p) { m_Part = p; }

  std::int32_t GetID() const override { return m_Data->id; }
  void SetID(std::int32_t id) override;
  BodyKind GetBodyKind() const override { return m_Data->kind; }
  bool IsValid() const override;
  void GetTopologyCounts(int& lumps, int& wires, int& shells, int& faces, int& loops, int& edges, int& coedges,
                         int& vertices) const override;
  void GetFaces(std::vector<IFace*>& faces) const override;
  void GetEdges(std::vector<IEdge*>& edges) const override;
  void GetVertices(std::vector<IVertex*>& vertices) const override;
  void GetFaceIDs(std::vector<std::int32_t>& ids) const override { ids = m_Data->faceIDs; }
  void GetEdgeIDs(std::vector<std::int32_t>& ids) const override { ids = m_Data->edgeIDs; }
  void GetVertexIDs(std::vector<std::int32_t>& ids) const override { ids = m_Data->vertexIDs; }
  bool GetBox(CPos3D& min, CPos3D& max) const override;
  double GetVolume() const override;
  double GetArea() const override;
  void Discard() override;
  bool IsPartBody() const override { return m_Part != nullptr; }

private:
  BodyDataPtr m_Data;
  CPartImpl* m_Part = nullptr;
};

// Box of a shape; false for an empty one.
bool ShapeBox(const TopoDS_Shape& s, CBox3D& box);
// Cuts a face into triangles (appended).
// With `params`, the normalised (u, v) of each triangle's vertices are appended too;
// `uvBounds` (u0, u1, v0, v1) spares reading the face's parameter box again.
bool FacetFace(const TopoDS_Face& f, double surfaceTol, double normalTolDeg, std::vector<CTriangle*>& out,
               std::vector<double>* params = nullptr, const double* uvBounds = nullptr);
// Normalised (u, v) of a face -> raw parameters, and back.
void FaceUVBounds(const TopoDS_Face& f, double& u0, double& u1, double& v0, double& v1);
// Outward unit normal of a face at raw parameters.
bool FaceNormalAtRaw(const TopoDS_Face& f, double u, double v, gp_Vec& n);
// Nearest point of a face to p with normalised parameters.
bool FaceNearestPoint(const TopoDS_Face& f, const gp_Pnt& p, gp_Pnt& q, double& un, double& vn);
double FaceArea(const TopoDS_Face& f);
// Planar face: its plane with the outward normal.
bool FacePlane(const TopoDS_Face& f, CPlane3D& plane);
// The common area of two faces when their surfaces coincide within tol.
double CoincidentArea(const TopoDS_Face& a, const TopoDS_Face& b, double tol);
// The faces cross along a curve of positive length.
bool FacesIntersect(const TopoDS_Face& a, const TopoDS_Face& b, double tol);

}  // namespace hostkernel
