#include "kessel/export/GDSIIExporter.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

#include "host/plinth/Assert.h"
#include "math/geometry/Circumference.h"
#include "math/geometry/GeomException.h"

using namespace geom;

namespace {

// Record types and data types of the records this writer uses.
enum : std::uint8_t {
  k_HEADER = 0x00, k_BGNLIB = 0x01, k_LIBNAME = 0x02, k_UNITS = 0x03, k_ENDLIB = 0x04, k_BGNSTR = 0x05,
  k_STRNAME = 0x06, k_ENDSTR = 0x07, k_BOUNDARY = 0x08, k_PATH = 0x09, k_LAYER = 0x0D, k_DATATYPE = 0x0E,
  k_WIDTH = 0x0F, k_XY = 0x10, k_ENDEL = 0x11, k_PATHTYPE = 0x21,
};
enum : std::uint8_t { k_NoData = 0x00, k_Int16 = 0x02, k_Int32 = 0x03, k_Real8 = 0x05, k_Text = 0x06 };

// Big-endian by shifts, whatever the machine's byte order: into a string for
// the opening records, through a pointer into room already made for the
// elements.
void Put16(std::string& b, std::uint16_t v) {
  b.push_back(static_cast<char>((v >> 8) & 0xFF));
  b.push_back(static_cast<char>(v & 0xFF));
}
void PutHeader(std::string& b, std::size_t total, std::uint8_t record, std::uint8_t data) {
  Put16(b, static_cast<std::uint16_t>(total));
  b.push_back(static_cast<char>(record));
  b.push_back(static_cast<char>(data));
}
void PutInt16Record(std::string& b, std::uint8_t record, std::int16_t v) {
  PutHeader(b, 6, record, k_Int16);
  Put16(b, static_cast<std::uint16_t>(v));
}
char* Put16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>((v >> 8) & 0xFF);
  p[1] = static_cast<char>(v & 0xFF);
  return p + 2;
}
char* Put32(char* p, std::uint32_t v) {
  // One swap and one store on a little-endian machine (the coordinates'
  // hot loop), the bytes in order on any other.
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint32_t big = __builtin_bswap32(v);
    std::memcpy(p, &big, 4);
  } else {
    p[0] = static_cast<char>((v >> 24) & 0xFF);
    p[1] = static_cast<char>((v >> 16) & 0xFF);
    p[2] = static_cast<char>((v >> 8) & 0xFF);
    p[3] = static_cast<char>(v & 0xFF);
  }
  return p + 4;
}
char* PutHeader(char* p, std::size_t total, std::uint8_t record, std::uint8_t data) {
  p = Put16(p, static_cast<std::uint16_t>(total));
  p[0] = static_cast<char>(record);
  p[1] = static_cast<char>(data);
  return p + 2;
}
char* PutInt16Record(char* p, std::uint8_t record, std::int16_t v) {
  p = PutHeader(p, 6, record, k_Int16);
  return Put16(p, static_cast<std::uint16_t>(v));
}
// Text padded with one zero byte to an even length.
void PutTextRecord(std::string& b, std::uint8_t record, std::string text) {
  if (text.size() % 2) text.push_back('\0');
  PutHeader(b, 4 + text.size(), record, k_Text);
  b += text;
}
// The full year and the month from 1 to 12, as readers show them (the C
// runtime counts years from 1900 and months from 0).
void PutDates(std::string& b, const std::tm& t) {
  for (int pass = 0; pass < 2; ++pass)
    for (int field : {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec})
      Put16(b, static_cast<std::uint16_t>(field & 0xFFFF));
}

// Longest text one record can carry (its length field has 16 bits).
constexpr std::size_t k_MaxText = 65530;

// A length in metres as whole nanometres (halves away from zero), when it
// fits a signed 32-bit int. Rounds as std::round does, without the library
// call: below 2^52 a double minus its truncation is exact.
bool ToNanometres(double metres, std::int32_t& out) {
  const double nm = metres * 1e9;
  if (!(nm > -2147483649.0 && nm < 2147483648.0)) return false;  // NaN too
  long long whole = static_cast<long long>(nm);
  const double rest = nm - static_cast<double>(whole);
  if (rest >= 0.5) ++whole;
  else if (rest <= -0.5) --whole;
  if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max())
    return false;
  out = static_cast<std::int32_t>(whole);
  return true;
}

