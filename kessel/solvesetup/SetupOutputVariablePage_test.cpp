// The "Expression Cache" page in a property sheet, driven as a user would:
// the host's report dialogs add and edit expressions, grid cells rename them
// and pick their context, sweeps and convergence.
#include "kessel/solvesetup/SetupOutputVariablePage.h"

#include <gtest/gtest.h>

#include <map>

#include "host/appframe/MessageHandler.h"
#include "host/appframe/QuorraApp.h"
#include "host/mfc/PropertySheet.h"
#include "host/plugframe/SolveSetupCommands.h"
#include "host/plinth/Assert.h"
#include "host/postplinth/OutputVariable.h"
#include "host/resultstore/SolutionManager.h"
#include "host/testing/ScopedModalDriver.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"

namespace {

// The helper, the sweep data and the items share these two numbers, so an item made with kFarField
// is matched with the quantities, contexts and sweeps that SetUp registers under 9.
constexpr unsigned kModal = 7, kFarField = 9;

// Plays the product's side of the cache. Trace IDs, units, context copies and the primary sweep
// test have real answers; the import, export and data exchange calls do nothing.
class Helper : public IExpressionCacheScriptHelper {
public:
  unsigned GetReportTypeFromName(const AString& name) override { return name == L"Modal" ? kModal : kFarField; }
  bool GetReportName(unsigned type, AString& name) override {
    name = type == kModal ? L"Modal Solution Data" : L"Far Fields";
    return true;
  }
  // Counts up before returning, so the first ID of a test is 101 and no two calls agree. The tests
  // rely on this to see that an edited item took a new trace.
  std::int32_t GetNewTraceID() override { return ++lastTrace; }
  void ExportContext(ScriptArgInfo&, unsigned, int, std::int32_t, const SimValueContext*) override {}
  void ImportContext(SimValueContext*&, unsigned, int, std::int32_t, const ScriptArgInfo&) override {}
  void DeleteContext(SimValueContext* c) override { delete c; }
  // The copy is allocated with new and belongs to the caller, who gives it back through
  // DeleteContext. Null stays null.
  SimValueContext* CloneContext(const SimValueContext* c) override { return c ? new SimValueContext(*c) : nullptr; }
  // Two missing contexts are equal, one missing context differs from a present one, and two
  // present ones are compared by value rather than by address.
  bool AreContextsEqual(const SimValueContext* a, const SimValueContext* b) override {
    return (!a && !b) || (a && b && *a == *b);
  }
  void DoContextDataExchange(io::CBlock&, bool, SimValueContext*&) override {}
  void SetSolutionID(std::int32_t id) override { solutionIDs.push_back(id); }
  IProductSolutionMgrForReportSetupUI* GetProductSolutionMgr() override { return nullptr; }
  // An expression without an entry in unitsOf gives false and leaves `units` untouched. With the
  // entry made in SetUp, S11 has no unit while Zin is in millimetres, the difference the edit test
  // is built on.
  bool GetExpressionUnits(const ExpressionCacheItem& item, ExpressionUnitRecord& units) override {
    auto it = unitsOf.find(item.mExpression);
    if (it == unitsOf.end()) return false;
    units.units = it->second;
    return true;
  }
  // Freq is the one primary sweep, so Phi is the sweep that needs a fixed value and shows up in
  // the Intrinsics column.
  bool IsPrimarySweep(const AString& name, int) override { return name == L"Freq"; }

