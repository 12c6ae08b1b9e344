/*
 * Checks CEntityIDList in two ways. Small cases with fixed lists pin down the kind rule, copying,
 * lookup, the block and script forms, renumbering and display names. A long seeded run then
 * applies the same random operations to the real list and to RefList, a plain vector walked from
 * the front, and compares count, kind and order after every step. MakeID turns a model entry into
 * an ID object and RefOf turns one back. A rule changed in the list must therefore be changed in
 * RefList too, or the seeded run fails.
 */
#include "geometry3dutils/EntityIDList.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <set>

#include "geometry3dutils/Geometry3DIDMap.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/Assert.h"
#include "host/viewkit/ScriptArgInfo.h"

namespace {

// A missing item gives an empty vector, the same as an item without arguments. An argument that is
// not an integer fails the running test but does not stop the loop.
std::vector<int> FuncInts(const io::CBlock& b, const wchar_t* name) {
  std::vector<int> out;
  const io::CBlock_func* f = b.FindFunc(name);
  if (!f) return out;
  for (const auto& a : *f) {
    int v = 0;
    EXPECT_TRUE(a.GetValue().GetInt(v));
    out.push_back(v);
  }
  return out;
}

// Names come in block order, so comparing the result checks both which groups were written and
// their sequence.
std::vector<AString> ItemNames(const io::CBlock& b) {
  std::vector<AString> names;
  for (const auto& item : b) names.push_back(item->GetName());
  return names;
}

TEST(CEntityIDList, KindRule) {
  CEntityIDList list;
  EXPECT_EQ(list.GetType(), 12);
  EXPECT_TRUE(list.AddFaceID(5));
  EXPECT_TRUE(list.AddFaceID(7));
  EXPECT_FALSE(list.AddFaceID(5));
  EXPECT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(list.GetType(), kFaceEntityID);

  // The kind has to move both ways: body, then 8 once the face joins, still 8 while body and face
  // remain after the edge goes, and body again when only body 1 is left.
  CEntityIDList mixed;
  EXPECT_TRUE(mixed.AddBodyID(1));
  EXPECT_EQ(mixed.GetType(), kBodyEntityID);
  EXPECT_TRUE(mixed.AddFaceID(2));
  EXPECT_EQ(mixed.GetType(), kHybridEntityID);
  EXPECT_TRUE(mixed.AddEdgeID(3));
  EXPECT_EQ(mixed.GetType(), kHybridEntityID);
  EXPECT_TRUE(mixed.RemoveEdgeID(3));
  EXPECT_EQ(mixed.GetType(), kHybridEntityID);
  EXPECT_TRUE(mixed.RemoveFaceID(2));
  EXPECT_EQ(mixed.GetType(), kBodyEntityID);
  // Removing an ID that is already gone must report false and leave the kind alone.
  EXPECT_FALSE(mixed.RemoveFaceID(2));
  EXPECT_TRUE(mixed.RemoveBodyID(1));
  EXPECT_EQ(mixed.GetType(), 12);

  // Same number, different kinds: both kept.
  CEntityIDList sameNumber;
  EXPECT_TRUE(sameNumber.AddVertexID(4));
  EXPECT_TRUE(sameNumber.AddEdgeID(4));
  EXPECT_EQ(sameNumber.GetCount(), 2u);
  EXPECT_EQ(sameNumber.GetType(), kHybridEntityID);

  // Pairs and outer selections go through AddEntityID.
  CEntityIDList pairs;
  EXPECT_TRUE(pairs.AddEntityID(CObjObjEntityID(3, 5)));
  // A pair is ordered: (3, 5) and (5, 3) are different IDs, so only the repeated (3, 5) is
  // refused. Outer selections carry nothing to tell them apart, so a second one is a duplicate.
  EXPECT_TRUE(pairs.AddEntityID(CObjObjEntityID(5, 3)));
  EXPECT_FALSE(pairs.AddEntityID(CObjObjEntityID(3, 5)));
  EXPECT_TRUE(pairs.AddEntityID(COuterSelectionEntityID()));
  EXPECT_FALSE(pairs.AddEntityID(COuterSelectionEntityID()));
  EXPECT_EQ(pairs.GetType(), kHybridEntityID);
}

TEST(CEntityIDList, CopiesAreDeepAndOrderFree) {
  CEntityIDList faces;
  faces.AddFaceID(1);
  faces.AddFaceID(2);
  CEntityIDList empty;
  // Copying from an empty list has to drop the old IDs and also reset the kind from face to 12.
  faces.Copy(&empty);
  EXPECT_EQ(faces.GetCount(), 0u);
  EXPECT_EQ(faces.GetType(), 12);

  CEntityIDList a;
  a.AddFaceID(1);
  a.AddBodyID(2);
  a.AddEntityID(CObjObjEntityID(3, 4));
  // The same three IDs as in a, added in reverse, so equality here cannot depend on insertion
  // order.
  CEntityIDList b;
  b.AddEntityID(CObjObjEntityID(3, 4));
  b.AddBodyID(2);
  b.AddFaceID(1);
  EXPECT_TRUE(a.IsEqual(&b));
  EXPECT_TRUE(b.IsEqual(&a));
  // b now holds the pair and body 2, a true subset of a, so containment must hold in one direction
  // only.
  b.RemoveFaceID(1);
  EXPECT_FALSE(a.IsEqual(&b));
  EXPECT_TRUE(a.Contains(&b));
  EXPECT_FALSE(b.Contains(&a));
  EXPECT_TRUE(b.Contains(&empty));
  EXPECT_TRUE(empty.Contains(&empty));
  EXPECT_FALSE(empty.Contains(&b));

  std::unique_ptr<CEntityIDList> clone = a.Clone();
  EXPECT_TRUE(clone->IsEqual(&a));
  EXPECT_EQ(clone->GetType(), kHybridEntityID);
  // If the clone shared its IDs or index with a, this removal would show up in a's count of 3.
  clone->RemoveBodyID(2);
  EXPECT_EQ(a.GetCount(), 3u);

  CEntityIDList copied(a);
  EXPECT_TRUE(copied.IsEqual(&a));
  copied = b;
  EXPECT_TRUE(copied.IsEqual(&b));

  // Copying a list onto itself keeps it.
  a.Copy(&a);
  a.Assign(&a);
  a = a;
  EXPECT_EQ(a.GetCount(), 3u);
  EXPECT_EQ(a.GetType(), kHybridEntityID);
}

TEST(CEntityIDList, FindKeepsInsertionOrder) {
  CEntityIDList list;
  list.AddEdgeID(9);
  list.AddFaceID(3);
  list.AddPlaneID(3);
  auto it = list.FindFaceID(3);
  ASSERT_NE(it, list.end());
  EXPECT_EQ((*it)->GetType(), kFaceEntityID);
  // The list holds edge 9, face 3, plane 3, so the face is at position 1. Three IDs of different
  // kinds may share a number, which is why point 3 is not found although face 3 and plane 3 exist.
  EXPECT_EQ(std::distance(list.begin(), it), 1);
  EXPECT_EQ(list.FindPointID(3), list.end());
  EXPECT_TRUE(list.ContainsPlaneID(3));
  EXPECT_FALSE(list.ContainsBodyID(9));
}

TEST(CEntityIDList, WritesFiveGroupsInTableOrder) {
  CEntityIDList list;
  list.AddEntityID(CObjObjEntityID(3, 9));
  list.AddFaceID(12);
  list.AddBodyID(3);
  list.AddPlaneID(1);
  list.AddBodyID(9);
  io::CBlock b(L"Boundary");
  // The manager may be null here because bodies are written by number; names would need it to look
  // them up.
  EXPECT_TRUE(list.WriteToBlock(b, false, nullptr));
  // The groups follow a fixed sequence although the pair was added first. Within a group insertion
  // order stays: body 3 before body 9.
  EXPECT_EQ(ItemNames(b), (std::vector<AString>{L"Objects", L"Faces", L"ObjObjInts"}));
  EXPECT_EQ(FuncInts(b, L"Objects"), (std::vector<int>{3, 9}));
  EXPECT_EQ(FuncInts(b, L"Faces"), (std::vector<int>{12}));
  // A pair is stored flat as two consecutive numbers, so only the item's name tells pair (3, 9)
  // from bodies 3 and 9.
  EXPECT_EQ(FuncInts(b, L"ObjObjInts"), (std::vector<int>{3, 9}));

  CEntityIDList back;
  // False is the good result here: it means that no stored value was skipped.
  EXPECT_FALSE(back.ReadFromBlock(b, false, nullptr));
  // The plane was never written, so it must leave the original before the two lists can be equal.
  list.RemovePlaneID(1);
  EXPECT_TRUE(back.IsEqual(&list));

  // Through the text form of the owner's block.
  io::CBlock reparsed;
  ASSERT_EQ(io::CBlock::Unpack(b.Pack(), reparsed), 0);
  CEntityIDList again;
  EXPECT_FALSE(again.ReadFromBlock(reparsed, false, nullptr));
  EXPECT_TRUE(again.IsEqual(&list));

  // Edges and vertices with the same number are both kept.
  CEntityIDList ev;
  ev.AddVertexID(4);
  ev.AddEdgeID(4);
  io::CBlock evBlock(L"Boundary");
  ev.WriteToBlock(evBlock, false, nullptr);
  // The vertex was added first, yet Edges precedes Vertices in the block.
  EXPECT_EQ(ItemNames(evBlock), (std::vector<AString>{L"Edges", L"Vertices"}));
}

TEST(CEntityIDList, HelperEntitiesAreNotStored) {
  CEntityIDList list;
  list.AddPlaneID(1);
  list.AddPointID(2);
  list.AddEntityID(COuterSelectionEntityID());
  io::CBlock b(L"Boundary");
  list.WriteToBlock(b, false, nullptr);
  // Kinds without a stored group leave no trace, not even an empty item.
  EXPECT_TRUE(b.empty());
  CEntityIDList back;
  EXPECT_FALSE(back.ReadFromBlock(b, false, nullptr));
  EXPECT_EQ(back.GetCount(), 0u);
  EXPECT_EQ(back.GetType(), 12);
}

TEST(CEntityIDList, ReadingSkipsInvalidAndDamagedValues) {
  io::CBlock b(L"Boundary");
  io::CBlock_func faces(L"Faces");
  // Of 5, -1, text, 6, 5 only faces 5 and 6 remain: the negative number and the text are invalid,
  // and the second 5 is a duplicate.
  faces << io::CBlock_value(5) << io::CBlock_value(-1) << io::CBlock_value(L"x") << io::CBlock_value(6)
        << io::CBlock_value(5);
  b << faces;
  io::CBlock_func pairs(L"ObjObjInts");
  // Values are taken two at a time: (1, 2) is kept, (-1, 3) is dropped whole, and 7 has no
  // partner. Dropping just the -1 would shift the rest and produce a wrong pair (3, 7).
  pairs << io::CBlock_value(1) << io::CBlock_value(2) << io::CBlock_value(-1) << io::CBlock_value(3)
        << io::CBlock_value(7);
  b << pairs;

  CEntityIDList list;
  list.AddEdgeID(1);  // reading adds to what is there
  EXPECT_TRUE(list.ReadFromBlock(b, false, nullptr));
  CEntityIDList expected;
  expected.AddEdgeID(1);
  expected.AddFaceID(5);
  expected.AddFaceID(6);
  expected.AddEntityID(CObjObjEntityID(1, 2));
  EXPECT_TRUE(list.IsEqual(&expected));
}

TEST(CEntityIDList, ScriptForms) {
  CEntityIDList list;
  list.AddFaceID(4);
  list.AddBodyID(2);
  list.AddEntityID(COuterSelectionEntityID());
  std::vector<ScriptArgInfo> args;
  list.GetScriptArguments(args);
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0].GetName(), AString(L"Face"));
  EXPECT_EQ(args[1].GetName(), AString(L"Body"));
  EXPECT_EQ(args[2].GetName(), AString(L"OuterSelection"));

  // Reading takes "Body" [id] and "Face"/"Edge"/"Vertex" [x, id].
  auto pairArg = [](const wchar_t* name, int first, int second) {
    return ScriptArgInfo(std::vector<ScriptArgInfo>{ScriptArgInfo(first, L""), ScriptArgInfo(second, L"")}, name);
  };
  // The first element of the face, edge and vertex arrays is 0 and does not reach the result; the
  // ID is the second. A body array has its ID as the only element.
  std::vector<ScriptArgInfo> in = {pairArg(L"Face", 0, 11), pairArg(L"Edge", 0, 12), pairArg(L"Vertex", 0, 13),
                                   ScriptArgInfo(std::vector<ScriptArgInfo>{ScriptArgInfo(14, L"")}, L"Body")};
  CEntityIDList read;
  EXPECT_TRUE(read.SetFromScriptArgs(in));
  CEntityIDList expected;
  expected.AddFaceID(11);
  expected.AddEdgeID(12);
  expected.AddVertexID(13);
  expected.AddBodyID(14);
  EXPECT_TRUE(read.IsEqual(&expected));

  // The one-element array GetScriptArguments writes for a face is refused;
  // what came before stays.
  std::vector<ScriptArgInfo> refused = {ScriptArgInfo(std::vector<ScriptArgInfo>{ScriptArgInfo(14, L"")}, L"Body")};
  // This appends to the vector, so the face's array stands behind body 14 and before the
  // well-formed face 99. Reading stops at it, and face 99 is never reached.
  CFaceEntityID(4).GetScriptArguments(refused);
  refused.push_back(pairArg(L"Face", 0, 99));
  CEntityIDList partial;
  EXPECT_FALSE(partial.SetFromScriptArgs(refused));
  EXPECT_EQ(partial.GetCount(), 1u);
  EXPECT_TRUE(partial.ContainsBodyID(14));

  struct Bad {
    const char* what;
    ScriptArgInfo arg;
  } bad[] = {
      {"unknown name", pairArg(L"Plane", 0, 1)},
      {"empty body", ScriptArgInfo(std::vector<ScriptArgInfo>{}, L"Body")},
      {"text id", ScriptArgInfo(std::vector<ScriptArgInfo>{ScriptArgInfo(0, L""), ScriptArgInfo(L"5", L"")}, L"Edge")},
  };
  // Each bad argument gets a fresh list, so a count of 0 shows that it added nothing. The text "5"
  // is refused, not converted to a number.
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    CEntityIDList l;
    EXPECT_FALSE(l.SetFromScriptArgs({c.arg}));
    EXPECT_EQ(l.GetCount(), 0u);
  }
}

