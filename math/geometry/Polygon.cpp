// Polygon: construction, orientation, transforms, stored form and the region
// queries (point in polygon, relations, distances).
#include "math/geometry/Polygon.h"

#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/QuoDebug.h"
#include "math/geometry/Circle.h"
#include "math/geometry/CircleSlice.h"
#include "math/geometry/ContourProbe.h"
#include "math/geometry/GeomDump.h"
#include "math/geometry/Line.h"
#include "math/geometry/PointInPolygon.h"
#include "math/geometry/SegmentChains.h"
#include "math/geometry/Transformation.h"
#include "math/geometry/Triangle.h"
#include "plinthutils/Random.h"

namespace geom {

// Construction

Polygon::Polygon(const Circle& circle) : m_PolyArc(circle.GetCircumference(), k_CCW, k_Azimuth_0) {}

// With orient set, a clockwise vertex list is reversed so that the signed area is not negative.
// With it unset the given winding stays, and GetArea asserts on a clockwise contour.
Polygon::Polygon(const std::vector<Point>& vertices, bool orient) : m_PolyArc(k_Closed, vertices) { Orient(orient); }

Polygon::Polygon(const std::vector<Segment>& segments, bool orient) : m_PolyArc(k_Closed, segments) {
  Orient(orient);
}

Polygon::Polygon(const std::vector<Arc>& edges, bool orient) : m_PolyArc(k_Closed, edges) { Orient(orient); }

Polygon::Polygon(const PolyArc& contour, bool orient) : m_PolyArc(contour) { Orient(orient); }

// A clockwise triangle has its edges reversed as a sequence, so the contour comes out
// counterclockwise and the constructor needs no call to Orient.
static std::vector<Segment> TriangleEdges(const Triangle& t) {
  const std::vector<Segment> e = t.GetEdges();
  return t.GetOrientation() == k_CW ? ReversePolySegmentSequence_G(e) : e;
}

Polygon::Polygon(const Triangle& triangle) : m_PolyArc(k_Closed, TriangleEdges(triangle)) {}

// The boundary is the arc followed by its chord, which runs from the arc's end back to its start
// and so closes the contour. The arc is turned counterclockwise first, because the chord's
// direction is taken from it.
static std::vector<Arc> SliceEdges(const CircleSlice& slice) {
  const Arc a = slice.GetOrientation() == k_CW ? slice.GetArc().GetReversed() : slice.GetArc();
  return {a, Arc(Segment(a.GetEnd(), a.GetStart()), k_NullUnit)};
}

Polygon::Polygon(const CircleSlice& slice) : m_PolyArc(k_Closed, SliceEdges(slice)) {}

// Builds the outline of all points within half the width of the segment: two straight sides joined
// by half circles. Zero width gives the bare segment as a closed contour, and a negative width
// trips the assertion.
static PolyArc ThickSegment(const Segment& s, const Unit& width) {
  if (width == k_NullUnit) return PolyArc(k_Closed, s);
  QUO_ASSERT(width > k_NullUnit);
  const Unit h = width / 2.0;
  // A segment of no length has no direction from which to take a normal, so the outline becomes a
  // full circle of radius h.
  if (s.IsPoint(k_NullUnit)) return Polygon(Circle(s.GetStart(), h.GetAbs())).GetPolyArc();
  const Vector n = s.GetVector().GetNormalWithLength(h);
  const Point& a = s.GetStart();
  const Point& b = s.GetEnd();
  // The second argument of an edge is the height of its bulge over the chord, zero for a straight
  // one. A half circle's height equals its radius, hence h; the minus sign makes it bulge to the
  // right of travel, away from the segment. For (0,0)-(10,0) and width 4, h is 2 and the caps
  // reach x = -2 and x = 12.
  return PolyArc(k_Closed, std::vector<Arc>{
                               Arc(Segment(a + n, a - n), -h),
                               Arc(Segment(a - n, b - n), k_NullUnit),
                               Arc(Segment(b - n, b + n), -h),
                               Arc(Segment(b + n, a + n), k_NullUnit),
                           });
}

Polygon::Polygon(const Segment& segment, const Unit& width) : m_PolyArc(ThickSegment(segment, width)) {}

// Grows the box by d on each side and rounds the corners with radius d. An empty box gives an
// empty closed contour.
static PolyArc RoundedBox(const Box& box, const Unit& d) {
  if (box.IsEmpty()) return PolyArc(k_Closed);
  Segment diagonal;
  // A box without area cannot supply four distinct sides, so it is handled as a thick segment. Its
  // width is twice d because d is the distance to either side.
  if (box.IsSegment(k_NullUnit, &diagonal)) return ThickSegment(diagonal, d * 2.0);
  if (d == k_NullUnit) return PolyArc(k_Closed, box.GetSides(k_CCW));
  const double x0 = box.GetMinX(), x1 = box.GetMaxX(), y0 = box.GetMinY(), y1 = box.GetMaxY();
  const double r = d.GetValue();
  // Height of a quarter circle over its chord: radius times 1 - cos 45°. For d = 10 this is about
  // 2.93, negated so that the corner bulges outward on this counterclockwise walk.
  const Unit h = -d * (1 - 1 / std::sqrt(2.0));
  return PolyArc(k_Closed, std::vector<Arc>{
                               Arc(Segment(Point(x1 + r, y1), Point(x1, y1 + r)), h),
                               Arc(Segment(Point(x1, y1 + r), Point(x0, y1 + r)), k_NullUnit),
                               Arc(Segment(Point(x0, y1 + r), Point(x0 - r, y1)), h),
                               Arc(Segment(Point(x0 - r, y1), Point(x0 - r, y0)), k_NullUnit),
                               Arc(Segment(Point(x0 - r, y0), Point(x0, y0 - r)), h),
                               Arc(Segment(Point(x0, y0 - r), Point(x1, y0 - r)), k_NullUnit),
                               Arc(Segment(Point(x1, y0 - r), Point(x1 + r, y0)), h),
                               Arc(Segment(Point(x1 + r, y0), Point(x1 + r, y1)), k_NullUnit),
                           });
}

Polygon::Polygon(const Box& box, const Unit& d) : m_PolyArc(RoundedBox(box, d)) {}

// A negative signed area means a clockwise contour, which is replaced by its reverse. Zero area is
// left alone, since a contour that runs out and back along the same path has no winding to
// correct.
void Polygon::Orient(bool orient) {
  if (!orient || m_PolyArc.empty()) return;
  if (m_PolyArc.GetSignedArea() >= k_Area_0) return;
  m_PolyArc = m_PolyArc.GetReversed();
}

// Plain queries

Area Polygon::GetArea() const {
  if (empty()) return k_Area_0;
  const Area ret = m_PolyArc.GetSignedArea();
  QUO_ASSERT(ret >= k_Area_0);
  return ret;
}

// Accepts a closed contour of two edges that are both exactly straight, that is, one that runs out
// and back. The accuracy plays no part in this decision; it is used just for extracting the
// segment into out.
bool Polygon::IsSegment(const Unit& accuracy, Segment* out) const {
  if (empty() || size() != 2) return false;
  const std::vector<Arc> e = GetEdges();
  for (const Arc& a : e) {
    if (!a.IsSegment(k_NullUnit)) return false;
  }
  if (out) {
    const Arc& a = e.front();
    Segment what_if_so;
    // The call inside the assertion also fills what_if_so, which is copied out next, so the
    // expression has to be evaluated whether or not assertions report anything.
    QUO_ASSERT_TEXT(a.IsSegment(accuracy, &what_if_so), "a.IsSegment (accuracy, what_if_so)");
    *out = what_if_so;
  }
  return true;
}

bool Polygon::IsCircle(const Unit& accuracy, Circle* out) const {
  if (empty()) return false;
  Circumference c;
  if (!m_PolyArc.IsCircumference(accuracy, &c)) return false;
  if (out) *out = c.GetCircle();
  return true;
}

// True when the second edge retraces the first one backwards, so the contour encloses nothing. The
// comparison is exact, without an accuracy; an empty polygon fails on the size.
bool Polygon::IsArc(Arc* out) const {
  if (size() != 2) return false;
  const std::vector<Arc> e = GetEdges();
  if (e[1].GetReversed() != e[0]) return false;
  if (out) *out = e[0];
  return true;
}

// Exact equality and then the boxes settle the cheap cases; the contours are compared within the
// accuracy only when the boxes already agree within it.
bool Polygon::IsEqualTo(const Polygon& o, const Unit& accuracy) const {
  if (*this == o) return true;
  if (!GetBBox().IsEqualTo(o.GetBBox(), accuracy)) return false;
  return m_PolyArc.IsEqualTo(o.m_PolyArc, accuracy);
}

// Orders by edge count, then box, then open or closed state, and last by the edges in sequence, so
// the costly walk happens only on ties. Edges are compared position by position: the same outline
// begun at another vertex can sort as a different polygon.
bool operator<(const Polygon& a, const Polygon& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  const Box ba = a.GetBBox(), bb = b.GetBBox();
  if (ba < bb) return true;
  if (bb < ba) return false;
  const int ma = a.m_PolyArc.GetOpenClosed(), mb = b.m_PolyArc.GetOpenClosed();
  if (ma != mb) return ma < mb;
  PolyArc::EdgeIterator i = a.m_PolyArc.GetEdgesBegin(0, k_BigBox), j = b.m_PolyArc.GetEdgesBegin(0, k_BigBox);
  const PolyArc::EdgeIterator ea = a.m_PolyArc.GetEdgesEnd();
  // Only i is tested against an end. The size check at the top ensures that j has as many edges to
  // give.
  for (; i != ea; ++i, ++j) {
    if (*i < *j) return true;
    if (*j < *i) return false;
  }
  return false;
}

// Transforms

Polygon Polygon::GetTransformed(const Transformation& t) const {
  const PolyArc pa = m_PolyArc.GetTransformed(t);
  // Mirroring turns a counterclockwise contour clockwise, so the contour is reversed to keep the
  // signed area from becoming negative. Other transformations keep the winding.
  return Polygon(t.IsMirroring() && !pa.empty() ? pa.GetReversed() : pa, Adopt{});
}

Polygon Polygon::GetMirrored(const Line& line) const {
  const PolyArc pa = m_PolyArc.GetMirrored(line);
  // A reflection flips the winding in every case, so the reversal needs no condition here.
  return Polygon(pa.GetReversed(), Adopt{});
}

Polygon Polygon::GetRounded(const Unit& c) const {
  // The assertion macro also yields the tested condition: a negative c is reported and then
  // treated like zero, returning the polygon unchanged.
  if (!QUO_ASSERT(c >= k_NullUnit) || c == k_NullUnit) return *this;
  return Polygon(m_PolyArc.GetRounded(c), Adopt{});
}

// Stored form

bool Polygon::WriteToBlock(io::CBlock& block) const { return m_PolyArc.WriteToBlock(block); }

bool Polygon::WriteToBlock(io::CBlock& parent, const AString& name) const {
  io::CBlock sub(name);
  m_PolyArc.WriteToBlock(sub);
  parent << std::move(sub);
  return true;
}

// Reads into a local contour, so a failed read leaves the polygon as it was. Any failure of the
// contour's own reader is reported as k_BadValue, and the winding is kept as stored.
io::ReadError Polygon::ReadFromBlock(const io::CBlock& block) {
  PolyArc pa(k_Closed);
  if (pa.ReadFromBlock(block) != io::k_Read) return io::k_BadValue;
  // A polygon's contour is closed; an open one would break every region query.
  if (pa.GetOpenClosed() != k_Closed) return io::k_BadValue;
  m_PolyArc = pa;
  return io::k_Read;
}

io::ReadError Polygon::ReadFromNamedBlock(const io::CBlock& parent, const AString& name) {
  const io::CBlock* sub = io::FindBlockInBlock_G(parent, name);
  // An absent block is reported differently from a malformed one, so a caller can tell optional
  // data from damaged data.
  if (!sub) return io::k_Missing;
  return ReadFromBlock(*sub);
}

void DebugDump_G(const std::wstring& title, const Polygon& polygon) {
  if (!IsGeomDumpOn_G()) return;
  polygon.GetPolyArc().DebugDump(title);
  QuoDebug(0, L"   Area: %g.\n", polygon.GetArea().GetValue());
}

// DebugDump_G prints nothing while the dump switch is off, so the switch is forced on for this one
// call and then put back to its former state.
void Polygon::Dump() const {
  const bool was = IsGeomDumpOn_G();
  SetGeomDumpOn_G(true);
  DebugDump_G(L"", *this);
  SetGeomDumpOn_G(was);
}

// Point in polygon

namespace {

// The contour's own point questions, through its flat probe where it has
// one that is sure of the answer (the same answer, found faster).
bool IsOnContour(const PolyArc& pa, const Point& p, const Unit& accuracy) {
  const auto& impl = pa.GetImplementation();
  // A contour without an implementation object has no probe to ask, and one with an implementation
  // may still return none for this accuracy. Both cases fall through to the contour's own test.
  if (const ContourProbe* probe = impl.IsNull() ? nullptr : impl->GetPointProbe(accuracy)) {
    const ContourProbe::Sure on = probe->IsOnContour(pa, impl->GetEdgeSpan(), p, accuracy);
    // An unknown result is not a "no": the probe could not decide, and the full test below has to.
    if (on.m_Known) return on.m_Value;
  }
  return pa.IsPointOnContour(p, accuracy);
}

OptionalValue_T<int> QuadrantCount(const PolyArc& pa, const Point& p, const Unit& accuracy) {
  const auto& impl = pa.GetImplementation();
  if (const ContourProbe* probe = impl.IsNull() ? nullptr : impl->GetPointProbe(accuracy)) {
    OptionalValue_T<int> count;
    // The probe's return value says whether count may be used. When it is false, the contour
    // computes the count itself.
    if (probe->GetQuadrantCount(pa, impl->GetEdgeSpan(), p, accuracy, &count)) return count;
  }
  return pa.GetQuadrantCount(p, accuracy);
}

// Polygon::IsPointInside for a point known not to lie on the contour within
// the accuracy; `box` is the polygon's box.
bool IsInsideOffContour(const Polygon& pg, const Box& box, const Point& p, const Unit& accuracy) {
  const PolyArc& pa = pg.GetPolyArc();
  // The counting is passed in as a callback that receives its own point and accuracy, so the
  // shared template decides what to ask while the probe shortcut still applies to each question.
  return IsInsideOffContour_T(box, p, accuracy, [&pa](const Point& q, const Unit& a) { return QuadrantCount(pa, q, a); });
}

}  // namespace

// A point on the contour within the accuracy counts as inside. For a square from 0 to 10 and
// accuracy 0.5, (10.3, 5) passes the expanded box and is accepted by the contour test, while
// (10.7, 5) is rejected by the box.
bool Polygon::IsPointInside(const Point& p, const Unit& accuracy) const {
  QUO_ASSERT(accuracy >= 0);
  if (empty()) return false;
  const Box box = GetBBox();
  if (!box.GetExpanded(accuracy).Contains(p)) return false;
  // This test must come before the count, because IsInsideOffContour requires that the point is
  // already known to be off the contour.
  if (IsOnContour(m_PolyArc, p, accuracy)) return true;
  return IsInsideOffContour(*this, box, p, accuracy);
}

// Reference points and boxes of the other objects

namespace {

// Each overload gives one point belonging to the object. Once the object is known not to meet the
// contour, it lies entirely on one side of it, so this single point decides for the whole object.
Point RefPoint(const Point& p) { return p; }
Point RefPoint(const Segment& s) { return s.GetStart(); }
Point RefPoint(const Line& l) { return l.GetBasePoint(); }
Point RefPoint(const Box& b) { return b.GetMinPoint(); }
Point RefPoint(const Triangle& t) { return t.GetFirstVertex(); }
Point RefPoint(const Arc& a) { return a.GetStart(); }
Point RefPoint(const Circle& c) { return c.GetCenter(); }
// A circle line lies wholly inside or wholly outside a polygon it does not
// meet; its centre says nothing about which, a point on it does.
Point RefPoint(const Circumference& c) { return c.GetCenter() + Vector(c.GetRadius().GetValue(), 0.0); }
Point RefPoint(const CircleSlice& s) { return s.GetArc().GetStart(); }
Point RefPoint(const PolyArc& p) { return p.GetReferenceVertex(); }

template <class T>
bool ContourMeets(const PolyArc& pa, const T& o, const Unit& a) {
  if constexpr (std::is_same_v<T, Point>) return pa.IsPointOnContour(o, a);
  else return pa.IntersectsWith(o, a);
}

// An empty contour has no reference point and meets nothing.
template <class T>
bool IsEmptyObject(const T& o) {
  if constexpr (std::is_same_v<T, PolyArc>) return o.empty();
  else if constexpr (std::is_same_v<T, Box>) return o.IsEmpty();
  else return false;
}

}  // namespace

// The two final tests complement each other. For a square from 0 to 10, the segment (2,2)-(3,3)
// touches no edge and is found by its start point; (-5,5)-(5,5) starts outside and is found by the
// contour test.
template <class T>
static bool IntersectsImpl(const Polygon& pg, const T& o, const Unit& a) {
  if (pg.empty() || IsEmptyObject(o)) return false;
  const Box box = pg.GetBBox();
  if (!box.OverlapsWith(GetExpandedBoundingBox_T(o, a)) || !box.OverlapsWith(GetExpandedBBox_T(o, a))) return false;
  if (pg.IsPointInside(RefPoint(o), a)) return true;
  return pg.GetPolyArc().IntersectsWith(o, a);
}

// The contour is asked before the reference point, so touching or crossing outranks being inside.
// For a square from 0 to 10, the segment (5,5)-(15,5) starts inside but crosses the right side;
// the other order would report it as contained. An object that encloses the polygon is not singled
// out here; the Polygon overload does that for polygons.
template <class T>
static IntersectionType RelationImpl(const Polygon& pg, const T& o, const Unit& a) {
  if (pg.empty() || IsEmptyObject(o)) return k_NoIntersection;
  const Box box = pg.GetBBox();
  if (!box.OverlapsWith(GetExpandedBoundingBox_T(o, a)) || !box.OverlapsWith(GetExpandedBBox_T(o, a)))
    return k_NoIntersection;
  if constexpr (std::is_same_v<T, Point>) {
    // IsPointInside without asking the contour test again.
    if (IsOnContour(pg.GetPolyArc(), o, a)) return k_Intersecting;
    QUO_ASSERT_TEXT(a >= 0, "accuracy >= 0");
    if (!box.GetExpanded(a).Contains(o)) return k_NoIntersection;
    return IsInsideOffContour(pg, box, o, a) ? k_OtherInsideThis : k_NoIntersection;
  } else {
    if (ContourMeets(pg.GetPolyArc(), o, a)) return k_Intersecting;
    if (pg.IsPointInside(RefPoint(o), a)) return k_OtherInsideThis;
    return k_NoIntersection;
  }
}

// d is the best distance so far and acts as a cutoff: it is returned unchanged when nothing nearer
// is found. For a polygon from 0 to 10 and d = 3, the point (14,5) is outside the box grown to 13
// and yields 3, while (12,5) goes on to the contour and yields 2.
template <class T>
static Unit DistanceImpl(const Polygon& pg, const T& o, const Unit& d) {
  if (!detail::QuickBox(o).OverlapsWith(GetExpandedBBox_T(pg, d))) return d;
  if (d == k_NullUnit) return k_NullUnit;
  const Unit pe = pg.GetEpsilon(), oe = o.GetEpsilon();
  // The larger of the two epsilons is the tolerance for contact, so objects closer than that have
  // distance zero.
  const Unit e = pe > oe ? pe : oe;
  bool meets;
  // For a point, being inside or on the contour is the whole question, so the general intersection
  // test is not needed.
  if constexpr (std::is_same_v<T, Point>) meets = pg.IsPointInside(o, e);
  else meets = IntersectsImpl(pg, o, e);
  if (meets) return k_NullUnit;
  return pg.GetPolyArc().GetDistanceTo(o, d);
}

bool Polygon::IntersectsWith(const Segment& o, const Unit& a) const { return IntersectsImpl(*this, o, a); }
bool Polygon::IntersectsWith(const Line& o, const Unit& a) const {
  // A line is unbounded, so an early rejection by its own box would say little. The polygon's
  // expanded box is tested against the line itself instead.
  if (empty() || !GetBBox().GetExpanded(a).IntersectsWith(o, k_NullUnit)) return false;
  return IntersectsImpl(*this, o, a);
}
// A box that only touches the contour (the box walks of the polygon sets ask
// with accuracy 0) must not be missed for a rounding: the contour's box and
// its arcs' crossings with the box's sides are each computed, and a box that
// touches the contour's own box at a circle's extreme would fail the arc test
// about every other time. The question is asked within a margin far below
// any accuracy and far above those roundings.
bool Polygon::IntersectsWith(const Box& o, const Unit& a) const {
  if (empty() || o.IsEmpty()) return false;
  const Box b = GetBBox();
  const double magnitude = std::fabs(b.GetXRange().GetMin()) + std::fabs(b.GetXRange().GetMax()) +
                           std::fabs(b.GetYRange().GetMin()) + std::fabs(b.GetYRange().GetMax()) +
                           std::fabs(o.GetXRange().GetMin()) + std::fabs(o.GetXRange().GetMax()) +
                           std::fabs(o.GetYRange().GetMin()) + std::fabs(o.GetYRange().GetMax());
  // Rounding errors of doubles grow with the coordinates, so the margin is relative: bounds whose
  // absolute values add up to 400 give 4e-10. Infinite bounds would make the margin infinite and
  // every box a hit, so they get zero.
  const Unit margin(std::isfinite(magnitude) ? magnitude * 1e-12 : 0.0);
  return IntersectsImpl(*this, o, a > margin ? a : margin);
}
bool Polygon::IntersectsWith(const Circle& o, const Unit& a) const { return IntersectsImpl(*this, o, a); }
bool Polygon::IntersectsWith(const Circumference& o, const Unit& a) const { return IntersectsImpl(*this, o, a); }
bool Polygon::IntersectsWith(const Triangle& o, const Unit& a) const { return IntersectsImpl(*this, o, a); }
bool Polygon::IntersectsWith(const Arc& o, const Unit& a) const { return IntersectsImpl(*this, o, a); }
bool Polygon::IntersectsWith(const CircleSlice& o, const Unit& a) const { return IntersectsImpl(*this, o, a); }
bool Polygon::IntersectsWith(const PolyArc& o, const Unit& a) const { return IntersectsImpl(*this, o, a); }

bool Polygon::IntersectsWith(const Polygon& o, const Unit& a) const {
  if (empty() || o.empty()) return false;
  if (!o.GetBBox().GetExpanded(a).OverlapsWith(GetBBox())) return false;
  // Catches this polygon lying entirely within o. With squares 4 to 6 inside 0 to 10, the contours
  // do not meet and o's reference vertex is outside this one, so IntersectsImpl alone would answer
  // false.
  if (o.IsPointInside(GetFirstVertex(), a)) return true;
  return IntersectsImpl(*this, o.GetPolyArc(), a);
}

IntersectionType Polygon::GetRelationTo(const Point& o, const Unit& a) const { return RelationImpl(*this, o, a); }
IntersectionType Polygon::GetRelationTo(const Segment& o, const Unit& a) const { return RelationImpl(*this, o, a); }
IntersectionType Polygon::GetRelationTo(const Box& o, const Unit& a) const { return RelationImpl(*this, o, a); }
IntersectionType Polygon::GetRelationTo(const Circle& o, const Unit& a) const { return RelationImpl(*this, o, a); }
IntersectionType Polygon::GetRelationTo(const Circumference& o, const Unit& a) const {
  return RelationImpl(*this, o, a);
}
IntersectionType Polygon::GetRelationTo(const Triangle& o, const Unit& a) const { return RelationImpl(*this, o, a); }
IntersectionType Polygon::GetRelationTo(const Arc& o, const Unit& a) const { return RelationImpl(*this, o, a); }
IntersectionType Polygon::GetRelationTo(const CircleSlice& o, const Unit& a) const {
  return RelationImpl(*this, o, a);
}
IntersectionType Polygon::GetRelationTo(const PolyArc& o, const Unit& a) const { return RelationImpl(*this, o, a); }

IntersectionType Polygon::GetRelationTo(const Polygon& o, const Unit& a) const {
  if (empty() || o.empty()) return k_NoIntersection;
  if (!o.GetBBox().GetExpanded(a).OverlapsWith(GetBBox())) return k_NoIntersection;
  const IntersectionType r = RelationImpl(*this, o.GetPolyArc(), a);
  switch (r) {
    case k_NoIntersection:
      // Contours that do not meet, with o not inside this polygon, leave two cases: apart, or this
      // polygon inside o. One vertex of this polygon tells them apart.
      return o.IsPointInside(GetFirstVertex(), a) ? k_ThisInsideOther : k_NoIntersection;
    case k_OtherInsideThis:
    case k_Intersecting:
      return r;
    default:
      // RelationImpl returns just the three values handled above, so this branch is reached only
      // if it gains another result.
      QUO_ASSERT(!"This should never happen!");
      return static_cast<IntersectionType>(4);
  }
}

Unit Polygon::GetDistanceTo(const Point& o, const Unit& d) const { return DistanceImpl(*this, o, d); }
Unit Polygon::GetDistanceTo(const Segment& o, const Unit& d) const { return DistanceImpl(*this, o, d); }
Unit Polygon::GetDistanceTo(const Line& o, const Unit& d) const {
  if (empty() || !GetBBox().GetExpanded(d).IntersectsWith(o, k_NullUnit)) return d;
  return DistanceImpl(*this, o, d);
}
Unit Polygon::GetDistanceTo(const Box& o, const Unit& d) const {
  // Emptiness has to be settled before DistanceImpl, which does not check for it. Returning d
  // means that nothing nearer was found.
  if (empty() || o.IsEmpty() || d == k_NullUnit) return d;
  return DistanceImpl(*this, o, d);
}
Unit Polygon::GetDistanceTo(const Circle& o, const Unit& d) const { return DistanceImpl(*this, o, d); }
Unit Polygon::GetDistanceTo(const Circumference& o, const Unit& d) const { return DistanceImpl(*this, o, d); }
Unit Polygon::GetDistanceTo(const Triangle& o, const Unit& d) const { return DistanceImpl(*this, o, d); }
Unit Polygon::GetDistanceTo(const Arc& o, const Unit& d) const { return DistanceImpl(*this, o, d); }
Unit Polygon::GetDistanceTo(const CircleSlice& o, const Unit& d) const { return DistanceImpl(*this, o, d); }
Unit Polygon::GetDistanceTo(const PolyArc& o, const Unit& d) const {
  if (o.empty()) return d;
  return DistanceImpl(*this, o, d);
}

Unit Polygon::GetDistanceTo(const Polygon& o, const Unit& d) const {
  if (empty() || o.empty()) return d;
  if (!o.GetBBox().OverlapsWith(GetExpandedBBox_T(*this, d))) return d;
  if (d == k_NullUnit) return k_NullUnit;
  const Unit pe = GetEpsilon(), oe = o.GetEpsilon();
  // Calls the polygon overload, not the contour one, so that containment either way gives zero.
  // For a square 4 to 6 centred in one from 0 to 10, the contours alone would give a distance of
  // 4.
  if (IntersectsWith(o, pe > oe ? pe : oe)) return k_NullUnit;
  return m_PolyArc.GetDistanceTo(o.GetPolyArc(), d);
}

// Same scheme as DistanceImpl, but it carries the shortest connecting segment found so far, whose
// length is the cutoff. The segment is handed back untouched when nothing can beat it.
template <class T>
static DistanceSegment DistanceSegmentImpl(const Polygon& pg, const T& o, const DistanceSegment& cur_distance) {
  const Unit d = cur_distance.GetLength();
  if (d == k_NullUnit || IsEmptyObject(o) || !GetExpandedBBox_T(pg, d).OverlapsWith(detail::QuickBox(o)))
    return cur_distance;
  const Unit pe = pg.GetEpsilon(), oe = o.GetEpsilon();
  const Point ref = RefPoint(o);
  // An object whose reference point is inside gets a segment of no length at that point. One that
  // reaches in from outside is left to the contour search below.
  if (pg.IsPointInside(ref, pe > oe ? pe : oe)) return DistanceSegment(ref);
  return pg.GetPolyArc().GetDistanceSegmentTo(o, cur_distance);
}

DistanceSegment Polygon::GetDistanceSegmentTo(const Point& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment Polygon::GetDistanceSegmentTo(const Segment& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment Polygon::GetDistanceSegmentTo(const Line& o, const DistanceSegment& d) const {
  if (empty() || !GetBBox().GetExpanded(d.GetLength()).IntersectsWith(o, k_NullUnit)) return d;
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment Polygon::GetDistanceSegmentTo(const Box& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment Polygon::GetDistanceSegmentTo(const Circle& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment Polygon::GetDistanceSegmentTo(const Circumference& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment Polygon::GetDistanceSegmentTo(const Triangle& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment Polygon::GetDistanceSegmentTo(const Arc& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment Polygon::GetDistanceSegmentTo(const CircleSlice& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}
DistanceSegment Polygon::GetDistanceSegmentTo(const PolyArc& o, const DistanceSegment& d) const {
  return DistanceSegmentImpl(*this, o, d);
}

DistanceSegment Polygon::GetDistanceSegmentTo(const Polygon& o, const DistanceSegment& cur_distance) const {
  const Unit d = cur_distance.GetLength();
  if (empty() || o.empty() || d == k_NullUnit) return cur_distance;
  if (!o.GetBBox().OverlapsWith(GetExpandedBBox_T(*this, d))) return cur_distance;
  const Unit pe = GetEpsilon(), oe = o.GetEpsilon();
  const Unit e = pe > oe ? pe : oe;
  // Containment is checked both ways, since either polygon may hold the other without their
  // contours meeting. Polygons that cross while both first vertices lie outside are resolved by
  // the contours.
  if (IsPointInside(o.GetFirstVertex(), e)) return DistanceSegment(o.GetFirstVertex());
  if (o.IsPointInside(GetFirstVertex(), e)) return DistanceSegment(GetFirstVertex());
  return m_PolyArc.GetDistanceSegmentTo(o.GetPolyArc(), cur_distance);
}

Unit GetDistanceTo_G(const PolyArc& contour, const Polygon& polygon, const Unit& cur_distance) {
  return polygon.GetDistanceTo(contour, cur_distance);
}

DistanceSegment GetDistanceSegmentTo_G(const PolyArc& contour, const Polygon& polygon,
                                       const DistanceSegment& cur_distance) {
  // The polygon's method works with segments running from the polygon to the contour, while the
  // caller's run the other way. The input is therefore reversed going in and the result reversed
  // coming out, which also restores the caller's own segment if it was not improved.
  return polygon.GetDistanceSegmentTo(contour, cur_distance.GetReversed()).GetReversed();
}

}  // namespace geom
