#include "host/plinth/Units.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/plinth/QuorraApplication.h"
#include "host/plinth/Value.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class NullApp : public IQuorraApplication {
public:
  QuorraMessageManager* GetMessageManager() override { return nullptr; }
};

struct UnitCase {
  const wchar_t* name;
  int type;
  int kind;
  double siOfOne;  // the SI value of 1 in this unit
};

// Every unit of the table: the name reads as the type, the type has the kind,
// and 1 of it is the SI number given (derivation in the comment).
const UnitCase kUnits[] = {
    {L"Hz", Units::kHertz, Units::kFrequency, 1.0},
    {L"kHz", Units::kKiloHertz, Units::kFrequency, 1e3},
    {L"MHz", Units::kMegaHertz, Units::kFrequency, 1e6},
    {L"GHz", 825, Units::kFrequency, 1e9},
    {L"THz", Units::kTeraHertz, Units::kFrequency, 1e12},
    {L"rad", 51, Units::kAngle, 1.0},
    {L"deg", 817, Units::kAngle, kPi / 180.0},
    {L"nm", 34, Units::kLength, 1e-9},
    {L"um", 35, Units::kLength, 1e-6},
    {L"mm", 36, Units::kLength, 1e-3},
    {L"meter", 37, Units::kLength, 1.0},
    {L"m", 37, Units::kLength, 1.0},
    {L"cm", 38, Units::kLength, 1e-2},
    {L"ft", 39, Units::kLength, 0.3048},   // 12 in
    {L"in", 40, Units::kLength, 0.0254},   // exact by definition
    {L"mil", 41, Units::kLength, 2.54e-5},  // 1/1000 in
    {L"uin", 42, Units::kLength, 2.54e-8},  // 1/1e6 in
    {L"km", 157, Units::kLength, 1e3},
    {L"fs", Units::kFemtosecond, Units::kTime, 1e-15},
    {L"ps", Units::kPicosecond, Units::kTime, 1e-12},
    {L"ns", Units::kNanosecond, Units::kTime, 1e-9},
    {L"us", Units::kMicrosecond, Units::kTime, 1e-6},
    {L"ms", Units::kMillisecond, Units::kTime, 1e-3},
    {L"s", Units::kSecond, Units::kTime, 1.0},
    {L"kel", Units::kKelvin, Units::kTemperature, 1.0},
    {L"cel", Units::kCelsius, Units::kTemperature, 274.15},             // 1 + 273.15
    {L"fah", Units::kFahrenheit, Units::kTemperature, 255.92777777777778},  // (1 + 459.67) * 5/9
};

TEST(Units, TableNamesTypesKindsAndScales) {
  for (const UnitCase& c : kUnits) {
    SCOPED_TRACE(AString(c.name).ToUtf8());
    EXPECT_EQ(Units::GetFullUnitType(c.name), c.type);
    EXPECT_EQ(Units::GetUnitKind(c.type), c.kind);
    ASSERT_NE(Units::GetUnitDef(c.type), nullptr);
    EXPECT_EQ(Units::GetUnitDef(c.type)->GetUnitKind(), c.kind);
    EXPECT_DOUBLE_EQ(Units::ConvertToSI(1.0, c.type), c.siOfOne);
  }
  // The canonical name of a unit with aliases is its first name.
  EXPECT_EQ(Units::GetUnitString(Units::kMeter), AString(L"meter"));
}

TEST(Units, DecimalScalesAreExact) {
  // Scales kept as integer ratios give the double nearest the decimal result.
  EXPECT_EQ(Units::ConvertToSI(1.0, Units::kMillimeter), 0.001);
  EXPECT_EQ(Units::ConvertToSI(3.0, Units::kMillimeter), 0.003);
  EXPECT_EQ(Units::ConvertToSI(2.5, Units::kGigaHertz), 2.5e9);
  EXPECT_EQ(Units::ConvertToSI(1.0, Units::kInch), 0.0254);
  EXPECT_EQ(Units::ConvertToSI(90.0, Units::kDegree), kPi / 2);
  EXPECT_EQ(Units::ConvertFromSI(0.0254, Units::kMillimeter), 25.4);
}

