/*
 * Checks the assignment display by its recorded output: the tests draw into a vgl_DList or a
 * CDraw3DDevice and read the primitives and records back. The plain tests call the static helpers
 * or a bare cache; those on the Display fixture work on a board model, mostly by painting a
 * CUIAssignable in two passes, geometry and then annotation. The display list stays in the cache
 * between paints, so a test that swaps the assignment clears the cache before painting again, and
 * clears the device so that earlier records are not counted twice.
 */
#include "kessel/boundary/AssignmentDisplay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry3dutils/EntityIDList.h"
#include "host/kernel/KernelEntities.h"
#include "host/meshviz/Draw3DDevice.h"
#include "host/plinth/Assert.h"
#include "kessel/boundary/AssignableModule.h"
#include "kessel/boundary/testing/TestBoundaryModule.h"

using namespace bndtest;

namespace {

// Adds a single drawing category to the module; the inherited constructors let the fixture build
// it straight from its design and geometry.
class CRegistry : public CAssignableModule {
public:
  using CAssignableModule::CAssignableModule;
  void GetDrawingCategories(std::vector<AString>& c) const override { c.push_back(L"Assignments"); }
};

bool Finite(const std::array<float, 3>& p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Compares each coordinate with a tolerance, for positions that result from adding an offset,
// where rounding can defeat an exact comparison.
void ExpectNear(const CPos3D& a, const CPos3D& b) {
  EXPECT_NEAR(a.x, b.x, 1e-12);
  EXPECT_NEAR(a.y, b.y, 1e-12);
  EXPECT_NEAR(a.z, b.z, 1e-12);
}

// Half the length of the cross product of two sides, so the result is positive for either winding
// and areas can be summed without cancelling. The points (0, 0, 0), (1, 0, 0), (0, 1, 0) give 0.5.
// The primitive must have at least three points.
double TriangleArea(const vgl_Primitive& p) {
  const CPos3D a(p.points[0][0], p.points[0][1], p.points[0][2]);
  const CPos3D b(p.points[1][0], p.points[1][1], p.points[1][2]);
  const CPos3D c(p.points[2][0], p.points[2][1], p.points[2][2]);
  return 0.5 * (b - a).Cross(c - a).Length();
}

// Every number in the list and on the device is finite.
void ExpectAllFinite(const vgl_DList* list, const CDraw3DDevice& device) {
  // The list may be null: the test of labelled lines has only device records to check.
  if (list)
    for (const vgl_Primitive& p : list->GetPrimitives()) {
      for (const auto& q : p.points) EXPECT_TRUE(Finite(q));
      for (const auto& t : p.texCoords) EXPECT_TRUE(std::isfinite(t[0]) && std::isfinite(t[1]));
    }
  for (const CDraw3DDevice::Record& r : device.GetRecords()) {
    EXPECT_TRUE(std::isfinite(r.position.x) && std::isfinite(r.position.y) && std::isfinite(r.position.z));
    EXPECT_TRUE(std::isfinite(r.end.x) && std::isfinite(r.end.y) && std::isfinite(r.end.z));
  }
}

// The order of the members matters: `registry` and `view` are built from parts of `f`, and members
// are constructed in the order they are declared.
struct Display : ::testing::Test {
  CModuleFixture f;
  CRegistry registry{f.design, &f.geometry};
  CDraw3DDevice device;
  CView3DContext view{f.instance};

  IGeometryModel& Model() { return *f.geometryManager->GetGeometryModel(nullptr); }
  // The face of a part whose normal at its middle is `n`.
  std::int32_t FaceWithNormal(std::int32_t part, const CVec3D& n) {
    for (std::int32_t id : f.Faces(part)) {
      CVec3D m;
      // A face whose normal cannot be evaluated is skipped. The length of the difference is
      // compared, so the opposite unit normal is 2 away and does not match.
      if (Model().GetFace(id)->GetNormal(0.5, 0.5, m) && (m - n).Length() < 1e-9) return id;
    }
    return id::invalidID;
  }
  // Returns the first cylindrical face of the part, or the invalid id when it has none; the caller
  // has to test for that before asking the model for the face.
  std::int32_t CylinderFace(std::int32_t part) {
    for (std::int32_t id : f.Faces(part))
      if (Model().GetFace(id)->GetSurfaceKind() == SurfaceKind::Cylinder) return id;
    return id::invalidID;
  }
  // Paints one assignment: geometry pass, then annotation pass.
  void Paint(CUIAssignable& ui) {
    // The geometry pass has to come first: tests read the replayed display list as record 0 of the
    // device.
    ui.Refresh(&device, &view, false);
    ui.Refresh(&device, &view, true);
  }
  // The pointers lead into the device's own records, so they are good only until the device is
  // cleared or painted on again; call this anew after each paint.
  std::vector<const CDraw3DDevice::Record*> Texts() const {
    std::vector<const CDraw3DDevice::Record*> out;
    for (const auto& r : device.GetRecords())
      if (r.kind == CDraw3DDevice::Record::k_Text) out.push_back(&r);
    return out;
  }
};

TEST(TextureCounts, FollowTheParameterRanges) {
  struct Case {
    double u, v, cu, cv;
  };
  // Worked for repeat 3: ranges 0.2 and 1 give 0.6 and 3, and dividing both by 0.6 gives 1 and 5.
  // The cylinder's 6.283 and 1.6 give 18.85 and 4.8; bringing the larger down to 10 leaves about
  // 2.55 for the other. For 100 and 1 the same step leaves 0.1, which the clamp lifts to 1.
  const Case cases[] = {
      {0.2, 1, 1, 5},       // the smaller scaled to 1
      {1, 0.2, 5, 1},
      {1, 1, 3, 3},
      {100, 1, 10, 1},      // capped at 10, the other clamped
      {5, 5, 10, 10},
      {6.283185307, 1.6, 10, 10 * 4.8 / 18.84955592},  // around a cylinder
      {0, 1, 1, 3},         // a zero range counts 1
      {NAN, 2, 1, 6},
      {INFINITY, 1, 1, 3},
      {-0.2, 1, 1, 5},      // a reversed range counts by its size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u << " x " << c.v);
    double cu = 0, cv = 0;
    CAssignableVisualization::GetTextureCounts(c.u, c.v, 3, cu, cv);
    EXPECT_NEAR(cu, c.cu, 1e-9);
    EXPECT_NEAR(cv, c.cv, 1e-9);
  }
}

TEST(LineEndpoints, KeysReadBackAndSurviveClearData) {
  CAssignableVisDataCache cache;
  cache.SetLineEndpoint(CPos3D(1, 2, 3), 7, 2, true);
  cache.SetLineEndpoint(CPos3D(4, 5, 6), -1, 0, false);
  // The flag is written as 1 or 0, and a negative id keeps its sign in the key.
  EXPECT_EQ(cache.GetLineEndpoints().count(AString(L"7:2:1")), 1u);
  EXPECT_EQ(cache.GetLineEndpoints().count(AString(L"-1:0:0")), 1u);
  // Initialize makes a list and ClearData releases it, which is why the list is null below; the
  // stored points have to outlast both calls.
  cache.Initialize();
  cache.ClearData();
  EXPECT_EQ(cache.GetLineEndpoint(7, 2, true), CPos3D(1, 2, 3));
  EXPECT_EQ(cache.GetLineEndpoint(7, 2, false), CPos3D());  // another key
  EXPECT_EQ(cache.GetDList(), nullptr);
  EXPECT_TRUE(cache.GetNeedRefresh());

  struct Case {
    const wchar_t* key;
    bool ok;
    long id;
    int index;
    bool flag;
  };
  const Case cases[] = {
      {L"7:2:1", true, 7, 2, true},   {L"12:0:0", true, 12, 0, false}, {L"3:4:2", true, 3, 4, false},
      {L"7:2", false, 0, 0, false},   {L"7:2:1:0", false, 0, 0, false}, {L"", false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.key).ToUtf8());
    long id = 0;
    int index = 0;
    bool flag = false;
    ASSERT_EQ(CAssignableVisDataCache::UnFormatLineEndpointName(c.key, id, index, flag), c.ok);
    // Nothing is expected of the outputs for a rejected key, so they are compared only for
    // accepted ones.
    if (!c.ok) continue;
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(flag, c.flag);
  }
  // A face without data, and one made by a setter.
  EXPECT_EQ(cache.GetFaceNormal(5), CVec3D(0, 0, 1));
  // Setting the centre creates the whole entry for face 5, so the normal no longer reads as the
  // default (0, 0, 1) but as the marker for one not set yet.
  cache.SetFaceCenter(5, CPos3D(1, 1, 1));
  EXPECT_EQ(cache.GetFaceNormal(5), CVec3D(-10, -10, -10));
  EXPECT_TRUE(cache.GetFaceBoundingBox(5).IsEmpty());

  // A copy holds its own list.
  CAssignableVisDataCache a;
  a.Initialize();
  // The temporary array lives until the end of this full expression, long enough for the call to
  // read its point.
  vgl_DrawFun(a.GetDList()).PolyLine(1, reinterpret_cast<const float(*)[3]>(std::array<float, 3>{1, 2, 3}.data()));
  CAssignableVisDataCache b(a);
  // Were the pointer shared, clearing one cache would release the list that the other still holds.
  ASSERT_NE(b.GetDList(), a.GetDList());
  EXPECT_EQ(b.GetDList()->GetPrimitives().size(), 1u);
}

TEST(PolylineRuns, LongEdgesGoInRunsOf1024) {
  // 2500 points split into 1024 + 1024 + 452. The counts 1024 and 1025 stand on either side of the
  // limit: an exact fit must not add an empty run, and one point more opens a run of its own.
  for (auto [count, runs] : std::vector<std::pair<size_t, std::vector<size_t>>>{
           {2500, {1024, 1024, 452}}, {1024, {1024}}, {1025, {1024, 1}}, {2, {2}}, {0, {}}}) {
    SCOPED_TRACE(count);
    std::vector<CPos3D> points;
    for (size_t i = 0; i < count; ++i) points.emplace_back(static_cast<double>(i), 0, 0);
    vgl_DList list;
    vgl_DrawFun draw(&list);
    CAssignableVisualization::DrawPolylineRuns(draw, points);
    std::vector<size_t> got;
    for (const vgl_Primitive& p : list.GetPrimitives()) got.push_back(p.points.size());
    EXPECT_EQ(got, runs);
    // Run lengths alone do not show which points went where, so the last point of the last run is
    // checked too: index 2499, which a float holds exactly.
    if (count == 2500) {
      EXPECT_EQ(list.GetPrimitives()[2].points.back()[0], 2499.f);
    }
  }
}

TEST(Corners, NearTheFourCornersOnly) {
  EXPECT_TRUE(CAssignableVisualization::IsCorner(0, 0));
  // This row and the last one bracket the tolerance: 0.0005 off in both parameters still counts as
  // a corner, 0.002 off in one does not.
  EXPECT_TRUE(CAssignableVisualization::IsCorner(0.9995, 0.0005));
  EXPECT_FALSE(CAssignableVisualization::IsCorner(0.5, 0));
  EXPECT_FALSE(CAssignableVisualization::IsCorner(0, 0.002));
  // The first point has the larger x, so the sides must be taken by size: (1 + 3 + 0) / 3. Signed
  // differences would give 2 / 3.
  EXPECT_DOUBLE_EQ(CAssignableVisualization::GetAverageSideOfBoundingBox(CPos3D(1, 1, 1), CPos3D(0, 4, 1)), 4.0 / 3);
}

TEST_F(Display, TriangleAcrossTheSeamOfACylinderIsUnwrapped) {
  const std::int32_t id = CylinderFace(f.board.via);
  ASSERT_NE(id, id::invalidID);
  KernelRef_T<IFace> face = Model().GetFace(id);
  // The first two vertices are a tenth of a turn apart on the surface but 0.9 apart in u, so the
  // texture would be stretched backwards round nearly the whole cylinder. Vertex 0 is the
  // reference: 0.05 becomes 1.05, and vertex 2, on the same side as vertex 0, stays at 0.95.
  std::array<std::array<double, 2>, 3> uv{{{0.95, 0.3}, {0.05, 0.3}, {0.95, 0.6}}};
  std::array<CPos3D, 3> p;
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(face->EvaluatePoint(uv[k][0], uv[k][1], p[k]));
  CAssignableVisualization::PrepareTriangleParams(*face, p, uv);
  EXPECT_NEAR(uv[1][0], 1.05, 1e-6);
  EXPECT_NEAR(uv[2][0], 0.95, 1e-9);
  EXPECT_NEAR(uv[1][1], 0.3, 1e-9);

  // A triangle away from the seam keeps its parameters.
  std::array<std::array<double, 2>, 3> plain{{{0.4, 0.3}, {0.45, 0.3}, {0.4, 0.6}}};
  for (int k = 0; k < 3; ++k) face->EvaluatePoint(plain[k][0], plain[k][1], p[k]);
  auto before = plain;
  CAssignableVisualization::PrepareTriangleParams(*face, p, plain);
  // The comparison is exact because no vertex here is at a corner or across the seam, so none of
  // the parameters is to be rewritten.
  EXPECT_EQ(plain, before);
}

TEST_F(Display, RecordedTrianglesCoverEachFaceWithinTheFacetTolerance) {
  // Every face of every part of the board: planes, the drilled hole and the
  // via's round faces.
  double surfaceTol = 0, normalTol = 15;
  Model().GetFacetTolerances(surfaceTol, normalTol);
  // The counters show that the loops really visited faces; if the part lists came back empty, the
  // checks inside would pass without testing anything.
  int faces = 0, round = 0;
  for (std::int32_t part : {f.board.substrate, f.board.topCopper, f.board.bottomCopper, f.board.via}) {
    for (std::int32_t id : f.Faces(part)) {
      KernelRef_T<IFace> face = Model().GetFace(id);
      vgl_DList list;
      const float rgb[3] = {0.1f, 0.2f, 0.3f};
      CAssignableVisualization::DrawFacesWithTexture(1, 3, rgb, {id}, &list, &f.geometry, nullptr);
      double area = 0;
      for (const vgl_Primitive& p : list.GetPrimitives()) {
        ASSERT_EQ(p.points.size(), 3u);
        ASSERT_EQ(p.texCoords.size(), 3u);
        EXPECT_EQ(p.texture, 1);
        EXPECT_EQ(p.vertexDataKind, 8);
        EXPECT_FLOAT_EQ(p.depthFar, 0.99998f);
        EXPECT_EQ(p.color, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
        area += TriangleArea(p);
      }
      // Each chord of the boundary stands at most the surface tolerance off
      // the true surface: the area lost is within that strip.
      std::vector<IEdge*> edges;
      face->GetEdges(edges);
      double perimeter = 0;
      bool straight = true;
      for (IEdge* e : edges) {
        perimeter += e->GetLength();
        // A single curved edge rules out the tight comparison below, because chords lose area
        // along a curve but not along a straight line.
        straight = straight && e->GetCurveKind() == CurveKind::Line;
        // GetEdges hands out raw pointers that have to be given back one by one, after their last
        // use; the face itself is held by a KernelRef_T.
        dynamic_cast<IEditableEdge*>(e)->Release();
      }
      const double exact = face->GetArea();
      SCOPED_TRACE(testing::Message() << "face " << id << " area " << exact);
      EXPECT_GT(list.GetPrimitives().size(), 0u);
      EXPECT_NEAR(area, exact, surfaceTol * perimeter + 1e-9 * exact);
      if (straight) {
        // Polygons are cut exactly; only the corner vertices step 1e-4 of an
        // edge inwards (so that they read their own texture corner).
        EXPECT_NEAR(area, exact, 1e-3 * exact);
        // Vertices that only step inwards can only lose area, so a surplus would point to
        // triangles that overlap or reach outside the face.
        EXPECT_LE(area, exact);
      }
      if (face->GetSurfaceKind() != SurfaceKind::Plane) ++round;
      ++faces;
      ExpectAllFinite(&list, device);
    }
  }
  EXPECT_EQ(faces, 12);  // 7 of the drilled substrate, 2 sheets, 3 of the via
  EXPECT_GE(round, 2);
}

TEST_F(Display, FaceAssignmentIsRecordedOnceAndLabelledWhenItFacesTheViewer) {
  const std::int32_t top = FaceWithNormal(f.board.substrate, CVec3D(0, 0, 1));
  const std::int32_t bottom = FaceWithNormal(f.board.substrate, CVec3D(0, 0, -1));
  ASSERT_NE(top, id::invalidID);
  CAssignable a(new CEntityIDList(CModuleFixture::FacesList({top})));
  a.SetName(L"Top");
  CUIAssignable ui(&a, &registry);
  // A label appears only on a face larger than the size measure, so the measure is small here;
  // further down it is raised to 100 to make the label disappear.
  device.SetSizeMeasure(0.1);
  Paint(ui);
  ASSERT_EQ(device.Count(CDraw3DDevice::Record::k_DList), 1u);
  const CDraw3DDevice::Record& replay = device.GetRecords()[0];
  EXPECT_EQ(replay.mode, 40);
  // The list belongs to the cache and not to the device, so this pointer can still be compared
  // after the device has been cleared.
  const vgl_DList* list = replay.list;
  ASSERT_NE(list, nullptr);
  EXPECT_GT(list->Count(vgl_Primitive::k_Polygon), 0u);
  EXPECT_GE(list->Count(vgl_Primitive::k_Polyline), 4u);  // the face's edges (and the hole)
  for (const vgl_Primitive& p : list->GetPrimitives()) {
    // Tested before the kind is looked at: the face triangles and the edge lines have to share
    // this colour component.
    EXPECT_NEAR(p.color[2], 0.55f, 1e-6);
    if (p.kind == vgl_Primitive::k_Polyline) {
      EXPECT_EQ(p.lineWidth, 3);
    }
  }
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text.ToUtf8(), "Top");
  CPos3D centre;
  Model().GetFace(top)->EvaluatePoint(0.5, 0.5, centre);
  EXPECT_EQ(texts[0]->position, centre);
  EXPECT_EQ(texts[0]->color, (std::array<float, 3>{0, 0, 0}));
  // The label is drawn with its far depth reduced to 0.9. Afterwards the state has to read 1 again
  // and the push count 0, or whatever is drawn next would inherit the label's settings.
  EXPECT_FLOAT_EQ(texts[0]->depthFar, 0.9f);
  EXPECT_FLOAT_EQ(device.GetDrawFun().GetState().depthFar, 1.f);
  EXPECT_EQ(device.GetPushCount(), 0);

  // The second paint replays the same list: nothing is built again.
  device.Clear();
  Paint(ui);
  EXPECT_EQ(device.GetRecords()[0].list, list);

  // Facing away in a 3-D view: no label. Being edited: no label either.
  a.SetAssignment(new CEntityIDList(CModuleFixture::FacesList({bottom})));
  ui.ClearVisCacheData();
  device.Clear();
  Paint(ui);
  EXPECT_TRUE(Texts().empty());
  // Only the label depends on the viewing direction; the overlay of a face that looks away is
  // still replayed.
  EXPECT_EQ(device.Count(CDraw3DDevice::Record::k_DList), 1u);
  a.SetAssignment(new CEntityIDList(CModuleFixture::FacesList({top})));
  ui.ClearVisCacheData();
  ui.SetIsBeingEdited(true);
  device.Clear();
  Paint(ui);
  EXPECT_TRUE(Texts().empty());
  // Without this the label would stay away because of the editing state, and the check of the size
  // measure below would prove nothing.
  ui.SetIsBeingEdited(false);
  // Faces smaller than the size measure get no label.
  device.SetSizeMeasure(100);
  device.Clear();
  Paint(ui);
  EXPECT_TRUE(Texts().empty());
  // Geometry hidden: nothing replayed.
  ui.SetVisualizeGeometry(false, false);
  device.Clear();
  Paint(ui);
  EXPECT_EQ(device.Count(CDraw3DDevice::Record::k_DList), 0u);
}

TEST_F(Display, EdgeAssignmentIsLabelledBesideItsFirstEdge) {
  // An edge of the top face: drawn as a line only, labelled next to its
  // start, and shown because the top face faces the viewer.
  const std::int32_t top = FaceWithNormal(f.board.substrate, CVec3D(0, 0, 1));
  const std::int32_t bottom = FaceWithNormal(f.board.substrate, CVec3D(0, 0, -1));
  std::vector<std::int32_t> topEdges, bottomEdges;
  f.geometryManager->GetTopology(nullptr)->GetEdgeIDsOfFace(top, topEdges);
  f.geometryManager->GetTopology(nullptr)->GetEdgeIDsOfFace(bottom, bottomEdges);
  ASSERT_FALSE(topEdges.empty());
  CEntityIDList edges;
  edges.AddEdgeID(topEdges[0]);
  CAssignable a(new CEntityIDList(edges));
  a.SetName(L"Rim");
  CUIAssignable ui(&a, &registry);
  device.SetSizeMeasure(0.2);
  Paint(ui);
  const CAssignableVisDataCache& cache = ui.GetVisCache(f.instance);
  EXPECT_TRUE(cache.GetInEdgeMode());
  EXPECT_EQ(cache.GetFirstEdge(), topEdges[0]);
  // The edge joins the top face to one other face, and the normals of these faces decide whether
  // the label is shown.
  EXPECT_EQ(cache.GetFacesAttachedToFirstEdge().size(), 2u);
  const vgl_DList* list = cache.GetDList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(vgl_Primitive::k_Polygon), 0u);
  EXPECT_EQ(list->Count(vgl_Primitive::k_Polyline), 1u);
  CPos3D begin;
  Model().GetEdge(topEdges[0])->EvaluatePoint(0, begin);
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  // With a size measure of 0.2 the label stands 0.02, a tenth of it, from the start of the edge
  // along each axis.
  ExpectNear(texts[0]->position, begin + CVec3D(0.02, 0.02, 0.02));
  // The same offset wherever the edge lies: at the origin too.
  CAssignableVisDataCache origin;
  // This cache is filled by hand and has no attached faces, hence no normal to judge by; the call
  // below passes true for `always` so that the label is drawn regardless.
  origin.SetInEdgeMode(true);
  origin.SetFirstEdgeBoundingBox(CBox3D(CPos3D(0, 0, 0), CPos3D(3, 0, 0)));
  origin.SetFacesAttachedToFirstEdge({});
  device.Clear();
  CAssignableVisualization::DrawName3D(&device, origin, L"O", true, true);
  ASSERT_EQ(Texts().size(), 1u);
  ExpectNear(Texts()[0]->position, CPos3D(0.02, 0.02, 0.02));

