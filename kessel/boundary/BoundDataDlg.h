// The frame of the boundary dialog: the sheet CBoundDataDlg whose pages the
// product's boundary types supply (CBoundDataDlgPage), the single-page frame
// CBoundDataDlgPageWrapperDlg and the built-in "Defaults" page.
//
//   CBoundDataDlg sheet(ui, instance, kTitleID, /*wizard=*/false);
//   CMyPortPage general;                   // a CBoundDataDlgPage of the product
//   sheet.InsertPage(&general, -1);
//   int code = sheet.DoModal();            // 1, 12325 (Finish), 2 or 10
//
// The sheet edits the UI boundary's boundary (a copy for an existing one):
// the store changes only through the command the caller builds after OK. A
// page leaves only when its data is valid (Back never validates). A page that
// needs a pick in the 3-D view calls SaveStateAndExit: the dialog ends with
// 10 and the next opening shows the same page at the same place. With one page
// the sheet shows it in the wrapper dialog, without tabs or wizard buttons.
#pragma once

#include <memory>

#include "host/mfc/Dialog.h"
#include "host/mfc/PropertySheet.h"
#include "host/plinth/VariableValues.h"

class CBoundary;
class CBoundaryModule;
class CBoundDataDlgPage;
class CUIBoundary;
class IDesignInstance;
class IEditor3D;

class CBoundDataDlgPageWrapperDlg;

// The base of every page of the boundary dialog: moves data between the
// boundary under edit and the page, applies with validation, and keeps the
// 3-D display in step.
class CBoundDataDlgPage : public CPropertyPage, public IQuerySiblings {
public:
  // The sibling query a page answers true while it applies.
  static constexpr long k_QueryApplying = 1134;

  CBoundDataDlgPage(unsigned resourceID, unsigned titleID);

  unsigned GetPageResourceID() const { return m_ResourceID; }
  unsigned GetPageTitleID() const { return m_TitleID; }
  void SetBoundDataDlg(class CBoundDataDlg* sheet) { m_Sheet = sheet; }
  class CBoundDataDlg* GetBoundDataDlg() const { return m_Sheet; }
  bool CanCreateVariables() const { return m_CanCreateVariables; }
  bool InitIsDone() const { return m_InitDone; }
  bool IsApplying() const { return m_Applying; }

  // ---- the product's part
  // Copies the boundary's data into the page members.
  virtual void SaveBoundaryDataToDialog(const CBoundary* boundary) {}
  // Writes the page members into the boundary under edit.
  virtual void SaveDialogDataToBoundary() {}
  // Checks the page (posting messages for what is wrong).
  virtual bool IsDialogDataValid() { return true; }
  virtual int InitializeDialogControls() { return 1; }
  // The type's defaults (standard or the user's) into the page and the
  // boundary under edit. Nothing without a defaults object.
  virtual void OnDefaultsButton();

  int OnInitDialog() override;
  int OnSetActive() override;
  int OnKillActive() override;
  long OnWizardBack() override;
  int OnWizardFinish() override { return OnKillActive(); }
  int OnApply() override;
  long OnQuerySiblings(long wParam, long lParam) override;

  // The boundary under edit (the sheet's UI boundary's), or null.
  CBoundary* GetEditedBoundary() const;

protected:
  // After a control change: members to the boundary, the display follows.
  void OnRefresh();
  void SetCanCreateVariables(bool can) { m_CanCreateVariables = can; }

private:
  // Whether the page may be left (see the header).
  bool DoApply();

  unsigned m_ResourceID;
  unsigned m_TitleID;
  class CBoundDataDlg* m_Sheet = nullptr;
  bool m_CanCreateVariables = false;
  bool m_InitDone = false;
  bool m_Applying = false;
  bool m_GoingBack = false;
};

// The "Defaults" page: saves the edited boundary's data as the user's
// defaults of its type, or clears them.
class CBoundaryDefaultsPage : public CBoundDataDlgPage {
public:
  static constexpr unsigned k_TemplateID = 18001;
  static constexpr int k_SaveID = 5063;
  static constexpr int k_RevertID = 5064;
  static constexpr int k_UseTextID = 5098;
  static constexpr int k_SaveTextID = 5099;
  static constexpr int k_RevertTextID = 5100;

