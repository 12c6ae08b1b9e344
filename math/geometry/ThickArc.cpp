// The polygon forms of thick lines, thick arcs and thick circles.
#include "math/geometry/ArcOffset.h"

#include <algorithm>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/Circle.h"
#include "math/geometry/GeomException.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHoles.h"
#include "math/geometry/SegmentChains.h"

namespace geom {

// Builds the outline with ComputeThickLineArcs_G and wraps it in a Polygon. A bad joint type or
// cap style is asserted and replaced by a default, so the call still goes on; false comes back
// only when no arcs can be built or the Polygon constructor throws, and out is then empty.
bool ComputeThickLinePolygonFast_G(const std::vector<Arc>& center_line, const Unit& width, const Unit& accuracy,
                                   int joint_type, int cap_style, Polygon& out) {
  out = Polygon();
  // The public joint numbers differ from the internal ones: 0, 1 and 3 become 2, 3 and 1. Public 2
  // has no meaning and lands in the default case.
  int internal_joint = 2;
  switch (joint_type) {
    case 0:
      internal_joint = 2;
      break;
    case 1:
      internal_joint = 3;
      break;
    case 3:
      internal_joint = 1;
      break;
    default:
      QUO_ASSERT_TEXT(false, "ComputeThickLinePolygonFast_G invalid joint type");
      internal_joint = 2;
  }
  if (cap_style < 0 || cap_style > 2) {
    QUO_ASSERT_TEXT(false, "ComputeThickLinePolygonFast_G invalid cap style");
    cap_style = 0;
  }
  std::vector<Arc> arcs;
  if (!ComputeThickLineArcs_G(center_line, width, accuracy, internal_joint, cap_style, arcs)) return false;
  try {
    out = Polygon(arcs, true);
  } catch (const Exception&) {
    out = Polygon();
    return false;
  }
  return true;
}

namespace {

// Turns the constructor's exception into a failed optional holding an empty polygon, so callers
// can test m_Success or simply use m_Value.
OptionalValue_T<Polygon> PolygonOf(const std::vector<Arc>& arcs) {
  try {
    return Polygon(arcs, false);
  } catch (const Exception&) {
    return OptionalValue_T<Polygon>(false, Polygon());
  }
}

}  // namespace

// A contour that is not closed is asserted but still tried; if the polygon fails too, the arcs are
// dumped and the failed optional is returned.
OptionalValue_T<Polygon> ThickArc::ToPolygon() const {
  const std::vector<Arc> arcs = GetEdges();
  QUO_ASSERT_TEXT(IsPolyArcSequence_G(arcs, k_Closed), "IsPolyArcSequence_G (arcs, k_Closed)");
  const OptionalValue_T<Polygon> pr = PolygonOf(arcs);
  if (!QUO_ASSERT_TEXT(pr.m_Success, "pr.m_Success")) DebugDumpArcs_G(L"\nBad contour: ", L"\narc", arcs);
  return pr;
}

// Special shapes are dealt with first: straight arcs, zero widths and full circles of even width.
// The rest becomes a ThickArc, whose two caps may run into each other when the arc nearly closes;
// the contour is then cut at the cap crossings, otherwise the ThickArc's own outline is used.
PolygonWithHoles GetThickArcPolygonWithHoles_G(const Arc& arc, const Unit& start_width, int start_cap,
                                               const Unit& end_width, int end_cap, const Unit& accuracy) {
  Segment chord;
  if (arc.IsSegment(accuracy, &chord))
    return PolygonWithHoles(GetThickSegmentPolygon_G(chord, start_width, start_cap == 1, end_width, end_cap == 1),
                            PolygonCollection());
  if (start_width == k_NullUnit && end_width == k_NullUnit) return PolygonWithHoles(Polygon(arc), PolygonCollection());
  if (arc.IsFullCircle() && (start_width - end_width).GetAbs() <= accuracy)
    return GetThickCircumferencePolygon_G(arc.GetCircumference(), start_width);
  Arc centre = arc;
  Unit ws = start_width, we = end_width;
  int cs = start_cap, ce = end_cap;
  // The code below works on a counter-clockwise centre arc. Reversing it exchanges its ends, so
  // widths and caps must be swapped with it or a tapered band would come out the wrong way round.
  if (!arc.IsCCW()) {
    centre = arc.GetReversed();
    std::swap(ws, we);
    std::swap(cs, ce);
  }
  const Unit max_width = std::max(ws, we);
  if (!QUO_ASSERT_TEXT(max_width > k_NullUnit, "max_width > 0"))
    return PolygonWithHoles(Polygon(arc), PolygonCollection());
  const ThickArc thick(centre, ws, cs, we, ce, accuracy);
  const std::vector<Arc> crossings = ToArcVector_G(thick.m_StartCap.GetIntersectionsWith(thick.m_EndCap, accuracy));
  const Unit r = centre.GetRadius();
  auto whole = [&]() {
    const OptionalValue_T<Polygon> p = thick.ToPolygon();
    return PolygonWithHoles(p.m_Value, PolygonCollection());
  };
  // The larger half width stays short of the radius, so a band whose caps overlap encloses a hole.
  // With r 10, width 4 and a 350 degree sweep, the cap centres are about 1.74 apart; round caps of
  // radius 2 therefore cross twice.
  if (max_width * 0.5 + accuracy < r) {
    if (crossings.size() < 2) return whole();
    Point p1, p2;
    QUO_ASSERT_TEXT(crossings.size() == 2, "intersections.size() == 2");
    QUO_ASSERT_TEXT(crossings[0].IsPoint(k_NullUnit, &p1), "intersections[0].IsPoint (NULL, &p1)");
    QUO_ASSERT_TEXT(crossings[1].IsPoint(k_NullUnit, &p2), "intersections[1].IsPoint (NULL, &p2)");
    p1 = crossings[0].GetStart();
    p2 = crossings[1].GetStart();
    const std::vector<Arc> start_arcs = thick.m_StartCap.Split(std::vector<Point>{p1, p2});
    const std::vector<Arc> end_arcs = thick.m_EndCap.Split(std::vector<Point>{p1, p2});
    // Two cuts inside a cap give three pieces, and the indices below depend on that. Any other
    // count falls back to the uncut outline.
    if (!QUO_ASSERT_TEXT(start_arcs.size() == 3 && end_arcs.size() == 3, "start_arcs.size() == 3 && end_arcs.size() == 3"))
      return whole();
    // The outline runs from the outer crossing along the start cap's last piece, the outside edges
    // and the end cap's first piece back to that crossing. The middle pieces lie within the
    // overlap and belong to neither contour.
    std::vector<Arc> outline_arcs{start_arcs[2]};
    for (const Arc& a : thick.GetOutsideEdges()) AppendToArcSequence_G(outline_arcs, a);
    AppendToArcSequence_G(outline_arcs, end_arcs[0]);
    // The hole is walked from the inner crossing. The inside edges run from the arc's end to its
    // start, so both their order and their directions are reversed to join up with the cap pieces.
    std::vector<Arc> hole_arcs{start_arcs[0].GetReversed()};
    const std::vector<Arc> inside = thick.GetInsideEdges();
    for (auto a = inside.rbegin(); a != inside.rend(); ++a) AppendToArcSequence_G(hole_arcs, a->GetReversed());
    AppendToArcSequence_G(hole_arcs, end_arcs[2].GetReversed());
    const OptionalValue_T<Polygon> outline = PolygonOf(outline_arcs);
    const OptionalValue_T<Polygon> hole = PolygonOf(hole_arcs);
    if (!QUO_ASSERT_TEXT(outline.m_Success && hole.m_Success, "outline.m_Success && hole.m_Success")) return whole();
    PolygonWithHoles ret(outline.m_Value, PolygonCollection());
    ret.AddHole(hole.m_Value);
    return ret;
  }
  // Here the larger half width reaches the centre or comes within accuracy of it, so the inside
  // edges are left out once the caps meet, and no hole is added.
  if (crossings.empty()) return whole();
  Point p;
  QUO_ASSERT_TEXT(crossings.front().IsPoint(k_NullUnit, &p), "intersections.front().IsPoint (NULL, &p)");
  p = crossings.front().GetStart();
  std::vector<Arc> start_arcs = thick.m_StartCap.Split(std::vector<Point>{p});
  std::vector<Arc> end_arcs = thick.m_EndCap.Split(std::vector<Point>{p});
  if (start_arcs.size() == 1 || end_arcs.size() == 1) {
    const Point middle = GetMiddlePoint_G(thick.m_StartCap.GetEnd(), thick.m_EndCap.GetStart());
    start_arcs = {Arc(Segment(thick.m_StartCap.GetStart(), middle), thick.m_StartCap.GetHeight())};
    end_arcs = {Arc(Segment(middle, thick.m_EndCap.GetEnd()), thick.m_EndCap.GetHeight())};
  }
  std::vector<Arc> all_arcs{start_arcs.back()};
  for (const Arc& a : thick.GetOutsideEdges()) AppendToArcSequence_G(all_arcs, a);
  AppendToArcSequence_G(all_arcs, end_arcs.front());
  QUO_ASSERT_TEXT(IsPolyArcSequence_G(all_arcs, k_Closed), "IsPolyArcSequence_G (all_arcs, k_Closed)");
  const OptionalValue_T<Polygon> outline = PolygonOf(all_arcs);
  QUO_ASSERT_TEXT(outline.m_Success, "outline.m_Success");
  return PolygonWithHoles(outline.m_Value, PolygonCollection());
}

// The sign of the width is dropped after the assertion, so -4 gives the same ring as 4.
PolygonWithHoles GetThickCircumferencePolygon_G(const Circumference& circle, const Unit& width) {
  const Unit half = width * 0.5;
  const Unit epsilon = circle.GetEpsilon();
  QUO_ASSERT_TEXT(half >= epsilon, "half_width >= epsilon");
  const Unit r = circle.GetRadius();
  PolygonWithHoles ret(Polygon(Circle(circle.GetCenter(), r + half.GetAbs())), PolygonCollection());
  // The hole needs an inner radius above epsilon. Radius 10 with width 4 gives circles of 12 and
  // 8; with width 20 the inner radius is 0, leaving a plain disk of radius 20.
  if (half.GetAbs() + epsilon < r) ret.AddHole(Polygon(Circle(circle.GetCenter(), r - half.GetAbs())));
  return ret;
}

}  // namespace geom
