#include "host/plugframe/PlugframeInit.h"

namespace {

// The module-base library carries no strings of its own yet; its record still
// takes part in the chain so that later resources need no start-up change. It
// registers no classes, so its record is complete from the start and never has
// to take over the registration lists of the module that calls it.
const CResourceModule s_PlugframeResources{"plugframe", {}};
AFX_EXTENSION_MODULE s_PlugframeRecord{true, &s_PlugframeResources, &s_PlugframeResources, nullptr, nullptr};

}  // namespace

HINSTANCE GetPlugframeInstance() { return &s_PlugframeResources; }

bool InitPlugframeDLL() {
  s_PlugframeRecord.bInitialized = true;  // a full unload elsewhere may have cleared it
  return CDynLinkLibrary::Link(s_PlugframeRecord, false) != nullptr;
}
