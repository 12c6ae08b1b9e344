/*
 * Carries out script requests on the boundaries and excitations of one module. The changing calls
 * find or build a boundary, check it, and wrap the change in a command that ExecCommand runs on
 * the project's executor; the reporting calls only read the store. DoInit has to come first, since
 * the others work from the instance, module and desktop it sets. Results come back as an error
 * code, with a text in `error` where one is available. Edits are tried on a clone, so a refused
 * one leaves the stored boundary as it was.
 */
#include "kessel/boundary/BoundaryComBase.h"

#include "geometry3dutils/EntityIDList.h"
#include "host/appframe/VariableList.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/Project.h"
#include "host/plinth/MessageManager.h"
#include "kessel/KesselInit.h"
#include "host/plinth/NameServer.h"
#include "host/plinth/QuorraMessage.h"
#include "host/viewkit/ComReturn.h"
#include "host/viewkit/StringLoading.h"
#include "kessel/boundary/BoundaryCommands.h"
#include "kessel/boundary/BoundaryModule.h"
#include "kessel/boundary/UIBoundary.h"

void BoundaryComBase::DoInit(IDesignInstance* instance, CBoundaryModule* module) {
  m_Instance = instance;
  m_Module = module;
  m_Desktop = instance ? instance->GetIDesktop() : nullptr;
}

// The instance's model number for the store's temporary data, or 0 when there is no module or no
// geometry.
int BoundaryComBase::ModelNumber() const {
  IGeometry3D* g = m_Module ? m_Module->GetIGeometry3D() : nullptr;
  return g ? g->GetInstanceModelNumber(m_Instance) : 0;
}

// The common way out for the changing calls. A null command gives kCmdFailure with no text, so
// callers can pass on a factory's result without checking it first.
QuorraCommandError BoundaryComBase::ExecCommand(std::unique_ptr<QuorraCommand> cmd, AString& error) {
  if (!cmd) return kCmdFailure;
  DesignBase* design = m_Module ? m_Module->GetDesign() : nullptr;
  IProject* project = design ? design->GetIProject() : nullptr;
  if (!project) {
    error = AString(L"The design belongs to no project: the command cannot run.");
    return kCmdFailure;
  }
  QuorraCommandExecutor& executor = project->GetCommandExecutor();
  if (executor.Execute(std::move(cmd))) return kCmdSuccess;
  error = executor.GetLastErrorText();
  // A command that did not run must not be reported as success, so a last error code still at
  // kCmdSuccess is turned into kCmdFailure.
  return executor.GetLastErrorCode() == kCmdSuccess ? kCmdFailure : executor.GetLastErrorCode();
}

// Asks the boundary's data which materials it names and brings each into the project. Does nothing
// without an instance, a project or boundary data.
void BoundaryComBase::BringDependentMaterialsIntoProject(const CBoundary& boundary) const {
  IProject* project = m_Instance ? m_Instance->GetIProject() : nullptr;
  if (!project || !boundary.GetBoundData()) return;
  MaterialNameSet names;
  boundary.GetBoundData()->GetDependentMaterials(names);
  for (const AString& name : names) project->BringMaterialIntoProject(name);
}

