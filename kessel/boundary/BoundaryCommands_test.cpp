/*
 * The tests run boundary commands on a small test board, either through the script back end or
 * straight through the project's executor, and then look at what was left behind: the boundaries
 * in the store, the change record, the recorded script line and the undo text. The Commands
 * fixture supplies the shared steps, namely assigning, reading the last change record, and
 * comparing the store over undo, redo and replay. A second group has a design and boundary data of
 * its own, to check how link IDs are given out and recorded when a boundary takes data from
 * another design.
 */
#include "kessel/boundary/BoundaryCommands.h"

#include <gtest/gtest.h>

#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "host/linkbridge/DataLinkCmdInfo.h"
#include "host/linkbridge/LinkableDesignData.h"
#include "host/linkbridge/LinkedDataManager.h"
#include "host/linkbridge/LinkedDesign.h"
#include "kessel/boundary/testing/TestMessages.h"

using namespace bndtest;

namespace {

// The base leaves the script name pure, so this class supplies one and inherits everything else,
// which puts the shared adding code itself under test.
class CTestAddAllCmd : public CAddBoundariesCommand {
public:
  using CAddBoundariesCommand::CAddBoundariesCommand;
  AString GetScriptCommand() const override { return L"AssignMany"; }
};

// Looks at the block's direct items and does not descend into nested blocks.
bool HasItem(const io::CBlock& block, const wchar_t* name) {
  for (const auto& item : block)
    if (item->GetName() == name) return true;
  return false;
}

struct Commands : ::testing::Test {
  // Declared before f, so it is constructed first and destroyed last and exists for the whole life
  // of the module fixture.
  MessageCapture messages;
  CModuleFixture f;
  QuorraCommandExecutor& Ex() { return f.project.GetCommandExecutor(); }
  // Assigns through the script back end; fails the test when refused.
  void Assign(int type, const wchar_t* name, const std::vector<std::int32_t>& faces) {
    AString error;
    ScriptArgInfo arg = f.Arg(type, name, CModuleFixture::FacesList(faces));
    // A fatal assertion in a helper returns from the helper alone; the calling test is marked
    // failed but goes on with its next statement.
    ASSERT_EQ(f.script.DoAssignBoundary(type, arg, error), kCmdSuccess) << error.ToUtf8();
  }
  // Gives null both when there is no last command and when that command carries no boundary
  // record. Fetch it again after another command has run, since the record belongs to the command
  // it came from.
  const CBoundaryCmdInfo* LastInfo() {
    QuorraCommand* c = Ex().GetLastCommand();
    return c ? dynamic_cast<const CBoundaryCmdInfo*>(c->GetInfo(kBoundaryInfoNumber)) : nullptr;
  }
  // Undoes and redoes the last command `times` times; the store must match
  // the images before and after each time, and its stored block the one
  // taken before the command ran.
  // The module's whole stored block (every boundary and the next unique ID):
  // undo gives back exactly what a save before the command would have written.
  std::string Stored() {
    io::CBlock b(f.module->GetModuleName());
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(f.module->WriteData(b, CDataExchangeContext()));
    return b.Pack().ToUtf8();
  }
  // storedBefore has to be taken by the caller before the command runs. With times = 5 the command
  // is undone and redone six times in all, counting the pair ahead of the loop, and it ends
  // redone, so a following step can build on its result.
  void UndoRedo(int times, const std::string& storedBefore) {
    std::vector<std::string> after = StoreImage(f.Store());
    const std::string storedAfter = Stored();
    ASSERT_TRUE(Ex().Undo());
    // This image comes from the first undo, so by itself it proves only that later undos agree
    // with the first. The comparison with storedBefore is what ties the undone state to the real
    // one.
    std::vector<std::string> before = StoreImage(f.Store());
    ASSERT_EQ(Stored(), storedBefore);
    ASSERT_TRUE(Ex().Redo());
    for (int i = 0; i < times; ++i) {
      ASSERT_TRUE(Ex().Undo());
      ASSERT_EQ(StoreImage(f.Store()), before);
      ASSERT_EQ(Stored(), storedBefore);
      // The module keeps UI objects beside the store's boundaries; equal counts show that undo
      // brought both back together.
      ASSERT_EQ(f.module->GetNumUIBoundaries(), f.Store().GetNumberOfBoundaries());
      ASSERT_TRUE(Ex().Redo());
      ASSERT_EQ(StoreImage(f.Store()), after);
      ASSERT_EQ(Stored(), storedAfter);
      ASSERT_EQ(f.module->GetNumUIBoundaries(), f.Store().GetNumberOfBoundaries());
    }
  }
  // The recorded line of the last command replayed on a copy of the design
  // before it must give the same store.
  void ReplayMatches(CModuleFixture& copy) {
    // The copy must already have taken the lines of all earlier commands, because each replay
    // builds on the store the previous one left.
    QuorraCommand* c = Ex().GetLastCommand();
    ASSERT_NE(c, nullptr);
    AString error;
    ASSERT_EQ(copy.script.Replay(c->GetRecordedScriptCommand(), c->GetRecordedScriptArguments(), error), kCmdSuccess)
        << c->GetRecordedScriptCommand().ToUtf8() << ": " << error.ToUtf8();
    // IDs are left out, so the copy may number its boundaries differently and still match.
    EXPECT_EQ(StoreImageWithoutIDs(copy.Store()), StoreImageWithoutIDs(f.Store()));
  }
};

// Runs the steps as one chain on a single store, so their order matters: later steps use names and
// IDs that earlier ones made. The three assignments give Ground, Feed and Skin the IDs 1, 2 and 3,
// and the lists in the table hold those IDs. Adding a step in the middle can shift the IDs and
// names that the rest expect.
TEST_F(Commands, EveryCommandRecordsUndoesRedoesAndReplays) {
  CModuleFixture copy;  // the same board: entity IDs agree
  auto top = f.Faces(f.board.topCopper), sub = f.Faces(f.board.substrate);
  struct Step {
    const char* what;
    std::function<void()> run;
    int type, subType;
    std::vector<int> added, edited, deleted, reassigned;
  };
  auto id = [&](const wchar_t* n) { return f.Store().FindBoundaryByName(n)->GetID(); };
  std::vector<Step> steps = {
      {"assign PerfE", [&] { Assign(kPerfE, L"Ground", {sub[0]}); }, 1, 0x10, {1}, {}, {}, {}},
      {"assign port", [&] { Assign(kWavePort, L"Feed", {top[0]}); }, 1, 0x10, {2}, {}, {}, {}},
      {"assign impedance", [&] { Assign(kImpedance, L"Skin", {sub[1], sub[2]}); }, 1, 0x10, {3}, {}, {}, {}},
      {"edit data",
       [&] {
         AString e;
         // Changes the name and the data in one edit. The boundary keeps ID 3 but is called Skin2
         // from here on, which is the name the reprioritise and delete steps use.
         ScriptArgInfo arg = f.Arg(kImpedance, L"Skin2", CEntityIDList(), L"75");
         ASSERT_EQ(f.script.DoEditBoundary(L"Skin", arg, e), kCmdSuccess) << e.ToUtf8();
       },
       1, 4, {}, {3}, {}, {}},
      {"rename",
       [&] {
         AString e;
         // A new name alone is recorded as 2/2, unlike the data edit before it, which gives 1/4.
         // ID 1 stays, so the reassign step finds the same boundary as Earth.
         ASSERT_EQ(f.script.DoRenameBoundary(L"Ground", L"Earth", e), kCmdSuccess) << e.ToUtf8();
       },
       2, 2, {}, {1}, {}, {}},
      {"reassign",
       [&] {
         AString e;
         // Works on a clone, so the store's own boundary keeps its old faces until the command
         // changes them. The record then lists ID 1 as edited and as reassigned.
         std::unique_ptr<CBoundary> b = f.Store().FindBoundaryByName(L"Earth")->CloneBoundary();
         b->SetAssignment(new CEntityIDList(CModuleFixture::FacesList({sub[3]})));
         // Has to come before the argument is built from the clone, since a reassignment line
         // carries the faces without the boundary data.
         b->SetExchangeDataWhenScripting(false);
         ScriptArgInfo arg(*b);
         ASSERT_EQ(f.script.DoReassignBoundary(arg, e), kCmdSuccess) << e.ToUtf8();
       },
       1, 4, {}, {1}, {}, {1}},
      {"reprioritise",
       [&] {
         AString e;
         // Names the two boundaries and leaves out the port Feed. The change is recorded as 1/4,
         // yet no ID appears in any of the four lists.
         ScriptArgInfo order(std::vector<AString>{L"Earth", L"Skin2"}, L"NewOrder");
         ASSERT_EQ(f.script.DoReprioritizeBoundary(order, e), kCmdSuccess) << e.ToUtf8();
       },
       1, 4, {}, {}, {}, {}},
      {"delete",
       [&] {
         AString e;
         ScriptArgInfo names(std::vector<AString>{L"Skin2"}, L"");
         ASSERT_EQ(f.script.DoDeleteBoundaries(names, e), kCmdSuccess) << e.ToUtf8();
       },
       1, 8, {}, {}, {3}, {}},
      {"delete all excitations",
       [&] {
         AString e;
         // Feed, ID 2, is the one excitation in the store at this point; Earth is a Perfect E
         // boundary and has to survive.
         ASSERT_EQ(f.script.DoDeleteAllExcitations(e), kCmdSuccess) << e.ToUtf8();
       },
       1, 8, {}, {}, {2}, {}},
  };
  (void)id;
  for (Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Must be read before the step runs, as it is what undo is measured against.
    const std::string storedBefore = Stored();
    s.run();
    const CBoundaryCmdInfo* info = LastInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetInfoType(), s.type);
    EXPECT_EQ(info->GetInfoSubType(), s.subType);
    EXPECT_EQ(info->GetNewElements(), s.added);
    EXPECT_EQ(info->GetEditedElements(), s.edited);
    EXPECT_EQ(info->GetDeletedElements(), s.deleted);
    EXPECT_EQ(info->GetReassignedElements(), s.reassigned);
    // Replayed once per step, so the copy moves along in the same order as the store under test.
    ReplayMatches(copy);
    UndoRedo(5, storedBefore);
  }
  // The port went with "delete all excitations"; reprioritising left the
  // boundary order highest first as given.
  EXPECT_EQ(BoundaryNames(f.Store()), (std::vector<std::string>{"Earth"}));
}

