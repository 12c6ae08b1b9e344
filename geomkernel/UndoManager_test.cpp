/*
 * Runs real kernel operations as commands and checks that undo and redo bring the model back
 * exactly, entity IDs included. Print() turns the model into a comparable map, and Run() installs
 * a CUndoManager, points it at a new command and lets the executor run it; the tests compare
 * prints taken before and after. The last two tests use the adapter without a geometry manager, to
 * check its handling of a missing command and its forwarding.
 */
#include "geomkernel/UndoManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "geomkernel/OperationParameters.h"
#include "host/appframe/QuorraApp.h"
#include "host/kernel/GeometryCommandInfo.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/Assert.h"
#include "host/viewkit/CommandExecutor.h"
#include "kessel/KesselInit.h"

namespace {

// Everything undo must bring back, per part: name, volume, area, face count
// and every entity ID in the kernel's order.
struct PartPrint {
  AString name;
  double volume = 0, area = 0;
  std::vector<std::int32_t> faces, edges, vertices;
  std::vector<std::int32_t> loops, coedges;
  // Compares the doubles without tolerance and the ID lists in order, so undo must restore
  // identical numbers and not just close ones.
  friend bool operator==(const PartPrint&, const PartPrint&) = default;
};
using ModelPrint = std::map<std::int32_t, PartPrint>;

// Collects the state of all parts, keyed by part ID, and checks on the way that body and part
// share one ID and that each face ID can be looked up in the model.
ModelPrint Print(IGeometryManager& mgr) {
  ModelPrint out;
  std::vector<IPart*> parts;
  mgr.GetPartCollection()->GetAllParts(parts);
  for (IPart* p : parts) {
    // Creates the entry before the body is looked at, so a part without a body still counts, with
    // zero sizes and empty lists.
    PartPrint& pp = out[p->GetID()];
    pp.name = p->GetName();
    IBody* b = p->GetBody();
    if (!b) continue;
    EXPECT_EQ(b->GetID(), p->GetID());
    pp.volume = b->GetVolume();
    pp.area = b->GetArea();
    b->GetFaceIDs(pp.faces);
    b->GetEdgeIDs(pp.edges);
    b->GetVertexIDs(pp.vertices);
    IGeometryModel* model = mgr.GetGeometryModel(nullptr);
    for (std::int32_t f : pp.faces) {
      KernelRef_T<IFace> face = model->GetFace(f);
      EXPECT_FALSE(face.IsNull());  // every ID is found in the model
      std::vector<ILoop*> loops;
      face->GetLoops(loops);
      for (ILoop* l : loops) {
        pp.loops.push_back(l->GetID());
        std::vector<ICoEdge*> coedges;
        l->GetCoedges(coedges);
        for (ICoEdge* c : coedges) {
          pp.coedges.push_back(c->GetID());
          // Loops and coedges arrive as raw pointers and are released by hand, each coedge before
          // its loop; the face is held by a KernelRef_T instead.
          c->Release();
        }
        l->Release();
      }
    }
  }
  return out;
}

// A command whose work is a function of the test.
class KernelCmd : public QuorraCommand {
public:
  explicit KernelCmd(std::function<bool()> work) : QuorraCommand(nullptr, nullptr, AString(L"Model")), m_Work(std::move(work)) {}
  // The function's answer becomes the command's, so a false from a test's lambda makes the command
  // fail.
  bool DoIt() override { return m_Work(); }
  AString GetScriptCommand() const override { return L"EditModel"; }

private:
  std::function<bool()> m_Work;
};

// Fixture with a manager that posts to the application's message queue and an executor that holds
// the command history.
class KernelUndo : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&m_App);
    m_Mgr = CreateGeometryManager();
    m_Mgr->SetMessageManager(m_App.GetMessageManager());
  }
  void TearDown() override { InitializeKessel(nullptr); }

  // Runs `work` as one command with the adapter installed, as the design
  // commands do; answers what the executor answered.
  bool Run(std::function<bool()> work) {
    // The adapter lives on the stack, so the previous undo manager must be put back before Run
    // returns, or the manager would keep a pointer to a dead object.
    CUndoManager adapter;
    IUndoManager* previous = m_Mgr->SetUndoManager(&adapter);
    auto cmd = std::make_unique<KernelCmd>(std::move(work));
    // Both raw pointers are taken before the move, since cmd is empty once the executor owns the
    // command.
    adapter.SetCommand(cmd.get());
    m_Last = cmd.get();
    const bool ok = m_Ex.Execute(std::move(cmd));
    // SetUndoManager answers the manager it replaces; getting the adapter back shows that nothing
    // swapped it while the command ran.
    EXPECT_EQ(m_Mgr->SetUndoManager(previous), &adapter);
    return ok;
  }

  QuorraApp m_App;
  std::unique_ptr<IGeometryManager> m_Mgr;
  // Declared after the manager, so the history and its steps are destroyed before the manager they
  // refer to.
  QuorraCommandExecutor m_Ex;
  // Not owned: the executor has the command, and the tests use this to look at the steps and
  // records it collected.
  QuorraCommand* m_Last = nullptr;
};

