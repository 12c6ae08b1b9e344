/*
 * Records drawing calls as primitives in a display list. Each call copies the current state
 * m_State, fills in its own geometry and adds the result to m_List, so later changes of state do
 * not touch what is already recorded. Calls without a list, points or a positive count record
 * nothing.
 */
#include "host/meshviz/DList.h"

#include <algorithm>

size_t vgl_DList::Count(vgl_Primitive::Kind kind) const {
  return static_cast<size_t>(std::count_if(m_Primitives.begin(), m_Primitives.end(),
                                           [kind](const vgl_Primitive& p) { return p.kind == kind; }));
}

// The caller owns the list until it passes it to vgl_DListEnd.
vgl_DList* vgl_DListBegin() { return new vgl_DList; }

void vgl_DListEnd(vgl_DList* list) { delete list; }

void vgl_DrawFun::PolyLine(int count, const float (*points)[3]) {
  if (!m_List || count <= 0 || !points) return;
  vgl_Primitive p = m_State;
  p.kind = vgl_Primitive::k_Polyline;
  // Polylines carry no vertex data, whatever the state holds.
  p.vertexDataKind = 0;
  p.texCoords.clear();
  p.points.clear();
  p.points.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) p.points.push_back({points[i][0], points[i][1], points[i][2]});
  m_List->Add(std::move(p));
}

void vgl_DrawFun::Polygon(int type, int count, const float (*points)[3], int vertexDataKind, const float* data) {
  if (!m_List || count <= 0 || !points) return;
  vgl_Primitive p = m_State;
  p.kind = vgl_Primitive::k_Polygon;
  p.polygonType = type;
  p.vertexDataKind = vertexDataKind;
  p.points.clear();
  p.texCoords.clear();
  p.points.reserve(static_cast<size_t>(count));
  // Only kind 8 reads `data`, two floats per point: 3 points take data[0] to data[5].
  if (vertexDataKind == 8 && data) p.texCoords.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    p.points.push_back({points[i][0], points[i][1], points[i][2]});
    if (vertexDataKind == 8 && data) p.texCoords.push_back({data[2 * i], data[2 * i + 1]});
  }
  m_List->Add(std::move(p));
}
