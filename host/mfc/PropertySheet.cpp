/*
 * A small state machine over a borrowed list of pages. DoModal and Create both start a run through
 * Open, which resets the run's state and shows the start page; PressButton then turns each press
 * into page callbacks and ends the run through EndDialog. A modeless sheet closes inside that
 * call, while a modal one just records the request until DoModal closes it. m_Active is an index
 * into m_Pages, so a change to the list must adjust it, and a page's m_Shown flag decides whether
 * it takes part in applying, resetting and closing.
 */
#include "host/mfc/PropertySheet.h"

#include "host/mfc/ModalDriver.h"

namespace {
// Shared by all sheets and empty until SetDriver fills it. As a function-local static it is built
// on first use, so callers need not care about initialisation order.
CPropertySheet::Driver& SheetDriver() {
  static CPropertySheet::Driver s_Driver;
  return s_Driver;
}
}  // namespace

CPropertySheet::CPropertySheet(const AString& caption, CWnd* parent, unsigned selectPage)
    : m_pOwner(parent), m_StartPage(selectPage) {
  m_Text = caption;
}

CPropertySheet::~CPropertySheet() {
  // Each page is dereferenced, so the pages must outlive the sheet. One that has since been added
  // to another sheet keeps its newer link.
  for (CPropertyPage* p : m_Pages)
    if (p->m_pSheet == this) p->m_pSheet = nullptr;
}

AString CPropertySheet::Describe() const { return AString::Formatted(L"property sheet \"%s\"", m_Text); }

AString CPropertySheet::GetSheetName() const { return DemangledClassName(typeid(*this)) + L" (" + Describe() + L")"; }

void CPropertySheet::AddPage(CPropertyPage* page) {
  // A second entry for the same page would make GetPageIndex ambiguous, so null and duplicates are
  // ignored.
  if (!page || GetPageIndex(page) >= 0) return;
  page->m_pSheet = this;
  m_Pages.push_back(page);
}

bool CPropertySheet::RemovePage(CPropertyPage* page) { return RemovePage(GetPageIndex(page)); }

bool CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return false;
  CPropertyPage* page = m_Pages[index];
  // Close will no longer see this page, so the run begun in ShowPage has to end here.
  if (page->m_Shown) {
    page->FinishRun();
    page->m_Shown = false;
  }
  page->m_pSheet = nullptr;
  m_Pages.erase(m_Pages.begin() + index);
  // The page that followed the removed one now has its index, so it is shown next; if the last
  // page went, the new last one is. With pages 0, 1, 2 and 1 active, removing 1 shows the former
  // page 2 at index 1. m_Active stays -1 if that page refuses.
  if (m_Active == index) {
    m_Active = -1;
    if (m_Open && !m_Pages.empty()) ShowPage(index < GetPageCount() ? index : GetPageCount() - 1);
  } else if (m_Active > index) {
    --m_Active;
  }
  return true;
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_Pages[index] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (m_Pages[i] == page) return i;
  return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_Active); }

// When OnSetActive refuses, m_Active, the visible windows and the log stay as they were.
bool CPropertySheet::ShowPage(int index) {
  CPropertyPage* page = GetPage(index);
  if (!page) return false;
  if (!page->m_Shown) {
    page->m_Shown = true;
    page->BeginRun(false);
    page->OnInitDialog();
  }
  if (!page->OnSetActive()) return false;
  for (CPropertyPage* p : m_Pages) p->ShowWindow(p == page ? SW_SHOW : SW_HIDE);
  m_Active = index;
  m_ActivationLog.push_back(index);
  return true;
}

bool CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return false;
  // Before opening there is nothing to activate, so the index is kept for Open.
  if (!m_Open) {
    m_StartPage = static_cast<unsigned>(index);
    return true;
  }
  if (index == m_Active) return true;
  if (CPropertyPage* current = GetActivePage())
    if (!current->OnKillActive()) return false;
  return ShowPage(index);
}

long CPropertySheet::QuerySiblings(long wParam, long lParam) {
  // Pages are asked whether or not they were ever shown.
  for (CPropertyPage* p : m_Pages)
    if (auto* q = dynamic_cast<IQuerySiblings*>(p))
      if (long answer = q->OnQuerySiblings(wParam, lParam)) return answer;
  return 0;
}

bool CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

bool CPropertySheet::IsApplyEnabled() const {
  for (CPropertyPage* p : m_Pages)
    if (p->m_Shown && p->m_Modified) return true;
  return false;
}

// Stops at the first refusal without rolling back: if page 1 of 0, 1, 2 refuses, page 0 stays
// applied and page 2 is not called.
bool CPropertySheet::ApplyAll() {
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* p = m_Pages[i];
    if (!p->m_Shown) continue;
    if (!p->OnApply()) {
      // PressButton has already run OnKillActive on the active page, so this goes straight to
      // ShowPage instead of SetActivePage.
      if (i != m_Active) ShowPage(i);
      return false;
    }
    p->m_Modified = false;
  }
  return true;
}

