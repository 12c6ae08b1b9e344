// Test doubles of the model tests: an EM test design whose geometry is a
// real kernel model, its factory, and a print of the model's shapes.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "host/kernel/GeometryManager.h"
#include "kessel/design/testing/DesignTestSupport.h"

namespace modeltest {

class ModelDesign : public designtest::TestDesign, public IGeometryManagerOwner {
public:
  ModelDesign(FactoryBase* f, IProject* p, const AString& name) : TestDesign(f, p, name) {
    modeler.geometry = geometry.get();
  }
  IGeometryManagerOwner* GetGeometryManagerOwner() override { return this; }
  IGeometryManager* GetGeometryManager() const override { return geometry.get(); }
  void SetGeometryModeIn2DDesign(IDesignInstance*, int plane) override { geometryMode = plane; }

  std::unique_ptr<IGeometryManager> geometry = CreateGeometryManager();
  int geometryMode = -1;
};

class ModelFactory : public designtest::TestFactory {
public:
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<ModelDesign>(this, p, name);
  }
};

// Part ID -> the volume of a solid or the area of a sheet, and its kind.
struct Shape {
  double size;
  BodyKind kind;
  bool operator==(const Shape& o) const { return size == o.size && kind == o.kind; }
};
inline std::map<std::int32_t, Shape> Shapes(IGeometryManager& mgr) {
  std::map<std::int32_t, Shape> out;
  std::vector<IPart*> parts;
  mgr.GetPartCollection()->GetAllParts(parts);
  for (IPart* p : parts)
    if (IBody* b = p->GetBody()) {
      const BodyKind kind = b->GetBodyKind();
      out[p->GetID()] = {kind == k_SolidBody ? b->GetVolume() : kind == k_SheetBody ? b->GetArea() : 0.0, kind};
    }
  return out;
}

// The geometry manager's undo manager, left as it was.
inline IUndoManager* CurrentUndoManager(IGeometryManager& mgr) {
  IUndoManager* current = mgr.SetUndoManager(nullptr);
  mgr.SetUndoManager(current);
  return current;
}

}  // namespace modeltest
