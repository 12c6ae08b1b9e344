#include "kessel/export/GDSIIExportDlg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "host/mfc/ModalDriver.h"
#include "host/plinth/Units.h"
#include "host/plinth/Value.h"

namespace {

// Texts of the value-text checks (the host's interface strings 1148, 1149,
// 1150, and 1131 with its caption 1151).
const wchar_t* const k_UnreadableValue = L"'%s' is not a valid value.";
const wchar_t* const k_ValueCheckCaption = L"Invalid Value";
const wchar_t* const k_ValueOutOfRange = L"The value '%s' is out of range.";
const wchar_t* const k_ValueNotBetween = L"Please enter a value between %s and %s.";
const wchar_t* const k_RangeCaption = L"Value Out of Range";
// What an edit box holds at most.
constexpr int k_MaxEditChars = 199;

// A whole number in base 10: optional sign, then digits only, nothing else.
bool ParseWholeNumber(const AString& text, long long& out) {
  const std::string s = text.ToUtf8();
  if (s.empty() || s.size() > 19) return false;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

bool IsLayerNumber(long long n) { return n >= 1 && n < 32767; }

// Whether a value of unit kind `read` may stand where the kind `wanted` is
// asked for: the same kind, or a plain number.
bool IsKindTaken(int read, int wanted) { return read == wanted || read == Units::kNoUnit; }

// One number with an optional unit of the kind, else a constant expression
// whose result is of the kind or plain ("2*0.1mm", "3*4"); plain numbers and
// plain results alike are in the kind's default unit ("10" and "5*2" are
// both 10 mm for a length). A unit of another kind is refused, also where
// the kind is "no unit": "2GHz" is no length and no vertex count.
bool ReadReal(const AString& text, int unitKind, double& out) {
  const int defaultUnits = Units::GetDefaultUnits(unitKind);
  int units = Units::kNoUnits;
  double si = 0;
  int kind = Units::kNoUnit;
  if (Units::TextToFloat(text, defaultUnits, si, &units)) {
    kind = Units::GetUnitKind(units);
  } else {
    // An expression of numbers only: no variable can be known here.
    Value v(defaultUnits);
    if (!v.SetValueText(text, defaultUnits) || !v.Evaluate(si, nullptr, nullptr, &kind)) return false;
  }
  if (!IsKindTaken(kind, unitKind) || !std::isfinite(si)) return false;
  out = si;
  return true;
}

bool InRange(double v, int flags, double minimum, double maximum) {
  if ((flags & k_CheckMin) && !(v >= minimum)) return false;
  if ((flags & k_CheckAboveMin) && !(v > minimum)) return false;
  if ((flags & k_CheckMax) && !(v <= maximum)) return false;
  if ((flags & k_CheckBelowMax) && !(v < maximum)) return false;
  return true;
}

// A message under its caption, as the value boxes show it.
AString CaptionedText(const wchar_t* caption, const AString& text) { return AString(caption) + L": " + text; }
AString ValueError(const wchar_t* format, const AString& text) {
  return CaptionedText(k_ValueCheckCaption, AString::Formatted(AString(format), text));
}
// The platform's MB_TOPMOST: the box stays above every other window.
constexpr unsigned k_TopmostBox = 0x40000;
constexpr unsigned k_ValueErrorBox = MB_OK | MB_ICONERROR | k_TopmostBox;

// Shows why a value is refused, puts the focus back on its edit and stops the
// data exchange (UpdateData puts back what the exchange already wrote).
[[noreturn]] void RefuseValue(CWnd* edit, const AString& why, unsigned boxType) {
  AfxMessageBox(why, boxType);
  if (edit) edit->SetFocus();
  throw CUserException();
}

// Why the text is refused (empty when it passes): see CheckValueText.
AString ValueTextError(const AString& text, bool complex, int unitKind, int rangeFlags, double minimum,
                       double maximum);

// The edit's text as the edit holds it (at most k_MaxEditChars characters).
AString EditText(CWnd* edit) {
  AString text = edit->GetWindowText();
  return text.GetLength() > k_MaxEditChars ? text.Left(k_MaxEditChars) : text;
}

// Writes the row's name, number and include columns.
void WriteLayerColumns(CQuorraGrid& grid, long row, const AString& name, int number, bool include) {
  grid.SetCellText(row, GDSIIExportDlg::k_NameColumn, name);
  grid.SetCellText(row, GDSIIExportDlg::k_NumberColumn, AString::Formatted(L"%d", number));
  grid.SetCheckValue(row, GDSIIExportDlg::k_IncludeColumn, include ? 1 : 0);
}

// Longest layer-map file read, and most bad lines named in one message.
constexpr std::uintmax_t k_MaxLayerMapBytes = 4u << 20;
constexpr int k_MaxReportedLines = 10;

}  // namespace

const AString GDSIIExportDlg::k_LayerNumberMessage(
    L"Sorry, you need to enter a positive integer less than 32767 for the layer number");

bool CheckValueText(const AString& text, bool complex, int unitKind, int rangeFlags, double minimum, double maximum) {
  const AString error = ValueTextError(text, complex, unitKind, rangeFlags, minimum, maximum);
  if (error.empty()) return true;
  AfxMessageBox(error, k_ValueErrorBox);
  return false;
}

namespace {

AString ValueTextError(const AString& text, bool complex, int unitKind, int rangeFlags, double minimum,
                       double maximum) {
  double re = 0, im = 0;
  bool read = false;
  if (complex) {
    // "re, im" or a real alone.
    const std::wstring& w = text.str();
    const size_t comma = w.find(L',');
    if (comma == std::wstring::npos) {
      read = ReadReal(text, unitKind, re);
    } else {
      AString a(w.substr(0, comma)), b(w.substr(comma + 1));
      read = ReadReal(a.Trim(), unitKind, re) && ReadReal(b.Trim(), unitKind, im);
    }
  } else {
    read = ReadReal(text, unitKind, re);
  }
  if (!read) return ValueError(k_UnreadableValue, text);
  // The bounds of a complex value are compared part by part; the imaginary
  // parts of the bounds are 0.
  const bool ok = InRange(re, rangeFlags, minimum, maximum) && (!complex || InRange(im, rangeFlags, 0, 0) || im == 0);
  if (!ok) return ValueError(k_ValueOutOfRange, text);
  return AString();
}

}  // namespace

void DDX_FloatValue(CDataExchange* dx, int id, FloatValue& value, const AString& numberFormat) {
  CWnd* edit = dx->PrepareCtrl(id, WndKind::Edit);
  if (!dx->m_bSaveAndValidate) {
    edit->SetWindowText(value.GetValueText(numberFormat, true));
    return;
  }
  if (!edit->IsWindowEnabled()) return;
  const AString text = EditText(edit);
  FloatValue read = value;
  if (value.GetUnits() == k_UnitTypeNotEditable || !read.SetValueText(text) ||
      read.GetUnitType() != value.GetUnitType())
    RefuseValue(edit, ValueError(k_UnreadableValue, text), k_ValueErrorBox);
  dx->AddUndo([&value, old = value] { value = old; });
  value = read;
}

void DDV_FloatValueRange(CDataExchange* dx, const FloatValue& value, const FloatValue& minimum,
                         const FloatValue& maximum) {
  if (!dx->m_bSaveAndValidate) return;
  if (value.GetValue() >= minimum.GetValue() && value.GetValue() <= maximum.GetValue()) return;
  RefuseValue(dx->m_pDlgWnd ? dx->m_pDlgWnd->GetDlgItem(dx->m_idLastControl) : nullptr,
              CaptionedText(k_RangeCaption, AString::Formatted(AString(k_ValueNotBetween), FloatValueText(minimum),
                                                               FloatValueText(maximum))),
              MB_OK | MB_ICONWARNING | k_TopmostBox);
}

void DDX_ValueText(CDataExchange* dx, int id, AString& text, bool complex, int unitKind, int rangeFlags,
                   double minimum, double maximum) {
  CWnd* edit = dx->PrepareCtrl(id, WndKind::Edit);
  if (!dx->m_bSaveAndValidate) {
    edit->SetWindowText(text);
    return;
  }
  if (!edit->IsWindowEnabled()) return;
  const AString typed = EditText(edit);
  const AString error = ValueTextError(typed, complex, unitKind, rangeFlags, minimum, maximum);
  if (!error.empty()) RefuseValue(edit, error, k_ValueErrorBox);
  dx->AddUndo([&text, old = text] { text = old; });
  text = typed;
}

AString FloatValueText(const FloatValue& value) { return value.GetValueText(AString(L"%-g"), true); }

AString NumberText(double number) { return AString::Formatted(L"%-g", number); }

void FillLayerMapRow(CQuorraGrid& grid, long row, const AString& name, const GDSIILayerInfo& info) {
  WriteLayerColumns(grid, row, name, info.m_LayerNumber, info.m_Include);
}

namespace {

enum class MapRead { k_Read, k_Failed, k_TooLarge };

// Reads the whole file into `text`; on failure `why` holds the system's reason
// of the call that failed.
MapRead ReadWholeLayerMap(const std::string& file, std::string& text, std::string& why) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return MapRead::k_Failed;
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
    return MapRead::k_Failed;
  }
  if (S_ISDIR(st.st_mode)) {
    why = "it is a folder";
    return MapRead::k_Failed;
  }
  // A pipe or a device has no size; its bytes are read up to the limit.
  if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > k_MaxLayerMapBytes) return MapRead::k_TooLarge;
  text.clear();
  char buffer[1 << 14];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      return MapRead::k_Failed;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > k_MaxLayerMapBytes) return MapRead::k_TooLarge;
  }
  return MapRead::k_Read;
}

}  // namespace