TEST_F(Commands, AddingSeveralNamesThemFromTheFirstBaseAndOneUndoRemovesAll) {
  std::list<CBoundary*> list;
  // Created without names, so the command has to name them. The first takes the plain base PerfE
  // and the next two get the numbers 1 and 2. The list holds raw pointers that the command takes
  // over; the test must not free them.
  for (int i = 0; i < 3; ++i) list.push_back(f.Store().CreateBoundary(kPerfE, nullptr, AString()));
  ASSERT_TRUE(Ex().Execute(std::make_unique<CTestAddAllCmd>(f.instance, list, f.module, true)));
  EXPECT_EQ(BoundaryNames(f.Store()), (std::vector<std::string>{"PerfE", "PerfE1", "PerfE2"}));
  EXPECT_EQ(LastInfo()->GetNewElements().size(), 3u);
  EXPECT_EQ(Ex().GetUndoString().ToUtf8(), "Assign Perfect E");
  ASSERT_TRUE(Ex().Undo());
  EXPECT_EQ(f.Store().GetNumberOfBoundaries(), 0u);
  EXPECT_EQ(f.module->GetNumUIBoundaries(), 0u);
  // An empty list does nothing and is refused.
  EXPECT_FALSE(Ex().Execute(std::make_unique<CTestAddAllCmd>(f.instance, std::list<CBoundary*>{}, f.module, true)));
}

