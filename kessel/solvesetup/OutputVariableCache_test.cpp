/*
 * Exercises the expression cache against a stand-alone helper whose contexts are plain numbers.
 * The helper counts live contexts and hands out trace ids from a fixed start, so the tests can
 * check ownership and the exact moment an id is requested. Most round trips write a cache into a
 * block, read it into a second cache and compare the two, while hand-built blocks supply input
 * that the writer itself would not produce, such as duplicate titles or damaged values. The
 * remaining tests cover comparison, the convergence arithmetic and the posted validation messages.
 */
#include "kessel/solvesetup/OutputVariableCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "host/appframe/QuorraApp.h"
#include "host/plinth/Assert.h"
#include "host/viewkit/ScriptArgInfo.h"
#include "kessel/KesselInit.h"

// The report context of the tests: a number. The cache never looks inside.
class SimValueContext {
public:
  explicit SimValueContext(int v) : value(v) {}
  int value;
};

namespace {

// A product's helper that counts the contexts it made and deleted.
class Helper : public IExpressionCacheScriptHelper {
public:
  // Type 3 and this one name map to each other in both directions. Any other type has no name,
  // which the script test uses to provoke the assertion.
  unsigned GetReportTypeFromName(const AString& name) override { return name == L"Modal Solution Data" ? 3 : 0; }
  bool GetReportName(unsigned type, AString& name) override {
    if (type != 3) return false;
    name = L"Modal Solution Data";
    return true;
  }
  // Counting up from 100 keeps new ids clear of the small ones the tests store, and the number an
  // item ends up with tells how many ids were requested before it.
  std::int32_t GetNewTraceID() override { return nextTrace++; }
  // A missing context is exported as -1, the same number AreContextsEqual uses for null.
  void ExportContext(ScriptArgInfo& arg, unsigned, int, std::int32_t, const SimValueContext* c) override {
    arg.AddElement(ScriptArgInfo(c ? c->value : -1, L"Context"));
  }
  void ImportContext(SimValueContext*& c, unsigned, int, std::int32_t, const ScriptArgInfo& arg) override {
    const ScriptArgInfo* e = arg.GetElementByName(L"Context");
    int v = 0;
    // Returns before the delete, so an argument list without a usable number leaves the present
    // context alone.
    if (!e || !e->GetValue(v)) return;
    // The item's old context is released before its pointer is overwritten; otherwise the live
    // count would not return to 0.
    DeleteContext(c);
    c = Make(v);
  }
  void DeleteContext(SimValueContext* c) override {
    if (!c) return;
    --live;
    delete c;
  }
  SimValueContext* CloneContext(const SimValueContext* c) override { return c ? Make(c->value) : nullptr; }
  bool AreContextsEqual(const SimValueContext* a, const SimValueContext* b) override {
    return (a ? a->value : -1) == (b ? b->value : -1);
  }
  // On reading, v starts from the present context, so a missing key rebuilds the same number. A
  // stored -1 means there was no context, and nothing is made for it.
  void DoContextDataExchange(io::CBlock& block, bool read, SimValueContext*& c) override {
    int v = c ? c->value : -1;
    io::DoDataExchange(block, read, L"Context", v);
    if (read && v >= 0) {
      DeleteContext(c);
      c = Make(v);
    }
  }
  void SetSolutionID(std::int32_t) override {}
  IProductSolutionMgrForReportSetupUI* GetProductSolutionMgr() override { return nullptr; }
  bool GetExpressionUnits(const ExpressionCacheItem&, ExpressionUnitRecord&) override { return false; }
  bool IsPrimarySweep(const AString&, int) override { return false; }

