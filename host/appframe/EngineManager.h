// The engine manager of a design: it starts analyses on solver engines and
// follows their runs. The design holds one (DesignBase::SetEngineManager);
// product libraries derive theirs from EngineManager.
#pragma once

#include "host/plinth/AString.h"

class IEngineManager {
public:
  virtual ~IEngineManager() = default;
  // An interface of the manager by id, converted to that exact type (32: the
  // field engine manager); null when it has none.
  virtual void* GetInterface(int id) = 0;
};

// Run states of an analysis.
enum RunStatusType : int {
  kRunCompleted = 0,
  kRunRunning = 1,
  kRunQueued = 2,
  kRunFailed = 4,
  kRunAborted = 6,
  kRunCompletedWithWarnings = 8,
  kRunEngineLost = 9,
  kRunStoppedByUser = 10,
  kRunLicenseFailed = 11,
};

class EngineManager : public IEngineManager {
public:
  virtual RunStatusType GetSimulationRunStatus(long runID) const = 0;
  // The engine's error text of a run; empty when it gave none.
  virtual AString GetSimulationErrorText(long runID) const = 0;
  virtual bool IsSetupBeingSimulated(const AString& setupName) const = 0;
};
