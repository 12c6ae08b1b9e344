/*
 * Shows the solver's mesh statistics per body in a sortable grid and writes them to a file on
 * request. The item only creates the page; the page fills itself through UpdateDisplay when its
 * dialog starts. That completes the key, asks the module for the solution's files, falls back to
 * the initial mesh's, and has ExportMeshInfoCmd read them into header, rows and totals. The source
 * it settled on is remembered and decides what Validate compares. Export starts from the stored
 * key, so it reports on the solution that UpdateDisplay filled in.
 */
#include "kessel/solution/MeshInfoDisplayItem.h"

#include <vector>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/mfc/ModalDriver.h"
#include "host/plinth/Id.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/TokenStream.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/model/GeomHelper.h"
#include "kessel/export/ExportFile.h"
#include "kessel/solution/ExportMeshInfoCmd.h"
#include "kessel/solution/SolutionModule.h"

namespace {

// Save-file dialog flags: hide the read-only box, ask before overwriting.
constexpr unsigned kHideReadOnly = 0x4;
constexpr unsigned kOverwritePrompt = 0x2;
// Text column types of the grid: the hidden body column, the statistics.
constexpr int kBodyColumnType = 1;
constexpr int kStatisticsColumnType = 2;

}  // namespace

// -1 stands for no index. The items share this one value, so destroying one of them clears it for
// the others too.
int MeshInfoDisplayItem::mIndex = -1;

MeshInfoDisplayItem::MeshInfoDisplayItem(const CSolutionModule* module)
    : DisplayItem(LoadEMString(GetItemLabel()), true), m_Module(module) {}

MeshInfoDisplayItem::~MeshInfoDisplayItem() { mIndex = -1; }

std::unique_ptr<DisplayItemUI> MeshInfoDisplayItem::CreateUI(CWnd* page, const SolutionVariationKey& key,
                                                             int problemType) {
  return std::make_unique<MeshInfoDisplayItemUI>(page, key, problemType, m_Module);
}

// Solution and setup entry ids are left out: keys (3, w='1mm', 7, 1) and (3, w='1mm', 9, 2) are
// equal. The variation text is compared as it stands, so a trailing blank makes another key.
bool MeshInfoDisplayItem::IsKeyEqual(const SolutionVariationKey& a, const SolutionVariationKey& b) const {
  return a.GetDesignVariationKey() == b.GetDesignVariationKey() && a.GetSetupID() == b.GetSetupID();
}

MeshInfoDisplayItemUI::MeshInfoDisplayItemUI(CWnd* page, const SolutionVariationKey& key, int problemType,
                                             const CSolutionModule* module)
    : DisplayItemUI(k_TemplateID, page, key, problemType), m_Module(module), m_InitialMeshVersion(id::invalidID) {
  MapNotify(k_Export, BN_CLICKED, [this] { OnExport(); });
  MapEvent(k_Grid, GRID_EVENT_HEADER_CLICKED,
           [this](const std::vector<long>& args) { m_Grid.OnClickInColumnHeader(args.empty() ? 0 : args[0]); });
  MapEvent(k_Grid, 25, [this](const std::vector<long>&) { m_Grid.OnClickInColumnHeader(0); });
}

MeshInfoDisplayItemUI::~MeshInfoDisplayItemUI() = default;

void MeshInfoDisplayItemUI::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, k_Grid, m_Grid);
  DDX_Text(dx, k_Total, m_Total);
}

int MeshInfoDisplayItemUI::OnInitDialog() {
  DisplayItemUI::OnInitDialog();
  // Must be read before the first UpdateDisplay, which widens the margin. Each update adds to this
  // first value, so repeated updates don't make the margin grow.
  m_DefaultLeftMargin = m_Grid.GetLeftMarginSize();
  UpdateDisplay();
  return 1;
}

