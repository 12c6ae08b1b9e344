/*
 * Turns the gathered export data into XML text in memory and then puts that text on disk. Small
 * writers emit tags, attributes and leaves, section writers combine them, and the formatter calls
 * the sections in file order. Nesting level and indent are passed by reference: the product
 * section moves them to level 1, and the later sections rely on that and leave them as they found
 * them. The formatter hands out text only when every check has passed, and the file is opened only
 * after that, so refused data never touches the disk.
 */
#include "kessel/export/ThalmCouplingFile.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "host/plinth/FileNames.h"
#include "host/plinth/Units.h"
#include "kessel/export/ExportFile.h"

namespace {

// The parsed unit of a unit text and its kind (kNoUnit without a definition).
void ParseUnits(const AString& units, int& fullType, int& kind) {
  // Text that is no known unit falls back to kNoUnit; the definition is looked up before the kind
  // is asked for, so callers can compare the kind without a check of their own.
  fullType = Units::GetFullUnitType(units, Units::kNoUnit);
  kind = Units::GetUnitDef(fullType) ? Units::GetUnitKind(fullType) : Units::kNoUnit;
}

// The closing tag gets an empty indent because it follows the number on the same line.
void WriteNumberLeaf(io::CAbstract_ostream& out, const AString& indent, const AString& name, double v) {
  WriteOpenTag(out, indent, name, true, false);
  out << v;
  WriteCloseTag(out, AString(), name);
}

// A leaf with one attribute and no content.
void WriteAttributeLeaf(io::CAbstract_ostream& out, const AString& indent, const AString& name,
                        const AString& keyword, const AString& value) {
  // An open tag that is not closed ends in a blank, so the attribute that follows must be written
  // as joined or two blanks would appear.
  WriteOpenTag(out, indent, name, false, false);
  WriteAttribute(out, keyword, false, true);
  WriteAttribute(out, value, true, true);
  out << L">";
  WriteCloseTag(out, AString(), name);
}

}  // namespace

// A negative level counts as zero; level 2 gives four blanks.
AString MakeIndent(int level) { return AString(static_cast<size_t>(level > 0 ? 2 * level : 0), L' '); }

// Works through the source once, character by character, so the ampersand of an entity just
// produced is never escaped again: "a&b" becomes "a&amp;b". Text that already holds an entity is
// escaped too, and so reads back as it was given.
AString EscapeMarkup(const AString& text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text.str()) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'"': out += L"&quot;"; break;
      case L'\'': out += L"&apos;"; break;
      // A raw line end or tab in an attribute reads back as a blank in every
      // XML reader: these go as character references.
      case L'\n': out += L"&#10;"; break;
      case L'\r': out += L"&#13;"; break;
      case L'\t': out += L"&#9;"; break;
      default: out += c;
    }
  }
  return AString(out);
}

// With close the tag is complete; without it the tag stays open for attributes, and the caller has
// to write the ">" itself.
void WriteOpenTag(io::CAbstract_ostream& out, const AString& indent, const AString& name, bool close, bool newline) {
  out << indent << L"<" << name << (close ? L">" : L" ");
  if (newline) out << L"\n";
}

void WriteCloseTag(io::CAbstract_ostream& out, const AString& indent, const AString& name) {
  out << indent << L"</" << name << L">\n";
}

// An attribute takes two calls: first the name with its equals sign, unquoted, then the value,
// quoted and joined. Unquoted text is written without escaping, so it must be a fixed keyword and
// never a user's name.
void WriteAttribute(io::CAbstract_ostream& out, const AString& text, bool quote, bool joined) {
  if (!joined) out << L" ";
  if (quote)
    out << L"\"" << EscapeMarkup(text) << L"\"";
  else
    out << text;
}

// Raises the level and does not lower it again. It has to run once, right after the root tag and
// before the other sections, or those would stand at the root's indent.
void WriteProductSection(io::CAbstract_ostream& out, int& level, AString& indent, const AString& product) {
  ++level;
  indent = MakeIndent(level);
  WriteAttributeLeaf(out, indent, L"PRODUCT", L"name=", product);
}

void WriteSolutionSection(io::CAbstract_ostream& out, int& level, AString& indent, const AString& label, bool fixed,
                          const AString& variationKey) {
  WriteOpenTag(out, indent, L"SOLUTION", false, false);
  WriteAttribute(out, L"name=", false, true);
  WriteAttribute(out, label, true, true);
  out << L">\n";
  // Without a fixed variation the element still gets its opening and closing lines, with nothing
  // between them.
  if (fixed) {
    ++level;
    WriteAttributeLeaf(out, MakeIndent(level), L"VARIATION", L"key=", variationKey);
    --level;
  }
  WriteCloseTag(out, indent, L"SOLUTION");
}

