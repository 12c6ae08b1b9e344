/*
 * Builds small board designs and checks that they survive being stored and moved: saved and
 * reloaded, copied and pasted, cut to a 2-D section and swept back, or sent to a second process as
 * a link source. A BoardDesign owns the modeler, the data and the modules. Storing goes from
 * ModelModule to the modeler's WriteItems, and reading goes through PasteItems, which replays each
 * record with Apply. The steps compare designs by their stored blocks and by the sizes in Summary.
 * Factories are declared ahead of the projects that use them, because designs keep a pointer to
 * their factory.
 */
#include "demo/product/DesignSteps.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "demo/product/SampleSetups.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/Project.h"
#include "host/linkbridge/DataLinkCmdHelper.h"
#include "host/linkbridge/DataLinkComPipe.h"
#include "host/servicekit/DataLink.h"
#include "host/kernel/GeometryManager.h"
#include "host/plugframe/BaseModule.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"
#include "kessel/design/EMDefaults.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMDesignInstanceBase.h"
#include "kessel/model/CreateDesignCmd.h"
#include "kessel/solution/SolutionCmdTarget.h"
#include "kessel/solution/SolutionModule.h"

namespace {

// ---- The product's 3-D modeler ----------------------------------------------
// It keeps the model as the list of operations that built it, so that the
// model is stored by replaying them: "Box", "Rectangle", "Cylinder" records
// and "Subtract" (blank minus tool, by part name).
struct ModelRecord {
  // Selects the branch in Apply and the number of arguments PasteItems demands.
  AString kind;
  AString name;
  // Empty except for Subtract, where it names the part that is cut away from the part called name.
  AString tool;
  // Position first, then sizes: six numbers for a Box, five for a Rectangle or Cylinder, none for
  // a Subtract. Apply indexes them without checking, so the count has to fit the kind.
  std::vector<double> numbers;
};

// Keeps two views of one model: the live geometry and the records that can rebuild it. The
// building methods and PasteItems both go through Apply, which updates the two together.
class BoardModeler : public I3DModeler, public IGeometryManagerOwner {
public:
  BoardModeler() : m_Geometry(CreateGeometryManager()) {}

  // A box at (0, 0, 0) of size (20, 10, 1.6) becomes the numbers 0, 0, 0, 20, 10, 1.6, the order
  // in which Apply picks them up.
  std::int32_t Box(const AString& name, CPos3D c, CVec3D s) { return Apply({L"Box", name, {}, {c.x, c.y, c.z, s.x, s.y, s.z}}); }
  std::int32_t Rectangle(const AString& name, CPos3D c, double w, double h) {
    return Apply({L"Rectangle", name, {}, {c.x, c.y, c.z, w, h}});
  }
  std::int32_t Cylinder(const AString& name, CPos3D base, double r, double h) {
    return Apply({L"Cylinder", name, {}, {base.x, base.y, base.z, r, h}});
  }
  // Apply gives back the blank's part ID on success and -1 when a part is missing or the cut
  // fails, so zero or more means success.
  bool Subtract(const AString& blank, const AString& tool) { return Apply({L"Subtract", blank, tool, {}}) >= 0; }

