// Arc: the edge type of every contour and polygon, a circular arc, a straight
// segment or a full circle in one small value: a chord (start, end), a signed
// height (sagitta) and, for a full circle, the azimuth from the start to the
// centre.
//
// The arc's midpoint is the chord's midpoint plus the height along the chord
// direction turned 90 degrees counter-clockwise. So a positive height bulges to
// the left of start -> end and the arc runs clockwise; a negative one bulges to
// the right and runs counter-clockwise; 0 is straight. When start == end the
// magnitude of the height is the diameter (a full circle), or 0 (a point arc).
//
//   Arc quarter(Segment(Point(1, 0), Point(0, 1)), k_CCW, Point(0, 0));
//   quarter.GetAngle();                      // +90 degrees
//   Arc three(Point(0, 0), Point(1, 1), Point(2, 0));   // clockwise half circle
//   Box box = quarter.GetBBox();              // [0, 1] x [0, 1]
//   quarter.IntersectsWith(Segment(Point(0, 0), Point(2, 2)), 0);   // true
//
// Kinds: straight (h = 0), point (start == end, h = 0), full circle (start ==
// end, h != 0), half circle (4h^2 == c^2), big (4h^2 > c^2), small. Every
// comparison operator is exact; tolerant tests take an accuracy. Misuse
// (a straight arc where a curved one is needed) is reported through the
// assertion service and the computation goes on with a defined value.
//
// Stored form: named values "start" (point), "end" (when it differs from the
// start), "height" (when not 0) and "center_azimuth" (degrees, full circles
// only). Read answers 0 or -1 (damaged or non-finite: nothing changes);
// ReadFromBlock answers 2 for a missing sub-block.
//
// Discretisation throws geom::Exception 2 (GeomException.h) before it appends
// anything, so a caller's vector is as it was after a throw.
#pragma once

#include <string>
#include <vector>

#include "math/geometry/Box.h"
#include "math/geometry/Circumference.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/GeomException.h"
#include "math/geometry/OptionalValue.h"
#include "math/geometry/Point.h"
#include "math/geometry/Segment.h"

namespace geom {

class Circle;
class Line;
class PolyArc;
class Triangle;

class Arc {
public:
  // The point arc at the origin.
  Arc() = default;
  // The point arc at p.
  explicit Arc(const Point& p) : m_Chord(p) {}
  // Straight.
  Arc(const Point& start, const Point& end) : m_Chord(start, end) {}
  explicit Arc(const Segment& chord) : m_Chord(chord) {}
  Arc(const Segment& chord, const Unit& height) : m_Chord(chord), m_Height(height) {}
  // All three fields as given (the block reader and snapping use it).
  Arc(const Segment& chord, const Unit& height, const Azimuth& center_azimuth)
      : m_Chord(chord), m_Height(height), m_CenterAzimuth(center_azimuth) {}
  // The full circle starting at the circle's point at the azimuth.
  Arc(const Circumference& circle, const Azimuth& azimuth, int cw_ccw);
  // The part of the circle from the start azimuth to the end azimuth.
  Arc(const Circumference& circle, const Azimuth& start, const Azimuth& end, int cw_ccw);
  // The big or the small arc of that radius over the chord.
  Arc(const Segment& chord, const Unit& radius, int cw_ccw, bool big);
  // The arc over the chord around the centre; a centre whose foot lies more than
  // a tenth of the chord off the chord's midpoint gives the straight arc.
  Arc(const Segment& chord, int cw_ccw, const Point& center);
  // The arc over the chord whose tangent at the start has the azimuth.
  Arc(const Segment& chord, const Azimuth& start_azimuth);
  // Through three points; collinear points give the straight arc start -> end.
  Arc(const Point& start, const Point& middle, const Point& end);

