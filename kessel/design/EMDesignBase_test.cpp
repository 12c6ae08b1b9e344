/*
 * Builds a small test design inside a project and checks how it answers interface ids, finds
 * sibling factories, counts caching locks, copies itself and goes to and from stored blocks. The
 * usual path is that Fill puts data in, WriteItem or Save turns it into a block or file, the test
 * damages or extends that, and a new design or project reads it back. Reads answer with a number:
 * 0 or io::k_Read for a whole read, 1 for a read with a part left out, negative for a refusal. The
 * second fixture adds a scratch directory to the first, because its tests edit saved text and
 * compare whole files. Factory cache, recovery switch and desktop are reached through static or
 * global calls, so tests that change them put them back.
 */
#include "kessel/design/EMDesignBase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/appframe/QuorraApp.h"
#include "host/plinth/BlockText.h"
#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/viewkit/QuorraCommand.h"
#include "kessel/KesselInit.h"
#include "kessel/design/testing/DesignTestSupport.h"

using namespace designtest;

namespace {

// Does nothing and reports success. CopyOutlivesItsOriginal needs some command to hand to a design
// as its deferred one, so that it can check that a copy does not take the pointer over.
class DesignLevelDummyCmd : public QuorraCommand {
public:
  explicit DesignLevelDummyCmd(IProject* p) : QuorraCommand(p, nullptr) {}
  bool DoIt() override { return true; }
};

// Gives each test a project that already holds one design named Design1. The order of the members
// matters: they are destroyed in reverse, so the project and its designs go before the factory and
// the app they were made with.
class EMDesignTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    // The project takes the design over and hands back a plain pointer, so the fixture does not
    // own it. The downcast holds because this factory makes TestDesign objects.
    design = static_cast<TestDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Design1")));
    // A fatal failure in SetUp makes googletest skip the test body, so tests may use the pointer
    // without checking it.
    ASSERT_NE(design, nullptr);
  }
  // Runs before the fixture's members are destroyed, so the app is withdrawn while it still
  // exists.
  void TearDown() override { InitializeKessel(nullptr); }

  // A design with something in every stored field.
  void Fill(TestDesign& d) {
    d.GetDesignEditor().GetLocalVariables().SetVariable(L"w", Value(L"2mm", Units::kNoUnits));
    d.GetDesignEditor().GetIndexedVariables().SetVariable(L"k", Value(L"3", Units::kNoUnits), CVariableList::k_HiddenFlag);
    // Later tests look for these very numbers: 42 after a paste, a copy or a file read, and 9
    // after the read with a damaged Values block.
    d.values->value = 42;
    d.data.material = 9;
    // The returned id ties the variation on the next line to this solution. Having one solution
    // also makes the write produce a SolutionManager block, which several tests then damage.
    long id = d.GetSolutionManager()->AddSolution(L"Setup1 : LastAdaptive", 26);
    d.GetSolutionManager()->AddVariation(id, L"w='2mm'");
    auto* inst = static_cast<TestInstance*>(d.AddInstance(d.CreateDesignInstance(L"Design1")));
    // The instance overrides the design's w of 2mm with 3mm, so its variation differs from the
    // design's own value and depends on the variable w being there.
    inst->SetInstanceVariable(L"w", Value(L"3mm", Units::kNoUnits));
    inst->AddReportToList(std::make_unique<CReport>(L"S Parameter Plot 1", 4));
  }

  QuorraApp app;
  TestFactory factory;
  QuorraProject project{L"Proj"};
  // Owned by the project until RemoveDesign hands the design out; do not delete it here.
  TestDesign* design = nullptr;
};

// Compares two designs part by part, instances and reports by position. The size checks are fatal
// because the loops index b with a's counts; a fatal failure leaves only this helper, and the
// calling test goes on.
void ExpectSameDesign(const TestDesign& a, const TestDesign& b) {
  EXPECT_EQ(a.GetName(), b.GetName());
  EXPECT_TRUE(a.GetIDesignEditor()->GetLocalVariables() == b.GetIDesignEditor()->GetLocalVariables());
  EXPECT_TRUE(a.GetIDesignEditor()->GetIndexedVariables() == b.GetIDesignEditor()->GetIndexedVariables());
  EXPECT_EQ(a.values->value, b.values->value);
  EXPECT_EQ(a.data.material, b.data.material);
  EXPECT_TRUE(*a.GetSolutionManager() == *b.GetSolutionManager());
  std::vector<DesignInstanceBase*> ia, ib;
  a.GetDesignInstances(ia);
  b.GetDesignInstances(ib);
  ASSERT_EQ(ia.size(), ib.size());
  for (size_t i = 0; i < ia.size(); ++i) {
    EXPECT_EQ(ia[i]->GetName(), ib[i]->GetName());
    EXPECT_EQ(ia[i]->GetCurrentVariationKey(), ib[i]->GetCurrentVariationKey());
    ASSERT_EQ(ia[i]->GetReports().size(), ib[i]->GetReports().size());
    for (size_t r = 0; r < ia[i]->GetReports().size(); ++r) {
      EXPECT_EQ(ia[i]->GetReports()[r]->GetReportName(), ib[i]->GetReports()[r]->GetReportName());
      EXPECT_EQ(ia[i]->GetReports()[r]->GetReportType(), ib[i]->GetReports()[r]->GetReportType());
    }
  }
}

// GetInterface answers a void pointer, so the address must already be that of the base asked for.
// The expected values therefore cast to the interface first and to void pointer second; a direct
// cast would give the start of the whole object.
TEST_F(EMDesignTest, InterfaceIdsGiveTheExactInterfaceParts) {
  EXPECT_EQ(design->GetInterface(6), static_cast<void*>(static_cast<IEMDesign*>(design)));
  EXPECT_EQ(design->GetInterface(52002), static_cast<void*>(static_cast<IGeometry3DEMDesign*>(design)));
  EXPECT_EQ(design->GetInterface(52003), static_cast<void*>(static_cast<IFieldsPostEMDesign*>(design)));
  // The parts sit at different addresses: a plain `this` would be wrong for some.
  EXPECT_NE(design->GetInterface(52002), design->GetInterface(52003));
  // Calls through the returned pointer as a caller would, which works only if the address really
  // is that of the IEMDesign part.
  EXPECT_EQ(static_cast<IEMDesign*>(design->GetInterface(6))->GetModeler(), &design->modeler);
  // These ids must get the base class's answer. 7, 52001 and 52004 lie right beside the handled 6,
  // 52002 and 52003, so a range check that is off by one would show here.
  for (int id : {1, 0, 7, 32, 52001, 52004}) {
    SCOPED_TRACE(id);
    // The qualified call bypasses virtual dispatch, so the base class's own answer is compared
    // with the overridden one.
    EXPECT_EQ(design->GetInterface(id), design->DesignBase::GetInterface(id));
  }
  EXPECT_EQ(design->GetInterface(1), static_cast<void*>(static_cast<IDesign*>(design)));
}

