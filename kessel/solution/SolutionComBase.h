// SolutionComBase: the base of a product's script object for the solutions
// of one design instance: delete stored solution variations, list the valid
// solutions, list the variations of a solution, and run a command.
//
//   class CMySolutionScript : public SolutionComBase {
//     void FindSolutionVariations(const ISolution* s, const AString& variation,
//                                 std::vector<BaseSolutionVariation*>& out) override { ... }
//   };
//   script.DoInit(instance, module);
//   AString error;
//   QuorraCommandError code = script.DoDeleteSolutionVariation(args, error);   // 0 or 515
//
// Results: 0 success; 515 for a wrong argument or a solution not found (the
// error text says which); a refused command's or a failed conversion's code
// and text. A call that fails changes nothing.
#pragma once

#include <memory>
#include <vector>

#include "host/mfc/Variant.h"
#include "host/plinth/AString.h"
#include "host/viewkit/QuorraCommandError.h"
#include "host/viewkit/ScriptArgInfo.h"

class BaseSolutionVariation;
class CSolutionModule;
class IDesignInstance;
class IDesktop;
class ISolution;
class QuorraCommand;

class SolutionComBase {
public:
  SolutionComBase() = default;
  SolutionComBase(const SolutionComBase&) = default;
  SolutionComBase& operator=(const SolutionComBase&) = default;
  virtual ~SolutionComBase() = default;

  // Appends the stored variations of `solution` that match `variation` (the
  // product's matching; the pointers stay the product's).
  virtual void FindSolutionVariations(const ISolution* solution, const AString& variation,
                                      std::vector<BaseSolutionVariation*>& out) = 0;

  // Keeps the module, the instance and the instance's desktop (borrowed).
  void DoInit(IDesignInstance* instance, CSolutionModule* module);
  // Runs the command through the module's design: 0, or its code and text.
  QuorraCommandError ExecCommand(std::unique_ptr<QuorraCommand> command, AString& errorText);
  // Each argument a list of texts: variation, setup name, solution name
  // (further texts ignored). Every argument is looked up before anything is
  // deleted.
  QuorraCommandError DoDeleteSolutionVariation(const std::vector<ScriptArgInfo>& args, AString& errorText);
  // The names of the manager's valid solutions (`flag`: only solved ones);
  // `out` untouched when there are none.
  QuorraCommandError DoGetValidISolutionList(Variant* out, AString& errorText, bool flag) const;
  // The variation keys of the solution of that full name ("Setup1 : Sweep");
  // `out` untouched when it has none.
  QuorraCommandError DoGetAvailableVariations(const AString& solutionName, Variant* out, AString& errorText) const;

protected:
  IDesktop* GetDesktop() const { return m_Desktop; }
  IDesignInstance* GetDesignInstance() const { return m_Instance; }
  CSolutionModule* GetModule() const { return m_Module; }

private:
  IDesktop* m_Desktop = nullptr;
  IDesignInstance* m_Instance = nullptr;
  CSolutionModule* m_Module = nullptr;
};
