// CGeomHelper: questions about the 3-D model in terms of entity numbers.
//
// Made on the stack over the host's geometry manager and, optionally, the
// variable values that select the variation of the model to ask. It owns
// nothing and keeps no results; every query answers (missing bodies, faces,
// edges, vertices or transforms give false, id::invalidID, an empty list, the
// empty box or the origin) and none throws.
//
//   CGeomHelper helper(geometryManager, nullptr);
//   AString name = helper.GetBodyName(bodyID);
//   std::vector<std::int32_t> faces;
//   helper.GetFaceIDsOfEntityList(faces, boundary.GetEntityIDList());
//   if (helper.IsBox(bodyID)) helper.GetBoxDimensions(bodyID, sides);
//
// Tolerances: face contact 1e-6 and normals and edge lengths 1e-10 [model
// length unit]; transforms and points use the model's tolerance.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "host/kernel/GeometryManager.h"
#include "host/plinth/Geom3D.h"

class CEntityIDList;
class CGeometryPosition;
class VariableValues;

class CGeomHelper {
public:
  // A null manager is reported ("mgr"); every query then gives its empty result.
  CGeomHelper(const IGeometryManager* manager, const VariableValues* values);
  CGeomHelper(const CGeomHelper&) = default;
  virtual ~CGeomHelper() = default;

  // ---- names and IDs
  // The name of the part with that ID; empty when there is none.
  AString GetBodyName(std::int32_t bodyID) const;
  // The first part (collection order) whose name equals `name` exactly;
  // id::invalidID when none.
  std::int32_t GetBodyIDByName(const AString& name) const;
  IBody* GetBody(std::int32_t bodyID) const;
  bool IsValidBodyID(std::int32_t bodyID) const { return GetBody(bodyID) != nullptr; }
  std::int32_t GetBodyIDOfFace(std::int32_t faceID) const;
  // The part exists and is a model part (flag bit 0 clear).
  bool IsModelPart(std::int32_t partID) const;
  // A model part with a body of the kind that takes materials in this
  // design's mode (solids in mode 2, sheets otherwise); with checkPart the
  // part's own test must hold too.
  bool CanTakeMaterial(const IPart* part, bool checkPart) const;
  // Appends (does not empty) the parts that pass CanTakeMaterial.
  void GetMaterialPartIDs(std::vector<std::int32_t>& ids, bool checkPart) const;
  // Empties ids, then the parts whose body is a sheet.
  void GetSheetBodyIDs(std::vector<std::int32_t>& ids) const;

  // ---- entity lists to numbers (each empties its output; no de-duplication)
  // Faces of each body (inserted at the front, before what is there) and the
  // faces themselves (appended).
  void GetFaceIDsOfEntityList(std::vector<std::int32_t>& faces, const CEntityIDList& list) const;
  // A body's own ID, the body of a face, an edge or a vertex.
  void GetBodyIDsOfEntityList(std::vector<std::int32_t>& bodies, const CEntityIDList& list) const;
  // The edges of each body and each face, and the edges themselves.
  void GetEdgeIDsOfEntityList(std::vector<std::int32_t>& edges, const CEntityIDList& list) const;
  // By the first ID only: a face itself, else the first face of its body.
  std::int32_t GetFirstFaceIDOfEntityList(const CEntityIDList& list) const;

  // ---- boxes and contact
  // The box of the faces that exist; the empty box when none does.
  CBox3D GetBoundingBoxOfFaces(const std::vector<std::int32_t>& faceIDs) const;
  // True when on some axis one box lies wholly beyond the other by more than
  // `tolerance`; false when either is missing.
  bool AreBodyBoxesSeparated(std::int32_t bodyA, std::int32_t bodyB, double tolerance) const;
  bool AreFaceBoxesSeparated(std::int32_t faceA, std::int32_t faceB, double tolerance) const;
  // The first face of the candidates that the one face of a sheet lies on.
  std::int32_t FindCoincidentFace(std::int32_t sheetBodyID, const std::vector<std::int32_t>& candidateBodies) const;
  // Candidates with a face that a face of the sheet `bodyID` lies on (a sheet
  // of one face unless allFaces). Without findAll the search ends at the
  // first face that touches anything. The body itself, if a candidate, is found.
  void FindBodiesTouchingBody(std::int32_t bodyID, const std::vector<std::int32_t>& candidates,
                              std::vector<std::int32_t>& found, bool findAll, bool allFaces) const;
  // For a face of a sheet: the bodies touching the sheet. For a face of a
  // solid: with findAll the candidates with a face lying on it, then (always)
  // the solid itself.
  void FindBodiesTouchingFace(std::int32_t faceID, const std::vector<std::int32_t>& candidates,
                              std::vector<std::int32_t>& found, bool findAll) const;
  // For each source list's faces and bodies: adds the first touching body to
  // the pair's target list.
  void AddTouchingBodies(const std::map<CEntityIDList*, CEntityIDList*>& pairs,
                         const std::vector<std::int32_t>& candidates) const;

  // ---- box-shaped bodies
  // Six planar faces in three mutually perpendicular pairs of parallel faces
  // (and eight vertices).
  bool IsBox(std::int32_t bodyID) const;
  // The side lengths of a box-shaped body, in the order its edges first show them.
  bool GetBoxDimensions(std::int32_t bodyID, CPos3D& sides) const;

  // ---- coordinate systems
  // The system's axis (0 x, 1 y, 2 z) is the global one, within the model's tolerance.
  bool IsCSAxisAligned(std::int32_t csID, int axis) const;
  // The system's origin lies on the global plane 0 XY, 1 YZ, 2 ZX.
  bool IsCSOriginOnPlane(std::int32_t csID, int plane) const;

  // ---- positions
  // Absolute positions are valid; attached ones need their face, edge or vertex.
  bool IsPositionValid(const CGeometryPosition& position) const;
  // The vertex's point; the origin (reported) when there is no such vertex.
  CPos3D GetVertexPosition(std::int32_t vertexID) const;
  // The first face within the model's tolerance of the entity's position,
  // with its face parameters there; outputs unchanged when none.
  bool FindFaceAtPoint(std::int32_t entityID, const std::vector<std::int32_t>& faceIDs, double& u, double& v,
                       std::int32_t& faceID) const;
  // Hands the point at (u, v) of the face to the model's point operation.
  bool ApplyToFacePoint(double u, double v, std::int32_t faceID, std::int32_t a, std::int32_t b, std::int32_t c) const;
  // Model length unit to metres and back.
  CPos3D PositionToSI(const CPos3D& p) const;
  CPos3D PositionFromSI(const CPos3D& p) const;

private:
  IGeometryModel* GetModel() const;
  IGeomTopology* GetTopology() const;
  IPartCollection* GetParts() const;
  std::vector<std::int32_t> FaceIDsOfBody(std::int32_t bodyID) const;

  const IGeometryManager* m_Manager;
  const VariableValues* m_Values;
};
