#include "kessel/KesselInit.h"

#include <cstdio>

#include "host/plinth/MessageManager.h"
#include "host/plinth/Units.h"
#include "host/plinth/Value.h"
#include "host/plugframe/PlugframeInit.h"
#include "host/viewkit/StringLoading.h"
#include "kessel/KesselStrings.h"

// The library's own work is done by functions with internal linkage, so that a
// second copy of the library loaded into the same process uses its own record
// and slot rather than binding to the first copy's exported functions.
namespace {

AFX_EXTENSION_MODULE s_ExtensionModule;

// The host application object; null from load until InitializeKessel, never
// cleared afterwards.
QuorraApplication* s_Application = nullptr;

int EntryPoint(HINSTANCE instance, unsigned long reason) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (!AfxInitExtensionModule(s_ExtensionModule, instance)) return 0;
    CDynLinkLibrary::Link(s_ExtensionModule, false);  // a failed allocation links nothing
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(s_ExtensionModule, false);
  }
  return 1;
}

int RawEntryHook(unsigned long reason) {
  if (reason == DLL_PROCESS_ATTACH) AfxCoreRawDllMainAttach();
  return 1;
}

QuorraMessageManager* MessageManagerOf(QuorraApplication* app) {
  if (!app) return nullptr;
  IQuorraApplication* part = app;  // through the virtual-base offset
  return part->GetMessageManager();
}

// Load and unload. The raw hook runs before every other constructor of the
// library; the process-attach call runs with the ordinary constructors, and
// the library's string table is constant-initialised, so nothing it needs is
// still unbuilt. A failing attach cannot fail the load here; it is reported
// and the library stays out of the resource chain.
__attribute__((constructor(101))) void OnLoadEarly() { RawEntryHook(DLL_PROCESS_ATTACH); }

__attribute__((constructor)) void OnLoad() {
  if (!EntryPoint(&g_KesselResources, DLL_PROCESS_ATTACH))
    std::fputs("kessel: the library could not be initialised as an extension module\n", stderr);
}

__attribute__((destructor)) void OnUnload() { EntryPoint(&g_KesselResources, DLL_PROCESS_DETACH); }

}  // namespace

int DllMain(HINSTANCE instance, unsigned long reason, void* reserved) {
  (void)reserved;
  return EntryPoint(instance, reason);
}

int RawDllMain(HINSTANCE instance, unsigned long reason, void* reserved) {
  (void)instance;
  (void)reserved;
  return RawEntryHook(reason);
}

extern "C" void InitKesselDLL() {
  CDynLinkLibrary::Link(s_ExtensionModule, false);
  InitPlugframeDLL();
  RegisterMessageLibrary(30000, L"EmProduct");
  RegisterMessageLibrary(37000, L"mesherror");
}

extern "C" bool InitializeKessel(QuorraApplication* app) {
  s_Application = app;
  IQuorraApplication* part = app;  // null stays null
  Units::InitializeUnits(part);
  return Value::InitializeValues(part);
}

QuorraMessageManager* GetAppMessageManager() { return MessageManagerOf(s_Application); }

QuorraApplication* GetKesselApplication() { return s_Application; }

AString LoadEMString(unsigned id) { return i18n::LoadAString(id); }

HINSTANCE GetKesselInstance() { return &g_KesselResources; }

const AFX_EXTENSION_MODULE& GetKesselExtensionModule() { return s_ExtensionModule; }
