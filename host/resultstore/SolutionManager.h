// The design's solution manager: the named solutions of a design (one per
// solve setup and sweep), their variations, and the "SolutionManager"
// sub-block of the design block that stores them.
//
//   BaseSolutionManager mgr;
//   long id = mgr.AddSolution(L"Setup1 : LastAdaptive", 26);
//   mgr.AddVariation(id, L"w='2mm'");
//   io::CBlock b(L"SolutionManager");
//   if (mgr.WriteModule(b, kReadMethodProject)) design << b;   // false: nothing to store
//   BaseSolutionManager back;
//   io::ReadError r = back.ReadModule(b, BaseSolutionManager::CanRecoverSolutions(), kReadMethodProject);
//
// Solution IDs are unique within one manager and never reused.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "host/appframe/DataExchangeContext.h"
#include "host/plinth/AString.h"
class QuorraCommand;
class SolutionSweepData;
#include "host/plinth/Block.h"

class ISolution {
public:
  virtual ~ISolution() = default;
  virtual AString GetName() const = 0;
  virtual long GetID() const = 0;
  // The id of the solve setup the solution belongs to (-1: none).
  virtual long GetSetupID() const { return -1; }
  // A named part of the solution ("Freq" sweep points, field quantities...),
  // or null.
  virtual const ISolution* GetSubItem(const AString& name) const { return nullptr; }
};

// A set of solution points chosen for a report.
class ISolutionPointSet {
public:
  virtual ~ISolutionPointSet() = default;
  // The IDs of the solutions the set draws on.
  virtual void GetSolutionIDs(std::vector<long>& ids) const = 0;
};

// One solution a simulation setup holds: which variation it was solved for,
// and the (solution id, second id) pair that names it in a solution key.
class ISetupSolution {
public:
  virtual ~ISetupSolution() = default;
  // Whether the solution is of `variation` (`solutionID` -1: any solution).
  virtual bool MatchesVariation(const AString& variation, long solutionID) const = 0;
  virtual long GetKeySolutionID() const = 0;
  virtual long GetKeySubID() const = 0;
};

// A solve setup as the solution side knows it: a name and an id.
class ISimulationSetup {
public:
  virtual ~ISimulationSetup() = default;
  virtual AString GetName() const = 0;
  virtual long GetID() const = 0;
  // The id that solution keys carry for the setup.
  virtual long GetSetupID() const { return GetID(); }
  // The second key id of the setup's default solution (-1: none).
  virtual long GetDefaultSubID() const { return -1; }
  // The setup's solutions, oldest first; an entry may be null (an empty slot).
  virtual void GetSolutions(std::vector<const ISetupSolution*>& out) const {}
};

// A report of the older kind that a project kept beside its solutions rather
// than with its design instances: its name and report type.
struct OldReportItem {
  AString name;
  unsigned type = 0;
  friend bool operator==(const OldReportItem&, const OldReportItem&) = default;
};

class ISolutionMgr {
public:
  virtual ~ISolutionMgr() = default;
  // The simulation setup of that name (exact), or null; the two further
  // arguments (a variation and a parametric context) may be null.
  virtual const ISimulationSetup* FindSimulationSetup(const AString& name, const void* variation = nullptr,
                                                      const void* context = nullptr) const {
    return nullptr;
  }
  // The solution of that name, or null (further arguments as above).
  virtual const ISolution* FindSolution(const AString& name, const void* variation = nullptr,
                                        const void* context = nullptr) const {
    return GetSolution(name);
  }
  // Every solution, in the order they were added.
  virtual void GetSolutions(std::vector<const ISolution*>& out) const = 0;
  // The simulation setups, in the order they were registered.
  virtual void GetSimulationSetups(std::vector<const ISimulationSetup*>& out) const {}
  virtual const ISolution* GetSolution(const AString& name) const = 0;
  virtual const ISolution* GetSolutionByID(long id) const = 0;
  // True when a solution of that ID exists.
  virtual bool IsSolutionIDValid(long id) const = 0;
  // The solutions of a category (the host's solution kinds: 26 for solutions
  // that reports can be made from), in order.
  virtual void GetSolutionList(int category, std::vector<const ISolution*>& out) const = 0;
  // A point set is valid when every solution it draws on exists.
  virtual bool IsSolutionPointSetValid(const ISolutionPointSet* set) const = 0;
  virtual void InitSolutionFileManager() = 0;
  // Whether reports of the older kind (kept in the results folder) are read.
  virtual bool AreOldReportStructuresSupported() const = 0;
  // Appends the reports of the older kind the manager holds, in order; a
  // design instance that reads takes them as its reports.
  virtual void GetOldReportItems(std::vector<OldReportItem>& items) const {}
  // Whether any solution data is held.
  virtual bool HasSolutionData() const { return false; }
  // Fills `setups` with the simulation setups (the first flag: only those
  // with a solution; the second: include the ones of linked designs) and
  // answers their count.
  virtual int GetSimulationSetups(std::vector<const ISimulationSetup*>& setups, bool solvedOnly,
                                  bool withLinked) const {
    return 0;
  }
};

