// The shared handle in which the geometry model hands out faces, edges and
// vertices by ID (`IGeometryModel::GetFace` ...).
//
//   KernelRef_T<IFace> face = model->GetFace(id);
//   if (!face.IsNull()) box = face->GetBox(...);
//
// The handle owns the object jointly with its copies and deletes it through its
// virtual destructor when the last copy goes. An empty handle means "no such
// entity". `KernelRef_T` is the one name the kernel interfaces use, so that it
// can be switched to the host's reference-counted pointer in one line.
#pragma once

#include "host/plinth/Assert.h"

#include <utility>

template <class T>
class KernelHandle_T {
public:
  KernelHandle_T() = default;
  explicit KernelHandle_T(T* obj) : m_DataPtr(obj), m_CounterPtr(obj ? new int(1) : nullptr) {}
  KernelHandle_T(const KernelHandle_T& o) : m_DataPtr(o.m_DataPtr), m_CounterPtr(o.m_CounterPtr) {
    if (m_CounterPtr) ++*m_CounterPtr;
  }
  KernelHandle_T(KernelHandle_T&& o) noexcept
      : m_DataPtr(std::exchange(o.m_DataPtr, nullptr)), m_CounterPtr(std::exchange(o.m_CounterPtr, nullptr)) {}
  KernelHandle_T& operator=(KernelHandle_T o) noexcept {
    std::swap(m_DataPtr, o.m_DataPtr);
    std::swap(m_CounterPtr, o.m_CounterPtr);
    return *this;
  }
  ~KernelHandle_T() {
    if (m_DataPtr) Release();
  }

  void Release() {
    if (!QUO_ASSERT(m_DataPtr && m_CounterPtr && *m_CounterPtr > 0)) return;
    if (--*m_CounterPtr == 0) {
      delete m_DataPtr;
      delete m_CounterPtr;
    }
    m_DataPtr = nullptr;
    m_CounterPtr = nullptr;
  }
  bool IsNull() const { return m_DataPtr == nullptr; }
  bool IsUniqueOwner() const { return !m_CounterPtr || *m_CounterPtr == 1; }
  T* Get() const {
    QUO_ASSERT(m_DataPtr);
    return m_DataPtr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }

private:
  T* m_DataPtr = nullptr;
  int* m_CounterPtr = nullptr;
};

template <class T>
using KernelRef_T = KernelHandle_T<T>;
