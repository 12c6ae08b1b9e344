// Script arguments: their variant form, the block form of block objects, and
// the errors a bad argument gives.
#include "host/viewkit/ScriptArgInfo.h"

#include <gtest/gtest.h>

#include <limits>

#include "host/plinth/Block.h"

namespace {

// A small block object: the scripting form names the material, the stored
// form keeps its number.
class Settings : public io::CStreamio_block_object {
public:
  AString GetItemName() const override { return L"Settings"; }
  io::ReadError DoDataExchange(io::CBlock& b, bool reading) override {
    io::CReadError r;
    // Passes is the only key exchanged with io::k_Demand, so a block without it fails to read,
    // which BadArgumentsGiveCodeAndText relies on.
    r += io::DoDataExchange(b, reading, L"Passes", passes, io::k_Demand);
    r += io::DoDataExchange(b, reading, L"Delta", delta);
    r += io::DoDataExchange(b, reading, L"Enabled", enabled);
    // One of the two keys is exchanged per pass, picked by the scripting flag, so a block written
    // in one mode lacks the other mode's key when read back.
    if (IsInScripting()) r += io::DoDataExchange(b, reading, L"Material", material);
    else r += io::DoDataExchange(b, reading, L"MaterialID", materialId);
    r += io::DoDataExchange(b, reading, L"Freqs", freqs);
    return r;
  }
  int passes = 6;
  double delta = 0.02;
  bool enabled = true;
  AString material = L"copper";
  int materialId = 4;
  std::vector<double> freqs{1e9, 2.5e9};
};

// Holds a double, an integer, a bool, a text, a function item and a sub-block, but no value list:
// a list would return from a variant as a function item and break the plain equality check in the
// round-trip test.
io::CBlock SampleBlock() {
  io::CBlock b(L"Port1");
  b << io::CBlock_named_value(L"Impedance", io::CBlock_value(50.0));
  b << io::CBlock_named_value(L"Modes", io::CBlock_value(2));
  b << io::CBlock_named_value(L"Renorm", io::CBlock_value(true));
  b << io::CBlock_named_value(L"Label", io::CBlock_value(AString(L"say \"hi\"")));
  io::CBlock_func f(L"Edge");
  f << io::CBlock_value(1) << io::CBlock_value(2.5);
  // A named argument after two positional ones. In the variant, Edge becomes an array whose third
  // element is a one-field record carrying h.
  f.AddNamed(L"h", io::CBlock_value(0.5));
  b << f;
  io::CBlock sub(L"Line");
  sub << io::CBlock_named_value(L"Start", io::CBlock_value(AString(L"0mm")));
  b << sub;
  return b;
}

TEST(ScriptArgInfo, RoundTripsThroughTheVariant) {
  std::vector<ScriptArgInfo> face{ScriptArgInfo(12, L"")};
  // Mixes a named text, a named list and a whole block in one list, so named elements and block
  // records have to be told apart when the array is read back.
  ScriptArgInfo named(ScriptArgInfo::k_ArgList, L"Ctx");
  named.AddElement(ScriptArgInfo(L"Freq", L"Domain"));
  named.AddElement(ScriptArgInfo(std::vector<ScriptArgInfo>{ScriptArgInfo(1.5, L"")}, L"Sub"));
  named.AddElement(ScriptArgInfo(SampleBlock()));
  const ScriptArgInfo cases[] = {
      ScriptArgInfo(7, L""),
      ScriptArgInfo(-2.5e-300, L""),
      ScriptArgInfo(true, L""),
      ScriptArgInfo(AString(L"Setup1 : Sweep"), L""),
      ScriptArgInfo(face, L""),
      ScriptArgInfo(std::vector<AString>{L"a", L"b"}, L""),
      named,
      ScriptArgInfo(SampleBlock()),
  };
  for (const ScriptArgInfo& arg : cases) {
    SCOPED_TRACE(arg.GetScriptText().ToUtf8());
    Variant v;
    ASSERT_TRUE(arg.ExportVariant(v, false));
    // The name is handed over separately because the variant of a value or a list does not carry
    // it; only a block's record does.
    ScriptArgInfo back(v, arg.GetName());
    EXPECT_EQ(back.GetErrorCode(), 0) << back.GetErrorText();
    EXPECT_EQ(back.GetScriptText(), arg.GetScriptText());
    // Exporting a second time compares the variants themselves, which catches a difference in kind
    // or value that equal script texts could hide.
    Variant again;
    ASSERT_TRUE(back.ExportVariant(again, false));
    EXPECT_EQ(again, v);
    // Only the last case is a block. The list named Ctx merely contains one, so it skips this
    // check.
    if (arg.IsBlock()) {
      io::CBlock b;
      ASSERT_TRUE(back.ToBlock(b));
      EXPECT_EQ(b, SampleBlock());
    }
  }
}

TEST(ScriptArgInfo, BlockFormKeepsItemKindsAndValueListsComeBackAsFunctions) {
  io::CBlock b = SampleBlock();
  io::CBlock_vec ids(L"IDs");
  ids << io::CBlock_value(3) << io::CBlock_value(4);
  b << ids;
  ScriptArgInfo arg(b);
  io::CBlock direct;
  ASSERT_TRUE(arg.ToBlock(direct));
  EXPECT_EQ(direct, b);  // no variant in between: exact
  Variant v;
  ASSERT_TRUE(arg.ExportVariant(v, false));
  io::CBlock viaVariant;
  ASSERT_TRUE(ScriptArgInfo(v, L"").ToBlock(viaVariant));
  const io::CBlock_func* f = viaVariant.FindFunc(L"IDs");
  ASSERT_NE(f, nullptr);
  int a = 0, c = 0;
  // Both list values arrive as positional arguments of the function item: 3 + 4 = 7, with a and c
  // starting at 0.
  EXPECT_TRUE(io::ReadFuncArgs_T(*f, a, c));
  EXPECT_EQ(a + c, 7);
}

// The script form rebuilds any block exactly, directly and through the
// variant: items named '', function arguments named '' (which stay named) and
// integers beyond 32 bits and 2^53.
TEST(ScriptArgInfo, BlockFormRebuildsEdgeBlocksExactly) {
  auto named = [](const wchar_t* name, io::CBlock_value v) { return io::CBlock_named_value(name, std::move(v)); };
  std::vector<std::pair<const char*, io::CBlock>> cases;
  {
    // Block and item are both named '', so the text of the name cannot show that the item is
    // named; the argument's separate named flag has to.
    io::CBlock b(L"");
    b << named(L"", io::CBlock_value(1));
    cases.emplace_back("value named ''", b);
  }
  {
    io::CBlock b(L"F");
    io::CBlock_func f(L"");
    f << io::CBlock_value(1);
    // If the empty name were dropped, 2 would become a second positional argument after 1 and the
    // rebuilt function would differ.
    f.AddNamed(L"", io::CBlock_value(2));
    f.AddNamed(L"h", io::CBlock_value(3));
    b << f;
    cases.emplace_back("argument named ''", b);
  }
  {
    io::CBlock b(L"Sub");
    io::CBlock sub(L"");
    sub << named(L"", io::CBlock_value(AString(L"x")));
    b << sub;
    io::CBlock_vec v(L"");
    v << io::CBlock_value(4);
    b << v;
    cases.emplace_back("sub-block and list named ''", b);
  }
  {
    io::CBlock b(L"Wide");
    // This is 2^53 + 1, which a double cannot hold: a detour through double would give
    // 9007199254740992.
    b << named(L"big", io::CBlock_value(9007199254740993LL));
    b << named(L"min", io::CBlock_value(std::numeric_limits<long long>::min()));
    io::CBlock_func f(L"ids");
    f << io::CBlock_value(5000000000LL);
    // This is -(2^32 + 1); cut to 32 bits it would become -1.
    f.AddNamed(L"n", io::CBlock_value(-4294967297LL));
    b << f;
    io::CBlock_vec v(L"v");
    v << io::CBlock_value(std::numeric_limits<long long>::max());
    b << v;
    cases.emplace_back("64-bit integers", b);
  }
  for (const auto& [what, block] : cases) {
    SCOPED_TRACE(what);
    const ScriptArgInfo arg(block);
    io::CBlock direct;
    // The direct path involves no variant, so even value lists must come back as value lists here.
    ASSERT_TRUE(arg.ToBlock(direct)) << arg.GetErrorText().ToUtf8();
    EXPECT_EQ(direct, block);
    Variant v;
    ASSERT_TRUE(arg.ExportVariant(v, false));
    const ScriptArgInfo back(v, block.GetName());
    ASSERT_EQ(back.GetErrorCode(), 0) << back.GetErrorText().ToUtf8();
    EXPECT_EQ(back.GetScriptText(), arg.GetScriptText());
    io::CBlock viaVariant;
    ASSERT_TRUE(back.ToBlock(viaVariant)) << back.GetErrorText().ToUtf8();
    // Value lists come back as function items (the form list keys are read
    // in); everything else is the block itself.
    io::CBlock expected(block.GetName());
    // Builds the block expected after the variant trip, keeping the item order: a list v[4] is
    // replaced in place by a function v with the single positional argument 4, and other items are
    // cloned.
    for (const auto& item : block) {
      if (item->GetType() != io::CBlock_item::k_Vec) {
        expected.Append(item->Clone());
        continue;
      }
      io::CBlock_func f(item->GetName());
      for (const auto& x : item->AsVec()->GetValues()) f << x;
      expected << f;
    }
    EXPECT_EQ(viaVariant, expected);
  }
  // The script line shows a name '' as such, and 64-bit numbers in full.
  io::CBlock b(L"B");
  io::CBlock_func f(L"f");
  f.AddNamed(L"", io::CBlock_value(9007199254740993LL));
  b << f;
  // The function's name and its argument array are separate entries, and inside the array the
  // argument named '' shows as a bare ":=" before its value.
  EXPECT_EQ(ScriptArgInfo(b).GetScriptText(), AString(L"[\"NAME:B\", \"f:=\", [\":=\", 9007199254740993]]"));
}

TEST(ScriptArgInfo, BlockObjectTravelsInItsScriptForm) {
  Settings s;
  // The three values differ from the defaults (6, copper, two frequencies), so the checks on t
  // below cannot pass unless GetData really filled it.
  s.passes = 9;
  s.material = L"gold";
  s.freqs = {3e9};
  ScriptArgInfo arg(s);
  EXPECT_EQ(arg.GetName(), AString(L"Settings"));
  // Building the argument switches scripting on for the write, and the flag must be off again
  // afterwards.
  EXPECT_FALSE(s.IsInScripting());
  ASSERT_NE(arg.GetElementByName(L"material"), nullptr);  // names match without case
  // MaterialID belongs to the stored form, so its absence shows that the object was written with
  // scripting on.
  EXPECT_EQ(arg.GetElementByName(L"MaterialID"), nullptr);
  Variant v;
  ASSERT_TRUE(arg.ExportVariant(v, false));
  Settings t;
  ASSERT_TRUE(ScriptArgInfo(v, L"").GetData(t)) << ScriptArgInfo(v, L"").GetErrorText();
  EXPECT_EQ(t.passes, 9);
  EXPECT_EQ(t.material, AString(L"gold"));
  EXPECT_EQ(t.freqs, std::vector<double>{3e9});
  EXPECT_FALSE(t.IsInScripting());
}

TEST(ScriptArgInfo, BadArgumentsGiveCodeAndText) {
  // Shared by the failing reads below. A refused read may leave it partly filled, so its contents
  // are not checked.
  Settings target;
  // A text where a number is needed.
  Variant wrongKind = Variant::MakeRecord(L"Settings", {{L"Passes", Variant(L"many")}});
  ScriptArgInfo a(wrongKind, L"");
  EXPECT_FALSE(a.GetData(target));
  // GetData is const, yet the code and text can be read from the argument afterwards because the
  // error fields are mutable.
  EXPECT_EQ(a.GetErrorCode(), 515);
  EXPECT_NE(a.GetErrorText().ToUtf8().find("Settings"), std::string::npos);
  // A demanded key missing (the reader throws; the argument reports it).
  ScriptArgInfo missing(Variant::MakeRecord(L"Settings", {{L"Delta", Variant(0.1)}}), L"");
  EXPECT_FALSE(missing.GetData(target));
  EXPECT_NE(missing.GetErrorText().ToUtf8().find("missing"), std::string::npos);
  // A plain value cannot fill a block object.
  ScriptArgInfo plain(3, L"n");
  EXPECT_FALSE(plain.GetData(target));
  EXPECT_EQ(plain.GetErrorCode(), 515);
  // A script object inside a record does not fit a block.
  struct Obj : IDispatch {};
  ScriptArgInfo obj(Variant::MakeRecord(L"R", {{L"o", Variant::MakeObject(std::make_shared<Obj>())}}), L"");
  // The error is set by the constructor itself, before any GetData call, and the argument is left
  // empty rather than half converted.
  EXPECT_EQ(obj.GetErrorCode(), 515);
  EXPECT_EQ(obj.GetArgType(), ScriptArgInfo::k_Empty);
  // Texts expected, a number given.
  std::vector<AString> texts{L"keep"};
  ScriptArgInfo list(Variant::MakeArray({Variant(L"Setup1"), Variant(3)}), L"Setups");
  EXPECT_FALSE(list.GetData(texts));
  // The first element is a valid text, yet it must not reach the output: the list is replaced
  // whole or not at all.
  EXPECT_EQ(texts, std::vector<AString>{L"keep"});
  // Elements are counted from 0, so Setup1 is element 0 and the number 3 is element 1.
  EXPECT_NE(list.GetErrorText().ToUtf8().find("element 1"), std::string::npos);
  // Unnamed elements cannot become block items.
  io::CBlock b(L"X");
  EXPECT_FALSE(ScriptArgInfo(std::vector<AString>{L"a"}, L"").ExportVariant(b, true));
  EXPECT_TRUE(b.empty());
}

TEST(ScriptArgInfo, ListsOfTextsAndElementAccess) {
  ScriptArgInfo names(ScriptArgInfo::k_TextList, L"NewOrder");
  names.AddElement(AString(L"Rad1"));
  names.AddElement(AString(L"Port1"));
  EXPECT_EQ(names.GetArgType(), ScriptArgInfo::k_TextList);
  EXPECT_EQ(names.GetNumElements(), 2);
  // With two elements the valid indexes are 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(names.GetElement(2), nullptr);
  EXPECT_EQ(names.GetElement(-1), nullptr);
  std::vector<AString> out;
  ASSERT_TRUE(names.GetData(out));
  // The outer parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(out, (std::vector<AString>{L"Rad1", L"Port1"}));
  Variant v;
  ASSERT_TRUE(names.ExportVariant(v, true));
  // asArray does not wrap a list a second time; only a single value, like the 5 below, gains an
  // array around it.
  EXPECT_EQ(v, Variant::MakeArray({Variant(L"Rad1"), Variant(L"Port1")}));
  ASSERT_TRUE(ScriptArgInfo(5, L"").ExportVariant(v, true));
  EXPECT_EQ(v, Variant::MakeArray({Variant(5)}));
  // The text leaves out the argument's own name NewOrder; ScriptLine::GetText puts that in front.
  EXPECT_EQ(names.GetScriptText(), AString(L"[\"Rad1\", \"Port1\"]"));
}

TEST(Variant, CopiesAreDeepAndGettersCheckTheKind) {
  Variant a = Variant::MakeArray({Variant(1), Variant::MakeRecord(L"R", {{L"x", Variant(2.5)}})});
  Variant b = a;
  // Edits the copy in place. Had the two shared storage, element 0 of a would read 9 instead of 1
  // below.
  b.GetArrayForEdit()->at(0) = Variant(9);
  EXPECT_NE(a, b);
  std::int32_t i = 0;
  EXPECT_TRUE(a.GetArray()->at(0).GetInt(i));
  EXPECT_EQ(i, 1);
  double d = 0;
  // An integer may be read as a double, but not as a text, and the refused read leaves s as it
  // was.
  EXPECT_TRUE(Variant(3).GetDouble(d));
  AString s = L"keep";
  EXPECT_FALSE(Variant(3).GetString(s));
  EXPECT_EQ(s, AString(L"keep"));
  // Integers keep all 64 bits; only a 32-bit read refuses a wide one.
  EXPECT_EQ(Variant(5000000000LL).GetType(), VariantType::Int);
  long long wide = 0;
  EXPECT_TRUE(Variant(9007199254740993LL).GetInt(wide));
  EXPECT_EQ(wide, 9007199254740993LL);
  // i is 32 bits wide and 5000000000 exceeds its maximum of 2147483647, so the read is refused
  // instead of truncated.
  EXPECT_FALSE(Variant(5000000000LL).GetInt(i));
  EXPECT_EQ(Variant(-5000000000LL).ToDisplayText(), AString(L"-5000000000"));
  EXPECT_EQ(a.ToDisplayText(), AString(L"[1, R{x: 2.5}]"));
}

}  // namespace
