#pragma once
// A results file that keeps one record per variation: a block of named
// records, each holding its "Variation" text. The convergence and profile
// files share this layout; only a record's own fields differ.
#include <utility>

#include "host/plinth/TokenStream.h"

namespace variation_records {

// Reads every item of `file` as a record named `recordName` through `parse`
// (io::ReadError(const io::CBlock&, Data&, AString& variation, AString& error)),
// so one damaged record fails the whole read, and keeps the one of `variation`.
// Any other item is reported through `damaged` (io::ReadError(AString& error,
// const AString& why)). k_Missing when no record has the variation.
template <class Data, class Parse, class Damaged>
io::ReadError Find(const io::CBlock& file, const wchar_t* recordName, const AString& variation, Data& out,
                   AString& error, Parse parse, Damaged damaged) {
  Data found;
  bool have = false;
  for (const auto& item : file) {
    const io::CBlock* record = item->AsBlock();
    if (!record || record->GetName() != recordName) return damaged(error, L"unknown item '" + item->GetName() + L"'.");
    Data data;
    AString v;
    if (io::ReadError r = parse(*record, data, v, error); r < 0) return r;
    if (v == variation) {
      found = std::move(data);
      have = true;
    }
  }
  if (!have) return io::k_Missing;
  out = std::move(found);
  return io::k_Read;
}

// Copies the records of `old` into `all`, leaving out the one of `variation`
// (which the caller is about to write anew).
inline void KeepOthers(const io::CBlock& old, const AString& variation, io::CBlock& all) {
  for (const auto& item : old) {
    const io::CBlock* record = item->AsBlock();
    const io::CBlock_named_value* v = record ? record->FindNamedValue(L"Variation") : nullptr;
    if (v && v->GetValue().GetText() && *v->GetValue().GetText() == variation) continue;
    if (record) all << *record;
  }
}

}  // namespace variation_records