  // I3DModeler: items are part IDs; a stored model is its records.
  void CollectItems(ModelerItemList& items) const override {
    std::vector<IPart*> parts;
    m_Geometry->GetPartCollection()->GetAllParts(parts);
    for (IPart* p : parts) items.push_back(p->GetID());
  }
  void WriteItems(const ModelerItemList& items, io::CBlock& block) const override {
    // Every record that made or shaped a listed part.
    std::vector<AString> names;
    // The list holds IDs but the records refer to names, so the IDs are translated first. An ID
    // without a part is skipped.
    for (long id : items)
      if (IPart* p = m_Geometry->GetPartCollection()->GetPart(static_cast<std::int32_t>(id))) names.push_back(p->GetName());
    // Tools that a listed part was cut with are gone from the model but needed.
    for (const ModelRecord& r : m_Records)
      if (r.kind == L"Subtract" && std::find(names.begin(), names.end(), r.name) != names.end()) names.push_back(r.tool);
    io::CBlock model(L"Model");
    // Records keep the order in which they were applied, because a Subtract can be replayed only
    // after both of its parts exist. For a Substrate cut by Drill, the Drill cylinder is written
    // as well, although only Substrate is listed.
    for (const ModelRecord& r : m_Records) {
      if (std::find(names.begin(), names.end(), r.name) == names.end()) continue;
      io::CBlock_func f(r.kind);
      f << io::CBlock_value(r.name);
      // Written second, right after the name, because PasteItems reads arguments by position.
      if (!r.tool.empty()) f << io::CBlock_value(r.tool);
      for (double d : r.numbers) f << io::CBlock_value(d);
      model << f;
    }
    block << std::move(model);
  }
  // Adds the stored model to whatever the modeler already holds. A block without a Model, an
  // unknown kind, a wrong argument count or a value of the wrong type gives false.
  bool PasteItems(const io::CBlock& block) override {
    const io::CBlock* model = block.FindBlock(L"Model");
    if (!model) return false;
    // The whole block is parsed before the first record is applied, so a malformed record is found
    // while the geometry is still untouched.
    std::vector<ModelRecord> records;
    for (const auto& item : *model) {
      const io::CBlock_func* f = item->AsFunc();
      if (!f) return false;
      ModelRecord r{f->GetName(), {}, {}, {}};
      // Index of the first number: after the name, or for a Subtract after the name and the tool.
      size_t first = r.kind == L"Subtract" ? 2 : 1;
      // Total argument count, names included: a Box has 1 name and 6 numbers, hence 7. A Subtract
      // has 2 names and no numbers, so the loop from first to want does not run. Zero marks an
      // unknown kind.
      const size_t want = r.kind == L"Box" ? 7 : r.kind == L"Rectangle" || r.kind == L"Cylinder" ? 6 : r.kind == L"Subtract" ? 2 : 0;
      if (want == 0 || f->GetNumArgs() != want || !f->GetArg(0).GetValue().GetString(r.name)) return false;
      if (first == 2 && !f->GetArg(1).GetValue().GetString(r.tool)) return false;
      for (size_t i = first; i < want; ++i) {
        double d = 0;
        if (!f->GetArg(i).GetValue().GetDouble(d)) return false;
        r.numbers.push_back(d);
      }
      records.push_back(std::move(r));
    }
    // Apply also appends each record to m_Records, so a pasted model can itself be stored or
    // copied again.
    for (const ModelRecord& r : records)
      if (Apply(r) < 0) return false;
    return true;
  }
  void SetEditorMode(int mode) override { m_Mode = mode; }
  int GetEditorMode() const override { return m_Mode; }
  IGeometryManager* GetGeometryManager() const override { return m_Geometry.get(); }

  // What a comparison needs: every part's name and volume [mm3] (area for sheets).
  std::map<AString, double> Summary() const {
    // Keyed by name, so two models compare equal even if their parts were made in a different
    // order. The sizes are compared as exact doubles, without a tolerance.
    std::map<AString, double> out;
    std::vector<IPart*> parts;
    m_Geometry->GetPartCollection()->GetAllParts(parts);
    for (IPart* p : parts)
      if (IBody* b = p->GetBody()) out[p->GetName()] = b->GetBodyKind() == k_SolidBody ? b->GetVolume() : b->GetArea();
    return out;
  }

private:
  // Runs one record on the geometry and returns the ID of the part made or changed, or -1 if the
  // kind is unknown or the operation fails.
  std::int32_t Apply(const ModelRecord& r) {
    IGeomOperationsManager* ops = m_Geometry->GetOperationsManager();
    IPartCollection* parts = m_Geometry->GetPartCollection();
    const auto& n = r.numbers;
    std::int32_t id = -1;
    if (r.kind == L"Box") {
      id = ops->CreateBox(r.name, {n[0], n[1], n[2]}, {n[3], n[4], n[5]});
    } else if (r.kind == L"Rectangle") {
      id = ops->CreateRectangle(r.name, 2, {n[0], n[1], n[2]}, n[3], n[4]);
    } else if (r.kind == L"Cylinder") {
      id = ops->CreateCylinder(r.name, {n[0], n[1], n[2]}, 2, n[3], n[4]);
    } else if (r.kind == L"Subtract") {
      // Parts are looked up by name at this moment, so a record replayed in another model finds
      // that model's own parts, whatever their IDs are.
      IPart* blank = parts->FindPartByName(r.name);
      IPart* tool = parts->FindPartByName(r.tool);
      // The blank survives the cut under its own ID, which is therefore the result. In each
      // failing case id stays at -1.
      if (blank && tool && ops->BooleanParts(1, blank->GetID(), {tool->GetID()}, false)) id = blank->GetID();
    }
    // Only operations that succeeded are recorded; otherwise a later replay of the stored model
    // would fail on the same record.
    if (id >= 0) m_Records.push_back(r);
    return id;
  }

