/*
 * Holds a design's variables, modules and instances, keeps its modules registered with the
 * project, and reads and writes the whole as one block. Reading is built to lose nothing: after a
 * part has read its block it writes itself again, and the comparison shows what it did not take.
 * Such blocks and items go into a table beside the design, and writing puts them back, a whole
 * block while its part is unedited, single items also afterwards. Undo, redo and commands are
 * passed on to the project.
 */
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
// What a design kept of its last read (KeptModuleBlocks.h).
struct DesignKeeps {
  // Whole blocks of parts that failed to read or read with something left out. Parts that read
  // well but did not take some items are listed in `items` instead.
  std::vector<KeptModuleBlock> blocks;
  std::vector<KeptPartItems> items;
};
// The keeps of each design that has any. The library is single-threaded; a
// design's entry goes with the design.
std::unordered_map<const DesignBase*, DesignKeeps>& KeptTable() {
  // The key is the design's address, so the destructor must erase the entry; otherwise a later
  // design at the same address would write the old one's blocks.
  static std::unordered_map<const DesignBase*, DesignKeeps> table;
  return table;
}

// The block one instance writes (its only item), or null.
const io::CBlock* OwnBlock(const io::CBlock& written) {
  // Both conditions matter: an instance that writes two items, or one that is not a block, has no
  // own block, and its output is then passed on as it is.
  return written.size() == 1 ? written.GetItem(0).AsBlock() : nullptr;
}
}  // namespace

// An end without an open operation is refused and counts nothing. Nested operations each count as
// closed: two begun and two ended leave the depth where it was and add 2 to m_Closed.
bool UndoManager::EndOperation() {
  if (m_Depth <= 0) return false;
  --m_Depth;
  ++m_Closed;
  return true;
}

DesignBase::DesignBase(FactoryBase* factory, IProject* project, const AString& name)
    : m_Name(name), m_Factory(factory), m_Project(project), m_Editor(std::make_unique<CDesignEditor>(this)) {}

// The project starts as null, so that CopyFrom has nothing to unregister in a new design. The
// editor is made here, bound to this design, because CopyFrom copies variable lists into it and
// does not replace it.
DesignBase::DesignBase(const DesignBase& other)
    : IDesign(other), m_Factory(nullptr), m_Project(nullptr), m_Editor(std::make_unique<CDesignEditor>(this)) {
  CopyFrom(other);
}

