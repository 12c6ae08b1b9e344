/*
 * Supplies the behaviour shared by designs derived from EMDesignBase: finding sibling factories,
 * reading and writing a design, pasting geometry, switching the editor mode and answering Paravex
 * options. The work is passed on to the modeler, the design data manager, the solution manager and
 * the modules, which are fetched when needed and may be absent. Reading and writing handle design
 * data, then modules, then solutions, with modules handled under a variable name space held by a
 * local object. The 2D/3D paste commands go through one helper that collects the kernel's undo
 * records. Several base versions only assert and answer a fallback.
 */
#include "kessel/design/EMDesignBase.h"

#include <exception>

#include "geomkernel/UndoManager.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/KeptModuleBlocks.h"
#include "host/appframe/Modeler.h"
#include "host/appframe/Project.h"
#include "host/kernel/GeometryManager.h"
#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Value.h"
#include "host/postplinth/ReportManager.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/QuorraCommand.h"
#include "host/viewkit/ScriptArgInfo.h"
#include "kessel/KesselInit.h"
#include "kessel/boundary/BoundaryModule.h"
#include "kessel/design/EMDefaults.h"
#include "kessel/design/EMParvSetupData.h"
#include "kessel/export/GDSIIGeometry3DExporter.h"
#include "kessel/model/Create2DDesignParameters.h"
#include "kessel/model/OnSectionPartsCmd.h"
#include "kessel/model/SweepAlongVectorCmd.h"
#include "kessel/solution/SolutionModule.h"
#include "kessel/solvesetup/EMSolveSetup.h"
#include "host/plugframe/SolveSetupModule.h"

// The sibling components' interface identifiers, shared with the libraries
// that implement them.
const GUID IID_IFieldsPostFactory = {0x6b1f1c20, 0x5d2e, 0x4a61, {0x9b, 0x3e, 0x10, 0x2f, 0x44, 0x7a, 0x01, 0xf1}};
const GUID IID_IMeshSetupFactory = {0x6b1f1c21, 0x5d2e, 0x4a61, {0x9b, 0x3e, 0x10, 0x2f, 0x44, 0x7a, 0x01, 0xf2}};
const GUID IID_IRadFieldFactory = {0x6b1f1c22, 0x5d2e, 0x4a61, {0x9b, 0x3e, 0x10, 0x2f, 0x44, 0x7a, 0x01, 0xf3}};

namespace {

// Class-wide: one per process, never released.
IFieldsPostFactory* m_IFieldsReporterFactory = nullptr;
IMeshSetupFactory* m_IMeshSetupFactory = nullptr;
IRadFieldFactory* m_IRadFieldFactory = nullptr;

// Only a successful lookup is cached, so a missing sibling is looked up again on the next call.
// The factory is initialised once, with the desktop of the call that found it; later calls return
// the cached pointer and ignore their desktop argument.
template <class T>
T* LookUpSibling(T*& cached, const wchar_t* name, const GUID& iid, IDesktop* desktop, bool reportMissing) {
  if (cached) return cached;
  // The cast gives null for an object that is not a T, which is then treated like a sibling that
  // was not found.
  cached = dynamic_cast<T*>(DoGetDllFactoryInterface(AString(name), iid, desktop));
  if (!cached && reportMissing) {
    // Each instantiation of the template has its own flag, so silencing the report for one factory
    // type does not silence it for another.
    static bool s_Silenced = false;
    ProcessAssertFailure_G("EMDesignBase", __LINE__, "m_IFieldsReporterFactory", &s_Silenced);
  }
  if (cached) cached->InitializeFactory(desktop);
  return cached;
}

// Sets up the design's variable name space for as long as it lives.
struct DesignNameSpace {
  VariableNameSpace ns{1, 1, 0};
  // Hold it as a named local: an unnamed temporary would be destroyed at the end of its own
  // statement, before the code that needs the name space runs.
  DesignNameSpace(const DesignBase& d, bool datasetsAllowed) { d.SetupVariableNameSpace(ns, datasetsAllowed); }
};

// The design name goes into the message itself and the text is its argument 0. The global
// desktop's message manager is used only when the application has none.
void PostDesignWarning(const AString& designName, const AString& text) {
  QuorraMessage msg(QuorraMessage::k_Warning, 0, 24464, 0, 6, designName, AString(), false);
  msg.AddArg(text, 0);
  if (QuorraMessageManager* mm = GetAppMessageManager())
    mm->PostQuorraMessage(msg);
  else
    GetGlobalIDesktop()->GetMessageManager()->PostQuorraMessage(msg);
}

}  // namespace

