#include "demo/product/BoundarySteps.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>
#include <vector>

#include "demo/product/StepFiles.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/BlockText.h"
#include "host/plinth/Units.h"
#include "host/plinth/Value.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/Geometry3D.h"
#include "host/appframe/Project.h"
#include "host/meshviz/Animation.h"
#include "host/meshviz/Draw3DDevice.h"
#include "kessel/boundary/BoundaryComBase.h"
#include "kessel/boundary/BoundaryCommands.h"
#include "kessel/boundary/BoundaryDefaults.h"
#include "kessel/boundary/BoundaryMgr.h"
#include "kessel/boundary/BoundaryModule.h"
#include "kessel/boundary/UIBoundary.h"
#include "kessel/model/PartsClipboard.h"
#include "kessel/solution/SolverBoundaryMgr.h"

namespace {

// The sample product's boundary types.
enum SampleType { kPerfectE = 1, kFiniteCond = 2, kWavePort = 3 };

class CSampleBoundData : public CBoundData {
public:
  explicit CSampleBoundData(int type) : m_Type(type) {}
  std::unique_ptr<CBoundData> Clone() const override { return std::make_unique<CSampleBoundData>(*this); }
  bool AssignFrom(const CBoundData& other) override {
    auto o = dynamic_cast<const CSampleBoundData*>(&other);
    if (o) m_Value = o->m_Value;
    return o != nullptr;
  }
  bool IsSolverEquivalent(const CBoundData& other) const override {
    auto o = dynamic_cast<const CSampleBoundData*>(&other);
    return o && o->m_Value == m_Value;
  }
  int GetType() const override { return m_Type; }
  bool IsExcitation() const override { return m_Type == kWavePort; }
  bool IsPort() const override { return m_Type == kWavePort; }
  void SetStandardDefaults() override { m_Value = Value(m_Type == kFiniteCond ? L"58000000" : L"1", 90); }
  void GetValues(std::vector<Value*>& values) override { values.push_back(&m_Value); }
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override {
    io::CReadError r = CBoundData::DoDataExchange(block, reading);
    AString text = m_Value.GetText();
    io::ReadError v = io::DoDataExchange(block, reading, m_Type == kWavePort ? L"Modes" : L"Conductivity", text);
    if (reading && v == io::k_Read) m_Value = Value(text, 90);
    if (reading) r += v;
    return r;
  }
  const Value& GetValue() const { return m_Value; }

private:
  int m_Type;
  Value m_Value{L"1", 90};
};

class CSampleBoundaryMgr : public CBoundaryMgr {
public:
  explicit CSampleBoundaryMgr(IGeometryManager* mgr) : CBoundaryMgr(mgr, 0) {
    SetTypeName(kPerfectE, L"PerfectE");
    SetTypeName(kFiniteCond, L"FiniteCond");
    SetTypeName(kWavePort, L"WavePort");
  }
  CBoundary* CreateBoundaryOfType(int type, CEntityIDList* list) override {
    if (type < kPerfectE || type > kWavePort) return CBoundaryMgr::CreateBoundaryOfType(type, list);
    return new CBoundary(new CSampleBoundData(type), list);
  }
  void GetTypeWords(int type, AString& singular, AString& plural) const override {
    singular = type == kWavePort ? L"Port" : L"Boundary";
    plural = type == kWavePort ? L"Ports" : L"Boundaries";
  }
};

class CSampleSolverAssignable : public CSolverAssignable {
public:
  explicit CSampleSolverAssignable(long type) : m_Type(type) {}
  long GetTypeID() const override { return m_Type; }
  bool WritesBaseKeysOnly() const override { return IsExactly(typeid(CSampleSolverAssignable)); }
  bool IsPlacedLast() const override { return m_Type == kWavePort; }

private:
  long m_Type;
};

class CSampleSolverMgr : public CSolverBoundaryMgr {
public:
  CSampleSolverMgr() {
    SetTypeName(kPerfectE, L"PerfectE");
    SetTypeName(kFiniteCond, L"FiniteCond");
    SetTypeName(kWavePort, L"WavePort");
  }
  CSolverAssignable* CreateSolverBoundary(long type) override { return new CSampleSolverAssignable(type); }
};

void Print(std::ostream& out, const CBoundaryMgr& store, const IGeometryManager* mgr) {
  for (const CBoundary* b : store.GetBoundaries()) {
    std::vector<AString> names;
    b->GetEntityIDList().GetDisplayNames(names, mgr);
    out << "  " << b->GetID() << " " << b->GetName() << " (" << b->GetBoundData()->GetSolverTypeName() << ", "
        << static_cast<const CSampleBoundData*>(b->GetBoundData())->GetValue().GetText() << "): ";
    for (size_t i = 0; i < names.size(); ++i) out << (i ? ", " : "") << names[i];
    out << '\n';
  }
}

// The product's side of the boundary module: its UI boundary (commands,
// names) and module.
AString SampleTypeName(const CBoundary* b) {
  return b && b->GetBoundaryMgr() ? b->GetBoundaryMgr()->GetTypeName(b->GetBoundData()->GetType()) : AString();
}
class CSampleAddCmd : public CAddBoundaryCommand {
public:
  using CAddBoundaryCommand::CAddBoundaryCommand;
  AString GetScriptCommand() const override { return AString(L"Assign") + m_Type; }
  AString m_Type = SampleTypeName(GetBoundary());
};
class CSampleEditCmd : public CEditBoundaryCommand {
public:
  using CEditBoundaryCommand::CEditBoundaryCommand;
  AString GetScriptCommand() const override { return AString(L"Edit") + m_Type; }
  AString m_Type = SampleTypeName(GetNewBoundary());
};
class CSampleUIBoundary : public CUIBoundary {
public:
  using CUIBoundary::CUIBoundary;
  int RunEditDialog(IDesignInstance*) override { return 2; }
  std::unique_ptr<QuorraCommand> CreateAddBoundaryCommand(IDesignInstance* i, CBoundary* b) override {
    return std::make_unique<CSampleAddCmd>(i, b, GetBoundaryModule());
  }
  std::unique_ptr<QuorraCommand> CreateEditBoundaryCommand(IDesignInstance* i, const AString& n, CBoundary* b) override {
    return std::make_unique<CSampleEditCmd>(i, n, b, GetBoundaryModule());
  }
  AString GetBoundaryTypeName() const override {
    int t = GetBoundData() ? GetBoundData()->GetType() : 0;
    return t == kWavePort ? L"Wave Port" : t == kFiniteCond ? L"Finite Conductivity" : L"Perfect E";
  }
  AString GetStandardBaseName() const override {
    int t = GetBoundData() ? GetBoundData()->GetType() : 0;
    return t == kWavePort ? L"Port" : t == kFiniteCond ? L"FiniteCond" : L"PerfE";
  }
  std::unique_ptr<CBoundaryDefaults> GetBoundaryDefaults() const override { return nullptr; }
  int GetPropTabType() const override { return 3; }
};
class CSampleBoundaryModule : public CBoundaryModule {
public:
  using CBoundaryModule::CBoundaryModule;
  CUIBoundary* CreateUIBoundary(CBoundary* b, bool add) override {
    auto* ui = new CSampleUIBoundary(b, this);
    if (add) AddUIBoundary(ui);
    return ui;
  }
  std::unique_ptr<CBoundaryMgr> CreateBoundaryMgr() override {
    return std::make_unique<CSampleBoundaryMgr>(GetIGeometry3D()->GetGeometryManager());
  }
  BoundaryFolder* CreateBoundaryFolder(IDesignInstance*, bool) override { return nullptr; }
};
class CSampleDesign : public DesignBase {
public:
  using DesignBase::DesignBase;
  AString GetDesignTypeName() const override { return L"SampleBoundaries"; }
};
class CSampleInstance : public DesignInstanceBase {
public:
  CSampleInstance(DesignBase* d) : DesignInstanceBase(L"SampleDesign1", L"SampleDesign1", nullptr, 0), m_Design(d) {}
  DesignBase* GetDesignBase() const override { return m_Design; }
  AString GetInstanceBlockName() const override { return L"Instance"; }

private:
  DesignBase* m_Design;
};

}  // namespace

