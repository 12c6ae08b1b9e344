/*
 * Measures, turns and compares 2-D vectors and points, and snaps, merges and joins lists of
 * points. The length, direction and cosine code handles axis-parallel vectors apart, so those
 * results carry no root or arctangent rounding. The functions that look for close points first ask
 * GetWindow and AllFinite whether an index sorted by x can be used; the index only narrows the
 * candidates, and the squared distance decides. When it cannot be used, they compare pairs
 * directly. Both ways must take points in the same order, because each merge moves a point and so
 * changes what later ones meet.
 */
#include "math/geometry/Point.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/QuoDebug.h"
#include "math/geometry/Box.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/GeomDump.h"
#include "math/geometry/Line.h"
#include "math/geometry/Transformation.h"
#include "math/geometry/Triangle.h"

namespace geom {

namespace {
bool WritePair(io::CBlock& block, const AString& name, double x, double y) {
  io::CBlock_func f(name);
  f << io::CBlock_value(x) << io::CBlock_value(y);
  block << f;
  return true;
}

// The arguments go into a and b first, so x and y keep their old values when the function is
// missing or only part of it can be read.
io::ReadError ReadPair(const io::CBlock& block, const AString& name, double& x, double& y) {
  const io::CBlock_func* f = io::FindFuncInBlock_G(block, name);
  if (!f) return io::k_Missing;
  double a = 0;
  double b = 0;
  if (!io::ReadFuncArgs_T(*f, a, b)) return io::k_BadValue;
  x = a;
  y = b;
  return io::k_Read;
}
}  // namespace

// Vector

Vector::Vector(const Segment& s) : Vector(s.GetEnd() - s.GetStart()) {}

Vector::Vector(const Azimuth& az, const Unit& length)
    : m_X(az.GetCos() * length.GetValue()), m_Y(az.GetSin() * length.GetValue()) {}

Vector operator/(const Vector& a, double div) {
  QUO_ASSERT(div);
  if (div == 2) return a * 0.5;
  return a * (1 / div);
}

// Along an axis the length is the other component's absolute value, which avoids the rounding of a
// square and root. The null vector leaves through the first test with 0.
Unit Vector::GetLength() const {
  if (m_X == 0) return Unit(std::fabs(m_Y));
  if (m_Y == 0) return Unit(std::fabs(m_X));
  return GetLengthSquare().GetSqrt();
}

// The axis directions return constants instead of going through atan2, so they compare equal to
// the multiples of 90 degrees. Should the null vector get past the check, it ends at k_Azimuth_0.
Azimuth Vector::GetAzimuth() const {
  QUO_ASSERT(!IsNull());
  if (m_X == 0) {
    if (m_Y < 0) return k_Azimuth_270;
    if (m_Y > 0) return k_Azimuth_90;
    QUO_ASSERT(!"This should never happen!");
    return k_Azimuth_0;
  }
  if (m_Y != 0) return Azimuth(k_Radians, std::atan2(m_Y, m_X));
  return m_X < 0 ? k_Azimuth_180 : k_Azimuth_0;
}

Angle Vector::GetAngleTo(const Vector& v, int direction) const {
  QUO_ASSERT(!IsNull() && !v.IsNull());
  return GetAzimuth().GetAngleTo(v.GetAzimuth(), direction);
}

Vector Vector::GetRotatedCCW(const Angle& angle) const {
  const double c = angle.GetCos();
  const double s = angle.GetSin();
  return Vector(m_X * c - m_Y * s, m_X * s + m_Y * c);
}

namespace {
double SignOf(double v) { return v < 0 ? -1.0 : (v > 0 ? 1.0 : 0.0); }
}  // namespace

// Off the axes both components are multiplied by the ratio of lengths: (3, 4) with length 10 gives
// factor 2 and (6, 8). On an axis only the sign is kept, so (0, -3) with length 2 gives exactly
// (0, -2).
Vector Vector::GetWithLength(const Unit& length) const {
  QUO_ASSERT(*this != k_NullVector);
  if (m_X == 0) return Vector(0.0, SignOf(m_Y) * length.GetValue());
  if (m_Y == 0) return Vector(SignOf(m_X) * length.GetValue(), 0.0);
  return *this * (length / GetLength());
}

Vector Vector::GetNormalWithLength(const Unit& length) const { return Vector(-m_Y, m_X).GetWithLength(length); }

// Each quadrant owns the axis at its clockwise edge: +x is in 1, +y in 2, -x in 3 and -y in 4. The
// mix of strict and non-strict tests does this, so changing one would leave an axis in two
// quadrants or in none.
int Vector::GetQuadrant() const {
  if (m_X > 0 && m_Y >= 0) return 1;
  if (m_X <= 0 && m_Y > 0) return 2;
  if (m_X < 0 && m_Y <= 0) return 3;
  if (m_X >= 0 && m_Y < 0) return 4;
  return 1;  // the null vector
}

int Vector::GetStrictQuadrant(const Unit& accuracy) const {
  if (std::fabs(m_X) <= accuracy.GetValue() || std::fabs(m_Y) <= accuracy.GetValue()) return -1;
  const base::Sign sx = Area(m_X).GetSign();
  const base::Sign sy = Area(m_Y).GetSign();
  if (!QUO_ASSERT(sx != base::k_Zero || sy != base::k_Zero)) return -1;
  if (sx == base::k_Plus && sy == base::k_Plus) return 1;
  if (sx == base::k_Minus && sy == base::k_Plus) return 2;
  if (sx == base::k_Minus && sy == base::k_Minus) return 3;
  if (sx == base::k_Plus && sy == base::k_Minus) return 4;
  QUO_ASSERT(!"This should never happen!");
  return -1;
}

// Splits the quadrant at its diagonal, and the diagonal goes to the higher octant: (1, 1) is 2,
// (-1, 1) is 4, (-1, -1) is 6 and (1, -1) is 8. The null vector counts as quadrant 1 and fails x >
// y, so it gives 2.
int Vector::GetOctant() const {
  switch (GetQuadrant()) {
    case 1: return m_X > m_Y ? 1 : 2;
    case 2: return m_Y > std::fabs(m_X) ? 3 : 4;
    case 3: return m_X < m_Y ? 5 : 6;
    default: return m_X < std::fabs(m_Y) ? 7 : 8;
  }
}

bool Vector::IsParallel(const Vector& v, const Angle& accuracy) const {
  QUO_ASSERT(accuracy >= k_Degree_0);
  if (accuracy >= k_Degree_90) return true;
  // A zero cross product settles exactly parallel vectors without rounding, and null vectors too,
  // so the triangle below has two sides that are not null.
  if (GetCrossProduct(v).GetValue() == 0) return true;
  if (accuracy.GetValue() == 0) return false;
  // The two vectors and their difference form a triangle, and the angle t between the vectors
  // follows from its three side lengths. A t near 0 means the same direction, a t near 180 degrees
  // the opposite one; both count as parallel.
  const Unit d = (*this - v).GetLength();
  const Unit a = GetLength();
  const Unit b = v.GetLength();
  // A triangle that rounding made impossible is degenerate: the vectors are parallel.
  if (b > a + d || d + b < a) return true;
  // A third side longer than the other two together is the rounded form of opposite vectors, which
  // are parallel as well.
  if (d > a + b) return true;
  const Angle t = GetAngleFromSides_G(d, a, b);
  return t <= accuracy || t >= k_Degree_180 - accuracy;
}

bool Vector::IsParallel(const Vector& v, const Unit& accuracy) const {
  // A vector within the accuracy of null has no reliable direction and counts as parallel to
  // anything. For a non-negative accuracy this also keeps zero lengths out of the divisions below.
  if (IsEqualTo(k_NullVector, accuracy) || v.IsEqualTo(k_NullVector, accuracy)) return true;
  if (accuracy.GetValue() == 0) return IsParallel(v, k_Degree_0);
  // Moving the tip of a vector by the accuracy turns it by about accuracy / length radians, and
  // the two turns add up. With accuracy 1 and lengths 100 and 50 the allowed angle is 0.01 + 0.02
  // = 0.03 radians.
  return IsParallel(v, Angle(k_Radians, accuracy / GetLength() + accuracy / v.GetLength()));
}

bool Vector::IsEqualTo(const Vector& v, const Unit& accuracy) const {
  return std::fabs(v.m_X - m_X) <= accuracy.GetValue() && std::fabs(v.m_Y - m_Y) <= accuracy.GetValue();
}

Unit Vector::GetEpsilon() const { return base::GetMaxOf_T(Unit(m_X).GetEpsilon(), Unit(m_Y).GetEpsilon()); }

Vector Vector::RoundTo(const Unit& c) const {
  QUO_ASSERT(c >= 0);
  return Vector(Unit(m_X).RoundTo(c), Unit(m_Y).RoundTo(c));
}

double Vector::GetCos() const {
  QUO_ASSERT(!IsNull());
  if (m_X == 0) return 0.0;
  if (m_Y == 0) return m_X < 0 ? -1.0 : 1.0;
  return m_X / GetLength().GetValue();
}

double Vector::GetSin() const {
  QUO_ASSERT(!IsNull());
  if (m_Y == 0) return 0.0;
  if (m_X == 0) return m_Y < 0 ? -1.0 : 1.0;
  return m_Y / GetLength().GetValue();
}

Vector Vector::GetBisector(const Vector& v, const Unit& bound) const {
  if (IsNull() || v.IsNull()) return k_NullVector;
  const Azimuth from = GetAzimuth();
  const Angle a = from.GetAngleTo(v.GetAzimuth(), k_CCW);
  if (a.GetValue() >= 1 && a.GetValue() <= 5.283185307179586) return k_NullVector;
  // When v lies slightly clockwise, the counter-clockwise turn a is close to a full circle, and
  // half of it would point away from both vectors. Going back by half the remainder stays between
  // them: a turn of 350 degrees gives from minus 5 degrees.
  const Azimuth dir = a.GetValue() < 1 ? from + a / 2 : from - (k_Degree_360 - a) / 2;
  Unit len = base::GetMinOf_T(GetLength(), v.GetLength());
  // A zero turn makes the product 0, which does not exceed a non-negative bound, so the division
  // is not reached with a zero divisor.
  if (len * a.GetValue() > bound) len = bound / a.GetValue();
  return Vector(dir, len);
}

bool Vector::WriteToBlock(io::CBlock& block, const AString& name) const { return WritePair(block, name, m_X, m_Y); }

io::ReadError Vector::ReadFromBlock(const io::CBlock& block, const AString& name) {
  return ReadPair(block, name, m_X, m_Y);
}

// Point

Box Point::GetBBox() const { return Box(Range_T<double>(m_X), Range_T<double>(m_Y)); }

Unit Point::GetDistanceTo(const Point& p, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  const Unit d = GetDistanceSquareTo(p).GetSqrt();
  return d < cur_distance ? d : cur_distance;
}

// Only a segment that orders strictly before the current one replaces it, so on a tie the caller's
// segment stays.
DistanceSegment Point::GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const {
  QUO_ASSERT(cur_distance.GetLength() >= k_NullUnit);
  DistanceSegment ds(*this, p);
  return ds < cur_distance ? ds : cur_distance;
}

bool Point::IsEqualTo(const Point& p, const Unit& accuracy) const {
  return std::fabs(p.m_X - m_X) <= accuracy.GetValue() && std::fabs(p.m_Y - m_Y) <= accuracy.GetValue();
}

bool Point::IsInsideCircle(const Point& centre, const Unit& radius) const {
  const double dx = m_X - centre.m_X;
  const double dy = m_Y - centre.m_Y;
  return radius.GetValue() * radius.GetValue() >= dx * dx + dy * dy;
}

Unit Point::GetEpsilon() const { return base::GetMaxOf_T(Unit(m_X).GetEpsilon(), Unit(m_Y).GetEpsilon()); }

Point Point::RoundTo(const Unit& c) const {
  QUO_ASSERT(c >= 0);
  return Point(Unit(m_X).RoundTo(c), Unit(m_Y).RoundTo(c));
}

// For finite coordinates t = 0 gives this point and t = 1 gives p exactly, because each product is
// then by 0 or 1. Nothing clamps t, so values outside 0..1 extend the line beyond the two points.
Point Point::Interpolate(const Point& p, double t) const {
  return Point((1 - t) * m_X + t * p.m_X, (1 - t) * m_Y + t * p.m_Y);
}

Point Point::GetScaled(const Point& centre, double factor) const { return centre + (*this - centre) * factor; }

Point Point::GetScaled(const Point& centre, double sx, double sy) const {
  const Vector d = *this - centre;
  return centre + Vector(d.m_X * sx, d.m_Y * sy);
}

Point Point::GetScaled(const Scaling& s) const { return GetScaled(s.m_Center, s.m_Factor); }

Point Point::GetRotated(const Point& centre, const Angle& angle) const {
  return Transformation(angle, centre).TransformPoint(*this);
}

Point Point::GetRotatedCW(const Point& centre, const Angle& angle) const { return GetRotated(centre, -angle); }

Point Point::GetRotated(const Rotation& r) const { return GetRotated(r.m_Center, r.m_Angle); }

Point Point::GetTransformed(const Transformation& t) const { return t.TransformPoint(*this); }

Point Point::GetMirrored(const Line& line) const { return line.GetMirroredPoint(*this); }

// Closeness here is the square test, while the list functions below use Euclidean distance. With
// accuracy 4, (0, 0) and (3, 4) merge here into (1.5, 2), but their distance of 5 keeps them apart
// there.
OptionalValue_T<Point> Point::MergeWith(const Point& p, const Unit& accuracy) const {
  if (!IsEqualTo(p, accuracy)) return {};
  return GetMiddlePoint_G(*this, p);
}

Point Point::GetMapped(const Box& from, const Box& to) const {
  return Point(to.GetXRange().GetValueAt(from.GetXRange().GetParameter(m_X)),
               to.GetYRange().GetValueAt(from.GetYRange().GetParameter(m_Y)));
}

bool Point::AngularLess(const Point& a, const Point& b) const {
  // The centre has no azimuth, so both tests for it must come before GetAzimuth. Testing b first
  // also makes the centre not less than itself, as a sort order requires.
  if (b == *this) return false;
  if (a == *this) return true;
  const Azimuth za = (a - *this).GetAzimuth();
  const Azimuth zb = (b - *this).GetAzimuth();
  if (za < zb) return true;
  if (zb < za) return false;
  return a < b;
}

OptionalValue_T<Point> Point::FindNearestInList(const Point& query, const std::vector<Point>& list,
                                                const Unit& distance) {
  // A candidate must order before the bound to replace it, so the bound starts slightly beyond the
  // distance; otherwise a point exactly at the distance could lose to it.
  DistanceSegment bound(distance + distance.GetEpsilon());
  for (const Point& p : list) {
    bound = p.GetDistanceSegmentTo(query, bound);
    // No other point can be nearer than one at distance zero, so the walk ends here.
    if (bound.GetLength().GetValue() == 0) break;
  }
  // An empty list, or one with no point near enough, leaves the widened starting bound, which is
  // longer than the distance and so gives no result.
  if (distance < bound.GetLength()) return {};
  // Segments were built from the list point to the query, so the start is the list point.
  return bound.GetSegment().GetStart();
}

bool Point::WriteToBlock(io::CBlock& block, const AString& name) const { return WritePair(block, name, m_X, m_Y); }

io::ReadError Point::ReadFromBlock(const io::CBlock& block, const AString& name) {
  return ReadPair(block, name, m_X, m_Y);
}

// Free functions

Point GetMiddlePoint_G(const Point& a, const Point& b) { return ((k_NullVector + a.ToVector() + b.ToVector()) * 0.5).ToPoint(); }

Point GetMiddlePoint_G(const Point& a, const Point& b, const Point& c) {
  return ((k_NullVector + a.ToVector() + b.ToVector() + c.ToVector()) * 0.3333333333333333).ToPoint();
}

Point GetMiddlePoint_G(const Point& a, const Point& b, const Point& c, const Point& d) {
  return ((k_NullVector + a.ToVector() + b.ToVector() + c.ToVector() + d.ToVector()) * 0.25).ToPoint();
}

namespace {
// Points keyed by x, for the neighbours of a point within a distance. Entries
// may move (merged points move to the middle of a pair). Sets of close points
// are found this way instead of by comparing every pair, with the same pairs
// visited in the same order as the plain double loop would.
class XIndex {
public:
  void Insert(size_t id, const Point& p) { m_ByX.emplace(p.m_X, id); }
  // The entry is looked up under its old x, so `from` must be the position it was last stored
  // with. Several points may share that x, hence the search for the id among them.
  void Move(size_t id, const Point& from, const Point& to) {
    const auto range = m_ByX.equal_range(from.m_X);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == id) {
        m_ByX.erase(it);
        break;
      }
    }
    m_ByX.emplace(to.m_X, id);
  }
  // The ids of the points whose x lies within w of x, ascending.
  std::vector<size_t> Near(double x, double w) const {
    std::vector<size_t> ids;
    for (auto it = m_ByX.lower_bound(x - w); it != m_ByX.end() && it->first <= x + w; ++it) ids.push_back(it->second);
    // The map yields ids by x; sorting them restores list order, on which the results of merging
    // depend.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // The lowest id of those Near(x, w) gives that `take` accepts, else
  // `none`: the first the ascending walk would find, without a list per
  // question (a merge of a million points asks a million times).
  template <class Take>
  size_t FirstNear(double x, double w, size_t none, const Take& take) const {
    // Ids are accepted only when below the best so far, so `none` must be greater than every
    // stored id; the size of the result list is. The walk runs by x, so `take` is asked out of id
    // order and not for every id, and its answers must not depend on earlier calls.
    size_t first = none;
    for (auto it = m_ByX.lower_bound(x - w); it != m_ByX.end() && it->first <= x + w; ++it)
      if (it->second < first && take(it->second)) first = it->second;
    return first;
  }

private:
  std::multimap<double, size_t> m_ByX;
};

// XIndex for points that do not move, in one sorted array: the same ids for
// the same window, without a node per point and a list per question.
class FixedXIndex {
public:
  explicit FixedXIndex(const std::vector<Point>& pts) {
    m_ByX.reserve(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) m_ByX.emplace_back(pts[i].m_X, i);
    // Mostly the points come sorted already.
    if (!std::is_sorted(m_ByX.begin(), m_ByX.end())) std::sort(m_ByX.begin(), m_ByX.end());
  }
  // The ids of the points whose x lies within w of x, ascending, into ids.
  void Near(double x, double w, std::vector<size_t>& ids) const {
    // Clearing keeps the capacity, so a caller that passes the same vector again seldom needs a
    // new allocation.
    ids.clear();
    auto it = std::lower_bound(m_ByX.begin(), m_ByX.end(), x - w,
                               [](const std::pair<double, size_t>& e, double v) { return e.first < v; });
    for (; it != m_ByX.end() && it->first <= x + w; ++it) ids.push_back(it->second);
    std::sort(ids.begin(), ids.end());
  }

private:
  std::vector<std::pair<double, size_t>> m_ByX;
};

// NaN would break the ordering by x that both indexes rely on, and infinities make the window
// arithmetic meaningless, so callers check before indexing.
bool AllFinite(const std::vector<Point>& pts) {
  for (const Point& p : pts)
    if (!std::isfinite(p.m_X) || !std::isfinite(p.m_Y)) return false;
  return true;
}

// The x window that holds every point within the accuracy; none when the
// accuracy or the points leave the finite range (then every pair is compared).
bool GetWindow(const Unit& accuracy, double& w) {
  // The accuracy is used squared elsewhere, where its sign is lost; the absolute value makes the
  // window agree.
  const double a = std::fabs(accuracy.GetValue());
  // A tiny accuracy such as 1e-200 squares to 0. Squared distances of points somewhat farther
  // apart also become 0 and pass the comparison, so a window of that width would miss pairs the
  // plain loop accepts.
  if (!std::isfinite(a) || (a != 0 && accuracy.GetSquare() == k_Area_0)) return false;
  // The slight widening covers rounding: a pair may pass the squared test although its x
  // difference is a hair above the accuracy. Extra candidates do no harm, since each is still
  // tested by distance.
  w = a * (1.0 + 1e-12);
  return true;
}

// The meeting points so far: the middle m of each close pair is folded in;
// every point within the accuracy of m moves to the middle of itself and m,
// and m is added when none was close.
class MeetingPoints {
public:
  MeetingPoints(const Area& acc2, double w) : m_Acc2(acc2), m_W(w) {}
  // One m can move several points, and these are not merged with each other. With accuracy 1 and
  // points at x = 0 and 1.5, adding 0.8 moves them to 0.4 and 1.15, and m itself is not stored.
  void Add(const Point& m) {
    bool merged = false;
    // Near returns a separate list of ids, so moving entries in the index during the loop does not
    // disturb the iteration.
    for (size_t i : m_Index.Near(m.m_X, m_W)) {
      Point& r = m_Points[i];
      if (m_Acc2 >= r.GetDistanceSquareTo(m)) {
        const Point moved = GetMiddlePoint_G(r, m);
        // The index must be updated while r still holds the old position, because that is the key
        // of its entry.
        m_Index.Move(i, r, moved);
        r = moved;
        merged = true;
      }
    }
    if (merged) return;
    // An id is the point's place in m_Points, so the index entry takes the size before the push.
    m_Index.Insert(m_Points.size(), m);
    m_Points.push_back(m);
  }
  std::vector<Point> m_Points;

private:
  Area m_Acc2;
  double m_W;
  XIndex m_Index;
};

// The same folding as MeetingPoints::Add but over the whole list, for input the index cannot take.
// The two must stay in step, or results would depend on which way was chosen.
void AddMeetingPoint(std::vector<Point>& ret, const Point& m, const Area& acc2) {
  bool merged = false;
  for (Point& r : ret) {
    if (acc2 >= r.GetDistanceSquareTo(m)) {
      r = GetMiddlePoint_G(r, m);
      merged = true;
    }
  }
  if (!merged) ret.push_back(m);
}
}  // namespace

