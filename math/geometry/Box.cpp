/*
 * Builds, queries, clips, measures and stores axis-parallel rectangles by working on an x range
 * and a y range. Queries usually settle the empty box first, then a cheap range overlap, and then
 * degenerate boxes, so the general case can rely on a box with real extent. Clipping and segment
 * tests share a region code per end point. The distance methods take the best distance so far and
 * hand it back unless they find a shorter one, so callers can chain them over many shapes. Corner
 * and side numbering ties the parts together: quadrant q about the centre holds corner q.
 */
#include "math/geometry/Box.h"

#include <cmath>
#include <utility>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/Line.h"
#include "math/geometry/Transformation.h"
#include "math/geometry/Triangle.h"
#include "plinthutils/Random.h"

namespace geom {

// Only the two containment values change places. Disjoint and crossing look the same from both
// objects, so applying this twice gives back the original value.
IntersectionType InvertIntersectionType_G(IntersectionType t) {
  if (t == k_ThisInsideOther) return k_OtherInsideThis;
  if (t == k_OtherInsideThis) return k_ThisInsideOther;
  return t;
}

namespace detail {
// The expanded-box templates in the header call this before they build a box. A negative expansion
// is reported here, although GetExpanded itself accepts one as a shrink.
void CheckExpansion(const Unit& expansion) { QUO_ASSERT(expansion >= k_NullUnit); }
}  // namespace detail

// Each range starts as the single centre coordinate and grows by half the size both ways: centre x
// 5 with width 4 gives [3, 7].
Box::Box(const Point& centre, const Unit& width, const Unit& height)
    : m_XRange(Range_T<double>(centre.m_X).GetExpanded(width.GetValue() / 2)),
      m_YRange(Range_T<double>(centre.m_Y).GetExpanded(height.GetValue() / 2)) {}

Box::Box(const Point& centre, const Unit& side) : Box(centre, side, side) {}

// Quadrants run counter-clockwise from the upper right, so quadrant 2 at (1, 1) covers x up to 1
// and y from 1 upwards. Any other number trips the assertion and leaves both ranges default, which
// is the empty box.
Box::Box(int quadrant, const Point& p) {
  const double b = k_InfiniteUnit.GetValue();
  switch (quadrant) {
    case 1: *this = Box(Range_T<double>(p.m_X, b), Range_T<double>(p.m_Y, b)); break;
    case 2: *this = Box(Range_T<double>(-b, p.m_X), Range_T<double>(p.m_Y, b)); break;
    case 3: *this = Box(Range_T<double>(-b, p.m_X), Range_T<double>(-b, p.m_Y)); break;
    case 4: *this = Box(Range_T<double>(p.m_X, b), Range_T<double>(-b, p.m_Y)); break;
    default: QUO_ASSERT(!"This should never happen!"); break;
  }
}

double Box::GetWidth() const {
  QUO_ASSERT(!IsEmpty());
  return m_XRange.GetRawMax() - m_XRange.GetRawMin();
}

double Box::GetHeight() const {
  QUO_ASSERT(!IsEmpty());
  return m_YRange.GetRawMax() - m_YRange.GetRawMin();
}

double Box::GetMaxDimension() const { return base::GetMaxOf_T(GetWidth(), GetHeight()); }

Area Box::GetArea() const { return Area(GetWidth() * GetHeight()); }

Point Box::GetCenter() const { return Point(m_XRange.GetCenter(), m_YRange.GetCenter()); }

Point Box::GetMinPoint() const {
  QUO_ASSERT(!IsEmpty());
  return Point(m_XRange.GetRawMin(), m_YRange.GetRawMin());
}

// Corners 1 to 4 are top right, top left, bottom left and bottom right. The same order is used for
// quadrants, so the distance methods can pass a quadrant number straight in.
Point Box::GetCorner(int i) const {
  QUO_ASSERT(!IsEmpty());
  const double x0 = m_XRange.GetRawMin(), x1 = m_XRange.GetRawMax();
  const double y0 = m_YRange.GetRawMin(), y1 = m_YRange.GetRawMax();
  switch (i) {
    case 1: return Point(x1, y1);
    case 2: return Point(x0, y1);
    case 3: return Point(x0, y0);
    case 4: return Point(x1, y0);
  }
  QUO_ASSERT(!"This should never happen!");
  return k_Origin;
}

// Sides run counter-clockwise, each starting where the previous one ends: side 0 goes up the right
// edge from corner 4 to corner 1, and side i from 1 to 3 starts at corner i.
Segment Box::GetSide(int i) const {
  QUO_ASSERT(!IsEmpty());
  switch (i) {
    case 0: return Segment(GetCorner(4), GetCorner(1));
    case 1: return Segment(GetCorner(1), GetCorner(2));
    case 2: return Segment(GetCorner(2), GetCorner(3));
    case 3: return Segment(GetCorner(3), GetCorner(4));
  }
  QUO_ASSERT(!"This should never happen!");
  return Segment();
}

Segment Box::GetDiagonal(int corner) const {
  QUO_ASSERT(!IsEmpty());
  // Steps two corners round the 1-based ring: 1 gives 2 % 4 + 1 = 3, and 4 gives 5 % 4 + 1 = 2.
  // The segment ends at the requested corner, and the box-to-box distance depends on that
  // direction.
  const int opposite = (corner + 1) % 4 + 1;
  return Segment(GetCorner(opposite), GetCorner(corner));
}

// Counter-clockwise order starts at corner 1 and clockwise order ends there. Paired with GetSides
// for the same direction, side n starts at corner n of the list when counter-clockwise and ends at
// it when clockwise.
std::vector<Point> Box::GetCorners(int direction) const {
  QUO_ASSERT(direction == k_CW || direction == k_CCW);
  if (direction == k_CW) return {GetCorner(4), GetCorner(3), GetCorner(2), GetCorner(1)};
  return {GetCorner(1), GetCorner(2), GetCorner(3), GetCorner(4)};
}

std::vector<Segment> Box::GetSides(int direction) const {
  // The assertion macro yields its condition, so an empty box is reported and the method still
  // leaves with an empty list.
  if (!QUO_ASSERT(!IsEmpty())) return {};
  QUO_ASSERT(direction == k_CW || direction == k_CCW);
  // Both orders begin at corner 1. The clockwise list needs each side reversed as well as the
  // order turned round, otherwise the segments would not join end to end.
  if (direction == k_CW)
    return {GetSide(0).GetReversed(), GetSide(3).GetReversed(), GetSide(2).GetReversed(), GetSide(1).GetReversed()};
  return {GetSide(1), GetSide(2), GetSide(3), GetSide(0)};
}

// The size has to be included because it can exceed every coordinate: a box over [-3, 3] has
// bounds of magnitude 3 but a width of 6. There is no emptiness check here, so GetEpsilon makes
// one before calling.
double Box::GetMagnitude() const {
  const double x0 = std::fabs(m_XRange.GetRawMin()), x1 = std::fabs(m_XRange.GetRawMax());
  const double y0 = std::fabs(m_YRange.GetRawMin()), y1 = std::fabs(m_YRange.GetRawMax());
  const double w = m_XRange.GetRawMax() - m_XRange.GetRawMin();
  const double h = m_YRange.GetRawMax() - m_YRange.GetRawMin();
  return base::GetMaxOf_T(base::GetMaxOf_T(x0, x1, y0, y1), w, h);
}

Unit Box::GetEpsilon() const {
  if (IsEmpty()) return k_NullUnit;
  return Unit(GetMagnitude()).GetEpsilon();
}

bool Box::IsPoint(const Unit& accuracy, Point* centre) const {
  if (IsEmpty()) return false;
  // Both dimensions must be within the accuracy, whereas IsSegment needs only one. A box that
  // passes here therefore also passes IsSegment with the same accuracy, so code that treats points
  // specially must test for them first.
  if (GetWidth() <= accuracy.GetValue() && GetHeight() <= accuracy.GetValue()) {
    if (centre) *centre = GetCenter();
    return true;
  }
  return false;
}

bool Box::IsSegment(const Unit& accuracy, Segment* diagonal) const {
  if (IsEmpty()) return false;
  if (GetWidth() <= accuracy.GetValue() || GetHeight() <= accuracy.GetValue()) {
    // The diagonal stands in for the thin box and runs from corner 3 to corner 1. For a box of
    // exactly zero width or height it covers the whole box.
    if (diagonal) *diagonal = GetDiagonal(1);
    return true;
  }
  return false;
}

Point Box::GetRandomPoint() const {
  QUO_ASSERT(!IsEmpty());
  // Two separate draws keep x and y independent. Each blends the bounds by weight: 0.25 over [2,
  // 6] gives 0.75 * 2 + 0.25 * 6 = 3.
  const double r1 = base::GetRandomDouble_G();
  const double r2 = base::GetRandomDouble_G();
  return Point((1 - r1) * m_XRange.GetRawMin() + r1 * m_XRange.GetRawMax(),
               (1 - r2) * m_YRange.GetRawMin() + r2 * m_YRange.GetRawMax());
}

bool Box::IsEqualTo(const Box& b, const Unit& accuracy) const {
  const bool e1 = IsEmpty();
  const bool e2 = b.IsEmpty();
  // Two empty boxes are equal whatever their ranges hold, and an empty box never equals a
  // non-empty one, however large the accuracy.
  if (e1 || e2) return e1 && e2;
  const double a = accuracy.GetValue();
  return std::fabs(m_XRange.GetRawMin() - b.m_XRange.GetRawMin()) <= a &&
         std::fabs(m_XRange.GetRawMax() - b.m_XRange.GetRawMax()) <= a &&
         std::fabs(m_YRange.GetRawMin() - b.m_YRange.GetRawMin()) <= a &&
         std::fabs(m_YRange.GetRawMax() - b.m_YRange.GetRawMax()) <= a;
}

bool Box::IntersectsWith(const Point& p, const Unit& accuracy) const {
  if (IsEmpty()) return false;
  const double a = accuracy.GetValue();
  // The point grows into a square, not a disc. With accuracy 0.5, the point (2.5, 1.5) meets the
  // box [0, 2] x [0, 1] although it lies about 0.71 from the corner. Callers that need the true
  // distance must still compare it afterwards.
  return Range_T<double>(p.m_X - a, p.m_X + a).Overlaps(m_XRange) &&
         Range_T<double>(p.m_Y - a, p.m_Y + a).Overlaps(m_YRange);
}

bool Box::IntersectsWith(const Box& b, const Unit& accuracy) const {
  if (IsEmpty() || b.IsEmpty()) return false;
  return m_XRange.GetExpanded(accuracy.GetValue()).Overlaps(b.m_XRange) &&
         m_YRange.GetExpanded(accuracy.GetValue()).Overlaps(b.m_YRange);
}

bool Box::IntersectsWith(const Line& line, const Unit& accuracy) const {
  QUO_ASSERT(accuracy >= 0);
  if (IsEmpty()) return false;
  // Every box, however small, is tested grown by the accuracy. Standing in a
  // box no larger than the accuracy by its diagonal would lose the far end
  // (the line test takes the two ends as one point within the accuracy) and
  // the corners off the diagonal: a line within the accuracy of such a box
  // would be reported as missing it, while a wider box answers true.
  const Box g = GetExpanded(accuracy);
  // A steep line is solved for x at the bottom and top bounds, a flatter one for y at the left and
  // right bounds. Choosing by the larger coefficient keeps vertical and horizontal lines solvable.
  // The span between the two solutions is the part of the line inside that strip, so overlap with
  // the other range decides the answer.
  if (std::fabs(line.GetA()) > std::fabs(line.GetB())) {
    const Range_T<double> xs(line.GetXAtY(g.m_YRange.GetRawMin()), line.GetXAtY(g.m_YRange.GetRawMax()));
    return xs.Overlaps(g.m_XRange);
  }
  const Range_T<double> ys(line.GetYAtX(g.m_XRange.GetRawMin()), line.GetYAtX(g.m_XRange.GetRawMax()));
  return ys.Overlaps(g.m_YRange);
}

namespace {
// Region code of a point against the ranges: 1 left, 2 right, 4 below, 8 above.
int RegionCode(const Point& p, const Range_T<double>& x, const Range_T<double>& y) {
  int c = 0;
  if (p.m_X < x.GetRawMin()) c |= 1;
  else if (p.m_X > x.GetRawMax()) c |= 2;
  if (p.m_Y < y.GetRawMin()) c |= 4;
  else if (p.m_Y > y.GetRawMax()) c |= 8;
  return c;
}
}  // namespace

bool Box::IntersectsWith(const Segment& s, const Unit& accuracy) const {
  if (IsEmpty()) return false;
  // This rejection is also needed for the final line test: a line may cross the box far beyond the
  // ends of the segment, and only overlapping boxes rule that out.
  if (!OverlapsWith(GetExpandedBBox_T(s, accuracy))) return false;
  // Point-like segments leave here, before their carrying line is needed, because such a short
  // segment gives no dependable direction.
  if (s.IsPoint(accuracy)) return IntersectsWith(s.GetStart(), accuracy);
  Point centre;
  if (IsPoint(accuracy, &centre)) return s.IntersectsWith(centre, accuracy);
  const Box g = GetExpanded(accuracy);
  const int c0 = RegionCode(s.GetStart(), g.m_XRange, g.m_YRange);
  const int c1 = RegionCode(s.GetEnd(), g.m_XRange, g.m_YRange);
  // Code 0 means that the end lies inside or on the border of the grown box, which settles the
  // answer.
  if (c0 == 0 || c1 == 0) return true;
  // A shared bit puts both ends beyond the same side, so nothing between them can reach the box.
  if (c0 & c1) return false;
  // 3 is left plus right with both ends within the height, and 12 is below plus above with both
  // ends within the width. Either way the segment runs right across the box.
  if ((c0 | c1) == 3 || (c0 | c1) == 12) return true;
  // Called on the original box and not on g, because the line test grows the box by the accuracy
  // itself. Using g would apply the tolerance twice.
  return IntersectsWith(s.GetLine(), accuracy);
}

IntersectionType Box::GetRelationTo(const Box& b, const Unit& accuracy) const {
  if (!IntersectsWith(b, accuracy)) return k_NoIntersection;
  const double a = accuracy.GetValue();
  const double x0 = m_XRange.GetRawMin(), x1 = m_XRange.GetRawMax();
  const double y0 = m_YRange.GetRawMin(), y1 = m_YRange.GetRawMax();
  const double bx0 = b.m_XRange.GetRawMin(), bx1 = b.m_XRange.GetRawMax();
  const double by0 = b.m_YRange.GetRawMin(), by1 = b.m_YRange.GetRawMax();
  // Containment needs a margin greater than the accuracy on all four sides. With accuracy 0.5, [1,
  // 3] squared is inside [0, 4] squared, but moving its left bound to 0.5 makes the relation
  // k_Intersecting. Equal boxes and boxes sharing an edge are therefore k_Intersecting too.
  if (bx0 + a < x0 && by0 + a < y0 && bx1 - a > x1 && by1 - a > y1) return k_ThisInsideOther;
  if (x0 + a < bx0 && y0 + a < by0 && x1 - a > bx1 && y1 - a > by1) return k_OtherInsideThis;
  return k_Intersecting;
}

bool Box::GetQuadrantFromPoint(const Point& p, int* quadrant) const {
  if (IntersectsWith(p, 0)) return false;
  if (IsEmpty()) return false;
  // The bounds are shifted so that p becomes the origin, and the signs then decide the quadrant.
  const double x0 = m_XRange.GetRawMin() - p.m_X, x1 = m_XRange.GetRawMax() - p.m_X;
  const double y0 = m_YRange.GetRawMin() - p.m_Y, y1 = m_YRange.GetRawMax() - p.m_Y;
  int q = 0;
  // The mix of strict and non-strict tests gives each half-axis to one quadrant: right to 1, up to
  // 2, left to 3, down to 4. About the origin, [1, 3] x [0, 2] is in quadrant 1, while [-1, 2] x
  // [1, 3] straddles the vertical axis and gives false.
  if (x0 > 0 && y0 >= 0) q = 1;
  else if (x1 <= 0 && y0 > 0) q = 2;
  else if (x1 < 0 && y1 <= 0) q = 3;
  else if (x0 >= 0 && y1 < 0) q = 4;
  else return false;
  if (quadrant) *quadrant = q;
  return true;
}

// The line value varies linearly, so its maximum over the box is at a corner. False therefore
// means the whole box is strictly on the negative side; a corner exactly on the line counts as
// positive.
bool Box::HasCornerOnPositiveSide(const Line& line) const {
  for (int i = 1; i <= 4; ++i)
    if (line.GetValueAt(GetCorner(i)) >= 0) return true;
  return false;
}

int Box::GetSideFacingPoint(const Point& p) const {
  QUO_ASSERT(!IsEmpty());
  QUO_ASSERT_TEXT(!IntersectsWith(p, 0), "!IntersectsWith (p, 0)");
  // The two diagonals, extended, divide the plane into four wedges, one per side, and the two
  // signs pick the wedge. For a box centred on the origin, a point far to the right gives plus for
  // both and so side 0, while a point far above gives minus and plus and so side 1.
  const base::Sign p13 = Triangle(GetCorner(1), GetCorner(3), p).GetSignedArea().GetSign();
  const base::Sign p24 = Triangle(GetCorner(2), GetCorner(4), p).GetSignedArea().GetSign();
  if (p13 == base::k_Zero && p24 == base::k_Zero) {
    QUO_ASSERT(p13 != p24);
    return 0;
  }
  // A point on the extension of a diagonal lies beyond a corner, where two sides are equally near.
  // Each case settles on one of them: beyond corner 4 gives side 0 and beyond corner 2 gives side
  // 2.
  if (p24 == base::k_Zero) return p13 == base::k_Plus ? 0 : 2;
  if (p13 == base::k_Zero) {
    QUO_ASSERT(p13 == base::k_Zero);
    return p24 == base::k_Plus ? 1 : 3;
  }
  if (p13 == base::k_Plus) return p24 == base::k_Plus ? 0 : 3;
  return p24 == base::k_Plus ? 1 : 2;
}

Box Box::GetExpanded(const Unit& d) const {
  if (IsEmpty() || d.GetValue() == 0) return *this;
  const double v = d.GetValue();
  // Checked before the ranges are changed, because a larger shrink would carry the bounds past
  // each other. With width 2, d = -1 still leaves a zero-width box, while d = -1.5 gives the empty
  // one.
  if (v < 0 && (2 * -v > GetWidth() || 2 * -v > GetHeight())) return Box();
  const Range_T<double> dx = m_XRange.GetExpanded(v);
  const Range_T<double> dy = m_YRange.GetExpanded(v);
  if (!QUO_ASSERT(!dx.IsEmpty() && !dy.IsEmpty())) return Box();
  return Box(dx, dy);
}

Box Box::GetScaledAboutCenter(double factor) const {
  QUO_ASSERT(!IsEmpty());
  return Box(GetCenter(), GetWidth() * factor, GetHeight() * factor);
}

Box Box::operator+(const Vector& v) const {
  if (IsEmpty()) return *this;
  return Box(Range_T<double>(m_XRange.GetRawMin() + v.m_X, m_XRange.GetRawMax() + v.m_X),
             Range_T<double>(m_YRange.GetRawMin() + v.m_Y, m_YRange.GetRawMax() + v.m_Y));
}

Box Box::GetTransformed(const Transformation& t, bool* still_box) const {
  // The whole-plane box is handed back unchanged, since its bounds stand for no limit and are not
  // real corners to be moved.
  if (IsEmpty() || t.IsIdentity() || *this == k_BigBox) {
    if (still_box) *still_box = true;
    return *this;
  }
  const Point p1 = t.TransformPoint(GetCorner(1));
  const Point p2 = t.TransformPoint(GetCorner(2));
  const Point p3 = t.TransformPoint(GetCorner(3));
  const Point p4 = t.TransformPoint(GetCorner(4));
  // Two neighbouring edges must each stay parallel to an axis. The comparisons are exact, so a
  // quarter turn whose corners pick up rounding noise can answer false. The returned box encloses
  // the image in either case.
  if (still_box)
    *still_box = (p1.m_X == p2.m_X || p1.m_Y == p2.m_Y) && (p2.m_X == p3.m_X || p2.m_Y == p3.m_Y);
  // Starting from the empty box works because a union with it yields just the other operand, so no
  // first corner needs special treatment.
  return Box().GetUnion(p1).GetUnion(p2).GetUnion(p3).GetUnion(p4);
}

Box Box::RoundTo(const Unit& c) const {
  QUO_ASSERT(c >= k_NullUnit);
  if (IsEmpty()) return *this;
  return Box(Unit(m_XRange.GetRawMin()).RoundTo(c).GetValue(), Unit(m_YRange.GetRawMin()).RoundTo(c).GetValue(),
             Unit(m_XRange.GetRawMax()).RoundTo(c).GetValue(), Unit(m_YRange.GetRawMax()).RoundTo(c).GetValue());
}

Point Box::GetNearestPoint(const Point& p) const {
  // A point inside or on the border is its own nearest point. It must leave here because
  // GetSideFacingPoint requires a point outside the box.
  if (IntersectsWith(p, 0)) return p;
  return GetSide(GetSideFacingPoint(p)).GetNearestPointTo(p);
}

OptionalValue_T<Point> Box::GetIntersection(const Point& p, const Unit& accuracy) const {
  QUO_ASSERT(!IsEmpty());
  if (!IntersectsWith(p, accuracy)) return {};
  if (accuracy.GetValue() == 0 || Contains(p)) return p;
  // The point is near the box but not in it, so the answer is halfway to the border: for [0, 2] x
  // [0, 1] with accuracy 0.5, (2.4, 1) gives (2.2, 1). The result can thus lie slightly outside
  // the box.
  return GetMiddlePoint_G(p, GetNearestPoint(p));
}

// Clipping

OptionalValue_T<Segment> Box::GetIntersection(const Segment& s, const Unit& accuracy) const {
  if (!QUO_ASSERT(!IsEmpty())) return {};
  if (!OverlapsWith(GetExpandedBBox_T(s, accuracy))) return {};
  if (s.GetStart().IsEqualTo(s.GetEnd(), accuracy)) return Segment(s.GetStart());
  Point centre;
  if (IsPoint(accuracy, &centre)) {
    if (s.IntersectsWith(centre, accuracy)) return Segment(centre);
    return {};
  }
  // Clipping is done against the grown ranges, so the returned piece may reach past the box by up
  // to the accuracy.
  const Range_T<double> gx = m_XRange.GetExpanded(accuracy.GetValue());
  const Range_T<double> gy = m_YRange.GetExpanded(accuracy.GetValue());
  Point p0 = s.GetStart();
  Point p1 = s.GetEnd();
  if (p0.m_X == p1.m_X || p0.m_Y == p1.m_Y) {
    // Axis-parallel: restrict the varying coordinate, keeping the direction.
    const bool vertical = p0.m_X == p1.m_X;
    const Range_T<double>& g = vertical ? gy : gx;
    // These are references into p0 and p1, so assigning a and b below changes the end points
    // themselves.
    double& a = vertical ? p0.m_Y : p0.m_X;
    double& b = vertical ? p1.m_Y : p1.m_X;
    const Range_T<double> r = Range_T<double>(a, b).GetIntersection(g);
    if (r.IsEmpty()) return {};
    if (a <= b) {
      a = r.GetRawMin();
      b = r.GetRawMax();
    } else {
      a = r.GetRawMax();
      b = r.GetRawMin();
    }
  } else {
    // Only p0 is ever moved, so the ends are swapped whenever p0 is already inside. For [0, 2] x
    // [0, 1] and (-1, -1) to (3, 1), p0 first moves to (1, 0); after a swap the other end moves to
    // (2, 0.5). The parity of the swaps tells whether the direction must be restored.
    int swaps = 0;
    // Each step puts one end exactly on a boundary; rounding can make the
    // other coordinate stray by an ulp, so the steps are bounded.
    for (int step = 0;; ++step) {
      const int c0 = RegionCode(p0, gx, gy);
      const int c1 = RegionCode(p1, gx, gy);
      if (c0 & c1) return {};
      if (c0 == 0 && c1 == 0) break;
      // By now any remaining deviation is treated as rounding noise, and both ends are forced into
      // the ranges so that the loop ends with a usable piece.
      if (step >= 16) {
        auto clamp = [&](Point& p) {
          p.m_X = base::GetMinOf_T(base::GetMaxOf_T(p.m_X, gx.GetRawMin()), gx.GetRawMax());
          p.m_Y = base::GetMinOf_T(base::GetMaxOf_T(p.m_Y, gy.GetRawMin()), gy.GetRawMax());
        };
        clamp(p0);
        clamp(p1);
        break;
      }
      if (c0 == 0) {
        std::swap(p0, p1);
        ++swaps;
        continue;
      }
      // The divisor below is never zero: p0 is beyond the chosen side and p1 is not, or the
      // shared-bit test would have returned, so the two differ in that coordinate.
      const double dx = p1.m_X - p0.m_X;
      const double dy = p1.m_Y - p0.m_Y;
      if (c0 & 4) {
        p0 = Point(p0.m_X + dx * (gy.GetRawMin() - p0.m_Y) / dy, gy.GetRawMin());
      } else if (c0 & 8) {
        p0 = Point(p0.m_X + dx * (gy.GetRawMax() - p0.m_Y) / dy, gy.GetRawMax());
      } else if (c0 & 1) {
        p0 = Point(gx.GetRawMin(), p0.m_Y + dy * (gx.GetRawMin() - p0.m_X) / dx);
      } else {
        p0 = Point(gx.GetRawMax(), p0.m_Y + dy * (gx.GetRawMax() - p0.m_X) / dx);
      }
    }
    // An odd number of swaps leaves the ends exchanged, and this gives the piece the direction of
    // s again.
    if (swaps % 2 == 1) std::swap(p0, p1);
  }
  // A piece no longer than the accuracy, such as a graze at a corner, is reported as a single
  // point.
  if (p0.IsEqualTo(p1, accuracy)) return Segment(GetMiddlePoint_G(p0, p1));
  return Segment(p0, p1);
}

OptionalValue_T<Segment> Box::GetIntersection(const Line& line, const Unit& accuracy) const {
  if (!QUO_ASSERT(!IsEmpty())) return {};
  if (!IntersectsWith(line, accuracy)) return {};
  Segment diagonal;
  if (IsSegment(accuracy, &diagonal)) {
    const OptionalValue_T<Segment> r = line.GetIntersectionWith(diagonal, accuracy);
    if (r.m_Success) return r;
    // The line misses the diagonal but passes within the accuracy of the box
    // (near the far end or a corner off the diagonal): the line's point
    // nearest to the box, at the foot of the nearest corner.
    Point nearest = GetCorner(1);
    for (int i = 2; i <= 4; ++i)
      if (std::fabs(line.GetValueAt(GetCorner(i))) < std::fabs(line.GetValueAt(nearest))) nearest = GetCorner(i);
    return Segment(line.GetProjection(nearest));
  }
  // The box is known to have real extent here, so the line is cut down to a segment and the
  // segment clipping above applies the tolerance and the collapse to a point.
  return GetIntersection(line.GetSegmentInBox(*this), accuracy);
}

// Distances

namespace {
// The corner of the box in the quadrant (1..4) of a direction.
int CornerOfQuadrant(int q) { return q < 1 || q > 4 ? 1 : q; }
}  // namespace

Unit Box::GetDistanceTo(const Point& to, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (!QUO_ASSERT(!IsEmpty())) return cur_distance;
  // Leaves early when the box cannot beat the current best. The test uses a square around the
  // point, so some points that pass are still farther away, and the final comparison remains
  // necessary.
  if (cur_distance.GetValue() == 0 || !IntersectsWith(to, cur_distance)) return cur_distance;
  Segment diagonal;
  // With zero width or height the diagonal is the whole box, so the segment code gives the exact
  // answer.
  if (IsSegment(0, &diagonal)) return diagonal.GetDistanceTo(to, cur_distance);
  const bool inX = m_XRange.Contains(to.m_X);
  const bool inY = m_YRange.Contains(to.m_Y);
  Unit d;
  if (inX && inY) {
    d = k_NullUnit;
  } else if (inX) {
    if (to.m_Y < m_YRange.GetRawMin()) {
      d = m_YRange.GetRawMin() - to.m_Y;
    } else {
      QUO_ASSERT(to.m_Y > GetMaxY());
      d = to.m_Y - m_YRange.GetRawMax();
    }
  } else if (inY) {
    if (to.m_X < m_XRange.GetRawMin()) {
      d = m_XRange.GetRawMin() - to.m_X;
    } else {
      QUO_ASSERT(to.m_X > GetMaxX());
      d = to.m_X - m_XRange.GetRawMax();
    }
  } else {
    // Outside both ranges the nearest point is a corner, and the direction from the centre selects
    // it. For [0, 2] x [0, 1] and the point (5, 5), the direction (4, 4.5) is in quadrant 1, so
    // corner (2, 1) gives distance 5.
    return to.GetDistanceTo(GetCorner(CornerOfQuadrant((to - GetCenter()).GetQuadrant())), cur_distance);
  }
  return d < cur_distance ? d : cur_distance;
}

DistanceSegment Box::GetDistanceSegmentTo(const Point& to, const DistanceSegment& cur_distance) const {
  QUO_ASSERT(cur_distance.GetLength() >= k_NullUnit);
  if (!QUO_ASSERT(!IsEmpty())) return cur_distance;
  if (cur_distance.GetLength().GetValue() == 0 || !IntersectsWith(to, cur_distance.GetLength())) return cur_distance;
  Segment diagonal;
  if (IsSegment(0, &diagonal)) return diagonal.GetDistanceSegmentTo(to, cur_distance);
  const bool inX = m_XRange.Contains(to.m_X);
  const bool inY = m_YRange.Contains(to.m_Y);
  Point nearest;
  if (inX && inY) {
    nearest = to;
  } else if (inX) {
    double y;
    if (to.m_Y < m_YRange.GetRawMin()) {
      y = m_YRange.GetRawMin();
    } else {
      const double max_y = m_YRange.GetRawMax();
      QUO_ASSERT(to.m_Y > max_y);
      y = max_y;
    }
    nearest = Point(to.m_X, y);
  } else if (inY) {
    double x;
    if (to.m_X < m_XRange.GetRawMin()) {
      x = m_XRange.GetRawMin();
    } else {
      QUO_ASSERT(to.m_X > GetMaxX());
      x = m_XRange.GetRawMax();
    }
    nearest = Point(x, to.m_Y);
  } else {
    nearest = GetCorner(CornerOfQuadrant((to - GetCenter()).GetQuadrant()));
  }
  // The segment starts on this box and ends on the other object. The overloads below keep that
  // direction.
  const DistanceSegment ds(nearest, to);
  return ds < cur_distance ? ds : cur_distance;
}

Unit Box::GetDistanceTo(const Segment& s, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (!QUO_ASSERT(!IsEmpty())) return cur_distance;
  if (cur_distance.GetValue() == 0 || !GetExpanded(cur_distance).OverlapsWith(s.GetBBox())) return cur_distance;
  if (s.IsPoint(0)) return GetDistanceTo(s.GetStart(), cur_distance);
  Segment diagonal;
  if (IsSegment(0, &diagonal)) return diagonal.GetDistanceTo(s, cur_distance);
  // Needed before the sides are tried, because a segment lying wholly inside touches no side and
  // would otherwise get a positive distance.
  if (IntersectsWith(s, 0)) return k_NullUnit;
  Unit d = cur_distance;
  // Each side receives the best distance so far, so later sides can only lower it, and a zero ends
  // the loop.
  for (int i = 0; i < 4 && d.GetValue() != 0; ++i) d = GetSide(i).GetDistanceTo(s, d);
  return d;
}

DistanceSegment Box::GetDistanceSegmentTo(const Segment& s, const DistanceSegment& cur_distance) const {
  QUO_ASSERT(cur_distance.GetLength() >= k_NullUnit);
  if (!QUO_ASSERT(!IsEmpty())) return cur_distance;
  const Unit len = cur_distance.GetLength();
  if (len.GetValue() == 0 || !GetExpanded(len).OverlapsWith(s.GetBBox())) return cur_distance;
  if (s.IsPoint(0)) return GetDistanceSegmentTo(s.GetStart(), cur_distance);
  Segment diagonal;
  if (IsSegment(0, &diagonal)) return diagonal.GetDistanceSegmentTo(s, cur_distance);
  // Any common point gives a zero-length answer. If both ends are inside, so is the midpoint, as
  // the box is convex; otherwise the inside end is used, or the start of the clipped piece when
  // the segment passes right through. If clipping finds no piece, the side loop below decides.
  if (IntersectsWith(s, 0)) {
    const bool startIn = Contains(s.GetStart());
    const bool endIn = Contains(s.GetEnd());
    if (startIn && endIn) return DistanceSegment(s.GetMidPoint());
    if (startIn) return DistanceSegment(s.GetStart());
    if (endIn) return DistanceSegment(s.GetEnd());
    const OptionalValue_T<Segment> piece = GetIntersection(s, 0);
    if (piece.m_Success) return DistanceSegment(piece.m_Value.GetStart());
  }
  DistanceSegment best = cur_distance;
  for (int i = 0; i < 4 && best.GetLength().GetValue() != 0; ++i) best = GetSide(i).GetDistanceSegmentTo(s, best);
  return best;
}

Unit Box::GetDistanceTo(const Line& line, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (!QUO_ASSERT(!IsEmpty())) return cur_distance;
  if (cur_distance.GetValue() == 0) return cur_distance;
  Point centre;
  if (IsPoint(0, &centre)) return line.GetDistanceTo(centre, cur_distance);
  if (IntersectsWith(line, 0)) return k_NullUnit;
  const Point c = GetCenter();
  // The projection shows which way the line lies from the centre, and the corner in that quadrant
  // reaches furthest that way. As the line misses the box, that corner is the nearest one and the
  // sides need no test.
  const int q = (line.GetProjection(c) - c).GetQuadrant();
  return line.GetDistanceTo(GetCorner(CornerOfQuadrant(q)), cur_distance);
}

DistanceSegment Box::GetDistanceSegmentTo(const Line& line, const DistanceSegment& cur_distance) const {
  QUO_ASSERT(cur_distance.GetLength() >= k_NullUnit);
  if (!QUO_ASSERT(!IsEmpty())) return cur_distance;
  if (cur_distance.GetLength().GetValue() == 0) return cur_distance;
  Point centre;
  // The line measures from itself to the point, so the current best is reversed on the way in and
  // the result on the way out. The start then stays on the box.
  if (IsPoint(0, &centre)) return line.GetDistanceSegmentTo(centre, cur_distance.GetReversed()).GetReversed();
  const Point c = GetCenter();
  const Point foot = line.GetProjection(c);
  const Vector toward = foot - c;
  if (IntersectsWith(line, 0)) {
    // When the line cuts the box, the projection of the centre is a common point if it is inside.
    // Otherwise the line cuts off the corner in that direction, so it must cross the stretch from
    // the centre to that corner.
    if (Contains(foot)) return DistanceSegment(foot);
    const Point corner = GetCorner(CornerOfQuadrant(toward.GetQuadrant()));
    return DistanceSegment(line.GetIntersectionPoint(Line(c, corner)));
  }
  int q = toward.GetStrictQuadrant(0);
  if (q < 0) q = toward.GetQuadrant();
  const Point corner = GetCorner(CornerOfQuadrant(q));
  const DistanceSegment ds(corner, line.GetProjection(corner));
  return ds < cur_distance ? ds : cur_distance;
}

Unit Box::GetDistanceTo(const Box& to, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (!QUO_ASSERT(!IsEmpty() && !to.IsEmpty())) return cur_distance;
  if (cur_distance.GetValue() == 0 || !IntersectsWith(to, cur_distance)) return cur_distance;
  // A gap is empty where the two ranges meet, so that axis adds no distance. For [0, 2] x [0, 1]
  // and [5, 6] x [5, 6] the gaps are [2, 5] and [1, 5], with lengths 3 and 4 and distance 5.
  const Range_T<double> gx = m_XRange.GetGap(to.m_XRange);
  const Range_T<double> gy = m_YRange.GetGap(to.m_YRange);
  Unit d;
  if (gx.IsEmpty() && gy.IsEmpty()) d = k_NullUnit;
  else if (gy.IsEmpty()) d = gx.GetLength();
  else if (gx.IsEmpty()) d = gy.GetLength();
  else d = GetHypot_G(gx.GetLength(), gy.GetLength());
  return d < cur_distance ? d : cur_distance;
}

DistanceSegment Box::GetDistanceSegmentTo(const Box& to, const DistanceSegment& cur_distance) const {
  QUO_ASSERT(cur_distance.GetLength() >= k_NullUnit);
  if (!QUO_ASSERT(!IsEmpty() && !to.IsEmpty())) return cur_distance;
  const Unit len = cur_distance.GetLength();
  if (len.GetValue() == 0 || !IntersectsWith(to, len)) return cur_distance;
  const Range_T<double> gx = m_XRange.GetGap(to.m_XRange);
  const Range_T<double> gy = m_YRange.GetGap(to.m_YRange);
  // Overlapping boxes share a rectangle, and its centre serves as the common point.
  if (gx.IsEmpty() && gy.IsEmpty()) return DistanceSegment((*this & to).GetCenter());
  const int q = (to.GetCenter() - GetCenter()).GetQuadrant();
  if (!gx.IsEmpty() && !gy.IsEmpty()) {
    // The two gaps form the rectangle between the facing corners. Its diagonal towards q starts at
    // the corner of this box and ends at the corner of the other.
    const DistanceSegment ds(Box(gx, gy).GetDiagonal(q));
    return ds < cur_distance ? ds : cur_distance;
  }
  // The boxes overlap in y, so they lie side by side and only the left or right half of the
  // quadrant matters. The facing sides are then compared, for example side 2 here with side 0 of a
  // box to the left.
  if (gy.IsEmpty()) {
    if (q == 2 || q == 3) return GetSide(2).GetDistanceSegmentTo(to.GetSide(0), cur_distance);
    return GetSide(0).GetDistanceSegmentTo(to.GetSide(2), cur_distance);
  }
  if (q == 1 || q == 2) return GetSide(1).GetDistanceSegmentTo(to.GetSide(3), cur_distance);
  return GetSide(3).GetDistanceSegmentTo(to.GetSide(1), cur_distance);
}

// Stored form

bool Box::WriteToBlock(io::CBlock& block, const AString& name) const {
  if (IsEmpty()) {
    io::WriteFunc0_G(block, name);
    return true;
  }
  io::CBlock_func f(name);
  // The order is both minima and then both maxima, matching the four-number constructor that
  // ReadFromBlock uses.
  f << io::CBlock_value(m_XRange.GetRawMin()) << io::CBlock_value(m_YRange.GetRawMin())
    << io::CBlock_value(m_XRange.GetRawMax()) << io::CBlock_value(m_YRange.GetRawMax());
  block << f;
  return true;
}

io::ReadError Box::ReadFromBlock(const io::CBlock& block, const AString& name) {
  const io::CBlock_func* f = io::FindFuncInBlock_G(block, name);
  if (!f) return io::k_Missing;
  // The empty box is stored as the item with no arguments.
  if (f->GetNumArgs() == 0) {
    *this = Box();
    return io::k_Read;
  }
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!io::ReadFuncArgs_T(*f, x1, y1, x2, y2)) return io::k_BadValue;
  // Infinities and NaN are refused before the box is assigned, so a missing or bad item leaves the
  // existing value untouched. Swapped bounds are accepted, since the constructor orders each pair.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return io::k_BadValue;
  *this = Box(x1, y1, x2, y2);
  return io::k_Read;
}

// BoxOrPlane

bool BoxOrPlane::Add(const BoxOrPlane& other) {
  if (IsWholePlane() || other.m_Box.IsEmpty()) return false;
  if (other.m_State == 0) m_Box.Unite(other.m_Box);
  if (other.m_State == 2) {
    SetWholePlane();
    return false;
  }
  if (m_Box.GetRelationTo(other.m_Box, m_Box.GetEpsilon()) != k_OtherInsideThis) SetWholePlane();
  return IsWholePlane();
}

// No points give the empty box, and a single point gives a box of zero size that is not empty.
Box GetBox_G(const std::vector<Point>& pts) {
  Box b;
  for (const Point& p : pts) b.Unite(p);
  return b;
}

}  // namespace geom
