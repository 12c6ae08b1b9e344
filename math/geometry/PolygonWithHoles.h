// PolygonWithHoles: the region type of the geometry library, one closed
// outline Polygon from which the hole Polygons of a PolygonCollection are cut
// out.
//
//   PolygonWithHoles ring(Polygon(Circle(c, 12.0)), PolygonCollection());
//   ring.AddHole(Polygon(Circle(c, 8.0)));
//   ring.GetHoleCount();                        // 1
//   ring.ClassifyPoint(c, 1e-9);                // k_NoIntersection: in the hole
//
// A small value type: both members share their data copy-on-write, so copies
// never copy edges. Outline and holes keep the orientation they were given;
// only GetEdges hands out every hole edge reversed (each edge on its own, the
// hole order kept). Nothing checks the invariants (holes inside the outline,
// simple, apart from each other): IsSelfIntersecting tells whether they hold.
//
// Queries treat the region as the inside of the outline less the inside of
// every hole; a point on any contour within the accuracy meets it.
//
// Stored form: the block holds "outline" (a contour block) and "holes" (a
// polygon collection block); both must be there. ReadFromBlock answers 0 or
// -1, ReadFromNamedBlock also 2 for a missing named block, and a failed read
// leaves the value as it was.
#pragma once

#include <string>
#include <vector>

#include "math/geometry/Box.h"
#include "math/geometry/OptionalValue.h"
#include "math/geometry/Point.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonCollection.h"
#include "math/geometry/RegionProbe.h"

namespace geom {

class PolygonWithHoles {
public:
  PolygonWithHoles() = default;
  PolygonWithHoles(const Polygon& outline, const PolygonCollection& holes) : m_Polygon(outline), m_Holes(holes) {}

  // Ignores an empty polygon; the outline must be set first ("!m_Polygon.empty()",
  // after which the hole is added all the same). No containment check.
  void AddHole(const Polygon& hole);
  void SetPolygon(const Polygon& outline) {
    m_Probe.Reset();
    m_Polygon = outline;
  }

  const Polygon& GetPolygon() const { return m_Polygon; }
  const Polygon& GetOutline() const { return m_Polygon; }
  const PolygonCollection& GetHoles() const { return m_Holes; }
  Polygon GetPolygonCopy() const { return m_Polygon; }
  PolygonCollection GetHolesCopy() const { return m_Holes; }
  bool empty() const { return m_Polygon.empty(); }
  bool HasHoles() const { return !m_Holes.empty(); }
  int GetHoleCount() const { return static_cast<int>(m_Holes.size()); }
  int GetVertexCount() const { return m_Polygon.GetVertexCount() + m_Holes.GetVertexCount(); }
  int GetArcEdgeCount() const { return m_Polygon.GetArcEdgeCount() + m_Holes.GetArcEdgeCount(); }
  // The outline's box; kept in the value once KeepBox was called, for as
  // long as the outline is the one it was taken from.
  Box GetBBox() const {
    const auto* kept = m_BoxOutline.GetPolyArc().GetImplementation().m_DataPtr;
    if (kept && kept == m_Polygon.GetPolyArc().GetImplementation().m_DataPtr) return m_Box;
    return m_Polygon.GetBBox();
  }
  // Keeps the outline's box in the value (the set stores do so for their
  // elements, whose boxes every walk asks).
  void KeepBox() {
    m_Box = m_Polygon.GetBBox();
    m_BoxOutline = m_Polygon;
  }
  Unit GetEpsilon() const { return GetBBox().GetEpsilon(); }
  // The point probe this value has built and that serves the accuracy, or
  // null (builds nothing; see RegionProbeSlot). It stays valid until the
  // value is edited or destroyed.
  const RegionProbe* PeekProbe(const Unit& accuracy) const { return m_Probe.Peek(m_Polygon, m_Holes, accuracy); }
  // Checks "!empty()".
  Point GetFirstVertex() const;
  // Outline area minus the holes' areas.
  Area GetArea() const { return m_Polygon.GetArea() - m_Holes.GetArea(); }
  // The outline's edges, then every hole edge reversed on its own.
  std::vector<Arc> GetEdges() const;
  // The outline's vertices, then the holes' (not reversed).
  std::vector<Point> GetVertices() const;

