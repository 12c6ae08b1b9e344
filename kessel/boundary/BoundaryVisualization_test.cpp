/*
 * Tests the animation frames of plain assignables and the preview of a boundary that is not in the
 * design. The Animation tests paint on a recording device and read back the lists, labels and
 * transforms; a small fake design turns one body by the view's "Phase". The Visualization tests
 * drive the preview through a test store, and follow its effects in the editor's list of drawings
 * and in the counters of UI boundaries made and destroyed.
 */
#include "kessel/boundary/BoundaryVisualization.h"

#include <gtest/gtest.h>

#include <cmath>

#include "EMCoreInterfaces/IEMDesign.h"
#include "geometry3dutils/EntityIDList.h"
#include "host/meshviz/Draw3DDevice.h"
#include "host/plinth/Assert.h"
#include "host/plinth/Units.h"
#include "kessel/boundary/AssignableModule.h"
#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "kessel/design/EMViewSolutionContext.h"

using namespace bndtest;

namespace {

// The Animation tests give this module to plain CUIAssignable objects, so the frames are tested on
// the base class and not on a boundary type.
class CRegistry : public CAssignableModule {
public:
  using CAssignableModule::CAssignableModule;
  void GetDrawingCategories(std::vector<AString>& c) const override { c.push_back(L"Assignments"); }
};

// A design whose one moving body turns about z by the view's "Phase".
class CTurningBody : public IGeometry3DEMDesign {
public:
  // Set by the test to the object id of the drawing that is to turn.
  std::int32_t body = -1;
  // When false, HasTransformedObjects denies all motion, though IsObjectTransformed still says yes
  // for the body.
  bool moves = true;
  bool HasTransformedObjects() const override { return moves; }
  bool IsObjectTransformed(long id) const override { return id == body; }
  bool GetObjectTransformation(CTransf3D& out, long id, const IObjectTransformationContext* ctx) const override {
    // On false, `out` keeps whatever the caller had in it.
    if (id != body || !ctx) return false;
    auto* view = static_cast<const IEMViewSolutionContext*>(
        const_cast<IObjectTransformationContext*>(ctx)->GetInterface(k_IEMViewSolutionContextID));
    VariableValues values;
    if (view) view->GetViewIntrinsicVariableValues(values);
    double phase = 0;
    // Without a view, or with one that has no Phase, the body still counts as transformed, but by
    // a turn of zero.
    if (!values.Evaluate(L"Phase", phase)) phase = 0;
    // Axis 2 is z, and the angle is in radians: a Phase of 90deg is expected below as a rotation
    // by pi/2.
    out = CTransf3D::Rotation(2, phase);
    return true;
  }
  bool GetObjectTransformAnimationVariables(std::map<AString, Value>& out, long id,
                                            const IGeometry3DViewContext*) const override {
    if (id != body) return false;
    // emplace leaves a Phase that is already in the map as it is.
    out.emplace(L"Phase", Value(0.0, Units::kDegree));
    return true;
  }
};

bool Finite(const double* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// Every number the frames recorded is finite.
void ExpectAllFinite(const CDraw3DDevice& device) {
  for (const CDraw3DDevice::Record& r : device.GetRecords()) {
    EXPECT_TRUE(std::isfinite(r.position.x) && std::isfinite(r.position.y) && std::isfinite(r.position.z));
    // A record without a display list is checked by its position alone.
    if (!r.list) continue;
    for (const vgl_Primitive& p : r.list->GetPrimitives()) {
      for (const auto& q : p.points) {
        EXPECT_TRUE(std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]));
      }
    }
  }
}

// Runs through all records and keeps the latest match, so after several paints it gives the newest
// one, and null when there is none. The result points at a record of the device: use it before the
// device is cleared or painted on again.
const CDraw3DDevice::Record* LastOfKind(const CDraw3DDevice& device, CDraw3DDevice::Record::Kind kind) {
  const CDraw3DDevice::Record* last = nullptr;
  for (const auto& r : device.GetRecords())
    if (r.kind == kind) last = &r;
  return last;
}

// The order of the members matters: registry, solution and view are built from f, and view also
// from solution. The assignables are declared last and so are freed first; the UI objects that
// point at them are locals of the test bodies and are gone by then.
struct Animation : ::testing::Test {
  CModuleFixture f;
  CRegistry registry{f.design, &f.geometry};
  CDraw3DDevice device;
  CTurningBody turning;
  CEMViewSolutionContext solution{f.instance};
  CGeometry3DViewContext view{f.instance, &solution};