// Records are handed to the stream in blocks of about this many bytes.
constexpr std::size_t k_BlockSize = std::size_t(1) << 16;

// The edge count of a closed contour of straight edges, each starting where
// the one before ends, that turns counterclockwise (or encloses nothing):
// the contours that turning into points and back into a polygon leaves as
// they are. 0 for any other contour. With `points`, the contour's points go
// there too (each edge's start, and the first again at the end: what
// DiscretizeContour gives such a contour), in the same walk.
int PlainStraightEdgeCount(const PolyArc& contour, std::vector<Point>* points = nullptr) {
  if (contour.empty() || contour.GetOpenClosed() != k_Closed) return 0;
  const std::span<const Arc> edges = contour.GetImplementation()->GetEdgeSpan();
  const std::size_t n = edges.size();
  if (n < 2) return 0;
  // Straight within no tolerance: a height of zero (what IsSegment with
  // accuracy 0 asks), tested in place.
  for (std::size_t i = 0; i < n; ++i) {
    const Arc& e = edges[i];
    if (!(e.GetHeight().GetValue() == 0.0) || (i > 0 && edges[i - 1].GetEnd() != e.GetStart())) return 0;
  }
  if (edges[n - 1].GetEnd() != edges[0].GetStart()) return 0;
  if (!(contour.GetSignedArea() >= k_Area_0)) return 0;
  if (points) {
    points->reserve(points->size() + n + 1);
    for (const Arc& e : edges) points->push_back(e.GetStart());
    points->push_back(edges[n - 1].GetEnd());
  }
  return static_cast<int>(n);
}

bool IsStraight(const Arc& a) { return a.IsSegment(k_NullUnit); }

// The points that a closed contour through `pts` (which end on their first
// point) gives once built as a polygon turned counterclockwise and turned
// back into points: the points themselves, reversed when they turn
// clockwise, by the same sum of triangles the polygon's orientation takes.
// False for points that do not make such a contour of at least two edges.
bool OrientLikeAPolygon(std::vector<Point>& pts) {
  const std::size_t n = pts.size();
  if (n < 3 || pts.back() != pts.front()) return false;
  const double x0 = pts[0].m_X, y0 = pts[0].m_Y;
  const auto cross = [&](std::size_t i) {
    const Point& s = pts[i];
    const Point& t = pts[i + 1];
    return (s.m_X - x0) * (t.m_Y - y0) - (s.m_Y - y0) * (t.m_X - x0);
  };
  // The edges run from each point to the next; four sums in turn.
  const std::size_t edges = n - 1;
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  std::size_t i = 0;
  for (; i + 4 <= edges; i += 4) {
    s0 += cross(i);
    s1 += cross(i + 1);
    s2 += cross(i + 2);
    s3 += cross(i + 3);
  }
  for (; i < edges; ++i) s0 += cross(i);
  const double area = ((s0 + s1) + (s2 + s3)) * 0.5;
  if (!(area >= 0)) std::reverse(pts.begin(), pts.end());
  return true;
}

// The accuracy of a test or an operation on two contours: the caller's,
// raised to the numeric noise of either contour when that is larger. A
// clipped piece may reach a rounding beyond the box it was cut from, and so
// beyond what the polygon it came from allows.
Unit AccuracyFor(const Unit& accuracy, const Polygon& a, const Polygon& b) {
  return std::max({accuracy, a.GetEpsilon(), b.GetEpsilon()});
}

// The area a polygon with holes covers, whichever way its contours run (a
// clockwise outline is written as it is).
double CoveredArea(const PolygonWithHoles& pwh) {
  double area = std::fabs(pwh.GetOutline().GetPolyArc().GetSignedArea().GetValue());
  for (const Polygon& hole : pwh.GetHoles().GetPolygons())
    area -= std::fabs(hole.GetPolyArc().GetSignedArea().GetValue());
  return area;
}

