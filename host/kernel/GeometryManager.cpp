// The geometry manager on Open CASCADE: parts, coordinate systems, the model
// and topology queries, and the operations.
#include "host/kernel/GeometryManager.h"

#include "host/kernel/GeometryCommandInfo.h"
#include "host/kernel/OcctModel.hxx"
#include "host/kernel/UndoManager.h"
#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Value.h"
#include "host/plinth/VariableValues.h"
#include "host/viewkit/QuorraDeltaState.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

// Gives how many millimetres one unit is worth, and 0 for a unit number it doesn't know.
// SetModelUnits refuses a unit that yields 0, so the stored model unit can be used as a divisor in
// ReadQuantity.
double MillimetresPerUnit_G(int lengthUnit) {
  switch (lengthUnit) {
    case k_UnitNm: return 1e-6;
    case k_UnitMicrons: return 0.001;
    case k_UnitMm: return 1;
    case k_UnitMeters: return 1000;
    case k_UnitCm: return 10;
    case k_UnitFeet: return 304.8;
    case k_UnitInches: return 25.4;
    case k_UnitMils: return 0.0254;
    case k_UnitUin: return 0.0000254;
    case k_UnitKm: return 1000000;
    default: return 0;
  }
}

namespace hostkernel {
namespace {

constexpr int k_CurrentKernelVersion = 2;
constexpr int k_LegacyKernelVersion = 1;

// Operation numbers of the operations the kernel records in histories.
constexpr int k_OpTranslate = 120028;
constexpr int k_OpRotate = 120029;
constexpr int k_OpSweep = 120033;
constexpr int k_OpRelativeCS = 120039;
constexpr int k_OpRegion = 120086;
constexpr int k_OpCreate = 120001;
constexpr int k_OpSection = 120040;
constexpr int k_OpSplit = 120041;
constexpr int k_OpBoolean = 120042;

// Declared ahead because CRegionOp keeps a pointer to it; CRegionOp::SetParameters can be defined
// only after the full class, at the end of the namespace.
class CManager;

// ---------------------------------------------------------------- history records

template <class Base>
class COperationRec : public Base {
public:
  COperationRec(int opID, io::CBlock params) : m_OpID(opID), m_Params(std::move(params)) {}
  int GetOperationID() const override { return m_OpID; }
  bool GetParameters(io::CBlock& block) const override {
    block = m_Params;
    return true;
  }
  // A record refuses new parameters unless its class overrides this. Of the records here only
  // CRegionOp does, by rebuilding its box.
  bool SetParameters(const io::CStreamio_block_object&) override { return false; }

protected:
  int m_OpID;
  io::CBlock m_Params;
};

class CGenericOp final : public COperationRec<IOperation> {
public:
  using COperationRec::COperationRec;
};

// The history record of a region, whose parameters can be edited afterwards. It holds the part's
// ID and not a pointer, so each edit looks the part up anew and fails cleanly when the part has
// been deleted.
class CRegionOp final : public COperationRec<IRegionOperation> {
public:
  CRegionOp(CManager* mgr, std::int32_t partID, io::CBlock params)
      : COperationRec(k_OpRegion, std::move(params)), m_Mgr(mgr), m_PartID(partID) {}
  bool SetParameters(const io::CStreamio_block_object& params) override;

private:
  // Not owned; the manager must still exist when SetParameters is called.
  CManager* m_Mgr;
  std::int32_t m_PartID;
};

class CCoordSys;

class CRelCSOp final : public COperationRec<IRelativeCSOperation> {
public:
  CRelCSOp(CCoordSys* ref, io::CBlock params) : COperationRec(k_OpRelativeCS, std::move(params)), m_Ref(ref) {}
  ICoordinateSystem* GetReferenceCS() const override;

private:
  CCoordSys* m_Ref;
};

// ---------------------------------------------------------------- coordinate systems

class CCoordSys final : public ICoordinateSystem {
public:
  // A null `ref` makes this the global system, which is how IsGlobal tells it apart. Otherwise
  // `local` is the frame as seen from `ref`.
  CCoordSys(std::int32_t id, AString name, CCoordSys* ref, const CTransf3D& local)
      : m_ID(id), m_Name(std::move(name)), m_Ref(ref), m_Local(local) {}
  std::int32_t GetID() const override { return m_ID; }
  AString GetName() const override { return m_Name; }
  void SetName(const AString& name) override { m_Name = name; }
  bool IsGlobal() const override { return m_Ref == nullptr; }
  // Walks up the chain of references, so a local point passes through m_Local first and the
  // outermost frame last. With a reference at (10,0,0) and a local origin of (0,5,0), neither
  // turned, the global origin is (10,5,0).
  CTransf3D GetTransform() const override { return m_Ref ? m_Ref->GetTransform() * m_Local : m_Local; }
  IOperation* GetOperation() const override { return m_Op.get(); }
  ICoordinateSystem* GetReferenceCS() const override { return m_Ref; }
  void SetOperation(std::unique_ptr<IOperation> op) { m_Op = std::move(op); }

private:
  std::int32_t m_ID;
  AString m_Name;
  // Not owned. The system it points to is held by the model's list or by a recorded state, and
  // must outlive this one.
  CCoordSys* m_Ref;
  CTransf3D m_Local;
  std::unique_ptr<IOperation> m_Op;
};

// Defined here because turning a CCoordSys pointer into its base needs the complete class.
ICoordinateSystem* CRelCSOp::GetReferenceCS() const { return m_Ref; }

}  // namespace

// ---------------------------------------------------------------- parts

class CPartImpl final : public IPart {
public:
  CPartImpl(std::int32_t id, AString name) : m_ID(id), m_Name(std::move(name)) {}

  std::int32_t GetID() const override { return m_ID; }
  // Changes the ID without opening a change scope: CBodyImpl::SetID, which calls it, has opened
  // one and keeps the body data's ID in step.
  void SetIDFromBody(std::int32_t id) { m_ID = id; }
  AString GetName() const override { return m_Name; }
  void SetName(const AString& name) override {
    // The scope has to come before the write, because the state to go back to is captured when the
    // outermost change begins. The other setters follow the same order.
    CChangeScope change(m_Owner.lock());
    m_Name = name;
  }
  unsigned char GetFlags() const override { return m_Flags; }
  void SetFlags(unsigned char flags) override {
    CChangeScope change(m_Owner.lock());
    m_Flags = flags;
  }
  AString GetMaterialName() const override { return m_Material; }
  void SetMaterialName(const AString& name) override {
    CChangeScope change(m_Owner.lock());
    m_Material = name;
  }
  void GetColor(unsigned char& r, unsigned char& g, unsigned char& b) const override {
    r = m_Color[0];
    g = m_Color[1];
    b = m_Color[2];
  }
  void SetColor(unsigned char r, unsigned char g, unsigned char b) override {
    CChangeScope change(m_Owner.lock());
    m_Color[0] = r;
    m_Color[1] = g;
    m_Color[2] = b;
  }
  // A part has at most one body, so every index other than 0 answers null.
  IBody* GetBody(int index) const override { return index == 0 ? m_Body.get() : nullptr; }
  BodyKind GetBodyKind() const override { return m_Body ? m_Body->GetBodyKind() : k_UnknownBody; }
  // A material makes sense just for solids and sheets that belong to the model. Wires, regions,
  // parts flagged as non-model and parts without a body are turned down.
  bool IsMaterialAssignable() const override {
    const BodyKind k = GetBodyKind();
    return !(m_Flags & k_PartNonModel) && !m_Region && (k == k_SolidBody || k == k_SheetBody);
  }
  bool IsRegion() const override { return m_Region; }
  void GetOperationHistory(std::vector<IOperation*>& ops) const override {
    ops.clear();
    // The pointers stay owned by the part's history, so they shouldn't be kept across
    // ReplaceHistory or an undo.
    for (const auto& op : m_History) ops.push_back(op.get());
  }

  CBodyImpl* Body() const { return m_Body.get(); }
  BodyDataPtr Data() const { return m_Body ? m_Body->Data() : nullptr; }
  // Swaps the data inside the existing body object when there is one, so an IBody pointer handed
  // out earlier still refers to this part after a shape change. The part's ID and owner are then
  // stamped on the data, overriding whatever ID the caller put there.
  void SetBodyData(BodyDataPtr d) {
    if (!m_Body) m_Body = std::make_unique<CBodyImpl>(d, this);
    else m_Body->SetData(d);
    d->id = m_ID;
    d->owner = m_Owner;
  }
  void SetRegion(bool r) { m_Region = r; }
  void AddHistory(std::unique_ptr<IOperation> op) { m_History.push_back(std::move(op)); }
  // Used for regions, where the generic record that AddPart leaves has to give way to an editable
  // one.
  void ReplaceHistory(std::unique_ptr<IOperation> op) {
    m_History.clear();
    m_History.push_back(std::move(op));
  }
  // The model the part belongs to, told of changes made through the part.
  void SetOwner(const std::shared_ptr<IModelChangeObserver>& owner) {
    m_Owner = owner;
    // The body data carries the owner as well, because CBodyImpl::SetID reads it from there to
    // open its change scope.
    if (m_Body) m_Body->Data()->owner = owner;
  }

  // Everything of the part that a change of the model can alter. Shapes are
  // shared handles, so a state is cheap; the IDs are copied because IDs can
  // be set in the body data in place.
  struct State {
    std::int32_t id = id::invalidID;
    AString name, material;
    unsigned char flags = 0;
    unsigned char color[3] = {0, 0, 0};
    bool region = false;
    BodyDataPtr data;
    std::vector<std::int32_t> faceIDs, edgeIDs, vertexIDs, loopIDs, coedgeIDs;
    // Records are shared with the part, so one that drops out of the live history survives for as
    // long as a recorded state refers to it.
    std::vector<std::shared_ptr<IOperation>> history;
  };
  State GetState() const {
    State st;
    st.id = m_ID;
    st.name = m_Name;
    st.material = m_Material;
    st.flags = m_Flags;
    std::copy(m_Color, m_Color + 3, st.color);
    st.region = m_Region;
    st.history = m_History;
    if (m_Body) {
      st.data = m_Body->Data();
      st.faceIDs = st.data->faceIDs;
      st.edgeIDs = st.data->edgeIDs;
      st.vertexIDs = st.data->vertexIDs;
      // Loops and coedges keep their ID inside their record, so the IDs are collected in record
      // order, and SetState writes them back by the same index.
      for (const CLoopRec& l : st.data->loops) st.loopIDs.push_back(l.id);
      for (const CCoEdgeRec& c : st.data->coedges) st.coedgeIDs.push_back(c.id);
    }
    return st;
  }
  // Body data is compared by handle and not by geometry. An operation that installs new data
  // therefore counts as a change even if the shape ends up in the same place, as after a move by
  // (0,0,0), while IDs altered in place show up through the copied lists.
  static bool SameState(const State& a, const State& b) {
    return a.id == b.id && a.name == b.name && a.material == b.material && a.flags == b.flags &&
           std::equal(a.color, a.color + 3, b.color) && a.region == b.region && a.data == b.data &&
           a.faceIDs == b.faceIDs && a.edgeIDs == b.edgeIDs && a.vertexIDs == b.vertexIDs &&
           a.loopIDs == b.loopIDs && a.coedgeIDs == b.coedgeIDs && a.history == b.history;
  }
  // Opens no change scope, as it is the undo path and is called from CState::Restore. m_ID is set
  // first because SetBodyData at the end copies it into the data.
  void SetState(const State& st) {
    m_ID = st.id;
    m_Name = st.name;
    m_Material = st.material;
    m_Flags = st.flags;
    std::copy(st.color, st.color + 3, m_Color);
    m_Region = st.region;
    m_History = st.history;
    if (!st.data) return;
    CBodyData& d = *st.data;
    // The data object is shared between states and may have been renumbered since this state was
    // taken, so the IDs are written back into it before it is installed.
    d.faceIDs = st.faceIDs;
    d.edgeIDs = st.edgeIDs;
    d.vertexIDs = st.vertexIDs;
    for (size_t i = 0; i < d.loops.size() && i < st.loopIDs.size(); ++i) d.loops[i].id = st.loopIDs[i];
    for (size_t i = 0; i < d.coedges.size() && i < st.coedgeIDs.size(); ++i) d.coedges[i].id = st.coedgeIDs[i];
    SetBodyData(st.data);
  }

private:
  std::int32_t m_ID;
  AString m_Name;
  unsigned char m_Flags = 0;
  AString m_Material;
  unsigned char m_Color[3] = {143, 175, 143};
  bool m_Region = false;
  std::unique_ptr<CBodyImpl> m_Body;
  std::vector<std::shared_ptr<IOperation>> m_History;
  // Weak because the model holds its parts by shared pointer: a strong pointer back would form a
  // cycle, and neither would ever be released.
  std::weak_ptr<IModelChangeObserver> m_Owner;
};

// Renumbers a body in all the places that store its ID: the data, the part if the body has one,
// and the kernel state, which is told last. The scope is opened first so that the old ID is what
// undo restores.
void CBodyImpl::SetID(std::int32_t id) {
  CChangeScope change(m_Data->owner.lock());
  m_Data->id = id;
  if (m_Part) m_Part->SetIDFromBody(id);
  m_Data->state->NoteSetID(id);
}

namespace {

// Where an ID lives.
struct CLoc {
  KernelEntityKind kind = k_NoEntity;
  CPartImpl* part = nullptr;
  // Position in the part's list for that kind of entity, counted from 0; it stays -1 for a body,
  // which has no list.
  int index = -1;
};

struct CModelPoint {
  CPos3D pos;
  std::vector<std::int32_t> faces;
  std::int32_t owner = id::invalidID;
  std::int32_t mode = 0;
};

// ---------------------------------------------------------------- shared state

// Everything a change of the model can alter, as it was at one moment.
struct CModelState {
  // Holding the part objects themselves means a deleted part lives on in the undo step and comes
  // back as the same object, with its identity intact.
  std::vector<std::pair<std::shared_ptr<CPartImpl>, CPartImpl::State>> parts;
  std::vector<std::pair<std::shared_ptr<CCoordSys>, AString>> coordSystems;  // with their names
  // A plain pointer is enough, since the coordinate systems held by the same state keep it alive.
  CCoordSys* working = nullptr;
  std::map<std::int32_t, CModelPoint> points;
  int units = k_UnitMm;
};

// The live model, shared by the query object, the operations and the manager. It must be created
// through a shared pointer, because Touch, AddPart and EndChange ask for shared_from_this or
// weak_from_this.
struct CState : public IModelChangeObserver, public std::enable_shared_from_this<CState> {
  // Declared first: the ID server reads it.
  KernelStatePtr kernel = std::make_shared<CKernelState>();
  CIdServer ids{*kernel};
  std::vector<std::shared_ptr<CPartImpl>> parts;
  std::vector<std::shared_ptr<CCoordSys>> coordSystems;
  // Both pointers refer to entries of `coordSystems`, which owns them.
  CCoordSys* global = nullptr;
  CCoordSys* working = nullptr;
  int units = k_UnitMm;
  // Compared directly with sizes as they are passed in, with no unit conversion. Primitives at or
  // below it in any needed dimension are refused.
  double tolerance = 1e-6;
  int mode = 2;
  // Set from outside and not deleted here. Without an undo manager BeginChange captures nothing,
  // so a change costs no snapshot and leaves no record.
  IUndoManager* undo = nullptr;
  QuorraMessageManager* messages = nullptr;
  // Counts just BeginOperation and EndOperation, while changeDepth also counts the scope of each
  // single operation and setter.
  int batchDepth = 0;
  std::map<std::int32_t, CModelPoint> points;
  // The variable values the geometry was last updated with (null: none).
  std::unique_ptr<VariableValues> vars;

