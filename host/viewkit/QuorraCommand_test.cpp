// The command framework: executor order and ownership, snapshots, deltas,
// change records, refused and failing commands.
#include "host/viewkit/ListDeltaState.h"
#include "host/viewkit/QuorraCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/appframe/Project.h"
#include "host/plinth/Block.h"
#include "host/viewkit/CommandExecutor.h"
#include "host/viewkit/ProjectModule.h"

namespace {

// An undoable item: a name and a value.
class Item : public MUndoableObject {
public:
  // The implicit conversion from AString lets call sites pass wide literals such as L"A". The
  // value is stored as given, without a range check, so -1 can serve as a marker.
  Item(AString name, int value) : m_Name(std::move(name)), m_Value(value) {}
  Item(const Item&) = default;
  // A snapshot is a full copy made through the copy constructor, so a field added to Item is saved
  // here by itself, while AssignFrom must be extended by hand.
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<Item>(*this); }
  // Writes the saved state into the existing object instead of replacing it, so the pointers held
  // by the store and by tests stay valid across undo and redo. A null or foreign object makes the
  // dynamic_cast yield null and is refused before anything is changed.
  bool AssignFrom(const MUndoableObject* o) override {
    auto p = dynamic_cast<const Item*>(o);
    if (!p) return false;
    m_Name = p->m_Name;
    m_Value = p->m_Value;
    return true;
  }
  AString m_Name;
  int m_Value;
};

// The project's data: items in order.
struct Store {
  std::vector<Item*> items;  // owned by the store while listed
  // Frees just the items listed at the end of the test; one that a delta has taken out of the list
  // is not reached from here.
  ~Store() {
    for (Item* i : items) delete i;
  }
  // Renders order, names and values in one text, for example "A=1;B=2;", so a single string
  // comparison notices a lost item, a wrong position or a value that was not restored.
  std::string State() const {
    std::string s;
    for (const Item* i : items) s += i->m_Name.ToUtf8() + "=" + std::to_string(i->m_Value) + ";";
    return s;
  }
};

using ListDelta = QuorraListDeltaState<Item>;

// Points at the fixture's m_Log from SetUp to TearDown. Outside that span it is null and Log does
// nothing, so code that runs late cannot write into a dead vector.
std::vector<std::string>* g_Log = nullptr;
void Log(const std::string& s) {
  if (g_Log) g_Log->push_back(s);
}
// Counts destroyed EditCmd objects only; the commands defined inside single tests do not add to
// it. SetUp sets it back to zero.
int g_Destroyed = 0;

// A module that logs what the executor tells it and, on request, saves an
// item and changes it during update.
class LogModule : public IProjectModule {
public:
  // The snapshot comes before the change, and the change is made only if the snapshot was
  // accepted. The throw comes last, so a failing update leaves a changed item behind for the
  // executor to restore.
  bool DoUpdate(QuorraCommand* cmd) override {
    Log("update");
    if (m_TouchOnUpdate && cmd->AddObjectToUndo(m_TouchOnUpdate)) m_TouchOnUpdate->m_Value += 1000;
    if (m_ThrowOnUpdate) throw std::runtime_error("module broke");
    return true;
  }
  void DoSynchronize(QuorraCommand* cmd) override {
    Log(cmd->IsUndo() ? "sync-undo" : cmd->IsRedo() ? "sync-redo" : "sync");
  }
  Item* m_TouchOnUpdate = nullptr;
  bool m_ThrowOnUpdate = false;
};

// ReturnFalse sets its own code and text, ReturnFalseNoCode leaves both to the framework. The two
// throwing kinds differ in the thrown type: a std::runtime_error and an io::ReadError. PreDoIt and
// PostDoIt fail in the steps around DoIt.
enum class Fail { None, ReturnFalse, ReturnFalseNoCode, Throw, ThrowInt, PreDoIt, PostDoIt };

