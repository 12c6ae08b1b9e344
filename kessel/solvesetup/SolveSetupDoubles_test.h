// Test doubles of the setup and sweep tests: what a product module would
// derive from the library's classes, with its hooks as switches.
#pragma once

#include <memory>

#include "kessel/solvesetup/AdaptiveSetup.h"
#include "kessel/solvesetup/SolutionSweep.h"

// A product's adaptive setup.
class ProductSetup : public CAdaptiveSetup {
public:
  ProductSetup() = default;
  ProductSetup(const ProductSetup&) = default;
  AString GetSetupTypeName() const override { return L"Driven"; }
  int GetSolveSetupType() const override { return 1; }
  std::unique_ptr<MUndoableObject> Clone() const override {
    return std::unique_ptr<MUndoableObject>(new ProductSetup(*this));
  }
  void SetDefaults() override {
    SetMaximumPasses(6);
    SetMinimumPasses(1);
    SetMinimumConvergedPasses(1);
    SetPercentRefinement(30);
  }
  bool UsesAdaptivePasses() const override { return usesPasses; }
  bool SupportsPortAdapt() const override { return portAdapt; }
  bool HasExpressionCache() const override { return usesCache; }
  bool ReadLegacyMeshLink(io::CBlock& block) override {
    if (!legacy) return false;
    GetMeshLinkData().m_Link.SetPartnerDesign(L"Legacy");
    return true;
  }
  // Both routines, as a product stores its setup.
  io::ReadError Exchange(io::CBlock& b, bool read) {
    io::CReadError r = EMSolveSetup::DoDataExchange(b, read);
    r += CAdaptiveSetup::DoDataExchange(b, read);
    return r;
  }

  bool usesPasses = true;
  bool portAdapt = false;
  bool usesCache = false;
  bool legacy = false;
};

// The sweep base class as a product would finish it: any start, up to 2^31-1
// points.
class PlainSweep : public CSolutionSweep {
public:
  PlainSweep() : CSolutionSweep(Units::kFrequency, false) {}
  PlainSweep(const PlainSweep&) = default;
  std::unique_ptr<MUndoableObject> Clone() const override {
    return std::unique_ptr<MUndoableObject>(new PlainSweep(*this));
  }
  bool RequiresResolve(CSolutionSweep*) override { return false; }
  bool CheckStartValue(double) override { return true; }
};
