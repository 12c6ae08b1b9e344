// String loading: texts of the string tables of the modules linked into the
// current module state's resource chain (see host/mfc/ResourceModule.h).
//
//   AString undo = i18n::LoadAString(18056);          // "Clear Linked Data"
//   AString text;
//   i18n::Format(text, 18111, path);                   // printf-style on the loaded text
//
// A string id that no linked module has loads as the empty text.
#pragma once

#include "host/plinth/AString.h"

namespace i18n {

// The text of string `id`, or empty when no module has it.
AString LoadAString(unsigned id);
// The same; answers whether the id was found (`out` is emptied when not).
bool LoadAString(unsigned id, AString& out);

// Loads string `id` and formats it printf-style (AString::Format rules: %s takes
// an AString) with `args` into `text`; answers `text`. An unknown id leaves
// `text` empty.
template <class... A>
AString& Format(AString& text, unsigned id, const A&... args) {
  AString pattern = LoadAString(id);
  if (pattern.empty()) {
    text.clear();
    return text;
  }
  if constexpr (sizeof...(A) == 0) text = AString::Formatted(pattern);
  else text = AString::Formatted(pattern, args...);
  return text;
}

}  // namespace i18n
