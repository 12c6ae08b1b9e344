// The joint where one edge ends and the next begins: fillet arcs that round
// the corner, the joint angle, the chord that cuts a corner off, whether two
// edges meeting at a point only touch there, whether a joint is an outer
// corner for an offset, the tangent arc that bridges a gap, and the crossing
// of two rays.
//
//   // A right corner rounded with radius 1 (legs of length 5):
//   OptionalValue_T<Arc> f = GetCornerFillet_G(Point(5, 0), Point(0, 0), Point(0, 5), 1.0, 0);
//   // f.m_Value runs from (1, 0) to (0, 1) around (1, 1).
//   bool outer = IsOuterJoint_G(a1, a2, 0.5);   // the offset pieces separate here
//
// "a1 then a2" means consecutive edges: a1's end is exactly a2's start, the
// joint J; the functions that need it check "a1.GetEnd() == a2.GetStart()"
// (reported through the assertion service, the computation goes on).
// Fillets that do not fit (a tangent point off its edge, no tangent circle)
// are unsuccessful results, not errors.
#pragma once

#include <utility>

#include "math/geometry/Arc.h"
#include "math/geometry/OptionalValue.h"
#include "math/geometry/Point.h"
#include "math/geometry/Segment.h"

namespace geom {

// The fillet of the corner previous -> corner -> next: the arc of the radius
// tangent to both legs inside the corner (big = 1: the other arc of that
// circle between the tangent points). Collinear points give the point arc at
// the corner; a tangent point beyond its leg gives an unsuccessful result.
OptionalValue_T<Arc> GetCornerFillet_G(const Point& previous, const Point& corner, const Point& next,
                                       double radius, int big);
// The fillet from the arc to the segment that follows it (checks
// "arc.GetEnd() == segment.GetStart()" and "radius > 0").
OptionalValue_T<Arc> GetFillet_G(const Arc& arc, const Segment& segment, double radius, int big);
// The fillet from a1 to a2; try_all tries every side combination of the two
// circles when the natural one has no tangent circle.
OptionalValue_T<Arc> GetFillet_G(const Arc& a1, const Arc& a2, double radius, int big, bool try_all);

// The unsigned angle at the joint between a1's arrival and a2's departure:
// 180 degrees for a smooth joint, near 0 where a2 doubles back.
Angle GetJointAngle_G(const Arc& a1, const Arc& a2);
// The chord of the given length that cuts the joint off (the chord of the
// fillet that turns by the joint's turn); unsuccessful with the point segment
// at J for a smooth joint or when no fillet fits.
OptionalValue_T<Segment> GetCornerChord_G(const Arc& a1, const Arc& a2, const Unit& length);

// Whether the edges meeting at J (a1's end, the second's start) leave J into
// sectors that do not overlap, i.e. lie apart near J. Full circles never do.
bool AreJointWedgesApart_G(const Arc& arc, const Segment& segment);
bool AreJointWedgesApart_G(const Arc& arc1, const Arc& arc2);
// Whether two edges share an end point exactly and, turned to meet there as
// first-then-second, touch only there. No common end point: false.
bool TouchOnlyAtJoint_G(const Arc& arc, const Segment& segment);
bool TouchOnlyAtJoint_G(const Arc& arc1, const Arc& arc2);

// Whether the joint is an outer corner for an offset by `distance` (positive:
// to the right of travel): the offset pieces separate there and need a joint.
// True when a2 turns towards the far side (cross product of a1's end tangent
// and a2's start tangent, negated for a negative distance, is positive) or
// turns right back.
bool IsOuterJoint_G(const Arc& a1, const Arc& a2, const Unit& distance);

// The arc from a1's end to a2's start that leaves a1's end tangentially; the
// straight arc when a2's start lies within the accuracy of a1's tangent line.
Arc GetTangentJointArc_G(const std::pair<Arc, Arc>& arcs, const Unit& accuracy);

// Where the ray p + s * v1 (s >= 0) meets the ray q + t * v2 (t >= 0), with
// the tolerance for coinciding starts and for parallel rays (bounds included,
// exact at 0). Starts within the tolerance give s = t = 0; rays along one
// line give the start that lies on the other ray. s and t are set only on
// success.
bool GetRayCrossing_G(const Unit& tolerance, const Point& p, const Vector& v1, const Point& q, const Vector& v2,
                      double& s, double& t);

}  // namespace geom