  // An edge of the bottom face: its faces look down or sideways.
  std::int32_t hidden = id::invalidID;
  // An edge shared with the top face would be labelled, so only edges of the bottom face alone
  // qualify; the last one found is used.
  for (std::int32_t e : bottomEdges)
    if (std::find(topEdges.begin(), topEdges.end(), e) == topEdges.end()) hidden = e;
  CEntityIDList other;
  other.AddEdgeID(hidden);
  a.SetAssignment(new CEntityIDList(other));
  ui.ClearVisCacheData();
  device.Clear();
  Paint(ui);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(device.Count(CDraw3DDevice::Record::k_DList), 1u);
}

TEST_F(Display, NormalsAndLabelledLines) {
  CAssignableVisDataCache cache;
  cache.SetFaceCenter(3, CPos3D(1, 2, 3));
  cache.SetFaceNormal(3, CVec3D(0, 0, 1));
  device.SetSizeMeasure(1);
  CAssignableVisualization::DrawNormal3D(&device, cache, 3, true);
  ASSERT_EQ(device.Count(CDraw3DDevice::Record::k_VectorArrow), 1u);
  const auto& arrow = device.GetRecords()[0];
  EXPECT_EQ(arrow.position, CPos3D(1, 2, 3));
  EXPECT_EQ(arrow.direction, CVec3D(0, 0, 1));
  EXPECT_EQ(arrow.shape, (std::vector<double>{1, 2.5, 0.25, 0.5, 1, 1, 0}));
  EXPECT_EQ(arrow.color, (std::array<float, 3>{0.8f, 0.2f, 0.2f}));

  struct Case {
    const char* what;
    CPos3D end;
    double length;
    int mode;
    long face;
    bool arrow;
    bool label;
    CPos3D from, to, labelAt;
  };
  const CPos3D s(0, 0, 0);
  // The size measure is 1, so a length of 2 carries the line to (2, 0, 0) although `end` is at
  // 0.3. Without a face there is no normal to lift the label along, and it stands 0.1 beyond that
  // end on each axis, at (2.1, 0.1, 0.1).
  const Case cases[] = {
      // along x on face 3 (normal z): label at 0.2 of the line, lifted 0.1
      // along the normal and 0.25 to the side (D x n = -y)
      {"long line", {4, 0, 0}, 0, 2, 3, true, true, s, {4, 0, 0}, {0.8, -0.25, 0.1}},
      {"short line: arrow, no label", {0.3, 0, 0}, 0, 2, 3, true, false, s, {0.3, 0, 0}, {}},
      {"fixed length, no face", {0.3, 0, 0}, 2, 1, id::invalidID, true, true, s, {2, 0, 0}, {2.1, 0.1, 0.1}},
      {"reversed arrow", {4, 0, 0}, 0, -1, 3, true, true, {4, 0, 0}, s, {0.8, -0.25, 0.1}},
      {"zero length", {0, 0, 0}, 1, 2, 3, false, false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device.Clear();
    AssertRecorder asserts;
    CAssignableVisualization::DrawLabeledLine(&device, cache, c.face, s, c.end, L"E", true, c.length, c.mode);
    ASSERT_EQ(device.Count(CDraw3DDevice::Record::k_Arrow), c.arrow ? 1u : 0u);
    ASSERT_EQ(Texts().size(), c.label ? 1u : 0u);
    if (c.arrow) {
      const auto& r = device.GetRecords()[0];
      EXPECT_EQ(r.position, c.from);
      EXPECT_EQ(r.end, c.to);
      // Mode -1 does not reach the device: the two ends are swapped and the arrow is recorded with
      // mode 1.
      EXPECT_EQ(r.mode, c.mode == -1 ? 1 : c.mode);
      EXPECT_EQ(r.shape, (std::vector<double>{0.35, 0.7, 1, 1, 0}));
    } else {
      // Equal end points give no direction, even though this case asks for a length of 1. The call
      // has to report that by an assert and stop before a division by zero can put non-finite
      // numbers on the device.
      EXPECT_TRUE(asserts.Has("line length > 0"));
    }
    if (c.label) {
      EXPECT_NEAR(Texts()[0]->position.x, c.labelAt.x, 1e-12);
      EXPECT_NEAR(Texts()[0]->position.y, c.labelAt.y, 1e-12);
      EXPECT_NEAR(Texts()[0]->position.z, c.labelAt.z, 1e-12);
    }
    ExpectAllFinite(nullptr, device);
  }
}

TEST_F(Display, MissingFacesAndEmptyListsDrawNothing) {
  // Catches asserts during both paints; its contents are not examined, so an assert is neither
  // required nor a failure here.
  AssertRecorder asserts;
  CAssignable missing(new CEntityIDList(CModuleFixture::FacesList({987654})));
  missing.SetName(L"Gone");
  CUIAssignable ui(&missing, &registry);
  Paint(ui);
  const vgl_DList* list = ui.GetVisCache(f.instance).GetDList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->GetPrimitives().empty());
  EXPECT_TRUE(Texts().empty());
  ExpectAllFinite(list, device);

  CAssignable empty(nullptr);
  CUIAssignable none(&empty, &registry);
  device.Clear();
  Paint(none);
  // An assignment without a list goes further than one whose face is gone: not even an empty
  // display list is replayed.
  EXPECT_TRUE(device.GetRecords().empty());
}

