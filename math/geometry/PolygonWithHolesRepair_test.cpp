// Offsets and repair of polygons with holes, splitting sets at their
// crossings, the set constructors, edits and box clip.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "containers/RangeAvlTree.h"
#include "host/plinth/Assert.h"
#include "math/geometry/ArcPolygonSamples.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {
namespace {

const Unit kAcc = 1e-9;

Polygon Rect(double x0, double y0, double w, double h) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}}, true);
}
Polygon Square(double x0, double y0, double side) { return Rect(x0, y0, side, side); }
// Taken as given: a contour that crosses itself keeps its vertex order.
Polygon Raw(const std::vector<Point>& pts) { return Polygon(pts, false); }

PolygonWithHoles Region(const Polygon& outline, const std::vector<Polygon>& holes = {}) {
  PolygonWithHoles pwh(outline, PolygonCollection());
  for (const Polygon& h : holes) pwh.AddHole(h);
  return pwh;
}

double AreaOf(const PolygonWithHolesCollection& c) { return c.GetArea().GetValue(); }

TEST(PolygonWithHolesOffset, HolesShrinkOrCloseAndGrowIntoTheShrunkOutline) {
  const PolygonWithHoles frame = Region(Square(0, 0, 10), {Square(3, 3, 4)});
  // By 0: the value itself; an empty value gives nothing inward and itself outward.
  ASSERT_EQ(frame.OffsetOutward(0, k_NullUnit, 0, 0).size(), 1u);
  EXPECT_EQ(frame.OffsetOutward(0, k_NullUnit, 0, 0).front(), frame);
  EXPECT_EQ(frame.OffsetInward(0, k_NullUnit, 0, 0).front(), frame);
  EXPECT_TRUE(PolygonWithHoles().OffsetOutward(1, k_NullUnit, 0, 0).empty());
  EXPECT_TRUE(PolygonWithHoles().OffsetInward(1, k_NullUnit, 0, 0).empty());

  const double grown_outline = Square(0, 0, 10).OffsetOutward(1, kAcc, true, false, 0, 0).GetArea().GetValue();
  // By 1 the 4 x 4 hole shrinks to 2 x 2; by 2.5 (2 by >= 4) it closes up.
  const PolygonWithHolesCollection by1 = frame.OffsetOutward(1, kAcc, 0, 0);
  ASSERT_EQ(by1.size(), 1u);
  EXPECT_EQ(by1.front().GetHoleCount(), 1);
  EXPECT_NEAR(AreaOf(by1), grown_outline - 4, 1e-7);
  const PolygonWithHolesCollection by25 = frame.OffsetOutward(2.5, kAcc, 0, 0);
  ASSERT_EQ(by25.size(), 1u);
  EXPECT_EQ(by25.front().GetHoleCount(), 0);

  // Inward by 1: the outline shrinks to 8 x 8 less the hole grown by 1.
  const double grown_hole = Square(3, 3, 4).OffsetOutward(1, kAcc, true, false, 0, 0).GetArea().GetValue();
  EXPECT_NEAR(AreaOf(frame.OffsetInward(1, kAcc, 0, 0)), 64 - grown_hole, 1e-7);
  // More than half the smaller side: nothing is left.
  EXPECT_TRUE(frame.OffsetInward(5.5, kAcc, 0, 0).empty());
}

TEST(PolygonWithHolesOffset, AHoleWhoseOffsetCannotBeBuiltIsFlagged) {
  // Grown: a hole of four arcs bulging outwards (near (1000, 1000), 1.7
  // across) shrunk at an accuracy a quarter of its size, whose pieces do
  // not close; the outline grows.
  bool ok = true;
  EXPECT_FALSE(
      Region(Square(990, 990, 20), {samples::BulgySquare()}).OffsetOutward(0.365648, 0.545554, 1, 0, &ok).empty());
  EXPECT_FALSE(ok);
  // Shrunk: a hole smaller than the accuracy grows into no piece at all; the
  // outline shrinks.
  for (const int joint : {0, 1}) {
    SCOPED_TRACE(joint);
    ok = true;
    EXPECT_FALSE(Region(Square(0, 0, 10), {Square(5, 5, 0.01)}).OffsetInward(1, 0.1, joint, 0, &ok).empty());
    EXPECT_FALSE(ok);
  }
}

