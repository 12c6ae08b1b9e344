// CSolutionSweep: one sweep of a solve setup: the named set of points of one
// quantity (fixed at construction by a unit kind) at which the solver produces
// solutions. Four setup types describe the points:
//
//   LinearStep    start, stop, step: start + i * step, both ends included
//   SinglePoints  a list of values
//   LinearCount   start, stop, count: count points evenly spaced
//   LogScale      start, stop, samples per decade (base 10)
//
//   CMySweep s;                                        // a product's sweep
//   s.SetLinearStep(FloatValue(1e9, Units::kGigaHertz), FloatValue(1e10, Units::kGigaHertz),
//                   FloatValue(1e9, Units::kGigaHertz));    // 10 points
//   std::vector<FloatValue> points;
//   s.GetSweepValues(points);
//   if (!s.IsValid()) ...                              // messages posted (library 30000)
//
// Checks post catalogue messages of library 30000 through ReportError, with the
// setup's name and the sweep's name as arguments 0 and 1, to the application's
// message manager (nothing is posted before the library is initialised, but the
// results are the same).
//
// Stored form: "ID" (not in scripts), "IsEnabled", "SetupType" by name
// ("LinearStep", "SinglePoints", "LinearCount", "LogScale"), then the keys of
// that type only: "StartValue", "StopValue" (older files: "StartFreq",
// "StopFreq") and "StepSize", "Count" or "SamplesPerDecade"; or "ValueList"
// (older files: "FrequencyList"). Values keep their units ("1GHz").
//
// Bounds on what is stored: a linear step count is counted in double and
// saturates at the int range (CheckPoints compares the true count with
// GetMaxPointCount); a log scale with more points than
// GetMaxGeneratedPointCount makes none and keeps the count, which the checks
// report as too many points (121); a log scale whose start or stop is not
// above 0 makes none (count 0, reported as 119); a setup type outside the four
// reads as -1.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/plinth/Block.h"
#include "host/plinth/FloatValue.h"
#include "host/plinth/Id.h"
#include "host/plinth/NameServer.h"
#include "host/plinth/UndoableObject.h"
#include "host/plinth/Units.h"
#include "kessel/solvesetup/OutputVariableCache.h"
#include "plinthutils/NameIndexRuns.h"

class CSolveSetup;
class CSolverSweep;
class CSolutionSweepList;

enum SweepSetupType : int { LinearStep = 0, SinglePoints = 1, LinearCount = 2, LogScale = 3 };

// The value list of a sweep (single points, or the points of a log scale).
// It reads like a constant std::vector<FloatValue> (size, [], front, back,
// iteration, conversion to a vector) but keeps the SI numbers in one
// contiguous array and the units in another: the checks scan long lists of
// numbers, and a value with its unit is twice the memory of the number alone.
// The numbers and units given are kept exactly.
class SweepValueList {
public:
  using value_type = FloatValue;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = FloatValue;
  using const_reference = FloatValue;

  class const_iterator {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = FloatValue;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = FloatValue;

    const_iterator() = default;
    const_iterator(const SweepValueList* list, std::size_t i) : m_List(list), m_Index(i) {}
    FloatValue operator*() const { return (*m_List)[m_Index]; }
    FloatValue operator[](difference_type d) const { return (*m_List)[m_Index + static_cast<std::size_t>(d)]; }
    const_iterator& operator++() { ++m_Index; return *this; }
    const_iterator operator++(int) { const_iterator o = *this; ++m_Index; return o; }
    const_iterator& operator--() { --m_Index; return *this; }
    const_iterator operator--(int) { const_iterator o = *this; --m_Index; return o; }
    const_iterator& operator+=(difference_type d) { m_Index += static_cast<std::size_t>(d); return *this; }
    const_iterator& operator-=(difference_type d) { m_Index -= static_cast<std::size_t>(d); return *this; }
    friend const_iterator operator+(const_iterator it, difference_type d) { return it += d; }
    friend const_iterator operator+(difference_type d, const_iterator it) { return it += d; }
    friend const_iterator operator-(const_iterator it, difference_type d) { return it -= d; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.m_Index) - static_cast<difference_type>(b.m_Index);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_Index == b.m_Index; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_Index <=> b.m_Index; }

