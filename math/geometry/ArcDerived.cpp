// Arc: arcs derived from an arc (blends, projections, concentric and offset
// arcs) and snapping of its end points.
#include <cmath>

#include "containers/RangeAvlTree.h"
#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/EllipticPolyArc.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/Triangle.h"

namespace geom {

Arc Arc::Interpolate(const Arc& other, double rate) const {
  QUO_ASSERT(0.0 <= rate && rate <= 1.0);
  // Azimuth::Interpolate weighs its own direction by its rate, so the weight
  // of this arc (1 - rate) goes there: rate 0 is this arc in all three fields.
  return Arc(m_Chord.Interpolate(other.m_Chord, rate), m_Height * (1.0 - rate) + other.m_Height * rate,
             m_CenterAzimuth.Interpolate(other.m_CenterAzimuth, 1.0 - rate));
}

PolyArc Arc::GetScaledNonUniform(const Point& centre, double x_scale, double y_scale, double tolerance) const {
  Point p;
  if (IsPoint(k_NullUnit, &p)) return PolyArc(k_Open, p.GetScaled(centre, x_scale, y_scale));
  Segment chord;
  if (IsSegment(k_NullUnit, &chord)) return PolyArc(k_Open, chord.GetScaled(centre, x_scale, y_scale));
  if (x_scale != 0.0 && y_scale != 0.0) {
    if (std::fabs(x_scale - y_scale) < 1e-12) {
      const Arc a = GetScaled(centre, x_scale);
      return PolyArc(a.GetStart() == a.GetEnd() ? k_Closed : k_Open, std::vector<Arc>{a});
    }
    return detail::GetEllipticImage(*this, centre, x_scale, y_scale, tolerance);
  }
  QUO_ASSERT(x_scale != 0.0 && y_scale != 0.0);
  const Segment flat = m_Chord.GetScaled(centre, x_scale, y_scale);
  if (flat.GetStart() == flat.GetEnd()) return PolyArc(k_Closed, flat.GetStart());
  return PolyArc(k_Open, flat);
}

Arc Arc::ProjectOnto(const Circumference& to) const {
  QUO_ASSERT(!IsSegment(0, NULL));
  QUO_ASSERT(!to.IsPoint (0, NULL));
  const int ccw = GetOrientation();
  QUO_ASSERT(ccw == k_CW || ccw == k_CCW);
  const int dir = ccw == k_CW ? k_CW : k_CCW;
  const Point s = to.GetNearestPointTo(GetStart());
  if (GetStart() == GetEnd()) {
    // A full circle projects onto the whole target circle from the projected start.
    if (to.IsPoint(k_NullUnit)) return Arc(to.GetCenter());
    return Arc(to, to.GetAzimuthOf(s), dir);
  }
  const Point e = to.GetNearestPointTo(GetEnd());
  return Arc(Segment(s, e), dir, to.GetCenter());
}

namespace {
// The arc of `arc`'s direction between its radius azimuths on the circle.
Arc ConcentricArc(const Arc& arc, const Circumference& circle) {
  const int o = arc.GetOrientation();
  const int dir = o == k_CW ? k_CW : k_CCW;
  if (arc.GetStart() == arc.GetEnd()) return Arc(circle, arc.GetStartRadiusAzimuth(), dir);
  const Azimuth s = arc.GetStartRadiusAzimuth();
  const Azimuth e = arc.GetEndRadiusAzimuth();
  const Point& c = circle.GetCenter();
  const double k = circle.GetRadius() / arc.GetRadius();
  if (s != e) {
    const Point ps = circle.GetPointAt(s), pe = circle.GetPointAt(e);
    if (ps != pe) {
      // The arc's height is measured from its points: the radius less the
      // centre's distance from the chord's midpoint on the short side. On a
      // circle of a few accuracies (an offset near its vanishing point) over
      // a fraction of a degree it is below the points' rounding and can
      // come out zero or negative; such an arc is the straight piece
      // between its points.
      const int side = GetOrientation_G(ps, pe, c);
      const bool short_side = side != 2 && (side == k_CW) == (dir == k_CW);
      if (short_side && !(circle.GetRadius() > Segment(ps, pe).GetMidPoint().GetDistanceTo(c, k_InfiniteUnit)))
        return Arc(ps, pe);
      return Arc(circle, s, e, dir);
    }
  }
  // An arc too short for its radius azimuths (or their circle points) to
  // differ: its ends moved radially give a straight piece of the same tiny
  // size, never a full circle.
  return Arc(c + (arc.GetStart() - c) * k, c + (arc.GetEnd() - c) * k);
}
}  // namespace

Arc Arc::GetExpanded(const Unit& expand) const {
  QUO_ASSERT(expand >= k_NullUnit);
  const Circumference c = GetCircumference();
  return ConcentricArc(*this, Circumference(c.GetCenter(), c.GetRadius() + expand));
}

Arc Arc::GetShrunk(const Unit& shrink) const {
  QUO_ASSERT(shrink >= k_NullUnit && shrink <= GetRadius());
  const Circumference c = GetCircumference();
  const Unit r = c.GetRadius() - shrink;
  return ConcentricArc(*this, Circumference(c.GetCenter(), r > k_NullUnit ? r : k_NullUnit));
}

OptionalValue_T<Arc> GetOffsetArc_G(const Arc& arc, const Unit& distance, const Unit& accuracy) {
  Segment chord;
  if (arc.IsSegment(accuracy, &chord)) {
    if (arc.IsPoint(accuracy)) return {};
    const Vector v = chord.GetVector();
    // Clockwise normal: a positive distance moves to the right of travel.
    const Vector shift = Vector(v.m_Y, -v.m_X).GetWithLength(distance);
    return Arc(chord + shift);
  }
  const Circumference c = arc.GetCircumference();
  const Unit r = arc.IsCCW() ? c.GetRadius() + distance : c.GetRadius() - distance;
  if (!(r > accuracy)) return {};
  return ConcentricArc(arc, Circumference(c.GetCenter(), r));
}

// Snapping

Arc Arc::RebuildOnChord(const Segment& chord) const {
  if (IsSegment(k_NullUnit)) return Arc(chord);
  const bool was_circle = GetStart() == GetEnd();
  if (was_circle || chord.GetStart() == chord.GetEnd()) {
    // Closing an arc into a loop is right only for an arc that already went
    // round more than half its circle; a small arc whose ends meet has
    // collapsed to a point, and a loop of its old radius would be a large
    // shape that was never there.
    if (!was_circle && !IsBig()) return Arc(chord.GetStart());
    const Unit d = GetRadius() * 2.0;
    const Azimuth az = was_circle ? m_CenterAzimuth : (GetCenter() - m_Chord.GetMidPoint()).GetAzimuth();
    return Arc(chord, m_Height < k_NullUnit ? -d : d, az);
  }
  return Arc(chord, m_Height);
}

Arc Arc::SnapToPoint(const Point& p, const Unit& accuracy, bool* changed) const {
  const Segment chord = m_Chord.SnapToPoint(p, accuracy);
  const bool moved = chord != m_Chord;
  if (changed) *changed = moved;
  return moved ? RebuildOnChord(chord) : *this;
}

Arc Arc::SnapToPoints(const std::vector<Point>& points, const Unit& accuracy, bool* changed) const {
  const Segment chord = m_Chord.SnapToPoints(points, accuracy);
  const bool moved = chord != m_Chord;
  if (changed) *changed = moved;
  return moved ? RebuildOnChord(chord) : *this;
}

OptionalValue_T<Arc> Arc::SnapToPoints(const PointTree& tree, const Unit& accuracy) const {
  const OptionalValue_T<Segment> chord = m_Chord.SnapToPoints(tree, accuracy);
  if (!chord.m_Success || chord.m_Value == m_Chord) return OptionalValue_T<Arc>(false, *this);
  return RebuildOnChord(chord.m_Value);
}

OptionalValue_T<Arc> Arc::SnapToArcTree(const RangeAvlTree<Arc>& tree, const Unit& accuracy) const {
  const OptionalValue_T<Segment> chord = m_Chord.SnapToArcs(tree, accuracy);
  if (!chord.m_Success || chord.m_Value == m_Chord) return OptionalValue_T<Arc>(false, *this);
  return RebuildOnChord(chord.m_Value);
}

Arc Arc::SnapToArcs(const std::vector<Arc>& arcs, const Unit& accuracy, bool* replaced) const {
  const Unit bound = accuracy + accuracy.GetEpsilon();
  const Segment reversed = m_Chord.GetReversed();
  const Arc* best = nullptr;
  bool best_reversed = false;
  Unit best_diff = k_InfiniteUnit;
  // A full circle's chord is a point: the chord and the height leave its
  // centre open (every circle of that diameter through the point), so a
  // full circle takes only one of the same circle, its centre within the
  // accuracy. Two discs drawn from a common vertex were made one.
  const bool full = IsFullCircle();
  const Point center = full ? GetCenter() : Point();
  for (const Arc& a : arcs) {
    if (this == &a) continue;
    Unit diff;
    bool rev = false;
    if (full) {
      if (!a.IsFullCircle() || a.GetStart() != GetStart() || !a.GetCenter().IsEqualTo(center, bound)) continue;
      diff = (m_Height - a.m_Height).GetAbs();
      rev = diff > (m_Height + a.m_Height).GetAbs();
      if (rev) diff = (m_Height + a.m_Height).GetAbs();
    } else if (a.m_Chord == m_Chord) {
      diff = (m_Height - a.m_Height).GetAbs();
    } else if (a.m_Chord == reversed) {
      diff = (m_Height + a.m_Height).GetAbs();
      rev = true;
    } else {
      continue;
    }
    if (!(diff < bound) || !(diff < best_diff)) continue;
    best = &a;
    best_reversed = rev;
    best_diff = diff;
    if (diff == k_NullUnit) break;
  }
  if (replaced) *replaced = best != nullptr && best_diff != k_NullUnit;
  if (!best) return *this;
  return best_reversed ? best->GetReversed() : *best;
}

}  // namespace geom
