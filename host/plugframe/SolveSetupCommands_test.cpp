/*
 * Runs the setup commands against a small in-memory project and checks what each leaves behind:
 * script name, undo text, change record and stored module block. A bench builds a project, a
 * design with a setup module, and two setups; commands go through the design's ExecCommand, and
 * results are read from the project's command executor. The packed text of the module's block
 * serves as the measure of state, so comparing two strings shows whether undo, redo or a refusal
 * altered anything. The last test drives the same commands through the scripting base class.
 */
#include "host/plugframe/SolveSetupCommands.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/Project.h"
#include "host/plugframe/SolveSetupComBase.h"
#include "host/plugframe/SolveSetupModule.h"
#include "host/viewkit/Clipboard.h"

namespace {

// A setup with one stored number; a change of it affects solutions.
class PassSetup : public CSolveSetup {
public:
  // The default matches the default of Named() below, so an edited copy made without a pass count
  // differs from a bench setup in name only.
  int passes = 3;
  AString GetSetupTypeName() const override { return L"Pass"; }
  std::unique_ptr<MUndoableObject> Clone() const override { return std::unique_ptr<MUndoableObject>(new PassSetup(*this)); }
  // The kind is checked before the base copies anything, so a source of another kind is refused
  // with this setup unchanged.
  bool CopyFrom(const MUndoableObject* source) override {
    auto* o = dynamic_cast<const PassSetup*>(source);
    if (!o || !CSolveSetup::CopyFrom(source)) return false;
    passes = o->passes;
    return true;
  }
  // Raises the type to 1 only when the pass counts differ, for example 3 against 9. A renamed copy
  // with equal counts leaves the record alone, which is how the renaming case below ends with type
  // 2. The cast is unchecked, so both setups must be of this kind.
  void SetupHasChanged(CSolveSetup* other, CSolveSetupCmdInfo* info) override {
    if (static_cast<PassSetup*>(other)->passes != passes) info->SetInfoTypeFlags(1);
  }
  // One call serves both directions: `read` decides whether "Passes" is taken from the block or
  // written to it.
  io::ReadError DoDataExchange(io::CBlock& block, bool read) override {
    return io::DoDataExchange(block, read, L"Passes", passes);
  }
};

class PassModule : public CSolveSetupModule {
public:
  using CSolveSetupModule::CSolveSetupModule;
  // Only "Pass" is known. The null for other types is what makes the clipboard text with type
  // 'Warp' unreadable in the refusal test.
  std::unique_ptr<CSolveSetup> CreateSetup(const AString& type) const override {
    return type == L"Pass" ? std::make_unique<PassSetup>() : nullptr;
  }
};

class PlainDesign : public DesignBase {
public:
  // `p` may be null; the scripting test uses that to get a design that belongs to no project.
  PlainDesign(IProject* p) : DesignBase(nullptr, p, L"D") {
    module = static_cast<PassModule*>(AddModule(std::make_unique<PassModule>(this)));
  }
  AString GetDesignTypeName() const override { return L"Plain"; }
  PassModule* module;
};

class PlainInstance : public DesignInstanceBase {
public:
  explicit PlainInstance(PlainDesign* d) : DesignInstanceBase(L"D", L"D", nullptr, 0), design(d) {}
  DesignBase* GetDesignBase() const override { return design; }
  AString GetInstanceBlockName() const override { return L"Plain"; }
  PlainDesign* design;
};

// The project owns the design, so commands on its history go first.
struct Bench {
  // Must stay declared before `design`, whose initializer already uses the project; members are
  // initialized in declaration order.
  QuorraProject project{L"P"};
  PlainDesign& design = *static_cast<PlainDesign*>(project.GetDesignMgr()->AddDesign(std::make_unique<PlainDesign>(&project)));
  PlainInstance* instance;
  Bench() {
    instance = static_cast<PlainInstance*>(design.AddInstance(std::make_unique<PlainInstance>(&design)));
    // The setups go straight to the manager and not through a command, so the undo history starts
    // empty. They get the IDs 1 and 2, and the next new setup gets 3; the expected records below
    // count on this.
    for (const wchar_t* n : {L"Setup1", L"Setup2"}) {
      auto s = std::make_unique<PassSetup>();
      s->SetName(n);
      design.module->GetManager()->AddSetup(std::move(s));
    }
  }
  CSolveSetupModule* M() { return design.module; }
  // The text covers the "NextUniqueID" counter as well as the setups, so an undone insert has to
  // restore the counter too before the strings match.
  AString Stored() const {
    io::CBlock b(L"AnalysisSetup");
    design.module->WriteData(b, CDataExchangeContext());
    return b.Pack();
  }
  PassSetup* Setup(const AString& n) { return static_cast<PassSetup*>(M()->GetManager()->GetSetup(n)); }
};

// Callers release() the result into a command constructor, which takes a raw pointer and becomes
// the owner.
std::unique_ptr<PassSetup> Named(const AString& n, int passes = 3) {
  auto s = std::make_unique<PassSetup>();
  s->SetName(n);
  s->passes = passes;
  return s;
}

// Each row gives a command and what it must leave behind; the loop then runs it, undoes it and
// redoes it. The ID lists follow the order of the request: deleting Setup2 and then Setup1 records
// {2, 1}. The first edit row names its target "setup1", so it also needs the look-up to ignore
// case.
TEST(SolveSetupCommands, ScriptUndoRecordsAndUndoPerCommand) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<QuorraCommand>(Bench&)> make;
    const char* script;
    const char* undo;
    int type, subType;
    std::vector<int> newIDs, deletedIDs, editedIDs;
    bool reset;
  };
  const std::vector<Case> cases = {
      {"insert", [](Bench& b) { return std::make_unique<CInsertSolveSetupCommand>(b.instance, b.M(), Named(L"New").release()); },
       "InsertSetup", "Insert Setup", 1, 16, {3}, {}, {}, false},
      {"insert unnamed", [](Bench& b) { return std::make_unique<CInsertSolveSetupCommand>(b.instance, b.M(), Named(L"").release()); },
       "InsertSetup", "Insert Setup", 1, 16, {3}, {}, {}, false},
      {"edit affecting solutions",
       [](Bench& b) { return std::make_unique<CEditSolveSetupCommand>(b.instance, b.M(), L"setup1", Named(L"Setup1", 9).release()); },
       "EditSetup", "Edit Setup", 1, 4, {}, {}, {1}, false},
      {"edit renaming only",
       [](Bench& b) { return std::make_unique<CEditSolveSetupCommand>(b.instance, b.M(), L"Setup1", Named(L"Main").release()); },
       "EditSetup", "Edit Setup", 2, 4, {}, {}, {1}, false},
      {"delete two",
       [](Bench& b) { return std::make_unique<CDeleteSolveSetupCommand>(b.instance, b.M(), std::vector<AString>{L"Setup2", L"Setup1"}); },
       "DeleteSetups", "Delete Setup", 1, 8, {}, {2, 1}, {}, false},
      {"revert all", [](Bench& b) { return std::make_unique<CRevertToInitialCommand>(b.instance, b.M(), L""); },
       "RevertAllToInitial", "Revert to Initial", 1, 2, {}, {}, {1, 2}, true},
      {"revert one", [](Bench& b) { return std::make_unique<CRevertToInitialCommand>(b.instance, b.M(), L"Setup2"); },
       "RevertSetupToInitial", "Revert to Initial", 1, 2, {}, {}, {2}, true},
      {"paste",
       [](Bench& b) {
         // The copy has to run before the paste command is built, because that command reads the
         // clipboard in its constructor.
         EXPECT_TRUE(b.design.ExecCommand(std::make_unique<CCopySolveSetupCommand>(b.instance, b.M(), L"Setup2", false)));
         return std::make_unique<CPasteSolveSetupCommand>(b.instance, b.M());
       },
       "PasteSetup", "Paste Setup", 1, 16, {3}, {}, {}, false},
  };
  // A new bench for each row keeps the IDs predictable and the rows independent of each other.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    auto cmd = c.make(b);
    const AString before = b.Stored();
    ASSERT_TRUE(b.design.ExecCommand(std::move(cmd))) << b.project.GetCommandExecutor().GetLastErrorText().ToUtf8();
    // The local pointer was moved away when the command ran, so the finished command is fetched
    // from the executor.
    const QuorraCommand* done = b.project.GetCommandExecutor().GetLastCommand();
    EXPECT_EQ(done->GetRecordedScriptCommand().ToUtf8(), c.script);
    EXPECT_EQ(done->GetUndoString().ToUtf8(), c.undo);
    const auto* info = dynamic_cast<const CSolveSetupCmdInfo*>(done->GetInfo(CSolveSetupDependencyObject::k_SolveSetupInfoKey));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetInfoType(), c.type);
    EXPECT_EQ(info->GetInfoSubType(), c.subType);
    EXPECT_EQ(info->GetNewElements(), c.newIDs);
    EXPECT_EQ(info->GetDeletedElements(), c.deletedIDs);
    EXPECT_EQ(info->GetEditedElements(), c.editedIDs);
    EXPECT_EQ(info->mResetFlag != 0, c.reset);
    const AString after = b.Stored();
    // Undo must bring back the exact earlier text, and redo the exact later one, including any
    // name and ID the command assigned.
    ASSERT_TRUE(b.project.Undo());
    EXPECT_EQ(b.Stored(), before);
    ASSERT_TRUE(b.project.Redo());
    EXPECT_EQ(b.Stored(), after);
  }
}

