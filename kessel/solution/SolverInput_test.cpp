// The solver input: "SimData", solver-side boundaries, PrepareSolverData.
#include <cstdlib>
#include <fstream>
#include <random>

#include "host/appframe/RefFilesTransfer.h"
#include "host/plinth/Assert.h"
#include "host/plinth/BlockText.h"
#include "host/plinth/NameServer.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/TokenStream.h"
#include "kessel/solution/testing/RunTestSupport.h"

namespace runtest {
namespace {

// Checks that solver input survives storing and reading back, that the boundary manager keeps its
// order, IDs and names right, and that preparing a run gives a readable folder or a reported
// failure. The storage tests follow one path: fill an object, write it to a block, read that into
// a fresh object and compare. In the manager tests, Add creates and lists boundaries, while
// Streamed and Built produce the same manager's text by two routes. The random tests have fixed
// seeds and compare the manager with a plain reference. The run tests use the fixture's manager,
// design and instance, and switch failures on one at a time.
TEST(SimulationDataBase, RoundTripsAndReadsWhatIsThere) {
  SimulationDataBase a;
  a.SetServerInfo(false, L"host1", L"Kessel 1.0", L"/srv/runs");
  a.mCanSolveDistributed = true;
  a.mDistributedSolveCapacity = 4;
  a.mMemLimitSoftKBytes = 1024;
  a.mMemLimitHardKBytes = 2048;
  io::CBlock b(L"SimData");
  ASSERT_TRUE(a.Write(b));
  SimulationDataBase back;
  EXPECT_EQ(back.Read(b), 0);
  EXPECT_EQ(back.Pack(), a.Pack());

  // Only "Local" and "ServerMachine": those two, the others keep their start, 1.
  io::CBlock part(L"SimData");
  part << io::CBlock_named_value(L"Local", io::CBlock_value(false));
  part << io::CBlock_named_value(L"ServerMachine", io::CBlock_value(AString(L"m2")));
  SimulationDataBase p;
  // The status has three levels in these tests: 0 for a full read, 1 when something was missing or
  // left out, negative for damage.
  EXPECT_EQ(p.Read(part), 1);
  EXPECT_FALSE(p.IsLocal());
  EXPECT_EQ(p.GetServerMachine(), L"m2");
  EXPECT_EQ(p.mDistributedSolveCapacity, 0);

  // A copy keeps the values but not the context's folders.
  SimulationDataBase withContext;
  withContext.GetDataExchangeContext().SetRefFilesDirectory(L"/x/ref/");
  withContext.mMemLimitHardKBytes = 9;
  SimulationDataBase copy(withContext);
  EXPECT_EQ(copy.mMemLimitHardKBytes, 9);
  EXPECT_EQ(copy.GetDataExchangeContext().GetRefFilesDirectory(), L"");
  EXPECT_EQ(copy.GetDataExchangeContext().GetReadMethod(), 1);
}

// CreateBoundary makes and names the boundary, and AddBoundary puts it on the list. Tests set
// entity IDs through the returned pointer after adding, so the manager's queries have to see later
// changes. The cast relies on the sample manager creating CSampleSolverBoundary objects.
sample::CSampleSolverBoundary* Add(sample::CSampleSolverBoundaryMgr& m, long type, const AString& name) {
  CSolverAssignable* b = m.CreateBoundary(type, name);
  m.AddBoundary(b);
  return static_cast<sample::CSampleSolverBoundary*>(b);
}

TEST(CSolverBoundaryMgr, OrdersWritesAndReadsBack) {
  sample::CSampleSolverBoundaryMgr m;
  EXPECT_EQ(m.GetTypeID(L"radiation"), -1);
  EXPECT_EQ(m.GetTypeID(L""), -3);
  Add(m, sample::k_PerfectE, L"A")->SetEntityIDs({1}, {10, 11}, {});
  Add(m, sample::k_WavePort, L"B")->SetEntityIDs({}, {11}, {100});
  Add(m, sample::k_PerfectE, L"C");
  Add(m, sample::k_WavePort, L"D")->SetEntityIDs({}, {}, {100});
  std::vector<AString> order;
  for (const CSolverAssignable* b : m.GetBoundaries()) order.push_back(b->GetName());
  // Wave ports go behind the others, and both groups keep the order of adding: C, added third,
  // lands before B, and D goes to the end.
  EXPECT_EQ(order, (std::vector<AString>{L"A", L"C", L"B", L"D"}));

  std::vector<std::int32_t> ids;
  m.GetBoundaryIDsOnFace(ids, 11);
  EXPECT_EQ(ids.size(), 2u);
  m.GetBoundaryIDsOnBody(ids, 100);
  EXPECT_EQ(ids.size(), 4u);  // appended, not emptied
  m.GetBoundaryIDsOfType(ids, sample::k_WavePort, false);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{m.FindBoundaryByName(L"B")->GetID(), m.FindBoundaryByName(L"D")->GetID()}));