namespace {

// Validation failure: the module's last queued message.
QuorraCommandError Refuse(CBoundaryModule* module, AString& error) {
  // Works only straight after a check that queued its reason. The queue is emptied too, so the
  // text cannot turn up again with a later refusal.
  module->GetLastMsgAndClearQueue(error);
  return kCmdFailure;
}

// What a call that builds boundaries from script data holds until it returns:
// the design's variables in scope and the store's temporary data (let go in
// the reverse order).
struct StoreEdit {
  StoreEdit(CBoundaryModule& module, int modelNumber)
      : scope(module.MakeVariableNameSpace()), guard(module.GetManagerForEdit(), false, modelNumber, nullptr) {}
  // Members are built in the order declared here, whatever the initialiser list says. Swapping
  // these two would also swap the order in which they are let go.
  std::unique_ptr<VariableNameSpace> scope;
  CBoundaryMgrTmpDataHelper guard;
};

// A new boundary of the type read from the script data, its objects selected
// and the materials it names brought into the project. Null, with the result
// in `code` and its text in `error`, when it cannot be made or read.
std::unique_ptr<CBoundary> ReadNewBoundary(const BoundaryComBase& com, int type, ScriptArgInfo& arg,
                                           QuorraCommandError& code, AString& error) {
  CBoundaryModule* module = com.GetModule();
  // Stays at kCmdFailure even when a boundary is returned, so callers may read it only after a
  // null result.
  code = kCmdFailure;
  std::unique_ptr<CBoundary> b(module->CreateBoundary(type, AString(), new CEntityIDList));
  if (!b) return nullptr;
  // Set before the data is read, since the name comes from the argument itself and not from the
  // data.
  b->SetName(arg.GetName());
  if (!arg.GetData(*b)) {
    error = arg.GetErrorText();
    code = arg.GetErrorCode();
    return nullptr;
  }
  if (IGeometry3D* g = module->GetIGeometry3D())
    g->SelectEntities(ToGeometry3DSelection(b->GetEntityIDList()), true, true);
  com.BringDependentMaterialsIntoProject(*b);
  return b;
}

}  // namespace

// Reads the boundary, validates it and runs the add command. The StoreEdit lives to the end of the
// function, so the variables are in scope for reading, validation and the command alike.
QuorraCommandError BoundaryComBase::DoAssignBoundary(int type, ScriptArgInfo& arg, AString& error) {
  if (!m_Module || !m_Module->GetManagerForEdit()) return kCmdFailure;
  StoreEdit edit(*m_Module, ModelNumber());
  QuorraCommandError code = kCmdFailure;
  std::unique_ptr<CBoundary> b = ReadNewBoundary(*this, type, arg, code, error);
  if (!b) return code;
  if (!b->Validate(nullptr, 1)) return Refuse(m_Module, error);
  std::unique_ptr<CUIBoundary> ui(m_Module->CreateUIBoundary(b.get(), false));
  if (!ui) return kCmdFailure;
  // b owns the boundary up to this point, so the early returns above free it. From here on it
  // belongs to the command.
  std::unique_ptr<QuorraCommand> cmd = ui->CreateAddBoundaryCommand(m_Instance, b.release());
  return ExecCommand(std::move(cmd), error);
}

// Assigns one boundary that splits into several, each with a name given by the script. All names
// and parts are checked before the command is made, so the group is added whole or not at all.
QuorraCommandError BoundaryComBase::DoAssignBoundaryGroup(int type, ScriptArgInfo& names, ScriptArgInfo& arg,
                                                          AString& error) {
  if (!m_Module || !m_Module->GetManagerForEdit()) return kCmdFailure;
  StoreEdit edit(*m_Module, ModelNumber());
  QuorraCommandError code = kCmdFailure;
  std::unique_ptr<CBoundary> b = ReadNewBoundary(*this, type, arg, code, error);
  if (!b) return code;
  std::unique_ptr<CUIBoundary> ui(m_Module->CreateUIBoundary(b.get(), false));
  // A boundary that would not split is refused here; DoAssignBoundary is the call for a single
  // one.
  if (!ui || !ui->DoesNeedSplit()) {
    error = i18n::LoadAString(18099);
    return kCmdFailure;
  }
  std::list<CBoundary*> raw;
  ui->SplitBoundary(raw);
  std::list<std::unique_ptr<CBoundary>> parts;
  // SplitBoundary hands over plain pointers. Owning them at once means that the returns below free
  // the parts.
  for (CBoundary* p : raw) parts.emplace_back(p);
  std::vector<AString> given;
  // The names are matched to the parts by position, so the counts have to agree: three parts with
  // two names are refused.
  if (!names.GetData(given) || given.size() != parts.size()) {
    error = i18n::LoadAString(18100);
    return kCmdFailure;
  }
  // Starts from the store's names and collects the given ones as they are used. With "A" and "A",
  // the first passes and the second is refused, even if the store has no "A".
  LocalNameServer server(*m_Module->GetManager());
  auto name = given.begin();
  for (auto& part : parts) {
    if (!server.IsNameUnique(*name)) {
      error = i18n::LoadAString(18101);
      return kCmdFailure;
    }
    part->SetName(*name);
    server.AddName(*name);
    ++name;
  }
  for (auto& part : parts)
    if (!part->Validate(nullptr, 1)) return Refuse(m_Module, error);
  // Plain pointers to the same parts for the command. The list owns nothing, so a null command
  // still leaves the parts to be freed here.
  std::list<CBoundary*> handed;
  for (auto& part : parts) handed.push_back(part.get());
  std::unique_ptr<QuorraCommand> cmd = ui->CreateAddBoundaryGroupCommand(m_Instance, b.get(), handed, m_Module);
  if (!cmd) return kCmdFailure;
  // The command owns the group boundary and the parts now.
  b.release();
  for (auto& part : parts) part.release();
  return ExecCommand(std::move(cmd), error);
}

