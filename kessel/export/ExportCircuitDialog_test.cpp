/*
 * Drives the export dialog as a user would, through a scripted modal driver, and checks its
 * fields, messages, focus, files and undo count. SpiceDialog is a small product whose command
 * writes a two-line circuit, and the fixture gives it a project in a temporary folder with one
 * design and three solutions. A test registers what happens inside the dialog first and then calls
 * DoModal, which runs that script; checks after it look at what remains. The counter
 * g_LiveCommands shows whether commands that were not run have been destroyed.
 */
#include "kessel/export/ExportCircuitDialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/testing/ScopedModalDriver.h"
#include "host/viewkit/QuorraCommand.h"
#include "host/viewkit/ScriptArgInfo.h"
#include "host/viewkit/ScriptRecorder.h"
#include "kessel/design/testing/DesignTestSupport.h"
#include "kessel/export/ExportCircuitHelper.h"

using namespace designtest;

namespace {

namespace fs = std::filesystem;

// Validity and default name are checked independently. " a1 " is valid as typed, yet its default
// is "Ckt_a1_", as the blanks turn into underscores and the prefix is put in front. "_x9" and
// "Ab_9" come back unchanged.
TEST(CExportCircuitHelper, ModelNames) {
  struct Case {
    const wchar_t* name;
    bool valid;
    const wchar_t* defaultName;
  };
  const Case cases[] = {
      {L"2port", false, L"Ckt_2port"},  {L"-in", false, L"Ckt_in"},   {L"my ckt.txt", false, L"my_ckt_txt"},
      {L"1abc", false, L"Ckt_1abc"},    {L"a-b", false, L"a_b"},      {L"_x9", true, L"_x9"},
      {L" a1 ", true, L"Ckt_a1_"},      {L"   ", false, L"Ckt___"},   {L"Ab_9", true, L"Ab_9"},
      {L"\u00e9t\u00e9", false, L"Ckt_t_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.name).ToUtf8());
    QuorraMessage why;
    EXPECT_EQ(CExportCircuitHelper::IsModelNameValid(c.name, why), c.valid);
    if (!c.valid) {
      EXPECT_EQ(why.GetLibrary(), 30000);
      EXPECT_EQ(why.GetNumber(), 159);
    }
    EXPECT_EQ(CExportCircuitHelper::GetDefaultModelName(c.name), AString(c.defaultName));
  }
  // No base name is a caller's fault, reported, with the fallback name.
  AssertRecorder rec;
  EXPECT_EQ(CExportCircuitHelper::GetDefaultModelName(AString()), L"exportckt");
  // The recorder must exist before the call with the empty name, since it is what collects the
  // failed condition.
  EXPECT_EQ(rec.Conditions(), std::vector<std::string>{"0"});
}

// A command that writes the circuit file the dialog names.
class WriteCircuitCmd : public QuorraCommand {
public:
  WriteCircuitCmd(IProject* p, AString file, AString model)
      : QuorraCommand(p, nullptr, AString(L"Circuits")), m_File(std::move(file)), m_Model(std::move(model)) {}
  bool DoIt() override {
    // Opening the stream truncates an existing file, so an unwanted run would be visible as lost
    // content. The overwrite tests depend on this.
    std::ofstream(m_File.ToUtf8()) << Text();
    return true;
  }
  // Used by both DoIt and the preview, so the text shown and the text written agree.
  std::string Text() const { return ".subckt " + m_Model.ToUtf8() + "\n.ends\n"; }
  AString GetUndoString() const override { return L"Export Circuit"; }
  AString GetScriptCommand() const override { return L"ExportCircuit"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& a) const override { a.emplace_back(m_File, L""); }
  AString m_File, m_Model;
};

// Commands made by SpiceDialog and not yet destroyed. It goes up in CreateExportCommand and down
// in the CountedCmd destructor, so a command that is dropped brings it back to its earlier value.
int g_LiveCommands = 0;
class CountedCmd : public WriteCircuitCmd {
public:
  using WriteCircuitCmd::WriteCircuitCmd;
  ~CountedCmd() override { --g_LiveCommands; }
};

class SpiceDialog : public ExportCircuitDialog {
public:
  SpiceDialog(IDesignInstance* i, bool canExport, const AString& setup) : ExportCircuitDialog(i, canExport, setup, nullptr) {
    // The panel must exist as a child before OnInitDialog asks for it, so it is created here. Its
    // height of 100 differs from the template frame's 124, which makes the dialog adjust its
    // layout.
    m_Panel.Create(this, 7000, WS_VISIBLE, CRect{0, 0, 240, 100});
  }
  CWnd* GetCircuitSetupWindow() override { return &m_Panel; }
  std::unique_ptr<QuorraCommand> CreateExportCommand(const VariableValues&) override {
    ++commandsMade;
    ++g_LiveCommands;
    // Takes the names from the dialog when the command is made, after the checks have read the
    // controls; the model name arrives trimmed.
    return std::make_unique<CountedCmd>(GetIDI()->GetIProject(), GetFileName(), GetModelName());
  }
  int GetDefaultFileType() override { return k_FileTypeSpiceSp; }
  int GetFileTypeGroup() override { return k_FileGroupSpice; }
  bool WriteCircuitPreview(QuorraCommand* cmd, io::CToken_ostring& out, int) override {
    // The cast holds because the dialog passes back the command that CreateExportCommand made, and
    // that is a WriteCircuitCmd.
    out << static_cast<WriteCircuitCmd*>(cmd)->Text().c_str();
    return true;
  }
  CWnd m_Panel;
  int commandsMade = 0;
};

// Shared set-up for the dialog tests. Members are destroyed in reverse order, so the project goes
// before the factory that created its design.
class ExportCircuitTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(dir);
    project.SetDirectory(AString(dir.string()));
    design = static_cast<TestDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
    inst = static_cast<TestInstance*>(design->AddInstance(design->CreateDesignInstance(L"D")));
    // The sweep is there to be filtered out: only the two LastAdaptive entries should reach the
    // combo.
    design->GetSolutionManager()->AddSolution(L"Setup1 : Sweep", 26, 1);
    design->GetSolutionManager()->AddSolution(L"Setup1 : LastAdaptive", 26, 1);
    design->GetSolutionManager()->AddSolution(L"Setup2 : LastAdaptive", 26, 2);
    // The count is global to the process, so it is reset before each test.
    g_LiveCommands = 0;
  }
  void TearDown() override { fs::remove_all(dir); }
  const std::vector<QuorraMessageManager::Question>& Questions() {
    // The list belongs to the global desktop and not to the fixture, so tests look at its last
    // entry or compare its size with an earlier one.
    return GetGlobalIDesktop()->GetMessageManager()->GetQuestions();
  }
  size_t UndoCount() { return project.GetCommandExecutor().GetUndoCount(); }
  // The process id keeps test processes running at the same time out of each other's folder, which
  // TearDown deletes.
  fs::path dir = fs::temp_directory_path() / ("kessel-ckt-" + std::to_string(::getpid()));
  TestFactory factory;
  QuorraProject project{L"board"};
  TestDesign* design = nullptr;
  TestInstance* inst = nullptr;
};