  // The golden form: next ID, then each boundary's keys and its type name.
  io::CBlock b(L"Boundaries");
  ASSERT_TRUE(m.Write(b));
  // IDs follow creation while blocks follow list order, so C with ID 3 stands before B with ID 2.
  // Four boundaries took 1 to 4, hence the next ID is 5. An empty entity list leaves no key, as C
  // shows.
  EXPECT_EQ(b.Pack(),
            L"$begin 'Boundaries'\n"
            L"\tNextUniqueID=5\n"
            L"\t$begin 'A'\n\t\tID=1\n\t\tName='A'\n\t\tEdges(1)\n\t\tFaces(10, 11)\n\t\tBoundType='PerfectE'\n\t$end 'A'\n"
            L"\t$begin 'C'\n\t\tID=3\n\t\tName='C'\n\t\tBoundType='PerfectE'\n\t$end 'C'\n"
            L"\t$begin 'B'\n\t\tID=2\n\t\tName='B'\n\t\tFaces(11)\n\t\tBodies(100)\n\t\tBoundType='WavePort'\n\t$end 'B'\n"
            L"\t$begin 'D'\n\t\tID=4\n\t\tName='D'\n\t\tBodies(100)\n\t\tBoundType='WavePort'\n\t$end 'D'\n"
            L"$end 'Boundaries'\n");
  sample::CSampleSolverBoundaryMgr back;
  EXPECT_EQ(back.Read(b), 0);
  io::CBlock again(L"Boundaries");
  back.Write(again);
  EXPECT_EQ(again.Pack(), b.Pack());
  EXPECT_TRUE(back.FindBoundaryByName(L"C")->GetEdgeIDs().empty());

  // An unknown type is left out (1); one without "ID" gets the next one.
  io::CBlock extra(L"Boundaries");
  extra << io::CBlock_named_value(L"NextUniqueID", io::CBlock_value(20LL));
  io::CBlock unknown(L"U");
  unknown << io::CBlock_named_value(L"BoundType", io::CBlock_value(AString(L"Lumped")));
  extra << unknown;
  io::CBlock noID(L"N");
  noID << io::CBlock_named_value(L"Name", io::CBlock_value(AString(L"N")));
  noID << io::CBlock_named_value(L"BoundType", io::CBlock_value(AString(L"PerfectE")));
  extra << noID;
  sample::CSampleSolverBoundaryMgr partial;
  // The unknown type comes first, so the read has to go on past it to reach N. N has no ID and
  // takes the stored next one, 20.
  EXPECT_EQ(partial.Read(extra), 1);
  ASSERT_EQ(partial.GetBoundaries().size(), 1u);
  EXPECT_EQ(partial.FindBoundaryByName(L"N")->GetID(), 20);

  // A damaged boundary ends the read; those before it stay.
  io::CBlock bad(L"Boundaries");
  io::CBlock ok(L"OK");
  ok << io::CBlock_named_value(L"BoundType", io::CBlock_value(AString(L"PerfectE")));
  io::CBlock broken(L"Bad");
  broken << io::CBlock_named_value(L"ID", io::CBlock_value(AString(L"seven")));
  broken << io::CBlock_named_value(L"BoundType", io::CBlock_value(AString(L"PerfectE")));
  bad << ok << broken;
  sample::CSampleSolverBoundaryMgr stopped;
  EXPECT_LT(stopped.Read(bad), 0);
  EXPECT_EQ(stopped.GetBoundaries().size(), 1u);

