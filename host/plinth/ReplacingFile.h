// CReplacingFile: a file written whole or not at all, the way a save must be.
//
//   io::CReplacingFile file;
//   std::string why;
//   if (!file.Open(path, why)) return Report(why);        // e.g. "the file is read-only"
//   if (!file.Write(text, why) || !file.Commit(why)) return Report(why);
//
// A regular file (or a new one) is written beside its final name, in the same
// folder, synced, and renamed over it by Commit; the folder is synced after
// the rename, so a crash leaves either the old file or the new one. What the
// user set on the old file holds for the new one:
//   - a file this process may not write is not replaced (Open refuses with
//     the reason): the system is asked (faccessat with AT_EACCESS: the
//     effective IDs, every supplementary group, ACLs), except for root, whom
//     the system grants everything: root is refused a file without its
//     owner's write bit, so a protected file stays protected also for root;
//   - the new file gets the old file's mode (a new file gets 0666 less the
//     umask, applied by the system when the file is made: the process umask
//     is never changed, so other threads' files are not affected);
//   - a symbolic link stays a link: the file it points to is replaced.
// A path that names a device or a pipe is written in place and never removed
// or replaced. Abandon (or the destructor before Commit) removes the work file
// and leaves an existing file as it was.
#pragma once

#include <string>
#include <string_view>

#include "host/plinth/AString.h"

namespace io {

class CReplacingFile {
public:
  CReplacingFile() = default;
  ~CReplacingFile();
  CReplacingFile(const CReplacingFile&) = delete;
  CReplacingFile& operator=(const CReplacingFile&) = delete;

  // Makes the work file; false with the reason (nothing made then).
  bool Open(const AString& path, std::string& why);
  // The file being written (the work file, or the target written in place);
  // another stream may write to it while this one is open.
  const std::string& WorkPath() const { return m_Work; }
  // Appends bytes through this object's own descriptor.
  bool Write(std::string_view bytes, std::string& why);
  // Syncs, closes and puts the file in place; false with the reason (the work
  // file is gone then, an existing file untouched).
  bool Commit(std::string& why);
  void Abandon();

private:
  std::string m_Path;  // the final file (a link's target)
  std::string m_Work;
  int m_Fd = -1;
  bool m_InPlace = false;
};

// Whether this process may write the existing file `path` of mode `mode`
// (as CReplacingFile::Open judges it, above); false with `err` the errno of
// the refusal (EACCES, EROFS, ...).
bool MayWriteFile_G(const std::string& path, unsigned mode, int& err);

// The calls that put a save in place, replaceable so that a test can see
// their order or make one fail: the sync of the work file (and of the folder,
// after the rename) and the rename over the final name. A null entry means
// the system's call. Answers the calls in use before. Not for use while
// another thread saves.
struct ReplacingFileOps {
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
};
ReplacingFileOps SetReplacingFileOps_G(const ReplacingFileOps& ops);

}  // namespace io
