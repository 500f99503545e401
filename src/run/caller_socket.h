// The caller's socket, when the host passes one: --socket N, or (where the
// system inherits the host's socket under its handle) the handle of a drop
// file whose caller is on a socket: DOOR32.SYS of comm type 2, BBSDEV.DRP
// of comm type socket.
#pragma once

#include <string>

#include "dropfiles/reading.h"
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

// The socket --socket names, checked before any file is opened: drawn on,
// or refused when it is no open socket.  None without --socket.
CallerSocket OptionSocket(const TailOptions& options);

// The socket the drop file read gives its caller, where the system
// inherits the host's socket; elsewhere none, but for a report
// (`for_report`), which tells that it was passed over.
CallerSocket DropFileSocket(const DropFileReading& reading, bool for_report);

// Raises 52 where --socket N named no open socket (`refused`, -1 for none):
// the first step of a run, before any file is opened.
void RefuseClosedSocket(SocketHandle refused);

}  // namespace paxlor
