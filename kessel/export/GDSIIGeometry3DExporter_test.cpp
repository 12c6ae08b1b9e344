/*
 * Builds small solid models in memory, exports them as layered outlines, and checks the layers,
 * the written file and the error reports. A Model supplies geometry and materials, and its Export
 * method returns an exporter whose layers can be read at once. Tests that only look at layers stop
 * there and pass a file name that is not written. Tests that call Run first set up a
 * ScopedModalDriver, because Run opens dialog 31002 and needs an answer. Files go into a TempDir,
 * and one test reads its result back through KLayout as an independent check.
 */
#include "kessel/export/GDSIIGeometry3DExporter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/appframe/DesignManager.h"
#include "host/appframe/Project.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/Material.h"
#include "host/mfc/ResourceModule.h"
#include "host/testing/ScopedModalDriver.h"
#include "kessel/design/testing/DesignTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The same time on each call, so a run given this clock through SetClock does not depend on the
// day. tm_year counts from 1900 and tm_mon from 0, so month 11 is December.
std::tm FixedClock() {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 15;
  return t;
}

// One model with a project that knows copper (property 5 = 5.8e7) and two
// materials on either side of the 1e6 threshold.
struct Model {
  QuorraProject project{L"gds"};
  std::unique_ptr<IGeometryManager> geometry = CreateGeometryManager();
  // Members initialise in declaration order, so this must stay below geometry, which it reads.
  IGeomOperationsManager* ops = geometry->GetOperationsManager();
  Model() {
    CMaterialManager& m = *project.GetMaterialManager();
    // "below" and "at" pin the limit from both sides: 999999 must be refused and exactly 1e6
    // accepted, so the comparison is inclusive.
    const std::pair<const wchar_t*, double> materials[] = {
        {L"copper", 5.8e7}, {L"below", 999999.0}, {L"at", 1e6}, {L"fr4", 0.3}};
    for (const auto& [name, value] : materials)
      m.AddMaterial(name).SetProperty(static_cast<CMatProperty::EnumPropertyID>(5),
                                      std::make_unique<CMatSimpleProperty>(Value(value, 90)));
    // Each component is 1.0, far under the limit, yet the materials test expects such a part to be
    // exported. The threshold therefore does not decide for a property of this type.
    m.AddMaterial(L"aniso").SetProperty(static_cast<CMatProperty::EnumPropertyID>(5),
                                        std::make_unique<CMatAnisoProperty>(Value(1.0, 90), Value(1.0, 90),
                                                                            Value(1.0, 90)));
  }
  // The material is set by name only, so a test may name one that was not added to the project.
  // The copper default makes a box exportable unless the test says otherwise.
  std::int32_t Box(const wchar_t* name, CPos3D corner, CVec3D size, const wchar_t* material = L"copper") {
    std::int32_t id = testmodels::MakeBox(*geometry, name, corner, size);
    ops->GetPart(id)->SetMaterialName(material);
    return id;
  }
  // A step: 4 x 4 from z 0 to 1, then 2 x 4 from 1 to 2 (origin at `at`).
  std::int32_t Step(const wchar_t* name, CPos3D at) {
    // The upper box is merged into the lower one, whose id stands for the whole step afterwards.
    // The slab test relies on this when it counts the step as one part.
    std::int32_t low = Box(name, at, {4, 4, 1});
    std::int32_t high = Box(L"top", {at.x, at.y, at.z + 1}, {2, 4, 1});
    EXPECT_TRUE(ops->BooleanParts(2, low, {high}, false));
    return low;
  }
  // The exporter gets raw pointers into this Model, so the Model must outlive it.
  GDSIIGeometry3DExporter Export(const fs::path& file) {
    return GDSIIGeometry3DExporter(geometry.get(), project.GetDesignMgr(), LongFileName(AString(file.string())));
  }
};

// The process id keeps test processes running side by side apart. Within one process the path is
// the same each time, so two of these must not be alive together: the first to go would delete the
// other's files.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("kessel-gds3d-" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

double Area(const GDSIILayer& layer) { return layer.m_Polygons.GetArea().GetValue(); }

// The box has horizontal faces at z 0 and z 1 but is a single slab, listed once at its lower face.
// Run is not called, so the layers must be ready when the exporter is constructed.
TEST(GDSIIGeometry3DExporter, BoxOnTheGroundGivesOneLayer) {
  Model m;
  m.Box(L"b", {0, 0, 0}, {3, 2, 1});
  auto gds = m.Export("unused.gds");
  ASSERT_EQ(gds.GetLayers().size(), 1u);
  const GDSIILayer& l = *gds.GetLayers()[0];
  EXPECT_EQ(l.m_Name, L"Layer_1");
  EXPECT_EQ(l.m_Number, 1);
  EXPECT_EQ(l.m_Elevation, 0.0);
  EXPECT_TRUE(l.m_Include);
  EXPECT_EQ(l.m_Polygons.size(), 1u);
  EXPECT_NEAR(Area(l), 6e-6, 1e-15);  // 3 mm x 2 mm in m^2
}