std::vector<Point> GetCoincidentPoints_G(const std::vector<Point>& pts, const Unit& accuracy) {
  std::vector<Point> ret;
  const Area acc2 = accuracy.GetSquare();
  double w = 0;
  if (!GetWindow(accuracy, w) || !AllFinite(pts)) {
    for (size_t i = 0; i < pts.size(); ++i)
      for (size_t j = i + 1; j < pts.size(); ++j)
        if (acc2 >= pts[i].GetDistanceSquareTo(pts[j])) AddMeetingPoint(ret, GetMiddlePoint_G(pts[i], pts[j]), acc2);
  } else {
    const FixedXIndex index(pts);
    MeetingPoints meeting(acc2, w);
    std::vector<size_t> near;
    for (size_t i = 0; i < pts.size(); ++i) {
      index.Near(pts[i].m_X, w, near);
      // Ascending ids with j > i visit each pair once, in the order of the double loop above.
      for (size_t j : near)
        if (j > i && acc2 >= pts[i].GetDistanceSquareTo(pts[j])) meeting.Add(GetMiddlePoint_G(pts[i], pts[j]));
    }
    ret = std::move(meeting.m_Points);
  }
  QUO_ASSERT_TEXT(ret.size() < pts.size() || pts.empty(), "ret.size() < pts.size()");
  return ret;
}

