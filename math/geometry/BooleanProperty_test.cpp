// Properties of the Booleans of arc polygons over many seeded random pairs
// and generated arc cases, and the same pairs as the CGAL differential
// discretised against Clipper 1.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcPolygonSamples.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/PolyArcIntersectionGraph.h"
#include "math/geometry/WindingShapes_test.h"

#ifdef KESSEL_HAVE_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace geom {
namespace {

const BooleanOperation kOps[] = {k_Union, k_Intersection, k_SymmetricDifference, k_Difference};
const char* const kOpNames[] = {"union", "intersection", "symmetric difference", "difference"};

PolygonWithHolesCollection Apply(const Polygon& a, const Polygon& b, BooleanOperation op, const Unit& accuracy) {
  switch (op) {
    case k_Union: return a.Unite(b, accuracy);
    case k_Intersection: return a.Intersect(b, accuracy);
    case k_SymmetricDifference: return a.SymmetricDifference(b, accuracy);
    default: return a.Subtract(b, accuracy);
  }
}

double Perimeter(const Polygon& p) { return p.GetPolyArc().GetLength().GetValue(); }

// Every contour closed, counter-clockwise (holes are stored so) and neither
// crossing nor touching itself, and no edge of an outline crossing an edge of
// its holes. Two boundaries that cross at a very flat angle may meet again
// within a few accuracies of the crossing, which the split merges into one
// vertex: such ties are not crossings.
void ExpectCleanContours(const PolygonWithHolesCollection& c, const Unit& accuracy) {
  for (const PolygonWithHoles& pwh : c) {
    std::vector<const Polygon*> contours{&pwh.GetOutline()};
    for (size_t i = 0; i < pwh.GetHoles().size(); ++i) contours.push_back(&pwh.GetHoles()[i]);
    for (const Polygon* p : contours) {
      EXPECT_EQ(p->GetPolyArc().GetOpenClosed(), k_Closed);
      EXPECT_TRUE(IsPolyArcSequence_G(p->GetEdges(), k_Closed));
      EXPECT_GT(p->GetPolyArc().GetSignedArea().GetValue(), 0.0);
      EXPECT_FALSE(p->GetPolyArc().IsSelfIntersecting(accuracy));
    }
    const std::vector<Arc> edges = pwh.GetEdges();
    for (const Arc& part : GetSelfIntersections_G(edges, accuracy)) {
      bool tie = false;
      for (const Arc& e : edges) tie = tie || (e.GetStart() - part.GetStart()).GetLength() < 10 * accuracy;
      EXPECT_TRUE(tie) << "crossing at " << part.GetStart().m_X << ", " << part.GetStart().m_Y;
    }
  }
}

// Every other pair far from the origin (placement::PlacementOfCase, the
// pairs' coordinates within about -12 to 12), at the operands' epsilon.
TEST(BooleanProperty, ContoursAreCleanAndAreasAddUp) {
  std::mt19937 rng(4711);
  for (int i = 0; i < 180; ++i) {
    const samples::Pair made = samples::MakePair(rng, i % samples::k_PairKindCount);
    const placement::Placement at = placement::PlacementOfCase(4711, i, 25);
    const samples::Pair pair{placement::Place(made.a, at), placement::Place(made.b, at), made.kind};
    const Unit accuracy = placement::AccuracyFor(at, Unit(1e-9), std::max(pair.a.GetEpsilon(), pair.b.GetEpsilon()));
    SCOPED_TRACE(testing::Message() << "pair " << i << ", " << samples::PairKindName(pair.kind) << ", placed "
                                    << at.Describe());
    AssertRecorder rec;
    double area[4];
    for (const BooleanOperation op : kOps) {
      SCOPED_TRACE(kOpNames[op]);
      const PolygonWithHolesCollection r = Apply(pair.a, pair.b, op, accuracy);
      ExpectCleanContours(r, accuracy);
      area[op] = r.GetArea().GetValue();
    }
    const double a = pair.a.GetArea().GetValue(), b = pair.b.GetArea().GetValue();
    const double tol = 10 * accuracy.GetValue() * (Perimeter(pair.a) + Perimeter(pair.b)) + 1e-10 * at.step * at.step;
    EXPECT_NEAR(area[k_Union] + area[k_Intersection], a + b, tol);
    EXPECT_NEAR(area[k_Difference], a - area[k_Intersection], tol);
    EXPECT_NEAR(area[k_SymmetricDifference], area[k_Union] - area[k_Intersection], tol);
    EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Reports()[0].condition : "");
  }
}

