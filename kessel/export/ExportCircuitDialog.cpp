/*
 * Takes a circuit export from the first filling of the dialog to the run of the command.
 * OnInitDialog derives the file and model names, fills the solution list and fits the product's
 * panel into the template. From then on the handlers share m_FileName, m_ModelName and
 * m_Variation, which UpdateData(true) reads from the controls and UpdateData(false) writes back.
 * Export and Preview both get their command from PrepareCommand, which checks the input first, and
 * both hand it to RunExport, which asks before overwriting. The preview dialog's result decides
 * whether that run takes place.
 */
#include "kessel/export/ExportCircuitDialog.h"

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignEditor.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/Project.h"
#include "host/mfc/ModalDriver.h"
#include "host/mfc/ResourceModule.h"
#include "host/plinth/Assert.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/VariableValues.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/QuorraCommand.h"
#include "kessel/KesselInit.h"
#include "kessel/export/ExportCircuitHelper.h"

namespace {

// Compared with the part after the separator: "Setup1 : LastAdaptive" is offered for export,
// "Setup1 : Sweep" is not.
const wchar_t* const k_LastAdaptive = L"LastAdaptive";

// Host solutions are named "<setup> : <solution>".
void SplitSolutionName(const AString& full, AString& setup, AString& own) {
  // Splits at the first separator. In "Setup1 : LastAdaptive" it is found at 6, so the setup is
  // the first 6 characters and the solution starts at 9. A name without the separator has an empty
  // setup, which GetSolutionList uses to leave it out.
  const std::wstring& s = full.str();
  const size_t at = s.find(L" : ");
  if (at == std::wstring::npos) {
    setup.clear();
    own = full;
  } else {
    setup = AString(s.substr(0, at));
    own = AString(s.substr(at + 3));
  }
}

// Gives a directory that can be tested even when the path has none: "a.sp" yields "." and "/a.sp"
// yields "/", where cutting at position 0 would leave an empty string. "/tmp/a.sp" yields "/tmp".
AString DirectoryOf(const AString& path) {
  const size_t slash = path.str().find_last_of(L'/');
  return slash == std::wstring::npos ? AString(L".") : AString(path.str().substr(0, slash == 0 ? 1 : slash));
}

// Null both for a null instance and for one that is not a DesignInstanceBase, so callers need one
// check for the two cases.
DesignBase* DesignOf(IDesignInstance* instance) {
  auto* dib = dynamic_cast<DesignInstanceBase*>(instance);
  return dib ? dib->GetDesignBase() : nullptr;
}

}  // namespace

// The instance is held as a plain pointer and must outlive the dialog. With a null instance the
// dialog still fills itself from fallbacks, but PrepareCommand then finds no variable server and
// makes no command.
ExportCircuitDialog::ExportCircuitDialog(IDesignInstance* instance, bool canExport, const AString& setupName,
                                         CWnd* parent)
    : CDialog(IDD, parent), m_CanExport(canExport), m_SetupName(setupName), m_IDI(instance) {
  MapNotify(IDC_VARIATION_BUTTON, BN_CLICKED, &ExportCircuitDialog::OnVariationButton);
  MapNotify(IDC_EXPORT_BUTTON, BN_CLICKED, &ExportCircuitDialog::OnExportCircuit);
  MapNotify(IDC_PREVIEW, BN_CLICKED, &ExportCircuitDialog::OnPreviewCircuit);
  MapNotify(IDC_BROWSE, BN_CLICKED, &ExportCircuitDialog::OnBrowseFilename);
}

AString ExportCircuitDialog::GetModelName() const {
  // Trims a copy, so m_ModelName keeps what was typed and a later UpdateData(false) does not alter
  // the edit.
  AString name = m_ModelName;
  return name.Trim();
}

QuorraMessageManager* ExportCircuitDialog::GetMsgHandler() const {
  IDesktop* desktop = m_IDI ? m_IDI->GetIDesktop() : nullptr;
  return desktop ? desktop->GetMessageManager() : nullptr;
}

// Without a message manager nobody can be asked, so the style's default answer stands in and
// callers such as RunExport still get a usable result.
int ExportCircuitDialog::Ask(const QuorraMessage& message, unsigned style) {
  QuorraMessageManager* mm = GetMsgHandler();
  return mm ? mm->AskUser(message, style) : QuorraMessageManager::DefaultAnswer(style);
}