bool RunBoundaryCommandStep(std::ostream& out, const char*) {
  auto mgr = CreateGeometryManager();
  testmodels::CLayeredBoard board = testmodels::MakeLayeredBoard(*mgr);
  std::vector<std::int32_t> viaFaces, subFaces;
  mgr->GetTopology(nullptr)->GetFaceIDs(board.via, viaFaces);
  mgr->GetTopology(nullptr)->GetFaceIDs(board.substrate, subFaces);
  CGeometry3D geometry(mgr.get());
  QuorraProject project(L"board");
  bool ok = true;
  {
    auto design = std::make_unique<CSampleDesign>(nullptr, &project, L"Board");
    auto m = std::make_unique<CSampleBoundaryModule>(design.get(), &geometry, 0);
    m->SetManager(std::make_unique<CSampleBoundaryMgr>(mgr.get()));
    CSampleBoundaryModule* module = m.get();
    design->AddModule(std::move(m));
    DesignInstanceBase* instance = design->AddInstance(std::make_unique<CSampleInstance>(design.get()));
    module->OnAddInstance(instance);
    BoundaryComBase script;
    script.DoInit(instance, module);
    CBoundaryMgr& store = *module->GetManagerForEdit();
    auto step = [&](const char* what, QuorraCommandError code, const AString& error) {
      QuorraCommand* last = project.GetCommandExecutor().GetLastCommand();
      out << "  " << what << ": " << (code == kCmdSuccess ? "done" : "REFUSED") << " " << error;
      if (code == kCmdSuccess && last) out << " [" << last->GetRecordedScriptCommand() << "]";
      out << '\n';
      ok = ok && code == kCmdSuccess;
    };
    auto assign = [&](int type, const wchar_t* name, std::vector<std::int32_t> faces) {
      std::unique_ptr<CBoundary> b(store.CreateBoundary(type, new CEntityIDList, AString()));
      for (std::int32_t f : faces) b->GetEntityIDListForEdit().AddFaceID(f);
      b->SetName(name);
      ScriptArgInfo arg(*b);
      AString error;
      step(AString::Formatted(L"assign %s", AString(name)).ToUtf8().c_str(), script.DoAssignBoundary(type, arg, error), error);
    };
    out << "script calls through the boundary module:\n";
    assign(kWavePort, L"Port1", {viaFaces.front()});
    assign(kPerfectE, L"Ground", {subFaces[0]});
    assign(kFiniteCond, L"Walls", {subFaces[2], subFaces[3]});
    AString error;
    step("rename Ground to Earth", script.DoRenameBoundary(L"Ground", L"Earth", error), error);
    ScriptArgInfo order(std::vector<AString>{L"Earth", L"Walls"}, L"NewOrder");
    step("reprioritise Earth highest", script.DoReprioritizeBoundary(order, error), error);
    ScriptArgInfo names(std::vector<AString>{L"Walls"}, L"");
    step("delete Walls", script.DoDeleteBoundaries(names, error), error);
    out << "store:\n";
    Print(out, store, mgr.get());
    int undone = 0;
    while (project.Undo()) ++undone;
    out << "undone " << undone << " commands: " << store.GetNumberOfBoundaries() << " boundaries, "
        << module->GetNumUIBoundaries() << " UI objects\n";
    int redone = 0;
    while (project.Redo()) ++redone;
    out << "redone " << redone << " commands:\n";
    Print(out, store, mgr.get());
    ok = ok && undone == 6 && redone == 6;

    // The 3-D view of the boundaries, painted on a recording device.
    CDraw3DDevice device;
    device.SetSizeMeasure(0.05);
    CView3DContext view(instance);
    out << "3-D view of the boundaries (looking down -z):\n";
    for (auto it = module->GetFirstUIBoundary(); it != module->GetLastUIBoundary(); ++it) {
      device.Clear();
      (*it)->Refresh(&device, &view, false);
      (*it)->Refresh(&device, &view, true);
      size_t triangles = 0, lines = 0;
      const CDraw3DDevice::Record* label = nullptr;
      for (const CDraw3DDevice::Record& r : device.GetRecords()) {
        if (r.kind == CDraw3DDevice::Record::k_DList && r.list) {
          triangles += r.list->Count(vgl_Primitive::k_Polygon);
          lines += r.list->Count(vgl_Primitive::k_Polyline);
        }
        if (r.kind == CDraw3DDevice::Record::k_Text) label = &r;
      }
      out << "  " << (*it)->GetName() << ": " << triangles << " textured triangles, " << lines << " edge polylines, ";
      if (label)
        out << "label \"" << label->text << "\" at (" << label->position.x << ", " << label->position.y << ", "
            << label->position.z << ")\n";
      else
        out << "no label (its face looks away)\n";
      ok = ok && triangles > 0 && lines > 0;
    }

    // The first boundary animated over the phase: one frame per phase, each
    // with its own recorded faces and the box they cover.
    if (module->GetFirstUIBoundary() != module->GetLastUIBoundary()) {
      CUIBoundary* first = *module->GetFirstUIBoundary();
      CAnimation3D animation(instance, CAnimationSweep::Linear(L"Phase", 0, M_PI, 5, Units::kDegree));
      const bool made = animation.CreateFrames(*first);
      out << "animation of " << first->GetName() << " over the phase 0..180deg: ";
      if (!made) {
        out << "FAILED\n";
        std::cerr << "boundary animation: no frames for " << first->GetName() << "\n";
      } else {
        out << animation.GetFrameCount() << " frames\n";
      }
      for (size_t k = 0; made && k < animation.GetFrameCount(); ++k) {
        device.Clear();
        const bool painted = animation.PaintFrame(k, &device, &view);
        size_t triangles = 0;
        for (const CDraw3DDevice::Record& r : device.GetRecords())
          if (r.kind == CDraw3DDevice::Record::k_DList && r.list) triangles += r.list->Count(vgl_Primitive::k_Polygon);
        const CFrame3DData& data = animation.GetFrameData(k);
        out << "  frame " << k << ": " << triangles << " textured triangles, box (" << data.m_Min[0] << ", "
            << data.m_Min[1] << ", " << data.m_Min[2] << ") - (" << data.m_Max[0] << ", " << data.m_Max[1] << ", "
            << data.m_Max[2] << ")\n";
        ok = ok && painted && triangles > 0;
      }
      ok = ok && made && animation.GetFrameCount() == 5;
    }

    CPartsClipboard clipboard(mgr.get());
    clipboard.AddClient(module);
    clipboard.Copy({board.via});
    auto paste = std::make_unique<CPastePartsCommand>(&project, nullptr, clipboard, true);
    CPastePartsCommand* pasted = paste.get();
    bool p = project.ExecuteCommand(std::move(paste));
    out << "via copied and pasted with its port: " << (p ? "done" : "FAILED") << ", new part "
        << (pasted && p && !pasted->GetNewPartIDs().empty() ? pasted->GetNewPartIDs().front() : -1) << "\n";
    Print(out, store, mgr.get());
    ok = ok && p && store.GetNumberOfBoundaries() == 3;
    project.GetCommandExecutor().ClearHistory();
  }
  return ok;
}

