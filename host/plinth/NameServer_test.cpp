/*
 * Checks the naming rules, the search for free names, the sort order and the handing out of IDs.
 * The name tests go through a small store whose list they fill directly, so they can set up any
 * state without passing the checks under test. The ID tests follow one sequence of calls, where
 * each expected number depends on the calls before it.
 */
#include "host/plinth/NameServer.h"

#include <gtest/gtest.h>

#include "host/plinth/Assert.h"
#include "host/plinth/IDServer.h"

namespace {

// A store whose rules are those of the boundary stores.
class Store : public QuorraNameServer {
public:
  Store() {
    SetCharsToAllow(false, true, true, true, L"~!@#$%^&*_+-={}[]|\\;<>.?/");
    SetMaxNameLength(60);
    AllowASCIICharsOnly();
  }
  void GetBoundaryNames(std::list<AString>& names) const override { names.insert(names.end(), used.begin(), used.end()); }
  // Open to the tests, which put names in without any check of validity or uniqueness.
  std::list<AString> used;
};

TEST(QuorraNameServer, ValidityRules) {
  Store s;
  struct Case {
    const wchar_t* name;
    bool valid;
    const char* reasonPart;
  };
  // A valid name has an empty reason part. Searching for an empty text always succeeds, so for
  // these rows the check that counts is the one that the reason is empty.
  const Case cases[] = {
      {L"Rad1", true, ""},
      {L"1Port", true, ""},  // a leading digit is allowed here
      {L"a~!@#$%^&*_+-={}[]|\\;<>.?/", true, ""},
      {L"", false, "empty"},
      {L"Port 1", false, "' '"},
      {L"Pört", false, "ASCII"},
      {L"tab\there", false, "control"},
      {L"a,b", false, "','"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.name).ToUtf8());
    AString why;
    EXPECT_EQ(s.IsNameValid(c.name, why), c.valid);
    EXPECT_NE(why.ToUtf8().find(c.reasonPart), std::string::npos) << why;
    EXPECT_EQ(why.empty(), c.valid);
  }
  // Exactly 60 characters still pass; 61 do not, and the reason has to state the limit.
  EXPECT_TRUE(s.IsNameValid(AString(60, L'x')));
  AString why;
  EXPECT_FALSE(s.IsNameValid(AString(61, L'x'), why));
  EXPECT_NE(why.ToUtf8().find("60"), std::string::npos);

  QuorraNameServer plain;  // defaults: no leading digit, spaces refused, any letter
  EXPECT_FALSE(plain.IsNameValid(L"1a"));
  EXPECT_TRUE(plain.IsNameValid(L"Pört_2"));
  plain.SetCharsToAllow(true, true, true, false);
  EXPECT_TRUE(plain.IsNameValid(L"a b"));
  // Allowing spaces does not allow one at the end.
  EXPECT_FALSE(plain.IsNameValid(L"a "));
}