  std::unique_ptr<IGeometryManager> m_Geometry;
  std::vector<ModelRecord> m_Records;
  int m_Mode = k_ModellingMode;
};

// ---- The product's design and instance ------------------------------------

// The model as a module of the design: "ModelSetup" in the design block.
class ModelModule : public BaseModule {
public:
  ModelModule(DesignBase* d, BoardModeler* modeler) : BaseModule(d, 1, L"ModelSetup"), m_Modeler(modeler) {}
  // Stores the complete model: the list of all parts is collected first and then turned into
  // records by the modeler.
  bool WriteData(io::CBlock& block, const CDataExchangeContext&) const override {
    ModelerItemList items;
    m_Modeler->CollectItems(items);
    m_Modeler->WriteItems(items, block);
    return true;
  }
  // The modeler reports only success or failure, so each kind of bad model block comes out as
  // k_BadValue.
  io::ReadError ReadData(const io::CBlock& block, const CDataExchangeContext&, IDesignManagerPasteContext*) override {
    return m_Modeler->PasteItems(block) ? io::k_Read : io::k_BadValue;
  }

private:
  // Not owned: it points at the modeler that is a member of the BoardDesign.
  BoardModeler* m_Modeler;
};

// The product's design data: the substrate's material.
class BoardData : public CDesignDataMgr {
public:
  AString substrate = L"FR4_epoxy";
  bool WriteData(io::CBlock& block) const override {
    block << io::CBlock_named_value(L"SubstrateMaterial", io::CBlock_value(substrate));
    return true;
  }
  io::ReadError ReadBeforeModules(const io::CBlock& block) override {
    // The cast is needed because DoDataExchange takes a non-const block. Any result other than
    // k_Read is turned into k_BadValue, which makes the design's reading fail on an unusable
    // material.
    return io::DoDataExchange(const_cast<io::CBlock&>(block), true, L"SubstrateMaterial", substrate) == io::k_Read
               ? io::k_Read
               : io::k_BadValue;
  }
  io::ReadError ReadAfterModules(const io::CBlock&) override { return io::k_Read; }
};

class BoardSolutions : public CSolutionModule {
public:
  // Takes over the design's solution manager at construction, so the design must have set one by
  // then.
  BoardSolutions(DesignBase* d) : CSolutionModule(d, nullptr, 0) { SetManager(d->GetSolutionManager()); }
  // One folder serves all instances; the argument is ignored.
  IItem* GetFolder(IDesignInstance*) override { return &m_Results; }
  std::unique_ptr<CSolutionCmdTarget> CreateCmdTarget() override { return std::make_unique<CSolutionCmdTarget>(); }
  void UpdateDefinition(int, long) override {}

private:
  CTreeItem m_Results{L"Results"};
};

class BoardDesign;

class BoardInstance : public EMDesignInstanceBase {
public:
  BoardInstance(BoardDesign* d, const AString& name) : EMDesignInstanceBase(name, name, nullptr, 0), m_Design(d) {}
  DesignBase* GetDesignBase() const override;
  // Adds nothing to the simulation data and reports success.
  bool FillSimulationData(SimulationDataBase*) override { return true; }
  AString GetInstanceBlockName() const override { return AString(L"BoardInstance"); }

private:
  BoardDesign* m_Design;
};

// One class serves both the 3-D and the 2-D product: the type text passed in by the factory is the
// difference, and GetDesignTypeName returns it.
class BoardDesign : public EMDesignBase {
public:
  BoardDesign(FactoryBase* f, IProject* p, const AString& name, const AString& type = L"Sample 3D board")
      : EMDesignBase(f, p, name), m_Options(L"SampleProduct\\Options"), m_Type(type) {
    // Has to come before BoardSolutions is made below, since that constructor fetches the manager
    // from the design.
    SetSolutionManager(std::make_unique<BaseSolutionManager>());
    AddModule(std::make_unique<ModelModule>(this, &m_Modeler));
    // AddModule takes ownership and returns the module, so m_Setups is a plain pointer kept for
    // GetSolveSetupModule.
    m_Setups = static_cast<sample::BoardSetupModule*>(AddModule(std::make_unique<sample::BoardSetupModule>(this)));
    auto solutions = std::make_unique<BoardSolutions>(this);
    // The raw pointer is registered before the move on the next line, after which solutions is
    // empty.
    SetSolutionModule(solutions.get());
    AddModule(std::move(solutions));
  }
  EMDefaults* GetEMDefaults(IDesktop*) override { return &m_Options; }
  CSolveSetupModule* GetSolveSetupModule() override { return m_Setups; }
  CDesignDataMgr* GetDesignDataMgrForEdit() override { return &m_Data; }
  int GetVariableEditImpact(const VariableValues&) override { return 1; }
  ILinkedDataManager* GetLinkedDataMgr() override { return nullptr; }
  IGeometryManagerOwner* GetGeometryManagerOwner() override { return &m_Modeler; }
  // The interface hands out a modifiable modeler from a const method, hence the cast on the
  // member.
  I3DModeler* GetModeler() const override { return const_cast<BoardModeler*>(&m_Modeler); }
  IFieldsPostProcessor* GetFieldsPostProcessor() const override { return nullptr; }
  AString GetDesignTypeName() const override { return m_Type; }
  std::unique_ptr<DesignInstanceBase> CreateDesignInstance(const AString& name) override {
    return std::make_unique<BoardInstance>(this, name);
  }
  void SetGeometryModeIn2DDesign(IDesignInstance*, int plane) override { m_GeometryMode = plane; }
  int GetGeometryMode() const { return m_GeometryMode; }
  BoardModeler& Modeler() { return m_Modeler; }
  BoardData& Data() { return m_Data; }

private:
  EMDefaults m_Options;
  BoardData m_Data;
  BoardModeler m_Modeler;
  sample::BoardSetupModule* m_Setups = nullptr;
  AString m_Type;
  // Stays at -1 until SetGeometryModeIn2DDesign is called; the section step prints it.
  int m_GeometryMode = -1;
};

// Defined after BoardDesign because turning the pointer into a DesignBase pointer needs the
// complete class.
DesignBase* BoardInstance::GetDesignBase() const { return m_Design; }

class BoardFactory : public FactoryBase {
public:
  // Registered with the desktop for as long as the object lives. Several factories can exist side
  // by side, as in RunSectionStep, where they share the name "SampleBoard" and differ in the type
  // text.
  explicit BoardFactory(const AString& type = L"Sample 3D board") : FactoryBase(L"SampleBoard"), m_Type(type) {
    GetGlobalIDesktop()->AddFactory(this);
  }
  ~BoardFactory() override { GetGlobalIDesktop()->RemoveFactory(this); }
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<BoardDesign>(this, p, name, m_Type);
  }

private:
  AString m_Type;
};