// Changes a boundary's data and, if the argument carries a new name, its name too. The assignment
// stays as it is; DoReassignBoundary is the call that changes it.
QuorraCommandError BoundaryComBase::DoEditBoundary(const AString& name, ScriptArgInfo& arg, AString& error) {
  if (!m_Module || !m_Module->GetManagerForEdit()) return kCmdFailure;
  StoreEdit edit(*m_Module, ModelNumber());
  CUIBoundary* existing = m_Module->GetUIBoundaryByNameForEdit(name);
  if (!existing || !existing->GetBoundary()) {
    AString singular(L"Boundary"), plural(L"Boundaries");
    m_Module->GetManager()->GetTypeWordsForName(name, singular, plural);
    QuorraMessage msg(QuorraMessage::k_Error, 5, 10036, 5024, 6, L"", L"", false);
    msg.AddArg(singular, 0);
    msg.AddArg(name, 1);
    if (QuorraMessageManager* mm = GetAppMessageManager()) error = mm->FormatQuorraMessage(msg);
    return kCmdFailure;
  }
  std::unique_ptr<CBoundary> clone = existing->GetBoundary()->CloneBoundary();
  // Keeps the assignment out of the exchange, so the script data need not contain one and the
  // clone keeps the objects it was copied with.
  clone->SetExchangeAssignmentWhenScripting(false);
  clone->SetName(arg.GetName());
  if (!arg.GetData(*clone)) {
    error = arg.GetErrorText();
    return arg.GetErrorCode();
  }
  // The clone goes on into the command, so the flag is put back before it leaves this function.
  clone->SetExchangeAssignmentWhenScripting(true);
  BringDependentMaterialsIntoProject(*clone);
  if (!clone->Validate(nullptr, 1)) return Refuse(m_Module, error);
  std::unique_ptr<CUIBoundary> ui(m_Module->CreateUIBoundary(clone.get(), false));
  if (!ui) return kCmdFailure;
  // The command finds the boundary under its old name, while the clone already carries the one
  // from the argument.
  std::unique_ptr<QuorraCommand> cmd = ui->CreateEditBoundaryCommand(m_Instance, name, clone.release());
  return ExecCommand(std::move(cmd), error);
}

// The counterpart of DoEditBoundary: only the assignment is read from the script, and only the
// assignment is validated.
QuorraCommandError BoundaryComBase::DoReassignBoundary(ScriptArgInfo& arg, AString& error) {
  if (!m_Module || !m_Module->GetManagerForEdit()) return kCmdFailure;
  std::unique_ptr<VariableNameSpace> scope = m_Module->MakeVariableNameSpace();
  CUIBoundary* existing = m_Module->GetUIBoundaryByNameForEdit(arg.GetName());
  if (!existing || !existing->GetBoundary()) return kCmdFailure;
  std::unique_ptr<CBoundary> clone = existing->GetBoundary()->CloneBoundary();
  // With the data left out of the exchange, the clone keeps its settings and takes just the new
  // objects.
  clone->SetExchangeDataWhenScripting(false);
  if (!arg.GetData(*clone)) {
    error = arg.GetErrorText();
    return arg.GetErrorCode();
  }
  clone->SetExchangeDataWhenScripting(true);
  if (IGeometry3D* g = m_Module->GetIGeometry3D())
    g->SelectEntities(ToGeometry3DSelection(clone->GetEntityIDList()), true, true);
  if (!clone->ValidateAssignment(nullptr, 1, &clone->GetEntityIDList())) return Refuse(m_Module, error);
  // The command gets its own copy of the list, because the clone is freed on return while the
  // command may still be needed for undo.
  return ExecCommand(std::make_unique<CReAssignBoundaryCommand>(m_Instance, arg.GetName(),
                                                                new CEntityIDList(clone->GetEntityIDList()), m_Module),
                     error);
}

