// Exports of solve data through the design's script back end.
#include <cstdio>
#include <memory>

#include "host/appframe/EngineManager.h"
#include "host/appframe/Paravex.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/TokenStream.h"
#include "host/resultstore/ExportSolveDataCmds.h"
#include "host/resultstore/ProfileData.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/ComReturn.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMDesignComBase.h"
#include "kessel/design/EMDesignInstanceBase.h"
#include "kessel/export/ExportFile.h"
#include "kessel/solution/ExportMeshInfoCmd.h"
#include "kessel/solution/SolutionModule.h"

namespace {

// Formats a catalogue message with one argument, without posting it. When there is no message
// manager the result is empty, so a caller that must show something needs its own fallback, as
// CannotOpen has.
AString CatalogueText(int library, int number, const AString& argument) {
  QuorraMessage msg(QuorraMessage::k_Error, library, number, 0, 6, AString(), AString(), false);
  msg.AddArg(argument, 0);
  QuorraMessageManager* mm = GetAppMessageManager();
  return mm ? mm->FormatQuorraMessage(msg) : AString();
}

// "The file 'F' cannot be opened: <why>." (the catalogue text, the reason
// put in before its full stop).
AString CannotOpen(const AString& fileName, const std::string& why) {
  AString text = CatalogueText(0, 24639, fileName);
  // Also keeps the text from being empty below, where its last character is read.
  if (text.empty()) text = L"The file '" + fileName + L"' cannot be opened.";
  if (why.empty()) return text;
  // With the reason "Permission denied", "The file 'a.csv' cannot be opened." loses its full stop
  // and becomes "The file 'a.csv' cannot be opened: Permission denied."
  if (text.str().back() == L'.') text = text.Left(text.GetLength() - 1);
  return text + L": " + AString::FromUtf8(why) + L".";
}

// An existing file that may not be overwritten: the refusal is posted and
// the call succeeds without writing.
bool RefuseOverwrite(DesignInstanceBase* instance, const AString& fileName, int overwrite) {
  // Any overwrite value other than 0 allows the write, and a file that does not exist needs no
  // permission. True means refused, and the caller must then stop.
  if (overwrite != 0 || !LFN_Exists(fileName)) return false;
  const AString text = AString::Formatted(LoadEMString(18111), LongFileName(fileName).FilePath());
  QuorraMessage msg(QuorraMessage::k_Error, 0, 24464, 0, 6, AString(), AString(), false);
  msg.AddArg(text, 0);
  IDesktop* desktop = instance->GetIDesktop();
  // Without a desktop or a message manager nothing is posted, but the file is still left alone.
  if (QuorraMessageManager* mm = desktop ? desktop->GetMessageManager() : nullptr) mm->PostQuorraMessage(msg);
  return true;
}

// The summed figures of one CSV row.
struct Accumulator {
  // Times are summed in 64 bits and narrowed only when a row is made. Peak memory is the largest
  // value seen, not a sum, and the mesh size is the last one found.
  std::int64_t realTime = 0, cpuTime = 0;
  std::int32_t peakMemory = 0;
  int passes = 0;
  std::int32_t meshSize = 0;
};

// Adds to acc without resetting it, so that one row can cover several profiles. The caller starts
// each row with a fresh Accumulator.
void Sum(const CProfileData& data, Accumulator& acc) {
  for (const auto& [key, groups] : data)
    for (const auto& [id, group] : groups)
      for (const CProfileDataTask& task : group) {
        // This test guards only the times and the memory. The mesh size and the number of passes
        // below are taken from every task, finished or not.
        if (task.IsFinished() && task.IsCounted()) {
          acc.realTime += task.GetRealTime();
          acc.cpuTime += task.GetCpuTime();
          if (task.GetMemory() > acc.peakMemory) acc.peakMemory = task.GetMemory();
        }
        // Looks for a count at the start of the task's info. "  5120 tetrahedra" is trimmed, gives
        // four digits and the rest "tetrahedra", and sets the mesh size to 5120; "5120 triangles"
        // leaves it alone.
        AString info = task.GetInfo();
        info.TrimLeft();
        int digits = 0;
        while (digits < static_cast<int>(info.size()) && info[digits] >= L'0' && info[digits] <= L'9') ++digits;
        if (digits > 0) {
          AString rest = info.Mid(digits);
          rest.TrimLeft();
          // Read in 64 bits, so a count above INT32_MAX can be recognised and dropped; the earlier
          // mesh size is kept and no wrapped number is stored.
          long long n = 0;
          if (rest.WildcardMatch(L"tetrahedra*") && info.Left(digits).ToInt(n) && n <= INT32_MAX)
            acc.meshSize = static_cast<std::int32_t>(n);
        }
        AString name = task.GetName();
        name.TrimLeft();
        // The space before the star is part of the pattern: "Adaptive Pass 3" and "Pass 3" count,
        // "Passivity" does not.
        if (name.WildcardMatch(L"Adaptive Pass *") || name.WildcardMatch(L"Pass *")) ++acc.passes;
      }
}

// The real time is a parameter of its own because a Paravex row takes it from the study, while a
// nominal row takes the summed one from acc.
void WriteRow(io::CToken_ostream& out, std::int32_t realTime, const Accumulator& acc) {
  // Five numbers of at most 11 characters, four commas, the line end and the closing zero need 61
  // characters, so a row is never cut short.
  char line[128];
  std::snprintf(line, sizeof line, "%ld,%ld,%ld,%d,%ld\n", static_cast<long>(realTime),
                static_cast<long>(static_cast<std::int32_t>(acc.cpuTime)), static_cast<long>(acc.peakMemory),
                acc.passes, static_cast<long>(acc.meshSize));
  out << line;
}

// The columns must stay in the order in which WriteRow prints its values.
const char* const k_Header = "Real Time (s),CPU Time (s),Peak Memory (KB),Number of Passes,Mesh Size\n";

// A setup's profile for a variation: 0 read (or nothing there: `data`
// empty), or 515 with the reason for a damaged profile.
QuorraCommandError LoadProfile(DesignInstanceBase* instance, const AString& setupName, const AString& variation,
                               CProfileData& data, AString& text) {
  const AString path = EMDesignComBase::GetSetupProfilePath(instance, setupName);
  // A setup without a results folder has no path and counts as having no data, not as a failure.
  // The caller sees success with `data` as it passed it in.
  if (path.empty()) return kCmdSuccess;
  if (CProfileData::ReadProfile(path, variation, data, text) < 0) return kCmdFailure;
  return kCmdSuccess;
}

// The target check shared by the setup exports: the problem type's index
// (-1 when none is named), the setup, and the variation (the instance's
// current one when empty). False with the code and text of the failure.
struct Target {
  // Filled in step by step by CheckTarget and complete only when that returns true. The setup is a
  // borrowed pointer from the solution manager.
  int typeIndex = -1;
  const ISimulationSetup* setup = nullptr;
  AString variation;
};

bool CheckTarget(EMDesignBase* design, DesignInstanceBase* instance, const AString& setupName,
                 const AString& variation, const AString& problemType, Target& target, AString& text) {
  if (!problemType.empty()) {
    // An empty problem type skips this lookup and leaves the index at -1, the same value the
    // lookup gives for an unknown type. Only a type that was named can therefore fail here.
    target.typeIndex = design->GetDisplayItemsManager().GetProblemType(problemType);
    if (target.typeIndex == -1) {
      text = CatalogueText(0, 24621, problemType);
      return false;
    }
  }
  ISolutionMgr* mgr = design->GetISolutionMgr();
  // A design without a solution manager gets the same answer as an unknown setup name.
  target.setup = mgr ? mgr->FindSimulationSetup(setupName, nullptr, nullptr) : nullptr;
  if (!target.setup) {
    text = CatalogueText(0, 24686, setupName);
    return false;
  }
  target.variation = variation.empty() ? instance->GetCurrentVariationKey() : variation;
  return true;
}

// Runs the command through the design and turns its outcome into the code and text the desktop
// keeps for the script.
QuorraCommandError RunExport(EMDesignBase* design, IDesktop* desktop, std::unique_ptr<QuorraCommand> cmd) {
  QuorraCommand* raw = cmd.get();
  if (design->ExecCommand(std::move(cmd))) return ComReturn(desktop, kCmdSuccess);
  // A command that fails without setting a code is reported as kCmdFailure, so a failed run never
  // comes back as success.
  return ComReturn(desktop, raw->GetErrorCode() != kCmdSuccess ? raw->GetErrorCode() : kCmdFailure, raw->GetErrorText());
}

// One setup export: the instance, the overwrite choice and the target are
// checked, then the command made for the checked variation runs.
template <typename MakeCmd>
QuorraCommandError RunSetupExport(EMDesignInstanceBase* instance, const AString& setupName, const AString& variation,
                                  const AString& fileName, int overwrite, const AString& problemType,
                                  MakeCmd makeCmd) {
  // A null instance and an instance of another kind of design both end here. The desktop for the
  // report is taken from the instance, so it is null when the instance is.
  auto* design = instance ? dynamic_cast<EMDesignBase*>(instance->GetDesignBase()) : nullptr;
  if (!design) return ComReturn(instance ? instance->GetIDesktop() : nullptr, kCmdFailure, L"No design instance was given.");
  IDesktop* desktop = instance->GetIDesktop();
  // Comes before the target check: when the file exists and may not be overwritten, the call ends
  // with success even if the setup name is wrong.
  if (RefuseOverwrite(instance, fileName, overwrite)) return ComReturn(desktop, kCmdSuccess);
  Target target;
  AString text;
  if (!CheckTarget(design, instance, setupName, variation, problemType, target, text))
    return ComReturn(desktop, kCmdFailure, text);
  // Only the resolved variation is handed on. The setup and the type index were needed for the
  // check alone, as these commands take names and do their own lookup.
  return RunExport(design, desktop, makeCmd(target.variation));
}

}  // namespace

