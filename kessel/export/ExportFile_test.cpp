#include "kessel/export/ExportFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::string s;
  std::getline(in, s);
  return s;
}

TEST(ExportFile, ReplacesWholeKeepsModeAndLinksAndLeavesNothingWhenAbandoned) {
  const fs::path dir = fs::temp_directory_path() / ("kessel-exportfile-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "out.txt", link = dir / "link.txt";
  std::ofstream(file) << "old";
  ::chmod(file.c_str(), 0640);
  fs::create_symlink(file, link);
  std::string error;
  {
    ExportFile f;
    ASSERT_TRUE(f.Open(AString(link.string()), error)) << error;
    f.stream() << "half";
    EXPECT_EQ(Read(file), "old");  // nothing shows before Commit
  }                                // abandoned
  EXPECT_EQ(Read(file), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  {
    ExportFile f;
    ASSERT_TRUE(f.Open(AString(link.string()), error)) << error;
    f.stream() << "new";
    ASSERT_TRUE(f.Commit(error)) << error;
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(link), "new");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  ExportFile f;
  EXPECT_FALSE(f.Open(AString(dir.string()), error));
  EXPECT_FALSE(f.Open(AString(), error));
  fs::remove_all(dir);
}

TEST(ExportFile, RefusesAProtectedFileAndReportsAFullDisk) {
  const fs::path dir = fs::temp_directory_path() / ("kessel-exportfile-ro-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "kept.txt";
  std::ofstream(file) << "old";
  ::chmod(file.c_str(), 0444);
  std::string error;
  ExportFile f;
  EXPECT_FALSE(f.Open(AString(file.string()), error));
  EXPECT_NE(error.find("read-only"), std::string::npos) << error;
  EXPECT_EQ(Read(file), "old");
  // A device is written in place: a full one fails at the latest on Commit.
  error.clear();
  ASSERT_TRUE(f.Open(AString("/dev/full"), error)) << error;
  f.stream() << std::string(1 << 16, 'x');
  EXPECT_FALSE(f.Commit(error));
  EXPECT_NE(error.find("No space"), std::string::npos) << error;
  fs::remove_all(dir);
}

// The descriptors of this process that lead to a file in `dir` whose name
// starts with `prefix`.
int OpenDescriptorsOf(const fs::path& dir, const std::string& prefix) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(entry.path(), ec);
    if (!ec && target.parent_path() == dir && target.filename().string().starts_with(prefix)) ++count;
  }
  return count;
}

// Every failure names the file and the system's own reason of the call that
// failed, whatever errno held before.
TEST(ExportFile, ErrorsNameThePathAndTheReasonOfTheFailingCall) {
  const fs::path dir = fs::temp_directory_path() / ("kessel-exportfile-why-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "plain") << "x";
  struct Case {
    fs::path path;
    const char* reason;
  };
  const Case cases[] = {
      {dir / "no-such-folder" / "out.gds", "cannot create a file in its folder (No such file or directory)"},
      {dir / "plain" / "out.gds", "cannot create a file in its folder (Not a directory)"},
      {dir, "it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    ExportFile f;
    std::string error;
    errno = EIO;  // stale: must not show
    EXPECT_FALSE(f.Open(AString(c.path.string()), error));
    EXPECT_EQ(error, "cannot write '" + c.path.string() + "': " + c.reason);
  }
  // A device that refuses the bytes: the write's own reason, kept from the
  // write that failed (later calls reset errno), and on Commit.
  ExportFile full;
  std::string error;
  ASSERT_TRUE(full.Open(AString("/dev/full"), error)) << error;
  EXPECT_TRUE(full.GetWriteError().empty());
  full.stream() << std::string(200000, 'x');
  EXPECT_FALSE(full.stream().good());
  errno = 0;
  EXPECT_EQ(full.GetWriteError(), "cannot write '/dev/full': a write failed (No space left on device)");
  EXPECT_FALSE(full.Commit(error));
  EXPECT_EQ(error, "cannot write '/dev/full': a write failed (No space left on device)");
  // Small writes stay buffered until Commit, which reports them.
  ASSERT_TRUE(full.Open(AString("/dev/full"), error)) << error;
  full.stream() << "short";
  EXPECT_TRUE(full.stream().good());
  EXPECT_FALSE(full.Commit(error));
  EXPECT_EQ(error, "cannot write '/dev/full': a write failed (No space left on device)");
  fs::remove_all(dir);
}

// The work file is opened once: the stream writes through the descriptor it
// was made with, and nothing of it stays open once it is in place.
TEST(ExportFile, OpensItsWorkFileOnce) {
  const fs::path dir = fs::temp_directory_path() / ("kessel-exportfile-once-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "out.gds";
  std::string error;
  {
    ExportFile f;
    ASSERT_TRUE(f.Open(AString(file.string()), error)) << error;
    EXPECT_EQ(OpenDescriptorsOf(dir, ".out.gds."), 1);
    const std::string big(100000, 'b');  // past the buffer, written at once
    f.stream() << "head" << big << "tail";
    ASSERT_TRUE(f.Commit(error)) << error;
    EXPECT_EQ(OpenDescriptorsOf(dir, ""), 0);
  }
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "head" + std::string(100000, 'b') + "tail");
  fs::remove_all(dir);
}

// Files another thread makes while exports open their files get the mode the
// umask gives them: an export never changes the process-wide umask.
TEST(ExportFile, LeavesTheUmaskOfOtherThreadsAlone) {
  const fs::path dir = fs::temp_directory_path() / ("kessel-exportfile-umask-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const mode_t mask = ::umask(077);
  std::atomic<bool> stop{false};
  std::thread exporter([&] {
    std::string error;
    for (int i = 0; !stop; ++i) {
      ExportFile f;
      if (f.Open(AString((dir / ("e" + std::to_string(i % 8))).string()), error)) f.Commit(error);
    }
  });
  int wrong = 0;
  for (int i = 0; i < 3000; ++i) {
    const fs::path p = dir / ("other" + std::to_string(i % 16));
    ::unlink(p.c_str());
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ::fstat(fd, &st);
    ::close(fd);
    if ((st.st_mode & 0777) != 0600) ++wrong;
  }
  stop = true;
  exporter.join();
  ::umask(mask);
  EXPECT_EQ(wrong, 0);
  fs::remove_all(dir);
}

}  // namespace