// The first way the four results of a generated arc case break a property
// that needs no reference: a report, a contour that is open, clockwise or
// crossing itself, an outline crossed by its holes, or areas that do not add
// up (union plus intersection is A plus B, the difference is A less the
// intersection, the symmetric difference the union less the intersection),
// within 20 accuracies times the perimeters. The kind of problem (empty when
// there is none) and the numbers.
struct Problem {
  std::string kind, detail;
};
// Whether every edge through p runs there along one direction: curves that
// touch without crossing.
bool IsTangentTouch(const std::vector<Arc>& edges, const Point& p, const Unit& acc) {
  std::vector<Vector> directions;
  for (const Arc& e : edges) {
    if (!e.IntersectsWith(p, acc * 10)) continue;
    if (e.IsSegment(k_NullUnit)) return false;
    const Vector radial = p - e.GetCenter();
    directions.push_back(radial.GetWithLength(k_UnitOne));
  }
  for (const Vector& d : directions)
    if (std::fabs(d.GetCrossProduct(directions.front()).GetValue()) > 1e-6) return false;
  return directions.size() >= 2;
}

Problem ArcCaseProblem(const winding_reference::CaseRecipe& recipe) {
  using namespace winding_reference;
  const std::optional<BuiltCase> built = Build(recipe);
  if (!built) return {};
  const Unit acc(built->acc);
  double area[4];
  for (int op = 0; op < 4; ++op) {
    const std::string name = kOpNames[op];
    AssertRecorder rec;
    const PolygonWithHolesCollection r = RunForm(built->la, built->lb, op, recipe.form, acc);
    if (rec.Count()) return {name + ": report \"" + rec.Reports()[0].condition + "\"", ""};
    for (const PolygonWithHoles& pwh : r) {
      std::vector<const Polygon*> contours{&pwh.GetOutline()};
      for (size_t i = 0; i < pwh.GetHoles().size(); ++i) contours.push_back(&pwh.GetHoles()[i]);
      for (const Polygon* p : contours) {
        if (p->GetPolyArc().GetOpenClosed() != k_Closed || !IsPolyArcSequence_G(p->GetEdges(), k_Closed))
          return {name + ": an open contour", ""};
        if (!(p->GetPolyArc().GetSignedArea().GetValue() > 0)) return {name + ": a clockwise contour", ""};
        if (p->GetPolyArc().IsSelfIntersecting(acc)) return {name + ": a contour crossing itself", ""};
      }
      const std::vector<Arc> edges = pwh.GetEdges();
      for (const Arc& part : GetSelfIntersections_G(edges, acc)) {
        bool tie = false;
        for (const Arc& e : edges) tie = tie || (e.GetStart() - part.GetStart()).GetLength() < 10 * acc;
        // A hole may touch its outline where their arcs are tangent, as a
        // hole touches a straight outline at its own vertex.
        if (!tie && !IsTangentTouch(edges, part.GetStart(), acc))
          return {name + ": a hole crossing its outline",
                  "at " + Num(part.GetStart().m_X) + ", " + Num(part.GetStart().m_Y)};
      }
    }
    area[op] = r.GetArea().GetValue();
  }
  const double a = built->la.GetArea().GetValue(), b = built->lb.GetArea().GetValue();
  ArcSet both = built->a;
  both.insert(both.end(), built->b.begin(), built->b.end());
  // The reference's shapes are in the generator's terms, the library's
  // areas placed.
  const double step = built->place.step, scale = Scale(both) * step;
  const double tol = 20 * built->acc * Perimeter(both) * step + 1e-10 * scale * scale;
  std::ostringstream o;
  o << std::setprecision(10);
  if (std::fabs(area[0] + area[1] - (a + b)) > tol) {
    o << "union " << area[0] << " plus intersection " << area[1] << " for A plus B, " << a + b;
    return {"areas: union plus intersection", o.str()};
  }
  if (std::fabs(area[3] - (a - area[1])) > tol) {
    o << "difference " << area[3] << " for A " << a << " less the intersection " << area[1];
    return {"areas: difference", o.str()};
  }
  if (std::fabs(area[2] - (area[0] - area[1])) > tol) {
    o << "symmetric difference " << area[2] << " for the union " << area[0] << " less the intersection " << area[1];
    return {"areas: symmetric difference", o.str()};
  }
  return {};
}

