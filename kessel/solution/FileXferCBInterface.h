// File transfer for engines on other machines: the bases through which the
// EM engine manager and its runs know which desktop files an engine has open
// for transfer.
//
//   if (manager->IsFileOpen(path)) ...   // some run of the manager has it open
//
// EngineManagerWFileXfer and EngineRunWFileXfer sit between the host's engine
// framework and the EM classes; a run answers through its file-transfer
// callback object, and a run without one has no file open.
#pragma once

#include <map>
#include <memory>

#include "host/appframe/EngineManager.h"
#include "host/plinth/AString.h"

class FactoryBase;

// One file an engine has open for transfer.
struct FileXferObject {
  int mode = 0;  // 1 write, 0 read
  AString path;
};

// The file-transfer callback object of a run.
class FileXferCBInterface {
public:
  FileXferCBInterface() = default;
  virtual ~FileXferCBInterface() = default;
  FileXferCBInterface(const FileXferCBInterface&) = delete;
  FileXferCBInterface& operator=(const FileXferCBInterface&) = delete;

  // True when an open file names the same file as `path`.
  bool IsFileOpen(const AString& path) const;

protected:
  std::map<long, std::unique_ptr<FileXferObject>> mOpenFiles;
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

  // False without a callback object.
  bool IsFileOpen(const AString& path) const { return mFileXfer ? mFileXfer->IsFileOpen(path) : false; }
  FileXferCBInterface* GetFileXferCallback() const { return mFileXfer; }
  // Not owned.
  void SetFileXferCallback(FileXferCBInterface* cb) { mFileXfer = cb; }

private:
  FileXferCBInterface* mFileXfer = nullptr;
};
