/*
 * Packs the regular files of a folder into one data file and parses that file back into names and
 * contents. Each entry is a one-line text header with the name and size, then the raw bytes, then
 * a newline. The size, not the newline, marks where the content ends, so the bytes may hold
 * anything. Writer and reader share this layout and must change together. Appending leaves the
 * source files in place; cleaning lists the folder again, so it belongs after an append that
 * succeeded.
 */
#include "host/appframe/RefFilesTransfer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "host/plinth/Block.h"
#include "host/plinth/BlockText.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> RegularFiles(const AString& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::path d(dir.ToUtf8());
  if (!fs::is_directory(d, ec)) return out;
  // is_regular_file follows links, so the symlink test is what keeps out a link to a regular file.
  for (const auto& e : fs::directory_iterator(d, ec))
    if (e.is_regular_file(ec) && !e.is_symlink(ec)) out.push_back(e.path());
  // Directory iteration has no specified order; sorting makes the order of the entries repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// The reasons come from the failing call itself, read right after it: a
// stream's errno may belong to another call by the time it reports.

// The whole content of a file; false with `err` the errno of the call that failed.
bool ReadAll(const std::string& path, std::string& out, int& err) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return false;
  }
  out.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved before close, which may set errno itself.
      err = errno;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// Writes all of `bytes`; false with `err` the errno of the write that failed
// (ENOSPC for a write that took nothing).
bool WriteAll(int fd, std::string_view bytes, int& err) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      return false;
    }
    if (n == 0) {
      err = ENOSPC;
      return false;
    }
    // A write may take only part of the bytes: if 4096 of 10000 went out, the loop goes on with
    // the remaining 5904.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool CRefFilesTransfer::AppendRefFilesToProjectFile(AString* error) const {
  auto fail = [&](const std::string& what, const std::string& path, int err) {
    if (error) *error = AString::FromUtf8(what + " '" + path + "': " + std::strerror(err));
    return false;
  };
  std::vector<fs::path> files = RegularFiles(m_RefDir);
  // Returning before the open means that an empty folder does not create the data file.
  if (files.empty()) return true;
  const std::string target = m_RefData.ToUtf8();
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (out < 0) return fail("cannot open", target, errno);
  int err = 0;
  for (const fs::path& f : files) {
    // The file is read whole before anything of its entry is written, because the header in front
    // needs the size.
    std::string bytes;
    if (!ReadAll(f.string(), bytes, err)) {
      ::close(out);
      return fail("cannot read", f.string(), err);
    }
    // The header is one block-text line, so any name reads back exactly.
    io::CBlock header(L"RefFile");
    header << io::CBlock_named_value(L"Name", io::CBlock_value(AString::FromUtf8(f.filename().string())));
    header << io::CBlock_named_value(L"Size", io::CBlock_value(static_cast<long long>(bytes.size())));
    AString packed = header.Pack();
    // The reader ends the header at the first newline, so the packed text may hold none before the
    // one added below.
    packed.Replace(L"\n", L" ");
    const std::string line = packed.ToUtf8() + '\n';
    if (!WriteAll(out, line, err) || !WriteAll(out, bytes, err) || !WriteAll(out, "\n", err)) {
      ::close(out);
      return fail("cannot write", target, err);
    }
  }
  // Some file systems report a failed write only at close, so success is not claimed before it.
  if (::close(out) != 0) return fail("cannot write", target, errno);
  return true;
}

bool CRefFilesTransfer::CleanRefFilesDirectory() const {
  bool ok = true;
  std::error_code ec;
  // The removal stands before "&& ok" so that one failure does not stop the files after it from
  // being removed.
  for (const fs::path& f : RegularFiles(m_RefDir)) ok = fs::remove(f, ec) && ok;
  return ok;
}

bool CRefFilesTransfer::ReadRefFiles(const AString& refDataFile, std::vector<RefFile>& files, AString& error) {
  files.clear();
  std::string all;
  int err = 0;
  if (!ReadAll(refDataFile.ToUtf8(), all, err)) {
    error = L"cannot read " + refDataFile + L": " + AString::FromUtf8(std::strerror(err));
    return false;
  }
  // Entries gather in a local list, so damage found halfway leaves the caller's list empty.
  std::vector<RefFile> read;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t eol = all.find('\n', pos);
    if (eol == std::string::npos) {
      error = L"ref data: header without end of line";
      return false;
    }
    io::CBlock header;
    AString parseError;
    if (io::CBlock::Unpack(AString::FromUtf8(all.substr(pos, eol - pos)), header, &parseError) != 0 ||
        header.GetName() != L"RefFile") {
      error = L"ref data: damaged header: " + parseError;
      return false;
    }
    RefFile f;
    long long size = -1;
    const io::CBlock_named_value* n = header.FindNamedValue(L"Name");
    const io::CBlock_named_value* s = header.FindNamedValue(L"Size");
    // The order of the tests matters: size is known to fit in the rest before it is subtracted,
    // and one byte must remain before the closing newline is looked at. With eol 9 and 14 bytes in
    // all, 4 follow the header: size 3 passes with its newline at index 13, size 4 leaves no room
    // for one.
    if (!n || !s || !n->GetValue().GetString(f.name) || !s->GetValue().GetInt(size) || size < 0 ||
        static_cast<unsigned long long>(size) > all.size() - eol - 1 || all.size() - eol - 1 - size < 1 ||
        all[eol + 1 + size] != '\n') {
      error = L"ref data: damaged entry";
      return false;
    }
    f.bytes = all.substr(eol + 1, static_cast<size_t>(size));
    read.push_back(std::move(f));
    // Steps over the content and its closing newline; in the example above 9 + 1 + 3 + 1 gives 14,
    // the end of the data.
    pos = eol + 1 + static_cast<size_t>(size) + 1;
  }
  files = std::move(read);
  return true;
}
