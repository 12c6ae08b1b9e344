/*
 * Exercises an old-to-new ID map, first with pairs entered by hand, then with bodies built by a
 * real geometry manager. The plain tests pin the lookup rules: what an unknown number or name
 * gives, how splits are reported, and what copying and merging keep or replace. The fixture tests
 * copy or split bodies, fill a map from their topology or from the kernel's own record, and check
 * that entity lists remapped through it name the new entities. An AssertRecorder catches reports,
 * so a failed condition is recognised by its text.
 */
#include "geometry3dutils/Geometry3DIDMap.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry3dutils/EntityIDList.h"
#include "geomkernel/EntityPtrLists.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/Assert.h"

namespace {

TEST(CGeometry3DIDMap, LookupFollowsTheKeepFlag) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep unmapped" : "drop unmapped");
    CGeometry3DIDMap map(keep);
    map.AddPartID(1, 11);
    map.AddFaceID(2, 12);
    map.AddEdgeID(3, 13);
    map.AddVertexID(4, 14);
    map.AddFifthID(5, 15);
    // With the keep flag set, this entry separates "mapped to nothing" from "not in the map". A
    // lookup that judged by the value found instead of by the presence of the key would wrongly
    // give back 7.
    map.AddFaceID(7, id::invalidID);
    const int unmapped = keep ? 100 : id::invalidID;

    EXPECT_EQ(map.GetNewPartID(1), 11);
    EXPECT_EQ(map.GetNewFaceID(2), 12);
    EXPECT_EQ(map.GetNewEdgeID(3), 13);
    EXPECT_EQ(map.GetNewVertexID(4), 14);
    EXPECT_EQ(map.GetNewFifthID(5), 15);
    EXPECT_EQ(map.GetNewFaceID(7), id::invalidID);  // an entry to nothing stays nothing
    // Each kind has its own map.
    EXPECT_EQ(map.GetNewPartID(2), keep ? 2 : id::invalidID);
    EXPECT_EQ(map.GetNewFaceID(100), unmapped);

    EXPECT_EQ(map.GetNewEntityID(2, IGeometry3DIDMap::kFaceClass), 12);
    EXPECT_EQ(map.GetNewEntityID(3, IGeometry3DIDMap::kEdgeClass), 13);
    EXPECT_EQ(map.GetNewEntityID(4, IGeometry3DIDMap::kVertexClass), 14);
    AssertRecorder rec;
    // Class 3 lies outside the entity classes 0 to 2. The call is reported and then follows the
    // rule for unmapped numbers: 100 when keeping, id::invalidID when dropping.
    EXPECT_EQ(map.GetNewEntityID(100, 3), unmapped);
    EXPECT_TRUE(rec.Has("0"));
  }
}

TEST(CGeometry3DIDMap, NamesSplitsAndTransforms) {
  CGeometry3DIDMap map(false);
  map.AddFirstName(L"Box1", L"Box1_1");
  map.AddSecondName(L"CS1", L"CS2");
  EXPECT_EQ(map.GetNewFirstName(L"Box1"), AString(L"Box1_1"));
  // Names do not follow the drop flag. An unknown name comes back unchanged even from a map that
  // turns unknown numbers into id::invalidID.
  EXPECT_EQ(map.GetNewFirstName(L"Box2"), AString(L"Box2"));
  EXPECT_EQ(map.GetNewSecondName(L"CS1"), AString(L"CS2"));
  // "Box1" was entered as a first name only, so the second-name lookup does not find it. The two
  // name maps are separate.
  EXPECT_EQ(map.GetNewSecondName(L"Box1"), AString(L"Box1"));

  EXPECT_FALSE(map.HasSplitEntities(IGeometry3DIDMap::kEdgeClass));
  map.AddSplitEdge(8, {11, 12});
  EXPECT_TRUE(map.HasSplitEntities(IGeometry3DIDMap::kEdgeClass));
  EXPECT_FALSE(map.HasSplitEntities(IGeometry3DIDMap::kFaceClass));
  // The vector starts with a value to show both outcomes: a failed lookup leaves {1} alone, and a
  // successful one replaces it with {11, 12} instead of appending.
  std::vector<int> pieces = {1};
  EXPECT_FALSE(map.GetNewIDs(pieces, 9));
  EXPECT_EQ(pieces, std::vector<int>{1});
  EXPECT_TRUE(map.GetNewIDs(pieces, 8));
  EXPECT_EQ(pieces, (std::vector<int>{11, 12}));

  const CTransf3D shifted = CTransf3D::Translation({1, 2, 3});
  map.SetLocalCSTransform(5, shifted);
  CTransf3D out = CTransf3D::Translation({9, 9, 9});
  // The returned reference is the caller's own `out`, not an entry inside the map.
  EXPECT_EQ(&map.GetLocalCSTransform(5, out), &out);
  EXPECT_EQ(out, shifted);

  AssertRecorder rec;
  // Asking for an unknown coordinate system is reported, overwrites `out` with a default
  // transform, and leaves an entry for 6 in the map although the lookup is const. Code that counts
  // the transforms afterwards sees that entry.
  map.GetLocalCSTransform(6, out);
  EXPECT_TRUE(rec.Has("m_localCSTransformMap.find(newID) != m_localCSTransformMap.end()"));
  EXPECT_EQ(out, CTransf3D());
  EXPECT_EQ(map.GetLocalCSTransformMap().count(6), 1u);
}

