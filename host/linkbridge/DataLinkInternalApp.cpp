/*
 * Holds the process-wide slot that nested scopes set and restore.
 */
#include "host/linkbridge/DataLinkInternalApp.h"

DataLinkInternalApp*& DataLinkInternalApp::Current() {
  static DataLinkInternalApp* s_Current = nullptr;
  return s_Current;
}
