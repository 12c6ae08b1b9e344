// Test doubles of the model tests: an EM test design whose geometry is a
// real kernel model, its factory, and a print of the model's shapes.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "kessel/design/testing/DesignTestSupport.h"

namespace modeltest {

// A modeler of boxes on a real kernel model: a box is stored by its name and
// its bounding box, so that a copied design pastes the same boxes.
class BoxModeler : public I3DModeler {
public:
  explicit BoxModeler(IGeometryManager* g) : m_Geometry(g) {}
  void CollectItems(ModelerItemList& items) const override {
    std::vector<IPart*> parts;
    m_Geometry->GetPartCollection()->GetAllParts(parts);
    for (IPart* p : parts) items.push_back(p->GetID());
  }
  void WriteItems(const ModelerItemList& items, io::CBlock& block) const override {
    io::CBlock boxes(L"Boxes");
    for (long id : items) {
      IPart* p = m_Geometry->GetPartCollection()->GetPart(static_cast<std::int32_t>(id));
      CPos3D lo, hi;
      if (!p || !p->GetBody() || !p->GetBody()->GetBox(lo, hi)) continue;
      // A flat sheet in a plane z = const goes as a rectangle.
      const bool rect = p->GetBody()->GetBodyKind() == k_SheetBody && hi.z - lo.z < 1e-12;
      io::CBlock_func f(rect ? L"Rect" : L"Box");
      f << io::CBlock_value(p->GetName());
      for (double d : {lo.x, lo.y, lo.z, hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}) f << io::CBlock_value(d);
      boxes << f;
    }
    block << std::move(boxes);
  }
  bool PasteItems(const io::CBlock& block) override {
    const io::CBlock* boxes = block.FindBlock(L"Boxes");
    if (!boxes) return false;
    for (const auto& item : *boxes) {
      const io::CBlock_func* f = item->AsFunc();
      if (!f || f->GetNumArgs() != 7) return false;
      AString name;
      double n[6];
      f->GetArg(0).GetValue().GetString(name);
      for (int i = 0; i < 6; ++i) f->GetArg(i + 1).GetValue().GetDouble(n[i]);
      if (f->GetName() == L"Rect")
        testmodels::MakeRectangle(*m_Geometry, name, {n[0], n[1], n[2]}, n[3], n[4]);
      else
        m_Geometry->GetOperationsManager()->CreateBox(name, {n[0], n[1], n[2]}, {n[3], n[4], n[5]});
    }
    return true;
  }
  void SetEditorMode(int mode) override { m_Mode = mode; }
  int GetEditorMode() const override { return m_Mode; }
  IGeometryManager* GetGeometryManager() const override { return m_Geometry; }
  void FinishModelCreation() override { ++finished; }
  int finished = 0;

private:
  IGeometryManager* m_Geometry;
  int m_Mode = k_ModellingMode;
};

class ModelDesign : public designtest::TestDesign, public IGeometryManagerOwner {
public:
  ModelDesign(FactoryBase* f, IProject* p, const AString& name, const AString& type = L"Test 3D")
      : TestDesign(f, p, name), typeName(type) {}
  IGeometryManagerOwner* GetGeometryManagerOwner() override { return this; }
  IGeometryManager* GetGeometryManager() const override { return geometry.get(); }
  I3DModeler* GetModeler() const override { return &boxes; }
  AString GetDesignTypeName() const override { return typeName; }
  void SetGeometryModeIn2DDesign(IDesignInstance*, int plane) override { geometryMode = plane; }

  std::unique_ptr<IGeometryManager> geometry = CreateGeometryManager();
  mutable BoxModeler boxes{geometry.get()};
  AString typeName;
  int geometryMode = -1;
};

class ModelFactory : public designtest::TestFactory {
public:
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<ModelDesign>(this, p, name);
  }
};

// Part ID -> the volume of a solid or the area of a sheet, its kind, face
// count, name and material.
struct Shape {
  double size;
  BodyKind kind;
  int faces = 0;      // the body's face count
  AString name;       // the part's name and material
  AString material;
  bool operator==(const Shape& o) const {
    return size == o.size && kind == o.kind && faces == o.faces && name == o.name && material == o.material;
  }
};
inline std::map<std::int32_t, Shape> Shapes(IGeometryManager& mgr) {
  std::map<std::int32_t, Shape> out;
  std::vector<IPart*> parts;
  mgr.GetPartCollection()->GetAllParts(parts);
  for (IPart* p : parts)
    if (IBody* b = p->GetBody()) {
      const BodyKind kind = b->GetBodyKind();
      std::vector<std::int32_t> faces;
      b->GetFaceIDs(faces);
      out[p->GetID()] = {kind == k_SolidBody ? b->GetVolume() : kind == k_SheetBody ? b->GetArea() : 0.0, kind,
                         static_cast<int>(faces.size()), p->GetName(), p->GetMaterialName()};
    }
  return out;
}

// Everything undo and redo must bring back of a body: its kind, size, face
// count and the IDs of its faces, edges and vertices.
struct BodyState {
  BodyKind kind;
  double volume, area;
  int faces;
  std::vector<std::int32_t> faceIDs, edgeIDs, vertexIDs;
  bool operator==(const BodyState&) const = default;
};
inline std::map<std::int32_t, BodyState> Bodies(IGeometryManager& mgr) {
  std::map<std::int32_t, BodyState> out;
  std::vector<IPart*> parts;
  mgr.GetPartCollection()->GetAllParts(parts);
  for (IPart* p : parts)
    if (IBody* b = p->GetBody()) {
      BodyState s{b->GetBodyKind(), b->GetVolume(), b->GetArea(), b->GetTopologyCounts().faces, {}, {}, {}};
      b->GetFaceIDs(s.faceIDs);
      b->GetEdgeIDs(s.edgeIDs);
      b->GetVertexIDs(s.vertexIDs);
      out[p->GetID()] = std::move(s);
    }
  return out;
}

// A design block holding a model without parts (what BoxModeler pastes).
inline io::CBlock EmptyModelBlock() {
  io::CBlock block(L"Design");
  block << io::CBlock(L"Boxes");
  return block;
}

// The geometry manager's undo manager, left as it was.
inline IUndoManager* CurrentUndoManager(IGeometryManager& mgr) {
  IUndoManager* current = mgr.SetUndoManager(nullptr);
  mgr.SetUndoManager(current);
  return current;
}

}  // namespace modeltest