void MeshInfoDisplayItemUI::UpdateDisplay() {
  auto show = [this](bool statistics) {
    m_Grid.ShowWindow(statistics ? SW_SHOW : SW_HIDE);
    if (CWnd* none = GetDlgItem(k_NoStatistics)) none->ShowWindow(statistics ? SW_HIDE : SW_SHOW);
  };
  DesignBase* design = m_Module ? m_Module->GetDesign() : nullptr;
  const BaseSolutionManager* mgr = design ? design->GetSolutionManager() : nullptr;
  SolutionVariationKey key = GetKey();
  const ISimulationSetup* setup = mgr ? mgr->FindSimulationSetupByID(key.GetSetupID()) : nullptr;
  // Without a module, design, solution manager or known setup only the visibility changes; the
  // steps below may then use m_Module, design and mgr unchecked.
  if (!setup) {
    show(false);
    return;
  }

  m_Grid.DeleteAllRows();
  m_Grid.SetNumColumns(0);
  m_Grid.ShowLeftMargin(true);
  // Column 0 holds the same body names as the row titles. It stays hidden and is there so that the
  // rows can be sorted by name.
  m_Grid.InsertColumn(0, AString(), GRID_TYPE_TEXT);
  m_Grid.SetTextColumnType(0, kBodyColumnType);
  m_Grid.HideColumn(0);

  const int problemType = GetProblemType();
  // A key without a solution gets the one the manager finds for its setup. The completed key is
  // stored, so that a later export uses the same solution as the grid.
  if (key.GetSolutionID() == id::invalidID) {
    key = SolutionVariationKey(key.GetSetupID(), key.GetDesignVariationKey(), mgr->FindSetupEntry(setup->GetID()),
                               key.GetSetupEntryID());
    SetKey(key);
    m_InitialMeshVersion = m_Module->GetInitialMeshInfoVersion(problemType);
  } else if (m_InitialMeshVersion == id::invalidID) {
    m_InitialMeshVersion = m_Module->GetInitialMeshInfoVersion(problemType);
  }

  std::vector<AString> files;
  m_ShowInitialMesh = false;
  if (!m_Module->GetMeshInfoFileNames(setup, key.GetDesignVariationKey(), key.GetSolutionID(), files, problemType)) {
    // A failed call may have left names behind, so the list is emptied before the next source
    // fills it.
    files.clear();
    if (m_Module->GetInitialMeshInfoFileNames(key.GetDesignVariationKey(), m_InitialMeshVersion, files, problemType))
      m_ShowInitialMesh = true;
    else
      files.clear();
  }

  CGeomHelper geometry(ExportMeshInfoCmd::GetModelGeometry(design), nullptr);
  int total = -1, second = -1;
  std::vector<AString> header;
  std::vector<std::vector<AString>> rows;
  const bool found = ExportMeshInfoCmd::ReadMeshStatsFromFiles(geometry, files, total, second, header, rows);
  if (found) {
    // A negative total, the value it starts with, means there is no count to show.
    if (total < 0) {
      if (CWnd* t = GetDlgItem(k_Total)) t->ShowWindow(SW_HIDE);
    } else {
      m_Total = total - second;
      SetDlgItemText(k_Total, AString::Formatted(L"%d", m_Total));
    }
    // header[0] is the body column, already present as column 0. A header of Body, Tets, Min
    // therefore adds Tets as column 1 and Min as column 2.
    for (size_t i = 1; i < header.size(); ++i) {
      const int col = m_Grid.InsertColumn(static_cast<int>(i), header[i], GRID_TYPE_TEXT);
      m_Grid.SetTextColumnType(col, kStatisticsColumnType);
    }
    // Each row needs at least its body name. A row shorter than the header is filled up with N/A:
    // with three header fields and two row fields, column 2 shows N/A. Fields beyond the header
    // are dropped.
    for (const auto& fields : rows) {
      const long row = m_Grid.AddRow();
      m_Grid.SetRowTitle(row, fields[0]);
      m_Grid.SetCellText(row, 0, fields[0]);
      for (size_t i = 1; i < header.size(); ++i)
        m_Grid.SetCellText(row, static_cast<int>(i), i < fields.size() ? fields[i] : AString(L"N/A"));
    }
    // Row titles are drawn in the left margin. Their texts equal those of hidden column 0, so its
    // ideal width is the room they need.
    m_Grid.SetLeftMarginSize(m_Grid.GetIdealColumnWidth(0) + m_DefaultLeftMargin);
  }
  m_Grid.MakeReadOnly(1);
  // Sorts by body name, and so has to come after the rows are in.
  m_Grid.OnClickInColumnHeader(0);
  show(found);
}