// Edits the store: optionally adds a new item, renames/changes existing items,
// removes one; can fail in several ways after it changed things.
class EditCmd : public QuorraCommand {
public:
  // The text "Items" becomes the part before the dot in the recorded script line, as in
  // Items.EditItems(...).
  EditCmd(IProject* p, Store& s) : QuorraCommand(p, nullptr, AString(L"Items")), m_Store(s) {}
  ~EditCmd() override {
    ++g_Destroyed;
  }
  bool PreDoIt() override {
    Log("pre");
    return m_Fail != Fail::PreDoIt;
  }
  // All edits are made and registered before m_Fail is looked at, so each failure raised here
  // leaves real changes that have to be rolled back.
  bool DoIt() override {
    Log("do");
    auto delta = std::make_unique<ListDelta>(m_Store.items);
    // Gives up ownership: m_New is null from here on. That is why GetScriptArguments has to be
    // called before DoIt.
    if (m_New) delta->Add(m_New.release());
    for (Item* it : m_Edit) {
      // The snapshot must be taken before the two changes below, or undo would restore the edited
      // state.
      AddObjectToUndo(it);
      it->m_Value += 1;
      it->m_Name = it->m_Name + L"x";
    }
    // Removal needs both records: the snapshot brings back the value, the delta brings back the
    // place in the list. With the delta alone, undo would show the item with value -1.
    if (m_Remove) {
      AddObjectToUndo(m_Remove);
      m_Remove->m_Value = -1;
      delta->Remove(m_Remove);
    }
    AddDeltaState(std::move(delta));
    auto info = std::make_unique<QuorraCommandInfo>(1, 0x10);
    info->AddNewElement(7);
    AddInfo(3, std::move(info));
    switch (m_Fail) {
      case Fail::ReturnFalse: SetErrorInfo(540, L"Setup is busy."); return false;
      case Fail::ReturnFalseNoCode: return false;
      case Fail::Throw: throw std::runtime_error("disk full");
      case Fail::ThrowInt: throw io::ReadError(2);
      default: return true;
    }
  }
  bool PostDoIt() override {
    Log("post");
    return m_Fail != Fail::PostDoIt;
  }
  AString GetUndoString() const override { return L"Edit Items"; }
  AString GetScriptCommand() const override {
    Log("script-name");
    return L"EditItems";
  }
  // The result depends on when it is called: before DoIt the new item's name comes first,
  // afterwards only the count is left. The count is the number of entries in m_Edit, without the
  // new or the removed item.
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override {
    Log("script-args");
    // Describes the new item, which DoIt hands to the store.
    if (m_New) args.emplace_back(m_New->m_Name, L"");
    args.emplace_back(static_cast<int>(m_Edit.size()), L"count");
  }

  // Owned by the command until DoIt releases it; the pointers in m_Edit and m_Remove are borrowed
  // from the store.
  std::unique_ptr<Item> m_New;
  std::vector<Item*> m_Edit;
  Item* m_Remove = nullptr;
  Fail m_Fail = Fail::None;
  Store& m_Store;
};

class CommandTest : public ::testing::Test {
protected:
  // Each test starts from "A=1;B=2;", the state that the literal expectations below are worked out
  // from.
  void SetUp() override {
    g_Log = &m_Log;
    g_Destroyed = 0;
    project.AddModule(&module);
    store.items = {new Item(L"A", 1), new Item(L"B", 2)};
  }
  // Drops the commands while the store, its items and the log still exist, since commands hold
  // pointers to items and a reference to the store.
  void TearDown() override {
    project.GetCommandExecutor().ClearHistory();
    g_Log = nullptr;
  }
  std::unique_ptr<EditCmd> MakeCmd() { return std::make_unique<EditCmd>(&project, store); }

  std::vector<std::string> m_Log;
  Store store;  // declared before the project: commands go first
  QuorraProject project{L"P"};
  LogModule module;
};

