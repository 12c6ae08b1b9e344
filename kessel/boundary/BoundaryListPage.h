// CBoundaryListPage: a page of the design's list dialog with one row per
// boundary (or per excitation) in the store's priority order: name, type and
// description. Rows selected in the grid are selected in the 3-D view; the
// Delete button deletes the selected boundaries with one undoable command and
// the Properties button puts them on the property editor.
//
//   CBoundaryListPage boundaries(&module, false, kBoundaryTab);   // page 1
//   CBoundaryListPage excitations(&module, true, kBoundaryTab);   // page 2
//   design.DisplayListDlg(instance, {&model, &boundaries, &excitations}, 1, true);
//
// The list dialog sets the page's instance and calls its buttons (Delete,
// Properties, find by name). Opening and closing the page with OK puts back
// the 3-D selection from before it opened.
#pragma once

#include <vector>

#include "host/mfc/QuorraGrid.h"
#include "host/viewassets/ModuleListDlg.h"

class CBoundaryModule;
class CUIBoundary;
class IDesignInstance;
class IPropEditor;

class CBoundaryListPage : public CModuleListDlgPage {
public:
  static constexpr unsigned k_TemplateID = 18004;
  static constexpr int k_GridID = 5038;

  CBoundaryListPage(CBoundaryModule* module, bool excitations, int propertyTab);

  // 1 for the boundaries page, 2 for the excitations page.
  int GetPageNumber() const { return m_Excitations ? 2 : 1; }
  bool IsExcitationsPage() const { return m_Excitations; }
  // The design instance of the list dialog the page is on.
  IDesignInstance* GetDesignInstance() const { return GetListDlgInstance(); }
  // The UI object that was selected when the page was made (null: none).
  const CUIBoundary* GetPreviouslySelected() const { return m_PreviouslySelected; }

  void DoDataExchange(CDataExchange* dx) override;
  int OnInitDialog() override;
  void OnOK() override;
  void OnSize(unsigned type, int cx, int cy) override;

  // ---- what the list dialog asks of its pages
  bool AnyItemSelected() const override;
  void OnDeleteButton() override;
  void OnPropertiesButton() override;
  bool IsFindEnabled() const override;
  void GetAllNames(std::vector<AString>& names) const override;
  void SelectItemByNames(const std::vector<AString>& names) override;
  AFX_MODULE_STATE* GetModuleState() const override;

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
};
