/*
 * Exchanges two facet tolerances with a block as one unit, compares them relatively and holds the
 * shared default pair.
 */
#include "geomkernel/FacetTolerances.h"

#include "plinthutils/BaseMath.h"

io::ReadError CFacetTolerances::DoDataExchange(io::CBlock& block, bool reading) {
  // Read into a copy so that a damaged value leaves both tolerances as they were.
  CFacetTolerances t(*this);
  io::CReadError err;
  err += io::DoDataExchange(block, reading, L"SurfaceTol", t.SurfaceTol);
  err += io::DoDataExchange(block, reading, L"NormalTol", t.NormalTol);
  // A missing key is no negative result, so the copy is stored, with the old value for that key.
  if (reading && static_cast<io::ReadError>(err) >= 0) *this = t;
  return err;
}

const CFacetTolerances& CFacetTolerances::GetDefaultFacetTolerances() {
  static const CFacetTolerances s_Default(0.0, 15.0);
  return s_Default;
}

bool operator==(const CFacetTolerances& a, const CFacetTolerances& b) {
  return AreDoublesEqual_G(a.SurfaceTol, b.SurfaceTol, 1e-11, 0.0) &&
         AreDoublesEqual_G(a.NormalTol, b.NormalTol, 1e-11, 0.0);
}
