// BaseModule: the common part of every design module. It keeps the design,
// the module's name and number, and the property-server naming shared by all
// modules ("<module>:<server>").
//
//   class CMyModule : public BaseModule {
//   public:
//     explicit CMyModule(DesignBase* d) : BaseModule(d, 42, L"MyModule") {}
//     bool WriteData(io::CBlock& b, const CDataExchangeContext&) const override { ... }
//     io::ReadError ReadData(const io::CBlock& b, const CDataExchangeContext&,
//                            IDesignManagerPasteContext*) override { ... }
//   };
//   design.AddModule(std::make_unique<CMyModule>(&design));
#pragma once

#include "host/appframe/Module.h"

class BaseModule : public IBaseModule {
public:
  BaseModule(DesignBase* design, int moduleID, const AString& name);
  ~BaseModule() override = default;

  AString GetModuleName() const override { return m_Name; }
  int GetModuleID() const override { return m_ModuleID; }
  DesignBase* GetDesign() const override { return m_Design; }

  // Nothing stored by default.
  bool WriteData(io::CBlock& block, const CDataExchangeContext& ctx) const override { return true; }
  io::ReadError ReadData(const io::CBlock& block, const CDataExchangeContext& ctx,
                         IDesignManagerPasteContext* pasteContext) override {
    return io::k_Read;
  }
  bool DoUpdate(QuorraCommand* cmd) override { return true; }
  void DoSynchronize(QuorraCommand* cmd) override {}

  // "<module>:<server>": the full name of a module's property server.
  static AString FormatPropServerName(const AString& moduleName, const AString& serverName);
  // Splits a full name at its first ':' into a non-empty module name and a
  // server name; false (outputs untouched) when there is no such split.
  static bool UnformatPropServerName(const AString& fullName, AString& moduleName, AString& serverName);

protected:
  BaseModule(const BaseModule&) = default;
  BaseModule& operator=(const BaseModule&) = default;
  void SetDesign(DesignBase* design) { m_Design = design; }

private:
  DesignBase* m_Design;
  int m_ModuleID;
  AString m_Name;
};

// The name the host's dependency actions use for a module.
using ModuleBase = BaseModule;
