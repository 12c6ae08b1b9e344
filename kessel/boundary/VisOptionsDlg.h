// The "Visualization Options" dialog: per assignment, whether its geometry,
// its name and its vectors show in the 3-D view; rows selected in the grid are
// selected in the view.
//
// CAssignableVisOptionsDlg works on any assignable module; CBoundVisOptionsDlg
// adds "All Boundaries", "All Excitations" and (with the ports flag) "All
// Ports" to the "Select" menu button.
//
//   CBoundVisOptionsDlg dlg(&module, /*ports=*/false, nullptr);
//   dlg.DoModal();                      // flags change at once; only "Close"
//
// A tick in a row that belongs to a selection of several rows sets that
// column for every selected row. View flags are no project edit: no command.
// Closing puts back the view selection from before the dialog opened.
#pragma once

#include <vector>

#include "host/mfc/Dialog.h"
#include "host/mfc/Menu.h"
#include "host/mfc/QuorraGrid.h"

class CAssignableModule;
class CBoundaryModule;
class CUIAssignable;

class CAssignableVisOptionsDlg : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 18002;
  static constexpr unsigned k_MenuID = 18015;
  static constexpr int k_GroupID = 5084;
  static constexpr int k_SelectButtonID = 5083;
  static constexpr int k_DeselectAllID = 5068;
  static constexpr int k_GridID = 5054;
  static constexpr unsigned k_SelectAll = 52000;
  static constexpr unsigned k_SelectAllBoundaries = 52001;
  static constexpr unsigned k_SelectAllExcitations = 52002;
  static constexpr unsigned k_SelectAllPorts = 52003;
  static constexpr unsigned k_SelectByName = 52004;

  CAssignableVisOptionsDlg(CAssignableModule* module, CWnd* parent);
  ~CAssignableVisOptionsDlg() override;
  CAssignableModule* GetModule() const { return m_Module; }

  virtual AString GetDialogTitle() const { return AString(); }
  virtual AString GetVisStaticText() const { return AString(); }
  // The drop-down of "Select" (null: menu resource 18015 as is).
  virtual CMenu* GetButtonMenu() { return nullptr; }
  virtual bool NeedViewVectorColumn() const { return true; }

  void DoDataExchange(CDataExchange* dx) override;
  int OnInitDialog() override;
  // Closes the dialog and puts back the view selection of the opening.
  int DoModal() override;
  void OnDestroy();

  void FillGridCtrl();
  void SelectAssignablesInView(const std::vector<AString>& names);
  void SelectAssignablesInList(const std::vector<AString>& names);
  void OnDeselectAll();
  void OnAssignableVisSelectAll();
  void OnAssignableVisSelectByName();
  void OnCellChanged(long row, long col);
  void OnGridCtrlSelectionHasChanged();
  void OnLButtonDownAssignableVisGridctrl(long pressed, long row, long col);
  void OnClickInColumnHeaderAssignableVisGridctrl(long col);

  // The user picks an entry of the "Select" drop-down: false (a reported
  // failure) when the menu has no such entry.
  bool UserChooseSelectMenu(unsigned commandID);
  // The drop-down the "Select" button shows (after OnInitDialog).
  CMenu* GetSelectMenu() { return m_SelectMenu; }
  CQuorraGrid& GetGrid() { return m_Grid; }

protected:
  std::vector<AString> AllNames() const;

private:
  void ApplyColumn(CUIAssignable* ui, int col, bool ticked);

  CAssignableModule* m_Module;
  CQuorraGrid m_Grid;
  CMenu m_ResourceMenu;
  CMenu* m_SelectMenu = nullptr;
  std::vector<AString> m_SelectedAtOpening;
  std::vector<AString> m_PressedNames;
};

class CBoundVisOptionsDlg : public CAssignableVisOptionsDlg {
public:
  CBoundVisOptionsDlg(CBoundaryModule* module, bool ports, CWnd* parent);
  // Menu 18015 without "All Ports" unless the ports flag is set.
  CMenu* GetButtonMenu() override;

  void OnBndVisSelectAllBnds() { SelectBndsOfType(true, false, false); }
  void OnBndVisSelectAllExcitations() { SelectBndsOfType(false, true, true); }
  void OnBndVisSelectAllPorts() { SelectBndsOfType(false, false, true); }
  void SelectBndsOfType(bool boundaries, bool excitations, bool ports);

private:
  CBoundaryModule* m_BoundaryModule;
  CMenu m_Menu;
  bool m_Ports;
};
