/*
 * Changes the sweeps of a solve setup through undoable commands, and carries a sweep from one
 * setup to another by way of the clipboard. A DoIt that edits the project looks up its objects,
 * registers them with AddObjectToUndo before it changes them, and files its change records last,
 * so a refused command files none. Insert, delete and paste leave the list edit itself to a
 * virtual function of the derived class. Copy writes a block that names the sweep and its kind,
 * and paste uses those entries to build and fill a new one. Insert and paste own their sweep until
 * the setup has it, which m_Handed marks.
 */
#include "kessel/solvesetup/SweepCommands.h"

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/VariableList.h"
#include "host/plinth/Assert.h"
#include "host/plugframe/SolveSetupCommands.h"
#include "host/plugframe/SolveSetupModule.h"
#include "host/viewkit/Clipboard.h"
#include "kessel/KesselInit.h"
#include "kessel/solvesetup/EMSolveSetup.h"
#include "kessel/solvesetup/SolutionSweep.h"

namespace {

// Gives an empty name both for a null sweep and for a sweep without a setup, so callers can build
// script arguments without checks of their own.
AString SetupNameOf(const CSolutionSweep* sweep) {
  const CSolveSetup* setup = sweep ? sweep->GetSolveSetup() : nullptr;
  return setup ? setup->GetName() : AString();
}

}  // namespace

// ---- base --------------------------------------------------------------------

CSolutionSweepCommandBase::CSolutionSweepCommandBase(IDesignInstance* instance, CSolveSetupModule* module)
    : QuorraCommand(instance ? instance->GetIProject() : nullptr,
                    instance ? instance->GetIDesignEditorInstance() : nullptr,
                    module ? module->GetName() : AString()),
      m_Instance(instance),
      m_Module(module) {}

// The search runs at the time of the call. Insert and paste keep just a name, so they reach
// whichever setup bears it when DoIt runs.
CSolveSetup* CSolutionSweepCommandBase::FindSetup(const AString& name) const {
  return m_Module ? m_Module->GetManager()->GetSetup(name) : nullptr;
}

// The sweep record travels inside the setup record, so one entry under the module's key carries
// both. A null sweep, as rename passes, files the setup record alone.
void CSolutionSweepCommandBase::AddChangeRecords(const CSolveSetup* setup, int setupType, int setupSubType,
                                                 const CSolutionSweep* sweep, int sweepType, int sweepSubType,
                                                 bool sweepNew, bool sweepDeleted) {
  if (!m_Module) return;
  auto info = std::make_unique<CSolveSetupCmdInfo>(setupType, setupSubType);
  if (setup) info->AddEditedElement(setup->GetID());
  if (sweep) {
    auto sweepInfo = std::make_unique<QuorraCommandInfo>(sweepType, sweepSubType);
    // New wins over deleted, and neither flag means edited: insert and paste pass true, false,
    // delete passes false, true, and edit passes false, false.
    if (sweepNew) sweepInfo->AddNewElement(sweep->GetID());
    else if (sweepDeleted) sweepInfo->AddDeletedElement(sweep->GetID());
    else sweepInfo->AddEditedElement(sweep->GetID());
    // Must come before info itself is moved away below.
    info->SetCommandInfoForSweeps(std::move(sweepInfo));
  }
  AddInfo(m_Module->GetDependencyObject()->GetInfoKey(), std::move(info));
}

AString CSolutionSweepCommandBase::LoadUndoText(unsigned id) { return LoadEMString(id); }

// ---- insert ------------------------------------------------------------------

CInsertSolutionSweepCommand::CInsertSolutionSweepCommand(IDesignInstance* instance, CSolveSetupModule* module,
                                                         const AString& setupName, CSolutionSweep* sweep)
    : CSolutionSweepCommandBase(instance, module),
      m_SetupName(setupName),
      m_Sweep(sweep),
      m_UndoText(LoadUndoText(18075)),
      m_ScriptCommand(L"InsertSweep") {}

// m_Sweep still points at the sweep after the handover, for GetSweep and the script arguments, so
// the flag alone tells whether the command has to free it.
CInsertSolutionSweepCommand::~CInsertSolutionSweepCommand() {
  if (!m_Handed) delete m_Sweep;
}

