#include "host/plinth/SettingsStore.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "host/plinth/BlockText.h"

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kRootName = L"KesselSettings";
constexpr const wchar_t* kScopePrefix = L"Scope";
constexpr int kFormatVersion = 1;

fs::path ToPath(const AString& s) { return fs::path(s.ToUtf8()); }
AString FromPath(const fs::path& p) { return AString::FromUtf8(p.string()); }

AString EnvText(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? AString::FromUtf8(v) : AString();
}

// An absolute folder from the environment; empty when unset, empty or
// relative (a relative one would depend on the current folder).
AString EnvFolder(const char* name) {
  AString v = EnvText(name);
  return (!v.empty() && ToPath(v).is_absolute()) ? v : AString();
}

// The user's home from the password database; empty when there is none.
AString PasswdHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
    return AString();
  AString home = AString::FromUtf8(found->pw_dir);
  return (!home.empty() && ToPath(home).is_absolute()) ? home : AString();
}

// What identifies one version of the file: its inode (every write replaces
// the file), modification time and size; all -1 when it does not exist.
SettingsStore_Stamp Stamp(const AString& path) {
  struct stat st {};
  if (::stat(path.ToUtf8().c_str(), &st) != 0) return {-1, -1, -1};
  return {static_cast<std::int64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<std::int64_t>(st.st_size)};
}

}  // namespace

AString SettingsStore::DefaultDirectory() {
  AString dir = EnvFolder("KESSEL_SETTINGS_DIR");
  if (!dir.empty()) return dir;
  AString xdg = EnvFolder("XDG_CONFIG_HOME");
  if (!xdg.empty()) return FromPath(ToPath(xdg) / "kessel");
  AString home = EnvFolder("HOME");
  if (home.empty()) home = PasswdHome();
  if (!home.empty()) return FromPath(ToPath(home) / ".config" / "kessel");
  return AString();
}

SettingsStore& SettingsStore::GetDesktopStore() {
  // Without a folder the store has no file: reads answer their defaults and
  // writes fail with a message (never a file in the current folder).
  static SettingsStore s_Store(DefaultDirectory().empty() ? AString()
                                                          : FromPath(ToPath(DefaultDirectory()) / ToPath(k_FileName)));
  return s_Store;
}

SettingsStore::SettingsStore(AString filePath) : m_Path(std::move(filePath)) {}

SettingsStore::ErrorReporter SettingsStore::SetErrorReporter(ErrorReporter reporter) {
  std::swap(reporter, m_Reporter);
  return reporter;
}

void SettingsStore::ReportError(const AString& message) const {
  m_LastError = message;
  if (m_Reporter) m_Reporter(message);
  else std::cerr << "kessel: " << message.ToUtf8() << '\n';
}

// ---- Loading ----------------------------------------------------------------

void SettingsStore::Refresh() const {
  if (m_Loaded && Stamp(m_Path) == m_Stamp) return;
  Load();
}