  // Recording for undo: the outermost change (a batch, or one operation)
  // takes the model's state before it; its end hands the undo manager one
  // step that puts back the state before or after, and the change record.
  int changeDepth = 0;
  // False while an outermost batch that asked not to be undoable is running; BeginChange then
  // takes no snapshot and the whole batch leaves no undo step.
  bool batchUndoable = true;
  // Set during Restore, so that putting a state back isn't itself recorded as a change.
  bool restoring = false;
  // Filled between the start and end of an outermost recorded change. Null at the end tells
  // EndChange that nothing was being recorded.
  std::unique_ptr<CModelState> before;

  CModelState Capture() const;
  void Restore(const CModelState& st);
  void BeginChange() override;
  void EndChange() override;
  // A kernel failure as a host message (error, library 7, number 1).
  void ReportKernelError(const AString& operation, const AString& what) const;

  // ID index, rebuilt when any numbering changed.
  mutable std::unordered_map<std::int32_t, CLoc> index;
  mutable std::uint64_t indexGeneration = ~std::uint64_t(0);
  // Part IDs to parts, for Part(); valid for one generation.
  static constexpr size_t kPartScanLookups = 8;
  mutable std::unordered_map<std::int32_t, CPartImpl*> partIndex;
  mutable std::uint64_t partIndexGeneration = ~std::uint64_t(0);
  mutable size_t partLookups = 0;

  // Makes the global system with an identity transform and lets it be the working one as well, so
  // there is a valid frame from the start. Owners can't be handed out here, since shared_from_this
  // doesn't work until construction is over.
  CState() {
    coordSystems.push_back(std::make_unique<CCoordSys>(ids.New(), AString(L"Global"), nullptr, CTransf3D()));
    global = working = coordSystems.back().get();
  }

  // After every change: new parts learn their model, ID indexes rebuild.
  void Touch() {
    // Raising the generation makes both ID indexes out of date. Whoever removes a part must call
    // this before the next look-up, because the indexes hold plain pointers to parts.
    ++kernel->generation;
    const std::shared_ptr<IModelChangeObserver> self = shared_from_this();
    for (const auto& p : parts) p->SetOwner(self);
  }

  // Maps each body, face, edge, vertex, loop and coedge ID to its part and position, rebuilding on
  // the first question after the generation moved. The reference returned is good until the next
  // rebuild.
  const std::unordered_map<std::int32_t, CLoc>& Index() const {
    if (indexGeneration == kernel->generation) return index;
    index.clear();
    for (const auto& p : parts) {
      const BodyDataPtr d = p->Data();
      if (!d) continue;
      // Plain assignment lets a body ID win over an entity entered earlier under the same number;
      // the entities below use emplace, so among them the first one entered stays.
      index[d->id] = {k_BodyEntity, p.get(), -1};
      auto put = [&](const std::vector<std::int32_t>& ids, KernelEntityKind k) {
        for (size_t i = 0; i < ids.size(); ++i)
          if (ids[i] != id::invalidID) index.emplace(ids[i], CLoc{k, p.get(), static_cast<int>(i)});
      };
      put(d->faceIDs, k_FaceEntity);
      put(d->edgeIDs, k_EdgeEntity);
      put(d->vertexIDs, k_VertexEntity);
      for (size_t i = 0; i < d->loops.size(); ++i)
        index.emplace(d->loops[i].id, CLoc{k_LoopEntity, p.get(), static_cast<int>(i)});
      for (size_t i = 0; i < d->coedges.size(); ++i)
        index.emplace(d->coedges[i].id, CLoc{k_CoEdgeEntity, p.get(), static_cast<int>(i)});
    }
    indexGeneration = kernel->generation;
    return index;
  }

  // The answer for an unknown or invalid ID has kind k_NoEntity and a null part, so callers must
  // test the kind or the part before using it.
  CLoc Find(std::int32_t id) const {
    if (id == id::invalidID) return {};
    const auto& ix = Index();
    auto it = ix.find(id);
    return it == ix.end() ? CLoc{} : it->second;
  }

  // A part by ID. A model of many parts asked many times between changes
  // (reading per-body results, say) gets a map built once per change; the
  // first few questions after a change scan, so edits that alternate with
  // single look-ups do not rebuild the map each time. A miss in the map is
  // checked by a scan too, so the map never hides a part.
  CPartImpl* Part(std::int32_t id) const {
    if (partIndexGeneration != kernel->generation) {
      partIndexGeneration = kernel->generation;
      partIndex.clear();
      partLookups = 0;
    }
    // With 20 parts, look-ups 1 to 8 after a change scan the list and the 9th builds the map. With
    // 8 parts or fewer the map isn't built at all, as a scan is short enough.
    if (partIndex.empty() && ++partLookups > kPartScanLookups && parts.size() > kPartScanLookups) {
      partIndex.reserve(parts.size());
      for (const auto& p : parts) partIndex.emplace(p->GetID(), p.get());
    }
    if (!partIndex.empty()) {
      auto it = partIndex.find(id);
      // The ID is checked again because a part can be renumbered after the map was built; a stale
      // entry then falls through to the scan.
      if (it != partIndex.end() && it->second->GetID() == id) return it->second;
    }
    return ScanPart(id);
  }
  CPartImpl* ScanPart(std::int32_t id) const {
    for (const auto& p : parts)
      if (p->GetID() == id) return p.get();
    return nullptr;
  }

  CCoordSys* CS(std::int32_t id) const {
    for (const auto& c : coordSystems)
      if (c->GetID() == id) return c.get();
    return nullptr;
  }

  // Takes coordinates of the working system to global ones. Shapes are stored in global
  // coordinates, so operations pass their input through this first.
  CTransf3D Working() const { return working ? working->GetTransform() : CTransf3D(); }

  bool FaceShape(std::int32_t id, TopoDS_Face& f) const {
    const CLoc l = Find(id);
    if (l.kind != k_FaceEntity) return false;
    f = l.part->Data()->Face(l.index);
    return true;
  }

  // Turns a global shape into a numbered part with one history record. It opens no change scope,
  // so callers run it inside Guard. A shape of no known body kind gives null before an ID is spent
  // or the model is touched.
  CPartImpl* AddPart(const AString& name, const TopoDS_Shape& shape, int opID) {
    auto d = std::make_shared<CBodyData>(shape, kernel);
    if (d->kind == k_UnknownBody) return nullptr;
    auto part = std::make_unique<CPartImpl>(ids.New(), name);
    d->id = part->GetID();
    d->AssignFreshIDs(ids, false);
    part->SetBodyData(d);
    part->AddHistory(std::make_unique<CGenericOp>(opID, io::CBlock(L"Parameters")));
    parts.push_back(std::move(part));
    // Only the new part needs to learn its model; telling every part again
    // made building a model of n parts take n^2 steps.
    ++kernel->generation;
    // The owner is set after the part is in the list; from here on, changes made through the part
    // are recorded.
    parts.back()->SetOwner(shared_from_this());
    return parts.back().get();
  }

  // Makes every entity ID of `d` that is already in use elsewhere in the model new.
  void MakeIDsUnique(CBodyData& d, const CPartImpl* owner) {
    const auto& ix = Index();
    // An ID that already belongs to another part is replaced. One that is free is reserved, so the
    // server won't hand it out later. Invalid IDs are left alone for AssignFreshIDs to fill. With
    // a null owner, any use in the model counts as a clash.
    auto fix = [&](std::int32_t& x) {
      if (x == id::invalidID) return;
      auto it = ix.find(x);
      if (it != ix.end() && it->second.part != owner) x = ids.New();
      else ids.Reserve(x);
    };
    for (auto* v : {&d.faceIDs, &d.edgeIDs, &d.vertexIDs})
      for (auto& x : *v) fix(x);
    for (auto& l : d.loops) fix(l.id);
    for (auto& c : d.coedges) fix(c.id);
    Touch();
  }

