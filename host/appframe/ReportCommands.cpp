/*
 * Adds a report to a design instance's list and its item to a folder, leaving a delta that can
 * reverse both. Ownership moves from the command to the instance in DoIt, then back and forth
 * between instance and delta on undo and redo, while raw pointers keep naming the same object.
 */
#include "host/appframe/ReportCommands.h"

#include "host/viewkit/QuorraDeltaState.h"

namespace {
// Takes the report out of its instance and folder on undo and puts it back on redo.
class AddReportDelta : public QuorraDeltaState {
public:
  AddReportDelta(DesignInstanceBase* inst, IItem* folder, IReport* report)
      : m_Instance(inst), m_Folder(folder), m_Raw(report) {}
  bool UndoIt() override {
    QuorraDeltaState::UndoIt();
    // The removed report is held here, so m_Raw still points at a live object for the folder call
    // below and for a later redo.
    m_Held = m_Instance->RemoveReportFromList(m_Raw);
    m_Folder->RemoveChildItem(m_Raw->GetItem());
    return m_Held != nullptr;
  }
  bool RedoIt() override {
    QuorraDeltaState::RedoIt();
    if (!m_Held) return false;
    m_Instance->AddReportToList(std::move(m_Held));
    m_Folder->AddChildItem(m_Raw->GetItem());
    return true;
  }

private:
  DesignInstanceBase* m_Instance;
  IItem* m_Folder;
  IReport* m_Raw;
  std::unique_ptr<IReport> m_Held;
};
}  // namespace

AddReportCmd::AddReportCmd(DesignInstanceBase* instance, IItem* folder, std::unique_ptr<IReport> report, bool select)
    : QuorraCommand(instance ? instance->GetIProject() : nullptr,
                    instance ? instance->GetIDesignEditorInstance() : nullptr),
      m_Instance(instance), m_Folder(folder ? folder : instance), m_Report(std::move(report)), m_Raw(m_Report.get()),
      m_Select(select) {}

bool AddReportCmd::DoIt() {
  // m_Report is empty after a first run, so a second DoIt is refused; repeating goes through the
  // delta's RedoIt.
  if (!m_Instance || !m_Report) {
    SetErrorInfo(kCmdFailure, AString(L"There is no report to add."));
    return false;
  }
  m_Instance->AddReportToList(std::move(m_Report));
  m_Folder->AddChildItem(m_Raw->GetItem());
  AddDeltaState(std::make_unique<AddReportDelta>(m_Instance, m_Folder, m_Raw));
  return true;
}

void AddReportCmd::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  if (m_Raw) args.emplace_back(m_Raw->GetReportName(), AString());
}
