#include "host/plinth/FileNames.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder "root/run" with a file, a sub-folder and links, and things beside
// it: "root/runx" (a name that only begins like it) and "root/outside".
class ResolvedInside : public ::testing::Test {
protected:
  void SetUp() override {
    base = fs::temp_directory_path() / ("kessel-inside-" + std::to_string(::getpid()));
    fs::remove_all(base);
    // The test's own folder reached through a link: what is compared is where
    // paths lead, not how they are spelt.
    fs::create_directories(base / "real");
    fs::create_directory_symlink(base / "real", base / "root");
    root = base / "root";
    fs::create_directories(root / "run" / "sub");
    fs::create_directories(root / "runx");
    fs::create_directories(root / "outside");
    std::ofstream(root / "run" / "data.bin") << "data";
    std::ofstream(root / "outside" / "secret.txt") << "secret";
    fs::create_symlink(root / "outside" / "secret.txt", root / "run" / "out-link");
    fs::create_symlink(root / "run" / "data.bin", root / "run" / "in-link");
    fs::create_symlink(root / "outside" / "new.txt", root / "run" / "dangling-out");
    fs::create_symlink(root / "run" / "new.txt", root / "run" / "dangling-in");
    fs::create_directory_symlink(root / "outside", root / "run" / "out-dir");
  }
  void TearDown() override { fs::remove_all(base); }
  AString P(const std::string& rel) const { return AString::FromUtf8((root / rel).string()); }
  std::string Real(const std::string& rel) const { return (base / "real" / rel).string(); }

  fs::path base, root;
};

TEST_F(ResolvedInside, AnswersWhereThePathLeadsOnlyWhenThatIsStrictlyInside) {
  struct Case {
    std::string path;      // below root
    std::string expected;  // below root/real; "" for refused
  };
  const Case cases[] = {
      {"run/data.bin", "run/data.bin"},
      {"run/sub/", "run/sub"},
      {"run//sub/./../data.bin", "run/data.bin"},
      {"run/new.txt", "run/new.txt"},                          // a file to be made
      {"run/new/deeper/file.txt", "run/new/deeper/file.txt"},  // and its folders
      {"run/in-link", "run/data.bin"},                         // a link that stays inside
      {"run", ""},                                             // the folder itself
      {"run/", ""},
      {"run/sub/..", ""},
      {"runx/file.txt", ""},  // beside it, by a name that begins alike
      {"run/../outside/secret.txt", ""},
      {"run/../runx", ""},
      {"run/out-link", ""},  // links that lead out
      {"run/out-dir/secret.txt", ""},
      {"run/out-dir/new.txt", ""},
      {"run/dangling-out", ""},  // a link to nothing yet: writing would make its target
      {"run/dangling-in", ""},
      {"run/missing/../data.bin", ""},  // ".." past a missing folder
      {"run/missing/./file.txt", ""},
      {"run/missing/../../outside/x", ""},
      {"run/data.bin/x", ""},  // below a file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const AString got = LFN_ResolvedInside(P(c.path), P("run"));
    EXPECT_EQ(got.ToUtf8(), c.expected.empty() ? std::string() : Real(c.expected));
  }
  // The root may be given with a '/' at its end, by a link, or by "..".
  EXPECT_EQ(LFN_ResolvedInside(P("run/data.bin"), P("run/")).ToUtf8(), Real("run/data.bin"));
  EXPECT_EQ(LFN_ResolvedInside(P("run/data.bin"), P("run/sub/..")).ToUtf8(), Real("run/data.bin"));
  EXPECT_EQ(LFN_ResolvedInside(P("run/data.bin"), AString()).ToUtf8(), std::string());
  EXPECT_EQ(LFN_ResolvedInside(AString(), P("run")).ToUtf8(), std::string());
  // Anything but the root folder itself lies inside "/".
  EXPECT_EQ(LFN_ResolvedInside(P("run/data.bin"), L"/").ToUtf8(), Real("run/data.bin"));
  EXPECT_EQ(LFN_ResolvedInside(L"/", L"/").ToUtf8(), std::string());
  // A relative path is taken from the working folder.
  const fs::path cwd = fs::current_path();
  fs::current_path(root / "run");
  EXPECT_EQ(LFN_ResolvedInside(L"sub/new.txt", P("run")).ToUtf8(), Real("run/sub/new.txt"));
  EXPECT_EQ(LFN_ResolvedInside(L"new.txt", L".").ToUtf8(), Real("run/new.txt"));
  EXPECT_EQ(LFN_ResolvedInside(L"../outside/secret.txt", L".").ToUtf8(), std::string());
  fs::current_path(cwd);
  EXPECT_EQ(LFN_Resolved(P("run/sub/../data.bin")).ToUtf8(), Real("run/data.bin"));
}

}  // namespace
