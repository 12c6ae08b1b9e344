// Reports and output variables of a design, answered over the solution
// manager's sweep data and the design's output-variable manager.
#include <algorithm>
#include <memory>

#include "host/appframe/DesignManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/mfc/ResourceModule.h"
#include "host/plinth/Assert.h"
#include "host/postplinth/OutputVariable.h"
#include "host/postplinth/ReportManager.h"
#include "host/postplinth/ReportSetupDefs.h"
#include "host/postplinth/ReportSetupModule.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/ReportContextDlg.h"
#include "kessel/design/SimDataExtractor.h"
#include "kessel/design/SmallDialogs.h"

// ---- BaseSimDataExtractor ---------------------------------------------------

const SolutionSweepData* BaseSimDataExtractor::GetSweepData() const {
  // The sweep data is looked up afresh on each call and never stored here. A null manager gives
  // null, and the other methods read null as having nothing to offer: no names, id::invalidID, or
  // false.
  return m_Mgr ? m_Mgr->GetSweepData(m_SolutionID) : nullptr;
}

// Looks for this extractor's own solution by name, so the names should come from the same manager.
// The report type and display type play no part in this version. For the extractor of "Setup1 :
// Sweep" and the names {"Setup1 : LastAdaptive", "Setup1 : Sweep"} the answer is 1.
int BaseSimDataExtractor::ChooseDefaultIndex(const std::vector<AString>& names, unsigned, int) const {
  const ISolution* me = m_Mgr ? m_Mgr->GetSolutionByID(m_SolutionID) : nullptr;
  // The test on me sits in the loop condition, so an unknown solution skips the search and ends at
  // the 0 below.
  for (size_t i = 0; me && i < names.size(); ++i)
    if (names[i] == me->GetName()) return static_cast<int>(i);
  // 0 stands both for a match at the front and for no match, so a caller cannot tell the two
  // apart. It is also returned for an empty list, where it is not a valid index.
  return 0;
}

// Appends to out without clearing it, so a caller that reuses a vector must empty it first.
void BaseSimDataExtractor::GetContextNames(unsigned reportType, std::vector<AString>& out) const {
  if (const SolutionSweepData* data = GetSweepData())
    for (const AString& n : data->GetContextNames(reportType)) out.push_back(n);
}

long BaseSimDataExtractor::GetContextID(const AString& context, unsigned reportType) const {
  const SolutionSweepData* data = GetSweepData();
  return data ? data->GetContextID(context, reportType, 0) : id::invalidID;
}

bool BaseSimDataExtractor::DoesExpressionRequireContext(const AString& expression,
                                                        const IOutputVariableMgr* outputs) const {
  const SolutionSweepData* data = GetSweepData();
  if (!data) return false;
  std::vector<AString> todo{expression}, seen;
  while (!todo.empty()) {
    const AString e = todo.back();
    todo.pop_back();
    std::vector<AString> names;
    // An expression that cannot be parsed adds no names, and the search goes on with whatever is
    // left on the stack.
    if (!ParseExpressionNames(e, names)) continue;
    for (const AString& n : names) {
      // The quantity test comes before the output variable lookup, so a name known to the sweep
      // data as context dependent ends the search even if an output variable shares it.
      if (data->IsContextDependent(n)) return true;
      const OutputVariable* ov = outputs ? outputs->FindOutputVariable(n) : nullptr;
      // Each name is expanded at most once. Without seen, two output variables that name each
      // other would be pushed in turn for ever. With a null outputs nothing is expanded, and just
      // the names in the given expression are tested.
      if (ov && std::find(seen.begin(), seen.end(), n) == seen.end()) {
        seen.push_back(n);
        todo.push_back(ov->GetExpression());
      }
    }
  }
  return false;
}

// Answers for the first report type in the sweep data and ignores both integers. GetGeometryID
// picks its type in the same way, so a name listed here is looked up under the type it came from;
// change the two together.
void BaseSimDataExtractor::GetGeometryNames(std::vector<AString>& names, int, int) const {
  const SolutionSweepData* data = GetSweepData();
  if (!data) return;
  const std::vector<unsigned> types = data->GetReportTypes();
  if (!types.empty()) GetContextNames(types.front(), names);
}