// Runs in both directions, depending on the flag given to UpdateData. The model name control is
// bound twice: as a window, so that Validate can set the focus, and as text, for its value.
void ExportCircuitDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_EXPORT_BUTTON, m_ExportButton);
  DDX_Control(dx, IDC_EXPORT_GROUP, m_ExportGroup);
  DDX_Control(dx, IDOK, m_OkButton);
  DDX_Control(dx, IDC_SOLUTION, m_SolutionCombo);
  DDX_Control(dx, IDC_SOLUTION_LABEL, m_SolutionLabel);
  DDX_Control(dx, IDC_MODEL_NAME, m_ModelNameEdit);
  DDX_Text(dx, IDC_VARIATION, m_Variation);
  DDX_Text(dx, IDC_FILE_NAME, m_FileName);
  DDX_Text(dx, IDC_MODEL_NAME, m_ModelName);
}

int ExportCircuitDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  InitFileName();
  const AString file = m_FileName;
  const AString base = LongFileName(file).NameWOExt();
  // The model name comes from the file name without folder or extension: "board.sp" gives "board".
  // The fallback is chosen here because the helper reports an empty base name as an assertion.
  m_ModelName = base.empty() ? AString(L"exportckt") : CExportCircuitHelper::GetDefaultModelName(base);
  // When export is not allowed the variation stays empty and m_VariationUsable stays false, which
  // disables the variation controls further down.
  if (m_CanExport) {
    m_Variation = m_IDI ? m_IDI->GetCurrentVariationKey() : AString();
    m_VariationUsable = !m_Variation.empty();
    FillSolutionCombo();
  }
  // The product's panel takes the frame's place; the dialog grows or shrinks
  // by the difference and every other control moves with it.
  CWnd* panel = GetCircuitSetupWindow();
  {
    // The product factory's module state is in force while the panel is measured and moved, and
    // ends with this block. DesignOf may return null, in which case the scope gets a null factory.
    CFactoryModuleStateScope state(DesignOf(m_IDI) ? DesignOf(m_IDI)->GetFactory() : nullptr);
    CWnd* frame = GetDlgItem(IDC_SETUP_FRAME);
    if (panel && frame) {
      CRect f, p, me;
      frame->GetWindowRect(&f);
      panel->GetWindowRect(&p);
      // Negative when the panel is lower than the frame: a panel of 100 in place of a frame of 124
      // gives -24, so the dialog shrinks by 24 and the controls move up by 24.
      const int d = p.Height() - f.Height();
      GetWindowRect(&me);
      MoveWindow(me.left, me.top, me.Width(), me.Height() + d);
      for (int id : GetChildIDs()) {
        CWnd* child = CWnd::GetDlgItem(id);
        // The panel is skipped because it is placed on its own below, at the frame's position.
        if (!child || child == panel) continue;
        CRect r;
        child->GetWindowRect(&r);
        child->MoveWindow(r.left, r.top + d, r.Width(), r.Height());
      }
      // f was taken before the loop shifted the controls, so the panel lands where the template
      // had the frame. It keeps its own size, since the dialog has already been adjusted to it.
      panel->MoveWindow(f.left, f.top, p.Width(), p.Height());
      panel->ShowWindow(SW_SHOW);
    }
  }
  for (int id : {IDC_VARIATION_LABEL, IDC_VARIATION, IDC_VARIATION_BUTTON})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(m_VariationUsable);
  for (int id : {IDC_FILE_NAME_LABEL, IDC_FILE_NAME, IDC_BROWSE, IDC_PREVIEW, IDC_SOLUTION, IDC_SOLUTION_LABEL,
                 IDC_EXPORT_GROUP, IDC_EXPORT_BUTTON})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(m_CanExport);
  // The values set here reach the controls (the base wrote them before).
  UpdateData(false);
  return 1;
}

