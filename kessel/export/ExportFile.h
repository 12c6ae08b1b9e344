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
//
// The stream writes through the one descriptor the file was made with; the
// file is opened once. Every error names the file and the system's reason of
// the call that failed: "cannot write '/out/a.gds': cannot create a file in
// its folder (No such file or directory)".
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/ReplacingFile.h"
#include "host/plinth/TokenStream.h"

class ExportFile {
public:
  ExportFile() = default;
  ~ExportFile();
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  // False with the path and the reason when the file cannot be made.
  bool Open(const AString& path, std::string& error);
  // Buffered; a write that fails sets the stream's badbit and keeps its
  // reason (GetWriteError).
  std::ostream& stream() { return m_Stream; }
  // Flushes, syncs, closes and puts the file in place; false with the path
  // and the reason (the work file is gone then).
  bool Commit(std::string& error);
  // Drops the work file (done by the destructor unless committed).
  void Abandon();
  // The path and the reason of the first write that failed; empty while none
  // did. For a writer that stops at a bad stream and reports before Commit.
  std::string GetWriteError() const;

private:
  // Hands the stream's bytes, in blocks, to the file's descriptor and keeps
  // the reason of the first write that failed.
  class FileBuffer : public std::streambuf {
  public:
    explicit FileBuffer(io::CReplacingFile& file);
    // Drops what is buffered and any kept failure.
    void Reset();
    const std::string& GetError() const { return m_Error; }

  protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

  private:
    bool Drain();

    io::CReplacingFile& m_File;
    std::vector<char> m_Buffer;
    std::string m_Error;
  };

  std::string Named(const std::string& reason) const;

  io::CReplacingFile m_File;
  FileBuffer m_Buffer{m_File};
  std::ostream m_Stream{&m_Buffer};
  std::string m_Path;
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

  // False with the reason when the file cannot be made (the callers name
  // the file in their messages).
  bool Open(const AString& path, std::string& error);
  io::CToken_ostream& stream() { return m_Stream; }
  // Closes the stream (checked) and puts the file in place; false with the
  // reason (the work file is gone then).
  bool Commit(std::string& error);

private:
  io::CReplacingFile m_File;
  io::CToken_ostream m_Stream;
};