// The number passes through unchanged and only gains the unit: 10 in a mil model reads "10mil" and
// evaluates to 2.54e-4 m. The negative case shows that the sign survives as well.
TEST(GDSIIGeometry3DExporter, ModelUnitValuesCarryTheModelsUnit) {
  Model m;
  struct Case {
    int modelUnits;
    double length;
    double si;
    const char* text;
  } cases[] = {
      {Units::kMillimeter, 2.5, 0.0025, "2.5mm"},
      {Units::kMil, 10, 10 * 25.4e-6, "10mil"},
      {Units::kMeter, -1, -1, "-1meter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(m.geometry->SetModelUnits(c.modelUnits, false));
    // A new exporter is made after each change of units, so no case depends on an exporter
    // noticing a later change.
    auto gds = m.Export("unused.gds");
    const Value v = gds.ToModelUnitValue(c.length);
    EXPECT_EQ(v.GetUnits(), c.modelUnits);
    double si = 0;
    ASSERT_TRUE(v.Evaluate(si, nullptr));
    EXPECT_DOUBLE_EQ(si, c.si);  // one unit conversion: within an ulp or two
    EXPECT_EQ(v.GetText().ToUtf8(), c.text);
  }
}

TEST(GDSIIGeometry3DExporter, StepIsCutIntoSlabsAndLayersListByElevation) {
  Model m;
  m.Box(L"high", {10, 0, 5}, {1, 1, 1});
  m.Step(L"step", {0, 0, 0});
  auto gds = m.Export("unused.gds");
  ASSERT_EQ(gds.GetLayers().size(), 3u);
  const double elevations[] = {0, 1, 5};
  // Numbers follow the order in which the parts were made, while the list follows elevation. The
  // box "high" is made first and takes number 1, but at z 5 it comes last, behind the step's 2 and
  // 3.
  const wchar_t* names[] = {L"Layer_2", L"Layer_3", L"Layer_1"};
  // Areas are in square metres although elevations are in model units: 4 x 4 mm gives 16e-6, and
  // the upper half of the step, 2 x 4 mm, gives 8e-6.
  const double areas[] = {16e-6, 8e-6, 1e-6};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const GDSIILayer& l = *gds.GetLayers()[i];
    EXPECT_NEAR(l.m_Elevation, elevations[i], 1e-9);
    EXPECT_EQ(l.m_Name, names[i]);
    EXPECT_EQ(l.m_Number, i == 2 ? 1 : i + 2);
    EXPECT_NEAR(Area(l), areas[i], 1e-12);
  }
  // The model itself is untouched: no part added, the step still one body.
  std::vector<IPart*> parts;
  m.ops->GetAllParts(parts);
  EXPECT_EQ(parts.size(), 2u);
}

TEST(GDSIIGeometry3DExporter, FaceWithAHoleAndSheetsByElevation) {
  Model m;
  std::int32_t plate = m.Box(L"plate", {0, 0, 0}, {10, 10, 1});
  // The drill starts at z -1 and is 3 high, so it ends at z 2 and passes right through the plate,
  // which lies between 0 and 1.
  std::int32_t drill = testmodels::MakeCylinder(*m.geometry, L"drill", {5, 5, -1}, 2, 3);
  ASSERT_TRUE(m.ops->BooleanParts(1, plate, {drill}, false));
  // Sheets are exported whatever their material: two 1e-9 apart share a
  // layer, one 1e-7 above them gets its own.
  testmodels::MakeRectangle(*m.geometry, L"s1", {20, 0, 3}, 1, 1);
  testmodels::MakeRectangle(*m.geometry, L"s2", {22, 0, 3 + 1e-9}, 1, 1);
  testmodels::MakeRectangle(*m.geometry, L"s3", {24, 0, 3 + 1e-7}, 1, 1);
  auto gds = m.Export("unused.gds");
  ASSERT_EQ(gds.GetLayers().size(), 3u);
  const GDSIILayer& bottom = *gds.GetLayers()[0];
  ASSERT_EQ(bottom.m_Polygons.size(), 1u);
  EXPECT_EQ(bottom.m_Polygons.GetHoleCount(), 1);
  // 100 - 4 pi is about 87.43 mm^2. Polygon edges are straight and can only approximate the
  // circle, so the tolerance is wider than in the step test.
  EXPECT_NEAR(Area(bottom), (100 - M_PI * 4) * 1e-6, 1e-9);
  // s1 and s2 share the layer but stay two polygons, because a gap of 1 separates them in x.
  EXPECT_EQ(gds.GetLayers()[1]->m_Polygons.size(), 2u);
  EXPECT_EQ(gds.GetLayers()[2]->m_Polygons.size(), 1u);
}