// Builds the proposed path from the project: directory, project name without extension, extension
// of the default type. Project "board" with ".sp" becomes "board.sp" in the project's folder.
// Without a directory the name stands alone.
void ExportCircuitDialog::InitFileName() {
  IProject* project = m_IDI ? m_IDI->GetIProject() : nullptr;
  AString name = project ? project->GetName() : AString(L"Project");
  AString dir = project ? project->GetDirectory() : AString();
  const AString ext = GetFileExtension(GetDefaultFileType());
  const AString folder = dir.empty() ? AString() : LongFileName::MakeItDirectory(dir);
  m_FileName = folder + LongFileName(name).NameWOExt() + ext;
  const FileTypeSet set = GetCombinedExtensions(GetFileTypeGroup());
  const int pos = set.PositionOf(GetDefaultFileType());
  // File dialog filters count from 1, so position 0 in the set becomes 1. A default type outside
  // the product's set gives 0, meaning no filter chosen yet, and OnBrowseFilename then goes by the
  // extension.
  m_FilterIndex = pos < 0 ? 0 : pos + 1;
}

// Appends to the caller's vector without clearing it, and leaves it untouched when there is no
// design or solution manager. The pointers are borrowed from the manager.
void ExportCircuitDialog::GetSolutionList(std::vector<const ISolution*>& solutions) {
  DesignBase* design = DesignOf(m_IDI);
  const ISolutionMgr* mgr = design ? design->GetISolutionMgr() : nullptr;
  if (!mgr) return;
  std::vector<const ISolution*> all;
  mgr->GetSolutions(all);
  for (const ISolution* s : all) {
    AString setup, own;
    SplitSolutionName(s->GetName(), setup, own);
    if (!setup.empty() && own == AString(k_LastAdaptive)) solutions.push_back(s);
  }
}

void ExportCircuitDialog::FillSolutionCombo() {
  std::vector<const ISolution*> solutions;
  GetSolutionList(solutions);
  m_SolutionCombo.ResetContent();
  // An empty list is reported as an assertion and leaves the combo empty, so
  // GetSolutionNameToExport then returns an empty name.
  if (!QUO_ASSERT_TEXT(!solutions.empty(), "0")) return;
  int remembered = -1;
  for (const ISolution* s : solutions) {
    // GetSolutionList can be replaced by a product, so null entries are passed over here.
    if (!s) continue;
    const int at = m_SolutionCombo.AddString(s->GetName());
    AString setup, own;
    SplitSolutionName(s->GetName(), setup, own);
    if (setup == m_SetupName && own.CompareNoCase(k_LastAdaptive) == 0) remembered = at;
  }
  // Preselects the adaptive solution of the setup the dialog was opened for, otherwise the first
  // entry.
  m_SolutionCombo.SetCurSel(remembered >= 0 ? remembered : 0);
}

AString ExportCircuitDialog::GetSolutionNameToExport() const {
  AString text;
  const int sel = m_SolutionCombo.GetCurSel();
  if (sel >= 0) m_SolutionCombo.GetLBText(sel, text);
  return text;
}

int ExportCircuitDialog::GetFileTypeSelected(const AString& extension, const FileTypeSet& set) {
  return GetFileTypeFromExtension(extension, set);
}

bool ExportCircuitDialog::IsModelNameValid() {
  // The member may be older than the edit, so the controls are read before the check.
  UpdateData(true);
  QuorraMessage why;
  if (CExportCircuitHelper::IsModelNameValid(m_ModelName, why)) return true;
  Ask(why, MB_ICONWARNING);
  return false;
}

bool ExportCircuitDialog::IsFileNameValid() {
  UpdateData(true);
  // Has to come before the folder check: DirectoryOf turns an empty name into ".", which would
  // pass as a folder.
  if (m_FileName.empty()) {
    Ask(QuorraMessage(QuorraMessage::k_Error, 5, 10192, 0, 6, AString(), AString(), false), MB_ICONWARNING);
    return false;
  }
  const AString dir = DirectoryOf(m_FileName);
  if (!LFN_IsDirectory(dir)) {
    QuorraMessage m(QuorraMessage::k_Error, 0, 24670, 1, 6, AString(), AString(), false);
    m.AddArg(dir, 0);
    Ask(m, MB_ICONWARNING);
    return false;
  }
  const AString ext = LongFileName::DotExt(m_FileName);
  // The type is looked up among the product's own types, so an extension known elsewhere is still
  // refused here: ".lib" fails for a product whose set lacks it.
  if (GetFileTypeSelected(ext, GetCombinedExtensions(GetFileTypeGroup())) == k_FileTypeUnknown) {
    QuorraMessage m(QuorraMessage::k_Error, 0, 24671, 1, 6, AString(), AString(), false);
    m.AddArg(ext, 0);
    Ask(m, MB_ICONWARNING);
    return false;
  }
  return true;
}