void SettingsStore::Load() const {
  m_Scopes.clear();
  m_Loaded = true;
  m_Stamp = Stamp(m_Path);
  if (m_Path.empty()) {
    m_State = FileState::Missing;
    ReportError(NoFolderMessage());
    return;
  }
  std::error_code ec;
  const bool there = fs::exists(ToPath(m_Path), ec);
  if (ec) {
    // Whether it is there cannot be told (a folder on the way may not be
    // searched): it is not taken for missing, so no change starts a new file.
    m_State = FileState::Unreadable;
    ReportError(AString::Formatted(L"The settings file '%s' cannot be read (%s); its settings are not used and it is left as it is.",
                                   m_Path, AString::FromUtf8(ec.message())));
    return;
  }
  if (!there) {
    m_State = FileState::Missing;
    return;
  }
  io::CBlock root;
  AString error;
  io::ReadError r = io::ReadBlockFile(m_Path, root, &error);
  if (r == io::k_CannotOpen) {
    m_State = FileState::Unreadable;
    ReportError(AString::Formatted(L"The settings file '%s' cannot be read (%s); its settings are not used and it is left as it is.",
                                   m_Path, error));
    return;
  }
  std::map<int, Scope> scopes;
  int version = kFormatVersion;
  if (r >= 0 && !FromBlock(root, scopes, error, version)) r = io::k_BadValue;
  if (r < 0) {
    m_State = FileState::Damaged;
    ReportError(AString::Formatted(L"The settings file '%s' is damaged (%s); its settings are not used. "
                                   L"The next change of a setting keeps it under a '.damaged' name and starts a new file.",
                                   m_Path, error.empty() ? AString(L"unreadable block text") : error));
    return;
  }
  m_Scopes = std::move(scopes);
  m_State = FileState::Good;
  if (version > kFormatVersion) {
    // Rewriting would drop what this version does not know: read only.
    m_State = FileState::Newer;
    ReportError(
        AString::Formatted(L"The settings file '%s' is of a newer version (%d; this program writes %d): "
                           L"the settings it knows are used, and the file is not changed.",
                           m_Path, version, kFormatVersion));
  }
}

AString SettingsStore::NoFolderMessage() {
  return L"There is no folder for the desktop settings: HOME is unset or empty and the password database names "
         L"no home folder. Set KESSEL_SETTINGS_DIR (or XDG_CONFIG_HOME or HOME) to an absolute folder; until then "
         L"settings are not kept.";
}

bool SettingsStore::FromBlock(const io::CBlock& root, std::map<int, Scope>& out, AString& error, int& version) {
  if (root.GetName() != kRootName) {
    error = AString::Formatted(L"the file holds a block '%s', not '%s'", root.GetName(), kRootName);
    return false;
  }
  // A file without a version is of version 1.
  version = kFormatVersion;
  if (const io::CBlock_named_value* v = root.FindNamedValue(L"Version")) {
    long long n = 0;
    if (!v->GetValue().IsInt() || !v->GetValue().GetInt(n) || n < 1 || n > INT32_MAX) {
      error = L"the version is not a positive whole number";
      return false;
    }
    version = static_cast<int>(n);
  }
  // A newer file may hold items this version does not know: they are skipped.
  const bool newer = version > kFormatVersion;
  for (const auto& item : root) {
    if (item->AsNamedValue() && item->GetName() == L"Version") continue;
    const io::CBlock* scopeBlock = item->AsBlock();
    long long number = 0;
    if (!scopeBlock || !scopeBlock->GetName().StartsWith(kScopePrefix) ||
        !scopeBlock->GetName().Mid(static_cast<int>(std::wcslen(kScopePrefix))).ToInt(number) ||
        number < INT32_MIN || number > INT32_MAX) {
      if (newer) continue;
      error = AString::Formatted(L"unexpected item '%s' in '%s'", item->GetName(), kRootName);
      return false;
    }
    Scope& scope = out[static_cast<int>(number)];
    for (const auto& secItem : *scopeBlock) {
      const io::CBlock* secBlock = secItem->AsBlock();
      if (!secBlock && newer) continue;
      if (!secBlock) {
        error = AString::Formatted(L"unexpected item '%s' in '%s'", secItem->GetName(), scopeBlock->GetName());
        return false;
      }
      Section* section = nullptr;
      for (Section& s : scope)
        if (s.name.EqualsNoCase(secBlock->GetName())) section = &s;
      if (!section) section = &scope.emplace_back(Section{secBlock->GetName(), {}});
      for (const auto& keyItem : *secBlock) {
        Entry entry;
        if (const io::CBlock_named_value* nv = keyItem->AsNamedValue()) entry = nv->GetValue();
        else if (const io::CBlock* b = keyItem->AsBlock()) entry = *b;
        else if (newer)
          continue;
        else {
          error = AString::Formatted(L"unexpected item '%s' in section '%s'", keyItem->GetName(), secBlock->GetName());
          return false;
        }
        bool replaced = false;
        for (auto& [k, v] : section->keys)
          if (k.EqualsNoCase(keyItem->GetName())) {
            v = std::move(entry);  // a repeated key: the later one counts
            replaced = true;
            break;
          }
        if (!replaced) section->keys.emplace_back(keyItem->GetName(), std::move(entry));
      }
    }
  }
  return true;
}

