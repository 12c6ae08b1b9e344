// Debug print of the host: text goes to a replaceable sink, only while the dump
// flag is on. Formatting follows AString::Format.
//
//   SetQuoDebugOn_G(true);
//   QuoDebug(0, L" ( %g, %g)\n", x, y);
#pragma once

#include <functional>

#include "host/plinth/AString.h"

using QuoDebugSink = std::function<void(int level, const AString& text)>;

void SetQuoDebugOn_G(bool on);
bool IsQuoDebugOn_G();
// Replaces the sink; returns the previous one. An empty sink restores stderr.
QuoDebugSink SetQuoDebugSink_G(QuoDebugSink sink);
void QuoDebugText_G(int level, const AString& text);

template <class... A>
void QuoDebug(int level, const AString& fmt, const A&... args) {
  if (!IsQuoDebugOn_G()) return;
  if constexpr (sizeof...(A) == 0) QuoDebugText_G(level, AString::Formatted(fmt));
  else QuoDebugText_G(level, AString::Formatted(fmt, args...));
}

// Captures debug text while alive and switches the dump flag on.
class QuoDebugRecorder {
public:
  QuoDebugRecorder();
  ~QuoDebugRecorder();
  QuoDebugRecorder(const QuoDebugRecorder&) = delete;
  QuoDebugRecorder& operator=(const QuoDebugRecorder&) = delete;
  const AString& Text() const { return m_Text; }
  void Reset() { m_Text.clear(); }

private:
  AString m_Text;
  QuoDebugSink m_Previous;
  bool m_WasOn;
};
