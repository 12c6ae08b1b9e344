// CAdaptiveConvergenceDialog: the modal "Adaptive Convergence" dialog
// (template 18122) for one expression of a setup's expression cache: whether
// it takes part in the adaptive convergence test, and the limit between two
// passes, absolute ("Maximum Delta:", a value with a unit) or relative
// ("Maximum Percent Delta: ").
//
//   CAdaptiveConvergenceDialog dlg(nullptr);
//   dlg.m_UseForConvergence = item.mIsConvergence ? 1 : 0;
//   dlg.m_Relative = item.mUseRelativeConvergence;
//   dlg.m_PercentDelta = item.mMaxConvergenceDelta;
//   dlg.m_DeltaValue = item.mMaxConvergeValue;
//   dlg.m_Project = instance->GetIProject();
//   dlg.m_Instance = instance;
//   if (dlg.DoModal() == IDOK) ...copy the four members back...
//
// A delta value without a unit (unit kind 15) is edited as a plain number and
// the unit list is hidden.
#pragma once

#include <memory>

#include "host/mfc/Dialog.h"
#include "host/plinth/Value.h"

class CPropEditHandler;
class IDesignInstance;
class IProject;

class CAdaptiveConvergenceDialog : public CDialog {
public:
  static constexpr unsigned IDD = 18122;

  explicit CAdaptiveConvergenceDialog(CWnd* parent);
  ~CAdaptiveConvergenceDialog() override;

  int OnInitDialog() override;
  // Controls to members (stays open on a refused value); the delta value
  // from the unit handler, or the plain number; then closes.
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Filled by the caller before, read after.
  int m_UseForConvergence = 0;
  int m_Relative = 0;
  double m_PercentDelta = 0.0;
  Value m_DeltaValue{Units::kNoUnits};
  IProject* m_Project = nullptr;
  IDesignInstance* m_Instance = nullptr;

private:
  void EnableByRules();
  void OnConvergenceOption();
  void OnDeltaCtrls();

  double m_PlainDelta = 0.0;
  std::unique_ptr<CPropEditHandler> m_Units;
};
