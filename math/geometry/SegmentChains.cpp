#include "math/geometry/SegmentChains.h"

namespace geom {

std::vector<Segment> ToSegmentVector_G(const std::vector<Point>& points) {
  std::vector<Segment> ret;
  if (points.empty()) return ret;
  if (points.size() == 1) {
    ret.emplace_back(points.front());
    return ret;
  }
  ret.reserve(points.size() - 1);
  for (size_t i = 1; i < points.size(); ++i) ret.emplace_back(points[i - 1], points[i]);
  return ret;
}

std::vector<Segment> ReversePolySegmentSequence_G(const std::vector<Segment>& segments) {
  std::vector<Segment> ret;
  ret.reserve(segments.size());
  for (auto i = segments.rbegin(); i != segments.rend(); ++i) ret.push_back(i->GetReversed());
  return ret;
}

}  // namespace geom
