/*
 * Pins down the life of a stored model point: the unset start, the setters, equality, storage in
 * blocks, renumbering and unit changes. Small helpers build attached and absolute positions and
 * hand-made blocks, mostly for tables of cases that run through one loop. Since getters report
 * misuse but still answer, many tests check both the answer and the conditions caught by an
 * AssertRecorder. Where equality ignores a field, the packed text or IsUnset is compared in
 * addition.
 */
#include "geomkernel/GeometryPosition.h"

#include <gtest/gtest.h>

#include <limits>

#include "geometry3dutils/Geometry3DIDMap.h"
#include "host/plinth/Assert.h"

namespace {

// Two different values, so swapped parameters would show, and both exact in binary, so they can be
// compared with ==.
const double kUV[2] = {0.25, 0.75};

CGeometryPosition Attached(std::int32_t id, int type, const double uv[2] = kUV) {
  CGeometryPosition p;
  p.SetOnEntity(id, type, uv);
  return p;
}

// Units are part of the text, as in "1mm"; the kNoUnits argument adds none.
CGeometryPosition Absolute(const wchar_t* x, const wchar_t* y, const wchar_t* z) {
  CGeometryPosition p;
  p.SetAbsolute(Value(x, Units::kNoUnits), Value(y, Units::kNoUnits), Value(z, Units::kNoUnits));
  return p;
}

// Only the listed keys are written, so a test can leave some out to provoke a missing-key result.
io::CBlock PositionBlock(std::vector<std::pair<const wchar_t*, io::CBlock_value>> items) {
  io::CBlock b(L"GeometryPosition");
  for (auto& [k, v] : items) b << io::CBlock_named_value(k, v);
  return b;
}

TEST(CGeometryPosition, StartsUnset) {
  const CGeometryPosition p;
  EXPECT_TRUE(p.IsUnset());
  EXPECT_FALSE(p.IsValid());
  EXPECT_FALSE(p.IsAttachedToEntity());
  AssertRecorder rec;
  EXPECT_EQ(p.GetPositionType(), CGeometryPosition::kDummyPosition);
  EXPECT_TRUE(rec.Has("m_posType < kDummyPosition"));
  // The getter reports two conditions, the missing attachment and the invalid ID, and still
  // answers the stored ID.
  EXPECT_EQ(p.GetEntityID(), id::invalidID);
  EXPECT_TRUE(rec.Has("m_isAttachedToEntity == true"));
  EXPECT_TRUE(rec.Has("m_entityID != id::invalidID"));
  // Drops the reports gathered so far, so that the zero count below speaks for
  // AssertValidity(false) alone.
  rec.Reset();
  EXPECT_TRUE(p.AssertValidity(false));
  EXPECT_EQ(rec.Count(), 0u);
  EXPECT_TRUE(p.AssertValidity(true));
  EXPECT_TRUE(rec.Has("m_posType != kDummyPosition"));
}

TEST(CGeometryPosition, SettersAndChecks) {
  // Must exist before the next line, because the report comes from SetOnEntity inside the helper.
  AssertRecorder rec;
  CGeometryPosition p = Attached(id::invalidID, CGeometryPosition::kOnEdge);
  EXPECT_TRUE(rec.Has("entityID != id::invalidID"));
  // The invalid ID was taken in spite of the report: the position is attached, yet not valid.
  EXPECT_TRUE(p.IsAttachedToEntity());
  EXPECT_FALSE(p.IsValid());

  p.SetOnEntity(8, CGeometryPosition::kOnEdge, kUV);
  EXPECT_TRUE(p.IsValid());
  double uv[2] = {0, 0};
  p.GetUVParams(uv);
  EXPECT_EQ(uv[0], 0.25);
  EXPECT_EQ(uv[1], 0.75);

  // Absolute keeps the old entity and parameters.
  p.SetAbsolute(Value(L"1mm", Units::kNoUnits), Value(L"2mm", Units::kNoUnits), Value(L"$h", Units::kNoUnits));
  EXPECT_FALSE(p.IsAttachedToEntity());
  EXPECT_TRUE(p.IsValid());
  // Clears the report of the first setter call, so that what follows can only come from
  // GetEntityID.
  rec.Reset();
  // The ID 8 from before SetAbsolute is still answered, now with a report that the position is not
  // attached.
  EXPECT_EQ(p.GetEntityID(), 8);
  EXPECT_TRUE(rec.Has("m_isAttachedToEntity == true"));
  p.GetUVParams(uv);
  EXPECT_EQ(uv[0], 0.25);
}

// The bare type numbers are 4 for kOnFace, 0 for kFaceCenter and 2 for kOnVertex. Each unequal
// attached pair differs in a single field, so each comparison in operator== is needed by some row.
// "1mm" and "0.1cm" are equal, which shows that values are compared and not their texts.
TEST(CGeometryPosition, Equality) {
  const double otherV[2] = {0.25, 0.5};
  struct Case {
    const char* what;
    CGeometryPosition a, b;
    bool equal;
  } cases[] = {
      {"same attachment", Attached(3, 4), Attached(3, 4), true},
      {"other entity", Attached(3, 4), Attached(5, 4), false},
      {"other type", Attached(3, 4), Attached(3, 0), false},
      {"other v", Attached(3, 4), Attached(3, 4, otherV), false},
      {"attached and absolute", Attached(3, 4), Absolute(L"0", L"0", L"0"), false},
      {"equal absolute values", Absolute(L"1mm", L"2", L"$x"), Absolute(L"1mm", L"2", L"$x"), true},
      {"same length, other unit", Absolute(L"1mm", L"0", L"0"), Absolute(L"0.1cm", L"0", L"0"), true},
      {"other value", Absolute(L"1mm", L"0", L"0"), Absolute(L"2mm", L"0", L"0"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a == c.b, c.equal);
  }
  // Absolute positions ignore the stored entity and parameters.
  CGeometryPosition a = Attached(3, 4), b = Attached(9, 2);
  a.SetAbsolute(Value(L"1", Units::kNoUnits), Value(L"2", Units::kNoUnits), Value(L"3", Units::kNoUnits));
  b.SetAbsolute(Value(L"1", Units::kNoUnits), Value(L"2", Units::kNoUnits), Value(L"3", Units::kNoUnits));
  EXPECT_TRUE(a == b);
}

TEST(CGeometryPosition, BlockRoundTrips) {
  CGeometryPosition unset;
  const CGeometryPosition cases[] = {
      Attached(42, CGeometryPosition::kFaceCenter), Attached(43, CGeometryPosition::kEdgeCenter),
      Attached(44, CGeometryPosition::kOnVertex),   Attached(45, CGeometryPosition::kOnEdge),
      Attached(46, CGeometryPosition::kOnFace),     Attached(47, CGeometryPosition::kArcCenter),
      Absolute(L"1.5mm", L"-2in", L"$h*2+0.1mm"),  unset,
  };
  // Lives through the whole test, so the zero count after the loop covers the writing and reading
  // of each case.
  AssertRecorder rec;
  for (const auto& p : cases) {
    SCOPED_TRACE(p.Pack().ToUtf8());
    std::unique_ptr<CGeometryPosition> back;
    io::CBlock text;
    // Goes through the text form and back, so the packing of each value is tested along with the
    // keys.
    ASSERT_EQ(io::CBlock::Unpack(p.Pack(), text), 0);
    back = CGeometryPosition::CreateFromBlock(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetLastReadError(), 0);
    EXPECT_TRUE(*back == p);
    // Needed beside the comparison above, because == looks only at the three values of unattached
    // positions and cannot tell an unset one from absolute zeros.
    EXPECT_EQ(back->IsUnset(), p.IsUnset());
    // Equal texts also cover what == skips for unattached positions, such as the type name.
    EXPECT_EQ(back->Pack(), p.Pack());
  }
  // Writing and reading good positions reports nothing, the unset one included.
  EXPECT_EQ(rec.Count(), 0u);

  io::CBlock b(L"GeometryPosition");
  Attached(42, CGeometryPosition::kOnFace).DoDataExchange(b, false);
  std::vector<AString> keys;
  for (const auto& item : b) keys.push_back(item->GetName());
  // Both the names and their order are fixed here; renaming or moving a key changes the stored
  // form.
  EXPECT_EQ(keys, (std::vector<AString>{L"IsAttachedToEntity", L"EntityID", L"PositionType", L"UParam", L"VParam",
                                        L"XPosition", L"YPosition", L"ZPosition"}));
  AString type;
  b.FindNamedValue(L"PositionType")->GetValue().GetString(type);
  EXPECT_EQ(type, AString(L"OnFace"));
}

TEST(CGeometryPosition, ReadsAStoredAttachment) {
  const io::CBlock b = PositionBlock({{L"IsAttachedToEntity", true}, {L"EntityID", 42}, {L"PositionType", L"OnFace"}});
  CGeometryPosition p;
  // Five of the eight keys are absent, which is a usable result and not damage: the present keys
  // are taken and the rest stay at their defaults. CreateFromBlock therefore gives a position for
  // the same block.
  EXPECT_EQ(p.Read(b), io::k_Missing);  // the parameters and coordinates are missing
  EXPECT_TRUE(p.IsAttachedToEntity());
  EXPECT_EQ(p.GetEntityID(), 42);
  EXPECT_EQ(p.GetPositionType(), CGeometryPosition::kOnFace);
  EXPECT_TRUE(CGeometryPosition::CreateFromBlock(b));
}

// Most rows also lack some keys, which alone would give only k_Missing. The one bad entry has to
// turn the result negative, so these cases show as well that damage outweighs missing keys.
TEST(CGeometryPosition, DamagedBlocksGiveNoPosition) {
  struct Case {
    const char* what;
    io::CBlock block;
  } cases[] = {
      {"type in lower case", PositionBlock({{L"IsAttachedToEntity", true}, {L"EntityID", 42}, {L"PositionType", L"onface"}})},
      {"attached without entity", PositionBlock({{L"IsAttachedToEntity", true}, {L"EntityID", -1}, {L"PositionType", L"OnFace"}})},
      {"attached, entity missing", PositionBlock({{L"IsAttachedToEntity", true}, {L"PositionType", L"OnEdge"}})},
      {"attached but unset type", PositionBlock({{L"IsAttachedToEntity", true}, {L"EntityID", 4}, {L"PositionType", L"UnknownPosition"}})},
      {"entity as text", PositionBlock({{L"IsAttachedToEntity", true}, {L"EntityID", L"four"}, {L"PositionType", L"OnFace"}})},
      {"parameter as text", PositionBlock({{L"IsAttachedToEntity", true}, {L"EntityID", 4}, {L"PositionType", L"OnFace"}, {L"UParam", L"half"}})},
      {"flag as number", PositionBlock({{L"IsAttachedToEntity", 7}, {L"EntityID", 4}, {L"PositionType", L"OnFace"}})},
      {"coordinate does not parse", PositionBlock({{L"IsAttachedToEntity", false}, {L"PositionType", L"AbsolutePosition"}, {L"XPosition", L"1+*2"}})},
      {"coordinate with unknown unit", PositionBlock({{L"IsAttachedToEntity", false}, {L"PositionType", L"AbsolutePosition"}, {L"YPosition", L"3Mm"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A newly made position is dropped as a whole, so the caller gets null and never a half-filled
    // object.
    EXPECT_FALSE(CGeometryPosition::CreateFromBlock(c.block));
    // Reading into a live position leaves it whole.
    CGeometryPosition p = Absolute(L"1mm", L"2mm", L"3mm");
    // The packed text holds all eight keys, so comparing it afterwards finds a change in any
    // stored field, including those == would ignore.
    const AString before = p.Pack();
    EXPECT_LT(p.Read(c.block), 0);
    // The error is kept on the live position even though its data were not replaced.
    EXPECT_LT(p.GetLastReadError(), 0);
    EXPECT_EQ(p.Pack(), before);
  }
}

TEST(CGeometryPosition, RemapAndRemapPositionEntityDifferOnArcCentres) {
  // All three entries start from the old ID 1 but lead to 11, 21 and 31, so looking in the wrong
  // class of entity gives a visibly wrong number.
  CGeometry3DIDMap map(false);
  map.AddFaceID(1, 11);
  map.AddEdgeID(1, 21);
  map.AddVertexID(1, 31);
  struct Case {
    int type;
    std::int32_t remapped;     // by the virtual RemapIDs
    bool entityResult;         // of RemapPositionEntity
    std::int32_t entityAfter;  // entity after RemapPositionEntity
  } cases[] = {
      {CGeometryPosition::kFaceCenter, 11, true, 11}, {CGeometryPosition::kEdgeCenter, 21, true, 21},
      {CGeometryPosition::kOnVertex, 31, true, 31},   {CGeometryPosition::kOnEdge, 21, true, 21},
      {CGeometryPosition::kOnFace, 11, true, 11},     {CGeometryPosition::kArcCenter, 21, false, 1},
  };
  // Separate positions are used for the two functions because each changes its own. They agree on
  // all types but the arc center: RemapIDs takes it as an edge and gives 21, while the free
  // function answers false and leaves the 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CGeometryPosition p = Attached(1, c.type);
    p.RemapIDs(&map);
    EXPECT_EQ(p.GetEntityID(), c.remapped);
    CGeometryPosition q = Attached(1, c.type);
    EXPECT_EQ(RemapPositionEntity(q, map), c.entityResult);
    EXPECT_EQ(q.GetEntityID(), c.entityAfter);
    double uv[2];
    q.GetUVParams(uv);
    // The parameters must survive renumbering, also where it was refused.
    EXPECT_EQ(uv[1], 0.75);
  }
  // A face the map does not know: RemapIDs takes id::invalidID, the free
  // function refuses and keeps the position.
  CGeometryPosition lost = Attached(2, CGeometryPosition::kOnFace);
  // Tried first because it keeps the ID 2 on failure. RemapIDs then stores the invalid answer,
  // after which the position is attached but no longer valid.
  EXPECT_FALSE(RemapPositionEntity(lost, map));
  EXPECT_EQ(lost.GetEntityID(), 2);
  lost.RemapIDs(&map);
  EXPECT_FALSE(lost.IsValid());

  CGeometryPosition absolute = Absolute(L"1", L"2", L"3");
  const CGeometryPosition before = absolute;
  // True here means that there was nothing to renumber, not that an entity was found.
  EXPECT_TRUE(RemapPositionEntity(absolute, map));
  absolute.RemapIDs(&map);
  EXPECT_TRUE(absolute == before);
}

// An unset position is not absolute: it has no entity to follow, so
// RemapPositionEntity reports and answers false, changing nothing. A null map
// changes nothing, as for entity IDs and their lists.
TEST(CGeometryPosition, UnsetPositionsDoNotRemapAndNullMapsChangeNothing) {
  CGeometry3DIDMap map(false);
  map.AddFaceID(1, 11);
  CGeometryPosition unset;
  {
    AssertRecorder rec;
    // The position is neither attached nor valid, so it passes the early exit for absolute ones.
    // The getters then report, the type matches no map, and the answer is false.
    EXPECT_FALSE(RemapPositionEntity(unset, map));
    EXPECT_TRUE(rec.Has("m_posType < kDummyPosition"));
  }
  EXPECT_TRUE(unset.IsUnset());

  // One position of each state: attached, absolute and unset. Taken by value, since the elements
  // of the braced list are const and RemapIDs is not.
  for (CGeometryPosition p :
       {Attached(1, CGeometryPosition::kOnFace), Absolute(L"1", L"2", L"3"), CGeometryPosition()}) {
    const CGeometryPosition before = p;
    AssertRecorder rec;
    p.RemapIDs(nullptr);
    EXPECT_TRUE(p == before);
    // Compared as well because == would not notice an unset position turning into an absolute one
    // with zero values.
    EXPECT_EQ(p.IsUnset(), before.IsUnset());
    EXPECT_EQ(rec.Count(), 0u);
  }
}

// A position is dropped on any damaged read, not only on -1.
TEST(CGeometryPosition, AnyNegativeReadResultDropsThePosition) {
  // The table reaches down to the smallest int, so a test against k_BadValue alone, instead of
  // against the sign, would fail on the last three rows.
  const struct {
    io::ReadError r;
    bool usable;
  } cases[] = {{io::k_Read, true}, {io::k_Missing, true}, {io::k_BadValue, false},
               {-2, false},        {-3, false},           {std::numeric_limits<int>::min(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r);
    EXPECT_EQ(CGeometryPosition::IsUsableReadResult(c.r), c.usable);
  }
  // And CreateFromBlock follows it.
  AssertRecorder rec;
  // Well formed but attached without a valid entity, so the refusal comes from the check across
  // two keys and not from a value of the wrong kind.
  io::CBlock bad = PositionBlock({{L"IsAttachedToEntity", io::CBlock_value(true)},
                                  {L"EntityID", io::CBlock_value(-1)},
                                  {L"PositionType", io::CBlock_value(L"OnFace")}});
  EXPECT_EQ(CGeometryPosition::CreateFromBlock(bad), nullptr);
}

// One coordinate for each way a value can carry its unit. X is a number in the old model unit and
// becomes 2 x 1000 = 2000 in the new one. Y names its own unit, so it stays in inches while its
// number grows from 3 to 3000. Z is an expression and cannot be multiplied out, so it is put in
// parentheses and the factor is appended.
TEST(CGeometryPosition, ChangeUnitsConvertsTheCoordinates) {
  CGeometryPosition p;
  p.SetAbsolute(Value(L"2", Units::kMeter), Value(L"3in", Units::kNoUnits), Value(L"$h", Units::kNoUnits));
  p.ChangeUnits(Units::kMeter, Units::kMillimeter, true, 1000.0);
  EXPECT_EQ(p.GetX().GetUnits(), Units::kMillimeter);
  EXPECT_EQ(p.GetX().GetNumberInUnits(), 2000.0);
  EXPECT_EQ(p.GetY().GetUnits(), Units::kInch);
  EXPECT_EQ(p.GetY().GetNumberInUnits(), 3000.0);
  EXPECT_EQ(p.GetZ().GetValueText(false), AString(L"($h)*1000"));
}

}  // namespace
