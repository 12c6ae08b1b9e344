// Arc contours as Clipper 1 paths for the benchmarks that race Clipper: every
// curved edge discretised at a chord error, every point on Clipper's integer
// grid of 1/scale. Built once, before timing.
#pragma once

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <vector>

#include "math/geometry/Arc.h"

inline ClipperLib::Path ToClipperPath(const std::vector<geom::Arc>& arcs, double error, double scale) {
  std::vector<geom::Point> pts;
  for (const geom::Arc& a : arcs) {
    if (a.GetHeight() == geom::k_NullUnit) pts.push_back(a.GetStart());
    else a.DiscretizeByError(error, false, 10000000, pts);
  }
  ClipperLib::Path path;
  path.reserve(pts.size());
  for (const geom::Point& p : pts) path.emplace_back(std::llround(p.m_X * scale), std::llround(p.m_Y * scale));
  return path;
}
