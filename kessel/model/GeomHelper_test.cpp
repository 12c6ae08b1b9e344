/*
 * Checks the helper against small models that each test builds in its own geometry manager. The
 * fixture gives direct access to the manager, model and topology, so expected values are taken
 * from the kernel's own numbering and order instead of fixed numbers. Output lists and parameters
 * often start with a marker such as -1 or -5, which shows whether a query empties, appends to or
 * leaves alone what it was given. The last test runs without the fixture, on a helper with a null
 * manager.
 */
#include "kessel/model/GeomHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry3dutils/EntityIDList.h"
#include "geomkernel/GeometryPosition.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/Assert.h"

namespace {

// Members are initialised in declaration order, so mgr must stay first: the pointers and the
// helper are made from it. Destruction runs in reverse, so the manager also outlives the helper
// that points to it.
class CGeomHelperTest : public testing::Test {
protected:
  std::unique_ptr<IGeometryManager> mgr = CreateGeometryManager();
  IGeomOperationsManager* ops = mgr->GetOperationsManager();
  // Asked with null variable values, as the helper does, so both look at the same variation of the
  // model.
  IGeometryModel* model = mgr->GetGeometryModel(nullptr);
  IGeomTopology* topo = mgr->GetTopology(nullptr);
  CGeomHelper helper{mgr.get(), nullptr};

