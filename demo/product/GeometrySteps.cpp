/*
 * Exercises the 2-D geometry library: segment intersections, a placement and its inverse, a round
 * trip through a block file, and a window search in an R-tree. The pad that is placed and moved
 * back is also the one stored and compared. Segment results are only printed; the other parts
 * decide the returned value.
 */
#include "demo/product/GeometrySteps.h"

#include <filesystem>
#include <ostream>

#include "host/plinth/BlockText.h"
#include "math/geometry/Box.h"
#include "math/geometry/rtree/RTGeometryAttrib.h"
#include "math/geometry/rtree/RTree.h"
#include "math/geometry/Segment.h"
#include "math/geometry/Transformation.h"

using namespace geom;

namespace {

// Adding 0.0 prints -0 as 0.
std::ostream& operator<<(std::ostream& os, const Point& p) { return os << '(' << p.GetX() + 0.0 << ", " << p.GetY() + 0.0 << ')'; }

// A successful intersection comes back as a segment, and equal ends mean a single point. The trace
// from x = 0 to 4 against the one from 3 to 6 gives the overlap between 3 and 4.
void ShowIntersection(std::ostream& out, const char* what, const Segment& a, const Segment& b, double accuracy) {
  OptionalValue_T<Segment> x = a.GetIntersectionWith(b, Unit(accuracy));
  out << what << ": ";
  if (!x.m_Success) out << "no common point";
  else if (x.m_Value.GetStart() == x.m_Value.GetEnd()) out << "meet at " << x.m_Value.GetStart();
  else out << "overlap from " << x.m_Value.GetStart() << " to " << x.m_Value.GetEnd();
  out << '\n';
}

}  // namespace

bool RunPlanarGeometryStep(std::ostream& out, const char* outDir) {
  // Trace segments of a layout, in millimetres, compared within 1 nm.
  const double acc = 1e-6;
  const Segment trace(Point(0, 0), Point(4, 0));
  ShowIntersection(out, "crossing traces", trace, Segment(Point(1, -1), Point(1, 1)), acc);
  ShowIntersection(out, "touching at an end", trace, Segment(Point(4, 0), Point(4, 2)), acc);
  ShowIntersection(out, "collinear overlap", trace, Segment(Point(3, 0), Point(6, 0)), acc);
  // The second segment starts 5e-7 above the trace, half of the accuracy, so the gap still counts
  // as contact.
  ShowIntersection(out, "a miss within the accuracy", trace, Segment(Point(2, 5e-7), Point(2, 1)), acc);
  ShowIntersection(out, "parallel, apart", trace, Segment(Point(0, 1), Point(4, 1)), acc);

  // A similarity transformation and its inverse bring a pad back exactly.
  const Transformation place = Transformation(Angle(k_Degrees, 90), Point(0, 0)).GetAppended(Transformation(Vector(10, 5)));
  const Box pad(0, 0, 2, 1);
  // The turn comes first: the pad (0, 0)-(2, 1) becomes (-1, 0)-(0, 2), and the move then takes it
  // to (9, 5)-(10, 7).
  const Box placed = pad.GetTransformed(place);
  const Box back = placed.GetTransformed(place.GetInverse());
  out << "pad " << pad.GetMinPoint() << "-" << Point(pad.GetMaxX(), pad.GetMaxY()) << " turned 90 deg and moved by (10, 5): "
      << placed.GetMinPoint() << "-" << Point(placed.GetMaxX(), placed.GetMaxY())
      << ", moved back exactly: " << (back == pad ? "yes" : "no") << '\n';

  // Stored forms go through the block store.
  io::CBlock block(L"Layout");
  pad.WriteToBlock(block, L"pad");
  place.WriteToBlock(block);
  const std::filesystem::path file = std::filesystem::path(outDir) / "layout.txt";
  AString error;
  io::CBlock reread;
  Box padBack;
  // The chain stops at the first failure, so the pad is parsed only from a file that was written
  // and read. The placement is stored too but not compared.
  bool ok = io::WriteBlockFile(AString(file.string()), block, &error) &&
            io::ReadBlockFile(AString(file.string()), reread, &error) == io::k_Read &&
            padBack.ReadFromBlock(reread, L"pad") == io::k_Read && padBack == pad;
  out << "layout.txt written and read back: " << (ok ? "the same pad" : "FAILED " + error.ToUtf8()) << '\n';

  // A grid of 40 x 25 vias in an R-tree, searched by a window as a layout check would.
  RTree tree(RTreeParams(Unit(acc), k_Degree_0, 0));
  int inserted = 0;
  // The value i * 100 + j is unique because j stays below 100: i = 3, j = 4 gives 304.
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 25; ++j)
      inserted += tree.Insert(RTGeometryAttrib<Box, int>(Box(Point(i * 1.0, j * 1.0), Unit(0.3)), i * 100 + j)) ? 1 : 0;
  std::vector<IRTGeometry*> hits;
  // Centres at x = 3, 4, 5 and y = 3, 4 lie inside even when widened by 0.3, while x = 2 and 6 and
  // y = 2 and 5 stay outside. That gives the 6 hits required below.
  tree.Search(Box(2.5, 2.5, 5.5, 4.5), true, &hits);
  out << inserted << " vias in an R-tree (valid: " << (tree.CheckValidity(inserted) ? "yes" : "no")
      << "); the window (2.5, 2.5)-(5.5, 4.5) holds " << hits.size() << " of them\n";
  return ok && back == pad && hits.size() == 6 && inserted == 1000;
}
