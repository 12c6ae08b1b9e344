#include "demo/product/SampleSetups.h"

#include "kessel/solvesetup/SweepListDelta.h"

namespace sample {

std::unique_ptr<MUndoableObject> BoardSetup::Clone() const {
  return std::unique_ptr<MUndoableObject>(new BoardSetup(*this));
}

void BoardSetup::SetDefaults() {
  SetMaximumPasses(6);
  SetMinimumPasses(1);
  SetMinimumConvergedPasses(1);
  SetPercentRefinement(30);
}

void BoardSetup::GetLinks(std::vector<DataLink*>& links) {
  if (HasMeshLink()) links.push_back(&GetMeshLinkData().m_Link);
}

io::ReadError BoardSetup::DoDataExchange(io::CBlock& block, bool read) {
  io::CReadError r = EMSolveSetup::DoDataExchange(block, read);
  r += CAdaptiveSetup::DoDataExchange(block, read);
  if (!read) {
    io::CBlock sweeps(L"Sweeps");
    for (size_t i = 0; i < m_Sweeps.GetCount(); ++i) {
      CSolutionSweep* s = m_Sweeps.GetSweep(i);
      io::CBlock one(s->GetName());
      s->DoDataExchange(one, false);
      sweeps << std::move(one);
    }
    block << std::move(sweeps);
    return r;
  }
  const io::CBlock* sweeps = block.FindBlock(L"Sweeps");
  if (!sweeps) return r;
  for (const auto& item : *sweeps) {
    const io::CBlock* one = item->AsBlock();
    if (!one) return io::k_BadValue;
    auto s = std::make_unique<CFrequencySweep>();
    if (s->DoDataExchange(const_cast<io::CBlock&>(*one), true) < 0) return io::k_BadValue;
    s->SetName(one->GetName());
    s->SetSolveSetup(this);
    m_Sweeps.AddSweep(std::move(s));
  }
  return r;
}

std::unique_ptr<CSolveSetup> BoardSetupModule::CreateSetup(const AString& type) const {
  if (type != L"HfssDriven") return nullptr;
  return std::make_unique<BoardSetup>();
}

bool BoardInsertSweepCmd::InsertSweepIntoSetup() {
  auto* setup = dynamic_cast<BoardSetup*>(FindSetup(GetSetupName()));
  if (!setup) return false;
  GetSweep()->SetSolveSetup(setup);
  return AddSweepUndoable(this, *setup->GetSweeps(), std::unique_ptr<CSolutionSweep>(GetSweep())) != nullptr;
}

bool BoardDeleteSweepCmd::RemoveSweepFromSetup() {
  auto* setup = dynamic_cast<EMSolveSetupSweepsAccess*>(GetSweep()->GetSolveSetup());
  return setup && setup->GetSweeps() && RemoveSweepUndoable(this, *setup->GetSweeps(), GetSweep());
}

CSolutionSweep* BoardPasteSweepCmd::CreateSweep(bool frequencyType) {
  // The board's sweeps are all frequency sweeps.
  return new CFrequencySweep();
}

bool BoardPasteSweepCmd::AddSweepToSetup(EMSolveSetupSweepsAccess* setup, CSolutionSweep* sweep) {
  sweep->SetSolveSetup(setup);
  return AddSweepUndoable(this, *setup->GetSweeps(), std::unique_ptr<CSolutionSweep>(sweep)) != nullptr;
}

}  // namespace sample