  // Regions can be left out because their own box is computed from this one; counting them would
  // let a region grow from its own padding. A model without bodies gives an empty box.
  CBox3D ModelBox(bool withRegions) const {
    CBox3D box;
    for (const auto& p : parts) {
      if (!withRegions && p->IsRegion()) continue;
      CBox3D b;
      if (p->Data() && ShapeBox(p->Data()->shape, b)) box.Extend(b);
    }
    return box;
  }
};

// ---------------------------------------------------------------- undo records

// One recorded change of a model: undo puts back the state before it, redo
// the state after it. It refers to the model weakly: once the geometry
// manager is gone, undo and redo do nothing and answer false.
class CModelChangeDelta final : public QuorraDeltaState {
public:
  CModelChangeDelta(std::weak_ptr<CState> state, CModelState before, CModelState after)
      : m_State(std::move(state)), m_Before(std::move(before)), m_After(std::move(after)) {}
  bool UndoIt() override {
    // The base class is told first, whether or not the model still exists.
    QuorraDeltaState::UndoIt();
    const std::shared_ptr<CState> s = m_State.lock();
    if (!s) return false;
    s->Restore(m_Before);
    return true;
  }
  bool RedoIt() override {
    QuorraDeltaState::RedoIt();
    const std::shared_ptr<CState> s = m_State.lock();
    if (!s) return false;
    s->Restore(m_After);
    return true;
  }

private:
  std::weak_ptr<CState> m_State;
  CModelState m_Before;
  CModelState m_After;
};

// Takes the live objects together with copies of whatever can be altered in them in place.
// Coordinate systems need just their name for that, since their frame doesn't change after they
// are made.
CModelState CState::Capture() const {
  CModelState st;
  for (const auto& p : parts) st.parts.emplace_back(p, p->GetState());
  for (const auto& c : coordSystems) st.coordSystems.emplace_back(c, c->GetName());
  st.working = working;
  st.points = points;
  st.units = units;
  return st;
}

// Rebuilds the lists from the recorded objects, so a part added after the state was taken drops
// out and one deleted since returns. Other recorded states still hold the dropped objects for
// redo.
void CState::Restore(const CModelState& st) {
  restoring = true;
  parts.clear();
  for (const auto& [part, state] : st.parts) {
    part->SetState(state);
    parts.push_back(part);
  }
  coordSystems.clear();
  for (const auto& [cs, name] : st.coordSystems) {
    cs->SetName(name);
    coordSystems.push_back(cs);
  }
  working = st.working;
  points = st.points;
  units = st.units;
  // The indexes may still point to parts that have just left the list, so they must be invalidated
  // before anything is looked up.
  Touch();
  restoring = false;
}

// Body IDs of what a change added, removed and altered.
void FillChangeRecord(const CModelState& before, const CModelState& after, IGeometryQuorraCommandInfo& info) {
  // Parts are matched by object and not by ID, so a renumbered part is reported as edited instead
  // of as one removed and one added. Both states hold the parts, which rules out an address being
  // reused between them.
  std::map<const CPartImpl*, const CPartImpl::State*> old;
  for (const auto& [p, st] : before.parts) old[p.get()] = &st;
  for (const auto& [p, st] : after.parts) {
    auto it = old.find(p.get());
    if (it == old.end()) {
      info.AddNewElement(st.id);
    } else {
      if (!CPartImpl::SameState(*it->second, st)) info.AddEditedElement(st.id);
      // Matched parts are struck off, so what remains in `old` after the loop is what the change
      // deleted.
      old.erase(it);
    }
  }
  for (const auto& [p, st] : old) info.AddDeletedElement(st->id);
}

void CState::BeginChange() {
  // The depth is counted even when nothing is recorded, because EndChange lowers it each time.
  // Just the outermost level goes on to capture.
  if (changeDepth++ > 0 || restoring) return;
  if (undo && batchUndoable) before = std::make_unique<CModelState>(Capture());
}

void CState::EndChange() {
  if (!QUO_ASSERT(changeDepth > 0)) return;
  // Inner levels end here; a missing snapshot means that the outermost change began without
  // recording.
  if (--changeDepth > 0 || !before) return;
  // Moved out first, so the member is already empty when the undo manager is called below.
  std::unique_ptr<CModelState> was = std::move(before);
  CModelState now = Capture();
  auto record = std::make_unique<IGeometryQuorraCommandInfo>();
  FillChangeRecord(*was, now, *record);
  auto samePoints = [](const std::map<std::int32_t, CModelPoint>& a, const std::map<std::int32_t, CModelPoint>& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
      if (i->first != j->first || !(i->second.pos == j->second.pos) || i->second.faces != j->second.faces)
        return false;
    return true;
  };
  // The record covers bodies alone, so the rest is compared separately. Creating a coordinate
  // system, for example, leaves the record without elements but still has to give an undo step.
  const bool sameModel = !record->HasElements() && was->coordSystems == now.coordSystems &&
                         was->working == now.working && was->units == now.units && samePoints(was->points, now.points);
  if (sameModel || !undo) return;  // nothing changed (a refused operation)
  // The states are moved into the step, so the record and the comparison above have to be finished
  // before this line.
  undo->AddDeltaState(new CModelChangeDelta(weak_from_this(), std::move(*was), std::move(now)));
  undo->AddInfo(IGeometryQuorraCommandInfo::k_InfoNumber, record.release());
}

void CState::ReportKernelError(const AString& operation, const AString& what) const {
  QuorraMessage msg(QuorraMessage::k_Error, 7, 1, -1, 6, AString(), AString(), false);
  msg.AddArg(operation, 0);
  msg.AddArg(what, 1);
  if (messages) messages->PostQuorraMessage(msg);
}

// Half-size of tool faces and boxes around a shape: generous enough to cross it.
double ToolExtent(const TopoDS_Shape& s, const gp_Pnt& origin) {
  // The distance from the plane's point to the shape is added to the box diagonal, so that a tool
  // centred on a far-off point still reaches across. A cube of side 10 centred on the point has a
  // diagonal of about 17.3 and gives about 43.3. An empty box gives 1.
  CBox3D b;
  if (!ShapeBox(s, b)) return 1;
  const double d = b.Size().Length() + FromOcc(origin).Distance(b.Center());
  return 2.5 * std::max(d, 1e-3);
}

// A finite square of side 2 * half centred on `origin`, standing in for the endless plane; callers
// take `half` from ToolExtent so that it spans the shape.
TopoDS_Face PlaneFace(const gp_Pnt& origin, const gp_Dir& normal, double half) {
  gp_Pln pln(origin, normal);
  return BRepBuilderAPI_MakeFace(pln, -half, half, -half, half).Face();
}

// The plane (0 XY, 1 YZ, 2 ZX) of a frame: its origin and normal in global terms.
bool FramePlane(const CTransf3D& frame, int plane, gp_Pnt& origin, gp_Dir& normal) {
  // Any plane number outside 0 to 2 fails, which is where the -1 of PlaneFromText ends up.
  CVec3D n;
  switch (plane) {
    case 0: n = {0, 0, 1}; break;
    case 1: n = {1, 0, 0}; break;
    case 2: n = {0, 1, 0}; break;
    default: return false;
  }
  origin = ToOcc(frame.Transform({0, 0, 0}));
  // The normal is transformed as a vector, so the frame's origin doesn't shift it. gp_Dir then
  // brings it to unit length.
  const CVec3D g = frame.TransformVector(n);
  normal = gp_Dir(g.x, g.y, g.z);
  return true;
}

// Changes the location and not the geometry, so faces and edges keep their order. MovePart relies
// on that to copy IDs by index.
TopoDS_Shape MoveShape(const TopoDS_Shape& s, const CTransf3D& t) {
  if (t.IsIdentity()) return s;
  return s.Moved(TopLoc_Location(ToOcc(t)));
}

// Centre of a piece, to tell on which side of a plane it lies.
gp_Pnt PieceCentre(const TopoDS_Shape& s) {
  GProp_GProps g;
  // The order of the tests matters: a solid contains faces, and faces contain edges, so the
  // highest dimension present must be asked for first to get the right centre of mass.
  if (TopExp_Explorer(s, TopAbs_SOLID).More()) BRepGProp::VolumeProperties(s, g);
  else if (TopExp_Explorer(s, TopAbs_FACE).More()) BRepGProp::SurfaceProperties(s, g);
  else BRepGProp::LinearProperties(s, g);
  return g.CentreOfMass();
}

// The connected pieces of a body's shape, in order.
std::vector<TopoDS_Shape> Pieces(const CBodyData& d) {
  std::vector<TopoDS_Shape> out;
  // What counts as one piece depends on the body: a solid, a connected shell of a sheet, or a
  // wire.
  const TopAbs_ShapeEnum t =
      d.kind == k_SolidBody ? TopAbs_SOLID : (d.kind == k_SheetBody ? TopAbs_SHELL : TopAbs_WIRE);
  for (TopExp_Explorer e(d.shape, t); e.More(); e.Next()) out.push_back(e.Current());
  return out;
}

TopoDS_Shape MakeCompound(const std::vector<TopoDS_Shape>& shapes) {
  BRep_Builder b;
  TopoDS_Compound c;
  b.MakeCompound(c);
  for (const auto& s : shapes) b.Add(c, s);
  return c;
}

// Records, for the entities of `tool`, the IDs of their images in `result`.
void MapImages(const CBodyData& tool, const BRepTools_History& h, const CBodyData& result, CKernelIDMap& map) {
  // Works through one kind of entity. The shape maps count from 1 and the ID lists from 0, hence
  // the k - 1 and i - 1.
  auto run = [&](const TopTools_IndexedMapOfShape& oldMap, const std::vector<std::int32_t>& oldIDs,
                 const TopTools_IndexedMapOfShape& newMap, const std::vector<std::int32_t>& newIDs,
                 std::map<std::int32_t, std::int32_t>& out) {
    for (int i = 1; i <= oldMap.Extent(); ++i) {
      const TopoDS_Shape& s = oldMap(i);
      std::int32_t found = id::invalidID;
      if (!h.IsRemoved(s)) {
        // No modified image means the algorithm passed the shape on unchanged, so the shape itself
        // is looked for in the result.
        if (h.Modified(s).IsEmpty()) {
          if (const int k = newMap.FindIndex(s); k > 0) found = newIDs[k - 1];
        } else {
          // When an entity was cut into several, the first image found in the result stands for
          // all of them.
          for (TopTools_ListIteratorOfListOfShape it(h.Modified(s)); it.More() && found == id::invalidID; it.Next())
            if (const int k = newMap.FindIndex(it.Value()); k > 0) found = newIDs[k - 1];
        }
      }
      // An entry is written even if nothing was found, so the map tells an entity that vanished
      // (invalid ID) from one that wasn't part of the tool.
      out[oldIDs[i - 1]] = found;
    }
  };
  run(tool.faceMap, tool.faceIDs, result.faceMap, result.faceIDs, map.faces);
  run(tool.edgeMap, tool.edgeIDs, result.edgeMap, result.edgeIDs, map.edges);
  run(tool.vertexMap, tool.vertexIDs, result.vertexMap, result.vertexIDs, map.vertices);
}

// Pairs the entities of two bodies of the same topology into the map.
void MapByIndex(const CBodyData& from, const CBodyData& to, CKernelIDMap& map) {
  // Holds just when `to` is a copy of `from` whose entities are listed in the same order, and when
  // `to` has been numbered already. The loops stop at the shorter list.
  map.parts[from.id] = to.id;
  for (size_t i = 0; i < from.faceIDs.size() && i < to.faceIDs.size(); ++i) map.faces[from.faceIDs[i]] = to.faceIDs[i];
  for (size_t i = 0; i < from.edgeIDs.size() && i < to.edgeIDs.size(); ++i) map.edges[from.edgeIDs[i]] = to.edgeIDs[i];
  for (size_t i = 0; i < from.vertexIDs.size() && i < to.vertexIDs.size(); ++i)
    map.vertices[from.vertexIDs[i]] = to.vertexIDs[i];
  for (size_t i = 0; i < from.loops.size() && i < to.loops.size(); ++i) map.loops[from.loops[i].id] = to.loops[i].id;
  for (size_t i = 0; i < from.coedges.size() && i < to.coedges.size(); ++i)
    map.coedges[from.coedges[i].id] = to.coedges[i].id;
}

// ---------------------------------------------------------------- parameter blocks

bool ReadText(const io::CBlock& b, const wchar_t* key, AString& out) {
  const io::CBlock_named_value* nv = b.FindNamedValue(key);
  return nv && nv->GetValue().GetString(out);
}

bool ReadID(const io::CBlock& b, const wchar_t* key, std::int32_t& out) {
  const io::CBlock_named_value* nv = b.FindNamedValue(key);
  long long v = 0;
  if (!nv || !nv->GetValue().GetInt(v)) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// A value key, read and evaluated as the host's value: lengths come back in
// model units, angles in radians. A plain number is a length in model units
// or an angle in degrees.
bool ReadQuantity(io::CBlock& b, const wchar_t* key, bool angle, int modelUnit, const VariableValues* vars,
                  double& out) {
  // Returns false, leaving `out` as it was, when the key can't be read, the value can't be
  // evaluated, or its unit is of the wrong kind. SweepAlongVector depends on this for its optional
  // draft angle.
  Value v(Units::kNoUnits);
  if (io::DoDataExchange(b, true, key, v) != io::k_Read) return false;
  double si = 0;
  int kind = Units::kNoUnit;
  if (!v.Evaluate(si, vars, nullptr, &kind)) return false;
  // No unit: an angle of 90 becomes about 1.5708 radians, and a length of 5 stays 5 model units.
  if (kind == Units::kNoUnit) {
    out = angle ? si * M_PI / 180 : si;
    return true;
  }
  if (angle) {
    if (kind != Units::kAngle) return false;
    out = si;
    return true;
  }
  if (kind != Units::kLength) return false;
  // The evaluated length is in metres, so it goes to millimetres and then to the model unit. One
  // inch is 0.0254 m, or 25.4 mm: 25.4 in a millimetre model, 25.4 / 25.4 = 1 in an inch model.
  out = si * 1000 / MillimetresPerUnit_G(modelUnit);
  return true;
}

// The numbers are those FramePlane expects. Unknown text gives -1, which FramePlane refuses, so
// callers pass the result on unchecked.
int PlaneFromText(const AString& t) {
  if (t.CompareNoCase(L"XY") == 0) return 0;
  if (t.CompareNoCase(L"YZ") == 0) return 1;
  if (t.CompareNoCase(L"ZX") == 0) return 2;
  return -1;
}

// Unknown text gives -1, which RotatePart refuses.
int AxisFromText(const AString& t) {
  if (t.CompareNoCase(L"X") == 0) return 0;
  if (t.CompareNoCase(L"Y") == 0) return 1;
  if (t.CompareNoCase(L"Z") == 0) return 2;
  return -1;
}

// Writes the parameter object into a plain block, so operations can read it by key without knowing
// its class, and the same block can go into the history.
io::CBlock BlockOf(const io::CStreamio_block_object& params) {
  io::CBlock b(params.GetItemName());
  params.Write(b);
  return b;
}

}  // namespace

// ---------------------------------------------------------------- model and topology

namespace {

// The read-only face of the model: it keeps nothing of its own and answers each question from the
// shared state, so it sees changes at once.
class CModel final : public IGeometryModel, public IGeomTopology, public IPartCollection {
public:
  explicit CModel(CState& s) : m_S(s) {}

