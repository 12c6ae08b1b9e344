/*
 * Answers questions about parts, bodies, faces, edges, coordinate systems and positions by handing
 * entity numbers to the host's model, topology and part collection. The queries fetch these
 * interfaces anew through GetModel, GetTopology and GetParts and test them for null before use.
 * Contact queries are layered: AddTouchingBodies asks the face or body query,
 * FindBodiesTouchingFace passes sheets on to FindBodiesTouchingBody, and that one screens
 * candidates by bounding box before it compares faces. GetBoxDimensions relies on IsBox having
 * accepted the body first.
 */
#include "kessel/model/GeomHelper.h"

#include <algorithm>
#include <cmath>

#include "geometry3dutils/EntityIDList.h"
#include "geomkernel/EntityPtrLists.h"
#include "geomkernel/GeometryPosition.h"
#include "host/plinth/Assert.h"
#include "host/plinth/Units.h"

namespace {

// Faces lie on each other within this distance [model length unit].
constexpr double kFaceContactTol = 1e-6;
// Normals and edge lengths compare within this.
constexpr double kBoxTol = 1e-10;

}  // namespace

// Only the two pointers are stored, so the manager and the variable values must outlive the helper
// and its copies.
CGeomHelper::CGeomHelper(const IGeometryManager* manager, const VariableValues* values)
    : m_Manager(manager), m_Values(values) {
  // A null manager is reported here but the object is still built, which is why the getters below
  // test m_Manager again.
  QUO_ASSERT_TEXT(manager, "mgr");
}

IGeometryModel* CGeomHelper::GetModel() const {
  // Returns before the assertion below: a null manager was already reported by the constructor, so
  // "0" stands only for a manager that has no model to give.
  if (!m_Manager) return nullptr;
  IGeometryModel* model = m_Manager->GetGeometryModel(m_Values);
  QUO_ASSERT_TEXT(model, "0");
  return model;
}

// Unlike GetModel, a missing topology is not reported; callers test the pointer themselves.
IGeomTopology* CGeomHelper::GetTopology() const { return m_Manager ? m_Manager->GetTopology(m_Values) : nullptr; }

IPartCollection* CGeomHelper::GetParts() const { return m_Manager ? m_Manager->GetPartCollection() : nullptr; }

// An empty result can mean no topology or a body without faces; callers that must tell these apart
// check GetBody first.
std::vector<std::int32_t> CGeomHelper::FaceIDsOfBody(std::int32_t bodyID) const {
  std::vector<std::int32_t> faces;
  if (IGeomTopology* topo = GetTopology()) topo->GetFaceIDs(bodyID, faces);
  return faces;
}

// ---- names and IDs

AString CGeomHelper::GetBodyName(std::int32_t bodyID) const {
  IPartCollection* parts = GetParts();
  // The body's number is used directly as the part's number: a part and its body share one ID.
  IPart* part = parts ? parts->GetPart(bodyID) : nullptr;
  return part ? part->GetName() : AString();
}

std::int32_t CGeomHelper::GetBodyIDByName(const AString& name) const {
  IPartCollection* parts = GetParts();
  const IPart* part = parts ? parts->FindPartByName(name) : nullptr;
  return part ? part->GetID() : id::invalidID;
}

// Null doubles as the existence test: IsValidBodyID, the contact queries and IsBox all read it as
// "no such body".
IBody* CGeomHelper::GetBody(std::int32_t bodyID) const {
  IGeometryModel* model = GetModel();
  return model ? model->GetBody(bodyID) : nullptr;
}

std::int32_t CGeomHelper::GetBodyIDOfFace(std::int32_t faceID) const {
  IGeometryModel* model = GetModel();
  return model ? model->GetBodyIDOfFace(faceID) : id::invalidID;
}

bool CGeomHelper::IsModelPart(std::int32_t partID) const {
  IPartCollection* parts = GetParts();
  IPart* part = parts ? parts->GetPart(partID) : nullptr;
  // Tests only the k_PartNonModel bit, so other flags do not affect the answer.
  return part && (part->GetFlags() & k_PartNonModel) == 0;
}