// Counts how often it is initialized, which lets the test tell a fresh look-up from a cached
// answer: both give the same pointer, but only the look-up raises the count.
class FakeFieldsPost : public IFieldsPostFactory {
public:
  int inits = 0;
  bool InitializeFactory(IDesktop*) override {
    ++inits;
    return true;
  }
};

TEST_F(EMDesignTest, SiblingLookUpIsCachedOnSuccessAndRetriedAfterNull) {
  // The cache is static and shared by all designs, so a factory found by an earlier test could
  // otherwise answer the first call and hide the null case.
  EMDesignBase::ResetSiblingFactories();
  AssertRecorder asserts;
  FakeFieldsPost fields;
  EXPECT_EQ(design->GetIFieldsReporterFactory(), nullptr);
  EXPECT_TRUE(asserts.Has("m_IFieldsReporterFactory"));
  // A missing mesh setup factory gives null without an assertion, which is why the count on the
  // next line stays at 1.
  EXPECT_EQ(EMDesignBase::GetIMeshSetupFactory(nullptr), nullptr);
  EXPECT_EQ(asserts.Count(), 1u);  // only the fields post-processor is reported

  RegisterDllFactoryInterface(L"fieldspostprocessor", IID_IFieldsPostFactory, &fields);
  EXPECT_EQ(design->GetIFieldsReporterFactory(), &fields);  // retried
  EXPECT_EQ(fields.inits, 1);
  // With the registration gone, only the cache can still supply the pointer. The design-less call
  // with a null desktop gets it too, and inits stays at 1.
  UnregisterDllFactoryInterface(L"fieldspostprocessor", IID_IFieldsPostFactory);
  EXPECT_EQ(EMDesignBase::GetIFieldsReporterFactory(nullptr), &fields);  // cached, not looked up
  EXPECT_EQ(fields.inits, 1);
  // The cache now points at the local variable fields, so it must be emptied before that variable
  // goes out of scope.
  EMDesignBase::ResetSiblingFactories();
}

// The lock is a count, not a switch: caching is disabled while the count is above 0.
TEST_F(EMDesignTest, CachingLockCountStaysBalancedAndNeverGoesNegative) {
  AssertRecorder asserts;
  EXPECT_FALSE(design->DisablingAllAsolFileCaching());
  // An unlock without a lock raises an assertion and leaves the count at 0. If it dropped to -1,
  // the next lock would only bring it back to 0 and caching would stay enabled during a write.
  design->DisableAllAsolFileCaching(false);  // unbalanced unlock
  EXPECT_TRUE(asserts.Has("DisablingAllAsolFileCaching()"));
  EXPECT_EQ(design->GetAsolFileCachingLockCount(), 0);
  // A writer's lock now really disables caching, and its unlock enables it again.
  design->DisableAllAsolFileCaching(true);
  EXPECT_TRUE(design->DisablingAllAsolFileCaching());
  design->DisableAllAsolFileCaching(false);
  EXPECT_FALSE(design->DisablingAllAsolFileCaching());
  design->DisableAllAsolFileCaching(true);
  // Locks nest: two locks make 2, the first unlock leaves 1 and caching is still disabled, the
  // second reaches 0.
  design->DisableAllAsolFileCaching(true);
  design->DisableAllAsolFileCaching(false);
  EXPECT_TRUE(design->DisablingAllAsolFileCaching());
  design->DisableAllAsolFileCaching(false);
  // Still the one assertion from the unbalanced unlock, so the balanced pairs raised none.
  EXPECT_EQ(asserts.Count(), 1u);
}

// Takes a design through block, text, block and design again, once with solutions and once
// without, and expects nothing to change on the way.
TEST_F(EMDesignTest, WrittenPackedUnpackedAndReadBackIsEqualWithAndWithoutSolutions) {
  for (bool withSolutions : {true, false}) {
    SCOPED_TRACE(withSolutions);
    QuorraProject p(L"P");
    auto* d = static_cast<TestDesign*>(p.GetDesignMgr()->AddDesign(factory.CreateDesign(&p, L"Design1")));
    Fill(*d);
    // Swaps the filled manager for an empty one. A manager without solutions writes no block, so
    // this pass covers the read path on which SolutionManager is absent.
    if (!withSolutions) d->SetSolutionManager(std::make_unique<BaseSolutionManager>());
    io::CBlock block(L"Design");
    ASSERT_TRUE(d->WriteItem(block, true, CDataExchangeContext(kReadMethodProject)));
    EXPECT_EQ(block.FindBlock(L"SolutionManager") != nullptr, withSolutions);
    // Any lock taken during the write must have been released by the time it returns.
    EXPECT_EQ(d->GetAsolFileCachingLockCount(), 0);
    io::CBlock unpacked;
    // Packing to text and unpacking shows that the block survives its stored form, not just that
    // it is right in memory.
    ASSERT_EQ(io::CBlock::Unpack(block.Pack(), unpacked), io::k_Read);
    ASSERT_TRUE(unpacked == block);

    QuorraProject fresh(L"Q");
    auto back = factory.CreateDesign(&fresh, L"Other");
    auto* b = static_cast<TestDesign*>(back.get());
    // When there is no SolutionManager block, the data manager's result becomes the answer of the
    // read. Setting it here lets both passes expect io::k_Read.
    b->data.afterResult = io::k_Read;
    EXPECT_EQ(b->ReadItem(unpacked, CDataExchangeContext(kReadMethodProject), nullptr), io::k_Read);
    ExpectSameDesign(*d, *b);
    // Written again, the block is the same text.
    io::CBlock again(L"Design");
    // The second write catches losses that ExpectSameDesign does not compare: whatever the read
    // dropped would be missing from this text.
    ASSERT_TRUE(b->WriteItem(again, true, CDataExchangeContext(kReadMethodProject)));
    EXPECT_EQ(again.Pack(), block.Pack());
  }
}

