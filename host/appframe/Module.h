// IBaseModule: a module of a design (model, boundaries, setups, solutions...)
// as the design sees it. The design owns its modules, stores each in a
// sub-block of its own block, and registers them with the project so that
// every command reaches their DoUpdate and DoSynchronize (ProjectModule.h).
// Module classes derive from BaseModule (host/plugframe/BaseModule.h).
#pragma once

#include <memory>
#include <vector>

#include "host/appframe/DataExchangeContext.h"
#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/viewkit/ProjectModule.h"

class CModuleListDlgPage;
class DesignBase;
class IPropServer;
class IProgressMonitor;
class VariableValues;

class IBaseModule : public IProjectModule {
public:
  // The module's name: the key of its sub-block in the design block.
  virtual AString GetModuleName() const = 0;
  // The module's number among the host's module kinds.
  virtual int GetModuleID() const = 0;
  virtual DesignBase* GetDesign() const = 0;
  // An interface of the module by id, converted to that exact type; null when
  // the module has none.
  virtual void* GetInterface(int id) { return nullptr; }

  // Persistence: the module's keys inside its own sub-block. Writing answers
  // false when the module could not write itself; reading answers 0 (read),
  // 1 (read with something skipped) or a negative ReadError (damaged; the
  // module keeps its former data).
  virtual bool WriteData(io::CBlock& block, const CDataExchangeContext& ctx) const = 0;
  virtual io::ReadError ReadData(const io::CBlock& block, const CDataExchangeContext& ctx,
                                 IDesignManagerPasteContext* pasteContext) = 0;

  // The module's property server of a name (see BaseModule::FormatPropServerName).
  virtual IPropServer* GetIPropServer(const AString& serverName) { return nullptr; }
  // Whether the module's data is valid for the values (null: the design's
  // own); asked by the host's dependency validation. True by default.
  virtual bool ValidateModule(const VariableValues* values, IProgressMonitor* monitor) { return true; }
  // Deselects everything the module shows as selected.
  virtual void DeselectAll() {}
  // Appends the module's pages of the design's list dialog (borrowed: the
  // module keeps them).
  virtual void GetListDlgPages(std::vector<CModuleListDlgPage*>& pages) {}

  // A copy of the module for a copy of its design (owned by the caller), or
  // null when the module is not copied with its design.
  virtual std::unique_ptr<IBaseModule> CloneForDesign(DesignBase* newDesign) const { return nullptr; }
};