  // Assign copies boundaries with their IDs and keeps the larger next ID.
  sample::CSampleSolverBoundaryMgr copy;
  copy.Assign(m);
  // Assigning a manager to itself must leave the four boundaries in place; emptying the list
  // before copying would lose them.
  copy.Assign(copy);
  EXPECT_EQ(copy.GetBoundaries().size(), 4u);
  EXPECT_EQ(copy.FindBoundaryByName(L"D")->GetID(), 4);
  EXPECT_EQ(copy.PeekNextUniqueID(), 5);

  // Removing hands the boundary back.
  CSolverAssignable* a = copy.FindBoundaryByName(L"A");
  copy.RemoveBoundary(a);
  EXPECT_EQ(copy.FindBoundaryByName(L"A"), nullptr);
  delete a;
}

// A boundary whose own write fails is not silently dropped.
class UnwritableBoundary : public sample::CSampleSolverBoundary {
public:
  UnwritableBoundary() : CSampleSolverBoundary(sample::k_PerfectE) {}
  bool Write(io::CBlock&) const override { return false; }
};

TEST(CSolverBoundaryMgr, WriteAnswersFalseForABoundaryThatFailed) {
  sample::CSampleSolverBoundaryMgr m;
  Add(m, sample::k_PerfectE, L"A");
  CSolverAssignable* u = new UnwritableBoundary;
  u->SetName(L"U");
  m.AddBoundary(u);
  io::CBlock b(L"Boundaries");
  // The failure does not undo the rest: A keeps its block, U leaves not even an empty one, and the
  // false answer tells the caller that the block is incomplete.
  EXPECT_FALSE(m.Write(b));
  EXPECT_NE(b.FindBlock(L"A"), nullptr);
  EXPECT_EQ(b.FindBlock(L"U"), nullptr);
}

// The streamed text of a manager's block, against the text of its built block.
std::string Streamed(const CSolverBoundaryMgr& m, bool* answer = nullptr) {
  std::string text;
  {
    // The writer lives in an inner scope, so whatever it hands over up to its destruction is in
    // the text before that is returned.
    io::CBlockTextWriter w(text);
    w.BeginBlock(L"Boundaries");
    // WriteText produces the content alone. The caller opens the block before and closes it after,
    // even when the answer is false, which keeps the text balanced.
    const bool all = m.WriteText(w);
    if (answer) *answer = all;
    w.EndBlock();
  }
  return text;
}

std::string Built(const CSolverBoundaryMgr& m) {
  io::CBlock b(L"Boundaries");
  m.Write(b);
  return io::WriteBlockText(b);
}

// A product boundary with keys of its own: streamed through its Write.
class ImpedanceBoundary : public sample::CSampleSolverBoundary {
public:
  ImpedanceBoundary() : CSampleSolverBoundary(sample::k_PerfectE) {}
  bool Write(io::CBlock& block) const override {
    // The standard keys come from the base class and one more follows. A streaming route that
    // wrote just the standard keys by itself would lose Ohms.
    CSolverAssignable::Write(block);
    block << io::CBlock_named_value(L"Ohms", io::CBlock_value(50.5));
    return true;
  }
};