TEST_F(KernelUndo, TranslateSplitAndSweepUndoAndRedoOnRealBodies) {
  IGeomOperationsManager* ops = m_Mgr->GetOperationsManager();
  // The models are made outside Run, so they belong to the starting state and undo does not remove
  // them. The box to be cut spans x from -2 to 2, so the YZ plane halves its volume of 4.
  const std::int32_t moved = testmodels::MakeBox(*m_Mgr, L"Moved", {0, 0, 0}, {1, 2, 3});
  const std::int32_t cut = testmodels::MakeBox(*m_Mgr, L"Cut", {-2, 5, 0}, {4, 1, 1});
  const std::int32_t sheet = testmodels::MakeRectangle(*m_Mgr, L"Sheet", {5, 5, 0}, 2, 3);
  const ModelPrint before = Print(*m_Mgr);

  ASSERT_TRUE(Run([&] {
    CTranslateParameters t(m_Mgr.get(), Units::kMillimeter, moved);
    t.SetTranslateVectorX(Value(L"1.5", Units::kMillimeter));
    t.SetTranslateVectorY(Value(L"0", Units::kMillimeter));
    t.SetTranslateVectorZ(Value(L"2", Units::kMillimeter));
    CSplitToParameters s(m_Mgr.get(), cut);
    s.SetSplitPlane(ICoordinateSystem::YZ);
    s.SetWhichSide(CSplitToParameters::kBoth);
    CVectorSweepParameters w(m_Mgr.get(), Units::kMillimeter, sheet);
    w.SetSweepVectorX(Value(L"0", Units::kMillimeter));
    w.SetSweepVectorY(Value(L"0", Units::kMillimeter));
    w.SetSweepVectorZ(Value(L"4", Units::kMillimeter));
    w.SetDraftAngle(Value(L"0deg", Units::kDegree));
    // All three objects are validated before the first operation, so a bad parameter fails the
    // command while the model is still untouched.
    return t.Validate() && s.Validate() && w.Validate() && ops->Translate(t) && ops->Split({cut}, s) &&
           ops->SweepAlongVector(w);
  }));
  const ModelPrint after = Print(*m_Mgr);
  ASSERT_EQ(after.size(), before.size() + 1);  // the split made a second part
  EXPECT_NEAR(after.at(sheet).volume, 2 * 3 * 4, 1e-9);
  EXPECT_EQ(after.at(sheet).faces.size(), 6u);
  // The new part is found as the one ID that the earlier print lacks, so the test does not depend
  // on which number the kernel picks.
  std::int32_t piece = id::invalidID;
  for (const auto& [id, pp] : after)
    if (!before.count(id)) piece = id;
  ASSERT_NE(piece, id::invalidID);
  // The two halves of the cut box [volume 4] on either side of x = 0.
  EXPECT_NEAR(after.at(cut).volume, 2, 1e-9);
  EXPECT_NEAR(after.at(piece).volume, 2, 1e-9);
  EXPECT_EQ(after.at(moved).faces, before.at(moved).faces);  // a move keeps every ID
  EXPECT_NE(after, before);

  // One change record for the three operations.
  auto* info = dynamic_cast<IGeometryQuorraCommandInfo*>(m_Last->GetInfo(IGeometryQuorraCommandInfo::k_InfoNumber));
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->HasGeometryChanged());
  EXPECT_EQ(info->GetNewBodyIDs().size(), 1u);
  // The IDs appear in the order the operations ran: translate, split, sweep.
  EXPECT_EQ(info->GetChangedBodyIDs(), (std::vector<int>{moved, cut, sheet}));
  EXPECT_TRUE(info->GetRemovedBodyIDs().empty());

  // Repeating the cycle shows up errors that build up, such as a lost ID or a rounding drift,
  // because each print must match exactly.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(m_Ex.Undo());
    EXPECT_EQ(Print(*m_Mgr), before);
    ASSERT_TRUE(m_Ex.Redo());
    EXPECT_EQ(Print(*m_Mgr), after);
  }
  // A later command stays undoable on top of the redone state.
  ASSERT_TRUE(Run([&] { return ops->DeletePart(sheet); }));
  EXPECT_EQ(Print(*m_Mgr).count(sheet), 0u);
  ASSERT_TRUE(m_Ex.Undo());
  EXPECT_EQ(Print(*m_Mgr), after);
  // The first undo took back the deletion; this one takes back the three operations together, as
  // they were one command.
  ASSERT_TRUE(m_Ex.Undo());
  EXPECT_EQ(Print(*m_Mgr), before);
  EXPECT_TRUE(m_App.GetMessageManager()->GetQueuedMessages().empty());
}