// Ownership of the command moves to the executor. The raw pointer taken before the move stays
// usable because a successful command is kept on the history.
TEST_F(CommandTest, ExecutorRunsStepsInOrderAndReadsScriptBeforeDoIt) {
  auto cmd = MakeCmd();
  cmd->m_New = std::make_unique<Item>(L"C", 3);
  EditCmd* raw = cmd.get();
  ASSERT_TRUE(project.ExecuteCommand(std::move(cmd)));
  EXPECT_EQ(m_Log, (std::vector<std::string>{"pre", "script-name", "script-args", "do", "post", "update", "sync"}));
  // The new item was handed away in DoIt, yet the recorded arguments hold it.
  EXPECT_FALSE(raw->m_New);
  ASSERT_EQ(raw->GetRecordedScriptArguments().size(), 2u);
  EXPECT_EQ(raw->GetRecordedScriptArguments()[0].GetScriptText(), AString(L"\"C\""));
  auto lines = project.GetCommandExecutor().GetScriptRecorder().GetTexts();
  ASSERT_EQ(lines.size(), 1u);
  // The unnamed argument is written as its value alone, the named one as the pair "count:=", 0.
  // The count is 0 because m_Edit was left empty.
  EXPECT_EQ(lines[0], AString(L"Items.EditItems(\"C\", \"count:=\", 0)"));
  // Owned by the executor and kept for undo.
  EXPECT_EQ(project.GetCommandExecutor().GetLastCommand(), raw);
  EXPECT_EQ(project.GetCommandExecutor().GetUndoString(), AString(L"Edit Items"));
  EXPECT_TRUE(project.IsModified());
  EXPECT_EQ(g_Destroyed, 0);
}

TEST_F(CommandTest, SnapshotIsTakenOncePerObjectAndOnlyWhileRunning) {
  Item* a = store.items[0];
  struct TwiceCmd : QuorraCommand {
    TwiceCmd(IProject* p, Item* i) : QuorraCommand(p, nullptr), item(i) {}
    bool DoIt() override {
      first = AddObjectToUndo(item);
      item->m_Value = 50;
      second = AddObjectToUndo(item);  // must not replace the first snapshot
      item->m_Value = 60;
      nullRefused = !AddObjectToUndo(nullptr);
      return true;
    }
    Item* item;
    // The flags start at the opposite of the expected results, so the test also fails if DoIt
    // never runs.
    bool first = false, second = true, nullRefused = false;
  };
  auto cmd = std::make_unique<TwiceCmd>(&project, a);
  TwiceCmd* raw = cmd.get();
  ASSERT_TRUE(project.ExecuteCommand(std::move(cmd)));
  EXPECT_TRUE(raw->first);
  EXPECT_FALSE(raw->second);
  EXPECT_TRUE(raw->nullRefused);
  EXPECT_EQ(raw->GetNumSnapshots(), 1u);
  // After the run the command refuses further snapshots.
  EXPECT_FALSE(raw->AddObjectToUndo(store.items[1]));
  ASSERT_TRUE(project.Undo());
  EXPECT_EQ(a->m_Value, 1);  // the state before the first change, not 50
  // Redo has to bring back the state at the end of the run, 60, and not the 50 that the item held
  // when the second snapshot was refused.
  ASSERT_TRUE(project.Redo());
  EXPECT_EQ(a->m_Value, 60);
}