// One stored variation of one solution: what a deletion of solution data names.
class BaseSolutionVariation {
public:
  BaseSolutionVariation(long solutionID, const AString& variationKey)
      : m_SolutionID(solutionID), m_Variation(variationKey) {}
  virtual ~BaseSolutionVariation() = default;
  long GetSolutionID() const { return m_SolutionID; }
  const AString& GetVariationKey() const { return m_Variation; }
  friend bool operator==(const BaseSolutionVariation& a, const BaseSolutionVariation& b) {
    return a.m_SolutionID == b.m_SolutionID && a.m_Variation == b.m_Variation;
  }

private:
  long m_SolutionID;
  AString m_Variation;
};

class BaseSolutionManager : public ISolutionMgr {
public:
  struct Solution : ISolution {
    AString name;
    long id = -1;
    int category = 0;
    long setupID = -1;
    std::vector<AString> variations;
    // What reports read of the solution (not stored; shared by copies).
    std::shared_ptr<const SolutionSweepData> sweepData;
    AString GetName() const override { return name; }
    long GetID() const override { return id; }
    long GetSetupID() const override { return setupID; }
  };
  struct SimulationSetup : ISimulationSetup {
    AString name;
    long id = -1;
    AString GetName() const override { return name; }
    long GetID() const override { return id; }
  };

  BaseSolutionManager() = default;
  BaseSolutionManager(const BaseSolutionManager&) = default;
  BaseSolutionManager& operator=(const BaseSolutionManager&) = default;
  ~BaseSolutionManager() override = default;
  // A deep copy of the same class.
  virtual std::unique_ptr<BaseSolutionManager> Clone() const { return std::make_unique<BaseSolutionManager>(*this); }

  // Adds a solution; answers its new ID (-1 for an empty or taken name).
  long AddSolution(const AString& name, int category, long setupID = -1);
  bool RemoveSolution(long id);
  // The setups that analyses can name (the setup module registers them; not
  // stored). A name registered again takes the new id.
  void AddSimulationSetup(const AString& name, long setupID);
  bool RemoveSimulationSetup(const AString& name);
  const ISimulationSetup* FindSimulationSetup(const AString& name, const void* variation = nullptr,
                                              const void* context = nullptr) const override;
  // The solution of a setup by its own name: the part of the solution's name
  // after "<setup name>:" (blanks around the colon ignored), or the whole
  // name; null when the setup has no such solution.
  const ISolution* FindSolutionOfSetup(const ISimulationSetup* setup, const AString& name) const;
  // The solutions in order; with `solvedOnly` only those with a stored variation.
  void GetValidSolutions(std::vector<const ISolution*>& out, bool solvedOnly) const;
  // The solution's variation keys in order; false when there is no such solution.
  bool GetVariationKeys(long id, std::vector<AString>& out) const;
  // False when the solution or the variation is not there.
  bool RemoveVariation(long id, const AString& variationKey);
  // The registered setups, in the order they were first registered.
  void GetSimulationSetups(std::vector<const ISimulationSetup*>& out) const override;
  // The registered setup of that id, or null.
  const ISimulationSetup* FindSimulationSetupByID(long setupID) const;
  // The entry (solution id) the manager keeps for a setup's runs: its first
  // solution of that setup, or -1.
  long FindSetupEntry(long setupID) const;
  // The entry of the user interface's mesh runs (-1 until set).
  long GetUIMeshEntryID() const { return m_UIMeshEntryID; }
  void SetUIMeshEntryID(long id) { m_UIMeshEntryID = id; }
  // False when there is no such solution; a variation already listed is kept once.
  bool AddVariation(long id, const AString& variationKey);
  const Solution* FindSolution(long id) const;
  // The sweep data of a solution (its report types, contexts, quantities and
  // sweeps), or null; setting it is false when there is no such solution.
  bool SetSweepData(long id, std::shared_ptr<const SolutionSweepData> data);
  const SolutionSweepData* GetSweepData(long id) const;
  // Reports read the solutions by report type. The report types of all
  // solutions' sweep data, (name, number) in order of first appearance:
  void GetReportTypes(std::vector<std::pair<AString, unsigned>>& out) const;
  // The number of the report type of that name (exact); false for none.
  bool GetReportTypeNumber(const AString& name, unsigned& type) const;
  // Appends the solutions whose sweep data has the report type, in order
  // (`flag` 1: every one; 0: only those with a stored variation).
  void GetSolutionsOfReportType(unsigned type, int flag, std::vector<const ISolution*>& out) const;
  // Appends a solution's contexts of a report type (name, id), in order;
  // false when the solution or its type is not there.
  bool GetContextsOfReportType(long id, unsigned type, std::vector<std::pair<AString, long>>& out) const;
  size_t GetNumSolutions() const { return m_Solutions.size(); }

