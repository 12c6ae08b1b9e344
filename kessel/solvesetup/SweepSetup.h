// CSweepSetup: an adaptive solve setup that owns frequency sweeps and stores
// them with itself, the base from which a product derives a driven setup.
// A product that needs nothing more uses it as it is, through a setup module
// that makes it (docs/solving.md, examples/solve):
//
//   class MySetupModule : public CSolveSetupModule {
//   public:
//     using CSolveSetupModule::CSolveSetupModule;
//     std::unique_ptr<CSolveSetup> CreateSetup(const AString& type) const override {
//       return type == CSweepSetup::k_TypeName ? std::make_unique<CSweepSetup>() : nullptr;
//     }
//   };
//   auto setup = std::make_unique<CSweepSetup>();
//   setup->SetName(L"Setup1");
//   auto sweep = std::make_unique<CFrequencySweep>();
//   sweep->SetName(L"Sweep1");
//   sweep->SetLinearCount(FloatValue(2e9, Units::kGigaHertz), FloatValue(6e9, Units::kGigaHertz), 5, false, false);
//   setup->AddSweep(std::move(sweep));
//   module->GetManager()->AddSetup(std::move(setup));
//
// Stored form: EMSolveSetup's and CAdaptiveSetup's keys, then a "Sweeps"
// block with one sub-block per sweep, named by the sweep. A damaged sweep
// block refuses the setup (a negative status) and keeps no part of it. The
// items of a sweep block that the sweep does not read (keys and blocks a newer
// version wrote, a key given again: the first is read) are kept on the sweep
// and written back after its keys; each read names them, one line each
// ("sweep 'Sweep1': ..."), in GetInnerItemsNotReadNotes.
// Copies (Clone, the undo snapshots) hold the settings, not the sweeps: the
// sweep list changes through its own commands (AddSweepUndoable).
//
// A product whose setups hold sweeps of other kinds than CFrequencySweep
// stores what tells them apart in each sweep's block (WriteSweepKind) and
// makes the sweep a stored block asks for (NewSweep).
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "host/appframe/DesignManager.h"
#include "host/plinth/Block.h"
#include "kessel/solvesetup/AdaptiveSetup.h"
#include "kessel/solvesetup/FrequencySweep.h"

class CSweepSetup : public CAdaptiveSetup {
public:
  // The type name a setup module makes a CSweepSetup for.
  static constexpr const wchar_t* k_TypeName = L"DrivenSweep";

  CSweepSetup() { CSweepSetup::SetDefaults(); }
  CSweepSetup(const CSweepSetup& o) : CAdaptiveSetup(o) {}
  CSweepSetup& operator=(const CSweepSetup&) = delete;

  AString GetSetupTypeName() const override { return k_TypeName; }
  int GetSolveSetupType() const override { return 1; }
  std::unique_ptr<MUndoableObject> Clone() const override {
    return std::unique_ptr<MUndoableObject>(new CSweepSetup(*this));
  }
  // Six passes at most, one at least, one converged, 30 % refinement.
  void SetDefaults() override {
    SetMaximumPasses(6);
    SetMinimumPasses(1);
    SetMinimumConvergedPasses(1);
    SetPercentRefinement(30);
  }
  CSolutionSweepList* GetSweeps() override { return &m_Sweeps; }
  const CSolutionSweepList& Sweeps() const { return m_Sweeps; }

  // Adds a sweep the setup owns from then on; answers it (null for null).
  // Not undoable: for designs built in code; an edit is a command.
  CSolutionSweep* AddSweep(std::unique_ptr<CSolutionSweep> sweep) {
    if (!sweep) return nullptr;
    sweep->SetSolveSetup(this);
    return m_Sweeps.AddSweep(std::move(sweep));
  }

  io::ReadError DoDataExchange(io::CBlock& block, bool read) override {
    io::CReadError r = EMSolveSetup::DoDataExchange(block, read);
    r += CAdaptiveSetup::DoDataExchange(block, read);
    if (!read) {
      io::CBlock sweeps(L"Sweeps");
      for (size_t i = 0; i < m_Sweeps.GetCount(); ++i) {
        CSolutionSweep* s = m_Sweeps.GetSweep(i);
        io::CBlock one(s->GetName());
        WriteSweepKind(*s, one);
        s->DoDataExchange(one, false);
        for (const auto& item : s->GetItemsNotRead()) one.Append(item->Clone());
        sweeps << std::move(one);
      }
      block << std::move(sweeps);
      return r;
    }
    SetInnerItemsNotReadNotes({});
    SetReadProblem(AString());
    const io::CBlock* sweeps = block.FindBlock(L"Sweeps");
    if (!sweeps) return r;
    // Read whole before any is kept: a damaged sweep leaves the list as it was.
    std::vector<std::unique_ptr<CSolutionSweep>> read_sweeps;
    std::vector<AString> notes;
    auto damaged = [this](const AString& problem) {
      SetReadProblem(problem);
      return io::k_BadValue;
    };
    for (const auto& item : *sweeps) {
      const io::CBlock* one = item->AsBlock();
      if (!one) return damaged(L"Its sweeps block holds '" + item->GetName() + L"', which is not a sweep.");
      std::unique_ptr<CSolutionSweep> s = NewSweep(*one);
      if (!s) return damaged(L"Its sweep '" + one->GetName() + L"' is of a kind this product does not make.");
      io::CBlock copy(*one);
      if (s->DoDataExchange(copy, true) < 0) return damaged(L"Its sweep '" + one->GetName() + L"' could not be read.");
      s->SetName(one->GetName());
      KeepItemsNotRead(*s, *one, notes);
      read_sweeps.push_back(std::move(s));
    }
    for (auto& s : read_sweeps) AddSweep(std::move(s));
    SetInnerItemsNotReadNotes(std::move(notes));
    return r;
  }

protected:
  // Keys a sweep's block holds before the sweep's own: none here.
  virtual void WriteSweepKind(const CSolutionSweep&, io::CBlock&) const {}
  // An empty sweep of the kind a stored block holds (null refuses the block).
  virtual std::unique_ptr<CSolutionSweep> NewSweep(const io::CBlock&) const {
    return std::make_unique<CFrequencySweep>();
  }

private:
  // Keeps on `sweep`, just read from `read`, the items of `read` it did not
  // take: what it writes right after is what it took. Notes each.
  void KeepItemsNotRead(CSolutionSweep& sweep, const io::CBlock& read, std::vector<AString>& notes) const {
    io::CBlock written(read.GetName());
    WriteSweepKind(sweep, written);
    sweep.DoDataExchange(written, false);
    sweep.AddOlderKeysRead(read, written);
    io::CBlock notRead;
    for (const ItemNotTaken& n : ItemsNotTaken_G(read, written)) {
      notes.push_back(L"sweep '" + read.GetName() + L"': " + DescribeItemNotTaken_G(n, nullptr));
      notRead.Append(n.item->Clone());
    }
    sweep.SetItemsNotRead(std::move(notRead));
  }

  CSolutionSweepList m_Sweeps;
};
