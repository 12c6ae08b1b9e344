/*
 * Exercises the geometry manager end to end: bodies are built, moved, split, cut, swept and
 * combined, then read back through IDs, counts, volumes, bounds and messages. Fixture tests get a
 * manager of their own and reach its operations, model and topology interfaces through borrowed
 * pointers. What links the calls is the integer ID: an operation returns or keeps IDs, the model
 * resolves them, and an ID map tells what became of each old entity. Expected values are worked
 * out by hand from simple shapes, so a changed number means changed behaviour. Entity handles
 * fetched as raw lists must be released, and facet triangles deleted, by the test that asked for
 * them.
 */
#include "host/kernel/GeometryManager.h"

#include "host/kernel/TestModels.h"
#include "host/kernel/Triangle.h"
#include "host/kernel/UndoManager.h"
#include "host/plinth/Block.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/Value.h"
#include "host/plinth/VariableValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <set>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Releases list handles the way the library's pointer lists do.
template <class T>
void ReleaseAll(std::vector<T*>& v) {
  // Empties the list after releasing each handle, so a test can hand the same vector to the next
  // query without keeping dangling pointers.
  for (T* e : v) {
    // Faces, edges and vertices are released through their editable interface, so the cast must
    // succeed for each element; a handle that did not implement it would give a null pointer here.
    // Loops and coedges offer Release directly and take the last branch.
    if constexpr (std::is_same_v<T, IFace>) dynamic_cast<IEditableFace*>(e)->Release();
    else if constexpr (std::is_same_v<T, IEdge>) dynamic_cast<IEditableEdge*>(e)->Release();
    else if constexpr (std::is_same_v<T, IVertex>) dynamic_cast<IEditableVertex*>(e)->Release();
    else e->Release();
  }
  v.clear();
}

// GoogleTest constructs this fixture anew for each TEST_F, so parts, IDs, units and the working
// coordinate system never carry over from one test to another.
class KernelTest : public testing::Test {
protected:
  // Must stay the first member: the three pointers below are initialised from it in declaration
  // order, and they belong to it, so the tests never delete them.
  std::unique_ptr<IGeometryManager> mgr = CreateGeometryManager();
  IGeomOperationsManager* ops = mgr->GetOperationsManager();
  IGeometryModel* model = mgr->GetGeometryModel(nullptr);
  IGeomTopology* topo = mgr->GetTopology(nullptr);

  // Gives a borrowed pointer, null for an unknown ID. It has to be fetched again after an
  // operation that may delete the part, as the half-space test does by asking for the part anew.
  IBody* Body(std::int32_t id) { return model->GetBody(id); }
  // Returns the IDs in the order of the body's own face list, which lets tests index the result
  // and compare two calls directly.
  std::vector<std::int32_t> Faces(std::int32_t body) {
    std::vector<std::int32_t> f;
    topo->GetFaceIDs(body, f);
    return f;
  }
  // Every ID of a body and its entities.
  std::vector<std::int32_t> AllIDs(std::int32_t body) {
    // The result has a fixed order: body, faces, edges, vertices, then each face's loops with
    // their coedges. Two calls can therefore be compared with == to show that no ID changed or
    // moved. The buffer tmp is not cleared between queries, so the getters must replace its
    // content; appended IDs would show up as duplicates.
    std::vector<std::int32_t> ids{body}, tmp;
    IBody* b = Body(body);
    b->GetFaceIDs(tmp);
    ids.insert(ids.end(), tmp.begin(), tmp.end());
    b->GetEdgeIDs(tmp);
    ids.insert(ids.end(), tmp.begin(), tmp.end());
    b->GetVertexIDs(tmp);
    ids.insert(ids.end(), tmp.begin(), tmp.end());
    std::vector<IFace*> faces;
    b->GetFaces(faces);
    // Loops and coedges are reached by way of faces, so a wire body, which has none, contributes
    // just its body, edge and vertex IDs although it does count coedges.
    for (IFace* f : faces) {
      std::vector<ILoop*> loops;
      f->GetLoops(loops);
      for (ILoop* l : loops) {
        ids.push_back(l->GetID());
        std::vector<ICoEdge*> ces;
        l->GetCoedges(ces);
        for (ICoEdge* c : ces) ids.push_back(c->GetID());
        ReleaseAll(ces);
      }
      ReleaseAll(loops);
    }
    ReleaseAll(faces);
    return ids;
  }
  // A failed lookup is reported but does not stop the test, because ASSERT cannot be used in a
  // function that returns a value; the caller then gets a default position.
  CPos3D FaceCentre(std::int32_t face) {
    CPos3D p;
    EXPECT_TRUE(model->GetEntityPosition(face, p));
    return p;
  }
  // The face of a body whose outward normal is n.
  std::int32_t FaceWithNormal(std::int32_t body, const CVec3D& n) {
    // The first match in face order wins, so the normal should be unique in the body. Faces for
    // which no plane can be given are skipped, which leaves out a cylinder's side.
    for (std::int32_t f : Faces(body)) {
      CVec3D m;
      if (topo->GetFacePlane(f, m) && m.IsEqual(n, 1e-9)) return f;
    }
    // Without a match the caller gets the invalid ID, which later lookups treat as no face.
    return id::invalidID;
  }
};

// The counts follow from how faces share edges. In a solid an edge is used twice, so the box has 6
// * 4 = 24 coedges for 12 edges. The cylinder has two circles and a seam: the side uses each
// circle once and the seam twice, and each cap uses one circle, which makes 6. A lone sheet uses
// each edge once.
TEST_F(KernelTest, TopologyCountsOfTheBuilders) {
  struct Case {
    const char* what;
    std::int32_t id;
    BodyKind kind;
    CKernelTopologyCounts counts;  // lumps wires shells faces loops edges coedges vertices
  } cases[] = {
      {"box", testmodels::MakeBox(*mgr, L"Box", {0, 0, 0}, {1, 2, 3}), k_SolidBody, {1, 0, 1, 6, 6, 12, 24, 8}},
      // The cylinder's side face is closed by a seam edge used twice by its loop.
      {"cylinder", testmodels::MakeCylinder(*mgr, L"Cyl", {0, 0, 0}, 1, 2), k_SolidBody, {1, 0, 1, 3, 3, 3, 6, 2}},
      {"rectangle", testmodels::MakeRectangle(*mgr, L"Rect", {0, 0, 0}, 2, 1), k_SheetBody, {1, 0, 1, 1, 1, 4, 4, 4}},
      {"circle", testmodels::MakeCircle(*mgr, L"Circ", {0, 0, 0}, 1), k_SheetBody, {1, 0, 1, 1, 1, 1, 1, 1}},
      {"open polyline", testmodels::MakePolyline(*mgr, L"P", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), k_WireBody,
       {0, 1, 0, 0, 0, 2, 2, 3}},
      {"closed polyline",
       testmodels::MakePolyline(*mgr, L"Q", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true), k_WireBody,
       {0, 1, 0, 0, 0, 4, 4, 4}},
  };
  // Declared outside the loop so that IDs are compared across the bodies as well as within one.
  std::set<std::int32_t> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IBody* b = Body(c.id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetID(), c.id);
    EXPECT_EQ(b->GetBodyKind(), c.kind);
    // The part and its body are asked separately, since both report a kind and must agree.
    EXPECT_EQ(ops->GetPart(c.id)->GetBodyKind(), c.kind);
    EXPECT_TRUE(b->IsValid());
    const CKernelTopologyCounts t = b->GetTopologyCounts();
    EXPECT_EQ(t, c.counts) << t.lumps << " " << t.wires << " " << t.shells << " " << t.faces << " " << t.loops
                           << " " << t.edges << " " << t.coedges << " " << t.vertices;
    // Every ID in the model is distinct.
    for (std::int32_t id : AllIDs(c.id)) {
      EXPECT_NE(id, id::invalidID);
      EXPECT_TRUE(seen.insert(id).second) << "duplicate ID " << id;
    }
  }
  // Box 1 * 2 * 3 = 6; cylinder pi * 1 * 1 * 2 = 2 pi. A sheet encloses nothing, so its volume
  // must be exactly zero.
  EXPECT_DOUBLE_EQ(Body(cases[0].id)->GetVolume(), 6);
  EXPECT_NEAR(Body(cases[1].id)->GetVolume(), 2 * kPi, 1e-9);
  EXPECT_EQ(Body(cases[2].id)->GetVolume(), 0);
  EXPECT_TRUE(topo->IsSheetBody(cases[2].id));
  EXPECT_FALSE(topo->IsSheetBody(cases[0].id));
  // No part has this ID; the query must answer false for it.
  EXPECT_FALSE(topo->IsSheetBody(12345));
}

