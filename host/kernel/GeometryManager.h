// The host's geometry manager: the entry to a design's 3-D model.
//
//   std::unique_ptr<IGeometryManager> mgr = CreateGeometryManager();
//   IGeomOperationsManager* ops = mgr->GetOperationsManager();
//   std::int32_t box = ops->CreateBox(L"Box1", {0, 0, 0}, {1, 2, 3});
//   IGeometryModel* model = mgr->GetGeometryModel(nullptr);
//   IBody* body = model->GetBody(box);                  // owned by the part
//   KernelRef_T<IFace> face = model->GetFace(faceID);   // shared handle
//   IGeomTopology* topo = mgr->GetTopology(nullptr);
//   topo->AreFacesCoincident(f1, f2, 1e-6);
//
// What it holds:
// - the basic-manager part (`IBasicGeomManager`): kernel versions, value
//   evaluation, the model length unit and the geometric tolerance;
// - batches of changes (`BeginOperation` / `EndOperation`), the undo-manager
//   slot, the manager's mode;
// - coordinate systems: the global one, the working one (in which operations
//   read their planes and axes), relative ones by name and ID;
// - the part collection; the model and the topology query per set of
//   variable values; the operations manager (parameter-driven operations on
//   parts) and the kernel operations (work on free bodies).
//
// Geometry is kept in the model length unit (millimetres unless changed).
// Every ID (part = body, face, edge, vertex, loop, coedge, coordinate system)
// is unique within one manager.
#pragma once

#include "host/kernel/KernelEntities.h"
#include "host/kernel/KernelRef.h"
#include "host/plinth/AString.h"
#include "host/plinth/Geom3D.h"

#include <cstdint>
#include <memory>
#include <vector>

class Value;
class VariableValues;
class IUndoManager;
class QuorraMessageManager;
class IGeomOperationsManager;
class IKernelOperations;
namespace io {
class CBlock;
class CStreamio_block_object;
}  // namespace io

// Full unit types of the model length units.
enum ModelLengthUnit {
  k_UnitNm = 34,
  k_UnitMicrons = 35,
  k_UnitMm = 36,
  k_UnitMeters = 37,
  k_UnitCm = 38,
  k_UnitFeet = 39,
  k_UnitInches = 40,
  k_UnitMils = 41,
  k_UnitUin = 42,
  k_UnitKm = 157
};

// Millimetres per model length unit; 0 for a number that is no length unit.
double MillimetresPerUnit_G(int lengthUnit);

class IBasicGeomManager {
public:
  virtual ~IBasicGeomManager() = default;
  virtual int GetCurrentKernelVersion() const = 0;
  // The version to assume for stored parameters that carry none.
  virtual int GetLegacyKernelVersion() const = 0;
  // The number `value` evaluates to in the model (SI for values with units;
  // 0 for a null value).
  virtual double EvaluateValue(const Value* value) const = 0;
  double EvaluateValue(const Value& value) const { return EvaluateValue(&value); }
  // The model length unit (a full unit type, `ModelLengthUnit`).
  virtual int GetModelUnits() const = 0;
  // Changes the unit in which lengths are read; with `scale` the geometry
  // keeps its physical size (numbers are rescaled), otherwise its numbers.
  virtual bool SetModelUnits(int lengthUnit, bool scale) = 0;
  // The geometric tolerance [model units]: points closer than this coincide.
  virtual double GetTolerance() const = 0;
};

// One step of a part's or coordinate system's history: the operation number
// and its parameter block as the operation received it.
class IOperation {
public:
  virtual ~IOperation() = default;
  virtual int GetOperationID() const = 0;
  // The parameter object's project block (keys as the object wrote them).
  virtual bool GetParameters(io::CBlock& block) const = 0;
  // Replaces the parameters and redoes the operation; false (nothing
  // changed) when the kernel cannot read or apply them.
  virtual bool SetParameters(const io::CStreamio_block_object& params) = 0;
};

