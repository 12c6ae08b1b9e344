/*
 * Holds the points of a solution sweep in one of four forms, checks them, stores them and hands
 * them to the solver's sweep. The Set methods are the way in: each one sets the type and derives
 * the remaining fields, so reading and copying go through them too. Points of the generated forms
 * are made on request, and limits are tested on the count before memory is taken. The sweep list
 * owns its sweeps and finds them by name and ID through an index that is made again when stale.
 * Insertion and removal keep that index up to date where they can.
 */
#include "kessel/solvesetup/SolutionSweep.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/plinth/Assert.h"
#include "host/plinth/LogScaleValues.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/servicekit/SolveSetup.h"
#include "kessel/KesselInit.h"
#include "kessel/solution/SolverSweep.h"
#include "plinthutils/BaseMath.h"

namespace {

// Pairs each type with its text for the "SetupType" key, so altering a text alters what is stored.
const std::vector<std::pair<SweepSetupType, AString>>& SetupTypeNames() {
  static const std::vector<std::pair<SweepSetupType, AString>> names = {
      {LinearStep, L"LinearStep"}, {SinglePoints, L"SinglePoints"}, {LinearCount, L"LinearCount"}, {LogScale, L"LogScale"}};
  return names;
}

// Sweep points closer than this (relative to the larger) are one point.
constexpr double kPointRelTol = 1e-14;

}  // namespace

// ---- SweepValueList ---------------------------------------------------------------

void SweepValueList::Assign(const std::vector<FloatValue>& values) {
  // Numbers and units are kept in two arrays of equal length, entry i of one belonging to entry i
  // of the other. That lets CheckPoints and FillSolverSweep use the numbers as one plain array.
  m_Numbers.resize(values.size());
  m_Units.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    m_Numbers[i] = values[i].GetValue();
    m_Units[i] = values[i].GetUnits();
  }
}

std::vector<FloatValue> SweepValueList::ToVector() const {
  std::vector<FloatValue> out;
  out.reserve(size());
  for (size_t i = 0; i < size(); ++i) out.emplace_back(m_Numbers[i], m_Units[i]);
  return out;
}

