/*
 * Runs the file-transfer object against real files in a temporary tree with a read folder, a write
 * folder and a private folder outside both. The fixture tests go through opening, moving chunks,
 * asking the state and closing by handle, and compare the answers with what is on disk afterwards.
 * Refusals are checked from both sides: the returned code, and that no file was truncated, made or
 * listed. The free chunk routine is tested by itself on string streams whose state bits are set
 * beforehand.
 */
#include "kessel/solution/FileXferCBInterface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/plinth/Assert.h"

namespace {

namespace fs = std::filesystem;

class Xfer : public FileXferCBInterface {
public:
  AFX_MODULE_STATE* GetModuleState() override { return nullptr; }
};

class Manager : public EngineManagerWFileXfer {
public:
  // A null factory will do, since no test starts a run: the manager is only there to be asked for
  // files open in its runs.
  Manager() : EngineManagerWFileXfer(nullptr) {}
};

class FileXfer : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart; the removal clears what
    // an earlier process with the same id may have left.
    root = fs::temp_directory_path() / ("kessel-xfer-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "run" / "sub");
    fs::create_directories(root / "results");
    fs::create_directories(root / "private");
    std::ofstream(root / "private" / "secret.txt") << "secret";
    std::string bytes(20000, '\0');
    // Byte i is (7i + 3) mod 256, so 3, 10, 17 and on. Since 7 is odd every byte value occurs,
    // line ends and zeros too, hence the binary mode below.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    std::ofstream(root / "run" / "data.bin", std::ios::binary) << bytes;
    source = bytes;
    xfer.SetEngineManager(&manager);
    xfer.SetAllowedDirectories({P("run")}, {P("results")});
  }
  // A test may leave a handle open. POSIX lets an open file be unlinked, and the stream is closed
  // later, when xfer is destroyed.
  void TearDown() override { fs::remove_all(root); }
  AString P(const std::string& rel) const { return AString::FromUtf8((root / rel).string()); }

  fs::path root;
  std::string source;
  // Declared before xfer and so destroyed after it: xfer keeps a plain pointer to the manager.
  Manager manager;
  Xfer xfer;
};

TEST_F(FileXfer, ReadsInChunksOf8192) {
  long h = 0;
  ASSERT_EQ(xfer.OpenFile(0, P("run/data.bin"), &h), 0);
  long count = 0;
  EXPECT_TRUE(xfer.GetByteCount(h, &count));
  EXPECT_EQ(count, 20000);
  std::string got, chunk;
  std::vector<long> sizes;
  long size = 0;
  // Two full chunks leave 20000 - 2 * 8192 = 3616 bytes for the third read.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(xfer.ReadChunk(h, &chunk, &size));
    sizes.push_back(size);
    got += chunk;
  }
  EXPECT_EQ(sizes, (std::vector<long>{8192, 8192, 3616}));
  EXPECT_EQ(got, source);
  // The short read left end and fail set: a fourth read and the state fail.
  EXPECT_FALSE(xfer.ReadChunk(h, &chunk, &size));
  EXPECT_EQ(size, 0);
  long atEnd = 0;
  EXPECT_FALSE(xfer.GetState(h, &atEnd));
  EXPECT_TRUE(xfer.CloseFile(h));
  EXPECT_FALSE(xfer.CloseFile(h));
}

TEST_F(FileXfer, WritesAndNeverReusesHandles) {
  long first = 0, second = 0, third = 0;
  ASSERT_EQ(xfer.OpenFile(1, P("results/out.bin"), &first), 0);
  std::string chunk = source.substr(0, 8192);
  IgnoreAllAsserts_G(true);
  EXPECT_FALSE(xfer.WriteChunk(first, chunk, 100));  // a size mismatch writes nothing
  IgnoreAllAsserts_G(false);
  // Filled again so that the accepted write has exactly the 8192 bytes it names, whatever the
  // refused call left in the string.
  chunk = source.substr(0, 8192);
  EXPECT_TRUE(xfer.WriteChunk(first, chunk, 8192));
  long count = 0;
  xfer.GetByteCount(first, &count);
  EXPECT_EQ(count, 8192);
  // Starts at 5 so that the 0 below shows the call stored a value.
  long atEnd = 5;
  EXPECT_TRUE(xfer.GetState(first, &atEnd));
  EXPECT_EQ(atEnd, 0);
  EXPECT_TRUE(xfer.ReleaseFile(first));
  // Measured after the release, because bytes still buffered in an open stream need not be in the
  // file yet.
  EXPECT_EQ(fs::file_size(root / "results" / "out.bin"), 8192u);
  ASSERT_EQ(xfer.OpenFile(0, P("run/data.bin"), &second), 0);
  ASSERT_EQ(xfer.OpenFile(0, P("run/sub/../data.bin"), &third), 255);  // already open (same file)
  EXPECT_GT(second, first);
  xfer.CloseFile(second);
  ASSERT_EQ(xfer.OpenFile(0, P("run/data.bin"), &third), 0);
  EXPECT_GT(third, second);
}