// The cases run in order on the same two boundaries. Skin goes from 50 to 50, recorded as 2/2,
// then from 50 to 60, recorded as 1/4; Lump is edited to the value it already has.
TEST_F(Commands, EditRecordsByTheSolverEquivalence) {
  Assign(kImpedance, L"Skin", {f.Faces(f.board.substrate)[0]});
  Assign(kLumpedPort, L"Lump", {f.Faces(f.board.topCopper)[0]});
  struct Case {
    const wchar_t* name;
    const wchar_t* resistance;
    int type, subType;
  };
  const Case cases[] = {
      {L"Skin", L"50", 2, 2},   // same data: not for the solver
      {L"Skin", L"60", 1, 4},   // changed data
      {L"Lump", L"50", 2, 2},   // an excitation whose name solutions do not use
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.name).ToUtf8() + " " + AString(c.resistance).ToUtf8());
    std::unique_ptr<CBoundary> edited = f.Store().FindBoundaryByName(c.name)->CloneBoundary();
    // The change goes into the clone, so that the command still finds the old data in the store to
    // compare with.
    dynamic_cast<CTestBoundData*>(edited->GetBoundDataForEdit())->m_Resistance = Value(c.resistance, 90);
    ASSERT_TRUE(Ex().Execute(std::make_unique<CTestEditCmd>(f.instance, c.name, edited.release(), f.module)));
    EXPECT_EQ(LastInfo()->GetInfoType(), c.type);
    EXPECT_EQ(LastInfo()->GetInfoSubType(), c.subType);
  }
}

