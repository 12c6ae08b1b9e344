// Linked into every test executable. CTest runs each test case in a process
// of its own, several at once, and all of them are given one settings folder
// (KESSEL_SETTINGS_DIR). A case that writes the desktop settings would then
// race the cases beside it, and a case would start with whatever the one
// before it left. So each test process moves to a fresh folder of its own
// below the given one, made before any code reads the settings, and removes
// it when the process ends.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct TestSettingsFolder {
  std::filesystem::path m_Folder;
  pid_t m_Owner = 0;

  TestSettingsFolder() {
    const char* base = std::getenv("KESSEL_SETTINGS_DIR");
    if (base == nullptr || *base == '\0') return;
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(base) / ("case-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder, ec);  // a folder left by an earlier process of the same pid
    if (!std::filesystem::create_directories(folder, ec) || ec) return;
    ::setenv("KESSEL_SETTINGS_DIR", folder.c_str(), 1);
    m_Folder = folder;
    m_Owner = ::getpid();
  }
  ~TestSettingsFolder() {
    // A forked child that exits through the normal path must not remove its
    // parent's folder.
    if (m_Folder.empty() || ::getpid() != m_Owner) return;
    std::error_code ec;
    std::filesystem::remove_all(m_Folder, ec);
  }
};

TestSettingsFolder s_TestSettingsFolder;

}  // namespace
