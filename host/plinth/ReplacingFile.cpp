/*
 * Carries a save through Open, Write and Commit, with Abandon as the way out. Open settles the
 * final path and decides, in m_InPlace, whether bytes go to a work file beside it or straight into
 * a device or pipe; the later steps branch on that. A descriptor of -1 makes Write and Commit
 * refuse, and an empty m_Work means there is nothing to unlink. The syncs and the rename go
 * through a process-wide table that tests can swap.
 */
#include "host/plinth/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace io {

namespace {

int SystemFsync(int fd) { return ::fsync(fd); }
int SystemRename(const char* from, const char* to) { return ::rename(from, to); }

ReplacingFileOps& Ops() {
  static ReplacingFileOps ops{SystemFsync, SystemRename};
  return ops;
}

std::string Reason(const char* what, int err) { return std::string(what) + " (" + std::strerror(err) + ")"; }

std::string FolderOf(const std::string& path) {
  // "p" gives ".", "/p" gives "/" and "/a/p" gives "/a".
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Makes a new, empty file beside `path` that no one else has; its mode is
// 0666 less the umask, as the system applies it.
int MakeWorkFile(const std::string& path, std::string& work) {
  // For "/a/p" the candidate is "/a/.p." plus six random characters. It stays in the same folder
  // because a rename cannot cross file systems.
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  static const char k_Chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::minstd_rand pick(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = dir + "." + name + ".";
    // sizeof counts the closing NUL, so the 1 taken off leaves the 62 usable characters.
    for (int i = 0; i < 6; ++i) candidate += k_Chars[pick() % (sizeof k_Chars - 1)];
    // O_EXCL fails on a name that already exists, so another save's work file is never opened or
    // truncated.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      work = std::move(candidate);
      return fd;
    }
    // Only a taken name is worth another try; a missing folder, say, would fail the same way each
    // time.
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

bool SyncFolder(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // EINVAL is how a file system says it cannot sync a folder, and that does not fail the save.
  const bool ok = Ops().fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return ok;
}

}  // namespace

bool MayWriteFile_G(const std::string& path, unsigned mode, int& err) {
  err = 0;
  // The system grants root every file; the owner's write bit is what the
  // user set to keep it.
  if (::geteuid() == 0) {
    // Mode 0464 is refused although the group may write; 0644 passes.
    if ((mode & S_IWUSR) != 0) return true;
    err = EACCES;
    return false;
  }
  // Everyone else: what the system would allow this process, with its
  // effective IDs, every supplementary group and any ACL.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return true;
  err = errno;
  return false;
}

ReplacingFileOps SetReplacingFileOps_G(const ReplacingFileOps& ops) {
  const ReplacingFileOps previous = Ops();
  // Null entries are filled in here, so the table never holds null and callers need no check.
  Ops() = ReplacingFileOps{ops.fsync ? ops.fsync : SystemFsync, ops.rename ? ops.rename : SystemRename};
  return previous;
}

CReplacingFile::~CReplacingFile() { Abandon(); }

bool CReplacingFile::Open(const AString& path, std::string& why) {
  // A reused object first drops its unfinished save.
  Abandon();
  m_Path = path.ToUtf8();
  if (m_Path.empty()) {
    why = "no file name";
    return false;
  }
  struct stat st {};
  if (::lstat(m_Path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // The link stays; its target (also one that does not exist yet) is written.
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::weakly_canonical(m_Path, ec);
    if (ec) {
      why = "cannot follow the link (" + ec.message() + ")";
      return false;
    }
    m_Path = target.string();
  }
  // From here st describes the file to be replaced; its type, mode and owner steer the steps
  // below.
  const bool exists = ::stat(m_Path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    why = "it is a folder";
    return false;
  }
  int denied = 0;
  if (exists && !MayWriteFile_G(m_Path, st.st_mode, denied)) {
    why = denied == EACCES || denied == EPERM || denied == EROFS ? std::string("the file is read-only")
                                                                  : Reason("cannot check that it may be written", denied);
    if (denied == EROFS) why += " (" + std::string(std::strerror(EROFS)) + ")";
    return false;
  }
  m_InPlace = exists && !S_ISREG(st.st_mode);
  if (m_InPlace) {
    // WorkPath then names the target itself, so m_InPlace has to be set already to keep Abandon
    // from unlinking it.
    m_Work = m_Path;
    m_Fd = ::open(m_Path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (m_Fd < 0) {
      why = Reason("cannot open it for writing", errno);
      return false;
    }
    return true;
  }
  // The umask has shaped this file's mode, but fchmod ignores it: under umask 022 the file starts
  // as 0644 and can still get an old mode of 0664.
  m_Fd = MakeWorkFile(m_Path, m_Work);
  if (m_Fd < 0) {
    why = Reason("cannot create a file in its folder", errno);
    return false;
  }
  // The mode is set on the file itself: never wider than the old file's.
  if (exists && ::fchmod(m_Fd, st.st_mode & 07777) != 0) {
    why = Reason("cannot give the new file the old file's mode", errno);
    Abandon();
    return false;
  }
  if (exists && ::geteuid() == 0) {
    // Root saving another user's file keeps that user its owner.
    if (::fchown(m_Fd, st.st_uid, st.st_gid) != 0) {
      why = Reason("cannot give the new file the old file's owner", errno);
      Abandon();
      return false;
    }
  }
  return true;
}

bool CReplacingFile::Write(std::string_view bytes, std::string& why) {
  if (m_Fd < 0) {
    why = "the file is not open";
    return false;
  }
  // A write may take fewer bytes than offered: if 4 of 10 go out, the next round offers the last
  // 6.
  while (!bytes.empty()) {
    const ssize_t n = ::write(m_Fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, or the loop might never end. Commit keeps no record of a
    // failed write, so the caller must not go on to it.
    if (n <= 0) {
      why = Reason("a write failed", n < 0 ? errno : EIO);
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool CReplacingFile::Commit(std::string& why) {
  if (m_Fd < 0) {
    why = "the file is not open";
    return false;
  }
  // On the disk before it takes the old file's place.
  if (!m_InPlace && Ops().fsync(m_Fd) != 0) {
    why = Reason("cannot sync it to the disk", errno);
    Abandon();
    return false;
  }
  // Forgotten before the close, whatever its result, so that Abandon cannot close the same number
  // again after it has gone to another file.
  const int fd = m_Fd;
  m_Fd = -1;
  if (::close(fd) != 0) {
    why = Reason("closing it failed", errno);
    if (!m_InPlace) ::unlink(m_Work.c_str());
    m_Work.clear();
    return false;
  }
  if (m_InPlace) {
    m_Work.clear();
    return true;
  }
  if (Ops().rename(m_Work.c_str(), m_Path.c_str()) != 0) {
    why = Reason("cannot put it in place", errno);
    ::unlink(m_Work.c_str());
    m_Work.clear();
    return false;
  }
  // The work name no longer exists after the rename, so the destructor must find nothing to
  // unlink.
  m_Work.clear();
  if (!SyncFolder(FolderOf(m_Path))) {
    // Unlike the earlier failures, this one comes when the new file has already replaced the old.
    why = Reason("the file is in place, but its folder cannot be synced", errno);
    return false;
  }
  return true;
}

void CReplacingFile::Abandon() {
  if (m_Fd >= 0) ::close(m_Fd);
  m_Fd = -1;
  if (!m_InPlace && !m_Work.empty()) ::unlink(m_Work.c_str());
  m_Work.clear();
}

}  // namespace io
