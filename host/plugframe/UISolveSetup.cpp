/*
 * Connects one solve setup to the property editor, the edit commands and the project tree. The
 * setup pointer may be null: naming code then yields an empty name, and a property change does
 * nothing.
 */
#include "host/plugframe/UISolveSetup.h"

#include "host/plugframe/BaseModule.h"
#include "host/plugframe/SolveSetupCommands.h"
#include "host/plugframe/SolveSetupModule.h"
#include "host/servicekit/SolveSetup.h"
#include "host/viewkit/QuorraCommand.h"

bool CUISolveSetup::AddToPropEditor(IPropEditor& editor) { return editor.AddPropServer(this, GetPropTabID(0)); }

// With no setup, the name is built from an empty setup name, so adapters without a setup all share
// it.
AString CUISolveSetup::GetUniqueNameForServer() const {
  return BaseModule::FormatPropServerName(L"AnalysisSetup", m_Setup ? m_Setup->GetName() : AString());
}

std::unique_ptr<QuorraCommand> CUISolveSetup::CreateEditCommand(IDesignInstance* instance, CSolveSetupModule* module,
                                                                const AString& name, CSolveSetup* copy) {
  return std::make_unique<CEditSolveSetupCommand>(instance, module, name, copy);
}

void CUISolveSetup::DoPropChange(QuorraCommand* command, int infoType, int infoSubType, bool, bool) {
  if (!command || !m_Setup) return;
  // The setup joins the undo set before the change record naming its ID is handed over to the
  // command.
  command->AddObjectToUndo(m_Setup);
  auto info = std::make_unique<CSolveSetupCmdInfo>(infoType, infoSubType);
  info->AddEditedElement(m_Setup->GetID());
  command->AddInfo(CSolveSetupDependencyObject::k_SolveSetupInfoKey, std::move(info));
}

AString CSolveSetupItem::GetItemText() const {
  const CSolveSetup* s = m_UISetup ? m_UISetup->GetSolveSetup() : nullptr;
  return s ? s->GetName() : AString();
}
