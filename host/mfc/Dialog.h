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
// DoModal runs OnInitDialog, hands the dialog to the installed driver (which
// sets controls and answers IDOK or IDCANCEL) and, for IDOK, runs OnOK, which
// reads the controls back (UpdateData(true)). Without a driver DoModal answers
// IDCANCEL. Message boxes (AfxMessageBox) are answered by their own driver and
// recorded, so tests can read what was shown.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "host/plinth/AString.h"

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONWARNING = 0x30;

class CDialog;

// Moves values between a dialog's controls and its members.
class CDataExchange {
public:
  CDataExchange(CDialog* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  CDialog* m_pDlgWnd;
  bool m_bSaveAndValidate;
};

class CDialog {
public:
  explicit CDialog(unsigned templateID) : m_TemplateID(templateID) {}
  virtual ~CDialog() = default;
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  unsigned GetTemplateID() const { return m_TemplateID; }

  // Members to controls (true: controls to members). Runs DoDataExchange.
  bool UpdateData(bool saveAndValidate = true);
  virtual void DoDataExchange(CDataExchange* dx) {}
  // Members to controls; answers 1 (focus left to the dialog).
  virtual int OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel() {}
  // Runs the dialog through the driver (see the header).
  virtual int DoModal();

  // Controls by id: check states and texts.
  int GetCheck(int id) const;
  void SetCheck(int id, int state) { m_Checks[id] = state; }
  AString GetControlText(int id) const;
  void SetControlText(int id, const AString& text) { m_Texts[id] = text; }
  bool HasControl(int id) const { return m_Checks.count(id) || m_Texts.count(id); }

  // The user, in tests: sets controls and answers IDOK or IDCANCEL.
  using Driver = std::function<int(CDialog& dialog)>;
  static Driver SetDriver(Driver driver);

private:
  unsigned m_TemplateID;
  std::map<int, int> m_Checks;
  std::map<int, AString> m_Texts;
};

// A page of a property sheet. OnApply answers non-zero when the page may close.
class CPropertyPage : public CDialog {
public:
  explicit CPropertyPage(unsigned templateID) : CDialog(templateID) {}
  virtual int OnApply() { return 1; }
  virtual int OnSetActive() { return 1; }
  virtual int OnKillActive() { return UpdateData(true) ? 1 : 0; }
};

void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, AString& value);

// A message box: the driver answers (the default button without one). Every
// box shown is recorded.
struct MessageBoxRecord {
  AString text;
  unsigned type = 0;
};
int AfxMessageBox(const AString& text, unsigned type = MB_OK);
using MessageBoxDriver = std::function<int(const AString& text, unsigned type)>;
MessageBoxDriver SetMessageBoxDriver(MessageBoxDriver driver);
const std::vector<MessageBoxRecord>& GetShownMessageBoxes();
void ClearShownMessageBoxes();
