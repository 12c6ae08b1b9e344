// File and directory helpers of the host: directory paths, creating folders
// with their parents, unique temporary folders, and one guarded recursive
// delete.
//
//   AString base = LongFileName::MakeItDirectory(desktop->GetTempDirectory());   // ends in '/'
//   LFN_CreateDirectoryAndParents(base);
//   AString run = QuotMakeUniqueDirectory(base);       // mkdtemp: "<base>run-XXXXXX/"
//   ...
//   LFN_DeleteDirectoryInside(run, base);              // only strictly inside `base`
//   AString file = LFN_ResolvedInside(name, run);       // "" unless `name` is inside `run`
#pragma once

#include "host/plinth/AString.h"

// A file or folder path, and the host's path helpers.
class LongFileName {
public:
  LongFileName() = default;
  explicit LongFileName(const AString& path) : m_Path(path) {}
  const AString& FilePath() const { return m_Path; }
  // The name without its folder: with its extension ("layout.gds"), and
  // without it ("layout").
  AString NameWithExt() const;
  AString NameWOExt() const;

  // The path with one '/' at its end.
  static AString MakeItDirectory(const AString& path);
  // The extension with its dot (".kproj"), or "" when the name has none.
  static AString DotExt(const AString& path);
  // Whether two paths name the same file: equal after making them absolute
  // and resolving "." and ".." and symbolic links as far as the path exists.
  static bool SameFile(const AString& a, const AString& b);
  friend bool operator==(const LongFileName& a, const LongFileName& b) { return SameFile(a.m_Path, b.m_Path); }

private:
  AString m_Path;
};

bool LFN_Exists(const AString& path);
bool LFN_IsDirectory(const AString& path);
// Creates the folder and every missing parent; true when it exists afterwards.
bool LFN_CreateDirectoryAndParents(const AString& path);
// A new, unique folder inside `base` (mkdtemp, mode 0700) named "run-XXXXXX",
// as a directory path; empty when it cannot be made (with the reason in
// `error` when given).
AString QuotMakeUniqueDirectory(const AString& base, AString* error = nullptr);
// A folder of this user alone: made (with its parents) mode 0700 when
// missing; an existing one must be a real folder (no symbolic link) owned by
// this user, and one of ours that others may enter is narrowed to 0700.
// False with the reason (the path and the system's error) in `error`.
bool LFN_MakePrivateDirectory(const AString& dir, AString& error);
// The absolute form of `path` with ".", ".." and symbolic links resolved as
// far as the path exists, the rest appended as it stands (what SameFile
// compares).
AString LFN_Resolved(const AString& path);
// `path` resolved when it names something strictly inside the folder `root`
// (resolved too); empty otherwise. Outside are: the root itself, a folder
// beside it whose name only begins like it ("/a/bc" for "/a/b"), and
// whatever a symbolic link or ".." leads to out of it. Only the end of the
// path may be missing (a file or folders still to be made), and that part
// is taken only when where it leads is known: without "." or "..", and not
// starting at a link that leads nowhere yet (writing through it would make
// its target, wherever that is).
//   LFN_ResolvedInside("/run/sub/../out.dat", "/run")  ->  "/run/out.dat"
//   LFN_ResolvedInside("/run/../etc/passwd", "/run")   ->  ""
AString LFN_ResolvedInside(const AString& path, const AString& root);
// Deletes `dir` with everything inside it, but only when it lies strictly
// inside `root` (both resolved; symbolic links inside are removed, never
// followed). False when refused or when something could not be deleted.
bool LFN_DeleteDirectoryInside(const AString& dir, const AString& root);