  const Point& GetStart() const { return m_Chord.GetStart(); }
  const Point& GetEnd() const { return m_Chord.GetEnd(); }
  const Segment& GetStartEndSegment() const { return m_Chord; }
  const Unit& GetHeight() const { return m_Height; }
  const Azimuth& GetCenterAzimuth() const { return m_CenterAzimuth; }
  // The height times a factor.
  Unit GetHeightTimes(double k) const { return m_Height * k; }

  // Kinds.
  bool IsSegment(const Unit& accuracy, Segment* out = nullptr) const;
  bool IsPoint(const Unit& accuracy, Point* out = nullptr) const;
  // start == end exactly, whatever the height (a point arc is a circle of radius 0).
  bool IsCircumference(Circumference* out = nullptr) const;
  // start == end and height != 0.
  bool IsFullCircle() const { return m_Height != k_NullUnit && GetStart() == GetEnd(); }
  bool IsBig() const;
  bool IsHalfCircle(const Unit& accuracy, Circumference* out = nullptr) const;
  // Checks "m_Height != k_Unit_0".
  bool IsCCW() const;
  // k_CCW for h < 0, k_CW for h > 0, 2 when straight.
  int GetOrientation() const;
  bool IsEndPoint(const Point& p, const Unit& accuracy) const;

  // Measures.
  Unit GetRadius() const;
  Circumference GetCircumference() const;
  Point GetCenter() const;
  // Signed, positive counter-clockwise; +-360 degrees for a full circle.
  Angle GetAngle() const;
  Unit GetLength() const;
  // The same point for the arc and its reverse.
  Point GetMidPoint() const;
  Area GetSectorArea() const;
  Arc GetComplement() const;
  Azimuth GetStartRadiusAzimuth() const;
  Azimuth GetEndRadiusAzimuth() const;
  void GetCircumferenceAndAzimuths(Circumference& circle, Azimuth& start, Azimuth& end) const;
  Azimuth GetStartAzimuth() const;
  Azimuth GetEndAzimuth() const;
  // Of length the radius (the chord vector when straight).
  Vector GetStartTangent() const;
  Vector GetEndTangent() const;
  bool HasSameOrientationAs(const Arc& other) const;
  Arc GetReversed() const { return Arc(m_Chord.GetReversed(), -m_Height, m_CenterAzimuth); }

  friend bool operator==(const Arc& a, const Arc& b) {
    return a.m_Chord == b.m_Chord && a.m_Height == b.m_Height && a.m_CenterAzimuth == b.m_CenterAzimuth;
  }
  friend bool operator!=(const Arc& a, const Arc& b) { return !(a == b); }
  // By chord, height, centre azimuth.
  friend bool operator<(const Arc& a, const Arc& b);
  bool IsEqualTo(const Arc& other, const Unit& accuracy) const;

  // Boxes.
  Box GetBBox() const;
  // The chord's box grown by |height|: holds the arc, loosely.
  Box GetBoundingBox() const;
  Unit GetEpsilon() const { return GetBBox().GetEpsilon(); }

  // Stored form.
  bool Write(io::CBlock& block) const;
  io::ReadError Read(const io::CBlock& block);
  bool WriteToBlock(io::CBlock& parent, const AString& name) const;
  io::ReadError ReadFromBlock(const io::CBlock& parent, const AString& name);

