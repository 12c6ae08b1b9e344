// A save on the disk: the work file is synced before it takes the old file's
// place and the folder after, and a file this process may write (through a
// supplementary group or an ACL) is not refused as read-only.
#include "host/plinth/ReplacingFile.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/plinth/Block.h"
#include "host/plinth/BlockText.h"
#include "host/testing/AsNobody.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReplacingFile : public ::testing::Test {
protected:
  void SetUp() override {
    dir = TempDirOthersCanReach(fs::temp_directory_path()) / ("kessel-replacing-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    io::SetReplacingFileOps_G({nullptr, nullptr});
    fs::remove_all(dir);
  }
  // Nothing but the files named is left in the folder (no work file).
  void ExpectOnly(std::vector<std::string> names) const {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir)) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(found, names);
  }
  fs::path dir;
};

// The calls the save made, in order; a sync says whether it was the folder's.
std::vector<std::string> g_Calls;
int g_FailSync = 0;    // errno of the file sync, 0: the system's call
int g_FailRename = 0;  // errno of the rename

int RecordingFsync(int fd) {
  struct stat st {};
  const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  g_Calls.push_back(folder ? "sync folder" : "sync file");
  if (!folder && g_FailSync) {
    errno = g_FailSync;
    return -1;
  }
  return ::fsync(fd);
}

int RecordingRename(const char* from, const char* to) {
  g_Calls.push_back("rename");
  if (g_FailRename) {
    errno = g_FailRename;
    return -1;
  }
  return ::rename(from, to);
}

TEST_F(ReplacingFile, TheFileIsSyncedBeforeTheRenameAndTheFolderAfter) {
  io::SetReplacingFileOps_G({RecordingFsync, RecordingRename});
  io::CBlock oldBlock(L"old"), newBlock(L"new");
  newBlock << io::CBlock_named_value(L"K", io::CBlock_value(1LL));
  const AString path((dir / "p.kdata").string());
  const std::vector<std::string> order = {"sync file", "rename", "sync folder"};
  for (const char* what : {"a new file", "over an old one"}) {
    SCOPED_TRACE(what);
    g_Calls.clear();
    AString why;
    ASSERT_TRUE(io::WriteBlockFile(path, what[0] == 'a' ? oldBlock : newBlock, &why)) << why.ToUtf8();
    EXPECT_EQ(g_Calls, order);
  }
  // A sync or a rename that fails leaves the old file as it was, no work
  // file, and says why with the reason of that call.
  const std::string before = ReadText(dir / "p.kdata");
  struct Case {
    const char* what;
    int syncErr, renameErr;
    std::vector<std::string> calls;
    const char* reason;
  };
  const Case cases[] = {
      {"sync fails", EIO, 0, {"sync file"}, "cannot sync it to the disk"},
      {"rename fails", 0, EXDEV, {"sync file", "rename"}, "cannot put it in place"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_Calls.clear();
    g_FailSync = c.syncErr;
    g_FailRename = c.renameErr;
    AString why;
    EXPECT_FALSE(io::WriteBlockFile(path, oldBlock, &why));
    g_FailSync = g_FailRename = 0;
    EXPECT_EQ(g_Calls, c.calls);
    EXPECT_NE(why.Find(AString::FromUtf8(c.reason)), -1) << why.ToUtf8();
    EXPECT_NE(why.Find(AString::FromUtf8(std::strerror(c.syncErr ? c.syncErr : c.renameErr))), -1) << why.ToUtf8();
    EXPECT_EQ(ReadText(dir / "p.kdata"), before);
    ExpectOnly({"p.kdata"});
  }
}

// The answer of a child process that saves over `path` as the user `uid`
// with the groups given (the first its own): "saved" or the reason refused.
std::string SaveAs(const fs::path& path, uid_t uid, const std::vector<gid_t>& groups) {
  return AsUser(uid, groups, [&] {
    io::CBlock block(L"new");
    AString why;
    return io::WriteBlockFile(AString(path.string()), block, &why) ? std::string("saved") : why.ToUtf8();
  });
}

// An ACL (system.posix_acl_access, version 2) giving `user` read and write.
std::string AclGivingWrite(uid_t user) {
  std::string acl;
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
    put(tag, 2);
    put(perm, 2);
    put(id, 4);
  };
  const std::uint32_t none = 0xFFFFFFFFu;
  entry(0x01, 6, none);  // the owner
  entry(0x02, 6, user);  // the named user
  entry(0x04, 4, none);  // the owning group
  entry(0x10, 6, none);  // the mask
  entry(0x20, 4, none);  // others
  return acl;
}

