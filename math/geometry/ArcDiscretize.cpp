// Arc: discretisation into points and segments.
#include <cmath>

#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/SegmentChains.h"

namespace geom {

namespace {
// The early exits of the error and angle forms end here, where the arc needs no inner point.
// Nothing is held against max_count on this path.
void AppendEnds(const Arc& arc, bool last_point_too, std::vector<Point>& points) {
  points.push_back(arc.GetStart());
  if (last_point_too) points.push_back(arc.GetEnd());
}

// The point count for `steps` steps, checked against max_count as doubles, so
// that an infinite or huge step count throws instead of overflowing an int.
int CheckedPointCount(double steps, bool last_point_too, int max_count) {
  const double count = steps + (last_point_too ? 1 : 0);
  // The comparison is negated so that a NaN count, which compares false with everything, throws as
  // well.
  if (!(count <= static_cast<double>(max_count))) throw k_LimitExceeded;
  return static_cast<int>(count);
}
}  // namespace

// Turns the radius vector of the start step by step about the centre. A count includes the end
// when last_point_too is set: 5 points with the end, or 4 without it, both make 4 steps, which on
// a quarter circle are 22.5 degrees each.
void Arc::DiscretizeByCount(int count, bool last_point_too, std::vector<Point>& points) const {
  QUO_ASSERT(count > (last_point_too ? 1 : 0));
  if (count < 1) return;
  if (IsSegment(k_NullUnit)) {
    m_Chord.DiscretizeByCount(count, last_point_too, points);
    return;
  }
  points.reserve(points.size() + static_cast<size_t>(count) + 1);
  points.push_back(GetStart());
  const int n = last_point_too ? count - 1 : count;
  if (n > 1) {
    const Circumference circle = GetCircumference();
    const Point& c = circle.GetCenter();
    const Angle a = GetAngle();
    const Angle step = n == 2 ? a * 0.5 : a / n;
    const double cs = step.GetCos();
    const double sn = step.GetSin();
    Vector v = GetStart() - c;
    for (int i = 1; i < n; ++i) {
      // Each vector is the previous one turned by the signed step, so a clockwise arc walks
      // clockwise. Rounding adds up along the way, which is why the end below is the stored point
      // and not a turned one.
      v = Vector(v.m_X * cs - v.m_Y * sn, v.m_X * sn + v.m_Y * cs);
      points.push_back(c + v);
    }
  }
  if (last_point_too) points.push_back(GetEnd());
}

void Arc::DiscretizeByError(const Unit& error, bool last_point_too, int max_count, std::vector<Point>& points) const {
  QUO_ASSERT(max_count > (last_point_too ? 1 : 0));
  if (!(error > k_NullUnit)) {
    QUO_ASSERT(error > k_NullUnit);
    throw k_LimitExceeded;
  }
  if (IsSegment(error)) return AppendEnds(*this, last_point_too, points);
  const Unit r = GetRadius();
  if (r <= error) return AppendEnds(*this, last_point_too, points);
  // The widest step whose arc rises no more than error above its chord. On a unit circle an error
  // of 1 - cos(15 degrees), about 0.0341, allows 30 degrees, so a quarter takes 3 steps and 4
  // points with its end.
  const Angle step = GetArcAngleFromRelativeHeight_G(error / r);
  const Angle a = GetAngle().GetAbs();
  if (!(a > step)) return AppendEnds(*this, last_point_too, points);
  // The limit is checked before anything is appended, so points is unchanged when this throws.
  const int count = CheckedPointCount(std::ceil(a.GetValue() / step.GetValue()), last_point_too, max_count);
  DiscretizeByCount(count, last_point_too, points);
}

std::vector<Point> Arc::DiscretizeByError(const Unit& error, bool last_point_too, int max_count) const {
  std::vector<Point> points;
  DiscretizeByError(error, last_point_too, max_count, points);
  return points;
}

void Arc::DiscretizeByAngle(const Angle& max_arc_angle, bool last_point_too, int max_count,
                            std::vector<Point>& points) const {
  QUO_ASSERT(max_arc_angle > k_Angle_0);
  if (IsSegment(k_NullUnit)) return AppendEnds(*this, last_point_too, points);
  // A step that is not positive (or NaN) gives no count at all.
  if (!(max_arc_angle > k_Angle_0)) throw k_LimitExceeded;
  const double steps = std::ceil(GetAngle().GetAbs().GetValue() / max_arc_angle.GetValue());
  const int count = CheckedPointCount(steps, last_point_too, max_count);
  DiscretizeByCount(count, last_point_too, points);
}

std::vector<Point> Arc::DiscretizeByAngle(const Angle& max_arc_angle, bool last_point_too, int max_count) const {
  std::vector<Point> points;
  DiscretizeByAngle(max_arc_angle, last_point_too, max_count, points);
  return points;
}

std::vector<Segment> Arc::ToSegments(const Unit& error, int max_segments) const {
  // A chain of n segments has n + 1 points; the largest int is left as it is because adding one
  // would overflow.
  const int max_count = max_segments < INT32_MAX ? max_segments + 1 : max_segments;
  return ToSegmentVector_G(DiscretizeByError(error, true, max_count));
}

std::vector<Segment> ArcsToSegments_G(const std::vector<Arc>& arcs, const Unit& error, int max_segments) {
  // An empty list never enters the loop, so a negative limit has to be refused here.
  if (max_segments < 0) throw k_LimitExceeded;
  std::vector<Segment> ret;
  int budget = max_segments;
  for (const Arc& a : arcs) {
    const std::vector<Segment> pieces = a.ToSegments(error, budget);
    // A straight arc yields its one segment even from a budget of 0. With a limit of 3, an arc of
    // three pieces followed by a straight one brings the difference to -1 and throws.
    if (static_cast<long long>(budget) - static_cast<long long>(pieces.size()) < 0) throw k_LimitExceeded;
    budget -= static_cast<int>(pieces.size());
    ret.insert(ret.end(), pieces.begin(), pieces.end());
  }
  return ret;
}

}  // namespace geom
