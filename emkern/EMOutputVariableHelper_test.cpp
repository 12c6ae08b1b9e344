/*
 * Checks the look-ups, the stored form and the defaults of EMOutputVariableHelper against a design
 * with a small fixed table. Helper supplies the maps and applies the filters itself, as a real
 * design has to, and records the last variable whose contexts were requested. The tests go from
 * plain queries through a write and read cycle to damaged input. Empty then removes the variables
 * to show what remains.
 */
#include "emkern/EMOutputVariableHelper.h"

#include <gtest/gtest.h>

#include "host/plinth/Assert.h"
#include "host/plinth/Id.h"

namespace {

// Output variables "Gain" (3, no context), "S11" (1, contexts Port1=7,
// Port2=8) and "Zin" (5, context Port1=9), plus "Alias" sharing ID 1.
class Helper : public EMOutputVariableHelper {
public:
  // Off by default, so the shared ID appears only in the test that turns it on.
  bool withAlias = false;
  void GetOutputVariablesMap(OutputVariableNameMap& map, OutputVariableFilter filter) const override {
    OutputVariableNameMap all{{L"Gain", 3}, {L"S11", 1}, {L"Zin", 5}};
    if (withAlias) all[L"Alias"] = 1;
    for (const auto& [n, id] : all)
      if (filter(this, n)) map[n] = id;
  }
  // True for any name but Gain, including the empty one. An unknown variable therefore passes the
  // filter below and ends without contexts because no name matches.
  bool DoesOutputVarExpressionRequireContext(const AString& name) const override { return name != L"Gain"; }
  void GetContextsForOutputVariable(OutputVariableNameMap& map, const AString& ov, OutputVariableFilter filter) const override {
    ++contextCalls;
    // Recorded ahead of the filter, so a rejected name is seen as well.
    lastContextName = ov;
    if (!filter(this, ov)) return;
    if (ov == L"S11") map = {{L"Port1", 7}, {L"Port2", 8}};
    if (ov == L"Zin") map = {{L"Port1", 9}};
  }
  bool IsOutputVariableOfReportType(unsigned, const AString&) const override { return false; }
  mutable int contextCalls = 0;
  // Mutable because the const override above writes to it.
  mutable AString lastContextName;
};

TEST(EMOutputVariableHelper, LookUpsByNameAndID) {
  Helper h;
  EXPECT_TRUE(h.DoesOutputVariableExist(L"S11"));
  EXPECT_FALSE(h.DoesOutputVariableExist(L"s11"));  // exact names
  EXPECT_EQ(h.GetOutputVariableID(L"Zin"), 5);
  EXPECT_EQ(h.GetOutputVariableID(L"None"), id::invalidID);
  EXPECT_EQ(h.GetOutputVariableName(3), L"Gain");
  // ID 1 leads to S11, whose Port2 has the ID 8.
  EXPECT_EQ(h.GetContextID(1, L"Port2"), 8);
  EXPECT_EQ(h.GetContextName(5, 9), L"Port1");
  // Context 8 exists, but under S11; the search is limited to the contexts of Zin, variable 5.
  EXPECT_EQ(h.GetContextName(5, 8), L"");
  EXPECT_TRUE(h.HasContext(L"S11", 7));
  // Gain needs no context, so the RequiresContext filter stops it before any map is filled.
  EXPECT_FALSE(h.HasContext(L"Gain", 7));
  EXPECT_TRUE(h.HasContextForID(1, 8));
  std::vector<AString> names;
  h.GetOutputVariableNames(names, &EMOutputVariableHelper::RequiresContext);
  EXPECT_EQ(names, (std::vector<AString>{L"S11", L"Zin"}));

  // An unknown ID gives an empty name, and the contexts of "" are asked for.
  EXPECT_EQ(h.GetOutputVariableName(42), L"");
  // ID 42 becomes an empty name, and the recorded name proves that the query was still made with
  // it.
  EXPECT_EQ(h.GetContextID(42, L"Port1"), id::invalidID);
  EXPECT_EQ(h.lastContextName, L"");

  // Two names with one ID: the first in name order.
  h.withAlias = true;
  // Alias and S11 both have ID 1, and Alias sorts first.
  EXPECT_EQ(h.GetOutputVariableName(1), L"Alias");
  std::map<long, AString> byID;
  h.GetOutputVariablesByID(byID, &EMOutputVariableHelper::AcceptAll);
  EXPECT_EQ(byID, (std::map<long, AString>{{1, L"Alias"}, {3, L"Gain"}, {5, L"Zin"}}));
}

// Compares the exact packed text, then unpacks it and reads both levels back into maps.
TEST(EMOutputVariableHelper, OVMapAndContextRoundTrip) {
  Helper h;
  io::CBlock b(L"Design");
  h.WriteOutputVariableContexts(b);
  EXPECT_EQ(b.Pack(), AString(L"$begin 'Design'\n"
                              L"\tOVMap(Gain=3, S11=1, Zin=5)\n"
                              L"\t$begin 'Context'\n"
                              L"\t\tGain()\n"
                              L"\t\tS11(Port1=7, Port2=8)\n"
                              L"\t\tZin(Port1=9)\n"
                              L"\t$end 'Context'\n"
                              L"$end 'Design'\n"));
  io::CBlock back;
  ASSERT_EQ(io::CBlock::Unpack(b.Pack(), back), 0);
  // The stale entry must vanish, which shows that a successful read replaces the map instead of
  // adding to it.
  OutputVariableNameMap ov{{L"stale", 99}};
  EXPECT_EQ(EMOutputVariableHelper::ExchangeNameMap(back, true, L"OVMap", ov, false), 0);
  EXPECT_EQ(ov, (OutputVariableNameMap{{L"Gain", 3}, {L"S11", 1}, {L"Zin", 5}}));
  // ExchangeNameMap takes a non-const block even for reading, hence the editable look-up.
  io::CBlock* ctx = back.FindBlockForEdit(L"Context");
  ASSERT_NE(ctx, nullptr);
  OutputVariableNameMap s11;
  EXPECT_EQ(EMOutputVariableHelper::ExchangeNameMap(*ctx, true, L"S11", s11, false), 0);
  EXPECT_EQ(s11, (OutputVariableNameMap{{L"Port1", 7}, {L"Port2", 8}}));
}

// One valid argument among two unusable ones gives the result 1 and keeps the valid entry. A
// missing function leaves the map as it was, or throws if it is required.
TEST(EMOutputVariableHelper, NameMapReadingEdgeCases) {
  io::CBlock b(L"B");
  io::CBlock_func f(L"OVMap");
  f.AddNamed(L"Gain", io::CBlock_value(3));
  f.AddNamed(L"Label", io::CBlock_value(L"text"));  // a text value: skipped
  f << io::CBlock_value(4);                         // positional: skipped
  b << f;
  OutputVariableNameMap map;
  EXPECT_EQ(EMOutputVariableHelper::ExchangeNameMap(b, true, L"OVMap", map, false), 1);
  EXPECT_EQ(map, (OutputVariableNameMap{{L"Gain", 3}}));
  OutputVariableNameMap untouched{{L"x", 1}};
  EXPECT_EQ(EMOutputVariableHelper::ExchangeNameMap(b, true, L"Missing", untouched, false), io::k_Missing);
  EXPECT_EQ(untouched.size(), 1u);
  EXPECT_THROW(EMOutputVariableHelper::ExchangeNameMap(b, true, L"Missing", untouched, true), io::ReadError);
}

// Leaves the map untouched, so every look-up sees a design without output variables; the rest
// comes from Helper.
class Empty : public Helper {
public:
  void GetOutputVariablesMap(OutputVariableNameMap&, OutputVariableFilter) const override {}
};

TEST(EMOutputVariableHelper, NoOutputVariablesAndDefaults) {
  Empty e;
  io::CBlock b(L"D");
  e.WriteOutputVariableContexts(b);
  // Both items are written even with nothing to store.
  EXPECT_EQ(b.Pack(), AString(L"$begin 'D'\n\tOVMap()\n\t$begin 'Context'\n\t$end 'Context'\n$end 'D'\n"));
  // The long argument selects the one-context form, which reaches the false of the set form.
  EXPECT_FALSE(e.IsOutputVariableAffectedByNonVersionedEdits(nullptr, 0, 3L));
  // Must exist before the call below so that it can catch the report.
  AssertRecorder asserts;
  e.ReportNotImplemented(L"x");
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.Reports()[0].condition, "0");
  // The line is the constant passed by ReportNotImplemented, so moving code does not alter it.
  EXPECT_EQ(asserts.Reports()[0].line, 99);
}

}  // namespace