// Neither command is run: the arguments must be complete before DoIt, because that is when the
// executor reads them. An edit gives two arguments, the second a block with the data but no faces;
// a reassignment gives one block with the faces but no data.
TEST_F(Commands, ScriptLinesOfEditAndReassignCarryOnlyTheirPart) {
  auto faces = f.Faces(f.board.substrate);
  Assign(kPerfE, L"Ground", {faces[0]});
  std::unique_ptr<CBoundary> edited = f.Store().FindBoundaryByName(L"Ground")->CloneBoundary();
  auto edit = std::make_unique<CTestEditCmd>(f.instance, L"Ground", edited.release(), f.module);
  std::vector<ScriptArgInfo> args;
  edit->GetScriptArguments(args);
  ASSERT_EQ(args.size(), 2u);
  io::CBlock editBlock;
  ASSERT_TRUE(args[1].ToBlock(editBlock));
  EXPECT_TRUE(HasItem(editBlock, L"Resistance"));
  EXPECT_FALSE(HasItem(editBlock, L"Faces"));

  CReAssignBoundaryCommand reassign(f.instance, L"Ground", new CEntityIDList(CModuleFixture::FacesList({faces[1]})), f.module);
  // Emptied so that the count below covers the reassignment alone.
  args.clear();
  reassign.GetScriptArguments(args);
  ASSERT_EQ(args.size(), 1u);
  io::CBlock reassignBlock;
  ASSERT_TRUE(args[0].ToBlock(reassignBlock));
  EXPECT_FALSE(HasItem(reassignBlock, L"Resistance"));
  EXPECT_TRUE(HasItem(reassignBlock, L"Faces"));
}

