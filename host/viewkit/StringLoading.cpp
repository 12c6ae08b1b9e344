/*
 * Looks up string ids among the linked modules, telling an unknown id apart from a text that is
 * empty.
 */
#include "host/viewkit/StringLoading.h"

#include "host/mfc/ResourceModule.h"

namespace i18n {

bool LoadAString(unsigned id, AString& out) {
  if (const wchar_t* s = AfxFindStringResource(id)) {
    out = AString(s);
    return true;
  }
  out.clear();
  return false;
}

AString LoadAString(unsigned id) {
  AString s;
  LoadAString(id, s);
  return s;
}

}  // namespace i18n
