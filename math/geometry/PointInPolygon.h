// The inside test of a point that lies off a polygon's contour, shared by the
// polygon's own point questions and by the probe indexes that answer them for
// many points: each asks the winding counts through its own fastest means.
#pragma once

#include "host/plinth/Assert.h"
#include "math/geometry/Box.h"
#include "math/geometry/OptionalValue.h"
#include "plinthutils/Random.h"

namespace geom {

// Polygon::IsPointInside for a point known not to lie on the contour within
// the accuracy, `box` being the polygon's box (GetBBox). count(q, a) must give PolyArc::GetQuadrantCount(q, a) of the
// polygon's contour, bit for bit: the counts (and so the random trials drawn)
// are the same whichever way they are found.
template <class Count>
bool IsInsideOffContour_T(const Box& box, const Point& p, const Unit& accuracy, const Count& count) {
  auto settled = [](const OptionalValue_T<int>& q) { return q.m_Success && q.m_Value % 4 == 0; };
  OptionalValue_T<int> qi = count(p, accuracy);
  if (!qi.m_Success && accuracy > k_NullUnit) qi = count(p, k_NullUnit);
  if (!settled(qi)) {
    // The point is level with a vertex or too close to call: count around
    // nearby points instead, each trial starting again from p.
    const Unit eps = box.GetEpsilon();
    const Unit r = (accuracy > eps ? accuracy : eps) / 2.0;
    for (int trial = 0; trial < 100 && !settled(qi); ++trial) {
      const double u1 = base::GetRandomDouble_G();
      const double u2 = base::GetRandomDouble_G();
      const double s1 = base::GetRandomDouble_G() < 0.5 ? -1.0 : 1.0;
      const double s2 = base::GetRandomDouble_G() < 0.5 ? -1.0 : 1.0;
      const Point q = p + Vector(r.GetValue() * u1 * s1, r.GetValue() * u2 * s2);
      qi = count(q, r);
      if (!settled(qi)) qi = count(q, k_NullUnit);
    }
    QUO_ASSERT(qi.m_Success && qi.m_Value % 4 == 0);
  }
  return qi.m_Value != 0;
}

}  // namespace geom