  std::int32_t lastTrace = 100;
  // Keeps the IDs in call order, so a test can see both the one set for the active page and the
  // one that replaced it.
  std::vector<std::int32_t> solutionIDs;
  std::map<AString, int> unitsOf;
};

// Records what the page reports. A numbered message adds one entry to `numbers` and one to `args`,
// so equal indexes belong together; plain error text is kept apart in `texts`.
class Messages : public IMessageHandler {
public:
  void AddQuorraMessage(const QuorraMessage& msg) override {
    numbers.push_back(msg.GetNumber());
    args.push_back(msg.GetArg(0));
  }
  void AddErrorText(const AString& text) override { texts.push_back(text); }
  std::vector<int> numbers;
  std::vector<AString> args;
  std::vector<AString> texts;
};

// Each test fills `cache`, opens the page on it, acts through grid, buttons and dialogs, then
// compares the working copy, the grid and the caller's cache.
class ExpressionCachePageTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    SetGlobalIDesktop(&desktop);
    // Needed before a page is opened, since Add, Edit and the Intrinsics dialog come from the
    // components registered here.
    RegisterReportComponents();
    bench = std::make_unique<setuptest::SetupTestBench>();
    BaseSolutionManager* mgr = bench->design->GetSolutionManager();
    solution = mgr->AddSolution(L"Setup1 : LastAdaptive", 26);
    auto data = std::make_shared<SolutionSweepData>();
    data->AddReportType(kModal, L"Modal Solution Data");
    data->AddQuantity(kModal, L"S11");
    data->AddQuantity(kModal, L"Zin");
    data->AddSweep(kModal, L"Freq", {Value(1e9, Units::kGigaHertz), Value(2e9, Units::kGigaHertz)}, true);
    // Values are held in SI units and the unit is for display: pi/2 with kDegree is the 90deg the
    // tests type. The sweep has just the points 0 and 90deg, which is why 7deg is refused later.
    data->AddSweep(kModal, L"Phi", {Value(0.0, Units::kDegree), Value(1.5707963267948966, Units::kDegree)});
    data->AddReportType(kFarField, L"Far Fields");
    data->AddQuantity(kFarField, L"rETotal", true);
    // The last argument is the ID that ends up in m_GeometryID when the context is chosen by name:
    // Sphere2 gives 22.
    data->AddContext(kFarField, L"Sphere1", 21);
    data->AddContext(kFarField, L"Sphere2", 22);
    data->AddSweep(kFarField, L"Freq", {Value(1e9, Units::kGigaHertz)}, true);
    mgr->SetSweepData(solution, data);
    helper.unitsOf[L"Zin"] = Units::kMillimeter;
  }
  void TearDown() override {
    // Taken down from the outside in: the sheet shows the page, the page refers to `cache`, and
    // the cache's items point to the helper. The process-wide registrations go last, once nothing
    // made under them is left.
    sheet.reset();
    page.reset();
    cache.clear();
    bench.reset();
    UnregisterReportComponents();
    SetGlobalIDesktop(nullptr);
    InitializeKessel(nullptr);
  }

  // The item borrows the fixture's helper and gets a trace ID of its own, so items with the same
  // expression can still be told apart. Context and Intrinsics are left for the page to fill in.
  ExpressionCacheItem Item(const AString& title, const AString& expression, unsigned type = kModal) {
    ExpressionCacheItem item(&helper, 0, 1.0);
    item.mTitle = title;
    item.mExpression = expression;
    item.mReportType = type;
    item.mTraceID = helper.GetNewTraceID();
    return item;
  }
  // Opens the page in a modeless sheet (shown and active).
  CSetupOutputVariablePage& Open(long flags, long solutionID) {
    sheet.reset();  // the sheet goes before the page it shows
    page = std::make_unique<CSetupOutputVariablePage>();
    // Must come before Create, which shows and activates the page and so already uses the cache,
    // the solution and the flags.
    page->Initialize(cache, &messages, bench->instance, solutionID, &helper, flags);
    sheet = std::make_unique<CPropertySheet>(L"Setup");
    sheet->AddPage(page.get());
    EXPECT_TRUE(sheet->Create());
    return *page;
  }
  // Flags 3 are kShowConvergence and kEnableConvergence together: the convergence column is there
  // and can be edited.
  CSetupOutputVariablePage& Open(long flags = 3) { return Open(flags, solution); }
  // Reads the text from the grid, not from the cache, so that comparing it with Titles proves rows
  // and items still match.
  std::vector<AString> Column(int col) {
    std::vector<AString> out;
    for (long r = 0; r < page->GetGrid().GetNumRows(); ++r) out.push_back(page->GetGrid().GetCellText(r, col));
    return out;
  }
  std::vector<AString> Titles(const ExpressionCache& c) {
    std::vector<AString> out;
    for (const ExpressionCacheItem& i : c) out.push_back(i.mTitle);
    return out;
  }
  bool Visible(int id) { return page->GetDlgItem(id)->IsWindowVisible(); }
  bool Enabled(int id) { return page->GetDlgItem(id)->IsWindowEnabled(); }

  // Members are destroyed in reverse order, so the order here matters: the sheet goes before the
  // page, the page before `cache`, and the cache before the helper its items point to.
  QuorraApp app;
  QuorraDesktop desktop;
  Helper helper;
  Messages messages;
  std::unique_ptr<setuptest::SetupTestBench> bench;
  long solution = -1;
  ExpressionCache cache;
  std::unique_ptr<CSetupOutputVariablePage> page;
  std::unique_ptr<CPropertySheet> sheet;
};

