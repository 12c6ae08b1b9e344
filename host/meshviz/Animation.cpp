/*
 * Places drawings where the view's transform source puts their object, and builds and paints
 * animation frames. Painting and boxing both go through GetObjectTransform, so they use the same
 * transform. CreateFrames sets the swept variable to one value at a time, hands the drawing a
 * CAnimationContext with those values and stores the CFrame3DData it fills. PaintFrame works from
 * the stored frames alone, so CreateFrames must have succeeded first.
 */
#include "host/meshviz/Animation.h"

#include <algorithm>
#include <cmath>

#include "host/appframe/DesignInstance.h"
#include "host/appframe/ObjectTransformationContext.h"
#include "host/plinth/Id.h"

// The translation goes in the last column: a shift by (10, 0, 0) puts 10 at index 3, not at index
// 12.
std::array<double, 16> ToMatrix4(const CTransf3D& t) {
  return {t.r00, t.r01, t.r02, t.tx,  //
          t.r10, t.r11, t.r12, t.ty,  //
          t.r20, t.r21, t.r22, t.tz,  //
          0,     0,     0,     1};
}

// ---- CBaseTransfDrawing3D

bool CBaseTransfDrawing3D::GetObjectTransform(IView3DContext* view, CTransf3D& out) const {
  if (!view || !HasTransformedObjects()) return false;
  const auto* geometryView = dynamic_cast<const IGeometry3DViewContext*>(view);
  const IObjectTransformationContext* source = geometryView ? geometryView->GetObjectTransformationContext() : nullptr;
  if (!source) return false;
  const std::int32_t object = GetObjectID();
  if (object == id::invalidID || !source->IsObjectTransformed(object)) return false;
  // Filled locally, so `out` keeps its value on each path that returns false.
  CTransf3D t;
  if (!source->GetTransformation(t, object)) return false;
  out = t;
  return true;
}

bool CBaseTransfDrawing3D::Refresh(IDraw3DDevice* device, IView3DContext* view, bool annotationPass) {
  CTransf3D t;
  // Push and pop hang on the same flag: a pop without a push could take off a transform the caller
  // had pushed.
  const bool pushed = device && GetObjectTransform(view, t);
  if (pushed) device->PushTransform(ToMatrix4(t));
  const bool ok = CustomRefresh(device, view, annotationPass);
  if (pushed) device->PopTransform();
  return ok;
}

bool CBaseTransfDrawing3D::ApplyObjectTransform(double* min, double* max, IView3DContext* view) const {
  CTransf3D t;
  if (!min || !max || !GetObjectTransform(view, t)) return true;
  if (min[0] > max[0] || min[1] > max[1] || min[2] > max[2]) return true;  // an empty box stays empty
  CBox3D moved;
  // All eight corners are needed, since a rotation can make any of them an extreme. Bits 0, 1 and
  // 2 of `corner` pick max over min for x, y and z, so 5 is (max, min, max). min and max are
  // written only after the loop because every corner reads them.
  for (int corner = 0; corner < 8; ++corner) {
    const CPos3D p((corner & 1) ? max[0] : min[0], (corner & 2) ? max[1] : min[1], (corner & 4) ? max[2] : min[2]);
    const CPos3D q = t.Transform(p);
    if (corner == 0) moved = CBox3D(q, q);
    else moved.Extend(q);
  }
  min[0] = moved.GetMin().x;
  min[1] = moved.GetMin().y;
  min[2] = moved.GetMin().z;
  max[0] = moved.GetMax().x;
  max[1] = moved.GetMax().y;
  max[2] = moved.GetMax().z;
  return true;
}

bool CBaseTransfDrawing3D::GetTransformedBoundingBox(double* min, double* max, IView3DContext* view) const {
  if (!GetBoundingBox(min, max)) return false;
  return ApplyObjectTransform(min, max, view);
}

// ---- CFrame3DData

CFrame3DData::~CFrame3DData() {
  // A moved-from CFrame3DData holds no frame, so moving the data between vectors does not call
  // Delete early.
  if (m_Frame) m_Frame->Delete();
}

void CFrame3DData::SetFrame(std::unique_ptr<IFrame3D> frame) {
  if (m_Frame) m_Frame->Delete();
  m_Frame = std::move(frame);
}

// ---- CAnimationSweep, CAnimationContext

CAnimationSweep CAnimationSweep::Linear(const AString& name, double start, double stop, int count, int units) {
  CAnimationSweep sweep(name, {});
  if (count < 1 || !std::isfinite(start) || !std::isfinite(stop)) return sweep;
  sweep.values.reserve(static_cast<size_t>(count));
  // From 0 to pi with count 7, i = 3 gives pi * 3 / 6. Count 1 is tested first, as its only index
  // is also the last one and would pick `stop`.
  for (int i = 0; i < count; ++i) {
    // Both ends exact: the last value is `stop` itself, not a sum of steps.
    const double si = count == 1 ? start : (i == count - 1 ? stop : start + (stop - start) * i / (count - 1));
    sweep.values.emplace_back(si, units);
  }
  return sweep;
}