// The box of air around the model, made by `CreateRegion`.
class IRegionOperation : public IOperation {};

class ICoordinateSystem;

// The operation that defines a relative coordinate system.
class IRelativeCSOperation : public IOperation {
public:
  // The coordinate system it is defined in (the global one at the top).
  virtual ICoordinateSystem* GetReferenceCS() const = 0;
};

class ICoordinateSystem {
public:
  // Planes named by their two axes, as the kernel operation parameters number them.
  enum WhichPlane { XY = 0, YZ = 1, ZX = 2 };

  virtual ~ICoordinateSystem() = default;
  virtual std::int32_t GetID() const = 0;
  virtual AString GetName() const = 0;
  virtual void SetName(const AString& name) = 0;
  virtual bool IsGlobal() const = 0;
  // Maps coordinates in this system to global coordinates.
  virtual CTransf3D GetTransform() const = 0;
  // The defining operation (an `IRelativeCSOperation`); null for the global one.
  virtual IOperation* GetOperation() const = 0;
  // The system this one is defined in; null for the global one.
  virtual ICoordinateSystem* GetReferenceCS() const = 0;
};

// Flag-byte bits of a part.
enum PartFlag : unsigned char {
  k_PartNonModel = 0x01,   // not a model object (no material, not solved)
  k_PartWireframe = 0x02,  // drawn as wireframe
  k_PartInvisible = 0x10   // hidden
};

class IPart {
public:
  virtual ~IPart() = default;
  virtual std::int32_t GetID() const = 0;
  virtual AString GetName() const = 0;
  virtual void SetName(const AString& name) = 0;
  virtual unsigned char GetFlags() const = 0;
  virtual void SetFlags(unsigned char flags) = 0;
  virtual AString GetMaterialName() const = 0;
  virtual void SetMaterialName(const AString& name) = 0;
  virtual void GetColor(unsigned char& red, unsigned char& green, unsigned char& blue) const = 0;
  virtual void SetColor(unsigned char red, unsigned char green, unsigned char blue) = 0;
  // The part's body (index 0; parts have one body); null when it has none.
  virtual IBody* GetBody(int index = 0) const = 0;
  // The body's kind, k_UnknownBody without a body.
  virtual BodyKind GetBodyKind() const = 0;
  // The part's own test for taking a material: a model part with a solid or
  // sheet body that is not a region.
  virtual bool IsMaterialAssignable() const = 0;
  virtual bool IsRegion() const = 0;
  // The operations that made and changed the part, oldest first (owned by the part).
  virtual void GetOperationHistory(std::vector<IOperation*>& ops) const = 0;
};

class IPartCollection {
public:
  virtual ~IPartCollection() = default;
  virtual int GetNumParts() const = 0;
  // Null when there is no part with that ID.
  virtual IPart* GetPart(std::int32_t partID) const = 0;
  // All parts in the collection's order (creation order; results of an
  // operation take the place of their source).
  virtual void GetAllParts(std::vector<IPart*>& parts) const = 0;
  // The first part with exactly that name, or null.
  virtual IPart* FindPartByName(const AString& name) const = 0;
};