TEST_F(ExpressionCachePageTest, OptionFlagsShowColumnsAndTheTimeStepGroup) {
  cache.push_back(Item(L"S11", L"S11"));
  // With no flag set, the convergence column and the six time step controls (5188 to 5193) are
  // hidden, while the rest of the page works as usual.
  Open(0);
  EXPECT_TRUE(page->GetGrid().IsColumnHidden(4));
  for (int id : {5188, 5189, 5190, 5191, 5192, 5193}) EXPECT_FALSE(Visible(id)) << id;
  EXPECT_FALSE(Visible(4039));
  EXPECT_TRUE(Visible(4034));
  EXPECT_EQ(page->GetTitle(), L"Expression Cache");
  sheet.reset();

  // Changed while no sheet is open, so the next page reads it on opening. 2e-9 seconds in
  // nanoseconds is split into "2" in the edit and "ns" in the unit list.
  cache.mConstantDelta = Value(2e-9, Units::kNanosecond);
  Open(1 | 8);
  EXPECT_FALSE(page->GetGrid().IsColumnHidden(4));
  EXPECT_FALSE(page->GetGrid().IsCellEnabled(0, 4));  // shown, not enabled without bit 2
  EXPECT_EQ(page->GetDlgItemText(5188), L"Evaluation Time Step");
  EXPECT_EQ(page->GetDlgItemText(5192), L"2");
  EXPECT_EQ(page->GetDlgItemText(5191), L"ns");
  EXPECT_TRUE(Enabled(5192));
  EXPECT_FALSE(Enabled(5193));
  // The two radio buttons exclude each other's fields: 5189 (constant step) enables the value and
  // its unit, 5190 (number of steps) enables only the count.
  ASSERT_TRUE(page->UserClick(5190));
  EXPECT_FALSE(Enabled(5192));
  EXPECT_FALSE(Enabled(5191));
  EXPECT_TRUE(Enabled(5193));
  sheet.reset();

  // Bit 4 makes items added here relative by default.
  Open(4);
  // The flag is applied to the working copy; the caller's cache still has 0 because this page has
  // not been left.
  EXPECT_EQ(page->GetWorkingCache().mUseRelativeConvergence, 1);
  EXPECT_EQ(cache.mUseRelativeConvergence, 0);
}

TEST_F(ExpressionCachePageTest, WithoutASolutionThePageOnlyExplains) {
  cache.push_back(Item(L"S11", L"S11"));
  Open(3, id::invalidID);
  EXPECT_TRUE(Visible(4039));
  // 4035 to 4038 are Add, Remove, Remove All and Edit. They are hidden along with the grid, which
  // stays empty although the cache holds an item.
  for (int id : {4034, 4035, 4036, 4037, 4038}) EXPECT_FALSE(Visible(id)) << id;
  EXPECT_EQ(page->GetGrid().GetNumRows(), 0);
}