TEST(SolveSetupCommands, RefusalsChangeNothing) {
  Bench b;
  const AString before = b.Stored();
  QuorraCommandExecutor& ex = b.project.GetCommandExecutor();
  // "SETUP1" clashes with "Setup1" because names are compared without regard to case; the message
  // quotes the name as it was given.
  EXPECT_FALSE(b.design.ExecCommand(std::make_unique<CInsertSolveSetupCommand>(b.instance, b.M(), Named(L"SETUP1").release())));
  EXPECT_EQ(ex.GetLastErrorText(), L"A setup named 'SETUP1' exists already.");
  EXPECT_FALSE(b.design.ExecCommand(std::make_unique<CEditSolveSetupCommand>(b.instance, b.M(), L"Setup1", Named(L"Setup2").release())));
  EXPECT_FALSE(b.design.ExecCommand(std::make_unique<CEditSolveSetupCommand>(b.instance, b.M(), L"Nope", Named(L"X").release())));
  EXPECT_EQ(ex.GetLastErrorText(), L"There is no setup named 'Nope'.");
  // One good name beside an unknown one: Setup1 must survive, which the comparison of the stored
  // text below confirms.
  EXPECT_FALSE(b.design.ExecCommand(
      std::make_unique<CDeleteSolveSetupCommand>(b.instance, b.M(), std::vector<AString>{L"Setup1", L"Nope"})));
  EXPECT_FALSE(b.design.ExecCommand(std::make_unique<CRevertToInitialCommand>(b.instance, b.M(), L"Nope")));
  EXPECT_EQ(b.Stored(), before);
  // Refused commands must not enter the undo history either.
  EXPECT_EQ(ex.GetUndoCount(), 0u);

  // Clipboards that hold no setup, or a damaged one.
  for (const wchar_t* text : {L"", L"$begin 'SolveSetupClipboard'\n$end 'SolveSetupClipboard'\n",
                              L"$begin 'SolveSetupClipboard'\n\tSolveSetupName='S'\n\t$begin 'S'\n\t\tSetupType='Warp'\n"
                              L"\t$end 'S'\n$end 'SolveSetupClipboard'\n",
                              L"$begin 'Other'\n\tSolveSetupName='S'\n\t$begin 'S'\n\t\tSetupType='Pass'\n\t$end 'S'\n$end 'Other'\n"}) {
    // The texts fail at different stages: a top block that names no setup, a setup type the module
    // cannot create, and a readable setup inside a top block of the wrong name. The text must be
    // set before the command is built.
    CQuorraClipboard::SetClipboardText(text);
    auto paste = std::make_unique<CPasteSolveSetupCommand>(b.instance, b.M());
    EXPECT_EQ(paste->GetSolveSetupToPaste(), nullptr);
    EXPECT_FALSE(paste->GetReadError().empty());
    EXPECT_FALSE(b.design.ExecCommand(std::move(paste)));
  }
  EXPECT_EQ(b.Stored(), before);
}