  // The helper's contexts are all created here and released in DeleteContext, which is what makes
  // live a reliable balance.
  SimValueContext* Make(int v) {
    ++live;
    return new SimValueContext(v);
  }
  int live = 0;
  std::int32_t nextTrace = 100;
};

// Builds a relative item with a limit of 0.5 per cent and a context of its own holding 7. The
// caller receives that context with the item, and the helper has to outlive it.
ExpressionCacheItem MakeItem(Helper& h, const wchar_t* title, bool convergence, std::int32_t trace) {
  ExpressionCacheItem item(&h, 1, 0.5);
  item.mTitle = title;
  item.mExpression = AString(L"mag(") + AString(title) + AString(L")");
  item.mIsConvergence = convergence;
  item.mTraceID = trace;
  item.mReportType = 3;
  item.mIntrinsics = L"Freq='1GHz'";
  item.mContext = h.Make(7);
  return item;
}

TEST(ExpressionCache, EmptyCacheWritesTheStepKeysOnly) {
  ExpressionCache cache;
  cache.mUsingNumSolveSteps = 1;
  cache.mNumberSolveSteps = 4;
  io::CBlock setup(L"Setup1");
  EXPECT_EQ(cache.DoDataExchange(setup, false, false, nullptr), 0);
  // The three entries are the step keys; an extra or missing key would show up in this count.
  ASSERT_EQ(setup.size(), 3u);
  EXPECT_FALSE(setup.FindBlock(L"ExpressionCache"));
  EXPECT_EQ(setup.FindNamedValue(L"ConstantDelta")->GetValue(), io::CBlock_value(L"0s"));
  // The step keys are read back without items too: the cache comes back whole.
  ExpressionCache back;
  // Differs from both the default of 1 and the written 4, so the check below can pass only if the
  // key was really read.
  back.mNumberSolveSteps = 9;
  EXPECT_EQ(back.DoDataExchange(setup, true, false, nullptr), 0);
  EXPECT_EQ(back.mNumberSolveSteps, 4);
  EXPECT_EQ(back.mUsingNumSolveSteps, 1);
  EXPECT_TRUE(back == cache);
}

// Items that carry trace ids keep Titles and trace ids unique as well: the
// later item of a Title replaces the earlier, and a trace id already taken
// is replaced by a new one.
TEST(ExpressionCache, ReadItemsKeepTitlesAndTraceIDsUnique) {
  struct Stored {
    const wchar_t* title;
    std::int32_t trace;  // id::invalidID: no "TraceID" key
  };
  // What the cache should hold after reading. The digit in an expression is the position of the
  // stored item it came from, so A1 proves that the second of two items survived.
  struct Held {
    const wchar_t* expression;
    std::int32_t trace;
  };
  struct Case {
    const char* what;
    std::vector<Stored> stored;
    std::vector<Held> held;
  };
  // An expected id of 100 is the helper's first new one. In the last case the untraced A receives
  // 100, then the stored A carrying 100 replaces it: since the earlier item is erased before ids
  // are compared, 100 is free again and no 101 is handed out.
  const std::vector<Case> cases = {
      {"distinct", {{L"A", 5}, {L"B", 6}}, {{L"A0", 5}, {L"B1", 6}}},
      {"one Title, two trace ids", {{L"A", 5}, {L"A", 6}}, {{L"A1", 6}}},
      {"one Title in two cases", {{L"A", 5}, {L"a", 6}}, {{L"a1", 6}}},
      {"one trace id, two Titles", {{L"A", 5}, {L"B", 5}}, {{L"A0", 5}, {L"B1", 100}}},
      {"traced, then untraced of that Title", {{L"A", 5}, {L"A", id::invalidID}}, {{L"A1", 100}}},
      {"untraced, then traced of that Title", {{L"A", id::invalidID}, {L"A", 100}}, {{L"A1", 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh helper for each case restarts the ids at 100.
    Helper h;
    io::CBlock setup(L"Setup1");
    io::CBlock items(L"ExpressionCache");
    for (size_t i = 0; i < c.stored.size(); ++i) {
      io::CBlock item(L"CacheItem");
      item << io::CBlock_named_value(L"Title", io::CBlock_value(c.stored[i].title));
      item << io::CBlock_named_value(L"Expression",
                                     io::CBlock_value(AString(c.stored[i].title) + AString::Formatted(L"%d", static_cast<int>(i))));
      if (c.stored[i].trace != id::invalidID)
        item << io::CBlock_named_value(L"TraceID", io::CBlock_value(c.stored[i].trace));
      items << item;
    }
    setup << items;
    ExpressionCache cache;
    EXPECT_EQ(cache.DoDataExchange(setup, true, false, &h), 0);
    // Stops the test on a wrong count, because the loop below indexes the cache by the expected
    // size.
    ASSERT_EQ(cache.size(), c.held.size());
    for (size_t i = 0; i < c.held.size(); ++i) {
      EXPECT_EQ(cache[i].mExpression, AString(c.held[i].expression));
      EXPECT_EQ(cache[i].mTraceID, c.held[i].trace);
    }
    // And what was read writes and reads back as itself.
    io::CBlock again(L"Setup1");
    // By now titles and ids are unique and every item has an id, so a second pass has nothing to
    // replace and must give an equal cache.
    cache.DoDataExchange(again, false, false, &h);
    ExpressionCache back;
    EXPECT_EQ(back.DoDataExchange(again, true, false, &h), 0);
    EXPECT_TRUE(back == cache);
  }
}

TEST(ExpressionCache, ProjectFormRoundTripsAndDefaultsConvergenceKeys) {
  Helper h;
  {
    ExpressionCache cache;
    cache.push_back(MakeItem(h, L"S11", true, 5));
    cache.push_back(MakeItem(h, L"Z11", false, 6));
    // This value gets lost on purpose: Z11 is no convergence item, so its settings are not written
    // and the reader supplies the setup's value of 1. The caches still compare equal because such
    // settings are ignored for items that do not converge.
    cache.back().mUseRelativeConvergence = 0;
    io::CBlock setup(L"Setup1");
    // Placed by hand, as writing the cache does not produce these two setup-level keys.
    setup << io::CBlock_named_value(L"UseRelativeConvergence", io::CBlock_value(1));
    setup << io::CBlock_named_value(L"MaxConvergenceDelta", io::CBlock_value(2.5));
    cache.DoDataExchange(setup, false, false, &h);
    const io::CBlock* items = setup.FindBlock(L"ExpressionCache");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    const io::CBlock* plain = items->GetItem(1).AsBlock();
    EXPECT_FALSE(plain->FindNamedValue(L"IsConvergence"));
    EXPECT_FALSE(plain->FindNamedValue(L"MaxConvergeValue"));
    EXPECT_TRUE(items->GetItem(0).AsBlock()->FindNamedValue(L"MaxConvergeValue"));

    ExpressionCache back;
    io::CBlock text;
    // Packing and unpacking sends the values through their serialized form, so the test does not
    // merely hand the same block back.
    ASSERT_EQ(io::CBlock::Unpack(setup.Pack(), text), 0);
    EXPECT_EQ(back.DoDataExchange(text, true, false, &h), 0);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back == cache) << "items, contexts and step settings";
    // The non-convergence item took the cache-level values read from the setup.
    EXPECT_EQ(back[1].mUseRelativeConvergence, 1);
    EXPECT_EQ(back[1].mMaxConvergenceDelta, 2.5);
    // No MaxConvergeValue key was written for this item, so its limit is derived from the delta of
    // 2.5.
    EXPECT_EQ(back[1].mMaxConvergeValue.GetValue(), 2.5);
    EXPECT_EQ(back[1].mMaxConvergeValue.GetUnits(), 90);
    EXPECT_EQ(back[0].mContext->value, 7);
  }
  // Checked after the inner scope has ended, when both caches and their items are destroyed.
  EXPECT_EQ(h.live, 0) << "every context made was deleted";
}

TEST(ExpressionCache, ItemsWithoutTraceIDReplaceTheirTitleOrAreDropped) {
  Helper h;
  io::CBlock setup(L"Setup1");
  io::CBlock items(L"ExpressionCache");
  // The second title equals the first but for case, the third is not a valid name, and the fourth
  // sits in a block with another name to show that block names do not matter.
  const wchar_t* titles[] = {L"S11", L"s11", L"1bad", L"Keep"};
  const wchar_t* exprs[] = {L"first", L"second", L"dropped", L"kept"};
  for (int i = 0; i < 4; ++i) {
    io::CBlock item(i == 3 ? L"AnyName" : L"CacheItem");
    item << io::CBlock_named_value(L"Title", io::CBlock_value(titles[i]));
    item << io::CBlock_named_value(L"Expression", io::CBlock_value(exprs[i]));
    items << item;
  }
  // A plain value among the items has to be skipped without raising a damage status.
  items << io::CBlock_named_value(L"NotABlock", io::CBlock_value(1));
  setup << items;
  ExpressionCache cache;
  EXPECT_EQ(cache.DoDataExchange(setup, true, false, &h), 0);
  ASSERT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache[0].mExpression, AString(L"second")) << "the later of two equal titles";
  // The first S11 took 100 and was then replaced by s11, which took 101. The invalid title is
  // dropped before an id is requested, so the last item gets 102 and not 103.
  EXPECT_EQ(cache[0].mTraceID, 101) << "each read item without an id gets one";
  EXPECT_EQ(cache[1].mExpression, AString(L"kept"));
  EXPECT_EQ(cache[1].mTraceID, 102);
  EXPECT_EQ(cache.FindItem(L"KEEP"), cache.begin() + 1);
}

TEST(ExpressionCache, ScriptFormHasNoTraceIDAndNamesTheReport) {
  Helper h;
  ExpressionCache cache;
  cache.push_back(MakeItem(h, L"S11", true, 5));
  io::CBlock setup(L"Setup1");
  cache.DoDataExchange(setup, false, true, &h);
  const io::CBlock* item = setup.FindBlock(L"ExpressionCache")->FindBlock(L"CacheItem");
  EXPECT_FALSE(item->FindNamedValue(L"TraceID"));
  EXPECT_EQ(item->FindNamedValue(L"ReportType")->GetValue(), io::CBlock_value(L"Modal Solution Data"));
  EXPECT_TRUE(item->FindBlock(L"ExpressionContext"));

  ExpressionCache back;
  EXPECT_EQ(back.DoDataExchange(setup, true, true, &h), 0);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].mReportType, 3u);
  ASSERT_TRUE(back[0].mContext);
  EXPECT_EQ(back[0].mContext->value, 7);
  EXPECT_EQ(back[0].mTraceID, 100) << "a fresh trace id";
  // The item read back has the new id 100 while the written one had 5. Clearing the id of the copy
  // on the right makes it match any, which leaves the other fields to be compared.
  ExpressionCacheItem written = cache[0];
  written.mTraceID = id::invalidID;
  EXPECT_TRUE(back[0] == written);

