// The report context sub-dialogs driven through their controls: geometry
// choice, points shown or hidden, the range check, the definition written,
// the normalised-distance column and the layout.
#include "kessel/design/ReportContextDlg.h"

#include <gtest/gtest.h>

#include "host/appframe/QuorraApp.h"
#include "kessel/KesselInit.h"
#include "kessel/design/testing/DesignTestSupport.h"

namespace {

using designtest::TestDesign;

// One object stands in for both dialog hosts and the data extractor, so a test can steer the
// dialog through the public fields and read back what it reported.
struct Hosts : IReportSetupUIContextDlgHost, IContextSubDialogHost, ISimDataExtractor {
  // Report dialog host.
  void OnContextChanged(int what) override { changes.push_back(what); }
  // Only the normalised-distance name finds a column. The pointer is lent: the next SetColumn
  // destroys the column it points to.
  const Column* GetColumn(const AString& name) const override {
    return name == val::kIntrinsicNormDist ? column.get() : nullptr;
  }
  // The name is not looked at, so a write under any name replaces the one column. The counter lets
  // a test prove that a refused entry wrote nothing.
  void SetColumn(const AString& name, std::unique_ptr<Column> c) override {
    ++columnsSet;
    column = std::move(c);
  }
  // Sub-dialog host.
  DesignSolutionDefinition GetCurrentDefinition() const override { return current; }
  // The layout test relies on this 50: it is the left edge of the combo and the edit, and 400 - 50
  // gives their width of 350.
  int GetLabelColumnWidth() const override { return 50; }
  // Extractor: "Line1" 11 (takes points), "Box" 12, "Line2" 13 (takes points).
  AString GetContextLabel(int, int) const override { return L"Geometry:"; }
  void GetGeometryNames(std::vector<AString>& names, int, int) const override { names = geometries; }
  // A name outside the three known ones gives -1, which none of the geometries uses as its id.
  long GetGeometryID(const AString& name, int, int) const override {
    return name == L"Line1" ? 11 : name == L"Box" ? 12 : name == L"Line2" ? 13 : -1;
  }
  std::vector<int> changes;
  std::unique_ptr<Column> column = std::make_unique<DoubleColumn>();
  int columnsSet = 0;
  DesignSolutionDefinition current;
  std::vector<AString> geometries{L"Line1", L"Box", L"Line2"};
};

long GeometryOf(const DesignSolutionDefinition& d) {
  return d.GetReportTypeSolutionDefinition().GetSimValueContext().m_GeometryID;
}
// A definition without a "PC" value gives -1, so a missing value cannot pass for one of the point
// counts the tests expect.
double PointsOf(const DesignSolutionDefinition& d) {
  Value pc;
  return d.GetReportTypeSolutionDefinition().GetSimValueContext().GetValue(L"PC", pc) ? pc.GetValue() : -1;
}
// The unchecked cast holds only while the column is a DoubleColumn, which is what Hosts starts
// with. The values are copied, so the result outlives a later SetColumn.
std::vector<double> ColumnOf(const Hosts& h) { return static_cast<const DoubleColumn&>(*h.column).m_Values; }

class ReportContext : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    // AddDesign takes over the design, so the fixture keeps only a borrowed pointer. The cast is
    // right because TestFactory creates nothing but TestDesign objects.
    design = static_cast<TestDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
    // These are the ids of "Line1" and "Line2". Leaving out 12 makes "Box" the geometry that takes
    // no points.
    design->modeler.pointGeometries = {11, 13};
    // Boxes recorded earlier would otherwise count in the tests that check how many were shown.
    ClearShownMessageBoxes();
  }
  // The app is a member of the fixture and is destroyed after this call, so the pointer handed
  // over in SetUp is withdrawn first.
  void TearDown() override { InitializeKessel(nullptr); }
  // Builds a dialog of the given class on the shared hosts and creates it under `parent`. The
  // caller owns it, and as a local of the test body it goes before the hosts and the parent it
  // refers to.
  template <class Dlg = CDlgContext>
  std::unique_ptr<Dlg> Make(int defaultPoints) {
    auto dlg = std::make_unique<Dlg>(&hosts, &hosts, AfxGetModuleState(), &hosts, 0, 3, defaultPoints, design);
    EXPECT_TRUE(dlg->CreateSubDialog(&parent));
    return dlg;
  }

  QuorraApp app;
  // Declared before the project, so it is destroyed after it: the designs made here are given a
  // pointer to their factory.
  designtest::TestFactory factory;
  QuorraProject project{L"Reports"};
  TestDesign* design = nullptr;
  Hosts hosts;
  CDialog parent{0};
};

