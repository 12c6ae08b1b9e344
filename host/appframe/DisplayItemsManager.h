// DisplayItemsManager: the display items (result views, profile and mesh
// statistics tables) a design offers, and the problem types its product
// names. Headless: refreshes and view dialogs are recorded so callers and
// tests can see what the desktop would have redrawn or opened.
//
//   DisplayItemsManager& dim = design.GetDisplayItemsManager();
//   dim.SetProblemTypes({L"Modal", L"Terminal"});
//   int t = dim.GetProblemType(L"terminal");   // 1; -1 for an unknown name
//   dim.RefreshDisplayItem(L"Profile", SolutionVariationKey(3, L"", id::invalidID, id::invalidID), -1);
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/resultstore/SolutionVariationKey.h"

class DesignInstanceBase;

class DisplayItemsManager {
public:
  struct Refresh {
    AString label;
    SolutionVariationKey key;
    long id = -1;
  };
  struct ViewDialog {
    DesignInstanceBase* instance = nullptr;
    SolutionVariationKey key;
    long id = -1;
    bool modeless = false;
  };

  // The product's problem types, index = problem type.
  void SetProblemTypes(std::vector<AString> names) { m_ProblemTypes = std::move(names); }
  const std::vector<AString>& GetProblemTypes() const { return m_ProblemTypes; }
  // Index of a problem type by name (ASCII case folded); -1 when unknown.
  int GetProblemType(const AString& name) const;
  // The name of a problem type; empty for an index out of range.
  AString GetProblemTypeStr(int type) const;

  // Asks the desktop to redraw the display item `label` for `key`.
  void RefreshDisplayItem(const AString& label, const SolutionVariationKey& key, long id);
  const std::vector<Refresh>& GetRefreshes() const { return m_Refreshes; }

  // Opens the view dialog of a display item; false when no instance is given.
  bool CreateViewDialog(DesignInstanceBase* instance, const SolutionVariationKey& key, long id, bool modeless);
  const std::vector<ViewDialog>& GetViewDialogs() const { return m_ViewDialogs; }

  // Opens the design's display-items dialog (every display item of the key's
  // setup, none chosen); false when no instance is given.
  bool ShowDisplayItemsDlg(DesignInstanceBase* instance, const SolutionVariationKey& key, long id);
  const std::vector<ViewDialog>& GetDisplayItemsDialogs() const { return m_ItemsDialogs; }

  void ClearRecords() {
    m_Refreshes.clear();
    m_ViewDialogs.clear();
    m_ItemsDialogs.clear();
  }

private:
  std::vector<AString> m_ProblemTypes;
  std::vector<Refresh> m_Refreshes;
  std::vector<ViewDialog> m_ViewDialogs;
  std::vector<ViewDialog> m_ItemsDialogs;
};
