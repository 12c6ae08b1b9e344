// GCC 12 at -O2 follows Release() into its delete branch, which runs only
// when the count reaches 0, and then warns that another handle's later read of
// the same counter uses freed memory; on every such path here the count is
// above 1 (ASan runs these tests and would see a real one). Its -Wrestrict
// note on a std::string assignment is GCC bug 105651. Both are silenced for
// this file only, before the header whose inlined code they point at.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wuse-after-free"
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "host/plinth/RefCounter_T.h"

#include <gtest/gtest.h>

#include <string>

#include "host/plinth/Assert.h"

namespace {

struct Shared {
  std::string text;
  static int s_Live;
  explicit Shared(std::string t) : text(std::move(t)) { ++s_Live; }
  Shared(const Shared& o) : text(o.text) { ++s_Live; }
  virtual ~Shared() { --s_Live; }
  bool operator==(const Shared& o) const { return text == o.text; }
  bool operator<(const Shared& o) const { return text < o.text; }
};
int Shared::s_Live = 0;

// Deleted through the base pointer: the virtual destructor must run.
struct Derived : Shared {
  static int s_Destroyed;
  Derived() : Shared("derived") {}
  ~Derived() override { ++s_Destroyed; }
};
int Derived::s_Destroyed = 0;

TEST(RefCounter_T, SharesAndReleasesLastCopy) {
  {
    RefCounter_T<Shared> a(new Shared("x"));
    EXPECT_EQ(a.GetCount(), 1);
    EXPECT_TRUE(a.IsUniqueOwner());
    RefCounter_T<Shared> b(a);
    RefCounter_T<Shared> c;
    c = b;
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a.m_CounterPtr, c.m_CounterPtr);
    EXPECT_FALSE(a.IsUniqueOwner());
    c = c;  // self-assignment changes nothing
    c = a;  // already sharing: nothing
    EXPECT_EQ(a.GetCount(), 3);
    b.Release();
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(Shared::s_Live, 1);
  }
  EXPECT_EQ(Shared::s_Live, 0);
}

TEST(RefCounter_T, NullHandles) {
  RefCounter_T<Shared> a;
  RefCounter_T<Shared> b(a);
  RefCounter_T<Shared> c(static_cast<Shared*>(nullptr));
  EXPECT_TRUE(a.IsNull() && b.IsNull() && c.IsNull());
  EXPECT_EQ(b.m_CounterPtr, nullptr);
  EXPECT_TRUE(b.IsUniqueOwner());
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a < b);
  RefCounter_T<Shared> x(new Shared("x"));
  EXPECT_TRUE(a < x);
  EXPECT_FALSE(x < a);
  EXPECT_FALSE(a == x);
  AssertRecorder rec;
  a.Release();
  EXPECT_TRUE(rec.Has("m_DataPtr && m_CounterPtr && *m_CounterPtr > 0"));
  EXPECT_EQ(a.Get(), nullptr);
  EXPECT_TRUE(rec.Has("m_DataPtr"));
}

TEST(RefCounter_T, MakeUniqueCopiesSharedObject) {
  RefCounter_T<Shared> a(new Shared("x"));
  RefCounter_T<Shared> b(a);
  b.MakeUnique();
  EXPECT_EQ(a.GetCount(), 1);
  EXPECT_EQ(b.GetCount(), 1);
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_TRUE(a == b);  // equal objects, distinct instances
  b->text = "y";
  EXPECT_EQ(a->text, "x");
  EXPECT_TRUE(a < b);
  Shared* before = b.Get();
  b.MakeUnique();  // already unique: no copy
  EXPECT_EQ(b.Get(), before);
  EXPECT_EQ(Shared::s_Live, 2);
}

TEST(RefCounter_T, DeletesThroughVirtualDestructor) {
  Derived::s_Destroyed = 0;
  {
    RefCounter_T<Shared> a(new Derived);
    RefCounter_T<Shared> b = a;
    RefCounter_T<Shared> moved(std::move(b));
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(moved.GetCount(), 2);
  }
  EXPECT_EQ(Derived::s_Destroyed, 1);
  EXPECT_EQ(Shared::s_Live, 0);
}

TEST(RefCounter_T, BrokenInvariantIsReported) {
  RefCounter_T<Shared> a(new Shared("x"));
  int* counter = a.m_CounterPtr;
  a.m_CounterPtr = nullptr;  // simulate a damaged handle
  AssertRecorder rec;
  RefCounter_T<Shared> b(a);
  EXPECT_TRUE(rec.Has("!m_DataPtr == !m_CounterPtr"));
  b.m_DataPtr = nullptr;  // b must not release what it never counted
  a.m_CounterPtr = counter;
}

}  // namespace
