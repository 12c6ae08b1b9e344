// IProgressMonitor: how long work shows its progress and learns that the user
// wants it to stop.
//
//   void CheckAll(IProgressMonitor* monitor) {
//     for (int i = 0; i < n; ++i) {
//       if (monitor) monitor->SetText(L"Checking " + name(i));
//       ...
//       if (monitor) { monitor->SetPosition(100 * (i + 1) / n); if (monitor->IsCancelled()) return; }
//     }
//   }
//
// Positions are integers on a scale the caller chooses (most work uses 0 to
// 100). Work that is cancelled stops at its next check and answers what it has
// found so far; a monitor never throws.
#pragma once

#include "host/plinth/AString.h"

class IProgressMonitor {
public:
  virtual ~IProgressMonitor() = default;
  // The line of text shown with the bar (what is being done now).
  virtual void SetText(const AString& text) = 0;
  virtual void SetPosition(int position) = 0;
  // True once the user asked to stop; stays true.
  virtual bool IsCancelled() const = 0;
};
