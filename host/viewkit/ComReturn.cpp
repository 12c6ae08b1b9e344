/*
 * Constructing the result is also what reports it: the desktop is updated before the caller
 * returns.
 */
#include "host/viewkit/ComReturn.h"

#include "host/viewkit/Desktop.h"

ComReturn::ComReturn(IDesktop* desktop, QuorraCommandError code, const AString& text) : m_Code(code) {
  IDesktop* d = desktop ? desktop : GetGlobalIDesktop();
  d->SetLastScriptError(code, code == kCmdSuccess ? AString() : text);
}