  // Maps of the whole plane. The chord follows the matching Segment map, the
  // height the map's scale and handedness; the centre azimuth changes only for
  // full circles, which have no other way to say where their centre lies.
  friend Arc operator+(const Arc& a, const Vector& v) { return Arc(a.m_Chord + v, a.m_Height, a.m_CenterAzimuth); }
  friend Arc operator-(const Arc& a, const Vector& v) { return Arc(a.m_Chord - v, a.m_Height, a.m_CenterAzimuth); }
  // Height times |factor|: a point reflection (factor < 0) keeps the turning
  // direction, and a full circle's centre azimuth turns by 180 degrees with it.
  Arc GetScaled(const Point& centre, double factor) const;
  Arc GetScaled(const Scaling& s) const { return GetScaled(s.m_Center, s.m_Factor); }
  // Scaled by x_scale along x and y_scale along y about the centre: an
  // elliptic arc in general, so a contour (PolyArc.h). A point or straight arc
  // gives the open contour of its image; equal factors (within 1e-12) the one
  // edge of the uniformly scaled arc (closed for a full circle); other factors
  // the elliptic image within the tolerance (EllipticPolyArc.h) in the arc's
  // own direction from its start (a full circle: the closed ellipse). A factor of 0
  // (checks "x_scale != 0.0 && y_scale != 0.0") gives the image of the chord,
  // a closed one-point contour when it collapses.
  PolyArc GetScaledNonUniform(const Point& centre, double x_scale, double y_scale, double tolerance) const;
  Arc GetRotated(const Point& centre, const Angle& angle) const;
  Arc GetRotated(const Rotation& r) const { return GetRotated(r.m_Center, r.m_Angle); }
  Arc GetRotatedInverse(const Point& centre, const Angle& angle) const { return GetRotated(centre, -angle); }
  Arc GetRotatedInverse(const Rotation& r) const { return GetRotated(r.m_Center, -r.m_Angle); }
  // The direction of travel is kept, so the height changes sign.
  Arc GetMirrored(const Line& line) const;
  Arc GetTransformed(const Transformation& t) const;
  Arc GetSwappedXY() const;
  // Ends and height on the grid of step c (c = 0: unchanged); a full circle's
  // centre azimuth on the angle under which one step is seen from its centre.
  // Checks "c >= k_NullUnit".
  Arc RoundTo(const Unit& c) const;

  // Signed quarter turns of the arc seen from the origin (counter-clockwise
  // positive); fails when the arc meets the origin or an end lies within the
  // accuracy of an axis through it. The counts of a closed contour add up to
  // 4 x its winding number.
  OptionalValue_T<int> GetQuadrantCrossings(const Unit& accuracy) const;
  OptionalValue_T<int> GetQuadrantCrossingsAround(const Point& p, const Unit& accuracy) const;

  // Discretisation: points appended to `points`.
  // Exactly `count` points: start, interior points by rotation, end when asked.
  // A count below 1 appends nothing.
  void DiscretizeByCount(int count, bool last_point_too, std::vector<Point>& points) const;
  // Steps whose chords lie within `error` of the arc; throws 2 for an error that
  // is not positive or when more than max_count points would be needed.
  void DiscretizeByError(const Unit& error, bool last_point_too, int max_count, std::vector<Point>& points) const;
  std::vector<Point> DiscretizeByError(const Unit& error, bool last_point_too, int max_count) const;
  // Steps of at most max_arc_angle; throws 2 for an angle that is not positive
  // or when more than max_count points would be needed.
  void DiscretizeByAngle(const Angle& max_arc_angle, bool last_point_too, int max_count,
                         std::vector<Point>& points) const;
  std::vector<Point> DiscretizeByAngle(const Angle& max_arc_angle, bool last_point_too, int max_count) const;
  // At most max_segments segments within the error; throws 2 beyond.
  std::vector<Segment> ToSegments(const Unit& error, int max_segments) const;

  // Positions.
  bool IsInSpan(const Point& p, const Unit& accuracy) const;
  bool IsAzimuthInside(const Azimuth& az) const;
  double GetRateAtAzimuth(const Azimuth& az) const;
  double GetRateOf(const Point& p, const Unit& accuracy) const;
  Point GetPointAtRate(double rate) const;
  Arc GetPart(double a, double b) const;
  Point GetNearestPointTo(const Point& p) const;
  OptionalValue_T<Point> FindEndPoint(const Point& p, const Unit& accuracy) const;

