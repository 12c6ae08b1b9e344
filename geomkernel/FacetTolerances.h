// CFacetTolerances: how finely a face is cut into display triangles.
//
// `SurfaceTol` [model length] is the largest distance of a facet from the true
// surface (0: the kernel's own choice); `NormalTol` [degrees] is the largest
// angle between the normals of neighbouring facets. Not a block of its own: its
// two keys are exchanged inside a block the caller owns.
//
//   CFacetTolerances tol = CFacetTolerances::GetDefaultFacetTolerances();  // (0, 15)
//   io::CReadError err = tol.DoDataExchange(block, /*reading=*/true);
#pragma once

#include "host/plinth/Block.h"

class CFacetTolerances {
public:
  CFacetTolerances(double surfaceTol, double normalTol) : SurfaceTol(surfaceTol), NormalTol(normalTol) {}
  CFacetTolerances(const CFacetTolerances&) = default;
  CFacetTolerances& operator=(const CFacetTolerances&) = default;

  // Writes or reads "SurfaceTol" and "NormalTol" in `block`; answers the
  // accumulated read result (a missing key leaves its tolerance as it was).
  io::ReadError DoDataExchange(io::CBlock& block, bool reading);

  // One shared instance, (0, 15), made on first use.
  static const CFacetTolerances& GetDefaultFacetTolerances();

  // Both tolerances equal within a relative 1e-11 (no absolute slack, so 0
  // equals only 0).
  friend bool operator==(const CFacetTolerances& a, const CFacetTolerances& b);

  double SurfaceTol;
  double NormalTol;
};
