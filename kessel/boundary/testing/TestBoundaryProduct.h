// A small product for the boundary tests: four boundary types with a data
// class that carries two values, a material name (empty: none) and a setting
// all boundaries of a type share,
// a store that creates them, and a solver-side manager that knows three of
// the four type names.
//
//   bndtest::CTestBoundaryMgr store(geometryManager);
//   CBoundary* b = store.CreateBoundary(bndtest::kPerfE, nullptr, L"PerfE");
//
// Header only: it is test code, never part of the library.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/appframe/Project.h"
#include "host/appframe/VariableList.h"
#include "host/plinth/Value.h"
#include "host/viewkit/QuorraCommand.h"
#include "kessel/boundary/BoundaryMgr.h"
#include "kessel/solution/SolverBoundaryMgr.h"

namespace bndtest {

// Values start at 1 because CTestBoundaryMgr::CreateBoundaryOfType passes anything below 1 to the
// base class. A new type also needs a SetTypeName call in that manager's constructor, or it is
// passed on in the same way.
enum Type { kPerfE = 1, kImpedance = 2, kWavePort = 3, kLumpedPort = 4, kRegionOnly = 5 };

// The two read counters and s_Destroyed are static, so they add up over all objects and all tests
// of the process. A test should compare against the count it started with or reset the counter
// first.
class CTestBoundData : public CBoundData {
public:
  // Reads of boundary data, and those made while a variable name space was
  // current (expressions in the data resolve the design's variables).
  static inline int s_Reads = 0;
  static inline int s_ReadsInNameSpace = 0;
  explicit CTestBoundData(int type) : CBoundData(1), m_Type(type) {}
  CTestBoundData(const CTestBoundData&) = default;
  ~CTestBoundData() override { ++s_Destroyed; }
  // Counts every destroyed object, clones and other copies included, not just the data of
  // boundaries that were removed.
  static inline int s_Destroyed = 0;

  // The copy constructor takes every field along, so a clone also inherits m_FailReading and the
  // m_SolverWrites count, which AssignFrom leaves alone.
  std::unique_ptr<CBoundData> Clone() const override { return std::make_unique<CTestBoundData>(*this); }
  // Takes over the two values, the shared setting and the material. m_Type, m_FailReading and
  // m_SolverWrites stay as they are, and data of another class is refused before anything changes.
  bool AssignFrom(const CBoundData& other) override {
    auto o = dynamic_cast<const CTestBoundData*>(&other);
    if (!o) return false;
    m_Resistance = o->m_Resistance;
    m_Reactance = o->m_Reactance;
    m_Shared = o->m_Shared;
    m_Material = o->m_Material;
    return true;
  }
  // m_Shared and m_Type take no part: data that differ only in the shared setting still count as
  // equivalent.
  bool IsSolverEquivalent(const CBoundData& other) const override {
    auto o = dynamic_cast<const CTestBoundData*>(&other);
    return o && o->m_Resistance == m_Resistance && o->m_Reactance == m_Reactance && o->m_Material == m_Material;
  }
  void GetDependentMaterials(MaterialNameSet& names) const override {
    if (!m_Material.empty()) names.insert(m_Material);
  }
  int GetType() const override { return m_Type; }
  // A lumped port is an excitation but not a port in the sense of IsPort, which holds for
  // kWavePort alone. GetTypeWords below still calls both "Port".
  bool IsExcitation() const override { return m_Type == kWavePort || m_Type == kLumpedPort; }
  bool IsPort() const override { return m_Type == kWavePort; }
  bool RequiresAssignment() const override { return m_Type != kRegionOnly; }
  // Restores the same two values as the member initializers and leaves m_Shared and m_Material
  // untouched.
  void SetStandardDefaults() override {
    m_Resistance = Value(L"50", 90);
    m_Reactance = Value(L"0", 90);
  }
  // Hands out pointers into this object, resistance first, so a write through them edits the data
  // and they are valid only while it lives.
  void GetValues(std::vector<Value*>& values) override {
    values.push_back(&m_Resistance);
    values.push_back(&m_Reactance);
  }
  // Impedance boundaries share one setting.
  bool UpdateSameTypeBoundary(CBoundary* other, QuorraCommand* cmd) override {
    auto o = other ? dynamic_cast<CTestBoundData*>(other->GetBoundDataForEdit()) : nullptr;
    // An equal setting returns false before the undo call, so true always means that the other
    // boundary was changed.
    if (!o || m_Type != kImpedance || o->m_Shared == m_Shared) return false;
    // Must come before the assignment, so that undo keeps the old setting.
    if (cmd) cmd->AddObjectToUndo(other);
    o->m_Shared = m_Shared;
    return true;
  }
  // The two values travel as text. When reading, a Value is rebuilt only if its item was found, so
  // a missing item leaves the current one in place.
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override {
    if (reading) {
      // Counted before the base class reads, so a read that fails later is included.
      ++s_Reads;
      if (VariableNameSpace::GetCurrent()) ++s_ReadsInNameSpace;
    }
    io::CReadError r = CBoundData::DoDataExchange(block, reading);
    AString res = m_Resistance.GetText(), rea = m_Reactance.GetText();
    io::ReadError a = io::DoDataExchange(block, reading, L"Resistance", res);
    io::ReadError b = io::DoDataExchange(block, reading, L"Reactance", rea);
    io::ReadError c = io::DoDataExchange(block, reading, L"Shared", m_Shared);
    // Written only when set, so that the blocks of the other tests stay as
    // they were.
    if (reading || !m_Material.empty()) io::DoDataExchange(block, reading, L"Material", m_Material);
    // Only the results of Resistance, Reactance and Shared are added to r. The one for Material is
    // dropped, because a block written with an empty name has no such item.
    if (reading) {
      if (a == io::k_Read) m_Resistance = Value(res, 90);
      if (b == io::k_Read) m_Reactance = Value(rea, 90);
      // Lets a test force a failed read. It acts after the values were replaced, so the object
      // holds the new data although -7 is returned.
      if (m_FailReading) return -7;
      r += a;
      r += b;
      r += c;
    }
    return r;
  }
  void WriteSolverData(CSolverAssignable* target) const override { m_SolverWrites++; }

