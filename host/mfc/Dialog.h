// Headless dialogs: a dialog is a controller whose controls are values kept
// by resource id. Nothing is drawn; a driver stands in for the user.
//
//   class CMyPage : public CPropertyPage {
//   public:
//     CMyPage() : CPropertyPage(18010) {}
//     void DoDataExchange(CDataExchange* dx) override { DDX_Check(dx, 5093, m_Save); }
//     int m_Save = 0;
//   };
//   CMyPage page;
//   page.OnInitDialog();                 // members -> controls
//   page.SetCheck(5093, 1);              // the user ticks the box
//   bool closes = page.OnApply() != 0;   // controls -> members, then apply
//
// Controls: a dialog whose template id names a dialog resource (DialogResource,
// found along the resource chain) gets that template's controls when it is
// first used; without a template it has OK (IDOK) and Cancel (IDCANCEL)
// buttons, and any other id gets a plain control on demand. A member control
// (CComboBox m_Units) is bound to its id with DDX_Control and takes over the
// state of the control it replaces.
//
// DoModal runs OnInitDialog, then hands the dialog to the installed modal
// driver (CModalDriver, host/mfc/ModalDriver.h), whose scripted answer fills
// controls and presses buttons until the dialog ends (EndDialog). OK runs
// OnOK: UpdateData(true), and only when that succeeds EndDialog(IDOK); a bad
// value keeps the dialog open. Without any driver DoModal cancels (IDCANCEL).
// Message boxes (AfxMessageBox) are answered by the driver and recorded, so
// tests can read what was shown.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "host/mfc/Wnd.h"
#include "host/plinth/AString.h"

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;

class CDialog;

// Thrown by CDataExchange::Fail to stop a data exchange; UpdateData catches it.
struct CUserException {};

// Moves values between a dialog's controls and its members.
//
// Saving (controls -> members) is all or nothing: each DDX_ function remembers
// the member's old value, and when a later field fails, every member an
// exchange function already wrote is put back. (Members a DoDataExchange
// writes by hand are its own business.)
class CDataExchange {
public:
  CDataExchange(CDialog* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  CDialog* m_pDlgWnd;
  bool m_bSaveAndValidate;
  // The control the last exchange worked on (DDV_ functions check its value).
  int m_idLastControl = 0;

  // The control of `id` (made on demand as `kind` when the dialog has none).
  CWnd* PrepareCtrl(int id, WndKind kind = WndKind::Window);
  // Shows `prompt` in a box, puts the focus on the last control and stops the
  // exchange (throws CUserException).
  [[noreturn]] void Fail(const AString& prompt);
  // Registers how to put a member back if the exchange fails.
  void AddUndo(std::function<void()> undo) { m_Undo.push_back(std::move(undo)); }
  void RollBack();

private:
  std::vector<std::function<void()>> m_Undo;
};

class CDialog : public CWnd {
public:
  explicit CDialog(unsigned templateID, CWnd* parent = nullptr);
  ~CDialog() override;

  WndKind GetKind() const override { return WndKind::Dialog; }
  AString Describe() const override;
  unsigned GetTemplateID() const { return m_TemplateID; }
  // The dialog's class and template, for messages: "QuickReportDialog (dialog
  // 18057 "Quick Report")".
  AString GetDialogName() const;
  CWnd* GetParent() const override { return m_pParent ? m_pParent : m_pOwner; }

  // Members to controls (false), or controls to members (true). Runs
  // DoDataExchange; false when a value was refused (its prompt was shown and
  // the members are as before).
  bool UpdateData(bool saveAndValidate = true);
  virtual void DoDataExchange(CDataExchange* dx) {}
  // The prompt of the last refused value (empty after a good exchange).
  const AString& GetLastDataExchangePrompt() const { return m_LastPrompt; }

  // Members to controls; answers 1 (focus left to the dialog).
  virtual int OnInitDialog();
  // UpdateData(true), then EndDialog(IDOK); stays open when a value is refused.
  virtual void OnOK();
  virtual void OnCancel() { EndDialog(IDCANCEL); }

  // Runs the dialog modally through the driver (see the header). Answers the
  // EndDialog result, or -1 when the dialog could not run (already open, or
  // the driver had no answer for it: the failure names the dialog).
  virtual int DoModal();
  // Opens the dialog modeless (its controls, then OnInitDialog); it stays open
  // until EndDialog or DestroyWindow. False when it is open already.
  virtual bool Create(unsigned templateID = 0, CWnd* parent = nullptr);
  // Ends a modal or modeless run with `result`.
  void EndDialog(int result);
  bool IsOpen() const { return m_Open; }
  bool IsModal() const { return m_Modal; }
  // The result EndDialog was given (0 while open or never ended).
  int GetEndResult() const { return m_Result; }
  bool DestroyWindow() override;

  // Builds the template's controls now (done on first use anyway).
  void EnsureControls();
  // A control of a kind made for `id` unless one exists.
  CWnd* EnsureControl(int id, WndKind kind);
  CWnd* GetDlgItem(int id) const;

  // Controls by id: check states and texts. Setting a control that does not
  // exist makes one (a check box, a text control).
  int GetCheck(int id) const;
  void SetCheck(int id, int state);
  void CheckDlgButton(int id, int state) { SetCheck(id, state); }
  int IsDlgButtonChecked(int id) const { return GetCheck(id); }
  // Checks `checkId` and clears the other buttons first..last.
  void CheckRadioButton(int first, int last, int checkId);
  // The checked button of first..last, or 0.
  int GetCheckedRadioButton(int first, int last) const;
  AString GetControlText(int id) const;
  void SetControlText(int id, const AString& text);
  void SetDlgItemText(int id, const AString& text) { SetControlText(id, text); }
  AString GetDlgItemText(int id) const { return GetControlText(id); }
  bool HasControl(int id) const;

