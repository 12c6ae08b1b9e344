/*
 * Sets, checks, stores and copies what a frequency sweep adds to the points kept by
 * CSolutionSweep: how they are solved, where fields are saved, the interpolation limits and
 * extrapolation to DC. The setters hand the points to the base class first and then record the
 * field flags. IsValid runs its checks one after another; CheckInterpolation is not among them, so
 * a caller has to ask for it. DoDataExchange reads and writes through the same code, and the setup
 * type and sweep type decide which keys take part.
 */
#include "kessel/solvesetup/FrequencySweep.h"

#include <cmath>
#include <cstdint>

#include "host/plinth/Assert.h"
#include "host/plinth/QuorraMessage.h"

namespace {

// DoDataExchange stores these texts under "Type", so changing one makes blocks written with the
// former text unreadable. The table is built on the first call and does not depend on the order in
// which globals are constructed.
const std::vector<std::pair<FrequencySweepType, AString>>& SweepTypeNames() {
  static const std::vector<std::pair<FrequencySweepType, AString>> names = {
      {Discrete, L"Discrete"}, {Interpolating, L"Interpolating"}, {Fast, L"Fast"}};
  return names;
}

}  // namespace

// A virtual call made in a constructor does not reach a derived class, and the qualified name says
// so. A derived class with defaults of its own has to apply them in its own constructor.
CFrequencySweep::CFrequencySweep() : CSolutionSweep(Units::kFrequency, true) { CFrequencySweep::SetDefaults(); }

std::unique_ptr<MUndoableObject> CFrequencySweep::Clone() const {
  // The copy constructor is protected, so std::make_unique could not call it; new inside a member
  // can.
  return std::unique_ptr<MUndoableObject>(new CFrequencySweep(*this));
}

void CFrequencySweep::SetDefaults() {
  CSolutionSweep::SetDefaults();
  m_Type = Discrete;
  m_SaveFields = false;
  m_GenerateFieldsForAllFreqs = false;
  m_InterpTolerance = 0.5;
  m_InterpMaxSolns = 50;
  m_InterpMinSolns = 0;
  m_InterpMinSubranges = 1;
  m_MinSolvedFreq = FloatValue(100000.0, Units::kNoUnits);
  m_ExtrapToDC = false;
  // The number is in Hz and the unit tells how it is shown: 1e9 with kGigaHertz is 1GHz. This
  // overload also sets both field flags, here to false.
  SetLinearStep(FloatValue(1e9, Units::kGigaHertz), FloatValue(1e10, Units::kGigaHertz),
                FloatValue(1e9, Units::kGigaHertz), false, false);
}

void CFrequencySweep::SetLinearStep(const FloatValue& start, const FloatValue& stop, const FloatValue& step,
                                    bool saveFields, bool allFreqFields) {
  CSolutionSweep::SetLinearStep(start, stop, step);
  m_SaveFields = saveFields;
  m_GenerateFieldsForAllFreqs = allFreqFields;
}

void CFrequencySweep::SetLinearCount(const FloatValue& start, const FloatValue& stop, int count, bool saveFields,
                                     bool allFreqFields) {
  CSolutionSweep::SetLinearCount(start, stop, count);
  m_SaveFields = saveFields;
  m_GenerateFieldsForAllFreqs = allFreqFields;
}

void CFrequencySweep::SetLogScale(const FloatValue& start, const FloatValue& stop, int samplesPerDecade,
                                  bool saveFields) {
  CSolutionSweep::SetLogScale(start, stop, samplesPerDecade);
  // Unlike the two linear setters, this one leaves m_GenerateFieldsForAllFreqs as it was.
  m_SaveFields = saveFields;
}

void CFrequencySweep::SetSinglePoints(const std::vector<FloatValue>& values, const std::vector<bool>& saveFields) {
  if (values.empty()) return;
  CSolutionSweep::SetSinglePoints(values);
  m_SaveFieldsList = saveFields;
  // Starts true and is combined with each flag: {true, false} gives false, {true, true} stays
  // true. An empty flag list also leaves it true.
  m_SaveFields = true;
  for (bool f : saveFields) m_SaveFields = m_SaveFields && f;
}

void CFrequencySweep::GetSaveFieldsList(std::vector<bool>& out) const {
  // Single points replace the contents of `out`, while the other types append to it, so callers
  // should pass an empty vector.
  if (GetSetupType() == SinglePoints) {
    out = m_SaveFieldsList;
    return;
  }
  // As many as GetSweepValues makes: none beyond the point limit.
  if (GetCount() > 0 && GetCount() <= GetMaxGeneratedPointCount())
    out.insert(out.end(), static_cast<size_t>(GetCount()), m_SaveFields);
}

