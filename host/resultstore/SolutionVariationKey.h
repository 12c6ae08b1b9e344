// SolutionVariationKey: what one analysis solves: a solve setup, a variation
// of the design variables (its key text), and two further ids: the solution
// the run serves (a data-link request names one) and the solution manager's
// entry for the setup.
//
//   SolutionVariationKey key(setupID, instance->GetCurrentVariationKey(), id::invalidID, id::invalidID);
#pragma once

#include "host/plinth/AString.h"
#include "host/plinth/Id.h"

class SolutionVariationKey {
public:
  SolutionVariationKey() = default;
  SolutionVariationKey(long setupID, const AString& variation, long solutionID, long setupEntryID)
      : m_SetupID(setupID), m_Variation(variation), m_SolutionID(solutionID), m_SetupEntryID(setupEntryID) {}

  long GetSetupID() const { return m_SetupID; }
  const AString& GetDesignVariationKey() const { return m_Variation; }
  long GetSolutionID() const { return m_SolutionID; }
  long GetSetupEntryID() const { return m_SetupEntryID; }

  friend bool operator==(const SolutionVariationKey& a, const SolutionVariationKey& b) {
    return a.m_SetupID == b.m_SetupID && a.m_Variation == b.m_Variation && a.m_SolutionID == b.m_SolutionID &&
           a.m_SetupEntryID == b.m_SetupEntryID;
  }

private:
  long m_SetupID = id::invalidID;
  AString m_Variation;
  long m_SolutionID = id::invalidID;
  long m_SetupEntryID = id::invalidID;
};
