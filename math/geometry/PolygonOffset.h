// Turning contours that cross or touch themselves back into clean regions,
// and the outward and inward offsets of polygons built on that.
//
// A contour may cross itself (an offset, a shape drawn carelessly).
// MakePolygonsWithHoles_G gives the region it encloses by the non-zero
// winding rule; for the offsets it re-links the pieces into closed loops
// (Polygon::RemoveSelfIntersections), sorts the loops into outlines
// (counter-clockwise) and holes (clockwise, reversed), keeps the outlines
// and gives each hole to the first outline around it:
//
//   PolygonWithHolesCollection parts = MakePolygonsWithHoles_G(figure_eight, 1e-9, false, false);
//   // both lobes: the region of non-zero winding (the clockwise lobe
//   // winds -1 round its points)
//   MakePolygonsWithHoles_G(figure_eight, 1e-9, true, false);
//   // only the counter-clockwise lobe (an offset's inverted loops are no
//   // region)
//
// MakeGoodPolygonContour_G traces the outer boundary of a closed arc sequence
// that may touch or cross itself: from the lowest-left point it always takes
// the sharpest right turn, so the boundary is walked counter-clockwise.
//
// Loops of |area| below accuracy^2 are dropped (exactly accuracy^2 stays).
// Every walk here is bounded by the number of pieces, so no input hangs.
#pragma once

#include <initializer_list>
#include <vector>

#include "math/geometry/Arc.h"
#include "math/geometry/OptionalValue.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHoles.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {

// The signed reciprocal radius 8h / (4h^2 + c^2) of an arc of height h over a
// chord of length c (positive for clockwise arcs, 0 for straight ones); 0
// when the arc is smaller than the accuracy (a^2 > 4h^2 + c^2).
double GetArcCurvature_G(const Arc& arc, const Unit& accuracy);

// Three arcs that start at one point (checked): whether, turning
// counter-clockwise around that point from the direction of arc1, arc2 comes
// before arc3. Arcs leaving in the same direction (within the accuracy) are
// ordered by their curvature: the more clockwise one lies further clockwise.
bool IsArcInCcwSector_G(const Arc& arc1, const Arc& arc2, const Arc& arc3, const Unit& accuracy);

// The counter-clockwise turn in [0, 2 pi) from the reference azimuth to the
// arc's start direction; the arc must not be a point (checked).
Angle GetStartTurnAngle_G(const Arc& arc, const Azimuth& reference);

// The arc that leaves the lowest-left end point (x, then y) of the set with
// the least counter-clockwise turn from straight down, oriented to start
// there; removed from the set. The set must not be empty (checked).
Arc SelectStartArc_G(std::vector<Arc>& arcs);

// Among the arcs that start at the point (as they are) or end there
// (reversed), the one with the least counter-clockwise turn from the
// reference azimuth (the first of equal ones), removed from the set; failure
// when no arc touches the point.
OptionalValue_T<Arc> SelectNextArc_G(const Point& point, const Azimuth& reference, std::vector<Arc>& arcs);

// The outer boundary of a closed arc sequence that may touch or cross
// itself, counter-clockwise from its lowest-left point. Spikes pointing
// inward are left out.
std::vector<Arc> MakeGoodPolygonContour_G(const std::vector<Arc>& sequence, const Unit& accuracy);

// Loops with |area| >= accuracy^2, in order: counter-clockwise ones to the
// outlines, the others reversed to the holes.
void SplitLoopsByOrientation_G(const std::vector<PolyArc>& loops, const Unit& accuracy,
                               std::vector<Polygon>& outlines, std::vector<Polygon>& holes);

// The outlines as polygons without holes, appended to `out`: with
// `largest_only` the one of greatest area (the first of equal ones),
// otherwise every outline that lies in no other outline, in order.
void MakeOuterPolygons_G(const std::vector<Polygon>& outlines, const Unit& accuracy, bool largest_only,
                         std::vector<PolygonWithHoles>& out);