// The properties above for generated arc cases of every kind
// (WindingShapes_test.h), each at its own accuracy (from the operands'
// GetEpsilon() to 1e-6 of the coordinates), operand form and scale.
// KESSEL_PROPERTY_SEED and KESSEL_PROPERTY_COUNT run more cases and report
// each kind of problem once, shrunk; here the first failing case is reported
// as it came.
TEST(BooleanProperty, ArcCasesAreCleanAndAreasAddUp) {
  using namespace winding_reference;
  const PropertyRun run = GetPropertyRun(20270301, 64);
  std::vector<std::string> kinds_seen;
  std::vector<long long> kind_counts;  // how many cases showed each kind seen
  for (int i = 0; i < run.count; ++i) {
    ArcCaseGenerator gen{std::mt19937_64(run.seed * 1000003ull + static_cast<unsigned long long>(i))};
    CaseRecipe recipe = gen.Make(i % kCaseKindCount);
    if (!Build(recipe)) recipe.form = kSets;
    const Problem problem = ArcCaseProblem(recipe);
    if (problem.kind.empty()) continue;
    const std::string kind = std::string(kCaseKindNames[recipe.kind]) + " | " + problem.kind;
    if (!run.long_mode) {
      ADD_FAILURE() << "case " << i << " of the test's own seed: " << problem.kind << " " << problem.detail << "\n"
                    << ReportCase(recipe, -1, 0, Verdict{});
      return;
    }
    const auto known = std::find(kinds_seen.begin(), kinds_seen.end(), kind);
    if (known != kinds_seen.end()) {
      ++kind_counts[static_cast<size_t>(known - kinds_seen.begin())];
      continue;
    }
    kinds_seen.push_back(kind);
    kind_counts.push_back(1);
    const CaseRecipe small = Shrink(
        recipe, [&](const CaseRecipe& d) { return ArcCaseProblem(d).kind == problem.kind; }, 400);
    const Problem small_problem = ArcCaseProblem(small);
    std::ostringstream o;
    o << "ARC-PROPERTY " << kind << "\n"
      << run.Rerun(i) << "\n"
      << small_problem.kind << " " << small_problem.detail << "\n"
      << ReportCase(small, -1, 0, Verdict{});
    std::printf("%s\n", o.str().c_str());
    ADD_FAILURE() << o.str();
  }
  for (size_t k = 0; k < kinds_seen.size(); ++k)
    std::printf("ARC-PROPERTY-COUNT %s: %lld of %d cases\n", kinds_seen[k].c_str(), kind_counts[k], run.count);
}

#ifdef KESSEL_HAVE_CLIPPER

constexpr double kScale = 1e6;  // Clipper's grid step is 1e-6
constexpr double kError = 1e-3;

ClipperLib::Path Discretize(const Polygon& p) {
  std::vector<Point> pts;
  for (const Arc& e : p.GetEdges()) {
    if (e.GetHeight() == k_NullUnit)
      pts.push_back(e.GetStart());
    else
      e.DiscretizeByError(kError, false, 100000, pts);
  }
  ClipperLib::Path path;
  for (const Point& q : pts) path.emplace_back(std::llround(q.m_X * kScale), std::llround(q.m_Y * kScale));
  return path;
}

double ClipperArea(const Polygon& a, const Polygon& b, BooleanOperation op) {
  const ClipperLib::ClipType types[] = {ClipperLib::ctUnion, ClipperLib::ctIntersection, ClipperLib::ctXor,
                                        ClipperLib::ctDifference};
  ClipperLib::Clipper clipper;
  clipper.AddPath(Discretize(a), ClipperLib::ptSubject, true);
  clipper.AddPath(Discretize(b), ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  clipper.Execute(types[op], out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0;
  for (const ClipperLib::Path& path : out) area += ClipperLib::Area(path);
  return area / (kScale * kScale);
}

TEST(BooleanProperty, AreasAgreeWithClipperOnTheDiscretisedPairs) {
  // The pairs of the CGAL differential.
  std::mt19937 rng(samples::k_PairSeed);
  const Unit accuracy = 1e-9;
  for (int i = 0; i < 30; ++i) {
    const samples::Pair pair = samples::MakePair(rng, i % samples::k_PairKindCount);
    SCOPED_TRACE(testing::Message() << "pair " << i << ", " << samples::PairKindName(pair.kind));
    // Chords within kError of their arcs, vertices within half a grid step.
    const double bound = (kError + 1 / kScale) * (Perimeter(pair.a) + Perimeter(pair.b));
    for (const BooleanOperation op : kOps) {
      SCOPED_TRACE(kOpNames[op]);
      EXPECT_NEAR(Apply(pair.a, pair.b, op, accuracy).GetArea().GetValue(), ClipperArea(pair.a, pair.b, op), bound);
    }
  }
}

#endif

}  // namespace
}  // namespace geom
