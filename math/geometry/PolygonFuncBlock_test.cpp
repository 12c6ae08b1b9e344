#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/UnitDefinition.h"
#include "host/plinth/Units.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Polygon.h"

namespace geom {
namespace {

using FuncPtr = io::CBlock_ptr<io::CBlock_func>;

FuncPtr NewFunc() { return FuncPtr(std::make_shared<io::CBlock_func>(AString(L"poly"))); }

const UnitDefinition* Millimetres() { return Units::GetUnitDef(Units::kMillimeter); }

Polygon Square() { return Polygon(std::vector<Point>{Point(0, 0), Point(2, 0), Point(2, 2), Point(0, 2)}, false); }

// The square with its second edge bulging out to the right.
Polygon SquareWithArc() {
  return Polygon(std::vector<Arc>{Arc(Point(0, 0), Point(2, 0)), Arc(Segment(Point(2, 0), Point(2, 2)), Unit(-0.5)),
                                  Arc(Point(2, 2), Point(0, 2)), Arc(Point(0, 2), Point(0, 0))},
                 false);
}

// Awkward decimals, arcs both ways and a full-circle edge at a vertex.
Polygon Awkward() {
  const Point a(0.1, 0.7), b(3.3, 0.2), c(2.9, 4.1);
  const Arc loop(Segment(b, b), Unit(0.3), Azimuth(k_Degrees, 33.3));
  return Polygon(std::vector<Arc>{Arc(Segment(a, b), Unit(0.0123)), loop, Arc(Segment(b, c), Unit(-1.7)),
                                  Arc(c, a)},
                 false);
}

io::CBlock_func_arg Pos(const io::CBlock_value& v) { return io::CBlock_func_arg(v); }
io::CBlock_func_arg Named(const wchar_t* name, const io::CBlock_value& v) { return io::CBlock_func_arg(AString(name), v); }

std::vector<io::CBlock_func_arg> Args(const FuncPtr& f) { return f->GetArgs(); }

TEST(PolygonFuncBlock, WrittenForms) {
  FuncPtr f = NewFunc();
  EXPECT_TRUE(Square().WriteToFuncPtr(f, nullptr, 0));
  ASSERT_EQ(f->GetNumArgs(), 8u);
  for (const auto& a : Args(f)) EXPECT_FALSE(a.IsNamed());

  f = NewFunc();
  EXPECT_TRUE(SquareWithArc().WriteToFuncPtr(f, nullptr, 1e-9));
  ASSERT_EQ(f->GetNumArgs(), 9u);
  EXPECT_TRUE(f->GetArg(4).IsNamed());  // x0, y0, x1, y1, "h", x2 ...
  EXPECT_EQ(f->GetArg(4).GetName(), AString(L"h"));

  // A full circle: x, y, "h", "a".
  f = NewFunc();
  EXPECT_TRUE(Polygon(Circle(Point(1, 1), 0.5)).WriteToFuncPtr(f, nullptr, 0));
  ASSERT_EQ(f->GetNumArgs(), 4u);
  EXPECT_EQ(f->GetArg(2).GetName(), AString(L"h"));
  EXPECT_EQ(f->GetArg(3).GetName(), AString(L"a"));

  // Millimetres: lengths times 1000, the azimuth as it is.
  FuncPtr si = NewFunc();
  FuncPtr mm = NewFunc();
  Awkward().WriteToFuncPtr(si, nullptr, 0);
  Awkward().WriteToFuncPtr(mm, Millimetres(), 0);
  ASSERT_EQ(si->GetNumArgs(), mm->GetNumArgs());
  for (size_t i = 0; i < si->GetNumArgs(); ++i) {
    SCOPED_TRACE(i);
    double s = 0, m = 0;
    ASSERT_TRUE(si->GetArg(i).GetValue().GetDouble(s));
    ASSERT_TRUE(mm->GetArg(i).GetValue().GetDouble(m));
    const bool azimuth = si->GetArg(i).GetName() == AString(L"a");
    EXPECT_NEAR(m, azimuth ? s : s * 1000, 1e-9);
  }

  // Nothing for an empty polygon.
  f = NewFunc();
  EXPECT_FALSE(Polygon().WriteToFuncPtr(f, nullptr, 0));
  EXPECT_EQ(f->GetNumArgs(), 0u);
}

// Write then read gives the same polygon, edge for edge and bit for bit.
TEST(PolygonFuncBlock, RoundTripsExactly) {
  const struct {
    const char* name;
    Polygon polygon;
  } cases[] = {{"square", Square()},
               {"arc edge", SquareWithArc()},
               {"full circle", Polygon(Circle(Point(0.3, -0.7), 0.45))},
               {"awkward", Awkward()},
               {"two edges", Polygon(std::vector<Arc>{Arc(Segment(Point(0.1, 0.2), Point(0.4, 0.3)), Unit(0.05)),
                                                      Arc(Point(0.4, 0.3), Point(0.1, 0.2))},
                                     false)}};
  for (const auto& c : cases) {
    for (const UnitDefinition* unit : {static_cast<const UnitDefinition*>(nullptr), Millimetres()}) {
      SCOPED_TRACE(std::string(c.name) + (unit ? " mm" : " si"));
      FuncPtr f = NewFunc();
      ASSERT_TRUE(c.polygon.WriteToFuncPtr(f, unit, 1e-12));
      Polygon back;
      EXPECT_EQ(back.ReadFromFuncPtr(*f, unit), 0);
      EXPECT_EQ(back, c.polygon);
      EXPECT_EQ(back.GetEdges(), c.polygon.GetEdges());
    }
  }
}

// Whether two doubles are at most `ulps` representable steps apart.
bool WithinUlps(double a, double b, int ulps) {
  for (int i = 0; i < ulps && a != b; ++i) a = std::nextafter(a, b);
  return a == b;
}

// Seeded random outlines of arbitrary doubles. In SI every coordinate and
// height comes back bit for bit. Not every double is a whole number of
// millimetres or degrees apart from its neighbours, so through a unit and for
// the centre azimuth the writer picks the number that reads back exactly when
// there is one, and the nearest otherwise (one step off at most).
TEST(PolygonFuncBlock, RandomRoundTrips) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-0.05, 0.05), height(-0.01, 0.01), radians(0, 6.28);
  int exact = 0, total = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<Point> v;
    for (int i = 0; i < 12; ++i) v.emplace_back(coord(rng), coord(rng));
    std::vector<Arc> edges;
    for (size_t i = 0; i < v.size(); ++i) {
      const Point& next = v[(i + 1) % v.size()];
      if (i % 4 == 3) edges.emplace_back(Segment(v[i], v[i]), Unit(height(rng)), Azimuth(k_Radians, radians(rng)));
      edges.emplace_back(Segment(v[i], next), Unit(i % 2 ? height(rng) : 0.0));
    }
    const Polygon polygon(edges, false);
    for (const UnitDefinition* unit : {static_cast<const UnitDefinition*>(nullptr), Millimetres()}) {
      FuncPtr f = NewFunc();
      ASSERT_TRUE(polygon.WriteToFuncPtr(f, unit, 0));
      Polygon back;
      ASSERT_EQ(back.ReadFromFuncPtr(*f, unit), 0);
      const std::vector<Arc> got = back.GetEdges();
      ASSERT_EQ(got.size(), edges.size());
      const int ulps = unit ? 1 : 0;
      for (size_t i = 0; i < edges.size(); ++i) {
        const Arc& a = got[i];
        const Arc& b = edges[i];
        EXPECT_TRUE(WithinUlps(a.GetStart().m_X, b.GetStart().m_X, ulps) &&
                    WithinUlps(a.GetStart().m_Y, b.GetStart().m_Y, ulps) &&
                    WithinUlps(a.GetHeight().GetValue(), b.GetHeight().GetValue(), ulps))
            << i;
        EXPECT_TRUE(WithinUlps(a.GetCenterAzimuth().GetValue(), b.GetCenterAzimuth().GetValue(), 1)) << i;
        exact += a == b;
        ++total;
      }
    }
  }
  EXPECT_GT(exact, total * 8 / 10);
}