// ---- The product's side of data links ----------------------------------------
// A desktop that serves board designs as link sources: a whole design sent to
// it becomes a new board design with the sent model; one instance (a design
// block) is read as the board product reads its designs.
class BoardLinkPartner : public IDataLinkPartnerDesktop {
public:
  explicit BoardLinkPartner(BoardFactory& factory) : m_Factory(factory), m_Project(L"LinkPartner") {}
  bool HasPartnerDesign(const AString& name) const override {
    return m_Project.GetDesignMgr()->FindDesign(name) != nullptr;
  }
  // Returns false with a reason in error, or adds the design and fills packedInfo with its packed
  // link description.
  bool TakePartnerDesign(const AString& name, const io::CBlock& block, bool whole, AString& packedInfo,
                         AString& error) override {
    auto* manager = static_cast<CDesignManager*>(m_Project.GetDesignMgr());
    // Checked before anything is built, so a taken name leaves the partner's project unchanged.
    if (manager->FindDesign(name)) {
      error = L"the partner already has a design called " + name;
      return false;
    }
    std::unique_ptr<DesignBase> made;
    if (whole) {
      // A whole design arrives as model content only, so an empty board design is made first and
      // the block is pasted into it.
      made = m_Factory.CreateDesign(&m_Project, name);
      if (!static_cast<BoardDesign*>(made.get())->PasteDesign(block)) {
        error = L"the sent model is not a board model";
        return false;
      }
    } else {
      CDesignPasteContext context(manager);
      // Here the block is a complete design. ReadDesignBlock is given the error text to fill,
      // which is why the failure below returns without setting one.
      made = manager->ReadDesignBlock(block, kReadMethodPaste, &context, &error);
      if (!made) return false;
      // The design is filed under the name the caller asked for, whatever name the block carried;
      // HasPartnerDesign searches by that name.
      made->SetName(name);
    }
    // Ownership moves to the manager, so from here on only the returned pointer may be used.
    auto* design = static_cast<EMDesignBase*>(manager->AddDesign(std::move(made)));
    if (!design) {
      error = L"the design could not be added";
      return false;
    }
    // GetConfigurable returns an object that the caller must delete, which the unique_ptr takes
    // care of.
    std::unique_ptr<DataLinkPartnerInfo> info(design->GetConfigurable(name, nullptr));
    packedInfo = info->Pack();
    return true;
  }

private:
  BoardFactory& m_Factory;
  QuorraProject m_Project;
};