TEST_F(Display, CacheFollowsGeometryCommandsAndFramesHaveTheirOwn) {
  const std::int32_t top = f.Faces(f.board.topCopper)[0];
  CAssignable a(new CEntityIDList(CModuleFixture::FacesList({top})));
  CUIAssignable ui(&a, &registry);
  Paint(ui);
  // The reference is used again after the clearing below, which empties this same cache object in
  // place.
  CAssignableVisDataCache& cache = ui.GetVisCache(f.instance);
  ASSERT_NE(cache.GetDList(), nullptr);
  EXPECT_FALSE(cache.GetAssignableBoundingBox().IsEmpty());
  // With no command to judge by, the cache counts as out of date and is cleared.
  EXPECT_TRUE(ui.ClearVisCacheIfNeeded(nullptr));
  EXPECT_EQ(cache.GetDList(), nullptr);

  VariableValues values;
  CAssignableFrame frame(&ui, values);
  // The UI object's own cache is empty at this point, so this list can only come from the frame,
  // which builds it in its constructor.
  ASSERT_NE(frame.GetVisCache().GetDList(), nullptr);
  EXPECT_FALSE(frame.GetVisCache().GetNeedRefresh());
  device.Clear();
  frame.RefreshFrame(&device, &view, false);
  ASSERT_EQ(device.Count(CDraw3DDevice::Record::k_DList), 1u);
  EXPECT_EQ(device.GetRecords()[0].list, frame.GetVisCache().GetDList());
  // Delete releases the list but not the frame object, so the frame can still be asked for its
  // cache.
  frame.Delete();
  EXPECT_EQ(frame.GetVisCache().GetDList(), nullptr);
}

