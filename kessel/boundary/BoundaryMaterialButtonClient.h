// CBoundaryMaterialButtonClient: the material property of a boundary type
// that has one: it shows a material name ("Not Assigned" for none), copies
// itself for undo, and reads and writes its script form (one string
// argument "Material").
//
//   CBoundaryMaterialButtonClient client(design, L"");   // "Not Assigned"
//   std::vector<ScriptArgInfo> args;  client.GetScriptArguments(args);
//   client.AssignFromScriptArguments(arg);                // "Material" when given
//   if (client.OnClickButton(&prop)) ...                  // the user picked one
#pragma once

#include <memory>
#include <vector>

#include "host/plinth/AString.h"
#include "host/viewkit/ScriptArgInfo.h"

class IDesign;
class Property;

class CBoundaryMaterialButtonClient {
public:
  // An empty material name becomes "Not Assigned".
  CBoundaryMaterialButtonClient(IDesign* design, const AString& material);
  virtual ~CBoundaryMaterialButtonClient() = default;

  void SetMaterial(const AString& material) { m_Material = material; }
  const AString& GetMaterial() const { return m_Material; }
  AString GetButtonText() const { return m_Material; }
  IDesign* GetDesign() const { return m_Design; }

  // The property grid's button: lets the user pick a material (the host's
  // material picker, starting from this one). A pick becomes the material,
  // is brought into the design's project, and the client itself is answered
  // for the grid to apply; a cancel answers null and changes nothing.
  CBoundaryMaterialButtonClient* OnClickButton(Property* prop);

  bool SupportsUndoRedo() const { return true; }
  std::unique_ptr<CBoundaryMaterialButtonClient> CloneData() const;
  // Copies the material of another client of this class; another kind is
  // reported ("pClient").
  void AssignData(const CBoundaryMaterialButtonClient* other);
  // Appends the string argument "Material".
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const;
  // Takes the first value of an element "Material" when there is one; true.
  bool AssignFromScriptArguments(const ScriptArgInfo& args);

  static constexpr const wchar_t* kNotAssigned = L"Not Assigned";

private:
  IDesign* m_Design;
  AString m_Material;
};
