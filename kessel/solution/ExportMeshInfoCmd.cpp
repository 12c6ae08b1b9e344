/*
 * Writes a text report of mesh statistics to a stream: a few heading lines and then a table with
 * one row per line of body data. DoIt gets the file names from the solution module, lets
 * ReadMeshStatsFromFiles turn the '|' separated lines into headings, rows and a total, and prints
 * them in padded columns. The row reader replaces body IDs by names and drops lines that do not
 * fit the headings, and the printing relies on that. GetScriptArguments gives the same request as
 * script arguments.
 */
#include "kessel/solution/ExportMeshInfoCmd.h"

#include <climits>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/DisplayItemsManager.h"
#include "host/appframe/Project.h"
#include "host/plinth/Assert.h"
#include "host/plinth/Id.h"
#include "host/resultstore/SolutionManager.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/model/GeomHelper.h"
#include "kessel/solution/SolutionModule.h"

namespace {

// Splits at every '|', keeping empty fields: the reader goes by field counts.
std::vector<AString> SplitFields(const AString& line) {
  // "12|340|" gives three fields, the last one empty, and an empty line gives one empty field, so
  // the result is never an empty vector.
  std::vector<AString> out;
  const std::wstring& s = line.str();
  size_t start = 0;
  for (;;) {
    const size_t bar = s.find(L'|', start);
    if (bar == std::wstring::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, bar - start));
    start = bar + 1;
  }
}

// A carriage return that ends a line counts as a blank.
AString NextLine(io::CToken_istream& in, bool& ok) {
  // The caller's loop ends when ok turns false; the returned text means nothing then.
  AString line;
  ok = in.ReadLine(line);
  if (ok && !line.str().empty() && line.str().back() == L'\r') line.str().back() = L' ';
  return line;
}

// The text padded on the left to `width` (never cut), then " |".
AString Cell(const AString& text, size_t width) {
  // The length is compared before subtracting because the sizes are unsigned. With width 5, "ab"
  // becomes three blanks, "ab" and " |"; a longer text goes out whole and pushes its row to the
  // right.
  std::wstring cell;
  if (text.size() < width) cell.assign(width - text.size(), L' ');
  cell += text.str();
  cell += L" |";
  return AString(cell);
}

// The overload with an error code is used so that a path that cannot be examined counts as missing
// instead of throwing.
bool FileExists(const AString& name) {
  std::error_code ec;
  return !name.IsEmpty() && std::filesystem::is_regular_file(std::filesystem::path(name.ToUtf8()), ec);
}

// Adds in 64 bits and then clamps, so 2147483647 plus 5 stays 2147483647 instead of turning
// negative.
int SaturatedAdd(int total, long long value) {
  const long long sum = static_cast<long long>(total) + value;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

}  // namespace

// A null instance is accepted here, and the base then gets null for both of its arguments; DoIt
// reports the missing design.
ExportMeshInfoCmd::ExportMeshInfoCmd(DesignInstanceBase* instance, io::CAbstract_ostream& out,
                                     const CSolutionModule* module, const AString& variation,
                                     const ISimulationSetup* setup, const AString& fileName, int problemType,
                                     long solutionId)
    : NonUndoableCommand(instance ? instance->GetIProject() : nullptr,
                         instance ? instance->GetIDesignEditorInstance() : nullptr),
      m_Instance(instance),
      m_Out(out),
      m_Module(module),
      m_Setup(setup),
      m_Variation(variation),
      m_FileName(fileName),
      m_ProblemType(problemType),
      m_SolutionID(solutionId) {}

ExportMeshInfoCmd::~ExportMeshInfoCmd() = default;

// Prefers the geometry manager of the design's own owner object and falls back to the modeler's,
// also when the owner exists but has no manager. The result is null for a design of another type
// or one without a modeler.
const IGeometryManager* ExportMeshInfoCmd::GetModelGeometry(DesignBase* base) {
  auto* design = dynamic_cast<EMDesignBase*>(base);
  if (!design) return nullptr;
  if (IGeometryManagerOwner* owner = design->GetGeometryManagerOwner())
    if (IGeometryManager* g = owner->GetGeometryManager()) return g;
  I3DModeler* modeler = design->GetModeler();
  return modeler ? modeler->GetGeometryManager() : nullptr;
}

