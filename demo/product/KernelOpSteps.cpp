/*
 * Runs a via move and a pad sweep as one command, takes it through undo and redo, then slices the
 * substrate to compare layer volumes with the whole. While the command runs, an adapter connects
 * it to the geometry manager, so that the kernel's changes can be reversed together. The parts are
 * printed after each stage for comparison. The slicing happens outside the command, on temporary
 * bodies.
 */
#include "demo/product/KernelOpSteps.h"

#include <functional>
#include <memory>
#include <ostream>

#include "geomkernel/GeometryOperations.h"
#include "geomkernel/OperationParameters.h"
#include "geomkernel/UndoManager.h"
#include "host/kernel/GeometryCommandInfo.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/viewkit/CommandExecutor.h"

namespace {

// The callable's result becomes the command's result. The callable captures locals of the step by
// reference, so it must not run after those are gone.
class ModelCommand : public QuorraCommand {
public:
  explicit ModelCommand(std::function<bool()> work) : QuorraCommand(nullptr, nullptr, AString(L"Model")), m_Work(std::move(work)) {}
  bool DoIt() override { return m_Work(); }
  AString GetScriptCommand() const override { return L"SweepAndMove"; }

private:
  std::function<bool()> m_Work;
};

void ShowParts(std::ostream& out, IGeometryManager& mgr, const char* when) {
  std::vector<IPart*> parts;
  mgr.GetPartCollection()->GetAllParts(parts);
  out << when << ":";
  for (IPart* p : parts) {
    IBody* b = p->GetBody();
    std::vector<std::int32_t> faces;
    if (b) b->GetFaceIDs(faces);
    CPos3D lo, hi;
    if (b) b->GetBox(lo, hi);
    out << " " << p->GetName() << " (" << faces.size() << " faces, " << (b ? b->GetVolume() : 0) << " mm3, z "
        << lo.z << ".." << hi.z << ")";
  }
  out << '\n';
}

}  // namespace

bool RunKernelUndoStep(std::ostream& out, const char* /*outDir*/) {
  auto mgr = CreateGeometryManager();
  const testmodels::CLayeredBoard board = testmodels::MakeLayeredBoard(*mgr);
  const std::int32_t pad = testmodels::MakeRectangle(*mgr, L"Pad", {25, 0, 0}, 4, 4);
  IGeomOperationsManager* ops = mgr->GetOperationsManager();
  ShowParts(out, *mgr, "before");

  // One command: the via moves up, the pad is swept into a block. The adapter
  // hands the kernel's undo steps to the command while it runs.
  QuorraCommandExecutor executor;
  CUndoManager adapter;
  // The previous manager is put back straight after execution, before the result is tested, so the
  // local adapter does not stay attached on the failure path either.
  IUndoManager* previous = mgr->SetUndoManager(&adapter);
  auto cmd = std::make_unique<ModelCommand>([&] {
    CTranslateParameters move(mgr.get(), Units::kMillimeter, board.via);
    move.SetTranslateVectorX(Value(L"0", Units::kMillimeter));
    move.SetTranslateVectorY(Value(L"0", Units::kMillimeter));
    move.SetTranslateVectorZ(Value(L"0.5", Units::kMillimeter));
    CVectorSweepParameters sweep(mgr.get(), Units::kMillimeter, pad);
    sweep.SetSweepVectorX(Value(L"0", Units::kMillimeter));
    sweep.SetSweepVectorY(Value(L"0", Units::kMillimeter));
    sweep.SetSweepVectorZ(Value(L"1.6", Units::kMillimeter));
    sweep.SetDraftAngle(Value(L"0deg", Units::kDegree));
    // Both parameter sets are validated before the first operation, so an invalid sweep stops the
    // command before the via has moved. With no draft, the 4 x 4 mm pad swept by 1.6 mm becomes a
    // block of 25.6 mm3.
    return move.Validate() && sweep.Validate() && ops->Translate(move) && ops->SweepAlongVector(sweep);
  });
  adapter.SetCommand(cmd.get());
  // Execute takes over the owning pointer. This one serves the queries below, which are reached
  // only if the command succeeded.
  QuorraCommand* raw = cmd.get();
  const bool done = executor.Execute(std::move(cmd));
  mgr->SetUndoManager(previous);
  if (!done) {
    out << "the command failed: " << executor.GetLastErrorText() << '\n';
    return false;
  }
  const auto* info = dynamic_cast<const IGeometryQuorraCommandInfo*>(raw->GetInfo(IGeometryQuorraCommandInfo::k_InfoNumber));
  out << "command \"" << raw->GetUndoString() << "\" changed " << (info ? info->GetChangedBodyIDs().size() : 0)
      << " bodies in " << raw->GetNumDeltaStates() << " kernel steps\n";
  ShowParts(out, *mgr, "after");
  if (!executor.Undo()) return false;
  ShowParts(out, *mgr, "undone");
  if (!executor.Redo()) return false;
  ShowParts(out, *mgr, "redone");

  // Layers of the substrate, as the GDSII export cuts conductors: the body
  // is moved so that each elevation is the cutting plane z = 0.
  IKernelOperations* kops = mgr->GetKernelOperations();
  IBody* substrate = mgr->GetGeometryModel(nullptr)->GetBody(board.substrate);
  double sum = 0, below = 0;
  out << "substrate layers (mm3):";
  // Each cut gives the volume under z, and subtracting the previous one leaves the slab: at 0.8,
  // the volume under 0.8 minus that under 0.4. The sum therefore ends as the last cut volume, and
  // matches the whole body only if 1.6 reaches its top.
  for (double z : {0.4, 0.8, 1.2, 1.6}) {
    IBody* copy = kops->CopyBody(substrate, nullptr, -1);
    if (!copy || !kops->TransformBody(copy, CTransf3D::Translation({0, 0, -z}), -1)) return false;
    IBody* lower = CutBodyWithAxisPlane(kops, copy, 0, false, nullptr, nullptr, -1);
    copy->Discard();
    if (!lower) return false;
    out << " " << lower->GetVolume() - below;
    sum += lower->GetVolume() - below;
    // Both values are taken from the cut body before it is discarded.
    below = lower->GetVolume();
    lower->Discard();
  }
  out << "; total " << sum << " of " << substrate->GetVolume() << '\n';
  return true;
}
