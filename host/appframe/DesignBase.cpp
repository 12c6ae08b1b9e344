#include "host/appframe/DesignBase.h"
#include "host/appframe/SolutionDialogs.h"

#include <algorithm>
#include <unordered_map>

#include "host/appframe/DesignInstance.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/KeptModuleBlocks.h"
#include "host/appframe/Project.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"
#include "host/viewassets/ModuleListDlg.h"

namespace {
// The kept module blocks of each design that has any (KeptModuleBlocks.h).
// The library is single-threaded; a design's entry goes with the design.
std::unordered_map<const DesignBase*, std::vector<KeptModuleBlock>>& KeptTable() {
  static std::unordered_map<const DesignBase*, std::vector<KeptModuleBlock>> table;
  return table;
}
}  // namespace

bool UndoManager::EndOperation() {
  if (m_Depth <= 0) return false;
  --m_Depth;
  ++m_Closed;
  return true;
}

DesignBase::DesignBase(FactoryBase* factory, IProject* project, const AString& name)
    : m_Name(name), m_Factory(factory), m_Project(project), m_Editor(std::make_unique<CDesignEditor>(this)) {}

DesignBase::DesignBase(const DesignBase& other)
    : IDesign(other), m_Factory(nullptr), m_Project(nullptr), m_Editor(std::make_unique<CDesignEditor>(this)) {
  CopyFrom(other);
}

