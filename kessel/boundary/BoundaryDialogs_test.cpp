/*
 * Runs the three dialogs against a fixture project, with ScopedModalDriver playing the user. A
 * callback is registered for a template ID before DoModal; it runs while the dialog is open, looks
 * at the controls, acts on them and has to end the dialog. What remains is then checked on the
 * dialog's getters, the store or the saved settings. Dialogs supplies boundaries for the first two
 * dialogs, and BaseNames adds a module whose store has a key for saved base names.
 */
#include "kessel/boundary/BoundaryDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/testing/ScopedModalDriver.h"
#include "kessel/boundary/BoundaryCmdTarget.h"
#include "kessel/boundary/BoundaryNameDefaults.h"
#include "kessel/boundary/testing/SettingsFile.h"
#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "kessel/boundary/testing/TestMessages.h"

using namespace bndtest;

namespace {

// Member order matters: messages is constructed before f and destroyed after it.
struct Dialogs : ::testing::Test {
  MessageCapture messages;
  CModuleFixture f;
  QuorraCommandExecutor& Ex() { return f.project.GetCommandExecutor(); }
  // Goes through the script command and then finds the result by name. It uses EXPECT because an
  // ASSERT does not compile in a function that returns a value.
  CBoundary* Assign(int type, const wchar_t* name, std::int32_t face) {
    AString error;
    ScriptArgInfo arg = f.Arg(type, name, CModuleFixture::FacesList({face}));
    EXPECT_EQ(f.script.DoAssignBoundary(type, arg, error), kCmdSuccess) << error.ToUtf8();
    return f.Store().FindBoundaryByName(name);
  }
  std::vector<std::int32_t> Faces() const { return f.Faces(f.board.substrate); }
  static std::vector<std::string> Names(const std::list<const CBoundary*>& list) {
    std::vector<std::string> out;
    for (const CBoundary* b : list) out.push_back(b->GetName().ToUtf8());
    return out;
  }
  static std::vector<std::string> Column(CQuorraGrid& grid, int col) {
    std::vector<std::string> out;
    for (long r = 0; r < grid.GetNumRows(); ++r) out.push_back(grid.GetCellText(r, col).ToUtf8());
    return out;
  }
};

// ---- reassign

TEST_F(Dialogs, ReassignListsOneKindSortedAndFiltersByType) {
  // Zeta is assigned before Alpha and Port9 before Feed, so a list in creation order would fail.
  // Each kind has two entries, which lets the filter cases drop one and keep the other.
  auto faces = Faces();
  Assign(kPerfE, L"Zeta", faces[0]);
  Assign(kImpedance, L"Alpha", faces[1]);
  Assign(kWavePort, L"Port9", faces[2]);
  Assign(kLumpedPort, L"Feed", faces[3]);

  struct Case {
    const char* what;
    bool excitations;
    std::vector<int> filter;
    bool include;
    std::vector<std::string> listed;
  } cases[] = {
      {"boundaries, sorted by name", false, {}, false, {"Alpha", "Zeta"}},
      {"excitations only", true, {}, false, {"Feed", "Port9"}},
      {"all but type 3", true, {kWavePort}, false, {"Feed"}},
      {"only type 3", true, {kWavePort}, true, {"Port9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedModalDriver driver;
    std::vector<std::string> listed;
    driver.OnDialog(CBndReassignDlg::k_TemplateID, [&](CDialog& d) {
      auto* list = dynamic_cast<CListBox*>(d.GetDlgItem(CBndReassignDlg::k_ListID));
      for (int i = 0; i < list->GetCount(); ++i) {
        AString t;
        list->GetText(i, t);
        listed.push_back(t.ToUtf8());
      }
      EXPECT_EQ(d.GetControlText(CBndReassignDlg::k_PromptID).ToUtf8(), "Pick one:");
      d.UserDoubleClick(CBndReassignDlg::k_ListID);  // the first entry, as OK
    });
    CBndReassignDlg dlg(f.module, c.excitations, nullptr);
    dlg.SetText(L"Reassign", L"Pick one:");
    // Cases without types leave the setter alone and so cover a dialog that never had a filter.
    if (!c.filter.empty()) dlg.SetBoundaryFilter(c.filter, c.include);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(listed, c.listed);
    ASSERT_NE(dlg.GetSelectedUIBoundary(), nullptr);
    EXPECT_EQ(dlg.GetSelectedUIBoundary()->GetName().ToUtf8(), c.listed.front());
  }
}

TEST_F(Dialogs, ReassignWithNothingToListAnswersNull) {
  // The only boundary is no excitation, so the list is empty, SaveSelection gets a negative index
  // and the answer stays null although DoModal gives IDOK.
  Assign(kPerfE, L"Ground", Faces()[0]);
  ScopedModalDriver driver;
  driver.AnswerDialog(CBndReassignDlg::k_TemplateID, IDOK);
  CBndReassignDlg dlg(f.module, true, nullptr);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetSelectedUIBoundary(), nullptr);
  // An empty "only these types" filter is a fault of the caller.
  std::vector<int> types;
  // The recorder has to exist before the call it is to record. The filter is still stored after
  // the report, which the next lines read back.
  AssertRecorder rec;
  dlg.SetBoundaryFilter({}, true);
  dlg.GetFilterTypes(types);
  EXPECT_TRUE(types.empty());
  EXPECT_EQ(rec.Conditions(), std::vector<std::string>{"!\"filter type not in use!\""});
}

// ---- reprioritise

// Impedance boundaries play the higher-priority block (as ports would).
class CLevelledDlg : public CReprioritizeBndsDlg {
public:
  using CReprioritizeBndsDlg::CReprioritizeBndsDlg;
  bool IsOfHigherPriority(const CBoundary* b) const override { return b->GetBoundData()->GetType() == kImpedance; }
  // Built on the colour rule, so that both agree. The dialog compares levels only for equality, so
  // 0 and 1 serve as mere labels.
  int GetPriorityLevel(const CBoundary* b) const override { return IsOfHigherPriority(b) ? 0 : 1; }
};

TEST_F(Dialogs, ReprioritizeShowsBoundariesOnlyWithPriorityTexts) {
  // P is a port and so an excitation: it gets no row and is not counted, which makes B the highest
  // with 2 and not 3.
  auto faces = Faces();
  Assign(kPerfE, L"A", faces[0]);
  Assign(kWavePort, L"P", faces[1]);
  Assign(kPerfE, L"B", faces[2]);
  ScopedModalDriver driver;
  driver.OnDialog(CReprioritizeBndsDlg::k_TemplateID, [&](CDialog& d) {
    auto& grid = static_cast<CReprioritizeBndsDlg&>(d).GetGrid();
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"1 - Lowest", "2 - Highest"}));
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Column(grid, 2), (std::vector<std::string>{"Perfect E", "Perfect E"}));
    EXPECT_TRUE(grid.IsColumnReadOnly(0));
    d.UserClick(IDOK);
  });
  CReprioritizeBndsDlg dlg(f.module, nullptr);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  std::list<const CBoundary*> order;
  dlg.GetReprioritizedList(order);
  EXPECT_EQ(Names(order), (std::vector<std::string>{"B", "A"}));  // highest first

  // One row reads "1"; three rows read lowest, 2, highest.
  CReprioritizeBndsDlg one(f.module, nullptr);
  // This dialog is never opened, so OnInitDialog has not set the columns; SetPriorityText needs
  // just the grid.
  one.GetGrid().SetNumColumns(3);
  one.GetGrid().AddRow();
  one.SetPriorityText();
  EXPECT_EQ(one.GetGrid().GetCellText(0, 0).ToUtf8(), "1");
  one.GetGrid().AddRow();
  one.GetGrid().AddRow();
  one.SetPriorityText();
  EXPECT_EQ(Column(one.GetGrid(), 0), (std::vector<std::string>{"1 - Lowest", "2", "3 - Highest"}));
}