long BaseSimDataExtractor::GetGeometryID(const AString& name, int, int) const {
  const SolutionSweepData* data = GetSweepData();
  if (!data) return id::invalidID;
  const std::vector<unsigned> types = data->GetReportTypes();
  return types.empty() ? id::invalidID : GetContextID(name, types.front());
}

// ---- the design's queries ---------------------------------------------------

namespace {

// The definition the report queries ask about: the design, a solution, and
// a report type with the default value context set to one context.
DesignSolutionDefinition MakeQueryDefinition(const EMDesignBase& design, long solutionID, unsigned reportType,
                                             long contextID) {
  DesignSolutionDefinition def;
  // Reports know a design by its first instance.
  std::vector<DesignInstanceBase*> instances;
  design.GetDesignInstances(instances);
  // A design without instances gets the ID -1, and the definition is still built. Code that needs
  // a real instance has to test for one itself, as IsOutputVariableAffectedByNonVersionedEdits
  // does before it calls this.
  def.m_DesignID = instances.empty() ? -1 : static_cast<long>(instances.front()->GetInstanceID());
  def.m_SolutionID = solutionID;
  ReportTypeSolutionDefinition rt;
  rt.m_ReportType = reportType;
  // The edit checker test compares the whole context with one built from the same eight values, so
  // a change here needs the same change there.
  SimValueContext context(3, 0, 2, 0, 1, 1, 0, 0);
  context.m_GeometryID = contextID;
  rt.SetSimValueContext(context);
  def.SetReportTypeSolutionDefinition(rt);
  return def;
}

// rt and context are local copies, so the new ID must be written back twice: the context into rt,
// then rt into def. The design, solution and report type stay as they were, which lets one
// definition serve a whole loop over contexts.
void SetQueryContext(DesignSolutionDefinition& def, long contextID) {
  ReportTypeSolutionDefinition rt = def.GetReportTypeSolutionDefinition();
  SimValueContext context = rt.GetSimValueContext();
  context.m_GeometryID = contextID;
  rt.SetSimValueContext(context);
  def.SetReportTypeSolutionDefinition(rt);
}

// Lists the design's own output variables.
class OwnListOwner : public IOutputVariableModuleOwner {
public:
  // Keeps a pointer to the vector and no copy, so later changes to the list show up. The vector
  // must outlive this object and stay at the same address.
  explicit OwnListOwner(const std::vector<OutputVariable>* list) : m_List(list) {}
  // Appends pointers to the vector's own elements; adding or removing output variables can leave
  // them dangling. The result counts this list alone, not what out already held.
  unsigned ListOutputVariables(std::vector<const OutputVariable*>& out, int) const override {
    for (const OutputVariable& ov : *m_List) out.push_back(&ov);
    return static_cast<unsigned>(m_List->size());
  }

private:
  const std::vector<OutputVariable>* m_List;
};

// A design without a design manager, or a manager without a desktop, counts as one that lacks the
// newer reports.
bool SupportsNewReports(const EMDesignBase& design) {
  IDesignMgr* dm = design.GetIDesignMgr();
  IDesktop* desktop = dm ? dm->GetIDesktop() : nullptr;
  return desktop && desktop->SupportsNewReports();
}

}  // namespace

// Built on first use and then kept by the design, so the caller gets a borrowed pointer and must
// not delete it.
const IOutputVariableModuleOwner* EMDesignBase::GetIOutputVariablesOwner() const {
  if (!m_OwnOutputVariablesOwner) m_OwnOutputVariablesOwner = std::make_shared<OwnListOwner>(&GetOutputVariables());
  return m_OwnOutputVariablesOwner.get();
}

// The manager over the variable list is made once, but its solution manager is set again on each
// call. Fetch it through this method for each query: a pointer kept from earlier may still refer
// to a solution manager that has since been replaced.
const IOutputVariableMgr* EMDesignBase::GetOutputVariableMgr() const {
  if (!m_OwnOutputVariables) m_OwnOutputVariables = std::make_shared<OutputVariableListMgr>(&GetOutputVariables());
  // The design's solution manager may have been replaced since.
  m_OwnOutputVariables->SetSolutionManager(dynamic_cast<const BaseSolutionManager*>(GetISolutionMgr()));
  return m_OwnOutputVariables.get();
}

