// The compact function form of a polygon: a flat list of vertex coordinates,
// each curved edge followed by its height "h" and each full circle by its
// centre azimuth "a" in degrees. The named values after a vertex belong to the
// edge that starts there, which is where the writer puts them, so a written
// polygon reads back exactly, also through a unit definition.

#include <cmath>
#include <vector>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/UnitDefinition.h"
#include "math/geometry/GeomException.h"
#include "math/geometry/Polygon.h"

namespace geom {

namespace {

// A length in the caller's unit that converts back to exactly `si`.
double LengthFromSI(double si, const UnitDefinition* unit) {
  if (!unit) return si;
  double out = si;
  unit->ConvertFromSIExact(si, out);
  return out;
}

double LengthToSI(double n, const UnitDefinition* unit) { return unit ? unit->ConvertToSI(n) : n; }

// Degrees that give back exactly this azimuth (the nearest few doubles to
// the plain conversion are tried).
double DegreesOf(const Azimuth& az) {
  const double first = az.GetDegrees();
  if (Azimuth(k_Degrees, first) == az) return first;
  double up = first, down = first;
  for (int i = 0; i < 8; ++i) {
    up = std::nextafter(up, HUGE_VAL);
    if (Azimuth(k_Degrees, up) == az) return up;
    down = std::nextafter(down, -HUGE_VAL);
    if (Azimuth(k_Degrees, down) == az) return down;
  }
  return first;
}

bool ReadFinite(const io::CBlock_value& v, double& out) {
  double d = 0;
  if (!v.GetDouble(d) || !std::isfinite(d)) return false;
  out = d;
  return true;
}

struct Vertex {
  Point m_Point;
  double m_Height = 0;   // SI
  double m_Azimuth = 0;  // degrees
};

}  // namespace

bool Polygon::WriteToFuncPtr(io::CBlock_ptr<io::CBlock_func>& func, const UnitDefinition* unit,
                             double tolerance) const {
  const std::vector<Arc> edges = GetEdges();
  if (edges.empty() || !func) return false;
  if (m_PolyArc.GetOpenClosed() != k_Closed)
    QUO_ASSERT_TEXT(false, "!\"Invalid open polygon encountered in Polygon::WriteToFuncPtr\"");
  const bool check_gaps = tolerance > 0;
  auto gap = [&](const Point& a, const Point& b) {
    return std::fabs(a.m_X - b.m_X) > tolerance || std::fabs(a.m_Y - b.m_Y) > tolerance;
  };
  io::CBlock_func& f = *func;
  for (size_t i = 0; i < edges.size(); ++i) {
    const Arc& e = edges[i];
    if (i > 0 && check_gaps && gap(e.GetStart(), edges[i - 1].GetEnd()))
      QUO_ASSERT_TEXT(false, "!\"Gap between adjacent edges\"");
    f << io::CBlock_value(LengthFromSI(e.GetStart().m_X, unit)) << io::CBlock_value(LengthFromSI(e.GetStart().m_Y, unit));
    if (e.GetHeight() != k_NullUnit) {
      f << io::CNamed_value_manip<double>(AString(L"h"), LengthFromSI(e.GetHeight().GetValue(), unit));
      if (e.GetStart().IsEqualTo(e.GetEnd(), k_NullUnit))
        f << io::CNamed_value_manip<double>(AString(L"a"), DegreesOf(e.GetCenterAzimuth()));
    }
  }
  if (check_gaps && gap(edges.back().GetEnd(), edges.front().GetStart()))
    QUO_ASSERT_TEXT(false, "!\"Non-closed polygon marked as closed\"");
  return true;
}

int Polygon::ReadFromFuncPtr(const io::CBlock_func& func, const UnitDefinition* unit) {
  // Named values ahead of the first coordinate go with the first vertex.
  Vertex ahead;
  std::vector<Vertex> vertices;
  size_t coordinates = 0;
  for (const io::CBlock_func_arg& arg : func) {
    double value = 0;
    if (arg.IsNamed()) {
      if (!ReadFinite(arg.GetValue(), value)) {
        QUO_ASSERT_TEXT(false, "!\"Invalid value encountered in polygon block\"");
        continue;
      }
      const AString& name = arg.GetName();
      const bool is_height = name.CompareNoCase(AString(L"h")) == 0;
      if (!is_height && name.CompareNoCase(AString(L"a")) != 0) {
        QUO_ASSERT_TEXT(false, "!\"Invalid name encountered in polygon block\"");
        continue;
      }
      Vertex& v = vertices.empty() ? ahead : vertices.back();
      if (!is_height) {
        v.m_Azimuth = value;
        continue;
      }
      const double si = LengthToSI(value, unit);
      if (!std::isfinite(si)) {
        QUO_ASSERT_TEXT(false, "!\"Invalid value encountered in polygon block\"");
        continue;
      }
      v.m_Height = si;
      continue;
    }
    if (!ReadFinite(arg.GetValue(), value) || !std::isfinite(LengthToSI(value, unit))) {
      QUO_ASSERT_TEXT(false, "!\"Invalid value encountered in polygon block\"");
      return -2;
    }
    const double si = LengthToSI(value, unit);
    if (coordinates % 2 == 0) {
      vertices.push_back(vertices.empty() ? ahead : Vertex());
      vertices.back().m_Point.m_X = si;
    } else {
      vertices.back().m_Point.m_Y = si;
    }
    ++coordinates;
  }

  // Each vertex starts the edge that carries its named values; the last one
  // closes back to the first. One vertex is the writer's full circle.
  if (coordinates % 2 != 0 || vertices.empty()) return -1;
  if (vertices.size() == 1 && vertices.front().m_Height == 0) return -1;
  std::vector<Arc> edges;
  edges.reserve(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vertex& v = vertices[i];
    const Point& next = vertices[(i + 1) % vertices.size()].m_Point;
    // As the writer: a centre azimuth only for a full circle.
    const bool full_circle = v.m_Point == next && v.m_Height != 0;
    edges.emplace_back(Segment(v.m_Point, next), Unit(v.m_Height),
                       full_circle ? Azimuth(k_Degrees, v.m_Azimuth) : Azimuth());
  }
  try {
    *this = Polygon(edges, false);
  } catch (const geom::Exception&) {
    return -1;
  }
  return 0;
}

}  // namespace geom
