// A geometry manager that hands every call to a real one and counts the
// face-pair tests its models are asked (tests of the overlap screening).
#pragma once

#include <memory>

#include "host/kernel/GeometryManager.h"

namespace bndtest {

// Stands in front of a real model and forwards its calls unchanged, adding to a counter on the two
// face-pair tests. A new virtual method of the interface needs a forwarding line here too, and an
// increment if it tests a pair of faces.
class CCountingModel : public IGeometryModel {
public:
  // The real model is borrowed and used without a null check, so it must be valid and outlive this
  // object.
  explicit CCountingModel(IGeometryModel* real) : m_Real(real) {}
  double GetTolerance() const override { return m_Real->GetTolerance(); }
  KernelEntityKind GetEntityKind(std::int32_t id) const override { return m_Real->GetEntityKind(id); }
  IBody* GetBody(std::int32_t id) const override { return m_Real->GetBody(id); }
  KernelRef_T<IFace> GetFace(std::int32_t id) const override { return m_Real->GetFace(id); }
  KernelRef_T<IEdge> GetEdge(std::int32_t id) const override { return m_Real->GetEdge(id); }
  KernelRef_T<IVertex> GetVertex(std::int32_t id) const override { return m_Real->GetVertex(id); }
  KernelRef_T<ILoop> GetLoop(std::int32_t id) const override { return m_Real->GetLoop(id); }
  KernelRef_T<ICoEdge> GetCoEdge(std::int32_t id) const override { return m_Real->GetCoEdge(id); }
  std::int32_t GetBodyIDOfFace(std::int32_t id) const override { return m_Real->GetBodyIDOfFace(id); }
  std::int32_t GetBodyIDOfEdge(std::int32_t id) const override { return m_Real->GetBodyIDOfEdge(id); }
  std::int32_t GetBodyIDOfVertex(std::int32_t id) const override { return m_Real->GetBodyIDOfVertex(id); }
  std::int32_t GetBodyIDOfEntity(std::int32_t id) const override { return m_Real->GetBodyIDOfEntity(id); }
  bool GetCoordinateSystemTransform(std::int32_t id, CTransf3D& t) const override {
    return m_Real->GetCoordinateSystemTransform(id, t);
  }
  bool GetEntityPosition(std::int32_t id, CPos3D& p) const override { return m_Real->GetEntityPosition(id, p); }
  bool DoPointOperation(std::int32_t pointID, const CPos3D& p, const std::vector<std::int32_t>& faceIDs,
                        std::int32_t ownerID, std::int32_t mode, int flags) override {
    return m_Real->DoPointOperation(pointID, p, faceIDs, ownerID, mode, flags);
  }
  bool DoFacesOverlap(std::int32_t a, std::int32_t b, double tol) const override {
    // Counted before the call is forwarded, so a test counts whatever its answer. Overlap and
    // intersection share the counter: asking both about the same pair adds 2.
    ++m_FaceTests;
    return m_Real->DoFacesOverlap(a, b, tol);
  }
  bool DoFacesIntersect(std::int32_t a, std::int32_t b) const override {
    ++m_FaceTests;
    return m_Real->DoFacesIntersect(a, b);
  }
  void GetFacetTolerances(double& s, double& n) const override { m_Real->GetFacetTolerances(s, n); }

  // Mutable because the counted methods are const. Nothing here resets it, so a test that measures
  // one step has to compare the value before and after. It is a plain int, so calls from several
  // threads at once would race.
  mutable int m_FaceTests = 0;

private:
  IGeometryModel* m_Real;
};

// Passes for the real manager, except that GetGeometryModel hands out the counting model. Code
// under test must be given this manager, since a model taken from the real one is not counted.
class CCountingGeometryManager : public IGeometryManager {
public:
  // The real model is fetched once, with null variable values, and wrapped for the life of this
  // object. The real manager therefore has to keep that model alive meanwhile.
  explicit CCountingGeometryManager(IGeometryManager& real) : m_Real(real), m_Model(real.GetGeometryModel(nullptr)) {}
  int GetFaceTests() const { return m_Model.m_FaceTests; }

  int GetCurrentKernelVersion() const override { return m_Real.GetCurrentKernelVersion(); }
  int GetLegacyKernelVersion() const override { return m_Real.GetLegacyKernelVersion(); }
  double EvaluateValue(const Value* v) const override { return m_Real.EvaluateValue(v); }
  int GetModelUnits() const override { return m_Real.GetModelUnits(); }
  bool SetModelUnits(int u, bool scale) override { return m_Real.SetModelUnits(u, scale); }
  double GetTolerance() const override { return m_Real.GetTolerance(); }
  void BeginOperation(int context, bool undoable) override { m_Real.BeginOperation(context, undoable); }
  void EndOperation() override { m_Real.EndOperation(); }
  bool IsInOperation() const override { return m_Real.IsInOperation(); }
  IUndoManager* SetUndoManager(IUndoManager* u) override { return m_Real.SetUndoManager(u); }
  IUndoManager* GetUndoManager() const override { return m_Real.GetUndoManager(); }
  int GetMode() const override { return m_Real.GetMode(); }
  void SetMode(int mode) override { m_Real.SetMode(mode); }
  ICoordinateSystem* GetGlobalCoordinateSystem() const override { return m_Real.GetGlobalCoordinateSystem(); }
  ICoordinateSystem* GetWorkingCoordinateSystem() const override { return m_Real.GetWorkingCoordinateSystem(); }
  void SetWorkingCoordinateSystem(ICoordinateSystem* cs) override { m_Real.SetWorkingCoordinateSystem(cs); }
  std::int32_t GetCoordinateSystemID(const AString& name) const override { return m_Real.GetCoordinateSystemID(name); }
  ICoordinateSystem* GetCoordinateSystem(std::int32_t id) const override { return m_Real.GetCoordinateSystem(id); }
  IPartCollection* GetPartCollection() const override { return m_Real.GetPartCollection(); }
  // The variable values are ignored: every caller gets the same wrapper, so the counts add up in
  // one place. The method is const but returns a non-const pointer, which is why m_Model is
  // mutable.
  IGeometryModel* GetGeometryModel(const VariableValues*) const override { return &m_Model; }
  // This and the operation managers below come straight from the real manager. Face tests they
  // make on the real model do not reach the counter.
  IGeomTopology* GetTopology(const VariableValues* v) const override { return m_Real.GetTopology(v); }
  IGeomOperationsManager* GetOperationsManager() override { return m_Real.GetOperationsManager(); }
  IKernelOperations* GetKernelOperations() override { return m_Real.GetKernelOperations(); }
  void UpdateGeometry(const VariableValues* v) override { m_Real.UpdateGeometry(v); }
  void RefreshView() override { m_Real.RefreshView(); }
  QuorraMessageManager* SetMessageManager(QuorraMessageManager* m) override { return m_Real.SetMessageManager(m); }

private:
  // A reference to a manager owned elsewhere; it must outlive this object.
  IGeometryManager& m_Real;
  mutable CCountingModel m_Model;
};

}  // namespace bndtest
