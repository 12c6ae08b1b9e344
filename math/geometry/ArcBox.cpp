// Arc: boxes, stored form and debug output.
#include <cmath>

#include "host/plinth/Block.h"
#include "host/plinth/QuoDebug.h"
#include "math/geometry/Arc.h"
#include "math/geometry/GeomDump.h"

namespace geom {

Box Arc::GetBBox() const {
  if (IsSegment(k_NullUnit)) return m_Chord.GetBBox();
  const Point& s = GetStart();
  const Point& e = GetEnd();
  // Most arcs of a contour hold no leftmost, rightmost, top or bottom point of
  // their circle: the tangent turns from the chord by 2 atan(2|h| / chord) <=
  // 4|h| / chord either way, less than the chord's angle from the nearest axis,
  // which is at least min(|dx|, |dy|) / chord. Their ends then lie in one
  // quadrant around the centre, far from its borders, and the box is the
  // chord's (as below), found without the circle. Nearly flat arcs, whose
  // centre is far off, go the long way.
  const double dx = std::fabs(e.m_X - s.m_X), dy = std::fabs(e.m_Y - s.m_Y), h = m_Height.GetAbs().GetValue();
  if ((dx < dy ? dx : dy) > 4 * h + 1e-6 * (dx + dy) && h > 1e-12 * (dx + dy)) return m_Chord.GetBBox();
  if (s != e && !IsBig() && (s.m_Y == e.m_Y || s.m_X == e.m_X)) return m_Chord.GetBBox().GetUnion(GetMidPoint());
  const Circumference circle = GetCircumference();
  if (s == e) return circle.GetBBox();
  // Walk clockwise: from the start for a clockwise arc, from the end otherwise.
  const Point& first = m_Height > k_NullUnit ? s : e;
  const Point& second = m_Height > k_NullUnit ? e : s;
  const Point& c = circle.GetCenter();
  const int q1 = (first - c).GetQuadrant();
  const int q2 = (second - c).GetQuadrant();
  if (q1 == q2) return IsBig() ? circle.GetBBox() : m_Chord.GetBBox();
  Range_T<double> x = m_Chord.GetXRange();
  Range_T<double> y = m_Chord.GetYRange();
  const double r = circle.GetRadius().GetValue();
  double top = c.m_Y + r, left = c.m_X - r, bottom = c.m_Y - r, right = c.m_X + r;
  const double chord = std::hypot(e.m_X - s.m_X, e.m_Y - s.m_Y);
  if (!IsBig() && h * 64 <= chord) {
    // A flat arc's centre lies many chords off, and c + r or c - r keeps
    // only the rounding of the centre's place (a bulge of 3e-19 on a chord
    // of 7e-7, its centre 2e5 off, came out 7e-12 on the wrong side of the
    // chord, and the points of the arc's middle fell outside its box). The
    // same sides from the chord's middle m, n the unit normal towards the
    // centre (c = m + n (r - |h|)): c.x - r = m.x - |h| n.x - r (1 - n.x),
    // and 1 - n.x = n.y^2 / (1 + n.x) keeps its digits where n.x is near 1,
    // the only side such an arc reaches.
    const double mx = (s.m_X + e.m_X) / 2, my = (s.m_Y + e.m_Y) / 2;
    double nx = -(e.m_Y - s.m_Y) / chord, ny = (e.m_X - s.m_X) / chord;
    if (nx * (c.m_X - mx) + ny * (c.m_Y - my) < 0) nx = -nx, ny = -ny;
    // (A side the arc cannot reach, where the divisor nears 0, keeps c +- r.)
    if (1 - ny > 0.5) top = my - h * ny + r * nx * nx / (1 - ny);
    if (1 + nx > 0.5) left = mx - h * nx - r * ny * ny / (1 + nx);
    if (1 + ny > 0.5) bottom = my - h * ny - r * nx * nx / (1 + ny);
    if (1 - nx > 0.5) right = mx - h * nx + r * ny * ny / (1 - nx);
  }
  const unsigned b = 1u << (q2 + 5 * q1);
  if (b & 0x296800u) y = y.GetUnion(top);
  if (b & 0x6b0080u) x = x.GetUnion(left);
  if (b & 0xe02180u) y = y.GetUnion(bottom);
  if (b & 0x86380u) x = x.GetUnion(right);
  return Box(x, y);
}

Box Arc::GetBoundingBox() const { return Box(m_Chord).GetExpanded(m_Height.GetAbs()); }

// Stored form

bool Arc::Write(io::CBlock& block) const {
  GetStart().WriteToBlock(block, L"start");
  if (GetEnd() != GetStart()) GetEnd().WriteToBlock(block, L"end");
  if (m_Height == k_NullUnit) return true;
  m_Height.WriteToBlock(block, L"height");
  if (GetEnd() == GetStart()) m_CenterAzimuth.WriteToBlock(block, L"center_azimuth");
  return true;
}

io::ReadError Arc::Read(const io::CBlock& block) {
  Point start;
  if (start.ReadFromBlock(block, L"start") != io::k_Read) return io::k_BadValue;
  Point end = start;
  if (end.ReadFromBlock(block, L"end") == io::k_BadValue) return io::k_BadValue;
  Unit height;
  if (height.ReadFromBlock(block, L"height") == io::k_BadValue) return io::k_BadValue;
  Azimuth center_azimuth;
  if (center_azimuth.ReadFromBlock(block, L"center_azimuth") == io::k_BadValue) return io::k_BadValue;
  // A non-finite number would break every box and tree that holds the arc.
  for (double v : {start.m_X, start.m_Y, end.m_X, end.m_Y, height.GetValue(), center_azimuth.GetValue()})
    if (!std::isfinite(v)) return io::k_BadValue;
  // The centre azimuth means something (and is written) only for a full
  // circle; kept on any other arc it would make the read arc differ from what
  // it writes and reads back.
  const bool full_circle = start == end && height != k_NullUnit;
  *this = Arc(Segment(start, end), height, full_circle ? center_azimuth : Azimuth());
  return io::k_Read;
}

bool Arc::WriteToBlock(io::CBlock& parent, const AString& name) const {
  io::CBlock sub(name);
  Write(sub);
  parent << std::move(sub);
  return true;
}

io::ReadError Arc::ReadFromBlock(const io::CBlock& parent, const AString& name) {
  const io::CBlock* sub = io::FindBlockInBlock_G(parent, name);
  if (!sub) return io::k_Missing;
  return Read(*sub);
}

// Debug output

void DebugDump_G(const std::wstring& title, const Arc& arc) {
  if (!IsGeomDumpOn_G()) return;
  if (!title.empty()) QuoDebug(0, L"%s", AString(title));
  DumpPoint_G(L"        start", arc.GetStart());
  DumpPoint_G(L"        end", arc.GetEnd());
  QuoDebug(0, L" height %g, center az%g.\n", arc.GetHeight().GetValue(), arc.GetCenterAzimuth().GetDegrees());
}

void DebugDumpArcs_G(const std::wstring& title, const std::wstring& arc_title, const std::vector<Arc>& arcs) {
  if (!IsGeomDumpOn_G()) return;
  QuoDebug(0, L"\n%s\n", AString(title));
  for (const Arc& a : arcs) DebugDump_G(arc_title, a);
}

}  // namespace geom
