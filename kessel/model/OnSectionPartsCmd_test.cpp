// A 3-D model turned into a 2-D one by the section command on the real
// kernel: solids cut in each plane, sheets kept or deleted, "About Z" mode,
// relative coordinate systems brought along, undo and redo.
#include "kessel/model/OnSectionPartsCmd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "geomkernel/OperationParameters.h"
#include "host/appframe/QuorraApp.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/Assert.h"
#include "kessel/KesselInit.h"
#include "kessel/model/Create2DDesignParameters.h"
#include "kessel/model/testing/ModelTestSupport.h"

namespace {

using modeltest::ModelDesign;
using modeltest::Shape;

class Section : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    design = static_cast<ModelDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Board2D")));
    ASSERT_NE(design, nullptr);
    instance = design->AddInstance(design->CreateDesignInstance(L"Board2D"));
  }
  void TearDown() override { InitializeKessel(nullptr); }
  IGeometryManager& G() { return *design->geometry; }
  // Runs the section as the 3-D to 2-D paste does, the model already pasted.
  void Run(const AString& cs, int section, int mode, const IGeometryManager* source = nullptr) {
    params.SetCoordinateSystem(cs);
    params.SetSectionPlane(section);
    params.SetTargetDesignPlane(mode);
    IUndoManager* before = modeltest::CurrentUndoManager(G());
    EXPECT_TRUE(design->Paste3DDesignDataInto2D(instance, modeltest::EmptyModelBlock(), params, source ? source : &G()));
    EXPECT_EQ(modeltest::CurrentUndoManager(G()), before);
    EXPECT_EQ(design->geometryMode, mode);
  }
  IPart* Part(const wchar_t* name) { return G().GetPartCollection()->FindPartByName(name); }
  // The extent of a part's box along an axis (0 x, 1 y, 2 z).
  static double Extent(IPart* p, int axis, bool max) {
    CPos3D lo, hi;
    EXPECT_TRUE(p->GetBody()->GetBox(lo, hi));
    const CPos3D& c = max ? hi : lo;
    return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
  }

  QuorraApp app;
  modeltest::ModelFactory factory;
  QuorraProject project{L"Section"};
  ModelDesign* design = nullptr;
  DesignInstanceBase* instance = nullptr;
  CCreate2DDesignParameters params;
};