std::vector<Point> GetCoincidentPoints_G(const std::vector<Point>& pts1, const std::vector<Point>& pts2,
                                         const Unit& accuracy) {
  std::vector<Point> ret;
  const Area acc2 = accuracy.GetSquare();
  double w = 0;
  if (!GetWindow(accuracy, w) || !AllFinite(pts1) || !AllFinite(pts2)) {
    for (const Point& a : pts1)
      for (const Point& b : pts2)
        if (acc2 >= a.GetDistanceSquareTo(b)) AddMeetingPoint(ret, GetMiddlePoint_G(a, b), acc2);
    return ret;
  }
  // Only the second list is indexed; the first is walked in order, so pairs arrive as in the
  // nested loops above. Pairs within one list are not considered.
  const FixedXIndex index(pts2);
  MeetingPoints meeting(acc2, w);
  std::vector<size_t> near;
  for (const Point& a : pts1) {
    index.Near(a.m_X, w, near);
    for (size_t j : near)
      if (acc2 >= a.GetDistanceSquareTo(pts2[j])) meeting.Add(GetMiddlePoint_G(a, pts2[j]));
  }
  // A member of a local object is not moved on return by itself; without std::move the list would
  // be copied.
  return std::move(meeting.m_Points);
}

// Each pass folds every point into the first close result, or appends it. A merge can bring two
// results together, so passes repeat: with accuracy 1, x = 0, 1.2, 0.8 first gives 0.4 and 1.2,
// and the second pass joins them at 0.8.
std::vector<Point> MergeCoincidentPoints_G(const std::vector<Point>& pts, const Unit& accuracy) {
  std::vector<Point> ret;
  if (pts.empty()) return ret;
  const Area acc2 = accuracy.GetSquare();
  double w = 0;
  const bool indexed = GetWindow(accuracy, w) && AllFinite(pts);
  XIndex index;
  bool mergedAny = false;
  for (const Point& p : pts) {
    // The first result point within the accuracy takes p in.
    size_t found = ret.size();
    if (indexed) {
      found = index.FirstNear(p.m_X, w, ret.size(), [&](size_t i) { return acc2 >= ret[i].GetDistanceSquareTo(p); });
    } else {
      for (size_t i = 0; i < ret.size(); ++i) {
        if (acc2 >= ret[i].GetDistanceSquareTo(p)) {
          found = i;
          break;
        }
      }
    }
    if (found < ret.size()) {
      const Point moved = GetMiddlePoint_G(ret[found], p);
      // As the index finds the entry by its old x, this must come before ret[found] is
      // overwritten.
      if (indexed) index.Move(found, ret[found], moved);
      ret[found] = moved;
      mergedAny = true;
    } else {
      if (indexed) index.Insert(ret.size(), p);
      ret.push_back(p);
    }
  }
  // A pass without merges has compared each point with all the results before it, so no close pair
  // is left.
  if (!mergedAny) return ret;
  QUO_ASSERT_TEXT(ret.size() < pts.size(), "ret.size() < pts.size()");
  // Every merge leaves one point fewer, so the list shrinks with each call and the recursion ends.
  return MergeCoincidentPoints_G(ret, accuracy);
}

