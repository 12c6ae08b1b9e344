// Entity IDs: small typed references to one thing of the 3-D model.
//
// A body, a face, an edge, a vertex, an ordered pair of bodies, a plane, a
// point, an entity list, the outer selection or a temporary body surface. The
// family is closed: the abstract CEntityID and one class per kind. Boundaries
// hold their assignments as lists of them (CEntityIDList); they are stored in
// the block "EntityID", give their script form as a named array of numbers, and
// follow the model through an IGeometry3DIDMap when bodies are copied, pasted,
// duplicated or renumbered.
//
//   CFaceEntityID face(12);
//   face.IsEqual(&other);                 // same kind and number
//   face.RemapIDs(&pasteMap);             // number of the pasted copy
//   face.WriteInto(parentBlock);          // EntityID(EntityIDType='Face', FaceID=12)
//
// An entity ID never checks that its number names an existing entity;
// id::invalidID marks "none".
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/Id.h"
#include "host/plinth/UndoableObject.h"

class IGeometry3DIDMap;
class IEntityIDVisitor;
class ScriptArgInfo;

// Kinds of entity IDs (GetType). 8 and 12 are also the kinds of an entity-ID
// list that holds mixed kinds or nothing; 0 is what a failed name lookup gives.
enum EntityIDKind : int {
  kBaseEntityID = 0,
  kBodyEntityID = 1,
  kFaceEntityID = 2,
  kEdgeEntityID = 3,
  kVertexEntityID = 4,
  kObjObjEntityID = 5,
  kBodySurfaceEntityID = 6,
  kOuterSelectionEntityID = 7,
  kHybridEntityID = 8,
  kPlaneEntityID = 9,
  kPointEntityID = 10,
  kEntitylistEntityID = 11,
  kErrorEntityID = 12,
};

// The stored name of a kind (0..12): "Base", "Body", "Face", "Edge", "Vertex",
// "ObjObj", "BodySurface", "Outer", "Hybrid", "Plane", "Point", "EntityList",
// "Error". Out of range gives "Error".
const AString& EntityIDTypeName(int kind);
// The kind whose stored name equals `name` exactly (case-sensitive); 0 when none.
// Note: "Outer" and "EntityList", not the script names "OuterSelection" and
// "Entitylist".
int EntityIDTypeFromName(const AString& name);

class CEntityID : public MUndoableObject, public io::CStreamio_block_object {
public:
  ~CEntityID() override = default;

  // MUndoableObject: a new object of the same class with the same number(s),
  // and copying the number(s) of another object of the same class (false,
  // nothing changed, for another class).
  std::unique_ptr<MUndoableObject> Clone() const override = 0;
  bool AssignFrom(const MUndoableObject* other) override = 0;
  // A typed clone.
  std::unique_ptr<CEntityID> CloneEntityID() const;

  // Calls the visitor's operation for this class and returns its answer.
  virtual bool Accept(IEntityIDVisitor& visitor) const;
  virtual int GetType() const { return kErrorEntityID; }
  // Same kind and the same number(s); the pair of an object-object ID is ordered.
  virtual bool IsEqual(const CEntityID* other) const = 0;
  // Appends the script form: an array named by the kind's script name whose
  // elements are the unnamed numbers.
  virtual void GetScriptArguments(std::vector<ScriptArgInfo>& args) const = 0;
  // Replaces each number by the map's new number, whatever it is. A null map
  // changes nothing and reports nothing (as for CEntityIDList and
  // CGeometryPosition).
  virtual void RemapIDs(const IGeometry3DIDMap* map) = 0;
  // The same after a renumbering of the geometry; with keepIfInvalid an old
  // number whose new one is id::invalidID is kept. Kinds that hold no model
  // number report a failure and change nothing. A null map changes nothing.
  virtual void RemapIDsAfterGeometryIDChange(const IGeometry3DIDMap* map, bool keepIfInvalid);

