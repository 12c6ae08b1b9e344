// EMOutputVariableHelper: a design's output variables (named post-processing
// expressions) and their contexts (the named solution contexts they can be
// evaluated in), each known by name and long ID.
//
// The design fills the name maps (GetOutputVariablesMap,
// GetContextsForOutputVariable); the helper adds look-ups by name and ID and
// stores the maps in the project as the function "OVMap" and the block
// "Context":
//
//   OVMap(Gain=3, S11=1)
//   $begin 'Context'
//     Gain()
//     S11(Port1=7, Port2=8)
//   $end 'Context'
//
// Maps are ordered by name (exact ordering of AString); look-ups from ID to
// name take the first name in that order. Every query builds its maps afresh.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

class IQuorraCommand;
class EMOutputVariableHelper;

using OutputVariableNameMap = std::map<AString, long>;
// Chooses entries while a map is built: (the helper, an entry's name) -> keep.
using OutputVariableFilter = bool (*)(const EMOutputVariableHelper* helper, const AString& name);

class EMOutputVariableHelper {
public:
  virtual ~EMOutputVariableHelper() = default;

  // The two filters: everything, and the output variables whose expression
  // needs a context.
  static bool AcceptAll(const EMOutputVariableHelper* helper, const AString& name);
  static bool RequiresContext(const EMOutputVariableHelper* helper, const AString& name);

  // Appends the names of the output variables the filter keeps, in name order.
  virtual void GetOutputVariableNames(std::vector<AString>& names, OutputVariableFilter filter) const;
  virtual void GetOutputVariablesMap(OutputVariableNameMap& map, OutputVariableFilter filter) const = 0;
  virtual bool DoesOutputVarExpressionRequireContext(const AString& name) const = 0;
  virtual void GetContextsForOutputVariable(OutputVariableNameMap& map, const AString& outputVariable,
                                            OutputVariableFilter filter) const = 0;
  virtual bool IsOutputVariableOfReportType(unsigned reportType, const AString& name) const = 0;
  // Whether an edit that carries no version change affects an output
  // variable (by ID) in one of the contexts (by ID). The one-context form
  // asks the set form; the set form answers false here.
  virtual bool IsOutputVariableAffectedByNonVersionedEdits(const IQuorraCommand* cmd, long outputVariableID,
                                                           long contextID) const;
  virtual bool IsOutputVariableAffectedByNonVersionedEdits(const IQuorraCommand* cmd, long outputVariableID,
                                                           const std::set<long>& contextIDs) const;
  // Reports an operation that this design does not implement.
  virtual void ReportNotImplemented(const AString& what) const;
  // Appends "OVMap" and "Context" (see the header) to the block.
  virtual void WriteOutputVariableContexts(io::CBlock& block) const;

  bool DoesOutputVariableExist(const AString& name) const;
  // id::invalidID when there is no such output variable.
  long GetOutputVariableID(const AString& name) const;
  // Empty when no output variable has the ID.
  AString GetOutputVariableName(long id) const;
  void GetOutputVariablesByID(std::map<long, AString>& out, OutputVariableFilter filter) const;
  long GetContextID(long outputVariableID, const AString& contextName) const;
  AString GetContextName(long outputVariableID, long contextID) const;
  bool HasContext(const AString& outputVariable, long contextID) const;
  bool HasContextForID(long outputVariableID, long contextID) const;

  // Exchanges a name map with the function item `funcName` of the block.
  // Writing appends the function (one named long argument per entry) and
  // answers 0. Reading: 0; 1 when an argument that is not a named integer was
  // skipped; 2 when there is no such function (the map untouched), and then
  // with `required` the ReadError 2 is thrown.
  static io::ReadError ExchangeNameMap(io::CBlock& block, bool reading, const AString& funcName,
                                       OutputVariableNameMap& map, bool required);
};
