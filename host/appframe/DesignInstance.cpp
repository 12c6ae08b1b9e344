/*
 * Implements the data side of a design instance: its own variable values laid over the design's,
 * its reports, its place in the item tree and the services that scripts call. The design is
 * reached through GetDesignBase, and a null answer from it is handled in the methods that use it.
 * Reports are owned by the report list while child lists hold plain pointers, so the two are
 * updated separately. Reading and applying a variation check all their input before changing any
 * values.
 */
#include "host/appframe/DesignInstance.h"

#include <algorithm>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/ParvVariable.h"
#include "host/appframe/ReportView.h"
#include "host/appframe/Project.h"
#include "host/postplinth/ReportSetupModule.h"
#include "host/plinth/ReplacingFile.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/ScriptArgInfo.h"

#include <string>

bool CTreeItem::AddChildItem(IItem* child) {
  // Null and items already present are refused, so a child appears once and one RemoveChildItem
  // call takes it out.
  if (!child || std::find(m_Children.begin(), m_Children.end(), child) != m_Children.end()) return false;
  m_Children.push_back(child);
  return true;
}

bool CTreeItem::RemoveChildItem(IItem* child) {
  auto it = std::find(m_Children.begin(), m_Children.end(), child);
  if (it == m_Children.end()) return false;
  m_Children.erase(it);
  return true;
}

DesignInstanceBase::DesignInstanceBase(const AString& name, const AString& secondName, IItem* parent, unsigned id)
    : m_Name(name), m_SecondName(secondName), m_Parent(parent), m_ID(id) {}

// Defined here because the header only forward-declares ReportSetupModule, and the unique_ptr
// owning it needs the complete type to delete it.
DesignInstanceBase::~DesignInstanceBase() = default;

IReportSetupModule* DesignInstanceBase::GetReportSetupModule() {
  if (!m_ReportSetupModule) m_ReportSetupModule = std::make_unique<ReportSetupModule>(this);
  return m_ReportSetupModule.get();
}

const IPostprocessingExpInterrogator* DesignInstanceBase::GetPostprocessingExpInterrogator() {
  // Goes through the virtual getter, so a derived class's module is used when there is one; such
  // an override may answer null.
  IReportSetupModule* module = GetReportSetupModule();
  return module ? module->GetPostprocessingExpInterrogator() : nullptr;
}

IDesign* DesignInstanceBase::GetIDesign() const { return GetDesignBase(); }

IProject* DesignInstanceBase::GetIProject() const {
  DesignBase* d = GetDesignBase();
  return d ? d->GetIProject() : nullptr;
}

IDesktop* DesignInstanceBase::GetIDesktop() const {
  DesignBase* d = GetDesignBase();
  return d ? d->GetIDesktop() : GetGlobalIDesktop();
}

// The editor instance is made once and kept, but its editor pointer is set again on each call. A
// pointer handed out earlier therefore stays valid and shows a changed design editor after the
// next call.
IDesignEditorInstance* DesignInstanceBase::GetIDesignEditorInstance() const {
  DesignBase* d = GetDesignBase();
  IDesignEditor* editor = d ? d->GetIDesignEditor() : nullptr;
  if (!m_EditorInstance)
    m_EditorInstance = std::make_unique<CDesignEditorInstance>(const_cast<DesignInstanceBase*>(this), editor);
  else
    m_EditorInstance->SetIDesignEditor(editor);
  return m_EditorInstance.get();
}

bool DesignInstanceBase::GetInstanceVariableValues(VariableValues& out, bool withProject) const {
  DesignBase* d = GetDesignBase();
  if (!d) return false;
  // The order decides which value wins: the design's values go in first and the instance's own
  // overwrite them. With w = 2mm in the design and 5mm in m_Variation, the result is 5mm.
  d->GetVariables(out, false);
  for (const auto& [name, value] : m_Variation.GetVariables()) out.SetVariable(name, value);
  if (withProject)
    if (IDesignMgr* dm = d->GetIDesignMgr()) dm->GetProjectVariables().CopyTo(out);
  return true;
}