  // The (first) number.
  std::int32_t GetID() const { return m_ID; }
  const AString& GetTypeName() const { return EntityIDTypeName(GetType()); }

  // io::CStreamio_block_object: the block "EntityID" with "EntityIDType" (the
  // kind name; not checked on reading, the class decides the kind) and the
  // class's ID key(s). Reading is all or nothing: a missing or damaged number
  // leaves every number as it was.
  AString GetItemName() const override { return L"EntityID"; }
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

protected:
  explicit CEntityID(std::int32_t id) : m_ID(id) {}
  CEntityID(const CEntityID&) = default;
  CEntityID& operator=(const CEntityID&) = default;

  // The class's ID keys, exchanged after "EntityIDType". The default
  // exchanges nothing.
  virtual io::ReadError ExchangeIDs(io::CBlock& block, bool reading);
  // Exchanges one ID key; when reading, the number goes to `value` only when
  // it was read.
  static io::ReadError ExchangeID(io::CBlock& block, bool reading, const wchar_t* key, std::int32_t& value);

  std::int32_t m_ID;
};

// A kind that holds one model or helper number under one key and one script name.
template <int Kind>
class CSingleEntityID_T : public CEntityID {
public:
  int GetType() const override { return Kind; }
  bool IsEqual(const CEntityID* other) const override {
    return other && other->GetType() == Kind && other->GetID() == m_ID;
  }
  bool AssignFrom(const MUndoableObject* other) override {
    auto o = dynamic_cast<const CSingleEntityID_T*>(other);
    if (!o) return false;
    m_ID = o->m_ID;
    return true;
  }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

protected:
  explicit CSingleEntityID_T(std::int32_t id) : CEntityID(id) {}
  io::ReadError ExchangeIDs(io::CBlock& block, bool reading) override;
};

class CBodyEntityID : public CSingleEntityID_T<kBodyEntityID> {
public:
  explicit CBodyEntityID(std::int32_t bodyID) : CSingleEntityID_T(bodyID) {}
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<CBodyEntityID>(*this); }
  bool Accept(IEntityIDVisitor& visitor) const override;
  void RemapIDs(const IGeometry3DIDMap* map) override;
  void RemapIDsAfterGeometryIDChange(const IGeometry3DIDMap* map, bool keepIfInvalid) override;
};

class CFaceEntityID : public CSingleEntityID_T<kFaceEntityID> {
public:
  explicit CFaceEntityID(std::int32_t faceID) : CSingleEntityID_T(faceID) {}
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<CFaceEntityID>(*this); }
  bool Accept(IEntityIDVisitor& visitor) const override;
  void RemapIDs(const IGeometry3DIDMap* map) override;
  void RemapIDsAfterGeometryIDChange(const IGeometry3DIDMap* map, bool keepIfInvalid) override;
};

class CEdgeEntityID : public CSingleEntityID_T<kEdgeEntityID> {
public:
  explicit CEdgeEntityID(std::int32_t edgeID) : CSingleEntityID_T(edgeID) {}
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<CEdgeEntityID>(*this); }
  bool Accept(IEntityIDVisitor& visitor) const override;
  void RemapIDs(const IGeometry3DIDMap* map) override;
  void RemapIDsAfterGeometryIDChange(const IGeometry3DIDMap* map, bool keepIfInvalid) override;
};

class CVertexEntityID : public CSingleEntityID_T<kVertexEntityID> {
public:
  explicit CVertexEntityID(std::int32_t vertexID) : CSingleEntityID_T(vertexID) {}
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<CVertexEntityID>(*this); }
  void RemapIDs(const IGeometry3DIDMap* map) override;
  void RemapIDsAfterGeometryIDChange(const IGeometry3DIDMap* map, bool keepIfInvalid) override;
};