// A solid cut in each plane, for both design planes: one sheet of the cut's
// area [mm^2] under the solid's name, lying in the design's plane, turned
// the way the plane's rotations turn it (the box tells their signs: about X
// by -90 degrees takes z to y, by +90 to -y).
TEST_F(Section, SolidCutInEachPlaneLiesInTheDesignPlane) {
  struct Case {
    const char* what;
    int section, mode;
    CPos3D corner;
    CVec3D size;
    double area;
    int normalAxis;  // the design plane's normal: z for XY, y for "About Z"
    CPos3D lo, hi;   // the sheet's box
  };
  const Case cases[] = {
      {"XY into XY", 0, 0, {0, 0, -1}, {2, 3, 2}, 6, 2, {0, 0, 0}, {2, 3, 0}},
      // About Y by 90, then about Z by 90: y -> -x, z -> y.
      {"YZ into XY", 1, 0, {-1, 0, 0}, {2, 3, 4}, 12, 2, {-3, 0, 0}, {0, 4, 0}},
      // About X by -90: z -> y.
      {"ZX into XY", 2, 0, {0, -1, 0}, {2, 2, 5}, 10, 2, {0, 0, 0}, {2, 5, 0}},
      // About X by 90: y -> z.
      {"XY about Z", 0, 2, {1, 1, -1}, {2, 3, 2}, 6, 1, {1, 0, 1}, {3, 0, 4}},
      // About Z by -90: y -> x.
      {"YZ about Z", 1, 2, {-1, 1, 0}, {2, 3, 4}, 12, 1, {1, 0, 0}, {4, 0, 4}},
      {"ZX about Z", 2, 2, {1, -1, 0}, {2, 2, 5}, 10, 1, {1, 0, 0}, {3, 0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (IPart* p : [&] { std::vector<IPart*> v; G().GetPartCollection()->GetAllParts(v); return v; }())
      G().GetOperationsManager()->DeletePart(p->GetID());
    const std::int32_t solid = testmodels::MakeBox(G(), L"Solid", c.corner, c.size);
    Run(L"Global", c.section, c.mode);
    const auto shapes = modeltest::Shapes(G());
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes.count(solid), 0u) << "the solid is gone";
    IPart* sheet = Part(L"Solid");
    ASSERT_NE(sheet, nullptr) << "the section takes the solid's name";
    EXPECT_EQ(sheet->GetBody()->GetBodyKind(), k_SheetBody);
    EXPECT_NEAR(sheet->GetBody()->GetArea(), c.area, 1e-9 * c.area);
    EXPECT_NEAR(Extent(sheet, c.normalAxis, false), 0.0, 1e-9);
    EXPECT_NEAR(Extent(sheet, c.normalAxis, true), 0.0, 1e-9);
    CPos3D lo, hi;
    ASSERT_TRUE(sheet->GetBody()->GetBox(lo, hi));
    for (const auto& [got, want] : {std::pair{lo, c.lo}, std::pair{hi, c.hi}}) {
      EXPECT_NEAR(got.x, want.x, 1e-6);
      EXPECT_NEAR(got.y, want.y, 1e-6);
      EXPECT_NEAR(got.z, want.z, 1e-6);
    }
  }
}

// Sheets stay only when they lie in the section plane (within 1e-10), and
// keep their IDs; wires, parts without a section and tilted sheets go.
TEST_F(Section, WhatStaysAndWhatGoes) {
  const std::int32_t on = testmodels::MakeRectangle(G(), L"On", {0, 0, 0}, 2, 3);
  const std::int32_t near = testmodels::MakeRectangle(G(), L"Near", {5, 0, 1e-10}, 1, 1);
  testmodels::MakeRectangle(G(), L"Off", {8, 0, 2e-10}, 1, 1);
  testmodels::MakePolyline(G(), L"Wire", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  testmodels::MakeBox(G(), L"Above", {0, 0, 1}, {1, 1, 1});
  G().GetOperationsManager()->CreateRectangle(L"Upright", 0, {0, 0, 0}, 1, 1);  // in x = 0
  Run(L"Global", 0, 0);
  const auto shapes = modeltest::Shapes(G());
  EXPECT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes.count(on), 1u);
  EXPECT_EQ(shapes.count(near), 1u);
  for (const wchar_t* gone : {L"Off", L"Wire", L"Above", L"Upright"}) EXPECT_EQ(Part(gone), nullptr);
}

// "About Z" with the ZX plane: nothing turns, the region loses its padding
// towards -X, and a part across X = 0 is split there, both halves kept.
TEST_F(Section, AboutZKeepsTheRightHalfPlaneOnly) {
  testmodels::MakeBox(G(), L"Across", {-1, -1, 0}, {3, 2, 1});
  CRegionParameters reg(&G(), Units::kMillimeter);
  const Value one(L"1mm", 90);
  reg.SetPaddings(1, one, 1, one, 1, one, 1, one, 1, one, 1, one);
  const std::int32_t region = G().GetOperationsManager()->CreateRegion(reg);
  ASSERT_NE(region, id::invalidID);
  AssertRecorder asserts;
  Run(L"Global", 2, 2);
  EXPECT_EQ(asserts.Count(), 0u);
  // The region now starts at the model's -X end (x = -1 of the box), no padding.
  IPart* r = G().GetOperationsManager()->GetPart(region);
  ASSERT_NE(r, nullptr);
  std::vector<IOperation*> history;
  r->GetOperationHistory(history);
  ASSERT_EQ(history.size(), 1u);
  io::CBlock stored;
  ASSERT_TRUE(history[0]->GetParameters(stored));
  CRegionParameters back(nullptr, Units::kMillimeter);
  ASSERT_GE(back.Read(stored), 0);
  int t[6];
  Value p[6];
  back.GetPaddings(t[0], p[0], t[1], p[1], t[2], p[2], t[3], p[3], t[4], p[4], t[5], p[5]);
  EXPECT_EQ(p[1].GetValue(), 0.0) << "-X";
  EXPECT_GT(p[0].GetValue(), 0.0) << "+X";
  // The section (y = 0, x from -1 to 2, z from 0 to 1) split at x = 0: 1 + 2.
  std::vector<double> areas;
  for (const auto& [id, s] : modeltest::Shapes(G()))
    if (id != region) areas.push_back(s.size);
  std::sort(areas.begin(), areas.end());
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_NEAR(areas[0], 1.0, 1e-9);
  EXPECT_NEAR(areas[1], 2.0, 1e-9);
}

// A relative system defined in another one: both come into the target,
// outermost first, with numbers; the results move into the global system.
TEST_F(Section, RelativeSystemsAreBroughtAlongAndResultsMoveToGlobal) {
  auto source = CreateGeometryManager();
  IGeomOperationsManager* sops = source->GetOperationsManager();
  auto makeCS = [&](const wchar_t* name, const wchar_t* z, ICoordinateSystem* in) {
    CRelativeCSParameters cs(source.get(), Units::kMillimeter);
    cs.SetOrigin(Value(L"0mm", 90), Value(L"0mm", 90), Value(z, 90));
    cs.SetXAxis(Value(L"1mm", 90), Value(L"0mm", 90), Value(L"0mm", 90));
    cs.SetYAxis(Value(L"0mm", 90), Value(L"1mm", 90), Value(L"0mm", 90));
    source->SetWorkingCoordinateSystem(in);
    const std::int32_t id = sops->CreateRelativeCS(cs);
    source->SetWorkingCoordinateSystem(source->GetGlobalCoordinateSystem());
    ICoordinateSystem* made = sops->GetCoordinateSystem(id);
    EXPECT_NE(made, nullptr);
    if (made) made->SetName(name);
    return made;
  };
  ICoordinateSystem* outer = makeCS(L"CS1", L"5mm", source->GetGlobalCoordinateSystem());
  makeCS(L"CS2", L"0.5mm*2", outer);  // 1 mm above CS1, as an expression

  // The target model (already pasted): a box across z = 6.
  testmodels::MakeBox(G(), L"Box", {0, 0, 5.5}, {2, 3, 1});
  Run(L"CS2", 0, 0, source.get());
  EXPECT_NE(G().GetCoordinateSystemID(L"CS1"), id::invalidID);
  EXPECT_NE(G().GetCoordinateSystemID(L"CS2"), id::invalidID);
  // CS2 came with a number, not the source's expression.
  ICoordinateSystem* cs2 = G().GetCoordinateSystem(G().GetCoordinateSystemID(L"CS2"));
  ASSERT_NE(cs2, nullptr);
  io::CBlock stored;
  ASSERT_TRUE(cs2->GetOperation() && cs2->GetOperation()->GetParameters(stored));
  AString originZ;
  ASSERT_NE(stored.FindNamedValue(L"OriginZ"), nullptr);
  stored.FindNamedValue(L"OriginZ")->GetValue().GetString(originZ);
  EXPECT_EQ(originZ.Find(L"*"), -1) << originZ.ToUtf8();
  EXPECT_NEAR(cs2->GetTransform().GetTranslation().z, 6.0, 1e-12);
  IPart* sheet = Part(L"Box");
  ASSERT_NE(sheet, nullptr);
  EXPECT_NEAR(sheet->GetBody()->GetArea(), 6.0, 1e-9);
  EXPECT_NEAR(Extent(sheet, 2, false), 0.0, 1e-9) << "moved from z = 6 to z = 0";
  // Outermost first: CS1 was made before CS2, which refers to it.
  const auto names = [&] {
    std::vector<ICoordinateSystem*> all;
    G().GetCoordinateSystems(all);
    std::vector<AString> out;
    for (ICoordinateSystem* cs : all) out.push_back(cs->GetName());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<AString>{L"Global", L"CS1", L"CS2"}));
  EXPECT_EQ(cs2->GetReferenceCS(), G().GetCoordinateSystem(G().GetCoordinateSystemID(L"CS1")));

  // A second section into the same model reuses both systems.
  const std::int32_t cs1ID = G().GetCoordinateSystemID(L"CS1");
  testmodels::MakeBox(G(), L"Box2", {0, 0, 5.0}, {1, 1, 2});
  Run(L"CS2", 0, 0, source.get());
  EXPECT_EQ(names(), (std::vector<AString>{L"Global", L"CS1", L"CS2"}));
  EXPECT_EQ(G().GetCoordinateSystemID(L"CS1"), cs1ID);
  ASSERT_NE(Part(L"Box2"), nullptr);
  EXPECT_NEAR(Part(L"Box2")->GetBody()->GetArea(), 1.0, 1e-9);
}

