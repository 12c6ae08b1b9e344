// CModalDriver: the user for modal dialogs, in tests and the demo.
//
// A driver holds a script of answers, consumed in order: each modal dialog,
// property sheet, message box, file dialog or material pick that opens takes
// the next answer, which must be for it. A dialog answer is an action on the
// open dialog (fill controls, press buttons); it must end the dialog. Modal
// dialogs opened from inside an action (nested modals) take the answers that
// follow, in the order they open.
//
//   CModalDriver driver;                          // installed until destroyed
//   driver.OnDialog(18011, [](CDialog& d) {
//     d.UserType(5081, L"Port*");
//     d.UserClick(IDOK);
//   });
//   driver.AnswerMessageBox(IDYES, L"Delete");    // the next box, its text must contain "Delete"
//   ... code that shows the dialog and then asks ...
//   EXPECT_TRUE(driver.Verify());                 // every answer used, nothing failed
//
// Failures never wait: a modal with no answer left, or an answer for another
// dialog, fails at once naming the dialog, and DoModal answers -1. Failures go
// to the failure handler (tests install one that fails the test; see
// host/testing/ScopedModalDriver.h) and are kept for Verify. Message boxes with
// only an OK button may go unscripted (they are answered OK and recorded);
// boxes that ask a question need an answer. Questions put with AskUser on a
// message manager without its own handler are answered from the same script
// (as message boxes) while a driver is installed.
#pragma once

#include <functional>
#include <vector>

#include "host/plinth/AString.h"

class CDialog;
class CPropertySheet;
class QuorraMessage;

class CModalDriver {
public:
  using DialogAction = std::function<void(CDialog&)>;
  using SheetAction = std::function<void(CPropertySheet&)>;
  using FailureHandler = std::function<void(const AString&)>;

  // Installs this driver (the previous one comes back when it goes); while
  // installed it answers AskUser of every message manager without a handler
  // of its own.
  CModalDriver();
  ~CModalDriver();
  CModalDriver(const CModalDriver&) = delete;
  CModalDriver& operator=(const CModalDriver&) = delete;

  // The installed driver, or null.
  static CModalDriver* GetCurrent();

  // ---- The script (each answers the driver, to chain) ----
  // The next modal must be a dialog on this template; the action must end it.
  CModalDriver& OnDialog(unsigned templateID, DialogAction action);
  // Ends the next dialog (on this template) at once: IDOK presses OK (OnOK
  // runs and must close it), anything else ends it with that result.
  CModalDriver& AnswerDialog(unsigned templateID, int result);
  // The next modal must be a property sheet; the action presses its buttons.
  CModalDriver& OnSheet(SheetAction action);
  // The next message box is answered `answer`; a non-empty `textPart` must
  // occur in its text.
  CModalDriver& AnswerMessageBox(int answer, const AString& textPart = AString());
  // The next file dialog: a path chooses it (IDOK); an empty path cancels.
  // With a filter index (1-based) the user switches to that filter first;
  // 0 leaves the filter the dialog started with.
  CModalDriver& ChooseFile(const AString& path, int filterIndex = 0);
  // The next material pick: a name picks it; an empty name cancels.
  CModalDriver& PickMaterial(const AString& name);

  // ---- Checks ----
  // Every failure so far (in order).
  const std::vector<AString>& GetFailures() const { return m_Failures; }
  // What the script still holds, described ("dialog 18011", "message box").
  std::vector<AString> GetUnusedAnswers() const;
  // True when every answer was used and nothing failed; otherwise the report
  // (one line per problem) goes to `report`.
  bool Verify(AString* report = nullptr) const;
  // What was shown, in order: "dialog ...: 1", "message box \"...\": 6".
  const std::vector<AString>& GetLog() const { return m_Log; }
  // Receives every failure as it happens (default: standard error).
  FailureHandler SetFailureHandler(FailureHandler handler);

  // ---- Called by the UI layer ----
  // Runs the answer for an open modal dialog; false when there was none (the
  // failure is reported; the caller ends the dialog with -1).
  bool RunDialog(CDialog& dialog);
  bool RunSheet(CPropertySheet& sheet);
  // The answer to a message box (`type` as AfxMessageBox).
  int AnswerBox(const AString& text, unsigned type);
  // A file dialog / material pick: IDOK with the path or name, IDCANCEL, or
  // -1 when the script had no answer for it (reported).
  int AnswerFile(const AString& what, AString& path);
  // The same, also answering the filter the user ended on (`filterIndex`
  // keeps the starting one unless the answer chose another).
  int AnswerFile(const AString& what, AString& path, int& filterIndex);
  int AnswerMaterial(const AString& current, AString& picked);
  void Fail(const AString& what);

private:
  enum class Kind { Dialog, Sheet, Box, File, Material };
  struct Answer {
    explicit Answer(Kind k) : kind(k) {}
    Kind kind;
    unsigned templateID = 0;
    DialogAction dialogAction;
    SheetAction sheetAction;
    int result = 0;
    AString text;
    int filterIndex = 0;
  };
  // The next answer when it is of `kind`; else reports what was expected.
  bool Next(Kind kind, const AString& what, Answer& out);
  static AString DescribeAnswer(const Answer& a);

  CModalDriver* m_Previous = nullptr;
  std::function<int(const QuorraMessage&, const AString&, unsigned)> m_PreviousAskUser;
  std::vector<Answer> m_Script;
  size_t m_NextAnswer = 0;
  std::vector<AString> m_Failures;
  std::vector<AString> m_Log;
  FailureHandler m_OnFailure;
};

// A file dialog: the driver chooses (ChooseFile). Open or save, with a filter
// ("Layer Map (*.map)|*.map||") and a default extension.
class CFileDialog {
public:
  CFileDialog(bool openFileDialog, const AString& defaultExt = AString(), const AString& fileName = AString(),
              unsigned flags = 0, const AString& filter = AString(), void* parent = nullptr);
  // IDOK with a path, IDCANCEL; -1 when no driver answered.
  int DoModal();
  AString GetPathName() const { return m_Path; }
  // The name with its extension; the extension; the name without it.
  AString GetFileName() const;
  AString GetFileExt() const;
  AString GetFileTitle() const;
  bool IsOpenDialog() const { return m_Open; }
  const AString& GetFilter() const { return m_Filter; }
  const AString& GetDefaultExt() const { return m_DefExt; }
  // The title bar's text (empty: the platform's "Open" / "Save As").
  void SetTitle(const AString& title) { m_Title = title; }
  const AString& GetTitle() const { return m_Title; }
  // The filter shown (1-based position in the filter text; 0: the first).
  // Set before DoModal for the filter shown first; after OK it is the filter
  // the user ended on.
  void SetFilterIndex(int index) { m_FilterIndex = index < 0 ? 0 : index; }
  int GetFilterIndex() const { return m_FilterIndex; }

private:
  bool m_Open;
  AString m_DefExt;
  AString m_Path;
  AString m_Filter;
  AString m_Title;
  int m_FilterIndex = 0;
};

// Lets the user pick a material (the driver answers): IDOK with the picked
// name, IDCANCEL, or -1 without a driver.
int RunMaterialPicker(const AString& current, AString& picked);