// A coordinate that is not a number or lies far outside any model (a damaged
// stored value) makes no body: the operation fails and says why, the model
// keeps what it had, and a Boolean on it ends as usual.
TEST_F(KernelTest, BodiesWithPointsThatAreNotNumbersOrFarOutAreRefused) {
  // The manager is given the address of this local object, so it has to be detached again before
  // the test returns: the fixture's manager is destroyed later than the locals.
  QuorraMessageManager messages;
  mgr->SetMessageManager(&messages);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // Made before the refused cases so that there is something to leave unharmed. The drill stands
  // at the middle of the 20 x 10 plate and is as high as the plate is thick, 1.6.
  const std::int32_t box = ops->CreateBox(L"Box", {0, 0, 0}, {20, 10, 1.6});
  const std::int32_t drill = ops->CreateCylinder(L"Drill", {10, 5, 0}, 2, 0.5, 1.6);
  ASSERT_NE(box, id::invalidID);
  ASSERT_NE(drill, id::invalidID);
  const char* const k_Why = "not a number or lies beyond 1e9";
  struct Case {
    const char* what;
    // The calls are wrapped so that building the table runs nothing; each one runs inside the
    // loop, after the message and part counts were taken.
    std::function<bool()> make;
    // Also decides how many messages are expected: one when text is given, none when it is null.
    const char* says;  // null: refused before the kernel, as a size below the tolerance is
  } cases[] = {
      {"box at an infinite corner", [&] { return ops->CreateBox(L"B", {inf, 0, 0}, {20, 10, 1.6}) != id::invalidID; }, k_Why},
      {"box of a size that is not a number", [&] { return ops->CreateBox(L"B", {0, 0, 0}, {nan, 1, 1}) != id::invalidID; }, nullptr},
      {"box far out", [&] { return ops->CreateBox(L"B", {1e300, 0, 0}, {1e299, 1, 1}) != id::invalidID; }, "CreateBox: BRep_Builder::Infinite parameter"},
      {"cylinder of infinite radius", [&] { return ops->CreateCylinder(L"C", {0, 0, 0}, 2, inf, 1) != id::invalidID; }, k_Why},
      {"part moved by an infinite step", [&] { return ops->TranslatePart(box, {inf, 0, 0}); }, k_Why},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Messages pile up over the cases, so each case is judged by the growth from this count.
    const size_t before = messages.GetMessageWindowLines().size();
    // The lambda is called on the spot to keep its scratch list out of the loop body.
    const size_t parts = [&] { std::vector<IPart*> p; ops->GetAllParts(p); return p.size(); }();
    EXPECT_FALSE(c.make());
    const std::vector<AString> lines = messages.GetMessageWindowLines();
    // Has to stop the test on a mismatch, because lines.back() below needs at least one line.
    ASSERT_EQ(lines.size(), before + (c.says ? 1 : 0));
    if (c.says) {
      EXPECT_NE(lines.back().ToUtf8().find(c.says), std::string::npos) << lines.back().ToUtf8();
    }
    std::vector<IPart*> now;
    // A refused operation must not leave a half-made part behind, so the count has to equal the
    // one taken before.
    ops->GetAllParts(now);
    EXPECT_EQ(now.size(), parts);
  }
  // The last case tried to move this very box by an infinite step. Its centre must still be at x =
  // 20 / 2 = 10, and the box must still be fit for a Boolean with the drill.
  CPos3D centre;
  ASSERT_TRUE(model->GetEntityPosition(box, centre));
  EXPECT_NEAR(centre.x, 10, 1e-9);
  EXPECT_TRUE(ops->BooleanParts(1, box, {drill}, false));
  mgr->SetMessageManager(nullptr);
}

// The box spans 1 to 3 on each axis, so its centre is (2, 2, 2) and each face centre lies exactly
// 1 away from it along the outward normal.
TEST_F(KernelTest, BoxFacesHaveOutwardPlanesAndEntitiesKnowTheirBody) {
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {1, 1, 1}, {2, 2, 2});
  const CPos3D centre(2, 2, 2);
  std::set<std::pair<int, int>> normals;  // (axis, sign)
  for (std::int32_t f : Faces(box)) {
    SCOPED_TRACE(f);
    CVec3D n;
    ASSERT_TRUE(topo->GetFacePlane(f, n));
    EXPECT_TRUE(topo->IsPlanarFace(f));
    EXPECT_DOUBLE_EQ(n.Length(), 1);
    EXPECT_GT((FaceCentre(f) - centre).Dot(n), 0.99);  // points away from the centre
    // The set collects one entry for each distinct direction, and the comparison with 1 is exact.
    // Two faces sharing a normal, or one slightly tilted, would leave fewer than the six entries
    // checked after the loop.
    for (int a = 0; a < 3; ++a)
      if (std::fabs(n[a]) == 1) normals.insert({a, n[a] > 0 ? 1 : -1});
    // The same query also fills a full plane; testing the face centre against it checks the
    // plane's position, which the normal alone does not show.
    CPlane3D plane;
    ASSERT_TRUE(topo->GetFacePlane(f, plane));
    EXPECT_TRUE(plane.IsOnPlane(FaceCentre(f), 1e-12));
    EXPECT_EQ(model->GetEntityKind(f), k_FaceEntity);
    EXPECT_EQ(model->GetBodyIDOfFace(f), box);
    std::vector<std::int32_t> edges;
    ASSERT_TRUE(topo->GetEdgeIDsOfFace(f, edges));
    EXPECT_EQ(edges.size(), 4u);
    for (std::int32_t e : edges) {
      EXPECT_EQ(model->GetBodyIDOfEdge(e), box);
      EXPECT_EQ(model->GetBodyIDOfFace(e), id::invalidID);  // not a face
      // This reference is not passed to ReleaseAll; that is needed for the raw handles that come
      // in lists.
      KernelRef_T<IEdge> edge = model->GetEdge(e);
      ASSERT_FALSE(edge.IsNull());
      EXPECT_DOUBLE_EQ(edge->GetLength(), 2);
      std::vector<std::int32_t> attached;
      // The box is closed, so an edge borders exactly two faces, and the face it was reached from
      // has to be one of them.
      edge->GetAttachedFaceIDs(attached);
      EXPECT_EQ(attached.size(), 2u);
      EXPECT_NE(std::find(attached.begin(), attached.end(), f), attached.end());
    }
  }
  EXPECT_EQ(normals.size(), 6u);
  std::vector<IVertex*> vs;
  Body(box)->GetVertices(vs);
  for (IVertex* v : vs) {
    EXPECT_EQ(model->GetBodyIDOfVertex(v->GetID()), box);
    // Looks the vertex up again by its ID; both handles must stand for the same corner, hence the
    // exact comparison.
    EXPECT_EQ(model->GetVertex(v->GetID())->GetPosition(), v->GetPosition());
  }
  ReleaseAll(vs);
  // An ID nobody handed out gives an empty reference or a null pointer, not an assertion.
  EXPECT_TRUE(model->GetFace(987654).IsNull());
  EXPECT_EQ(model->GetBody(987654), nullptr);
  EXPECT_EQ(model->GetEntityKind(box), k_BodyEntity);
}

