/*
 * Exercises the grid and its sortable subclass without a window system, through their public calls
 * and the User calls that act as a user would. Table operations run against a three-row fixture,
 * and large generated tables compare the grid's sort with std::stable_sort over a plain
 * comparison. Row data usually holds a row's original index, so it names the row wherever a sort
 * or move puts it and shows when equal texts change places. A last group binds a grid to a dialog
 * template and compares the events logged by the parent with an expected list.
 */
#include "host/mfc/QuorraGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "host/mfc/Dialog.h"
#include "host/mfc/ResourceModule.h"

namespace {

// The third field is the grid's column description. "Name" gives no kind and so becomes a text
// column; the others make column 1 a check box, column 2 mixed and column 3 a button. The dialog
// test relies on these positions.
const DlgItemResource kItems[] = {
    {5038, int(WndKind::Grid), L"Name|Include:check|Material:mixed|Edit:button", 7, 7, 298, 164},
};
// The template number 9700 must match the one CGridDlg passes to CDialog, and the item id 5038 the
// one in its MapEvent and DDX_Control calls.
const DialogResource kDialogs[] = {{9700, L"List", 335, 199, kItems}};
const CResourceModule kModule{"grid-test", {}, kDialogs};

// The texts of column `col`, top to bottom, and the row data beside them.
std::vector<AString> Column(const CQuorraGrid& g, int col) {
  std::vector<AString> out;
  for (long r = 0; r < g.GetNumRows(); ++r) out.push_back(g.GetCellText(r, col));
  return out;
}
std::vector<long> Data(const CQuorraGrid& g) {
  std::vector<long> out;
  for (long r = 0; r < g.GetNumRows(); ++r) out.push_back(g.GetRowData(r));
  return out;
}
// One column of `texts`, each row's data its index.
template <class Texts>
void FillOneColumn(CQuorraGrid& g, const Texts& texts) {
  // Sets the column count but removes no rows, so the grid must come in empty for row data to
  // equal the index into `texts`.
  g.SetNumColumns(1);
  for (size_t i = 0; i < texts.size(); ++i) {
    long r = g.AddRow();
    g.SetCellText(r, 0, texts[i]);
    g.SetRowData(r, static_cast<long>(i));
  }
}

// Three rows whose names differ in letter case and whose second column holds an integer, a
// negative and a fraction, so that sorting as text and sorting as numbers give different orders.
// Row data 100, 200 and 300 identifies the rows afterwards.
class Grid : public ::testing::Test {
protected:
  void SetUp() override {
    g.SetNumColumns(2);
    // Only the first element names std::tuple: it fixes the list's element type, and the braced
    // ones convert to it. The literals decay to pointers, which is why names of different lengths
    // fit one type.
    for (auto [name, n, data] : {std::tuple{L"port10", L"3", 100L}, {L"Port2", L"-1", 200L}, {L"port1", L"2.5", 300L}}) {
      long r = g.AddRow();
      g.SetCellText(r, 0, name);
      g.SetCellText(r, 1, n);
      g.SetRowData(r, data);
    }
    // Drops failures reported so far, so a test that counts them sees just its own.
    ClearUiFailures();
  }
  CQuorraSortableGridCtrl g;
};

// The steps build on each other: each starts from the rows the one before left behind. Reordering,
// removing or adding one changes what the later ones must expect.
TEST_F(Grid, OperationsAsATable) {
  struct Step {
    const char* what;
    std::function<void()> op;
    std::vector<const wchar_t*> names;
    std::vector<long> data;
  };
  // Moving row 0 to 2 turns 100, 200, 300 into 200, 300, 100: `to` is the row's final position. By
  // name, port1 precedes port10 as its prefix, and Port2 comes last because case is ignored and
  // '1' sorts before '2'. Clicking column 1 between two clicks on column 0 makes the latter start
  // ascending again.
  std::vector<Step> steps = {
      {"filled", [] {}, {L"port10", L"Port2", L"port1"}, {100, 200, 300}},
      {"insert at 1", [&] { g.SetCellText(g.InsertRow(1), 0, L"new"); }, {L"port10", L"new", L"Port2", L"port1"}, {100, 0, 200, 300}},
      {"delete 1", [&] { g.DeleteRow(1); }, {L"port10", L"Port2", L"port1"}, {100, 200, 300}},
      {"move 0 to 2", [&] { g.MoveRow(0, 2); }, {L"Port2", L"port1", L"port10"}, {200, 300, 100}},
      {"sort by name ascending", [&] { g.OnClickInColumnHeader(0); }, {L"port1", L"port10", L"Port2"}, {300, 100, 200}},
      {"again: descending", [&] { g.OnClickInColumnHeader(0); }, {L"Port2", L"port10", L"port1"}, {200, 100, 300}},
      {"numbers compare as numbers", [&] { g.OnClickInColumnHeader(1); }, {L"Port2", L"port1", L"port10"}, {200, 300, 100}},
      {"another column starts ascending again", [&] { g.OnClickInColumnHeader(0); }, {L"port1", L"port10", L"Port2"}, {300, 100, 200}},
      {"move 2 to 0 takes the row's cells along",
       [&] {
         // Only column 0 is compared after each step, so the second column is checked here: Port2
         // must bring its "-1" to row 0 and port10 must still have its "3" in row 2.
         g.MoveRow(2, 0);
         EXPECT_EQ(g.GetCellText(0, 1), L"-1");
         EXPECT_EQ(g.GetCellText(2, 1), L"3");
       },
       {L"Port2", L"port1", L"port10"},
       {200, 300, 100}},
      {"a deleted row's slot comes back empty",
       [&] {
         // The new row takes the slot just freed, so leftovers of the deleted row would show up in
         // it. The writes after the checks restore the table that the next steps start from.
         g.DeleteRow(1);
         long r = g.InsertRow(1);
         EXPECT_EQ(g.GetCellText(r, 0), L"");
         EXPECT_EQ(g.GetCellText(r, 1), L"");
         g.SetCellText(r, 0, L"port1");
         g.SetCellText(r, 1, L"2.5");
         g.SetRowData(r, 300);
         EXPECT_EQ(g.GetCellText(2, 1), L"3");
       },
       {L"Port2", L"port1", L"port10"},
       {200, 300, 100}},
      {"a column inserted and deleted keeps the others' cells",
       [&] {
         const std::vector<AString> choices = {L"2.5", L"3"};
         // Combo choices are stored by slot * columns + column, so a change of the column count
         // alters the key of every stored list. The following lines check that the choices move
         // along with their cell.
         g.SetComboCell(1, 1, choices, L"2.5");
         // Inserting in front shifts the combo cell from column 1 to column 2. Column 1 now holds
         // the former column 0 and must have no choices.
         EXPECT_EQ(g.InsertColumn(0, L"x", GRID_TYPE_TEXT), 0);
         g.SetCellText(1, 0, L"only");
         EXPECT_EQ(g.GetCellText(0, 0), L"");
         EXPECT_EQ(g.GetCellText(1, 2), L"2.5");
         EXPECT_EQ(g.GetComboChoices(1, 2), choices);
         EXPECT_TRUE(g.GetComboChoices(1, 1).empty());
         EXPECT_EQ(g.GetCellText(2, 1), L"port10");
         // Growing adds an empty column 3 and shrinking drops it again. Deleting column 0 then
         // brings the combo cell back to column 1.
         g.SetNumColumns(4);
         EXPECT_EQ(g.GetCellText(1, 0), L"only");
         EXPECT_EQ(g.GetCellText(1, 3), L"");
         g.SetNumColumns(3);
         EXPECT_TRUE(g.DeleteColumn(0));
         EXPECT_EQ(g.GetCellText(1, 1), L"2.5");
         EXPECT_EQ(g.GetComboChoices(1, 1), choices);
         // The row's slot, reused, has no combo left.
         g.DeleteRow(1);
         long r = g.InsertRow(1);
         EXPECT_TRUE(g.GetComboChoices(r, 1).empty());
         // The combo type was the cell's own; once the slot is emptied the cell must answer the
         // column's type again.
         EXPECT_EQ(g.GetCellType(r, 1), GRID_TYPE_TEXT);
         g.SetCellText(r, 0, L"port1");
         g.SetCellText(r, 1, L"2.5");
         g.SetRowData(r, 300);
       },
       {L"Port2", L"port1", L"port10"},
       {200, 300, 100}},
      {"bad indices change nothing",
       [&] {
         // With three rows and two columns, row 3 and column 2 are the first bad indices. For
         // InsertRow, 3 would still be valid, as it appends, so the first bad one is 4.
         EXPECT_FALSE(g.DeleteRow(3));
         EXPECT_FALSE(g.MoveRow(0, 3));
         EXPECT_FALSE(g.SetCellText(0, 2, L"x"));
         EXPECT_FALSE(g.SetRowData(-1, 1));
         EXPECT_EQ(g.InsertRow(4), -1);
         EXPECT_EQ(g.GetCellText(9, 0), L"");
         EXPECT_EQ(g.GetRowData(9), 0);
         g.OnClickInColumnHeader(7);
       },
       {L"Port2", L"port1", L"port10"},
       {200, 300, 100}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.op();
    std::vector<AString> names(s.names.begin(), s.names.end());
    EXPECT_EQ(Column(g, 0), names);
    EXPECT_EQ(Data(g), s.data);
  }
  // The last sort that took effect was column 0 ascending. The later moves, column changes and the
  // click on column 7 must leave the header showing that.
  EXPECT_EQ(g.GetSortColumn(), 0);
  EXPECT_TRUE(g.IsSortAscending());
  g.UnsetSortPicture(0);
  EXPECT_EQ(g.GetSortColumn(), -1);
}

TEST(GridSort, LongTextsWideCharactersAndTiesSortAsTheFullTextsDo) {
  // Texts equal in their first eight characters, characters beyond 16 bits,
  // numbers, an empty text and equal texts (which keep their order).
  std::vector<AString> texts = {L"Port12345678b", L"port12345678A", std::wstring(L"a\U0001F600b"),
                                std::wstring(L"a\U0001F601a"), L"10", L"9.5", L"", L"PORT1", L"port1", L"-3"};
  CQuorraSortableGridCtrl g;
  FillOneColumn(g, texts);
  // Numbers come first by value, so "9.5" precedes "10", and the empty text counts as a text. The
  // two wide texts are decided by their second character, although their third ones, b and a,
  // would order them the other way round.
  std::vector<AString> expected = {L"-3", L"9.5", L"10", L"", std::wstring(L"a\U0001F600b"),
                                   std::wstring(L"a\U0001F601a"), L"PORT1", L"port1", L"port12345678A", L"Port12345678b"};
  g.OnClickInColumnHeader(0);
  EXPECT_EQ(Column(g, 0), expected);
  g.OnClickInColumnHeader(0);
  // A reversed list also reverses ties, which a stable descending sort does not. In the reversal
  // "port1" and "PORT1" stand at 2 and 3 and have to be exchanged.
  std::vector<AString> down(expected.rbegin(), expected.rend());
  std::swap(down[2], down[3]);  // "PORT1" and "port1" are equal: they keep their order
  EXPECT_EQ(Column(g, 0), down);
}

TEST(GridSort, FewRowsDifferingFarApartSortByTheirWholeKeys) {
  // Texts that differ both in their first and in their eighth character,
  // and in their first and sixteenth: the bits telling small buckets apart
  // span most of a key.
  for (const std::vector<AString>& texts :
       {std::vector<AString>{L"aaaaaaab", L"eaaaaaaa", L"aaaaaaaa", L"eaaaaaab"},
        std::vector<AString>{L"aaaaaaaaaaaaaaab", L"qaaaaaaaaaaaaaaa", L"aaaaaaaaaaaaaaaa", L"\u00FEa", L"~"}}) {
    CQuorraSortableGridCtrl g;
    g.SetNumColumns(1);
    for (const AString& t : texts) g.SetCellText(g.AddRow(), 0, t);
    std::vector<AString> up = texts;
    // The plain comparison is enough as a reference here: the texts hold no capital letters to
    // fold and none parses as a number.
    std::sort(up.begin(), up.end(), [](const AString& x, const AString& y) { return x.str() < y.str(); });
    g.SortByColumn(0, true);
    EXPECT_EQ(Column(g, 0), up);
    // All texts in a set are distinct, so the descending order is exactly the ascending one
    // reversed.
    g.SortByColumn(0, false);
    EXPECT_EQ(Column(g, 0), std::vector<AString>(up.rbegin(), up.rend()));
  }
}

TEST(GridSort, TextsAroundTheKeyLengthSortAsAFullComparisonDoes) {
  // Random texts over letters of both cases and characters at the edge of
  // the key's 8-bit codes, 12 to 20 characters long: most share their first
  // sixteen characters with others, half differ in their seventh and eighth.
  // The grid's order must be the stable order of a plain comparison with
  // ASCII letters folded.
  const std::wstring alphabet = L"aAbB\u00FD\u00FE\u00FF\u0100";
  // The fixed seed gives the same texts on every run, so a failing row can be reproduced.
  std::mt19937 rng(7);
  std::vector<std::wstring> texts;
  for (int i = 0; i < 5000; ++i) {
    std::wstring t = L"Radiation1234";
    if (i % 2) {
      t[6] = alphabet[rng() % alphabet.size()];
      t[7] = alphabet[rng() % alphabet.size()];
    }
    // The remainder is 0 to 8, hence 12 to 20 characters. The stem has 13: a length of 12 cuts it
    // to "Radiation123", while longer ones keep it whole and are filled from the alphabet.
    size_t len = 12 + rng() % 9;
    t.resize(std::min(t.size(), len));
    while (t.size() < len) t += alphabet[rng() % alphabet.size()];
    texts.push_back(t);
  }
  auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
  auto less = [&](const std::wstring& x, const std::wstring& y) {
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                        [&](wchar_t a, wchar_t b) { return fold(a) < fold(b); });
  };
  CQuorraSortableGridCtrl g;
  g.SetNumColumns(1);
  for (size_t i = 0; i < texts.size(); ++i) g.SetCellText(g.AddRow(), 0, texts[i]);
  std::vector<std::wstring> up = texts;
  std::stable_sort(up.begin(), up.end(), less);
  g.SortByColumn(0, true);
  for (long r = 0; r < g.GetNumRows(); ++r) ASSERT_EQ(g.GetCellText(r, 0).str(), up[static_cast<size_t>(r)]) << r;
  // Starts from the original order although the grid starts from its ascending one. Both give the
  // same result, because the ascending sort left equal texts in their original order.
  std::vector<std::wstring> down = texts;
  // Swapping the arguments reverses the comparison but keeps ties in order; reversing the sorted
  // list would not.
  std::stable_sort(down.begin(), down.end(), [&](const std::wstring& x, const std::wstring& y) { return less(y, x); });
  g.SortByColumn(0, false);
  for (long r = 0; r < g.GetNumRows(); ++r) ASSERT_EQ(g.GetCellText(r, 0).str(), down[static_cast<size_t>(r)]) << r;
}

TEST(GridSort, ManyRowsOfNumbersAndTextsSortAsAFullComparisonDoes) {
  // Enough rows for the digit-by-digit passes and their buckets of equal
  // keys: numbers (with ties and -0), short texts that are wholly in their
  // keys, long texts sharing their first sixteen characters, characters
  // above the key's codes, empty texts and exact duplicates; the current row
  // must follow its row. A second column holds texts only.
  std::mt19937 rng(11);
  const std::vector<std::wstring> stems = {L"", L"p", L"Port", L"port", L"Radiation_Boundary_", L"radiation_boundary_",
                                           std::wstring(L"a\U0001F600"), L"Z\u00FE"};
  const std::wstring tail = L"aAbB09_\u00FD\u00FF\u0100";
  std::vector<std::wstring> columns[2];
  for (int i = 0; i < 6000; ++i) {
    auto text = [&](size_t firstStem) {
      // `firstStem` 1 skips the empty stem, so a text for the second column starts with a letter
      // and cannot be a number. With 0, the tail alone may form one, such as "09".
      std::wstring t = stems[firstStem + rng() % (stems.size() - firstStem)];
      for (size_t k = rng() % 8; k > 0; --k) t += tail[rng() % tail.size()];
      return t;
    };
    // A quarter are integers from -100 to 99, a quarter are "-0" or multiples of 0.125 up to
    // 124.875, and the remaining half are texts. std::to_wstring writes six decimals, so "5" and
    // "5.000000" are different texts that tie by value.
    switch (rng() % 4) {
      case 0: columns[0].push_back(std::to_wstring(static_cast<int>(rng() % 200) - 100)); break;
      case 1: columns[0].push_back(i % 7 == 0 ? L"-0" : std::to_wstring((rng() % 1000) * 0.125)); break;
      default: columns[0].push_back(text(0));
    }
    columns[1].push_back(text(1));
  }
  // The reference: numbers by value before texts, texts by a plain
  // comparison with ASCII letters folded, ties in row order.
  auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
  auto number = [](const std::wstring& t, double& d) {
    return !t.empty() && (t[0] == L'-' || (t[0] >= L'0' && t[0] <= L'9')) && AString(t).ToDouble(d);
  };
  CQuorraSortableGridCtrl g;
  g.SetNumColumns(2);
  for (size_t i = 0; i < columns[0].size(); ++i) {
    long r = g.AddRow();
    g.SetCellText(r, 0, columns[0][i]);
    g.SetCellText(r, 1, columns[1][i]);
    g.SetRowData(r, static_cast<long>(i));
  }
  g.SelectRow(1234);
  for (int col : {0, 1}) {
    const std::vector<std::wstring>& texts = columns[col];
    // Each text is parsed once up front, since the comparison below runs many times per row.
    std::vector<std::pair<bool, double>> numbers;
    for (const std::wstring& t : texts) {
      double d = 0;
      bool isNumber = number(t, d);
      numbers.emplace_back(isNumber, d);
    }
    auto order = [&](long i, long j) {
      const std::wstring& x = texts[static_cast<size_t>(i)];
      const std::wstring& y = texts[static_cast<size_t>(j)];
      auto [nx, a] = numbers[static_cast<size_t>(i)];
      auto [ny, b] = numbers[static_cast<size_t>(j)];
      // Numbers rank before texts. Because a descending pass inverts the whole result, it puts the
      // texts first and the numbers after them.
      if (nx != ny) return nx ? -1 : 1;
      // Neither comparison holds between -0 and 0, so they tie and keep their row order.
      if (nx) return a < b ? -1 : b < a ? 1 : 0;
      if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                       [&](wchar_t p, wchar_t q) { return fold(p) < fold(q); }))
        return -1;
      return std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(),
                                          [&](wchar_t p, wchar_t q) { return fold(p) < fold(q); })
                 ? 1
                 : 0;
    };
    for (bool ascending : {true, false, true}) {
      SCOPED_TRACE(::testing::Message() << "column " << col << (ascending ? " ascending" : " descending"));
      // Each pass starts from the previous order: ties keep it.
      std::vector<long> rows = Data(g);
      std::stable_sort(rows.begin(), rows.end(), [&](long a, long b) {
        int o = order(a, b);
        return ascending ? o < 0 : o > 0;
      });
      g.SortByColumn(col, ascending);
      // Comparing row data instead of texts also catches two equal texts that changed places.
      ASSERT_EQ(Data(g), rows);
      EXPECT_EQ(g.GetRowData(g.GetCurrentRow()), 1234);
      EXPECT_TRUE(g.IsRowSelected(g.GetCurrentRow()));
      EXPECT_EQ(g.GetRowSelectionCount(), 1);
    }
  }
}

