// The worked example of docs/host-layer.md, kept compiling and passing.
#include <gtest/gtest.h>

#include "host/mfc/Dialog.h"
#include "host/mfc/QuorraGrid.h"
#include "host/mfc/ResourceModule.h"
#include "host/testing/ScopedModalDriver.h"

namespace {

// The ids here must match those in DoDataExchange and in the test script. CBS_SORT on 5157 reaches
// m_Units when DDX_Control takes over the combo box, so its items end up as mil, mm, um whatever
// the order they are added in.
const DlgItemResource kItems[] = {
    {5156, int(WndKind::Edit), L"", 60, 7, 60, 12},                          // length
    {5157, int(WndKind::ComboBox), L"", 124, 7, 40, 60, CBS_DROPDOWNLIST | CBS_SORT},
    {5038, int(WndKind::Grid), L"Name|Include:check", 7, 24, 160, 80},
    {IDOK, int(WndKind::Button), L"OK", 60, 110, 50, 14, BS_DEFPUSHBUTTON},
    {IDCANCEL, int(WndKind::Button), L"Cancel", 114, 110, 50, 14},
};
const DialogResource kDialogs[] = {{18100, L"Sweep Along Vector", 175, 130, kItems}};
const CResourceModule kModule{"ui-example", {}, kDialogs};

class CLengthDlg : public CDialog {
public:
  CLengthDlg() : CDialog(18100) {}
  int OnInitDialog() override {
    CDialog::OnInitDialog();                      // members -> controls
    for (const wchar_t* u : {L"mm", L"mil", L"um"}) m_Units.AddString(u);
    // The units exist only now, after the base call has already copied the members out, so the
    // initial unit is selected here.
    m_Units.SelectString(-1, m_Unit);
    for (const wchar_t* port : {L"Port2", L"Port1"}) {
      long row = m_Grid.AddRow();
      m_Grid.SetCellText(row, 0, port);
      // Port2 gets 100 and Port1 gets 101. The number travels with its row through a sort, so it
      // identifies the port where the row index can't.
      m_Grid.SetRowData(row, row + 100);
    }
    return 1;
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, 5157, m_Units);
    DDX_Control(dx, 5038, m_Grid);
    DDX_Text(dx, 5156, m_Length);
    DDV_MinMaxDouble(dx, m_Length, 0, 1e6);
    DDX_CBString(dx, 5157, m_Unit);
  }
  void OnOK() override {
    if (!UpdateData(true)) return;                // a bad number keeps the dialog open
    // Cleared only once the data is accepted, so a refused OK leaves the earlier result alone and
    // a repeated one doesn't append to it.
    m_Included.clear();
    for (long r = 0; r < m_Grid.GetNumRows(); ++r)
      if (m_Grid.GetCheckValue(r, 1)) m_Included.push_back(m_Grid.GetRowData(r));
    EndDialog(IDOK);
  }
  CComboBox m_Units;
  CQuorraSortableGridCtrl m_Grid;
  double m_Length = 1;
  AString m_Unit = L"mm";
  std::vector<long> m_Included;
};

TEST(UiExample, LengthDialog) {
  AFX_EXTENSION_MODULE record;
  ASSERT_TRUE(AfxInitExtensionModule(record, &kModule));
  ASSERT_NE(CDynLinkLibrary::Link(record, false), nullptr);
  // The last assertion reads the newest message box, so boxes left by other tests are dropped
  // first.
  ClearShownMessageBoxes();
  {
  ScopedModalDriver driver;                        // with the resources linked
  // The script is only registered here; it runs inside DoModal below.
  driver.OnDialog(18100, [](CDialog& d) {
    d.UserType(5156, L"2,5");                      // a typo
    d.UserClick(IDOK);                             // refused: "Please enter a number."
    d.UserType(5156, L"2.5");
    d.UserSelect(5157, L"mil");
    auto* grid = static_cast<CQuorraGrid*>(d.GetDlgItem(5038));
    grid->UserClickHeader(0);                      // sorts: Port1, Port2
    grid->UserToggleCheck(0, 1);                   // include Port1
    d.UserClick(IDOK);
  });
  CLengthDlg dlg;
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_Length, 2.5);
  EXPECT_EQ(dlg.m_Unit, L"mil");
  // Port1 was added second, as row 1, so its data is 1 + 100 = 101 even though it was ticked at
  // row 0 after sorting.
  EXPECT_EQ(dlg.m_Included, std::vector<long>{101});
  EXPECT_EQ(GetShownMessageBoxes().back().text, L"Please enter a number.");
  }
  AfxTermExtensionModule(record, true);
}

}  // namespace