FloatValue CFrequencySweep::GetFirstSolvedValue() const {
  if (!m_ExtrapToDC) return GetStartValue();
  std::vector<FloatValue> points;
  GetSweepValues(points);
  if (points.empty()) return FloatValue(0.0, Units::kNoUnits);
  // Takes the first match in sweep order. With points 0, 1e9 and 2e9 and a minimum of 100000, the
  // 0 is passed over and 1e9 is returned.
  for (const FloatValue& p : points)
    if (p.GetValue() > m_MinSolvedFreq.GetValue() || p == m_MinSolvedFreq) return p;
  return points.back();
}

bool CFrequencySweep::IsValid() {
  // A disabled sweep passes unchecked, so its settings may be unusable until it is enabled and
  // checked again.
  if (!IsEnabled()) return true;
  bool ok = CSolutionSweep::IsValid();
  if (!CheckExtraSettings()) ok = false;
  if (!CheckSetupType()) ok = false;
  if (!CheckPoints()) ok = false;
  if (!CheckSaveFields()) ok = false;
  if (!CheckDCExtrapolation()) ok = false;
  FinishValidation();
  return ok;
}

bool CFrequencySweep::CheckSetupType() {
  if (GetSetupType() == SinglePoints && m_Type != Discrete) {
    ReportError(QuorraMessage::k_Error, 30000, 118, 30014);
    return false;
  }
  return true;
}

bool CFrequencySweep::CheckStartValue(double start) {
  if (m_ExtrapToDC) {
    if (start == 0) return true;
    ReportError(QuorraMessage::k_Error, 30000, 112, 30008);
    return false;
  }
  // The limit itself is accepted: with a minimum of 100000 a start of 100000 passes and 99999 is
  // reported.
  if (!(start < GetMinStartValue())) return true;
  const std::vector<AString> min = {AString::Formatted(L"%.15G", GetMinStartValue())};
  ReportError(QuorraMessage::k_Error, 30000, 113, 30009, &min);
  return false;
}

bool CFrequencySweep::CheckSaveFields() {
  if (m_Type == Interpolating && m_SaveFields) {
    ReportError(QuorraMessage::k_Error, 30000, 114, 30010);
    return false;
  }
  return true;
}

bool CFrequencySweep::CheckDCExtrapolation() {
  if (!m_ExtrapToDC) return true;
  if (m_Type == Discrete) {
    ReportError(QuorraMessage::k_Error, 30000, 115, 30011);
    return false;
  }
  // With a minimum solved frequency of 100000, a stop of 100500 is 500 away and refused; 101000 is
  // exactly 1000 away and passes.
  if (std::fabs(GetStopValue().GetValue() - m_MinSolvedFreq.GetValue()) < 1000) {
    ReportError(QuorraMessage::k_Error, 30000, 116, 30012);
    return false;
  }
  return true;
}

bool CFrequencySweep::CheckInterpolation(bool checkCount) {
  if (m_Type != Interpolating && m_Type != Fast) return true;
  bool ok = true;
  auto fail = [&](int number, int helpId) {
    ReportError(QuorraMessage::k_Error, 30000, number, helpId);
    ok = false;
  };
  // Written as a negated comparison so that a NaN tolerance fails too. In the subrange test below,
  // 24 subranges need 2 * 24 + 1 = 49 solutions and pass with the default 50; 25 need 51 and fail.
  if (!(m_InterpTolerance > 0)) fail(109, 30005);
  if (!(m_InterpMaxSolns > 3)) fail(110, 30006);
  // In 64 bits: a stored subrange count near INT_MAX must not overflow.
  if (m_InterpMinSubranges < 1 ||
      static_cast<std::int64_t>(m_InterpMaxSolns) < 2 * static_cast<std::int64_t>(m_InterpMinSubranges) + 1)
    fail(151, 30021);
  // The solution limit must be strictly below the number of points: a limit of 50 needs at least
  // 51 points.
  if (checkCount && m_Type != Fast && !(m_InterpMaxSolns < GetCount())) fail(111, 30007);
  if (GetStartValue().GetValue() == GetStopValue().GetValue()) fail(184, 30034);
  return ok;
}