TEST(CEntityIDList, RemapMayMergeNumbersButKeepsBoth) {
  CGeometry3DIDMap map(false);
  map.AddFaceID(1, 10);
  map.AddFaceID(2, 10);
  CEntityIDList list;
  list.AddFaceID(1);
  list.AddFaceID(2);
  list.AddPlaneID(1);
  // Faces 1 and 2 both become 10, while plane 1 keeps its number although the map has an entry for
  // face 1. Renumbering does not apply the no-duplicates rule that adding does.
  list.RemapIDs(&map);
  EXPECT_EQ(list.GetCount(), 3u);
  std::vector<int> numbers;
  for (const auto& id : list) numbers.push_back(id->GetID());
  EXPECT_EQ(numbers, (std::vector<int>{10, 10, 1}));
}

TEST(CEntityIDList, SplitEdgesAreReplacedByTheirPieces) {
  CGeometry3DIDMap map(false);
  map.AddFaceID(3, 30);
  map.AddSplitEdge(8, {11, 12});

  CEntityIDList kept;
  kept.AddEdgeID(8);
  kept.AddFaceID(3);
  kept.RemapIDsAfterGeometryIDChange(&map, true);
  std::vector<std::pair<int, int>> items;
  // Kind and number are recorded together, since a number alone would not show whether 11 and 12
  // are edges.
  for (const auto& id : kept) items.emplace_back(id->GetType(), id->GetID());
  // The split edge goes; its pieces come at the end.
  EXPECT_EQ(items, (std::vector<std::pair<int, int>>{{kFaceEntityID, 30}, {kEdgeEntityID, 11}, {kEdgeEntityID, 12}}));

  CGeometry3DIDMap plain(false);
  plain.AddSplitEdge(8, {11, 12});
  CEntityIDList notKept;
  notKept.AddEdgeID(8);
  // With keepIfInvalid false the split edge is not replaced by 11 and 12. It stays as one entry
  // with the invalid number, so callers must be ready to meet such an ID in the list.
  notKept.RemapIDsAfterGeometryIDChange(&plain, false);
  ASSERT_EQ(notKept.GetCount(), 1u);
  EXPECT_EQ((*notKept.begin())->GetID(), id::invalidID);
}