QuorraCommandError EMDesignComBase::ExportConvergence(EMDesignInstanceBase* instance, const AString& setupName,
                                                      const AString& variation, const AString& fileName,
                                                      int overwrite, const AString& problemType) {
  // The lambda must use v and not the outer variation, which may be empty when the instance's
  // current one is meant. Capturing by reference is fine because the lambda runs before this call
  // returns.
  return RunSetupExport(instance, setupName, variation, fileName, overwrite, problemType, [&](const AString& v) {
    return std::make_unique<ExportConvergenceCmd>(instance, v, setupName, fileName, problemType, id::invalidID);
  });
}

// Goes through the same checks in the same order as ExportConvergence; only the command that is
// made differs.
QuorraCommandError EMDesignComBase::ExportProfile(EMDesignInstanceBase* instance, const AString& setupName,
                                                  const AString& variation, const AString& fileName, int overwrite,
                                                  const AString& problemType) {
  return RunSetupExport(instance, setupName, variation, fileName, overwrite, problemType, [&](const AString& v) {
    return std::make_unique<ExportProfileCmd>(instance, v, setupName, fileName, problemType);
  });
}

AString EMDesignComBase::GetSetupProfilePath(DesignInstanceBase* instance, const AString& setupName) {
  // An empty folder must give an empty path, because that is how LoadProfile recognises a setup
  // with nothing stored.
  const AString folder = GetSetupResultsFolder(instance, setupName);
  return folder.empty() ? AString() : CProfileData::GetProfileFileName(folder);
}

