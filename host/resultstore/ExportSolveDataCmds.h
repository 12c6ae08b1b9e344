// ExportConvergenceCmd and ExportProfileCmd: the host's script commands that
// write the adaptive convergence (CConvergenceData) or the run profile
// (CProfileData) of one setup and variation of a design to a text file, as
// comma-separated rows after a few "# " lines that say what was exported.
//
//   ExportConvergenceCmd cmd(instance, L"", L"Setup1", L"/tmp/conv.csv", L"", id::invalidID);
//   design->ExecCommand(...);  // false: GetErrorCode() 515 (no or damaged data) or 518 (file)
//
// The data is read before the file is opened, so a failure never truncates
// an existing file. A field holding a comma, a quote or a line break is
// quoted ("...", quotes doubled).
//
// Convergence rows: "Pass Number,Tetrahedra,Max Mag. Delta S" (the delta of
// the first pass is empty). Profile rows: "Stage,Group,Task,Info,Real Time
// (s),CPU Time (s),Memory (KB),Finished,Counted".
#pragma once

#include "host/plinth/AString.h"
#include "host/viewkit/QuorraCommand.h"

class DesignInstanceBase;

// The results folder of a setup of the instance's design: the project's
// results folder, the design's name, the setup's name ('/' made '_').
AString GetSetupResultsFolder(const DesignInstanceBase* instance, const AString& setupName);

class ExportSolveDataCmd : public NonUndoableCommand {
public:
  bool DoIt() override;
  // Unnamed: the setup's name, the variation, the file name, the problem
  // type (only when not empty).
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

protected:
  ExportSolveDataCmd(DesignInstanceBase* instance, const AString& variation, const AString& setupName,
                     const AString& fileName, const AString& problemType);
  // Fills `text` with the file's content; false with the command's error set.
  virtual bool MakeText(const AString& setupFolder, std::string& text) = 0;
  std::string Heading(const char* what) const;

  DesignInstanceBase* m_Instance;
  AString m_Variation, m_Setup, m_File, m_ProblemType;
};

class ExportConvergenceCmd : public ExportSolveDataCmd {
public:
  // `solutionID` id::invalidID: the setup's current solution (the only one
  // the engine records).
  ExportConvergenceCmd(DesignInstanceBase* instance, const AString& variation, const AString& setupName,
                       const AString& fileName, const AString& problemType, long solutionID);
  AString GetScriptCommand() const override { return AString(L"ExportConvergence"); }

protected:
  bool MakeText(const AString& setupFolder, std::string& text) override;
};

class ExportProfileCmd : public ExportSolveDataCmd {
public:
  ExportProfileCmd(DesignInstanceBase* instance, const AString& variation, const AString& setupName,
                   const AString& fileName, const AString& problemType);
  AString GetScriptCommand() const override { return AString(L"ExportProfile"); }

protected:
  bool MakeText(const AString& setupFolder, std::string& text) override;
};