  friend bool operator==(const PolygonWithHoles& a, const PolygonWithHoles& b) {
    return a.m_Polygon == b.m_Polygon && a.m_Holes == b.m_Holes;
  }
  friend bool operator!=(const PolygonWithHoles& a, const PolygonWithHoles& b) { return !(a == b); }
  friend bool operator<(const PolygonWithHoles& a, const PolygonWithHoles& b) {
    if (a.m_Polygon < b.m_Polygon) return true;
    if (b.m_Polygon < a.m_Polygon) return false;
    return a.m_Holes < b.m_Holes;
  }
  bool IsEqualTo(const PolygonWithHoles& o, const Unit& accuracy) const;

  // Transforms of outline and holes; an unchanged copy when nothing changes.
  PolygonWithHoles GetTranslated(const Vector& v) const;
  PolygonWithHoles GetTranslatedInverse(const Vector& v) const { return GetTranslated(-v); }
  PolygonWithHoles GetRotated(const Rotation& r) const;
  PolygonWithHoles GetRotatedInverse(const Rotation& r) const { return GetRotated(Rotation{r.m_Center, -r.m_Angle}); }
  PolygonWithHoles GetScaled(const Scaling& s) const;
  PolygonWithHoles GetTransformed(const Transformation& t) const;
  PolygonWithHoles GetMirrored(const Line& line) const;
  // Checks "c >= k_NullUnit"; step 0 gives a copy.
  PolygonWithHoles GetRounded(const Unit& c) const;

