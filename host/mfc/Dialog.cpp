/*
 * Runs dialogs, data exchange and message boxes without a screen. A dialog builds its controls
 * from its template on first need; DoModal then opens it, lets OnInitDialog load the values, and
 * has a driver answer it, or cancels when there is none. UpdateData moves values between controls
 * and members through the DDX and DDV functions. A refused value throws out of the exchange, and
 * the members saved so far are put back. Drivers and the list of shown message boxes are
 * process-wide state.
 */
#include "host/mfc/Dialog.h"

#include <cxxabi.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "host/mfc/ModalDriver.h"
#include "host/mfc/PropertySheet.h"
#include "host/mfc/ResourceModule.h"
#include "host/plinth/MessageManager.h"

namespace {

// A function-local static is built on first use, so a driver can be installed even while other
// globals are being initialised. An empty function means that no driver is set.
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

// The demangler allocates its result with malloc, hence std::free as the deleter. A name such as
// 9CMyDialog becomes CMyDialog; if demangling fails, the raw name is used.
AString DemangledClassName(const std::type_info& type) {  // declared in Wnd.h
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return AString(status == 0 && name ? name.get() : type.name());
}

// ---- CDataExchange ---------------------------------------------------------------

CWnd* CDataExchange::PrepareCtrl(int id, WndKind kind) {
  // Remembered so that a later Fail knows which control to focus.
  m_idLastControl = id;
  return m_pDlgWnd->EnsureControl(id, kind);
}

// Does not return: the exception unwinds DoDataExchange and is caught in UpdateData. The exchange
// functions rely on this, since they assign the member right after a check that calls Fail.
void CDataExchange::Fail(const AString& prompt) {
  m_pDlgWnd->m_LastPrompt = prompt;
  AfxMessageBox(prompt, MB_ICONEXCLAMATION);
  if (CWnd* c = m_pDlgWnd->GetDlgItem(m_idLastControl)) c->SetFocus();
  throw CUserException{};
}

void CDataExchange::RollBack() {
  // Newest first, so a member saved twice ends with its oldest value: after 5, 7, 9 the undo steps
  // write 7 and then 5.
  for (auto it = m_Undo.rbegin(); it != m_Undo.rend(); ++it) (*it)();
  m_Undo.clear();
}

// ---- CDialog -------------------------------------------------------------------

CDialog::CDialog(unsigned templateID, CWnd* parent) : m_TemplateID(templateID), m_pOwner(parent) {}

CDialog::~CDialog() = default;

AString CDialog::Describe() const {
  const DialogResource* r = m_TemplateID ? AfxFindDialogResource(m_TemplateID) : nullptr;
  if (r && r->caption && *r->caption) return AString::Formatted(L"dialog %u \"%s\"", m_TemplateID, AString(r->caption));
  return AString::Formatted(L"dialog %u", m_TemplateID);
}

// typeid on the object gives the most derived class, so messages name the concrete dialog.
AString CDialog::GetDialogName() const { return DemangledClassName(typeid(*this)) + L" (" + Describe() + L")"; }

// Builds the controls once, on the first lookup or run. Controls already present under a template
// id are kept, so one attached or made earlier is not replaced.
void CDialog::EnsureControls() {
  if (m_ControlsBuilt) return;
  // Set before building, so that a GetDlgItem call made during the build returns at once instead
  // of starting over.
  m_ControlsBuilt = true;
  const DialogResource* r = m_TemplateID ? AfxFindDialogResource(m_TemplateID) : nullptr;
  if (!r) {
    // Without a template a dialog still has its OK and Cancel buttons (a page has none).
    if (dynamic_cast<CPropertyPage*>(this)) return;
    for (auto [id, text] : {std::pair<int, const wchar_t*>{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}}) {
      if (CWnd::GetDlgItem(id)) continue;
      auto b = std::make_unique<CButton>();
      b->SetWindowText(text);
      AdoptChild(std::move(b), id);
      if (!m_hWnd) m_Children[id]->SetCreated(false);
    }
    return;
  }
  // A caption or size set before the build wins over the template's.
  if (m_Text.IsEmpty() && r->caption) m_Text = r->caption;
  if (m_Rect.IsRectEmpty()) m_Rect = CRect(0, 0, r->cx, r->cy);
  for (const DlgItemResource& item : r->items) {
    if (CWnd::GetDlgItem(item.id)) continue;
    std::unique_ptr<CWnd> c = MakeControl(static_cast<WndKind>(item.kind));
    // The template replaces the low 16 style bits, which are specific to the control class, while
    // the high bits of the new control are kept. A default of 0x50000003 with an item style of
    // 0x0002 gives 0x50000002.
    c->m_Style = (c->m_Style & ~0xFFFFu) | item.style | (item.hidden ? 0u : WS_VISIBLE);
    c->m_Visible = !item.hidden;
    c->m_Enabled = (item.style & WS_DISABLED) == 0;
    // The template stores a position and a size, the rectangle its edges: x 10, y 20, cx 50, cy 14
    // becomes (10, 20, 60, 34).
    c->m_Rect = CRect(item.x, item.y, item.x + item.cx, item.y + item.cy);
    // The kind is tested along with the bit because the low style bits mean different things per
    // class: LBS_SORT has the same value as CBS_DROPDOWN, so a combo box must not be tested for
    // it.
    if (auto* list = dynamic_cast<CListItems*>(c.get()))
      list->SetSorted((item.kind == static_cast<int>(WndKind::ComboBox) && (item.style & CBS_SORT)) ||
                      (item.kind == static_cast<int>(WndKind::ListBox) && (item.style & LBS_SORT)));
    if (item.text) c->SetWindowText(item.text);
    AdoptChild(std::move(c), item.id);
    // Until the dialog has a window its controls count as not created; BeginRun marks them all
    // created.
    if (!m_hWnd) m_Children[item.id]->SetCreated(false);
  }
}

// A lookup is logically const but may be what triggers the build, hence the cast.
CWnd* CDialog::GetDlgItem(int id) const {
  const_cast<CDialog*>(this)->EnsureControls();
  return CWnd::GetDlgItem(id);
}

// Finds a control or makes one of the wanted kind. An existing control is returned whatever its
// kind, which is why callers that need a button or a list cast the result and check it.
CWnd* CDialog::EnsureControl(int id, WndKind kind) {
  if (CWnd* c = GetDlgItem(id)) return c;
  std::unique_ptr<CWnd> c = MakeControl(kind);
  if (kind == WndKind::Button) static_cast<CButton*>(c.get())->SetButtonStyle(BS_AUTOCHECKBOX);
  AdoptChild(std::move(c), id);
  CWnd* made = CWnd::GetDlgItem(id);
  if (!m_hWnd) made->SetCreated(false);
  return made;
}

bool CDialog::HasControl(int id) const { return GetDlgItem(id) != nullptr; }

int CDialog::GetCheck(int id) const {
  auto* b = dynamic_cast<CButton*>(GetDlgItem(id));
  return b ? b->GetCheck() : 0;
}

void CDialog::SetCheck(int id, int state) {
  if (auto* b = dynamic_cast<CButton*>(EnsureControl(id, WndKind::Button))) b->SetCheck(state);
}

// Ids in the range that are not buttons are skipped. A checkId outside the range clears the whole
// group.
void CDialog::CheckRadioButton(int first, int last, int checkId) {
  for (int id = first; id <= last; ++id)
    if (auto* b = dynamic_cast<CButton*>(GetDlgItem(id))) b->SetCheck(id == checkId ? BST_CHECKED : BST_UNCHECKED);
}

// Answers the first checked id, or 0 when none is checked.
int CDialog::GetCheckedRadioButton(int first, int last) const {
  for (int id = first; id <= last; ++id)
    if (GetCheck(id) == BST_CHECKED) return id;
  return 0;
}

AString CDialog::GetControlText(int id) const {
  CWnd* c = GetDlgItem(id);
  return c ? c->GetWindowText() : AString();
}

void CDialog::SetControlText(int id, const AString& text) { EnsureControl(id, WndKind::Window)->SetWindowText(text); }

// Runs one exchange, loading the controls (false) or saving into the members (true). False means a
// value was refused: the members hold their old values again and m_LastPrompt holds the message.
// Other exceptions pass through without a roll-back.
bool CDialog::UpdateData(bool saveAndValidate) {
  EnsureControls();
  CDataExchange dx(this, saveAndValidate);
  m_LastPrompt = AString();
  try {
    DoDataExchange(&dx);
  } catch (const CUserException&) {
    dx.RollBack();
    return false;
  }
  return true;
}

int CDialog::OnInitDialog() {
  UpdateData(false);
  return 1;
}

// A refused value leaves the dialog open for another try.
void CDialog::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

// Gives OK and Cancel their usual effect when no handler is mapped for them. True means the click
// was used up.
bool CDialog::OnUnmappedNotify(int id, unsigned code) {
  if (code != BN_CLICKED) return false;
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

// Input is refused only between the request to end an open dialog and its actual end.
bool CDialog::AcceptsInput() const { return !(m_Open && m_EndRequested); }

// The end flag and result are reset here, before OnInitDialog, so that OnInitDialog itself may end
// the dialog without its request being lost.
void CDialog::BeginRun(bool modal) {
  EnsureControls();
  m_Open = true;
  m_Modal = modal;
  m_EndRequested = false;
  m_Result = 0;
  SetCreated(true);
  for (auto& [id, child] : m_Children) child->SetCreated(true);
}

void CDialog::FinishRun() {
  m_Open = false;
  m_Modal = false;
  // The base version is called explicitly: the dialog's own DestroyWindow deals with ending a run
  // and would only come back to this work.
  CWnd::DestroyWindow();
}

// A modal dialog only notes the request, and DoModal closes it once the driver returns. A modeless
// one has no such loop, so it is closed here.
void CDialog::EndDialog(int result) {
  m_Result = result;
  m_EndRequested = true;
  if (m_Open && !m_Modal) FinishRun();
}

bool CDialog::DestroyWindow() {
  if (m_Open) {
    m_EndRequested = true;
    if (m_Modal) return true;  // the modal run ends when the driver returns
    FinishRun();
    return true;
  }
  return CWnd::DestroyWindow();
}

// Runs the dialog to its end and answers the result, or -1 when it was already open, the driver
// could not run it, or it was left open. A modal driver comes first, then the simple driver
// function, and with neither the dialog is cancelled.
int CDialog::DoModal() {
  if (m_Open) {
    ReportUiFailure(GetDialogName() + L" is already open");
    return -1;
  }
  BeginRun(true);
  OnInitDialog();
  // OnInitDialog may already have ended the dialog; then no driver is asked.
  if (!m_EndRequested) {
    if (CModalDriver* driver = CModalDriver::GetCurrent()) {
      if (!driver->RunDialog(*this)) {
        m_Result = -1;
      } else if (!m_EndRequested) {
        driver->Fail(GetDialogName() + L" is still open after its answer");
        m_Result = -1;
      }
    } else if (Driver& legacy = DialogDriver()) {
      int answer = legacy(*this);
      // The driver may have ended the dialog itself, by clicking OK for instance; its return value
      // counts only if it did not.
      if (!m_EndRequested) {
        if (answer == IDOK)
          OnOK();
        else
          OnCancel();
      }
      if (!m_EndRequested) m_Result = IDCANCEL;  // a refused value: the user gave up
    } else {
      OnCancel();
      // An overridden OnCancel may decline to end the dialog. With nobody to answer, the run must
      // still finish.
      if (!m_EndRequested) m_Result = IDCANCEL;
    }
  }
  int result = m_Result;
  FinishRun();
  return result;
}

bool CDialog::Create(unsigned templateID, CWnd* parent) {
  if (m_Open) return false;
  if (templateID) {
    // Another template needs its own controls, so the built flag is cleared for BeginRun to load
    // them.
    if (templateID != m_TemplateID) m_ControlsBuilt = false;
    m_TemplateID = templateID;
  }
  if (parent) m_pOwner = parent;
  BeginRun(false);
  OnInitDialog();
  return true;
}

// Answers the previous driver so that a caller can put it back afterwards.
CDialog::Driver CDialog::SetDriver(Driver driver) {
  Driver previous = std::move(DialogDriver());
  DialogDriver() = std::move(driver);
  return previous;
}

// ---- CPropertyPage ---------------------------------------------------------------

CPropertyPage::CPropertyPage(unsigned templateID, unsigned captionID) : CDialog(templateID), m_CaptionID(captionID) {}

void CPropertyPage::Construct(unsigned templateID, unsigned captionID) {
  SetTemplateID(templateID);
  m_CaptionID = captionID;
}

CWnd* CPropertyPage::GetParent() const { return m_pSheet ? static_cast<CWnd*>(m_pSheet) : CDialog::GetParent(); }

// The first source that has one wins: a title set on the page, the caption string resource, the
// template's caption, then a name made from the template id.
AString CPropertyPage::GetTitle() const {
  if (!m_Title.IsEmpty()) return m_Title;
  if (m_CaptionID)
    if (const wchar_t* s = AfxFindStringResource(m_CaptionID)) return s;
  if (const DialogResource* r = m_TemplateID ? AfxFindDialogResource(m_TemplateID) : nullptr)
    if (r->caption) return r->caption;
  return AString::Formatted(L"Page %u", m_TemplateID);
}

int CPropertyPage::OnApply() {
  OnOK();
  return 1;
}

void CPropertyPage::SetModified(bool changed) { m_Modified = changed; }

// ---- Data exchange ---------------------------------------------------------------

namespace {

// Must be called before the member is overwritten. The undo step holds a copy of the old value but
// only a reference to the member, so the member must live until the exchange is over.
template <class T>
void Remember(CDataExchange* dx, T& member) {
  dx->AddUndo([&member, old = member] { member = old; });
}

// Accepts surrounding blanks and both limits. On failure `out` is left untouched.
bool ParseInteger(const AString& text, long long lo, long long hi, long long& out) {
  long long v = 0;
  if (!text.Trimmed().ToInt(v) || v < lo || v > hi) return false;
  out = v;
  return true;
}

CButton* ButtonAt(CDialog* d, int id) { return dynamic_cast<CButton*>(d->GetDlgItem(id)); }

}  // namespace

// Attaches a control member to the dialog's control. Exchanges run many times, so a control
// already attached under this id is left as it is.
void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  dx->m_idLastControl = id;
  if (control.GetParent() == dx->m_pDlgWnd && control.GetDlgCtrlID() == id) return;
  // The template's controls must exist before one of them can be replaced by the member.
  dx->m_pDlgWnd->EnsureControls();
  control.SubclassDlgItem(id, dx->m_pDlgWnd);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  auto* b = dynamic_cast<CButton*>(dx->PrepareCtrl(id, WndKind::Button));
  if (dx->m_bSaveAndValidate) {
    Remember(dx, value);
    // The int takes the button state unchanged, so an indeterminate 2 survives a load and a save.
    value = b ? b->GetCheck() : 0;
  } else if (b) {
    b->SetCheck(value);
  }
}

void DDX_Check(CDataExchange* dx, int id, bool& value) {
  int v = value ? 1 : 0;
  DDX_Check(dx, id, v);
  if (dx->m_bSaveAndValidate) {
    Remember(dx, value);
    value = v != 0;
  }
}

void DDX_Text(CDataExchange* dx, int id, AString& value) {
  CWnd* c = dx->PrepareCtrl(id, WndKind::Edit);
  if (dx->m_bSaveAndValidate) {
    Remember(dx, value);
    value = c->GetWindowText();
  } else {
    c->SetWindowText(value);
  }
}

// Shared by the integer overloads. Text is parsed as long long and checked against the target
// type's limits before the cast, so nothing is truncated: for unsigned, -1 is refused instead of
// wrapping to a large number.
template <class T>
static void IntegerText(CDataExchange* dx, int id, T& value, long long lo, long long hi, const wchar_t* prompt) {
  CWnd* c = dx->PrepareCtrl(id, WndKind::Edit);
  if (!dx->m_bSaveAndValidate) {
    c->SetWindowText(AString(static_cast<long long>(value)));
    return;
  }
  long long v = 0;
  if (!ParseInteger(c->GetWindowText(), lo, hi, v)) dx->Fail(prompt);
  Remember(dx, value);
  value = static_cast<T>(v);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  IntegerText(dx, id, value, INT_MIN, INT_MAX, L"Please enter an integer.");
}

void DDX_Text(CDataExchange* dx, int id, long& value) {
  IntegerText(dx, id, value, LONG_MIN, LONG_MAX, L"Please enter an integer.");
}

void DDX_Text(CDataExchange* dx, int id, unsigned& value) {
  IntegerText(dx, id, value, 0, UINT_MAX, L"Please enter a positive integer.");
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
  CWnd* c = dx->PrepareCtrl(id, WndKind::Edit);
  if (!dx->m_bSaveAndValidate) {
    // 15 digits keep decimal input readable: 0.1 shows as 0.1, where 17 digits would show
    // 0.10000000000000001.
    c->SetWindowText(AString::Formatted(L"%.15g", value));
    return;
  }
  double v = 0;
  if (!c->GetWindowText().Trimmed().ToDouble(v)) dx->Fail(L"Please enter a number.");
  Remember(dx, value);
  value = v;
}

void DDX_Text(CDataExchange* dx, int id, float& value) {
  CWnd* c = dx->PrepareCtrl(id, WndKind::Edit);
  if (!dx->m_bSaveAndValidate) {
    c->SetWindowText(AString::Formatted(L"%.6g", static_cast<double>(value)));
    return;
  }
  double v = 0;
  // The limits are those of float and are tested on the double, because converting a value outside
  // them is undefined.
  if (!c->GetWindowText().Trimmed().ToDouble(v) || v > 3.402823466e38 || v < -3.402823466e38)
    dx->Fail(L"Please enter a number.");
  Remember(dx, value);
  value = static_cast<float>(v);
}

// Exchanges the zero-based position of the checked button in the group starting at firstId; -1
// stands for none checked. Loading 2 with firstId 100 checks 102 and clears the others.
void DDX_Radio(CDataExchange* dx, int firstId, int& value) {
  CDialog* d = dx->m_pDlgWnd;
  dx->m_idLastControl = firstId;
  d->EnsureControls();
  if (!ButtonAt(d, firstId)) {
    // No template: radio buttons made on demand, up to the one loaded.
    int count = dx->m_bSaveAndValidate ? 1 : std::max(value, 0) + 1;
    for (int i = 0; i < count; ++i)
      if (!d->GetDlgItem(firstId + i)) {
        auto* b = static_cast<CButton*>(d->EnsureControl(firstId + i, WndKind::Button));
        b->SetButtonStyle(BS_AUTORADIOBUTTON);
        // Marks where the group starts, as a template would.
        if (i == 0) b->ModifyStyle(0, WS_GROUP);
      }
  }
  std::vector<CButton*> group;
  // The group runs over consecutive ids and ends at a gap, at a control that is not a radio
  // button, or at the next button with WS_GROUP, which starts another group.
  for (int id = firstId;; ++id) {
    CButton* b = ButtonAt(d, id);
    if (!b || !b->IsRadioButton() || (id != firstId && (b->GetStyle() & WS_GROUP))) break;
    group.push_back(b);
  }
  if (dx->m_bSaveAndValidate) {
    Remember(dx, value);
    value = -1;
    for (size_t i = 0; i < group.size(); ++i)
      if (group[i]->GetCheck() == BST_CHECKED) {
        value = static_cast<int>(i);
        break;
      }
  } else {
    for (size_t i = 0; i < group.size(); ++i) group[i]->SetCheck(static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  auto* cb = dynamic_cast<CComboBox*>(dx->PrepareCtrl(id, WndKind::ComboBox));
  if (!cb) return;
  if (dx->m_bSaveAndValidate) {
    Remember(dx, index);
    index = cb->GetCurSel();
  } else {
    cb->SetCurSel(index);
  }
}

// Saving takes the text whether it was typed or selected. Loading selects the matching row;
// without a match an editable box shows the text as typed, and a fixed list is left with no
// selection.
static void ComboString(CDataExchange* dx, int id, AString& value, bool exact) {
  auto* cb = dynamic_cast<CComboBox*>(dx->PrepareCtrl(id, WndKind::ComboBox));
  if (!cb) return;
  if (dx->m_bSaveAndValidate) {
    Remember(dx, value);
    value = cb->GetWindowText();
    return;
  }
  // A search from -1 starts at the first row. The inexact form matches a prefix, so "Ste" can
  // select "Steel".
  int i = exact ? cb->FindStringExact(-1, value) : cb->FindString(-1, value);
  if (i != CB_ERR)
    cb->SetCurSel(i);
  else if (cb->IsEditable())
    cb->SetWindowText(value);
  else
    cb->SetCurSel(-1);
}

void DDX_CBString(CDataExchange* dx, int id, AString& value) { ComboString(dx, id, value, false); }
void DDX_CBStringExact(CDataExchange* dx, int id, AString& value) { ComboString(dx, id, value, true); }

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  auto* lb = dynamic_cast<CListBox*>(dx->PrepareCtrl(id, WndKind::ListBox));
  if (!lb) return;
  if (dx->m_bSaveAndValidate) {
    Remember(dx, index);
    index = lb->GetCurSel();
  } else {
    lb->SetCurSel(index);
  }
}

static void ListString(CDataExchange* dx, int id, AString& value, bool exact) {
  auto* lb = dynamic_cast<CListBox*>(dx->PrepareCtrl(id, WndKind::ListBox));
  if (!lb) return;
  if (dx->m_bSaveAndValidate) {
    Remember(dx, value);
    AString text;
    lb->GetText(lb->GetCurSel(), text);
    value = text;
    return;
  }
  int i = exact ? lb->FindStringExact(-1, value) : lb->FindString(-1, value);
  // A list box has no edit field to fall back on: when nothing matches, the search gives -1, which
  // clears the selection.
  lb->SetCurSel(i);
}

void DDX_LBString(CDataExchange* dx, int id, AString& value) { ListString(dx, id, value, false); }
void DDX_LBStringExact(CDataExchange* dx, int id, AString& value) { ListString(dx, id, value, true); }

// The DDV checks act only when saving, and both limits are allowed. Call one right after the DDX
// of the same control, since Fail puts the focus on the control exchanged last.
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max) {
  if (dx->m_bSaveAndValidate && (value < min || value > max))
    dx->Fail(AString::Formatted(L"Please enter an integer between %d and %d.", min, max));
}

void DDV_MinMaxLong(CDataExchange* dx, long value, long min, long max) {
  if (dx->m_bSaveAndValidate && (value < min || value > max))
    dx->Fail(AString::Formatted(L"Please enter an integer between %s and %s.", AString(min), AString(max)));
}

void DDV_MinMaxUInt(CDataExchange* dx, unsigned value, unsigned min, unsigned max) {
  if (dx->m_bSaveAndValidate && (value < min || value > max))
    dx->Fail(AString::Formatted(L"Please enter an integer between %u and %u.", min, max));
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double min, double max) {
  // Written as a negated test so that NaN, which fails every comparison, is refused too.
  if (dx->m_bSaveAndValidate && !(value >= min && value <= max))
    dx->Fail(AString::Formatted(L"Please enter a number between %.15g and %.15g.", min, max));
}

void DDV_MaxChars(CDataExchange* dx, const AString& value, int maxChars) {
  if (dx->m_bSaveAndValidate && value.GetLength() > maxChars)
    dx->Fail(AString::Formatted(L"Please enter no more than %d characters.", maxChars));
}

// ---- Message boxes ---------------------------------------------------------------

int DefaultMessageBoxAnswer(unsigned type) { return QuorraMessageManager::DefaultAnswer(type); }

// A modal driver takes precedence over the box driver, and without either the default answer for
// the type is used.
int AfxMessageBox(const AString& text, unsigned type) {
  int answer = 0;
  if (CModalDriver* d = CModalDriver::GetCurrent())
    answer = d->AnswerBox(text, type);
  else if (MessageBoxDriver& d = BoxDriver())
    answer = d(text, type);
  else
    answer = DefaultMessageBoxAnswer(type);
  // Recorded after the answer, so a box that a driver raises while answering appears before this
  // one.
  Shown().push_back(MessageBoxRecord{text, type, answer});
  return answer;
}

MessageBoxDriver SetMessageBoxDriver(MessageBoxDriver driver) {
  MessageBoxDriver previous = std::move(BoxDriver());
  BoxDriver() = std::move(driver);
  return previous;
}

// Refers to the live list: later boxes and a clear change what the caller sees, so copy it to keep
// a snapshot.
const std::vector<MessageBoxRecord>& GetShownMessageBoxes() { return Shown(); }
void ClearShownMessageBoxes() { Shown().clear(); }
