// Polygon: the simple region of the geometry library, one closed contour of
// Arc edges (a k_Closed PolyArc), made counter-clockwise by the constructors
// that take the orient flag. Holes, polygon sets, Boolean operations and the
// GDSII export build on it.
//
//   Polygon sq(std::vector<Point>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true);   // reversed to CCW
//   sq.GetArea();                                // 1
//   sq.IsPointInside(Point(0.5, 0.5), 0);        // true; on the contour counts as inside
//   sq.GetRelationTo(Polygon(Circle(Point(0.5, 0.5), 0.1)), 0);   // k_OtherInsideThis
//
// Copies share the contour's edge store. Transforms keep a counter-clockwise
// polygon counter-clockwise: a mirroring map is followed by a reversal; a
// uniform scaling, even by a negative factor (a point reflection), is not.
//
// Region queries: a point on the contour within the accuracy is inside; the
// relation codes are those of Box (k_NoIntersection, k_ThisInsideOther,
// k_OtherInsideThis, k_Intersecting). Distances are bounded by the current
// best and 0 for shapes that meet the polygon (inside counts as meeting).
//
// Stored form: the contour block ("closed" true, "edges"); a reader answers
// 0, -1 (damaged, or an open contour) or 2 (named block missing), and changes
// nothing unless it answers 0.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "math/geometry/PolyArc.h"

class UnitDefinition;
namespace io {
template <class T>
class CBlock_ptr;
}  // namespace io

namespace geom {

// Circle, Line, Triangle and the other shapes are declared by PolyArc.h.
class PolygonWithHoles;
class PolygonWithHolesCollection;

class Polygon {
public:
  // The empty polygon.
  Polygon() : m_PolyArc(k_Closed) {}
  // One edge: a closing arc alone, any other there and back. Not oriented.
  explicit Polygon(const Arc& edge) : m_PolyArc(k_Closed, edge) {}
  // One counter-clockwise full circle from the east point; a one-point
  // contour for radius 0.
  explicit Polygon(const Circle& circle);
  Polygon(const std::vector<Point>& vertices, bool orient);
  Polygon(const std::vector<Segment>& segments, bool orient);
  // The edges must form a closed sequence.
  Polygon(const std::vector<Arc>& edges, bool orient);
  // Shares the given contour, which must be closed.
  Polygon(const PolyArc& contour, bool orient);
  explicit Polygon(const Triangle& triangle);
  explicit Polygon(const CircleSlice& slice);
  // The outline of a thick segment with round ends; width 0 gives the
  // segment there and back. Checks "width > k_NullUnit" for a negative width.
  Polygon(const Segment& segment, const Unit& width);
  // The box grown by d with rounded corners; d = 0 gives the box.
  Polygon(const Box& box, const Unit& d);

  const PolyArc& GetPolyArc() const { return m_PolyArc; }
  PolyArc ToPolyArc() const { return m_PolyArc; }
  bool empty() const { return m_PolyArc.empty(); }
  Point GetFirstVertex() const { return m_PolyArc.GetReferenceVertex(); }
  Box GetBBox() const { return m_PolyArc.GetBBox(); }
  Unit GetEpsilon() const { return GetBBox().GetEpsilon(); }
  int GetVertexCount() const { return m_PolyArc.GetVertexCount(); }
  int GetArcEdgeCount() const { return m_PolyArc.GetArcEdgeCount(); }
  int size() const { return m_PolyArc.size(); }
  // The signed area; 0 when empty; checks "ret >= k_Area_0".
  Area GetArea() const;
  std::vector<Point> GetVertices() const { return m_PolyArc.GetVertices(); }
  std::vector<Arc> GetEdges() const { return m_PolyArc.GetEdges(); }
  bool IsPoint(const Unit& accuracy, Point* out = nullptr) const { return GetBBox().IsPoint(accuracy, out); }
  // Two straight edges (a segment there and back).
  bool IsSegment(const Unit& accuracy, Segment* out = nullptr) const;
  bool IsCircle(const Unit& accuracy, Circle* out = nullptr) const;
  // An arc traced there and back.
  bool IsArc(Arc* out = nullptr) const;

  friend bool operator==(const Polygon& a, const Polygon& b) { return a.m_PolyArc == b.m_PolyArc; }
  friend bool operator!=(const Polygon& a, const Polygon& b) { return !(a == b); }
  // The same edges within the accuracy, in the same order and direction from
  // the same start vertex. Two polygons that cover one region but start at
  // different vertices (or run the other way) are not equal; compare areas
  // or GetRelationTo for that.
  bool IsEqualTo(const Polygon& o, const Unit& accuracy) const;
  // Fewer edges first, then boxes, mode, and the edges in order.
  friend bool operator<(const Polygon& a, const Polygon& b);

