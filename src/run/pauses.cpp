#include "run/pauses.h"

#include <algorithm>

namespace paxlor {

namespace {
// How often the input queue is looked at while nothing else wakes the pause.
constexpr std::int64_t kLookPeriod = 20'000'000;
}  // namespace

int PauseTicks(int seconds) {
  if (seconds < 1 || seconds >= 131072) return 0;
  const int remainder = seconds % 5;
  return 18 * seconds + seconds / 5 + (remainder == 3 || remainder == 4 ? 1 : 0);
}

void TimedPause(int seconds, Clock& clock, Keyboard& keyboard, const std::function<void()>& repaint) {
  const int ticks = PauseTicks(seconds);
  const std::int64_t start = clock.MonotonicNanoseconds();
  // Ticks fall on whole multiples of the tick period; the count starts with
  // the first one after the pause began.
  const std::int64_t end = (start / kTickNanoseconds + ticks) * kTickNanoseconds;
  const bool watch_keys = keyboard.IsTerminal();
  const int waiting = watch_keys ? keyboard.Pending() : 0;
  for (;;) {
    const std::int64_t now = clock.MonotonicNanoseconds();
    if (ticks > 0 && now >= end) return;
    if (watch_keys && keyboard.Pending() > waiting) return;
    if (ticks == 0 && !watch_keys) return;  // nothing could ever end it
    keyboard.Wait(ticks > 0 ? std::min(end - now, kLookPeriod) : kLookPeriod);
    if (keyboard.Continued() && repaint) repaint();
  }
}

float CountPause() {
  volatile float counter = 0;
  do counter = counter + 1.0f;
  while (counter != 1000.0f);
  return counter;
}

}  // namespace paxlor