AString DesignInstanceBase::GetCurrentVariationKey() const {
  VariableValues values;
  GetInstanceVariableValues(values, false);
  return values.GetVariationKey();
}

void DesignInstanceBase::GetParavexVars(PropList& list, int, bool) const {
  DesignBase* d = GetDesignBase();
  if (!d) return;
  for (const Variable& v : d->GetDesignEditor().GetLocalVariables().GetEntries()) {
    if (v.flags & CVariableList::k_HiddenFlag) continue;
    // The instance's own value comes before the design's, and the applicable flag is judged on the
    // value chosen. If the design defines h as 2*w but the instance holds h = 3mm, h is listed as
    // a constant 3mm.
    const Value* own = m_Variation.GetVariable(v.name);
    const Value& value = own ? *own : v.value;
    PropFlagSet flags{static_cast<int>(PropFlag::k_Visible), ParvVariable::k_Flag};
    // A variable defined by others follows them: a variation does not set it.
    if (value.IsConstant() && !(v.flags & CVariableList::k_ReadOnlyFlag)) flags.Add(ParvVariable::k_ApplicableFlag);
    list.AddTextProp(v.name, value.GetText(), flags);
  }
}

// Works in two passes: the first loop reads each property into a local list, the second stores
// that list in m_Variation. Storing in the first loop would leave the instance half changed when a
// later property fails.
bool DesignInstanceBase::ApplyDesignVariation(const std::vector<const Property*>& variables) {
  DesignBase* d = GetDesignBase();
  if (!d) return false;
  const CVariableList& locals = d->GetDesignEditor().GetLocalVariables();
  std::vector<std::pair<AString, Value>> values;
  for (const Property* p : variables) {
    const Variable* v = p ? locals.FindEntry(p->GetName()) : nullptr;
    if (!v) return false;
    // The units come from the design's variable, not from a value the instance may already hold.
    Value value(p->GetValue(), v->value.GetUnits());
    if (!value.IsValid()) return false;
    values.emplace_back(p->GetName(), value);
  }
  for (const auto& [name, value] : values) m_Variation.SetVariable(name, value);
  return true;
}

void DesignInstanceBase::GetChildItems(std::vector<IItem*>& out) const {
  out.insert(out.end(), m_Children.begin(), m_Children.end());
}

bool DesignInstanceBase::AddChildItem(IItem* child) {
  if (!child || std::find(m_Children.begin(), m_Children.end(), child) != m_Children.end()) return false;
  m_Children.push_back(child);
  return true;
}

bool DesignInstanceBase::RemoveChildItem(IItem* child) {
  auto it = std::find(m_Children.begin(), m_Children.end(), child);
  if (it == m_Children.end()) return false;
  m_Children.erase(it);
  return true;
}

std::unique_ptr<IReport> DesignInstanceBase::RemoveReportFromList(IReport* report) {
  auto it = std::find_if(m_Reports.begin(), m_Reports.end(), [&](const auto& r) { return r.get() == report; });
  if (it == m_Reports.end()) return nullptr;
  // Moved out before the erase, which would otherwise destroy the report the caller is to receive.
  std::unique_ptr<IReport> out = std::move(*it);
  m_Reports.erase(it);
  return out;
}

IReport* DesignInstanceBase::AddReportToList(std::unique_ptr<IReport> report) {
  if (!report) return nullptr;
  // The report lives on the heap, so the returned pointer stays valid when the vector grows.
  // Hanging its item in the tree is left to the caller.
  m_Reports.push_back(std::move(report));
  return m_Reports.back().get();
}

IReport* DesignInstanceBase::DoCreateNewReport(IItem* parent) {
  AString name = AString::Formatted(L"Report%d", static_cast<int>(m_Reports.size()) + 1);
  IReport* r = AddReportToList(std::make_unique<CViewedReport>(name, 0));
  (parent ? parent : this)->AddChildItem(r->GetItem());
  return r;
}

