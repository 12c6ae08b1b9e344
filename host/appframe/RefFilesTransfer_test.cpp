// The ref files of a run carried into "ref.data" and read back, and the
// reason of each failure: the reason of the call that failed.
#include "host/appframe/RefFilesTransfer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder with an empty "ref" inside, and removes it afterwards. The
// process id in the name keeps test processes running at the same time apart.
class RefFiles : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kessel-reffiles-" + std::to_string(::getpid()));
    // An earlier run that ended before TearDown may have left a folder of the same name.
    fs::remove_all(dir);
    fs::create_directories(dir / "ref");
  }
  void TearDown() override { fs::remove_all(dir); }
  void Put(const char* name, const std::string& bytes) const {
    std::ofstream(dir / "ref" / name, std::ios::binary) << bytes;
  }
  AString Path(const char* name) const { return AString((dir / name).string()); }
  static AString Reason(int err) { return AString::FromUtf8(std::strerror(err)); }
  fs::path dir;
};

TEST_F(RefFiles, FilesComeBackWholeInOrder) {
  // Larger than the 65536-byte read buffer, so reading takes several rounds, and made of newlines
  // only, so a reader that looked for a newline to end the content would fail.
  const std::string big(200000, '\n');
  Put("b.dat", big);
  // The quotes and the line break in the name must survive the one-line header.
  Put("a name with 'quotes'\n.dat", "x");
  Put("empty", "");
  CRefFilesTransfer xfer(Path("ref.data"), Path("ref/"));
  AString error;
  ASSERT_TRUE(xfer.AppendRefFilesToProjectFile(&error)) << error.ToUtf8();
  std::vector<CRefFilesTransfer::RefFile> files;
  ASSERT_TRUE(CRefFilesTransfer::ReadRefFiles(Path("ref.data"), files, error)) << error.ToUtf8();
  ASSERT_EQ(files.size(), 3u);
  // The files were put in as b, a, empty; they come back sorted by name.
  EXPECT_EQ(files[0].name, AString(L"a name with 'quotes'\n.dat"));
  EXPECT_EQ(files[0].bytes, "x");
  EXPECT_EQ(files[1].name, AString(L"b.dat"));
  EXPECT_EQ(files[1].bytes, big);
  EXPECT_EQ(files[2].bytes, "");
  EXPECT_TRUE(xfer.CleanRefFilesDirectory());
  EXPECT_TRUE(fs::is_empty(dir / "ref"));
}

TEST_F(RefFiles, EachFailureNamesItsFileAndTheReasonOfTheCallThatFailed) {
  // A file must be present, since an append from an empty folder succeeds without opening the
  // target.
  Put("a.dat", std::string(100000, 'a'));
  struct Case {
    const char* what;
    AString refData;
    const char* says;
    int err;
  };
  // The first target opens and fails at the write; the other two fail at the open, as O_CREAT
  // makes a file but not its parent folder, and a folder cannot be opened for writing.
  const Case cases[] = {
      // Every write fails: the disk is full.
      {"a full device", AString(L"/dev/full"), "cannot write '/dev/full'", ENOSPC},
      {"a missing folder", Path("missing/ref.data"), "cannot open", ENOENT},
      {"a folder in the way", Path("ref"), "cannot open", EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRefFilesTransfer xfer(c.refData, Path("ref/"));
    AString error;
    EXPECT_FALSE(xfer.AppendRefFilesToProjectFile(&error));
    EXPECT_NE(error.Find(AString::FromUtf8(c.says)), -1) << error.ToUtf8();
    // The message must hold the target's path as well as the reason.
    EXPECT_NE(error.Find(c.refData), -1) << error.ToUtf8();
    EXPECT_NE(error.Find(Reason(c.err)), -1) << error.ToUtf8();
  }
  // Reading: a missing file, and a folder, which opens but cannot be read.
  std::vector<CRefFilesTransfer::RefFile> files(1);
  AString error;
  EXPECT_FALSE(CRefFilesTransfer::ReadRefFiles(Path("none.data"), files, error));
  EXPECT_NE(error.Find(Path("none.data")), -1) << error.ToUtf8();
  EXPECT_NE(error.Find(Reason(ENOENT)), -1) << error.ToUtf8();
  // The list started with one element, so this shows that a failed read clears what the caller
  // had.
  EXPECT_TRUE(files.empty());
  EXPECT_FALSE(CRefFilesTransfer::ReadRefFiles(Path("ref"), files, error));
  EXPECT_NE(error.Find(Reason(EISDIR)), -1) << error.ToUtf8();
}

}  // namespace
