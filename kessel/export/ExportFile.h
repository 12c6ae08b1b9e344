// ExportFile: an output file of an export that appears whole or not at all.
//
//   ExportFile file;
//   if (!file.Open(path, error)) return Report(error);
//   file.stream() << ...;
//   if (!file.Commit(error)) return Report(error);   // else the file is in place
//
// A regular file (or a new one) is written beside its final name, in the same
// folder, and moved over it by Commit once every byte was written and the
// file closed cleanly; an abandoned or failed export removes the work file
// and leaves an existing file as it was. The new file keeps the mode of the
// file it replaces (a new one gets 0666 less the umask). A path that names a
// device or a pipe is written in place and is never removed or replaced.
#pragma once

#include <fstream>
#include <string>

#include "host/plinth/AString.h"

class ExportFile {
public:
  ExportFile() = default;
  ~ExportFile();
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  // False with the reason when the file cannot be made.
  bool Open(const AString& path, std::string& error);
  std::ostream& stream() { return m_Stream; }
  // Flushes, closes and puts the file in place; false with the reason (the
  // work file is gone then).
  bool Commit(std::string& error);
  // Drops the work file (done by the destructor unless committed).
  void Abandon();

private:
  std::ofstream m_Stream;
  std::string m_Path;
  std::string m_Work;
  bool m_InPlace = false;
  bool m_Open = false;
};
