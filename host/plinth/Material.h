// Materials of the host's material library: a material holds properties by
// ID (simple: one Value; anisotropic: three component properties) and
// modifier data, of which thermal modifiers scale a property with
// temperature.
//
//   CMaterial copper(L"copper");
//   copper.SetProperty(CMatProperty::k_Conductivity, std::make_unique<CMatSimpleProperty>(Value(58000000.0, 90)));
//   auto thermal = std::make_unique<CMatThermalModifierData>();
//   thermal->SetModifier(CMatProperty::k_Conductivity, 0, Value(L"1-0.0039*(Temp-22)", 90));
//   copper.SetMaterialModifierData(0, std::move(thermal));
//
// Properties are owned by their material; a material is not copyable.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "host/plinth/AString.h"
#include "host/plinth/Value.h"

class CMatProperty {
public:
  enum EnumPropertyID : int {
    k_Permittivity = 0,
    k_Permeability = 1,
    k_Conductivity = 2,
    k_DielectricLossTangent = 3,
    k_MagneticLossTangent = 4,
    k_ThermalConductivity = 5,
    k_MassDensity = 6,
    k_SpecificHeat = 7,
    k_ThermalExpansionCoefficient = 8,
    k_YoungsModulus = 9,
    k_PoissonsRatio = 10,
  };
  virtual ~CMatProperty() = default;
  // The property's kind keyword (CMatSimpleProperty::SimplePropertyKeyWord...).
  virtual const AString& GetKindKeyword() const = 0;
  // The value a material without the property has (1 for the relative
  // permittivity and permeability, 0 for everything else).
  static double GetDefaultPropertyValue(EnumPropertyID id);

protected:
  CMatProperty() = default;
};

class CMatSimpleProperty : public CMatProperty {
public:
  static const AString SimplePropertyKeyWord;
  explicit CMatSimpleProperty(const Value& data) : m_Data(data) {}
  const AString& GetKindKeyword() const override { return SimplePropertyKeyWord; }
  const Value& GetData() const { return m_Data; }
  void SetData(const Value& v) { m_Data = v; }

private:
  Value m_Data;
};

class CMatAnisoProperty : public CMatProperty {
public:
  static const AString AnisoPropertyKeyWord;
  CMatAnisoProperty(const Value& c0, const Value& c1, const Value& c2)
      : m_Components{CMatSimpleProperty(c0), CMatSimpleProperty(c1), CMatSimpleProperty(c2)} {}
  const AString& GetKindKeyword() const override { return AnisoPropertyKeyWord; }
  // Component 0, 1 or 2; null for any other.
  const CMatSimpleProperty* GetComponentProperty(int component) const;

private:
  CMatSimpleProperty m_Components[3];
};

// Modifier data of a material, by modifier-data ID (0: thermal modifiers).
class CMatModifierData {
public:
  virtual ~CMatModifierData() = default;
};

class CMatPropThermalModifier {
public:
  explicit CMatPropThermalModifier(const Value& expression) : m_Expression(expression) {}
  const Value& GetModifierExpression() const { return m_Expression; }

private:
  Value m_Expression;
};

class CMatThermalModifierData : public CMatModifierData {
public:
  using Key = std::pair<CMatProperty::EnumPropertyID, int>;  // (property, component)
  void SetModifier(CMatProperty::EnumPropertyID id, int component, const Value& expression);
  // Fills `out` with the modifiers in key order.
  void GetThermalModifiers(std::map<Key, CMatPropThermalModifier>& out) const { out = m_Modifiers; }

private:
  std::map<Key, CMatPropThermalModifier> m_Modifiers;
};

class CMaterial {
public:
  explicit CMaterial(const AString& name) : m_Name(name) {}
  CMaterial(const CMaterial&) = delete;
  CMaterial& operator=(const CMaterial&) = delete;

  const AString& GetName() const { return m_Name; }
  // The property, or null when the material does not have it.
  const CMatProperty* GetProperty(CMatProperty::EnumPropertyID id) const;
  void SetProperty(CMatProperty::EnumPropertyID id, std::unique_ptr<CMatProperty> property);
  const CMatModifierData* GetMaterialModifierData(int dataID) const;
  void SetMaterialModifierData(int dataID, std::unique_ptr<CMatModifierData> data);

private:
  AString m_Name;
  std::map<CMatProperty::EnumPropertyID, std::unique_ptr<CMatProperty>> m_Properties;
  std::map<int, std::unique_ptr<CMatModifierData>> m_Modifiers;
};

// The project's material library as far as designs use it: materials looked
// up by name, ignoring ASCII case as the desktop's material lists do. The
// manager owns its materials.
//
//   CMaterialManager materials;
//   CMaterial& copper = materials.AddMaterial(L"copper");
//   const CMaterial* found = materials.GetMaterial(L"Copper");   // &copper
class CMaterialManager {
public:
  // The material of that name, made when missing.
  CMaterial& AddMaterial(const AString& name);
  // The material of that name, or null.
  const CMaterial* GetMaterial(const AString& name) const;

private:
  std::map<AString, std::unique_ptr<CMaterial>, AString::NoCaseLess> m_Materials;
};
