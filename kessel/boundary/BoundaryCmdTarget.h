// BoundaryCmdTarget: the menu command target behind the "Boundaries" and
// "Excitations" folders: assign a new boundary of a type with its dialog,
// edit the boundary under edit, reassign to the selection, delete all of a
// kind, select in the 3-D view. A product derives from it and maps its menu
// command IDs to these handlers; each folder binds one to the module.
//
//   target.SetModule(&module);
//   target.SetDesignInstance(instance);       // or the folder's instance
//   target.AssignBoundary(kWavePort, -1);     // dialog; OK runs the add command
//
// The boundary under edit lives in the module's edit state between the
// dialog's openings (end code 10: a pick in the 3-D view); the store gets it
// only through a command.
#pragma once

#include "host/mfc/CmdTarget.h"

class BoundaryFolder;
class BoundaryItem;
class CBoundaryModule;
class CUIBoundary;
class IDesignInstance;

class BoundaryCmdTarget : public CCmdTarget {
public:
  BoundaryCmdTarget() = default;

  void SetModule(CBoundaryModule* module) { m_Module = module; }
  CBoundaryModule* GetModule() const { return m_Module; }
  void SetFolder(BoundaryFolder* folder) { m_Folder = folder; }
  BoundaryFolder* GetFolder() const { return m_Folder; }
  // The folder's instance, else the one set here.
  IDesignInstance* GetDesignInstance() const;
  void SetDesignInstance(IDesignInstance* instance) { m_Instance = instance; }

  // A new boundary of the type on the selection, with the dialog. With a
  // related type (0 or more) and no boundary of the type yet, the settings
  // shared by the related type are taken over.
  void AssignBoundary(int type, int relatedType);
  // Shows the dialog for the module's saved boundary and carries out the
  // result (1 or 12325: the add or edit command; 2: nothing; 10: the edit
  // state is kept for the pick). Answers the dialog's end code (0: no dialog).
  static int ShowDialogAndEditBoundary(CBoundaryModule* module, IDesignInstance* instance);
  // Reassigns the boundary to the selection; a selection its data refuses
  // shows the messages and keeps the old assignment.
  void DoBoundaryReassign(CUIBoundary* ui);
  void OnDeleteAll(bool excitations);
  // The design's list dialog (every module's pages) opened on `page`: 1 the
  // boundaries, 2 the excitations.
  void OnList(int page);
  // Selects the boundary's assignment in the 3-D view (replacing the
  // selection); nothing for a boundary without an assignment.
  void OnRclickSelect(CUIBoundary* ui);
  // The same for the selected tree item's boundary.
  void OnRclickSelect();
  // Whether the 3-D editor can zoom (the zoom command's enabled state).
  bool OnUpdateZoomToBoundaryItem() const;
  void OnUpdateZoomToBoundaryItem(CCmdUI* cmdUI) const;
  // Zooms the 3-D view to the drawing of the selected tree item's boundary.
  void OnZoomToBoundaryItem();
  // The reprioritise dialog; OK runs the reprioritise command (undoable).
  void OnReprioritize();
  // The visualisation options of the module's boundaries (no ports entry).
  void OnVisOptions();
  // The default base-name dialog (it saves the user's names itself).
  void OnAssignDefaultBaseName();
  // The project tree's selected item of the instance, when it is a boundary
  // item; otherwise "selectedItem" is reported and null answered.
  BoundaryItem* GetSelectedItem() const;

private:
  CBoundaryModule* m_Module = nullptr;
  BoundaryFolder* m_Folder = nullptr;
  IDesignInstance* m_Instance = nullptr;
};
