/*
 * Implements two commands that do little by themselves. Running the first attaches a record saying
 * that all elements were edited, and the actual clearing is left to whoever reads that record. The
 * second only sets its flags on construction.
 */
#include "kessel/design/ClearLinkedDataCommand.h"

#include <memory>

#include "host/appframe/DesignInstance.h"
#include "host/linkbridge/DataLinkCmdInfo.h"
#include "host/plinth/Assert.h"
#include "kessel/KesselInit.h"

// The text is loaded once here; copies take the stored string instead of loading it again.
ClearLinkedDataCommand::ClearLinkedDataCommand(IProject* project, IDesignEditorInstance* editorInstance)
    : QuorraCommand(project, editorInstance), m_UndoText(LoadEMString(18056)) {}

ClearLinkedDataCommand::ClearLinkedDataCommand(const IDesignInstance* instance)
    : ClearLinkedDataCommand(instance ? instance->GetIProject() : nullptr,
                             instance ? instance->GetIDesignEditorInstance() : nullptr) {
  // Runs after the delegated constructor, which is why the arguments above test for null
  // themselves. A null instance is reported and gives a command without project or editor.
  QUO_ASSERT(instance);
}

ClearLinkedDataCommand::ClearLinkedDataCommand(const ClearLinkedDataCommand& other)
    : QuorraCommand(other), m_UndoText(other.m_UndoText) {}

ClearLinkedDataCommand& ClearLinkedDataCommand::operator=(const ClearLinkedDataCommand& other) {
  QuorraCommand::operator=(other);
  m_UndoText = other.m_UndoText;
  return *this;
}

bool ClearLinkedDataCommand::DoIt() {
  auto info = std::make_unique<DataLinkCmdInfo>(1, 4);
  info->AddEditedElement(QuorraCommandInfo::k_AllElements);
  AddInfo(DataLinkCmdInfo::k_InfoNumber, std::move(info));
  return true;
}

DesignLevelCommandForProjectEdit::DesignLevelCommandForProjectEdit(IProject* project,
                                                                   IDesignEditorInstance* editorInstance,
                                                                   IEditor* editor)
    : QuorraCommand(project, editorInstance, editor) {
  SetUndoable(true);
  SetModifiesProject(true);
}