// The request is dropped without notice when the design has no fields post-processor.
void IEMDesign::ForwardToFieldsPostProcessor(int request, long id, const AString& text) {
  if (IFieldsPostProcessor* p = GetFieldsPostProcessor()) p->ForwardRequest(request, id, text);
}

// Fallback for designs that do not override this: reaching it raises an assertion, and the caller
// still gets 8.
int IGeometry3DEMDesign::GetAcisVersionOfPreAcis14LegacyProjects() const {
  QUO_ASSERT_TEXT(false, "0");
  return 8;
}

bool IGeometry3DEMDesign::ExportGDSII(IGeometryManager*, IDesignMgr*, const LongFileName&) {
  QUO_ASSERT_TEXT(false, "0");
  return false;
}

bool EMDesignBase::ExportGDSII(IGeometryManager* geometry, IDesignMgr* designs, const LongFileName& file) {
  // Declared before the exporter, so the factory's module state is still in force when the
  // exporter is destroyed.
  CFactoryModuleStateScope state(GetFactory());
  GDSIIGeometry3DExporter exporter(geometry, designs, file);
  return exporter.Run();
}

EMDesignBase::EMDesignBase(FactoryBase* factory, IProject* project, const AString& name)
    : DesignBase(factory, project, name) {}

// The bases are named one by one because a copy constructor default-constructs any base that its
// initialiser list leaves out.
EMDesignBase::EMDesignBase(const EMDesignBase& other)
    : IDesign(other), IEMDesign(other), ILinkedDesign(other), IGeometry3DEMDesign(other),
      IFieldsPostEMDesign(other), DesignBase(other), EMOutputVariableHelper(other) {
  CopyEMMembers(other);
}

EMDesignBase& EMDesignBase::operator=(const EMDesignBase& other) {
  // The guard matters: CopyEMMembers clears mSolutionModule before reading the other design's, so
  // assigning a design to itself would lose the module as well as the deferred command and the
  // cached report objects.
  if (this != &other) {
    // The base part goes first, since CopyEMMembers then looks up a module by name in this design.
    DesignBase::operator=(other);
    CopyEMMembers(other);
  }
  return *this;
}

void EMDesignBase::CopyEMMembers(const EMDesignBase& other) {
  m_PostProcessing = other.m_PostProcessing;
  m_CachingLocks = other.m_CachingLocks;
  m_EnableUpdateReports = other.m_EnableUpdateReports;
  m_EvaluatingExpressionCache = other.m_EvaluatingExpressionCache;
  // The original's module and deferred command belong to the original (its
  // module list, its project's history): the copy keeps its own module of
  // the same name, if it has one, and defers nothing.
  mSolutionModule = nullptr;
  // GetModule searches this design, not the other one. The pointer stays null when there is no
  // module of that name or it is not a CSolutionModule.
  if (other.mSolutionModule)
    mSolutionModule = dynamic_cast<CSolutionModule*>(GetModule(other.mSolutionModule->GetModuleName()));
  m_DeferredCommand = nullptr;
  m_DeferredLife.reset();
  // The cached report objects read the design's own lists and manager.
  m_Extractors.clear();
  m_OwnOutputVariables.reset();
  m_OwnOutputVariablesOwner.reset();
}

EMDesignBase::~EMDesignBase() = default;

// The result is untyped, so the caller must cast it back to exactly the interface that belongs to
// the id. The inner casts select that interface's own subobject, whose address may differ from
// that of the design.
void* EMDesignBase::GetInterface(int id) {
  switch (id) {
    case k_IEMDesignID: return static_cast<void*>(static_cast<IEMDesign*>(this));
    case k_IGeometry3DEMDesignID: return static_cast<void*>(static_cast<IGeometry3DEMDesign*>(this));
    case k_IFieldsPostEMDesignID: return static_cast<void*>(static_cast<IFieldsPostEMDesign*>(this));
    default: return DesignBase::GetInterface(id);
  }
}