TEST(CEntityIDList, BodiesByNameForScripts) {
  std::unique_ptr<IGeometryManager> mgr = CreateGeometryManager();
  const std::int32_t a = testmodels::MakeBox(*mgr, L"Box A", {0, 0, 0}, {1, 1, 1});
  // The quote in the name makes the text round trip below prove that names survive packing and
  // unpacking unchanged.
  const std::int32_t b = testmodels::MakeBox(*mgr, L"Box\"B", {5, 0, 0}, {1, 1, 1});
  CEntityIDList list;
  list.AddBodyID(b);
  list.AddFaceID(77);
  list.AddBodyID(a);
  list.AddEntityID(CObjObjEntityID(a, b));

  io::CBlock block(L"Boundary");
  list.WriteToBlock(block, true, mgr.get());
  const io::CBlock_func* objects = block.FindFunc(L"Objects");
  ASSERT_NE(objects, nullptr);
  ASSERT_EQ(objects->GetNumArgs(), 2u);
  AString first;
  EXPECT_TRUE(objects->GetArg(0).GetValue().GetString(first));
  EXPECT_EQ(first, AString(L"Box\"B"));
  EXPECT_EQ(FuncInts(block, L"Faces"), std::vector<int>{77});  // faces stay numbers

  io::CBlock reparsed;
  ASSERT_EQ(io::CBlock::Unpack(block.Pack(), reparsed), 0);
  CEntityIDList back;
  EXPECT_FALSE(back.ReadFromBlock(reparsed, true, mgr.get()));
  // The order differs after reading, since both bodies now come before face 77, but IsEqual
  // ignores order.
  EXPECT_TRUE(back.IsEqual(&list));

  // An unknown name is skipped and reported; the others are read.
  io::CBlock renamed(L"Boundary");
  io::CBlock_func names(L"Objects");
  names << io::CBlock_value(L"Box A") << io::CBlock_value(L"Gone") << io::CBlock_value(L"box a");
  renamed << names;
  CEntityIDList partial;
  EXPECT_TRUE(partial.ReadFromBlock(renamed, true, mgr.get()));
  // One body is right whether "box a" resolves to the same body, and is then a duplicate, or is
  // not found at all.
  ASSERT_EQ(partial.GetCount(), 1u);
  EXPECT_TRUE(partial.ContainsBodyID(a));
}

