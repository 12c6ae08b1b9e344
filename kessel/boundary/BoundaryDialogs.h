// Three modal dialogs of the boundary module:
//
// CBndReassignDlg picks the boundary (or excitation) whose geometry is to be
// reassigned; CReprioritizeBndsDlg puts the boundaries into a new order of
// priority by dragging grid rows; CDefaultBndBaseNameDlg edits the base names
// from which new boundaries of each type take their names.
//
//   CReprioritizeBndsDlg dlg(&module, nullptr);
//   if (dlg.DoModal() == IDOK) {
//     std::list<const CBoundary*> order;       // highest priority first
//     dlg.GetReprioritizedList(order);
//     ... CReprioritizeBndsCmd(instance, order, &module) ...
//   }
//
// The reprioritise dialog shows boundaries only (excitations keep their
// place) and keeps ports (the higher-priority block) apart from the others:
// a row dropped across the border stops at the border. The base-name dialog
// writes the user's names to the desktop settings itself.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "host/mfc/Dialog.h"
#include "host/mfc/QuorraGrid.h"
#include "host/plinth/AString.h"

class CBoundary;
class CBoundaryModule;
class CBoundaryNameDefaults;
class CUIBoundary;

class CBndReassignDlg : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 18005;
  static constexpr int k_PromptID = 5051;
  static constexpr int k_ListID = 5073;

  CBndReassignDlg(CBoundaryModule* module, bool excitations, CWnd* parent);
  // The caption and the prompt above the list.
  void SetText(const AString& caption, const AString& prompt);
  // Only (include) or all but (not include) the boundaries of these types;
  // an empty list with include set is reported and taken as given.
  void SetBoundaryFilter(const std::vector<int>& types, bool include);
  void GetFilterTypes(std::vector<int>& types) const { types = m_FilterTypes; }
  // The chosen boundary after OK (null when none was listed or chosen).
  CUIBoundary* GetSelectedUIBoundary() const { return m_Selected; }
  bool GetIsExcitation() const { return m_Excitations; }
  // Takes the list's selected entry as the answer.
  void SaveSelection();

  int OnInitDialog() override;
  void OnOK() override;
  void OnDblclkBoundaryList();

private:
  virtual bool AddToBoundList(const CUIBoundary* ui) const;

  CBoundaryModule* m_Module;
  CUIBoundary* m_Selected = nullptr;
  bool m_Excitations;
  AString m_Caption;
  AString m_Prompt;
  std::vector<int> m_FilterTypes;
  bool m_Include = false;
};

class CReprioritizeBndsDlg : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 18003;
  static constexpr int k_GridID = 5055;
  // Background of the rows of higher priority (ports): RGB(173, 197, 244).
  static constexpr unsigned long k_HigherPriorityColor = 173ul | (197ul << 8) | (244ul << 16);

  CReprioritizeBndsDlg(CBoundaryModule* module, CWnd* parent);

  // The new order after OK, highest priority first.
  void GetReprioritizedList(std::list<const CBoundary*>& out) const { out = m_Result; }
  // Column 0: "1 - Lowest" .. "n - Highest" (a single row reads "1").
  void SetPriorityText();
  CQuorraGrid& GetGrid() { return m_Grid; }

  void DoDataExchange(CDataExchange* dx) override;
  int OnInitDialog() override;
  void OnOK() override;
  // The view selection of the opening comes back when the dialog closes.
  int DoModal() override;
  void OnDragAndDropRow(long from, long to);
  void OnSelectionChanged();
  void OnDestroy();

  virtual bool IsOfHigherPriority(const CBoundary* boundary) const;
  virtual int GetPriorityLevel(const CBoundary* boundary) const;
  // The boundaries shown, lowest priority first: every non-excitation.
  virtual void ModifyListForDialog(std::vector<const CBoundary*>& list);
  // A product may adjust the result (highest priority first).
  virtual void ModifyListForModule(std::list<const CBoundary*>& list) {}

private:
  const CBoundary* BoundaryOfRow(long row) const;

  CBoundaryModule* m_Module;
  CQuorraGrid m_Grid;
  std::vector<AString> m_SelectedAtOpening;
  std::list<const CBoundary*> m_Result;
};

class CDefaultBndBaseNameDlg : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 18071;
  static constexpr int k_RevertAllID = 5101;
  static constexpr int k_RevertSelectedID = 5102;
  static constexpr int k_GridID = 5103;
  // Longest base name kept.
  static constexpr int k_MaxBaseNameLength = 16;

  CDefaultBndBaseNameDlg(CBoundaryModule* module, CWnd* parent);
  ~CDefaultBndBaseNameDlg() override;

  void DoDataExchange(CDataExchange* dx) override;
  // 0 (and the dialog ends with IDCANCEL) without a store or a name-defaults
  // object.
  int OnInitDialog() override;
  void OnOK() override;
  void OnRevertSelected();
  void OnRevertAll();
  // The user changed the name of a row: an empty or invalid name becomes the
  // type's standard base name, a name longer than 16 characters is cut
  // (message 30000/106); either shows the messages and corrects the cell.
  void OnCellChanged(long row, long col);
  CQuorraSortableGridCtrl& GetGrid() { return m_Grid; }
  const CBoundaryNameDefaults* GetNameDefaults() const { return m_Defaults.get(); }

private:
  AString StandardName(const AString& typeName) const;

  CBoundaryModule* m_Module;
  CQuorraSortableGridCtrl m_Grid;
  std::unique_ptr<CBoundaryNameDefaults> m_Defaults;
};
