// What crosses the seam to name a system object.
#pragma once

#include <cstdint>

namespace paxlor {

// The caller's socket that the host passes: a descriptor on POSIX, a
// handle on Windows; wide enough for either.  -1 for none.
using SocketHandle = std::intptr_t;

// The program's own standard streams, numbered as their descriptors.
enum class StandardStream { kInput = 0, kOutput = 1, kError = 2 };

}  // namespace paxlor