// Each manager numbers its own model: an ID set from outside in one manager
// does not push up the IDs another hands out, and handles handed out by a
// manager can still be released after it is gone.
TEST(KernelState, TwoManagersKeepApart) {
  // Records the IDs a manager gives to one box and its faces. The IDs depend on what that manager
  // has made before, so two untouched managers must produce equal lists.
  auto numbering = [](IGeometryManager& m) {
    const std::int32_t box = testmodels::MakeBox(m, L"Box", {0, 0, 0}, {1, 1, 1});
    std::vector<std::int32_t> ids{box};
    std::vector<std::int32_t> faces;
    m.GetGeometryModel(nullptr)->GetBody(box)->GetFaceIDs(faces);
    ids.insert(ids.end(), faces.begin(), faces.end());
    return ids;
  };
  std::unique_ptr<IGeometryManager> fresh = CreateGeometryManager();
  const std::vector<std::int32_t> expected = numbering(*fresh);

  std::unique_ptr<IGeometryManager> a = CreateGeometryManager();
  const std::int32_t boxA = testmodels::MakeBox(*a, L"A", {0, 0, 0}, {1, 1, 1});
  std::vector<IFace*> facesA;
  a->GetGeometryModel(nullptr)->GetBody(boxA)->GetFaces(facesA);
  ASSERT_FALSE(facesA.empty());
  // Raises the lowest ID manager A may hand out next. Manager B is created afterwards, so a
  // counter shared between managers would show in B's numbering.
  dynamic_cast<IEditableFace*>(facesA[0])->SetID(50000);
  EXPECT_EQ(a->GetGeometryModel(nullptr)->GetBodyIDOfFace(50000), boxA);

  std::unique_ptr<IGeometryManager> b = CreateGeometryManager();
  EXPECT_EQ(numbering(*b), expected);  // not above 50000
  // Manager A still keeps its own floor.
  const std::int32_t nextA = testmodels::MakeBox(*a, L"A2", {3, 0, 0}, {1, 1, 1});
  EXPECT_GT(nextA, 50000);

  // The order is the point here: the manager goes first and the face handles are released
  // afterwards, so a handle must not depend on its manager being alive.
  a.reset();
  ReleaseAll(facesA);  // the handles outlive their manager
}

TEST_F(KernelTest, FaceParametersNearestPointAndNormals) {
  const std::int32_t cyl = testmodels::MakeCylinder(*mgr, L"Cyl", {0, 0, 0}, 2, 5);
  std::int32_t side = id::invalidID;
  // Picks the curved face by its surface kind, since the order of the three faces is not assumed.
  for (std::int32_t f : Faces(cyl))
    if (model->GetFace(f)->GetSurfaceKind() == SurfaceKind::Cylinder) side = f;
  ASSERT_NE(side, id::invalidID);
  KernelRef_T<IFace> face = model->GetFace(side);
  EXPECT_FALSE(face->IsPlanar());
  // The raw parameter range is the angle in u, a full turn, and the height in v, here 5.
  double u0, u1, v0, v1;
  ASSERT_TRUE(face->GetParamRange(u0, u1, v0, v1));
  EXPECT_NEAR(u1 - u0, 2 * kPi, 1e-12);
  EXPECT_NEAR(v1 - v0, 5, 1e-12);
  CPos3D p, q;
  double u, v;
  // EvaluatePoint takes fractions of the range, not raw parameters: v = 0.5 gives z = 0.5 * 5 =
  // 2.5. Only the distance from the axis is checked for u, so the place where the angle starts
  // does not matter.
  ASSERT_TRUE(face->EvaluatePoint(0.25, 0.5, p));
  EXPECT_NEAR(std::hypot(p.x, p.y), 2, 1e-12);
  EXPECT_NEAR(p.z, 2.5, 1e-12);
  // The nearest point of a point outside the cylinder lies on it, radially.
  ASSERT_TRUE(face->GetNearestPoint({6, 0, 1}, q, u, v));
  EXPECT_TRUE(q.IsEqual({2, 0, 1}, 1e-9));
  // Feeds the returned u and v straight back in, which requires GetNearestPoint to report them in
  // the same fractions that EvaluatePoint accepts.
  ASSERT_TRUE(face->EvaluatePoint(u, v, p));
  EXPECT_TRUE(p.IsEqual(q, 1e-9));
  CVec3D n;
  // The point lies 4 outside the surface; the normal is the one belonging to its nearest point,
  // (2, 0, 1).
  ASSERT_TRUE(face->GetNormalAt({6, 0, 1}, n));
  EXPECT_TRUE(n.IsEqual({1, 0, 0}, 1e-9));  // outward
  CBox3D box;
  ASSERT_TRUE(face->GetBox(box));
  // Bounds are compared at 1e-6, looser than the exact geometry above.
  EXPECT_TRUE(box.GetMin().IsEqual({-2, -2, 0}, 1e-6));
  EXPECT_TRUE(box.GetMax().IsEqual({2, 2, 5}, 1e-6));
  EXPECT_NEAR(face->GetArea(), 2 * kPi * 2 * 5, 1e-9);
}

// Triangles of each face add up to the face's area (exactly for planar
// polygons, within the chord tolerance for curved faces).
TEST_F(KernelTest, FacetsCoverTheFaceArea) {
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {0, 0, 0}, {1, 2, 3});
  const std::int32_t cyl = testmodels::MakeCylinder(*mgr, L"Cyl", {5, 0, 0}, 1, 2);
  const std::int32_t circ = testmodels::MakeCircle(*mgr, L"Circ", {0, 5, 0}, 1);
  const std::int32_t board = testmodels::MakeLayeredBoard(*mgr).substrate;  // a face with a hole
  for (std::int32_t body : {box, cyl, circ, board}) {
    for (std::int32_t f : Faces(body)) {
      SCOPED_TRACE(testing::Message() << "body " << body << " face " << f);
      KernelRef_T<IFace> face = model->GetFace(f);
      std::vector<CTriangle*> tris;
      ASSERT_TRUE(face->Facet(0, 15, tris));
      ASSERT_FALSE(tris.empty());
      double sum = 0;
      for (CTriangle* t : tris) {
        // Adds up the facets of this one face; a gap or an overlap between them would make the sum
        // differ from the face's own area.
        sum += t->GetArea();
        // Triangles wind with the face's outward normal.
        CVec3D n;
        ASSERT_TRUE(face->GetNormalAt(*t->GetVertex1(), n));
        // For unit vectors 0.5 stands for 60 degrees. The slack is for curved faces, where the
        // flat facet's normal differs from the surface normal at its corner, while a facet wound
        // backwards still gives a negative value.
        EXPECT_GT(t->GetFacetNormal()->Dot(n), 0.5);
        // The caller owns the facets, so each is deleted once it has been measured.
        delete t;
      }
      // The strict limit applies to the box alone. The other bodies have circular outlines or
      // walls that facets follow with straight chords, so even a flat disc comes out slightly off;
      // for the unit disc the 1 % limit is about 0.031. The whole board gets the loose limit, its
      // flat outer sides included.
      const double area = face->GetArea();
      if (face->IsPlanar() && face->GetSurfaceKind() == SurfaceKind::Plane && body != circ && body != cyl &&
          body != board)
        EXPECT_NEAR(sum, area, 1e-12 * area);
      else
        EXPECT_NEAR(sum, area, 0.01 * area);
    }
  }
  // A tolerance that is already set stays as it is, while one passed as zero comes back as 15.
  double s = 1e-3, a = 0;
  model->GetFacetTolerances(s, a);
  EXPECT_EQ(s, 1e-3);
  EXPECT_EQ(a, 15);
}

