// The "Mesh Statistics" display: its grid filled from the solver's files, the
// initial mesh when the solution has none, layout, sorting events and export.
#include "kessel/solution/MeshInfoDisplayItem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/appframe/QuorraApp.h"
#include "host/plinth/MessageManager.h"
#include "host/testing/ScopedModalDriver.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/model/testing/ModelTestSupport.h"
#include "kessel/solution/SolutionModule.h"

namespace {

// Answers the display's questions from its own fields, so a test chooses the source of the
// statistics by filling `solved`, `initial` or neither. An empty list answers false, which sends
// the display on to its next source.
class MeshFilesModule : public CSolutionModule {
public:
  explicit MeshFilesModule(DesignBase* d) : CSolutionModule(d, nullptr, 0) {}
  std::vector<AString> solved, initial;
  long version = 4;
  // Mutable because the const query below records each solution id it is asked for.
  mutable std::vector<long> solutionIDs;
  IItem* GetFolder(IDesignInstance*) override { return nullptr; }
  std::unique_ptr<CSolutionCmdTarget> CreateCmdTarget() override { return nullptr; }
  void UpdateDefinition(int, long) override {}
  bool GetMeshInfoFileNames(const ISimulationSetup*, const AString&, long id, std::vector<AString>& files,
                            int) const override {
    solutionIDs.push_back(id);
    files = solved;
    return !solved.empty();
  }
  bool GetInitialMeshInfoFileNames(const AString&, long v, std::vector<AString>& files, int) const override {
    // Only the current version has files, so a display must ask with the version the module
    // reports.
    if (v != version) return false;
    files = initial;
    return !initial.empty();
  }
  long GetInitialMeshInfoVersion(int) const override { return version; }
};

class MeshDisplay : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    // The design manager is handed the design and the fixture keeps a plain pointer. The cast
    // holds because this factory's designs are ModelDesign objects.
    design = static_cast<modeltest::ModelDesign*>(
        project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Antenna")));
    IGeomOperationsManager* ops = design->geometry->GetOperationsManager();
    // The statistics file names bodies by id, so the model needs real bodies whose ids can be
    // turned into the names Box1 and Feed.
    box = ops->CreateBox(L"Box1", {0, 0, 0}, {1, 1, 1});
    feed = ops->CreateBox(L"Feed", {2, 0, 0}, {1, 1, 1});
    design->GetSolutionManager()->AddSimulationSetup(L"Setup1", 3);
    // The id kept here is the one a key without a solution is expected to be completed with.
    entry = design->GetSolutionManager()->AddSolution(L"Setup1 : LastAdaptive", 26, 3);
    dir = std::filesystem::path(::testing::TempDir()) / ("meshdisplay-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string b = std::to_string(box), f = std::to_string(feed);
    // Feed is written before Box1, so name order in the grid can only come from sorting. The
    // counts add up to 30 + 12 = 42, the total that the tests expect.
    stats = File("s.txt", "Body|Tets|Min\n" + f + "|30|0.2\n" + b + "|12|0.1\n");
    module = std::make_unique<MeshFilesModule>(design);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    InitializeKessel(nullptr);
  }
  // The temporary stream is closed at the end of its statement, so the text is in the file before
  // the path is returned.
  AString File(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return AString((dir / name).string());
  }
  // By default the key has no solution, which makes the display look one up. The item dies on
  // return while the page lives on: the page was given the module and does not need the item.
  // Ownership moves from the base pointer to the derived one, so that tests can reach the page's
  // own methods.
  std::unique_ptr<MeshInfoDisplayItemUI> Open(long setup = 3, long solution = id::invalidID) {
    MeshInfoDisplayItem item(module.get());
    std::unique_ptr<DisplayItemUI> ui = item.CreateUI(nullptr, SolutionVariationKey(setup, L"w='1mm'", solution, -1), 1);
    auto* mesh = dynamic_cast<MeshInfoDisplayItemUI*>(ui.get());
    EXPECT_NE(mesh, nullptr);
    ui.release();
    std::unique_ptr<MeshInfoDisplayItemUI> owned(mesh);
    owned->Create();
    return owned;
  }
  // Reads the cells in the grid's present row order, so the result shows the sorting.
  static std::vector<std::string> Column(CQuorraGrid& g, int col) {
    std::vector<std::string> out;
    for (long r = 0; r < g.GetNumRows(); ++r) out.push_back(g.GetCellText(r, col).ToUtf8());
    return out;
  }

  QuorraApp app;
  modeltest::ModelFactory factory;
  QuorraProject project{L"Horn"};
  modeltest::ModelDesign* design = nullptr;
  // Declared after the project and so destroyed before it, while the design it was built on still
  // exists.
  std::unique_ptr<MeshFilesModule> module;
  std::int32_t box = 0, feed = 0;
  long entry = -1;
  std::filesystem::path dir;
  AString stats;
};

TEST_F(MeshDisplay, ItemLabelIndexAndKeys) {
  {
    // Lives in a scope of its own because its destructor resets the shared index, which is checked
    // after the scope.
    MeshInfoDisplayItem item(module.get());
    EXPECT_EQ(item.GetLabel(), L"Mesh Statistics");
    EXPECT_EQ(MeshInfoDisplayItem::GetItemLabel(), 18086);
    EXPECT_TRUE(item.ProblemTypeDependent());
    EXPECT_FALSE(item.SolutionDependent());
    item.SetIndex(3);
    EXPECT_EQ(MeshInfoDisplayItem::GetItemIndex(), 3);
    EXPECT_EQ(item.GetIndex(), 3);
    const SolutionVariationKey a(3, L"w='1mm'", 7, 1);
    EXPECT_TRUE(item.IsKeyEqual(a, SolutionVariationKey(3, L"w='1mm'", 9, 2)));
    EXPECT_FALSE(item.IsKeyEqual(a, SolutionVariationKey(3, L"w='1mm' ", 7, 1)));
    EXPECT_FALSE(item.IsKeyEqual(a, SolutionVariationKey(4, L"w='1mm'", 7, 1)));
  }
  EXPECT_EQ(MeshInfoDisplayItem::GetItemIndex(), -1);
}

TEST_F(MeshDisplay, FillsTheGridFromTheSolutionFiles) {
  module->solved = {stats};
  auto ui = Open();
  // A list of exactly one id also shows that the files were asked for once.
  EXPECT_EQ(module->solutionIDs, std::vector<long>{entry});  // the setup's solution
  EXPECT_EQ(ui->GetKey().GetSolutionID(), entry);
  CQuorraSortableGridCtrl& g = ui->GetGrid();
  EXPECT_TRUE(g.IsWindowVisible());
  EXPECT_FALSE(ui->GetDlgItem(MeshInfoDisplayItemUI::k_NoStatistics)->IsWindowVisible());
  // The hidden name column plus Tets and Min.
  ASSERT_EQ(g.GetNumColumns(), 3);
  EXPECT_TRUE(g.IsColumnHidden(0));
  EXPECT_EQ(g.GetColumnTitle(1), L"Tets");
  EXPECT_EQ(g.GetTextColumnType(2), 2);
  // Sorted by body name (the hidden first column), row titles the names.
  EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"Box1", "Feed"}));
  EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"12", "30"}));
  EXPECT_EQ(g.GetRowTitle(1), L"Feed");
  EXPECT_TRUE(g.IsReadOnly());
  EXPECT_EQ(ui->GetTotal(), 42);
  EXPECT_EQ(ui->GetDlgItemText(MeshInfoDisplayItemUI::k_Total), L"42");
  EXPECT_FALSE(ui->IsShowingInitialMesh());
  // The margin is the width of the names plus the margin the grid had at the start, hence strictly
  // greater.
  EXPECT_GT(g.GetLeftMarginSize(), g.GetIdealColumnWidth(0));

  // Header clicks reach the sortable grid: event 12 with its column, 25 with 0.
  EXPECT_TRUE(g.FireEvent(GRID_EVENT_HEADER_CLICKED, {1}));
  EXPECT_EQ(g.GetSortColumn(), 1);
  EXPECT_TRUE(g.FireEvent(25, {}));
  EXPECT_EQ(g.GetSortColumn(), 0);

  // Layout: the button centred 5 above the bottom, the grid 5 from the edge and the button.
  ui->UserResize(400, 300);
  CRect button, grid;
  ui->GetDlgItem(MeshInfoDisplayItemUI::k_Export)->GetWindowRect(&button);
  g.GetWindowRect(&grid);
  EXPECT_EQ(button.bottom, 295);
  EXPECT_EQ(button.left, 200 - button.Width() / 2);
  EXPECT_EQ(grid.right, 395);
  EXPECT_EQ(grid.bottom, button.top - 5);
}

