// File transfer for engines on other machines. An engine that cannot open
// the desktop's files asks the desktop's file-transfer callback object to do
// it: open a file under a numeric handle, move its bytes in chunks of at most
// 8192, ask the stream state and the byte count, close it, and list the files
// below a folder.
//
//   CMyFileXfer xfer;                                   // supplies its module state
//   xfer.SetEngineManager(manager);
//   xfer.SetAllowedDirectories({runDir, projectDir}, {runDir, resultsDir});
//   long handle = 0;
//   if (xfer.OpenFile(0, runDir + L"ref.data", &handle) == 0) {
//     std::string chunk;
//     long size = 0;
//     while (xfer.ReadChunk(handle, &chunk, &size) && size > 0) send(chunk);
//     xfer.CloseFile(handle);
//   }
//
// Only canonical paths strictly inside the allowed folders are opened (for
// writing: inside the write folders), and lists are made only of allowed
// folders; anything else answers 1, so a remote engine cannot read, truncate
// or list the user's other files. Handles come from one process-wide counter
// starting at 1 and are never reused.
//
// EngineManagerWFileXfer and EngineRunWFileXfer sit between the host's engine
// framework and the EM classes; a run answers IsFileOpen through its
// callback object, and a run without one has no file open.
#pragma once

#include <fstream>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/appframe/EngineManager.h"
#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

class AFX_MODULE_STATE;
class EngineManagerWFileXfer;
class FactoryBase;

// Most bytes one chunk carries.
inline constexpr long k_FileXferChunkSize = 8192;

// One file an engine has open for transfer.
struct FileXferObject {
  FileXferObject(int mode, const AString& path) : mode(mode), path(path) {}
  int mode = 0;  // 1 write, 0 read
  AString path;
  std::fstream stream;
  long count = 0;  // read: the size at opening; write: bytes written so far
};

// Reads up to 8192 bytes into `data`: false (size 0) for a failed stream;
// true with size 0 and `data` untouched at the end.
bool ReadChunk(std::istream& stream, std::string& data, long& size);
// Writes `size` bytes of `data`: false, writing nothing, unless the stream is
// good and `data` holds exactly `size` bytes (then `data` is emptied).
bool WriteChunk(std::ostream& stream, std::string& data, long size);

class FileXferCBInterface {
public:
  FileXferCBInterface() = default;
  // Closes every open file.
  virtual ~FileXferCBInterface();
  FileXferCBInterface(const FileXferCBInterface&) = delete;
  FileXferCBInterface& operator=(const FileXferCBInterface&) = delete;

  // The module state of the module that implements the object.
  virtual AFX_MODULE_STATE* GetModuleState() = 0;

  // The manager whose runs' open files block an open (255); not owned.
  void SetEngineManager(EngineManagerWFileXfer* manager) { mEngineManager = manager; }
  EngineManagerWFileXfer* GetEngineManager() const { return mEngineManager; }
  // The folders the engine may read below (`read`) and write below (`write`,
  // also readable).
  void SetAllowedDirectories(std::vector<AString> read, std::vector<AString> write);

  // True when an open file names the same file as `path`.
  bool IsFileOpen(const AString& path) const;
  FileXferObject* FindObject(long handle) const;
  // 0 opened (`handle` set), 1 refused or failed, 255 open in a run of the
  // manager. `mode` 0 reads, anything else writes (truncating).
  long OpenFile(long mode, const AString& path, long* handle);
  bool WriteChunk(long handle, std::string& data, long size);
  bool ReadChunk(long handle, std::string* data, long* size);
  // Read files: false for a failed stream, `atEnd` 1 at its end. Written
  // files and unknown handles: true with `atEnd` 0.
  bool GetState(long handle, long* atEnd);
  bool GetByteCount(long handle, long* count);
  bool CloseFile(long handle);
  bool ReleaseFile(long handle) { return CloseFile(handle); }
  // Every file below an allowed folder, depth first (0; 1 for a folder that
  // is not allowed, with nothing listed).
  long ListFilesRecursive(const AString& directory, std::vector<AString>& files);
  // The same as one string list with an empty key in `block`.
  long ListFilesRecursive(const AString& directory, io::CBlock& block);

protected:
  std::map<long, std::unique_ptr<FileXferObject>> mOpenFiles;

private:
  // The canonical path when it lies strictly inside an allowed folder
  // (a write folder when `forWriting`); empty otherwise.
  std::string Allowed(const AString& path, bool forWriting) const;

  EngineManagerWFileXfer* mEngineManager = nullptr;
  std::vector<AString> mReadRoots, mWriteRoots;  // resolved
};

class EngineManagerWFileXfer : public EngineManager {
public:
  explicit EngineManagerWFileXfer(FactoryBase* factory) : EngineManager(factory) {}
  // True when a run of the manager has the file open for transfer.
  bool IsFileOpen(const AString& path) const;
};

class EngineRunWFileXfer : public EngineRun {
public:
  EngineRunWFileXfer(EngineManager* manager, DesignInstanceBase* instance, IDesktop* desktop,
                     const SolutionVariationKey& key)
      : EngineRun(manager, instance, desktop, key) {}
  EngineRunWFileXfer(EngineManager* manager, const SolutionVariationKey& key) : EngineRun(manager, key) {}

  ~EngineRunWFileXfer() override;

  // False without a callback object.
  bool IsFileOpen(const AString& path) const { return mFileXfer ? mFileXfer->IsFileOpen(path) : false; }
  FileXferCBInterface* GetFileXferCallback() const { return mFileXfer; }
  // Not owned.
  void SetFileXferCallback(FileXferCBInterface* cb) { mFileXfer = cb; }

  // Serves the engine's file-transfer records through the callback object.
  // A run without one gets its own at the first request, which reads and
  // writes only inside the run's solver-input folder and results folder; a
  // distributed job's run writes only inside its solver-input folder (the
  // distributed solve's temporary folder) and only reads its results folder.
  bool HandleFileRecord(std::uint8_t kind, const std::string& payload, std::string& reply) override;

  // The run's pause and resume commands: the host run's own hooks (which
  // stop and continue a local engine's process group); always answered true.
  bool Pause() override {
    EngineRun::OnPause();
    return true;
  }
  bool Resume() override {
    EngineRun::OnResume();
    return true;
  }

private:
  FileXferCBInterface* mFileXfer = nullptr;
  std::unique_ptr<FileXferCBInterface> mOwnFileXfer;
};
