// The base helpers of boundary data: the variables, materials and datasets
// its values refer to, and the unit check of a value.
#include "kessel/boundary/BoundData.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/appframe/Geometry3DCopyContext.h"
#include "host/appframe/VariableList.h"
#include "host/kernel/GeometryManager.h"
#include "host/plinth/Units.h"
#include "kessel/boundary/Boundary.h"
#include "kessel/boundary/testing/TestBoundaryProduct.h"
#include "kessel/boundary/testing/TestMessages.h"

using namespace bndtest;

namespace {

// Test data that also depends on a material.
class CMaterialData : public CTestBoundData {
public:
  // The data type is fixed here, so each test works on values of one kind.
  CMaterialData() : CTestBoundData(kImpedance) {}
  // The single material these data depend on, so any other name, FR4 for instance, must come out
  // as unused.
  void GetDependentMaterials(MaterialNameSet& names) const override { names.insert(L"Copper"); }
};

// Each test gets fresh data inside a boundary. Two expressions name w, h, Freq and the dataset
// ds_loss, while the list holds w, h and unused: one variable stays unreferenced, and two names in
// the expressions have no entry in the list.
class BoundDataHelpers : public ::testing::Test {
protected:
  void SetUp() override {
    vars.SetVariable(L"w", Value(L"2mm", Units::kNoUnits));
    vars.SetVariable(L"h", Value(L"1mm", Units::kNoUnits));
    vars.SetVariable(L"unused", Value(L"3", Units::kNoUnits));
    // w occurs in both values, so a helper that gathers value by value has to drop the repeat.
    data->m_Resistance = Value(L"w*2+h", 90);
    data->m_Reactance = Value(L"pwl(ds_loss, Freq)*w", 90);
  }
  // Turns pointers into names, so one comparison checks content, count and order together.
  std::vector<AString> Names(const std::vector<const Variable*>& v) {
    std::vector<AString> out;
    for (const Variable* x : v) out.push_back(x->GetName());
    return out;
  }

  MessageCapture messages;
  CVariableList vars;
  // Owned by boundary, which adopts it in its constructor and deletes it; a test must not. It has
  // to stay declared before boundary, whose initializer reads it.
  CMaterialData* data = new CMaterialData;
  CBoundary boundary{data, nullptr};
};

TEST_F(BoundDataHelpers, ReferencedVariablesResolveEachOnce) {
  std::vector<const Variable*> found;
  data->GetReferencedVariables(found, &vars);
  // The resistance w*2+h gives w and h; the w in the reactance adds nothing, and Freq and ds_loss
  // resolve to no entry of vars.
  EXPECT_EQ(Names(found), (std::vector<AString>{L"w", L"h"}));
  // Pointer equality: the result must refer to the list's own object, not to a copy.
  EXPECT_EQ(found[0], vars.FindVariableObject(L"w"));
  // Appending again adds nothing: each variable once.
  data->GetReferencedVariables(found, &vars);
  EXPECT_EQ(found.size(), 2u);

  // Without a source: the current name space's servers, or none at all.
  std::vector<const Variable*> none;
  data->GetReferencedVariables(none);
  EXPECT_TRUE(none.empty());
  {
    // The inner block limits the name space to this one lookup; the same call before it found
    // nothing.
    VariableNameSpace ns(1, 1, 0);
    ns.AddVariableServer(&vars);
    std::vector<const Variable*> scoped;
    data->GetReferencedVariables(scoped);
    EXPECT_EQ(Names(scoped), (std::vector<AString>{L"w", L"h"}));
  }
}

TEST_F(BoundDataHelpers, VariableAndMaterialUseIgnoresCase) {
  struct Case {
    const wchar_t* name;
    bool used;
  };
  // ds_loss counts as used although vars has no such variable, so the name form goes by the names
  // in the expressions, not by resolved variables.
  const Case cases[] = {{L"w", true}, {L"W", true}, {L"h", true}, {L"unused", false}, {L"ds_loss", true},
                        {L"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.name).ToUtf8());
    EXPECT_EQ(data->IsVariableUsed(AString(c.name)), c.used);
    // ds_loss has no object in vars and is checked by name alone.
    if (const Variable* v = vars.FindVariableObject(c.name)) {
      EXPECT_EQ(data->IsVariableUsed(v), c.used);
    }
  }
  EXPECT_FALSE(data->IsVariableUsed(static_cast<const Variable*>(nullptr)));

  // Case is folded but blanks count: the trailing space makes "copper " a different name.
  const Case materials[] = {{L"Copper", true}, {L"COPPER", true}, {L"copper ", false}, {L"FR4", false}};
  for (const Case& c : materials) {
    SCOPED_TRACE(AString(c.name).ToUtf8());
    EXPECT_EQ(data->IsMaterialUsed(c.name), c.used);
  }
}

TEST_F(BoundDataHelpers, CopyContextCollectsVariablesAndDatasetsOnce) {
  CGeometry3DCopyContext ctx;
  ctx.m_VariableSource = &vars;
  // The second call must add nothing and the null context must be ignored, so w and h are still
  // listed once each.
  data->AddVariablesToCopyContext(&ctx);
  data->AddVariablesToCopyContext(&ctx);
  data->AddVariablesToCopyContext(nullptr);
  EXPECT_EQ(Names(ctx.m_Variables), (std::vector<AString>{L"w", L"h"}));

  boundary.CollectDatasetsForCopy(&ctx);
  boundary.CollectDatasetsForCopy(nullptr);
  ASSERT_EQ(ctx.m_Datasets.size(), 1u);
  EXPECT_EQ(*ctx.m_Datasets.begin(), AString(L"ds_loss"));
}

// The check applies to constants that name their own unit: zero, no unit,
// an expression or the right kind pass; another kind warns (when asked to)
// through the owner with the given library, number and code.
TEST_F(BoundDataHelpers, CheckValueUnitTypeTable) {
  struct Case {
    const char* what;
    Value value;
    int unitType;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"length as length", Value(L"5mm", 90), Units::kLength, true},
      {"length as frequency", Value(L"5mm", 90), Units::kFrequency, false},
      {"zero in another kind", Value(L"0mm", 90), Units::kFrequency, true},
      {"no unit of its own", Value(L"5", 90), Units::kFrequency, true},
      {"an expression", Value(L"w*2", 90), Units::kFrequency, true},
      {"frequency as frequency", Value(L"2GHz", 90), Units::kFrequency, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row runs silently and then reporting; the answer has to be the same both times, and
    // only the message may differ.
    for (bool report : {false, true}) {
      messages.Clear();
      EXPECT_EQ(data->CheckValueUnitType(c.value, c.unitType, 30000, 1234, 4321, report), c.ok);
      const size_t expected = !c.ok && report ? 1 : 0;
      // Fatal on purpose: element 0 is read below and would not exist if the message were missing.
      ASSERT_EQ(messages.Window().size(), expected);
      if (expected) {
        const QuorraMessage& m = messages.Window()[0].message;
        EXPECT_EQ(m.GetSeverity(), QuorraMessage::k_Warning);
        EXPECT_EQ(m.GetLibrary(), 30000);
        EXPECT_EQ(m.GetNumber(), 1234);
        EXPECT_EQ(m.GetHelpId(), 4321);
      }
    }
  }
}

}  // namespace