// Stops at the first refusal, so the user sees one message and the focus goes to the field it is
// about. With both names wrong, the model name is reported first.
bool ExportCircuitDialog::Validate() {
  if (!IsModelNameValid()) {
    m_ModelNameEdit.SetFocus();
    return false;
  }
  if (!IsFileNameValid()) {
    if (CWnd* w = GetDlgItem(IDC_FILE_NAME)) w->SetFocus();
    return false;
  }
  return true;
}

void ExportCircuitDialog::OnVariationButton() {
  // Reads pending edits first, because the UpdateData(false) after a successful choice rewrites
  // the other fields too.
  UpdateData(true);
  const bool isCurrent = m_IDI && m_Variation == m_IDI->GetCurrentVariationKey();
  auto* dib = dynamic_cast<DesignInstanceBase*>(m_IDI);
  if (!QUO_ASSERT_TEXT(dib != nullptr, "dib")) return;
  DesignBase* design = dib->GetDesignBase();
  const ISolutionMgr* mgr = design ? design->GetISolutionMgr() : nullptr;
  const ISolution* solution = mgr ? mgr->GetSolution(GetSolutionNameToExport()) : nullptr;
  if (!solution) return;
  // ChooseSolvedVariation works on a copy, so m_Variation changes only when it returns true.
  AString chosen = m_Variation;
  if (dib->ChooseSolvedVariation(isCurrent, chosen, solution)) {
    m_Variation = chosen;
    UpdateData(false);
  }
}

void ExportCircuitDialog::OnBrowseFilename() {
  // What the user typed (the file name, the model name) is read first: the
  // controls are written again from the members afterwards.
  UpdateData(true);
  const AString file = m_FileName;
  const FileTypeSet set = GetCombinedExtensions(GetFileTypeGroup());
  const AString ext = LongFileName::DotExt(file);
  CFileDialog dlg(true, ext, LongFileName(file).NameWOExt(), 2054, GetFilterString(set), nullptr);
  dlg.SetTitle(LoadEMString(18035));  // "Choose File:"
  // The filter shown first: the one last chosen, else the first of the set
  // with the file's extension, else the dialog's own choice.
  int first = m_FilterIndex >= 1 && m_FilterIndex <= set.Count() ? m_FilterIndex : 0;
  // Runs only while no filter is set. With index 0 and a file "models.LIB", the case-blind
  // comparison stops at ".lib"; as third in the set that gives 3.
  for (int pos = 0; first == 0 && pos < set.Count(); ++pos)
    if (GetFileExtension(set.GetAt(pos)).CompareNoCase(ext) == 0) first = pos + 1;
  dlg.SetFilterIndex(first);
  if (dlg.DoModal() != IDOK) return;
  m_FileName = dlg.GetPathName();
  m_FilterIndex = dlg.GetFilterIndex();
  // Called after the new name and filter are stored, so a product's override already sees them,
  // and before the controls are written, so member changes it makes are shown.
  UpdateCircuitSetupCtrlsForFileChange();
  UpdateData(false);
}

// Null means stop: either a check refused and has told the user, the variable server was missing,
// or the product had nothing to export.
std::unique_ptr<QuorraCommand> ExportCircuitDialog::PrepareCommand() {
  if (!Validate()) return nullptr;
  DesignBase* design = DesignOf(m_IDI);
  const IDesignEditor* editor = design ? design->GetIDesignEditor() : nullptr;
  const IVariableServer* designServer = editor ? editor->GetVariableServer() : nullptr;
  if (!QUO_ASSERT_TEXT(designServer != nullptr, "ivs")) return nullptr;
  // m_IDI needs no test here, because a variable server can only have been reached through a
  // non-null instance.
  IProject* project = m_IDI->GetIProject();
  IDesignMgr* dm = project ? project->GetDesignMgr() : nullptr;
  VariableValues values;
  VariableValues::ResolveVariationKey(m_Variation, designServer, values, dm ? &dm->GetProjectVariables() : nullptr,
                                      true);
  return CreateExportCommand(values);
}

