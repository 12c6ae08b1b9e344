#include "kessel/export/ExportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
std::string ErrnoText() { return std::strerror(errno); }
}  // namespace

ExportFile::~ExportFile() { Abandon(); }

bool ExportFile::Open(const AString& path, std::string& error) {
  Abandon();
  m_Path = path.OEM();
  if (m_Path.empty()) {
    error = "no file name";
    return false;
  }
  struct stat st {};
  const bool exists = ::stat(m_Path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error = "it is a folder";
    return false;
  }
  m_InPlace = exists && !S_ISREG(st.st_mode);
  m_Work = m_Path;
  if (!m_InPlace) {
    const size_t slash = m_Path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : m_Path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? m_Path : m_Path.substr(slash + 1);
    std::string pattern = dir + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
      error = "cannot create a file in its folder (" + ErrnoText() + ")";
      return false;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, exists ? (st.st_mode & 07777) : (0666 & ~mask));
    ::close(fd);
    m_Work = pattern;
  }
  m_Open = true;
  m_Stream.open(m_Work, std::ios::binary | std::ios::trunc);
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
  m_Stream.flush();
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
  if (!m_InPlace && ::rename(m_Work.c_str(), m_Path.c_str()) != 0) {
    error = "cannot put it in place (" + ErrnoText() + ")";
    Abandon();
    return false;
  }
  m_Open = false;
  return true;
}

void ExportFile::Abandon() {
  if (!m_Open) return;
  if (m_Stream.is_open()) m_Stream.close();
  m_Stream.clear();
  if (!m_InPlace) ::unlink(m_Work.c_str());
  m_Open = false;
}
