// CFrequencySweep: the sweep of a frequency-domain solve setup. Besides the
// points (CSolutionSweep) it says how they are solved: each on its own
// (Discrete), a few with the rest interpolated (Interpolating) or the whole
// band by a fast method (Fast); whether fields are saved (per point for single
// points); the interpolation limits; and extrapolation down to DC with a
// lowest frequency that is really solved.
//
//   CFrequencySweep s;                     // defaults: Discrete, 1GHz to 10GHz by 1GHz
//   s.SetName(L"Sweep1");
//   s.SetSolveSetup(&setup);
//   s.SetSweepType(Interpolating);
//   s.SetLinearCount(FloatValue(5e8, Units::kMegaHertz), FloatValue(2e9, Units::kGigaHertz), 101,
//                    false, false);
//   bool ok = s.IsValid() && s.CheckInterpolation(true);
//
// Stored keys after the base's: "Type" ("Discrete", "Interpolating",
// "Fast"); "SaveFieldsList" (single points) or "SaveFields"; the four
// "Interp..." keys (Interpolating) or "GenerateFieldsForAllFreqs" (Fast);
// "ExtrapToDC" and, with it, "MinSolvedFreq".
//
// Points: at most 10000 (GetMaxPointCount); the start at least 100 kHz, or 0
// with DC extrapolation.
#pragma once

#include <memory>
#include <vector>

#include "kessel/solvesetup/SolutionSweep.h"

enum FrequencySweepType : int { Discrete = 0, Interpolating = 1, Fast = 2 };

class CFrequencySweep : public CSolutionSweep {
public:
  // A frequency sweep with SetDefaults applied.
  CFrequencySweep();
  ~CFrequencySweep() override = default;

  std::unique_ptr<MUndoableObject> Clone() const override;
  // The sweep type first, then CSolutionSweep::CopyFrom, then the frequency
  // settings (the save-fields list for single points). A source of another
  // class is reported ("theSweep") and changes nothing.
  bool CopyFrom(const MUndoableObject* source) override;
  // CSolutionSweep::IsValid, then CheckExtraSettings, CheckSetupType,
  // CheckPoints, CheckSaveFields and CheckDCExtrapolation (each always, so the
  // first two checks post their messages twice), then FinishValidation, whose
  // answer does not count.
  bool IsValid() override;
  void SetSolveSetup(CSolveSetup* setup) override { CSolutionSweep::SetSolveSetup(setup); }
  void SecondExtensionHook(void* data) override {}
  // True when the types differ or, for a Fast sweep, the minimum solved
  // frequency, start or stop differ (exactly). `edited` must be a frequency
  // sweep ("sweep != 0" otherwise, and false).
  bool RequiresResolve(CSolutionSweep* edited) override;
  // CSolutionSweep::SetDefaults, the member defaults, then 1GHz to 10GHz by
  // 1GHz without saved fields.
  void SetDefaults() override;
  // Single points need a Discrete sweep (118).
  bool CheckSetupType() override;
  // With DC extrapolation the start must be 0 (112); without it at least
  // GetMinStartValue (113, with that value formatted "%.15G").
  bool CheckStartValue(double start) override;
  int GetMaxPointCount() const override { return 10000; }
  double GetMinStartValue() const override { return 100000.0; }
  io::ReadError DoDataExchange(io::CBlock& block, bool read) override;

  virtual void SetSweepType(FrequencySweepType type) { m_Type = type; }
  virtual bool CheckExtraSettings() { return true; }
  // For Interpolating and Fast sweeps: tolerance above 0 (109), more than 3
  // solutions (110), subranges at least 1 and solutions at least 2 * subranges
  // + 1 (151), with `checkCount` fewer solutions than points unless Fast
  // (111), start and stop different (184). Every check runs.
  virtual bool CheckInterpolation(bool checkCount);
  // An interpolating sweep cannot save fields (114).
  virtual bool CheckSaveFields();
  // With DC extrapolation: not Discrete (115, and nothing more), and the stop
  // at least 1000 Hz away from the minimum solved frequency (116).
  virtual bool CheckDCExtrapolation();
  virtual bool FinishValidation() { return false; }
  virtual void OnInterpolatingSelected() {}

  FrequencySweepType GetSweepType() const { return m_Type; }
  bool GetSaveFields() const { return m_SaveFields; }
  void SetSaveFields(bool save) { m_SaveFields = save; }
  bool GetGenerateFieldsForAllFreqs() const { return m_GenerateFieldsForAllFreqs; }
  void SetGenerateFieldsForAllFreqs(bool g) { m_GenerateFieldsForAllFreqs = g; }
  double GetInterpTolerance() const { return m_InterpTolerance; }
  void SetInterpTolerance(double t) { m_InterpTolerance = t; }
  int GetInterpMaxSolns() const { return m_InterpMaxSolns; }
  void SetInterpMaxSolns(int n) { m_InterpMaxSolns = n; }
  int GetInterpMinSolns() const { return m_InterpMinSolns; }
  void SetInterpMinSolns(int n) { m_InterpMinSolns = n; }
  int GetInterpMinSubranges() const { return m_InterpMinSubranges; }
  void SetInterpMinSubranges(int n) { m_InterpMinSubranges = n; }
  FloatValue GetMinSolvedFreq() const { return m_MinSolvedFreq; }
  void SetMinSolvedFreq(const FloatValue& f) { m_MinSolvedFreq = f; }
  bool GetExtrapToDC() const { return m_ExtrapToDC; }
  void SetExtrapToDC(bool e) { m_ExtrapToDC = e; }

  using CSolutionSweep::SetLinearCount;
  using CSolutionSweep::SetLinearStep;
  using CSolutionSweep::SetLogScale;
  using CSolutionSweep::SetSinglePoints;
  void SetLinearStep(const FloatValue& start, const FloatValue& stop, const FloatValue& step, bool saveFields,
                     bool allFreqFields);
  void SetLinearCount(const FloatValue& start, const FloatValue& stop, int count, bool saveFields,
                      bool allFreqFields);
  void SetLogScale(const FloatValue& start, const FloatValue& stop, int samplesPerDecade, bool saveFields);
  // Nothing for no values; otherwise the points, the flags, and save fields
  // true exactly when every flag is.
  void SetSinglePoints(const std::vector<FloatValue>& values, const std::vector<bool>& saveFields);
  // One flag per point: the save-fields flag repeated for the linear types,
  // the stored list for single points; none for a count above the point limit.
  void GetSaveFieldsList(std::vector<bool>& out) const;
  // The first point that is really solved: the start, or with DC
  // extrapolation the first point not below the minimum solved frequency (else
  // the last point; a plain 0 when there are none).
  FloatValue GetFirstSolvedValue() const;

protected:
  CFrequencySweep(const CFrequencySweep&) = default;
  CFrequencySweep& operator=(const CFrequencySweep&) = default;

private:
  FrequencySweepType m_Type = Discrete;
  std::vector<bool> m_SaveFieldsList;
  bool m_SaveFields = false;
  bool m_GenerateFieldsForAllFreqs = false;
  double m_InterpTolerance = 0.5;
  int m_InterpMaxSolns = 50;
  int m_InterpMinSolns = 0;
  int m_InterpMinSubranges = 1;
  FloatValue m_MinSolvedFreq{100000.0, Units::kNoUnits};
  bool m_ExtrapToDC = false;
};