// Makes the same checks in the same order as RunSetupExport, but keeps their results: this command
// takes the setup pointer, the type index and an open stream, where the two exports above pass
// names.
QuorraCommandError EMDesignComBase::ExportMeshStats(DesignInstanceBase* instance, const AString& setupName,
                                                    const AString& variation, const AString& fileName, int overwrite,
                                                    const AString& problemType) {
  auto* design = instance ? dynamic_cast<EMDesignBase*>(instance->GetDesignBase()) : nullptr;
  if (!design) return ComReturn(instance ? instance->GetIDesktop() : nullptr, kCmdFailure, L"No design instance was given.");
  IDesktop* desktop = instance->GetIDesktop();
  if (RefuseOverwrite(instance, fileName, overwrite)) return ComReturn(desktop, kCmdSuccess);
  int typeIndex = -1;
  if (!problemType.empty()) {
    typeIndex = design->GetDisplayItemsManager().GetProblemType(problemType);
    if (typeIndex == -1) return ComReturn(desktop, kCmdFailure, CatalogueText(0, 24621, problemType));
  }
  ISolutionMgr* mgr = design->GetISolutionMgr();
  const ISimulationSetup* setup = mgr ? mgr->FindSimulationSetup(setupName, nullptr, nullptr) : nullptr;
  if (!setup) return ComReturn(desktop, kCmdFailure, CatalogueText(0, 24686, setupName));
  const AString key = variation.empty() ? instance->GetCurrentVariationKey() : variation;
  // Written beside the file and put in place only when the command wrote it
  // all: a failed command or a full disk leaves an existing file as it was.
  TokenExportFile file;
  std::string why;
  // Opened only after every check has passed, so a wrong name does not touch the disk.
  if (!file.Open(fileName, why)) return ComReturn(desktop, kCmdFailure, CannotOpen(fileName, why));
  // The command writes into the stream of `file`, so `file` has to stay open until the command has
  // run.
  auto cmd = std::make_unique<ExportMeshInfoCmd>(instance, file.stream(), design->GetSolutionModule(), key, setup,
                                                 fileName, typeIndex, id::invalidID);
  QuorraCommand* raw = cmd.get();
  if (!design->ExecCommand(std::move(cmd)))
    return ComReturn(desktop, raw->GetErrorCode() != kCmdSuccess ? raw->GetErrorCode() : kCmdFailure,
                     raw->GetErrorText());
  // The command's success is not enough: if the finished file cannot be put in place, the call
  // still fails and gives the reason.
  if (!file.Commit(why))
    return ComReturn(desktop, kCmdFailure, L"The file '" + fileName + L"' could not be written: " + AString::FromUtf8(why));
  return ComReturn(desktop, kCmdSuccess);
}

