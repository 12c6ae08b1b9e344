/*
 * Exports recorded solve data of one setup and variation as comma-separated text. The base
 * command's DoIt drives the steps: it finds the setup's results folder, asks the derived command's
 * MakeText for the complete content and only then opens the target file. Each MakeText reads its
 * own data file from that folder, sets the command's error on failure, and otherwise puts its rows
 * below the shared heading.
 */
#include "host/resultstore/ExportSolveDataCmds.h"

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/EngineManager.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/NamePaths.h"
#include "host/plinth/TokenStream.h"
#include "host/resultstore/ConvergenceData.h"
#include "host/resultstore/ProfileData.h"
#include "host/viewkit/ScriptArgInfo.h"

namespace {

// One CSV field: quoted when it holds a comma, a quote or a line break.
std::string Field(const AString& text) {
  // Works on the UTF-8 bytes, which is sound because the special characters are ASCII and never
  // occur inside a multi-byte sequence. For example, a"b,c becomes "a""b,c", while plain text is
  // returned unchanged.
  const std::string s = text.ToUtf8();
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

// Empty when there is no instance, design or project results folder, which DoIt takes as failure.
// The names are made into single path parts, so a design A/B and setup Setup1 end in A_B/Setup1
// rather than adding a folder level. The result has no closing separator; GetConvergenceFileName
// adds one before the file name.
AString GetSetupResultsFolder(const DesignInstanceBase* instance, const AString& setupName) {
  DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
  const AString results = design ? GetProjectResultsDirectory(design->GetIProject()) : AString();
  if (results.empty()) return AString();
  return LongFileName::MakeItDirectory(results) + NameAsPathPart_G(design->GetName()) + L"/" +
         NameAsPathPart_G(setupName);
}

ExportSolveDataCmd::ExportSolveDataCmd(DesignInstanceBase* instance, const AString& variation,
                                       const AString& setupName, const AString& fileName, const AString& problemType)
    : NonUndoableCommand(instance ? instance->GetIProject() : nullptr,
                         instance ? instance->GetIDesignEditorInstance() : nullptr),
      m_Instance(instance), m_Variation(variation), m_Setup(setupName), m_File(fileName), m_ProblemType(problemType) {}

// The setup comes before the variation here, the reverse of the constructor's order. The problem
// type is last, so leaving it out does not shift the others.
void ExportSolveDataCmd::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(m_Setup, AString());
  args.emplace_back(m_Variation, AString());
  args.emplace_back(m_File, AString());
  if (!m_ProblemType.empty()) args.emplace_back(m_ProblemType, AString());
}

// An empty variation is shown as (nominal) in the heading only; the lookup in MakeText still uses
// the empty key.
std::string ExportSolveDataCmd::Heading(const char* what) const {
  std::string h = std::string("# ") + what + " of setup " + m_Setup.ToUtf8() + "\n# Variation: " +
                  (m_Variation.empty() ? std::string("(nominal)") : m_Variation.ToUtf8()) + "\n";
  if (!m_ProblemType.empty()) h += "# Problem type: " + m_ProblemType.ToUtf8() + "\n";
  return h;
}

bool ExportSolveDataCmd::DoIt() {
  const AString folder = GetSetupResultsFolder(m_Instance, m_Setup);
  if (folder.empty()) {
    SetErrorInfo(kCmdFailure, L"The project has no results folder.");
    return false;
  }
  std::string text;
  // MakeText has already set the command's error when it fails, so none is set here. Keeping this
  // ahead of the stream is what preserves an existing file when the data cannot be read.
  if (!MakeText(folder, text)) return false;
  io::CToken_ostream out(m_File, 544);
  if (out.is_open()) out << text.c_str();
  // The result of close covers both cases, a file that did not open and a write that failed, so it
  // is called even when nothing was written.
  if (!out.close()) {
    SetErrorInfo(kCmdFileOpenFailed, L"The file '" + m_File + L"' cannot be written: " + out.GetError() + L".");
    return false;
  }
  return true;
}

ExportConvergenceCmd::ExportConvergenceCmd(DesignInstanceBase* instance, const AString& variation,
                                           const AString& setupName, const AString& fileName,
                                           const AString& problemType, long)
    : ExportSolveDataCmd(instance, variation, setupName, fileName, problemType) {}

bool ExportConvergenceCmd::MakeText(const AString& folder, std::string& text) {
  CConvergenceData data;
  AString error;
  const io::ReadError r =
      CConvergenceData::ReadConvergence(CConvergenceData::GetConvergenceFileName(folder), m_Variation, data, error);
  // Damaged data and absent data are told apart: a negative result passes on the reader's own
  // error text, while k_Missing brings no failure text to rely on and is worded below from setup
  // and variation.
  if (r < 0) {
    SetErrorInfo(kCmdFailure, error);
    return false;
  }
  if (r == io::k_Missing) {
    SetErrorInfo(kCmdFailure, AString::Formatted(L"No convergence data for setup \"%s\" and variation \"%s\".",
                                                 m_Setup, m_Variation));
    return false;
  }
  text = Heading("Convergence") + "Pass Number,Tetrahedra,Max Mag. Delta S\n";
  // A negative delta means there was no earlier pass to compare with and leaves the last field
  // empty: pass 1 with 12345 tetrahedra and -1.0 gives "1,12345,", and pass 2 with 12845 and 0.05
  // gives "2,12845,0.05".
  for (const CConvergencePass& p : data)
    text += std::to_string(p.number) + "," + std::to_string(p.tetrahedra) + "," +
            (p.maxDeltaS < 0 ? std::string() : AString::FromDouble(p.maxDeltaS).ToUtf8()) + "\n";
  return true;
}

ExportProfileCmd::ExportProfileCmd(DesignInstanceBase* instance, const AString& variation, const AString& setupName,
                                   const AString& fileName, const AString& problemType)
    : ExportSolveDataCmd(instance, variation, setupName, fileName, problemType) {}

bool ExportProfileCmd::MakeText(const AString& folder, std::string& text) {
  CProfileData data;
  AString error;
  const io::ReadError r = CProfileData::ReadProfile(CProfileData::GetProfileFileName(folder), m_Variation, data, error);
  if (r < 0) {
    SetErrorInfo(kCmdFailure, error);
    return false;
  }
  if (r == io::k_Missing) {
    SetErrorInfo(kCmdFailure,
                 AString::Formatted(L"No profile for setup \"%s\" and variation \"%s\".", m_Setup, m_Variation));
    return false;
  }
  text = Heading("Profile") + "Stage,Group,Task,Info,Real Time (s),CPU Time (s),Memory (KB),Finished,Counted\n";
  // Flattens the nested stages and groups to one row per task, repeating both keys on each row; a
  // group without tasks leaves no row. Only name and info are free text and need Field, as the
  // other columns are numbers or 0/1 flags. The column order must match the title line above.
  for (const auto& [stage, groups] : data)
    for (const auto& [group, tasks] : groups)
      for (const CProfileDataTask& t : tasks)
        text += std::to_string(stage) + "," + std::to_string(group) + "," + Field(t.GetName()) + "," +
                Field(t.GetInfo()) + "," + std::to_string(t.GetRealTime()) + "," + std::to_string(t.GetCpuTime()) +
                "," + std::to_string(t.GetMemory()) + "," + (t.IsFinished() ? "1" : "0") + "," +
                (t.IsCounted() ? "1" : "0") + "\n";
  return true;
}
