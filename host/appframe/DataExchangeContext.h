// How a design is being read or written, and how a pasted design is named.
//
// Every design read and write carries a CDataExchangeContext. Its read method
// says why the block moves:
//   kReadMethodPaste    a design pasted from the clipboard (a paste context
//                       comes with the read and names the new design);
//   kReadMethodProject  the project file (writing records editor modes);
//   kReadMethodCopy     a copy to the clipboard.
// The method is passed on unchanged to everything the design writes or reads
// (modules, solution manager, instances).
//
//   CDataExchangeContext ctx(kReadMethodPaste);
//   CDesignPasteContext paste(project.GetDesignMgr());   // DesignManager.h
//   design->ReadItem(block, ctx, &paste);
#pragma once

#include "host/plinth/AString.h"

enum ReadMethod : int {
  kReadMethodPaste = 0,
  kReadMethodProject = 1,
  kReadMethodCopy = 2,
};

class CDataExchangeContext {
public:
  explicit CDataExchangeContext(ReadMethod method = kReadMethodProject) : m_Method(method) {}
  // The solver-input form: a read method and the two folders as texts.
  CDataExchangeContext(int method, const AString& refFilesDir, const AString& cacheDir)
      : m_Method(static_cast<ReadMethod>(method)), m_RefFilesDir(refFilesDir), m_CacheDir(cacheDir) {}
  ReadMethod GetReadMethod() const { return m_Method; }

  // Where data writers put the external files a design references, and
  // their cache files (solver input; empty elsewhere).
  const AString& GetRefFilesDirectory() const { return m_RefFilesDir; }
  void SetRefFilesDirectory(const AString& dir) { m_RefFilesDir = dir; }
  const AString& GetCacheFilesDirectory() const { return m_CacheDir; }
  void SetCacheFilesDirectory(const AString& dir) { m_CacheDir = dir; }

private:
  ReadMethod m_Method;
  AString m_RefFilesDir;
  AString m_CacheDir;
};

// Names a design that is being pasted into a project.
class IDesignManagerPasteContext {
public:
  virtual ~IDesignManagerPasteContext() = default;
  // The name under which a design stored as `storedName` is added: the stored
  // name when it is free in the target, else a unique one made from it.
  virtual AString GetPastedDesignName(const AString& storedName) = 0;
};
