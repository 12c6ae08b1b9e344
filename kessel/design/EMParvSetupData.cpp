/*
 * Keeps the two option flags of a parametric study, stores them in a block and ties them to the
 * check boxes of a property page. The page fills its check boxes from the study's data when it
 * opens; on apply it writes them back and then asks the data to validate itself. Validation
 * gathers the variable names used by the part histories and passes as soon as the study varies one
 * name outside that set.
 */
#include "kessel/design/EMParvSetupData.h"

#include <vector>

#include "host/kernel/GeometryManager.h"
#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Value.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"

namespace {

// Every text of the parameter block that reads as an expression contributes
// the names it uses.
void CollectFromBlock(const io::CBlock& block, std::set<AString>& names) {
  for (const auto& item : block) {
    // Sub-blocks are searched to any depth; of the other items only named string values count.
    if (const io::CBlock* sub = item->AsBlock()) {
      CollectFromBlock(*sub, names);
    } else if (const io::CBlock_named_value* nv = item->AsNamedValue(); nv && nv->GetValue().IsString()) {
      AString text;
      nv->GetValue().GetString(text);
      Value v(text, Units::kNoUnits);
      // A text that gives no valid value is skipped, and a plain quantity such as "0mm" names no
      // variable.
      if (v.IsValid())
        for (const AString& n : v.GetVariableNames()) names.insert(n);
    }
  }
}

void PostMessage(const QuorraMessage& msg) {
  // The desktop is the fallback when the application has no manager; it is dereferenced unchecked,
  // so it must exist by then.
  if (QuorraMessageManager* mm = GetAppMessageManager())
    mm->PostQuorraMessage(msg);
  else
    GetGlobalIDesktop()->GetMessageManager()->PostQuorraMessage(msg);
}

}  // namespace

// The copy shares the borrowed model pointer, so the model must outlive the clones too.
std::unique_ptr<IProdParvSetupData> CEMParvSetupData::Clone() const { return std::make_unique<CEMParvSetupData>(*this); }

void CEMParvSetupData::CopyFrom(const IProdParvSetupData& other) {
  // Data of any other type leaves both flags as they are.
  if (auto o = dynamic_cast<const CEMParvSetupData*>(&other)) {
    m_SaveFields = o->m_SaveFields;
    m_CopyMesh = o->m_CopyMesh;
  }
}

void CEMParvSetupData::CollectGeometryVariables(const IGeometryManager* model, std::set<AString>& names) {
  // Names are added to what the set already holds.
  if (!model) return;
  std::vector<IPart*> parts;
  model->GetPartCollection()->GetAllParts(parts);
  for (IPart* part : parts) {
    // A part without a body contributes nothing, whatever its history holds.
    if (!part || !part->GetBody()) continue;
    std::vector<IOperation*> history;
    part->GetOperationHistory(history);
    for (IOperation* op : history) {
      io::CBlock params;
      if (op && op->GetParameters(params)) CollectFromBlock(params, names);
    }
  }
}

bool CEMParvSetupData::Validate(const IParavexSetup* study) {
  if (!m_CopyMesh) return true;
  std::set<AString> geometry;
  CollectGeometryVariables(m_Model, geometry);
  if (study) {
    // A map entry counts only when its second flag is set, while a name in the list counts by
    // itself: h with {true, false} is passed over here but accepted below.
    for (const auto& [name, flags] : study->GetVariableMap())
      if (flags.second && !geometry.count(name)) return true;
    for (const AString& name : study->GetVariableNameList())
      if (!geometry.count(name)) return true;
  }
  // A null study, or one without variables, also ends here.
  PostMessage(QuorraMessage(QuorraMessage::k_Error, 30000, 153, 0, 6, AString(), AString(), false));
  return false;
}

io::ReadError CEMParvSetupData::Exchange(io::CBlock& block, bool reading) {
  if (reading) return Read(block);
  return Write(block) ? 0 : 1;
}

io::ReadError CEMParvSetupData::Read(io::CBlock& block) {
  // The top-level key is read into a local, so the member changes only on k_Read.
  bool save = m_SaveFields;
  io::ReadError r = io::DoDataExchange(block, true, L"SaveFields", save);
  if (r < 0) return r;
  if (r == io::k_Read) {
    m_SaveFields = save;
    return io::k_Read;
  }
  io::CBlock sub(L"ProdParvSetupData");
  io::ReadError s = io::DoDataExchange(block, true, L"ProdParvSetupData", sub);
  // k_Missing is not negative, so it needs its own test.
  if (s >= 0 && s != io::k_Missing) {
    io::DoDataExchange(sub, true, L"SaveFields", m_SaveFields);
    io::DoDataExchange(sub, true, L"CopyMesh", m_CopyMesh);
  }
  return s;
}

bool CEMParvSetupData::Write(io::CBlock& block) const {
  io::CBlock sub(L"ProdParvSetupData");
  // Locals are needed because this method is const and DoDataExchange can write to its argument.
  bool save = m_SaveFields, copy = m_CopyMesh;
  io::DoDataExchange(sub, false, L"SaveFields", save);
  io::DoDataExchange(sub, false, L"CopyMesh", copy);
  return io::DoDataExchange(block, false, L"ProdParvSetupData", sub) >= 0;
}

void CEMParvSetupPage::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, k_CopyMeshCheck, m_CopyMesh);
  DDX_Check(dx, k_SaveFieldsCheck, m_SaveFields);
}

int CEMParvSetupPage::OnInitDialog() {
  const auto* pEMData = m_Study ? dynamic_cast<const CEMParvSetupData*>(m_Study->GetProdSetupData()) : nullptr;
  if (pEMData) {
    m_SaveFields = pEMData->GetSaveFields() ? 1 : 0;
    m_CopyMesh = pEMData->GetCopyMesh() ? 1 : 0;
  } else {
    static bool s_Silenced = false;
    ProcessAssertFailure_G("EMParvSetupPage", 65, "pEMData", &s_Silenced);
  }
  // This must follow the assignments above, as it carries the members into the check boxes.
  UpdateData(false);
  return 1;
}

int CEMParvSetupPage::OnApply() {
  // Without this first step the members would still hold the values from before the user's clicks.
  UpdateData(true);
  auto* pEMData = m_Study ? dynamic_cast<CEMParvSetupData*>(m_Study->GetProdSetupDataForEdit()) : nullptr;
  if (!pEMData) {
    static bool s_Silenced = false;
    ProcessAssertFailure_G("EMParvSetupPage", 81, "pEMData", &s_Silenced);
    return 1;
  }
  pEMData->SetSaveFields(m_SaveFields != 0);
  pEMData->SetCopyMesh(m_CopyMesh != 0);
  // The flags are already stored at this point, so a refused apply keeps the page open but leaves
  // them in the study's data.
  if (pEMData->Validate(m_Study)) return 1;
  IDesktop* desktop = m_Desktop ? m_Desktop : GetGlobalIDesktop();
  desktop->GetMessageManager()->ShowQueuedMessages(MB_ICONERROR, AString());
  return 0;
}