TEST_F(Section, UndoAndRedoThroughTheExecutor) {
  testmodels::MakeBox(G(), L"Solid", {0, 0, -1}, {2, 3, 2});
  testmodels::MakeRectangle(G(), L"Sheet", {3, 0, 0}, 1, 1);
  const auto before = modeltest::Shapes(G());
  Run(L"Global", 0, 0);
  const auto after = modeltest::Shapes(G());
  ASSERT_NE(after, before);
  const std::vector<AString> lines = project.GetCommandExecutor().GetScriptRecorder().GetTexts();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().Find(L"Section"), -1) << lines.back().ToUtf8();
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(project.Undo());
    EXPECT_EQ(modeltest::Shapes(G()), before);
    ASSERT_TRUE(project.Redo());
    EXPECT_EQ(modeltest::Shapes(G()), after);
  }
}

// The stored and script form "Parameters".
TEST(CCreate2DDesignParameters, PlaneTextsAndTheBlock) {
  struct Case {
    const wchar_t* text;
    int plane;
  };
  for (const Case& c : {Case{L"zx", 2}, {L"ZX", 2}, {L"yZ", 1}, {L"xy", 0}, {L"", 0}, {L"About Z", 0}}) {
    SCOPED_TRACE(AString(c.text).ToUtf8());
    EXPECT_EQ(CCreate2DDesignParameters::GetPlaneFromString(c.text), c.plane);
  }
  EXPECT_EQ(CCreate2DDesignParameters::GetPlaneString(7), AString(L"XY"));
  EXPECT_EQ(CCreate2DDesignParameters::GetPlaneString(1), AString(L"YZ"));

  CCreate2DDesignParameters p;
  p.SetCoordinateSystem(L"CS2");
  p.SetSectionPlane(7);
  p.SetTargetDesignPlane(2);
  io::CBlock b(p.GetItemName());
  p.Write(b);
  EXPECT_EQ(b.GetName(), AString(L"Parameters"));
  ASSERT_NE(b.FindNamedValue(L"SectionPlane"), nullptr);
  AString text;
  b.FindNamedValue(L"SectionPlane")->GetValue().GetString(text);
  EXPECT_EQ(text, AString(L"XY")) << "a plane of 7 is written as XY";

  // A block without "2DGeometryMode" reads and keeps the mode.
  io::CBlock older(L"Parameters");
  older << io::CBlock_named_value(L"CoordinateSystem", L"Global") << io::CBlock_named_value(L"SectionPlane", L"zx");
  CCreate2DDesignParameters q;
  q.SetTargetDesignPlane(2);
  EXPECT_EQ(q.Read(older), io::k_Read);
  EXPECT_EQ(q.GetSectionPlane(), 2);
  EXPECT_EQ(q.GetTargetDesignPlane(), 2);
  EXPECT_EQ(q.GetCoordinateSystem(), AString(L"Global"));
  // What was written reads back as it was.
  CCreate2DDesignParameters r;
  EXPECT_EQ(r.Read(b), io::k_Read);
  EXPECT_EQ(r.GetCoordinateSystem(), AString(L"CS2"));
  EXPECT_EQ(r.GetSectionPlane(), 0);
  EXPECT_EQ(r.GetTargetDesignPlane(), 2);
}