// Hand-written items: "h" and "a" after a vertex belong to the edge starting
// there, "a" is in degrees, names are read without regard to case.
TEST(PolygonFuncBlock, ReadsHandWrittenItems) {
  io::CBlock_func f(AString(L"poly"));
  f << io::CBlock_value(0.0) << io::CBlock_value(0.0) << io::CBlock_value(2.0) << io::CBlock_value(0.0)
    << io::CNamed_value_manip<double>(AString(L"H"), -0.5) << io::CBlock_value(2.0) << io::CBlock_value(2.0);
  Polygon p;
  ASSERT_EQ(p.ReadFromFuncPtr(f, nullptr), 0);
  const std::vector<Arc> e = p.GetEdges();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].GetHeight(), k_NullUnit);
  EXPECT_EQ(e[1], Arc(Segment(Point(2, 0), Point(2, 2)), Unit(-0.5)));
  EXPECT_EQ(e[2], Arc(Point(2, 2), Point(0, 0)));

  // One vertex with "h" and "a": one full circle whose centre lies in the
  // direction "a" (degrees) from the vertex.
  io::CBlock_func c(AString(L"circle"));
  c << io::CBlock_value(1.0) << io::CBlock_value(0.0) << io::CNamed_value_manip<double>(AString(L"h"), -2.0)
    << io::CNamed_value_manip<double>(AString(L"A"), 180.0);
  ASSERT_EQ(p.ReadFromFuncPtr(c, nullptr), 0);
  ASSERT_EQ(p.size(), 1);
  EXPECT_TRUE(p.GetEdges()[0].GetCenter().IsEqualTo(Point(0, 0), 1e-12));
  EXPECT_NEAR(p.GetArea().GetValue(), M_PI, 1e-12);

  // Two vertices: there and back.
  io::CBlock_func two(AString(L"two"));
  two << io::CBlock_value(0.0) << io::CBlock_value(0.0) << io::CBlock_value(3) << io::CBlock_value(1);
  ASSERT_EQ(p.ReadFromFuncPtr(two, nullptr), 0);
  EXPECT_EQ(p.GetEdges(), (std::vector<Arc>{Arc(Point(0, 0), Point(3, 1)), Arc(Point(3, 1), Point(0, 0))}));
}

