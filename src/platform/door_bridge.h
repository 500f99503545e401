// A socket door's own socket (--bridge), and the relay between it and the
// caller: a TCP connection over the loopback address, one end the door's,
// the other this program's, which copies bytes between its end and the
// caller's side, unchanged, until the door ends.
#pragma once

#include <chrono>
#include <cstddef>

#include "platform/door_start.h"
#include "platform/handles.h"

namespace paxlor {

// What the relay holds each way at most: a side that does not read is not
// read for while it is full.
inline constexpr std::size_t kRelayHold = std::size_t{64} * 1024;
// How long the door's socket is drained after the door exits (a child of
// the door that keeps it open must not hang the node).
inline constexpr std::chrono::milliseconds kDrainAfterExit{1000};
// After the caller went away: how long the door has to end, and how long
// after it was asked to end (SIGTERM) it is made to (SIGKILL).
inline constexpr std::chrono::milliseconds kHangUpWait{10'000};
inline constexpr std::chrono::milliseconds kKillWait{2'000};

// The door's socket, made before the files name it.
struct DoorSocket {
  SocketHandle door = -1;       // its handle as the door sees it
  SocketHandle own = -1;        // this program's end
  SocketHandle door_here = -1;  // the door's end as this process holds it
};

// A listener on 127.0.0.1, port 0, takes exactly one connection, checked
// to come from this program's own end, and is closed.  The door's end
// blocks as any socket does; neither end is inherited by anything but the
// door.  Raises 67 when no descriptor is left, 57 for another failure.
DoorSocket MakeDoorSocket();

// The caller's side: the socket of --socket, else standard input and
// output.
struct BridgeCaller {
  SocketHandle socket = -1;
};

// Starts the door with only its end of the socket: standard input and
// output the null device, standard error this program's unless that is
// the caller's own channel (then the null device too), in a process group
// of its own, with the signal dispositions and mask this program was
// started with.  Then relays between the door's socket and the caller: a
// terminal in raw mode meanwhile.  The endings: the door exits (its socket
// drained for kDrainAfterExit); the caller goes away, or an ending signal
// comes (the door's socket shut for writing, the door given kHangUpWait,
// then SIGTERM to its group and SIGKILL kKillWait later); a caller that
// takes nothing for the output budget counts as gone.  Returns the door's
// status, 128 + N for a door ended by signal N; raises when it could not
// be started.
int BridgeDoor(const DoorCommand& door, const DoorSocket& socket, const BridgeCaller& caller);

}  // namespace paxlor
