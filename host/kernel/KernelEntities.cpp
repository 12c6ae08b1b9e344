/*
 * Gets triangle corner parameters by running `Facet`, then projecting each new corner back onto
 * the face.
 */
#include "host/kernel/KernelEntities.h"

#include "host/kernel/Triangle.h"

bool IFace::FacetWithParams(double surfaceTol, double normalTolDeg, std::vector<CTriangle*>& triangles,
                            std::vector<double>& params) const {
  // Triangles already in the list get no parameters.
  const size_t first = triangles.size();
  if (!Facet(surfaceTol, normalTolDeg, triangles)) return false;
  for (size_t i = first; i < triangles.size(); ++i) {
    for (const CPos3D* p : {triangles[i]->GetVertex1(), triangles[i]->GetVertex2(), triangles[i]->GetVertex3()}) {
      CPos3D nearest;
      double u = 0, v = 0;
      // A null vertex or failed projection still yields 0, 0, keeping six numbers a triangle.
      if (!p || !GetNearestPoint(*p, nearest, u, v)) u = v = 0;
      params.push_back(u);
      params.push_back(v);
    }
  }
  return true;
}
