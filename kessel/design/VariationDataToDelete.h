// VariationDataToDelete: which solutions to delete, as the clean-up dialog
// and the script call hand it to the delete-variation command.
//
//   VariationDataToDelete d({L"w='2mm'"}, /*all*/ true, false, false, false);
//   if (!d.ParseSweepValues({L"1GHz", L"2"})) ...   // sweep points 1 and 2, in GHz
#pragma once

#include <list>
#include <vector>

#include "host/plinth/AString.h"

class VariationDataToDelete {
public:
  VariationDataToDelete() = default;
  VariationDataToDelete(std::list<AString> variations, std::vector<double> sweepValues, int unit, bool allSolutions,
                        bool fieldsAndMeshes, bool fieldsOnly, bool linkedData);
  // No sweep values; unit 90.
  VariationDataToDelete(std::list<AString> variations, bool allSolutions, bool fieldsAndMeshes, bool fieldsOnly,
                        bool linkedData);
  VariationDataToDelete(const VariationDataToDelete&) = default;
  VariationDataToDelete& operator=(const VariationDataToDelete&) = default;
  virtual ~VariationDataToDelete() = default;

  // Reads each text as a value ("1GHz", "2"): the first unit named becomes
  // the list's unit; a later value naming another unit, or a text that does
  // not read, gives false. Each value's number in that unit is appended.
  bool ParseSweepValues(const std::vector<AString>& texts);
  // The name scripts use for the same: ("1GHz", "2MHz") gives false with the
  // first point kept.
  bool AddSweepPointTexts(const std::vector<AString>& texts) { return ParseSweepValues(texts); }

  std::list<AString> m_Variations;
  std::vector<double> m_SweepValues;
  int m_Unit = 90;  // full unit type of the sweep values
  bool m_AllSolutions = false;
  bool m_FieldsAndMeshes = false;
  bool m_FieldsOnly = false;
  bool m_LinkedData = false;
};
