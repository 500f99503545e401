#include "run/caller_socket.h"

#include <optional>

#include "dropfiles/door_lines.h"
#include "dropfiles/reading.h"
#include "errors/numbered_error.h"
#include "files/file_table.h"
#include "platform/paths.h"
#include "platform/terminal.h"

namespace paxlor {

namespace {

constexpr std::string_view kTelnetCommType = "2";

// Lines 1 and 2 of the DOOR32.SYS at `path`; nothing when it cannot be
// read (the run's own read then tells why).
std::optional<std::pair<std::string, std::string>> CommLines(const std::string& path) {
  try {
    FileTable files;
    files.Open(kDoorInfoFile, ResolveExisting(path), OpenPurpose::kReading, kDoorInfoSteps);
    std::string comm_type = ReadTextLine(files, kDoorInfoFile);
    std::string handle = ReadTextLine(files, kDoorInfoFile);
    files.CloseAllQuietly();
    return std::pair(std::move(comm_type), std::move(handle));
  } catch (const NumberedError&) {
    return std::nullopt;
  }
}

}  // namespace

CallerSocket FindCallerSocket(const TailOptions& options, bool for_report) {
  CallerSocket found;
  if (options.socket) {
    if (IsOpenSocket(*options.socket)) {
      found.from = CallerSocket::From::kOption;
      found.handle = *options.socket;
    } else {
      found.refused = *options.socket;
    }
    return found;
  }
  const bool drawn_on = DrawsOnDropFileSockets();
  if ((!drawn_on && !for_report) || options.socket_given) return found;
  const std::string typed = TypedPath(options.rest);
  if (FormatOfName(LastComponent(typed)) != DropFormat::kDoor32Sys) return found;
  const auto lines = CommLines(typed);
  if (!lines || lines->first != kTelnetCommType) return found;
  found.line_2 = lines->second;
  if (!drawn_on) {
    found.passed_over = CallerSocket::PassedOver::kNotUsedHere;
    return found;
  }
  const std::optional<int> handle = DescriptorNumber(found.line_2);
  if (handle && IsOpenSocket(*handle)) {
    found.from = CallerSocket::From::kDoor32Sys;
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