io::CBlock SettingsStore::ToBlock() const {
  io::CBlock root(kRootName);
  root << io::CBlock_named_value(L"Version", io::CBlock_value(kFormatVersion));
  for (const auto& [number, scope] : m_Scopes) {
    if (scope.empty()) continue;
    io::CBlock scopeBlock(AString(kScopePrefix) + AString(number));
    for (const Section& section : scope) {
      io::CBlock secBlock(section.name);
      for (const auto& [key, entry] : section.keys) {
        if (const auto* v = std::get_if<io::CBlock_value>(&entry)) {
          secBlock << io::CBlock_named_value(key, *v);
        } else {
          io::CBlock b = std::get<io::CBlock>(entry);
          b.SetName(key);
          secBlock << std::move(b);
        }
      }
      scopeBlock << std::move(secBlock);
    }
    root << std::move(scopeBlock);
  }
  return root;
}

// ---- Reading ----------------------------------------------------------------

const SettingsStore::Entry* SettingsStore::Find(int scope, const AString& section, const AString& key) const {
  Refresh();
  auto it = m_Scopes.find(scope);
  if (it == m_Scopes.end()) return nullptr;
  for (const Section& s : it->second) {
    if (!s.name.EqualsNoCase(section)) continue;
    for (const auto& [k, v] : s.keys)
      if (k.EqualsNoCase(key)) return &v;
  }
  return nullptr;
}

namespace {
template <class T>
T ReadValue(const std::variant<io::CBlock_value, io::CBlock>* e, T def) {
  if (!e) return def;
  const auto* v = std::get_if<io::CBlock_value>(e);
  T out = def;
  if (!v || !v->Get(out)) return def;
  return out;
}
}  // namespace

int SettingsStore::ReadInt(int scope, const AString& section, const AString& key, int def) const {
  return ReadValue(Find(scope, section, key), def);
}
double SettingsStore::ReadDouble(int scope, const AString& section, const AString& key, double def) const {
  return ReadValue(Find(scope, section, key), def);
}
bool SettingsStore::ReadBool(int scope, const AString& section, const AString& key, bool def) const {
  return ReadValue(Find(scope, section, key), def);
}
AString SettingsStore::ReadString(int scope, const AString& section, const AString& key, const AString& def) const {
  return ReadValue(Find(scope, section, key), def);
}

bool SettingsStore::ReadBlock(int scope, const AString& section, const AString& key, io::CBlock& out) const {
  const Entry* e = Find(scope, section, key);
  const io::CBlock* b = e ? std::get_if<io::CBlock>(e) : nullptr;
  if (!b) return false;
  out = *b;
  return true;
}

bool SettingsStore::ValueExists(int scope, const AString& section, const AString& key) const {
  return Find(scope, section, key) != nullptr;
}

std::vector<AString> SettingsStore::GetKeys(int scope, const AString& section) const {
  Refresh();
  std::vector<AString> keys;
  auto it = m_Scopes.find(scope);
  if (it == m_Scopes.end()) return keys;
  for (const Section& s : it->second)
    if (s.name.EqualsNoCase(section))
      for (const auto& kv : s.keys) keys.push_back(kv.first);
  return keys;
}

// ---- Writing ----------------------------------------------------------------

bool SettingsStore::KeepDamagedFile() {
  fs::path from = ToPath(m_Path);
  std::error_code ec;
  fs::path to;
  for (int i = 0; i < 1000; ++i) {
    to = ToPath(m_Path + (i == 0 ? AString(L".damaged") : AString::Formatted(L".damaged.%d", i)));
    if (!fs::exists(to, ec)) break;
  }
  fs::rename(from, to, ec);
  if (ec) {
    ReportError(AString::Formatted(L"The damaged settings file '%s' could not be kept as '%s' (%s); no setting was changed.",
                                   m_Path, FromPath(to), AString::FromUtf8(ec.message())));
    return false;
  }
  ReportError(AString::Formatted(L"The damaged settings file '%s' was kept as '%s'; a new settings file was started.",
                                 m_Path, FromPath(to)));
  m_Scopes.clear();
  m_State = FileState::Missing;
  return true;
}