// states[i] holds the store after i commands, with states[0] as the start, so undoing command i
// must give states[i - 1] and redoing it states[i].
TEST_F(CommandTest, UndoAndRedoOfAChainRestoreEveryState) {
  std::vector<std::string> states{store.State()};
  QuorraCommandExecutor& ex = project.GetCommandExecutor();
  // 1: add C (delta). 2: edit A and B (snapshots). 3: edit C, remove B (snapshot + delta).
  auto c1 = MakeCmd();
  c1->m_New = std::make_unique<Item>(L"C", 3);
  // Taken before the command runs, because DoIt empties m_New. The object itself stays the same
  // one, so the third command can edit it through this pointer.
  Item* c = c1->m_New.get();
  ASSERT_TRUE(ex.Execute(std::move(c1)));
  states.push_back(store.State());
  auto c2 = MakeCmd();
  c2->m_Edit = {store.items[0], store.items[1]};
  ASSERT_TRUE(ex.Execute(std::move(c2)));
  states.push_back(store.State());
  auto c3 = MakeCmd();
  c3->m_Edit = {c};
  c3->m_Remove = store.items[1];
  ASSERT_TRUE(ex.Execute(std::move(c3)));
  states.push_back(store.State());
  // A went from 1 to 2 in the second command, and C from 3 to 4 in the third, each gaining an "x".
  // B had become "Bx" with value 3 before the third command took it out.
  EXPECT_EQ(states.back(), "Ax=2;Cx=4;");

  // The second round shows that undo and redo do not use up snapshots and deltas, and that items
  // outside the list survive until they are put back.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (int i = 3; i > 0; --i) {
      ASSERT_TRUE(ex.Undo());
      EXPECT_EQ(store.State(), states[static_cast<size_t>(i - 1)]);
    }
    EXPECT_FALSE(ex.CanUndo());
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE(ex.Redo());
      EXPECT_EQ(store.State(), states[static_cast<size_t>(i)]);
    }
  }
  // A new command after two undos drops the two undone commands.
  ASSERT_TRUE(ex.Undo());
  ASSERT_TRUE(ex.Undo());
  EXPECT_EQ(g_Destroyed, 0);
  // Both undone commands are still alive up to this point and are destroyed when the new one
  // succeeds. The new command has no edits, so the store stays at states[1], and the undo count of
  // 2 is the first command plus this one.
  ASSERT_TRUE(ex.Execute(MakeCmd()));
  EXPECT_EQ(g_Destroyed, 2);
  EXPECT_EQ(ex.GetRedoCount(), 0u);
  EXPECT_EQ(ex.GetUndoCount(), 2u);
  EXPECT_EQ(store.State(), states[1]);
}

// What a module changes during update is saved in the running command, so B goes from 2 to 1002
// and back together with A's edit.
TEST_F(CommandTest, ModulesSeeUndoAndRedoAndTheirUpdateIsUndoneWithTheCommand) {
  Item* b = store.items[1];
  module.m_TouchOnUpdate = b;
  auto cmd = MakeCmd();
  cmd->m_Edit = {store.items[0]};
  ASSERT_TRUE(project.ExecuteCommand(std::move(cmd)));
  EXPECT_EQ(store.State(), "Ax=2;B=1002;");
  // Switched off so that the 1002 expected after redo can come only from the saved state and not
  // from the module adding 1000 again.
  module.m_TouchOnUpdate = nullptr;
  m_Log.clear();
  ASSERT_TRUE(project.Undo());
  EXPECT_EQ(store.State(), "A=1;B=2;");
  ASSERT_TRUE(project.Redo());
  EXPECT_EQ(store.State(), "Ax=2;B=1002;");
  // There is no "update" entry: undo and redo restore the saved states and only ask modules to
  // synchronize.
  EXPECT_EQ(m_Log, (std::vector<std::string>{"sync-undo", "sync-redo"}));
}

// The second record added under number 3 is merged into the first, and AddInfo returns the record
// already held, so both pointers are equal. Types 1 and 2 unite to 3, subtypes 0x10 and 0x4 to
// 0x14, and the ID 5 given twice is listed once.
TEST_F(CommandTest, ChangeRecordsMergeUnderOneNumber) {
  struct InfoCmd : QuorraCommand {
    using QuorraCommand::QuorraCommand;
    bool DoIt() override {
      auto a = std::make_unique<QuorraCommandInfo>(1, 0x10);
      a->AddNewElement(5);
      first = AddInfo(3, std::move(a));
      auto b = std::make_unique<QuorraCommandInfo>(2, 0x4);
      b->AddEditedElement(QuorraCommandInfo::k_AllElements);
      b->AddNewElement(5);
      b->AddNewElement(6);
      merged = AddInfo(3, std::move(b));
      AddInfo(10, std::make_unique<QuorraCommandInfo>());
      return true;
    }
    QuorraCommandInfo* first = nullptr;
    QuorraCommandInfo* merged = nullptr;
  };
  auto cmd = std::make_unique<InfoCmd>(&project, nullptr);
  InfoCmd* raw = cmd.get();
  ASSERT_TRUE(project.ExecuteCommand(std::move(cmd)));
  const QuorraCommandInfo* info = raw->GetInfo(3);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(raw->first, raw->merged);
  EXPECT_EQ(info->GetInfoType(), 3);
  EXPECT_EQ(info->GetInfoSubType(), 0x14);
  EXPECT_EQ(info->GetNewElements(), (std::vector<int>{5, 6}));
  // -2 stands for every element.
  EXPECT_TRUE(info->IsEditedElement(12345));
  EXPECT_FALSE(info->IsDeletedElement(5));
  EXPECT_NE(raw->GetInfo(10), nullptr);
  // A number under which nothing was added gives null, not an empty record.
  EXPECT_EQ(raw->GetInfo(45500), nullptr);
}