// A damaged "Parameters" block (a stored project or a script argument) is
// refused with its read error and leaves the parameters exactly as they were;
// no damage crashes the reader.
TEST(CCreate2DDesignParameters, DamagedBlocksAreRefusedAndChangeNothing) {
  const auto set = [](CCreate2DDesignParameters& p) {
    p.SetCoordinateSystem(L"Kept");
    p.SetSectionPlane(1);
    p.SetTargetDesignPlane(2);
  };
  const auto unchanged = [](const CCreate2DDesignParameters& p) {
    return p.GetCoordinateSystem() == AString(L"Kept") && p.GetSectionPlane() == 1 && p.GetTargetDesignPlane() == 2;
  };
  using NV = io::CBlock_named_value;
  struct Case {
    const char* what;
    std::function<io::CBlock()> make;
  };
  const std::vector<Case> cases = {
      {"empty block", [] { return io::CBlock(L"Parameters"); }},
      {"no coordinate system", [] {
         io::CBlock b(L"Parameters");
         b << NV(L"SectionPlane", L"ZX") << NV(L"2DGeometryMode", L"XY");
         return b;
       }},
      {"no section plane", [] {
         io::CBlock b(L"Parameters");
         b << NV(L"CoordinateSystem", L"Global") << NV(L"2DGeometryMode", L"XY");
         return b;
       }},
      {"section plane is a block", [] {
         io::CBlock b(L"Parameters");
         b << NV(L"CoordinateSystem", L"Global");
         io::CBlock inner(L"SectionPlane");
         inner << NV(L"SectionPlane", L"ZX");
         b << std::move(inner);
         return b;
       }},
      {"coordinate system is a block", [] {
         io::CBlock b(L"Parameters");
         b << io::CBlock(L"CoordinateSystem") << NV(L"SectionPlane", L"ZX");
         return b;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCreate2DDesignParameters p;
    set(p);
    io::CBlock b = c.make();
    EXPECT_NE(p.Read(b), io::k_Read);
    EXPECT_NE(p.GetLastReadError(), io::k_Read);
    EXPECT_TRUE(unchanged(p));
  }

  // A damaged mode alone is no error: the mode is kept, the rest is read.
  {
    CCreate2DDesignParameters p;
    set(p);
    io::CBlock b(L"Parameters");
    b << NV(L"CoordinateSystem", L"CS1") << NV(L"SectionPlane", L"zx") << io::CBlock(L"2DGeometryMode");
    EXPECT_EQ(p.Read(b), io::k_Read);
    EXPECT_EQ(p.GetCoordinateSystem(), AString(L"CS1"));
    EXPECT_EQ(p.GetSectionPlane(), 2);
    EXPECT_EQ(p.GetTargetDesignPlane(), 2);
  }

  // Every one-byte damage and every cut of the packed text: the text reader
  // refuses it, or the parameters read it whole, or they refuse it and keep
  // what they had. A good read after a refused one still works.
  CCreate2DDesignParameters good;
  good.SetCoordinateSystem(L"RelativeCS1");
  good.SetSectionPlane(2);
  good.SetTargetDesignPlane(2);
  io::CBlock written(good.GetItemName());
  ASSERT_TRUE(good.Write(written));
  const std::string packed = written.Pack().ToUtf8();
  std::vector<std::string> damaged;
  for (size_t i = 0; i < packed.size(); ++i) {
    damaged.push_back(packed.substr(0, i));
    for (char bad : {'\0', '(', ')', '\'', '=', 'x', '\xff'}) {
      std::string d = packed;
      d[i] = bad;
      damaged.push_back(d);
    }
  }
  int refusedByText = 0, refusedByParameters = 0;
  for (const std::string& d : damaged) {
    io::CBlock b;
    if (io::CBlock::Unpack(AString(d.c_str()), b) != io::k_Read) {
      ++refusedByText;
      continue;
    }
    CCreate2DDesignParameters p;
    set(p);
    if (p.Read(b) != io::k_Read) {
      ++refusedByParameters;
      EXPECT_TRUE(unchanged(p)) << d;
    }
  }
  EXPECT_GT(refusedByText, 0);
  EXPECT_GT(refusedByParameters, 0);
  CCreate2DDesignParameters again;
  set(again);
  EXPECT_EQ(again.Read(written), io::k_Read);
  EXPECT_EQ(again.GetCoordinateSystem(), AString(L"RelativeCS1"));
  EXPECT_EQ(again.GetSectionPlane(), 2);
}

}  // namespace
