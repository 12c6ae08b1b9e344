// Bodies and their topology as the geometry kernel hands them out: bodies,
// faces, loops, coedges, edges and vertices, each with a stable integer ID.
//
// Topology: a body has lumps (solids, or connected sheets), shells, faces and
// free wires; a face has loops (its outer boundary first, then its holes); a
// loop is a ring of coedges (an edge as used by that loop, with its direction);
// edges end in vertices. A box has 1 lump, 1 shell, 6 faces, 6 loops, 24
// coedges, 12 edges and 8 vertices.
//
// IDs: every body, face, loop, coedge, edge and vertex of a model has an ID
// that is unique in its model and stays with the entity through operations:
// a moved face keeps its ID; an edge split in two keeps its ID on one piece
// and the other piece gets a new one; entities made by an operation get new
// IDs. IDs of faces, edges and vertices can be set (`IEditable...::SetID`).
//
// Parameters: points on faces and edges are asked at normalised parameters:
// (u, v) in [0, 1] x [0, 1] spans the face's parameter box, t in [0, 1] runs
// along an edge from its start to its end (for a coedge: in the coedge's
// direction). `GetParamRange` gives the raw surface ranges (model length
// units for planes, radians around cylinders).
//
// Lists: operations that fill a `std::vector<IFace*>` (and the like) hand out
// handles that the caller owns: each must be given back through the editable
// interface's `Release` (the library's pointer lists do that when they die).
// A handle keeps the entity's data alive; it stays valid after the body
// changes but then describes the entity as it was.
#pragma once

#include "host/plinth/Geom3D.h"
#include "host/plinth/Id.h"

#include <cstdint>
#include <map>
#include <vector>

class IFace;
class IEdge;
class IVertex;
class ILoop;
class ICoEdge;
class CTriangle;

// Body kinds: the numbering used in parts, lists and the model page.
enum BodyKind { k_UnknownBody = 0, k_WireBody = 1, k_SheetBody = 2, k_SolidBody = 3 };

// Kinds of an entity ID in a model (the same numbers as entity-ID kinds).
enum KernelEntityKind {
  k_NoEntity = 0,
  k_BodyEntity = 1,
  k_FaceEntity = 2,
  k_EdgeEntity = 3,
  k_VertexEntity = 4,
  k_LoopEntity = 13,
  k_CoEdgeEntity = 14,
  k_CoordinateSystemEntity = 15,
  k_PointEntity = 10
};

enum class SurfaceKind { Plane, Cylinder, Cone, Sphere, Torus, Other };
enum class CurveKind { Line, Circle, Ellipse, Other };

class IVertex {
public:
  virtual ~IVertex() = default;
  virtual std::int32_t GetID() const = 0;
  virtual std::int32_t GetBodyID() const = 0;
  virtual CPos3D GetPosition() const = 0;
};

class IEditableVertex : public IVertex {
public:
  virtual void SetID(std::int32_t id) = 0;
  // Gives a handle from a list back to the kernel; the pointer is dead afterwards.
  virtual void Release() = 0;
};

class IEdge {
public:
  virtual ~IEdge() = default;
  virtual std::int32_t GetID() const = 0;
  virtual std::int32_t GetBodyID() const = 0;
  virtual CurveKind GetCurveKind() const = 0;
  virtual double GetLength() const = 0;
  virtual bool GetStartPoint(CPos3D& p) const = 0;
  virtual bool GetEndPoint(CPos3D& p) const = 0;
  virtual std::int32_t GetStartVertexID() const = 0;
  virtual std::int32_t GetEndVertexID() const = 0;
  // Point at normalised parameter t (0 start, 1 end).
  virtual bool EvaluatePoint(double t, CPos3D& p) const = 0;
  virtual bool GetBox(CBox3D& box) const = 0;
  // Centre of a circular edge; false for any other curve.
  virtual bool GetArcCenter(CPos3D& centre) const = 0;
  // IDs of the faces that use this edge, in the body's face order.
  virtual void GetAttachedFaceIDs(std::vector<std::int32_t>& faceIDs) const = 0;
  virtual void GetVertices(std::vector<IVertex*>& vertices) const = 0;
  // Points along the edge, start to end, within the chord tolerance
  // `surfaceTol` (0: the kernel's choice) and the angle `normalTolDeg` [deg].
  virtual bool Discretize(double surfaceTol, double normalTolDeg, std::vector<CPos3D>& points) const = 0;
};

class IEditableEdge : public IEdge {
public:
  virtual void SetID(std::int32_t id) = 0;
  virtual void Release() = 0;
};

class ICoEdge {
public:
  virtual ~ICoEdge() = default;
  virtual std::int32_t GetID() const = 0;
  virtual std::int32_t GetEdgeID() const = 0;
  virtual std::int32_t GetLoopID() const = 0;  // invalid for a coedge of a free wire
  // True when the coedge runs against its edge's direction.
  virtual bool IsReversed() const = 0;
  virtual std::int32_t GetStartVertexID() const = 0;
  virtual std::int32_t GetEndVertexID() const = 0;
  virtual bool GetStartPoint(CPos3D& p) const = 0;
  virtual bool GetEndPoint(CPos3D& p) const = 0;
  // Point at normalised parameter t along the coedge's direction.
  virtual bool EvaluatePoint(double t, CPos3D& p) const = 0;
  // The coedge's point query: true with the centre when its edge is a circular arc.
  virtual bool GetArcCenter(CPos3D& centre) const = 0;
  virtual void Release() = 0;
};

