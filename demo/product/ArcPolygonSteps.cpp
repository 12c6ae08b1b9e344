#include "demo/product/ArcPolygonSteps.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "demo/product/StepFiles.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHoles.h"
#include "math/geometry/PolygonWithHolesCollection.h"

using namespace geom;

namespace {

constexpr double kPi = 3.14159265358979323846;

// One panel of the picture: regions drawn in one frame of layout coordinates
// (millimetres, y up), each with its colour and name.
struct Region {
  std::string name;
  std::string colour;
  std::vector<Polygon> contours;  // outlines and holes; even-odd filling
};

struct Panel {
  std::string title;
  std::vector<Region> regions;
};

std::vector<Polygon> ContoursOf(const PolygonWithHoles& pwh) {
  std::vector<Polygon> ret{pwh.GetOutline()};
  for (const Polygon& hole : pwh.GetHoles().GetPolygons()) ret.push_back(hole);
  return ret;
}

std::vector<Polygon> ContoursOf(const PolygonWithHolesCollection& set) {
  std::vector<Polygon> ret;
  for (const PolygonWithHoles& pwh : set)
    for (const Polygon& p : ContoursOf(pwh)) ret.push_back(p);
  return ret;
}

// Draws layout coordinates into the picture: x to the right, y up.
struct Frame {
  double x0, y1, scale, left, top;
  double X(double x) const { return left + (x - x0) * scale; }
  double Y(double y) const { return top + (y1 - y) * scale; }
};

// The contour as an SVG path with true arcs. SVG's y axis points down, so
// its positive sweep (flag 1) is clockwise on the page; the picture shows the
// layout with y up, where a counter-clockwise arc stays counter-clockwise:
// sweep flag 0.
std::string PathOf(const Polygon& p, const Frame& f) {
  std::ostringstream d;
  d << std::setprecision(10);
  const std::vector<Arc> edges = p.GetEdges();
  if (edges.empty()) return "";
  d << "M " << f.X(edges.front().GetStart().GetX()) << ' ' << f.Y(edges.front().GetStart().GetY());
  for (const Arc& e : edges) {
    const Point& end = e.GetEnd();
    if (e.GetHeight() == k_NullUnit) {
      d << " L " << f.X(end.GetX()) << ' ' << f.Y(end.GetY());
      continue;
    }
    const double r = e.GetRadius().GetValue() * f.scale;
    const int sweep = e.IsCCW() ? 0 : 1;
    if (e.IsFullCircle()) {
      // SVG cannot draw a whole circle as one arc: two halves.
      const Point c = e.GetCenter();
      const Point opposite(2 * c.GetX() - end.GetX(), 2 * c.GetY() - end.GetY());
      d << " A " << r << ' ' << r << " 0 0 " << sweep << ' ' << f.X(opposite.GetX()) << ' ' << f.Y(opposite.GetY());
      d << " A " << r << ' ' << r << " 0 0 " << sweep << ' ' << f.X(end.GetX()) << ' ' << f.Y(end.GetY());
      continue;
    }
    d << " A " << r << ' ' << r << " 0 " << (e.IsBig() ? 1 : 0) << ' ' << sweep << ' ' << f.X(end.GetX()) << ' '
      << f.Y(end.GetY());
  }
  d << " Z";
  return d.str();
}

// The panels side by side, each fitted to the box of everything drawn.
bool WriteSvg(const std::filesystem::path& file, const std::vector<Panel>& panels, std::string& error) {
  Box all;
  for (const Panel& panel : panels)
    for (const Region& r : panel.regions)
      for (const Polygon& p : r.contours) all = all.GetUnion(p.GetBBox());
  const double scale = 40, margin = 20, title = 24;
  const double w = (all.GetMaxX() - all.GetMinX()) * scale + 2 * margin;
  const double h = (all.GetMaxY() - all.GetMinY()) * scale + 2 * margin + title;
  size_t legendLines = 0;
  for (const Panel& panel : panels) legendLines = std::max(legendLines, panel.regions.size());
  std::ostringstream svg;
  svg << std::setprecision(10);
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w * panels.size() << "\" height=\""
      << h + 15.0 * legendLines + 10 << "\" font-family=\"sans-serif\" font-size=\"13\">\n";
  svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  for (size_t i = 0; i < panels.size(); ++i) {
    const Frame f{all.GetMinX(), all.GetMaxY(), scale, i * w + margin, margin + title};
    svg << "<g>\n<text x=\"" << i * w + margin << "\" y=\"" << margin + 4 << "\" font-weight=\"bold\">"
        << panels[i].title << "</text>\n";
    double legend = h;
    for (const Region& r : panels[i].regions) {
      svg << "<path fill-rule=\"evenodd\" fill=\"" << r.colour << "\" fill-opacity=\"0.35\" stroke=\"" << r.colour
          << "\" stroke-width=\"1.5\" d=\"";
      for (const Polygon& p : r.contours) svg << PathOf(p, f) << ' ';
      svg << "\"><title>" << r.name << "</title></path>\n";
      svg << "<text x=\"" << i * w + margin << "\" y=\"" << legend << "\" fill=\"" << r.colour << "\">" << r.name
          << "</text>\n";
      legend += 15;
    }
    svg << "</g>\n";
  }
  svg << "</svg>\n";
  return WriteTextFile_G(file, svg.str(), error);
}

}  // namespace

