// How boundaries follow commands: real kernel operations inside a command,
// with the kernel's undo records going into the command.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "geomkernel/UndoManager.h"
#include "host/appframe/Project.h"
#include "host/kernel/GeometryCommandInfo.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/viewkit/DatasetCommandInfo.h"
#include "host/viewkit/ProjectModule.h"
#include "kessel/boundary/BoundaryMgr.h"
#include "kessel/boundary/testing/TestBoundaryProduct.h"
#include "kessel/boundary/testing/TestMessages.h"

using namespace bndtest;

namespace {

using Numbers = std::vector<std::pair<int, int>>;

// The part of a boundary module that follows commands.
class CStoreModule : public IProjectModule {
public:
  // Only a reference is kept, so the store must outlive the module. The fixture ensures this by
  // declaring the store first.
  explicit CStoreModule(CBoundaryMgr& store) : m_Store(store) {}
  // Hands the command to the store after it ran, so the records and undo states the store adds
  // land in that same command and are undone along with it.
  bool DoUpdate(QuorraCommand* cmd) override { return m_Store.Update(cmd); }
  void DoSynchronize(QuorraCommand*) override {}

private:
  CBoundaryMgr& m_Store;
};

// Runs kernel operations inside the command, with the kernel's undo records
// going to it.
class CKernelCmd : public QuorraCommand {
public:
  CKernelCmd(IProject* p, IGeometryManager& mgr, std::function<void(IGeomOperationsManager&)> op)
      : QuorraCommand(p, nullptr), m_Mgr(mgr), m_Op(std::move(op)) {}
  bool DoIt() override {
    // The adapter lives on the stack, so the previous undo manager has to be put back before DoIt
    // returns; otherwise the geometry manager would keep a pointer to a dead object.
    CUndoManager adapter;
    adapter.SetCommand(this);
    IUndoManager* previous = m_Mgr.SetUndoManager(&adapter);
    m_Op(*m_Mgr.GetOperationsManager());
    m_Mgr.SetUndoManager(previous);
    return true;
  }

private:
  IGeometryManager& m_Mgr;
  std::function<void(IGeomOperationsManager&)> m_Op;
};

// Edits the named design datasets.
class CDatasetEditCmd : public QuorraCommand {
public:
  CDatasetEditCmd(IProject* p, std::vector<AString> edited) : QuorraCommand(p, nullptr), m_Edited(std::move(edited)) {}
  bool DoIt() override {
    auto info = std::make_unique<DatasetCommandInfo>();
    for (const AString& ds : m_Edited) info->AddEditedDataset(ds);
    // The names are collected first because the record is moved into the command here and the
    // local pointer is empty afterwards.
    AddInfo(id::kDesignDataset, std::move(info));
    return true;
  }

private:
  std::vector<AString> m_Edited;
};

// Wires a layered board, a boundary store and a project together so that each executed command is
// followed by the store's update. Member order matters: the store is built on the geometry manager
// and the module on the store, while the project comes last and is destroyed first, so commands
// that still own removed boundaries go before the store and the kernel.
class UpdateTest : public ::testing::Test {
protected:
  void SetUp() override {
    board = testmodels::MakeLayeredBoard(*mgr);
    project.AddModule(&module);
  }
  void TearDown() override { project.RemoveModule(&module); }
  // Index i counts within the body's face list; at() throws when the body has too few faces, so a
  // wrong index fails the test instead of yielding a stray ID.
  std::int32_t Face(std::int32_t body, size_t i = 0) {
    std::vector<std::int32_t> f;
    mgr->GetTopology(nullptr)->GetFaceIDs(body, f);
    return f.at(i);
  }
  // Adds straight to the store and not through a command, so an Undo in a test takes back the
  // command under test and leaves this boundary in place.
  CBoundary* Add(int type, const wchar_t* name, std::vector<std::int32_t> bodies, std::vector<std::int32_t> faces) {
    auto* list = new CEntityIDList;
    for (std::int32_t b : bodies) list->AddBodyID(b);
    for (std::int32_t f : faces) list->AddFaceID(f);
    return AddNamed(store, type, name, list);
  }
  std::vector<std::string> Names() const { return BoundaryNames(store); }
  bool Run(std::function<void(IGeomOperationsManager&)> op) {
    return project.ExecuteCommand(std::make_unique<CKernelCmd>(&project, *mgr, std::move(op)));
  }
  // Null means that the last command carries no boundary record, since the cast passes null
  // through. At least one command must have run, and the result belongs to that command.
  const CBoundaryCmdInfo* Record() {
    return dynamic_cast<const CBoundaryCmdInfo*>(project.GetCommandExecutor().GetLastCommand()->GetInfo(kBoundaryInfoNumber));
  }