TEST(QuorraNameServer, UniqueNamesFromABase) {
  Store s;
  s.used = {L"Rad", L"rad1", L"Port1", L"Sweep"};
  struct Case {
    const wchar_t* base;
    EUniqueIndexMode mode;
    const wchar_t* expected;
  };
  // "Port7" with an index always appended gives "Port2" and not "Port8": the 7 is dropped, the
  // count starts again at 1, and "Port1" is in use.
  const Case cases[] = {
      {L"Rad", kUniqueIndexWhenTaken, L"Rad2"},  // "rad1" counts as taken
      {L"Port1", kUniqueIndexWhenTaken, L"Port2"},
      {L"Port7", kUniqueIndexWhenTaken, L"Port7"},  // free: kept
      {L"Port7", kUniqueIndexAlways, L"Port2"},
      {L"S_", kUniqueIndexAlways, L"S_1"},
      {L"", kUniqueIndexWhenTaken, L"Name"},
      {L"sweep", kUniqueIndexWhenTaken, L"sweep1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.base).ToUtf8());
    AString n = s.GetUniqueName(c.base, c.mode);
    EXPECT_EQ(n, AString(c.expected));
    EXPECT_TRUE(s.IsNameUnique(n));
  }
  // The length limit shortens the stem, not the index.
  s.used = {AString(60, L'x')};
  AString n = s.GetUniqueName(AString(60, L'x'));
  // 59 characters and the "1" come to the limit of 60 again.
  EXPECT_EQ(n, AString(59, L'x') + L"1");
  EXPECT_TRUE(s.IsNameValid(n));
}

TEST(QuorraNameServer, LocalServerChecksABatch) {
  Store s;
  s.used = {L"A", L"B"};
  // The local server starts with both the names and the rules of the store; what is added to it
  // below does not reach the store.
  LocalNameServer local(s);
  EXPECT_EQ(local.GetNumNames(), 2u);
  EXPECT_FALSE(local.AddName(L"a"));
  EXPECT_TRUE(local.AddName(L"C"));
  // "C" was added only to the local list, so the index shows that this list is the one searched.
  EXPECT_EQ(local.GetUniqueName(L"C"), AString(L"C1"));
  EXPECT_FALSE(local.IsNameValid(L"Pört"));  // rules came along
  EXPECT_TRUE(local.RemoveName(L"c"));
  EXPECT_TRUE(local.IsNameUnique(L"C"));
}

TEST(QuorraNameServerCompare, NaturalCaseFoldedOrder) {
  QuorraNameServerCompare less;
  EXPECT_TRUE(less(L"Port2", L"port10"));
  EXPECT_FALSE(less(L"port10", L"Port2"));
  // Both runs have the value 1, so only their length is left to decide.
  EXPECT_TRUE(less(L"a1", L"a01"));
  EXPECT_EQ(QuorraNameServerCompare::Compare(L"ABC", L"abc"), 0);
  EXPECT_TRUE(less(L"a", L"a0"));
  // The mixed case and the extra zero make a plain text sort fail: by character codes "P2" would
  // come first and "p10" before any name with a larger number.
  std::vector<AString> v{L"p10", L"P2", L"p1", L"a", L"p01"};
  std::sort(v.begin(), v.end(), less);
  EXPECT_EQ(v, (std::vector<AString>{L"a", L"p1", L"p01", L"P2", L"p10"}));
}

TEST(QuorraIDServer, HandsOutIncreasingIDsAndStoresTheNext) {
  QuorraIDServer ids(id::initialID, false, nullptr);
  EXPECT_EQ(ids.FetchNextUniqueID(), 1);
  EXPECT_EQ(ids.FetchNextUniqueID(), 2);
  ids.NoteUsedID(40);
  // A used ID raises the next one but never lowers it: after 40 and then 7 the next is 41.
  ids.NoteUsedID(7);
  EXPECT_EQ(ids.FetchNextUniqueID(), 41);
  io::CBlock b(L"Boundaries");
  // What is stored is the next ID, 42, not the last one given out.
  ids.WriteNextUniqueID(b);
  QuorraIDServer other;
  EXPECT_EQ(other.ResetNextUniqueID(b), 0);
  EXPECT_EQ(other.PeekNextUniqueID(), 42);
  // Missing and damaged keys leave the server as it was.
  EXPECT_EQ(other.ResetNextUniqueID(io::CBlock(L"Empty")), 2);
  io::CBlock bad(L"Bad");
  bad << io::CBlock_named_value(QuorraIDServer::kNextUniqueIDKey, io::CBlock_value(AString(L"x")));
  EXPECT_EQ(other.ResetNextUniqueID(bad), -1);
  EXPECT_EQ(other.PeekNextUniqueID(), 42);
  // A server that shares its parent's IDs.
  QuorraIDServer child(id::initialID, true, &other);
  // The child draws from its parent: it receives 42, and the parent itself then goes on with 43.
  EXPECT_EQ(child.FetchNextUniqueID(), 42);
  EXPECT_EQ(other.FetchNextUniqueID(), 43);
}

TEST(QuorraIDServer, ExhaustedRangeGivesInvalidID) {
  // The recorder has to exist before the fetch that runs out, to catch its assertion.
  AssertRecorder rec;
  // This start value is still handed out; the fetch after it finds nothing left.
  QuorraIDServer ids(2147483646);
  EXPECT_EQ(ids.FetchNextUniqueID(), 2147483646);
  EXPECT_EQ(ids.FetchNextUniqueID(), id::invalidID);
  EXPECT_TRUE(rec.Has("ID space exhausted"));
}

}  // namespace