// The initial mesh is judged by its version: a page filled at version 4 stops being valid once the
// module reports 5. For a solution's own statistics the base class decides.
bool MeshInfoDisplayItemUI::Validate() {
  if (m_ShowInitialMesh)
    return m_Module && m_Module->GetInitialMeshInfoVersion(GetProblemType()) == m_InitialMeshVersion;
  return DisplayItemUI::Validate();
}

void MeshInfoDisplayItemUI::OnSize(unsigned type, int cx, int cy) {
  DisplayItemUI::OnSize(type, cx, cy);
  // Without a window for the grid there is nothing to lay out yet.
  if (!m_Grid.GetSafeHwnd()) return;
  CWnd* button = GetDlgItem(k_Export);
  if (!button) return;
  CRect b;
  button->GetWindowRect(&b);
  const int bw = b.Width(), bh = b.Height();
  // The layout works upwards from the bottom edge. At 400 by 300 the button ends at 295 and is
  // centred on 200; the grid and the text that replaces it reach right to 395 and down to 5 above
  // the button.
  const int buttonTop = cy - 5 - bh;
  button->MoveWindow(cx / 2 - bw / 2, buttonTop, bw, bh);
  for (CWnd* w : {static_cast<CWnd*>(&m_Grid), GetDlgItem(k_NoStatistics)}) {
    if (!w) continue;
    CRect r;
    w->GetWindowRect(&r);
    w->MoveWindow(r.left, r.top, cx - 5 - r.left, buttonTop - 5 - r.top);
  }
}

void MeshInfoDisplayItemUI::OnExport() {
  DesignBase* design = m_Module ? m_Module->GetDesign() : nullptr;
  if (!design) return;
  CFileDialog dialog(false, L"mstat", AString(), kHideReadOnly | kOverwritePrompt,
                     L"Mesh statistics data (*.mstat)|*.mstat|", this);
  if (dialog.DoModal() != IDOK) return;
  const AString path = dialog.GetPathName();
  auto post = [&](const QuorraMessage& msg) {
    if (QuorraMessageManager* mm = design->GetIDesktop()->GetMessageManager()) mm->PostQuorraMessage(msg);
  };
  // Written beside the file and put in place only when the command wrote it
  // all: a failed command or a full disk leaves an existing file as it was.
  TokenExportFile file;
  std::string why;
  if (!file.Open(path, why)) {
    QuorraMessage msg(QuorraMessage::k_Error, 0, 24639, 32, 6, AString(), AString(), false);
    msg.AddArg(path, 0);
    post(msg);
    return;
  }
  // The command runs on the design's first instance; without one there is
  // nothing to export for.
  std::vector<DesignInstanceBase*> instances;
  design->GetDesignInstances(instances);
  // Leaves before Commit, so no file is put in place.
  if (instances.empty()) return;
  const BaseSolutionManager* mgr = design->GetSolutionManager();
  const SolutionVariationKey& key = GetKey();
  // The command writes to the stream owned by `file`, which therefore has to live until the
  // command has run.
  auto cmd = std::make_unique<ExportMeshInfoCmd>(
      instances.front(), file.stream(), m_Module, key.GetDesignVariationKey(),
      mgr ? mgr->FindSimulationSetupByID(key.GetSetupID()) : nullptr, path, GetProblemType(), key.GetSolutionID());
  const QuorraCommand* raw = cmd.get();
  AString failure;
  // Commit is tried only after the command succeeded, so at most one reason is reported, and an
  // empty `failure` means the file is in place.
  if (!design->ExecCommand(std::move(cmd)))
    failure = raw->GetErrorText().empty() ? AString(L"the export failed") : raw->GetErrorText();
  else if (!file.Commit(why))
    failure = AString::FromUtf8(why);
  if (failure.empty()) return;
  QuorraMessage msg(QuorraMessage::k_Error, 0, 0, 32, 6, AString(), AString(), false);
  msg.SetMessageText(L"The file '" + path + L"' could not be written: " + failure);
  post(msg);
}