TEST_F(ExportCircuitTest, OpensWithFileModelSolutionAndPanel) {
  ScopedModalDriver driver;
  driver.OnDialog(18008, [&](CDialog& d) {
    EXPECT_EQ(d.GetDlgItemText(ExportCircuitDialog::IDC_FILE_NAME), AString((dir / "board.sp").string()));
    EXPECT_EQ(d.GetDlgItemText(ExportCircuitDialog::IDC_MODEL_NAME), L"board");
    auto* combo = static_cast<CComboBox*>(d.GetDlgItem(ExportCircuitDialog::IDC_SOLUTION));
    ASSERT_EQ(combo->GetCount(), 2);
    AString shown;
    combo->GetLBText(combo->GetCurSel(), shown);
    // Setup2 is the second entry, so this shows that the remembered setup was selected and not
    // simply the first item.
    EXPECT_EQ(shown, L"Setup2 : LastAdaptive");
    // The 240 x 100 panel replaces the 240 x 124 frame: everything moves up 24.
    CRect r;
    d.GetDlgItem(IDOK)->GetWindowRect(&r);
    EXPECT_EQ(r.top, 265 - 24);
    d.GetDlgItem(7000)->GetWindowRect(&r);
    // The panel sits at the frame's corner (7, 7) with its own size: 7 + 240 = 247 and 7 + 100 =
    // 107.
    EXPECT_EQ(r, (CRect{7, 7, 247, 107}));
    d.UserClick(IDOK);
  });
  SpiceDialog dlg(inst, true, L"Setup2");
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetFilterIndex(), 1);
  // OK closes the dialog without exporting; commands are made by the Export and Preview buttons.
  EXPECT_EQ(dlg.commandsMade, 0);
}

