/*
 * Plays the user's part when modal UI opens, by handing out scripted answers in order. Dialogs,
 * sheets, file dialogs and material picks take theirs through Next, which checks the kind; message
 * boxes have their own path because some may go unscripted. CFileDialog and RunMaterialPicker find
 * the driver through one shared current pointer, and each driver remembers the one before it, so
 * drivers nest. Problems are collected as text for Verify, next to a log of what was shown.
 */
#include "host/mfc/ModalDriver.h"

#include <cstdio>

#include "host/mfc/Dialog.h"
#include "host/mfc/PropertySheet.h"
#include "host/plinth/MessageManager.h"

namespace {
CModalDriver*& Current() {
  static CModalDriver* s_Current = nullptr;
  return s_Current;
}
}  // namespace

CModalDriver::CModalDriver() : m_Previous(Current()) {
  Current() = this;
  // The handler captures this driver's address, so it must not stay installed after the driver is
  // gone; the destructor puts the earlier one back.
  m_PreviousAskUser = QuorraMessageManager::SetDefaultAskUserHandler(
      [this](const QuorraMessage&, const AString& text, unsigned style) { return AnswerBox(text, style); });
}

// Nested drivers must go in reverse order of their construction, as scoped objects do, because
// each puts back the handler and driver it found.
CModalDriver::~CModalDriver() {
  QuorraMessageManager::SetDefaultAskUserHandler(std::move(m_PreviousAskUser));
  if (Current() == this) Current() = m_Previous;
  for (const AString& unused : GetUnusedAnswers())
    std::fprintf(stderr, "modal driver: answer never used: %s\n", unused.ToUtf8().c_str());
}

CModalDriver* CModalDriver::GetCurrent() { return Current(); }

CModalDriver& CModalDriver::OnDialog(unsigned templateID, DialogAction action) {
  Answer a(Kind::Dialog);
  a.templateID = templateID;
  a.dialogAction = std::move(action);
  m_Script.push_back(std::move(a));
  return *this;
}

CModalDriver& CModalDriver::AnswerDialog(unsigned templateID, int result) {
  // IDOK and IDCANCEL go through OnOK and OnCancel, so the dialog's own code for them runs; other
  // results skip both and end the dialog directly.
  return OnDialog(templateID, [result](CDialog& d) {
    if (result == IDOK)
      d.OnOK();
    else if (result == IDCANCEL)
      d.OnCancel();
    else
      d.EndDialog(result);
  });
}

CModalDriver& CModalDriver::OnSheet(SheetAction action) {
  Answer a(Kind::Sheet);
  a.sheetAction = std::move(action);
  m_Script.push_back(std::move(a));
  return *this;
}

CModalDriver& CModalDriver::AnswerMessageBox(int answer, const AString& textPart) {
  Answer a(Kind::Box);
  a.result = answer;
  a.text = textPart;
  m_Script.push_back(std::move(a));
  return *this;
}

CModalDriver& CModalDriver::ChooseFile(const AString& path, int filterIndex) {
  Answer a(Kind::File);
  a.text = path;
  a.filterIndex = filterIndex;
  m_Script.push_back(std::move(a));
  return *this;
}

CModalDriver& CModalDriver::PickMaterial(const AString& name) {
  Answer a(Kind::Material);
  a.text = name;
  m_Script.push_back(std::move(a));
  return *this;
}

AString CModalDriver::DescribeAnswer(const Answer& a) {
  switch (a.kind) {
    case Kind::Dialog: return AString::Formatted(L"dialog %u", a.templateID);
    case Kind::Sheet: return L"property sheet";
    case Kind::Box:
      return a.text.IsEmpty() ? AString::Formatted(L"message box (answer %d)", a.result)
                              : AString::Formatted(L"message box containing \"%s\" (answer %d)", a.text, a.result);
    case Kind::File: return AString::Formatted(L"file dialog (\"%s\")", a.text);
    case Kind::Material: return AString::Formatted(L"material pick (\"%s\")", a.text);
  }
  return L"answer";
}