TEST_F(EMDesignTest, WithoutSolutionManagerBlockTheDataManagersResultIsTheAnswer) {
  io::CBlock block(L"Design");
  ASSERT_TRUE(design->WriteItem(block, false, CDataExchangeContext(kReadMethodProject)));
  // The design from SetUp has no solutions, so its block lacks this part and the read has to
  // answer with the data manager's result.
  ASSERT_EQ(block.FindBlock(L"SolutionManager"), nullptr);
  auto back = factory.CreateDesign(&project, L"X");
  // 1 is chosen because it differs from io::k_Read, so the check below can tell that the value was
  // passed on and not replaced by a plain success.
  static_cast<TestDesign*>(back.get())->data.afterResult = 1;
  EXPECT_EQ(back->ReadItem(block, CDataExchangeContext(kReadMethodProject), nullptr), 1);
}

// The second argument of WriteItem decides whether the editor is told of the write. The count goes
// from 0 to 1 only on the call that passes true.
TEST_F(EMDesignTest, NotifyEditorOnlyWhenAsked) {
  io::CBlock a(L"Design"), b(L"Design");
  design->WriteItem(a, false, CDataExchangeContext(kReadMethodProject));
  EXPECT_EQ(design->GetDesignEditor().GetWriteNotifications(), 0);
  design->WriteItem(b, true, CDataExchangeContext(kReadMethodProject));
  EXPECT_EQ(design->GetDesignEditor().GetWriteNotifications(), 1);
}

TEST_F(EMDesignTest, ThrowingSolutionManagerFailsTheWriteWithBalancedLocks) {
  design->SetSolutionManager(std::make_unique<ThrowingSolutionManager>());
  // Without a solution the manager might be left out of the write altogether and nothing would
  // throw, so one is added to make sure the failing code is reached.
  design->GetSolutionManager()->AddSolution(L"Setup1 : LastAdaptive", 26);
  io::CBlock block(L"Design");
  // The exception must not escape WriteItem: it becomes a false result, no half-written
  // SolutionManager block stays behind, and the caching lock is released on this path as well.
  EXPECT_FALSE(design->WriteItem(block, true, CDataExchangeContext(kReadMethodProject)));
  EXPECT_EQ(block.FindBlock(L"SolutionManager"), nullptr);
  EXPECT_EQ(design->GetAsolFileCachingLockCount(), 0);
  EXPECT_FALSE(design->DisablingAllAsolFileCaching());
  // So the project is not saved and says why.
  AString error;
  EXPECT_FALSE(project.Save(AString(::testing::TempDir() + "throwing.kproj"), &error));
  // The error has to name the design, since a project may hold several and the user must know
  // which one stopped the save.
  EXPECT_NE(error.Find(L"Design1"), -1) << error.ToUtf8();
}

// A failure in the data manager must reach the caller as false, because Save relies on that answer
// to refuse an incomplete file.
TEST_F(EMDesignTest, DataManagerWriteFailureFailsTheWrite) {
  design->data.failWrite = true;
  io::CBlock block(L"Design");
  EXPECT_FALSE(design->WriteItem(block, true, CDataExchangeContext(kReadMethodProject)));
}

// Damage confined to a module's block costs only that module: it keeps its default, the other
// parts are read, and the answer is 1 with one warning.
TEST_F(EMDesignTest, DamagedModuleBlockKeepsLoadingAndIsReported) {
  Fill(*design);
  io::CBlock block(L"Design");
  ASSERT_TRUE(design->WriteItem(block, true, CDataExchangeContext(kReadMethodProject)));
  io::CBlock* values = block.FindBlockForEdit(L"Values");
  ASSERT_NE(values, nullptr);
  values->clear();
  *values << io::CBlock_named_value(L"Value", io::CBlock_value(L"not a number"));
  // Emptied so that the count of one message below covers this read alone.
  app.GetMessageManager()->ClearMessageWindow();

  auto back = factory.CreateDesign(&project, L"X");
  auto* b = static_cast<TestDesign*>(back.get());
  io::ReadError r = b->ReadItem(block, CDataExchangeContext(kReadMethodProject), nullptr);
  EXPECT_EQ(r, 1);  // read, with a part left out
  EXPECT_EQ(b->values->value, 0);
  EXPECT_EQ(b->data.material, 9);
  EXPECT_EQ(b->GetSolutionManager()->GetNumSolutions(), 1u);
  ASSERT_EQ(app.GetMessageManager()->GetMessageWindow().size(), 1u);
  EXPECT_EQ(app.GetMessageManager()->GetMessageWindow()[0].message.GetSeverity(), QuorraMessage::k_Warning);
  // The warning carries the stored name Design1, not the X under which the reading design was
  // created.
  EXPECT_EQ(app.GetMessageManager()->GetMessageWindow()[0].message.GetContextText(), L"Design1");
}