// `solved` stays empty throughout, so the display can never take the solution's own files here.
TEST_F(MeshDisplay, InitialMeshOrNothing) {
  {
    // Unknown setup: the static, not the grid.
    auto ui = Open(99);
    EXPECT_FALSE(ui->GetGrid().IsWindowVisible());
    EXPECT_TRUE(ui->GetDlgItem(MeshInfoDisplayItemUI::k_NoStatistics)->IsWindowVisible());
  }
  {
    // No solution files: the initial mesh, valid while its version stands.
    module->initial = {stats};
    // This key already names its solution, so the version is fetched although the key needs no
    // completing.
    auto ui = Open(3, entry);
    EXPECT_TRUE(ui->IsShowingInitialMesh());
    EXPECT_EQ(ui->GetInitialMeshVersion(), 4);
    EXPECT_EQ(ui->GetGrid().GetNumRows(), 2);
    EXPECT_TRUE(ui->Validate());
    // The page took version 4 when it was filled. Nothing refills it, so only the comparison in
    // Validate can notice the change.
    module->version = 5;
    EXPECT_FALSE(ui->Validate());
  }
  {
    // Neither: an empty display.
    module->initial.clear();
    auto ui = Open();
    EXPECT_FALSE(ui->GetGrid().IsWindowVisible());
    EXPECT_EQ(ui->GetGrid().GetNumRows(), 0);
    // With no initial mesh on show the version plays no part, and the base class's answer counts.
    EXPECT_TRUE(ui->Validate());
  }
}