// "..." beside the file name: a file dialog titled "Choose File:" that starts
// on the filter last chosen (else the one of the file's extension), and
// remembers the filter the user ended on.
TEST_F(ExportCircuitTest, BrowseStartsOnTheChosenFilterAndKeepsTheOneEndedOn) {
  const AString other((dir / "other.cir").string());
  ScopedModalDriver driver;
  driver.OnDialog(18008, [&](CDialog& d) {
    struct Step {
      const char* what;
      AString path;       // empty: cancelled
      int switchTo;       // 0: the user leaves the filter shown
      const char* shows;  // the filter the dialog started on
      AString fileAfter;
      int indexAfter;
    };
    // The steps run in one open dialog, so each starts from the filter the one before left. The
    // second ends on a ".sp" file but still starts on and keeps filter 2, as a filter already
    // chosen takes precedence over the extension. The third switches to filter 1 and cancels,
    // which must leave both name and index alone.
    const Step steps[] = {
        {"the default type's filter", other, 2, "showing 1", other, 2},
        {"the filter chosen last", AString((dir / "third.sp").string()), 0, "showing 2",
         AString((dir / "third.sp").string()), 2},
        {"cancelled", AString(), 1, "showing 2", AString((dir / "third.sp").string()), 2},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      driver.ChooseFile(s.path, s.switchTo);
      d.UserClick(ExportCircuitDialog::IDC_BROWSE);
      // The latest log entry is the file dialog that this click has just opened and closed.
      const std::string shown = driver.GetLog().back().ToUtf8();
      EXPECT_NE(shown.find("open file dialog \"Choose File:\""), std::string::npos) << shown;
      EXPECT_NE(shown.find(s.shows), std::string::npos) << shown;
      EXPECT_EQ(d.GetDlgItemText(ExportCircuitDialog::IDC_FILE_NAME), s.fileAfter);
      EXPECT_EQ(static_cast<ExportCircuitDialog&>(d).GetFilterIndex(), s.indexAfter);
    }
    d.UserClick(IDOK);
  });
  SpiceDialog dlg(inst, true, L"Setup2");
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetFileName(), AString((dir / "third.sp").string()));
}

// A product whose default type is not among its circuit types starts with no
// filter; the file's extension then picks the filter shown first.
TEST_F(ExportCircuitTest, BrowseWithoutAFilterStartsOnTheFilesExtension) {
  // The project type is not in the circuit group, so InitFileName finds no position and leaves the
  // index at 0.
  class CircuitDialog : public SpiceDialog {
  public:
    using SpiceDialog::SpiceDialog;
    int GetDefaultFileType() override { return k_FileTypeProject; }
    int GetFileTypeGroup() override { return k_FileGroupCircuit; }
  };
  ScopedModalDriver driver;
  driver.OnDialog(18008, [&](CDialog& d) {
    EXPECT_EQ(static_cast<ExportCircuitDialog&>(d).GetFilterIndex(), 0);
    // The capital extension checks that the filter is matched without regard to case.
    d.UserType(ExportCircuitDialog::IDC_FILE_NAME, AString((dir / "models.LIB").string()));
    driver.ChooseFile(AString((dir / "models.lib").string()));
    d.UserClick(ExportCircuitDialog::IDC_BROWSE);
    const std::string shown = driver.GetLog().back().ToUtf8();
    EXPECT_NE(shown.find("showing 3"), std::string::npos) << shown;  // .sp, .cir, .lib, ...
    // The user did not switch filters, so the index read back is the 3 that the extension
    // selected, now kept as the chosen one.
    EXPECT_EQ(static_cast<ExportCircuitDialog&>(d).GetFilterIndex(), 3);
    d.UserClick(IDCANCEL);
  });
  CircuitDialog dlg(inst, true, L"Setup2");
  dlg.DoModal();
}