// The model for one set of variable values: bodies and entities by ID.
class IGeometryModel {
public:
  virtual ~IGeometryModel() = default;
  virtual double GetTolerance() const = 0;
  // What an ID names in this model (k_NoEntity when nothing).
  virtual KernelEntityKind GetEntityKind(std::int32_t id) const = 0;
  // The body with that ID (owned by its part), or null.
  virtual IBody* GetBody(std::int32_t bodyID) const = 0;
  // Shared handles; empty when there is no such entity.
  virtual KernelRef_T<IFace> GetFace(std::int32_t faceID) const = 0;
  virtual KernelRef_T<IEdge> GetEdge(std::int32_t edgeID) const = 0;
  virtual KernelRef_T<IVertex> GetVertex(std::int32_t vertexID) const = 0;
  virtual KernelRef_T<ILoop> GetLoop(std::int32_t loopID) const = 0;
  virtual KernelRef_T<ICoEdge> GetCoEdge(std::int32_t coedgeID) const = 0;
  // The body an entity belongs to; id::invalidID when there is none.
  virtual std::int32_t GetBodyIDOfFace(std::int32_t faceID) const = 0;
  virtual std::int32_t GetBodyIDOfEdge(std::int32_t edgeID) const = 0;
  virtual std::int32_t GetBodyIDOfVertex(std::int32_t vertexID) const = 0;
  // Any entity kind (body: itself).
  virtual std::int32_t GetBodyIDOfEntity(std::int32_t id) const = 0;
  // Transform of a coordinate system (local to global), with success.
  virtual bool GetCoordinateSystemTransform(std::int32_t csID, CTransf3D& transform) const = 0;
  // A representative point of an entity: a vertex's point, an edge's
  // mid-point, the point at the middle of a face's parameters, a body's box
  // centre, a model point's position.
  virtual bool GetEntityPosition(std::int32_t id, CPos3D& p) const = 0;
  // Places the model point `pointID` (made when unknown, with that ID) at
  // `p`, attached to `faceIDs`; `ownerID` and `mode` are kept with it.
  virtual bool DoPointOperation(std::int32_t pointID, const CPos3D& p, const std::vector<std::int32_t>& faceIDs,
                                std::int32_t ownerID, std::int32_t mode, int flags) = 0;
  // Face-pair tests of the boundary checks: the faces share an area (the
  // same face, or faces lying on each other within `tol`) / the faces cross
  // along a curve without lying on each other.
  virtual bool DoFacesOverlap(std::int32_t faceA, std::int32_t faceB, double tol) const = 0;
  virtual bool DoFacesIntersect(std::int32_t faceA, std::int32_t faceB) const = 0;
  // Fills in faceting tolerances: a surface tolerance of 0 becomes one from
  // the model's size; a normal tolerance outside (0, 90] becomes 15 [deg].
  virtual void GetFacetTolerances(double& surfaceTol, double& normalTolDeg) const = 0;
};
using IGeometryManagerInstance = IGeometryModel;

// Topology questions by ID.
class IGeomTopology {
public:
  virtual ~IGeomTopology() = default;
  // The sheet test: the body exists and is a sheet.
  virtual bool IsSheetBody(std::int32_t bodyID) const = 0;
  // Face IDs of a body in the kernel's order; false (empty) without the body.
  virtual bool GetFaceIDs(std::int32_t bodyID, std::vector<std::int32_t>& faceIDs) const = 0;
  virtual bool GetEdgeIDsOfFace(std::int32_t faceID, std::vector<std::int32_t>& edgeIDs) const = 0;
  // The face test of sectioning: the face is planar.
  virtual bool IsPlanarFace(std::int32_t faceID) const = 0;
  // True for a planar face, with its unit normal (out of the material).
  virtual bool GetFacePlane(std::int32_t faceID, CVec3D& normal) const = 0;
  virtual bool GetFacePlane(std::int32_t faceID, CPlane3D& plane) const = 0;
  // Point at normalised face parameters.
  virtual bool EvaluateFacePoint(std::int32_t faceID, double u, double v, CPos3D& p) const = 0;
  // The faces lie on each other: their surfaces coincide within `tol` over a
  // common area larger than tol^2 (a face lies on itself).
  virtual bool AreFacesCoincident(std::int32_t faceA, std::int32_t faceB, double tol) const = 0;
};

// An object of the model that follows design-wide settings (the materials
// override, object temperatures): told to read them again after a change.
class IGeometrySettingsClient {
public:
  virtual ~IGeometrySettingsClient() = default;
  virtual void Update() = 0;
};

class IGeometryManager : public IBasicGeomManager {
public:
  IBasicGeomManager* GetBasicGeomManager() { return this; }
  const IBasicGeomManager* GetBasicGeomManager() const { return this; }

