// The caller's socket, when the host passes one: --socket N, or (where the
// system inherits the host's socket under its handle) line 2 of a
// DOOR32.SYS of comm type 2 or line 3 of a BBSDEV.DRP of comm type
// socket.  Found once at start, before any file of the run is opened; so
// is the character set a BBSDEV.DRP asks for.
#pragma once

#include <string>

#include "platform/handles.h"
#include "run/command_tail.h"

namespace paxlor {

struct CallerSocket {
  enum class From { kNone, kOption, kDropFile };
  From from = From::kNone;
  SocketHandle handle = -1;   // the socket drawn on, when from is not kNone
  SocketHandle refused = -1;  // --socket N where N is no open socket: the run ends in error 52
  // A drop file's socket that is not drawn on, and why.
  enum class PassedOver { kNone, kNotUsedHere, kNoOpenSocket };
  PassedOver passed_over = PassedOver::kNone;
  std::string where;        // the line of the drop file that gives it: "DOOR32.SYS line 2"
  std::string handle_text;  // that line, as read
};

// The drop file that the path names is looked into only where its socket
// may be drawn on, or for a report (`for_report`).
CallerSocket FindCallerSocket(const TailOptions& options, bool for_report);

// Line 12 of the BBSDEV.DRP that the path names: the character set its
// door is to speak.  Empty for any other path, or a file that cannot be
// read so far (the run's own reading tells why).
std::string DropFileCharset(const TailOptions& options);

// Raises 52 where --socket N named no open socket (`refused`, -1 for none):
// the first step of a run, before any file is opened.
void RefuseClosedSocket(SocketHandle refused);

}  // namespace paxlor