TEST(CSolverBoundaryMgr, StreamedTextIsTheBlockText) {
  sample::CSampleSolverBoundaryMgr m;
  Add(m, sample::k_PerfectE, L"A")->SetEntityIDs({1}, {10, 11}, {});
  // The face IDs are the limits of a 32-bit integer. The lowest is spelled as a difference because
  // 2147483648 by itself does not fit an int.
  Add(m, sample::k_WavePort, L"B")->SetEntityIDs({}, {-2147483647 - 1, 2147483647}, {100});
  Add(m, sample::k_PerfectE, L"C d");  // a name that needs quotes
  CSolverAssignable* own = new ImpedanceBoundary;
  own->SetName(L"Z");
  m.AddBoundary(own);
  CSolverAssignable* u = new UnwritableBoundary;
  u->SetName(L"U");
  m.AddBoundary(u);
  bool all = true;
  const std::string text = Streamed(m, &all);
  EXPECT_FALSE(all);  // U failed: left out, and said so
  EXPECT_EQ(text, Built(m));
  EXPECT_NE(text.find("Ohms=50.5"), std::string::npos);
  EXPECT_EQ(text.find("'U'"), std::string::npos);

  // Seeded managers: many boundaries, small chunks, the same bytes.
  std::mt19937 rng(7);
  for (int round = 0; round < 5; ++round) {
    sample::CSampleSolverBoundaryMgr r;
    const int n = 200 + round * 300;
    for (int i = 0; i < n; ++i) {
      const long type = rng() % 4 == 0 ? sample::k_WavePort : (rng() % 7 == 0 ? sample::k_Radiation : sample::k_PerfectE);
      // The names repeat, so CreateBoundary has to make them unique. The accented letter takes two
      // bytes in UTF-8, so a chunk measured in bytes can end inside it.
      CSolverAssignable* b = Add(r, type, rng() % 5 == 0 ? AString(L"P\u00e9rt") : AString(L"Port"));
      std::vector<std::int32_t> e, f, g;
      for (unsigned k = rng() % 4; k > 0; --k) e.push_back(static_cast<std::int32_t>(rng()));
      for (unsigned k = rng() % 3; k > 0; --k) f.push_back(static_cast<std::int32_t>(rng() % 1000) - 500);
      if (rng() % 2) g.push_back(static_cast<std::int32_t>(i));
      b->SetEntityIDs(e, f, g);
    }
    std::string chunked;
    {
      io::CBlockTextWriter w([&](std::string_view t) { chunked.append(t); }, 0, 100);
      w.BeginBlock(L"Boundaries");
      r.WriteText(w);
      w.EndBlock();
    }
    ASSERT_EQ(chunked, Built(r)) << round;
  }
}

TEST(CSolverBoundaryMgr, SimDataThroughAStreamIsItsBlockText) {
  sample::CSampleSimData data;
  data.SetServerInfo(false, L"host1", L"Kessel 1.0", L"/srv/runs");
  data.mDesignName = L"Board 1";
  sample::SampleSetupData setup;
  setup.name = L"Setup1";
  setup.id = 3;
  data.mSetups.push_back(setup);
  Add(data.mBoundaries, sample::k_WavePort, L"Port")->SetEntityIDs({}, {4}, {});
  Add(data.mBoundaries, sample::k_PerfectE, L"PerfE")->SetEntityIDs({1, 2}, {}, {});
  io::CBlock block(data.GetItemName());
  ASSERT_TRUE(data.WriteToBlock(block));
  const std::string expected = io::WriteBlockText(block);
  io::CToken_ostring out;
  out << data;
  EXPECT_EQ(out.utf8(), expected);
  // After a token the block starts on a line of its own, as a built block does.
  io::CToken_ostring after, afterBlock;
  after << AString(L"x") << data << AString(L"y");
  afterBlock << AString(L"x") << block << AString(L"y");
  EXPECT_EQ(after.utf8(), afterBlock.utf8());
  // And it reads back.
  sample::CSampleSimData back;
  io::CBlock parsed;
  ASSERT_EQ(io::ReadBlockText(out.utf8(), parsed), 0);
  EXPECT_EQ(back.Read(parsed), 0);
  EXPECT_EQ(back.mBoundaries.GetBoundaries().size(), 2u);
}

