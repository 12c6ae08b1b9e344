/*
 * Parses report expressions into names and checks those names against a solution's sweep data and
 * the owner's output variables. ParseExpressionNames does the scanning;
 * DoesExpressionFitReportType and the host manager's GetQuantities both build on it, the first for
 * a single report type, the second for the whole solution. The output-variable list uses the fit
 * test to choose what a report context can offer. Sweep data is looked up by the definition's
 * solution ID on each call.
 */
#include "host/postplinth/ReportManager.h"

#include <algorithm>
#include <cwchar>

#include "host/plinth/Id.h"
#include "host/postplinth/OutputVariable.h"
#include "host/resultstore/SolutionManager.h"

const GUID IID_IReportManagerFactory = {0x3c0d5e10, 0x7a41, 0x4f2b, {0x8e, 0x61, 0x2a, 0x90, 0x13, 0x5c, 0x77, 0x01}};

const OutputVariable* OutputVariableListMgr::FindOutputVariable(const AString& name) const {
  if (!m_List) return nullptr;
  for (const OutputVariable& ov : *m_List)
    if (ov.GetName() == name) return &ov;
  return nullptr;
}

void OutputVariableListMgr::GetOutputVariables(std::vector<const OutputVariable*>& out) const {
  if (!m_List) return;
  for (const OutputVariable& ov : *m_List) out.push_back(&ov);
}

// Appends to `out` without clearing it, and appends nothing when the list, the solution's data or
// the report type is absent.
void OutputVariableListMgr::GetContextVariables(const DesignSolutionDefinition& definition,
                                                std::vector<const OutputVariable*>& out) const {
  const SolutionSweepData* data = m_Solutions ? m_Solutions->GetSweepData(definition.m_SolutionID) : nullptr;
  const unsigned type = definition.GetReportTypeSolutionDefinition().m_ReportType;
  if (!m_List || !data || !data->HasReportType(type)) return;
  constexpr long kAllContexts = -2;
  const long context = definition.GetReportTypeSolutionDefinition().GetSimValueContext().m_GeometryID;
  if (context != kAllContexts) {
    // The ID must map to a name that this report type offers. Contexts 0 and id::invalidID have no
    // name, so they end here with nothing appended.
    const AString name = data->GetContextName(context);
    const std::vector<AString> names = data->GetContextNames(type);
    if (name.IsEmpty() || std::find(names.begin(), names.end(), name) == names.end()) return;
  }
  for (const OutputVariable& v : *m_List) {
    // An explicit report type list decides alone; the expression is parsed only when that list is
    // empty.
    const bool fits = v.GetReportTypes().empty() ? DoesExpressionFitReportType(*data, this, v.GetExpression(), type)
                                                 : v.GetReportTypes().count(type) != 0;
    if (!fits) continue;
    // A variable that lists no contexts fits any context that got this far. One listing only ID 12
    // is kept for context 12 or -2 and dropped for 13.
    bool inContext = context == kAllContexts || v.GetContexts().empty();
    for (const auto& [name, id] : v.GetContexts()) inContext = inContext || id == context;
    if (inContext) out.push_back(&v);
  }
}