// Passes a parameter object of each remaining kind to its operation, then checks the results by
// box, volume and transform.
TEST_F(KernelUndo, EveryOperationRunsFromItsParameterObject) {
  IGeomOperationsManager* ops = m_Mgr->GetOperationsManager();
  const std::int32_t box = testmodels::MakeBox(*m_Mgr, L"Box", {0, 0, 0}, {4, 2, 1});
  const ModelPrint before = Print(*m_Mgr);
  // Filled inside the command and used after it; starting as invalid lets the lambda answer false
  // when any of the three creations fails.
  std::int32_t region = id::invalidID, clone = id::invalidID, cs = id::invalidID;
  ASSERT_TRUE(Run([&] {
    CRotateParameters rot(m_Mgr.get(), Units::kMillimeter, box);
    rot.SetRotateAxis(2);
    rot.SetAngle(Value(L"90deg", Units::kDegree));
    CCloneToParameters cl(m_Mgr.get(), box);
    CRegionParameters reg(m_Mgr.get(), Units::kMillimeter);
    const Value pct(L"50", Units::kNoUnits), mm(L"1", Units::kMillimeter);
    reg.SetPaddings(0, pct, 0, pct, 1, mm, 1, mm, 2, Value(L"3", Units::kMillimeter), 2, Value(L"-3", Units::kMillimeter));
    CRelativeCSParameters rel(m_Mgr.get(), Units::kMillimeter);
    rel.SetOrigin(Value(L"1", Units::kMillimeter), Value(L"0", Units::kMillimeter), Value(L"0", Units::kMillimeter));
    rel.SetXAxis(Value(L"0", Units::kMillimeter), Value(L"1", Units::kMillimeter), Value(L"0", Units::kMillimeter));
    rel.SetYAxis(Value(L"-1", Units::kMillimeter), Value(L"0", Units::kMillimeter), Value(L"0", Units::kMillimeter));
    if (!(rot.Validate() && cl.Validate() && reg.Validate() && rel.Validate())) return false;
    if (!ops->Rotate(rot)) return false;
    clone = ops->Clone(cl);
    cs = ops->CreateRelativeCS(rel);
    // Runs after the rotation, so percentages apply to the turned box: its width of 2 in x gives 1
    // on each side, from -3 to 1.
    region = ops->CreateRegion(reg);
    return clone != id::invalidID && cs != id::invalidID && region != id::invalidID;
  }));
  IGeometryModel* model = m_Mgr->GetGeometryModel(nullptr);
  CPos3D lo, hi;
  // Rotated a quarter turn about z: 4 x 2 becomes 2 x 4, x in [-2, 0].
  ASSERT_TRUE(model->GetBody(box)->GetBox(lo, hi));
  EXPECT_NEAR(lo.x, -2, 1e-9);
  EXPECT_NEAR(hi.y, 4, 1e-9);
  EXPECT_NEAR(model->GetBody(clone)->GetVolume(), 8, 1e-9);
  CTransf3D t;
  ASSERT_TRUE(model->GetCoordinateSystemTransform(cs, t));
  EXPECT_EQ(t.Transform({0, 0, 0}), CPos3D(1, 0, 0));
  // Region: x by 50 % of 2 each side, y by 1 mm each side, z from -3 to 3.
  ASSERT_TRUE(model->GetBody(region)->GetBox(lo, hi));
  EXPECT_NEAR(lo.x, -3, 1e-9);
  EXPECT_NEAR(hi.x, 1, 1e-9);
  EXPECT_NEAR(lo.y, -1, 1e-9);
  EXPECT_NEAR(hi.y, 5, 1e-9);
  EXPECT_NEAR(lo.z, -3, 1e-9);
  EXPECT_NEAR(hi.z, 3, 1e-9);
  const ModelPrint after = Print(*m_Mgr);

  ASSERT_TRUE(m_Ex.Undo());
  EXPECT_EQ(Print(*m_Mgr), before);
  // Coordinate systems are not part of the print, so their removal and return are checked
  // separately.
  EXPECT_EQ(m_Mgr->GetCoordinateSystem(cs), nullptr);
  ASSERT_TRUE(m_Ex.Redo());
  EXPECT_EQ(Print(*m_Mgr), after);
  EXPECT_NE(m_Mgr->GetCoordinateSystem(cs), nullptr);

  // The section, from its parameter object, through the middle of the clone.
  CSectionToParameters mid(m_Mgr.get(), clone, ICoordinateSystem::ZX);
  const std::int32_t sheet = ops->Section(mid);
  ASSERT_NE(sheet, id::invalidID);
  EXPECT_EQ(model->GetBody(sheet)->GetBodyKind(), k_SheetBody);
}