DesignBase& DesignBase::operator=(const DesignBase& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

void DesignBase::CopyFrom(const DesignBase& other) {
  // Must come before m_Project and m_Modules change: the old modules have to leave the project
  // they were registered with. The new ones are registered at the end, with the project taken from
  // the other design. The kept blocks describe the old content and go too.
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
  // A module whose CloneForDesign returns null is left out of the copy, so the copy can have fewer
  // modules.
  for (const auto& m : other.m_Modules)
    if (std::unique_ptr<IBaseModule> copy = m->CloneForDesign(this)) m_Modules.push_back(std::move(copy));
  RegisterModules();
}

DesignBase::~DesignBase() {
  // Instances go first: they may still ask the design for its modules.
  m_Instances.clear();
  // The project is given plain pointers to the modules, so they are taken out while the modules
  // still exist; the members are destroyed after this body.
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
  // The cast to IDesign comes before the cast to void, so the pointer addresses the IDesign part
  // of the object. A caller must cast it back to IDesign and to no other type.
  if (id == k_IDesignInterfaceID) return static_cast<void*>(static_cast<IDesign*>(this));
  return nullptr;
}

// The design takes ownership and the project gets a plain pointer. A module added while the design
// has no project is not registered here.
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
  // Just the current editor is looked at; another name gives null, as does a design with no
  // current editor.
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
  // The command was passed by ownership, so without a project it is destroyed on return and its
  // error text is gone.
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

namespace {
const wchar_t* const k_Variables = L"Variables";
const wchar_t* const k_IndexedVariables = L"IndexedVariables";
const wchar_t* const k_Instances = L"Instances";

// The list's block as it writes it now.
io::CBlock VariablesBlock(const CVariableList& list, const AString& key) {
  // A list writes itself as a named sub-block of a parent, so it gets a scratch parent and the
  // block is copied out of it.
  io::CBlock parent;
  list.Write(parent, key);
  return *parent.GetItem(0).AsBlock();
}

// The kept block of a part (a module's or a variables block: instance null),
// or null.
const KeptModuleBlock* FindKeptBlock(const std::vector<KeptModuleBlock>& kept, const AString& part,
                                     const DesignInstanceBase* instance) {
  // Instance blocks are matched by the instance pointer alone, which is why the writer may pass an
  // empty part name for them. Parts without an instance are matched by name.
  for (const KeptModuleBlock& k : kept)
    if (k.instance == instance && (instance || k.module == part)) return &k;
  return nullptr;
}

const CKeptItems* FindKeptItems(const std::vector<KeptPartItems>& kept, const AString& part,
                                const DesignInstanceBase* instance) {
  for (const KeptPartItems& k : kept)
    if (k.instance == instance && (instance || k.part == part)) return &k.items;
  return nullptr;
}

// What a part writes now, as it stood when read: the kept block while the
// part writes what it wrote right after the read, else its own block with
// the items it did not take at the end.
void PutBackWhatWasKept(const DesignKeeps* keeps, const AString& part, const DesignInstanceBase* instance,
                        io::CBlock& written) {
  if (!keeps) return;
  // The comparison is with what the part wrote right after its read. Say a block held A=1 and an
  // unreadable B, and the part then wrote A=1: while it still writes A=1 the stored block goes out
  // with B in it. Once A is 2 the part's own block is used.
  if (const KeptModuleBlock* k = FindKeptBlock(keeps->blocks, part, instance); k && written == k->written) {
    written = k->kept;
    return;
  }
  if (const CKeptItems* items = FindKeptItems(keeps->items, part, instance)) items->WriteBack(written);
}
}  // namespace

// The order is name, both variable lists, modules, instances. On false the block already holds the
// parts written so far, so the caller must not use it as a complete design.
bool DesignBase::WriteModuleItem(io::CBlock& block, const CDataExchangeContext& ctx) const {
  const auto found = KeptTable().find(this);
  const DesignKeeps* keeps = found == KeptTable().end() ? nullptr : &found->second;
  block << io::CBlock_named_value(L"Name", io::CBlock_value(m_Name));
  for (const auto& [key, list] :
       {std::pair<const wchar_t*, const CVariableList*>{k_Variables, &m_Editor->GetLocalVariables()},
        {k_IndexedVariables, &m_Editor->GetIndexedVariables()}}) {
    io::CBlock vars = VariablesBlock(*list, key);
    PutBackWhatWasKept(keeps, key, nullptr, vars);
    block << std::move(vars);
  }
  for (const auto& m : m_Modules) {
    io::CBlock sub(m->GetModuleName());
    if (!m->WriteData(sub, ctx)) return false;
    PutBackWhatWasKept(keeps, m->GetModuleName(), nullptr, sub);
    block << std::move(sub);
  }
  io::CBlock instances(k_Instances);
  // Instances are written in list order, and ReadModuleItem pairs blocks with instances by
  // position, so the order has to be kept.
  for (const auto& i : m_Instances) {
    io::CBlock written;
    if (!i->Write(written, ctx.GetReadMethod())) return false;
    if (const io::CBlock* block = OwnBlock(written)) {
      io::CBlock own = *block;
      PutBackWhatWasKept(keeps, AString(), i.get(), own);
      instances << std::move(own);
    } else {
      for (const auto& item : written) instances.Append(item->Clone());
    }
  }
  // Puts back what the "Instances" block held besides the instances' own blocks, after these have
  // been added.
  PutBackWhatWasKept(keeps, k_Instances, nullptr, instances);
  block << std::move(instances);
  return true;
}

namespace {
// Folds one part's result into the whole: the most negative wins, else 1
// (read with something left out) over 0. A missing part (2) counts as read.
void Fold(io::ReadError& whole, io::ReadError part) {
  // Without this a missing part's 2 would beat the 1 of a part that left something out. Example:
  // results 0, 1, -2, -5, 1 fold to -5, since a negative whole is replaced just by a more negative
  // part.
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
  // What an earlier read kept must not mix with this one. The new keeps are gathered locally and
  // stored at the end, and a design that kept nothing gets no entry.
  KeptTable().erase(this);
  DesignKeeps keeps;
  // What each part writes right after its read tells what it took; the items
  // are compared as a project file holds them.
  const CDataExchangeContext asStored(kReadMethodProject);
  // A variable that does not read costs only itself: the good ones are read,
  // and the block is kept as it was read until the variables are edited.
  for (const auto& [key, list] :
       {std::pair<const wchar_t*, CVariableList*>{k_Variables, &m_Editor->GetLocalVariables()},
        {k_IndexedVariables, &m_Editor->GetIndexedVariables()}}) {
    std::vector<AString> problems;
    io::ReadError r = list->ReadGood(block, key, problems);
    if (r == 1) {
      const io::CBlock* sub = block.FindBlock(key);
      keeps.blocks.push_back(
          KeptModuleBlock{key, sub, *sub, VariablesBlock(*list, key), r, AString(), nullptr, problems});
    }
    Fold(result, r);
  }
  for (const auto& m : m_Modules) {
    const io::CBlock* sub = block.FindBlock(m->GetModuleName());
    // A module without a block in the file is not read and does not affect the result.
    if (!sub) continue;
    io::ReadError r;
    try {
      r = m->ReadData(*sub, ctx, pasteContext);
    } catch (io::ReadError e) {
      // A thrown code that is not negative, such as 0, becomes k_BadValue, so that a throw cannot
      // pass for a good read.
      r = e < 0 ? e : io::k_BadValue;
    }
    // The whole block is kept here, with the module's own output taken at once as the mark of its
    // unedited state. A later write compares with that mark, so nothing may change the module
    // between the read and this point.
    if (r < 0 || r == 1) {
      const auto* why = static_cast<const AString*>(m->GetInterface(k_ReadErrorTextInterfaceID));
      KeptModuleBlock k{m->GetModuleName(),     sub,     *sub, io::CBlock(m->GetModuleName()), r,
                        why ? *why : AString(), nullptr, {}};
      if (!m->WriteData(k.written, ctx)) k.written = io::CBlock();
      keeps.blocks.push_back(std::move(k));
      // Nothing of it is lost: the design reads, with something to say.
      r = 1;
    } else {
      KeptPartItems p{m->GetModuleName(), nullptr, sub, CKeptItems(), {}};
      io::CBlock written(m->GetModuleName());
      // The read went well, so the module's output is compared with its block item by item. If the
      // block holds A and C and the module writes just A, C is kept and the result becomes 1.
      if (m->WriteData(written, asStored)) p.items.Keep(*sub, written);
      if (const auto* notes = static_cast<const std::vector<ModuleReadNote>*>(m->GetInterface(k_ReadNotesInterfaceID)))
        p.notes = *notes;
      if (!p.items.empty() || !p.notes.empty()) {
        keeps.items.push_back(std::move(p));
        r = 1;
      }
    }
    Fold(result, r);
  }
  if (const io::CBlock* instances = block.FindBlock(k_Instances)) {
    size_t index = 0;
    io::CBlock writtenInstances(k_Instances);
    for (const auto& item : *instances) {
      // Anything but an instance block is kept with the "Instances" block below.
      const io::CBlock* sub = item->AsBlock();
      if (!sub) continue;
      DesignInstanceBase* inst = nullptr;
      // Blocks are paired with instances by position. With one instance present and three blocks,
      // the first block is read into it and two instances are created for the others. Instances
      // beyond the number of blocks stay as they are.
      if (index < m_Instances.size()) {
        inst = m_Instances[index].get();
      } else {
        AString name;
        if (const io::CBlock_named_value* nv = sub->FindNamedValue(L"Name")) nv->GetValue().GetString(name);
        inst = AddInstance(CreateDesignInstance(name));
      }
      ++index;
      // A block for which no instance could be made does not enter writtenInstances, so the
      // comparison of the whole "Instances" block below sees it as absent.
      if (!inst) continue;
      io::ReadError r = inst->Read(*sub);
      io::CBlock written;
      const bool wrote = inst->Write(written, asStored.GetReadMethod());
      const io::CBlock* own = wrote ? OwnBlock(written) : nullptr;
      if (own) writtenInstances << *own;
      if (r != io::k_Read) {
        // An instance block that did not read (or has no "Name") is kept as
        // it was read while the instance writes what it did right after.
        const AString why = inst->GetReadErrorText();
        KeptModuleBlock k{sub->GetName(), sub, *sub, own ? *own : io::CBlock(), r, why, inst, {}};
        // Gives a later message something to show when the instance has no text of its own, for
        // example "error -1" for the code -1.
        if (why.empty()) k.why = L"error " + AString(static_cast<int>(r));
        keeps.blocks.push_back(std::move(k));
        r = 1;
      } else if (own) {
        KeptPartItems p{sub->GetName(), inst, sub, CKeptItems(), {}};
        if (p.items.Keep(*sub, *own)) {
          keeps.items.push_back(std::move(p));
          r = 1;
        }
      }
      Fold(result, r);
    }
    KeptPartItems p{k_Instances, nullptr, instances, CKeptItems(), {}};
    // Compares the block as stored with what the instances wrote together, which also covers items
    // that are not blocks.
    if (p.items.Keep(*instances, writtenInstances)) {
      keeps.items.push_back(std::move(p));
      Fold(result, 1);
    }
  }
  if (!keeps.blocks.empty() || !keeps.items.empty()) KeptTable()[this] = std::move(keeps);
  return result;
}

// The reference points into the table, or to a shared empty list. It must not be held across
// another read or copy into the design, ForgetEditedKeptModules_G or the end of the design, since
// these can remove the entry.
const std::vector<KeptModuleBlock>& GetKeptModuleBlocks_G(const DesignBase& design) {
  static const std::vector<KeptModuleBlock> k_None;
  const auto it = KeptTable().find(&design);
  return it == KeptTable().end() ? k_None : it->second.blocks;
}

const std::vector<KeptPartItems>& GetKeptPartItems_G(const DesignBase& design) {
  static const std::vector<KeptPartItems> k_None;
  const auto it = KeptTable().find(&design);
  return it == KeptTable().end() ? k_None : it->second.items;
}

namespace {
// Whether an edit replaced the part of a kept block: what it writes now is
// not what it wrote right after the read (an instance no longer there counts).
bool IsEdited(const DesignBase& design, const KeptModuleBlock& k) {
  const CDataExchangeContext asStored(kReadMethodProject);
  io::CBlock now(k.module);
  if (k.instance) {
    std::vector<DesignInstanceBase*> instances;
    design.GetDesignInstances(instances);
    // The pointer is looked up among the living instances before it is used, since the instance
    // may have been deleted after the read.
    if (std::find(instances.begin(), instances.end(), k.instance) == instances.end()) return true;
    io::CBlock written;
    if (!k.instance->Write(written, asStored.GetReadMethod()) || !OwnBlock(written)) return true;
    now = *OwnBlock(written);
  } else if (k.module == k_Variables) {
    now = VariablesBlock(design.GetIDesignEditor()->GetLocalVariables(), k.module);
  } else if (k.module == k_IndexedVariables) {
    now = VariablesBlock(design.GetIDesignEditor()->GetIndexedVariables(), k.module);
  } else {
    IBaseModule* m = design.GetModule(k.module);
    // A module that the design no longer has does not count as edited, unlike an instance that is
    // gone.
    if (!m) return false;
    if (!m->WriteData(now, asStored)) return true;
  }
  return !(now == k.written);
}

AString PartLabel(const DesignBase& design, const KeptModuleBlock& k) {
  if (!k.instance) return k.module;
  std::vector<DesignInstanceBase*> instances;
  design.GetDesignInstances(instances);
  // Same lookup before use as in IsEdited: a deleted instance cannot be asked for its name, so its
  // block's name stands in.
  const bool there = std::find(instances.begin(), instances.end(), k.instance) != instances.end();
  return there ? L"instance '" + k.instance->GetName() + L"'" : L"an instance block '" + k.module + L"'";
}
}  // namespace

void ForgetEditedKeptModules_G(const DesignBase& design) {
  const auto it = KeptTable().find(&design);
  if (it == KeptTable().end()) return;
  // Dropping is final: if an undo later brings the part back to its state after the read, the
  // stored block is no longer put back. Kept items are not touched, and the entry goes when both
  // lists are empty.
  std::erase_if(it->second.blocks, [&](const KeptModuleBlock& k) { return IsEdited(design, k); });
  if (it->second.blocks.empty() && it->second.items.empty()) KeptTable().erase(it);
}

// Changes nothing. It has to be called before ForgetEditedKeptModules_G, which removes the very
// blocks it reports.
std::vector<AString> GetEditedKeptModules_G(const DesignBase& design) {
  std::vector<AString> edited;
  for (const KeptModuleBlock& k : GetKeptModuleBlocks_G(design))
    if (IsEdited(design, k)) edited.push_back(PartLabel(design, k));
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
  // The name is checked before anything is changed, so a block without a non-empty text as its
  // name leaves the design and its kept blocks as they were.
  if (!nv || !nv->GetValue().IsString() || !nv->GetValue().GetString(name) || name.empty()) return io::k_BadValue;
  // The paste context is asked just for a paste; a project or copy read takes the stored name as
  // it is.
  if (ctx.GetReadMethod() == kReadMethodPaste && pasteContext) name = pasteContext->GetPastedDesignName(name);
  m_Name = name;
  return ReadModuleItem(block, ctx, pasteContext);
}

bool DependencyValidateAction::ValidateModule(IBaseModule* module, const VariableValues* values,
                                              IProgressMonitor* monitor) {
  // No module means nothing to check, which counts as success; UpdateModule does the same.
  return module ? module->ValidateModule(values, monitor) : true;
}

bool DependencyUpdateAction::UpdateModule(IBaseModule* module, QuorraCommand* cmd) {
  return module ? module->DoUpdate(cmd) : true;
}

bool DependencySynchronizeAction::SynchronizeModule(IBaseModule* module, QuorraCommand* cmd) {
  if (module) module->DoSynchronize(cmd);
  // The result does not depend on what the module did.
  return true;
}

// Asks for the warning when there is at least one solution; a design without a solution manager
// has none.
bool DesignBase::DoSolutionInvalidateWarning() {
  std::vector<const ISolution*> solutions;
  if (m_SolutionMgr) m_SolutionMgr->GetSolutions(solutions);
  return !solutions.empty();
}

bool DesignBase::DoClearUndoWarning() {
  return m_Project && m_Project->GetCommandExecutor().CanUndo();
}
