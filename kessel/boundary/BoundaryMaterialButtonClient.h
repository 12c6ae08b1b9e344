// CBoundaryMaterialButtonClient: the material property of a boundary type
// that has one, as a button of the property grid: it shows a material name
// ("Not Assigned" for none), lets the user pick another, copies itself for
// undo, and reads and writes its script form (one string argument
// "Material").
//
//   list.AddButtonProp(L"Material", std::make_shared<CBoundaryMaterialButtonClient>(design, material),
//                      PropFlagSet{8});
//   // the grid's press: the user picks "copper"; the product's ChangeProp
//   // then takes GetMaterial() from the property's client.
//   // recorded: ["NAME:Material", "Material:=", "copper"]
#pragma once

#include <memory>

#include "host/plinth/AString.h"
#include "host/viewassets/ButtonPropClient.h"

class IDesign;
class Property;
class ScriptArgInfo;

class CBoundaryMaterialButtonClient : public IButtonPropClient {
public:
  // An empty material name becomes "Not Assigned".
  CBoundaryMaterialButtonClient(IDesign* design, const AString& material);
  ~CBoundaryMaterialButtonClient() override = default;

  void SetMaterial(const AString& material) { m_Material = material; }
  const AString& GetMaterial() const { return m_Material; }
  IDesign* GetDesign() const { return m_Design; }

  // The grid's button: lets the user pick a material (the host's material
  // picker, starting from this one). A pick becomes the material, is brought
  // into the design's project, and the client itself is answered for the
  // grid to apply; a cancel answers null and changes nothing.
  CBoundaryMaterialButtonClient* OnClickButton(Property* prop) override;
  // The material name.
  AString GetButtonText() const override { return m_Material; }
  bool SupportsUndoRedo() const override { return true; }
  // A new client with the same design and material.
  std::unique_ptr<IButtonPropClient> CloneData() const override;
  // Copies the material of another client of this class; another kind (or
  // none) is reported ("pClient") and changes nothing.
  void AssignData(const IButtonPropClient* other) override;
  // Adds the string argument "Material".
  void GetScriptArguments(const Property* prop, ScriptArgInfo& args) const override;
  // Takes the first value of an element "Material" when there is one (the
  // record itself may be it); true.
  bool AssignFromScriptArguments(const Property* prop, const ScriptArgInfo& args) override;

  static constexpr const wchar_t* kNotAssigned = L"Not Assigned";

private:
  IDesign* m_Design;
  AString m_Material;
};
