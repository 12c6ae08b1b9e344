// The library's own string table: short interface texts (undo texts, captions,
// column titles and a few messages) under ids 18020 to 18113, and the
// status-bar prompts of commands 52007 and 52008. They are loaded through the resource chain with LoadEMString
// (KesselInit.h) once the library is linked into it.
#pragma once

#include "host/mfc/ResourceModule.h"

// The library's resources; its module instance handle is their address. Used
// only inside the library (it is bound locally, so a second copy of the library
// loaded into the same process keeps its own).
__attribute__((visibility("hidden"))) extern const CResourceModule g_KesselResources;
