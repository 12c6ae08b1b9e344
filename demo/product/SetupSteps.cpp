/*
 * Drives the setup and sweep commands on a small design that has setups but no geometry, and
 * checks them by comparing stored text. Commands go through the design to the project's executor;
 * a snapshot after each undoable one is the reference for the next. At the end the whole history
 * is undone and redone, and must arrive at the first and last snapshots. The local classes supply
 * just enough of a design, instance and factory for this.
 */
#include "demo/product/SetupSteps.h"

#include <ostream>

#include "demo/product/SampleSetups.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/Project.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"
#include "kessel/design/EMDefaults.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMDesignInstanceBase.h"
#include "host/mfc/ModalDriver.h"
#include "kessel/solvesetup/FrequencySweepDlg.h"
#include "kessel/solvesetup/LinkableSetupCommands.h"
#include "kessel/solvesetup/SweepCommands.h"

namespace {

// The design has no data of its own, so these report success to let saving and loading go on.
class FilterData : public CDesignDataMgr {
public:
  bool WriteData(io::CBlock&) const override { return true; }
  io::ReadError ReadBeforeModules(const io::CBlock&) override { return io::k_Read; }
  io::ReadError ReadAfterModules(const io::CBlock&) override { return io::k_Read; }
};

class FilterDesign;

// The instance keeps a plain pointer to its design, so the design must outlive it.
class FilterInstance : public EMDesignInstanceBase {
public:
  FilterInstance(FilterDesign* d, const AString& name) : EMDesignInstanceBase(name, name, nullptr, 0), m_Design(d) {}
  // Defined after FilterDesign, because converting m_Design to its base needs the complete class.
  DesignBase* GetDesignBase() const override;
  bool FillSimulationData(SimulationDataBase*) override { return true; }
  AString GetInstanceBlockName() const override { return AString(L"FilterInstance"); }

private:
  FilterDesign* m_Design;
};

// A design that is only a set of setups: the filter whose band is swept.
class FilterDesign : public EMDesignBase {
public:
  FilterDesign(FactoryBase* f, IProject* p, const AString& name)
      : EMDesignBase(f, p, name), m_Options(L"SampleProduct\\Options") {
    SetSolutionManager(std::make_unique<BaseSolutionManager>());
    // The design takes ownership of the module; m_Setups is a typed, non-owning pointer to it. The
    // cast relies on AddModule returning the module it was given.
    m_Setups = static_cast<sample::BoardSetupModule*>(AddModule(std::make_unique<sample::BoardSetupModule>(this)));
  }
  EMDefaults* GetEMDefaults(IDesktop*) override { return &m_Options; }
  CSolveSetupModule* GetSolveSetupModule() override { return m_Setups; }
  CDesignDataMgr* GetDesignDataMgrForEdit() override { return &m_Data; }
  int GetVariableEditImpact(const VariableValues&) override { return 1; }
  IGeometryManagerOwner* GetGeometryManagerOwner() override { return nullptr; }
  I3DModeler* GetModeler() const override { return nullptr; }
  IFieldsPostProcessor* GetFieldsPostProcessor() const override { return nullptr; }
  AString GetDesignTypeName() const override { return AString(L"Sample filter"); }
  std::unique_ptr<DesignInstanceBase> CreateDesignInstance(const AString& name) override {
    return std::make_unique<FilterInstance>(this, name);
  }
  ILinkedDataManager* GetLinkedDataMgr() override { return nullptr; }
  sample::BoardSetupModule* Setups() const { return m_Setups; }

private:
  EMDefaults m_Options;
  FilterData m_Data;
  sample::BoardSetupModule* m_Setups = nullptr;
};

DesignBase* FilterInstance::GetDesignBase() const { return m_Design; }

// Registration with the global desktop lasts exactly as long as the object, so a local factory
// leaves no dangling entry behind.
class FilterFactory : public FactoryBase {
public:
  FilterFactory() : FactoryBase(L"SampleFilter") { GetGlobalIDesktop()->AddFactory(this); }
  ~FilterFactory() override { GetGlobalIDesktop()->RemoveFactory(this); }
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<FilterDesign>(this, p, name);
  }
};

// Packs the setup module's stored form into one string, so two states can be compared with ==. A
// difference that is not written to the block goes unnoticed.
AString Stored(const FilterDesign& d) {
  io::CBlock b(L"AnalysisSetup");
  d.Setups()->WriteData(b, CDataExchangeContext());
  return b.Pack();
}