TEST_F(KernelTest, LoopsAndCoedgesWalkTheBoundary) {
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {0, 0, 0}, {1, 1, 1});
  const std::int32_t top = FaceWithNormal(box, {0, 0, 1});
  KernelRef_T<IFace> face = model->GetFace(top);
  std::vector<ILoop*> loops;
  face->GetLoops(loops);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_TRUE(loops[0]->IsOuter());
  EXPECT_EQ(loops[0]->GetFaceID(), top);
  std::vector<ICoEdge*> ces;
  loops[0]->GetCoedges(ces);
  ASSERT_EQ(ces.size(), 4u);
  double twiceArea = 0;  // signed, about +z
  // The index wraps round, so the fourth coedge is compared with the first and the chain is proved
  // to close.
  for (size_t i = 0; i < ces.size(); ++i) {
    CPos3D a, b, next;
    ASSERT_TRUE(ces[i]->GetStartPoint(a));
    ASSERT_TRUE(ces[i]->GetEndPoint(b));
    ASSERT_TRUE(ces[(i + 1) % ces.size()]->GetStartPoint(next));
    EXPECT_EQ(b, next);  // a closed chain
    // Equal coordinates would not be enough: neighbours must also share the same vertex entity.
    EXPECT_EQ(ces[i]->GetEndVertexID(), ces[(i + 1) % ces.size()]->GetStartVertexID());
    EXPECT_EQ(ces[i]->GetLoopID(), loops[0]->GetID());
    CPos3D mid;
    // Fraction 0 of a coedge is its start in the direction the loop runs, whichever way the
    // underlying edge points.
    ASSERT_TRUE(ces[i]->EvaluatePoint(0, mid));
    EXPECT_TRUE(mid.IsEqual(a, 1e-12));
    // Shoelace sum. For corners (0,0), (1,0), (1,1), (0,1) the four terms are 0, 1, 1 and 0, which
    // gives 2, twice the unit area. A loop running the other way would give -2.
    twiceArea += a.x * b.y - b.x * a.y;
    // A straight edge has no arc centre, so the call must fail; mid merely serves as the output
    // argument.
    EXPECT_FALSE(ces[i]->GetArcCenter(mid));
    EXPECT_EQ(model->GetEntityKind(ces[i]->GetID()), k_CoEdgeEntity);
  }
  EXPECT_DOUBLE_EQ(twiceArea, 2);  // counter-clockwise seen from outside
  ReleaseAll(ces);
  ReleaseAll(loops);

  // A face with a hole: outer loop first, then the hole.
  const std::int32_t sub = testmodels::MakeLayeredBoard(*mgr).substrate;
  face = model->GetFace(FaceWithNormal(sub, {0, 0, 1}));
  face->GetLoops(loops);
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_TRUE(loops[0]->IsOuter());
  EXPECT_FALSE(loops[1]->IsOuter());
  loops[1]->GetCoedges(ces);
  CPos3D c;
  ASSERT_FALSE(ces.empty());
  // The hole's boundary is circular, so its coedge does have a centre: the drill's axis at (10,
  // 5), at the height of the top face.
  ASSERT_TRUE(ces[0]->GetArcCenter(c));
  EXPECT_TRUE(c.IsEqual({10, 5, 1.6}, 1e-9));
  ReleaseAll(ces);
  ReleaseAll(loops);
}

// The rotation turns about the origin, not about the part. The top centre goes from (0.5, 1, 3) to
// (10.5, 1, 3) by the move, and the quarter turn maps (x, y) to (-y, x), giving (-1, 10.5, 3).
TEST_F(KernelTest, IDsStayThroughTranslateAndRotate) {
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {0, 0, 0}, {1, 2, 3});
  const std::vector<std::int32_t> before = AllIDs(box);
  const std::int32_t top = FaceWithNormal(box, {0, 0, 1});
  const CPos3D c0 = FaceCentre(top);
  ASSERT_TRUE(ops->TranslatePart(box, {10, 0, 0}));
  EXPECT_EQ(AllIDs(box), before);
  EXPECT_TRUE(FaceCentre(top).IsEqual(c0 + CVec3D(10, 0, 0), 1e-12));
  ASSERT_TRUE(ops->RotatePart(box, 2, kPi / 2));
  EXPECT_EQ(AllIDs(box), before);
  EXPECT_TRUE(FaceCentre(top).IsEqual({-1, 10.5, 3}, 1e-12));
  CPos3D lo, hi;
  ASSERT_TRUE(Body(box)->GetBox(lo, hi));
  EXPECT_TRUE(lo.IsEqual({-2, 10, 0}, 1e-6));
  EXPECT_TRUE(hi.IsEqual({0, 11, 3}, 1e-6));
  // Axis 2 is z; 3 is past the last axis and is refused, as is a part ID that does not exist.
  EXPECT_FALSE(ops->RotatePart(box, 3, 1.0));
  EXPECT_FALSE(ops->TranslatePart(4242, {1, 0, 0}));
}

// A box [0,2]x[0,1]x[0,1] split at x = 1: the four faces and four edges that
// cross the plane each become two; one piece keeps the ID.
TEST_F(KernelTest, SplitCarriesIDsToOnePieceAndNumbersTheOther) {
  // In coordinates, the box runs from x = -1 to 1 and is cut by the plane x = 0 into two unit
  // cubes.
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {-1, 0, 0}, {2, 1, 1});
  std::vector<std::int32_t> oldFaces = Faces(box), oldEdges;
  Body(box)->GetEdgeIDs(oldEdges);
  std::vector<std::int32_t> newParts;
  CKernelIDMap map;
  // Plane 1 is the one at x = 0, side 0 keeps both halves, and false means that parts off the
  // plane are not exempt. The box itself becomes one half; newParts lists just the other.
  ASSERT_TRUE(ops->SplitParts({box}, 1, 0, false, &newParts, &map));
  ASSERT_EQ(newParts.size(), 1u);
  const std::int32_t other = newParts[0];
  // Each half keeps one end face and its share of the four long faces and gains the cut face: 1 +
  // 4 + 1 = 6.
  EXPECT_EQ(Body(box)->GetTopologyCounts().faces, 6);
  EXPECT_EQ(Body(other)->GetTopologyCounts().faces, 6);
  EXPECT_NEAR(Body(box)->GetVolume(), 1, 1e-12);
  CPos3D lo, hi;
  ASSERT_TRUE(Body(box)->GetBox(lo, hi));
  EXPECT_NEAR(lo.x, 0, 1e-7);  // the part keeps the positive side
  EXPECT_EQ(ops->GetPart(other)->GetName(), AString(L"Box_Split1"));

  // Every old face and edge still exists, in one part or the other.
  for (std::int32_t f : oldFaces) EXPECT_EQ(model->GetEntityKind(f), k_FaceEntity) << f;
  for (std::int32_t e : oldEdges) EXPECT_EQ(model->GetEntityKind(e), k_EdgeEntity) << e;
  // Only entities that were divided are listed here: the four faces and the four edges that run
  // along x.
  EXPECT_EQ(map.splitFaces.size(), 4u);
  EXPECT_EQ(map.splitEdges.size(), 4u);
  for (const auto& [old, pieces] : map.splitEdges) {
    ASSERT_EQ(pieces.size(), 2u);
    // The first piece carries the old ID and the second a new one, so references to the old edge
    // still resolve after the split.
    EXPECT_EQ(pieces[0], old);
    EXPECT_NE(pieces[1], old);
    // The two pieces lie in different parts and together make the old length 2.
    const std::int32_t b0 = model->GetBodyIDOfEdge(pieces[0]), b1 = model->GetBodyIDOfEdge(pieces[1]);
    EXPECT_NE(b0, b1);
    EXPECT_NEAR(model->GetEdge(pieces[0])->GetLength() + model->GetEdge(pieces[1])->GetLength(), 2, 1e-9);
  }
  // IDs are unique across both parts.
  std::vector<std::int32_t> all = AllIDs(box), o = AllIDs(other);
  all.insert(all.end(), o.begin(), o.end());
  std::set<std::int32_t> uniq(all.begin(), all.end());
  EXPECT_EQ(uniq.size(), all.size());
  // The cut faces are new entities.
  const std::int32_t cutFace = FaceWithNormal(box, {-1, 0, 0});
  EXPECT_EQ(std::count(oldFaces.begin(), oldFaces.end(), cutFace), 0);
}

