#include "host/meshviz/Draw3DDevice.h"

#include <algorithm>

CDraw3DDevice::Record CDraw3DDevice::Start(Record::Kind kind) const {
  Record r;
  r.kind = kind;
  const vgl_Primitive& state = m_DrawFun.GetState();
  r.color = state.color;
  r.depthNear = state.depthNear;
  r.depthFar = state.depthFar;
  return r;
}

void CDraw3DDevice::DrawText(const CPos3D& at, const AString& text) {
  Record r = Start(Record::k_Text);
  r.position = at;
  r.text = text;
  m_Records.push_back(std::move(r));
}

void CDraw3DDevice::DrawVectorArrow(const CPos3D& at, const CVec3D& direction, const std::array<double, 7>& shape) {
  Record r = Start(Record::k_VectorArrow);
  r.position = at;
  r.direction = direction;
  r.shape.assign(shape.begin(), shape.end());
  m_Records.push_back(std::move(r));
}

void CDraw3DDevice::DrawArrow(const CPos3D& from, const CPos3D& to, int mode, const std::array<double, 5>& shape) {
  Record r = Start(Record::k_Arrow);
  r.position = from;
  r.end = to;
  r.mode = mode;
  r.shape.assign(shape.begin(), shape.end());
  m_Records.push_back(std::move(r));
}

void CDraw3DDevice::DrawDList(const vgl_DList* list, int flags) {
  Record r = Start(Record::k_DList);
  r.list = list;
  r.mode = flags;
  m_Records.push_back(std::move(r));
}

size_t CDraw3DDevice::Count(Record::Kind kind) const {
  return static_cast<size_t>(
      std::count_if(m_Records.begin(), m_Records.end(), [kind](const Record& r) { return r.kind == kind; }));
}
