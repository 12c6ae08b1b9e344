// The folder of a demo step that runs the engine.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "host/plinth/AString.h"
#include "host/plinth/MessageManager.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"

// `outDir/name`, emptied and made afresh. While the object lives, the
// desktop's run folders go below it (`tmp`) and messages go to the
// application's window; it puts both back when it goes, on every return of
// the step. False (said on `out`) when the folder cannot be made or the
// desktop is not the host's own.
class StepRunFolder {
public:
  StepRunFolder(std::ostream& out, const char* outDir, const char* name) : m_Root(std::filesystem::path(outDir) / name) {
    std::error_code ec;
    std::filesystem::remove_all(m_Root, ec);
    if (!std::filesystem::create_directories(m_Root, ec) || ec) {
      out << "  cannot make the folder " << m_Root.string() << (ec ? ": " + ec.message() : std::string()) << "\n";
      return;
    }
    m_Desktop = dynamic_cast<QuorraDesktop*>(GetGlobalIDesktop());
    if (!m_Desktop) {
      out << "  the desktop is not the host's own\n";
      return;
    }
    m_OldTemp = m_Desktop->GetTempDirectory();
    m_Desktop->SetTempDirectory(AString::FromUtf8((m_Root / "tmp").string()));
    m_Desktop->SetMessageManager(GetAppMessageManager());
  }
  ~StepRunFolder() {
    if (!m_Desktop) return;
    m_Desktop->SetMessageManager(nullptr);
    m_Desktop->SetTempDirectory(m_OldTemp);
  }
  StepRunFolder(const StepRunFolder&) = delete;
  StepRunFolder& operator=(const StepRunFolder&) = delete;

  explicit operator bool() const { return m_Desktop != nullptr; }
  const std::filesystem::path& Root() const { return m_Root; }
  QuorraDesktop* Desktop() const { return m_Desktop; }

private:
  std::filesystem::path m_Root;
  QuorraDesktop* m_Desktop = nullptr;
  AString m_OldTemp;
};
