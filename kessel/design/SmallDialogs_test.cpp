/*
 * Tests the two small dialogs through a modal driver, and the grid helper that edits one attribute
 * over many rows. For the dialogs, a handler is registered before DoModal and acts as the user
 * while the dialog is open; results are read after it returns. The pattern filter is also compared
 * with the C library's fnmatch on random input. The grid tests replay the calls a real click would
 * cause, in order, and then compare the helper's active selection with the grid's own.
 */
#include "kessel/design/SmallDialogs.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <random>

#include "host/testing/ScopedModalDriver.h"
#include "kessel/design/EditObjectAttrByQuorraGridHelper.h"

namespace {

TEST(SelectByName, PatternFiltersInOrderAndAnEmptyOneLeavesTheListAlone) {
  ScopedModalDriver driver;
  driver.OnDialog(18011, [](CDialog& d) {
    EXPECT_EQ(d.GetWindowText(), L"Select By Name");
    d.UserType(5081, L"port?");
    d.UserClick(IDOK);
  });
  CSelectByNameDlg dlg(nullptr);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetNameString(), L"port?");
  // The old entry shows that a typed pattern empties the list before filling it.
  std::vector<AString> out = {L"stale"};
  // '?' stands for exactly one character, so "Port10", with two after "Port", drops out, while
  // "PORT2" matches because case is ignored.
  dlg.GetSelectedItemsFromList({L"Port1", L"Port10", L"Air", L"PORT2", L"port3"}, out);
  EXPECT_EQ(out, (std::vector<AString>{L"Port1", L"PORT2", L"port3"}));

  CSelectByNameDlg empty(nullptr);
  // OK is pressed with nothing typed, so the name stays empty and the filter must return early.
  driver.AnswerDialog(18011, IDOK);
  ASSERT_EQ(empty.DoModal(), IDOK);
  empty.GetSelectedItemsFromList({L"Port1"}, out);
  EXPECT_EQ(out, (std::vector<AString>{L"Port1", L"PORT2", L"port3"}));  // untouched
}

// The pattern match agrees with fnmatch(FNM_CASEFOLD) on ASCII names and
// patterns of '*' and '?' (no brackets or backslashes, which the two read
// differently).
TEST(SelectByName, MatchesAsFnmatchWithCaseFolding) {
  // The fixed seed gives the same names and patterns on each run, so a failure can be repeated.
  std::mt19937 rng(20241215);
  const char alphabet[] = "aAbB1_.- ";
  auto text = [&](int maxLen, bool pattern) {
    // The alphabet has nine characters, indexes 0 to 8. Patterns may also draw 9 for '*' and 10
    // for '?', so a name never contains a wildcard.
    std::uniform_int_distribution<int> len(0, maxLen), pick(0, pattern ? 10 : 8);
    std::string s;
    for (int i = len(rng); i > 0; --i) {
      int k = pick(rng);
      s += k == 9 ? '*' : k == 10 ? '?' : alphabet[k];
    }
    return s;
  };
  std::vector<std::string> names;
  std::vector<AString> wide;
  // Lengths start at 0, so empty names can occur and are compared too.
  for (int i = 0; i < 300; ++i) {
    names.push_back(text(8, false));
    wide.emplace_back(names.back());
  }
  for (int p = 0; p < 300; ++p) {
    std::string pattern = text(6, true);
    // The two differ here by design: an empty pattern makes the dialog leave its output alone,
    // while fnmatch would match an empty name.
    if (pattern.empty()) continue;
    // Puts the pattern into the edit and pulls it into the dialog's name through the data
    // exchange, without opening a modal loop for each pattern.
    struct Typed : CSelectByNameDlg {
      explicit Typed(const AString& t) : CSelectByNameDlg(nullptr) {
        SetControlText(k_NameEditID, t);
        UpdateData(true);
      }
    } dlg{AString(pattern)};
    std::vector<AString> ours;
    dlg.GetSelectedItemsFromList(wide, ours);
    std::vector<AString> theirs;
    // Walks the names in the same order as the filter, so the comparison checks order as well as
    // content.
    for (const std::string& n : names)
      if (fnmatch(pattern.c_str(), n.c_str(), FNM_CASEFOLD) == 0) theirs.emplace_back(n);
    ASSERT_EQ(ours, theirs) << "pattern \"" << pattern << "\"";
  }
}