// The tests run from cheap to specific: flag, body present, body kind, then the part's own test.
// The null check on part lets GetMaterialPartIDs pass entries of the collection straight in.
bool CGeomHelper::CanTakeMaterial(const IPart* part, bool checkPart) const {
  if (!part || (part->GetFlags() & k_PartNonModel) != 0) return false;
  const IBody* body = part->GetBody();
  if (!body) return false;
  // Without a manager the mode counts as 0, which selects sheets.
  const int mode = m_Manager ? m_Manager->GetMode() : 0;
  const BodyKind wanted = mode == 2 ? k_SolidBody : k_SheetBody;
  if (body->GetBodyKind() != wanted) return false;
  // IsMaterialAssignable is asked only when checkPart is set; otherwise the right body kind is
  // enough.
  return !checkPart || part->IsMaterialAssignable();
}

void CGeomHelper::GetMaterialPartIDs(std::vector<std::int32_t>& ids, bool checkPart) const {
  IPartCollection* parts = GetParts();
  if (!parts) return;
  std::vector<IPart*> all;
  parts->GetAllParts(all);
  // The IDs come out in the order of the collection.
  for (const IPart* part : all)
    if (CanTakeMaterial(part, checkPart)) ids.push_back(part->GetID());
}

void CGeomHelper::GetSheetBodyIDs(std::vector<std::int32_t>& ids) const {
  // Emptied before the early return, so a caller never sees old IDs when the parts or the topology
  // are missing. Neither the mode nor the non-model flag is consulted here, in contrast to
  // GetMaterialPartIDs.
  ids.clear();
  IPartCollection* parts = GetParts();
  IGeomTopology* topo = GetTopology();
  if (!parts || !topo) return;
  std::vector<IPart*> all;
  parts->GetAllParts(all);
  for (const IPart* part : all)
    if (part && topo->IsSheetBody(part->GetID())) ids.push_back(part->GetID());
}

// ---- entity lists to numbers

void CGeomHelper::GetFaceIDsOfEntityList(std::vector<std::int32_t>& faces, const CEntityIDList& list) const {
  faces.clear();
  IGeometryModel* model = GetModel();
  for (const auto& id : list) {
    if (id->GetType() == kBodyEntityID) {
      // A body that the model does not know is passed over.
      if (!model || !model->GetBody(id->GetID())) continue;
      const std::vector<std::int32_t> bodyFaces = FaceIDsOfBody(id->GetID());
      // Inserting at the front reverses the order of the bodies but keeps the face order within
      // each. For the list body 1, face f, body 2 the result grows from faces(1) to faces(1), f
      // and ends as faces(2), faces(1), f.
      faces.insert(faces.begin(), bodyFaces.begin(), bodyFaces.end());
    } else if (id->GetType() == kFaceEntityID) {
      // The face number is taken as it stands, without a lookup, so explicit faces are returned
      // even when there is no model.
      faces.push_back(id->GetID());
    }
  }
}

// Works through the list in order and keeps repeats: two faces of body 7 give 7, 7. Callers that
// need distinct bodies must remove the duplicates.
void CGeomHelper::GetBodyIDsOfEntityList(std::vector<std::int32_t>& bodies, const CEntityIDList& list) const {
  bodies.clear();
  IGeometryModel* model = GetModel();
  for (const auto& id : list) {
    switch (id->GetType()) {
      case kBodyEntityID: bodies.push_back(id->GetID()); break;
      case kFaceEntityID:
        if (model) bodies.push_back(model->GetBodyIDOfFace(id->GetID()));
        break;
      case kEdgeEntityID:
        if (model) bodies.push_back(model->GetBodyIDOfEdge(id->GetID()));
        break;
      case kVertexEntityID:
        if (model) bodies.push_back(model->GetBodyIDOfVertex(id->GetID()));
        break;
      default: break;
    }
  }
}