// The part of a polygon with holes inside a box: the outline clipped, then
// each hole (clipped too) laid into or cut out of the piece it lies in.
std::vector<PolygonWithHoles> ClipWithHolesToBox(const PolygonWithHoles& pwh, const Box& box, const Unit& accuracy) {
  std::vector<PolygonWithHoles> pieces;
  for (const PolygonWithHoles& p : pwh.GetOutline().ClipToBox(box, accuracy)) pieces.push_back(p);
  for (const Polygon& hole : pwh.GetHoles().GetPolygons()) {
    for (const PolygonWithHoles& clipped : hole.ClipToBox(box, accuracy)) {
      const Polygon& h = clipped.GetOutline();
      std::vector<PolygonWithHoles> next;
      for (const PolygonWithHoles& q : pieces) {
        const Unit acc = AccuracyFor(accuracy, q.GetOutline(), h);
        const IntersectionType rel = q.GetOutline().GetRelationTo(h, acc);
        if (rel == k_NoIntersection) {
          next.push_back(q);
        } else if (rel == k_OtherInsideThis && !q.GetOutline().GetPolyArc().IntersectsWith(h.GetPolyArc(), acc)) {
          PolygonWithHoles with = q;
          with.AddHole(h);
          next.push_back(with);
        } else {
          for (const PolygonWithHoles& s : q.GetOutline().Subtract(h, acc)) {
            PolygonWithHoles kept = s;
            for (const Polygon& old : q.GetHoles().GetPolygons())
              if (s.GetOutline().GetRelationTo(old, AccuracyFor(acc, s.GetOutline(), old)) == k_OtherInsideThis)
                kept.AddHole(old);
            next.push_back(kept);
          }
        }
      }
      pieces = std::move(next);
    }
  }
  return pieces;
}

// Cutting in half stops after this many levels (a piece that cannot be cut
// smaller, such as a flat one, would otherwise be halved for ever).
constexpr int k_MaxCutDepth = 40;

}  // namespace

std::tm GDSIIExporter::LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

std::array<std::uint8_t, 8> GDSIIExporter::EncodeReal8(double v) {
  std::array<std::uint8_t, 8> out{};
  if (v == 0 || !std::isfinite(v)) return out;
  const bool negative = v < 0;
  double rest = std::fabs(v);
  // 16^(n-1) <= |v| < 16^n, n from -63 to 63 (the 7-bit excess-64 exponent).
  int n = 0;
  while (n < 63 && rest >= std::ldexp(1.0, 4 * n)) ++n;
  while (n > -63 && rest < std::ldexp(1.0, 4 * (n - 1))) --n;
  out[0] = static_cast<std::uint8_t>((negative ? 0x80 : 0) + (n + 64));
  // The mantissa from its most significant bit down, truncated.
  for (int k = 1; k <= 56; ++k) {
    const double weight = std::ldexp(1.0, 4 * n - k);
    if (weight <= rest) {
      rest -= weight;
      out[1 + (k - 1) / 8] |= static_cast<std::uint8_t>(0x80 >> ((k - 1) % 8));
    }
  }
  return out;
}

GDSIIExporter::GDSIIExporter(const GDSIILayerMap& layers, const LongFileName& file, std::ostream& out,
                             std::int32_t vertex_limit, const ArcDiscretization& rules, Clock clock)
    : m_LayerMap(layers), m_Out(out), m_Rules(rules), m_VertexLimit(vertex_limit) {
  m_Buffer.reserve(k_BlockSize + 1024);
  std::string& b = m_Buffer;
  PutInt16Record(b, k_HEADER, 100);
  const std::tm t = clock ? clock() : LocalTimeNow();
  PutHeader(b, 28, k_BGNLIB, k_Int16);
  PutDates(b, t);
  std::string libname = file.NameWithExt().ASCII();
  std::string strname = file.NameWOExt().ASCII() + "struct";
  if (libname.size() > k_MaxText || strname.size() > k_MaxText) {
    m_Buffer.clear();
    Fail("the file name is too long for a GDSII name record");
    return;
  }
  PutTextRecord(b, k_LIBNAME, libname);
  PutHeader(b, 20, k_UNITS, k_Real8);
  for (double unit : {0.001, 1e-9})
    for (std::uint8_t byte : EncodeReal8(unit)) b.push_back(static_cast<char>(byte));
  PutHeader(b, 28, k_BGNSTR, k_Int16);
  PutDates(b, t);
  // Structure names keep letters, digits, '$', '_' and '?'; anything else
  // becomes '?'.
  for (char& c : strname) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool keep = (u < 0x80 && std::isalnum(u)) || c == '$' || c == '_' || c == '?';
    if (!keep) c = '?';
  }
  PutTextRecord(b, k_STRNAME, strname);
  FlushBuffer();
}

