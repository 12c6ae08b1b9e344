/*
 * Turns a sweep's few defining numbers into its points and moves those numbers in and out of a
 * block. The setters that take values fix the type and derive the dependent members, such as count
 * and step, from their arguments. Read passes what it finds through the same setters, so derived
 * members are rebuilt and need not be stored. GetValues generates range points on request from the
 * current members.
 */
#include "kessel/solution/SolverSweep.h"

#include <climits>
#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/LogScaleValues.h"

CSolverSweep::CSolverSweep(bool isFrequency) : m_IsFrequency(isFrequency) {}

double CSolverSweep::GetLinearStepCountUnbounded(double stop, double start, double step) {
  if (step == 0) return 0;
  const double q = (stop - start) / step;
  const double f = std::floor(q);
  // From 0 to 10 by 4, q is 2.5 and gives three points, 0, 4 and 8. By 6, q is about 1.67 and also
  // gives three, 0, 6 and 12, so the last point can lie past the stop. Rounding up also saves the
  // end point when division lands just below a whole number. A step pointing away from the stop
  // can make the count negative.
  return q - f > 0.5 ? f + 2 : f + 1;
}

int CSolverSweep::GetLinearStepCount(double stop, double start, double step) {
  const double n = GetLinearStepCountUnbounded(stop, start, step);
  // NaN has to be caught first: both comparisons below are false for it, and converting it to int
  // is undefined.
  if (std::isnan(n)) return 0;
  if (n >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (n <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(n);
}

int CSolverSweep::MakeLogScaleValues(double start, double stop, int samplesPerDecade, std::vector<double>& out) {
  return static_cast<int>(core::GetLogScaleValues(out, 10.0, start, stop, samplesPerDecade, 0, k_MaxPointCount));
}

void CSolverSweep::SetLinearStep(double start, double stop, double step) {
  m_SetupType = k_LinearStep;
  m_Start = start;
  m_Stop = stop;
  m_Step = step;
  m_Count = GetLinearStepCount(stop, start, step);
}

void CSolverSweep::SetValueList(const std::vector<double>& values) {
  m_SetupType = k_SinglePoints;
  m_Values = values;
  if (!values.empty()) {
    m_Start = values.front();
    m_Stop = values.back();
  }
  m_Count = static_cast<int>(values.size());
}

void CSolverSweep::SetLinearCount(double start, double stop, int count) {
  m_SetupType = k_LinearCount;
  m_Start = start;
  m_Stop = stop;
  m_Count = count;
  // The guard avoids dividing by zero for a single point. Five points from 0 to 10 give a step of
  // 2.5.
  m_Step = count < 2 ? 0.0 : (stop - start) / (count - 1);
}

void CSolverSweep::SetLogScale(double start, double stop, int samplesPerDecade) {
  m_SetupType = k_LogScale;
  m_Start = start;
  m_Stop = stop;
  m_SamplesPerDecade = samplesPerDecade;
  // The points are appended, so without clearing, a second call would keep the old ones and the
  // count would no longer match the list.
  m_Values.clear();
  m_Count = MakeLogScaleValues(start, stop, samplesPerDecade, m_Values);
}

void CSolverSweep::GetValues(std::vector<double>& out) const {
  switch (m_SetupType) {
    case k_LinearStep:
    case k_LinearCount:
      // A negative count turned into size_t would ask for a huge reservation; the loop below
      // simply makes no points for it.
      if (m_Count > 0) out.reserve(out.size() + static_cast<size_t>(m_Count));
      for (int i = 0; i < m_Count; ++i) out.push_back(m_Start + i * m_Step);
      break;
    case k_LogScale:
      // Made from the range and not copied from m_Values, which SetSetupType leaves untouched when
      // it switches the type.
      MakeLogScaleValues(m_Start, m_Stop, m_SamplesPerDecade, out);
      break;
    default:
      out = m_Values;
      break;
  }
}

bool CSolverSweep::Write(io::CBlock& block) {
  io::DoDataExchange(block, false, L"Name", m_Name);
  io::DoDataExchange(block, false, L"ID", m_ID);
  io::DoDataExchange(block, false, L"SetupType", m_SetupType);
  switch (m_SetupType) {
    case k_LinearStep:
      io::DoDataExchange(block, false, L"StartValue", m_Start);
      io::DoDataExchange(block, false, L"StopValue", m_Stop);
      io::DoDataExchange(block, false, L"StepSize", m_Step);
      break;
    case k_SinglePoints:
      io::DoDataExchange(block, false, L"ValueList", m_Values);
      break;
    case k_LinearCount:
      io::DoDataExchange(block, false, L"StartValue", m_Start);
      io::DoDataExchange(block, false, L"StopValue", m_Stop);
      io::DoDataExchange(block, false, L"Count", m_Count);
      break;
    case k_LogScale:
      io::DoDataExchange(block, false, L"StartValue", m_Start);
      io::DoDataExchange(block, false, L"StopValue", m_Stop);
      io::DoDataExchange(block, false, L"SamplesPerDecade", m_SamplesPerDecade);
      break;
    default:
      QUO_ASSERT_TEXT(false, "Unexpected setup type in I/O");
      break;
  }
  return true;
}

io::ReadError CSolverSweep::Read(io::CBlock& block) {
  // Missing keys keep their members; only damaged values count.
  io::ReadError worst = 0;
  // Keeps the lowest status and lets the read go on, so later keys are still loaded after a
  // damaged one.
  auto keep = [&worst](io::ReadError r) {
    if (r < worst) worst = r;
  };
  keep(io::DoDataExchange(block, true, L"Name", m_Name));
  keep(io::DoDataExchange(block, true, L"ID", m_ID));
  int type = m_SetupType;
  keep(io::DoDataExchange(block, true, L"SetupType", type));
  // The locals start from the members, so a missing key passes the present value on to the setter.
  double start = m_Start, stop = m_Stop, step = m_Step;
  int count = m_Count, samples = m_SamplesPerDecade;
  switch (type) {
    case k_LinearStep:
      keep(io::DoDataExchange(block, true, L"StartValue", start));
      keep(io::DoDataExchange(block, true, L"StopValue", stop));
      keep(io::DoDataExchange(block, true, L"StepSize", step));
      SetLinearStep(start, stop, step);
      break;
    case k_SinglePoints: {
      std::vector<double> values;
      keep(io::DoDataExchange(block, true, L"ValueList", values));
      SetValueList(values);
      break;
    }
    case k_LinearCount:
      keep(io::DoDataExchange(block, true, L"StartValue", start));
      keep(io::DoDataExchange(block, true, L"StopValue", stop));
      keep(io::DoDataExchange(block, true, L"Count", count));
      SetLinearCount(start, stop, count);
      break;
    case k_LogScale:
      keep(io::DoDataExchange(block, true, L"StartValue", start));
      keep(io::DoDataExchange(block, true, L"StopValue", stop));
      keep(io::DoDataExchange(block, true, L"SamplesPerDecade", samples));
      // The count it stores cannot tell why there are no points: it is 0 both for too many and for
      // a range not above 0. The number is therefore asked for again below.
      SetLogScale(start, stop, samples);
      // A range too large to make is damaged data, not an empty sweep.
      if (core::GetLogScaleCount(10.0, start, stop, samples) > k_MaxPointCount) keep(io::k_BadValue);
      break;
    default:
      // The type is kept as read, so that the sweep reports it again when it
      // is written; the values are left alone.
      m_SetupType = type;
      QUO_ASSERT_TEXT(false, "Unexpected setup type in I/O");
      keep(io::k_BadValue);
      break;
  }
  return worst;
}
