// ScriptRecorder: the script lines that executed commands produce.
//
// The executor records one line per command that was done and has a script
// command: the command's context (its module or editor name), the script
// command and the arguments read before DoIt. GetText gives the line as a
// script would call it:
//   BoundarySetup.AssignRadiation(["NAME:Rad1", "Objects:=", ["Box1"]])
#pragma once

#include <iosfwd>
#include <vector>

#include "host/plinth/AString.h"
#include "host/viewkit/ScriptArgInfo.h"

struct ScriptLine {
  AString context;  // module or editor name; empty for project-level commands
  AString command;
  std::vector<ScriptArgInfo> args;
  AString GetText() const;
};

class ScriptRecorder {
public:
  void Record(ScriptLine line);
  const std::vector<ScriptLine>& GetLines() const { return m_Lines; }
  std::vector<AString> GetTexts() const;
  void Clear() { m_Lines.clear(); }
  // While off, Record does nothing (a script being played back is not
  // recorded again).
  void SetEnabled(bool enabled) { m_Enabled = enabled; }
  bool IsEnabled() const { return m_Enabled; }
  // One line per recorded command.
  void Write(std::ostream& out) const;

private:
  std::vector<ScriptLine> m_Lines;
  bool m_Enabled = true;
};