// ---- Printing and comparing ---------------------------------------------------

size_t SweepCount(BoardDesign& d) {
  // Only BoardSetup objects hold sweeps that can be counted here; a setup of another type fails
  // the cast and adds nothing.
  size_t n = 0;
  for (CSolveSetup* s : d.GetSolveSetupModule()->GetManager()->GetSetups())
    if (auto* b = dynamic_cast<sample::BoardSetup*>(s)) n += b->GetSweeps()->GetCount();
  return n;
}

std::string Describe(BoardDesign& d) {
  std::ostringstream s;
  s << "design \"" << d.GetName().ToUtf8() << "\" (" << d.GetDesignTypeName().ToUtf8() << "): ";
  for (const auto& [name, size] : d.Modeler().Summary()) s << name.ToUtf8() << " " << size << ", ";
  s << d.GetIDesignEditor()->GetLocalVariables().size() << " variable(s), "
    << d.GetSolveSetupModule()->GetManager()->GetNumSetups() << " setup(s) with "
    << SweepCount(d) << " sweep(s), " << d.GetSolutionManager()->GetNumSolutions() << " solution(s), " << d.GetNumInstances() << " instance(s), substrate "
    << d.Data().substrate.ToUtf8();
  return s.str();
}

// Compares what the design stores: the same block text, apart from the name.
bool SameStoredDesign(BoardDesign& a, BoardDesign& b, std::ostream& out, const char* what) {
  // Both blocks get the same title, so that it cannot make them differ. The Name entry is removed
  // because a pasted copy has a new one, such as "Board1" for "Board".
  io::CBlock ba(L"Design"), bb(L"Design");
  a.WriteItem(ba, false, CDataExchangeContext(kReadMethodCopy));
  b.WriteItem(bb, false, CDataExchangeContext(kReadMethodCopy));
  ba.RemoveItems(L"Name");
  bb.RemoveItems(L"Name");
  // The blocks compare the stored records and settings, and the summaries compare the bodies that
  // were actually built from them.
  const bool same = ba == bb && a.Modeler().Summary() == b.Modeler().Summary();
  out << "  " << what << ": " << (same ? "equal in every stored field" : "DIFFERENT") << '\n';
  return same;
}

}  // namespace