TEST(CGeometry3DIDMap, CopyAndMerge) {
  CGeometry3DIDMap source(true);
  source.AddPartID(1, 10);
  source.AddFaceID(3, 30);
  source.AddEdgeID(4, 40);
  source.AddVertexID(5, 50);
  source.AddFifthID(6, 60);
  source.AddSplitEdge(4, {41, 42});
  source.AddFirstName(L"a", L"b");
  source.AddSecondName(L"c", L"d");
  source.SetLocalCSTransform(7, CTransf3D::Translation({1, 0, 0}));

  // The target starts with the opposite flag and entries of its own, so that each kind of data
  // shows whether CopyFrom replaces it, adds to it or leaves it alone.
  CGeometry3DIDMap target(false);
  target.AddFaceID(99, 990);
  target.AddSecondName(L"c", L"kept");
  target.SetLocalCSTransform(8, CTransf3D::Translation({0, 1, 0}));
  target.CopyFrom(&source);
  EXPECT_EQ(target.GetNewPartID(1), 10);
  EXPECT_EQ(target.GetNewFaceID(3), 30);
  EXPECT_EQ(target.GetNewFaceID(99), id::invalidID);  // replaced, and the flag is not copied
  EXPECT_EQ(target.GetNewEdgeID(4), 40);
  EXPECT_EQ(target.GetNewVertexID(5), 50);
  EXPECT_EQ(target.GetNewFifthID(6), 60);
  EXPECT_TRUE(target.HasSplitEntities(IGeometry3DIDMap::kEdgeClass));
  EXPECT_EQ(target.GetNewFirstName(L"a"), AString(L"b"));
  // Both maps hold "c", and the target's own value wins. Second names are not overwritten by the
  // copy, unlike the face entries above.
  EXPECT_EQ(target.GetNewSecondName(L"c"), AString(L"kept"));
  // Local transforms stay with the target: its 8 is still there and the source's 7 did not come
  // across.
  EXPECT_EQ(target.GetLocalCSTransformMap().size(), 1u);
  EXPECT_EQ(target.GetLocalCSTransformMap().count(8), 1u);

  // Copying a map onto itself must keep its entries. An implementation that clears the target
  // before reading the source would lose 3 -> 30 here.
  target.CopyFrom(&target);
  EXPECT_EQ(target.GetNewFaceID(3), 30);

  CGeometry3DIDMap a(false), b(false);
  a.AddFaceID(3, 31);
  a.AddFaceID(4, 40);
  b.AddFaceID(3, 30);
  // On a shared key the incoming entry wins, so 3 goes from 31 to 30, while key 4, held only by
  // the receiver, survives.
  a.MergeFrom(&b);
  EXPECT_EQ(a.GetFaceIDMap(), (CGeometry3DIDMap::IDMap{{3, 30}, {4, 40}}));
}

TEST(CGeometry3DIDMap, MapAllIDsToThemselves) {
  CGeometry3DIDMap empty(false);
  EXPECT_EQ(empty.MapAllIDsToThemselves(), id::invalidID);

  CGeometry3DIDMap map(false);
  map.AddPartID(3, 30);
  map.AddFifthID(17, 1);
  map.AddVertexID(-5, 2);
  // The result is the largest old number over all kinds: of the keys 3, 17 and -5 it is 17. The
  // former target 30 does not count, because only keys are considered.
  EXPECT_EQ(map.MapAllIDsToThemselves(), 17);
  EXPECT_EQ(map.GetNewPartID(3), 3);
  EXPECT_EQ(map.GetNewFifthID(17), 17);
  EXPECT_EQ(map.GetNewVertexID(-5), -5);
}