  // A batch of changes: operations between begin and end form one change
  // (one undo step when `undoable`). Batches nest; the outermost end closes.
  virtual void BeginOperation(int context, bool undoable) = 0;
  virtual void EndOperation() = 0;
  virtual bool IsInOperation() const = 0;
  // Installs the undo manager that receives the kernel's undo records (may be
  // null); returns the one installed before. Not owned.
  // While one is installed, every change of the model (one operation, or one
  // batch) reaches it as a step that undo and redo run (the bodies, faces and
  // every entity ID as they were before and after) and as a change record
  // under info number 10 (GeometryCommandInfo.h).
  virtual IUndoManager* SetUndoManager(IUndoManager* undoManager) = 0;
  virtual IUndoManager* GetUndoManager() const = 0;
  // Where kernel failures go as host messages (error, library 7, number 1,
  // the operation and the kernel's text); null: nowhere. Answers the one
  // installed before. Operations never throw: a failure is their failure answer.
  virtual QuorraMessageManager* SetMessageManager(QuorraMessageManager* messages) = 0;
  // The manager's mode: 2 for a three-dimensional design (solids carry
  // materials), 1 for a two-dimensional one (sheets carry materials).
  virtual int GetMode() const = 0;
  virtual void SetMode(int mode) = 0;
  // The settings client in slot `index` (0: the model's view of the design
  // settings), or null; not owned. Setting answers the one there before.
  virtual IGeometrySettingsClient* GetSettingsClient(int index) const { return nullptr; }
  virtual IGeometrySettingsClient* SetSettingsClient(int index, IGeometrySettingsClient* client) { return nullptr; }

  virtual ICoordinateSystem* GetGlobalCoordinateSystem() const = 0;
  virtual ICoordinateSystem* GetWorkingCoordinateSystem() const = 0;
  // Null selects the global system.
  virtual void SetWorkingCoordinateSystem(ICoordinateSystem* cs) = 0;
  // ID of the coordinate system with that name ("Global" for the global
  // one), id::invalidID when there is none.
  virtual std::int32_t GetCoordinateSystemID(const AString& name) const = 0;
  virtual ICoordinateSystem* GetCoordinateSystem(std::int32_t csID) const = 0;
  // Appends every coordinate system of the model, the global one first, then
  // in the order they were made.
  virtual void GetCoordinateSystems(std::vector<ICoordinateSystem*>& out) const {}

  virtual IPartCollection* GetPartCollection() const = 0;
  // The model and topology for a set of variable values (null: the current
  // values). Owned by the manager. This kernel keeps one model, built from
  // the operations as they were done: every set of values gets it.
  virtual IGeometryModel* GetGeometryModel(const VariableValues* values) const = 0;
  IGeometryManagerInstance* GetGeometryManagerInstance(const VariableValues* values) const {
    return GetGeometryModel(values);
  }
  // Makes sure there is a model for the values, building it when there is
  // none; false when there is still none. This kernel's one model serves
  // every set of values.
  virtual bool BuildGeometryModel(const VariableValues* values) { return GetGeometryModel(values) != nullptr; }
  virtual IGeomTopology* GetTopology(const VariableValues* values) const = 0;
  virtual IGeomOperationsManager* GetOperationsManager() = 0;
  virtual IKernelOperations* GetKernelOperations() = 0;
  // Takes new variable values (copied): later operations and `EvaluateValue`
  // evaluate their values with them. Existing geometry is not replayed.
  virtual void UpdateGeometry(const VariableValues* values) = 0;
  // Refreshes the views (nothing to do without a display).
  virtual void RefreshView() = 0;
};

// Operations on the parts of a model. Planes and axes are read in the
// working coordinate system. Operations taking a parameter object read its
// project block (the keys the object writes: "PartID", "TranslateVectorX",
// "RotateAxis", "SectionPlane" ...), evaluate its values and record the
// block in the part's history; the numeric forms do the same work directly.
class IGeomOperationsManager {
public:
  virtual ~IGeomOperationsManager() = default;