// Each hole goes to the first polygon whose outline box (grown by 100 x the
// accuracy) holds the hole's box and whose region holds the middle of the
// hole's first edge; a hole that no polygon takes is dropped, or appended to
// `untaken` when given.
void AttachHoles_G(std::vector<PolygonWithHoles>& polygons, const std::vector<Polygon>& holes,
                   const Unit& accuracy, std::vector<Polygon>* untaken = nullptr);

// What a contour stands for in MakeWindingRegion_G: the outline or a hole
// of the shape numbered m_Shape (numbers shared by both operands), which
// belongs to operand m_Operand (0 or 1).
struct WindingShapeContour {
  size_t m_Shape = 0;
  bool m_Hole = false;
  int m_Operand = 0;
  // An outline that holds only the points it winds round positively (an
  // offset's raw contour, whose inverted loops enclose nothing) rather than
  // those it winds round at all.
  bool m_Positive = false;
};

// Which points a region made by MakeWindingRegion_G keeps: bit 2 x (in
// operand 0) + (in operand 1) set. A point lies in an operand when it lies
// in one of the operand's shapes.
enum : unsigned {
  k_KeepFirst = 0b1100,
  k_KeepEither = 0b1110,
  k_KeepBoth = 0b1000,
  k_KeepFirstOnly = 0b0100,
  k_KeepSecondOnly = 0b0010,
  k_KeepExactlyOne = 0b0110
};

// The region of shapes made of closed contours that may cross or touch
// themselves and each other: a point lies in a shape where the shape's
// outline winds round it (winding number not 0) and none of its holes does;
// the region holds the points that `keep` keeps (by default those in some
// shape of operand 0), as valid polygons with holes. The contours are cut at every crossing; pieces that
// run along the same curve count together; a piece bounds the region when
// exactly one side of it (found at a probe beside it) lies in the region,
// and the boundary pieces are linked into loops that never cross:
// counter-clockwise outlines, each clockwise loop a hole of the smallest
// outline around it. Fails (m_Success false) when a probe stays undecided or
// the boundary does not link up.
OptionalValue_T<PolygonWithHolesCollection> MakeWindingRegion_G(const std::vector<PolyArc>& contours,
                                                               const std::vector<WindingShapeContour>& roles,
                                                               const Unit& accuracy, unsigned keep = k_KeepFirst);

// The regions of a closed contour that may cross or touch itself.
//
// With both options off: the region where the contour's winding number is
// not 0 (MakeWindingRegion_G of the one contour). So loops of one
// orientation nested in each other or run along each other count once, and
// a contour run clockwise encloses its region all the same. Should that
// fail, the loops of the re-linked contour below are taken instead.
//
// With `largest_only` or `no_holes` (the offsets): the region where the
// contour's winding number is positive, so an offset's inverted (clockwise)
// loops are no region and the fans of its vanished edges count once; with
// `largest_only` only its polygon of largest outline, with `no_holes` its
// polygons without their holes (and none inside another's outline). Should
// that fail: duplicated edges cleaned up, the contour cut at its
// self-crossings and re-linked into loops, outlines kept (with
// `largest_only` only the largest, otherwise those in no other outline),
// holes attached unless `no_holes`. When the pieces cannot be re-linked,
// the contour itself oriented counter-clockwise.
//
// `changed` tells whether the contour was cut, reversed or a hole came out.
PolygonWithHolesCollection MakePolygonsWithHoles_G(const PolyArc& contour, const Unit& accuracy, bool largest_only,
                                                   bool no_holes, bool* changed = nullptr);

// The accuracy an operation on shapes runs at: the caller's, raised to the
// largest of the shapes' `epsilons` (their numeric noise, GetEpsilon) where
// it is finer. Below that noise the coordinates' roundings, not the
// accuracy, would decide what meets, and the result would change with where
// the shapes lie.
Unit GetAccuracyAboveNoise_G(const Unit& accuracy, std::initializer_list<Unit> epsilons);

}  // namespace geom
