/*
 * Stores and looks up material data in maps: materials by name, their properties by ID and
 * modifier data by an integer. Lookups answer null for a missing entry, and passing null to a
 * material's setter removes the entry. The maps own their objects, so a pointer from a lookup is
 * valid only until its entry is replaced or removed.
 */
#include "host/plinth/Material.h"

const AString CMatSimpleProperty::SimplePropertyKeyWord(L"simple");
const AString CMatAnisoProperty::AnisoPropertyKeyWord(L"anisotropic");

double CMatProperty::GetDefaultPropertyValue(EnumPropertyID id) {
  return id == k_Permittivity || id == k_Permeability ? 1.0 : 0.0;
}

const CMatSimpleProperty* CMatAnisoProperty::GetComponentProperty(int component) const {
  return component >= 0 && component < 3 ? &m_Components[component] : nullptr;
}

void CMatThermalModifierData::SetModifier(CMatProperty::EnumPropertyID id, int component, const Value& expression) {
  // operator[] would not compile here, as the modifier type has no default constructor.
  m_Modifiers.insert_or_assign(Key(id, component), CMatPropThermalModifier(expression));
}

const CMatProperty* CMaterial::GetProperty(CMatProperty::EnumPropertyID id) const {
  auto it = m_Properties.find(id);
  return it == m_Properties.end() ? nullptr : it->second.get();
}

void CMaterial::SetProperty(CMatProperty::EnumPropertyID id, std::unique_ptr<CMatProperty> property) {
  if (property)
    m_Properties[id] = std::move(property);
  else
    m_Properties.erase(id);
}

const CMatModifierData* CMaterial::GetMaterialModifierData(int dataID) const {
  auto it = m_Modifiers.find(dataID);
  return it == m_Modifiers.end() ? nullptr : it->second.get();
}

void CMaterial::SetMaterialModifierData(int dataID, std::unique_ptr<CMatModifierData> data) {
  if (data)
    m_Modifiers[dataID] = std::move(data);
  else
    m_Modifiers.erase(dataID);
}

CMaterial& CMaterialManager::AddMaterial(const AString& name) {
  // A new name gets a null slot, which the next line fills; a known name answers the existing
  // material.
  auto& slot = m_Materials[name];
  if (!slot) slot = std::make_unique<CMaterial>(name);
  return *slot;
}

const CMaterial* CMaterialManager::GetMaterial(const AString& name) const {
  auto it = m_Materials.find(name);
  return it == m_Materials.end() ? nullptr : it->second.get();
}
