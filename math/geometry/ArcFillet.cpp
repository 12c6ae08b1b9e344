/*
 * Rounds or cuts the joint between two consecutive edges, and answers questions about how edges
 * meet there. The curved fillets find the centre of a circle tangent to both carriers, drop it
 * onto each carrier for the tangent points, and succeed only if both points lie on the edges
 * themselves; straight pairs go to the corner version. The corner chord turns a wanted length into
 * a radius and reuses those fillets. The wedge tests compare sectors of directions seen from the
 * joint. Most functions on a pair need the first edge to end exactly where the second starts, and
 * TouchOnlyAtJoint_G reverses edges to get there.
 */
#include "math/geometry/ArcFillet.h"

#include "host/plinth/Assert.h"
#include "math/geometry/Circumference.h"
#include "math/geometry/Line.h"
#include "math/geometry/SegmentChains.h"
#include "math/geometry/Triangle.h"

namespace geom {

// Fillets

OptionalValue_T<Arc> GetCornerFillet_G(const Point& previous, const Point& corner, const Point& next, double radius,
                                       int big) {
  if (GetOrientation_G(previous, corner, next) == 2) return Arc(corner);
  // Both lines turned so that the inside of the corner is on their left.
  Line l1(previous, corner);
  Line l2(corner, next);
  // For (0,0), (4,0), (4,4) both lines keep their direction; with the last point at (4,-4) both
  // are reversed.
  if (l1.GetValueAt(next) < 0) l1 = l1.GetReversed();
  if (l2.GetValueAt(previous) < 0) l2 = l2.GetReversed();
  const Arc fillet = ComputeFilletArc_G(l1, false, l2, false, radius, big != 0);
  // The fillet was computed for endless lines, so its ends may fall beyond the edges. At a right
  // angle a radius of 3 touches 3 away from the corner, so an edge of length 2 fails; the arc is
  // still handed back, marked as unsuccessful.
  if (Segment(previous, corner).ContainsProjectionOf(fillet.GetStart(), k_NullUnit) &&
      Segment(corner, next).ContainsProjectionOf(fillet.GetEnd(), k_NullUnit))
    return fillet;
  return OptionalValue_T<Arc>(false, fillet);
}

OptionalValue_T<Arc> GetFillet_G(const Arc& arc, const Segment& segment, double radius, int big) {
  QUO_ASSERT(arc.GetEnd() == segment.GetStart());
  QUO_ASSERT(radius > 0);
  const Point& joint = segment.GetStart();
  if (arc.IsSegment(k_NullUnit)) return GetCornerFillet_G(arc.GetStart(), joint, segment.GetEnd(), radius, big);
  // This has to come before the azimuth and the line are taken, as a segment of no length has no
  // direction.
  if (segment.GetStart() == segment.GetEnd()) {
    if (radius == 0) return Arc(joint);
    return {};
  }
  const Azimuth r = arc.GetEndRadiusAzimuth();
  const Azimuth s = segment.GetVector().GetAzimuth();
  const Line line = segment.GetLine();
  const Azimuth n = line.GetNormalAzimuth();
  const Azimuth e = arc.GetEndAzimuth().GetOpposite();
  // The segment leaves the arc's circle outward: the fillet circle lies
  // outside that circle and turns against the arc.
  const bool outside = r.GetMinAbsAngleTo(s) < k_Degree_90;
  // Here e looks back along the arc from the joint, so line_side is true when the arc comes from
  // the side away from the line's normal.
  const bool line_side = !(e.GetMinAbsAngleTo(n) < k_Degree_90);
  const int choice = outside ? 0 : 1;
  const Circumference circle = arc.GetCircumference();
  const OptionalValue_T<Point> center = ComputeTangentCircle_G(circle, outside, line, line_side, choice, radius);
  if (!center.m_Success) return {};
  const Point t1 = circle.GetNearestPointTo(center.m_Value);
  const Point t2 = line.GetProjection(center.m_Value);
  if (!arc.IsInSpan(t1, k_NullUnit) || !segment.ContainsProjectionOf(t2, k_NullUnit)) return {};
  // Circles touching from inside run the same way through their common point, while circles
  // touching from outside turn against each other. Hence only an outside fillet reverses the arc's
  // orientation.
  int dir = arc.GetOrientation() == k_CW ? k_CW : k_CCW;
  if (outside) dir = GetOppositeOrientation_G(dir);
  const Arc ret(Segment(t1, t2), dir, center.m_Value);
  QUO_ASSERT(ret.GetRadius() <= radius * 1.1);
  return ret;
}

OptionalValue_T<Arc> GetFillet_G(const Arc& a1, const Arc& a2, double radius, int big, bool try_all) {
  QUO_ASSERT(a1.GetEnd() == a2.GetStart());
  if (a2.IsSegment(k_NullUnit)) return GetFillet_G(a1, a2.GetStartEndSegment(), radius, big);
  if (a1.IsSegment(k_NullUnit)) {
    // Reversing and swapping the edges puts the straight one second, as the other overload needs.
    // The result is reversed back so that it runs from a1 to a2.
    const OptionalValue_T<Arc> f =
        GetFillet_G(a2.GetReversed(), a1.GetStartEndSegment().GetReversed(), radius, big);
    return OptionalValue_T<Arc>(f.m_Success, f.m_Value.GetReversed());
  }
  const Point& joint = a2.GetStart();
  const Azimuth r1 = a1.GetEndRadiusAzimuth();
  const Azimuth e1 = a1.GetEndAzimuth().GetOpposite();
  const Azimuth s2 = a2.GetStartAzimuth();
  const Azimuth r2 = a2.GetStartRadiusAzimuth();
  // A side is 1 when the other edge leaves the joint away from this circle's centre, with a right
  // angle counted as outside. For the second circle the first edge is seen backwards, through e1.
  int side1 = r1.GetMinAbsAngleTo(s2) <= k_Degree_90 ? 1 : 0;
  int side2 = r2.GetMinAbsAngleTo(e1) <= k_Degree_90 ? 1 : 0;
  const Circumference c1 = a1.GetCircumference();
  const Circumference c2 = a2.GetCircumference();
  // The candidate circles mirror each other across the line through the two centres, and the
  // joint's side picks one. If the joint gives no side, a1's midpoint decides with the centres
  // swapped, which picks the side opposite that midpoint.
  int o = GetOrientation_G(c1.GetCenter(), c2.GetCenter(), joint);
  if (o == 2) o = GetOrientation_G(c2.GetCenter(), c1.GetCenter(), a1.GetMidPoint());
  const int choice = o != k_CCW ? 1 : 0;
  OptionalValue_T<Point> center = ComputeTangentCircle_G(c1, side1, c2, side2, radius, choice);
  if (!center.m_Success && try_all) {
    static constexpr int k_Sides[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (const auto& sides : k_Sides) {
      center = ComputeTangentCircle_G(c1, sides[0], c2, sides[1], radius, choice);
      if (center.m_Success) {
        // The sides that worked must replace the first guess, because side1 sets the fillet's
        // orientation below.
        side1 = sides[0];
        side2 = sides[1];
        break;
      }
    }
  }
  if (!center.m_Success) return {};
  const Point t1 = c1.GetNearestPointTo(center.m_Value);
  const Point t2 = c2.GetNearestPointTo(center.m_Value);
  if (!a1.IsInSpan(t1, k_NullUnit) || !a2.IsInSpan(t2, k_NullUnit)) return {};
  int dir = a1.GetOrientation() == k_CW ? k_CW : k_CCW;
  if (side1) dir = GetOppositeOrientation_G(dir);
  Arc ret(Segment(t1, t2), dir, center.m_Value);
  QUO_ASSERT(ret.GetRadius() <= radius * 1.1);
  if (big == 1) ret = ret.GetComplement();
  return ret;
}

// Joints

Angle GetJointAngle_G(const Arc& a1, const Arc& a2) {
  QUO_ASSERT(a1.GetEnd() == a2.GetStart());
  // A smooth joint gives 180 degrees, a right-angled turn 90 and a full reversal 0.
  return a1.GetEndAzimuth().GetMinAbsAngleTo(a2.GetStartAzimuth().GetOpposite());
}

OptionalValue_T<Segment> GetCornerChord_G(const Arc& a1, const Arc& a2, const Unit& length) {
  QUO_ASSERT(a1.GetEnd() == a2.GetStart());
  const Point& joint = a2.GetStart();
  if (a1.IsSegment(k_NullUnit) && a2.IsSegment(k_NullUnit))
    return GetCornerChord_G(a1.GetStart(), joint, a2.GetEnd(), length);
  const Angle turn = k_Degree_180 - GetJointAngle_G(a1, a2);
  // A turn whose cosine rounds to 1 would need a fillet of unbounded radius:
  // the joint is smooth as far as doubles can tell.
  if (turn <= k_SmallAngle || turn.GetCos() == 1.0) return OptionalValue_T<Segment>(false, Segment(joint));
  // A fillet between straight edges turns by exactly this angle, which fixes its radius for a
  // given chord. Curved edges bend on between joint and tangent points, so there the chord only
  // comes near the length.
  const Unit r = GetRadiusFromChordAndAngle_G(turn, length);
  const OptionalValue_T<Arc> fillet = GetFillet_G(a1, a2, r.GetValue(), 0, false);
  if (!fillet.m_Success) return OptionalValue_T<Segment>(false, Segment(joint));
  return fillet.m_Value.GetStartEndSegment();
}

namespace {
// The sector of directions, seen from the joint, in which an edge lies near
// it: [from, to] swept counter-clockwise.
struct Wedge {
  Azimuth m_From;
  Azimuth m_To;
  bool Holds(const Azimuth& az) const { return IsAzimuthBetween_G(az, m_From, m_To, false); }
};

// The null case arises when an edge starts and ends at one point; the azimuth returned then is
// only a placeholder.
Azimuth DirectionOf(const Point& from, const Point& to) {
  const Vector v = to - from;
  return v.IsNull() ? k_Azimuth_0 : v.GetAzimuth();
}

// The arriving edge lies between the reverse of its end travel direction and
// the reverse of its chord, widened a hair on both sides.
Wedge ArrivalWedge(const Arc& arc) {
  Azimuth a = arc.GetEndAzimuth().GetOpposite();
  Azimuth b = DirectionOf(arc.GetEnd(), arc.GetStart());
  // The swap keeps the sweep counter-clockwise. The unit quarter from (1,0) to (0,1) looks back
  // along 0 degrees with its chord at -45, so its wedge runs from -45 to 0.
  if (arc.GetOrientation() == k_CCW) std::swap(a, b);
  return Wedge{a - k_SmallAngle, b + k_SmallAngle};
}

// The leaving edge lies between its start travel direction and its chord.
Wedge DepartureWedge(const Arc& arc) {
  Azimuth a = arc.GetStartAzimuth();
  Azimuth b = DirectionOf(arc.GetStart(), arc.GetEnd());
  if (arc.GetOrientation() == k_CW) std::swap(a, b);
  // This wedge is not widened, since the hair added to the arrival wedge already catches
  // directions that coincide.
  return Wedge{a, b};
}
}  // namespace

bool AreJointWedgesApart_G(const Arc& arc, const Segment& seg) {
  QUO_ASSERT(arc.GetEnd() == seg.GetStart());
  // A point segment has no direction to collide with.
  if (seg.GetStart() == seg.GetEnd()) return true;
  // A segment leaving inside the wedge may run into the arc, so false means possible contact, not
  // proven contact.
  return !ArrivalWedge(arc).Holds(seg.GetVector().GetAzimuth());
}

bool AreJointWedgesApart_G(const Arc& arc1, const Arc& arc2) {
  QUO_ASSERT(arc1.GetEnd() == arc2.GetStart());
  if (arc1.IsCircumference() || arc2.IsCircumference()) return false;
  const Wedge w1 = ArrivalWedge(arc1);
  const Wedge w2 = DepartureWedge(arc2);
  // Both wedges are tested against each other because one may lie wholly inside the other, and
  // then only the inner one's borders are found within.
  return !w1.Holds(w2.m_From) && !w1.Holds(w2.m_To) && !w2.Holds(w1.m_From) && !w2.Holds(w1.m_To);
}

namespace {
// Turns the pair so that the first ends where the second starts, trying the
// four end pairings in order; false when they share no end point exactly.
template <class Second, class Test>
bool OnSharedEnd(const Arc& first, const Second& second, Test test) {
  // Reversing an edge changes its direction but not its points, so the test still judges the same
  // two shapes.
  if (first.GetEnd() == second.GetStart()) return test(first, second);
  if (first.GetEnd() == second.GetEnd()) return test(first, second.GetReversed());
  if (first.GetStart() == second.GetStart()) return test(first.GetReversed(), second);
  if (first.GetStart() == second.GetEnd()) return test(first.GetReversed(), second.GetReversed());
  return false;
}
}  // namespace

bool TouchOnlyAtJoint_G(const Arc& arc, const Segment& segment) {
  return OnSharedEnd(arc, segment, [](const Arc& a, const Segment& s) { return AreJointWedgesApart_G(a, s); });
}

bool TouchOnlyAtJoint_G(const Arc& arc1, const Arc& arc2) {
  return OnSharedEnd(arc1, arc2, [](const Arc& a, const Arc& b) { return AreJointWedgesApart_G(a, b); });
}

bool IsOuterJoint_G(const Arc& a1, const Arc& a2, const Unit& distance) {
  const Vector t1 = a1.GetEndTangent();
  const Vector t2 = a2.GetStartTangent();
  Area c = t1.GetCrossProduct(t2);
  if (distance < k_NullUnit) c = -c;
  // A left turn is outer for a distance of zero or more, a right turn for a negative one. Tangents
  // (1,0) and (0,1) give 1, outer at distance 1 but not at -1. An exact reversal has no turn sign
  // and is outer either way.
  return c > k_NullArea || (c == k_NullArea && t1.GetScalarProductWith(t2) < k_NullArea);
}

Arc GetTangentJointArc_G(const std::pair<Arc, Arc>& arcs, const Unit& accuracy) {
  const Segment gap(arcs.first.GetEnd(), arcs.second.GetStart());
  const Vector tangent = arcs.first.GetEndTangent();
  // A gap of no length, or a first edge without a direction, has nothing to bend.
  if (gap.GetStart() == gap.GetEnd() || tangent.IsNull()) return Arc(gap);
  const Vector t = tangent.GetWithLength(k_UnitOne);
  // As t has length one, this is the distance of the gap's far end from the tangent line. A gap of
  // (3, 0.01) along (1,0) is 0.01 off, and stays straight at an accuracy of 0.1.
  const Area off = gap.GetVector().GetCrossProduct(t).GetAbs();
  if (off.GetValue() < accuracy.GetValue()) return Arc(gap);
  return Arc(gap, t.GetAzimuth());
}

// Solves p + s * v1 = q + t * v2 for s and t not below zero; both are multiples of the vectors,
// not distances, and are written only on success. From (0,0) along (1,0) and (2,-3) along (0,1), s
// is 2 and t is 3.
bool GetRayCrossing_G(const Unit& tolerance, const Point& p, const Vector& v1, const Point& q, const Vector& v2,
                      double& s, double& t) {
  const Vector d = p - q;
  const Area a2 = tolerance.GetSquare();
  // Starts this close count as meeting even if a vector is null, so this comes before the length
  // check.
  if (d.GetLengthSquare() <= a2) {
    s = t = 0.0;
    return true;
  }
  const Area l1 = v1.GetLengthSquare();
  const Area l2 = v2.GetLengthSquare();
  if (l1 == k_NullArea || l2 == k_NullArea) return false;
  // Cross products grow with the vectors, so the limit is scaled by the shorter squared length.
  // For two unit vectors and a tolerance of 0.01, a sine above 0.0001 counts as crossing.
  const Area bound = (l1 < l2 ? l1 : l2) * a2.GetValue();
  const Area cross = v1.GetCrossProduct(v2);
  if (cross.GetAbs() > bound) {
    const double tt = v1.GetCrossProduct(d).GetRatio(cross);
    if (tt < 0) return false;
    const double ss = v2.GetCrossProduct(d).GetRatio(cross);
    if (ss < 0) return false;
    s = ss;
    t = tt;
    return true;
  }
  // Parallel: on one line, the start that lies ahead on the other ray.
  if (v1.GetCrossProduct(d).GetAbs() > bound) return false;
  // With p at (5,0), q at (0,0) and v2 of (2,0), this is 10 and t becomes 10 / 4 = 2.5.
  const Area ahead2 = d.GetScalarProductWith(v2);
  if (ahead2 >= k_NullArea) {
    s = 0.0;
    t = ahead2.GetRatio(l2);
    return true;
  }
  const Area ahead1 = (q - p).GetScalarProductWith(v1);
  if (ahead1 >= k_NullArea) {
    t = 0.0;
    s = ahead1.GetRatio(l1);
    return true;
  }
  // Neither start lies ahead of the other, so the rays point away from each other.
  return false;
}

}  // namespace geom
