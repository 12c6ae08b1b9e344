/*
 * Edits one CFrequencySweep in a dialog. UpdateData moves checks and plain numbers between
 * controls and members, UpdateFreqList moves the points between the grid and m_FreqList, and the
 * Transfer methods move settings between the dialog and the sweep, each in the direction its
 * argument gives. Frequencies bypass DoDataExchange and go through the CPropEditHandler objects.
 * OK ends in CopyFromDialog, but some handlers, such as the Display button, write to the sweep
 * earlier. m_ListNumbers caches the numbers of m_FreqList and m_ListedNumbers those of the grid
 * rows; a cache must be marked invalid when its texts change.
 */
#include "kessel/solvesetup/FrequencySweepDlg.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/appframe/DesignInstance.h"
#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Value.h"
#include "host/servicekit/SolveSetup.h"
#include "host/viewassets/PropEditHandler.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/DesktopMessageService.h"
#include "kessel/KesselInit.h"
#include "plinthutils/BaseMath.h"
#include "kessel/solvesetup/FrequencySweep.h"
#include "kessel/solvesetup/SolveSetupDefaults.h"

namespace {

// The index is cast to FrequencySweepType, so the order must stay that of the enum: Discrete 0,
// Interpolating 1, Fast 2.
const wchar_t* const kSweepTypeNames[] = {L"Discrete", L"Interpolating", L"Fast"};
// The index doubles as the setup type in GetCurSweepSetupType and TransferSetupTypeData, so the
// order has to follow the enum values used there as case labels.
const wchar_t* const kSetupTypeNames[] = {L"LinearStep", L"SinglePoints", L"LinearCount", L"LogScale"};

// These ids must agree with the dialog template loaded through IDD. The helpers that show and
// enable controls skip an id that has no control, so a mismatch there goes unnoticed.
constexpr int kSweepName = 5104, kEnabled = 5105, kSweepTypeList = 5107, kSetupTypeList = 5109;
constexpr int kStartLabel = 5110, kStartEdit = 5111, kStartUnits = 5112, kSingleLabel = 5113, kSingleEdit = 5114,
              kSingleUnits = 5115, kStopLabel = 5116, kStopEdit = 5117, kStopUnits = 5118, kStepLabel = 5119,
              kStepEdit = 5120, kStepUnits = 5121, kCountEdit = 5122, kSamplesEdit = 5143, kSaveFields = 5123,
              kGenerateFields = 5166, kInsert = 5124, kDisplay = 5125, kChange = 5126, kDelete = 5127, kGridID = 5128,
              kTimeDomain = 5129, kMaxSolnsLabel = 5130, kMaxSolns = 5131, kTolLabel = 5132, kTolerance = 5133,
              kPercent = 5134, kAdvanced = 5151, kExtrapolate = 5136, kMinFreqLabel = 5137, kMinFreqEdit = 5138,
              kMinFreqUnits = 5139, kExprCache = 5183, kSetDefaults = 5152, kUseDefaults = 5196;

// A frequency text ("1.5GHz") as a value; false when it is no number. A
// number in a unit of another kind is taken: the sweep's checks warn of it.
bool ParseFrequency(const AString& text, FloatValue& out) {
  // Parses into a local so that a refused text leaves the caller's value untouched.
  FloatValue f;
  if (!f.SetValueText(text, Units::kNoUnits)) return false;
  out = f;
  return true;
}

bool SameFrequency(double a, double b) { return AreDoublesEqual_G(a, b, 1e-14, 0); }

// The number [SI] of a listed frequency, for comparing and sorting: the
// plain "<number><unit>" texts the list holds take the short road through
// the unit table (the duplicate test runs over every row on each keystroke);
// anything else is parsed as a value.
bool ListedNumber(const AString& text, double& si) {
  if (Units::TextToFloat(text, Units::kNoUnits, si)) return true;
  FloatValue f;
  if (!ParseFrequency(text, f)) return false;
  si = f.GetValue();
  return true;
}

// "1", "2", ...: a row's number, without the printf machinery (the list is
// refilled on every insert).
AString RowNumberText(long n) {
  // Room for the 20 digits of a 64-bit number and a sign. The digits are written from the end
  // backwards, and no terminator is needed because the length is passed on.
  wchar_t digits[24];
  wchar_t* at = digits + 24;
  // Negates in unsigned arithmetic, where even the smallest long has a defined result; -n on the
  // signed value would overflow.
  unsigned long u = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  // For 42 the first turn writes '2' and leaves 4, the second writes '4' and leaves 0. The test
  // comes last so that 0 still gives one digit.
  do {
    *--at = static_cast<wchar_t>(L'0' + u % 10);
    u /= 10;
  } while (u);
  if (n < 0) *--at = L'-';
  return AString(at, static_cast<size_t>(digits + 24 - at));
}

// The number of a listed text, NaN when it is none.
double ListedNumberOrNaN(const AString& text) {
  double listed = 0.0;
  // NaN holds the place of an unreadable text, so that an index into the numbers stays an index
  // into the rows or entries.
  return ListedNumber(text, listed) ? listed : std::numeric_limits<double>::quiet_NaN();
}

// Refills a point list in place: its entries are overwritten in order (a
// text that fits keeps its room) and the ones left over are dropped when the
// refill ends, so that showing a sweep's points again allocates little.
class FreqListRefill {
public:
  explicit FreqListRefill(std::list<FrequencyListEntry>& list) : m_List(list), m_At(list.begin()) {}
  // Drops whatever was not overwritten: ten old entries and three calls to Add leave three. With
  // no Add at all, m_At is still at the beginning and the whole list is emptied.
  ~FreqListRefill() { m_List.erase(m_At, m_List.end()); }
  // A copy would erase the leftovers a second time from its own iterator.
  FreqListRefill(const FreqListRefill&) = delete;
  FreqListRefill& operator=(const FreqListRefill&) = delete;
  void Add(const AString& text, int saveFields) {
    if (m_At == m_List.end()) {
      // m_At stays at end(), which appending to a std::list does not invalidate, so the destructor
      // finds nothing to erase behind the new entry.
      m_List.emplace_back(text, saveFields);
      return;
    }
    m_At->m_Frequency = text;
    m_At->m_SaveFields = saveFields;
    ++m_At;
  }

private:
  std::list<FrequencyListEntry>& m_List;
  std::list<FrequencyListEntry>::iterator m_At;
};

CDesktopMessageService MessageService() {
  // Prefers the application's message manager and takes the desktop's when there is none.
  QuorraMessageManager* mm = GetAppMessageManager();
  if (!mm) mm = GetGlobalIDesktop()->GetMessageManager();
  return CDesktopMessageService(mm);
}

}  // namespace

