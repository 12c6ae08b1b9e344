/*
 * Supplies the board's setup type and the parts of the sweep commands that depend on it. The
 * commands find the setup, link the sweep to it, and change its sweep list through the undoable
 * helpers, which record the change on the command.
 */
#include "demo/product/SampleSetups.h"

#include "kessel/solvesetup/SweepListDelta.h"

namespace sample {

std::unique_ptr<MUndoableObject> BoardSetup::Clone() const {
  return std::unique_ptr<MUndoableObject>(new BoardSetup(*this));
}

void BoardSetup::GetLinks(std::vector<DataLink*>& links) {
  if (HasMeshLink()) links.push_back(&GetMeshLinkData().m_Link);
}

std::unique_ptr<CSolveSetup> BoardSetupModule::CreateSetup(const AString& type) const {
  // An unknown type name gives null, so callers must test the result.
  if (type != CSweepSetup::k_TypeName) return nullptr;
  return std::make_unique<BoardSetup>();
}

bool BoardInsertSweepCmd::InsertSweepIntoSetup() {
  auto* setup = dynamic_cast<BoardSetup*>(FindSetup(GetSetupName()));
  if (!setup) return false;
  // The sweep is linked to its setup before the list takes it over through the unique_ptr.
  GetSweep()->SetSolveSetup(setup);
  return AddSweepUndoable(this, *setup->GetSweeps(), std::unique_ptr<CSolutionSweep>(GetSweep())) != nullptr;
}

bool BoardDeleteSweepCmd::RemoveSweepFromSetup() {
  auto* setup = dynamic_cast<EMSolveSetupSweepsAccess*>(GetSweep()->GetSolveSetup());
  // A sweep whose setup has no sweep access, or no list, makes the command fail without a change.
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
