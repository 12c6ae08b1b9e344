/*
 * Exercises the geometry helpers against a real kernel: unit names, numeric guards, block storage,
 * plane cuts, scaling, entity IDs and expression checks. Most tests that need bodies create their
 * own geometry manager, take the kernel operations from it and compare results with volumes or
 * boxes worked out by hand. Bodies made through the operations are free copies, which the test
 * discards itself. Failed assertions in the tested code do not stop it, so an AssertRecorder
 * placed before the call collects their condition texts. The expression tests share a fixture that
 * ties the kernel to an application object, whose message queue they read.
 */
#include "geomkernel/GeometryOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/appframe/QuorraApp.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/Assert.h"
#include "host/plinth/Value.h"
#include "kessel/KesselInit.h"

namespace {

TEST(GeometryOperations, UnitNamesAndFactors) {
  struct Row {
    int unit;
    const wchar_t* name;
    double mm;
  };
  // Each row is checked in three directions: code to name, name to code, and millimetres per unit
  // to name. A new unit therefore has to be added to all of the lookups consistently, and to the
  // kernel's table as well.
  const Row rows[] = {{34, L"nm", 1e-6},       {35, L"microns", 0.001}, {36, L"mm", 1},       {37, L"meters", 1000},
                      {38, L"cm", 10},         {39, L"feet", 304.8},    {40, L"inches", 25.4}, {41, L"mils", 0.0254},
                      {42, L"uin", 0.0000254}, {157, L"km", 1000000}};
  for (const Row& r : rows) {
    SCOPED_TRACE(AString(r.name).ToUtf8());
    EXPECT_EQ(GetUnitName(r.unit), AString(r.name));
    EXPECT_EQ(GetUnitFromName(r.name), r.unit);
    EXPECT_EQ(GetUnitNameFromFactor(r.mm), AString(r.name));
    // The kernel's own table agrees.
    EXPECT_EQ(MillimetresPerUnit_G(r.unit), r.mm);
  }
  // A code outside the table gets the fallback name, and so does a factor that matches no unit,
  // such as 2 below.
  EXPECT_EQ(GetUnitName(90), AString(L"DraftixUnits"));
  // The relative difference is 1e-7 / 25.4, about 4e-9, well inside the tolerance.
  EXPECT_EQ(GetUnitNameFromFactor(25.4000001), AString(L"inches"));  // within 1e-6 relative
  EXPECT_EQ(GetUnitNameFromFactor(2), AString(L"DraftixUnits"));
  AssertRecorder asserts;
  // The lookup is case-sensitive: "mm" gives 36, while "MM" is reported and answers 827.
  EXPECT_EQ(GetUnitFromName(L"MM"), 827);
  EXPECT_TRUE(asserts.Has("0"));
}

TEST(GeometryOperations, NumericGuards) {
  auto mgr = CreateGeometryManager();  // model tolerance 1e-6
  // One value for each outcome: zero goes to the positive limit, -3e-6 is too small and goes to
  // the limit with its sign kept, and 2e-5 is already beyond the limit and stays.
  double x = 0, y = -3e-6, z = 2e-5;
  ClampAwayFromZero(mgr->GetKernelOperations(), x, y, z);
  // The comparison is exact, so the limit is computed as a product here; the literal 1e-5 would
  // miss it by that last digit.
  const double limit = 10 * 1e-6;  // 10 x the tolerance (one ulp below 1e-5)
  EXPECT_EQ(x, limit);
  EXPECT_EQ(y, -limit);
  EXPECT_EQ(z, 2e-5);

  struct Tri {
    const char* name;
    CPos3D a, b, c;
    bool ok;
  };
  // Each refused row isolates one reason. The collinear points are a full unit apart, so only
  // their alignment counts against them, while the last two rows share one shape and differ in
  // size alone: a base of 7e-5 is refused and one of 7e-4 accepted.
  const Tri tris[] = {
      {"right triangle", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true},
      {"collinear", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, false},
      {"two points within 1e-10", {0, 0, 0}, {0, 0, 5e-11}, {1, 1, 0}, false},
      // Sides 5e-5, 5e-5 and 7e-5: first and third closer than 1e-4.
      {"first and third close", {0, 0, 0}, {3.5e-5, std::sqrt(5e-5 * 5e-5 - 3.5e-5 * 3.5e-5), 0}, {7e-5, 0, 0},
       false},
      {"the same shape, 10 times larger", {0, 0, 0}, {3.5e-4, std::sqrt(5e-4 * 5e-4 - 3.5e-4 * 3.5e-4), 0},
       {7e-4, 0, 0}, true},
  };
  for (const Tri& t : tris) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(IsNonDegenerateTriangle(t.a, t.b, t.c), t.ok);
  }
}