CFrequencySweepDlg::CFrequencySweepDlg(CFrequencySweep* sweep, IDesignInstance* instance, const AString& registryPath,
                                       CWnd* parent)
    : CDialog(IDD, parent), m_Sweep(sweep), m_Instance(instance), m_RegistryPath(registryPath) {
  // The count is taken here as well as in TransferLinearCountData, so m_Count matches the sweep
  // before the controls exist.
  if (m_Sweep) m_Count = m_Sweep->GetCount();
  MapNotify(kSweepTypeList, CBN_SELCHANGE, &CFrequencySweepDlg::OnSweepType);
  MapNotify(kSetupTypeList, CBN_SELCHANGE, &CFrequencySweepDlg::OnSelchangeSetupType);
  MapNotify(kEnabled, BN_CLICKED, &CFrequencySweepDlg::OnToggleSweepEnable);
  // A change of text drops the listed points at once, as they no longer fit the range. The focus
  // and unit notifications below instead let the handler finish the edited value.
  for (int id : {kStartEdit, kStopEdit, kStepEdit}) MapNotify(id, EN_CHANGE, &CFrequencySweepDlg::OnChangeSweepSetup);
  MapNotify(kStartEdit, EN_KILLFOCUS, &CFrequencySweepDlg::OnFSweepStartCtrls);
  MapNotify(kStartUnits, CBN_SELCHANGE, &CFrequencySweepDlg::OnFSweepStartCtrls);
  MapNotify(kStopEdit, EN_KILLFOCUS, &CFrequencySweepDlg::OnFSweepStopCtrls);
  MapNotify(kStopUnits, CBN_SELCHANGE, &CFrequencySweepDlg::OnFSweepStopCtrls);
  MapNotify(kStepEdit, EN_KILLFOCUS, &CFrequencySweepDlg::OnFSweepStepCtrls);
  MapNotify(kStepUnits, CBN_SELCHANGE, &CFrequencySweepDlg::OnFSweepStepCtrls);
  MapNotify(kMinFreqEdit, EN_KILLFOCUS, &CFrequencySweepDlg::OnMinFreqCtrls);
  MapNotify(kMinFreqUnits, CBN_SELCHANGE, &CFrequencySweepDlg::OnMinFreqCtrls);
  MapNotify(kSingleEdit, EN_KILLFOCUS, &CFrequencySweepDlg::OnFSweepSingleCtrls);
  MapNotify(kSingleUnits, CBN_SELCHANGE, &CFrequencySweepDlg::OnFSweepSingleCtrls);
  // The text-updated notification of the single edit (headless: text changed).
  MapNotify(kSingleEdit, EN_CHANGE, &CFrequencySweepDlg::OnChangeSingleFreq);
  MapNotify(kInsert, BN_CLICKED, &CFrequencySweepDlg::OnSweepInsertButton);
  MapNotify(kChange, BN_CLICKED, &CFrequencySweepDlg::OnSweepUpdateButton);
  MapNotify(kDelete, BN_CLICKED, &CFrequencySweepDlg::OnSweepDeleteButton);
  MapNotify(kDisplay, BN_CLICKED, &CFrequencySweepDlg::OnSweepDisplayButton);
  MapNotify(kExtrapolate, BN_CLICKED, &CFrequencySweepDlg::OnExtrapolateCheck);
  MapNotify(kTimeDomain, BN_CLICKED, &CFrequencySweepDlg::OnFwsCalculate);
  MapNotify(kAdvanced, BN_CLICKED, &CFrequencySweepDlg::OnAdvancedOptions);
  MapNotify(kExprCache, BN_CLICKED, &CFrequencySweepDlg::OnExprCache);
  MapNotify(kSetDefaults, BN_CLICKED, &CFrequencySweepDlg::OnSetDefaults);
  MapNotify(kUseDefaults, BN_CLICKED, &CFrequencySweepDlg::OnUseDefaults);
  MapEvent(kGridID, GRID_EVENT_SELECTION_CHANGED, &CFrequencySweepDlg::OnFreqListSelectionHasChanged);
  MapEvent(kGridID, GRID_EVENT_CELL_CHANGED, &CFrequencySweepDlg::OnCellHasChangedFreqList);
  MapEvent(kGridID, GRID_EVENT_DELETE_KEY, &CFrequencySweepDlg::OnDeleteKeyPressed);
}

CFrequencySweepDlg::~CFrequencySweepDlg() = default;

// The frequency boxes are absent here: ReadFrequency and ShowFrequency exchange them, so
// UpdateData neither reads nor refuses a frequency.
void CFrequencySweepDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kGridID, m_Grid);
  DDX_Control(dx, kSweepTypeList, m_SweepTypeList);
  DDX_Control(dx, kSetupTypeList, m_SetupTypeList);
  DDX_Check(dx, kEnabled, m_Enabled);
  DDX_Check(dx, kSaveFields, m_SaveFields);
  DDX_Check(dx, kGenerateFields, m_GenerateFields);
  DDX_Check(dx, kExtrapolate, m_Extrapolate);
  DDX_Text(dx, kCountEdit, m_Count);
  DDX_Text(dx, kMaxSolns, m_MaxSolutions);
  DDX_Text(dx, kTolerance, m_ErrorTolerance);
  DDX_Text(dx, kSamplesEdit, m_Samples);
}

// ---- small helpers