TEST(GridSort, LargeBucketsSortAsAStableSortDoes) {
  // Buckets large enough to be split two digits at a time below the first
  // level, with and without knowing their next digit in advance, ending in
  // thousands of small buckets: names with decimal
  // numbers as a dialog lists ports and boundaries, one stem splitting into
  // two large halves and those again, long texts sharing their first sixteen characters and
  // repeated names (ties keep the previous order).
  std::mt19937 rng(29);
  // The standard does not fix how this distribution maps the generator's output, so the names can
  // differ between libraries. The check still holds, since its reference is built from the same
  // names.
  std::uniform_int_distribution<int> pick(0, 999999);
  std::vector<std::wstring> names;
  // Of every ten names, two are ports in either case, six are split by two random choices after
  // "Radiation_", one is a long boundary name and one is lumped. The 1600 lumped names share 700
  // numbers, so repeats are certain.
  for (long i = 0; i < 16000; ++i) {
    const int number = pick(rng);
    if (i % 10 < 2)
      names.push_back((i % 2 ? L"Port" : L"port") + std::to_wstring(number));
    else if (i % 10 < 8)
      names.push_back(std::wstring(L"Radiation_") + (rng() % 2 ? L"A" : L"b") + (rng() % 2 ? L"xCy" : L"xdy") +
                      std::to_wstring(number % 5000));
    else if (i % 10 == 8)
      names.push_back(L"Radiation_Boundary_" + std::to_wstring(number % 3000));
    else
      names.push_back(L"Lumped" + std::to_wstring(number % 700));
  }
  // The reference compares the texts with ASCII letters folded.
  std::vector<std::wstring> folded = names;
  // Folding once in advance lets the reference use the plain string comparison.
  for (std::wstring& t : folded)
    for (wchar_t& c : t)
      if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  CQuorraSortableGridCtrl g;
  FillOneColumn(g, names);
  for (bool ascending : {true, false, true}) {
    SCOPED_TRACE(ascending ? "ascending" : "descending");
    // Taken before the grid sorts, because ties must keep the order of the previous pass, not the
    // original one.
    std::vector<long> rows = Data(g);
    std::stable_sort(rows.begin(), rows.end(), [&](long a, long b) {
      const std::wstring& x = folded[static_cast<size_t>(a)];
      const std::wstring& y = folded[static_cast<size_t>(b)];
      return ascending ? x < y : y < x;
    });
    g.SortByColumn(0, ascending);
    ASSERT_EQ(Data(g), rows);
  }
}

