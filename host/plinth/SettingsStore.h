// The desktop settings store: the user's settings outside any project (design
// options, boundary and setup defaults), addressed by scope, section and key.
//
//   SettingsStore& store = SettingsStore::GetDesktopStore();
//   int n = store.ReadInt(0, L"EmProduct\\Options", L"NumberOfProcessors", 1);
//   store.WriteInt(0, L"EmProduct\\Options", L"NumberOfProcessors", 4);
//   store.DeleteValue(0, L"EmProduct\\Options", L"PasteBndsWithGeometry");
//
// The values live in one file in the block text form (docs/block-format.md),
// "desktop-settings.txt" in $KESSEL_SETTINGS_DIR, else $XDG_CONFIG_HOME/kessel,
// else $HOME/.config/kessel, where a variable counts only when it names an
// absolute folder; with HOME unset, empty or relative the home folder comes
// from the password database. With no folder at all the desktop store has no
// file: reads answer their defaults and writes fail with a message (settings
// never land in the current folder). Every write rewrites the file at once (through a
// temporary file, so a crash leaves the old or the new file, never half of
// one); every operation first reloads the file when another writer changed it.
//
// Sections and keys match without regard to ASCII letter case; the spelling of
// the first write is kept. Values keep their kind (integer, double, bool, text
// or block); a read converts where CBlock_value converts (integers to doubles,
// 0/1 to bools, integral doubles to integers, anything to text) and answers
// the default otherwise.
//
// A damaged file is never overwritten unseen: reads answer their defaults and
// the error is reported (GetLastError, the error reporter); the first write
// then keeps the damaged file as "<file>.damaged" (or .damaged.1, ...) and
// starts a new one. A file that exists but cannot be read is not replaced.
// A file of a newer version is read for the settings this version knows (the
// rest is skipped) and is never rewritten: writes and deletes fail with a
// message, and loading it says so.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

// The version of the settings file last read (inode, modification time, size).
using SettingsStore_Stamp = std::array<std::int64_t, 3>;

class SettingsStore {
public:
  using ErrorReporter = std::function<void(const AString& message)>;

  // The folder of the desktop settings (see above); empty when neither the
  // environment nor the password database names one.
  static AString DefaultDirectory();
  static constexpr const wchar_t* k_FileName = L"desktop-settings.txt";
  // The process-wide store in the default folder.
  static SettingsStore& GetDesktopStore();

  // A store kept in `filePath` (the file is created by the first write).
  explicit SettingsStore(AString filePath);
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  const AString& GetFilePath() const { return m_Path; }

  // Reading: the stored value, or `def` when there is none or it does not
  // convert.
  int ReadInt(int scope, const AString& section, const AString& key, int def) const;
  double ReadDouble(int scope, const AString& section, const AString& key, double def) const;
  bool ReadBool(int scope, const AString& section, const AString& key, bool def) const;
  AString ReadString(int scope, const AString& section, const AString& key, const AString& def) const;
  // A block value; false (and `out` untouched) when there is none.
  bool ReadBlock(int scope, const AString& section, const AString& key, io::CBlock& out) const;
  bool ValueExists(int scope, const AString& section, const AString& key) const;
  // The keys of a section, in file order.
  std::vector<AString> GetKeys(int scope, const AString& section) const;

  // Writing: answers false (GetLastError says why) when the file cannot be written.
  bool WriteInt(int scope, const AString& section, const AString& key, int value);
  bool WriteDouble(int scope, const AString& section, const AString& key, double value);
  bool WriteBool(int scope, const AString& section, const AString& key, bool value);
  bool WriteString(int scope, const AString& section, const AString& key, const AString& value);
  bool WriteBlock(int scope, const AString& section, const AString& key, const io::CBlock& value);
  // Deleting: true when the value (or section) is gone afterwards; a value that
  // was not there is no error. False when the file could not be written or read.
  bool DeleteValue(int scope, const AString& section, const AString& key);
  bool DeleteSection(int scope, const AString& section);

  // The latest error; a successful write clears it.
  const AString& GetLastError() const { return m_LastError; }
  // Where errors are reported as well; the default writes them to standard error.
  ErrorReporter SetErrorReporter(ErrorReporter reporter);

private:
  using Entry = std::variant<io::CBlock_value, io::CBlock>;
  struct Section {
    AString name;
    std::vector<std::pair<AString, Entry>> keys;
  };
  using Scope = std::vector<Section>;
  enum class FileState { Missing, Good, Damaged, Unreadable, Newer };

  void Refresh() const;
  void Load() const;
  const Entry* Find(int scope, const AString& section, const AString& key) const;
  bool Store(int scope, const AString& section, const AString& key, Entry value);
  bool Save();
  // Reports and answers true when the file must not be changed (unreadable or newer).
  bool RefuseChange();
  bool KeepDamagedFile();
  static AString NoFolderMessage();
  void ReportError(const AString& message) const;
  io::CBlock ToBlock() const;
  // `version` gets the file's version; a newer file's unknown items are skipped.
  static bool FromBlock(const io::CBlock& root, std::map<int, Scope>& out, AString& error, int& version);

  AString m_Path;
  mutable std::map<int, Scope> m_Scopes;
  mutable FileState m_State = FileState::Missing;
  mutable SettingsStore_Stamp m_Stamp{-1, -1, -1};
  mutable bool m_Loaded = false;
  mutable AString m_LastError;
  ErrorReporter m_Reporter;
};