  MessageCapture messages;
  std::unique_ptr<IGeometryManager> mgr = CreateGeometryManager();
  testmodels::CLayeredBoard board;
  CTestBoundaryMgr store{mgr.get()};
  CStoreModule module{store};
  QuorraProject project{L"P"};
};

TEST_F(UpdateTest, OneOfTwoFacesGoneKeepsTheOther) {
  // The face IDs are read before the deletion, while the via body can still be asked for them.
  const std::int32_t viaFace = Face(board.via), topFace = Face(board.topCopper);
  CBoundary* b = Add(kPerfE, L"Two", {}, {viaFace, topFace});
  messages.Clear();
  ASSERT_TRUE(Run([&](IGeomOperationsManager& ops) { ops.DeletePart(board.via); }));
  ASSERT_NE(project.GetCommandExecutor().GetLastCommand()->GetInfo(IGeometryQuorraCommandInfo::k_InfoNumber), nullptr);
  // The count goes from 2 to 1: the via face no longer leads to a valid body and is dropped. As 1
  // is above zero the boundary is recorded edited, and as it differs from 2 also reassigned, with
  // message 10016.
  EXPECT_EQ(b->GetEntityIDList().GetCount(), 1u);
  EXPECT_TRUE(b->GetEntityIDList().ContainsFaceID(topFace));
  EXPECT_EQ(messages.Numbers(), (Numbers{{5, 10016}}));
  const CBoundaryCmdInfo* info = Record();
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->HasInfoType(1));
  EXPECT_TRUE(info->HasInfoSubType(4));
  EXPECT_TRUE(info->IsEditedElement(b->GetID()));
  EXPECT_TRUE(info->IsReassignedElement(b->GetID()));
  // The boundary was saved to the undo before its first entity was removed, so both faces return
  // on the same object.
  ASSERT_TRUE(project.Undo());
  EXPECT_EQ(b->GetEntityIDList().GetCount(), 2u);
  EXPECT_NE(mgr->GetGeometryModel(nullptr)->GetBody(board.via), nullptr);
  ASSERT_TRUE(project.Redo());
  EXPECT_EQ(b->GetEntityIDList().GetCount(), 1u);
}

TEST_F(UpdateTest, OnlyBodyDeletedRemovesTheBoundaryAndUndoPutsItBack) {
  Add(kPerfE, L"First", {board.topCopper}, {});
  CBoundary* gone = Add(kPerfE, L"OnVia", {board.via}, {});
  Add(kPerfE, L"Last", {board.bottomCopper}, {});
  // Taken before the command, because afterwards the store no longer finds the boundary and the ID
  // is the only way to ask for it.
  const std::int32_t id = gone->GetID();
  messages.Clear();
  ASSERT_TRUE(Run([&](IGeomOperationsManager& ops) { ops.DeletePart(board.via); }));
  EXPECT_EQ(Names(), (std::vector<std::string>{"First", "Last"}));
  EXPECT_EQ(store.FindBoundary(id), nullptr);
  // The only body is lost, so the count falls from 1 to 0. With a required assignment that means
  // message 10025, sub-type 8 and a deleted entry, and it is this entry that makes the store take
  // the boundary out.
  EXPECT_EQ(messages.Numbers(), (Numbers{{5, 10025}}));
  const CBoundaryCmdInfo* info = Record();
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->HasInfoSubType(8));
  EXPECT_TRUE(info->IsDeletedElement(id));
  ASSERT_TRUE(project.Undo());
  EXPECT_EQ(Names(), (std::vector<std::string>{"First", "OnVia", "Last"}));
  // The very same object comes back, at its old place between the others: the command's list delta
  // held it meanwhile, so pointers to it stay usable.
  EXPECT_EQ(store.FindBoundary(id), gone);
  EXPECT_TRUE(gone->GetEntityIDList().ContainsBodyID(board.via));
  ASSERT_TRUE(project.Redo());
  EXPECT_EQ(Names(), (std::vector<std::string>{"First", "Last"}));
}