void CFrequencySweepDlg::ShowControl(int id, bool show) {
  if (CWnd* c = GetDlgItem(id)) c->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CFrequencySweepDlg::EnableControl(int id, bool enable) {
  if (CWnd* c = GetDlgItem(id)) c->EnableWindow(enable);
}

// Needs the controls, so it runs after CDialog::OnInitDialog. Handlers that exist are kept,
// because OnUseDefaults runs OnInitDialog again.
void CFrequencySweepDlg::InitializeHandlers() {
  IProject* project = m_Instance ? m_Instance->GetIProject() : nullptr;
  auto make = [&](std::unique_ptr<CPropEditHandler>& h, int edit, int units) {
    if (!h)
      h = std::make_unique<CPropEditHandler>(GetDlgItem(units), GetDlgItem(edit), Units::kFrequency, project,
                                             m_Instance, nullptr, true, false, false);
  };
  make(m_Start, kStartEdit, kStartUnits);
  make(m_Stop, kStopEdit, kStopUnits);
  make(m_Step, kStepEdit, kStepUnits);
  make(m_Single, kSingleEdit, kSingleUnits);
  make(m_MinFreq, kMinFreqEdit, kMinFreqUnits);
}

// Goes from control to Value to text to FloatValue. False means a missing handler, a refused
// control or a text that is no number, and `out` is then unchanged.
bool CFrequencySweepDlg::ReadFrequency(const CPropEditHandler* handler, FloatValue& out) const {
  if (!handler) return false;
  Value v(Units::kNoUnits);
  if (!handler->GetPropertyValueFromControls(v, false)) return false;
  return ParseFrequency(v.GetValueText(true), out);
}

void CFrequencySweepDlg::ShowFrequency(CPropEditHandler* handler, const FloatValue& value) {
  if (handler) handler->UpdatePropertyControls(Value(value.GetValue(), value.GetUnits()));
}

// Also returns the text, because the point list stores texts and not numbers. When only the final
// parse fails, `text` has already been set, so callers must look at the result first.
bool CFrequencySweepDlg::ReadSingleText(AString& text, FloatValue& value) const {
  if (!m_Single) return false;
  Value v(Units::kNoUnits);
  if (!m_Single->GetPropertyValueFromControls(v, false)) return false;
  text = v.GetValueText(true);
  return ParseFrequency(text, value);
}

void CFrequencySweepDlg::ShowPostedMessages() { MessageService().ShowPostedMessages(MB_ICONWARNING, AString()); }

void CFrequencySweepDlg::RefuseUnreadableValue() { AfxMessageBox(L"Please enter a valid frequency.", MB_OK); }

// ---- type lists

void CFrequencySweepDlg::GetSweepTypes(std::vector<AString>& types) {
  types.clear();
  for (const wchar_t* n : kSweepTypeNames) types.emplace_back(n);
}

// The sweep type is ignored: each one is offered all four setup types. Single points with a type
// other than Discrete are caught later by CFrequencySweep::CheckSetupType.
void CFrequencySweepDlg::GetSweepSetupTypes(int, std::vector<AString>& types) {
  types.clear();
  for (const wchar_t* n : kSetupTypeNames) types.emplace_back(n);
}

void CFrequencySweepDlg::AddSweepTypes() {
  m_SweepTypeList.ResetContent();
  std::vector<AString> names;
  GetSweepTypes(names);
  for (const AString& n : names)
    if (!n.empty()) m_SweepTypeList.AddString(n);
}

void CFrequencySweepDlg::AddSweepSetupTypes() {
  m_SetupTypeList.ResetContent();
  std::vector<AString> names;
  // Uses m_CurSweepType, so that member has to be current before the list is filled.
  GetSweepSetupTypes(m_CurSweepType, names);
  for (const AString& n : names)
    if (!n.empty()) m_SetupTypeList.AddString(n);
}

int CFrequencySweepDlg::GetCurSweepType() {
  if (m_SweepTypeList.GetCurSel() < 0) {
    QUO_ASSERT(0);
    m_SweepTypeList.SelectString(-1, kSweepTypeNames[0]);
    return 0;
  }
  // Matches by text and not by list position, so the combo box may hold its entries in another
  // order than the enum.
  const AString text = m_SweepTypeList.GetSelectedText();
  for (int i = 0; i < 3; ++i)
    if (text == kSweepTypeNames[i]) return i;
  QUO_ASSERT(0);
  return 0;
}

int CFrequencySweepDlg::GetCurSweepSetupType() {
  // No selection counts as type 0, LinearStep, without an assertion, unlike in GetCurSweepType.
  // The selection is left as it is.
  if (m_SetupTypeList.GetCurSel() < 0) return 0;
  const AString text = m_SetupTypeList.GetSelectedText();
  if (text.empty()) {
    QUO_ASSERT(0);
    m_SetupTypeList.SelectString(-1, kSetupTypeNames[0]);
    return 0;
  }
  for (int i = 0; i < 4; ++i)
    if (text == kSetupTypeNames[i]) return i;
  QUO_ASSERT(0);
  return 0;
}

namespace {

// Adds a name that the list does not offer, so that the sweep's present type can be shown in any
// case. The match is on the whole text, not on a prefix.
void SelectOrAdd(CComboBox& list, const AString& name) {
  int i = list.FindStringExact(-1, name);
  if (i < 0) i = list.AddString(name);
  list.SetCurSel(i);
}

}  // namespace

// ---- dialog life

int CFrequencySweepDlg::OnInitDialog() {
  const int result = CDialog::OnInitDialog();
  InitializeHandlers();
  m_Grid.SetMultipleSelection(true);  // Delete takes several rows
  m_Grid.SetColumnWidth(0, 35);
  m_Grid.SetColumnWidth(1, 60);
  m_Grid.SetColumnWidth(2, 60);
  if (m_Sweep) {
    SetDlgItemText(kSweepName, m_Sweep->GetName());
    m_Enabled = m_Sweep->IsEnabled() ? 1 : 0;
    ShowFrequency(m_Step.get(), m_Sweep->GetStepSize());
    AddSweepTypes();
    // Comes after AddSweepTypes, which empties the list, and before AddSweepSetupTypes, which uses
    // the m_CurSweepType set here.
    TransferSweepTypeData(false);
    AddSweepSetupTypes();
    // These three calls fill the controls of the setup types that are not selected too, so that
    // switching type later finds values in them. TransferSetupTypeData follows because it selects
    // the real type and decides m_ListMode.
    TransferLinearStepData(false);
    TransferLinearCountData(false);
    TransferSinglePointsData(false);
    TransferSetupTypeData(false);
    m_MaxSolutions = m_Sweep->GetInterpMaxSolns();
    m_ErrorTolerance = m_Sweep->GetInterpTolerance();
  }
  // Shows the members and the list first; EnableControls may then clear checks that the sweep type
  // does not allow.
  UpdateAllData(0);
  EnableControls();
  SetControlsForListSel();
  return result ? 1 : 1;
}

int CFrequencySweepDlg::UpdateAllData(int save) {
  // When UpdateData refuses, the point list is not touched either. Callers that save must stop on
  // 0, or they would work with stale members.
  if (!UpdateData(save != 0)) return 0;
  UpdateFreqList(save);
  return 1;
}

void CFrequencySweepDlg::OnOK() {
  // A false result keeps the dialog open so that the user can correct the values.
  if (CopyFromDialog()) EndDialog(IDOK);
}

// ---- transfers

bool CFrequencySweepDlg::TransferSweepTypeData(bool toSweep) {
  if (!m_Sweep) return false;
  if (!toSweep) {
    // The clamp keeps a type outside the enum from indexing past the three names.
    SelectOrAdd(m_SweepTypeList, kSweepTypeNames[std::clamp(static_cast<int>(m_Sweep->GetSweepType()), 0, 2)]);
    m_CurSweepType = static_cast<int>(m_Sweep->GetSweepType());
    m_Extrapolate = m_Sweep->GetExtrapToDC() ? 1 : 0;
    ShowFrequency(m_MinFreq.get(), m_Sweep->GetMinSolvedFreq());
    return true;
  }
  FloatValue minFreq;
  // The minimum frequency is read even when extrapolation is off, and before the first setter, so
  // a refusal here leaves the sweep unchanged.
  if (!ReadFrequency(m_MinFreq.get(), minFreq)) return false;
  m_Sweep->SetSweepType(static_cast<FrequencySweepType>(GetCurSweepType()));
  m_Sweep->SetExtrapToDC(m_Extrapolate == 1);
  m_Sweep->SetMinSolvedFreq(minFreq);
  return true;
}

bool CFrequencySweepDlg::TransferSetupTypeData(bool toSweep) {
  if (!m_Sweep) return false;
  if (!toSweep) {
    // Ranges start with an empty grid until the Display button asks for their points; single
    // points switch the list on below.
    m_ListMode = false;
    const int type = std::clamp(static_cast<int>(m_Sweep->GetSetupType()), 0, 3);
    SelectOrAdd(m_SetupTypeList, kSetupTypeNames[type]);
    m_CurSetupType = type;
  } else {
    // When saving, m_ListMode is left alone and only the type is taken from the combo box.
    m_CurSetupType = GetCurSweepSetupType();
  }
  switch (m_CurSetupType) {
    case LinearStep:
      if (toSweep) {
        // Read everything first: a refused value leaves the sweep as it was.
        FloatValue s, e, d;
        if (!ReadFrequency(m_Start.get(), s) || !ReadFrequency(m_Stop.get(), e) || !ReadFrequency(m_Step.get(), d))
          return false;
        m_Sweep->SetSetupType(LinearStep);
      }
      return TransferLinearStepData(toSweep);
    case SinglePoints:
      if (!toSweep) {
        m_ListMode = true;
        return TransferSinglePointsData(false);
      }
      m_Sweep->SetSetupType(SinglePoints);
      return TransferSinglePointsData(true);
    case LinearCount:
      if (toSweep) {
        FloatValue s, e;
        if (!ReadFrequency(m_Start.get(), s) || !ReadFrequency(m_Stop.get(), e)) return false;
        m_Sweep->SetSetupType(LinearCount);
      }
      return TransferLinearCountData(toSweep);
    case LogScale:
      if (toSweep) {
        FloatValue s, e;
        if (!ReadFrequency(m_Start.get(), s) || !ReadFrequency(m_Stop.get(), e)) return false;
        m_Sweep->SetSetupType(LogScale);
      }
      return TransferLogScaleData(toSweep);
    default:
      return false;
  }
}

bool CFrequencySweepDlg::TransferLinearStepData(bool toSweep) {
  if (!m_Sweep) return false;
  if (!toSweep) {
    ShowFrequency(m_Start.get(), m_Sweep->GetStartValue());
    ShowFrequency(m_Stop.get(), m_Sweep->GetStopValue());
    ShowFrequency(m_Step.get(), m_Sweep->GetStepSize());
    m_SaveFields = m_Sweep->GetSaveFields() ? 1 : 0;
    m_GenerateFields = m_Sweep->GetGenerateFieldsForAllFreqs() ? 1 : 0;
    return true;
  }
  FloatValue s, e, d;
  if (!ReadFrequency(m_Start.get(), s) || !ReadFrequency(m_Stop.get(), e) || !ReadFrequency(m_Step.get(), d))
    return false;
  m_Sweep->SetLinearStep(s, e, d, m_SaveFields == 1, m_GenerateFields == 1);
  return true;
}

bool CFrequencySweepDlg::TransferLinearCountData(bool toSweep) {
  if (!m_Sweep) return false;
  if (!toSweep) {
    ShowFrequency(m_Start.get(), m_Sweep->GetStartValue());
    ShowFrequency(m_Stop.get(), m_Sweep->GetStopValue());
    m_Count = m_Sweep->GetCount();
    m_SaveFields = m_Sweep->GetSaveFields() ? 1 : 0;
    m_GenerateFields = m_Sweep->GetGenerateFieldsForAllFreqs() ? 1 : 0;
    return true;
  }
  FloatValue s, e;
  if (!ReadFrequency(m_Start.get(), s) || !ReadFrequency(m_Stop.get(), e)) return false;
  // Where long is wider than int, a large entry would change its value in the cast. Clamping keeps
  // it huge, so that the sweep's checks still see a bad count.
  const long count = std::clamp<long>(m_Count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  m_Sweep->SetLinearCount(s, e, static_cast<int>(count), m_SaveFields == 1, m_GenerateFields == 1);
  return true;
}

bool CFrequencySweepDlg::TransferLogScaleData(bool toSweep) {
  if (!m_Sweep) return false;
  if (!toSweep) {
    ShowFrequency(m_Start.get(), m_Sweep->GetStartValue());
    ShowFrequency(m_Stop.get(), m_Sweep->GetStopValue());
    // The samples per decade are loaded only for a log sweep. The flag for fields at all
    // frequencies is not exchanged here, matching SetLogScale, which does not take it.
    m_Samples = m_Sweep->GetSamplesPerDecade();
    m_SaveFields = m_Sweep->GetSaveFields() ? 1 : 0;
    return true;
  }
  FloatValue s, e;
  if (!ReadFrequency(m_Start.get(), s) || !ReadFrequency(m_Stop.get(), e)) return false;
  m_Sweep->SetLogScale(s, e, m_Samples, m_SaveFields == 1);
  return true;
}

bool CFrequencySweepDlg::TransferSinglePointsData(bool toSweep) {
  if (!m_Sweep) return false;
  if (toSweep) {
    std::vector<FloatValue> values;
    std::vector<bool> flags;
    values.reserve(m_FreqList.size());
    flags.reserve(m_FreqList.size());
    for (const FrequencyListEntry& e : m_FreqList) {
      FloatValue f;
      // One text that cannot be parsed ends the transfer before any point or flag is handed over.
      if (!ParseFrequency(e.m_Frequency, f)) return false;
      values.push_back(f);
      flags.push_back(e.m_SaveFields == 1);
    }
    // An emptied list goes to the sweep too, so that its check reports "no
    // points" and the dialog stays open; the sweep's own setter would keep
    // the old points and the user's deletions would be lost unseen.
    if (values.empty()) m_Sweep->CSolutionSweep::SetSinglePoints(values);
    else m_Sweep->SetSinglePoints(values, flags);
    return true;
  }
  std::vector<FloatValue> points;
  std::vector<bool> saveFields;
  m_Sweep->GetSweepValues(points);
  m_Sweep->GetSaveFieldsList(saveFields);
  QUO_ASSERT_TEXT(points.size() == saveFields.size(), "allFreqs.size() == allSaveFields.size()");
  m_FreqList.clear();
  m_ListNumbersValid = false;
  // With more flags than points the list stays empty. With fewer, the points without a flag are
  // listed with the flag 0.
  if (!points.empty() && points.size() >= saveFields.size()) {
    // Generated points come as plain numbers [Hz]; they are shown (and kept,
    // should the user switch to single points) in the start value's unit.
    const int startUnits = m_Sweep->GetStartValue().GetUnits();
    for (size_t i = 0; i < points.size(); ++i) {
      FloatValue p = points[i];
      // Gives the start value's unit only to points that carry none, and only if that unit is a
      // frequency. Points with a unit of their own keep it.
      if (p.GetUnits() == Units::kNoUnits && Units::GetUnitKind(startUnits) == Units::kFrequency) p.SetUnits(startUnits);
      m_FreqList.emplace_back(p.GetValueText(true), i < saveFields.size() && saveFields[i] ? 1 : 0);
    }
  }
  ShowFrequency(m_Single.get(), m_Sweep->GetStartValue());
  return true;
}

// ---- enabling

void CFrequencySweepDlg::EnableControls() {
  // Everything below depends on the sweep type, so it is read from the list again instead of
  // relying on the member.
  m_CurSweepType = GetCurSweepType();
  AString saveCaption;
  switch (m_CurSweepType) {
    case Discrete:
      saveCaption = LoadEMString(18084);
      ShowControl(kGenerateFields, false);
      break;
    case Interpolating:
      // CheckSaveFields refuses saved fields for an interpolating sweep. Both the check box and
      // the member are cleared, since either may be copied over the other by the next UpdateData.
      SetCheck(kSaveFields, 0);
      m_SaveFields = 0;
      ShowControl(kSaveFields, false);
      saveCaption = LoadEMString(18079);
      ShowControl(kGenerateFields, false);
      break;
    default:
      ShowControl(kSaveFields, true);
      saveCaption = LoadEMString(18080);
      break;
  }
  const bool interp = m_CurSweepType == Interpolating;
  for (int id : {kAdvanced, kMaxSolnsLabel, kMaxSolns, kTolLabel, kTolerance, kPercent}) EnableControl(id, interp);
  // CheckDCExtrapolation refuses a Discrete sweep, so the choice is cleared as well as disabled.
  // The start controls below then become available again.
  if (m_CurSweepType == Discrete) {
    EnableControl(kExtrapolate, false);
    SetCheck(kExtrapolate, 0);
    m_Extrapolate = 0;
  } else {
    EnableControl(kExtrapolate, true);
  }

  int show = 0, enable = 0;
  SupportsExpressionCache(show, enable);
  ShowControl(kExprCache, show != 0);
  EnableControl(kExprCache, enable != 0);

  // AddSweepSetupTypes empties the combo box, so the selection is remembered as text and looked up
  // again afterwards.
  const AString selected = m_SetupTypeList.GetSelectedText();
  AddSweepSetupTypes();
  if (m_SetupTypeList.FindStringExact(-1, selected) >= 0 && !selected.empty()) {
    m_SetupTypeList.SetCurSel(m_SetupTypeList.FindStringExact(-1, selected));
  } else {
    // The former setup type is no longer offered: falls back to LinearStep and clears the grid,
    // whose rows belonged to the other type.
    m_SetupTypeList.SetCurSel(m_SetupTypeList.FindStringExact(-1, kSetupTypeNames[0]));
    ClearFreqList();
  }
  // Has to follow the refill and the new selection; SetControlsForSetupType at the end works from
  // this member.
  m_CurSetupType = GetCurSweepSetupType();

  if (CWnd* c = GetDlgItem(kSaveFields)) c->SetWindowText(saveCaption);
  EnableControl(kStartEdit, m_Extrapolate == 0);
  EnableControl(kStartUnits, m_Extrapolate == 0);
  for (int id : {kMinFreqLabel, kMinFreqEdit, kMinFreqUnits}) EnableControl(id, m_Extrapolate != 0);
  SetControlsForSetupType();
}

void CFrequencySweepDlg::SetControlsForSetupType() {
  m_ListMode = false;
  auto both = [&](int id, bool on) {
    ShowControl(id, on);
    EnableControl(id, on);
  };
  int type = m_CurSetupType;
  // An unexpected type becomes -1, which is then treated as a range: start and stop are shown, but
  // no step, count or samples box.
  if (type < LinearStep || type > LogScale) {
    QUO_ASSERT_TEXT(0, "!\"Unexpected sweep setup type!\"");
    type = -1;
  }
  const bool single = type == SinglePoints;
  const bool ranged = !single;
  both(kStartLabel, ranged);
  ShowControl(kStartEdit, ranged);
  // Overrides the enabling for extrapolation: the start must then be 0, so the box stays visible
  // but cannot be edited.
  EnableControl(kStartEdit, ranged && m_Extrapolate == 0);
  // While extrapolating the start is 0 in any unit: its list is hidden.
  both(kStartUnits, ranged && m_Extrapolate == 0);
  for (int id : {kStopLabel, kStopEdit, kStopUnits}) both(id, ranged);
  both(kStepLabel, ranged);
  AString stepLabel;
  if (type == LinearStep) stepLabel = LoadEMString(18081);
  else if (type == LinearCount) stepLabel = LoadEMString(18082);
  else if (type == LogScale) stepLabel = LoadEMString(18083);
  if (CWnd* c = GetDlgItem(kStepLabel)) c->SetWindowText(stepLabel);
  both(kStepEdit, type == LinearStep);
  both(kStepUnits, type == LinearStep);
  both(kCountEdit, type == LinearCount);
  both(kSamplesEdit, type == LogScale);
  both(kDisplay, ranged);
  // For an interpolating sweep EnableControls has hidden the save box, and showing it here would
  // bring it back.
  if (m_CurSweepType != Interpolating) both(kSaveFields, ranged);
  for (int id : {kSingleLabel, kSingleEdit, kSingleUnits}) both(id, single);
  // The rows of a range are computed, so their cells are not open for editing. The save column is
  // hidden for a range because one flag covers all its points.
  m_Grid.EnableColumn(0, single);
  m_Grid.EnableColumn(1, single);
  m_Grid.HideColumn(2, !single);
  m_ListMode = single;
  SetControlsForListSel();
}

// ---- handlers

void CFrequencySweepDlg::OnSweepType() {
  // Brings the checks into the members first, because EnableControls may clear some of them and
  // the last UpdateData writes them back to the controls.
  if (!UpdateData(true)) return;
  EnableControls();
  if (m_CurSweepType == Fast) {
    // Choosing Fast turns saving on, in the member and in the control, even if the user had it
    // off.
    m_SaveFields = 1;
    SetCheck(kSaveFields, 1);
    ShowControl(kGenerateFields, true);
    SetCheck(kGenerateFields, m_GenerateFields);
  } else if (m_CurSweepType == Interpolating) {
    if (m_Sweep) {
      // The type goes into the sweep at once, so that OnInterpolatingSelected already finds an
      // interpolating sweep. The other types wait for TransferSweepTypeData.
      m_Sweep->SetSweepType(Interpolating);
      m_Sweep->OnInterpolatingSelected();
    }
    ShowControl(kGenerateFields, false);
  } else {
    ShowControl(kGenerateFields, false);
  }
  UpdateData(false);
}

void CFrequencySweepDlg::OnSelchangeSetupType() {
  // Runs while m_ListMode still belongs to the former type, so edits in the grid are saved before
  // SetControlsForSetupType changes the mode.
  if (!UpdateAllData(1)) return;
  const int previous = m_CurSetupType;
  m_CurSetupType = GetCurSweepSetupType();
  SetControlsForSetupType();
  // Uses the new m_ListMode: the points are shown again for single points, and the grid is left
  // empty for a range.
  UpdateAllData(0);
  SetControlsForListSel();
  Value s(Units::kNoUnits), e(Units::kNoUnits), d(Units::kNoUnits);
  const bool haveRange = m_Start && m_Stop && m_Start->GetPropertyValueFromControls(s, false) &&
                         m_Stop->GetPropertyValueFromControls(e, false);
  if (!haveRange) return;
  if (previous == LinearStep && m_CurSetupType == LinearCount) {
    if (!m_Step || !m_Step->GetPropertyValueFromControls(d, false)) return;
    const double start = s.GetValue(), stop = e.GetValue(), step = d.GetValue();
    // A zero, negative or NaN step gives no count, and m_Count stays. Otherwise half a step is
    // added to absorb rounding: 1GHz to 10GHz by 1GHz gives (9 + 0.5) / 1 + 1 = 10.5, rounded down
    // to 10 points.
    if (step > 0) {
      // A tiny step gives more points than a count can hold: saturate, and
      // let the sweep's check report the count as too large.
      const double n = std::floor((stop - start + 0.5 * step) / step + 1.0);
      // Casting NaN to an integer is undefined, and the limit tests below would both be false for
      // it.
      if (std::isnan(n)) return;
      m_Count = n >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                : n <= static_cast<double>(std::numeric_limits<int>::min()) ? std::numeric_limits<int>::min()
                                                                           : static_cast<long>(n);
      UpdateData(false);
    }
  } else if (previous == LinearCount && m_CurSetupType == LinearStep) {
    // Count points have count - 1 gaps: 1GHz to 10GHz in 10 points gives 9 / 9 = 1GHz. Fewer than
    // two points have no gap to divide by.
    if (m_Count >= 2 && m_Step)
      m_Step->UpdatePropertyControls(
          Value((e.GetValue() - s.GetValue()) / static_cast<double>(m_Count - 1), Units::kGigaHertz));
  }
}

void CFrequencySweepDlg::OnToggleSweepEnable() {
  if (m_Sweep) m_Sweep->SetEnabled(GetCheck(kEnabled) != 0);
}

void CFrequencySweepDlg::OnChangeSweepSetup() {
  // The points on show belonged to the former range. Grid and list are both emptied, or a later
  // UpdateFreqList(0) could bring the old rows back.
  ClearFreqList();
  m_FreqList.clear();
  m_ListNumbersValid = false;
  SetControlsForListSel();
}

void CFrequencySweepDlg::OnFSweepStartCtrls() {
  if (m_Start) m_Start->HandlePropertyControlEdits(nullptr);
}
void CFrequencySweepDlg::OnFSweepStopCtrls() {
  if (m_Stop) m_Stop->HandlePropertyControlEdits(nullptr);
}
void CFrequencySweepDlg::OnFSweepStepCtrls() {
  if (m_Step) m_Step->HandlePropertyControlEdits(nullptr);
}
void CFrequencySweepDlg::OnMinFreqCtrls() {
  if (m_MinFreq) m_MinFreq->HandlePropertyControlEdits(nullptr);
}
void CFrequencySweepDlg::OnFSweepSingleCtrls() {
  if (m_Single) m_Single->HandlePropertyControlEdits(nullptr);
  // The Change button depends on whether the single frequency is already listed, so it is updated
  // after the handler has finished the edit.
  SetControlsForListSel();
}

void CFrequencySweepDlg::OnExtrapolateCheck() {
  if (!UpdateData(true)) return;
  if (m_Extrapolate) {
    Value current(Units::kNoUnits);
    int units = Units::kGigaHertz;
    // Keeps the unit the user works in: that of the present start value, else the one selected in
    // the unit list, else GHz.
    if (m_Start && m_Start->GetPropertyValueFromControls(current, false) && current.GetUnits() != Units::kNoUnits)
      units = current.GetUnits();
    else if (m_Start && m_Start->GetSelectedUnits() >= 0)
      units = m_Start->GetSelectedUnits();
    // Extrapolation needs a start of 0, and the box is disabled by EnableControls, so it is filled
    // in here.
    if (m_Start) m_Start->UpdatePropertyControls(Value(0.0, units));
  } else if (m_Start && m_MinFreq) {
    Value minFreq(Units::kNoUnits);
    // Without extrapolation CheckStartValue refuses a start of 0, so the minimum solved frequency
    // takes its place.
    if (m_MinFreq->GetPropertyValueFromControls(minFreq, false)) m_Start->UpdatePropertyControls(minFreq);
  }
  // The start has moved, so the rows on show are out of date.
  ClearFreqList();
  EnableControls();
  SetControlsForListSel();
}

void CFrequencySweepDlg::OnSweepDisplayButton() {
  if (!UpdateData(true) || !m_Sweep) return;
  // Writes the settings into the sweep so that CheckPoints judges what the dialog shows. They stay
  // in the sweep even if the dialog is not closed with OK afterwards.
  if (!TransferSweepTypeData(true) || !TransferSetupTypeData(true)) {
    RefuseUnreadableValue();
    return;
  }
  if (!m_Sweep->CheckPoints()) {
    ShowPostedMessages();
    return;
  }
  // Set after the checks, so a refused range leaves the mode as it was. UpdateFreqList needs it to
  // fill the grid.
  m_ListMode = true;
  switch (m_CurSetupType) {
    case LinearStep: SetFreqsForLinearStep(); break;
    case LinearCount: SetFreqsForLinearCount(); break;
    case LogScale: SetFreqsForLogScale(); break;
    // For single points m_FreqList already is the list to show.
    default: break;
  }
  UpdateFreqList(0);
  SetControlsForListSel();
}

bool CFrequencySweepDlg::CopyFromDialog() {
  if (!UpdateAllData(1) || !m_Sweep) return false;
  const AString name = GetDlgItemText(kSweepName);
  if (!IsSweepNameValid(name)) return false;
  // Every value must read before anything is written: a refusal leaves the
  // sweep as it was.
  {
    FloatValue probe;
    const int type = GetCurSweepSetupType();
    // Probes only the boxes that the setup type uses: the step for LinearStep, start and stop for
    // any range, and the minimum frequency in each case.
    const bool ok = ReadFrequency(m_MinFreq.get(), probe) &&
                    (type == SinglePoints ||
                     (ReadFrequency(m_Start.get(), probe) && ReadFrequency(m_Stop.get(), probe) &&
                      (type != LinearStep || ReadFrequency(m_Step.get(), probe))));
    if (!ok) {
      RefuseUnreadableValue();
      return false;
    }
  }
  m_Sweep->SetName(name);
  TransferSweepTypeData(true);
  TransferSetupTypeData(true);
  m_Sweep->SetInterpMaxSolns(
      static_cast<int>(std::clamp<long>(m_MaxSolutions, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
  m_Sweep->SetInterpTolerance(m_ErrorTolerance);
  // Judges the sweep after the new values have been written; when it refuses, the values stay in
  // the sweep and the dialog stays open.
  if (!m_Sweep->IsValid()) {
    ShowPostedMessages();
    return false;
  }
  CDesktopMessageService service = MessageService();
  service.BeginMessageCollection(0);
  // A warning holds the dialog open once. The flag is then cleared, so the next OK passes this
  // point and the user may accept the values as they are.
  if (m_FinishWarningPending && m_Sweep->FinishValidation()) {
    ShowPostedMessages();
    m_FinishWarningPending = false;
    return false;
  }
  // Works the same way with its own flag, so two different warnings can each stop one OK.
  if (m_UnitWarningPending && m_Sweep->WarnAboutValueUnits()) {
    ShowPostedMessages();
    m_UnitWarningPending = false;
    return false;
  }
  // A notice that does not keep the dialog open: 101 points bring it up, 100 do not.
  if (m_CurSweepType == Fast && m_Sweep->GetGenerateFieldsForAllFreqs() && m_Sweep->GetCount() > 100) {
    QuorraMessage notice(0, 30000, 169, 30025, 6, AString(), AString(), false);
    if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(notice);
    service.ShowMessageNow(notice, MB_OK);
  }
  return true;
}

void CFrequencySweepDlg::OnExprCache() {
  CopyFromDialog();
  OnEditExpressionCache();
}

void CFrequencySweepDlg::OnSetDefaults() {
  CFrequencySweepDefaults* defaults = CFrequencySweepDefaults::GetDefaults(GetGlobalIDesktop(), m_RegistryPath);
  // Only settings that pass CopyFromDialog become defaults, so a refused value is not saved to the
  // registry.
  if (defaults && CopyFromDialog()) {
    defaults->SetDefaultData(m_Sweep);
    defaults->SaveToRegistry();
  }
}

void CFrequencySweepDlg::OnUseDefaults() {
  CFrequencySweepDefaults* defaults = CFrequencySweepDefaults::GetDefaults(GetGlobalIDesktop(), m_RegistryPath);
  if (!defaults || !m_Sweep) return;
  // OnInitDialog below fills the name box from the sweep, so a name typed but not yet stored has
  // to go there first.
  m_Sweep->SetName(GetDlgItemText(kSweepName));
  defaults->GetDefaultData(m_Sweep);
  // Loads all controls from the sweep again; the handlers made the first time are reused.
  OnInitDialog();
}

// ---- the point list

void CFrequencySweepDlg::ClearFreqList() {
  // Clears only the grid and marks its cached numbers invalid; m_FreqList and its own numbers
  // remain.
  m_ListedNumbersValid = false;
  // Deletes from the last row, so the remaining indexes do not shift.
  for (long r = m_Grid.GetNumRows() - 1; r >= 0; --r) m_Grid.DeleteRow(r);
}

void CFrequencySweepDlg::UpdateFreqList(int save) {
  if (save == 0) {
    ClearFreqList();
    // Outside list mode the grid stays empty, although m_FreqList may still hold points.
    if (!m_ListMode) return;
    long i = 0;
    for (const FrequencyListEntry& e : m_FreqList) {
      m_Grid.AddRow();
      m_Grid.SetCellText(i, 0, RowNumberText(i + 1));
      m_Grid.SetCellText(i, 1, e.m_Frequency);
      m_Grid.SetCheckValue(i, 2, e.m_SaveFields);
      ++i;
    }
    if (i > 0) {
      m_Grid.DeSelectRow(i - 1);
      m_Grid.FitColumnsInClientRect(m_Grid.GetNumColumns(), 30);
    }
    // The rows now hold the list's texts: their numbers are the list's.
    if (m_ListNumbersValid && m_ListNumbers.size() == m_FreqList.size()) {
      m_ListedNumbers = m_ListNumbers;
      m_ListedNumbersValid = true;
    }
    return;
  }
  // Outside list mode the empty grid does not stand for the list; reading it back would erase
  // every entry.
  if (!m_ListMode) return;
  {
    FreqListRefill list(m_FreqList);
    for (long r = 0; r < m_Grid.GetNumRows(); ++r) list.Add(m_Grid.GetCellText(r, 1), m_Grid.GetCheckValue(r, 2) != 0 ? 1 : 0);
  }
  // The list now holds the grid's texts: their numbers are the grid's.
  m_ListNumbersValid = m_ListedNumbersValid && static_cast<long>(m_ListedNumbers.size()) == m_Grid.GetNumRows();
  // Taken over only when there is one number per row, so a cache from before rows were added or
  // removed is not used.
  if (m_ListNumbersValid) m_ListNumbers = m_ListedNumbers;
}

void CFrequencySweepDlg::InsertFreqInList(const AString& frequency, int saveFields) {
  double value = 0.0;
  ListedNumber(frequency, value);
  // The list's numbers are read once and then kept beside it, so that a run
  // of inserts does not parse every listed text again.
  if (!m_ListNumbersValid || m_ListNumbers.size() != m_FreqList.size()) {
    m_ListNumbers.clear();
    for (const FrequencyListEntry& e : m_FreqList) m_ListNumbers.push_back(ListedNumberOrNaN(e.m_Frequency));
    m_ListNumbersValid = true;
  }
  // Before the first listed number above it (NaN is above nothing).
  const auto at = std::find_if(m_ListNumbers.begin(), m_ListNumbers.end(), [&](double listed) { return listed > value; });
  // Adding 3GHz to 1, 2 and 4GHz finds 4GHz at index 2, so the list becomes 1, 2, 3, 4. A number
  // equal to a listed one goes behind it, and the largest goes to the end.
  const auto index = at - m_ListNumbers.begin();
  m_FreqList.insert(std::next(m_FreqList.begin(), index), FrequencyListEntry(frequency, saveFields));
  // Keeps the numbers parallel to m_FreqList. This comes last because inserting into the vector
  // may invalidate `at`.
  m_ListNumbers.insert(at, ListedNumberOrNaN(frequency));
}

bool CFrequencySweepDlg::IsFreqAlreadyInList(const FloatValue& frequency) {
  // Searches the grid and not m_FreqList. The row count catches added or removed rows, but a
  // changed cell has to clear the flag itself.
  if (!m_ListedNumbersValid || static_cast<long>(m_ListedNumbers.size()) != m_Grid.GetNumRows()) {
    m_ListedNumbers.clear();
    for (long r = 0; r < m_Grid.GetNumRows(); ++r) {
      double listed = 0.0;
      m_ListedNumbers.push_back(ListedNumber(m_Grid.GetCellText(r, 1), listed) ? listed
                                                                                : std::numeric_limits<double>::quiet_NaN());
    }
    m_ListedNumbersValid = true;
  }
  const double f = frequency.GetValue();
  // The test of a value against itself is false only for NaN, so unreadable rows match nothing.
  for (double listed : m_ListedNumbers)
    if (listed == listed && SameFrequency(listed, f)) return true;
  return false;
}

void CFrequencySweepDlg::EraseFreqsFromList(long count, const long* rows) {
  if (count <= 0 || !rows) return;
  // Rows come ascending; erase from the back so the earlier ones keep their place.
  std::vector<long> sorted(rows, rows + count);
  std::sort(sorted.begin(), sorted.end());
  // A row given twice would otherwise erase its neighbour as well: {3, 1, 1} becomes {1, 3}, then
  // row 3 goes first and row 1 second.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (auto r = sorted.rbegin(); r != sorted.rend(); ++r) {
    if (*r < 0 || *r >= static_cast<long>(m_FreqList.size())) continue;
    m_FreqList.erase(std::next(m_FreqList.begin(), *r));
    // Removes the number along with its entry, so the cache stays usable without parsing the list
    // again.
    if (m_ListNumbersValid && *r < static_cast<long>(m_ListNumbers.size())) m_ListNumbers.erase(m_ListNumbers.begin() + *r);
  }
}

void CFrequencySweepDlg::ChangeSaveFieldsInFreqList(long row, int saveFields) {
  if (row < 0 || row >= static_cast<long>(m_FreqList.size())) return;
  std::next(m_FreqList.begin(), row)->m_SaveFields = saveFields;
}

void CFrequencySweepDlg::SetControlsForListSel() {
  m_CurSetupType = GetCurSweepSetupType();
  if (m_CurSetupType != SinglePoints) {
    // Insert, Change and Delete work on single points only, so a range hides them.
    for (int id : {kInsert, kDelete, kChange}) ShowControl(id, false);
    return;
  }
  for (int id : {kInsert, kDelete, kChange}) ShowControl(id, true);
  const long selected = m_Grid.GetRowSelectionCount();
  EnableControl(kDelete, selected > 0);
  EnableControl(kInsert, true);
  bool inList = false;
  AString text;
  FloatValue single;
  if (ReadSingleText(text, single)) inList = IsFreqAlreadyInList(single);
  // Change replaces one row, so it needs exactly one selected, and the new frequency must not be
  // listed yet. Insert stays enabled, and its handler reports a duplicate.
  EnableControl(kChange, selected == 1 && !inList);
}

void CFrequencySweepDlg::OnSweepInsertButton() {
  // Reads the grid back first; otherwise edits made in its cells would be lost when the list is
  // shown again.
  if (!UpdateAllData(1)) return;
  AString text;
  FloatValue value;
  if (!ReadSingleText(text, value)) {
    RefuseUnreadableValue();
    SetControlsForListSel();
    return;
  }
  if (IsFreqAlreadyInList(value)) {
    QuorraMessage duplicate(1, 30000, 125, 30011, 6, AString(), AString(), false);
    const CSolveSetup* setup = m_Sweep ? m_Sweep->GetSolveSetup() : nullptr;
    duplicate.AddArg(setup ? setup->GetName() : AString(), 0);
    duplicate.AddArg(m_Sweep ? m_Sweep->GetName() : AString(), 1);
    if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(duplicate);
    MessageService().ShowMessageNow(duplicate, MB_ICONERROR);
  } else {
    // A new point starts without saved fields. The grid is then refilled from the list, which also
    // renumbers the rows.
    InsertFreqInList(text, 0);
    UpdateFreqList(0);
  }
  SetControlsForListSel();
}

void CFrequencySweepDlg::OnSweepDeleteButton() {
  if (!UpdateAllData(1)) return;
  // Room for every row being selected, and at least one element so that data() points to storage
  // when the grid is empty.
  std::vector<long> rows(static_cast<size_t>(std::max<long>(m_Grid.GetNumRows(), 1)));
  const long n = m_Grid.GetSelectedRows(rows.data());
  EraseFreqsFromList(n, rows.data());
  UpdateFreqList(0);
  SetControlsForListSel();
}

void CFrequencySweepDlg::UpdateSweepUI(bool refresh) {
  if (!UpdateAllData(1)) return;
  const std::vector<long> rows = m_Grid.GetSelectedRows();
  if (rows.size() == 1) {
    AString text;
    FloatValue value;
    if (ReadSingleText(text, value)) {
      // Erases and inserts instead of overwriting, because the new frequency may belong elsewhere
      // in the order: changing 2 to 7 in 1, 2, 5 gives 1, 5, 7. An unreadable value leaves the row
      // alone.
      EraseFreqsFromList(1, rows.data());
      InsertFreqInList(text, 0);
    }
  } else {
    for (long r : rows) ChangeSaveFieldsInFreqList(r, 0);
  }
  if (refresh) UpdateFreqList(0);
  SetControlsForListSel();
}

void CFrequencySweepDlg::OnCellHasChangedFreqList(long, long) {
  // The number of rows is unchanged, so the size test in IsFreqAlreadyInList would not notice the
  // edit.
  m_ListedNumbersValid = false;
  SetControlsForListSel();
  UpdateSweepUI(false);
}

void CFrequencySweepDlg::SetFreqsForLinearStep() {
  m_ListNumbersValid = false;
  // Created before the values are read, so each early return below leaves the list empty instead
  // of keeping points of an older range.
  FreqListRefill list(m_FreqList);
  FloatValue s, e, d;
  if (!ReadFrequency(m_Start.get(), s) || !ReadFrequency(m_Stop.get(), e) || !ReadFrequency(m_Step.get(), d)) return;
  // A zero step has no finite number of points, so nothing is listed.
  if (d.GetValue() == 0.0) return;
  const int n = CSolutionSweep::GetLinearStepCount(s.GetValue(), e.GetValue(), d.GetValue());
  // Starts from the start value itself and adds the step each turn, giving s, s + d, s + 2d and so
  // on.
  FloatValue f = s;
  for (int i = 0; i < n; ++i) {
    list.Add(f.GetValueText(true), m_SaveFields);
    f += d.GetValue();
  }
}

void CFrequencySweepDlg::SetFreqsForLinearCount() {
  m_ListNumbersValid = false;
  FreqListRefill list(m_FreqList);
  // One point has no gap, and the division below would be by zero.
  if (m_Count <= 1) return;
  FloatValue s, e;
  if (!ReadFrequency(m_Start.get(), s) || !ReadFrequency(m_Stop.get(), e)) return;
  // 1GHz to 2GHz in 101 points gives 1e9 / 100 = 1e7, a step of 10MHz.
  const double step = (e.GetValue() - s.GetValue()) / static_cast<double>(m_Count - 1);
  FloatValue f = s;
  for (long i = 0; i < m_Count; ++i) {
    list.Add(f.GetValueText(true), m_SaveFields);
    f += step;
  }
}

void CFrequencySweepDlg::SetFreqsForLogScale() {
  m_ListNumbersValid = false;
  FreqListRefill list(m_FreqList);
  if (m_Samples <= 0 || !m_Sweep) return;
  FloatValue s, e;
  if (!ReadFrequency(m_Start.get(), s) || !ReadFrequency(m_Stop.get(), e)) return;
  // The sweep computes the points from the values in the boxes, so the rule for spacing them is
  // not repeated here.
  for (const FloatValue& f : m_Sweep->MakeLogScaleValues(s, e, m_Samples))
    list.Add(f.GetValueText(true), m_SaveFields);
}
