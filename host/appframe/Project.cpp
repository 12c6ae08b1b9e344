#include "host/appframe/Project.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/EngineManager.h"
#include "host/plinth/BlockLines.h"
#include "host/plinth/BlockText.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/NamePaths.h"
#include "host/plinth/QuorraMessage.h"
#include "host/viewkit/Desktop.h"

QuorraProject::QuorraProject(const AString& name, const AString& directory, IDesktop* desktop)
    : m_Name(name), m_Directory(directory), m_Desktop(desktop),
      m_Designs(std::make_unique<CDesignManager>(this, desktop)) {
  m_Executor.SetModifiedCallback([this] { m_Modified = true; });
}

QuorraProject::~QuorraProject() {
  // Commands first (they may refer to designs), then the designs (their
  // modules leave the executor), then the executor itself.
  m_Executor.ClearHistory();
  m_Designs.reset();
}

IDesktop* QuorraProject::GetIDesktop() const { return m_Desktop ? m_Desktop : GetGlobalIDesktop(); }

IDesignMgr* QuorraProject::GetDesignMgr() const { return m_Designs.get(); }

AString IProject::GetFileName() const { return NameAsPathPart_G(GetName() + L".kproj"); }

AString QuorraProject::GetFileName() const { return m_FileName.empty() ? IProject::GetFileName() : m_FileName; }

AString ProjectFilePath_G(const IProject& project) {
  const AString dir = project.GetDirectory();
  if (dir.empty()) return AString();
  return LongFileName::MakeItDirectory(dir) + project.GetFileName();
}

bool QuorraProject::SaveProject() {
  if (m_Directory.empty()) return false;
  AString error;
  if (Save(ProjectFilePath_G(*this), &error)) return true;
  PostProjectMessage(GetIDesktop(), QuorraMessage::k_Error, m_Name, error);
  return false;
}

namespace {

// The file a path names, links and ".." resolved; the path itself when it
// cannot be resolved.
std::string ResolvedFile(const AString& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::path(path.ToUtf8()), ec);
  return ec ? path.ToUtf8() : p.string();
}

namespace fs = std::filesystem;

fs::path NativePath(const AString& path) { return fs::path(path.ToUtf8()); }

// The owner record of a results folder: 1 with `owner` (a file name of the
// project's folder), 0 when there is none, -1 with `why` when it cannot be
// read or names no file of the folder.
int ReadResultsOwner(const fs::path& results, AString& owner, AString& why) {
  const fs::path record = results / k_ResultsOwnerRecord;
  std::error_code ec;
  if (fs::symlink_status(record, ec).type() == fs::file_type::not_found) return 0;
  io::CBlock block;
  AString error;
  if (io::ReadBlockFile(AString::FromUtf8(record.string()), block, &error) != io::k_Read) {
    why = L"The owner record '" + AString::FromUtf8(record.string()) + L"' of the results folder cannot be read (" +
          error + L"): whose results the folder holds is not known. Remove the record if they are this project's.";
    return -1;
  }
  const io::CBlock_named_value* nv = block.FindNamedValue(L"ProjectFile");
  if (block.GetName() != L"ResultsOwner" || !nv || !nv->GetValue().GetString(owner) || owner.empty() ||
      owner.Find(L"/") >= 0 || owner == L"." || owner == L"..") {
    why = L"The owner record '" + AString::FromUtf8(record.string()) +
          L"' of the results folder names no project file: whose results the folder holds is not known. Remove the "
          L"record if they are this project's.";
    return -1;
  }
  return 1;
}

// A file of this process's own in `folder`, "<prefix><6 characters>", made
// exclusively; -1 (errno set) when none can be made.
int MakeOwnFile(const fs::path& folder, const std::string& prefix, fs::path& made) {
  static const char k_Chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::minstd_rand pick(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += k_Chars[pick() % (sizeof k_Chars - 1)];
    const fs::path candidate = folder / name;
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      made = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Writes all of `text` to `fd` and syncs it; false with errno set.
bool WriteAndSync(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return ::fsync(fd) == 0;
}

// How the results code writes a folder (or, for a results copy, the file
// system that holds it) to the disk: fsync(2) or syncfs(2) when no test has
// set another.
std::function<int(int, const std::string&)>& ResultsSync() {
  static std::function<int(int, const std::string&)> sync;
  return sync;
}

// Writes `folder`'s entries to the disk; false with `why`. A file system
// that cannot sync a folder (EINVAL) keeps its entries as it does.
bool SyncFolder(const fs::path& folder, std::string& why) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot open '" + folder.string() + "' to write it to the disk: " + std::strerror(errno);
    return false;
  }
  const auto& sync = ResultsSync();
  const int r = sync ? sync(fd, folder.string()) : ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (r == 0 || err == EINVAL) return true;
  why = "cannot write '" + folder.string() + "' to the disk (fsync): " + std::strerror(err);
  return false;
}