  int m_Type;
  Value m_Resistance{L"50", 90};
  Value m_Reactance{L"0", 90};
  int m_Shared = 0;
  AString m_Material;
  bool m_FailReading = false;
  // Mutable because WriteSolverData is const; that call only counts and never touches its target.
  mutable int m_SolverWrites = 0;
};

class CTestBoundaryMgr : public CBoundaryMgr {
public:
  explicit CTestBoundaryMgr(IGeometryManager* mgr) : CBoundaryMgr(mgr, 0) {
    SetTypeName(kPerfE, L"PerfE");
    SetTypeName(kImpedance, L"Impedance");
    SetTypeName(kWavePort, L"WavePort");
    SetTypeName(kLumpedPort, L"LumpedPort");
    SetTypeName(kRegionOnly, L"RegionOnly");
  }
  CBoundary* CreateBoundaryOfType(int type, CEntityIDList* list) override {
    // A named type such as kLumpedPort (4) gets test data here; 0, negative or unnamed types take
    // the base class's path.
    if (GetTypeName(type).empty() || type < 1) return CBoundaryMgr::CreateBoundaryOfType(type, list);
    return new CBoundary(new CTestBoundData(type), list);
  }
  void GetTypeWords(int type, AString& singular, AString& plural) const override {
    if (type == kWavePort || type == kLumpedPort) {
      singular = L"Port";
      plural = L"Ports";
    } else {
      CBoundaryMgr::GetTypeWords(type, singular, plural);
    }
  }
  // The two boundaries are ignored: every pair gets the same answer from the three switches below,
  // and both flags are filled in even when the result is false.
  bool GetOverlapRules(const CBoundary*, const CBoundary*, bool& isError, bool& secondTest) const override {
    isError = m_OverlapIsError;
    secondTest = m_SecondTest;
    return m_CheckPairs;
  }
  // Reports k_Read in both directions, whether or not the note was found.
  io::ReadError ExchangeProductSpecificData(io::CBlock& block, bool reading) override {
    if (!reading) {
      block << io::CBlock_named_value(L"Note", io::CBlock_value(m_ProductNote));
      return io::k_Read;
    }
    io::DoDataExchange(block, true, L"Note", m_ProductNote);
    return io::k_Read;
  }

  int GetDefaultType() const override { return m_DefaultType; }

