// CSolutionFolder: the "Results" folder of a design instance in the project
// tree. Its menu commands go to its command target (CSolutionCmdTarget),
// which the solution module made with it; the folder does not own it.
#pragma once

#include "host/viewassets/ItemBase.h"

class CSolutionCmdTarget;
class CSolutionModule;

class CSolutionFolder : public CItemBase {
public:
  // An item on the instance, placed by the module's results-folder order number.
  CSolutionFolder(CSolutionModule* module, CSolutionCmdTarget* target, IDesignInstance* instance);
  CSolutionFolder(const CSolutionFolder& other) = default;
  CSolutionFolder& operator=(const CSolutionFolder& other) = default;
  ~CSolutionFolder() override;

  // "Results".
  AString GetItemText() const override;
  // Icon resource 18014.
  HICON GetItemIcon() const override;
  int GetOrderNumber() const override { return m_OrderNumber; }
  CSolutionCmdTarget* GetCmdTarget() const { return m_Target; }

private:
  CSolutionCmdTarget* m_Target;
  int m_OrderNumber;
};