// Of the three factories only this one reports a failed lookup; for the other two a null answer is
// passed on quietly.
IFieldsPostFactory* EMDesignBase::GetIFieldsReporterFactory(IDesktop* desktop) {
  return LookUpSibling(m_IFieldsReporterFactory, L"fieldspostprocessor", IID_IFieldsPostFactory, desktop, true);
}

IMeshSetupFactory* EMDesignBase::GetIMeshSetupFactory(IDesktop* desktop) {
  return LookUpSibling(m_IMeshSetupFactory, L"meshsetup", IID_IMeshSetupFactory, desktop, false);
}

IRadFieldFactory* EMDesignBase::GetIRadFieldFactory(IDesktop* desktop) {
  return LookUpSibling(m_IRadFieldFactory, L"radfield", IID_IRadFieldFactory, desktop, false);
}

// Only forgets the pointers and releases nothing. The next getter call looks the sibling up and
// initialises it again, with the desktop passed to that call.
void EMDesignBase::ResetSiblingFactories() {
  m_IFieldsReporterFactory = nullptr;
  m_IMeshSetupFactory = nullptr;
  m_IRadFieldFactory = nullptr;
}

// Appends to the list without clearing it. The first argument plays no part, so the names are
// those of all solutions the manager lists.
void EMDesignBase::GetLinkableSolutions(const AString&, std::vector<AString>& names) const {
  ISolutionMgr* mgr = GetISolutionMgr();
  if (!mgr) return;
  std::vector<const ISolution*> solutions;
  mgr->GetSolutions(solutions);
  for (const ISolution* s : solutions) names.push_back(s->GetName());
}

bool EMDesignBase::IsSolutionPointSetDefinitionValid(ISolutionMgr* mgr, ISolutionPointSet* set) const {
  return mgr && mgr->IsSolutionPointSetValid(set);
}

const IGeometryManagerInstance* EMDesignBase::GetGeometryManagerInstance(IDesignInstance* instance) {
  I3DModeler* modeler = GetModeler();
  IGeometryManager* geometry = modeler ? modeler->GetGeometryManager() : nullptr;
  if (!instance || !geometry) return nullptr;
  // The instance's variable values select the geometry: they are handed to the geometry manager,
  // which answers its own instance for them.
  VariableValues values;
  instance->GetInstanceVariableValues(values, true);
  return geometry->GetGeometryManagerInstance(&values);
}

IFieldEngineManager* EMDesignBase::GetFieldEngineManager() {
  IEngineManager* em = GetIEngineManager();
  // GetInterface answers an untyped pointer, so this cast holds only if the engine manager returns
  // exactly an IFieldEngineManager pointer for this id.
  return em ? static_cast<IFieldEngineManager*>(em->GetInterface(k_IFieldEngineManagerID)) : nullptr;
}

// Asserts and leaves the value untouched; a design that is asked for this frequency has to
// override it.
void EMDesignBase::GetDefaultFrequencyForRefinement(Value&) { QUO_ASSERT_TEXT(false, "!\"Need Implementation\""); }

// Modules that do not implement IKessel are passed over, so a module must implement it to hear of
// changed ids.
void EMDesignBase::OnGeometryIDsChanged(CGeometryIDChangeContext* context, QuorraCommand* cmd) {
  std::vector<IBaseModule*> modules;
  GetModules(modules);
  for (IBaseModule* m : modules)
    if (IKessel* k = dynamic_cast<IKessel*>(m)) k->OnGeometryIDsChanged(context, cmd);
}

void EMDesignBase::GetExtraArgumentForDuplicate(ScriptArgInfo& out) const {
  CEMOptionsData options;
  // The cast is needed because GetEMDefaults cannot be called on a const design.
  EMDefaults* defaults = const_cast<EMDesignBase*>(this)->GetEMDefaults(nullptr);
  // The paste option doubles as the initial answer for Duplicate: with it on, the block carries
  // DuplicateAssignments true; with it off, or without defaults, false.
  options.SetDuplicateAssignments(defaults && defaults->GetPasteAssignmentsWithGeometry());
  out = ScriptArgInfo(options);
}