TEST_F(KernelTest, SplitSidesAndCrossingOnly) {
  const std::int32_t left = testmodels::MakeBox(*mgr, L"L", {-3, 0, 0}, {1, 1, 1});
  const std::int32_t right = testmodels::MakeBox(*mgr, L"R", {2, 0, 0}, {1, 1, 1});
  const std::int32_t both = testmodels::MakeBox(*mgr, L"B", {-1, 0, 0}, {2, 1, 1});
  std::vector<std::int32_t> np;
  // Crossing only: the two boxes off the plane stay as they are.
  ASSERT_TRUE(ops->SplitParts({left, right, both}, 1, 0, true, &np));
  EXPECT_EQ(np.size(), 1u);
  EXPECT_NE(Body(left), nullptr);
  EXPECT_NE(Body(right), nullptr);
  // Keep the positive side only: the left box goes, the right stays.
  np.clear();
  // Side 1 keeps the positive half. With the crossing flag off, parts that the plane misses are
  // sorted by side too: the left box is deleted as a whole and nothing new is made.
  ASSERT_TRUE(ops->SplitParts({left, right}, 1, 1, false, &np));
  EXPECT_TRUE(np.empty());
  EXPECT_EQ(ops->GetPart(left), nullptr);
  EXPECT_NE(ops->GetPart(right), nullptr);
}

// A sheet across the plane becomes two parts, one per side, although its
// halves still share the cut edge.
TEST_F(KernelTest, SplitSheetGivesOnePartPerSide) {
  const std::int32_t sheet = testmodels::MakeRectangle(*mgr, L"S", {-1, 0, 0}, 3, 2);
  std::vector<std::int32_t> np;
  ASSERT_TRUE(ops->SplitParts({sheet}, 1, 0, true, &np));
  ASSERT_EQ(np.size(), 1u);
  // The sheet is 3 x 2 and cut at x = 0, giving 1 * 2 = 2 and 2 * 2 = 4. Sorting the areas keeps
  // the test independent of which half keeps the ID.
  const double areas[2] = {Body(sheet)->GetArea(), Body(np[0])->GetArea()};
  EXPECT_NEAR(std::min(areas[0], areas[1]), 2.0, 1e-9);  // x in [-1, 0]
  EXPECT_NEAR(std::max(areas[0], areas[1]), 4.0, 1e-9);  // x in [0, 2]
  EXPECT_EQ(Body(sheet)->GetBodyKind(), k_SheetBody);
  EXPECT_EQ(Body(np[0])->GetBodyKind(), k_SheetBody);
}

TEST_F(KernelTest, HalfSpaceCutKeepsSurvivingIDs) {
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {0, 0, 0}, {1, 1, 2});
  const std::int32_t bottom = FaceWithNormal(box, {0, 0, -1});
  const std::int32_t top = FaceWithNormal(box, {0, 0, 1});
  CKernelIDMap map;
  // The plane lies at z = 1 with its normal up, and false keeps the material behind the normal.
  // Half of the 1 x 1 x 2 box remains.
  ASSERT_TRUE(ops->CutPartWithHalfSpace(box, {0, 0, 1}, {0, 0, 1}, false, &map));
  EXPECT_NEAR(Body(box)->GetVolume(), 1, 1e-12);
  EXPECT_EQ(model->GetBodyIDOfFace(bottom), box);
  EXPECT_EQ(model->GetEntityKind(top), k_NoEntity);
  // A removed face stays in the map as a key with the invalid ID, so a caller can tell "deleted"
  // from "not mentioned".
  EXPECT_EQ(map.faces.at(top), id::invalidID);
  EXPECT_EQ(map.faces.at(bottom), bottom);
  // The new top has the same normal as the old one but is another entity, made by the cut; the ID
  // is not passed on to a face that merely looks alike.
  const std::int32_t newTop = FaceWithNormal(box, {0, 0, 1});
  EXPECT_NE(newTop, top);
  EXPECT_NEAR(FaceCentre(newTop).z, 1, 1e-12);
  // Cutting away everything deletes the part.
  EXPECT_FALSE(ops->CutPartWithHalfSpace(box, {0, 0, 5}, {0, 0, 1}, true));
  EXPECT_EQ(ops->GetPart(box), nullptr);
}

TEST_F(KernelTest, DuplicateMapsEveryEntity) {
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {0, 0, 0}, {1, 1, 1});
  ops->GetPart(box)->SetMaterialName(L"copper");
  CKernelIDMap map;
  const std::int32_t copy = ops->DuplicatePart(box, L"", &map);
  ASSERT_NE(copy, id::invalidID);
  EXPECT_EQ(ops->GetPart(copy)->GetName(), AString(L"Box_1"));
  EXPECT_EQ(ops->GetPart(copy)->GetMaterialName(), AString(L"copper"));
  EXPECT_EQ(map.parts.at(box), copy);
  // One entry per entity of the cube, in agreement with the counts in the first test; 24 coedges
  // are 6 faces with 4 each.
  EXPECT_EQ(map.faces.size(), 6u);
  EXPECT_EQ(map.edges.size(), 12u);
  EXPECT_EQ(map.vertices.size(), 8u);
  EXPECT_EQ(map.coedges.size(), 24u);
  for (const auto& [o, n] : map.faces) {
    EXPECT_NE(o, n);
    EXPECT_EQ(model->GetBodyIDOfFace(n), copy);
    // The copy is not moved, so the centres have to be equal to the last bit.
    EXPECT_EQ(FaceCentre(o), FaceCentre(n));  // same place, same order
  }
}

TEST_F(KernelTest, SectionAndSweep) {
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {0, 0, -1}, {2, 3, 2});
  const std::int32_t sec = ops->SectionPart(box, 0);  // XY plane through the origin
  ASSERT_NE(sec, id::invalidID);
  EXPECT_TRUE(topo->IsSheetBody(sec));
  // Guards the index 0 used on the next line.
  ASSERT_EQ(Faces(sec).size(), 1u);
  // The plane passes through the middle of the box, which runs from z = -1 to 1, so the section is
  // the full 2 x 3 outline with area 6.
  EXPECT_NEAR(model->GetFace(Faces(sec)[0])->GetArea(), 6, 1e-9);
  EXPECT_NE(ops->GetPart(box), nullptr);  // the source stays
  EXPECT_EQ(ops->SectionPart(box, 2) != id::invalidID, true);
  EXPECT_EQ(ops->SectionPart(sec, 0), id::invalidID);  // sheets are not sectioned

  const std::int32_t rect = testmodels::MakeRectangle(*mgr, L"R", {5, 0, 0}, 2, 1);
  // Taken before the sweep so that its survival can be checked afterwards.
  const std::int32_t face = Faces(rect)[0];
  // The part is changed in place from sheet to solid under the same ID: 2 * 1 * 3 = 6 in volume,
  // with two caps and four sides.
  ASSERT_TRUE(ops->SweepPartAlongVector(rect, {0, 0, 3}, 0, 1));
  EXPECT_EQ(ops->GetPart(rect)->GetBodyKind(), k_SolidBody);
  EXPECT_EQ(Body(rect)->GetTopologyCounts().faces, 6);
  EXPECT_NEAR(Body(rect)->GetVolume(), 6, 1e-9);
  EXPECT_EQ(model->GetBodyIDOfFace(face), rect);  // the profile face lives on as a cap
  EXPECT_FALSE(ops->SweepPartAlongVector(rect, {0, 0, 1}, 0, 1));  // solids do not sweep
  // Uses a sheet, which could be swept, so the zero vector is the reason for the refusal.
  EXPECT_FALSE(ops->SweepPartAlongVector(sec, {0, 0, 0}, 0, 1));   // zero vector
}