TEST_F(ExpressionCachePageTest, ItemsOfUnknownTypeOrContextDropOutWithTheirMessages) {
  // Has to exist before Open, because the items are checked while the page is being activated.
  AssertRecorder asserts;
  ExpressionCacheItem unknown = Item(L"Bad", L"Nonsense", ExpressionCacheItem::k_UnknownReportType);
  // An item of unknown type finds it through the design's output variables.
  bench->design->GetOutputVariables().emplace_back(1, L"farOut", L"rETotal");
  bench->design->GetOutputVariables().back().SetRequiresContext(true);
  ExpressionCacheItem typed = Item(L"Typed", L"farOut", ExpressionCacheItem::k_UnknownReportType);
  // Written in lower case on purpose: context names match in any case. farOut leads to rETotal,
  // which gives the type kFarField, where "sphere2" finds Sphere2 with ID 22.
  typed.mContextName = L"sphere2";
  ExpressionCacheItem lost = Item(L"Lost", L"rETotal", kFarField);
  lost.mContextName = L"Nowhere";
  for (const auto& i : {unknown, typed, lost}) cache.push_back(i);
  Open();
  // 186 reports an item whose report type can't be found, 187 one whose context doesn't exist.
  // They arrive in cache order, each with the item's title.
  EXPECT_EQ(messages.numbers, (std::vector<int>{186, 187}));
  EXPECT_EQ(messages.args, (std::vector<AString>{L"Bad", L"Lost"}));
  // "Nonsense" is no output variable at all: refused quietly, no check report.
  EXPECT_FALSE(asserts.Has("!\"GetOutputVariableReportType output variable matches no reports\""));
  // The remaining item found its type and context. The interrogator reads an
  // output variable's name as no quantity, so "None" stays in its menu.
  EXPECT_EQ(Column(0), std::vector<AString>{L"Typed"});
  EXPECT_EQ(Column(2), std::vector<AString>{L"Sphere2"});
  EXPECT_EQ(page->GetGrid().GetComboChoices(0, 2), (std::vector<AString>{L"None", L"Sphere1", L"Sphere2"}));
  EXPECT_EQ(page->GetWorkingCache()[0].mReportType, kFarField);
  EXPECT_TRUE(page->GetGrid().IsRowSelected(0));
  // The caller's cache changes only when the page is left.
  EXPECT_EQ(cache.size(), 3u);
  ASSERT_TRUE(sheet->PressButton(PSBTN_OK));
  EXPECT_EQ(Titles(cache), std::vector<AString>{L"Typed"});
  ASSERT_TRUE(cache[0].mContext);
  EXPECT_EQ(cache[0].mContext->m_GeometryID, 22);
  // The helper is given the solution while the page is active and id::invalidID once it is left,
  // so it keeps no solution after the page is closed.
  EXPECT_EQ(helper.solutionIDs, (std::vector<std::int32_t>{static_cast<std::int32_t>(solution), id::invalidID}));
}