bool RunBoundaryStep(std::ostream& out, const char* outDir) {
  auto mgr = CreateGeometryManager();
  testmodels::CLayeredBoard board = testmodels::MakeLayeredBoard(*mgr);
  std::vector<std::int32_t> viaFaces;
  mgr->GetTopology(nullptr)->GetFaceIDs(board.via, viaFaces);

  CSampleBoundaryMgr store(mgr.get());
  auto assign = [&](int type, const wchar_t* base, std::vector<std::int32_t> bodies, std::vector<std::int32_t> faces) {
    auto* list = new CEntityIDList;
    for (std::int32_t b : bodies) list->AddBodyID(b);
    for (std::int32_t f : faces) list->AddFaceID(f);
    CBoundary* b = store.CreateBoundary(type, list, base);
    store.AddBoundary(b, nullptr);
  };
  assign(kWavePort, L"Port", {}, {viaFaces.front()});
  assign(kPerfectE, L"Ground", {board.bottomCopper}, {});
  assign(kFiniteCond, L"Trace", {board.topCopper}, {});
  assign(kFiniteCond, L"Trace", {board.via}, {});
  out << "boundaries in priority order (ports last):\n";
  Print(out, store, mgr.get());
  const bool valid = store.Validate(nullptr, nullptr, 0, 100);
  const bool apart = store.CheckOverlaps(nullptr, id::invalidID, nullptr, 0, 100);
  out << "valid: " << (valid ? "yes" : "no") << "; overlap check: " << (apart ? "passed" : "failed")
      << " (assignments that share a face are only warned about)\n";

  io::CBlock block(L"BoundarySetup");
  store.DoDataExchange(block, false);
  io::CBlock back;
  if (!WriteAndReadBack(out, block, outDir, "boundaries.txt", back)) return false;
  CSampleBoundaryMgr reloaded(mgr.get());
  const io::ReadError r = reloaded.DoDataExchange(back, true);
  out << "saved to boundaries.txt and reloaded (answer " << r << "):\n";
  Print(out, reloaded, mgr.get());
  io::CBlock again(L"BoundarySetup");
  reloaded.DoDataExchange(again, false);
  const bool same = io::WriteBlockText(again) == io::WriteBlockText(block);
  out << "written again, the reloaded store gives " << (same ? "the same block" : "A DIFFERENT BLOCK") << '\n';

  CSampleSolverMgr solver;
  reloaded.FillSolverBoundaryMgr(&solver);
  out << "handed to the solver:\n";
  for (const CSolverAssignable* a : solver.GetBoundaries()) {
    std::vector<std::int32_t> faces, bodies;
    a->GetFaceIDs(faces);
    a->GetBodyIDs(bodies);
    out << "  " << a->GetID() << " " << a->GetName() << ": " << faces.size() << " faces, " << bodies.size()
        << " body entries, " << a->GetEdgeIDs().size() << " edges\n";
  }
  return valid && r == io::k_Read && same && solver.GetBoundaries().size() == store.GetNumberOfBoundaries();
}