// Unique names come from an index kept with the list; it must answer as a
// walk over every name would, through renames, removals and case.
TEST(CSolverBoundaryMgr, UniqueNamesAgreeWithAWalkOverEveryName) {
  sample::CSampleSolverBoundaryMgr m;
  std::mt19937 rng(11);
  // These bases collide: Port and port3 differ in case, and Port10 is also a name that numbering
  // Port can produce.
  const std::vector<AString> bases{L"Port", L"port3", L"PerfE", L"PerfE0", L"P_", L"Port10"};
  std::vector<CSolverAssignable*> held;
  for (int step = 0; step < 3000; ++step) {
    const unsigned op = rng() % 10;
    // Six steps in ten create, two remove and two rename. An empty list forces a creation, which
    // also keeps the modulo by held.size() below from dividing by zero.
    if (op < 6 || held.empty()) {
      const AString base = bases[rng() % bases.size()];
      // Built before the new boundary exists, so the reference sees the same names as the manager
      // does.
      LocalNameServer walk(m);  // the same rules and every name in use
      CSolverAssignable* b = m.CreateBoundary(sample::k_PerfectE, base);
      ASSERT_EQ(b->GetName(), walk.GetUniqueName(base, kUniqueIndexWhenTaken)) << step;
      m.AddBoundary(b);
      held.push_back(b);
    } else if (op < 8) {
      const size_t at = rng() % held.size();
      m.RemoveBoundary(held[at]);
      delete held[at];
      held.erase(held.begin() + static_cast<long>(at));
    } else {
      // Renaming goes straight to the boundary, and nothing here stops two from sharing a name
      // such as Port3. The index has to cope with that: removing one of the two must leave the
      // name taken.
      held[rng() % held.size()]->SetName(bases[rng() % bases.size()] + AString(static_cast<long long>(rng() % 20)));
    }
    ASSERT_EQ(m.IsNameUnique(L"PORT1"), !std::any_of(held.begin(), held.end(), [](const CSolverAssignable* b) {
      return b->GetName().CompareNoCase(L"port1") == 0;
    })) << step;
  }
  // 10^4 names in a row stay fast (the walk over every name was quadratic).
  sample::CSampleSolverBoundaryMgr big;
  for (int i = 0; i < 10000; ++i) big.AddBoundary(big.CreateBoundary(sample::k_PerfectE, L"B"));
  // The first boundary is plain B and the others are B1 to B9999, so 10000 is the next free
  // number.
  EXPECT_EQ(big.GetUniqueName(L"B"), L"B10000");
  EXPECT_NE(big.FindBoundaryByName(L"B9999"), nullptr);
}

// Placed-last boundaries stay together at the end through removals.
TEST(CSolverBoundaryMgr, PlacedLastStayAtTheEnd) {
  sample::CSampleSolverBoundaryMgr m;
  std::mt19937 rng(3);
  std::vector<CSolverAssignable*> held;
  for (int step = 0; step < 500; ++step) {
    if (rng() % 3 == 0 && !held.empty()) {
      const size_t at = rng() % held.size();
      delete held[at];  // deleting a listed boundary takes it off the list
      held.erase(held.begin() + static_cast<long>(at));
    } else {
      held.push_back(Add(m, rng() % 2 ? sample::k_WavePort : sample::k_PerfectE, L"X"));
    }
    ASSERT_EQ(m.GetBoundaries().size(), held.size());
    bool seenLast = false;
    for (const CSolverAssignable* b : m.GetBoundaries()) {
      if (b->IsPlacedLast()) seenLast = true;
      // Once a placed-last boundary has been seen, one of another kind fails the check: perfect E,
      // port, port passes, while port, perfect E stops at the second.
      ASSERT_TRUE(b->IsPlacedLast() || !seenLast) << step;
    }
  }
}

using PrepareSolverData = RunFixture;

