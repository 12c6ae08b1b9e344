// AddReportCmd: adds a report to a design instance and shows it under a
// project-tree folder, undoably.
//
//   auto cmd = std::make_unique<AddReportCmd>(instance, folder, std::move(report), true);
//   instance->GetIProject()->ExecuteCommand(std::move(cmd));
#pragma once

#include <memory>

#include "host/appframe/DesignInstance.h"
#include "host/viewkit/QuorraCommand.h"

class AddReportCmd : public QuorraCommand {
public:
  // `folder` (may be null: the instance itself) receives the report's item;
  // with `select` the report becomes the instance's newest report shown.
  AddReportCmd(DesignInstanceBase* instance, IItem* folder, std::unique_ptr<IReport> report, bool select);
  bool DoIt() override;
  AString GetUndoString() const override { return AString(L"Add Report"); }
  AString GetScriptCommand() const override { return AString(L"CreateReport"); }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  IReport* GetReport() const { return m_Raw; }
  bool GetSelect() const { return m_Select; }

private:
  DesignInstanceBase* m_Instance;
  IItem* m_Folder;
  std::unique_ptr<IReport> m_Report;
  IReport* m_Raw;
  bool m_Select;
};