CAnimationContext::CAnimationContext(IDesignInstance* instance, int frame, int frameCount, VariableValues designValues,
                                     VariableValues intrinsicValues)
    : m_Instance(instance),
      m_Frame(frame),
      m_FrameCount(frameCount),
      m_Design(std::move(designValues)),
      m_Intrinsic(std::move(intrinsicValues)) {}

bool CAnimationContext::GetVariation(const IAnimatable* animatable, VariableValues& variation,
                                     VariableValues& intrinsics) const {
  if (!animatable) return false;
  // The animatable is only tested for null; the values do not depend on which one asks.
  variation = m_Design;
  intrinsics = m_Intrinsic;
  return true;
}

// ---- CBaseAnimatable

bool CBaseAnimatable::GetDefaultValues(VariableValues& out) const {
  IDesignInstance* instance = GetIDesignInstance();
  out.clear();
  return instance && instance->GetInstanceVariableValues(out, true);
}

bool CBaseAnimatable::GetAvailableVariations(std::vector<VariableValues>& out) const {
  VariableValues values;
  if (!GetDefaultValues(values)) return false;
  out.push_back(std::move(values));
  return true;
}

bool CBaseAnimatable::IsVariableSweptForAnimation(const AString& name, const IGeometry3DViewContext* view) const {
  VariableValues values;
  // Missing defaults do not settle the answer: the name may still be among the variables that move
  // the object.
  if (GetDefaultValues(values) && values.HasVariable(name)) return true;
  std::map<AString, Value> moving;
  GetAnimatableVariables(moving, view);
  return moving.count(name) != 0;
}

// ---- CAnimation3D

CAnimation3D::CAnimation3D(IDesignInstance* instance, CAnimationSweep sweep)
    : m_Instance(instance), m_Sweep(std::move(sweep)) {}

void CAnimation3D::Clear() {
  m_Frames.clear();
  m_Intrinsics.clear();
}

bool CAnimation3D::CreateFrames(IAnimatable3D& drawing, const VariableValues& intrinsicValues) {
  // Old frames go first, so every failure below leaves the animation empty.
  Clear();
  if (m_Sweep.variable.empty() || m_Sweep.values.empty()) return false;
  VariableValues design;
  // Without an instance `design` stays empty, and the swept variable goes to the intrinsic values.
  if (m_Instance) m_Instance->GetInstanceVariableValues(design, true);
  const bool designVariable = design.HasVariable(m_Sweep.variable);
  const int count = static_cast<int>(m_Sweep.values.size());
  // Collected locally, so a return halfway destroys the frames made so far and calls Delete on
  // each.
  std::vector<CFrame3DData> frames;
  std::vector<VariableValues> intrinsics;
  for (int i = 0; i < count; ++i) {
    const Value& value = m_Sweep.values[static_cast<size_t>(i)];
    VariableValues frameDesign = design;
    VariableValues frameIntrinsic = intrinsicValues;
    (designVariable ? frameDesign : frameIntrinsic).SetVariable(m_Sweep.variable, value);
    // Evaluated within the set it was just stored in, so a value naming an unknown variable is
    // refused before the drawing is asked for a frame.
    double si = 0;
    if (!value.IsValid() || !(designVariable ? frameDesign : frameIntrinsic).Evaluate(m_Sweep.variable, si) ||
        !std::isfinite(si))
      return false;
    const CAnimationContext context(m_Instance, i, count, frameDesign, frameIntrinsic);
    CFrame3DData data;
    if (!drawing.CreateFrameData(context, &data) || !data.GetFrame()) return false;
    frames.push_back(std::move(data));
    // The context has its own copy, so this one can be moved. Entry i belongs to frame i.
    intrinsics.push_back(std::move(frameIntrinsic));
  }
  drawing.CreateFrame();
  m_Frames = std::move(frames);
  m_Intrinsics = std::move(intrinsics);
  return true;
}

bool CAnimation3D::PaintFrame(size_t frame, IDraw3DDevice* device, IView3DContext* view) {
  if (frame >= m_Frames.size() || !m_Frames[frame].GetFrame()) return false;
  IFrame3D* f = m_Frames[frame].GetFrame();
  const bool geometry = f->RefreshFrame(device, view, false);
  // Runs even when the geometry pass failed; the result is true only if both succeed.
  const bool annotations = f->RefreshFrame(device, view, true);
  return geometry && annotations;
}
