/*
 * Runs the material picker and hands its answer on, bringing the chosen material into the project
 * first.
 */
#include "host/appframe/MaterialPick.h"

#include "host/appframe/Project.h"
#include "host/mfc/Dialog.h"
#include "host/mfc/ModalDriver.h"

// The choice stays in a local until accepted, so `current` and `picked` may be the same string.
int PickMaterialIntoProject(IProject* project, const AString& current, AString& picked) {
  AString chosen;
  const int answer = RunMaterialPicker(current, chosen);
  if (answer != IDOK) return answer;
  if (chosen.empty()) return IDCANCEL;
  if (project) project->BringMaterialIntoProject(chosen);
  picked = chosen;
  return IDOK;
}