TEST(SolveSetupComBase, FindsSetupsAndRunsCommands) {
  Bench b;
  SolveSetupComBase script(b.M(), b.instance);
  // A marker value, to show that a successful look-up leaves the caller's error text alone.
  AString error = L"untouched";
  EXPECT_EQ(script.GetExistingSetup(L"setup2", error), b.Setup(L"Setup2"));
  EXPECT_EQ(error, L"untouched");
  EXPECT_EQ(script.GetExistingSetup(L"Nope", error), nullptr);
  EXPECT_EQ(error, L"Setup 'Nope' does not exist.");
  EXPECT_TRUE(script.IsValidSetup(L"Setup1"));
  // A refused command gives 515 and passes on the command's own error text; a successful one gives
  // 0.
  EXPECT_EQ(script.ExecCommand(std::make_unique<CRevertToInitialCommand>(b.instance, b.M(), L"Nope"), error), 515);
  EXPECT_EQ(error, L"There is no setup named 'Nope'.");
  EXPECT_EQ(script.ExecCommand(std::make_unique<CRevertToInitialCommand>(b.instance, b.M(), L""), error), 0);

  // Without a design in a project the command is not run.
  PlainDesign loose(nullptr);
  // The module exists here, but its design has no project and so no executor to run the command.
  SolveSetupComBase outside(loose.module, nullptr);
  EXPECT_EQ(outside.ExecCommand(std::make_unique<CRevertToInitialCommand>(nullptr, loose.module, L""), error), 515);
}

}  // namespace