// Owns the command. Answering No returns while it is still held here, which destroys it unrun;
// otherwise it moves on to the design.
void ExportCircuitDialog::RunExport(std::unique_ptr<QuorraCommand> command) {
  if (LFN_Exists(m_FileName)) {
    QuorraMessage m(QuorraMessage::k_Note, 0, 24578, 15, 6, AString(), AString(), false);
    m.AddArg(m_FileName, 0);
    if (Ask(m, MB_YESNO) == IDNO) return;  // the command goes with it
  }
  DesignBase* design = DesignOf(m_IDI);
  if (design && design->ExecCommand(std::move(command))) {
    QuorraMessage m(QuorraMessage::k_Error, 5, 10191, 0, 6, AString(), AString(), false);
    m.AddArg(m_FileName, 0);
    Ask(m, MB_ICONINFORMATION);
  }
}

void ExportCircuitDialog::OnExportCircuit() {
  std::unique_ptr<QuorraCommand> command = PrepareCommand();
  if (command) RunExport(std::move(command));
}

void ExportCircuitDialog::OnPreviewCircuit() {
  std::unique_ptr<QuorraCommand> command = PrepareCommand();
  if (!command) return;
  const int type =
      GetFileTypeSelected(LongFileName::DotExt(m_FileName), GetCombinedExtensions(GetFileTypeGroup()));
  io::CToken_ostring text(0, false);
  // The command is only lent for the preview and stays owned here, so the same object can be run
  // afterwards. A failed preview drops it and shows the queued messages.
  if (!WriteCircuitPreview(command.get(), text, type)) {
    if (QuorraMessageManager* mm = GetMsgHandler()) mm->ShowQueuedMessages(MB_ICONERROR, AString());
    return;
  }
  CircuitPreviewDialog preview(text.str(), nullptr);
  // The export uses the command whose text was just shown, without building it again. Closing the
  // preview destroys it on return.
  if (preview.DoModal() == IDOK) RunExport(std::move(command));
}

// ---- CircuitPreviewDialog ----------------------------------------------------

CircuitPreviewDialog::CircuitPreviewDialog(const AString& text, CWnd* parent) : CDialog(IDD, parent) {
  // Line feeds become carriage return and line feed, as the edit shows them.
  std::wstring out;
  const std::wstring& in = text.str();
  for (size_t i = 0; i < in.size(); ++i) {
    // A pair already present is kept, so "a\nb" and "a\r\nb" both end as "a\r\nb". The test for i
    // == 0 guards the look at the previous character.
    if (in[i] == L'\n' && (i == 0 || in[i - 1] != L'\r')) out += L'\r';
    out += in[i];
  }
  m_Text = AString(out);
}

void CircuitPreviewDialog::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_TEXT, m_Text); }

int CircuitPreviewDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  ModifyStyle(0, WS_THICKFRAME);
  CRect r;
  GetWindowRect(&r);
  // The opening size becomes the smallest size allowed. A non-zero width also tells OnSize that
  // the layout may now be adjusted.
  m_MinWidth = r.Width();
  m_MinHeight = r.Height();
  return 1;
}

void CircuitPreviewDialog::OnGetMinMaxInfo(MINMAXINFO* info) {
  if (info) info->ptMinTrackSize = CPoint{m_MinWidth, m_MinHeight};
}

// Moves the controls by the change since the last call: from 400 x 300 to 450 x 320 the text grows
// by 50 and 20, and the buttons shift by the same amounts. Sizes that arrive before OnInitDialog
// has set the minimum are merely recorded.
void CircuitPreviewDialog::OnSize(unsigned type, int cx, int cy) {
  ModifyStyle(0, WS_THICKFRAME);
  if (m_MinWidth > 0) {
    const int dx = cx - m_LastWidth, dy = cy - m_LastHeight;
    if (CWnd* edit = GetDlgItem(IDC_TEXT)) {
      CRect r;
      edit->GetWindowRect(&r);
      edit->MoveWindow(r.left, r.top, r.Width() + dx, r.Height() + dy);
    }
    for (int id : {IDOK, IDCANCEL})
      if (CWnd* b = GetDlgItem(id)) {
        CRect r;
        b->GetWindowRect(&r);
        b->MoveWindow(r.left + dx, r.top + dy, r.Width(), r.Height());
      }
  }
  // Recorded even when nothing was moved, so that the next difference starts from the current
  // size.
  m_LastWidth = cx;
  m_LastHeight = cy;
}
