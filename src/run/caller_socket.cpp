#include "run/caller_socket.h"

#include <optional>
#include <vector>

#include "dropfiles/door_lines.h"
#include "dropfiles/reading.h"
#include "errors/numbered_error.h"
#include "files/file_table.h"
#include "platform/paths.h"
#include "platform/terminal.h"

namespace paxlor {

namespace {

// Lines 1 to `count` of the drop file at `path`; fewer where it has
// fewer, none when it cannot be read (the run's own read then tells why).
std::vector<std::string> FirstLines(const std::string& path, int count) {
  std::vector<std::string> lines;
  try {
    FileTable files;
    files.Open(kDoorInfoFile, ResolveExisting(path), OpenPurpose::kReading, kDoorInfoSteps);
    while (static_cast<int>(lines.size()) < count) {
      std::optional<std::string> line = ReadLineIfAny(files, kDoorInfoFile);
      if (!line) break;
      lines.push_back(std::move(*line));
    }
    files.CloseAllQuietly();
  } catch (const NumberedError&) {
    lines.clear();
  }
  return lines;
}

// Where a drop file names the caller's socket: its comm line, the comm
// type that means a socket, and the line of the handle.
struct SocketLines {
  int comm_line;
  std::string_view socket;
  int handle_line;
};

std::optional<SocketLines> SocketLinesOf(std::optional<DropFormat> format) {
  if (format == DropFormat::kDoor32Sys) return SocketLines{1, "2", 2};
  if (format == DropFormat::kBbsdevDrp) return SocketLines{2, "socket", 3};
  return std::nullopt;
}

std::string DropFileName(const TailOptions& options, std::optional<DropFormat>& format) {
  std::string typed = TypedPath(options.rest);
  format = FormatOfName(LastComponent(typed));
  return typed;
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
  const bool drawn_on = InheritsHostSockets();
  if ((!drawn_on && !for_report) || options.socket_given) return found;
  std::optional<DropFormat> format;
  const std::string typed = DropFileName(options, format);
  const std::optional<SocketLines> where = SocketLinesOf(format);
  if (!where) return found;
  const std::vector<std::string> lines = FirstLines(typed, where->handle_line);
  if (static_cast<int>(lines.size()) < where->handle_line ||
      lines[static_cast<std::size_t>(where->comm_line - 1)] != where->socket)
    return found;
  found.handle_text = lines[static_cast<std::size_t>(where->handle_line - 1)];
  found.where = std::string(FormatName(*format)) + " line " + std::to_string(where->handle_line);
  if (!drawn_on) {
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

std::string DropFileCharset(const TailOptions& options) {
  constexpr int kCharsetLine = 12;
  // The path's last part is in the last argument: most runs stop here.
  if (options.rest.empty() || FormatOfName(LastComponent(options.rest.back())) != DropFormat::kBbsdevDrp)
    return {};
  std::optional<DropFormat> format;
  const std::string typed = DropFileName(options, format);
  if (format != DropFormat::kBbsdevDrp) return {};
  std::vector<std::string> lines = FirstLines(typed, kCharsetLine);
  return lines.size() == kCharsetLine ? std::move(lines.back()) : std::string();
}

void RefuseClosedSocket(SocketHandle refused) {
  if (refused >= 0)
    Raise(52, Step::kSocketCheck, "--socket " + std::to_string(refused) + " is no open socket");
}

}  // namespace paxlor
