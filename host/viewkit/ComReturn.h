// ComReturn: how a script call ends.
//
//   return ComReturn(desktop, 515, L"Boundary 'Rad1' not found.");
//
// The code becomes the call's result; the desktop keeps the code and text as
// its last script error (success clears the text). A null desktop means the
// global one.
#pragma once

#include "host/plinth/AString.h"
#include "host/viewkit/QuorraCommandError.h"

class IDesktop;

class ComReturn {
public:
  ComReturn(IDesktop* desktop, QuorraCommandError code, const AString& text = AString());
  QuorraCommandError GetValue() const { return m_Code; }
  operator QuorraCommandError() const { return m_Code; }

private:
  QuorraCommandError m_Code;
};