// ReadBaseInstanceData reads this layout back, so value names and the order of the Report
// arguments must change in both together. A report Report1 of type 3 becomes Report('Report1', 3).
bool DesignInstanceBase::WriteBaseInstanceData(io::CBlock& block, ReadMethod method) const {
  block << io::CBlock_named_value(L"Name", io::CBlock_value(m_Name));
  block << io::CBlock_named_value(L"Variation", io::CBlock_value(m_Variation.GetVariationKey(false)));
  io::CBlock reports(L"Reports");
  for (const auto& r : m_Reports) {
    io::CBlock_func f(L"Report");
    f << io::CBlock_value(r->GetReportName()) << io::CBlock_value(static_cast<long long>(r->GetReportType()));
    reports << f;
  }
  block << std::move(reports);
  return true;
}

// Reads into locals and touches the name, the variation and the report list only after the last
// check. m_ReadError is the exception: it is cleared on entry and set by the fail helper.
io::ReadError DesignInstanceBase::ReadBaseInstanceData(const io::CBlock& block, std::vector<IReport*>& readReports) {
  m_ReadError.clear();
  auto fail = [&](io::ReadError r, const AString& why) {
    m_ReadError = why;
    return r;
  };
  AString name;
  const io::CBlock_named_value* nv = block.FindNamedValue(L"Name");
  if (!nv) return fail(io::k_Missing, L"it has no 'Name'.");
  if (!nv->GetValue().IsString() || !nv->GetValue().GetString(name) || name.empty())
    return fail(io::k_BadValue, L"its 'Name' is not a name.");
  VariableValues variation;
  // A block without a Variation is accepted; the empty local then replaces the values the instance
  // held before.
  if (const io::CBlock_named_value* v = block.FindNamedValue(L"Variation")) {
    AString key;
    if (!v->GetValue().IsString() || !v->GetValue().GetString(key))
      return fail(io::k_BadValue, L"its 'Variation' is not a text.");
    DesignBase* d = GetDesignBase();
    AString why;
    if (VariableValues::ResolveVariationKey(key, d ? d->GetIDesignEditor()->GetVariableServer() : nullptr, variation,
                                            nullptr, false, &why) < 0)
      return fail(io::k_BadValue,
                  L"its variation '" + key + L"' does not read" + (why.empty() ? AString(L".") : L": " + why));
  }
  std::vector<std::pair<AString, unsigned>> reports;
  if (const io::CBlock* rb = block.FindBlock(L"Reports")) {
    for (const auto& item : *rb) {
      const io::CBlock_func* f = item->AsFunc();
      AString rname;
      long long type = 0;
      // The type is read as long long so that its range can be checked before the cast: 4294967295
      // passes, while 4294967296 and -1 are refused.
      if (!f || f->GetName() != L"Report" || !io::ReadFuncArgs_T(*f, rname, type) || rname.empty() || type < 0 ||
          type > 0xffffffffLL)
        return fail(io::k_BadValue,
                    L"its reports hold '" + item->GetName() + L"', which does not read as Report('name', type).");
      reports.emplace_back(rname, static_cast<unsigned>(type));
    }
  }
  m_Name = name;
  m_Variation = std::move(variation);
  // No check follows from here on. Reports are appended to those already in the list.
  for (const auto& [rname, type] : reports) {
    IReport* r = AddReportToList(std::make_unique<CViewedReport>(rname, type));
    readReports.push_back(r);
  }
  return io::k_Read;
}

// ---- script services

IDispatch* DesignInstanceBase::GetModuleIDispatch(const AString& moduleName) {
  // A dynamic_cast of null gives null, so a missing design, a missing module and a module without
  // script support give the same answer.
  DesignBase* design = GetDesignBase();
  IBaseModule* module = design ? design->GetModule(moduleName) : nullptr;
  return dynamic_cast<IDispatch*>(module);
}

