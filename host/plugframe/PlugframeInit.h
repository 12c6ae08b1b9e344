// Start-up of the module-base host library: links its resources into the
// calling module's resource chain so that its strings can be loaded.
//
//   InitPlugframeDLL();   // called by every library that builds on module bases
#pragma once

#include "host/mfc/ResourceModule.h"
#include "host/plinth/AString.h"

// Links the module-base library into the current module state's chain (one
// further link per call, as extension libraries do). Answers false only when the
// link could not be made.
bool InitPlugframeDLL();

// The module-base library's resources (its module instance handle).
HINSTANCE GetPlugframeInstance();
// A text of the module-base library's own string table (empty when it has
// none), whatever the current module state.
AString LoadPlugframeString(unsigned id);