TEST(Units, NamesAreCaseSensitive) {
  // "Mm" would be a megametre elsewhere; here it is no unit rather than a
  // silent millimetre.
  for (const wchar_t* bad : {L"Mm", L"MM", L"GHZ", L"ghz", L"Deg", L"M", L"xyz", L"m m"}) {
    SCOPED_TRACE(AString(bad).ToUtf8());
    EXPECT_EQ(Units::GetFullUnitType(bad), Units::kInvalidUnits);
  }
  EXPECT_EQ(Units::GetFullUnitType(L""), Units::kNoUnits);
  EXPECT_EQ(Units::GetFullUnitType(L" mm "), Units::kMillimeter);
  EXPECT_EQ(Units::GetUnitDef(Units::kInvalidUnits), nullptr);
  EXPECT_EQ(Units::GetUnitKind(12345), Units::kNoUnit);
  EXPECT_EQ(Units::ConvertToSI(7.0, 12345), 7.0);
}

TEST(Units, RoundTripsThroughSI) {
  for (const UnitDefinition& d : Units::GetAllUnitDefs()) {
    for (double x : {0.0, 1.0, -2.5, 1e-9, 123456.789, 22.0, 0.1}) {
      SCOPED_TRACE(d.GetUnitString().ToUtf8() + " " + std::to_string(x));
      const double si = d.ConvertToSI(x);
      EXPECT_NEAR(d.ConvertFromSI(si), x, 1e-12 * std::max(1.0, std::fabs(x)));
      // The exact search finds a number that converts back to the very same SI bits.
      double n = 0.0;
      if (d.ConvertFromSIExact(si, n)) {
        EXPECT_EQ(d.ConvertToSI(n), si);
      }
    }
  }
}

TEST(Units, TemperaturesAreAffine) {
  EXPECT_EQ(Units::ConvertToSI(22.0, Units::kCelsius), 295.15);   // 22 + 273.15
  EXPECT_EQ(Units::ConvertToSI(-10.0, Units::kCelsius), 263.15);  // -10 + 273.15
  EXPECT_EQ(Units::ConvertToSI(0.0, Units::kKelvin), 0.0);
  // -40 is the same temperature in celsius and fahrenheit: 233.15 K.
  EXPECT_NEAR(Units::ConvertToSI(-40.0, Units::kFahrenheit), 233.15, 1e-12);
  EXPECT_NEAR(Units::Convert(-40.0, Units::kFahrenheit, Units::kCelsius), -40.0, 1e-12);
  // Water boils at 212 fah = (212 + 459.67) * 5/9 = 373.15 K.
  EXPECT_NEAR(Units::ConvertToSI(212.0, Units::kFahrenheit), 373.15, 1e-12);
  EXPECT_NEAR(Units::Convert(100.0, Units::kCelsius, Units::kFahrenheit), 212.0, 1e-12);
  // Differences carry no offset.
  EXPECT_EQ(Units::GetUnitDef(Units::kCelsius)->ConvertDeltaToSI(5.0), 5.0);
  EXPECT_DOUBLE_EQ(Units::GetUnitDef(Units::kFahrenheit)->ConvertDeltaToSI(9.0), 5.0);
}