// Body edges come from the model and face edges from the topology, so each branch tests its own
// interface. An edge shared by two listed faces appears twice.
void CGeomHelper::GetEdgeIDsOfEntityList(std::vector<std::int32_t>& edges, const CEntityIDList& list) const {
  edges.clear();
  IGeometryModel* model = GetModel();
  IGeomTopology* topo = GetTopology();
  for (const auto& id : list) {
    switch (id->GetType()) {
      case kBodyEntityID:
        if (const IBody* body = model ? model->GetBody(id->GetID()) : nullptr) {
          std::vector<std::int32_t> bodyEdges;
          body->GetEdgeIDs(bodyEdges);
          edges.insert(edges.end(), bodyEdges.begin(), bodyEdges.end());
        }
        break;
      case kFaceEntityID:
        if (topo) {
          std::vector<std::int32_t> faceEdges;
          topo->GetEdgeIDsOfFace(id->GetID(), faceEdges);
          edges.insert(edges.end(), faceEdges.begin(), faceEdges.end());
        }
        break;
      case kEdgeEntityID: edges.push_back(id->GetID()); break;
      // Vertices and the remaining kinds contribute no edges.
      default: break;
    }
  }
}

std::int32_t CGeomHelper::GetFirstFaceIDOfEntityList(const CEntityIDList& list) const {
  // Must come before the next line, which dereferences begin() and would be undefined on an empty
  // list.
  if (list.IsEmpty()) return id::invalidID;
  const CEntityID& first = **list.begin();
  IGeometryModel* model = GetModel();
  std::int32_t bodyID = id::invalidID;
  switch (first.GetType()) {
    // A face needs no model; the other accepted kinds first resolve to a body, whose first face is
    // then taken.
    case kFaceEntityID: return first.GetID();
    case kBodyEntityID: bodyID = first.GetID(); break;
    case kEdgeEntityID: bodyID = model ? model->GetBodyIDOfEdge(first.GetID()) : id::invalidID; break;
    case kVertexEntityID: bodyID = model ? model->GetBodyIDOfVertex(first.GetID()) : id::invalidID; break;
    // The search does not go on to later IDs: a plane in first place gives id::invalidID even if a
    // face follows.
    default: return id::invalidID;
  }
  if (bodyID == id::invalidID) return id::invalidID;
  const std::vector<std::int32_t> faces = FaceIDsOfBody(bodyID);
  // The first face in topology order, which for an edge or vertex need not be a face that touches
  // it.
  return faces.empty() ? id::invalidID : faces.front();
}

// ---- boxes and contact

CBox3D CGeomHelper::GetBoundingBoxOfFaces(const std::vector<std::int32_t>& faceIDs) const {
  CBox3D result;
  IGeometryModel* model = GetModel();
  if (!model) return result;
  // The first box found replaces the result instead of extending it, so the default-constructed
  // box never mixes into the union.
  bool first = true;
  for (std::int32_t faceID : faceIDs) {
    KernelRef_T<IFace> face = model->GetFace(faceID);
    CBox3D box;
    // Missing faces and faces without a box are skipped and do not spoil the box of the rest.
    if (face.IsNull() || !face->GetBox(box)) continue;
    if (first) {
      result = box;
      first = false;
    } else {
      // The boxes are axis-aligned, so the two extreme corners are enough to enclose the whole
      // box.
      result.Extend(box.GetMin());
      result.Extend(box.GetMax());
    }
  }
  return result;
}

namespace {

// B lies wholly below or wholly above A, by more than t, on some axis.
bool BoxesSeparated(const CPos3D& minA, const CPos3D& maxA, const CPos3D& minB, const CPos3D& maxB, double t) {
  // One separating axis is enough. With x ranges 0..1 and 1.5..2.5 the gap is 0.5: t = 0.1 gives
  // 1.5 > 1.1, separated; t = 1 gives 1.5 > 2, not separated.
  for (int axis = 0; axis < 3; ++axis) {
    const double a = minA[axis], A = maxA[axis], b = minB[axis], B = maxB[axis];
    // For boxes with min <= max the first comparison decides, since the other three follow from
    // it. The comparisons are strict, so a gap of exactly t does not count as separated.
    const bool below = a - t > B && b < a - t && b < A - t && B < A - t;
    // The mirror case, decided by b > A + t.
    const bool above = b > a + t && b > A + t && B > a + t && B > A + t;
    if (below || above) return true;
  }
  return false;
}

}  // namespace

