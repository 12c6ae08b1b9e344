#include "demo/product/BoundarySteps.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <vector>

#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/BlockText.h"
#include "host/plinth/Value.h"
#include "kessel/boundary/BoundaryMgr.h"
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

}  // namespace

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
  const std::filesystem::path file = std::filesystem::path(outDir) / "boundaries.txt";
  AString error;
  if (!io::WriteBlockFile(AString(file.string()), block, &error)) {
    out << "cannot write " << file.string() << ": " << error << '\n';
    return false;
  }
  io::CBlock back;
  if (io::ReadBlockFile(AString(file.string()), back, &error) != io::k_Read) {
    out << "cannot read it back: " << error << '\n';
    return false;
  }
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
