// CConvergenceData: the adaptive passes of a solve as the engine records them
// next to its results ("convergence.kconv" in the setup's results folder):
// per pass its number, the mesh size [tetrahedra] and the largest change of
// the S-matrix magnitude against the pass before (negative: none, the first
// pass).
//
// File form (our block syntax), one record per variation key:
//   $begin 'Convergences'
//     $begin 'Convergence'
//       Variation=''
//       Pass(1, 12345, -1.0)
//       Pass(2, 12845, 0.05)
//     $end 'Convergence'
//   $end 'Convergences'
//
// Reading is strict, like CProfileData: an unknown item, a pass that is not
// (int, 32-bit int, double) or pass numbers out of order refuse the file
// (negative, `error` says why, the data untouched); a missing file or
// variation answers 2.
#pragma once

#include <cstdint>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

struct CConvergencePass {
  int number = 0;
  std::int32_t tetrahedra = 0;
  double maxDeltaS = -1.0;
  friend bool operator==(const CConvergencePass&, const CConvergencePass&) = default;
};

class CConvergenceData : public std::vector<CConvergencePass> {
public:
  static io::ReadError ReadConvergence(const AString& path, const AString& variation, CConvergenceData& out,
                                       AString& error);
  // Adds (or replaces) the record of `variation`; false with `error` when the
  // file cannot be written or a present one is damaged.
  static bool WriteConvergence(const AString& path, const AString& variation, const CConvergenceData& data,
                               AString& error);
  static AString GetConvergenceFileName(const AString& setupResultsDir);
};
