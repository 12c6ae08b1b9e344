// Files the sample steps write into the demo's output folder.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/BlockText.h"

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
