// DataLinkCBPipe: the channel back to a partner that asked for linked data
// (a data-link request). An engine run that serves the request reports its
// progress and its end through the pipe.
//
//   class CMyPipe : public DataLinkCBPipe { ... };   // the partner side implements it
//   run->AddSimLinkCB(pipe);                         // the run reports to it
//
// Ownership belongs to whoever holds the pipe: the command that received the
// request until it hands the pipe to a run, then the run (which deletes it
// once the request has returned to its target).
#pragma once

#include "host/plinth/AString.h"

// What the partner asked for.
struct DataLinkRequest {
  // The machine the partner wants the engine on (empty: this one).
  AString serverName;
  // The partner's project file.
  AString partnerProjectPath;
};

class DataLinkCBPipe {
public:
  virtual ~DataLinkCBPipe() = default;
  // The request, or null when the pipe carries none.
  virtual const DataLinkRequest* GetLinkRequest() const = 0;
  // The run ended with `code` (a run status, or 12 for a special completion).
  virtual void SimLinkDone(int code, const AString& text) = 0;
  // The run could not serve the request.
  virtual void SimLinkRequestFailed(const AString& text) = 0;
  virtual void SetProgress(double fraction) = 0;
  virtual void SetMinorMessage(const AString& text) = 0;
  // Whether the partner accepts a caller (a packed link).
  virtual bool ValidateCaller(const AString& packedLink) = 0;
  // Why the request cannot be served; empty when unknown.
  virtual AString GetErrorMsgForSimLinkRequest() const = 0;
};