// False covers both "not separated" and "box unknown". FindBodiesTouchingBody depends on this: a
// candidate is dropped only when the boxes prove there is no contact.
bool CGeomHelper::AreBodyBoxesSeparated(std::int32_t bodyA, std::int32_t bodyB, double tolerance) const {
  const IBody* a = GetBody(bodyA);
  const IBody* b = GetBody(bodyB);
  if (!a || !b) return false;
  CPos3D minA, maxA, minB, maxB;
  if (!a->GetBox(minA, maxA) || !b->GetBox(minB, maxB)) return false;
  return BoxesSeparated(minA, maxA, minB, maxB, tolerance);
}

bool CGeomHelper::AreFaceBoxesSeparated(std::int32_t faceA, std::int32_t faceB, double tolerance) const {
  IGeometryModel* model = GetModel();
  if (!model) return false;
  KernelRef_T<IFace> a = model->GetFace(faceA);
  KernelRef_T<IFace> b = model->GetFace(faceB);
  // A missing face gives false, the same convention as for bodies.
  if (a.IsNull() || b.IsNull()) return false;
  CBox3D boxA, boxB;
  if (!a->GetBox(boxA) || !b->GetBox(boxB)) return false;
  return BoxesSeparated(boxA.GetMin(), boxA.GetMax(), boxB.GetMin(), boxB.GetMax(), tolerance);
}

std::int32_t CGeomHelper::FindCoincidentFace(std::int32_t sheetBodyID,
                                             const std::vector<std::int32_t>& candidateBodies) const {
  IGeomTopology* topo = GetTopology();
  if (!topo || !topo->IsSheetBody(sheetBodyID) || !GetBody(sheetBodyID)) return id::invalidID;
  const std::vector<std::int32_t> sheetFaces = FaceIDsOfBody(sheetBodyID);
  // With several faces there would be no single face to compare, so such a sheet is refused.
  if (sheetFaces.size() != 1) return id::invalidID;
  for (std::int32_t candidate : candidateBodies) {
    const IBody* body = GetBody(candidate);
    if (!body) continue;
    std::vector<std::int32_t> faces;
    body->GetFaceIDs(faces);
    // Candidate order decides first, then the body's own face order. The sheet is not excluded, so
    // list it as a candidate only if its own face is an acceptable answer.
    for (std::int32_t face : faces)
      if (topo->AreFacesCoincident(sheetFaces.front(), face, kFaceContactTol)) return face;
  }
  return id::invalidID;
}

void CGeomHelper::FindBodiesTouchingBody(std::int32_t bodyID, const std::vector<std::int32_t>& candidates,
                                         std::vector<std::int32_t>& found, bool findAll, bool allFaces) const {
  found.clear();
  IGeomTopology* topo = GetTopology();
  if (!m_Manager || !topo) return;
  // This tolerance of the manager serves only the box screening; the face comparison below uses
  // kFaceContactTol.
  const double t = m_Manager->GetBasicGeomManager()->GetTolerance();
  if (!topo->IsSheetBody(bodyID) || !GetBody(bodyID)) return;
  const std::vector<std::int32_t> bodyFaces = FaceIDsOfBody(bodyID);
  // Without allFaces a sheet of several faces finds nothing at all.
  if (!allFaces && bodyFaces.size() != 1) return;

  for (std::int32_t f : bodyFaces) {
    bool contact = false;
    for (std::int32_t c : candidates) {
      const IBody* candidate = GetBody(c);
      // The box test is a cheap filter that saves comparing each pair of faces for distant bodies.
      if (!candidate || AreBodyBoxesSeparated(bodyID, c, t)) continue;
      std::vector<std::int32_t> faces;
      candidate->GetFaceIDs(faces);
      for (std::int32_t g : faces) {
        if (!topo->AreFacesCoincident(f, g, kFaceContactTol)) continue;
        contact = true;
        // With allFaces the same candidate can be met again through another face f; the lookup
        // keeps each body once in found.
        if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        // One coincident face proves contact, so the candidate's other faces are not compared.
        break;
      }
      // Leaves the method, not just the loop, so found then holds exactly one body.
      if (!findAll && contact) return;
    }
  }
}