TEST_F(ExpressionCachePageTest, AddingOneExpressionTwiceGivesTwoTitles) {
  ScopedModalDriver driver;
  Open();
  // The handler is set up before the button is clicked, since the click does not return until the
  // modal dialog is closed.
  driver.OnDialog(kAddTracesDialogID, [](CDialog& d) {
    EXPECT_EQ(d.GetWindowText(), L"Add To Expression Cache");
    EXPECT_EQ(d.GetDlgItemText(1000), L"Expression");
    d.UserType(1003, L"mag(S11)");
    d.UserType(1004, L"Phi='90deg'");
    d.UserClick(1005);
    d.UserClick(1005);
    // An expression of nothing the solution knows is refused with a box.
    d.UserType(1003, L"mag(Q99)");
    d.UserClick(1005);
    d.UserClick(IDCANCEL);
  });
  ASSERT_TRUE(page->UserClick(4035));
  EXPECT_TRUE(driver.Verify());
  const ExpressionCache& c = page->GetWorkingCache();
  // Signs become "_", so mag(S11) gives mag_S11_. The second time that title is taken, and a 1 is
  // appended: mag_S11_1.
  EXPECT_EQ(Titles(c), (std::vector<AString>{L"mag_S11_", L"mag_S11_1"}));
  EXPECT_NE(c[0].mTraceID, c[1].mTraceID);
  EXPECT_EQ(c[0].mReportType, kModal);
  // A freshly added item keeps the trailing blank that IntrinsicsText puts after each sweep. It
  // disappears at the next activation, as checked at the end of this test.
  EXPECT_EQ(c[0].mIntrinsics, L"Phi='90deg' ");
  EXPECT_EQ(Column(3), (std::vector<AString>{L"Phi='90deg' ", L"Phi='90deg' "}));
  EXPECT_TRUE(page->GetGrid().IsRowSelected(1));
  // The Expression cell can't be typed into; an expression changes through the Edit button, which
  // also renews the trace and checks the units.
  EXPECT_FALSE(page->GetGrid().IsCellEnabled(1, 1));
  EXPECT_TRUE(Enabled(4036));
  EXPECT_TRUE(Enabled(4037));
  // The report owner answers for the items' traces.
  TraceDefinition trace;
  ASSERT_TRUE(page->GetTrace(trace, c[0].mTraceID));
  EXPECT_EQ(trace.m_Components, std::vector<AString>{L"mag(S11)"});
  ASSERT_EQ(trace.m_PointSet.m_SubSweeps.size(), 2u);
  EXPECT_EQ(trace.m_PointSet.m_SubSweeps[0].m_Selected.size(), 2u);  // Freq: all
  ASSERT_EQ(trace.m_PointSet.m_SubSweeps[1].m_Selected.size(), 1u);
  EXPECT_NEAR(trace.m_PointSet.m_SubSweeps[1].m_Selected[0].GetValue(), 1.5707963267948966, 1e-15);
  EXPECT_TRUE(trace.m_Definition.GetReportTypeSolutionDefinition().GetSimValueContext().HasValue(L"ExpressionCache"));
  ReportDefinition report;
  ASSERT_TRUE(page->GetReport(report, c[1].mTraceID));
  EXPECT_EQ(report.m_Name, L"Modal Solution Data");
  // An unknown trace ID fails and also resets the definition, so the result of the earlier
  // successful call does not linger in `report`.
  EXPECT_FALSE(page->GetReport(report, 9999));
  EXPECT_EQ(report.m_ReportType, rep::kNoReportType);
  std::map<unsigned, std::vector<long>> selected;
  page->GetSelectedTraceIDs(selected);
  // The row added last is the selected one, and its trace is filed under its report type.
  EXPECT_EQ(selected[kModal], std::vector<long>{c[1].mTraceID});
  // Activated again, the Intrinsics are normalised.
  page->OnSetActive();
  EXPECT_EQ(Column(3), (std::vector<AString>{L"Phi='90deg'", L"Phi='90deg'"}));
}