  private:
    const SweepValueList* m_List = nullptr;
    std::size_t m_Index = 0;
  };
  using iterator = const_iterator;

  SweepValueList() = default;
  explicit SweepValueList(const std::vector<FloatValue>& values) { Assign(values); }

  std::size_t size() const { return m_Numbers.size(); }
  bool empty() const { return m_Numbers.empty(); }
  FloatValue operator[](std::size_t i) const { return FloatValue(m_Numbers[i], m_Units[i]); }
  FloatValue front() const { return (*this)[0]; }
  FloatValue back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  // The SI numbers, in order.
  const std::vector<double>& GetNumbers() const { return m_Numbers; }
  std::vector<FloatValue> ToVector() const;
  operator std::vector<FloatValue>() const { return ToVector(); }

  void Assign(const std::vector<FloatValue>& values);
  void Clear() {
    m_Numbers.clear();
    m_Units.clear();
  }

  // Element by element, as FloatValue compares (numbers, agreeing unit kinds).
  friend bool operator==(const SweepValueList& a, const SweepValueList& b);
  friend bool operator==(const SweepValueList& a, const std::vector<FloatValue>& b);

private:
  std::vector<double> m_Numbers;
  std::vector<int> m_Units;
};

class CSolutionSweep : public MUndoableObject, public virtual io::CStreamio_block_object {
public:
  // `unitType`: the unit kind swept (Units::UnitType); start, stop and step
  // start as 1e9, 1e10 and 1e9 in that kind's default units.
  CSolutionSweep(int unitType, bool isFrequencyType);
  ~CSolutionSweep() override = default;

  // Undo restores through Assign, which is CopyFrom.
  bool AssignFrom(const MUndoableObject* other) override { return Assign(other); }
  virtual bool Assign(const MUndoableObject* other) { return CopyFrom(other); }
  // Takes the setup type, name, owning setup, enabled flag, the values of the
  // type (through its setter) and, when HasExpressionCache, the cache; not the
  // ID. A source of another class is reported ("theSweep") and changes nothing.
  virtual bool CopyFrom(const MUndoableObject* source);
  // A disabled sweep is valid; otherwise CheckSetupType and CheckPoints, then
  // the unit warnings (which do not make it invalid).
  virtual bool IsValid();
  virtual void FirstExtensionHook(void* data) {}
  virtual CSolveSetup* GetSolveSetup() const { return m_SolveSetup; }
  virtual void SetSolveSetup(CSolveSetup* setup) { m_SolveSetup = setup; }
  virtual void SecondExtensionHook(void* data) {}
  // Whether replacing this sweep by `edited` makes its solutions unusable.
  virtual bool RequiresResolve(CSolutionSweep* edited) = 0;
  // LinearStep, count 10, enabled, no samples per decade; values kept.
  virtual void SetDefaults();
  virtual bool CheckSetupType() { return true; }
  // The point checks (messages 119 to 126 and 129, 121 for too many points).
  virtual bool CheckPoints();
  virtual bool CheckStartValue(double start) = 0;
  // Message 126 when start is above stop.
  virtual bool CheckRange(double stop, double start);
  virtual int GetMaxPointCount() const { return 2147483647; }
  virtual double GetMinStartValue() const { return 0.0; }
  // Hands the definition to the solver's sweep in plain SI numbers.
  virtual void FillSolverSweep(CSolverSweep* target) const;
  virtual bool HasExpressionCache() const { return false; }

  // The block is named by the sweep.
  AString GetItemName() const override { return m_Name; }

  // The items of the sweep's stored block that it did not read (keys and
  // blocks a newer version wrote, a key given again), kept as they were
  // read; whoever stores the sweep writes them back after its keys
  // (CSweepSetup), so a save loses nothing the file held. Copies (Clone)
  // carry them; an edit (CopyFrom, Assign) leaves the sweep's own.
  const io::CBlock& GetItemsNotRead() const { return m_ItemsNotRead; }
  void SetItemsNotRead(io::CBlock items) { m_ItemsNotRead = std::move(items); }
  // After the sweep read `read`: adds to `written`, what it wrote right
  // after, the older keys it read in place of missing new ones ("StartFreq",
  // "StopFreq", "FrequencyList"), so that comparing the two finds every item
  // it read.
  void AddOlderKeysRead(const io::CBlock& read, io::CBlock& written) const;

