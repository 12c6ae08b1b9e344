// PolygonWithHolesCollection: a set of polygons with holes kept as a sequence
// in a box-indexed balanced tree, shared copy-on-write between copies; the
// result of the Boolean operations, offsets and clips.
//
//   PolygonWithHolesCollection set = a.Unite(b, accuracy);
//   for (const PolygonWithHoles& pwh : set) Use(pwh.GetOutline(), pwh.GetHoles());
//   set.GetArea();                                  // outlines minus holes
//   auto it = set.BeginInBox(query);                // the elements meeting the box
//
// Walks, filter modes and iterator lifetime: AvlCollectionImplementation_T.h
// (a mode-1 walk skips an element when the query box lies inside one of its
// holes). No move operations: an rvalue is copied, sharing the store.
//
// Stored form: the named block holds "polygon_with_holes", which holds one
// "pwh" block (outline and holes) per element in order. ReadFromNamedBlock
// answers 0, 2 (named block missing) or -1 (damaged) and changes nothing
// unless it answers 0.
#pragma once

#include <string>
#include <vector>

#include "math/geometry/PolygonWithHoles.h"

namespace geom {

class PolygonWithHolesCollection;
struct IntersectionSplit;
using AvlPolygonWithHolesCollectionImplementation = AvlCollectionImplementation_T<PolygonWithHoles>;

class PolygonWithHolesCollection : public AvlCollection_T<PolygonWithHoles, PolygonWithHolesCollection> {
public:
  using Base = AvlCollection_T<PolygonWithHoles, PolygonWithHolesCollection>;

  PolygonWithHolesCollection() = default;
  // Empty when the outline is empty.
  explicit PolygonWithHolesCollection(const PolygonWithHoles& pwh);
  // Empty for an empty polygon; otherwise the polygon without holes.
  explicit PolygonWithHolesCollection(const Polygon& polygon);
  // The elements in vector order, taken as they are (empty outlines too).
  explicit PolygonWithHolesCollection(const std::vector<PolygonWithHoles>& elements) : Base(elements) {}
  // Every polygon as an element without holes, in walk order.
  explicit PolygonWithHolesCollection(const PolygonCollection& polygons);
  // The outlines as elements, each hole added to the innermost outline that
  // holds it; a hole inside no outline is reported ("i != ret.end()") and
  // dropped.
  PolygonWithHolesCollection(const std::vector<Polygon>& outlines, const std::vector<Polygon>& holes);

  // Appends after the last element; checks "!new_polygon.empty()" (the
  // element is added all the same). Always true.
  bool AddPolygonWithHoles(const PolygonWithHoles& new_polygon);
  // Replaces the element under `it`, which keeps its place; the collection
  // must be the unique owner and `it` one of its own iterators. True.
  bool ModifyPolygonWithHoles(const Iterator& it, const PolygonWithHoles& new_poly);

  const PolygonWithHoles& front() const { return *begin(); }
  int GetVertexCount() const;
  int GetArcEdgeCount() const;
  int GetHoleCount() const;
  Area GetArea() const;
  Point GetFirstVertex() const;
  std::vector<PolygonWithHoles> GetPolygonsWithHoles() const { return GetElements(); }
  std::vector<Point> GetVertices() const;
  // Every element's GetEdges (holes reversed), in element order.
  std::vector<Arc> GetEdges() const;

  // Element-wise transforms; an unchanged copy sharing the store when the
  // transform changes nothing.
  PolygonWithHolesCollection GetTranslated(const Vector& v) const;
  PolygonWithHolesCollection GetRotated(const Rotation& r) const;
  // The inverse forms: translated by -v, rotated by the negated angle about
  // the same centre.
  PolygonWithHolesCollection GetTranslatedInverse(const Vector& v) const { return GetTranslated(-v); }
  PolygonWithHolesCollection GetRotatedInverse(const Rotation& r) const {
    return GetRotated(Rotation{r.m_Center, -r.m_Angle});
  }
  PolygonWithHolesCollection GetScaled(const Scaling& s) const;
  PolygonWithHolesCollection GetTransformed(const Transformation& t) const;
  PolygonWithHolesCollection GetMirrored(const Line& line) const;
  PolygonWithHolesCollection GetRounded(const Unit& c) const;

  // Stored form and dump.
  bool WriteToBlock(io::CBlock& parent, const AString& name) const;
  bool WriteItemsToBlock(io::CBlock& block) const;
  int ReadFromNamedBlock(const io::CBlock& parent, const AString& name);
  int ReadFromBlock(const io::CBlock& block);
  // Prints every element whatever the dump switch says (and restores it).
  void Dump(const AString& title) const;
  void Dump() const { Dump(L"anonymous"); }

  // One contour joining the single contours of all elements (an empty
  // polygon for an empty collection).
  Polygon ToPolygon() const;
  // The hole-free pieces of every element, element after element.
  std::vector<Polygon> SplitIntoHolelessPolygons() const;
  // Success with the outlines when no element has holes.
  OptionalValue_T<PolygonCollection> GetHolelessOutlines() const;
  // The part inside the box: empty for an empty box or one apart from the
  // set, this set when its box lies inside, otherwise the intersection with
  // the box's rectangle (PolygonWithHolesCollectionBoolean.cpp).
  PolygonWithHolesCollection ClipToBox(const Box& box, const Unit& accuracy) const;