// Makes the owner record of `results`, naming `fileName`, unless it has one:
// 1 made, 0 a record was there (read it to know whose), -1 with `why`. The
// record is written whole under a name of its own and then linked under its
// own name, which fails when a record is there: of two claims at once only
// one makes it, and no one reads half a record. A file system without hard
// links (FAT, some network file systems) gets the record made exclusively
// under its name and then written: a claim that reads it meanwhile finds it
// unreadable, refuses, and overwrites nothing.
int CreateResultsOwner(const fs::path& results, const AString& fileName, AString& why) {
  io::CBlock block(L"ResultsOwner");
  block << io::CBlock_named_value(L"ProjectFile", io::CBlock_value(fileName));
  const std::string text = io::WriteBlockText(block);
  const fs::path record = results / k_ResultsOwnerRecord;
  const auto fail = [&](const char* what, int err) {
    why = L"The owner record '" + AString::FromUtf8(record.string()) + L"' of the results folder cannot be written: " +
          AString::FromUtf8(std::string(what) + " (" + std::strerror(err) + ")") + L".";
    return -1;
  };
  fs::path work;
  int fd = MakeOwnFile(results, std::string(k_ResultsOwnerRecord) + ".", work);
  if (fd < 0) return fail("no file can be made in the folder", errno);
  bool ok = WriteAndSync(fd, text);
  int err = errno;
  ::close(fd);
  if (ok) {
    ok = ::link(work.c_str(), record.c_str()) == 0;
    err = errno;
  }
  ::unlink(work.c_str());
  if (!ok && err == EEXIST) return 0;
  if (!ok && (err == EPERM || err == EOPNOTSUPP || err == ENOSYS)) {
    fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? 0 : fail("it cannot be made", errno);
    ok = WriteAndSync(fd, text);
    err = errno;
    ::close(fd);
    if (!ok) {
      // Half a record would stay unreadable for good.
      ::unlink(record.c_str());
      return fail("it cannot be written", err);
    }
  } else if (!ok) {
    return fail("it cannot be made", err);
  }
  // A record whose name may not reach the disk is taken back: the folder is
  // not claimed until it can be, and a results copy is not put in place.
  if (std::string folderWhy; !SyncFolder(results, folderWhy)) {
    ::unlink(record.c_str());
    why = L"The owner record '" + AString::FromUtf8(record.string()) + L"' of the results folder cannot be written: " +
          AString::FromUtf8(folderWhy) + L".";
    return -1;
  }
  return 1;
}

// ---- Results carried to a new file
//
// A save under a new file copies its results into "<new folder>%copy",
// beside the new folder, with the new owner record, and then renames that
// into place: whenever the saving process ends, the new folder is either
// not there or whole. Meanwhile it holds a lock on "<new folder>%lock"
// (flock: the system lets go when the process ends, however it ends), so a
// "%copy" folder whose lock can be taken was left by a save that was
// stopped and is removed. Neither name is a results folder's or a design's:
// NameAsPathPart_G writes '%' as "%25", and a results folder's name ends
// in ".kresults".

fs::path CopyWorkOf(const fs::path& target) { return fs::path(target.string() + "%copy"); }

// A rename is ordered after nothing the system still holds in memory: a
// power cut right after it could leave the new folder with its owner record
// over files not yet written, passing for that file's results. So the copy
// is written to the disk, whole, before it takes its place: once every file
// and folder of it is made, by one syncfs(2) of the file system that holds
// it (the copy makes every file and folder of it itself, so all are there).
// One fsync(2) per file would wait for the disk once per file: some 5 ms
// each, seconds for a sweep of a few thousand points; the file system's
// sync waits once. It reports a write-back failure on that file system
// since `fd` was opened, so the folder is opened before the first file is
// copied into it.
bool SyncCopy(int fd, const fs::path& work, std::string& why) {
  const auto& sync = ResultsSync();
  if ((sync ? sync(fd, work.string()) : ::syncfs(fd)) == 0) return true;
  why = "cannot write '" + work.string() + "' to the disk (syncfs): " + std::strerror(errno);
  return false;
}
fs::path CopyLockOf(const fs::path& target) { return fs::path(target.string() + "%lock"); }