  virtual void GetAllParts(std::vector<IPart*>& parts) const = 0;
  virtual IPart* GetPart(std::int32_t partID) const = 0;
  virtual bool IsRegionPart(std::int32_t partID) const = 0;
  virtual bool DeletePart(std::int32_t partID) = 0;
  virtual ICoordinateSystem* GetCoordinateSystem(std::int32_t csID) const = 0;

  // ---- primitives (working coordinate system); each returns the new part's ID
  virtual std::int32_t CreateBox(const AString& name, const CPos3D& corner, const CVec3D& size) = 0;
  // A cylinder standing on `baseCentre` along axis 0 X, 1 Y or 2 Z (height
  // may be negative).
  virtual std::int32_t CreateCylinder(const AString& name, const CPos3D& baseCentre, int axis, double radius,
                                      double height) = 0;
  // A rectangular sheet in the plane normal to `axis` through `corner`,
  // spanning `width` along the plane's first axis and `height` along its
  // second (XY: x, y; YZ: y, z; ZX: z, x).
  virtual std::int32_t CreateRectangle(const AString& name, int axis, const CPos3D& corner, double width,
                                       double height) = 0;
  virtual std::int32_t CreateCircle(const AString& name, int axis, const CPos3D& centre, double radius) = 0;
  // A wire through the points; `closed` joins the last point to the first.
  virtual std::int32_t CreatePolyline(const AString& name, const std::vector<CPos3D>& points, bool closed) = 0;
  // Makes a part of a free body (the body is taken over; its entity IDs are kept).
  virtual std::int32_t AddBodyAsPart(const AString& name, IBody* body) = 0;

  // ---- parameter-object operations
  virtual bool Translate(const io::CStreamio_block_object& translateParams) = 0;
  virtual bool Rotate(const io::CStreamio_block_object& rotateParams) = 0;
  // The section of the part with the plane; returns the new part's ID
  // (id::invalidID when the section is empty).
  virtual std::int32_t Section(const io::CStreamio_block_object& sectionParams) = 0;
  virtual bool Split(const std::vector<std::int32_t>& partIDs, const io::CStreamio_block_object& splitParams) = 0;
  virtual bool SweepAlongVector(const io::CStreamio_block_object& sweepParams) = 0;
  // Returns the new coordinate system's ID.
  virtual std::int32_t CreateRelativeCS(const io::CStreamio_block_object& csParams) = 0;
  // A copy of the part the clone parameters name ("ClonedPart"), with new
  // IDs; returns the new part's ID.
  virtual std::int32_t Clone(const io::CStreamio_block_object& cloneParams) = 0;
  // Returns the region part's ID.
  virtual std::int32_t CreateRegion(const io::CStreamio_block_object& regionParams) = 0;

