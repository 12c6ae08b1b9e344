// CUIBoundary: the user-interface object of one boundary or excitation.
//
// It is the boundary's drawing in the 3-D view (CUIAssignable), the factory
// of the commands that add or edit a boundary of its type, and the place
// where a product tells the framework its type name, standard base name,
// user defaults, property tab and edit dialog. Each product boundary type
// derives from it. The module keeps one registered object per stored
// boundary and makes short-lived free ones to ask type questions.
//
//   class CPortUI : public CUIBoundary {
//   public:
//     using CUIBoundary::CUIBoundary;
//     AString GetBoundaryTypeName() const override { return L"Wave Port"; }
//     AString GetStandardBaseName() const override { return L"WavePort"; }
//     std::unique_ptr<QuorraCommand> CreateAddBoundaryCommand(IDesignInstance* i, CBoundary* b) override;
//     ...
//   };
//
// The object never owns its boundary. Nesting: a boundary's data names its
// parent by ID; level 1 is top level.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "host/viewassets/PropServer.h"
#include "kessel/boundary/AssignableModule.h"

class CBoundary;
class CBoundaryDefaults;
class CBoundaryModule;
class CBoundData;
class CGlobalBoundData;
class IDesignInstance;
class QuorraCommand;

class CUIBoundary : public IPropServer, public CUIAssignable {
public:
  CUIBoundary(CBoundary* boundary, CBoundaryModule* module);
  CUIBoundary(const CUIBoundary& other) = default;
  CUIBoundary& operator=(const CUIBoundary& other) = default;
  ~CUIBoundary() override = default;

  CBoundaryModule* GetBoundaryModule() const;
  const CBoundary* GetBoundary() const;
  CBoundary* GetBoundaryForEdit();
  const CBoundData* GetBoundData() const;
  CBoundData* GetBoundDataForEdit();
  CGlobalBoundData* GetGlobalBoundData() const { return m_GlobalData; }
  void SetGlobalBoundData(CGlobalBoundData* data) { m_GlobalData = data; }

  // The module's object of the parent ID; null at top level.
  const CUIBoundary* GetParent() const;
  CUIBoundary* GetParentForEdit();
  // 1 without a parent, else the data's level + 1.
  int GetLevel() const;

  // ---- property server: "Name" (editable) and "Type" (read only), on the
  // product's tab (GetPropTabType)
  // Adds this object to the editor on its tab.
  bool AddToPropEditor(IPropEditor& editor) override;
  // "Name" {8} and "Type" {3, 8}; nothing on another tab.
  bool GetAllProps(PropList& list, IDesignEditorInstance* instance, int tab) override;
  using IPropServer::GetAllProps;
  // The property editor's change of this boundary inside `cmd`: clones the
  // boundary, applies the changes marked changed, validates the clone
  // (failure: the module's queued messages are shown, false), saves the
  // boundary for undo, marks the command's boundary record (edited, sub-type
  // 0x2) and takes the clone's values. False when nothing applied.
  bool ChangeAllProps(const std::vector<PropChange>& changes, QuorraCommand* cmd, int tab) override;
  // "BoundarySetup:<name>".
  AString GetUniqueNameForServer() const override;
  // True for "Name" and "Type" in any letter case.
  bool DoesPropExist(const AString& name) const override;
  // "Name" on this tab applies; PropFlag::k_Differs when its value is not
  // this boundary's name.
  bool MatchProp(const Property& prop, int tab, PropFlagSet& flags) override;
  // "Name" (case ignored) sets the target's name: true; any other: false.
  virtual bool ChangeProp(const Property* prop, CBoundary* target) const;

  // ---- product
  // Shows the product's dialog; 1 (OK), 12325 (Finish), 2 (Cancel) or 10 (a
  // pick in the 3-D view was asked for).
  virtual int RunEditDialog(IDesignInstance* instance) = 0;
  virtual void DoGeometryAction(IDesignInstance* instance) {}
  virtual void GeometryActionSucceeded() {}
  virtual void GeometryActionFailed() {}
  // The command that adds the new boundary (the command owns it from then on).
  virtual std::unique_ptr<QuorraCommand> CreateAddBoundaryCommand(IDesignInstance* instance, CBoundary* boundary) = 0;
  // The command that replaces the boundary of `oldName` by the edited copy
  // (the command owns the copy).
  virtual std::unique_ptr<QuorraCommand> CreateEditBoundaryCommand(IDesignInstance* instance, const AString& oldName,
                                                                   CBoundary* edited) = 0;
  virtual AString GetBoundaryTypeName() const = 0;
  virtual AString GetStandardBaseName() const = 0;
  // A new defaults object of the type (the caller deletes it), or null.
  virtual std::unique_ptr<CBoundaryDefaults> GetBoundaryDefaults() const = 0;
  // One clone per assigned entity, each holding that entity alone, named
  // uniquely from the boundary's name against the store and each other.
  // The caller owns the clones.
  virtual void SplitBoundary(std::list<CBoundary*>& parts) const;
  // The base reports "0" and answers null: products that split supply it.
  virtual std::unique_ptr<QuorraCommand> CreateAddBoundaryGroupCommand(IDesignInstance* instance,
                                                                       const CBoundary* group,
                                                                       const std::list<CBoundary*>& parts,
                                                                       CBoundaryModule* module);
  virtual bool DoesNeedSplit() const { return false; }
  virtual int GetPropTabType() const = 0;

  // ---- drawing
  void DeselectDrawing() override;
  AString GetDrawingCategoryName() const override;
  void GetVisColor(float* rgb) const override;
  bool NeedClearCache(QuorraCommand* cmd) const override;

private:
  // The boundary and module this object was made for, kept typed: the module
  // asks for them for every object after every command.
  CBoundary* m_Boundary;
  CBoundaryModule* m_BoundaryModule;
  CGlobalBoundData* m_GlobalData = nullptr;
};
