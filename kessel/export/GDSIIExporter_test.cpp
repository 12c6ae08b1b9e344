#include "kessel/export/GDSIIExporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "host/plinth/Assert.h"
#include "math/geometry/Circle.h"

using namespace geom;

namespace {

// 2026-01-05 09:08:07 as the C runtime gives it.
std::tm FixedClock() {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 8;
  t.tm_sec = 7;
  return t;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

std::string Hex(const std::array<std::uint8_t, 8>& bytes) {
  return Hex(std::string(bytes.begin(), bytes.end()));
}

GDSIILayerMap Layers() {
  GDSIILayerMap m;
  m[AString(L"metal1")] = GDSIILayerInfo{7, true};
  m[AString(L"Metal2")] = GDSIILayerInfo{8, true};
  return m;
}

ArcDiscretization NoLimits() {
  ArcDiscretization r;
  r.maxStepAngle = Angle();
  r.maxPointCount = 0;
  return r;
}

Polygon Square(double x0, double y0, double side) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, true);
}

// A regular polygon of n straight edges.
Polygon Regular(int n, double r) {
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) pts.emplace_back(r * std::cos(2 * k_Pi * i / n), r * std::sin(2 * k_Pi * i / n));
  return Polygon(pts, true);
}

// The records of a stream: (record type, data bytes).
struct Record {
  int type;
  int data_type;
  std::string data;
};
std::vector<Record> Records(const std::string& s) {
  std::vector<Record> out;
  size_t at = 0;
  while (at + 4 <= s.size()) {
    const size_t len = (static_cast<unsigned char>(s[at]) << 8) | static_cast<unsigned char>(s[at + 1]);
    if (len < 4 || at + len > s.size()) break;
    out.push_back(
        {static_cast<unsigned char>(s[at + 2]), static_cast<unsigned char>(s[at + 3]), s.substr(at + 4, len - 4)});
    at += len;
  }
  return out;
}
int CountRecords(const std::string& s, int type) {
  int n = 0;
  for (const Record& r : Records(s)) n += r.type == type;
  return n;
}

// The areas that the XY records of a stream enclose, summed, in nm^2: the
// boundaries written, read back.
double BoundaryArea(const std::string& s) {
  double area = 0;
  for (const Record& r : Records(s)) {
    if (r.type != 0x10) continue;
    std::vector<std::pair<double, double>> xy;
    for (size_t at = 0; at + 8 <= r.data.size(); at += 8) {
      auto get = [&r](size_t k) {
        std::uint32_t u = 0;
        for (size_t b = 0; b < 4; ++b) u = (u << 8) | static_cast<unsigned char>(r.data[k + b]);
        return static_cast<double>(static_cast<std::int32_t>(u));
      };
      xy.emplace_back(get(at), get(at + 4));
    }
    double twice = 0;
    for (size_t i = 0; i + 1 < xy.size(); ++i) twice += xy[i].first * xy[i + 1].second - xy[i + 1].first * xy[i].second;
    area += std::fabs(twice) / 2;
  }
  return area;
}

// The opening records, byte for byte, with a fixed clock.
TEST(GDSIIExporter, OpeningRecords) {
  struct Case {
    const char* file;
    const char* libname;  // hex of the whole LIBNAME record
    const char* strname;  // hex of the whole STRNAME record
  };
  const Case cases[] = {
      // 6 characters: no padding.
      {"/tmp/a/ab.gds", "00 0A 02 06 61 62 2E 67 64 73", "00 0C 06 06 61 62 73 74 72 75 63 74"},
      // 7 characters: one zero byte, the length one larger.
      {"abc.gds", "00 0C 02 06 61 62 63 2E 67 64 73 00", "00 0E 06 06 61 62 63 73 74 72 75 63 74 00"},
      // A blank and a hyphen become '?'.
      {"my lay-out.gds", "00 12 02 06 6D 79 20 6C 61 79 2D 6F 75 74 2E 67 64 73",
       "00 14 06 06 6D 79 3F 6C 61 79 3F 6F 75 74 73 74 72 75 63 74"},
  };
  // The full year and the month from 1.
  const std::string date = "07 EA 00 01 00 05 00 09 00 08 00 07 07 EA 00 01 00 05 00 09 00 08 00 07";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ostringstream out;
    GDSIIExporter gds(Layers(), LongFileName(AString(c.file)), out, 0, ArcDiscretization(), FixedClock);
    ASSERT_TRUE(gds.IsGood());
    const std::string expected = "00 06 00 02 00 64 00 1C 01 02 " + date + " " + c.libname +
                                 " 00 14 03 05 3E 41 89 37 4B C6 A7 F0 39 44 B8 2F A0 9B 5A 54 00 1C 05 02 " + date +
                                 " " + c.strname;
    EXPECT_EQ(Hex(out.str()), expected);
  }
}