std::vector<AString> CModalDriver::GetUnusedAnswers() const {
  std::vector<AString> out;
  // Starts at the first answer not yet taken. One refused for its kind was not taken, so it is
  // listed here as well.
  for (size_t i = m_NextAnswer; i < m_Script.size(); ++i) out.push_back(DescribeAnswer(m_Script[i]));
  return out;
}

bool CModalDriver::Verify(AString* report) const {
  AString r;
  for (const AString& f : m_Failures) r += f + L"\n";
  for (const AString& u : GetUnusedAnswers()) r += L"answer never used: " + u + L"\n";
  if (report) *report = r;
  return r.IsEmpty();
}

CModalDriver::FailureHandler CModalDriver::SetFailureHandler(FailureHandler handler) {
  // After the swap the parameter holds the former handler, which is returned so that the caller
  // can put it back later.
  std::swap(handler, m_OnFailure);
  return handler;
}

void CModalDriver::Fail(const AString& what) {
  // Recorded before the handler runs, so Verify knows of the failure even if the handler throws.
  m_Failures.push_back(what);
  if (m_OnFailure)
    m_OnFailure(what);
  else
    std::fprintf(stderr, "modal driver: %s\n", what.ToUtf8().c_str());
}

bool CModalDriver::Next(Kind kind, const AString& what, Answer& out) {
  if (m_NextAnswer >= m_Script.size()) {
    Fail(L"no answer scripted for " + what);
    return false;
  }
  const Answer& a = m_Script[m_NextAnswer];
  // A wrong kind leaves the answer in place, so a later modal of the right kind can still take it.
  if (a.kind != kind) {
    Fail(L"the next answer is for " + DescribeAnswer(a) + L", but " + what + L" opened");
    return false;
  }
  // The caller gets a copy, because an action that adds to the script while it runs may move the
  // stored answers in memory.
  out = a;
  ++m_NextAnswer;
  return true;
}

bool CModalDriver::RunDialog(CDialog& dialog) {
  AString name = dialog.GetDialogName();
  Answer a(Kind::Dialog);
  if (!Next(Kind::Dialog, name, a)) return false;
  // By now the answer is used up, so one for another template is lost to later dialogs, unlike one
  // of the wrong kind.
  if (a.templateID != dialog.GetTemplateID()) {
    Fail(AString::Formatted(L"the answer for dialog %u came to %s", a.templateID, name));
    return false;
  }
  m_Log.push_back(L"dialog " + name);
  // The script has already moved on, so modals opened inside the action take the answers after
  // this one, and their log lines follow this dialog's.
  if (a.dialogAction) a.dialogAction(dialog);
  return true;
}

bool CModalDriver::RunSheet(CPropertySheet& sheet) {
  AString name = sheet.GetSheetName();
  Answer a(Kind::Sheet);
  if (!Next(Kind::Sheet, name, a)) return false;
  m_Log.push_back(L"sheet " + name);
  if (a.sheetAction) a.sheetAction(sheet);
  return true;
}

int CModalDriver::AnswerBox(const AString& text, unsigned type) {
  // Only peeks at the script, since a box without a scripted answer is not yet a failure.
  bool scripted = m_NextAnswer < m_Script.size() && m_Script[m_NextAnswer].kind == Kind::Box;
  int answer = 0;
  if (scripted) {
    Answer a = m_Script[m_NextAnswer++];
    // A text that does not match is reported, but the scripted answer is still used and returned.
    if (!a.text.IsEmpty() && text.Find(a.text) < 0)
      Fail(AString::Formatted(L"message box \"%s\" does not contain \"%s\"", text, a.text));
    answer = a.result;
  } else if ((type & 0xF) == MB_OK) {
    // The low four bits of the type hold the button set and the higher ones the icon and other
    // options, so an OK box with an icon also ends up here.
    answer = IDOK;  // nothing to decide: the user reads it and presses OK
  } else {
    Fail(AString::Formatted(L"no answer scripted for message box \"%s\"", text));
    answer = DefaultMessageBoxAnswer(type);
  }
  m_Log.push_back(AString::Formatted(L"message box \"%s\": %d", text, answer));
  return answer;
}

