// The solver input of kessel-engine, the stand-in solver engine installed
// with the library: what a product's design instance writes into
// "design.data" (EMDesignInstanceBase::FillSimulationData) and what the
// engine reads back, with the same classes on both sides. A product that
// solves on kessel-engine fills a CSampleSimData; one with its own engine
// derives its own input from SimulationDataBase (docs/solving.md).
//
//   sample::CSampleSimData data;
//   data.mDesignName = L"Patch";
//   data.mSetups.push_back({L"Setup1", 1, {solverSweep}});
//   CSolverAssignable* port = data.mBoundaries.CreateBoundary(L"WavePort", L"Port1");
//   port->SetEntityIDs({}, {7}, {});
//   data.mBoundaries.AddBoundary(port);
//
// Block "SimData": the run's machine keys (SimulationDataBase), then
//   "DesignName"   the design's name
//   "Setups"       one sub-block per setup to solve, named by the setup, with
//                  "ID" and one sub-block per sweep (CSolverSweep's keys)
//   "Boundaries"   the solver-side boundaries (CSolverBoundaryMgr's block)
//
// Boundary kinds: 1 "PerfectE", 2 "WavePort" (placed behind the others) and
// -1 "Radiation".
#pragma once

#include <memory>
#include <vector>

#include "host/plinth/BlockText.h"
#include "host/plinth/NamePaths.h"
#include "host/resultstore/ConvergenceData.h"
#include "host/resultstore/ProfileData.h"
#include "kessel/solution/SimulationDataBase.h"
#include "kessel/solution/SolverBoundaryMgr.h"
#include "kessel/solution/SolverSweep.h"

namespace sample {

inline constexpr long k_PerfectE = 1;
inline constexpr long k_WavePort = 2;
inline constexpr long k_Radiation = -1;

class CSampleSolverBoundary : public CSolverAssignable {
public:
  explicit CSampleSolverBoundary(long type) : m_Type(type) {}
  long GetTypeID() const override { return m_Type; }
  // Its block holds the base's keys only: straight as text.
  bool WritesBaseKeysOnly() const override { return IsExactly(typeid(CSampleSolverBoundary)); }
  bool IsPlacedLast() const override { return m_Type == k_WavePort; }

private:
  long m_Type;
};

class CSampleSolverBoundaryMgr : public CSolverBoundaryMgr {
public:
  CSampleSolverBoundaryMgr() {
    SetTypeName(k_PerfectE, L"PerfectE");
    SetTypeName(k_WavePort, L"WavePort");
  }
  CSolverAssignable* CreateSolverBoundary(long typeID) override {
    if (typeID == k_PerfectE || typeID == k_WavePort || typeID == k_Radiation) return new CSampleSolverBoundary(typeID);
    return CSolverBoundaryMgr::CreateSolverBoundary(typeID);
  }
};

struct SampleSetupData {
  AString name;
  long id = -1;
  std::vector<CSolverSweep> sweeps;
};

class CSampleSimData : public SimulationDataBase {
public:
  AString mDesignName;
  std::vector<SampleSetupData> mSetups;
  CSampleSolverBoundaryMgr mBoundaries;

  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override {
    if (!reading) {
      io::ReadError status = WriteHead(block);
      io::CBlock bounds(L"Boundaries");
      mBoundaries.Write(bounds);
      block << std::move(bounds);
      return status;
    }
    io::ReadError status = SimulationDataBase::DoDataExchange(block, reading);
    io::ReadError r = io::DoDataExchange(block, reading, L"DesignName", mDesignName);
    if (r != 0) status = 1;
    mSetups.clear();
    const io::CBlock* setups = block.FindBlock(L"Setups");
    if (!setups) return -1;
    for (const auto& item : *setups) {
      const io::CBlock* sb = item->AsBlock();
      if (!sb) return -1;
      SampleSetupData s;
      s.name = sb->GetName();
      long long id = -1;
      const io::CBlock_named_value* idv = sb->FindNamedValue(L"ID");
      if (!idv || !idv->GetValue().GetInt(id)) return -1;
      s.id = static_cast<long>(id);
      for (const auto& w : *sb) {
        const io::CBlock* wb = w->AsBlock();
        if (!wb) continue;
        CSolverSweep sweep(true);
        io::CBlock copy(*wb);
        if (sweep.Read(copy) < 0) return -1;
        s.sweeps.push_back(sweep);
      }
      mSetups.push_back(std::move(s));
    }
    const io::CBlock* bounds = block.FindBlock(L"Boundaries");
    if (!bounds) return -1;
    r = mBoundaries.Read(*bounds);
    if (r < 0) return r;
    if (r > 0) status = 1;
    return status;
  }

  // The same text as through the block, with the boundaries (most of a large
  // run's input) streamed instead of built as blocks first.
  bool WriteText(io::CBlockTextWriter& out) const override {
    io::CBlock head(GetItemName());
    const io::ReadError lastRead = GetLastReadError();
    auto* self = const_cast<CSampleSimData*>(this);
    self->WriteHead(head);
    self->RecordError(lastRead);
    out.BeginBlock(GetItemName());
    for (const auto& item : head) out.Item(*item);
    out.BeginBlock(L"Boundaries");
    mBoundaries.WriteText(out);
    out.EndBlock();
    out.EndBlock();
    return true;
  }

private:
  // Everything but the boundaries: the machine keys, the design's name and
  // the setups with their sweeps.
  io::ReadError WriteHead(io::CBlock& block) {
    io::ReadError status = SimulationDataBase::DoDataExchange(block, false);
    if (io::DoDataExchange(block, false, L"DesignName", mDesignName) != 0) status = 1;
    io::CBlock setups(L"Setups");
    for (SampleSetupData& s : mSetups) {
      io::CBlock sb(s.name);
      sb << io::CBlock_named_value(L"ID", io::CBlock_value(static_cast<long long>(s.id)));
      for (CSolverSweep& w : s.sweeps) {
        io::CBlock wb(w.GetName());
        w.Write(wb);
        sb << std::move(wb);
      }
      setups << std::move(sb);
    }
    block << std::move(setups);
    return status;
  }
};

// Where kessel-engine writes its results, inside the results folder:
// "<design>/<setup>/<sweep>/freq_<n>.result", and for a mesh-operations run
// "<design>/<setup>/meshops.result" (docs/solving.md). The desktop names the
// points a run left unsolved by the same rule.
inline constexpr wchar_t k_MeshOpsResult[] = L"meshops.result";

// A sweep's folder inside its setup's folder. The setup's folder also holds
// files of fixed names (the run profile, the convergence data, the mesh
// operations' result): a sweep whose name is one of them gets its dots
// written "%2E" ("profile.kprof" -> "profile%2Ekprof"), a part no other name
// can have (NameAsPathPart_G writes every '%' of a name as "%25").
inline AString SweepFolderName(const AString& sweep) {
  auto fileNameOf = [](const AString& path) {
    const int slash = path.ReverseFind(L'/');
    return slash < 0 ? path : path.Mid(slash + 1);
  };
  const AString part = NameAsPathPart_G(sweep);
  const AString fixed[] = {fileNameOf(CProfileData::GetProfileFileName(AString(L"s"))),
                           fileNameOf(CConvergenceData::GetConvergenceFileName(AString(L"s"))),
                           AString(k_MeshOpsResult)};
  bool clash = false;
  for (const AString& f : fixed) clash = clash || part == f;
  if (!clash) return part;
  AString out;
  for (wchar_t c : part.str()) out += c == L'.' ? AString(L"%2E") : AString(1, c);
  return out;
}

}  // namespace sample
