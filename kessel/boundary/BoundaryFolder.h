// BoundaryFolder: the "Boundaries" or "Excitations" folder of a design
// instance's project tree, as the boundary module sees it. The module makes
// one per instance and kind through the product and asks it to follow its
// UI boundaries after every command.
#pragma once

#include "host/appframe/DesignInstance.h"

class CUIBoundary;

class BoundaryFolder : public CTreeItem {
public:
  BoundaryFolder(const AString& name, IDesignInstance* instance) : CTreeItem(name), m_Instance(instance) {}
  IDesignInstance* GetDesignInstance() const { return m_Instance; }
  // Brings the item of the UI boundary in line with it (made when missing).
  virtual void SynchronizeFolder(CUIBoundary* ui) {}
  // Drops child items that no longer belong under the UI boundary's item.
  virtual void RemoveInvalidChildItem(CUIBoundary* ui) {}

private:
  IDesignInstance* m_Instance;
};