// Code 515 is what the executor reports when the command sets none of its own; only the first case
// brings its own code, 540. The texts are compared by fragment, as the framework puts words around
// the cause.
TEST_F(CommandTest, FailingCommandLeavesProjectAsBeforeAndReportsWhy) {
  struct Case {
    Fail fail;
    int code;
    const char* textPart;
  };
  const Case cases[] = {
      {Fail::ReturnFalse, 540, "Setup is busy."},
      {Fail::ReturnFalseNoCode, 515, "command \"Edit Items\" failed"},
      {Fail::Throw, 515, "disk full"},
      {Fail::ThrowInt, 515, "missing or damaged"},
      {Fail::PreDoIt, 515, "failed"},
      {Fail::PostDoIt, 515, "failed"},
  };
  QuorraCommandExecutor& ex = project.GetCommandExecutor();
  ASSERT_TRUE(ex.Execute(MakeCmd()));  // something to keep on the history
  const std::string before = store.State();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fail));
    m_Log.clear();
    auto cmd = MakeCmd();
    // Combines an added, an edited and a removed item, so that the rollback has to use the delta
    // and both snapshots.
    cmd->m_New = std::make_unique<Item>(L"N", 9);
    cmd->m_Edit = {store.items[0]};
    cmd->m_Remove = store.items[1];
    cmd->m_Fail = c.fail;
    EditCmd* raw = cmd.get();
    EXPECT_FALSE(ex.Execute(std::move(cmd)));
    EXPECT_EQ(store.State(), before);
    // The refused command stays readable, with its code and text.
    ASSERT_EQ(ex.GetLastFailedCommand(), raw);
    EXPECT_EQ(raw->GetErrorCode(), c.code);
    EXPECT_NE(raw->GetErrorText().ToUtf8().find(c.textPart), std::string::npos) << raw->GetErrorText();
    EXPECT_EQ(ex.GetLastErrorCode(), c.code);
    EXPECT_EQ(ex.GetLastErrorText(), raw->GetErrorText());
    // Not kept for undo, not recorded, modules not updated.
    EXPECT_EQ(ex.GetUndoCount(), 1u);
    EXPECT_EQ(ex.GetScriptRecorder().GetLines().size(), 1u);
    EXPECT_EQ(std::count(m_Log.begin(), m_Log.end(), "update"), 0);
  }
  // The next command frees the last refused one.
  int destroyed = g_Destroyed;
  ASSERT_TRUE(ex.Execute(MakeCmd()));
  EXPECT_EQ(g_Destroyed, destroyed + 1);
  EXPECT_EQ(ex.GetLastFailedCommand(), nullptr);
}

TEST_F(CommandTest, ModuleThrowingDuringUpdateRefusesTheCommand) {
  module.m_TouchOnUpdate = store.items[1];
  module.m_ThrowOnUpdate = true;
  auto cmd = MakeCmd();
  cmd->m_Edit = {store.items[0]};
  EXPECT_FALSE(project.ExecuteCommand(std::move(cmd)));
  // Two sources of change are undone: the command's edit of A and the 1000 that the module had
  // added to B before it threw.
  EXPECT_EQ(store.State(), "A=1;B=2;");
  EXPECT_EQ(project.GetCommandExecutor().GetLastErrorCode(), 515);
  EXPECT_NE(project.GetCommandExecutor().GetLastErrorText().ToUtf8().find("module broke"), std::string::npos);
}

