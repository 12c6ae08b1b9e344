// CEMViewSolutionContext: which solution of which design instance a view
// shows, at which values of the intrinsic variables (frequency, phase...).
// Stored in the view's data as the function item
//   'View Solution Context'('Solution ID'=3, 'View IntrinsicVar'='Freq=\'1GHz\'')
//
//   CEMViewSolutionContext ctx(instance);
//   ctx.SetSolutionID(3);
//   ctx.WriteViewSolutionContext(viewData);
#pragma once

#include "host/appframe/ObjectTransformationContext.h"
#include "host/plinth/VariableValues.h"

class IDesignInstance;

inline constexpr int k_IEMViewSolutionContextID = 52001;

class IEMViewSolutionContext {
public:
  virtual ~IEMViewSolutionContext() = default;
  virtual long GetSolutionID() const = 0;
  virtual void SetSolutionID(long id) = 0;
  virtual void GetViewIntrinsicVariableValues(VariableValues& out) const = 0;
  virtual void SetViewIntrinsicVariableValues(const VariableValues& values) = 0;
  // Display details of the context; none by default.
  virtual void GetViewSolutionContextDisplayInfo(AString& text) const {}
  virtual AString GetDesignVariationKey() const = 0;
  virtual void CopyViewSolutionContextFrom(const IEMViewSolutionContext* other) = 0;
};

class CEMViewSolutionContext : public IEMViewSolutionContext, public IObjectTransformationContext {
public:
  // Borrowed instance; invalid solution ID, no values.
  explicit CEMViewSolutionContext(IDesignInstance* instance);
  CEMViewSolutionContext(const CEMViewSolutionContext& other) = default;
  // Copies another context (empty values first, then CopyViewSolutionContextFrom).
  explicit CEMViewSolutionContext(const IEMViewSolutionContext* other);
  CEMViewSolutionContext& operator=(const CEMViewSolutionContext& other) = default;

  // The kept ID when the instance's solution manager knows it; otherwise
  // the manager's first solution (id::invalidID when it has none), which is
  // then kept.
  long GetSolutionID() const override;
  void SetSolutionID(long id) override { m_SolutionID = id; }
  void GetViewIntrinsicVariableValues(VariableValues& out) const override { out = m_Values; }
  void SetViewIntrinsicVariableValues(const VariableValues& values) override { m_Values = values; }
  AString GetDesignVariationKey() const override;
  void CopyViewSolutionContextFrom(const IEMViewSolutionContext* other) override;

  // 52001: the IEMViewSolutionContext part; anything else null.
  void* GetInterface(int id) override;
  std::unique_ptr<IObjectTransformationContext> Clone() const override;
  // Copies a CEMViewSolutionContext; another class changes nothing.
  void Assign(const IObjectTransformationContext* other) override;
  // Same solution ID and equal values; the instance is not compared. The
  // other must be a CEMViewSolutionContext (check "pContext").
  bool HasSameTransformationContext(const IObjectTransformationContext* other) const override;
  // Asked of the design's IGeometry3DEMDesign part (id 52002).
  bool IsObjectTransformed(long objectID) const override;
  bool GetTransformation(CTransf3D& out, long objectID) const override;
  IDesignInstance* GetIDesignInstance() const override { return m_Instance; }
  void ReadViewSolutionContext(const io::CBlock& viewData) override;
  void WriteViewSolutionContext(io::CBlock& viewData) const override;

private:
  IDesignInstance* m_Instance;
  mutable long m_SolutionID;
  VariableValues m_Values;
};
