// Drawings that move and animate in the 3-D view.
//
// A view that shows transformed objects (a part moved by a motion setup, a
// rotor at some angle) hands its drawings an IGeometry3DViewContext whose
// transform source knows each object's transform. CBaseTransfDrawing3D puts
// that transform on the device's transform stack around its own painting, and
// applies it to its box, so a drawing attached to a moved object moves with it.
//
// An animation paints a sequence of frames, one per value of a swept
// variable (a design variable, or an intrinsic one such as the phase). For
// each frame the view asks every animatable drawing (IAnimatable3D) for the
// frame's data: a frame object (IFrame3D) that can paint itself, and the box
// it covers. CAnimation3D makes and keeps the frames of one drawing:
//
//   CAnimation3D animation(instance, CAnimationSweep(L"Phase", phases));
//   if (!animation.CreateFrames(drawing)) ...        // one frame per phase
//   animation.PaintFrame(3, &device, &view);          // geometry, annotations
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "host/appframe/Geometry3D.h"
#include "host/meshviz/Draw3DDevice.h"
#include "host/plinth/AString.h"
#include "host/plinth/Geom3D.h"
#include "host/plinth/Value.h"
#include "host/plinth/VariableValues.h"

class IDesignInstance;
class IObjectTransformationContext;

// ---- views of transformed objects

// A view context that also answers how the objects of the model are
// transformed in the view (its transform source; null: none is).
class IGeometry3DViewContext : public IView3DContext {
public:
  virtual const IObjectTransformationContext* GetObjectTransformationContext() const = 0;
};

class CGeometry3DViewContext : public IGeometry3DViewContext {
public:
  // Both borrowed; either may be null.
  CGeometry3DViewContext(IDesignInstance* instance, const IObjectTransformationContext* source)
      : m_Instance(instance), m_Source(source) {}
  IDesignInstance* GetDesignInstance() const override { return m_Instance; }
  const IObjectTransformationContext* GetObjectTransformationContext() const override { return m_Source; }
  void SetObjectTransformationContext(const IObjectTransformationContext* source) { m_Source = source; }

private:
  IDesignInstance* m_Instance;
  const IObjectTransformationContext* m_Source;
};

// The transform as the device's 4 x 4 matrix (row major, last row 0 0 0 1).
std::array<double, 16> ToMatrix4(const CTransf3D& t);

// A drawing attached to one object of the model: painted, and boxed, where
// the view's transform source puts that object.
class CBaseTransfDrawing3D : public IDrawing3D {
public:
  // Pushes the object transform (when there is one) on the device's
  // transform stack, paints through CustomRefresh, pops it again.
  bool Refresh(IDraw3DDevice* device, IView3DContext* view, bool annotationPass) override;
  virtual bool CustomRefresh(IDraw3DDevice* device, IView3DContext* view, bool annotationPass) const = 0;
  // The object the drawing is attached to (id::invalidID: none).
  virtual std::int32_t GetObjectID() const = 0;
  // The untransformed box (three doubles each).
  virtual bool GetBoundingBox(double* min, double* max) const = 0;
  // Whether the design has transformed objects at all; nothing is asked of
  // the view without it. None by default.
  virtual bool HasTransformedObjects() const { return false; }

  // The transform of GetObjectID in the view: false when the design has no
  // transformed objects, the view is not an IGeometry3DViewContext, it has no
  // transform source, or the source knows no transform for the object.
  bool GetObjectTransform(IView3DContext* view, CTransf3D& out) const;
  // GetBoundingBox, then the object transform.
  bool GetTransformedBoundingBox(double* min, double* max, IView3DContext* view) const;
  // The box given by its two corners moved by the object transform (when
  // there is one): the box enclosing the moved box, so that a rotated box
  // stays a box (min <= max on every axis).
  bool ApplyObjectTransform(double* min, double* max, IView3DContext* view) const;

protected:
  CBaseTransfDrawing3D() = default;
  CBaseTransfDrawing3D(const CBaseTransfDrawing3D&) = default;
  CBaseTransfDrawing3D& operator=(const CBaseTransfDrawing3D&) = default;
};

// ---- animation

// One frame of an animated drawing, made by the drawing for the frame's
// values; it paints without asking the model again.
class IFrame3D {
public:
  virtual ~IFrame3D() = default;
  virtual bool RefreshFrame(IDraw3DDevice* device, IView3DContext* view, bool annotationPass) = 0;
  // Frees what the frame holds for painting (the frame itself stays).
  virtual void Delete() = 0;
};

// What an animatable makes for one frame: the frame (owned) and the box it
// covers. The frame is deleted (IFrame3D::Delete) and freed with the data.
class CFrame3DData {
public:
  CFrame3DData() = default;
  CFrame3DData(CFrame3DData&&) = default;
  CFrame3DData& operator=(CFrame3DData&&) = default;
  CFrame3DData(const CFrame3DData&) = delete;
  CFrame3DData& operator=(const CFrame3DData&) = delete;
  ~CFrame3DData();

  void SetFrame(std::unique_ptr<IFrame3D> frame);
  IFrame3D* GetFrame() const { return m_Frame.get(); }
  double m_Min[3] = {0, 0, 0};
  double m_Max[3] = {0, 0, 0};

private:
  std::unique_ptr<IFrame3D> m_Frame;
};

