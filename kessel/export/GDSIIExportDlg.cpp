#include "kessel/export/GDSIIExportDlg.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/mfc/ModalDriver.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/Units.h"
#include "host/plinth/Value.h"

namespace {

// Texts of the value-text check (the host's interface strings 1148, 1149, 1150).
const wchar_t* const k_UnreadableValue = L"'%s' is not a valid value.";
const wchar_t* const k_ValueCheckCaption = L"Invalid Value";
const wchar_t* const k_ValueOutOfRange = L"The value '%s' is out of range.";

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

// One number with an optional unit of the kind, else a constant expression.
bool ReadReal(const AString& text, int unitKind, double& out) {
  if (Units::TextToFloat(text, Units::GetDefaultUnits(unitKind), out)) return std::isfinite(out);
  Value v(Units::kNoUnits);
  // An expression of numbers only: no variable can be known here.
  return v.SetValueText(text, Units::kNoUnits) && v.Evaluate(out, nullptr) && std::isfinite(out);
}

bool InRange(double v, int flags, double minimum, double maximum) {
  if ((flags & k_CheckMin) && !(v >= minimum)) return false;
  if ((flags & k_CheckAboveMin) && !(v > minimum)) return false;
  if ((flags & k_CheckMax) && !(v <= maximum)) return false;
  if ((flags & k_CheckBelowMax) && !(v < maximum)) return false;
  return true;
}

void ShowValueError(const wchar_t* format, const AString& text) {
  AfxMessageBox(AString(k_ValueCheckCaption) + L": " + AString::Formatted(AString(format), text),
                MB_OK | MB_ICONERROR);
}

// Longest layer-map file read, and most bad lines named in one message.
constexpr std::uintmax_t k_MaxLayerMapBytes = 4u << 20;
constexpr int k_MaxReportedLines = 10;

}  // namespace

const AString GDSIIExportDlg::k_LayerNumberMessage(
    L"Sorry, you need to enter a positive integer less than 32767 for the layer number");

bool CheckValueText(const AString& text, bool complex, int unitKind, int rangeFlags, double minimum, double maximum) {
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
  if (!read) {
    ShowValueError(k_UnreadableValue, text);
    return false;
  }
  // The bounds of a complex value are compared part by part; the imaginary
  // parts of the bounds are 0.
  const bool ok = InRange(re, rangeFlags, minimum, maximum) && (!complex || InRange(im, rangeFlags, 0, 0) || im == 0);
  if (!ok) {
    ShowValueError(k_ValueOutOfRange, text);
    return false;
  }
  return true;
}

bool ReadLayerMapFile(const AString& path, GDSIILayerMap& numbers, AString& error) {
  numbers.clear();
  const std::string file = path.ToUtf8();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = AString::Formatted(L"The layermap file %s cannot be read.", path);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<std::uintmax_t>(size) > k_MaxLayerMapBytes) {
    error = AString::Formatted(L"The layermap file %s is too large to be a layer map.", path);
    return false;
  }
  in.seekg(0);
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), size);
  if (!in) {
    error = AString::Formatted(L"The layermap file %s cannot be read.", path);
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
  FloatValue arc(0.0, Units::kMeter);
  arc.SetValueText(tolerance, Units::kMeter);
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
  m_Grid.SetCellText(row, k_NameColumn, layer.m_Name);
  m_Grid.SetCellText(row, k_NumberColumn, AString::Formatted(L"%d", layer.m_Number));
  m_Grid.SetCellText(row, k_ElevationColumn, AString::Formatted(L"%lf", layer.m_Elevation));
  m_Grid.SetCheckValue(row, k_IncludeColumn, layer.m_Include ? 1 : 0);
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
  if (!LFN_Exists(path) || LFN_IsDirectory(path)) {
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
