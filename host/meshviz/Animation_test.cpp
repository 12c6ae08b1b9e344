/*
 * Checks object transforms, sweeps and animation frames against small fakes instead of a real
 * design. CMovingObjects plays the view's transform source and CBoxDrawing a drawing attached to
 * one object, with CDraw3DDevice recording what is painted and under which transform. CInstance
 * supplies one design variable, and CFrameRecorder logs the values each frame was made for and
 * counts the frames deleted. The frames keep a pointer to that counter, so a recorder must be
 * declared before the CAnimation3D that uses it and so be destroyed after it.
 */
#include "host/meshviz/Animation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/appframe/DesignInstance.h"
#include "host/appframe/ObjectTransformationContext.h"
#include "host/plinth/Id.h"
#include "host/plinth/Units.h"

namespace {

// Moves the objects it was given.
class CMovingObjects : public IObjectTransformationContext {
public:
  // Keyed by object id; an object without an entry counts as not transformed.
  std::map<long, CTransf3D> moves;
  void* GetInterface(int) override { return nullptr; }
  std::unique_ptr<IObjectTransformationContext> Clone() const override {
    return std::make_unique<CMovingObjects>(*this);
  }
  // A stub, like the others here that return null or false or do nothing: CBaseTransfDrawing3D
  // asks the source only IsObjectTransformed and GetTransformation.
  void Assign(const IObjectTransformationContext*) override {}
  bool HasSameTransformationContext(const IObjectTransformationContext*) const override { return false; }
  bool IsObjectTransformed(long id) const override { return moves.count(id) != 0; }
  bool GetTransformation(CTransf3D& out, long id) const override {
    auto it = moves.find(id);
    if (it == moves.end()) return false;
    out = it->second;
    return true;
  }
  IDesignInstance* GetIDesignInstance() const override { return nullptr; }
  void ReadViewSolutionContext(const io::CBlock&) override {}
  void WriteViewSolutionContext(io::CBlock&) const override {}
};

// A unit box on object `id`, drawn as one text at its corner.
class CBoxDrawing : public CBaseTransfDrawing3D {
public:
  // Matches the key the tests use in CMovingObjects::moves, so the box moves unless a test changes
  // it.
  std::int32_t id = 7;
  bool transformedObjects = true;
  AString GetName() const override { return L"Box"; }
  bool IsSelected() const override { return false; }
  bool CustomRefresh(IDraw3DDevice* device, IView3DContext*, bool) const override {
    // Uses the device without a null test, so each Refresh in these tests must pass one.
    device->DrawText(CPos3D(1, 1, 1), L"Box");
    return true;
  }
  std::int32_t GetObjectID() const override { return id; }
  bool GetBoundingBox(double* min, double* max) const override {
    for (int i = 0; i < 3; ++i) {
      min[i] = 0;
      max[i] = 1;
    }
    return true;
  }
  bool HasTransformedObjects() const override { return transformedObjects; }
};

// The first part paints with a transform; each row of the table then removes one condition
// GetObjectTransform needs and expects no push.
TEST(ObjectTransform, PushedAroundThePaintOnlyWhenTheViewMovesTheObject) {
  CMovingObjects source;
  const CTransf3D shift = CTransf3D::Translation({10, 0, 0});
  source.moves[7] = shift;
  CGeometry3DViewContext view(nullptr, &source);
  CBoxDrawing box;
  CDraw3DDevice device;

  ASSERT_TRUE(box.Refresh(&device, &view, true));
  EXPECT_EQ(device.GetPushCount(), 1);
  // Back at depth 0: the push was undone after painting, while the record keeps the transform that
  // was in force at the time.
  EXPECT_EQ(device.GetTransformDepth(), 0u);
  EXPECT_EQ(device.GetRecords().back().transform, ToMatrix4(shift));

  struct Case {
    const char* what;
    std::int32_t id;
    bool designMoves;
    bool geometryView;
    bool withSource;
  };
  const Case cases[] = {
      {"object not moved", 8, true, true, true},
      {"no object", id::invalidID, true, true, true},
      {"design has no transformed objects", 7, false, true, true},
      {"plain view context", 7, true, false, true},
      {"no transform source", 7, true, true, false},
  };
  // The source still moves object 7, so in each row the missing transform comes from the one
  // condition changed, not from an empty source.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBoxDrawing d;
    d.id = c.id;
    d.transformedObjects = c.designMoves;
    CGeometry3DViewContext geometryView(nullptr, c.withSource ? &source : nullptr);
    CView3DContext plain(nullptr);
    CDraw3DDevice dev;
    IView3DContext* v = c.geometryView ? static_cast<IView3DContext*>(&geometryView) : &plain;
    // Refresh still succeeds, because a drawing without a transform is painted untransformed.
    ASSERT_TRUE(d.Refresh(&dev, v, false));
    EXPECT_EQ(dev.GetPushCount(), 0);
    EXPECT_EQ(dev.GetRecords().back().transform, ToMatrix4(CTransf3D()));
    double min[3], max[3];
    d.GetTransformedBoundingBox(min, max, v);
    // The shift by 10 would have made this 11.
    EXPECT_EQ(max[0], 1);
  }
}

