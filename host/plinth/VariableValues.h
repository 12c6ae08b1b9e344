// VariableValues: a set of named variables, each a Value that may use others,
// and the variation keys that name one set of values as text.
//
//   VariableValues vars;
//   vars.SetVariable(L"w", Value(L"2mm", Units::kNoUnits));
//   vars.SetVariable(L"h", Value(L"w/2", Units::kMillimeter));
//   double h = 0; vars.Evaluate(L"h", h);             // 0.001 [m]
//   AString key = vars.GetVariationKey();              // "h='w/2' w='2mm'"
//   VariableValues back;
//   VariableValues::ResolveVariationKey(key, nullptr, back);
//
// Names are case-sensitive; a leading '$' marks a project variable ("$w").
// Variables keep the order they were added in; a variation key lists them in
// canonical order (by name, without regard to case, ties by exact name), so
// the same values always give the same key.
//
// Variation key: name='text' pairs separated by one space. Inside the quotes a
// quote is written \' and a backslash \\.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Value.h"

struct Variable;

// A source of variables (a design's or a project's variable list).
class IVariableServer {
public:
  virtual ~IVariableServer() = default;
  // The variable's value, or null when the server has no such variable.
  virtual const Value* FindVariable(const AString& name) const = 0;
  // The variable itself, for servers that keep Variable objects (a
  // variable list); null otherwise or when there is no such variable.
  virtual const Variable* FindVariableObject(const AString& name) const { return nullptr; }
  // All names, in the server's order.
  virtual void GetVariableNames(std::vector<AString>& out) const = 0;
};

class VariableValues : public IVariableServer {
public:
  VariableValues() = default;

  // Adds the variable, or replaces its value where it stands.
  void SetVariable(const AString& name, const Value& value);
  // False when there was no such variable.
  bool RemoveVariable(const AString& name);
  bool HasVariable(const AString& name) const { return Find(name) != nullptr; }
  // The variable's value, or null.
  const Value* GetVariable(const AString& name) const { return Find(name); }
  const Value* FindVariable(const AString& name) const override { return Find(name); }
  void GetVariableNames(std::vector<AString>& out) const override;
  // Adds each variable of `other` that this set does not have.
  void AddMissingFrom(const VariableValues& other);

  const std::vector<std::pair<AString, Value>>& GetVariables() const { return m_Vars; }
  size_t size() const { return m_Vars.size(); }
  bool empty() const { return m_Vars.empty(); }
  void clear() { m_Vars.clear(); }

  // Evaluates one variable (through the variables it uses) in SI. False (with
  // `error`) for an unknown name or an evaluation error, including a circular
  // definition ("Circular definition: a -> b -> a").
  bool Evaluate(const AString& name, double& si, AString* error = nullptr) const;
  // Evaluates every variable; false at the first that fails.
  bool CheckAll(AString* error = nullptr) const;

  // The variation key (see the header). `canonicalOrder` false lists the
  // variables in their own order. `only` and `skip` (may be null) filter the
  // names that are written.
  AString GetVariationKey(bool canonicalOrder = true, const std::set<AString>* only = nullptr,
                          const std::set<AString>* skip = nullptr) const;
  // Splits a key into (name, text) pairs in key order. False (pairs untouched)
  // for a malformed key; the empty text is the empty key.
  static bool ParseVariationKey(const AString& key, std::vector<std::pair<AString, AString>>& pairs,
                                AString* error = nullptr);
  // Resolves a key into `out` (cleared first). Each text is read as a Value in
  // the unit of the variable of that name in the servers (project servers for
  // names starting with '$', the design server otherwise, each falling back on
  // the other; null servers are skipped), or 90. With `addMissing` every
  // variable the servers have and the key does not name is added with its
  // current value. Answers the number of variables read from the key, or -1
  // (out untouched, `error` set) for a malformed key or a text that does not
  // parse.
  static int ResolveVariationKey(const AString& key, const IVariableServer* designServer, VariableValues& out,
                                 const IVariableServer* projectServer = nullptr, bool addMissing = false,
                                 AString* error = nullptr);

  // Same names with equal values (Value equality), in any order.
  friend bool operator==(const VariableValues& a, const VariableValues& b);

private:
  const Value* Find(const AString& name) const;
  std::vector<std::pair<AString, Value>> m_Vars;
};