  // IPartCollection
  int GetNumParts() const override { return static_cast<int>(m_S.parts.size()); }
  IPart* GetPart(std::int32_t partID) const override { return m_S.Part(partID); }
  void GetAllParts(std::vector<IPart*>& parts) const override {
    parts.clear();
    for (const auto& p : m_S.parts) parts.push_back(p.get());
  }
  // Names need not be unique; the first part in list order is returned.
  IPart* FindPartByName(const AString& name) const override {
    for (const auto& p : m_S.parts)
      if (p->GetName() == name) return p.get();
    return nullptr;
  }

  // IGeometryModel
  double GetTolerance() const override { return m_S.tolerance; }
  // Entities of bodies are tried first, then coordinate systems, then points, since the last two
  // aren't in the ID index.
  KernelEntityKind GetEntityKind(std::int32_t id) const override {
    const CLoc l = m_S.Find(id);
    if (l.kind != k_NoEntity) return l.kind;
    if (m_S.CS(id)) return k_CoordinateSystemEntity;
    if (m_S.points.count(id)) return k_PointEntity;
    return k_NoEntity;
  }
  IBody* GetBody(std::int32_t bodyID) const override {
    const CLoc l = m_S.Find(bodyID);
    return l.kind == k_BodyEntity ? l.part->Body() : nullptr;
  }
  // The result is a null reference when the ID is unknown or names another kind of entity, so test
  // it with IsNull. The other entity getters behave alike.
  KernelRef_T<IFace> GetFace(std::int32_t id) const override {
    const CLoc l = m_S.Find(id);
    return l.kind == k_FaceEntity ? KernelRef_T<IFace>(NewFace(l.part->Data(), l.index, false)) : KernelRef_T<IFace>();
  }
  KernelRef_T<IEdge> GetEdge(std::int32_t id) const override {
    const CLoc l = m_S.Find(id);
    return l.kind == k_EdgeEntity ? KernelRef_T<IEdge>(NewEdge(l.part->Data(), l.index, false)) : KernelRef_T<IEdge>();
  }
  KernelRef_T<IVertex> GetVertex(std::int32_t id) const override {
    const CLoc l = m_S.Find(id);
    return l.kind == k_VertexEntity ? KernelRef_T<IVertex>(NewVertex(l.part->Data(), l.index, false))
                                    : KernelRef_T<IVertex>();
  }
  KernelRef_T<ILoop> GetLoop(std::int32_t id) const override {
    const CLoc l = m_S.Find(id);
    return l.kind == k_LoopEntity ? KernelRef_T<ILoop>(NewLoop(l.part->Data(), l.index, false)) : KernelRef_T<ILoop>();
  }
  KernelRef_T<ICoEdge> GetCoEdge(std::int32_t id) const override {
    const CLoc l = m_S.Find(id);
    return l.kind == k_CoEdgeEntity ? KernelRef_T<ICoEdge>(NewCoEdge(l.part->Data(), l.index, false))
                                    : KernelRef_T<ICoEdge>();
  }
  std::int32_t OwnerOf(std::int32_t id, KernelEntityKind k) const {
    const CLoc l = m_S.Find(id);
    return l.kind == k ? l.part->GetID() : id::invalidID;
  }
  std::int32_t GetBodyIDOfFace(std::int32_t id) const override { return OwnerOf(id, k_FaceEntity); }
  std::int32_t GetBodyIDOfEdge(std::int32_t id) const override { return OwnerOf(id, k_EdgeEntity); }
  std::int32_t GetBodyIDOfVertex(std::int32_t id) const override { return OwnerOf(id, k_VertexEntity); }
  // Unlike the three above it takes any kind of entity, and a body ID gives back itself.
  std::int32_t GetBodyIDOfEntity(std::int32_t id) const override {
    const CLoc l = m_S.Find(id);
    return l.part ? l.part->GetID() : id::invalidID;
  }
  bool GetCoordinateSystemTransform(std::int32_t csID, CTransf3D& t) const override {
    const CCoordSys* cs = m_S.CS(csID);
    if (!cs) return false;
    t = cs->GetTransform();
    return true;
  }
  // One representative position per entity: the centre of a body's box, the point at parameter 0.5
  // of a face or edge, or the vertex itself. A body from (0,0,0) to (10,20,30) gives (5,10,15).
  bool GetEntityPosition(std::int32_t id, CPos3D& p) const override {
    const CLoc l = m_S.Find(id);
    switch (l.kind) {
      case k_BodyEntity: {
        CPos3D a, b;
        if (!l.part->Body()->GetBox(a, b)) return false;
        p = CBox3D(a, b).Center();
        return true;
      }
      case k_FaceEntity: return GetFace(id)->EvaluatePoint(0.5, 0.5, p);
      case k_EdgeEntity: return GetEdge(id)->EvaluatePoint(0.5, p);
      case k_VertexEntity: p = GetVertex(id)->GetPosition(); return true;
      default: break;
    }
    // Points aren't in the index, so their IDs arrive here with no kind. Loops, coedges and
    // coordinate systems come this way too and end in false.
    auto it = m_S.points.find(id);
    if (it == m_S.points.end()) return false;
    p = it->second.pos;
    return true;
  }
  bool DoPointOperation(std::int32_t pointID, const CPos3D& p, const std::vector<std::int32_t>& faceIDs,
                        std::int32_t ownerID, std::int32_t mode, int flags) override {
    if (pointID == id::invalidID) return false;
    const CLoc l = m_S.Find(pointID);
    if (l.kind != k_NoEntity || m_S.CS(pointID)) return false;  // the ID names something else
    // Reserved so that the ID server won't give the caller's number to something else. An existing
    // point under the same ID is overwritten.
    m_S.ids.Reserve(pointID);
    m_S.points[pointID] = {p, faceIDs, ownerID, mode};
    return true;
  }
  bool DoFacesOverlap(std::int32_t a, std::int32_t b, double tol) const override {
    TopoDS_Face fa, fb;
    if (!m_S.FaceShape(a, fa) || !m_S.FaceShape(b, fb)) return false;
    // The shared area has to exceed a square with side `tol`: with 0.01, more than 0.0001. Faces
    // that just meet along an edge share no area and so don't overlap. A face always overlaps
    // itself.
    return a == b || CoincidentArea(fa, fb, tol) > tol * tol;
  }
  bool DoFacesIntersect(std::int32_t a, std::int32_t b) const override {
    TopoDS_Face fa, fb;
    if (a == b || !m_S.FaceShape(a, fa) || !m_S.FaceShape(b, fb)) return false;
    const double t = m_S.tolerance;
    // Coincident faces are left to DoFacesOverlap: they count as intersecting just when they meet
    // without sharing an area.
    return FacesIntersect(fa, fb, t) && CoincidentArea(fa, fb, t) <= t * t;
  }
  void GetFacetTolerances(double& surfaceTol, double& normalTolDeg) const override {
    // Both arguments are in and out: a usable value is kept. Written as a negated range so that
    // NaN is replaced by the default as well.
    if (!(normalTolDeg > 0 && normalTolDeg <= 90)) normalTolDeg = 15;
    if (surfaceTol <= 0) {
      const CBox3D b = m_S.ModelBox(false);
      // A thousandth of the model's diagonal, so a diagonal of 100 gives 0.1, but no finer than
      // ten times the model tolerance. Regions don't count, so a large one won't coarsen the
      // facets.
      surfaceTol = b.IsEmpty() ? 1e-3 : std::max(b.Size().Length() * 1e-3, 10 * m_S.tolerance);
    }
  }

  // IGeomTopology
  bool IsSheetBody(std::int32_t bodyID) const override {
    const IBody* b = GetBody(bodyID);
    return b && b->GetBodyKind() == k_SheetBody;
  }
  bool GetFaceIDs(std::int32_t bodyID, std::vector<std::int32_t>& faceIDs) const override {
    faceIDs.clear();
    const IBody* b = GetBody(bodyID);
    if (!b) return false;
    b->GetFaceIDs(faceIDs);
    return true;
  }
  bool GetEdgeIDsOfFace(std::int32_t faceID, std::vector<std::int32_t>& edgeIDs) const override {
    edgeIDs.clear();
    KernelRef_T<IFace> f = GetFace(faceID);
    if (f.IsNull()) return false;
    f->GetEdgeIDs(edgeIDs);
    return true;
  }
  bool IsPlanarFace(std::int32_t faceID) const override {
    KernelRef_T<IFace> f = GetFace(faceID);
    return !f.IsNull() && f->IsPlanar(nullptr);
  }
  bool GetFacePlane(std::int32_t faceID, CVec3D& normal) const override {
    KernelRef_T<IFace> f = GetFace(faceID);
    return !f.IsNull() && f->IsPlanar(&normal);
  }
  bool GetFacePlane(std::int32_t faceID, CPlane3D& plane) const override {
    KernelRef_T<IFace> f = GetFace(faceID);
    return !f.IsNull() && f->GetPlane(plane);
  }
  bool EvaluateFacePoint(std::int32_t faceID, double u, double v, CPos3D& p) const override {
    KernelRef_T<IFace> f = GetFace(faceID);
    return !f.IsNull() && f->EvaluatePoint(u, v, p);
  }
  bool AreFacesCoincident(std::int32_t a, std::int32_t b, double tol) const override {
    return DoFacesOverlap(a, b, tol);
  }

private:
  CState& m_S;
};

// ---------------------------------------------------------------- operations

class COps final : public IGeomOperationsManager, public IKernelOperations {
public:
  explicit COps(CState& s) : m_S(s) {}

  // Runs one operation as one change of the model; a kernel failure comes
  // back as a host message and the operation's failure answer, never as an
  // exception.
  template <class R, class F>
  R Guard(const wchar_t* operation, R failed, F&& f) {
    // Opened outside the try block, so the change is closed after a failure has been reported. An
    // operation calling another one just nests deeper, and both end up in a single undo step.
    // Nothing is rolled back on failure: what was altered before it stays and is recorded.
    CChangeScope change(m_S.shared_from_this());
    try {
      return f();
    } catch (const Standard_Failure& e) {
      // The kernel may give no message text, so a null pointer is replaced by a fixed phrase.
      m_S.ReportKernelError(operation, AString(e.GetMessageString() ? e.GetMessageString() : "kernel failure"));
    } catch (const std::exception& e) {
      m_S.ReportKernelError(operation, AString(e.what()));
    } catch (...) {
      m_S.ReportKernelError(operation, AString(L"unknown failure"));
    }
    return failed;
  }

  // ---- parts
  void GetAllParts(std::vector<IPart*>& parts) const override {
    parts.clear();
    for (const auto& p : m_S.parts) parts.push_back(p.get());
  }
  IPart* GetPart(std::int32_t partID) const override { return m_S.Part(partID); }
  bool IsRegionPart(std::int32_t partID) const override {
    const CPartImpl* p = m_S.Part(partID);
    return p && p->IsRegion();
  }
  bool DeletePart(std::int32_t partID) override {
    return Guard(L"DeletePart", static_cast<bool>(false), [&]() -> bool {
    auto it = std::find_if(m_S.parts.begin(), m_S.parts.end(), [&](const auto& p) { return p->GetID() == partID; });
    if (it == m_S.parts.end()) return false;
    // Destroys the part unless a recorded state holds it, so callers must not use their pointer to
    // it afterwards.
    m_S.parts.erase(it);
    m_S.Touch();
    return true;
  });
  }
  ICoordinateSystem* GetCoordinateSystem(std::int32_t csID) const override { return m_S.CS(csID); }

