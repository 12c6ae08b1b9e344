// The solution script back end: deleting stored variations (all arguments
// found, or nothing deleted), listing valid solutions and their variations.
#include "kessel/solution/SolutionComBase.h"

#include <gtest/gtest.h>

#include "host/plinth/Assert.h"
#include "host/resultstore/DeleteSolutionVariationCmd.h"
#include "host/resultstore/SolutionManager.h"
#include "kessel/design/testing/DesignTestSupport.h"

namespace {

// The product's matching: the stored variations whose key equals the text.
class Script : public SolutionComBase {
public:
  // Owns the variations that FindSolutionVariations hands out as raw pointers. The objects sit on
  // the heap, so the pointers stay good when this vector grows, and they live as long as the
  // script.
  std::vector<std::unique_ptr<BaseSolutionVariation>> kept;
  BaseSolutionManager* mgr = nullptr;
  // Appends one new object for each stored key that equals the text exactly. No match leaves out
  // as it was, which the delete command must take as nothing to do, not as an error.
  void FindSolutionVariations(const ISolution* s, const AString& variation,
                              std::vector<BaseSolutionVariation*>& out) override {
    std::vector<AString> keys;
    mgr->GetVariationKeys(s->GetID(), keys);
    for (const AString& k : keys)
      if (k == variation) out.push_back(kept.emplace_back(std::make_unique<BaseSolutionVariation>(s->GetID(), k)).get());
  }
  using SolutionComBase::GetDesktop;
  using SolutionComBase::GetModule;
};

ScriptArgInfo Texts(std::vector<AString> t) { return ScriptArgInfo(t, AString()); }

// Runs the script back end against a test design with one instance. The store starts empty, and a
// test that needs solutions calls Solve first.
class SolutionScript : public ::testing::Test {
protected:
  void SetUp() override {
    design = static_cast<designtest::TestDesign*>(
        project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
    instance = design->AddInstance(design->CreateDesignInstance(L"D"));
    mgr = design->GetSolutionManager();
    // FindSolutionVariations uses this pointer without a null check, so it is set before any test
    // body can run a delete.
    script.mgr = mgr;
    script.DoInit(instance, design->GetSolutionModule());
  }
  // Both solutions hold the key w='1mm', so a delete that matched the key but ignored the solution
  // would show up in the other one's list.
  void Solve() {
    mgr->AddSimulationSetup(L"Setup1", 1);
    mgr->AddSimulationSetup(L"Setup2", 2);
    adaptive = mgr->AddSolution(L"Setup1 : LastAdaptive", 26, 1);
    sweep = mgr->AddSolution(L"Setup2 : Sweep", 26, 2);
    mgr->AddVariation(adaptive, L"w='1mm'");
    mgr->AddVariation(adaptive, L"w='2mm'");
    mgr->AddVariation(sweep, L"w='1mm'");
  }
  std::vector<AString> Keys(long id) {
    std::vector<AString> k;
    mgr->GetVariationKeys(id, k);
    return k;
  }

  designtest::TestFactory factory;
  QuorraProject project{L"P"};
  designtest::TestDesign* design = nullptr;
  DesignInstanceBase* instance = nullptr;
  BaseSolutionManager* mgr = nullptr;
  Script script;
  long adaptive = -1, sweep = -1;
};

TEST_F(SolutionScript, InitKeepsModuleInstanceAndDesktop) {
  EXPECT_EQ(script.GetModule(), design->GetSolutionModule());
  EXPECT_EQ(script.GetDesktop(), instance->GetIDesktop());
}

// A failing call must leave the store as it was even when an earlier argument was good, so all
// arguments have to be resolved before the first deletion.
TEST_F(SolutionScript, DeleteVariationsAllOrNothing) {
  Solve();
  struct Case {
    const char* what;
    std::vector<ScriptArgInfo> args;
    QuorraCommandError code;
    const wchar_t* error;  // null: untouched
  };
  const std::vector<Case> cases = {
      {"no argument", {}, kCmdFailure, nullptr},
      {"two strings", {Texts({L"w='1mm'", L"Setup1"})}, kCmdFailure,
       L"Each argument must list a variation, a setup name and a solution name."},
      {"not a list of texts", {ScriptArgInfo(3, AString())}, kCmdFailure,
       L"Each argument must list a variation, a setup name and a solution name."},
      {"second setup missing",
       {Texts({L"w='1mm'", L"Setup1", L"LastAdaptive"}), Texts({L"w='1mm'", L"Setup9", L"Sweep"})}, kCmdFailure,
       L"The solution Setup9:Sweep was not found."},
      {"solution missing in its setup", {Texts({L"w='1mm'", L"Setup1", L"Sweep"})}, kCmdFailure,
       L"The solution Setup1:Sweep was not found."},
  };
  // The store is not refilled between cases, so each one also relies on the cases before it having
  // deleted nothing. In "second setup missing" the first argument is valid, and w='1mm' must still
  // be there afterwards.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AString error = L"before";
    EXPECT_EQ(script.DoDeleteSolutionVariation(c.args, error), c.code);
    // The text set before the call tells an error that was left alone from one that was cleared.
    EXPECT_EQ(error, c.error ? AString(c.error) : AString(L"before"));
    EXPECT_EQ(Keys(adaptive), (std::vector<AString>{L"w='1mm'", L"w='2mm'"}));
    EXPECT_EQ(Keys(sweep), std::vector<AString>{L"w='1mm'"});
  }

