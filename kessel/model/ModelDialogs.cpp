#include "kessel/model/ModelDialogs.h"

#include "EMCoreInterfaces/IEMDesign.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignDataMgr.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/Project.h"
#include "host/kernel/GeometryManager.h"
#include "host/mfc/ModalDriver.h"
#include "host/plinth/Material.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Units.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/design/DesignSettingsData.h"
#include "kessel/design/EMDesignBase.h"

namespace {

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

// ---- CValueUnitControls

CValueUnitControls::CValueUnitControls(CDialog& dialog, int editID, int comboID, int unitKind)
    : m_Dialog(dialog), m_EditID(editID), m_ComboID(comboID), m_UnitKind(unitKind) {
  auto* combo = dynamic_cast<CComboBox*>(m_Dialog.EnsureControl(m_ComboID, WndKind::ComboBox));
  if (!combo) return;
  combo->ResetContent();
  for (int units : Units::GetUnitsOfKind(unitKind)) combo->AddString(Units::GetUnitString(units));
}

void CValueUnitControls::Show(const Value& value) {
  auto* combo = dynamic_cast<CComboBox*>(m_Dialog.GetDlgItem(m_ComboID));
  // The unit the text names, else the value's own, else the kind's default.
  int units = value.GetExplicitUnits();
  if (Units::GetUnitKind(units) != m_UnitKind) units = value.GetUnits();
  if (Units::GetUnitKind(units) != m_UnitKind) units = Units::GetDefaultUnits(m_UnitKind);
  Value shown(value);
  if (value.IsConstant() && Units::GetUnitKind(value.GetUnits()) == m_UnitKind) shown.ConvertToUnits(units);
  m_Dialog.SetControlText(m_EditID, shown.IsConstant() ? shown.GetValueText(false) : value.GetText());
  if (combo) combo->SetCurSel(combo->FindStringExact(-1, Units::GetUnitString(units)));
}

bool CValueUnitControls::Read(Value& out, AString& error) const {
  const AString text = m_Dialog.GetControlText(m_EditID).Trimmed();
  auto* combo = dynamic_cast<CComboBox*>(m_Dialog.GetDlgItem(m_ComboID));
  const AString unitName = combo ? combo->GetSelectedText() : AString();
  const int units = unitName.empty() ? Units::GetDefaultUnits(m_UnitKind) : Units::GetFullUnitType(unitName);
  if (text.empty()) {
    error = L"Please enter a value.";
    return false;
  }
  Value v(text, units);
  double si = 0;
  int kind = 0;
  if (!v.IsValid() || !v.Evaluate(si, nullptr, &error, &kind)) {
    if (error.empty()) error = v.GetParseError();
    if (error.empty()) error = L"'" + text + L"' is not a valid value.";
    return false;
  }
  if (kind != m_UnitKind && kind != Units::kNoUnit) {
    error = L"'" + text + L"' is not a value of this kind.";
    return false;
  }
  out = v;
  return true;
}

void CValueUnitControls::Normalise() {
  Value v;
  AString error;
  if (Read(v, error)) Show(v);
}

// ---- CSweepAlongVectorDlg

CSweepAlongVectorDlg::CSweepAlongVectorDlg(const Value& length, IDesignInstance* instance, CWnd* parent)
    : CDialog(k_TemplateID, parent), m_Instance(instance), m_Length(length) {
  MapNotify(k_UnitComboID, CBN_SELCHANGE, &CSweepAlongVectorDlg::OnLengthChanged);
  MapNotify(k_LengthEditID, EN_KILLFOCUS, &CSweepAlongVectorDlg::OnLengthChanged);
}

int CSweepAlongVectorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_Handler) m_Handler = std::make_unique<CValueUnitControls>(*this, k_LengthEditID, k_UnitComboID, Units::kLength);
  m_Handler->Show(m_Length);
  return 1;
}

void CSweepAlongVectorDlg::OnLengthChanged() {
  if (m_Handler) m_Handler->Normalise();
}