  // ---- primitives
  std::int32_t Create(const AString& name, const TopoDS_Shape& local) {
    // Primitives are built in coordinates of the working system and moved into place here. With
    // the working origin at (100,0,0), a box with its corner at (0,0,0) lands at (100,0,0).
    CPartImpl* p = m_S.AddPart(name, MoveShape(local, m_S.Working()), k_OpCreate);
    return p ? p->GetID() : id::invalidID;
  }
  std::int32_t CreateBox(const AString& name, const CPos3D& corner, const CVec3D& size) override {
    return Guard(L"CreateBox", static_cast<std::int32_t>(id::invalidID), [&]() -> std::int32_t {
    const CBox3D b(corner, corner + size);
    const CVec3D s = b.Size();
    // A box that is flat in any direction is refused here, before the kernel is asked to build it.
    if (s.x <= m_S.tolerance || s.y <= m_S.tolerance || s.z <= m_S.tolerance) return id::invalidID;
    return Create(name, BRepPrimAPI_MakeBox(ToOcc(b.GetMin()), s.x, s.y, s.z).Shape());
  });
  }
  // Expects an axis already checked to be 0 to 2; anything but 0 and 1 would give Z.
  static gp_Dir AxisDir(int axis) { return axis == 0 ? gp::DX() : (axis == 1 ? gp::DY() : gp::DZ()); }
  std::int32_t CreateCylinder(const AString& name, const CPos3D& base, int axis, double radius,
                              double height) override {
    return Guard(L"CreateCylinder", static_cast<std::int32_t>(id::invalidID), [&]() -> std::int32_t {
    if (axis < 0 || axis > 2 || radius <= m_S.tolerance || std::fabs(height) <= m_S.tolerance) return id::invalidID;
    gp_Dir d = AxisDir(axis);
    // A negative height turns the axis round and is then used without its sign, so -5 along Z
    // fills from the base down to 5 below it.
    if (height < 0) d.Reverse();
    return Create(name, BRepPrimAPI_MakeCylinder(gp_Ax2(ToOcc(base), d), radius, std::fabs(height)).Shape());
  });
  }
  // Axes of the plane normal to `axis`: XY, YZ, ZX.
  static void PlaneAxes(int axis, gp_Dir& n, gp_Dir& u) {
    // The second in-plane direction follows from the right-hand rule as n x u. For axis 1 that
    // makes width run along Z and height along X, and for axis 0 along Y and Z.
    if (axis == 2) { n = gp::DZ(); u = gp::DX(); }
    else if (axis == 0) { n = gp::DX(); u = gp::DY(); }
    else { n = gp::DY(); u = gp::DZ(); }
  }
  std::int32_t CreateRectangle(const AString& name, int axis, const CPos3D& corner, double width,
                               double height) override {
    return Guard(L"CreateRectangle", static_cast<std::int32_t>(id::invalidID), [&]() -> std::int32_t {
    if (axis < 0 || axis > 2 || std::fabs(width) <= m_S.tolerance || std::fabs(height) <= m_S.tolerance)
      return id::invalidID;
    gp_Dir n, u;
    PlaneAxes(axis, n, u);
    gp_Pln pln(gp_Ax3(ToOcc(corner), n, u));
    // The sign of width and height tells on which side of the corner the rectangle lies: a width
    // of -4 spans -4 to 0.
    const double u0 = std::min(0.0, width), u1 = std::max(0.0, width);
    const double v0 = std::min(0.0, height), v1 = std::max(0.0, height);
    return Create(name, BRepBuilderAPI_MakeFace(pln, u0, u1, v0, v1).Face());
  });
  }
  std::int32_t CreateCircle(const AString& name, int axis, const CPos3D& centre, double radius) override {
    return Guard(L"CreateCircle", static_cast<std::int32_t>(id::invalidID), [&]() -> std::int32_t {
    if (axis < 0 || axis > 2 || radius <= m_S.tolerance) return id::invalidID;
    gp_Dir n, u;
    PlaneAxes(axis, n, u);
    gp_Circ c(gp_Ax2(ToOcc(centre), n, u), radius);
    TopoDS_Wire w = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c).Edge()).Wire();
    return Create(name, BRepBuilderAPI_MakeFace(w, true).Face());
  });
  }
  std::int32_t CreatePolyline(const AString& name, const std::vector<CPos3D>& points, bool closed) override {
    return Guard(L"CreatePolyline", static_cast<std::int32_t>(id::invalidID), [&]() -> std::int32_t {
    BRepBuilderAPI_MakePolygon poly;
    for (const CPos3D& p : points) poly.Add(ToOcc(p));
    if (closed) poly.Close();
    // A single point makes no edge, so the polygon isn't done and no part is made.
    if (!poly.IsDone()) return id::invalidID;
    // A closed polyline is still a wire and not a sheet, because no face is built on it.
    return Create(name, poly.Wire());
  });
  }
  std::int32_t AddBodyAsPart(const AString& name, IBody* body) override {
    return Guard(L"AddBodyAsPart", static_cast<std::int32_t>(id::invalidID), [&]() -> std::int32_t {
    auto* impl = dynamic_cast<CBodyImpl*>(body);
    // Just free bodies made by this kernel are accepted. One that already belongs to a part is
    // turned down, since its part owns it.
    if (!QUO_ASSERT(impl && !impl->IsPartBody())) return id::invalidID;
    // A copy of the data: the caller's body goes back to the kernel.
    auto d = std::make_shared<CBodyData>(*impl->Data());
    // The copy joins this model's kernel state.
    d->state = m_S.kernel;
    // Comes after the copy, because the caller's body must not be touched once its lease is
    // returned.
    ReturnLease(*impl->Data()->state, impl);
    auto part = std::make_unique<CPartImpl>(m_S.ids.New(), name);
    // Has to run before AssignFreshIDs: clashing IDs are replaced and free ones reserved first,
    // then the entities still without an ID are numbered.
    m_S.MakeIDsUnique(*d, nullptr);
    d->AssignFreshIDs(m_S.ids, false);
    part->SetBodyData(d);
    part->AddHistory(std::make_unique<CGenericOp>(k_OpCreate, io::CBlock(L"Parameters")));
    m_S.parts.push_back(std::move(part));
    m_S.Touch();
    return m_S.parts.back()->GetID();
  });
  }

  // ---- shape changes of a part, IDs carried

  // A rigid move: same topology, same order, same IDs.
  bool MovePart(CPartImpl* p, const CTransf3D& t) {
    if (!p || !p->Data()) return false;
    const BodyDataPtr old = p->Data();
    // New data is made instead of moving the old in place, because recorded states share the old
    // data and undo needs it unchanged.
    auto d = std::make_shared<CBodyData>(MoveShape(old->shape, t), m_S.kernel);
    d->id = old->id;
    // Fails if the two shapes don't match entity for entity. The part hasn't been touched yet at
    // that point.
    if (!d->CopyIDsByIndex(*old)) return false;
    p->SetBodyData(d);
    return true;
  }
  // A change through an algorithm's history.
  bool ReplaceThroughHistory(CPartImpl* p, const TopoDS_Shape& result, const BRepTools_History* h,
                             CKernelIDMap* map) {
    // Expects a part with a body. Entities that the history traces from the old shape keep their
    // IDs, and `map`, if given, is filled for the caller. The part is changed at the very end, so
    // false leaves it as it was.
    const BodyDataPtr old = p->Data();
    auto d = std::make_shared<CBodyData>(result, m_S.kernel);
    if (d->kind == k_UnknownBody) return false;
    d->id = old->id;
    d->CarryIDs(*old, h, m_S.ids, map);
    if (map) map->parts[old->id] = old->id;
    p->SetBodyData(d);
    return true;
  }

  bool TranslatePart(std::int32_t partID, const CVec3D& v) override {
    return Guard(L"TranslatePart", static_cast<bool>(false), [&]() -> bool {
    // The vector is meant in the working system and is turned into global terms without its
    // origin. If that system is turned 90 degrees about Z, (1,0,0) moves the part along global Y.
    return MovePart(m_S.Part(partID), CTransf3D::Translation(m_S.Working().TransformVector(v)));
  });
  }
  CTransf3D InWorking(const CTransf3D& local) const {
    const CTransf3D w = m_S.Working();
    // Read from right to left: go into the working system, apply the change, come back. With the
    // working origin at (10,0,0), a quarter turn about Z takes global (11,0,0) to (1,0,0), then
    // (0,1,0), and back to (10,1,0).
    return w * local * w.Inverse();
  }
  bool RotatePart(std::int32_t partID, int axis, double angle) override {
    return Guard(L"RotatePart", static_cast<bool>(false), [&]() -> bool {
    if (axis < 0 || axis > 2) return false;
    return MovePart(m_S.Part(partID), InWorking(CTransf3D::Rotation(axis, angle)));
  });
  }
  bool TransformPart(std::int32_t partID, const CTransf3D& t) override {
    return Guard(L"TransformPart", static_cast<bool>(false), [&]() -> bool {
    return MovePart(m_S.Part(partID), InWorking(t));
  });
  }
  bool ScalePart(std::int32_t partID, const CVec3D& factors) override {
    return Guard(L"ScalePart", static_cast<bool>(false), [&]() -> bool {
    CPartImpl* p = m_S.Part(partID);
    if (!p || !p->Data()) return false;
    TopoDS_Shape result;
    BRepTools_History h;
    if (!ScaleShape(p->Data()->shape, factors, InWorking(CTransf3D()), result, h)) return false;
    return ReplaceThroughHistory(p, result, &h, nullptr);
  });
  }
  static bool ScaleShape(const TopoDS_Shape& s, const CVec3D& f, const CTransf3D& frame, TopoDS_Shape& out,
                         BRepTools_History& h) {
    // A zero factor would flatten the shape, and the transform could not be undone.
    if (f.x == 0 || f.y == 0 || f.z == 0) return false;
    TopTools_ListOfShape args;
    args.Append(s);
    const gp_Trsf toLocal = ToOcc(frame.Inverse()), toGlobal = ToOcc(frame);
    // Equal factors go through an ordinary transform, which keeps planes and cylinders what they
    // are. Unequal ones need the general transform further down, which turns the geometry into
    // B-spline form.
    if (f.x == f.y && f.y == f.z) {
      gp_Trsf sc;
      sc.SetScale(gp::Origin(), f.x);
      BRepBuilderAPI_Transform t(s, toGlobal * sc * toLocal, true);
      if (!t.IsDone()) return false;
      out = t.Shape();
      // Wraps the algorithm's record of which entity became which, so that the caller can carry
      // the IDs over.
      h = BRepTools_History(args, t);
      return true;
    }
    gp_GTrsf g;
    g.SetValue(1, 1, f.x);
    g.SetValue(2, 2, f.y);
    g.SetValue(3, 3, f.z);
    g = gp_GTrsf(toGlobal) * g * gp_GTrsf(toLocal);
    BRepBuilderAPI_GTransform t(s, g, true);
    if (!t.IsDone()) return false;
    out = t.Shape();
    h = BRepTools_History(args, t);
    return true;
  }

  std::int32_t SectionPart(std::int32_t partID, int plane) override {
    return Guard(L"SectionPart", static_cast<std::int32_t>(id::invalidID), [&]() -> std::int32_t {
    CPartImpl* p = m_S.Part(partID);
    gp_Pnt o;
    gp_Dir n;
    if (!p || !p->Data() || !FramePlane(m_S.Working(), plane, o, n)) return id::invalidID;
    const TopoDS_Shape& s = p->Data()->shape;
    // Just a solid has an inside for the plane to cut through; sheets and wires are refused.
    if (p->GetBodyKind() != k_SolidBody) return id::invalidID;
    // What a solid and a flat face have in common is the cross-section itself. The original part
    // isn't changed.
    BRepAlgoAPI_Common common(s, PlaneFace(o, n, ToolExtent(s, o)));
    if (!common.IsDone()) return id::invalidID;
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer e(common.Shape(), TopAbs_FACE); e.More(); e.Next()) faces.push_back(e.Current());
    if (faces.empty()) return id::invalidID;
    // All faces of the section go into one part, even if they don't touch, as with a plane through
    // both legs of a U.
    CPartImpl* np = m_S.AddPart(p->GetName() + L"_Section1", MakeCompound(faces), k_OpSection);
    return np ? np->GetID() : id::invalidID;
  });
  }

  bool SplitParts(const std::vector<std::int32_t>& partIDs, int plane, int whichSide, bool crossingOnly,
                  std::vector<std::int32_t>* newParts, CKernelIDMap* idMap) override {
    return Guard(L"SplitParts", static_cast<bool>(false), [&]() -> bool {
    gp_Pnt o;
    gp_Dir n;
    // whichSide is 0 to keep both sides, 1 for the positive side and 2 for the negative one, seen
    // along the plane's normal.
    if (!FramePlane(m_S.Working(), plane, o, n) || whichSide < 0 || whichSide > 2) return false;
    bool ok = true;
    for (std::int32_t id : partIDs) {
      CPartImpl* p = m_S.Part(id);
      if (!p || !p->Data()) {
        // An unknown part makes the answer false, but the remaining parts are still split.
        ok = false;
        continue;
      }
      SplitOne(p, o, n, whichSide, crossingOnly, newParts, idMap);
    }
    return ok;
  });
  }