  Animation() { device.SetSizeMeasure(1e-4); }
  CAssignable& Assign(const CEntityIDList& list, const AString& name) {
    // Each assignable is allocated on its own, so the returned reference stays good when the
    // vector grows.
    assignables.push_back(std::make_unique<CAssignable>(list.Clone().release()));
    assignables.back()->SetName(name);
    return *assignables.back();
  }
  std::vector<std::unique_ptr<CAssignable>> assignables;
};

TEST_F(Animation, OneFramePerPhaseWithTheBoxOfTheAssignedFaces) {
  const std::vector<std::int32_t> faces = f.Faces(f.board.topCopper);
  CUIAssignable ui(&Assign(CModuleFixture::FacesList(faces), L"Top"), &registry);
  double min[3], max[3];
  // Taken before any frame exists, as the box that each frame is compared with.
  ui.GetBoundingBox(min, max);

  // The turning design is not plugged in here, so sweeping Phase from 0 to pi must leave all seven
  // boxes alike.
  CAnimation3D animation(f.instance, CAnimationSweep::Linear(L"Phase", 0, M_PI, 7, Units::kDegree));
  ASSERT_TRUE(animation.CreateFrames(ui));
  ASSERT_EQ(animation.GetFrameCount(), 7u);
  for (size_t k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    const CFrame3DData& data = animation.GetFrameData(k);
    ASSERT_TRUE(Finite(data.m_Min) && Finite(data.m_Max));
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(data.m_Min[i], min[i]);
      EXPECT_DOUBLE_EQ(data.m_Max[i], max[i]);
    }
    const auto* frame = dynamic_cast<const CAssignableFrame*>(data.GetFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetVisCache().GetDList(), nullptr);
    EXPECT_GT(frame->GetVisCache().GetDList()->Count(vgl_Primitive::k_Polygon), 0u);

    // Without transformed objects a frame paints its list and its label, unmoved.
    device.Clear();
    ASSERT_TRUE(animation.PaintFrame(k, &device, &view));
    const CDraw3DDevice::Record* list = LastOfKind(device, CDraw3DDevice::Record::k_DList);
    ASSERT_NE(list, nullptr);
    // Compared by address: painting must use the frame's own list, not another one with the same
    // content.
    EXPECT_EQ(list->list, frame->GetVisCache().GetDList());
    EXPECT_EQ(list->mode, 40);
    EXPECT_EQ(list->transform, ToMatrix4(CTransf3D()));
    ASSERT_NE(LastOfKind(device, CDraw3DDevice::Record::k_Text), nullptr);
    EXPECT_EQ(LastOfKind(device, CDraw3DDevice::Record::k_Text)->text, AString(L"Top"));
    ExpectAllFinite(device);
  }
  // An unmoved frame is painted without any push, not with a pushed identity.
  EXPECT_EQ(device.GetPushCount(), 0);
  // The view's own cache was not touched by the frames.
  EXPECT_EQ(ui.GetNumVisCaches(), 0u);

  // Freed frames release their lists (checked by the leak sanitizer).
  animation.Clear();
  EXPECT_EQ(animation.GetFrameCount(), 0u);
}