bool CInsertSolutionSweepCommand::DoIt() {
  // Testing m_Handed refuses a second run, which would put the same object into the setup twice.
  if (!m_Sweep || !GetModule() || m_Handed) return false;
  CSolveSetup* setup = FindSetup(m_SetupName);
  if (!setup) return false;
  AddObjectToUndo(setup);
  AddObjectToUndo(m_Sweep);
  if (!InsertSweepIntoSetup()) return false;
  // Set only once the insertion has worked. From here the setup owns the sweep; on the failing
  // returns above the flag stays false and the destructor frees it.
  m_Handed = true;
  // The record takes the sweep's ID as it stands now. Filed before the insertion, it would miss an
  // ID given while inserting.
  AddChangeRecords(setup, 1, 4, m_Sweep, 2, 16, true, false);
  return true;
}

void CInsertSolutionSweepCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(m_SetupName, AString());
  if (m_Sweep) args.emplace_back(*m_Sweep);
}

// ---- edit --------------------------------------------------------------------

CEditSolutionSweepCommand::CEditSolutionSweepCommand(IDesignInstance* instance, CSolveSetupModule* module,
                                                     CSolutionSweep* sweep, CSolutionSweep* newSweep)
    : CSolutionSweepCommandBase(instance, module),
      m_Sweep(sweep),
      m_NewSweep(newSweep),
      m_UndoText(LoadUndoText(18074)),
      m_ScriptCommand(L"EditSweep") {}

CEditSolutionSweepCommand::~CEditSolutionSweepCommand() = default;

bool CEditSolutionSweepCommand::DoIt() {
  if (!m_Sweep || !m_NewSweep) return false;
  AddObjectToUndo(m_Sweep);
  // Asked before Assign, because afterwards both sweeps would hold the same values and the
  // difference would be lost. The answer becomes the type of both records: another sweep type
  // gives 1, merely switching the sweep off gives 2.
  const int r = m_Sweep->RequiresResolve(m_NewSweep.get()) ? 1 : 2;
  // An edit never moves a sweep to another setup, whatever the copy names.
  CSolveSetup* setup = m_Sweep->GetSolveSetup();
  if (!m_Sweep->Assign(m_NewSweep.get())) return false;
  // Assign may bring along the setup of the working copy, so the one remembered above is put back.
  m_Sweep->SetSolveSetup(setup);
  AddChangeRecords(setup, r, 4, m_Sweep, r, 4, false, false);
  return true;
}

void CEditSolutionSweepCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(SetupNameOf(m_Sweep), AString());
  args.emplace_back(m_Sweep ? m_Sweep->GetName() : AString(), AString());
  if (m_NewSweep) args.emplace_back(*m_NewSweep);
}

// ---- rename ------------------------------------------------------------------

CRenameSolutionSweepCommand::CRenameSolutionSweepCommand(IDesignInstance* instance, CSolveSetupModule* module,
                                                         CSolutionSweep* sweep, AString newName)
    : CSolutionSweepCommandBase(instance, module),
      m_Sweep(sweep),
      m_NewName(std::move(newName)),
      m_OldName(sweep ? sweep->GetName() : AString()),
      m_UndoText(LoadUndoText(18073)) {}

CRenameSolutionSweepCommand::~CRenameSolutionSweepCommand() = default;

bool CRenameSolutionSweepCommand::DoIt() {
  if (!m_Sweep) return false;
  if (m_NewName.empty()) {
    SetErrorInfo(kCmdFailure, L"A sweep needs a name.");
    return false;
  }
  // Two sweeps of one name would make scripts and stored blocks address the
  // wrong one.
  auto* setup = dynamic_cast<EMSolveSetupSweepsAccess*>(m_Sweep->GetSolveSetup());
  // A sweep without a setup, or in one that gives no access to sweeps, ends up with a null list
  // here. The clash check then finds no holder and the rename goes ahead.
  CSolutionSweepList* sweeps = setup ? setup->GetSweeps() : nullptr;
  const CSolutionSweep* holder = sweeps ? sweeps->FindSweep(m_NewName) : nullptr;
  // Finding the sweep itself is no clash. FindSweep ignores case, so renaming Sweep1 to SWEEP1
  // finds Sweep1 and passes, while SWEEP2 finds the other sweep and is refused.
  if (holder && holder != m_Sweep) {
    SetErrorInfo(kCmdFailure, AString::Formatted(L"The setup '%s' has a sweep named '%s' already.",
                                                 SetupNameOf(m_Sweep), m_NewName));
    return false;
  }
  AddObjectToUndo(m_Sweep);
  m_Sweep->SetName(m_NewName);
  AddChangeRecords(m_Sweep->GetSolveSetup(), 1, 2, nullptr, 0, 0, false, false);
  return true;
}

void CRenameSolutionSweepCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(SetupNameOf(m_Sweep), AString());
  // Uses the name saved by the constructor, since after DoIt the sweep already bears the new one.
  args.emplace_back(m_OldName, AString());
  args.emplace_back(m_NewName, AString());
}

// ---- delete ------------------------------------------------------------------

CDeleteSolutionSweepCommand::CDeleteSolutionSweepCommand(IDesignInstance* instance, CSolveSetupModule* module,
                                                         CSolutionSweep* sweep)
    : CSolutionSweepCommandBase(instance, module), m_Sweep(sweep), m_UndoText(LoadUndoText(18072)) {}

CDeleteSolutionSweepCommand::~CDeleteSolutionSweepCommand() = default;

bool CDeleteSolutionSweepCommand::DoIt() {
  if (!m_Sweep) return false;
  // Fetched before the removal: a sweep taken out may no longer know its setup, and the record
  // below needs the setup's ID.
  CSolveSetup* setup = m_Sweep->GetSolveSetup();
  AddObjectToUndo(setup);
  AddObjectToUndo(m_Sweep);
  if (!RemoveSweepFromSetup()) return false;
  // The sweep is still read here, so RemoveSweepFromSetup must leave the object alive when it
  // takes it out of the list.
  AddChangeRecords(setup, 1, 4, m_Sweep, 1, 8, false, true);
  return true;
}

void CDeleteSolutionSweepCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  // Without a sweep no arguments are written at all, whereas copy writes two empty names.
  if (!m_Sweep) return;
  args.emplace_back(SetupNameOf(m_Sweep), AString());
  args.emplace_back(m_Sweep->GetName(), AString());
}

// ---- copy --------------------------------------------------------------------

CCopySolutionSweepCommand::CCopySolutionSweepCommand(IDesignInstance* instance, CSolveSetupModule* module,
                                                     CSolutionSweep* sweep)
    : CSolutionSweepCommandBase(instance, module),
      m_Sweep(sweep),
      m_CmdName(L"Copy"),
      m_NameSuffix(L"Sweep"),
      m_UndoText(LoadUndoText(18076)) {
  // A copy touches only the clipboard, so there is nothing to undo and the project does not count
  // as changed.
  SetUndoable(false);
  SetModifiesProject(false);
}

CCopySolutionSweepCommand::~CCopySolutionSweepCommand() = default;

AString CCopySolutionSweepCommand::GetScriptCommand() const {
  return AString::Formatted(L"%s%s", m_CmdName, m_NameSuffix);
}

AString CCopySolutionSweepCommand::GetSetupName() const { return SetupNameOf(m_Sweep); }
AString CCopySolutionSweepCommand::GetSweepName() const { return m_Sweep ? m_Sweep->GetName() : AString(); }

bool CCopySolutionSweepCommand::DoIt() {
  if (!QUO_ASSERT_TEXT(m_Sweep, "m_pSweep")) return false;
  // Looked up in the module by name rather than taken from the sweep, so a sweep whose setup the
  // module does not know fails before the clipboard is touched.
  const CSolveSetup* setup = FindSetup(GetSetupName());
  if (!setup) return false;
  CSolveSetupClipboard names(false);
  io::CBlock clip(names.GetTopLevelBlockName());
  const auto* em = dynamic_cast<const EMSolveSetup*>(setup);
  // A setup that is no EMSolveSetup is written with type 0.
  clip << io::CBlock_named_value(names.GetSolveSetupTypeName(), io::CBlock_value(em ? em->GetSolveSetupType() : 0));
  clip << io::CBlock_named_value(names.GetSolveSetupName(), io::CBlock_value(setup->GetName()));
  clip << io::CBlock_named_value(L"SweepName", io::CBlock_value(m_Sweep->GetName()));
  clip << io::CBlock_named_value(L"IsFrequencyType", io::CBlock_value(m_Sweep->IsFrequencyType()));
  // The block bears the sweep's name, the same text as the SweepName entry. Paste reads that entry
  // first and finds the block by it, so the two must stay equal.
  io::CBlock sweepBlock(m_Sweep->GetName());
  m_Sweep->DoDataExchange(sweepBlock, false);
  // Must run before the block is moved into clip, or the additions would be lost.
  CopyDependentObjs(m_Sweep, sweepBlock);
  clip << std::move(sweepBlock);
  CQuorraClipboard::WriteToWinClipboard(clip, true);
  return true;
}

void CCopySolutionSweepCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(GetSetupName(), AString());
  args.emplace_back(GetSweepName(), AString());
}

// ---- paste -------------------------------------------------------------------