std::function<void(const std::string&)>& CopyLockOpened() {
  static std::function<void(const std::string&)> opened;
  return opened;
}

// The folder a copy replaces: for a results folder that is a link to a
// folder (kept on another disk, say), the folder it points to.
fs::path CopyTargetOf(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(folder, ec))) {
    const fs::path real = fs::canonical(folder, ec);
    if (!ec) return real;
  }
  return folder;
}

// The lock of one copy into one folder.
class CopyLock {
public:
  CopyLock() = default;
  ~CopyLock() { Release(); }
  CopyLock(const CopyLock&) = delete;
  CopyLock& operator=(const CopyLock&) = delete;

  // 1 taken; 0 another process holds it; -1 it cannot be taken (errno set).
  int Take(const fs::path& path) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0) return -1;
      if (const auto& opened = CopyLockOpened()) opened(path.string());
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return err == EWOULDBLOCK ? 0 : -1;
      }
      // A holder removes the file before it lets go: the file locked must
      // still be the one of that name, or it is taken again.
      struct stat held;
      struct stat named;
      if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
          held.st_ino == named.st_ino) {
        m_Fd = fd;
        m_Path = path;
        return 1;
      }
      ::close(fd);
    }
    return 0;
  }
  void Release() {
    if (m_Fd < 0) return;
    ::unlink(m_Path.c_str());
    ::close(m_Fd);
    m_Fd = -1;
  }

private:
  int m_Fd = -1;
  fs::path m_Path;
};

// Removes what a save stopped while it copied results into `target` left
// beside it; a copy under way is left alone.
void RemoveStaleCopy(const fs::path& target) {
  std::error_code ec;
  const fs::path work = CopyWorkOf(target), lock = CopyLockOf(target);
  if (fs::symlink_status(work, ec).type() == fs::file_type::not_found &&
      fs::symlink_status(lock, ec).type() == fs::file_type::not_found)
    return;
  CopyLock held;
  if (held.Take(lock) == 1) fs::remove_all(work, ec);
}