TEST(GridCells, ManyRowsKeepTheirCellsThroughDeletesReuseAndColumnChanges) {
  // Enough rows for several chunks of the cell table.
  CQuorraGrid g;
  // Column 1 is left unwritten on purpose; it must still read as empty after the column changes.
  g.SetNumColumns(3);
  const long n = 5000;
  for (long i = 0; i < n; ++i) {
    long r = g.AddRow();
    g.SetCellText(r, 0, AString::Formatted(L"r%d", i));
    g.SetCellText(r, 2, AString::Formatted(L"c%d", i));
    g.SetRowData(r, i);
  }
  // Going from the bottom up, a deletion does not shift the rows still to be visited. It removes
  // 4999, 4996 and so on down to 1, leaving 3333 rows.
  for (long r = n - 1; r >= 0; r -= 3) ASSERT_TRUE(g.DeleteRow(r));
  // New rows take freed slots: they start empty.
  for (int i = 0; i < 10; ++i) {
    // Inserting at the top puts the ten new rows at 0 to 9, so the survivors start at row 10.
    long r = g.InsertRow(0);
    EXPECT_EQ(g.GetCellText(r, 0), L"");
    EXPECT_EQ(g.GetCellText(r, 2), L"");
    g.SetRowTitle(r, L"new");
  }
  ASSERT_EQ(g.InsertColumn(1, L"Added"), 1);
  // What remains is the added column, then the former columns 1 and 2. The "c" texts are therefore
  // still at column 2, and column 0 is empty.
  g.DeleteColumn(0);
  for (long r = 10; r < g.GetNumRows(); ++r) {
    long i = g.GetRowData(r);
    // A row survives only if its original index is not a multiple of 3 away from the last one:
    // 4998 stays, 4999 is gone.
    ASSERT_NE((n - 1 - i) % 3, 0) << i;
    ASSERT_EQ(g.GetCellText(r, 0), L"");
    ASSERT_EQ(g.GetCellText(r, 2), AString::Formatted(L"c%d", i));
  }
  EXPECT_EQ(g.GetRowTitle(0), L"new");
  EXPECT_EQ(g.GetRowTitle(10), L"");
  g.DeleteAllRows();
  EXPECT_EQ(g.GetCellText(g.AddRow(), 2), L"");
}