TEST_F(UpdateTest, ATypeWithoutAssignmentStaysAndOtherCommandsTouchNothing) {
  CBoundary* region = Add(kRegionOnly, L"Region", {board.via}, {});
  CBoundary* kept = Add(kPerfE, L"Kept", {board.topCopper}, {});
  ASSERT_TRUE(Run([&](IGeomOperationsManager& ops) { ops.DeletePart(board.via); }));
  // Only a required assignment is cleaned of what the geometry lost.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Region", "Kept"}));
  EXPECT_TRUE(region->GetEntityIDList().ContainsBodyID(board.via));
  // Nothing was saved for either boundary: one needs no assignment, the other's body still exists.
  // The record is created only on a change, so there is none.
  EXPECT_EQ(Record(), nullptr);
  // A command that changes no geometry leaves assignments alone.
  messages.Clear();
  ASSERT_TRUE(Run([&](IGeomOperationsManager&) {}));
  EXPECT_EQ(kept->GetEntityIDList().GetCount(), 1u);
  EXPECT_EQ(Record(), nullptr);
  EXPECT_TRUE(messages.Numbers().empty());
}

// An edited boundary spreads the settings its type shares; every other
// boundary the hook changed is recorded edited (sub-type 2) and undone.
TEST_F(UpdateTest, SameTypeSpreadingMarksTheOthers) {
  CBoundary* edited = Add(kImpedance, L"Z1", {board.topCopper}, {});
  CBoundary* other = Add(kImpedance, L"Z2", {board.bottomCopper}, {});
  CBoundary* unrelated = Add(kPerfE, L"E", {board.via}, {});
  struct EditCmd : QuorraCommand {
    EditCmd(IProject* p, CBoundary* b) : QuorraCommand(p, nullptr), m_B(b) {}
    bool DoIt() override {
      // Must come before the change below, so that the saved state holds the old shared value.
      AddObjectToUndo(m_B);
      static_cast<CTestBoundData*>(m_B->GetBoundDataForEdit())->m_Shared = 9;
      CBoundaryCmdInfo* info = CBoundaryMgr::GetBoundaryCmdInfo(this);
      info->SetInfoTypeFlags(1);
      info->SetInfoSubTypeFlags(4);
      // This entry starts the spreading: the store looks up the edited IDs and offers each one's
      // settings to the others of its type.
      info->AddEditedElement(m_B->GetID());
      return true;
    }
    CBoundary* m_B;
  };
  ASSERT_TRUE(project.ExecuteCommand(std::make_unique<EditCmd>(&project, edited)));
  auto shared = [](const CBoundary* b) { return static_cast<const CTestBoundData*>(b->GetBoundData())->m_Shared; };
  EXPECT_EQ(shared(other), 9);
  EXPECT_EQ(shared(unrelated), 0);
  const CBoundaryCmdInfo* info = Record();
  ASSERT_NE(info, nullptr);
  // The command itself set only sub-type 4, so 2 can come only from the spreading.
  EXPECT_TRUE(info->HasInfoSubType(2));
  EXPECT_TRUE(info->IsEditedElement(other->GetID()));
  EXPECT_FALSE(info->IsEditedElement(unrelated->GetID()));
  ASSERT_TRUE(project.Undo());
  // Each changed boundary needs its own saved state in the command; without one for the second, it
  // would keep 9 while the edited one returned to 0.
  EXPECT_EQ(shared(other), 0);
  EXPECT_EQ(shared(edited), 0);
}

}  // namespace

// A dataset edit marks exactly the boundaries whose values use the dataset.
TEST_F(UpdateTest, DatasetEditMarksTheBoundariesThatUseIt) {
  CBoundary* user = Add(kImpedance, L"User", {board.topCopper}, {});
  CBoundary* other = Add(kImpedance, L"Other", {board.bottomCopper}, {});
  auto* data = dynamic_cast<CTestBoundData*>(user->GetBoundDataForEdit());
  ASSERT_NE(data, nullptr);
  // The value refers to the dataset by name inside its expression, and only this boundary gets
  // such a value.
  data->m_Resistance = Value(L"pwl(ds_loss, Freq)", 90);
  // A dataset that neither boundary uses comes first, to show that a dataset edit alone creates no
  // record.
  ASSERT_TRUE(project.ExecuteCommand(std::make_unique<CDatasetEditCmd>(&project, std::vector<AString>{L"ds_other"})));
  EXPECT_EQ(Record(), nullptr);
  ASSERT_TRUE(project.ExecuteCommand(std::make_unique<CDatasetEditCmd>(&project, std::vector<AString>{L"ds_loss"})));
  const CBoundaryCmdInfo* info = Record();
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->HasInfoType(1));
  EXPECT_TRUE(info->HasInfoSubType(4));
  EXPECT_TRUE(info->IsEditedElement(user->GetID()));
  EXPECT_FALSE(info->IsEditedElement(other->GetID()));
}
