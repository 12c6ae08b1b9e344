/*
 * Checks the windings that PieceWindings::Find settles against counts taken contour by contour
 * from PolyArc::GetQuadrantCount. Self-crossing stars are built from a seeded generator, cut into
 * one piece per edge and probed at points near and far from those edges. The same contour count
 * serves twice, as the callback that settles references inside Find and as the expected answer
 * afterwards. A second test takes points lying on the pieces themselves, which must come back
 * unsettled.
 */
#include "math/geometry/PieceWindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcPolygonSamples.h"
#include "math/geometry/PolyArc.h"

namespace geom {
namespace {

// A star polygon {n/m} (vertex i joined to vertex i + m) whose edges bulge
// by up to `bulge` of their chord either way: it crosses itself everywhere
// and winds up to m times round its middle.
PolyArc StarOfCrossings(std::mt19937& rng, const Point& centre, double radius, int n, int m, double bulge) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Arc> arcs;
  // Taking i * m modulo n brings vertex(n) back to exactly vertex(0), so the last edge closes the
  // contour without a rounding gap. One closed path visits all n vertices only when n and m share
  // no factor, as with 101 and 37.
  auto vertex = [&](int i) {
    const double a = 2 * k_Pi * ((i * m) % n) / n;
    return centre + Vector(radius * std::cos(a), radius * std::sin(a));
  };
  for (int i = 0; i < n; ++i) {
    const Segment chord(vertex(i), vertex(i + 1));
    arcs.emplace_back(chord, chord.GetLength() * (bulge * u(rng)));
  }
  return PolyArc(k_Closed, arcs);
}

// Points anywhere around the contours, next to their edges at a few
// distances, and level with their vertices.
std::vector<Point> Probes(const std::vector<PolyArc>& contours, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Box box = contours.front().GetBBox();
  for (const PolyArc& c : contours) box = box.GetUnion(c.GetBBox());
  box = box.GetExpanded(1.0);
  std::vector<Point> ret;
  for (const PolyArc& c : contours) {
    const std::vector<Arc> edges = c.GetEdges();
    for (size_t k = 0; k < edges.size(); k += 3) {
      const Point mid = edges[k].GetMidPoint();
      // The tolerance in PieceWindings grows with the coordinates: near 10 it is about 1e-10, far
      // below these distances, but near 1e5 it is about 1e-6, so the closest probes there may stay
      // unsettled.
      for (double d : {1e-6, 1e-3, 0.05}) {
        ret.push_back(mid + Vector(d, 0));
        ret.push_back(mid + Vector(-d, -d));
      }
      ret.emplace_back(edges[k].GetStart().m_X, box.GetMinY() + u(rng) * box.GetHeight());
      ret.emplace_back(box.GetMinX() + u(rng) * box.GetWidth(), edges[k].GetStart().m_Y);
    }
  }
  for (int i = 0; i < 2000; ++i)
    ret.emplace_back(box.GetMinX() + u(rng) * box.GetWidth(), box.GetMinY() + u(rng) * box.GetHeight());
  return ret;
}

// The contours' own counts at p, when every one of them is decided.
bool CountByContours(const std::vector<PolyArc>& contours, const Point& p, PieceWindings::Windings& w) {
  // Counts are in quarter turns: 4 becomes winding 1 and -8 becomes -2, while a count that is no
  // multiple of 4 gives no whole winding and fails the point. On failure w may keep entries of
  // earlier contours, so callers must not read it then.
  w.clear();
  for (size_t k = 0; k < contours.size(); ++k) {
    const OptionalValue_T<int> count = contours[k].GetQuadrantCount(p, k_NullUnit);
    if (!count.m_Success || count.m_Value % 4 != 0) return false;
    if (count.m_Value != 0) w.emplace_back(k, count.m_Value / 4);
  }
  return true;
}

std::vector<std::pair<Arc, size_t>> PiecesOf(const std::vector<PolyArc>& contours) {
  std::vector<std::pair<Arc, size_t>> pieces;
  for (size_t k = 0; k < contours.size(); ++k)
    for (const Arc& a : contours[k].GetEdges()) pieces.emplace_back(a, k);
  return pieces;
}

TEST(PieceWindings, SettledWindingsAreTheContoursOwn) {
  AssertRecorder rec;
  std::mt19937 rng(20261218);
  struct Case {
    const char* name;
    std::vector<PolyArc> contours;
  };
  // One generator feeds the cases in order and then the probes, so inserting a case or changing
  // how many numbers one draws alters everything after it.
  const Case cases[] = {
      {"simple star", {samples::StarArcPolygon(rng, Point(0, 0), 10.0, 300, 0.2, 0.15, 0.1).GetPolyArc()}},
      {"star of crossings", {StarOfCrossings(rng, Point(0, 0), 10.0, 101, 37, 0.3)}},
      {"far from the origin", {StarOfCrossings(rng, Point(1e5, -1e5), 1.0, 61, 17, 0.2)}},
      {"two contours, one reversed",
       {StarOfCrossings(rng, Point(0, 0), 10.0, 41, 13, 0.3),
        StarOfCrossings(rng, Point(3, 1), 6.0, 31, 7, 0.3).GetReversed()}},
      // Straight edges only, on round coordinates.
      {"straight", {StarOfCrossings(rng, Point(0, 0), 8.0, 24, 7, 0.0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept in a named variable because the PieceWindings below holds only a span over it.
    const std::vector<std::pair<Arc, size_t>> pieces = PiecesOf(c.contours);
    const PieceWindings field(pieces);
    ASSERT_TRUE(field.IsBuilt());
    const std::vector<Point> points = Probes(c.contours, rng);
    int exact_calls = 0;
    PieceWindings::Answers answers;
    field.Find(
        points,
        [&](const Point& p, PieceWindings::Windings& w) {
          ++exact_calls;
          return CountByContours(c.contours, p, w);
        },
        answers);
    ASSERT_EQ(answers.settled.size(), points.size());
    size_t settled = 0, wound = 0;
    PieceWindings::Windings expected;
    for (size_t i = 0; i < points.size(); ++i) {
      if (!answers.settled[i]) continue;
      ++settled;
      PieceWindings::Windings got;
      for (std::uint32_t k = answers.start[i]; k < answers.start[i + 1]; ++k)
        got.emplace_back(answers.entries[k].first, answers.entries[k].second);
      // Entries come in the order the walk met the contours, whereas the expected list runs by
      // contour index.
      std::sort(got.begin(), got.end());
      if (!CountByContours(c.contours, points[i], expected)) continue;
      EXPECT_EQ(got, expected) << points[i].m_X << ", " << points[i].m_Y;
      wound += !expected.empty();
    }
    // Nearly every point is settled, and many lie inside.
    EXPECT_GT(settled, points.size() * 9 / 10);
    // Without this, points outside every contour could pass by comparing empty lists alone.
    EXPECT_GT(wound, settled / 10);
    // Failed attempts count too, and one cell may take six. The bound shows that the walk carries
    // the windings itself instead of leaning on the callback, which would give equal answers.
    EXPECT_LT(exact_calls, 10);
  }
  EXPECT_EQ(rec.Count(), 0u);
}

TEST(PieceWindings, PointsOnAPieceAreLeftUnsettled) {
  std::mt19937 rng(7);
  const std::vector<PolyArc> contours{StarOfCrossings(rng, Point(0, 0), 10.0, 51, 20, 0.3)};
  const std::vector<std::pair<Arc, size_t>> pieces = PiecesOf(contours);
  const PieceWindings field(pieces);
  std::vector<Point> points;
  for (const auto& [a, k] : pieces) {
    points.push_back(a.GetStart());
    points.push_back(a.GetMidPoint());
  }
  PieceWindings::Answers answers;
  field.Find(
      points, [&](const Point& p, PieceWindings::Windings& w) { return CountByContours(contours, p, w); }, answers);
  for (size_t i = 0; i < points.size(); ++i) EXPECT_FALSE(answers.settled[i]) << points[i].m_X << ", " << points[i].m_Y;
}

}  // namespace
}  // namespace geom