TEST_F(PrepareSolverData, WritesTheRunFolder) {
  sample::CSampleSimData data;
  instance->requested = {1};
  AString dir;
  ASSERT_TRUE(manager->PrepareSolverData(instance, data, dir));
  const fs::path run(dir.ToUtf8());
  // The folder name ends with a slash, so the first parent_path drops just that, from tmp/run-x/
  // to tmp/run-x, and the second one gives tmp.
  EXPECT_EQ(run.parent_path().parent_path(), root / "tmp");
  EXPECT_EQ(run.parent_path().filename().string().rfind("run-", 0), 0u);
  EXPECT_TRUE(fs::exists(run / "design.data"));
  EXPECT_EQ(fs::file_size(run / "ref.data"), 0u);
  // The call fills in the folders of the caller's own data object: reference files go to a
  // subfolder of the run, and the cache is the run folder itself.
  EXPECT_EQ(data.GetDataExchangeContext().GetRefFilesDirectory(), dir + L"ref/");
  EXPECT_EQ(data.GetDataExchangeContext().GetCacheFilesDirectory(), dir);

  // The engine's side reads the same data back.
  io::CToken_istream in(dir + L"design.data");
  io::CBlock block(L"SimData");
  ASSERT_EQ(in.ReadBlock(block), 0);
  sample::CSampleSimData back;
  EXPECT_EQ(back.Read(block), 0);
  ASSERT_EQ(back.mSetups.size(), 1u);
  EXPECT_EQ(back.mSetups[0].name, L"Setup1");
  std::vector<double> f;
  back.mSetups[0].sweeps[0].GetValues(f);
  EXPECT_EQ(f.size(), 5u);
  EXPECT_EQ(back.mBoundaries.GetBoundaries().size(), 2u);

  // A second run gets its own folder.
  AString other;
  // The data object is used again as the first run left it, folders included, and this must not
  // lead the second run into the first folder.
  ASSERT_TRUE(manager->PrepareSolverData(instance, data, other));
  EXPECT_NE(other, dir);
}

TEST_F(PrepareSolverData, FailuresAreReportedOnce) {
  sample::CSampleSimData data;
  AString dir;
  // The instance refuses: false, no message.
  design->refuseFill = true;
  EXPECT_FALSE(manager->PrepareSolverData(instance, data, dir));
  EXPECT_TRUE(app.GetMessageManager()->GetMessageWindow().empty());
  design->refuseFill = false;

  // "design.data" cannot be written: 30000/108 with its path.
  design->damageInput = true;
  EXPECT_FALSE(manager->PrepareSolverData(instance, data, dir));
  auto m108 = Posted(30000, 108);
  ASSERT_EQ(m108.size(), 1u);
  // The folder name is handed out although the call failed, so the path in the message can be
  // checked against it.
  EXPECT_EQ(m108[0].message.GetArg(0), dir + L"design.data");
  EXPECT_EQ(m108[0].message.GetHelpId(), 30004);
  design->damageInput = false;

  // The temporary folder is a file: 30000/150 with the folder.
  fs::remove_all(root / "tmp");
  std::ofstream(root / "tmp") << "a file";
  // A plain file now stands where the folder should be, so no run folder can be created below it.
  EXPECT_FALSE(manager->PrepareSolverData(instance, data, dir));
  auto m150 = Posted(30000, 150);
  ASSERT_EQ(m150.size(), 1u);
  EXPECT_EQ(m150[0].message.GetArg(0), AString::FromUtf8((root / "tmp").string() + "/"));
  EXPECT_EQ(m150[0].message.GetHelpId(), 30020);
  EXPECT_EQ(m150[0].message.GetCategory(), 7);
}

TEST_F(PrepareSolverData, ProcessorCountsFromOptionsAndEnvironment) {
  struct Case {
    int option;
    const char* env;  // null: unset
    int expected;
  };
  // A set variable wins over the option, and a bad one does not fall back to it: option 4 with
  // "abc", "0" or "-3" gives 1, not 4. With the variable unset, an option below 1 gives 1.
  const Case cases[] = {{4, nullptr, 4}, {0, nullptr, 1}, {-3, nullptr, 1}, {4, "8", 8},
                        {4, "abc", 1},   {4, "0", 1},     {4, "-3", 1}};
  for (bool distributed : {false, true}) {
    const char* var = distributed ? "QUORRA_NUM_PROCESSORS_DISTRIBUTED" : "QUORRA_NUM_PROCESSORS";
    for (const Case& c : cases) {
      // The env pointer may be null, and a string cannot be made from a null pointer, so the trace
      // names that case "unset".
      SCOPED_TRACE(std::string(var) + " option " + std::to_string(c.option) + " env " + (c.env ? c.env : "unset"));
      if (distributed) design->options.SetNumberOfProcessorsDistributed(c.option);
      else design->options.SetNumberOfProcessors(c.option);
      // The last argument asks for overwriting; with 0 the value "8" would still be in place when
      // the "abc" case runs.
      if (c.env) setenv(var, c.env, 1);
      else unsetenv(var);
      EXPECT_EQ(manager->GetNumProcessorsSpecifiedForSolve(design, distributed), c.expected);
    }
    unsetenv(var);
  }
  // A design that is not an EM design: 1.
  class Plain : public DesignBase {
  public:
    Plain() : DesignBase(nullptr, nullptr, L"Plain") {}
    AString GetDesignTypeName() const override { return L"Plain"; }
  } plain;
  EXPECT_EQ(manager->GetNumProcessorsSpecifiedForSolve(&plain, false), 1);
}