TEST(GeometryOperations, PositionsAndVertexListsInBlocks) {
  io::CBlock b(L"Pos");
  CPos3D p(1.5, -2, 1e-17);
  EXPECT_EQ(ExchangePosition(b, false, p, L"X", L"Y", L"Z"), io::k_Read);
  CPos3D q;
  EXPECT_EQ(ExchangePosition(b, true, q, L"X", L"Y", L"Z"), io::k_Read);
  EXPECT_EQ(q, p);
  // With only X stored, the read answers k_Missing but still takes X; Y and Z keep the 8 and 9
  // they held before. Callers thus supply defaults through the position they pass in.
  io::CBlock partial(L"Pos");
  partial << io::CBlock_named_value(L"X", 4.0);
  CPos3D r(7, 8, 9);
  EXPECT_EQ(ExchangePosition(partial, true, r, L"X", L"Y", L"Z"), io::k_Missing);
  EXPECT_EQ(r, CPos3D(4, 8, 9));

  // Here the coordinates are plain arguments of a function, found by their order and not by key.
  io::CBlock_func f(L"Pt");
  EXPECT_EQ(ExchangePositionArguments(f, false, p), io::k_Read);
  CPos3D s;
  EXPECT_EQ(ExchangePositionArguments(f, true, s), io::k_Read);
  EXPECT_EQ(s, p);

  const std::vector<VertexWithTolerance> verts = {{{0, 0, 0}, 1e-6}, {{1.25, -3, 0.1}, 0.5}};
  io::CBlock vb(L"Vertices");
  EXPECT_TRUE(WriteVerticesWithTolerance(verts, vb));
  ASSERT_EQ(vb.size(), 2u);
  EXPECT_EQ(vb.GetItem(0).GetName(), AString(L"TolVt"));
  // Through the text form, with a stray item and a short function.
  io::CBlock parsed;
  ASSERT_EQ(io::CBlock::Unpack(vb.Pack(), parsed), 0);
  parsed << io::CBlock_named_value(L"Stray", 1);
  // Only the first argument is given. The vertex is still appended, as (1, 0, 0), since the absent
  // coordinates read as zero.
  io::CBlock_func shortF(L"TolVt");
  shortF << 1.0;
  parsed << shortF;
  AssertRecorder asserts;
  std::vector<VertexWithTolerance> back;
  // The result stays k_Read in spite of the two odd items. They show only in the recorded
  // conditions: "0" for the stray item, then two failed lookups for the short function.
  EXPECT_EQ(ReadVerticesWithTolerance(parsed, back), io::k_Read);
  ASSERT_EQ(back.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back[i].m_Position, verts[i].m_Position);
    EXPECT_EQ(back[i].m_Tolerance, verts[i].m_Tolerance);
  }
  EXPECT_EQ(back[2].m_Position, CPos3D(1, 0, 0));
  EXPECT_EQ(asserts.Conditions(), (std::vector<std::string>{"0", "vertWithTolFuncPtr->Found()",
                                                             "vertWithTolFuncPtr->Found()"}));
}

// A free copy of a part's body moved down by `z`, so that z = elevation is the cut plane.
IBody* LoweredCopy(IGeometryManager& mgr, std::int32_t part, double elevation) {
  IKernelOperations* ops = mgr.GetKernelOperations();
  // The caller owns the copy and must discard it; the model's own body stays where it is. A failed
  // copy is passed on as null.
  IBody* copy = ops->CopyBody(mgr.GetGeometryModel(nullptr)->GetBody(part), nullptr, -1);
  if (copy) ops->TransformBody(copy, CTransf3D::Translation({0, 0, -elevation}), -1);
  return copy;
}

