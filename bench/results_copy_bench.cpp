// A save under a new name that carries the results along, against copying
// the same folder with the system's tools, in the same run:
//  - ResultsCopy:Ours: QuorraProject::Save of a project to a new file, its
//    results folder of 2,000 files of 4 KiB (20 folders of 100) copied to
//    the new file's folder and written to the disk before it takes its place;
//  - ResultsCopy:cp+sync: `cp -r` of the same folder and `sync -f` of the
//    copy (the file system's sync), each a process of its own.
// Both are timed by the wall clock (UseManualTime): most of the time is the
// wait for the disk. The disk is synced before each timed piece of work, so
// that neither side pays for what the other (or the clean-up) left unwritten.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PeerRatio.h"
#include "host/appframe/Project.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 100;
constexpr size_t kFileBytes = 4096;

fs::path Root() {
  static const fs::path root = fs::temp_directory_path() / ("kessel-results-copy-bench-" + std::to_string(getpid()));
  return root;
}

// The project file "orig.kproj" and its results folder, made once.
bool Prepared() {
  static const bool made = [] {
    std::error_code ec;
    fs::remove_all(Root(), ec);
    fs::create_directories(Root());
    QuorraProject p(L"orig");
    AString error;
    if (!p.Save(AString::FromUtf8((Root() / "orig.kproj").string()), &error)) return false;
    const std::string text(kFileBytes, 'r');
    for (int f = 0; f < kFolders; ++f) {
      const fs::path folder = Root() / "orig.kresults" / "Design" / ("Setup" + std::to_string(f));
      fs::create_directories(folder);
      for (int i = 0; i < kFilesPerFolder; ++i)
        std::ofstream(folder / ("freq_" + std::to_string(i) + ".result"), std::ios::binary) << text;
    }
    ::sync();
    return true;
  }();
  return made;
}

// Removes what an iteration made, then writes everything to the disk.
void CleanUp(const std::vector<fs::path>& paths) {
  std::error_code ec;
  for (const fs::path& p : paths) fs::remove_all(p, ec);
  ::sync();
}

void BM_ResultsCopy_Ours(benchmark::State& state) {
  if (!Prepared()) {
    state.SkipWithError("the project could not be saved");
    return;
  }
  const AString orig = AString::FromUtf8((Root() / "orig.kproj").string());
  const AString copy = AString::FromUtf8((Root() / "copy.kproj").string());
  CleanUp({Root() / "copy.kproj", Root() / "copy.kresults"});
  for (auto _ : state) {
    QuorraProject p(L"X");
    AString error;
    if (p.Open(orig, &error) != 0) {
      state.SkipWithError(("cannot open the project: " + error.ToUtf8()).c_str());
      return;
    }
    const auto start = Clock::now();
    const bool saved = p.Save(copy, &error);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!saved || !fs::exists(Root() / "copy.kresults" / "Design" / "Setup19" / "freq_99.result")) {
      state.SkipWithError(("the results were not carried: " + error.ToUtf8()).c_str());
      return;
    }
    CleanUp({Root() / "copy.kproj", Root() / "copy.kresults"});
  }
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

// Runs a program to its end; true when it exited 0.
bool Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ResultsCopy_CpSync(benchmark::State& state) {
  if (!Prepared()) {
    state.SkipWithError("the project could not be saved");
    return;
  }
  const fs::path from = Root() / "orig.kresults", to = Root() / "peer.kresults";
  CleanUp({to});
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool copied = Run({"cp", "-r", from.string(), to.string()}) && Run({"sync", "-f", to.string()});
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!copied) {
      state.SkipWithError("cp -r or sync -f failed");
      return;
    }
    CleanUp({to});
  }
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

BENCHMARK(BM_ResultsCopy_Ours)->Name("ResultsCopy:Ours")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ResultsCopy_CpSync)
    ->Name("ResultsCopy:cp+sync")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The root's name is made first, so that it outlives this.
struct RemoveRoot {
  RemoveRoot() { Root(); }
  ~RemoveRoot() {
    std::error_code ec;
    fs::remove_all(Root(), ec);
  }
} removeRoot;

}  // namespace

KESSEL_BENCH_MAIN();
