// The value-with-unit edit over the unit table.
#include "host/viewassets/PropEditHandler.h"

#include <gtest/gtest.h>

#include "host/mfc/Dialog.h"

namespace {

struct HandlerBench {
  CDialog dlg{0};
  CPropEditHandler handler;
  explicit HandlerBench(int kind)
      : handler(dlg.EnsureControl(1002, WndKind::ComboBox), dlg.EnsureControl(1001, WndKind::Edit), kind, nullptr,
                nullptr, nullptr, true, false, false) {}
  CComboBox& List() { return *static_cast<CComboBox*>(dlg.GetDlgItem(1002)); }
  void Type(const AString& text) { dlg.GetDlgItem(1001)->SetWindowText(text); }
  AString Edit() { return dlg.GetDlgItem(1001)->GetWindowText(); }
};

TEST(CPropEditHandler, ShowsAndReadsFrequencies) {
  HandlerBench b(Units::kFrequency);
  EXPECT_EQ(b.List().GetCount(), static_cast<int>(Units::GetUnitsOfKind(Units::kFrequency).size()));
  b.handler.UpdatePropertyControls(Value(1.5e9, Units::kGigaHertz));
  EXPECT_EQ(b.Edit(), L"1.5");
  EXPECT_EQ(b.List().GetSelectedText(), L"GHz");

  struct Case {
    const wchar_t* typed;
    const wchar_t* unit;  // chosen in the list
    bool ok;
    double si;
    const wchar_t* text;  // GetValueText(true) of the read value
  };
  const Case cases[] = {
      {L"1.5GHz", L"MHz", true, 1.5e9, L"1.5GHz"},  // the typed unit wins
      {L"2", L"MHz", true, 2e6, L"2MHz"},           // a bare number is in the chosen unit
      {L"3km", L"GHz", true, 3000, L"3km"},         // another kind is taken as typed
      {L"1.2.3", L"GHz", false, 0, L""},
      {L"", L"GHz", false, 0, L""},
      {L"5Mhz", L"GHz", false, 0, L""},  // unit names are exact
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.typed).ToUtf8());
    b.Type(c.typed);
    b.List().SelectString(-1, c.unit);
    Value v(Units::kNoUnits);
    ASSERT_EQ(b.handler.GetPropertyValueFromControls(v, false), c.ok);
    if (!c.ok) {
      EXPECT_TRUE(v.IsEmpty()) << "a refused read leaves the value alone";
      continue;
    }
    EXPECT_DOUBLE_EQ(v.GetValue(), c.si);
    EXPECT_EQ(v.GetValueText(true), c.text);
  }

  // No unit chosen: a bare number cannot be read.
  b.Type(L"2");
  b.List().SetCurSel(-1);
  Value v(Units::kNoUnits);
  EXPECT_FALSE(b.handler.GetPropertyValueFromControls(v, false));
}

TEST(CPropEditHandler, EditsMoveATypedUnitIntoTheListAndKeepTheNumberOnAUnitChange) {
  HandlerBench b(Units::kFrequency);
  b.Type(L"1.5GHz");
  b.List().SelectString(-1, L"Hz");
  ASSERT_TRUE(b.handler.HandlePropertyControlEdits(nullptr));
  EXPECT_EQ(b.Edit(), L"1.5");
  EXPECT_EQ(b.List().GetSelectedText(), L"GHz");
  // The user picks another unit: the number stays, now in that unit.
  b.List().SelectString(-1, L"MHz");
  ASSERT_TRUE(b.handler.HandlePropertyControlEdits(nullptr));
  Value v(Units::kNoUnits);
  ASSERT_TRUE(b.handler.GetPropertyValueFromControls(v, false));
  EXPECT_EQ(v.GetValueText(true), L"1.5MHz");
  b.Type(L"oops(");
  EXPECT_FALSE(b.handler.HandlePropertyControlEdits(nullptr));
  EXPECT_EQ(b.Edit(), L"oops(");
}

TEST(CPropEditHandler, AKindWithoutUnitsReadsPlainNumbers) {
  HandlerBench b(Units::kNoUnit);
  EXPECT_EQ(b.List().GetCount(), 0);
  b.Type(L"0.25");
  Value v(Units::kNoUnits);
  ASSERT_TRUE(b.handler.GetPropertyValueFromControls(v, false));
  EXPECT_EQ(v.GetValue(), 0.25);
}

}  // namespace