TEST_F(KernelUndo, IDsSetInPlaceAndBatchesAreSteps) {
  const std::int32_t box = testmodels::MakeBox(*m_Mgr, L"Box", {0, 0, 0}, {1, 1, 1});
  const ModelPrint before = Print(*m_Mgr);
  IBody* body = m_Mgr->GetGeometryModel(nullptr)->GetBody(box);
  ASSERT_TRUE(Run([&] {
    // Brackets the ID change, the move and the renaming, so that they arrive at the command as a
    // single delta state.
    m_Mgr->BeginOperation(-1, true);
    std::vector<IFace*> faces;
    body->GetFaces(faces);
    dynamic_cast<IEditableFace*>(faces[0])->SetID(9000);
    // Each face from GetFaces is released once, after the last use of the list.
    for (IFace* f : faces) dynamic_cast<IEditableFace*>(f)->Release();
    m_Mgr->GetOperationsManager()->TranslatePart(box, {0, 0, 1});
    m_Mgr->GetPartCollection()->GetPart(box)->SetName(L"Renamed");
    m_Mgr->EndOperation();
    return true;
  }));
  EXPECT_EQ(m_Last->GetNumDeltaStates(), 1u);  // one batch, one step
  const ModelPrint after = Print(*m_Mgr);
  EXPECT_EQ(after.at(box).faces[0], 9000);
  EXPECT_EQ(after.at(box).name, AString(L"Renamed"));
  ASSERT_TRUE(m_Ex.Undo());
  EXPECT_EQ(Print(*m_Mgr), before);
  // Undo must restore the body in place, because callers may hold its pointer across the undo, as
  // this test does.
  EXPECT_EQ(m_Mgr->GetGeometryModel(nullptr)->GetBody(box), body);  // the same body object
  ASSERT_TRUE(m_Ex.Redo());
  EXPECT_EQ(Print(*m_Mgr), after);

  // A refused operation records nothing; an operation without an installed
  // manager is not recorded either.
  ASSERT_TRUE(Run([&] { return !m_Mgr->GetOperationsManager()->TranslatePart(4242, {1, 0, 0}); }));
  EXPECT_EQ(m_Last->GetNumDeltaStates(), 0u);
  EXPECT_EQ(m_Last->GetInfo(IGeometryQuorraCommandInfo::k_InfoNumber), nullptr);
}

TEST_F(KernelUndo, UndoAfterTheManagerIsGoneDoesNothing) {
  const std::int32_t box = testmodels::MakeBox(*m_Mgr, L"Box", {0, 0, 0}, {1, 1, 1});
  ASSERT_TRUE(Run([&] { return m_Mgr->GetOperationsManager()->TranslatePart(box, {1, 0, 0}); }));
  // The executor still holds the command and its step, so the undo below meets a manager that no
  // longer exists.
  m_Mgr.reset();
  EXPECT_FALSE(m_Ex.Undo());  // the step answers false; nothing dangles
}

