// PolygonCollection: a set of polygons kept as a sequence in a box-indexed
// balanced tree, shared copy-on-write between copies. The holes of a
// PolygonWithHoles are one.
//
//   PolygonCollection pc(std::vector<Polygon>{a, b});     // built balanced, in order
//   pc.AddPolygon(c);                                     // appended after b
//   for (auto it = pc.BeginInBox(query); it != pc.end(); ++it) Use(*it);   // those meeting the box
//   pc.GetRelationTo(Point(1, 1), 1e-9);                  // k_OtherInsideThis inside one polygon
//
// Walks, filter modes and iterator lifetime: AvlCollectionImplementation_T.h.
// The collection has no move operations (an rvalue is copied, sharing the
// store), so an iterator's collection identity survives a return by value of
// a copy. Read-only operations never copy the store; AddPolygon and
// ModifyPolygon write into a private store (MakeUnique first, then take the
// iterator that ModifyPolygon is given).
//
// Stored form: a block of the given name holding "polygons", which holds one
// "polygon" contour block per polygon in order. The reader answers 0, or -1
// (named block or "polygons" missing, an item that is not a "polygon" block,
// a bad contour) and then leaves the collection as it was.
#pragma once

#include <vector>

#include "math/geometry/AvlCollectionImplementation_T.h"
#include "math/geometry/OptionalValue.h"
#include "math/geometry/Polygon.h"

namespace geom {

class PolygonCollection;
using AvlPolygonCollectionImplementation = AvlCollectionImplementation_T<Polygon>;

class PolygonCollection : public AvlCollection_T<Polygon, PolygonCollection> {
public:
  using Base = AvlCollection_T<Polygon, PolygonCollection>;

  PolygonCollection() = default;
  // An empty vector gives the empty collection (no store). Polygons are
  // taken as they are, empty ones too.
  explicit PolygonCollection(const std::vector<Polygon>& polygons) : Base(polygons) {}
  explicit PolygonCollection(const Polygon& polygon) : Base(std::vector<Polygon>{polygon}) {}

  // Appends after the last polygon; checks "!new_polygon.empty()" and adds it
  // all the same.
  void AddPolygon(const Polygon& new_polygon);
  // Replaces the polygon under `it`, which keeps its place; the boxes follow
  // at once. The collection must be the unique owner and `it` one of its own
  // iterators taken after MakeUnique.
  void ModifyPolygon(const Iterator& it, const Polygon& new_poly);
  // A copy with the polygon appended.
  PolygonCollection GetWith(const Polygon& polygon) const {
    PolygonCollection ret(*this);
    ret.AddPolygon(polygon);
    return ret;
  }

  int GetVertexCount() const;
  int GetArcEdgeCount() const;
  Area GetArea() const;
  Point GetFirstVertex() const;
  std::vector<Polygon> GetPolygons() const { return GetElements(); }
  std::vector<Point> GetVertices() const;
  std::vector<Arc> GetEdges() const;

  // Fewer polygons first, then the box, then the first differing pair.
  friend bool operator<(const PolygonCollection& a, const PolygonCollection& b);

  // Stored form.
  bool WriteToBlock(io::CBlock& parent, const AString& name) const;
  int ReadFromNamedBlock(const io::CBlock& parent, const AString& name);

  // --- Queries (PolygonCollectionQueries.cpp) ---------------------------------
  // G is Point, Segment, Line, Box, Triangle, Arc, Circle, Circumference,
  // CircleSlice, PolyArc or Polygon (GetRelationTo: not Line). Mode-1 walks
  // over the shape's box grown by the accuracy or the current bound; the
  // distance walks narrow their box as the bound falls and stop at 0.
  template <class G>
  bool IntersectsWith(const G& g, const Unit& accuracy) const;
  template <class G>
  DistanceSegment GetDistanceSegmentTo(const G& g, const DistanceSegment& cur_distance) const;
  template <class G>
  Unit GetDistanceTo(const G& g, const Unit& cur_distance) const;
  // k_OtherInsideThis: g inside one polygon; k_ThisInsideOther: every polygon
  // inside g; k_Intersecting: crossing, or only some polygons inside g.
  template <class G>
  IntersectionType GetRelationTo(const G& g, const Unit& accuracy) const;