TEST_F(ExpressionCachePageTest, RenamesAreCheckedAndRowsKeepTheirItems) {
  for (const auto& t : {L"A", L"B", L"C"}) cache.push_back(Item(t, L"S11"));
  Open();
  CQuorraGrid& grid = page->GetGrid();
  // A blank is stored as "_", and the cell shows what was stored.
  ASSERT_TRUE(grid.UserEditCell(0, 0, L"my gain"));
  EXPECT_EQ(page->GetWorkingCache()[0].mTitle, L"my_gain");
  EXPECT_EQ(grid.GetCellText(0, 0), L"my_gain");
  // A name in use (any case): 185 with the new name, the old Title back.
  ASSERT_TRUE(grid.UserEditCell(1, 0, L"MY_GAIN"));
  EXPECT_EQ(messages.numbers, std::vector<int>{185});
  EXPECT_EQ(messages.args, std::vector<AString>{L"MY_GAIN"});
  EXPECT_EQ(grid.GetCellText(1, 0), L"B");
  // Not a valid name: the name server's reason, the old Title back.
  ASSERT_TRUE(grid.UserEditCell(1, 0, L"2nd"));
  EXPECT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(grid.GetCellText(1, 0), L"B");
  // Its own name again, in another case, is no clash.
  ASSERT_TRUE(grid.UserEditCell(2, 0, L"c"));
  EXPECT_EQ(page->GetWorkingCache()[2].mTitle, L"c");

  // Remove takes the row's own item, also after a rename.
  ASSERT_TRUE(grid.UserClickCell(0, 0));
  ASSERT_TRUE(page->UserClick(4036));
  EXPECT_EQ(Titles(page->GetWorkingCache()), (std::vector<AString>{L"B", L"c"}));
  EXPECT_EQ(Column(0), (std::vector<AString>{L"B", L"c"}));
  // After a removal no row is selected, so Remove is disabled even though two rows are left. The
  // next removal needs a click on a row first.
  EXPECT_FALSE(Enabled(4036));
  ASSERT_TRUE(grid.UserClickCell(1, 0));
  ASSERT_TRUE(page->UserClick(4036));
  EXPECT_EQ(Titles(page->GetWorkingCache()), std::vector<AString>{L"B"});
  ASSERT_TRUE(page->UserClick(4037));
  EXPECT_TRUE(page->GetWorkingCache().empty());
  EXPECT_EQ(grid.GetNumRows(), 0);
  EXPECT_FALSE(Enabled(4037));
  // Cancel leaves the caller's cache as it was.
  ASSERT_TRUE(sheet->PressButton(PSBTN_CANCEL));
  EXPECT_EQ(Titles(cache), (std::vector<AString>{L"A", L"B", L"C"}));
}

TEST_F(ExpressionCachePageTest, EditingToAnotherUnitClearsConvergence) {
  ExpressionCacheItem item = Item(L"Z", L"S11");
  item.mIsConvergence = true;
  // An absolute limit without a unit, so the column shows the bare number "0.5".
  item.mUseRelativeConvergence = 0;
  item.mMaxConvergeValue = Value(0.5, Units::kNoUnits);
  cache.push_back(item);
  ScopedModalDriver driver;
  Open();
  EXPECT_EQ(Column(4), std::vector<AString>{L"0.5"});
  // Copied by value, because the edit changes the item in place.
  const std::int32_t before = page->GetWorkingCache()[0].mTraceID;
  driver.OnDialog(kEditExpressionDialogID, [](CDialog& d) {
    EXPECT_EQ(d.GetDlgItemText(1003), L"S11");
    d.UserType(1003, L"Zin");
    d.UserClick(IDOK);
  });
  ASSERT_TRUE(page->UserClick(4038));
  const ExpressionCacheItem& edited = page->GetWorkingCache()[0];
  EXPECT_EQ(edited.mExpression, L"Zin");
  // A limit of 0.5 without a unit means nothing for an expression in millimetres. Convergence is
  // switched off and the limit restarts at 1 in the new unit, held as 1e-3 metres.
  EXPECT_FALSE(edited.mIsConvergence);
  EXPECT_EQ(edited.mMaxConvergeValue.GetUnits(), Units::kMillimeter);
  EXPECT_DOUBLE_EQ(edited.mMaxConvergeValue.GetValue(), 1e-3);
  EXPECT_NE(edited.mTraceID, before);
  EXPECT_EQ(Column(1), std::vector<AString>{L"Zin"});
  EXPECT_EQ(Column(4), std::vector<AString>{L"None"});
  // Cancel in the host dialog changes nothing.
  driver.AnswerDialog(kEditExpressionDialogID, IDCANCEL);
  ASSERT_TRUE(page->UserClick(4038));
  EXPECT_EQ(page->GetWorkingCache()[0].mExpression, L"Zin");
}

