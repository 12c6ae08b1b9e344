// The 3-D view's drawing device as a drawing sees it while the view paints
// (IDraw3DDevice), and the view's context (IView3DContext: which design
// instance the view shows). CDraw3DDevice is the headless device: it answers
// a fixed size measure and view direction and records every text, arrow,
// display list and transform it is given, with the colour and depth range
// current at the time, for tests and the demo.
//
//   CDraw3DDevice device;                       // size measure 1, looking down -z
//   CView3DContext view(instance);
//   drawing.Refresh(&device, &view, false);     // geometry pass
//   drawing.Refresh(&device, &view, true);      // annotation pass
//   device.GetRecords();                        // what was drawn
#pragma once

#include <array>
#include <vector>

#include "host/meshviz/DList.h"
#include "host/plinth/AString.h"
#include "host/plinth/Geom3D.h"

class IDesignInstance;

class IView3DContext {
public:
  virtual ~IView3DContext() = default;
  virtual IDesignInstance* GetDesignInstance() const = 0;
};

class CView3DContext : public IView3DContext {
public:
  explicit CView3DContext(IDesignInstance* instance) : m_Instance(instance) {}
  IDesignInstance* GetDesignInstance() const override { return m_Instance; }

private:
  IDesignInstance* m_Instance;
};

class IDraw3DDevice {
public:
  virtual ~IDraw3DDevice() = default;
  // The model length that a few pixels cover at `at` (labels and arrows are
  // sized by it).
  virtual double GetSizeMeasure(const CPos3D& at) const = 0;
  // The model direction of a screen vector ((0, 0, 1): into the screen).
  virtual CVec3D GetViewDirection(const CVec3D& screen) const = 0;
  // The draw functions of immediate drawing (colour, depth range...).
  virtual vgl_DrawFun& GetDrawFun() = 0;
  virtual void DrawText(const CPos3D& at, const AString& text) = 0;
  // An arrow standing at `at` along `direction`, shaped by seven numbers.
  virtual void DrawVectorArrow(const CPos3D& at, const CVec3D& direction, const std::array<double, 7>& shape) = 0;
  // An arrow from `from` to `to` in `mode`, shaped by five numbers.
  virtual void DrawArrow(const CPos3D& from, const CPos3D& to, int mode, const std::array<double, 5>& shape) = 0;
  // Replays a recorded list.
  virtual void DrawDList(const vgl_DList* list, int flags) = 0;
  // A 4 x 4 matrix (row major) on the transform stack, and off it.
  virtual void PushTransform(const std::array<double, 16>& matrix) = 0;
  virtual void PopTransform() = 0;
};

class CDraw3DDevice : public IDraw3DDevice {
public:
  struct Record {
    enum Kind { k_Text, k_VectorArrow, k_Arrow, k_DList };
    Kind kind = k_Text;
    std::array<float, 3> color{0, 0, 0};
    float depthNear = 0;
    float depthFar = 1;
    CPos3D position;      // text, arrow base or start
    CPos3D end;           // arrow end
    CVec3D direction;     // vector arrow
    AString text;
    int mode = 0;         // arrow mode, display-list flags
    std::vector<double> shape;
    const vgl_DList* list = nullptr;
    // The transform in effect (the product of the stack; identity when empty).
    std::array<double, 16> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  };

  CDraw3DDevice() : m_DrawFun(&m_Immediate) {}
  CDraw3DDevice(const CDraw3DDevice&) = delete;
  CDraw3DDevice& operator=(const CDraw3DDevice&) = delete;

  void SetSizeMeasure(double s) { m_Size = s; }
  void SetViewDirection(const CVec3D& d) { m_View = d; }

  double GetSizeMeasure(const CPos3D&) const override { return m_Size; }
  CVec3D GetViewDirection(const CVec3D&) const override { return m_View; }
  vgl_DrawFun& GetDrawFun() override { return m_DrawFun; }
  void DrawText(const CPos3D& at, const AString& text) override;
  void DrawVectorArrow(const CPos3D& at, const CVec3D& direction, const std::array<double, 7>& shape) override;
  void DrawArrow(const CPos3D& from, const CPos3D& to, int mode, const std::array<double, 5>& shape) override;
  void DrawDList(const vgl_DList* list, int flags) override;
  // The stack keeps the products: the top is the transform in effect.
  void PushTransform(const std::array<double, 16>& matrix) override;
  void PopTransform() override {
    if (!m_Transforms.empty()) m_Transforms.pop_back();
  }

  const std::vector<Record>& GetRecords() const { return m_Records; }
  size_t Count(Record::Kind kind) const;
  // Transforms pushed so far, and those still on the stack.
  int GetPushCount() const { return m_Pushes; }
  size_t GetTransformDepth() const { return m_Transforms.size(); }
  void Clear() { m_Records.clear(); }

private:
  Record Start(Record::Kind kind) const;

  double m_Size = 1;
  CVec3D m_View{0, 0, -1};
  vgl_DList m_Immediate;
  vgl_DrawFun m_DrawFun;
  std::vector<Record> m_Records;
  std::vector<std::array<double, 16>> m_Transforms;
  int m_Pushes = 0;
};
