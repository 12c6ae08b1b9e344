/*
 * Runs the model's modal dialogs and settings pages, which load their controls in OnInitDialog and
 * take over what was entered when the user confirms or leaves a page. The sweep dialog keeps its
 * length in a member, the 2-D dialog writes into the caller's parameter object, and the override
 * dialog and page write into the settings object they were given. The background page only holds a
 * material name for the caller to fetch. On the sheet, OnInitDialog visits the pages before
 * marking it initialised, and the background page checks its material only after that.
 */
#include "kessel/model/ModelDialogs.h"

#include "EMCoreInterfaces/IEMDesign.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignDataMgr.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/MaterialPick.h"
#include "host/appframe/Project.h"
#include "host/kernel/GeometryManager.h"
#include "host/mfc/ModalDriver.h"
#include "host/plinth/Material.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Units.h"
#include "host/viewassets/PropEditHandler.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/design/DesignSettingsData.h"
#include "kessel/design/EMDesignBase.h"

namespace {

// Without an application message manager the text falls back to the bare numbers, for example
// "Message 158 of library 30000".
AString FormatCatalogue(int severity, int library, int number) {
  QuorraMessage msg(severity, library, number, 0, 6, AString(), AString(), false);
  QuorraMessageManager* mm = GetAppMessageManager();
  return mm ? mm->FormatQuorraMessage(msg) : AString::Formatted(L"Message %d of library %d", number, library);
}

QuorraMessageManager* DesktopMessages() {
  IDesktop* desktop = GetGlobalIDesktop();
  return desktop ? desktop->GetMessageManager() : nullptr;
}

}  // namespace

// ---- Reading a value of one kind

bool ReadValueOfKind(const CPropEditHandler& handler, int unitKind, Value& out, AString& error) {
  CWnd* edit = handler.GetEdit();
  const AString text = edit ? edit->GetWindowText().Trimmed() : AString();
  if (text.empty()) {
    error = L"Please enter a value.";
    return false;
  }
  Value read(Units::kNoUnits);
  if (!handler.GetPropertyValueFromControls(read, false)) {
    error = L"'" + text + L"' is not a valid value.";
    return false;
  }
  // The handler keeps a number typed with a unit of another kind as typed;
  // here only this kind (or a plain number in the chosen unit) will do.
  double si = 0;
  int kind = Units::kNoUnit;
  AString why;
  // Evaluate is called for the kind it finds and the reason it gives; the number in si is not used
  // further.
  if (!read.Evaluate(si, nullptr, &why, &kind)) {
    error = why.empty() ? L"'" + text + L"' is not a valid value." : why;
    return false;
  }
  // With unitKind a length, 5mm passes and 5deg stops here. kNoUnit stays allowed for a plain
  // number.
  if (kind != unitKind && kind != Units::kNoUnit) {
    error = L"'" + text + L"' is not a value of this kind.";
    return false;
  }
  out = read;
  return true;
}

// ---- CSweepAlongVectorDlg

CSweepAlongVectorDlg::CSweepAlongVectorDlg(const Value& length, IDesignInstance* instance, CWnd* parent)
    : CDialog(k_TemplateID, parent), m_Instance(instance), m_Length(length) {
  MapNotify(k_UnitComboID, CBN_SELCHANGE, &CSweepAlongVectorDlg::OnLengthChanged);
  MapNotify(k_LengthEditID, EN_KILLFOCUS, &CSweepAlongVectorDlg::OnLengthChanged);
}

// Defined here because the header only declares CPropEditHandler, and unique_ptr needs the
// complete type to delete it.
CSweepAlongVectorDlg::~CSweepAlongVectorDlg() = default;

int CSweepAlongVectorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The handler is given the dialog's controls, so it is made here and not in the constructor, and
  // once only; a later opening just refills the controls from m_Length.
  if (!m_Handler)
    m_Handler = std::make_unique<CPropEditHandler>(
        EnsureControl(k_UnitComboID, WndKind::ComboBox), EnsureControl(k_LengthEditID, WndKind::Edit), Units::kLength,
        m_Instance ? m_Instance->GetIProject() : nullptr, m_Instance, nullptr, true, false, false);
  m_Handler->UpdatePropertyControls(m_Length);
  return 1;
}

void CSweepAlongVectorDlg::OnLengthChanged() {
  if (m_Handler) m_Handler->HandlePropertyControlEdits(nullptr);
}

