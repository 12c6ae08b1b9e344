/*
 * Implements copying, area and normals for the triangle kinds. Assignment works in layers: each
 * class first lets a base copy its share, then adds its own data. A source of another kind gives
 * only what it shares with the target, and the target's remaining fields keep their values.
 */
#include "host/kernel/Triangle.h"

CTriangle& CTriangle::Assign(const CTriangle& o) {
  if (&o == this) return *this;
  m_Attrib1 = o.m_Attrib1;
  m_Attrib2 = o.m_Attrib2;
  return *this;
}

// Half the length of the cross product of two sides: corners (0,0,0), (3,0,0), (0,4,0) give 12 / 2
// = 6. Collinear corners give 0.
double CTriangle::GetArea() const {
  const CVec3D a = *GetVertex2() - *GetVertex1();
  const CVec3D b = *GetVertex3() - *GetVertex1();
  return a.Cross(b).Length() / 2;
}

CFlatTriangle::CFlatTriangle(const CPos3D& a, const CPos3D& b, const CPos3D& c, const CVec3D& normal)
    : CTriangleVertices(a, b, c), m_Normal(normal) {}

// The normal is copied only from a flat triangle or a class derived from it.
void CFlatTriangle::CopyGeometry(const CTriangle& o) {
  CopyVertices(o);
  if (const CVec3D* n = o.GetFacetNormal(); n && dynamic_cast<const CFlatTriangle*>(&o)) m_Normal = *n;
}

CTriangle& CFlatTriangle::Assign(const CTriangle& o) {
  if (&o == this) return *this;
  CTriangle::Assign(o);
  CopyGeometry(o);
  return *this;
}

// The facet normal follows the corner order, not the vertex normals: (0,0,0), (1,0,0), (0,1,0)
// gives +z.
CSmoothTriangle::CSmoothTriangle(const CPos3D& a, const CPos3D& b, const CPos3D& c, const CVec3D& na,
                                 const CVec3D& nb, const CVec3D& nc)
    : CFlatTriangle(a, b, c, (b - a).Cross(c - a).Normalized()), m_N{na, nb, nc} {}

// The type check must come first, because the returned pointers are dereferenced without a null
// test.
void CSmoothTriangle::CopyNormals(const CTriangle& o) {
  if (!dynamic_cast<const CSmoothTriangle*>(&o)) return;
  m_N[0] = *o.GetVertexNormal1();
  m_N[1] = *o.GetVertexNormal2();
  m_N[2] = *o.GetVertexNormal3();
}

CTriangle& CSmoothTriangle::Assign(const CTriangle& o) {
  if (&o == this) return *this;
  CFlatTriangle::Assign(o);
  CopyNormals(o);
  return *this;
}

void CSmoothTriangle::SetVertexNormals(const CVec3D& n1, const CVec3D& n2, const CVec3D& n3) {
  m_N[0] = n1;
  m_N[1] = n2;
  m_N[2] = n3;
}

// Index 0 is the first vertex; an index outside 0 to 2 changes nothing.
void CSmoothTriangle::SetVertexNormal(int index, const CVec3D& n) {
  if (index >= 0 && index < 3) m_N[index] = n;
}

CTriangle& CSecondOrderTriangle3D::Assign(const CTriangle& o) {
  if (&o == this) return *this;
  CTriangle::Assign(o);
  CopyVertices(o);
  if (auto* s = dynamic_cast<const CSecondOrderTriangle3D*>(&o))
    for (int i = 0; i < 3; ++i) m_Delta[i] = s->m_Delta[i];
  return *this;
}

CVec3D CSecondOrderTriangle3D::GetMidPtDelta(int i) const { return (i >= 0 && i < 3) ? m_Delta[i] : CVec3D(); }

void CSecondOrderTriangle3D::SetMidPtDelta(int i, const CVec3D& d) {
  if (i >= 0 && i < 3) m_Delta[i] = d;
}
