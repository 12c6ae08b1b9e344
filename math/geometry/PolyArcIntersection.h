// Where contours meet: intersection records, splitting at crossings, and the
// validity test of polygon outlines.
//
// A record names the common part of a contour with another shape (a point
// arc for a touch or a crossing, an arc or segment for an overlap) and the
// edge that holds it; against another contour also the other contour's edge.
//
//   const PolyArc eight(k_Closed, std::vector<Point>{{0, 0}, {2, 2}, {2, 0}, {0, 2}});
//   auto records = eight.GetSelfIntersections(1e-9);   // one: the point (1, 1)
//   GetIntersectionPoints_G(records);                   // {(1, 1)}
//   eight.IsSelfIntersecting(1e-9);                     // true
//   IsGoodPolygonContour_G(eight, 1e-9);                // false: one lobe runs clockwise
//
// Splitting comes in two kinds. In place (PolyArc::SplitAtSelfIntersections,
// SplitAtMutualIntersections_G) a contour stays one contour and only gains
// vertices where it meets itself or the other. Into pieces
// (PolyArc::SplitAtSelfCrossings, SplitPolyArcsMutually_G and the list forms)
// contours are cut into open pieces at those points; JoinPolyArcs_G stitches
// such pieces back into contours through PolyArcGraph.
//
// The records hold edge iterators into the contours they came from: those
// contours must outlive them.
#pragma once

#include <map>
#include <vector>

#include "math/geometry/PolyArc.h"

namespace geom {

struct PolyArcIntersection {
  PolyArcIntersection() = default;
  PolyArcIntersection(const Arc& arc, bool same_orientation, const PolyArc::EdgeIterator& edge,
                      const PolyArc::EdgeIterator& other_edge)
      : m_Arc(arc), m_SameOrientation(same_orientation), m_Edge(edge), m_OtherEdge(other_edge) {}

  // The record with the two contours' roles exchanged: the edges swap and
  // the piece is reversed when the edges run opposite ways.
  PolyArcIntersection GetSwapped() const {
    return PolyArcIntersection(m_SameOrientation ? m_Arc : m_Arc.GetReversed(), m_SameOrientation, m_OtherEdge,
                               m_Edge);
  }

  Arc m_Arc;                          // the common part
  bool m_SameOrientation = true;      // the two edges run the same way (true against one primitive)
  PolyArc::EdgeIterator m_Edge;       // the edge of the first contour
  PolyArc::EdgeIterator m_OtherEdge;  // the edge of the other contour; no state against one primitive
};

// Cut points per edge, ordered by the edges' positions in their contour.
using SplitPointMap = std::map<PolyArc::EdgeIterator, std::vector<Point>>;

// The start and end of every record's piece, sorted, exact duplicates gone.
std::vector<Point> GetIntersectionPoints_G(const std::vector<PolyArcIntersection>& records);

// Splitting at crossings.
// Cut points of each record's piece: for m_Edge into `first`, for m_OtherEdge
// into `first` too with one_map, else into `second`. Without keep_end_points
// a point equal to an end of its edge is left out.
void MakeSplitPointMaps_G(const std::vector<PolyArcIntersection>& records, bool one_map, SplitPointMap& first,
                          SplitPointMap& second, bool keep_end_points);
// Both contours cut into open pieces where they meet (appended to the
// outputs); false, appending each contour whole, when they do not meet.
bool SplitPolyArcsMutually_G(const PolyArc& c1, const PolyArc& c2, const Unit& accuracy, std::vector<PolyArc>& out1,
                             std::vector<PolyArc>& out2);
// Every contour of each list cut where it meets contours of the other list;
// the outputs are replaced (copies of the inputs when nothing was cut).
bool SplitPolyArcListsMutually_G(const std::vector<PolyArc>& list1, const std::vector<PolyArc>& list2,
                                 const Unit& accuracy, std::vector<PolyArc>& out1, std::vector<PolyArc>& out2);
// Every contour cut at its own crossings and where it meets the others. The
// output is replaced: each input contour in order (an empty closed contour in
// the place of one that was cut), then the pieces of the cut ones.
bool SplitPolyArcList_G(const std::vector<PolyArc>& contours, const Unit& accuracy, std::vector<PolyArc>& out);
// The contours cut at all crossings and the pieces joined again where their
// ends meet within the accuracy (PolyArcGraph). The output is replaced; it
// may hold empty contours in the places of absorbed pieces.
bool JoinPolyArcs_G(const std::vector<PolyArc>& contours, const Unit& accuracy, std::vector<PolyArc>& out);

// Validity of polygon outlines.
// Whether every sector around `point` between consecutive edge directions is
// covered once or not at all (winding count 0 or 1).
bool IsSimpleTouchingPoint_G(const Point& point, const PolyArc& contour, const Unit& accuracy);

}  // namespace geom