void CSweepAlongVectorDlg::OnOK() {
  Value value(L"1mm", Units::kNoUnits);
  AString error;
  if (m_Handler && !ReadValueOfKind(*m_Handler, Units::kLength, value, error)) {
    // Unreadable text: say why and keep the dialog with the previous length
    // (sweeping by a length the user never typed would be worse).
    m_Handler->UpdatePropertyControls(m_Length);
    AfxMessageBox(error, MB_OK | MB_ICONWARNING);
    if (CWnd* edit = GetDlgItem(k_LengthEditID)) edit->SetFocus();
    return;
  }
  // A length of -2mm reads well and is refused only here; 0 passes.
  if (value.GetValue() < 0) {
    if (m_Handler) m_Handler->UpdatePropertyControls(m_Length);
    AfxMessageBox(FormatCatalogue(QuorraMessage::k_Error, 30000, 158), MB_OK);
    if (CWnd* edit = GetDlgItem(k_LengthEditID)) edit->SetFocus();
    return;
  }
  m_Length = value;
  EndDialog(IDOK);
}

// ---- CCreate2DDesignDlg

CCreate2DDesignDlg::CCreate2DDesignDlg(CCreate2DDesignParameters& params, bool offerGeometryMode,
                                       IDesignInstance* source, CWnd* parent)
    : CDialog(k_TemplateID, parent), m_Params(params), m_OfferMode(offerGeometryMode), m_Source(source) {}

void CCreate2DDesignDlg::DoDataExchange(CDataExchange* dx) {
  // DDX_Radio numbers the buttons of a group from 0, starting at the ID given, and yields -1 when
  // none is checked.
  DDX_Radio(dx, k_SectionXYID, m_SectionPlane);
  DDX_Radio(dx, k_ModeXYID, m_Mode);
}

int CCreate2DDesignDlg::OnInitDialog() {
  // Set before the base call, which moves them into the buttons through DoDataExchange; a reopened
  // dialog thus starts from the first choices.
  m_SectionPlane = 0;
  m_Mode = 0;
  CDialog::OnInitDialog();
  auto* combo = dynamic_cast<CComboBox*>(EnsureControl(k_CoordSysComboID, WndKind::ComboBox));
  auto* design = m_Source ? dynamic_cast<EMDesignBase*>(m_Source->GetIDesign()) : nullptr;
  IGeometryManagerOwner* owner = design ? design->GetGeometryManagerOwner() : nullptr;
  IGeometryManager* geometry = owner ? owner->GetGeometryManager() : nullptr;
  if (combo && geometry) {
    combo->ResetContent();
    std::vector<ICoordinateSystem*> systems;
    geometry->GetCoordinateSystems(systems);
    for (ICoordinateSystem* cs : systems) combo->AddString(cs->GetName());
    if (ICoordinateSystem* working = geometry->GetWorkingCoordinateSystem()) {
      // The exact name first (ignoring case), a name it begins only failing that.
      int index = combo->FindStringExact(-1, working->GetName());
      if (index == CB_ERR) index = combo->FindString(-1, working->GetName());
      // If neither search matches, index is CB_ERR (-1), and SetCurSel then clears the selection.
      combo->SetCurSel(index);
    }
  }
  for (int id : {k_ModeLabelID, k_ModeXYID, k_ModeAboutZID})
    if (CWnd* w = EnsureControl(id, WndKind::Button)) w->ShowWindow(m_OfferMode ? SW_SHOW : SW_HIDE);
  return 1;
}

void CCreate2DDesignDlg::OnOK() {
  if (!UpdateData(true)) return;
  auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(k_CoordSysComboID));
  m_Params.SetCoordinateSystem(combo ? combo->GetSelectedText() : AString());
  // Anything outside 0 to 2, such as the -1 of an unchecked group, becomes plane 0.
  m_Params.SetSectionPlane(m_SectionPlane >= 0 && m_SectionPlane <= 2 ? m_SectionPlane : 0);
  // The second button (index 1) gives plane 2 and everything else plane 0. When the mode was not
  // offered, the caller's value stays untouched.
  if (m_OfferMode) m_Params.SetTargetDesignPlane(m_Mode == 1 ? 2 : 0);
  EndDialog(IDOK);
}

// ---- The design settings sheet and pages

CEMDesignSettingsPropSheet::CEMDesignSettingsPropSheet(CDesignSettingsData* settings, IDesignInstance* instance)
    : CQuorraPropertySheet(18113u, nullptr, 0), m_Settings(settings), m_Instance(instance) {}

int CEMDesignSettingsPropSheet::DoModal() {
  // The flags must be changed before the base DoModal, which builds the sheet from them.
  m_psh.dwFlags &= ~PSH_HASHELP;
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  for (int i = 0; i < GetPageCount(); ++i)
    if (auto* page = dynamic_cast<CEMDesignSettingsPropPage*>(GetPage(i))) page->m_PageFlags &= ~PSP_HASHELP;
  // Cleared for each run, because the object may be shown twice and the first pass over the pages
  // must again go without a material check.
  m_Initialized = false;
  return CQuorraPropertySheet::DoModal();
}