// A file another user owns, saved by a process that is neither its owner
// nor of its primary group: writable through a supplementary group or an
// ACL, it is saved; protected, it is refused.
TEST_F(ReplacingFile, WritabilityIsWhatTheSystemGrantsThisProcess) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users and to become another user";
  const uid_t nobody = 65534, owner = 4242;
  const gid_t nogroup = 65534, sharedGroup = 4343, ownerGroup = 4444;
  // The folder lets anyone make the work file beside the saved one.
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  struct Case {
    const char* what;
    unsigned mode;
    gid_t fileGroup;
    std::vector<gid_t> groups;  // of the saving process, the first its own
    bool acl;
    bool saved;
  };
  const Case cases[] = {
      {"group-writable, a supplementary group", 0664, sharedGroup, {nogroup, sharedGroup}, false, true},
      {"group-writable, not of the group", 0664, sharedGroup, {nogroup}, false, false},
      {"an ACL gives the user write", 0644, ownerGroup, {nogroup}, true, true},
      {"write-protected for everyone", 0444, ownerGroup, {nogroup, ownerGroup}, false, false},
      {"writable for others", 0666, ownerGroup, {nogroup}, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = dir / ("f" + std::to_string(n++) + ".kdata");
    ASSERT_TRUE(io::WriteBlockFile(AString(path.string()), io::CBlock(L"old")));
    ASSERT_EQ(::chown(path.c_str(), owner, c.fileGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    if (c.acl) {
      const std::string acl = AclGivingWrite(nobody);
      if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
        // Not every file system keeps ACLs; the other cases still run.
        std::fprintf(stderr, "note: %s keeps no ACL (%s): the ACL case is not tested\n", dir.c_str(),
                     std::strerror(errno));
        continue;
      }
    }
    const std::string before = ReadText(path);
    const std::string answer = SaveAs(path, nobody, c.groups);
    if (c.saved) {
      EXPECT_EQ(answer, "saved");
      EXPECT_NE(ReadText(path), before);
    } else {
      EXPECT_NE(answer.find("read-only"), std::string::npos) << answer;
      EXPECT_EQ(ReadText(path), before);
    }
  }
}

// The system judges a save by the process's effective user, as it judges
// the open and the rename: a process whose real user owns a 0644 file but
// whose effective user is nobody is refused it as read-only (the file left
// as it was); one whose effective user owns it saves it.
TEST_F(ReplacingFile, WritabilityIsJudgedByTheEffectiveUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users and to take other IDs";
  const uid_t nobody = 65534, owner = 4242;
  const gid_t nogroup = 65534, ownerGroup = 4444;
  // The folder lets anyone make the work file and rename it over the old one.
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  struct Case {
    const char* what;
    uid_t real, effective;
    bool saved;
  };
  const Case cases[] = {
      {"real user the owner, effective user nobody", owner, nobody, false},
      {"real user nobody, effective user the owner", nobody, owner, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = dir / ("e" + std::to_string(n++) + ".kdata");
    ASSERT_TRUE(io::WriteBlockFile(AString(path.string()), io::CBlock(L"old")));
    ASSERT_EQ(::chown(path.c_str(), owner, ownerGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const std::string before = ReadText(path);
    const std::string answer = AsUsers(c.real, c.effective, {nogroup}, [&] {
      io::CBlock block(L"new");
      AString why;
      return io::WriteBlockFile(AString(path.string()), block, &why) ? std::string("saved") : why.ToUtf8();
    });
    if (c.saved) {
      EXPECT_EQ(answer, "saved");
      EXPECT_NE(ReadText(path), before);
    } else {
      EXPECT_NE(answer.find("read-only"), std::string::npos) << answer;
      EXPECT_EQ(ReadText(path), before);
    }
  }
}

// Root is granted every file by the system; the owner's write bit is what
// keeps a file protected from it.
TEST(ReplacingFileDecision, RootIsRefusedAFileWithoutItsOwnersWriteBit) {
  if (::geteuid() != 0) GTEST_SKIP() << "root only";
  int err = 0;
  EXPECT_FALSE(io::MayWriteFile_G("/nonexistent-but-judged-by-mode", 0464, err));
  EXPECT_EQ(err, EACCES);
  EXPECT_TRUE(io::MayWriteFile_G("/nonexistent-but-judged-by-mode", 0644, err));
}

}  // namespace
