#include "kessel/export/ExportFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