  CBoundaryDefaultsPage();
  // Excitations read "excitation" in the three texts.
  int InitializeDialogControls() override;
  void OnSaveDefaults();
  void OnRevertToStandardDefaults();
};

class CBoundDataDlg : public CPropertySheet {
public:
  // Ends a dialog that asks for a pick in the 3-D view.
  static constexpr int k_RETCONTINUE = 10;

  CBoundDataDlg(CUIBoundary* ui, IDesignInstance* instance, unsigned titleID, bool wizard);
  // Wizard mode when the design's options ask for wizards and the boundary
  // under edit is new.
  CBoundDataDlg(CUIBoundary* ui, IDesignInstance* instance, unsigned titleID);
  ~CBoundDataDlg() override;

  CUIBoundary* GetUIBoundary() const { return m_UI; }
  IDesignInstance* GetIdi() const { return m_Instance; }
  unsigned GetTitleID() const { return m_TitleID; }
  bool GetDoWizard() const { return m_Wizard; }
  bool GetSkipValidation() const { return m_SkipValidation; }
  void DontAddDefaultsPage() { m_AddDefaultsPage = false; }
  IEditor3D* GetIEditor3D() const { return m_Editor; }
  CBoundaryModule* GetModule() const;
  // The instance's variable values (its design's and the project's), read
  // anew on every call so that pages evaluate against the current variation;
  // empty without an instance.
  const VariableValues& GetVariableValues();
  CBoundaryDefaultsPage& GetDefaultsPage() { return *m_DefaultsPage; }
  // The wrapper while the single page is shown in it, else null.
  CBoundDataDlgPageWrapperDlg* GetWrapper() const { return m_Wrapper; }

  // -1 appends; otherwise the page goes before the page at `position`.
  void InsertPage(CBoundDataDlgPage* page, int position);
  // 1 (OK), 12325 (Finish), 2 (Cancel) or 10 (a pick was asked for). OK on
  // an existing boundary that the store no longer holds: message 5/10036
  // and Cancel.
  int DoModal() override;
  // Keeps the active page and the window position in the module's edit
  // state, applies the active page (validation skipped when asked) and ends
  // the dialog with 10.
  void SaveStateAndExit(bool skipValidation);
  void SetWizardModeTitle(CBoundDataDlgPage* page);
  void SetWizardModeButtons();
  // The buttons for a page about to be shown.
  void SetWizardModeButtonsFor(const CBoundDataDlgPage* page);
  // The tab text a page shows in wizard mode (empty: its title).
  AString GetPageTabText(const CBoundDataDlgPage* page) const;

  // Where a dialog reopened after a pick was put (empty otherwise).
  const CRect& GetReopenedAt() const { return m_ReopenedAt; }
  // Called by the first page activation: validation goes on.
  void OnSheetInitialized();

private:
  void Init();

  CUIBoundary* m_UI;
  IDesignInstance* m_Instance;
  unsigned m_TitleID;
  bool m_Wizard;
  bool m_SkipValidation = true;
  bool m_AddDefaultsPage = true;
  IEditor3D* m_Editor = nullptr;
  VariableValues m_VariableValues;
  std::unique_ptr<CBoundaryDefaultsPage> m_DefaultsPage;
  CBoundDataDlgPageWrapperDlg* m_Wrapper = nullptr;
  CRect m_ReopenedAt;
  std::vector<std::pair<const CBoundDataDlgPage*, AString>> m_TabTexts;
};

class CBoundDataDlgPageWrapperDlg : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 18000;
  static constexpr int k_PlaceholderID = 5066;
  static constexpr int k_LineID = 5065;

  explicit CBoundDataDlgPageWrapperDlg(CBoundDataDlgPage* page);
  CBoundDataDlgPage* GetPage() const { return m_Page; }
  int OnInitDialog() override;
  // Closes with OK only when the page may be left.
  void OnOK() override;
  int DoModal() override;

private:
  CBoundDataDlgPage* m_Page;
};