TEST_F(Display, TemporaryAssignmentIsDrawnButNotRegistered) {
  const std::int32_t top = FaceWithNormal(f.board.substrate, CVec3D(0, 0, 1));
  {
    // The inner scope ends the life of `preview` before the last check, which needs its destructor
    // to have taken the drawing out of the editor.
    CAssignableVisualization preview(&registry);
    preview.SetAssignmentToVisualize(CModuleFixture::FacesList({top}), L"Preview");
    ASSERT_NE(preview.GetUIAssignable(), nullptr);
    EXPECT_TRUE(f.geometry.GetEditor().HoldsDrawing(preview.GetUIAssignable()));
    EXPECT_EQ(registry.GetNumUIAssignables(), 0u);
    device.SetSizeMeasure(0.1);
    // Painting goes through the editor and not through the UI object, which shows that the editor
    // draws the assignment although the module does not list it.
    f.geometry.GetEditor().Paint(&device, &view);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0]->text.ToUtf8(), "Preview");
    preview.SetAssignmentToVisualize(CModuleFixture::FacesList({top}), L"Renamed");
    device.Clear();
    f.geometry.GetEditor().Paint(&device, &view);
    // One text and not two: the second call has to change the object already shown instead of
    // adding another.
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0]->text.ToUtf8(), "Renamed");
  }
  EXPECT_TRUE(f.geometry.GetEditor().GetDrawings().empty());
}

}  // namespace