  Polygon GetTranslated(const Vector& v) const { return Polygon(m_PolyArc.GetTranslated(v), Adopt{}); }
  Polygon operator-(const Vector& v) const { return Polygon(m_PolyArc - v, Adopt{}); }
  Polygon GetRotated(const Rotation& r) const { return Polygon(m_PolyArc.GetRotated(r), Adopt{}); }
  Polygon GetRotatedInverse(const Rotation& r) const { return Polygon(m_PolyArc.GetRotatedInverse(r), Adopt{}); }
  // Never reversed: a negative factor is a point reflection, which keeps the
  // turning direction.
  Polygon GetScaled(const Scaling& s) const { return Polygon(m_PolyArc.GetScaled(s), Adopt{}); }
  // PolyArc::GetScaledNonUniform, reversed when x_scale * y_scale < 0 so that
  // the polygon keeps its turning direction.
  Polygon GetScaledNonUniform(const Point& centre, double x_scale, double y_scale, double tolerance) const;
  // Reversed when the map mirrors.
  Polygon GetTransformed(const Transformation& t) const;
  // Always reversed.
  Polygon GetMirrored(const Line& line) const;
  // Checks "c >= k_NullUnit"; not oriented.
  Polygon GetRounded(const Unit& c) const;

  // Region queries.
  bool IsPointInside(const Point& p, const Unit& accuracy) const;
  bool IntersectsWith(const Segment& o, const Unit& accuracy) const;
  bool IntersectsWith(const Line& o, const Unit& accuracy) const;
  bool IntersectsWith(const Box& o, const Unit& accuracy) const;
  bool IntersectsWith(const Circle& o, const Unit& accuracy) const;
  bool IntersectsWith(const Circumference& o, const Unit& accuracy) const;
  bool IntersectsWith(const Triangle& o, const Unit& accuracy) const;
  bool IntersectsWith(const Arc& o, const Unit& accuracy) const;
  bool IntersectsWith(const CircleSlice& o, const Unit& accuracy) const;
  bool IntersectsWith(const PolyArc& o, const Unit& accuracy) const;
  bool IntersectsWith(const Polygon& o, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Point& o, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Segment& o, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Box& o, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Circle& o, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Circumference& o, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Triangle& o, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Arc& o, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const CircleSlice& o, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const PolyArc& o, const Unit& accuracy) const;
  // Also k_ThisInsideOther.
  IntersectionType GetRelationTo(const Polygon& o, const Unit& accuracy) const;
  Unit GetDistanceTo(const Point& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Segment& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Line& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Box& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Circle& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Circumference& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Triangle& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Arc& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const CircleSlice& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const PolyArc& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Polygon& o, const Unit& cur_distance) const;
  // The shortest connection from the polygon to the object, when it is
  // shorter than the bound (else the bound unchanged). A bound of 0 answers
  // at once. Where the object's reference point (a point itself, a segment's
  // or an arc's start, a line's base point, a box's lower corner, a
  // triangle's first vertex, a circle's centre, a point on a circle line, a
  // contour's or a polygon's first vertex) lies inside, the answer is the
  // zero-length segment there; where they only meet, zero length at a
  // meeting point.
  DistanceSegment GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Segment& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Line& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Box& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Circle& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Circumference& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Triangle& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Arc& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const CircleSlice& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const PolyArc& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Polygon& o, const DistanceSegment& cur_distance) const;

  // Crossings of the contour with itself and with another polygon's contour.
  bool IsSelfIntersecting(const Unit& accuracy) const { return m_PolyArc.IsSelfIntersecting(accuracy); }
  std::vector<Point> GetSelfIntersectionPoints(const Unit& accuracy) const {
    return m_PolyArc.GetSelfIntersectionPoints(accuracy);
  }
  std::vector<Point> GetIntersectionPoints(const Polygon& o, const Unit& accuracy) const {
    return m_PolyArc.GetIntersectionPoints(o.m_PolyArc, accuracy);
  }