// Plane code 0 is z = 0 and code 1 is x = 0. The flag after it picks the side that is kept: true
// for the positive side, false for the negative one.
TEST(GeometryOperations, CutBodyWithAxisPlaneOnTheLayeredBoard) {
  auto mgr = CreateGeometryManager();
  const testmodels::CLayeredBoard board = testmodels::MakeLayeredBoard(*mgr);
  IKernelOperations* ops = mgr->GetKernelOperations();
  for (std::int32_t part : {board.substrate, board.via}) {
    const double whole = mgr->GetGeometryModel(nullptr)->GetBody(part)->GetVolume();
    ASSERT_GT(whole, 0);
    // All heights lie strictly inside the 1.6 thickness, so both halves exist at each of them.
    for (double elevation : {0.1, 0.4, 0.8, 1.2, 1.55}) {
      SCOPED_TRACE(elevation);
      IBody* body = LoweredCopy(*mgr, part, elevation);
      ASSERT_NE(body, nullptr);
      // A cut answers a new body and leaves its input whole, which is why the same body can be cut
      // twice and must be discarded along with both halves.
      IBody* upper = CutBodyWithAxisPlane(ops, body, 0, true, nullptr, nullptr, -1);
      IBody* lower = CutBodyWithAxisPlane(ops, body, 0, false, nullptr, nullptr, -1);
      ASSERT_NE(upper, nullptr);
      ASSERT_NE(lower, nullptr);
      // The halves add up to the whole; the Boolean works to the model
      // tolerance (1e-6 mm) on faces of size ~20 mm, so 1e-9 relative holds.
      EXPECT_NEAR(upper->GetVolume() + lower->GetVolume(), whole, 1e-9 * whole);
      // The volume sum would also hold if the two sides were swapped; the boxes prove which side
      // was kept.
      CPos3D lo, hi;
      ASSERT_TRUE(upper->GetBox(lo, hi));
      EXPECT_NEAR(lo.z, 0, 1e-6);
      ASSERT_TRUE(lower->GetBox(lo, hi));
      EXPECT_NEAR(hi.z, 0, 1e-6);
      // The share above the plane is the share of the height above it.
      EXPECT_NEAR(upper->GetVolume(), whole * (1.6 - elevation) / 1.6, 1e-9 * whole);
      upper->Discard();
      lower->Discard();
      body->Discard();
    }
  }
  // A body wholly on the removed side gives nothing.
  IBody* body = LoweredCopy(*mgr, board.via, -5);  // now above z = 0
  EXPECT_EQ(CutBodyWithAxisPlane(ops, body, 0, false, nullptr, nullptr, -1), nullptr);
  // Other axis planes: x = 0 through the board moved to straddle it.
  ops->TransformBody(body, CTransf3D::Translation({-10, 0, 0}), -1);
  IBody* right = CutBodyWithAxisPlane(ops, body, 1, true, nullptr, nullptr, -1);
  ASSERT_NE(right, nullptr);
  EXPECT_NEAR(right->GetVolume(), body->GetVolume() / 2, 1e-9 * body->GetVolume());
  right->Discard();

  // An unknown plane: no tool body and no cut.
  IBody* tool = nullptr;
  // Codes 3 and 7 both name no plane. The tool pointer has to stay null, so that a caller has
  // nothing to discard after a false answer.
  EXPECT_FALSE(MakeHalfSpaceToolBody(ops, body, 3, tool, true, false, -1));
  EXPECT_EQ(tool, nullptr);
  EXPECT_EQ(CutBodyWithAxisPlane(ops, body, 7, true, nullptr, nullptr, -1), nullptr);
  body->Discard();
}