  // The stored form (see the header). Answers 0, 2 for a missing key (the
  // member kept, the type's setter still run), or -1 for a damaged value or a
  // setup type outside the table (the setup type then stays as it was).
  io::ReadError DoDataExchange(io::CBlock& block, bool read) override;

  const AString& GetName() const { return m_Name; }
  void SetName(const AString& name) {
    m_Name = name;
    m_List.KeysChanged();
  }
  std::int32_t GetID() const { return m_ID; }
  void SetID(std::int32_t id) {
    m_ID = id;
    m_List.KeysChanged();
  }
  bool IsEnabled() const { return m_Enabled; }
  void SetEnabled(bool enabled) { m_Enabled = enabled; }
  bool IsFrequencyType() const { return m_IsFrequencyType; }
  int GetUnitType() const { return m_UnitType; }
  SweepSetupType GetSetupType() const { return m_SetupType; }
  // The type alone.
  void SetSetupType(SweepSetupType type) { m_SetupType = type; }
  FloatValue GetStartValue() const { return m_Start; }
  FloatValue GetStopValue() const { return m_Stop; }
  FloatValue GetStepSize() const { return m_Step; }
  int GetCount() const { return m_Count; }
  int GetSamplesPerDecade() const { return m_SamplesPerDecade; }
  const SweepValueList& GetValueList() const { return m_Values; }
  ExpressionCache& GetExpressionCache() { return m_ExpressionCache; }
  const ExpressionCache& GetExpressionCache() const { return m_ExpressionCache; }

  void SetLinearStep(const FloatValue& start, const FloatValue& stop, const FloatValue& step);
  // Start the first value (when any), stop the last (when two or more, else
  // the start), count the number of values.
  void SetSinglePoints(const std::vector<FloatValue>& values);
  void SetLinearCount(const FloatValue& start, const FloatValue& stop, int count);
  void SetLogScale(const FloatValue& start, const FloatValue& stop, int samplesPerDecade);

  // Points of a linear range by step (see CSolverSweep::GetLinearStepCount):
  // (0, 10, 3) is 4, (0, 10, 4) is 3 (half a step rounds down), step 0 gives 0.
  static int GetLinearStepCount(double start, double stop, double step);
  // The sweep's points: linear types append start + i * step as plain values
  // (full unit type 90); LogScale appends its points; SinglePoints replaces
  // `out` by the list. A linear or log count above GetMaxGeneratedPointCount
  // (which CheckPoints reports as too many points) appends nothing.
  void GetSweepValues(std::vector<FloatValue>& out) const;
  // The log-scale points of a range as copies of `start` holding each number,
  // near duplicates removed. None (and the assertion "nSize > 0") for a range
  // that gives none; none, silently, for more than GetMaxGeneratedPointCount.
  std::vector<FloatValue> MakeLogScaleValues(const FloatValue& start, const FloatValue& stop,
                                             int samplesPerDecade) const;
  // Removes every number equal (relative 1e-14, absolute 0) to one kept
  // earlier; the kept numbers keep their order.
  static void RemoveNearDuplicates(std::vector<double>& values);
  // The most points a log scale is made of: GetMaxPointCount, at most
  // CSolverSweep::k_MaxPointCount.
  int GetMaxGeneratedPointCount() const;

  // Posts a catalogue message: arguments 0 the owning setup's name, 1 the
  // sweep's name, then the `extra` texts.
  void ReportError(int severity, int library, int number, int helpId,
                   const std::vector<AString>* extra = nullptr) const;
  // Warnings 127 (a plain number below GetMinStartValue) and 128 (a unit of
  // another kind); answers whether it warned. The Edit Sweep dialog asks it
  // once more on OK, to stop the first OK that meets such values.
  bool WarnAboutValueUnits() const;

protected:
  CSolutionSweep(const CSolutionSweep&) = default;
  CSolutionSweep& operator=(const CSolutionSweep&) = default;
  // MakeLogScaleValues appending to `out`.
  void AppendLogScaleValues(const FloatValue& start, const FloatValue& stop, int samplesPerDecade,
                            std::vector<FloatValue>& out) const;

private:
  friend class CSolutionSweepList;
  // The list holding the sweep, told when the sweep's name or ID changes so
  // that its look-up index is rebuilt. A copy belongs to no list; assigning
  // over a listed sweep changes its keys.
  struct ListLink {
    CSolutionSweepList* list = nullptr;
    ListLink() = default;
    ListLink(const ListLink&) {}
    ListLink& operator=(const ListLink&) {
      KeysChanged();
      return *this;
    }
    void KeysChanged() const;
  };