bool GDSIIExporter::Fail(const std::string& reason) {
  if (m_Good) m_LastError = reason;
  m_Good = false;
  return false;
}

bool GDSIIExporter::FlushBuffer() {
  if (!m_Good) {
    m_Buffer.clear();
    return false;
  }
  if (m_Buffer.empty()) return true;
  m_Out.write(m_Buffer.data(), static_cast<std::streamsize>(m_Buffer.size()));
  m_Buffer.clear();
  if (!m_Out) return Fail("cannot write the GDSII stream (the device refused the data)");
  return true;
}

std::int16_t GDSIIExporter::CurrentLayerNumber() {
  // Map nodes stay where they are, so the entry can be kept.
  if (!m_LayerNumber) m_LayerNumber = &m_LayerMap[m_CurrentLayer];
  return m_LayerNumber->m_LayerNumber;
}

bool GDSIIExporter::WriteEndOfStructureAndLibrary() {
  if (!m_Good) return false;
  PutHeader(m_Buffer, 4, k_ENDSTR, k_NoData);
  PutHeader(m_Buffer, 4, k_ENDLIB, k_NoData);
  if (!FlushBuffer()) return false;
  m_Out.flush();
  if (!m_Out) return Fail("cannot write the GDSII stream (the device refused the data)");
  return true;
}

bool GDSIIExporter::AppendElement(std::uint8_t element, const std::vector<Point>& points) {
  if (points.empty()) {
    // An empty XY record would make a broken element: it is left out.
    ++m_SkippedElements;
    m_LastSkipped = "an element without points (or whose conversion failed) was left out";
    return true;
  }
  if (points.size() > static_cast<std::size_t>(k_MaxXYPoints))
    return Fail("an element has more points than one GDSII XY record holds");
  const std::int16_t layer = CurrentLayerNumber();
  // Element, LAYER, DATATYPE, [PATHTYPE, WIDTH,] XY with its points, ENDEL.
  const std::size_t xy = 4 + 8 * points.size();
  const std::size_t size = 4 + 6 + 6 + (element == k_PATH ? 6 + 8 : 0) + xy + 4;
  const std::size_t at = m_Buffer.size();
  m_Buffer.resize(at + size);
  char* b = m_Buffer.data() + at;
  b = PutHeader(b, 4, element, k_NoData);
  b = PutInt16Record(b, k_LAYER, layer);
  b = PutInt16Record(b, k_DATATYPE, 0);
  if (element == k_PATH) {
    b = PutInt16Record(b, k_PATHTYPE, 0);
    b = PutHeader(b, 8, k_WIDTH, k_Int32);
    b = Put32(b, 0);
  }
  b = PutHeader(b, xy, k_XY, k_Int32);
  for (const Point& p : points) {
    std::int32_t x = 0, y = 0;
    if (!ToNanometres(p.m_X, x) || !ToNanometres(p.m_Y, y)) {
      m_Buffer.resize(at);
      return Fail("a coordinate lies beyond +-2.147 m, outside GDSII's 32-bit nanometres");
    }
    b = Put32(b, static_cast<std::uint32_t>(x));
    b = Put32(b, static_cast<std::uint32_t>(y));
  }
  PutHeader(b, 4, k_ENDEL, k_NoData);
  return true;
}

