/*
 * Moves a boundary's data between the dialog pages and the boundary under edit, and decides when a
 * page may be left and how the dialog ends. A page loads the boundary in OnInitDialog, writes it
 * back through OnRefresh, and writes it once more in DoApply when it is left, where validation
 * also takes place. The sheet holds what the pages share: the UI boundary, the skip-validation
 * flag and the wizard state. The module's edit state carries page index and window position from
 * one dialog to the next. A sheet with a single page hands it to the wrapper dialog, which makes
 * the activation and leave calls itself.
 */
#include "kessel/boundary/BoundDataDlg.h"

#include <algorithm>

#include "host/appframe/VariableList.h"
#include "host/plinth/MessageManager.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/StringLoading.h"
#include "kessel/KesselInit.h"
#include "kessel/boundary/BoundaryDefaults.h"
#include "kessel/boundary/BoundaryModule.h"
#include "kessel/boundary/UIBoundary.h"
#include "kessel/design/EMDefaults.h"
#include "kessel/design/EMDesignBase.h"

// ---- CBoundDataDlgPage ----------------------------------------------------------

CBoundDataDlgPage::CBoundDataDlgPage(unsigned resourceID, unsigned titleID)
    : CPropertyPage(resourceID, titleID), m_ResourceID(resourceID), m_TitleID(titleID) {}

CBoundary* CBoundDataDlgPage::GetEditedBoundary() const {
  CUIBoundary* ui = m_Sheet ? m_Sheet->GetUIBoundary() : nullptr;
  return ui ? ui->GetBoundaryForEdit() : nullptr;
}

// Loads the boundary twice: the first load gives InitializeDialogControls filled members to work
// with, the second puts the values into the controls it has just set up. m_InitDone stays false
// until then, so an OnRefresh raised during set-up returns early and cannot write half-loaded
// members into the boundary.
int CBoundDataDlgPage::OnInitDialog() {
  m_InitDone = false;
  CPropertyPage::OnInitDialog();
  if (m_Sheet) m_Sheet->SetWizardModeTitle(this);
  SaveBoundaryDataToDialog(GetEditedBoundary());
  UpdateData(false);
  const int result = InitializeDialogControls();
  SaveBoundaryDataToDialog(GetEditedBoundary());
  UpdateData(false);
  m_InitDone = true;
  OnRefresh();
  return result;
}

// The first activation ends the sheet's initial skip-validation phase. The buttons are set for
// this page explicitly, because the sheet may not yet report it as the active one.
int CBoundDataDlgPage::OnSetActive() {
  if (m_Sheet) {
    m_Sheet->OnSheetInitialized();
    m_Sheet->SetWizardModeButtonsFor(this);
  }
  return CPropertyPage::OnSetActive();
}

void CBoundDataDlgPage::OnRefresh() {
  if (!m_InitDone) return;
  UpdateData(true);
  SaveDialogDataToBoundary();
  // The boundary must be written first, since the cached data and the display are refreshed from
  // the UI boundary that owns the edit.
  if (CUIBoundary* ui = m_Sheet ? m_Sheet->GetUIBoundary() : nullptr) {
    ui->RefreshTypeSpecificCacheData();
    ui->RefreshVisualization();
  }
}

// Writes the members to the boundary before validating, so even refused data reaches the boundary
// under edit. The variable name space in `scope` lives until the return and so covers both the
// product's write and its check.
bool CBoundDataDlgPage::DoApply() {
  CBoundaryModule* module = m_Sheet ? m_Sheet->GetModule() : nullptr;
  std::unique_ptr<VariableNameSpace> scope = module ? module->MakeVariableNameSpace() : nullptr;
  m_Applying = true;
  QuorraMessageManager* mm = GetAppMessageManager();
  // Going back never validates; what the page posts meanwhile is dropped.
  std::vector<QuorraMessage> held;
  if (m_GoingBack && mm) held = mm->TakeQueuedMessages();
  SaveDialogDataToBoundary();
  if (m_GoingBack && mm) {
    mm->ClearQueue();
    for (const QuorraMessage& m : held) mm->PostQuorraMessage(m);
  }
  bool ok = true;
  if (!(m_Sheet && m_Sheet->GetSkipValidation()) && !m_GoingBack) {
    // A page that refuses its data fails even when it posted no message.
    const bool valid = IsDialogDataValid();
    // Bringing this page forward makes the sheet leave another one. That page's OnKillActive finds
    // m_Applying set through k_QueryApplying and does not start an apply of its own.
    if (!valid && m_Sheet && m_Sheet->IsOpen() && m_Sheet->GetActivePage() != this) m_Sheet->SetActivePage(this);
    // Read before the queue is shown. A queued message refuses the page even when
    // IsDialogDataValid returned true.
    const bool shown = mm && mm->HasQueuedMessages();
    if (module) module->ShowQueuedMessages(m_Sheet ? m_Sheet->GetIdi() : nullptr);
    ok = valid && !shown;
  }
  // Back skips validation for one apply only; the next one from this page validates again.
  m_GoingBack = false;
  m_Applying = false;
  return ok;
}

