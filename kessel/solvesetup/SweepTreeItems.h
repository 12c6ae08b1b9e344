// The sweeps of a setup in the project tree: CSolutionSweepItem is a sweep's
// item under its setup's item (its text is the sweep's name; selecting it puts
// the sweep's properties into the desktop's property editor), and
// CSweepItemContainer keeps the sweep items of one setup and adds them to and
// removes them from the desktop's project window.
//
//   CSweepItemContainer items;                             // one per setup
//   items.InsertItem(new CSolutionSweepItem(uiSweep, module, instance), setupItem);
//   items.RemoveItem(uiSweep);     // out of the tree and the list; the caller owns it now
//   items.DeleteAllItems();        // out of the tree and destroyed (also on destruction)
//
// The container owns the items it lists, so it cannot be copied.
#pragma once

#include <list>

#include "host/plugframe/UISolveSetup.h"
#include "host/viewassets/ItemBase.h"
#include "host/viewassets/PropServer.h"

class CSolveSetupModule;
class CUISolutionSweep;

class CSolutionSweepItem : public CItemBase, public IPropOwner {
public:
  // Neither the UI sweep nor the module is owned.
  CSolutionSweepItem(CUISolutionSweep* uiSweep, CSolveSetupModule* module, IDesignInstance* instance)
      : CItemBase(instance, 1), m_UISweep(uiSweep), m_Module(module) {}
  CSolutionSweepItem(const CSolutionSweepItem&) = default;
  CSolutionSweepItem& operator=(const CSolutionSweepItem&) = default;
  ~CSolutionSweepItem() override = default;

  CUISolutionSweep* GetUISweep() const { return m_UISweep; }

  // The sweep's name.
  AString GetItemText() const override;
  // Shows the sweep's properties (nothing when its UI sweep has no tab title
  // or the desktop no property editor).
  void OnSelectItem() override;
  void OnDeselectItem() override;
  bool CanDeleteItem() const override { return true; }
  bool CanRenameItem() const override { return true; }
  void Refresh(IProjectWindow* window) override;

protected:
  CSolveSetupModule* GetModule() const { return m_Module; }

private:
  CUISolutionSweep* m_UISweep;
  CSolveSetupModule* m_Module;
};

class CSweepItemContainer {
public:
  CSweepItemContainer() = default;
  CSweepItemContainer(const CSweepItemContainer&) = delete;
  CSweepItemContainer& operator=(const CSweepItemContainer&) = delete;
  ~CSweepItemContainer();

  // Nothing when either is null; otherwise the item goes under the setup's
  // item in the project window and is appended (the container owns it).
  void InsertItem(CSolutionSweepItem* item, CSolveSetupItem* setupItem);
  // The first item of that UI sweep, or null.
  CSolutionSweepItem* GetSweepItem(CUISolutionSweep* uiSweep) const;
  // The first item of that UI sweep leaves the list and the tree; it is not
  // destroyed (the caller owns it). Nothing when there is none.
  void RemoveItem(const CUISolutionSweep* uiSweep);
  // Every item leaves the tree and is destroyed; the list is emptied.
  void DeleteAllItems();
  size_t size() const { return m_Items.size(); }

private:
  std::list<IItem*> m_Items;
};
