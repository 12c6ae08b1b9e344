/*
 * Runs the script operations through a fixture's script object and checks both what they return
 * and what they leave behind. Each test starts with three boundaries made by the same assign call
 * that is under test, so a broken assign stops the tests at set-up. One table-driven test covers
 * mainly refusals and compares the store before and after each call. The others cover listing,
 * priority order, groups with undo, materials and the variable name space.
 */
#include "kessel/boundary/BoundaryComBase.h"

#include <gtest/gtest.h>

#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "kessel/boundary/testing/TestMessages.h"

using namespace bndtest;

namespace {

// The faces are shared out so that new boundaries do not meet the first three: SetUp takes sub[0]
// to sub[2] and top[0], the tests take sub[3] to sub[5]. The substrate must therefore have at
// least six faces.
struct Script : ::testing::Test {
  MessageCapture messages;
  CModuleFixture f;
  // Declared after f, because members are initialised in order and these two ask f for the faces.
  std::vector<std::int32_t> sub = f.Faces(f.board.substrate);
  std::vector<std::int32_t> top = f.Faces(f.board.topCopper);
  // A failed ASSERT here keeps the test body from running, so a test can count on Ground, Skin and
  // Feed. The order of the calls also fixes the order that the list tests expect.
  void SetUp() override {
    AString e;
    ScriptArgInfo a = f.Arg(kPerfE, L"Ground", CModuleFixture::FacesList({sub[0]}));
    ASSERT_EQ(f.script.DoAssignBoundary(kPerfE, a, e), kCmdSuccess) << e.ToUtf8();
    ScriptArgInfo b = f.Arg(kImpedance, L"Skin", CModuleFixture::FacesList({sub[1], sub[2]}));
    ASSERT_EQ(f.script.DoAssignBoundary(kImpedance, b, e), kCmdSuccess) << e.ToUtf8();
    ScriptArgInfo c = f.Arg(kWavePort, L"Feed", CModuleFixture::FacesList({top[0]}));
    ASSERT_EQ(f.script.DoAssignBoundary(kWavePort, c, e), kCmdSuccess) << e.ToUtf8();
    // Drops what the three assigns reported, so a test that compares the message list sees only
    // its own messages.
    messages.Clear();
  }
  // A variant without an array gives an empty list, so the comparison in the test fails and no
  // null pointer is followed.
  static std::vector<std::string> Texts(const Variant& v) {
    std::vector<std::string> out;
    if (!v.GetArray()) return out;
    for (const Variant& e : *v.GetArray()) {
      AString s;
      e.GetString(s);
      out.push_back(s.ToUtf8());
    }
    return out;
  }
};

// The cases run one after another on the same store. This works only because each leaves the store
// as it found it; a case that changes the store needs a test of its own.
TEST_F(Script, EveryCallAnswersItsCodeAndText) {
  struct Case {
    const char* what;
    std::function<QuorraCommandError(AString&)> call;
    QuorraCommandError code;
    const char* textHas;  // "" : no text expected
  };
  // The taken names differ in case from the stored ones: ground, SKIN and feed still clash with
  // Ground, Skin and Feed. The delete case puts Ground before the missing Nope, so it would catch
  // a delete that acts before all names are found. The count case folds two results into one code,
  // 0 only when the call returns 0 and the count is 1.
  const Case cases[] = {
      {"assign of an unknown type", [&](AString& e) { ScriptArgInfo a = f.Arg(kPerfE, L"X", CEntityIDList()); return f.script.DoAssignBoundary(99, a, e); }, 515, ""},
      {"assign with a wrong kind of argument",
       [&](AString& e) { ScriptArgInfo a(AString(L"x"), L"Bad"); return f.script.DoAssignBoundary(kPerfE, a, e); },
       515, "Script argument"},
      {"assign with a taken name", [&](AString& e) { ScriptArgInfo a = f.Arg(kPerfE, L"ground", CModuleFixture::FacesList({sub[3]})); return f.script.DoAssignBoundary(kPerfE, a, e); }, 515, "already used"},
      {"assign without an assignment", [&](AString& e) { ScriptArgInfo a = f.Arg(kPerfE, L"Empty", CEntityIDList()); return f.script.DoAssignBoundary(kPerfE, a, e); }, 515, "Empty"},
      {"edit of a missing name", [&](AString& e) { ScriptArgInfo a = f.Arg(kPerfE, L"X", CEntityIDList()); return f.script.DoEditBoundary(L"Nope", a, e); }, 515, "There is no Boundary named 'Nope'."},
      {"reassign of a missing name", [&](AString& e) { ScriptArgInfo a = f.Arg(kPerfE, L"Nope", CEntityIDList()); return f.script.DoReassignBoundary(a, e); }, 515, ""},
      {"rename of a missing name", [&](AString& e) { return f.script.DoRenameBoundary(L"Nope", L"X", e); }, 515, ""},
      {"rename onto a taken name", [&](AString& e) { return f.script.DoRenameBoundary(L"Ground", L"SKIN", e); }, 515, "already used"},
      {"delete of a missing name", [&](AString& e) { ScriptArgInfo n(std::vector<AString>{L"Ground", L"Nope"}, L""); return f.script.DoDeleteBoundaries(n, e); }, 515, ""},
      {"reprioritise with an unknown name", [&](AString& e) { ScriptArgInfo n(std::vector<AString>{L"Ground", L"Skin", L"Nope"}, L""); return f.script.DoReprioritizeBoundary(n, e); }, 515, "exactly once"},
      {"reprioritise leaving one out", [&](AString& e) { ScriptArgInfo n(std::vector<AString>{L"Ground"}, L""); return f.script.DoReprioritizeBoundary(n, e); }, 515, "exactly once"},
      {"group of a type that is not split", [&](AString& e) { ScriptArgInfo n(std::vector<AString>{L"A"}, L""); ScriptArgInfo a = f.Arg(kPerfE, L"G", CModuleFixture::FacesList({sub[4]})); return f.script.DoAssignBoundaryGroup(kPerfE, n, a, e); }, 515, "AssignBoundaryGroup is not supported"},
      {"group with one name too few", [&](AString& e) { ScriptArgInfo n(std::vector<AString>{L"A"}, L""); ScriptArgInfo a = f.Arg(kLumpedPort, L"G", CModuleFixture::FacesList({sub[4], sub[5]})); return f.script.DoAssignBoundaryGroup(kLumpedPort, n, a, e); }, 515, "Number of names does not match"},
      {"group with a taken name", [&](AString& e) { ScriptArgInfo n(std::vector<AString>{L"A", L"feed"}, L""); ScriptArgInfo a = f.Arg(kLumpedPort, L"G", CModuleFixture::FacesList({sub[4], sub[5]})); return f.script.DoAssignBoundaryGroup(kLumpedPort, n, a, e); }, 515, "Duplicate boundary names."},
      {"count of a type in other case", [&](AString& e) { long n = -1; long r = f.script.DoGetNumBoundariesOfType(false, L"perfe", &n); return r == 0 && n == 1 ? kCmdSuccess : kCmdFailure; }, 0, ""},
      {"count of no type", [&](AString& e) { long n = -1; return static_cast<QuorraCommandError>(f.script.DoGetNumBoundariesOfType(false, L"Nothing", &n)); }, 515, ""},
  };
  // Taken once before the loop, so a change made by one case cannot become the expected state of
  // the next.
  std::vector<std::string> image = StoreImage(f.Store());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AString error;
    EXPECT_EQ(c.call(error), c.code);
    if (*c.textHas) EXPECT_NE(error.ToUtf8().find(c.textHas), std::string::npos) << error.ToUtf8();
    else EXPECT_TRUE(error.empty()) << error.ToUtf8();
    EXPECT_EQ(StoreImage(f.Store()), image);
  }
  EXPECT_EQ(f.module->GetNumUIBoundaries(), 3u);
}