TEST_F(KernelTest, WorkingCoordinateSystem) {
  EXPECT_EQ(mgr->GetCoordinateSystemID(L"Global"), mgr->GetGlobalCoordinateSystem()->GetID());
  EXPECT_EQ(mgr->GetCoordinateSystemID(L"Nope"), id::invalidID);
  // A system at (10, 0, 0) turned 90 deg about z.
  const std::int32_t cs = ops->CreateRelativeCSNumeric(L"RelCS1", {10, 0, 0}, {0, 1, 0}, {-1, 0, 0});
  ASSERT_NE(cs, id::invalidID);
  EXPECT_EQ(mgr->GetCoordinateSystemID(L"RelCS1"), cs);
  ICoordinateSystem* c = mgr->GetCoordinateSystem(cs);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetReferenceCS(), mgr->GetGlobalCoordinateSystem());
  ASSERT_NE(dynamic_cast<IRelativeCSOperation*>(c->GetOperation()), nullptr);
  CTransf3D t;
  ASSERT_TRUE(model->GetCoordinateSystemTransform(cs, t));
  double ax, ay, az;
  t.GetRotationAngles(ax, ay, az);
  EXPECT_NEAR(az, kPi / 2, 1e-12);
  // A system defined in the first one composes.
  mgr->SetWorkingCoordinateSystem(c);
  const std::int32_t cs2 = ops->CreateRelativeCSNumeric(L"RelCS2", {1, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(mgr->GetCoordinateSystem(cs2)->GetReferenceCS(), c);
  // The second origin, one step along RelCS1's x axis, lies one step along global y from (10, 0,
  // 0), which makes (10, 1, 0).
  EXPECT_TRUE(mgr->GetCoordinateSystem(cs2)->GetTransform().Transform({0, 0, 0}).IsEqual({10, 1, 0}, 1e-12));
  // Primitives are made in the working system.
  const std::int32_t box = testmodels::MakeBox(*mgr, L"B", {0, 0, 0}, {1, 2, 3});
  CPos3D lo, hi;
  ASSERT_TRUE(Body(box)->GetBox(lo, hi));
  EXPECT_TRUE(lo.IsEqual({8, 0, 0}, 1e-6));
  EXPECT_TRUE(hi.IsEqual({10, 1, 3}, 1e-6));
  // Rotation about the working z axis (through its origin) undoes the turn.
  ASSERT_TRUE(ops->RotatePart(box, 2, -kPi / 2));
  ASSERT_TRUE(Body(box)->GetBox(lo, hi));
  EXPECT_TRUE(lo.IsEqual({10, 0, 0}, 1e-6));
  EXPECT_TRUE(hi.IsEqual({11, 2, 3}, 1e-6));
  // Null stands for the global system, so the getter returns that one and not null.
  mgr->SetWorkingCoordinateSystem(nullptr);
  EXPECT_EQ(mgr->GetWorkingCoordinateSystem(), mgr->GetGlobalCoordinateSystem());
}

// The layered board: copper sheets lie on the substrate's faces and the via
// fills the drilled hole.
TEST_F(KernelTest, LayeredBoardTouchingQueries) {
  const testmodels::CLayeredBoard b = testmodels::MakeLayeredBoard(*mgr);
  std::vector<IPart*> parts;
  ops->GetAllParts(parts);
  // Substrate, two copper sheets and the via remain.
  ASSERT_EQ(parts.size(), 4u);  // the drill is gone
  EXPECT_EQ(mgr->GetPartCollection()->FindPartByName(L"Via")->GetID(), b.via);
  // The six faces of the plate and the wall of the hole.
  EXPECT_EQ(Body(b.substrate)->GetTopologyCounts().faces, 7);
  // The hole has radius 0.5, so pi * 0.25 * 1.6 is taken from the plate's 320.
  EXPECT_NEAR(Body(b.substrate)->GetVolume(), 20 * 10 * 1.6 - kPi * 0.25 * 1.6, 1e-6);

  const std::int32_t subTop = FaceWithNormal(b.substrate, {0, 0, 1});
  const std::int32_t subBottom = FaceWithNormal(b.substrate, {0, 0, -1});
  const std::int32_t top = Faces(b.topCopper)[0], bottom = Faces(b.bottomCopper)[0];
  EXPECT_TRUE(topo->AreFacesCoincident(top, subTop, 1e-6));
  EXPECT_TRUE(topo->AreFacesCoincident(bottom, subBottom, 1e-6));
  EXPECT_FALSE(topo->AreFacesCoincident(top, subBottom, 1e-6));
  EXPECT_TRUE(topo->AreFacesCoincident(top, top, 1e-6));
  // The via's side lies on the wall of the hole; its caps on the copper.
  std::int32_t viaSide = id::invalidID, hole = id::invalidID;
  // The via and the hole each have one cylindrical face, so the loops need not stop at the first
  // hit.
  for (std::int32_t f : Faces(b.via))
    if (model->GetFace(f)->GetSurfaceKind() == SurfaceKind::Cylinder) viaSide = f;
  for (std::int32_t f : Faces(b.substrate))
    if (model->GetFace(f)->GetSurfaceKind() == SurfaceKind::Cylinder) hole = f;
  EXPECT_TRUE(topo->AreFacesCoincident(viaSide, hole, 1e-6));
  EXPECT_TRUE(topo->AreFacesCoincident(FaceWithNormal(b.via, {0, 0, 1}), top, 1e-6));
  EXPECT_FALSE(topo->AreFacesCoincident(FaceWithNormal(b.via, {0, 0, 1}), bottom, 1e-6));
  // The two queries exclude each other for faces lying on one another: these overlap but do not
  // intersect. The upright sheet below shows the reverse case.
  EXPECT_TRUE(model->DoFacesOverlap(top, subTop, 1e-6));
  EXPECT_FALSE(model->DoFacesIntersect(top, subTop));
  // A sheet standing upright through the substrate crosses its top face.
  const std::int32_t fin = ops->CreateRectangle(L"Fin", 0, {5, 1, -1}, 2, 4);
  EXPECT_TRUE(model->DoFacesIntersect(Faces(fin)[0], subTop));
  EXPECT_FALSE(model->DoFacesOverlap(Faces(fin)[0], subTop, 1e-6));
  // A sheet 1e-7 above the top face still lies on it at 1e-6, not at 1e-8.
  const std::int32_t hover = testmodels::MakeRectangle(*mgr, L"Hover", {1, 1, 1.6 + 1e-7}, 2, 2);
  EXPECT_TRUE(topo->AreFacesCoincident(Faces(hover)[0], subTop, 1e-6));
  EXPECT_FALSE(topo->AreFacesCoincident(Faces(hover)[0], subTop, 1e-8));
}

TEST_F(KernelTest, KernelOperationsOnFreeBodies) {
  IKernelOperations* k = mgr->GetKernelOperations();
  // The kernel centres the box at the origin, hence the lower corner (-1, -1, -1), unlike MakeBox
  // of the test models, which starts at a given corner.
  IBody* tool = k->MakeBox(2, 2, 2, -1);
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(tool->IsPartBody());
  CPos3D lo, hi;
  ASSERT_TRUE(k->GetBoundingBox(tool, lo, hi, -1));
  EXPECT_TRUE(lo.IsEqual({-1, -1, -1}, 1e-6));
  ASSERT_TRUE(k->TransformBody(tool, CTransf3D::Translation({0, 0, 1}), -1));  // now z in [0, 2]
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {-0.5, -0.5, -1}, {1, 1, 2});
  std::vector<std::int32_t> boxFaces = Faces(box);
  CKernelIDMap bodyMap, toolMap;
  // Operation 0 keeps the common volume. The tool fills z from 0 to 2 and the box z from -1 to 1,
  // so a 1 x 1 x 1 piece remains. The maps follow the order of the operands, tool first. The
  // result is a separate free body that takes over the box's ID, and the part in the model stays
  // whole.
  IBody* upper = k->Boolean(0, tool, Body(box), &toolMap, &bodyMap, -1);
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(upper->GetID(), box);
  EXPECT_NEAR(upper->GetVolume(), 1, 1e-12);
  // The box's top face survives with its ID; the cap made by the tool is new.
  const std::int32_t boxTop = FaceWithNormal(box, {0, 0, 1});
  std::vector<std::int32_t> ids;
  upper->GetFaceIDs(ids);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), boxTop), 1);
  EXPECT_EQ(bodyMap.faces.at(FaceWithNormal(box, {0, 0, -1})), id::invalidID);
  int fromTool = 0;
  // Adds 1 for each tool face that lives on. Only the one at z = 0 cuts through the box; the other
  // five lie outside it.
  for (const auto& [o, n] : toolMap.faces) fromTool += n != id::invalidID;
  EXPECT_EQ(fromTool, 1);
  // Nothing left: null.
  ASSERT_TRUE(k->TransformBody(tool, CTransf3D::Translation({0, 0, 10}), -1));
  EXPECT_EQ(k->Boolean(0, tool, Body(box), nullptr, nullptr, -1), nullptr);
  // Pieces of a two-lump body.
  const std::int32_t twoID = testmodels::MakeBox(*mgr, L"Two", {0, 0, 0}, {3, 1, 1});
  // The box runs from x = 0 to 3 and merely touches the plane. That counts as success without a
  // split.
  ASSERT_TRUE(ops->SplitParts({twoID}, 1, 0, false));  // no crossing at x = 0: untouched
  // Works on a copy, because the original body belongs to a part.
  IBody* copy = k->CopyBody(Body(twoID), nullptr, -1);
  IBody* slab = k->MakeBox(1, 4, 4, -1);
  ASSERT_TRUE(k->TransformBody(slab, CTransf3D::Translation({1.5, 0, 0}), -1));
  // Operation 1 takes the first body from the second. The slab covers x from 1 to 2 after its
  // move, which leaves two separate unit cubes in one body.
  IBody* two = k->Boolean(1, slab, copy, nullptr, nullptr, -1);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->GetTopologyCounts().lumps, 2);
  std::vector<IBody*> pieces;
  ASSERT_TRUE(k->SeparateBody(two, pieces, -1));
  ASSERT_EQ(pieces.size(), 2u);
  // The first piece inherits the body's ID and the second gets its own, so the two can live side
  // by side.
  EXPECT_EQ(pieces[0]->GetID(), two->GetID());
  EXPECT_NE(pieces[1]->GetID(), two->GetID());
  EXPECT_NEAR(pieces[0]->GetVolume() + pieces[1]->GetVolume(), 2, 1e-12);
  // A free body becomes a part; its IDs are kept unless taken.
  const std::int32_t added = ops->AddBodyAsPart(L"Piece", pieces[1]);
  EXPECT_EQ(ops->GetPart(added)->GetBodyKind(), k_SolidBody);
  // Free bodies belong to whoever asked for them and must be discarded one by one; the separated
  // piece is an object apart from the body it came from.
  for (IBody* b : {tool, upper, copy, slab, two, pieces[0]}) b->Discard();
  // A part's body refuses to be discarded.
  {
    // Catches the assertion raised by the call inside this block, so it can be counted.
    AssertRecorder rec;
    Body(box)->Discard();
    EXPECT_EQ(rec.Count(), 1u);
  }
  EXPECT_NE(Body(box), nullptr);
}