TEST(QuickReport, OkWaitsForASelectionAndTheSizeNeverShrinksBelowTheStart) {
  std::vector<AString> names = {L"S11", L"S21", L"S12", L"S22"};
  ScopedModalDriver driver;
  driver.OnDialog(18057, [](CDialog& d) {
    EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
    auto* list = static_cast<CListBox*>(d.GetDlgItem(4050));
    EXPECT_EQ(list->GetCount(), 4);
    EXPECT_EQ(list->GetSelCount(), 0);
    EXPECT_TRUE(d.UserSelectItems(4050, {3, 1}));
    EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
    // Clearing the selection must disable OK again, not just leave it enabled from before.
    EXPECT_TRUE(d.UserSelectItems(4050, {}));
    EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
    // Selected as 2, 0 but expected back as 0, 2: the result follows the list, not the order of
    // the clicks.
    EXPECT_TRUE(d.UserSelectItems(4050, {2, 0}));
    CRect before;
    d.GetWindowRect(&before);
    // Asks for less than the opening size; the minimum tracking size must hold both dimensions
    // where they were.
    EXPECT_TRUE(d.UserResize(before.Width() - 50, before.Height() - 40));
    CRect r;
    d.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), before.Width());
    EXPECT_EQ(r.Height(), before.Height());
    EXPECT_TRUE(d.UserResize(before.Width() + 40, before.Height() + 30));
    CRect list2, ok;
    d.GetDlgItem(4050)->GetWindowRect(&list2);
    d.GetDlgItem(IDOK)->GetWindowRect(&ok);
    // The list's opening width of 173 takes the whole 40 of extra width, and the button's top
    // moves from 72 by the whole 30 of extra height.
    EXPECT_EQ(list2.Width(), 173 + 40);   // the list grows
    EXPECT_EQ(ok.top, 72 + 30);           // the buttons keep to the corner
    d.UserClick(IDOK);
  });
  QuickReportDialog dlg(names, nullptr);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetSelection(), (std::vector<int>{0, 2}));
  EXPECT_EQ(dlg.GetMinWidth(), 187);
  EXPECT_EQ(dlg.GetMinHeight(), 93);

  QuickReportDialog cancelled(names, nullptr);
  driver.OnDialog(18057, [](CDialog& d) { d.UserClick(IDCANCEL); });
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_TRUE(cancelled.GetSelection().empty());
}

// A grid of 10 objects: name, a check-box column and a text column.
class GridHelper : public ::testing::Test {
protected:
  void SetUp() override {
    grid.InsertColumn(-1, L"Name");
    grid.InsertColumn(-1, L"Visible", GRID_TYPE_CHECKBOX);
    grid.InsertColumn(-1, L"Material");
    for (int i = 0; i < 10; ++i) {
      long r = grid.AddRow();
      // With i % 5 each name occurs on two rows five apart, so "Box2" is on rows 2 and 7. The
      // select-by-name test depends on this.
      grid.SetCellText(r, 0, AString::Formatted(L"Box%d", i % 5));  // names repeat
      grid.SetCellText(r, 2, L"copper");
    }
    ClearUiFailures();
  }
  // The user selects rows, then clicks the check box of `row`.
  void ClickCheck(long row) {
    // The press must reach the helper before the selection changes: it decides there whether the
    // active selection survives the click. SelectRow then leaves one row selected in the grid, and
    // the helper's handler restores the others before the new value is spread.
    helper.OnLButtonDown(1, row, 1);
    grid.SelectRow(row);  // the click's own selection change
    helper.OnSelectionHasChanged(row, 1);
    grid.SetCheckValue(row, 1, grid.GetCheckValue(row, 1) ? 0 : 1);
    helper.SynchronizeValueOnActiveSelection(row, 1);
  }
  std::vector<int> Checks() const {
    std::vector<int> out;
    for (long r = 0; r < grid.GetNumRows(); ++r) out.push_back(grid.GetCheckValue(r, 1));
    return out;
  }
  CQuorraGrid grid;
  EditObjectAttrByQuorraGridHelper helper{&grid};
};