// Takes one drawing through the states of the design: no 3-D part, a quarter turn, an animated
// turn and motion switched off. A drawing on another body then shows that only the named body
// moves.
TEST_F(Animation, TheDesignsPartTransformMovesTheDrawingAndItsFrames) {
  const std::vector<std::int32_t> faces = f.Faces(f.board.topCopper);
  CUIAssignable ui(&Assign(CModuleFixture::FacesList(faces), L"Top"), &registry);
  // The design is asked about this id, so turning this body must turn the drawing.
  turning.body = ui.GetObjectID();
  ASSERT_NE(turning.body, id::invalidID);

  // No interface 52002: nothing moves.
  ui.Refresh(&device, &view, false);
  EXPECT_EQ(device.GetPushCount(), 0);

  f.design->m_Geometry3DPart = &turning;
  VariableValues phase;
  phase.SetVariable(L"Phase", Value(L"90deg", Units::kDegree));
  solution.SetViewIntrinsicVariableValues(phase);
  const std::array<double, 16> quarter = ToMatrix4(CTransf3D::Rotation(2, M_PI / 2));
  // Compares with a tolerance, since the cosine of pi/2 does not come out as exactly 0 in floating
  // point. The unmoved cases further down compare exactly.
  auto near = [](const std::array<double, 16>& a, const std::array<double, 16>& b) {
    for (int i = 0; i < 16; ++i)
      if (std::fabs(a[i] - b[i]) > 1e-12) return false;
    return true;
  };

  device.Clear();
  ui.Refresh(&device, &view, false);
  ui.Refresh(&device, &view, true);
  // One push for each of the two Refresh calls; the depth of 0 in the next check shows that each
  // push was popped again.
  EXPECT_EQ(device.GetPushCount(), 2);
  EXPECT_EQ(device.GetTransformDepth(), 0u);
  EXPECT_TRUE(near(LastOfKind(device, CDraw3DDevice::Record::k_DList)->transform, quarter));
  EXPECT_TRUE(near(LastOfKind(device, CDraw3DDevice::Record::k_Text)->transform, quarter));

  // The box turns with the body: x and y swap places (x negated).
  double min[3], max[3], tmin[3], tmax[3];
  ui.GetBoundingBox(min, max);
  ui.GetTransformedBoundingBox(tmin, tmax, &view);
  // A quarter turn about z takes (x, y) to (-y, x). If the old y runs from 1 to 3, the new x runs
  // from -3 to -1: the lowest new x is minus the highest old y. The lowest new y is the lowest old
  // x, and z stays.
  EXPECT_NEAR(tmin[0], -max[1], 1e-9);
  EXPECT_NEAR(tmax[0], -min[1], 1e-9);
  EXPECT_NEAR(tmin[1], min[0], 1e-9);
  EXPECT_NEAR(tmin[2], min[2], 1e-9);

  // The variables that animate the body, as the design names them.
  std::map<AString, Value> vars;
  EXPECT_TRUE(ui.GetAnimatableVariables(vars, &view));
  EXPECT_EQ(vars.count(L"Phase"), 1u);
  // Only a variable that the design names for this body counts as swept: Phase does, Speed
  // doesn't.
  EXPECT_TRUE(ui.IsVariableSweptForAnimation(L"Phase", &view));
  EXPECT_FALSE(ui.IsVariableSweptForAnimation(L"Speed", &view));

  // A frame per phase, each painted at its own phase.
  CAnimation3D animation(f.instance, CAnimationSweep::Linear(L"Phase", 0, M_PI, 5, Units::kDegree));
  ASSERT_TRUE(animation.CreateFrames(ui));
  ASSERT_EQ(animation.GetFrameCount(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    // The fake design reads Phase from the view's solution context, so the context must hold this
    // frame's values before the frame is painted. Otherwise each frame would turn by the angle
    // left from before.
    solution.SetViewIntrinsicVariableValues(animation.GetFrameIntrinsics(k));
    device.Clear();
    ASSERT_TRUE(animation.PaintFrame(k, &device, &view));
    // Five frames from 0 to pi are pi/4 apart: frame 0 is at 0, frame 2 at pi/2 and frame 4 at pi.
    const double angle = M_PI * static_cast<double>(k) / 4;
    EXPECT_TRUE(near(LastOfKind(device, CDraw3DDevice::Record::k_DList)->transform,
                     ToMatrix4(CTransf3D::Rotation(2, angle))))
        << "frame " << k;
    EXPECT_EQ(device.GetTransformDepth(), 0u);
    ExpectAllFinite(device);
  }

  // A design that says it has no transformed objects moves nothing, and a
  // drawing on an unmoved body stays where it is.
  turning.moves = false;
  device.Clear();
  ui.Refresh(&device, &view, false);
  EXPECT_EQ(LastOfKind(device, CDraw3DDevice::Record::k_DList)->transform, ToMatrix4(CTransf3D()));
  turning.moves = true;
  // This drawing lies on a body other than `turning.body`, so it must stay unmoved while the
  // design does have a moving body.
  CUIAssignable other(&Assign(CModuleFixture::FacesList(f.Faces(f.board.bottomCopper)), L"Bottom"), &registry);
  device.Clear();
  other.Refresh(&device, &view, false);
  EXPECT_EQ(LastOfKind(device, CDraw3DDevice::Record::k_DList)->transform, ToMatrix4(CTransf3D()));
  // `turning` is declared after `f` and so is destroyed before it; the design must not keep a
  // pointer to it.
  f.design->m_Geometry3DPart = nullptr;
}

// Separates two outcomes: a null target, a missing module or a null UI object is refused, while an
// assignment without usable faces still gets its frames, which then draw nothing.
TEST_F(Animation, DamagedOrEmptyInputIsRefusedOrDrawsNothing) {
  const std::vector<std::int32_t> faces = f.Faces(f.board.topCopper);
  CUIAssignable ui(&Assign(CModuleFixture::FacesList(faces), L"Top"), &registry);
  const CAnimationContext context(f.instance, 0, 1, VariableValues(), VariableValues());
  EXPECT_FALSE(ui.CreateFrameData(context, nullptr));

  // Without a module there is no geometry to draw from.
  CUIAssignable loose(&Assign(CModuleFixture::FacesList(faces), L"Loose"), nullptr);
  CFrame3DData data;
  EXPECT_FALSE(loose.CreateFrameData(context, &data));
  // A refused call must not leave a half-made frame behind.
  EXPECT_EQ(data.GetFrame(), nullptr);
  EXPECT_EQ(loose.GetIDesignInstance(), nullptr);

  // A null UI object is reported; its animatable makes no frame.
  {
    // The recorder has to exist before the animatable is made, because the constructor is what
    // reports the null.
    AssertRecorder asserts;
    CAssignableAnimatable3D orphan(nullptr);
    EXPECT_TRUE(asserts.Has("uiBnd"));
    EXPECT_FALSE(orphan.CreateFrameData(context, &data));
    EXPECT_EQ(orphan.GetIDesignInstance(), nullptr);
  }

  // An empty assignment and one on a face that is gone: frames that draw no
  // faces and hold only finite numbers.
  CUIAssignable empty(&Assign(CEntityIDList(), L"Empty"), &registry);
  CEntityIDList missing;
  missing.AddFaceID(987654);
  CUIAssignable gone(&Assign(missing, L"Gone"), &registry);
  for (CUIAssignable* u : {&empty, &gone}) {
    SCOPED_TRACE(u->GetName().ToUtf8());
    AssertRecorder asserts;
    CAnimation3D animation(f.instance, CAnimationSweep::Linear(L"Phase", 0, 1, 3, Units::kNoUnits));
    // Having nothing to draw is no failure: all the frames are still made.
    ASSERT_TRUE(animation.CreateFrames(*u));
    EXPECT_EQ(animation.GetFrameCount(), 3u);
    const auto* frame = dynamic_cast<const CAssignableFrame*>(animation.GetFrameData(1).GetFrame());
    ASSERT_NE(frame, nullptr);
    const vgl_DList* list = frame->GetVisCache().GetDList();
    // Either form will do, no list at all or a list without polygons.
    EXPECT_TRUE(!list || list->Count(vgl_Primitive::k_Polygon) == 0);
    // With no faces there is nothing to take a box from, yet the corners must not come out as
    // infinities or NaN.
    EXPECT_TRUE(Finite(animation.GetFrameData(1).m_Min) && Finite(animation.GetFrameData(1).m_Max));
    device.Clear();
    EXPECT_TRUE(animation.PaintFrame(1, &device, &view));
    // Both assignables do have a name, so it is the lack of faces that keeps the label away.
    EXPECT_EQ(device.Count(CDraw3DDevice::Record::k_Text), 0u);
    ExpectAllFinite(device);
  }
}

// A UI object answers with itself when asked what it animates. If copying took that pointer over
// from the source, animating the copy would draw the source, and would reach a dead object once
// the source was gone.
TEST_F(Animation, ACopyAnimatesItself) {
  CUIAssignable ui(&Assign(CModuleFixture::FacesList(f.Faces(f.board.topCopper)), L"Top"), &registry);
  EXPECT_EQ(ui.GetAnimatedUIAssignable(), &ui);
  EXPECT_EQ(ui.GetIDesignInstance(), f.instance);
  CUIAssignable copy(ui);
  EXPECT_EQ(copy.GetAnimatedUIAssignable(), &copy);
  CUIAssignable assigned(&Assign(CEntityIDList(), L"Other"), &registry);
  // Assignment brings over the content, here the name "Top" in place of "Other", but the object
  // must go on animating itself.
  assigned = ui;
  EXPECT_EQ(assigned.GetAnimatedUIAssignable(), &assigned);
  EXPECT_EQ(assigned.GetName(), AString(L"Top"));
}

struct Visualization : ::testing::Test {
  CModuleFixture f;
  // The cast gives access to the test store's default type, which the tests below set.
  CTestBoundaryMgr& Store() { return static_cast<CTestBoundaryMgr&>(f.Store()); }
  // This counter and the next are static and run on from test to test, so a test compares them
  // with the values it read at its start.
  int Created() const { return CTestUIBoundary::s_Created; }
  int Destroyed() const { return CTestUIBoundary::s_Destroyed; }
};

TEST_F(Visualization, ShowsABoundaryOfTheDefaultTypeUntilItGoes) {
  const std::vector<std::int32_t> top = f.Faces(f.board.topCopper), bottom = f.Faces(f.board.bottomCopper);
  // The preview takes its type from the store, not from its caller; without this line nothing
  // would be made.
  Store().m_DefaultType = kImpedance;
  const int created = Created(), destroyed = Destroyed();
  // The editor may hold other drawings already, so the test looks for a return to this count and
  // not for zero.
  const size_t drawings = f.geometry.GetEditor().GetDrawings().size();
  {
    BoundaryVisualization preview(f.module);
    EXPECT_EQ(preview.GetModule(), static_cast<CAssignableModule*>(f.module));
    preview.SetAssignmentToVisualize(CModuleFixture::FacesList(top), L"Imped7", true);
    ASSERT_NE(preview.GetBoundary(), nullptr);
    ASSERT_NE(preview.GetUIBoundary(), nullptr);
    EXPECT_EQ(Created(), created + 1);
    EXPECT_EQ(preview.GetBoundary()->GetName(), AString(L"Imped7"));
    EXPECT_EQ(preview.GetBoundary()->GetBoundData()->GetType(), kImpedance);
    EXPECT_TRUE(preview.GetUIBoundary()->GetVisualizeName());
    EXPECT_TRUE(f.geometry.GetEditor().HoldsDrawing(preview.GetUIBoundary()));
    // Not a boundary of the design, and not registered with the module.
    EXPECT_EQ(f.Store().GetNumberOfBoundaries(), 0u);
    EXPECT_EQ(f.module->GetNumUIAssignables(), 0u);

    // Painted: the top faces, labelled.
    CDraw3DDevice device;
    device.SetSizeMeasure(1e-4);
    CView3DContext view(f.instance);
    f.geometry.GetEditor().Paint(&device, &view);
    const CDraw3DDevice::Record* list = LastOfKind(device, CDraw3DDevice::Record::k_DList);
    ASSERT_NE(list, nullptr);
    EXPECT_GT(list->list->Count(vgl_Primitive::k_Polygon), 0u);
    ASSERT_NE(LastOfKind(device, CDraw3DDevice::Record::k_Text), nullptr);
    EXPECT_EQ(LastOfKind(device, CDraw3DDevice::Record::k_Text)->text, AString(L"Imped7"));

    // Moved to the bottom sheet without a name: the same objects, the new
    // faces, no label, the name kept.
    const CUIBoundary* ui = preview.GetUIBoundary();
    // The name stays although setName is true, because setName only matters in the call that makes
    // the boundary. The empty name only switches the label off.
    preview.SetAssignmentToVisualize(CModuleFixture::FacesList(bottom), AString(), true);
    // The same address, and no further creation in the next check, show that the drawing was moved
    // and not replaced.
    EXPECT_EQ(preview.GetUIBoundary(), ui);
    EXPECT_EQ(Created(), created + 1);
    EXPECT_EQ(preview.GetBoundary()->GetName(), AString(L"Imped7"));
    EXPECT_FALSE(preview.GetUIBoundary()->GetVisualizeName());
    CEntityIDList expected = CModuleFixture::FacesList(bottom);
    EXPECT_TRUE(preview.GetBoundary()->GetEntityIDList().IsEqual(&expected));
    device.Clear();
    f.geometry.GetEditor().Paint(&device, &view);
    EXPECT_EQ(device.Count(CDraw3DDevice::Record::k_Text), 0u);
    double min[3], max[3];
    // The box must come from the new faces; a cache left from the top faces would show here.
    ui->GetBoundingBox(min, max);
    CBox3D bottomBox;
    for (std::int32_t face : bottom) {
      CBox3D b;
      f.geometryManager->GetGeometryModel(nullptr)->GetFace(face)->GetBox(b);
      // The first face's box starts the union and the others extend it. The cast to void gives
      // both arms of the conditional the same type.
      bottomBox.IsEmpty() ? void(bottomBox = b) : bottomBox.Extend(b);
    }
    EXPECT_DOUBLE_EQ(max[2], bottomBox.GetMax().z);
  }
  // The preview's scope has ended, so its destructor has run: one UI boundary is gone, and the
  // next check finds the editor's drawings back at the starting count.
  EXPECT_EQ(Destroyed(), destroyed + 1);
  EXPECT_EQ(f.geometry.GetEditor().GetDrawings().size(), drawings);
}

TEST_F(Visualization, NamesFromTheStoreUnlessToldAndNothingWithoutAModuleOrDefaultType) {
  const CEntityIDList top = CModuleFixture::FacesList(f.Faces(f.board.topCopper));
  const size_t drawings = f.geometry.GetEditor().GetDrawings().size();
  {
    BoundaryVisualization alone;
    // Returns before any store is asked, since there is no module to ask for one.
    alone.SetAssignmentToVisualize(top, L"X", true);
    EXPECT_EQ(alone.GetBoundary(), nullptr);
    BoundaryVisualization noDefault(f.module);  // the store has no default type
    noDefault.SetAssignmentToVisualize(top, L"X", true);
    EXPECT_EQ(noDefault.GetBoundary(), nullptr);
    EXPECT_EQ(noDefault.GetUIBoundary(), nullptr);
    EXPECT_EQ(f.geometry.GetEditor().GetDrawings().size(), drawings);
  }
  // From here on the first call of a preview can make its boundary.
  Store().m_DefaultType = kPerfE;
  // A stored boundary already has the name: the store picks the next one
  // unless the name is set.
  std::unique_ptr<CBoundary> stored(Store().CreateBoundary(kPerfE, new CEntityIDList(top), L"PerfE"));
  const AString taken = stored->GetName();
  ASSERT_FALSE(taken.empty());
  // The store takes the boundary over, and its name now counts as taken.
  Store().AddBoundary(stored.release(), nullptr);
  BoundaryVisualization kept(f.module), forced(f.module);
  // With setName false the preview stays with the name the store picked; with true, in the next
  // line, SetName puts the taken name back. The duplicate does not clash in the store because
  // neither preview is added to it, as the final count of 1 shows.
  kept.SetAssignmentToVisualize(top, taken, false);
  forced.SetAssignmentToVisualize(top, taken, true);
  ASSERT_NE(kept.GetBoundary(), nullptr);
  EXPECT_FALSE(kept.GetBoundary()->GetName().empty());
  EXPECT_NE(kept.GetBoundary()->GetName(), taken);
  EXPECT_EQ(forced.GetBoundary()->GetName(), taken);
  EXPECT_EQ(f.Store().GetNumberOfBoundaries(), 1u);
}

TEST_F(Visualization, BoundaryAnimatableAndFrameWorkOnAUIBoundary) {
  Store().m_DefaultType = kPerfE;
  BoundaryVisualization preview(f.module);
  preview.SetAssignmentToVisualize(CModuleFixture::FacesList(f.Faces(f.board.topCopper)), L"P", true);
  // The preview only hands out a const pointer, while the animation classes need a mutable one.
  // The object itself was not made const, so the cast is valid.
  auto* ui = const_cast<CUIBoundary*>(preview.GetUIBoundary());
  ASSERT_NE(ui, nullptr);
  CBoundaryAnimatable3D animatable(ui);
  CBoundaryAnimatable3D copy(animatable);
  // Copying this separate animation part keeps the pointer to the same UI boundary, unlike copying
  // a UI object, whose copy animates itself.
  EXPECT_EQ(copy.GetAnimatedUIAssignable(), static_cast<CUIAssignable*>(ui));
  CAnimation3D animation(f.instance, CAnimationSweep::Linear(L"Phase", 0, 1, 2, Units::kNoUnits));
  ASSERT_TRUE(animation.CreateFrames(copy));
  EXPECT_EQ(animation.GetFrameCount(), 2u);

  CBoundaryFrame frame(ui, VariableValues());
  ASSERT_NE(frame.GetVisCache().GetDList(), nullptr);
  EXPECT_GT(frame.GetVisCache().GetDList()->Count(vgl_Primitive::k_Polygon), 0u);
  // Delete drops the frame's drawing list but not the frame object, which is a local and can still
  // be asked for its list.
  frame.Delete();
  EXPECT_EQ(frame.GetVisCache().GetDList(), nullptr);
}

}  // namespace