TEST_F(Dialogs, ReprioritizeDropsStayInsideTheirPriorityBlock) {
  // The rows open as A, B, I1, I2 with levels 1, 1, 0, 0. In the second case A goes from row 0 to
  // row 3; its level spans rows 0 and 1, so the target is clamped to 1 and the rows become B, A,
  // I1, I2. The third case has equal levels and is not clamped.
  auto faces = Faces();
  Assign(kPerfE, L"A", faces[0]);
  Assign(kPerfE, L"B", faces[1]);
  Assign(kImpedance, L"I1", faces[2]);
  Assign(kImpedance, L"I2", faces[3]);
  struct Case {
    const char* what;
    long from, to;
    std::vector<std::string> rows;
  } cases[] = {
      {"a higher one dropped on the others stops at the first of its block", 3, 0, {"A", "B", "I2", "I1"}},
      {"a lower one dropped below the border stops at its last row", 0, 3, {"B", "A", "I1", "I2"}},
      {"inside a block the row moves freely", 1, 0, {"B", "A", "I1", "I2"}},
      {"a drop on itself changes nothing", 2, 2, {"A", "B", "I1", "I2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case opens a new dialog and cancels it, so the store keeps its order and all cases
    // start from the same rows.
    ScopedModalDriver driver;
    driver.OnDialog(CReprioritizeBndsDlg::k_TemplateID, [&](CDialog& d) {
      auto& grid = static_cast<CReprioritizeBndsDlg&>(d).GetGrid();
      EXPECT_EQ(grid.GetRowBkColor(2), CReprioritizeBndsDlg::k_HigherPriorityColor);
      EXPECT_NE(grid.GetRowBkColor(0), CReprioritizeBndsDlg::k_HigherPriorityColor);
      ASSERT_TRUE(grid.UserDragRow(c.from, c.to));
      EXPECT_EQ(Column(grid, 1), c.rows);
      EXPECT_EQ(grid.GetCellText(0, 0).ToUtf8(), "1 - Lowest");
      EXPECT_EQ(grid.GetCellText(3, 0).ToUtf8(), "4 - Highest");
      d.UserClick(IDCANCEL);
    });
    CLevelledDlg dlg(f.module, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
}

TEST_F(Dialogs, ReprioritizeClearsTheViewSelectionAndPutsItBack) {
  auto faces = Faces();
  Assign(kPerfE, L"A", faces[0]);
  Assign(kPerfE, L"B", faces[1]);
  // Selected before DoModal, because OnInitDialog takes down the names of the selected boundaries.
  f.module->GetUIBoundaryByNameForEdit(L"B")->SetIsSelected(true, true);
  ScopedModalDriver driver;
  driver.OnDialog(CReprioritizeBndsDlg::k_TemplateID, [&](CDialog& d) {
    EXPECT_FALSE(f.module->GetUIBoundaryByName(L"B")->GetIsSelected());
    // Rows chosen in the grid are the view's selection.
    ASSERT_TRUE(static_cast<CReprioritizeBndsDlg&>(d).GetGrid().UserClickCell(0, 1));
    EXPECT_TRUE(f.module->GetUIBoundaryByName(L"A")->GetIsSelected());
    d.UserClick(IDCANCEL);
  });
  CReprioritizeBndsDlg dlg(f.module, nullptr);
  dlg.DoModal();
  // Even after Cancel the choice made in the grid is gone and the one from before is back.
  EXPECT_FALSE(f.module->GetUIBoundaryByName(L"A")->GetIsSelected());
  EXPECT_TRUE(f.module->GetUIBoundaryByName(L"B")->GetIsSelected());
}

TEST_F(Dialogs, TheMenuTargetAppliesTheNewOrderAsAnUndoableCommand) {
  auto faces = Faces();
  Assign(kPerfE, L"A", faces[0]);
  Assign(kPerfE, L"B", faces[1]);
  Assign(kPerfE, L"C", faces[2]);
  BoundaryCmdTarget target;
  target.SetModule(f.module);
  target.SetDesignInstance(f.instance);
  // Compared after Undo, so the undo has to restore all that StoreImage covers, not just the order
  // of the names.
  const std::vector<std::string> before = StoreImage(f.Store());
  ScopedModalDriver driver;
  driver.OnDialog(CReprioritizeBndsDlg::k_TemplateID, [](CDialog& d) {
    // The rows become B, C, A, the dialog answers A, C, B with the highest first, and the store,
    // which keeps the lowest first, ends as B, C, A.
    static_cast<CReprioritizeBndsDlg&>(d).GetGrid().UserDragRow(0, 2);  // A becomes the highest
    d.UserClick(IDOK);
  });
  target.OnReprioritize();
  EXPECT_EQ(BoundaryNames(f.Store()), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_EQ(Ex().GetLastCommand()->GetScriptCommand().ToUtf8(), "ReprioritizeBoundaries");
  ASSERT_TRUE(Ex().Undo());
  EXPECT_EQ(StoreImage(f.Store()), before);
  // Cancel runs no command.
  const size_t undos = Ex().GetUndoCount();
  driver.AnswerDialog(CReprioritizeBndsDlg::k_TemplateID, IDCANCEL);
  target.OnReprioritize();
  EXPECT_EQ(Ex().GetUndoCount(), undos);
}

// ---- default base names

class CKeyedStore : public CTestBoundaryMgr {
public:
  using CTestBoundaryMgr::CTestBoundaryMgr;
  // Has to be the same key as in BaseNames::Names, or the tests would read other entries than the
  // dialog writes.
  AString GetNameDefaultsKey() const override { return L"TestProduct\\BaseNames"; }
};

// The keyed module points into f, which is safe to do from here because members of the base
// fixture are destroyed after those of the derived one.
struct BaseNames : Dialogs {
  SettingsFile settings;
  std::unique_ptr<CTestBoundaryModule> keyed;
  void SetUp() override {
    keyed = std::make_unique<CTestBoundaryModule>(f.design, &f.geometry, 0);
    keyed->SetManager(std::make_unique<CKeyedStore>(f.geometryManager.get()));
  }
  // Makes a new object for each call, apart from the dialog's own, so a name found here went
  // through the saved settings. It hides the list helper of the same name in Dialogs.
  CBoundaryNameDefaults Names() const { return CBoundaryNameDefaults(L"TestProduct\\BaseNames"); }
  static long RowOf(CQuorraGrid& grid, const char* type) {
    for (long r = 0; r < grid.GetNumRows(); ++r)
      if (grid.GetCellText(r, 0).ToUtf8() == type) return r;
    return -1;
  }
};

TEST_F(BaseNames, RowsShowSavedOrStandardNamesAndOkSavesThem) {
  // Saved before the dialog opens, so the Impedance row has to show Skin, while WavePort, with
  // nothing saved, shows its standard name Port.
  Names().SaveUserDefaultBndName(L"Impedance", L"Skin");
  ScopedModalDriver driver;
  driver.OnDialog(CDefaultBndBaseNameDlg::k_TemplateID, [&](CDialog& d) {
    auto& grid = static_cast<CDefaultBndBaseNameDlg&>(d).GetGrid();
    long imped = RowOf(grid, "Impedance"), port = RowOf(grid, "WavePort");
    // A failed ASSERT leaves just this callback, before a row of -1 reaches the grid.
    ASSERT_GE(imped, 0);
    ASSERT_GE(port, 0);
    EXPECT_EQ(grid.GetCellText(imped, 1).ToUtf8(), "Skin");
    EXPECT_EQ(grid.GetCellText(port, 1).ToUtf8(), "Port");
    EXPECT_TRUE(grid.IsColumnReadOnly(0));
    EXPECT_TRUE(grid.UserEditCell(port, 1, L"Feed"));
    d.UserClick(IDOK);
  });
  CDefaultBndBaseNameDlg dlg(keyed.get(), nullptr);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(Names().GetUserDefinedBndName(L"WavePort").ToUtf8(), "Feed");
  EXPECT_EQ(Names().GetUserDefinedBndName(L"Impedance").ToUtf8(), "Skin");
  // Every row is written unless it is both the standard and the saved name.
  EXPECT_EQ(Names().GetUserDefinedBndName(L"PerfE").ToUtf8(), "PerfE");
  EXPECT_EQ(keyed->GetBaseNameForBndType(kWavePort).ToUtf8(), "Feed");
}

TEST_F(BaseNames, LongEmptyAndInvalidNamesAreCorrectedInPlace) {
  // Message 106 belongs to the cut alone. The empty and the invalid name both fall back to Port,
  // and a length of exactly 16 passes because the dialog tests for greater than 16.
  struct Case {
    const char* typed;
    const char* shown;
    bool message106;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP", true},  // 20 characters cut to 16
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", false},     // 16 stay
      {"", "Port", false},
      {"Bad Name!", "Port", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The shown messages are read after each case, so those of an earlier case are cleared first;
    // otherwise message 106 of the first case could count for the second.
    messages.Clear();
    GetAppMessageManager()->ClearShownMessages();
    ScopedModalDriver driver;
    driver.OnDialog(CDefaultBndBaseNameDlg::k_TemplateID, [&](CDialog& d) {
      auto& grid = static_cast<CDefaultBndBaseNameDlg&>(d).GetGrid();
      long port = RowOf(grid, "WavePort");
      grid.UserEditCell(port, 1, AString::FromUtf8(c.typed));
      EXPECT_EQ(grid.GetCellText(port, 1).ToUtf8(), c.shown);
      d.UserClick(IDCANCEL);
    });
    CDefaultBndBaseNameDlg dlg(keyed.get(), nullptr);
    dlg.DoModal();
    bool shown106 = false;
    for (const auto& box : GetAppMessageManager()->GetShownMessages())
      for (const QuorraMessage& m : box.messages) {
        EXPECT_EQ(box.icon, MB_ICONWARNING);
        shown106 = shown106 || (m.GetLibrary() == 30000 && m.GetNumber() == 106);
      }
    EXPECT_EQ(shown106, c.message106);
    EXPECT_TRUE(Names().GetUserDefinedBndName(L"WavePort").IsEmpty());  // cancelled
  }
}

TEST_F(BaseNames, RevertButtons) {
  Names().SaveUserDefaultBndName(L"Impedance", L"Skin");
  Names().SaveUserDefaultBndName(L"WavePort", L"Feed");
  ScopedModalDriver driver;
  driver.OnDialog(CDefaultBndBaseNameDlg::k_TemplateID, [&](CDialog& d) {
    auto& grid = static_cast<CDefaultBndBaseNameDlg&>(d).GetGrid();
    // Nothing selected: message 107 and no change.
    grid.DeselectAllRows();
    // The warning goes to a message box; its text is looked for in the driver's log after the
    // dialog has closed.
    d.UserClick(CDefaultBndBaseNameDlg::k_RevertSelectedID);
    EXPECT_EQ(Names().GetUserDefinedBndName(L"Impedance").ToUtf8(), "Skin");
    long imped = RowOf(grid, "Impedance");
    grid.SelectRow(imped);
    d.UserClick(CDefaultBndBaseNameDlg::k_RevertSelectedID);
    EXPECT_EQ(grid.GetCellText(imped, 1).ToUtf8(), "Imped");
    // Checked while the dialog is still open, so the entry was deleted by the button and not by
    // OnOK. WavePort was not selected and keeps Feed.
    EXPECT_TRUE(Names().GetUserDefinedBndName(L"Impedance").IsEmpty());
    EXPECT_EQ(Names().GetUserDefinedBndName(L"WavePort").ToUtf8(), "Feed");
    d.UserClick(CDefaultBndBaseNameDlg::k_RevertAllID);
    EXPECT_EQ(grid.GetCellText(RowOf(grid, "WavePort"), 1).ToUtf8(), "Port");
    EXPECT_TRUE(Names().GetUserDefinedBndName(L"WavePort").IsEmpty());
    d.UserClick(IDCANCEL);
  });
  CDefaultBndBaseNameDlg dlg(keyed.get(), nullptr);
  dlg.DoModal();
  ASSERT_FALSE(driver.GetLog().empty());
  bool box107 = false;
  for (const AString& line : driver.GetLog()) box107 = box107 || line.Find(L"Select the rows") >= 0;
  EXPECT_TRUE(box107);
}

TEST_F(BaseNames, WithoutNameDefaultsTheDialogDoesNotOpen) {
  // The fixture's store keeps no user base names: the dialog ends at once.
  CDefaultBndBaseNameDlg noStore(nullptr, nullptr);
  // No driver exists yet, so IDCANCEL comes from OnInitDialog itself, which finds no module.
  EXPECT_EQ(noStore.DoModal(), IDCANCEL);
  EXPECT_EQ(noStore.GetNameDefaults(), nullptr);
  BoundaryCmdTarget target;
  target.SetModule(f.module);
  // This second dialog has a module and does open, so the driver has to be there to close it.
  ScopedModalDriver driver;
  driver.AnswerDialog(CDefaultBndBaseNameDlg::k_TemplateID, IDCANCEL);
  target.OnAssignDefaultBaseName();  // opens on the fixture's store (empty key)
}

}  // namespace
