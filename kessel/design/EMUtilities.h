// Material property look-ups, the temperature-dependence test of a material,
// and whether a dataset edit affects a list of values.
//
//   Value eps;
//   GetMaterialPropertyValue(material, CMatProperty::k_Permittivity, 0, eps);
//   double sigma = GetMaterialPropertyValueWithThermalModifier(material, CMatProperty::k_Conductivity, 0, true);
//   double mean = GetIsotropicMaterialPropertyValue(material, CMatProperty::k_Permittivity);
//
// A property the material lacks gives its default value
// (CMatProperty::GetDefaultPropertyValue). Numbers are the properties'
// values in SI, evaluated without design variables.
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Material.h"
#include "host/plinth/Value.h"

class QuorraCommand;

// A simple property's value; another kind of property reports the check "0"
// and gives 0.
double GetSimplePropertyValue(const CMatProperty* property);
// A simple property's data into `out`; another kind reports "0" and leaves
// `out` unchanged.
void GetSimplePropertyData(const CMatProperty* property, Value& out);
// The property of the material (component 0, 1 or 2 of an anisotropic one;
// any other component reports "0" and keeps the default).
void GetMaterialPropertyValue(const CMaterial* material, CMatProperty::EnumPropertyID id, int component, Value& out);
AString GetMaterialPropertyText(const CMaterial* material, CMatProperty::EnumPropertyID id, int component);
// The property's value, times its thermal modifier (modifier data 0) for
// (id, component) when `applyModifier` is set and there is one.
double GetMaterialPropertyValueWithThermalModifier(const CMaterial* material, CMatProperty::EnumPropertyID id,
                                                    int component, bool applyModifier);
// Anisotropic: the mean of the three components (without modifiers).
double GetIsotropicMaterialPropertyValue(const CMaterial* material, CMatProperty::EnumPropertyID id);
// True when the material has a thermal modifier that is not empty.
bool DoesMaterialDependOnTemperature(const CMaterial* material);
// True when the command's design-dataset record lists a dataset that one of
// the values refers to. A project-dataset record on the command is a caller's
// mistake (reported).
bool IsAffectedByDatasetEdit(const std::vector<const Value*>& values, const QuorraCommand* cmd);
