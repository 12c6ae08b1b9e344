/*
 * Checks the view solution context on a test design with two instances: resolving an unknown
 * solution ID, writing and reading through packed data, and comparing, cloning and assigning. Both
 * instances belong to one design and so share its solution manager, which lets a context written
 * for one be read for the other. A second context class with empty answers reaches the paths where
 * the cast to the real class fails.
 */
#include "kessel/design/EMViewSolutionContext.h"

#include <gtest/gtest.h>

#include "host/plinth/Assert.h"
#include "host/plinth/Id.h"
#include "kessel/design/testing/DesignTestSupport.h"

using namespace designtest;

namespace {

class ViewContext : public ::testing::Test {
protected:
  void SetUp() override {
    design = static_cast<TestDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
    // The design has Freq at 1GHz while the round trip stores 2.5GHz, so equal values after
    // reading cannot come from this one.
    design->GetDesignEditor().GetLocalVariables().SetVariable(L"Freq", Value(L"1GHz", Units::kNoUnits));
    a = design->AddInstance(design->CreateDesignInstance(L"A"));
    b = design->AddInstance(design->CreateDesignInstance(L"B"));
  }
  // Declared before the project, so it is destroyed after it.
  TestFactory factory;
  QuorraProject project{L"P"};
  TestDesign* design = nullptr;
  DesignInstanceBase* a = nullptr;
  DesignInstanceBase* b = nullptr;
};

TEST_F(ViewContext, UnknownSolutionResolvesToTheFirstAndIsKept) {
  CEMViewSolutionContext ctx(a);
  EXPECT_EQ(ctx.GetSolutionID(), id::invalidID);  // no solutions
  long s1 = design->GetSolutionManager()->AddSolution(L"Setup1 : LastAdaptive", 26);
  long s2 = design->GetSolutionManager()->AddSolution(L"Setup1 : Sweep", 26);
  ctx.SetSolutionID(77);
  io::CBlock view(L"View");
  // Writes while 77 is still held, so finding s1 in the block shows that writing resolves the ID
  // by itself.
  ctx.WriteViewSolutionContext(view);
  EXPECT_EQ(ctx.GetSolutionID(), s1);
  ctx.SetSolutionID(s2);
  EXPECT_EQ(ctx.GetSolutionID(), s2);  // a known ID stays
  const io::CBlock_func* f = view.FindFunc(L"View Solution Context");
  ASSERT_NE(f, nullptr);
  long stored = 0;
  ASSERT_TRUE(f->FindNamed(L"Solution ID")->GetValue().GetInt(stored));
  EXPECT_EQ(stored, s1);
}

TEST_F(ViewContext, WriteReadRoundTrip) {
  // A first solution that is not the wanted one: if reading lost the ID, GetSolutionID would fall
  // back to this and not answer s2.
  design->GetSolutionManager()->AddSolution(L"S", 26);
  long s2 = design->GetSolutionManager()->AddSolution(L"T", 26);
  CEMViewSolutionContext ctx(a);
  ctx.SetSolutionID(s2);
  VariableValues values;
  values.SetVariable(L"Freq", Value(L"2.5GHz", Units::kNoUnits));
  ctx.SetViewIntrinsicVariableValues(values);
  io::CBlock view(L"View");
  ctx.WriteViewSolutionContext(view);
  io::CBlock back;
  // Packs and unpacks, so that the read works on a rebuilt block and not on the object just
  // written.
  ASSERT_EQ(io::CBlock::Unpack(view.Pack(), back), 0);
  // Reads for instance b what was written for a; the comparison below still holds because it
  // leaves the instance out.
  CEMViewSolutionContext read(b);
  read.ReadViewSolutionContext(back);
  EXPECT_EQ(read.GetSolutionID(), s2);
  EXPECT_TRUE(read.HasSameTransformationContext(&ctx));
  // Without the function nothing changes.
  CEMViewSolutionContext untouched(b);
  untouched.SetSolutionID(s2);
  untouched.ReadViewSolutionContext(io::CBlock(L"Empty"));
  EXPECT_EQ(untouched.GetSolutionID(), s2);
}

// Shares the interface but not the class, so dynamic_cast to CEMViewSolutionContext gives null for
// it.
class OtherContext : public IObjectTransformationContext {
public:
  void* GetInterface(int) override { return nullptr; }
  std::unique_ptr<IObjectTransformationContext> Clone() const override { return nullptr; }
  void Assign(const IObjectTransformationContext*) override {}
  bool HasSameTransformationContext(const IObjectTransformationContext*) const override { return false; }
  bool IsObjectTransformed(long) const override { return false; }
  bool GetTransformation(CTransf3D&, long) const override { return false; }
  IDesignInstance* GetIDesignInstance() const override { return nullptr; }
  void ReadViewSolutionContext(const io::CBlock&) override {}
  void WriteViewSolutionContext(io::CBlock&) const override {}
};

TEST_F(ViewContext, ComparisonCopyAndAssign) {
  CEMViewSolutionContext x(a), y(b);
  // The design has no solution 4. Comparing and copying use the kept ID without resolving it, so 4
  // survives the steps below.
  x.SetSolutionID(4);
  y.SetSolutionID(4);
  // Different instances, same solution and values: the same context.
  EXPECT_TRUE(x.HasSameTransformationContext(&y));
  VariableValues v;
  v.SetVariable(L"Phase", Value(L"90deg", Units::kNoUnits));
  y.SetViewIntrinsicVariableValues(v);
  EXPECT_FALSE(x.HasSameTransformationContext(&y));

  auto clone = y.Clone();
  EXPECT_TRUE(clone->HasSameTransformationContext(&y));
  EXPECT_EQ(clone->GetIDesignInstance(), b);
  OtherContext other;
  x.Assign(&other);  // another class: unchanged
  EXPECT_EQ(x.GetIDesignInstance(), a);
  x.Assign(&y);
  EXPECT_EQ(x.GetIDesignInstance(), b);
  EXPECT_TRUE(x.HasSameTransformationContext(&y));

  // Must exist before the comparison with the foreign class, whose failed check it records.
  AssertRecorder asserts;
  EXPECT_FALSE(x.HasSameTransformationContext(&other));
  EXPECT_TRUE(asserts.Has("pContext"));
  EXPECT_EQ(x.GetInterface(52001), static_cast<void*>(static_cast<IEMViewSolutionContext*>(&x)));
  EXPECT_EQ(x.GetInterface(52002), nullptr);
  // The assignment above gave x the instance b, so the variation key is asked of b.
  EXPECT_EQ(x.GetDesignVariationKey(), b->GetCurrentVariationKey());
  CTransf3D t;
  EXPECT_FALSE(x.GetTransformation(t, 1));  // the design has no transformed objects
  EXPECT_FALSE(x.IsObjectTransformed(1));
}

}  // namespace
