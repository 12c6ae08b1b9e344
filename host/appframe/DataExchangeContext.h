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
  ReadMethod GetReadMethod() const { return m_Method; }

private:
  ReadMethod m_Method;
};

// Names a design that is being pasted into a project.
class IDesignManagerPasteContext {
public:
  virtual ~IDesignManagerPasteContext() = default;
  // The name under which a design stored as `storedName` is added: the stored
  // name when it is free in the target, else a unique one made from it.
  virtual AString GetPastedDesignName(const AString& storedName) = 0;
};