TEST_F(Commands, ReassignToAnEqualListRecordsNothingButTakesTheList) {
  auto faces = f.Faces(f.board.substrate);
  Assign(kPerfE, L"Ground", {faces[0]});
  const CEntityIDList* before = &f.Store().FindBoundaryByName(L"Ground")->GetEntityIDList();
  // The new list is allocated while the store's old one still exists, so the two addresses differ
  // for certain. The old pointer is only compared afterwards, not read, since the list it pointed
  // to may be gone.
  ASSERT_TRUE(Ex().Execute(std::make_unique<CReAssignBoundaryCommand>(
      f.instance, L"Ground", new CEntityIDList(CModuleFixture::FacesList({faces[0]})), f.module)));
  EXPECT_EQ(LastInfo(), nullptr);
  EXPECT_NE(&f.Store().FindBoundaryByName(L"Ground")->GetEntityIDList(), before);
}

// The store holds a Perfect E and no excitation, so the command has nothing to change and saves no
// delta state. It still succeeds and leaves a 1/8 record and an undo text.
TEST_F(Commands, DeleteAllWithNothingToDeleteStillRecords) {
  Assign(kPerfE, L"Ground", {f.Faces(f.board.substrate)[0]});
  ASSERT_TRUE(Ex().Execute(std::make_unique<CDeleteAllBoundariesCommand>(f.instance, f.module, true)));
  EXPECT_EQ(Ex().GetLastCommand()->GetNumDeltaStates(), 0u);
  EXPECT_EQ(LastInfo()->GetInfoType(), 1);
  EXPECT_EQ(LastInfo()->GetInfoSubType(), 8);
  EXPECT_EQ(Ex().GetUndoString().ToUtf8(), "Delete All Excitations");
}

TEST_F(Commands, StaleNamesAreRefusedWith515AndChangeNothing) {
  Assign(kPerfE, L"Ground", {f.Faces(f.board.substrate)[0]});
  std::vector<std::string> image = StoreImage(f.Store());
  std::vector<std::unique_ptr<QuorraCommand>> cmds;
  cmds.push_back(std::make_unique<CRenameBoundaryCommand>(f.instance, L"Gone", L"X", f.module));
  // The list is null, so the missing name must be refused before the list is used.
  cmds.push_back(std::make_unique<CReAssignBoundaryCommand>(f.instance, L"Gone", nullptr, f.module));
  // One good name and one missing: the whole command has to be refused, leaving Ground in place,
  // not deleted up to the first bad name.
  cmds.push_back(std::make_unique<CDeleteBoundariesCommand>(f.instance, std::vector<AString>{L"Ground", L"Gone"}, f.module));
  cmds.push_back(std::make_unique<CTestEditCmd>(f.instance, L"Gone",
                                                f.Store().FindBoundaryByName(L"Ground")->CloneBoundary().release(), f.module));
  for (auto& c : cmds) {
    // Read before the command is moved into the executor; afterwards c is null.
    SCOPED_TRACE(c->GetScriptCommand().ToUtf8());
    EXPECT_FALSE(Ex().Execute(std::move(c)));
    EXPECT_EQ(Ex().GetLastErrorCode(), kCmdFailure);
    // Message 5/10036, whole.
    EXPECT_EQ(Ex().GetLastErrorText().ToUtf8(), "There is no Boundary named 'Gone'.");
    EXPECT_EQ(StoreImage(f.Store()), image);
  }
}

// The recorded line of a reprioritisation: "ReprioritizeBoundaries" with
// one list argument named "NewOrder", the names highest priority first.
TEST_F(Commands, ReprioritiseRecordsItsNewOrderArgument) {
  Assign(kPerfE, L"Ground", {f.Faces(f.board.substrate)[0]});
  Assign(kImpedance, L"Skin", {f.Faces(f.board.substrate)[1]});
  AString e;
  // The reverse of the order in which the two were assigned, so a line that merely listed the
  // store's order would not pass.
  ScriptArgInfo order(std::vector<AString>{L"Skin", L"Ground"}, L"");
  ASSERT_EQ(f.script.DoReprioritizeBoundary(order, e), kCmdSuccess) << e.ToUtf8();
  QuorraCommand* done = Ex().GetLastCommand();
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->GetRecordedScriptCommand().ToUtf8(), "ReprioritizeBoundaries");
  const auto& args = done->GetRecordedScriptArguments();
  ASSERT_EQ(args.size(), 1u);
  EXPECT_EQ(args[0].GetName().ToUtf8(), "NewOrder");
  EXPECT_EQ(args[0].GetScriptText().ToUtf8(), "[\"Skin\", \"Ground\"]");
}