TEST(GridCells, TextsKeepTheirValuesThroughRewritesRegrowthAndRefills) {
  // Texts rewritten longer and shorter many times over (so that the room
  // they leave behind is reclaimed), rows deleted and refilled, a column
  // added: every cell reads back
  // what was last written.
  CQuorraGrid g;
  g.SetNumColumns(2);
  const long n = 1000;
  // A mirror of what each cell should hold; every write, deletion and added row below must be
  // applied to it as well.
  std::vector<std::array<std::wstring, 2>> want(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) g.AddRow();
  std::mt19937 rng(3);
  for (int round = 0; round < 12; ++round) {
    for (long r = 0; r < n; ++r)
      for (int c = 0; c < 2; ++c) {
        // The upper limit grows with the round, from 7 characters in the first to 51 in the last,
        // so texts keep outgrowing the room they had.
        std::wstring t(static_cast<size_t>(rng() % (8 + 4 * round)), static_cast<wchar_t>(L'a' + (r + round) % 26));
        // About one non-empty text in five gets a character that does not fit in 8 bits, so cells
        // change between one and four bytes a character. It needs a 32-bit wchar_t to be a single
        // element.
        if (!t.empty() && rng() % 5 == 0) t[0] = L'\U0001F600';
        ASSERT_TRUE(g.SetCellText(r, c, t));
        want[static_cast<size_t>(r)][static_cast<size_t>(c)] = t;
      }
    // Happens in rounds 3, 7 and 11, each time for 334 of the 1000 rows.
    if (round % 4 == 3) {
      // Delete every third row and add it back at the end, empty, then refill it.
      for (long r = n - 1; r >= 0; r -= 3) {
        g.DeleteRow(r);
        want.erase(want.begin() + r);
      }
      while (g.GetNumRows() < n) {
        long r = g.AddRow();
        EXPECT_EQ(g.GetCellText(r, 0), L"");
        g.SetCellText(r, 1, L"refilled");
        want.push_back({L"", L"refilled"});
      }
    }
    for (long r = 0; r < n; ++r)
      for (int c = 0; c < 2; ++c)
        ASSERT_EQ(g.GetCellText(r, c).str(), want[static_cast<size_t>(r)][static_cast<size_t>(c)]) << round << " " << r;
  }
  ASSERT_EQ(g.InsertColumn(0, L"First"), 0);
  for (long r = 0; r < n; ++r) {
    ASSERT_EQ(g.GetCellText(r, 0), L"");
    ASSERT_EQ(g.GetCellText(r, 2).str(), want[static_cast<size_t>(r)][1]) << r;
  }
  g.DeleteAllRows();
  EXPECT_EQ(g.GetCellText(g.AddRow(), 1), L"");
}