  bool m_OverlapIsError = false;
  bool m_SecondTest = false;
  bool m_CheckPairs = true;
  AString m_ProductNote = L"kept";
  int m_DefaultType = kNoDefaultType;
};

class CTestSolverAssignable : public CSolverAssignable {
public:
  explicit CTestSolverAssignable(long type) : m_Type(type) {}
  long GetTypeID() const override { return m_Type; }
  bool IsPlacedLast() const override { return m_Type == kWavePort; }
  long m_Type;
};

// Knows PerfE, Impedance and WavePort; not LumpedPort.
class CTestSolverBoundaryMgr : public CSolverBoundaryMgr {
public:
  CTestSolverBoundaryMgr() {
    SetTypeName(kPerfE, L"PerfE");
    SetTypeName(kImpedance, L"Impedance");
    SetTypeName(kWavePort, L"WavePort");
  }
  // kLumpedPort and kRegionOnly end up in the base class, which lets tests exercise a type the
  // store can create but this manager does not know.
  CSolverAssignable* CreateSolverBoundary(long type) override {
    if (type == kPerfE || type == kImpedance || type == kWavePort) return new CTestSolverAssignable(type);
    return CSolverBoundaryMgr::CreateSolverBoundary(type);
  }
};

// Adds a boundary of the type under exactly `name`, assigned to `list`
// (adopted; null: nothing assigned).
inline CBoundary* AddNamed(CBoundaryMgr& store, int type, const AString& name, CEntityIDList* list = nullptr) {
  CBoundary* b = store.CreateBoundary(type, list, AString());
  // The name is set before AddBoundary, so the store receives the boundary already under its final
  // name. The null delta means the addition is not recorded in one.
  b->SetName(name);
  store.AddBoundary(b, nullptr);
  return b;
}

// The names in list order.
inline std::vector<std::string> BoundaryNames(const CBoundaryMgr& store) {
  std::vector<std::string> out;
  for (const CBoundary* b : store.GetBoundaries()) out.push_back(b->GetName().ToUtf8());
  return out;
}

// Commands of the tests: each edits the store through a list delta.
class CAddBoundaryCmd : public QuorraCommand {
public:
  CAddBoundaryCmd(IProject* p, CBoundaryMgr& store, int type, AString base)
      : QuorraCommand(p, nullptr), m_Store(store), m_Type(type), m_Base(std::move(base)) {}
  bool DoIt() override {
    CBoundary* b = m_Store.CreateBoundary(m_Type, nullptr, m_Base);
    // Leaves before a delta exists, so a type that cannot be created adds nothing to the store.
    if (!b) return false;
    auto delta = m_Store.CreateListDelta(true, true);
    m_Store.AddBoundary(b, delta.get());
    // Kept so that a test can look the boundary up after the command ran; it stays invalidID if
    // creation failed.
    m_AddedID = b->GetID();
    CBoundaryCmdInfo* info = CBoundaryMgr::GetBoundaryCmdInfo(this);
    info->SetInfoTypeFlags(1);
    info->SetInfoSubTypeFlags(0x10);
    info->AddNewElement(b->GetID());
    return AddDeltaState(std::move(delta));
  }
  // Held by reference, here and in the commands below, so the store must outlive the command.
  CBoundaryMgr& m_Store;
  int m_Type;
  AString m_Base;
  std::int32_t m_AddedID = id::invalidID;
};

class CRemoveBoundariesCmd : public QuorraCommand {
public:
  CRemoveBoundariesCmd(IProject* p, CBoundaryMgr& store, std::vector<std::int32_t> ids)
      : QuorraCommand(p, nullptr), m_Store(store), m_IDs(std::move(ids)) {}
  bool DoIt() override {
    // One delta collects all the removals, so they form a single change. Ids that are not found
    // are skipped without failing the command.
    auto delta = m_Store.CreateListDelta(true, true);
    for (std::int32_t id : m_IDs)
      if (CBoundary* b = m_Store.FindBoundary(id)) m_Store.RemoveBoundary(b, delta.get());
    return AddDeltaState(std::move(delta));
  }
  CBoundaryMgr& m_Store;
  std::vector<std::int32_t> m_IDs;
};

class CReprioritizeCmd : public QuorraCommand {
public:
  // Names from the highest priority to the lowest.
  CReprioritizeCmd(IProject* p, CBoundaryMgr& store, std::vector<AString> names)
      : QuorraCommand(p, nullptr), m_Store(store), m_Names(std::move(names)) {}
  bool DoIt() override {
    // Names that are not found are left out, so the order handed on can be shorter than m_Names.
    std::vector<CBoundary*> order;
    for (const AString& n : m_Names)
      if (CBoundary* b = m_Store.FindBoundaryByName(n)) order.push_back(b);
    auto delta = m_Store.CreateListDelta(true, false);
    m_Store.ReprioritizeBoundaries(order, delta.get());
    return AddDeltaState(std::move(delta));
  }
  CBoundaryMgr& m_Store;
  std::vector<AString> m_Names;
};

// Makes no list delta, unlike the other commands: a rename changes one boundary, so that object
// itself goes to undo.
class CRenameCmd : public QuorraCommand {
public:
  CRenameCmd(IProject* p, CBoundaryMgr& store, std::int32_t id, AString name)
      : QuorraCommand(p, nullptr), m_Store(store), m_ID(id), m_Name(std::move(name)) {}
  bool DoIt() override {
    CBoundary* b = m_Store.FindBoundary(m_ID);
    if (!b) return false;
    // Has to precede SetName, or undo would keep the new name.
    AddObjectToUndo(b);
    b->SetName(m_Name);
    return true;
  }
  CBoundaryMgr& m_Store;
  std::int32_t m_ID;
  AString m_Name;
};

}  // namespace bndtest