TEST(LFNDeleteDirectoryInside, DeletesOnlyStrictlyInsideTheRoot) {
  const fs::path root = fs::temp_directory_path() / ("kessel-guard-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "tmp" / "run-1" / "sub");
  fs::create_directories(root / "outside");
  std::ofstream(root / "outside" / "keep.txt") << "keep";
  // A link inside the run folder to a folder outside: removed, never followed.
  fs::create_directory_symlink(root / "outside", root / "tmp" / "run-1" / "sub" / "link");
  const AString tmp = AString::FromUtf8((root / "tmp").string());
  EXPECT_FALSE(LFN_DeleteDirectoryInside(tmp, tmp));                                       // the root itself
  EXPECT_FALSE(LFN_DeleteDirectoryInside(AString::FromUtf8((root / "outside").string()), tmp));
  // As plain text this path begins with the root, so comparing prefixes would accept it; the dots
  // have to be resolved first.
  EXPECT_FALSE(LFN_DeleteDirectoryInside(tmp + L"/../outside", tmp));
  EXPECT_FALSE(LFN_DeleteDirectoryInside(AString::FromUtf8((root / "tmpx").string()), tmp));  // a sibling by prefix
  EXPECT_TRUE(LFN_DeleteDirectoryInside(tmp + L"/run-1/", tmp));
  EXPECT_FALSE(fs::exists(root / "tmp" / "run-1"));
  EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));
  fs::remove_all(root);
}

TEST(CRefFilesTransfer, AppendsReadsBackAndCleans) {
  const fs::path root = fs::temp_directory_path() / ("kessel-ref-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "ref");
  std::ofstream(root / "ref.data").close();
  // The length is passed because a string made from the literal alone would end at the zero byte.
  // The six bytes also hold a line break and a quote, which a text format could take for its own.
  std::string binary("a\0b\n'c", 6);
  std::ofstream(root / "ref" / "data set.bin", std::ios::binary) << binary;
  std::ofstream(root / "ref" / "a.txt") << "first";
  CRefFilesTransfer x(AString::FromUtf8((root / "ref.data").string()), AString::FromUtf8((root / "ref").string()));
  ASSERT_TRUE(x.AppendRefFilesToProjectFile());
  ASSERT_TRUE(x.CleanRefFilesDirectory());
  EXPECT_TRUE(fs::is_empty(root / "ref"));
  std::vector<CRefFilesTransfer::RefFile> files;
  AString error;
  ASSERT_TRUE(CRefFilesTransfer::ReadRefFiles(AString::FromUtf8((root / "ref.data").string()), files, error));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, L"a.txt");
  EXPECT_EQ(files[1].name, L"data set.bin");
  EXPECT_EQ(files[1].bytes, binary);
  // Damaged: a size beyond the end.
  std::ofstream(root / "bad.data") << "$begin 'RefFile' Name='x' Size=99 $end 'RefFile'\nabc\n";
  // The header promises 99 bytes and four follow: abc and the line break.
  EXPECT_FALSE(CRefFilesTransfer::ReadRefFiles(AString::FromUtf8((root / "bad.data").string()), files, error));
  // The list still held the two entries of the good read; a failed read must leave neither those
  // nor part of a new one.
  EXPECT_TRUE(files.empty());
  fs::remove_all(root);
}

}  // namespace
}  // namespace runtest