// Without a design data manager the answer is false and the result argument is left as it was.
bool EMDesignBase::IsVolumeIntersectionConsideredValid(long& result, long body1, long body2) const {
  const CDesignDataMgr* data = GetDesignDataMgr();
  return data && data->IsVolumeIntersectionConsideredValid(result, body1, body2);
}

const IMeshSetupManager* EMDesignBase::GetMeshSetupManager() const {
  // Products with a mesh-setup module answer its manager themselves.
  return nullptr;
}

void EMDesignBase::OnVisualizationSettingsChange() {
  // The boundary display caches hold geometry drawn with the old settings.
  if (CBoundaryModule* boundaries = GetBoundaryModule()) boundaries->ClearVisCache();
}


AString EMDesignBase::GetPartnerProductName(const AString& partner) const {
  FactoryBase* f = GetFactory();
  return f ? f->GetProductNameForPartner(partner) : AString();
}

ILinkedDataManager* EMDesignBase::GetLinkedDataMgr() {
  QUO_ASSERT_TEXT(false, "0");
  return nullptr;
}

// ---- persistence ------------------------------------------------------------

bool EMDesignBase::WriteItem(io::CBlock& block, bool notifyEditor, const CDataExchangeContext& ctx) const {
  DesignNameSpace scope(*this, AllowUseOfDatasetsInDesignProperties());
  // Only a project save records the editor's mode; other write methods leave the flag alone.
  // NeedToWarnLossOfSolution later compares it with the current state.
  if (ctx.GetReadMethod() == kReadMethodProject) m_PostProcessing = IsEditorAtPostProcessingMode();
  CDesignDataMgr* data = const_cast<EMDesignBase*>(this)->GetDesignDataMgrForEdit();
  // This return and the one after WriteModuleItem come before caching is disabled, so neither can
  // leave the lock count raised.
  if (data && !data->WriteData(block)) return false;
  if (notifyEditor) GetIDesignEditor()->OnBeforeWrite();
  if (!WriteModuleItem(block, ctx)) return false;
  // Raises a count that must be lowered again. The catch below swallows any exception from the
  // solution write, so the second call is reached on that path too.
  DisableAllAsolFileCaching(true);
  bool written = true;
  try {
    if (BaseSolutionManager* mgr = GetSolutionManager()) {
      io::CBlock sub(L"SolutionManager");
      // The sub-block is attached only when WriteModule answers true. ReadItem accepts a design
      // without it and then skips the solution step.
      if (mgr->WriteModule(sub, ctx.GetReadMethod())) block << std::move(sub);
    }
  } catch (...) {
    // Every solution would be lost without a word: the save fails instead.
    written = false;
  }
  DisableAllAsolFileCaching(false);
  return written;
}

