/*
 * Writes a profile update as six fields separated by newlines and reads it back.
 */
#include "host/plinth/ProfileUpdate.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

std::string FormatNumber(double v) {
  char buf[64];
  // Seventeen significant digits are enough for a double to read back as the same value.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

bool ParseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole field must be a number, so "1.5x" fails, as do negative, infinite and out-of-range
  // values.
  return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out) && out >= 0;
}

}  // namespace

std::string CProfileUpdate::Pack() const {
  std::string s = m_Id.ToUtf8() + "\n" + m_Task.GetName().ToUtf8() + "\n" + m_Task.GetInfo().ToUtf8() + "\n";
  if (m_Task.HasTimes())
    s += FormatNumber(m_Task.GetRealTime()) + "\n" + FormatNumber(m_Task.GetCpuTime()) + "\n" +
         std::to_string(m_Task.GetMemory());
  else
    s += "\n\n";
  return s;
}

bool CProfileUpdate::Unpack(int kind, const std::string& text) {
  // Starting with one part makes five newlines give six fields; a further newline at the end is
  // refused.
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == '\n') parts.emplace_back();
    else parts.back().push_back(c);
  }
  if (parts.size() != 6) return false;
  CProfileTask task;
  const AString name = AString::FromUtf8(parts[1]), info = AString::FromUtf8(parts[2]);
  if (parts[3].empty() && parts[4].empty() && parts[5].empty()) {
    task = CProfileTask(name, info);
  } else {
    double real = 0, cpu = 0, mem = 0;
    if (!ParseDouble(parts[3], real) || !ParseDouble(parts[4], cpu) || !ParseDouble(parts[5], mem) || mem > 1e15)
      return false;
    task = CProfileTask(name, real, cpu, static_cast<long>(mem), info);
  }
  // Members are set only after every field has parsed, so a refusal leaves them alone.
  m_Id = AString::FromUtf8(parts[0]);
  m_Task = task;
  m_Kind = kind;
  return true;
}