// Entity IDs can be cleared and set from outside; the model follows, and new
// entities never reuse an ID that was set.
TEST_F(KernelTest, EditableEntitiesTakeNewIDs) {
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {0, 0, 0}, {1, 1, 1});
  std::vector<IFace*> faces;
  Body(box)->GetFaces(faces);
  // Remembered so that the lookups below can prove the old IDs no longer lead anywhere.
  const std::int32_t old0 = faces[0]->GetID(), old1 = faces[1]->GetID();
  dynamic_cast<IEditableFace*>(faces[0])->SetID(5000);
  dynamic_cast<IEditableFace*>(faces[1])->SetID(id::invalidID);
  ReleaseAll(faces);
  EXPECT_EQ(model->GetBodyIDOfFace(5000), box);
  EXPECT_EQ(model->GetEntityKind(old0), k_NoEntity);
  EXPECT_EQ(model->GetEntityKind(old1), k_NoEntity);
  // The face keeps its place in the list and just has no ID, so the list length and the positions
  // of the others do not change.
  EXPECT_EQ(Faces(box)[1], id::invalidID);
  std::vector<IEdge*> edges;
  Body(box)->GetEdges(edges);
  dynamic_cast<IEditableEdge*>(edges[0])->SetID(6000);
  ReleaseAll(edges);
  EXPECT_EQ(model->GetBodyIDOfEdge(6000), box);
  const std::int32_t next = testmodels::MakeBox(*mgr, L"Next", {2, 0, 0}, {1, 1, 1});
  // The highest ID set so far is 6000, on an edge. Faces, loops and the rest must start above it
  // too, as the kinds share one numbering.
  for (std::int32_t id : AllIDs(next)) EXPECT_GT(id, 6000);
  // A body's own ID is its part's.
  Body(next)->SetID(7000);
  EXPECT_EQ(ops->GetPart(7000)->GetName(), AString(L"Next"));
  EXPECT_EQ(model->GetBody(7000), ops->GetPart(7000)->GetBody());
}

// Parameter objects reach the kernel as their project blocks.
class CParamsForTest : public io::CStreamio_block_object {
public:
  explicit CParamsForTest(AString name) : m_Name(std::move(name)) {}
  AString GetItemName() const override { return m_Name; }
  // Writes the pairs in order whatever the direction asked for, so it can supply parameters but
  // never takes any back.
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override {
    for (const auto& [k, v] : values) block << io::CBlock_named_value(k, v);
    return 0;
  }
  // Public and ordered on purpose: tests replace single entries by index between calls, so
  // inserting a pair changes which one they hit.
  std::vector<std::pair<AString, io::CBlock_value>> values;

private:
  AString m_Name;
};