// The variation button is off as well, because the variation is not even read when export is not
// allowed. The model name stays editable, and the combo is empty since it was not filled.
TEST_F(ExportCircuitTest, CannotExportDisablesTheExportControls) {
  ScopedModalDriver driver;
  driver.OnDialog(18008, [&](CDialog& d) {
    for (int id : {ExportCircuitDialog::IDC_FILE_NAME, ExportCircuitDialog::IDC_EXPORT_BUTTON,
                   ExportCircuitDialog::IDC_PREVIEW, ExportCircuitDialog::IDC_SOLUTION,
                   ExportCircuitDialog::IDC_VARIATION_BUTTON})
      EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_TRUE(d.GetDlgItem(ExportCircuitDialog::IDC_MODEL_NAME)->IsWindowEnabled());
    EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(ExportCircuitDialog::IDC_SOLUTION))->GetCount(), 0);
    d.UserClick(IDCANCEL);
  });
  SpiceDialog dlg(inst, false, L"Setup1");
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(ExportCircuitTest, RefusalsShowTheirMessageAndFocus) {
  std::ofstream(dir / "plain") << "x";
  struct Case {
    const char* what;
    std::wstring file;
    const wchar_t* model;
    int library, number;
    int focus;
  };
  // Ordered as the checks run: model name, empty file name, folder, file type. The file cases use
  // the valid model "ok", as a bad one would stop the check before the file name is reached.
  // ".lib" is refused because it is not among the types of this product's group.
  const Case cases[] = {
      {"model name", (dir / "a.sp").wstring(), L"1abc", 30000, 159, ExportCircuitDialog::IDC_MODEL_NAME},
      {"blank model name", (dir / "a.sp").wstring(), L"  ", 30000, 159, ExportCircuitDialog::IDC_MODEL_NAME},
      {"empty file name", L"", L"ok", 5, 10192, ExportCircuitDialog::IDC_FILE_NAME},
      {"missing folder", (dir / "none" / "a.sp").wstring(), L"ok", 0, 24670, ExportCircuitDialog::IDC_FILE_NAME},
      {"file type", (dir / "a.lib").wstring(), L"ok", 0, 24671, ExportCircuitDialog::IDC_FILE_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetGlobalIDesktop()->GetMessageManager()->SetAskUserHandler(nullptr);
    // Taken before the dialog opens, so the check below counts the questions of this case alone.
    const size_t before = Questions().size();
    ScopedModalDriver driver;
    driver.OnDialog(18008, [&](CDialog& d) {
      d.UserType(ExportCircuitDialog::IDC_FILE_NAME, AString(c.file));
      d.UserType(ExportCircuitDialog::IDC_MODEL_NAME, c.model);
      driver.AnswerMessageBox(IDOK);
      d.UserClick(ExportCircuitDialog::IDC_EXPORT_BUTTON);
      // Looked at while the dialog is still open, right after the refusal, because the focus is
      // what Validate sets on its way out.
      EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(c.focus));
      d.UserClick(IDCANCEL);
    });
    SpiceDialog dlg(inst, true, L"Setup1");
    dlg.DoModal();
    // Exactly one more question: a refusal ends the checks, so a second message would mean that a
    // later step still ran.
    ASSERT_EQ(Questions().size(), before + 1);
    const auto& q = Questions().back();
    EXPECT_EQ(q.message.GetLibrary(), c.library);
    EXPECT_EQ(q.message.GetNumber(), c.number);
    EXPECT_EQ(q.style, MB_ICONWARNING);
    // The checks come before the command is built, so a refusal leaves neither a command nor an
    // undo step.
    EXPECT_EQ(dlg.commandsMade, 0);
    EXPECT_EQ(UndoCount(), 0u);
  }
}

