// CFrequencySweepDlg: the modal "Edit Sweep" dialog (template 18078) in which
// a user edits one frequency sweep: name, enabled flag, sweep type, setup
// type with start, stop, step, count, samples or single points, save-fields
// settings, interpolation limits and DC extrapolation; and stores the sweep
// as the user's default sweep or loads it back.
//
// The dialog writes into the sweep it is given (the Enabled check box at
// once; Display, Set Defaults and Use Defaults the dialog's values; OK
// everything). Callers that need Cancel to change nothing pass a working copy
// and keep it only on OK, as the sample product does:
//
//   auto copy = sweep->Clone();                      // a CFrequencySweep
//   CFrequencySweepDlg dlg(static_cast<CFrequencySweep*>(copy.get()), instance, L"Sweeps", nullptr);
//   if (dlg.DoModal() == IDOK)
//     design->ExecCommand(std::make_unique<CMyEditSweepCmd>(instance, module, sweep, copy.release()));
//
// The point list (Part of the same class): for SinglePoints the grid (5128)
// holds the sweep's own points, edited with Insert, Change and Delete; for the
// other setup types "Display >>" shows the points the sweep will have.
//
// Product dialogs derive from it: the protected virtual hooks (sweep and
// setup types offered, name check, enabling rules, time-domain, advanced
// options and expression cache buttons) are theirs to override.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "host/mfc/Dialog.h"
#include "host/mfc/QuorraGrid.h"
#include "host/plinth/AString.h"
#include "host/plinth/FloatValue.h"

class CFrequencySweep;
class CPropEditHandler;
class IDesignInstance;
class QuorraMessage;

// One point of the dialog's list: its text with unit ("1.5GHz") and whether
// fields are saved there.
struct FrequencyListEntry {
  FrequencyListEntry(const AString& frequency, int saveFields) : m_Frequency(frequency), m_SaveFields(saveFields) {}
  AString m_Frequency;
  int m_SaveFields = 0;
};

class CFrequencySweepDlg : public CDialog {
public:
  static constexpr unsigned IDD = 18078;

  // `sweep` is edited in place (not owned); `registryPath` is where the
  // user's default sweep is kept (CFrequencySweepDefaults).
  CFrequencySweepDlg(CFrequencySweep* sweep, IDesignInstance* instance, const AString& registryPath, CWnd* parent);
  ~CFrequencySweepDlg() override;

  int OnInitDialog() override;
  // Closes with OK only when CopyFromDialog accepts.
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Writes the dialog into the sweep and checks it; true when the dialog may
  // close. Every refusal leaves the dialog open.
  bool CopyFromDialog();
  // Data exchange in the given direction (1: controls to members), then the
  // grid and the point list; 0 when the exchange failed.
  int UpdateAllData(int save);

  // ---- the point list (public for tests and benchmarks of the list)
  const std::list<FrequencyListEntry>& GetFreqList() const { return m_FreqList; }
  bool IsListMode() const { return m_ListMode; }
  CQuorraGrid& GetGrid() { return m_Grid; }
  void SetControlsForListSel();
  void InsertFreqInList(const AString& frequency, int saveFields);
  bool IsFreqAlreadyInList(const FloatValue& frequency);
  void UpdateFreqList(int save);
  void ClearFreqList();
  // The sweep type (0 Discrete, 1 Interpolating, 2 Fast) and setup type
  // (0 LinearStep, 1 SinglePoints, 2 LinearCount, 3 LogScale) in the lists.
  int GetCurSweepType();
  int GetCurSweepSetupType();

protected:
  // ---- hooks for product dialogs
  virtual void GetSweepTypes(std::vector<AString>& types);
  virtual void GetSweepSetupTypes(int sweepType, std::vector<AString>& types);
  virtual bool IsSweepNameValid(const AString& name) { return true; }
  virtual void SetControlsForSetupType();
  virtual void OnTimeDomainCalculate() {}
  virtual void SetupAdvancedOptions() {}
  virtual void SupportsExpressionCache(int& show, int& enable) {
    show = 0;
    enable = 0;
  }
  virtual void OnEditExpressionCache() {}
  virtual void EnableControls();