  bool IntersectsWith(const PolygonCollection& o, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const PolygonCollection& o, const Unit& accuracy) const;
  Unit GetDistanceTo(const PolygonCollection& o, const Unit& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const PolygonCollection& o, const DistanceSegment& cur_distance) const;

  // The polygon nearest to the point (the first of equally near ones).
  Iterator FindNearest(const Point& p) const;
  // The collection's point nearest to p.
  Point GetNearestPointTo(const Point& p) const;
  // The first polygon holding the point within the accuracy, or end().
  Iterator FindPolygonContaining(const Point& p, const Unit& accuracy) const;
  // 0 outside every polygon but the one under `except`, 2 strictly inside
  // one, 3 on a contour and inside none.
  int ClassifyPointExcept(Iterator except, const Point& p, const Unit& accuracy) const;
  // Crossings with another collection's contours, sorted without duplicates.
  std::vector<Point> GetIntersectionPoints(const PolygonCollection& o, const Unit& accuracy) const;
  // Crossings of the contours with themselves and each other.
  std::vector<Point> GetIntersectionPoints(const Unit& accuracy) const;
  // The point once when the collection meets it.
  std::vector<Point> GetIntersectionPoints(const Point& p, const Unit& accuracy) const;
  // A contour crosses itself or two polygons meet; checks "accuracy >= GetEpsilon()".
  bool IsSelfIntersecting(const Unit& accuracy) const;

  // --- Derived collections (PolygonCollectionDerived.cpp) --------------------
  // Transforms: an unchanged copy (sharing the store) when nothing changes.
  PolygonCollection GetTranslated(const Vector& v) const;
  PolygonCollection GetTranslatedInverse(const Vector& v) const { return GetTranslated(-v); }
  PolygonCollection GetRotated(const Rotation& r) const;
  PolygonCollection GetRotatedInverse(const Rotation& r) const {
    return GetRotated(Rotation{r.m_Center, -r.m_Angle});
  }
  PolygonCollection GetScaled(const Scaling& s) const;
  PolygonCollection GetTransformed(const Transformation& t) const;
  PolygonCollection GetMirrored(const Line& line) const;
  PolygonCollection GetRounded(const Unit& c) const;

  // Pieces of a curve inside the collection, ordered along it (circles:
  // polygon after polygon). Overlapping polygons give overlapping pieces.
  std::vector<Segment> ClipSegment(const Segment& s, const Unit& accuracy) const;
  std::vector<Segment> ClipLine(const Line& line, const Unit& accuracy) const;
  std::vector<Arc> ClipArc(const Arc& arc, const Unit& accuracy) const;
  std::vector<ArcOrCircumference> ClipCircumference(const Circumference& c, const Unit& accuracy) const;

  // Vertices added where the polygons cross the polygon (the collection's
  // polygons are replaced only when something was split; p keeps its splits).
  bool SplitAtCrossings(Polygon& p, const Unit& accuracy);
  bool SplitAtCrossings(PolygonCollection& o, const Unit& accuracy);

  // Repairs, polygon by polygon; success when any polygon changed.
  OptionalValue_T<PolygonCollection> MergeAdjacentEdges(const Unit& accuracy, const std::vector<Arc>* listed,
                                                        int mode) const;
  OptionalValue_T<PolygonCollection> SnapToPoints(const PointTree& tree, const Unit& accuracy) const;
  OptionalValue_T<PolygonCollection> SplitAtPoints(const PointTree& tree, const Unit& accuracy) const;
  OptionalValue_T<PolygonCollection> SnapToPoints(const RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  OptionalValue_T<PolygonCollection> SplitAtPoints(const RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  OptionalValue_T<PolygonCollection> SnapAndSplitAtPoints(const RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  // Each polygon cleaned, then snapped and split against the edges of the
  // polygons before it.
  OptionalValue_T<PolygonCollection> CleanUpEdges(const Unit& accuracy) const;
  OptionalValue_T<PolygonCollection> MergeConsecutiveArcs(const Unit& accuracy) const;

  // The union of all polygons as regions that do not overlap (the single-set
  // graph; PolygonWithHolesCollectionBoolean.cpp).
  PolygonWithHolesCollection Merge(const Unit& accuracy) const;
};

inline Box GetBox_G(const PolygonCollection& pc) { return pc.GetBBox(); }

}  // namespace geom