DesignBase& DesignBase::operator=(const DesignBase& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

void DesignBase::CopyFrom(const DesignBase& other) {
  UnregisterModules();
  KeptTable().erase(this);
  m_Name = other.m_Name;
  m_Factory = other.m_Factory;
  m_Project = other.m_Project;
  m_Editor->GetLocalVariables() = other.m_Editor->GetLocalVariables();
  m_Editor->GetIndexedVariables() = other.m_Editor->GetIndexedVariables();
  // The solution manager first: copied modules may take it.
  m_SolutionMgr = other.m_SolutionMgr ? other.m_SolutionMgr->Clone() : nullptr;
  m_OutputVariables = other.m_OutputVariables;
  m_Modules.clear();
  for (const auto& m : other.m_Modules)
    if (std::unique_ptr<IBaseModule> copy = m->CloneForDesign(this)) m_Modules.push_back(std::move(copy));
  RegisterModules();
}

DesignBase::~DesignBase() {
  // Instances go first: they may still ask the design for its modules.
  m_Instances.clear();
  UnregisterModules();
  KeptTable().erase(this);
}

void DesignBase::RegisterModules() {
  if (!m_Project) return;
  for (const auto& m : m_Modules) m_Project->AddModule(m.get());
}

void DesignBase::UnregisterModules() {
  if (!m_Project) return;
  for (const auto& m : m_Modules) m_Project->RemoveModule(m.get());
}

AString DesignBase::GetProductName() const { return m_Factory ? m_Factory->GetProductName() : AString(); }

IDesignMgr* DesignBase::GetIDesignMgr() const { return m_Project ? m_Project->GetDesignMgr() : nullptr; }

IDesktop* DesignBase::GetIDesktop() const { return m_Project ? m_Project->GetIDesktop() : GetGlobalIDesktop(); }

void* DesignBase::GetInterface(int id) {
  if (id == k_IDesignInterfaceID) return static_cast<void*>(static_cast<IDesign*>(this));
  return nullptr;
}

IBaseModule* DesignBase::AddModule(std::unique_ptr<IBaseModule> module) {
  if (!module) return nullptr;
  IBaseModule* raw = module.get();
  m_Modules.push_back(std::move(module));
  if (m_Project) m_Project->AddModule(raw);
  return raw;
}

IBaseModule* DesignBase::GetModule(const AString& name) const {
  for (const auto& m : m_Modules)
    if (m->GetModuleName() == name) return m.get();
  return nullptr;
}

void DesignBase::GetModules(std::vector<IBaseModule*>& out) const {
  for (const auto& m : m_Modules) out.push_back(m.get());
}

DesignInstanceBase* DesignBase::AddInstance(std::unique_ptr<DesignInstanceBase> instance) {
  if (!instance) return nullptr;
  m_Instances.push_back(std::move(instance));
  return m_Instances.back().get();
}

void DesignBase::GetInstances(std::vector<IDesignInstance*>& out) const {
  for (const auto& i : m_Instances) out.push_back(i.get());
}

void DesignBase::GetDesignInstances(std::vector<DesignInstanceBase*>& out) const {
  for (const auto& i : m_Instances) out.push_back(i.get());
}

IEditor* DesignBase::GetEditorByName(const AString& name) const {
  IEditor* e = m_Editor->GetCurrentEditor();
  return e && e->GetEditorName() == name ? e : nullptr;
}

void DesignBase::GetVariables(VariableValues& out, bool withIndexed) const {
  m_Editor->GetLocalVariables().CopyTo(out);
  if (withIndexed) m_Editor->GetIndexedVariables().CopyTo(out);
}

void DesignBase::SetupVariableNameSpace(VariableNameSpace& ns, bool datasetsAllowed) const {
  ns.AddVariableServer(m_Editor->GetVariableServer());
  if (IDesignMgr* dm = GetIDesignMgr()) ns.AddVariableServer(&dm->GetProjectVariables());
  ns.SetDatasetsAllowed(datasetsAllowed);
}

int DesignBase::OnCreateOutputVariables(const ISolution* solution, IDesignInstance* instance) {
  COutputVariablesDlg dialog(this, solution);
  return dialog.DoModal();
}

int DesignBase::BrowseSolutions(IDesignEditorInstance* editorInstance, const AString& moduleName) {
  CBrowseSolutionsDlg dialog(this, editorInstance ? editorInstance->GetIDesignInstance() : nullptr, moduleName);
  return dialog.DoModal();
}

void DesignBase::GetListDlgPages(std::vector<CModuleListDlgPage*>& pages) const {
  for (const auto& m : m_Modules) m->GetListDlgPages(pages);
}

int DesignBase::DisplayListDlg(IDesignInstance* instance, const std::vector<CModuleListDlgPage*>& pages,
                               int activePage, bool modal) {
  CModuleListDlg dialog(instance, pages, activePage);
  if (modal) return dialog.DoModal();
  // Modeless: the dialog goes with this call, so it is only opened and closed.
  const bool opened = dialog.Create();
  if (opened) dialog.EndDialog(IDCANCEL);
  return opened ? IDCANCEL : -1;
}

bool DesignBase::ExecCommand(std::unique_ptr<QuorraCommand> cmd) {
  if (!m_Project) return false;
  return m_Project->ExecuteCommand(std::move(cmd));
}

bool DesignBase::Undo() { return m_Project && m_Project->Undo(); }
bool DesignBase::Redo() { return m_Project && m_Project->Redo(); }

void DesignBase::ResetUndoRedo() {
  if (m_Project) m_Project->GetCommandExecutor().ClearHistory();
}

bool DesignBase::AreThereChangesToSave() const { return m_Project && m_Project->IsModified(); }

ISolutionMgr* DesignBase::GetISolutionMgr() const { return m_SolutionMgr.get(); }

void DesignBase::SetSolutionManager(std::unique_ptr<BaseSolutionManager> manager) { m_SolutionMgr = std::move(manager); }

void DesignBase::SetEngineManager(std::unique_ptr<IEngineManager> manager) { m_EngineMgr = std::move(manager); }

bool DesignBase::WriteModuleItem(io::CBlock& block, const CDataExchangeContext& ctx) const {
  block << io::CBlock_named_value(L"Name", io::CBlock_value(m_Name));
  m_Editor->GetLocalVariables().Write(block, L"Variables");
  m_Editor->GetIndexedVariables().Write(block, L"IndexedVariables");
  for (const auto& m : m_Modules) {
    io::CBlock sub(m->GetModuleName());
    if (!m->WriteData(sub, ctx)) return false;
    for (const KeptModuleBlock& k : GetKeptModuleBlocks_G(*this))
      if (k.module == m->GetModuleName() && sub == k.written) sub = k.kept;
    block << std::move(sub);
  }
  io::CBlock instances(L"Instances");
  for (const auto& i : m_Instances)
    if (!i->Write(instances, ctx.GetReadMethod())) return false;
  block << std::move(instances);
  return true;
}

namespace {
// Folds one part's result into the whole: the most negative wins, else 1
// (read with something left out) over 0. A missing part (2) counts as read.
void Fold(io::ReadError& whole, io::ReadError part) {
  if (part == io::k_Missing) part = io::k_Read;
  if (part < 0) {
    if (whole >= 0 || part < whole) whole = part;
  } else if (whole >= 0 && part > whole) {
    whole = part;
  }
}
}  // namespace

io::ReadError DesignBase::ReadModuleItem(const io::CBlock& block, const CDataExchangeContext& ctx,
                                         IDesignManagerPasteContext* pasteContext) {
  io::ReadError result = io::k_Read;
  KeptTable().erase(this);
  Fold(result, m_Editor->GetLocalVariables().Read(block, L"Variables"));
  Fold(result, m_Editor->GetIndexedVariables().Read(block, L"IndexedVariables"));
  for (const auto& m : m_Modules) {
    const io::CBlock* sub = block.FindBlock(m->GetModuleName());
    if (!sub) continue;
    io::ReadError r;
    try {
      r = m->ReadData(*sub, ctx, pasteContext);
    } catch (io::ReadError e) {
      r = e < 0 ? e : io::k_BadValue;
    }
    if (r < 0 || r == 1) {
      const auto* why = static_cast<const AString*>(m->GetInterface(k_ReadErrorTextInterfaceID));
      KeptModuleBlock k{m->GetModuleName(), sub, *sub, io::CBlock(m->GetModuleName()), r, why ? *why : AString()};
      if (!m->WriteData(k.written, ctx)) k.written = io::CBlock();
      KeptTable()[this].push_back(std::move(k));
      // Nothing of it is lost: the design reads, with something to say.
      r = 1;
    }
    Fold(result, r);
  }
  if (const io::CBlock* instances = block.FindBlock(L"Instances")) {
    size_t index = 0;
    for (const auto& item : *instances) {
      const io::CBlock* sub = item->AsBlock();
      if (!sub) {
        Fold(result, io::k_BadValue);
        continue;
      }
      DesignInstanceBase* inst = nullptr;
      if (index < m_Instances.size()) {
        inst = m_Instances[index].get();
      } else {
        AString name;
        if (const io::CBlock_named_value* nv = sub->FindNamedValue(L"Name")) nv->GetValue().GetString(name);
        inst = AddInstance(CreateDesignInstance(name));
      }
      ++index;
      if (!inst) continue;
      Fold(result, inst->Read(*sub));
    }
  }
  return result;
}

const std::vector<KeptModuleBlock>& GetKeptModuleBlocks_G(const DesignBase& design) {
  static const std::vector<KeptModuleBlock> k_None;
  const auto it = KeptTable().find(&design);
  return it == KeptTable().end() ? k_None : it->second;
}

void ForgetEditedKeptModules_G(const DesignBase& design) {
  const auto it = KeptTable().find(&design);
  if (it == KeptTable().end()) return;
  const std::vector<AString> edited = GetEditedKeptModules_G(design);
  std::erase_if(it->second, [&](const KeptModuleBlock& k) {
    return std::find(edited.begin(), edited.end(), k.module) != edited.end();
  });
  if (it->second.empty()) KeptTable().erase(it);
}

std::vector<AString> GetEditedKeptModules_G(const DesignBase& design) {
  std::vector<AString> edited;
  for (const KeptModuleBlock& k : GetKeptModuleBlocks_G(design)) {
    IBaseModule* m = design.GetModule(k.module);
    io::CBlock now(k.module);
    if (m && (!m->WriteData(now, CDataExchangeContext(kReadMethodProject)) || !(now == k.written)))
      edited.push_back(k.module);
  }
  return edited;
}

bool DesignBase::WriteItem(io::CBlock& block, bool notifyEditor, const CDataExchangeContext& ctx) const {
  if (notifyEditor) m_Editor->OnBeforeWrite();
  return WriteModuleItem(block, ctx);
}

io::ReadError DesignBase::ReadItem(const io::CBlock& block, const CDataExchangeContext& ctx,
                                   IDesignManagerPasteContext* pasteContext) {
  AString name;
  const io::CBlock_named_value* nv = block.FindNamedValue(L"Name");
  if (!nv || !nv->GetValue().IsString() || !nv->GetValue().GetString(name) || name.empty()) return io::k_BadValue;
  if (ctx.GetReadMethod() == kReadMethodPaste && pasteContext) name = pasteContext->GetPastedDesignName(name);
  m_Name = name;
  return ReadModuleItem(block, ctx, pasteContext);
}

bool DependencyValidateAction::ValidateModule(IBaseModule* module, const VariableValues* values,
                                              IProgressMonitor* monitor) {
  return module ? module->ValidateModule(values, monitor) : true;
}

bool DependencyUpdateAction::UpdateModule(IBaseModule* module, QuorraCommand* cmd) {
  return module ? module->DoUpdate(cmd) : true;
}

bool DependencySynchronizeAction::SynchronizeModule(IBaseModule* module, QuorraCommand* cmd) {
  if (module) module->DoSynchronize(cmd);
  return true;
}

bool DesignBase::DoSolutionInvalidateWarning() {
  std::vector<const ISolution*> solutions;
  if (m_SolutionMgr) m_SolutionMgr->GetSolutions(solutions);
  return !solutions.empty();
}

bool DesignBase::DoClearUndoWarning() {
  return m_Project && m_Project->GetCommandExecutor().CanUndo();
}
