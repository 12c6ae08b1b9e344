#include "kessel/solution/FileXferCBInterface.h"

#include "host/plinth/Assert.h"
#include "host/plinth/FileNames.h"

bool FileXferCBInterface::IsFileOpen(const AString& path) const {
  for (const auto& [handle, object] : mOpenFiles) {
    if (!QUO_ASSERT_TEXT(object != nullptr, "Why do we get an entry with NULL FileXferObject*")) continue;
    if (LongFileName::SameFile(object->path, path)) return true;
  }
  return false;
}

bool EngineManagerWFileXfer::IsFileOpen(const AString& path) const {
  for (EngineRun* run : GetTrackedRuns())
    if (const EngineRunWFileXfer* r = dynamic_cast<const EngineRunWFileXfer*>(run); r && r->IsFileOpen(path)) return true;
  return false;
}