TEST_F(Grid, SelectionFollowsRowsThroughMovesAndSorts) {
  EXPECT_TRUE(g.SelectRow(0));          // port10
  EXPECT_TRUE(g.SelectAdditionalRow(2)); // port1
  // A bad row is refused and must not disturb the two rows already selected.
  EXPECT_FALSE(g.SelectAdditionalRow(3));
  EXPECT_EQ(g.GetRowSelectionCount(), 2);
  g.OnClickInColumnHeader(0);  // port1, port10, Port2
  EXPECT_EQ(g.GetSelectedRows(), (std::vector<long>{0, 1}));
  g.MoveRow(0, 2);  // port10, Port2, port1
  // The array must have room for GetRowSelectionCount() entries; the -1 values would reveal an
  // entry that was not written.
  long rows[3] = {-1, -1, -1};
  ASSERT_EQ(g.GetSelectedRows(rows), 2);
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[1], 2);
  EXPECT_EQ(g.GetRowData(rows[1]), 300);
  EXPECT_TRUE(g.SelectRow(1));  // alone
  EXPECT_EQ(g.GetSelectedRows(), std::vector<long>{1});
  g.SetMultipleSelection(false);
  g.SelectAdditionalRow(2);  // single selection replaces
  EXPECT_EQ(g.GetSelectedRows(), std::vector<long>{2});
  EXPECT_TRUE(g.DeSelectRow(2));
  EXPECT_EQ(g.GetRowSelectionCount(), 0);
  EXPECT_FALSE(g.IsRowSelected(5));
}