// Copies `from` (a folder, a file, or a link, which stays a link) to `to`,
// which is not there; false with `why` naming what could not be copied.
bool CopyTree(const fs::path& from, const fs::path& to, std::string& why) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(from, ec);
  if (!ec) {
    switch (status.type()) {
      case fs::file_type::directory:
        if (!fs::create_directory(to, from, ec) && !ec) ec = std::make_error_code(std::errc::file_exists);
        if (ec) break;
        for (auto it = fs::directory_iterator(from, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
          if (!CopyTree(it->path(), to / it->path().filename(), why)) return false;
        break;
      case fs::file_type::symlink: fs::copy_symlink(from, to, ec); break;
      case fs::file_type::regular: fs::copy_file(from, to, ec); break;
      default: why = "cannot copy '" + from.string() + "': it is neither a file nor a folder"; return false;
    }
  }
  if (!ec) return true;
  why = "cannot copy '" + from.string() + "': " + ec.message();
  return false;
}

enum class CopyOutcome { k_Copied, k_TargetFilled, k_Failed };

// Copies the results folder `from`, but for its owner record, to `folder`
// (missing or empty) with a record naming `fileName`. k_TargetFilled: the
// folder was filled by someone else meanwhile, and is left as it is.
// k_Failed with `why`: nothing is left of the copy. Either way only what
// this copy made is removed.
CopyOutcome CopyResultsTo(const fs::path& from, const fs::path& folder, const AString& fileName, AString& why) {
  const fs::path target = CopyTargetOf(folder);
  const fs::path work = CopyWorkOf(target), lockFile = CopyLockOf(target);
  CopyLock lock;
  const int taken = lock.Take(lockFile);
  if (taken <= 0) {
    why = taken == 0 ? L"another program is copying results to '" + AString::FromUtf8(target.string()) + L"' now"
                     : L"cannot lock '" + AString::FromUtf8(lockFile.string()) + L"': " +
                           AString::FromUtf8(std::strerror(errno));
    return CopyOutcome::k_Failed;
  }
  std::string reason;
  std::error_code ec;
  // A "%copy" folder there now was left by a save that was stopped.
  fs::remove_all(work, ec);
  if (ec) reason = "cannot remove '" + work.string() + "', left by a save that was stopped: " + ec.message();
  const bool made = reason.empty() && fs::create_directory(work, from, ec);
  if (reason.empty() && !made)
    reason = "cannot make '" + work.string() + "': " + (ec ? ec.message() : std::string("it is there"));
  // Open before anything is written into it: its sync reports what failed
  // to reach the disk from then on.
  const int workFd = made ? ::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
  if (made && workFd < 0) reason = "cannot open '" + work.string() + "': " + std::strerror(errno);
  struct CloseFd {
    int fd;
    ~CloseFd() {
      if (fd >= 0) ::close(fd);
    }
  } closeWork{workFd};
  for (auto it = fs::directory_iterator(from, ec); reason.empty() && !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    // Not the old owner record, nor what a write of it left.
    const std::string name = it->path().filename().string();
    const std::string record = k_ResultsOwnerRecord;
    if (name == record || name.rfind(record + ".", 0) == 0 || name.rfind("." + record + ".", 0) == 0) continue;
    CopyTree(it->path(), work / name, reason);
  }
  if (reason.empty() && ec) reason = "cannot read '" + from.string() + "': " + ec.message();
  AString recordWhy;
  if (reason.empty() && CreateResultsOwner(work, fileName, recordWhy) != 1)
    reason = recordWhy.empty() ? "its owner record was there" : recordWhy.ToUtf8();
  // Everything in it on the disk before it takes the new folder's place.
  if (reason.empty()) SyncCopy(workFd, work, reason);
  if (reason.empty()) {
    // rename(2) takes the place of a missing or empty folder only.
    if (::rename(work.c_str(), target.c_str()) == 0) {
      // The new name on the disk too. Should that fail, a power cut may
      // take the rename back: the new folder is missing then, and what is
      // left beside it is cleared away as a stopped save's. The copy is
      // whole and in place, so the save stands.
      std::string ignored;
      SyncFolder(target.parent_path(), ignored);
      return CopyOutcome::k_Copied;
    }
    const int err = errno;
    fs::remove_all(work, ec);
    if (err == ENOTEMPTY || err == EEXIST || err == ENOTDIR || err == EISDIR) return CopyOutcome::k_TargetFilled;
    reason = "cannot rename '" + work.string() + "' to '" + target.string() + "': " + std::strerror(err);
  }
  if (made) fs::remove_all(work, ec);
  why = AString::FromUtf8(reason);
  return CopyOutcome::k_Failed;
}

// A message in the desktop's message window (null: the global desktop).
// False when there is no message window to post to.
bool PostWindowMessage(IDesktop* desktop, int severity, const AString& project, const AString& text) {
  QuorraMessage msg(severity, 0, 0, 0, 6, project, AString(), false);
  msg.SetMessageText(text);
  if (!desktop) desktop = GetGlobalIDesktop();
  QuorraMessageManager* mm = desktop ? desktop->GetMessageManager() : nullptr;
  if (!mm) return false;
  mm->PostQuorraMessage(msg);
  return true;
}

// Whether the results in `results` (of a project whose file is `fileName`
// in `dir`) are that project's: recorded as its own, or not recorded, or
// recorded for a file that is no longer there.
bool ResultsAreOwnBy(const fs::path& results, const fs::path& dir, const AString& fileName) {
  AString owner, why;
  const int r = ReadResultsOwner(results, owner, why);
  if (r < 0) return false;
  if (r == 0 || owner == fileName) return true;
  std::error_code ec;
  return fs::symlink_status(dir / owner.ToUtf8(), ec).type() == fs::file_type::not_found;
}

// The items of the project block that Open takes: the first of each.
io::CBlock ItemsTakenFromProjectBlock() {
  io::CBlock taken(L"Project");
  taken << io::CBlock_named_value(L"Name", io::CBlock_value(AString()));
  taken << io::CBlock_named_value(L"Version", io::CBlock_value(0LL));
  taken << io::CBlock(L"ProjectVariables");
  taken << io::CBlock(L"Designs");
  return taken;
}

}  // namespace

void SetResultsCopySyncForTesting(std::function<int(int fd, const std::string& path)> sync) {
  ResultsSync() = std::move(sync);
}

void SetCopyLockOpenedForTesting(std::function<void(const std::string& path)> opened) {
  CopyLockOpened() = std::move(opened);
}

void PostProjectMessage(IDesktop* desktop, int severity, const AString& project, const AString& text) {
  // The host program's own stderr is no place for a library's messages; it
  // is the last resort when no desktop listens, so nothing goes unsaid.
  if (!PostWindowMessage(desktop, severity, project, text)) std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
}

