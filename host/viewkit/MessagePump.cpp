/*
 * Runs a message loop on poll(): posted messages, timers and readable file descriptors all feed
 * it. Timers put their ticks into the queue, while source callbacks run directly inside Poll.
 * GetMessage alternates between taking from the queue and polling, and PumpMessage adds
 * translation and dispatch. Time comes from a replaceable clock, though with sources present the
 * wait itself is done by poll(). The queue and lists have no lock, so callers must keep to one
 * thread.
 */
#include "host/viewkit/MessagePump.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace {

class RealClock final : public IPumpClock {
public:
  std::int64_t NowMs() override {
    timespec ts{};
    // The monotonic clock does not jump when the wall time is set, so due times and timeouts stay
    // valid.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
  void SleepMs(int ms) override {
    if (ms <= 0) return;
    timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    // An interrupted nanosleep writes the remaining time back into ts, so the loop sleeps only for
    // the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }
};

RealClock s_RealClock;
IPumpClock* s_Clock = nullptr;

}  // namespace

// The installed clock is borrowed and must stay alive until it is replaced; SetPumpClock(nullptr)
// brings the real one back.
IPumpClock& GetPumpClock() { return s_Clock ? *s_Clock : s_RealClock; }
void SetPumpClock(IPumpClock* clock) { s_Clock = clock; }

CMessagePump& CMessagePump::Get() {
  static CMessagePump s_Pump;
  return s_Pump;
}

void CMessagePump::PostMessage(unsigned message, std::function<void()> handler, const void* owner,
                               std::uintptr_t wParam, std::intptr_t lParam) {
  MSG m;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.owner = owner;
  m.handler = std::move(handler);
  m_Queue.push_back(std::move(m));
}

// Does one round and waits at most timeoutMs; a negative value sets no limit. A wait that ends
// because a timer fell due posts no tick itself; the next call does.
void CMessagePump::Poll(int timeoutMs) {
  IPumpClock& clock = GetPumpClock();
  // Timers first: a due timer posts its tick and is set for the next period.
  const std::int64_t now = clock.NowMs();
  std::int64_t nextDue = -1;
  for (Timer& t : m_Timers) {
    if (t.due <= now) {
      // Copied, not moved, because the timer stays in the list and needs its callback for later
      // ticks.
      std::function<void()> tick = t.onTick;
      PostMessage(WM_TIMER, std::move(tick), this, t.id);
      // Counted from now, so missed periods are not made up: with period 100 and due 1000, a poll
      // at 1350 posts one tick and sets due to 1450.
      t.due = now + t.period;
    }
    if (nextDue < 0 || t.due < nextDue) nextDue = t.due;
  }
  // Messages already waiting, including ticks just posted, must not be held up by a wait.
  if (!m_Queue.empty()) timeoutMs = 0;
  if (nextDue >= 0 && timeoutMs != 0) {
    const std::int64_t untilTimer = std::max<std::int64_t>(0, nextDue - now);
    // The nearer limit wins: with a timeout of 500 and a timer due in 120, the wait is 120.
    if (timeoutMs < 0 || untilTimer < timeoutMs) timeoutMs = static_cast<int>(untilTimer);
  }
  if (m_Sources.empty()) {
    if (timeoutMs > 0) clock.SleepMs(timeoutMs);
    return;
  }
  std::vector<pollfd> fds;
  std::vector<int> ids;
  for (const Source& s : m_Sources) {
    fds.push_back({s.fd, POLLIN, 0});
    ids.push_back(s.id);
  }
  int n = ::poll(fds.data(), fds.size(), timeoutMs);
  if (n <= 0) return;
  for (size_t i = 0; i < fds.size(); ++i) {
    // Hang-ups and errors also reach the callback, since poll() reports them without being asked
    // and would otherwise return at once on each round.
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
    // A callback may remove sources: look the source up again by id.
    auto it = std::find_if(m_Sources.begin(), m_Sources.end(), [&](const Source& s) { return s.id == ids[i]; });
    if (it == m_Sources.end()) continue;
    // A copy keeps the function alive if the callback removes its own source or adds one that
    // makes m_Sources reallocate.
    std::function<void()> cb = it->onReadable;
    cb();
  }
}

bool CMessagePump::TakeFirst(MSG& msg, unsigned filterMin, unsigned filterMax, bool remove) {
  for (auto it = m_Queue.begin(); it != m_Queue.end(); ++it) {
    // A filter of 0 and 0 lets everything through; otherwise both bounds are inclusive. Skipped
    // messages keep their place in the queue.
    if ((filterMin != 0 || filterMax != 0) && (it->message < filterMin || it->message > filterMax)) continue;
    if (remove) {
      msg = std::move(*it);
      m_Queue.erase(it);
    } else {
      msg = *it;
    }
    return true;
  }
  return false;
}

bool CMessagePump::PeekMessage(MSG& msg, unsigned filterMin, unsigned filterMax, bool remove) {
  Poll(0);
  return TakeFirst(msg, filterMin, filterMax, remove);
}

// Takes the oldest message, waiting up to timeoutMs, or without limit when it is negative. The
// time left is worked out anew each round, because Poll may return early without having queued
// anything.
bool CMessagePump::GetMessage(MSG& msg, int timeoutMs) {
  IPumpClock& clock = GetPumpClock();
  const std::int64_t start = clock.NowMs();
  for (;;) {
    if (TakeFirst(msg, 0, 0, true)) return true;
    int left = -1;
    if (timeoutMs >= 0) {
      const std::int64_t spent = clock.NowMs() - start;
      if (spent >= timeoutMs) {
        // Time is up, but one last round without waiting still picks up due timers and readable
        // sources; a timeout of 0 therefore polls once.
        Poll(0);
        return TakeFirst(msg, 0, 0, true);
      }
      left = static_cast<int>(timeoutMs - spent);
    }
    if (left < 0 && m_Sources.empty() && m_Timers.empty()) return false;  // nothing could ever come
    Poll(left);
  }
}

void CMessagePump::DispatchMessage(const MSG& msg) {
  if (msg.handler) msg.handler();
}

bool CMessagePump::PumpMessage(int timeoutMs) {
  MSG msg;
  if (!GetMessage(msg, timeoutMs)) return false;
  TranslateMessage(msg);
  DispatchMessage(msg);
  return true;
}

void CMessagePump::RemoveMessagesOf(const void* owner) {
  // Messages posted without an owner carry null, so a null argument would otherwise delete all of
  // those.
  if (!owner) return;
  m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(), [&](const MSG& m) { return m.owner == owner; }),
                m_Queue.end());
}