bool GDSIIExporter::WritePath(const PolyArc& contour) {
  if (!m_Good) return false;
  m_Points.clear();
  DiscretizeContour(contour, m_Points);
  const bool ok = AppendElement(k_PATH, m_Points);
  return FlushBuffer() && ok;
}

std::int32_t GDSIIExporter::GetCuttingLimit() const {
  return m_VertexLimit > 0 ? std::min<std::int32_t>(m_VertexLimit, k_MaxXYPoints) : k_MaxXYPoints;
}

bool GDSIIExporter::WriteBoundary(const PolyArc& contour) {
  if (!m_Good) return false;
  const bool ok = WriteBoundaryPoints(contour, 0);
  return FlushBuffer() && ok;
}

bool GDSIIExporter::WriteBoundaryPoints(const PolyArc& contour, int depth) {
  if (!m_Good) return false;
  const bool limited = m_VertexLimit > 0 &&
                       (contour.GetArcEdgeCount() > 0 || contour.GetVertexCount() + 1 > m_VertexLimit);
  // The writer's own vector: a cut below writes its pieces and returns.
  std::vector<Point>& points = m_Points;
  points.clear();
  if (!limited) DiscretizeContour(contour, points);
  // A contour past the vertex limit, or past what one XY record holds, is
  // cut at half height first.
  if ((limited || points.size() > static_cast<std::size_t>(k_MaxXYPoints)) && depth < k_MaxCutDepth &&
      contour.GetOpenClosed() == k_Closed) {
    std::vector<PolygonWithHoles> pieces;
    SplitToLimit(PolygonWithHoles(Polygon(contour, false), PolygonCollection()), GetCuttingLimit(), 0, pieces);
    if (pieces.size() >= 2) {
      for (const PolygonWithHoles& piece : pieces)
        if (!WriteBoundaryPoints(ConvertPWHToGDSIIPolygon(piece).GetPolyArc(), depth + 1)) return false;
      return true;
    }
  }
  if (points.empty()) DiscretizeContour(contour, points);
  return AppendElement(k_BOUNDARY, points);
}

bool GDSIIExporter::WriteStraightPolygonWithHoles(const PolygonWithHoles& pwh, bool& written) {
  // The outline's points as they would be written when it has no hole.
  std::vector<Point>& points = m_Points;
  points.clear();
  const int outline = PlainStraightEdgeCount(pwh.GetOutline().GetPolyArc(), pwh.HasHoles() ? nullptr : &points);
  if (outline == 0) return false;
  // What SplitToVertexLimit counts: each contour's points, the first again
  // at its end.
  int count = outline + 1;
  for (const Polygon& hole : pwh.GetHoles()) {
    const int edges = PlainStraightEdgeCount(hole.GetPolyArc());
    if (edges == 0) return false;
    count += edges + 1;
  }
  if (!FitsOneElement(count)) return false;
  if (!pwh.HasHoles()) {
    // What WriteBoundaryPoints writes of it: it fits, so no cut.
    written = AppendElement(k_BOUNDARY, points);
    return true;
  }
  Polygon joined;
  try {
    joined = pwh.ToPolygon();
  } catch (...) {
    return false;  // the general path reports it
  }
  written = WriteBoundaryPoints(joined.GetPolyArc(), 0);
  return true;
}