// Real bodies of the geometry kernel.
class CGeometry3DIDMapOnKernel : public testing::Test {
protected:
  // Members are initialised in declaration order, and the next two are obtained from this one, so
  // it has to stay first.
  std::unique_ptr<IGeometryManager> mgr = CreateGeometryManager();
  IGeomOperationsManager* ops = mgr->GetOperationsManager();
  IGeometryModel* model = mgr->GetGeometryModel(nullptr);

  // List cannot be deduced from the getter's type, so callers name it, as in IDs<CFacePtrList>.
  // The getter fills a plain vector of pointers, which means List must be usable as that vector.
  template <class List>
  std::vector<std::int32_t> IDs(const IBody* body, void (IBody::*get)(std::vector<typename List::value_type>&) const) {
    List list;
    (body->*get)(list);
    return list.GetIDs();
  }
};

TEST_F(CGeometry3DIDMapOnKernel, TopologyMatchOfACopyPairsEntitiesByKernelOrder) {
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box1", {0, 0, 0}, {1, 2, 3});
  // The kernel fills this record while duplicating. It serves below as an independent check on the
  // pairs found by topology alone.
  CKernelIDMap kernelMap;
  const std::int32_t copy = ops->DuplicatePart(box, L"Box2", &kernelMap);
  ASSERT_NE(copy, id::invalidID);

  AssertRecorder rec;
  CGeometry3DIDMap map(false);
  map.AddTopologyMatch(model->GetBody(box), model->GetBody(copy));
  EXPECT_EQ(rec.Count(), 0u);
  EXPECT_EQ(map.GetPartIDMap(), (CGeometry3DIDMap::IDMap{{box, copy}}));

  const IBody* oldBody = model->GetBody(box);
  const IBody* newBody = model->GetBody(copy);
  const auto oldFaces = IDs<CFacePtrList>(oldBody, &IBody::GetFaces);
  const auto newFaces = IDs<CFacePtrList>(newBody, &IBody::GetFaces);
  ASSERT_EQ(oldFaces.size(), 6u);
  // Pairing goes by position: the i-th face of the old body belongs to the i-th face of the new
  // one. It relies on both bodies listing their faces in the same order.
  for (size_t i = 0; i < oldFaces.size(); ++i) EXPECT_EQ(map.GetNewFaceID(oldFaces[i]), newFaces[i]);
  EXPECT_EQ(map.GetEdgeIDMap().size(), 12u);
  EXPECT_EQ(map.GetVertexIDMap().size(), 8u);

  // The kernel's own record of the copy agrees entity by entity.
  EXPECT_EQ(map.GetFaceIDMap(), CGeometry3DIDMap::IDMap(kernelMap.faces.begin(), kernelMap.faces.end()));
  EXPECT_EQ(map.GetEdgeIDMap(), CGeometry3DIDMap::IDMap(kernelMap.edges.begin(), kernelMap.edges.end()));
  EXPECT_EQ(map.GetVertexIDMap(), CGeometry3DIDMap::IDMap(kernelMap.vertices.begin(), kernelMap.vertices.end()));

  // A boundary on the original follows to the copy.
  CEntityIDList list;
  list.AddBodyID(box);
  list.AddFaceID(oldFaces[2]);
  list.AddEntityID(CObjObjEntityID(box, box));
  // This map drops unknown numbers, so one missed entity would turn into id::invalidID and the
  // comparison below would fail. The object pair holds the body number twice, and both halves have
  // to change.
  list.RemapIDs(&map);
  CEntityIDList expected;
  expected.AddBodyID(copy);
  expected.AddFaceID(newFaces[2]);
  expected.AddEntityID(CObjObjEntityID(copy, copy));
  EXPECT_TRUE(list.IsEqual(&expected));

  // Matching the same pair again reports the duplicate entries.
  map.AddTopologyMatch(oldBody, newBody);
  EXPECT_TRUE(rec.Has("m_partIDMap.find(oldBody->GetID()) == m_partIDMap.end()"));
  EXPECT_TRUE(rec.Has("oldNewMap.find(oldEnt->GetID()) == oldNewMap.end()"));
}

