/*
 * Turns recorded commands into script call lines, kept in recording order and rendered only when
 * texts are asked for or written out.
 */
#include "host/viewkit/ScriptRecorder.h"

#include <ostream>

AString ScriptLine::GetText() const {
  AString out;
  if (!context.empty()) out += context + L".";
  out += command + L"(";
  bool first = true;
  for (const auto& a : args) {
    if (!first) out += L", ";
    first = false;
    // A name travels as an extra "Name:=" argument before the value; a block is skipped because
    // its own text already starts with its name.
    if (!a.GetName().empty() && !a.IsBlock()) out += ScriptArgInfo::QuoteScriptText(a.GetName() + L":=") + L", ";
    out += a.GetScriptText();
  }
  return out + L")";
}

void ScriptRecorder::Record(ScriptLine line) {
  if (m_Enabled) m_Lines.push_back(std::move(line));
}

std::vector<AString> ScriptRecorder::GetTexts() const {
  std::vector<AString> out;
  out.reserve(m_Lines.size());
  for (const auto& l : m_Lines) out.push_back(l.GetText());
  return out;
}

void ScriptRecorder::Write(std::ostream& out) const {
  for (const auto& l : m_Lines) out << l.GetText() << '\n';
}