bool operator==(const SweepValueList& a, const SweepValueList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

bool operator==(const SweepValueList& a, const std::vector<FloatValue>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

// ---- CSolutionSweep -----------------------------------------------------------------

CSolutionSweep::CSolutionSweep(int unitType, bool isFrequencyType)
    : m_IsFrequencyType(isFrequencyType),
      m_UnitType(unitType),
      m_Start(1e9, Units::GetDefaultUnits(unitType)),
      m_Stop(1e10, Units::GetDefaultUnits(unitType)),
      m_Step(1e9, Units::GetDefaultUnits(unitType)) {
  // Comes last, when the fields above already hold their starting values.
  ReadUndoableFromStorage();
}

int CSolutionSweep::GetLinearStepCount(double start, double stop, double step) {
  // The solver's function takes the stop first, so the arguments change places here.
  return CSolverSweep::GetLinearStepCount(stop, start, step);
}

int CSolutionSweep::GetMaxGeneratedPointCount() const {
  // The lower of the type's own limit and the solver sweep's limit. Code that makes points tests
  // against this one, while CheckPoints reports the two separately.
  return std::min(GetMaxPointCount(), CSolverSweep::k_MaxPointCount);
}

void CSolutionSweep::SetDefaults() {
  m_SetupType = LinearStep;
  // Fits the constructor's range: 1e9 to 1e10 by 1e9 is 10 points. Start, stop and step are not
  // reset here.
  m_Count = 10;
  m_Enabled = true;
  m_SamplesPerDecade = 0;
}

void CSolutionSweep::SetLinearStep(const FloatValue& start, const FloatValue& stop, const FloatValue& step) {
  m_SetupType = LinearStep;
  m_Start = start;
  m_Stop = stop;
  m_Step = step;
  // The count is derived, never given: 1e9 to 2e9 by 5e8 gives 3 points. It must be set again with
  // every change of the range, which is why all three values come in together.
  m_Count = GetLinearStepCount(start.GetValue(), stop.GetValue(), step.GetValue());
}

void CSolutionSweep::SetSinglePoints(const std::vector<FloatValue>& values) {
  m_SetupType = SinglePoints;
  m_Values.Assign(values);
  // Start and stop mirror the first and last value, so that WarnAboutValueUnits can use them for
  // this type too. An empty list leaves the start as it was.
  if (!values.empty()) m_Start = values.front();
  // With fewer than two values the stop equals the start, so m_Start has to be set first.
  m_Stop = values.size() >= 2 ? values.back() : m_Start;
  m_Count = static_cast<int>(std::min<size_t>(values.size(), INT_MAX));
}

void CSolutionSweep::SetLinearCount(const FloatValue& start, const FloatValue& stop, int count) {
  m_SetupType = LinearCount;
  m_Start = start;
  m_Stop = stop;
  m_Count = count;
  // `count` points have count - 1 gaps: 1e9 to 2e9 in 5 points gives a step of 2.5e8. Below 2
  // points there is no gap to divide by, and the step becomes 0.
  m_Step.SetValue(count < 2 ? 0.0 : (m_Stop.GetValue() - m_Start.GetValue()) / (count - 1));
}

void CSolutionSweep::SetLogScale(const FloatValue& start, const FloatValue& stop, int samplesPerDecade) {
  m_SetupType = LogScale;
  m_Start = start;
  m_Stop = stop;
  m_SamplesPerDecade = samplesPerDecade;
  // Count before making anything: a damaged or absurd range must not take the
  // memory of its points. Too many points keep their count for the checks.
  const std::int64_t n = core::GetLogScaleCount(10.0, start.GetValue(), stop.GetValue(), samplesPerDecade);
  if (n > GetMaxGeneratedPointCount()) {
    // Clearing keeps the values of an earlier setting from standing beside the new range. The
    // count, cut to the int range, stays above the limit, and CheckPoints reports it from there.
    m_Values.Clear();
    m_Count = static_cast<int>(std::min<std::int64_t>(n, INT_MAX));
    return;
  }
  m_Values.Assign(MakeLogScaleValues(start, stop, samplesPerDecade));
  // Taken from the list and not from n, because near duplicates have been dropped and the list can
  // be shorter.
  m_Count = static_cast<int>(m_Values.size());
}

void CSolutionSweep::RemoveNearDuplicates(std::vector<double>& values) {
  // The kept numbers in ascending order. Near-equality is no ordering, so each
  // number is compared with its two neighbours among the kept ones. Points
  // usually come in ascending order: while they do, the kept prefix of
  // `values` is itself that ordered list, and no second list is needed.
  size_t out = 0;
  // Kept outside the loop because the second pass goes on from the number at which the first one
  // stopped.
  size_t i = 0;
  for (; i < values.size(); ++i) {
    const double x = values[i];
    if (out > 0) {
      const double prev = values[out - 1];
      // Written as a negation so that NaN, which compares false with everything, also leaves the
      // fast path.
      if (!(x > prev)) break;
      // For finite x > prev the tolerance rule reduces to this test; calling
      // it per point costs as much as making the point.
      const bool near = std::isfinite(x) && std::isfinite(prev)
                            ? x - prev <= kPointRelTol * std::max(std::fabs(x), std::fabs(prev))
                            : AreDoublesEqual_G(prev, x, kPointRelTol, 0);
      // Compared with the last kept number, not the last one seen, so a row of close points cannot
      // creep along. After 1, the number 1 + 1e-15 is dropped, and the next is again measured
      // against 1.
      if (near) continue;
    }
    // `out` never passes i, so writing in place overwrites only numbers that have been read
    // already.
    values[out++] = x;
  }
  if (i == values.size()) {
    values.resize(out);
    return;
  }
  // Values[i] has not been judged yet; only the kept prefix goes into the ordered list.
  std::vector<double> sorted(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(out));
  for (; i < values.size(); ++i) {
    const double x = values[i];
    // A new largest number needs no search and no shifting insert, only a look at the previous
    // largest.
    if (!sorted.empty() && x > sorted.back()) {
      if (AreDoublesEqual_G(sorted.back(), x, kPointRelTol, 0)) continue;
      sorted.push_back(x);
      values[out++] = x;
      continue;
    }
    // lower_bound gives the first kept number that is not below x. That one and the one before it
    // are the nearest on either side, so if neither is close enough, none is.
    auto pos = std::lower_bound(sorted.begin(), sorted.end(), x);
    const bool dup = (pos != sorted.end() && AreDoublesEqual_G(*pos, x, kPointRelTol, 0)) ||
                     (pos != sorted.begin() && AreDoublesEqual_G(*(pos - 1), x, kPointRelTol, 0));
    if (dup) continue;
    sorted.insert(pos, x);
    // The result keeps the order of arrival while `sorted` holds the ascending one: 3, 1, 2 stays
    // 3, 1, 2.
    values[out++] = x;
  }
  values.resize(out);
}

std::vector<FloatValue> CSolutionSweep::MakeLogScaleValues(const FloatValue& start, const FloatValue& stop,
                                                           int samplesPerDecade) const {
  std::vector<FloatValue> result;
  AppendLogScaleValues(start, stop, samplesPerDecade, result);
  return result;
}

void CSolutionSweep::AppendLogScaleValues(const FloatValue& start, const FloatValue& stop, int samplesPerDecade,
                                          std::vector<FloatValue>& out) const {
  const std::int64_t n = core::GetLogScaleCount(10.0, start.GetValue(), stop.GetValue(), samplesPerDecade);
  // Leaves `out` as it came. SetLogScale makes the same test before it calls, so this one serves
  // GetSweepValues, which arrives here directly.
  if (n > GetMaxGeneratedPointCount()) return;
  std::vector<double> numbers;
  core::GetLogScaleValues(numbers, 10.0, start.GetValue(), stop.GetValue(), samplesPerDecade, 0);
  // Has to run before the size is taken, since it shortens the list.
  RemoveNearDuplicates(numbers);
  const size_t nSize = numbers.size();
  QUO_ASSERT_TEXT(nSize > 0, "nSize > 0");
  out.reserve(out.size() + nSize);
  // All points carry the start's unit, whatever unit the stop was given in.
  const int units = start.GetUnits();
  for (double x : numbers) out.emplace_back(x, units);
}

// Call it with an empty `out`: the generated types append to it, while single points replace what
// it holds.
void CSolutionSweep::GetSweepValues(std::vector<FloatValue>& out) const {
  switch (m_SetupType) {
    case LinearStep:
    case LinearCount: {
      // A damaged or absurd count must not take the memory of its points:
      // beyond the most points a sweep makes (the checks refuse it too), none.
      if (m_Count <= 0 || m_Count > GetMaxGeneratedPointCount()) break;
      const double start = m_Start.GetValue();
      const double step = m_Step.GetValue();
      out.reserve(out.size() + static_cast<size_t>(m_Count));
      // Each point is computed from the start, so rounding errors do not add up from point to
      // point. A start of 1e9 and a step of 2.5e8 with 5 points ends at 1e9 + 4 * 2.5e8 = 2e9.
      for (int i = 0; i < m_Count; ++i) out.emplace_back(start + i * step, Units::kNoUnits);
      break;
    }
    case LogScale:
      // Made anew from the range; the list that SetLogScale stored is not read here.
      AppendLogScaleValues(m_Start, m_Stop, m_SamplesPerDecade, out);
      break;
    case SinglePoints:
      out = m_Values.ToVector();
      break;
  }
}

void CSolutionSweep::ReportError(int severity, int library, int number, int helpId,
                                 const std::vector<AString>* extra) const {
  QuorraMessage msg(severity, library, number, helpId, 6, AString(), AString(), false);
  // Arguments 0 and 1 are the setup's and the sweep's name in every message, so the extra texts
  // start at 2. A sweep without a setup passes an empty name.
  msg.AddArg(m_SolveSetup ? m_SolveSetup->GetName() : AString(), 0);
  msg.AddArg(m_Name, 1);
  if (extra)
    for (size_t i = 0; i < extra->size(); ++i) msg.AddArg((*extra)[i], static_cast<int>(i + 2));
  // Without an application message manager nothing is posted, but the callers still return their
  // result.
  if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(msg);
}

bool CSolutionSweep::IsValid() {
  // A disabled sweep passes whatever it holds, and posts no messages.
  if (!m_Enabled) return true;
  // Both checks run before their results are joined; a direct && would skip the second and hide
  // its errors from the user.
  const bool typeOk = CheckSetupType();
  const bool pointsOk = CheckPoints();
  // Its result is dropped because warnings do not make a sweep invalid.
  WarnAboutValueUnits();
  return typeOk && pointsOk;
}

bool CSolutionSweep::CheckRange(double stop, double start) {
  // Equal ends pass, which a list with a single value needs: there the first and last value are
  // the same.
  if (!(start > stop)) return true;
  ReportError(QuorraMessage::k_Error, 30000, 126, 30012);
  return false;
}

namespace {

// Whether any number in [from, end) equals its left neighbour (from >= 1).
// Branch-free, two numbers a step where SSE2 is there: single-point lists
// can be long and duplicates are rare.
bool HasEqualNeighbours(const double* d, size_t from, size_t end) {
  size_t j = from;
  bool any = false;
#if defined(__SSE2__)
  // Two separate accumulators collect the matches of the two pairs, and they are joined once after
  // the loop.
  __m128d acc0 = _mm_setzero_pd();
  __m128d acc1 = _mm_setzero_pd();
  for (; j + 4 <= end; j += 4) {
    const __m128d y0 = _mm_loadu_pd(d + j);
    const __m128d y1 = _mm_loadu_pd(d + j + 2);
    // Reads from one place to the left, which is why `from` must be at least 1. For j = 1 this
    // pairs d[0], d[1] with d[1], d[2].
    const __m128d x0 = _mm_loadu_pd(d + j - 1);
    // Builds the left neighbours of y1 from values already loaded, saving a third unaligned load.
    const __m128d x1 = _mm_shuffle_pd(y0, y1, 1);  // d[j + 1], d[j + 2]
    acc0 = _mm_or_pd(acc0, _mm_cmpeq_pd(x0, y0));
    acc1 = _mm_or_pd(acc1, _mm_cmpeq_pd(x1, y1));
  }
  any = _mm_movemask_pd(_mm_or_pd(acc0, acc1)) != 0;
#endif
  // Takes the up to three numbers left over, or all of them without SSE2. NaN equals nothing in
  // either loop, so two NaN side by side are no match.
  for (; j < end; ++j) any |= d[j] == d[j - 1];
  return any;
}

// The first i >= from whose number equals its left neighbour's, or the size.
size_t FindEqualNeighbourNumbers(const std::vector<double>& v, size_t from) {
  constexpr size_t kChunk = 1024;
  const size_t n = v.size();
  const double* d = v.data();
  // Raising `from` to 1 gives every number a left neighbour. The first number of a chunk is
  // compared with the last of the chunk before, so a pair across the border is not missed.
  for (size_t i = std::max<size_t>(from, 1); i < n;) {
    const size_t end = std::min(n, i + kChunk);
    // Only a chunk known to hold a pair is walked again to find its place, so the inner loop then
    // always returns.
    if (HasEqualNeighbours(d, i, end))
      for (size_t j = i; j < end; ++j)
        if (d[j] == d[j - 1]) return j;
    i = end;
  }
  return n;
}

}  // namespace

bool CSolutionSweep::CheckPoints() {
  // Tested first, and the only error that ends the check at once. The empty list of a SinglePoints
  // sweep has the count 0 as well.
  if (m_Count == 0) {
    ReportError(QuorraMessage::k_Error, 30000, 119, 30015);
    return false;
  }
  // From here on errors are gathered, so one call can report several.
  bool ok = true;
  // Two limits, two texts: the message names the one that was exceeded.
  const std::vector<AString> maxText = {AString::Formatted(L"%ld", static_cast<long>(GetMaxPointCount()))};
  const std::vector<AString> generatedText = {
      AString::Formatted(L"%ld", static_cast<long>(GetMaxGeneratedPointCount()))};
  if (m_SetupType == LinearStep || m_SetupType == LinearCount || m_SetupType == LogScale) {
    if (!CheckStartValue(m_Start.GetValue())) ok = false;
    if (!CheckRange(m_Stop.GetValue(), m_Start.GetValue())) ok = false;
  }
  switch (m_SetupType) {
    case LinearStep: {
      // With a zero step the range would never be passed through, and a negative one leads away
      // from the stop.
      if (m_Step.GetValue() < 0 || m_Step == FloatValue(0.0, Units::kNoUnits)) {
        ReportError(QuorraMessage::k_Error, 30000, 120, 30016);
        ok = false;
      } else {
        // The stored count saturates at the int range; compare the true one.
        const double n =
            CSolverSweep::GetLinearStepCountUnbounded(m_Stop.GetValue(), m_Start.GetValue(), m_Step.GetValue());
        if (n > GetMaxPointCount() || m_Count > GetMaxPointCount()) {
          ReportError(QuorraMessage::k_Error, 30000, 121, 30017, &maxText);
          ok = false;
        } else if (n > GetMaxGeneratedPointCount()) {
          // Within a type's own limit but more than any sweep makes.
          ReportError(QuorraMessage::k_Error, 30000, 121, 30017, &generatedText);
          ok = false;
        }
      }
      break;
    }
    case LinearCount:
      // Both ends of the range are points, so fewer than 2 cannot describe it.
      if (m_Count < 2 || m_Count > GetMaxPointCount()) {
        ReportError(QuorraMessage::k_Error, 30000, 123, 30019, &maxText);
        ok = false;
      } else if (m_Count > GetMaxGeneratedPointCount()) {
        ReportError(QuorraMessage::k_Error, 30000, 123, 30019, &generatedText);
        ok = false;
      }
      break;
    case SinglePoints: {
      if (m_Values.empty()) {
        ReportError(QuorraMessage::k_Error, 30000, 124, 30010);
        ok = false;
        break;
      }
      if (!CheckStartValue(m_Values.front().GetValue())) ok = false;
      // The range check below normally uses the final value. A duplicate moves `last` to its own
      // place.
      size_t last = m_Values.size() - 1;
      const std::vector<double>& numbers = m_Values.GetNumbers();
      // The search by plain numbers is a quick filter, and the full comparison of the two values
      // decides. If they turn out different, the search resumes one place further on.
      for (size_t i = FindEqualNeighbourNumbers(numbers, 1); i < numbers.size();
           i = FindEqualNeighbourNumbers(numbers, i + 1)) {
        if (m_Values[i] == m_Values[i - 1]) {
          // For 1, 2, 2, 5 this is index 2: the duplicate is reported once, the search ends, and
          // the range check compares 2 with 1.
          last = i;
          ReportError(QuorraMessage::k_Error, 30000, 125, 30011);
          ok = false;
          break;
        }
      }
      // Looks only at the two end values; the order of the values between them is not examined.
      if (!CheckRange(m_Values[last].GetValue(), m_Values.front().GetValue())) ok = false;
      break;
    }
    case LogScale:
      if (m_SamplesPerDecade < 0) {
        ReportError(QuorraMessage::k_Error, 30000, 129, 30015);
        ok = false;
      } else if (m_Count > GetMaxGeneratedPointCount()) {
        // Relies on SetLogScale having kept the count of a range too large to make.
        ReportError(QuorraMessage::k_Error, 30000, 121, 30017, &generatedText);
        ok = false;
      }
      break;
  }
  return ok;
}

bool CSolutionSweep::WarnAboutValueUnits() const {
  // CheckPoints already reports a sweep without points.
  if (m_Count == 0) return false;
  // For single points these two are the first and last value, so those between them are not looked
  // at.
  std::vector<const FloatValue*> values = {&m_Start, &m_Stop};
  if (m_SetupType == LinearStep) values.push_back(&m_Step);
  bool plainBelowMin = false, otherKind = false;
  for (const FloatValue* v : values) {
    const int kind = v->GetUnitType();
    // Only a number without any unit is compared with the smallest start value; one with a unit of
    // the wrong kind gets the other warning.
    if (kind == Units::kNoUnit && v->GetValue() < GetMinStartValue()) plainBelowMin = true;
    if (kind != Units::kNoUnit && kind != m_UnitType) otherKind = true;
  }
  // One message of each kind at most, however many of the values are concerned.
  if (plainBelowMin) ReportError(QuorraMessage::k_Warning, 30000, 127, 30013);
  if (otherKind) ReportError(QuorraMessage::k_Warning, 30000, 128, 30014);
  return plainBelowMin || otherKind;
}

io::ReadError CSolutionSweep::DoDataExchange(io::CBlock& block, bool read) {
  io::CReadError status;
  // The ID stays out of the exchange in scripting, so a script neither sees nor sets it.
  if (!IsInScripting()) status += io::DoDataExchange(block, read, L"ID", m_ID);
  if (read) m_List.KeysChanged();
  const io::ReadError enabled = io::DoDataExchange(block, read, L"IsEnabled", m_Enabled);
  // A block without this key is accepted; any other failure to read it is counted.
  if (enabled != io::k_Missing) status += enabled;
  // Remembered so that the default case below can put it back after an unusable number was read.
  const SweepSetupType before = m_SetupType;
  status += io::DoDataExchangeEnum(block, read, L"SetupType", m_SetupType, SetupTypeNames());
  if (status == io::k_BadValue) {
    RecordError(status);
    // Leaves before any Set method runs, so the range and the points stay as they were.
    return status;
  }

  // Start and stop, under the older frequency keys when the new ones are not there.
  auto exchangeRange = [&](FloatValue& start, FloatValue& stop) {
    io::CReadError r;
    r += io::DoDataExchange(block, read, L"StartValue", start);
    r += io::DoDataExchange(block, read, L"StopValue", stop);
    // Damage is kept; only keys that are not there fall back.
    if (read && r == io::k_Missing) {
      // The status starts again, so that keys missing under the newer names are no error when the
      // older ones are found.
      r = io::CReadError();
      r += io::DoDataExchange(block, true, L"StartFreq", start);
      r += io::DoDataExchange(block, true, L"StopFreq", stop);
    }
    status += r;
  };

  // The exchange works on copies, and the Set methods then take over all values together, deriving
  // count or step only once.
  FloatValue start = m_Start, stop = m_Stop, step = m_Step;
  // The cast to int makes it plain that numbers outside the enumeration can arrive here and reach
  // the default case.
  switch (static_cast<int>(m_SetupType)) {
    case LinearStep:
      exchangeRange(start, stop);
      status += io::DoDataExchange(block, read, L"StepSize", step);
      if (read) SetLinearStep(start, stop, step);
      break;
    case SinglePoints: {
      std::vector<FloatValue> list = m_Values.ToVector();
      io::ReadError r = io::DoDataExchange(block, read, L"ValueList", list);
      // The fallback is for reading only; writing uses "ValueList" alone.
      if (read && r == io::k_Missing) r = io::DoDataExchange(block, true, L"FrequencyList", list);
      status += r;
      if (read) SetSinglePoints(list);
      break;
    }
    case LinearCount: {
      int count = m_Count;
      exchangeRange(start, stop);
      status += io::DoDataExchange(block, read, L"Count", count);
      // Only the ends and the count are stored for this type; the step is worked out from them
      // again.
      if (read) SetLinearCount(start, stop, count);
      break;
    }
    case LogScale: {
      int samples = m_SamplesPerDecade;
      exchangeRange(start, stop);
      status += io::DoDataExchange(block, read, L"SamplesPerDecade", samples);
      if (read) SetLogScale(start, stop, samples);
      break;
    }
    default:
      QUO_ASSERT_TEXT(false, "!\"Unexpected setup type in I/O\"");
      // A number outside the table is damaged data: keep the type the sweep had.
      if (read) m_SetupType = before;
      status += io::k_BadValue;
      break;
  }
  RecordError(status);
  return status;
}

void CSolutionSweep::AddOlderKeysRead(const io::CBlock& read, io::CBlock& written) const {
  // DoDataExchange falls back to the older keys only when a new one is missing.
  auto add = [&](const io::CBlock_item* item) {
    // A clone is appended because the item itself belongs to the block that was read.
    if (item) written.Append(item->Clone());
  };
  if (m_SetupType == SinglePoints) {
    // The conditions mirror those of DoDataExchange: an older key is added only where the fallback
    // would have been used. One missing end is enough to bring in both older range keys.
    if (!read.FindFunc(L"ValueList")) add(read.FindFunc(L"FrequencyList"));
  } else if (!read.FindNamedValue(L"StartValue") || !read.FindNamedValue(L"StopValue")) {
    add(read.FindNamedValue(L"StartFreq"));
    add(read.FindNamedValue(L"StopFreq"));
  }
}

bool CSolutionSweep::CopyFrom(const MUndoableObject* source) {
  const auto* sweep = dynamic_cast<const CSolutionSweep*>(source);
  // A null source or an object of another class fails the cast, and nothing has been changed by
  // then.
  if (!QUO_ASSERT_TEXT(sweep, "theSweep")) return false;
  // Copying onto itself would feed the Set methods references to the fields they are overwriting.
  if (sweep == this) return true;
  m_SetupType = sweep->m_SetupType;
  SetName(sweep->m_Name);
  // The copy refers to the same setup as its source. The ID is not copied, so this sweep keeps its
  // own.
  SetSolveSetup(sweep->GetSolveSetup());
  m_Enabled = sweep->m_Enabled;
  switch (sweep->m_SetupType) {
    case LinearStep:
      SetLinearStep(sweep->m_Start, sweep->m_Stop, sweep->m_Step);
      break;
    case SinglePoints: {
      std::vector<FloatValue> values;
      sweep->GetSweepValues(values);
      // Goes through the Set method like the other types, so start, stop and count are derived
      // here as well.
      SetSinglePoints(values);
      break;
    }
    case LinearCount:
      SetLinearCount(sweep->m_Start, sweep->m_Stop, sweep->m_Count);
      break;
    case LogScale:
      SetLogScale(sweep->m_Start, sweep->m_Stop, sweep->m_SamplesPerDecade);
      break;
  }
  if (HasExpressionCache()) m_ExpressionCache = sweep->m_ExpressionCache;
  return true;
}

void CSolutionSweep::FillSolverSweep(CSolverSweep* target) const {
  // A null target is reported and nothing is done.
  if (!QUO_ASSERT(target)) return;
  target->SetName(m_Name);
  target->SetID(m_ID);
  target->SetSetupType(m_SetupType);
  switch (m_SetupType) {
    case LinearStep:
      // The solver's sweep receives plain numbers from GetValue; the display units stay behind.
      target->SetLinearStep(m_Start.GetValue(), m_Stop.GetValue(), m_Step.GetValue());
      break;
    case SinglePoints: {
      target->SetValueList(m_Values.GetNumbers());
      break;
    }
    case LinearCount:
      target->SetLinearCount(m_Start.GetValue(), m_Stop.GetValue(), m_Count);
      break;
    case LogScale:
      target->SetLogScale(m_Start.GetValue(), m_Stop.GetValue(), m_SamplesPerDecade);
      break;
  }
}

// ---- CSolutionSweepList ---------------------------------------------------------

void CSolutionSweepList::GetBoundaryNames(std::list<AString>& names) const {
  // Appends in list order and leaves what `names` already holds.
  for (const auto& s : m_Sweeps) names.push_back(s->GetName());
}

CSolutionSweep* CSolutionSweepList::AddSweep(std::unique_ptr<CSolutionSweep> sweep) {
  // The index equal to the size puts the sweep at the end.
  return InsertSweep(std::move(sweep), m_Sweeps.size());
}

CSolutionSweep* CSolutionSweepList::InsertSweep(std::unique_ptr<CSolutionSweep> sweep, size_t index) {
  // The list takes ownership; null is answered with null and changes nothing.
  if (!sweep) return nullptr;
  // The list is the name server of its sweeps, which are found by name
  // without regard to case: a sweep whose name another holds (a damaged or
  // hand-made block, a pasted setup) takes a free one, and the user is told.
  if (FindSweep(sweep->GetName())) {
    const AString taken = sweep->GetName();
    // The new name must be set before the sweep joins the list and the index, so that its key is
    // right from the start.
    sweep->SetName(GetUniqueName(taken));
    const CSolveSetup* setup = sweep->GetSolveSetup();
    QuorraMessage msg(QuorraMessage::k_Warning, 0, 0, 0, 0, AString(), AString(), false);
    msg.SetMessageText(AString::Formatted(
        L"Setup '%s' has another sweep named '%s' (names are compared without regard to case): this sweep is "
        L"named '%s'.",
        setup ? setup->GetName() : AString(), taken, sweep->GetName()));
    if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(msg);
  }
  const std::int32_t id = sweep->GetID();
  // The sweep is not in the list yet, so whatever FindSweepByID finds is another one. A valid,
  // free ID is kept, which lets stored sweeps keep theirs.
  if (id == id::invalidID || FindSweepByID(id)) sweep->SetID(FreeID());
  // Keeps m_NextID above every ID taken in: with 5 as the next one, a sweep with ID 7 moves it to
  // 8. The largest ID is left out because adding 1 would overflow.
  if (sweep->GetID() >= m_NextID && sweep->GetID() < std::numeric_limits<std::int32_t>::max())
    m_NextID = sweep->GetID() + 1;
  // A position past the end means the end.
  index = std::min(index, m_Sweeps.size());
  // Taken before the move, after which `sweep` is empty.
  CSolutionSweep* kept = sweep.get();
  m_Sweeps.insert(m_Sweeps.begin() + static_cast<std::ptrdiff_t>(index), std::move(sweep));
  kept->m_List.list = this;
  if (!m_IndexStale) {
    // The checks above leave the new keys free; should one be taken all the
    // same, the index is made again.
    auto name = m_ByName.try_emplace(NameKey(kept->GetName()), kept);
    if (name.second) m_Stems.Add(name.first->first);
    // When the name could not be entered, the ID is not tried either; the stale mark has the
    // complete index made again at the next lookup.
    if (!name.second || !m_ByID.try_emplace(kept->GetID(), kept).second) m_IndexStale = true;
  }
  return kept;
}

std::int32_t CSolutionSweepList::FreeID() const {
  // Above every ID held, while the top of the range is not reached; after
  // that (a setup read or pasted with IDs up to the top), the lowest free
  // one. The list holds fewer sweeps than there are IDs, so one is free
  // among the first GetCount() + 1.
  if (m_NextID > 0 && !FindSweepByID(m_NextID)) return m_NextID;
  // Ends only because a free ID is certain to exist; each step is one lookup by ID.
  for (std::int32_t candidate = 1;; ++candidate)
    if (!FindSweepByID(candidate)) return candidate;
}

void CSolutionSweepList::EnsureIndex() const {
  // Every lookup comes through here, so marking the index stale is enough after a change and the
  // work is done once, when next needed.
  if (!m_IndexStale) return;
  m_ByName.clear();
  m_ByID.clear();
  m_Stems.Clear();
  m_SharedKeys = false;
  for (const auto& s : m_Sweeps) {
    // try_emplace does not replace an entry, so of several sweeps with one key the first in list
    // order is found.
    auto name = m_ByName.try_emplace(NameKey(s->GetName()), s.get());
    if (name.second) m_Stems.Add(name.first->first);
    else m_SharedKeys = true;
    // Two sweeps with ID 3 leave the first in the index and raise the flag, which tells Release
    // that plain removal of a key is not enough.
    if (!m_ByID.try_emplace(s->GetID(), s.get()).second) m_SharedKeys = true;
  }
  m_IndexStale = false;
}

void CSolutionSweepList::Release(CSolutionSweep* sweep) {
  // The link is cut first and in every case, so that a sweep living on outside the list does not
  // reach back into it.
  sweep->m_List.list = nullptr;
  if (m_IndexStale) return;
  // A key another sweep also holds passes to it: the index is made again.
  if (m_SharedKeys) {
    m_IndexStale = true;
    return;
  }
  auto name = m_ByName.find(NameKey(sweep->GetName()));
  // The key is removed only if it leads to this very sweep and not to another one that holds it.
  if (name != m_ByName.end() && name->second == sweep) {
    // The stem goes first because it is read from the map entry that the next line destroys.
    m_Stems.Remove(name->first);
    m_ByName.erase(name);
  }
  auto id = m_ByID.find(sweep->GetID());
  if (id != m_ByID.end() && id->second == sweep) m_ByID.erase(id);
}

std::unique_ptr<CSolutionSweep> CSolutionSweepList::TakeSweep(const CSolutionSweep* sweep, size_t* index) {
  const long at = IndexOf(sweep);
  // A sweep that is not in the list gives null, and `index` is then not written.
  if (at < 0) return nullptr;
  if (index) *index = static_cast<size_t>(at);
  // Moved out before the erase, which then destroys only an empty pointer.
  std::unique_ptr<CSolutionSweep> s = std::move(m_Sweeps[static_cast<size_t>(at)]);
  m_Sweeps.erase(m_Sweeps.begin() + at);
  // Release still needs the name and ID to find the keys, so it runs while `s` holds the sweep.
  Release(s.get());
  return s;
}

long CSolutionSweepList::IndexOf(const CSolutionSweep* sweep) const {
  if (!sweep) return -1;
  // Compares addresses in list order, without the index, so it also works while that is stale.
  for (size_t i = 0; i < m_Sweeps.size(); ++i)
    if (m_Sweeps[i].get() == sweep) return static_cast<long>(i);
  return -1;
}

bool CSolutionSweepList::LookUpName(const AString& name, bool& used) const {
  // The answer is in `used`; the returned true does not mean that the name is taken.
  used = FindSweep(name) != nullptr;
  return true;
}

long long CSolutionSweepList::GetFirstIndexToTry(const AString& stem) const {
  EnsureIndex();
  // The stem is turned into a key the same way as the names in m_Stems, or it would not be found
  // there.
  return m_Stems.FirstIndexToTry(NameKey(stem));
}

std::unique_ptr<CSolutionSweep> CSolutionSweepList::RemoveSweep(const AString& name) {
  const CSolutionSweep* sweep = FindSweep(name);
  // The caller becomes the owner, and dropping the result destroys the sweep. An unknown name
  // gives null.
  return sweep ? TakeSweep(sweep) : nullptr;
}

CSolutionSweep* CSolutionSweepList::FindSweep(const AString& name) const {
  EnsureIndex();
  // The name is folded by NameKey as it was on entry, so a different case finds the same sweep.
  // The list still owns what is returned.
  auto it = m_ByName.find(NameKey(name));
  return it == m_ByName.end() ? nullptr : it->second;
}

CSolutionSweep* CSolutionSweepList::FindSweepByID(std::int32_t id) const {
  EnsureIndex();
  auto it = m_ByID.find(id);
  // Null says that the ID is free, which is how InsertSweep and FreeID use it.
  return it == m_ByID.end() ? nullptr : it->second;
}