bool RunDesignStep(std::ostream& out, const char* outDir) {
  // Declared before the project, so it is destroyed after the project and its designs.
  BoardFactory factory;
  QuorraProject project(L"BoardProject");
  auto* design = static_cast<BoardDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Board")));
  if (!design) {
    out << "the design could not be made\n";
    return false;
  }
  // The variable is stored with the design, but the bodies below take their 1.6 as a plain number
  // and do not refer to it.
  design->GetDesignEditor().GetLocalVariables().SetVariable(L"thickness", Value(L"1.6mm", Units::kNoUnits));
  BoardModeler& m = design->Modeler();
  m.Box(L"Substrate", {0, 0, 0}, {20, 10, 1.6});
  m.Cylinder(L"Drill", {10, 5, 0}, 0.5, 1.6);
  // Leaves 20 x 10 x 1.6 = 320 mm3 less the hole of pi x 0.5 x 0.5 x 1.6, about 318.74 mm3 for an
  // exact cylinder. The Via made further down has the hole's radius, height and place.
  m.Subtract(L"Substrate", L"Drill");
  m.Rectangle(L"TopCopper", {2, 2, 1.6}, 16, 6);
  m.Rectangle(L"BottomCopper", {0, 0, 0}, 20, 10);
  m.Cylinder(L"Via", {10, 5, 0}, 0.5, 1.6);
  // Nothing is solved in this step; the solution and its variation are entered directly, so the
  // saved design has one to store.
  long sol = design->GetSolutionManager()->AddSolution(L"Setup1 : LastAdaptive", 26);
  design->GetSolutionManager()->AddVariation(sol, L"thickness='1.6mm'");
  design->AddInstance(design->CreateDesignInstance(L"Board"));
  {
    // The analysis: one adaptive setup with a 1-10 GHz sweep.
    auto setup = std::make_unique<sample::BoardSetup>();
    setup->SetName(L"Setup1");
    // The manager takes the setup over, which empties setup; the sweep must be attached through
    // the returned pointer.
    auto* kept = static_cast<sample::BoardSetup*>(design->GetSolveSetupModule()->GetManager()->AddSetup(std::move(setup)));
    auto sweep = std::make_unique<CFrequencySweep>();
    sweep->SetName(L"Sweep1");
    sweep->SetSolveSetup(kept);
    // The values are in hertz even though the unit is gigahertz: 1e9 is 1 GHz and 1e10 is 10 GHz.
    sweep->SetLinearCount(FloatValue(1e9, Units::kGigaHertz), FloatValue(1e10, Units::kGigaHertz), 10, false, false);
    kept->GetSweeps()->AddSweep(std::move(sweep));
  }
  out << "made " << Describe(*design) << '\n';
  out << "  EM interfaces: IEMDesign " << (design->GetInterface(6) ? "yes" : "no") << ", IGeometry3DEMDesign "
      << (design->GetInterface(52002) ? "yes" : "no") << ", IFieldsPostEMDesign "
      << (design->GetInterface(52003) ? "yes" : "no") << '\n';

  const std::filesystem::path file = std::filesystem::path(outDir) / "board.kproj";
  AString error;
  if (!project.Save(AString(file.string()), &error)) {
    out << "cannot save the project: " << error.ToUtf8() << '\n';
    return false;
  }
  out << "wrote the project to board.kproj\n";

  // A second project that shares no designs with the first, so what it shows after Open came from
  // the file.
  QuorraProject reloaded(L"Fresh");
  if (reloaded.Open(AString(file.string()), &error) < 0) {
    out << "cannot read it back: " << error.ToUtf8() << '\n';
    return false;
  }
  auto* back = static_cast<BoardDesign*>(reloaded.GetDesignMgr()->FindDesign(L"Board"));
  if (!back) {
    out << "the reloaded project has no design \"Board\"\n";
    return false;
  }
  out << "reloaded into a fresh project \"" << reloaded.GetName().ToUtf8() << "\": " << Describe(*back) << '\n';
  // A difference is remembered in ok and does not end the step, so the later comparisons are still
  // printed.
  bool ok = SameStoredDesign(*design, *back, out, "reloaded design against the original");

  // Copy the design to the clipboard and paste it: "Board" is taken, so the
  // pasted design is "Board1".
  CDesignManager& dm = reloaded.GetDesignManager();
  AString clip = dm.CopyDesign(*back, &error);
  auto* pasted = static_cast<BoardDesign*>(dm.PasteDesign(clip, &error));
  if (!pasted) {
    out << "paste failed: " << error.ToUtf8() << '\n';
    return false;
  }
  out << "copied and pasted: " << Describe(*pasted) << '\n';
  // The comparison stands first in the expression, so it runs and prints even when ok is already
  // false.
  ok = SameStoredDesign(*back, *pasted, out, "pasted design against its source") && ok;
  ok = pasted->GetName() == L"Board1" && ok;

  // The model alone: copy the modeler's items and paste them into an empty design.
  auto* empty = static_cast<BoardDesign*>(dm.AddDesign(factory.CreateDesign(&reloaded, L"Empty")));
  io::CBlock parts(L"Clipboard");
  // Paste takes the packed text of the block and returns 0 on success. The pointer is tested
  // before it is used, since AddDesign may have given null.
  ok = back->CopyDesign(parts) && empty && empty->Paste(parts.Pack()) == 0 && ok;
  // Only the bodies are compared, because the design "Empty" has none of the source's variables,
  // setups or solutions.
  const bool sameModel = empty && empty->Modeler().Summary() == back->Modeler().Summary();
  out << "  model pasted into design \"Empty\": " << (sameModel ? "the same bodies" : "DIFFERENT bodies") << '\n';
  return ok && sameModel;
}

namespace {

// The product's 2-D model as its modeler stores it: every flat sheet in the
// XY plane as a "Rectangle" record of its box (sections of boxes are
// rectangles).
io::CBlock SheetsAsRectangles(IGeometryManager& g) {
  // The nesting of Design, Model and record is the one that PasteItems reads back.
  io::CBlock design(L"Design");
  io::CBlock model(L"Model");
  std::vector<IPart*> parts;
  g.GetPartCollection()->GetAllParts(parts);
  for (IPart* p : parts) {
    CPos3D lo, hi;
    IBody* b = p->GetBody();
    // Solids, parts without a body and sheets that are not flat in z are left out. GetBox has to
    // succeed before lo and hi are read, so the height test comes last.
    if (!b || b->GetBodyKind() != k_SheetBody || !b->GetBox(lo, hi) || hi.z - lo.z > 1e-12) continue;
    io::CBlock_func f(L"Rectangle");
    f << io::CBlock_value(p->GetName());
    // Corner, width and height make five numbers, which with the name are the six arguments
    // PasteItems expects. The Trace section gives -6, -1, its z, 12, 2.
    for (double d : {lo.x, lo.y, lo.z, hi.x - lo.x, hi.y - lo.y}) f << io::CBlock_value(d);
    model << f;
  }
  design << std::move(model);
  return design;
}

}  // namespace