bool ReadLayerMapFile(const AString& path, GDSIILayerMap& numbers, AString& error) {
  numbers.clear();
  std::string text, reason;
  switch (ReadWholeLayerMap(path.ToUtf8(), text, reason)) {
    case MapRead::k_Read:
      break;
    case MapRead::k_TooLarge:
      error = AString::Formatted(L"The layermap file %s is too large to be a layer map.", path);
      return false;
    case MapRead::k_Failed:
      error = AString::Formatted(L"The layermap file %s cannot be read (%s).", path, AString::FromUtf8(reason));
      return false;
  }
  if (text.find('\0') != std::string::npos) {
    error = AString::Formatted(L"The layermap file %s is not a text file.", path);
    return false;
  }
  GDSIILayerMap read;
  std::vector<AString> bad;
  int badCount = 0;
  std::istringstream lines(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(lines, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string number, name;
    if (!(words >> number)) continue;  // a blank line
    long long n = 0;
    const char* why = nullptr;
    if (!ParseWholeNumber(AString::FromUtf8(number), n))
      why = "no layer number";
    else if (!IsLayerNumber(n))
      why = "layer number not between 1 and 32766";
    else if (!(words >> name))
      why = "no layer name";
    if (why) {
      if (++badCount <= k_MaxReportedLines)
        bad.push_back(AString::Formatted(L"line %d: %s", lineNo, AString::FromUtf8(why)));
      continue;
    }
    read[AString::FromUtf8(name)] = GDSIILayerInfo{static_cast<std::int16_t>(n), true};
  }
  if (badCount > 0) {
    error = AString::Formatted(L"The layermap file %s was not used; every line must hold a layer number "
                               L"(1 to 32766) and a layer name:",
                               path);
    for (const AString& b : bad) error += AString(L"\n  ") + b;
    if (badCount > k_MaxReportedLines)
      error += AString::Formatted(L"\n  and %d more", badCount - k_MaxReportedLines);
    return false;
  }
  numbers = std::move(read);
  return true;
}

GDSIIExportDlg::GDSIIExportDlg() : CDialog(IDD) { MapHandlers(); }

GDSIIExportDlg::GDSIIExportDlg(CWnd* parent, GDSIILayerList* layers) : CDialog(IDD, parent), m_Layers(layers) {
  MapHandlers();
}

void GDSIIExportDlg::MapHandlers() {
  MapNotify(IDC_UNLIMITED, BN_CLICKED, &GDSIIExportDlg::OnUnlimited);
  MapNotify(IDC_LIMITED, BN_CLICKED, &GDSIIExportDlg::OnLimited);
  MapNotify(IDC_LAYER_MAP, BN_CLICKED, &GDSIIExportDlg::OnLayerMap);
  MapEvent(IDC_LAYER_GRID, GRID_EVENT_CELL_CHANGED, &GDSIIExportDlg::OnCellChanged);
}

void GDSIIExportDlg::SetSettings(const GDSIIExportSettings& settings) {
  m_Settings = settings;
  m_ArcTolerance = m_Settings.m_ArcTolerance.GetValueText(AString(L"%g"), true);
}

void GDSIIExportDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_LAYER_GRID, m_Grid);
  if (!dx->m_bSaveAndValidate) {
    SetDlgItemText(IDC_ARC_TOLERANCE, m_ArcTolerance);
    SetDlgItemText(IDC_VERTEX_LIMIT, AString::Formatted(L"%d", m_Settings.m_VertexLimit));
    return;
  }
  const AString tolerance = GetDlgItemText(IDC_ARC_TOLERANCE);
  const AString limit = GetDlgItemText(IDC_VERTEX_LIMIT);
  if (!CheckValueText(tolerance, false, Units::kLength, k_CheckMin, 0, 0)) {
    GetDlgItem(IDC_ARC_TOLERANCE)->SetFocus();
    throw CUserException();
  }
  // The tolerance is kept in metres: a bare number is metres. A text the
  // check passed but the value cannot take is refused as unreadable, never
  // taken as 0.
  FloatValue arc(0.0, Units::kMeter);
  if (!arc.SetValueText(tolerance, Units::kMeter) || !IsKindTaken(arc.GetUnitType(), Units::kLength) ||
      !(arc.GetValue() >= 0))
    RefuseValue(GetDlgItem(IDC_ARC_TOLERANCE), ValueError(k_UnreadableValue, tolerance), k_ValueErrorBox);
  if (!CheckValueText(limit, false, Units::kNoUnit, k_CheckMin, 100, 0)) {
    GetDlgItem(IDC_VERTEX_LIMIT)->SetFocus();
    throw CUserException();
  }
  m_ArcTolerance = tolerance;
  m_Settings.m_ArcTolerance = arc;
  long long n = 0;
  // A number that passes the check but is not whole (150.5) keeps the limit.
  if (ParseWholeNumber(limit, n) && n <= 0x7FFFFFFF) m_Settings.m_VertexLimit = static_cast<std::int32_t>(n);
}

int GDSIIExportDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_Grid.DeleteAllRows();
  if (m_Layers) {
    for (const auto& layer : *m_Layers) FillRow(m_Grid.AddRow(), *layer);
  }
  // The number column stays editable: giving each layer its GDSII number is
  // what the dialog is for.
  m_Grid.EnableColumn(k_NameColumn, false);
  m_Grid.EnableColumn(k_ElevationColumn, false);
  m_Grid.EnableColumn(k_NumberColumn, true);
  m_Grid.EnableColumn(k_IncludeColumn, true);
  m_Grid.FitColumnsInClientRect(m_Grid.GetNumColumns(), 0);
  CheckRadioButton(IDC_UNLIMITED, IDC_LIMITED, m_Settings.m_Limited ? IDC_LIMITED : IDC_UNLIMITED);
  if (CWnd* edit = GetDlgItem(IDC_VERTEX_LIMIT)) edit->EnableWindow(m_Settings.m_Limited);
  return 0;
}

void GDSIIExportDlg::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void GDSIIExportDlg::OnUnlimited() {
  m_Settings.m_Limited = false;
  if (CWnd* edit = GetDlgItem(IDC_VERTEX_LIMIT)) edit->EnableWindow(false);
}

void GDSIIExportDlg::OnLimited() {
  m_Settings.m_Limited = true;
  if (CWnd* edit = GetDlgItem(IDC_VERTEX_LIMIT)) edit->EnableWindow(true);
}