  // Per-contour edits: success when the outline or any hole changed.
  OptionalValue_T<PolygonWithHoles> MergeAdjacentEdges(const Unit& accuracy, const std::vector<Arc>* listed,
                                                       int mode) const;
  OptionalValue_T<PolygonWithHoles> SnapToPoints(const PointTree& tree, const Unit& accuracy) const;
  OptionalValue_T<PolygonWithHoles> SnapToPoints(const RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  OptionalValue_T<PolygonWithHoles> SplitAtPoints(const PointTree& tree, const Unit& accuracy) const;
  OptionalValue_T<PolygonWithHoles> SplitAtPoints(const RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  OptionalValue_T<PolygonWithHoles> SnapAndSplitAtPoints(const RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  OptionalValue_T<PolygonWithHoles> MergeConsecutiveArcs(const Unit& accuracy) const;
  // Edges coinciding with one met before removed (outline and holes), the
  // holes then snapped and split at the outline's edges.
  OptionalValue_T<PolygonWithHoles> CleanUpEdges(const Unit& accuracy) const;

  // Stored form.
  bool WriteItemsToBlock(io::CBlock& block) const;
  bool WriteToBlock(io::CBlock& parent, const AString& name) const;
  int ReadFromBlock(const io::CBlock& block);
  int ReadFromNamedBlock(const io::CBlock& parent, const AString& name);
  // Prints whatever the dump switch says (and restores it).
  void Dump() const;

  // --- Queries (PolygonWithHolesQueries.cpp) ---------------------------------
  // G is Point, Segment, Box, Triangle, Arc, Circle, Circumference,
  // CircleSlice, PolyArc or Polygon (GetRelationTo: not CircleSlice).
  template <class G>
  bool IntersectsWith(const G& g, const Unit& accuracy) const;
  template <class G>
  IntersectionType GetRelationTo(const G& g, const Unit& accuracy) const;
  template <class G>
  Unit GetDistanceTo(const G& g, const Unit& cur_distance) const;
  template <class G>
  DistanceSegment GetDistanceSegmentTo(const G& g, const DistanceSegment& cur_distance) const;
  // 0 outside or in a hole, 2 inside the region, 3 on a contour.
  IntersectionType ClassifyPoint(const Point& p, const Unit& accuracy) const;

  // A line cannot lie in a hole: the outline answers.
  bool IntersectsWith(const Line& l, const Unit& accuracy) const;
  Unit GetDistanceTo(const Line& l, const Unit& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Line& l, const DistanceSegment& cur_distance) const;

  // Checks "accuracy >= base::GetMaxOf_T (GetEpsilon(), pc.GetEpsilon())".
  bool IntersectsWith(const PolygonCollection& pc, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const PolygonCollection& pc, const Unit& accuracy) const;
  Unit GetDistanceTo(const PolygonCollection& pc, const Unit& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const PolygonCollection& pc, const DistanceSegment& cur_distance) const;

  bool IntersectsWith(const PolygonWithHoles& o, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const PolygonWithHoles& o, const Unit& accuracy) const;
  Unit GetDistanceTo(const PolygonWithHoles& o, const Unit& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const PolygonWithHoles& o, const DistanceSegment& cur_distance) const;

  // --- Offsets, repair, validity and crossings (PolygonWithHolesRepair.cpp) ---
  // Grown by `by` >= 0: the grown outline less the holes shrunk by `by` (a
  // hole whose box, grown by the accuracy, is no wider than 2 by closes up).
  // By 0 or an empty value: the value itself. The joint type and parameter go
  // to the polygon offsets unchanged. `ok` (when given) is cleared when one of
  // the polygon offsets could not be built (it stood in with its input).
  PolygonWithHolesCollection OffsetOutward(const Unit& by, const Unit& accuracy, int joint_type,
                                           double joint_parameter, bool* ok = nullptr) const;
  // Shrunk by `by` >= 0: the shrunk outline less the grown holes; empty when
  // 2 by exceeds the smaller side of the box grown by the accuracy. `ok` as
  // for OffsetOutward.
  PolygonWithHolesCollection OffsetInward(const Unit& by, const Unit& accuracy, int joint_type,
                                          double joint_parameter, bool* ok = nullptr) const;
  // Valid polygons with holes covering the region of a possibly
  // self-crossing outline less its possibly self-crossing holes.
  PolygonWithHolesCollection MakePolygonsWithHoles(const Unit& accuracy) const;
  // The outline crosses itself, a hole crosses itself or meets another, or a
  // hole is not strictly inside the outline (touching counts).
  bool IsSelfIntersecting(const Unit& accuracy) const;
  std::vector<Point> GetSelfIntersectionPoints(const Unit& accuracy) const;
  std::vector<Point> GetIntersectionPoints(const PolygonWithHoles& o, const Unit& accuracy) const;
  // The point once when the region meets it.
  std::vector<Point> GetIntersectionPoints(const Point& p, const Unit& accuracy) const;

  // --- Single contours, pieces and clips (PolygonJoin.cpp, PolygonWithHolesBoolean.cpp)
  // The outline with every hole joined through a cut (a pair of coincident
  // straight edges to the nearest point of the hole); the outline itself
  // without holes.
  Polygon ToPolygon() const;
  // --- Booleans (PolygonWithHolesBoolean.cpp) --------------------------------
  // Empty, apart and nested operands are settled from their relation; only
  // crossing ones build the intersection graph. The union first merges the
  // two as a set. The accuracy should be at least both operands' epsilons.
  // A polygon operand is taken as a region without holes.
  PolygonWithHolesCollection Unite(const PolygonWithHoles& other, const Unit& accuracy) const;
  PolygonWithHolesCollection Intersect(const PolygonWithHoles& other, const Unit& accuracy) const;
  // Area in exactly one of the two; an empty operand is left out of the
  // result (X xor empty = {X}).
  PolygonWithHolesCollection SymmetricDifference(const PolygonWithHoles& other, const Unit& accuracy) const;
  // This region less the other.
  PolygonWithHolesCollection Difference(const PolygonWithHoles& other, const Unit& accuracy) const;
  PolygonWithHolesCollection Unite(const Polygon& other, const Unit& accuracy) const;
  PolygonWithHolesCollection Intersect(const Polygon& other, const Unit& accuracy) const;
  PolygonWithHolesCollection SymmetricDifference(const Polygon& other, const Unit& accuracy) const;
  PolygonWithHolesCollection Difference(const Polygon& other, const Unit& accuracy) const;
  // The part inside the box: nothing when apart, this when its box lies
  // inside, otherwise the intersection with the box's rectangle.
  PolygonWithHolesCollection ClipToBox(const Box& box, const Unit& accuracy) const;
  // Hole-free pieces covering the region, cut by horizontal lines through
  // the holes.
  std::vector<Polygon> SplitIntoHolelessPolygons() const;

  // --- Clips, scan lines, discretisation (PolygonWithHolesScanLines.cpp) -----
  // The pieces of the segment inside the region, in order along it (a piece
  // through a hole is cut in two); a zero-length piece marks a touch.
  std::vector<Segment> ClipSegment(const Segment& s, const Unit& accuracy) const;
  std::vector<Segment> ClipLine(const Line& line, const Unit& accuracy) const;
  // The same along an arc (a straight one as its chord); zero-length pieces
  // are arcs of height 0.
  std::vector<Arc> ClipArc(const Arc& a, const Unit& accuracy) const;
  // Arc pieces where the circle crosses a contour; the whole circle when it
  // lies in the region, nothing when it lies apart or around it.
  std::vector<ArcOrCircumference> ClipCircumference(const Circumference& c, const Unit& accuracy) const;
  // One record per inside piece of every edge of q near the region: the
  // piece, and q's edge as the second edge (the first has no state). q must
  // outlive them.
  std::vector<PolyArcIntersection> ClipPolyArc(const PolyArc& q, const Unit& accuracy) const;
  // Horizontal pieces on the lines offset + k scan_step inside the region
  // and the query box. A scan_step <= 0 or max_count <= 0 is reported and
  // gives no lines; more than max_count pieces throw k_LimitExceeded (2).
  std::vector<Segment> GetScanLineSegments(const Unit& offset, const Unit& scan_step, const Box& region,
                                           int max_count) const;
  // The outline's points, then every hole's (reversed); a negative or
  // exceeded count throws k_LimitExceeded (2).
  std::vector<std::vector<Point>> DiscretizeByError(const Unit& error, bool close, int max_count) const;
  std::vector<std::vector<Point>> DiscretizeByAngle(const Angle& step, bool close, int max_count) const;

  Polygon m_Polygon;

private:
  PolygonCollection m_Holes;
  // The flat point probe behind ClassifyPoint once the value is asked often
  // (none in a copy; it checks that the outline is still the one it was
  // built from, since m_Polygon is public). Beside the outline and the holes:
  // a point question reads these three first.
  RegionProbeSlot m_Probe;
  // The box KeepBox took, and the outline it was taken from (shared, so that
  // its data cannot be freed and reused by another outline meanwhile).
  Polygon m_BoxOutline;
  Box m_Box;
};

inline Box GetBox_G(const PolygonWithHoles& p) { return p.GetBBox(); }
// While the dump switch is on: the title, the outline, the holes.
void DebugDump_G(const std::wstring& title, const PolygonWithHoles& pwh);
// Both values gain vertices where they cross (outlines and holes); true and
// both replaced when anything was split, otherwise both unchanged.
bool SplitPolygonsWithHolesAtCrossings_G(PolygonWithHoles& a, PolygonWithHoles& b, const Unit& accuracy);
// The contour with every void (every polygon) joined through a cut, nearest
// first; the vector is a working copy that loses the joined ones. Voids run
// against the contour, polygons in their own direction. An empty vector, or
// a cut point found on no edge, is reported and gives the contour unchanged.
Polygon JoinVoids_G(const Polygon& contour, std::vector<Polygon>& voids);
Polygon JoinPolygons_G(const Polygon& contour, std::vector<Polygon>& polygons);

}  // namespace geom