TEST(ObjectTransform, BoxesFollowTheObject) {
  CMovingObjects source;
  CGeometry3DViewContext view(nullptr, &source);
  CBoxDrawing box;
  double min[3], max[3];

  // The unit box becomes (1, 2, 3) to (2, 3, 4).
  source.moves[7] = CTransf3D::Translation({1, 2, 3});
  ASSERT_TRUE(box.GetTransformedBoundingBox(min, max, &view));
  EXPECT_DOUBLE_EQ(min[0], 1);
  EXPECT_DOUBLE_EQ(min[2], 3);
  EXPECT_DOUBLE_EQ(max[1], 3);

  // A quarter turn about z: the moved box is still a box, x in [-1, 0].
  source.moves[7] = CTransf3D::Rotation(2, M_PI / 2);
  // The corner (1, 1, 1) goes to (-1, 1, 1) and (0, 0, 0) stays, so the old min and max corners
  // swap order in x. Taking the enclosing box puts min below max again.
  ASSERT_TRUE(box.GetTransformedBoundingBox(min, max, &view));
  EXPECT_NEAR(min[0], -1, 1e-12);
  EXPECT_NEAR(max[0], 0, 1e-12);
  EXPECT_NEAR(min[1], 0, 1e-12);
  EXPECT_NEAR(max[1], 1, 1e-12);

  // An empty box stays as it was.
  double emptyMin[3] = {1, 1, 1}, emptyMax[3] = {-1, -1, -1};
  // The quarter turn is still set for object 7, so only the test for an empty box keeps this one
  // as it is. Its eight corners would otherwise enclose -1 to 1 on every axis.
  box.ApplyObjectTransform(emptyMin, emptyMax, &view);
  EXPECT_EQ(emptyMin[0], 1);
  EXPECT_EQ(emptyMax[0], -1);
}

TEST(ObjectTransform, NestedPushesCompose) {
  CDraw3DDevice device;
  device.PushTransform(ToMatrix4(CTransf3D::Translation({1, 0, 0})));
  device.PushTransform(ToMatrix4(CTransf3D::Translation({0, 2, 0})));
  device.DrawText(CPos3D(), L"x");
  // The text is recorded under the product of both pushes, a shift of 1 in x and 2 in y, not under
  // the last push alone.
  EXPECT_EQ(device.GetRecords().back().transform, ToMatrix4(CTransf3D::Translation({1, 2, 0})));
  device.PopTransform();
  device.PopTransform();
  device.PopTransform();  // one too many: ignored
  EXPECT_EQ(device.GetTransformDepth(), 0u);
}

TEST(AnimationSweep, LinearValues) {
  // The bounds are SI, so radians here, although the values carry degrees; GetValue below gives
  // the SI number back.
  const CAnimationSweep phases = CAnimationSweep::Linear(L"Phase", 0, M_PI, 7, Units::kDegree);
  ASSERT_EQ(phases.values.size(), 7u);
  EXPECT_DOUBLE_EQ(phases.values.front().GetValue(), 0);
  EXPECT_DOUBLE_EQ(phases.values.back().GetValue(), M_PI);
  // Index 3 of 0 to 6 is the middle: pi * 3 / 6.
  EXPECT_NEAR(phases.values[3].GetValue(), M_PI / 2, 1e-12);

  // A single value is the start, 2; no step is computed.
  EXPECT_EQ(CAnimationSweep::Linear(L"w", 2, 3, 1, Units::kNoUnits).values.size(), 1u);
  EXPECT_TRUE(CAnimationSweep::Linear(L"w", 2, 3, 0, Units::kNoUnits).values.empty());
  // A bound that is not finite gives no values at all, rather than a list with NaN or infinity in
  // it.
  EXPECT_TRUE(CAnimationSweep::Linear(L"w", NAN, 3, 5, Units::kNoUnits).values.empty());
  EXPECT_TRUE(CAnimationSweep::Linear(L"w", 0, INFINITY, 5, Units::kNoUnits).values.empty());
}