// UpdateData must come before DoApply, which reads the members and not the controls. Both are
// skipped while a sibling is applying, and returning 0 keeps the page active.
int CBoundDataDlgPage::OnKillActive() {
  if (!(m_Sheet && m_Sheet->QuerySiblings(k_QueryApplying, 0))) {
    if (!UpdateData(true)) return 0;
    if (!DoApply()) return 0;
  }
  return CPropertyPage::OnKillActive();
}

long CBoundDataDlgPage::OnWizardBack() {
  m_GoingBack = true;
  return CPropertyPage::OnWizardBack();
}

// The active page has already applied in OnKillActive, which a property sheet calls before
// OnApply, so only the other pages apply here.
int CBoundDataDlgPage::OnApply() {
  if (m_Sheet && m_Sheet->GetActivePage() != this) {
    if (!DoApply()) return 0;
  }
  return CPropertyPage::OnApply();
}

long CBoundDataDlgPage::OnQuerySiblings(long wParam, long) { return wParam == k_QueryApplying && m_Applying ? 1 : 0; }

// The defaults go into a clone and from there into the page; OnRefresh then writes the page into
// the boundary under edit. Only values that the page itself carries therefore reach that boundary.
void CBoundDataDlgPage::OnDefaultsButton() {
  CUIBoundary* ui = m_Sheet ? m_Sheet->GetUIBoundary() : nullptr;
  CBoundary* edited = GetEditedBoundary();
  if (!ui || !edited) return;
  std::unique_ptr<CBoundaryDefaults> defaults = ui->GetBoundaryDefaults();
  if (!defaults) return;
  std::unique_ptr<CBoundary> clone = edited->CloneBoundary();
  defaults->LoadDefaultData(clone.get());
  SaveBoundaryDataToDialog(clone.get());
  UpdateData(false);
  clone.reset();
  OnRefresh();
}

// ---- CBoundaryDefaultsPage --------------------------------------------------------

CBoundaryDefaultsPage::CBoundaryDefaultsPage() : CBoundDataDlgPage(k_TemplateID, 18022) {
  MapNotify(k_SaveID, BN_CLICKED, &CBoundaryDefaultsPage::OnSaveDefaults);
  MapNotify(k_RevertID, BN_CLICKED, &CBoundaryDefaultsPage::OnRevertToStandardDefaults);
}

// Replaces the three texts only for an excitation; other boundaries keep what the dialog template
// holds.
int CBoundaryDefaultsPage::InitializeDialogControls() {
  const CBoundary* b = GetEditedBoundary();
  if (b && b->GetBoundData() && b->GetBoundData()->IsExcitation()) {
    SetDlgItemText(k_UseTextID, i18n::LoadAString(18055));
    SetDlgItemText(k_SaveTextID, i18n::LoadAString(18053));
    SetDlgItemText(k_RevertTextID, i18n::LoadAString(18054));
  }
  return 1;
}

// Saves the boundary as last written, so it relies on the previous page having applied its
// controls when it was left.
void CBoundaryDefaultsPage::OnSaveDefaults() {
  CUIBoundary* ui = GetBoundDataDlg() ? GetBoundDataDlg()->GetUIBoundary() : nullptr;
  if (!ui) return;
  if (std::unique_ptr<CBoundaryDefaults> defaults = ui->GetBoundaryDefaults()) defaults->SaveUserDefaults(GetEditedBoundary());
}

void CBoundaryDefaultsPage::OnRevertToStandardDefaults() {
  CUIBoundary* ui = GetBoundDataDlg() ? GetBoundDataDlg()->GetUIBoundary() : nullptr;
  if (!ui) return;
  if (std::unique_ptr<CBoundaryDefaults> defaults = ui->GetBoundaryDefaults()) defaults->ClearUserDefaults();
}

// ---- CBoundDataDlg -----------------------------------------------------------------

CBoundDataDlg::CBoundDataDlg(CUIBoundary* ui, IDesignInstance* instance, unsigned titleID, bool wizard)
    : CPropertySheet(i18n::LoadAString(titleID)), m_UI(ui), m_Instance(instance), m_TitleID(titleID), m_Wizard(wizard) {
  Init();
}

