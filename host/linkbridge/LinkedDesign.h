// ILinkedDesign: a design's side of data links (a design that takes fields
// or solutions of another design, its partner).
#pragma once

#include "host/appframe/DesignBase.h"

class ILinkedDataManager;

class ILinkedDesign : public virtual IDesign {
public:
  // The product name that a partner text names.
  virtual AString GetPartnerProductName(const AString& partner) const = 0;
  // The design's store of linked data; null when it keeps none.
  virtual ILinkedDataManager* GetLinkedDataMgr() = 0;
};
