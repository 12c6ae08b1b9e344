/*
 * Checks both commands by running them through a real QuorraCommandExecutor and then looking at
 * what they left behind: script lines, the attached info record, and undo and redo. The instance
 * is a stub, since the commands only pass its project and editor along.
 */
#include "kessel/design/ClearLinkedDataCommand.h"

#include <gtest/gtest.h>

#include "host/appframe/DesignInstance.h"
#include "host/linkbridge/DataLinkCmdInfo.h"
#include "host/plinth/Assert.h"
#include "host/viewkit/CommandExecutor.h"

namespace {

// Only the project and the design editor instance matter to the command.
struct BareInstance : IDesignInstance {
  // Made-up, distinct addresses that are only compared and must never be dereferenced. Being
  // different, they would show a mix-up of project and editor.
  IProject* project = reinterpret_cast<IProject*>(0x10);
  IDesignEditorInstance* editor = reinterpret_cast<IDesignEditorInstance*>(0x20);
  IProject* GetIProject() const override { return project; }
  IDesignEditorInstance* GetIDesignEditorInstance() const override { return editor; }
  AString GetName() const override { return L"EMDesign1"; }
  IDesign* GetIDesign() const override { return nullptr; }
  IDesktop* GetIDesktop() const override { return nullptr; }
  bool GetInstanceVariableValues(VariableValues&, bool) const override { return false; }
  AString GetCurrentVariationKey() const override { return AString(); }
  AString GetInstanceBlockName() const override { return L"EMDesign1"; }
};

TEST(ClearLinkedDataCommand, RecordsItsScriptLineAndMarksAllLinkedDataEdited) {
  BareInstance instance;
  auto cmd = std::make_unique<ClearLinkedDataCommand>(&instance);
  EXPECT_EQ(cmd->GetProject(), instance.project);
  EXPECT_EQ(cmd->GetDesignEditorInstance(), instance.editor);
  EXPECT_EQ(cmd->GetUndoString(), AString(L"Clear Linked Data"));
  EXPECT_TRUE(cmd->IsUndoable());
  // A copy carries the context and the undo text.
  ClearLinkedDataCommand copy(*cmd);
  // The copy is made before the command runs, so this covers the context and text set by the
  // constructor.
  EXPECT_EQ(copy.GetUndoString(), cmd->GetUndoString());
  EXPECT_EQ(copy.GetProject(), instance.project);

  QuorraCommandExecutor ex;
  // Taken before the move, because cmd is empty afterwards and the info record is still to be read
  // from the command.
  ClearLinkedDataCommand* raw = cmd.get();
  ASSERT_TRUE(ex.Execute(std::move(cmd)));
  const std::vector<ScriptLine>& lines = ex.GetScriptRecorder().GetLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].command, AString(L"ClearLinkedData"));
  EXPECT_TRUE(lines[0].args.empty());
  const auto* info = dynamic_cast<const DataLinkCmdInfo*>(raw->GetInfo(45500));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetInfoType(), 1);
  EXPECT_EQ(info->GetInfoSubType(), 4);
  EXPECT_EQ(info->GetEditedElements(), (std::vector<int>{QuorraCommandInfo::k_AllElements}));
  // An arbitrary id that was never added; it matches only because k_AllElements stands for every
  // element.
  EXPECT_TRUE(info->IsEditedElement(12345));  // every element
  EXPECT_EQ(ex.GetUndoString(), AString(L"Clear Linked Data"));
  EXPECT_TRUE(ex.Undo());
  EXPECT_TRUE(ex.Redo());

  // Must exist before the orphan is constructed, so that it catches the assertion raised in the
  // constructor.
  AssertRecorder asserts;
  ClearLinkedDataCommand orphan(static_cast<const IDesignInstance*>(nullptr));
  EXPECT_TRUE(asserts.Has("instance"));
  EXPECT_EQ(orphan.GetProject(), nullptr);
}

TEST(DesignLevelCommandForProjectEdit, CarriesAnEditAndIsNeverScripted) {
  QuorraCommandExecutor ex;
  auto cmd = std::make_unique<DesignLevelCommandForProjectEdit>(nullptr, nullptr, nullptr);
  EXPECT_TRUE(cmd->IsUndoable());
  EXPECT_TRUE(cmd->ModifiesProject());
  cmd->SetProjectEditSetting(1);
  EXPECT_EQ(cmd->GetProjectEditSetting(), 1);
  EXPECT_EQ(cmd->GetUndoManager(), nullptr);
  std::vector<ScriptArgInfo> args;
  cmd->GetScriptArguments(args);
  EXPECT_TRUE(args.empty());
  ASSERT_TRUE(ex.Execute(std::move(cmd)));
  // The command did run, but its empty script command keeps it out of the recorder.
  EXPECT_TRUE(ex.GetScriptRecorder().GetLines().empty());
}

}  // namespace