OptionalValue_T<std::pair<size_t, size_t>> GetClosestPair_G(const std::vector<Point>& list1,
                                                            const std::vector<Point>& list2) {
  OptionalValue_T<std::pair<size_t, size_t>> best;
  // The infinite unit's value serves here as a squared distance. A pair whose square is not below
  // it is not taken, so the result can be unset even for two non-empty lists, and callers must
  // test for that.
  Area bestDist(k_InfiniteUnit.GetValue());
  for (size_t i = 0; i < list1.size(); ++i) {
    for (size_t j = 0; j < list2.size(); ++j) {
      const Area d = list1[i].GetDistanceSquareTo(list2[j]);
      // The strict comparison keeps the first of equally close pairs, by position in list1 and
      // then in list2.
      if (d < bestDist) {
        bestDist = d;
        best.SetValue({i, j});
      }
    }
  }
  return best;
}

std::vector<Point> GetRotatedList_G(const std::vector<Point>& list, size_t position) {
  std::vector<Point> out;
  out.reserve(list.size());
  // A position past the end is cut to the size, which gives the list in its original order, as
  // position 0 does.
  if (position > list.size()) position = list.size();
  out.insert(out.end(), list.begin() + static_cast<std::ptrdiff_t>(position), list.end());
  out.insert(out.end(), list.begin(), list.begin() + static_cast<std::ptrdiff_t>(position));
  return out;
}

