/*
 * Turns each draw call into a stored record instead of pixels. The Draw functions begin with
 * Start, which snapshots the colour and depth range of the draw functions and the top of the
 * transform stack; they then add their own arguments and append the record. A later state change
 * or push therefore leaves earlier records as they were.
 */
#include "host/meshviz/Draw3DDevice.h"

#include <algorithm>

CDraw3DDevice::Record CDraw3DDevice::Start(Record::Kind kind) const {
  Record r;
  r.kind = kind;
  const vgl_Primitive& state = m_DrawFun.GetState();
  r.color = state.color;
  r.depthNear = state.depthNear;
  r.depthFar = state.depthFar;
  // On an empty stack the record keeps the identity matrix it was initialised with.
  if (!m_Transforms.empty()) r.transform = m_Transforms.back();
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

// Only the pointer is kept, so the list must outlive any use of the record that reads it.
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

// Stores the product of the current top and the new matrix, so one pop restores the previous
// transform. A scale by 2 followed by a translation of 5 along x gives 2 * 5 = 10 in element 3:
// the new matrix acts first.
void CDraw3DDevice::PushTransform(const std::array<double, 16>& matrix) {
  std::array<double, 16> top = matrix;
  if (!m_Transforms.empty()) {
    const std::array<double, 16>& a = m_Transforms.back();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) sum += a[4 * r + k] * matrix[4 * k + c];
        top[4 * r + c] = sum;
      }
  }
  m_Transforms.push_back(top);
  ++m_Pushes;
}
