// CPropertySheet: pages in tabs, headless.
//
// The sheet shows one page at a time. Showing a page the first time builds its
// controls and runs its OnInitDialog; every activation runs OnSetActive, and
// leaving a page runs its OnKillActive (a refused value keeps the page). OK
// leaves the active page, then applies every page that was shown (OnApply,
// in tab order); a page that answers 0 becomes active and the sheet stays open.
// Apply Now does the same and stays open. Cancel asks the active page
// (OnQueryCancel), then resets every shown page (OnReset); no page reads its
// controls, so the members are as before. Pages never shown are neither read
// nor applied.
//
//   CPropertySheet sheet(L"Boundary");
//   sheet.AddPage(&general);
//   sheet.AddPage(&defaults);
//   int r = sheet.DoModal();      // the modal driver acts on the sheet
//
// Wizard mode (SetWizardMode): Next / Back move by OnWizardNext /
// OnWizardBack, Finish (OnWizardFinish) applies and ends with ID_WIZFINISH.
#pragma once

#include <functional>
#include <vector>

#include "host/mfc/Dialog.h"

inline constexpr int ID_WIZBACK = 0x3023;
inline constexpr int ID_WIZNEXT = 0x3024;
inline constexpr int ID_WIZFINISH = 0x3025;
inline constexpr int ID_APPLY_NOW = 0x3021;

// The sheet's buttons, for PressButton (values of the platform).
inline constexpr int PSBTN_BACK = 0;
inline constexpr int PSBTN_NEXT = 1;
inline constexpr int PSBTN_FINISH = 2;
inline constexpr int PSBTN_OK = 3;
inline constexpr int PSBTN_APPLYNOW = 4;
inline constexpr int PSBTN_CANCEL = 5;
// Wizard buttons (SetWizardButtons flags).
inline constexpr unsigned PSWIZB_BACK = 0x1;
inline constexpr unsigned PSWIZB_NEXT = 0x2;
inline constexpr unsigned PSWIZB_FINISH = 0x4;

// A page that answers the sheet's sibling query (QuerySiblings).
class IQuerySiblings {
public:
  virtual ~IQuerySiblings() = default;
  // 0 passes the query on to the next page.
  virtual long OnQuerySiblings(long wParam, long lParam) = 0;
};

class CPropertySheet : public CWnd {
public:
  explicit CPropertySheet(const AString& caption = AString(), CWnd* parent = nullptr, unsigned selectPage = 0);
  ~CPropertySheet() override;

  WndKind GetKind() const override { return WndKind::Sheet; }
  AString Describe() const override;
  // The sheet's class and caption, for messages.
  AString GetSheetName() const;
  CWnd* GetParent() const override { return m_pOwner; }

  // Pages are borrowed; the caller keeps them alive while the sheet lives.
  void AddPage(CPropertyPage* page);
  // Removes a page (by pointer or index); the active page moves to a neighbour.
  bool RemovePage(CPropertyPage* page);
  bool RemovePage(int index);
  int GetPageCount() const { return static_cast<int>(m_Pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(const CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return m_Active; }
  // Leaves the active page (OnKillActive) and shows the other; false when the
  // active page refuses, the index is bad or the new page refuses activation.
  bool SetActivePage(int index);
  bool SetActivePage(CPropertyPage* page);

  void SetWizardMode() { m_Wizard = true; }
  bool IsWizardMode() const { return m_Wizard; }
  void ResetWizardMode() { m_Wizard = false; }
  // The wizard buttons shown (PSWIZB_* flags).
  void SetWizardButtons(unsigned flags) { m_WizardButtons = flags; }
  unsigned GetWizardButtons() const { return m_WizardButtons; }
  // Asks the pages that answer sibling queries (IQuerySiblings), in order,
  // until one answers non-zero;
  // answers that, or 0.
  long QuerySiblings(long wParam, long lParam);
  void SetTitle(const AString& title) { m_Text = title; }
  AString GetTitle() const { return m_Text; }
  // After an irreversible change: Cancel becomes Close (it still ends with IDCANCEL).
  void CancelToClose() { m_CancelIsClose = true; }
  bool IsCancelClose() const { return m_CancelIsClose; }
  // Whether Apply Now is enabled (some shown page is modified).
  bool IsApplyEnabled() const;

  // Runs modally through the modal driver; answers IDOK, IDCANCEL,
  // ID_WIZFINISH, or -1 when the sheet could not run.
  virtual int DoModal();
  // Opens modeless: the first page is shown; closes by EndDialog / buttons.
  virtual bool Create(CWnd* parent = nullptr);
  // The user presses a sheet button (PSBTN_*); false when the button does
  // nothing now (a refusing page, Back on the first wizard page).
  bool PressButton(int button);
  void EndDialog(int result);
  bool IsOpen() const { return m_Open; }
  int GetEndResult() const { return m_Result; }

  // Runs when the sheet opens, after its first page is shown and before the
  // user acts; nothing here.
  virtual int OnInitDialog() { return 1; }

  // The order pages were activated, by index (tests read it).
  const std::vector<int>& GetActivationLog() const { return m_ActivationLog; }

  // The old single-function driver, as CDialog's: presses buttons, answers
  // PSBTN_OK or PSBTN_CANCEL. A CModalDriver comes first.
  using Driver = std::function<int(CPropertySheet& sheet)>;
  static Driver SetDriver(Driver driver);

protected:
  // Applies every shown page; false (and that page active) when one refuses.
  bool ApplyAll();
  bool ShowPage(int index);
  void Open(bool modal);
  void Close(int result);

private:
  std::vector<CPropertyPage*> m_Pages;
  CWnd* m_pOwner = nullptr;
  unsigned m_StartPage = 0;
  int m_Active = -1;
  bool m_Wizard = false;
  unsigned m_WizardButtons = 0;
  bool m_CancelIsClose = false;
  bool m_Open = false;
  bool m_Modal = false;
  bool m_EndRequested = false;
  int m_Result = 0;
  std::vector<int> m_ActivationLog;
};
