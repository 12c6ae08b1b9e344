// OutputVariable: a named post-processing expression of a design ("Gain",
// "S11_dB"), with the report types it can appear in and, when its expression
// needs one, the named solution contexts it can be evaluated in.
#pragma once

#include <map>
#include <set>

#include "host/plinth/AString.h"

class OutputVariable {
public:
  OutputVariable(long id, const AString& name, const AString& expression)
      : m_ID(id), m_Name(name), m_Expression(expression) {}
  long GetID() const { return m_ID; }
  const AString& GetName() const { return m_Name; }
  const AString& GetExpression() const { return m_Expression; }
  bool RequiresContext() const { return m_RequiresContext; }
  void SetRequiresContext(bool r) { m_RequiresContext = r; }
  // Context name to context ID.
  std::map<AString, long>& GetContexts() { return m_Contexts; }
  const std::map<AString, long>& GetContexts() const { return m_Contexts; }
  std::set<unsigned>& GetReportTypes() { return m_ReportTypes; }
  const std::set<unsigned>& GetReportTypes() const { return m_ReportTypes; }

private:
  long m_ID;
  AString m_Name;
  AString m_Expression;
  bool m_RequiresContext = false;
  std::map<AString, long> m_Contexts;
  std::set<unsigned> m_ReportTypes;
};