void WriteVariablesSection(io::CAbstract_ostream& out, int& level, AString& indent, const ThalmVariableMap& variables) {
  // With the setting off the value text carries no unit, so 2mm is split into units "mm" and
  // content "2". The scope restores the setting when the function ends.
  MustWriteUnitsScope scope;
  WriteOpenTag(out, indent, L"VARIABLES", true, true);
  ++level;
  const AString inner = MakeIndent(level);
  for (const auto& [name, entry] : variables) {
    const Variable* v = entry.first;
    // Only constants can be written as a number with a unit. A variable defined through another
    // one, such as w*2, is left out, and so is an entry without a variable.
    if (!v || !v->GetValue().IsConstant()) continue;
    WriteOpenTag(out, inner, L"VARIABLE", false, false);
    WriteAttribute(out, L"name=", false, true);
    WriteAttribute(out, AString(name), true, true);
    WriteAttribute(out, L"units=", false, false);
    WriteAttribute(out, Units::GetUnitString(v->GetValue().GetUnits()), true, true);
    out << L">" << EscapeMarkup(v->GetValue().GetValueText()) ;
    WriteCloseTag(out, AString(), L"VARIABLE");
  }
  --level;
  WriteCloseTag(out, indent, L"VARIABLES");
}

// The list tag is the item name plus "S", so VOLUME gives VOLUMES. An empty list still writes both
// list tags, which keeps the element present for the reader.
void WriteObjectListSection(io::CAbstract_ostream& out, int& level, AString& indent, const std::vector<AString>& names,
                            const AString& itemName) {
  const AString list = itemName + L"S";
  WriteOpenTag(out, indent, list, true, true);
  ++level;
  const AString inner = MakeIndent(level);
  for (const AString& n : names) WriteAttributeLeaf(out, inner, itemName, L"name=", n);
  --level;
  WriteCloseTag(out, indent, list);
}

bool WriteTimeRangeSection(io::CAbstract_ostream& out, int& level, AString& indent, double start, double stop,
                           const AString& units) {
  int fullType = 0, kind = 0;
  ParseUnits(units, fullType, kind);
  // Tested before the first write, so a refusal leaves the stream as it was. A frequency unit is
  // refused here as well, since a range is always in time.
  if (kind != Units::kTime) return false;
  WriteOpenTag(out, indent, L"TIMES", false, false);
  WriteAttribute(out, L"units=", false, true);
  WriteAttribute(out, units, true, true);
  out << L">\n";
  ++level;
  const AString inner = MakeIndent(level);
  WriteNumberLeaf(out, inner, L"START_TIME", Units::ConvertFromSI(start, fullType));
  WriteNumberLeaf(out, inner, L"END_TIME", Units::ConvertFromSI(stop, fullType));
  --level;
  WriteCloseTag(out, indent, L"TIMES");
  return true;
}

// The kind of the unit chooses the tags: "ns" gives TIMES with TIME items, "GHz" gives FREQUENCIES
// with FREQUENCY items. Any other kind returns before anything is written.
bool WritePointListSection(io::CAbstract_ostream& out, int& level, AString& indent, const std::vector<double>& points,
                           const AString& units) {
  int fullType = 0, kind = 0;
  ParseUnits(units, fullType, kind);
  AString list, item;
  if (kind == Units::kTime) {
    list = L"TIMES";
    item = L"TIME";
  } else if (kind == Units::kFrequency) {
    list = L"FREQUENCIES";
    item = L"FREQUENCY";
  } else {
    return false;
  }
  WriteOpenTag(out, indent, list, false, false);
  WriteAttribute(out, L"units=", false, true);
  WriteAttribute(out, units, true, true);
  out << L">\n";
  ++level;
  const AString inner = MakeIndent(level);
  // Points arrive in SI and leave in the unit named above them: 2.5e9 with "GHz" is written as
  // 2.5.
  for (double p : points) WriteNumberLeaf(out, inner, item, Units::ConvertFromSI(p, fullType));
  --level;
  WriteCloseTag(out, indent, list);
  return true;
}

void WriteFeedbackSection(io::CAbstract_ostream& out, int& level, AString& indent, const AString& directory) {
  WriteOpenTag(out, indent, L"FEEDBACK", true, true);
  ++level;
  const AString inner = MakeIndent(level);
  // The directory may come without a trailing separator; it must have one before the file names
  // are appended, so "/runs/drop" gives "/runs/drop/centroid.xml".
  const AString dir = LongFileName::MakeItDirectory(directory);
  WriteAttributeLeaf(out, inner, L"MESH", L"path=", LongFileName(dir + L"centroid.xml").FilePath());
  WriteAttributeLeaf(out, inner, L"DATA", L"path=", LongFileName(dir + L"kolvane.ths").FilePath());
  --level;
  WriteCloseTag(out, indent, L"FEEDBACK");
}

// The setter returns the value it replaces, which is kept for the destructor; nested scopes
// therefore unwind correctly.
MustWriteUnitsScope::MustWriteUnitsScope() : m_Previous(Units::SetMustWriteUnits(false)) {}
MustWriteUnitsScope::~MustWriteUnitsScope() { Units::SetMustWriteUnits(m_Previous); }

