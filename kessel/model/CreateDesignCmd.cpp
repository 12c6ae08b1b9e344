#include "kessel/model/CreateDesignCmd.h"

#include <algorithm>

#include "EMCoreInterfaces/IEMDesign.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/Modeler.h"
#include "host/kernel/GeometryManager.h"
#include "host/linkbridge/DataLinkInternalApp.h"
#include "host/viewkit/ScriptArgInfo.h"
#include "kessel/design/EMDesignBase.h"

namespace {
EMDesignBase* EMDesignOf(IDesignInstance* instance) {
  return instance ? dynamic_cast<EMDesignBase*>(instance->GetIDesign()) : nullptr;
}
}  // namespace

CCreateDesignCmdBase::CCreateDesignCmdBase(IDesignInstance* source)
    : QuorraCommand(source ? source->GetIProject() : nullptr, source ? source->GetIDesignEditorInstance() : nullptr),
      m_Source(source) {}

bool CCreateDesignCmdBase::DoInitialSetupForCreateDesign(const AString& typeName, io::CBlock& block) {
  EMDesignBase* source = EMDesignOf(m_Source);
  if (!source || !source->CopyDesign(block)) return false;
  IDesignMgr* designs = source->GetIDesignMgr();
  if (!designs) return false;
  std::vector<DesignBase*> before;
  designs->GetDesigns(before);
  IDesignInstance* made = designs->InsertDesign(typeName);
  if (!made || !EMDesignOf(made)) {
    // A design of the type that is no EM design (or came without an
    // instance) cannot take the paste: take what the insert added out of the
    // project again rather than leave an empty stray design.
    std::vector<DesignBase*> after;
    designs->GetDesigns(after);
    for (DesignBase* d : after)
      if (std::find(before.begin(), before.end(), d) == before.end()) designs->RemoveDesign(d);
    return false;
  }
  m_Target = made;
  return true;
}

void CCreateDesignCmdBase::DoFinalCleanUpForCreateDesign() {
  EMDesignBase* target = EMDesignOf(m_Target);
  if (!target) return;
  if (I3DModeler* modeler = target->GetModeler()) modeler->FinishModelCreation();
  target->ResetUndoRedo();
}

CCreate2DDesignCmd::CCreate2DDesignCmd(IDesignInstance* source, const AString& typeName,
                                       const CCreate2DDesignParameters& params)
    : CCreateDesignCmdBase(source), m_TypeName(typeName), m_Params(params) {}

void CCreate2DDesignCmd::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  CCreate2DDesignParameters copy(m_Params);
  args.push_back(ScriptArgInfo(copy));
}

bool CCreate2DDesignCmd::DoSetupForCreateDesign(const AString& name) {
  EMDesignBase* source = EMDesignOf(m_Source);
  if (!source) return false;
  const DataLinkInternalApp scope(name, m_Source->GetIDesktop());
  IGeometryManagerOwner* owner = source->GetGeometryManagerOwner();
  const IGeometryManager* geometry = owner ? owner->GetGeometryManager() : nullptr;
  io::CBlock block(L"Design");
  if (!DoInitialSetupForCreateDesign(m_TypeName, block)) return false;
  // The new design is made and stays even when its paste fails (the user sees
  // what came across); the answer says whether the section went through.
  const bool pasted = EMDesignOf(m_Target)->Paste3DDesignDataInto2D(m_Target, block, m_Params, geometry);
  DoFinalCleanUpForCreateDesign();
  return pasted;
}
