/*
 * Turns point lists into chains of segments, then simplifies, splits, offsets and outlines them.
 * The chain functions leave their input alone and return new vectors. The three splitting methods
 * each pick cut points by their own filter and leave ordering and cutting to PiecesThrough. The
 * thick outline takes the longest path: it drops point segments, offsets the chain and its
 * reverse, builds a cap for each end and stitches the four pieces into one loop. Joints are
 * compared exactly, so code that extends a chain has to reuse the previous end point as the next
 * start.
 */
#include "math/geometry/SegmentChains.h"

#include <algorithm>

#include "containers/RangeAvlTree.h"
#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/Box.h"
#include "math/geometry/Circle.h"
#include "math/geometry/GeomException.h"
#include "math/geometry/Polygon.h"

namespace geom {

std::vector<Segment> ToSegmentVector_G(const std::vector<Point>& points) {
  std::vector<Segment> ret;
  if (points.empty()) return ret;
  if (points.size() == 1) {
    ret.emplace_back(points.front());
    return ret;
  }
  // The size is unsigned and would wrap below zero for an empty list; the early returns leave at
  // least two points here.
  ret.reserve(points.size() - 1);
  for (size_t i = 1; i < points.size(); ++i) ret.emplace_back(points[i - 1], points[i]);
  return ret;
}

std::vector<Segment> ReversePolySegmentSequence_G(const std::vector<Segment>& segments) {
  std::vector<Segment> ret;
  ret.reserve(segments.size());
  // Order and direction must flip together: p0-p1, p1-p2 becomes p2-p1, p1-p0, whose joints still
  // match.
  for (auto i = segments.rbegin(); i != segments.rend(); ++i) ret.push_back(i->GetReversed());
  return ret;
}

bool IsPolySegmentSequence_G(const std::vector<Segment>& segments, int open_closed) {
  if (segments.empty()) return true;
  for (size_t i = 1; i < segments.size(); ++i)
    if (segments[i - 1].GetEnd() != segments[i].GetStart()) return false;
  // A single segment has no inner joint, so it is closed only when its own end equals its start.
  return open_closed != k_Closed || segments.back().GetEnd() == segments.front().GetStart();
}

std::vector<Segment> RemovePointSegments_G(const std::vector<Segment>& segments, bool* removed) {
  std::vector<Segment> ret;
  ret.reserve(segments.size());
  // Dropping a point segment keeps a chain intact, because both neighbours already meet at that
  // one point.
  for (const Segment& s : segments)
    if (s.GetStart() != s.GetEnd()) ret.push_back(s);
  if (removed) *removed = ret.size() != segments.size();
  return ret;
}

// Merging and simplifying

OptionalValue_T<Segment> MergeSegments_G(const Segment& s1, const Segment& s2, const Unit& accuracy) {
  QUO_ASSERT(s1.GetEnd() == s2.GetStart());
  const Segment candidate(s1.GetStart(), s2.GetEnd());
  // The box test looks at size only, so a short segment merges away whatever the angle at the
  // joint.
  if (accuracy >= s1.GetBBox().GetMaxDimension() || accuracy >= s2.GetBBox().GetMaxDimension()) return candidate;
  // Distance is measured to the segment, not to its line: (0, 0)-(2, 0) followed by (2, 0)-(1, 0)
  // leaves the joint 1 away from the candidate (0, 0)-(1, 0), so doubling back is kept at small
  // accuracies.
  if (candidate.GetDistanceTo(s1.GetEnd(), accuracy + accuracy.GetEpsilon()) <= accuracy) return candidate;
  return {};
}

OptionalValue_T<std::vector<Segment>> SimplifySegmentSequence_G(const std::vector<Segment>& segs,
                                                                int open_closed, const Unit& accuracy) {
  QUO_ASSERT(IsPolySegmentSequence_G (segs, open_closed));
  OptionalValue_T<std::vector<Segment>> ret;
  if (segs.size() < 2) return ret;
  ret.m_Value.reserve(segs.size());
  // The run being grown stays in cur_seg and reaches the result only once the next segment refuses
  // to merge or the input ends.
  Segment cur_seg = segs.front();
  Unit budget = accuracy;
  bool merged = false;
  for (auto i = segs.begin() + 1; i != segs.end(); ++i) {
    QUO_ASSERT(IsPolySegmentSequence_G (ret.m_Value, k_Open));
    QUO_ASSERT(cur_seg.GetEnd() == i->GetStart());
    OptionalValue_T<Segment> m;
    // The budget can drop below zero after a merge accepted by the box test: at accuracy 1, (0,
    // 0)-(1, 1) and (1, 1)-(2, -2) merge although the joint lies about 1.41 off. Such a run takes
    // nothing more.
    if (budget >= k_NullUnit) m = MergeSegments_G(cur_seg, *i, budget);
    if (m.m_Success) {
      // The joint has to be saved before cur_seg is overwritten, since the cost below is its
      // distance from the merged segment.
      const Point joint = cur_seg.GetEnd();
      cur_seg = m.m_Value;
      merged = true;
      // The run's deviations add up; each merge spends part of the accuracy.
      budget -= cur_seg.GetDistanceTo(joint, accuracy * 2.0);
    } else {
      ret.m_Value.push_back(cur_seg);
      cur_seg = *i;
      budget = accuracy;
    }
  }
  ret.m_Value.push_back(cur_seg);
  // In a closed chain the last run also meets the first one. With fewer than two segments left,
  // back and front would be the same segment.
  if (open_closed == k_Closed && ret.m_Value.size() >= 2 && budget >= k_NullUnit) {
    const OptionalValue_T<Segment> m = MergeSegments_G(ret.m_Value.back(), ret.m_Value.front(), budget);
    if (m.m_Success) {
      // The merged segment takes the front place, so the chain now starts where the last run
      // started.
      ret.m_Value.front() = m.m_Value;
      ret.m_Value.pop_back();
      merged = true;
    }
  }
  QUO_ASSERT(IsPolySegmentSequence_G (ret.m_Value, open_closed));
  QUO_ASSERT_TEXT(open_closed == k_Closed || (segs.front().GetStart() == ret.m_Value.front().GetStart() &&
                                                   segs.back().GetEnd() == ret.m_Value.back().GetEnd()),
                  "open_closed == k_Closed || segs.front().GetStart() == ret.m_Value.front().GetStart() && "
                  "segs.back().GetEnd() == ret.m_Value.back().GetEnd()");
  // Without a merge the result is unsuccessful, yet m_Value still holds the segments that were
  // copied over.
  ret.m_Success = merged;
  return ret;
}

std::pair<std::vector<Point>, std::vector<Point>> GetSplitPoints_G(const Segment& s1, const Segment& s2,
                                                                   const Unit& accuracy) {
  std::pair<std::vector<Point>, std::vector<Point>> ret;
  ret.first = {s1.GetStart(), s1.GetEnd()};
  ret.second = {s2.GetStart(), s2.GetEnd()};
  const OptionalValue_T<Segment> common = s1.GetIntersectionWith(s2, accuracy);
  if (common.m_Success) {
    for (std::vector<Point>* list : {&ret.first, &ret.second}) {
      // A crossing at a single point adds that point twice; the clean-up below reduces it to one.
      list->push_back(common.m_Value.GetStart());
      list->push_back(common.m_Value.GetEnd());
    }
  }
  for (std::vector<Point>* list : {&ret.first, &ret.second}) {
    // Sorting has to come first, because the erase compares neighbours only. The order follows the
    // coordinates, not the direction of travel of either segment.
    std::sort(list->begin(), list->end());
    EraseAdjacentEqualPoints_T(*list, accuracy);
  }
  return ret;
}

Segment GetCornerChord_G(const Point& a, const Point& b, const Point& c, const Unit& accuracy) {
  if (a.IsEqualTo(b, accuracy) || b.IsEqualTo(c, accuracy)) return Segment(a, c);
  const Segment q(b, a);
  const Segment r(b, c);
  // Here c lies on the leg from b to a, so the path doubles back and the chord runs from the
  // nearest point of that leg to c.
  if (q.IntersectsWith(c, accuracy)) return Segment(q.GetNearestPointTo(c), c);
  if (r.IntersectsWith(a, accuracy)) return Segment(a, r.GetNearestPointTo(a));
  // The turn's magnitude: a corner and its mirror image get mirrored chords.
  const double theta = (a - b).GetAzimuth().GetMinAngleTo((c - b).GetAzimuth()).GetAbs().GetValue();
  // The shorter leg limits the cut, which keeps both chord ends from passing a or c.
  const Unit m = q.GetLength() < r.GetLength() ? q.GetLength() : r.GetLength();
  // An arc of radius accuracy / theta about b, swept through theta, is as long as the accuracy: a
  // right angle at accuracy 1 cuts each leg at 1 / (pi / 2), about 0.637. Testing theta for 0
  // first avoids the division.
  const Unit length = (theta == 0 || (m * theta) <= accuracy) ? m : accuracy / theta;
  return Segment(b + (a - b).GetWithLength(length), b + (c - b).GetWithLength(length));
}

// Splitting

namespace {
// Points sorted along the segment, framed by its ends, exact duplicates gone;
// the pieces between them, or the segment itself when nothing cuts it.
std::vector<Segment> PiecesThrough(const Segment& s, std::vector<Point>& cuts) {
  std::sort(cuts.begin(), cuts.end(), SegmentPointOrder(s));
  std::vector<Point> ends;
  ends.reserve(cuts.size() + 2);
  ends.push_back(s.GetStart());
  ends.insert(ends.end(), cuts.begin(), cuts.end());
  ends.push_back(s.GetEnd());
  // This must follow the framing, so that a cut equal to either end of the segment leaves no
  // zero-length piece.
  EraseAdjacentDuplicatePoints_T(ends);
  // A point segment with no other cuts collapses to a single entry here and comes back unchanged.
  if (ends.size() <= 1) return {s};
  std::vector<Segment> ret;
  ret.reserve(ends.size() - 1);
  for (size_t j = 1; j < ends.size(); ++j) ret.emplace_back(ends[j - 1], ends[j]);
  return ret;
}
}  // namespace

// Only the projection is tested, so a point beside the segment bends the result: (5, 2) turns (0,
// 0)-(10, 0) into (0, 0)-(5, 2)-(10, 0).
std::vector<Segment> Segment::Split(const std::vector<Point>& points) const {
  if (points.empty()) return {*this};
  std::vector<Point> cuts;
  cuts.reserve(points.size());
  for (const Point& p : points)
    if (ContainsProjectionOf(p, k_NullUnit)) cuts.push_back(p);
  return PiecesThrough(*this, cuts);
}

std::vector<Segment> Segment::Split(const std::vector<Point>& points, const Unit& accuracy) const {
  if (points.empty()) return {*this};
  std::vector<Point> cuts;
  cuts.reserve(points.size());
  for (const Point& p : points)
    if (IntersectsWith(p, accuracy) && ContainsProjectionOf(p, k_NullUnit)) cuts.push_back(p);
  return PiecesThrough(*this, cuts);
}

OptionalValue_T<std::vector<Segment>> Segment::SplitAtPoints(const PointTree& tree, const Unit& accuracy) const {
  OptionalValue_T<std::vector<Segment>> ret;
  const Box grown = GetExpandedBBox_T(*this, accuracy);
  if (!grown.OverlapsWith(tree.GetBBox()) || !IntersectsWithAny(tree, accuracy)) return ret;
  std::vector<Point> cuts;
  for (PointTree::Iterator it = tree.BeginInBox(grown, 1); it != tree.End(); ++it) {
    const Point& p = *it;
    // The segment's own ends are filtered out by exact comparison, so an empty list below means
    // there is nothing to cut.
    if (p != m_Start && p != m_End && IntersectsWith(p, accuracy) && ContainsProjectionOf(p, k_NullUnit))
      cuts.push_back(p);
  }
  // Unlike Split, which hands back the segment itself, this reports failure with an empty vector
  // when no cut is found.
  if (cuts.empty()) return ret;
  std::vector<Segment> pieces = PiecesThrough(*this, cuts);
  for (const Segment& s : pieces) QUO_ASSERT(!s.IsPoint (k_NullUnit, NULL));
  if (pieces.size() == 1 && pieces.front() == *this) return ret;
  ret.m_Success = true;
  ret.m_Value = std::move(pieces);
  return ret;
}

// Offsets and straight outlines

std::vector<Segment> OffsetPolySegmentSequence_G(const std::vector<Segment>& segs, const Unit& distance,
                                                 bool bridge) {
  if (segs.empty() || distance == k_NullUnit) return segs;
  std::vector<Segment> shifted;
  shifted.reserve(segs.size());
  for (const Segment& s : segs) {
    // A point segment has no direction to turn into a sideways shift.
    if (s.GetStart() == s.GetEnd()) continue;
    // Direction (1, 0) turned clockwise is (0, -1), so distance 1 moves (0, 0)-(10, 0) down to y =
    // -1; a negative distance moves it to the left side.
    shifted.push_back(s + s.GetVector().GetRotatedCW(k_Degree_90).GetWithLength(distance));
  }
  if (shifted.empty()) return segs;
  if (shifted.size() == 1) return shifted;
  std::vector<Segment> ret;
  ret.reserve(2 * shifted.size());
  auto append = [&ret](const Segment& s) {
    ret.push_back(s);
    QUO_ASSERT(IsPolySegmentSequence_G (ret, k_Open));
  };
  // Start of the part not yet written; it moves on to each corner as that corner is settled.
  Point p = shifted.front().GetStart();
  for (size_t i = 1; i < shifted.size(); ++i) {
    const Segment& g = shifted[i - 1];
    const Segment& f = shifted[i];
    const Segment h(p, g.GetEnd());
    const Segment gap(g.GetEnd(), f.GetStart());
    // On the inner side of a turn the shifted pieces cross and are trimmed there, even when bridge
    // is set. Shifting (0, 0)-(10, 0)-(10, 10) by -1 gives pieces crossing at (9, 1).
    OptionalValue_T<Segment> x = h.GetIntersectionWith(f, k_NullUnit);
    if (!x.m_Success && !bridge) {
      // Extended far enough both ways to meet at an outer corner.
      const Segment h_long(p, g.GetEnd() + (g.GetEnd() - p) * 10.0);
      const Segment f_long(f.GetStart() - (f.GetEnd() - f.GetStart()) * 10.0, f.GetEnd());
      x = h_long.GetIntersectionWith(f_long, k_NullUnit);
    }
    if (x.m_Success) {
      // The intersection is itself a segment, so its midpoint serves both a single crossing point
      // and an overlap.
      const Point m = x.m_Value.GetMidPoint();
      append(Segment(p, m));
      p = m;
    } else {
      append(h);
      append(gap);
      p = f.GetStart();
    }
  }
  append(Segment(p, shifted.back().GetEnd()));
  return ret;
}

std::vector<Segment> GetSegmentEndCap_G(const Segment& segment, const Unit& width, const Unit& extension) {
  const Point& s = segment.GetStart();
  const Vector d = segment.GetVector();
  const Vector n = d.GetNormalWithLength(width * 0.5);
  const Vector e = d.GetWithLength(extension);
  std::vector<Segment> ret;
  ret.reserve(3);
  // Zero extension leaves just the segment across the start; zero width with an extension leaves
  // one segment out and one back.
  if (extension != k_NullUnit) ret.emplace_back(s + n, s + n - e);
  if (width != k_NullUnit) ret.emplace_back(s + n - e, s - n - e);
  if (extension != k_NullUnit) ret.emplace_back(s - n - e, s - n);
  return ret;
}

std::vector<Segment> GetThickPolySegmentOutline_G(const std::vector<Segment>& segments, const Unit& width,
                                                  const Unit& extension, bool bridge) {
  if (segments.empty()) return {};
  // Both caps take their direction from the first and last segment, so point segments must be gone
  // before they are built.
  const std::vector<Segment> segs = RemovePointSegments_G(segments);
  if (segs.empty()) return {segments.front()};
  QUO_ASSERT(IsPolySegmentSequence_G (segs, k_Open));
  const Unit half = width * 0.5;
  const std::vector<Segment> right = OffsetPolySegmentSequence_G(segs, half, bridge);
  // The left side is the right side of the reversed chain, which also makes it run back towards
  // the start. The end cap below uses the same reversal.
  const std::vector<Segment> left = OffsetPolySegmentSequence_G(ReversePolySegmentSequence_G(segs), half, bridge);
  const std::vector<Segment> cap1 = GetSegmentEndCap_G(segs.front(), width, extension);
  const std::vector<Segment> cap2 = GetSegmentEndCap_G(segs.back().GetReversed(), width, extension);
  std::vector<Segment> ret;
  ret.reserve(cap1.size() + right.size() + cap2.size() + left.size());
  ret.insert(ret.end(), cap1.begin(), cap1.end());
  // Each piece starts exactly where the outline so far ends.
  for (const std::vector<Segment>* piece : {&right, &cap2, &left}) {
    for (size_t i = 0; i < piece->size(); ++i) {
      // The pieces are computed separately and rounding could leave their ends unequal, so the
      // first segment of each piece is laid from the outline's current end. If both caps are
      // empty, the first segment goes in unchanged.
      if (i == 0 && !ret.empty()) ret.emplace_back(ret.back().GetEnd(), (*piece)[i].GetEnd());
      else ret.push_back((*piece)[i]);
    }
  }
  if (ret.empty()) return ret;
  // The same adjustment closes the loop: the first segment now starts where the last one ends.
  ret.front() = Segment(ret.back().GetEnd(), ret.front().GetEnd());
  QUO_ASSERT(IsPolySegmentSequence_G (ret, k_Closed));
  return ret;
}

Polygon GetThickSegmentPolygon_G(const Segment& center_segment, const Unit& start_width, bool start_flat,
                                 const Unit& end_width, bool end_flat) {
  const Point& s = center_segment.GetStart();
  const Point& e = center_segment.GetEnd();
  // Only the start width counts for the disk; the end width and both flat flags are ignored.
  if (!QUO_ASSERT(!center_segment.IsPoint(0, NULL)) && s == e) return Polygon(Circle(s, start_width * 0.5));
  const Vector v = center_segment.GetVector();
  const Vector q1 = v.GetNormalWithLength(start_width * 0.5);
  const Vector q2 = v.GetNormalWithLength(end_width * 0.5);
  const Vector e1 = v.GetWithLength(start_width * 0.5);
  const Vector e2 = v.GetWithLength(end_width * 0.5);
  std::vector<Arc> edges;
  edges.reserve(4);
  // The right side comes first and the left side runs back, giving the counter-clockwise order.
  edges.emplace_back(s - q1, e - q2);
  // A zero width has no end edge, so tapering to a point leaves three edges. A round end passes
  // through e + e2, half the width beyond the end.
  if (!q2.IsNull()) edges.push_back(end_flat ? Arc(e - q2, e + q2) : Arc(e - q2, e + e2, e + q2));
  edges.emplace_back(e + q2, s + q1);
  if (!q1.IsNull()) edges.push_back(start_flat ? Arc(s + q1, s - q1) : Arc(s + q1, s - e1, s - q1));
  try {
    return Polygon(edges, false);
  } catch (const Exception&) {
    // Nothing sensible to outline: the empty polygon.
    return Polygon();
  }
}

}  // namespace geom
