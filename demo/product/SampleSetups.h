// The sample product's solve setups: an adaptive setup that owns frequency
// sweeps and may carry a mesh link, the setup module that makes it, and the
// product's sweep commands (the operations the library leaves to products:
// insert, remove, create and add sweeps).
#pragma once

#include <memory>
#include <vector>

#include "host/linkbridge/LinkableDesignData.h"
#include "host/plugframe/SolveSetupModule.h"
#include "kessel/solvesetup/FrequencySweep.h"
#include "kessel/solvesetup/SweepCommands.h"
#include "kessel/solvesetup/SweepSetup.h"

namespace sample {

// The library's setup with stored frequency sweeps, with a mesh link.
class BoardSetup : public CSweepSetup, public LinkableDesignData {
public:
  BoardSetup() = default;
  BoardSetup(const BoardSetup& o) : CSweepSetup(o), LinkableDesignData(o) {}
  std::unique_ptr<MUndoableObject> Clone() const override;
  void GetLinks(std::vector<DataLink*>& links) override;
  std::int32_t GetSetupIDOfLink(std::int32_t) const override { return GetID(); }
};

class BoardSetupModule : public CSolveSetupModule, public LinkableModule {
public:
  explicit BoardSetupModule(DesignBase* d) : CSolveSetupModule(d) {}
  std::unique_ptr<CSolveSetup> CreateSetup(const AString& type) const override;
};

class BoardInsertSweepCmd : public CInsertSolutionSweepCommand {
public:
  using CInsertSolutionSweepCommand::CInsertSolutionSweepCommand;
  bool InsertSweepIntoSetup() override;
};

class BoardDeleteSweepCmd : public CDeleteSolutionSweepCommand {
public:
  using CDeleteSolutionSweepCommand::CDeleteSolutionSweepCommand;
  bool RemoveSweepFromSetup() override;
};

class BoardPasteSweepCmd : public CPasteSolutionSweepCommand {
public:
  using CPasteSolutionSweepCommand::CPasteSolutionSweepCommand;
  CSolutionSweep* CreateSweep(bool frequencyType) override;
  bool AddSweepToSetup(EMSolveSetupSweepsAccess* setup, CSolutionSweep* sweep) override;
};

}  // namespace sample
