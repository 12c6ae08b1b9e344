// The model's dialogs on the host's headless UI layer:
//
// CSweepAlongVectorDlg (dialog 18115 "Sweep Along Vector") asks the length
// by which pasted 2-D sheets are swept along z; CCreate2DDesignDlg (18116
// "Create 2D Design") chooses the coordinate system, section plane and 2-D
// geometry mode of a new 2-D design; the "Design Settings" sheet
// (CEMDesignSettingsPropSheet) with its background-material and
// material-override pages, and the stand-alone CSetMaterialOverrideDlg, edit a
// copy of a design's settings that the caller then hands to
// CSetEMDesignSettingsCmd.
//
//   CSweepAlongVectorDlg dlg(Value(L"1mm", 90), instance, nullptr);
//   if (dlg.DoModal() == IDOK) design->Paste2DXYDesignDataInto3D(instance, block, dlg.GetZLength());
//
//   CCreate2DDesignParameters params;
//   CCreate2DDesignDlg create(params, /*offerMode=*/true, source, nullptr);
//   if (create.DoModal() == IDOK) ... CCreate2DDesignCmd(source, type, params) ...
//
//   auto edit = live->Clone();
//   CEMDesignSettingsPropSheet sheet(edit.get(), instance);
//   CSetMaterialOverridePage override(&sheet);
//   sheet.AddPage(&override);
//   if (sheet.DoModal() == IDOK) executor.Execute(... edit.release(), live ...);
#pragma once

#include <memory>
#include <vector>

#include "host/mfc/Dialog.h"
#include "host/mfc/QuorraPropertySheet.h"
#include "host/plinth/Value.h"
#include "kessel/model/Create2DDesignParameters.h"

class CDesignDataMgr;
class CPropEditHandler;
class CDesignSettingsData;
class IDesignInstance;

// Reads the controls of a value-with-unit handler as a value of one unit kind
// (a plain number is in the chosen unit): false, `out` unchanged and `error`
// saying why, for an empty text, one that does not parse or evaluate, or a
// value of another kind.
bool ReadValueOfKind(const CPropEditHandler& handler, int unitKind, Value& out, AString& error);

class CSweepAlongVectorDlg : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 18115;
  static constexpr int k_LengthEditID = 5156;
  static constexpr int k_UnitComboID = 5157;

  CSweepAlongVectorDlg(const Value& length, IDesignInstance* instance, CWnd* parent);
  ~CSweepAlongVectorDlg() override;
  int OnInitDialog() override;
  // Unit change or focus loss: the pair is normalised.
  void OnLengthChanged();
  // A negative length shows message 158 and keeps the dialog open with the
  // previous length; so does a text that is no length. Zero is accepted.
  void OnOK() override;
  const Value& GetZLength() const { return m_Length; }

private:
  IDesignInstance* m_Instance;
  Value m_Length;
  std::unique_ptr<CPropEditHandler> m_Handler;
};

class CCreate2DDesignDlg : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 18116;
  static constexpr int k_CoordSysComboID = 5158;
  static constexpr int k_SectionXYID = 5159;
  static constexpr int k_ModeLabelID = 5162;
  static constexpr int k_ModeXYID = 5163;
  static constexpr int k_ModeAboutZID = 5164;

  // `params` is filled on OK (the caller keeps it).
  CCreate2DDesignDlg(CCreate2DDesignParameters& params, bool offerGeometryMode, IDesignInstance* source,
                     CWnd* parent);
  void DoDataExchange(CDataExchange* dx) override;
  // Lists the source model's coordinate systems and selects the working one.
  int OnInitDialog() override;
  void OnOK() override;

private:
  CCreate2DDesignParameters& m_Params;
  bool m_OfferMode;
  IDesignInstance* m_Source;
  int m_SectionPlane = 0;
  int m_Mode = 0;
};

class CEMDesignSettingsPropSheet : public CQuorraPropertySheet {
public:
  // `settings` (an edit copy) and `instance` are borrowed.
  CEMDesignSettingsPropSheet(CDesignSettingsData* settings, IDesignInstance* instance);
  // Without Help and Apply Now.
  int DoModal() override;
  // Shows every page once (so that each is initialised), then the page the
  // sheet opened on.
  int OnInitDialog() override;

  const CDesignSettingsData* GetDesignSettings() const { return m_Settings; }
  CDesignSettingsData* GetDesignSettingsForEdit() { return m_Settings; }
  IDesignInstance* GetIdi() const { return m_Instance; }
  bool IsInitialized() const { return m_Initialized; }

private:
  CDesignSettingsData* m_Settings;
  IDesignInstance* m_Instance;
  bool m_Initialized = false;
};

class CEMDesignSettingsPropPage : public CPropertyPage {
public:
  CEMDesignSettingsPropPage(CEMDesignSettingsPropSheet* sheet, unsigned templateID)
      : CPropertyPage(templateID), m_Sheet(sheet) {}
  CEMDesignSettingsPropSheet* GetParentSheet() const { return m_Sheet; }
  void DoDataExchange(CDataExchange*) override {}
  unsigned m_PageFlags = 0x20;  // PSP_HASHELP until the sheet clears it

private:
  CEMDesignSettingsPropSheet* m_Sheet;
};

class CBackgroundDesignSettingPage : public CEMDesignSettingsPropPage {
public:
  static constexpr unsigned k_TemplateID = 18118;
  static constexpr int k_BrowseID = 5167;

  CBackgroundDesignSettingPage(CEMDesignSettingsPropSheet* sheet, const AString& materialName,
                               const CDesignDataMgr* dataMgr);
  int OnInitDialog() override;
  // Lets the user pick a material; a pick the project accepts is shown.
  void OnBrowseBackgroundMaterial();
  // After the sheet is initialised: the material check (a question on a
  // warning, the queued messages on an error keep the page).
  int OnKillActive() override;
  const AString& GetBackgroundMaterialName() const { return m_Material; }

private:
  AString m_Material;
  const CDesignDataMgr* m_DataMgr;
};

class CSetMaterialOverridePage : public CEMDesignSettingsPropPage {
public:
  static constexpr unsigned k_TemplateID = 18117;
  explicit CSetMaterialOverridePage(CEMDesignSettingsPropSheet* sheet);
  int OnInitDialog() override;
  int OnKillActive() override;
  bool GetSaveAsDefault() const { return m_SaveAsDefault; }

private:
  bool m_SaveAsDefault = false;
};

class CSetMaterialOverrideDlg : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 18114;
  static constexpr int k_OverrideID = 5153;
  static constexpr int k_SaveAsDefaultID = 5155;

  CSetMaterialOverrideDlg(CDesignSettingsData* settings, CWnd* parent);
  int OnInitDialog() override;
  void OnOK() override;
  CDesignSettingsData* GetDesignSettingsData() const { return m_Settings; }
  bool GetSaveAsDefault() const { return m_SaveAsDefault; }

private:
  CDesignSettingsData* m_Settings;
  bool m_SaveAsDefault = false;
};