TEST(PolygonWithHolesRepair, MakePolygonsWithHoles) {
  struct Case {
    const char* name;
    PolygonWithHoles value;
    size_t elements;
    int holes;
    double area;
    // The lobes of a figure eight still meet at their crossing point: two
    // regions (or two holes) that touch there, which counts as meeting.
    bool lobes_touch = false;
  };
  const Polygon eight = Raw({{0, 0}, {2, 2}, {2, 0}, {0, 2}});  // two triangles meeting at (1, 1)
  const Case cases[] = {
      {"valid: one element with its holes", Region(Square(0, 0, 10), {Square(1, 1, 2), Square(5, 5, 2)}), 1, 2, 92},
      // A figure eight encloses both its lobes.
      {"self-crossing outline", Region(eight), 2, 0, 2, true},
      // A repaired hole must lie in the region to be added as a hole.
      {"hole outside the outline is not cut out", Region(Square(0, 0, 10), {Square(20, 20, 2)}), 1, 0, 100},
      {"hole across the outline cuts a notch", Region(Square(0, 0, 10), {Square(9, 4, 2)}), 1, 0, 98},
      {"hole over an earlier hole", Region(Square(0, 0, 10), {Square(2, 2, 4), Square(4, 4, 4)}), 1, 1, 100 - 28},
      {"self-crossing hole", Region(Square(0, 0, 10), {Raw({{3, 3}, {5, 5}, {5, 3}, {3, 5}})}), 1, 2, 98, true},
      {"self-crossing hole across the outline", Region(Square(0, 0, 10), {Raw({{9, 3}, {12, 6}, {12, 3}, {9, 6}})}), 1, 0, 98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PolygonWithHolesCollection r = c.value.MakePolygonsWithHoles(kAcc);
    EXPECT_EQ(r.size(), c.elements);
    EXPECT_EQ(r.GetHoleCount(), c.holes);
    EXPECT_NEAR(AreaOf(r), c.area, 1e-7);
    EXPECT_EQ(r.IsSelfIntersecting(kAcc), c.lobes_touch);
  }
  // The set form: every element repaired, then overlapping ones united.
  const PolygonWithHolesCollection set(std::vector<PolygonWithHoles>{
      Region(Square(0, 0, 2)), Region(Square(1, 0, 2)), Region(Square(10, 10, 1)), Region(Square(11, 10, 1))});
  const PolygonWithHolesCollection valid = set.MakePolygonsWithHoles(kAcc);
  EXPECT_FALSE(valid.IsSelfIntersecting(kAcc));
  EXPECT_EQ(valid.size(), 2u);
  EXPECT_NEAR(AreaOf(valid), 6 + 2, 1e-7);
}

// A hole whose contour crosses itself into two lobes: both lobes stay out of
// the repaired region, whatever the lobes' order, direction or place, and
// every probe point lies in the repaired region exactly when it lay in the
// value given (a point in either lobe lies in the hole).
TEST(PolygonWithHolesRepair, FigureEightHoleKeepsBothLobesOut) {
  struct Case {
    const char* name;
    std::vector<Polygon> holes;
    double area;
  };
  const Case cases[] = {
      {"lobes left and right", {Raw({{3, 3}, {5, 5}, {5, 3}, {3, 5}})}, 98},
      {"the same run the other way", {Raw({{3, 5}, {5, 3}, {5, 5}, {3, 3}})}, 98},
      {"started at another vertex", {Raw({{5, 3}, {3, 5}, {3, 3}, {5, 5}})}, 98},
      {"lobes below and above", {Raw({{3, 3}, {5, 5}, {3, 5}, {5, 3}})}, 98},
      {"off the middle, unequal lobes", {Raw({{1, 6}, {7, 9}, {7, 6}, {1, 8}})}, 100 - 2.4 - 5.4},
      {"beside a plain hole", {Square(6, 1, 2), Raw({{1, 5}, {3, 7}, {3, 5}, {1, 7}})}, 100 - 4 - 2},
      {"plain holes stay as they were", {Square(1, 1, 2), Rect(5, 5, 3, 1)}, 100 - 4 - 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PolygonWithHoles value = Region(Square(0, 0, 10), c.holes);
    const PolygonWithHolesCollection r = value.MakePolygonsWithHoles(kAcc);
    EXPECT_NEAR(AreaOf(r), c.area, 1e-7);
    for (double x = 0.35; x < 10; x += 0.5) {
      for (double y = 0.3; y < 10; y += 0.5) {
        const Point p(x, y);
        const bool was_in = value.ClassifyPoint(p, kAcc) == k_OtherInsideThis;
        bool now_in = false;
        for (const PolygonWithHoles& e : r) now_in = now_in || e.ClassifyPoint(p, kAcc) == k_OtherInsideThis;
        EXPECT_EQ(now_in, was_in) << "at (" << x << ", " << y << ")";
      }
    }
  }
  // The point the lobes' crossing put at stake: in the right-hand lobe.
  const PolygonWithHoles eight = Region(Square(0, 0, 10), {Raw({{3, 3}, {5, 5}, {5, 3}, {3, 5}})});
  ASSERT_EQ(eight.ClassifyPoint(Point(4.7, 4), kAcc), k_NoIntersection);
  for (const PolygonWithHoles& e : eight.MakePolygonsWithHoles(kAcc))
    EXPECT_EQ(e.ClassifyPoint(Point(4.7, 4), kAcc), k_NoIntersection);
}

// Overlapping discs in millimetres repaired at the set's own epsilon: the
// unions made on the way may have an epsilon a rounding above it, which the
// next union must take instead of reporting the accuracy too fine.
TEST(PolygonWithHolesRepair, OverlappingDiscsAtTheSetsOwnEpsilon) {
  const PolygonWithHolesCollection raw(std::vector<PolygonWithHoles>{
      PolygonWithHoles(Polygon(std::vector<Arc>{Arc(Segment(Point(0.0068331622960578174, 0.0057016226182961391),
                                                            Point(0.0068331622960578174, 0.0057016226182961391)),
                                                    Unit(-0.0051251836968982606), Azimuth(k_Radians, k_Pi))},
                               false),
                       PolygonCollection()),
      PolygonWithHoles(Polygon(std::vector<Arc>{Arc(Segment(Point(0.0046102764631181844, 0.0032742472842813169),
                                                            Point(0.0046102764631181844, 0.0032742472842813169)),
                                                    Unit(-0.006744), Azimuth(k_Radians, 6.0876210447333801))},
                               false),
                       PolygonCollection()),
      PolygonWithHoles(Polygon(std::vector<Arc>{Arc(Segment(Point(0.0092431702832718628, 0.0044007477820675357),
                                                            Point(0.010747350945851381, 0.00091378447082935245)),
                                                    Unit(-0.0007865007182621147)),
                                                Arc(Segment(Point(0.010747350945851381, 0.00091378447082935245),
                                                            Point(0.014234314257089563, 0.002417965133408871)),
                                                    Unit(-0.0007865007182621147)),
                                                Arc(Segment(Point(0.014234314257089563, 0.002417965133408871),
                                                            Point(0.012730133594510045, 0.0059049284446470538)),
                                                    Unit(-0.0007865007182621147)),
                                                Arc(Segment(Point(0.012730133594510045, 0.0059049284446470538),
                                                            Point(0.0092431702832718628, 0.0044007477820675357)),
                                                    Unit(-0.00078650071826211437))},
                               false),
                       PolygonCollection()),
      PolygonWithHoles(
          Polygon(std::vector<Arc>{Arc(Segment(Point(0.0040576010984949215, 0.00076246252778654905),
                                               Point(0.0040576010984949215, 0.00076246252778654905)),
                                       Unit(-0.0025103893216824429), Azimuth(k_Radians, 1.925706465204108))},
                  false),
          PolygonCollection())});
  AssertRecorder rec;
  const PolygonWithHolesCollection repaired = raw.MakePolygonsWithHoles(raw.GetEpsilon());
  EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
  // The discs overlap: less than their sum, more than the largest.
  EXPECT_LT(repaired.GetArea().GetValue(), raw.GetArea().GetValue() * (1 - 1e-3));
  EXPECT_GT(repaired.GetArea().GetValue(), k_Pi * 0.003372 * 0.003372);
}

// A contour of arcs crossing itself four times, one of its sides a nearly
// straight arc of radius 94 crossing an arc of radius 0.014. At 1e-13 the
// crossing used to be taken 1e-12 off the small arc, the contour was not cut
// there, and the repair silently lost two of its five regions. Far from the
// origin, at the shifted contour's own epsilon, the regions are the same.
TEST(PolygonWithHolesRepair, ArcContourCrossingItselfAtATightAccuracy) {
  const double v[][3] = {{0.0389486, 0.047513699999999999, 0.010238125941577511},
                         {0.013567899999999999, 0.039242399999999997, 0.014442806713316242},
                         {0.0132821, -0.057914899999999998, -0.019210818281179754},
                         {-0.07330529999999999, 0.0130616, -0.0097112135372520447},
                         {-0.013557899999999999, -0.011053799999999999, 0.015835814632231816},
                         {0.08041849999999999, -0.085204799999999997, 3.0264486165991762e-05},
                         {0.019354799999999998, 0.052796799999999998, 0.012067363829154349}};
  const double kArea = 0.00314381698736;  // the non-zero winding region, five pieces
  for (const double shift : {0.0, 1000.0}) {
    std::vector<Arc> edges;
    for (size_t i = 0; i < 7; ++i) {
      const auto& a = v[i];
      const auto& b = v[(i + 1) % 7];
      edges.emplace_back(Segment(Point(a[0] + shift, a[1] + shift), Point(b[0] + shift, b[1] + shift)), Unit(a[2]));
    }
    const Polygon contour(edges, false);
    std::vector<Unit> accuracies{contour.GetEpsilon()};
    if (shift == 0) accuracies = {Unit(1e-13), Unit(1e-12), Unit(1e-10)};
    for (const Unit& acc : accuracies) {
      SCOPED_TRACE("shift " + std::to_string(shift) + ", accuracy " + std::to_string(acc.GetValue()));
      AssertRecorder rec;
      const PolygonWithHolesCollection r = contour.MakePolygonsWithHoles(acc, false, false);
      EXPECT_EQ(rec.Count(), 0u);
      EXPECT_EQ(r.size(), 5u);
      EXPECT_NEAR(r.GetArea().GetValue(), kArea, 1e-11 + acc.GetValue() * contour.GetPolyArc().GetLength().GetValue());
    }
  }
}

TEST(PolygonSetSplit, SplitAtCrossings) {
  PolygonWithHolesCollection a(Region(Square(0, 0, 4), {Square(1, 1, 1)}));
  PolygonWithHolesCollection b(std::vector<PolygonWithHoles>{Region(Square(2, 2, 4)), Region(Square(20, 0, 1))});
  const PolygonWithHolesCollection a0 = a, b0 = b;
  PolygonWithHolesCollection far(Region(Square(50, 50, 1)));
  EXPECT_FALSE(a.SplitAtCrossings(far, kAcc));
  EXPECT_EQ(a, a0);
  ASSERT_TRUE(a.SplitAtCrossings(b, kAcc));
  // The square's outline gains the two crossings (4, 2) and (2, 4); so does
  // the crossing one; the square apart from both is left alone.
  EXPECT_EQ(a.GetVertexCount(), a0.GetVertexCount() + 2);
  EXPECT_EQ(b.GetVertexCount(), b0.GetVertexCount() + 2);
  EXPECT_NEAR(AreaOf(a), AreaOf(a0), 1e-12);
  PolygonWithHoles q = Region(Square(-1, 1.5, 3));  // crosses the outline and the hole
  PolygonWithHolesCollection c = a0;
  ASSERT_TRUE(c.SplitAtCrossings(q, kAcc));
  EXPECT_GT(c.GetVertexCount(), a0.GetVertexCount() + 2);
  EXPECT_GT(q.GetVertexCount(), 4);
}

TEST(PolygonSetConstructors, FromPolygonsAndFromOutlinesWithHoles) {
  EXPECT_TRUE(PolygonWithHolesCollection(PolygonCollection()).empty());
  const PolygonWithHolesCollection plain(PolygonCollection(std::vector<Polygon>{Square(0, 0, 1), Square(5, 0, 1)}));
  EXPECT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain.GetHoleCount(), 0);
  // Nested outlines: every hole finds its owner, the innermost outline
  // around it, and nothing is reported.
  const std::vector<Polygon> outlines{Square(0, 0, 10), Square(2, 2, 6), Square(20, 0, 4)};
  AssertRecorder rec;
  const PolygonWithHolesCollection set(outlines, {Square(4, 4, 1), Square(21, 1, 1)});
  EXPECT_TRUE(rec.Conditions().empty());
  ASSERT_EQ(set.size(), 3u);
  EXPECT_EQ(set.GetHoleCount(), 2);
  int inner_holes = -1;
  for (const PolygonWithHoles& e : set)
    if (e.GetOutline() == Square(2, 2, 6)) inner_holes = e.GetHoleCount();
  EXPECT_EQ(inner_holes, 1);
  // A hole the caller put in no outline has no owner: it is reported, once,
  // and dropped; the others keep theirs.
  const PolygonWithHolesCollection stray(outlines, {Square(4, 4, 1), Square(50, 50, 1), Square(21, 1, 1)});
  ASSERT_EQ(rec.Conditions(), std::vector<std::string>{"i != ret.end()"});
  EXPECT_EQ(stray, set);
}

TEST(PolygonSetEdits, PointAndArcTreesNearOrFar) {
  const PolygonWithHolesCollection set(std::vector<PolygonWithHoles>{Region(Square(0, 0, 4), {Square(1, 1, 2)}),
                                                                     Region(Square(10, 0, 2))});
  PointTree far_points;
  far_points.Insert(Point(50, 50));
  EXPECT_FALSE(set.IntersectsWithAnyPoint(far_points, kAcc));
  const OptionalValue_T<PolygonWithHolesCollection> untouched = set.SnapToPoints(far_points, kAcc);
  EXPECT_FALSE(untouched.m_Success);
  EXPECT_EQ(untouched.m_Value, set);
  PointTree in_hole;
  in_hole.Insert(Point(2, 2));
  EXPECT_FALSE(set.IntersectsWithAnyPoint(in_hole, kAcc));
  PointTree on_side;
  on_side.Insert(Point(11, 0));
  EXPECT_TRUE(set.IntersectsWithAnyPoint(on_side, kAcc));
  const OptionalValue_T<PolygonWithHolesCollection> split = set.SplitAtPoints(on_side, kAcc);
  EXPECT_TRUE(split.m_Success);
  EXPECT_EQ(split.m_Value.GetVertexCount(), set.GetVertexCount() + 1);

  RangeAvlTree<Arc> arcs;
  arcs.Insert(Arc(Point(2, -1), Point(2, 0)));  // ends on the first outline's lower side
  EXPECT_TRUE(set.IntersectsWithAnyArc(arcs, kAcc));
  const OptionalValue_T<PolygonWithHolesCollection> snapped = set.SnapAndSplitAtPoints(arcs, kAcc);
  EXPECT_TRUE(snapped.m_Success);
  EXPECT_EQ(snapped.m_Value.GetVertexCount(), set.GetVertexCount() + 1);
  RangeAvlTree<Arc> far_arcs;
  far_arcs.Insert(Arc(Point(40, 40), Point(41, 41)));
  EXPECT_FALSE(set.SnapAndSplitAtPoints(far_arcs, kAcc).m_Success);
  EXPECT_FALSE(set.MergeAdjacentEdges(kAcc, nullptr, 0).m_Success);
}

TEST(PolygonSetClip, ClipToBox) {
  const PolygonWithHolesCollection set(std::vector<PolygonWithHoles>{Region(Square(0, 0, 4), {Square(1, 1, 2)}),
                                                                     Region(Square(10, 0, 2))});
  EXPECT_TRUE(set.ClipToBox(Box(), kAcc).empty());
  EXPECT_TRUE(set.ClipToBox(Box(30, 30, 40, 40), kAcc).empty());
  EXPECT_TRUE(set.ClipToBox(Box(5, 5, 9, 9), kAcc).empty());    // within the set's box, meeting no element
  EXPECT_EQ(set.ClipToBox(Box(-1, -1, 13, 5), kAcc), set);
  const PolygonWithHolesCollection half = set.ClipToBox(Box(-1, -1, 11, 2), kAcc);
  EXPECT_NEAR(AreaOf(half), 8 - 2 + 2, 1e-9);
  EXPECT_EQ(half.size(), 2u);
}

}  // namespace
}  // namespace geom
