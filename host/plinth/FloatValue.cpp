/*
 * Turns text into an SI number with a display unit and back, and stores such numbers in blocks as
 * text. Parsing goes through a temporary Value, and the members are assigned only after every
 * check has passed. The block exchange is built on the same two text conversions, so a stored
 * value carries its unit with it.
 */
#include "host/plinth/FloatValue.h"

#include <cmath>

#include "host/plinth/Value.h"
#include "host/plinth/ValueTextExchange.h"

bool FloatValue::SetValueText(const AString& text, AString* error) { return SetValueText(text, m_Units, error); }

bool FloatValue::SetValueText(const AString& text, int units, AString* error) {
  const Value v(text, units);
  if (v.IsEmpty()) {
    if (error) *error = L"The value is empty";
    return false;
  }
  if (!v.IsValid()) {
    if (error) *error = v.GetParseError();
    return false;
  }
  double si = 0.0;
  int kind = Units::kNoUnit;
  // No variables: a FloatValue is a number, not an expression.
  if (!v.Evaluate(si, nullptr, error, &kind)) return false;
  // A result can have a kind that its parsed unit lacks: 1GHz+1MHz read without a unit evaluates
  // to a frequency, so the display moves to GHz, the default for that kind.
  int shown = v.GetUnits();
  if (kind != Units::kNoUnit && kind != val::k_MixedKind && kind != Units::GetUnitKind(shown))
    shown = Units::GetDefaultUnits(kind);
  m_Value = si;
  m_Units = shown;
  return true;
}

AString FloatValue::GetValueText(bool withUnits) const {
  if (!withUnits) return NumberTextInUnits_G(m_Value, m_Units);
  // A number that overflows in its display unit is written in SI, which reads back.
  const int units = Units::GetWritableUnits(m_Value, m_Units);
  return NumberTextInUnits_G(m_Value, units) + Units::GetUnitString(units);
}

AString FloatValue::GetValueText(const AString& numberFormat, bool withUnits) const {
  AString t = AString::Formatted(numberFormat, GetNumberInUnits());
  if (withUnits) t += Units::GetUnitString(m_Units);
  return t;
}

// Not transitive: a plain 0 agrees with 0GHz and with 0mm, yet those two do not agree with each
// other.
bool FloatValue::HaveAgreeingUnitKinds(const FloatValue& a, const FloatValue& b) {
  const int ka = a.GetUnitType(), kb = b.GetUnitType();
  return ka == kb || ka == Units::kNoUnit || kb == Units::kNoUnit;
}

namespace io {

ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, FloatValue& value, TExcRq rq) {
  return ExchangeAsText_T(
      block, reading, key, rq,
      [&](AString& text) {
        // No text of a non-finite number reads back: refused.
        if (!std::isfinite(value.GetValue())) return false;
        text = value.GetValueText(true);
        return true;
      },
      [&](const AString& text) {
        // The copy brings the current unit along, so a bare 3 read into a GHz value becomes 3e9.
        FloatValue parsed = value;
        if (!parsed.SetValueText(text)) return false;
        value = parsed;
        return true;
      });
}

ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, std::vector<FloatValue>& value, TExcRq rq) {
  if (!reading) {
    // All texts are ready before the block is touched, so one bad element stores nothing.
    std::vector<AString> texts;
    for (const FloatValue& f : value) {
      if (!std::isfinite(f.GetValue())) return k_BadValue;
      texts.push_back(f.GetValueText(true));
    }
    return DoDataExchange(block, false, key, texts, rq);
  }
  std::vector<AString> texts;
  const ReadError r = DoDataExchange(block, true, key, texts, rq);
  if (r != k_Read) return r;
  // Filled apart and moved in last, so a bad text midway leaves the caller's list intact.
  std::vector<FloatValue> out;
  for (const AString& t : texts) {
    FloatValue f(0.0, Units::kNoUnits);
    if (!f.SetValueText(t)) return k_BadValue;
    out.push_back(f);
  }
  value = std::move(out);
  return k_Read;
}

}  // namespace io