// "a" belongs to full-circle edges: after any other vertex it is dropped on
// reading, so what was read writes back the same and reads back equal.
TEST(PolygonFuncBlock, CentreAzimuthOnlyForFullCircles) {
  struct Case {
    const char* name;
    std::vector<io::CBlock_func_arg> args;
    std::vector<double> azimuths;  // degrees, per edge, after reading
  };
  const Case cases[] = {
      {"on a curved edge",
       {Pos(0.0), Pos(0.0), Named(L"h", -0.5), Named(L"a", 45.0), Pos(2.0), Pos(0.0), Pos(2.0), Pos(2.0)},
       {0, 0, 0}},
      {"on a straight edge", {Pos(0.0), Pos(0.0), Pos(2.0), Pos(0.0), Named(L"a", 10.0), Pos(2.0), Pos(2.0)}, {0, 0, 0}},
      {"on a full circle", {Pos(1.0), Pos(0.0), Named(L"h", -2.0), Named(L"a", 180.0)}, {180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    io::CBlock_func f(AString(L"poly"));
    for (const io::CBlock_func_arg& a : c.args) f.AddArg(a);
    Polygon read;
    ASSERT_EQ(read.ReadFromFuncPtr(f, nullptr), 0);
    const std::vector<Arc> edges = read.GetEdges();
    ASSERT_EQ(edges.size(), c.azimuths.size());
    for (size_t i = 0; i < edges.size(); ++i)
      EXPECT_EQ(edges[i].GetCenterAzimuth(), Azimuth(k_Degrees, c.azimuths[i])) << i;
    FuncPtr once = NewFunc(), twice = NewFunc();
    ASSERT_TRUE(read.WriteToFuncPtr(once, nullptr, 0));
    Polygon again;
    ASSERT_EQ(again.ReadFromFuncPtr(*once, nullptr), 0);
    EXPECT_EQ(again, read);
    ASSERT_TRUE(again.WriteToFuncPtr(twice, nullptr, 0));
    EXPECT_EQ(Args(once).size(), Args(twice).size());
  }
}

TEST(PolygonFuncBlock, BadInputLeavesThePolygon) {
  AssertRecorder asserts;
  const Polygon before = SquareWithArc();
  auto item = [](const std::vector<io::CBlock_func_arg>& args) {
    io::CBlock_func f(AString(L"poly"));
    for (const auto& a : args) f.AddArg(a);
    return f;
  };
  const io::CBlock_value text(AString(L"1.5mm"));
  const struct {
    const char* name;
    io::CBlock_func func;
    int result;
  } cases[] = {
      {"text coordinate", item({Pos(0.0), Pos(0.0), Pos(text), Pos(1.0)}), -2},
      {"infinite coordinate", item({Pos(0.0), Pos(0.0), Pos(std::numeric_limits<double>::infinity()), Pos(1.0)}), -2},
      {"empty", item({}), -1},
      {"one vertex without height", item({Pos(1.0), Pos(2.0)}), -1},
      {"half a vertex", item({Pos(1.0), Pos(2.0), Pos(3.0), Pos(4.0), Pos(5.0)}), -1},
      {"names only", item({Named(L"h", 1.0)}), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Polygon p = before;
    EXPECT_EQ(p.ReadFromFuncPtr(c.func, nullptr), c.result);
    EXPECT_EQ(p, before);
  }
  EXPECT_TRUE(asserts.Has("!\"Invalid value encountered in polygon block\""));

  // A bad name or a bad named value is reported and skipped.
  asserts.Reset();
  Polygon p = before;
  EXPECT_EQ(p.ReadFromFuncPtr(item({Pos(0.0), Pos(0.0), Named(L"w", 1.0), Pos(2.0), Pos(0.0), Named(L"h", text), Pos(2.0), Pos(2.0)}), nullptr),
            0);
  EXPECT_EQ(p.size(), 3);
  EXPECT_EQ(p.GetArcEdgeCount(), 0);
  EXPECT_TRUE(asserts.Has("!\"Invalid name encountered in polygon block\""));
  EXPECT_TRUE(asserts.Has("!\"Invalid value encountered in polygon block\""));
}

// Damaged items of every kind: the reader answers one of its codes, never
// crashes, and changes nothing unless it answers 0.
TEST(PolygonFuncBlock, DamagedItemsNeverCrash) {
  AssertRecorder asserts;
  std::mt19937 rng(19);
  const io::CBlock_value values[] = {0.0,  1.0, -2.5, 1e300, -1e300, std::nan(""), std::numeric_limits<double>::infinity(),
                                     7,    true, AString(L"x"), AString(L""), 1e-300, 0.5};
  const AString names[] = {AString(L"h"), AString(L"a"), AString(L"H"), AString(L"q"), AString(L"")};
  for (int round = 0; round < 400; ++round) {
    io::CBlock_func f(AString(L"poly"));
    const int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
      const io::CBlock_value& v = values[rng() % std::size(values)];
      if (rng() % 3 == 0) f.AddArg(io::CBlock_func_arg(names[rng() % std::size(names)], v));
      else f.AddArg(io::CBlock_func_arg(v));
    }
    for (const UnitDefinition* unit : {static_cast<const UnitDefinition*>(nullptr), Millimetres()}) {
      Polygon p = Square();
      const int r = p.ReadFromFuncPtr(f, unit);
      EXPECT_TRUE(r == 0 || r == -1 || r == -2);
      if (r != 0) {
        EXPECT_EQ(p, Square());
      } else {
        EXPECT_FALSE(p.empty());
      }
    }
  }
}

}  // namespace
}  // namespace geom