TEST_F(ReportContext, PointsShownOrHiddenAndValidity) {
  // The last two rows sit on either side of the validity limit: 99999 is valid and 100000 is not,
  // although the range check on typed text lets both through.
  const struct {
    const char* what;
    int defaultPoints;
    const wchar_t* typed;  // null: nothing typed
    bool shown, valid;
    int points;
  } cases[] = {
      {"no points: hidden, always valid", 0, nullptr, false, true, 0},
      {"default 101", 101, nullptr, true, true, 101},
      {"100000 passes the check but is invalid", 101, L"100000", true, false, 100000},
      {"99999 is valid", 101, L"99999", true, true, 99999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto dlg = Make(c.defaultPoints);
    // 5148 is the edit for the number of points; 5149 must appear and disappear together with it.
    EXPECT_EQ(dlg->GetDlgItem(5148)->IsWindowVisible(), c.shown);
    EXPECT_EQ(dlg->GetDlgItem(5149)->IsWindowVisible(), c.shown);
    if (c.typed) {
      EXPECT_TRUE(dlg->UserType(5148, c.typed));
    }
    EXPECT_EQ(dlg->GetPoints(), c.points);
    EXPECT_EQ(dlg->IsValid(), c.valid);
  }
  // Even the invalid 100000 shows no message, so a caller has to ask IsValid and cannot rely on
  // the range check alone.
  EXPECT_TRUE(GetShownMessageBoxes().empty());
}

TEST_F(ReportContext, GeometryWithoutPointsForcesOneAndSelectionWritesTheDefinition) {
  auto dlg = Make(5);
  auto* combo = dynamic_cast<CComboBox*>(dlg->GetDlgItem(4057));
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->GetCount(), 3);
  EXPECT_EQ(dlg->GetControlText(5147), AString(L"Geometry:"));
  // Nothing has been chosen yet: the dialog starts on the first geometry, "Line1", with id 11.
  EXPECT_EQ(GeometryOf(dlg->GetDefinition()), 11);
  EXPECT_EQ(dlg->GetControlText(5148), AString(L"5"));

  ASSERT_TRUE(dlg->UserSelect(4057, L"Box"));
  EXPECT_EQ(GeometryOf(dlg->GetDefinition()), 12);
  EXPECT_EQ(dlg->GetPoints(), 1) << "a geometry without points forces 1";
  EXPECT_FALSE(dlg->GetDlgItem(5148)->IsWindowEnabled());
  // The list holds this one entry, so creating the dialog reported no change and the selection
  // reported exactly one.
  EXPECT_EQ(hosts.changes, std::vector<int>{1});

  // Going back to a geometry with points also brings back the 5 from before, as the check on `out`
  // shows; the forced 1 does not replace it for good.
  ASSERT_TRUE(dlg->UserSelect(4057, L"Line2"));
  EXPECT_TRUE(dlg->GetDlgItem(5148)->IsWindowEnabled());
  DesignSolutionDefinition out;
  dlg->ApplyToDefinition(out);
  EXPECT_EQ(GeometryOf(out), 13);
  EXPECT_EQ(PointsOf(out), 5);

  // Set: the given definition's geometry is selected, its "PC" shown.
  DesignSolutionDefinition given;
  // The definition is built from the inside out, context, report type, then definition, with
  // geometry 11 and 7 points, both different from the current 13 and 5.
  ReportTypeSolutionDefinition rt;
  SimValueContext ctx;
  ctx.m_GeometryID = 11;
  ctx.SetValue(L"PC", Value(7, 90));
  rt.SetSimValueContext(ctx);
  given.SetReportTypeSolutionDefinition(rt);
  dlg->SetDefinition(given);
  EXPECT_EQ(combo->GetSelectedText(), AString(L"Line1"));
  EXPECT_EQ(dlg->GetPoints(), 7);

  // Reset: the host's definition, the chosen geometry kept.
  hosts.current = DesignSolutionDefinition();
  // The host's new definition carries only a solution name, so the 11 and the 7 found after the
  // reset can only come from the dialog's own state.
  hosts.current.m_SolutionName = L"Setup1 : Sweep";
  dlg->ResetFromHost();
  EXPECT_EQ(dlg->GetDefinition().m_SolutionName, AString(L"Setup1 : Sweep"));
  EXPECT_EQ(GeometryOf(dlg->GetDefinition()), 11);
  EXPECT_EQ(PointsOf(dlg->GetDefinition()), 7);
}