bool GDSIIExporter::WritePolygonWithHoles(const PolygonWithHolesCollection& set) {
  for (const PolygonWithHoles& pwh : set) {
    if (!m_Good) break;
    bool written = false;
    if (!WriteStraightPolygonWithHoles(pwh, written)) {
      // Turned into points once: for the count that decides on a cut and,
      // when none is needed, for the contour written.
      Discretized d;
      Discretize(pwh, d, true);
      const bool holes = std::any_of(d.m_Holes.begin(), d.m_Holes.end(), [](const auto& h) { return !h.empty(); });
      if (FitsOneElement(d.m_Count) && !holes && OrientLikeAPolygon(d.m_Outline)) {
        // No hole to join: the outline's points are what its polygon gives.
        written = AppendElement(k_BOUNDARY, d.m_Outline);
      } else if (FitsOneElement(d.m_Count)) {
        written = WriteBoundaryPoints(JoinDiscretized(d).GetPolyArc(), 0);
      } else {
        std::vector<PolygonWithHoles> pieces;
        SplitToLimit(pwh, GetCuttingLimit(), 0, pieces);
        // A cut that lost pieces, or made more of the polygon than there is,
        // would write another shape than the user's without a word. The
        // pieces of a sound cut add up to the polygon's area to within
        // roundings; only a gross difference counts.
        double kept = 0;
        for (const PolygonWithHoles& piece : pieces) kept += CoveredArea(piece);
        const double whole = CoveredArea(pwh);
        if (whole > 0 && !(kept >= whole * (1 - 1e-3))) {
          Fail("a polygon could not be cut to the vertex limit without losing part of it");
          break;
        }
        if (whole > 0 && !(kept <= whole * (1 + 1e-3))) {
          Fail("a polygon could not be cut to the vertex limit without adding to it");
          break;
        }
        written = true;
        for (const PolygonWithHoles& piece : pieces)
          if (!(written = WriteBoundaryPoints(ConvertPWHToGDSIIPolygon(piece).GetPolyArc(), 0))) break;
      }
    }
    if (!written || (m_Buffer.size() >= k_BlockSize && !FlushBuffer())) break;
  }
  return FlushBuffer() && m_Good;
}

bool GDSIIExporter::FitsOneElement(int count) const {
  // Without a limit only what one XY record cannot hold is cut.
  return m_VertexLimit <= 0 ? count <= k_MaxXYPoints : count <= 0.9 * GetCuttingLimit();
}

void GDSIIExporter::SplitToVertexLimit(const PolygonWithHoles& pwh, std::vector<PolygonWithHoles>& pieces) const {
  if (FitsOneElement(CountDiscretizedPoints(pwh))) {
    pieces.push_back(pwh);
    return;
  }
  SplitToLimit(pwh, GetCuttingLimit(), 0, pieces);
}

void GDSIIExporter::SplitToLimit(const PolygonWithHoles& pwh, std::int32_t limit, int depth,
                                 std::vector<PolygonWithHoles>& pieces) const {
  const int count = CountDiscretizedPoints(pwh);
  if (depth >= k_MaxCutDepth || count <= 0.9 * limit) {
    pieces.push_back(pwh);
    return;
  }
  // Cut in half across the longer side (at half height for a square box):
  // halving a long flat polygon's height would not lower its count.
  const Box box = pwh.GetBBox();
  const bool across_x = box.GetMaxX() - box.GetMinX() > box.GetMaxY() - box.GetMinY();
  const double xm = (box.GetMinX() + box.GetMaxX()) * 0.5;
  const double ym = (box.GetMinY() + box.GetMaxY()) * 0.5;
  const Unit accuracy = pwh.GetEpsilon();
  // The halves reach past the polygon's box on every side but the cut. A
  // side on the box would run along edges that lie on it within the
  // accuracy (those an earlier cut left on its line, a polygon's own side
  // through collinear vertices) and cross a flat arc there that rises past
  // the box, which bounds a flat arc by its ends, at glancing angles.
  const double m = accuracy.GetValue() * 16;
  const double x0 = box.GetMinX() - m, y0 = box.GetMinY() - m, x1 = box.GetMaxX() + m, y1 = box.GetMaxY() + m;
  const Box halves[] = {across_x ? Box(x0, y0, xm, y1) : Box(x0, y0, x1, ym),
                        across_x ? Box(xm, y0, x1, y1) : Box(x0, ym, x1, y1)};
  for (const Box& half : halves) {
    // The grown half is a little larger than the polygon: the cut takes an
    // accuracy both accept.
    const Unit cut_accuracy = std::max(accuracy, half.GetEpsilon());
    for (const PolygonWithHoles& piece : ClipWithHolesToBox(pwh, half, cut_accuracy)) {
      const int piece_count = CountDiscretizedPoints(piece);
      // A cut that does not lower the count would go on for ever.
      if (piece_count > 0.9 * limit && piece_count < count) SplitToLimit(piece, limit, depth + 1, pieces);
      else pieces.push_back(piece);
    }
  }
}