TEST(GDSIIGeometry3DExporter, MaterialsDecideWhichPartsGo) {
  // "unknown" is not in the project's material list, and a part naming it must be left out rather
  // than treated as a conductor.
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"below", false}, {L"at", true}, {L"fr4", false}, {L"aniso", true}, {L"unknown", false}};
  for (const auto& [material, exported] : cases) {
    SCOPED_TRACE(AString(material).ToUtf8());
    Model m;
    m.Box(L"b", {0, 0, 0}, {1, 1, 1}, material);
    EXPECT_EQ(m.Export("unused.gds").GetLayers().size(), exported ? 1u : 0u);
  }
}

// Runs KLayout on a file: "layer datatype area" per polygon (area in nm^2).
std::vector<std::tuple<int, int, double>> ReadWithKLayout(const fs::path& file, const fs::path& dir) {
  std::vector<std::tuple<int, int, double>> out;
  const fs::path script = dir / "read.py";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before KLayout starts.
  std::ofstream(script) << "import pya\n"
                           "ly = pya.Layout()\n"
                           "ly.read(path)\n"
                           "top = ly.top_cell()\n"
                           "for li in ly.layer_indexes():\n"
                           "    info = ly.get_info(li)\n"
                           "    for s in top.shapes(li).each():\n"
                           "        print('polygon %d %d %d' % (info.layer, info.datatype, s.polygon.area()))\n";
  // -rd defines the variable "path" that the script reads. Standard error joins the output so that
  // a failing run can show its reason.
  const std::string command = "klayout -b -r '" + script.string() + "' -rd path='" + file.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::string text;
  char buf[512];
  while (fgets(buf, sizeof buf, pipe)) text += buf;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_EQ(pclose(pipe), 0) << text;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream w(line);
    std::string what;
    int layer = 0, datatype = 0;
    double area = 0;
    // Only complete "polygon" lines count, so warnings mixed into the output are skipped. The area
    // is read as a double because values such as 16e12 do not fit a 32-bit int.
    if (w >> what >> layer >> datatype >> area && what == "polygon") out.emplace_back(layer, datatype, area);
  }
  return out;
}

TEST(GDSIIGeometry3DExporter, WrittenFileReadsBackInKLayoutWithoutTouchingTheProject) {
  // KLayout is required here: without it on the path the test fails instead of being skipped.
  ASSERT_EQ(std::system("command -v klayout > /dev/null 2>&1"), 0) << "klayout is not installed";
  TempDir dir;
  Model m;
  m.Box(L"high", {10, 0, 5}, {1, 1, 1});
  m.Step(L"step", {0, 0, 0});
  // Taken after the model is built, so any difference after Run would come from the export itself.
  const size_t undo = m.project.GetCommandExecutor().GetUndoCount();
  const fs::path file = dir.path / "board.gds";
  auto gds = m.Export(file);
  gds.SetClock(FixedClock);
  ScopedModalDriver driver;
  // Grid rows follow the elevation order, so row 0 is Layer_2 and keeps its number. Column 1 holds
  // the layer number and column 3 the include check.
  driver.OnDialog(31002, [](CDialog& d) {
    auto* grid = static_cast<CQuorraGrid*>(d.GetDlgItem(GDSIIExportDlg::IDC_LAYER_GRID));
    grid->UserEditCell(1, 1, L"42");     // Layer_3 at elevation 1 becomes 42
    grid->UserToggleCheck(2, 3);         // Layer_1 at 5 is left out
    d.UserClick(IDOK);
  });
  ASSERT_TRUE(gds.Run()) << gds.GetLastError();
  EXPECT_EQ(m.project.GetCommandExecutor().GetUndoCount(), undo);
  auto polygons = ReadWithKLayout(file, dir.path);
  // Sorting frees the checks below from the order in which KLayout lists layers.
  std::sort(polygons.begin(), polygons.end());
  ASSERT_EQ(polygons.size(), 2u);
  // 16 mm^2 is 16e-6 m^2, and with 1e18 nm^2 to the square metre that makes 16e12.
  EXPECT_EQ(polygons[0], std::make_tuple(2, 0, 16e12));
  EXPECT_EQ(polygons[1], std::make_tuple(42, 0, 8e12));
  // No work file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);  // + read.py
}