TEST(GeometryOperations, ScaleBodies) {
  auto mgr = CreateGeometryManager();
  IKernelOperations* ops = mgr->GetKernelOperations();
  IBody* a = ops->MakeBox(1, 2, 3, -1);
  IBody* b = ops->MakeBox(1, 1, 1, -1);
  // Bodies are scaled in place. Doubling the lengths multiplies volumes by 8: 1 x 2 x 3 = 6
  // becomes 48, and 1 becomes 8.
  EXPECT_TRUE(ScaleBodies({a, b}, 2, ops));
  EXPECT_NEAR(a->GetVolume(), 48, 1e-9);
  EXPECT_NEAR(b->GetVolume(), 8, 1e-9);
  a->Discard();
  b->Discard();
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  // A file that cannot be opened yields no lines, which the size check in the test then catches.
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The steps build on each other: the dump and the refused transfers need the original IDs, the
// accepted transfer removes most of them, and clearing comes last.
TEST(GeometryOperations, DumpClearAndTransferIDs) {
  auto mgr = CreateGeometryManager();
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box", {0, 0, 0}, {1, 1, 1});
  IBody* body = mgr->GetGeometryModel(nullptr)->GetBody(box);

  const std::string path = ::testing::TempDir() + "kessel_dump_ids.txt";
  DumpEntityIDs(body, AString(path.c_str()));
  const std::vector<std::string> lines = Lines(path);
  // Fatal on purpose, since the lines are indexed from 0 to 4 below.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Body ID = " + std::to_string(box));
  std::vector<std::int32_t> faces, edges, vertices;
  body->GetFaceIDs(faces);
  body->GetEdgeIDs(edges);
  body->GetVertexIDs(vertices);
  // Every ID is followed by a blank, the last one too, so IDs 3 and 5 give "Face IDs = 3 5 " with
  // a trailing blank.
  auto idLine = [](const char* head, const std::vector<std::int32_t>& ids) {
    std::string s = head;
    for (std::int32_t id : ids) s += std::to_string(id) + " ";
    return s;
  };
  EXPECT_EQ(lines[1], idLine("Face IDs = ", faces));
  EXPECT_EQ(lines[2], idLine("Edge IDs = ", edges));
  EXPECT_EQ(lines[3], idLine("Vertex IDs = ", vertices));
  EXPECT_EQ(lines[4], "END OF IDS.");
  std::remove(path.c_str());
  {
    AssertRecorder asserts;
    // The directory does not exist, so the file cannot be opened; that must be reported and must
    // not end the program.
    DumpEntityIDs(body, L"/nonexistent-dir/x/ids.txt");
    EXPECT_TRUE(asserts.Has("0"));
  }

  // Transfer with other than two faces changes nothing.
  CFacePtrList all;
  body->GetFaces(all);
  CFacePtrList one;
  one.push_back(all.back());  // handed over: each list gives back its own handles
  all.pop_back();
  EXPECT_FALSE(TransferBottomFaceIDs(body, one, false));
  std::vector<std::int32_t> unchanged;
  body->GetFaceIDs(unchanged);
  EXPECT_EQ(unchanged, faces);
  // Three faces (more than a bottom and a top) are refused as well.
  CFacePtrList source;
  body->GetFaces(source);
  // The loop below takes three handles off the end of the list, so fewer faces must stop the test
  // here.
  ASSERT_GE(source.size(), 3u);
  CFacePtrList three;
  for (int i = 0; i < 3; ++i) {
    three.push_back(source.back());  // handed over, as above
    source.pop_back();
  }
  EXPECT_FALSE(TransferBottomFaceIDs(body, three, false));
  // The vector still holds the IDs of the earlier call, so equality also shows that GetFaceIDs
  // replaces the contents and does not append.
  body->GetFaceIDs(unchanged);
  EXPECT_EQ(unchanged, faces);

  // Bottom (z = 0) and top (z = 1) faces of the box.
  CFacePtrList pair;
  {
    CFacePtrList list;
    body->GetFaces(list);
    IFace* bottom = nullptr;
    IFace* top = nullptr;
    // Taken by reference, so that each swap moves the handle out and leaves null in the list. The
    // list then no longer holds the two faces that go on to the pair.
    for (IFace*& f : list) {
      CVec3D n;
      if (!f->IsPlanar(&n)) continue;
      // The side faces of the box have n.z = 0 and the two wanted ones -1 and 1, so a threshold of
      // 0.5 separates them with ample margin.
      if (n.z < -0.5) std::swap(bottom, f);
      else if (n.z > 0.5) std::swap(top, f);
    }
    ASSERT_TRUE(bottom && top);
    // The order matters: the bottom face goes first, the top second.
    pair.push_back(bottom);
    pair.push_back(top);
  }
  // Read before the transfer, which rewrites the IDs on the body.
  const std::int32_t topID = pair[1]->GetID();
  std::vector<std::int32_t> bottomEdges;
  pair[0]->GetEdgeIDs(bottomEdges);
  EXPECT_TRUE(TransferBottomFaceIDs(body, pair, false));
  std::vector<std::int32_t> nowFaces, nowEdges;
  body->GetFaceIDs(nowFaces);
  body->GetEdgeIDs(nowEdges);
  int set = 0;
  // The comparison adds 1 for each face that still has an ID. Exactly one is left, and its value
  // is the one the top face had.
  for (std::int32_t f : nowFaces) set += f != id::invalidID;
  EXPECT_EQ(set, 1);
  EXPECT_NE(std::find(nowFaces.begin(), nowFaces.end(), topID), nowFaces.end());
  // Edges may have lost their IDs, but one that still has an ID must carry one from the bottom
  // face's edges.
  for (std::int32_t e : nowEdges)
    if (e != id::invalidID) {
      EXPECT_NE(std::find(bottomEdges.begin(), bottomEdges.end(), e), bottomEdges.end());
    }

  // Called with false, this strips the faces of their IDs while the body keeps its own.
  ClearEntityIDs(body, false);
  body->GetFaceIDs(nowFaces);
  for (std::int32_t f : nowFaces) EXPECT_EQ(f, id::invalidID);
  EXPECT_EQ(body->GetID(), box);
}

class KernelExpressions : public ::testing::Test {
protected:
  // The kernel is given the fixture's application here and detached in TearDown, which runs before
  // m_App is destroyed, so it is not left pointing at a dead object.
  void SetUp() override { InitializeKessel(&m_App); }
  void TearDown() override { InitializeKessel(nullptr); }
  QuorraApp m_App;
};

TEST_F(KernelExpressions, CheckKernelExpressionAcceptsAndRefuses) {
  AString out;
  // Names are translated to the kernel's spelling: _t and _T both become t, and acos becomes
  // arccos. The whole expression is put in parentheses before the unit factor, 1000 for
  // millimetres and 1 for metres, so that the factor applies to the full sum.
  EXPECT_TRUE(CheckKernelExpression(out, 0, Units::kMillimeter, Value(L"sin(_t*2)+acos(_T)", 90), true));
  EXPECT_EQ(out, AString(L"(sin(t*2)+arccos(t))*1000"));
  EXPECT_TRUE(CheckKernelExpression(out, 1, Units::kMeter, Value(L"_u*PI+log10(_v)", 90), true));
  EXPECT_EQ(out, AString(L"(u*PI+log(v,10))*1"));
  EXPECT_TRUE(m_App.GetMessageManager()->TakeQueuedMessages().empty());

  // Two constructs the kernel cannot take: a curve using u, and dB.
  EXPECT_FALSE(CheckKernelExpression(out, 0, Units::kMillimeter, Value(L"dB(_t)+_u", 90), true));
  const std::vector<QuorraMessage> m = m_App.GetMessageManager()->TakeQueuedMessages();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].GetNumber(), 188);
  EXPECT_EQ(m[0].GetArg(0), AString(L"2"));
  EXPECT_EQ(m[1].GetNumber(), 187);
  EXPECT_EQ(m[1].GetArg(0), AString(L"dB: Function not supported."));
  EXPECT_EQ(m[2].GetArg(0), AString(L"For curve equations [u, v] are not allowed."));
  for (const QuorraMessage& q : m) {
    EXPECT_EQ(q.GetLibrary(), 7);
    EXPECT_EQ(q.GetHelpId(), -1);
  }
  // Without the report flag nothing is posted.
  EXPECT_FALSE(CheckKernelExpression(out, 1, Units::kMillimeter, Value(L"_t", 90), false));
  EXPECT_TRUE(m_App.GetMessageManager()->TakeQueuedMessages().empty());
}

}  // namespace