// The points are counted from the expanded values, not from the definition: 1 to 2 GHz in steps of
// 0.25 GHz reads "Sweep1 (5 points)".
std::string Sweeps(sample::BoardSetup& s) {
  std::string text;
  CSolutionSweepList& list = *s.GetSweeps();
  for (size_t i = 0; i < list.GetCount(); ++i) {
    CSolutionSweep* w = list.GetSweep(i);
    std::vector<FloatValue> points;
    w->GetSweepValues(points);
    text += (i ? ", " : "") + w->GetName().ToUtf8() + " (" + std::to_string(points.size()) + " points)";
  }
  return text.empty() ? "no sweeps" : text;
}

}  // namespace

bool RunSetupStep(std::ostream& out, const char* /*outDir*/) {
  // Declared before the project, so it is destroyed after it and outlives the design that was
  // given a pointer to it.
  FilterFactory factory;
  QuorraProject project(L"FilterProject");
  auto* design = static_cast<FilterDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Filter")));
  IDesignInstance* instance = design->AddInstance(design->CreateDesignInstance(L"Filter"));
  CSolveSetupModule* module = design->Setups();
  // Taken before the setup is inserted; undoing the whole history must lead back to this text.
  const AString noSetups = Stored(*design);
  auto setupOwned = std::make_unique<sample::BoardSetup>();
  setupOwned->SetName(L"Setup1");
  // The command receives a raw pointer, so release() gives up ownership here and setupOwned is
  // empty from now on.
  if (!design->ExecCommand(std::make_unique<CInsertLinkableSolveSetupCmd>(instance, module, setupOwned.release()))) {
    out << "the setup could not be inserted: " << project.GetCommandExecutor().GetLastErrorText().ToUtf8() << '\n';
    return false;
  }
  // Looked up in the manager after the insertion. The pointer serves until the full undo below,
  // which removes the setup again; nothing uses it after that.
  auto* setup = static_cast<sample::BoardSetup*>(module->GetManager()->GetSetup(L"Setup1"));
  out << "inserted setup \"Setup1\" (" << setup->GetMaximumPasses() << " passes)\n";

  // Each step, its undo and redo: the stored setups must come back exactly.
  std::vector<AString> states{Stored(*design)};
  bool ok = true;
  // Runs one command and checks its undo and redo against the snapshots. Before the push,
  // states.back() is the text from before the command: undo must give that text and redo must give
  // the new one. The comparisons stop at the first mismatch. A failed command adds no snapshot and
  // clears ok, but the later commands still run.
  auto run = [&](std::unique_ptr<QuorraCommand> cmd, const char* what) {
    if (!design->ExecCommand(std::move(cmd))) {
      out << what << " FAILED: " << project.GetCommandExecutor().GetLastErrorText().ToUtf8() << '\n';
      ok = false;
      return;
    }
    const AString after = Stored(*design);
    // Read before the undo below changes the history. A command that cannot be undone skips the
    // comparison and adds no snapshot.
    const bool undoable = project.GetCommandExecutor().GetLastCommand()->IsUndoable();
    bool back = true;
    if (undoable) {
      back = project.Undo() && Stored(*design) == states.back() && project.Redo() && Stored(*design) == after;
      states.push_back(after);
    }
    out << "  " << what << ": " << Sweeps(*setup) << (undoable ? (back ? "; undo and redo restore it" : "; UNDO DIFFERS") : "")
        << '\n';
    ok = ok && back;
  };

  // Values are in hertz and the unit is gigahertz, so 2.5e8 is a step of 0.25 GHz and the range
  // gives 5 points.
  auto sweep = std::make_unique<CFrequencySweep>();
  sweep->SetName(L"Sweep1");
  sweep->SetLinearStep(FloatValue(1e9, Units::kGigaHertz), FloatValue(2e9, Units::kGigaHertz),
                       FloatValue(2.5e8, Units::kGigaHertz), false, false);
  run(std::make_unique<sample::BoardInsertSweepCmd>(instance, module, L"Setup1", sweep.release()), "insert Sweep1");
  // Found by name only after the insertion has been undone and redone. The commands below keep
  // using this pointer, so they depend on the same sweep object staying in the list.
  CSolutionSweep* sweep1 = setup->GetSweeps()->FindSweep(L"Sweep1");
  auto edited = std::make_unique<CFrequencySweep>();
  // Copied first, then given a new range, so everything else about the sweep is kept. With 11
  // points from 1 to 2 GHz the spacing becomes 0.1 GHz.
  edited->CopyFrom(sweep1);
  edited->SetLinearCount(FloatValue(1e9, Units::kGigaHertz), FloatValue(2e9, Units::kGigaHertz), 11, false, false);
  run(std::make_unique<CEditSolutionSweepCommand>(instance, module, sweep1, edited.release()), "edit Sweep1 to 11 points");
  {
    // The user edits a working copy in the "Edit Sweep" dialog: single points,
    // with 1.25 GHz inserted; OK commits the copy through the edit command.
    CModalDriver driver;
    // The script must be registered before DoModal. The value 1.25 lies between the points 1.2 and
    // 1.3 of the current sweep, so inserting it adds a new one.
    driver.OnDialog(CFrequencySweepDlg::IDD, [](CDialog& d) {
      d.UserSelect(5109, L"SinglePoints");
      d.UserType(5114, L"1.25");
      d.UserClick(5124);
      d.UserClick(IDOK);
    });
    // Clone returns the base type; the pointer is released, cast down and wrapped again at once,
    // so the copy keeps an owner.
    auto working = std::unique_ptr<CFrequencySweep>(static_cast<CFrequencySweep*>(sweep1->Clone().release()));
    CFrequencySweepDlg dlg(working.get(), instance, L"SampleProduct\\FrequencySweep", nullptr);
    AString report;
    // Verify runs only after OK, so the report stays empty when the dialog ended another way. In
    // both cases the working copy is dropped and sweep1 is unchanged.
    if (dlg.DoModal() != IDOK || !driver.Verify(&report)) {
      out << "  the Edit Sweep dialog FAILED: " << report.ToUtf8() << '\n';
      ok = false;
    } else {
      run(std::make_unique<CEditSolutionSweepCommand>(instance, module, sweep1, working.release()),
          "edit Sweep1 in the Edit Sweep dialog (single points, 1.25 GHz inserted)");
    }
  }
  run(std::make_unique<CCopySolutionSweepCommand>(instance, module, sweep1), "copy Sweep1");
  // Depends on the copy just before it. The pasted sweep is expected under the name Sweep2, which
  // the refused rename and the deletion below rely on.
  run(std::make_unique<sample::BoardPasteSweepCmd>(instance, module, L"Setup1"), "paste it");
  run(std::make_unique<CRenameSolutionSweepCommand>(instance, module, sweep1, AString(L"Band")), "rename Sweep1 to Band");
  // This rename has to fail, because the pasted sweep already has the name. It bypasses run, which
  // would count the refusal as an error; here a success clears ok.
  if (!design->ExecCommand(std::make_unique<CRenameSolutionSweepCommand>(instance, module, sweep1, AString(L"Sweep2"))))
    out << "  rename Band to Sweep2 refused: " << project.GetCommandExecutor().GetLastErrorText().ToUtf8() << '\n';
  else ok = false;
  run(std::make_unique<sample::BoardDeleteSweepCmd>(instance, module, setup->GetSweeps()->FindSweep(L"Sweep2")),
      "delete the pasted sweep");

  // Undo everything back to the empty setup, then redo it all.
  int undone = 0;
  while (project.GetCommandExecutor().CanUndo() && project.Undo()) ++undone;
  // The loop above also undoes the insertion of the setup, so the comparison is with the text from
  // before it, not with the first entry of states.
  const bool empty = Stored(*design) == noSetups;
  int redone = 0;
  while (project.GetCommandExecutor().CanRedo() && project.Redo()) ++redone;
  // The last snapshot belongs to the last undoable command that ran, so redoing the whole history
  // must reproduce it.
  const bool full = Stored(*design) == states.back();
  out << "undid " << undone << " commands (" << (empty ? "back to a design without setups" : "NOT the first state")
      << "), redid " << redone << " (" << (full ? "the final state again" : "NOT the final state") << ")\n";
  out << "script lines:\n";
  for (const AString& line : project.GetCommandExecutor().GetScriptRecorder().GetTexts()) out << "  " << line.ToUtf8() << '\n';
  // Three results combine: each command with its own undo and redo, the full undo, and the full
  // redo. The script lines are only printed.
  return ok && empty && full;
}