std::vector<Point> JoinPointLoops_G(const std::vector<Point>& a, const std::vector<Point>& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const auto pair = GetClosestPair_G(a, b);
  if (!pair.m_Success) {  // every pair farther apart than any bridge we measure
    std::vector<Point> out = a;
    out.push_back(a.front());
    AppendTo_T(out, b);
    return out;
  }
  // Both loops are rotated to start at their closest points, and the first loop's start is
  // repeated before the second begins. For loops A B C and D E with C and E closest, the result is
  // C A B C E D.
  std::vector<Point> out = GetRotatedList_G(a, pair.m_Value.first);
  out.push_back(out.front());
  AppendTo_T(out, GetRotatedList_G(b, pair.m_Value.second));
  return out;
}

// Joining with an empty list returns the other one, so the empty start and any empty loops add
// nothing. Each loop is bridged to everything joined before it, so the order of the loops affects
// the result.
std::vector<Point> JoinAllPointLoops_G(const std::vector<std::vector<Point>>& loops) {
  std::vector<Point> out;
  for (const auto& loop : loops) out = JoinPointLoops_G(out, loop);
  return out;
}

void DumpPoint_G(const AString& title, const Point& p) {
  if (!IsGeomDumpOn_G()) return;
  if (!title.empty()) QuoDebug(0, L"%s", title);
  // %g prints six significant digits, so points that differ only beyond these look the same in the
  // dump.
  const AString text = AString::Formatted(L" ( %g, %g)\n", p.m_X, p.m_Y);
  QuoDebugText_G(0, text);
}

}  // namespace geom