void CGeomHelper::FindBodiesTouchingFace(std::int32_t faceID, const std::vector<std::int32_t>& candidates,
                                         std::vector<std::int32_t>& found, bool findAll) const {
  found.clear();
  const std::int32_t owner = GetBodyIDOfFace(faceID);
  const IBody* ownerBody = GetBody(owner);
  if (!ownerBody) return;
  switch (ownerBody->GetBodyKind()) {
    // The sheet as a whole is asked about, not faceID alone. As allFaces is false, a face of a
    // sheet with several faces finds nothing.
    case k_SheetBody: FindBodiesTouchingBody(owner, candidates, found, findAll, false); return;
    case k_SolidBody: {
      IGeomTopology* topo = GetTopology();
      if (findAll && topo) {
        for (std::int32_t c : candidates) {
          // The owner contains faceID itself and is appended after the loop; without this skip it
          // would be listed twice.
          if (c == owner) continue;
          const IBody* candidate = GetBody(c);
          if (!candidate) continue;
          std::vector<std::int32_t> faces;
          candidate->GetFaceIDs(faces);
          for (std::int32_t g : faces) {
            if (topo->AreFacesCoincident(faceID, g, kFaceContactTol)) {
              found.push_back(c);
              break;
            }
          }
        }
      }
      // Placed last, after the touching candidates; without findAll the solid is the only entry.
      found.push_back(owner);
      return;
    }
    default: return;
  }
}

void CGeomHelper::AddTouchingBodies(const std::map<CEntityIDList*, CEntityIDList*>& pairs,
                                    const std::vector<std::int32_t>& candidates) const {
  for (const auto& [source, target] : pairs) {
    if (!source || !target) continue;
    for (const auto& id : *source) {
      // A fresh list per entity, so kinds other than face and body leave it empty and add nothing
      // to the target.
      std::vector<std::int32_t> found;
      if (id->GetType() == kFaceEntityID)
        FindBodiesTouchingFace(id->GetID(), candidates, found, false);
      else if (id->GetType() == kBodyEntityID)
        FindBodiesTouchingBody(id->GetID(), candidates, found, false, false);
      // For a face of a sheet this is the first touching candidate. For a face of a solid it is
      // the solid itself, because findAll is false. A solid given as a body finds nothing.
      if (!found.empty()) target->AddBodyID(found.front());
    }
  }
}

// ---- box-shaped bodies

bool CGeomHelper::IsBox(std::int32_t bodyID) const {
  const IBody* body = GetBody(bodyID);
  IGeomTopology* topo = GetTopology();
  if (!body || !topo) return false;
  // The counts reject most other shapes before the normals are fetched and compared.
  const CKernelTopologyCounts counts = body->GetTopologyCounts();
  if (counts.faces != 6 || counts.vertices != 8) return false;
  const std::vector<std::int32_t> faces = FaceIDsOfBody(bodyID);
  if (faces.size() != 6) return false;
  std::vector<CVec3D> normals(faces.size());
  for (size_t i = 0; i < faces.size(); ++i)
    if (!topo->GetFacePlane(faces[i], normals[i])) return false;
  // Every face, not only the first, must have exactly one parallel partner and
  // be perpendicular to the other four: a right prism over any quadrilateral
  // passes the test from its top face but not from its sides.
  for (size_t i = 0; i < normals.size(); ++i) {
    int parallel = 0, perpendicular = 0;
    for (size_t j = 0; j < normals.size(); ++j) {
      if (i == j) continue;
      // The absolute value makes opposite faces, whose normals have the dot product -1, count as
      // parallel. The comparison with 1 assumes unit normals.
      const double d = std::fabs(normals[i].Dot(normals[j]));
      if (d < kBoxTol)
        ++perpendicular;
      else if (std::fabs(d - 1.0) < kBoxTol)
        ++parallel;
      else
        return false;
    }
    if (parallel != 1 || perpendicular != 4) return false;
  }
  return true;
}

