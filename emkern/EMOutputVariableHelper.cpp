/*
 * Answers look-ups in both directions between names and IDs, using only the maps that the derived
 * design supplies. Nothing is cached, so an answer follows the design's current state and each
 * call pays for a new map. Context queries that start from a variable ID first turn it into a
 * name, then ask for that name's contexts. Writing goes through ExchangeNameMap, which also reads
 * the same form back.
 */
#include "emkern/EMOutputVariableHelper.h"

#include "host/plinth/Assert.h"
#include "host/plinth/Id.h"

bool EMOutputVariableHelper::AcceptAll(const EMOutputVariableHelper*, const AString&) { return true; }

// A null helper answers false, so the entry is dropped.
bool EMOutputVariableHelper::RequiresContext(const EMOutputVariableHelper* helper, const AString& name) {
  return helper && helper->DoesOutputVarExpressionRequireContext(name);
}

// Names are added behind those already in the vector, which is not cleared.
void EMOutputVariableHelper::GetOutputVariableNames(std::vector<AString>& names, OutputVariableFilter filter) const {
  OutputVariableNameMap map;
  GetOutputVariablesMap(map, filter);
  for (const auto& [name, id] : map) names.push_back(name);
}

// Wraps the ID in a set, so a design that overrides the set form changes both answers.
bool EMOutputVariableHelper::IsOutputVariableAffectedByNonVersionedEdits(const IQuorraCommand* cmd,
                                                                         long outputVariableID,
                                                                         long contextID) const {
  return IsOutputVariableAffectedByNonVersionedEdits(cmd, outputVariableID, std::set<long>{contextID});
}

bool EMOutputVariableHelper::IsOutputVariableAffectedByNonVersionedEdits(const IQuorraCommand*, long,
                                                                         const std::set<long>&) const {
  return false;
}

// The flag is static and thus shared by all helpers. The reported file, line and condition are
// constants, and the operation's name is not part of the report.
void EMOutputVariableHelper::ReportNotImplemented(const AString&) const {
  static bool s_Silenced = false;
  ProcessAssertFailure_G("EMOutputVariableHelper.h", 99, "0", &s_Silenced);
}

// Every variable gets a function in the context block, even one without contexts, which is written
// with no arguments.
void EMOutputVariableHelper::WriteOutputVariableContexts(io::CBlock& block) const {
  OutputVariableNameMap all;
  GetOutputVariablesMap(all, &AcceptAll);
  ExchangeNameMap(block, false, L"OVMap", all, false);
  io::CBlock contexts(L"Context");
  for (const auto& [name, id] : all) {
    OutputVariableNameMap ctx;
    GetContextsForOutputVariable(ctx, name, &RequiresContext);
    ExchangeNameMap(contexts, false, name, ctx, false);
  }
  block << std::move(contexts);
}

// Asks the virtual GetOutputVariableNames, so an override of that method decides the answer here,
// whereas GetOutputVariableID reads the map directly.
bool EMOutputVariableHelper::DoesOutputVariableExist(const AString& name) const {
  std::vector<AString> names;
  GetOutputVariableNames(names, &AcceptAll);
  for (const AString& n : names)
    if (n == name) return true;
  return false;
}

long EMOutputVariableHelper::GetOutputVariableID(const AString& name) const {
  OutputVariableNameMap map;
  GetOutputVariablesMap(map, &AcceptAll);
  auto it = map.find(name);
  return it == map.end() ? id::invalidID : it->second;
}

// The map is keyed by name, so finding an ID means walking through it.
AString EMOutputVariableHelper::GetOutputVariableName(long id) const {
  OutputVariableNameMap map;
  GetOutputVariablesMap(map, &AcceptAll);
  for (const auto& [name, value] : map)
    if (value == id) return name;
  return AString();
}

void EMOutputVariableHelper::GetOutputVariablesByID(std::map<long, AString>& out, OutputVariableFilter filter) const {
  OutputVariableNameMap map;
  GetOutputVariablesMap(map, filter);
  // Name order: the first name of an ID is the one kept.
  for (const auto& [name, id] : map) out.emplace(id, name);
}

// An unknown variable ID gives an empty name, which is still passed on; implementations of
// GetContextsForOutputVariable must cope with it. The result is then id::invalidID unless they
// return a matching context for it.
long EMOutputVariableHelper::GetContextID(long outputVariableID, const AString& contextName) const {
  OutputVariableNameMap contexts;
  GetContextsForOutputVariable(contexts, GetOutputVariableName(outputVariableID), &RequiresContext);
  auto it = contexts.find(contextName);
  return it == contexts.end() ? id::invalidID : it->second;
}

// An empty answer can mean either an unknown variable or a context that this variable does not
// have.
AString EMOutputVariableHelper::GetContextName(long outputVariableID, long contextID) const {
  OutputVariableNameMap contexts;
  GetContextsForOutputVariable(contexts, GetOutputVariableName(outputVariableID), &RequiresContext);
  for (const auto& [name, id] : contexts)
    if (id == contextID) return name;
  return AString();
}

bool EMOutputVariableHelper::HasContext(const AString& outputVariable, long contextID) const {
  OutputVariableNameMap contexts;
  GetContextsForOutputVariable(contexts, outputVariable, &RequiresContext);
  for (const auto& [name, id] : contexts)
    if (id == contextID) return true;
  return false;
}

bool EMOutputVariableHelper::HasContextForID(long outputVariableID, long contextID) const {
  return HasContext(GetOutputVariableName(outputVariableID), contextID);
}

io::ReadError EMOutputVariableHelper::ExchangeNameMap(io::CBlock& block, bool reading, const AString& funcName,
                                                      OutputVariableNameMap& map, bool required) {
  if (!reading) {
    io::CBlock_func f(funcName);
    for (const auto& [name, id] : map) f.AddNamed(name, io::CBlock_value(static_cast<long long>(id)));
    block << f;
    return io::k_Read;
  }
  const io::CBlock_func* f = block.FindFunc(funcName);
  if (!f) {
    // Thrown before the map is cleared, so the caller's entries survive this case too.
    if (required) throw io::ReadError(io::k_Missing);
    return io::k_Missing;
  }
  map.clear();
  io::ReadError result = io::k_Read;
  for (const io::CBlock_func_arg& arg : *f) {
    // The bounds are those of a signed 32-bit integer, whatever the width of long. For example
    // 2147483647 is accepted, while 2147483648 is skipped and makes the result 1.
    long long v = 0;
    if (arg.IsNamed() && arg.GetValue().IsInt() && arg.GetValue().GetInt(v) && v >= -0x80000000LL &&
        v <= 0x7fffffffLL) {
      // When a name occurs twice the first value stays: Gain=3 followed by Gain=4 reads as 3, and
      // the result does not change.
      map.emplace(arg.GetName(), static_cast<long>(v));
    } else {
      // Reading goes on after a bad argument, so the good ones behind it still arrive.
      result = 1;
    }
  }
  return result;
}