TEST_F(MeshDisplay, ExportWritesTheReportOrSaysWhyNot) {
  // The export runs on the design's first instance; without one it would return with no file and
  // no message, and the checks below would fail.
  design->AddInstance(design->CreateDesignInstance(L"Antenna"));
  module->solved = {stats};
  auto ui = Open();
  const std::filesystem::path out = dir / "out.mstat";
  const AString unwritable((dir / "no" / "such" / "x.mstat").string());
  QuorraMessageManager* mm = design->GetIDesktop()->GetMessageManager();
  // Emptied so that the count below covers only the messages of the three clicks.
  mm->ClearMessageWindow();
  {
    ScopedModalDriver driver;
    // The answers are used in order, one for each click: a good path, an empty one that cancels
    // the dialog, and a path in a folder that does not exist.
    driver.ChooseFile(AString(out.string())).ChooseFile(AString()).ChooseFile(unwritable);
    ui->UserClick(MeshInfoDisplayItemUI::k_Export);
    ui->UserClick(MeshInfoDisplayItemUI::k_Export);  // cancelled
    ui->UserClick(MeshInfoDisplayItemUI::k_Export);
  }
  std::ifstream f(out);
  const std::string text((std::istreambuf_iterator<char>(f)), {});
  EXPECT_NE(text.find("Total number of mesh element: 42\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Problem Type:      "), std::string::npos) << text;
  // The export goes through the design's command execution but must not leave a step to undo.
  EXPECT_EQ(project.GetCommandExecutor().GetUndoCount(), 0u);
  // The only message is the third click's: a finished export and a cancelled dialog say nothing.
  ASSERT_EQ(mm->GetMessageWindow().size(), 1u);
  const QuorraMessage& m = mm->GetMessageWindow()[0].message;
  EXPECT_EQ(m.GetNumber(), 24639);
  EXPECT_EQ(m.GetLibrary(), 0);
  EXPECT_EQ(m.GetHelpId(), 32);
  EXPECT_EQ(m.GetArg(0), unwritable);
}

// The report appears whole or not at all: a full disk is reported (the close
// is checked), and a protected file is not replaced.
TEST_F(MeshDisplay, ExportThatCannotBeWrittenSaysSoAndKeepsTheOldFile) {
  design->AddInstance(design->CreateDesignInstance(L"Antenna"));
  module->solved = {stats};
  auto ui = Open();
  const std::filesystem::path kept = dir / "kept.mstat";
  // Written before the mode is changed, as a file with mode 0444 could not be opened for writing
  // by an ordinary user.
  std::ofstream(kept) << "old";
  ::chmod(kept.c_str(), 0444);
  // A full disk: a link to /dev/full (the dialog adds the extension).
  const std::filesystem::path full = dir / "full.mstat";
  // On Linux /dev/full can be opened but refuses written data with a no-space error, so this
  // export fails after the opening step, unlike the protected file.
  std::filesystem::create_symlink("/dev/full", full);
  QuorraMessageManager* mm = design->GetIDesktop()->GetMessageManager();
  mm->ClearMessageWindow();
  {
    ScopedModalDriver driver;
    // The full disk comes first and the protected file second; the messages below are checked in
    // that order.
    driver.ChooseFile(AString(full.string())).ChooseFile(AString(kept.string()));
    ui->UserClick(MeshInfoDisplayItemUI::k_Export);
    ui->UserClick(MeshInfoDisplayItemUI::k_Export);
  }
  const std::vector<AString> lines = mm->GetMessageWindowLines();
  ASSERT_EQ(lines.size(), 2u) << (lines.empty() ? std::string() : lines[0].ToUtf8());
  EXPECT_NE(lines[0].Find(L"full.mstat"), -1) << lines[0].ToUtf8();
  // The system's own reason has to reach the user as part of the message text.
  EXPECT_NE(lines[0].Find(L"No space left"), -1) << lines[0].ToUtf8();
  // The protected file is refused on opening, which posts the numbered message; the full disk's
  // message carries its text directly.
  EXPECT_EQ(mm->GetMessageWindow()[1].message.GetNumber(), 24639);
  std::ifstream f(kept);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(f)), {}), "old");
}

}  // namespace