CBoundDataDlg::CBoundDataDlg(CUIBoundary* ui, IDesignInstance* instance, unsigned titleID)
    : CPropertySheet(i18n::LoadAString(titleID)), m_UI(ui), m_Instance(instance), m_TitleID(titleID), m_Wizard(false) {
  CBoundaryModule* module = GetModule();
  auto* design = module ? dynamic_cast<EMDesignBase*>(module->GetDesign()) : nullptr;
  EMDefaults* options = design ? design->GetEMDefaults(GetGlobalIDesktop()) : nullptr;
  // `options` is non-null only when `module` is, so the second test needs no check of its own. The
  // flag must be settled before Init, which reads it to set wizard mode.
  m_Wizard = options && options->GetUseWizard() && module->GetSavedBoundaryEditState().GetSavedBoundaryIsNew();
  Init();
}

CBoundDataDlg::~CBoundDataDlg() {
  // The defaults page goes before the sheet that lists it.
  if (m_DefaultsPage && GetPageIndex(m_DefaultsPage.get()) >= 0) RemovePage(m_DefaultsPage.get());
}

void CBoundDataDlg::Init() {
  m_Editor = GetModule() ? GetModule()->GetEditor3D() : nullptr;
  // Created in wizard mode too, so that GetDefaultsPage has an object to return; DoModal decides
  // whether it joins the sheet.
  m_DefaultsPage = std::make_unique<CBoundaryDefaultsPage>();
  m_DefaultsPage->SetBoundDataDlg(this);
  if (m_Wizard) SetWizardMode();
}

// The reference is to a member that the next call clears and refills, so a caller must not keep it
// across calls.
const VariableValues& CBoundDataDlg::GetVariableValues() {
  m_VariableValues = VariableValues();
  if (m_Instance) m_Instance->GetInstanceVariableValues(m_VariableValues, true);
  return m_VariableValues;
}

CBoundaryModule* CBoundDataDlg::GetModule() const { return m_UI ? m_UI->GetBoundaryModule() : nullptr; }

void CBoundDataDlg::InsertPage(CBoundDataDlgPage* page, int position) {
  if (!page) return;
  page->SetBoundDataDlg(this);
  if (position < 0 || position >= GetPageCount()) {
    AddPage(page);
    return;
  }
  // Pages are only ever appended, so those from `position` on are taken off and added again behind
  // the new one. With One and Three in the sheet, inserting Two at 1 removes Three, adds Two and
  // adds Three back.
  std::vector<CPropertyPage*> after;
  while (GetPageCount() > position) {
    after.push_back(GetPage(position));
    RemovePage(position);
  }
  AddPage(page);
  for (CPropertyPage* p : after) AddPage(p);
}

void CBoundDataDlg::OnSheetInitialized() { m_SkipValidation = false; }

void CBoundDataDlg::SetWizardModeButtons() {
  SetWizardModeButtonsFor(dynamic_cast<const CBoundDataDlgPage*>(GetActivePage()));
}

void CBoundDataDlg::SetWizardModeButtonsFor(const CBoundDataDlgPage* page) {
  if (!m_Wizard) return;
  // An index below zero, for a page the sheet does not list, counts as the first page. With three
  // pages, index 0 gets Next, 1 gets Back and Next, 2 gets Back and Finish.
  const int n = GetPageCount(), i = std::max(0, GetPageIndex(page));
  if (n <= 1)
    SetWizardButtons(PSWIZB_FINISH);
  else if (i == 0)
    SetWizardButtons(PSWIZB_NEXT);
  else if (i == n - 1)
    SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  else
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
}

void CBoundDataDlg::SetWizardModeTitle(CBoundDataDlgPage* page) {
  if (!m_Wizard || !page) return;
  AString text = GetTitle() + L" : " + page->GetTitle();
  if (text.GetLength() > 2000) text = text.Left(2000);
  // A page shown again replaces its earlier text, so the list holds one entry per page.
  for (auto& [p, t] : m_TabTexts)
    if (p == page) {
      t = text;
      return;
    }
  m_TabTexts.emplace_back(page, text);
}

AString CBoundDataDlg::GetPageTabText(const CBoundDataDlgPage* page) const {
  for (const auto& [p, t] : m_TabTexts)
    if (p == page) return t;
  return page ? page->GetTitle() : AString();
}

