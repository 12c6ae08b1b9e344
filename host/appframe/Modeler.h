// What a design's 3-D modeler offers the design code: its items in block form
// (copy and paste of the model), its editor mode and its geometry manager.
#pragma once

#include <vector>

#include "host/plinth/Block.h"

class IGeometryManager;

// An item of the modeler (a part, a coordinate system...), by its ID.
using ModelerItemList = std::vector<long>;

class I3DModeler {
public:
  // Editor modes.
  static constexpr int k_ModellingMode = 0;
  static constexpr int k_PostProcessingMode = 1;

  virtual ~I3DModeler() = default;
  // Every item of the model, in model order (appended to `items`).
  virtual void CollectItems(ModelerItemList& items) const = 0;
  // Writes the items into `block`.
  virtual void WriteItems(const ModelerItemList& items, io::CBlock& block) const = 0;
  // Adds the items stored in `block` to the model; false (model unchanged)
  // when the block does not hold a model.
  virtual bool PasteItems(const io::CBlock& block) = 0;
  virtual void SetEditorMode(int mode) = 0;
  virtual int GetEditorMode() const = 0;
  virtual IGeometryManager* GetGeometryManager() const = 0;
  // Finishes a model that a create-design command built (fits the view,
  // settles what the paste left open); the base has nothing to finish.
  virtual void FinishModelCreation() {}
  // Whether a report geometry (a line, a curve...) is evaluated at points
  // spread along it; false for geometries evaluated as a whole.
  virtual bool GeometryTakesPoints(long geometryID) const { return false; }
};

// The product object that holds a design's geometry manager.
class IGeometryManagerOwner {
public:
  virtual ~IGeometryManagerOwner() = default;
  virtual IGeometryManager* GetGeometryManager() const = 0;
};
