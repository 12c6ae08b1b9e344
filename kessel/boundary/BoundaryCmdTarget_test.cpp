#include "kessel/boundary/BoundaryCmdTarget.h"

#include <gtest/gtest.h>

#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "kessel/boundary/testing/TestMessages.h"

using namespace bndtest;

namespace {

// Design-wide settings with one value.
class CTestGlobalData : public CGlobalBoundData {
public:
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override {
    return io::DoDataExchange(block, reading, L"Frequency", m_Frequency);
  }
  std::unique_ptr<CGlobalBoundData> Clone() const override { return std::make_unique<CTestGlobalData>(*this); }
  AString m_Frequency = L"1GHz";
};

struct MenuTarget : ::testing::Test {
  MessageCapture messages;
  CModuleFixture f;
  BoundaryCmdTarget target;
  QuorraCommandExecutor& Ex() { return f.project.GetCommandExecutor(); }
  void SetUp() override {
    target.SetModule(f.module);
    target.SetDesignInstance(f.instance);
    f.Store().SetGlobalBoundData(std::make_unique<CTestGlobalData>());
    CTestUIBoundary::s_Dialogs.clear();
  }
  void TearDown() override { CTestUIBoundary::s_Dialogs.clear(); }
  void Select(std::vector<std::int32_t> faces) {
    Geometry3DSelection s;
    for (std::int32_t id : faces) s.push_back({kFaceEntityID, id});
    f.geometry.SelectEntities(s, true, false);
  }
  static std::function<int(CTestUIBoundary&)> Answer(int code) {
    return [code](CTestUIBoundary&) { return code; };
  }
};

TEST_F(MenuTarget, OkAddsAndUndoRemovesCancelLeavesNothing) {
  Select({f.Faces(f.board.substrate)[0]});
  CTestUIBoundary::s_Dialogs = {Answer(2)};
  int uiBefore = CTestUIBoundary::s_Created - CTestUIBoundary::s_Destroyed;
  target.AssignBoundary(kWavePort, -1);
  EXPECT_EQ(f.Store().GetNumberOfBoundaries(), 0u);
  EXPECT_FALSE(f.module->GetSavedBoundaryEditState().GetSavedStateIsValid());
  EXPECT_EQ(CTestUIBoundary::s_Created - CTestUIBoundary::s_Destroyed, uiBefore);

  CTestUIBoundary::s_Dialogs = {Answer(1)};
  target.AssignBoundary(kWavePort, -1);
  ASSERT_EQ(BoundaryNames(f.Store()), std::vector<std::string>{"Port"});  // the base name while free
  EXPECT_EQ(Ex().GetUndoString().ToUtf8(), "Assign Wave Port");
  ASSERT_TRUE(Ex().Undo());
  EXPECT_EQ(f.Store().GetNumberOfBoundaries(), 0u);
  EXPECT_EQ(f.module->GetNumUIBoundaries(), 0u);
}

TEST_F(MenuTarget, APickKeepsTheEditStateAndTheDialogOpensAgain) {
  Select({f.Faces(f.board.substrate)[0]});
  CTestUIBoundary::s_Dialogs = {[](CTestUIBoundary& ui) {
    ui.GetBoundaryModule()->GetSavedBoundaryEditState().SetActiveDlgPage(1);
    return CBoundaryModule::k_RETCONTINUE;
  }};
  target.AssignBoundary(kPerfE, -1);
  CBoundaryEditState& state = f.module->GetSavedBoundaryEditState();
  ASSERT_TRUE(state.GetSavedStateIsValid());
  EXPECT_EQ(state.GetActiveDlgPage(), 1);
  EXPECT_EQ(f.Store().GetNumberOfBoundaries(), 0u);
  // The pick adds a face; the dialog is shown again and confirmed.
  state.GetSavedBoundary()->GetEntityIDListForEdit().AddFaceID(f.Faces(f.board.substrate)[1]);
  CTestUIBoundary::s_Dialogs = {Answer(12325)};
  EXPECT_EQ(BoundaryCmdTarget::ShowDialogAndEditBoundary(f.module, f.instance), 12325);
  ASSERT_EQ(f.Store().GetNumberOfBoundaries(), 1u);
  EXPECT_EQ(f.Store().GetBoundaries()[0]->GetEntityIDList().GetCount(), 2u);
  EXPECT_FALSE(state.GetSavedStateIsValid());
}

TEST_F(MenuTarget, EditedGlobalDataTravelsInTheCommand) {
  Select({f.Faces(f.board.substrate)[0]});
  CTestUIBoundary::s_Dialogs = {[](CTestUIBoundary& ui) {
    dynamic_cast<CTestGlobalData*>(ui.GetGlobalBoundData())->m_Frequency = L"5GHz";
    return 1;
  }};
  target.AssignBoundary(kPerfE, -1);
  auto* global = dynamic_cast<CTestGlobalData*>(f.Store().GetGlobalBoundData());
  EXPECT_EQ(global->m_Frequency.ToUtf8(), "5GHz");
  ASSERT_TRUE(Ex().Undo());
  EXPECT_EQ(global->m_Frequency.ToUtf8(), "1GHz");
  ASSERT_TRUE(Ex().Redo());
  EXPECT_EQ(global->m_Frequency.ToUtf8(), "5GHz");
  // A cancelled dialog changes nothing, whatever it did to its copy.
  CTestUIBoundary::s_Dialogs = {[](CTestUIBoundary& ui) {
    dynamic_cast<CTestGlobalData*>(ui.GetGlobalBoundData())->m_Frequency = L"9GHz";
    return 2;
  }};
  target.AssignBoundary(kPerfE, -1);
  EXPECT_EQ(global->m_Frequency.ToUtf8(), "5GHz");
}

TEST_F(MenuTarget, AnEditOfAnExistingBoundaryRunsTheEditCommand) {
  Select({f.Faces(f.board.substrate)[0]});
  CTestUIBoundary::s_Dialogs = {Answer(1)};
  target.AssignBoundary(kImpedance, -1);
  ASSERT_EQ(f.Store().GetNumberOfBoundaries(), 1u);
  CBoundary* stored = f.Store().GetBoundaries()[0];
  std::unique_ptr<CBoundary> copy = stored->CloneBoundary();
  dynamic_cast<CTestBoundData*>(copy->GetBoundDataForEdit())->m_Resistance = Value(L"10", 90);
  f.module->GetSavedBoundaryEditState().SetSavedBoundary(copy.release(), false);
  CTestUIBoundary::s_Dialogs = {Answer(1)};
  BoundaryCmdTarget::ShowDialogAndEditBoundary(f.module, f.instance);
  EXPECT_EQ(dynamic_cast<CTestBoundData*>(stored->GetBoundDataForEdit())->m_Resistance.GetText().ToUtf8(), "10");
  EXPECT_EQ(Ex().GetUndoString().ToUtf8(), "Edit Impedance");
}

TEST_F(MenuTarget, ARefusedReassignKeepsTheOldAssignment) {
  auto faces = f.Faces(f.board.substrate);
  Select({faces[0]});
  CTestUIBoundary::s_Dialogs = {Answer(1)};
  target.AssignBoundary(kPerfE, -1);
  CUIBoundary* ui = f.module->GetUIBoundaryByIDForEdit(f.Store().GetBoundaries()[0]->GetID());
  f.geometry.SelectEntities({}, true, false);  // nothing selected: refused
  target.DoBoundaryReassign(ui);
  EXPECT_TRUE(ui->GetBoundary()->GetEntityIDList().ContainsFaceID(faces[0]));
  Select({faces[1]});
  target.DoBoundaryReassign(ui);
  EXPECT_TRUE(ui->GetBoundary()->GetEntityIDList().ContainsFaceID(faces[1]));
  EXPECT_EQ(Ex().GetUndoString().ToUtf8(), "Reassign Perfect E");
  target.OnDeleteAll(false);
  EXPECT_EQ(f.Store().GetNumberOfBoundaries(), 0u);
}

TEST_F(MenuTarget, ARelatedTypeGivesItsSharedSettingsOnlyWhenAsked) {
  CBoundary* imped = AddNamed(f.Store(), kImpedance, L"Skin");
  dynamic_cast<CTestBoundData*>(imped->GetBoundDataForEdit())->m_Shared = 7;
  f.module->DoSynchronize(nullptr);
  Select({f.Faces(f.board.substrate)[0]});
  int shared = -1;
  auto look = [&](CTestUIBoundary& ui) {
    shared = dynamic_cast<const CTestBoundData*>(ui.GetBoundData())->m_Shared;
    return 2;
  };
  CTestUIBoundary::s_Dialogs = {look};
  target.AssignBoundary(kPerfE, -1);
  EXPECT_EQ(shared, 0);
  CTestUIBoundary::s_Dialogs = {look};
  target.AssignBoundary(kPerfE, kImpedance);
  EXPECT_EQ(shared, 7);
}

}  // namespace
