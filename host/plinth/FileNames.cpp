#include "host/plinth/FileNames.h"

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace {

// Splits `path` into the absolute, resolved form of its longest leading
// part that exists (`existing`) and the rest as it stands (`rest`, empty
// when the whole path exists).
void ResolveParts(const std::string& path, std::string& existing, std::string& rest) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  rest.clear();
  for (;;) {
    char buf[PATH_MAX];
    if (realpath(p.empty() ? "." : p.c_str(), buf)) {
      existing = buf;
      return;
    }
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) {
      // A relative path none of whose parts exists.
      char cwd[PATH_MAX];
      existing = getcwd(cwd, sizeof cwd) ? cwd : "/";
      rest = rest.empty() ? p : p + "/" + rest;
      return;
    }
    const std::string last = p.substr(slash + 1);
    rest = rest.empty() ? last : last + "/" + rest;
    p = slash == 0 ? "/" : p.substr(0, slash);
  }
}

// The absolute, resolved form of as much of the path as exists, with the
// rest appended as it stands.
std::string Resolve(const std::string& path) {
  std::string existing, rest;
  ResolveParts(path, existing, rest);
  if (rest.empty()) return existing;
  return existing + (existing == "/" ? "" : "/") + rest;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path) == 0 ? 0 : -1; }

}  // namespace

AString LongFileName::MakeItDirectory(const AString& path) {
  if (path.empty() || path.EndsWith(L"/")) return path;
  return path + L"/";
}

AString LongFileName::DotExt(const AString& path) {
  int slash = path.ReverseFind(L'/');
  int dot = path.ReverseFind(L'.');
  if (dot < 0 || dot < slash) return AString();
  return path.Mid(dot);
}

AString LongFileName::NameWithExt() const {
  const int slash = m_Path.ReverseFind(L'/');
  return slash < 0 ? m_Path : m_Path.Mid(slash + 1);
}

AString LongFileName::NameWOExt() const {
  const AString name = NameWithExt();
  const int dot = name.ReverseFind(L'.');
  return dot < 0 ? name : name.Left(dot);
}

bool LongFileName::SameFile(const AString& a, const AString& b) {
  return Resolve(a.ToUtf8()) == Resolve(b.ToUtf8());
}

bool LFN_Exists(const AString& path) {
  struct stat st{};
  return !path.empty() && ::stat(path.ToUtf8().c_str(), &st) == 0;
}

bool LFN_IsDirectory(const AString& path) {
  struct stat st{};
  return !path.empty() && ::stat(path.ToUtf8().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LFN_CreateDirectoryAndParents(const AString& path) {
  std::string p = path.ToUtf8();
  if (p.empty()) return false;
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i != p.size() && p[i] != '/') continue;
    std::string part = p.substr(0, i);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return LFN_IsDirectory(path);
}

AString QuotMakeUniqueDirectory(const AString& base, AString* error) {
  std::string pattern = LongFileName::MakeItDirectory(base).ToUtf8() + "run-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    if (error)
      *error = AString::FromUtf8("cannot create a folder in '" + LongFileName::MakeItDirectory(base).ToUtf8() +
                                 "': " + std::strerror(errno));
    return AString();
  }
  return LongFileName::MakeItDirectory(AString::FromUtf8(pattern));
}

bool LFN_MakePrivateDirectory(const AString& dir, AString& error) {
  std::string d = dir.ToUtf8();
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  if (d.empty()) {
    error = L"no folder given";
    return false;
  }
  // Parents that cannot be made show in the folder's own mkdir (the
  // system's reason for the whole path: not a folder, no permission).
  const size_t slash = d.rfind('/');
  if (slash != std::string::npos && slash > 0) LFN_CreateDirectoryAndParents(AString::FromUtf8(d.substr(0, slash)));
  if (::mkdir(d.c_str(), 0700) != 0 && errno != EEXIST) {
    error = AString::FromUtf8("cannot create the folder '" + d + "': " + std::strerror(errno));
    return false;
  }
  struct stat st{};
  if (::lstat(d.c_str(), &st) != 0) {
    error = AString::FromUtf8("cannot use the folder '" + d + "': " + std::strerror(errno));
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = AString::FromUtf8("'" + d + "' is not a folder (a symbolic link or a file is in its place)");
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    error = AString::FromUtf8("the folder '" + d + "' belongs to user " + std::to_string(st.st_uid) +
                              ", not to this user (" + std::to_string(::geteuid()) + ")");
    return false;
  }
  if ((st.st_mode & 077) != 0 && ::chmod(d.c_str(), 0700) != 0) {
    error = AString::FromUtf8("the folder '" + d + "' is open to other users and cannot be narrowed: " +
                              std::strerror(errno));
    return false;
  }
  return true;
}

AString LFN_Resolved(const AString& path) { return AString::FromUtf8(Resolve(path.ToUtf8())); }

AString LFN_ResolvedInside(const AString& path, const AString& root) {
  if (path.empty() || root.empty()) return AString();
  std::string p, rest;
  ResolveParts(path.ToUtf8(), p, rest);
  bool first = true;
  for (size_t at = 0; at < rest.size();) {
    size_t end = rest.find('/', at);
    if (end == std::string::npos) end = rest.size();
    const std::string part = rest.substr(at, end - at);
    at = end + 1;
    if (part.empty()) continue;
    // Past a missing folder the system resolves nothing: "." and ".." there
    // lead nowhere the name says.
    if (part == "." || part == "..") return AString();
    p += (p == "/" ? "" : "/") + part;
    if (first) {
      // The first missing part must be missing indeed (not a link that leads
      // nowhere yet, nor something this process may not look into).
      struct stat st{};
      if (::lstat(p.c_str(), &st) == 0 || errno != ENOENT) return AString();
      first = false;
    }
  }
  std::string r = Resolve(root.ToUtf8());
  if (r.back() != '/') r += '/';
  if (p.size() <= r.size() || p.compare(0, r.size(), r) != 0) return AString();
  return AString::FromUtf8(p);
}

bool LFN_DeleteDirectoryInside(const AString& dir, const AString& root) {
  const std::string d = LFN_ResolvedInside(dir, root).ToUtf8();
  if (d.empty()) return false;
  struct stat st{};
  if (::lstat(d.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return false;
  return nftw(d.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}