  void SplitOne(CPartImpl* p, const gp_Pnt& o, const gp_Dir& n, int whichSide, bool crossingOnly,
                std::vector<std::int32_t>* newParts, CKernelIDMap* idMap) {
    const BodyDataPtr old = p->Data();
    const double tol = m_S.tolerance;
    const gp_Vec nv(n);
    // A piece is placed by its centre of mass; one centred exactly on the plane counts as
    // positive.
    auto side = [&](const TopoDS_Shape& s) { return gp_Vec(o, PieceCentre(s)).Dot(nv) >= 0; };
    // Does the body cross the plane?
    CBox3D box;
    ShapeBox(old->shape, box);
    double lo = 1e300, hi = -1e300;
    // Measures the signed distance of the eight box corners from the plane. The bits of i choose
    // minimum or maximum per axis, so 5 means max x, min y, max z. A body from z = 0 to 10 gives
    // lo = -4 and hi = 6 for a plane at z = 4.
    for (int i = 0; i < 8; ++i) {
      const CPos3D c((i & 1) ? box.GetMax().x : box.GetMin().x, (i & 2) ? box.GetMax().y : box.GetMin().y,
                     (i & 4) ? box.GetMax().z : box.GetMin().z);
      const double d = gp_Vec(o, ToOcc(c)).Dot(nv);
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    std::vector<TopoDS_Shape> pos, neg;
    BodyDataPtr whole = old;
    // A body that just touches the plane doesn't count as crossing: with the plane at its top, hi
    // is 0. The box is a rough test, so a body can pass it and still come out of the splitter in
    // one piece.
    if (lo < -tol && hi > tol) {
      BRepAlgoAPI_Splitter sp;
      TopTools_ListOfShape args, tools;
      args.Append(old->shape);
      tools.Append(PlaneFace(o, n, ToolExtent(old->shape, o)));
      sp.SetArguments(args);
      sp.SetTools(tools);
      sp.Build();
      if (!sp.IsDone()) return;
      auto d = std::make_shared<CBodyData>(sp.Shape(), m_S.kernel);
      if (d->kind != old->kind) return;
      d->id = old->id;
      // IDs are carried to the split whole first, so that both sides can afterwards pick up theirs
      // from it by shape.
      d->CarryIDs(*old, sp.History().get(), m_S.ids, idMap);
      whole = d;
    } else if (crossingOnly) {
      // Without crossingOnly an uncrossed body goes on: it lands on one side as a whole and is
      // kept or deleted by the rule below.
      return;
    }
    // A split sheet stays one connected shell (its halves share the cut
    // edge): its faces go to their sides one by one.
    std::vector<TopoDS_Shape> pieces;
    if (whole->kind == k_SheetBody) {
      for (TopExp_Explorer e(whole->shape, TopAbs_FACE); e.More(); e.Next()) pieces.push_back(e.Current());
    } else {
      pieces = Pieces(*whole);
    }
    for (const TopoDS_Shape& piece : pieces) (side(piece) ? pos : neg).push_back(piece);
    auto makeData = [&](const std::vector<TopoDS_Shape>& pieces, std::int32_t bodyID) {
      auto d = std::make_shared<CBodyData>(MakeCompound(pieces), m_S.kernel);
      // Order matters: IDs known from the whole are copied first, and just the entities without
      // one are then numbered.
      d->CopyIDsByShape(*whole);
      d->id = bodyID;
      d->AssignFreshIDs(m_S.ids, false);
      return d;
    };
    // 0 leaves both true, 1 drops the negative side, 2 drops the positive side.
    const bool keepPos = whichSide != 2, keepNeg = whichSide != 1;
    std::vector<TopoDS_Shape> mine, other;
    if (keepPos) mine = pos;
    // The original part takes the positive pieces. If there are none, or they aren't wanted, it
    // takes the negative ones instead, so a new part is made just when both sides have pieces.
    if (keepNeg) (mine.empty() ? mine : other) = neg;
    if (mine.empty()) {
      // Nothing lies on the side to keep, so the part goes. `p` may be gone after this call, hence
      // the immediate return.
      DeletePart(p->GetID());
      return;
    }
    if (idMap) idMap->parts[old->id] = old->id;
    p->SetBodyData(makeData(mine, old->id));
    p->AddHistory(std::make_unique<CGenericOp>(k_OpSplit, io::CBlock(L"Parameters")));
    if (!other.empty()) {
      // Pieces on both sides share the faces, edges and vertices of the cut:
      // those keep their IDs in the kept part and are numbered anew here.
      std::vector<std::int32_t> keptIDs;
      p->Data()->CollectIDs(keptIDs);
      const std::set<std::int32_t> kept(keptIDs.begin(), keptIDs.end());
      auto np = std::make_unique<CPartImpl>(m_S.ids.New(), p->GetName() + L"_Split1");
      np->SetFlags(p->GetFlags());
      np->SetMaterialName(p->GetMaterialName());
      unsigned char r, g, b;
      p->GetColor(r, g, b);
      np->SetColor(r, g, b);
      BodyDataPtr od = makeData(other, np->GetID());
      od->ForEachEntityID([&](std::int32_t& x) {
        if (kept.count(x)) x = id::invalidID;
      });
      // Called a second time to number the shared entities whose IDs were cleared just above.
      od->AssignFreshIDs(m_S.ids, false);
      np->SetBodyData(od);
      np->AddHistory(std::make_unique<CGenericOp>(k_OpSplit, io::CBlock(L"Parameters")));
      if (newParts) newParts->push_back(np->GetID());
      m_S.parts.push_back(std::move(np));
    }
    m_S.Touch();
  }

  bool SweepPartAlongVector(std::int32_t partID, const CVec3D& v, double draftAngle, int draftType) override {
    return Guard(L"SweepPartAlongVector", static_cast<bool>(false), [&]() -> bool {
    CPartImpl* p = m_S.Part(partID);
    // A draft isn't carried out, so any angle other than 0 fails before the part is changed. The
    // vector must also be longer than the tolerance.
    if (!p || !p->Data() || v.Length() <= m_S.tolerance || draftAngle != 0) return false;
    const BodyKind k = p->GetBodyKind();
    if (k != k_SheetBody && k != k_WireBody) return false;
    const BodyDataPtr old = p->Data();
    // The vector is taken in the working system. Sweeping a sheet gives a solid and sweeping a
    // wire gives a sheet. The profile is copied, so the old shape stays as it was for undo.
    BRepPrimAPI_MakePrism prism(old->shape, ToOcc(m_S.Working().TransformVector(v)), true);
    if (!prism.IsDone()) return false;
    // The profile lives on as the bottom cap: its faces, edges and vertices
    // are the "first shapes" of the sweep; everything else is generated.
    BRepTools_History h;
    for (const TopTools_IndexedMapOfShape* m : {&old->faceMap, &old->edgeMap, &old->vertexMap})
      for (int i = 1; i <= m->Extent(); ++i) {
        const TopoDS_Shape first = prism.FirstShape((*m)(i));
        // A shape that comes through as itself needs no entry, since the absence of a modification
        // already means unchanged.
        if (!first.IsNull() && !first.IsSame((*m)(i))) h.AddModified((*m)(i), first);
      }
    if (!ReplaceThroughHistory(p, prism.Shape(), &h, nullptr)) return false;
    p->AddHistory(std::make_unique<CGenericOp>(k_OpSweep, io::CBlock(L"Parameters")));
    return true;
  });
  }

  bool CutPartWithHalfSpace(std::int32_t partID, const CPos3D& point, const CVec3D& normal, bool keepPositive,
                            CKernelIDMap* idMap) override {
    return Guard(L"CutPartWithHalfSpace", static_cast<bool>(false), [&]() -> bool {
    CPartImpl* p = m_S.Part(partID);
    if (!p || !p->Data() || normal.IsZero()) return false;
    const BodyDataPtr old = p->Data();
    // The tool covers the side to be removed, hence the negated flag: keeping the positive side
    // subtracts a box lying on the negative one. Point and normal are used as global values, not
    // as ones of the working system.
    const TopoDS_Shape tool = HalfSpaceBox(old->shape, ToOcc(point), gp_Dir(normal.x, normal.y, normal.z), !keepPositive);
    BRepAlgoAPI_Cut cut(old->shape, tool);
    if (!cut.IsDone()) return false;
    // No edges left means that the whole body lay on the removed side. The part is deleted, so a
    // false answer from here can mean that the part no longer exists.
    if (!TopExp_Explorer(cut.Shape(), TopAbs_EDGE).More()) {
      DeletePart(partID);
      return false;
    }
    return ReplaceThroughHistory(p, cut.Shape(), cut.History().get(), idMap);
  });
  }
  // A box covering the shape on one side of the plane (the positive side when `positive`).
  static TopoDS_Shape HalfSpaceBox(const TopoDS_Shape& s, const gp_Pnt& o, const gp_Dir& n, bool positive) {
    const double L = ToolExtent(s, o);
    gp_Ax2 ax(o, n);
    // Starts at -L along both in-plane directions, so the 2L by 2L base is centred on `o`. The box
    // is L high: for the positive side it rises from the plane, for the negative side it begins at
    // -L and ends at the plane.
    gp_Pnt corner = o.Translated(gp_Vec(ax.XDirection()) * -L + gp_Vec(ax.YDirection()) * -L);
    if (!positive) corner.Translate(gp_Vec(n) * -L);
    return BRepPrimAPI_MakeBox(gp_Ax2(corner, n, ax.XDirection()), 2 * L, 2 * L, L).Shape();
  }

  bool BooleanParts(int op, std::int32_t blankID, const std::vector<std::int32_t>& toolIDs, bool keepTools,
                    CKernelIDMap* idMap) override {
    return Guard(L"BooleanParts", static_cast<bool>(false), [&]() -> bool {
    CPartImpl* blank = m_S.Part(blankID);
    if (!blank || !blank->Data() || op < 0 || op > 2) return false;
    TopTools_ListOfShape args, tools;
    args.Append(blank->Data()->shape);
    std::vector<CPartImpl*> toolParts;
    for (std::int32_t t : toolIDs) {
      CPartImpl* tp = m_S.Part(t);
      // Every tool is checked before the algorithm runs, so a missing tool, or the blank named as
      // its own tool, fails without changing the model.
      if (!tp || !tp->Data() || tp == blank) return false;
      tools.Append(tp->Data()->shape);
      toolParts.push_back(tp);
    }
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> algo;
    // 0 is the common volume, 1 the blank minus the tools, 2 the union.
    if (op == 0) algo = std::make_unique<BRepAlgoAPI_Common>();
    else if (op == 1) algo = std::make_unique<BRepAlgoAPI_Cut>();
    else algo = std::make_unique<BRepAlgoAPI_Fuse>();
    algo->SetArguments(args);
    algo->SetTools(tools);
    // The argument shapes are shared with the parts and with recorded states, so the algorithm
    // must not adjust them in place.
    algo->SetNonDestructive(true);
    algo->Build();
    if (!algo->IsDone()) return false;
    auto d = std::make_shared<CBodyData>(algo->Shape(), m_S.kernel);
    // An empty result, such as the intersection of two bodies that don't meet, deletes the blank
    // and answers false; the tools stay.
    if (d->kind == k_UnknownBody) {
      DeletePart(blankID);
      return false;
    }
    const BodyDataPtr old = blank->Data();
    d->id = old->id;
    // Entities that stem from the blank keep their IDs.
    d->CarryIDs(*old, algo->History().get(), m_S.ids, idMap);
    blank->SetBodyData(d);
    blank->AddHistory(std::make_unique<CGenericOp>(k_OpBoolean, io::CBlock(L"Parameters")));
    // Done last, after the result is in place, because the tool pointers are no longer valid once
    // their parts are deleted.
    if (!keepTools)
      for (CPartImpl* tp : toolParts) DeletePart(tp->GetID());
    m_S.Touch();
    return true;
  });
  }

  std::int32_t DuplicatePart(std::int32_t partID, const AString& newName, CKernelIDMap* idMap) override {
    return Guard(L"DuplicatePart", static_cast<std::int32_t>(id::invalidID), [&]() -> std::int32_t {
    CPartImpl* p = m_S.Part(partID);
    if (!p || !p->Data()) return id::invalidID;
    const BodyDataPtr old = p->Data();
    // The duplicate gets geometry of its own instead of sharing the original's.
    BRepBuilderAPI_Copy copy(old->shape);
    auto np = std::make_unique<CPartImpl>(m_S.ids.New(), newName.empty() ? p->GetName() + L"_1" : newName);
    auto d = std::make_shared<CBodyData>(copy.Shape(), m_S.kernel);
    d->id = np->GetID();
    d->AssignFreshIDs(m_S.ids, false);
    // Must follow the numbering, since the map pairs each old ID with the new one.
    if (idMap) MapByIndex(*old, *d, *idMap);
    np->SetFlags(p->GetFlags());
    np->SetMaterialName(p->GetMaterialName());
    unsigned char r, g, b;
    p->GetColor(r, g, b);
    np->SetColor(r, g, b);
    np->SetBodyData(d);
    np->AddHistory(std::make_unique<CGenericOp>(k_OpCreate, io::CBlock(L"Parameters")));
    m_S.parts.push_back(std::move(np));
    m_S.Touch();
    return m_S.parts.back()->GetID();
  });
  }

  std::int32_t CreateRelativeCSNumeric(const AString& name, const CPos3D& origin, const CVec3D& xAxis,
                                       const CVec3D& yAxis) override {
    return Guard(L"CreateRelativeCSNumeric", static_cast<std::int32_t>(id::invalidID), [&]() -> std::int32_t {
    return MakeCS(name, origin, xAxis, yAxis, io::CBlock(L"RelativeCSParameters"));
  });
  }
  std::int32_t MakeCS(const AString& name, const CPos3D& origin, const CVec3D& xAxis, const CVec3D& yAxis,
                      io::CBlock params) {
    CTransf3D local;
    // Tested before an ID is drawn, so axes that don't make a frame leave the model unchanged.
    if (!CTransf3D::FromFrame(origin, xAxis, yAxis, local)) return id::invalidID;
    // The new system hangs on the working one of this moment, and later switching the working
    // system doesn't affect it. The new system doesn't become the working one by itself.
    CCoordSys* ref = m_S.working ? m_S.working : m_S.global;
    const std::int32_t id = m_S.ids.New();
    // The number is the count of existing systems, so with just the global one present the first
    // is called RelativeCS1.
    const AString nm = name.empty() ? AString::Formatted(L"RelativeCS%d", static_cast<int>(m_S.coordSystems.size()))
                                    : name;
    auto cs = std::make_unique<CCoordSys>(id, nm, ref, local);
    cs->SetOperation(std::make_unique<CRelCSOp>(ref, std::move(params)));
    m_S.coordSystems.push_back(std::move(cs));
    return id;
  }

  // ---- parameter-object operations
  bool Quantity(io::CBlock& b, const wchar_t* key, bool angle, double& out) const {
    return ReadQuantity(b, key, angle, m_S.units, m_S.vars.get(), out);
  }
  bool Translate(const io::CStreamio_block_object& params) override {
    return Guard(L"Translate", static_cast<bool>(false), [&]() -> bool {
    io::CBlock b = BlockOf(params);
    std::int32_t part = id::invalidID;
    CVec3D v;
    if (!ReadID(b, L"PartID", part) || !Quantity(b, L"TranslateVectorX", false, v.x) ||
        !Quantity(b, L"TranslateVectorY", false, v.y) ||
        !Quantity(b, L"TranslateVectorZ", false, v.z))
      return false;
    // The move is a nested operation inside this one, so both make one undo step. The parameters
    // go into the history just after it succeeded, which also means that the part is known to
    // exist on the next line.
    if (!TranslatePart(part, v)) return false;
    m_S.Part(part)->AddHistory(std::make_unique<CGenericOp>(k_OpTranslate, b));
    return true;
  });
  }
  bool Rotate(const io::CStreamio_block_object& params) override {
    return Guard(L"Rotate", static_cast<bool>(false), [&]() -> bool {
    io::CBlock b = BlockOf(params);
    std::int32_t part = id::invalidID;
    AString axis;
    double angle = 0;
    // A plain number for the angle is in degrees; by the time it reaches RotatePart it is in
    // radians.
    if (!ReadID(b, L"PartID", part) || !ReadText(b, L"RotateAxis", axis) ||
        !Quantity(b, L"RotateAngle", true, angle))
      return false;
    if (!RotatePart(part, AxisFromText(axis), angle)) return false;
    m_S.Part(part)->AddHistory(std::make_unique<CGenericOp>(k_OpRotate, b));
    return true;
  });
  }
  std::int32_t Section(const io::CStreamio_block_object& params) override {
    return Guard(L"Section", static_cast<std::int32_t>(id::invalidID), [&]() -> std::int32_t {
    io::CBlock b = BlockOf(params);
    std::int32_t part = id::invalidID;
    AString plane;
    if (!ReadID(b, L"ClonedPart", part) || !ReadText(b, L"SectionPlane", plane)) return id::invalidID;
    return SectionPart(part, PlaneFromText(plane));
  });
  }
  bool Split(const std::vector<std::int32_t>& partIDs, const io::CStreamio_block_object& params) override {
    return Guard(L"Split", static_cast<bool>(false), [&]() -> bool {
    io::CBlock b = BlockOf(params);
    AString plane, side;
    if (!ReadText(b, L"SplitPlane", plane)) return false;
    // A missing WhichSide, or text that is neither of the two known words, keeps both sides.
    int which = 0;
    if (ReadText(b, L"WhichSide", side))
      which = side.CompareNoCase(L"PositiveOnly") == 0 ? 1 : (side.CompareNoCase(L"NegativeOnly") == 0 ? 2 : 0);
    bool crossing = false;
    if (const io::CBlock_named_value* nv = b.FindNamedValue(L"SplitCrossingObjectsOnly")) nv->GetValue().GetBool(crossing);
    return SplitParts(partIDs, PlaneFromText(plane), which, crossing, nullptr, nullptr);
  });
  }
  bool SweepAlongVector(const io::CStreamio_block_object& params) override {
    return Guard(L"SweepAlongVector", static_cast<bool>(false), [&]() -> bool {
    io::CBlock b = BlockOf(params);
    std::int32_t part = id::invalidID;
    CVec3D v;
    double draft = 0;
    if (!ReadID(b, L"ProfileID", part) || !Quantity(b, L"SweepVectorX", false, v.x) ||
        !Quantity(b, L"SweepVectorY", false, v.y) ||
        !Quantity(b, L"SweepVectorZ", false, v.z))
      return false;
    // Optional: the result is ignored because `draft` keeps its 0 when the key can't be read.
    Quantity(b, L"DraftAngle", true, draft);
    int draftType = 1;
    AString typeText;
    if (ReadText(b, L"DraftType", typeText)) {
      static const wchar_t* const k_Types[4] = {L"Extended", L"Round", L"Natural", L"Mixed"};
      // The type is the position of the word in the list, so Natural is 2. A missing key leaves 1,
      // but a word that isn't in the list fails the operation.
      draftType = -1;
      for (int i = 0; i < 4; ++i)
        if (typeText.CompareNoCase(k_Types[i]) == 0) draftType = i;
      if (draftType < 0) return false;
    }
    return SweepPartAlongVector(part, v, draft, draftType);
  });
  }
  std::int32_t Clone(const io::CStreamio_block_object& params) override {
    return Guard(L"Clone", static_cast<std::int32_t>(id::invalidID), [&]() -> std::int32_t {
      io::CBlock b = BlockOf(params);
      std::int32_t part = id::invalidID;
      if (!ReadID(b, L"ClonedPart", part)) return id::invalidID;
      const std::int32_t copy = DuplicatePart(part, AString(), nullptr);
      // Adds the caller's parameters as a second record, after the one with an empty block that
      // DuplicatePart made. The part isn't found if the copy failed, and then nothing is recorded.
      if (CPartImpl* p = m_S.Part(copy)) p->AddHistory(std::make_unique<CGenericOp>(k_OpCreate, b));
      return copy;
    });
  }
  std::int32_t CreateRelativeCS(const io::CStreamio_block_object& params) override {
    return Guard(L"CreateRelativeCS", static_cast<std::int32_t>(id::invalidID), [&]() -> std::int32_t {
    io::CBlock b = BlockOf(params);
    static const wchar_t* k_Keys[9] = {L"OriginX",   L"OriginY",   L"OriginZ",   L"XAxisXvec", L"XAxisYvec",
                                       L"XAxisZvec", L"YAxisXvec", L"YAxisYvec", L"YAxisZvec"};
    double v[9];
    // All nine values are required, in the order origin, X axis, Y axis. Axis components are read
    // like lengths, so plain numbers are taken as they are.
    for (int i = 0; i < 9; ++i)
      if (!Quantity(b, k_Keys[i], false, v[i])) return id::invalidID;
    return MakeCS(AString(), {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}, b);
  });
  }
  // The region's box from its parameter block; false when unreadable.
  bool RegionBox(io::CBlock& b, CBox3D& out) const {
    const CBox3D model = m_S.ModelBox(false);
    if (model.IsEmpty()) return false;
    CPos3D lo = model.GetMin(), hi = model.GetMax();
    // Measured once before the sides move, so that padding on one side doesn't enter the
    // percentage on another.
    const CVec3D size = model.Size();
    static const wchar_t* k_Dirs[6] = {L"+X", L"-X", L"+Y", L"-Y", L"+Z", L"-Z"};
    for (int i = 0; i < 6; ++i) {
      const AString dir(k_Dirs[i]);
      AString typeText;
      double pad = 0;
      int type = 0;
      // Each side has its own type: 1 for an absolute offset, 2 for an absolute position, and 0, a
      // percentage, if the key is missing or holds other text.
      if (ReadText(b, (dir + L"PaddingType").c_str(), typeText))
        type = typeText.CompareNoCase(L"Absolute Offset") == 0 ? 1
                                                               : (typeText.CompareNoCase(L"Absolute Position") == 0 ? 2 : 0);
      if (!Quantity(b, (dir + L"Padding").c_str(), false, pad)) pad = 0;
      // The six directions come in pairs, so i / 2 is the axis and an even i the plus side; 3 is
      // "-Y", the lower side of axis 1.
      const int axis = i / 2;
      const bool plus = (i % 2) == 0;
      double& side = plus ? hi[axis] : lo[axis];
      // For a model from 0 to 200 in X, a padding of 10 on +X puts that side at 220 as a
      // percentage, at 210 as an offset and at 10 as a position. On a minus side the first two
      // move outwards, towards lower values.
      if (type == 0) side += (plus ? 1 : -1) * size[axis] * pad / 100;
      else if (type == 1) side += plus ? pad : -pad;
      else side = pad;
    }
    out = CBox3D(lo, hi);
    return !out.IsEmpty();
  }
  std::int32_t CreateRegion(const io::CStreamio_block_object& params) override {
    return Guard(L"CreateRegion", static_cast<std::int32_t>(id::invalidID), [&]() -> std::int32_t {
    io::CBlock b = BlockOf(params);
    CBox3D box;
    if (!RegionBox(b, box)) return id::invalidID;
    const CVec3D s = box.Size();
    // The box is already in global coordinates, so it skips Create and its move into the working
    // system.
    CPartImpl* p = m_S.AddPart(L"Region", BRepPrimAPI_MakeBox(ToOcc(box.GetMin()), s.x, s.y, s.z).Shape(), k_OpRegion);
    if (!p) return id::invalidID;
    p->SetRegion(true);
    // The non-model flag marks the region as no real body.
    p->SetFlags(p->GetFlags() | k_PartNonModel);
    // Takes the place of the generic record, so that a later SetParameters on the history entry
    // can reshape the region.
    p->ReplaceHistory(std::make_unique<CRegionOp>(m_Mgr, p->GetID(), b));
    return p->GetID();
  });
  }
  bool UpdateRegion(std::int32_t partID, io::CBlock& b) {
    return Guard(L"UpdateRegion", false, [&] { return DoUpdateRegion(partID, b); });
  }
  // Recomputes the box from the model as it is now, so bodies added since the region was made
  // count too. The part object and its ID stay.
  bool DoUpdateRegion(std::int32_t partID, io::CBlock& b) {
    CPartImpl* p = m_S.Part(partID);
    CBox3D box;
    if (!p || !RegionBox(b, box)) return false;
    const CVec3D s = box.Size();
    const BodyDataPtr old = p->Data();
    auto d = std::make_shared<CBodyData>(BRepPrimAPI_MakeBox(ToOcc(box.GetMin()), s.x, s.y, s.z).Shape(), m_S.kernel);
    d->id = old->id;
    // Old and new shape are both boxes, so the IDs normally carry over one to one; fresh ones are
    // the fallback if the entities don't match.
    if (!d->CopyIDsByIndex(*old)) d->AssignFreshIDs(m_S.ids, false);
    p->SetBodyData(d);
    return true;
  }

  // ---- IKernelOperations
  bool GetBoundingBox(const IBody* body, CPos3D& min, CPos3D& max, int) const override {
    return body && body->GetBox(min, max);
  }
  double GetModelTolerance() const override { return m_S.tolerance; }
  // Hands out a body that belongs to no part and is entered as a lease in the kernel state.
  // AddBodyAsPart is one way in which it comes back.
  IBody* Free(BodyDataPtr d) {
    auto* b = new CBodyImpl(std::move(d), nullptr);
    LeaseOut(*m_S.kernel, b);
    return b;
  }
  IBody* MakeBox(double dx, double dy, double dz, int) override {
    return Guard(L"MakeBox", static_cast<IBody*>(nullptr), [&]() -> IBody* {
    // Signs are dropped and the box is centred on the origin, so a size of 10 or of -10 spans -5
    // to 5.
    dx = std::fabs(dx);
    dy = std::fabs(dy);
    dz = std::fabs(dz);
    if (dx <= m_S.tolerance || dy <= m_S.tolerance || dz <= m_S.tolerance) return nullptr;
    auto d = std::make_shared<CBodyData>(BRepPrimAPI_MakeBox(gp_Pnt(-dx / 2, -dy / 2, -dz / 2), dx, dy, dz).Shape(),
                                         m_S.kernel);
    d->AssignFreshIDs(m_S.ids, true);
    return Free(d);
  });
  }
  IBody* CopyBody(const IBody* body, CKernelIDMap* idMap, int) override {
    return Guard(L"CopyBody", static_cast<IBody*>(nullptr), [&]() -> IBody* {
    auto* impl = dynamic_cast<const CBodyImpl*>(body);
    if (!impl) return nullptr;
    BRepBuilderAPI_Copy copy(impl->Data()->shape);
    auto d = std::make_shared<CBodyData>(copy.Shape(), m_S.kernel);
    d->AssignFreshIDs(m_S.ids, true);
    // Comes after the numbering, because the map needs the copy's IDs.
    if (idMap) MapByIndex(*impl->Data(), *d, *idMap);
    return Free(d);
  });
  }
  bool TransformBody(IBody* body, const CTransf3D& t, int) override {
    return Guard(L"TransformBody", static_cast<bool>(false), [&]() -> bool {
    auto* impl = dynamic_cast<CBodyImpl*>(body);
    if (!impl) return false;
    // The transform is taken as global, unlike in TransformPart. A body of a part goes through
    // MovePart, so that its part stamps ID and owner on the new data.
    if (impl->GetPart()) return MovePart(impl->GetPart(), t);
    auto d = std::make_shared<CBodyData>(MoveShape(impl->Data()->shape, t), m_S.kernel);
    d->id = impl->Data()->id;
    if (!d->CopyIDsByIndex(*impl->Data())) return false;
    impl->SetData(d);
    return true;
  });
  }
  bool ScaleBody(IBody* body, const CVec3D& factors, int) override {
    return Guard(L"ScaleBody", static_cast<bool>(false), [&]() -> bool {
    auto* impl = dynamic_cast<CBodyImpl*>(body);
    if (!impl) return false;
    TopoDS_Shape result;
    BRepTools_History h;
    // An identity frame scales about the global origin, so positions change along with sizes.
    // SetModelUnits needs exactly that.
    if (!ScaleShape(impl->Data()->shape, factors, CTransf3D(), result, h)) return false;
    auto d = std::make_shared<CBodyData>(result, m_S.kernel);
    d->id = impl->Data()->id;
    d->CarryIDs(*impl->Data(), &h, m_S.ids, nullptr);
    if (impl->GetPart()) impl->GetPart()->SetBodyData(d);
    else impl->SetData(d);
    return true;
  });
  }
  IBody* Boolean(int op, const IBody* tool, const IBody* body, CKernelIDMap* toolMap, CKernelIDMap* bodyMap,
                 int) override {
    return Guard(L"Boolean", static_cast<IBody*>(nullptr), [&]() -> IBody* {
    auto* t = dynamic_cast<const CBodyImpl*>(tool);
    auto* b = dynamic_cast<const CBodyImpl*>(body);
    if (!t || !b || op < 0 || op > 2) return nullptr;
    const TopoDS_Shape& bs = b->Data()->shape;
    const TopoDS_Shape& ts = t->Data()->shape;
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> algo;
    // These constructors run the algorithm at once, so there is no Build call. The body comes
    // first and the tool second, though the parameters are the other way round: a cut is the body
    // minus the tool.
    if (op == 0) algo = std::make_unique<BRepAlgoAPI_Common>(bs, ts);
    else if (op == 1) algo = std::make_unique<BRepAlgoAPI_Cut>(bs, ts);
    else algo = std::make_unique<BRepAlgoAPI_Fuse>(bs, ts);
    if (!algo->IsDone()) return nullptr;
    auto d = std::make_shared<CBodyData>(algo->Shape(), m_S.kernel);
    // An empty result is no body, so null comes back and the inputs stay as they were.
    if (d->kind == k_UnknownBody || d->Counts().edges == 0) return nullptr;
    d->id = b->Data()->id;
    // Entities of the body keep their IDs; the tool's images are numbered freshly.
    d->CarryIDs(*b->Data(), algo->History().get(), m_S.ids, bodyMap);
    // Reads the IDs of the result, so it has to follow CarryIDs.
    if (toolMap) MapImages(*t->Data(), *algo->History(), *d, *toolMap);
    return Free(d);
  });
  }
  bool SeparateBody(const IBody* body, std::vector<IBody*>& pieces, int) override {
    return Guard(L"SeparateBody", static_cast<bool>(false), [&]() -> bool {
    auto* impl = dynamic_cast<const CBodyImpl*>(body);
    if (!impl) return false;
    const BodyDataPtr whole = impl->Data();
    bool first = true;
    for (const TopoDS_Shape& s : Pieces(*whole)) {
      auto d = std::make_shared<CBodyData>(s, m_S.kernel);
      d->CopyIDsByShape(*whole);
      // The first piece keeps the ID of the whole, the others get new ones. The pieces are
      // appended to what the caller's list holds, and the original body isn't changed.
      d->id = first ? whole->id : id::invalidID;
      d->AssignFreshIDs(m_S.ids, true);
      pieces.push_back(Free(d));
      first = false;
    }
    return true;
  });
  }

  void SetManager(CManager* m) { m_Mgr = m; }

private:
  CState& m_S;
  // Set by the manager's constructor; it is needed just to make region records.
  CManager* m_Mgr = nullptr;
};

// ---------------------------------------------------------------- the manager

class CManager final : public IGeometryManager {
public:
  CManager() : m_State(std::make_shared<CState>()), m_S(*m_State), m_Model(m_S), m_Ops(m_S) { m_Ops.SetManager(this); }