TEST_F(KernelUndo, KernelFailuresComeBackAsHostMessages) {
  const std::int32_t box = testmodels::MakeBox(*m_Mgr, L"Box", {0, 0, 0}, {1, 1, 1});
  const ModelPrint before = Print(*m_Mgr);
  // A singular matrix makes Open CASCADE throw inside the kernel.
  CTransf3D flat;
  flat.r00 = flat.r11 = flat.r22 = 0;
  // Starts as true, so the false checked below must come from the call.
  bool ok = true;
  // An exception from the kernel must not cross this interface; it has to come back as false plus
  // one message that names the operation.
  ASSERT_NO_THROW(ok = m_Mgr->GetOperationsManager()->TransformPart(box, flat));
  EXPECT_FALSE(ok);
  const std::vector<QuorraMessage> posted = m_App.GetMessageManager()->TakeQueuedMessages();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].GetLibrary(), 7);
  EXPECT_EQ(posted[0].GetNumber(), 1);
  EXPECT_EQ(posted[0].GetArg(0), AString(L"TransformPart"));
  EXPECT_EQ(Print(*m_Mgr), before);
}

// Makes one call of each kind without a command and expects four reports, all with the condition
// m_pCommand.
TEST(CUndoManagerAdapter, WithoutACommandReportsAndDoesNothing) {
  AssertRecorder asserts;
  CUndoManager adapter;
  struct Obj : Undoable {
    std::unique_ptr<UndoableSnapshot> MakeSnapshotForUndo() const override { return nullptr; }
    bool AssignForUndoFrom(const UndoableSnapshot&) override { return false; }
    bool IsEqualToSnapshot(const UndoableSnapshot&) const override { return false; }
  } obj;
  EXPECT_FALSE(adapter.AddObjectToUndo(&obj));
  adapter.AddDeltaState(new QuorraDeltaState());          // freed, not leaked (ASan)
  adapter.AddInfo(10, new QuorraCommandInfo(1, 0));       // freed too
  EXPECT_EQ(adapter.GetInfo(10), nullptr);
  EXPECT_EQ(asserts.Count(), 4u);
  for (const std::string& c : asserts.Conditions()) EXPECT_EQ(c, "m_pCommand");
}

// Checks from inside a running command that the adapter reaches it and that records of one type
// end up as one.
TEST(CUndoManagerAdapter, ForwardsToTheCommand) {
  AssertRecorder asserts;
  QuorraCommandExecutor ex;
  CUndoManager adapter;
  struct Obj : Undoable {
    // A null snapshot makes the command refuse the object, hence the count of zero snapshots
    // below.
    std::unique_ptr<UndoableSnapshot> MakeSnapshotForUndo() const override { return nullptr; }  // refuses
    bool AssignForUndoFrom(const UndoableSnapshot&) override { return false; }
    bool IsEqualToSnapshot(const UndoableSnapshot&) const override { return false; }
  } obj;
  auto cmd = std::make_unique<KernelCmd>([&] {
    EXPECT_TRUE(adapter.AddObjectToUndo(&obj));  // true although the command refused it
    auto* first = new QuorraCommandInfo(1, 0);
    first->AddNewElement(3);
    adapter.AddInfo(10, first);
    auto* second = new QuorraCommandInfo(2, 0);
    second->AddDeletedElement(4);
    // The command already holds a record under 10, so this one is merged into it and freed; second
    // must not be used afterwards.
    adapter.AddInfo(10, second);
    adapter.AddDeltaState(new QuorraDeltaState());
    return true;
  });
  adapter.SetCommand(cmd.get());
  // Kept because cmd is empty after the move; the executor keeps the command alive for the checks
  // below.
  QuorraCommand* raw = cmd.get();
  ASSERT_TRUE(ex.Execute(std::move(cmd)));
  const QuorraCommandInfo* merged = raw->GetInfo(10);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(adapter.GetInfo(10), merged);
  // The merge combines the types 1 and 2 into 3 and keeps both the new element and the deleted
  // one.
  EXPECT_EQ(merged->GetInfoType(), 3);
  EXPECT_TRUE(merged->IsNewElement(3));
  EXPECT_TRUE(merged->IsDeletedElement(4));
  EXPECT_EQ(raw->GetNumSnapshots(), 0u);
  EXPECT_EQ(raw->GetNumDeltaStates(), 1u);
  EXPECT_EQ(asserts.Count(), 0u);
}

}  // namespace