// Answers k_BadValue when the design cannot be used, or a code such as 1 when it was read with
// something left out. The order is fixed: name, data needed before the modules, modules, remaining
// data, then solutions. A module failure is reported and survived, whereas a failing solution
// manager fails the whole read.
io::ReadError EMDesignBase::ReadItem(const io::CBlock& block, const CDataExchangeContext& ctx,
                                     IDesignManagerPasteContext* pasteContext) {
  AString name;
  const io::CBlock_named_value* nv = block.FindNamedValue(L"Name");
  // A missing, non-text or empty name rejects the block before anything in the design has changed.
  if (!nv || !nv->GetValue().IsString() || !nv->GetValue().GetString(name) || name.empty()) return io::k_BadValue;
  if (ctx.GetReadMethod() == kReadMethodPaste) {
    // The paste context may give the pasted design another name. Without a context the assertion
    // fires and the stored name is used.
    if (QUO_ASSERT_TEXT(pasteContext, "pasteContext")) name = pasteContext->GetPastedDesignName(name);
  }
  SetName(name);
  CDesignDataMgr* data = GetDesignDataMgrForEdit();
  // Strict on purpose of the test: any answer but k_Read stops here, k_Missing included, whereas
  // after the modules only k_BadValue does.
  if (data && data->ReadBeforeModules(block) != io::k_Read) return io::k_BadValue;
  // Declared outside the braces because it is judged only at the end. The braces end the name
  // space before ReadAfterModules runs.
  io::ReadError modules;
  {
    DesignNameSpace scope(*this, AllowUseOfDatasetsInDesignProperties());
    modules = ReadModuleItem(block, ctx, pasteContext);
  }
  io::ReadError result = data ? data->ReadAfterModules(block) : io::k_Read;
  if (result == io::k_BadValue) return io::k_BadValue;
  SetupEMDisplayItemsDlg();
  if (const io::CBlock* sub = block.FindBlock(L"SolutionManager")) {
    BaseSolutionManager* mgr = GetSolutionManager();
    if (!mgr) return io::k_BadValue;
    bool recover = BaseSolutionManager::CanRecoverSolutions();
    io::ReadError r = mgr->ReadModule(*sub, recover, ctx.GetReadMethod());
    // 0 and 1 both count as usable; any other code ends the read with k_BadValue.
    if (r != 0 && r != 1) return io::k_BadValue;
    result = r;
    // With the solutions read, the modeler's editor and m_PostProcessing are brought in line with
    // what IsPostProcessingMode now answers.
    if (IsPostProcessingMode()) SetPostProcessingMode();
  }
  if (modules < 0) {
    // The rest of the design is good: keep it, but say that a part is not,
    // and answer "read with something left out".
    PostDesignWarning(name, L"Part of the design could not be read and keeps its former state (error " +
                                AString(modules) + L").");
    // Only a plain k_Read is changed, so a code that already says something was left out is kept.
    // For example, failed modules with result 0 give 1.
    if (result == io::k_Read) result = 1;
  } else if (modules == 1) {
    // A module read with something left out, or a block kept as it was read.
    for (const KeptModuleBlock& k : GetKeptModuleBlocks_G(*this)) {
      // One warning per problem: a block with two problems posts two. A block with none listed
      // still gets one below, with its reason if there is one.
      for (const AString& problem : k.problems)
        PostDesignWarning(
            name, L"Block '" + k.module + L"' could not be read whole: " + problem + L". It is kept as it was read.");
      if (k.problems.empty())
        PostDesignWarning(name, L"Block '" + k.module + L"' could not be read" +
                                    (k.why.empty() ? AString(L".") : L": " + k.why) + L" It is kept as it was read.");
    }
    if (result == io::k_Read) result = 1;
  }
  return result;
}

// This overload, which gets a read method instead of an exchange context, is not supported here:
// it asserts and reports a bad value.
io::ReadError EMDesignBase::ReadItem(const io::CBlock&, ReadMethod, IDesignManagerPasteContext*) {
  QUO_ASSERT_TEXT(false, "0");
  return io::k_BadValue;
}

bool EMDesignBase::WriteItem(io::CBlock&, bool, ReadMethod) const {
  QUO_ASSERT_TEXT(false, "0");
  return false;
}

// Writes only the items the modeler collects; module data and solutions are not part of the block.
// PasteDesign is the counterpart that reads it.
bool EMDesignBase::CopyDesign(io::CBlock& block) {
  I3DModeler* modeler = GetModeler();
  if (!QUO_ASSERT_TEXT(modeler, "GetModeler()")) return false;
  ModelerItemList items;
  modeler->CollectItems(items);
  modeler->WriteItems(items, block);
  return true;
}

bool EMDesignBase::PasteDesign(const io::CBlock& block) {
  // The false means that datasets are not allowed in the name space while the items are pasted.
  DesignNameSpace scope(*this, false);
  I3DModeler* modeler = GetModeler();
  if (!QUO_ASSERT_TEXT(modeler, "GetModeler()")) return false;
  return modeler->PasteItems(block);
}

namespace {

// Puts the geometry manager's previous undo manager back on every exit, so
// that a throwing command cannot leave the kernel recording into an adapter
// that is gone.
class UndoManagerScope {
public:
  // Installing the adapter returns the manager it displaces, which is kept for the destructor.
  // With a null geometry manager both ends do nothing.
  UndoManagerScope(IGeometryManager* geometry, IUndoManager* adapter)
      : m_Geometry(geometry), m_Previous(geometry ? geometry->SetUndoManager(adapter) : nullptr) {}
  ~UndoManagerScope() {
    if (m_Geometry) m_Geometry->SetUndoManager(m_Previous);
  }
  // A copy would run the destructor's restore a second time, possibly after another manager had
  // been installed.
  UndoManagerScope(const UndoManagerScope&) = delete;
  UndoManagerScope& operator=(const UndoManagerScope&) = delete;

private:
  IGeometryManager* m_Geometry;
  IUndoManager* m_Previous;
};

}  // namespace