TEST(GDSIIGeometry3DExporter, CancelWritesNothing) {
  TempDir dir;
  Model m;
  m.Box(L"b", {0, 0, 0}, {1, 1, 1});
  const fs::path file = dir.path / "kept.gds";
  // Existing content shows that a cancelled run does not even truncate the target.
  std::ofstream(file) << "old";
  auto gds = m.Export(file);
  ScopedModalDriver driver;
  driver.AnswerDialog(31002, IDCANCEL);
  EXPECT_FALSE(gds.Run());
  std::ifstream in(file);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
  EXPECT_FALSE(fs::exists(dir.path / "none.gds"));
}

TEST(GDSIIGeometry3DExporter, FailuresReportLeaveNoFileAndKeepTheOldOne) {
  TempDir dir;
  Model m;
  m.Box(L"b", {0, 0, 0}, {1, 1, 1});
  std::ofstream(dir.path / "plain") << "x";
  const fs::path existing = dir.path / "existing.gds";
  std::ofstream(existing) << "old";
  struct Case {
    fs::path path;
    const char* why;
  };
  // The cases fail at different stages: the first two when a file is created in the target's
  // folder, the third because the target is itself a folder, and the last only while writing,
  // since /dev/full opens normally but refuses data.
  const Case cases[] = {
      {dir.path / "plain" / "under-a-file.gds", "cannot create a file in its folder (Not a directory)"},
      {dir.path / "no-such-folder" / "x.gds", "cannot create a file in its folder (No such file or directory)"},
      {dir.path, "it is a folder"},
      {"/dev/full", "a write failed (No space left on device)"},  // the write's own reason
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    // Cleared for each case, so that the single box counted below belongs to this run.
    ClearShownMessageBoxes();
    auto gds = m.Export(c.path);
    ScopedModalDriver driver;
    driver.AnswerDialog(31002, IDOK);
    EXPECT_FALSE(gds.Run());
    EXPECT_EQ(gds.GetLastError(), "cannot write '" + c.path.string() + "': " + c.why);
    ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
    EXPECT_EQ(GetShownMessageBoxes()[0].type & MB_ICONERROR, MB_ICONERROR);
  }
  // Renaming a finished file over the target, or deleting the target after a failure, would have
  // replaced or removed the device.
  EXPECT_TRUE(fs::exists("/dev/full"));
  EXPECT_FALSE(fs::is_regular_file("/dev/full"));
  // A model past the +-2.147 m GDSII holds: refused, the old file stays.
  Model far;
  // 3000 mm is 3e9 nm, above the largest signed 32-bit value, 2147483647.
  far.Box(L"far", {3000, 0, 0}, {1, 1, 1});  // 3 m out
  auto gds = far.Export(existing);
  ScopedModalDriver driver;
  driver.AnswerDialog(31002, IDOK);
  EXPECT_FALSE(gds.Run());
  std::ifstream in(existing);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
  // The two entries are "plain" and "existing.gds", so none of the failed runs left a work file
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

// The design's entry runs the export in the product module's state and
// answers what the run answered.
TEST(GDSIIGeometry3DExporter, DesignEntryRunsTheExport) {
  TempDir dir;
  // Declared before the model so that it is destroyed after it and outlives the design it created.
  designtest::TestFactory factory;
  Model m;
  m.Box(L"b", {0, 0, 0}, {1, 1, 1});
  auto* design = static_cast<designtest::TestDesign*>(
      m.project.GetDesignMgr()->AddDesign(factory.CreateDesign(&m.project, L"D")));
  const LongFileName file(AString((dir.path / "d.gds").string()));
  // Read once before both calls, so the comparison at the end covers the cancelled run as well as
  // the successful one.
  AFX_MODULE_STATE* before = AfxGetModuleState();
  ScopedModalDriver driver;
  driver.AnswerDialog(31002, IDCANCEL);
  EXPECT_FALSE(design->ExportGDSII(m.geometry.get(), m.project.GetDesignMgr(), file));
  EXPECT_FALSE(fs::exists(dir.path / "d.gds"));
  driver.AnswerDialog(31002, IDOK);
  EXPECT_TRUE(design->ExportGDSII(m.geometry.get(), m.project.GetDesignMgr(), file));
  EXPECT_TRUE(fs::exists(dir.path / "d.gds"));
  EXPECT_EQ(AfxGetModuleState(), before);
}

}  // namespace