void CBoundDataDlg::SaveStateAndExit(bool skipValidation) {
  CBoundaryModule* module = GetModule();
  if (!module) return;
  CBoundaryEditState& state = module->GetSavedBoundaryEditState();
  state.SetActiveDlgPage(m_Wrapper ? 0 : GetActiveIndex());
  const bool skipped = m_SkipValidation;
  // Set before OnKillActive because DoApply reads it there, and restored afterwards. The result of
  // OnKillActive is ignored: the dialog ends even when the page refuses.
  m_SkipValidation = skipValidation;
  if (CPropertyPage* active = m_Wrapper ? m_Wrapper->GetPage() : GetActivePage()) active->OnKillActive();
  m_SkipValidation = skipped;
  // The position is taken from the frame actually on screen, and before EndDialog closes it.
  CRect pos;
  if (m_Wrapper)
    m_Wrapper->GetWindowRect(&pos);
  else
    GetWindowRect(&pos);
  state.SetSavedWindowPos(pos);
  if (m_Wrapper)
    m_Wrapper->EndDialog(k_RETCONTINUE);
  else
    EndDialog(k_RETCONTINUE);
}

int CBoundDataDlg::DoModal() {
  // Added last, so it follows the product's pages and counts in the page total below. One product
  // page plus this one makes two, and the sheet is used; the wrapper appears for a one-page wizard
  // or after DontAddDefaultsPage.
  if (!m_Wizard && m_AddDefaultsPage && GetPageIndex(m_DefaultsPage.get()) < 0) AddPage(m_DefaultsPage.get());
  CBoundaryModule* module = GetModule();
  CBoundaryEditState* state = module ? &module->GetSavedBoundaryEditState() : nullptr;
  if (state && state->GetSavedStateIsValid() && state->GetActiveDlgPage() >= 0 &&
      state->GetActiveDlgPage() < GetPageCount())
    SetActivePage(state->GetActiveDlgPage());
  // Reopened after a pick: at the place it closed.
  if (state && state->GetSavedStateIsValid() && !state->GetSavedWindowPos().IsRectEmpty()) {
    MoveWindow(state->GetSavedWindowPos());
    m_ReopenedAt = state->GetSavedWindowPos();
  }
  // Cleared only after page and position were read, so that they serve a single reopening.
  if (state) state->ClearSavedDialogState();

  int result = 0;
  if (GetPageCount() == 1) {
    ResetWizardMode();
    m_Wizard = false;
    m_SkipValidation = false;
    auto* page = static_cast<CBoundDataDlgPage*>(GetPage(0));
    // The wrapper is a local object; m_Wrapper points to it only while it runs, and
    // SaveStateAndExit uses that to tell which frame to close.
    CBoundDataDlgPageWrapperDlg wrapper(page);
    m_Wrapper = &wrapper;
    result = wrapper.DoModal();
    m_Wrapper = nullptr;
  } else {
    result = CPropertySheet::DoModal();
  }

  // An existing boundary that went while the dialog was open is not edited.
  const bool ok = result == IDOK || result == ID_WIZFINISH;
  // The lookup goes by ID because the boundary under edit is a copy and not the store's object. A
  // new boundary is exempt, as the store need not hold it yet.
  if (ok && state && !state->GetSavedBoundaryIsNew() && m_UI && m_UI->GetBoundary() && module->GetManager() &&
      !module->GetManager()->FindBoundary(m_UI->GetBoundary()->GetID())) {
    m_UI->GetBoundary()->PostBoundaryMessage(1, 5, 10036, 5024, false);
    module->ShowQueuedMessages(m_Instance);
    return IDCANCEL;
  }
  return result;
}

// ---- CBoundDataDlgPageWrapperDlg ---------------------------------------------------

CBoundDataDlgPageWrapperDlg::CBoundDataDlgPageWrapperDlg(CBoundDataDlgPage* page)
    : CDialog(k_TemplateID, nullptr), m_Page(page) {}

int CBoundDataDlgPageWrapperDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CBoundDataDlg* sheet = m_Page ? m_Page->GetBoundDataDlg() : nullptr;
  if (sheet) SetWindowText(sheet->GetTitle());
  // The sheet moved its own window in DoModal, but this dialog is a separate window and has to be
  // placed itself.
  if (sheet && !sheet->GetReopenedAt().IsRectEmpty()) MoveWindow(sheet->GetReopenedAt());
  if (m_Page) {
    m_Page->Create(0, this);
    // No sheet activates the page here, so the call is made by hand; the matching OnKillActive is
    // made in OnOK.
    m_Page->OnSetActive();
  }
  return 1;
}

void CBoundDataDlgPageWrapperDlg::OnOK() {
  if (m_Page && m_Page->OnKillActive() != 1) return;
  EndDialog(IDOK);
}

int CBoundDataDlgPageWrapperDlg::DoModal() {
  const int result = CDialog::DoModal();
  // Only the page's window is destroyed; the page object belongs to whoever inserted it.
  if (m_Page) m_Page->DestroyWindow();
  return result;
}
