/*
 * Checks the contract that the entity ID classes share: equality, cloning, assignment, undo
 * snapshots, renumbering, script arguments, block storage and visiting. StoredKinds supplies one
 * object per stored kind and BlankOfSameKind a partner of the same class, so one loop can put them
 * all through the same checks; the body surface kind is in neither and is built by hand where it
 * matters. The renumbering tests fill a CGeometry3DIDMap, hand it to the object and compare the
 * numbers. Where a report is part of the behaviour, an AssertRecorder is created before the calls
 * whose reports are looked up.
 */
#include "geometry3dutils/EntityID.h"

#include <gtest/gtest.h>

#include <functional>

#include "geometry3dutils/EntityIDList.h"
#include "geometry3dutils/Geometry3DIDMap.h"
#include "host/plinth/Assert.h"
#include "host/viewkit/ScriptArgInfo.h"

namespace {

// One object of every kind that is stored and scripted, with distinct numbers.
std::vector<std::unique_ptr<CEntityID>> StoredKinds() {
  // The order matters: BlockFormRoundTripsThroughText and AcceptDispatchesByClass index their own
  // tables by position in this list. A kind added or moved here needs the same change in both
  // tables.
  std::vector<std::unique_ptr<CEntityID>> ids;
  ids.push_back(std::make_unique<CBodyEntityID>(11));
  ids.push_back(std::make_unique<CFaceEntityID>(12));
  ids.push_back(std::make_unique<CEdgeEntityID>(13));
  ids.push_back(std::make_unique<CVertexEntityID>(14));
  ids.push_back(std::make_unique<CObjObjEntityID>(15, 16));
  ids.push_back(std::make_unique<COuterSelectionEntityID>());
  ids.push_back(std::make_unique<CPlaneEntityID>(19));
  ids.push_back(std::make_unique<CPointEntityID>(20));
  ids.push_back(std::make_unique<CEntitylistEntityID>(21));
  return ids;
}

// A fresh object of the same class with other numbers.
std::unique_ptr<CEntityID> BlankOfSameKind(const CEntityID& id) {
  // The numbers -7 and -8 occur nowhere in StoredKinds, so a later IsEqual can hold only if the
  // numbers were really carried over. An outer selection has no number to vary, so its blank
  // equals the source from the start. Callers dereference the result unchecked and must therefore
  // pass one of the kinds listed here.
  switch (id.GetType()) {
    case kBodyEntityID: return std::make_unique<CBodyEntityID>(-7);
    case kFaceEntityID: return std::make_unique<CFaceEntityID>(-7);
    case kEdgeEntityID: return std::make_unique<CEdgeEntityID>(-7);
    case kVertexEntityID: return std::make_unique<CVertexEntityID>(-7);
    case kObjObjEntityID: return std::make_unique<CObjObjEntityID>(-7, -8);
    case kOuterSelectionEntityID: return std::make_unique<COuterSelectionEntityID>();
    case kPlaneEntityID: return std::make_unique<CPlaneEntityID>(-7);
    case kPointEntityID: return std::make_unique<CPointEntityID>(-7);
    case kEntitylistEntityID: return std::make_unique<CEntitylistEntityID>(-7);
    default: return nullptr;
  }
}

// Lets the object write itself into a temporary parent and returns a copy of the child block,
// since the parent dies with this call. If no child is found the result is an empty block, which a
// caller notices by its size or by a missing value. EXPECT is used because a googletest ASSERT
// needs a function returning void.
io::CBlock WrittenBlock(const CEntityID& id) {
  io::CBlock parent(L"Owner");
  EXPECT_TRUE(id.WriteInto(parent));
  const io::CBlock* b = parent.FindBlock(L"EntityID");
  return b ? *b : io::CBlock();
}

// Type names are matched exactly, case included: "Body" gives 1 but "body" gives 0. The script
// spellings "OuterSelection" and "Entitylist" that ScriptForm expects are not type names either
// and give 0, the same answer as "Base".
TEST(CEntityID, KindsAndTypeNames) {
  struct Case {
    const char* name;
    int kind;
  } cases[] = {{"Base", 0},   {"Body", 1},   {"Face", 2},        {"Edge", 3},   {"Vertex", 4},
               {"ObjObj", 5}, {"BodySurface", 6}, {"Outer", 7},  {"Hybrid", 8}, {"Plane", 9},
               {"Point", 10}, {"EntityList", 11}, {"Error", 12}, {"OuterSelection", 0}, {"Entitylist", 0},
               {"body", 0},   {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EntityIDTypeFromName(AString(c.name)), c.kind);
  }
  // Ties the two directions together: the name an object gives for itself must lead back to its
  // own kind.
  for (const auto& id : StoredKinds()) EXPECT_EQ(EntityIDTypeFromName(id->GetTypeName()), id->GetType());
  EXPECT_EQ(CBodySurfaceEntityID(3).GetType(), kBodySurfaceEntityID);
  EXPECT_EQ(COuterSelectionEntityID().GetID(), id::invalidID);
}

// Two IDs are equal when class and numbers agree, and a pair also compares by order, so (3, 5)
// differs from (5, 3). Each case holds two factories, so the objects compared are always distinct
// instances.
TEST(CEntityID, Equality) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<CEntityID>()> a, b;
    bool equal;
  } cases[] = {
      {"same face", [] { return std::make_unique<CFaceEntityID>(4); },
       [] { return std::make_unique<CFaceEntityID>(4); }, true},
      {"other face", [] { return std::make_unique<CFaceEntityID>(4); },
       [] { return std::make_unique<CFaceEntityID>(5); }, false},
      {"body and face, same number", [] { return std::make_unique<CBodyEntityID>(4); },
       [] { return std::make_unique<CFaceEntityID>(4); }, false},
      {"vertex and edge, same number", [] { return std::make_unique<CVertexEntityID>(4); },
       [] { return std::make_unique<CEdgeEntityID>(4); }, false},
      {"plane and point, same number", [] { return std::make_unique<CPlaneEntityID>(4); },
       [] { return std::make_unique<CPointEntityID>(4); }, false},
      {"ordered pair", [] { return std::make_unique<CObjObjEntityID>(3, 5); },
       [] { return std::make_unique<CObjObjEntityID>(3, 5); }, true},
      {"reversed pair", [] { return std::make_unique<CObjObjEntityID>(3, 5); },
       [] { return std::make_unique<CObjObjEntityID>(5, 3); }, false},
      {"pair, other second body", [] { return std::make_unique<CObjObjEntityID>(3, 5); },
       [] { return std::make_unique<CObjObjEntityID>(3, 6); }, false},
      {"pair, other first body", [] { return std::make_unique<CObjObjEntityID>(3, 5); },
       [] { return std::make_unique<CObjObjEntityID>(4, 5); }, false},
      {"pair and body", [] { return std::make_unique<CObjObjEntityID>(3, 5); },
       [] { return std::make_unique<CBodyEntityID>(3); }, false},
      {"outer selections", [] { return std::make_unique<COuterSelectionEntityID>(); },
       [] { return std::make_unique<COuterSelectionEntityID>(); }, true},
      {"body surface and body", [] { return std::make_unique<CBodySurfaceEntityID>(2); },
       [] { return std::make_unique<CBodyEntityID>(2); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = c.a();
    auto b = c.b();
    // Asked from both sides because the object on the left may decide the answer: pair (3, 5) and
    // body 3 share their first number and must differ whichever of them is asked.
    EXPECT_EQ(a->IsEqual(b.get()), c.equal);
    EXPECT_EQ(b->IsEqual(a.get()), c.equal);
  }
  EXPECT_FALSE(CFaceEntityID(4).IsEqual(nullptr));
}

// Cloning must yield the same class through a base pointer, and AssignFrom must carry the numbers
// over to an existing object of that class. The refusals at the end show that assignment never
// crosses classes.
TEST(CEntityID, CloneAndAssignKeepTheClass) {
  for (const auto& id : StoredKinds()) {
    SCOPED_TRACE(id->GetTypeName().ToUtf8());
    std::unique_ptr<CEntityID> clone = id->CloneEntityID();
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetType(), id->GetType());
    EXPECT_TRUE(clone->IsEqual(id.get()));

    std::unique_ptr<CEntityID> blank = BlankOfSameKind(*id);
    EXPECT_TRUE(blank->AssignFrom(id.get()));
    EXPECT_TRUE(blank->IsEqual(id.get()));
  }
  CFaceEntityID face(3);
  // A refused assignment has no partial effect: neither the null source nor edge 9 may change the
  // face, which still holds 3 at the end.
  EXPECT_FALSE(face.AssignFrom(static_cast<const MUndoableObject*>(nullptr)));
  const CEdgeEntityID edge(9);
  EXPECT_FALSE(face.AssignFrom(&edge));
  EXPECT_EQ(face.GetID(), 3);
}