Polygon GDSIIExporter::ConvertPWHToGDSIIPolygon(const PolygonWithHoles& pwh) const {
  Discretized d;
  try {
    Discretize(pwh, d, false);
  } catch (...) {
    QUO_ASSERT_TEXT(false, "GDSIIDrawContext::ConvertPWHToGDSIIPolygon conversion failed");
    return Polygon();
  }
  return JoinDiscretized(d);
}

void GDSIIExporter::Discretize(const PolygonWithHoles& pwh, Discretized& out, bool holes_of_no_outline) const {
  out.m_Count = DiscretizeContour(pwh.GetOutline().GetPolyArc(), out.m_Outline);
  if (out.m_Count == 0 && !holes_of_no_outline) return;
  for (const Polygon& hole : pwh.GetHoles()) {
    out.m_Holes.emplace_back();
    out.m_Count += DiscretizeContour(hole.GetPolyArc(), out.m_Holes.back());
  }
}

Polygon GDSIIExporter::JoinDiscretized(Discretized& d) {
  try {
    if (d.m_Outline.empty()) return Polygon();
    const Polygon outline(d.m_Outline, true);
    std::vector<Polygon> holes;
    for (const std::vector<Point>& hp : d.m_Holes)
      if (!hp.empty()) holes.emplace_back(hp, true);
    if (holes.empty()) return outline;
    return JoinVoids_G(outline, holes);
  } catch (...) {
    QUO_ASSERT_TEXT(false, "GDSIIDrawContext::ConvertPWHToGDSIIPolygon conversion failed");
    return Polygon();
  }
}

int GDSIIExporter::DiscretizeContour(const PolyArc& contour, std::vector<Point>& points) const {
  if (contour.empty()) return 0;
  const int n = contour.size();
  bool point_only = false;
  int i = 0;
  // The edges where they lie, with no copy of them.
  contour.GetImplementation()->ForEachEdge([&](const Arc& e) {
    const bool last = ++i == n;
    if (n == 1 && e.IsPoint(k_NullUnit)) {
      point_only = true;
      return;
    }
    // A straight edge needs no tolerance (the test with one is the costly part).
    if (e.IsSegment(k_NullUnit) || e.IsSegment(e.GetEpsilon())) {
      points.push_back(e.GetStart());
      if (last) points.push_back(e.GetEnd());
      return;
    }
    DiscretizeArc(e, last, GetArcDiscretization(e), points);
  });
  if (point_only) return 0;
  return static_cast<int>(points.size());
}

int GDSIIExporter::CountDiscretizedPoints(const PolygonWithHoles& pwh) const {
  Discretized d;
  Discretize(pwh, d, true);
  return d.m_Count;
}

ArcDiscretization GDSIIExporter::GetArcDiscretization(const Arc& arc) const {
  ArcDiscretization rules = m_Rules;
  if (IsStraight(arc) || !(rules.tolerance > k_NullUnit)) return rules;
  const Unit r = arc.GetRadius();
  if (!(r > rules.tolerance)) return rules;
  const Angle a = GetArcAngleFromRelativeHeight_G(rules.tolerance.GetValue() / r.GetValue());
  if (rules.maxStepAngle > a && a > Angle()) rules.maxStepAngle = a;
  if (rules.maxStepAngle > Angle()) rules.tolerance = k_NullUnit;
  return rules;
}

ArcDiscretization GDSIIExporter::GetContourDiscretization(const PolyArc& contour) const {
  const std::vector<Arc> edges = contour.GetEdges();
  return edges.size() == 1 ? GetArcDiscretization(edges.front()) : m_Rules;
}