  // IBasicGeomManager
  int GetCurrentKernelVersion() const override { return k_CurrentKernelVersion; }
  int GetLegacyKernelVersion() const override { return k_LegacyKernelVersion; }
  double EvaluateValue(const Value* value) const override { return value ? value->GetValue(m_S.vars.get()) : 0; }
  int GetModelUnits() const override { return m_S.units; }
  bool SetModelUnits(int unit, bool scale) override {
    const double newMm = MillimetresPerUnit_G(unit), oldMm = MillimetresPerUnit_G(m_S.units);
    // An unknown unit has a size of 0 and is refused before anything changes.
    if (newMm <= 0) return false;
    // Spans the scaling of all bodies and the change of unit, so that undo takes both back in one
    // step.
    CChangeScope change(m_State);
    if (scale && unit != m_S.units) {
      // Converts the numbers, not the real size: from millimetres to inches f is 1 / 25.4, so a
      // length of 25.4 becomes 1. Without `scale` the numbers stay and mean another size.
      const double f = oldMm / newMm;
      for (const auto& p : m_S.parts)
        if (p->Data()) m_Ops.ScaleBody(p->Body(), {f, f, f}, -1);
    }
    m_S.units = unit;
    return true;
  }
  double GetTolerance() const override { return m_S.tolerance; }