bool CPropertySheet::PressButton(int button) {
  // A modal sheet is still open between EndDialog and Close, so m_EndRequested is what stops a
  // second press there.
  if (!m_Open || m_EndRequested) {
    ReportUiFailure(AString::Formatted(L"cannot press button %d of %s: it is not open", button, Describe()));
    return false;
  }
  CPropertyPage* active = GetActivePage();
  switch (button) {
    case PSBTN_OK:
      // Asked before ApplyAll, so that a value refused here stops the press before any page has
      // applied.
      if (active && !active->OnKillActive()) return false;
      if (!ApplyAll()) return false;
      EndDialog(IDOK);
      return true;
    case PSBTN_APPLYNOW:
      if (active && !active->OnKillActive()) return false;
      return ApplyAll();
    case PSBTN_CANCEL:
      if (active && !active->OnQueryCancel()) return false;
      for (CPropertyPage* p : m_Pages)
        if (p->m_Shown) p->OnReset();
      EndDialog(IDCANCEL);
      return true;
    case PSBTN_NEXT:
    case PSBTN_BACK: {
      if (!m_Wizard || !active) return false;
      // The page's answer picks the target: -1 stays, 0 means the neighbour, anything else is a
      // template ID to look up. Back on page 0 gives -1 and an unknown ID leaves -1, both rejected
      // by the range check below.
      long to = button == PSBTN_NEXT ? active->OnWizardNext() : active->OnWizardBack();
      if (to == -1) return false;
      int target = -1;
      if (to == 0) {
        target = m_Active + (button == PSBTN_NEXT ? 1 : -1);
      } else {
        for (int i = 0; i < GetPageCount(); ++i)
          if (m_Pages[i]->GetTemplateID() == static_cast<unsigned>(to)) target = i;
      }
      if (target < 0 || target >= GetPageCount()) return false;
      return SetActivePage(target);
    }
    case PSBTN_FINISH:
      if (!m_Wizard || !active) return false;
      if (!active->OnWizardFinish()) return false;
      EndDialog(ID_WIZFINISH);
      return true;
    default:
      ReportUiFailure(AString::Formatted(L"%s has no button %d", Describe(), button));
      return false;
  }
}

void CPropertySheet::Open(bool modal) {
  m_Open = true;
  m_Modal = modal;
  m_EndRequested = false;
  m_Result = 0;
  m_Active = -1;
  m_ActivationLog.clear();
  SetCreated(true);
  // A start index past the end falls back to page 0; a sheet without pages opens with no active
  // page.
  if (!m_Pages.empty()) ShowPage(m_StartPage < m_Pages.size() ? static_cast<int>(m_StartPage) : 0);
  OnInitDialog();
}

void CPropertySheet::Close(int result) {
  m_Result = result;
  for (CPropertyPage* p : m_Pages)
    if (p->m_Shown) {
      p->FinishRun();
      // Cleared so that the next run initialises the page again.
      p->m_Shown = false;
    }
  m_Open = false;
  m_Modal = false;
  m_Active = -1;
  SetCreated(false);
}

void CPropertySheet::EndDialog(int result) {
  m_Result = result;
  m_EndRequested = true;
  // A modal sheet must stay open here because its driver is still working on it further up the
  // stack.
  if (m_Open && !m_Modal) Close(result);
}

int CPropertySheet::DoModal() {
  if (m_Open) {
    ReportUiFailure(GetSheetName() + L" is already open");
    return -1;
  }
  Open(true);
  if (CModalDriver* driver = CModalDriver::GetCurrent()) {
    // A driver that fails, or returns without ending the sheet, yields -1 rather than a button's
    // result.
    if (!driver->RunSheet(*this)) {
      m_Result = -1;
    } else if (!m_EndRequested) {
      driver->Fail(GetSheetName() + L" is still open after its answer");
      m_Result = -1;
    }
  } else if (Driver& legacy = SheetDriver()) {
    int button = legacy(*this);
    // The old driver may have pressed a button itself; otherwise its answer is pressed for it,
    // anything but PSBTN_OK counting as Cancel. If a page refuses that press, the result is still
    // IDCANCEL, so DoModal always returns.
    if (!m_EndRequested) PressButton(button == PSBTN_OK ? PSBTN_OK : PSBTN_CANCEL);
    if (!m_EndRequested) m_Result = IDCANCEL;
  } else {
    PressButton(PSBTN_CANCEL);
    if (!m_EndRequested) m_Result = IDCANCEL;
  }
  int result = m_Result;
  Close(result);
  return result;
}

bool CPropertySheet::Create(CWnd* parent) {
  if (m_Open) return false;
  // A null parent keeps the owner given to the constructor.
  if (parent) m_pOwner = parent;
  Open(false);
  return true;
}

// Hands back the previous driver so that the caller can restore it; an empty function removes the
// current one.
CPropertySheet::Driver CPropertySheet::SetDriver(Driver driver) {
  Driver previous = std::move(SheetDriver());
  SheetDriver() = std::move(driver);
  return previous;
}