TEST(Units, DefaultSIAndNiceUnits) {
  EXPECT_EQ(Units::GetDefaultUnits(Units::kFrequency), Units::kGigaHertz);
  EXPECT_EQ(Units::GetDefaultUnits(Units::kLength), Units::kMillimeter);
  EXPECT_EQ(Units::GetDefaultUnits(Units::kAngle), Units::kDegree);
  EXPECT_EQ(Units::GetDefaultUnits(Units::kNoUnit), Units::kNoUnits);
  EXPECT_EQ(Units::GetSIUnits(Units::kTemperature), Units::kKelvin);
  EXPECT_EQ(Units::GetUnitsOfKind(Units::kAngle), (std::vector<int>{Units::kRadian, Units::kDegree}));

  struct {
    int units;
    double first, last;
    int expected;
  } cases[] = {
      {Units::kGigaHertz, 1e6, 5e6, Units::kMegaHertz},
      {Units::kHertz, 1e9, 2e10, Units::kGigaHertz},
      {Units::kHertz, 0.5, 0.2, Units::kHertz},  // below 1 in the smallest unit
      {Units::kMillimeter, 0.5, -2.0, Units::kMeter},
      {Units::kSecond, 1e-10, 2e-9, Units::kNanosecond},
      {Units::kInch, 1.0, 2.0, Units::kInch},  // not a metric family: unchanged
      {Units::kNoUnits, 1e9, 2e9, Units::kNoUnits},
      {Units::kGigaHertz, 0.0, 0.0, Units::kGigaHertz},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    EXPECT_EQ(Units::GetNiceScaleUnits(c.units, c.first, c.last), c.expected);
  }
}

TEST(Units, TextToFloat) {
  struct {
    const wchar_t* text;
    int defaultUnits;
    bool ok;
    double si;
    int units;
  } cases[] = {
      {L"2.5GHz", Units::kGigaHertz, true, 2.5e9, Units::kGigaHertz},
      {L"3", Units::kMillimeter, true, 0.003, Units::kMillimeter},
      {L" 1e-3 mm ", Units::kMeter, true, 1e-6, Units::kMillimeter},
      {L"-22cel", Units::kKelvin, true, 251.14999999999998, Units::kCelsius},
      {L"1mm", Units::kNoUnits, true, 0.001, Units::kMillimeter},  // 90 takes any unit
      {L"1meter", Units::kGigaHertz, false, 0, 0},                  // wrong kind
      {L"1Mm", Units::kMillimeter, false, 0, 0},                    // unknown unit
      {L"abc", Units::kMillimeter, false, 0, 0},
      {L"", Units::kMillimeter, false, 0, 0},
      {L"1e999", Units::kNoUnits, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(AString(c.text).ToUtf8());
    double si = -7.0;
    int u = -7;
    EXPECT_EQ(Units::TextToFloat(c.text, c.defaultUnits, si, &u), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(si, c.si);
      EXPECT_EQ(u, c.units);
    } else {
      EXPECT_EQ(si, -7.0);
      EXPECT_EQ(u, -7);
    }
  }
}

// One rule for the blanks that may stand between a number and its unit: the
// unit reader and the value parser accept the same ones and refuse the rest.
TEST(Units, TextToFloatAndValueAgreeOnBlanksBeforeTheUnit) {
  struct {
    const wchar_t* text;
    bool ok;
  } cases[] = {
      {L"2 mm", true},  {L"2\tmm", true},     {L"2\rmm", true},      {L"2\nmm", true},      {L"2\vmm", true},
      {L"2\fmm", true}, {L"2 \v\f mm", true}, {L"2\u00a0mm", false}, {L"2\u2003mm", false}, {L"2_mm", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(AString(c.text).ToUtf8());
    double si = 0;
    EXPECT_EQ(Units::TextToFloat(c.text, Units::kMillimeter, si), c.ok);
    const Value v(c.text, Units::kNoUnits);
    EXPECT_EQ(v.IsValid() && v.IsConstant(), c.ok) << v.GetParseError().ToUtf8();
    if (c.ok) {
      EXPECT_EQ(si, 0.002);
      EXPECT_EQ(v.GetValue(), 0.002);
      EXPECT_EQ(v.GetUnits(), Units::kMillimeter);
    }
  }
}

TEST(Units, InitializeAndMustWriteUnits) {
  NullApp app;
  EXPECT_FALSE(Units::InitializeUnits(nullptr));
  EXPECT_TRUE(Units::InitializeUnits(&app));
  EXPECT_TRUE(Units::GetMustWriteUnits());
  EXPECT_TRUE(Units::SetMustWriteUnits(false));
  EXPECT_FALSE(Units::GetMustWriteUnits());
  EXPECT_FALSE(Units::SetMustWriteUnits(true));
}

}  // namespace