  // IGeometryManager
  // A batch is one change: one undo step for all its operations (none when
  // the outermost batch is not undoable).
  void BeginOperation(int, bool undoable) override {
    // The outermost batch alone decides. This must precede BeginChange, which reads the flag to
    // choose whether to capture.
    if (m_S.batchDepth++ == 0) m_S.batchUndoable = undoable;
    m_S.BeginChange();
  }
  void EndOperation() override {
    if (!QUO_ASSERT(m_S.batchDepth > 0)) return;
    --m_S.batchDepth;
    m_S.EndChange();
    // Back to the default once the last batch has closed, so that single operations made outside a
    // batch are recorded again.
    if (m_S.batchDepth == 0) m_S.batchUndoable = true;
  }
  bool IsInOperation() const override { return m_S.batchDepth > 0; }
  // Returns the manager that was set before, so a caller can put it back afterwards.
  IUndoManager* SetUndoManager(IUndoManager* u) override { return std::exchange(m_S.undo, u); }
  IUndoManager* GetUndoManager() const override { return m_S.undo; }
  QuorraMessageManager* SetMessageManager(QuorraMessageManager* messages) override {
    return std::exchange(m_S.messages, messages);
  }
  int GetMode() const override { return m_S.mode; }
  void SetMode(int mode) override { m_S.mode = mode; }
  IGeometrySettingsClient* GetSettingsClient(int index) const override {
    auto it = m_SettingsClients.find(index);
    return it == m_SettingsClients.end() ? nullptr : it->second;
  }
  IGeometrySettingsClient* SetSettingsClient(int index, IGeometrySettingsClient* client) override {
    IGeometrySettingsClient* before = GetSettingsClient(index);
    // A null client removes the entry, so GetSettingsClient answers null for that index again.
    if (client)
      m_SettingsClients[index] = client;
    else
      m_SettingsClients.erase(index);
    return before;
  }
  ICoordinateSystem* GetGlobalCoordinateSystem() const override { return m_S.global; }
  ICoordinateSystem* GetWorkingCoordinateSystem() const override { return m_S.working; }
  void SetWorkingCoordinateSystem(ICoordinateSystem* cs) override {
    auto* c = dynamic_cast<CCoordSys*>(cs);
    CChangeScope change(m_State);
    // Accepts a system just when this model lists that very object. Null, a system of another
    // manager or one that undo has taken out falls back to the global one, so there is always a
    // working system.
    m_S.working = c && m_S.CS(c->GetID()) == c ? c : m_S.global;
  }
  std::int32_t GetCoordinateSystemID(const AString& name) const override {
    for (const auto& c : m_S.coordSystems)
      if (c->GetName() == name) return c->GetID();
    return id::invalidID;
  }
  ICoordinateSystem* GetCoordinateSystem(std::int32_t csID) const override { return m_S.CS(csID); }
  void GetCoordinateSystems(std::vector<ICoordinateSystem*>& out) const override {
    // Appends without clearing, so entries already in `out` stay.
    for (const auto& c : m_S.coordSystems) out.push_back(c.get());
  }
  IPartCollection* GetPartCollection() const override { return const_cast<CModel*>(&m_Model); }
  IGeometryModel* GetGeometryModel(const VariableValues*) const override { return const_cast<CModel*>(&m_Model); }
  IGeomTopology* GetTopology(const VariableValues*) const override { return const_cast<CModel*>(&m_Model); }
  IGeomOperationsManager* GetOperationsManager() override { return &m_Ops; }
  IKernelOperations* GetKernelOperations() override { return &m_Ops; }
  // The kernel keeps one model: new values are what later evaluations see.
  void UpdateGeometry(const VariableValues* values) override {
    // The values are copied, so the caller's set may go away afterwards. Null drops them. Existing
    // shapes aren't rebuilt.
    m_S.vars = values ? std::make_unique<VariableValues>(*values) : nullptr;
  }
  void RefreshView() override {}

  bool UpdateRegion(std::int32_t partID, io::CBlock& b) { return m_Ops.UpdateRegion(partID, b); }

private:
  // Declared first because the members below are built on references into it. The manager is the
  // lasting owner, so when it goes, the weak pointers in undo steps and parts expire.
  std::shared_ptr<CState> m_State;
  CState& m_S;
  CModel m_Model;
  COps m_Ops;
  std::map<int, IGeometrySettingsClient*> m_SettingsClients;
};

// The path of an edit to a region: the record asks the manager, which rebuilds the box under one
// change scope. The new block replaces the stored one just after that worked, so the record keeps
// matching the shape.
bool CRegionOp::SetParameters(const io::CStreamio_block_object& params) {
  io::CBlock b = BlockOf(params);
  if (!m_Mgr->UpdateRegion(m_PartID, b)) return false;
  m_Params = std::move(b);
  return true;
}

}  // namespace
}  // namespace hostkernel

std::unique_ptr<IGeometryManager> CreateGeometryManager() { return std::make_unique<hostkernel::CManager>(); }
