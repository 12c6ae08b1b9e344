// The block exchange shared by Value and FloatValue, which both keep a
// value as its text. Private to their .cpp files.
#pragma once

#include "host/plinth/Block.h"

namespace io {
// The exchange of a value kept as its text (Value, FloatValue). Writing asks
// `toText` (bool(AString&)) for the text: false refuses (-1, nothing
// written). Reading hands the stored text to `fromText` (bool(const AString&)),
// which takes it or answers false (-1); 2 when the key is missing.
template <class ToText, class FromText>
ReadError ExchangeAsText_T(CBlock& block, bool reading, const AString& key, TExcRq rq, ToText toText,
                           FromText fromText) {
  AString text;
  if (!reading) return toText(text) ? DoDataExchange(block, false, key, text, rq) : k_BadValue;
  const ReadError r = DoDataExchange(block, true, key, text, rq);
  if (r != k_Read) return r;
  return fromText(text) ? k_Read : k_BadValue;
}
}  // namespace io
