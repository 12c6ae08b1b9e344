// SolveSetupComBase: the common part of the script back ends of solve setups.
// It knows the setup module and the design instance a script works on, finds
// setups by name with the error text a script shows, and runs commands
// through the design that owns the module.
//
//   class CMySetupScript : public SolveSetupComBase { ... };
//   CMySetupScript s;
//   s.Init(module, instance);
//   AString error;
//   if (!s.GetExistingSetup(L"Setup9", error)) return ComReturn(desktop, kCmdFailure, error);
//   QuorraCommandError code = s.ExecCommand(std::make_unique<CMyCmd>(...), error);
#pragma once

#include <memory>

#include "host/plinth/AString.h"
#include "host/viewkit/QuorraCommandError.h"

class CSolveSetup;
class CSolveSetupModule;
class IDesignInstance;
class QuorraCommand;

class SolveSetupComBase {
public:
  SolveSetupComBase() = default;
  SolveSetupComBase(CSolveSetupModule* module, IDesignInstance* instance) : m_Module(module), m_Instance(instance) {}
  SolveSetupComBase(const SolveSetupComBase&) = default;
  SolveSetupComBase& operator=(const SolveSetupComBase&) = default;
  virtual ~SolveSetupComBase() = default;

  // Both borrowed.
  void Init(CSolveSetupModule* module, IDesignInstance* instance) {
    m_Module = module;
    m_Instance = instance;
  }
  CSolveSetupModule* GetModule() const { return m_Module; }
  IDesignInstance* GetDesignInstance() const { return m_Instance; }

  // Whether the module has a setup of that name.
  virtual bool IsValidSetup(const AString& name) const;
  // The setup of that name; null with "Setup '<name>' does not exist." in
  // `errorText` (left alone when found).
  CSolveSetup* GetExistingSetup(const AString& name, AString& errorText) const;
  // Runs `cmd` through the design that owns the module: 0 when done;
  // otherwise the command's code (515 when it set none) with its text in
  // `errorText`. Without a module, a design or a project the command is
  // destroyed unrun and the answer is 515.
  QuorraCommandError ExecCommand(std::unique_ptr<QuorraCommand> cmd, AString& errorText) const;

private:
  CSolveSetupModule* m_Module = nullptr;
  IDesignInstance* m_Instance = nullptr;
};
