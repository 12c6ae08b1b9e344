// Units: the host's one unit table for the whole system.
//
// Two kinds of numbers name units:
// - a unit kind (Units::UnitType) says what is measured: frequency, length...
// - a full unit type (Units::FullUnitType) names one unit of a kind: mm, GHz...
// A value carries a full unit type; its unit kind follows from the table.
//
//   double si = Units::ConvertToSI(2.0, Units::kMillimeter);      // 0.002
//   int u = Units::GetFullUnitType(L"GHz");                        // 825
//   bool angle = Units::GetUnitKind(Units::kDegree) == Units::kAngle;
//
// Unit kinds:
//   0 frequency [Hz], 1 angle [rad], 5 length [m], 6 time [s],
//   11 temperature [K], 15 no unit.
//
// Full unit types (name as written after a number; SI unit in brackets):
//   frequency [Hz]: 0 "Hz", 1 "kHz", 2 "MHz", 825 "GHz", 4 "THz"
//   angle [rad]:    51 "rad", 817 "deg" (the unit of rotation and draft angles)
//   length [m]:     34 "nm", 35 "um", 36 "mm", 37 "meter" (also "m"), 38 "cm",
//                   39 "ft", 40 "in", 41 "mil", 42 "uin", 157 "km",
//                   827 a length in metres that names no unit (written bare)
//   time [s]:       43 "ms", 44 "us", 45 "ns", 46 "ps", 47 "fs", 49 "s"
//   temperature [K]: 60 "kel", 61 "cel", 62 "fah" (affine: 22cel = 295.15 K)
//   no unit:        90, the type of a value whose text carries its own unit;
//                   a number without a unit in such a value is a plain number.
//
// Unit names are matched exactly, case included: "mm" is a millimetre and
// "Mm" is no unit at all (an error, never a silent megametre or millimetre).
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/UnitDefinition.h"

class IQuorraApplication;

class Units {
public:
  // What a unit measures.
  enum UnitType : int {
    kFrequency = 0,
    kAngle = 1,
    kLength = 5,
    kTime = 6,
    kTemperature = 11,
    kNoUnit = 15,
  };

  // The units of the table (see the header comment for the full list).
  enum FullUnitType : int {
    kInvalidUnits = -1,  // a text that names no unit of the table
    kHertz = 0,
    kKiloHertz = 1,
    kMegaHertz = 2,
    kTeraHertz = 4,
    kNanometer = 34,
    kMicrometer = 35,
    kMillimeter = 36,
    kMeter = 37,
    kCentimeter = 38,
    kFoot = 39,
    kInch = 40,
    kMil = 41,
    kMicroInch = 42,
    kMillisecond = 43,
    kMicrosecond = 44,
    kNanosecond = 45,
    kPicosecond = 46,
    kFemtosecond = 47,
    kSecond = 49,
    kRadian = 51,
    kKelvin = 60,
    kCelsius = 61,
    kFahrenheit = 62,
    kNoUnits = 90,
    kKilometer = 157,
    kDegree = 817,
    kGigaHertz = 825,
    kLengthNoName = 827,
  };

  // Prepares the unit table for the application; answers whether it is ready.
  // The table itself is usable with or without an application.
  static bool InitializeUnits(IQuorraApplication* app);

  // The definition of a full unit type, or null for a number not in the table.
  static const UnitDefinition* GetUnitDef(int fullUnitType);
  // Every definition, in table order.
  static const std::vector<UnitDefinition>& GetAllUnitDefs();
  // The full unit type written as `name` ("mm", "meter", "m", "GHz"); the
  // empty text gives kNoUnits; an unknown name gives kInvalidUnits. `hint` is
  // the unit kind to prefer should a name ever belong to two kinds (kNoUnit:
  // any kind).
  static int GetFullUnitType(const AString& name, int hint = kNoUnit);
  // The unit kind of a full unit type; kNoUnit for one not in the table.
  static int GetUnitKind(int fullUnitType);
  // The text of a unit ("mm"); empty for 90, 827 and unknown numbers.
  static AString GetUnitString(int fullUnitType);

  // Conversions of a number in `fullUnitType` to and from SI. A number not in
  // the table converts unchanged.
  static double ConvertToSI(double value, int fullUnitType);
  static double ConvertFromSI(double si, int fullUnitType);
  // From one unit to another, through SI.
  static double Convert(double value, int fromUnits, int toUnits);
  // The unit in which the SI number `si` can be written: `units` itself, or
  // the SI unit of its kind when the number overflows in `units` (1e306 m is
  // no finite number of mm, but a finite number of metres). A text written in
  // the unit answered reads back; a non-finite `si` gives `units`.
  static int GetWritableUnits(double si, int units);

  // The unit a kind is shown in by default (frequency GHz, angle deg, length
  // mm, time s, temperature cel, no unit 90), and its SI unit (Hz, rad, meter,
  // s, kel, 90). kNoUnits for a kind not in the table.
  static int GetDefaultUnits(int unitType);
  static int GetSIUnits(int unitType);
  // The units of a kind, in table order.
  static std::vector<int> GetUnitsOfKind(int unitType);
  // The unit of the same family as `units` in which the larger magnitude of
  // `first` and `last` (both SI) reads between 1 and 1000 (frequencies Hz to
  // THz, times fs to s, metric lengths nm to km); other units come back as
  // they are.
  static int GetNiceScaleUnits(int units, double first, double last);

  // Reads a number with an optional unit ("2.5GHz", "3", "1e-3 mm"). A unit of
  // another kind than `defaultUnits` fails (unless `defaultUnits` is 90); a
  // bare number is taken in `defaultUnits`. `si` gets the number in SI and
  // `unitsOut` (may be null) the unit read, or `defaultUnits`. False leaves
  // both untouched.
  static bool TextToFloat(const AString& text, int defaultUnits, double& si, int* unitsOut = nullptr);

  // Whether value texts are written with their units (true at start). Sets the
  // setting and answers the previous one.
  static bool SetMustWriteUnits(bool mustWrite);
  static bool GetMustWriteUnits();
};