unsigned EMDesignBase::GetOutputVariablesUtil(std::vector<const OutputVariable*>& out) const {
  if (SupportsNewReports(*this)) {
    const IOutputVariableModuleOwner* owner = GetIOutputVariablesOwner();
    return owner ? owner->ListOutputVariables(out, 0) : 0;
  }
  for (const OutputVariable& ov : GetOutputVariables()) out.push_back(&ov);
  return static_cast<unsigned>(out.size());
}

// Adds to the map without clearing it, and a name already present gets the new ID. An empty filter
// accepts each variable.
void EMDesignBase::GetOutputVariablesMap(OutputVariableNameMap& map, OutputVariableFilter filter) const {
  std::vector<const OutputVariable*> all;
  GetOutputVariablesUtil(all);
  for (const OutputVariable* ov : all)
    if (!filter || filter(this, ov->GetName())) map[ov->GetName()] = ov->GetID();
}

// Types come out in the order the solutions first offer them. Duplicates are found by number, so
// the type name from the earliest solution is the one kept. The order matters, because
// GetOutputVariableReportType settles for the first type that fits.
void EMDesignBase::GetReportTypes(std::vector<std::pair<AString, unsigned>>& out) const {
  auto* mgr = dynamic_cast<const BaseSolutionManager*>(GetISolutionMgr());
  if (!mgr) return;
  std::vector<const ISolution*> solutions;
  mgr->GetSolutions(solutions);
  for (const ISolution* s : solutions)
    if (const SolutionSweepData* data = mgr->GetSweepData(s->GetID()))
      for (unsigned t : data->GetReportTypes())
        if (std::none_of(out.begin(), out.end(), [t](const auto& e) { return e.second == t; }))
          out.emplace_back(data->GetReportTypeName(t), t);
}

// Gathers the solutions that offer the report type and lets the extractor of the first one choose
// among their names. names and ofType are filled in the same order, so the index holds for both.
// The design keeps ownership of the returned extractor through m_Extractors.
BaseSimDataExtractor* EMDesignBase::GetDefaultSolution(int reportType, int displayType) const {
  auto* mgr = dynamic_cast<const BaseSolutionManager*>(GetISolutionMgr());
  if (!mgr) return nullptr;
  std::vector<const ISolution*> all, ofType;
  mgr->GetSolutions(all);
  for (const ISolution* s : all)
    if (const SolutionSweepData* data = mgr->GetSweepData(s->GetID());
        data && data->HasReportType(static_cast<unsigned>(reportType)))
      ofType.push_back(s);
  if (ofType.empty()) return nullptr;
  std::vector<AString> names;
  for (const ISolution* s : ofType) names.push_back(s->GetName());
  auto extractor = [&](const ISolution* s) {
    // e refers to the slot in m_Extractors, so assigning to it below stores the new extractor for
    // later calls. The solution ID is the key, and the comparison of managers catches an entry
    // that belongs to a replaced one.
    std::shared_ptr<BaseSimDataExtractor>& e = m_Extractors[s->GetID()];
    // An extractor of a solution manager the design no longer holds would
    // read freed memory: make a new one.
    if (!e || e->GetSolutionManager() != mgr) e = CreateSimDataExtractor(mgr, s->GetID());
    return e.get();
  };
  BaseSimDataExtractor* first = extractor(ofType.front());
  if (!first) return nullptr;
  const int index = first->ChooseDefaultIndex(names, static_cast<unsigned>(reportType), displayType);
  // An index outside the list falls back to the first solution. ofType is known to hold at least
  // one entry here, so at() cannot throw.
  return extractor(ofType.at(index >= 0 && index < static_cast<int>(ofType.size()) ? index : 0));
}

// A derived design overrides this to supply its own extractors, for instance with an edit checker
// attached. GetDefaultSolution stores the result per solution, so whatever shapes an extractor
// must be settled before the first request for it.
std::shared_ptr<BaseSimDataExtractor> EMDesignBase::CreateSimDataExtractor(const BaseSolutionManager* mgr,
                                                                           long solutionID) const {
  return std::make_shared<BaseSimDataExtractor>(mgr, solutionID);
}