// Checks the indices and the points first, builds the text next, and looks at units and control
// characters while or after writing. The output text is assigned only at the very end, so after a
// failure it still holds what the caller had in it.
bool FormatThalmCouplingFile(const ThalmCouplingData& data, std::string& text, std::string& error) {
  const int n = static_cast<int>(data.m_Points.size());
  // These indices are used to subscript the points further down. In integration mode an empty
  // point list always fails here; in list mode the indices are ignored and an empty list passes.
  if (data.m_IntegrationMode &&
      (data.m_StartIndex < 0 || data.m_StartIndex >= n || data.m_StopIndex < 0 || data.m_StopIndex >= n)) {
    error = "the start or stop point is not one of the solution's points";
    return false;
  }
  // A point that is not a finite number has no meaning for the partner and
  // would be written as text it cannot read.
  int fullType = 0, kind = 0;
  ParseUnits(data.m_Units, fullType, kind);
  for (int i = 0; i < n; ++i) {
    // A range writes only its two ends, so a bad point elsewhere does not matter.
    if (data.m_IntegrationMode && i != data.m_StartIndex && i != data.m_StopIndex) continue;
    const double si = data.m_Points[static_cast<size_t>(i)];
    // The converted value is tested too, because a finite SI value can overflow in a small unit:
    // 1e300 seconds is 1e309 nanoseconds, beyond the range of a double. Without a known unit there
    // is nothing to convert, and the unit itself is refused later.
    const double shown = kind == Units::kNoUnit ? si : Units::ConvertFromSI(si, fullType);
    if (!std::isfinite(si) || !std::isfinite(shown)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g", si);
      // The message counts points from one and shows the SI value, not the converted one.
      error = "point " + std::to_string(i + 1) + " of the solution (" + buf + ") is not a finite " +
              (kind == Units::kTime ? "time" : kind == Units::kFrequency ? "frequency" : "number");
      return false;
    }
  }
  io::CToken_ostring out;
  out.Format(false);
  out.SetPrecision(16);
  int level = 0;
  AString indent;
  WriteOpenTag(out, indent, L"QUORRA_COUPLING", false, false);
  WriteAttribute(out, L"project=", false, true);
  WriteAttribute(out, data.m_ProjectPath, true, true);
  out << L">\n";
  WriteProductSection(out, level, indent, data.m_ProductName);
  // Mode 1 puts the variation key inside the solution, mode 0 writes the variables as a section of
  // their own; the two never appear together.
  WriteSolutionSection(out, level, indent, data.m_SolutionLabel, data.m_ParameterMode == 1, data.m_VariationKey);
  if (data.m_ParameterMode == 0) WriteVariablesSection(out, level, indent, data.m_Variables);
  WriteObjectListSection(out, level, indent, data.m_Volumes, L"VOLUME");
  WriteObjectListSection(out, level, indent, data.m_Surfaces, L"SURFACE");
  const bool points =
      data.m_IntegrationMode
          ? WriteTimeRangeSection(out, level, indent, data.m_Points[data.m_StartIndex],
                                  data.m_Points[data.m_StopIndex], data.m_Units)
          : WritePointListSection(out, level, indent, data.m_Points, data.m_Units);
  if (!points) {
    error = "the solution's points are in '" + data.m_Units.ToUtf8() + "', which is " +
            (data.m_IntegrationMode ? "not a time unit" : "neither a time nor a frequency unit");
    return false;
  }
  // All three conditions are needed: a fixed variation, the thermal link and a drop box from the
  // module.
  if (data.m_ParameterMode == 1 && data.m_LinkTypeKey == AString(k_ThalmThermalKey) && data.m_HasFeedback)
    WriteFeedbackSection(out, level, indent, data.m_FeedbackDirectory);
  // The indent still belongs to level 1 here, so the root's closing tag is given an empty one.
  WriteCloseTag(out, AString(), L"QUORRA_COUPLING");
  // XML cannot carry other control characters, not even as references.
  for (const char c : out.utf8()) {
    // The cast matters: where char is signed, the bytes of a non-ASCII name are negative and would
    // count as control characters. Line ends are let through because the layout uses them; those
    // inside names have already become references.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n') {
      error = "a name or value holds a control character that the file cannot carry";
      return false;
    }
  }
  text = out.utf8();
  return true;
}

bool WriteThalmCouplingFile(const AString& path, const ThalmCouplingData& data, std::string& error) {
  std::string text;
  // Formatting comes before opening, so data that makes no file leaves an existing one alone.
  if (!FormatThalmCouplingFile(data, text, error)) return false;
  ExportFile file;
  if (!file.Open(path, error)) return false;
  file.stream().write(text.data(), static_cast<std::streamsize>(text.size()));
  // The result of the write is not looked at separately; success is whatever the commit reports.
  return file.Commit(error);
}