  // The old single-function driver: it sets controls and answers IDOK or
  // IDCANCEL (IDOK runs OnOK). A CModalDriver, when installed, comes first.
  using Driver = std::function<int(CDialog& dialog)>;
  static Driver SetDriver(Driver driver);

protected:
  // IDOK and IDCANCEL clicks nobody mapped run OnOK / OnCancel.
  bool OnUnmappedNotify(int id, unsigned code) override;
  bool AcceptsInput() const override;
  void SetTemplateID(unsigned id) { m_TemplateID = id; }
  // Opening and closing (modal and modeless share them).
  void BeginRun(bool modal);
  void FinishRun();

  unsigned m_TemplateID;
  CWnd* m_pOwner = nullptr;

private:
  friend class CDataExchange;
  bool m_ControlsBuilt = false;
  bool m_Open = false;
  bool m_Modal = false;
  bool m_EndRequested = false;
  int m_Result = 0;
  AString m_LastPrompt;
};

class CPropertySheet;

// A page of a property sheet. OnApply answers non-zero when the page may close.
//
// A page's controls and OnInitDialog come when the sheet first shows it; a page
// never shown keeps its data untouched (it is neither read nor applied).
class CPropertyPage : public CDialog {
public:
  explicit CPropertyPage(unsigned templateID = 0, unsigned captionID = 0);
  // Sets the template (and the caption string id) of a page built with none.
  void Construct(unsigned templateID, unsigned captionID = 0);

  // The sheet (null outside one).
  CPropertySheet* GetSheet() const { return m_pSheet; }
  CWnd* GetParent() const override;
  // The tab title: the caption set, else the caption string, else the template's.
  AString GetTitle() const;
  void SetTitle(const AString& title) { m_Title = title; }

  virtual int OnSetActive() { return 1; }
  // Controls to members; answers 0 (and the sheet keeps the page) on a refused value.
  virtual int OnKillActive() { return UpdateData(true) ? 1 : 0; }
  // Runs OnOK (which here only reads nothing more) and answers 1.
  virtual int OnApply();
  // Applying is done: the page's own OK (no EndDialog: the sheet closes).
  void OnOK() override {}
  void OnCancel() override {}
  virtual void OnReset() { OnCancel(); }
  virtual int OnQueryCancel() { return 1; }
  // Wizard buttons: 0 moves on to the next or previous page, -1 stays, any
  // other value is the template id of the page to go to.
  virtual long OnWizardNext() { return 0; }
  virtual long OnWizardBack() { return 0; }
  // Non-zero lets the wizard finish.
  virtual int OnWizardFinish() { return 1; }

  // Marks the page changed (enables Apply in the sheet).
  void SetModified(bool changed = true);
  bool IsModified() const { return m_Modified; }
  // Whether the sheet has shown (and so initialised) the page.
  bool WasShown() const { return m_Shown; }

private:
  friend class CPropertySheet;
  CPropertySheet* m_pSheet = nullptr;
  unsigned m_CaptionID = 0;
  AString m_Title;
  bool m_Modified = false;
  bool m_Shown = false;
};

// ---- Data exchange -------------------------------------------------------------
// Loading writes the member into the control; saving reads it back and checks
// it. A text that is not a number of the member's type refuses with the
// platform's prompts ("Please enter an integer.", "Please enter a number.").

// Binds a member control to its id (both directions).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, bool& value);
void DDX_Text(CDataExchange* dx, int id, AString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, unsigned& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
// The checked button of the radio group starting at `firstId` (consecutive
// radio buttons up to the next WS_GROUP), -1 when none.
void DDX_Radio(CDataExchange* dx, int firstId, int& value);
// Combo box: selected index; selected text (loading selects the first item
// starting with the text, or, editable, sets the text); exact text.
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, AString& value);
void DDX_CBStringExact(CDataExchange* dx, int id, AString& value);
// List box: selected index and text.
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBString(CDataExchange* dx, int id, AString& value);
void DDX_LBStringExact(CDataExchange* dx, int id, AString& value);

// Range checks, when saving only, on the last exchanged control.
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max);
void DDV_MinMaxLong(CDataExchange* dx, long value, long min, long max);
void DDV_MinMaxUInt(CDataExchange* dx, unsigned value, unsigned min, unsigned max);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double min, double max);
void DDV_MaxChars(CDataExchange* dx, const AString& value, int maxChars);

// ---- Message boxes ---------------------------------------------------------------
// A message box: the modal driver (or the message-box driver) answers; without
// either, the default button. Every box shown is recorded.
struct MessageBoxRecord {
  AString text;
  unsigned type = 0;
  int answer = 0;
};
int AfxMessageBox(const AString& text, unsigned type = MB_OK);
// The default button of a box of `type` (MB_DEFBUTTON2/3 honoured).
int DefaultMessageBoxAnswer(unsigned type);
using MessageBoxDriver = std::function<int(const AString& text, unsigned type)>;
MessageBoxDriver SetMessageBoxDriver(MessageBoxDriver driver);
const std::vector<MessageBoxRecord>& GetShownMessageBoxes();
void ClearShownMessageBoxes();