  // A report type the helper cannot name is reported and not written.
  AssertRecorder asserts;
  // The helper has no name for 8, so the item is still written but without its ReportType key.
  cache[0].mReportType = 8;
  io::CBlock unnamed(L"Setup1");
  cache.DoDataExchange(unnamed, false, true, &h);
  EXPECT_TRUE(asserts.Has("!\"somebody did not implement GetReportName\""));
  EXPECT_FALSE(unnamed.FindBlock(L"ExpressionCache")->FindBlock(L"CacheItem")->FindNamedValue(L"ReportType"));
  // With no helper at all, the script form stops at the assertion on mScriptHelper, whose text is
  // what the recorder is asked for.
  ExpressionCacheItem orphan(nullptr, 0, 1.0);
  io::CBlock b(L"CacheItem");
  orphan.DoDataExchange(b, false, true);
  EXPECT_TRUE(asserts.Has("mScriptHelper"));
}

TEST(ExpressionCache, EqualityIsAsymmetricInTheTraceID) {
  Helper h;
  ExpressionCacheItem a = MakeItem(h, L"S11", true, 5);
  ExpressionCacheItem b = a;
  b.mTraceID = id::invalidID;
  EXPECT_TRUE(a == b) << "an invalid trace id on the right matches any";
  EXPECT_FALSE(b == a) << "the other way round the ids must be equal";
  b.mTraceID = 5;
  // Neither the absolute limit nor the context name takes part in the comparison, so changing both
  // must leave the items equal.
  b.mMaxConvergeValue = Value(9.0, 90);
  b.mContextName = L"ignored";
  EXPECT_TRUE(a == b);
  // The copy has its own clone of the context, so this changes b alone.
  b.mContext->value = 8;
  EXPECT_FALSE(a == b) << "contexts compared through the helper";
  b.mContext->value = 7;
  b.mIsConvergence = false;
  a.mIsConvergence = false;
  // The deltas are now 99 and 0.5. Both flags were cleared first because the flags themselves must
  // still agree.
  a.mMaxConvergenceDelta = 99;
  EXPECT_TRUE(a == b) << "convergence settings count only for convergence items";

  ExpressionCache c1, c2;
  c1.push_back(a);
  c2.push_back(b);
  EXPECT_TRUE(c1 == c2);
  c2.mNumberSolveSteps = 3;
  EXPECT_FALSE(c1 == c2);
  EXPECT_FALSE(c1.ItemsDiffer(c2)) << "ItemsDiffer ignores the step settings";
  c2.push_back(a);
  EXPECT_TRUE(c1.ItemsDiffer(c2));
}