ResultsFolderClaim ClaimResultsFolder_G(const IProject& project, AString& why) {
  const AString results = GetProjectResultsDirectory(&project);
  if (results.empty()) return ResultsFolderClaim::k_Ours;
  const fs::path folder = NativePath(results);
  // What a save stopped while it copied results here left beside the folder.
  RemoveStaleCopy(CopyTargetOf(folder));
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    const std::string reason = ec ? ec.message() : std::string("a file of that name is in the way");
    why = L"The results folder '" + results + L"' cannot be made: " + AString::FromUtf8(reason) + L".";
    return ResultsFolderClaim::k_Failed;
  }
  const AString mine = project.GetFileName();
  // The record is made only where there is none, and then read back: of two
  // claims at once, each reads the one record that was made.
  for (int attempt = 0; attempt < 3; ++attempt) {
    AString owner;
    const int r = ReadResultsOwner(folder, owner, why);
    if (r < 0) return ResultsFolderClaim::k_Failed;
    if (r > 0 && owner == mine) return ResultsFolderClaim::k_Ours;
    if (r > 0) {
      // Also when that file is gone: a copy and the original renamed would
      // otherwise both take the folder over.
      const fs::path other = NativePath(project.GetDirectory()) / owner.ToUtf8();
      const bool there = fs::exists(fs::symlink_status(other, ec));
      why = L"The results folder '" + results + L"' holds the results of the project file '" +
            AString::FromUtf8(other.string()) + (there ? L"'" : L"' (no longer there)") +
            L", not of this project's file '" + ProjectFilePath_G(project) + L"' (both name the project '" +
            project.GetName() +
            L"'): solving would replace them. Save this project under a new file name: it then "
            L"takes that name and a results folder of its own.";
      return ResultsFolderClaim::k_Taken;
    }
    if (CreateResultsOwner(folder, mine, why) < 0) return ResultsFolderClaim::k_Failed;
  }
  why = L"The owner record '" + AString::FromUtf8((folder / k_ResultsOwnerRecord).string()) +
        L"' of the results folder was removed each time it was made: whose results the folder holds is not known.";
  return ResultsFolderClaim::k_Failed;
}

bool QuorraProject::Save(const AString& path, AString* error) {
  const std::string target = ResolvedFile(path);
  if (!m_OpenedFile.empty() && target == m_OpenedFile) {
    const std::vector<AString> edited = m_Designs->GetEditedKeptParts();
    if (!edited.empty()) {
      AString parts;
      for (const AString& e : edited) parts += (parts.empty() ? L"" : L", ") + e;
      if (error)
        *error = L"cannot save over '" + path + L"': it holds parts that could not be read and were since edited (" +
                 parts + L"); save the project under a new name to keep that file as it is";
      return false;
    }
  }
  std::error_code ec;
  const fs::path file = fs::absolute(NativePath(path), ec);
  if (ec || file.filename().empty()) {
    if (error) *error = L"cannot save to '" + path + L"': " + AString::FromUtf8(ec ? ec.message() : "no file name");
    return false;
  }
  // A save under another file than the project's own names the project
  // after that file (unless its name already gives that file), so that the
  // results folder, made of the name, is that file's alone.
  const AString ownFile = ProjectFilePath_G(*this);
  const bool otherFile = ownFile.empty() || ResolvedFile(ownFile) != target;
  const AString fileName = AString::FromUtf8(file.filename().string());
  AString name = m_Name;
  if (otherFile && fileName != NameAsPathPart_G(m_Name + L".kproj")) name = AString::FromUtf8(file.stem().string());

  io::CBlock root(L"Project");
  root << io::CBlock_named_value(L"Name", io::CBlock_value(name));
  // A file keeps the newest version whose parts it holds: what a newer
  // version wrote and this one kept is still there.
  root << io::CBlock_named_value(L"Version", io::CBlock_value(std::max(m_FileVersion, k_ProjectFileVersion)));
  if (!m_Designs->Write(root, error)) return false;
  m_Unknown.WriteBack(root);
  if (!io::WriteBlockFile(path, root, error)) return false;
  // The file read keeps the parts that could not be read; a file saved with
  // edits of them holds the edits instead.
  m_Designs->ForgetEditedKeptParts();
  m_Modified = false;

  // The results so far, when they are the project's own, go with it to the
  // new file.
  const AString oldResults = GetProjectResultsDirectory(this);
  const bool oldAreOwn = !oldResults.empty() && fs::is_directory(NativePath(oldResults), ec) &&
                         ResultsAreOwnBy(NativePath(oldResults), NativePath(m_Directory), GetFileName());
  m_Name = name;
  m_Directory = AString::FromUtf8(file.parent_path().string());
  m_FileName = fileName;
  // A saved project has its results folder, where analyses write.
  const AString results = GetProjectResultsDirectory(this);
  const fs::path folder = NativePath(results);
  // Never a folder into itself (a project file saved inside its own results
  // folder, or the other way round).
  const std::string from = ResolvedFile(oldResults) + "/", to = ResolvedFile(results) + "/";
  const bool nested = from.rfind(to, 0) == 0 || to.rfind(from, 0) == 0;
  const bool carry = otherFile && oldAreOwn && !nested;
  const bool fresh = fs::symlink_status(folder, ec).type() == fs::file_type::not_found ||
                     (fs::is_directory(folder, ec) && fs::is_empty(folder, ec));
  if (carry && fresh) {
    AString why;
    switch (CopyResultsTo(NativePath(oldResults), folder, m_FileName, why)) {
      case CopyOutcome::k_Copied: return true;
      case CopyOutcome::k_Failed:
        if (error)
          *error = L"the project was saved to '" + path + L"', but its results could not be copied from '" +
                   oldResults + L"' to '" + results + L"' (" + why + L"); it has no results there";
        return false;
      case CopyOutcome::k_TargetFilled: break;  // as one that held files before
    }
  }
  if (carry)
    PostWindowMessage(GetIDesktop(), QuorraMessage::k_Warning, m_Name,
                      L"The results folder '" + results + L"' of '" + path +
                          L"' already held files; they are kept as they were, and the results in '" + oldResults +
                          L"' were not copied there.");
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    const std::string why = ec ? ec.message() : std::string("a file of that name is in the way");
    if (error)
      *error = L"the project was saved to '" + path + L"', but its results folder '" + results +
               L"' cannot be made: " + AString::FromUtf8(why);
    return false;
  }
  // The folder is this file's from now on, unless another file of the
  // folder holds it (a solve then says so).
  AString ignored;
  ClaimResultsFolder_G(*this, ignored);
  return true;
}

