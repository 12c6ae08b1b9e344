// CRefFilesTransfer: carries the external files a design references (a
// dataset file, an imported model...) from a run's "ref" folder into the
// run's "ref.data", so that the engine receives them with its input in one
// file. The format is in docs/ref-data.md.
//
//   CRefFilesTransfer xfer(runDir + L"ref.data", runDir + L"ref/");
//   if (xfer.AppendRefFilesToProjectFile()) xfer.CleanRefFilesDirectory();
//
//   std::vector<CRefFilesTransfer::RefFile> files;      // the engine's side
//   AString error;
//   if (!CRefFilesTransfer::ReadRefFiles(path, files, error)) fail(error);
#pragma once

#include <string>
#include <vector>

#include "host/plinth/AString.h"

class CRefFilesTransfer {
public:
  struct RefFile {
    AString name;       // the file's name inside the "ref" folder
    std::string bytes;  // its content
  };

  CRefFilesTransfer(const AString& refDataFile, const AString& refDirectory)
      : m_RefData(refDataFile), m_RefDir(refDirectory) {}

  // Appends every regular file of the ref folder (sorted by name) to the
  // ref data file. True when all were appended (a missing or empty folder
  // appends nothing and answers true). Every open, read, write and the close
  // are checked; on false `error` (when given) says which file and why, the
  // reason being that of the call that failed ("No space left on device").
  bool AppendRefFilesToProjectFile(AString* error = nullptr) const;
  // Removes the regular files of the ref folder; true when all went.
  bool CleanRefFilesDirectory() const;

  // Reads a ref data file; false with `error` for one that cannot be read
  // (the path and the reason) or a damaged one (`files` then holds nothing).
  static bool ReadRefFiles(const AString& refDataFile, std::vector<RefFile>& files, AString& error);

private:
  AString m_RefData;
  AString m_RefDir;
};
