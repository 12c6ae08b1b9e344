/*
 * Holds the material name behind a property button and moves it between the picker, the script
 * arguments and the copies made for undo. The design is a borrowed pointer, used only to find the
 * project for the picker; it may be null.
 */
#include "kessel/boundary/BoundaryMaterialButtonClient.h"

#include "host/appframe/DesignBase.h"
#include "host/appframe/MaterialPick.h"
#include "host/mfc/Dialog.h"
#include "host/mfc/Variant.h"
#include "host/plinth/Assert.h"
#include "host/viewkit/ScriptArgInfo.h"

CBoundaryMaterialButtonClient::CBoundaryMaterialButtonClient(IDesign* design, const AString& material)
    : m_Design(design), m_Material(material.empty() ? AString(kNotAssigned) : material) {}

CBoundaryMaterialButtonClient* CBoundaryMaterialButtonClient::OnClickButton(Property* prop) {
  AString picked;
  if (PickMaterialIntoProject(m_Design ? m_Design->GetIProject() : nullptr, m_Material, picked) != IDOK) return nullptr;
  // Set only after IDOK, so a cancelled pick leaves the old name.
  m_Material = picked;
  return this;
}

std::unique_ptr<IButtonPropClient> CBoundaryMaterialButtonClient::CloneData() const {
  return std::make_unique<CBoundaryMaterialButtonClient>(m_Design, m_Material);
}

void CBoundaryMaterialButtonClient::AssignData(const IButtonPropClient* other) {
  static bool silenced = false;
  const auto* pClient = dynamic_cast<const CBoundaryMaterialButtonClient*>(other);
  // The cast gives null for a null pointer as well as for another class, so both end here.
  if (!pClient) {
    ProcessAssertFailure_G("BoundaryMaterialButtonClient", __LINE__, "pClient", &silenced);
    return;
  }
  // The design is not copied; each client keeps its own.
  m_Material = pClient->m_Material;
}

void CBoundaryMaterialButtonClient::GetScriptArguments(const Property*, ScriptArgInfo& args) const {
  args.AddElement(ScriptArgInfo(m_Material, AString(L"Material")));
}

bool CBoundaryMaterialButtonClient::AssignFromScriptArguments(const Property*, const ScriptArgInfo& args) {
  const ScriptArgInfo* element = args.GetName() == L"Material" ? &args : args.GetElementByName(L"Material");
  if (!element) return true;
  AString text;
  if (element->GetValue(text)) {
    m_Material = text;
  } else {
    // A value that is not a plain string may be a list whose first entry is the name. If that is
    // no string either, the material stays.
    Variant first;
    if (element->GetFirstValue(first) && first.GetString(text)) m_Material = text;
  }
  return true;
}