bool CMessagePump::TakeMessageOf(const void* owner, unsigned kind, MSG& msg) {
  auto it = std::find_if(m_Queue.begin(), m_Queue.end(),
                         [&](const MSG& m) { return m.owner == owner && m.message == kind; });
  if (it == m_Queue.end()) return false;
  msg = std::move(*it);
  m_Queue.erase(it);
  return true;
}

int CMessagePump::AddSource(int fd, std::function<void()> onReadable) {
  int id = m_NextSource++;
  m_Sources.push_back({id, fd, std::move(onReadable)});
  return id;
}

void CMessagePump::RemoveSource(int sourceID) {
  m_Sources.erase(std::remove_if(m_Sources.begin(), m_Sources.end(), [&](const Source& s) { return s.id == sourceID; }),
                  m_Sources.end());
}

unsigned CMessagePump::SetTimer(unsigned periodMs, std::function<void()> onTick) {
  unsigned id = m_NextTimer++;
  // The unsigned counter may wrap round; 0 is skipped so that it is never given out as a timer ID.
  if (m_NextTimer == 0) m_NextTimer = 1;
  // A period of 0 is stored as 1, which keeps later ticks apart, but the first tick is due at
  // once.
  m_Timers.push_back({id, periodMs == 0 ? 1u : periodMs, GetPumpClock().NowMs() + periodMs, std::move(onTick)});
  return id;
}

bool CMessagePump::KillTimer(unsigned timerID) {
  auto it = std::find_if(m_Timers.begin(), m_Timers.end(), [&](const Timer& t) { return t.id == timerID; });
  if (it == m_Timers.end()) return false;
  m_Timers.erase(it);
  // Ticks already queued belong to the timer that is gone.
  m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                               [&](const MSG& m) { return m.message == WM_TIMER && m.owner == this && m.wParam == timerID; }),
                m_Queue.end());
  return true;
}
