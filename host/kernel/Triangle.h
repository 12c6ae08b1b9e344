// Facet triangles made by the kernel when it cuts a face for display:
// `CTriangle` is the interface; `CFlatTriangle` carries one facet normal,
// `CSmoothTriangle` adds a normal per vertex and `CSecondOrderTriangle3D`
// adds the offsets of its edge mid-points from the straight edges.
//
//   std::vector<CTriangle*> tris;          // owned by the caller
//   face->Facet(0, 15, tris);
//   const CPos3D& a = *tris[0]->GetVertex1();
//
// Every triangle carries two integer attributes for its owner's use.
#pragma once

#include "host/plinth/Geom3D.h"

class CTriangle {
public:
  virtual ~CTriangle() = default;
  // Copies the two attributes (nothing when `o` is this triangle).
  virtual CTriangle& Assign(const CTriangle& o);
  CTriangle& operator=(const CTriangle& o) { return Assign(o); }

  virtual const CPos3D* GetVertex1() const = 0;
  virtual const CPos3D* GetVertex2() const = 0;
  virtual const CPos3D* GetVertex3() const = 0;
  // Normals of a smooth triangle (null for others).
  virtual const CVec3D* GetVertexNormal1() const = 0;
  virtual const CVec3D* GetVertexNormal2() const = 0;
  virtual const CVec3D* GetVertexNormal3() const = 0;
  // Normal of a flat triangle (null for others).
  virtual const CVec3D* GetFacetNormal() const = 0;
  virtual void SetVertex1(const CPos3D& p) = 0;
  virtual void SetVertex2(const CPos3D& p) = 0;
  virtual void SetVertex3(const CPos3D& p) = 0;
  virtual void SetFacetNormal(const CVec3D& n) = 0;
  virtual void SetVertexNormals(const CVec3D& n1, const CVec3D& n2, const CVec3D& n3) = 0;
  virtual void SetVertexNormal(int index, const CVec3D& n) = 0;

  int GetAttrib1() const { return m_Attrib1; }
  int GetAttrib2() const { return m_Attrib2; }
  void SetAttrib1(int a) { m_Attrib1 = a; }
  void SetAttrib2(int a) { m_Attrib2 = a; }

  double GetArea() const;

protected:
  CTriangle() = default;
  CTriangle(const CTriangle&) = default;

private:
  int m_Attrib1 = 0;
  int m_Attrib2 = 0;
};

// The three vertices that every concrete triangle stores, and the answers of
// a triangle without normals; the kinds below add what they carry.
class CTriangleVertices : public CTriangle {
public:
  const CPos3D* GetVertex1() const override { return &m_V[0]; }
  const CPos3D* GetVertex2() const override { return &m_V[1]; }
  const CPos3D* GetVertex3() const override { return &m_V[2]; }
  const CVec3D* GetVertexNormal1() const override { return nullptr; }
  const CVec3D* GetVertexNormal2() const override { return nullptr; }
  const CVec3D* GetVertexNormal3() const override { return nullptr; }
  const CVec3D* GetFacetNormal() const override { return nullptr; }
  void SetVertex1(const CPos3D& p) override { m_V[0] = p; }
  void SetVertex2(const CPos3D& p) override { m_V[1] = p; }
  void SetVertex3(const CPos3D& p) override { m_V[2] = p; }
  void SetFacetNormal(const CVec3D&) override {}
  void SetVertexNormals(const CVec3D&, const CVec3D&, const CVec3D&) override {}
  void SetVertexNormal(int, const CVec3D&) override {}

protected:
  CTriangleVertices() = default;
  CTriangleVertices(const CPos3D& a, const CPos3D& b, const CPos3D& c) : m_V{a, b, c} {}
  CTriangleVertices(const CTriangleVertices&) = default;
  // Takes the three vertices of any triangle.
  void CopyVertices(const CTriangle& o) {
    m_V[0] = *o.GetVertex1();
    m_V[1] = *o.GetVertex2();
    m_V[2] = *o.GetVertex3();
  }

private:
  CPos3D m_V[3];
};

class CFlatTriangle : public CTriangleVertices {
public:
  CFlatTriangle() = default;
  CFlatTriangle(const CPos3D& a, const CPos3D& b, const CPos3D& c, const CVec3D& normal);
  CFlatTriangle(const CFlatTriangle& o) : CTriangleVertices(o) { CopyGeometry(o); }
  CFlatTriangle& operator=(const CFlatTriangle& o) { Assign(o); return *this; }
  // Takes the attributes, the vertices and, from a flat source, the normal.
  CTriangle& Assign(const CTriangle& o) override;

  const CVec3D* GetFacetNormal() const override { return &m_Normal; }
  void SetFacetNormal(const CVec3D& n) override { m_Normal = n; }

private:
  void CopyGeometry(const CTriangle& o);
  CVec3D m_Normal{0, 0, 1};
};

class CSmoothTriangle : public CFlatTriangle {
public:
  CSmoothTriangle() = default;
  CSmoothTriangle(const CPos3D& a, const CPos3D& b, const CPos3D& c, const CVec3D& na, const CVec3D& nb,
                  const CVec3D& nc);
  CSmoothTriangle(const CSmoothTriangle& o) : CFlatTriangle(o) { CopyNormals(o); }
  CSmoothTriangle& operator=(const CSmoothTriangle& o) { Assign(o); return *this; }
  // As a flat triangle, and the vertex normals from a smooth source.
  CTriangle& Assign(const CTriangle& o) override;

  const CVec3D* GetVertexNormal1() const override { return &m_N[0]; }
  const CVec3D* GetVertexNormal2() const override { return &m_N[1]; }
  const CVec3D* GetVertexNormal3() const override { return &m_N[2]; }
  void SetVertexNormals(const CVec3D& n1, const CVec3D& n2, const CVec3D& n3) override;
  void SetVertexNormal(int index, const CVec3D& n) override;

private:
  void CopyNormals(const CTriangle& o);
  CVec3D m_N[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
};

class CSecondOrderTriangle3D : public CTriangleVertices {
public:
  CSecondOrderTriangle3D() = default;
  CSecondOrderTriangle3D(const CSecondOrderTriangle3D& o) : CTriangleVertices(o) { Assign(o); }
  CSecondOrderTriangle3D& operator=(const CSecondOrderTriangle3D& o) { Assign(o); return *this; }
  // Takes the attributes, the vertices and, from a second-order source, the deltas.
  CTriangle& Assign(const CTriangle& o) override;

  // Offset of the mid-point of edge i (0: v1-v2, 1: v2-v3, 2: v3-v1) from the
  // straight edge's mid-point; (0, 0, 0) for i outside 0..2.
  CVec3D GetMidPtDelta(int i) const;
  void SetMidPtDelta(int i, const CVec3D& d);

private:
  CVec3D m_Delta[3];
};