  // Pieces of a curve inside the set, ordered along it (circles: element
  // after element). A set whose elements overlap is made valid first, so
  // that no piece comes twice (PolygonWithHolesScanLines.cpp).
  std::vector<Segment> ClipSegment(const Segment& s, const Unit& accuracy) const;
  std::vector<Segment> ClipLine(const Line& line, const Unit& accuracy) const;
  std::vector<Arc> ClipArc(const Arc& a, const Unit& accuracy) const;
  std::vector<ArcOrCircumference> ClipCircumference(const Circumference& c, const Unit& accuracy) const;
  // Scan-line pieces of every element, element after element, within one
  // max_count (PolygonWithHolesScanLines.cpp).
  std::vector<Segment> GetScanLineSegments(const Unit& offset, const Unit& scan_step, const Box& region,
                                           int max_count) const;

  // --- Element-wise edits (PolygonWithHolesCollectionEdits.cpp) ---------------
  // Success when any element changed; otherwise this set unchanged.
  OptionalValue_T<PolygonWithHolesCollection> MergeConsecutiveArcs(const Unit& accuracy) const;
  OptionalValue_T<PolygonWithHolesCollection> SnapToPoints(const PointTree& tree, const Unit& accuracy) const;
  OptionalValue_T<PolygonWithHolesCollection> SplitAtPoints(const PointTree& tree, const Unit& accuracy) const;
  OptionalValue_T<PolygonWithHolesCollection> SnapToPoints(const RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  OptionalValue_T<PolygonWithHolesCollection> SplitAtPoints(const RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  OptionalValue_T<PolygonWithHolesCollection> SnapAndSplitAtPoints(const RangeAvlTree<Arc>& tree,
                                                                   const Unit& accuracy) const;
  OptionalValue_T<PolygonWithHolesCollection> MergeAdjacentEdges(const Unit& accuracy, const std::vector<Arc>* listed,
                                                                 int mode) const;
  // Whether any point (any arc) of the tree meets an element; the snapping
  // and splitting edits ask first and leave the set alone when not.
  bool IntersectsWithAnyPoint(const PointTree& tree, const Unit& accuracy) const;
  bool IntersectsWithAnyArc(const RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  // Each element cleaned, then snapped and split against the edges of the
  // elements before it.
  OptionalValue_T<PolygonWithHolesCollection> CleanUpEdges(const Unit& accuracy) const;
  // Every contour's self-crossings and the crossings of every two elements
  // (outlines and holes), sorted, without duplicates, coincident ones merged.
  std::vector<Point> GetIntersectionPoints(const Unit& accuracy) const;

  // --- Booleans and merging (PolygonWithHolesCollectionBoolean.cpp) ----------
  // Elements of a set are taken to lie apart from each other (Merge and
  // MakePolygonsWithHoles make them so). Only the elements that meet the
  // other operand reach an intersection graph; the others are copied.
  // The elements that meet `other` and those that do not (each list only
  // when asked for; one flag must be set: "add_intersecting || add_non_intersecting").
  IntersectionSplit SplitByIntersection(const PolygonWithHolesCollection& other, bool add_intersecting, bool add_non_intersecting,
                            const Unit& accuracy) const;

  PolygonWithHolesCollection Unite(const PolygonWithHolesCollection& other, const Unit& accuracy) const;
  PolygonWithHolesCollection Intersect(const PolygonWithHolesCollection& other, const Unit& accuracy) const;
  PolygonWithHolesCollection SymmetricDifference(const PolygonWithHolesCollection& other, const Unit& accuracy) const;
  PolygonWithHolesCollection Difference(const PolygonWithHolesCollection& other, const Unit& accuracy) const;
  PolygonWithHolesCollection Unite(const PolygonWithHoles& other, const Unit& accuracy) const;
  PolygonWithHolesCollection Intersect(const PolygonWithHoles& other, const Unit& accuracy) const;
  PolygonWithHolesCollection SymmetricDifference(const PolygonWithHoles& other, const Unit& accuracy) const;
  PolygonWithHolesCollection Difference(const PolygonWithHoles& other, const Unit& accuracy) const;
  PolygonWithHolesCollection Unite(const Polygon& other, const Unit& accuracy) const;
  PolygonWithHolesCollection Intersect(const Polygon& other, const Unit& accuracy) const;
  PolygonWithHolesCollection SymmetricDifference(const Polygon& other, const Unit& accuracy) const;
  PolygonWithHolesCollection Difference(const Polygon& other, const Unit& accuracy) const;
  // A polygon set operand is united first (its polygons may overlap).
  PolygonWithHolesCollection Unite(const PolygonCollection& other, const Unit& accuracy) const;
  PolygonWithHolesCollection Intersect(const PolygonCollection& other, const Unit& accuracy) const;
  PolygonWithHolesCollection SymmetricDifference(const PolygonCollection& other, const Unit& accuracy) const;
  PolygonWithHolesCollection Difference(const PolygonCollection& other, const Unit& accuracy) const;

  // Every element of other added as it is (no merging); built on the larger.
  void Append(const PolygonWithHolesCollection& other);
  using Base::Append;
  // The union of all non-empty elements (overlapping ones allowed); a large
  // set is merged in one single-set graph (Merge), so that it costs no
  // pairwise union per element; a few are united by halves, down to pairs.
  PolygonWithHolesCollection UniteEach(const PolygonWithHolesCollection& other, const Unit& accuracy) const;
  PolygonWithHolesCollection UniteEach(const std::vector<PolygonWithHoles>& other, const Unit& accuracy) const;
  PolygonWithHolesCollection UnitePolygons(const PolygonCollection& polygons, const Unit& accuracy) const;
  PolygonWithHolesCollection UnitePolygons(const std::vector<Polygon>& polygons, const Unit& accuracy) const;
  // The part common to all non-empty elements.
  PolygonWithHolesCollection IntersectAll(const PolygonWithHolesCollection& other, const Unit& accuracy) const;
  PolygonWithHolesCollection IntersectAll(const std::vector<PolygonWithHoles>& other, const Unit& accuracy) const;
  // The part common to all polygons; empty when they do not overlap at all.
  PolygonWithHolesCollection GetPolygonsOverlap(const PolygonCollection& polygons, const Unit& accuracy) const;
  PolygonWithHolesCollection GetPolygonsOverlap(const std::vector<Polygon>& polygons, const Unit& accuracy) const;
  // This set with overlapping elements fused (the single-set graph).
  PolygonWithHolesCollection Merge(const Unit& accuracy) const;
  // An element crosses itself or two elements meet.
  bool IsSelfIntersecting(const Unit& accuracy) const;
  // Every element made valid on its own, then all pieces united: elements
  // that cross or touch each other become one valid region each.
  PolygonWithHolesCollection MakePolygonsWithHoles(const Unit& accuracy) const;
  // Vertices added where elements and q cross (outlines and holes), in both;
  // true when anything was split (this set replaced only then).
  bool SplitAtCrossings(PolygonWithHoles& q, const Unit& accuracy);
  // The same between two sets; both replaced only when anything was split.
  bool SplitAtCrossings(PolygonWithHolesCollection& other, const Unit& accuracy);

  // --- Queries (PolygonWithHolesCollectionQueries.cpp) -----------------------
  // G for the intersection and distance families: Point, Segment, Line, Box,
  // Triangle, Arc, Circle, Circumference, CircleSlice, PolyArc, Polygon or
  // PolygonWithHoles; for GetRelationTo: Point, Box, Arc, Circumference,
  // PolyArc, Polygon, PolygonCollection or PolygonWithHoles (which checks
  // "accuracy >= pc.GetEpsilon() * 0.999").
  template <class G>
  bool IntersectsWith(const G& g, const Unit& accuracy) const;
  template <class G>
  DistanceSegment GetDistanceSegmentTo(const G& g, const DistanceSegment& cur_distance) const;
  template <class G>
  Unit GetDistanceTo(const G& g, const Unit& cur_distance) const;
  template <class G>
  IntersectionType GetRelationTo(const G& g, const Unit& accuracy) const;

  bool IntersectsWith(const PolygonWithHolesCollection& o, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const PolygonWithHolesCollection& o, const Unit& accuracy) const;
  Unit GetDistanceTo(const PolygonWithHolesCollection& o, const Unit& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const PolygonWithHolesCollection& o,
                                       const DistanceSegment& cur_distance) const;

  // The element nearest to the point (the first of equally near ones).
  Iterator FindNearest(const Point& p) const;
  Point GetNearestPointTo(const Point& p) const;
  // The first element meeting the point (walked over the point's own box).
  Iterator FindPolygonWithHolesContaining(const Point& p, const Unit& accuracy) const;
  // The innermost element whose outline holds the polygon, or end(). With
  // boxes_only the outline boxes grown by 100 x eps decide (eps of the union
  // of this box and the polygon's box); otherwise the outline's relation to
  // the polygon within eps must be k_OtherInsideThis too. Of nested
  // candidates the one whose box lies within the other's wins; among equal
  // boxes the later one.
  Iterator FindInnermostContaining(const Polygon& polygon, bool boxes_only) const;
  // 0 outside every element but the one under `except` (holes are outside),
  // 2 strictly inside one, 3 on a contour and inside none.
  int ClassifyPointExcept(Iterator except, const Point& p, const Unit& accuracy) const;
  std::vector<Point> GetIntersectionPoints(const Point& p, const Unit& accuracy) const;
};

inline Box GetBox_G(const PolygonWithHolesCollection& c) { return c.GetBBox(); }

// The two parts of a set split by another operand.
struct IntersectionSplit {
  PolygonWithHolesCollection m_NonIntersecting;  // elements meeting nothing of the other operand
  PolygonWithHolesCollection m_Intersecting;     // elements meeting it
};

}  // namespace geom
