// CSolverSweep: the solver's copy of one sweep of a solve setup: plain numbers
// (SI) in place of the desktop's values with units, the setup type as a number,
// and its own point generation. The desktop sweep fills it
// (CSolutionSweep::FillSolverSweep); the solver input stores it as a block and
// the engine reads it back with the same class.
//
//   CSolverSweep s(true);
//   s.SetLogScale(1e6, 1e9, 2);          // 7 points, 1e6 .. 1e9
//   std::vector<double> f;
//   s.GetValues(f);
//   io::CBlock b(L"Sweep");
//   s.Write(b);
//
// Setup types: 0 linear step, 1 single points, 2 linear count, 3 log scale.
//
// Bad stored data: Read answers -1 for a setup type outside the four (after
// the consistency report), for a log scale with more than k_MaxPointCount
// points (it makes none), and for a value of the wrong kind; it never
// allocates more than the block itself holds or k_MaxPointCount points.
#pragma once

#include <cstdint>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/Id.h"

class CSolverSweep {
public:
  enum SetupType : int { k_LinearStep = 0, k_SinglePoints = 1, k_LinearCount = 2, k_LogScale = 3 };
  // The most points a log scale is made of; larger ones make none.
  static constexpr int k_MaxPointCount = 10000000;

  // `isFrequency`: the sweep is over frequency (only kept, not stored).
  explicit CSolverSweep(bool isFrequency);
  virtual ~CSolverSweep() = default;
  CSolverSweep(const CSolverSweep&) = default;
  CSolverSweep& operator=(const CSolverSweep&) = default;

  // Reads the stored form (see Write); a missing key keeps its member. 0, or a
  // negative status for damaged data (see above).
  virtual io::ReadError Read(io::CBlock& block);
  // "Name", "ID", "SetupType", then by type: 0 "StartValue", "StopValue",
  // "StepSize"; 1 "ValueList" (the numbers in order); 2 "StartValue",
  // "StopValue", "Count"; 3 "StartValue", "StopValue", "SamplesPerDecade".
  // Another type gets the consistency report and only the first three keys.
  virtual bool Write(io::CBlock& block);

  void SetName(const AString& name) { m_Name = name; }
  void SetID(std::int32_t id) { m_ID = id; }
  // The type alone; the values stay as they are.
  void SetSetupType(int type) { m_SetupType = type; }
  // Type 0; count = GetLinearStepCount(stop, start, step).
  void SetLinearStep(double start, double stop, double step);
  // Type 1; start and stop become the first and last value and count the
  // size; an empty list gives count 0 and keeps start and stop.
  void SetValueList(const std::vector<double>& values);
  // Type 2; the step is (stop - start) / (count - 1), 0 for a count below 2.
  void SetLinearCount(double start, double stop, int count);
  // Type 3; the value list becomes the log-scale points and count their number
  // (0 and no points above k_MaxPointCount, or for a range not above 0).
  void SetLogScale(double start, double stop, int samplesPerDecade);

  // The sweep's points: types 0 and 2 append start + i * step for i = 0 ..
  // count - 1; type 3 appends the log-scale points; any other type replaces
  // `out` by the value list.
  void GetValues(std::vector<double>& out) const;

  const AString& GetName() const { return m_Name; }
  std::int32_t GetID() const { return m_ID; }
  bool IsFrequency() const { return m_IsFrequency; }
  int GetSetupType() const { return m_SetupType; }
  double GetStartValue() const { return m_Start; }
  double GetStopValue() const { return m_Stop; }
  double GetStepSize() const { return m_Step; }
  int GetCount() const { return m_Count; }
  int GetSamplesPerDecade() const { return m_SamplesPerDecade; }
  const std::vector<double>& GetValueList() const { return m_Values; }

  // Points of a linear range by step, both ends included: 0 for a zero step,
  // else with q = (stop - start) / step and f = floor(q), f + 2 when q - f is
  // above one half and f + 1 otherwise (exactly half a step rounds down).
  // Counted in double and saturated to the int range; NaN gives 0.
  static int GetLinearStepCount(double stop, double start, double step);
  // The same count before saturation (for callers that compare it with a
  // maximum beyond the int range).
  static double GetLinearStepCountUnbounded(double stop, double start, double step);
  // Appends the base-10 log-scale points of the range (core::GetLogScaleValues)
  // unless there are more than k_MaxPointCount; answers how many it appended.
  static int MakeLogScaleValues(double start, double stop, int samplesPerDecade, std::vector<double>& out);

private:
  AString m_Name;
  std::int32_t m_ID = id::invalidID;
  bool m_IsFrequency = false;
  std::vector<double> m_Values;
  int m_SetupType = k_LinearStep;
  double m_Start = 1e9;
  double m_Stop = 1e10;
  double m_Step = 1e9;
  int m_Count = 10;
  int m_SamplesPerDecade = 0;
};