bool SettingsStore::Save() {
  if (m_Path.empty()) {
    ReportError(NoFolderMessage());
    return false;
  }
  fs::path path = ToPath(m_Path);
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  AString error;
  // The block file is written beside the target and then replaces it, so a
  // failed write leaves the previous file as it was.
  if (!io::WriteBlockFile(m_Path, ToBlock(), &error)) {
    ReportError(AString::Formatted(L"The settings file '%s' could not be written (%s).", m_Path, error));
    m_Loaded = false;  // the next operation reads back what the file holds
    return false;
  }
  m_State = FileState::Good;
  m_Stamp = Stamp(m_Path);
  m_LastError.clear();
  return true;
}

bool SettingsStore::RefuseChange() {
  if (m_State == FileState::Unreadable) {
    ReportError(AString::Formatted(L"The settings file '%s' cannot be read, so it is not changed.", m_Path));
    return true;
  }
  if (m_State == FileState::Newer) {
    ReportError(AString::Formatted(L"The settings file '%s' is of a newer version, so it is not changed.", m_Path));
    return true;
  }
  return false;
}

bool SettingsStore::Store(int scope, const AString& section, const AString& key, Entry value) {
  Refresh();
  if (RefuseChange()) return false;
  if (m_State == FileState::Damaged && !KeepDamagedFile()) return false;
  Scope& sc = m_Scopes[scope];
  Section* sec = nullptr;
  for (Section& s : sc)
    if (s.name.EqualsNoCase(section)) sec = &s;
  if (!sec) sec = &sc.emplace_back(Section{section, {}});
  for (auto& [k, v] : sec->keys)
    if (k.EqualsNoCase(key)) {
      v = std::move(value);
      return Save();
    }
  sec->keys.emplace_back(key, std::move(value));
  return Save();
}

bool SettingsStore::WriteInt(int scope, const AString& section, const AString& key, int value) {
  return Store(scope, section, key, io::CBlock_value(value));
}
bool SettingsStore::WriteDouble(int scope, const AString& section, const AString& key, double value) {
  return Store(scope, section, key, io::CBlock_value(value));
}
bool SettingsStore::WriteBool(int scope, const AString& section, const AString& key, bool value) {
  return Store(scope, section, key, io::CBlock_value(value));
}
bool SettingsStore::WriteString(int scope, const AString& section, const AString& key, const AString& value) {
  return Store(scope, section, key, io::CBlock_value(value));
}
bool SettingsStore::WriteBlock(int scope, const AString& section, const AString& key, const io::CBlock& value) {
  return Store(scope, section, key, value);
}

bool SettingsStore::DeleteValue(int scope, const AString& section, const AString& key) {
  Refresh();
  if (RefuseChange()) return false;
  auto it = m_Scopes.find(scope);
  if (it == m_Scopes.end()) return true;
  for (Section& s : it->second) {
    if (!s.name.EqualsNoCase(section)) continue;
    for (auto k = s.keys.begin(); k != s.keys.end(); ++k)
      if (k->first.EqualsNoCase(key)) {
        s.keys.erase(k);
        return Save();
      }
  }
  return true;
}

bool SettingsStore::DeleteSection(int scope, const AString& section) {
  Refresh();
  if (RefuseChange()) return false;
  auto it = m_Scopes.find(scope);
  if (it == m_Scopes.end()) return true;
  for (auto s = it->second.begin(); s != it->second.end(); ++s)
    if (s->name.EqualsNoCase(section)) {
      it->second.erase(s);
      return Save();
    }
  return true;
}