  // Intersection tests.
  bool IntersectsWith(const Point& p, const Unit& accuracy) const;
  bool IntersectsWith(const Segment& s, const Unit& accuracy) const;
  bool IntersectsWith(const Line& l, const Unit& accuracy) const;
  bool IntersectsWith(const Arc& a, const Unit& accuracy) const;
  bool IntersectsWith(const Circumference& c, const Unit& accuracy) const;
  bool IntersectsWith(const Circle& disk, const Unit& accuracy) const;
  bool IntersectsWith(const Box& b, const Unit& accuracy) const;
  bool IntersectsWith(const Triangle& t, const Unit& accuracy) const;

  // Pairs (ArcPairs.cpp): the common parts with another shape, as a pair of
  // optional parts. A crossing point is a point part; a lone part comes first.
  // Shapes that do not meet within the accuracy give an empty pair.
  using SegmentPair = std::pair<OptionalValue_T<Segment>, OptionalValue_T<Segment>>;
  using ArcPair = std::pair<OptionalValue_T<Arc>, OptionalValue_T<Arc>>;
  SegmentPair GetIntersectionsWith(const Segment& s, const Unit& accuracy) const;
  SegmentPair GetIntersectionsWith(const Line& l, const Unit& accuracy) const;
  ArcPair GetIntersectionsWith(const Circumference& c, const Unit& accuracy) const;
  // Equal arcs (or reversed equal ones) give the arc halfway between them; arcs
  // of one circle their overlaps; otherwise the crossing points.
  ArcPair GetIntersectionsWith(const Arc& a, const Unit& accuracy) const;
  // The parts of the arc inside the disk (touching points as point arcs).
  ArcPair GetIntersectionsWith(const Circle& disk, const Unit& accuracy) const;
  // Not supported: reports "There is something to do here!", empty pair.
  ArcPair GetIntersectionsWith(const Triangle& t, const Unit& accuracy) const;
  // The point halfway between p and the arc when p lies on it within the accuracy.
  OptionalValue_T<Point> GetProjectionOf(const Point& p, const Unit& accuracy) const;
  // Shortest connections from this arc to the other shape, when shorter than
  // the current best (returned unchanged otherwise; a best of 0 at once).
  DistanceSegment GetDistanceSegmentTo(const Line& l, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Segment& s, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Circumference& c, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Arc& a, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Circle& disk, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Box& b, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Triangle& t, const DistanceSegment& cur_distance) const;
  // Relations: k_Intersecting or k_NoIntersection for the curves; for the
  // regions (box, disk, triangle) also k_ThisInsideOther.
  IntersectionType GetRelationTo(const Point& p, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Segment& s, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Line& l, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Arc& a, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Circumference& c, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Box& b, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Circle& disk, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Triangle& t, const Unit& accuracy) const;
  // Whether `other` lies on this arc within the accuracy (both straight or
  // both curved). A sub-arc may start or end at this arc's ends; one that
  // passes over this arc's start (holds it strictly inside) is not contained.
  bool Contains(const Arc& other, const Unit& accuracy) const;
  // A stored arc equal to this one within the accuracy (reversed when its
  // reverse matches): FindInTree only among arcs over exactly this chord.
  OptionalValue_T<Arc> FindInTree(const ::RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  OptionalValue_T<Arc> FindEqualInTree(const ::RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  // Whether a point of the tree lies on the arc within the accuracy.
  bool IntersectsAnyPointOf(const ::RangeAvlTree<Point>& tree, const Unit& accuracy) const;

  // Splitting (ArcSet.cpp).
  // Cut at the points whose direction from the centre lies in the span (the
  // points are used as given); no cut gives the arc itself.
  std::vector<Arc> Split(const std::vector<Point>& points) const;
  // Cut at the points within the accuracy of the arc; pieces that are straight
  // within it become straight. A full circle is first halved at the point
  // opposite its start (or a given point near there).
  std::vector<Arc> Split(const std::vector<Point>& points, const Unit& accuracy) const;
  // Cut at the tree points that lie on the arc; failure with the arc itself
  // when nothing cut it. Pieces straight within the accuracy become straight
  // unless `straighten` is false: then every piece stays on the arc's circle
  // (its ends on the points), so that it comes no nearer to any other curve
  // than the arc did.
  OptionalValue_T<std::vector<Arc>> SplitAtPoints(const ::RangeAvlTree<Point>& tree, const Unit& accuracy,
                                                  bool straighten = true) const;
  // The part between the arc points nearest to p and to q (ArcOffset.cpp).
  Arc GetSubArcBetween(const Point& p, const Point& q) const;

  // Distances, bounded by the current best.
  Unit GetDistanceTo(const Point& p, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Segment& s, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Line& l, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Arc& a, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Circumference& c, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Circle& disk, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Box& b, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Triangle& t, const Unit& cur_distance) const;
  // The shortest connection from the arc to the point, when shorter than the bound.
  DistanceSegment GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const;

  // Derived arcs and snapping (ArcDerived.cpp).
  // (1 - rate) * this + rate * other: chord, height and centre azimuth, so rate
  // 0 gives this arc and 1 the other. Checks "0.0 <= rate && rate <= 1.0".
  Arc Interpolate(const Arc& other, double rate) const;
  // The ends moved onto the circle, same direction, around its centre. Meant
  // for curved arcs (checks "!IsSegment(0, NULL)" and "!to.IsPoint (0, NULL)").
  Arc ProjectOnto(const Circumference& to) const;
  // The concentric arc between the same radius azimuths, the radius grown by
  // `expand` (checks "expand >= k_NullUnit") or shrunk by `shrink` (checks
  // "shrink >= k_NullUnit && shrink <= GetRadius()").
  Arc GetExpanded(const Unit& expand) const;
  Arc GetShrunk(const Unit& shrink) const;
  // End points moved onto a point within the accuracy. A straight arc stays
  // straight; a full circle keeps its diameter and centre azimuth; an arc
  // whose ends land on one point closes into the full circle of its old
  // radius only when it was more than half its circle, else it becomes that
  // point; any other arc keeps its height over the new chord. `changed` (and
  // the success of the optional forms) tells whether the chord moved.
  Arc SnapToPoint(const Point& p, const Unit& accuracy, bool* changed = nullptr) const;
  Arc SnapToPoints(const std::vector<Point>& points, const Unit& accuracy, bool* changed = nullptr) const;
  OptionalValue_T<Arc> SnapToPoints(const ::RangeAvlTree<Point>& tree, const Unit& accuracy) const;
  // The same onto the nearest end points of the arcs of a range tree.
  OptionalValue_T<Arc> SnapToArcTree(const ::RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  // Replaced by the list arc over the same chord (or the reversed chord, then
  // reversed) whose height is nearest, when the difference is below accuracy
  // + its epsilon. `replaced` is true only for a replacement that changed the
  // height. The arc itself, when it is an element of the list, is skipped.
  Arc SnapToArcs(const std::vector<Arc>& arcs, const Unit& accuracy, bool* replaced = nullptr) const;

private:
  // The arc over a snapped chord (the shared tail of the snapping members).
  Arc RebuildOnChord(const Segment& chord) const;

  Segment m_Chord;
  Unit m_Height;
  Azimuth m_CenterAzimuth;
};

// Orders points lying on an arc from its start to its end.
struct ArcPointOrder {
  explicit ArcPointOrder(const Arc& arc) : m_Arc(arc) {}
  bool operator()(const Point& p1, const Point& p2) const;
  Arc m_Arc;
};

// Whether two curves that meet at p and at q stay within the accuracy of
// each other between (the middle of p and q lies within the accuracy of
// both): where curves touch or cross at a very flat angle, their meeting is
// known only along such a stretch, and p and q are one meeting.
bool MeetAsOneBetween_G(const Arc& a, const Arc& b, const Point& p, const Point& q, const Unit& accuracy);

// Where a point lies against a curved arc's supporting circle: its signed
// distance from the circle (negative inside the disk) and the unit vector
// from the centre towards it (null at the centre). Both come from the chord
// and the height in the chord's own frame, never through the centre: a
// nearly straight arc has a huge radius (c^2 / 8h), and the centre's
// rounding alone would swamp the distance of any point near the arc. A full
// circle is measured from its centre.
struct ArcCircleOffset {
  Unit m_Distance;
  Vector m_Outward;
};
ArcCircleOffset GetArcCircleOffset_G(const Arc& arc, const Point& p);

// Where a flat arc (one that turns by less than an eighth of a radian)
// crosses the line through `from` along `along`: once when its ends lie
// strictly on either side of it, twice or not at all when they lie on one
// side; found by halving (and golden sections) along the chord in the
// chord's own frame (a flat arc's centre lies far off, and its circle's
// crossings with a line, found round it, keep only its rounding). Failure
// for any other arc, or an end on the line.
OptionalValue_T<std::vector<Point>> GetFlatArcLineCrossings_G(const Arc& arc, const Point& from, const Vector& along);

// Whether p's direction from c lies in the span from s to e turning in dir;
// decided by orientations alone.
bool IsInAngularSpan_G(const Point& p, const Point& c, const Point& s, const Point& e, int dir);
// The central angle of an arc whose height is x times its radius.
Angle GetArcAngleFromRelativeHeight_G(double x);
Unit GetRadiusFromChordAndAngle_G(const Angle& angle, const Unit& chord);
// The arc of radius `radius` tangent to both lines (GetFilletCenter_G) between
// its two tangent points, turning away from the corner unless flag is false.
Arc ComputeFilletArc_G(const Line& line1, bool right1, const Line& line2, bool right2, const Unit& radius, bool flag);
// All arcs as segments within the error and a total budget; throws 2 beyond it.
std::vector<Segment> ArcsToSegments_G(const std::vector<Arc>& arcs, const Unit& error, int max_segments);

// The arc moved sideways by `distance`, to its right for a positive one: a
// straight arc along its chord's clockwise normal, a curved one onto the
// concentric circle of radius r + d (counter-clockwise) or r - d (clockwise).
// No result for a point arc within the accuracy or a radius not above it.
OptionalValue_T<Arc> GetOffsetArc_G(const Arc& arc, const Unit& distance, const Unit& accuracy);

// Debug print of one arc, and of a list of arcs, while the dump switch is on.
void DebugDump_G(const std::wstring& title, const Arc& arc);
void DebugDumpArcs_G(const std::wstring& title, const std::wstring& arc_title, const std::vector<Arc>& arcs);

inline Box GetBox_G(const Arc& a) { return a.GetBoundingBox(); }

// An element of clipping results: an arc, or a whole circle.
class ArcOrCircumference {
public:
  ArcOrCircumference() = default;
  ArcOrCircumference(const Arc& arc) : m_IsArc(true), m_Arc(arc) {}
  ArcOrCircumference(const Circumference& c) : m_IsArc(false), m_Circumference(c) {}
  // The circle of radius 0 at the point.
  explicit ArcOrCircumference(const Point& p) : m_IsArc(false), m_Circumference(p, k_NullUnit) {}

  bool HoldsArc() const { return m_IsArc; }
  const Arc& GetArc() const { return m_Arc; }
  const Circumference& GetCircumference() const { return m_Circumference; }
  bool IsPoint(const Unit& accuracy, Point* out = nullptr) const;
  // True for an arc, and for a circle within the accuracy of a point (then the
  // point arc at its centre).
  bool IsArc(const Unit& accuracy, Arc* out = nullptr) const;
  // The arc's start, or the circle's point at azimuth 0.
  Point GetStart() const;

private:
  bool m_IsArc = false;
  Arc m_Arc;
  Circumference m_Circumference;
};

template <>
struct OptionalValueConversion_T<Arc, Segment> : std::true_type {};

}  // namespace geom