// Asks the output variable manager which variables are valid for this solution, type and context,
// then looks for the name without regard to case, so "s11db" finds S11dB. The result of the
// desktop check is not used, so the query runs on after it.
bool EMDesignBase::IsOutputVariableOfReportType(long solutionID, const AString& name, unsigned reportType,
                                                long contextID) const {
  QUO_ASSERT_TEXT(SupportsNewReports(*this), "GetIDesignMgr()->GetIDesktop()->SupportsNewReports()");
  const IOutputVariableMgr* outputs = GetOutputVariableMgr();
  if (!outputs) return false;
  std::vector<const OutputVariable*> vars;
  outputs->GetContextVariables(MakeQueryDefinition(*this, solutionID, reportType, contextID), vars);
  return std::any_of(vars.begin(), vars.end(), [&](const OutputVariable* v) { return v && v->GetName().EqualsNoCase(name); });
}

// Tries the report types in the order of GetReportTypes, over all contexts, and stops at the first
// fit. reportType is written before each try, so after a failed search it holds the last type
// tried. For "S11+Mag_E" with types 1, 2 and 3 that is 3, along with a result of false.
bool EMDesignBase::GetOutputVariableReportType(long solutionID, const AString& name, unsigned& reportType) const {
  QUO_ASSERT_TEXT(SupportsNewReports(*this), "GetIDesignMgr()->GetIDesktop()->SupportsNewReports()");
  const IOutputVariableMgr* outputs = GetOutputVariableMgr();
  // An unknown name returns quietly and leaves reportType untouched; the check at the end is kept
  // for variables that exist but fit no type.
  if (!outputs || !outputs->FindOutputVariable(name)) return false;
  std::vector<std::pair<AString, unsigned>> types;
  GetReportTypes(types);
  for (const auto& [typeName, type] : types) {
    reportType = type;
    if (IsOutputVariableOfReportType(solutionID, name, type, GetIDForAllContexts())) return true;
  }
  QUO_ASSERT_TEXT(false, "!\"GetOutputVariableReportType output variable matches no reports\"");
  return false;
}

// True just for the first type that fits in the default solution of reportType. A variable valid
// there for both types 1 and 2, listed in that order, is reported under 1 and refused under 2.
bool EMDesignBase::IsOutputVariableOfReportType(unsigned reportType, const AString& name) const {
  BaseSimDataExtractor* s = GetDefaultSolution(static_cast<int>(reportType), 0);
  if (!QUO_ASSERT_TEXT(s, "0")) return false;
  unsigned found = 0;
  return GetOutputVariableReportType(s->GetSolutionID(), name, found) && found == reportType;
}

// The first type whose own default solution confirms the variable decides the answer, and later
// types are not consulted. The expression is then examined with that solution's sweep data. A name
// that fits no type gives false.
bool EMDesignBase::DoesOutputVarExpressionRequireContext(const AString& name) const {
  std::vector<std::pair<AString, unsigned>> types;
  GetReportTypes(types);
  const IOutputVariableMgr* outputs = GetOutputVariableMgr();
  for (const auto& [typeName, type] : types) {
    BaseSimDataExtractor* s = GetDefaultSolution(static_cast<int>(type), 0);
    if (!QUO_ASSERT_TEXT(s, "0")) continue;
    unsigned found = 0;
    if (GetOutputVariableReportType(s->GetSolutionID(), name, found) && found == type) {
      const OutputVariable* ov = outputs ? outputs->FindOutputVariable(name) : nullptr;
      return ov && s->DoesExpressionRequireContext(ov->GetExpression(), outputs);
    }
  }
  return false;
}