// Unlike a damaged module, damage to the name, the product data or the solutions leaves no usable
// design, so each case must end in a negative answer.
TEST_F(EMDesignTest, DamagedDesignBlocksAnswerNegative) {
  Fill(*design);
  io::CBlock good(L"Design");
  ASSERT_TRUE(design->WriteItem(good, true, CDataExchangeContext(kReadMethodProject)));
  struct Case {
    const char* what;
    // Changes the block in place; it is given a fresh copy of the good block each time, so the
    // cases do not affect one another.
    std::function<void(io::CBlock&)> damage;
  };
  const Case cases[] = {
      {"no name", [](io::CBlock& b) { b.RemoveItems(L"Name"); }},
      {"empty name", [](io::CBlock& b) { b.RemoveItems(L"Name"); b << io::CBlock_named_value(L"Name", L""); }},
      {"name not text", [](io::CBlock& b) { b.RemoveItems(L"Name"); b << io::CBlock_named_value(L"Name", 3); }},
      {"no product data", [](io::CBlock& b) { b.RemoveItems(L"Material"); }},
      {"damaged solutions",
       [](io::CBlock& b) { b.FindBlockForEdit(L"SolutionManager")->RemoveItems(L"NextID"); }},
      {"solution with a taken id",
       [](io::CBlock& b) {
         io::CBlock* sm = b.FindBlockForEdit(L"SolutionManager");
         // Copied before it is appended, so the append does not read from the block it is growing.
         // The manager then holds two solutions with the same id, which the read must refuse.
         io::CBlock copy = *sm->FindBlock(L"Solution");
         *sm << copy;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    io::CBlock block = good;
    c.damage(block);
    auto back = factory.CreateDesign(&project, L"X");
    EXPECT_LT(back->ReadItem(block, CDataExchangeContext(kReadMethodProject), nullptr), 0);
  }
}

// A paste normally comes with a context. With a null one the read raises an assertion but still
// succeeds, and the design ends up with the name from the block.
TEST_F(EMDesignTest, PasteWithoutContextReportsAndKeepsStoredName) {
  io::CBlock block(L"Design");
  ASSERT_TRUE(design->WriteItem(block, true, CDataExchangeContext(kReadMethodCopy)));
  AssertRecorder asserts;
  auto back = factory.CreateDesign(&project, L"X");
  EXPECT_GE(back->ReadItem(block, CDataExchangeContext(kReadMethodPaste), nullptr), 0);
  EXPECT_TRUE(asserts.Has("pasteContext"));
  EXPECT_EQ(back->GetName(), L"Design1");
}

TEST_F(EMDesignTest, DesignManagerPastesUnderAFreeName) {
  Fill(*design);
  CDesignManager& dm = project.GetDesignManager();
  // The clip is text and is not used up by a paste, so the same clip is pasted twice below.
  AString clip = dm.CopyDesign(*design);
  ASSERT_FALSE(clip.empty());
  DesignBase* second = dm.PasteDesign(clip);
  ASSERT_NE(second, nullptr);
  // Design1 is taken by the original, so the first paste becomes Design2 and the second, finding
  // both taken, becomes Design3.
  EXPECT_EQ(second->GetName(), L"Design2");
  DesignBase* third = dm.PasteDesign(clip);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetName(), L"Design3");
  auto* s = static_cast<TestDesign*>(second);
  EXPECT_EQ(s->values->value, 42);
  EXPECT_EQ(s->GetSolutionManager()->GetNumSolutions(), 1u);
  // Something that is not a design block is refused.
  AString error;
  // The block is opened but not closed. The refusal must give a reason and add nothing, so the
  // count stays at 3: the original and two pastes.
  EXPECT_EQ(dm.PasteDesign(L"$begin 'Design'\n", &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dm.GetNumDesigns(), 3u);
}

// First checks a clean round trip through a file, then damages one design in that file and checks
// that opening it adds no designs at all.
TEST_F(EMDesignTest, ProjectFileRoundTripAndDamagedFileLoadsNothing) {
  Fill(*design);
  project.GetDesignMgr()->GetProjectVariables().SetVariable(L"$h", Value(L"1mm", Units::kNoUnits));
  const AString path(::testing::TempDir() + "design_roundtrip.kproj");
  AString error;
  ASSERT_TRUE(project.Save(path, &error)) << error.ToUtf8();
  QuorraProject back(L"New");
  ASSERT_EQ(back.Open(path, &error), io::k_Read) << error.ToUtf8();
  // Saved, the project was named after its file; opened, it takes that name.
  EXPECT_EQ(project.GetName(), L"design_roundtrip");
  EXPECT_EQ(back.GetName(), L"design_roundtrip");
  auto* d = static_cast<TestDesign*>(back.GetDesignMgr()->FindDesign(L"Design1"));
  ASSERT_NE(d, nullptr);
  ExpectSameDesign(*design, *d);
  EXPECT_TRUE(back.GetDesignMgr()->GetProjectVariables() == project.GetDesignMgr()->GetProjectVariables());

  // A second design whose solutions are damaged: the whole file is refused.
  io::CBlock root;
  ASSERT_EQ(io::ReadBlockFile(path, root), io::k_Read);
  io::CBlock* designs = root.FindBlockForEdit(L"Designs");
  // The second design is a copy of the good one, renamed so that the names do not clash and the
  // error can be traced to it. Only its missing NextID makes it unreadable.
  io::CBlock copy = *designs->FindBlock(L"Design");
  copy.RemoveItems(L"Name");
  copy << io::CBlock_named_value(L"Name", L"Design9");
  copy.FindBlockForEdit(L"SolutionManager")->RemoveItems(L"NextID");
  *designs << copy;
  ASSERT_TRUE(io::WriteBlockFile(path, root));
  QuorraProject damaged(L"D");
  EXPECT_LT(damaged.Open(path, &error), 0);
  EXPECT_NE(error.Find(L"Design9"), -1) << error.ToUtf8();
  // Design1 in the same file is intact, yet it is not kept either: loading is all or nothing, so a
  // later save cannot write a project that has silently lost a design.
  EXPECT_EQ(damaged.GetDesignManager().GetNumDesigns(), 0u);
}

// Copies a design, destroys the original and then uses the copy, so that any pointer still shared
// between the two would be left dangling and show up.
TEST_F(EMDesignTest, CopyOutlivesItsOriginal) {
  Fill(*design);
  auto cmd = std::make_unique<DesignLevelDummyCmd>(&project);
  design->SetDeferredCommand(cmd.get());
  // Ownership passes from the project to this test, which can then choose the moment the original
  // is destroyed.
  auto original = project.GetDesignMgr()->RemoveDesign(design);
  auto copy = std::make_unique<TestDesign>(*static_cast<TestDesign*>(original.get()));
  ASSERT_NE(copy->GetSolutionModule(), nullptr);
  EXPECT_NE(copy->GetSolutionModule(), static_cast<TestDesign*>(original.get())->GetSolutionModule());
  // The copied module must point back at the copy; a pointer carried over unchanged would still
  // lead to the original.
  EXPECT_EQ(copy->GetSolutionModule()->GetDesign(), copy.get());
  // The command belongs to whoever set it on the original, so the copy starts with none.
  EXPECT_EQ(copy->GetDeferredCommand(), nullptr);
  // From here on both the original and its command are gone. The checks below, including a full
  // write, must run on the copy's own parts.
  original.reset();
  cmd.reset();
  // Everything the copy reaches is its own.
  EXPECT_EQ(copy->GetSolutionModule()->GetManager(), copy->GetSolutionManager());
  EXPECT_EQ(copy->values->value, 42);
  io::CBlock block(L"Design");
  EXPECT_TRUE(copy->WriteItem(block, true, CDataExchangeContext(kReadMethodProject)));
  // A copy whose solution module does not copy itself has none.
  auto* sm = static_cast<FakeSolutionModule*>(copy->GetSolutionModule());
  // Makes the module decline to be copied, and the second copy must then have a null module rather
  // than share the first one's.
  sm->copyWithDesign = false;
  TestDesign second(*copy);
  EXPECT_EQ(second.GetSolutionModule(), nullptr);
}

// Pasting adds to the model instead of replacing it: 1, 2, 3 pasted onto itself gives 1, 2, 3, 1,
// 2, 3.
TEST_F(EMDesignTest, CopyAndPasteOfTheModel) {
  design->modeler.items = {1, 2, 3};
  io::CBlock block(L"Model");
  EXPECT_TRUE(design->CopyDesign(block));
  EXPECT_TRUE(design->PasteDesign(block));
  EXPECT_EQ(design->modeler.items, (std::vector<long>{1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(design->Paste(block.Pack()), 0);
  // Paste answers 0 for success and 531 for failure, and gives the same 531 whether the text is
  // not a block or the modeler refuses the items.
  EXPECT_EQ(design->Paste(L"not a block"), 531);
  design->modeler.refusePaste = true;
  EXPECT_EQ(design->Paste(block.Pack()), 531);
}

// The warning needs two things at once: a project write that recorded the modeler in
// post-processing mode, and a product that is not in that mode now. The steps below switch these
// one at a time.
TEST_F(EMDesignTest, EditorModeAndLossOfSolutionWarning) {
  EXPECT_FALSE(design->NeedToWarnLossOfSolution());
  design->modeler.mode = I3DModeler::k_PostProcessingMode;
  io::CBlock a(L"Design");
  design->WriteItem(a, true, CDataExchangeContext(kReadMethodCopy));  // only project writes record it
  EXPECT_FALSE(design->NeedToWarnLossOfSolution());
  io::CBlock b(L"Design");
  design->WriteItem(b, true, CDataExchangeContext(kReadMethodProject));
  EXPECT_TRUE(design->GetPostProcessingFlag());
  EXPECT_TRUE(design->NeedToWarnLossOfSolution());
  // The recorded flag is still set, but the product is now in post-processing mode itself, so the
  // warning goes away.
  design->postProcessing = true;
  EXPECT_FALSE(design->NeedToWarnLossOfSolution());

  // SetEditMode refreshes the active instance when the mode changes.
  auto* inst = design->AddInstance(design->CreateDesignInstance(L"Design1"));
  auto* desktop = static_cast<QuorraDesktop*>(GetGlobalIDesktop());
  desktop->SetActiveDesignInstance(inst);
  // Drops any refresh noted so far, so the list below holds only what SetEditMode causes.
  desktop->ClearRefreshedInstances();
  design->postProcessing = false;
  // The modeler was put in post-processing mode above, so this is a real change and causes one
  // refresh. The second call finds modelling mode already set and adds none.
  design->SetEditMode();
  EXPECT_EQ(design->modeler.mode, I3DModeler::k_ModellingMode);
  EXPECT_EQ(desktop->GetRefreshedInstances(), std::vector<IDesignInstance*>{inst});
  design->SetEditMode();  // no change: no refresh
  EXPECT_EQ(desktop->GetRefreshedInstances().size(), 1u);
  // The desktop is reached through a global accessor, while the instance dies with this test's
  // design, so the pointer is withdrawn first.
  desktop->SetActiveDesignInstance(nullptr);
}

// The mode comes from the product at reading time: postProcessing is set on the reading design
// only, and after the read its modeler must be in post-processing mode.
TEST_F(EMDesignTest, ReadWithProductInPostProcessingModeRestoresIt) {
  design->GetSolutionManager()->AddSolution(L"S", 26);
  io::CBlock block(L"Design");
  ASSERT_TRUE(design->WriteItem(block, true, CDataExchangeContext(kReadMethodProject)));
  auto back = factory.CreateDesign(&project, L"X");
  auto* b = static_cast<TestDesign*>(back.get());
  b->postProcessing = true;
  EXPECT_EQ(b->ReadItem(block, CDataExchangeContext(kReadMethodProject), nullptr), 0);
  EXPECT_EQ(b->modeler.mode, I3DModeler::k_PostProcessingMode);
}

// Passing the bare read method instead of a CDataExchangeContext selects the older overloads. Each
// raises an assertion and fails, the write with false and the read with -1.
TEST_F(EMDesignTest, LegacyFormsAreRefused) {
  AssertRecorder asserts;
  io::CBlock block(L"Design");
  EXPECT_FALSE(design->WriteItem(block, true, kReadMethodProject));
  EXPECT_EQ(design->ReadItem(block, kReadMethodProject, nullptr), -1);
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_TRUE(asserts.Has("0"));
}

// ---- the project file: what a design's parts do not take is kept -----------

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are, which the whole-file comparisons depend on. A file that
// cannot be opened gives an empty string.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// next line opens the file.
void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The 1-based line on which `needle` first stands (0: not there).
int LineOf(const std::string& text, const std::string& needle) {
  const size_t at = text.find(needle);
  // Counts the line breaks before the match and adds one. In "a\nb\nc" the needle "c" stands at
  // offset 4 with two breaks before it, so the answer is 3.
  return at == std::string::npos ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// Puts `item` (one or more lines, without their indent) last into the first
// block of that name, indented one step deeper than the block.
void InsertAtEndOfBlock(std::string& text, const std::string& block, const std::string& item) {
  const size_t end = text.find("$end '" + block + "'");
  ASSERT_NE(end, std::string::npos) << text;
  // If the block ends on the first line, rfind finds no line break and answers npos; adding 1
  // wraps that to 0, the start of the text.
  const size_t lineStart = text.rfind('\n', end) + 1;
  // Whatever stands before $end is its indent. With two tabs there, the inserted item gets three.
  const std::string indent = text.substr(lineStart, end - lineStart) + "\t";
  std::string lines;
  size_t from = 0;
  // Indents each line of the item separately. The last line has no line break, so its end is the
  // item's size, and the step past it ends the loop.
  while (from < item.size()) {
    size_t nl = item.find('\n', from);
    if (nl == std::string::npos) nl = item.size();
    lines += indent + item.substr(from, nl - from) + "\n";
    from = nl + 1;
  }
  // Inserting at the start of the $end line, before its indent, leaves that line whole.
  text.insert(lineStart, lines);
}

std::vector<std::string> Lines(const AString& text) {
  std::vector<std::string> out;
  std::string all = text.ToUtf8();
  size_t from = 0;
  // Empty text gives no lines at all, so a size of 0 means nothing was said. Text that ends in a
  // line break gives one more, empty line, which the exact size checks in the tests would notice.
  while (from <= all.size() && !all.empty()) {
    size_t nl = all.find('\n', from);
    if (nl == std::string::npos) nl = all.size();
    out.push_back(all.substr(from, nl - from));
    from = nl + 1;
  }
  return out;
}

// Adds a scratch directory in which a test saves a project, edits the file as text and opens it
// again.
class EMDesignFile : public EMDesignTest {
protected:
  void SetUp() override {
    EMDesignTest::SetUp();
    // The process id keeps test processes running at the same time apart. The directory is emptied
    // first in case an earlier process with the same id left files behind.
    dir = fs::temp_directory_path() / ("kessel-emdesignfile-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    EMDesignTest::TearDown();
  }
  AString Path(const char* name) const { return AString((dir / name).string()); }
  // The filled design saved as `file`; its text.
  std::string SaveFilled(const char* file) {
    Fill(*design);
    AString error;
    EXPECT_TRUE(project.Save(Path(file), &error)) << error.ToUtf8();
    return ReadText(dir / file);
  }
  static TestDesign* Design1(QuorraProject& p) {
    return static_cast<TestDesign*>(p.GetDesignMgr()->FindDesign(L"Design1"));
  }
  static DesignInstanceBase* Instance(QuorraProject& p) {
    std::vector<DesignInstanceBase*> all;
    Design1(p)->GetDesignInstances(all);
    // Answers null unless there is exactly one instance, so callers assert on it instead of
    // picking one of several.
    return all.size() == 1 ? all[0] : nullptr;
  }
  // The lines of the message windows the design and the project post to.
  std::vector<std::string> WindowLines() {
    std::vector<std::string> out;
    // Joins the lines of both message managers. Tests only ask whether a text is present, so it
    // does not matter which of the two received it or whether it appears twice.
    for (QuorraMessageManager* mm : {app.GetMessageManager(), GetGlobalIDesktop()->GetMessageManager()})
      for (const AString& l : mm->GetMessageWindowLines()) out.push_back(l.ToUtf8());
    return out;
  }
  void ClearWindows() {
    app.GetMessageManager()->ClearMessageWindow();
    GetGlobalIDesktop()->GetMessageManager()->ClearMessageWindow();
  }

  fs::path dir;
};

bool AnyHas(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// A design's "Variables" block with an item that does not read: the good
// variables are read and usable (the instance's variation names one), the
// open names the block, its line and the variable, one line each, and the
// block is written back as it was read until the variables are edited.
TEST_F(EMDesignFile, ABadDesignVariableCostsOnlyItselfAndItsBlockIsKept) {
  const std::string original = SaveFilled("p.kproj");
  struct Case {
    // Fill stored one local variable, w, so an item added at the end of the block is the 2nd and
    // the next one the 3rd; the expected messages count on that.
    const char* what;
    std::string items;              // put last into the "Variables" block
    std::vector<std::string> said;  // one line each, after the block and its line
  };
  const Case cases[] = {
      {"an expression that does not read",
       "Var('v', '2*w+', 36, 0)",
       {"variable 'v' (the 2nd item): its value '2*w+' does not read"}},
      {"a variable given twice",
       "Var('w', '3mm', 36, 0)",
       {"variable 'w' (the 2nd item) is given again: only the first 'w' is read"}},
      {"a value where a variable is read",
       "w='2mm'",
       {"'w' (the 2nd item) is not a variable: this version reads each as Var('name', 'value', units, flags)"}},
      {"two of them",
       "Var('v', '2*w+', 36, 0)\nVar('w', '3mm', 36, 0)",
       {"variable 'v' (the 2nd item)", "variable 'w' (the 3rd item) is given again"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = original;
    InsertAtEndOfBlock(text, "Variables", c.items);
    WriteText(dir / "p.kproj", text);
    ClearWindows();

    QuorraProject p(L"X");
    AString error;
    // 1 means the project is open but something was left out.
    ASSERT_EQ(p.Open(Path("p.kproj"), &error), 1);
    const std::vector<std::string> said = Lines(error);
    ASSERT_EQ(said.size(), c.said.size()) << error.ToUtf8();
    const std::string block =
        "Design 'Design1': block 'Variables' (line " + std::to_string(LineOf(text, "$begin 'Variables'")) + ")";
    for (size_t i = 0; i < said.size(); ++i) {
      // rfind with position 0 looks only at the start of the line, so this checks a prefix without
      // scanning the rest.
      EXPECT_EQ(said[i].rfind(block + " could not be read whole: ", 0), 0u) << said[i];
      EXPECT_NE(said[i].find(c.said[i]), std::string::npos) << said[i];
      EXPECT_NE(said[i].find("the block is kept as it was read"), std::string::npos) << said[i];
      EXPECT_TRUE(AnyHas(WindowLines(), c.said[i]));
    }
    // The good variable is read and usable: the instance's variation names it.
    TestDesign* d = Design1(p);
    ASSERT_NE(d, nullptr);
    const CVariableList& vars = d->GetIDesignEditor()->GetLocalVariables();
    // Only the first w counts: v is dropped because its value does not read, and the second w with
    // 3mm does not replace the 2mm checked below.
    ASSERT_EQ(vars.size(), 1u);
    ASSERT_NE(vars.FindVariable(L"w"), nullptr);
    EXPECT_EQ(vars.FindVariable(L"w")->GetText(), L"2mm");
    ASSERT_NE(Instance(p), nullptr);
    std::vector<DesignInstanceBase*> saved;
    design->GetDesignInstances(saved);
    ASSERT_EQ(saved.size(), 1u);
    // The design that was saved still exists in the fixture, so its instance supplies the key the
    // reopened one must match.
    EXPECT_EQ(Instance(p)->GetCurrentVariationKey(), saved[0]->GetCurrentVariationKey());
    EXPECT_EQ(Instance(p)->GetReports().size(), 1u);

    // Saved over itself and under a new name: the file as it was read.
    ASSERT_TRUE(p.Save(Path("p.kproj"), &error)) << error.ToUtf8();
    EXPECT_EQ(ReadText(dir / "p.kproj"), text);
    ASSERT_TRUE(p.Save(Path("copy.kproj"), &error)) << error.ToUtf8();
    // The same text but for the project's name, which follows the file.
    std::string copied = text;
    // The 10 is the length of the searched text, counting the tab, both quotes and the line break.
    // If the text were not found, replace would throw and fail the test.
    copied.replace(copied.find("\tName='p'\n"), 10, "\tName='copy'\n");
    EXPECT_EQ(ReadText(dir / "copy.kproj"), copied);

    // Edited, the variables are the user's: the file they came from is not
    // written over, a new one takes them.
    d->GetDesignEditor().GetLocalVariables().SetVariable(L"w", Value(L"5mm", Units::kNoUnits));
    // After the edit the block would be written from the variables, and the item that did not read
    // would be lost. The save over the source file is therefore refused and the file stays as it
    // was.
    EXPECT_FALSE(p.Save(Path("p.kproj"), &error));
    EXPECT_NE(error.Find(L"'Design1' (Variables)"), -1) << error.ToUtf8();
    EXPECT_EQ(ReadText(dir / "p.kproj"), text);
    ASSERT_TRUE(p.Save(Path("edited.kproj"), &error)) << error.ToUtf8();
    QuorraProject edited(L"E");
    // The new file holds only what was read plus the edit, so it opens with 0: the unreadable item
    // is not in it.
    ASSERT_EQ(edited.Open(Path("edited.kproj"), &error), 0) << error.ToUtf8();
    EXPECT_EQ(Design1(edited)->GetIDesignEditor()->GetLocalVariables().FindVariable(L"w")->GetText(), L"5mm");
  }
}

// The text of the first block of that name, "$begin" to "$end".
std::string BlockText(const std::string& text, const std::string& name) {
  const size_t begin = text.find("$begin '" + name + "'");
  const size_t end = text.find("$end '" + name + "'", begin);
  return begin == std::string::npos || end == std::string::npos ? std::string() : text.substr(begin, end - begin);
}

// Unknown items, and items given again, inside a module block, the
// "Instances" block and an instance block of a file of a newer version: the
// open names each (block, line, item), a save over the file writes it as it
// was read, and a save after edits of those parts still writes each item
// back into its block.
TEST_F(EMDesignFile, ItemsInsideModulesAndInstancesAreNamedKeptAndWrittenBack) {
  std::string original = SaveFilled("p.kproj");
  const size_t version = original.find("\tVersion=1\n");
  ASSERT_NE(version, std::string::npos) << original;
  // Marks the file as written by a newer version, which adds a line of its own to the messages.
  // That is why each case expects two lines: the version first, then the item.
  original.replace(version, 11, "\tVersion=2\n");
  struct Case {
    const char* what;
    const char* block;  // the block it goes into (last)
    std::string item;
    // A # stands for the line number of the added item, which is known only after the item has
    // been put into the text.
    std::string said;  // after "Design 'Design1': block '<block>' (line N)"
  };
  const Case cases[] = {
      {"an unknown key in a module", "Values", "FutureModKey=4", ": 'FutureModKey' is not known to this version"},
      {"an unknown block in a module", "Values", "$begin 'FutureModBlock'\n\tDepth=1\n$end 'FutureModBlock'",
       ": 'FutureModBlock' (line #) is not known to this version"},
      {"a module key given twice", "Values", "Value=7",
       ": 'Value' is given again (the 2nd value of that name); this version reads only the first"},
      {"an unknown key in an instance", "TestInstance", "FutureInstKey=5",
       " of instance 'Design1': 'FutureInstKey' is not known to this version"},
      {"an unknown block in an instance", "TestInstance", "$begin 'FutureInstBlock'\n$end 'FutureInstBlock'",
       " of instance 'Design1': 'FutureInstBlock' (line #) is not known to this version"},
      {"an instance key given twice", "TestInstance", "Name='Other'",
       " of instance 'Design1': 'Name' is given again (the 2nd value of that name)"},
      {"an unknown key among the instances", "Instances", "FutureInstancesKey=1",
       ": 'FutureInstancesKey' is not known to this version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = original;
    InsertAtEndOfBlock(text, c.block, c.item);
    WriteText(dir / "p.kproj", text);
    ClearWindows();

    QuorraProject p(L"X");
    AString error;
    ASSERT_EQ(p.Open(Path("p.kproj"), &error), 1);
    const std::vector<std::string> said = Lines(error);
    ASSERT_EQ(said.size(), 2u) << error.ToUtf8();
    EXPECT_NE(said[0].find("newer version (file version 2"), std::string::npos) << said[0];
    std::string expected = "Design 'Design1': block '" + std::string(c.block) + "' (line " +
                           std::to_string(LineOf(text, "$begin '" + std::string(c.block) + "'")) + ")" + c.said;
    // Finds the item by its first line, since the later lines were indented on insertion and would
    // no longer match the item as one piece.
    if (const size_t hash = expected.find('#'); hash != std::string::npos)
      expected.replace(hash, 1, std::to_string(LineOf(text, c.item.substr(0, c.item.find('\n')))));
    EXPECT_EQ(said[1].rfind(expected, 0), 0u) << said[1] << "\nexpected: " << expected;
    EXPECT_NE(said[1].find("it is kept and written back as it was read."), std::string::npos) << said[1];
    EXPECT_TRUE(AnyHas(WindowLines(), expected));
    // What was read is the first of each.
    TestDesign* d = Design1(p);
    ASSERT_NE(d, nullptr);
    // In the case that adds Value=7 the first value still wins, and likewise the instance keeps
    // the name Design1 when Name='Other' follows.
    EXPECT_EQ(d->values->value, 42);
    ASSERT_NE(Instance(p), nullptr);
    EXPECT_EQ(Instance(p)->GetName(), L"Design1");

    // Saved over itself: the file as it was read.
    ASSERT_TRUE(p.Save(Path("p.kproj"), &error)) << error.ToUtf8();
    EXPECT_EQ(ReadText(dir / "p.kproj"), text);

    // Edited (the module's value, the instance's reports), each item is still
    // written back into its block, and read again it is named again.
    d->values->value = 43;
    Instance(p)->AddReportToList(std::make_unique<CReport>(L"Added", 2));
    ASSERT_TRUE(p.Save(Path("edited.kproj"), &error)) << error.ToUtf8();
    const std::string edited = ReadText(dir / "edited.kproj");
    EXPECT_NE(edited.find("Value=43"), std::string::npos) << edited;
    // Searches within the text of that one block, so an item written back in the wrong place fails
    // here.
    EXPECT_NE(BlockText(edited, c.block).find(c.item.substr(0, c.item.find('\n'))), std::string::npos) << edited;
    QuorraProject again(L"Y");
    ASSERT_EQ(again.Open(Path("edited.kproj"), &error), 1);
    EXPECT_NE(error.ToUtf8().find("block '" + std::string(c.block) + "'"), std::string::npos) << error.ToUtf8();
    // The edit may have moved lines, so the expected text is cut after its last ") " to drop the
    // line number. "... (line #) is not known to this version" becomes "is not known to this
    // version"; a text without that mark is used whole.
    EXPECT_NE(error.ToUtf8().find(c.said.substr(c.said.rfind(") ") == std::string::npos ? 0 : c.said.rfind(") ") + 2)),
              std::string::npos)
        << error.ToUtf8();
    EXPECT_EQ(Design1(again)->values->value, 43);
    EXPECT_EQ(Instance(again)->GetReports().size(), 2u);
  }
}

// An instance block that does not read is kept as it was read, as a module
// block that does not read is, and named with why.
TEST_F(EMDesignFile, AnInstanceBlockThatDoesNotReadIsKeptAndNamed) {
  std::string text = SaveFilled("p.kproj");
  // The type is text where a number is needed. The damage lies in the inner Reports block, but the
  // message below names the enclosing TestInstance block, because the instance is kept as a whole.
  InsertAtEndOfBlock(text, "Reports", "Report('Broken', 'four')");
  WriteText(dir / "p.kproj", text);
  ClearWindows();

  QuorraProject p(L"X");
  AString error;
  ASSERT_EQ(p.Open(Path("p.kproj"), &error), 1);
  const std::vector<std::string> said = Lines(error);
  ASSERT_EQ(said.size(), 1u) << error.ToUtf8();
  const std::string expected = "Design 'Design1': block 'TestInstance' (line " +
                               std::to_string(LineOf(text, "$begin 'TestInstance'")) +
                               ") of instance 'Design1' could not be read: its reports hold 'Report', which does not "
                               "read as Report('name', type).";
  EXPECT_EQ(said[0].rfind(expected, 0), 0u) << said[0];
  EXPECT_TRUE(AnyHas(WindowLines(), "its reports hold 'Report'"));
  EXPECT_EQ(Design1(p)->values->value, 42);

  ASSERT_TRUE(p.Save(Path("p.kproj"), &error)) << error.ToUtf8();
  EXPECT_EQ(ReadText(dir / "p.kproj"), text);
  // An edit elsewhere keeps it too.
  Design1(p)->values->value = 43;
  // The change is in a module, not in the instance, so saving over the same file is allowed and
  // the unread instance block goes back in as it was.
  ASSERT_TRUE(p.Save(Path("p.kproj"), &error)) << error.ToUtf8();
  EXPECT_NE(BlockText(ReadText(dir / "p.kproj"), "Reports").find("Report('Broken', 'four')"), std::string::npos);
  // An edit of the instance replaces what could not be read: not over that file.
  Instance(p)->AddReportToList(std::make_unique<CReport>(L"Added", 2));
  // With a report added, the instance would be written from memory and the broken report lost, so
  // the save over the source is refused and names the instance.
  EXPECT_FALSE(p.Save(Path("p.kproj"), &error));
  EXPECT_NE(error.Find(L"'Design1' (instance 'Design1')"), -1) << error.ToUtf8();
}

// A design read with something left out by a part that does not say what (a
// damaged solution skipped while solutions are recovered): the answer 1
// still comes with a line that says so.
TEST_F(EMDesignFile, ADesignReadWithSomethingLeftOutIsNeverAnsweredInSilence) {
  std::string text = SaveFilled("p.kproj");
  const size_t category = text.find("Category=26");
  ASSERT_NE(category, std::string::npos) << text;
  // 11 is the length of Category=26, the category given to the solution in Fill. Text in place of
  // the number makes that solution unreadable.
  text.replace(category, 11, "Category='x'");
  WriteText(dir / "p.kproj", text);
  // The switch is static and would reach other tests, so its old value is kept and put back before
  // the first assertion that could leave this test early.
  const bool recover = BaseSolutionManager::CanRecoverSolutions();
  BaseSolutionManager::SetCanRecoverSolutions(true);
  QuorraProject p(L"X");
  AString error;
  const int r = p.Open(Path("p.kproj"), &error);
  BaseSolutionManager::SetCanRecoverSolutions(recover);
  ASSERT_EQ(r, 1);
  const std::vector<std::string> said = Lines(error);
  ASSERT_EQ(said.size(), 1u) << error.ToUtf8();
  EXPECT_EQ(said[0].rfind("Design 'Design1' (line " + std::to_string(LineOf(text, "$begin 'Design'")) +
                              ") was read with something left out",
                          0),
            0u)
      << said[0];
  // The one stored solution was damaged and skipped, which leaves none. This loss is what the
  // message has to admit to.
  EXPECT_EQ(Design1(p)->GetSolutionManager()->GetNumSolutions(), 0u);
}

}  // namespace
