// Parameters of a point near a known place on a face: a kernel face that can
// search them locally offers this beside IFace (ask with dynamic_cast).
// Cheaper than IFace::GetNearestPoint, and it stays on the guess's side of a
// periodic seam.
//
//   if (auto* near = dynamic_cast<const IFaceParamsNear*>(&face))
//     near->GetParamsNear(p, 0.25, 0.5, u, v);
#pragma once

#include "host/plinth/Geom3D.h"

class IFaceParamsNear {
public:
  virtual ~IFaceParamsNear() = default;
  // The normalised (u, v) of `p` (on or next to the face), searched from the
  // normalised guess.
  virtual bool GetParamsNear(const CPos3D& p, double uGuess, double vGuess, double& u, double& v) const = 0;
  // Whether each parameter runs round a closed surface (a seam can cut
  // between two points of the face only in such a parameter).
  virtual void GetPeriodicity(bool& uPeriodic, bool& vPeriodic) const = 0;
};