// Narrows in two steps: first the type must fit the variable over all contexts, then each context
// of that type is asked about on its own. For Gain, type 2 offers None, Sphere1 and Sphere2, and
// just Sphere1 with ID 12 passes. Entries already in the map stay.
void EMDesignBase::GetContextsForOutputVariable(OutputVariableNameMap& map, const AString& outputVariable,
                                                OutputVariableFilter filter) const {
  if (filter && !filter(this, outputVariable)) return;
  std::vector<std::pair<AString, unsigned>> types;
  GetReportTypes(types);
  for (const auto& [typeName, type] : types) {
    if (!IsOutputVariableOfReportType(type, outputVariable)) continue;
    BaseSimDataExtractor* s = GetDefaultSolution(static_cast<int>(type), 0);
    if (!QUO_ASSERT_TEXT(s, "0")) continue;
    std::vector<AString> contexts;
    s->GetContextNames(type, contexts);
    for (const AString& c : contexts) {
      const long id = s->GetContextID(c, type);
      if (IsOutputVariableOfReportType(s->GetSolutionID(), outputVariable, type, id)) map[c] = id;
    }
  }
}

IContextSubDialog* EMDesignBase::GetDialog(DialogType type, IReportSetupUIContextDlgHost* host,
                                           IContextSubDialogHost* subHost, ISimDataExtractor* extractor, int arg,
                                           int displayType, int points) const {
  FactoryBase* factory = GetFactory();
  AFX_MODULE_STATE* state = factory ? factory->GetModuleState() : AfxGetAppModuleState();
  // Makes the factory's module the current MFC module until this method returns. It has to come
  // before the dialogs are constructed, so that resources they load during construction are sought
  // in that module.
  AFX_MANAGE_STATE(state);
  auto* self = const_cast<EMDesignBase*>(this);
  if (type == k_ReportContextDlg) return new CDlgContext(host, subHost, state, extractor, arg, displayType, points, self);
  if (type == k_AllContextsDlg) return new CDlgAllContext(host, subHost, state, extractor, arg, displayType, points, self);
  return nullptr;
}

// Cancel returns 0 and leaves selection as the caller set it. OK with nothing chosen also returns
// 0, but replaces selection with the empty list.
int EMDesignBase::GetQuickReportCategories(const std::vector<AString>& categories, std::vector<int>& selection) const {
  QuickReportDialog dlg(categories, nullptr);
  if (dlg.DoModal() != IDOK) return 0;
  selection = dlg.GetSelection();
  return static_cast<int>(selection.size());
}

// Turns the ID into a name, the name into its first fitting report type, and the type into a
// default solution whose edit checker is asked. Each missing piece answers false; apart from a
// missing checker, each also reports a failed check.
bool EMDesignBase::IsOutputVariableAffectedByNonVersionedEdits(const IQuorraCommand* cmd, long outputVariableID,
                                                               const std::set<long>& contextIDs) const {
  if (!QUO_ASSERT_TEXT(!contextIDs.empty(), "0")) return false;
  const IOutputVariableMgr* outputs = GetOutputVariableMgr();
  const OutputVariable* ov = nullptr;
  if (outputs) {
    std::vector<const OutputVariable*> all;
    outputs->GetOutputVariables(all);
    auto it = std::find_if(all.begin(), all.end(),
                           [outputVariableID](const OutputVariable* v) { return v && v->GetID() == outputVariableID; });
    if (it != all.end()) ov = *it;
  }
  if (!QUO_ASSERT_TEXT(ov, "!\"Cannot find output var name by id\"")) return false;
  const AString name = ov->GetName();

  std::vector<std::pair<AString, unsigned>> types;
  GetReportTypes(types);
  auto fit = std::find_if(types.begin(), types.end(),
                          [&](const auto& t) { return IsOutputVariableOfReportType(t.second, name); });
  if (!QUO_ASSERT_TEXT(fit != types.end(), "!\"Cannot find a report type fit for this output var\"")) return false;
  const unsigned reportType = fit->second;

  std::vector<DesignInstanceBase*> instances;
  GetDesignInstances(instances);
  // The same first instance whose ID MakeQueryDefinition puts into the definition, so the
  // interrogator and the checker are asked about one design.
  DesignInstanceBase* instance = instances.empty() ? nullptr : instances.front();
  if (!QUO_ASSERT_TEXT(instance, "!\"No instance?\"")) return false;

  BaseSimDataExtractor* extractor = GetDefaultSolution(static_cast<int>(reportType), 0);
  if (!QUO_ASSERT_TEXT(extractor, "!\"No BaseSimDataExtractor\"")) return false;
  // Without a checker nothing says an edit reaches the solution's values.
  const IEditChecker* checker = extractor->GetEditChecker();
  if (!checker) return false;

  DesignSolutionDefinition def = MakeQueryDefinition(*this, extractor->GetSolutionID(), reportType, GetIDForAllContexts());
  std::vector<AString> quantities;
  // The quantities are found once, with the definition set to all contexts, and reused for each
  // context below. If there is no interrogator or it fails, the list is empty and the checker is
  // asked about the definition as a whole alone.
  if (const IPostprocessingExpInterrogator* interrogator = instance->GetPostprocessingExpInterrogator())
    if (!interrogator->GetQuantities(ov->GetExpression(), def, quantities)) quantities.clear();

  for (long contextID : contextIDs) {  // ascending
    SetQueryContext(def, contextID);
    // The whole definition is asked before its quantities, and the first hit ends the search. With
    // contexts 12 and 13 and a hit on GainTotal in 13, the checker gets four questions: 12 whole,
    // 12 GainTotal, 13 whole, 13 GainTotal.
    if (checker->IsAffected(cmd, def)) return true;
    for (const AString& q : quantities)
      if (checker->IsQuantityAffected(cmd, def, q)) return true;
  }
  return false;
}

