// CDesignDataMgr: the product's own data of a design (design settings,
// materials in use...), written into and read from the design's block around
// its modules.
#pragma once

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

class CDesignSettingsData;
class IProgressMonitor;
class QuorraCommand;
class VariableValues;

class CDesignDataMgr {
public:
  virtual ~CDesignDataMgr() = default;
  // Writes the product's keys into the design block; false fails the write.
  virtual bool WriteData(io::CBlock& block) const = 0;
  // Reads what must be there before the modules read; 0 is success.
  virtual io::ReadError ReadBeforeModules(const io::CBlock& block) = 0;
  // Reads the rest after the modules; its answer is the design's read result
  // (-1: the design is not read).
  virtual io::ReadError ReadAfterModules(const io::CBlock& block) = 0;
  virtual bool HasDataToValidate() const { return false; }
  virtual bool Validate(const VariableValues* values, IProgressMonitor* monitor) { return true; }
  // Follows a finished command; false when it could not.
  virtual bool Update(QuorraCommand* cmd) { return true; }
  // Whether two bodies may intersect; `result` gets the product's code.
  virtual bool IsVolumeIntersectionConsideredValid(long& result, long body1, long body2) const { return false; }
  // The design settings (a CG3dDesignSettingsData for 3-D designs), or null.
  virtual CDesignSettingsData* GetDesignSettingsData() { return nullptr; }
  // Whether a material may become the background: false refuses it (the
  // reasons are queued on the desktop's messages); true lets the user
  // confirm the change.
  virtual bool CheckBackgroundMaterial(const AString& name) const { return true; }
};