int CModalDriver::AnswerFile(const AString& what, AString& path) {
  int filterIndex = 0;
  return AnswerFile(what, path, filterIndex);
}

int CModalDriver::AnswerFile(const AString& what, AString& path, int& filterIndex) {
  Answer a(Kind::File);
  if (!Next(Kind::File, what, a)) return -1;
  m_Log.push_back(AString::Formatted(L"%s: \"%s\"", what, a.text));
  // Cancel returns before the outputs are written, so the caller's path and filter keep their
  // values.
  if (a.text.IsEmpty()) return IDCANCEL;
  path = a.text;
  if (a.filterIndex > 0) filterIndex = a.filterIndex;
  return IDOK;
}

int CModalDriver::AnswerMaterial(const AString& current, AString& picked) {
  Answer a(Kind::Material);
  AString what = AString::Formatted(L"material pick (from \"%s\")", current);
  if (!Next(Kind::Material, what, a)) return -1;
  m_Log.push_back(AString::Formatted(L"%s: \"%s\"", what, a.text));
  if (a.text.IsEmpty()) return IDCANCEL;
  picked = a.text;
  return IDOK;
}

// ---- CFileDialog ----------------------------------------------------------------

CFileDialog::CFileDialog(bool openFileDialog, const AString& defaultExt, const AString& fileName, unsigned flags,
                         const AString& filter, void* parent)
    : m_Open(openFileDialog), m_DefExt(defaultExt), m_Path(fileName), m_Filter(filter) {}

int CFileDialog::DoModal() {
  CModalDriver* d = CModalDriver::GetCurrent();
  // Without a driver the dialog counts as cancelled; -1 comes from a driver that had no fitting
  // answer.
  if (!d) return IDCANCEL;
  AString what = AString::Formatted(L"%s file dialog", AString(m_Open ? L"open" : L"save"));
  if (!m_Title.IsEmpty()) what += AString::Formatted(L" \"%s\"", m_Title);
  what += AString::Formatted(L" (filter \"%s\"", m_Filter);
  if (m_FilterIndex > 0) what += AString::Formatted(L", showing %d", m_FilterIndex);
  what += L")";
  AString path = m_Path;
  // The platform shows the first filter for index 0 and reports it as 1.
  int filterIndex = m_FilterIndex > 0 ? m_FilterIndex : (m_Filter.IsEmpty() ? 0 : 1);
  int r = d->AnswerFile(what, path, filterIndex);
  if (r == IDOK) {
    m_Path = path;
    m_FilterIndex = filterIndex;
    // GetFileExt reads m_Path, so the chosen path has to be stored first. With default extension
    // "map", "layers" becomes "layers.map", while "layers.txt" stays as it is.
    if (!m_DefExt.IsEmpty() && GetFileExt().IsEmpty()) m_Path += L"." + m_DefExt;
  }
  return r;
}

AString CFileDialog::GetFileName() const {
  int slash = -1;
  for (int i = 0; i < m_Path.GetLength(); ++i)
    if (m_Path[i] == L'/' || m_Path[i] == L'\\') slash = i;
  // Without a separator the index is still -1, so the name starts at 0 and is the whole path.
  return m_Path.Mid(slash + 1);
}

AString CFileDialog::GetFileExt() const {
  // Searching the bare name keeps dots in folder names out: "v1.2/layers" has no extension, and
  // "a.tar.gz" gives "gz".
  AString name = GetFileName();
  int dot = -1;
  for (int i = 0; i < name.GetLength(); ++i)
    if (name[i] == L'.') dot = i;
  return dot < 0 ? AString() : name.Mid(dot + 1);
}

AString CFileDialog::GetFileTitle() const {
  AString name = GetFileName();
  AString ext = GetFileExt();
  // The extra 1 removes the dot: "layers.map" has 10 characters, and 10 - 3 - 1 leaves the 6 of
  // "layers".
  return ext.IsEmpty() ? name : name.Left(name.GetLength() - ext.GetLength() - 1);
}

int RunMaterialPicker(const AString& current, AString& picked) {
  CModalDriver* d = CModalDriver::GetCurrent();
  return d ? d->AnswerMaterial(current, picked) : IDCANCEL;
}
