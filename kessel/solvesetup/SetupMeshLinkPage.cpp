/*
 * Carries the two mesh link options between the page's controls and the link data. The constructor
 * copies them into two control values, OnDesignChanged replaces those with presets, and
 * OnValidateAndApply reads the controls back and writes the data, so nothing is stored before
 * apply.
 */
#include "kessel/solvesetup/SetupMeshLinkPage.h"

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "kessel/solvesetup/EMSolveSetup.h"

namespace {
constexpr int kApplyRadio = 5184, kPortAdaptCheck = 5186, kPortAdaptGroup = 5187;
}  // namespace

// The radio index runs opposite to the flag: m_ApplyMeshOps true gives choice 0, false gives 1.
// `data` is held by reference and must outlive the page.
SetupMeshLinkPage::SetupMeshLinkPage(MeshLinkData& data, EMSolveSetup* setup, IDesignInstance* instance)
    : SetupLinkPage(IDD),
      m_Data(data),
      m_Setup(setup),
      m_Instance(instance),
      m_SourceDesign(data.m_Link.GetPartnerDesign()),
      m_MeshOpsChoice(data.m_ApplyMeshOps ? 0 : 1),
      m_PortAdapt(data.m_AdaptPort ? 1 : 0) {}

bool SetupMeshLinkPage::SupportsPortAdapt() const { return m_Setup && m_Setup->SupportsPortAdapt(); }

void SetupMeshLinkPage::DoDataExchange(CDataExchange* dx) {
  DDX_Radio(dx, kApplyRadio, m_MeshOpsChoice);
  DDX_Check(dx, kPortAdaptCheck, m_PortAdapt);
}

int SetupMeshLinkPage::OnInitDialog() {
  CDialog::OnInitDialog();
  const bool ports = SupportsPortAdapt();
  for (int id : {kPortAdaptGroup, kPortAdaptCheck})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(ports ? SW_SHOW : SW_HIDE);
  UpdateData(false);
  return 1;
}

bool SetupMeshLinkPage::OnValidateAndApply() {
  UpdateData(true);
  m_Data.m_ApplyMeshOps = m_MeshOpsChoice == 0;
  // Without port adapt support the check box is hidden, so the stored flag keeps its value
  // whatever m_PortAdapt holds.
  if (SupportsPortAdapt()) m_Data.m_AdaptPort = m_PortAdapt == 1;
  return true;
}

void SetupMeshLinkPage::OnDesignChanged() {
  const SetupLinkDialog* dlg = GetLinkDialog();
  if (!dlg) return;
  const AString name = dlg->GetCurrentLink().GetPartnerDesign();
  // Presets apply only when the design really changes; otherwise a repeated notification would
  // overwrite the user's choices.
  if (name.CompareNoCase(m_SourceDesign) == 0) return;
  m_SourceDesign = name;
  const IDesign* design = m_Instance ? m_Instance->GetIDesign() : nullptr;
  const bool same = name.CompareNoCase(L"This Design*") == 0 || (design && name.CompareNoCase(design->GetName()) == 0);
  m_MeshOpsChoice = same ? 1 : 0;
  m_PortAdapt = same ? 0 : 1;
  UpdateData(false);
}

bool SetupMeshLinkPage::IsEnableStateControlledByViewMode(unsigned id) const {
  return static_cast<int>(id) != -1 && id != static_cast<unsigned>(kPortAdaptGroup);
}