TEST_F(ExpressionCachePageTest, ContextIntrinsicsAndConvergenceCells) {
  ExpressionCacheItem far = Item(L"Far", L"rETotal", kFarField);
  cache.push_back(far);
  cache.push_back(Item(L"S", L"S11"));
  ScopedModalDriver driver;
  Open(3);
  CQuorraGrid& grid = page->GetGrid();
  // Context: the chosen name's id goes into the item's context.
  ASSERT_TRUE(grid.UserEditCell(0, 2, L"Sphere2"));
  EXPECT_EQ(page->GetWorkingCache()[0].mContext->m_GeometryID, 22);
  // Intrinsics: the sweep-selection dialog; a value not in the sweep is
  // refused and the dialog stays open.
  EXPECT_EQ(grid.GetCellText(1, 3), L"Phi='0'");
  driver.OnDialog(kSweepSelectionDialogID, [](CDialog& d) {
    d.UserType(1004, L"Phi='7deg'");
    d.UserClick(IDOK);
    EXPECT_TRUE(d.IsOpen());
    d.UserType(1004, L"Phi='90deg'");
    d.UserClick(IDOK);
  });
  // The box appears while the dialog is still open, so its answer must be queued before the cell
  // is clicked.
  driver.AnswerMessageBox(IDOK, L"Phi has no value");
  const std::int32_t before = page->GetWorkingCache()[1].mTraceID;
  ASSERT_TRUE(grid.UserClickButtonCell(1, 3));
  EXPECT_EQ(grid.GetCellText(1, 3), L"Phi='90deg'");
  EXPECT_EQ(page->GetWorkingCache()[1].mIntrinsics, L"Phi='90deg'");
  // Changed Intrinsics make a different trace, so the item gets a new ID just as it does when its
  // expression is edited.
  EXPECT_NE(page->GetWorkingCache()[1].mTraceID, before);
  // Convergence: the adaptive convergence dialog, all four values copied.
  driver.OnDialog(18122, [](CDialog& d) {
    d.UserClick(4041);
    d.UserClick(4043);
    d.UserType(4045, L"2.5");
    d.UserClick(IDOK);
  });
  ASSERT_TRUE(grid.UserClickButtonCell(1, 4));
  const ExpressionCacheItem& s = page->GetWorkingCache()[1];
  EXPECT_TRUE(s.mIsConvergence);
  EXPECT_EQ(s.mUseRelativeConvergence, 1);
  EXPECT_EQ(s.mMaxConvergenceDelta, 2.5);
  // A relative limit is shown as a percentage, unlike the bare "0.5" of an absolute one in the
  // edit test.
  EXPECT_EQ(grid.GetCellText(1, 4), L"2.5 %");
  EXPECT_TRUE(driver.Verify());
}

TEST_F(ExpressionCachePageTest, TheTimeStepIsReadBeforeTheCacheIsWritten) {
  cache.push_back(Item(L"S11", L"S11"));
  cache.mConstantDelta = Value(1e-9, Units::kNanosecond);
  ScopedModalDriver driver;
  Open(8);
  ASSERT_TRUE(page->UserClick(5190));
  ASSERT_TRUE(page->UserType(5193, L"many"));
  driver.AnswerMessageBox(IDOK);
  // The count must be a number. "many" brings up a box, OK is refused and the sheet stays open
  // with nothing written, not even the choice of radio button.
  EXPECT_FALSE(sheet->PressButton(PSBTN_OK));
  EXPECT_EQ(cache.mUsingNumSolveSteps, 0);
  ASSERT_TRUE(page->UserType(5193, L"5"));
  ASSERT_TRUE(page->UserClick(5189));
  ASSERT_TRUE(page->UserType(5192, L"2 parsecs"));
  // A bad time step is refused too, but its reason goes to the message handler instead of a box.
  EXPECT_FALSE(sheet->PressButton(PSBTN_OK));
  EXPECT_EQ(messages.texts.size(), 1u);
  // The 5 typed above is valid, yet the cache still holds 1: the page writes nothing until the
  // fields have been read successfully.
  EXPECT_EQ(cache.mNumberSolveSteps, 1);
  ASSERT_TRUE(page->UserType(5192, L"3"));
  // The edit holds just "3", so the unit comes from the list: 3 ps is stored as 3e-12 seconds.
  ASSERT_TRUE(page->UserSelect(5191, L"ps"));
  ASSERT_TRUE(sheet->PressButton(PSBTN_OK));
  EXPECT_EQ(cache.mUsingNumSolveSteps, 0);
  // The count is stored although the constant step is in use, so switching the radio button does
  // not lose it.
  EXPECT_EQ(cache.mNumberSolveSteps, 5);
  EXPECT_DOUBLE_EQ(cache.mConstantDelta.GetValue(), 3e-12);
  EXPECT_EQ(cache.size(), 1u);
}