TEST_F(ReportContext, AllComesFirstWithMinusTwo) {
  auto dlg = Make<CDlgAllContext>(0);
  auto* combo = dynamic_cast<CComboBox*>(dlg->GetDlgItem(4057));
  // Three geometries plus the "All" entry.
  ASSERT_EQ(combo->GetCount(), 4);
  AString first;
  combo->GetLBText(0, first);
  EXPECT_EQ(first, AString(L"All"));
  // The cast turns the item data back into a signed number so that it can be compared with -2.
  EXPECT_EQ(static_cast<long>(combo->GetItemData(0)), -2);
  EXPECT_EQ(GeometryOf(dlg->GetDefinition()), -2);

  // No geometries: the combo and its label are hidden.
  hosts.geometries.clear();
  // Made after the names were cleared, so it starts without geometries. The "All" entry alone does
  // not keep the combo visible.
  auto none = Make<CDlgAllContext>(0);
  EXPECT_FALSE(none->GetDlgItem(4057)->IsWindowVisible());
  EXPECT_FALSE(none->GetDlgItem(5147)->IsWindowVisible());
}

TEST_F(ReportContext, PointsFillTheNormalisedDistanceColumn) {
  auto dlg = Make(3);
  ASSERT_TRUE(dlg->UserType(5148, L"5"));
  // The points divide 0 to 1 evenly, point i at i / (n - 1): with n = 5 the step is 1 / 4 = 0.25.
  EXPECT_EQ(ColumnOf(hosts), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
  // With one point the step would be 1 / 0, so this count is a case of its own.
  ASSERT_TRUE(dlg->UserType(5148, L"1"));
  EXPECT_EQ(ColumnOf(hosts), std::vector<double>{0}) << "one point: a single 0";
  // Taken after the last good entry; each refused text below must leave the count here.
  const int set = hosts.columnsSet;

  // Typed text the range check refuses: its message, no column made.
  const struct {
    const wchar_t* typed;
    const wchar_t* message;
  } bad[] = {{L"abc", L"integer"}, {L"-3", L"between"}, {L"1e9", L"integer"}, {L"100001", L"between"}};
  for (const auto& b : bad) {
    SCOPED_TRACE(AString(b.typed).ToUtf8());
    ClearShownMessageBoxes();
    // The typing itself succeeds even for a refused text; the refusal shows only in the message
    // and in the unchanged state.
    ASSERT_TRUE(dlg->UserType(5148, b.typed));
    ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
    // Find gives -1 when the word is absent. "1e9" is refused for its form, while 100001 is a
    // proper integer just past the accepted 100000.
    EXPECT_NE(GetShownMessageBoxes()[0].text.Find(b.message), -1) << GetShownMessageBoxes()[0].text.ToUtf8();
    EXPECT_EQ(hosts.columnsSet, set);
    EXPECT_EQ(dlg->GetPoints(), 1) << "the last good value stays";
  }
}

TEST_F(ReportContext, LayoutFollowsTheSize) {
  auto dlg = Make(5);
  EXPECT_GT(dlg->GetHeight(), 0);
  ASSERT_TRUE(dlg->UserResize(400, 60));
  CRect combo, edit;
  dlg->GetDlgItem(4057)->GetWindowRect(&combo);
  dlg->GetDlgItem(5148)->GetWindowRect(&edit);
  EXPECT_EQ(combo.left, 50);
  EXPECT_EQ(combo.top, 0);
  EXPECT_EQ(combo.Width(), 350);
  EXPECT_EQ(edit.left, 50);
  // The edit sits below the combo with a gap of 6.
  EXPECT_EQ(edit.top, combo.Height() + 6);
  EXPECT_EQ(edit.Width(), 350);

  // Hidden points: the height is the combo box's.
  auto hidden = Make(0);
  CRect c;
  hidden->GetDlgItem(4057)->GetClientRect(&c);
  EXPECT_EQ(hidden->GetHeight(), c.Height());
}

}  // namespace
