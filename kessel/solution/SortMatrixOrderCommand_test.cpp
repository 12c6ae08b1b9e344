/*
 * Checks the script text of the command and its undo and redo in a project. NamedOrder supplies
 * predictable item names and counts notifications, Bench supplies a project with a design
 * instance, and Line turns a command into one comparable string. The script test needs no project
 * because it never executes the command; the undo test compares the manager's packed state before
 * and after each step.
 */
#include "kessel/solution/SortMatrixOrderCommand.h"

#include <gtest/gtest.h>

#include "kessel/design/testing/DesignTestSupport.h"

namespace {

class NamedOrder : public SortOrderMgr {
public:
  explicit NamedOrder(const AString& name) : SortOrderMgr(name) {}
  int changed = 0;
  // Id 3 becomes "P3"; ids of 0 or below have no name.
  bool GetIDName(long id, AString& name) override {
    if (id <= 0) return false;
    name = AString::Formatted(L"P%d", static_cast<int>(id));
    return true;
  }
  void GetGroupIDs(std::vector<long>& ids, const AString&) override { ids = {1, 2, 3}; }
  void OnSortOrderChanged(QuorraCommand*) override { ++changed; }
};

// The members are initialised in the order declared, and each one uses those above it, so the
// order must stay.
struct Bench {
  designtest::TestFactory factory;
  QuorraProject project{L"P"};
  DesignBase* design = project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D"));
  DesignInstanceBase* instance = design->AddInstance(design->CreateDesignInstance(L"D"));
};

// Joins the arguments with commas behind the command name, for example ReorderMatrix("S", ["P3",
// "P1"]). Without arguments the brackets are empty.
std::string Line(const QuorraCommand& c) {
  std::string s = c.GetScriptCommand().ToUtf8() + "(";
  std::vector<ScriptArgInfo> args;
  c.GetScriptArguments(args);
  for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + args[i].GetScriptText().ToUtf8();
  return s + ")";
}

TEST(SortMatrixOrderCommand, ScriptForms) {
  const auto& alpha = SortOrderMgr::GetAlphaNumericMarker();
  struct Case {
    const char* what;
    const wchar_t* managerName;
    SortOrderMgr::OrderMap orders;
    const char* line;
  };
  // The mixed case lists "b" before "A", yet "A" comes first in the text: the map decides the
  // order, not the caller.
  const std::vector<Case> cases = {
      {"all alphanumeric", L"S", {{L"A", alpha}, {L"B", alpha}}, "AlphaNumericMatrix(\"S\")"},
      {"all alphanumeric, no name", L"", {{L"A", alpha}}, "AlphaNumericMatrix()"},
      {"one group", L"S", {{L"Ports", {3, 1}}}, "ReorderMatrix(\"S\", [\"P3\", \"P1\"])"},
      {"two groups, one alphanumeric", L"", {{L"b", {2}}, {L"A", alpha}},
       "ReorderMatrix([\"A:=\", [\"*AlphaNum\"], \"b:=\", [\"P2\"]])"},
      {"no groups", L"S", {}, "AlphaNumericMatrix(\"S\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NamedOrder m(c.managerName);
    SortMatrixOrderCommand cmd(&m, c.orders, nullptr, AString());
    EXPECT_EQ(Line(cmd), c.line);
    EXPECT_EQ(cmd.GetUndoString(), L"Reorder Matrix");
  }
}

TEST(SortMatrixOrderCommand, UndoRestoresEveryGroup) {
  Bench b;
  NamedOrder m(L"S");
  m.SetSortOrder({3, 2, 1}, L"Ports");
  m.SetSortOrder(SortOrderMgr::GetAlphaNumericMarker(), L"Modes");
  io::CBlock before;
  m.Write(before);
  // "ports" is stored as "Ports" above. The lower-case key must reach that same group, which the
  // check under the upper-case name below confirms.
  SortOrderMgr::OrderMap orders{{L"ports", SortOrderMgr::GetAlphaNumericMarker()}, {L"Modes", {2, 1}}};
  ASSERT_TRUE(b.project.ExecuteCommand(std::make_unique<SortMatrixOrderCommand>(&m, orders, b.instance, AString())));
  EXPECT_EQ(m.changed, 1);
  EXPECT_TRUE(m.IsSortInAlphaNumeric(L"Ports"));
  io::CBlock after;
  m.Write(after);
  ASSERT_TRUE(b.project.Undo());
  io::CBlock undone;
  m.Write(undone);
  // Packed text covers all that the manager writes, so a group left behind or added by undo would
  // show up here.
  EXPECT_EQ(undone.Pack(), before.Pack());
  ASSERT_TRUE(b.project.Redo());
  io::CBlock redone;
  m.Write(redone);
  EXPECT_EQ(redone.Pack(), after.Pack());
  // Still 1 after undo and redo: just the first execution called OnSortOrderChanged.
  EXPECT_EQ(m.changed, 1);
}

}  // namespace