// An instance with one design variable "w".
class CInstance : public IDesignInstance {
public:
  AString GetName() const override { return L"Design1"; }
  IDesign* GetIDesign() const override { return nullptr; }
  IProject* GetIProject() const override { return nullptr; }
  IDesktop* GetIDesktop() const override { return nullptr; }
  IDesignEditorInstance* GetIDesignEditorInstance() const override { return nullptr; }
  // Ignores the flag and adds to `out` without clearing it. This is what makes "w" a design
  // variable to CreateFrames, while "Phase" falls to the intrinsic values.
  bool GetInstanceVariableValues(VariableValues& out, bool) const override {
    out.SetVariable(L"w", Value(L"2mm", Units::kMillimeter));
    return true;
  }
  AString GetCurrentVariationKey() const override { return L"w='2mm'"; }
  AString GetInstanceBlockName() const override { return L"Instance"; }
};

// Records what each frame was made for; refuses frame `refuse`.
class CFrameRecorder : public IAnimatable3D, public CBaseAnimatable {
public:
  // Counts calls of Delete, not destructions, so a frame freed without Delete would show as a
  // missing count.
  struct Frame : IFrame3D {
    int* deleted;
    explicit Frame(int* d) : deleted(d) {}
    bool RefreshFrame(IDraw3DDevice* device, IView3DContext*, bool annotationPass) override {
      // The text tells the passes apart, which lets a test read their order from the device's
      // records.
      device->DrawText(CPos3D(), annotationPass ? L"annotation" : L"geometry");
      return true;
    }
    void Delete() override { ++*deleted; }
  };
  IDesignInstance* instance = nullptr;
  // The frame index to refuse; -1 matches no frame.
  int refuse = -1;
  int deleted = 0;
  int finished = 0;
  std::vector<VariableValues> designs, intrinsics;
  std::vector<int> indices;

  bool CreateFrameData(const CAnimationContext& context, CFrame3DData* data) override {
    VariableValues d, i;
    // Refusing comes before recording, so the vectors below hold only frames that were made.
    if (!context.GetVariation(this, d, i) || context.GetFrameIndex() == refuse) return false;
    designs.push_back(d);
    intrinsics.push_back(i);
    indices.push_back(context.GetFrameIndex());
    EXPECT_EQ(context.GetDesignInstance(), instance);
    data->SetFrame(std::make_unique<Frame>(&deleted));
    return true;
  }
  // Counts the calls that end a run; a run that fails on the way does not reach it.
  void CreateFrame() override { ++finished; }
  IDesignInstance* GetIDesignInstance() const override { return instance; }
  // Adds nothing to the map, so for this drawing IsVariableSweptForAnimation depends on the
  // instance's values alone.
  bool GetAnimatableVariables(std::map<AString, Value>&, const IGeometry3DViewContext*) const override {
    return false;
  }
};

// Sweeps an intrinsic variable, then a design variable, and checks that each value lands in its
// own set and leaves the other without it.
TEST(Animation3D, OneFramePerValueOfADesignOrIntrinsicVariable) {
  CInstance instance;
  {
    CFrameRecorder drawing;
    drawing.instance = &instance;
    CAnimation3D phases(&instance, CAnimationSweep::Linear(L"Phase", 0, M_PI, 4, Units::kDegree));
    ASSERT_TRUE(phases.CreateFrames(drawing));
    EXPECT_EQ(phases.GetFrameCount(), 4u);
    // Once for the whole sweep, not once per frame.
    EXPECT_EQ(drawing.finished, 1);
    EXPECT_EQ(drawing.indices, (std::vector<int>{0, 1, 2, 3}));
    for (size_t k = 0; k < 4; ++k) {
      double phase = 0;
      ASSERT_TRUE(drawing.intrinsics[k].Evaluate(L"Phase", phase));
      // Four values make three steps, so frame k is at k * pi / 3: 0, 60, 120 and 180 degrees.
      EXPECT_NEAR(phase, M_PI * static_cast<double>(k) / 3, 1e-12);
      EXPECT_FALSE(drawing.designs[k].HasVariable(L"Phase"));  // the design variation is the instance's
      EXPECT_TRUE(drawing.designs[k].HasVariable(L"w"));
      EXPECT_EQ(phases.GetFrameIntrinsics(k), drawing.intrinsics[k]);
    }
    CDraw3DDevice device;
    CView3DContext view(&instance);
    EXPECT_TRUE(phases.PaintFrame(2, &device, &view));
    // One record per pass, geometry before annotations.
    ASSERT_EQ(device.GetRecords().size(), 2u);
    EXPECT_EQ(device.GetRecords()[0].text, AString(L"geometry"));
    EXPECT_EQ(device.GetRecords()[1].text, AString(L"annotation"));
    // Four frames have indices 0 to 3, so 4 is the first one past the end.
    EXPECT_FALSE(phases.PaintFrame(4, &device, &view));
    phases.Clear();
    // Exactly one Delete per frame, although the data was moved into the animation's vector after
    // being made.
    EXPECT_EQ(drawing.deleted, 4);
  }
  {
    CFrameRecorder drawing;
    // 1, 2 and 3 mm in SI metres. "w" is in the instance, so the value replaces the 2mm in the
    // copy made for each frame.
    CAnimation3D widths(&instance, CAnimationSweep::Linear(L"w", 1e-3, 3e-3, 3, Units::kMillimeter));
    drawing.instance = &instance;
    ASSERT_TRUE(widths.CreateFrames(drawing));
    double w = 0;
    ASSERT_TRUE(drawing.designs[2].Evaluate(L"w", w));
    EXPECT_DOUBLE_EQ(w, 3e-3);
    EXPECT_FALSE(drawing.intrinsics[2].HasVariable(L"w"));
  }
}