TEST(CEntityIDList, DisplayNames) {
  std::unique_ptr<IGeometryManager> mgr = CreateGeometryManager();
  const std::int32_t box = testmodels::MakeBox(*mgr, L"Box1", {0, 0, 0}, {1, 1, 1});
  CEntityIDList list;
  list.AddFaceID(4);
  list.AddFaceID(6);
  list.AddBodyID(box);
  list.AddVertexID(3);
  list.AddEdgeID(9);
  list.AddPlaneID(2);
  list.AddEntityID(CObjObjEntityID(box, 999));
  std::vector<AString> names = {L"stale"};
  list.GetDisplayNames(names, mgr.get());
  // Names are grouped by kind, not in list order, and the stale entry is gone. The plane adds
  // nothing, while the pair always takes two places, the second an empty name because no body 999
  // exists.
  EXPECT_EQ(names, (std::vector<AString>{L"Box1", L"Face4", L"Face6", L"Edge9", L"Vertex3", L"Box1", L""}));
}

}  // namespace

namespace {

// The list as the plain algorithms describe it: a vector walked from the front
// for every lookup. The indexed list must agree with it step by step.
struct RefID {
  int kind;
  std::int32_t a, b;
  bool operator==(const RefID& o) const {
    if (kind != o.kind) return false;
    // Numbers are ignored for outer selections, so two random entries of this kind are equal even
    // when drawn with different numbers.
    if (kind == kOuterSelectionEntityID) return true;
    return a == o.a && b == o.b;
  }
};

struct RefList {
  std::vector<RefID> ids;
  int type = 12;