void CSweepAlongVectorDlg::OnOK() {
  Value value(L"1mm", Units::kNoUnits);
  AString error;
  if (m_Handler && !m_Handler->Read(value, error)) {
    // Unreadable text: say why and keep the dialog with the previous length.
    m_Handler->Show(m_Length);
    AfxMessageBox(error, MB_OK | MB_ICONWARNING);
    if (CWnd* edit = GetDlgItem(k_LengthEditID)) edit->SetFocus();
    return;
  }
  if (value.GetValue() < 0) {
    if (m_Handler) m_Handler->Show(m_Length);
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
  DDX_Radio(dx, k_SectionXYID, m_SectionPlane);
  DDX_Radio(dx, k_ModeXYID, m_Mode);
}

int CCreate2DDesignDlg::OnInitDialog() {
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
  m_Params.SetSectionPlane(m_SectionPlane >= 0 && m_SectionPlane <= 2 ? m_SectionPlane : 0);
  if (m_OfferMode) m_Params.SetTargetDesignPlane(m_Mode == 1 ? 2 : 0);
  EndDialog(IDOK);
}

// ---- The design settings sheet and pages

CEMDesignSettingsPropSheet::CEMDesignSettingsPropSheet(CDesignSettingsData* settings, IDesignInstance* instance)
    : CQuorraPropertySheet(18113u, nullptr, 0), m_Settings(settings), m_Instance(instance) {}

int CEMDesignSettingsPropSheet::DoModal() {
  m_psh.dwFlags &= ~PSH_HASHELP;
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  for (int i = 0; i < GetPageCount(); ++i)
    if (auto* page = dynamic_cast<CEMDesignSettingsPropPage*>(GetPage(i))) page->m_PageFlags &= ~PSP_HASHELP;
  m_Initialized = false;
  return CQuorraPropertySheet::DoModal();
}

int CEMDesignSettingsPropSheet::OnInitDialog() {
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
  IProject* project = instance ? instance->GetIProject() : nullptr;
  CMaterialManager* materials = project ? project->GetMaterialManager() : nullptr;
  AString picked;
  if (RunMaterialPicker(m_Material, picked) != IDOK || picked.empty()) return;
  // The project takes the pick over (a material it does not hold is added).
  if (materials && !materials->GetMaterial(picked)) materials->AddMaterial(picked);
  m_Material = picked;
  SetControlText(k_BrowseID, m_Material);
}

int CBackgroundDesignSettingPage::OnKillActive() {
  CEMDesignSettingsPropSheet* sheet = GetParentSheet();
  if (!sheet || !sheet->IsInitialized() || !m_DataMgr) return CEMDesignSettingsPropPage::OnKillActive();
  if (m_DataMgr->CheckBackgroundMaterial(m_Material)) {
    QuorraMessage question(QuorraMessage::k_Warning, 0, 24614, 0, 6, AString(), AString(), false);
    if (QuorraMessageManager* mm = GetAppMessageManager()) {
      mm->PostQuorraMessage(question);
      if (mm->AskUser(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
    }
    return CEMDesignSettingsPropPage::OnKillActive();
  }
  if (QuorraMessageManager* mm = DesktopMessages()) mm->ShowQueuedMessages(MB_ICONERROR, AString());
  return 0;
}

CSetMaterialOverridePage::CSetMaterialOverridePage(CEMDesignSettingsPropSheet* sheet)
    : CEMDesignSettingsPropPage(sheet, k_TemplateID) {}

int CSetMaterialOverridePage::OnInitDialog() {
  CEMDesignSettingsPropPage::OnInitDialog();
  const CDesignSettingsData* settings = GetParentSheet() ? GetParentSheet()->GetDesignSettings() : nullptr;
  SetCheck(CSetMaterialOverrideDlg::k_OverrideID, settings && settings->GetAllowMaterialOverride() ? 1 : 0);
  SetCheck(CSetMaterialOverrideDlg::k_SaveAsDefaultID, 0);
  return 1;
}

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
  if (GetCheck(k_SaveAsDefaultID) == BST_CHECKED) m_SaveAsDefault = true;
  EndDialog(IDOK);
}