int QuorraProject::Open(const AString& path, AString* error) {
  if (m_Designs->GetNumDesigns() != 0) {
    if (error) *error = L"the project already has designs";
    return io::k_BadValue;
  }
  io::CBlock root;
  io::BlockLines lines;
  io::ReadError r = io::ReadBlockFile(path, root, &lines, error);
  if (r != io::k_Read) return r < 0 ? r : io::k_BadValue;
  AString name;
  const io::CBlock_named_value* nv = root.FindNamedValue(L"Name");
  if (root.GetName() != L"Project" || !nv || !nv->GetValue().IsString() || !nv->GetValue().GetString(name)) {
    if (error) *error = L"'" + path + L"' is not a project file";
    return io::k_BadValue;
  }
  std::vector<AString> notes;
  // Files written before versions were stored count as version 0.
  long long version = 0;
  if (const io::CBlock_named_value* v = root.FindNamedValue(L"Version"); v && !v->GetValue().GetInt(version)) {
    if (error) *error = L"'" + path + L"': the file version is damaged";
    return io::k_BadValue;
  }
  if (version > k_ProjectFileVersion)
    notes.push_back(L"'" + path + L"' was written by a newer version (file version " + AString(version) +
                    L", this version reads " + AString(k_ProjectFileVersion) +
                    L"); what this version does not know is kept and written back as it was read, and a save keeps "
                    L"file version " + AString(version) + L".");
  AString why;
  r = m_Designs->Read(root, &why, &lines, &notes);
  if (r < 0) {
    if (error) *error = L"'" + path + L"': " + why;
    return r;
  }
  if (m_Unknown.Keep(root, ItemsTakenFromProjectBlock()))
    for (const AString& note : m_Unknown.Describe(&lines)) notes.push_back(note);
  m_FileVersion = version;
  m_Name = name;
  m_OpenedFile = ResolvedFile(path);
  // The stored name stays the project's, also when the file has another
  // name: its results folder is made of it.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path.ToUtf8()), ec);
  if (!ec) {
    m_Directory = AString(p.parent_path().string());
    m_FileName = AString::FromUtf8(p.filename().string());
  }
  m_Modified = false;
  if (notes.empty()) return r;
  AString all;
  for (const AString& n : notes) {
    PostProjectMessage(GetIDesktop(), QuorraMessage::k_Warning, name, n);
    all += (all.empty() ? L"" : L"\n") + n;
  }
  if (error) *error = all;
  return 1;
}