TEST(ExpressionCache, ConvergenceTests) {
  ExpressionCacheItem rel(nullptr, 1, 1.0);
  // The change of 0.02 on 2 is 1 per cent. The next check repeats this on the imaginary axis,
  // where the result would be wrong if only real parts were divided.
  EXPECT_DOUBLE_EQ(rel.GetDelta({2, 0}, {2.02, 0}), 1.0);
  EXPECT_DOUBLE_EQ(rel.GetDelta({0, 1}, {0, 1.01}), 1.0);
  EXPECT_TRUE(rel.IsConverged({100, 0}, {100.5, 0}));
  // A previous value of 0: the relative change is not a number and never converges.
  EXPECT_TRUE(std::isnan(rel.GetDelta({0, 0}, {1, 0})));
  // Even an unchanged value fails here: 0 against 0 divides 0 by 0, and the comparison with the
  // limit is false.
  EXPECT_FALSE(rel.IsConverged({0, 0}, {0, 0}));
  ExpressionCacheItem abs(nullptr, 0, 0.0);
  // An absolute item is judged by this value and not by the delta given to the constructor, which
  // is 0 here.
  abs.mMaxConvergeValue = Value(0.5, 90);
  EXPECT_DOUBLE_EQ(abs.GetDelta({0, 0}, {3, 4}), 5.0);
  // The parts change by 0.3 and 0.4, a distance of 0.5 that just meets the limit. In the next
  // check both change by 0.4, about 0.57, which is beyond it.
  EXPECT_TRUE(abs.IsConverged({1, 1}, {1.3, 1.4}));
  EXPECT_FALSE(abs.IsConverged({1, 1}, {1.4, 1.4}));
}