bool RunSectionStep(std::ostream& out, const char*) {
  BoardFactory factory3D;
  // The create command below receives only the type text "Sample 2D board", so a factory of that
  // type must be registered while it runs.
  BoardFactory factory2D(L"Sample 2D board");
  QuorraProject project(L"SectionProject");
  auto* board = static_cast<BoardDesign*>(project.GetDesignMgr()->AddDesign(factory3D.CreateDesign(&project, L"Board")));
  BoardModeler& m = board->Modeler();
  // Reaches from z = -0.8 to 0.8, so the plane z = 0 cuts it in the middle. The Trace has the same
  // height, while the Lid starts at z = 2 and is missed.
  m.Box(L"Substrate", {-10, -5, -0.8}, {20, 10, 1.6});
  m.Box(L"Trace", {-6, -1, -0.8}, {12, 2, 1.6});
  m.Box(L"Lid", {-10, -5, 2}, {20, 10, 1});  // above the section plane
  IDesignInstance* instance = board->AddInstance(board->CreateDesignInstance(L"Board"));

  // A 2-D design from the XY section through the board's middle.
  CCreate2DDesignParameters params;
  params.SetCoordinateSystem(L"Global");
  params.SetSectionPlane(0);
  params.SetTargetDesignPlane(0);
  CCreate2DDesignCmd create(instance, L"Sample 2D board", params);
  if (!create.DoSetupForCreateDesign(L"Create2DDesign") || !create.GetTargetDesignInstance()) {
    out << "the 2-D design could not be made\n";
    return false;
  }
  // The command returns a general design interface; the cast gives null if some other kind of
  // design was made.
  auto* flat = dynamic_cast<BoardDesign*>(create.GetTargetDesignInstance()->GetIDesign());
  if (!flat) {
    out << "the 2-D design is not a board design\n";
    return false;
  }
  const std::map<AString, double> areas = flat->Modeler().Summary();
  out << "2-D design \"" << flat->GetName().ToUtf8() << "\" (" << flat->GetDesignTypeName().ToUtf8()
      << ", geometry mode " << flat->GetGeometryMode() << ") from the XY section:";
  for (const auto& [name, area] : areas) out << ' ' << name.ToUtf8() << " " << area << " mm2";
  out << '\n';
  // Substrate is 20 x 10 = 200 and Trace 12 x 2 = 24. The Trace lies inside the Substrate, yet the
  // two sections are expected as separate sheets.
  const std::map<AString, double> expectedAreas = {{L"Substrate", 200.0}, {L"Trace", 24.0}};
  // The count is checked first, since a surplus sheet such as the lid would go unnoticed in the
  // loop over the expected names.
  if (areas.size() != expectedAreas.size()) {
    out << "the section holds " << areas.size() << " sheets, not 2 (the lid must be gone)\n";
    return false;
  }
  // The name is looked up before at(), which would throw for a missing one. The tolerance is
  // relative: 2e-7 mm2 for an area of 200.
  for (const auto& [name, area] : expectedAreas)
    if (!areas.count(name) || std::abs(areas.at(name) - area) > 1e-9 * area) {
      out << "the section of " << name.ToUtf8() << " is not " << area << " mm2\n";
      return false;
    }

  // And back: the sheets pasted into a new 3-D design and swept 1.6 mm along z.
  auto* solid = static_cast<BoardDesign*>(project.GetDesignMgr()->AddDesign(factory3D.CreateDesign(&project, L"Board3D")));
  IDesignInstance* solidInstance = solid->AddInstance(solid->CreateDesignInstance(L"Board3D"));
  if (!solid->Paste2DXYDesignDataInto3D(solidInstance, SheetsAsRectangles(*flat->Modeler().GetGeometryManager()),
                                        Value(L"1.6mm", Units::kNoUnits))) {
    out << "the sweep into 3-D failed\n";
    return false;
  }
  const std::map<AString, double> volumes = solid->Modeler().Summary();
  out << "3-D design \"" << solid->GetName().ToUtf8() << "\" swept by 1.6mm:";
  for (const auto& [name, volume] : volumes) out << ' ' << name.ToUtf8() << " " << volume << " mm3";
  out << '\n';
  // With areas of 200 and 24 the sweep should give 320 and 38.4 mm3.
  for (const auto& [name, area] : areas)
    if (!volumes.count(name) || std::abs(volumes.at(name) - area * 1.6) > 1e-9 * area * 1.6) {
      out << "the volume of " << name.ToUtf8() << " is not its area x 1.6 mm\n";
      return false;
    }
  // The sweep is one command: undone it leaves the sheets, redone the solids.
  if (!project.Undo() || solid->Modeler().Summary() != areas || !project.Redo() || solid->Modeler().Summary() != volumes) {
    out << "undo and redo of the sweep did not bring the model back\n";
    return false;
  }
  out << "the sweep undone and redone: volumes back to the last bit\n";
  project.GetCommandExecutor().ClearHistory();
  return true;
}