QuorraCommandError BoundaryComBase::DoRenameBoundary(const AString& oldName, const AString& newName, AString& error) {
  if (!m_Module || !m_Module->GetManager()) return kCmdFailure;
  CUIBoundary* existing = m_Module->GetUIBoundaryByNameForEdit(oldName);
  if (!existing || !existing->GetBoundary()) return kCmdFailure;
  // The boundary's own ID goes along with the new name, so the check knows which boundary is
  // asking.
  if (!m_Module->GetManager()->IsNameAvailable(newName, existing->GetBoundary()->GetID(), true))
    return Refuse(m_Module, error);
  return ExecCommand(std::make_unique<CRenameBoundaryCommand>(m_Instance, oldName, newName, m_Module), error);
}

QuorraCommandError BoundaryComBase::DoDeleteBoundaries(ScriptArgInfo& arg, AString& error) {
  if (!m_Module) return kCmdFailure;
  std::vector<AString> names;
  if (!arg.GetData(names)) {
    error = arg.GetErrorText();
    return arg.GetErrorCode() == kCmdSuccess ? kCmdFailure : arg.GetErrorCode();
  }
  // All names are looked up before anything is deleted, so one unknown name refuses the whole
  // call, with no text in `error`.
  for (const AString& n : names)
    if (!m_Module->GetUIBoundaryByName(n)) return kCmdFailure;
  return ExecCommand(m_Module->CreateDeleteBoundariesCommand(m_Instance, names), error);
}

QuorraCommandError BoundaryComBase::DoDeleteAllBoundaries(AString& error) {
  if (!m_Module) return kCmdFailure;
  return ExecCommand(m_Module->CreateDeleteBoundariesCommand(m_Instance, false), error);
}

QuorraCommandError BoundaryComBase::DoDeleteAllExcitations(AString& error) {
  if (!m_Module) return kCmdFailure;
  return ExecCommand(m_Module->CreateDeleteBoundariesCommand(m_Instance, true), error);
}

// Sets a new order for the boundaries. Excitations in the list are passed over with a note instead
// of failing the call. With a boundary "A", an excitation "P" and an unknown "X", the names
// checked are "A" and "X", and newOrder holds only A.
QuorraCommandError BoundaryComBase::DoReprioritizeBoundary(ScriptArgInfo& order, AString& error) {
  if (!m_Module || !m_Module->GetManager()) return kCmdFailure;
  const CBoundaryMgr* store = m_Module->GetManager();
  std::list<const CBoundary*> newOrder;
  std::vector<AString> names;
  bool excitationNamed = false;
  for (const ScriptArgInfo& element : order.GetElements()) {
    AString name;
    if (!element.GetValue(name)) {
      error = AString(L"ReprioritizeBoundaries: every element of the new order must be a boundary name.");
      return kCmdFailure;
    }
    const CBoundary* b = store->FindBoundaryByName(name);
    if (b && b->GetBoundData() && b->GetBoundData()->IsExcitation()) {
      excitationNamed = true;
      continue;
    }
    if (b) newOrder.push_back(b);
    // Added even when no boundary was found, so that CheckNewOrder sees the unknown name and can
    // refuse it. Dropping it here would hide a misspelt name.
    names.push_back(name);
  }
  if (!store->CheckNewOrder(names)) return Refuse(m_Module, error);
  // Posted only after the order has been accepted, so a refused call reports its own reason alone.
  if (excitationNamed) {
    QuorraMessage note(QuorraMessage::k_Note, 30000, 101, 30001, 6, L"", L"", false);
    if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(note);
  }
  return ExecCommand(std::make_unique<CReprioritizeBndsCmd>(m_Instance, newOrder, m_Module), error);
}

namespace {
// A boundary without data matches neither kind. The callers rely on this: they follow
// GetBoundData() right after a match without testing it again.
bool Matches(const CBoundary* b, bool excitations) {
  return b->GetBoundData() && b->GetBoundData()->IsExcitation() == excitations;
}
}  // namespace

