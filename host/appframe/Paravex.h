// Parametric studies (Paravex): a study varies design variables and solves
// each variation. The product keeps its own data with each study
// (IProdParvSetupData) and stores it in the study's block.
//
//   CParavexSetup study;
//   study.SetProdSetupData(design->CreateProdParvSetupData());
//   study.GetVariableNames().push_back(L"w");
//   if (!study.GetProdSetupData()->Validate(&study)) ...
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

class IParavexSetup;

class IProdParvSetupData {
public:
  virtual ~IProdParvSetupData() = default;
  // A copy of the same class (owned by the caller).
  virtual std::unique_ptr<IProdParvSetupData> Clone() const = 0;
  // Takes the settings of another object of the same product.
  virtual void CopyFrom(const IProdParvSetupData& other) = 0;
  // Whether the study may run with these settings.
  virtual bool Validate(const IParavexSetup* study) { return true; }
  // Whether a change from `before` to `after` needs the study's solutions
  // again; false by default.
  virtual bool NeedsResolve(const IParavexSetup* before, const IParavexSetup* after) const { return false; }
  // Reads (0 read, 2 missing, negative damaged) or writes (0 written, 1
  // failed) the product's keys in the study's block.
  virtual io::ReadError Exchange(io::CBlock& block, bool reading) = 0;
};

class IParavexSetup {
public:
  virtual ~IParavexSetup() = default;
  virtual const IProdParvSetupData* GetProdSetupData() const = 0;
  virtual IProdParvSetupData* GetProdSetupDataForEdit() = 0;
  // The study's variables: name to (varied, swept in the study) flags.
  virtual const std::map<AString, std::pair<bool, bool>>& GetVariableMap() const = 0;
  // The names of the variables the study lists.
  virtual const std::vector<AString>& GetVariableNameList() const = 0;
};

// The parametric module of a design (a design module that also implements
// this interface): the studies it would analyse.
class IParavex {
public:
  virtual ~IParavex() = default;
  // The names of the studies that "Analyze All" would run.
  virtual void GetListOfSetupsToAnalyze(std::vector<AString>& out) const = 0;

  // What a study ran: its solve setups (IDs) and, per variation solved, the
  // variation key and the real time it took [s].
  struct StudyRuns {
    AString name;
    std::vector<long> setupIDs;
    std::vector<std::pair<AString, std::int32_t>> variations;
  };
  // The studies in order; none by default.
  virtual void GetStudyRuns(std::vector<StudyRuns>& out) const {}
};

// The host's study.
class CParavexSetup : public IParavexSetup {
public:
  const IProdParvSetupData* GetProdSetupData() const override { return m_Data.get(); }
  IProdParvSetupData* GetProdSetupDataForEdit() override { return m_Data.get(); }
  void SetProdSetupData(std::unique_ptr<IProdParvSetupData> data) { m_Data = std::move(data); }
  const std::map<AString, std::pair<bool, bool>>& GetVariableMap() const override { return m_Variables; }
  std::map<AString, std::pair<bool, bool>>& GetVariableMap() { return m_Variables; }
  const std::vector<AString>& GetVariableNameList() const override { return m_Names; }
  std::vector<AString>& GetVariableNames() { return m_Names; }

private:
  std::unique_ptr<IProdParvSetupData> m_Data;
  std::map<AString, std::pair<bool, bool>> m_Variables;
  std::vector<AString> m_Names;
};
