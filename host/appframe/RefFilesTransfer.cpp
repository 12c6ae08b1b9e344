#include "host/appframe/RefFilesTransfer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/plinth/Block.h"
#include "host/plinth/BlockText.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> RegularFiles(const AString& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::path d(dir.ToUtf8());
  if (!fs::is_directory(d, ec)) return out;
  for (const auto& e : fs::directory_iterator(d, ec))
    if (e.is_regular_file(ec) && !e.is_symlink(ec)) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

bool CRefFilesTransfer::AppendRefFilesToProjectFile(AString* error) const {
  auto fail = [&](const std::string& what, const std::string& path) {
    if (error) *error = AString::FromUtf8(what + " '" + path + "': " + std::strerror(errno ? errno : EIO));
    return false;
  };
  std::vector<fs::path> files = RegularFiles(m_RefDir);
  if (files.empty()) return true;
  const std::string target = m_RefData.ToUtf8();
  errno = 0;
  std::ofstream out(target, std::ios::binary | std::ios::app);
  if (!out) return fail("cannot open", target);
  for (const fs::path& f : files) {
    errno = 0;
    std::ifstream in(f, std::ios::binary);
    if (!in) return fail("cannot read", f.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("cannot read", f.string());
    // The header is one block-text line, so any name reads back exactly.
    io::CBlock header(L"RefFile");
    header << io::CBlock_named_value(L"Name", io::CBlock_value(AString::FromUtf8(f.filename().string())));
    header << io::CBlock_named_value(L"Size", io::CBlock_value(static_cast<long long>(bytes.size())));
    AString packed = header.Pack();
    packed.Replace(L"\n", L" ");
    out << packed.ToUtf8() << '\n';
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out << '\n';
    if (!out) return fail("cannot write", target);
  }
  errno = 0;
  out.close();
  if (!out) return fail("cannot write", target);
  return true;
}

bool CRefFilesTransfer::CleanRefFilesDirectory() const {
  bool ok = true;
  std::error_code ec;
  for (const fs::path& f : RegularFiles(m_RefDir)) ok = fs::remove(f, ec) && ok;
  return ok;
}

bool CRefFilesTransfer::ReadRefFiles(const AString& refDataFile, std::vector<RefFile>& files, AString& error) {
  files.clear();
  std::ifstream in(refDataFile.ToUtf8(), std::ios::binary);
  if (!in) {
    error = L"cannot open " + refDataFile;
    return false;
  }
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
    if (!n || !s || !n->GetValue().GetString(f.name) || !s->GetValue().GetInt(size) || size < 0 ||
        static_cast<unsigned long long>(size) > all.size() - eol - 1 || all.size() - eol - 1 - size < 1 ||
        all[eol + 1 + size] != '\n') {
      error = L"ref data: damaged entry";
      return false;
    }
    f.bytes = all.substr(eol + 1, static_cast<size_t>(size));
    read.push_back(std::move(f));
    pos = eol + 1 + static_cast<size_t>(size) + 1;
  }
  files = std::move(read);
  return true;
}