void EMDesignBase::GetProductSpecificCentralizedUpdatePostprocessingClients(
    std::vector<ICentralizedUpdateClient*>& clients) const {
  IFieldsPostProcessor* post = GetFieldsPostProcessor();
  if (!post) return;
  IInterfaceQueriable* object = post->GetCentralizedUpdateObject();
  // An object that is itself a client is found by the cast; otherwise it is asked for the
  // interface by type. GetInterface hands back a void pointer, so the object must have converted
  // to ICentralizedUpdateClient* first, or the static_cast below would give a wrong address.
  auto* client = dynamic_cast<ICentralizedUpdateClient*>(object);
  if (!client && object) client = static_cast<ICentralizedUpdateClient*>(object->GetInterface(typeid(ICentralizedUpdateClient)));
  QUO_ASSERT_TEXT(client, "ret_val");
  clients.push_back(client);
}

// Adds an anchor and a position for each radiation report drawn as a 3D polar plot. out is not
// cleared, and its keys are plain report pointers, so the caller must rebuild the map once a
// report has been removed.
void EMDesignBase::GetIReport3DForGeometryOverlay(Report3DOverlayMap& out, DesignInstanceBase* instance,
                                                  IRadFieldModule* radFieldModule) const {
  IReportSetupModule* module = instance ? instance->GetReportSetupModule() : nullptr;
  IReportSetupModuleForProducts* rptModuleForProduct = module ? module->GetReportSetupModuleForProducts() : nullptr;
  if (!QUO_ASSERT_TEXT(rptModuleForProduct, "rptModuleForProduct")) return;
  std::vector<long> reportIDs;
  rptModuleForProduct->GetReportIDs(reportIDs);
  for (long id : reportIDs) {
    IReport3DForProducts* report = rptModuleForProduct->GetReport(id);
    if (!report || !IsRadiationReport(report->GetReportType()) || report->GetDisplayType() != rep::kDisplay3DPolarPlot)
      continue;
    std::vector<long> traces;
    report->GetTraceIDs(traces);
    if (traces.empty()) continue;
    // The first trace speaks for the whole report. Trace parameters of another class fail the cast
    // and the report is skipped, as it is when no radiation field module is given.
    const auto* params = dynamic_cast<const TraceDefParams*>(report->GetTraceDefParams(traces.front()));
    if (!params || !radFieldModule) continue;
    const DesignSolutionDefinition def = params->GetDesignSolutionDefinition();
    const ReportTypeSolutionDefinition rt = def.GetReportTypeSolutionDefinition();
    const SimValueContext context = rt.GetSimValueContext();
    long anchor = 0;
    CPos3D_T<double> position;
    // anchor and position are stored just when the module says it has set them, so a report it
    // cannot anchor is left out instead of landing at the defaults.
    if (radFieldModule->GetAnchor(def, rt, context, anchor, position)) out[report] = {anchor, position};
  }
}