namespace {

bool IsNameStart(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; }
bool IsNameChar(wchar_t c) { return IsNameStart(c) || (c >= L'0' && c <= L'9'); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Keeps first-appearance order, which a set would lose; the comparison is exact, so names
// differing in case stay separate entries.
void AddOnce(std::vector<AString>& list, const AString& name) {
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

}  // namespace

// Scans once from left to right, collecting names and tracking parenthesis depth; it builds no
// tree and applies no operator grammar. For "dB(S11)+2e-3*x" the functions are dB and the
// quantities S11 and x. Both lists are appended to, and may already hold names when false is
// returned.
bool ParseExpressionNames(const AString& expression, std::vector<AString>& quantities,
                          std::vector<AString>* functions) {
  const std::wstring& e = expression.str();
  int depth = 0;
  size_t i = 0;
  while (i < e.size()) {
    wchar_t c = e[i];
    if (IsNameStart(c)) {
      size_t j = i;
      while (j < e.size() && IsNameChar(e[j])) ++j;
      AString name(e.substr(i, j - i).c_str());
      // Looks past spaces, so "dB (S11)" still counts dB as a function. Scanning resumes at j,
      // which leaves the parenthesis to the depth count.
      size_t k = j;
      while (k < e.size() && e[k] == L' ') ++k;
      if (k < e.size() && e[k] == L'(') {
        if (functions) AddOnce(*functions, name);
      } else {
        AddOnce(quantities, name);
      }
      i = j;
    } else if (IsDigit(c) || c == L'.') {
      // A number, with an exponent.
      ++i;
      while (i < e.size() && (IsDigit(e[i]) || e[i] == L'.')) ++i;
      if (i < e.size() && (e[i] == L'e' || e[i] == L'E')) {
        size_t k = i + 1;
        if (k < e.size() && (e[k] == L'+' || e[k] == L'-')) ++k;
        // The exponent is consumed only if a digit follows: "2e-3" is one number, while in "2e"
        // the e is left to be read as a name.
        if (k < e.size() && IsDigit(e[k])) {
          i = k;
          while (i < e.size() && IsDigit(e[i])) ++i;
        }
      }
    } else if (c == L'(') {
      ++depth;
      ++i;
    } else if (c == L')') {
      // Failing as soon as the depth goes negative rejects ")(", which would otherwise end
      // balanced at zero.
      if (--depth < 0) return false;
      ++i;
    } else if (std::wcschr(L" +-*/^,", c) != nullptr) {
      ++i;
    } else {
      return false;
    }
  }
  return depth == 0;
}

bool DoesExpressionFitReportType(const SolutionSweepData& data, const IOutputVariableMgr* outputs,
                                 const AString& expression, unsigned reportType) {
  std::vector<AString> names;
  // A constant such as "2+3" parses but reads no names, so it fits no report type.
  if (!ParseExpressionNames(expression, names) || names.empty()) return false;
  for (const AString& n : names) {
    if (data.IsQuantityOfType(n, reportType)) continue;
    const OutputVariable* ov = outputs ? outputs->FindOutputVariable(n) : nullptr;
    // Only the variable's listed types count; its own expression is not followed, so one that
    // lists no types does not fit here.
    if (ov && ov->GetReportTypes().count(reportType) != 0) continue;
    return false;
  }
  return true;
}

namespace {

// The host's report manager: reads the owner's solution data.
class HostReportManager : public IReportManager, public IPostprocessingExpInterrogator {
public:
  explicit HostReportManager(IReportManagerOwner* owner) : m_Owner(owner) {}

  bool CreatePointsetDefinition(const std::vector<SubSweepDefinition>& subSweeps,
                                PointSetDefinition& pointSet) const override {
    // All sub-sweeps are checked before the point set is written, so a failure leaves it
    // unchanged. An empty list is accepted.
    for (const SubSweepDefinition& s : subSweeps)
      if (s.m_Variable.IsEmpty()) return false;
    pointSet.m_SubSweeps = subSweeps;
    return true;
  }

  bool ValidateExpression(const AString& expression, const DesignSolutionDefinition& definition,
                          AString& error) const override {
    std::vector<AString> quantities;
    if (expression.Trimmed().IsEmpty()) {
      error = L"The expression is empty.";
      return false;
    }
    // Unreadable text and unknown names both fail here and give the same message. A constant such
    // as "2+3" passes, because it has no name to look up.
    if (!GetQuantities(expression, definition, quantities)) {
      error = AString::Formatted(L"'%s' is not a valid expression.", expression);
      return false;
    }
    error.Empty();
    return true;
  }

  // "dB(mag(S11))" gives dB and S11, the first entries of the parsed lists. With "2*dB(S11)" the
  // function is found at position 2, not 0, so the result is false. The outputs are written only
  // on success, and the quantity is empty when the call reads none.
  bool GetFirstNestedFunctionAndQuantityIfNested(const AString& expression, AString& function,
                                                 AString& quantity) const override {
    std::vector<AString> quantities, functions;
    if (!ParseExpressionNames(expression, quantities, &functions) || functions.empty()) return false;
    const AString trimmed = expression.Trimmed();
    if (trimmed.Find(functions.front()) != 0) return false;
    function = functions.front();
    quantity = quantities.empty() ? AString() : quantities.front();
    return true;
  }

  bool IsContextValid(const DesignSolutionDefinition& definition) const override {
    long context = definition.GetReportTypeSolutionDefinition().GetSimValueContext().m_GeometryID;
    // These two values mean no context and are accepted before any solution data is needed; other
    // IDs require data that names them.
    if (context == id::invalidID || context == 0) return true;
    const SolutionSweepData* data = Data(definition);
    return data && !data->GetContextName(context).IsEmpty();
  }

  const IPostprocessingExpInterrogator* GetPostprocessingExpInterrogator() const override { return this; }

  bool GetQuantities(const AString& expression, const DesignSolutionDefinition& definition,
                     std::vector<AString>& quantities) const override {
    std::vector<AString> names;
    if (!ParseExpressionNames(expression, names)) return false;
    const SolutionSweepData* data = Data(definition);
    const IOutputVariableMgr* outputs = m_Owner ? m_Owner->GetIOutputVariableMgr() : nullptr;
    // Names gather in a local list, so the caller's `quantities` keeps its old content when any
    // name is unknown.
    std::vector<AString> found;
    for (const AString& n : names) {
      // A name may come from any report type of the solution, since the definition's own type is
      // not consulted. Either source may be absent; with neither, only expressions without names
      // succeed.
      bool known = (data && data->IsQuantity(n)) || (outputs && outputs->FindOutputVariable(n));
      if (!known) return false;
      found.push_back(n);
    }
    quantities = std::move(found);
    return true;
  }

private:
  const SolutionSweepData* Data(const DesignSolutionDefinition& definition) const {
    const BaseSolutionManager* mgr = m_Owner ? m_Owner->GetISolutionManagerForReports() : nullptr;
    return mgr ? mgr->GetSweepData(definition.m_SolutionID) : nullptr;
  }

  IReportManagerOwner* m_Owner;
};

}  // namespace

std::unique_ptr<IReportManager> CreateHostReportManager(IReportManagerOwner* owner) {
  return std::make_unique<HostReportManager>(owner);
}