int GDSIIExporter::DiscretizeArc(const Arc& arc, bool last_point_too, const ArcDiscretization& rules,
                                 std::vector<Point>& points) {
  if (IsStraight(arc)) {
    points.push_back(arc.GetStart());
    if (last_point_too) points.push_back(arc.GetEnd());
    return last_point_too ? 2 : 1;
  }
  Circumference circle;
  if (arc.IsCircumference(&circle))
    return DiscretizeCircle(circle, arc.GetOrientation(), last_point_too, rules, points);
  std::vector<Point> v;
  bool done = false;
  try {
    if (rules.tolerance > k_NullUnit) {
      arc.DiscretizeByError(rules.tolerance, last_point_too, rules.maxPointCount, v);
      done = true;
    } else if (rules.maxStepAngle > Angle()) {
      arc.DiscretizeByAngle(rules.maxStepAngle, last_point_too, rules.maxPointCount, v);
      done = true;
    }
  } catch (const geom::Exception&) {
    v.clear();
  }
  if (!done || v.empty()) {
    v.clear();
    arc.DiscretizeByCount(last_point_too ? rules.maxPointCount + 1 : rules.maxPointCount, last_point_too, v);
  }
  points.insert(points.end(), v.begin(), v.end());
  return static_cast<int>(v.size());
}

int GDSIIExporter::DiscretizeCircle(const Circumference& circle, int direction, bool last_point_too,
                                    const ArcDiscretization& rules, std::vector<Point>& points) {
  Angle step = rules.maxStepAngle > Angle() ? rules.maxStepAngle : Angle();
  const Unit r = circle.GetRadius();
  if (step == Angle()) {
    if (rules.tolerance > k_NullUnit && rules.tolerance < r)
      step = GetArcAngleFromRelativeHeight_G(rules.tolerance.GetValue() / r.GetValue());
    if (!(step > Angle())) step = Angle(k_Degrees, 22.5);
  }
  const double n = std::ceil(360.0 / step.GetDegrees());
  if (rules.maxPointCount > 0 && n > rules.maxPointCount) {
    const Angle coarser(k_Degrees, 360.0 / rules.maxPointCount);
    if (coarser > step) step = coarser;
  }
  std::vector<Point> v = circle.DiscretizeByAngle(direction, rules.startAzimuth, last_point_too, step);
  if (v.size() >= 2) {
    if (last_point_too && v.back() != v.front()) v.push_back(v.front());
    if (!last_point_too && v.back() == v.front()) v.pop_back();
  }
  points.insert(points.end(), v.begin(), v.end());
  return static_cast<int>(v.size());
}

int GDSIIExporter::DiscretizePolyArc(const PolyArc& contour, bool last_point_too, const ArcDiscretization& rules,
                                     std::vector<Point>& points) {
  const std::vector<Arc> edges = contour.GetEdges();
  int count = 0;
  for (std::size_t i = 0; i < edges.size(); ++i)
    count += DiscretizeArc(edges[i], last_point_too && i + 1 == edges.size(), rules, points);
  return count;
}

int GDSIIExporter::DiscretizePointSequence(const std::vector<Point>& vertices, bool last_point_too,
                                           const ArcDiscretization& rules, std::vector<Point>& points) {
  // The steps first, so that the last one is known.
  std::vector<Arc> steps;
  const Point* prev = nullptr;
  double height = 0;
  for (const Point& v : vertices) {
    if (v.m_Y == k_HeightMarker) {
      height = v.m_X;
      continue;
    }
    if (prev) steps.emplace_back(Segment(*prev, v), Unit(height));
    prev = &v;
    height = 0;
  }
  int count = 0;
  for (std::size_t i = 0; i < steps.size(); ++i)
    count += DiscretizeArc(steps[i], last_point_too && i + 1 == steps.size(), rules, points);
  return count;
}

AString GDSIIExporter::ShortenName(const AString& name, int max_length, bool keep_left,
                                   std::map<AString, AString>& cache) {
  if (name.GetLength() <= max_length) return name;
  const auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  const AString counter = AString::Formatted(L"%d", static_cast<int>(cache.size()));
  const int d = max_length - counter.GetLength() - 2;
  AString shortened;
  if (d > 0) shortened = keep_left ? name.Left(d) + AString(L"$$") + counter : counter + AString(L"$$") + name.Right(d);
  else shortened = counter;
  QUO_ASSERT_TEXT(shortened.GetLength() <= max_length, "mangledname.size() <= maxlen");
  cache[name] = shortened;
  return shortened;
}