// Both names have the same type, so swapping them would still compile; the values are therefore
// checked by position. The undo text names the boundary's type, not its old or new name.
TEST_F(Commands, RenameIsOldThenNewAndRecordsBothNames) {
  Assign(kPerfE, L"Ground", {f.Faces(f.board.substrate)[0]});
  ASSERT_TRUE(Ex().Execute(std::make_unique<CRenameBoundaryCommand>(f.instance, L"Ground", L"Earth", f.module)));
  const auto& args = Ex().GetLastCommand()->GetRecordedScriptArguments();
  ASSERT_EQ(args.size(), 2u);
  AString a, b;
  args[0].GetValue(a);
  args[1].GetValue(b);
  EXPECT_EQ(a.ToUtf8(), "Ground");
  EXPECT_EQ(b.ToUtf8(), "Earth");
  EXPECT_EQ(Ex().GetUndoString().ToUtf8(), "Rename Perfect E");
}

// Three boundaries are made and three must go: the one in a's list, the first one of b, freed when
// SetBound replaces it, and the replacement, freed with b. The inner scope makes both destructors
// run before the count is read.
TEST_F(Commands, CommandsNeverRunFreeWhatTheyHold) {
  int before = CTestBoundData::s_Destroyed;
  {
    std::list<CBoundary*> list{f.Store().CreateBoundary(kPerfE, nullptr, AString())};
    CTestAddAllCmd a(f.instance, list, f.module, true);
    CTestAddCmd b(f.instance, f.Store().CreateBoundary(kPerfE, nullptr, AString()), f.module);
    b.SetBound(f.Store().CreateBoundary(kPerfE, nullptr, AString()));
  }
  EXPECT_EQ(CTestBoundData::s_Destroyed - before, 3);
}

}  // namespace

