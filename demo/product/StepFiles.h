// Files the sample steps write into the demo's output folder.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/BlockText.h"

// Writes `text` as the whole of `file`; on failure `error` says which file
// and why ("cannot write F: reason"), the reason being the errno of the open,
// write or close that failed (read right after it: stdio and iostreams leave
// errno stale or unset on some failures).
inline bool WriteTextFile_G(const std::filesystem::path& file, std::string_view text, std::string& error) {
  const auto fail = [&](int err) {
    error = "cannot write " + file.string() + ": " + std::strerror(err);
    return false;
  };
  int fd;
  do fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(errno);
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      return fail(err);
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 && errno != EINTR) return fail(errno);
  return true;
}

// Writes `block` as `name` in `outDir` and reads the file back into `back`.
// A failing write or read is said on `out` and answers false.
inline bool WriteAndReadBack(std::ostream& out, const io::CBlock& block, const std::string& outDir, const char* name,
                             io::CBlock& back) {
  const std::filesystem::path file = std::filesystem::path(outDir) / name;
  AString error;
  if (!io::WriteBlockFile(AString(file.string()), block, &error)) {
    out << error.ToUtf8() << '\n';  // "cannot write 'F': reason"
    return false;
  }
  if (io::ReadBlockFile(AString(file.string()), back, &error) != io::k_Read) {
    out << "cannot read it back: " << error.ToUtf8() << '\n';
    return false;
  }
  return true;
}