// Sorts the twelve edges into up to three length groups and counts each group. A box has four
// edges per direction, so a count above four shows that directions share a length. The sides are
// written only on success.
bool CGeomHelper::GetBoxDimensions(std::int32_t bodyID, CPos3D& sides) const {
  if (!IsBox(bodyID)) return false;
  const IBody* body = GetBody(bodyID);
  if (!body) return false;
  CEdgePtrList edges;
  body->GetEdges(edges);
  double length[3] = {0, 0, 0};
  int count[3] = {0, 0, 0};
  for (const IEdge* edge : edges) {
    if (!edge) continue;
    const double l = edge->GetLength();
    bool placed = false;
    for (int s = 0; s < 3 && !placed; ++s) {
      // A length of 0.0 marks a free slot, so used slots are matched first and a free one is taken
      // only when none fits.
      if (length[s] != 0.0 && std::fabs(l - length[s]) < kBoxTol) {
        ++count[s];
        placed = true;
      }
    }
    for (int s = 0; s < 3 && !placed; ++s) {
      if (length[s] == 0.0) {
        length[s] = l;
        count[s] = 1;
        placed = true;
      }
    }
  }
  sides.x = length[0];
  sides.y = count[0] > 4 ? length[0] : length[1];
  // Edges of a 1 x 1 x 3 box give the counts 8 and 4. If length 1 comes first, x = 1, y = 1 since
  // 8 > 4, and z = length[1] = 3. If 3 comes first, x = 3, y = 1 and z = 1 since count[1] = 8. A
  // cube has count[0] = 12 and repeats length[0]; three different lengths fill one slot each.
  sides.z = count[0] >= 9 ? length[0] : ((count[0] > 4 || count[1] > 4) ? length[1] : length[2]);
  return true;
}

// ---- coordinate systems

bool CGeomHelper::IsCSAxisAligned(std::int32_t csID, int axis) const {
  IGeometryModel* model = GetModel();
  CTransf3D t;
  if (!model || !model->GetCoordinateSystemTransform(csID, t)) return false;
  const double tol = model->GetTolerance();
  switch (axis) {
    // The first column of the matrix is the direction of the system's x axis, and it must equal
    // (1, 0, 0). An axis pointing the opposite way fails, as |-1 - 1| = 2. Cases 1 and 2 do the
    // same with the second and third columns.
    case 0: return std::fabs(t.r00 - 1) < tol && std::fabs(t.r10) < tol && std::fabs(t.r20) < tol;
    case 1: return std::fabs(t.r01) < tol && std::fabs(t.r11 - 1) < tol && std::fabs(t.r21) < tol;
    case 2: return std::fabs(t.r02) < tol && std::fabs(t.r12) < tol && std::fabs(t.r22 - 1) < tol;
    default: return false;
  }
}

bool CGeomHelper::IsCSOriginOnPlane(std::int32_t csID, int plane) const {
  IGeometryModel* model = GetModel();
  CTransf3D t;
  if (!model || !model->GetCoordinateSystemTransform(csID, t)) return false;
  const double tol = model->GetTolerance();
  switch (plane) {
    // A point lies on a global plane when the coordinate across that plane is zero: z for XY, x
    // for YZ, y for ZX.
    case 0: return std::fabs(t.tz) < tol;
    case 1: return std::fabs(t.tx) < tol;
    case 2: return std::fabs(t.ty) < tol;
    default: return false;
  }
}

// ---- positions