TEST_F(Grid, HiddenAndReadOnlyColumnsRefuseTheUser) {
  CDialog parent(9701);
  ASSERT_TRUE(g.SubclassDlgItem(50, &parent));
  g.HideColumn(1);
  g.SetColumnReadOnly(0);
  // A refused action must both answer false and report exactly one failure; an accepted one
  // reports none. The failures are cleared before each case so that the count belongs to it alone.
  struct Case {
    const char* what;
    std::function<bool()> act;
    bool ok;
  } cases[] = {
      {"edit read-only column", [&] { return g.UserEditCell(0, 0, L"x"); }, false},
      {"click hidden column", [&] { return g.UserClickCell(0, 1); }, false},
      {"header of hidden column", [&] { return g.UserClickHeader(1); }, false},
      {"edit hidden column", [&] { return g.UserEditCell(0, 1, L"4"); }, false},
      {"drag when rows cannot move", [&] { return g.UserDragRow(0, 1); }, false},
      {"click a shown cell", [&] { return g.UserClickCell(1, 0); }, true},
      {"tick a text cell", [&] { return g.UserToggleCheck(1, 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearUiFailures();
    EXPECT_EQ(c.act(), c.ok);
    EXPECT_EQ(GetUiFailures().size(), c.ok ? 0u : 1u);
  }
  EXPECT_EQ(g.GetCellText(0, 0), L"port10");
  // With the column's own flag lifted on the next line, the grid-wide one alone must keep the cell
  // from being edited.
  g.MakeReadOnly(1);
  g.SetColumnReadOnly(0, false);
  EXPECT_FALSE(g.IsCellEditable(0, 0));
  ClearUiFailures();
}

// A dialog that records the grid's events as short texts in the order they arrive. Events it does
// not map, such as GRID_EVENT_CELL_HAS_CHANGED, leave no entry in the log.
class CGridDlg : public CDialog {
public:
  CGridDlg() : CDialog(9700) {
    MapEvent(5038, GRID_EVENT_SELECTION_CHANGED, &CGridDlg::OnSelChanged);
    MapEvent(5038, GRID_EVENT_CELL_CHANGED, &CGridDlg::OnCellChanged);
    MapEvent(5038, GRID_EVENT_LBUTTON_DOWN, &CGridDlg::OnLButtonDown);
    MapEvent(5038, GRID_EVENT_ROW_DROPPED, &CGridDlg::OnDropped);
    MapEvent(5038, GRID_EVENT_BUTTON_CLICKED, [this](const std::vector<long>& a) { m_Log.push_back("button " + std::to_string(a[0])); });
  }
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 5038, m_Grid); }
  void OnSelChanged(long row, long col) { m_Log.push_back("sel " + std::to_string(row)); }
  void OnCellChanged(long row, long col) { m_Log.push_back("cell " + std::to_string(row) + "," + std::to_string(col)); }
  void OnLButtonDown(long flag, long row, long col, long, long) { m_Log.push_back("down " + std::to_string(col)); }
  void OnDropped(long from, long to) { m_Log.push_back("drop " + std::to_string(from) + ">" + std::to_string(to)); }
  CQuorraGrid m_Grid;
  std::vector<std::string> m_Log;
};

TEST(GridInDialog, TemplateColumnsAndEventsReachTheDialog) {
  AFX_EXTENSION_MODULE record;
  ASSERT_TRUE(AfxInitExtensionModule(record, &kModule));
  ASSERT_NE(CDynLinkLibrary::Link(record, false), nullptr);
  {
    // The inner scope destroys the dialog and its grid before the module holding their template is
    // taken down.
    CGridDlg d;
    d.OnInitDialog();
    CQuorraGrid& g = d.m_Grid;
    EXPECT_EQ(d.GetDlgItem(5038), &g);
    ASSERT_EQ(g.GetNumColumns(), 4);
    EXPECT_EQ(g.GetColumnTitle(1), L"Include");
    EXPECT_EQ(g.GetColumnType(1), GRID_TYPE_CHECKBOX);
    EXPECT_EQ(g.GetColumnType(2), GRID_TYPE_MIXED);
    for (int i = 0; i < 2; ++i) g.SetCellText(g.AddRow(), 0, i ? L"b" : L"a");
    g.SetComboCell(0, 2, {L"copper", L"Edit..."}, L"copper");
    // Disables just row 1's button, so the same click must succeed in row 0 and fail in row 1.
    g.EnableCell(1, 3, false);
    g.SetCanMoveRows(true);
    EXPECT_TRUE(g.UserClickCell(1, 0));
    EXPECT_TRUE(g.UserToggleCheck(0, 1));
    EXPECT_EQ(g.GetCheckValue(0, 1), 1);
    EXPECT_EQ(g.GetCellText(0, 1), L"True");
    EXPECT_TRUE(g.UserEditCell(0, 2, L"Edit..."));
    EXPECT_FALSE(g.UserEditCell(0, 2, L"gold"));  // not a choice
    EXPECT_TRUE(g.UserClickButtonCell(0, 3));
    EXPECT_FALSE(g.UserClickButtonCell(1, 3));
    EXPECT_TRUE(g.UserDragRow(1, 0));
    // Ticking the check box also logs a button press, "down 1", before its change, while editing
    // the combo cell logs only the change. The refused edit and the refused button click leave no
    // entry.
    EXPECT_EQ(d.m_Log, (std::vector<std::string>{"down 0", "sel 1", "down 1", "cell 0,1", "cell 0,2", "button 0", "drop 1>0"}));
    EXPECT_EQ(g.GetCellText(0, 0), L"b");
    // The column fit spreads the client width less the margin.
    g.MoveWindow(0, 0, 410, 200);
    // The window is 410 wide; less the margin of 10 that leaves 400 for the four columns. Checking
    // the sum also catches pixels lost in the division.
    g.FitColumnsInClientRect(g.GetNumColumns(), 10);
    EXPECT_EQ(g.GetColumnWidth(0) + g.GetColumnWidth(1) + g.GetColumnWidth(2) + g.GetColumnWidth(3), 400);
    g.EnableColumn(0, false);
    EXPECT_FALSE(g.IsCellEnabled(1, 0));
    // A grid that asks first only reports the drop; the parent moves the row.
    g.SetAskBeforeMoveRow(true);
    d.m_Log.clear();
    EXPECT_TRUE(g.UserDragRow(1, 0));
    EXPECT_EQ(d.m_Log, std::vector<std::string>{"drop 1>0"});
    // Row 0 has been "b" since the first drag. Had the grid moved the row itself this time, "a"
    // would be here.
    EXPECT_EQ(g.GetCellText(0, 0), L"b");
  }
  AfxTermExtensionModule(record, true);
  ClearUiFailures();
}

TEST(GridRows, BackgroundColoursFollowTheirRowsAndUnsortableColumnsStayPut) {
  CQuorraSortableGridCtrl g;
  g.SetNumColumns(2);
  for (const wchar_t* t : {L"c", L"a", L"b"}) g.SetCellText(g.AddRow(), 0, t);
  // Sorting by these numbers would give b, c, a, so a click that wrongly sorted the unsortable
  // column would show in column 0.
  g.SetCellText(0, 1, L"2");
  g.SetCellText(1, 1, L"3");
  g.SetCellText(2, 1, L"1");
  EXPECT_TRUE(g.SetRowBkColor(0, 0x123456));
  EXPECT_FALSE(g.SetRowBkColor(7, 0x123456));
  EXPECT_EQ(g.GetRowBkColor(1), 0xFFFFFFu);
  g.SetColumnSortable(1, false);
  g.OnClickInColumnHeader(1);
  EXPECT_EQ(Column(g, 0), (std::vector<AString>{L"c", L"a", L"b"}));
  g.OnClickInColumnHeader(0);
  EXPECT_EQ(Column(g, 0), (std::vector<AString>{L"a", L"b", L"c"}));
  // "c" carried the colour from row 0 to row 2 with the sort, and the move below must bring it
  // back to row 0.
  EXPECT_EQ(g.GetRowBkColor(2), 0x123456u);
  g.MoveRow(2, 0);
  EXPECT_EQ(g.GetRowBkColor(0), 0x123456u);
  g.SetColumnSortable(1, true);
  EXPECT_TRUE(g.IsColumnSortable(1));
}

}  // namespace
