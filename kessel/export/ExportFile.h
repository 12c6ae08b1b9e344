// ExportFile: an output file of an export that appears whole or not at all.
//
//   ExportFile file;
//   if (!file.Open(path, error)) return Report(error);
//   file.stream() << ...;
//   if (!file.Commit(error)) return Report(error);   // else the file is in place
//
// The file is written as every save is (io::CReplacingFile): beside its final
// name, in the same folder, synced and moved over it by Commit once every
// byte was written and the file closed cleanly; an abandoned or failed export
// removes the work file and leaves an existing file as it was. A read-only
// file is not replaced; the new file keeps the mode of the file it replaces
// (a new one gets 0666 less the umask); a symbolic link keeps pointing where
// it did, at the new file. A path that names a device or a pipe is written in
// place and is never removed or replaced.
#pragma once

#include <fstream>
#include <string>

#include "host/plinth/AString.h"
#include "host/plinth/ReplacingFile.h"
#include "host/plinth/TokenStream.h"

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
  io::CReplacingFile m_File;
  bool m_Open = false;
};

// The same whole-or-nothing file for writers of the host's token stream:
//
//   TokenExportFile file;
//   if (!file.Open(path, error)) return Report(error);
//   RunCommandWriting(file.stream());
//   if (!commandSucceeded) return;                   // the old file stays as it was
//   if (!file.Commit(error)) return Report(error);  // a full disk shows here
class TokenExportFile {
public:
  TokenExportFile() = default;
  TokenExportFile(const TokenExportFile&) = delete;
  TokenExportFile& operator=(const TokenExportFile&) = delete;

  // False with the reason when the file cannot be made.
  bool Open(const AString& path, std::string& error);
  io::CToken_ostream& stream() { return m_Stream; }
  // Closes the stream (checked) and puts the file in place; false with the
  // reason (the work file is gone then).
  bool Commit(std::string& error);

private:
  io::CReplacingFile m_File;
  io::CToken_ostream m_Stream;
};
