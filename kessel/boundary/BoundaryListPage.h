// CBoundaryListPage: a page of the design's list dialog with one row per
// boundary (or per excitation) in the store's priority order: name, type and
// description. Rows selected in the grid are selected in the 3-D view; the
// Delete button deletes the selected boundaries with one undoable command and
// the Properties button puts them on the property editor.
//
//   CBoundaryListPage boundaries(&module, false, kBoundaryTab);   // page 1
//   CBoundaryListPage excitations(&module, true, kBoundaryTab);   // page 2
//   boundaries.SetDesignInstance(instance);   // the list dialog's instance
//
// The page is written against the calls the list dialog makes of its pages
// (any item selected, delete, properties, find, names); the dialog itself
// lives with the design. Opening and closing the page with OK puts back the
// 3-D selection from before it opened.
#pragma once

#include <vector>

#include "host/mfc/Dialog.h"
#include "host/mfc/QuorraGrid.h"

class CBoundaryModule;
class CUIBoundary;
class IDesignInstance;
class IPropEditor;

class CBoundaryListPage : public CPropertyPage {
public:
  static constexpr unsigned k_TemplateID = 18004;
  static constexpr int k_GridID = 5038;

  CBoundaryListPage(CBoundaryModule* module, bool excitations, int propertyTab);

  // 1 for the boundaries page, 2 for the excitations page.
  int GetPageNumber() const { return m_Excitations ? 2 : 1; }
  bool IsExcitationsPage() const { return m_Excitations; }
  // The design instance of the list dialog the page is on.
  void SetDesignInstance(IDesignInstance* instance) { m_Instance = instance; }
  IDesignInstance* GetDesignInstance() const { return m_Instance; }
  // The UI object that was selected when the page was made (null: none).
  const CUIBoundary* GetPreviouslySelected() const { return m_PreviouslySelected; }

  void DoDataExchange(CDataExchange* dx) override;
  int OnInitDialog() override;
  void OnOK() override;
  void OnSize(unsigned type, int cx, int cy) override;

  // ---- what the list dialog asks of its pages
  virtual bool AnyItemSelected() const;
  virtual void OnDeleteButton();
  virtual void OnPropertiesButton();
  virtual bool IsDeleteEnabled() const { return true; }
  virtual bool IsFindEnabled() const;
  virtual void GetAllNames(std::vector<AString>& names) const;
  virtual void SelectItemByNames(const std::vector<AString>& names);
  // The page tells its dialog whether any row is selected (Delete and
  // Properties follow it); kept here for the dialog to read.
  virtual void OnSelectionChanged(bool anySelected) { m_AnySelectedNotice = anySelected; }
  bool GetLastSelectionNotice() const { return m_AnySelectedNotice; }

  // ---- grid events
  void OnBndSelectionChanged(long row, long col);
  void OnClickInColumnHeader(long col);

  CQuorraSortableGridCtrl& GetGrid() { return m_Grid; }

protected:
  // Shows the property editor for the page's tab; true when the user changed
  // anything. The desktop's editor is modeless here: nothing is shown and the
  // answer is false (a host with a modal editor replaces this).
  virtual bool ShowPropEditor(IPropEditor& editor, int tab) { return false; }

private:
  void SetUIBoundarySelectionStateToMatchGrid();
  bool HasDescriptionColumn() const { return m_Grid.GetNumColumns() > 2; }

  CQuorraSortableGridCtrl m_Grid;
  bool m_Excitations;
  CBoundaryModule* m_Module;
  CUIBoundary* m_PreviouslySelected = nullptr;
  int m_PropertyTab;
  int m_LastWidth = 0;
  int m_LastHeight = 0;
  IDesignInstance* m_Instance = nullptr;
  bool m_AnySelectedNotice = false;
};