TEST_F(FileXfer, RefusesPathsOutsideTheRunsFolders) {
  // Starts at 7, so the 0 after each refusal shows that the handle is overwritten.
  long h = 7;
  const std::vector<std::string> refused = {"private/secret.txt", "run/../private/secret.txt", "run/missing.bin",
                                            "run", "results/../private/x"};
  for (const std::string& r : refused) {
    SCOPED_TRACE(r);
    EXPECT_EQ(xfer.OpenFile(0, P(r), &h), 1);
    EXPECT_EQ(h, 0);
  }
  EXPECT_EQ(xfer.OpenFile(1, P("run/data.bin"), &h), 1);  // the run's input is read only
  // Opening for writing truncates, so an unchanged size shows the refusal came before the file was
  // touched.
  EXPECT_EQ(fs::file_size(root / "run" / "data.bin"), 20000u);
  // A folder whose name only begins like an allowed one is another folder.
  fs::create_directories(root / "run-old");
  fs::create_directories(root / "resultsX");
  std::ofstream(root / "run-old" / "x.txt") << "old";
  std::ofstream(root / "resultsX" / "y.txt") << "kept";
  EXPECT_EQ(xfer.OpenFile(0, P("run-old/x.txt"), &h), 1);
  EXPECT_EQ(xfer.OpenFile(1, P("resultsX/y.txt"), &h), 1);
  EXPECT_EQ(xfer.OpenFile(1, P("resultsX/new.txt"), &h), 1);
  EXPECT_EQ(fs::file_size(root / "resultsX" / "y.txt"), 4u);
  EXPECT_FALSE(fs::exists(root / "resultsX" / "new.txt"));
  std::vector<AString> beside;
  EXPECT_EQ(xfer.ListFilesRecursive(P("run-old"), beside), 1);
  EXPECT_TRUE(beside.empty());
  // A link inside the run to a private file is refused by where it leads.
  fs::create_symlink(root / "private" / "secret.txt", root / "run" / "link.txt");
  EXPECT_EQ(xfer.OpenFile(0, P("run/link.txt"), &h), 1);
  // So is a link in a write folder that leads nowhere yet: writing through it
  // would make a file wherever it points.
  fs::create_symlink(root / "private" / "made.txt", root / "results" / "escape.bin");
  EXPECT_EQ(xfer.OpenFile(1, P("results/escape.bin"), &h), 1);
  EXPECT_FALSE(fs::exists(root / "private" / "made.txt"));

  std::vector<AString> files;
  EXPECT_EQ(xfer.ListFilesRecursive(P("private"), files), 1);
  EXPECT_TRUE(files.empty());
  EXPECT_EQ(xfer.ListFilesRecursive(P("run"), files), 0);
  EXPECT_EQ(files.size(), 2u);  // data.bin and the link itself
  io::CBlock block(L"Files");
  EXPECT_EQ(xfer.ListFilesRecursive(P("run"), block), 0);
  EXPECT_EQ(block.begin() == block.end(), false);
}

TEST(ChunkRoutines, EndAndFailedStreams) {
  std::istringstream empty("");
  std::string data = "kept";
  long size = 9;
  empty.get();  // now at its end (and failed)
  EXPECT_FALSE(ReadChunk(empty, data, size));
  EXPECT_EQ(size, 0);
  std::istringstream atEnd("x");
  atEnd.get();
  atEnd.peek();  // end bit only
  // clear() replaces the whole state, leaving the end bit without the fail bit: the one case that
  // answers true with size 0.
  atEnd.clear(std::ios::eofbit);
  EXPECT_TRUE(ReadChunk(atEnd, data, size));
  EXPECT_EQ(size, 0);
  EXPECT_EQ(data, "kept");
}

}  // namespace