namespace {

// Data of a boundary that takes its values from another design: two links,
// each of a setup of this design (setup = 100 + link ID).
class CLinkedData : public CTestBoundData, public LinkableDesignData {
public:
  CLinkedData() : CTestBoundData(kImpedance) {
    m_Links[0].SetPartnerDesign(L"Source");
    m_Links[1].SetPartnerDesign(L"Source2");
  }
  // The clone must be a CLinkedData with its links copied, because the edit below casts the
  // clone's data back to this type and keeps its second link.
  std::unique_ptr<CBoundData> Clone() const override { return std::make_unique<CLinkedData>(*this); }
  bool HasLinkedData() const override { return true; }
  // The pointers lead into this object and are good only as long as it lives. Their order decides
  // which link gets the first new ID.
  void GetLinks(std::vector<DataLink*>& links) override { links = {&m_Links[0], &m_Links[1]}; }
  std::int32_t GetSetupIDOfLink(std::int32_t id) const override { return 100 + id; }
  DataLink m_Links[2];
};

// Supplies just enough of a linked design for the commands to ask for link IDs; its queries report
// no linked data.
class CLinkedDesign : public CTestDesign, public ILinkedDesign {
public:
  using CTestDesign::CTestDesign;
  AString GetPartnerProductName(const AString&) const override { return AString(); }
  ILinkedDataManager* GetLinkedDataMgr() override { return &m_Links; }
  struct Links : ILinkedDataManager {
    // Counts upwards and does not reuse numbers: the add takes 40 and 41, the edit 42.
    std::int32_t next = 40;
    std::int32_t GetNewLinkID() override { return next++; }
    void GetLinkIDsOfSetup(std::set<std::int32_t>&, std::int32_t) const override {}
    bool HasLinkedData(std::int32_t, std::int32_t) const override { return false; }
    void ProcessCommand(QuorraCommand*) override {}
  } m_Links;
};

class CLinkedAdd : public CAddLinkableBoundaryCmd {
public:
  using CAddLinkableBoundaryCmd::CAddLinkableBoundaryCmd;
  AString GetScriptCommand() const override { return L"AssignLinked"; }
};
class CLinkedEdit : public CEditLinkableBoundaryCmd {
public:
  using CEditLinkableBoundaryCmd::CEditLinkableBoundaryCmd;
  AString GetScriptCommand() const override { return L"EditLinked"; }
};

// Builds its own project instead of using the fixture, because the module must sit in a design
// that can hand out link IDs.
TEST(CLinkableBoundaryCommands, LinkedItemsGetIDsAndSetupPairsInTheDataLinkRecord) {
  MessageCapture messages;
  QuorraProject project(L"Linked");
  auto geometryManager = CreateGeometryManager();
  CGeometry3D geometry(geometryManager.get());
  CLinkedDesign design(nullptr, &project, L"Target");
  auto m = std::make_unique<CTestBoundaryModule>(&design, &geometry, 0);
  m->SetManager(std::make_unique<CTestBoundaryMgr>(geometryManager.get()));
  // Kept because ownership moves to the design with AddModule, while the commands still need the
  // module.
  CTestBoundaryModule* module = m.get();
  design.AddModule(std::move(m));
  auto* b = new CBoundary(new CLinkedData, nullptr);
  b->SetName(L"Linked");
  // Set by hand, as this boundary is made directly and not through the store's CreateBoundary.
  b->GetBoundDataForEdit()->SetBoundaryMgr(module->GetManagerForEdit());
  ASSERT_TRUE(project.ExecuteCommand(std::make_unique<CLinkedAdd>(nullptr, b, module)));
  auto* info = dynamic_cast<const DataLinkCmdInfo*>(project.GetCommandExecutor().GetLastCommand()->GetInfo(45500));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetInfoType(), 1);
  EXPECT_EQ(info->GetInfoSubType(), 16);
  EXPECT_EQ(info->GetNewElements(), (std::vector<int>{40, 41}));
  // Pairs of link ID and setup ID: link 40 gives setup 100 + 40 = 140, link 41 gives 141.
  EXPECT_EQ(info->GetSolveSetups(), (std::vector<DataLinkCmdInfo::LinkSetupPair>{{40, 140}, {41, 141}}));

  // The edit drops the first link and adds a new one.
  std::unique_ptr<CBoundary> edited = b->CloneBoundary();
  auto* data = dynamic_cast<CLinkedData*>(edited->GetBoundDataForEdit());
  // A fresh link is put in first, so the old ID does not carry over to the new partner. The links
  // go from 40 and 41 to a new one and 41, which is recorded as 40 deleted and 42 added, with 41
  // in neither list.
  data->m_Links[0] = DataLink();
  data->m_Links[0].SetPartnerDesign(L"Other");
  ASSERT_TRUE(project.ExecuteCommand(std::make_unique<CLinkedEdit>(nullptr, L"Linked", edited.release(), module)));
  // Fetched again, since the earlier pointer belongs to the add command.
  info = dynamic_cast<const DataLinkCmdInfo*>(project.GetCommandExecutor().GetLastCommand()->GetInfo(45500));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetDeletedElements(), std::vector<int>{40});
  EXPECT_EQ(info->GetNewElements(), std::vector<int>{42});
  // One record has to carry both the deletion and the addition.
  EXPECT_TRUE(info->HasInfoSubType(8));
  EXPECT_TRUE(info->HasInfoSubType(0x10));
  // The design is declared after the project and so is destroyed before it. Clearing the history
  // here lets the commands go while the module they point to still exists.
  project.GetCommandExecutor().ClearHistory();
}

}  // namespace
