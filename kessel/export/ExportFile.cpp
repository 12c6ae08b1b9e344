#include "kessel/export/ExportFile.h"

#include <cerrno>
#include <cstring>

namespace {
std::string ErrnoText() { return std::strerror(errno ? errno : EIO); }
}  // namespace

ExportFile::~ExportFile() { Abandon(); }

bool ExportFile::Open(const AString& path, std::string& error) {
  Abandon();
  if (!m_File.Open(path, error)) return false;
  m_Open = true;
  m_Stream.open(m_File.WorkPath(), std::ios::binary | std::ios::trunc);
  if (!m_Stream) {
    error = "cannot open it for writing (" + ErrnoText() + ")";
    Abandon();
    return false;
  }
  return true;
}

bool ExportFile::Commit(std::string& error) {
  if (!m_Open) {
    error = "the file is not open";
    return false;
  }
  // A write that failed earlier left its errno; otherwise the flush sets it.
  if (m_Stream) {
    errno = 0;
    m_Stream.flush();
  }
  if (!m_Stream) {
    error = "a write failed (" + ErrnoText() + ")";
    Abandon();
    return false;
  }
  m_Stream.close();
  if (m_Stream.fail()) {
    error = "closing it failed (" + ErrnoText() + ")";
    Abandon();
    return false;
  }
  m_Open = false;
  return m_File.Commit(error);
}

void ExportFile::Abandon() {
  if (m_Open && m_Stream.is_open()) m_Stream.close();
  m_Stream.clear();
  m_File.Abandon();
  m_Open = false;
}

// The host's open mode for writing a token stream.
constexpr int k_TokenWriteMode = 544;

bool TokenExportFile::Open(const AString& path, std::string& error) {
  m_Stream.close();
  if (!m_File.Open(path, error)) return false;
  if (!m_Stream.open(AString::FromUtf8(m_File.WorkPath()), k_TokenWriteMode)) {
    error = "cannot open it for writing (" + ErrnoText() + ")";
    m_File.Abandon();
    return false;
  }
  return true;
}

bool TokenExportFile::Commit(std::string& error) {
  if (!m_Stream.is_open()) {
    error = "the file is not open";
    return false;
  }
  // The stream keeps the reason of its first failed write: errno by now may
  // belong to a later call.
  if (!m_Stream.close()) {
    error = "a write failed (" + m_Stream.GetError().ToUtf8() + ")";
    m_File.Abandon();
    return false;
  }
  return m_File.Commit(error);
}