TEST_F(CommandTest, NonUndoableCommandIsKeptAsLastCommandOnly) {
  struct RunCmd : NonUndoableCommand {
    RunCmd(IProject* p, Item* i) : NonUndoableCommand(p, nullptr), item(i) {}
    bool DoIt() override {
      // Even during its own run such a command gets no snapshot, so it cannot rely on a rollback
      // of the items it changes.
      refused = !AddObjectToUndo(item);
      runId = 42;
      return true;
    }
    AString GetScriptCommand() const override { return L"Solve"; }
    Item* item;
    bool refused = false;
    int runId = -1;
  };
  QuorraCommandExecutor& ex = project.GetCommandExecutor();
  ASSERT_TRUE(ex.Execute(MakeCmd()));
  // Leaves one command waiting for redo, which the command below must not discard.
  ASSERT_TRUE(ex.Undo());
  auto cmd = std::make_unique<RunCmd>(&project, store.items[0]);
  RunCmd* raw = cmd.get();
  ASSERT_TRUE(ex.Execute(std::move(cmd)));
  EXPECT_EQ(ex.GetLastCommand(), raw);
  EXPECT_EQ(raw->runId, 42);  // the caller reads the result after the run
  EXPECT_TRUE(raw->refused);
  EXPECT_EQ(ex.GetUndoCount(), 0u);
  EXPECT_EQ(ex.GetRedoCount(), 1u);  // a command without undo does not drop redo
  // RunCmd gives the base class no third argument, so the line has no part before a dot; without
  // arguments the brackets stay empty.
  EXPECT_EQ(ex.GetScriptRecorder().GetTexts().back(), AString(L"Solve()"));
}

TEST_F(CommandTest, CommandCannotRunInsideAnother) {
  struct Outer : QuorraCommand {
    Outer(IProject* p, Store& s) : QuorraCommand(p, nullptr), store(s) {}
    bool DoIt() override {
      // The inner call is refused by its return value alone. The outer command goes on and
      // succeeds, so the single undo entry is the outer one.
      innerOk = GetProject()->ExecuteCommand(std::make_unique<EditCmd>(GetProject(), store));
      return true;
    }
    Store& store;
    bool innerOk = true;
  };
  auto cmd = std::make_unique<Outer>(&project, store);
  Outer* raw = cmd.get();
  EXPECT_TRUE(project.ExecuteCommand(std::move(cmd)));
  EXPECT_FALSE(raw->innerOk);
  EXPECT_EQ(project.GetCommandExecutor().GetUndoCount(), 1u);
}

TEST_F(CommandTest, DeltaAddedOnlyWhenUnique) {
  struct SameDelta : QuorraDeltaState {
    // Compares the type only: a successful cast is a non-null pointer, which counts as true. The
    // second delta is therefore a duplicate of the first and is dropped.
    bool IsEquivalent(const QuorraDeltaState& o) const override { return dynamic_cast<const SameDelta*>(&o); }
  };
  struct DeltaCmd : QuorraCommand {
    using QuorraCommand::QuorraCommand;
    bool DoIt() override {
      a = AddDeltaStateIfUnique(std::make_unique<SameDelta>());
      b = AddDeltaStateIfUnique(std::make_unique<SameDelta>());
      return true;
    }
    bool a = false, b = true;
  };
  auto cmd = std::make_unique<DeltaCmd>(&project, nullptr);
  DeltaCmd* raw = cmd.get();
  ASSERT_TRUE(project.ExecuteCommand(std::move(cmd)));
  EXPECT_TRUE(raw->a);
  EXPECT_FALSE(raw->b);
  EXPECT_EQ(raw->GetNumDeltaStates(), 1u);
}

TEST(QuorraCommandExecutor, NothingToUndoOrRedoIsAnError) {
  QuorraCommandExecutor ex;
  EXPECT_FALSE(ex.Undo());
  EXPECT_EQ(ex.GetLastErrorCode(), 515);
  EXPECT_FALSE(ex.Redo());
  // A null command is refused with false rather than being dereferenced.
  EXPECT_FALSE(ex.Execute(std::unique_ptr<QuorraCommand>()));
}

}  // namespace
