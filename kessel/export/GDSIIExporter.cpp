#include "kessel/export/GDSIIExporter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "host/plinth/Assert.h"
#include "math/geometry/Circumference.h"
#include "math/geometry/GeomException.h"
#include "plinthutils/BaseMath.h"

using namespace geom;

namespace {

// Record types and data types of the records this writer uses.
enum : std::uint8_t {
  k_HEADER = 0x00, k_BGNLIB = 0x01, k_LIBNAME = 0x02, k_UNITS = 0x03, k_ENDLIB = 0x04, k_BGNSTR = 0x05,
  k_STRNAME = 0x06, k_ENDSTR = 0x07, k_BOUNDARY = 0x08, k_PATH = 0x09, k_LAYER = 0x0D, k_DATATYPE = 0x0E,
  k_WIDTH = 0x0F, k_XY = 0x10, k_ENDEL = 0x11, k_PATHTYPE = 0x21,
};
enum : std::uint8_t { k_NoData = 0x00, k_Int16 = 0x02, k_Int32 = 0x03, k_Real8 = 0x05, k_Text = 0x06 };

// Big-endian by shifts, whatever the machine's byte order.
void Put16(std::string& b, std::uint16_t v) {
  b.push_back(static_cast<char>((v >> 8) & 0xFF));
  b.push_back(static_cast<char>(v & 0xFF));
}
void Put32(std::string& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<char>((v >> shift) & 0xFF));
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
// Text padded with one zero byte to an even length.
void PutTextRecord(std::string& b, std::uint8_t record, std::string text) {
  if (text.size() % 2) text.push_back('\0');
  PutHeader(b, 4 + text.size(), record, k_Text);
  b += text;
}
void PutDates(std::string& b, const std::tm& t) {
  for (int pass = 0; pass < 2; ++pass)
    for (int field : {t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec})
      Put16(b, static_cast<std::uint16_t>(field & 0xFFFF));
}

// Longest text one record can carry (its length field has 16 bits).
constexpr std::size_t k_MaxText = 65530;

// A length in metres as whole nanometres, when it fits a signed 32-bit int.
bool ToNanometres(double metres, std::int32_t& out) {
  const double nm = base::RoundDivide_T(metres * 1e9, 1.0);
  if (!std::isfinite(nm) || nm < std::numeric_limits<std::int32_t>::min() ||
      nm > std::numeric_limits<std::int32_t>::max())
    return false;
  out = static_cast<std::int32_t>(nm);
  return true;
}

bool IsStraight(const Arc& a) { return a.IsSegment(k_NullUnit); }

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
        const IntersectionType rel = q.GetOutline().GetRelationTo(h, accuracy);
        if (rel == k_NoIntersection) {
          next.push_back(q);
        } else if (rel == k_OtherInsideThis && !q.GetOutline().GetPolyArc().IntersectsWith(h.GetPolyArc(), accuracy)) {
          PolygonWithHoles with = q;
          with.AddHole(h);
          next.push_back(with);
        } else {
          for (const PolygonWithHoles& s : q.GetOutline().Subtract(h, accuracy)) {
            PolygonWithHoles kept = s;
            for (const Polygon& old : q.GetHoles().GetPolygons())
              if (s.GetOutline().GetRelationTo(old, accuracy) == k_OtherInsideThis) kept.AddHole(old);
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
  std::string b;
  PutInt16Record(b, k_HEADER, 100);
  const std::tm t = clock ? clock() : LocalTimeNow();
  PutHeader(b, 28, k_BGNLIB, k_Int16);
  PutDates(b, t);
  std::string libname = file.NameWithExt().ASCII();
  std::string strname = file.NameWOExt().ASCII() + "struct";
  if (libname.size() > k_MaxText || strname.size() > k_MaxText) {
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
  WriteBytes(b);
}

bool GDSIIExporter::Fail(const std::string& reason) {
  if (m_Good) m_LastError = reason;
  m_Good = false;
  return false;
}

bool GDSIIExporter::WriteBytes(const std::string& bytes) {
  if (!m_Good) return false;
  m_Out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!m_Out) return Fail("cannot write the GDSII stream (the device refused the data)");
  return true;
}

bool GDSIIExporter::WriteEndOfStructureAndLibrary() {
  std::string b;
  PutHeader(b, 4, k_ENDSTR, k_NoData);
  PutHeader(b, 4, k_ENDLIB, k_NoData);
  if (!WriteBytes(b)) return false;
  m_Out.flush();
  if (!m_Out) return Fail("cannot write the GDSII stream (the device refused the data)");
  return true;
}

bool GDSIIExporter::AppendElement(std::uint8_t element, const std::vector<Point>& points, std::string& bytes) {
  if (points.empty()) return Fail("an element without points cannot be written");
  if (points.size() > static_cast<std::size_t>(k_MaxXYPoints))
    return Fail("an element has more points than one GDSII XY record holds");
  std::string b;
  PutHeader(b, 4, element, k_NoData);
  PutInt16Record(b, k_LAYER, m_LayerMap[m_CurrentLayer].m_LayerNumber);
  PutInt16Record(b, k_DATATYPE, 0);
  if (element == k_PATH) {
    PutInt16Record(b, k_PATHTYPE, 0);
    PutHeader(b, 8, k_WIDTH, k_Int32);
    Put32(b, 0);
  }
  PutHeader(b, 4 + 8 * points.size(), k_XY, k_Int32);
  for (const Point& p : points) {
    std::int32_t x = 0, y = 0;
    if (!ToNanometres(p.m_X, x) || !ToNanometres(p.m_Y, y))
      return Fail("a coordinate lies beyond +-2.147 m, outside GDSII's 32-bit nanometres");
    Put32(b, static_cast<std::uint32_t>(x));
    Put32(b, static_cast<std::uint32_t>(y));
  }
  PutHeader(b, 4, k_ENDEL, k_NoData);
  bytes += b;
  return true;
}

bool GDSIIExporter::WritePath(const PolyArc& contour) {
  if (!m_Good) return false;
  std::vector<Point> points;
  DiscretizeContour(contour, points);
  std::string b;
  return AppendElement(k_PATH, points, b) && WriteBytes(b);
}

std::int32_t GDSIIExporter::GetCuttingLimit() const {
  return m_VertexLimit > 0 ? std::min<std::int32_t>(m_VertexLimit, k_MaxXYPoints) : k_MaxXYPoints;
}

bool GDSIIExporter::WriteBoundary(const PolyArc& contour) { return WriteBoundaryPoints(contour, 0); }

bool GDSIIExporter::WriteBoundaryPoints(const PolyArc& contour, int depth) {
  if (!m_Good) return false;
  const bool limited = m_VertexLimit > 0 &&
                       (contour.GetArcEdgeCount() > 0 || contour.GetVertexCount() + 1 > m_VertexLimit);
  std::vector<Point> points;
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
  std::string b;
  return AppendElement(k_BOUNDARY, points, b) && WriteBytes(b);
}

bool GDSIIExporter::WritePolygonWithHoles(const PolygonWithHolesCollection& set) {
  for (const PolygonWithHoles& pwh : set) {
    std::vector<PolygonWithHoles> pieces;
    SplitToVertexLimit(pwh, pieces);
    for (const PolygonWithHoles& piece : pieces)
      if (!WriteBoundary(ConvertPWHToGDSIIPolygon(piece).GetPolyArc())) return false;
  }
  return m_Good;
}

void GDSIIExporter::SplitToVertexLimit(const PolygonWithHoles& pwh, std::vector<PolygonWithHoles>& pieces) const {
  const int count = CountDiscretizedPoints(pwh);
  // Without a limit only what one XY record cannot hold is cut.
  if (m_VertexLimit <= 0 ? count <= k_MaxXYPoints : count <= 0.9 * GetCuttingLimit()) {
    pieces.push_back(pwh);
    return;
  }
  SplitToLimit(pwh, GetCuttingLimit(), 0, pieces);
}

void GDSIIExporter::SplitToLimit(const PolygonWithHoles& pwh, std::int32_t limit, int depth,
                                 std::vector<PolygonWithHoles>& pieces) const {
  if (depth >= k_MaxCutDepth || CountDiscretizedPoints(pwh) <= 0.9 * limit) {
    pieces.push_back(pwh);
    return;
  }
  const Box box = pwh.GetBBox();
  const double ym = (box.GetMinY() + box.GetMaxY()) * 0.5;
  const Unit accuracy = pwh.GetEpsilon();
  for (const Box& half : {Box(box.GetMinX(), box.GetMinY(), box.GetMaxX(), ym),
                          Box(box.GetMinX(), ym, box.GetMaxX(), box.GetMaxY())}) {
    for (const PolygonWithHoles& piece : ClipWithHolesToBox(pwh, half, accuracy)) {
      if (CountDiscretizedPoints(piece) > 0.9 * limit) SplitToLimit(piece, limit, depth + 1, pieces);
      else pieces.push_back(piece);
    }
  }
}

Polygon GDSIIExporter::ConvertPWHToGDSIIPolygon(const PolygonWithHoles& pwh) const {
  try {
    std::vector<Point> points;
    if (DiscretizeContour(pwh.GetOutline().GetPolyArc(), points) == 0) return Polygon();
    const Polygon outline(points, true);
    std::vector<Polygon> holes;
    for (const Polygon& hole : pwh.GetHoles().GetPolygons()) {
      std::vector<Point> hp;
      if (DiscretizeContour(hole.GetPolyArc(), hp) > 0) holes.emplace_back(hp, true);
    }
    if (holes.empty()) return outline;
    return PolygonWithHoles(outline, PolygonCollection(holes)).ToPolygon();
  } catch (...) {
    QUO_ASSERT_TEXT(false, "GDSIIDrawContext::ConvertPWHToGDSIIPolygon conversion failed");
    return Polygon();
  }
}

int GDSIIExporter::DiscretizeContour(const PolyArc& contour, std::vector<Point>& points) const {
  const std::vector<Arc> edges = contour.GetEdges();
  if (edges.empty()) return 0;
  if (edges.size() == 1 && edges.front().IsPoint(k_NullUnit)) return 0;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Arc& e = edges[i];
    const bool last = i + 1 == edges.size();
    if (e.IsSegment(e.GetEpsilon())) {
      points.push_back(e.GetStart());
      if (last) points.push_back(e.GetEnd());
      continue;
    }
    std::vector<Point> arc_points;
    DiscretizeArc(e, last, GetArcDiscretization(e), arc_points);
    points.insert(points.end(), arc_points.begin(), arc_points.end());
  }
  return static_cast<int>(points.size());
}

int GDSIIExporter::CountDiscretizedPoints(const PolygonWithHoles& pwh) const {
  std::vector<Point> points;
  int count = DiscretizeContour(pwh.GetOutline().GetPolyArc(), points);
  for (const Polygon& hole : pwh.GetHoles().GetPolygons()) {
    std::vector<Point> hp;
    count += DiscretizeContour(hole.GetPolyArc(), hp);
  }
  return count;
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
  if (arc.IsCircumference(&circle)) return DiscretizeCircle(circle, arc.GetOrientation(), last_point_too, rules, points);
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
