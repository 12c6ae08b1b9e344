// CAdaptiveSetup: the solve setup of adaptive mesh refinement: how many
// refinement passes a solve may run (maximum) and must run (minimum), how many
// converged passes in a row it needs, and by how many per cent the mesh grows
// per pass. Products derive their setups from it, supply GetSetupTypeName and
// SetDefaults, and may switch the pass limit off (UsesAdaptivePasses false).
//
//   class CMySetup : public CAdaptiveSetup {
//     AString GetSetupTypeName() const override { return L"Driven"; }
//     std::unique_ptr<MUndoableObject> Clone() const override { ... }
//   };
//   CMySetup s;
//   s.SetMaximumPasses(6); s.SetMinimumPasses(1); s.SetMinimumConvergedPasses(1);
//   s.SetPercentRefinement(30);
//   bool ok = s.IsValid(nullptr);   // findings as messages on the setup
//
// Stored keys (this class's routine only; the product also calls the
// EMSolveSetup routine for "Enabled" and "MeshLink"): "MaximumPasses",
// "MinimumPasses", "MinimumConvergedPasses", "PercentRefinement".
#pragma once

#include "kessel/solvesetup/EMSolveSetup.h"

class CAdaptiveSetup : public EMSolveSetupSweepsAccess {
public:
  CAdaptiveSetup() = default;
  ~CAdaptiveSetup() override = default;

  // Host checks, then: maximum passes in 0..99 (5/10003 "100"); minimum and
  // minimum converged passes in 1..99 (5/10030 "100"), and when both are in
  // range and the maximum is above 0, minimum not above maximum (30000/177);
  // percent refinement at least 1 (5/10004; NaN passes). Every check runs.
  bool IsValid(const VariableValues* values) override;
  // Marks `info` (type |= 1, sub-type |= 4) when a pass count or the percent
  // refinement differs from `other` (exact comparison).
  void SetupHasChanged(CSolveSetup* other, CSolveSetupCmdInfo* info) override;
  // EMSolveSetup::CopyFrom and the four members; a source of another class is
  // reported ("theSetup") and changes nothing.
  bool CopyFrom(const MUndoableObject* source) override;
  // The four keys; answers 0 or the first non-zero status of them.
  io::ReadError DoDataExchange(io::CBlock& block, bool read) override;

  // False for products whose setups have no pass limit: GetMaximumPasses is 0.
  virtual bool UsesAdaptivePasses() const { return true; }

  // The maximum as every reader must see it: 0 unless UsesAdaptivePasses.
  int GetMaximumPasses() const { return UsesAdaptivePasses() ? m_MaximumPasses : 0; }
  void SetMaximumPasses(int n) { m_MaximumPasses = n; }
  int GetMinimumPasses() const { return m_MinimumPasses; }
  void SetMinimumPasses(int n) { m_MinimumPasses = n; }
  int GetMinimumConvergedPasses() const { return m_MinimumConvergedPasses; }
  void SetMinimumConvergedPasses(int n) { m_MinimumConvergedPasses = n; }
  // Per cent of the mesh added per pass.
  double GetPercentRefinement() const { return m_PercentRefinement; }
  void SetPercentRefinement(double p) { m_PercentRefinement = p; }

protected:
  CAdaptiveSetup(const CAdaptiveSetup&) = default;
  CAdaptiveSetup& operator=(const CAdaptiveSetup&) = default;

private:
  int m_MaximumPasses = 0;
  int m_MinimumPasses = 0;
  int m_MinimumConvergedPasses = 0;
  double m_PercentRefinement = 0.0;
};