  // ---- accessors for product dialogs
  CFrequencySweep* GetSweep() const { return m_Sweep; }
  IDesignInstance* GetDesignInstance() const { return m_Instance; }
  CPropEditHandler* GetStartHandler() const { return m_Start.get(); }
  CPropEditHandler* GetStopHandler() const { return m_Stop.get(); }
  CPropEditHandler* GetStepHandler() const { return m_Step.get(); }
  CPropEditHandler* GetSingleHandler() const { return m_Single.get(); }
  CPropEditHandler* GetMinFreqHandler() const { return m_MinFreq.get(); }
  int GetSweepType() const { return m_CurSweepType; }
  void SetSetupType(int type) { m_CurSetupType = type; }

  void AddSweepTypes();
  void AddSweepSetupTypes();
  // Transfers between the dialog and the sweep (true: to the sweep). The
  // ones to the sweep answer false, the sweep unchanged, when a value edit
  // holds a text that is not a frequency.
  bool TransferSweepTypeData(bool toSweep);
  bool TransferSetupTypeData(bool toSweep);
  bool TransferLinearStepData(bool toSweep);
  bool TransferLinearCountData(bool toSweep);
  bool TransferLogScaleData(bool toSweep);
  bool TransferSinglePointsData(bool toSweep);
  void EraseFreqsFromList(long count, const long* rows);
  void ChangeSaveFieldsInFreqList(long row, int saveFields);
  void SetFreqsForLinearStep();
  void SetFreqsForLinearCount();
  void SetFreqsForLogScale();
  void UpdateSweepUI(bool refresh);

  // ---- handlers
  void OnSweepType();
  void OnSelchangeSetupType();
  void OnToggleSweepEnable();
  void OnChangeSweepSetup();
  void OnFSweepStartCtrls();
  void OnFSweepStopCtrls();
  void OnFSweepStepCtrls();
  void OnMinFreqCtrls();
  void OnFSweepSingleCtrls();
  void OnChangeSingleFreq() { SetControlsForListSel(); }
  void OnSweepInsertButton();
  void OnSweepUpdateButton() { UpdateSweepUI(true); }
  void OnSweepDeleteButton();
  void OnSweepDisplayButton();
  void OnExtrapolateCheck();
  void OnFwsCalculate() { OnTimeDomainCalculate(); }
  void OnAdvancedOptions() { SetupAdvancedOptions(); }
  void OnExprCache();
  void OnSetDefaults();
  void OnUseDefaults();
  void OnFreqListSelectionHasChanged(long, long) { SetControlsForListSel(); }
  void OnCellHasChangedFreqList(long, long);
  void OnDeleteKeyPressed(long, long) { OnSweepDeleteButton(); }

private:
  void InitializeHandlers();
  void ShowControl(int id, bool show);
  void EnableControl(int id, bool enable);
  // The handler's value as a frequency; false for a text that is not one.
  bool ReadFrequency(const CPropEditHandler* handler, FloatValue& out) const;
  void ShowFrequency(CPropEditHandler* handler, const FloatValue& value);
  // The single edit's frequency as text with unit; false when unreadable.
  bool ReadSingleText(AString& text, FloatValue& value) const;
  void ShowPostedMessages();
  void RefuseUnreadableValue();

  CFrequencySweep* m_Sweep;
  IDesignInstance* m_Instance;
  AString m_RegistryPath;
  std::unique_ptr<CPropEditHandler> m_Start, m_Stop, m_Step, m_Single, m_MinFreq;

  int m_Enabled = 1;
  int m_SaveFields = 0;
  int m_GenerateFields = 0;
  long m_Count = 0;
  int m_Extrapolate = 0;
  long m_MaxSolutions = 0;
  double m_ErrorTolerance = 0.0;
  int m_Samples = 1;
  int m_CurSweepType = -1;
  int m_CurSetupType = -1;
  bool m_ListMode = false;
  bool m_FinishWarningPending = true;
  bool m_UnitWarningPending = true;
  std::list<FrequencyListEntry> m_FreqList;
  // The listed frequencies [SI] by grid row, for the duplicate test that runs
  // on every keystroke (NaN: not a number); rebuilt when the rows change.
  std::vector<double> m_ListedNumbers;
  bool m_ListedNumbersValid = false;
  // The same by m_FreqList entry, kept through inserts and erases (and
  // handed to the rows when they are refilled from the list).
  std::vector<double> m_ListNumbers;
  bool m_ListNumbersValid = false;

  CQuorraGrid m_Grid;
  CComboBox m_SweepTypeList;
  CComboBox m_SetupTypeList;
};