  void GetSolutions(std::vector<const ISolution*>& out) const override;
  const ISolution* GetSolution(const AString& name) const override;
  const ISolution* GetSolutionByID(long id) const override { return FindSolution(id); }
  bool IsSolutionIDValid(long id) const override { return FindSolution(id) != nullptr; }
  void GetSolutionList(int category, std::vector<const ISolution*>& out) const override;
  bool IsSolutionPointSetValid(const ISolutionPointSet* set) const override;
  void InitSolutionFileManager() override { ++m_FileManagerInits; }
  int GetFileManagerInitCount() const { return m_FileManagerInits; }
  bool AreOldReportStructuresSupported() const override { return m_OldReports; }
  void SetOldReportStructuresSupported(bool s) { m_OldReports = s; }
  void GetOldReportItems(std::vector<OldReportItem>& items) const override {
    items.insert(items.end(), m_OldReportItems.begin(), m_OldReportItems.end());
  }
  // Keeps an older report (in memory only: once an instance has read, the
  // report is the instance's and is stored with it).
  void AddOldReportItem(const OldReportItem& item) { m_OldReportItems.push_back(item); }
  // Brings the output variables of the older reports up to date after a
  // command; counted here.
  virtual void UpdateOutputVariables(QuorraCommand* cmd) { ++m_OutputVariableUpdates; }
  int GetOutputVariableUpdateCount() const { return m_OutputVariableUpdates; }
  bool HasSolutionData() const override { return !m_Solutions.empty(); }
  // The registered setups in order (with `solvedOnly`, those with a solution).
  int GetSimulationSetups(std::vector<const ISimulationSetup*>& setups, bool solvedOnly,
                          bool withLinked) const override {
    int n = 0;
    for (const SimulationSetup& s : m_Setups) {
      if (solvedOnly && FindSetupEntry(s.id) < 0) continue;
      setups.push_back(&s);
      ++n;
    }
    return n;
  }

  // Writes the solutions into `block` (the "SolutionManager" sub-block);
  // false when there is nothing to store: the manager never had a solution
  // (the caller then leaves the sub-block out). May throw std::bad_alloc.
  virtual bool WriteModule(io::CBlock& block, ReadMethod method) const;
  // Reads the solutions of the sub-block, replacing the current ones:
  // 0 read; 1 read with damaged solutions left out (only with `recover`);
  // -1 damaged, nothing changed.
  virtual io::ReadError ReadModule(const io::CBlock& block, bool recover, ReadMethod method);

  // Whether a read may leave out damaged solutions and keep the others
  // (false unless set): a process-wide setting of the host.
  static bool CanRecoverSolutions();
  static void SetCanRecoverSolutions(bool recover);

  friend bool operator==(const BaseSolutionManager& a, const BaseSolutionManager& b);

private:
  std::vector<Solution> m_Solutions;
  std::vector<SimulationSetup> m_Setups;
  long m_UIMeshEntryID = -1;
  long m_NextID = 1;
  int m_FileManagerInits = 0;
  bool m_OldReports = false;
  std::vector<OldReportItem> m_OldReportItems;
  int m_OutputVariableUpdates = 0;
};
