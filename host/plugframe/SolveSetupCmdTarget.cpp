/*
 * Looks up the selected setup item afresh on each call; without a project window the answer is
 * null.
 */
#include "host/plugframe/SolveSetupCmdTarget.h"

#include "host/plugframe/UISolveSetup.h"
#include "host/viewassets/ItemBase.h"
#include "host/viewkit/Desktop.h"

CSolveSetupItem* CSolveSetupCmdTarget::GetSelectedItem() const {
  IProjectWindow* window = GetGlobalIDesktop()->GetProjectWindow();
  return window ? dynamic_cast<CSolveSetupItem*>(window->GetSelectedItem()) : nullptr;
}
