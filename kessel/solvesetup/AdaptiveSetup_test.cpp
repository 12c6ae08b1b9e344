/*
 * Checks the adaptive setup, its EMSolveSetup base and the EM change record. ProductSetup stands
 * in for a product's setup, and its flags (usesPasses, portAdapt, usesCache, legacy) choose how
 * the virtual hooks answer. Validation is table driven and compares the full message list. The
 * storage tests write a setup into a CBlock, read it into a fresh setup and compare, then remove a
 * key to see which status comes back and that the field keeps its value.
 */
#include "kessel/solvesetup/AdaptiveSetup.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/plinth/Assert.h"
#include "kessel/solvesetup/EMSolveSetupCmdInfo.h"
#include "kessel/solvesetup/SolveSetupDoubles_test.h"

namespace {

// Another class entirely, for CopyFrom's check.
class OtherSetup : public EMSolveSetup {
public:
  // Derives from EMSolveSetup but not from CAdaptiveSetup, so the base's cast would accept it and
  // only the cast in CAdaptiveSetup::CopyFrom can refuse it.
  AString GetSetupTypeName() const override { return L"Other"; }
  int GetSolveSetupType() const override { return 2; }
  std::unique_ptr<MUndoableObject> Clone() const override { return nullptr; }
};

// Flat copy of a message's numbers and arguments, so expected and reported messages compare as
// whole vectors. The severity is not part of the comparison.
struct Msg {
  int library, number, help;
  std::vector<AString> args;
  bool operator==(const Msg& o) const { return library == o.library && number == o.number && help == o.help && args == o.args; }
};
// Keeps the order of reporting, so the table also pins the order in which IsValid runs its checks.
std::vector<Msg> Messages(const CSolveSetup& s) {
  std::vector<Msg> out;
  for (const QuorraMessage& m : s.GetMessages()) out.push_back({m.GetLibrary(), m.GetNumber(), m.GetHelpId(), m.GetArgs()});
  return out;
}

TEST(CAdaptiveSetup, ValidationMessageTable) {
  // Both range messages carry 100 as their argument, while the highest count accepted is 99.
  const Msg maxRange{5, 10003, 5003, {L"100"}};
  const Msg minRange{5, 10030, 5020, {L"100"}};
  const Msg minAboveMax{30000, 177, 30028, {}};
  const Msg refinement{5, 10004, 5004, {}};
  struct Case {
    const char* what;
    int maxP, minP, minConv;
    double percent;
    bool usesPasses;
    std::vector<Msg> messages;
  };
  // Most rows sit on the edge of one rule. In the row with maximum -1, converged minimum 100 and
  // percent 0, three separate rules are broken and three messages are due. In the last row the
  // stored 200 reads as 0, so neither the range test nor the comparison with minimum 5 objects.
  const Case cases[] = {
      {"maximum 0 switches the comparison off", 0, 5, 1, 30, true, {}},
      {"maximum 3 below minimum 5", 3, 5, 1, 30, true, {minAboveMax}},
      {"minimum 0: range message, no comparison", 3, 0, 1, 30, true, {minRange}},
      {"maximum 100", 100, 1, 1, 30, true, {maxRange}},
      {"percent 1.0 is valid", 6, 1, 1, 1.0, true, {}},
      {"percent 0.999", 6, 1, 1, 0.999, true, {refinement}},
      {"NaN percent passes", 6, 1, 1, NAN, true, {}},
      {"every check runs", -1, 1, 100, 0, true, {maxRange, minRange, refinement}},
      {"no pass limit: a stored maximum of 200 reads as 0", 200, 5, 1, 30, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh setup for each row, so no message of an earlier row can reach this one.
    ProductSetup s;
    // CSolveSetup::IsValid runs too, and the rows without expected messages need it to find
    // nothing to report.
    s.SetName(L"Setup1");
    s.usesPasses = c.usesPasses;
    s.SetMaximumPasses(c.maxP);
    s.SetMinimumPasses(c.minP);
    s.SetMinimumConvergedPasses(c.minConv);
    s.SetPercentRefinement(c.percent);
    EXPECT_EQ(s.IsValid(nullptr), c.messages.empty());
    EXPECT_EQ(Messages(s), c.messages);
  }
}

TEST(CAdaptiveSetup, ChangeInfoCopyAndStoredForm) {
  ProductSetup a, b;
  a.SetDefaults();
  b.SetDefaults();
  CSolveSetupCmdInfo same(0, 0);
  a.SetupHasChanged(&b, &same);
  EXPECT_EQ(same.GetInfoType(), 0);
  // The next double above 30 is a step that a comparison with a tolerance could miss. The same
  // value must later survive the copy and the stored form without loss.
  b.SetPercentRefinement(std::nextafter(30.0, 31.0));
  CSolveSetupCmdInfo changed(0, 2);
  a.SetupHasChanged(&b, &changed);
  EXPECT_EQ(changed.GetInfoType(), 1);
  // The record started with sub-type 2 and the change adds bit 4: 2 | 4 = 6.
  EXPECT_EQ(changed.GetInfoSubType(), 6);

  // A copy takes the four members; another class is refused.
  ProductSetup c;
  EXPECT_TRUE(c.CopyFrom(&b));
  EXPECT_EQ(c.GetPercentRefinement(), b.GetPercentRefinement());
  // Catches the assertion that CopyFrom raises for the wrong class, so its text can be looked up.
  AssertRecorder asserts;
  OtherSetup other;
  EXPECT_FALSE(c.CopyFrom(&other));
  EXPECT_TRUE(asserts.Has("theSetup"));

  io::CBlock block(L"Setup1");
  b.Exchange(block, false);
  EXPECT_EQ(block.FindNamedValue(L"MaximumPasses")->GetValue(), io::CBlock_value(6));
  ProductSetup back;
  EXPECT_EQ(back.Exchange(block, true), 0);
  EXPECT_EQ(back.GetPercentRefinement(), b.GetPercentRefinement());
  EXPECT_EQ(back.GetMinimumConvergedPasses(), 1);
  block.RemoveItems(L"MinimumPasses");
  ProductSetup missing;
  // 42 is a value that no exchange here writes, so finding it afterwards shows that the missing
  // key left the field alone. The status 2 must also outlast the keys that are read after it.
  missing.SetMinimumPasses(42);
  EXPECT_EQ(missing.Exchange(block, true), 2);
  EXPECT_EQ(missing.GetMinimumPasses(), 42);
}

TEST(EMSolveSetup, MeshLinkIsStoredOnlyWhenSet) {
  ProductSetup s;
  io::CBlock block(L"Setup1");
  s.Exchange(block, false);
  EXPECT_FALSE(block.FindBlock(L"MeshLink"));
  ProductSetup back;
  // Starts with a link, so the false at the end shows that reading a block without MeshLink clears
  // the flag.
  back.SetHasMeshLink(true);
  EXPECT_EQ(back.Exchange(block, true), 0);
  EXPECT_FALSE(back.HasMeshLink());

  // A product that reads an older form of the link.
  ProductSetup legacy;
  // The same block as before, but now ReadLegacyMeshLink answers true and supplies the link, so
  // the absent sub-block no longer means no link.
  legacy.legacy = true;
  EXPECT_EQ(legacy.Exchange(block, true), 0);
  EXPECT_TRUE(legacy.HasMeshLink());
  EXPECT_EQ(legacy.GetMeshLinkData().m_Link.GetPartnerDesign(), AString(L"Legacy"));

  // With a link: written and read back; "AdaptPort" only with port adapt.
  s.SetHasMeshLink(true);
  s.GetMeshLinkData().m_Link.SetPartnerDesign(L"Source");
  // Both flags are moved off their default of true, so the reader shows which were stored:
  // m_ApplyMeshOps comes back false, while m_AdaptPort stays true because port adapt is not
  // supported yet.
  s.GetMeshLinkData().m_ApplyMeshOps = false;
  s.GetMeshLinkData().m_AdaptPort = false;
  io::CBlock linked(L"Setup1");
  s.Exchange(linked, false);
  ASSERT_TRUE(linked.FindBlock(L"MeshLink"));
  EXPECT_FALSE(linked.FindBlock(L"MeshLink")->FindNamedValue(L"AdaptPort"));
  ProductSetup r;
  EXPECT_EQ(r.Exchange(linked, true), 0);
  EXPECT_TRUE(r.HasMeshLink());
  EXPECT_FALSE(r.GetMeshLinkData().m_ApplyMeshOps);
  EXPECT_TRUE(r.GetMeshLinkData().m_AdaptPort) << "not read: keeps its value";
  EXPECT_EQ(r.GetMeshLinkData().m_Link, s.GetMeshLinkData().m_Link);

  // Writer and reader each ask SupportsPortAdapt, so both setups need the flag before the false in
  // m_AdaptPort travels and the link data compares equal.
  s.portAdapt = true;
  io::CBlock adapt(L"Setup1");
  s.Exchange(adapt, false);
  EXPECT_TRUE(adapt.FindBlock(L"MeshLink")->FindNamedValue(L"AdaptPort"));
  ProductSetup ra;
  ra.portAdapt = true;
  ra.Exchange(adapt, true);
  EXPECT_EQ(ra.GetMeshLinkData(), s.GetMeshLinkData());

  // "Enabled" is the one key whose absence is reported.
  adapt.RemoveItems(L"Enabled");
  ProductSetup noEnabled;
  noEnabled.SetEnabled(false);
  // The qualified call runs the base routine alone, so the status 2 comes from Enabled. The flag
  // was set to false beforehand because its default is true, which makes an untouched field
  // visible.
  EXPECT_EQ(noEnabled.EMSolveSetup::DoDataExchange(adapt, true), 2);
  EXPECT_FALSE(noEnabled.IsEnabled());
}

TEST(EMSolveSetup, CopyTakesTheCacheOnlyWhenTheClassUsesIt) {
  ProductSetup src;
  src.GetExpressionCache().push_back(ExpressionCacheItem(nullptr, 1, 2.0));
  src.GetExpressionCache().back().mTitle = L"S11";
  src.SetEnabled(false);
  src.SetHasMeshLink(true);
  ProductSetup without;
  // Gives the target an item of its own, so a kept cache can be told from both an emptied and a
  // copied one.
  without.GetExpressionCache().push_back(ExpressionCacheItem(nullptr, 0, 0.0));
  without.GetExpressionCache().back().mTitle = L"Mine";
  without.CopyFrom(&src);
  EXPECT_FALSE(without.IsEnabled());
  EXPECT_TRUE(without.HasMeshLink());
  ASSERT_EQ(without.GetExpressionCache().size(), 1u);
  EXPECT_EQ(without.GetExpressionCache()[0].mTitle, AString(L"Mine"));
  ProductSetup with;
  with.usesCache = true;
  with.CopyFrom(&src);
  ASSERT_EQ(with.GetExpressionCache().size(), 1u);
  EXPECT_EQ(with.GetExpressionCache()[0].mTitle, AString(L"S11"));

  // SetMaxConvergenceDelta writes the first convergence item only.
  with.SetMaxConvergenceDelta(5.0);
  EXPECT_EQ(with.GetExpressionCache()[0].mMaxConvergenceDelta, 2.0);
  with.GetExpressionCache()[0].mIsConvergence = true;
  with.SetMaxConvergenceDelta(5.0);
  EXPECT_EQ(with.GetExpressionCache()[0].mMaxConvergenceDelta, 5.0);
}

TEST(EMSolveSetupCmdInfo, EMFlagsStartClearAndAreNotMerged) {
  EMSolveSetupCmdInfo info(1, 2);
  EXPECT_FALSE(info.mEMFlag);
  EXPECT_FALSE(info.mInitialTemperatureFlag);
  EMSolveSetupCmdInfo other(1, 4);
  // Sets one EM flag and one host flag on the same record, so a single merge shows that just the
  // host's flag is taken over.
  other.mInitialTemperatureFlag = true;
  other.mResetFlag = 1;
  info.MergeInfo(other);
  EXPECT_FALSE(info.mInitialTemperatureFlag);
  EXPECT_EQ(info.mResetFlag, 1) << "the host's flags merge";
  auto copy = other.CloneInfo();
  // A dynamic_cast to a reference throws on a wrong type, so a clone cut down to the host's record
  // would fail here.
  EXPECT_TRUE(dynamic_cast<EMSolveSetupCmdInfo&>(*copy).mInitialTemperatureFlag);
}

}  // namespace
