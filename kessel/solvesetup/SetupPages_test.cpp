// The adaptive convergence dialog and the mesh link page of the setup-link
// dialog, driven as a user would.
#include <gtest/gtest.h>

#include "host/viewkit/Desktop.h"
#include "kessel/solvesetup/AdaptiveConvergenceDialog.h"
#include "kessel/solvesetup/SetupMeshLinkPage.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"

namespace {

TEST(CAdaptiveConvergenceDialog, EnablingFollowsTheChoices) {
  CAdaptiveConvergenceDialog dlg(nullptr);
  dlg.m_UseForConvergence = 0;
  dlg.m_DeltaValue = Value(0.02e-3, Units::kMillimeter);  // [m]: 0.02 mm
  ASSERT_TRUE(dlg.Create());
  for (int id : {4042, 4043, 4044, 4045, 4046, 5194}) EXPECT_FALSE(dlg.GetDlgItem(id)->IsWindowEnabled()) << id;
  EXPECT_TRUE(dlg.GetDlgItem(5194)->IsWindowVisible());
  EXPECT_EQ(dlg.GetDlgItemText(4044), L"0.02");
  EXPECT_EQ(dlg.GetDlgItemText(5194), L"mm");

  ASSERT_TRUE(dlg.UserClick(4041));
  EXPECT_TRUE(dlg.GetDlgItem(4044)->IsWindowEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(5194)->IsWindowEnabled());
  EXPECT_FALSE(dlg.GetDlgItem(4045)->IsWindowEnabled());
  ASSERT_TRUE(dlg.UserClick(4043));
  EXPECT_FALSE(dlg.GetDlgItem(4044)->IsWindowEnabled());
  EXPECT_FALSE(dlg.GetDlgItem(5194)->IsWindowEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(4045)->IsWindowEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(4046)->IsWindowEnabled());

  // OK copies every member back, the unit as chosen.
  ASSERT_TRUE(dlg.UserType(4045, L"2.5"));
  ASSERT_TRUE(dlg.UserClick(4042));
  ASSERT_TRUE(dlg.UserType(4044, L"3"));
  ASSERT_TRUE(dlg.UserSelect(5194, L"um"));
  ASSERT_TRUE(dlg.UserClick(IDOK));
  EXPECT_EQ(dlg.GetEndResult(), IDOK);
  EXPECT_EQ(dlg.m_UseForConvergence, 1);
  EXPECT_EQ(dlg.m_Relative, 0);
  EXPECT_EQ(dlg.m_PercentDelta, 2.5);
  EXPECT_EQ(dlg.m_DeltaValue.GetUnits(), Units::kMicrometer);
  EXPECT_DOUBLE_EQ(dlg.m_DeltaValue.GetValue(), 3e-6);
}

TEST(CAdaptiveConvergenceDialog, AUnitlessLimitIsEditedAsANumber) {
  CAdaptiveConvergenceDialog dlg(nullptr);
  dlg.m_UseForConvergence = 1;
  dlg.m_DeltaValue = Value(0.5, Units::kNoUnits);
  ASSERT_TRUE(dlg.Create());
  EXPECT_FALSE(dlg.GetDlgItem(5194)->IsWindowVisible());
  EXPECT_EQ(dlg.GetDlgItemText(4044), L"0.5");
  // Not a number: the dialog stays open, the members as they were.
  ASSERT_TRUE(dlg.UserType(4044, L"half"));
  ASSERT_TRUE(dlg.UserClick(IDOK));
  EXPECT_TRUE(dlg.IsOpen());
  EXPECT_EQ(dlg.m_DeltaValue.GetValue(), 0.5);
  ASSERT_TRUE(dlg.UserType(4044, L"0.125"));
  ASSERT_TRUE(dlg.UserClick(IDOK));
  EXPECT_FALSE(dlg.IsOpen());
  EXPECT_EQ(dlg.m_DeltaValue.GetValue(), 0.125);
  EXPECT_EQ(dlg.m_DeltaValue.GetUnitType(), Units::kNoUnit);
}

class PortSetup : public setuptest::TestSetup {
public:
  bool ports = true;
  bool SupportsPortAdapt() const override { return ports; }
};

struct LinkBench : setuptest::SetupTestBench {
  QuorraDesktop desktop;
  PortSetup setup;
  MeshLinkData data;
  LinkBench() { SetGlobalIDesktop(&desktop); }
  ~LinkBench() { SetGlobalIDesktop(nullptr); }
};

TEST(SetupMeshLinkPage, SourceDesignPresetsTheOptions) {
  LinkBench b;
  b.data.m_Link.SetPartnerDesign(L"Other");
  b.data.m_ApplyMeshOps = true;
  b.data.m_AdaptPort = true;
  SetupMeshLinkPage page(b.data, &b.setup, b.instance);  // outlives the dialog that shows it
  SetupLinkDialog dlg(b.data.m_Link);
  dlg.AddPage(&page);
  ASSERT_TRUE(page.Create());
  EXPECT_EQ(page.GetCheckedRadioButton(5184, 5185), 5184);
  EXPECT_EQ(page.GetCheck(5186), 1);

  dlg.ChooseSourceDesign(L"this design*");
  EXPECT_EQ(page.GetMeshOpsChoice(), 1);
  EXPECT_EQ(page.GetCheckedRadioButton(5184, 5185), 5185);
  EXPECT_EQ(page.GetCheck(5186), 0);
  dlg.ChooseSourceDesign(L"Far");
  EXPECT_EQ(page.GetCheckedRadioButton(5184, 5185), 5184);
  EXPECT_EQ(page.GetCheck(5186), 1);
  dlg.ChooseSourceDesign(L"d1");  // the page's own design, any case
  EXPECT_EQ(page.GetMeshOpsChoice(), 1);
  // The user sets the options; the same source picked again keeps them.
  ASSERT_TRUE(page.UserClick(5184));
  ASSERT_TRUE(page.UserClick(5186));
  dlg.ChooseSourceDesign(L"D1");
  EXPECT_EQ(page.GetCheckedRadioButton(5184, 5185), 5184);
  EXPECT_EQ(page.GetCheck(5186), 1);

  ASSERT_TRUE(dlg.ValidateAndApply());
  EXPECT_TRUE(b.data.m_ApplyMeshOps);
  EXPECT_TRUE(b.data.m_AdaptPort);

  // View mode governs the radio buttons and the check box, not the group box.
  dlg.SetViewMode(true);
  EXPECT_FALSE(page.GetDlgItem(5184)->IsWindowEnabled());
  EXPECT_FALSE(page.GetDlgItem(5186)->IsWindowEnabled());
  EXPECT_TRUE(page.GetDlgItem(5187)->IsWindowEnabled());
}

TEST(SetupMeshLinkPage, WithoutPortAdaptTheFlagIsNeverWritten) {
  LinkBench b;
  b.setup.ports = false;
  b.data.m_AdaptPort = false;
  b.data.m_ApplyMeshOps = false;
  SetupMeshLinkPage page(b.data, &b.setup, b.instance);  // outlives the dialog that shows it
  SetupLinkDialog dlg(b.data.m_Link);
  dlg.AddPage(&page);
  ASSERT_TRUE(page.Create());
  EXPECT_FALSE(page.GetDlgItem(5186)->IsWindowVisible());
  EXPECT_FALSE(page.GetDlgItem(5187)->IsWindowVisible());
  dlg.ChooseSourceDesign(L"Far");  // another design: apply, and port adapt set (hidden)
  EXPECT_EQ(page.GetPortAdapt(), 1);
  ASSERT_TRUE(dlg.ValidateAndApply());
  EXPECT_TRUE(b.data.m_ApplyMeshOps);
  EXPECT_FALSE(b.data.m_AdaptPort);
}

}  // namespace
