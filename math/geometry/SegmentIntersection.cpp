// Segment against segment: meeting tests, the crossing point and the common
// piece.
#include <cmath>
#include <utility>

#include "host/plinth/Assert.h"
#include "math/geometry/Box.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/Line.h"
#include "math/geometry/Segment.h"

namespace geom {

namespace {
base::Sign SignOf(const Area& a) { return a.GetSign(); }

// The signs of the four cross products that place each segment's ends
// against the other's supporting line.
struct CrossSigns {
  base::Sign c1, c2, d1, d2;
};
CrossSigns GetCrossSigns(const Segment& t, const Segment& s) {
  const Point& a = t.GetStart();
  const Vector v = t.GetVector();
  const Vector w = s.GetVector();
  return {SignOf(v.GetCrossProduct(s.GetStart() - a)), SignOf(v.GetCrossProduct(s.GetEnd() - a)),
          SignOf(w.GetCrossProduct(a - s.GetStart())), SignOf(w.GetCrossProduct(t.GetEnd() - s.GetStart()))};
}

bool AnyEndOnOther(const Segment& t, const Segment& s, const Unit& accuracy) {
  return t.IntersectsWith(s.GetStart(), accuracy) || t.IntersectsWith(s.GetEnd(), accuracy) ||
         s.IntersectsWith(t.GetStart(), accuracy) || s.IntersectsWith(t.GetEnd(), accuracy);
}

// The end of a segment that is not the matched point P: the end when P is
// the start's match within the accuracy (the start is tried first, as
// IsEndPoint does), else the start.
const Point& OtherEnd(const Segment& s, const Point& p, const Unit& accuracy) {
  return accuracy.GetSquare() >= p.GetDistanceSquareTo(s.GetStart()) ? s.GetEnd() : s.GetStart();
}

// The piece from a common end point P, or P alone (touching steps 1 and 2).
OptionalValue_T<Segment> PieceFromCommonEnds(const Segment& t, const Segment& s, const Unit& accuracy) {
  const auto ends = t.GetCommonEndPoints(s, accuracy);
  if (!ends.first.m_Success) return {};
  const Point& p = ends.first.m_Value;
  if (ends.second.m_Success) return Segment(p, ends.second.m_Value);
  const Point& qt = OtherEnd(t, p, accuracy);
  const Point& qs = OtherEnd(s, p, accuracy);
  const Segment alongT(qt, p);
  if (alongT.IntersectsWith(qs, accuracy)) return Segment(p, GetMiddlePoint_G(qs, alongT.GetNearestPointTo(qs)));
  const Segment alongS(p, qs);
  if (alongS.IntersectsWith(qt, accuracy))
    return Segment(p, GetMiddlePoint_G(qt, Segment(qs, p).GetNearestPointTo(qt)));
  return Segment(p);
}

// The shared rules for one or two segments that are points within the accuracy.
OptionalValue_T<Segment> PieceOfPoints(const Segment& t, const Segment& s, const Unit& accuracy) {
  const bool tp = t.IsPoint(accuracy);
  const bool sp = s.IsPoint(accuracy);
  if (tp && sp) return Segment(GetMiddlePoint_G(t.GetStart(), t.GetEnd(), s.GetStart(), s.GetEnd()));
  if (tp) return Segment(GetMiddlePoint_G(t.GetStart(), s.GetNearestPointTo(t.GetStart())));
  if (sp) return Segment(GetMiddlePoint_G(s.GetStart(), t.GetNearestPointTo(s.GetStart())));
  return {};
}

// The overlap of two exactly collinear segments, f pointing the same way as
// t: from the later of the two starts to the earlier of the two ends.
Segment CollinearPiece(const Segment& t, const Segment& f, const Unit& accuracy) {
  const Point& a = t.GetStart();
  const Point& b = t.GetEnd();
  const Point& c = f.GetStart();
  const Point& d = f.GetEnd();
  const Point start = a.GetDistanceSquareTo(b) <= c.GetDistanceSquareTo(b) ? a : c;
  const Point end = c.GetDistanceSquareTo(b) <= c.GetDistanceSquareTo(d) ? b : d;
  if (start.IsEqualTo(end, accuracy)) return Segment(GetMiddlePoint_G(start, end));
  return Segment(start, end);
}

// A piece of segments that run within the accuracy of each other at a
// shallow angle can end a hair too far from one of them (its ends come from
// one segment's ends and the other's nearest points). Such an end is moved
// to the middle of its nearest points on both, which lies within half their
// gap of each. Where the segments part by more than twice the limit there
// (segments parallel within the accuracy over their length, but not where
// the piece ends) the end is drawn back along the piece to where they come
// within it; their gap grows steadily along the piece, so that point is
// found by halving. With neither end within reach the piece is the middle of
// the segments' nearest approach.
Segment OnBoth(const Segment& t, const Segment& s, const Segment& piece, const Unit& accuracy) {
  if (accuracy == 0) return piece;
  const Unit limit = accuracy * 0.8;
  const auto on_both = [&](const Point& p) {
    return t.GetDistanceTo(p, k_InfiniteUnit) <= limit && s.GetDistanceTo(p, k_InfiniteUnit) <= limit;
  };
  const auto fix = [&](const Point& p) {
    if (on_both(p)) return p;
    return GetMiddlePoint_G(t.GetNearestPointTo(p), s.GetNearestPointTo(p));
  };
  const auto nearest_approach = [&]() {
    return Segment(t.GetDistanceSegmentTo(s, DistanceSegment(k_InfiniteUnit)).GetSegment().GetMidPoint());
  };
  Point a = fix(piece.GetStart());
  if (piece.GetStart() == piece.GetEnd()) return on_both(a) ? Segment(a) : nearest_approach();
  Point b = fix(piece.GetEnd());
  const bool a_on = on_both(a);
  const bool b_on = on_both(b);
  if (!a_on && !b_on) return nearest_approach();
  if (!a_on || !b_on) {
    const Point good = a_on ? piece.GetStart() : piece.GetEnd();
    const Point bad = a_on ? piece.GetEnd() : piece.GetStart();
    const Vector along = bad - good;
    double lo = 0, hi = 1;
    for (int i = 0; i < 60 && hi - lo > 1e-15; ++i) {
      const double m = (lo + hi) / 2;
      (on_both(fix(good + along * m)) ? lo : hi) = m;
    }
    (a_on ? b : a) = fix(good + along * lo);
  }
  if (a.IsEqualTo(b, accuracy)) return Segment(GetMiddlePoint_G(a, b));
  return Segment(a, b);
}

void CheckPiece(const Segment& t, const Segment& s, const Segment& piece, const Unit& accuracy) {
  if (accuracy == 0) return;
  const Unit d1 = t.GetDistanceTo(piece.GetStart(), k_InfiniteUnit);
  const Unit d2 = s.GetDistanceTo(piece.GetStart(), k_InfiniteUnit);
  const Unit d3 = t.GetDistanceTo(piece.GetEnd(), k_InfiniteUnit);
  const Unit d4 = s.GetDistanceTo(piece.GetEnd(), k_InfiniteUnit);
  QUO_ASSERT_TEXT(d1 <= accuracy * 0.8 && d2 <= accuracy * 0.8 && d3 <= accuracy * 0.8 && d4 <= accuracy * 0.8,
                  "accuracy == 0 || d1 <= accuracy * 0.8 && d2 <= accuracy * 0.8 && d3 <= accuracy * 0.8 && "
                  "d4 <= accuracy * 0.8");
}
}  // namespace

bool Segment::IntersectsWith(const Segment& s, const Unit& accuracy) const {
  if (!GetBBox().OverlapsWith(GetExpandedBBox_T(s, accuracy))) return false;
  if (AnyEndOnOther(*this, s, accuracy)) return true;
  const CrossSigns c = GetCrossSigns(*this, s);
  if (c.c1 != base::k_Zero && c.c1 == c.c2) return false;
  if (c.d1 != base::k_Zero && c.d1 == c.d2) return false;
  return true;
}

bool Segment::CrossesProperly(const Segment& s, const Unit& accuracy) const {
  if (IsPoint(accuracy) || s.IsPoint(accuracy)) return false;
  if (AnyEndOnOther(*this, s, accuracy)) return false;
  const CrossSigns c = GetCrossSigns(*this, s);
  if (c.c1 == base::k_Zero || c.c2 == base::k_Zero || c.c1 == c.c2) return false;
  return c.d1 != base::k_Zero && c.d2 != base::k_Zero && c.d1 != c.d2;
}

Point Segment::GetIntersectionPointWith(const Segment& seg) const {
  QUO_ASSERT_TEXT(IntersectsWith(seg, 0), "IntersectsWith (seg, 0)");
  if (m_Start == seg.m_Start || m_Start == seg.m_End) return m_Start;
  if (m_End == seg.m_Start || m_End == seg.m_End) return m_End;
  if (seg.m_Start == seg.m_End) return seg.m_Start;
  if (m_Start == m_End) return m_Start;
  if (IsParallelTo(seg, k_NullUnit)) {
    const Range_T<double> x = GetXRange().GetIntersection(seg.GetXRange());
    const Range_T<double> y = GetYRange().GetIntersection(seg.GetYRange());
    return Point(x.GetCenter(), y.GetCenter());
  }
  // The crossing is taken from an end of the shorter segment, along it, by
  // the ratio of two cross products of differences. Products of whole
  // coordinates (x0 * y1 - x1 * y0) cancel away from the origin: for short
  // segments near (1000, 1000) they lost the point by more than its
  // segments' length. The same end and ratio are chosen whichever segment
  // asks and whichever way the segments run, so the point does not depend
  // on the order of the question.
  const auto lower_first = [](const Segment& s) {
    return s.m_End < s.m_Start ? std::make_pair(s.m_End, s.m_Start) : std::make_pair(s.m_Start, s.m_End);
  };
  auto p = lower_first(*this);
  auto q = lower_first(seg);
  const double lp = p.first.GetDistanceSquareTo(p.second).GetValue();
  const double lq = q.first.GetDistanceSquareTo(q.second).GetValue();
  if (lq < lp || (lq == lp && q < p)) std::swap(p, q);
  const Vector r = p.second - p.first;
  const Vector s = q.second - q.first;
  const double w = r.GetCrossProduct(s).GetValue();
  const bool div = w != 0;
  QUO_ASSERT(div);
  if (!div) return p.first;
  const double k = (q.first - p.first).GetCrossProduct(s).GetValue();
  return p.first + r * (k / w);
}

std::pair<OptionalValue_T<Point>, OptionalValue_T<Point>> Segment::GetCommonEndPoints(const Segment& s,
                                                                                      const Unit& accuracy) const {
  if (s.IsPoint(accuracy)) return {GetEndPointMatch(s.m_Start, accuracy), {}};
  if (IsPoint(accuracy)) return {s.GetEndPointMatch(m_Start, accuracy), {}};
  OptionalValue_T<Point> first;
  OptionalValue_T<Point> second;
  if (IsEndPoint(s.m_Start, accuracy)) first = s.m_Start;
  if (IsEndPoint(s.m_End, accuracy)) second = s.m_End;
  if (!first.m_Success && second.m_Success) std::swap(first, second);
  return {first, second};
}

OptionalValue_T<Segment> Segment::GetIntersectionWith(const Segment& s, const Unit& accuracy) const {
  if (!IntersectsWith(s, accuracy)) return {};
  Segment piece;
  if (!IntersectsWith(s, 0)) {
    if (IsParallelTo(s, accuracy)) {
      piece = GetCollinearOverlap(s, accuracy);
    } else {
      const DistanceSegment shortest = GetDistanceSegmentTo(s, DistanceSegment(k_InfiniteUnit));
      piece = Segment(shortest.GetSegment().GetMidPoint());
    }
  } else if (CrossesProperly(s, accuracy)) {
    piece = Segment(GetIntersectionPointWith(s));
  } else {
    piece = GetTouchingPiece(s, accuracy);
  }
  piece = OnBoth(*this, s, piece, accuracy);
  CheckPiece(*this, s, piece, accuracy);
  return piece;
}

Segment Segment::GetTouchingPiece(const Segment& s, const Unit& accuracy) const {
  const OptionalValue_T<Segment> common = PieceFromCommonEnds(*this, s, accuracy);
  if (common.m_Success) return common.m_Value;
  const Segment f = HasSameDirectionAs(s) ? s : s.GetReversed();
  QUO_ASSERT((GetBBox() & k_BigBox) == GetBBox());
  QUO_ASSERT((s.GetBBox() & k_BigBox) == s.GetBBox());
  QUO_ASSERT_TEXT(IntersectsWith(s, accuracy), "IntersectsWith (s, accuracy)");
  if (IsEqualTo(f, accuracy))
    return Segment(GetMiddlePoint_G(m_Start, f.m_Start), GetMiddlePoint_G(m_End, f.m_End));
  const OptionalValue_T<Segment> points = PieceOfPoints(*this, f, accuracy);
  if (points.m_Success) return points.m_Value;
  // Exactly parallel segments that meet lie on one line. Their common line is
  // not rebuilt from two Line objects: the rounding of the two normals would
  // make them cross somewhere at accuracy 0 and lose the overlap.
  if (GetVector().IsExactlyParallel(f.GetVector())) return CollinearPiece(*this, f, accuracy);
  const Unit size = GetBBox().GetUnion(s.GetBBox()).GetMagnitude() + accuracy;
  const OptionalValue_T<Segment> ls = Line(*this).GetIntersectionWith(Line(f), size, accuracy);
  QUO_ASSERT(ls.m_Success);
  const Segment& common_line = ls.m_Value;
  const Point a1 = common_line.GetNearestPointTo(m_Start);
  const Point c1 = common_line.GetNearestPointTo(f.m_Start);
  const Point b1 = common_line.GetNearestPointTo(m_End);
  const Point d1 = common_line.GetNearestPointTo(f.m_End);
  const Area a11 = a1.GetDistanceSquareTo(b1);
  const Area a12 = a1.GetDistanceSquareTo(d1);
  const Area a21 = c1.GetDistanceSquareTo(b1);
  const Area a22 = c1.GetDistanceSquareTo(d1);
  const Point start = a11 <= a21 ? a1 : c1;
  const Point end = a21 <= a22 ? b1 : d1;
  QUO_ASSERT(start.GetDistanceSquareTo(end) == base::GetMinOf_T(a11, a12, a21, a22));
  // The common line's nearest points can lie a hair too far from one of
  // the segments when they meet at a shallow angle: GetIntersectionWith
  // fits the piece's ends onto both and checks it.
  if (start.IsEqualTo(end, accuracy)) return Segment(GetMiddlePoint_G(start, end));
  return Segment(start, end);
}

Segment Segment::GetCollinearOverlap(const Segment& ss, const Unit& accuracy) const {
  QUO_ASSERT(IsParallelTo(ss, accuracy) && IntersectsWith(ss, accuracy));
  const OptionalValue_T<Segment> points = PieceOfPoints(*this, ss, accuracy);
  if (points.m_Success) return points.m_Value;
  const OptionalValue_T<Segment> common = PieceFromCommonEnds(*this, ss, accuracy);
  if (common.m_Success) return common.m_Value;
  const Segment f = HasSameDirectionAs(ss) ? ss : ss.GetReversed();
  const Point& a = m_Start;
  const Point& b = m_End;
  const Point& c = f.m_Start;
  const Point& d = f.m_End;
  if (IsEqualTo(f, accuracy)) return Segment(GetMiddlePoint_G(a, c), GetMiddlePoint_G(b, d));
  const Area acc2 = accuracy.GetSquare();
  if (acc2 > c.GetDistanceSquareTo(b)) return Segment(GetMiddlePoint_G(c, b));
  if (a.GetDistanceSquareTo(d) < acc2) return Segment(GetMiddlePoint_G(a, d));
  return CollinearPiece(*this, f, accuracy);
}

}  // namespace geom
