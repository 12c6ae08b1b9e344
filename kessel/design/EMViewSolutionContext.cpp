/*
 * Holds the solution and intrinsic variable values a view is shown with, and moves them between
 * contexts and the view's stored data. The borrowed instance leads to its design, from which the
 * solution manager and the geometry interface are looked up on each call, so a missing instance or
 * design is met there as null. A kept solution ID may be stale: setting and reading take it
 * unchecked, and GetSolutionID settles it when asked.
 */
#include "kessel/design/EMViewSolutionContext.h"

#include "EMCoreInterfaces/IEMDesign.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/plinth/Assert.h"
#include "host/plinth/Id.h"
#include "host/resultstore/SolutionManager.h"

namespace {
// Writing and reading share this name; changing it would leave the contexts in already stored
// views unfound.
const wchar_t* const kFuncName = L"View Solution Context";

IGeometry3DEMDesign* Geometry3DOf(IDesignInstance* instance) {
  IDesign* d = instance ? instance->GetIDesign() : nullptr;
  return d ? static_cast<IGeometry3DEMDesign*>(d->GetInterface(k_IGeometry3DEMDesignID)) : nullptr;
}

ISolutionMgr* SolutionMgrOf(IDesignInstance* instance) {
  IDesign* d = instance ? instance->GetIDesign() : nullptr;
  // A dynamic_cast of null is null again, so the one check below covers a missing instance, a
  // missing design and a design of another class.
  auto* db = dynamic_cast<DesignBase*>(d);
  return db ? db->GetISolutionMgr() : nullptr;
}
}  // namespace

CEMViewSolutionContext::CEMViewSolutionContext(IDesignInstance* instance)
    : m_Instance(instance), m_SolutionID(id::invalidID) {}

CEMViewSolutionContext::CEMViewSolutionContext(const IEMViewSolutionContext* other)
    : m_Instance(nullptr), m_SolutionID(id::invalidID) {
  CopyViewSolutionContextFrom(other);
}

// Const to the caller, yet it may change the mutable m_SolutionID: with solutions 5 and 8 and a
// kept 77, it stores and returns 5. Without a manager the kept ID comes back unchecked.
long CEMViewSolutionContext::GetSolutionID() const {
  ISolutionMgr* mgr = SolutionMgrOf(m_Instance);
  if (mgr && !mgr->IsSolutionIDValid(m_SolutionID)) {
    std::vector<const ISolution*> solutions;
    mgr->GetSolutions(solutions);
    m_SolutionID = solutions.empty() ? id::invalidID : solutions.front()->GetID();
  }
  return m_SolutionID;
}

AString CEMViewSolutionContext::GetDesignVariationKey() const {
  return m_Instance ? m_Instance->GetCurrentVariationKey() : AString();
}

void CEMViewSolutionContext::CopyViewSolutionContextFrom(const IEMViewSolutionContext* other) {
  // The same class is copied field by field, so the instance comes along and the ID moves over
  // unresolved. Another implementation supplies its ID and values while m_Instance stays; null
  // changes nothing.
  auto o = dynamic_cast<const CEMViewSolutionContext*>(other);
  if (o) {
    m_Instance = o->m_Instance;
    m_SolutionID = o->m_SolutionID;
    m_Values = o->m_Values;
  } else if (other) {
    m_SolutionID = other->GetSolutionID();
    other->GetViewIntrinsicVariableValues(m_Values);
  }
}

void* CEMViewSolutionContext::GetInterface(int id) {
  // The caller gets a bare void*, so it must point at the base it will be cast back to; with two
  // bases, the inner cast fixes which one.
  if (id == k_IEMViewSolutionContextID) return static_cast<void*>(static_cast<IEMViewSolutionContext*>(this));
  return nullptr;
}

std::unique_ptr<IObjectTransformationContext> CEMViewSolutionContext::Clone() const {
  // The interface constructor recognises this class again and so copies the instance pointer too;
  // clone and source borrow the same instance.
  return std::make_unique<CEMViewSolutionContext>(static_cast<const IEMViewSolutionContext*>(this));
}

void CEMViewSolutionContext::Assign(const IObjectTransformationContext* other) {
  if (auto o = dynamic_cast<const CEMViewSolutionContext*>(other)) CopyViewSolutionContextFrom(o);
}

bool CEMViewSolutionContext::HasSameTransformationContext(const IObjectTransformationContext* other) const {
  auto pContext = dynamic_cast<const CEMViewSolutionContext*>(other);
  if (!pContext) {
    static bool s_Silenced = false;
    ProcessAssertFailure_G("EMViewSolutionContext", 120, "pContext", &s_Silenced);
    return false;
  }
  // Compares the IDs as kept, without resolving either through a solution manager.
  return m_SolutionID == pContext->m_SolutionID && m_Values == pContext->m_Values;
}

bool CEMViewSolutionContext::IsObjectTransformed(long objectID) const {
  IGeometry3DEMDesign* g = Geometry3DOf(m_Instance);
  return g && g->IsObjectTransformed(objectID);
}

bool CEMViewSolutionContext::GetTransformation(CTransf3D& out, long objectID) const {
  IGeometry3DEMDesign* g = Geometry3DOf(m_Instance);
  return g && g->GetObjectTransformation(out, objectID, this);
}

void CEMViewSolutionContext::WriteViewSolutionContext(io::CBlock& viewData) const {
  io::CBlock_func f(kFuncName);
  // Goes through GetSolutionID and not the field, so an unknown ID is replaced before it is
  // stored.
  f.AddNamed(L"Solution ID", io::CBlock_value(static_cast<long long>(GetSolutionID())));
  f.AddNamed(L"View IntrinsicVar", io::CBlock_value(m_Values.GetVariationKey(true)));
  viewData << f;
}

void CEMViewSolutionContext::ReadViewSolutionContext(const io::CBlock& viewData) {
  const io::CBlock_func* f = viewData.FindFunc(kFuncName);
  if (!f) return;
  // Starts from the present ID, so a missing item keeps it.
  long id = m_SolutionID;
  AString key;
  const io::CBlock_named_value* idv = f->FindNamed(L"Solution ID");
  const io::CBlock_named_value* keyv = f->FindNamed(L"View IntrinsicVar");
  if (idv) idv->GetValue().GetInt(id);
  if (keyv) keyv->GetValue().GetString(key);
  const IVariableServer* server = nullptr;
  if (m_Instance)
    if (IDesignEditorInstance* ei = m_Instance->GetIDesignEditorInstance())
      if (IDesignEditor* ed = ei->GetIDesignEditor()) server = ed->GetVariableServer();
  // Resolved into a local, so a key that fails halfway cannot leave m_Values partly filled.
  VariableValues values;
  // A key that does not read leaves the values as they were.
  if (VariableValues::ResolveVariationKey(key, server, values, nullptr, true) >= 0) m_Values = std::move(values);
  // Not checked against the solution manager here; the next GetSolutionID does that.
  m_SolutionID = id;
}