TEST(GDSIIExporter, EightByteReals) {
  struct Case {
    double v;
    const char* hex;
  };
  const Case cases[] = {
      {0.0, "00 00 00 00 00 00 00 00"},  {1.0, "41 10 00 00 00 00 00 00"}, {-2.0, "C1 20 00 00 00 00 00 00"},
      {0.5, "40 80 00 00 00 00 00 00"},  {0.001, "3E 41 89 37 4B C6 A7 F0"}, {1e-9, "39 44 B8 2F A0 9B 5A 54"},
      {16.0, "42 10 00 00 00 00 00 00"}, {1.0 / 16, "40 10 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(Hex(GDSIIExporter::EncodeReal8(c.v)), c.hex);
  }
}

// One element: records, layer from the map (names without regard to case),
// coordinates in whole nanometres.
TEST(GDSIIExporter, Elements) {
  std::ostringstream out;
  GDSIIExporter gds(Layers(), LongFileName(AString(L"t.gds")), out, 0, NoLimits(), FixedClock);
  const size_t opening = out.str().size();
  gds.SetCurrentLayer(AString(L"METAL1"));
  ASSERT_TRUE(gds.WriteBoundary(Polygon(std::vector<Point>{{-1e-6, 0}, {1e-6, 0}, {1e-6, 2e-6}}, true).GetPolyArc()));
  EXPECT_EQ(Hex(out.str().substr(opening)),
            "00 04 08 00 00 06 0D 02 00 07 00 06 0E 02 00 00 00 24 10 03 "
            "FF FF FC 18 00 00 00 00 00 00 03 E8 00 00 00 00 00 00 03 E8 00 00 07 D0 FF FF FC 18 00 00 00 00 "
            "00 04 11 00");
  // A square: five points, XY of total length 44; a path: PATHTYPE and WIDTH 0.
  const size_t before = out.str().size();
  gds.SetCurrentLayer(AString(L"unknown"));
  ASSERT_TRUE(gds.WriteBoundary(Square(0, 0, 1e-3).GetPolyArc()));
  const std::vector<Record> square = Records(out.str().substr(before));
  ASSERT_EQ(square.size(), 5u);
  EXPECT_EQ(square[1].data, std::string("\0\0", 2));  // a missing layer name gives 0
  EXPECT_EQ(square[3].type, 0x10);
  EXPECT_EQ(square[3].data.size() + 4, 44u);
  EXPECT_EQ(gds.GetLayerMap().count(AString(L"unknown")), 1u);
  const size_t before_path = out.str().size();
  ASSERT_TRUE(gds.WritePath(Square(0, 0, 1e-3).GetPolyArc()));
  EXPECT_EQ(Hex(out.str().substr(before_path, 28)),
            "00 04 09 00 00 06 0D 02 00 00 00 06 0E 02 00 00 00 06 21 02 00 00 00 08 0F 03 00 00");
  ASSERT_TRUE(gds.WriteEndOfStructureAndLibrary());
  EXPECT_EQ(Hex(out.str().substr(out.str().size() - 8)), "00 04 07 00 00 04 04 00");
}

// Coordinates are whole nanometres, halves rounded away from zero (as the
// writer pins the host's rounding): the exact integers in the XY record.
TEST(GDSIIExporter, HalfNanometresRoundAwayFromZero) {
  std::ostringstream out;
  GDSIIExporter gds(Layers(), LongFileName(AString(L"t.gds")), out, 0, NoLimits(), FixedClock);
  const size_t opening = out.str().size();
  gds.SetCurrentLayer(AString(L"metal1"));
  // x * 1e9 is exactly -2.5, 1000.5, 2.5 (and 1.5, 0.4) in doubles.
  ASSERT_TRUE(gds.WriteBoundary(
      Polygon(std::vector<Point>{{-2.5e-9, 0.4e-9}, {1000.5e-9, 1.5e-9}, {2.5e-9, 1000.5e-9}}, true).GetPolyArc()));
  std::vector<std::int32_t> xy;
  for (const Record& r : Records(out.str().substr(opening)))
    if (r.type == 0x10)
      for (size_t i = 0; i + 4 <= r.data.size(); i += 4)
        xy.push_back(static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(r.data[i])) << 24) |
                                               (static_cast<std::uint32_t>(static_cast<unsigned char>(r.data[i + 1])) << 16) |
                                               (static_cast<std::uint32_t>(static_cast<unsigned char>(r.data[i + 2])) << 8) |
                                               static_cast<std::uint32_t>(static_cast<unsigned char>(r.data[i + 3]))));
  EXPECT_EQ(xy, (std::vector<std::int32_t>{-3, 0, 1001, 2, 3, 1001, -3, 0}));
}

