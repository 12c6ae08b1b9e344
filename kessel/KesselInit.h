// Start-up of the library and access to the host application.
//
// Calling order required of the host:
//   load the library   -> its entry point links it into the resource chain
//   InitKesselDLL()    -> links it into the caller's chain again, starts the
//                         module-base library, registers message libraries
//                         30000 "EmProduct" and 37000 "mesherror"
//   InitializeKessel(app) -> keeps the application object, starts units/values
// and only then any use of the exported classes:
//
//   if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(msg);
//   AString undo = LoadEMString(18056);   // "Clear Linked Data"
//
// On Linux the entry point runs from the library's load-time constructors
// (the raw hook first, the process-attach call after the library's own static
// constructors) and the process-detach call from its unload-time destructor.
// Everything runs on the thread that loads the library and then on the host's
// user-interface thread.
#pragma once

#include "host/mfc/ResourceModule.h"
#include "host/plinth/AString.h"
#include "host/plinth/QuorraApplication.h"

class QuorraMessageManager;

extern "C" {
// Links the library into the calling module's resource chain (a further link
// on every call), initialises the module-base host library and registers the
// library's two message libraries (again on every call).
void InitKesselDLL();
// Keeps `app` (null included) in the application slot, then initialises the
// host's unit system and value system with its IQuorraApplication part;
// answers what the value system's initialisation answers.
bool InitializeKessel(QuorraApplication* app);
}

// The library's entry point: reason 1 (process attach) initialises the
// extension record with `instance` and links the library into the chain,
// answering 0 when the record cannot be initialised (the load fails); reason 0
// (process detach) terminates the record, unlinking the library; reasons 2 and
// 3 (thread attach and detach) do nothing. Answers 1 otherwise.
int DllMain(HINSTANCE instance, unsigned long reason, void* reserved);
// The hook that runs before the library's static constructors: at process
// attach it parks the current module state's class and factory lists so that
// what the constructors register belongs to the library. Always answers 1.
int RawDllMain(HINSTANCE instance, unsigned long reason, void* reserved);

// The application's message manager, or null before InitializeKessel (or when
// the application object was null). Callers skip posting on null.
QuorraMessageManager* GetAppMessageManager();
// The host application object kept by InitializeKessel (null before).
QuorraApplication* GetKesselApplication();
// The text of an entry of the library's own string table (empty when the
// table has no such id or the library is not linked into the chain).
AString LoadEMString(unsigned id);
// The library's module instance handle (its resources).
HINSTANCE GetKesselInstance();
// The library's extension record.
const AFX_EXTENSION_MODULE& GetKesselExtensionModule();