TEST_F(CGeometry3DIDMapOnKernel, OldBodyWithoutIDStillMapsItsEntities) {
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box1", {0, 0, 0}, {1, 1, 1});
  IKernelOperations* kernel = mgr->GetKernelOperations();
  IBody* freeCopy = kernel->CopyBody(model->GetBody(box), nullptr, -1);
  ASSERT_NE(freeCopy, nullptr);
  // Clearing the ID leaves a body that has faces to pair but no number of its own to use as a key.
  // The part entry is then left out, while the six faces are still mapped.
  freeCopy->SetID(id::invalidID);
  CGeometry3DIDMap map(false);
  map.AddTopologyMatch(freeCopy, model->GetBody(box));
  EXPECT_TRUE(map.GetPartIDMap().empty());
  EXPECT_EQ(map.GetFaceIDMap().size(), 6u);
  freeCopy->Discard();
}

TEST_F(CGeometry3DIDMapOnKernel, MismatchedBodiesAreReported) {
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box1", {0, 0, 0}, {1, 1, 1});
  const std::int32_t cyl = testmodels::MakeCylinder(*mgr, L"Cyl", {5, 0, 0}, 1, 2);
  AssertRecorder rec;
  // The answer is true although the shapes differ; the mismatch shows in the report.
  EXPECT_TRUE(AssertTopologyMatch(model->GetBody(box), model->GetBody(cyl)));
  EXPECT_TRUE(rec.Has("oldTop == newTop"));
  // Without the reset, the report from the direct check above would satisfy the next expectation
  // even if AddTopologyMatch made none.
  rec.Reset();
  CGeometry3DIDMap map(false);
  map.AddTopologyMatch(model->GetBody(box), model->GetBody(cyl));
  EXPECT_TRUE(rec.Has("oldTop == newTop"));
  EXPECT_TRUE(rec.Has("oldEntities.size() == newEntities.size()"));
  // Pairs as far as the shorter list goes.
  EXPECT_EQ(map.GetFaceIDMap().size(), 3u);

  rec.Reset();
  map.AddTopologyMatch(nullptr, model->GetBody(box));
  // Exactly one report means that the call stops at the missing body and does not go on to compare
  // topologies or entities.
  EXPECT_EQ(rec.Count(), 1u);
}

TEST_F(CGeometry3DIDMapOnKernel, SplitEdgesReachTheBoundaryLists) {
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box1", {-1, 0, 0}, {2, 1, 1});
  std::vector<std::int32_t> edges;
  model->GetBody(box)->GetEdgeIDs(edges);
  // An edge along x crosses the plane x = 0 and is cut in two.
  std::int32_t crossing = id::invalidID, kept = id::invalidID;
  for (std::int32_t e : edges) {
    CPos3D a, b;
    model->GetEdge(e)->GetStartPoint(a);
    model->GetEdge(e)->GetEndPoint(b);
    // Edges of the box run along the axes, so only those along x have ends more than 1 apart in x.
    // The others have equal x at both ends, and one on the positive side is taken. The last match
    // of each kind wins.
    if (std::fabs(a.x - b.x) > 1) crossing = e;
    else if (a.x > 0.5) kept = e;
  }
  ASSERT_NE(crossing, id::invalidID);
  ASSERT_NE(kept, id::invalidID);

  CKernelIDMap kernelMap;
  std::vector<std::int32_t> newParts;
  ASSERT_TRUE(ops->SplitParts({box}, 1, 0, false, &newParts, &kernelMap));
  // Keeping unknown numbers lets the untouched edge survive the remapping whether or not the
  // kernel's record lists it.
  CGeometry3DIDMap map(true);
  map.AddKernelIDMap(kernelMap);
  ASSERT_TRUE(map.HasSplitEntities(IGeometry3DIDMap::kEdgeClass));
  std::vector<int> pieces;
  ASSERT_TRUE(map.GetNewIDs(pieces, crossing));
  ASSERT_EQ(pieces.size(), 2u);

  CEntityIDList list;
  list.AddEdgeID(crossing);
  list.AddEdgeID(kept);
  list.RemapIDsAfterGeometryIDChange(&map, true);
  std::vector<int> after;
  for (const auto& id : list) after.push_back(id->GetID());
  // The crossing edge went in first, yet its pieces come out after the kept edge and its old
  // number is gone. Two entries have become three.
  EXPECT_EQ(after, (std::vector<int>{kept, pieces[0], pieces[1]}));
  // Both pieces are edges of the model, in different parts.
  EXPECT_NE(model->GetBodyIDOfEdge(pieces[0]), model->GetBodyIDOfEdge(pieces[1]));
}

}  // namespace