// The values one variable takes over the frames of an animation.
struct CAnimationSweep {
  CAnimationSweep() = default;
  CAnimationSweep(const AString& name, std::vector<Value> frameValues)
      : variable(name), values(std::move(frameValues)) {}
  // `count` values from `start` to `stop` (SI) in `units`, both ends
  // included; one value (start) for count 1; none for a count below 1 or a
  // bound that is not finite.
  static CAnimationSweep Linear(const AString& name, double start, double stop, int count, int units);

  AString variable;
  std::vector<Value> values;
};

class IAnimatable;

// The frame being made: its number and the values it shows.
class CAnimationContext {
public:
  // `designValues`: the instance's values; `intrinsicValues`: the view's
  // intrinsic values (a swept intrinsic variable among them).
  CAnimationContext(IDesignInstance* instance, int frame, int frameCount, VariableValues designValues,
                    VariableValues intrinsicValues);
  IDesignInstance* GetDesignInstance() const { return m_Instance; }
  int GetFrameIndex() const { return m_Frame; }
  int GetFrameCount() const { return m_FrameCount; }
  // The two value sets the animatable shows in this frame: the design
  // variation (first) and the intrinsic values (second). False without an
  // animatable.
  bool GetVariation(const IAnimatable* animatable, VariableValues& variation, VariableValues& intrinsics) const;

private:
  IDesignInstance* m_Instance;
  int m_Frame;
  int m_FrameCount;
  VariableValues m_Design;
  VariableValues m_Intrinsic;
};

// What an animation may sweep for a drawing.
class IAnimatable {
public:
  virtual ~IAnimatable() = default;
  // The instance the drawing belongs to.
  virtual IDesignInstance* GetAnimationDesignInstance() const { return nullptr; }
  // The variations the drawing can be shown at.
  virtual bool GetAvailableVariations(std::vector<VariableValues>& out) const = 0;
  // Adds the variables that move the drawing's object in the view
  // (name -> current value).
  virtual bool GetAnimatableVariables(std::map<AString, Value>& vars, const IGeometry3DViewContext* view) const = 0;
  virtual bool GetAnimationSweeps(std::vector<CAnimationSweep>& out) const = 0;
  virtual bool GetDefaultValues(VariableValues& out) const = 0;
};

// The frames of an animatable 3-D drawing.
class IAnimatable3D {
public:
  virtual ~IAnimatable3D() = default;
  // Fills `data` with the frame of `context`: false (data without a frame)
  // when the drawing cannot make one.
  virtual bool CreateFrameData(const CAnimationContext& context, CFrame3DData* data) = 0;
  // Told after every frame was made.
  virtual void CreateFrame() = 0;
};

// The host's answers of an animatable: the instance's values, no preset
// sweeps.
class CBaseAnimatable : public IAnimatable {
public:
  virtual IDesignInstance* GetIDesignInstance() const = 0;
  // A design variable of the instance, or a variable that moves the object.
  virtual bool IsVariableSweptForAnimation(const AString& name, const IGeometry3DViewContext* view) const;

  IDesignInstance* GetAnimationDesignInstance() const override { return GetIDesignInstance(); }
  // One variation: the instance's values.
  bool GetAvailableVariations(std::vector<VariableValues>& out) const override;
  // Sweeps are the user's choice: none preset.
  bool GetAnimationSweeps(std::vector<CAnimationSweep>& out) const override { return false; }
  // The instance's values (project variables included).
  bool GetDefaultValues(VariableValues& out) const override;
};

// An animatable drawing attached to one object: the variables that animate
// the object's transform are its animatable variables.
class CBaseTransfAnimatable3D : public CBaseAnimatable, public IAnimatable3D {
public:
  bool GetAnimatableVariables(std::map<AString, Value>& vars, const IGeometry3DViewContext* view) const override {
    return GetObjectTransformAnimationVariables(vars, view);
  }

protected:
  // Adds the variables the design says animate the object's transform.
  virtual bool GetObjectTransformAnimationVariables(std::map<AString, Value>& vars,
                                                    const IGeometry3DViewContext* view) const {
    return false;
  }
};

// The frames of one animatable drawing over a sweep.
class CAnimation3D {
public:
  // `instance` borrowed.
  CAnimation3D(IDesignInstance* instance, CAnimationSweep sweep);
  CAnimation3D(const CAnimation3D&) = delete;
  CAnimation3D& operator=(const CAnimation3D&) = delete;
  ~CAnimation3D() { Clear(); }

  // One frame per value of the sweep: the swept variable takes the value in
  // the design variation when the instance has such a variable, else among
  // the intrinsic values. False, with no frames kept, for an empty sweep, a
  // value that does not evaluate, or a frame the drawing refuses.
  bool CreateFrames(IAnimatable3D& drawing, const VariableValues& intrinsicValues = VariableValues());
  size_t GetFrameCount() const { return m_Frames.size(); }
  const CFrame3DData& GetFrameData(size_t frame) const { return m_Frames.at(frame); }
  // The intrinsic values frame `frame` shows.
  const VariableValues& GetFrameIntrinsics(size_t frame) const { return m_Intrinsics.at(frame); }
  // Paints one frame: its geometry pass, then its annotation pass. False for
  // a frame that does not exist.
  bool PaintFrame(size_t frame, IDraw3DDevice* device, IView3DContext* view);
  void Clear();

private:
  IDesignInstance* m_Instance;
  CAnimationSweep m_Sweep;
  std::vector<CFrame3DData> m_Frames;
  std::vector<VariableValues> m_Intrinsics;
};