// Helper entities of the model: not renumbered with bodies.
class CPlaneEntityID : public CSingleEntityID_T<kPlaneEntityID> {
public:
  explicit CPlaneEntityID(std::int32_t planeID) : CSingleEntityID_T(planeID) {}
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<CPlaneEntityID>(*this); }
  void RemapIDs(const IGeometry3DIDMap*) override {}
};

class CPointEntityID : public CSingleEntityID_T<kPointEntityID> {
public:
  explicit CPointEntityID(std::int32_t pointID) : CSingleEntityID_T(pointID) {}
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<CPointEntityID>(*this); }
  void RemapIDs(const IGeometry3DIDMap*) override {}
};

class CEntitylistEntityID : public CSingleEntityID_T<kEntitylistEntityID> {
public:
  explicit CEntitylistEntityID(std::int32_t listID) : CSingleEntityID_T(listID) {}
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<CEntitylistEntityID>(*this); }
  void RemapIDs(const IGeometry3DIDMap*) override {}
};

// An ordered pair of bodies: (a, b) is not (b, a).
class CObjObjEntityID : public CEntityID {
public:
  CObjObjEntityID(std::int32_t firstBodyID, std::int32_t secondBodyID) : CEntityID(firstBodyID), m_ID2(secondBodyID) {}
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<CObjObjEntityID>(*this); }
  bool AssignFrom(const MUndoableObject* other) override;
  bool Accept(IEntityIDVisitor& visitor) const override;
  int GetType() const override { return kObjObjEntityID; }
  bool IsEqual(const CEntityID* other) const override;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  void RemapIDs(const IGeometry3DIDMap* map) override;
  void RemapIDsAfterGeometryIDChange(const IGeometry3DIDMap* map, bool keepIfInvalid) override;

  std::int32_t GetFirstID() const { return m_ID; }
  std::int32_t GetSecondID() const { return m_ID2; }

protected:
  io::ReadError ExchangeIDs(io::CBlock& block, bool reading) override;

private:
  std::int32_t m_ID2;
};

// A body's surface, made while picking: never stored, scripted or pasted.
class CBodySurfaceEntityID : public CEntityID {
public:
  explicit CBodySurfaceEntityID(std::int32_t bodyID) : CEntityID(bodyID) {}
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<CBodySurfaceEntityID>(*this); }
  bool AssignFrom(const MUndoableObject* other) override;
  bool Accept(IEntityIDVisitor& visitor) const override;
  int GetType() const override { return kBodySurfaceEntityID; }
  bool IsEqual(const CEntityID* other) const override;
  // Refused: each reports a failure and does nothing.
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  void RemapIDs(const IGeometry3DIDMap* map) override;
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
};

// Everything outside the model; carries no number (GetID gives id::invalidID)
// and every outer selection equals every other.
class COuterSelectionEntityID : public CEntityID {
public:
  COuterSelectionEntityID() : CEntityID(id::invalidID) {}
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<COuterSelectionEntityID>(*this); }
  bool AssignFrom(const MUndoableObject* other) override;
  bool Accept(IEntityIDVisitor& visitor) const override;
  int GetType() const override { return kOuterSelectionEntityID; }
  bool IsEqual(const CEntityID* other) const override;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  void RemapIDs(const IGeometry3DIDMap*) override {}
};

// Double dispatch over the kinds (product code implements it). Vertex, plane,
// point and entity-list IDs go to VisitEntity.
class IEntityIDVisitor {
public:
  virtual bool VisitOuterSelection(const COuterSelectionEntityID& id) = 0;
  virtual bool VisitBodySurface(const CBodySurfaceEntityID& id) = 0;
  virtual bool VisitEdge(const CEdgeEntityID& id) = 0;
  virtual bool VisitObjObj(const CObjObjEntityID& id) = 0;
  virtual bool VisitFace(const CFaceEntityID& id) = 0;
  virtual bool VisitBody(const CBodyEntityID& id) = 0;
  virtual bool VisitEntity(const CEntityID& id) = 0;

protected:
  ~IEntityIDVisitor() = default;
};
