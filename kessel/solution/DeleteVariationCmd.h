// CDeleteVariationCmd: deletes stored solution data of design variations
// (all of it, fields and meshes, fields only, or linked data) through the
// product's solution module. Not undoable. Script "DeleteFullVariation",
// "DeleteFieldVariation" or "DeleteLinkedDataVariation" (by the data's flags,
// in that order of preference), with unnamed arguments: the variations; then
// for full, the linked-data flag; for fields, the fields-and-meshes flag and
// the linked-data flag; then, when given, the sweep points as value texts in
// the data's units.
//
//   VariationDataToDelete what({L"w='2mm'"}, true, false, false, false);
//   design->ExecCommand(std::make_unique<CDeleteVariationCmd>(project, design, module, what));
//
// Refusals (nothing deleted): while the design is being simulated (host
// message 0/24644, "Design <name>", posted to the message window); for a
// design without instances or without a solution module (515 with a text).
#pragma once

#include <vector>

#include "host/viewkit/QuorraCommand.h"
#include "kessel/design/VariationDataToDelete.h"

class CSolutionModule;
class EMDesignBase;
class IProject;

class CDeleteVariationCmd : public QuorraCommand {
public:
  CDeleteVariationCmd(IProject* project, EMDesignBase* design, CSolutionModule* module,
                      const VariationDataToDelete& data);
  ~CDeleteVariationCmd() override = default;

  bool DoIt() override;
  AString GetScriptCommand() const override;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

  const VariationDataToDelete& GetData() const { return m_Data; }

private:
  IProject* m_Project;
  EMDesignBase* m_Design;
  CSolutionModule* m_Module;
  VariationDataToDelete m_Data;
};