  // ---- numeric forms
  virtual bool TranslatePart(std::int32_t partID, const CVec3D& v) = 0;
  // Right-handed rotation by `angle` [rad] about the axis 0 X, 1 Y, 2 Z
  // through the working system's origin.
  virtual bool RotatePart(std::int32_t partID, int axis, double angle) = 0;
  virtual bool TransformPart(std::int32_t partID, const CTransf3D& t) = 0;
  // Scales about the working origin by the factors per axis.
  virtual bool ScalePart(std::int32_t partID, const CVec3D& factors) = 0;
  // Section with the plane (0 XY, 1 YZ, 2 ZX of the working system through
  // its origin): a new sheet part; the source part stays.
  virtual std::int32_t SectionPart(std::int32_t partID, int plane) = 0;
  // Splits each part at the plane. whichSide: 0 keep both (the positive side
  // keeps the part, the negative side becomes new parts), 1 keep the positive
  // side, 2 keep the negative side. With `crossingOnly` parts that do not
  // cross the plane are left alone; otherwise parts lying wholly on a
  // discarded side are deleted. New parts are appended to `newParts`.
  virtual bool SplitParts(const std::vector<std::int32_t>& partIDs, int plane, int whichSide, bool crossingOnly,
                          std::vector<std::int32_t>* newParts = nullptr, CKernelIDMap* idMap = nullptr) = 0;
  // Sweeps a sheet (or wire) along the vector: a sheet becomes a solid, a
  // wire a sheet. Draft types: 0 extended, 1 round, 2 natural, 3 mixed; only
  // a zero draft angle is supported.
  virtual bool SweepPartAlongVector(std::int32_t partID, const CVec3D& v, double draftAngle, int draftType) = 0;
  // Cuts a part with the half-space on one side of the plane through
  // `point` with normal `normal` (global coordinates): `keepPositive` keeps the side the normal
  // points to. Deletes the part when nothing is left (answer false).
  virtual bool CutPartWithHalfSpace(std::int32_t partID, const CPos3D& point, const CVec3D& normal,
                                    bool keepPositive, CKernelIDMap* idMap = nullptr) = 0;
  // Boolean of parts: 0 intersection, 1 subtraction (blank minus tools),
  // 2 union. The blank keeps its ID and the IDs of its entities; entities
  // made from the tools are numbered freshly. Without `keepTools` the tool
  // parts are deleted. Deletes the blank when nothing is left (answer false).
  virtual bool BooleanParts(int op, std::int32_t blankID, const std::vector<std::int32_t>& toolIDs, bool keepTools,
                            CKernelIDMap* idMap = nullptr) = 0;
  // Copies a part: a new part with new IDs for the body and all its
  // entities, recorded old to new in `idMap`. Returns the new part's ID.
  virtual std::int32_t DuplicatePart(std::int32_t partID, const AString& newName, CKernelIDMap* idMap = nullptr) = 0;
  // A relative coordinate system in the working system; its ID.
  virtual std::int32_t CreateRelativeCSNumeric(const AString& name, const CPos3D& origin, const CVec3D& xAxis,
                                               const CVec3D& yAxis) = 0;
};

// Work on free bodies (not in parts), as the library's geometry functions
// use it: bodies made here belong to the caller until `IBody::Discard` or
// `IGeomOperationsManager::AddBodyAsPart`. `context` is the caller's number
// for messages (-1: none).
class IKernelOperations {
public:
  virtual ~IKernelOperations() = default;
  virtual bool GetBoundingBox(const IBody* body, CPos3D& min, CPos3D& max, int context) const = 0;
  virtual double GetModelTolerance() const = 0;
  // A box with the given extents centred at the origin (a negative extent is
  // taken by its magnitude).
  virtual IBody* MakeBox(double dx, double dy, double dz, int context) = 0;
  // A copy with new IDs (old to new in `idMap`).
  virtual IBody* CopyBody(const IBody* body, CKernelIDMap* idMap, int context) = 0;
  // Moves a free body (a part's body through the operations manager).
  virtual bool TransformBody(IBody* body, const CTransf3D& t, int context) = 0;
  virtual bool ScaleBody(IBody* body, const CVec3D& factors, int context) = 0;
  // The Boolean of `tool` with `body`: 0 intersection (what of the body lies
  // in the tool), 1 subtraction (body minus tool), 2 union. The result is a
  // new free body with the body's ID, entities of the body keep their IDs
  // (split pieces as described in KernelEntities.h), new ones are numbered
  // freshly; null when nothing is left. `bodyMap` gets the body's old-to-new
  // IDs; `toolMap` those of the tool's entities that reach the result.
  virtual IBody* Boolean(int op, const IBody* tool, const IBody* body, CKernelIDMap* toolMap, CKernelIDMap* bodyMap,
                         int context) = 0;
  // The body's connected pieces as new free bodies (IDs kept; each piece
  // after the first gets a new body ID).
  virtual bool SeparateBody(const IBody* body, std::vector<IBody*>& pieces, int context) = 0;
};

// Makes an empty geometry manager (global coordinate system, millimetres,
// mode 2, tolerance 1e-6 mm).
std::unique_ptr<IGeometryManager> CreateGeometryManager();
