/*
 * Exercises the variable set through its public calls: replacing, removing and merging variables,
 * comparing sets, and turning a set into a variation key and back. Make builds the sets, which
 * serve both as the data under test and as the servers a key is resolved against. The key tests
 * run in a circle: a set is written as text, split into pairs, then resolved into a second set
 * that must equal the first. The malformed-key test checks that a refusal leaves the output set as
 * it was.
 */
#include "host/plinth/VariableValues.h"

#include <gtest/gtest.h>

namespace {

// Adds the pairs in list order through SetVariable, so a name listed twice would keep its first
// place and take the later value.
VariableValues Make(std::initializer_list<std::pair<const wchar_t*, Value>> list) {
  VariableValues v;
  for (const auto& [n, val] : list) v.SetVariable(n, val);
  return v;
}

TEST(VariableValues, SetReplaceRemoveKeepOrder) {
  VariableValues v = Make({{L"w", Value(L"2mm", 90)}, {L"h", Value(L"1mm", 90)}, {L"$p", Value(L"3", 90)}});
  v.SetVariable(L"w", Value(L"5mm", 90));  // replaced in place
  std::vector<AString> names;
  v.GetVariableNames(names);
  EXPECT_EQ(names, (std::vector<AString>{L"w", L"h", L"$p"}));
  EXPECT_EQ(v.GetVariable(L"w")->GetValueText(), AString(L"5mm"));
  EXPECT_EQ(v.GetVariable(L"W"), nullptr);  // names are case-sensitive
  EXPECT_TRUE(v.RemoveVariable(L"h"));
  EXPECT_FALSE(v.RemoveVariable(L"h"));
  EXPECT_EQ(v.size(), 2u);

  VariableValues other = Make({{L"h", Value(L"9mm", 90)}, {L"w", Value(L"1mm", 90)}});
  // w is present and keeps 5mm; h was removed above, so it comes in with the other set's 9mm.
  v.AddMissingFrom(other);
  EXPECT_EQ(v.GetVariable(L"w")->GetValueText(), AString(L"5mm"));
  EXPECT_EQ(v.GetVariable(L"h")->GetValueText(), AString(L"9mm"));

  // Equality ignores order and compares values.
  EXPECT_EQ(Make({{L"a", Value(L"1mm", 90)}, {L"b", Value(L"2", 90)}}),
            Make({{L"b", Value(L"2", 90)}, {L"a", Value(L"0.001meter", 90)}}));
  EXPECT_FALSE(Make({{L"a", Value(L"1mm", 90)}}) == Make({{L"a", Value(L"2mm", 90)}}));
  EXPECT_FALSE(Make({{L"a", Value(L"1mm", 90)}}) == Make({{L"b", Value(L"1mm", 90)}}));
}

TEST(VariableValues, VariationKeyIsCanonicalAndReadsBack) {
  VariableValues v = Make({{L"w", Value(L"2mm", 90)},
                           {L"h", Value(L"1mm", 90)},
                           {L"$Depth", Value(L"w*2", Units::kMillimeter)},
                           {L"name", Value(L"it's", 90)}});  // a quote inside (not a valid value)
  const AString key = v.GetVariationKey();
  // The doubled backslash is C++ spelling: the key holds a single one before the quote. `$` sorts
  // ahead of the letters, so $Depth leads.
  EXPECT_EQ(key, AString(L"$Depth='w*2' h='1mm' name='it\\'s' w='2mm'"));
  // The same values added in another order give the same key.
  VariableValues r = Make({{L"name", Value(L"it's", 90)}, {L"h", Value(L"1mm", 90)},
                           {L"$Depth", Value(L"w*2", Units::kMillimeter)}, {L"w", Value(L"2mm", 90)}});
  EXPECT_EQ(r.GetVariationKey(), key);
  EXPECT_EQ(r.GetVariationKey(false), AString(L"name='it\\'s' h='1mm' $Depth='w*2' w='2mm'"));
  const std::set<AString> only = {L"w", L"h"}, skip = {L"h"};
  EXPECT_EQ(v.GetVariationKey(true, &only), AString(L"h='1mm' w='2mm'"));
  // Both filters must let a name through: {w, h} without h leaves w.
  EXPECT_EQ(v.GetVariationKey(true, &only, &skip), AString(L"w='2mm'"));
  EXPECT_EQ(VariableValues().GetVariationKey(), AString());

  std::vector<std::pair<AString, AString>> pairs;
  ASSERT_TRUE(VariableValues::ParseVariationKey(key, pairs));
  ASSERT_EQ(pairs.size(), 4u);
  // Pairs come in key order, so the third is name, and its escaped quote is read back as a plain
  // one.
  EXPECT_EQ(pairs[2].first, AString(L"name"));
  EXPECT_EQ(pairs[2].second, AString(L"it's"));

  // Resolved through a server that knows $Depth is in millimetres.
  VariableValues server = Make({{L"$Depth", Value(L"1", Units::kMillimeter)}});
  VariableValues back;
  AString err;
  VariableValues good = v;
  // The text `it's` is no valid value, and one such text makes the whole key fail with -1, so it
  // has to go before the key is resolved.
  good.RemoveVariable(L"name");
  EXPECT_EQ(VariableValues::ResolveVariationKey(good.GetVariationKey(), nullptr, back, &server, false, &err), 3)
      << err;
  EXPECT_EQ(back, good);
  EXPECT_EQ(back.GetVariable(L"$Depth")->GetUnits(), Units::kMillimeter);
  EXPECT_EQ(back.GetVariationKey(), good.GetVariationKey());
  double si = 0;
  ASSERT_TRUE(back.Evaluate(L"$Depth", si, &err)) << err;
  EXPECT_EQ(si, 0.004);  // w*2 in mm: 2 * 0.002

  // With addMissing the servers fill in what the key lacks.
  VariableValues design = Make({{L"w", Value(L"7mm", 90)}, {L"extra", Value(L"4", 90)}});
  // The answer counts the key's own variables, here w alone; extra and $Depth are added uncounted,
  // which makes three in all. The key's 3mm wins over the design's 7mm.
  EXPECT_EQ(VariableValues::ResolveVariationKey(L"w='3mm'", &design, back, &server, true), 1);
  EXPECT_EQ(back.size(), 3u);
  EXPECT_EQ(back.GetVariable(L"w")->GetValueText(), AString(L"3mm"));
  EXPECT_EQ(back.GetVariable(L"extra")->GetValueText(), AString(L"4"));
  EXPECT_EQ(back.GetVariable(L"$Depth")->GetValueText(), AString(L"1mm"));
}

TEST(VariableValues, MalformedKeysAreRefusedWithoutChange) {
  const wchar_t* bad[] = {
      L"w",            // no '='
      L"w=2mm",        // not quoted
      L"w='2mm",       // not closed
      L"w='2mm'h='1'", // no space between pairs
      L"='2mm'",       // no name
      L"w-x='1'",      // not a name
      L"w='2*('",      // a value that does not parse
  };
  // The keep variable shows whether a refused key has touched the output.
  VariableValues out = Make({{L"keep", Value(L"1", 90)}});
  for (const wchar_t* k : bad) {
    SCOPED_TRACE(AString(k).ToUtf8());
    AString err;
    EXPECT_EQ(VariableValues::ResolveVariationKey(k, nullptr, out, nullptr, false, &err), -1);
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(out.size(), 1u);
    EXPECT_TRUE(out.HasVariable(L"keep"));
  }
  // A key of blanks is well formed and names nothing, so the answer is 0 and the output is still
  // cleared, which removes keep.
  EXPECT_EQ(VariableValues::ResolveVariationKey(L"  ", nullptr, out), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(VariableValues::ResolveVariationKey(L"  a='1'   b='2mm' ", nullptr, out), 2);
  EXPECT_EQ(out.GetVariable(L"b")->GetValue(), 0.002);
  std::vector<std::pair<AString, AString>> pairs;
  // The four backslashes of the literal are two in the key, and those read as one.
  ASSERT_TRUE(VariableValues::ParseVariationKey(L"b='x\\\\y'", pairs));
  EXPECT_EQ(pairs.at(0).second, AString(L"x\\y"));
}

}  // namespace