class ILoop {
public:
  virtual ~ILoop() = default;
  virtual std::int32_t GetID() const = 0;
  virtual std::int32_t GetFaceID() const = 0;
  // The face's outer boundary (every face has exactly one outer loop).
  virtual bool IsOuter() const = 0;
  // The loop's coedges in order around the loop.
  virtual void GetCoedges(std::vector<ICoEdge*>& coedges) const = 0;
  virtual void Release() = 0;
};

class IFace {
public:
  virtual ~IFace() = default;
  virtual std::int32_t GetID() const = 0;
  virtual std::int32_t GetBodyID() const = 0;
  virtual SurfaceKind GetSurfaceKind() const = 0;
  // True for a plane, with its unit normal (pointing out of the material).
  virtual bool IsPlanar(CVec3D* normal = nullptr) const = 0;
  virtual bool GetPlane(CPlane3D& plane) const = 0;
  virtual bool GetBox(CBox3D& box) const = 0;
  virtual double GetArea() const = 0;
  // Raw parameter ranges of the face's surface over the face.
  virtual bool GetParamRange(double& uMin, double& uMax, double& vMin, double& vMax) const = 0;
  // Point at normalised (u, v) of the face's parameter box. Points outside
  // the face itself (holes, trimmed corners) lie on its surface.
  virtual bool EvaluatePoint(double u, double v, CPos3D& p) const = 0;
  // Unit normal (out of the material) at normalised (u, v) / at the surface
  // point nearest to p.
  virtual bool GetNormal(double u, double v, CVec3D& n) const = 0;
  virtual bool GetNormalAt(const CPos3D& p, CVec3D& n) const = 0;
  // The point of the face nearest to p, with its normalised parameters.
  virtual bool GetNearestPoint(const CPos3D& p, CPos3D& nearest, double& u, double& v) const = 0;
  // Cuts the face into triangles (each appended, owned by the caller) within
  // the chord tolerance `surfaceTol` (0: the kernel's choice from the face
  // size) and the normal angle `normalTolDeg` [deg]; their area is the face's.
  virtual bool Facet(double surfaceTol, double normalTolDeg, std::vector<CTriangle*>& triangles) const = 0;
  // `Facet`, with the normalised (u, v) of every triangle's three vertices
  // appended to `params` (six numbers a triangle, in vertex order).
  virtual bool FacetWithParams(double surfaceTol, double normalTolDeg, std::vector<CTriangle*>& triangles,
                               std::vector<double>& params) const;
  virtual void GetLoops(std::vector<ILoop*>& loops) const = 0;
  virtual void GetEdges(std::vector<IEdge*>& edges) const = 0;
  virtual void GetVertices(std::vector<IVertex*>& vertices) const = 0;
  virtual void GetEdgeIDs(std::vector<std::int32_t>& edgeIDs) const = 0;
  // The kernel's identity test: both handles stand for the same face.
  virtual bool IsSameFace(const IFace& other) const = 0;
};

class IEditableFace : public IFace {
public:
  virtual void SetID(std::int32_t id) = 0;
  virtual void Release() = 0;
};

// Topology counts of a body, in the order the body reports them.
struct CKernelTopologyCounts {
  int lumps = 0, wires = 0, shells = 0, faces = 0, loops = 0, edges = 0, coedges = 0, vertices = 0;
  friend bool operator==(const CKernelTopologyCounts&, const CKernelTopologyCounts&) = default;
};

class IBody {
public:
  virtual ~IBody() = default;
  // The body's ID (the ID of its part when it belongs to one).
  virtual std::int32_t GetID() const = 0;
  virtual void SetID(std::int32_t id) = 0;
  virtual BodyKind GetBodyKind() const = 0;
  bool IsSheet() const { return GetBodyKind() == k_SheetBody; }
  // The body's status test: a non-empty, valid B-rep.
  virtual bool IsValid() const = 0;
  virtual void GetTopologyCounts(int& lumps, int& wires, int& shells, int& faces, int& loops, int& edges,
                                 int& coedges, int& vertices) const = 0;
  CKernelTopologyCounts GetTopologyCounts() const {
    CKernelTopologyCounts c;
    GetTopologyCounts(c.lumps, c.wires, c.shells, c.faces, c.loops, c.edges, c.coedges, c.vertices);
    return c;
  }
  // Lists in the kernel's order (stable for a body that does not change).
  virtual void GetFaces(std::vector<IFace*>& faces) const = 0;
  virtual void GetEdges(std::vector<IEdge*>& edges) const = 0;
  virtual void GetVertices(std::vector<IVertex*>& vertices) const = 0;
  virtual void GetFaceIDs(std::vector<std::int32_t>& ids) const = 0;
  virtual void GetEdgeIDs(std::vector<std::int32_t>& ids) const = 0;
  virtual void GetVertexIDs(std::vector<std::int32_t>& ids) const = 0;
  virtual bool GetBox(CPos3D& min, CPos3D& max) const = 0;
  virtual double GetVolume() const = 0;  // 0 for sheets and wires
  virtual double GetArea() const = 0;    // total face area
  // Frees a body that the kernel operations handed out (a copy, a tool, a
  // Boolean result). A body that belongs to a part refuses (check) and stays.
  virtual void Discard() = 0;
  // True when the body belongs to a part of a model.
  virtual bool IsPartBody() const = 0;
};

// Old-to-new IDs from an operation that copies or changes bodies. An entity
// that became several keeps its ID on one piece; all pieces are listed in the
// split maps (the kept one first).
struct CKernelIDMap {
  std::map<std::int32_t, std::int32_t> parts, faces, edges, vertices, loops, coedges;
  std::map<std::int32_t, std::vector<std::int32_t>> splitFaces, splitEdges;
};
