// What crosses the seam to name a system object.
#pragma once

#include <cstdint>

namespace paxlor {

// The caller's socket that the host passes: a descriptor on POSIX, a
// handle on Windows; wide enough for either.  -1 for none.
using SocketHandle = std::intptr_t;

// The program's own standard streams.
enum class StandardStream { kInput, kOutput, kError };

}  // namespace paxlor
