/*
 * Checks how eight topology counts of a body are matched, filled from the kernel and carried
 * through a block, and how two facet tolerances are compared and exchanged. Count arguments run
 * lumps, shells, faces, wires, loops, coedges, edges, vertices, the order in which the round trip
 * test lists its keys. The exchange tests read both good and damaged blocks and check that damage
 * leaves the target as it was.
 */
#include "geomkernel/BodyTopology.h"

#include <gtest/gtest.h>

#include "geomkernel/FacetTolerances.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/Assert.h"

namespace {

TEST(CBodyTopology, MatchesTreatsZeroAsAnyOnlyForOptionalCounts) {
  // The zeros stand for lumps, shells, wires, loops and coedges and accept what the other side
  // holds; 6 faces, 12 edges and 8 vertices are compared.
  const CBodyTopology boxLike(0, 0, 6, 0, 0, 0, 12, 8);
  struct Case {
    const char* what;
    CBodyTopology other;
    bool matches;
  } cases[] = {
      {"cube", {1, 1, 6, 0, 6, 24, 12, 8}, true},
      {"two lumps, odd wire count", {2, 3, 6, 4, 9, 30, 12, 8}, true},
      {"one face fewer", {1, 1, 5, 0, 6, 24, 12, 8}, false},
      {"one edge more", {1, 1, 6, 0, 6, 24, 13, 8}, false},
      {"one vertex fewer", {1, 1, 6, 0, 6, 24, 12, 7}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(boxLike.Matches(c.other), c.matches);
  }
  // Non-zero optional counts must be equal.
  const CBodyTopology exact(1, 1, 6, 0, 6, 24, 12, 8);
  EXPECT_TRUE(exact.Matches(CBodyTopology(1, 1, 6, 0, 6, 24, 12, 8)));
  EXPECT_FALSE(exact.Matches(CBodyTopology(2, 1, 6, 0, 6, 24, 12, 8)));
  EXPECT_FALSE(exact.Matches(CBodyTopology(1, 1, 6, 0, 6, 23, 12, 8)));
  // 0 in the other topology is not a wildcard.
  EXPECT_FALSE(exact.Matches(boxLike));
}

TEST(CBodyTopology, UnsetMatchesOnlyUnset) {
  const CBodyTopology unset;
  // Unset is -1, not 0, so it cannot be taken for the wildcard of an optional count.
  EXPECT_EQ(unset.GetNumFaces(), -1);
  EXPECT_FALSE(unset.Matches(CBodyTopology(1, 1, 6, 0, 6, 24, 12, 8)));
  EXPECT_TRUE(unset.Matches(CBodyTopology()));
}

TEST(CBodyTopology, FillWithoutBodyReportsAndZeroes) {
  AssertRecorder rec;
  CBodyTopology t;
  t.Fill(nullptr);
  EXPECT_TRUE(rec.Has("0"));
  EXPECT_EQ(t, CBodyTopology(0, 0, 0, 0, 0, 0, 0, 0));
}

TEST(CBodyTopology, FillTakesTheKernelCounts) {
  std::unique_ptr<IGeometryManager> mgr = CreateGeometryManager();
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {0, 0, 0}, {1, 2, 3});
  const std::int32_t sheet = testmodels::MakeRectangle(*mgr, L"Sheet", {5, 0, 0}, 1, 1);
  IGeometryModel* model = mgr->GetGeometryModel(nullptr);
  CBodyTopology t;
  t.Fill(model->GetBody(box));
  // Each of the 6 faces has one loop of 4 coedges, which gives 24; each edge is shared by two
  // faces, which gives 12.
  EXPECT_EQ(t, CBodyTopology(1, 1, 6, 0, 6, 24, 12, 8));
  EXPECT_TRUE(CBodyTopology(0, 0, 6, 0, 0, 0, 12, 8).Matches(t));
  t.Fill(model->GetBody(sheet));
  EXPECT_EQ(t.GetNumFaces(), 1);
  EXPECT_EQ(t.GetNumEdges(), 4);
  EXPECT_EQ(t.GetNumVertices(), 4);
}

TEST(CBodyTopology, BlockRoundTripAndDamage) {
  // Eight different values, so a count stored under the wrong key shows up in the comparison.
  const CBodyTopology t(1, 2, 6, 3, 7, 24, 12, 8);
  io::CBlock parent(L"Parent");
  ASSERT_TRUE(t.WriteInto(parent));
  const io::CBlock* b = parent.FindBlock(L"BodyTopology");
  ASSERT_NE(b, nullptr);
  const char* keys[] = {"NumLumps", "NumShells", "NumFaces", "NumWires", "NumLoops", "NumCoedges", "NumEdges", "NumVertices"};
  ASSERT_EQ(b->size(), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(b->GetItem(i).GetName(), AString(keys[i]));

  CBodyTopology back;
  ASSERT_EQ(back.Unpack(t.Pack()), 0);
  EXPECT_EQ(back, t);

  // A damaged count gives a negative result and leaves the object whole.
  io::CBlock damaged(*b);
  // The good value is removed first, so that the text is the only NumEdges in the block.
  damaged.RemoveItems(L"NumEdges");
  damaged << io::CBlock_named_value(L"NumEdges", io::CBlock_value(L"twelve"));
  CBodyTopology target(0, 0, 1, 0, 0, 0, 1, 1);
  EXPECT_LT(target.Read(damaged), 0);
  EXPECT_EQ(target, CBodyTopology(0, 0, 1, 0, 0, 0, 1, 1));

  // A missing count is not damage: reported as 2, the rest is read.
  io::CBlock partial(*b);
  partial.RemoveItems(L"NumLumps");
  CBodyTopology p;
  EXPECT_EQ(p.Read(partial), io::k_Missing);
  // NumLumps keeps the -1 that p started with.
  EXPECT_EQ(p, CBodyTopology(-1, 2, 6, 3, 7, 24, 12, 8));
}

TEST(CFacetTolerances, EqualityIsRelativeWithoutAbsoluteSlack) {
  const CFacetTolerances& def = CFacetTolerances::GetDefaultFacetTolerances();
  EXPECT_EQ(&def, &CFacetTolerances::GetDefaultFacetTolerances());
  EXPECT_EQ(def.SurfaceTol, 0.0);
  EXPECT_EQ(def.NormalTol, 15.0);
  // The difference of 1e-13 is about 7e-15 of 15, well inside the relative 1e-11. Below, 1e-12
  // against 0 gets no slack, and 0.001 is about 7e-5 of 15.
  EXPECT_TRUE(def == CFacetTolerances(0, 15.0000000000001));
  EXPECT_FALSE(def == CFacetTolerances(1e-12, 15));
  EXPECT_FALSE(def == CFacetTolerances(0, 15.001));
}

TEST(CFacetTolerances, ExchangesItsKeysInTheCallersBlock) {
  io::CBlock b(L"Owner");
  CFacetTolerances t(0.25, 10);
  EXPECT_EQ(t.DoDataExchange(b, false), 0);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b.GetItem(0).GetName(), AString(L"SurfaceTol"));
  EXPECT_EQ(b.GetItem(1).GetName(), AString(L"NormalTol"));

  // Starts from other values than those written, so both results must come from the block.
  CFacetTolerances back(0, 15);
  EXPECT_EQ(back.DoDataExchange(b, true), 0);
  EXPECT_EQ(back.SurfaceTol, 0.25);
  EXPECT_EQ(back.NormalTol, 10.0);

  io::CBlock bad(L"Owner");
  bad << io::CBlock_named_value(L"SurfaceTol", io::CBlock_value(0.5));
  // SurfaceTol is readable and exchanged first, so an unchanged 1.0 shows that a half-read pair is
  // not stored.
  bad << io::CBlock_named_value(L"NormalTol", io::CBlock_value(L"steep"));
  CFacetTolerances kept(1, 2);
  EXPECT_LT(kept.DoDataExchange(bad, true), 0);
  EXPECT_EQ(kept.SurfaceTol, 1.0);
  EXPECT_EQ(kept.NormalTol, 2.0);
}

}  // namespace
