// QuorraNameServer: checks names and makes unique ones within one store.
//
// A store derives from QuorraNameServer, sets its rules in its constructor and
// lists the names in use (GetBoundaryNames, named after the stores that first
// used it). Names compare without regard to ASCII case.
//
//   class CPortStore : public QuorraNameServer {
//   public:
//     CPortStore() {
//       SetCharsToAllow(false, true, true, true, L"~!@#$%^&*_+-={}[]|\\;<>.?/");
//       SetMaxNameLength(60);
//       AllowASCIICharsOnly();
//     }
//     void GetBoundaryNames(std::list<AString>& names) const override { ... }
//   };
//   AString why;
//   if (!store.IsNameValid(L"Port 1", why)) ...        // why: the reason text
//   AString n = store.GetUniqueName(L"Port1", kUniqueIndexWhenTaken);  // "Port2" when "Port1" is used
//
// Validity: not empty; at most the maximum length (when one is set); every
// character a letter (ASCII letters only under AllowASCIICharsOnly), a digit
// (when allowed), an underscore (when allowed), a space (when allowed, and
// never first or last) or one of the extra characters; a digit may start the
// name only when that is allowed.
//
// Unique names (GetUniqueName): kUniqueIndexWhenTaken keeps a free, valid base as it
// is; otherwise, and always under kUniqueIndexAlways, the base's trailing
// digits are dropped and the smallest index from 1 that makes a free name is
// appended ("Port" -> "Port1", "Port1" -> "Port2", "S_" -> "S_1"). The stem is
// shortened when the maximum length demands it. An empty base uses "Name".
#pragma once

#include <list>
#include <set>

#include "host/plinth/AString.h"

enum EUniqueIndexMode {
  kUniqueIndexAlways = 0,     // always append an index
  kUniqueIndexWhenTaken = 1,  // the base itself when it is free
};

// Order of names for sorted lists: ASCII case folded, runs of digits compared
// by their value ("Port2" < "Port10"), then shorter digit runs first ("a1" <
// "a01"). A strict weak ordering; names that CompareNames finds equal are
// equivalent.
struct QuorraNameServerCompare {
  bool operator()(const AString& a, const AString& b) const { return Compare(a, b) < 0; }
  static int Compare(const AString& a, const AString& b);
};

class QuorraNameServer {
public:
  QuorraNameServer();
  virtual ~QuorraNameServer() = default;
  QuorraNameServer(const QuorraNameServer&) = default;
  QuorraNameServer& operator=(const QuorraNameServer&) = default;

  // The names in use (appends to `names`). The base has none.
  virtual void GetBoundaryNames(std::list<AString>& names) const {}

  // Rules. The default allows letters, digits and underscores, no spaces, no
  // leading digit, any length, any letter.
  void SetCharsToAllow(bool allowSpaces, bool allowDigits, bool allowUnderscore, bool allowLeadingDigit,
                       const AString& extraChars = AString());
  void SetMaxNameLength(int maxLength);  // 0: no limit
  int GetMaxNameLength() const { return m_MaxLength; }
  void AllowASCIICharsOnly(bool asciiOnly = true) { m_AsciiOnly = asciiOnly; }

  // Equal names, ASCII case folded: 0 when equal, else <0 / >0.
  static int CompareNames(const AString& a, const AString& b) { return a.CompareNoCase(b); }

  bool IsNameValid(const AString& name) const;
  // Also gives the reason a name is not valid (empty when it is).
  bool IsNameValid(const AString& name, AString& reason) const;
  // True when no name in use equals `name`.
  bool IsNameUnique(const AString& name) const;
  // A valid name not in use, made from `base` (see the rules above).
  AString GetUniqueName(const AString& base, EUniqueIndexMode mode = kUniqueIndexWhenTaken) const;

protected:
  // A store that indexes its names answers these two instead of listing all
  // of them through GetBoundaryNames (the answers must be the same).
  // LookUpName: true, with `used` set, when the store can tell whether a name
  // equal to `name` (ASCII case folded) is in use; false to fall back on the list.
  virtual bool LookUpName(const AString& name, bool& used) const { return false; }
  // Asked by GetUniqueName only when LookUpName answers: an index n such that
  // stem + "1" .. stem + (n - 1) are all in use (1 when unknown). The search
  // for the smallest free index starts there.
  virtual long long GetFirstIndexToTry(const AString& stem) const { return 1; }

private:
  bool IsCharAllowed(wchar_t c) const;

  bool m_AllowSpaces = false;
  bool m_AllowDigits = true;
  bool m_AllowUnderscore = true;
  bool m_AllowLeadingDigit = false;
  AString m_ExtraChars;
  int m_MaxLength = 0;
  bool m_AsciiOnly = false;
};

// A name server over its own list of names (for checking a batch of new
// names against each other and the names of a store).
class LocalNameServer : public QuorraNameServer {
public:
  LocalNameServer() = default;
  // Takes the rules and every name in use of another server.
  explicit LocalNameServer(const QuorraNameServer& from);

  void GetBoundaryNames(std::list<AString>& names) const override;
  // False when an equal name is already held.
  bool AddName(const AString& name);
  bool RemoveName(const AString& name);
  size_t GetNumNames() const { return m_Names.size(); }

private:
  std::list<AString> m_Names;
};
