// PickMaterialIntoProject: the user picks a material with the host's material
// picker, and the project takes the pick (a material it does not hold is
// brought in). What the model dialogs and the boundary material button do.
//
//   AString picked;
//   if (PickMaterialIntoProject(instance->GetIProject(), current, picked) == IDOK) Show(picked);
#pragma once

#include "host/plinth/AString.h"

class IProject;

// Starts the picker on `current`. IDOK with `picked` set and the material in
// `project` (when there is one); IDCANCEL, or -1 without a picker, with
// `picked` untouched when the user cancels or picks no name.
int PickMaterialIntoProject(IProject* project, const AString& current, AString& picked);