// Runs the command with the kernel's undo recording directed into it. Without a geometry manager
// the command still runs, but nothing is redirected.
bool EMDesignBase::ExecWithKernelUndo(std::unique_ptr<QuorraCommand> cmd) {
  IGeometryManagerOwner* owner = GetGeometryManagerOwner();
  IGeometryManager* geometry = owner ? owner->GetGeometryManager() : nullptr;
  // The kernel's undo records of the command's edits go into the command.
  CUndoManager adapter;
  // The raw pointer is taken before the command is moved away below; the move hands over ownership
  // but does not change the object's address.
  adapter.SetCommand(cmd.get());
  // Must come after the adapter: locals are destroyed in reverse order, so the previous manager is
  // back in place before the adapter goes.
  UndoManagerScope scope(geometry, &adapter);
  return ExecCommand(std::move(cmd));
}

// Pastes the flat items first, then sweeps them. The paste runs before the helper redirects undo
// recording, so only the sweep's kernel records go into the command through it.
bool EMDesignBase::Paste2DXYDesignDataInto3D(IDesignInstance* instance, const io::CBlock& block, const Value& sweep) {
  DesignNameSpace scope(*this, false);
  // A block the modeler cannot paste leaves the design as it was: nothing to sweep.
  if (!PasteDesign(block)) return false;
  return ExecWithKernelUndo(std::make_unique<CSweepAlongVectorCmd>(sweep, instance));
}

// Three steps that each depend on the one before: paste the solids, section them, then set the 2D
// geometry mode for the target plane. A failure returns false before that mode is touched.
bool EMDesignBase::Paste3DDesignDataInto2D(IDesignInstance* instance, const io::CBlock& block,
                                           const CCreate2DDesignParameters& params, const IGeometryManager* source) {
  DesignNameSpace scope(*this, false);
  if (!PasteDesign(block)) return false;
  if (!ExecWithKernelUndo(std::make_unique<COnSectionPartsCmd>(params, source, instance))) return false;
  SetGeometryModeIn2DDesign(instance, params.GetTargetDesignPlane());
  return true;
}

// Text that cannot be unpacked, a missing modeler and a refused paste all give kCmdPasteFailed, so
// the caller cannot tell them apart.
QuorraCommandError EMDesignBase::Paste(const AString& packed) {
  DesignNameSpace scope(*this, false);
  io::CBlock block;
  if (io::CBlock::Unpack(packed, block) != io::k_Read) return kCmdPasteFailed;
  I3DModeler* modeler = GetModeler();
  return modeler && modeler->PasteItems(block) ? kCmdSuccess : kCmdPasteFailed;
}

bool EMDesignBase::IsEditorAtPostProcessingMode() const {
  I3DModeler* modeler = GetModeler();
  if (!QUO_ASSERT_TEXT(modeler, "0")) return false;
  return modeler->GetEditorMode() == I3DModeler::k_PostProcessingMode;
}

// The flag is set even without a modeler, so it records the intended mode and not necessarily the
// editor's.
void EMDesignBase::SetPostProcessingMode() {
  if (I3DModeler* modeler = GetModeler()) modeler->SetEditorMode(I3DModeler::k_PostProcessingMode);
  m_PostProcessing = true;
}

// Does not always end in modelling mode: while IsPostProcessingMode holds, the editor is put into
// post-processing instead.
void EMDesignBase::SetEditMode() {
  I3DModeler* modeler = GetModeler();
  if (!modeler) return;
  int before = modeler->GetEditorMode();
  if (IsPostProcessingMode())
    SetPostProcessingMode();
  else
    modeler->SetEditorMode(I3DModeler::k_ModellingMode);
  // Compares the mode read back from the modeler, so the user interface is refreshed only after a
  // real change, and then only for the active instance.
  if (modeler->GetEditorMode() == before) return;
  IDesktop* desktop = GetIDesktop();
  std::vector<IDesignInstance*> instances;
  GetInstances(instances);
  for (IDesignInstance* inst : instances)
    if (inst && inst == desktop->GetActiveDesignInstance()) desktop->RefreshUserInterface(inst);
}