int CEMDesignSettingsPropSheet::OnInitDialog() {
  // Remembered first, since the loop moves the active page. Switching can call OnKillActive on the
  // page being left; m_Initialized is still false then, so the background page asks no question.
  const int active = GetActiveIndex();
  for (int i = 0; i < GetPageCount(); ++i) SetActivePage(i);
  if (active >= 0) SetActivePage(active);
  m_Initialized = true;
  return 1;
}

CBackgroundDesignSettingPage::CBackgroundDesignSettingPage(CEMDesignSettingsPropSheet* sheet,
                                                           const AString& materialName, const CDesignDataMgr* dataMgr)
    : CEMDesignSettingsPropPage(sheet, k_TemplateID), m_Material(materialName), m_DataMgr(dataMgr) {
  MapNotify(k_BrowseID, BN_CLICKED, &CBackgroundDesignSettingPage::OnBrowseBackgroundMaterial);
}

int CBackgroundDesignSettingPage::OnInitDialog() {
  CEMDesignSettingsPropPage::OnInitDialog();
  SetControlText(k_BrowseID, m_Material);
  return 1;
}

void CBackgroundDesignSettingPage::OnBrowseBackgroundMaterial() {
  IDesignInstance* instance = GetParentSheet() ? GetParentSheet()->GetIdi() : nullptr;
  AString picked;
  // The project takes the pick over (a material it does not hold is added).
  if (PickMaterialIntoProject(instance ? instance->GetIProject() : nullptr, m_Material, picked) != IDOK) return;
  m_Material = picked;
  SetControlText(k_BrowseID, m_Material);
}

int CBackgroundDesignSettingPage::OnKillActive() {
  CEMDesignSettingsPropSheet* sheet = GetParentSheet();
  // Until the sheet is initialised, or without a data manager, the page can be left without a
  // material check.
  if (!sheet || !sheet->IsInitialized() || !m_DataMgr) return CEMDesignSettingsPropPage::OnKillActive();
  if (m_DataMgr->CheckBackgroundMaterial(m_Material)) {
    QuorraMessage question(QuorraMessage::k_Warning, 0, 24614, 0, 6, AString(), AString(), false);
    if (QuorraMessageManager* mm = GetAppMessageManager()) {
      mm->PostQuorraMessage(question);
      if (mm->AskUser(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
    }
    return CEMDesignSettingsPropPage::OnKillActive();
  }
  // Returning 0 keeps the page active. These messages go through the desktop's manager, while the
  // question above uses the application's.
  if (QuorraMessageManager* mm = DesktopMessages()) mm->ShowQueuedMessages(MB_ICONERROR, AString());
  return 0;
}

CSetMaterialOverridePage::CSetMaterialOverridePage(CEMDesignSettingsPropSheet* sheet)
    : CEMDesignSettingsPropPage(sheet, k_TemplateID) {}

int CSetMaterialOverridePage::OnInitDialog() {
  CEMDesignSettingsPropPage::OnInitDialog();
  const CDesignSettingsData* settings = GetParentSheet() ? GetParentSheet()->GetDesignSettings() : nullptr;
  // The control IDs come from the stand-alone dialog, so both templates must use the same ones.
  // Without settings the box starts clear.
  SetCheck(CSetMaterialOverrideDlg::k_OverrideID, settings && settings->GetAllowMaterialOverride() ? 1 : 0);
  SetCheck(CSetMaterialOverrideDlg::k_SaveAsDefaultID, 0);
  return 1;
}

// Runs whenever the page is left, also during the sheet's first pass, when it writes back the
// value just loaded. The settings change before the sheet is confirmed, so a caller must drop its
// copy on cancel.
int CSetMaterialOverridePage::OnKillActive() {
  if (CDesignSettingsData* settings = GetParentSheet() ? GetParentSheet()->GetDesignSettingsForEdit() : nullptr)
    settings->SetAllowMaterialOverride(GetCheck(CSetMaterialOverrideDlg::k_OverrideID) != 0);
  if (GetCheck(CSetMaterialOverrideDlg::k_SaveAsDefaultID) == BST_CHECKED) m_SaveAsDefault = true;
  return CEMDesignSettingsPropPage::OnKillActive();
}

CSetMaterialOverrideDlg::CSetMaterialOverrideDlg(CDesignSettingsData* settings, CWnd* parent)
    : CDialog(k_TemplateID, parent), m_Settings(settings) {}

int CSetMaterialOverrideDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetCheck(k_OverrideID, m_Settings && m_Settings->GetAllowMaterialOverride() ? 1 : 0);
  SetCheck(k_SaveAsDefaultID, 0);
  return 1;
}

void CSetMaterialOverrideDlg::OnOK() {
  if (m_Settings) m_Settings->SetAllowMaterialOverride(GetCheck(k_OverrideID) == BST_CHECKED);
  // Only records the wish; acting on it is up to the caller, through GetSaveAsDefault.
  if (GetCheck(k_SaveAsDefaultID) == BST_CHECKED) m_SaveAsDefault = true;
  EndDialog(IDOK);
}