  long Find(const RefID& x) const {
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == x) return static_cast<long>(i);
    return -1;
  }
  bool Add(const RefID& x) {
    if (Find(x) >= 0) return false;
    // Must run before the push, because an empty vector marks the first ID. Once the kind is 8 it
    // stays 8, as no ID added here has kind 8 itself: body, face, body gives body, 8, 8.
    type = ids.empty() ? x.kind : (x.kind != type ? 8 : type);
    ids.push_back(x);
    return true;
  }
  bool Remove(const RefID& x) {
    const long i = Find(x);
    if (i < 0) return false;
    ids.erase(ids.begin() + i);
    // A list of a single kind keeps it until its last ID goes. Only a mixed list needs the walk,
    // which starts from the front's kind and returns to 8 at the first ID that differs.
    if (ids.empty()) {
      type = 12;
    } else if (type == 8) {
      type = ids.front().kind;
      for (const RefID& r : ids)
        if (r.kind != type) type = 8;
    }
    return true;
  }
  // Repeats are not counted: a list with 10 twice and a list with 10 once contain each other.
  bool Contains(const RefList& o) const {
    for (const RefID& r : o.ids)
      if (Find(r) < 0) return false;
    return true;
  }
};

std::unique_ptr<CEntityID> MakeID(const RefID& r) {
  switch (r.kind) {
    case kBodyEntityID: return std::make_unique<CBodyEntityID>(r.a);
    case kFaceEntityID: return std::make_unique<CFaceEntityID>(r.a);
    case kEdgeEntityID: return std::make_unique<CEdgeEntityID>(r.a);
    case kVertexEntityID: return std::make_unique<CVertexEntityID>(r.a);
    case kObjObjEntityID: return std::make_unique<CObjObjEntityID>(r.a, r.b);
    case kOuterSelectionEntityID: return std::make_unique<COuterSelectionEntityID>();
    // The seeded run draws just one kind without a case of its own, the plane. A kind added to its
    // table needs a case here, or it would silently be tested as a plane.
    default: return std::make_unique<CPlaneEntityID>(r.a);
  }
}

