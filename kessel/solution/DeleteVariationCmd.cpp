/*
 * Deletes stored solution data of chosen variations by handing the request to the solution module,
 * and writes the matching script line. DoIt first checks that there is a design, a module and an
 * instance, then that no simulation of the design is running, and calls the module last, so a
 * refusal leaves the data untouched. The script name and its arguments are both derived from the
 * flags in m_Data and must follow the same precedence.
 */
#include "kessel/solution/DeleteVariationCmd.h"

#include "host/appframe/DesignInstance.h"
#include "host/appframe/EngineManager.h"
#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Units.h"
#include "host/plinth/Value.h"
#include "host/viewkit/Desktop.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/solution/SolutionModule.h"

namespace {

IDesignEditorInstance* FirstEditorInstance(const EMDesignBase* design) {
  // Runs in the constructor, before DoIt has checked anything, so a null design or one without
  // instances has to give null here.
  std::vector<IDesignInstance*> instances;
  if (design) design->GetInstances(instances);
  return instances.empty() ? nullptr : instances.front()->GetIDesignEditorInstance();
}

}  // namespace

CDeleteVariationCmd::CDeleteVariationCmd(IProject* project, EMDesignBase* design, CSolutionModule* module,
                                         const VariationDataToDelete& data)
    : QuorraCommand(project, FirstEditorInstance(design)),
      m_Project(project),
      m_Design(design),
      m_Module(module),
      m_Data(data) {
  SetUndoable(false);
}

bool CDeleteVariationCmd::DoIt() {
  if (!m_Design || !m_Module) {
    SetErrorInfo(kCmdFailure, L"There is no design or solution module to delete solutions of.");
    return false;
  }
  // The first instance gives the command its editor; a design without one
  // cannot say which solutions it means.
  if (m_Design->GetNumInstances() == 0) {
    SetErrorInfo(kCmdFailure, AString::Formatted(L"The design %s has no instance.", m_Design->GetName()));
    return false;
  }
  auto* engines = dynamic_cast<EngineManager*>(m_Design->GetIEngineManager());
  if (engines && engines->IsSimulating(m_Design)) {
    QuorraMessage msg(QuorraMessage::k_Error, 0, 24644, 33, 4,
                      AString::Formatted(L"Design %s", m_Design->GetName()), AString(), false);
    msg.AddArg(m_Design->GetName(), 0);
    m_Design->GetIDesktop()->GetMessageManager()->PostQuorraMessage(msg);
    // No error info is set on this path; the posted message tells the user why.
    return false;
  }
  m_Module->DeleteVariationData(m_Data);
  return true;
}

AString CDeleteVariationCmd::GetScriptCommand() const {
  // The order matters when several flags are set: all solutions wins over fields, and fields over
  // linked data.
  if (m_Data.m_AllSolutions) return L"DeleteFullVariation";
  if (m_Data.m_FieldsAndMeshes || m_Data.m_FieldsOnly) return L"DeleteFieldVariation";
  if (m_Data.m_LinkedData) return L"DeleteLinkedDataVariation";
  QUO_ASSERT_TEXT(false, "0");
  return AString();
}

void CDeleteVariationCmd::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  const std::vector<AString> variations(m_Data.m_Variations.begin(), m_Data.m_Variations.end());
  args.emplace_back(variations, AString());
  // Repeats the precedence of GetScriptCommand, so that the arguments fit the name.
  const bool fields = !m_Data.m_AllSolutions && (m_Data.m_FieldsAndMeshes || m_Data.m_FieldsOnly);
  if (m_Data.m_AllSolutions) {
    args.emplace_back(m_Data.m_LinkedData, AString());
  } else if (fields) {
    args.emplace_back(m_Data.m_FieldsAndMeshes, AString());
    args.emplace_back(m_Data.m_LinkedData, AString());
  } else {
    // The linked-data form carries the variations alone, without flags or sweep points.
    return;
  }
  if (m_Data.m_SweepValues.empty()) return;
  std::vector<AString> points;
  // The points are kept in m_Unit, while Value is given SI: 2.5 in GHz becomes 2.5e9 and is
  // written as "2.5GHz".
  for (double p : m_Data.m_SweepValues)
    points.push_back(Value(Units::ConvertToSI(p, m_Data.m_Unit), m_Data.m_Unit).GetValueText(true));
  args.emplace_back(points, AString());
}