CPasteSolutionSweepCommand::CPasteSolutionSweepCommand(IDesignInstance* instance, CSolveSetupModule* module,
                                                       const AString& setupName)
    : CSolutionSweepCommandBase(instance, module),
      m_CmdName(L"Paste"),
      m_NameSuffix(L"Sweep"),
      m_UndoText(LoadUndoText(18077)),
      m_SetupName(setupName) {}

CPasteSolutionSweepCommand::~CPasteSolutionSweepCommand() = default;

AString CPasteSolutionSweepCommand::GetScriptCommand() const {
  // The suffix comes from a virtual function, so a derived command can change the end of the
  // script name.
  return AString::Formatted(L"%s%s", m_CmdName, CmdNameSuffix());
}

void CPasteSolutionSweepCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(m_SetupName, AString());
}

AString CPasteSolutionSweepCommand::GetNewSweepName() const {
  // Works before and after the handover, as GetSweepToPaste falls back on m_Pasted once m_Sweep
  // has been released.
  const CSolutionSweep* s = GetSweepToPaste();
  return s ? s->GetName() : AString();
}

void CPasteSolutionSweepCommand::CopyFrom(const CSolutionSweep* from, CSolutionSweep* to) {
  if (from && to) to->CopyFrom(from);
}

// m_Sweep is replaced only when the whole sweep has been read. A failing read returns null and
// leaves a sweep from an earlier call in place.
CSolutionSweep* CPasteSolutionSweepCommand::GetSweepFromClipboard() {
  // Values on the clipboard may name the design's variables.
  VariableNameSpace names(1, 1, 0);
  DesignBase* design = GetModule() ? GetModule()->GetDesign() : nullptr;
  if (design) design->SetupVariableNameSpace(names, GetModule()->AllowUseOfDatasetsInExpressions());

  io::CBlock clip;
  if (!CQuorraClipboard::ReadFromWinClipboardData(clip)) return nullptr;
  CSolveSetupClipboard clipNames(false);
  AString setupName, sweepName;
  // Stays false when the clipboard has no such entry, which asks the product for its plain kind of
  // sweep.
  bool frequency = false;
  io::DoDataExchange(clip, true, clipNames.GetSolveSetupName(), setupName);
  io::DoDataExchange(clip, true, L"IsFrequencyType", frequency);
  io::DoDataExchange(clip, true, L"SweepName", sweepName);
  if (sweepName.empty()) return nullptr;

  // The block is read into the scratch sweep, and the virtual CopyFrom then decides what reaches
  // the sweep to paste.
  std::unique_ptr<CSolutionSweep> scratch(CreateSweep(frequency));
  std::unique_ptr<CSolutionSweep> sweep(CreateSweep(frequency));
  if (!scratch || !sweep) return nullptr;
  // A clipboard without the sweep's block, or with a damaged one, pastes nothing.
  io::CBlock* sub = clip.FindBlockForEdit(sweepName);
  // Only a negative result counts as damage.
  if (!sub || scratch->DoDataExchange(*sub, true) < 0) return nullptr;
  scratch->SetName(sweepName);
  CopyFrom(scratch.get(), sweep.get());
  scratch.reset();
  // Set before GetDependentObjs, so that hook can reach the new sweep through GetSweepToPaste.
  m_Sweep = std::move(sweep);
  GetDependentObjs(*sub);
  return m_Sweep.get();
}

bool CPasteSolutionSweepCommand::DoIt() {
  if (!GetModule() || m_Handed) return false;
  auto* setup = dynamic_cast<EMSolveSetupSweepsAccess*>(FindSetup(m_SetupName));
  CSolutionSweepList* sweeps = setup ? setup->GetSweeps() : nullptr;
  if (!sweeps) return false;
  AddObjectToUndo(setup);
  CSolutionSweep* sweep = GetSweepFromClipboard();
  if (!sweep) return false;
  AddObjectToUndo(sweep);
  // Must happen before the sweep joins the list, where its own name would count as taken.
  sweep->SetName(sweeps->GetUniqueName(sweep->GetName(), kUniqueIndexWhenTaken));
  // On false m_Sweep still owns the sweep and will free it, so AddSweepToSetup must not have kept
  // it.
  if (!AddSweepToSetup(setup, sweep)) return false;
  // Gives up ownership without freeing; m_Pasted keeps the sweep reachable for GetNewSweepName.
  m_Pasted = m_Sweep.release();
  m_Handed = true;
  AddChangeRecords(setup, 1, 4, sweep, 1, 16, true, false);
  return true;
}