TEST_F(ExportCircuitTest, ExportRunsTheCommandThroughTheDesignAndOverwriteNoWritesNothing) {
  const fs::path file = dir / "out.sp";
  {
    ScopedModalDriver driver;
    driver.OnDialog(18008, [&](CDialog& d) {
      d.UserType(ExportCircuitDialog::IDC_FILE_NAME, AString(file.string()));
      // The blanks pass the name check and are removed by GetModelName, hence ".subckt amp1" in
      // the file.
      d.UserType(ExportCircuitDialog::IDC_MODEL_NAME, L" amp1 ");
      // One answer is enough for this run: the file does not exist yet, so the overwrite question
      // is skipped and the closing note is the only message.
      driver.AnswerMessageBox(IDOK, AString());  // the "exported" note
      d.UserClick(ExportCircuitDialog::IDC_EXPORT_BUTTON);
      d.UserClick(IDOK);
    });
    SpiceDialog dlg(inst, true, L"Setup1");
    ASSERT_EQ(dlg.DoModal(), IDOK);
  }
  std::ifstream in(file);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, ".subckt amp1");
  EXPECT_EQ(Questions().back().message.GetNumber(), 10191);
  const auto& lines = project.GetCommandExecutor().GetScriptRecorder().GetLines();
  ASSERT_FALSE(lines.empty());
  // Shows that the command went through the design's executor, which records it, and was not
  // called directly.
  EXPECT_EQ(lines.back().command, L"ExportCircuit");
  // Baselines for the second run, which must change neither number.
  const size_t undo = UndoCount();
  const int live = g_LiveCommands;  // the executor keeps the first for undo
  // The file exists now: No deletes the command and writes nothing.
  std::ofstream(file) << "old";
  {
    ScopedModalDriver driver;
    driver.OnDialog(18008, [&](CDialog& d) {
      d.UserType(ExportCircuitDialog::IDC_FILE_NAME, AString(file.string()));
      driver.AnswerMessageBox(IDNO);
      d.UserClick(ExportCircuitDialog::IDC_EXPORT_BUTTON);
      d.UserClick(IDCANCEL);
    });
    SpiceDialog dlg(inst, true, L"Setup1");
    dlg.DoModal();
    // The command is built before the overwrite question is asked, so one exists even though the
    // answer is No. The live count below shows that it was destroyed again.
    EXPECT_EQ(dlg.commandsMade, 1);
  }
  EXPECT_EQ(g_LiveCommands, live);
  EXPECT_EQ(Questions().back().message.GetNumber(), 24578);
  EXPECT_EQ(Questions().back().style, MB_YESNO);
  EXPECT_EQ(UndoCount(), undo);
  // A new stream is needed to read the file from its start; the marker must still be there.
  std::ifstream again(file);
  std::getline(again, first);
  EXPECT_EQ(first, "old");
}

TEST_F(ExportCircuitTest, PreviewCloseWritesNothingAndExportAsksLikeTheButton) {
  const fs::path file = dir / "p.sp";
  ScopedModalDriver driver;
  driver.OnDialog(18008, [&](CDialog& d) {
    d.UserType(ExportCircuitDialog::IDC_FILE_NAME, AString(file.string()));
    d.UserType(ExportCircuitDialog::IDC_MODEL_NAME, L"p1");
    driver.OnDialog(18006, [](CDialog& p) {
      // The command's text has bare line feeds; the preview has turned both into carriage return
      // and line feed.
      EXPECT_EQ(static_cast<CircuitPreviewDialog&>(p).GetText(), L".subckt p1\r\n.ends\r\n");
      EXPECT_NE(p.GetDlgItemText(CircuitPreviewDialog::IDC_TEXT).str().find(L".ends"), std::wstring::npos);
      p.UserClick(IDCANCEL);
    });
    d.UserClick(ExportCircuitDialog::IDC_PREVIEW);
    EXPECT_FALSE(fs::exists(file));
    // The preview's command is gone once the click handler has returned, although the dialog
    // itself is still open.
    EXPECT_EQ(g_LiveCommands, 0);
    // Creates the file so that the next preview, accepted with OK, runs into the overwrite
    // question.
    std::ofstream(file) << "old";
    // Accepting the preview leads to the same RunExport as the Export button, so the No that
    // follows must cancel this run as well.
    driver.AnswerDialog(18006, IDOK);
    driver.AnswerMessageBox(IDNO);
    d.UserClick(ExportCircuitDialog::IDC_PREVIEW);
    d.UserClick(IDCANCEL);
  });
  SpiceDialog dlg(inst, true, L"Setup1");
  dlg.DoModal();
  // Counts both previews: the one closed and the one accepted but declined at the overwrite
  // question.
  EXPECT_EQ(g_LiveCommands, 0);
  EXPECT_EQ(Questions().back().message.GetNumber(), 24578);
  EXPECT_EQ(UndoCount(), 0u);
  std::ifstream in(file);
  std::string text;
  in >> text;
  // Had the export run, the first word in the file would be ".subckt".
  EXPECT_EQ(text, "old");
}

}  // namespace