  // A fourth string is ignored; a variation matching nothing is no error.
  AString error;
  // The first argument removes w='2mm' from the first solution. The second names a real solution,
  // but Sweep holds just w='1mm', so w='9mm' finds nothing and the call still succeeds.
  EXPECT_EQ(script.DoDeleteSolutionVariation({Texts({L"w='2mm'", L"Setup1", L"LastAdaptive", L"extra"}),
                                              Texts({L"w='9mm'", L"Setup2", L"Sweep"})},
                                             error),
            kCmdSuccess);
  EXPECT_EQ(Keys(adaptive), std::vector<AString>{L"w='1mm'"});
  EXPECT_EQ(Keys(sweep), std::vector<AString>{L"w='1mm'"});
  // Deleting stored variations leaves no entry on the undo stack.
  EXPECT_EQ(project.GetCommandExecutor().GetUndoCount(), 0u);
}

TEST_F(SolutionScript, ValidSolutionsAndVariations) {
  AString error;
  // The 7 is a marker: with no solutions in the store the call succeeds and does not write to out,
  // not even an empty array.
  Variant out(7);
  EXPECT_EQ(script.DoGetValidISolutionList(&out, error, false), kCmdSuccess);
  int untouched = 0;
  EXPECT_TRUE(out.GetInt(untouched));
  EXPECT_EQ(untouched, 7);

  Solve();
  // Has no variation, so it is listed when the last argument is false and dropped when it is true.
  mgr->AddSolution(L"Setup2 : Unsolved", 26, 2);
  // A variant that holds no array gives an empty vector, so an out that was not filled fails the
  // comparisons below instead of passing unseen.
  auto texts = [](const Variant& v) {
    std::vector<AString> t;
    if (const Variant::ArrayType* a = v.GetArray())
      for (const Variant& e : *a) {
        AString s;
        e.GetString(s);
        t.push_back(s);
      }
    return t;
  };
  EXPECT_EQ(script.DoGetValidISolutionList(&out, error, false), kCmdSuccess);
  EXPECT_EQ(texts(out), (std::vector<AString>{L"Setup1 : LastAdaptive", L"Setup2 : Sweep", L"Setup2 : Unsolved"}));
  EXPECT_EQ(script.DoGetValidISolutionList(&out, error, true), kCmdSuccess);
  EXPECT_EQ(texts(out), (std::vector<AString>{L"Setup1 : LastAdaptive", L"Setup2 : Sweep"}));

  EXPECT_EQ(script.DoGetAvailableVariations(L"Setup1 : LastAdaptive", &out, error), kCmdSuccess);
  EXPECT_EQ(texts(out), (std::vector<AString>{L"w='1mm'", L"w='2mm'"}));
  // The name is also found without the spaces around the colon.
  EXPECT_EQ(script.DoGetAvailableVariations(L"Setup2:Sweep", &out, error), kCmdSuccess);
  EXPECT_EQ(texts(out), std::vector<AString>{L"w='1mm'"});
  // A solution that exists but has no variations is a success that leaves an integer in the
  // variant, not an array. A name that matches no solution is a failure with its own text.
  Variant kept(3);
  EXPECT_EQ(script.DoGetAvailableVariations(L"Setup2 : Unsolved", &kept, error), kCmdSuccess);
  EXPECT_TRUE(kept.GetInt(untouched));
  EXPECT_EQ(script.DoGetAvailableVariations(L"Setup3 : Nothing", &kept, error), kCmdFailure);
  EXPECT_EQ(error, L"The solution was not found.");
}

// The code and text that a command sets in DoIt must come back unchanged through ExecCommand,
// including a code such as 518 that is cast from a plain number.
TEST_F(SolutionScript, ExecCommandGivesTheCommandsCodeAndText) {
  class Refused : public QuorraCommand {
  public:
    Refused() : QuorraCommand(nullptr, nullptr) {}
    bool DoIt() override {
      SetErrorInfo(static_cast<QuorraCommandError>(518), L"refused");
      return false;
    }
    AString GetScriptCommand() const override { return L"Refused"; }
  };
  AString error;
  EXPECT_EQ(script.ExecCommand(std::make_unique<Refused>(), error), 518);
  EXPECT_EQ(error, L"refused");
}

}  // namespace