// The setup text is "Nominal:" or "Paravex:" followed by a name, or a bare name, which counts as
// nominal. A nominal setup gives at most one row, a Paravex study one row for each of its
// variations. The last argument is not used.
QuorraCommandError EMDesignComBase::ExportProfileFields(DesignInstanceBase* instance, const AString& setupText,
                                                        const AString& fileName, int header, int overwrite,
                                                        const AString&) {
  auto* design = instance ? dynamic_cast<EMDesignBase*>(instance->GetDesignBase()) : nullptr;
  if (!design) return ComReturn(instance ? instance->GetIDesktop() : nullptr, kCmdFailure, L"No design instance was given.");
  IDesktop* desktop = instance->GetIDesktop();
  if (RefuseOverwrite(instance, fileName, overwrite)) return ComReturn(desktop, kCmdSuccess);

  AString name = setupText;
  bool paravex = false;
  if (setupText.WildcardMatch(L"Nominal:*")) {
    // Both prefixes are 8 characters long, so "Nominal:Setup1" leaves "Setup1".
    name = setupText.Mid(8);
  } else if (setupText.WildcardMatch(L"Paravex:*")) {
    name = setupText.Mid(8);
    paravex = true;
  }

  // Everything is resolved and read before the file is opened, so that a
  // typo or a damaged profile never truncates an existing file.
  std::vector<std::pair<std::int32_t, Accumulator>> rows;
  AString text;
  ISolutionMgr* mgr = design->GetISolutionMgr();
  if (!paravex) {
    const ISimulationSetup* setup = mgr ? mgr->FindSimulationSetup(name, nullptr, nullptr) : nullptr;
    if (!setup) return ComReturn(desktop, kCmdFailure, AString::Formatted(L"Nominal setup \"%s\" not found.", name));
    CProfileData data;
    // A nominal export always reads the instance's current variation; the caller cannot choose
    // another one.
    if (LoadProfile(instance, setup->GetName(), instance->GetCurrentVariationKey(), data, text) != kCmdSuccess)
      return ComReturn(desktop, kCmdFailure, text);
    // A setup without profile data adds no row, and the export still succeeds. The file then holds
    // the header alone, or nothing when no header was asked for.
    if (!data.empty()) {
      Accumulator acc;
      Sum(data, acc);
      rows.emplace_back(static_cast<std::int32_t>(acc.realTime), acc);
    }
  } else {
    // Without a Paravex module the list stays empty and the name is reported as not found.
    std::vector<IParavex::StudyRuns> studies;
    if (IParavex* module = design->GetParavexModule()) module->GetStudyRuns(studies);
    // Points into `studies`, so that list must not change from here on. The first study whose name
    // matches, ignoring case, is used.
    const IParavex::StudyRuns* study = nullptr;
    for (const auto& s : studies)
      if (s.name.EqualsNoCase(name)) {
        study = &s;
        break;
      }
    if (!study) return ComReturn(desktop, kCmdFailure, AString::Formatted(L"Paravex setup \"%s\" not found.", name));
    if (study->setupIDs.empty())
      return ComReturn(desktop, kCmdFailure,
                       AString::Formatted(L"No solver setup(s) found for paravex setup \"%s\".", name));
    // A setup ID the solution manager does not know is skipped.
    std::vector<const ISimulationSetup*> setups;
    // When there is no manager, or it is of another kind, every ID is skipped. The rows are then
    // still written, with the study's real time and zeros in the other columns.
    auto* base = dynamic_cast<BaseSolutionManager*>(mgr);
    for (long id : study->setupIDs)
      if (const ISimulationSetup* s = base ? base->FindSimulationSetupByID(id) : nullptr) setups.push_back(s);
    if (study->variations.empty())
      return ComReturn(desktop, kCmdFailure, AString::Formatted(L"No variations found for paravex setup \"%s\".", name));
    // The real time comes from the study for each variation and is not the sum of the solver
    // times.
    for (const auto& [key, realTime] : study->variations) {
      Accumulator acc;
      for (const ISimulationSetup* s : setups) {
        CProfileData data;
        // One damaged profile ends the whole export. No file has been opened yet, so no partial
        // result is left behind.
        if (LoadProfile(instance, s->GetName(), key, data, text) != kCmdSuccess) return ComReturn(desktop, kCmdFailure, text);
        // All setups of the study go into the same row. Two setups with CPU times 10 and 20 and
        // peaks 500 and 300 give 30 and 500.
        Sum(data, acc);
      }
      rows.emplace_back(realTime, acc);
    }
  }

  TokenExportFile file;
  std::string why;
  // Problems with the file itself are reported as kCmdFileOpenFailed here, so a script can tell
  // them from a missing setup or a damaged profile.
  if (!file.Open(fileName, why))
    return ComReturn(desktop, kCmdFileOpenFailed, CannotOpen(LongFileName(fileName).FilePath(), why));
  // Only the value 1 writes the header, unlike the overwrite argument, where any value other than
  // 0 counts as yes.
  if (header == 1) file.stream() << k_Header;
  for (const auto& [realTime, acc] : rows) WriteRow(file.stream(), realTime, acc);
  // The rows take effect only with this step, so a write that failed on the way is reported here
  // and not passed off as a finished export.
  if (!file.Commit(why))
    return ComReturn(desktop, kCmdFileOpenFailed,
                     L"The file '" + fileName + L"' could not be written: " + AString::FromUtf8(why));
  return ComReturn(desktop, kCmdSuccess);
}