  AString m_Name;
  std::int32_t m_ID = id::invalidID;
  ListLink m_List;
  CSolveSetup* m_SolveSetup = nullptr;
  bool m_Enabled = true;
  bool m_IsFrequencyType = false;
  ExpressionCache m_ExpressionCache;
  int m_UnitType = Units::kFrequency;
  SweepValueList m_Values;
  SweepSetupType m_SetupType = LinearStep;
  FloatValue m_Start;
  FloatValue m_Stop;
  FloatValue m_Step;
  int m_Count = 10;
  int m_SamplesPerDecade = 0;
  io::CBlock m_ItemsNotRead;
};

// The sweeps of a setup, owned, in order, and a name server over their names
// (a pasted sweep asks it for a unique name).
class CSolutionSweepList : public QuorraNameServer {
public:
  CSolutionSweepList() = default;
  CSolutionSweepList(const CSolutionSweepList&) = delete;
  CSolutionSweepList& operator=(const CSolutionSweepList&) = delete;

  // The sweeps' names, in order.
  void GetBoundaryNames(std::list<AString>& names) const override;

  // Appends a sweep (null is refused); answers the sweep kept. A sweep
  // without an ID, or with one another sweep of the list has, gets a new ID
  // that no sweep of the list has: above every ID the list has held, or,
  // once an ID at the top of the range is held, the lowest free one above 0;
  // a sweep with a name another sweep has (ASCII case folded) gets a unique
  // name, and a warning says so.
  CSolutionSweep* AddSweep(std::unique_ptr<CSolutionSweep> sweep);
  // The same at a position (the end when `index` is past it).
  CSolutionSweep* InsertSweep(std::unique_ptr<CSolutionSweep> sweep, size_t index);
  // Takes a sweep out by name (ASCII case folded); null when there is none.
  std::unique_ptr<CSolutionSweep> RemoveSweep(const AString& name);
  // Takes that sweep object out; null when the list does not hold it.
  // `index` (may be null) gets the position it had.
  std::unique_ptr<CSolutionSweep> TakeSweep(const CSolutionSweep* sweep, size_t* index = nullptr);
  CSolutionSweep* FindSweep(const AString& name) const;
  CSolutionSweep* FindSweepByID(std::int32_t id) const;
  // The position of a sweep object, or -1.
  long IndexOf(const CSolutionSweep* sweep) const;
  size_t GetCount() const { return m_Sweeps.size(); }
  // Null when out of range.
  CSolutionSweep* GetSweep(size_t index) const { return index < m_Sweeps.size() ? m_Sweeps[index].get() : nullptr; }

protected:
  // Unique names without listing and sorting every name: the index answers
  // whether a name is used and the first free index of a stem.
  bool LookUpName(const AString& name, bool& used) const override;
  long long GetFirstIndexToTry(const AString& stem) const override;

private:
  friend struct CSolutionSweep::ListLink;
  // Name (ASCII case folded) and ID look-ups without a walk, so that reading
  // or building a setup of many sweeps stays linear. Each key maps to its
  // first holder in list order. Adding and taking keep it; a change of a
  // listed sweep's name or ID, or taking a sweep whose key another holds,
  // has it made again on the next look-up.
  static std::wstring NameKey(const AString& name) { return name.Lower().str(); }
  void MarkIndexStale() const { m_IndexStale = true; }
  void EnsureIndex() const;
  void Release(CSolutionSweep* sweep);
  // An ID no sweep of the list has (never id::invalidID).
  std::int32_t FreeID() const;

  std::vector<std::unique_ptr<CSolutionSweep>> m_Sweeps;
  std::int32_t m_NextID = 1;
  mutable std::unordered_map<std::wstring, CSolutionSweep*> m_ByName;
  mutable std::unordered_map<std::int32_t, CSolutionSweep*> m_ByID;
  // The indices taken after each stem, for a unique name's first try.
  mutable NameIndexRuns m_Stems;
  mutable bool m_IndexStale = false;
  // Whether some key had two holders when the index was made.
  mutable bool m_SharedKeys = false;
};

inline void CSolutionSweep::ListLink::KeysChanged() const {
  if (list) list->MarkIndexStale();
}