void GDSIIExportDlg::FillRow(long row, const GDSIILayer& layer) {
  WriteLayerColumns(m_Grid, row, layer.m_Name, layer.m_Number, layer.m_Include);
  m_Grid.SetCellText(row, k_ElevationColumn, AString::Formatted(L"%lf", layer.m_Elevation));
}

GDSIILayer* GDSIIExportDlg::FindLayer(const AString& name) const {
  if (!m_Layers) return nullptr;
  for (const auto& layer : *m_Layers)
    if (layer->m_Name.CompareNoCase(name) == 0) return layer.get();
  return nullptr;
}

void GDSIIExportDlg::OnCellChanged(long row, long column) {
  if (row < 0 || row >= m_Grid.GetNumRows()) return;
  GDSIILayer* layer = FindLayer(m_Grid.GetCellText(row, k_NameColumn));
  if (!layer) return;
  if (column == k_NumberColumn) {
    long long n = 0;
    if (ParseWholeNumber(m_Grid.GetCellText(row, k_NumberColumn), n) && IsLayerNumber(n))
      layer->m_Number = static_cast<std::int32_t>(n);
    else
      AfxMessageBox(k_LayerNumberMessage, MB_OK);
  } else if (column == k_IncludeColumn) {
    layer->m_Include = m_Grid.GetCheckValue(row, k_IncludeColumn) != 0;
  }
  FillRow(row, *layer);
}

void GDSIIExportDlg::OnLayerMap() {
  const AString filter = AString::Formatted(L"Layer Mapping File (*%s)|*%s||", AString(L".layermap"),
                                            AString(L".layermap"));
  CFileDialog dlg(true, AString(), m_Settings.m_LayerMapFile, 0x0E, filter, nullptr);
  if (dlg.DoModal() != IDOK) return;
  const AString path = dlg.GetPathName();
  // Only a path that leads nowhere "does not exist"; a folder, or a file
  // that is there but cannot be read, gets the reader's message with the
  // system's reason.
  struct stat st {};
  if (::stat(path.ToUtf8().c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    AfxMessageBox(AString::Formatted(L"The layermap file %s does not exist\n", path), MB_OK);
    return;
  }
  GDSIILayerMap numbers;
  AString error;
  if (!ReadLayerMapFile(path, numbers, error)) {
    AfxMessageBox(error, MB_OK | MB_ICONERROR);
    return;
  }
  m_Settings.m_LayerMapFile = path;
  for (const auto& [name, info] : numbers)
    if (GDSIILayer* layer = FindLayer(name)) layer->m_Number = info.m_LayerNumber;
  if (m_Layers)
    for (long row = 0; row < m_Grid.GetNumRows() && row < static_cast<long>(m_Layers->size()); ++row)
      if (GDSIILayer* layer = FindLayer(m_Grid.GetCellText(row, k_NameColumn))) FillRow(row, *layer);
}
