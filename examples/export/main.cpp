// export: a layout of arc-edged shapes written to a GDSII stream file, with
// the layer numbers from a layer-map file, and a coupling-data file for the
// structural and thermal solver.
//
//   export [FOLDER]      (default: export-out)
//
// Writes FOLDER/layout.layermap, FOLDER/layout.gds and FOLDER/coupling.xml,
// prints what each layer holds and how many points the arcs became, and
// exits 0; 1 with the reason on stderr. docs/exports.md walks through it.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kessel/export/ExportFile.h"
#include "kessel/export/GDSIIExportDlg.h"   // ReadLayerMapFile
#include "kessel/export/GDSIIExporter.h"
#include "kessel/export/ThalmCouplingFile.h"
#include "math/geometry/Box.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace fs = std::filesystem;
using namespace geom;

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "export: %s\n", what.c_str());
  return 1;
}

// How far the chords between the points of a circle of `radius` about the
// origin stray from it at most: the radius less the distance of the nearest
// chord midpoint.
double ChordError(const std::vector<Point>& points, double radius) {
  double worst = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const double x = (points[i].GetX() + points[i + 1].GetX()) / 2, y = (points[i].GetY() + points[i + 1].GetY()) / 2;
    worst = std::max(worst, radius - std::hypot(x, y));
  }
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path root = argc > 1 ? argv[1] : "export-out";
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return Fail("cannot create the folder '" + root.string() + "' (" + ec.message() + ")");

  // The layout in metres. Bottom: a round pad of 1 mm radius with a 0.4 mm
  // hole (a via land), the hole cut out by a Boolean. Top: a 5 mm trace,
  // 0.4 mm wide with round ends, and a patch: a 2 mm x 1 mm box grown by
  // 0.2 mm on every side, 2.4 mm x 1.4 mm with corners rounded to 0.2 mm.
  const double mm = 1e-3;
  const Polygon pad(Circle(Point(0, 0), 1 * mm)), drill(Circle(Point(0, 0), 0.4 * mm));
  const PolygonWithHolesCollection land = pad.Subtract(drill, std::max(pad.GetEpsilon(), drill.GetEpsilon()));
  const Polygon trace(Segment(Point(0, 0), Point(5 * mm, 0)), Unit(0.4 * mm));
  const Polygon patch(Box(6.2 * mm, -0.3 * mm, 8.2 * mm, 0.7 * mm), Unit(0.2 * mm));

  // Layer numbers come from a layer-map file: "<number> <name>" per line.
  const fs::path map_file = root / "layout.layermap";
  std::string why;
  {
    ExportFile map_out;
    if (!map_out.Open(AString(map_file.string()), why)) return Fail(why);
    map_out.stream() << "10 bottom\n20 top   trace layer\n";
    if (!map_out.Commit(why)) return Fail(why);
  }
  GDSIILayerMap layers;
  AString error;
  if (!ReadLayerMapFile(AString(map_file.string()), layers, error)) return Fail(error.ToUtf8());
  for (auto& [name, info] : layers) info.m_Include = true;

  // The stream: arcs within 1 um, at most 200 points per polygon. The pad's
  // circle of 1 mm radius needs 71 steps for that (a step of n per circle
  // strays r (1 - cos(pi / n)) from the arc), so an arc may take up to 80.
  // ExportFile puts the file in place only once it is written whole.
  ArcDiscretization arcs;
  arcs.tolerance = Unit(1e-6);
  arcs.maxPointCount = 80;
  const fs::path gds = root / "layout.gds";
  ExportFile file;
  if (!file.Open(AString(gds.string()), why)) return Fail(why);
  {
    GDSIIExporter writer(layers, LongFileName(AString(gds.string())), file.stream(), 200, arcs);
    writer.SetCurrentLayer(L"bottom");
    writer.WritePolygonWithHoles(land);
    writer.SetCurrentLayer(L"top");
    writer.WriteBoundary(trace.GetPolyArc());
    writer.WriteBoundary(patch.GetPolyArc());
    writer.WriteEndOfStructureAndLibrary();
    if (!writer.IsGood()) return Fail("the GDSII stream was not written: " + writer.GetLastError());
    std::vector<Point> points;
    writer.DiscretizeContour(pad.GetPolyArc(), points);
    std::printf("the pad's circle became %zu points with the 1 um tolerance (chord error %.3f um)",
                points.size() - 1, ChordError(points, 1 * mm) / 1e-6);
    points.clear();
    GDSIIExporter::DiscretizeCircle(Circumference(Point(0, 0), 1 * mm), k_CCW, true, ArcDiscretization(), points);
    std::printf(", %zu with the default rules (%.1f um)\n", points.size() - 1, ChordError(points, 1 * mm) / 1e-6);
  }
  if (!file.Commit(why)) return Fail(why);
  std::printf("%s: layer 10 bottom (area %.4f mm2), layer 20 top (area %.4f mm2)\n", gds.c_str(),
              land.GetArea().GetValue() / (mm * mm),
              (trace.GetArea().GetValue() + patch.GetArea().GetValue()) / (mm * mm));

  // The coupling-data file for a thermal link.
  ThalmCouplingData data;
  data.m_ProjectPath = L"/projects/board.kproj";
  data.m_ProductName = L"Example";
  data.m_SolutionLabel = L"Board:Setup1 : LastAdaptive";
  data.m_VariationKey = L"w='2mm'";
  data.m_Volumes = {L"substrate", L"via"};
  data.m_Surfaces = {L"top", L"bottom"};
  data.m_Points = {2e9, 4e9, 6e9};
  data.m_Units = L"GHz";
  const fs::path xml = root / "coupling.xml";
  std::string error_text;
  if (!WriteThalmCouplingFile(AString(xml.string()), data, error_text)) return Fail(error_text);
  std::printf("%s: %zu frequencies, %zu volumes, %zu surfaces\n", xml.c_str(), data.m_Points.size(),
              data.m_Volumes.size(), data.m_Surfaces.size());
  return 0;
}
