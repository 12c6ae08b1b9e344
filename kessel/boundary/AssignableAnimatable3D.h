// CAssignableAnimatable3D: the animatable part of an assignment's drawing.
//
// When the view animates (a swept design variable, or the phase), it asks
// every animatable drawing for one frame per value: the assignment's frame is
// a CAssignableFrame with its own display cache, built for the frame's design
// variation, and the box of the assigned faces at that variation.
//
//   CAnimation3D animation(instance, CAnimationSweep::Linear(L"w", 1e-3, 3e-3, 5, Units::kMillimeter));
//   animation.CreateFrames(ui);          // ui: a CUIAssignable, five frames
//   animation.PaintFrame(2, &device, &view);
//
// A CUIAssignable animates itself; a CBoundaryAnimatable3D (see
// BoundaryVisualization.h) animates a UI boundary it is given.
#pragma once

#include <map>

#include "host/meshviz/Animation.h"

class CUIAssignable;
class IGeometry3DEMDesign;

class CAssignableAnimatable3D : public CBaseTransfAnimatable3D {
public:
  // The UI object animated (not owned); a null one is reported ("uiBnd").
  explicit CAssignableAnimatable3D(CUIAssignable* ui);
  CAssignableAnimatable3D(const CAssignableAnimatable3D&) = default;
  CAssignableAnimatable3D& operator=(const CAssignableAnimatable3D&) = default;
  ~CAssignableAnimatable3D() override = default;

  CUIAssignable* GetAnimatedUIAssignable() const { return m_AnimatedUI; }

  // The frame of `context`: the design's variables in scope, the first value
  // set of the context (the design variation) with its geometry model, a
  // CAssignableFrame built for it, and the frame's assignment box as the
  // data's corners. False (no frame) without data, a UI object, a geometry
  // or a model for the variation.
  bool CreateFrameData(const CAnimationContext& context, CFrame3DData* data) override;
  // Nothing to do once every frame is made.
  void CreateFrame() override {}
  // The first design instance of the module's design, or null.
  IDesignInstance* GetIDesignInstance() const override;

  // The design's interface 52002 (IGeometry3DEMDesign), or null.
  static IGeometry3DEMDesign* GetGeometry3DEMDesign(const CUIAssignable* ui);

protected:
  // Asks the design, as IGeometry3DEMDesign, for the variables that animate
  // the object's transform in the view.
  bool GetObjectTransformAnimationVariables(std::map<AString, Value>& vars,
                                            const IGeometry3DViewContext* view) const override;

private:
  CUIAssignable* m_AnimatedUI;
};