RefID RefOf(const CEntityID& id) {
  RefID r{id.GetType(), id.GetID(), 0};
  // Only pairs have a second number; for other kinds b stays 0, the value the random IDs also use,
  // so comparing both numbers works for them.
  if (auto p = dynamic_cast<const CObjObjEntityID*>(&id)) r.b = p->GetSecondID();
  if (r.kind == kOuterSelectionEntityID) r.a = id::invalidID;
  return r;
}

void ExpectSame(const CEntityIDList& list, const RefList& ref) {
  // The assertion keeps ref.ids[i] below within bounds. It leaves only this helper, not the
  // calling test, so the caller has to look for failures itself.
  ASSERT_EQ(list.GetCount(), ref.ids.size());
  EXPECT_EQ(list.GetType(), ref.type);
  size_t i = 0;
  for (const auto& id : list) {
    const RefID r = RefOf(*id);
    EXPECT_TRUE(r == ref.ids[i]) << "position " << i;
    ++i;
  }
}

}  // namespace

// Seeded random runs of adds, removals, finds, comparisons and renumberings
// that merge numbers (so equal IDs coexist and removal must find the next).
TEST(CEntityIDList, IndexedListAgreesWithPlainWalks) {
  // The order matters: even seeds pick from the first four entries only, which must remain the
  // kinds that have number sets.
  const int kinds[] = {kBodyEntityID, kFaceEntityID, kEdgeEntityID, kVertexEntityID,
                       kObjObjEntityID, kOuterSelectionEntityID, kPlaneEntityID};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    // Gives 0 to n - 1, so n must be positive. The generator's sequence is fixed by the C++
    // standard, and a failing seed therefore repeats everywhere.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto randomID = [&] {
      // Mostly faces, so that runs of one kind and mixed runs both occur.
      // Even seeds keep to the kinds that have number sets, which decide
      // comparisons on their own.
      const int kind = pick(3) == 0 ? kinds[pick(seed % 2 == 0 ? 4 : 7)] : kFaceEntityID;
      // Now and then a number far beyond what a short list keeps as bits.
      const int number = pick(8) == 0 ? 5000 + 1000 * pick(40) : pick(40);
      // Numbers are 0 to 39, or about one time in eight 5000 to 44000 in steps of 1000. A pair's
      // second number is 0 to 3, small enough for repeats to occur.
      return RefID{kind, number, kind == kObjObjEntityID ? pick(4) : 0};
    };
    CEntityIDList list, other;
    RefList ref, refOther;
    // Of ten equally likely operations, four add and two remove, so the list tends to grow.
    // Operations 8 and 9 do nothing on steps that miss their divisor.
    for (int step = 0; step < 400; ++step) {
      const int op = pick(10);
      const RefID x = randomID();
      if (op < 4) {
        EXPECT_EQ(list.AddEntityID(*MakeID(x)), ref.Add(x));
      } else if (op < 6) {
        EXPECT_EQ(list.RemoveEntityID(*MakeID(x)), ref.Remove(x));
      } else if (op == 6) {
        const long at = ref.Find(x);
        auto it = list.FindEntityID(*MakeID(x));
        // A missing ID becomes -1 on both sides. With merged numbers this also checks that the
        // first of several equal IDs is found.
        EXPECT_EQ(it == list.end() ? -1L : static_cast<long>(std::distance(list.begin(), it)), at);
      } else if (op == 7) {
        EXPECT_EQ(other.AddEntityID(*MakeID(x)), refOther.Add(x));
        EXPECT_EQ(list.Contains(&other), ref.Contains(refOther));
        EXPECT_EQ(other.Contains(&list), refOther.Contains(ref));
        // Sizes must be compared as well, since containment ignores repeats. That is enough
        // because the second list never holds duplicates: it grows by adding or is a collapsed
        // copy.
        const bool equal = ref.ids.size() == refOther.ids.size() && ref.Contains(refOther) && refOther.Contains(ref);
        EXPECT_EQ(list.IsEqual(&other), equal);
      } else if (op == 8 && step % 5 == 0) {
        // Halve numbers: neighbours merge and both stay.
        CGeometry3DIDMap map(true);
        std::set<int> numbers;
        for (int n = 0; n < 40; ++n) numbers.insert(n);
        // Numbers beyond 39 need their own map entries, or the real list and the model would be
        // renumbered differently.
        for (const RefID& r : ref.ids) numbers.insert({r.a, r.b});
        for (int n : numbers) {
          if (n < 0) continue;
          // Part entries renumber the bodies and both halves of a pair. For example, 10 and 11
          // both become 5, and 5000 becomes 2500.
          map.AddPartID(n, n / 2);
          map.AddFaceID(n, n / 2);
          map.AddEdgeID(n, n / 2);
          map.AddVertexID(n, n / 2);
        }
        list.RemapIDs(&map);
        for (RefID& r : ref.ids) {
          // Planes and outer selections are not renumbered by the map, so the model leaves them as
          // they are.
          if (r.kind == kPlaneEntityID || r.kind == kOuterSelectionEntityID) continue;
          r.a /= 2;
          if (r.kind == kObjObjEntityID) r.b /= 2;
        }
      } else if (op == 9 && step % 7 == 0) {
        // Copying adds one by one, so merged numbers collapse in the copy.
        RefList collapsed;
        // Faces 5, 5, 7 become 5, 7 in the copy: the first of each set of equals stays, in its old
        // order.
        for (const RefID& r : ref.ids) collapsed.Add(r);
        ExpectSame(CEntityIDList(list), collapsed);
        other.Copy(&list);
        // The model of the second list must be replaced together with it, or later comparisons
        // would start from different contents.
        refOther = collapsed;
      }
      ExpectSame(list, ref);
      // Stops at the first step that differs, because later steps would only repeat the same
      // disagreement.
      if (HasFailure()) return;
    }
  }
}