TEST_F(KernelTest, ParameterObjectOperations) {
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {0, 0, 0}, {1, 1, 1});
  CParamsForTest tr(L"TranslateParameters");
  // Numbers, IDs and texts with units may be mixed. 0.1cm is converted to the model unit and gives
  // 1 mm, so the box moves to (2, 1, 0).
  tr.values = {{L"KernelVersion", 2}, {L"PartID", box}, {L"TranslateVectorX", L"2mm"},
               {L"TranslateVectorY", L"0.1cm"}, {L"TranslateVectorZ", 0.0}};
  ASSERT_TRUE(ops->Translate(tr));
  CPos3D lo, hi;
  ASSERT_TRUE(Body(box)->GetBox(lo, hi));
  EXPECT_TRUE(lo.IsEqual({2, 1, 0}, 1e-6));
  std::vector<IOperation*> hist;
  ops->GetPart(box)->GetOperationHistory(hist);
  // One entry for making the box and one for the move, oldest first.
  ASSERT_EQ(hist.size(), 2u);
  EXPECT_EQ(hist[1]->GetOperationID(), 120028);
  io::CBlock stored;
  ASSERT_TRUE(hist[1]->GetParameters(stored));
  EXPECT_NE(stored.FindNamedValue(L"TranslateVectorX"), nullptr);

  CParamsForTest rot(L"RotateParameters");
  rot.values = {{L"PartID", box}, {L"RotateAxis", L"z"}, {L"RotateAngle", L"90deg"}};
  ASSERT_TRUE(ops->Rotate(rot));
  ASSERT_TRUE(Body(box)->GetBox(lo, hi));
  // The box covered x from 2 to 3 and y from 1 to 2. A quarter turn about z maps (x, y) to (-y,
  // x), so x now runs from -2 to -1 and y from 2 to 3.
  EXPECT_TRUE(lo.IsEqual({-2, 2, 0}, 1e-6));
  rot.values[1].second = L"W";
  EXPECT_FALSE(ops->Rotate(rot));
  // The axis is made valid again so that the wrong unit of the angle is the one thing left to
  // refuse.
  rot.values[1].second = L"x";
  rot.values[2].second = L"2mm";  // not an angle
  EXPECT_FALSE(ops->Rotate(rot));

  // Values are evaluated with the variables the geometry was updated with.
  VariableValues vars;
  vars.SetVariable(L"d", Value(L"3mm", Units::kNoUnits));
  mgr->UpdateGeometry(&vars);
  // EvaluateValue answers in metres, not in model units: twice 3 mm is 0.006. A null value counts
  // as 0.
  EXPECT_DOUBLE_EQ(mgr->EvaluateValue(Value(L"d*2", Units::kNoUnits)), 0.006);
  EXPECT_EQ(mgr->EvaluateValue(nullptr), 0);
  tr.values = {{L"PartID", box}, {L"TranslateVectorX", L"d*2"}, {L"TranslateVectorY", L"0"},
               {L"TranslateVectorZ", L"-d"}};
  ASSERT_TRUE(ops->Translate(tr));
  ASSERT_TRUE(Body(box)->GetBox(lo, hi));
  // The step is (6, 0, -3), taken from the corner (-2, 2, 0) that the rotation left.
  EXPECT_TRUE(lo.IsEqual({4, 2, -3}, 1e-6));
  // Drops the variables. The same parameter object that worked a moment ago must now fail, as its
  // text is evaluated anew on each call.
  mgr->UpdateGeometry(nullptr);
  EXPECT_FALSE(ops->Translate(tr));  // d is no longer known

  const std::int32_t cube = testmodels::MakeBox(*mgr, L"Cube", {-1, -1, -1}, {2, 2, 2});
  CParamsForTest sec(L"SectionToParameters");
  sec.values = {{L"ClonedPart", cube}, {L"CreateNewObjects", true}, {L"SectionPlane", L"ZX"}};
  const std::int32_t sheet = ops->Section(sec);
  ASSERT_NE(sheet, id::invalidID);
  EXPECT_NEAR(Body(sheet)->GetArea(), 4, 1e-9);
  sec.values[2].second = L"Dummy";
  EXPECT_EQ(ops->Section(sec), id::invalidID);

  CParamsForTest reg(L"RegionParameters");
  for (const wchar_t* d : {L"+X", L"-X", L"+Y", L"-Y", L"+Z", L"-Z"}) {
    // Two entries per direction, so the padding of direction i sits at index 2 * i + 1. The change
    // to +Z further down relies on this: i = 4 gives index 9.
    reg.values.push_back({AString(d) + L"PaddingType", L"Absolute Offset"});
    reg.values.push_back({AString(d) + L"Padding", L"1mm"});
  }
  const std::int32_t region = ops->CreateRegion(reg);
  ASSERT_NE(region, id::invalidID);
  EXPECT_TRUE(ops->IsRegionPart(region));
  EXPECT_FALSE(ops->GetPart(region)->IsMaterialAssignable());
  ops->GetPart(region)->GetOperationHistory(hist);
  // The list held two entries from the translated box before, so a size of 1 also shows that the
  // getter replaces the content.
  ASSERT_EQ(hist.size(), 1u);
  ASSERT_NE(dynamic_cast<IRegionOperation*>(hist[0]), nullptr);
  ASSERT_TRUE(Body(region)->GetBox(lo, hi));
  // The highest part is the cube with its top at z = 1; 1 mm of padding gives 2, and the 5 mm set
  // below gives 6.
  EXPECT_NEAR(hi.z, 2, 1e-6);
  const std::vector<std::int32_t> regionFaces = Faces(region);
  reg.values[9].second = L"5mm";  // +Z padding
  // Changing the parameters of a recorded operation rebuilds its region in place, under the same
  // part ID.
  ASSERT_TRUE(hist[0]->SetParameters(reg));
  ASSERT_TRUE(Body(region)->GetBox(lo, hi));
  EXPECT_NEAR(hi.z, 6, 1e-6);
  EXPECT_EQ(Faces(region), regionFaces);  // the region keeps its face IDs
}

TEST_F(KernelTest, ManagerBasics) {
  EXPECT_EQ(mgr->GetModelUnits(), k_UnitMm);
  EXPECT_GT(mgr->GetCurrentKernelVersion(), mgr->GetLegacyKernelVersion());
  EXPECT_EQ(mgr->GetBasicGeomManager(), mgr.get());
  EXPECT_EQ(mgr->GetMode(), 2);
  EXPECT_FALSE(mgr->IsInOperation());
  mgr->BeginOperation(0, true);
  // Operations nest: each Begin needs its own End, and the manager counts as busy until the
  // outermost one is closed.
  mgr->BeginOperation(0, true);
  mgr->EndOperation();
  EXPECT_TRUE(mgr->IsInOperation());
  mgr->EndOperation();
  EXPECT_FALSE(mgr->IsInOperation());
  struct CUndo : IUndoManager {
    bool AddObjectToUndo(Undoable*) override { return true; }
    void AddDeltaState(QuorraDeltaState*) override {}
    void AddInfo(int, QuorraCommandInfo*) override {}
  } u1, u2;
  EXPECT_EQ(mgr->SetUndoManager(&u1), nullptr);
  EXPECT_EQ(mgr->SetUndoManager(&u2), &u1);
  // The setter hands back the previous manager and does not own it. Setting null last also keeps
  // the geometry manager from holding the address of a local object.
  EXPECT_EQ(mgr->SetUndoManager(nullptr), &u2);
  // Changing the unit with scaling keeps the physical size.
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {0, 0, 0}, {10, 10, 10});
  ASSERT_TRUE(mgr->SetModelUnits(k_UnitCm, true));
  CPos3D lo, hi;
  ASSERT_TRUE(Body(box)->GetBox(lo, hi));
  // 10 mm are 1 cm, so the stored numbers shrink by ten while the box stays as large as it was.
  EXPECT_TRUE(hi.IsEqual({1, 1, 1}, 1e-6));
  EXPECT_FALSE(mgr->SetModelUnits(827, false));
  EXPECT_EQ(MillimetresPerUnit_G(k_UnitInches), 25.4);
  // Model points.
  EXPECT_TRUE(model->DoPointOperation(5000, {1, 2, 3}, {}, id::invalidID, 0, 0));
  CPos3D p;
  ASSERT_TRUE(model->GetEntityPosition(5000, p));
  EXPECT_EQ(p, CPos3D(1, 2, 3));
  EXPECT_FALSE(model->DoPointOperation(box, {1, 2, 3}, {}, id::invalidID, 0, 0));  // names a body
}

TEST(CTriangle, AssignmentTakesWhatTheSourceHas) {
  CFlatTriangle flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  flat.SetAttrib1(7);
  CSmoothTriangle smooth;
  smooth.SetVertexNormals({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  // A flat source has no vertex normals to give, so those set above must survive the assignment.
  smooth.Assign(flat);  // vertices, normal, attributes; the vertex normals stay
  EXPECT_EQ(*smooth.GetVertex2(), CPos3D(1, 0, 0));
  EXPECT_EQ(smooth.GetAttrib1(), 7);
  EXPECT_EQ(*smooth.GetVertexNormal1(), CVec3D(1, 0, 0));
  EXPECT_DOUBLE_EQ(flat.GetArea(), 0.5);
  CSecondOrderTriangle3D so, so2;
  so.SetMidPtDelta(1, {0, 0, 0.1});
  so2.Assign(so);
  EXPECT_EQ(so2.GetMidPtDelta(1), CVec3D(0, 0, 0.1));
  // An index never set reads as a zero vector.
  EXPECT_EQ(so2.GetMidPtDelta(5), CVec3D());
  // The delta taken over from so stays, while the vertices are replaced by those of the flat
  // triangle.
  so2.Assign(flat);  // no deltas from a flat source
  EXPECT_EQ(so2.GetMidPtDelta(1), CVec3D(0, 0, 0.1));
  EXPECT_EQ(*so2.GetVertex3(), CPos3D(0, 1, 0));
}

}  // namespace
