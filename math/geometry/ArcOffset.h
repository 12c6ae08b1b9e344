// Offsets of arc-edged shapes and thick lines.
//
// Offsetting moves every edge of a contour (or of an open centre line)
// sideways by a distance, to the right of travel for a positive distance, so a
// counter-clockwise contour grows, and joins the moved pieces again into one
// arc sequence. Where neighbouring pieces cross they are cut at the crossing;
// where they separate (an outer corner) a joint fills the gap:
//
//   internal joint type   corner                                 parameter
//   0                     tangent arc (a round join at a corner) none
//   1                     bevel: one straight arc                none
//   2                     mitre, cut off beyond the limit D      D (0: bevel, < 0: unlimited)
//   3                     chamfer across the mitre corner        factor x
//
//   std::vector<Arc> grown;
//   OffsetPolyArc_G(contour, 0.5, 1e-9, 0, 0.0, grown);   // round corners
//
// Thick lines: the closed counter-clockwise outline around an open centre line
// of a width, with caps (0 flat, 1 square: half the width longer, 2 round:
// the disc round the end)
// and joints (public types 0 mitre, 1 chamfer, 3 round; 2 does not exist):
//
//   Polygon trace;
//   ComputeThickLinePolygonFast_G(centre_line, 0.2, 1e-9, 0, 2, trace);
//
// Also the tapered thick arc (ThickArc), its polygon with holes (a band that
// closes on itself is a ring), and the thick circle.
//
// Empty input gives false; the output polygon is then empty and output
// vectors are left as they were. Invalid joint types and cap styles are
// reported through the assertion service and treated as 0. Distances, widths
// and accuracies of any sign give a result or false, never a hang.
#pragma once

#include <utility>
#include <vector>

#include "math/geometry/Arc.h"
#include "math/geometry/Circumference.h"
#include "math/geometry/OptionalValue.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHoles.h"
#include "math/geometry/Segment.h"

