// The coupling-data file for the THALM structural and thermal solver: a
// short tagged text file (well-formed XML) that names the project, the
// product, the EM solution and its design variation (one fixed variation,
// or the design variables the partner may override), the model objects the
// partner treats as volumes and as surfaces, the solution's time or
// frequency points or a time range to integrate over, and for a thermal link
// with a fixed variation the two files of the thermal-feedback drop box.
//
//   ThalmCouplingData data;
//   data.m_ProjectPath = L"C:\\work\\board.kproj";
//   ...
//   std::string error;
//   if (!WriteThalmCouplingFile(L"/out/link.xml", data, error)) Report(error);
//
// Layout: two blanks of indentation per level; an element with children has
// an opening and a closing line, a leaf is one line ("<NAME a=\"v\">text</NAME>",
// never self-closing); every line ends with "\n"; numbers have 16 significant
// digits. Names, values and contents are escaped (& < > " ' as entities, a
// line end, carriage return and tab as "&#10;", "&#13;" and "&#9;"), so any
// object or variable name gives a well-formed file that reads back exactly;
// other control characters, which XML cannot carry, and points that are not
// finite numbers are refused with an error, and nothing is written. Point values and the
// start and end of a time range are written in the unit that "units=" names.
//
// The file is written whole or not at all (ExportFile): a file that cannot be
// written leaves no partial file and an existing one as it was.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/TokenStream.h"
#include "host/plinth/Variable.h"

// Link-type keys.
inline const wchar_t* const k_ThalmThermalKey = L"thalmThermal";
inline const wchar_t* const k_ThalmStressKey = L"thalmStress";
// The file filter and default extension of the save dialog.
inline const wchar_t* const k_ThalmFileFilter = L"THALM Link Format (*.xml)|*.xml|";
inline const wchar_t* const k_ThalmFileExtension = L"xml";

// Variables by name (plain wide-string order) with their post-processing flag.
using ThalmVariableMap = std::map<std::wstring, std::pair<const Variable*, bool>>;

// Everything the file holds, gathered by the export dialog.
struct ThalmCouplingData {
  AString m_ProjectPath;
  AString m_ProductName;
  AString m_SolutionLabel;        // "design:solution"
  int m_ParameterMode = 1;        // 1 fixed variation, 0 overridable variables
  AString m_VariationKey;         // fixed mode
  ThalmVariableMap m_Variables;   // overridable mode
  std::vector<AString> m_Volumes;
  std::vector<AString> m_Surfaces;
  bool m_IntegrationMode = false;
  std::vector<double> m_Points;   // SI
  AString m_Units;                // the unit the partner expects the points in
  int m_StartIndex = 0;           // integration mode
  int m_StopIndex = 0;
  AString m_LinkTypeKey = k_ThalmThermalKey;
  // Fixed mode with a thermal link: the drop box the solution module gave.
  bool m_HasFeedback = false;
  AString m_FeedbackDirectory;
};

// Markup pieces over a token writer. `level` and `indent` are the caller's
// current nesting, shared by the section writers.
AString MakeIndent(int level);
// Escapes & < > " ' as entities and line ends and tabs as character references.
AString EscapeMarkup(const AString& text);
void WriteOpenTag(io::CAbstract_ostream& out, const AString& indent, const AString& name, bool close, bool newline);
void WriteCloseTag(io::CAbstract_ostream& out, const AString& indent, const AString& name);
// One blank first unless joined; the text quoted (and escaped) when `quote`.
void WriteAttribute(io::CAbstract_ostream& out, const AString& text, bool quote, bool joined);
void WriteProductSection(io::CAbstract_ostream& out, int& level, AString& indent, const AString& product);
void WriteSolutionSection(io::CAbstract_ostream& out, int& level, AString& indent, const AString& label, bool fixed,
                          const AString& variationKey);
void WriteVariablesSection(io::CAbstract_ostream& out, int& level, AString& indent, const ThalmVariableMap& variables);
void WriteObjectListSection(io::CAbstract_ostream& out, int& level, AString& indent, const std::vector<AString>& names,
                            const AString& itemName);
// False (nothing written) when the unit text names neither a time nor a
// frequency unit.
bool WriteTimeRangeSection(io::CAbstract_ostream& out, int& level, AString& indent, double start, double stop,
                           const AString& units);
bool WritePointListSection(io::CAbstract_ostream& out, int& level, AString& indent, const std::vector<double>& points,
                           const AString& units);
void WriteFeedbackSection(io::CAbstract_ostream& out, int& level, AString& indent, const AString& directory);

// Switches the must-write-units setting off while it lives.
class MustWriteUnitsScope {
public:
  MustWriteUnitsScope();
  ~MustWriteUnitsScope();
  MustWriteUnitsScope(const MustWriteUnitsScope&) = delete;
  MustWriteUnitsScope& operator=(const MustWriteUnitsScope&) = delete;

private:
  bool m_Previous;
};

// The whole file as text; false with the reason when the data cannot make a
// file (start or stop outside the points, a unit that is neither time nor
// frequency).
bool FormatThalmCouplingFile(const ThalmCouplingData& data, std::string& text, std::string& error);
// Writes the file at `path`; false with the reason, nothing left behind.
bool WriteThalmCouplingFile(const AString& path, const ThalmCouplingData& data, std::string& error);
