#include "math/geometry/ArcSequence.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcSet.h"
#include "math/geometry/Circle.h"
#include "math/geometry/SegmentChains.h"
#include "math/geometry/Triangle.h"

namespace geom {

namespace {
bool IsSequence(std::span<const Arc> arcs, int open_closed) {
  if (arcs.empty()) return true;
  for (size_t i = 1; i < arcs.size(); ++i) {
    if (arcs[i - 1].GetEnd() != arcs[i].GetStart()) return false;
  }
  if (open_closed == k_Closed) return arcs.back().GetEnd() == arcs.front().GetStart();
  return true;
}
}  // namespace

bool IsPolyArcSequence_G(const std::vector<Arc>& arcs, int open_closed) { return IsSequence(arcs, open_closed); }

std::vector<Arc> ReversePolyArcSequence_G(const std::vector<Arc>& arcs) {
  std::vector<Arc> ret;
  ret.reserve(arcs.size());
  for (auto i = arcs.rbegin(); i != arcs.rend(); ++i) ret.push_back(i->GetReversed());
  return ret;
}

std::vector<Arc> ToArcSequence_G(const std::vector<Segment>& segments) {
  std::vector<Arc> ret;
  ret.reserve(segments.size());
  for (const Segment& s : segments) ret.emplace_back(s);
  return ret;
}

std::vector<Arc> ToArcVector_G(const std::pair<OptionalValue_T<Arc>, OptionalValue_T<Arc>>& pair) {
  std::vector<Arc> ret;
  if (!pair.first.m_Success) return ret;
  ret.push_back(pair.first.m_Value);
  if (pair.second.m_Success) ret.push_back(pair.second.m_Value);
  return ret;
}

std::vector<Arc> ToPointArcs_G(const std::vector<Point>& points) { return ConvertStl_T<Arc>(points); }

std::vector<Point> GetEndPointsOfArcs_G(const std::vector<Arc>& arcs) {
  std::vector<Point> ret;
  ret.reserve(2 * arcs.size());
  for (const Arc& a : arcs) {
    ret.push_back(a.GetStart());
    if (a.GetEnd() != a.GetStart()) ret.push_back(a.GetEnd());
  }
  return ret;
}

std::vector<Arc> RemovePointArcs_G(const std::vector<Arc>& arcs, bool* removed) {
  std::vector<Arc> ret;
  ret.reserve(arcs.size());
  for (const Arc& a : arcs)
    if (!a.IsPoint(k_NullUnit)) ret.push_back(a);
  if (removed) *removed = ret.size() != arcs.size();
  return ret;
}

// Appending keeps a sequence a sequence, so `to` is not walked again on every
// call (that made building a contour arc by arc quadratic).
void AppendToArcSequence_G(std::vector<Arc>& to, const Arc& arc) {
  // The sequence must be open and joined. Appends made here keep every joint,
  // so only the last one, which this append extends, is looked at: walking
  // the whole sequence would make building a contour edge by edge quadratic.
  const std::size_t n = to.size();
  QUO_ASSERT_TEXT(n < 2 || to[n - 2].GetEnd() == to[n - 1].GetStart(), "IsPolyArcSequence_G (to, k_Open)");
  if (arc.IsPoint(k_NullUnit)) return;
  if (to.empty() || to.back().GetEnd() == arc.GetStart()) {
    to.push_back(arc);
    return;
  }
  const Point& last = to.back().GetEnd();
  // A full circle is moved whole; any other arc is bent to close the gap.
  if (arc.IsCircumference()) to.emplace_back(Segment(last, last), arc.GetHeight(), arc.GetCenterAzimuth());
  else to.emplace_back(Segment(last, arc.GetEnd()), arc.GetHeight());
}

void AppendToArcSequence_G(std::vector<Arc>& to, const std::vector<Arc>& arcs) {
  to.reserve(to.size() + arcs.size());
  for (const Arc& a : arcs) AppendToArcSequence_G(to, a);
}

// Merging

namespace {
bool IsTiny(const Arc& a, const Unit& accuracy) {
  // The box holds the chord: a chord longer than the accuracy along either
  // axis settles it without the arc's exact box.
  const Vector v = a.GetEnd() - a.GetStart();
  if (std::fabs(v.m_X) > accuracy.GetValue() || std::fabs(v.m_Y) > accuracy.GetValue()) return false;
  return a.GetBBox().GetMaxDimension() <= accuracy;
}

// A merge inside a sequence must end exactly where the follower ended, or the
// arcs after it would no longer be joined (a loop closed within the accuracy
// ends at the leader's start instead).
OptionalValue_T<Arc> MergeInSequence(const Arc& a1, const Arc& a2, const Unit& accuracy) {
  OptionalValue_T<Arc> m = MergeArcs_G(a1, a2, accuracy);
  if (m.m_Success && (m.m_Value.GetStart() != a1.GetStart() || m.m_Value.GetEnd() != a2.GetEnd())) m.m_Success = false;
  return m;
}

// A quick refusal before the merged arc is built. Two arcs that lie within
// the accuracy of one arc through their ends and joint leave the joint in
// nearly the same direction: each one's end tangent is within about
// 4 x accuracy / chord of that arc's tangent there (an arc's end tangent makes
// 2 atan(2 height / chord) with its chord). The slack is four times that, so
// only pairs that could never merge are refused.
bool TurnsTooMuchToMerge(const Arc& a1, const Arc& a2, const Unit& accuracy) {
  const Vector v1 = a1.GetEnd() - a1.GetStart();
  const Vector v2 = a2.GetEnd() - a2.GetStart();
  // Clear cases first, without trigonometry: the two tangents as vectors
  // (each chord turned by its end angle, whose cosine and sine are rational
  // in t = 2 height / chord). A turn of a right angle or more, or whose sine
  // alone exceeds the slack by far more than any rounding, is too much.
  // (Only within ranges where no product below overflows or underflows.)
  const double s1 = std::sqrt(v1.m_X * v1.m_X + v1.m_Y * v1.m_Y), s2 = std::sqrt(v2.m_X * v2.m_X + v2.m_Y * v2.m_Y);
  const double h1 = a1.GetHeight().GetValue(), h2 = a2.GetHeight().GetValue();
  if (s1 > 1e-60 && s2 > 1e-60 && s1 < 1e60 && s2 < 1e60 && std::fabs(h1) < 1e20 * s1 &&
      std::fabs(h2) < 1e20 * s2 && accuracy.GetValue() >= 0) {
    const double near_slack = 16 * accuracy.GetValue() * (1 / s1 + 1 / s2) + 1e-9;
    if (near_slack < 0.999) {
      const double t1 = 2 * h1 / s1, t2 = 2 * h2 / s2;
      const double p1 = 1 - t1 * t1, p2 = 1 - t2 * t2;
      const Vector l1(p1 * v1.m_X + 2 * t1 * v1.m_Y, p1 * v1.m_Y - 2 * t1 * v1.m_X);
      const Vector e2(p2 * v2.m_X - 2 * t2 * v2.m_Y, p2 * v2.m_Y + 2 * t2 * v2.m_X);
      const double dot = l1.m_X * e2.m_X + l1.m_Y * e2.m_Y;
      const double cross = l1.m_X * e2.m_Y - l1.m_Y * e2.m_X;
      const double lengths = s1 * (1 + t1 * t1) * s2 * (1 + t2 * t2);
      if (dot <= 0 || std::fabs(cross) > (near_slack + 1e-7) * lengths) return true;
    }
  }
  const double c1 = std::hypot(v1.m_X, v1.m_Y), c2 = std::hypot(v2.m_X, v2.m_Y);
  if (!(c1 > 0) || !(c2 > 0)) return false;
  const double slack = 16 * accuracy.GetValue() * (1 / c1 + 1 / c2) + 1e-9;
  if (!(slack < 1)) return false;
  const double leave1 = std::atan2(v1.m_Y, v1.m_X) - 2 * std::atan(2 * a1.GetHeight().GetValue() / c1);
  const double enter2 = std::atan2(v2.m_Y, v2.m_X) + 2 * std::atan(2 * a2.GetHeight().GetValue() / c2);
  const double turn = std::remainder(enter2 - leave1, 2 * M_PI);
  return std::fabs(turn) > slack;
}

// A second quick refusal, for three points that make a clear triangle (each
// one farther than four times the accuracy from the line through the other
// two): the merged arc would then be the one through start, joint and end,
// and a midpoint farther from its circle than the accuracy is no nearer to
// the arc. The circle is the triangle's circumcircle; the margin allows far
// more than its rounding, which grows with the longest side cubed over the
// triangle's doubled area.
bool MissesCircleThroughEnds(const Point& start, const Point& joint, const Point& end, const Arc& a1, const Arc& a2,
                             const Unit& accuracy) {
  const double acc = accuracy.GetValue();
  const double bx = joint.m_X - start.m_X, by = joint.m_Y - start.m_Y;
  const double cx = end.m_X - start.m_X, cy = end.m_Y - start.m_Y;
  const double ex = cx - bx, ey = cy - by;
  const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  const double longest = std::sqrt(std::max({b2, c2, ex * ex + ey * ey}));
  const double cross = bx * cy - by * cx;
  if (!(acc >= 0) || !std::isfinite(cross) || !(longest > 0) || !(std::fabs(cross) > 4 * acc * longest)) return false;
  const Circle through = Triangle(start, joint, end).GetCircumCircle();
  const double ox = through.GetCenter().m_X, oy = through.GetCenter().m_Y, r = through.GetRadius().GetValue();
  const double size = std::fabs(start.m_X) + std::fabs(start.m_Y) + longest + r;
  const double margin = 1e-9 * (size + longest * longest * longest / std::fabs(cross)) + 1e-290;
  if (!std::isfinite(margin) || !(margin < acc + 1)) return false;
  auto off = [&](const Point& m) { return std::fabs(std::hypot(m.m_X - ox, m.m_Y - oy) - r); };
  return off(a1.GetMidPoint()) > acc + margin || off(a2.GetMidPoint()) > acc + margin;
}

// A closed result's last arc merged into its first, when the merge fits.
bool MergeClosingPair(std::vector<Arc>& arcs, const Unit& accuracy) {
  const OptionalValue_T<Arc> m = MergeInSequence(arcs.back(), arcs.front(), accuracy);
  if (!m.m_Success) return false;
  arcs.front() = m.m_Value;
  arcs.pop_back();
  return true;
}

// The output of a merge pass stays one open sequence. Each pass adds one arc
// at a time, so checking only the newest joint covers every joint without a
// full scan per arc.
bool NewestJointHolds(const std::vector<Arc>& out) {
  return out.size() < 2 || out[out.size() - 2].GetEnd() == out.back().GetStart();
}

}  // namespace

OptionalValue_T<Arc> MergeArcs_G(const Arc& a1, const Arc& a2, const Unit& accuracy) {
  QUO_ASSERT(a1.GetEnd() == a2.GetStart());
  // The distance bound of the final checks, which most pairs never reach.
  auto bound = [&accuracy] { return accuracy + accuracy.GetEpsilon(); };
  Segment c1, c2;
  const bool straight1 = a1.IsSegment(accuracy, &c1);
  const bool straight2 = a2.IsSegment(accuracy, &c2);
  if (straight1 && straight2) {
    const OptionalValue_T<Segment> m = MergeSegments_G(c1, c2, accuracy);
    return OptionalValue_T<Arc>(m.m_Success, Arc(m.m_Value));
  }
  QUO_ASSERT(a1.GetHeight().GetAbs() < k_InfiniteUnit);
  QUO_ASSERT(a2.GetHeight().GetAbs() < k_InfiniteUnit);
  const Point& start = a1.GetStart();
  const Point& joint = a2.GetStart();
  const Point& end = a2.GetEnd();
  if (start.IsEqualTo(end, accuracy)) {
    // A closed loop: the full circle of the curved one, when the other lies on it.
    const Arc& c = straight1 ? a2 : a1;
    const Arc& o = straight1 ? a1 : a2;
    // Two arcs of one circle that turn opposite ways close no circle: the
    // second goes back along the first, and the loop encloses nothing (a
    // sliver the walks left along a shared arc became a disc the size of
    // the arc's circle).
    if (!straight1 && !straight2 && a1.GetOrientation() != a2.GetOrientation()) return {};
    // Nor do two arcs that each turn by less than 106 degrees (a height
    // below a quarter of the chord), one way round or straight, between
    // ends apart by more than the accuracy: together they turn by less than
    // a full circle, and the loop is a lens. Its circle's far side lies a
    // radius off, yet measured round the far centre of a nearly straight
    // arc (an arc 1e-8 long bowed by 5e-19, closed by its chord) the chord's
    // middle passed for lying on it, and the lens became a disc of radius 30.
    const Unit chord = (joint - start).GetLength();
    if (chord > accuracy * 2.0 && a1.GetHeight().GetAbs() * 4.0 < chord && a2.GetHeight().GetAbs() * 4.0 < chord)
      return {};
    const Circumference circle = c.GetCircumference();
    // It starts exactly at a1's start so that what came before stays joined.
    const Unit d = circle.GetRadius() * 2.0;
    const Azimuth to_center = start == circle.GetCenter() ? k_Azimuth_0 : (circle.GetCenter() - start).GetAzimuth();
    const Arc candidate(Segment(start, start), c.GetOrientation() == k_CCW ? -d : d, to_center);
    if (candidate.GetDistanceTo(o.GetMidPoint(), bound()) < accuracy) return candidate;
    return {};
  }
  if (IsTiny(a1, accuracy)) return Arc(Segment(start, end), a2.GetHeight());
  if (IsTiny(a2, accuracy)) return Arc(Segment(start, end), a1.GetHeight());
  if (MissesCircleThroughEnds(start, joint, end, a1, a2, accuracy) || TurnsTooMuchToMerge(a1, a2, accuracy)) return {};
  Arc candidate;
  if (Segment(start, end).IntersectsWith(joint, accuracy) || Segment(start, joint).IntersectsWith(end, accuracy) ||
      Segment(end, joint).IntersectsWith(start, accuracy))
    candidate = Arc(start, end);
  else
    // The circle through three points is found to the rounding over their
    // spacing: through the joint, a short arc beside a long one would tilt
    // the long one's circle (by 1e-12 of the coordinates for an arc of 1e-3
    // of them), enough for a tangent circle to cross it twice. The middle of
    // the longer arc lies well away from both ends.
    candidate =
        Arc(start, (joint - start).GetLength() >= (end - joint).GetLength() ? a1.GetMidPoint() : a2.GetMidPoint(), end);
  QUO_ASSERT(candidate.GetHeight().GetAbs() < k_InfiniteUnit);
  const Unit distance_bound = bound();
  const auto near = [&](const Arc& piece, double rate, const Unit& within) {
    return candidate.GetDistanceTo(piece.GetPointAtRate(rate), distance_bound) < within;
  };
  if (!near(a1, 0.5, accuracy) || !near(a2, 0.5, accuracy)) return {};
  // The joint too: a short piece leaves the joint at an angle that its
  // middle hardly shows, and an arc through the ends and the longer piece's
  // middle cuts such a corner by more than the accuracy (a side of 2e-4
  // beside an arc of 1.5e-3, merged at 2.9e-6, left the corner 6.8e-6
  // away, and the other operand's pieces there fell outside the merged one).
  if (!(candidate.GetDistanceTo(joint, distance_bound) < accuracy)) return {};
  // A merged arc that goes most of the way round (its chord shorter than
  // its radius: a height above 1.87 chords) has its centre set by a chord
  // far shorter than its diameter, and a short chord turns the circle with
  // every rounding of its ends: a notched disc's rim merged round to a
  // mouth 1e-7 wide passed the pieces' middles and quarters within the
  // accuracy, yet lay up to 1e-8 off the rim all round, and the disc's area
  // moved by 1e-7. Such a merge is kept only where it stays within half the
  // accuracy of the pieces' middles and quarters.
  if (candidate.GetHeight().GetAbs() > Segment(start, end).GetLength() * 1.8) {
    const Unit half = accuracy * 0.5;
    for (const Arc* piece : {&a1, &a2})
      for (const double rate : {0.25, 0.5, 0.75})
        if (!near(*piece, rate, half)) return {};
  }
  return candidate;
}

OptionalValue_T<std::vector<Arc>> SimplifyArcSequence_G(const std::vector<Arc>& arcs, int open_closed,
                                                        const Unit& accuracy) {
  return SimplifyArcSequence_G(std::span<const Arc>(arcs), open_closed, accuracy);
}

OptionalValue_T<std::vector<Arc>> SimplifyArcSequence_G(std::span<const Arc> arcs, int open_closed,
                                                        const Unit& accuracy) {
  QUO_ASSERT_TEXT(IsSequence(arcs, open_closed), "IsPolyArcSequence_G (arcs, open_closed)");
  if (arcs.size() < 2) return OptionalValue_T<std::vector<Arc>>(false, std::vector<Arc>(arcs.begin(), arcs.end()));
  // Filled from empty: a copy of the input first would be written twice.
  OptionalValue_T<std::vector<Arc>> ret(false, std::vector<Arc>());
  ret.m_Value.reserve(arcs.size());
  Arc cur_arc = arcs.front();
  Unit budget = accuracy;
  bool changed = false;
  for (auto i = arcs.begin() + 1; i != arcs.end(); ++i) {
    QUO_ASSERT_TEXT(NewestJointHolds(ret.m_Value), "IsPolyArcSequence_G (ret.m_Value, k_Open)");
    QUO_ASSERT(cur_arc.GetEnd() == i->GetStart());
    const Point joint = cur_arc.GetEnd();
    OptionalValue_T<Arc> m;
    if (budget >= k_NullUnit) m = MergeInSequence(cur_arc, *i, budget);
    if (m.m_Success) {
      cur_arc = m.m_Value;
      changed = true;
      // One run of merges may drift from its joints by the accuracy in all.
      budget -= cur_arc.GetDistanceTo(joint, accuracy * 2.0);
    } else {
      ret.m_Value.push_back(cur_arc);
      cur_arc = *i;
      budget = accuracy;
    }
  }
  QUO_ASSERT(ret.m_Value.empty() || ret.m_Value.back().GetEnd() == cur_arc.GetStart());
  ret.m_Value.push_back(cur_arc);
  QUO_ASSERT(IsPolyArcSequence_G (ret.m_Value, open_closed));
  if (open_closed == k_Closed && ret.m_Value.size() >= 2 && budget >= k_NullUnit &&
      MergeClosingPair(ret.m_Value, budget))
    changed = true;
  QUO_ASSERT(IsPolyArcSequence_G (ret.m_Value, open_closed));
  ret.m_Success = changed;
  return ret;
}

OptionalValue_T<std::vector<Arc>> MergeTinyArcs_G(const std::vector<Arc>& arcs, int open_closed,
                                                  const Unit& accuracy) {
  QUO_ASSERT(IsPolyArcSequence_G (arcs, open_closed));
  OptionalValue_T<std::vector<Arc>> ret(false, arcs);
  if (arcs.size() < 2) return ret;
  ret.m_Value.clear();
  ret.m_Value.reserve(arcs.size());
  Arc cur_arc = arcs.front();
  bool cur_tiny = IsTiny(cur_arc, accuracy);
  bool changed = false;
  for (auto i = arcs.begin() + 1; i != arcs.end(); ++i) {
    QUO_ASSERT_TEXT(NewestJointHolds(ret.m_Value), "IsPolyArcSequence_G (ret.m_Value, k_Open)");
    QUO_ASSERT(cur_arc.GetEnd() == i->GetStart());
    const bool next_tiny = IsTiny(*i, accuracy);
    if (cur_tiny || next_tiny) {
      const OptionalValue_T<Arc> m = MergeInSequence(cur_arc, *i, accuracy);
      if (m.m_Success) {
        cur_arc = m.m_Value;
        cur_tiny = IsTiny(cur_arc, accuracy);
        changed = true;
        continue;
      }
    }
    ret.m_Value.push_back(cur_arc);
    cur_arc = *i;
    cur_tiny = next_tiny;
  }
  QUO_ASSERT(ret.m_Value.empty() || ret.m_Value.back().GetEnd() == cur_arc.GetStart());
  ret.m_Value.push_back(cur_arc);
  if (open_closed == k_Closed && ret.m_Value.size() >= 2 &&
      (IsTiny(ret.m_Value.back(), accuracy) || IsTiny(ret.m_Value.front(), accuracy)) &&
      MergeClosingPair(ret.m_Value, accuracy))
    changed = true;
  QUO_ASSERT(IsPolyArcSequence_G (ret.m_Value, open_closed));
  ret.m_Success = changed;
  return ret;
}

void CleanArcSequence_G(std::vector<Arc>& arcs, const Unit& accuracy, bool* changed) {
  bool any = false;
  OptionalValue_T<std::vector<Arc>> merged = MergeTinyArcs_G(arcs, k_Open, accuracy);
  if (merged.m_Success) {
    arcs = std::move(merged.m_Value);
    any = true;
  }
  bool normalized = false;
  arcs = NormalizeArcSet_G(arcs, accuracy, &normalized);
  if (normalized) {
    any = true;
    // Snapping may have left new tiny arcs behind.
    merged = MergeTinyArcs_G(arcs, k_Open, accuracy);
    if (merged.m_Success) arcs = std::move(merged.m_Value);
  }
  if (changed) *changed = any;
}

}  // namespace geom
