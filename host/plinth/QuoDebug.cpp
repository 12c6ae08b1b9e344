/*
 * Holds the process-wide dump flag and sink that debug text passes through; a recorder swaps in
 * its own sink and puts both back at its end.
 */
#include "host/plinth/QuoDebug.h"

#include <cstdio>

namespace {
bool g_On = false;

void StderrSink(int, const AString& text) { std::fputs(text.ToUtf8().c_str(), stderr); }

QuoDebugSink& Sink() {
  static QuoDebugSink sink = StderrSink;
  return sink;
}
}  // namespace

void SetQuoDebugOn_G(bool on) { g_On = on; }
bool IsQuoDebugOn_G() { return g_On; }

QuoDebugSink SetQuoDebugSink_G(QuoDebugSink sink) {
  QuoDebugSink prev = Sink();
  Sink() = sink ? std::move(sink) : QuoDebugSink(StderrSink);
  return prev;
}

void QuoDebugText_G(int level, const AString& text) {
  if (g_On) Sink()(level, text);
}

QuoDebugRecorder::QuoDebugRecorder() : m_WasOn(g_On) {
  m_Previous = SetQuoDebugSink_G([this](int, const AString& t) { m_Text += t; });
  g_On = true;
}

// Nested recorders must end in reverse order, as each restores the sink and flag it found.
QuoDebugRecorder::~QuoDebugRecorder() {
  SetQuoDebugSink_G(std::move(m_Previous));
  g_On = m_WasOn;
}
