// ExportMeshInfoCmd: writes the solver's per-body mesh statistics of one
// solution as a text report. Not undoable; script name "ExportMeshStats".
//
//   io::CToken_ostream out(fileName, 544);
//   design->ExecCommand(std::make_unique<ExportMeshInfoCmd>(instance, out, module, variation, setup, fileName,
//                                                           problemType, id::invalidID));
//
// The report: a heading (product, project, design, setup, problem type when
// greater than 0, variation when given), an empty line, the total of mesh
// elements, then a table with one line per body whose cells are padded on the
// left to the width of the header field above them and closed by " |".
//
// The solver's files are lines of "|"-separated fields; the first line of the
// first listed file names the columns. A data row is used only when it has as
// many fields as the header and its first field is the ID of a body of the
// model (which it is then replaced by the body's name); field 2, when a
// decimal integer, counts the body's mesh elements. Damaged lines are
// skipped, the total stops at the largest int.
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/TokenStream.h"
#include "host/viewkit/QuorraCommand.h"

class CGeomHelper;
class CSolutionModule;
class DesignBase;
class DesignInstanceBase;
class IGeometryManager;
class ISimulationSetup;

class ExportMeshInfoCmd : public NonUndoableCommand {
public:
  // Everything is borrowed; `out` (a file stream, or any text stream) is
  // owned and closed by the caller. `problemType` -1: none; `solutionId`
  // id::invalidID: the setup's current solution.
  ExportMeshInfoCmd(DesignInstanceBase* instance, io::CAbstract_ostream& out, const CSolutionModule* module,
                    const AString& variation, const ISimulationSetup* setup, const AString& fileName, int problemType,
                    long solutionId);
  ~ExportMeshInfoCmd() override;

  bool DoIt() override;
  AString GetScriptCommand() const override { return AString(L"ExportMeshStats"); }
  // Unnamed: the setup's name, the variation, the problem type's text (only
  // when the problem type is not -1), the file name.
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

  // Reads the mesh statistics files in order (missing ones are skipped);
  // true when at least one exists. `total` and `secondCount` start at -1 and
  // become 0 with the first used row; `header` and `rows` are replaced.
  static bool ReadMeshStatsFromFiles(const CGeomHelper& geometry, const std::vector<AString>& fileNames, int& total,
                                     int& secondCount, std::vector<AString>& header,
                                     std::vector<std::vector<AString>>& rows);
  // The geometry manager of a design's model; null when it has none.
  static const IGeometryManager* GetModelGeometry(DesignBase* design);

private:
  DesignInstanceBase* m_Instance;
  io::CAbstract_ostream& m_Out;
  const CSolutionModule* m_Module;
  const ISimulationSetup* m_Setup;
  AString m_Variation;
  AString m_FileName;
  int m_ProblemType;
  long m_SolutionID;
};
