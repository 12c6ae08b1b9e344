/*
 * Looks up material properties as values, texts or numbers, tests a material for thermal modifiers
 * and matches dataset edits with the values that refer to them. The component look-ups run through
 * GetMaterialPropertyValue, which starts from the property's default and replaces it only when
 * simple data is found. An unexpected kind of property or record is reported through Check, after
 * which the functions carry on with a fallback result instead of stopping.
 */
#include "kessel/design/EMUtilities.h"

#include <set>

#include "host/plinth/Assert.h"
#include "host/plinth/Id.h"
#include "host/viewkit/DatasetCommandInfo.h"
#include "host/viewkit/QuorraCommand.h"

namespace {
// Checks carry the source's own name and line, as the assertion texts of the
// material code are matched by the host's diagnostics.
bool Check(bool ok, int line, const char* condition) {
  if (ok) return true;
  ProcessAssertFailure_G("EMUtilities", line, condition);
  return false;
}

// The static_casts below rely on these keyword tests. A null property is neither kind, so it fails
// both.
bool IsSimple(const CMatProperty* p) { return p && p->GetKindKeyword() == CMatSimpleProperty::SimplePropertyKeyWord; }
bool IsAniso(const CMatProperty* p) { return p && p->GetKindKeyword() == CMatAnisoProperty::AnisoPropertyKeyWord; }
}  // namespace

double GetSimplePropertyValue(const CMatProperty* property) {
  if (!Check(IsSimple(property), 44, "0")) return 0.0;
  return static_cast<const CMatSimpleProperty*>(property)->GetData().GetValue();
}

void GetSimplePropertyData(const CMatProperty* property, Value& out) {
  if (!Check(IsSimple(property), 62, "0")) return;
  out = static_cast<const CMatSimpleProperty*>(property)->GetData();
}

void GetMaterialPropertyValue(const CMaterial* material, CMatProperty::EnumPropertyID id, int component, Value& out) {
  // This default survives when the property is missing, is of an unexpected kind or lacks the
  // component.
  Value v(CMatProperty::GetDefaultPropertyValue(id), Units::kNoUnits);
  const CMatProperty* p = material ? material->GetProperty(id) : nullptr;
  if (p) {
    if (IsAniso(p)) {
      const CMatSimpleProperty* c = static_cast<const CMatAnisoProperty*>(p)->GetComponentProperty(component);
      if (Check(c != nullptr, 149, "0")) GetSimplePropertyData(c, v);
    } else {
      GetSimplePropertyData(p, v);
    }
  }
  // Assigned on every path, so the caller's earlier content never shows through, unlike in
  // GetSimplePropertyData.
  out = v;
}

AString GetMaterialPropertyText(const CMaterial* material, CMatProperty::EnumPropertyID id, int component) {
  Value v;
  GetMaterialPropertyValue(material, id, component, v);
  return v.GetValueText();
}

double GetMaterialPropertyValueWithThermalModifier(const CMaterial* material, CMatProperty::EnumPropertyID id,
                                                    int component, bool applyModifier) {
  Value v;
  GetMaterialPropertyValue(material, id, component, v);
  double number = v.GetValue();
  if (!applyModifier || !material) return number;
  auto thermal = dynamic_cast<const CMatThermalModifierData*>(material->GetMaterialModifierData(0));
  if (!thermal) return number;
  std::map<CMatThermalModifierData::Key, CMatPropThermalModifier> modifiers;
  thermal->GetThermalModifiers(modifiers);
  // The key joins property and component, so a modifier for component 2 leaves component 1 alone.
  auto it = modifiers.find(CMatThermalModifierData::Key(id, component));
  // A conductivity of 100 with the modifier 1/2 gives 50.
  if (it != modifiers.end()) number *= it->second.GetModifierExpression().GetValue();
  return number;
}

double GetIsotropicMaterialPropertyValue(const CMaterial* material, CMatProperty::EnumPropertyID id) {
  const CMatProperty* p = material ? material->GetProperty(id) : nullptr;
  // Handled before the kind tests, because a null property would otherwise be reported and give 0
  // instead of the default.
  if (!p) return CMatProperty::GetDefaultPropertyValue(id);
  if (IsAniso(p)) {
    double sum = 0.0;
    // Modifiers are left out on purpose of the flag: components 1, 2 and 6 give 9 / 3 = 3 even if
    // one of them has a modifier.
    for (int c = 0; c < 3; ++c) sum += GetMaterialPropertyValueWithThermalModifier(material, id, c, false);
    return sum / 3.0;
  }
  return GetSimplePropertyValue(p);
}

bool DoesMaterialDependOnTemperature(const CMaterial* material) {
  if (!material) return false;
  auto thermal = dynamic_cast<const CMatThermalModifierData*>(material->GetMaterialModifierData(0));
  if (!thermal) return false;
  std::map<CMatThermalModifierData::Key, CMatPropThermalModifier> modifiers;
  thermal->GetThermalModifiers(modifiers);
  // One non-empty expression on any property or component is enough; its value is not evaluated,
  // so even a constant factor counts.
  for (const auto& [key, modifier] : modifiers)
    if (!modifier.GetModifierExpression().IsEmpty()) return true;
  return false;
}

bool IsAffectedByDatasetEdit(const std::vector<const Value*>& values, const QuorraCommand* icmd) {
  if (!icmd) return false;
  // The result is ignored: a project record is reported, and the design record is still examined.
  Check(!icmd->GetInfo(id::kProjectDataset), 203, "!icmd->GetInfo(id::kProjectDataset)");
  const QuorraCommandInfo* info = icmd->GetInfo(id::kDesignDataset);
  // No record simply means no design dataset edit, so this is not reported, while a record of the
  // wrong type is.
  if (!info) return false;
  auto realDesignDatasetInfo = dynamic_cast<const DatasetCommandInfo*>(info);
  if (!Check(realDesignDatasetInfo != nullptr, 211, "realDesignDatasetInfo")) return false;
  if (!realDesignDatasetInfo->IsAnyDatasetEdited()) return false;
  for (const Value* v : values) {
    // Null entries are allowed in the list and skipped.
    if (!v) continue;
    std::set<AString> datasets;
    v->GetReferencedDatasets(datasets);
    for (const AString& ds : datasets)
      if (realDesignDatasetInfo->IsDatasetEdited(ds)) return true;
  }
  return false;
}
