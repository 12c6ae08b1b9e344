#pragma once
// A results file that keeps one record per variation: a block of named
// records, each holding its "Variation" text. The convergence and profile
// files share this layout; only a record's own fields differ.
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "host/plinth/TokenStream.h"

namespace variation_records {

// A device or a pipe: no records to read (writing to it is the user's choice).
inline bool IsDevice(const AString& path) {
  struct stat st {};
  return ::stat(path.ToUtf8().c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Reads the records file `path` (`what` names its kind for messages: "profile")
// into `block`, which must be named `rootName`: k_Missing when there is no
// such file, else 0, or a negative ReadError with `error` naming the file and
// why (the system's reason when it cannot be read).
inline io::ReadError ReadFile(const AString& path, const AString& what, const wchar_t* rootName, io::CBlock& block,
                              AString& error) {
  struct stat st {};
  if (::stat(path.ToUtf8().c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return io::k_Missing;
  if (IsDevice(path)) {
    error = L"The " + what + L" '" + path + L"' cannot be read: it is a device, not a file.";
    return io::k_BadValue;
  }
  io::CToken_istream in(path);
  if (!in.is_open()) {
    error = L"The " + what + L" cannot be read: " + in.GetOpenError() + L".";
    return io::k_BadValue;
  }
  AString why;
  if (io::ReadError r = in.ReadBlock(block, &why); r < 0) {
    error = L"The " + what + L" '" + path + L"' is damaged: " + why + L".";
    return r;
  }
  if (block.GetName() != rootName) {
    error = L"The " + what + L" '" + path + L"' is damaged: the file holds no \"" + AString(rootName) + L"\".";
    return io::k_BadValue;
  }
  return io::k_Read;
}

// Writes `block` as the whole records file `path`; false with `error`
// naming the file and the system's reason.
inline bool WriteFile(const AString& path, const AString& what, const io::CBlock& block, AString& error) {
  io::CToken_ostream out(path, 544);
  if (out.is_open()) out << block;
  if (!out.close()) {
    error = L"The " + what + L" '" + path + L"' cannot be written: " + out.GetError() + L".";
    return false;
  }
  return true;
}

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