bool CGeomHelper::IsPositionValid(const CGeometryPosition& position) const {
  // A position that is not attached is accepted before the model is touched, so this also holds
  // without a manager.
  if (!position.IsAttachedToEntity()) return true;
  const int type = position.GetPositionType();
  IGeometryModel* model = GetModel();
  const std::int32_t entity = position.GetStoredEntityID();
  switch (type) {
    case CGeometryPosition::kFaceCenter:
    // The lookup follows the position type, so the number of an existing edge stored as a face
    // position is still invalid.
    case CGeometryPosition::kOnFace: return model && !model->GetFace(entity).IsNull();
    case CGeometryPosition::kEdgeCenter:
    case CGeometryPosition::kOnEdge: return model && !model->GetEdge(entity).IsNull();
    case CGeometryPosition::kOnVertex: return model && !model->GetVertex(entity).IsNull();
    case CGeometryPosition::kAbsolutePosition:
    // These types are accepted without looking up the stored entity.
    case CGeometryPosition::kArcCenter: return true;
    default: return false;
  }
}

CPos3D CGeomHelper::GetVertexPosition(std::int32_t vertexID) const {
  IGeometryModel* model = GetModel();
  KernelRef_T<IVertex> vertex = model ? model->GetVertex(vertexID) : KernelRef_T<IVertex>();
  // The assertion's result is used as the condition: it reports the missing vertex and also guards
  // the dereference below.
  if (!QUO_ASSERT_TEXT(!vertex.IsNull(), "0")) return CPos3D(0, 0, 0);
  return vertex->GetPosition();
}

bool CGeomHelper::FindFaceAtPoint(std::int32_t entityID, const std::vector<std::int32_t>& faceIDs, double& u,
                                  double& v, std::int32_t& faceID) const {
  IGeometryModel* model = GetModel();
  CPos3D p;
  if (!model || !model->GetEntityPosition(entityID, p)) return false;
  const double tol = model->GetTolerance();
  for (std::int32_t id : faceIDs) {
    KernelRef_T<IFace> face = model->GetFace(id);
    if (face.IsNull()) continue;
    CPos3D q;
    double fu = 0, fv = 0;
    // q is the point of the face nearest to p, and fu, fv are its parameters.
    if (!face->GetNearestPoint(p, q, fu, fv)) continue;
    // The order of faceIDs decides when several faces qualify, for example at a shared edge; it is
    // not the closest that wins. The outputs are written only here, so a failed search leaves them
    // alone.
    if (q.Distance(p) < tol) {
      u = fu;
      v = fv;
      faceID = id;
      return true;
    }
  }
  return false;
}

bool CGeomHelper::ApplyToFacePoint(double u, double v, std::int32_t faceID, std::int32_t a, std::int32_t b,
                                   std::int32_t c) const {
  IGeometryModel* model = GetModel();
  KernelRef_T<IFace> face = model ? model->GetFace(faceID) : KernelRef_T<IFace>();
  // Also covers a missing model, so the use of model below needs no test of its own.
  if (face.IsNull()) return false;
  CPos3D p;
  if (!face->EvaluatePoint(u, v, p)) return false;
  // Note the argument order: c is handed over before b.
  return model->DoPointOperation(a, p, {faceID}, c, b, 0);
}

CPos3D CGeomHelper::PositionToSI(const CPos3D& p) const {
  // Without a manager millimetres are assumed, here and in PositionFromSI, so the two stay inverse
  // to each other. In millimetres 2 becomes 0.002.
  const int unit = m_Manager ? m_Manager->GetModelUnits() : Units::kMillimeter;
  return {Units::ConvertToSI(p.x, unit), Units::ConvertToSI(p.y, unit), Units::ConvertToSI(p.z, unit)};
}

CPos3D CGeomHelper::PositionFromSI(const CPos3D& p) const {
  const int unit = m_Manager ? m_Manager->GetModelUnits() : Units::kMillimeter;
  return {Units::ConvertFromSI(p.x, unit), Units::ConvertFromSI(p.y, unit), Units::ConvertFromSI(p.z, unit)};
}
