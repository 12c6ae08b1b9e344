// The sample product's solve setups: an adaptive setup that owns frequency
// sweeps and may carry a mesh link, the setup module that makes it, and the
// product's sweep commands (the operations the library leaves to products:
// insert, remove, create and add sweeps).
#pragma once

#include <memory>
#include <vector>

#include "host/linkbridge/LinkableDesignData.h"
#include "host/plugframe/SolveSetupModule.h"
#include "kessel/solvesetup/AdaptiveSetup.h"
#include "kessel/solvesetup/FrequencySweep.h"
#include "kessel/solvesetup/SweepCommands.h"

namespace sample {

// An adaptive setup with frequency sweeps, stored in a "Sweeps" sub-block.
// Its undo snapshots hold its settings; its sweep list changes through list
// deltas.
class BoardSetup : public CAdaptiveSetup, public LinkableDesignData {
public:
  BoardSetup() { SetDefaults(); }
  BoardSetup(const BoardSetup& o) : CAdaptiveSetup(o), LinkableDesignData(o) {}
  AString GetSetupTypeName() const override { return L"HfssDriven"; }
  int GetSolveSetupType() const override { return 1; }
  std::unique_ptr<MUndoableObject> Clone() const override;
  void SetDefaults() override;
  CSolutionSweepList* GetSweeps() override { return &m_Sweeps; }
  void GetLinks(std::vector<DataLink*>& links) override;
  std::int32_t GetSetupIDOfLink(std::int32_t) const override { return GetID(); }
  io::ReadError DoDataExchange(io::CBlock& block, bool read) override;

private:
  CSolutionSweepList m_Sweeps;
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
