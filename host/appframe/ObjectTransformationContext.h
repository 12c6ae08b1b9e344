// IObjectTransformationContext: the solution and variable values a view shows,
// as the display asks it how objects of the model are transformed there.
#pragma once

#include <memory>

#include "host/plinth/Block.h"
#include "host/plinth/Geom3D.h"

class IDesignInstance;

class IObjectTransformationContext {
public:
  virtual ~IObjectTransformationContext() = default;
  // An interface of the context by id, converted to that exact type; null
  // for an id it does not answer.
  virtual void* GetInterface(int id) = 0;
  virtual std::unique_ptr<IObjectTransformationContext> Clone() const = 0;
  virtual void Assign(const IObjectTransformationContext* other) = 0;
  virtual bool HasSameTransformationContext(const IObjectTransformationContext* other) const = 0;
  virtual bool IsObjectTransformed(long objectID) const = 0;
  virtual bool GetTransformation(CTransf3D& out, long objectID) const = 0;
  virtual IDesignInstance* GetIDesignInstance() const = 0;
  // The context in the view's data block (one function item).
  virtual void ReadViewSolutionContext(const io::CBlock& viewData) = 0;
  virtual void WriteViewSolutionContext(io::CBlock& viewData) const = 0;
};
