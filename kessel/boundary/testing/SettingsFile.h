// A desktop whose settings live in a file of the running test's own,
// installed as the global desktop for the test's lifetime.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/plinth/SettingsStore.h"
#include "host/viewkit/Desktop.h"

namespace bndtest {

// A desktop whose settings live in a file of the test's own, installed as
// the global desktop for the test.
class SettingsFile {
public:
  SettingsFile() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_File = std::filesystem::path(::testing::TempDir()) / ("bnd-" + std::to_string(getpid()) + "-" + info->name() + ".txt");
    std::filesystem::remove(m_File);
    m_Store = std::make_unique<SettingsStore>(AString(m_File.string()));
    m_Desktop.SetSettingsStore(m_Store.get());
    m_Previous = GetGlobalIDesktop();
    SetGlobalIDesktop(&m_Desktop);
  }
  ~SettingsFile() {
    SetGlobalIDesktop(m_Previous);
    std::filesystem::remove(m_File);
  }
  SettingsStore& Store() { return *m_Store; }
  IDesktop* Desktop() { return &m_Desktop; }

private:
  std::filesystem::path m_File;
  std::unique_ptr<SettingsStore> m_Store;
  QuorraDesktop m_Desktop;
  IDesktop* m_Previous = nullptr;
};

}  // namespace bndtest