TEST_F(GridHelper, CheckSpreadsOverTheSelectionExceptDisabledCells) {
  for (long r = 0; r < 10; ++r) grid.SelectAdditionalRow(r);
  EXPECT_TRUE(helper.OnSelectionHasChanged(0, 0));
  EXPECT_EQ(helper.GetActiveSelection().size(), 10u);
  helper.DisableCell(3, 1);
  helper.DisableCell(3, 1);  // once
  helper.DisableCell(7, 1);
  EXPECT_EQ(helper.GetDisabledCells().size(), 2u);
  // Row 5 belongs to the active selection, so the click keeps all ten rows and its new value 1
  // goes to each except the disabled 3 and 7.
  ClickCheck(5);
  EXPECT_EQ(Checks(), (std::vector<int>{1, 1, 1, 0, 1, 1, 1, 0, 1, 1}));
  EXPECT_EQ(grid.GetRowSelectionCount(), 10);  // disabled rows stay selected
  helper.EnableCell(3, 1);
  helper.EnableCell(4, 1);  // not disabled: nothing changes
  EXPECT_EQ(helper.GetDisabledCells().size(), 1u);
  grid.SetCheckValue(7, 1, 1);  // a disabled cell keeps whatever it holds
  // Row 5 goes from 1 to 0 and spreads that. Row 3 is enabled again and takes part, while row 7
  // keeps the 1 set directly above.
  ClickCheck(5);
  EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0}));
  // A text column spreads nothing.
  grid.SetCellText(2, 2, L"gold");
  helper.SynchronizeValueOnActiveSelection(2, 2);
  EXPECT_EQ(grid.GetCellText(0, 2), L"copper");
}

TEST_F(GridHelper, AClickOutsideTheSelectionLetsTheNextChangeReplaceIt) {
  grid.SelectRow(1);
  grid.SelectAdditionalRow(2);
  helper.OnSelectionHasChanged(1, 0);
  helper.OnLButtonDown(1, 6, 1);  // row 6 is not in the active selection
  grid.SelectRow(6);
  EXPECT_TRUE(helper.OnSelectionHasChanged(6, 1));
  EXPECT_EQ(helper.GetActiveSelection(), std::list<long>{6});
  // Row 6 is in the active selection this time, so only the flag explains why the next change
  // replaces it.
  helper.OnLButtonDown(0, 6, 1);  // a flag of 0 never keeps the selection
  grid.SelectRow(7);
  helper.OnSelectionHasChanged(7, 1);
  EXPECT_EQ(helper.GetActiveSelection(), std::list<long>{7});
  helper.OnDeselectAll();
  EXPECT_TRUE(helper.GetActiveSelection().empty());
  EXPECT_EQ(grid.GetRowSelectionCount(), 0);
}

TEST_F(GridHelper, SelectByNameSelectsEqualNamesAndCancelChangesNothing) {
  // Gives the helper an active row that does not match the pattern, to show that a match replaces
  // the selection instead of adding to it.
  grid.SelectRow(9);
  helper.OnSelectionHasChanged(9, 0);
  ScopedModalDriver driver;
  driver.OnDialog(18011, [](CDialog& d) {
    d.UserType(5081, L"box2");
    d.UserClick(IDOK);
  });
  EXPECT_TRUE(helper.OnSelectByName(0));
  EXPECT_EQ(helper.GetActiveSelection(), (std::list<long>{2, 7}));  // both "Box2"
  EXPECT_EQ(grid.GetSelectedRows(), (std::vector<long>{2, 7}));
  driver.AnswerDialog(18011, IDCANCEL);
  // Cancelling still gives true; only a pattern without a match gives false, and that one also
  // clears the grid's selection.
  EXPECT_TRUE(helper.OnSelectByName(0));
  EXPECT_EQ(helper.GetActiveSelection(), (std::list<long>{2, 7}));
  driver.OnDialog(18011, [](CDialog& d) {
    d.UserType(5081, L"nothing*");
    d.UserClick(IDOK);
  });
  EXPECT_FALSE(helper.OnSelectByName(0));
  EXPECT_EQ(grid.GetRowSelectionCount(), 0);
  EditObjectAttrByQuorraGridHelper copy(helper);
  EXPECT_EQ(copy.GetActiveSelection(), helper.GetActiveSelection());
}

}  // namespace
