// RefCounter_T: shared ownership of one heap object with a separately
// allocated reference count, the basis of copy-on-write sharing.
//
//   RefCounter_T<Impl> a(new Impl);   // a owns the Impl, count 1
//   RefCounter_T<Impl> b = a;         // shared, count 2
//   b.MakeUnique();                   // b now owns a private copy; a's count is 1
//   b->Change();                      // a does not see it
//
// Writers call MakeUnique before their first change; readers share freely.
// The object is deleted through `delete` on a T*, so a polymorphic T needs a
// virtual destructor. Counts are plain integers: handles that share an object
// must stay on one thread.
#pragma once

#include <memory>
#include <utility>

#include "host/plinth/Assert.h"

template <class T>
class RefCounter_T {
public:
  RefCounter_T() = default;

  // Takes ownership of `obj` (may be null). Exception-safe: when the counter
  // cannot be allocated the object is deleted before the failure propagates.
  explicit RefCounter_T(T* obj) {
    if (!obj) return;
    std::unique_ptr<T> guard(obj);
    m_CounterPtr = new int(1);
    m_DataPtr = guard.release();
  }

  explicit RefCounter_T(std::unique_ptr<T> obj) : RefCounter_T(obj.release()) {}

  RefCounter_T(const RefCounter_T& other) : m_DataPtr(other.m_DataPtr), m_CounterPtr(other.m_CounterPtr) {
    CheckInvariant();
    if (m_CounterPtr) ++*m_CounterPtr;
  }

  RefCounter_T(RefCounter_T&& other) noexcept
      : m_DataPtr(std::exchange(other.m_DataPtr, nullptr)), m_CounterPtr(std::exchange(other.m_CounterPtr, nullptr)) {}

  RefCounter_T& operator=(const RefCounter_T& other) {
    if (m_DataPtr == other.m_DataPtr && m_CounterPtr == other.m_CounterPtr) return *this;
    if (m_DataPtr) Release();
    m_DataPtr = other.m_DataPtr;
    m_CounterPtr = other.m_CounterPtr;
    CheckInvariant();
    if (m_CounterPtr) ++*m_CounterPtr;
    return *this;
  }

  RefCounter_T& operator=(RefCounter_T&& other) noexcept {
    if (this == &other) return *this;
    if (m_DataPtr) Release();
    m_DataPtr = std::exchange(other.m_DataPtr, nullptr);
    m_CounterPtr = std::exchange(other.m_CounterPtr, nullptr);
    return *this;
  }

  ~RefCounter_T() {
    if (m_DataPtr) Release();
  }

  // Gives up this handle's share; the last share deletes the object and the
  // counter. Afterwards this handle is null.
  void Release() {
    if (!QUO_ASSERT(m_DataPtr && m_CounterPtr && *m_CounterPtr > 0)) {
      // A broken handle: forget it rather than touch memory it may not own.
      m_DataPtr = nullptr;
      m_CounterPtr = nullptr;
      return;
    }
    if (--*m_CounterPtr == 0) {
      delete m_DataPtr;
      delete m_CounterPtr;
    }
    m_DataPtr = nullptr;
    m_CounterPtr = nullptr;
  }

  bool IsNull() const { return m_DataPtr == nullptr; }

  bool IsUniqueOwner() const {
    CheckInvariant();
    return !m_CounterPtr || *m_CounterPtr == 1;
  }

  // Number of handles sharing the object (0 for a null handle).
  int GetCount() const { return m_CounterPtr ? *m_CounterPtr : 0; }

  // Makes this handle the only owner of its object, copying it when shared.
  void MakeUnique() {
    if (IsUniqueOwner()) return;
    std::unique_ptr<T> copy(new T(*m_DataPtr));
    int* counter = new int(1);
    Release();  // the other handles keep the original alive
    m_DataPtr = copy.release();
    m_CounterPtr = counter;
  }

  T* operator->() const {
    QUO_ASSERT(m_DataPtr);
    return m_DataPtr;
  }
  T& operator*() const {
    QUO_ASSERT(m_DataPtr);
    return *m_DataPtr;
  }
  T* Get() const {
    QUO_ASSERT(m_DataPtr);
    return m_DataPtr;
  }

  friend bool operator==(const RefCounter_T& a, const RefCounter_T& b) {
    if (a.m_DataPtr == b.m_DataPtr) return true;
    if (!a.m_DataPtr || !b.m_DataPtr) return false;
    return *a.m_DataPtr == *b.m_DataPtr;
  }
  friend bool operator!=(const RefCounter_T& a, const RefCounter_T& b) { return !(a == b); }

  friend bool operator<(const RefCounter_T& a, const RefCounter_T& b) {
    if (a.m_DataPtr == b.m_DataPtr) return false;
    if (!a.m_DataPtr) return true;
    if (!b.m_DataPtr) return false;
    return *a.m_DataPtr < *b.m_DataPtr;
  }

  T* m_DataPtr = nullptr;     // the shared object
  int* m_CounterPtr = nullptr;  // handles sharing it; both null or both set

private:
  void CheckInvariant() const { QUO_ASSERT(!m_DataPtr == !m_CounterPtr); }
};
