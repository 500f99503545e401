// The two pauses of a run: the TimedPause that a key cuts short, and the
// CountPause of 1000 single-precision additions.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock.h"
#include "platform/keyboard.h"

namespace paxlor {

// One tick of the PC timer: 18.2065 ticks a second.
inline constexpr std::int64_t kTickNanoseconds = 54'925'000;

// The ticks a pause of `seconds` counts down, or 0 for no countdown.
int PauseTicks(int seconds);

// Waits until the PauseTicks(seconds)-th tick boundary after the start, or
// until a key arrives that was not waiting at the start.  The key stays in
// the input queue.  A stop and continue during the wait calls `repaint`.
void TimedPause(int seconds, Clock& clock, Keyboard& keyboard, const std::function<void()>& repaint = {});

// Returns the final counter value, always exactly 1000.
float CountPause();

}  // namespace paxlor
