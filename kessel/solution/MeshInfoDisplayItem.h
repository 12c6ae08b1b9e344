// MeshInfoDisplayItem: the solution display "Mesh Statistics", and
// MeshInfoDisplayItemUI, its page: a read-only grid with one row per body of
// the solver's mesh statistics (the initial mesh's when the solution has
// none), the total of mesh elements, and "Export..." to write the report
// (ExportMeshInfoCmd) to a ".mstat" file.
//
//   MeshInfoDisplayItem item(design->GetSolutionModule());
//   std::unique_ptr<DisplayItemUI> ui = item.CreateUI(&page, key, problemType);
//   ui->Create();   // fills the grid
#pragma once

#include <memory>

#include "host/appframe/DisplayItem.h"
#include "host/mfc/QuorraGrid.h"

class CSolutionModule;

class MeshInfoDisplayItem : public DisplayItem {
public:
  explicit MeshInfoDisplayItem(const CSolutionModule* module);
  // Resets the process-wide index.
  ~MeshInfoDisplayItem() override;

  void SetIndex(int index) override { mIndex = index; }
  int GetIndex() const override { return mIndex; }
  std::unique_ptr<DisplayItemUI> CreateUI(CWnd* page, const SolutionVariationKey& key, int problemType) override;
  // The same setup and exactly the same variation text.
  bool IsKeyEqual(const SolutionVariationKey& a, const SolutionVariationKey& b) const override;
  bool SolutionDependent() const override { return false; }

  static int GetItemIndex() { return mIndex; }
  // The label's string id (18086, "Mesh Statistics").
  static int GetItemLabel() { return 18086; }

private:
  const CSolutionModule* m_Module;
  static int mIndex;
};

class MeshInfoDisplayItemUI : public DisplayItemUI {
public:
  static constexpr unsigned k_TemplateID = 18085;
  static constexpr int k_Grid = 4048;
  static constexpr int k_NoStatistics = 4049;
  static constexpr int k_Total = 4058;
  static constexpr int k_Export = 5150;

  MeshInfoDisplayItemUI(CWnd* page, const SolutionVariationKey& key, int problemType, const CSolutionModule* module);
  ~MeshInfoDisplayItemUI() override;

  void DoDataExchange(CDataExchange* dx) override;
  int OnInitDialog() override;
  void UpdateDisplay() override;
  // While the initial mesh is shown: valid as long as its version is current.
  bool Validate() override;
  void OnSize(unsigned type, int cx, int cy) override;
  // The "Export..." button.
  void OnExport();

  CQuorraSortableGridCtrl& GetGrid() { return m_Grid; }
  int GetTotal() const { return m_Total; }
  bool IsShowingInitialMesh() const { return m_ShowInitialMesh; }
  long GetInitialMeshVersion() const { return m_InitialMeshVersion; }

private:
  const CSolutionModule* m_Module;
  int m_DefaultLeftMargin = 0;
  long m_InitialMeshVersion;
  bool m_ShowInitialMesh = false;
  CQuorraSortableGridCtrl m_Grid;
  int m_Total = 0;
};
