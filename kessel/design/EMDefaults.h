// Design options of an EM product, kept in the desktop settings store under
// the product's key path (scope 0), and the per-call "Options" block of the
// design's Duplicate command.
//
//   EMDefaults opts(L"SampleProduct\\Options");
//   opts.SetDesktop(GetGlobalIDesktop());      // loads at once
//   if (opts.GetSaveBeforeSolving()) ...
//   opts.SetNumberOfProcessors(4);
//   opts.Save();
//
// Every value is stored as an integer (bools 0 or 1), the report-update mode
// as a text. A missing value reads as the current member, so a fresh store
// gives the defaults. Reading tests differ per value, as stored files rely on
// them: the paste, wizard and material-override flags are on only for exactly
// 1, the other flags for anything but 0.
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

class IDesktop;

class EMDefaults {
public:
  explicit EMDefaults(const AString& keyPath);
  virtual ~EMDefaults() = default;

  // Writes every value (see Save in the source for the order) and removes
  // the legacy paste key; nothing without a desktop.
  virtual void Save();
  // Reads every value; false (defaults kept) without a desktop.
  virtual bool Load();

  // Sets the desktop whose settings store holds the values (not owned) and
  // loads them at once.
  void SetDesktop(IDesktop* desktop);
  IDesktop* GetDesktop() const { return m_Desktop; }
  const AString& GetKeyPath() const { return m_KeyPath; }

  bool GetPasteAssignmentsWithGeometry() const { return m_PasteAssignmentsWithGeometry; }
  void SetPasteAssignmentsWithGeometry(bool v) { m_PasteAssignmentsWithGeometry = v; }
  bool GetSaveBeforeSolving() const { return m_SaveBeforeSolving; }
  void SetSaveBeforeSolving(bool v) { m_SaveBeforeSolving = v; }
  bool GetDeleteVariationsImmediately() const { return m_DeleteVariationsImmediately; }
  void SetDeleteVariationsImmediately(bool v) { m_DeleteVariationsImmediately = v; }
  bool GetSaveParavexFields() const { return m_SaveParavexFields; }
  void SetSaveParavexFields(bool v) { m_SaveParavexFields = v; }
  bool GetUseAlphaNumericMatrixSortOrder() const { return m_UseAlphaNumericMatrixSortOrder; }
  void SetUseAlphaNumericMatrixSortOrder(bool v) { m_UseAlphaNumericMatrixSortOrder = v; }
  int GetDefaultSolverPriority() const { return m_DefaultSolverPriority; }
  void SetDefaultSolverPriority(int v) { m_DefaultSolverPriority = v; }
  bool GetUseWizard() const { return m_UseWizard; }
  void SetUseWizard(bool v) { m_UseWizard = v; }
  int GetNumberOfProcessors() const { return m_NumberOfProcessors; }
  void SetNumberOfProcessors(int v) { m_NumberOfProcessors = v; }
  int GetNumberOfProcessorsDistributed() const { return m_NumberOfProcessorsDistributed; }
  void SetNumberOfProcessorsDistributed(int v) { m_NumberOfProcessorsDistributed = v; }
  bool GetAllowMaterialOverride() const { return m_AllowMaterialOverride; }
  void SetAllowMaterialOverride(bool v) { m_AllowMaterialOverride = v; }

  // Report-update modes: 0 "Automatically", 1 "Immediately", 2 "Never",
  // 3 "On Completion", 4 "After Each Variation".
  static constexpr int k_ReportUpdateOnCompletion = 3;
  static const std::vector<AString>& GetReportUpdateModeTexts();
  static AString GetDefaultReportUpdateModeText() { return GetReportUpdateModeTexts().front(); }
  // The index of the mode text stored under the product name (exact match),
  // 0 when none matches or there is no desktop.
  int GetReportUpdateMode(const AString& productName) const;

private:
  bool m_PasteAssignmentsWithGeometry = false;
  bool m_SaveBeforeSolving = true;
  bool m_DeleteVariationsImmediately = false;
  bool m_SaveParavexFields = false;
  bool m_UseAlphaNumericMatrixSortOrder = true;
  int m_DefaultSolverPriority = 0;
  bool m_UseWizard = true;
  int m_NumberOfProcessors = 1;
  int m_NumberOfProcessorsDistributed = 1;
  bool m_AllowMaterialOverride = false;
  AString m_KeyPath;
  IDesktop* m_Desktop = nullptr;
};

// The "Options" block that travels with the design's Duplicate command.
class CEMOptionsData : public io::CStreamio_block_object {
public:
  CEMOptionsData() = default;
  bool GetDuplicateAssignments() const { return m_DuplicateAssignments; }
  void SetDuplicateAssignments(bool v) { m_DuplicateAssignments = v; }

  AString GetBlockName() const { return AString(L"Options"); }
  AString GetItemName() const override { return GetBlockName(); }
  // "DuplicateAssignments"; reading falls back on the legacy
  // "DuplicateBoundaries" when it is missing. A non-zero result becomes the
  // status, which is answered.
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
  io::ReadError GetStatus() const { return m_Status; }

private:
  bool m_DuplicateAssignments = false;
  io::ReadError m_Status = io::k_Read;
};
