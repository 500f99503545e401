// The caller's socket, when the host passes one: --socket N, or (where the
// system inherits the host's socket under its handle) line 2 of a
// DOOR32.SYS of comm type 2.  Found once at start, before any file of the
// run is opened.
#pragma once

#include <string>

#include "platform/handles.h"
#include "run/command_tail.h"

namespace paxlor {

struct CallerSocket {
  enum class From { kNone, kOption, kDoor32Sys };
  From from = From::kNone;
  SocketHandle handle = -1;   // the socket drawn on, when from is not kNone
  SocketHandle refused = -1;  // --socket N where N is no open socket: the run ends in error 52
  // A DOOR32.SYS of comm type 2 whose socket is not drawn on, and why.
  enum class PassedOver { kNone, kNotUsedHere, kNoOpenSocket };
  PassedOver passed_over = PassedOver::kNone;
  std::string line_2;  // that DOOR32.SYS's line 2, as read
};

// The DOOR32.SYS that the path names is looked into only where its socket
// may be drawn on, or for a report (`for_report`).
CallerSocket FindCallerSocket(const TailOptions& options, bool for_report);

// Raises 52 where --socket N named no open socket (`refused`, -1 for none):
// the first step of a run, before any file is opened.
void RefuseClosedSocket(SocketHandle refused);

}  // namespace paxlor