// A setup that keeps its expression cache through copies and edits.
class CacheSetup : public setuptest::TestSetup {
public:
  bool HasExpressionCache() const override { return true; }
  // Gives a CacheSetup with its cache copied. runSheet casts the clone to CacheSetup and would get
  // null from a clone of another type.
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<CacheSetup>(*this); }
};

TEST_F(ExpressionCachePageTest, OkOfTheSheetCommitsThroughTheEditCommand) {
  auto owned = std::make_unique<CacheSetup>();
  owned->SetName(L"Setup1");
  auto* setup = static_cast<CacheSetup*>(bench->Mgr()->AddSetup(std::move(owned)));
  setup->GetExpressionCache().push_back(Item(L"A", L"S11"));
  setup->GetExpressionCache().push_back(Item(L"B", L"S11"));
  // Looks the setup up by name at each call, so the answer does not depend on a pointer taken
  // before an edit, undo or redo.
  auto titles = [&] { return Titles(static_cast<CacheSetup*>(bench->Mgr()->GetSetup(L"Setup1"))->GetExpressionCache()); };

  // The caller hands the page a working copy of the setup; Cancel leaves it.
  auto runSheet = [&](int button, std::unique_ptr<MUndoableObject>& copyOut) {
    copyOut = setup->Clone();
    // Only borrowed: `copyOut` owns the clone and must stay alive while the page is open, because
    // the page writes into this cache when it is left.
    auto* copy = dynamic_cast<CacheSetup*>(copyOut.get());
    sheet.reset();  // the sheet goes before the page it shows
    page = std::make_unique<CSetupOutputVariablePage>();
    page->Initialize(copy->GetExpressionCache(), &messages, bench->instance, solution, &helper, 3);
    sheet = std::make_unique<CPropertySheet>(L"Setup1");
    sheet->AddPage(page.get());
    EXPECT_TRUE(sheet->Create());
    // Selecting the first row and removing it takes out A, so a committed sheet leaves just B.
    EXPECT_TRUE(page->GetGrid().UserClickCell(0, 0));
    EXPECT_TRUE(page->UserClick(4036));
    EXPECT_TRUE(sheet->PressButton(button));
  };
  std::unique_ptr<MUndoableObject> copy;
  const size_t undoBefore = bench->Executor().GetUndoCount();
  runSheet(PSBTN_CANCEL, copy);
  // Using the page records no undo step by itself; that happens when the caller runs the edit
  // command.
  EXPECT_EQ(bench->Executor().GetUndoCount(), undoBefore);
  EXPECT_EQ(titles(), (std::vector<AString>{L"A", L"B"}));

  runSheet(PSBTN_OK, copy);
  // release() hands the clone over to the command, so `copy` is empty afterwards. The page's
  // result reaches the design here and not when OK is pressed.
  ASSERT_TRUE(bench->Exec(std::make_unique<CEditSolveSetupCommand>(bench->instance, bench->Module(), L"Setup1",
                                                                   dynamic_cast<CSolveSetup*>(copy.release()))));
  EXPECT_EQ(titles(), std::vector<AString>{L"B"});
  // One undo brings back both expressions, which shows that the cache travels with the setup as a
  // single step.
  ASSERT_TRUE(bench->project.Undo());
  EXPECT_EQ(titles(), (std::vector<AString>{L"A", L"B"}));
  ASSERT_TRUE(bench->project.Redo());
  EXPECT_EQ(titles(), std::vector<AString>{L"B"});
}

}  // namespace
