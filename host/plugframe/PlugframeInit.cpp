#include "host/plugframe/PlugframeInit.h"

namespace {

// The module-base library's own interface strings. It registers no classes,
// so its record is complete from the start and never has to take over the
// registration lists of the module that calls it.
constexpr StringResource kPlugframeStrings[] = {
    {6019, L"Revert"},
};
const CResourceModule s_PlugframeResources{"plugframe", kPlugframeStrings};
AFX_EXTENSION_MODULE s_PlugframeRecord{true, &s_PlugframeResources, &s_PlugframeResources, nullptr, nullptr};

}  // namespace

HINSTANCE GetPlugframeInstance() { return &s_PlugframeResources; }

AString LoadPlugframeString(unsigned id) {
  const wchar_t* text = s_PlugframeResources.FindString(id);
  return text ? AString(text) : AString();
}

bool InitPlugframeDLL() {
  s_PlugframeRecord.bInitialized = true;  // a full unload elsewhere may have cleared it
  return CDynLinkLibrary::Link(s_PlugframeRecord, false) != nullptr;
}
