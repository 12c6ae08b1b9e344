/*
 * Drives the block tree and its exchange layer through round trips: values go into a CBlock under
 * a key with the reading flag false, and come back into variables with the flag true. The tests
 * pin down the result codes the callers depend on: 0 for success, k_Missing for an absent key, a
 * negative number for a value that cannot convert, and a target left alone in both failure cases.
 * Later tests build on this with objects that exchange their members in one routine, then cover
 * lookup by name and kind, and the independence of copies. No state is shared between tests, so
 * they may run in any order.
 */
#include "host/plinth/Block.h"

#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

namespace {

using io::CBlock;
using io::CBlock_func;
using io::CBlock_named_value;
using io::CBlock_value;
using io::CBlock_vec;

// A block holding one value of every kind, as a stored object would have it.
CBlock SampleBlock() {
  CBlock b(L"Port");
  b << CBlock_named_value(L"Name", CBlock_value(L"Port1"));
  b << CBlock_named_value(L"Count", CBlock_value(3));
  b << CBlock_named_value(L"Ratio", CBlock_value(0.5));
  b << CBlock_named_value(L"Flag", CBlock_value(true));
  // Above the 32-bit int maximum of 2147483647, so reading it into an int has to fail instead of
  // wrapping.
  b << CBlock_named_value(L"Big", CBlock_value(5000000000LL));
  b << CBlock_named_value(L"Text1", CBlock_value(L"1"));
  return b;
}

TEST(BlockExchange, WriteThenReadGivesEveryTypeBack) {
  CBlock b(L"Obj");
  bool flag = true;
  int i = -7;
  long l = 123456;
  long long ll = -5000000000LL;
  // Too large for a 32-bit signed int but not for an unsigned one, so a detour through int on
  // either way would show.
  unsigned u = 4000000000u;
  double d = 0.1;
  AString s(L"Grüße 'x'");
  // -0.0 and the subnormal 1e-310 are values a careless conversion would turn into plain 0.
  std::vector<double> vd{1.5, -0.0, 1e-310};
  std::vector<int> vi{1, 2, 3};
  std::vector<bool> vb{true, false};
  // The empty text in the middle must keep its place; dropping it would shift "b c" and shorten
  // the list.
  std::vector<AString> vs{L"a", L"", L"b c"};
  CBlock sub(L"ignored");
  sub << CBlock_named_value(L"x", CBlock_value(1));
  // The first pass writes and the second reads through the very same calls, so the keys of both
  // directions cannot drift apart.
  for (bool reading : {false, true}) {
    if (reading) {
      // Wipes every variable before the read pass; otherwise the checks below would pass on the
      // values left over from writing.
      flag = false, i = 0, l = 0, ll = 0, u = 0, d = 0, s = L"", vd.clear(), vi.clear(), vb.clear(), vs.clear(), sub = CBlock();
    }
    io::CReadError e;
    e += io::DoDataExchange(b, reading, L"flag", flag);
    e += io::DoDataExchange(b, reading, L"i", i);
    e += io::DoDataExchange(b, reading, L"l", l);
    e += io::DoDataExchange(b, reading, L"ll", ll);
    e += io::DoDataExchange(b, reading, L"u", u);
    e += io::DoDataExchange(b, reading, L"d", d);
    e += io::DoDataExchange(b, reading, L"s", s);
    e += io::DoDataExchange(b, reading, L"vd", vd);
    e += io::DoDataExchange(b, reading, L"vi", vi);
    e += io::DoDataExchange(b, reading, L"vb", vb);
    e += io::DoDataExchange(b, reading, L"vs", vs);
    e += io::DoDataExchange(b, reading, L"sub", sub);
    EXPECT_EQ(static_cast<io::ReadError>(e), 0);
  }
  EXPECT_TRUE(flag);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(l, 123456);
  EXPECT_EQ(ll, -5000000000LL);
  EXPECT_EQ(u, 4000000000u);
  EXPECT_EQ(d, 0.1);
  EXPECT_EQ(s, AString(L"Grüße 'x'"));
  ASSERT_EQ(vd.size(), 3u);
  // -0.0 == 0.0 is true, so only the sign bit tells whether the minus survived.
  EXPECT_TRUE(std::signbit(vd[1]));
  EXPECT_EQ(vd[2], 1e-310);
  EXPECT_EQ(vi, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(vb, (std::vector<bool>{true, false}));
  EXPECT_EQ(vs, (std::vector<AString>{L"a", L"", L"b c"}));
  EXPECT_EQ(sub.GetName(), AString(L"sub"));  // a sub-block is stored under its key
  EXPECT_NE(sub.FindNamedValue(L"x"), nullptr);
}

TEST(BlockExchange, MissingKeyAnswers2AndLeavesTheValue) {
  CBlock b = SampleBlock();
  // Each target starts with a value that is not its type's default, so a read that cleared it
  // before finding the key missing would be noticed.
  int i = 42;
  double d = 2.5;
  AString s(L"keep");
  std::vector<int> v{9};
  CBlock sub(L"mine");
  sub << CBlock_named_value(L"k", CBlock_value(1));
  EXPECT_EQ(io::DoDataExchange(b, true, L"NoSuch", i), io::k_Missing);
  EXPECT_EQ(io::DoDataExchange(b, true, L"NoSuch", d), io::k_Missing);
  EXPECT_EQ(io::DoDataExchange(b, true, L"NoSuch", s), io::k_Missing);
  EXPECT_EQ(io::DoDataExchange(b, true, L"NoSuch", v), io::k_Missing);
  EXPECT_EQ(io::DoDataExchange(b, true, L"NoSuch", sub), io::k_Missing);
  // Keys match exactly, case included.
  EXPECT_EQ(io::DoDataExchange(b, true, L"count", i), io::k_Missing);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(s, AString(L"keep"));
  EXPECT_EQ(v, std::vector<int>{9});
  EXPECT_EQ(sub.GetName(), AString(L"mine"));
  EXPECT_EQ(sub.size(), 1u);
}

TEST(BlockExchange, DemandedMissingKeyThrows2) {
  CBlock b = SampleBlock();
  int i = 1;
  try {
    io::DoDataExchange(b, true, L"Absent", i, io::k_Demand);
    // Reached only if the call above returned normally; FAIL also leaves the test at once.
    FAIL() << "no throw";
  } catch (io::ReadError e) {
    EXPECT_EQ(e, io::k_Missing);
  }
  EXPECT_EQ(i, 1);
  // A present key does not throw, and writing never throws.
  EXPECT_EQ(io::DoDataExchange(b, true, L"Count", i, io::k_Demand), 0);
  EXPECT_EQ(i, 3);
  // The demand flag matters only when reading: a key that is not there yet is the normal case for
  // a write.
  EXPECT_NO_THROW(io::DoDataExchange(b, false, L"Absent", i, io::k_Demand));
}

TEST(BlockExchange, BadValueIsNegativeAndLeavesTheValue) {
  CBlock b = SampleBlock();
  b << CBlock_named_value(L"Neg", CBlock_value(-1));
  b << CBlock_named_value(L"Two", CBlock_value(2));
  // Every key here holds a value that cannot convert to the target.
  int i = 11;
  EXPECT_LT(io::DoDataExchange(b, true, L"Name", i), 0);    // text into int
  // Refused because of the fraction, not because it is a double: the whole number 4.0 further down
  // does convert to 4.
  EXPECT_LT(io::DoDataExchange(b, true, L"Ratio", i), 0);   // 0.5 into int
  EXPECT_LT(io::DoDataExchange(b, true, L"Big", i), 0);     // out of int range
  EXPECT_EQ(i, 11);
  bool flag = false;
  EXPECT_LT(io::DoDataExchange(b, true, L"Two", flag), 0);  // 2 is no bool
  EXPECT_LT(io::DoDataExchange(b, true, L"Ratio", flag), 0);
  EXPECT_FALSE(flag);
  unsigned u = 5;
  EXPECT_LT(io::DoDataExchange(b, true, L"Neg", u), 0);
  EXPECT_EQ(u, 5u);
  double d = 9.0;
  EXPECT_LT(io::DoDataExchange(b, true, L"Text1", d), 0);  // a text "1" stays a text
  EXPECT_EQ(d, 9.0);
  // A list with one bad element leaves the whole list.
  CBlock_func f(L"list");
  // The 1 converts and the "x" does not. Had the elements been stored one by one, v would have
  // lost its 7 or gained a 1 by the time the error appeared.
  f << CBlock_value(1) << CBlock_value(L"x");
  b << f;
  std::vector<int> v{7};
  EXPECT_LT(io::DoDataExchange(b, true, L"list", v), 0);
  EXPECT_EQ(v, std::vector<int>{7});
  // Widening conversions are fine.
  EXPECT_EQ(io::DoDataExchange(b, true, L"Count", d), 0);
  EXPECT_EQ(d, 3.0);
  b << CBlock_named_value(L"Whole", CBlock_value(4.0));
  EXPECT_EQ(io::DoDataExchange(b, true, L"Whole", i), 0);
  EXPECT_EQ(i, 4);
}

// A narrow literal decays to const char*, and C++ prefers the built-in pointer-to-bool conversion
// over a user-defined one to a string class. Without a constructor that takes narrow text itself,
// this value would silently become true.
TEST(BlockValue, NarrowLiteralIsTextNotBool) {
  CBlock_value v("Port1");
  EXPECT_TRUE(v.IsString());
  AString s;
  EXPECT_TRUE(v.GetString(s));
  EXPECT_EQ(s, AString(L"Port1"));
}

// Every row fits one rule: the lowest nonzero code wins, and zeros change nothing. So {2, -1} and
// {-1, 2} both give -1, whatever the order, and a bad value is never hidden by a missing key.
TEST(CReadError, AccumulatesZeroOnlyWhenAllWereZero) {
  struct Case {
    std::vector<io::ReadError> adds;
    io::ReadError expected;
  } cases[] = {
      {{}, 0}, {{0, 0, 0}, 0}, {{0, 2, 0}, 2}, {{2, -1}, -1}, {{-1, 2}, -1}, {{-1, -3, 0}, -3}, {{1, 2}, 1},
  };
  for (const auto& c : cases) {
    // Adds the codes of the current row to a failure message, since all rows share the same two
    // expectations.
    SCOPED_TRACE(::testing::PrintToString(c.adds));
    io::CReadError e;
    for (auto a : c.adds) e += a;
    EXPECT_EQ(static_cast<io::ReadError>(e), c.expected);
    EXPECT_EQ(e.IsOK(), c.expected == 0);
  }
}

enum class Shape { Box, Cylinder, Sphere };

TEST(BlockExchange, EnumByNameFromTable) {
  // Sphere is left out on purpose, to reach the case of a value without a name.
  const std::vector<std::pair<Shape, AString>> table{{Shape::Box, L"Box"}, {Shape::Cylinder, L"Cylinder"}};
  CBlock b(L"E");
  Shape s = Shape::Cylinder;
  EXPECT_EQ(io::DoDataExchangeEnum(b, false, L"Shape", s, table), 0);
  // Reading the key as plain text shows that the name was stored, not the enum's number.
  AString stored;
  ASSERT_EQ(io::DoDataExchange(b, true, L"Shape", stored), 0);
  EXPECT_EQ(stored, AString(L"Cylinder"));

  b << CBlock_named_value(L"Lower", CBlock_value(L"box"));
  b << CBlock_named_value(L"Unknown", CBlock_value(L"Cone"));
  Shape r = Shape::Sphere;
  EXPECT_EQ(io::DoDataExchangeEnum(b, true, L"Shape", r, table), 0);
  EXPECT_EQ(r, Shape::Cylinder);
  EXPECT_EQ(io::DoDataExchangeEnum(b, true, L"Lower", r, table), 0);  // names match without case
  EXPECT_EQ(r, Shape::Box);
  // Back to a value that neither failing read could produce, so the one check after them covers
  // both.
  r = Shape::Sphere;
  EXPECT_LT(io::DoDataExchangeEnum(b, true, L"Unknown", r, table), 0);
  EXPECT_EQ(io::DoDataExchangeEnum(b, true, L"Absent", r, table), io::k_Missing);
  EXPECT_EQ(r, Shape::Sphere);
  EXPECT_THROW(io::DoDataExchangeEnum(b, true, L"Absent", r, table, io::k_Demand), io::ReadError);

  // A value the table does not name is kept as its number and reads back.
  Shape outside = Shape::Sphere;
  EXPECT_EQ(io::DoDataExchangeEnum(b, false, L"Outside", outside, table), 0);
  // r still holds Sphere from above; without this change the last check would pass even if nothing
  // were read.
  r = Shape::Box;
  EXPECT_EQ(io::DoDataExchangeEnum(b, true, L"Outside", r, table), 0);
  EXPECT_EQ(r, Shape::Sphere);
}

// A persistent object in the usual shape: one exchange routine for both ways.
class CSample : public io::CStreamio_block_object {
public:
  // These defaults are what a failed or missing read leaves behind, and the tests below compare
  // against them.
  AString m_Name = L"start";
  int m_Count = 1;
  double m_Size = 0.25;
  // Names the block that the object is written as: the tests look for "Sample" in the parent and
  // in the packed text.
  AString GetItemName() const override { return L"Sample"; }
  // There is no early return: each key is tried even after another failed, and the accumulator
  // keeps the worst code. A new member needs one line here to be both written and read.
  io::ReadError DoDataExchange(CBlock& block, bool reading) override {
    io::CReadError e;
    e += io::DoDataExchange(block, reading, L"Name", m_Name);
    e += io::DoDataExchange(block, reading, L"Count", m_Count);
    e += io::DoDataExchange(block, reading, L"Size", m_Size);
    return e;
  }
};

TEST(CStreamio_block_object, WriteReadAndRecordTheError) {
  CSample a;
  a.m_Name = L"it's \"odd\"\n";
  a.m_Count = -4;
  a.m_Size = 1e-310;
  CBlock parent(L"Parent");
  EXPECT_TRUE(a.WriteInto(parent));
  const CBlock* blk = io::FindBlockInBlock_G(parent, L"Sample");
  ASSERT_NE(blk, nullptr);

  CSample b;
  EXPECT_EQ(b.Read(*blk), 0);
  EXPECT_EQ(b.GetLastReadError(), 0);
  EXPECT_EQ(b.m_Name, a.m_Name);
  EXPECT_EQ(b.m_Count, -4);
  EXPECT_EQ(b.m_Size, 1e-310);

  // A block with a damaged and a missing key: the worst result is kept, the
  // good key is still read, the others keep their values.
  CBlock damaged(L"Sample");
  damaged << CBlock_named_value(L"Name", CBlock_value(L"ok"));
  damaged << CBlock_named_value(L"Count", CBlock_value(L"many"));
  CSample c;
  // Name gives 0, Count a negative code for "many", and Size k_Missing; the negative one outranks
  // the other two.
  EXPECT_LT(c.Read(damaged), 0);
  EXPECT_LT(c.GetLastReadError(), 0);
  EXPECT_EQ(c.m_Name, AString(L"ok"));
  EXPECT_EQ(c.m_Count, 1);
  EXPECT_EQ(c.m_Size, 0.25);
  // Recording replaces the stored result instead of accumulating, so a 0 clears the earlier
  // negative code.
  c.RecordError(0);
  EXPECT_EQ(c.GetLastReadError(), 0);

  c.SetIsInScripting(true);
  EXPECT_TRUE(c.IsInScripting());
}

TEST(CStreamio_block_object, PackAndUnpackThroughTheText) {
  CSample a;
  // Braces, the equals sign and quotes could be taken for syntax of the text form, whose own
  // header puts the name in quotes.
  a.m_Name = L"{brace} = 'quote'";
  a.m_Size = -0.0;
  const AString text = a.Pack();
  EXPECT_NE(text.Find(L"$begin 'Sample'"), -1);
  CSample b;
  EXPECT_EQ(b.Unpack(text), 0);
  EXPECT_EQ(b.m_Name, a.m_Name);
  EXPECT_TRUE(std::signbit(b.m_Size));

  // Damaged text: a negative result, a message, and the object as it was.
  CSample c;
  AString why;
  // Cutting the last 12 characters leaves the block without its proper end.
  EXPECT_LT(c.Unpack(text.Left(text.GetLength() - 12), &why), 0);
  EXPECT_NE(why.Find(L"line "), -1);
  EXPECT_EQ(c.m_Name, AString(L"start"));
}

TEST(CBlock, FindsTheFirstItemOfNameAndKind) {
  CBlock b(L"B");
  CBlock sub(L"x");
  sub << CBlock_named_value(L"which", CBlock_value(1));
  CBlock sub2(L"x");
  sub2 << CBlock_named_value(L"which", CBlock_value(2));
  CBlock_func f(L"x");
  f << CBlock_value(1.5) << CBlock_value(2);
  f.AddNamed(L"h", CBlock_value(0.5));
  CBlock_vec v(L"x");
  v << CBlock_value(1) << CBlock_value(2);
  // The order matters: the named value comes first, so FindItem, which ignores the kind, must
  // return it, and sub precedes sub2, so a block lookup must give which = 1.
  b << CBlock_named_value(L"x", CBlock_value(L"value")) << f << sub << v << sub2;

  ASSERT_NE(io::FindBlockInBlock_G(b, L"x"), nullptr);
  int which = 0;
  io::DoDataExchange(*b.FindBlockForEdit(L"x"), true, L"which", which);
  EXPECT_EQ(which, 1);
  ASSERT_NE(io::FindFuncInBlock_G(b, L"x"), nullptr);
  // Two positional arguments plus the named h: the count includes both sorts.
  EXPECT_EQ(io::FindFuncInBlock_G(b, L"x")->GetNumArgs(), 3u);
  ASSERT_NE(io::FindNamedValueInBlock_G(b, L"x"), nullptr);
  EXPECT_TRUE(io::FindNamedValueInBlock_G(b, L"x")->GetValue().IsString());
  ASSERT_NE(b.FindVec(L"x"), nullptr);
  EXPECT_EQ(b.FindItem(L"x")->GetType(), io::CBlock_item::k_NamedValue);
  EXPECT_EQ(io::FindBlockInBlock_G(b, L"y"), nullptr);
  EXPECT_EQ(io::FindFuncInBlock_G(b, L"X"), nullptr);

  // The found flag of >>.
  CBlock target(L"x");
  b >> target;
  EXPECT_TRUE(b.Found());
  EXPECT_EQ(target.size(), 1u);
  CBlock none(L"none");
  // A failed extraction must reset the flag that the successful one before it had set.
  b >> none;
  EXPECT_FALSE(b.Found());
  CBlock_func ft(L"x");
  b >> ft;
  EXPECT_TRUE(b.Found());
  EXPECT_EQ(ft.GetNumArgs(), 3u);

  // Function items: named args by name, positional ones through the cursor.
  const CBlock_func& ff = *b.FindFunc(L"x");
  ASSERT_NE(io::FindNamedValueInFunc_G(ff, L"h"), nullptr);
  double h = 0;
  io::CNamed_value_manip<double> m(L"h", &h);
  ff >> m;
  EXPECT_EQ(m.GetStatus(), 0);
  EXPECT_EQ(h, 0.5);
  double p1 = 0;
  int p2 = 0, p3 = 77;
  // Each successful query moves the cursor on, even through a const reference: 1.5, then 2, then
  // no positional argument is left and p3 keeps its 77.
  EXPECT_TRUE(ff.QueryUnamedValues(p1));
  EXPECT_TRUE(ff.QueryUnamedValues(p2));
  EXPECT_FALSE(ff.QueryUnamedValues(p3));  // the named one is not positional
  EXPECT_EQ(p1, 1.5);
  EXPECT_EQ(p2, 2);
  EXPECT_EQ(p3, 77);
  ff.ResetCursor();
  int a = 5, c = 6;
  EXPECT_FALSE(io::ReadFuncArgs_T(ff, a, c));  // 1.5 is no int: nothing is set
  EXPECT_EQ(a, 5);
  double da = 0;
  // Works without another ResetCursor, so the failed call above did not use up any arguments.
  EXPECT_TRUE(io::ReadFuncArgs_T(ff, da, c));
  EXPECT_EQ(c, 2);

  // All five items go, whatever their kind. ff is bound to one of them and must not be used after
  // this.
  EXPECT_EQ(b.RemoveItems(L"x"), 5u);
  EXPECT_TRUE(b.empty());
}

TEST(CBlock, CopiesAreDeep) {
  CBlock inner(L"inner");
  inner << CBlock_named_value(L"v", CBlock_value(1));
  CBlock outer(L"outer");
  outer << inner;
  CBlock copy(outer);
  EXPECT_EQ(copy, outer);
  *copy.FindBlockForEdit(L"inner") << CBlock_named_value(L"w", CBlock_value(2));
  // The copy's inner block has just gained a second value; the original must still have one.
  EXPECT_EQ(outer.FindBlock(L"inner")->size(), 1u);
  EXPECT_FALSE(copy == outer);
  CBlock assigned;
  assigned = copy;
  // Emptying the source after the assignment shows that assigned owns its own inner block, with
  // both values.
  copy.clear();
  EXPECT_EQ(assigned.FindBlock(L"inner")->size(), 2u);
  // Equality sees the kind and the bits of values.
  CBlock d1(L"d"), d2(L"d"), d3(L"d");
  d1 << CBlock_named_value(L"x", CBlock_value(0.0));
  d2 << CBlock_named_value(L"x", CBlock_value(-0.0));
  d3 << CBlock_named_value(L"x", CBlock_value(0));
  // An ordinary comparison of doubles would call 0.0 and -0.0 equal; d3 differs from d1 by holding
  // an int 0.
  EXPECT_FALSE(d1 == d2);
  EXPECT_FALSE(d1 == d3);
}

// Names and texts are shared between copies; changing one copy must not reach
// the other, and a copy outliving its source keeps its texts.
TEST(CBlock, CopiesSharingTextsStayIndependent) {
  auto copy = std::make_unique<CBlock>(L"");
  CBlock_vec kept(L"");
  {
    // src dies at the closing brace, so the checks on copy and kept after it run without their
    // source.
    CBlock src(L"Port");
    src << CBlock_named_value(L"BoundType", CBlock_value(L"Wave Port"));
    CBlock_vec v(L"Names");
    v << CBlock_value(L"a") << CBlock_value(L"b");
    src << v;
    *copy = src;
    kept = *src.FindVec(L"Names");
    copy->SetName(L"Renamed");
    kept.SetName(L"Kept");
    // Writes to one element of the copied vector; src must still show "a" there.
    kept.GetValues()[0] = CBlock_value(L"changed");
    EXPECT_EQ(src.GetName(), AString(L"Port"));
    EXPECT_EQ(src.FindVec(L"Names")->GetValues()[0], CBlock_value(L"a"));
  }
  AString text;
  ASSERT_NE(copy->FindNamedValue(L"BoundType"), nullptr);
  ASSERT_TRUE(copy->FindNamedValue(L"BoundType")->GetValue().GetString(text));
  EXPECT_EQ(text, AString(L"Wave Port"));
  EXPECT_EQ(copy->FindVec(L"Names")->GetValues()[1], CBlock_value(L"b"));
  EXPECT_EQ(kept.GetValues()[0], CBlock_value(L"changed"));
  // A named argument with an empty name is not a positional one.
  CBlock_func f(L"f"), g(L"f");
  f.AddNamed(L"", CBlock_value(1));
  g << CBlock_value(1);
  // Whether an argument is named is a property of its own, not deduced from the name being empty,
  // and Equals takes it into account.
  EXPECT_TRUE(f.GetArg(0).IsNamed());
  EXPECT_FALSE(g.GetArg(0).IsNamed());
  EXPECT_FALSE(f.Equals(g));
}

}  // namespace
