/*
 * Renames a design as an undoable command and starts the analysis of a solve setup found by name.
 * RenameDesignInstanceCmd adds a CRenameDelta only when the name changes, and the delta carries
 * out the rename as well as its undo and redo. DesignInstanceComBase works apart from this and
 * turns the outcome of SimulateSingleNominalSetup into a return code.
 */
#include "host/appframe/DesignInstanceCommands.h"

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignManager.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/ComReturn.h"

namespace {

// Renames the design and its instances that carry its name; undo and redo
// swap the names back and forth.
class CRenameDelta : public QuorraDeltaState {
public:
  // Building the delta already performs the rename, so DoIt needs no further step.
  CRenameDelta(DesignBase* design, AString from, AString to) : m_Design(design), m_From(std::move(from)), m_To(std::move(to)) {
    Apply(m_From, m_To);
  }
  bool UndoIt() override {
    QuorraDeltaState::UndoIt();
    Apply(m_To, m_From);
    return true;
  }
  bool RedoIt() override {
    QuorraDeltaState::RedoIt();
    Apply(m_From, m_To);
    return true;
  }

private:
  void Apply(const AString& from, const AString& to) {
    std::vector<DesignInstanceBase*> instances;
    m_Design->GetDesignInstances(instances);
    // Instances are matched by the name being replaced, so one with a different name keeps it.
    for (DesignInstanceBase* i : instances)
      if (i->GetName() == from) i->SetName(to);
    m_Design->SetName(to);
  }
  DesignBase* m_Design;
  AString m_From, m_To;
};

}  // namespace

RenameDesignInstanceCmd::RenameDesignInstanceCmd(IProject* project, DesignInstanceBase* instance, const AString& newName)
    : QuorraCommand(project, instance ? instance->GetIDesignEditorInstance() : nullptr),
      m_Instance(instance),
      m_NewName(newName) {
  // Taken at construction, because after DoIt the design answers with the new name while the
  // script arguments still need the old one.
  if (DesignBase* d = instance ? instance->GetDesignBase() : nullptr) m_OldName = d->GetName();
}

bool RenameDesignInstanceCmd::DoIt() {
  DesignBase* design = m_Instance ? m_Instance->GetDesignBase() : nullptr;
  if (!design) {
    SetErrorInfo(kCmdFailure, L"The design instance has no design.");
    return false;
  }
  if (m_NewName == design->GetName()) return true;
  AddDeltaState(std::make_unique<CRenameDelta>(design, design->GetName(), m_NewName));
  return true;
}

void RenameDesignInstanceCmd::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(m_OldName, L"");
  args.emplace_back(m_NewName, L"");
}

QuorraCommandError DesignInstanceComBase::Analyze(DesignInstanceBase* instance, const AString& setupText) {
  IDesktop* desktop = instance ? instance->GetIDesktop() : nullptr;
  std::vector<AString> tokens = setupText.TokenizeString(L":");
  // Only the part before the first colon names the setup: "Setup1 : Sweep1" looks for Setup1.
  const AString setupName = tokens.empty() ? setupText.Trimmed() : tokens.front().Trimmed();
  DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
  BaseSolutionManager* mgr = design ? design->GetSolutionManager() : nullptr;
  const ISimulationSetup* setup = mgr ? mgr->FindSimulationSetup(setupName) : nullptr;
  // A null instance also ends here, since it yields no manager and no setup; below, instance is
  // not null.
  if (!setup) return ComReturn(desktop, kCmdFailure, L"There is no solve setup named '" + setupName + L"'.");
  if (!instance->SimulateSingleNominalSetup(setup->GetID(), nullptr, nullptr, false))
    return ComReturn(desktop, kCmdSimulationNotStarted, L"The analysis of '" + setupName + L"' was not started.");
  return ComReturn(desktop, kCmdSuccess);
}