  // Uses the same topology call as the helper, so an index such as Faces(b)[0] matches the
  // helper's own face order.
  std::vector<std::int32_t> Faces(std::int32_t body) {
    std::vector<std::int32_t> f;
    topo->GetFaceIDs(body, f);
    return f;
  }
  std::vector<std::int32_t> Edges(std::int32_t body) {
    std::vector<std::int32_t> e;
    // The body must exist, since the result of GetBody is dereferenced directly.
    model->GetBody(body)->GetEdgeIDs(e);
    return e;
  }
  // Finds a face by the direction of its normal. The sign matters: {0, 0, 1} and {0, 0, -1} pick
  // opposite faces of a box. The first match wins.
  std::int32_t FaceWithNormal(std::int32_t body, const CVec3D& n) {
    for (std::int32_t f : Faces(body)) {
      CVec3D m;
      if (topo->GetFacePlane(f, m) && m.IsEqual(n, 1e-9)) return f;
    }
    return id::invalidID;
  }
};

TEST_F(CGeomHelperTest, NamesAndParts) {
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box1", {0, 0, 0}, {1, 1, 1});
  const std::int32_t sheet = testmodels::MakeRectangle(*mgr, L"Sheet1", {3, 0, 0}, 1, 1);
  const std::int32_t wire = testmodels::MakePolyline(*mgr, L"Line1", {{5, 0, 0}, {6, 0, 0}});
  EXPECT_EQ(helper.GetBodyName(box), AString(L"Box1"));
  // A number that no part has gives the empty name.
  EXPECT_EQ(helper.GetBodyName(12345), AString());
  EXPECT_EQ(helper.GetBodyIDByName(L"Sheet1"), sheet);
  // Names compare with case: "sheet1" does not find "Sheet1".
  EXPECT_EQ(helper.GetBodyIDByName(L"sheet1"), id::invalidID);
  EXPECT_EQ(helper.GetBodyIDByName(L""), id::invalidID);
  EXPECT_TRUE(helper.IsValidBodyID(box));
  // A face's number is not accepted as a body's.
  EXPECT_FALSE(helper.IsValidBodyID(Faces(box)[0]));
  EXPECT_EQ(helper.GetBodyIDOfFace(Faces(box)[3]), box);

  EXPECT_TRUE(helper.IsModelPart(box));
  // Flagging the wire also matters further down, where it must not take a material in either mode.
  ops->GetPart(wire)->SetFlags(k_PartNonModel);
  EXPECT_FALSE(helper.IsModelPart(wire));
  EXPECT_FALSE(helper.IsModelPart(12345));

  // Mode 2 (3-D): solids take materials; otherwise sheets do.
  std::vector<std::int32_t> ids = {-5};
  helper.GetMaterialPartIDs(ids, false);
  // The -5 survives because the query appends. The sheet is missing since mode 2 takes only
  // solids, and the wire is flagged as non-model.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{-5, box}));
  mgr->SetMode(1);
  ids.clear();
  helper.GetMaterialPartIDs(ids, true);
  // After the change of mode the same parts give the sheet instead of the box, this time with the
  // part's own test switched on.
  EXPECT_EQ(ids, std::vector<std::int32_t>{sheet});
  EXPECT_FALSE(helper.CanTakeMaterial(nullptr, false));
  EXPECT_FALSE(helper.CanTakeMaterial(ops->GetPart(wire), false));

  ids = {-5};
  helper.GetSheetBodyIDs(ids);
  // Here the -5 is gone: this query empties the list first.
  EXPECT_EQ(ids, std::vector<std::int32_t>{sheet});
}

TEST_F(CGeomHelperTest, EntityListsToNumbers) {
  const std::int32_t b1 = testmodels::MakeBox(*mgr, L"B1", {0, 0, 0}, {1, 1, 1});
  const std::int32_t b2 = testmodels::MakeBox(*mgr, L"B2", {3, 0, 0}, {1, 1, 1});
  const std::vector<std::int32_t> f1 = Faces(b1), f2 = Faces(b2);
  const std::int32_t face9 = f2[4];

  CEntityIDList list;
  list.AddBodyID(b1);
  list.AddFaceID(face9);
  list.AddBodyID(b2);
  list.AddBodyID(777);  // not in the model
  std::vector<std::int32_t> faces = {-1};
  // Trace: B1 gives f1; face9 is appended; B2 is inserted in front, giving f2, f1, face9; 777 is
  // passed over. face9 belongs to B2 and so appears twice, and the -1 is cleared.
  helper.GetFaceIDsOfEntityList(faces, list);
  std::vector<std::int32_t> expected(f2);
  expected.insert(expected.end(), f1.begin(), f1.end());
  expected.push_back(face9);
  EXPECT_EQ(faces, expected);

  CEntityIDList twoFaces;
  twoFaces.AddFaceID(f1[0]);
  twoFaces.AddFaceID(f1[1]);
  twoFaces.AddEdgeID(Edges(b2)[0]);
  twoFaces.AddPlaneID(1);
  std::vector<std::int32_t> bodies;
  helper.GetBodyIDsOfEntityList(bodies, twoFaces);
  // One entry per usable ID: both faces give b1, the edge gives b2, and the plane adds nothing.
  EXPECT_EQ(bodies, (std::vector<std::int32_t>{b1, b1, b2}));

  CEntityIDList mixed;
  mixed.AddBodyID(b1);
  mixed.AddFaceID(f2[0]);
  mixed.AddEdgeID(Edges(b2)[5]);
  std::vector<std::int32_t> vertices;
  model->GetBody(b2)->GetVertexIDs(vertices);
  mixed.AddVertexID(vertices[0]);
  std::vector<std::int32_t> edges;
  // The body's edges come first, then those of the face, then the single edge, following the list.
  // Edge 5 of B2 would be repeated if it also bounds the face.
  helper.GetEdgeIDsOfEntityList(edges, mixed);
  std::vector<std::int32_t> faceEdges;
  topo->GetEdgeIDsOfFace(f2[0], faceEdges);
  std::vector<std::int32_t> expectedEdges = Edges(b1);
  expectedEdges.insert(expectedEdges.end(), faceEdges.begin(), faceEdges.end());
  expectedEdges.push_back(Edges(b2)[5]);
  EXPECT_EQ(edges, expectedEdges);  // the vertex adds nothing

  EXPECT_EQ(helper.GetFirstFaceIDOfEntityList(CEntityIDList()), id::invalidID);
  // The list starts with B1, so its first face is returned and the later entries play no part.
  EXPECT_EQ(helper.GetFirstFaceIDOfEntityList(list), f1[0]);
  CEntityIDList byVertex;
  byVertex.AddVertexID(vertices[0]);
  // A vertex leads to its body and then to that body's first face, whether or not the vertex lies
  // on that face.
  EXPECT_EQ(helper.GetFirstFaceIDOfEntityList(byVertex), f2[0]);
  CEntityIDList byPlane;
  byPlane.AddPlaneID(1);
  byPlane.AddFaceID(f1[0]);
  // The plane in first place ends the search even though a usable face follows.
  EXPECT_EQ(helper.GetFirstFaceIDOfEntityList(byPlane), id::invalidID);
}

// The x range of A is 0..1 and that of B is 1.5..2.5, a gap of 0.5. The tolerances are chosen on
// both sides of that gap.
TEST_F(CGeomHelperTest, BoxesOfBodiesAndFaces) {
  const std::int32_t a = testmodels::MakeBox(*mgr, L"A", {0, 0, 0}, {1, 1, 1});
  const std::int32_t b = testmodels::MakeBox(*mgr, L"B", {1.5, 0, 0}, {1, 1, 1});
  const std::int32_t c = testmodels::MakeBox(*mgr, L"C", {0.5, 0.5, 0.5}, {1, 1, 1});
  const std::int32_t d = testmodels::MakeBox(*mgr, L"D", {0, 0, -3}, {1, 1, 1});
  EXPECT_FALSE(helper.AreBodyBoxesSeparated(a, c, 0));  // overlap on every axis
  EXPECT_FALSE(helper.AreBodyBoxesSeparated(a, b, 1));  // 0.5 apart, tolerance 1
  EXPECT_TRUE(helper.AreBodyBoxesSeparated(a, b, 0.1));
  // Swapping the bodies exercises the "below" branch where the line before used "above".
  EXPECT_TRUE(helper.AreBodyBoxesSeparated(b, a, 0.1));
  EXPECT_TRUE(helper.AreBodyBoxesSeparated(a, d, 1));   // 2 apart below
  // A missing body is reported as not separated, even with tolerance 0.
  EXPECT_FALSE(helper.AreBodyBoxesSeparated(a, 999, 0));

  const std::int32_t aRight = FaceWithNormal(a, {1, 0, 0});
  const std::int32_t bLeft = FaceWithNormal(b, {-1, 0, 0});
  // The two faces are flat at x = 1 and x = 1.5, so 0.4 lies below the gap and 0.6 above it.
  EXPECT_TRUE(helper.AreFaceBoxesSeparated(aRight, bLeft, 0.4));
  EXPECT_FALSE(helper.AreFaceBoxesSeparated(aRight, bLeft, 0.6));
  EXPECT_FALSE(helper.AreFaceBoxesSeparated(aRight, 999, 0));

  // The missing face 999 stands between two real ones to show that it is skipped and does not end
  // the union.
  const CBox3D box = helper.GetBoundingBoxOfFaces({aRight, 999, bLeft});
  EXPECT_TRUE(box.GetMin().IsEqual({1, 0, 0}, 1e-9));
  EXPECT_TRUE(box.GetMax().IsEqual({1.5, 1, 1}, 1e-9));
  // When no face exists the result stays the empty box.
  EXPECT_TRUE(helper.GetBoundingBoxOfFaces({999}).IsEmpty());
}

// Covers the three length patterns of a box (all equal, all different, two equal) and shapes that
// come close to a box without being one.
TEST_F(CGeomHelperTest, IsBoxOnlyForRectangularBoxes) {
  const std::int32_t cube = testmodels::MakeBox(*mgr, L"Cube", {0, 0, 0}, {2, 2, 2});
  const std::int32_t block = testmodels::MakeBox(*mgr, L"Block", {5, 0, 0}, {1, 2, 3});
  const std::int32_t cyl = testmodels::MakeCylinder(*mgr, L"Cyl", {10, 0, 0}, 1, 2);
  const std::int32_t turned = testmodels::MakeBox(*mgr, L"Turned", {20, 0, 0}, {1, 1, 3});
  // Takes the box off the global axes. IsBox compares normals only with each other, so the
  // orientation must not matter.
  ASSERT_TRUE(ops->RotatePart(turned, 2, 0.5));
  // Right prisms over a trapezoid: boxes with one side cut on a slant. In the
  // first the kernel lists a cap face first, so every other face is parallel
  // or perpendicular to the first one.
  const std::int32_t prism = testmodels::MakeBox(*mgr, L"Prism", {0, 10, 0}, {4, 2, 1});
  // The cutting plane is 2(y - 11.5) = z: it runs from y = 11.5 at z = 0 to y = 12 at z = 1. The
  // side at y = 12 is replaced by a slanted one, so six faces and eight vertices remain.
  ASSERT_TRUE(ops->CutPartWithHalfSpace(prism, {0, 11.5, 0}, {0, 2, -1}, false));
  const std::int32_t prism2 = testmodels::MakeBox(*mgr, L"Prism2", {0, 20, 0}, {4, 2, 1});
  // The same idea across x: the plane runs from x = 3 at y = 20 to x = 4 at y = 22 and replaces
  // the side at x = 4.
  ASSERT_TRUE(ops->CutPartWithHalfSpace(prism2, {3, 20, 0}, {2, -1, 0}, false));
  // Makes sure that the prisms pass the count check in IsBox, so that their refusal really comes
  // from the normals.
  for (std::int32_t p : {prism, prism2}) {
    ASSERT_EQ(model->GetBody(p)->GetTopologyCounts().faces, 6);
    ASSERT_EQ(model->GetBody(p)->GetTopologyCounts().vertices, 8);
  }
  CVec3D firstNormal;
  ASSERT_TRUE(topo->GetFacePlane(Faces(prism)[0], firstNormal));
  // Confirms that the first face is a cap. If the kernel's face order changed, this prism would no
  // longer test what it is meant to.
  ASSERT_TRUE(firstNormal.IsEqual({-1, 0, 0}, 1e-12));

  CPos3D sides(-1, -1, -1);
  EXPECT_TRUE(helper.IsBox(cube));
  // All twelve edges fall into one length group, so the one length fills the three sides.
  ASSERT_TRUE(helper.GetBoxDimensions(cube, sides));
  EXPECT_NEAR(sides.x, 2, 1e-12);
  EXPECT_NEAR(sides.y, 2, 1e-12);
  EXPECT_NEAR(sides.z, 2, 1e-12);

  EXPECT_TRUE(helper.IsBox(block));
  ASSERT_TRUE(helper.GetBoxDimensions(block, sides));
  // Sorted before comparing because the order of the sides depends on the kernel's edge order.
  std::vector<double> got = {sides.x, sides.y, sides.z};
  // In the order the edges first show the lengths.
  EXPECT_NEAR(sides.x, model->GetEdge(Edges(block)[0])->GetLength(), 1e-12);
  std::sort(got.begin(), got.end());
  EXPECT_NEAR(got[0], 1, 1e-12);
  EXPECT_NEAR(got[1], 2, 1e-12);
  EXPECT_NEAR(got[2], 3, 1e-12);

  EXPECT_TRUE(helper.IsBox(turned));
  // Eight edges of length 1 and four of length 3: the doubled side must be reported twice.
  ASSERT_TRUE(helper.GetBoxDimensions(turned, sides));
  got = {sides.x, sides.y, sides.z};
  std::sort(got.begin(), got.end());
  EXPECT_NEAR(got[0], 1, 1e-9);
  EXPECT_NEAR(got[1], 1, 1e-9);
  EXPECT_NEAR(got[2], 3, 1e-9);

  sides = CPos3D(-1, -1, -1);
  EXPECT_FALSE(helper.IsBox(cyl));
  // The slanted normal (0, 2, -1)/√5 has a dot product of about 0.894 with the y normal, neither
  // perpendicular nor parallel.
  EXPECT_FALSE(helper.IsBox(prism));
  EXPECT_FALSE(helper.IsBox(prism2));
  EXPECT_FALSE(helper.GetBoxDimensions(prism, sides));
  // A refused body leaves the caller's values as they were.
  EXPECT_EQ(sides, CPos3D(-1, -1, -1));
  EXPECT_FALSE(helper.IsBox(999));
}

TEST_F(CGeomHelperTest, BodiesTouchingOnTheLayeredBoard) {
  const testmodels::CLayeredBoard board = testmodels::MakeLayeredBoard(*mgr);
  const std::vector<std::int32_t> all = {board.substrate, board.topCopper, board.bottomCopper, board.via};
  const std::int32_t subTop = FaceWithNormal(board.substrate, {0, 0, 1});
  const std::int32_t topFace = Faces(board.topCopper)[0];

  std::vector<std::int32_t> found = {-1};
  // Results follow the order of the candidates. The bottom copper is absent, as it does not touch
  // the top one.
  helper.FindBodiesTouchingBody(board.topCopper, all, found, true, false);
  // The sheet itself is a candidate and lies on itself.
  EXPECT_EQ(found, (std::vector<std::int32_t>{board.substrate, board.topCopper, board.via}));
  helper.FindBodiesTouchingBody(board.topCopper, all, found, false, false);
  // Without findAll the first touching candidate ends the search.
  EXPECT_EQ(found, std::vector<std::int32_t>{board.substrate});
  helper.FindBodiesTouchingBody(board.bottomCopper, {board.topCopper, board.via, board.substrate}, found, true, false);
  // Listing the via ahead of the substrate turns the result round, which shows that the candidate
  // order decides.
  EXPECT_EQ(found, (std::vector<std::int32_t>{board.via, board.substrate}));
  // allFaces does not help a solid: the sheet test comes first, and the earlier result is cleared.
  helper.FindBodiesTouchingBody(board.substrate, all, found, true, true);  // not a sheet
  EXPECT_TRUE(found.empty());

  // A face of a solid: the candidates lying on it, then the solid.
  helper.FindBodiesTouchingFace(subTop, all, found, true);
  // The substrate is itself among the candidates but appears only once, at the end.
  EXPECT_EQ(found, (std::vector<std::int32_t>{board.topCopper, board.substrate}));
  helper.FindBodiesTouchingFace(subTop, all, found, false);
  // Without findAll the candidates are not examined for a solid, so only the owner remains.
  EXPECT_EQ(found, std::vector<std::int32_t>{board.substrate});
  // A face of a sheet: the bodies touching the sheet.
  helper.FindBodiesTouchingFace(topFace, {board.via, board.bottomCopper}, found, true);
  EXPECT_EQ(found, std::vector<std::int32_t>{board.via});
  // An unknown face has no owner body; the list is emptied all the same.
  helper.FindBodiesTouchingFace(999, all, found, true);
  EXPECT_TRUE(found.empty());

  // The bottom copper is tried first without a match, then the substrate's top face is found.
  EXPECT_EQ(helper.FindCoincidentFace(board.topCopper, {board.bottomCopper, board.substrate}), subTop);
  EXPECT_EQ(helper.FindCoincidentFace(board.substrate, all), id::invalidID);

  CEntityIDList topSource, topTarget, subSource, subTarget;
  topSource.AddFaceID(topFace);
  subSource.AddBodyID(board.substrate);  // a solid body finds nothing
  subSource.AddFaceID(FaceWithNormal(board.substrate, {0, 0, -1}));
  // For the top copper's face the via wins because it comes first among the candidates. For the
  // substrate, the body entry adds nothing and the face entry adds the solid that owns the face.
  helper.AddTouchingBodies({{&topSource, &topTarget}, {&subSource, &subTarget}}, {board.via, board.substrate});
  EXPECT_EQ(topTarget.GetCount(), 1u);
  EXPECT_TRUE(topTarget.ContainsBodyID(board.via));
  EXPECT_EQ(subTarget.GetCount(), 1u);
  EXPECT_TRUE(subTarget.ContainsBodyID(board.substrate));
}

// "Turned" has its x axis along global y and its y axis along global -x, which leaves z unchanged.
// "Shifted" keeps the global axes and only moves the origin to x = 1.
TEST_F(CGeomHelperTest, CoordinateSystems) {
  const std::int32_t turned = ops->CreateRelativeCSNumeric(L"Turned", {0, 0, 5}, {0, 1, 0}, {-1, 0, 0});
  const std::int32_t shifted = ops->CreateRelativeCSNumeric(L"Shifted", {1, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_FALSE(helper.IsCSAxisAligned(turned, 0));
  EXPECT_FALSE(helper.IsCSAxisAligned(turned, 1));
  EXPECT_TRUE(helper.IsCSAxisAligned(turned, 2));
  // Axis numbers outside 0 to 2 are answered with false.
  EXPECT_FALSE(helper.IsCSAxisAligned(turned, 3));
  EXPECT_TRUE(helper.IsCSAxisAligned(shifted, 0));
  EXPECT_FALSE(helper.IsCSAxisAligned(999, 2));

  EXPECT_FALSE(helper.IsCSOriginOnPlane(turned, 0));  // z = 5
  // Only z differs from zero, so the origin lies on YZ (x = 0) and on ZX (y = 0) but not on XY.
  EXPECT_TRUE(helper.IsCSOriginOnPlane(turned, 1));
  EXPECT_TRUE(helper.IsCSOriginOnPlane(turned, 2));
  EXPECT_FALSE(helper.IsCSOriginOnPlane(shifted, 1));  // x = 1
  // An unknown plane number gives false too.
  EXPECT_FALSE(helper.IsCSOriginOnPlane(shifted, 5));
}

TEST_F(CGeomHelperTest, Positions) {
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {0, 0, 0}, {1, 2, 3});
  const std::int32_t top = FaceWithNormal(box, {0, 0, 1});
  std::vector<std::int32_t> vertices;
  model->GetBody(box)->GetVertexIDs(vertices);
  const double uv[2] = {0.5, 0.5};

  // Each case pairs an entity number with a position type. The last three show that the type
  // decides what is looked up, or whether anything is looked up at all.
  struct Case {
    const char* what;
    std::int32_t entity;
    int type;
    bool valid;
  } cases[] = {
      {"face", top, CGeometryPosition::kOnFace, true},
      {"face center", top, CGeometryPosition::kFaceCenter, true},
      {"edge", Edges(box)[0], CGeometryPosition::kOnEdge, true},
      {"vertex", vertices[0], CGeometryPosition::kOnVertex, true},
      {"missing face", 999, CGeometryPosition::kOnFace, false},
      {"edge number as face", Edges(box)[0], CGeometryPosition::kOnFace, false},
      {"arc center needs no lookup", 999, CGeometryPosition::kArcCenter, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CGeometryPosition p;
    p.SetOnEntity(c.entity, c.type, uv);
    EXPECT_EQ(helper.IsPositionValid(p), c.valid);
  }
  CGeometryPosition absolute;
  absolute.SetAbsolute(Value(L"1", Units::kNoUnits), Value(L"2", Units::kNoUnits), Value(L"3", Units::kNoUnits));
  auto empty = CreateGeometryManager();
  // A fresh manager has none of the entities made above, yet the position is valid because it is
  // attached to nothing.
  EXPECT_TRUE(CGeomHelper(empty.get(), nullptr).IsPositionValid(absolute));

  CPos3D p;
  ASSERT_TRUE(model->GetEntityPosition(vertices[0], p));
  EXPECT_EQ(helper.GetVertexPosition(vertices[0]), p);
  // Created before the call below so that it catches the report for the missing vertex.
  AssertRecorder rec;
  EXPECT_EQ(helper.GetVertexPosition(999), CPos3D(0, 0, 0));
  EXPECT_TRUE(rec.Has("0"));

  double u = -1, v = -1;
  std::int32_t face = id::invalidID;
  // The position of the top face is its centre (0.5, 1, 3), which matches u = v = 0.5. The nearest
  // points of the other faces are at least 0.5 away, so only the top one is within the tolerance.
  EXPECT_TRUE(helper.FindFaceAtPoint(top, Faces(box), u, v, face));
  EXPECT_EQ(face, top);
  EXPECT_NEAR(u, 0.5, 1e-9);
  EXPECT_NEAR(v, 0.5, 1e-9);
  u = v = -1;
  face = id::invalidID;
  // The bottom face is 3 away from the point, so the search fails and the outputs keep their
  // preset values.
  EXPECT_FALSE(helper.FindFaceAtPoint(top, {FaceWithNormal(box, {0, 0, -1})}, u, v, face));
  EXPECT_EQ(face, id::invalidID);
  EXPECT_EQ(u, -1);

  const std::int32_t pointID = 5000;
  EXPECT_TRUE(helper.ApplyToFacePoint(0.5, 0.5, top, pointID, 0, box));
  CPos3D placed;
  ASSERT_TRUE(model->GetEntityPosition(pointID, placed));
  // u = v = 0.5 on the 1 x 2 top face at height 3 gives (0.5, 1, 3).
  EXPECT_TRUE(placed.IsEqual({0.5, 1, 3}, 1e-9));
  // The missing face is detected before the point operation is reached.
  EXPECT_FALSE(helper.ApplyToFacePoint(0.5, 0.5, 999, pointID + 1, 0, box));

  const CPos3D si = helper.PositionToSI({1, 2, 3});
  // The model unit is the millimetre here, so 1 becomes 0.001, and the way back restores 2 for y.
  EXPECT_DOUBLE_EQ(si.x, 0.001);
  EXPECT_DOUBLE_EQ(si.z, 0.003);
  const CPos3D back = helper.PositionFromSI(si);
  EXPECT_DOUBLE_EQ(back.y, 2);
}

TEST(CGeomHelper, WithoutAManagerEveryQueryAnswersEmpty) {
  // Must stand before the helper, because the null manager is reported in the constructor.
  AssertRecorder rec;
  const CGeomHelper helper(nullptr, nullptr);
  EXPECT_TRUE(rec.Has("mgr"));
  CEntityIDList list;
  list.AddBodyID(1);
  list.AddFaceID(2);
  std::vector<std::int32_t> out = {7};
  EXPECT_EQ(helper.GetBodyName(1), AString());
  EXPECT_EQ(helper.GetBodyIDByName(L"x"), id::invalidID);
  EXPECT_FALSE(helper.IsBox(1));
  helper.GetFaceIDsOfEntityList(out, list);
  // Face 2 is kept because explicit faces need no lookup. Body 1 is dropped for want of a model,
  // and the old 7 is cleared.
  EXPECT_EQ(out, std::vector<std::int32_t>{2});
  helper.FindBodiesTouchingBody(1, {1}, out, true, true);
  // The list still held the 2 from the query before, so this also shows that it is emptied before
  // the early return.
  EXPECT_TRUE(out.empty());
  // The first entry is a body, and without a topology it has no faces to offer. The face further
  // back is not considered.
  EXPECT_EQ(helper.GetFirstFaceIDOfEntityList(list), id::invalidID);
  EXPECT_TRUE(helper.GetBoundingBoxOfFaces({2}).IsEmpty());
  EXPECT_FALSE(helper.IsCSAxisAligned(1, 0));
}

}  // namespace