// Resets all outputs first, then collects the rows of all files into one table. The result tells
// whether a file could be opened, not whether it held usable rows; a total of -1 means that no row
// was accepted.
bool ExportMeshInfoCmd::ReadMeshStatsFromFiles(const CGeomHelper& geometry, const std::vector<AString>& fileNames,
                                               int& total, int& secondCount, std::vector<AString>& header,
                                               std::vector<std::vector<AString>>& rows) {
  total = -1;
  secondCount = -1;
  header.clear();
  rows.clear();
  bool any = false;
  for (size_t f = 0; f < fileNames.size(); ++f) {
    if (!FileExists(fileNames[f])) continue;
    io::CToken_istream in(fileNames[f], 512);
    if (!in.is_open()) continue;
    any = true;
    bool ok = false;
    const AString first = NextLine(in, ok);
    if (f == 0 && ok) header = SplitFields(first);
    // A row needs an ID and a count, and fields[1] is read below, so fewer than two headings make
    // a file unusable.
    if (header.size() < 2) continue;
    for (AString line = NextLine(in, ok); ok; line = NextLine(in, ok)) {
      std::vector<AString> fields = SplitFields(line);
      // Equal field counts are what allow DoIt to use header[i] for each field of a row.
      if (fields.size() != header.size()) continue;
      long long id = 0;
      const bool number = fields[0].ToInt(id);
      // ID 0 is passed over silently, whereas an ID that is unreadable or names no body raises an
      // assertion before its line is dropped.
      if (number && id == 0) continue;
      // IDs beyond 32 bits name no body either.
      const bool inRange = number && id >= INT32_MIN && id <= INT32_MAX;
      if (!inRange || !geometry.IsValidBodyID(static_cast<std::int32_t>(id))) {
        QUO_ASSERT_TEXT(false, "0");
        continue;
      }
      fields[0] = geometry.GetBodyName(static_cast<std::int32_t>(id));
      // The step from -1 to 0 marks that a row was accepted, even if its count turns out not to be
      // a number.
      if (total == -1) total = 0;
      if (secondCount == -1) secondCount = 0;
      long long count = 0;
      // Rows with counts 340 and 60 give 400. A count that cannot be read adds nothing, but its
      // row still appears in the table.
      if (fields[1].ToInt(count)) total = SaturatedAdd(total, count);
      rows.push_back(std::move(fields));
    }
  }
  return any;
}

bool ExportMeshInfoCmd::DoIt() {
  // An error set before execution stops the command here, before anything is written.
  if (GetErrorCode() != kCmdSuccess) return false;
  DesignBase* design = m_Instance ? m_Instance->GetDesignBase() : nullptr;
  if (!design || !m_Module) {
    SetErrorInfo(kCmdFailure, L"There is no design or solution module to export mesh statistics of.");
    return false;
  }
  std::vector<AString> files;
  if (!m_Module->GetMeshInfoFileNames(m_Setup, m_Variation, m_SolutionID, files, m_ProblemType)) {
    // The failed call may have left some names in the list, so it is emptied before the files of
    // the initial mesh are asked for instead.
    files.clear();
    m_Module->GetInitialMeshInfoFileNames(m_Variation, id::invalidID, files, m_ProblemType);
  }

  const IProject* project = m_Instance->GetIProject();
  const AString setupName = m_Setup ? m_Setup->GetName() : AString();
  m_Out << AString::Formatted(LoadEMString(18105), design->GetProductName(), project ? project->GetName() : AString(),
                              design->GetName(), setupName)
               .c_str()
        << L"\n";
  if (m_ProblemType > 0)
    m_Out << AString::Formatted(LoadEMString(18107), design->GetDisplayItemsManager().GetProblemTypeStr(m_ProblemType))
                 .c_str()
          << L"\n";
  if (!m_Variation.IsEmpty()) m_Out << AString::Formatted(LoadEMString(18106), m_Variation).c_str() << L"\n";
  m_Out << L"\n";

  CGeomHelper geometry(GetModelGeometry(design), nullptr);
  int total = -1, second = -1;
  std::vector<AString> header;
  std::vector<std::vector<AString>> rows;
  // Having no file to read is not a failure: the heading lines are already written, and the report
  // ends with them.
  if (!ReadMeshStatsFromFiles(geometry, files, total, second, header, rows)) return true;

  if (total >= 0) m_Out << L"Total number of mesh element: " << AString::Formatted(L"%d", total - second).c_str() << L"\n";
  size_t width = 0;
  // The first column is as wide as the longest body name, and the blank cell in the heading line
  // keeps the other headings clear of it.
  for (const auto& row : rows) width = std::max(width, row[0].size());
  m_Out << Cell(AString(), width).c_str();
  for (size_t i = 1; i < header.size(); ++i) m_Out << header[i].c_str() << L" |";
  m_Out << L"\n";
  for (const auto& row : rows) {
    m_Out << Cell(row[0], width).c_str();
    // Each value is padded to the length of its heading: under a heading of 8 characters, "340"
    // gets five blanks in front.
    for (size_t i = 1; i < row.size(); ++i) m_Out << Cell(row[i], header[i].size()).c_str();
    m_Out << L"\n";
  }
  return true;
}

// The order is setup, variation, problem type and file name. The problem type is left out when it
// is -1, so there are three or four arguments; a missing setup or design gives an empty text that
// holds its place.
void ExportMeshInfoCmd::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(m_Setup ? m_Setup->GetName() : AString(), AString());
  args.emplace_back(m_Variation, AString());
  if (m_ProblemType != -1) {
    DesignBase* design = m_Instance ? m_Instance->GetDesignBase() : nullptr;
    args.emplace_back(design ? design->GetDisplayItemsManager().GetProblemTypeStr(m_ProblemType) : AString(),
                      AString());
  }
  args.emplace_back(m_FileName, AString());
}
