#include "host/mfc/Dialog.h"

namespace {
CDialog::Driver& DialogDriver() {
  static CDialog::Driver s_Driver;
  return s_Driver;
}
MessageBoxDriver& BoxDriver() {
  static MessageBoxDriver s_Driver;
  return s_Driver;
}
std::vector<MessageBoxRecord>& Shown() {
  static std::vector<MessageBoxRecord> s_Shown;
  return s_Shown;
}
}  // namespace

bool CDialog::UpdateData(bool saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return true;
}

int CDialog::OnInitDialog() {
  UpdateData(false);
  return 1;
}

void CDialog::OnOK() { UpdateData(true); }

int CDialog::DoModal() {
  OnInitDialog();
  Driver& d = DialogDriver();
  int result = d ? d(*this) : IDCANCEL;
  if (result == IDOK)
    OnOK();
  else
    OnCancel();
  return result;
}

int CDialog::GetCheck(int id) const {
  auto it = m_Checks.find(id);
  return it == m_Checks.end() ? 0 : it->second;
}

AString CDialog::GetControlText(int id) const {
  auto it = m_Texts.find(id);
  return it == m_Texts.end() ? AString() : it->second;
}

CDialog::Driver CDialog::SetDriver(Driver driver) {
  Driver previous = std::move(DialogDriver());
  DialogDriver() = std::move(driver);
  return previous;
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  if (dx->m_bSaveAndValidate)
    value = dx->m_pDlgWnd->GetCheck(id);
  else
    dx->m_pDlgWnd->SetCheck(id, value);
}

void DDX_Text(CDataExchange* dx, int id, AString& value) {
  if (dx->m_bSaveAndValidate)
    value = dx->m_pDlgWnd->GetControlText(id);
  else
    dx->m_pDlgWnd->SetControlText(id, value);
}

int AfxMessageBox(const AString& text, unsigned type) {
  Shown().push_back(MessageBoxRecord{text, type});
  MessageBoxDriver& d = BoxDriver();
  if (d) return d(text, type);
  unsigned buttons = type & 0xf;
  return buttons == 4 || buttons == 3 ? IDYES : IDOK;
}

MessageBoxDriver SetMessageBoxDriver(MessageBoxDriver driver) {
  MessageBoxDriver previous = std::move(BoxDriver());
  BoxDriver() = std::move(driver);
  return previous;
}

const std::vector<MessageBoxRecord>& GetShownMessageBoxes() { return Shown(); }
void ClearShownMessageBoxes() { Shown().clear(); }
