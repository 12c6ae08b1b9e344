// The desktop's message pump, headless: a queue of posted messages, timers,
// and file descriptors (the pipes of engine processes) that are polled
// whenever the pump looks for work. Everything runs on the thread that pumps;
// nothing here starts a thread.
//
//   CMessagePump& pump = CMessagePump::Get();
//   unsigned timer = pump.SetTimer(1000);            // wakes a waiting pump each second
//   while (!done) pump.PumpMessage();                // waits for one message, dispatches it
//   pump.KillTimer(timer);
//
//   MSG msg;                                         // a restricted pass: engine records only
//   while (pump.PeekMessage(msg, WM_ENGINE_RECORD, WM_ENGINE_RECORD, true)) pump.DispatchMessage(msg);
//
// A message carries the handler that DispatchMessage runs and the owner that
// posted it; an owner that goes away first drops its pending messages
// (RemoveMessagesOf), so no handler outlives what it refers to.
//
// Time comes from an injectable clock (IPumpClock), so that tests can let
// minutes pass at once.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

// Message kinds the desktop uses.
inline constexpr unsigned WM_PAINT = 0x000F;
inline constexpr unsigned WM_TIMER = 0x0113;
// A record of an engine process (or the end of its pipe), for its run.
inline constexpr unsigned WM_ENGINE_RECORD = 0x8006;

struct MSG {
  unsigned message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  const void* owner = nullptr;
  std::function<void()> handler;
};

// Wall-clock milliseconds and sleeping. The default is the real clock.
class IPumpClock {
public:
  virtual ~IPumpClock() = default;
  // Milliseconds since some fixed start.
  virtual std::int64_t NowMs() = 0;
  virtual void SleepMs(int ms) = 0;
};
IPumpClock& GetPumpClock();
// Installs a clock (not owned); null restores the real one.
void SetPumpClock(IPumpClock* clock);

class CMessagePump {
public:
  // The pump of this process.
  static CMessagePump& Get();

  CMessagePump() = default;
  CMessagePump(const CMessagePump&) = delete;
  CMessagePump& operator=(const CMessagePump&) = delete;

  void PostMessage(unsigned message, std::function<void()> handler, const void* owner = nullptr,
                   std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
  // Polls the sources and timers without blocking, then looks for the first
  // queued message whose kind lies in [filterMin, filterMax] (0, 0: any kind)
  // and, with `remove`, takes it off the queue. False when there is none.
  bool PeekMessage(MSG& msg, unsigned filterMin = 0, unsigned filterMax = 0, bool remove = true);
  // Waits up to `timeoutMs` (negative: without limit) for a message of any
  // kind and takes it; false on time-out.
  bool GetMessage(MSG& msg, int timeoutMs = -1);
  void TranslateMessage(const MSG&) {}
  void DispatchMessage(const MSG& msg);
  // The application object's pump step: waits for the next message (up to
  // `timeoutMs`) and dispatches it. False when none came.
  bool PumpMessage(int timeoutMs = -1);
  // Drops every queued message of `owner`.
  void RemoveMessagesOf(const void* owner);
  // Takes the first queued message of `owner` of that kind, without polling
  // (an owner that must act on what it was told before going on, in order).
  // False when there is none.
  bool TakeMessageOf(const void* owner, unsigned kind, MSG& msg);
  size_t GetQueueSize() const { return m_Queue.size(); }

  // A readable descriptor: `onReadable` runs (from the poll) whenever `fd`
  // has data or was closed; it usually posts messages. Answers an id.
  int AddSource(int fd, std::function<void()> onReadable);
  void RemoveSource(int sourceID);

  // A timer that posts WM_TIMER every `periodMs` (its handler runs `onTick`
  // when given). Answers its id (never 0).
  unsigned SetTimer(unsigned periodMs, std::function<void()> onTick = {});
  bool KillTimer(unsigned timerID);

private:
  struct Source {
    int id;
    int fd;
    std::function<void()> onReadable;
  };
  struct Timer {
    unsigned id;
    unsigned period;
    std::int64_t due;
    std::function<void()> onTick;
  };
  // Runs due timers and readable sources; waits up to `timeoutMs` for one
  // of them when nothing is queued (0: no wait).
  void Poll(int timeoutMs);
  bool TakeFirst(MSG& msg, unsigned filterMin, unsigned filterMax, bool remove);

  std::deque<MSG> m_Queue;
  std::vector<Source> m_Sources;
  std::vector<Timer> m_Timers;
  int m_NextSource = 1;
  unsigned m_NextTimer = 1;
};