// True when the design was in post-processing mode at the last recorded point but
// IsPostProcessingMode no longer holds.
bool EMDesignBase::NeedToWarnLossOfSolution() const { return !IsPostProcessingMode() && m_PostProcessing; }

// ---- small operations -------------------------------------------------------

const CDesignDataMgr* EMDesignBase::GetDesignDataMgr() const {
  // Shares the lookup with the editing accessor, so both answer the same object; this one only
  // adds const.
  return const_cast<EMDesignBase*>(this)->GetDesignDataMgrForEdit();
}

void EMDesignBase::DisableAllAsolFileCaching(bool disable) const {
  if (disable) {
    // A count and not a flag, so calls can nest: disable, disable, enable leaves it at 1.
    ++m_CachingLocks;
    return;
  }
  // An enable without a matching disable asserts and leaves the count at 0, so it never turns
  // negative and upsets later pairs.
  if (!QUO_ASSERT_TEXT(m_CachingLocks > 0, "DisablingAllAsolFileCaching()")) return;
  --m_CachingLocks;
}

// Hands back the former value so that a caller can restore it afterwards, which keeps nested use
// correct.
bool EMDesignBase::SetEvaluatingExpressionCache(bool evaluating) {
  bool previous = m_EvaluatingExpressionCache;
  m_EvaluatingExpressionCache = evaluating;
  return previous;
}

void EMDesignBase::InitSolutionFileManager() {
  if (ISolutionMgr* mgr = GetISolutionMgr()) mgr->InitSolutionFileManager();
}

void EMDesignBase::OnDeselectAll() const {
  std::vector<IBaseModule*> modules;
  GetModules(modules);
  for (IBaseModule* m : modules) m->DeselectAll();
}

// A name that splits into module and server parts is offered to the modules with that name. If
// none of them has the server, or the name does not split, the base class gets the full, unsplit
// name.
IPropServer* EMDesignBase::GetIPropServer(const AString& name) {
  AString moduleName, serverName;
  if (BaseModule::UnformatPropServerName(name, moduleName, serverName)) {
    std::vector<IBaseModule*> modules;
    GetModules(modules);
    for (IBaseModule* m : modules)
      if (m->GetModuleName() == moduleName)
        if (IPropServer* s = m->GetIPropServer(serverName)) return s;
  }
  return DesignBase::GetIPropServer(name);
}

// Appends without clearing the list. Null instances are skipped, so the keys may be fewer than the
// instances.
void EMDesignBase::ListInstanceKeys(std::vector<AString>& keys) const {
  std::vector<IDesignInstance*> instances;
  GetInstances(instances);
  for (IDesignInstance* i : instances)
    if (i) keys.push_back(i->GetCurrentVariationKey());
}

std::unique_ptr<CPropertyPage> EMDesignBase::CustomizeParavexSetup(IParavexSetup* setup) {
  CFactoryModuleStateScope state(GetFactory());
  auto page = CEMParvSetupPage::CreateObject();
  page->Init(GetIDesktop(), setup);
  return page;
}

std::unique_ptr<IProdParvSetupData> EMDesignBase::CreateProdParvSetupData() {
  I3DModeler* modeler = GetModeler();
  if (!QUO_ASSERT_TEXT(modeler, "0")) return nullptr;
  auto data = std::make_unique<CEMParvSetupData>(modeler->GetGeometryManager());
  EMDefaults* defaults = GetEMDefaults(nullptr);
  // The option can only switch saving on. When it is off or there are no defaults, the new object
  // keeps its own initial setting.
  if (defaults && defaults->GetSaveParavexFields()) data->SetSaveFields(true);
  return data;
}

int EMDesignBase::GetParavexOptions(const AString& experiment) const {
  // Bit 0x20 is added for every experiment and 0x40 only when fields are to be saved: a base value
  // of 0x01 becomes 0x21, or 0x61 with saving on.
  int options = DesignBase::GetParavexOptions(experiment) | 0x20;
  EMDefaults* defaults = const_cast<EMDesignBase*>(this)->GetEMDefaults(nullptr);
  if (defaults && defaults->GetSaveParavexFields()) options |= 0x40;
  return options;
}
