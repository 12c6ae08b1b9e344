/*
 * Checks the pump's queue, its timers and its descriptors, with a fresh pump in each test. The
 * timer test runs on a fake clock that moves only when the test or a sleep adds to it, so no real
 * second passes. The descriptor test uses a real pipe and the real clock.
 */
#include "host/viewkit/MessagePump.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class FakeClock : public IPumpClock {
public:
  std::int64_t now = 1000;
  std::int64_t NowMs() override { return now; }
  void SleepMs(int ms) override { now += ms; }
};

TEST(CMessagePump, FiltersKindsAndDropsAnOwnersMessages) {
  CMessagePump pump;
  std::vector<int> ran;
  int owner = 0;
  pump.PostMessage(WM_TIMER, [&] { ran.push_back(1); });
  pump.PostMessage(WM_ENGINE_RECORD, [&] { ran.push_back(2); }, &owner);
  pump.PostMessage(WM_PAINT, [&] { ran.push_back(3); });
  MSG msg;
  // A restricted look: the engine record first, though posted second.
  ASSERT_TRUE(pump.PeekMessage(msg, WM_ENGINE_RECORD, WM_ENGINE_RECORD, false));
  EXPECT_EQ(pump.GetQueueSize(), 3u);  // not removed
  pump.RemoveMessagesOf(&owner);
  EXPECT_FALSE(pump.PeekMessage(msg, WM_ENGINE_RECORD, WM_ENGINE_RECORD, true));
  while (pump.PeekMessage(msg, 0, 0, true)) pump.DispatchMessage(msg);
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST(CMessagePump, TimersTickOnThePumpClock) {
  FakeClock clock;
  SetPumpClock(&clock);
  CMessagePump pump;
  int ticks = 0;
  // Set at 1000, the timer is due at 2000, so the first look finds nothing.
  unsigned id = pump.SetTimer(1000, [&] { ++ticks; });
  MSG msg;
  EXPECT_FALSE(pump.PeekMessage(msg));
  clock.now += 1000;
  ASSERT_TRUE(pump.PeekMessage(msg));
  EXPECT_EQ(msg.message, WM_TIMER);
  pump.DispatchMessage(msg);
  EXPECT_EQ(ticks, 1);
  // Waiting for a message sleeps (on the clock) until the next tick.
  EXPECT_TRUE(pump.PumpMessage(5000));
  EXPECT_EQ(ticks, 2);
  // The second tick was due at 3000, so the wait slept 1000 ms and not the 5000 it was allowed.
  EXPECT_EQ(clock.now, 3000);
  EXPECT_TRUE(pump.KillTimer(id));
  EXPECT_FALSE(pump.KillTimer(id));
  // With no timer, source or queued message left, an unlimited wait must answer false, or it would
  // block for ever.
  EXPECT_FALSE(pump.PumpMessage(-1));  // nothing could ever come
  SetPumpClock(nullptr);
}

TEST(CMessagePump, ReadableSourcesWakeAWaitingPump) {
  CMessagePump pump;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string got;
  int source = pump.AddSource(fds[0], [&] {
    char buf[16];
    ssize_t n = read(fds[0], buf, sizeof buf);
    // buf is gone when the handler runs, so the message carries its own copy of the bytes.
    if (n > 0) pump.PostMessage(WM_ENGINE_RECORD, [&, s = std::string(buf, n)] { got += s; });
  });
  ASSERT_EQ(write(fds[1], "abc", 3), 3);
  EXPECT_TRUE(pump.PumpMessage(5000));
  EXPECT_EQ(got, "abc");
  pump.RemoveSource(source);
  EXPECT_FALSE(pump.PumpMessage(0));
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
