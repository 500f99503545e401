#include "run/pauses.h"

#include <gtest/gtest.h>

#include <optional>

namespace paxlor {
namespace {

// A clock and keyboard that only move when the pause waits.
class FakeTerminal final : public Clock, public Keyboard {
 public:
  LocalTime Now() override { return {}; }
  std::int64_t MonotonicNanoseconds() override { return now; }
  bool IsTerminal() const override { return terminal; }
  int Pending() override { return key_at && now >= *key_at ? waiting + 1 : waiting; }
  void Wait(std::int64_t nanoseconds) override {
    std::int64_t until = now + nanoseconds;
    if (key_at && *key_at > now && *key_at < until) until = *key_at;
    now = until;
  }
  void Discard() override {}
  bool TakeKey() override { return true; }
  void Restore() override {}

  std::int64_t now = 0;
  bool terminal = true;
  int waiting = 0;
  std::optional<std::int64_t> key_at;
};

TEST(PausesTest, TicksOfAPause) {
  const std::vector<std::pair<int, int>> cases = {{1, 18}, {2, 36}, {3, 55},           {4, 73},    {5, 91},
                                                  {0, 0},  {-1, 0}, {131071, 2385492}, {131072, 0}};
  for (auto [seconds, ticks] : cases) EXPECT_EQ(PauseTicks(seconds), ticks) << seconds;
}

TEST(PausesTest, EndsAtTheTickBoundary) {
  // Begun a third of a tick after a boundary: ends at the 36th boundary
  // after it, 35 and two thirds periods later.
  FakeTerminal fake;
  const std::int64_t boundary = 1000 * kTickNanoseconds;
  fake.now = boundary + kTickNanoseconds / 3;
  TimedPause(2, fake, fake);
  EXPECT_EQ(fake.now, boundary + 36 * kTickNanoseconds);

  fake.now = boundary;  // begun on a boundary: 36 whole periods
  TimedPause(2, fake, fake);
  EXPECT_EQ(fake.now, boundary + 36 * kTickNanoseconds);

  fake.terminal = false;  // no terminal: the same ticks
  fake.now = 7;
  TimedPause(1, fake, fake);
  EXPECT_EQ(fake.now, 18 * kTickNanoseconds);
}

TEST(PausesTest, ANewKeyEndsItButTypeAheadDoesNot) {
  FakeTerminal fake;
  fake.waiting = 3;  // typed before the pause
  fake.key_at = 500'000'000;
  TimedPause(2, fake, fake);
  EXPECT_EQ(fake.now, 500'000'000);

  fake.now = 0;
  fake.key_at.reset();
  TimedPause(2, fake, fake);
  EXPECT_EQ(fake.now, 36 * kTickNanoseconds);

  fake.now = 0;  // no countdown: only a key ends it
  fake.key_at = 400 * kTickNanoseconds;
  TimedPause(0, fake, fake);
  EXPECT_EQ(fake.now, 400 * kTickNanoseconds);
}

TEST(PausesTest, CountPauseCountsToExactly1000) { EXPECT_EQ(CountPause(), 1000.0f); }

}  // namespace
}  // namespace paxlor