  // Clean-up (PolygonCleanUp.cpp): the contour operations of PolyArc on the
  // outline; success with the polygon of the changed contour, else a copy.
  // The tree forms answer false at once when the tree's box does not meet the
  // polygon's box grown by the accuracy. SplitAtPoints re-orients its result.
  OptionalValue_T<Polygon> MergeAdjacentEdges(const Unit& accuracy, const std::vector<Arc>* listed = nullptr,
                                              const Unit& listing_accuracy = k_NullUnit) const;
  OptionalValue_T<Polygon> MergeAdjacentEdges(const Unit& accuracy, const std::vector<Arc>& listed,
                                              const Unit& listing_accuracy) const {
    return MergeAdjacentEdges(accuracy, &listed, listing_accuracy);
  }
  OptionalValue_T<Polygon> CleanUpEdges(const Unit& accuracy) const;
  OptionalValue_T<Polygon> SplitAtPoints(const PointTree& tree, const Unit& accuracy) const;
  OptionalValue_T<Polygon> SnapToPoints(const PointTree& tree, const Unit& accuracy) const;
  OptionalValue_T<Polygon> SnapToArcTree(const ::RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  OptionalValue_T<Polygon> ReplaceEdgesFromArcTree(const ::RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  // SnapToArcTree, then ReplaceEdgesFromArcTree on its result; true when
  // either changed the polygon.
  OptionalValue_T<Polygon> AdjustToArcTree(const ::RangeAvlTree<Arc>& tree, const Unit& accuracy) const;

  // Boolean-operation support: consecutive edges that form one arc within
  // the accuracy merged (PolyArc::GetMergedArcs); not re-oriented. Success
  // only when something merged; otherwise a copy.
  OptionalValue_T<Polygon> MergeConsecutiveArcs(const Unit& accuracy) const;
  // Booleans with another polygon (PolygonBoolean.cpp). Empty, disjoint and
  // nested operands are settled directly; crossing or touching ones go
  // through the intersection graph. The accuracy should be at least the
  // larger of the two epsilons. Subtract gives this minus the other.
  PolygonWithHolesCollection Unite(const Polygon& poly, const Unit& accuracy) const;
  PolygonWithHolesCollection Intersect(const Polygon& poly, const Unit& accuracy) const;
  PolygonWithHolesCollection SymmetricDifference(const Polygon& poly, const Unit& accuracy) const;
  PolygonWithHolesCollection Subtract(const Polygon& poly, const Unit& accuracy) const;
  // The part inside the box: nothing when apart, the polygon itself when its
  // box lies inside, otherwise the intersection with the box's polygon.
  PolygonWithHolesCollection ClipToBox(const Box& box, const Unit& accuracy) const;

  // Stored form.
  bool WriteToBlock(io::CBlock& parent, const AString& name) const;
  // The two entries straight into the block.
  bool WriteToBlock(io::CBlock& block) const;
  io::ReadError ReadFromBlock(const io::CBlock& block);
  io::ReadError ReadFromNamedBlock(const io::CBlock& parent, const AString& name);

  // Clipping (PolygonClip.cpp): the parts inside the polygon (the outline
  // counts as inside), in order along the clipped shape; a touching point
  // comes back as a zero-length piece.
  std::vector<Point> ClipPoint(const Point& p, const Unit& accuracy) const;
  std::vector<Segment> ClipSegment(const Segment& s, const Unit& accuracy) const;
  std::vector<Segment> ClipLine(const Line& line, const Unit& accuracy) const;
  std::vector<Arc> ClipArc(const Arc& a, const Unit& accuracy) const;
  // Arc pieces where the circle meets the outline, else the whole circle
  // when it lies inside.
  std::vector<ArcOrCircumference> ClipCircumference(const Circumference& c, const Unit& accuracy) const;
  // One record per inside piece of each edge of q: the piece, and q's edge
  // as the second edge (the first has no state). q must outlive them.
  std::vector<PolyArcIntersection> ClipPolyArc(const PolyArc& q, const Unit& accuracy) const;
  // The inside parts of the horizontal lines y0 + k * scan_step across the
  // polygon's box (grown by a step) within the query box. Throws
  // geom::Exception 2 when more than max_count segments would come back, or
  // when the step is too small to reach the top within max_count lines.
  std::vector<Segment> GetScanLineSegments(double y0, const Unit& scan_step, const Box& query, int max_count) const;
  // An axis-parallel rectangle (also the empty polygon and a horizontal or
  // vertical segment there and back), with its box.
  bool IsBox(Box* out = nullptr) const;

  // Compact function form (PolygonFuncBlock.cpp): per edge the start's x and
  // y, then "h" (the height, curved edges only) and "a" (the centre azimuth in
  // degrees, full circles only); lengths in the unit's terms (SI when null).
  // The writer appends to the item and answers false for an empty polygon;
  // a tolerance > 0 reports gaps between edges larger than it. The reader
  // answers 0, -2 (a coordinate that is not a number) or -1 (fewer than two
  // vertices other than one full circle, an odd coordinate count, or
  // edges that make no polygon), and changes the polygon only on 0.
  bool WriteToFuncPtr(io::CBlock_ptr<io::CBlock_func>& func, const UnitDefinition* unit, double tolerance) const;
  int ReadFromFuncPtr(const io::CBlock_func& func, const UnitDefinition* unit);

  // Dumps with an empty title whatever the dump switch says.
  void Dump() const;

  // Self-intersection removal and offsets (PolygonOffset.cpp).
  // Re-links the pieces of a contour cut at every crossing point (in contour
  // order) into closed loops, appended to `loops`. At a crossing point the
  // loop turns onto the other path; where two paths only touch it goes on
  // along its own. False (and nothing more appended) when a loop cannot be
  // closed. Consumes the list.
  static bool RemoveSelfIntersections(std::list<Arc>& pieces, int count, const PointTree& points,
                                      const Unit& accuracy, std::vector<PolyArc>& loops);
  // MakePolygonsWithHoles_G of the contour.
  PolygonWithHolesCollection MakePolygonsWithHoles(const Unit& accuracy, bool largest_only, bool no_holes,
                                                   bool* changed = nullptr) const;
  // Grown by `by` >= 0 (to the right of a counter-clockwise contour's travel)
  // with the joints of OffsetPolyArc_G. With make_valid the offset contour is
  // cleaned up into the largest region (holes attached unless no_holes);
  // otherwise it is taken as it is. By 0, an empty polygon or a failed offset
  // give the polygon itself; a point gives the disc of radius by. `ok`
  // (when given) is cleared when the offset could not be built, or the
  // clean-up left nothing or could not re-link the contour: the polygon
  // itself that comes back then is no offset. An accuracy finer than the
  // grown region's coordinates carry is raised to their GetEpsilon.
  PolygonWithHoles OffsetOutward(const Unit& by, const Unit& accuracy, bool make_valid, bool no_holes,
                                 int joint_type, double joint_parameter, bool* ok = nullptr) const;
  // Shrunk by `by` >= 0: every region left (no holes), nothing when the
  // polygon is used up; by 0 gives the polygon itself. `ok` (when given) is
  // cleared when the offset could not be built and the polygon itself comes
  // back in its place. The accuracy is raised to GetEpsilon where finer.
  PolygonWithHolesCollection OffsetInward(const Unit& by, const Unit& accuracy, bool make_valid, int joint_type,
                                          double joint_parameter, bool* ok = nullptr) const;
  // Counter-clockwise (or empty), closed, and touching itself, if at all,
  // only at vertices where its two passes do not cross.
  bool IsGood(const Unit& accuracy) const;

private:
  struct Adopt {};
  Polygon(const PolyArc& contour, Adopt) : m_PolyArc(contour) {}
  void Orient(bool orient);

  PolyArc m_PolyArc;
};

inline Box GetBox_G(const Polygon& p) { return p.GetBBox(); }
// While the dump switch is on: the contour under the title, then the area.
void DebugDump_G(const std::wstring& title, const Polygon& polygon);
// The pieces of s (of a) between consecutive cut points, among the given
// points and the ends that lie inside the polygon, whose midpoints are inside;
// zero-length pieces at cut points that bound no inside piece.
std::vector<Segment> ClipSegmentAtPoints_G(const Polygon& polygon, const Segment& s, const std::vector<Point>& points,
                                           const Unit& accuracy);
std::vector<Arc> ClipArcAtPoints_G(const Polygon& polygon, const Arc& a, const std::vector<Point>& points,
                                   const Unit& accuracy);
// The distance from a contour to a polygon (the polygon's distance to it).
Unit GetDistanceTo_G(const PolyArc& contour, const Polygon& polygon, const Unit& cur_distance);
// The shortest connection from a contour to a polygon: the polygon's, run the
// other way (the bound's segment too runs from the contour to the polygon).
DistanceSegment GetDistanceSegmentTo_G(const PolyArc& contour, const Polygon& polygon,
                                       const DistanceSegment& cur_distance);

}  // namespace geom