// Arcs and circles become points by the rules.
TEST(GDSIIExporter, DiscretisationRules) {
  std::vector<Point> pts;
  const Circumference circle(Point(0, 0), 1e-3);
  ArcDiscretization none = NoLimits();
  struct Case {
    const char* name;
    int max_points;
    bool last;
    int count;
  };
  const Case cases[] = {
      {"16 steps of 22.5 degrees", 0, true, 17}, {"8 steps of 45 degrees", 8, true, 9}, {"open", 8, false, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    none.maxPointCount = c.max_points;
    pts.clear();
    EXPECT_EQ(GDSIIExporter::DiscretizeCircle(circle, k_CCW, c.last, none, pts), c.count);
    EXPECT_EQ(pts.front(), Point(1e-3, 0));
    EXPECT_EQ(pts.back() == pts.front(), c.last);
  }
  // A tolerance steps an arc by the angle whose chord error it allows.
  std::ostringstream out;
  ArcDiscretization tol;
  tol.tolerance = Unit(1e-6);
  tol.maxStepAngle = Angle(k_Degrees, 90);
  GDSIIExporter gds(Layers(), LongFileName(AString(L"t.gds")), out, 0, tol, FixedClock);
  const Arc quarter(Segment(Point(1e-3, 0), Point(0, 1e-3)), k_CCW, Point(0, 0));
  const ArcDiscretization rules = gds.GetArcDiscretization(quarter);
  EXPECT_EQ(rules.tolerance, k_NullUnit);
  EXPECT_NEAR(rules.maxStepAngle.GetValue(), 2 * std::acos(1 - 1e-3), 1e-12);
  // An arc whose radius is not above the tolerance keeps the rules.
  const Arc tiny(Segment(Point(1e-7, 0), Point(0, 1e-7)), k_CCW, Point(0, 0));
  EXPECT_EQ(gds.GetArcDiscretization(tiny).tolerance, Unit(1e-6));
}

TEST(GDSIIExporter, VertexLimit) {
  struct Case {
    const char* name;
    int limit;
    int vertices;  // the outline gives one more point
    int elements;
  };
  const Case cases[] = {
      {"180 points at limit 200", 200, 179, 1},
      {"181 points at limit 200", 200, 180, 2},
      {"no limit", 0, 3000, 1},
      {"no limit, past one XY record", 0, 9000, 2},
  };
  // A long flat polygon is cut across its length, not its height.
  {
    std::vector<Point> comb;
    for (int i = 0; i <= 300; ++i) comb.emplace_back(i * 1e-6, (i % 2) * 1e-7);
    comb.emplace_back(300e-6, -1e-6);
    comb.emplace_back(0, -1e-6);
    std::ostringstream out;
    GDSIIExporter gds(Layers(), LongFileName(AString(L"t.gds")), out, 100, NoLimits(), FixedClock);
    ASSERT_TRUE(gds.WritePolygonWithHoles(PolygonWithHolesCollection(Polygon(comb, true))));
    EXPECT_GE(CountRecords(out.str(), 0x08), 4);
    for (const Record& r : Records(out.str()))
      if (r.type == 0x10) {
        EXPECT_LE(r.data.size() / 8, 100u);
      }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    GDSIIExporter gds(Layers(), LongFileName(AString(L"t.gds")), out, c.limit, NoLimits(), FixedClock);
    const Polygon p = Regular(c.vertices, 1e-3);
    ASSERT_TRUE(gds.WritePolygonWithHoles(PolygonWithHolesCollection(p)));
    EXPECT_EQ(CountRecords(out.str(), 0x08), c.elements);
    for (const Record& r : Records(out.str()))
      if (r.type == 0x10) {
        EXPECT_LE(r.data.size() / 8, static_cast<size_t>(GDSIIExporter::k_MaxXYPoints));
      }
  }
}

// Refused elements write nothing and say why; a device that fails is seen.
TEST(GDSIIExporter, Refusals) {
  std::ostringstream out;
  GDSIIExporter gds(Layers(), LongFileName(AString(L"t.gds")), out, 0, NoLimits(), FixedClock);
  const size_t before = out.str().size();
  EXPECT_FALSE(gds.WriteBoundary(Square(2.2, 0, 1).GetPolyArc()));
  EXPECT_EQ(out.str().size(), before);
  EXPECT_NE(gds.GetLastError().find("2.147"), std::string::npos);
  EXPECT_FALSE(gds.IsGood());
  EXPECT_FALSE(gds.WriteBoundary(Square(0, 0, 1e-3).GetPolyArc()));  // stays refused

  // An element without points is left out and counted, the writer goes on.
  std::ostringstream out1;
  GDSIIExporter gds1(Layers(), LongFileName(AString(L"t.gds")), out1, 0, NoLimits(), FixedClock);
  const size_t opening = out1.str().size();
  EXPECT_TRUE(gds1.WriteBoundary(PolyArc(k_Closed)));
  EXPECT_TRUE(gds1.WritePolygonWithHoles(PolygonWithHolesCollection(Polygon(Circle(Point(0, 0), 0)))));
  EXPECT_EQ(out1.str().size(), opening);
  EXPECT_EQ(gds1.GetSkippedCount(), 2);
  EXPECT_TRUE(gds1.IsGood());

  // Holes without points: the outline alone.
  std::ostringstream out2;
  GDSIIExporter gds2(Layers(), LongFileName(AString(L"t.gds")), out2, 0, NoLimits(), FixedClock);
  PolygonWithHoles pwh(Square(0, 0, 1e-3), PolygonCollection());
  pwh.AddHole(Polygon(Circle(Point(5e-4, 5e-4), 0)));
  EXPECT_EQ(gds2.ConvertPWHToGDSIIPolygon(pwh).size(), 4);

  if (std::filesystem::exists("/dev/full")) {
    std::ofstream full("/dev/full", std::ios::binary);
    GDSIIExporter gds3(Layers(), LongFileName(AString(L"full.gds")), full, 0, NoLimits(), FixedClock);
    gds3.WriteBoundary(Square(0, 0, 1e-3).GetPolyArc());
    EXPECT_FALSE(gds3.WriteEndOfStructureAndLibrary());
    EXPECT_FALSE(gds3.GetLastError().empty());
  }
}

// Holes are joined to the outline through cuts: one contour whose area is
// the outline's minus the holes'.
TEST(GDSIIExporter, HolesJoinedThroughCuts) {
  std::ostringstream out;
  GDSIIExporter gds(Layers(), LongFileName(AString(L"t.gds")), out, 0, NoLimits(), FixedClock);
  PolygonWithHoles pwh(Square(0, 0, 10e-6), PolygonCollection());
  pwh.AddHole(Square(2e-6, 2e-6, 2e-6));
  pwh.AddHole(Square(6e-6, 5e-6, 3e-6));
  const Polygon joined = gds.ConvertPWHToGDSIIPolygon(pwh);
  EXPECT_NEAR(joined.GetArea().GetValue(), 100e-12 - 4e-12 - 9e-12, 1e-24);
  // Outline and holes (12 edges), two cuts there and back (4), and the two
  // edges that the cuts leave in their middles, split there (2).
  EXPECT_EQ(joined.size(), 12 + 4 + 2);
}

// Cutting a polygon with holes to the vertex limit: a clip leaves a piece's
// corner a rounding above the polygon's own box, so the pieces' numeric
// noise passes the polygon's; the cuts take an accuracy that both operands
// of every step accept and report nothing, and the pieces keep the area.
TEST(GDSIIExporter, CutsOfPolygonsWithHolesReportNothing) {
  const std::vector<Point> outline = {{9.9853999999999993e-06, 3.0000000000000001e-05},
                                      {4.6377000000000005e-06, 3.8032385620100668e-05},
                                      {-3.9464999999999986e-06, 3.6836404537474358e-05},
                                      {-9.8607000000000003e-06, 3.0000000000000001e-05},
                                      {-4.782700000000005e-06, 2.1715600987398063e-05},
                                      {4.7551000000000013e-06, 2.176409841000999e-05}};
  PolygonWithHoles pwh(Polygon(outline, true), PolygonCollection());
  pwh.AddHole(Square(-2e-6, 28e-6, 3e-6));
  pwh.AddHole(Square(2.5e-6, 32.5e-6, 2e-6));
  ArcDiscretization rules;
  rules.maxPointCount = 24;
  AssertRecorder asserts;
  std::ostringstream out;
  GDSIIExporter gds(Layers(), LongFileName(AString(L"t.gds")), out, 16, rules, FixedClock);
  gds.SetCurrentLayer(AString(L"metal1"));
  std::vector<PolygonWithHoles> pieces;
  gds.SplitToVertexLimit(pwh, pieces);
  ASSERT_TRUE(gds.WritePolygonWithHoles(PolygonWithHolesCollection(pwh)));
  EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
  EXPECT_GE(pieces.size(), 2u);
  double area = 0;
  for (const PolygonWithHoles& piece : pieces) area += piece.GetArea().GetValue();
  EXPECT_NEAR(area, pwh.GetArea().GetValue(), 1e-9 * pwh.GetArea().GetValue());
  EXPECT_GE(CountRecords(out.str(), 0x08), 2);
}

// A cut to the vertex limit whose pieces do not add up to the polygon's area
// must fail the write with a reason, not answer success for another shape.
// A contour that runs round twice covers its inner turn twice, and its area
// counts it twice; the cut keeps it once (short). A hole that lies outside
// the outline takes its area off the polygon's, and no piece of the cut
// holds it (over).
TEST(GDSIIExporter, ACutThatChangesThePolygonsAreaFailsTheWrite) {
  // Points on a circle of radius r (in metres) on a 1 nm grid.
  const auto ring = [](double r, int count, std::vector<Point>& pts) {
    for (int k = 0; k < count; ++k) {
      const double t = 2 * k_Pi * k / count;
      pts.emplace_back(std::round(r * std::cos(t) * 1e9) / 1e9, std::round(r * std::sin(t) * 1e9) / 1e9);
    }
  };
  std::vector<Point> twice, once;
  ring(10e-6, 40, twice);
  ring(9e-6, 40, twice);
  ring(10e-6, 40, once);
  const Polygon outside(std::vector<Point>{{20e-6, 0}, {26e-6, 0}, {26e-6, 6e-6}, {20e-6, 6e-6}}, true);
  const struct {
    const char* name;
    PolygonWithHoles pwh;
    const char* reason;
  } cases[] = {
      {"round twice", PolygonWithHoles(Polygon(twice, true), PolygonCollection()), "without losing part of it"},
      {"hole outside", PolygonWithHoles(Polygon(once, true), PolygonCollection(std::vector<Polygon>{outside})),
       "without adding to it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    GDSIIExporter gds(Layers(), LongFileName(AString(L"t.gds")), out, 16, ArcDiscretization(), FixedClock);
    gds.SetCurrentLayer(AString(L"metal1"));
    AssertRecorder asserts;
    const size_t before = out.str().size();
    EXPECT_FALSE(gds.WritePolygonWithHoles(PolygonWithHolesCollection(c.pwh)));
    EXPECT_FALSE(gds.IsGood());
    EXPECT_NE(gds.GetLastError().find(c.reason), std::string::npos) << gds.GetLastError();
    EXPECT_EQ(CountRecords(out.str().substr(before), 0x08), 0);
    EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
  }
}

// A star of 1,000 straight edges about (centre, centre), radii drawn from
// `radius`, vertices on a 1e-7 grid, cut to a limit of 200 points with the
// reports of the cut recorded.
struct CutStar {
  PolygonWithHoles star;
  std::vector<PolygonWithHoles> pieces;
  std::vector<std::string> reports;
};

CutStar CutStarToTheLimit(std::mt19937_64& rng, std::uniform_real_distribution<double>& radius, double centre) {
  const double base = std::round(centre * 1e7);
  std::vector<Point> pts;
  for (int k = 0; k < 1000; ++k) {
    const double t = 2 * k_Pi * k / 1000, r = radius(rng);
    pts.emplace_back((base + std::round(r * std::cos(t) * 1e7)) / 1e7, (base + std::round(r * std::sin(t) * 1e7)) / 1e7);
  }
  CutStar cut{PolygonWithHoles(Polygon(pts, true), PolygonCollection()), {}, {}};
  ArcDiscretization rules;
  std::ostringstream out;
  GDSIIExporter gds(Layers(), LongFileName(AString(L"t.gds")), out, 200, rules, FixedClock);
  gds.SetCurrentLayer(AString(L"metal1"));
  AssertRecorder asserts;
  gds.SplitToVertexLimit(cut.star, cut.pieces);
  cut.reports = asserts.Conditions();
  return cut;
}

// Cutting a star of 1,000 straight edges (radius 1e-3 to 1.1e-2, vertices on
// a 1e-7 grid) to a limit of 200 points, near (0.01, 0.01), (1, 1) and
// (1000, 1000): the cuts are clips at the star's own epsilon, where crossing
// points of its short edges with the cut lines must keep their digits. No
// piece is lost (the pieces' areas add up to the star's), and nothing is
// reported.
TEST(GDSIIExporter, StarsFarFromTheOriginAreCutWithoutLoss) {
  for (const double centre : {0.01, 1.0, 1000.0}) {
    std::mt19937_64 rng(770);
    std::uniform_real_distribution<double> radius(1e-3, 1.1e-2);
    int failed = 0;
    std::string first;
    for (int s = 0; s < 3; ++s) {
      const CutStar cut = CutStarToTheLimit(rng, radius, centre);
      const PolygonWithHoles& star = cut.star;
      const std::vector<PolygonWithHoles>& pieces = cut.pieces;
      double area = 0;
      bool empty_piece = false;
      for (const PolygonWithHoles& piece : pieces) {
        empty_piece = empty_piece || !(piece.GetArea().GetValue() > 0);
        area += piece.GetArea().GetValue();
      }
      const double whole = star.GetArea().GetValue();
      const double tol = 4 * star.GetEpsilon().GetValue() * star.GetOutline().GetPolyArc().GetLength().GetValue();
      std::ostringstream problem;
      problem.precision(17);
      if (pieces.size() < 5)
        problem << pieces.size() << " pieces";
      else if (std::fabs(area - whole) > tol)
        problem << pieces.size() << " pieces holding " << area << " of " << whole;
      else if (empty_piece)
        problem << "an empty piece";
      else if (!cut.reports.empty())
        problem << "report \"" << cut.reports.front() << "\"";
      if (problem.str().empty()) continue;
      if (++failed == 1) first = "star " + std::to_string(s) + ": " + problem.str();
    }
    EXPECT_EQ(failed, 0) << "of 3 stars near (" << centre << ", " << centre << "); the first: " << first;
  }
}

// Stars of 1,000 straight edges at the origin (radius 1e-3 to 1.1e-2,
// vertices on a 1e-7 grid) cut to a limit of 200 points: each cut leaves
// vertices up to its accuracy off its line, and a later cut whose box had a
// side on that line met those edges as overlaps ending between 0.8 and 1
// accuracy off the side, which the overlap's check reported. The cuts report
// nothing and the pieces hold the star's area.
TEST(GDSIIExporter, StarsAtTheOriginAreCutWithoutReports) {
  std::mt19937_64 rng(770);
  std::uniform_real_distribution<double> radius(1e-3, 1.1e-2);
  for (int s = 0; s < 10; ++s) {
    SCOPED_TRACE("star " + std::to_string(s));
    const CutStar cut = CutStarToTheLimit(rng, radius, 0);
    const PolygonWithHoles& star = cut.star;
    const std::vector<PolygonWithHoles>& pieces = cut.pieces;
    EXPECT_EQ(cut.reports, std::vector<std::string>());
    EXPECT_GE(pieces.size(), 5u);
    double area = 0;
    for (const PolygonWithHoles& piece : pieces) {
      EXPECT_GT(piece.GetArea().GetValue(), 0);
      area += piece.GetArea().GetValue();
    }
    const double tol = 4 * star.GetEpsilon().GetValue() * star.GetOutline().GetPolyArc().GetLength().GetValue();
    EXPECT_NEAR(area, star.GetArea().GetValue(), tol);
  }
}

// A piece that an earlier cut at x = 0.013488519731848947 left: its right
// side runs along that line, one vertex on it lies half an accuracy to the
// left, and a short flat arc leaves from that vertex. Cut again at half
// height, a half whose right side lay on the line would meet those edges as
// overlaps and lose the piece's lower part. The boundaries written hold the
// piece's area, and nothing is reported.
TEST(GDSIIExporter, CutAlongTheEdgesAnEarlierCutLeft) {
  const double line = 0x1.b9fde78f53b4p-7, inside = 0x1.b9fde78f538p-7;
  const std::vector<Point> v = {{line, 0x1.a980c3583b458p-7},
                                {line, 0x1.b0dc798d4817p-7},
                                {line, 0x1.b12950c44d46bp-7},
                                {inside, 0x1.b7c170f18ap-7},
                                {0x1.b978ebc2187bp-7, 0x1.b762417b7c05bp-7},
                                {line, 0x1.bdfade3d65abfp-7},
                                {line, 0x1.c1b9a460529f4p-7},
                                {0x1.ac599a1ec5a8fp-7, 0x1.c8e2ad9b0dc42p-7}};
  std::vector<Arc> edges;
  for (size_t i = 0; i < v.size(); ++i)
    edges.emplace_back(Segment(v[i], v[(i + 1) % v.size()]), Unit(i == 3 ? -0x1.e5584e05e4a0ap-40 : 0.0));
  const PolygonWithHoles piece(Polygon(PolyArc(k_Closed, edges), true), PolygonCollection());
  ArcDiscretization rules;
  rules.maxPointCount = 6;
  AssertRecorder reports;
  std::ostringstream out;
  GDSIIExporter gds(Layers(), LongFileName(AString(L"t.gds")), out, 8, rules, FixedClock);
  gds.SetCurrentLayer(AString(L"metal1"));
  ASSERT_TRUE(gds.WritePolygonWithHoles(PolygonWithHolesCollection(piece)));
  EXPECT_GE(CountRecords(out.str(), 0x10), 2);
  const double area = piece.GetArea().GetValue() * 1e18;
  EXPECT_NEAR(BoundaryArea(out.str()), area, 1e-5 * area);
  EXPECT_EQ(reports.Conditions(), std::vector<std::string>());
}

// A sliver under y = 1: its top runs along that line through collinear
// vertices but for one at the cut's line x = 0.875, 1.2 accuracies below,
// reached by a flat arc whose middle rises half an accuracy above the line
// (and above the polygon's box, which its ends bound). A half whose top
// side lay on the box would cross that arc at glancing angles and run along
// the top edges; the cut lost three quarters of the sliver and the write
// failed. The boundaries written hold the sliver's area, and nothing is
// reported.
TEST(GDSIIExporter, CutAlongAFlatArcOnTheBoxSide) {
  const double below = 0x1.ffffffffff6afp-1;
  const std::vector<Point> v = {{1, 0.984375}, {1, 1}, {0.921875, 1}, {0.916015625, 1}, {0.890625, 1},
                                {0.875, below},  {0.75, 1}};
  std::vector<Arc> edges;
  for (size_t i = 0; i < v.size(); ++i)
    edges.emplace_back(Segment(v[i], v[(i + 1) % v.size()]), Unit(i == 4 ? -0x1.1p-42 : 0.0));
  const PolygonWithHoles sliver(Polygon(PolyArc(k_Closed, edges), true), PolygonCollection());
  AssertRecorder reports;
  std::ostringstream out;
  GDSIIExporter gds(Layers(), LongFileName(AString(L"t.gds")), out, 8, ArcDiscretization(), FixedClock);
  gds.SetCurrentLayer(AString(L"metal1"));
  ASSERT_TRUE(gds.WritePolygonWithHoles(PolygonWithHolesCollection(sliver))) << gds.GetLastError();
  EXPECT_GE(CountRecords(out.str(), 0x10), 2);
  const double area = sliver.GetArea().GetValue() * 1e18;
  EXPECT_NEAR(BoundaryArea(out.str()), area, 1e-6 * area);
  EXPECT_EQ(reports.Conditions(), std::vector<std::string>());
}

// Writing a set at once gives the bytes of its polygons written step by
// step (cut to the limit, holes joined, each piece as a boundary), for
// straight polygons with and without holes, clockwise ones, arcs, repeated
// and collinear points, and limits that cut.
TEST(GDSIIExporter, SetWritesWhatTheStepsWrite) {
  // The writer's cuts to the vertex limit take an accuracy both operands
  // accept: nothing is reported.
  AssertRecorder reports;
  std::uint64_t seed = 43;
  auto draw = [&seed](int n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(n));
  };
  std::vector<PolygonWithHoles> shapes;
  for (int i = 0; i < 120; ++i) {
    const double cx = (i % 20) * 30e-6, cy = (i / 20) * 30e-6;
    const int n = 3 + draw(40);
    std::vector<Point> pts;
    for (int k = 0; k < n; ++k) {
      const double r = 10e-6 - draw(3000) * 1e-9, a = 2 * k_Pi * k / n;
      pts.emplace_back(cx + r * std::cos(a) + draw(7) * 1e-10, cy + r * std::sin(a));
      if (draw(10) == 0) pts.push_back(pts.back());  // a repeated point
    }
    if (draw(8) == 0) pts.insert(pts.begin() + 1, Point((pts[0].m_X + pts[1].m_X) / 2, (pts[0].m_Y + pts[1].m_Y) / 2));  // a collinear point
    const int kind = draw(6);
    if (kind == 0) std::reverse(pts.begin(), pts.end());  // clockwise, left as it is
    PolygonWithHoles pwh(kind == 5 ? Polygon(Circle(Point(cx, cy), 9e-6)) : Polygon(pts, kind != 0),
                         PolygonCollection());
    if (kind >= 3) pwh.AddHole(Square(cx - 2e-6, cy - 2e-6, 3e-6));
    if (kind == 4 && draw(2)) pwh.AddHole(Square(cx + 2.5e-6, cy + 2.5e-6, 2e-6));
    shapes.push_back(pwh);
  }
  ArcDiscretization rules;
  rules.maxPointCount = 24;
  for (int limit : {0, 16, 200}) {
    SCOPED_TRACE(limit);
    // Cutting is slow: a limit that cuts every polygon gets a sample.
    const std::vector<PolygonWithHoles> set(shapes.begin(), shapes.begin() + (limit == 16 ? 24 : 120));
    std::ostringstream at_once, by_steps;
    GDSIIExporter a(Layers(), LongFileName(AString(L"t.gds")), at_once, limit, rules, FixedClock);
    GDSIIExporter b(Layers(), LongFileName(AString(L"t.gds")), by_steps, limit, rules, FixedClock);
    a.SetCurrentLayer(AString(L"metal1"));
    b.SetCurrentLayer(AString(L"metal1"));
    ASSERT_TRUE(a.WritePolygonWithHoles(PolygonWithHolesCollection(set)));
    for (const PolygonWithHoles& pwh : PolygonWithHolesCollection(set)) {
      std::vector<PolygonWithHoles> pieces;
      b.SplitToVertexLimit(pwh, pieces);
      for (const PolygonWithHoles& piece : pieces) ASSERT_TRUE(b.WriteBoundary(b.ConvertPWHToGDSIIPolygon(piece).GetPolyArc()));
    }
    ASSERT_TRUE(a.WriteEndOfStructureAndLibrary());
    ASSERT_TRUE(b.WriteEndOfStructureAndLibrary());
    EXPECT_GE(CountRecords(at_once.str(), 0x08), static_cast<int>(set.size()));
    EXPECT_TRUE(at_once.str() == by_steps.str());
  }
  EXPECT_EQ(reports.Conditions(), std::vector<std::string>{});
}

TEST(GDSIIExporter, PointSequencesAndShortNames) {
  // A square with a bulging second side: the marker carries the height.
  const std::vector<Point> seq = {Point(0, 0), Point(1, 0), Point(-0.5, GDSIIExporter::k_HeightMarker), Point(1, 1),
                                  Point(0, 1), Point(0, 0)};
  std::vector<Point> pts;
  ArcDiscretization rules = NoLimits();
  rules.maxPointCount = 4;
  EXPECT_EQ(GDSIIExporter::DiscretizePointSequence(seq, true, rules, pts), 1 + 4 + 1 + 2);
  EXPECT_EQ(pts.back(), Point(0, 0));
  EXPECT_EQ(pts[1], Point(1, 0));
  EXPECT_GT(pts[2].m_X, 1.0);  // on the bulge

  std::map<AString, AString> cache;
  struct Case {
    const char* name;
    int max;
    bool left;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"short", 8, true, L"short"},
      {"averylongname", 8, true, L"avery$$0"},
      {"anotherlongname", 8, false, L"1$$gname"},
      {"averylongname", 8, false, L"avery$$0"},  // from the cache
      {"yetanothername", 3, true, L"2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GDSIIExporter::ShortenName(AString(c.name), c.max, c.left, cache), AString(c.expected));
  }
}

// A ring of whole nanometres as a reader may give it back: the closing
// point once, no repeated point and no point on the line through its
// neighbours.
using NmRing = std::vector<std::pair<long long, long long>>;
NmRing Normalised(NmRing r) {
  if (r.size() > 1 && r.front() == r.back()) r.pop_back();
  for (bool changed = true; changed && r.size() >= 3;) {
    changed = false;
    for (size_t i = 0; i < r.size() && r.size() >= 3;) {
      const auto& a = r[(i + r.size() - 1) % r.size()];
      const auto& b = r[i];
      const auto& c = r[(i + 1) % r.size()];
      const long long cross = (b.first - a.first) * (c.second - b.second) - (b.second - a.second) * (c.first - b.first);
      if (cross == 0) {
        r.erase(r.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
      } else {
        ++i;
      }
    }
  }
  return r;
}
// The same points in the same cyclic order, from any start, either way round.
bool SameRing(const NmRing& a, const NmRing& b) {
  const size_t n = b.size();
  if (a.size() != n) return false;
  if (n == 0) return true;
  for (int way : {1, -1})
    for (size_t start = 0; start < n; ++start) {
      size_t k = 0;
      while (k < n && a[k] == b[way > 0 ? (start + k) % n : (start + n - k % n) % n]) ++k;
      if (k == n) return true;
    }
  return false;
}

// An independent reader (KLayout) reads what we write: every polygon, its
// layer and datatype, its points (up to the start point, the direction and
// points on a straight run) and its area in nm^2 match ours.
TEST(GDSIIExporter, KLayoutReadsTheFile) {
  if (std::system("command -v klayout > /dev/null 2>&1") != 0)
    GTEST_FAIL() << "klayout is not installed (scripts/setup.sh installs it)";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kessel-gdsii-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "read back.gds";
  struct Shape {
    const char* layer;
    int number;
    PolygonWithHoles pwh;
  };
  PolygonWithHoles ring(Polygon(Circle(Point(0, 0), 40e-6)), PolygonCollection());
  ring.AddHole(Polygon(Circle(Point(0, 0), 20e-6)));
  PolygonWithHoles framed(Square(100e-6, 0, 50e-6), PolygonCollection());
  framed.AddHole(Square(110e-6, 10e-6, 10e-6));
  framed.AddHole(Square(130e-6, 30e-6, 10e-6));
  const std::vector<Shape> shapes = {
      {"metal1", 7, PolygonWithHoles(Square(-100e-6, -100e-6, 30e-6), PolygonCollection())},
      {"Metal2", 8, ring},
      {"metal1", 7, framed},
      {"metal1", 7, PolygonWithHoles(Regular(9000, 1e-3), PolygonCollection())},
  };
  ArcDiscretization rules;
  rules.tolerance = Unit(1e-8);
  rules.maxPointCount = 64;
  double expected_area = 0;  // nm^2, from the polygons we write
  std::vector<std::pair<int, double>> ours;
  std::vector<std::pair<int, NmRing>> our_rings;
  {
    std::ofstream os(file, std::ios::binary | std::ios::trunc);
    GDSIIExporter gds(Layers(), LongFileName(AString(file.string())), os, 0, rules, FixedClock);
    for (const Shape& s : shapes) {
      gds.SetCurrentLayer(AString(s.layer));
      std::vector<PolygonWithHoles> pieces;
      gds.SplitToVertexLimit(s.pwh, pieces);
      for (const PolygonWithHoles& piece : pieces) {
        const Polygon written = gds.ConvertPWHToGDSIIPolygon(piece);
        // Our area on the nanometre grid, as the reader will see it.
        double a = 0;
        const std::vector<Point> v = written.GetVertices();
        for (size_t i = 0; i < v.size(); ++i) {
          const Point& p = v[i];
          const Point& q = v[(i + 1) % v.size()];
          a += std::round(p.m_X * 1e9) * std::round(q.m_Y * 1e9) - std::round(q.m_X * 1e9) * std::round(p.m_Y * 1e9);
        }
        ours.emplace_back(s.number, std::fabs(a) / 2);
        NmRing ring_nm;
        for (const Point& p : v) ring_nm.emplace_back(std::llround(p.m_X * 1e9), std::llround(p.m_Y * 1e9));
        our_rings.emplace_back(s.number, Normalised(ring_nm));
        expected_area += std::fabs(a) / 2;
      }
      ASSERT_TRUE(gds.WritePolygonWithHoles(PolygonWithHolesCollection(s.pwh)));
    }
    ASSERT_TRUE(gds.WriteEndOfStructureAndLibrary());
  }
  const std::filesystem::path script = dir / "read.py";
  {
    std::ofstream py(script);
    py << "import pya\n"
          "ly = pya.Layout()\n"
          "ly.read(path)\n"
          "print('dbu %.12g' % ly.dbu)\n"
          "top = ly.top_cell()\n"
          "print('cell ' + top.name)\n"
          "for li in ly.layer_indexes():\n"
          "    info = ly.get_info(li)\n"
          "    for s in top.shapes(li).each():\n"
          "        p = s.polygon\n"
          "        print('polygon %d %d %d %d' % (info.layer, info.datatype, p.area(), p.num_points()))\n"
          "        print('points %d ' % info.layer + ' '.join('%d %d' % (q.x, q.y) for q in p.each_point_hull()))\n";
  }
  const std::string command =
      "klayout -b -r '" + script.string() + "' -rd path='" + file.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buf[512];
  while (fgets(buf, sizeof buf, pipe)) text += buf;
  ASSERT_EQ(pclose(pipe), 0) << text;
  std::istringstream lines(text);
  std::string line, cell;
  double dbu = 0, read_area = 0;
  std::vector<std::pair<int, double>> theirs;
  std::vector<std::pair<int, NmRing>> their_rings;
  while (std::getline(lines, line)) {
    std::istringstream w(line);
    std::string what;
    w >> what;
    if (what == "dbu") w >> dbu;
    if (what == "cell") w >> cell;
    if (what == "points") {
      int layer = 0;
      long long x = 0, y = 0;
      NmRing r;
      w >> layer;
      while (w >> x >> y) r.emplace_back(x, y);
      their_rings.emplace_back(layer, Normalised(r));
    }
    if (what == "polygon") {
      int layer = 0, datatype = -1;
      double area = 0;
      int points = 0;
      w >> layer >> datatype >> area >> points;
      EXPECT_EQ(datatype, 0);
      EXPECT_GE(points, 3);
      theirs.emplace_back(layer, area);
      read_area += area;
    }
  }
  EXPECT_DOUBLE_EQ(dbu, 0.001);
  EXPECT_EQ(cell, "read?backstruct");
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  ASSERT_EQ(theirs.size(), ours.size()) << text;
  for (size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(theirs[i].first, ours[i].first);
    EXPECT_NEAR(theirs[i].second, ours[i].second, 0.5) << i;
  }
  EXPECT_NEAR(read_area, expected_area, 0.5 * ours.size());
  // Each polygon we wrote is read back once, on its layer, point for point.
  ASSERT_EQ(their_rings.size(), our_rings.size());
  for (const auto& [layer, ring] : our_rings) {
    const auto found = std::find_if(their_rings.begin(), their_rings.end(), [&, &l = layer, &r = ring](const auto& t) {
      return t.first == l && SameRing(r, t.second);
    });
    EXPECT_TRUE(found != their_rings.end()) << "layer " << layer << ", " << ring.size() << " points";
    if (found != their_rings.end()) their_rings.erase(found);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