bool RunArcPolygonStep(std::ostream& out, const char* outDir) {
  // Layout in millimetres; the Booleans and offsets work within 1e-9 mm.
  const Unit acc(1e-9);
  const Polygon pad(Box(0, 0, 4, 2), Unit(0.5));                       // a 4 x 2 pad, corners rounded by 0.5
  const Polygon trace(Segment(Point(2, 1), Point(10, 1)), Unit(1.0));  // 1 wide, round ends, from the pad's centre
  const Polygon disk(Circle(Point(8, 1), 1.5));                        // a via land on the trace

  const PolygonWithHolesCollection joined = pad.Unite(trace, acc);
  const PolygonWithHolesCollection land = trace.Intersect(disk, acc);
  const PolygonWithHoles grown = pad.OffsetOutward(Unit(0.25), acc, true, false, 0, 0.0);
  const PolygonWithHolesCollection shrunk = disk.OffsetInward(Unit(0.5), acc, true, 0, 0.0);

  struct Check {
    const char* what;
    double area;
    double exact;
    const char* formula;
  };
  const Check checks[] = {
      {"rounded pad", pad.GetArea().GetValue(), 14 + kPi / 4, "14 + pi/4"},
      {"thick trace", trace.GetArea().GetValue(), 8 + kPi / 4, "8 + pi/4"},
      {"disk", disk.GetArea().GetValue(), 2.25 * kPi, "2.25 pi"},
      {"pad united with trace", joined.GetArea().GetValue(), 19.5 + 3 * kPi / 8, "19.5 + 3 pi/8"},
      {"trace intersected with disk", land.GetArea().GetValue(), std::sqrt(2.0) + 4.5 * std::asin(1.0 / 3),
       "sqrt 2 + 4.5 asin(1/3)"},
      {"pad grown by 0.25", grown.GetArea().GetValue(), 17 + 0.5625 * kPi, "17 + 0.5625 pi"},
      {"disk shrunk by 0.5", shrunk.GetArea().GetValue(), kPi, "pi"},
  };
  bool ok = true;
  out << std::setprecision(12);
  for (const Check& c : checks) {
    const bool good = std::fabs(c.area - c.exact) <= 1e-9 * (1 + std::fabs(c.exact));
    out << c.what << ": area " << c.area << " (exact " << c.formula << " = " << c.exact << ") "
        << (good ? "ok" : "WRONG") << '\n';
    if (!good) {
      std::cerr << "kessel-demo: arc polygons: the " << c.what << " has area " << std::setprecision(17) << c.area
                << ", not " << c.exact << '\n';
      ok = false;
    }
  }
  if (joined.size() != 1 || land.size() != 1 || shrunk.size() != 1 || grown.empty()) {
    std::cerr << "kessel-demo: arc polygons: expected one region each from the union, the intersection and the "
                 "offsets\n";
    return false;
  }
  const auto arcEdges = [](const Polygon& p) { return p.GetArcEdgeCount(); };
  const Polygon& joinedOutline = joined.front().GetOutline();
  const Polygon& landOutline = land.front().GetOutline();
  out << "the union's outline has " << joinedOutline.size() << " edges, " << arcEdges(joinedOutline)
      << " of them arcs; the intersection's " << arcEdges(landOutline) << " arcs and "
      << landOutline.size() - arcEdges(landOutline) << " straight edges\n";

  const std::vector<Panel> panels = {
      {"inputs",
       {{"rounded pad", "#1f77b4", {pad}}, {"thick trace", "#d62728", {trace}}, {"disk", "#2ca02c", {disk}}}},
      {"union and intersection",
       {{"pad + trace", "#9467bd", ContoursOf(joined)}, {"trace * disk", "#ff7f0e", ContoursOf(land)}}},
      {"offsets",
       {{"pad grown by 0.25", "#17becf", ContoursOf(grown)},
        {"pad", "#1f77b4", {pad}},
        {"disk shrunk by 0.5", "#8c564b", ContoursOf(shrunk)}}},
  };
  const std::filesystem::path file = std::filesystem::path(outDir) / "arc-polygons.svg";
  std::string error;
  if (!WriteSvg(file, panels, error)) {
    out << error << '\n';
    std::cerr << "kessel-demo: arc polygons: " << error << '\n';
    return false;
  }
  out << "picture of the inputs and results: arc-polygons.svg\n";
  return ok;
}