// Keeps the first reason found, and looks for another design of that name only once the text
// itself has passed. Without a design only the text is tested, and a refusal leaves no message.
bool DesignInstanceBase::IsDesignNameValid(const AString& name) const {
  DesignBase* design = GetDesignBase();
  AString reason;
  if (name.empty()) {
    reason = L"A design name cannot be empty.";
  } else if (name.Trimmed() != name) {
    reason = L"The design name '" + name + L"' starts or ends with blanks.";
  } else {
    // Codes below 32 are refused as well, which covers control characters such as tabs and line
    // breaks.
    for (wchar_t c : name.str())
      if (wcschr(L"\\/:*?\"<>|", c) || c < 32) {
        reason = L"The design name '" + name + L"' holds a character that names cannot hold.";
        break;
      }
  }
  if (reason.empty() && design) {
    IProject* project = design->GetIProject();
    IDesignMgr* mgr = project ? project->GetDesignMgr() : nullptr;
    DesignBase* other = mgr ? mgr->FindDesign(name) : nullptr;
    // Finding the design itself is no clash, so its present name remains valid.
    if (other && other != design) reason = L"The name '" + name + L"' is already used by another design.";
  }
  if (reason.empty()) return true;
  if (design) {
    QuorraMessage msg(QuorraMessage::k_Error, 0, 0, 0, 6, design->GetName(), AString(), false);
    msg.SetMessageText(reason);
    design->GetIMessageHandler()->SetPendingMessage(msg);
  }
  return false;
}

int DesignInstanceBase::DoCreateNewReportFromScript(IItem* folder, const ScriptArgInfo& args) {
  if (args.GetErrorCode() != kCmdSuccess) return -1;
  const ScriptArgInfo* nameArg = args.GetElementByName(L"ReportName");
  AString name;
  if (!nameArg || !nameArg->GetValue(name) || name.empty()) {
    args.SetError(kCmdFailure, L"The report arguments have no \"ReportName\".");
    return -1;
  }
  int type = 0;
  if (const ScriptArgInfo* typeArg = args.GetElementByName(L"ReportType"); typeArg && !typeArg->GetValue(type)) {
    args.SetError(kCmdFailure, L"\"ReportType\" of the report '" + name + L"' is not a number.");
    return -1;
  }
  for (const auto& r : m_Reports)
    if (r->GetReportName() == name) return 1;
  IReport* report = AddReportToList(std::make_unique<CReport>(name, static_cast<unsigned>(type)));
  IItem* parent = folder ? folder : this;
  if (parent != this) parent->AddChildItem(report->GetItem());
  return 0;
}

bool DesignInstanceBase::ExportReport(const AString& reportName, const AString& pathWithoutExtension,
                                      const AString& extension, AString* error) {
  const AString path = pathWithoutExtension + L"." + extension;
  // Tested before the report is looked up, so a wrong extension is the error given even when the
  // report does not exist either.
  if (!extension.EqualsNoCase(L"csv") && !extension.EqualsNoCase(L"txt")) {
    if (error) *error = L"A report is exported as \".csv\" or \".txt\", not as '" + path + L"'.";
    return false;
  }
  for (const auto& r : m_Reports) {
    if (r->GetReportName() != reportName) continue;
    // Whole or not at all, and each failure with the reason of its call.
    const std::string text =
        "Report," + reportName.ToUtf8() + "\nType," + std::to_string(r->GetReportType()) + "\n";
    io::CReplacingFile file;
    std::string why;
    if (!file.Open(path, why) || !file.Write(text, why) || !file.Commit(why)) {
      if (error) *error = L"The file '" + path + L"' cannot be written: " + AString::FromUtf8(why) + L".";
      return false;
    }
    return true;
  }
  if (error) *error = L"There is no report '" + reportName + L"'.";
  return false;
}

bool DesignInstanceBase::SimulateSingleNominalSetup(long setupID, void*, const std::vector<long>*, bool) {
  DesignBase* design = GetDesignBase();
  // Simulate is called on EngineManager itself, so any other implementation of the interface
  // counts as not started.
  auto* manager = design ? dynamic_cast<EngineManager*>(design->GetIEngineManager()) : nullptr;
  if (!manager) return false;
  long runID = id::invalidID;
  // One key is submitted: this setup with the variation as it is now. The run ID stays local, so
  // the caller learns only the manager's yes or no.
  std::vector<SolutionVariationKey> keys{SolutionVariationKey(setupID, GetCurrentVariationKey(), -1, -1)};
  return manager->Simulate(this, keys, false, false, runID, false, 0, AString(), id::invalidID, id::invalidID);
}