// The counting call has no error parameter, so the text is read from the desktop, which keeps the
// last script error.
TEST_F(Script, NotValidTypeNamesTheType) {
  long n = 0;
  EXPECT_EQ(f.script.DoGetNumBoundariesOfType(true, L"Nothing", &n), 515);
  EXPECT_EQ(GetGlobalIDesktop()->GetLastScriptErrorText().ToUtf8(), "'Nothing' is not a valid boundary/excitation type.");
}

// The full list alternates name and type name, so two boundaries give four entries, while the list
// by type holds names only. The same variant is passed each time, and every call must replace its
// former content.
TEST_F(Script, ListsAndAssignments) {
  Variant out;
  f.script.DoGetBoundaries(false, &out);
  EXPECT_EQ(Texts(out), (std::vector<std::string>{"Ground", "PerfE", "Skin", "Impedance"}));
  f.script.DoGetBoundaries(true, &out);
  EXPECT_EQ(Texts(out), (std::vector<std::string>{"Feed", "WavePort"}));
  EXPECT_EQ(f.script.DoGetNumBoundaries(false), 2);
  EXPECT_EQ(f.script.DoGetBoundariesOfType(false, L"IMPEDANCE", &out), 0);
  EXPECT_EQ(Texts(out), std::vector<std::string>{"Skin"});
  AString e;
  Variant ids;
  // Skin was given two faces. Kinds 1 and 4 match neither, which is still a success with an empty
  // array; kind 2 returns both.
  ASSERT_EQ(f.script.DoGetBoundaryAssignment(L"Skin", {1, 4}, &ids, e), kCmdSuccess);
  ASSERT_NE(ids.GetArray(), nullptr);
  EXPECT_TRUE(ids.GetArray()->empty());
  ASSERT_EQ(f.script.DoGetBoundaryAssignment(L"Skin", {2}, &ids, e), kCmdSuccess);
  ASSERT_EQ(ids.GetArray()->size(), 2u);
  EXPECT_EQ(f.script.DoGetBoundaryAssignment(L"Nope", {2}, &ids, e), 515);
}

