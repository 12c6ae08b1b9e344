// Display lists and draw functions of the 3-D view: what a drawing records
// once (faces as textured polygons, edges as polylines) and the view replays
// on every paint. Nothing here needs a display: a list keeps every primitive
// with the state it was drawn in (colour, line width, depth range, texture),
// so that tests and the demo can read back what would be shown.
//
//   vgl_DList* list = vgl_DListBegin();
//   {
//     vgl_DrawFun draw(list);
//     draw.Color(rgb);
//     draw.DepthRange(0, 0.99998f);
//     draw.Texture(1);
//     draw.Polygon(0, 3, points, 8, texCoords);   // a textured triangle
//   }
//   list->GetPrimitives();                        // one polygon
//   vgl_DListEnd(list);                           // released
#pragma once

#include <array>
#include <cstddef>
#include <vector>

struct vgl_Primitive {
  enum Kind { k_Polygon, k_Polyline };
  Kind kind = k_Polygon;
  std::array<float, 3> color{0, 0, 0};
  float depthNear = 0;
  float depthFar = 1;
  int lineWidth = 1;
  // The texture selected while the primitive was drawn (0: none).
  int texture = 0;
  // Polygon type (0: filled) and the kind of per-vertex data (8: texture
  // coordinates, two floats a vertex; 0: none).
  int polygonType = 0;
  int vertexDataKind = 0;
  std::vector<std::array<float, 3>> points;
  std::vector<std::array<float, 2>> texCoords;
};

class vgl_DList {
public:
  const std::vector<vgl_Primitive>& GetPrimitives() const { return m_Primitives; }
  void Add(vgl_Primitive primitive) { m_Primitives.push_back(std::move(primitive)); }
  void Clear() { m_Primitives.clear(); }
  size_t Count(vgl_Primitive::Kind kind) const;

private:
  std::vector<vgl_Primitive> m_Primitives;
};

// A new, empty list (owned by the caller until vgl_DListEnd).
vgl_DList* vgl_DListBegin();
// Ends and releases a list made by vgl_DListBegin (null: nothing).
void vgl_DListEnd(vgl_DList* list);

// The draw functions connected to one list: the current state and the
// primitives drawn with it.
class vgl_DrawFun {
public:
  explicit vgl_DrawFun(vgl_DList* list) : m_List(list) {}

  void Color(const float* rgb) { m_State.color = {rgb[0], rgb[1], rgb[2]}; }
  void DepthRange(float nearValue, float farValue) {
    m_State.depthNear = nearValue;
    m_State.depthFar = farValue;
  }
  void LineWidth(int width) { m_State.lineWidth = width; }
  void Texture(int texture) { m_State.texture = texture; }
  // `count` points (x, y, z) as one polyline.
  void PolyLine(int count, const float (*points)[3]);
  // A polygon of `count` points; with vertex data kind 8, `data` holds two
  // texture coordinates a point (else it is ignored and may be null).
  void Polygon(int type, int count, const float (*points)[3], int vertexDataKind, const float* data);

  const vgl_Primitive& GetState() const { return m_State; }
  vgl_DList* GetDList() const { return m_List; }

private:
  vgl_DList* m_List;
  vgl_Primitive m_State;
};