// A snapshot must hold its own copy of both numbers, since the pair is changed after it was taken
// and then restored from it.
TEST(CEntityID, UndoSnapshotsRestoreTheNumbers) {
  CObjObjEntityID pair(3, 5);
  std::unique_ptr<UndoableSnapshot> snapshot = pair.MakeSnapshotForUndo();
  ASSERT_TRUE(snapshot);
  EXPECT_TRUE(pair.IsEqualToSnapshot(*snapshot));
  CGeometry3DIDMap map(false);
  // Only part 3 is mapped and the map does not keep unmapped IDs, so the pair (3, 5) becomes (30,
  // id::invalidID). Both numbers thus differ from the snapshot, and the restore has to bring back
  // each of them.
  map.AddPartID(3, 30);
  pair.RemapIDs(&map);
  EXPECT_FALSE(pair.IsEqualToSnapshot(*snapshot));
  EXPECT_TRUE(pair.AssignForUndoFrom(*snapshot));
  EXPECT_EQ(pair.GetFirstID(), 3);
  EXPECT_EQ(pair.GetSecondID(), 5);
}

// Each kind looks its number up in the map of its own kind only; a pair uses the part map for both
// bodies, so (2, 1) becomes (102, 101). Planes, points, entity lists and outer selections have no
// map and stay.
TEST(CEntityID, RemapFollowsTheMapOfItsKind) {
  CGeometry3DIDMap map(false);
  // The keys are chosen to expose a lookup in the wrong map. Body 3 must become invalid although 3
  // is a face key, while plane 1, point 3 and entity list 4 must stay although those numbers are
  // keys for parts, faces and edges.
  map.AddPartID(1, 101);
  map.AddPartID(2, 102);
  map.AddFaceID(3, 103);
  map.AddEdgeID(4, 104);
  map.AddVertexID(5, 105);
  // An entry that leads to id::invalidID is a different path from a missing entry such as face 9;
  // both must end with the invalid number.
  map.AddFaceID(7, id::invalidID);

  struct Case {
    const char* what;
    std::function<std::unique_ptr<CEntityID>()> make;
    std::function<std::unique_ptr<CEntityID>()> expected;
  } cases[] = {
      {"body", [] { return std::make_unique<CBodyEntityID>(1); }, [] { return std::make_unique<CBodyEntityID>(101); }},
      {"face", [] { return std::make_unique<CFaceEntityID>(3); }, [] { return std::make_unique<CFaceEntityID>(103); }},
      {"edge", [] { return std::make_unique<CEdgeEntityID>(4); }, [] { return std::make_unique<CEdgeEntityID>(104); }},
      {"vertex", [] { return std::make_unique<CVertexEntityID>(5); }, [] { return std::make_unique<CVertexEntityID>(105); }},
      {"pair", [] { return std::make_unique<CObjObjEntityID>(2, 1); }, [] { return std::make_unique<CObjObjEntityID>(102, 101); }},
      {"unmapped face", [] { return std::make_unique<CFaceEntityID>(9); }, [] { return std::make_unique<CFaceEntityID>(id::invalidID); }},
      {"face mapped to nothing", [] { return std::make_unique<CFaceEntityID>(7); }, [] { return std::make_unique<CFaceEntityID>(id::invalidID); }},
      {"body number is not a face number", [] { return std::make_unique<CBodyEntityID>(3); }, [] { return std::make_unique<CBodyEntityID>(id::invalidID); }},
      {"plane", [] { return std::make_unique<CPlaneEntityID>(1); }, [] { return std::make_unique<CPlaneEntityID>(1); }},
      {"point", [] { return std::make_unique<CPointEntityID>(3); }, [] { return std::make_unique<CPointEntityID>(3); }},
      {"entity list", [] { return std::make_unique<CEntitylistEntityID>(4); }, [] { return std::make_unique<CEntitylistEntityID>(4); }},
      {"outer selection", [] { return std::make_unique<COuterSelectionEntityID>(); }, [] { return std::make_unique<COuterSelectionEntityID>(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto id = c.make();
    id->RemapIDs(&map);
    EXPECT_TRUE(id->IsEqual(c.expected().get()));
  }
}

TEST(CEntityID, RemapAfterGeometryChangeCanKeepUnmappedNumbers) {
  // The map itself is built not to keep unmapped IDs, so any number that survives below does so
  // because of the flag passed to the call.
  CGeometry3DIDMap map(false);
  map.AddPartID(6, 60);
  map.AddFaceID(3, 30);

  CFaceEntityID unmapped(9);
  // The order of the two calls matters: the first keeps 9, which leaves the second a valid number
  // to invalidate. Swapped, the first call would already have lost it.
  unmapped.RemapIDsAfterGeometryIDChange(&map, true);
  EXPECT_EQ(unmapped.GetID(), 9);
  unmapped.RemapIDsAfterGeometryIDChange(&map, false);
  EXPECT_EQ(unmapped.GetID(), id::invalidID);

  CFaceEntityID mapped(3);
  mapped.RemapIDsAfterGeometryIDChange(&map, true);
  EXPECT_EQ(mapped.GetID(), 30);

  // The two bodies of a pair are decided separately.
  CObjObjEntityID pair(5, 6);
  // Body 5 has no entry and stays because of the flag, while body 6 becomes 60. One missing body
  // must not stop the other from being renumbered.
  pair.RemapIDsAfterGeometryIDChange(&map, true);
  EXPECT_EQ(pair.GetFirstID(), 5);
  EXPECT_EQ(pair.GetSecondID(), 60);

  // Kinds without model numbers report and stay.
  AssertRecorder rec;
  CPlaneEntityID plane(3);
  // The flag is false here, yet the plane keeps 3: for this kind the call only reports, so the
  // flag has no effect on the number.
  plane.RemapIDsAfterGeometryIDChange(&map, false);
  EXPECT_EQ(plane.GetID(), 3);
  // The text is looked up as it is reported, spelling and inner quotes included, so a change to
  // the message has to be made here as well.
  EXPECT_TRUE(rec.Has("!\"RemapIDsAfterGeometryIDChange for specific enity id needs to be implemented!\""));
}

// For this kind scripting, renumbering and storing each report their own message and otherwise do
// nothing. The test checks both halves every time, the report and the untouched output or number.
TEST(CEntityID, BodySurfaceIsNeverScriptedPastedOrStored) {
  AssertRecorder rec;
  CGeometry3DIDMap map(false);
  CBodySurfaceEntityID surface(4);

  std::vector<ScriptArgInfo> args;
  surface.GetScriptArguments(args);
  EXPECT_TRUE(args.empty());
  EXPECT_TRUE(rec.Has("!\"BodySurfaceEntity is temporary should not be scripting it\""));

  // The map is empty and does not keep unmapped IDs, so a face or body would become invalid here;
  // the surface has to stay 4.
  surface.RemapIDs(&map);
  EXPECT_EQ(surface.GetID(), 4);
  EXPECT_TRUE(rec.Has("!\"BodySurfaceEntity is temporary and should not be pasting it as well\""));

  io::CBlock b(L"EntityID");
  // The exchange answers 0, the same value a successful Read gives, so the result code does not
  // reveal that nothing was written. Only the report and the empty block show it.
  EXPECT_EQ(surface.DoDataExchange(b, false), 0);
  EXPECT_TRUE(b.empty());
  EXPECT_TRUE(rec.Has("!\"BodySurfaceEntity is temporary and should not be written to disk\""));
}

// An entity ID becomes a single list argument named after its kind, holding its numbers as unnamed
// elements in order. A pair gives {15, 16} and an outer selection an empty list that still carries
// its name.
TEST(CEntityID, ScriptForm) {
  struct Case {
    std::function<std::unique_ptr<CEntityID>()> make;
    const char* name;
    std::vector<int> elements;
  } cases[] = {
      {[] { return std::make_unique<CBodyEntityID>(11); }, "Body", {11}},
      {[] { return std::make_unique<CFaceEntityID>(12); }, "Face", {12}},
      {[] { return std::make_unique<CEdgeEntityID>(13); }, "Edge", {13}},
      {[] { return std::make_unique<CVertexEntityID>(14); }, "Vertex", {14}},
      {[] { return std::make_unique<CObjObjEntityID>(15, 16); }, "ObjObj", {15, 16}},
      {[] { return std::make_unique<COuterSelectionEntityID>(); }, "OuterSelection", {}},
      {[] { return std::make_unique<CPlaneEntityID>(19); }, "Plane", {19}},
      {[] { return std::make_unique<CPointEntityID>(20); }, "Point", {20}},
      {[] { return std::make_unique<CEntitylistEntityID>(21); }, "Entitylist", {21}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ScriptArgInfo> args;
    // The object is a temporary that is gone after this statement, so the arguments must hold
    // their own values.
    c.make()->GetScriptArguments(args);
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0].GetName(), AString(c.name));
    EXPECT_EQ(args[0].GetArgType(), ScriptArgInfo::k_ArgList);
    // This has to be an ASSERT, since the loop below uses the argument's element count to index
    // the expected numbers.
    ASSERT_EQ(args[0].GetNumElements(), static_cast<int>(c.elements.size()));
    for (int i = 0; i < args[0].GetNumElements(); ++i) {
      const ScriptArgInfo* e = args[0].GetElement(i);
      EXPECT_TRUE(e->GetName().empty());
      int v = 0;
      EXPECT_TRUE(e->GetValue(v));
      EXPECT_EQ(v, c.elements[static_cast<size_t>(i)]);
    }
  }
}

TEST(CEntityID, BlockFormRoundTripsThroughText) {
  // Row i belongs to object i of StoredKinds, and a null pointer marks an unused slot. The row
  // with two of them is the outer selection, whose block holds only its type.
  const char* keys[][2] = {{"BodyID", nullptr},  {"FaceID", nullptr},  {"EdgeID", nullptr},
                           {"VertexID", nullptr}, {"Body1ID", "Body2ID"}, {nullptr, nullptr},
                           {"PlaneID", nullptr}, {"PointID", nullptr}, {"EntitylistID", nullptr}};
  auto ids = StoredKinds();
  for (size_t i = 0; i < ids.size(); ++i) {
    const CEntityID& id = *ids[i];
    SCOPED_TRACE(id.GetTypeName().ToUtf8());
    const io::CBlock b = WrittenBlock(id);
    ASSERT_GE(b.size(), 1u);
    EXPECT_EQ(b.GetItem(0).GetName(), AString(L"EntityIDType"));
    AString typeName;
    ASSERT_TRUE(b.GetItem(0).AsNamedValue()->GetValue().GetString(typeName));
    EXPECT_EQ(typeName, id.GetTypeName());
    // Counts the items accounted for, starting after the type. For the pair, Body1ID is item 1 and
    // Body2ID item 2, which leaves n at 3; the size check after the loop then rejects any extra
    // item.
    size_t n = 1;
    for (const char* key : keys[i])
      if (key) {
        ASSERT_GT(b.size(), n);
        EXPECT_EQ(b.GetItem(n++).GetName(), AString(key));
      }
    EXPECT_EQ(b.size(), n);

    std::unique_ptr<CEntityID> back = BlankOfSameKind(id);
    // The text goes into a blank with other numbers, so equality afterwards proves that they came
    // through Pack and Unpack.
    EXPECT_EQ(back->Unpack(id.Pack()), 0);
    EXPECT_TRUE(back->IsEqual(&id));
  }
}

// The stored type does not steer reading. The block says Face and offers FaceID 3, but a body
// reads only BodyID and ends with 8, still a body.
TEST(CEntityID, TheClassDecidesTheKindOnReading) {
  io::CBlock b(L"EntityID");
  b << io::CBlock_named_value(L"EntityIDType", io::CBlock_value(L"Face"));
  b << io::CBlock_named_value(L"FaceID", io::CBlock_value(3));
  b << io::CBlock_named_value(L"BodyID", io::CBlock_value(8));
  CBodyEntityID body(1);
  EXPECT_EQ(body.Read(b), 0);
  EXPECT_EQ(body.GetType(), kBodyEntityID);
  EXPECT_EQ(body.GetID(), 8);
}

// Read must have both numbers before it stores either. In the second and third case Body1ID is a
// good 3, yet the pair must still be (1, 2) after the failure.
TEST(CEntityID, DamagedBlockIsRefusedAndLeavesTheNumbers) {
  struct Case {
    const char* what;
    std::vector<std::pair<const wchar_t*, io::CBlock_value>> items;
  } cases[] = {
      {"text number", {{L"EntityIDType", L"ObjObj"}, {L"Body1ID", L"three"}, {L"Body2ID", 4}}},
      {"second number damaged", {{L"EntityIDType", L"ObjObj"}, {L"Body1ID", 3}, {L"Body2ID", 2.5}}},
      {"number out of range", {{L"EntityIDType", L"ObjObj"}, {L"Body1ID", 3}, {L"Body2ID", 4294967296LL}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    io::CBlock b(L"EntityID");
    for (const auto& [k, v] : c.items) b << io::CBlock_named_value(k, v);
    CObjObjEntityID pair(1, 2);
    EXPECT_LT(pair.Read(b), 0);
    EXPECT_EQ(pair.GetFirstID(), 1);
    EXPECT_EQ(pair.GetSecondID(), 2);
  }
  // Missing keys are reported as missing, not as damage.
  io::CBlock noType(L"EntityID");
  noType << io::CBlock_named_value(L"FaceID", io::CBlock_value(5));
  CFaceEntityID face(1);
  // FaceID 5 is present and readable, but without the type entry nothing is taken from the block
  // and the face keeps 1.
  EXPECT_EQ(face.Read(noType), io::k_Missing);
  EXPECT_EQ(face.GetID(), 1);
}

TEST(CEntityID, AFailedReadDoesNotSpoilTheNextWrite) {
  io::CBlock bad(L"EntityID");
  bad << io::CBlock_named_value(L"EntityIDType", io::CBlock_value(L"Face"));
  bad << io::CBlock_named_value(L"FaceID", io::CBlock_value(L"x"));
  CFaceEntityID face(42);
  EXPECT_LT(face.Read(bad), 0);

  // The number is still written after the failed read, and writing (a const
  // operation) leaves the object, its read result included, as it was...
  const io::ReadError failed = face.GetLastReadError();
  const io::CBlock written = WrittenBlock(face);
  EXPECT_EQ(face.GetLastReadError(), failed);
  const io::CBlock_named_value* number = written.FindNamedValue(L"FaceID");
  ASSERT_NE(number, nullptr);
  int v = 0;
  EXPECT_TRUE(number->GetValue().GetInt(v));
  EXPECT_EQ(v, 42);
  // ...and a good block reads cleanly again.
  CFaceEntityID other(1);
  // This object starts at 1, so reading 42 shows that the block written after the failure is
  // complete. The face already holds 42, so for it the telling check is the error going back to 0.
  EXPECT_EQ(other.Read(written), 0);
  EXPECT_EQ(other.GetID(), 42);
  EXPECT_EQ(face.Read(written), 0);
  EXPECT_EQ(face.GetLastReadError(), 0);
}

// Every visit goes through Note, which keeps the name of the latest visit and returns the preset
// answer. One Accept call thus shows both which method was chosen and whether its result came
// back.
class RecordingVisitor : public IEntityIDVisitor {
public:
  bool VisitOuterSelection(const COuterSelectionEntityID&) override { return Note("OuterSelection"); }
  bool VisitBodySurface(const CBodySurfaceEntityID&) override { return Note("BodySurface"); }
  bool VisitEdge(const CEdgeEntityID&) override { return Note("Edge"); }
  bool VisitObjObj(const CObjObjEntityID&) override { return Note("ObjObj"); }
  bool VisitFace(const CFaceEntityID&) override { return Note("Face"); }
  bool VisitBody(const CBodyEntityID&) override { return Note("Body"); }
  bool VisitEntity(const CEntityID&) override { return Note("Entity"); }
  std::string last;
  bool answer = true;  // what every visit answers

private:
  bool Note(const char* what) {
    last = what;
    return answer;
  }
};

TEST(CEntityID, AcceptDispatchesByClass) {
  RecordingVisitor v;
  auto ids = StoredKinds();
  ids.push_back(std::make_unique<CBodySurfaceEntityID>(1));
  // Parallel to StoredKinds plus the body surface appended above. Vertex, plane, point and entity
  // list have no visit of their own and arrive at VisitEntity.
  const char* expected[] = {"Body", "Face", "Edge", "Entity", "ObjObj", "OuterSelection", "Entity", "Entity", "Entity", "BodySurface"};
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(ids[i]->GetTypeName().ToUtf8());
    // Set again on each round because the previous one left it false. Trying both answers rules
    // out an Accept that returns a constant.
    v.answer = true;
    EXPECT_TRUE(ids[i]->Accept(v));
    EXPECT_EQ(v.last, expected[i]);
    // Accept hands back the visitor's answer, whatever it is.
    v.answer = false;
    EXPECT_FALSE(ids[i]->Accept(v));
  }
}

// One contract for a null map: an entity ID, a list and a position change
// nothing and report nothing.
TEST(CEntityID, NullMapChangesNothing) {
  // Created first so that the final count of 0 covers every call in the test, including those on
  // planes and body surfaces, which do report when given a real map.
  AssertRecorder rec;
  auto ids = StoredKinds();
  ids.push_back(std::make_unique<CBodySurfaceEntityID>(1));
  for (auto& id : ids) {
    SCOPED_TRACE(id->GetTypeName().ToUtf8());
    const std::unique_ptr<CEntityID> before = id->CloneEntityID();
    id->RemapIDs(nullptr);
    EXPECT_TRUE(id->IsEqual(before.get()));
    // False is the stricter choice here: with a real but empty map it would invalidate a face, so
    // an unchanged object shows that the null map is handled before the flag counts.
    id->RemapIDsAfterGeometryIDChange(nullptr, false);
    EXPECT_TRUE(id->IsEqual(before.get()));
  }
  CEntityIDList list;
  list.AddEntityID(CFaceEntityID(3));
  list.AddEntityID(CObjObjEntityID(1, 2));
  const CEntityIDList listBefore = list;
  list.RemapIDs(nullptr);
  list.RemapIDsAfterGeometryIDChange(nullptr, true);
  EXPECT_TRUE(list.IsEqual(&listBefore));
  EXPECT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(rec.Count(), 0u);
}

}  // namespace