// The store keeps the lowest priority first, the reverse of the script's order. Without the port,
// the order Ground, Skin becomes Skin, Ground in the store, and Feed goes last although it was
// named second.
TEST_F(Script, ReprioritisingLeavesExcitationsAndSaysSo) {
  AString e;
  ScriptArgInfo order(std::vector<AString>{L"Ground", L"Feed", L"Skin"}, L"");
  ASSERT_EQ(f.script.DoReprioritizeBoundary(order, e), kCmdSuccess) << e.ToUtf8();
  // Highest first: Ground above Skin; the port stays last.
  EXPECT_EQ(BoundaryNames(f.Store()), (std::vector<std::string>{"Skin", "Ground", "Feed"}));
  // The whole list is compared, so the call must give exactly one message: naming the port is
  // reported but not refused.
  EXPECT_EQ(messages.Numbers(), (std::vector<std::pair<int, int>>{{30000, 101}}));
}

TEST_F(Script, GroupsSplitIntoNamedParts) {
  AString e;
  ScriptArgInfo names(std::vector<AString>{L"P1", L"P2"}, L"");
  ScriptArgInfo arg = f.Arg(kLumpedPort, L"Group", CModuleFixture::FacesList({sub[4], sub[5]}));
  ASSERT_EQ(f.script.DoAssignBoundaryGroup(kLumpedPort, names, arg, e), kCmdSuccess) << e.ToUtf8();
  ASSERT_NE(f.Store().FindBoundaryByName(L"P1"), nullptr);
  ASSERT_NE(f.Store().FindBoundaryByName(L"P2"), nullptr);
  EXPECT_EQ(f.Store().FindBoundaryByName(L"P2")->GetEntityIDList().GetCount(), 1u);
  // A single Undo has to take the split back, so the parts must be added by one command.
  ASSERT_TRUE(f.project.Undo());
  EXPECT_EQ(f.Store().FindBoundaryByName(L"P1"), nullptr);
}

// The boundary is in no store and is handed straight to the material step. Its data names copper
// and the look-up asks for Copper, so the match must not depend on case.
TEST_F(Script, AssignBringsMaterialsIntoTheProject) {
  class CMaterialData : public CTestBoundData {
  public:
    using CTestBoundData::CTestBoundData;
    void GetDependentMaterials(MaterialNameSet& n) const override { n.insert(L"copper"); }
  };
  CBoundary b(new CMaterialData(kPerfE), nullptr);
  f.script.BringDependentMaterialsIntoProject(b);
  EXPECT_NE(f.project.GetMaterialManager()->GetMaterial(L"Copper"), nullptr);
}

}  // namespace

namespace {

// Script calls that read boundary data read it while the design's variable
// name space is current, and leave none behind.
TEST_F(Script, DataIsReadInsideTheDesignsVariableNameSpace) {
  // The counters are static and may already hold reads from other tests, so only the differences
  // from here on are compared.
  const int reads = CTestBoundData::s_Reads, inside = CTestBoundData::s_ReadsInNameSpace;
  AString e;
  ScriptArgInfo assign = f.Arg(kImpedance, L"Lid", CModuleFixture::FacesList({sub[3]}), L"75");
  ASSERT_EQ(f.script.DoAssignBoundary(kImpedance, assign, e), kCmdSuccess) << e.ToUtf8();
  ScriptArgInfo edit = f.Arg(kImpedance, L"Lid", CModuleFixture::FacesList({sub[3]}), L"60");
  ASSERT_EQ(f.script.DoEditBoundary(L"Lid", edit, e), kCmdSuccess) << e.ToUtf8();
  // Without this minimum the next check could pass with 0 equal to 0. With it, equal differences
  // mean that no read happened outside the name space; three reads with two inside would give 2
  // against 3 and fail.
  EXPECT_GE(CTestBoundData::s_Reads - reads, 2);
  EXPECT_EQ(CTestBoundData::s_ReadsInNameSpace - inside, CTestBoundData::s_Reads - reads);
  EXPECT_EQ(VariableNameSpace::GetCurrent(), nullptr);
}

}  // namespace