class FixedValidator : public IExpressionCacheValidator {
public:
  bool IsExpressionValid(const ExpressionCacheItem& item, int) const override { return item.mTitle != L"Bad"; }
};

TEST(ExpressionCache, ValidationPostsEveryFailure) {
  QuorraApp app;
  InitializeKessel(&app);
  ExpressionCache cache;
  ExpressionCacheItem bad(nullptr, 1, 0.0);
  bad.mTitle = L"Bad";
  bad.mExpression = L"x";
  bad.mIsConvergence = true;
  cache.push_back(bad);
  // Its delta is 0 as well, but it is no convergence item, so the delta is not checked and it adds
  // no message.
  ExpressionCacheItem good(nullptr, 1, 0.0);
  good.mTitle = L"Good";
  cache.push_back(good);
  FixedValidator v;
  EXPECT_FALSE(cache.IsValid(L"Setup1", &v));
  const auto& window = app.GetMessageManager()->GetMessageWindow();
  // Both messages come from the one bad item: first its rejected expression, then its delta of 0.
  ASSERT_EQ(window.size(), 2u);
  EXPECT_EQ(window[0].message.GetNumber(), 181);
  EXPECT_EQ(window[0].message.GetHelpId(), 30031);
  EXPECT_EQ(window[0].message.GetArg(0), AString(L"Setup1"));
  EXPECT_EQ(window[0].message.GetArg(1), AString(L"x"));
  EXPECT_EQ(window[1].message.GetNumber(), 182);
  EXPECT_EQ(window[1].message.GetHelpId(), 30032);
  cache[0].mMaxConvergenceDelta = 1;
  // With the delta raised to 1 and no validator to reject the expression, nothing is left to post.
  EXPECT_TRUE(cache.IsValid(L"Setup1", nullptr));
  // Called while app still exists, since app is a local that ends with this test.
  InitializeKessel(nullptr);
}

TEST(ExpressionCache, CopiesCloneContextsAndDamagedValuesAreRefused) {
  Helper h;
  {
    ExpressionCacheItem a = MakeItem(h, L"S11", true, 5);
    ExpressionCacheItem b = a;
    EXPECT_NE(a.mContext, b.mContext);
    EXPECT_EQ(h.live, 2);
    // Self-assignment makes a clone and then deletes the original, so the count is 2 again
    // afterwards.
    b = b;
    EXPECT_EQ(h.live, 2);
    ExpressionCacheItem plain(nullptr, 0, 0);
    // The source has no helper and thus yields no clone, while the old context of b is deleted
    // through the helper b still has at that moment. One context, that of a, remains.
    b = plain;
    EXPECT_EQ(b.mContext, nullptr);
    EXPECT_EQ(h.live, 1);
    std::vector<ExpressionCacheItem> grow;
    for (int i = 0; i < 20; ++i) grow.push_back(a);
    // Twenty copies and the original. Growing the vector moves the items already held, and a
    // moved-from item gives up its context, so regrowth does not upset the count.
    EXPECT_EQ(h.live, 21);
  }
  EXPECT_EQ(h.live, 0);

  io::CBlock item(L"CacheItem");
  // Text where a flag is expected: the status must turn negative and the field must keep its
  // former value. The project form is used, so the missing helper does not matter.
  item << io::CBlock_named_value(L"IsConvergence", io::CBlock_value(L"perhaps"));
  ExpressionCacheItem r(nullptr, 0, 0);
  EXPECT_LT(r.DoDataExchange(item, true, false), 0);
  EXPECT_FALSE(r.mIsConvergence);
}

}  // namespace
