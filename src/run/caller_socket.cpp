/*
 * Finds the socket a caller is drawn on, from --socket or from a drop file's handle line, and
 * accepts neither before IsOpenSocket does. A --socket that is not open is kept in refused, which
 * RefuseClosedSocket turns into error 52; a drop file's is noted in passed_over.
 */
#include "run/caller_socket.h"

#include <optional>

#include "errors/numbered_error.h"
#include "platform/terminal.h"

namespace paxlor {

CallerSocket OptionSocket(const TailOptions& options) {
  CallerSocket found;
  if (!options.socket) return found;
  if (IsOpenSocket(*options.socket)) {
    found.from = CallerSocket::From::kOption;
    found.handle = *options.socket;
  } else {
    found.refused = *options.socket;
  }
  return found;
}

CallerSocket DropFileSocket(const DropFileReading& reading, bool for_report) {
  CallerSocket found;
  const CallerRecord& caller = reading.caller;
  const bool inherits = InheritsHostSockets();
  if ((!inherits && !for_report) || caller.comm != CommType::kSocket || !caller.Has(CallerField::kHandle))
    return found;
  found.handle_text = *caller.Get(CallerField::kHandle);
  found.where =
      std::string(FormatName(reading.format)) + " " + LinesText(caller.SourceOf(CallerField::kHandle));
  // Only a report gets this far where sockets are not inherited, as the first test returned for a
  // run; its text and line are filled in already.
  if (!inherits) {
    found.passed_over = CallerSocket::PassedOver::kNotUsedHere;
    return found;
  }
  const std::optional<int> handle = DescriptorNumber(found.handle_text);
  if (handle && IsOpenSocket(*handle)) {
    found.from = CallerSocket::From::kDropFile;
    found.handle = *handle;
  } else {
    found.passed_over = CallerSocket::PassedOver::kNoOpenSocket;
  }
  return found;
}

void RefuseClosedSocket(SocketHandle refused) {
  if (refused >= 0)
    Raise(52, Step::kSocketCheck, "--socket " + std::to_string(refused) + " is no open socket");
}

}  // namespace paxlor
