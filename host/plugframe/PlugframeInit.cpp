#include "host/plugframe/PlugframeInit.h"

namespace {

// The module-base library's own interface strings. It registers no classes,
// so its record is complete from the start and never has to take over the
// registration lists of the module that calls it.
constexpr StringResource kPlugframeStrings[] = {
    {6019, L"Revert"},
    {17066, L"The solution was not found."},
    {17067, L"The solution %s was not found."},
    {17075, L"Each argument must list a variation, a setup name and a solution name."},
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