long BoundaryComBase::DoGetNumBoundaries(bool excitations) const {
  long n = 0;
  if (m_Module && m_Module->GetManager())
    for (const CBoundary* b : m_Module->GetManager()->GetBoundaries()) n += Matches(b, excitations) ? 1 : 0;
  return n;
}

int BoundaryComBase::ResolveType(const AString& typeName) const {
  return m_Module && m_Module->GetManager() ? m_Module->GetManager()->GetTypeFromName(typeName)
                                            : CBoundaryMgr::kUnknownType;
}

long BoundaryComBase::DoGetNumBoundariesOfType(bool excitations, const AString& typeName, long* count) const {
  int type = ResolveType(typeName);
  // This return also covers a missing module or store, for which ResolveType gives kUnknownType.
  // The loop below follows m_Module unchecked, so kUnknownType has to stay below -2.
  if (type < -2) {
    AString text;
    i18n::Format(text, 18103, typeName);
    return ComReturn(m_Desktop, kCmdFailure, text);
  }
  long n = 0;
  for (const CBoundary* b : m_Module->GetManager()->GetBoundaries())
    n += Matches(b, excitations) && b->GetBoundData()->GetType() == type ? 1 : 0;
  if (count) *count = n;
  return ComReturn(m_Desktop, kCmdSuccess);
}

// Fills a flat list in which each name is followed by its type's name, so two matching boundaries
// give four texts. Without a store the list is empty.
void BoundaryComBase::DoGetBoundaries(bool excitations, Variant* out) const {
  std::vector<AString> texts;
  if (m_Module && m_Module->GetManager()) {
    const CBoundaryMgr* store = m_Module->GetManager();
    for (const CBoundary* b : store->GetBoundaries()) {
      if (!Matches(b, excitations)) continue;
      texts.push_back(b->GetName());
      texts.push_back(store->GetTypeName(b->GetBoundData()->GetType()));
    }
  }
  if (out) ScriptArgInfo(texts, AString()).ExportVariant(*out, true);
}

long BoundaryComBase::DoGetBoundariesOfType(bool excitations, const AString& typeName, Variant* out) const {
  int type = ResolveType(typeName);
  // As in DoGetNumBoundariesOfType, this also keeps a missing module or store from reaching the
  // loop.
  if (type < -2) {
    AString text;
    i18n::Format(text, 18103, typeName);
    return ComReturn(m_Desktop, kCmdFailure, text);
  }
  std::vector<AString> texts;
  for (const CBoundary* b : m_Module->GetManager()->GetBoundaries())
    if (Matches(b, excitations) && b->GetBoundData()->GetType() == type) texts.push_back(b->GetName());
  if (out) ScriptArgInfo(texts, AString()).ExportVariant(*out, true);
  return ComReturn(m_Desktop, kCmdSuccess);
}

// Collects the IDs of the boundary's objects whose kind is asked for, in the order of its
// assignment. An unknown name fails without a text.
QuorraCommandError BoundaryComBase::DoGetBoundaryAssignment(const AString& name, const std::set<int>& kinds,
                                                            Variant* out, AString& error) const {
  const CUIBoundary* ui = m_Module ? m_Module->GetUIBoundaryByName(name) : nullptr;
  if (!ui || !ui->GetBoundary()) return kCmdFailure;
  std::vector<int> ids;
  for (const auto& e : ui->GetBoundary()->GetEntityIDList()) {
    int kind = e->GetType();
    if (!kinds.count(kind)) continue;
    // Asking for a kind is not enough: anything but bodies, faces and edges is left out even when
    // `kinds` contains it.
    if (kind == kBodyEntityID || kind == kFaceEntityID || kind == kEdgeEntityID) ids.push_back(e->GetID());
  }
  ScriptArgInfo record(ids, AString());
  // A null `out` counts as a failed export, unlike in DoGetBoundaries, which skips it silently.
  if (!out || !record.ExportVariant(*out, true)) {
    error = record.GetErrorText();
    return record.GetErrorCode() == kCmdSuccess ? kCmdFailure : record.GetErrorCode();
  }
  return kCmdSuccess;
}