bool CFrequencySweep::RequiresResolve(CSolutionSweep* edited) {
  auto* sweep = dynamic_cast<CFrequencySweep*>(edited);
  if (!QUO_ASSERT_TEXT(sweep != 0, "sweep != 0")) return false;
  if (m_Type != sweep->m_Type) return true;
  // For the other two types a change of range or points does not ask for a new solve here; just a
  // change of type does.
  if (m_Type == Fast)
    return m_MinSolvedFreq.GetValue() != sweep->m_MinSolvedFreq.GetValue() ||
           GetStartValue().GetValue() != sweep->GetStartValue().GetValue() ||
           GetStopValue().GetValue() != sweep->GetStopValue().GetValue();
  return false;
}

io::ReadError CFrequencySweep::DoDataExchange(io::CBlock& block, bool read) {
  io::CReadError status;
  status += CSolutionSweep::DoDataExchange(block, read);
  status += io::DoDataExchangeEnum(block, read, L"Type", m_Type, SweepTypeNames());
  // Stops before the switches below, because m_Type selects the keys to exchange and cannot be
  // relied on after a bad value.
  if (status == io::k_BadValue) {
    RecordError(status);
    return status;
  }
  switch (GetSetupType()) {
    case SinglePoints:
      // The flags follow the points: a list of another length is cut or padded.
      io::DoDataExchange(block, read, L"SaveFieldsList", m_SaveFieldsList);
      // Relies on the base exchange above having read the points, since GetCount gives the length.
      // Three points with a list of one flag get two false flags added.
      if (read && GetCount() >= 0) m_SaveFieldsList.resize(static_cast<size_t>(GetCount()), false);
      break;
    case LinearStep:
    case LinearCount:
    case LogScale:
      status += io::DoDataExchange(block, read, L"SaveFields", m_SaveFields);
      break;
    default:
      QUO_ASSERT_TEXT(false, "!\"Unexpected setup type in I/O\"");
      break;
  }
  switch (m_Type) {
    case Interpolating:
      status += io::DoDataExchange(block, read, L"InterpTolerance", m_InterpTolerance);
      status += io::DoDataExchange(block, read, L"InterpMaxSolns", m_InterpMaxSolns);
      status += io::DoDataExchange(block, read, L"InterpMinSolns", m_InterpMinSolns);
      status += io::DoDataExchange(block, read, L"InterpMinSubranges", m_InterpMinSubranges);
      break;
    case Fast: {
      const io::ReadError r = io::DoDataExchange(block, read, L"GenerateFieldsForAllFreqs", m_GenerateFieldsForAllFreqs);
      // A block without this key is still accepted; other results count. "ExtrapToDC" below is
      // treated the same way.
      if (r != io::k_Missing) status += r;
      break;
    }
    default:
      break;
  }
  const io::ReadError dc = io::DoDataExchange(block, read, L"ExtrapToDC", m_ExtrapToDC);
  if (dc != io::k_Missing) status += dc;
  // Tests the flag after its own exchange, so when reading it is the stored flag that decides
  // whether the frequency is expected.
  if (m_ExtrapToDC) status += io::DoDataExchange(block, read, L"MinSolvedFreq", m_MinSolvedFreq);
  RecordError(status);
  return status;
}

bool CFrequencySweep::CopyFrom(const MUndoableObject* source) {
  const auto* sweep = dynamic_cast<const CFrequencySweep*>(source);
  if (!QUO_ASSERT_TEXT(sweep, "theSweep")) return false;
  if (sweep == this) return true;
  SetSweepType(sweep->m_Type);
  if (!CSolutionSweep::CopyFrom(source)) return false;
  m_SaveFields = sweep->m_SaveFields;
  m_GenerateFieldsForAllFreqs = sweep->m_GenerateFieldsForAllFreqs;
  // Tests this sweep's own setup type, so it has to come after the base class has copied its part.
  if (GetSetupType() == SinglePoints) {
    m_SaveFieldsList.clear();
    sweep->GetSaveFieldsList(m_SaveFieldsList);
  }
  m_InterpTolerance = sweep->m_InterpTolerance;
  m_InterpMaxSolns = sweep->m_InterpMaxSolns;
  m_InterpMinSolns = sweep->m_InterpMinSolns;
  m_InterpMinSubranges = sweep->m_InterpMinSubranges;
  m_MinSolvedFreq = sweep->m_MinSolvedFreq;
  m_ExtrapToDC = sweep->m_ExtrapToDC;
  return true;
}