namespace geom {

class PolyArc;

// The closed contour offset by `distance`; out receives the closed offset
// sequence. False for an empty contour, a distance of exactly 0, or when every
// edge vanished (an arc whose radius would not stay above the accuracy). An
// arc moved past its centre is kept as the fan of its normals beyond the
// centre, wound with the arc's turn (added where the contour grows, taken
// away where it shrinks); pieces that do not meet at an inner corner are
// joined through the corner. The offset's region is where the sequence winds
// positively (for a growing contour, where it winds at all).
bool OffsetPolyArc_G(const PolyArc& contour, const Unit& distance, const Unit& accuracy, int joint_type,
                     double joint_parameter, std::vector<Arc>& out);
// Joins consecutive offset pieces into one open or closed sequence in `out`.
bool JoinOffsetArcs_G(const std::vector<Arc>& pieces, const Unit& distance, const Unit& accuracy, int open_closed,
                      int joint_type, double joint_parameter, std::vector<Arc>& out);
// The two consecutive pieces cut at their meeting point; failure when they do
// not meet, with `needs_joint` set where they separate at an outer corner.
OptionalValue_T<std::pair<Arc, Arc>> TrimOffsetArcPair_G(const std::pair<Arc, Arc>& arcs, const Unit& distance,
                                                         const Unit& accuracy, bool& needs_joint);
// The joint from the first piece's end to the second's start (empty when they
// meet exactly); any other type reports "There is something to do here!".
std::vector<Arc> ComputeJointArcs_G(int joint_type, const Unit& distance, double joint_parameter,
                                    const std::pair<Arc, Arc>& arcs, const Unit& accuracy);
// One to three straight arcs: the mitre (limit < 0: unlimited, 0: bevel),
// cut off at the limit distance from the corner.
std::vector<Arc> ComputeMitreJointArcs_G(const Unit& accuracy, const std::pair<Arc, Arc>& arcs, const Unit& distance,
                                         const Unit& limit);
// The chamfer across the mitre corner of two straight pieces, its legs `factor`
// times the mitre size; the plain bevel where it does not fit or would cut
// inside the bevel. The joint runs along the mitre's legs to the cut.
Segment ComputeChamferJointSegment_G(const std::pair<Arc, Arc>& arcs, const Unit& distance, double factor,
                                     const Unit& accuracy);
// Straight gap arcs (at the indices) that cross the second arc before or after
// them are folded away: the arcs between become one straight arc and the
// crossing ones point arcs, for the simplification that follows to remove.
void RepairGapSegments_G(std::vector<Arc>& arcs, const std::vector<size_t>& gap_indices, const Unit& accuracy,
                         int open_closed);
// The cap at the start of a line whose first arc is `arc`, from its left side
// to its right side (none for width 0). The end cap is the start cap of the
// last arc reversed.
void ComputeCapArcs_G(const Unit& width, const Arc& arc, std::vector<Arc>& out, int cap_style);
// The fillet of the joint a1 -> a2, tried from the preferred radius down to the
// minimum: status 1 and the arcs replacing a1 and a2, or status 0 with a1, a2.
std::pair<int, std::vector<Arc>> FilletArcJoint_G(const Arc& a1, const Arc& a2, const Unit& preferred_radius,
                                                  const Unit& min_radius);
// The sequence with fillets at its joints; a closed result begins at the
// middle of the first arc.
std::vector<Arc> FilletArcSequence_G(const std::vector<Arc>& arcs, const Unit& preferred_radius,
                                     const Unit& min_radius, int open_closed);
// One side of a thick line: side 0 the right side from start to end, side 1
// the left side from end to start. Width 0 gives the centre line itself. An
// arc tighter than half the width is kept on the side it consumes as the arc
// past its centre, wound over the sector there (between two round joints,
// whose discs hold that sector, as its chord).
bool ComputeThickLineSide_G(const std::vector<Arc>& center_line, const Unit& width, int joint_type,
                            double joint_parameter, const Unit& accuracy, int side, std::vector<Arc>& out);
// The closed outline around the open centre line (internal joint type).
void ComputeThickLineOutline_G(const std::vector<Arc>& center_line, const Unit& width, int cap_style, int joint_type,
                               double joint_parameter, const Unit& accuracy, std::vector<Arc>& out);
bool ComputeThickLineArcs_G(const std::vector<Arc>& center_line, const Unit& width, const Unit& accuracy,
                            int joint_type, int cap_style, std::vector<Arc>& out);
// The thick line as a counter-clockwise polygon (public joint type).
bool ComputeThickLinePolygonFast_G(const std::vector<Arc>& center_line, const Unit& width, const Unit& accuracy,
                                   int joint_type, int cap_style, Polygon& out);
// A band of width w on the right side of the arc: end type 0 flat ends, 1 and
// 2 ends extended by w (square, round corners). The outline runs
// counter-clockwise and does not cross itself: on the concave side a band
// wider than the radius reaches past the centre into the opposite sector
// (with flat ends the two touch at the centre up to half a circle; square
// and round ends, which reach past the centre too, fill round it); ends that
// overlap each other or the band give the outline of the united region, a
// ring's hole joined to it by a cut along the radius through the arc's
// middle.
bool ComputeOneSidedThickArc_G(const Arc& arc, const Unit& width, const Unit& accuracy, int end_type,
                               std::vector<Arc>& out);

// A tapered thick arc around a counter-clockwise centre arc: start cap (inner
// to outer start), outside edge, end cap (outer to inner end), inside edge.
// A cap flag of 1 (or a half width within the accuracy) makes that cap flat.
// Each side runs between the two end widths: it leaves the narrower end
// square to the radius there and takes the short way to the wider end
// (straight where that arc would turn back before reaching it). Past
// half a circle with two widths each side is two arcs that meet at the mean
// width over the centre arc's middle (m_OutsideEdge then m_OutsideEdgeRest,
// m_InsideEdge then m_InsideEdgeRest); otherwise the rests are points.
class ThickArc {
public:
  ThickArc(const Arc& center_arc, const Unit& start_width, int start_cap, const Unit& end_width, int end_cap,
           const Unit& accuracy);
  // The closed sequence of the edges, leaving out caps and inside edges that
  // are points.
  std::vector<Arc> GetEdges() const;
  // The outside edge from the outer start to the outer end, one or two arcs.
  std::vector<Arc> GetOutsideEdges() const;
  // The inside edge from the inner end to the inner start: none when it is a
  // point, else one or two arcs.
  std::vector<Arc> GetInsideEdges() const;
  // The polygon of the edges; failure with an empty polygon when they do not
  // make one.
  OptionalValue_T<Polygon> ToPolygon() const;

  Arc m_StartCap;
  Arc m_OutsideEdge;
  Arc m_EndCap;
  Arc m_InsideEdge;
  Arc m_OutsideEdgeRest;
  Arc m_InsideEdgeRest;
};

// The thick arc as a polygon with holes: a band that closes on itself (its
// caps overlap) becomes a ring; a thick full circle the ring of
// GetThickCircumferencePolygon_G.
PolygonWithHoles GetThickArcPolygonWithHoles_G(const Arc& arc, const Unit& start_width, int start_cap,
                                               const Unit& end_width, int end_cap, const Unit& accuracy);
// The circle drawn with a width: the ring between r - w/2 and r + w/2, or the
// disk of radius r + w/2 when the width reaches the diameter.
PolygonWithHoles GetThickCircumferencePolygon_G(const Circumference& circle, const Unit& width);

}  // namespace geom
