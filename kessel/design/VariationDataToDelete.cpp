/*
 * Holds the choice of variations to delete and turns sweep point texts into plain numbers that
 * share one unit. Parsing appends to what is there and stops at the first text it cannot take, so
 * the values before it remain.
 */
#include "kessel/design/VariationDataToDelete.h"

#include <utility>

#include "host/plinth/Units.h"
#include "host/plinth/Value.h"

VariationDataToDelete::VariationDataToDelete(std::list<AString> variations, std::vector<double> sweepValues, int unit,
                                             bool allSolutions, bool fieldsAndMeshes, bool fieldsOnly, bool linkedData)
    : m_Variations(std::move(variations)),
      m_SweepValues(std::move(sweepValues)),
      m_Unit(unit),
      m_AllSolutions(allSolutions),
      m_FieldsAndMeshes(fieldsAndMeshes),
      m_FieldsOnly(fieldsOnly),
      m_LinkedData(linkedData) {}

// Passes on an empty sweep list and unit 90, the state in which parsing may still adopt a unit.
VariationDataToDelete::VariationDataToDelete(std::list<AString> variations, bool allSolutions, bool fieldsAndMeshes,
                                             bool fieldsOnly, bool linkedData)
    : VariationDataToDelete(std::move(variations), {}, 90, allSolutions, fieldsAndMeshes, fieldsOnly, linkedData) {}

bool VariationDataToDelete::ParseSweepValues(const std::vector<AString>& texts) {
  for (const AString& text : texts) {
    Value v(text, 90);
    double si = 0;
    if (!v.IsValid() || !v.Evaluate(si)) return false;
    const int unit = v.GetExplicitUnits();
    // While the unit is 90 each text may set it, so bare numbers can come before the first named
    // unit. For "1GHz", "2" the first evaluates to 1e9 and is stored as 1, and the 2 is stored as
    // it is. "2MHz" after "1GHz" fails here.
    if (m_Unit == 90) m_Unit = unit;
    else if (unit != 90 && unit != m_Unit) return false;
    // A bare number is already in the list's unit.
    m_SweepValues.push_back(unit == 90 ? si : Units::ConvertFromSI(si, unit));
  }
  return true;
}