// Each failure must leave the animation without frames, whether the drawing or the sweep causes
// it.
TEST(Animation3D, RefusedSweepsKeepNoFrames) {
  CInstance instance;
  CFrameRecorder drawing;
  drawing.instance = &instance;
  CAnimation3D good(&instance, CAnimationSweep::Linear(L"Phase", 0, 1, 3, Units::kNoUnits));
  ASSERT_TRUE(good.CreateFrames(drawing));

  drawing.refuse = 1;  // the drawing refuses the second frame
  EXPECT_FALSE(good.CreateFrames(drawing));
  EXPECT_EQ(good.GetFrameCount(), 0u);
  // CreateFrames clears the three good frames before it starts, then drops frame 0 when frame 1 is
  // refused.
  EXPECT_EQ(drawing.deleted, 3 + 1);  // the old frames and the one made before the refusal

  // Accept frames again, so that the failures below come from the sweeps and not from the drawing.
  drawing.refuse = -1;
  CAnimation3D empty(&instance, CAnimationSweep(L"Phase", {}));
  EXPECT_FALSE(empty.CreateFrames(drawing));
  CAnimation3D unnamed(&instance, CAnimationSweep(L"", {Value(1.0, Units::kNoUnits)}));
  EXPECT_FALSE(unnamed.CreateFrames(drawing));
  // The first value is good, so a frame is made for it; the second does not parse, and that frame
  // must go too.
  CAnimation3D bad(&instance, CAnimationSweep(L"Phase", {Value(0.0, Units::kDegree), Value(L"1 +* 2", Units::kDegree)}));
  EXPECT_FALSE(bad.CreateFrames(drawing));
  // The expression names a variable that neither value set has, so it yields no number.
  CAnimation3D unknownName(&instance, CAnimationSweep(L"Phase", {Value(L"nosuch*2", Units::kDegree)}));
  EXPECT_FALSE(unknownName.CreateFrames(drawing));
  EXPECT_EQ(bad.GetFrameCount() + unknownName.GetFrameCount(), 0u);
}

TEST(BaseAnimatable, DefaultsComeFromTheInstance) {
  CInstance instance;
  CFrameRecorder drawing;
  drawing.instance = &instance;
  std::vector<VariableValues> variations;
  ASSERT_TRUE(drawing.GetAvailableVariations(variations));
  ASSERT_EQ(variations.size(), 1u);
  EXPECT_TRUE(variations[0].HasVariable(L"w"));
  EXPECT_TRUE(drawing.IsVariableSweptForAnimation(L"w", nullptr));
  // "h" is neither in the instance nor added by the drawing's GetAnimatableVariables.
  EXPECT_FALSE(drawing.IsVariableSweptForAnimation(L"h", nullptr));
  std::vector<CAnimationSweep> sweeps;
  EXPECT_FALSE(drawing.GetAnimationSweeps(sweeps));
  EXPECT_EQ(drawing.GetAnimationDesignInstance(), &instance);

  // Without an instance there are no defaults, and so no variation to offer.
  CFrameRecorder orphan;
  VariableValues values;
  EXPECT_FALSE(orphan.GetDefaultValues(values));
  // Emptied in the call itself, since the vector still holds the variation from above and
  // GetAvailableVariations only appends.
  EXPECT_FALSE(orphan.GetAvailableVariations(variations = {}));
  EXPECT_TRUE(variations.empty());
}

}  // namespace