extern "C" int ServeSampleLinkPartner(int fd) {
  // Each object refers to the one before it, so this order also makes them go away in the right
  // sequence: endpoint, partner, factory.
  BoardFactory factory;
  BoardLinkPartner partner(factory);
  DataLinkPartnerEndpoint endpoint(fd, &partner);
  return endpoint.Serve();
}

bool RunDataLinkStep(std::ostream& out, const char*) {
  BoardFactory factory;
  QuorraProject project(L"LinkProject");
  auto* design = static_cast<BoardDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Board")));
  if (!design) {
    out << "the design could not be made\n";
    return false;
  }
  design->GetDesignEditor().GetLocalVariables().SetVariable(L"thickness", Value(L"1.6mm", Units::kNoUnits));
  // An expression on the variable set just before it, so thickness has to exist first.
  design->GetDesignEditor().GetLocalVariables().SetVariable(L"gap", Value(L"thickness*2", Units::kNoUnits));
  design->Modeler().Box(L"Substrate", {0, 0, 0}, {20, 10, 1.6});
  design->Modeler().Rectangle(L"TopCopper", {2, 2, 1.6}, 16, 6);

  char self[4096];
  // On Linux this link leads to the running program, whatever the working directory is. readlink
  // adds no terminating zero, so one byte is kept free for it, and a negative result means
  // failure.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    out << "the demo program's path is not known\n";
    return false;
  }
  self[n] = 0;
  AString error;
  // The partner is this same program started a second time; app is null with a text in error if
  // that fails.
  auto app = DataLinkApp::StartPartnerProcess(L"kessel-demo partner", self, {}, false, error);
  if (!app) {
    out << error.ToUtf8() << "\n";
    return false;
  }
  out << "partner application started: kessel-demo --link-partner 3 (process " << app->GetPartnerProcess() << ")\n";
  DataLink link;
  link.SetPartnerDesign(L"BoardSource");
  DataLinkCmdHelper helper(&link, L"BoardSource", app.get(), nullptr);
  if (!design->SetupPartner(&helper)) {
    out << "the partner refused the design\n";
    return false;
  }
  out << "SetupPartner: the whole board went to the partner as \"" << link.GetPartnerDesign().ToUtf8() << "\"\n";
  out << "parameters the link may set:";
  for (const auto& [name, text] : link.GetParams()) out << " " << name.ToUtf8();
  out << (link.GetParams().empty() ? " none (a whole model carries no variables)\n" : "\n");
  DataLinkComPipe pipe(design, &link, L"BoardSource", app.get(), true);
  AString received;
  io::CBlock sent(L"Design");
  // Copies the model again on this side. The packed text must match the partner's exactly, so the
  // block needs the same title.
  design->CopyDesign(sent);
  const bool same = pipe.FetchPartnerDesign(L"BoardSource", received) && received == sent.Pack();
  out << "the partner holds the model as sent: " << (same ? "yes" : "NO") << "\n";
  const bool again = pipe.IsPartnerSetUp();
  out << "asked again, the partner is set up: " << (again ? "yes" : "NO") << "\n";
  // This is a wait status and not an exit code, so it has to go through WIFEXITED and WEXITSTATUS.
  // A process that did not exit normally is shown as -1.
  const int status = app->Close();
  out << "partner process ended with status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << "\n";
  if (!same || !again || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    out << "the data link step did not hold\n";
    return false;
  }
  return true;
}
