/*
 * Drives the export dialog through its real message flow and checks what it shows and what it
 * writes. A fake solution module supplies solutions, sweep points, object names and a drop
 * directory, and a fixture builds a project with one design and attaches that module. Most
 * scenarios add setups and solutions first, then register a handler for dialog 18038. The handler
 * runs inside DoModal, acts as the user and must close the dialog itself, since a successful
 * export leaves it open. Written files are read back as text after DoModal returns.
 */
#include "kessel/export/SelectCouplingDataForThalmDlg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/plinth/MessageManager.h"
#include "host/testing/ScopedModalDriver.h"
#include "kessel/design/testing/DesignTestSupport.h"

using namespace designtest;

namespace {

namespace fs = std::filesystem;

// A solution module that offers thermal solutions in nanoseconds and, when
// asked, stress solutions.
class ThalmModule : public FakeSolutionModule {
public:
  using FakeSolutionModule::FakeSolutionModule;
  // Picks the manager's solutions that belong to the given setup and appends them to either list,
  // or to both, as the two flags say. With both flags off, both lists stay as they came in.
  void GetISolutionListForThalmLink(const ISimulationSetup* setup, std::vector<ISolution*>& thermal,
                                    std::vector<ISolution*>& stress) const override {
    std::vector<const ISolution*> all;
    GetManager()->GetSolutions(all);
    for (const ISolution* s : all) {
      // The setup ID is the only link between the two: a solution added with a last argument of 2
      // belongs to the setup added with ID 2.
      if (s->GetSetupID() != setup->GetID()) continue;
      if (thermalToo) thermal.push_back(const_cast<ISolution*>(s));
      if (stressToo) stress.push_back(const_cast<ISolution*>(s));
    }
  }
  // The points are in seconds whatever the unit text says; the unit only tells the writer what to
  // convert to, so 1e-9 with "ns" ends up as 1 in the file.
  void GetSweepsForThalmLink(const ISolution*, const AString& link, std::list<double>& points,
                             AString& units) const override {
    ++sweepQueries;
    points = {0.0, 1e-9, 2e-9};
    units = L"ns";
  }
  // The ampersand in the volume name lets the export scenario see that names from the module are
  // escaped on their way to the file. The surface list is left untouched.
  void GetModelObjectsForThalmLink(const AString& link, std::list<AString>& volumes,
                                   std::list<AString>& surfaces) const override {
    volumes = {L"Trace & Co"};
  }
  // Answering true makes the thermal export carry a feedback section, and the directory has no
  // trailing separator, so the writer has to add one.
  bool GetThermalFeedbackDropboxPath(const ISolution*, const AString&, AString& dir) const override {
    dir = L"/drop";
    return true;
  }
  void GetSolvedVariations(bool, std::vector<AString>& out) override { out = solved; }
  bool thermalToo = true, stressToo = false;
  mutable int sweepQueries = 0;
  std::vector<AString> solved;
};

class ThalmTest : public ::testing::Test {
protected:
  // The design must exist before the module, whose constructor takes the design and its solution
  // manager. The design is given a plain pointer; the fixture keeps ownership. Message boxes are
  // cleared so that a scenario sees only its own.
  void SetUp() override {
    fs::create_directories(dir);
    design = static_cast<TestDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
    inst = static_cast<TestInstance*>(design->AddInstance(design->CreateDesignInstance(L"D")));
    module = std::make_unique<ThalmModule>(design, design->GetSolutionManager());
    design->SetSolutionModule(module.get());
    ClearShownMessageBoxes();
  }
  // The module is the last member declared and so the first destroyed, before the project that
  // holds the design. Detaching it here keeps the design from pointing at a dead module meanwhile.
  void TearDown() override {
    design->SetSolutionModule(nullptr);
    fs::remove_all(dir);
  }
  // Gives each of two setups exactly one solution, so the setup list has two entries. Scenarios
  // that need an empty project leave this call out.
  void AddSolutions() {
    BaseSolutionManager* m = design->GetSolutionManager();
    m->AddSimulationSetup(L"Setup1", 1);
    m->AddSimulationSetup(L"Setup2", 2);
    m->AddSolution(L"Setup1 : Transient", 26, 1);
    m->AddSolution(L"Setup2 : Transient", 26, 2);
  }
  // The desktop's message manager is global, so callers compare counts taken before and after
  // instead of expecting an absolute number.
  size_t Questions() { return GetGlobalIDesktop()->GetMessageManager()->GetQuestions().size(); }
  // The process ID keeps test processes that run at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("kessel-thalmdlg-" + std::to_string(::getpid()));
  TestFactory factory;
  QuorraProject project{L"P"};
  TestDesign* design = nullptr;
  TestInstance* inst = nullptr;
  std::unique_ptr<ThalmModule> module;
};

// Without setups neither link has a solution, so the check must answer false and ask exactly one
// question.
TEST_F(ThalmTest, NoSolutionAnswers18068) {
  SelectCouplingDataForThalmDlg dlg(inst, false, nullptr);
  const size_t before = Questions();
  ScopedModalDriver driver;
  EXPECT_FALSE(dlg.OkToRunDialog());
  ASSERT_EQ(Questions(), before + 1);
  EXPECT_EQ(GetGlobalIDesktop()->GetMessageManager()->GetQuestions().back().text,
            L"There is no applicable setup/solution for THALM coupling.");
}

TEST_F(ThalmTest, ExportWritesTheFileAndKeepsTheDialogOpen) {
  AddSolutions();
  design->GetDesignEditor().GetLocalVariables().SetVariable(L"w", Value(L"2mm", Units::kNoUnits));
  const fs::path file = dir / "link.xml";
  SelectCouplingDataForThalmDlg dlg(inst, false, nullptr);
  ASSERT_TRUE(dlg.OkToRunDialog());
  // Taken before the dialog opens and compared after it closes: an export must not add an undoable
  // step to the project.
  const size_t undo = project.GetCommandExecutor().GetUndoCount();
  ScopedModalDriver driver;
  driver.OnDialog(18038, [&](CDialog& d) {
    EXPECT_FALSE(d.GetDlgItem(SelectCouplingDataForThalmDlg::IDC_START)->IsWindowVisible());
    auto* setups = static_cast<CComboBox*>(d.GetDlgItem(SelectCouplingDataForThalmDlg::IDC_SETUP));
    EXPECT_EQ(setups->GetCount(), 2);
    driver.ChooseFile(AString());  // a cancelled save writes nothing
    d.UserClick(IDOK);
    EXPECT_TRUE(d.IsOpen());
    driver.ChooseFile(AString(file.string()));
    d.UserClick(IDOK);
    EXPECT_TRUE(d.IsOpen());
    // Cancel is the only way out here, which is why DoModal returns IDCANCEL even though a file
    // was written.
    d.UserClick(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(project.GetCommandExecutor().GetUndoCount(), undo);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // The solution label joins the design name D and the solution name with a colon, and the quotes
  // around 2mm in the variation key come out as entities.
  EXPECT_NE(text.str().find("  <SOLUTION name=\"D:Setup1 : Transient\">\n    <VARIATION key=\"w=&apos;2mm&apos;\">"),
            std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("<VOLUME name=\"Trace &amp; Co\"></VOLUME>"), std::string::npos);
  // The module's points 0 and 1e-9 seconds appear as 0 and 1 because the list is in nanoseconds.
  EXPECT_NE(text.str().find("<TIMES units=\"ns\">\n    <TIME>0</TIME>\n    <TIME>1</TIME>"), std::string::npos);
  EXPECT_NE(text.str().find("<MESH path=\"/drop/centroid.xml\"></MESH>"), std::string::npos);
  EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);
}

// Each row's value cell is linked to its unit cell: the user may type a value
// with its own unit or choose another unit, and the exported variation holds
// the value in the unit the row shows.
TEST_F(ThalmTest, GridValueAndUnitCellsMakeTheVariationKey) {
  AddSolutions();
  CVariableList& vars = design->GetDesignEditor().GetLocalVariables();
  vars.SetVariable(L"w", Value(L"2mm", Units::kNoUnits));
  vars.SetVariable(L"n", Value(L"3", Units::kNoUnits));
  vars.SetVariable(L"h", Value(L"w*2", Units::kNoUnits));  // defined by another variable
  const fs::path file = dir / "units.xml";
  using Dlg = SelectCouplingDataForThalmDlg;
  SelectCouplingDataForThalmDlg dlg(inst, false, nullptr);
  ScopedModalDriver driver;
  driver.OnDialog(18038, [&](CDialog& d) {
    auto* grid = static_cast<CQuorraGrid*>(d.GetDlgItem(Dlg::IDC_GRID));
    ASSERT_NE(grid, nullptr);
    // Rows follow the variable names, not the order of creation, which was w, n, h; the row
    // numbers used below depend on this.
    ASSERT_EQ(grid->GetNumRows(), 3);  // h, n, w
    const long h = 0, n = 1, w = 2;
    EXPECT_EQ(grid->GetCellText(w, Dlg::k_NameColumn), L"w");
    auto row = [&](long r) {
      return grid->GetCellText(r, Dlg::k_ValueColumn).ToUtf8() + "|" + grid->GetCellText(r, Dlg::k_UnitColumn).ToUtf8();
    };
    EXPECT_EQ(row(w), "2|mm");
    EXPECT_EQ(row(n), "3|");
    EXPECT_EQ(grid->GetCellType(w, Dlg::k_UnitColumn), GRID_TYPE_COMBO);
    const std::vector<AString> units = grid->GetComboChoices(w, Dlg::k_UnitColumn);
    EXPECT_NE(std::find(units.begin(), units.end(), AString(L"cm")), units.end());
    // The value of h follows from w, so its cell is locked and only n and w can be edited.
    EXPECT_FALSE(grid->IsCellEnabled(h, Dlg::k_ValueColumn));
    // The edits run in order on the same grid and build on each other: the refused "abc" must give
    // back 30 and mm from the edit before it, and the next edit then turns that into 30 and cm.
    struct Edit {
      long row;
      int column;
      const wchar_t* text;
      const char* shown;
    } edits[] = {
        {w, Dlg::k_UnitColumn, L"cm", "2|cm"},        // the number stays, the unit changes
        {w, Dlg::k_ValueColumn, L"30mm", "30|mm"},    // a unit typed moves into the unit cell
        {w, Dlg::k_ValueColumn, L"abc", "30|mm"},     // refused: the old text comes back
        {w, Dlg::k_UnitColumn, L"cm", "30|cm"},
        {n, Dlg::k_ValueColumn, L"4", "4|"},
    };
    for (const Edit& e : edits) {
      SCOPED_TRACE(AString(e.text).ToUtf8());
      // The result is true for the refused text as well, so a refusal shows only in the cell texts
      // compared on the next line.
      EXPECT_TRUE(grid->UserEditCell(e.row, e.column, e.text));
      EXPECT_EQ(row(e.row), e.shown);
    }
    driver.ChooseFile(AString(file.string()));
    d.UserClick(IDOK);
    d.UserClick(IDCANCEL);
  });
  dlg.DoModal();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // Changing the unit keeps the number, so the last edit of w gives 30cm and not 3cm. The closing
  // quote at the end of the expected text also pins w as the last entry of the key.
  EXPECT_NE(text.str().find("n=&apos;4&apos; w=&apos;30cm&apos;\""), std::string::npos) << text.str();
}

TEST_F(ThalmTest, IntegrationStartNotBeforeStopIsRefused) {
  AddSolutions();
  SelectCouplingDataForThalmDlg dlg(inst, true, nullptr);
  ScopedModalDriver driver;
  driver.OnDialog(18038, [&](CDialog& d) {
    EXPECT_TRUE(d.GetDlgItem(SelectCouplingDataForThalmDlg::IDC_START)->IsWindowVisible());
    // Index 2 is the last of the three points, 2e-9, so no stop point can lie after it.
    d.UserSelectIndex(SelectCouplingDataForThalmDlg::IDC_START, 2);
    d.UserClick(IDOK);  // no file dialog follows
    d.UserClick(IDCANCEL);
  });
  dlg.DoModal();
  ASSERT_FALSE(GetShownMessageBoxes().empty());
  EXPECT_EQ(GetShownMessageBoxes().back().text, L"Stop value should be greater than start value.");
  // The message alone would not prove that the export stopped; the empty path shows that no file
  // was written.
  EXPECT_TRUE(dlg.GetLastFile().empty());
}

TEST_F(ThalmTest, OnlyStressSolutionsKeepOnlyTheStressLink) {
  AddSolutions();
  // The flags must change before the dialog is constructed and asked, so that it gathers its
  // solutions from the stress list alone.
  module->thermalToo = false;
  module->stressToo = true;
  SelectCouplingDataForThalmDlg dlg(inst, false, nullptr);
  ASSERT_TRUE(dlg.OkToRunDialog());
  ScopedModalDriver driver;
  driver.OnDialog(18038, [&](CDialog& d) {
    auto* link = static_cast<CComboBox*>(d.GetDlgItem(SelectCouplingDataForThalmDlg::IDC_LINK_TYPE));
    ASSERT_EQ(link->GetCount(), 1);
    // Item data, not the position in the list, identifies the link: the stress entry carries 2
    // although it now stands at index 0.
    EXPECT_EQ(link->GetItemData(0), 2u);
    EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(SelectCouplingDataForThalmDlg::IDC_SETUP))->GetCount(), 2);
    // A design without variables: no variation to choose.
    EXPECT_FALSE(d.GetDlgItem(SelectCouplingDataForThalmDlg::IDC_SELECT_VARIATION)->IsWindowEnabled());
    d.UserClick(IDCANCEL);
  });
  dlg.DoModal();
}

}  // namespace
