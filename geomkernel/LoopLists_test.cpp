#include "geomkernel/LoopLists.h"

#include <gtest/gtest.h>

#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"

namespace {

// The top face of the board's substrate: a rectangle with the drilled hole.
KernelRef_T<IFace> FaceWithHole(IGeometryManager& mgr, std::int32_t substrate) {
  IGeometryModel* model = mgr.GetGeometryModel(nullptr);
  std::vector<std::int32_t> faces;
  model->GetBody(substrate)->GetFaceIDs(faces);
  for (std::int32_t f : faces) {
    KernelRef_T<IFace> face = model->GetFace(f);
    CVec3D n;
    CLoopList loops;
    face->GetLoops(loops);
    if (face->IsPlanar(&n) && n.z > 0.5 && loops.size() == 2) return face;
  }
  return {};
}

TEST(FaceLoopWalkers, LoopsAndCoedgesOfAFaceWithAHole) {
  auto mgr = CreateGeometryManager();
  const testmodels::CLayeredBoard board = testmodels::MakeLayeredBoard(*mgr);
  KernelRef_T<IFace> face = FaceWithHole(*mgr, board.substrate);
  ASSERT_FALSE(face.IsNull());
  IGeometryModel* model = mgr->GetGeometryModel(nullptr);

  CLoopList loops;
  face->GetLoops(loops);
  ASSERT_EQ(loops.size(), 2u);
  // The outer boundary first, then the hole.
  EXPECT_TRUE(loops[0]->IsOuter());
  EXPECT_FALSE(loops[1]->IsOuter());
  const std::vector<std::int32_t> loopIDs = loops.GetIDs();
  ASSERT_EQ(loopIDs.size(), 2u);
  for (size_t i = 0; i < loops.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(loopIDs[i], loops[i]->GetID());
    EXPECT_EQ(model->GetEntityKind(loopIDs[i]), k_LoopEntity);
    EXPECT_EQ(loops[i]->GetFaceID(), face->GetID());

    CCoedgeList coedges;
    loops[i]->GetCoedges(coedges);
    ASSERT_FALSE(coedges.empty());
    EXPECT_EQ(coedges.size(), i == 0 ? 4u : 1u);  // a rectangle; one circle
    const std::vector<std::int32_t> ids = coedges.GetIDs();
    ASSERT_EQ(ids.size(), coedges.size());
    // In order around the loop: each coedge starts where the one before ends.
    for (size_t k = 0; k < coedges.size(); ++k) {
      EXPECT_EQ(ids[k], coedges[k]->GetID());
      EXPECT_EQ(coedges[k]->GetLoopID(), loopIDs[i]);
      EXPECT_EQ(model->GetEntityKind(ids[k]), k_CoEdgeEntity);
      const ICoEdge* next = coedges[(k + 1) % coedges.size()];
      EXPECT_EQ(coedges[k]->GetEndVertexID(), next->GetStartVertexID());
    }
  }
}

TEST(FaceLoopWalkers, EmptyListsAndNullElements) {
  CLoopList noLoops;
  EXPECT_TRUE(noLoops.GetIDs().empty());

  auto mgr = CreateGeometryManager();
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {0, 0, 0}, {1, 1, 1});
  std::vector<std::int32_t> faces;
  mgr->GetGeometryModel(nullptr)->GetBody(box)->GetFaceIDs(faces);
  CLoopList loops;
  mgr->GetGeometryModel(nullptr)->GetFace(faces[0])->GetLoops(loops);
  ASSERT_EQ(loops.size(), 1u);
  CCoedgeList coedges;
  loops[0]->GetCoedges(coedges);
  ASSERT_EQ(coedges.size(), 4u);
  const std::vector<std::int32_t> all = coedges.GetIDs();

  // A null in the middle is reported and left out; the order stays.
  coedges.insert(coedges.begin() + 2, nullptr);
  AssertRecorder asserts;
  const std::vector<std::int32_t> ids = coedges.GetIDs();
  EXPECT_EQ(ids, all);
  EXPECT_EQ(asserts.Conditions(), (std::vector<std::string>{"currCoedge"}));
  loops.push_back(nullptr);
  EXPECT_EQ(loops.GetIDs().size(), 1u);
  EXPECT_TRUE(asserts.Has("currLoop"));
  // Destruction releases every real handle and skips the nulls (ASan and the
  // kernel's lease count would catch a leak or a double release).
}

}  // namespace
